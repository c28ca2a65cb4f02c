#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

namespace kivo {

// The island look's greeting: a pill that grows into a card with the greeting, then shrinks away
// and calls onDone once (never after the view is gone).
class IslandGreeting : public QWidget
{
    Q_OBJECT
public:
    IslandGreeting(QString name, QDateTime now, std::function<void()> onDone, QWidget *parent = nullptr);
    ~IslandGreeting() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo

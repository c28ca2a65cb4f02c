#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace kivo {

// The island look's panel. close() plays the closing animation once and then, if the panel is
// still shown, calls onClose; later calls do nothing. Escape does the same. (It hides
// QWidget::close on purpose: the host closes the panel through it.)
class IslandPanel : public QWidget
{
    Q_OBJECT
public:
    IslandPanel(ProviderContainer &container, Account account, std::function<void()> onOpenFull,
        std::function<void()> onClose, QWidget *parent = nullptr);
    ~IslandPanel() override;

    void close();
    bool isClosing() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo

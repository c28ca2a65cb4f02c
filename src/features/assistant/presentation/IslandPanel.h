#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"

#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;

namespace kivo {

class IslandTabPill;

// The island look's panel. close() plays the closing animation once and then, if the panel is
// still shown, calls onClose; later calls do nothing. Escape does the same. (It hides
// QWidget::close on purpose: the host closes the panel through it.)
class IslandPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize panelSize { 544, 624 };

    IslandPanel(ProviderContainer &container, Account account, std::function<void()> onOpenFull,
        std::function<void()> onClose, QWidget *parent = nullptr);
    ~IslandPanel() override;

    void close();
    bool isClosing() const;

    // What is on screen now (tests, the gallery).
    QRectF frameRect() const;
    double timelineValue() const;
    double frameOpacity() const;
    double contentOpacity() const;
    bool isAtRest() const;
    int paintCount() const;
    // The header's pills, the body's key ("chat", "chat/<person id>", "assistant", "calendar",
    // "none") and view, and the settings menu while it is open.
    QList<IslandTabPill *> pills() const;
    QString bodyKey() const;
    QWidget *body() const;
    QMenu *openMenu() const;
    // Opens the settings menu as its button does.
    void openSettingsMenu();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void frame();
    void select(int tab);
    void showBody();
    void fillMascots();
    QWidget *buildBody();
    QMenu *buildMenu();
};

} // namespace kivo

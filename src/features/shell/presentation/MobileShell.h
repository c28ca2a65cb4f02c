#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"
#include "features/shell/presentation/MobileNavModel.h"
#include "features/shell/presentation/MobileWelcome.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QPointer>
#include <QWidget>

#include <vector>

class QStackedWidget;

namespace kivo {

class CrossFadeStack;
class FilterChip;
class ItemContent;
class MobileWelcome;
class MobileShell;

// The phone's bottom bar: one destination per quick tab and "Más" last.
class MobileBottomBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 72;
    MobileBottomBar(const std::vector<ShellSection> &quick, QWidget *parent = nullptr);
    void setSelected(int tab);
    int selected() const { return m_selected; }
    QStringList labels() const;
    QAbstractButton *destination(int tab) const { return m_buttons.at(std::size_t(tab)); }

signals:
    void tapped(int tab);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<QAbstractButton *> m_buttons;
    int m_selected = 0;
};

// A tab's root page: the top bar, the chips of a quick tab and the root item's screen, or the
// "Más" page.
class MobileTabRoot : public QWidget
{
    Q_OBJECT
public:
    MobileTabRoot(MobileShell &shell, int tab, QWidget *parent);
    // The root item changed: the chips follow and the screen cross-fades.
    void setRoot(const ShellItem &item);
    ItemContent *content() const;
    // The chips strip, or nullptr when the tab shows none.
    QWidget *chips() const { return m_chips; }
    std::vector<FilterChip *> chipButtons() const;

private:
    void followChips(const ShellItem &root);

    MobileShell &m_shell;
    int m_tab;
    QScrollArea *m_chips = nullptr;
    std::vector<std::pair<const ShellItem *, FilterChip *>> m_chipItems;
    CrossFadeStack *m_fade = nullptr;
};

// A page opened on top of a tab: a 44-pixel bar with the back button (titled only for the chat)
// over the item's screen.
class MobilePushedPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 44;
    MobilePushedPage(MobileShell &shell, const ShellItem &item, QWidget *parent);
    const ShellItem &item() const { return m_item; }
    ItemContent *content() const { return m_content; }
    QAbstractButton *backButton() const { return m_back; }

private:
    const ShellItem &m_item;
    ItemContent *m_content;
    QAbstractButton *m_back;
};

// The signed-in frame below 640 pixels: up to three quick tabs and "Más", each with its own stack
// of pages, following the one shell state. A tab builds its screens only when first shown; hidden
// tabs keep their pages and scroll positions but are neither painted nor animated.
class MobileShell : public QWidget
{
    Q_OBJECT
public:
    MobileShell(ProviderContainer &container, Account account, QWidget *parent = nullptr);
    ~MobileShell() override;

    const Account &account() const { return m_account; }
    ProviderContainer &container() const { return m_link.container(); }
    const MobileNavModel &model() const { return m_model; }
    MobileBottomBar *bottomBar() const { return m_bar; }
    // The tab's page stack, or nullptr before it was first shown.
    QStackedWidget *layer(int tab) const;
    MobileTabRoot *tabRoot(int tab) const;
    // The top page of the shown tab and its screen.
    QWidget *topPage() const;
    ItemContent *shownContent() const;
    MobileWelcome *welcome() const { return m_welcome; }

    // The system's back request: pop a page, else the first tab, else ask the window to close.
    void back();
    void selectTab(int tab);
    // The top bar's settings buttons: the settings item of this id, whatever the account's sections.
    void openSettingsItem(const QString &id);
    void popPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void apply(const std::vector<MobileNavCommand> &commands);
    QStackedWidget *ensureLayer(int tab);
    void followWelcome(bool pending);

    ContainerLink m_link;
    Account m_account;
    MobileNavModel m_model;
    QStackedWidget *m_body;
    std::vector<QStackedWidget *> m_layers;
    MobileBottomBar *m_bar;
    QPointer<MobileWelcome> m_welcome;
};

} // namespace kivo

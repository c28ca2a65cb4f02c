/*
 * Builds the phone layout: a body with one page stack per tab, a bottom bar under it, and a
 * greeting laid over both. Taps, back presses and changes of the shared shell state go to the
 * navigation model, which answers with commands, and apply() carries those out on the stacks.
 * Chips and settings buttons leave the stacks alone: they select an item in the shell controller,
 * and the resulting state reaches the shell through the listener set in its constructor. A tab's
 * stack is made when the tab is first shown, so a lookup before that gives null.
 */
#include "features/shell/presentation/MobileShell.h"

#include "core/platform/NativeWindow.h"
#include "core/theme/AppPalette.h"
#include "core/widgets/SystemBack.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/FilterChip.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoLogo.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/window/WindowMoveBar.h"
#include "features/auth/presentation/ProfileMenu.h"
#include "features/session/application/ClientKind.h"
#include "features/shell/application/MobileWelcomeState.h"
#include "features/shell/application/ShellController.h"
#include "features/shell/presentation/ItemContent.h"
#include "features/shell/presentation/MobileMoreScreen.h"
#include "features/shell/presentation/MobileWelcome.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// One destination of the bottom bar: the icon on its pill when selected, the label below.
class BarDestination : public QAbstractButton
{
public:
    // Paints itself from its checked state, but the bar decides that state: a click toggles a
    // checkable button by itself, and MobileBottomBar puts the right value back in its handler.
    BarDestination(QString icon, const QString &label, QWidget *parent) : QAbstractButton(parent), m_icon(std::move(icon))
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setAutoExclusive(false);
        setFont(textStyle(TextStyle::labelMedium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return { 72, MobileBottomBar::barHeight }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette colors = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pill is 56 by 30 and centred: in a button 90 wide it runs from x 17 to x 73. The
        // radius of 15 is half its height, so the ends are full half circles. It stops at y 40,
        // which keeps it clear of the label at y 44.
        const QRectF pill(width() / 2.0 - 28, 10, 56, 30);
        if (isChecked()) {
            QPainterPath path;
            path.addRoundedRect(pill, 15, 15);
            p.fillPath(path, colors.tint);
        }
        const QColor ink = isChecked() ? colors.accent : colors.mutedText;
        MaterialIcons::paint(p, pill, m_icon, ink, 24);
        QFont f = font();
        if (isChecked())
            f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(isChecked() ? colors.text : colors.mutedText);
        const QRect words(2, 44, width() - 4, 18);
        // Elided with the metrics of the font being drawn: the selected label is heavier and may
        // need cutting where the plain one still fits.
        p.drawText(words, Qt::AlignHCenter | Qt::AlignTop, QFontMetrics(f).elidedText(text(), Qt::ElideRight, words.width()));
    }

private:
    QString m_icon;
};

// The root page's bar: the logo, the two settings buttons and the profile menu.
QWidget *topBar(MobileShell &shell, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("mobileTopBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 4, 8, 0);
    row->setSpacing(0);
    auto *logo = new KivoLogo(26, 16, bar);
    logo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The tips are read as UTF-8 because they carry accents; the icon names, object names and item
    // ids are plain ASCII.
    auto button = [&](const char *icon, const char *name, const char *tip, const char *id) {
        auto *b = new IconButton(QString::fromLatin1(icon), bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAccessibleName(QString::fromUtf8(tip));
        // The connection ends with the bar, not with the shell, so the shell is held weakly and a
        // click after its end does nothing.
        QPointer<MobileShell> s(&shell);
        const QString item = QString::fromLatin1(id);
        QObject::connect(b, &QAbstractButton::clicked, bar, [s, item] {
            if (s)
                s->openSettingsItem(item);
        });
        row->addWidget(b, 0, Qt::AlignVCenter);
    };
    button("notifications_none", "mobile-notifications", "Notificaciones", "settings.notifications");
    button("settings", "mobile-settings", "Configuración", "settings.appearance");
    row->addSpacing(4);
    row->addWidget(new ProfileMenu(shell.container(), shell.account(), 16, bar), 0, Qt::AlignVCenter);
    // A narrow desktop window has no title bar: this bar moves it instead. A phone has no window to move.
    if (shell.container().read(clientKindProvider) == QLatin1String("desktop"))
        new WindowMoveBar(bar, shell.container().read(nativeWindowServiceProvider));
    return bar;
}

// Shows another page of a stack (a tab's pages, or the tabs). Focus inside the stack stays on the
// stack itself: it would hand it to the new page's first button, which then wears a keyboard focus
// ring nobody asked for.
void showPage(QStackedWidget *stack, int index)
{
    // The focus has to move before the index changes: once the old page is hidden, Qt has already
    // passed the focus on. Focus outside the stack is left where it is.
    if (QWidget *focus = QApplication::focusWidget(); focus && stack->isAncestorOf(focus))
        stack->setFocus(Qt::OtherFocusReason);
    stack->setCurrentIndex(index);
}

} // namespace

// --- MobileBottomBar ---------------------------------------------------------------------------------

MobileBottomBar::MobileBottomBar(const std::vector<ShellSection> &quick, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mobileBottomBar"));
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    // The one pixel at the top is kept free for the border line that paintEvent draws there.
    row->setContentsMargins(8, 1, 8, 0);
    row->setSpacing(0);
    auto add = [this, row](const QString &icon, const QString &label) {
        // Read before the push, so it is this button's own index: three quick sections get 0, 1
        // and 2, and "Más" gets 3. tapped() reports the same number, so the order here has to
        // match the model's tabs.
        const int tab = int(m_buttons.size());
        auto *b = new BarDestination(icon, label, this);
        b->setObjectName(QStringLiteral("tab-%1").arg(tab));
        connect(b, &QAbstractButton::clicked, this, [this, tab] {
            // The bar shows the shown tab, not the button's own toggle.
            setSelected(m_selected);
            // Only a report. With tab 0 shown and tab 2 tapped, the bar is back on 0 at this point
            // and moves to 2 when the shell applies a showTab command for it.
            emit tapped(tab);
        });
        m_buttons.push_back(b);
        row->addWidget(b);
    };
    for (ShellSection s : quick)
        add(sectionIcon(s), sectionLabel(s));
    add(QStringLiteral("grid_view"), QStringLiteral("Más"));
    setSelected(0);
}

// Emits no tapped(), so the shell can call it while applying commands without starting another
// navigation. A number that matches no button leaves them all unchecked.
void MobileBottomBar::setSelected(int tab)
{
    m_selected = tab;
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(int(i) == tab);
}

QStringList MobileBottomBar::labels() const
{
    QStringList out;
    for (auto *b : m_buttons)
        out << b->text();
    return out;
}

void MobileBottomBar::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.fillRect(rect(), colors.surface);
    p.fillRect(QRect(0, 0, width(), 1), colors.border);
}

// --- MobileTabRoot -----------------------------------------------------------------------------------

MobileTabRoot::MobileTabRoot(MobileShell &shell, int tab, QWidget *parent) : QWidget(parent), m_shell(shell), m_tab(tab)
{
    setObjectName(QStringLiteral("tab-root-%1").arg(tab));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topBar(shell, this));
    const MobileNavModel &model = shell.model();
    // Returning early for "Más" leaves m_fade and m_chips null: content() and chips() then give
    // nullptr, and setRoot() builds no screen.
    if (tab == model.moreTab()) {
        column->addWidget(new MobileMoreScreen(shell.container(), shell.account(), model.quick(), this), 1);
        return;
    }
    // Both lookups are dereferenced at once, so from here on the tab must be one of the model's
    // quick tabs.
    const ShellItem &root = *model.rootItem(tab);
    const ShellSection section = *model.tabSection(tab);
    if (section != ShellSection::home) {
        std::vector<const ShellItem *> items;
        for (const ShellItem *i : itemsFor(section, shell.account())) {
            if (!i->id.endsWith(QLatin1String(".new")))
                items.push_back(i);
        }
        // A single chip would offer no choice. A section with one ordinary item and one whose id
        // ends in ".new" counts as one here and gets no strip.
        if (items.size() >= 2) {
            m_chips = new QScrollArea(this);
            m_chips->setObjectName(QStringLiteral("mobileChips"));
            m_chips->setFrameShape(QFrame::NoFrame);
            m_chips->setFixedHeight(56);
            m_chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_chips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_chips->setWidgetResizable(true);
            m_chips->viewport()->setAutoFillBackground(false);
            auto *strip = new QWidget(m_chips);
            strip->setAutoFillBackground(false);
            auto *row = new QHBoxLayout(strip);
            row->setContentsMargins(16, 4, 16, 4);
            row->setSpacing(8);
            QPointer<MobileShell> s(&shell);
            for (const ShellItem *i : items) {
                auto *chip = new FilterChip(i->label, strip);
                chip->setObjectName(QStringLiteral("chip-") + i->id);
                connect(chip, &QAbstractButton::clicked, this, [this, s, section, i] {
                    // The click has already toggled the chip, so the chips are first set back to
                    // the model's root item. The clicked one becomes checked only when setRoot()
                    // arrives with the new item; clicking the current chip therefore leaves it
                    // checked.
                    followChips(*m_shell.model().rootItem(m_tab));
                    if (s)
                        s->container().notifier(shellControllerProvider)->selectItem(section, *i);
                });
                row->addWidget(chip, 0, Qt::AlignVCenter);
                m_chipItems.emplace_back(i, chip);
            }
            // The scroll area stretches the strip to its own width, and this takes up the spare
            // room so that the chips stay at the left.
            row->addStretch(1);
            m_chips->setWidget(strip);
            column->addWidget(m_chips);
        }
    }
    m_fade = new CrossFadeStack(this);
    m_fade->setObjectName(QStringLiteral("tabContent"));
    column->addWidget(m_fade, 1);
    // Must come last: it checks a chip from m_chipItems and puts the first screen into m_fade.
    setRoot(root);
}

// Compares addresses, not ids: the root has to be the very object that itemsFor() listed, and a
// copy of it would leave every chip unchecked.
void MobileTabRoot::followChips(const ShellItem &root)
{
    for (auto &[item, chip] : m_chipItems)
        chip->setChecked(item == &root);
}

// The chips are updated before the early return, so they are right even when the screen stays. An
// item that is already shown is not built again, which keeps the state of its screen.
void MobileTabRoot::setRoot(const ShellItem &item)
{
    followChips(item);
    if (!m_fade || m_fade->currentKey() == item.id)
        return;
    // Made inside the stack, so it is styled once and built for the width it is shown at.
    m_fade->showView(item.id, new ItemContent(m_shell.container(), item, m_shell.account(), m_fade));
}

ItemContent *MobileTabRoot::content() const
{
    return m_fade ? qobject_cast<ItemContent *>(m_fade->current()) : nullptr;
}

std::vector<FilterChip *> MobileTabRoot::chipButtons() const
{
    std::vector<FilterChip *> out;
    for (const auto &c : m_chipItems)
        out.push_back(c.second);
    return out;
}

// --- MobilePushedPage --------------------------------------------------------------------------------

MobilePushedPage::MobilePushedPage(MobileShell &shell, const ShellItem &item, QWidget *parent)
    : QWidget(parent), m_item(item)
{
    // The item is held by reference for the life of the page, so it must outlive it.
    setObjectName(QStringLiteral("page-") + item.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pageBar"));
    bar->setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 16, 0);
    row->setSpacing(4);
    auto *back = new IconButton(QStringLiteral("arrow_back"), bar);
    back->setObjectName(QStringLiteral("pageBack"));
    back->setToolTip(QStringLiteral("Atrás"));
    back->setAccessibleName(QStringLiteral("Atrás"));
    m_back = back;
    row->addWidget(back);
    if (item.id == QLatin1String("chat.main")) {
        auto *title = new QLabel(item.label, bar);
        title->setObjectName(QStringLiteral("pageTitle"));
        title->setFont(textStyle(TextStyle::titleLarge));
        row->addWidget(title, 1);
    } else {
        row->addStretch(1);
    }
    column->addWidget(bar);
    m_content = new ItemContent(shell.container(), item, shell.account(), this);
    column->addWidget(m_content, 1);
    QPointer<MobileShell> s(&shell);
    // The page does not remove itself. The shell asks the model first, so the model's record and
    // the stack change together, and the pop command then takes the page away.
    connect(back, &QAbstractButton::clicked, this, [s] {
        if (s)
            s->popPage();
    });
}

// --- MobileShell -------------------------------------------------------------------------------------

MobileShell::MobileShell(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account)), m_model(m_account)
{
    // The model is built from m_account because the argument has been moved from by then. That
    // relies on m_account being declared before m_model.
    setObjectName(QStringLiteral("mobileShell"));
    // The theme's own background, as the desktop frame's glow ends in it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("mobileBody"));
    // A tab has no layer until it is first shown.
    m_layers.assign(std::size_t(m_model.tabCount()), nullptr);
    column->addWidget(m_body, 1);
    m_bar = new MobileBottomBar(m_model.quick(), this);
    column->addWidget(m_bar);
    connect(m_bar, &MobileBottomBar::tapped, this, [this](int tab) { selectTab(tab); });

    // Every later state moves the tabs; the one that exists now does not (the phone starts at home).
    m_link.listen(shellControllerProvider, [this](const ShellState &, const ShellState &next) {
        apply(m_model.navigate(next));
    });
    // Needs m_layers sized and both m_body and m_bar in place: showTab builds the first tab's root
    // page from this shell and then marks the bar.
    apply({ { MobileNavCommand::Kind::showTab, 0 } });

    m_link.watch(mobileWelcomeProvider, [this](bool pending) { followWelcome(pending); });
    // Applies the value that holds now. followWelcome() ignores a repeated value, so it does no
    // harm if the watch reports the same one.
    followWelcome(m_link.read(mobileWelcomeProvider));
    // Installed on the application because a press goes to whichever child is under the pointer or
    // has the focus, and the shell itself might not see it.
    qApp->installEventFilter(this);
}

MobileShell::~MobileShell()
{
    qApp->removeEventFilter(this);
}

// Doubles as the range check: a negative tab or one past the end gives nullptr, just like a tab
// not shown yet.
QStackedWidget *MobileShell::layer(int tab) const
{
    return tab >= 0 && tab < int(m_layers.size()) ? m_layers[std::size_t(tab)] : nullptr;
}

MobileTabRoot *MobileShell::tabRoot(int tab) const
{
    QStackedWidget *l = layer(tab);
    return l ? qobject_cast<MobileTabRoot *>(l->widget(0)) : nullptr;
}

// The last widget of the stack is also the visible one, because push shows what it adds and both
// pops show what remains.
QWidget *MobileShell::topPage() const
{
    QStackedWidget *l = layer(m_model.shownTab());
    return l ? l->widget(l->count() - 1) : nullptr;
}

ItemContent *MobileShell::shownContent() const
{
    QWidget *top = topPage();
    if (auto *page = qobject_cast<MobilePushedPage *>(top))
        return page->content();
    if (auto *root = qobject_cast<MobileTabRoot *>(top))
        return root->content();
    return nullptr;
}

// The tab must lie within the model's tab count, since the new stack is stored by index without a
// check. The root page goes in first and stays at index 0, which tabRoot() and popToRoot rely on.
QStackedWidget *MobileShell::ensureLayer(int tab)
{
    if (QStackedWidget *l = layer(tab))
        return l;
    auto *l = new QStackedWidget(m_body);
    l->setObjectName(QStringLiteral("tab-layer-%1").arg(tab));
    m_layers[std::size_t(tab)] = l;
    l->addWidget(new MobileTabRoot(*this, tab, l));
    // Filled before it joins the body, so the body lays it out once.
    m_body->addWidget(l);
    return l;
}

void MobileShell::apply(const std::vector<MobileNavCommand> &commands)
{
    using Kind = MobileNavCommand::Kind;
    for (const MobileNavCommand &c : commands) {
        // Looked up anew for each command, so a showTab earlier in the list can create the stack
        // that a later push needs.
        QStackedWidget *l = layer(c.tab);
        switch (c.kind) {
        case Kind::push:
            // A push to a tab that has no stack yet is dropped.
            if (l) {
                auto *page = new MobilePushedPage(*this, *c.item, l);
                showPage(l, l->addWidget(page));
            }
            break;
        case Kind::pop:
            // The root page is never popped. With the root and pages A and B, count is 3: index 1
            // (A) is shown first, then B is removed, so the stack does not have to pick a
            // replacement by itself.
            if (l && l->count() > 1) {
                QWidget *top = l->widget(l->count() - 1);
                showPage(l, l->count() - 2);
                l->removeWidget(top);
                // removeWidget() leaves the page alive and still a child of the stack, so it has
                // to be deleted here. Deletion waits for the event loop because the pop may come
                // from the click handler of this page's own back button.
                top->deleteLater();
            }
            break;
        case Kind::popToRoot:
            // The root is shown before the others go, so the pages in between do not appear one
            // after another while the loop removes them from the top.
            if (l)
                showPage(l, 0);
            while (l && l->count() > 1) {
                QWidget *top = l->widget(l->count() - 1);
                l->removeWidget(top);
                top->deleteLater();
            }
            break;
        case Kind::setRoot:
            // A tab not built yet needs no update: its constructor asks the model for the root
            // item when it is first shown.
            if (MobileTabRoot *root = tabRoot(c.tab))
                root->setRoot(*c.item);
            break;
        case Kind::showTab:
            // The index in the body is not the tab number, because stacks join in the order they
            // are first shown. Opening tab 0 and then tab 3 puts tab 3 at index 1.
            showPage(m_body, m_body->indexOf(ensureLayer(c.tab)));
            m_bar->setSelected(c.tab);
            break;
        case Kind::requestClose: {
            // The title bar's close request, so the assistant may intercept it.
            const auto service = m_link.read(nativeWindowServiceProvider);
            // Without a service or a current window the request ends here and the shell stays as
            // it is.
            if (NativeWindow *window = service ? service->currentWindow() : nullptr)
                window->requestClose();
            break;
        }
        }
    }
}

void MobileShell::back()
{
    apply(m_model.back());
}

void MobileShell::selectTab(int tab)
{
    apply(m_model.selectTab(tab));
}

void MobileShell::popPage()
{
    apply(m_model.popPage());
}

// An id that is not among the settings items does nothing. A match only changes the shell state;
// the listener in the constructor then moves the tabs.
void MobileShell::openSettingsItem(const QString &id)
{
    // The section's presence in the account's sections is not asked: these items are for everyone.
    for (const ShellItem *item : itemsFor(ShellSection::settings, m_account)) {
        if (item->id == id) {
            m_link.notifier(shellControllerProvider)->selectItem(ShellSection::settings, *item);
            return;
        }
    }
}

// Brings the greeting in line with the flag and can be called repeatedly: true keeps a greeting
// that is already up, false without one does nothing.
void MobileShell::followWelcome(bool pending)
{
    if (!pending) {
        // Deleted later because the flag may drop inside the greeting's own mouse or timer
        // handler. The pointer is cleared at once, so a new greeting can be made before the old
        // one is gone.
        if (m_welcome)
            m_welcome->deleteLater();
        m_welcome = nullptr;
        return;
    }
    if (m_welcome)
        return;
    // The first word of the name: "  Ana María " gives "Ana". A blank name gives an empty string.
    const QString first = m_account.displayName.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    // Finishing only tells the provider. The greeting is taken down when the watch reports false,
    // so every way of ending it passes through this function.
    auto done = [c = &m_link.container()] { c->notifier(mobileWelcomeProvider)->finish(); };
    m_welcome = new MobileWelcome(first, done, this);
    m_welcome->setGeometry(rect());
    m_welcome->raise();
    m_welcome->show();
}

void MobileShell::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // WA_OpaquePaintEvent stops Qt from clearing the area first, so the whole exposed part has to
    // be filled here.
    p.fillRect(event->rect(), AppPalette::of(this).background);
}

void MobileShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The greeting lies outside the layout, so it has to be resized by hand to keep covering the
    // shell.
    if (m_welcome)
        m_welcome->setGeometry(rect());
}

bool MobileShell::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // Every event of the application passes through here, so the cheap test on the type comes
    // before the casts.
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    // isAncestorOf() holds only within one window, so a press in a separate dialog is left to that
    // dialog. A hidden shell does not react either.
    if (!w || !(w == this || isAncestorOf(w)) || !isVisible())
        return QWidget::eventFilter(watched, event);
    const bool isBack = type == QEvent::MouseButtonPress
        ? static_cast<QMouseEvent *>(event)->button() == Qt::BackButton
        : static_cast<QKeyEvent *>(event)->key() == Qt::Key_Back;
    if (!isBack)
        return QWidget::eventFilter(watched, event);
    // A screen's own page (an open thread) goes before the shell's.
    if (!offerSystemBack(this))
        back();
    // Consumed whether a screen or the shell took it, so the widget that was pressed does not
    // handle the same back request again.
    return true;
}

} // namespace kivo

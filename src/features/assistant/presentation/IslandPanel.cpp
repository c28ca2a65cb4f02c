/*
 * Shows the assistant's tabbed panel in a dark frame that grows in, rests and shrinks away. Tab
 * clicks, opening a conversation and going back from it all change the tab or the conversation and
 * then call showBody(), which builds a new view when the resulting key differs. On each animation
 * step and resize frame() places the content and decides between live widgets at rest and a still
 * picture in motion, which paintEvent() draws. close() runs the exit, whose end calls onClose; the
 * buttons for the full window call onOpenFull without starting that exit.
 */
#include "features/assistant/presentation/IslandPanel.h"

#include "core/async/Launch.h"
#include "core/motion/Easing.h"
#include "core/motion/MotionSettings.h"
#include "core/motion/TimedAnimation.h"
#include "core/platform/LaunchService.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/IslandFrame.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AnimatedSwitcher.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/AssistantWindow.h"
#include "features/assistant/presentation/IslandParts.h"
#include "features/assistant/presentation/IslandTabPill.h"
#include "features/assistant/presentation/IslandTabs.h"
#include "features/assistant/presentation/PopupLook.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/SpaceMenu.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/presentation/ConversationList.h"
#include "features/messages/presentation/ThreadView.h"
#include "features/shell/presentation/ShellScreens.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace kivo {

namespace {

constexpr auto openTime = 480ms;
constexpr auto closeTime = 260ms;
constexpr auto bodyFade = 220ms;
constexpr int menuRadius = 14;
// The outline's size and corner radius come from here while it grows, and the radius is used again
// to cut the dialogs to the frame.
constexpr IslandFrame::Growth panelGrowth { QSizeF(IslandPanel::panelSize), 30 };

// The dark theme on the frame's own colour: views that paint their page (a thread's list) blend
// into the frame as if their page were clear.
const AppTheme &frameTheme()
{
    static const AppTheme theme(
        [] {
            AppPalette colors = AppPalette::dark();
            colors.background = IslandFrame::fillColor();
            return colors;
        }(),
        true);
    return theme;
}

// The control value 1.14 takes the curve slightly past 1 near its end, to about 1.005. The clamp
// cuts that off, so the panel stops at its full size instead of swinging over it.
double panelGrow(double x)
{
    return std::clamp(easing::cubicBezier(0.18, 1.14, 0.32, 1.0, x), 0.0, 1.0);
}

QLabel *text(const QString &s, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(s, parent);
    // Plain text keeps Qt from guessing a format and reading the string as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    paintIslandText(label, color);
    return label;
}

// The assistant's tab, until the assistant reaches the desktop.
QWidget *assistantSoon(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("islandAssistantSoon"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(32, 0, 32, 24);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(new IslandMascotSlot(148, MascotExpression::ai, page), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(text(QStringLiteral("Próximamente"), textStyle(TextStyle::titleLarge, 700),
        AppPalette::dark().text, page));
    column->addSpacing(6);
    column->addWidget(text(QStringLiteral("El asistente de KIVO llegará pronto al escritorio."),
        textStyle(TextStyle::bodyMedium), AppPalette::dark().mutedText, page));
    column->addStretch();
    return page;
}

// An account without tabs: only the way into the full window.
QWidget *onlyFull(std::function<void()> open, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("islandOnlyFull"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(32, 0, 32, 24);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(new IslandMascotSlot(148, MascotExpression::working, page), 0, Qt::AlignHCenter);
    column->addSpacing(18);
    auto *button = new QPushButton(QStringLiteral("Abrir KIVO completo"), page);
    button->setObjectName(QStringLiteral("islandOpenFullBody"));
    button->setProperty("kivoButton", "filled");
    button->setCursor(Qt::PointingHandCursor);
    // The page is the connection's context, so the connection ends with it. The function is called
    // without a check and must not be empty.
    QObject::connect(button, &QPushButton::clicked, page, [open = std::move(open)] { open(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

// The white line under the header.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255, 20)); // white at 8 %
    }
};

} // namespace

// What is shown follows from tab and conversation, how it is shown from the two animations and
// closing. Sizes and opacities are derived on each call, not stored.
struct IslandPanel::Private
{
    Private(ProviderContainer &c) : container(c), link(c) { }

    ProviderContainer &container;
    ContainerLink link;
    Account account;
    std::function<void()> onOpenFull;
    std::function<void()> onClose;
    QWidget *content = nullptr;
    AnimatedSwitcher *body = nullptr;
    QList<IslandTabPill *> pills;
    std::vector<IslandTab> tabs;
    // Empty for an account without tabs; the body then offers just the way into the full window.
    std::optional<IslandTab> tab;
    // Set while a thread is open in the chat tab. Choosing any tab clears it.
    std::optional<Conversation> conversation;
    // Names the view now in the body. It starts empty and no view has an empty key, so the first
    // showBody() always builds one.
    QString bodyKey;
    qint64 unread = 0;
    TimedAnimation *forward = nullptr;
    TimedAnimation *back = nullptr;
    bool started = false;
    bool reduced = false;
    bool closing = false;
    bool live = false;
    // Lets several paints at rest share one queued call instead of adding one each.
    bool refillQueued = false;
    QPixmap picture;
    QRect drawn; // where the picture draws anything
    QRect painted;
    int paints = 0;
    IconButton *settings = nullptr;
    // The menu deletes itself when it closes. These guarded pointers turn null then, so the state
    // watcher cannot touch entries that are gone.
    QPointer<QMenu> menu;
    QPointer<QAction> soundsEntry;
    QPointer<QAction> muteEntry;

    // Goes from 0 to 1 while opening and from 1 to 0 while closing, so the values below need no
    // separate case for the direction, apart from the size curve.
    double t() const { return closing ? 1.0 - back->value() : forward->value(); }
    double size() const
    {
        if (reduced)
            return 1.0;
        return closing ? easing::easeInCubic(t()) : panelGrow(t());
    }
    // Opaque from a sixth of the way: at t 0.1 it is 0.6. With reduced motion the fade takes the
    // whole time, since it is all that happens.
    double frameShown() const { return reduced ? t() : std::min(1.0, 6 * t()); }
    // Stays at 0 through the first half, then rises twice as fast as t: at 0.6 it is 0.2, at 0.9
    // it is 0.8.
    double contentShown() const
    {
        if (reduced)
            return t();
        return t() <= 0.5 ? 0.0 : std::min(1.0, (t() - 0.5) * 2);
    }
    double glow() const { return 0.3 * contentShown(); }
};

IslandPanel::IslandPanel(ProviderContainer &container, Account account, std::function<void()> onOpenFull,
    std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(container))
{
    setObjectName(QStringLiteral("islandPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    d->account = std::move(account);
    d->onOpenFull = std::move(onOpenFull);
    d->onClose = std::move(onClose);
    // Fixed for the panel's life: a panel shown again is a new panel and starts afresh.
    d->tabs = islandTabsFor(d->account);
    // The controller's tab is read once as a starting point and not watched, so a later change
    // there does not move an open panel to another tab.
    d->tab = islandStartingTab(d->link.read(assistantControllerProvider).tab, d->tabs);

    d->content = new QWidget(this);
    d->content->setObjectName(QStringLiteral("islandPanelContent"));
    // Keeps its full size while the frame grows around it, so the layout is not redone on each
    // step and the picture matches the widgets at rest.
    d->content->setFixedSize(panelSize);
    // Inside the frame everything is dark, on a clear page, whatever the theme mode.
    frameTheme().applyTo(d->content, false);
    auto *column = new QVBoxLayout(d->content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(d->content);
    header->setObjectName(QStringLiteral("islandPanelHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14, 12, 12, 10);
    row->setSpacing(4);
    // The tab is captured by value for each pill, as the loop variable is gone by the time of a
    // click.
    for (IslandTab tab : d->tabs) {
        auto *pill = new IslandTabPill(tab, d->tab == tab, header);
        connect(pill, &QAbstractButton::clicked, this, [this, tab] { select(int(tab)); });
        d->pills << pill;
        row->addWidget(pill);
    }
    row->addStretch(1);
    auto *full = new QPushButton(QStringLiteral("KIVO completo"), header);
    full->setObjectName(QStringLiteral("islandPanelOpenFull"));
    full->setCursor(Qt::PointingHandCursor);
    full->setIcon(MaterialIcons::icon(u"open_in_full", IslandFrame::secondaryTextColor(), 16));
    full->setIconSize(QSize(16, 16));
    full->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: #b9b5cc; border: none; border-radius: 16px;"
        " min-height: 32px; max-height: 32px; padding: 0px 12px; font-size: 13px; font-weight: 600; }"
        "QPushButton:hover { background: rgba(255,255,255,0.07); color: #ffffff; }"
        "QPushButton:pressed { background: rgba(255,255,255,0.12); }"
        "QPushButton:focus { border: 1px solid rgba(185,181,204,0.6); }"));
    // The callback is moved out before it is called: a second click finds nothing to call, and the
    // function stays alive even if calling it destroys the panel. The button in the body of an
    // account without tabs takes from the same callback, so the two together fire it once at most.
    connect(full, &QPushButton::clicked, this, [this] {
        if (d->closing)
            return;
        if (auto open = std::exchange(d->onOpenFull, nullptr))
            open();
    });
    row->addWidget(full);
    d->settings = new IconButton(QStringLiteral("settings"), header);
    d->settings->setObjectName(QStringLiteral("islandPanelSettings"));
    d->settings->setToolTip(QStringLiteral("Configuración"));
    d->settings->setAccessibleName(QStringLiteral("Configuración"));
    d->settings->setFixedSize(36, 36);
    d->settings->setIconPixelSize(20);
    d->settings->setIconColor(IslandFrame::secondaryTextColor());
    connect(d->settings, &QAbstractButton::clicked, this, &IslandPanel::openSettingsMenu);
    row->addWidget(d->settings);
    column->addWidget(header);
    column->addWidget(new Divider(d->content));

    d->body = new AnimatedSwitcher(AnimatedSwitcher::Transition { bodyFade }, d->content);
    d->body->setObjectName(QStringLiteral("islandPanelBody"));
    // The end of a cross-fade is one of the moments when mascots may become opaque again.
    connect(d->body, &AnimatedSwitcher::switched, this, &IslandPanel::fillMascots);
    column->addWidget(d->body, 1);
    // Needs the switcher, and comes before the content is hidden so that the first view is part of
    // it. The panel is not visible yet, so no focus is moved.
    showBody();
    setContentDrawn(d->content, false);
    // The views' dialogs (a meeting's detail, a confirmation) open inside the frame and its border,
    // in its dark theme and cut to its corners, not over the whole window in the window's theme.
    DialogHost::scopedTo(d->content, panelGrowth.cardRadius, 1);

    // Without a chat tab the unread count is not watched at all.
    if (std::find(d->tabs.begin(), d->tabs.end(), IslandTab::chat) != d->tabs.end()) {
        auto badge = [this](const AsyncValue<qint64> &unread) {
            // Nothing while the count loads the first time or after it failed.
            d->unread = unread.hasValue() && !unread.hasError() ? unread.value() : 0;
            // Each pill is set, with 0 for those other than chat.
            for (IslandTabPill *pill : d->pills)
                pill->setBadge(pill->tab() == IslandTab::chat ? d->unread : 0);
        };
        d->link.watch(unreadMessagesProvider, badge);
        // A count that is there already (another view watches it) shows at once.
        badge(d->link.read(unreadMessagesProvider));
    }
    // Keeps the check marks of an open menu in step with the controller, also when the change
    // comes from elsewhere. QAction::setChecked() does not emit triggered, so this cannot toggle
    // the setting again.
    d->link.watch(assistantControllerProvider, [this](const AssistantState &state) {
        if (d->soundsEntry)
            d->soundsEntry->setChecked(state.soundsEnabled);
        if (d->muteEntry)
            d->muteEntry->setChecked(state.muted);
    });

    d->forward = new TimedAnimation(this);
    d->forward->setDuration(openTime);
    d->back = new TimedAnimation(this);
    d->back->setDuration(closeTime);
    connect(d->forward, &TimedAnimation::valueChanged, this, &IslandPanel::frame);
    connect(d->back, &TimedAnimation::valueChanged, this, &IslandPanel::frame);
    // At the last value change the animation may still count as running, and frame() would not see
    // the panel at rest. This further call does.
    connect(d->forward, &TimedAnimation::finished, this, &IslandPanel::frame);
    connect(d->back, &TimedAnimation::finished, this, [this] {
        // The connection goes with the panel: a panel that is gone calls nothing.
        if (auto done = std::exchange(d->onClose, nullptr))
            done();
    });
}

// The menu is a child and would go with the QWidget base anyway, but by then d is destroyed.
// Deleting it here keeps the panel's state alive while it goes.
IslandPanel::~IslandPanel()
{
    if (d->menu)
        delete d->menu.data();
}

QSize IslandPanel::sizeHint() const
{
    return { 560, 640 };
}

// Safe to call again, as later calls return at once. The position is read before closing is set,
// since t() changes animation with it: closed at 0.7, the exit starts at 0.3 and the frame goes on
// from 0.7. An open menu is closed too, as it is a popup of its own and would not shrink with the
// frame.
void IslandPanel::close()
{
    if (d->closing)
        return;
    const double from = d->t();
    d->closing = true;
    d->forward->stop();
    if (d->menu)
        d->menu->close();
    d->back->start(1.0 - from);
}

bool IslandPanel::isClosing() const
{
    return d->closing;
}

QRectF IslandPanel::frameRect() const
{
    return panelGrowth.rectAt(QRectF(rect()), d->size());
}

double IslandPanel::timelineValue() const
{
    return d->t();
}

double IslandPanel::frameOpacity() const
{
    return d->frameShown();
}

double IslandPanel::contentOpacity() const
{
    return d->contentShown();
}

bool IslandPanel::isAtRest() const
{
    return d->live;
}

int IslandPanel::paintCount() const
{
    return d->paints;
}

QList<IslandTabPill *> IslandPanel::pills() const
{
    return d->pills;
}

QString IslandPanel::bodyKey() const
{
    return d->bodyKey;
}

QWidget *IslandPanel::body() const
{
    return d->body->current();
}

QMenu *IslandPanel::openMenu() const
{
    return d->menu;
}

// The focus is taken on every show, the entrance and the reading of the motion setting happen on
// the first one only.
void IslandPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Escape has to reach the panel from the moment it shows.
    setFocus(Qt::OtherFocusReason);
    if (d->started)
        return;
    d->started = true;
    d->reduced = MotionSettings::current().reducedMotion();
    d->forward->start(0.0);
}

void IslandPanel::keyPressEvent(QKeyEvent *event)
{
    // Escape reaches the panel from wherever its focus is inside it (the parts leave it alone).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void IslandPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    frame();
}

// Brings the widgets and the picture in line with the animations. It works from their present
// values, so an extra call does no harm.
void IslandPanel::frame()
{
    const QRectF island = frameRect();
    // A stopped or unfinished entrance does not count as rest: the value has to have reached 1 as
    // well.
    const bool live = d->started && !d->closing && !d->forward->isRunning() && d->forward->value() >= 1.0;
    if (live != d->live) {
        d->live = live;
        // Dropped on each change: at rest it is not needed, and for the exit it has to show the
        // content as it is by then, with its current tab.
        d->picture = QPixmap();
    }
    setContentDrawn(d->content, live);
    // Comes before the picture is taken, so that in motion the mascots are drawn see-through and
    // the fading frame shows behind them.
    fillMascots();
    d->content->move(contentAnchoredBottomRight(island, panelSize));
    // No picture is made while the content is still at 0, which also spares the work if the panel
    // is closed in the first half of its opening.
    if (!live && d->picture.isNull() && d->contentShown() > 0)
    {
        d->picture = islandPicture(d->content, devicePixelRatioF());
        d->drawn = IslandFrame::drawnBounds(d->picture);
    }
    const QRect dirty = islandDirtyRect(island);
    // Covers the old outline as well as the new one, so nothing of a larger frame stays on screen
    // as it shrinks.
    update(dirty.united(d->painted));
    d->painted = dirty;
}

void IslandPanel::paintEvent(QPaintEvent *)
{
    const double opacity = d->frameShown();
    if (opacity <= 0)
        return;
    ++d->paints;
    if (d->live && !d->refillQueued) {
        // A paint at rest: a see-through part of the body changed over the frame, perhaps a list
        // that came up empty with its floating mascot. Its box is filled once the paint is over.
        d->refillQueued = true;
        // Queued, because changing widgets from within a paint event could ask for another paint
        // in the middle of this one.
        QMetaObject::invokeMethod(this, [this] {
            d->refillQueued = false;
            fillMascots();
        }, Qt::QueuedConnection);
    }
    QPainter p(this);
    const QRectF island = frameRect();
    const qreal radius = panelGrowth.radiusAt(d->size());
    IslandFrame::paintGlow(p, island, radius, AppPalette::of(this).primary, d->glow(), opacity >= 1);
    // The live widgets paint themselves on top of the frame, so at rest it is painted without a
    // picture.
    const QPixmap *picture = d->live ? nullptr : &d->picture;
    IslandFrame::paint(
        p, island, radius, opacity, picture, contentAnchoredBottomRight(island, panelSize), d->contentShown(), d->drawn);
}

// With a thread open in chat, choosing chat again changes the key from "chat/" and the person's id
// to "chat", so the list returns. Choosing a tab that shows its plain view already leaves the key
// the same and nothing is rebuilt.
void IslandPanel::select(int tab)
{
    // Also for the tab already shown: it closes an open conversation.
    d->tab = IslandTab(tab);
    d->conversation.reset();
    for (IslandTabPill *pill : d->pills)
        pill->setSelected(pill->tab() == d->tab);
    showBody();
}

// The key tells views apart: two conversations of different people have different keys and get a
// new view each.
void IslandPanel::showBody()
{
    QString key = QStringLiteral("none");
    if (d->tab == IslandTab::chat)
        key = d->conversation ? QStringLiteral("chat/") + d->conversation->personId : QStringLiteral("chat");
    else if (d->tab == IslandTab::assistant)
        key = QStringLiteral("assistant");
    else if (d->tab == IslandTab::calendar)
        key = QStringLiteral("calendar");
    // The view in place is kept, with its scroll position and whatever has been typed in it.
    if (key == d->bodyKey)
        return;
    d->bodyKey = key;
    // The view that goes may hold the keyboard focus (the row that opened a thread, "Volver"); once
    // it is gone the focus would be nowhere and Escape would no longer reach the panel.
    if (isVisible()) {
        // Focus in the header is left where it is; it moves to the panel if it lies in the body or
        // nowhere.
        QWidget *focus = window()->focusWidget();
        if (!focus || d->body->isAncestorOf(focus))
            setFocus(Qt::OtherFocusReason);
    }
    QWidget *view = buildBody();
    view->setProperty("kivoIslandBody", key);
    d->body->switchTo(view);
    // The switch may have begun a fade, during which the mascots must not be opaque.
    fillMascots();
}

// Called whenever one of its two conditions may have changed: from frame(), at the start and end
// of a body switch, and after a paint at rest.
void IslandPanel::fillMascots()
{
    // Opaque only while drawn as they are: under a fade the island has to show through.
    setMascotsFilled(d->content, d->live && !d->body->isSwitching());
}

// Picks the view from tab and conversation. The order of the branches matters: an open
// conversation is tested before the plain chat tab, which would otherwise catch it, and the last
// branch takes the calendar, the one tab left.
QWidget *IslandPanel::buildBody()
{
    ProviderContainer &c = d->container;
    // Built inside the panel, so that each view reads the dark theme as it is made; the body keeps a
    // margin from the frame's rounded edges.
    auto *frame = new QWidget(d->body);
    frame->hide();
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(12, 10, 12, 14);
    QWidget *view = nullptr;
    if (!d->tab) {
        view = onlyFull(
            [this] {
                if (d->closing)
                    return;
                if (auto open = std::exchange(d->onOpenFull, nullptr))
                    open();
            },
            frame);
    } else if (*d->tab == IslandTab::chat && d->conversation) {
        // Going back clears the conversation first, so that showBody() arrives at the list's key
        // and not at the thread's again.
        view = new ThreadView(c, *d->conversation, [this] {
            d->conversation.reset();
            showBody();
        }, frame);
    } else if (*d->tab == IslandTab::chat) {
        // A copy for the row filter, which then does not depend on the panel.
        const Account account = d->account;
        view = new ConversationList(
            c, QStringLiteral("Chat"), false, std::nullopt,
            [account](const Conversation &row) { return visibleInIslandChat(account, row); },
            [this](const Conversation &row) {
                // Copied before showBody(), which replaces the list the row came from.
                d->conversation = row;
                showBody();
            },
            frame);
    } else if (*d->tab == IslandTab::assistant) {
        view = assistantSoon(frame);
    } else {
        // Accounts with this permission get the calendar, the others their upcoming meetings under
        // the title "Agenda".
        ScreenArgs args = d->account.can(QStringLiteral("personal.tools"))
            ? ScreenArgs(CalendarScreenArgs { false })
            : ScreenArgs(MeetingsScreenArgs {
                d->account, MeetingsScreenArgs::View::upcoming, QStringLiteral("Agenda"), true, false });
        view = ShellScreens::build(c, args, frame);
        // If no screen is built for these arguments, a text describing it takes its place, so the
        // layout below always has a view to add.
        if (!view) {
            auto *placeholder = new PlainLabel(PlainLabel::Lines::wrap, frame);
            placeholder->setText(describeScreen(args));
            placeholder->setAlignment(Qt::AlignCenter);
            view = placeholder;
        }
        view->setProperty("kivoScreen", screenName(args));
    }
    box->addWidget(view);
    return frame;
}

// Builds the menu anew on each opening, so its entries start from the current settings. It is
// aligned to the button's right edge: with a button 36 wide and a menu of 220 the offset is 36 -
// 220 = -184, and the top lies 4 below the button.
void IslandPanel::openSettingsMenu()
{
    if (d->closing)
        return;
    if (d->menu)
        d->menu->close();
    d->menu = buildMenu();
    d->menu->popup(d->settings->mapToGlobal(QPoint(d->settings->width() - d->menu->sizeHint().width(),
        d->settings->height() + 4)));
}

QMenu *IslandPanel::buildMenu()
{
    // A popup of the panel: opening it is no loss of focus for the window.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("islandSettingsMenu"));
    // Each opening makes a new menu, and without this the closed ones would pile up as children of
    // the panel until it goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AppTheme::dark().applyTo(menu, false);
    // Added after the sheet already on the menu, so these rules win where both set the same thing
    // with equal weight. arg() applies to the middle string alone and leaves percent signs in the
    // others untouched.
    menu->setStyleSheet(menu->styleSheet()
        + QStringLiteral("QMenu { background-color: #15141c; border: 1px solid rgba(255,255,255,0.09);"
                         " border-radius: %1px; padding: 6px; }"
                         "QMenu::item { min-height: 48px; max-height: 48px; padding: 0px 20px 0px 12px;"
                         " border-radius: 10px; color: #ffffff; }"
                         "QMenu::item:selected { background-color: rgba(255,255,255,0.08); }"
                         "QMenu::separator { height: 1px; margin: 7px 10px 8px 10px;"
                         " background: rgba(255,255,255,0.08); }")
              .arg(menuRadius)
        + menuCheckBoxStyle(true) + QStringLiteral("QMenu::indicator { padding-left: 8px; }"));
    roundPopupCorners(menu, menuRadius);
    auto controller = d->link.notifier(assistantControllerProvider);
    const AssistantState state = controller->state();

    QAction *sounds = menu->addAction(QStringLiteral("Sonidos"));
    sounds->setObjectName(QStringLiteral("islandMenuSounds"));
    sounds->setCheckable(true);
    sounds->setChecked(state.soundsEnabled);
    // Flips the controller's own value at the time of the click, not the one read when the menu
    // was built, which may be out of date by then.
    connect(sounds, &QAction::triggered, this, [controller] { controller->setSoundsEnabled(!controller->state().soundsEnabled); });
    d->soundsEntry = sounds;

    QAction *mute = menu->addAction(QStringLiteral("No molestar"));
    mute->setObjectName(QStringLiteral("islandMenuMute"));
    mute->setCheckable(true);
    mute->setChecked(state.muted);
    connect(mute, &QAction::triggered, this, [controller] { controller->setMuted(!controller->state().muted); });
    d->muteEntry = mute;

    // Read each time the menu opens: the entry may have changed outside the client.
    auto launchEntry = d->link.read(launchServiceProvider);
    const bool launching = launchEntry->isEnabled();
    QAction *launchAtLogin = menu->addAction(launchAtLoginLabel());
    launchAtLogin->setObjectName(QStringLiteral("islandMenuLaunch"));
    launchAtLogin->setCheckable(true);
    launchAtLogin->setChecked(launching);
    // Sets the opposite of what was read at opening, the state the user saw when choosing the
    // entry.
    connect(launchAtLogin, &QAction::triggered, this, [launchEntry, launching] { launchEntry->setEnabled(!launching); });

    menu->addSeparator();
    spaceMenuItem(this, d->container, d->account, menu);

    QAction *signOut = menu->addAction(QStringLiteral("Cerrar sesión"));
    signOut->setObjectName(QStringLiteral("islandMenuSignOut"));
    auto auth = d->link.notifier(authControllerProvider);
    // Signing out is a coroutine and this handler is not, so it is started through launch() and
    // the click does not wait for it.
    connect(signOut, &QAction::triggered, this, [auth] { launch([auth]() -> QCoro::Task<> { co_await auth->signOut(); }); });

    QAction *quit = menu->addAction(QStringLiteral("Cerrar KIVO"));
    quit->setObjectName(QStringLiteral("islandMenuQuit"));
    auto window = d->link.read(assistantWindowProvider);
    connect(quit, &QAction::triggered, this, [window] { window->quit(); });
    return menu;
}

} // namespace kivo

/*
 * Builds the compact card (header, greeting, tabs with one body, reminders and a small chat) and
 * keeps it in step with shared providers. State flows one way: watches set up in the constructor
 * call followAssistant, followTasks and followUnread, which update tabs and body, while a tab
 * click only asks the assistant's controller for a change that comes back as state. Completing a
 * task is the longest path: completeTask marks the id, runCompletion awaits the service, and the
 * result shows in the rows, the mascot and a snack bar. Work that may outlast the panel holds it
 * through a QPointer.
 */
#include "features/assistant/presentation/CompactPanel.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/platform/LaunchService.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ProgressIndicators.h"
#include "core/widgets/SnackBarHost.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/AssistantWindow.h"
#include "features/assistant/presentation/ChatSection.h"
#include "features/assistant/presentation/CompactPanelDialogs.h"
#include "features/assistant/presentation/CompactPanelParts.h"
#include "features/assistant/presentation/PopupLook.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/SpaceMenu.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/meetings/application/MeetingLink.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/messages/application/ThreadController.h"
#include "features/messages/presentation/ConversationList.h"
#include "features/messages/presentation/ThreadView.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/reminders/presentation/RemindersSection.h"
#include "features/session/application/ClientKind.h"
#include "features/tasks/application/TasksController.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

namespace kivo {

const QString CompactPanel::tasksFailureText = QStringLiteral("No se pudieron cargar las tareas.");
const QString CompactPanel::meetingsFailureText = QStringLiteral("No se pudieron cargar las reuniones.");

namespace {

using TasksState = AsyncValue<std::vector<Task>>;
using MeetingsState = AsyncValue<std::vector<Meeting>>;

// Caps on what is drawn, not on what is counted: with 27 notices the body shows the first 20 and
// the tab still counts 27.
constexpr int shownNotices = 20;
constexpr int shownMeetings = 5;
constexpr int messagesBoxHeight = 240;
constexpr int chatHeight = 260;

// What a tab shows and how it is addressed: key names both the button ("tab-tasks") and the view
// handed to CompactBody. The label is read as UTF-8, the key and icon as Latin-1.
struct TabInfo
{
    AssistantTab tab;
    const char *key;
    const char *icon;
    const char *label;
};
// Rows stand in the order of the AssistantTab values, because infoOf() uses the value as the
// index. A new tab needs its row at that position and a larger size here and in Private::tabs.
constexpr std::array<TabInfo, 4> tabInfos { {
    { AssistantTab::tasks, "tasks", "task_alt", "Tareas" },
    { AssistantTab::meetings, "meetings", "calendar_today", "Reuniones" },
    { AssistantTab::messages, "messages", "chat_bubble_outline", "Mensajes" },
    { AssistantTab::notifications, "notifications", "notifications_none", "Avisos" },
} };

const TabInfo &infoOf(AssistantTab tab)
{
    return tabInfos[size_t(tab)];
}

PlainLabel *mutedText(const QString &text, QWidget *parent)
{
    auto *l = new PlainLabel(text, PlainLabel::Lines::wrap, parent);
    l->setObjectName(QStringLiteral("sectionText"));
    l->setFont(textStyle(TextStyle::bodyMedium));
    toneCompactLabel(l, CompactTone::muted);
    return l;
}

// The open tasks: the list without the completed ones, in its order; none before the first value.
std::optional<std::vector<Task>> openTasksOf(const TasksState &state)
{
    // No value and an empty list differ for the caller: the first leaves the tab without a count,
    // the second gives 0.
    if (!state.hasValue())
        return std::nullopt;
    std::vector<Task> open;
    for (const Task &t : state.value())
        if (t.status != TaskStatus::completed)
            open.push_back(t);
    return open;
}

// The meetings tab's body: watches the upcoming meetings for as long as it is shown.
class MeetingsBody final : public CompactSection
{
public:
    MeetingsBody(ProviderContainer &container, std::function<void(const Meeting &)> onOpen,
        std::function<void(const Meeting &)> onJoin, QWidget *parent)
        : CompactSection(QStringLiteral("Próximas reuniones"), parent)
        , m_link(container)
        , m_onOpen(std::move(onOpen))
        , m_onJoin(std::move(onJoin))
    {
        setObjectName(QStringLiteral("meetingsSection"));
        m_link.watch(meetingsControllerProvider(MeetingView::upcoming), [this](const MeetingsState &s) { follow(s); });
        // Fills the card from the state held now; the watch above brings the later ones.
        follow(m_link.read(meetingsControllerProvider(MeetingView::upcoming)));
    }

private:
    // Rebuilds the whole content for each state, so no row outlives the list it was made from.
    void follow(const MeetingsState &state)
    {
        // takeAt() gives up the layout item but does not delete its widget, so both are deleted
        // here.
        while (QLayoutItem *item = content()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // A value that is being reloaded still shows its rows. An error takes precedence over a
        // value that comes with it, and the progress bar is left for having neither.
        if (state.hasValue() && !state.hasError()) {
            const std::vector<Meeting> &all = state.value();
            if (all.empty()) {
                content()->addWidget(mutedText(QStringLiteral("No tienes reuniones próximas."), this));
            } else {
                // One moment is shared by all rows, so they are measured against the same time.
                const QDateTime now = Scheduler::current().now();
                // Of 8 meetings the first 5 are shown, of 3 all 3, in the order the list has.
                const size_t n = std::min(all.size(), size_t(shownMeetings));
                for (size_t i = 0; i < n; ++i) {
                    auto *row = new CompactMeetingRow(all[i], now, this);
                    connect(row, &CompactMeetingRow::openRequested, this, [this](const Meeting &m) { m_onOpen(m); });
                    connect(row, &CompactMeetingRow::joinRequested, this, [this](const Meeting &m) { m_onJoin(m); });
                    content()->addWidget(row);
                }
            }
        } else if (state.hasError()) {
            content()->addWidget(mutedText(failureMessage(state.error(), CompactPanel::meetingsFailureText), this));
        } else {
            auto *bar = new LinearProgress(this);
            bar->setObjectName(QStringLiteral("loading"));
            content()->addWidget(bar);
        }
        // The number of rows may have changed, so the surrounding layout has to ask for the size
        // again.
        updateGeometry();
    }

    ContainerLink m_link;
    std::function<void(const Meeting &)> m_onOpen;
    std::function<void(const Meeting &)> m_onJoin;
};

// A card that holds the conversation list at a fixed height.
class MessagesBox final : public QWidget
{
public:
    explicit MessagesBox(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("messagesBox"));
        // A fixed height keeps the panel's length the same however many conversations there are.
        setFixedHeight(messagesBoxHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette c = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.surface);
        // The half-pixel inset puts the 1-pixel border inside the widget; on the bare edge half of
        // it would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

} // namespace

// What the panel keeps between calls. The plain widget pointers belong to the Qt parent tree and
// live as long as the panel; QPointer is used for the menu and the tasks section, which can be
// deleted while the panel stays.
struct CompactPanel::Private
{
    Private(ProviderContainer &container, Account a) : link(container), account(std::move(a)) { }

    ContainerLink link;
    Account account;
    MascotExpression expression = MascotExpression::happy;
    // Runs the return to the happy face after cheer(); kept so the destructor can cancel it.
    TimerHandle reset;
    // Completions on their way, and those that reached the service while the list could not be
    // loaded again: neither is sent again until a new list arrives.
    QSet<QString> completing;
    QSet<QString> completed;

    // The last state seen, kept even while another tab is open, so the tasks body can be filled as
    // soon as it is built.
    TasksState tasks = TasksState::loading();
    // The last known count; states without a value do not erase it.
    std::optional<qint64> unread;
    // Empty until the first assistant state, which therefore always builds a body.
    std::optional<AssistantTab> shownTab;
    std::vector<NoticePtr> shownNotices;

    KivoMascot *mascot = nullptr;
    std::array<CompactTab *, 4> tabs {};
    CompactBody *body = nullptr;
    RemindersSection *reminders = nullptr;
    ChatSection *chat = nullptr;
    QScrollArea *scroller = nullptr;
    IconButton *settings = nullptr;
    IconButton *hide = nullptr;
    QPointer<QMenu> menu;

    // The tasks tab's body while it is shown.
    QPointer<CompactSection> tasksSection;
};

CompactPanel::CompactPanel(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(container, std::move(account)))
{
    setObjectName(QStringLiteral("compactPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Its dialogs and their scrim stay inside the rounded card: the window around it is clear.
    DialogHost::scopedTo(this, cardRadius);
    auto *outer = new QVBoxLayout(this);
    // The content scrolls inside the card, 14 in from its top and bottom edges.
    constexpr int scrollInset = 14;
    outer->setContentsMargins(1, scrollInset, 4, scrollInset);
    d->scroller = new QScrollArea(this);
    d->scroller->setObjectName(QStringLiteral("compactScroll"));
    d->scroller->setWidgetResizable(true);
    d->scroller->setFrameShape(QFrame::NoFrame);
    d->scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->scroller->setAttribute(Qt::WA_TranslucentBackground);
    d->scroller->viewport()->setAutoFillBackground(false);
    d->scroller->setStyleSheet(QStringLiteral("QScrollArea#compactScroll { background: transparent; }"));
    // The scroll bar starts and ends where the card's side runs straight, clear of the rounded
    // corners and their border.
    for (const Qt::Alignment end : { Qt::AlignTop, Qt::AlignBottom }) {
        auto *clear = new QWidget;
        // The layout's margin already covers scrollInset of the corner radius, so the spacer takes
        // only the rest.
        clear->setFixedHeight(int(cardRadius) - scrollInset);
        d->scroller->addScrollBarWidget(clear, end);
    }
    outer->addWidget(d->scroller);

    auto *content = new QWidget(d->scroller);
    content->setObjectName(QStringLiteral("compactContent"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 8, 4);
    column->setSpacing(12);

    // Header: the title, the settings menu and "Ocultar".
    auto *header = new QHBoxLayout();
    header->setSpacing(0);
    auto *kivo = new QLabel(QStringLiteral("KIVO "), content);
    auto *bot = new QLabel(QStringLiteral("BOT"), content);
    for (QLabel *l : { kivo, bot }) {
        l->setTextFormat(Qt::PlainText);
        l->setFont(textStyle(TextStyle::titleMedium, 800));
    }
    kivo->setObjectName(QStringLiteral("titleKivo"));
    bot->setObjectName(QStringLiteral("titleBot"));
    toneCompactLabel(kivo, CompactTone::text);
    toneCompactLabel(bot, CompactTone::accent);
    header->addWidget(kivo);
    header->addWidget(bot);
    header->addStretch(1);
    d->settings = new IconButton(QStringLiteral("settings"), content);
    d->settings->setObjectName(QStringLiteral("settingsButton"));
    d->settings->setToolTip(QStringLiteral("Configuración"));
    d->settings->setAccessibleName(QStringLiteral("Configuración"));
    d->settings->setIconPixelSize(20);
    d->hide = new IconButton(QStringLiteral("close"), content);
    d->hide->setObjectName(QStringLiteral("hideButton"));
    d->hide->setToolTip(QStringLiteral("Ocultar"));
    d->hide->setAccessibleName(QStringLiteral("Ocultar"));
    d->hide->setIconPixelSize(20);
    header->addWidget(d->settings);
    header->addWidget(d->hide);
    column->addLayout(header);
    // The menu deletes itself on closing, so the QPointer tells whether one is still open. It is
    // built anew for each click because its check marks are read at that time.
    connect(d->settings, &QAbstractButton::clicked, this, [this] {
        if (d->menu)
            d->menu->close();
        d->menu = buildSettingsMenu();
        // Lines up the right edges below the button: with a button 40 wide and a menu 220 wide, x
        // is -180.
        d->menu->popup(d->settings->mapToGlobal(QPoint(d->settings->width() - d->menu->sizeHint().width(),
            d->settings->height())));
    });
    connect(d->hide, &QAbstractButton::clicked, this, [this] { d->link.notifier(assistantControllerProvider)->hide(); });

    // Greeting: the mascot and who is greeted.
    auto *greeting = new QHBoxLayout();
    greeting->setSpacing(12);
    d->mascot = new KivoMascot(104, d->expression, 0, content);
    d->mascot->setObjectName(QStringLiteral("mascot"));
    d->mascot->setProperty(KivoMascot::decorativeProperty, true);
    greeting->addWidget(d->mascot, 0, Qt::AlignVCenter);
    auto *words = new QVBoxLayout();
    words->setSpacing(4);
    words->addStretch(1);
    words->addWidget(new GreetingLine(d->account.displayName, content));
    auto *today = new QLabel(QStringLiteral("Estas son tus actividades de hoy."), content);
    today->setObjectName(QStringLiteral("today"));
    today->setTextFormat(Qt::PlainText);
    today->setWordWrap(true);
    today->setFont(textStyle(TextStyle::bodyMedium));
    toneCompactLabel(today, CompactTone::muted);
    words->addWidget(today);
    // A missing name and an empty one are treated alike: no label, so no gap in the column.
    if (d->account.companyName && !d->account.companyName->isEmpty()) {
        auto *company = new PlainLabel(*d->account.companyName, PlainLabel::Lines::single, content);
        company->setObjectName(QStringLiteral("company"));
        company->setFont(textStyle(TextStyle::labelMedium, 600));
        toneCompactLabel(company, CompactTone::muted);
        words->addWidget(company);
    }
    words->addStretch(1);
    greeting->addLayout(words, 1);
    column->addLayout(greeting);

    // The tabs, of equal width.
    auto *tabRow = new QHBoxLayout();
    tabRow->setSpacing(4);
    for (const TabInfo &info : tabInfos) {
        auto *t = new CompactTab(QString::fromLatin1(info.icon), QString::fromUtf8(info.label), content);
        t->setObjectName(QStringLiteral("tab-") + QLatin1String(info.key));
        const AssistantTab which = info.tab;
        // The click has already toggled the button. With tasks shown, clicking messages unchecks
        // the messages button again until followAssistant() selects it.
        connect(t, &QAbstractButton::clicked, this, [this, which, t] {
            // The selection is the assistant's; the button shows it when the state comes back.
            t->setChecked(d->shownTab == which);
            d->link.notifier(assistantControllerProvider)->selectTab(which);
        });
        d->tabs[size_t(info.tab)] = t;
        tabRow->addWidget(t, 1);
    }
    column->addLayout(tabRow);

    d->body = new CompactBody(content);
    d->body->setObjectName(QStringLiteral("compactBody"));
    column->addWidget(d->body);

    d->reminders = new RemindersSection(container, content);
    column->addWidget(d->reminders);
    // Without reminders the card takes no room, not even the column's spacing around it.
    auto showReminders = [this](const AsyncValue<std::vector<Reminder>> &s) {
        // Loading or failing without a value hides the card too, so it appears only once there is
        // a reminder to show.
        d->reminders->setVisible(s.hasValue() && !s.value().empty());
    };
    d->link.watch(remindersProvider, showReminders);
    showReminders(d->link.read(remindersProvider));

    // Empty options give the small layout, a new conversation, and plan refusals shown as bubbles
    // in the thread.
    d->chat = new ChatSection(container, {}, content);
    d->chat->setObjectName(QStringLiteral("compactChat"));
    // The chat keeps this height and its thread scrolls inside it, instead of lengthening the
    // panel with each answer.
    d->chat->setFixedHeight(chatHeight);
    column->addWidget(d->chat);
    column->addStretch(1);
    d->scroller->setWidget(content);

    // The tasks and the unread count stay watched for as long as the panel is shown.
    d->link.watch(tasksControllerProvider(TaskView::mine), [this](const TasksState &s) { followTasks(s); });
    d->link.watch(unreadMessagesProvider, [this](const AsyncValue<qint64> &s) { followUnread(s); });
    d->link.watch(assistantControllerProvider, [this](const AssistantState &s) { followAssistant(s); });
    // These fill the panel from the current states. followAssistant() comes last because it builds
    // the body, and a tasks body is filled from what followTasks() has stored by then.
    followTasks(d->link.read(tasksControllerProvider(TaskView::mine)));
    followUnread(d->link.read(unreadMessagesProvider));
    followAssistant(d->link.read(assistantControllerProvider));
}

CompactPanel::~CompactPanel()
{
    // The pending callback uses the panel and its mascot, so it is cancelled before they go.
    d->reset.cancel();
}

const Account &CompactPanel::account() const
{
    return d->account;
}

MascotExpression CompactPanel::expression() const
{
    return d->expression;
}

KivoMascot *CompactPanel::mascot() const
{
    return d->mascot;
}

CompactTab *CompactPanel::tab(AssistantTab tab) const
{
    return d->tabs[size_t(tab)];
}

CompactBody *CompactPanel::body() const
{
    return d->body;
}

RemindersSection *CompactPanel::reminders() const
{
    return d->reminders;
}

ChatSection *CompactPanel::chat() const
{
    return d->chat;
}

QScrollArea *CompactPanel::scroller() const
{
    return d->scroller;
}

QAbstractButton *CompactPanel::settingsButton() const
{
    return d->settings;
}

QAbstractButton *CompactPanel::hideButton() const
{
    return d->hide;
}

// Fills only the rounded shape. The corners outside it stay clear because the widget has a
// translucent background.
void CompactPanel::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    p.fillPath(card, c.background);
    p.setPen(QPen(c.border, 1));
    p.drawPath(card);
}

// --- following the state ----------------------------------------------------------------------------

void CompactPanel::followAssistant(const AssistantState &state)
{
    // Selection and notice count are updated for every state; the body is replaced only when
    // needed below. A change of the sound setting, for instance, leaves the open view and its
    // scroll position alone.
    for (const TabInfo &info : tabInfos)
        d->tabs[size_t(info.tab)]->setSelected(info.tab == state.tab);
    d->tabs[size_t(AssistantTab::notifications)]->setCount(qint64(state.notices.size()));
    if (d->shownTab != state.tab) {
        d->shownTab = state.tab;
        // Remembered on the switch as well, so a following state with the same notices does not
        // build the view a second time.
        d->shownNotices = state.notices;
        d->body->showView(QString::fromLatin1(infoOf(state.tab).key), bodyFor(state.tab, state));
        return;
    }
    // Other tabs ignore changed notices here, since their bodies do not show them; the count above
    // is already up to date.
    if (state.tab == AssistantTab::notifications && state.notices != d->shownNotices) {
        d->shownNotices = state.notices;
        d->body->showView(QString::fromLatin1(infoOf(state.tab).key), bodyFor(state.tab, state));
    }
}

void CompactPanel::followTasks(const TasksState &state)
{
    // A reload in progress can still carry the old list, so the ids stay held back until loading
    // is over.
    if (state.hasValue() && !state.isLoading())
        d->completed.clear(); // a list that loaded is the truth again
    d->tasks = state;
    const std::optional<std::vector<Task>> open = openTasksOf(state);
    // Counts open tasks only: 5 tasks with 2 completed give 3. Before the first value there is no
    // count rather than a 0.
    d->tabs[size_t(AssistantTab::tasks)]->setCount(open ? std::optional<qint64>(qint64(open->size())) : std::nullopt);
    fillTasks();
}

void CompactPanel::followUnread(const AsyncValue<qint64> &state)
{
    // After a count of 3, a state without a value leaves the 3 on the tab instead of clearing it.
    if (state.hasValue())
        d->unread = state.value();
    d->tabs[size_t(AssistantTab::messages)]->setCount(d->unread);
}

// Makes a new widget for the tab on each call; followAssistant() hands it to the body, so nothing
// in it is kept from an earlier visit.
QWidget *CompactPanel::bodyFor(AssistantTab tab, const AssistantState &state)
{
    QWidget *parent = d->body;
    switch (tab) {
    case AssistantTab::tasks: {
        auto *section = new CompactSection(QStringLiteral("Tareas pendientes"), parent);
        section->setObjectName(QStringLiteral("tasksSection"));
        // Set before fillTasks(), which works on this pointer and does nothing without it. It
        // clears itself when the section is deleted.
        d->tasksSection = section;
        fillTasks();
        return section;
    }
    case AssistantTab::meetings: {
        // The body keeps these callbacks, so they hold the panel weakly and do nothing once it is
        // gone.
        QPointer<CompactPanel> self(this);
        return new MeetingsBody(
            d->link.container(),
            [self](const Meeting &m) {
                if (self)
                    launch([self, m]() -> QCoro::Task<> {
                        // The meeting is captured by value, because a new meetings state deletes
                        // the row that sent it while the dialog may still be open.
                        QCoro::Task<> opening = openCompactMeeting(self.data(), self->d->link.container(), m);
                        co_await std::move(opening);
                    });
            },
            [self](const Meeting &m) {
                // Only the location is carried into the coroutine; the rest of the meeting is not
                // needed to open the link.
                if (self)
                    launch([self, url = m.location]() -> QCoro::Task<> {
                        if (self)
                            co_await openMeetingLink(self, url);
                    });
            },
            parent);
    }
    case AssistantTab::messages: {
        auto *box = new MessagesBox(parent);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(8, 8, 8, 8);
        QPointer<CompactPanel> self(this);
        auto *list = new ConversationList(d->link.container(), QStringLiteral("Mensajes"), false, std::nullopt, {},
            [self](const Conversation &c) {
                if (self)
                    self->openThread(c);
            },
            box);
        list->setObjectName(QStringLiteral("conversations"));
        // A card of the panel like the others: its title in their style and place, not the large
        // heading of the inbox page.
        if (auto *heading = list->findChild<PlainLabel *>(QStringLiteral("title"))) {
            // The label is looked up by object name; a list without one is left as it is. Its 6
            // and the box's margin of 8 put the title 14 in from the side.
            heading->setFont(CompactSection::titleFont());
            heading->setContentsMargins(6, 0, 6, 0);
        }
        if (list->layout())
            list->layout()->setContentsMargins(0, 4, 0, 0);
        l->addWidget(list);
        return box;
    }
    case AssistantTab::notifications: {
        auto *section = new CompactSection(QStringLiteral("Avisos"), parent);
        section->setObjectName(QStringLiteral("noticesSection"));
        if (state.notices.empty()) {
            section->content()->addWidget(mutedText(QStringLiteral("No tienes avisos nuevos."), section));
        } else {
            // Takes the first notices in the order of the state: all of them up to shownNotices,
            // the rest only in the tab's count.
            const size_t n = std::min(state.notices.size(), size_t(shownNotices));
            std::vector<NoticePtr> first(state.notices.begin(), state.notices.begin() + qsizetype(n));
            section->content()->addWidget(new CompactNoticeLines(std::move(first), section));
        }
        return section;
    }
    }
    // Reached only by a value outside the cases above; the caller still gets a widget to show.
    return new QWidget(parent);
}

// Brings the tasks body in line with d->tasks. It is called on every tasks state and when the body
// is built, and returns at once while another tab is shown.
void CompactPanel::fillTasks()
{
    CompactSection *section = d->tasksSection;
    if (!section)
        return;
    const TasksState &state = d->tasks;
    // The kind of content that should show now; the rows are kept and refilled when they stay.
    auto *rows = section->findChild<CompactTaskRows *>();
    // Also deletes the rows found above, so a branch that clears must not use that pointer again
    // without making new rows.
    auto clear = [section] {
        while (QLayoutItem *item = section->content()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    };
    // Tested first, so a failed reload shows its message even when an older list came with it.
    if (state.hasError()) {
        clear();
        section->content()->addWidget(mutedText(failureMessage(state.error(), tasksFailureText), section));
    } else if (!state.hasValue()) {
        // Keeps a bar that is already there, so repeated loading states do not restart its
        // animation; the size is unchanged, so nothing else is needed.
        if (section->findChild<LinearProgress *>())
            return;
        clear();
        auto *bar = new LinearProgress(section);
        bar->setObjectName(QStringLiteral("loading"));
        section->content()->addWidget(bar);
    } else {
        // The value is known to exist in this branch, so the optional can be read directly.
        std::vector<Task> open = *openTasksOf(state);
        if (open.empty()) {
            clear();
            section->content()->addWidget(mutedText(QStringLiteral("No tienes tareas pendientes."), section));
        } else {
            // Rows are made, and connected, once. Connecting again on each refill would run
            // completeTask() several times for one click.
            if (!rows) {
                clear();
                rows = new CompactTaskRows(section);
                connect(rows, &CompactTaskRows::completeRequested, this, [this](const Task &t) { completeTask(t); });
                connect(rows, &CompactTaskRows::openRequested, this, [this](const Task &t) { openTask(t); });
                section->content()->addWidget(rows);
            }
            rows->setTasks(std::move(open));
            // Both sets look the same to the user: with 4 on its way and 7 done but not reloaded,
            // rows 4 and 7 are marked.
            rows->setPending(d->completing + d->completed);
        }
    }
    section->updateGeometry();
}

// --- actions ----------------------------------------------------------------------------------------

void CompactPanel::showPending()
{
    // Updates the marks without touching the list; with another tab open, or no rows, there is
    // nothing to mark.
    if (d->tasksSection)
        if (auto *rows = d->tasksSection->findChild<CompactTaskRows *>())
            rows->setPending(d->completing + d->completed);
}

void CompactPanel::completeTask(const Task &task)
{
    if (d->completing.contains(task.id) || d->completed.contains(task.id))
        return; // on its way, or already done: never sent twice
    // Marked before the launch, so a second click finds the id already there and the row shows it
    // at once.
    d->completing.insert(task.id);
    showPending();
    // Both controllers are taken now and passed as shared pointers, so the completion can finish
    // after the panel has closed.
    auto controller = d->link.notifier(tasksControllerProvider(TaskView::mine));
    auto assistant = d->link.notifier(assistantControllerProvider);
    QPointer<CompactPanel> self(this);
    launch([self, controller, assistant, task]() -> QCoro::Task<> {
        QCoro::Task<> run = CompactPanel::runCompletion(self, controller, assistant, task);
        co_await std::move(run);
    });
}

// Static and fed by value: it has no this to rely on, and each use of the panel goes through self
// after the await.
QCoro::Task<> CompactPanel::runCompletion(QPointer<CompactPanel> self, std::shared_ptr<TasksController> controller,
    std::shared_ptr<AssistantController> assistant, Task task)
{
    ChangeOutcome<> outcome;
    std::optional<QString> failure;
    try {
        QCoro::Task<ChangeOutcome<>> change = controller->setStatus(task, TaskStatus::completed);
        outcome = co_await std::move(change);
    } catch (...) {
        // The text is made inside the handler because std::current_exception() refers to this
        // error only here.
        failure = failureMessage(std::current_exception(), BusySubmit::fallbackText);
    }
    // Removed on success and failure alike. After a failure this frees the row to be tried again.
    if (self)
        self->d->completing.remove(task.id);
    if (failure) {
        if (self) {
            self->showPending();
            self->tell(*failure);
        }
        co_return;
    }
    // The change reached the service: it counts as done whatever the reload did.
    try {
        // Comes before the test of self, so the sound is played even if the panel was closed in
        // the meantime.
        assistant->playSound(KivoSound::completed);
    } catch (const DisposedError &) {
        // The assistant went with its last view; there is nobody left to hear it.
    }
    if (!self)
        co_return;
    // The list on screen still has the task as open. Moving its id to completed before
    // showPending() keeps the row marked without a gap and blocks a second send until a list
    // loads.
    if (!outcome.reloaded())
        self->d->completed.insert(task.id);
    self->showPending();
    self->cheer();
    // A failed reload is reported in addition to the cheer: the task is done, but the list shown
    // is old.
    if (!outcome.reloaded())
        self->tell(failureMessage(outcome.reloadFailure, tasksFailureText));
}

// Shows the completed face and returns to the happy one after resetMs milliseconds.
void CompactPanel::cheer()
{
    setExpression(MascotExpression::completed);
    d->reset = Scheduler::current().after(std::chrono::milliseconds(resetMs), this,
        [this] { setExpression(MascotExpression::happy); });
}

// Stores the value for expression() and passes it to the mascot; going through here keeps the two
// equal.
void CompactPanel::setExpression(MascotExpression expression)
{
    d->expression = expression;
    d->mascot->setExpression(expression);
}

void CompactPanel::tell(const QString &message)
{
    auto *host = SnackBarHost::of(this);
    // Dismisses the message on show first, so the latest result is the one the user reads.
    host->hideCurrent();
    host->show(message);
}

void CompactPanel::openTask(const Task &task)
{
    QPointer<CompactPanel> self(this);
    // Created without a parent, so until the host takes it the coroutine has to delete it when the
    // panel is gone.
    auto *dialog = new CompactTaskDialog(task);
    launch([self, dialog]() -> QCoro::Task<> {
        if (!self) {
            delete dialog;
            co_return;
        }
        (void)co_await DialogHost::of(self)->show(dialog);
    });
}

void CompactPanel::openThread(const Conversation &conversation)
{
    QPointer<CompactPanel> self(this);
    auto *dialog = new CompactThreadDialog(d->link.container(), conversation);
    launch([self, dialog]() -> QCoro::Task<> {
        if (!self) {
            delete dialog;
            co_return;
        }
        // The call is kept apart from the await: the task starts at once and opens the dialog, so
        // the field can be focused now. Awaiting here would delay the focus until the dialog had
        // closed.
        QCoro::Task<QVariant> shown = DialogHost::of(self)->show(dialog);
        // A conversation is opened to write in it: the composer, not the back arrow, has the focus.
        if (QLineEdit *field = dialog->thread()->field())
            field->setFocus(Qt::OtherFocusReason);
        (void)co_await std::move(shown);
    });
}

QMenu *CompactPanel::buildSettingsMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("compactSettingsMenu"));
    // Each menu serves one opening; closing it deletes it and clears d->menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The theme is judged by its background: a lightness of 0.1 counts as dark, 0.95 as light. The
    // check boxes are styled to match.
    const bool dark = AppPalette::of(this).background.lightnessF() < 0.5;
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 20px 0 12px; }")
        + menuCheckBoxStyle(dark) + QStringLiteral("QMenu::indicator { padding-left: 10px; }"));
    roundPopupCorners(menu, 12); // the theme's menu corners
    ProviderContainer &container = d->link.container();
    auto assistant = d->link.notifier(assistantControllerProvider);

    QAction *sounds = menu->addAction(QStringLiteral("Sonidos"));
    sounds->setObjectName(QStringLiteral("soundsEntry"));
    sounds->setCheckable(true);
    const bool soundsOn = assistant->state().soundsEnabled;
    sounds->setChecked(soundsOn);
    // Sends the opposite of the value read when the menu was built, so with sounds on the click
    // asks for off. The menu is rebuilt for each opening, which keeps that value current.
    connect(sounds, &QAction::triggered, this, [assistant, soundsOn] { assistant->setSoundsEnabled(!soundsOn); });

    // Only the desktop client gets the entry for starting at login; the service is not read for
    // other kinds.
    if (d->link.read(clientKindProvider) == QLatin1String("desktop")) {
        const std::shared_ptr<LaunchService> entry = d->link.read(launchServiceProvider);
        const bool enabled = entry->isEnabled();
        QAction *launchEntry = menu->addAction(launchAtLoginLabel());
        launchEntry->setObjectName(QStringLiteral("launchEntry"));
        launchEntry->setCheckable(true);
        launchEntry->setChecked(enabled);
        // Works like the sounds entry: the state read above is inverted, and the captured pointer
        // keeps the service alive for the menu's lifetime.
        connect(launchEntry, &QAction::triggered, this, [entry, enabled] { entry->setEnabled(!enabled); });
    }
    menu->addSeparator();
    spaceMenuItem(this, container, d->account, menu);

    QAction *signOut = menu->addAction(QStringLiteral("Cerrar sesión"));
    signOut->setObjectName(QStringLiteral("signOutEntry"));
    // The controller is captured again by the coroutine, so signing out can finish even if it
    // takes this panel away.
    auto auth = d->link.notifier(authControllerProvider);
    connect(signOut, &QAction::triggered, this,
        [auth] { launch([auth]() -> QCoro::Task<> { co_await auth->signOut(); }); });

    QAction *quit = menu->addAction(QStringLiteral("Cerrar KIVO"));
    quit->setObjectName(QStringLiteral("quitEntry"));
    const std::shared_ptr<AssistantWindow> window = d->link.read(assistantWindowProvider);
    connect(quit, &QAction::triggered, this, [window] { window->quit(); });
    return menu;
}

} // namespace kivo

/*
 * Builds the desktop home: a greeting beside the mascot, the chat bar, and a row of cards with
 * figures on tasks, meetings, events or reminders. The constructor creates the cards once from
 * stats(), and every later change of a watched provider runs follow(), which calls stats() again
 * and hands new figures to the cards by position. The order and number of entries in stats() must
 * therefore stay the same for an account during the life of the page. Clicks leave through the
 * m_onOpen callback with the id of the item to open.
 */
#include "features/home/presentation/DesktopHome.h"

#include "core/async/Scheduler.h"
#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "core/theme/ShadowPainter.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/SnackBarHost.h"
#include "features/companion/domain/TimeOfDay.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/home/domain/HomeTiles.h"
#include "features/home/presentation/HomeWidgets.h"
#include "features/meetings/application/MeetingsController.h"
#include "features/personal/data/PersonalApi.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/shell/domain/ShellCatalogue.h"
#include "features/shell/presentation/DesktopEntrance.h"
#include "features/tasks/application/TasksController.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace kivo {

namespace {

using namespace std::chrono_literals;

// The space between the visible cards; their widgets are wider and reach into it.
constexpr int statGap = 16;

// These three fonts are used both to measure the card in cardHeight() and to paint it, so a change
// of font changes the height along with the text.
QFont labelFont()
{
    return textStyle(TextStyle::titleSmall, 700);
}
QFont valueFont()
{
    return textStyle(TextStyle::headlineSmall, 800);
}
QFont captionFont()
{
    return textStyle(TextStyle::bodySmall);
}

// The three cards side by side in equal widths, stretched to the tallest. Each card's widget reaches
// its margin beyond the card, into the gaps and the column's margins, so shadows are never cut.
class StatRowLayout : public QLayout
{
public:
    explicit StatRowLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // Deletes the layout items here, while this class's takeAt() can still be called; takeAt()
    // gives null once the list is empty and ends the loop. The widgets belong to their parent and
    // are not deleted with the items.
    ~StatRowLayout() override
    {
        while (QLayoutItem *i = takeAt(0))
            delete i;
    }
    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // QList::value gives null beyond either end, which is how Qt's walks over a layout know where
    // to stop.
    QLayoutItem *itemAt(int i) const override { return m_items.value(i); }
    QLayoutItem *takeAt(int i) override { return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    QSize sizeHint() const override { return { 600, rowHeight() + 2 * HomeStatCard::margin }; }
    QSize minimumSize() const override { return { 200, rowHeight() + 2 * HomeStatCard::margin }; }
    void setGeometry(const QRect &r) override
    {
        QLayout::setGeometry(r);
        const int n = int(m_items.size());
        if (n == 0)
            return;
        // The width stays fractional and only the edges are rounded, so rounding errors do not add
        // up and the last card ends on the right edge. At 780 wide with three cards, w is 249.33:
        // the cards span 0 to 249, 265 to 515 and 531 to 780.
        const qreal w = (r.width() - (n - 1) * statGap) / qreal(n);
        const int h = rowHeight();
        const int m = HomeStatCard::margin;
        for (int i = 0; i < n; ++i) {
            const int x = r.x() + int(std::lround(i * (w + statGap)));
            const int next = r.x() + int(std::lround(i * (w + statGap) + w));
            // Grows the widget by the margin on every side of the card. Horizontally it reaches
            // outside the given rectangle; vertically it starts at the top of it, since sizeHint()
            // already counts both margins.
            m_items[i]->widget()->setGeometry(x - m, r.y(), next - x + 2 * m, h + 2 * m);
        }
    }

private:
    // The tallest card sets the height for all of them; items that are not stat cards are passed
    // over, and an empty row gives 0.
    int rowHeight() const
    {
        int h = 0;
        for (QLayoutItem *i : m_items)
            if (auto *card = qobject_cast<HomeStatCard *>(i->widget()))
                h = std::max(h, card->cardHeight());
        return h;
    }
    QList<QLayoutItem *> m_items;
};

} // namespace

// --- Card -----------------------------------------------------------------------------------------

HomeStatCard::HomeStatCard(HomeStat stat, QWidget *parent)
    : QAbstractButton(parent), m_stat(std::move(stat)), m_lift(new AnimatedValue(0, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // The lift is only painted, so each step of the animation needs a repaint but no new layout.
    connect(m_lift, &AnimatedValue::valueChanged, this, [this] { update(); });
    // Runs the stored figures through setStat() so that the button text and the accessible name
    // are set from the start.
    setStat(m_stat);
}

void HomeStatCard::setStat(HomeStat stat)
{
    // Stored first, because valueText() below reads m_stat. The spoken name then becomes, for
    // example, "Pendientes: 4 tareas".
    m_stat = std::move(stat);
    setText(m_stat.label);
    setAccessibleName(m_stat.label + QStringLiteral(": ") + valueText() + QStringLiteral(" ") + m_stat.caption);
    update();
}

// The dash stands for a figure that is not there yet; a known zero is shown as "0".
QString HomeStatCard::valueText() const
{
    return m_stat.value ? QString::number(*m_stat.value) : QStringLiteral("—");
}

double HomeStatCard::lift() const
{
    return m_lift->value();
}

// The icon of 34 sets the least inner height, and 18 of padding goes above and below. Text lines
// adding up to 60 give 60 + 36 = 96; lines adding up to 30 still give 34 + 36 = 70.
int HomeStatCard::cardHeight() const
{
    const qreal column = QFontMetricsF(labelFont()).height() + QFontMetricsF(valueFont()).height()
        + QFontMetricsF(captionFont()).height();
    return int(std::ceil(std::max<qreal>(34, column))) + 2 * 18;
}

// The margin is added around the card on all sides, because the widget also has to hold the shadow
// and the lifted drawing.
QSize HomeStatCard::sizeHint() const
{
    return { 200 + 2 * margin, cardHeight() + 2 * margin };
}

void HomeStatCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    // Animates toward 1 and leaveEvent() toward 0, so paintEvent() can derive position and shadow
    // from this one value.
    m_lift->animateTo(1, AppMotion::of(180ms), &easing::easeOutCubic);
    QAbstractButton::enterEvent(event);
}

void HomeStatCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_lift->animateTo(0, AppMotion::of(180ms), &easing::easeOutCubic);
    QAbstractButton::leaveEvent(event);
}

void HomeStatCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette colors = AppPalette::of(this);
    const double lift = m_lift->value();
    QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // Moves the drawing up by 3 % of the card's height while the widget stays put, so the hover
    // area does not slip from under the pointer. A card of 100 rises by 3 pixels, into the
    // widget's margin.
    card.translate(0, -0.03 * card.height() * lift);
    // Elevation 3 at rest, 8 lifted: a primary-coloured shadow at 30 %.
    const double elevation = 3 + 5 * lift;
    QColor shade = colors.primary;
    shade.setAlphaF(0.3);
    // From rest to full lift the shadow's downward offset goes from 1.5 to 4 and its last figure
    // from 3.6 to 9.6, so the card seems to leave the page.
    ShadowPainter::paint(p, card, 18, BoxShadow { shade, QPointF(0, elevation * 0.5), elevation * 1.2 });
    QPainterPath shape;
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    p.fillPath(shape, colors.surface);
    // Keyboard focus is shown by the border colour alone.
    p.setPen(QPen(hasFocus() ? colors.accent : colors.border, 1));
    p.drawPath(shape);

    const QRectF inner = card.adjusted(18, 18, -18, -18);
    MaterialIcons::paint(p, QRectF(inner.left(), inner.top(), 34, inner.height()), m_stat.icon, colors.accent, 34);
    const qreal x = inner.left() + 34 + 12;
    // Never below zero, even when the card is narrower than its paddings and icon.
    const qreal w = std::max<qreal>(0, inner.right() - x);
    const QFontMetricsF lm(labelFont());
    const QFontMetricsF vm(valueFont());
    const QFontMetricsF cm(captionFont());
    const qreal block = lm.height() + vm.height() + cm.height();
    // Centres the three lines as one block, which matters when the icon is taller than they are or
    // the layout gives the card extra height.
    qreal y = inner.top() + (inner.height() - block) / 2;
    p.setFont(labelFont());
    p.setPen(colors.text);
    p.drawText(QRectF(x, y, w, lm.height()), Qt::AlignLeft | Qt::AlignVCenter, lm.elidedText(m_stat.label, Qt::ElideRight, w));
    y += lm.height();
    p.setFont(valueFont());
    p.drawText(QRectF(x, y, w, vm.height()), Qt::AlignLeft | Qt::AlignVCenter, vm.elidedText(valueText(), Qt::ElideRight, w));
    y += vm.height();
    p.setFont(captionFont());
    p.setPen(colors.mutedText);
    p.drawText(QRectF(x, y, w, cm.height()), Qt::AlignLeft | Qt::AlignVCenter, cm.elidedText(m_stat.caption, Qt::ElideRight, w));
}

// --- Page -----------------------------------------------------------------------------------------

DesktopHome::DesktopHome(ProviderContainer &container, Account account, Open onOpen, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account)), m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("desktopHome"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    const int m = HomeStatCard::margin;
    // What the cards' margin takes from the page's side margins is given back by the column's own,
    // so the content still starts 32 from the side. The width grows by the same two margins, which
    // leaves 780 for the visible cards.
    const CentredScroll page = centredScroll(780 + 2 * m, QMargins(32 - m, 28, 32 - m, 32 - m), this);
    QWidget *column = page.column;
    column->setObjectName(QStringLiteral("desktopHomeColumn"));
    auto *v = new QVBoxLayout(column);
    // The cards' shadows reach into these margins.
    v->setContentsMargins(m, 0, m, 0);
    v->setSpacing(0);

    // Attaches an entrance stage to the child, notes the child in m_stages and returns it, so that
    // the call can stand directly inside addWidget().
    auto stage = [this](double begin, double end, QPointF offset, QWidget *child) {
        new EntranceStage(begin, end, offset, child); // lives on the child
        m_stages.push_back(child);
        return child;
    };

    auto *greetingColumn = new QWidget(column);
    auto *g = new QVBoxLayout(greetingColumn);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    m_greeting = new PlainLabel(PlainLabel::Lines::wrap, greetingColumn);
    m_greeting->setObjectName(QStringLiteral("greeting"));
    m_greeting->setFont(textStyle(TextStyle::headlineMedium, 800));
    m_greeting->setPieces(QStringLiteral("¡Hola, %1!"), { greetingNameOf(m_account.displayName) }, PlainLabel::Marks::whereNeeded);
    g->addWidget(m_greeting);
    g->addSpacing(4);
    auto *subtitle = new ThemedText(homeSubtitleFor(m_account), textStyle(TextStyle::titleMedium), ThemedText::Tone::muted, greetingColumn);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    g->addWidget(subtitle);
    // The expression is picked once, from the time at which the page is built.
    m_mascot = new MascotActor(timeOfDayExpression(Scheduler::current().now()), 190, column);
    // At rest after its entrance, the page under the looping mascot stands still.
    m_mascot->mascot()->setCoversBackdrop(true);
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(stage(0.52, 0.72, QPointF(0, 22), greetingColumn), 1, Qt::AlignVCenter);
    header->addWidget(stage(0.58, 0.80, QPointF(40, 0), m_mascot), 0, Qt::AlignVCenter);
    v->addLayout(header);
    v->addSpacing(18);

    m_chat = new ChatPill(20, 15, 12, column);
    m_chat->setObjectName(QStringLiteral("chatBar"));
    connect(m_chat, &QAbstractButton::clicked, this, [this] { openChat(); });
    v->addWidget(stage(0.64, 0.82, QPointF(0, 22), m_chat));
    // The card widgets begin one margin above the visible cards, so that margin is taken off to
    // leave a visible gap of 22.
    v->addSpacing(22 - m);

    auto *row = new QWidget(column);
    row->setObjectName(QStringLiteral("statRow"));
    // Created without a parent because v->addLayout() below adopts it. A nested layout manages
    // children of the widget that owns the outer layout, which is why the cards are given the
    // column as parent.
    auto *rowLayout = new StatRowLayout(nullptr);
    const std::vector<HomeStat> initial = stats();
    for (std::size_t i = 0; i < initial.size(); ++i) {
        auto *card = new HomeStatCard(initial[i], column);
        card->setObjectName(QStringLiteral("stat%1").arg(i));
        // Captures the card rather than an id, so the click opens the item of the figures the card
        // holds at that moment. The callback is tested first because calling an empty
        // std::function throws.
        connect(card, &QAbstractButton::clicked, this, [this, card] {
            if (m_onOpen)
                m_onOpen(card->stat().itemId);
        });
        m_cards.push_back(card);
        // Each card starts 0.08 after the one before it, and the stages also get shorter: the
        // first runs from 0.72 to 0.88, the third from 0.88 to 1.00.
        auto *s = stage(0.72 + 0.08 * double(i), 0.88 + 0.06 * double(i), QPointF(0, 22), card);
        s->setParent(column);
        rowLayout->addWidget(s);
    }
    // The row's layout places the cards over the column itself, margins included.
    delete row;
    v->addLayout(rowLayout);
    v->addStretch(1);

    outer->addWidget(page.scroll);

    // The watched providers must match those stats() reads for the same kind of account; a figure
    // read there but not watched here would not refresh its card when it changes.
    if (m_account.isPersonal()) {
        m_link.watch(taskSummaryProvider, [this](const auto &) { follow(); });
        m_link.watch(eventsProvider, [this](const auto &) { follow(); });
        m_link.watch(remindersProvider, [this](const auto &) { follow(); });
    } else {
        m_link.watch(taskSummaryProvider, [this](const auto &) { follow(); });
        m_link.watch(meetingSummaryProvider, [this](const auto &) { follow(); });
    }
    // Picks up figures that changed since the cards were built; where nothing changed it does
    // nothing.
    follow();
}

// Reads the providers afresh and keeps no state. A source without a value leaves its figure empty,
// so each card fills in independently of the others. The position of an entry decides which card
// shows it.
std::vector<HomeStat> DesktopHome::stats() const
{
    const AsyncValue<TaskSummary> tasks = m_link.read(taskSummaryProvider);
    const std::optional<qint64> pending = tasks.hasValue() ? std::optional<qint64>(tasks.value().pending) : std::nullopt;
    if (m_account.isPersonal()) {
        std::optional<qint64> today;
        const AsyncValue<std::vector<CalendarEvent>> events = m_link.read(eventsProvider);
        if (events.hasValue()) {
            // Both dates are taken in local time, so "hoy" means the user's day: with a clock five
            // hours behind UTC, an event at 02:00 UTC counts for the evening before. No match
            // gives 0, not an empty figure.
            const QDate date = Scheduler::current().now().toLocalTime().date();
            today = std::count_if(events.value().begin(), events.value().end(),
                [&](const CalendarEvent &e) { return e.startsAt.toLocalTime().date() == date; });
        }
        std::optional<qint64> reminders;
        const auto list = m_link.read(remindersProvider);
        if (list.hasValue())
            reminders = qint64(list.value().size());
        return {
            { QStringLiteral("Pendientes"), pending, QStringLiteral("tareas"), QStringLiteral("checklist"), QStringLiteral("tasks.all") },
            { QStringLiteral("Eventos"), today, QStringLiteral("hoy"), QStringLiteral("calendar_month"), QStringLiteral("personal.calendar") },
            { QStringLiteral("Recordatorios"), reminders, QStringLiteral("activos"), QStringLiteral("notifications"), QStringLiteral("personal.reminders") },
        };
    }
    // An employee gets other words and another target for tasks, "tasks.mine" in place of
    // "tasks.all"; the figure comes from the same summary.
    const bool employee = m_account.role == QLatin1String("employee");
    const AsyncValue<MeetingSummary> meetings = m_link.read(meetingSummaryProvider);
    // Takes the field as a member pointer so that both meeting cards share one check; without a
    // summary both are left empty.
    const auto count = [&](qint64 MeetingSummary::*field) {
        return meetings.hasValue() ? std::optional<qint64>(meetings.value().*field) : std::nullopt;
    };
    return {
        { employee ? QStringLiteral("Mis tareas") : QStringLiteral("Tareas"), pending, QStringLiteral("pendientes"),
            QStringLiteral("checklist"), employee ? QStringLiteral("tasks.mine") : QStringLiteral("tasks.all") },
        { QStringLiteral("Reuniones"), count(&MeetingSummary::today), QStringLiteral("hoy"), QStringLiteral("videocam"),
            QStringLiteral("meetings.next") },
        { QStringLiteral("Calendario"), count(&MeetingSummary::upcoming),
            employee ? QStringLiteral("eventos") : QStringLiteral("próximas"), QStringLiteral("calendar_month"),
            QStringLiteral("meetings.calendar") },
    };
}

// Compares before setting, so a provider's change repaints only the cards whose figures differ.
// The loop stops at the shorter of the two lists.
void DesktopHome::follow()
{
    const std::vector<HomeStat> now = stats();
    for (std::size_t i = 0; i < now.size() && i < m_cards.size(); ++i)
        if (!(m_cards[i]->stat() == now[i]))
            m_cards[i]->setStat(now[i]);
}

void DesktopHome::openChat()
{
    // An account that may see the chat section goes to it and never gets the message below, even
    // when no callback was given.
    if (sectionVisibleTo(ShellSection::chat, m_account)) {
        if (m_onOpen)
            m_onOpen(QStringLiteral("chat.main"));
        return;
    }
    // A second tap replaces the message rather than queueing another.
    SnackBarHost *host = SnackBarHost::of(this);
    host->hideCurrent();
    host->show(QString::fromUtf8(chatSoonText), SnackBarOptions { std::chrono::milliseconds(4000), {}, {} });
}

} // namespace kivo

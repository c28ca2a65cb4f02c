/*
 * Shows the floating card of the open section or of the overview and animates from one card to the
 * next. FloatingPanelHost::follow() reduces a ShellState to a key; a new key makes build() wrap a
 * fresh SectionItems or PanelOverview in a PanelCard, while the same key only moves the selection
 * inside the present one. Clicks travel the other way: a PanelRow runs its action, which ends in
 * one of the PanelActions callbacks, and the host changes its card only when follow() brings the
 * next state. Counts take their own path, from the counter a SectionItems watches to the pills on
 * its rows.
 */
#include "features/shell/presentation/FloatingPanelHost.h"

#include "core/async/Scheduler.h"
#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/theme/AppGlow.h"
#include "core/theme/AppPalette.h"
#include "core/theme/ShadowPainter.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/Reveal.h"
#include "features/auth/presentation/ProfileMenu.h"
#include "features/companion/domain/TimeOfDay.h"
#include "features/shell/presentation/ShellCounters.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace kivo {

namespace {

const QColor avatarColor = QColor::fromRgba(0xFF9333EA);

class PanelAvatar : public QWidget
{
public:
    PanelAvatar(QString letter, QWidget *parent) : QWidget(parent), m_letter(std::move(letter))
    {
        setObjectName(QStringLiteral("panel-avatar"));
        setFixedSize(42, 42);
        setAccessibleName(m_letter);
    }
    const QString &letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(avatarColor);
        p.drawEllipse(QRectF(rect()));
        // An account without an initial still gets the plain disc, so the header keeps its shape.
        if (m_letter.isEmpty())
            return;
        p.setPen(Qt::white);
        p.setFont(fontOf(18, 700));
        p.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
};

// A label in one of the palette's colours, following theme changes.
class ToneLabel : public QWidget
{
public:
    ToneLabel(QString text, QFont font, bool muted, QWidget *parent)
        : QWidget(parent), m_text(std::move(text)), m_font(std::move(font)), m_muted(muted)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(m_font);
        return { fm.horizontalAdvance(m_text), fm.height() + 2 };
    }
    // A minimum width of 0 lets the layout squeeze the label below its text; paintEvent then cuts
    // the text with an ellipsis instead of widening the card.
    QSize minimumSizeHint() const override { return { 0, sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette colors = AppPalette::of(this);
        QPainter p(this);
        p.setFont(m_font);
        p.setPen(m_muted ? colors.mutedText : colors.text);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
    QFont m_font;
    bool m_muted;
};

// Gives the number that belongs to an item id. An id without a counter and a state that holds no
// value both give nullopt, which takes the pill off the row rather than showing a zero.
std::optional<qint64> taskCount(const AsyncValue<TaskCounts> &s, const QString &id)
{
    if (!present(s))
        return std::nullopt;
    const TaskCounts &t = s.value();
    if (id == QLatin1String("tasks.all"))
        return t.all;
    if (id == QLatin1String("tasks.pending"))
        return t.pending;
    if (id == QLatin1String("tasks.done"))
        return t.completed;
    if (id == QLatin1String("tasks.priority"))
        return t.priority;
    if (id == QLatin1String("tasks.mine"))
        return t.mine;
    return std::nullopt;
}

} // namespace

// --- PanelRow ---------------------------------------------------------------------------------------

PanelRow::PanelRow(QString label, QString icon, bool emphasis, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_icon(std::move(icon)), m_emphasis(emphasis), m_action(std::move(action)), m_tint(0.0, this)
{
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A row without an action is a heading: it takes no focus, lets the mouse through and, in
    // paintEvent, gets neither hover fill nor focus ring.
    if (m_action) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QAbstractButton::clicked, this, [this] {
            auto action = m_action; // the row may go with what the action does
            action();
        });
    } else {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(&m_tint, &AnimatedValue::valueChanged, this, [this] { update(); });
}

// The early return keeps a repeated call from restarting the fade, which matters because
// SectionItems::setShown() calls this on all its rows whenever the shown item is set.
void PanelRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_tint.animateTo(selected ? 1.0 : 0.0, AppMotion::of(150ms));
}

// No value removes the pill; a count of 0 is a value and is drawn as "0", since paintEvent tests
// the optional and not the number.
void PanelRow::setCount(std::optional<qint64> count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

QSize PanelRow::sizeHint() const
{
    return { 260, m_emphasis ? 46 : 42 };
}

QSize PanelRow::minimumSizeHint() const
{
    return { 80, sizeHint().height() };
}

void PanelRow::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free above and below, so the fills of neighbouring rows stay two pixels
    // apart although the column has no spacing.
    const QRectF box = QRectF(rect()).adjusted(0, 1, 0, -1);
    if (m_hovered && m_action) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors.surfaceAlt);
        p.drawRoundedRect(box, 10, 10);
    }
    if (const double t = m_tint.value(); t > 0) {
        QColor tint = colors.primary;
        // The tint follows the animated value and not m_selected, so a row that loses the
        // selection fades out: at 0.5 its alpha is 0.1, and at 0 the block is skipped.
        tint.setAlphaF(0.2 * t);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(box, 10, 10);
    }
    if (hasFocus() && m_action) {
        p.setPen(QPen(colors.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    }
    // left and right close in on the space that remains for the label. In a row 260 wide without
    // an icon, the label starts at 12 and may reach 250; a 24 wide pill spans 226 to 250 and moves
    // that limit to 218, leaving 206. An icon moves the start to 44.
    qreal left = box.left() + 12;
    if (!m_icon.isEmpty()) {
        MaterialIcons::paint(p, QRectF(left, box.center().y() - 10, 20, 20), m_icon, colors.text, 20);
        left += 20 + 12;
    }
    qreal right = box.right() - 10;
    if (m_count) {
        const QString number = QString::number(*m_count);
        const QFont f = textStyle(TextStyle::labelSmall);
        // Seven pixels of air on each side of the number, but never narrower than 24: a number 8
        // wide would need 22 and gets 24, one 30 wide gets 44.
        const qreal w = std::max<qreal>(24, QFontMetricsF(f).horizontalAdvance(number) + 14);
        const QRectF pill(right - w, box.center().y() - 10, w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(colors.primary);
        p.drawRoundedRect(pill, 10, 10);
        p.setPen(colors.text);
        p.setFont(f);
        p.drawText(pill, Qt::AlignCenter, number);
        right = pill.left() - 8;
    }
    const QFont font = m_emphasis ? textStyle(TextStyle::titleMedium, 600) : textStyle(TextStyle::bodyMedium);
    p.setFont(font);
    p.setPen(colors.text);
    // In a very narrow row the pill can pass the label's start; the width then stops at 0 instead
    // of turning negative.
    const QRectF labelBox(left, box.top(), std::max<qreal>(0, right - left), box.height());
    p.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(text(), Qt::ElideRight, labelBox.width()));
}

void PanelRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void PanelRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

// --- PanelCard --------------------------------------------------------------------------------------

PanelCard::PanelCard(const Account &account, std::function<void()> close, QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    constexpr int pad = 16;
    auto *column = new QVBoxLayout(this);
    // The margins include the shadow's, because the shadow is painted inside this widget's own
    // area. The right side is 4 pixels tighter than the other three. naturalHeight() reads the top
    // and bottom values back from the layout.
    column->setContentsMargins(shadowMargin + pad, shadowMargin + pad, shadowMargin + pad - 4, shadowMargin + pad);
    column->setSpacing(0);

    m_header = new QWidget(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new PanelAvatar(ProfileMenu::initialOf(account.displayName), m_header));
    auto *names = new QVBoxLayout();
    names->setSpacing(2);
    // The greeting is worked out once, when the card is built, and stays as it is for as long as
    // that card is open.
    names->addWidget(new ToneLabel(timeOfDayGreeting(Scheduler::current().now()), textStyle(TextStyle::bodySmall),
        true, m_header));
    auto *name = new PlainLabel(PlainLabel::Lines::single, m_header);
    name->setObjectName(QStringLiteral("panel-name"));
    name->setText(account.displayName);
    name->setFont(textStyle(TextStyle::titleMedium, 600));
    names->addWidget(name);
    row->addLayout(names, 1);
    auto *closeButton = new IconButton(QStringLiteral("chevron_left"), m_header);
    closeButton->setObjectName(QStringLiteral("panel-close"));
    closeButton->setToolTip(QStringLiteral("Cerrar panel"));
    closeButton->setAccessibleName(QStringLiteral("Cerrar panel"));
    connect(closeButton, &QAbstractButton::clicked, this, [close] { close(); });
    row->addWidget(closeButton);
    column->addWidget(m_header);

    column->addSpacing(14);
    // Only holds one pixel of height in the layout. The card's paintEvent finds it by its object
    // name and draws the line in the theme's border colour, so the name must match there.
    auto *divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("panel-divider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    column->addSpacing(14);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content here. m_content stays as a plain pointer,
    // used for measuring its natural height.
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns this property on; otherwise the content would paint
    // its own background over the card's translucent fill.
    content->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    setFixedWidth(cardWidth + 2 * shadowMargin);
}

void PanelCard::setMaxHeight(int height)
{
    // A limit under 120 is raised to 120, so in a very low window the card keeps a usable height
    // and may exceed what the caller asked for.
    height = std::max(120, height);
    if (height == m_maxHeight)
        return;
    m_maxHeight = height;
    updateGeometry();
}

QRect PanelCard::cardRect() const
{
    return rect().adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
}

// The height of the visible card if nothing had to scroll, without the shadow margins. The 29 is
// the divider with its spacing, 14 + 1 + 14, and must change with them. With 16 of padding above
// and below, a header of 44 and content of 300 give 32 + 44 + 29 + 300 = 405.
int PanelCard::naturalHeight() const
{
    const QMargins m = layout()->contentsMargins();
    return m.top() + m.bottom() - 2 * shadowMargin + m_header->sizeHint().height() + 29
        + m_content->sizeHint().height();
}

QSize PanelCard::sizeHint() const
{
    // The limit applies to the visible card and the shadow margins come on top. With a natural
    // height of 405 and a limit of 350 the card is 350 high and the scroll area takes up the
    // missing 55.
    return { cardWidth + 2 * shadowMargin, std::min(naturalHeight(), m_maxHeight) + 2 * shadowMargin };
}

void PanelCard::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one pixel border on whole pixels, so it stays sharp and inside
    // the card.
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    ShadowPainter::paint(p, card, 22, BoxShadow { QColor(0, 0, 0, colors == AppPalette::dark() ? 110 : 40),
        QPointF(0, 6), 16 });
    QColor fill = colors.surface;
    fill.setAlphaF(0.97);
    p.setPen(QPen(colors.border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(card, 22, 22);
    // The divider under the header.
    if (auto *divider = findChild<QWidget *>(QStringLiteral("panel-divider")))
        p.fillRect(QRect(divider->mapTo(this, QPoint(0, 0)), divider->size()), colors.border);
}

// --- SectionItems -----------------------------------------------------------------------------------

SectionItems::SectionItems(ProviderContainer &container, ShellSection section, std::vector<const ShellItem *> items,
    const ShellItem &shown, std::function<void(const ShellItem &)> choose, QWidget *parent)
    : QWidget(parent), m_link(container), m_items(std::move(items))
{
    setObjectName(QStringLiteral("panel-items"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new PanelRow(sectionLabel(section), sectionIcon(section), true, nullptr, this);
    heading->setObjectName(QStringLiteral("panel-heading"));
    column->addWidget(heading);
    column->addSpacing(6);
    int index = 0;
    // m_rows gets one row per item in the same order; row(), setShown() and showCounts() rely on
    // equal indexes in both lists. The click handler keeps the item's pointer, so the items must
    // outlive the rows.
    for (const ShellItem *item : m_items) {
        auto *row = new PanelRow(item->label, QString(), false, [choose, item] { choose(*item); });
        row->setObjectName(QStringLiteral("panel-item-") + item->id);
        m_rows.push_back(row);
        column->addWidget(new Reveal(row, index++, QPointF(-8, 0), this));
    }
    column->addStretch();
    setShown(shown);

    // Only the counter this section needs; a loading or failed counter gives no counts.
    const ShellCounters &counters = ShellCounters::bound();
    // Each case both watches and reads its counter: the read fills the pills while the panel is
    // being built, the watch keeps them current afterwards. Watching goes through m_link, the link
    // this widget owns.
    switch (section) {
    case ShellSection::tasks:
        counters.tasks.watch(m_link, [this](const AsyncValue<TaskCounts> &s) {
            showCounts([&s](const QString &id) { return taskCount(s, id); });
        });
        {
            const auto s = counters.tasks.read(m_link);
            showCounts([&s](const QString &id) { return taskCount(s, id); });
        }
        break;
    case ShellSection::calendar: {
        auto counts = [](const AsyncValue<MeetingCounts> &s) {
            // The returned function refers to s without copying it, so it must not be kept. That
            // holds here because showCounts() has called it for all rows by the time it returns.
            return [&s](const QString &id) -> std::optional<qint64> {
                if (id == QLatin1String("meetings.next") && present(s))
                    return s.value().upcoming;
                return std::nullopt;
            };
        };
        counters.meetings.watch(m_link, [this, counts](const AsyncValue<MeetingCounts> &s) { showCounts(counts(s)); });
        const auto s = counters.meetings.read(m_link);
        showCounts(counts(s));
        break;
    }
    case ShellSection::team: {
        auto counts = [](const AsyncValue<qint64> &s) {
            return [&s](const QString &id) -> std::optional<qint64> {
                if (id == QLatin1String("messages.unread") && present(s))
                    return s.value();
                return std::nullopt;
            };
        };
        counters.unread.watch(m_link, [this, counts](const AsyncValue<qint64> &s) { showCounts(counts(s)); });
        const auto s = counters.unread.read(m_link);
        showCounts(counts(s));
        break;
    }
    // The other sections have no counter, and their rows stay without pills.
    default:
        break;
    }
}

PanelRow *SectionItems::row(const QString &itemId) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->id == itemId)
            return m_rows[i];
    return nullptr;
}

// Compares ids, so an item that belongs to another section leaves all rows here unselected.
void SectionItems::setShown(const ShellItem &shown)
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_rows[i]->setSelected(m_items[i]->id == shown.id);
}

// Asks about all rows each time, so a counter that stops giving a value also clears the pills it
// had filled.
void SectionItems::showCounts(const std::function<std::optional<qint64>(const QString &)> &count)
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_rows[i]->setCount(count(m_items[i]->id));
}

// --- PanelOverview ----------------------------------------------------------------------------------

PanelOverview::PanelOverview(const Account &account, std::function<void(ShellSection)> open, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("panel-overview-list"));
    struct Group
    {
        const char *title;
        std::vector<ShellSection> sections;
    };
    static const Group groups[] = {
        { nullptr, { ShellSection::home, ShellSection::chat } },
        { "Organización", { ShellSection::tasks, ShellSection::calendar, ShellSection::business } },
        { "Equipo y herramientas", { ShellSection::team, ShellSection::more } },
        { "Ajustes", { ShellSection::platform, ShellSection::settings } },
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    int index = 0;
    bool first = true;
    for (const Group &g : groups) {
        std::vector<ShellSection> shown;
        for (ShellSection s : g.sections)
            if (sectionVisibleTo(s, account))
                shown.push_back(s);
        // A group whose sections are all hidden from this account is dropped together with its
        // title.
        if (shown.empty())
            continue;
        if (g.title) {
            // The gap separates a group from one above it. If the untitled group is hidden, the
            // first titled one starts at the top without a gap.
            if (!first)
                column->addSpacing(8);
            const QString title = QString::fromUtf8(g.title);
            auto *label = new ToneLabel(title, textStyle(TextStyle::labelSmall), true, this);
            label->setObjectName(QStringLiteral("panel-group"));
            label->setContentsMargins(12, 0, 0, 0);
            auto *wrap = new QWidget(this);
            auto *l = new QHBoxLayout(wrap);
            l->setContentsMargins(12, 6, 0, 4);
            l->addWidget(label);
            column->addWidget(wrap);
            // m_lines records what the list shows in its order, with group titles marked by "# "
            // to tell them from section labels.
            m_lines << QStringLiteral("# ") + title;
        }
        first = false;
        for (ShellSection s : shown) {
            auto *row = new PanelRow(sectionLabel(s), sectionIcon(s), false, [open, s] { open(s); });
            row->setObjectName(QStringLiteral("panel-section-") + sectionName(s));
            column->addWidget(new Reveal(row, index++, QPointF(-8, 0), this));
            m_lines << sectionLabel(s);
        }
    }
    column->addStretch();
}

// --- FloatingPanelHost ------------------------------------------------------------------------------

FloatingPanelHost::FloatingPanelHost(
    ProviderContainer &container, Account account, PanelActions actions, QWidget *parent)
    : AnimatedSwitcher(
          Transition { 270ms, &easing::easeOutCubic, &easing::easeInCubic, QPointF(-0.08, 0), Placement::topLeft },
          parent)
    , m_link(container)
    , m_account(std::move(account))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("panelHost"));
}

// The key names what the panel shows, and the overview wins when a section is open as well. An
// unchanged key keeps the card, and with it the scroll position and the rows; only the selected
// row may move. With a section open, state.item must be set, as both setShown() and build() read
// through it.
void FloatingPanelHost::follow(const ShellState &state)
{
    QString key;
    if (state.overview)
        key = QStringLiteral("panel-overview");
    else if (!state.openSection)
        key = QStringLiteral("panel-closed");
    else
        key = QStringLiteral("panel-") + sectionName(*state.openSection);
    if (key == m_key) {
        if (m_items)
            m_items->setShown(*state.item);
        return;
    }
    // Stored before build(), which uses it as the object name of the new widget.
    m_key = key;
    switchTo(build(state));
}

QWidget *FloatingPanelHost::build(const ShellState &state)
{
    // The list of the outgoing card may still be on screen during the switch, but it no longer
    // follows the selection. For the overview and the closed panel this stays null, which follow()
    // checks.
    m_items = nullptr;
    if (!state.overview && !state.openSection) {
        // Closed is a widget of no size rather than none at all, so closing runs through the same
        // switch as a change of card.
        auto *empty = new QWidget;
        empty->setObjectName(m_key);
        empty->setFixedSize(0, 0);
        return empty;
    }
    // Counts real cards only; the empty widget returned above does not add to it.
    ++m_built;
    QWidget *content = nullptr;
    if (state.overview) {
        content = new PanelOverview(m_account, m_actions.open);
    } else {
        const ShellSection section = *state.openSection;
        // Copied out of the host, so the row's handler holds its own callback and needs no pointer
        // back to the host.
        auto select = m_actions.select;
        m_items = new SectionItems(m_link.container(), section, itemsFor(section, m_account), *state.item,
            [select, section](const ShellItem &item) { select(section, item); });
        content = m_items;
    }
    auto *card = new PanelCard(m_account, m_actions.close, content);
    card->setObjectName(m_key);
    card->setMaxHeight(m_maxHeight);
    return card;
}

void FloatingPanelHost::setMaxCardHeight(int height)
{
    // Kept for cards built later, which get it in build(). The loop reaches the cards that exist
    // now, an outgoing one included while it is still a direct child.
    m_maxHeight = height;
    for (auto *card : findChildren<PanelCard *>(QString(), Qt::FindDirectChildrenOnly))
        card->setMaxHeight(height);
}

} // namespace kivo

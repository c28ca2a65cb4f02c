#include "features/calendar/MonthCalendar.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"
#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ShapedText.h"
#include "core/widgets/TextPaint.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace kivo {

namespace {

constexpr int headsHeight = 28;
constexpr int frameMargin = 12;
constexpr int agendaRowPadding = 6;
constexpr int agendaIcon = 18;
constexpr int emptyAgendaHeight = 52;

const QString weekdayHeads[7] = { QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("X"),
    QStringLiteral("J"), QStringLiteral("V"), QStringLiteral("S"), QStringLiteral("D") };

// The calendar date of a moment, taken in local time whatever zone it was read in.
QDate localDate(const QDateTime &moment)
{
    return moment.toLocalTime().date();
}

const std::vector<CalendarMark> &noMarks()
{
    static const std::vector<CalendarMark> none;
    return none;
}

// The width of a day's number in font (whose key is key), measured once per font: every paint of a
// grid asks for 31.
qreal numberWidth(const QString &key, const QFont &font, int day)
{
    static QHash<QString, std::array<qreal, 32>> widths;
    auto it = widths.find(key);
    if (it == widths.end()) {
        if (widths.size() >= 8)
            widths.clear();
        it = widths.insert(key, {});
        it->fill(-1);
    }
    qreal &width = (*it)[std::size_t(std::clamp(day, 0, 31))];
    if (width < 0)
        width = QFontMetricsF(font).horizontalAdvance(QString::number(day));
    return width;
}

// The parts inside the calendar's frame paint its surface under themselves: opaque, they are left
// be when what lies around them (the frame, the page) is painted again. Where the surface lets the
// page show through, they leave it to the frame again.
void paintSurface(QWidget *part, QPainter &p, const QRect &exposed, const QColor &surface)
{
    const bool opaque = surface.alpha() == 255;
    if (opaque)
        p.fillRect(exposed, surface);
    if (opaque != part->testAttribute(Qt::WA_OpaquePaintEvent)) {
        part->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        if (!opaque && part->parentWidget())
            part->parentWidget()->update(part->geometry());
    }
}

// The width of the agenda's widest time ("00:00") in font, measured once per font: every layout
// asks for it at each width.
qreal timeWidthOf(const QFont &font)
{
    static QHash<QString, qreal> widths;
    const QString key = font.key();
    if (auto it = widths.constFind(key); it != widths.cend())
        return *it;
    if (widths.size() >= 8)
        widths.clear();
    return *widths.insert(key, QFontMetricsF(font).horizontalAdvance(QStringLiteral("00:00")));
}

// No character that embeds, overrides or isolates a direction: such a title's isolate is the
// title itself between a first-strong isolate and its pop, which take no room on the line.
bool withoutDirectionMarks(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return false;
    }
    return true;
}

} // namespace

// --- The grid -------------------------------------------------------------------------------------

class MonthCalendar::DayGrid : public QWidget
{
public:
    explicit DayGrid(MonthCalendar *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("monthGrid"));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Días del mes"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The focus ring follows the keyboard only: a tap selects without one.
    bool showsFocus() const { return hasFocus() && m_keyboard; }

    MonthCalendar *owner() const { return m_owner; }
    int offset() const { return m_owner->m_month.dayOfWeek() - 1; }
    int days() const { return m_owner->m_month.daysInMonth(); }
    QDate dateOf(int day) const { return m_owner->m_month.addDays(day - 1); }

    QRectF cellRect(int day) const
    {
        const int index = offset() + day - 1;
        const qreal column = width() / 7.0;
        return { (index % 7) * column, qreal(headsHeight + (index / 7) * cellHeight), column, qreal(cellHeight) };
    }
    // The day of the shown month under a point, or 0.
    int dayAt(QPointF p) const
    {
        if (p.y() < headsHeight || p.x() < 0 || p.x() >= width())
            return 0;
        const int row = int((p.y() - headsHeight) / cellHeight);
        const int column = std::clamp(int(p.x() / (width() / 7.0)), 0, 6);
        const int n = row * 7 + column - offset() + 1;
        return n >= 1 && n <= days() ? n : 0;
    }

    QSize sizeHint() const override { return { 7 * 48, headsHeight + m_owner->weekRows() * cellHeight }; }
    QSize minimumSizeHint() const override { return { 7 * 38, sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        const AppPalette colors = AppPalette::of(this);
        paintSurface(this, p, event->rect(), colors.surface);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal column = width() / 7.0;

        p.setFont(textStyle(TextStyle::labelMedium, 600));
        p.setPen(colors.mutedText);
        for (int c = 0; c < 7; ++c)
            p.drawText(QRectF(c * column, 0, column, headsHeight), Qt::AlignCenter, weekdayHeads[c]);

        const MonthCalendar &o = *m_owner;
        const bool running = o.m_change->isRunning();
        const double eased = running ? easing::easeOutCubic(o.m_change->value()) : 1.0;
        const QColor white(Qt::white);
        // The numbers' two fonts, worked out once a paint.
        const QFont fonts[2] = { fontOf(14, 400), fontOf(14, 700) };
        const QString keys[2] = { fonts[0].key(), fonts[1].key() };
        for (int n = 1; n <= days(); ++n) {
            const QDate date = dateOf(n);
            // How selected the cell is now: the new selection fills in as the old one empties.
            double selected = 0;
            if (date == o.m_selected)
                selected = eased;
            else if (running && date == o.m_previousSelected)
                selected = 1.0 - eased;
            const bool today = date == o.m_today;
            const bool marked = o.m_byDay.count(date) > 0;

            const QRectF cell = cellRect(n);
            const QRectF circle(cell.center() - QPointF(circleSize / 2.0, circleSize / 2.0),
                QSizeF(circleSize, circleSize));
            if (selected > 0) {
                QColor fill = selectedColor();
                fill.setAlphaF(float(selected));
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawEllipse(circle);
            }
            if (today && selected < 1) {
                QColor ring = colors.accent;
                ring.setAlphaF(float(1.0 - selected));
                p.setPen(QPen(ring, 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
            }
            if (showsFocus() && date == o.m_selected) {
                QColor focus = colors.primary;
                p.setPen(QPen(focus, 2));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(circle.adjusted(-2, -2, 2, 2));
            }

            const bool bold = date == o.m_selected || today;
            QFont font = fonts[bold];
            const QString number = QString::number(n);
            // A larger text scale could overflow the circle: shrink to fit.
            const qreal room = circleSize - 10;
            const qreal wide = numberWidth(keys[bold], font, n);
            if (wide > room)
                font.setPixelSize(std::max(6, int(std::floor(font.pixelSize() * room / wide))));
            p.setFont(font);
            p.setPen(lerpColor(colors.text, white, selected));
            p.drawText(circle, Qt::AlignCenter, number);

            if (marked) {
                p.setPen(Qt::NoPen);
                p.setBrush(lerpColor(colors.accent, white, selected));
                const QPointF centre(circle.center().x(), circle.bottom() - 7);
                p.drawEllipse(centre, dotSize / 2.0, dotSize / 2.0);
            }
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        m_keyboard = false;
        m_pressed = event->button() == Qt::LeftButton ? dayAt(event->position()) : 0;
        QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int day = dayAt(event->position());
        if (event->button() == Qt::LeftButton && day != 0 && day == m_pressed)
            m_owner->select(dateOf(day));
        m_pressed = 0;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        setCursor(dayAt(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QWidget::mouseMoveEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!m_keyboard) {
            m_keyboard = true;
            update();
        }
        int step = 0;
        switch (event->key()) {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
            step = -7;
            break;
        case Qt::Key_Down:
            step = 7;
            break;
        case Qt::Key_PageUp:
            m_owner->shift(-1);
            return;
        case Qt::Key_PageDown:
            m_owner->shift(1);
            return;
        case Qt::Key_Home:
            m_owner->goToday();
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
        // The keys walk from the selected day when it is in view, else from the month's first day;
        // leaving the month brings the next one into view.
        MonthCalendar &o = *m_owner;
        const bool inView = o.m_selected.year() == o.m_month.year() && o.m_selected.month() == o.m_month.month();
        const QDate target = (inView ? o.m_selected : o.m_month).addDays(inView ? step : 0);
        const QDate first(target.year(), target.month(), 1);
        if (first != o.m_month)
            o.shift((first.year() - o.m_month.year()) * 12 + first.month() - o.m_month.month());
        o.select(target);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        m_keyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
            || event->reason() == Qt::ShortcutFocusReason;
        update();
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        update();
        QWidget::focusOutEvent(event);
    }

private:
    MonthCalendar *m_owner;
    int m_pressed = 0;
    bool m_keyboard = false;
};

// --- Accessibility: the grid is a group of day buttons; the weekday heads are not read ------------

namespace {

class DayCellAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    DayCellAccessible(QWidget *grid, int day) : m_grid(grid), m_day(day) { }

    bool isValid() const override { return m_grid && m_day <= cal()->shownMonth().daysInMonth(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_grid); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? cal()->dayLabel(date()) : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = cal()->dayRect(date());
        return QRect(cal()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        s.selected = cal()->selectedDay() == date();
        s.focused = s.selected && m_grid->hasFocus();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            cal()->select(date());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    MonthCalendar *cal() const { return static_cast<MonthCalendar *>(m_grid->parentWidget()); }
    QDate date() const { return cal()->shownMonth().addDays(m_day - 1); }

    QPointer<QWidget> m_grid;
    int m_day;
};

class GridAccessible final : public QAccessibleWidget
{
public:
    explicit GridAccessible(QWidget *grid) : QAccessibleWidget(grid, QAccessible::Grouping) { }
    ~GridAccessible() override
    {
        for (QAccessible::Id id : m_ids)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return cal()->shownMonth().daysInMonth(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        QAccessible::Id &id = m_ids[std::size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new DayCellAccessible(widget(), index + 1));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (std::size_t i = 0; i < m_ids.size(); ++i)
            if (m_ids[i] && QAccessible::accessibleInterface(m_ids[i]) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int n = 1; n <= childCount(); ++n)
            if (cal()->dayRect(cal()->shownMonth().addDays(n - 1)).contains(widget()->mapTo(cal(), local)))
                return child(n - 1);
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? cal()->titleText() : QAccessibleWidget::text(t);
    }

private:
    MonthCalendar *cal() const { return static_cast<MonthCalendar *>(widget()->parentWidget()); }
    mutable std::array<QAccessible::Id, 31> m_ids {};
};

QAccessibleInterface *gridFactory(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (w && w->objectName() == QLatin1String("monthGrid") && qobject_cast<MonthCalendar *>(w->parentWidget()))
        return new GridAccessible(w);
    return nullptr;
}

} // namespace

// --- The agenda -----------------------------------------------------------------------------------

class MonthCalendar::Agenda : public QWidget
{
public:
    explicit Agenda(MonthCalendar *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("agenda"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    const std::vector<CalendarMark> &rows() const { return m_owner->marksOn(m_owner->m_selected); }
    void changed()
    {
        m_titles.clear();
        m_plain.clear();
        m_natural.clear();
        m_byWidth.clear();
        QStringList spoken;
        for (const CalendarMark &m : rows())
            spoken << timeText(m.date) + QLatin1Char(' ') + PlainLabel::capped(m.title);
        setAccessibleName(spoken.isEmpty() ? QStringLiteral("Nada programado este día") : spoken.join(QStringLiteral(". ")));
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (rows().empty())
            return emptyAgendaHeight;
        // Every title's number of lines counts, but only the rows painted are broken into lines:
        // a busy day's titles are mostly out of sight, and a layout asks at widths never painted.
        prepareTitles();
        AtWidth &at = atWidth(width);
        const qreal line = QFontMetricsF(textStyle(TextStyle::bodyMedium)).lineSpacing();
        qreal h = 8;
        for (std::size_t i = 0; i < m_titles.size(); ++i)
            h += rowHeight(lineCount(i, at), line) + 2 * agendaRowPadding;
        return int(std::ceil(h));
    }
    QSize sizeHint() const override { return { 7 * 48, heightForWidth(width() > 0 ? width() : 7 * 48) }; }
    QSize minimumSizeHint() const override { return { 7 * 38, emptyAgendaHeight }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (heightForWidth(width()) != height())
            updateGeometry();
    }
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        const AppPalette colors = AppPalette::of(this);
        const QRect exposed = event->rect();
        paintSurface(this, p, exposed, colors.surface);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont body = textStyle(TextStyle::bodyMedium);
        if (rows().empty()) {
            p.setFont(body);
            p.setPen(colors.mutedText);
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Nada programado este día"));
            return;
        }
        const QFont timeFont = textStyle(TextStyle::labelLarge);
        const qreal timeWidth = timeWidthOf(timeFont);
        const qreal line = QFontMetricsF(body).lineSpacing();
        prepareTitles();
        const int w = width();
        AtWidth &at = atWidth(w);
        qreal y = 8;
        for (std::size_t i = 0; i < rows().size(); ++i) {
            const CalendarMark &m = rows()[i];
            const int count = lineCount(i, at);
            const qreal h = rowHeight(count, line);
            const qreal top = y + agendaRowPadding;
            // Only the rows in the part painted (most of a busy day's are scrolled out of sight);
            // a line of room each way for glyphs that reach out of their line.
            if (top + h + line < exposed.top() || top - line > exposed.bottom() + 1) {
                y += h + 2 * agendaRowPadding;
                continue;
            }
            // Icon and time sit on the first line of the title.
            const qreal first = std::min(h, line > agendaIcon ? line : qreal(agendaIcon + 4));
            MaterialIcons::paint(p, QRectF(4, top + (first - agendaIcon) / 2, agendaIcon, agendaIcon), m.icon,
                colors.accent, agendaIcon);
            p.setFont(timeFont);
            p.setPen(colors.mutedText);
            p.drawText(QRectF(4 + agendaIcon + 10, top, timeWidth + 2, first), Qt::AlignLeft | Qt::AlignVCenter,
                timeText(m.date));
            p.setPen(colors.text);
            const qreal x = titleLeft(timeWidth);
            const QStringList &lines = linesOf(i, at);
            const qreal textTop = lines.size() * line < h ? top + (h - lines.size() * line) / 2 : top;
            paintLines(p, QRectF(x, textTop, width() - x - 4, h), lines, body, Qt::AlignLeft);
            y += h + 2 * agendaRowPadding;
        }
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            changed();
        QWidget::changeEvent(event);
    }

private:
    static qreal titleLeft(qreal timeWidth) { return 4 + agendaIcon + 10 + timeWidth + 12; }
    static qreal rowHeight(int lines, qreal line) { return std::max<qreal>(agendaIcon + 4, lines * line); }

    // The titles' lines at one width: counted (0 not yet) and broken (only for rows painted).
    struct AtWidth
    {
        qreal room = 0;
        std::vector<int> counts;
        std::vector<std::optional<QStringList>> lines;
    };

    AtWidth &atWidth(int width) const
    {
        auto it = m_byWidth.find(width);
        if (it == m_byWidth.end()) {
            // A layout asks at a few widths in turn.
            if (m_byWidth.size() >= 6)
                m_byWidth.clear();
            it = m_byWidth.insert(width, AtWidth {});
            it->room = roomAt(width);
            it->counts.assign(m_titles.size(), 0);
            it->lines.resize(m_titles.size());
        }
        return *it;
    }

    // The lines title i takes at the width: from its words' widths or its width on one line where that
    // is sure, else broken into them.
    int lineCount(std::size_t i, AtWidth &at) const
    {
        int &count = at.counts[i];
        if (count <= 0)
            count = plainLineCount(i, at.room);
        if (count <= 0)
            count = int(linesOf(i, at).size());
        return count;
    }

    // Title i broken into at most two lines at the width, the last one cut with "…": as wrapLines
    // breaks it; a title on one line is that line, without breaking it.
    const QStringList &linesOf(std::size_t i, AtWidth &at) const
    {
        std::optional<QStringList> &lines = at.lines[i];
        if (!lines) {
            const qreal room = at.room;
            const int count = at.counts[i] > 0 ? at.counts[i] : plainLineCount(i, room);
            if (count == 1)
                lines = QStringList { m_titles[i].trimmed() };
            else
                lines = wrapLines(m_titles[i], textStyle(TextStyle::bodyMedium), room, 2);
        }
        return *lines;
    }

    static qreal roomAt(int width)
    {
        const qreal timeWidth = timeWidthOf(textStyle(TextStyle::labelLarge));
        return std::max<qreal>(24, width - titleLeft(timeWidth) - 4);
    }

    // The day's titles isolated, once for the same rows; measured only when asked.
    void prepareTitles() const
    {
        if (m_titles.size() == rows().size())
            return;
        m_titles.clear();
        m_plain.clear();
        m_natural.clear();
        m_byWidth.clear();
        for (const CalendarMark &m : rows()) {
            m_titles.push_back(PlainLabel::isolate(m.title));
            // Measured without the isolate's marks where they only stand around it: they take no
            // room, and a fallback font looked up for them costs more than the title.
            const QString capped = PlainLabel::capped(m.title);
            const bool plain = unbroken(m_titles.back()) && withoutDirectionMarks(capped);
            m_plain.push_back(plain ? capped : QString());
            m_natural.push_back(unbroken(m_titles.back()) ? -2 : -1);
        }
    }

    // Title i's width on one line (-1: only breaking it tells), measured once.
    qreal natural(std::size_t i) const
    {
        if (m_natural[i] == -2) {
            const QFontMetricsF metrics(textStyle(TextStyle::bodyMedium));
            m_natural[i] = metrics.horizontalAdvance(m_plain[i].isNull() ? m_titles[i] : m_plain[i]);
        }
        return m_natural[i];
    }

    // The lines title i takes at room without breaking it: as its words' widths add up (countedLines),
    // else one where it fits on a line as linesOf takes it, two (the most it shows) where its one
    // line is plainly wider than the room (the isolate's closing mark keeps its spaces from hanging
    // out of the line); -1 where only breaking it tells.
    int plainLineCount(std::size_t i, qreal room) const
    {
        if (!m_plain[i].isEmpty()) {
            const QFont body = textStyle(TextStyle::bodyMedium);
            if (plainlyWider(m_plain[i], body, room))
                return 2;
            const int counted = countedLines(m_plain[i], body, room, 2);
            if (counted > 0)
                return counted;
        }
        const qreal width = natural(i);
        if (width < 0)
            return -1;
        if (width + 1 < room)
            return 1;
        if (width > room + 2)
            return 2;
        return -1;
    }

    // No character that breaks a line or is laid out apart from its advance.
    static bool unbroken(const QString &text)
    {
        for (QChar c : text)
            if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                return false;
        return true;
    }

    MonthCalendar *m_owner;
    // The day's titles isolated; the same capped, where they are measured without the marks (else
    // null); and their widths on one line (-2 not measured yet, -1 only breaking them tells).
    mutable std::vector<QString> m_titles;
    mutable std::vector<QString> m_plain;
    mutable std::vector<qreal> m_natural;
    // The lines at the last few widths asked, for the same titles.
    mutable QHash<int, AtWidth> m_byWidth;
};

// --- The calendar ---------------------------------------------------------------------------------

const QString &MonthCalendar::monthName(int month)
{
    static const QString names[12] = { QStringLiteral("Enero"), QStringLiteral("Febrero"),
        QStringLiteral("Marzo"), QStringLiteral("Abril"), QStringLiteral("Mayo"), QStringLiteral("Junio"),
        QStringLiteral("Julio"), QStringLiteral("Agosto"), QStringLiteral("Septiembre"),
        QStringLiteral("Octubre"), QStringLiteral("Noviembre"), QStringLiteral("Diciembre") };
    return names[std::clamp(month, 1, 12) - 1];
}

bool MonthCalendar::sameDay(const QDateTime &a, const QDateTime &b)
{
    return localDate(a) == localDate(b);
}

QString MonthCalendar::timeText(const QDateTime &moment)
{
    return moment.toLocalTime().time().toString(QStringLiteral("HH:mm"));
}

int MonthCalendar::rowsFor(QDate month)
{
    const QDate first(month.year(), month.month(), 1);
    const int offset = first.dayOfWeek() - 1;
    return (offset + first.daysInMonth() + 6) / 7;
}

MonthCalendar::MonthCalendar(std::vector<CalendarMark> marks, QWidget *parent)
    : QWidget(parent), m_change(new TimedAnimation(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setObjectName(QStringLiteral("monthCalendar"));
    m_today = Scheduler::current().now().date();
    m_month = QDate(m_today.year(), m_today.month(), 1);
    m_selected = m_today;
    m_previousSelected = m_today;
    m_change->setValue(1.0);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(frameMargin, 8, frameMargin, 8);
    column->setSpacing(0);

    auto *nav = new QHBoxLayout;
    nav->setSpacing(4);
    m_previous = new IconButton(QStringLiteral("chevron_left"), this);
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    m_previous->setToolTip(QStringLiteral("Mes anterior"));
    m_previous->setAccessibleName(QStringLiteral("Mes anterior"));
    connect(m_previous, &QAbstractButton::clicked, this, [this] { shift(-1); });
    nav->addWidget(m_previous);
    auto *title = new PlainLabel(PlainLabel::Lines::single, this);
    title->setObjectName(QStringLiteral("monthTitle"));
    title->setFont(textStyle(TextStyle::titleMedium, 700));
    title->setAlignment(Qt::AlignCenter);
    m_title = title;
    nav->addWidget(m_title, 1);
    // "Hoy" is made the first time another month shows (todayButton()).
    m_nav = nav;
    m_next = new IconButton(QStringLiteral("chevron_right"), this);
    m_next->setObjectName(QStringLiteral("nextMonth"));
    m_next->setToolTip(QStringLiteral("Mes siguiente"));
    m_next->setAccessibleName(QStringLiteral("Mes siguiente"));
    connect(m_next, &QAbstractButton::clicked, this, [this] { shift(1); });
    nav->addWidget(m_next);
    column->addLayout(nav);
    column->addSpacing(6);

    m_grid = new DayGrid(this);
    column->addWidget(m_grid);
    column->addSpacing(8);
    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    column->addWidget(m_divider);
    m_agenda = new Agenda(this);
    column->addWidget(m_agenda);

    connect(m_change, &TimedAnimation::valueChanged, m_grid, qOverload<>(&QWidget::update));
    setMarks(std::move(marks));
}

MonthCalendar::~MonthCalendar() = default;

void MonthCalendar::setMarks(std::vector<CalendarMark> marks)
{
    // Grouped by local day once here, so painting and the agenda only look a day up.
    m_byDay.clear();
    for (CalendarMark &m : marks) {
        const QDate day = localDate(m.date);
        m_byDay[day].push_back(std::move(m));
    }
    // Most owners hand them in time order already.
    const auto earlier = [](const CalendarMark &a, const CalendarMark &b) { return a.date < b.date; };
    for (auto &[day, list] : m_byDay)
        if (!std::is_sorted(list.begin(), list.end(), earlier))
            std::stable_sort(list.begin(), list.end(), earlier);
    refresh();
}

const std::vector<CalendarMark> &MonthCalendar::marksOn(QDate day) const
{
    const auto it = m_byDay.find(day);
    return it == m_byDay.end() ? noMarks() : it->second;
}

void MonthCalendar::shift(int months)
{
    m_month = m_month.addMonths(months);
    m_change->stop();
    m_change->setValue(1.0);
    refresh();
}

void MonthCalendar::goToday()
{
    m_month = QDate(m_today.year(), m_today.month(), 1);
    select(m_today);
    refresh();
}

void MonthCalendar::select(QDate day)
{
    if (!day.isValid() || day == m_selected)
        return;
    m_previousSelected = m_selected;
    m_selected = day;
    m_change->setDuration(AppMotion::of(std::chrono::milliseconds(changeMs)));
    m_change->start();
    refresh();
    if (QAccessible::isActive() && m_grid->hasFocus() && day.year() == m_month.year() && day.month() == m_month.month()) {
        QAccessibleEvent focus(m_grid, QAccessible::Focus);
        focus.setChild(day.day() - 1);
        QAccessible::updateAccessibility(&focus);
    }
}

QString MonthCalendar::titleText() const
{
    return monthName(m_month.month()) + QLatin1Char(' ') + QString::number(m_month.year());
}

QString MonthCalendar::dayLabel(QDate day) const
{
    QString label = QString::number(day.day()) + QStringLiteral(" de ") + monthName(day.month());
    if (day == m_today)
        label += QStringLiteral(", hoy");
    if (const std::size_t count = marksOn(day).size(); count > 0)
        label += QStringLiteral(", ") + QString::number(count) + QStringLiteral(" programado");
    return label;
}

QAbstractButton *MonthCalendar::previousButton() const
{
    return m_previous;
}

QAbstractButton *MonthCalendar::nextButton() const
{
    return m_next;
}

QAbstractButton *MonthCalendar::todayButton() const
{
    // Made when first asked for, hidden: most calendars never leave today's month, and a button
    // under the window's style sheet costs its making and polish on the way to the first frame.
    if (!m_todayButton) {
        auto *self = const_cast<MonthCalendar *>(this);
        auto *button = new QPushButton(QStringLiteral("Hoy"), self);
        button->setObjectName(QStringLiteral("todayButton"));
        button->setProperty("kivoButton", QStringLiteral("text"));
        button->hide();
        connect(button, &QPushButton::clicked, self, [self] { self->goToday(); });
        // In its place between the title and "next": in the row, the focus chain and the children.
        m_nav->insertWidget(m_nav->indexOf(m_next), button);
        button->stackUnder(m_next);
        QWidget::setTabOrder(m_previous, button);
        QWidget::setTabOrder(button, m_next);
        m_todayButton = button;
    }
    return m_todayButton;
}

QWidget *MonthCalendar::grid() const
{
    return m_grid;
}

QWidget *MonthCalendar::agenda() const
{
    return m_agenda;
}

QRect MonthCalendar::dayRect(QDate day) const
{
    if (day.year() != m_month.year() || day.month() != m_month.month())
        return {};
    return m_grid->cellRect(day.day()).toAlignedRect().translated(m_grid->pos());
}

MonthCalendar::DayLook MonthCalendar::lookOf(QDate day) const
{
    const AppPalette colors = AppPalette::of(this);
    DayLook look;
    look.filled = day == m_selected;
    look.ring = day == m_today && !look.filled;
    look.bold = look.filled || day == m_today;
    look.dot = m_byDay.count(day) > 0;
    look.number = look.filled ? QColor(Qt::white) : colors.text;
    look.focusRing = look.filled && m_grid->showsFocus();
    return look;
}

void MonthCalendar::refresh()
{
    m_title->setText(titleText());
    const bool away = m_month.year() != m_today.year() || m_month.month() != m_today.month();
    if (away || m_todayButton)
        todayButton()->setVisible(away);
    m_grid->updateGeometry();
    m_grid->update();
    m_agenda->changed();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(m_grid, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void MonthCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette colors = AppPalette::of(this);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    p.fillPath(frame, colors.surface);
    p.setPen(QPen(colors.border, 1));
    p.drawPath(frame);
    p.fillRect(m_divider->geometry(), colors.border);
}

void MonthCalendar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace kivo

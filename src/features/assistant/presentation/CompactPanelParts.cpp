/*
 * Paints and drives the widgets of a small assistant panel: tabs, titled cards, task rows, notice
 * lines, meeting rows, a greeting and a body that swaps its views. Each paintEvent here reads the
 * palette afresh, so a change of theme shows at the next paint without stored colours; labels,
 * which paint themselves, get a filter that does the same. Setters store the data, bring dependent
 * state back into range and then ask for layout and paint. Clicks and keys are mapped to a row and
 * leave as signals that carry the task or meeting; the widgets themselves change neither. Painting
 * and hit testing share the same rectangle helpers, so a change in one of those moves both.
 */
#include "features/assistant/presentation/CompactPanelParts.h"

#include "core/async/Scheduler.h"
#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "features/tasks/domain/TaskLabels.h"
#include "features/tasks/presentation/TaskPriorityColor.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

QColor toneIn(CompactTone tone, const AppPalette &c)
{
    switch (tone) {
    case CompactTone::muted:
        return c.mutedText;
    case CompactTone::danger:
        return c.danger;
    case CompactTone::accent:
        return c.accent;
    case CompactTone::text:
        // Leaves the switch for the return below, which also catches a value outside the enum.
        break;
    }
    return c.text;
}

// Puts the tone's colour on the label when it shows and paints: the theme may have changed since.
class ToneKeeper final : public QObject
{
public:
    // The label is the parent, so the keeper lives exactly as long as the label it points to.
    // Applying here gives the label its colour before its first event.
    ToneKeeper(QLabel *label, CompactTone tone) : QObject(label), m_label(label), m_tone(tone) { apply(); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::Show)
            apply();
        // Only observes: returning false lets the label go on to handle its own show and paint.
        return false;
    }

private:
    void apply()
    {
        // The theme's style sheet gives every widget its text colour, so the label needs its own.
        const QColor c = toneIn(m_tone, AppPalette::of(m_label));
        // Setting a style sheet restyles the label and asks for another paint, which would come
        // back here, so an unchanged colour has to stop. m_applied starts as an invalid colour,
        // which lets the first real one through.
        if (c == m_applied)
            return;
        m_applied = c;
        // The form with alpha keeps a translucent palette colour translucent. This replaces any
        // style sheet set on the label itself.
        m_label->setStyleSheet(QStringLiteral("color: %1;").arg(c.name(QColor::HexArgb)));
    }
    QLabel *m_label;
    CompactTone m_tone;
    QColor m_applied;
};

// A service text fit to draw on one line: capped and isolated.
QString shownPiece(const QString &serviceText)
{
    QString s = PlainLabel::isolate(serviceText);
    // A line feed would make drawText start a second line, outside the one-line rows this text is
    // drawn in.
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Draws into the given box and restores the painter afterwards, because the opacity, pen and brush
// set here would otherwise leak into the rest of the caller's row.
void paintCheckBox(QPainter &p, const QRectF &box, bool ticked, bool enabled, const AppPalette &c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        p.setOpacity(0.38);
    // The outline is 2 wide and centred on its path, so one unit of inset keeps it inside the box.
    // An 18 by 18 box gives a 16 by 16 square.
    const QRectF r = box.adjusted(1, 1, -1, -1);
    if (ticked) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
        p.drawRoundedRect(r, 4, 4);
        QPen tick(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        // The tick's points are shares of the square, so the mark scales with it: in a 16 wide
        // square the stroke starts 3.84 from the left edge.
        path.moveTo(r.left() + r.width() * 0.24, r.top() + r.height() * 0.52);
        path.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.70);
        path.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.32);
        p.drawPath(path);
    } else {
        p.setPen(QPen(c.mutedText, 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 4, 4);
    }
    p.restore();
}

} // namespace

void toneCompactLabel(QLabel *label, CompactTone tone)
{
    // The label owns the keeper, so nothing has to be removed later. Call this once per label: a
    // second call adds another keeper beside the first instead of replacing it.
    label->installEventFilter(new ToneKeeper(label, tone));
}

// --- CompactTab -------------------------------------------------------------------------------------

CompactTab::CompactTab(QString iconName, QString label, QWidget *parent)
    : QAbstractButton(parent), m_icon(std::move(iconName)), m_label(std::move(label)), m_highlight(0.0, this)
{
    setCheckable(true);
    // Checking one tab does not uncheck its siblings, so the owner has to call setSelected on the
    // tab that loses the selection too.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Equal widths: the row shares its width out, whatever each label needs.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setText(m_label);
    setAccessibleName(m_label);
    connect(&m_highlight, &AnimatedValue::valueChanged, this, [this] { update(); });
}

void CompactTab::setCount(std::optional<qint64> count)
{
    if (m_count == count)
        return;
    m_count = count;
    // Painting uses shownText() directly; the button text and accessible name are kept equal to it
    // so that assistive tools read the count as well.
    setText(shownText());
    setAccessibleName(shownText());
    update();
}

void CompactTab::setSelected(bool selected)
{
    // Has to be read before setChecked, which would make the comparison false every time.
    const bool changed = isChecked() != selected;
    setChecked(selected);
    const double target = selected ? 1.0 : 0.0;
    // Animates only a real change that can be seen; a hidden tab goes straight to its end value.
    // The target test leaves a running animation alone when the same selection is set again: a
    // second setSelected(true) finds the target at 1.0 already and does nothing.
    if (changed && isVisible())
        m_highlight.animateTo(target, AppMotion::of(std::chrono::milliseconds(durationMs)), easing::easeOut);
    else if (m_highlight.target() != target)
        m_highlight.jumpTo(target);
}

QString CompactTab::shownText() const
{
    if (m_count && *m_count != 0)
        return m_label + QLatin1Char(' ') + QString::number(*m_count);
    return m_label;
}

QSize CompactTab::sizeHint() const
{
    // Only the height of 40 counts in a layout, since the horizontal policy ignores the width
    // hint.
    return { 90, 40 };
}

QSize CompactTab::minimumSizeHint() const
{
    return { 40, 40 };
}

void CompactTab::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CompactTab::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CompactTab::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    const double t = m_highlight.value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = lerpColor(c.surface, c.primary, t);
    // Hover tints the tab only in the first half of the highlight, so a selected tab keeps its
    // primary fill under the pointer.
    if (m_hovered && t < 0.5)
        fill = lerpColor(fill, c.surfaceAlt, 0.8);
    p.setPen(QPen(lerpColor(c.border, c.accent, t), t > 0.5 ? 1.5 : 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(box, 12, 12);
    if (hasFocus()) {
        QColor ring = c.accent;
        ring.setAlphaF(0.6f);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    }

    const QColor ink = lerpColor(c.text, Qt::white, t);
    const QFont font = textStyle(TextStyle::labelSmall, 600);
    const QFontMetrics fm(font);
    const int iconSize = 14;
    const int spacing = 3;
    const int inner = width() - 8;
    // The icon and its spacing come off first and the text gets the rest. At width 90, inner is 82
    // and textRoom 65; a text 50 wide makes used 67, so the pair starts at (90 - 67) / 2 = 11. The
    // zero bound covers a tab too narrow for its icon.
    const int textRoom = std::max(0, inner - iconSize - spacing);
    const QString shown = fm.elidedText(shownText(), Qt::ElideRight, textRoom);
    const int used = iconSize + spacing + fm.horizontalAdvance(shown);
    // Capping at inner keeps a margin of 4 on the left even when the icon alone is wider than the
    // room.
    const int left = (width() - std::min(used, inner)) / 2;
    const QRectF iconRect(left, (height() - iconSize) / 2.0, iconSize, iconSize);
    // Below halfway the icon moves from the muted colour towards the text's ink; above it, it
    // takes the ink itself, so icon and text end in the same colour.
    MaterialIcons::paint(p, iconRect, m_icon, t > 0.5 ? ink : lerpColor(c.mutedText, ink, t), iconSize);
    p.setPen(ink);
    p.setFont(font);
    p.drawText(QRectF(iconRect.right() + spacing, 0, textRoom, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// --- CompactSection ---------------------------------------------------------------------------------

CompactSection::CompactSection(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    // Shows the title literally; with automatic detection, text that looks like markup would be
    // rendered as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(titleFont());
    column->addWidget(m_title);
    // Nested in the column, so widgets added through content() become children of this section and
    // are deleted with it.
    m_content = new QVBoxLayout();
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(6);
    column->addLayout(m_content);
}

QFont CompactSection::titleFont()
{
    return textStyle(TextStyle::titleSmall, 700);
}

QString CompactSection::title() const
{
    return m_title->text();
}

void CompactSection::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.surface);
    // Half a pixel of inset puts the centre of the 1 wide line in the middle of the edge pixels,
    // so it is neither cut off nor spread over two.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// --- CompactTaskRows --------------------------------------------------------------------------------

CompactTaskRows::CompactTaskRows(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("taskRows"));
    // Without tracking, move events come only while a button is held, and the hover row would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Tareas pendientes"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CompactTaskRows::setTasks(std::vector<Task> tasks)
{
    m_tasks = std::move(tasks);
    // Keeps the current row on a row that exists: row 4 becomes row 2 when three tasks remain. The
    // inner max keeps the upper bound at 0 for an empty list, because std::clamp needs a lower
    // bound that is not above the upper one. The new tasks must be in place first, since count()
    // reads them.
    m_current = std::clamp(m_current, 0, std::max(0, count() - 1));
    // The row under the pointer may now be another task or gone; the next mouse move finds it
    // again.
    m_hover = -1;
    // The height depends on the number of rows, so the surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

void CompactTaskRows::setPending(QSet<QString> ids)
{
    m_pending = std::move(ids);
    update();
}

int CompactTaskRows::heightForWidth(int) const
{
    // Gaps lie only between rows: three rows take 3 * 44 + 2 * 4 = 140. The empty case is apart
    // because the formula would give -4. The width plays no part, since titles are cut and not
    // wrapped.
    return count() == 0 ? 0 : count() * rowHeight + (count() - 1) * gap;
}

QSize CompactTaskRows::sizeHint() const
{
    return { 320, heightForWidth(320) };
}

QSize CompactTaskRows::minimumSizeHint() const
{
    return { 120, heightForWidth(120) };
}

QRect CompactTaskRows::rowRect(int row) const
{
    return { 0, row * (rowHeight + gap), width(), rowHeight };
}

QRect CompactTaskRows::checkRect(int row) const
{
    const QRect r = rowRect(row);
    // This is the area that takes the click, 28 square and 8 below the row's top. paintEvent draws
    // the visible box 5 smaller on each side, so a near miss still counts as the check box.
    return { r.left() + 6, r.top() + (rowHeight - 28) / 2, 28, 28 };
}

bool CompactTaskRows::checkEnabled(int row) const
{
    // Accepts any row number, -1 included; the range test has to come before the vector is
    // indexed.
    return row >= 0 && row < count() && m_tasks[size_t(row)].canChangeStatus;
}

QString CompactTaskRows::dueText(int row) const
{
    // The row must exist, as it is not checked here. The order of cases matches paintEvent, which
    // picks its text separately, so a change to one belongs in the other.
    const Task &t = m_tasks[size_t(row)];
    const QDateTime now = Scheduler::current().now();
    if (t.isOverdue(now))
        return QStringLiteral("Vencida");
    if (t.dueAt)
        return dueLabel(*t.dueAt, now);
    return {};
}

int CompactTaskRows::rowAt(const QPoint &at) const
{
    // Negative positions need their own test because integer division rounds towards zero: y = -10
    // would give row 0. They occur when a press is dragged out of the widget.
    if (at.y() < 0 || at.x() < 0 || at.x() >= width())
        return -1;
    const int row = at.y() / (rowHeight + gap);
    // A row and its gap repeat every 48. For y = 100 the row is 2 and the offset 4, a hit; for y =
    // 46 the row is 0 and the offset 46, which lies in the gap and gives -1.
    if (row >= count() || at.y() - row * (rowHeight + gap) >= rowHeight)
        return -1;
    return row;
}

void CompactTaskRows::paintEvent(QPaintEvent *event)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = textStyle(TextStyle::bodyMedium, 500);
    const QFont chipFont = textStyle(TextStyle::labelSmall, 600);
    const QFont dueFont = textStyle(TextStyle::bodySmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics chipMetrics(chipFont);
    const QDateTime now = Scheduler::current().now();
    // Only the rows the paint reaches: the panel scrolls as a whole, so most rows are off screen.
    const QRect area = event->rect();
    const int first = std::max(0, area.top() / (rowHeight + gap));
    // A paint area from y = 100 to 200 gives rows 2 to 4. With no tasks, last is -1 and the loop
    // does not run.
    const int last = std::min(count() - 1, area.bottom() / (rowHeight + gap));
    m_painted = 0;
    for (int row = first; row <= last; ++row) {
        ++m_painted;
        const Task &task = m_tasks[size_t(row)];
        const QRect r = rowRect(row);
        QColor back = c.surfaceAlt;
        if (row == m_hover)
            back = lerpColor(c.surfaceAlt, c.border, 0.55);
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(QRectF(r), 12, 12);
        if (showsFocusRing() && row == m_current) {
            p.setPen(QPen(c.accent, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        }

        const QRect check = checkRect(row);
        paintCheckBox(p, QRectF(check).adjusted(5, 5, -5, -5), m_pending.contains(task.id), task.canChangeStatus, c);

        // The right edge still free, moved left as each piece is placed, so the title gets what is
        // left. In a 320 wide row it starts at 309; a due text 50 wide moves it to 249 and a chip
        // 44 wide to 195. The title starts at 39 and so has 156.
        int right = r.right() - 10;
        QString due;
        QColor dueColor = c.mutedText;
        if (task.isOverdue(now)) {
            due = QStringLiteral("Vencida");
            dueColor = c.danger;
        } else if (task.dueAt) {
            due = dueLabel(*task.dueAt, now);
        }
        if (!due.isEmpty()) {
            const QFont font = task.isOverdue(now) ? textStyle(TextStyle::bodySmall, 700) : dueFont;
            // Measured in the font that is drawn: the overdue text is bold, so the width from
            // dueFont would be wrong for it.
            const int w = QFontMetrics(font).horizontalAdvance(due);
            p.setFont(font);
            p.setPen(dueColor);
            p.drawText(QRect(right - w, r.top(), w + 2, r.height()), Qt::AlignRight | Qt::AlignVCenter, due);
            right -= w + 10;
        }
        const QString chip = label(task.priority);
        const QColor tint = colorIn(task.priority, this);
        const int chipW = chipMetrics.horizontalAdvance(chip) + 14;
        const QRectF chipRect(right - chipW, r.center().y() - 10 + 0.5, chipW, 20);
        QColor chipBack = tint;
        chipBack.setAlphaF(0.16f);
        p.setPen(Qt::NoPen);
        p.setBrush(chipBack);
        p.drawRoundedRect(chipRect, 10, 10);
        p.setPen(tint);
        p.setFont(chipFont);
        p.drawText(chipRect, Qt::AlignCenter, chip);
        right = int(chipRect.left()) - 10;

        const int left = check.right() + 6;
        p.setPen(c.text);
        p.setFont(titleFont);
        // Cleaned before it is cut, so the measured text is the drawn one. The room is bounded at
        // zero for rows where the due text and chip take everything.
        const QString title = titleMetrics.elidedText(shownPiece(task.title), Qt::ElideRight, std::max(0, right - left));
        p.drawText(QRect(left, r.top(), std::max(0, right - left), r.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    }
}

void CompactTaskRows::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // The widget may already have the focus, in which case no focus event comes to switch the
    // keyboard ring off.
    m_keyboard = false;
    m_pressRow = rowAt(at);
    // Remembers the zone as well as the row; nothing is activated until the release has been
    // compared with both.
    m_pressCheck = m_pressRow >= 0 && checkRect(m_pressRow).contains(at);
    if (m_pressRow >= 0) {
        m_current = m_pressRow;
        update();
    }
}

void CompactTaskRows::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at);
    const bool onCheck = row >= 0 && checkRect(row).contains(at);
    // Takes the pressed row and clears it in one step, before any return, so that one press can
    // lead to one action at most.
    const int pressed = std::exchange(m_pressRow, -1);
    // A press on the check box that slides to the title, or to another row, does nothing.
    if (row < 0 || row != pressed || onCheck != m_pressCheck)
        return;
    press(row, onCheck);
}

void CompactTaskRows::press(int row, bool onCheck)
{
    // A copy: the signal's receiver may replace the rows.
    const Task task = m_tasks[size_t(row)];
    // The check zone returns in every case, so a click on a disabled or already pending box does
    // not open the task. Nothing is marked as pending here: the tick appears once setPending names
    // the task's id.
    if (onCheck) {
        if (task.canChangeStatus && !m_pending.contains(task.id))
            emit completeRequested(task);
        return;
    }
    emit openRequested(task);
}

void CompactTaskRows::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // Repaints only when the row changes, not at each pixel of movement. Over a gap the row is -1,
    // which clears the hover and brings back the arrow.
    if (row != m_hover) {
        m_hover = row;
        setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void CompactTaskRows::leaveEvent(QEvent *event)
{
    m_hover = -1;
    update();
    QWidget::leaveEvent(event);
}

void CompactTaskRows::keyPressEvent(QKeyEvent *event)
{
    // With no rows m_current is still 0, and the keys below would index an empty vector.
    if (count() == 0)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Set before the key acts, so the ring appears at the same repaint, also when an arrow key
        // follows a click. Other keys leave it as it was.
        m_keyboard = true;
        break;
    default:
        break;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        // Stops at the first row and does not wrap round; the key counts as handled even when the
        // row stays the same.
        m_current = std::max(0, m_current - 1);
        update();
        return;
    case Qt::Key_Down:
        m_current = std::min(count() - 1, m_current + 1);
        update();
        return;
    case Qt::Key_Space:
        // Goes through the same path as a click on the check box, so the same test for disabled
        // and pending tasks applies.
        press(m_current, true);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press(m_current, false);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CompactTaskRows::focusInEvent(QFocusEvent *event)
{
    // Reached with Tab: the ring shows where the keyboard is; a click or a deleted row gives none.
    m_keyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void CompactTaskRows::focusOutEvent(QFocusEvent *event)
{
    // m_keyboard keeps its value; the ring goes because showsFocusRing() also asks for the focus,
    // and the next focus event sets the flag anew.
    update();
    QWidget::focusOutEvent(event);
}

// --- CompactNoticeLines -----------------------------------------------------------------------------

CompactNoticeLines::CompactNoticeLines(std::vector<NoticePtr> notices, QWidget *parent)
    : QWidget(parent), m_notices(std::move(notices))
{
    setObjectName(QStringLiteral("noticeLines"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QStringList CompactNoticeLines::lines() const
{
    QStringList out;
    for (const NoticePtr &n : m_notices)
        out << n->message;
    return out;
}

QSize CompactNoticeLines::sizeHint() const
{
    return { 300, int(m_notices.size()) * lineHeight };
}

QSize CompactNoticeLines::minimumSizeHint() const
{
    return { 100, int(m_notices.size()) * lineHeight };
}

void CompactNoticeLines::paintEvent(QPaintEvent *event)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = textStyle(TextStyle::bodySmall);
    const QFontMetrics fm(font);
    p.setFont(font);
    const int first = std::max(0, event->rect().top() / lineHeight);
    const int last = std::min(int(m_notices.size()) - 1, event->rect().bottom() / lineHeight);
    for (int i = first; i <= last; ++i) {
        const QRect r(0, i * lineHeight, width(), lineHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawEllipse(QPointF(r.left() + 5, r.center().y() + 0.5), 3, 3);
        p.setPen(c.text);
        const QRect textRect = r.adjusted(16, 0, 0, 0);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(shownPiece(m_notices[size_t(i)]->message), Qt::ElideRight, textRect.width()));
    }
}

// --- CompactMeetingRow ------------------------------------------------------------------------------

namespace {
// Every chip as wide as the widest usual label, so that the titles line up.
int chipWidth(const QString &time)
{
    const QFontMetrics fm(textStyle(TextStyle::labelMedium, 700));
    // The 20 leaves 10 on each side of the text. A label longer than the usual widest one widens
    // its own chip.
    return std::max(fm.horizontalAdvance(time), fm.horizontalAdvance(QStringLiteral("Mañana, 00:00"))) + 20;
}
} // namespace

// The time label and the soon flag are read from m_meeting after the argument has been moved into
// it, which relies on m_meeting being declared before them. Both are fixed for the given moment: a
// later time needs a new row.
CompactMeetingRow::CompactMeetingRow(Meeting meeting, const QDateTime &now, QWidget *parent)
    : QWidget(parent), m_meeting(std::move(meeting)), m_time(dueLabel(m_meeting.startsAt, now)), m_soon(m_meeting.isSoon(now))
{
    setObjectName(QStringLiteral("meetingRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    // The chip is painted and is no child widget, so the left margin keeps its place free: 8
    // before it, its width and 10 after it. It has to agree with chipRect(); a chip 140 wide gives
    // a margin of 158.
    row->setContentsMargins(chipWidth(m_time) + 8 + 10, 4, 8, 4);
    row->setSpacing(8);
    m_title = new PlainLabel(m_meeting.title, PlainLabel::Lines::single, this);
    m_title->setObjectName(QStringLiteral("meetingTitle"));
    m_title->setFont(textStyle(TextStyle::bodyMedium, 500));
    // Lets clicks on the title reach the row, which opens the meeting.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title, 1);
    // Decided once, at construction; without a button m_join stays null and joinButton() returns
    // null.
    if (m_meeting.canJoin()) {
        auto *join = new QPushButton(QStringLiteral("Unirme"), this);
        join->setObjectName(QStringLiteral("joinButton"));
        join->setProperty("kivoButton", QStringLiteral("text"));
        join->setCursor(Qt::PointingHandCursor);
        // The button consumes its own click, so joining does not also emit openRequested.
        connect(join, &QPushButton::clicked, this, [this] { emit joinRequested(m_meeting); });
        m_join = join;
        row->addWidget(join);
    }
}

QSize CompactMeetingRow::sizeHint() const
{
    return { 320, 48 };
}

QRect CompactMeetingRow::chipRect() const
{
    return { 8, (height() - 28) / 2, chipWidth(m_time), 28 };
}

void CompactMeetingRow::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_hovered ? lerpColor(c.surfaceAlt, c.border, 0.55) : c.surfaceAlt);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    const QRectF chip = chipRect();
    p.setBrush(m_soon ? c.primary : c.surface);
    // The pen is still NoPen from the background, so a soon chip stays without an outline; only
    // the plain one needs a border to stand out.
    if (!m_soon)
        p.setPen(QPen(c.border, 1));
    p.drawRoundedRect(chip, 8, 8);
    p.setPen(m_soon ? QColor(Qt::white) : c.text);
    p.setFont(textStyle(TextStyle::labelMedium, 700));
    p.drawText(chip, Qt::AlignCenter, m_time);
}

void CompactMeetingRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget where the press began, so the position test drops a press
    // that was dragged off the row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit openRequested(m_meeting);
}

void CompactMeetingRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void CompactMeetingRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

// --- CompactBody ------------------------------------------------------------------------------------

CompactBody::CompactBody(QWidget *parent) : QWidget(parent), m_fade(new TimedAnimation(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // One value drives both views: at 0.25 the new one is at 0.25 and the old one at 0.75. An
    // effect is made where a view has none yet, as with the old view at its first step. The null
    // test covers a view destroyed during the fade, since both pointers are QPointers.
    connect(m_fade, &TimedAnimation::valueChanged, this, [this](double t) {
        auto set = [](QWidget *view, double opacity) {
            if (!view)
                return;
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(view);
                view->setGraphicsEffect(effect);
            }
            effect->setOpacity(opacity);
        };
        set(m_current, t);
        set(m_leaving, 1.0 - t);
    });
    connect(m_fade, &TimedAnimation::finished, this, &CompactBody::finish);
}

// Takes ownership of the view, which must not be null nor the one already shown: that one would
// also become the leaving view and be deleted by finish(). The key is not compared, so a repeated
// key swaps the views as well.
void CompactBody::showView(const QString &key, QWidget *view)
{
    view->setParent(this);
    view->setObjectName(key);
    view->installEventFilter(this);
    // A third view during a fade ends the first at once: while A gives way to B, showing C deletes
    // A and B becomes the leaving one. So there are two views at most.
    if (m_leaving)
        delete m_leaving;
    m_leaving = m_current;
    m_current = view;
    m_key = key;
    const auto duration = AppMotion::of(std::chrono::milliseconds(durationMs));
    // Comes after both pointers are set and before the view is shown, so that it first appears at
    // its final size.
    place();
    view->show();
    // With nothing to fade from, or a duration of zero, the end state is set directly. A fade
    // still running is stopped first so that it cannot go on changing opacities.
    if (!m_leaving || duration.count() == 0) {
        m_fade->stop();
        finish();
    } else {
        // The old view stays visible during the fade but must not take clicks any more.
        m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *effect = new QGraphicsOpacityEffect(view);
        // Starts transparent before the first animation step; otherwise the new view could flash
        // at full opacity.
        effect->setOpacity(0.0);
        view->setGraphicsEffect(effect);
        view->raise();
        m_fade->setDuration(duration);
        m_fade->start();
    }
    updateGeometry();
}

void CompactBody::finish()
{
    if (m_leaving) {
        m_leaving->removeEventFilter(this);
        m_leaving->hide();
        // Deletion waits for the event loop, because this can run inside a signal handler.
        // Clearing the pointer makes a second call do nothing to the old view.
        m_leaving->deleteLater();
        m_leaving = nullptr;
    }
    if (m_current)
        m_current->setGraphicsEffect(nullptr);
}

int CompactBody::heightOf(QWidget *view, int width)
{
    if (!view)
        return 0;
    // Equal limits mean a fixed height, which wins over the other two sources. Next comes a height
    // that depends on the width, and the size hint is the last resort.
    if (view->minimumHeight() == view->maximumHeight())
        return view->maximumHeight(); // a body of a fixed height
    if (view->hasHeightForWidth())
        return view->heightForWidth(width);
    return view->sizeHint().height();
}

int CompactBody::heightForWidth(int width) const
{
    // Only the new view counts, so the body asks for its new height as soon as the fade starts.
    return heightOf(m_current, width);
}

QSize CompactBody::sizeHint() const
{
    // 380 is used while the body has no width yet, since a height for width 0 would be
    // meaningless.
    const int w = width() > 0 ? width() : 380;
    return { w, heightForWidth(w) };
}

QSize CompactBody::minimumSizeHint() const
{
    return { 100, 0 };
}

void CompactBody::place()
{
    if (m_current)
        m_current->setGeometry(0, 0, width(), heightOf(m_current, width()));
    // The old view is cut to the body's present height, so a tall one does not reach below a body
    // that has shrunk.
    if (m_leaving)
        m_leaving->setGeometry(0, 0, width(), std::min(height(), heightOf(m_leaving, width())));
}

void CompactBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool CompactBody::eventFilter(QObject *watched, QEvent *event)
{
    // The body places its views by hand and has no layout to react when their content changes. It
    // therefore passes the new height upwards and resizes the view itself. The leaving view is
    // left out, as its size no longer matters.
    if (event->type() == QEvent::LayoutRequest && watched == m_current) {
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

// --- GreetingLine -----------------------------------------------------------------------------------

namespace {
const QString greetingLead = QStringLiteral("¡Hola, ");
const QString greetingWave = QStringLiteral(" \U0001F44B");
QFont greetingFont()
{
    return textStyle(TextStyle::titleLarge, 700);
}
} // namespace

GreetingLine::GreetingLine(QString name, QWidget *parent) : QWidget(parent), m_name(std::move(name))
{
    setObjectName(QStringLiteral("greeting"));
    // The width is ignored so that a long name cannot widen the panel; paintEvent cuts it instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(text());
}

QString GreetingLine::text() const
{
    return greetingLead + m_name + QLatin1Char('!') + greetingWave;
}

QSize GreetingLine::sizeHint() const
{
    const QFontMetrics fm(greetingFont());
    return { fm.horizontalAdvance(greetingLead + m_name + QLatin1Char('!') + greetingWave), fm.height() + 4 };
}

QSize GreetingLine::minimumSizeHint() const
{
    return { 60, QFontMetrics(greetingFont()).height() + 4 };
}

void GreetingLine::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = greetingFont();
    const QFontMetrics fm(font);
    p.setFont(font);
    const int lead = fm.horizontalAdvance(greetingLead);
    const int bang = fm.horizontalAdvance(QStringLiteral("!"));
    const int wave = fm.horizontalAdvance(greetingWave);
    // The fixed parts are measured first and only the name gives way. At width 200 with parts of
    // 60, 8 and 30 the name has 102, so the exclamation mark and the wave stay visible after a
    // long name.
    const int room = std::max(0, width() - lead - bang - wave);
    const QString name = fm.elidedText(shownPiece(m_name), Qt::ElideRight, room);
    const int nameW = fm.horizontalAdvance(name);
    const QRect line(0, 0, width(), height());
    int x = 0;
    p.setPen(c.text);
    p.drawText(QRect(x, 0, lead, line.height()), Qt::AlignLeft | Qt::AlignVCenter, greetingLead);
    x += lead;
    p.setPen(c.accent);
    p.drawText(QRect(x, 0, nameW + 1, line.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    // Moves on by the measured width and not by the slightly wider rectangle, so the exclamation
    // mark follows the name without a gap.
    x += nameW;
    p.drawText(QRect(x, 0, bang + 1, line.height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("!"));
    x += bang;
    p.setPen(c.text);
    p.drawText(QRect(x, 0, wave + 4, line.height()), Qt::AlignLeft | Qt::AlignVCenter, greetingWave);
}

} // namespace kivo

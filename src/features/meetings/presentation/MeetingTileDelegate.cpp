/*
 * Measures and paints the meeting cards and day headings of a list. Measuring goes from cheap to
 * costly: an upper bound of a text's width is tried first, and the text is laid out only when the
 * bound cannot prove that it takes one line. Painting always lays the texts out and corrects the
 * row's height if the count differs. Bounds, layouts and heights are kept in the row's mutable
 * fields, while font measures, card frames and icons sit in static hashes shared by the delegates.
 * Those hashes have no lock, so all of this belongs to the GUI thread.
 */
#include "features/meetings/presentation/MeetingTileDelegate.h"

#include "core/async/Scheduler.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/TileListView.h"
#include "core/widgets/TextPaint.h"
#include "features/meetings/presentation/MeetingListModel.h"
#include "features/meetings/presentation/MeetingListView.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <cmath>

namespace kivo {

namespace {
constexpr int iconSize = 22;
constexpr int iconGap = 12;
constexpr int headingHeight = 40;
constexpr qreal radius = 14;

// The widest advance among the printable Latin-1 characters of a font, measured once per font.
qreal widestLatin1(const QFont &font)
{
    static QHash<QString, qreal> widest;
    const QString key = font.key();
    if (auto it = widest.constFind(key); it != widest.cend())
        return *it;
    const QFontMetricsF metrics(font);
    qreal most = 0;
    // Leaves out the control characters 0x7F to 0x9F, which widthBound refuses too; the two ranges
    // have to agree for the bound to hold.
    for (char16_t c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c >= 0xA0)
            most = std::max(most, metrics.horizontalAdvance(QChar(c)));
    widest.insert(key, most);
    return most;
}

// Text that lays out on one line when it fits: no line breaks in it.
bool oneLine(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// A bound this far under the column fits whatever kerning and shaping make of the text, as the
// wrapped text's own count takes its estimates.
bool surelyUnder(qreal bound, qreal column)
{
    // A bound of 100 needs a column wider than 100 * 1.06 + 2 = 108. Zero or less means that no
    // bound is known, and never passes.
    return bound > 0 && bound * 1.06 + 2 < column;
}

// The card frames and icons drawn, shared by every list of meetings: a screen built again paints
// its cards from the ones drawn for the last. Emptied as the application ends.
QHash<QString, QPixmap> &drawn(int which)
{
    // The array is never deleted, so no static destructor runs on it. The routine drops the
    // pixmaps while the application object is being destroyed, because a QPixmap must not outlive
    // it.
    static std::array<QHash<QString, QPixmap>, 2> *kept = [] {
        auto *hashes = new std::array<QHash<QString, QPixmap>, 2>;
        qAddPostRoutine([] {
            drawn(0).clear();
            drawn(1).clear();
        });
        return hashes;
    }();
    return (*kept)[std::size_t(which)];
}
QHash<QString, QPixmap> &drawnFrames()
{
    return drawn(0);
}
QHash<QString, QPixmap> &drawnIcons()
{
    return drawn(1);
}

} // namespace

MeetingTileDelegate::MeetingTileDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_title(textStyle(TextStyle::bodyLarge))
    , m_small(textStyle(TextStyle::bodySmall))
    , m_heading(textStyle(TextStyle::titleSmall))
{
    // Measured once per pair of fonts: every list builds its own delegate.
    struct Measures
    {
        qreal titleLine, smallLine, titleWidest, moment, separator, cancelled, soon;
        std::array<qreal, 256> titleAdvances;
    };
    static QHash<QString, Measures> known;
    const QString key = m_title.key() + QLatin1Char('|') + m_small.key();
    auto it = known.constFind(key);
    if (it == known.cend()) {
        const QFontMetricsF small(m_small);
        qreal digit = 0;
        // The widest digit stands for each digit, so the width of a date or time is bounded
        // whatever its numbers are.
        for (char16_t c = u'0'; c <= u'9'; ++c)
            digit = std::max(digit, small.horizontalAdvance(QChar(c)));
        // Each as a text of its own, as plainlyFits adds them up.
        const QFontMetricsF title(m_title);
        // Entries below 0x20 stay 0, which would make a text look too narrow; titlePlainlyFits
        // turns such characters away before it reads the table.
        std::array<qreal, 256> advances {};
        for (char16_t c = 0x20; c <= 0xFF; ++c)
            advances[c] = title.horizontalAdvance(QString(QChar(c)));
        // The widest of the three ways a day can begin: today, tomorrow, or a date of four digits
        // with its slash, comma and space.
        const qreal day = std::max({ small.horizontalAdvance(QStringLiteral("Hoy, ")),
            small.horizontalAdvance(QStringLiteral("Mañana, ")), 4 * digit + small.horizontalAdvance(QStringLiteral("/, ")) });
        // The values are matched to the fields of Measures by position, and most are plain qreal,
        // so a swapped pair would still build. The moment is the day part plus four digits and a
        // colon for the time.
        it = known.insert(key,
            { QFontMetricsF(m_title).lineSpacing(), small.lineSpacing(), widestLatin1(m_title),
                day + 4 * digit + small.horizontalAdvance(QLatin1Char(':')), small.horizontalAdvance(QStringLiteral(" · ")),
                small.horizontalAdvance(QStringLiteral("Cancelada")), small.horizontalAdvance(QStringLiteral("Empieza pronto")),
                advances });
    }
    m_titleLine = it->titleLine;
    m_smallLine = it->smallLine;
    m_titleWidest = it->titleWidest;
    m_momentWidth = it->moment;
    m_separatorWidth = it->separator;
    m_cancelledWidth = it->cancelled;
    m_soonWidth = it->soon;
    m_titleAdvances = it->titleAdvances;
}

// Adds up the title's own character advances, which is closer than counting each as the widest.
// Ten characters of 8 make 80, and 80 * 1.06 + 2 = 86.8 fits a column of 87. Empty texts, spaces
// at the ends and characters outside the table go to plainlyFits instead.
bool MeetingTileDelegate::titlePlainlyFits(const QString &text, qreal column) const
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return plainlyFits(text, m_title, column);
    qreal sum = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0xFF)
            return plainlyFits(text, m_title, column);
        sum += m_titleAdvances[u];
    }
    return surelyUnder(sum, column);
}

qreal MeetingTileDelegate::widthBound(const QString &text, const QFont &font)
{
    return widthBound(text, widestLatin1(font));
}

// Takes every character to be as wide as the widest: 20 characters at 15 give 300, which passes
// only in a column over 320. It returns 0, no bound, for an empty text, one with a space at either
// end, or one with a character that widest does not cover, line breaks included.
qreal MeetingTileDelegate::widthBound(const QString &text, qreal widest)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF)
            return 0;
    }
    return qreal(text.size()) * widest;
}

// Adds the widest moment, the name, two separators and the closing mark. Nothing in it depends on
// the clock, so the row can keep the bound while its subtitle changes from minute to minute. A
// name with line breaks gives 0, no bound.
qreal MeetingTileDelegate::subtitleBound(const Meeting &meeting) const
{
    const QString name = PlainLabel::capped(meeting.organizer.displayName);
    if (!oneLine(name))
        return 0;
    auto it = m_nameWidths.constFind(name);
    if (it == m_nameWidths.cend()) {
        // Emptied whole at 256 names, before the insert, so that the iterator used below stays
        // valid.
        if (m_nameWidths.size() >= 256)
            m_nameWidths.clear();
        it = m_nameWidths.insert(name, QFontMetricsF(m_small).horizontalAdvance(name));
    }
    // A meeting that is not cancelled may start soon at any moment.
    return m_momentWidth + m_separatorWidth + *it + m_separatorWidth + (meeting.cancelled ? m_cancelledWidth : m_soonWidth);
}

// Joins the parts with a dot, as in "Hoy, 10:30 · name · Empieza pronto". A new part or a longer
// wording must be added to subtitleBound as well, or rows would be measured too short.
QString MeetingTileDelegate::subtitle(const Meeting &meeting, const QDateTime &now)
{
    QStringList parts { dueLabel(meeting.startsAt, now), PlainLabel::capped(meeting.organizer.displayName) };
    if (meeting.cancelled)
        parts << QStringLiteral("Cancelada");
    if (meeting.isSoon(now))
        parts << QStringLiteral("Empieza pronto");
    return parts.join(QStringLiteral(" · "));
}

const QDateTime &MeetingTileDelegate::now() const
{
    const auto at = Scheduler::current().monotonic();
    // The clock is read again after a second, when nothing was read yet (a negative count), or
    // when the monotonic time went back. m_minute changes only here, together with m_now, so code
    // that uses it calls now() first.
    if (m_readAt.count() < 0 || at - m_readAt >= std::chrono::seconds(1) || at < m_readAt) {
        m_readAt = at;
        m_now = Scheduler::current().now();
        m_minute = m_now.toSecsSinceEpoch() / 60;
    }
    return m_now;
}

int MeetingTileDelegate::widthFor(const QStyleOptionViewItem &option) const
{
    // An option without a width, as a size request may carry, is measured at the viewport's width.
    return option.rect.width() > 0 ? option.rect.width() : m_view->viewport()->width();
}

qreal MeetingTileDelegate::textWidth(int width) const
{
    // The icon and its gap take 22 + 12 = 34 beside the padding. The floor of 40 keeps the column
    // positive in a very narrow list.
    return std::max<qreal>(40, width - 2 * padding - iconSize - iconGap);
}

void MeetingTileDelegate::setTexts(const MeetingListModel::Row &row) const
{
    setTitle(row);
    setSubtitle(row);
}

void MeetingTileDelegate::setTitle(const MeetingListModel::Row &row) const
{
    if (!row.texts)
        row.texts = std::make_unique<MeetingListModel::Row::Texts>();
    // Each text is shaped once and kept: other widths reuse a line that still fits.
    row.texts->title.setText(PlainLabel::capped(row.meeting.title));
}

void MeetingTileDelegate::setSubtitle(const MeetingListModel::Row &row) const
{
    // Called before the comparison below because it also brings m_minute up to date.
    const QDateTime &now = this->now();
    if (!row.texts)
        row.texts = std::make_unique<MeetingListModel::Row::Texts>();
    if (row.texts->subtitleMinute != m_minute) {
        row.texts->subtitle.setText(subtitle(row.meeting, now));
        row.texts->subtitleMinute = m_minute;
    }
}

// Tries three answers in order of cost: the bound kept in the row, the sum of the advances, then a
// real layout capped at two lines. The first two can only prove one line; failing them does not
// mean two.
int MeetingTileDelegate::titleLines(const MeetingListModel::Row &row, qreal column) const
{
    if (row.titleBound < 0)
        row.titleBound = widthBound(PlainLabel::capped(row.meeting.title), m_titleWidest);
    if (surelyUnder(row.titleBound, column))
        return 1;
    // A title not read yet whose advances plainly fit is one line, as its count would say, without
    // keeping a layout for it.
    if (!row.texts && titlePlainlyFits(PlainLabel::capped(row.meeting.title), column))
        return 1;
    setTitle(row);
    return row.texts->title.lineCount(m_title, column, 2);
}

int MeetingTileDelegate::subtitleLines(const MeetingListModel::Row &row, qreal column) const
{
    // A negative bound is not worked out yet, while 0 is a settled "no bound" and is not tried
    // again.
    if (row.subtitleBound < 0)
        row.subtitleBound = subtitleBound(row.meeting);
    if (surelyUnder(row.subtitleBound, column))
        return 1;
    setSubtitle(row);
    return row.texts->subtitle.lineCount(m_small, column, 2);
}

void MeetingTileDelegate::measure(const MeetingListModel::Row &row, int width) const
{
    // Called for m_minute, which the cache test needs fresh; the returned time is not used.
    now();
    if (row.cachedWidth == width && row.cachedMinute == m_minute)
        return;
    const qreal column = textWidth(width);
    // Most rows measured are never painted: a text plainly narrower than its column is not read.
    row.cachedHeight = heightOf(titleLines(row, column), subtitleLines(row, column));
    row.cachedWidth = width;
    row.cachedMinute = m_minute;
}

int MeetingTileDelegate::heightOf(int titleLines, int subtitleLines) const
{
    // With lines of 24 and 16, one of each gives 24 + 4 + 16 = 44, and a second title line makes
    // it 68. The 4 is the space paint leaves between title and subtitle, so both must change
    // together. The gap is part of the row's height but lies below the card.
    const qreal h = m_titleLine * titleLines + 4 + m_smallLine * subtitleLines;
    return int(std::ceil(std::max<qreal>(h, iconSize))) + 2 * padding + gap;
}

QPixmap MeetingTileDelegate::frame(int width, int height, bool soon, const AppPalette &colors, qreal dpr) const
{
    // Everything that alters the drawing is in the key; a new colour or size used below has to
    // join it, or a stale frame would be returned.
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6")
                            .arg(width)
                            .arg(height)
                            .arg(soon)
                            .arg(colors.surface.rgba())
                            .arg((soon ? colors.primary : colors.border).rgba())
                            .arg(dpr);
    QHash<QString, QPixmap> &frames = drawnFrames();
    if (auto it = frames.constFind(key); it != frames.cend())
        return *it;
    // Each as wide as its list: a few sizes and looks at a time.
    if (frames.size() >= 12)
        frames.clear();
    // Sized in device pixels, then drawn in logical ones: 400 by 80 at a ratio of 2 is a pixmap of
    // 800 by 160.
    QPixmap pix(QSize(width, height) * dpr);
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent); // the page shows around the card's corners and in its gap
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel centres a pen of width 1 on the pixel grid, keeping the border sharp and
    // inside the pixmap.
    const QRectF card = QRectF(0, 0, width, height).adjusted(0.5, 0.5, -0.5, -gap - 0.5);
    p.setPen(QPen(soon ? colors.primary : colors.border, soon ? 1.5 : 1));
    p.setBrush(colors.surface);
    p.drawRoundedRect(card, radius, radius);
    // Ended before the pixmap goes into the hash, since copying one that is still being painted on
    // makes a deep copy.
    p.end();
    frames.insert(key, pix);
    return pix;
}

QPixmap MeetingTileDelegate::icon(const QString &name, const QColor &color, qreal dpr) const
{
    const QString key = name + QLatin1Char('/') + QString::number(color.rgba()) + QLatin1Char('/') + QString::number(dpr);
    QHash<QString, QPixmap> &icons = drawnIcons();
    if (auto it = icons.constFind(key); it != icons.cend())
        return *it;
    // Clearing does not harm pixmaps already handed out: they are returned by value and share
    // their data.
    if (icons.size() >= 32)
        icons.clear();
    QPixmap pix = MaterialIcons::pixmap(name, color, iconSize, dpr);
    icons.insert(key, pix);
    return pix;
}

QSize MeetingTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const MeetingListModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    const auto &row = model->row(index.row());
    const int width = widthFor(option);
    if (row.heading)
        return { width, headingHeight };
    // The subtitle follows the clock ("Empieza pronto"): measured again once a minute.
    measure(row, width);
    return { width, row.cachedHeight };
}

void MeetingTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const MeetingListModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::paint(painter, option, index);
    const auto &row = model->row(index.row());
    const AppPalette colors = AppPalette::of(m_view);
    const QDateTime &now = this->now();
    const QRect &r = option.rect;
    painter->save();
    if (row.heading) {
        paintTileHeading(*painter, r, row.name, m_heading, colors);
        painter->restore();
        return;
    }
    // An entrance moves with every frame: the live clock, not the one kept for the texts.
    if (!tileEntrance(*painter, row.revealIndex, row.revealStart, Scheduler::current().now())) {
        painter->restore();
        return;
    }
    const Meeting &m = row.meeting;
    const bool soon = m.isSoon(now);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(r.topLeft(), frame(r.width(), r.height(), soon, colors, dpr));
    const QRectF card = QRectF(r).adjusted(0.5, 0.5, -0.5, -gap - 0.5);
    const auto *list = qobject_cast<const MeetingListView *>(m_view);
    // In a MeetingListView the ring also needs focus gained by keyboard; any other view shows it
    // on the focus state alone.
    if ((option.state & QStyle::State_HasFocus) && (!list || list->keyboardFocus())) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colors.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), radius, radius);
    }
    const QPointF iconAt(card.left() + padding, card.top() + padding);
    painter->drawPixmap(iconAt, icon(m.isVirtual ? QStringLiteral("videocam") : QStringLiteral("place"), colors.accent, dpr));

    // Brings cachedHeight to this width and minute, so the comparison below is with a current
    // value. It may leave the row without texts when the bounds were enough, hence setTexts before
    // they are read.
    measure(row, r.width());
    setTexts(row);
    WrappedText &title = row.texts->title;
    WrappedText &subtitleText = row.texts->subtitle;
    const qreal column = textWidth(r.width());
    const int painted = heightOf(int(title.lines(m_title, column, 2).size()), int(subtitleText.lines(m_small, column, 2).size()));
    if (painted != row.cachedHeight) {
        // The lines were counted off when the row was measured: measured again.
        row.cachedHeight = painted;
        // Queued, because a new layout must not start in the middle of painting. The row's width
        // and minute are already current, so the layout takes the corrected height from the cache
        // and does not measure it back to the old one.
        QMetaObject::invokeMethod(m_view, &QAbstractItemView::doItemsLayout, Qt::QueuedConnection);
    }
    const qreal x = iconAt.x() + iconSize + iconGap;
    qreal y = card.top() + padding;
    painter->setFont(m_title);
    painter->setPen(colors.text);
    const QFontMetricsF titleMetrics(m_title);
    const qreal titleLine = titleMetrics.lineSpacing();
    for (const ShapedLine &line : title.lines(m_title, column, 2)) {
        line.draw(*painter, QPointF(x, y));
        if (m.cancelled) {
            // Struck through along the line's own width.
            const qreal at = y + titleMetrics.ascent() - titleMetrics.strikeOutPos();
            painter->setPen(QPen(colors.text, std::max<qreal>(1.0, titleMetrics.lineWidth())));
            painter->drawLine(QPointF(x, at), QPointF(x + line.width(), at));
            // The strike's pen may be thicker; the text pen is put back for a second title line.
            painter->setPen(colors.text);
        }
        y += titleLine;
    }
    y += 4;
    painter->setFont(m_small);
    painter->setPen(colors.mutedText);
    const qreal smallLine = QFontMetricsF(m_small).lineSpacing();
    for (const ShapedLine &line : subtitleText.lines(m_small, column, 2)) {
        line.draw(*painter, QPointF(x, y));
        y += smallLine;
    }
    painter->restore();
}

} // namespace kivo

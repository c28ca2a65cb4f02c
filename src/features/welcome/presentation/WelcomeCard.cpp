/*
 * Draws the greeting card and places its three buttons, all in unscaled card units that one factor
 * shrinks to the widget's size. Texts are measured and cut once and kept together with the font
 * they were measured in; a different font lays them out again, and a new summary drops only the
 * two information lines. The height follows from the number of greeting lines, and painting and
 * button placement use the same spacings, so a change to one of them must be made in the others.
 * Clicks are only passed on to the callbacks: the card's pinned look changes through setPinned().
 */
#include "features/welcome/presentation/WelcomeCard.h"

#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "features/companion/domain/TimeOfDay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace kivo {

namespace {

constexpr qreal insetLeft = 14;
constexpr qreal insetTop = 8;
constexpr qreal insetRight = 8;
constexpr qreal insetBottom = 12;
constexpr qreal tinySize = 28;
// In unscaled units the body starts at 14 + 128 = 142 and the text of a line at 142 + 15 + 6 =
// 163; both end 8 + 6 = 14 before the card's right edge.
constexpr qreal bodyLeft = insetLeft + 128; // the mascot stands on the left
constexpr qreal bodyRight = WelcomeCard::cardWidth - insetRight - 6;
constexpr qreal bodyWidth = bodyRight - bodyLeft;
constexpr qreal pillHeight = 34;
constexpr qreal lineTextLeft = bodyLeft + 15 + 6; // after a line's icon
constexpr qreal lineTextRoom = bodyRight - lineTextLeft;

// The fonts are asked for at each use rather than stored, so a changed text style shows up as a
// difference from the font kept with the laid-out texts.
QFont brandFont()
{
    return textStyle(TextStyle::labelLarge, 700);
}
QFont greetingFont()
{
    return textStyle(TextStyle::titleMedium, 700);
}
QFont lineFont()
{
    return textStyle(TextStyle::bodySmall);
}
QFont pillFont()
{
    return textStyle(TextStyle::labelLarge, 700);
}
qreal lineHeight()
{
    // At least 15, the size of the icon drawn beside the text, so a small font cannot make the row
    // lower than its icon.
    return std::max<qreal>(15, std::ceil(QFontMetricsF(lineFont()).height()));
}

QFont scaled(QFont font, qreal scale)
{
    // Expects a font sized in pixels: pixelSize() is -1 for one sized in points, which would end
    // here as 1. The lower bound keeps setPixelSize() from getting zero at small scales.
    font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * scale))));
    return font;
}

} // namespace

// --- Buttons --------------------------------------------------------------------------------------

WelcomeButton::WelcomeButton(Kind kind, const QString &iconOrLabel, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_content(iconOrLabel)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // For the icon kinds the content is an icon's name, not wording for a reader, so text() stays
    // empty and the card sets their accessible names.
    if (kind == Kind::pill)
        setText(iconOrLabel);
}

void WelcomeButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WelcomeButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void WelcomeButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette colors = AppPalette::of(this);
    const QRectF r = rect();
    if (m_kind == Kind::pill) {
        QColor fill = AppTheme::filledButtonColor();
        // Pressed wins over hovered. A factor below 100 makes lighter() darken, so 90 gives a
        // darker fill and 110 a slightly brighter one.
        if (m_hovered || isDown())
            fill = fill.lighter(isDown() ? 90 : 110);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(Qt::white);
        // The button's geometry is already scaled and its painter is not, so font and icon sizes
        // are multiplied by the scale here.
        p.setFont(scaled(pillFont(), m_scale));
        p.drawText(r, Qt::AlignCenter, text());
    } else {
        if (m_hovered || isDown()) {
            QColor hover = colors.text;
            hover.setAlphaF(isDown() ? 0.14 : 0.08);
            p.setPen(Qt::NoPen);
            p.setBrush(hover);
            p.drawEllipse(r);
        }
        const qreal px = 16 * m_scale;
        if (m_kind == Kind::icon) {
            MaterialIcons::paint(p, r, m_content, colors.mutedText, px);
        } else {
            // The font has no outlined pin: the filled glyph's outline, stroked.
            QPainterPath glyph;
            const QFont font = MaterialIcons::font(px);
            // Converted from UCS-4, so a code point above U+FFFF becomes a proper surrogate pair.
            const QString ch = QString::fromUcs4(std::u32string(1, MaterialIcons::codepoint(m_content)).data(), 1);
            glyph.addText(0, 0, font, ch);
            const QFontMetricsF fm(font);
            const qreal advance = fm.horizontalAdvance(ch);
            // The path starts at the baseline, which must therefore sit below the centre by half
            // of ascent minus descent. With ascent 14 and descent 2 it lies 6 below, and the
            // glyph's box reaches 8 up and 8 down.
            const QPointF origin(r.center().x() - advance / 2, r.center().y() + (fm.ascent() - fm.descent()) / 2);
            // Moved for the glyph only: the focus ring below is drawn in the button's own place.
            p.save();
            p.translate(origin);
            p.setPen(QPen(colors.mutedText, 1.4 * m_scale));
            p.setBrush(Qt::NoBrush);
            p.drawPath(glyph);
            p.restore();
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(colors.primary, 1.5));
        p.setBrush(Qt::NoBrush);
        // One pixel inside the button, so the 1.5-pixel ring is not cut off at the widget's edge.
        const QRectF f = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.drawRoundedRect(f, f.height() / 2, f.height() / 2);
    }
}

// --- The card -------------------------------------------------------------------------------------

WelcomeCard::WelcomeCard(QString name, QDateTime now, std::optional<WelcomeSummary> summary, bool pinned,
    Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_now(std::move(now))
    , m_summary(std::move(summary))
    , m_pinned(pinned)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("welcomeCard"));
    m_pin = new WelcomeButton(WelcomeButton::Kind::icon, QStringLiteral("push_pin"), this);
    m_close = new WelcomeButton(WelcomeButton::Kind::icon, QStringLiteral("close"), this);
    m_close->setToolTip(QStringLiteral("Cerrar"));
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    m_activities = new WelcomeButton(WelcomeButton::Kind::pill, QStringLiteral("Ver actividades"), this);
    m_activities->setAccessibleName(QStringLiteral("Ver actividades"));
    // Calling an empty std::function throws, so each callback is tested first and may be left out.
    connect(m_pin, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onTogglePin)
            m_actions.onTogglePin();
    });
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
    connect(m_activities, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onViewActivities)
            m_actions.onViewActivities();
    });
    // These calls need all three buttons to exist: setPinned() gives the pin its look and names,
    // and setScale() passes the scale on and places them.
    setPinned(m_pinned);
    setScale(1.0);
    describe();
}

void WelcomeCard::setSummary(std::optional<WelcomeSummary> summary)
{
    if (summary == m_summary)
        return;
    m_summary = std::move(summary);
    // The greeting does not depend on the summary, so its layout is kept. The card's height does
    // not either, so new lines never resize it.
    m_lines.reset();
    describe();
    update();
}

void WelcomeCard::setPinned(bool pinned)
{
    m_pinned = pinned;
    // The words name what a click would do, while the glyph shows the present state: filled when
    // pinned, outlined when not.
    const QString tip = pinned ? QStringLiteral("Dejar de fijar") : QStringLiteral("Fijar");
    m_pin->setKind(pinned ? WelcomeButton::Kind::icon : WelcomeButton::Kind::outlinedIcon);
    m_pin->setToolTip(tip);
    m_pin->setAccessibleName(tip);
}

void WelcomeCard::setScale(qreal scale)
{
    // Never zero, because paintEvent() inverts this scale, and never above the natural size.
    m_scale = std::clamp<qreal>(scale, 0.1, 1.0);
    for (WelcomeButton *b : { m_pin, m_close, m_activities })
        b->setScale(m_scale);
    // Rounded up so the last fraction of a pixel is not cut. A size that stays the same sends no
    // resize event, hence the explicit place() below.
    setFixedSize(int(std::ceil(cardWidth * m_scale)), int(std::ceil(naturalHeight() * m_scale)));
    place();
    update();
}

QString WelcomeCard::greetingLead() const
{
    return QStringLiteral("¡") + timeOfDayGreeting(m_now) + QStringLiteral(", ");
}

QString WelcomeCard::shownName(const QString &name)
{
    const QString capped = PlainLabel::capped(name);
    return PlainLabel::needsIsolation(capped) ? PlainLabel::isolate(name) : capped;
}

std::vector<WelcomeCard::GreetingLine> WelcomeCard::layOutGreeting() const
{
    // The name is service text: capped and, where it could move the text around it, isolated;
    // never read as markup.
    const QString lead = greetingLead();
    const QString text = lead + shownName(m_name) + QStringLiteral("!");
    const QFont font = greetingFont();
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where possible and inside a word otherwise, so a long name without
    // spaces still wraps.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<std::pair<int, int>> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Measured in unscaled units, so the line breaks are the same at every scale.
        line.setLineWidth(bodyWidth);
        spans.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    std::vector<GreetingLine> out;
    const int leadLength = int(lead.size());
    // At most two lines are shown. One span: the whole text. Two: the first span, then the rest.
    // Three or more: the second line takes everything from its start on and is cut with an
    // ellipsis to the body's width.
    for (std::size_t i = 0; i < spans.size() && i < 2; ++i) {
        QString piece = text.mid(spans[i].first);
        if (i == 0 && spans.size() > 1)
            piece = text.mid(spans[0].first, spans[0].second);
        if (i == 1 && spans.size() > 2)
            piece = QFontMetricsF(font).elidedText(piece, Qt::ElideRight, bodyWidth);
        // Where the accent begins, counted from this line's start. With a lead of 15 characters,
        // the first line has 15; a second line starting at 20 has -5, which paintEvent() clamps to
        // 0, making it all accent.
        out.push_back({ piece, leadLength - spans[i].first });
    }
    return out;
}

const WelcomeCard::ShownGreeting &WelcomeCard::shownGreeting() const
{
    const QFont font = greetingFont();
    // The font is the only thing compared: a change to the name or the time would have to reset
    // m_greeting as well.
    if (!m_greeting || m_greeting->font != font)
        m_greeting = ShownGreeting { font, layOutGreeting() };
    return *m_greeting;
}

const WelcomeCard::ShownLines &WelcomeCard::shownLines() const
{
    const QFont font = lineFont();
    // Filled on first use, after setSummary() has dropped them, or when the font differs. The
    // strings are already cut to the width, so painting measures nothing again.
    if (!m_lines || m_lines->font != font) {
        m_lines = ShownLines { font,
            QFontMetricsF(font).elidedText(PlainLabel::capped(tasksLine()), Qt::ElideRight, lineTextRoom),
            shownMeetingLine() };
    }
    return *m_lines;
}

QStringList WelcomeCard::greetingLines() const
{
    QStringList lines;
    for (const GreetingLine &l : shownGreeting().lines)
        lines << l.text;
    return lines;
}

QString WelcomeCard::tasksLine() const
{
    return pendingTasksLabel(m_summary);
}

QString WelcomeCard::meetingLine() const
{
    return nextMeetingLabel(m_summary, m_now);
}

QString WelcomeCard::shownMeetingLine() const
{
    const QFontMetricsF fm(lineFont());
    if (m_summary && m_summary->meetingsLoaded && m_summary->nextMeetingTitle && m_summary->nextMeetingAt) {
        const QString time = QStringLiteral(" · ") + meetingTimeLabel(*m_summary->nextMeetingAt, m_now);
        // Only the title is shortened and the time stays whole: with room for 200 and a time 60
        // wide, the title gets 140. If not even "Ab…" would fit, the complete line is cut at its
        // end instead, as it is for the texts without a meeting.
        const qreal titleRoom = lineTextRoom - fm.horizontalAdvance(time);
        if (titleRoom >= fm.horizontalAdvance(QStringLiteral("Ab…")))
            return fm.elidedText(PlainLabel::capped(*m_summary->nextMeetingTitle), Qt::ElideRight, titleRoom) + time;
    }
    return fm.elidedText(PlainLabel::capped(meetingLine()), Qt::ElideRight, lineTextRoom);
}

int WelcomeCard::naturalHeight() const
{
    const qreal greeting = std::ceil(QFontMetricsF(greetingFont()).height()) * qreal(shownGreeting().lines.size());
    // From top to bottom in the order paintEvent() draws. The fixed parts add up to 104; with two
    // rows of 15 and two greeting lines of 22 the card is 104 + 30 + 44 = 178 high.
    const qreal h = insetTop + tinySize + greeting + 8 + lineHeight() + 4 + lineHeight() + 10 + pillHeight + insetBottom;
    return int(std::ceil(h));
}

QSize WelcomeCard::sizeHint() const
{
    return { int(std::ceil(cardWidth * m_scale)), int(std::ceil(naturalHeight() * m_scale)) };
}

void WelcomeCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void WelcomeCard::place()
{
    const qreal s = m_scale;
    auto at = [s](qreal x, qreal y, qreal w, qreal h) {
        return QRect(int(std::lround(x * s)), int(std::lround(y * s)), int(std::lround(w * s)), int(std::lround(h * s)));
    };
    const qreal closeX = cardWidth - insetRight - tinySize;
    m_close->setGeometry(at(closeX, insetTop, tinySize, tinySize));
    m_pin->setGeometry(at(closeX - 2 - tinySize, insetTop, tinySize, tinySize));
    // The label plus 16 on either side, at least 64 and at most the body's width: a label 100 wide
    // gives 132. It is measured with the unscaled font because at() applies the scale afterwards.
    const qreal pillWidth = std::max<qreal>(64, QFontMetricsF(pillFont()).horizontalAdvance(m_activities->text()) + 32);
    // Counted up from the natural height, not from height(), which is already scaled.
    const qreal pillY = naturalHeight() - insetBottom - pillHeight;
    m_activities->setGeometry(at(bodyLeft, pillY, std::min(pillWidth, bodyWidth), pillHeight));
}

void WelcomeCard::describe()
{
    setAccessibleName(QStringLiteral("Bienvenida"));
    // Uses the full lines rather than the shortened ones, so a screen reader gets the part of a
    // meeting's title that the ellipsis hides.
    setAccessibleDescription(greetingLead() + PlainLabel::capped(m_name) + QStringLiteral("! ") + tasksLine()
        + QStringLiteral(". ") + PlainLabel::capped(meetingLine()));
    place();
}

void WelcomeCard::paintEvent(QPaintEvent *event)
{
    // Most paints are a patch under something moving over the card (the mascot, the portal): a text
    // or icon wholly outside the patch is not drawn at all, as the clip would leave nothing of it.
    const QRectF patch = QTransform::fromScale(m_scale, m_scale).inverted().mapRect(QRectF(event->rect()));
    // The tested box runs from 8 left of the text to 8 past the card's right edge, and from half a
    // height above the row to half a height below it.
    auto touches = [&patch](qreal left, qreal top, qreal height) {
        // Room around each box for glyphs that reach past their line.
        return QRectF(left - 8, top - height / 2, cardWidth - left + 16, height * 2).intersects(patch);
    };
    const ShownGreeting &greetingShown = shownGreeting();
    const ShownLines &text = shownLines();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(m_scale, m_scale);
    const AppPalette colors = AppPalette::of(this);

    // "KIVO BOT", the second word in the accent colour.
    const QFont brand = brandFont();
    const QFontMetricsF brandMetrics(brand);
    p.setFont(brand);
    const QRectF header(insetLeft, insetTop, 200, tinySize);
    if (touches(header.left(), header.top(), header.height())) {
        const QString kivo = QStringLiteral("KIVO ");
        p.setPen(colors.text);
        p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, kivo);
        p.setPen(colors.accent);
        // Shifted by the width of the first word with its trailing space, so the two colours read
        // as one text.
        p.drawText(header.adjusted(brandMetrics.horizontalAdvance(kivo), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("BOT"));
    }

    // The greeting, in our colour up to the name and in the accent from there.
    const QFont greeting = greetingFont();
    const QFontMetricsF gm(greeting);
    const qreal gh = std::ceil(gm.height());
    p.setFont(greeting);
    qreal y = insetTop + tinySize;
    for (const GreetingLine &line : greetingShown.lines) {
        if (!touches(bodyLeft, y, gh)) {
            // A skipped line still takes its height, or everything below it would move up in a
            // partial repaint.
            y += gh;
            continue;
        }
        // Negative means the name began on an earlier line and this one is all accent; a value
        // past the end means it is still all lead.
        const int split = std::clamp(line.accentFrom, 0, int(line.text.size()));
        const QString plain = line.text.left(split);
        const QString accent = line.text.mid(split);
        const qreal baseline = y + gm.ascent();
        p.setPen(colors.text);
        p.drawText(QPointF(bodyLeft, baseline), plain);
        p.setPen(colors.accent);
        p.drawText(QPointF(bodyLeft + gm.horizontalAdvance(plain), baseline), accent);
        y += gh;
    }

    // The two lines: icon, 6 pixels, text cut with an ellipsis.
    const QFont body = lineFont();
    const qreal lh = lineHeight();
    // Skipping a row draws nothing, but y is moved on outside the lambda, so the next row keeps
    // its place.
    auto drawLine = [&](qreal top, const char *icon, const QString &shown) {
        if (!touches(bodyLeft, top, lh))
            return;
        MaterialIcons::paint(p, QRectF(bodyLeft, top, 15, lh), QString::fromLatin1(icon), colors.accent, 15);
        p.setFont(body);
        p.setPen(colors.text);
        p.drawText(QRectF(lineTextLeft, top, lineTextRoom, lh), Qt::AlignLeft | Qt::AlignVCenter, shown);
    };
    // y is now below the last greeting line. This 8 and the 4 between the rows are the same gaps
    // naturalHeight() counts.
    y += 8;
    drawLine(y, "task_alt", text.tasks);
    y += lh + 4;
    drawLine(y, "event", text.meeting);
}

} // namespace kivo

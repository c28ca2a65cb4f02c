/*
 * Builds and runs one conversation: header, message list and composer. The thread provider's
 * states arrive in follow, which shows a loading, error or data page and hands the messages to the
 * ThreadListModel; ThreadListView paints them through BubbleDelegate, which takes its sizes from
 * layoutOf and caches them. Photos come from MessagePhotos, whose changed signal goes through the
 * model's touch and leads to a new layout. Sending text and sending a photo are coroutines under
 * one m_busy flag, and both check after a suspension that the view still exists. A sent message is
 * not added here: it shows when the provider brings a new state.
 */
#include "features/messages/presentation/ThreadView.h"

#include "core/async/Launch.h"
#include "core/async/Scheduler.h"
#include "core/kit/BusySubmit.h"
#include "core/motion/AppMotion.h"
#include "core/motion/TimedAnimation.h"
#include "core/network/ApiFailure.h"
#include "core/platform/FileAccess.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/ShapedText.h"
#include "core/widgets/SnackBarHost.h"
#include "core/widgets/TextPaint.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"
#include "features/messages/presentation/MessagePhotos.h"
#include "features/messages/presentation/PhotoViewer.h"
#include "features/messages/presentation/ThreadListModel.h"
#include "features/tasks/domain/TaskLabels.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <cmath>

namespace kivo {

// Passed to failureMessage both when the thread fails to load and when a send succeeds but the
// reload after it does not.
const QString ThreadView::loadFailureText = QStringLiteral("No se pudo cargar la conversación.");
const QString ThreadView::photoPickFailureText = QStringLiteral("No se pudo abrir la foto.");

namespace {

constexpr int sideMargin = 16;
// The widest a bubble gets, its padding included, so the text has at most 360 - 2 * 10 = 340 px.
constexpr int bubbleMax = 360;
constexpr int padding = 10;
constexpr int spacing = 8;
constexpr int bodyCap = 4000; // what the composer lets one write
// Given to counting and wrapping alike, because the height of a measured row must match that of
// the painted one.
constexpr int maxBodyLines = 400;
constexpr std::chrono::milliseconds fadeDuration { 220 };

QFont bodyFont() { return textStyle(TextStyle::bodyMedium); }
QFont timeFont() { return fontOf(11); }

// The bubble's fonts and their line heights, looked up once while the application's font stays:
// a row is measured thousands of times as often as the font changes.
struct BubbleFonts
{
    QFont application, body, time;
    qreal bodyLine = 0;
    int timeLine = 0;

    static const BubbleFonts &current()
    {
        // One shared instance, refreshed in place: a reference handed out earlier shows the new
        // values after a font change. There is no lock, so it belongs to the GUI thread.
        static BubbleFonts fonts;
        const QFont application = QGuiApplication::font();
        // bodyLine starts at 0, which forces the first lookup; later ones need a changed
        // application font.
        if (fonts.bodyLine <= 0 || application != fonts.application) {
            fonts.application = application;
            fonts.body = bodyFont();
            fonts.time = timeFont();
            fonts.bodyLine = QFontMetricsF(fonts.body).height();
            fonts.timeLine = lineHeightOf(fonts.time);
        }
        return fonts;
    }
};

QString timeText(const ChatMessage &m)
{
    return ThreadView::timeLineOf(m);
}

// Where the parts of one bubble go, relative to the row's top left corner.
struct Geometry
{
    // A part the message lacks stays a null rectangle: layoutOf skips it when aligning, and no
    // point lies inside it when the mouse is tested.
    QRect bubble, photo, body, time;
    QStringList lines;
    QString timeText; // fit to its line
    // Laid out once, for painting; none for a row only measured (an empty one still allocates).
    std::optional<ShapedLine> shapedTime;
    // Includes the gap below the bubble, so the rows need no spacing from the view.
    int height = 0;
};

// The bodies a list has wrapped at one width, each with the lines it shows (isolated) and the
// widest of them once it was painted: the same words come in message after message ("Vale",
// "Ok"), and each time laying them out shapes them again (an emoji's picture decoded each time).
struct WrappedBodies
{
    struct Body
    {
        QStringList lines;
        int widest = -1; // -1: not measured yet
    };
    int width = -1;
    QFont font;
    QHash<QString, Body> bodies;

    // The reference points into the hash and holds until the next call, which may insert or clear.
    // A new body comes back without lines and with widest at -1, which layoutOf reads as still to
    // be wrapped and measured. One width and one font are held at a time, and past 2048 bodies
    // everything is dropped, not just the oldest.
    Body &of(const QString &body, const QFont &bodyFont, int inner)
    {
        if (width != inner || font != bodyFont || bodies.size() > 2048) {
            width = inner;
            font = bodyFont;
            bodies.clear();
        }
        return bodies[body];
    }
};

// Without full, only the height is sure (enough for a row that is measured, not painted): a body
// that plainly fits on one line is not laid out, nor is the time line.
Geometry layoutOf(const ChatMessage &m, const MessagePhotos::Photo *photo, int width, bool full, WrappedBodies &wrapped)
{
    Geometry g;
    // A 400 px row gives min(360, 368) = 360 and an inner width of 340; a 300 px row gives 268 and
    // 248. Below 112 px the floor of 80 takes over, which keeps the inner width at 60 instead of
    // letting it shrink to nothing.
    const int maxWidth = std::max(80, std::min(bubbleMax, width - 2 * sideMargin));
    const int inner = maxWidth - 2 * padding;
    int contentWidth = 0;
    // y runs down the bubble from its top padding. A one-line body 20 px high over a 14 px time
    // line ends at 10 + 20 + 4 + 14 + 10 = 58, and the row is 66 px high with the gap below.
    int y = padding;
    if (m.hasPhoto) {
        const int w = std::min(MessagePhotos::bubbleWidth, inner);
        // Until the photo is ready or has failed its place is 170 px high, so the row changes size
        // when the photo arrives. A ready thumbnail gives its logical height, scaled as the width
        // is: 400 pixels at a device ratio of 2 make 200, or 100 when w is half of bubbleWidth.
        int h = 170;
        if (photo && photo->state == MessagePhotos::State::failed)
            h = 80;
        else if (photo && photo->state == MessagePhotos::State::ready)
            h = std::max(1, int(photo->thumbnail.height() / photo->thumbnail.devicePixelRatio() * w / MessagePhotos::bubbleWidth));
        g.photo = QRect(0, y, w, h);
        contentWidth = w;
        y += h;
    }
    const BubbleFonts &fonts = BubbleFonts::current();
    const QFont &font = fonts.body;
    if (!m.body.isEmpty()) {
        if (m.hasPhoto)
            y += 6;
        const QString body = m.body.size() > bodyCap ? m.body.left(bodyCap) + QStringLiteral("…") : m.body;
        // A row only measured counts its lines where the count is sure; only a painted one needs them.
        int lineCount = full ? -1 : countedLines(body, font, inner, maxBodyLines);
        // Where counting is not sure, a body laid out before at this width tells ("Vale", "Ok"
        // come again and again).
        static struct
        {
            int width = -1;
            QFont font;
            QHash<QString, int> lines;
        } laidOut;
        // Shared by all delegates, while wrapped belongs to one of them, and it keeps line counts
        // without the lines. A count is true for one width and one font, so a change of either
        // empties it, as does growing past 2048 bodies.
        if (laidOut.width != inner || laidOut.font != font || laidOut.lines.size() > 2048) {
            laidOut.width = inner;
            laidOut.font = font;
            laidOut.lines.clear();
        }
        // A painted row skips this, because it needs the lines themselves and not their number.
        if (lineCount < 0 && !full)
            lineCount = laidOut.lines.value(body, -1);
        int w = 0;
        // Reached by painted rows, and by measured ones whose count is still unknown. Both leave
        // the lines in wrapped, so a body wrapped for measuring need not be wrapped again when it
        // is painted at the same width.
        if (lineCount < 0) {
            WrappedBodies::Body &known = wrapped.of(body, font, inner);
            if (known.lines.isEmpty()) {
                known.lines = wrapLines(body, font, inner, maxBodyLines);
                // Direction controls inside a line cannot reorder what stands around it. A line
                // of left-to-right text needs no marks, whose fallback font's taller line would
                // move it within its own.
                for (QString &line : known.lines)
                    if (PlainLabel::needsIsolation(line))
                        line = QChar(0x2068) + line + QChar(0x2069);
            }
            g.lines = known.lines;
            lineCount = int(g.lines.size());
            laidOut.lines.insert(body, lineCount);
            // The width is taken for painted rows, once per body, and after the marks were added,
            // so it belongs to the very strings that are drawn.
            if (full && known.widest < 0) {
                const QFontMetrics fm(font);
                known.widest = 0;
                for (const QString &line : g.lines)
                    known.widest = std::max(known.widest, fm.horizontalAdvance(line));
            }
            if (full)
                w = known.widest;
        }
        // One pixel over the measured width, capped at the inner width. A row only measured
        // arrives here with w at 0, so its body is 1 px wide and its rectangles must not be used
        // for drawing or hit tests.
        w = std::min(inner, w + 1);
        // As tall as the lines are painted: each takes the font's whole line.
        const int h = int(std::ceil(qreal(lineCount) * fonts.bodyLine));
        g.body = QRect(0, y, w, h);
        contentWidth = std::max(contentWidth, w);
        y += h;
    }
    y += 4;
    int tw = 0;
    if (full) {
        const QFontMetrics tm(fonts.time);
        const QString time = timeText(m);
        // The time line is cut only when it is wider than the inner width; otherwise tw is one
        // pixel more than the text needs and eliding leaves it whole.
        tw = std::min(inner, tm.horizontalAdvance(time) + 1);
        g.timeText = tm.elidedText(time, Qt::ElideRight, tw);
        g.shapedTime = ShapedLine::of(g.timeText, fonts.time, 1e9);
    }
    const int timeHeight = fonts.timeLine;
    g.time = QRect(0, y, tw, timeHeight);
    contentWidth = std::max(contentWidth, tw);
    y += timeHeight + padding;
    const int bubbleWidth = contentWidth + 2 * padding;
    // Own messages stand at the right: in a 400 px row a 120 px bubble starts at 400 - 16 - 120 =
    // 264, and a received one starts at 16.
    const int left = m.mine ? width - sideMargin - bubbleWidth : sideMargin;
    g.bubble = QRect(left, 0, bubbleWidth, y);
    // Inside, everything stands at the right edge.
    const int right = left + bubbleWidth - padding;
    // The parts stood at x = 0 until the bubble's width was known. QRect counts its right edge as
    // the last pixel inside, hence right - 1: a 120 px bubble at 264 gives right = 374, and its
    // parts end on pixel 373.
    for (QRect *r : { &g.photo, &g.body, &g.time })
        if (!r->isNull())
            r->moveRight(right - 1);
    g.height = y + spacing;
    return g;
}

// Paints the rows and answers their sizes from one cache of layouts. The caches are mutable
// because the delegate methods Qt calls are const. Text and photos are drawn directly, and a
// widget is made just for a body the reader selects in.
class BubbleDelegate : public QStyledItemDelegate
{
public:
    BubbleDelegate(ThreadListModel *model, MessagePhotos *photos, TimedAnimation *clock, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model), m_photos(photos), m_clock(clock)
    { }

    // Laid out once per message, width and photo state: painting and scrolling only look it up.
    // Without full, measured only (see layoutOf).
    const Geometry &geometry(const QModelIndex &index, int width, bool full = true) const
    {
        // The returned reference lives in m_cache and holds until the next call that has to lay a
        // row out, so a caller must finish with it or copy it before asking for another row.
        const ChatMessage &m = m_model->at(index.row());
        const MessagePhotos::Photo *photo = m.hasPhoto ? m_photos->find(m.id) : nullptr;
        const int photoState = photo ? int(photo->state) : -1;
        const int photoHeight = photo ? photo->thumbnail.height() : 0;
        // The day changes only the time line's text, which a row only measured does not have: the
        // clock is read for the rows painted, not for every row measured.
        const QDate today = full ? Scheduler::current().now().date() : QDate();
        // There is one entry per message id. A full entry also answers a measurement, but a
        // measured one is laid out again once its row is painted. The photo's state and height are
        // compared because an arriving photo resizes its bubble, and read and body because a
        // reload can change them under the same id.
        auto it = m_cache.find(m.id);
        if (it != m_cache.end() && it->width == width && it->photoState == photoState && it->photoHeight == photoHeight
            && (!full || it->day == today) && it->read == m.read && it->body == m.body && (it->full || !full))
            return it->geometry;
        // The bound follows the thread: up to 64 rows the cache is emptied past 256 entries, with
        // 1000 rows past 4000. Emptying comes before the insert, so the entry about to be returned
        // is not lost.
        if (m_cache.size() > 4 * std::max(64, m_model->rowCount()))
            m_cache.clear();
        Cached c { width, photoState, photoHeight, today, m.read, m.body, full, layoutOf(m, photo, width, full, m_wrapped) };
        return m_cache.insert(m.id, std::move(c))->geometry;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast is unchecked, so this delegate must be used with a QListView. Height alone is
        // read from the geometry, as the widths of a measured row are not final.
        const int width = option.widget ? static_cast<const QListView *>(option.widget)->viewport()->width() : option.rect.width();
        return { width, geometry(index, width, false).height };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ChatMessage &m = m_model->at(index.row());
        // Asked for while painting, so that measuring a long thread does not request the photos of
        // all its rows.
        if (m.hasPhoto)
            m_photos->need(m.id);
        const Geometry &g = geometry(index, option.rect.width());
        const AppPalette pal = AppPalette::of(option.widget);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->translate(option.rect.topLeft());
        const auto start = m_model->fadeStart(m.id);
        const auto duration = AppMotion::of(fadeDuration);
        if (start.count() >= 0 && duration.count() > 0) {
            // The opacity follows from the clock at each paint: 110 ms into a 220 ms fade gives
            // 0.5. From 1 on it is left at full, and a start later than the clock's reading gives
            // a negative value, which is held at 0.
            const double t = double((m_clock->clockNow() - start).count()) / double(duration.count());
            if (t < 1.0)
                p->setOpacity(std::max(0.0, t));
        }
        QColor fill = m.mine ? pal.primary : pal.surfaceAlt;
        if (m.mine)
            fill.setAlphaF(0.85f);
        const QColor ink = m.mine ? QColor(Qt::white) : pal.text;
        fillRounded(*p, g.bubble, fill, 12);
        if (m.hasPhoto) {
            const MessagePhotos::Photo *photo = m_photos->find(m.id);
            if (photo && photo->state == MessagePhotos::State::ready) {
                p->drawPixmap(g.photo.topLeft(), roundedPhoto(m.id, *photo, g.photo.size(), p->device()));
            } else {
                QPainterPath clip;
                clip.addRoundedRect(g.photo, 8, 8);
                // This inner save and its restore confine the clip to the placeholder; without
                // them the body and the time, painted next, would be cut away.
                p->save();
                p->setClipPath(clip);
                QColor box = pal.background;
                box.setAlphaF(0.35f);
                p->fillRect(g.photo, box);
                if (photo && photo->state == MessagePhotos::State::failed) {
                    p->setPen(ink);
                    p->setFont(textStyle(TextStyle::bodySmall));
                    p->drawText(g.photo.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap,
                        QStringLiteral("No se pudo cargar la foto"));
                } else {
                    const QRectF spin(g.photo.center().x() - 11, g.photo.center().y() - 11, 22, 22);
                    p->setPen(QPen(pal.accent, 2, Qt::SolidLine, Qt::RoundCap));
                    p->setBrush(Qt::NoBrush);
                    // Angles count in sixteenths of a degree, and a negative span runs clockwise:
                    // three quarters of a turn from twelve o'clock.
                    p->drawArc(spin, 90 * 16, -270 * 16);
                }
                p->restore();
            }
        }
        // The selectable copy has a transparent background, so painting the body beneath it would
        // show the text twice.
        if (!g.lines.isEmpty() && !hidesBody(m.id)) {
            p->setPen(ink);
            paintLines(*p, g.body, g.lines, bodyFont(), Qt::AlignLeft);
        }
        QColor timeInk = ink;
        timeInk.setAlphaF(0.75f);
        p->setPen(timeInk);
        p->setFont(timeFont());
        // Placed from the right edge, using the shaped width and not the rounded one: in a 41 px
        // rectangle at x = 50, a text 40.2 px wide starts at 50.8.
        if (g.shapedTime)
            g.shapedTime->draw(*p, QPointF(g.time.left() + g.time.width() - g.shapedTime->width(), g.time.top()));
        p->restore();
    }

    // A ready photo with its rounded corners, cut once per message and size.
    const QPixmap &roundedPhoto(const QString &id, const MessagePhotos::Photo &photo, QSize size, QPaintDevice *device) const
    {
        const qreal dpr = device ? device->devicePixelRatioF() : 1.0;
        auto it = m_photoCuts.find(id);
        // cacheKey changes with the image's contents, so a replaced thumbnail is cut afresh, as is
        // a new size or device ratio. The entries go by id, so the new cut takes the place of the
        // old one.
        if (it != m_photoCuts.end() && it->size == size && it->dpr == dpr && it->source == photo.thumbnail.cacheKey())
            return it->pixmap;
        if (m_photoCuts.size() > 256)
            m_photoCuts.clear();
        // Made in device pixels, 200 x 150 at a ratio of 1.5 becoming 300 x 225, and then given
        // that ratio so the painter below can work in the bubble's own units.
        QPixmap pm(size * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        q.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRect(QPoint(0, 0), size), 8, 8);
        q.setClipPath(clip);
        q.drawImage(QRect(QPoint(0, 0), size), photo.thumbnail);
        // The painter ends before the pixmap is copied into the cache, because a pixmap should not
        // be copied while one is active on it.
        q.end();
        return m_photoCuts.insert(id, PhotoCut { size, dpr, photo.thumbnail.cacheKey(), pm })->pixmap;
    }

    // Whether a selectable copy lies over the body now.
    bool hidesBody(const QString &id) const
    {
        // A deleted copy leaves a null pointer under its id. That counts as no copy, so the body
        // is painted again.
        const auto it = m_selectable.constFind(id);
        return it != m_selectable.cend() && !it->isNull();
    }

    // The selectable copy of a body laid over the bubble while the reader selects in it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const ChatMessage &m = m_model->at(index.row());
        auto *label = new QLabel(parent);
        label->setObjectName(QStringLiteral("selectableBody"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setFont(bodyFont());
        // Cut as in layoutOf, so the copy holds the same text as the bubble; a body longer than
        // the composer allows ends in an ellipsis in both.
        label->setText(m.body.size() > bodyCap ? m.body.left(bodyCap) + QStringLiteral("…") : m.body);
        const QColor ink = m.mine ? QColor(Qt::white) : AppPalette::of(parent).text;
        label->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: %1; }").arg(ink.name()));
        // Tracked by a guarded pointer, not a signal: the body shows again once the copy is gone,
        // whichever of the two goes first.
        for (auto it = m_selectable.begin(); it != m_selectable.end();)
            it = it->isNull() ? m_selectable.erase(it) : std::next(it);
        m_selectable.insert(m.id, label);
        return label;
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Copied and not held by reference, so it does not depend on what happens to the cache
        // afterwards.
        const Geometry g = geometry(index, option.rect.width());
        editor->setGeometry(g.body.translated(option.rect.topLeft()).adjusted(0, 0, 2, 0));
    }
    // The copy is filled once, by createEditor, and is read-only: nothing is loaded into it later,
    // and nothing is written back to the model.
    void setEditorData(QWidget *, const QModelIndex &) const override { }
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }

private:
    ThreadListModel *m_model;
    MessagePhotos *m_photos;
    TimedAnimation *m_clock;
    mutable QHash<QString, QPointer<QWidget>> m_selectable;
    struct PhotoCut
    {
        QSize size;
        qreal dpr;
        qint64 source;
        QPixmap pixmap;
    };
    mutable QHash<QString, PhotoCut> m_photoCuts;
    // A layout with the inputs it was made from, which geometry compares. A photoState of -1
    // stands for no photo record, and day is a null date when the row was only measured.
    struct Cached
    {
        int width;
        int photoState;
        int photoHeight;
        QDate day;
        bool read;
        QString body;
        bool full;
        Geometry geometry;
    };
    mutable QHash<QString, Cached> m_cache;
    mutable WrappedBodies m_wrapped;
};

} // namespace

// An own message gets the label followed by its read or sent mark, a received one the label alone.
// The label is worked out against the present time, which is why the delegate keeps the day with a
// painted layout.
QString ThreadView::timeLineOf(const ChatMessage &m)
{
    QString t = dueLabel(m.createdAt, Scheduler::current().now());
    if (m.mine)
        t += m.read ? QStringLiteral(" · Leído") : QStringLiteral(" · Enviado");
    return t;
}

ThreadListView::ThreadListView(ThreadListModel *model, MessagePhotos *photos, QWidget *parent)
    : LazyListView(parent), m_model(model), m_photos(photos), m_frames(new TimedAnimation(this))
{
    setObjectName(QStringLiteral("threadList"));
    setModel(model);
    setItemDelegate(new BubbleDelegate(model, photos, m_frames, this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Copies for selecting are opened by mousePressEvent through openPersistentEditor, not by a
    // trigger of the view.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    // See-through, as the page around it.
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    verticalScrollBar()->setSingleStep(24);
    // The animated value itself is not used: each tick repaints the viewport, and the delegate
    // works out the opacity from the clock.
    connect(m_frames, &TimedAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
    // Two pixels of slack: with a maximum of 1000, a value of 998 still counts as the bottom and
    // 997 does not.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this](int v) { m_followBottom = v >= verticalScrollBar()->maximum() - 2; });
    // When the range grows the value stays put, so m_followBottom still tells how it stood against
    // the old maximum. A reader at 1000 of 1000 is moved to 1060 when a message adds 60 px; one
    // who had scrolled up is left in place.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_followBottom)
            verticalScrollBar()->setValue(max);
    });
    // A changed row may have a new height, as when its photo arrives, so the rows are laid out
    // again and not just repainted.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { scheduleDelayedItemsLayout(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, &ThreadListView::animateFades);
    connect(model, &QAbstractItemModel::modelReset, this, &ThreadListView::animateFades);
    // Sent through the model so that a photo takes the same dataChanged path as a changed message;
    // touch ignores an id that is not in the thread.
    connect(photos, &MessagePhotos::changed, this, [this](const QString &id) { m_model->touch(id); });
}

void ThreadListView::animateFades()
{
    const auto duration = AppMotion::of(fadeDuration);
    if (duration.count() <= 0)
        return;
    // One frame longer than the fade, so that a tick falls after its end and the bubbles are left
    // painted at full opacity.
    m_frames->setDuration(duration + TimedAnimation::frameInterval);
    m_frames->start();
}

// visualRect gives the row in viewport coordinates and the bubble is relative to the row's corner,
// hence the shift. The unchecked cast holds as long as the delegate set in the constructor stays
// in place. photoRect and bodyRect work the same way, and a part the message lacks comes back
// empty.
QRect ThreadListView::bubbleRect(int row) const
{
    const QRect r = visualRect(m_model->index(row));
    auto *d = static_cast<BubbleDelegate *>(itemDelegate());
    return d->geometry(m_model->index(row), r.width()).bubble.translated(r.topLeft());
}

QRect ThreadListView::photoRect(int row) const
{
    const QRect r = visualRect(m_model->index(row));
    auto *d = static_cast<BubbleDelegate *>(itemDelegate());
    return d->geometry(m_model->index(row), r.width()).photo.translated(r.topLeft());
}

QRect ThreadListView::bodyRect(int row) const
{
    const QRect r = visualRect(m_model->index(row));
    auto *d = static_cast<BubbleDelegate *>(itemDelegate());
    return d->geometry(m_model->index(row), r.width()).body.translated(r.topLeft());
}

// Takes the place of the base class's press handling. A press on a ready photo is just remembered,
// for the release to judge. A press on a body opens its selectable copy, and one outside the
// selected row closes the copy that is open.
void ThreadListView::mousePressEvent(QMouseEvent *event)
{
    m_pressedPhoto.clear();
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const ChatMessage &m = m_model->at(index.row());
        if (m.hasPhoto && photoRect(index.row()).contains(at)) {
            const MessagePhotos::Photo *photo = m_photos->find(m.id);
            if (photo && photo->state == MessagePhotos::State::ready)
                m_pressedPhoto = m.id;
        } else if (!m.body.isEmpty() && bodyRect(index.row()).contains(at) && m_selecting != index) {
            // The body becomes selectable text in place: one at a time, never one widget per message.
            if (m_selecting.isValid())
                closePersistentEditor(m_selecting);
            m_selecting = index;
            openPersistentEditor(index);
            if (QWidget *editor = indexWidget(index)) {
                // The press that opened the copy is passed on to it, with the position mapped to
                // its own coordinates, so the same drag can start selecting without a second
                // press.
                QMouseEvent forwarded(event->type(), editor->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                    event->button(), event->buttons(), event->modifiers());
                QCoreApplication::sendEvent(editor, &forwarded);
            }
            event->accept();
            return;
        }
    }
    if (m_selecting.isValid() && m_selecting != index) {
        closePersistentEditor(m_selecting);
        m_selecting = QPersistentModelIndex();
    }
    event->accept();
}

// A click counts when press and release fall on the same photo. Ids are compared and not rows,
// because a reload between the two may move the message.
void ThreadListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!m_pressedPhoto.isEmpty() && index.isValid() && m_model->at(index.row()).id == m_pressedPhoto
        && photoRect(index.row()).contains(at))
        emit photoClicked(m_pressedPhoto);
    m_pressedPhoto.clear();
    event->accept();
}

void ThreadListView::updateGeometries()
{
    QListView::updateGeometries();
    // A short thread stands at the bottom: the room it does not fill stays free above it.
    const int rows = m_model->rowCount();
    // bottom() is the last pixel of the last row, hence the + 1. In a view 600 px high, 200 px of
    // content leave 400 free above, and 900 px leave 0.
    const int content = rows > 0 ? rectForIndex(m_model->index(rows - 1)).bottom() + 1 : 0;
    const int room = std::max(0, contentsRect().height() - content);
    // Setting the margins resizes the viewport, which leads back into this method; the comparison
    // ends that round. room is taken from contentsRect, which the viewport margins do not change.
    if (room != m_roomAbove) {
        m_roomAbove = room;
        setViewportMargins(0, room, 0, 0);
    }
}

void ThreadListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Bubble heights follow the width.
    scheduleDelayedItemsLayout();
}

// With an onBack the header gets a back button that calls it; with an empty one a small space
// stands there instead. The model and the photos belong to this view and not to a page in m_body,
// so a list built again after an error finds them still filled. The list itself is made by follow.
ThreadView::ThreadView(ProviderContainer &container, Conversation conversation, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_conversation(std::move(conversation))
    , m_onBack(std::move(onBack))
    , m_model(new ThreadListModel(this))
    , m_photos(new MessagePhotos(container, devicePixelRatioF(), this))
    , m_body(new CrossFadeStack(this))
    , m_clock(new TimedAnimation(this))
{
    setObjectName(QStringLiteral("threadView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 16, 8);
    header->setSpacing(4);
    if (m_onBack) {
        auto *back = new IconButton(QStringLiteral("arrow_back"), this);
        back->setObjectName(QStringLiteral("back"));
        back->setToolTip(QStringLiteral("Volver"));
        back->setAccessibleName(QStringLiteral("Volver"));
        connect(back, &QAbstractButton::clicked, this, [this] {
            if (m_onBack)
                m_onBack();
        });
        header->addWidget(back);
        m_back = back;
    } else {
        header->addSpacing(8);
    }
    auto *name = new PlainLabel(m_conversation.displayName, PlainLabel::Lines::single, this);
    name->setObjectName(QStringLiteral("threadName"));
    name->setFont(textStyle(TextStyle::titleMedium, 600));
    name->setMinimumHeight(40);
    header->addWidget(name, 1);
    column->addLayout(header);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppPalette::of(this).border.name()));
    column->addWidget(divider);
    column->addWidget(m_body, 1);

    auto *composer = new QHBoxLayout;
    composer->setContentsMargins(8, 8, 12, 10);
    composer->setSpacing(8);
    auto *photo = new IconButton(QStringLiteral("image"), this);
    photo->setObjectName(QStringLiteral("sendPhoto"));
    photo->setToolTip(QStringLiteral("Enviar una foto"));
    photo->setAccessibleName(QStringLiteral("Enviar una foto"));
    m_photo = photo;
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("composer"));
    m_field->setPlaceholderText(QStringLiteral("Escribe un mensaje…"));
    // The same limit at which the bubbles cut a body, so what is written here is shown whole.
    m_field->setMaxLength(bodyCap);
    m_field->setMinimumHeight(40);
    const AppPalette pal = AppPalette::of(this);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 20px; padding: 0 14px;"
                                          " background: %2; color: %3; }")
                               .arg(pal.border.name(), pal.surface.name(), pal.text.name()));
    auto *send = new IconButton(QStringLiteral("send"), this);
    send->setObjectName(QStringLiteral("send"));
    send->setKind(IconButton::Kind::filled);
    send->setToolTip(QStringLiteral("Enviar mensaje"));
    send->setAccessibleName(QStringLiteral("Enviar mensaje"));
    send->setIconPixelSize(20);
    m_send = send;
    composer->addWidget(photo);
    composer->addWidget(m_field, 1);
    composer->addWidget(send);
    column->addLayout(composer);

    // Turns a member coroutine into a launched task. The guarded pointer is tested when the task's
    // body begins, so a view already gone by then is not called.
    const auto start = [this](auto member) {
        launch([self = QPointer<ThreadView>(this), member]() -> QCoro::Task<> {
            if (self)
                co_await (self->*member)();
        });
    };
    connect(send, &QAbstractButton::clicked, this, [start] { start(&ThreadView::send); });
    connect(m_field, &QLineEdit::returnPressed, this, [start] { start(&ThreadView::send); });
    connect(photo, &QAbstractButton::clicked, this, [start] { start(&ThreadView::sendPhoto); });

    m_link.watch(threadControllerProvider(m_conversation.personId),
        [this](const AsyncValue<std::vector<ChatMessage>> &s) { follow(s); });
    // Shows the state as it stands now. follow takes a repeated state without building its page
    // again, so receiving the same one from the watch as well changes nothing.
    follow(m_link.read(threadControllerProvider(m_conversation.personId)));
}

// Maps a state to one of three pages, told apart by key. An error wins over a value that comes
// with it, and a state with neither shows the loading page. While the data page is up, new
// messages reach its list through the model and the page is not built again.
void ThreadView::follow(const AsyncValue<std::vector<ChatMessage>> &state)
{
    if (state.hasValue() && !state.hasError()) {
        if (m_body->currentKey() != QLatin1String("thread-data") || !m_list) {
            auto *data = new QWidget;
            auto *stack = new QStackedLayout(data);
            auto *list = new ThreadListView(m_model, m_photos, data);
            connect(list, &ThreadListView::photoClicked, this, [this](const QString &id) {
                launch([self = QPointer<ThreadView>(this), id]() -> QCoro::Task<> {
                    if (self)
                        co_await self->enlarge(id);
                });
            });
            auto *empty = new QLabel(QStringLiteral("Escribe el primer mensaje"), data);
            empty->setObjectName(QStringLiteral("threadEmpty"));
            empty->setAlignment(Qt::AlignCenter);
            empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::of(this).mutedText.name()));
            stack->addWidget(list);
            stack->addWidget(empty);
            m_list = list;
            m_empty = empty;
            m_errorShown.clear();
            m_body->showView(QStringLiteral("thread-data"), data);
        }
        const auto fade = AppMotion::of(fadeDuration);
        // When AppMotion gives a duration of 0 the moment is -1, which the model keeps for those
        // ids, so they do not fade later either.
        m_model->setMessages(state.value(), fade.count() > 0 ? m_clock->clockNow() : std::chrono::milliseconds(-1));
        // The list's parent is the data page, and that page's layout is the stack made above. The
        // cast relies on the list staying a direct child of the page.
        static_cast<QStackedLayout *>(m_list->parentWidget()->layout())
            ->setCurrentWidget(state.value().empty() ? static_cast<QWidget *>(m_empty) : m_list);
    } else if (state.hasError()) {
        const QString message = failureMessage(state.error(), loadFailureText);
        // The same failure arriving again leaves the page alone instead of replacing it with an
        // identical one.
        if (m_body->currentKey() == QLatin1String("thread-error") && message == m_errorShown)
            return;
        m_errorShown = message;
        // The list belongs to the page being replaced. Clearing the pointer makes the data branch
        // build a new one next time.
        m_list = nullptr;
        m_body->showView(QStringLiteral("thread-error"), new ScreenError(message, [this] {
            // Retrying only invalidates the provider; the page changes when the watch delivers the
            // state that follows.
            m_link.container().invalidate(threadControllerProvider(m_conversation.personId));
        }));
    } else if (m_body->currentKey() != QLatin1String("thread-loading")) {
        m_list = nullptr;
        m_errorShown.clear();
        m_body->showView(QStringLiteral("thread-loading"), new ScreenLoading);
    }
}

// The text field stays enabled, so Return can still start send during a running one; the m_busy
// test at its top turns that away.
void ThreadView::setBusy(bool busy)
{
    m_busy = busy;
    m_send->setEnabled(!busy);
    m_photo->setEnabled(!busy);
}

void ThreadView::tell(const QString &message)
{
    // The message on show is hidden first, so the new one takes its place.
    auto *host = SnackBarHost::of(this);
    host->hideCurrent();
    host->show(message);
}

// Runs when the send itself has gone through, so the one thing left to report is a failed reload
// of the thread.
void ThreadView::afterSend(const ChangeOutcome<> &outcome)
{
    if (!outcome.reloaded())
        tell(failureMessage(outcome.reloadFailure, loadFailureText));
}

QCoro::Task<> ThreadView::send()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty() || m_busy)
        co_return;
    // The view may be destroyed while the coroutine is suspended, so from the co_await on its
    // members are reached through self and after a test.
    QPointer<ThreadView> self(this);
    setBusy(true);
    auto controller = m_link.notifier(threadControllerProvider(m_conversation.personId));
    try {
        const ChangeOutcome<> outcome = co_await controller->send(text);
        if (self) {
            // It went through: the text must not invite a second send.
            self->m_field->clear();
            self->afterSend(outcome);
        }
    } catch (...) {
        // The field is not cleared on this path, so the text is still there to be sent again.
        if (self)
            self->tell(failureMessage(std::current_exception(), BusySubmit::fallbackText));
    }
    // Reached after success and failure alike, because the catch takes every exception; otherwise
    // the buttons would stay disabled.
    if (self)
        self->setBusy(false);
}

QCoro::Task<> ThreadView::sendPhoto()
{
    if (m_busy)
        co_return;
    QPointer<ThreadView> self(this);
    const std::shared_ptr<FileAccess> files = m_link.read(fileAccessProvider);
    std::optional<PickedFile> picked;
    try {
        picked = co_await files->pickImage();
    } catch (...) {
        if (self)
            self->tell(photoPickFailureText);
        co_return;
    }
    // m_busy is not set while the picker is open, so a text may have begun sending meanwhile and
    // the flag is tested again. No picked file ends quietly. Nothing suspends between here and the
    // send, so plain member access still holds.
    if (!picked || !self || self->m_busy)
        co_return;
    setBusy(true);
    auto controller = m_link.notifier(threadControllerProvider(m_conversation.personId));
    try {
        const ChangeOutcome<> outcome = co_await controller->sendPhoto(picked->name, picked->bytes);
        if (self)
            self->afterSend(outcome);
    } catch (...) {
        if (self)
            self->tell(failureMessage(std::current_exception(), BusySubmit::fallbackText));
    }
    if (self)
        self->setBusy(false);
}

QCoro::Task<> ThreadView::enlarge(QString messageId)
{
    // The pointer is used up before the dialog's co_await, so changes among the photos while the
    // dialog is open do not matter here. A photo still loading or failed opens nothing.
    const MessagePhotos::Photo *photo = m_photos->find(messageId);
    if (!photo || photo->state != MessagePhotos::State::ready)
        co_return;
    const QImage full = MessagePhotos::decodeFull(photo->bytes, 4096);
    // Bytes that yield no image end here, without an empty dialog.
    if (full.isNull())
        co_return;
    // Nothing after the dialog's co_await touches this view, which is why no guarded pointer is
    // kept as in the sending coroutines.
    auto *viewer = new PhotoViewer(full);
    (void)co_await DialogHost::of(this)->show(viewer, DialogOptions { .dismissible = true });
}

} // namespace kivo

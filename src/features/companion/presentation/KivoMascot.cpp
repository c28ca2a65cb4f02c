#include "features/companion/presentation/KivoMascot.h"

#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/MotionSettings.h"
#include "features/companion/presentation/MascotPictures.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>
#include <numbers>

namespace kivo {

namespace {

using namespace std::chrono_literals;

constexpr auto floatPeriod = 4000ms;
constexpr auto bounceTime = 240ms;
constexpr auto fadeTime = 160ms;
constexpr auto leanTime = 180ms;

bool decorative(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (o->property(KivoMascot::decorativeProperty).toBool())
            return true;
    }
    return false;
}

// Assistive technology sees the mascot as one picture, and not at all where it only decorates (the
// notice card's).
class MascotPicture : public QAccessibleWidget
{
public:
    explicit MascotPicture(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic) { }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (decorative(object()))
            s.invisible = true;
        return s;
    }
};

QAccessibleInterface *mascotAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("kivo::KivoMascot") || !object || !object->isWidgetType())
        return nullptr;
    return new MascotPicture(static_cast<QWidget *>(object));
}

// The picture in an opaque format when every pixel of it is opaque: drawn, it is then copied instead
// of blended, with the same pixels (an opaque pixel drawn over anything is itself).
QPixmap opaqueIfWhole(const QPixmap &picture)
{
    const QImage image = picture.toImage();
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return picture;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return picture;
        }
    }
    QPixmap opaque = QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
    opaque.setDevicePixelRatio(picture.devicePixelRatio());
    return opaque;
}

QTransform about(const QPointF &origin, const QTransform &t)
{
    return QTransform::fromTranslate(-origin.x(), -origin.y()) * t
        * QTransform::fromTranslate(origin.x(), origin.y());
}

} // namespace

KivoMascot::KivoMascot(double size, MascotExpression expression, double lean, QWidget *parent)
    : QWidget(parent), m_size(size), m_expression(expression), m_previous(expression), m_lean(lean)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(mascotAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setAccessibleName(QStringLiteral("Mascota de KIVO"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());

    m_float.setDuration(floatPeriod);
    m_float.setLooping(true);
    m_bounce.setDuration(bounceTime);
    m_bounce.setValue(1.0);
    m_fade.setDuration(fadeTime);
    m_fade.setValue(1.0);
    for (auto *animation : { &m_bounce, &m_fade })
        connect(animation, &TimedAnimation::valueChanged, this, &KivoMascot::refresh);
    connect(&m_float, &TimedAnimation::valueChanged, this, [this] {
        refresh();
        holdFloat();
    });
    connect(&m_lean, &AnimatedValue::valueChanged, this, &KivoMascot::refresh);
    connect(&MotionSettings::current(), &MotionSettings::reducedMotionChanged, this,
        &KivoMascot::readMotionSetting);
    m_reduced = AppMotion::reduced();
}

QSize KivoMascot::sizeHint() const
{
    return QSize(int(std::lround(m_size)), int(std::lround(m_size * 11.0 / 12.0)));
}

void KivoMascot::setMascotSize(double size)
{
    if (size == m_size)
        return;
    m_size = size;
    setFixedSize(sizeHint());
    updateGeometry();
    update();
}

void KivoMascot::setExpression(MascotExpression expression)
{
    if (expression == m_expression)
        return;
    m_previous = m_expression;
    m_expression = expression;
    m_changesFace = true;
    m_fade.stop();
    m_fade.start(0.0);
    if (!m_reduced)
        m_bounce.start(0.0);
    refresh();
}

void KivoMascot::setLean(double lean)
{
    m_lean.animateTo(lean, leanTime, &easing::easeOutCubic);
}

void KivoMascot::setMotionTransform(const QTransform &transform)
{
    if (transform == m_motion)
        return;
    m_motion = transform;
    refresh();
}

void KivoMascot::readMotionSetting()
{
    m_reduced = AppMotion::reduced();
    if (m_reduced)
        m_float.stop();
    else if (isOnScreen() && !m_float.isRunning())
        m_float.start(m_float.value());
    refresh();
}

void KivoMascot::watchWindow()
{
    QWindow *w = window()->windowHandle();
    if (w != m_watched) {
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = w;
        if (w)
            w->installEventFilter(this);
        // Until the new window says otherwise: it is told it is exposed only a moment after it shows.
        m_exposed = true;
    }
}

bool KivoMascot::eventFilter(QObject *watched, QEvent *event)
{
    // A window that is covered whole or minimised is told it is no longer exposed.
    if (watched == m_watched && event->type() == QEvent::Expose) {
        const bool exposed = m_watched->isExposed();
        if (exposed != m_exposed) {
            m_exposed = exposed;
            if (!exposed)
                m_float.stop();
            else
                readMotionSetting();
            if (isVisible())
                emit onScreenChanged(exposed);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QTransform KivoMascot::leanTransform() const
{
    const double l = m_lean.value();
    const QRectF box(QPointF(0, 0), QSizeF(sizeHint()));
    return about(box.center(), QTransform().rotateRadians(0.04 * l)) * QTransform::fromTranslate(l * m_size * 0.015, 0);
}

QTransform KivoMascot::motionTransform(double floatValue, const QTransform &motion) const
{
    const Basis b = basis();
    const QPointF bottom(b.box.width() / 2, b.box.height());
    const QTransform bob = QTransform::fromTranslate(0, std::sin(2 * std::numbers::pi * floatValue) * m_size * 0.02);
    return b.bounce * bob * about(bottom, motion);
}

KivoMascot::Basis KivoMascot::basis() const
{
    Basis b;
    b.ratio = devicePixelRatioF();
    b.box = QRectF(QPointF(0, 0), QSizeF(sizeHint()));
    b.lean = leanTransform();
    const QPointF bottom(b.box.width() / 2, b.box.height());
    const double squash = 0.045 * std::sin(std::numbers::pi * m_bounce.value());
    b.bounce = about(bottom, QTransform::fromScale(1 + squash, 1 - squash));
    b.fade = m_fade.isRunning() ? m_fade.value() : 1.0;
    b.leanSettled = m_lean.value() != 0.0 && !m_lean.isRunning();
    return b;
}

QTransform KivoMascot::pictureTransform() const
{
    return leanTransform() * motionTransform(floatValue(), m_motion);
}

QRectF KivoMascot::frameRect() const
{
    return computeFrame().transform.mapRect(QRectF(QPointF(0, 0), QSizeF(sizeHint())));
}

bool KivoMascot::motionShows(const QTransform &motion) const
{
    return looksDifferent(computeFrame(floatValue(), motion), computeFrame());
}

int KivoMascot::firstShowingStep(const std::function<QTransform(int)> &motionAt, int count) const
{
    const Basis b = basis();
    const double f = floatValue();
    const Frame shown = computeFrame(b, f, m_motion);
    for (int k = 1; k < count; ++k) {
        if (looksDifferent(b, computeFrame(b, f, motionAt(k)), shown))
            return k;
    }
    return count;
}

double KivoMascot::floatValue() const
{
    // Between held frames the float still moves: read it off the clock.
    return m_float.isRunning() ? m_float.valueAt(m_float.clockNow()) : m_float.value();
}

KivoMascot::Frame KivoMascot::computeFrame() const
{
    return computeFrame(floatValue());
}

void KivoMascot::holdFloat()
{
    if (!m_float.isRunning())
        return;
    // The float moves the picture by a whole pixel only a few times a second: it needs no frame
    // until the next of those (looked for frame by frame, up to a second ahead).
    const Basis b = basis();
    const auto now = m_float.clockNow();
    const Frame shown = computeFrame(b, m_float.valueAt(now), m_motion);
    auto next = now;
    for (int k = 1; k <= 62; ++k) {
        next = now + k * FrameDriver::interval;
        if (looksDifferent(b, computeFrame(b, m_float.valueAt(next), m_motion), shown))
            break;
    }
    m_float.holdFramesUntil(next);
}

KivoMascot::Frame KivoMascot::computeFrame(double floatValue) const
{
    return computeFrame(floatValue, m_motion);
}

KivoMascot::Frame KivoMascot::computeFrame(double floatValue, const QTransform &motion) const
{
    return computeFrame(basis(), floatValue, motion);
}

KivoMascot::Frame KivoMascot::computeFrame(const Basis &b, double floatValue, const QTransform &motion) const
{
    Frame frame;
    frame.fade = b.fade;
    frame.current = m_expression;
    frame.previous = frame.fade < 1.0 ? m_previous : m_expression;
    const QPointF bottom(b.box.width() / 2, b.box.height());
    const QTransform bob = QTransform::fromTranslate(0, std::sin(2 * std::numbers::pi * floatValue) * m_size * 0.02);
    const QTransform rest = b.bounce * bob * about(bottom, motion);
    QTransform t = b.lean * rest;
    // A lean that has settled is drawn once into a picture, which the float then only moves.
    if (b.leanSettled && frame.fade >= 1.0 && rest.type() <= QTransform::TxTranslate) {
        frame.baked = true;
        frame.lean = m_lean.value();
        t = rest;
    }
    const double ratio = b.ratio;
    if (t.type() <= QTransform::TxTranslate) {
        // A plain move lands on whole device pixels, so the picture is blitted as it is and small
        // moves within a pixel cost no repaint.
        t = QTransform::fromTranslate(std::round(t.dx() * ratio) / ratio, std::round(t.dy() * ratio) / ratio);
    } else if (t.type() <= QTransform::TxScale && frame.fade >= 1.0 && !frame.baked) {
        // A scale (a pulse, a breath, a squash) lands the box's edges on whole device pixels: the
        // frame changes only when an edge moves by a pixel, and is drawn from a picture of that size.
        const QRectF box = b.box;
        const QRectF r = t.mapRect(box);
        const auto snap = [ratio](double v) { return std::round(v * ratio) / ratio; };
        // Across, each side goes to its nearest pixel: a scale about the centre moves both sides in
        // the same frame. Up and down, the bottom (where the motion stands) follows the float and
        // the height comes from the scale alone, so the float never calls for a new picture.
        const double left = snap(r.left()), right = snap(r.right());
        const double bottom = snap(r.bottom());
        const double top = bottom - snap(r.height());
        if (right > left && bottom > top) {
            t = QTransform(
                (right - left) / box.width(), 0, 0, (bottom - top) / box.height(), left - box.left(), top - box.top());
            frame.snapped = t.type() == QTransform::TxScale;
        }
    }
    frame.transform = t;
    return frame;
}

bool KivoMascot::looksDifferent(const Frame &a, const Frame &b) const
{
    return looksDifferent(basis(), a, b);
}

bool KivoMascot::looksDifferent(const Basis &basis, const Frame &a, const Frame &b) const
{
    if (!(a.current == b.current) || !(a.previous == b.previous) || a.fade != b.fade || a.baked != b.baked
        || a.lean != b.lean)
        return true;
    // Slow scales and turns move the picture's corners by fractions of a pixel per frame: draw
    // again only once some corner has moved by a quarter of a device pixel.
    const QRectF box = basis.box;
    const double tolerance = 0.25 / basis.ratio;
    for (const QPointF corner : { box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight() }) {
        const QPointF d = a.transform.map(corner) - b.transform.map(corner);
        if (std::abs(d.x()) >= tolerance || std::abs(d.y()) >= tolerance)
            return true;
    }
    return false;
}

void KivoMascot::refresh()
{
    if (!m_hasPainted) {
        update();
        return;
    }
    const Basis b = basis();
    const Frame next = computeFrame(b, floatValue(), m_motion);
    if (!looksDifferent(b, next, m_painted))
        return;
    const bool moving = underEffect();
    // The float and the loop tick in the same frame: the second finds its part asked for already.
    if (m_hasTarget && next == m_target && !moving)
        return;
    if (m_paintedCover && !moving) {
        // Both frames blit one picture: what differs lies in their pictures' visible boxes. Under
        // an effect (a transition) the whole mascot is repainted: the effect may move its parts.
        if (const std::optional<QRect> to = coverOf(next)) {
            const QRect part = (*m_paintedCover | *to) & rect();
            m_target = next;
            m_targetRect = m_hasTarget ? (m_targetRect | part) : part;
            m_hasTarget = true;
            update(part);
            return;
        }
    }
    update();
}

void KivoMascot::updateIfMoved()
{
    if (m_hasPainted && !(computeFrame() == m_painted))
        update();
}

bool KivoMascot::underEffect() const
{
    for (const QWidget *w = this; w; w = w->parentWidget()) {
        if (w->graphicsEffect() && w->graphicsEffect()->isEnabled())
            return true;
    }
    return false;
}

QRect KivoMascot::visibleBox(const QPixmap &picture)
{
    const auto known = m_visibleBoxes.constFind(picture.cacheKey());
    if (known != m_visibleBoxes.cend())
        return *known;
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && qAlpha(line[first]) == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (qAlpha(line[last]) == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    const QRect box = bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    // A loop passes through a few dozen pictures; a face or a size that changes brings new ones.
    if (m_visibleBoxes.size() >= 64)
        m_visibleBoxes.clear();
    m_visibleBoxes.insert(picture.cacheKey(), box);
    return box;
}

std::optional<QRect> KivoMascot::coverOf(const Frame &frame)
{
    // Where paintEvent blits the frame's one picture, at a whole device pixel but for a plain move
    // of a picture that does not fill the box.
    QPixmap picture;
    QPointF at(frame.transform.dx(), frame.transform.dy());
    if (frame.baked) {
        if (frame.transform.type() > QTransform::TxTranslate)
            return std::nullopt;
        picture = leanedPicture(frame);
    } else if (frame.snapped) {
        const FramePicture &shown = framePicture(frame);
        picture = shown.picture;
        at += QPointF(shown.offset) / devicePixelRatioF();
    } else if (frame.transform.type() <= QTransform::TxTranslate && (frame.fade >= 1.0 || frame.previous == frame.current)) {
        picture = MascotPictures::scaled(frame.current, pixelSize());
        if (picture.isNull())
            return QRect();
        const QSizeF logical = QSizeF(picture.size()) / devicePixelRatioF();
        const QRectF box(QPointF(0, 0), QSizeF(sizeHint()));
        at += QPointF(box.center().x() - logical.width() / 2, box.center().y() - logical.height() / 2);
    } else {
        return std::nullopt;
    }
    const QRect visible = visibleBox(picture);
    if (visible.isEmpty())
        return QRect();
    const double ratio = devicePixelRatioF();
    return QRectF(at + QPointF(visible.topLeft()) / ratio, QSizeF(visible.size()) / ratio).toAlignedRect();
}

bool KivoMascot::shownWhole(const QRegion &region, const Frame &frame)
{
    // Painting the frame in the region leaves one whole frame in sight when the region holds all
    // that differs from the frame there now.
    if (!m_hasPainted || frame == m_painted)
        return true;
    const std::optional<QRect> to = m_paintedCover ? coverOf(frame) : std::nullopt;
    const QRect needed = to ? (*m_paintedCover | *to) & rect() : rect();
    return ((QRegion(needed) & visibleRegion()) - region).isEmpty();
}

QSize KivoMascot::pixelSize() const
{
    const double ratio = devicePixelRatioF();
    return QSize(int(std::lround(m_size * ratio)), int(std::lround(m_size * 11.0 / 12.0 * ratio)));
}

void KivoMascot::drawPicture(QPainter &painter, MascotExpression face, double opacity) const
{
    if (opacity <= 0.0)
        return;
    QPixmap picture = MascotPictures::scaled(face, pixelSize());
    if (picture.isNull())
        return;
    const double ratio = devicePixelRatioF();
    picture.setDevicePixelRatio(ratio);
    const QSizeF logical = QSizeF(picture.size()) / ratio;
    const QRectF box(QPointF(0, 0), QSizeF(sizeHint()));
    const QPointF at(box.center().x() - logical.width() / 2, box.center().y() - logical.height() / 2);
    painter.setOpacity(opacity);
    painter.drawPixmap(at, picture);
}

const QPixmap &KivoMascot::leanedPicture(const Frame &frame)
{
    const double ratio = devicePixelRatioF();
    if (m_leaned.isNull() || m_leanedFace != frame.current || m_leanedLean != frame.lean
        || m_leaned.size() != pixelSize() || m_leaned.devicePixelRatio() != ratio) {
        m_leaned = QPixmap(pixelSize());
        m_leaned.setDevicePixelRatio(ratio);
        m_leaned.fill(Qt::transparent);
        QPainter p(&m_leaned);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(leanTransform(), true);
        drawPicture(p, frame.current, 1.0);
        m_leanedFace = frame.current;
        m_leanedLean = frame.lean;
        ++m_leanRenders;
    }
    return m_leaned;
}

const KivoMascot::FramePicture &KivoMascot::framePicture(const Frame &frame)
{
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::lround(frame.transform.m11() * width() * ratio)),
        int(std::lround(frame.transform.m22() * height() * ratio)));
    if (!(m_framesFace == frame.current))
        m_frames.clear();
    m_framesFace = frame.current;
    for (qsizetype i = 0; i < m_frames.size(); ++i) {
        if (m_frames[i].size == pixels && m_frames[i].ratio == ratio) {
            m_frames.move(i, m_frames.size() - 1);
            return m_frames.last();
        }
    }
    // The box at its own size, scaled once to the frame's size: a loop of a few pixels passes
    // through a handful of sizes, each drawn once and then only blitted.
    QPixmap box(pixelSize());
    box.setDevicePixelRatio(ratio);
    box.fill(Qt::transparent);
    {
        QPainter p(&box);
        drawPicture(p, frame.current, 1.0);
    }
    const QPixmap scaled = box.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Only its visible pixels are kept: the clear rest blits as nothing (a third of the picture).
    const QRect visible = visibleBox(scaled);
    m_visibleBoxes.remove(scaled.cacheKey());
    QPixmap picture = visible.isEmpty() ? QPixmap() : scaled.copy(visible);
    picture.setDevicePixelRatio(ratio);
    // All of what is kept is visible: its box needs no second look.
    if (!picture.isNull() && m_visibleBoxes.size() < 64)
        m_visibleBoxes.insert(picture.cacheKey(), QRect(QPoint(0, 0), picture.size()));
    ++m_frameRenders;
    // A pulse or a breath passes through about a dozen sizes; a squash adds a few.
    constexpr qsizetype kept = 24;
    if (m_frames.size() >= kept)
        m_frames.removeFirst();
    m_frames.append(FramePicture { picture, visible.topLeft(), pixels, ratio });
    return m_frames.last();
}

qsizetype KivoMascot::keptFrameBytes() const
{
    qsizetype total = 0;
    for (const FramePicture &f : m_frames)
        total += qsizetype(f.picture.width()) * f.picture.height() * f.picture.depth() / 8;
    return total;
}

void KivoMascot::setCoversBackdrop(bool on)
{
    if (on == m_coversBackdrop)
        return;
    m_coversBackdrop = on;
    m_backdrop = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

bool KivoMascot::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
    case QEvent::Show:
        m_backdrop = QPixmap();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void KivoMascot::paintBackdrop(QPainter &painter)
{
    // What Qt would paint under a see-through mascot: its ancestors, down from the nearest one that
    // paints all of itself (or the window), each without its children.
    QList<QWidget *> chain;
    bool moving = false;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        // A disabled effect draws nothing: the page paints as it is (the toast's card at rest).
        moving = moving || (w->graphicsEffect() && w->graphicsEffect()->isEnabled());
        if (chain.isEmpty() || !(chain.front()->isWindow() || chain.front()->testAttribute(Qt::WA_OpaquePaintEvent)))
            chain.prepend(w);
    }
    const bool opaque = testAttribute(Qt::WA_OpaquePaintEvent);
    // Opaque, the mascot is the only widget Qt paints for its own frames; see-through, every ancestor
    // under it. A page moving through an effect (a transition) is drawn see-through: a patch would
    // travel and fade with it. Either way the next frame is drawn the other way only.
    // The frame after a change of way repaints the whole mascot: the page painted by Qt and its
    // patch may round a gradient a shade apart.
    if (chain.isEmpty() || moving) {
        if (opaque && !m_backdrop.isNull())
            painter.drawPixmap(QPointF(0, 0), m_backdrop);
        if (opaque)
            m_paintedCover.reset();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        return;
    }
    if (!opaque) {
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        m_paintedCover.reset();
        return; // Qt has painted the page under this frame
    }
    QWidget *base = chain.front();
    const QPoint at = mapTo(base, QPoint(0, 0));
    const double ratio = devicePixelRatioF();
    if (m_backdrop.isNull() || at != m_backdropAt || base->size() != m_backdropBaseSize
        || m_backdrop.devicePixelRatio() != ratio || m_backdrop.size() != size() * ratio) {
        m_backdrop = QPixmap(size() * ratio);
        m_backdrop.setDevicePixelRatio(ratio);
        m_backdrop.fill(Qt::transparent);
        m_takingBackdrop = true;
        QPainter p(&m_backdrop);
        for (QWidget *w : chain) {
            const QPoint offset = mapTo(w, QPoint(0, 0));
            const QRect source = QRect(offset, size()).intersected(w->rect());
            if (source.isEmpty())
                continue;
            const bool root = w == base && w->isWindow();
            w->render(&p, source.topLeft() - offset, QRegion(source),
                root ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        }
        p.end();
        // A page that paints all of itself leaves an opaque patch: copied under every frame, not
        // blended.
        m_backdrop = opaqueIfWhole(m_backdrop);
        m_takingBackdrop = false;
        m_backdropAt = at;
        m_backdropBaseSize = base->size();
        ++m_backdropTakes;
    }
    painter.drawPixmap(QPointF(0, 0), m_backdrop);
}

void KivoMascot::paintEvent(QPaintEvent *event)
{
    if (m_takingBackdrop)
        return;
    Frame frame = computeFrame();
    // The clock may have moved on since a part was asked for: then the frame asked for is drawn, as
    // the rest of the part would not be, and the motion asks for the next one when it comes.
    if (m_hasTarget && !shownWhole(event->region(), frame) && shownWhole(event->region(), m_target))
        frame = m_target;
    m_hasTarget = false;
    m_painted = frame;
    m_paintedCover = coverOf(frame);
    m_hasPainted = true;
    ++m_paints;
    QPainter painter(this);
    if (m_coversBackdrop)
        paintBackdrop(painter);
    if (frame.baked) {
        painter.setTransform(frame.transform);
        painter.drawPixmap(QPointF(0, 0), leanedPicture(frame));
    } else if (frame.snapped) {
        const FramePicture &shown = framePicture(frame);
        painter.drawPixmap(QPointF(frame.transform.dx(), frame.transform.dy()) + QPointF(shown.offset) / devicePixelRatioF(),
            shown.picture);
    } else {
        const bool moved = frame.transform.type() > QTransform::TxTranslate;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, moved);
        painter.setRenderHint(QPainter::Antialiasing, moved);
        painter.setTransform(frame.transform);
        if (frame.fade < 1.0 && !(frame.previous == frame.current)) {
            drawPicture(painter, frame.previous, 1.0 - frame.fade);
            drawPicture(painter, frame.current, frame.fade);
        } else {
            drawPicture(painter, frame.current, 1.0);
        }
    }
    if (!(m_precachedFace == frame.current) || m_precachedSize != pixelSize())
        precacheNext();
}

MascotExpression KivoMascot::likelyNext(MascotExpression shown)
{
    return shown == MascotExpression::happy ? MascotExpression::attentive : MascotExpression::happy;
}

void KivoMascot::preparePictures() const
{
    MascotPictures::prepare(m_expression, pixelSize());
    MascotPictures::prepare(likelyNext(m_expression), pixelSize());
}

void KivoMascot::precacheNext()
{
    m_precachedFace = m_expression;
    m_precachedSize = pixelSize();
    // A mascot that has kept its face so far (the home's, the greeting's) shows no other one: the
    // next face is decoded ahead only for one that changes.
    if (!m_changesFace)
        return;
    const MascotExpression next = likelyNext(m_expression);
    if (MascotPictures::isCached(next, m_precachedSize))
        return;
    // After the frame is on screen, never before it.
    m_precache = Scheduler::current().after(std::chrono::milliseconds(0), this,
        [this, next] { MascotPictures::precache(next, pixelSize()); });
}

void KivoMascot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    readMotionSetting();
}

void KivoMascot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing floats while nobody sees it.
    m_float.stop();
}

} // namespace kivo

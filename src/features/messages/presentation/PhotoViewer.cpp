/*
 * Shows one picture in a graphics scene and keeps its scale as two factors: the one that fits the
 * picture into the viewport, worked out afresh from the current sizes, and m_zoom on top of it,
 * from 1 to maxZoom. Wheel, pinch and double click end in zoomBy or fit, which set the view's
 * transform from the product. A resize changes the first factor and leaves the second alone.
 */
#include "features/messages/presentation/PhotoViewer.h"

#include <QGestureEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPinchGesture>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kivo {

PhotoViewer::PhotoViewer(const QImage &image, QWidget *parent)
    : QGraphicsView(parent), m_item(new QGraphicsPixmapItem(QPixmap::fromImage(image))), m_imageSize(image.size())
{
    setObjectName(QStringLiteral("photoViewer"));
    setAccessibleName(QStringLiteral("Foto ampliada"));
    auto *scene = new QGraphicsScene(this);
    m_item->setTransformationMode(Qt::SmoothTransformation);
    scene->addItem(m_item);
    setScene(scene);
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Lets setTransform keep the point under the cursor in place, so zoomBy does no scrolling of
    // its own.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(QColor(12, 12, 16));
    setRenderHint(QPainter::SmoothPixmapTransform);
    viewport()->grabGesture(Qt::PinchGesture);
}

QSize PhotoViewer::sizeHint() const
{
    // Most of the window, never beyond it.
    QSize room(900, 680);
    if (const QWidget *w = window(); w && w != this)
        room = room.boundedTo(w->size() * 0.9);
    const QSize fitted = m_imageSize.isEmpty() ? room : m_imageSize.scaled(room, Qt::KeepAspectRatio);
    return fitted.boundedTo(room).expandedTo(QSize(200, 150));
}

// The smaller ratio wins, so the whole picture shows: 1000 x 500 in a 500 x 500 viewport gives
// min(0.5, 1.0) = 0.5.
double PhotoViewer::fitScale() const
{
    if (m_imageSize.isEmpty() || viewport()->width() <= 0)
        return 1.0;
    return std::min(double(viewport()->width()) / m_imageSize.width(), double(viewport()->height()) / m_imageSize.height());
}

void PhotoViewer::fit()
{
    m_zoom = 1.0;
    const double s = fitScale();
    setTransform(QTransform::fromScale(s, s));
    centerOn(m_item);
}

// The clamp gives exact ends, so a further step there returns early: 6.0 times 2 becomes 8.0, and
// the next one changes nothing.
void PhotoViewer::zoomBy(double factor)
{
    const double next = std::clamp(m_zoom * factor, 1.0, maxZoom);
    if (next == m_zoom)
        return;
    m_zoom = next;
    const double s = fitScale() * m_zoom;
    setTransform(QTransform::fromScale(s, s));
}

void PhotoViewer::wheelEvent(QWheelEvent *event)
{
    // A wheel notch reports 120, so it scales by 1.25, and a half step of 60 by about 1.12;
    // negative steps shrink.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.25, steps));
    event->accept();
}

void PhotoViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_zoom > 1.0)
        fit();
    else
        zoomBy(2.0);
    event->accept();
}

void PhotoViewer::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    const double s = fitScale() * m_zoom;
    setTransform(QTransform::fromScale(s, s));
    if (m_zoom == 1.0)
        centerOn(m_item);
}

bool PhotoViewer::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gesture->gesture(Qt::PinchGesture))) {
            // scaleFactor is the change since the pinch's previous event, so the factors multiply
            // up in m_zoom.
            zoomBy(pinch->scaleFactor());
            return true;
        }
    }
    return QGraphicsView::viewportEvent(event);
}

} // namespace kivo

#pragma once

#include <QGraphicsView>
#include <QImage>

class QGraphicsPixmapItem;

namespace kivo {

// The enlarged photo: the whole picture, which the wheel (or a pinch) zooms and a drag pans. A
// double click fits it again.
class PhotoViewer : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr double maxZoom = 8.0;

    explicit PhotoViewer(const QImage &image, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void zoomBy(double factor);
    void fit();
    QSize sizeHint() const override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    double fitScale() const;

    QGraphicsPixmapItem *m_item;
    QSize m_imageSize;
    double m_zoom = 1.0; // over the fitted scale
};

} // namespace kivo

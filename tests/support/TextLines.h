#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <vector>

namespace kivo::test {

// Paints a widget without pixels and keeps, for every run of text it draws, the run's whole line
// (from its ascent above the baseline to its descent below) and the clip it was drawn under: a line
// that stands outside its clip has its capitals or its tails cut.
class TextLines : public QPaintDevice
{
public:
    struct Line
    {
        QString text;
        QRectF line; // in the widget's coordinates
        bool clipped = false;
        QRectF clip; // in the widget's coordinates, when clipped
        // The part of the line the clip cuts off, in pixels (0 when none is).
        qreal cut() const
        {
            if (!clipped)
                return 0;
            return std::max<qreal>(0, clip.top() - line.top()) + std::max<qreal>(0, line.bottom() - clip.bottom());
        }
    };

    explicit TextLines(QWidget *widget) : m_size(widget->size()), m_engine(this)
    {
        widget->render(this, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const std::vector<Line> &lines() const { return m_lines; }
    // The lines that show a piece of text, and the worst cut among them.
    qreal worstCut() const
    {
        qreal worst = 0;
        for (const Line &l : m_lines)
            worst = std::max(worst, l.cut());
        return worst;
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextLines *owner) : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner) { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            if (item.text().trimmed().isEmpty())
                return;
            const QTransform t = painter()->transform();
            Line l;
            l.text = item.text();
            l.line = t.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
            l.clipped = painter()->hasClipping();
            if (l.clipped)
                l.clip = t.mapRect(painter()->clipBoundingRect());
            m_owner->m_lines.push_back(l);
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextLines *m_owner;
    };

    QSize m_size;
    mutable Engine m_engine;
    std::vector<Line> m_lines;
};

} // namespace kivo::test

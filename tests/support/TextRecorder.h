#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <QTextItem>
#include <QWidget>

#include <climits>

namespace kivo::test {

// A paint device of a widget's size, at 96 dpi, that draws no pixels and hands every run of text
// painted on it to `recordText`, with the painter that draws it. A subclass renders the widget from
// its own constructor.
class TextRecorder : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    explicit TextRecorder(QSize size) : m_size(size), m_engine(this) { }
    virtual void recordText(QPainter &painter, const QPointF &at, const QTextItem &item) = 0;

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
        explicit Engine(TextRecorder *owner) : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner) { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF &p, const QTextItem &item) override { m_owner->recordText(*painter(), p, item); }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder *m_owner;
    };

    QSize m_size;
    mutable Engine m_engine;
};

} // namespace kivo::test

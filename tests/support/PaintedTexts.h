#pragma once

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <climits>
#include <vector>

namespace kivo::test {

// Paints a widget and its children without pixels and keeps every run of text it draws, with the
// colour of the pen and the font it is drawn in and where its baseline starts in the widget.
class PaintedTexts : public QPaintDevice
{
public:
    struct Run
    {
        QString text;
        QColor color;
        QFont font;
        QPointF at;
    };

    explicit PaintedTexts(QWidget *widget, QWidget::RenderFlags flags = QWidget::DrawChildren)
        : m_size(widget->size()), m_engine(this)
    {
        widget->render(this, QPoint(), QRegion(), flags);
    }
    // The colour of the first run that shows text; invalid when none does.
    QColor colorOf(const QString &text) const
    {
        for (const Run &run : m_runs)
            if (run.text.contains(text))
                return run.color;
        return {};
    }
    const std::vector<Run> &runs() const { return m_runs; }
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
        explicit Engine(PaintedTexts *owner) : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner) { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            m_owner->m_runs.push_back(
                { item.text(), painter()->pen().color(), item.font(), painter()->combinedTransform().map(p) });
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        PaintedTexts *m_owner;
    };

    QSize m_size;
    mutable Engine m_engine;
    std::vector<Run> m_runs;
};

} // namespace kivo::test

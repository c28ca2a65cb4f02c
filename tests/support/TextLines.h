#pragma once

#include "TextRecorder.h"

#include <vector>

namespace kivo::test {

// Paints a widget without pixels and keeps, for every run of text it draws, the run's whole line
// (from its ascent above the baseline to its descent below) and the clip it was drawn under: a line
// that stands outside its clip has its capitals or its tails cut.
class TextLines : public TextRecorder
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

    explicit TextLines(QWidget *widget) : TextRecorder(widget->size())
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

protected:
    void recordText(QPainter &painter, const QPointF &p, const QTextItem &item) override
    {
        if (item.text().trimmed().isEmpty())
            return;
        const QTransform t = painter.transform();
        Line l;
        l.text = item.text();
        l.line = t.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        l.clipped = painter.hasClipping();
        if (l.clipped)
            l.clip = t.mapRect(painter.clipBoundingRect());
        m_lines.push_back(l);
    }

private:
    std::vector<Line> m_lines;
};

} // namespace kivo::test

#pragma once

#include "TextRecorder.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

namespace kivo::test {

// Paints a widget and its children without pixels and keeps every run of text it draws, with the
// colour of the pen and the font it is drawn in and where its baseline starts in the widget.
class PaintedTexts : public TextRecorder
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
        : TextRecorder(widget->size())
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

protected:
    void recordText(QPainter &painter, const QPointF &p, const QTextItem &item) override
    {
        m_runs.push_back({ item.text(), painter.pen().color(), item.font(), painter.combinedTransform().map(p) });
    }

private:
    std::vector<Run> m_runs;
};

} // namespace kivo::test

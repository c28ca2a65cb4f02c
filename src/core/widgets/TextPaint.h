#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace kivo {

// Breaks text into at most maxLines lines of width, the last one ending in an ellipsis when text is
// cut.
QStringList wrapLines(const QString &text, const QFont &font, qreal width, int maxLines);
// Height of maxLines-limited wrapped text.
qreal wrappedHeight(const QString &text, const QFont &font, qreal width, int maxLines);
// Draws the wrapped lines from the top of rect, each aligned by horizontal (left, centre or right).
void paintLines(QPainter &painter, const QRectF &rect, const QStringList &lines, const QFont &font,
    Qt::Alignment horizontal);

} // namespace kivo

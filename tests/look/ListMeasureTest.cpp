// Long lists measure only what they must: a hidden list measures no row, and a row's lines are
// counted without laying its text out only where the count is sure.
#include "core/theme/AppTheme.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/LazyListView.h"
#include "core/widgets/ShapedText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// The counted lines are the laid-out lines, also at widths within a pixel or a few per cent of the
// text's own, where the estimate must give way to laying it out.
TEST(WrappedTextTest, CountedLinesAreTheLaidOutLines)
{
    const QFont font = textStyle(TextStyle::bodyLarge);
    const QString texts[] = {
        QStringLiteral("Revisar el presupuesto del trimestre"),
        QStringLiteral("Preparar el inventario del almacén y dejar la lista de pedidos lista para el lunes"),
        QStringLiteral("¿Llegó el pedido de harina?"),
        QStringLiteral("AVATAR Toffee WAVY fiordo"), // kerning pairs and ligatures
        QStringLiteral("Vale 👍"), // not Latin: always laid out
        QStringLiteral("مرحبا بالعالم"),
        QStringLiteral("Dos\nlíneas"),
        QStringLiteral(" con blancos "),
        QStringLiteral("Supercalifragilisticoespialidoso"),
        QString(),
    };
    for (const QString &text : texts) {
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
        for (const qreal width : { 40.0, natural * 0.5, natural * 0.95, natural - 1, natural, natural + 1,
                 natural * 1.05, natural * 1.2, 2000.0 }) {
            if (width <= 0)
                continue;
            for (const int maxLines : { 1, 2, 3 }) {
                SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width) + ", " + std::to_string(maxLines));
                WrappedText counted;
                counted.setText(text);
                WrappedText laidOut;
                laidOut.setText(text);
                EXPECT_EQ(counted.lineCount(font, width, maxLines), int(laidOut.lines(font, width, maxLines).size()));
            }
        }
    }
}

// Counts the rows measured and the widths they were measured at.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        widths.insert(static_cast<const QListView *>(parent())->viewport()->width());
        ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int measured = 0;
    mutable QSet<int> widths;
};

// A list styled, filled and put into its window while hidden measures its rows once it shows, at
// its width, and never at the width it had before the window laid it out.
TEST(LazyListViewTest, AHiddenListMeasuresNoRow)
{
    QStringList rows;
    for (int i = 0; i < 500; ++i)
        rows << QStringLiteral("Fila %1").arg(i);
    QStringListModel model(rows);
    QWidget window;
    AppTheme::light().applyTo(&window);
    window.resize(700, 500);
    auto *list = new LazyListView;
    auto *delegate = new CountingDelegate(list);
    list->setItemDelegate(delegate);
    list->setModel(&model);
    list->setStyleSheet(QStringLiteral("QListView { border: none; }"));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delegate->measured, 0);

    window.show();
    QCoreApplication::sendPostedEvents();
    window.repaint();
    EXPECT_GE(delegate->measured, rows.size());
    for (const int width : delegate->widths)
        EXPECT_GE(width, 650) << "a row was measured at " << width;
    EXPECT_TRUE(list->visualRect(model.index(0)).isValid());
}

} // namespace

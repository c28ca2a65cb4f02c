// Long lists measure only what they must: a hidden list measures no row, and a row's lines are
// counted without laying its text out only where the count is sure.
#include "core/theme/AppTheme.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/KeyedListModel.h"
#include "core/widgets/LazyListView.h"
#include "core/widgets/ShapedText.h"
#include "core/widgets/TextPaint.h"
#include "core/widgets/TileListView.h"

#include <QApplication>
#include <QScrollBar>
#include <QFontMetricsF>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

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
        QStringLiteral("Vale 👍"), // an emoji: its own advance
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

// Lines counted from the characters' advances are the lines wrapLines gives wherever the count
// claims to be sure, and it is sure for plain texts at widths away from their breaks.
TEST(WrappedTextTest, CountedLinesAreWrappedLinesWhereSure)
{
    const QFont font = textStyle(TextStyle::bodyMedium);
    const struct
    {
        QString text;
        bool plain; // sure at every width away from a break
    } cases[] = {
        { QStringLiteral("Mañana abro yo a las siete; si necesitas algo del obrador avísame antes de las seis y media."), true },
        { QStringLiteral("Sí, llegó a las ocho y lo dejé en el almacén, al fondo."), true },
        { QStringLiteral("¿Has visto el pedido de harina? Pedí 1.250,50 kg (el 30 % más)."), true },
        { QStringLiteral("Vale 👍"), true },
        { QStringLiteral("👍👍👍 genial 🎉 nos vemos"), false }, // an emoji may break a line beside it
        { QStringLiteral("bien-hecho y/o mal hecho, de arriba-abajo, por fin"), false }, // hyphens, slashes
        { QStringLiteral("Dijo «vale» y \"hasta luego\" antes de irse"), false }, // quotes
        { QStringLiteral("con\u00a0espacio\u00a0duro\u00a0entre\u00a0las\u00a0palabras"), false },
        { QStringLiteral("Supercalifragilisticoespialidosoyotrascosas muy largas"), true }, // cut anywhere when narrower
        { QStringLiteral("مرحبا بالعالم ومرحبا مرة أخرى"), false },
        { QStringLiteral("👍🏽 de acuerdo"), false }, // a skin tone joins its emoji
        { QStringLiteral("Dos\nlíneas"), false },
    };
    int sure = 0, tried = 0;
    for (const auto &c : cases) {
        const qreal natural = QFontMetricsF(font).horizontalAdvance(c.text);
        for (qreal width = 60; width < natural * 1.3; width += 3) {
            for (const int maxLines : { 1, 2, 3, 400 }) {
                SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(width) + ", " + std::to_string(maxLines));
                const int counted = countedLines(c.text, font, width, maxLines);
                const int wrapped = int(wrapLines(c.text, font, width, maxLines).size());
                ++tried;
                if (counted < 0)
                    continue;
                ++sure;
                EXPECT_EQ(counted, wrapped);
                if (!c.plain) {
                    EXPECT_EQ(counted, 1) << "only a line that plainly fits is sure";
                }
            }
        }
    }
    // Most plain cases are counted, not laid out.
    EXPECT_GT(sure, tried / 3);
    for (const auto &c : cases) {
        if (c.plain) {
            EXPECT_EQ(countedLines(c.text, font, 2000, 400), 1) << c.text.toStdString();
        }
    }
    const QString spanish = cases[0].text;
    const qreal natural = QFontMetricsF(font).horizontalAdvance(spanish);
    EXPECT_GT(countedLines(spanish, font, natural / 2.5, 400), 2);
    EXPECT_EQ(countedLines(spanish, font, natural / 2.5, 2), 2);
    EXPECT_EQ(countedLines(QString(), font, 300, 2), 0);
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

// Rows as tall as their text wrapped to the view's width, as a list of wrapped rows measures them;
// counts the rows measured beside the scroll bar and without it.
class WrappingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const auto *view = static_cast<const QListView *>(parent());
        const int width = view->viewport()->width();
        (view->verticalScrollBar()->isVisibleTo(view) ? besideBar : withoutBar) += 1;
        const int text = 300 + 7 * (index.row() % 97);
        return { width, 20 * ((text + width - 1) / width) };
    }
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override { }
    mutable int besideBar = 0, withoutBar = 0;
};

// A list whose rows follow its width: measured again when it is resized.
template<typename List>
class WrappingList : public List
{
public:
    WrappingList() { this->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        List::resizeEvent(event);
        this->scheduleDelayedItemsLayout();
    }
};

// A list that overflows its view measures its rows once, beside the scroll bar it shows, and lays
// them out where a plain QListView does; one that fits shows no bar, as QListView.
TEST(LazyListViewTest, AnOverflowingListMeasuresItsRowsOnceBesideItsBar)
{
    for (const int count : { 600, 40, 3 }) {
        QStringList rows;
        for (int i = 0; i < count; ++i)
            rows << QStringLiteral("Fila %1").arg(i);
        QStringListModel model(rows);
        auto shown = [&](QListView *list, WrappingDelegate *delegate) {
            auto window = std::make_unique<QWidget>();
            window->setAttribute(Qt::WA_DontShowOnScreen);
            AppTheme::light().applyTo(window.get());
            window->resize(700, 500);
            list->setItemDelegate(delegate);
            list->setModel(&model);
            auto *column = new QVBoxLayout(window.get());
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(list);
            window->show();
            QCoreApplication::sendPostedEvents();
            window->repaint();
            return window;
        };
        auto *plain = new WrappingList<QListView>;
        auto *plainRows = new WrappingDelegate(plain);
        const auto plainWindow = shown(plain, plainRows);
        auto *lazy = new WrappingList<LazyListView>;
        auto *lazyRows = new WrappingDelegate(lazy);
        const auto lazyWindow = shown(lazy, lazyRows);

        const int lazyWithout = lazyRows->withoutBar, lazyBeside = lazyRows->besideBar;
        const int plainWithout = plainRows->withoutBar;
        const bool overflows = count > 3;
        EXPECT_EQ(lazy->verticalScrollBar()->isVisible(), overflows) << count;
        EXPECT_EQ(plain->verticalScrollBar()->isVisible(), overflows) << count;
        EXPECT_EQ(lazy->viewport()->width(), plain->viewport()->width()) << count;
        for (int row = 0; row < count; ++row)
            ASSERT_EQ(lazy->visualRect(model.index(row)), plain->visualRect(model.index(row))) << count << " " << row;
        EXPECT_EQ(lazy->verticalScrollBar()->maximum(), plain->verticalScrollBar()->maximum()) << count;
        if (overflows) {
            // A view's worth measured without the bar, to tell that the rows overflow; every row once
            // beside it.
            EXPECT_LE(lazyWithout, 30) << count;
            EXPECT_LE(lazyBeside, count + 30) << count;
            EXPECT_GE(plainWithout, count) << "the plain list measures every row without the bar too";
        }
    }
}

// Rows whose height only their delegate knows: an estimate out of view, the real one in view.
class CountedRows : public KeyedListModel
{
public:
    explicit CountedRows(int rows) : m_rows(rows) { }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

private:
    int m_rows;
};

class EstimatingDelegate : public QStyledItemDelegate
{
public:
    EstimatingDelegate(TileListView *view, std::vector<int> heights, int estimate)
        : QStyledItemDelegate(view), m_view(view), heights(std::move(heights)), m_estimate(estimate)
    { }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int row = index.row();
        if (!m_view->measuresExactly(row))
            return { 100, m_estimate };
        measured.insert(row);
        return { 100, heights[size_t(row)] };
    }
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override { }

    TileListView *m_view;
    std::vector<int> heights;
    int m_estimate;
    mutable QSet<int> measured;
};

// Every row in view, wherever the list stands, has its own height, not its estimate, also where the
// estimate is far off either way; a row scrolled to is whole in view; rows never in view are not
// measured.
TEST(TileListViewTest, RowsInViewHaveTheirOwnHeightsAndOnlyThey)
{
    const struct
    {
        const char *name;
        int estimate;
        std::function<int(int)> height;
    } cases[] = {
        { "as estimated", 60, [](int) { return 60; } },
        { "taller than estimated", 40, [](int r) { return 70 + r % 3 * 20; } },
        { "shorter than estimated", 200, [](int r) { return 30 + r % 5 * 7; } },
        { "some much taller", 50, [](int r) { return r % 7 == 0 ? 400 : 50; } },
    };
    constexpr int rows = 600;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> heights;
        for (int r = 0; r < rows; ++r)
            heights.push_back(c.height(r));
        CountedRows model(rows);
        QWidget window;
        window.resize(400, 500);
        auto *list = new TileListView(&model);
        auto *delegate = new EstimatingDelegate(list, heights, c.estimate);
        list->setItemDelegate(delegate);
        list->setEstimatesRowsOutOfView(true);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(list);
        window.show();
        QCoreApplication::sendPostedEvents();

        auto checkInView = [&](const std::string &where) {
            SCOPED_TRACE(where);
            // A rect has the delegate's height of the moment: the next row's top tells where the
            // row was laid out.
            int seen = 0;
            for (int r = 0; r + 1 < rows; ++r) {
                const QRect at = list->visualRect(model.index(r));
                if (at.bottom() < 0 || at.top() >= list->viewport()->height())
                    continue;
                ++seen;
                EXPECT_EQ(list->visualRect(model.index(r + 1)).top() - at.top(), heights[size_t(r)]) << "row " << r;
            }
            EXPECT_GT(seen, 0);
        };
        checkInView("at the top");
        EXPECT_LT(delegate->measured.size(), 40) << "rows out of view were measured";

        QScrollBar *bar = list->verticalScrollBar();
        for (const int value : { bar->maximum() / 3, bar->maximum() / 3 + 123, bar->maximum() / 2 - 37 }) {
            bar->setValue(value);
            checkInView("scrolled to " + std::to_string(value));
        }
        const QModelIndex far = model.index(rows - 40);
        list->scrollTo(far);
        const QRect at = list->visualRect(far);
        EXPECT_EQ(list->visualRect(model.index(rows - 39)).top() - at.top(), heights[size_t(rows - 40)]);
        EXPECT_GE(at.top(), 0);
        EXPECT_LE(at.bottom(), list->viewport()->height());
        checkInView("at a row scrolled to");
        bar->setValue(bar->maximum());
        checkInView("at the end");
        EXPECT_LT(delegate->measured.size(), rows / 2) << "rows never in view were measured";
    }
}

} // namespace

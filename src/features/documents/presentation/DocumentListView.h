#pragma once

#include "core/widgets/PaintedRows.h"
#include "features/documents/domain/DocumentItem.h"

#include "core/widgets/TextPaint.h"

#include <QAbstractListModel>

#include <unordered_map>
#include <vector>

namespace kivo {

// The documents as a model: one row per document, in the service's order.
class DocumentListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(std::vector<DocumentItem> items);
    const std::vector<DocumentItem> &items() const { return m_items; }
    const DocumentItem &item(int row) const { return m_items[std::size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<DocumentItem> m_items;
};

// The card list of the documents screen: each card painted (icon, title, origin line, a download and
// a delete button), so that thousands of documents cost no widgets. A click on a card's button asks
// for its action; while the actions are off every button is drawn and treated as disabled.
class DocumentListView : public PaintedRows
{
    Q_OBJECT
public:
    // The buttons are the rows' zones, by these ids.
    enum class Button { none = -1, download = 0, remove = 1 };
    static constexpr int cardHeight = 72;
    static constexpr int gap = 8;

    explicit DocumentListView(QWidget *parent = nullptr);

    DocumentListModel *documents() const { return m_model; }
    void setActionsEnabled(bool enabled);
    bool actionsEnabled() const { return m_enabled; }

    // Where a row's button is, in viewport coordinates (for the painting and for tests).
    QRect buttonRect(int row, Button button) const;
    static QRect buttonRectIn(const QRect &card, Button button);
    Button buttonAt(const QPoint &at, int *row = nullptr) const;
    // The tooltip of a row's button: "Descargar " or "Eliminar " followed by the title.
    QString buttonToolTip(int row, Button button) const;
    // The card's second line: origin, format in capitals, size.
    static QString detailLine(const DocumentItem &item);
    // The icon by format, compared exactly: "pdf", "xlsx" or "csv", anything else.
    static QString iconFor(const QString &format);

    // The button that Space or Enter presses on the current row (Left and Right move between them).
    Button keyButton() const { return buttonOf(keyZone()); }
    Button hoveredButton() const { return buttonOf(hoveredZone()); }

    int rowHeight(int row, int width) const override;
    void paintRow(QPainter &p, const QRect &rect, int row) const override;
    std::vector<Zone> zones(int row, int width) const override;

signals:
    void downloadRequested(int row);
    void removeRequested(int row);

private:
    static Button buttonOf(int zone);
    // A row's two lines as painted at a width, laid out once: a row painted again (the next scroll
    // step, a repaint around it) shapes neither.
    struct RowLines
    {
        int width = -1;
        QFont titleFont, lineFont;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        DrawnLine title, detail;
    };
    const RowLines &linesOf(int row, int width, const QFont &titleFont, const QFont &lineFont,
        Qt::LayoutDirection direction) const;
    // The icons' glyphs, laid out once for every row.
    void paintIcon(QPainter &p, const QRectF &rect, const QString &name, const QColor &color) const;

    // The rows' fonts and line heights, looked up again only when the application's font changes.
    struct Fonts
    {
        QFont application, title, line, icon;
        int titleHeight = 0, lineHeight = 0;
    };
    const Fonts &fonts() const;

    DocumentListModel *m_model;
    bool m_enabled = true;
    mutable Fonts m_fonts;
    mutable std::unordered_map<int, RowLines> m_lines;
    mutable std::unordered_map<QString, DrawnLine> m_icons;
};

} // namespace kivo

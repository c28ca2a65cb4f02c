#pragma once

#include "features/business/presentation/Row.h"

#include <QFont>
#include <QWidget>

#include <memory>

class QBoxLayout;
class QTextLayout;

namespace kivo {
class IconButton;
} // namespace kivo

namespace kivo::ledger {

class TextSlot;

// The card that shows one Row; RowList reuses it for another row as the list scrolls. The card
// paints its texts itself, where labels laid out beside the bin would stand (the title and the
// subtitle on one line each, elided; the amount at the right): a card is then two widgets, not
// five, and each text is shaped once per row it shows, not once per paint.
class RowCard : public QWidget
{
    Q_OBJECT
public:
    explicit RowCard(QWidget *parent = nullptr);
    ~RowCard() override;

    // Shows row number index.
    void show(int index, const Row &row);
    int index() const { return m_index; }

    // What the card shows, as given (plain text: it is never read as markup).
    const QString &title() const { return m_title; }
    const QString &subtitle() const { return m_subtitle; }
    const QString &amount() const { return m_amountText; }
    // The subtitle's colour: the warning colour for a warned row, else the muted one.
    QColor subtitleColor() const;
    // Where the amount is painted, and in which font.
    QRect amountRect() const;
    const QFont &amountFont() const { return m_amountFont; }
    IconButton *removeButton() const { return m_remove; }
    bool isTappable() const { return bool(m_onTap); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A line laid out for a width: shared by the cards that show the same text (the days and the
    // stock lines repeat from row to row).
    struct Laid
    {
        std::unique_ptr<QTextLayout> layout;
        qreal height = 0;
    };
    // One line of service text as the card paints it.
    struct Line
    {
        QString shown; // capped, isolated, on one line
        std::shared_ptr<const Laid> laid;
        int width = -1;
    };
    static std::shared_ptr<const Laid> laidOut(const QString &source, const QString &shown, const QFont &font,
        int width, Qt::LayoutDirection direction);
    void refont();
    void measure();
    void paintLine(QPainter &p, Line &line, const QString &source, const QFont &font, const QRect &r, const QColor &color);

    int m_index = -1;
    QString m_title, m_subtitle, m_amountText;
    QFont m_titleFont, m_subtitleFont, m_amountFont;
    Line m_titleLine, m_subtitleLine;
    QBoxLayout *m_row;
    TextSlot *m_titleSlot, *m_subtitleSlot, *m_amountSlot;
    IconButton *m_remove;
    std::function<void()> m_onRemove;
    std::function<void()> m_onTap;
    bool m_warn = false;
    bool m_exact = false; // the texts' slots ask what the texts measure, not their upper bounds
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace kivo::ledger

#include "features/documents/presentation/DocumentListView.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace kivo {

namespace {

// A tooltip that carries service text: forced rich text with the text escaped, so that markup in a
// title shows as typed.
QString plainToolTip(const QString &text)
{
    return QStringLiteral("<qt>") + PlainLabel::capped(text).toHtmlEscaped() + QStringLiteral("</qt>");
}

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

} // namespace

void DocumentListModel::setItems(std::vector<DocumentItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int DocumentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant DocumentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DocumentItem &d = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return d.title;
    case Qt::AccessibleDescriptionRole:
        return DocumentListView::detailLine(d);
    default:
        return {};
    }
}

class DocumentListView::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(DocumentListView *view) : QStyledItemDelegate(view), m_view(view) { }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return { 200, cardHeight + gap };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppPalette colors = AppPalette::of(m_view);
        const DocumentItem &d = m_view->m_model->item(index.row());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(0, 0, 0, -gap);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p->fillPath(frame, colors.surface);
        p->setPen(QPen(colors.border, 1));
        p->drawPath(frame);

        const QRectF badge(card.left() + 16, card.center().y() - 20 + 0.5, 40, 40);
        p->setPen(Qt::NoPen);
        p->setBrush(colors.surfaceAlt);
        p->drawRoundedRect(badge, 12, 12);
        MaterialIcons::paint(*p, badge, iconFor(d.format), colors.accent, 22);

        const QRect remove = buttonRectIn(card, Button::remove);
        const QRect download = buttonRectIn(card, Button::download);
        const int textLeft = int(badge.right()) + 14;
        const int textRight = download.left() - 8;
        const int textWidth = std::max(0, textRight - textLeft);
        const QFont titleFont = textStyle(TextStyle::titleSmall);
        const QFont lineFont = textStyle(TextStyle::bodySmall);
        const QFontMetrics tm(titleFont);
        const QFontMetrics lm(lineFont);
        const int block = tm.height() + 4 + lm.height();
        const int top = card.center().y() - block / 2 + 1;
        p->setFont(titleFont);
        p->setPen(colors.text);
        p->drawText(QRect(textLeft, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            tm.elidedText(PlainLabel::isolate(d.title), Qt::ElideRight, textWidth));
        p->setFont(lineFont);
        p->setPen(colors.mutedText);
        p->drawText(QRect(textLeft, top + tm.height() + 4, textWidth, lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            lm.elidedText(detailLine(d), Qt::ElideRight, textWidth));

        const bool enabled = m_view->m_enabled;
        for (const auto &[rect, button, icon, tint] :
            { std::tuple { download, Button::download, QStringLiteral("download"), colors.mutedText },
                std::tuple { remove, Button::remove, QStringLiteral("delete_outline"), colors.danger } }) {
            const bool hovered = enabled && m_view->m_hoveredRow == index.row() && m_view->m_hovered == button;
            if (hovered) {
                p->setPen(Qt::NoPen);
                p->setBrush(withAlpha(colors.text, 0.08));
                p->drawEllipse(QRectF(rect));
            }
            MaterialIcons::paint(*p, QRectF(rect), icon, enabled ? tint : withAlpha(colors.mutedText, 0.38), 22);
        }
        p->restore();
    }

private:
    DocumentListView *m_view;
};

DocumentListView::DocumentListView(QWidget *parent) : QListView(parent), m_model(new DocumentListModel(this))
{
    setObjectName(QStringLiteral("documentList"));
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    verticalScrollBar()->setSingleStep(24);
}

void DocumentListView::setActionsEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    m_pressed = Button::none;
    viewport()->update();
}

QRect DocumentListView::buttonRectIn(const QRect &card, Button button)
{
    const int y = card.center().y() - 20 + 1;
    const QRect remove(card.right() - 12 - 40 + 1, y, 40, 40);
    if (button == Button::remove)
        return remove;
    if (button == Button::download)
        return remove.translated(-44, 0);
    return {};
}

QRect DocumentListView::buttonRect(int row, Button button) const
{
    const QRect r = visualRect(m_model->index(row));
    if (!r.isValid())
        return {};
    return buttonRectIn(r.adjusted(0, 0, 0, -gap), button);
}

DocumentListView::Button DocumentListView::buttonAt(const QPoint &at, int *row) const
{
    const QModelIndex index = indexAt(at);
    if (row)
        *row = index.isValid() ? index.row() : -1;
    if (!index.isValid())
        return Button::none;
    for (Button b : { Button::download, Button::remove })
        if (buttonRect(index.row(), b).contains(at))
            return b;
    return Button::none;
}

QString DocumentListView::buttonToolTip(int row, Button button) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const QString &title = m_model->item(row).title;
    if (button == Button::download)
        return QStringLiteral("Descargar ") + title;
    if (button == Button::remove)
        return QStringLiteral("Eliminar ") + title;
    return {};
}

QString DocumentListView::detailLine(const DocumentItem &item)
{
    return (item.generated ? QStringLiteral("Creado por KIVO") : QStringLiteral("Subido por ti"))
        + QStringLiteral(" · ") + PlainLabel::isolate(item.format.toUpper()) + QStringLiteral(" · ")
        + formatSize(item.size);
}

QString DocumentListView::iconFor(const QString &format)
{
    if (format == QLatin1String("pdf"))
        return QStringLiteral("picture_as_pdf");
    if (format == QLatin1String("xlsx") || format == QLatin1String("csv"))
        return QStringLiteral("table_chart");
    return QStringLiteral("description");
}

void DocumentListView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = Button::none;
    if (event->button() == Qt::LeftButton && m_enabled)
        m_pressed = buttonAt(event->position().toPoint(), &m_pressedRow);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid())
        setCurrentIndex(at);
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void DocumentListView::mouseReleaseEvent(QMouseEvent *event)
{
    const Button pressed = std::exchange(m_pressed, Button::none);
    if (event->button() != Qt::LeftButton || pressed == Button::none || !m_enabled)
        return;
    int row = -1;
    if (buttonAt(event->position().toPoint(), &row) != pressed || row != m_pressedRow)
        return;
    if (pressed == Button::download)
        emit downloadRequested(row);
    else
        emit removeRequested(row);
}

void DocumentListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void DocumentListView::mouseMoveEvent(QMouseEvent *event)
{
    int row = -1;
    const Button b = buttonAt(event->position().toPoint(), &row);
    if (b != m_hovered || row != m_hoveredRow) {
        m_hovered = b;
        m_hoveredRow = row;
        viewport()->update();
    }
    event->accept();
}

void DocumentListView::leaveEvent(QEvent *event)
{
    m_hovered = Button::none;
    m_hoveredRow = -1;
    viewport()->update();
    QListView::leaveEvent(event);
}

bool DocumentListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        int row = -1;
        const Button b = buttonAt(help->pos(), &row);
        if (b == Button::none) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), plainToolTip(buttonToolTip(row, b)), viewport(),
                buttonRect(row, b));
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace kivo

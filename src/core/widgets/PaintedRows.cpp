/*
 * Drives a list view whose rows are measured and painted by the subclass, with mouse and keyboard
 * access to zones inside each row. The delegate passes size and paint requests on to rowHeight()
 * and paintRow(). Zones are not stored: they are asked for again at each hit test, key press and
 * tooltip, then shifted from row to viewport coordinates. Mouse and keyboard both end in
 * zoneClicked. Only row and zone numbers are remembered between events, so a model reset drops the
 * hovered row and any press under way.
 */
#include "core/widgets/PaintedRows.h"

#include "core/theme/AppPalette.h"
#include "core/widgets/PlainLabel.h"

#include <QCursor>
#include <QHelpEvent>

#include <algorithm>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace kivo {

QString plainToolTip(const QString &text)
{
    // Capping comes before escaping, so the cut cannot fall inside an entity such as "&amp;".
    return QStringLiteral("<qt>") + PlainLabel::capped(text).toHtmlEscaped() + QStringLiteral("</qt>");
}

// Holds nothing but a row count. Its data() is empty because rows are painted from their number
// alone.
class PaintedRows::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;
    int rows = 0;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rows; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    void reset(int n)
    {
        beginResetModel();
        rows = n;
        endResetModel();
    }
};

class PaintedRows::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(PaintedRows *view) : QStyledItemDelegate(view), m_view(view) { }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int w = m_view->viewport()->width();
        return { w, m_view->rowHeight(index.row(), w) };
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view uses one painter for all rows, so a pen, clip or transform set by paintRow()
        // must not reach the next row.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        m_view->paintRow(*p, option.rect, index.row());
        p->restore();
    }

private:
    PaintedRows *m_view;
};

PaintedRows::PaintedRows(QWidget *parent) : PaintedRows(nullptr, parent) { }

PaintedRows::PaintedRows(QAbstractItemModel *rows, QWidget *parent) : LazyListView(parent)
{
    // m_model stays null when the subclass brings its own model, which is why setRowCount()
    // asserts on it.
    if (!rows)
        rows = m_model = new Model(this);
    setModel(rows);
    // Connected after setModel(), so the view's own handling of the reset runs before this.
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        forgetPointer();
        fit();
    });
    setItemDelegate(new Delegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setProperty("kivoList", QStringLiteral("clear"));
    verticalScrollBar()->setSingleStep(24);
}

void PaintedRows::setRowCount(int rows)
{
    Q_ASSERT(m_model);
    m_model->reset(rows);
}

void PaintedRows::forgetPointer()
{
    m_hoverRow = -1;
    m_pressed = false;
}

int PaintedRows::rowCount() const
{
    return model()->rowCount();
}

void PaintedRows::setKeyStops(KeyStops stops, int firstZone)
{
    m_keyStops = stops;
    m_keyZone = firstZone;
    viewport()->update();
}

void PaintedRows::refreshRows()
{
    scheduleDelayedItemsLayout();
    viewport()->update();
    fit();
}

void PaintedRows::setFitsContents(bool fits)
{
    m_fits = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    fit();
}

// Measures every row, so its cost grows with the row count. Rows of 40, 40 and 56 pixels give a
// fixed height of 136. Until the first resize has recorded m_width, the viewport's current width
// is used, at least 1.
void PaintedRows::fit()
{
    if (!m_fits)
        return;
    const int w = m_width > 0 ? m_width : std::max(1, viewport()->width());
    int total = 0;
    for (int r = 0, rows = rowCount(); r < rows; ++r)
        total += rowHeight(r, w);
    if (height() != total)
        setFixedHeight(total);
    updateGeometry();
}

QSize PaintedRows::sizeHint() const
{
    return m_fits ? QSize(QListView::sizeHint().width(), height()) : QListView::sizeHint();
}

QSize PaintedRows::minimumSizeHint() const
{
    return m_fits ? QSize(64, height()) : QSize(64, 64);
}

QRect PaintedRows::zoneRect(int row, int zone) const
{
    const QRect r = visualRect(model()->index(row, 0));
    if (!r.isValid())
        return {};
    if (zone == wholeRow)
        return r;
    // With the row at (0,120), a zone at (200,8) in the row is returned at (200,128). An id the
    // row does not have gives an empty rect.
    for (const Zone &z : zones(row, r.width()))
        if (z.id == zone)
            return z.rect.translated(r.topLeft());
    return {};
}

void PaintedRows::popupBelow(QMenu *menu, int row, int zone, bool alignRight) const
{
    const QRect r = zoneRect(row, zone);
    if (!r.isValid()) {
        menu->popup(QCursor::pos());
        return;
    }
    // QRect::bottom() is the last pixel row inside the rect: for a top of 128 and a height of 24
    // it is 151, so the menu opens at 152. The +1 on right() below has the same reason.
    QPoint at = r.bottomLeft() + QPoint(0, 1);
    if (alignRight)
        at.setX(r.right() + 1 - menu->sizeHint().width());
    menu->popup(viewport()->mapToGlobal(at));
}

// Where zones overlap, the first one listed wins. A disabled zone gives wholeRow - 1, that is -2,
// so a click on it is not taken for a click on the row. Outside the rows the result is also
// wholeRow, so callers must check that *row is not -1.
int PaintedRows::zoneAt(const QPoint &at, int *row) const
{
    const QModelIndex index = indexAt(at);
    *row = index.isValid() ? index.row() : -1;
    if (!index.isValid())
        return wholeRow;
    const QRect r = visualRect(index);
    for (const Zone &z : zones(index.row(), r.width()))
        if (z.rect.translated(r.topLeft()).contains(at))
            return z.enabled ? z.id : wholeRow - 1;
    return wholeRow;
}

void PaintedRows::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressZone = zoneAt(event->position().toPoint(), &m_pressRow);
    // QListView's own press handling is not called, so focus and the current row are set here.
    setFocus(Qt::MouseFocusReason);
    if (m_pressRow >= 0)
        setCurrentIndex(model()->index(m_pressRow, 0));
    event->accept();
}

void PaintedRows::mouseReleaseEvent(QMouseEvent *event)
{
    // The exchange ends the press whichever button is released, so letting go of the right button
    // during a left press cancels the click.
    if (!std::exchange(m_pressed, false) || event->button() != Qt::LeftButton)
        return;
    int row = -1;
    const int zone = zoneAt(event->position().toPoint(), &row);
    // A disabled zone (below wholeRow) does nothing.
    if (row < 0 || row != m_pressRow || zone != m_pressZone || zone < wholeRow)
        return;
    emit zoneClicked(row, zone, event->globalPosition().toPoint());
}

void PaintedRows::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double click as this event. Treating it as a press lets its
    // release emit zoneClicked again.
    mousePressEvent(event);
}

void PaintedRows::mouseMoveEvent(QMouseEvent *event)
{
    int row = -1;
    const int zone = zoneAt(event->position().toPoint(), &row);
    if (row != m_hoverRow || zone != m_hoverZone) {
        m_hoverRow = row;
        m_hoverZone = zone;
        viewport()->update();
    }
    event->accept();
}

void PaintedRows::keyPressEvent(QKeyEvent *event)
{
    const bool zonesOnly = m_keyStops == KeyStops::zonesOnly;
    const QModelIndex at = currentIndex();
    if (!at.isValid()) {
        QListView::keyPressEvent(event);
        // If QListView left no current row, Up or Down starts at the first one.
        if (!currentIndex().isValid() && rowCount() > 0 && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up))
            setCurrentIndex(model()->index(0, 0));
        if (!zonesOnly)
            m_keyZone = wholeRow;
        viewport()->update();
        return;
    }
    const QRect r = visualRect(at);
    std::vector<int> ids;
    // Builds the stops in order. With zones 0, 1 (disabled) and 2, rowAndZones gives -1, 0, 2 and
    // zonesOnly gives 0, 1, 2.
    if (!zonesOnly)
        ids.push_back(wholeRow);
    std::vector<int> disabled;
    for (const Zone &z : zones(at.row(), r.width())) {
        if (z.enabled || zonesOnly)
            ids.push_back(z.id);
        if (!z.enabled)
            disabled.push_back(z.id);
    }
    if (ids.empty()) {
        QListView::keyPressEvent(event);
        return;
    }
    // The remembered zone may come from another row or have been disabled since; the first stop
    // then stands in for it.
    auto it = std::find(ids.begin(), ids.end(), m_keyZone);
    if (it == ids.end())
        it = ids.begin();
    switch (event->key()) {
    case Qt::Key_Right:
        // Right wraps from the last stop to the first, and Left does the reverse.
        m_keyZone = (std::next(it) == ids.end()) ? ids.front() : *std::next(it);
        viewport()->update();
        return;
    case Qt::Key_Left:
        m_keyZone = it == ids.begin() ? ids.back() : *std::prev(it);
        viewport()->update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // Reached in zonesOnly mode, where a disabled zone can be a stop: the key is used up
        // without a click.
        if (std::find(disabled.begin(), disabled.end(), *it) != disabled.end())
            return;
        const QRect zone = zoneRect(at.row(), *it);
        emit zoneClicked(at.row(), *it, viewport()->mapToGlobal(zone.isValid() ? zone.center() : r.center()));
        return;
    }
    default:
        break;
    }
    QListView::keyPressEvent(event);
    // In zonesOnly mode the zone is kept, so Up and Down move along the same zone from row to row.
    if (currentIndex() != at && !zonesOnly) {
        m_keyZone = wholeRow;
        viewport()->update();
    }
}

void PaintedRows::paintEvent(QPaintEvent *event)
{
    // The rows are painted first so that the ring lies on top of them.
    QListView::paintEvent(event);
    const QModelIndex at = currentIndex();
    if (!hasFocus() || !at.isValid())
        return;
    // Where the keyboard stands: a ring around the zone, or the row.
    QRect ring = zoneRect(at.row(), m_keyZone);
    if (!ring.isValid())
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = AppPalette::of(this).primary;
    c.setAlphaF(0.7);
    p.setPen(QPen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(ring).adjusted(1, 1, -1, -1), m_ringRadius, m_ringRadius);
}

void PaintedRows::leaveEvent(QEvent *event)
{
    m_hoverRow = -1;
    m_hoverZone = wholeRow;
    viewport()->update();
    QListView::leaveEvent(event);
}

void PaintedRows::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Row heights depend on width alone. Ignoring height changes also keeps the resize caused by
    // fit() from starting another round.
    if (viewport()->width() != m_width) {
        m_width = viewport()->width();
        scheduleDelayedItemsLayout();
        fit();
    }
}

bool PaintedRows::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QRect r = visualRect(index);
            for (const Zone &z : zones(index.row(), r.width())) {
                const QRect at = z.rect.translated(r.topLeft());
                // Enabled is not checked, so a disabled zone shows its tooltip too. Passing the
                // zone's rect makes Qt hide the tip once the pointer leaves it.
                if (at.contains(help->pos()) && !z.toolTip.isEmpty()) {
                    QToolTip::showText(help->globalPos(), plainToolTip(z.toolTip), viewport(), at);
                    return true;
                }
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace kivo

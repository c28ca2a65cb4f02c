#include "features/personal/presentation/PersonalRowList.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace kivo {

namespace {
constexpr int bottomPadding = 24;
}

PersonalRowList::PersonalRowList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("personalRows"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
}

void PersonalRowList::setHeader(QWidget *header)
{
    if (m_header == header)
        return;
    delete m_header;
    m_header = header;
    if (header) {
        header->setParent(viewport());
        header->show();
    }
    m_measuredWidth = -1;
    arrange();
}

void PersonalRowList::setCell(QWidget *cell, int height)
{
    if (m_cell && m_cell != cell) {
        // Deleted later: a retry button may be calling out of it right now.
        m_cell->hide();
        m_cell->setParent(nullptr);
        m_cell->deleteLater();
    }
    m_cell = cell;
    m_cellHeight = height;
    if (cell) {
        cell->setParent(viewport());
        cell->show();
    }
    m_measuredWidth = -1;
    arrange();
}

void PersonalRowList::setRows(std::vector<PersonalRow> rows)
{
    m_rows = std::move(rows);
    // Every widget is bound again: the rows behind an index may have changed.
    for (auto &[index, view] : m_built) {
        view->hide();
        m_pool.push_back(view);
    }
    m_built.clear();
    m_measuredWidth = -1;
    m_measures = 0;
    arrange();
}

int PersonalRowList::headerHeight(int width) const
{
    if (!m_header)
        return 0;
    return m_header->hasHeightForWidth() ? m_header->heightForWidth(width) : m_header->sizeHint().height();
}

int PersonalRowList::contentWidth() const
{
    return std::max(1, viewport()->width());
}

void PersonalRowList::measure()
{
    const int shown = contentWidth();
    if (shown == m_measuredWidth)
        return;
    // Rows that overflow at any width bring the scroll bar, which narrows them: measured at that
    // width at once, they are not measured again once it shows.
    QScrollBar *bar = verticalScrollBar();
    if (!bar->isVisibleTo(this) && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && surelyOverflows()) {
        const int narrower = std::max(1, shown - bar->sizeHint().width());
        if (narrower != m_measuredWidth)
            measureAt(narrower);
        return;
    }
    measureAt(shown);
}

bool PersonalRowList::surelyOverflows() const
{
    // Every row at least as tall as its texts on one line each; the header at least its spacing.
    const int room = viewport()->height();
    int y = bottomPadding + (m_header ? rowSpacing * 2 : 0) + (m_cell ? m_cellHeight + rowSpacing : 0);
    for (std::size_t i = 0; i < m_rows.size() && y <= room; ++i)
        y += PersonalRowView::leastHeight(m_rows[i]) + rowSpacing;
    return y > room;
}

void PersonalRowList::measureAt(int width)
{
    m_measuredWidth = width;
    ++m_measures;
    int y = 0;
    m_headerHeight = headerHeight(width);
    if (m_header)
        y += m_headerHeight + rowSpacing * 2;
    if (m_cell)
        y += m_cellHeight + rowSpacing;
    m_rowsTop = y;
    m_tops.resize(m_rows.size() + 1);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_tops[i] = y;
        y += PersonalRowView::heightFor(m_rows[i], width) + rowSpacing;
    }
    m_tops[m_rows.size()] = y;
    // The built rows may have another height now.
    for (auto &[index, view] : m_built) {
        view->hide();
        m_pool.push_back(view);
    }
    m_built.clear();
}

void PersonalRowList::arrange()
{
    // Measured and built once shown: a hidden list has no width of its own yet, and every row
    // measured then would be measured again at the width it is shown at.
    if (!isVisible())
        return;
    measure();
    // The width the rows were measured at: narrower than the viewport only until the scroll bar
    // that the rows bring shows.
    const int width = m_measuredWidth;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, m_tops.back() + bottomPadding - viewport()->height()));
    const int offset = bar->value();
    int y = -offset;
    if (m_header) {
        const int h = headerHeight(width);
        m_header->setGeometry(0, y, width, h);
        y += h + rowSpacing * 2;
    }
    if (m_cell)
        m_cell->setGeometry(0, y, width, m_cellHeight);

    // The rows that meet the viewport, with a small margin so that a scroll step finds them built.
    const int margin = 120;
    const int top = offset - margin;
    const int bottom = offset + viewport()->height() + margin;
    int first = int(std::upper_bound(m_tops.begin(), m_tops.end() - 1, top) - m_tops.begin()) - 1;
    first = std::max(0, first);
    int last = first;
    while (last < int(m_rows.size()) && m_tops[last] < bottom)
        ++last;
    // While rows move and are bound again the viewport takes no updates of its own: it is painted
    // once, whole, afterwards, not each row's old and new place merged into it.
    const bool moving = offset != m_arrangedAt;
    m_arrangedAt = offset;
    if (moving)
        viewport()->setUpdatesEnabled(false);
    // The rows that leave are bound again in place to the rows that come, without being hidden and
    // shown again (which costs more than the binding); not one the pointer or the keyboard is on,
    // which leaves as a row leaves.
    std::vector<PersonalRowView *> leaving;
    QWidget *focus = QApplication::focusWidget();
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (it->first < first || it->first >= last) {
            PersonalRowView *view = it->second;
            if (view->testAttribute(Qt::WA_UnderMouse) || (focus && (focus == view || view->isAncestorOf(focus)))) {
                view->hide();
                m_pool.push_back(view);
            } else {
                leaving.push_back(view);
            }
            it = m_built.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i < last; ++i) {
        const QRect place(0, m_tops[std::size_t(i)] - offset, width, m_tops[std::size_t(i) + 1] - m_tops[std::size_t(i)] - rowSpacing);
        auto found = m_built.find(i);
        if (found != m_built.end()) {
            found->second->setGeometry(place);
            continue;
        }
        PersonalRowView *view = nullptr;
        bool shown = false;
        if (!leaving.empty()) {
            view = leaving.back();
            leaving.pop_back();
            shown = true;
        } else if (m_pool.empty()) {
            view = new PersonalRowView(viewport());
            view->setSharedLines(m_lines);
        } else {
            view = m_pool.back();
            m_pool.pop_back();
        }
        m_built.emplace(i, view);
        // Placed before it is bound: its texts are laid out once, at the width they show at.
        view->setGeometry(place);
        view->bind(m_rows[std::size_t(i)]);
        if (!shown)
            view->show();
    }
    for (PersonalRowView *view : leaving) {
        view->hide();
        m_pool.push_back(view);
    }
    if (moving)
        viewport()->setUpdatesEnabled(true);
}

PersonalRowView *PersonalRowList::viewOf(int row) const
{
    auto it = m_built.find(row);
    return it == m_built.end() ? nullptr : it->second;
}

void PersonalRowList::scrollToRow(int row)
{
    measure();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    const int top = m_tops[std::size_t(row)];
    const int bottom = m_tops[std::size_t(row) + 1] - rowSpacing;
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
    arrange();
}

void PersonalRowList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    arrange();
}

void PersonalRowList::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    arrange();
}

void PersonalRowList::scrollContentsBy(int, int)
{
    arrange();
}

void PersonalRowList::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // The rows' fonts follow the application's.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_measuredWidth = -1;
        arrange();
    }
}

bool PersonalRowList::viewportEvent(QEvent *event)
{
    // The header's height may follow its content (a month with six weeks). Rows shown ask for a
    // layout too, and they change no height: the rows are measured again only for the header.
    if (event->type() == QEvent::LayoutRequest) {
        if (m_header && m_measuredWidth > 0 && headerHeight(m_measuredWidth) != m_headerHeight)
            m_measuredWidth = -1;
        arrange();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace kivo

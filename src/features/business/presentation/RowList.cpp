#include "features/business/presentation/RowList.h"

#include "features/business/presentation/RowCard.h"

#include <QEvent>

#include <algorithm>

namespace kivo::ledger {

RowList::RowList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ledgerRows"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RowList::setViewport(QWidget *viewport)
{
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_viewport = viewport;
    if (m_viewport)
        m_viewport->installEventFilter(this);
    syncVisible();
}

void RowList::setRows(int count, RowSource rowAt)
{
    const bool resized = count != m_count;
    m_count = count;
    m_rowAt = std::move(rowAt);
    if (resized)
        updateGeometry();
    syncVisible();
}

void RowList::setRows(std::vector<Row> rows)
{
    auto held = std::make_shared<const std::vector<Row>>(std::move(rows));
    setRows(int(held->size()), [held](int i) { return (*held)[std::size_t(i)]; });
}

QSize RowList::sizeHint() const
{
    const int n = rowCount();
    return { 200, n == 0 ? 0 : n * pitch - gap };
}

QSize RowList::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

RowCard *RowList::cardFor(int index) const
{
    for (RowCard *card : m_pool)
        if (card->isVisible() && card->index() == index)
            return card;
    return nullptr;
}

void RowList::syncVisible()
{
    // Cards are made and filled only while the list is on screen: the shell builds a screen hidden
    // when the window changes its layout, and cards made then stayed blank once it was shown.
    if (!isVisible())
        return;
    // The part of the list the viewport shows; all of it while there is no viewport.
    QRect shown = rect();
    if (m_viewport && m_viewport->isAncestorOf(this))
        shown = QRect(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size()).intersected(rect());
    int first = 0, last = -1;
    if (!shown.isEmpty() && m_count > 0) {
        first = std::clamp(shown.top() / pitch, 0, rowCount() - 1);
        last = std::clamp(shown.bottom() / pitch, 0, rowCount() - 1);
    }
    const int needed = last - first + 1;
    while (int(m_pool.size()) < needed)
        m_pool.push_back(new RowCard(this));
    // Cards keep their row while it stays in view, so a card under the pointer does not flicker.
    std::vector<RowCard *> free;
    std::vector<bool> placed(std::size_t(std::max(needed, 0)), false);
    for (RowCard *card : m_pool) {
        const int i = card->index();
        if (card->isVisible() && i >= first && i <= last && !placed[std::size_t(i - first)]) {
            placed[std::size_t(i - first)] = true;
            card->show(i, m_rowAt(i));
            card->setGeometry(0, i * pitch, width(), cardHeight);
        } else {
            free.push_back(card);
        }
    }
    auto next = free.begin();
    for (int i = first; i <= last; ++i) {
        if (placed[std::size_t(i - first)])
            continue;
        RowCard *card = *next++;
        card->setGeometry(0, i * pitch, width(), cardHeight);
        card->show(i, m_rowAt(i));
    }
    for (; next != free.end(); ++next)
        (*next)->hide();
}

void RowList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncVisible();
}

void RowList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncVisible();
}

bool RowList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        syncVisible();
    return QWidget::eventFilter(watched, event);
}

} // namespace kivo::ledger

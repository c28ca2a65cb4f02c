#include "features/assistant/presentation/NoticeLayer.h"

namespace kivo {

NoticeLayer::NoticeLayer(ProviderContainer &container, Account account, QWidget *child, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account))
{
    setObjectName(QStringLiteral("noticeLayer"));
    replaceChild(child);
}

QWidget *NoticeLayer::replaceChild(QWidget *child)
{
    QWidget *old = m_child;
    m_child = child;
    if (child) {
        if (child->parentWidget() != this)
            child->setParent(this);
        child->setGeometry(rect());
        child->show();
        child->raise();
    }
    return old;
}

void NoticeLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}

} // namespace kivo

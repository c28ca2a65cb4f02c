#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"

#include <QPointer>
#include <QWidget>

namespace kivo {

// The assistant's layer inside the signed-in screen: the child over the whole area, and above it
// the assistant's greeting and notices once the assistant brings them. For now it only hosts the
// child.
class NoticeLayer : public QWidget
{
    Q_OBJECT
public:
    NoticeLayer(ProviderContainer &container, Account account, QWidget *child, QWidget *parent = nullptr);

    // Puts a new child in; the old one is handed back (the caller decides when it goes).
    QWidget *replaceChild(QWidget *child);
    QWidget *child() const { return m_child; }
    const Account &account() const { return m_account; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ContainerLink m_link;
    Account m_account;
    QPointer<QWidget> m_child;
};

} // namespace kivo

#pragma once

#include "core/state/ProviderContainer.h"
#include "features/auth/domain/Account.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class QPushButton;

namespace kivo {

class FieldBox;
class FormDialog;
class NoticeBanner;

// Links a company account and a personal space with the other account's user name or e-mail and
// password. Closes without a result.
class LinkSpaceDialog : public QWidget
{
    Q_OBJECT
public:
    LinkSpaceDialog(ProviderContainer &container, Account account, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }

signals:
    void finished(QVariant result);

private:
    void refresh();
    void link();

    ProviderContainer &m_container;
    Account m_account;
    FieldBox *m_identifier;
    FieldBox *m_password;
    QWidget *m_errorBox;
    NoticeBanner *m_banner;
    QPushButton *m_cancel;
    QPushButton *m_link;
    bool m_busy = false;
    std::optional<QString> m_error;
};

} // namespace kivo

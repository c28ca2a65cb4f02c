#pragma once

#include "core/kit/BusySubmit.h"
#include "core/state/ProviderContainer.h"
#include "features/auth/domain/Account.h"

#include "core/widgets/FormDialog.h"

#include <optional>

class QPushButton;

namespace kivo {

class KivoTextField;
class NoticeBanner;

// Links a company account and a personal space with the other account's user name or e-mail and
// password. Closes without a result.
class LinkSpaceDialog : public FormDialog
{
    Q_OBJECT
public:
    LinkSpaceDialog(ProviderContainer &container, Account account, QWidget *parent = nullptr);

    bool isBusy() const { return m_submit->isBusy(); }
    std::optional<QString> error() const { return m_submit->failure(); }

private:
    struct Parts;
    LinkSpaceDialog(ProviderContainer &container, Account account, Parts parts, QWidget *parent);
    static Parts build(bool personal);
    void refresh();
    void link();

    ProviderContainer &m_container;
    Account m_account;
    KivoTextField *m_identifier;
    KivoTextField *m_password;
    QWidget *m_errorBox;
    NoticeBanner *m_banner;
    QPushButton *m_cancel;
    QPushButton *m_link;
    BusySubmit *m_submit = nullptr;
};

} // namespace kivo

#pragma once

#include "core/state/ProviderContainer.h"

#include "core/widgets/FormDialog.h"

#include <optional>

class QLabel;
class QPushButton;

namespace kivo {

class BusySubmit;
class KivoTextField;
class NoticeBanner;

// Recovers a forgotten password: a six-digit code is asked for an e-mail address, then the code and
// a new password are sent. Closes with true once the password is changed, false after "Cancelar".
class ForgotPasswordDialog : public FormDialog
{
    Q_OBJECT
public:
    explicit ForgotPasswordDialog(ProviderContainer &container, QWidget *parent = nullptr);

    bool codeSent() const { return m_codeSent; }
    bool isBusy() const;
    std::optional<QString> notice() const;

private:
    struct Parts;
    ForgotPasswordDialog(ProviderContainer &container, Parts parts, QWidget *parent);
    static Parts build();
    void refresh();
    void submit();

    ProviderContainer &m_container;
    KivoTextField *m_email;
    QLabel *m_sentText;
    KivoTextField *m_code;
    KivoTextField *m_password;
    QWidget *m_emailStep;
    QWidget *m_codeStep;
    QWidget *m_noticeBox;
    NoticeBanner *m_banner;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
    bool m_codeSent = false;
    BusySubmit *m_submit = nullptr;
};

} // namespace kivo

#pragma once

#include "core/state/ProviderContainer.h"

#include "core/widgets/FormDialog.h"

#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kivo {

class BusySubmit;

class KivoTextField;
class NoticeBanner;

// Creates a personal account and confirms its e-mail with the six-digit code the service sends.
// Opened with a pending e-mail it starts at the code step. Closes with true once the e-mail is
// confirmed, false after "Cancelar".
class RegisterDialog : public FormDialog
{
    Q_OBJECT
public:
    RegisterDialog(ProviderContainer &container, std::optional<QString> pendingEmail = std::nullopt,
        QWidget *parent = nullptr);

    bool isVerifying() const { return m_verifying; }
    bool isBusy() const;
    std::optional<QString> notice() const { return m_notice; }

private:
    struct Parts;
    RegisterDialog(
        ProviderContainer &container, std::optional<QString> pendingEmail, Parts parts, QWidget *parent);
    static Parts build();
    void refresh();
    void registerAccount();
    void verify();
    void resend();
    // Runs one request with the buttons disabled; its failure goes to the banner.

    ProviderContainer &m_container;
    QLabel *m_title;
    QWidget *m_form;
    QWidget *m_codeStep;
    KivoTextField *m_name = nullptr;
    KivoTextField *m_email = nullptr;
    KivoTextField *m_password = nullptr;
    KivoTextField *m_repeat = nullptr;
    QCheckBox *m_terms = nullptr;
    QLabel *m_codeText = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_resend = nullptr;
    QWidget *m_noticeBox;
    NoticeBanner *m_banner;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
    bool m_verifying;
    BusySubmit *m_submit = nullptr;
    std::optional<QString> m_notice;
};

} // namespace kivo

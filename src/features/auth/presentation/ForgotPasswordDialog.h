#pragma once

#include "core/state/ProviderContainer.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace kivo {

class FormDialog;
class KivoTextField;
class NoticeBanner;

// Recovers a forgotten password: a six-digit code is asked for an e-mail address, then the code and
// a new password are sent. Closes with true once the password is changed, false after "Cancelar".
class ForgotPasswordDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ForgotPasswordDialog(ProviderContainer &container, QWidget *parent = nullptr);

    bool codeSent() const { return m_codeSent; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> notice() const { return m_notice; }

signals:
    void finished(QVariant result);

private:
    void refresh();
    void submit();

    ProviderContainer &m_container;
    FormDialog *m_frame;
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
    bool m_busy = false;
    std::optional<QString> m_notice;
};

} // namespace kivo

#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kivo {

// The view of "/login": a plain sign-in form, a stand-in until the sign-in island arrives.
class LoginScreen : public QWidget
{
public:
    explicit LoginScreen(QWidget *parent = nullptr);

private:
    void submit();

    QLineEdit *m_identifier;
    QLineEdit *m_password;
    QPushButton *m_button;
    QLabel *m_notice;
    bool m_busy = false;
};

} // namespace kivo

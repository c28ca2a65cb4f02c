#pragma once

#include <QWidget>

namespace kivo {

// The view of "/change-password". A stand-in until the password-change form arrives: it only
// offers to sign out.
class ChangePasswordScreen : public QWidget
{
public:
    explicit ChangePasswordScreen(QWidget *parent = nullptr);
};

} // namespace kivo

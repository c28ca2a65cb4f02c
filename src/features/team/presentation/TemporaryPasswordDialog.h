#pragma once

#include "core/widgets/FormDialog.h"
#include "features/team/domain/TemporaryAccess.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;

namespace kivo {

// The one showing of a temporary password. It closes only through "Ya la guardé": neither Escape
// nor a tap outside closes it, so the password cannot be lost by a slip. The password is held by
// this dialog alone.
class TemporaryPasswordDialog : public FormDialog
{
    Q_OBJECT
public:
    explicit TemporaryPasswordDialog(TemporaryAccess access, QWidget *parent = nullptr);

    // Shows it on the dialog host of over's window and waits until it is closed.
    static QCoro::Task<> show(QWidget *over, TemporaryAccess access);

    bool copied() const { return m_copied; }
    QLabel *passwordLabel() const { return m_password; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *doneButton() const { return m_done; }

private:
    struct Parts;
    static Parts build(const TemporaryAccess &access);
    TemporaryPasswordDialog(QString password, Parts parts, QWidget *parent);
    void copy();

    QString m_secret;
    bool m_copied = false;
    QLabel *m_password;
    QPushButton *m_copy;
    QPushButton *m_done;
};

} // namespace kivo

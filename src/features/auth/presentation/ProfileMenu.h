#pragma once

#include "features/auth/domain/Account.h"

#include <QAbstractButton>
#include <QPointer>

#include <QMenu>

namespace kivo {

class ProviderContainer;

// The signed-in user's round avatar; it opens a small menu: who is signed in, the space entry,
// "Cerrar sesión" and, for a personal space, "Eliminar mi cuenta".
class ProfileMenu : public QAbstractButton
{
    Q_OBJECT
public:
    ProfileMenu(ProviderContainer &container, Account account, double radius, QWidget *parent = nullptr);

    void setAccount(Account account);
    const Account &account() const { return m_account; }
    double radius() const { return m_radius; }
    // The first whole character of the display name, in upper case.
    QString initial() const;
    // The first whole character (grapheme) of a name in upper case; empty for an empty name.
    static QString initialOf(const QString &name);
    // The menu as it would open now (built anew from the current account).
    QMenu *buildMenu();
    QMenu *openMenu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void open();

    ProviderContainer &m_container;
    Account m_account;
    double m_radius;
    QPointer<QMenu> m_menu;
};

} // namespace kivo

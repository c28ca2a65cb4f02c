/*
 * Paints the avatar button and builds its popup menu. A click closes a menu that is still open,
 * builds a new one from the account held at that moment and pops it up below the button. Signing
 * out goes straight to the authentication controller, while deleting the account is put off to the
 * event loop and then shown as a dialog through the DialogHost. Menus delete themselves when
 * closed, so the code that may outlive one holds it through a QPointer.
 */
#include "features/auth/presentation/ProfileMenu.h"

#include "core/async/Launch.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/PlainLabel.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/DeleteAccountDialog.h"
#include "features/auth/presentation/SpaceMenu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

// A menu entry drawn by a widget (for its danger colour): a click triggers its action and closes the
// menu, as for the menu's own entries.
class EntryLabel : public QLabel
{
public:
    EntryLabel(const QString &text, QWidgetAction *action, QMenu *menu)
        : QLabel(text), m_action(action), m_menu(menu)
    {
        setTextFormat(Qt::PlainText);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Releasing outside the label cancels the click, as with a button.
        if (!rect().contains(event->position().toPoint()))
            return;
        // The triggered handlers may close the menu, which deletes it on close, so it is checked
        // again before the call.
        QPointer<QMenu> menu(m_menu);
        m_action->trigger();
        if (menu)
            menu->close();
    }

private:
    QWidgetAction *m_action;
    QMenu *m_menu;
};

} // namespace

ProfileMenu::ProfileMenu(ProviderContainer &container, Account account, double radius, QWidget *parent)
    : QAbstractButton(parent), m_container(container), m_account(std::move(account)), m_radius(radius)
{
    setObjectName(QStringLiteral("profileMenu"));
    setToolTip(QStringLiteral("Perfil"));
    setAccessibleName(QStringLiteral("Perfil"));
    setCursor(Qt::PointingHandCursor);
    // sizeHint() reads m_radius, which the initialiser list has already set.
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, &ProfileMenu::open);
}

void ProfileMenu::setAccount(Account account)
{
    m_account = std::move(account);
    update();
}

QString ProfileMenu::initial() const
{
    const QString &name = m_account.displayName;
    // An account without a name still gets a mark in its circle; initialOf() itself would return
    // nothing.
    if (name.isEmpty())
        return QStringLiteral("?");
    return initialOf(name);
}

QString ProfileMenu::initialOf(const QString &name)
{
    if (name.isEmpty())
        return {};
    // A letter with combining accents or an emoji can span several QChars. Cutting at the first
    // grapheme boundary keeps it whole, where left(1) could split it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

QSize ProfileMenu::sizeHint() const
{
    // The button stays at least 48 pixels wide and high however small the circle is: a radius of
    // 20 gives 48, a radius of 30 gives 60. The circle is painted in the middle at its true
    // radius.
    const int side = std::max(48, int(std::ceil(2 * m_radius)));
    return { side, side };
}

void ProfileMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFF9333EA));
    p.drawEllipse(centre, m_radius, m_radius);
    p.setPen(Qt::white);
    p.setFont(fontOf(m_radius * 0.9, 700));
    p.drawText(QRectF(centre.x() - m_radius, centre.y() - m_radius, 2 * m_radius, 2 * m_radius),
        Qt::AlignCenter, initial());
}

QMenu *ProfileMenu::buildMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("profileMenuPopup"));
    // open() builds a menu for each click, so a closed one must go or they would pile up as
    // children of the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 20px; }"));
    // The entries are made from this copy. A later setAccount() repaints the avatar but leaves a
    // menu that is already built as it is.
    const Account account = m_account;

    // A menu reads "&" as a shortcut mark; names from the service are shown as they are. The entry
    // is drawn by a single-line plain label, so that a long name is cut instead of widening the menu.
    QString whoText = account.displayName + QStringLiteral(" · ") + account.roleLabel();
    whoText.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto *who = new QWidgetAction(menu);
    who->setObjectName(QStringLiteral("nameEntry"));
    who->setText(whoText);
    auto *whoLabel = new PlainLabel(PlainLabel::Lines::single);
    whoLabel->setObjectName(QStringLiteral("nameEntryLabel"));
    whoLabel->setPieces(QStringLiteral("%1 · %2"), { account.displayName, account.roleLabel() });
    whoLabel->setMinimumHeight(48);
    whoLabel->setContentsMargins(20, 0, 20, 0);
    // The colour of the menu's disabled entries.
    QColor dim = AppPalette::of(this).text;
    dim.setAlphaF(0.38f);
    QPalette whoColors = whoLabel->palette();
    // Without a colour group, setColor() sets the colour for all of them, so the label looks the
    // same enabled or disabled.
    whoColors.setColor(QPalette::WindowText, dim);
    whoLabel->setPalette(whoColors);
    // The action takes ownership of its default widget, which is why the label is made without a
    // parent.
    who->setDefaultWidget(whoLabel);
    menu->addAction(who);
    who->setEnabled(false);

    if (account.experience != QLatin1String("platform"))
        spaceMenuItem(this, m_container, account, menu);

    QAction *signOut = menu->addAction(QStringLiteral("Cerrar sesión"));
    signOut->setObjectName(QStringLiteral("signOutEntry"));
    // The handler holds the controller itself and does not reach back into this widget, which may
    // be gone before signing out has finished.
    auto controller = m_container.notifier(authControllerProvider);
    connect(signOut, &QAction::triggered, this,
        [controller] { launch([controller]() -> QCoro::Task<> { co_await controller->signOut(); }); });

    if (account.isPersonal()) {
        // A widget entry, so that it can be written in the danger colour.
        auto *remove = new QWidgetAction(menu);
        remove->setObjectName(QStringLiteral("deleteEntry"));
        remove->setText(QStringLiteral("Eliminar mi cuenta"));
        auto *label = new EntryLabel(QStringLiteral("Eliminar mi cuenta"), remove, menu);
        label->setObjectName(QStringLiteral("deleteEntryLabel"));
        label->setMinimumHeight(48);
        label->setContentsMargins(20, 0, 20, 0);
        label->setStyleSheet(
            QStringLiteral("QLabel { color: %1; } QLabel:hover { background: %2; }")
                .arg(AppPalette::of(this).danger.name(), AppPalette::of(this).surfaceAlt.name()));
        remove->setDefaultWidget(label);
        menu->addAction(remove);
        QPointer<ProfileMenu> self(this);
        // Worked out while the menu is built and carried along by value, so the dialog matches the
        // account the menu was opened for.
        const bool business = account.can(QStringLiteral("business.manage"));
        auto *container = &m_container;
        connect(remove, &QAction::triggered, this, [self, business, container] {
            // Queued, so that the dialog starts after the click has been handled and EntryLabel
            // has closed the menu, not from inside the label's mouse event. The button may be
            // destroyed in between, hence the check of self.
            QMetaObject::invokeMethod(
                self.data(),
                [self, business, container] {
                    if (!self)
                        return;
                    auto *dialog = new DeleteAccountDialog(*container, business);
                    QPointer<QWidget> context(self.data());
                    launch([context, dialog]() -> QCoro::Task<> {
                        if (context)
                            (void)co_await DialogHost::of(context)->show(dialog);
                    });
                },
                Qt::QueuedConnection);
        });
    }
    return menu;
}

void ProfileMenu::open()
{
    // Closing deletes the old menu, and m_menu, being a QPointer, turns null by itself when that
    // happens.
    if (m_menu)
        m_menu->close();
    m_menu = buildMenu();
    // popup() returns at once, unlike exec(). The point is the button's lower left corner, in
    // screen coordinates.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace kivo

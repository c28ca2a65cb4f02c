/*
 * Paints a company's people as framed rows and turns clicks into menus and signals. The zones
 * method gives the places of the role choice and the menu button, and paintRow draws from those
 * same rectangles. A click arrives as a row and a zone, opens one of two menus, and the chosen
 * action emits a signal carrying the member. Nothing here changes a member: new data comes in
 * through setMembers.
 */
#include "features/platform/presentation/MemberRows.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/TextPaint.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace kivo {

MemberRows::MemberRows(QWidget *parent) : PaintedRows(parent)
{
    setObjectName(QStringLiteral("memberRows"));
    setUniformItemSizes(true);
    connect(this, &PaintedRows::zoneClicked, this, [this](int row, int zone, QPoint) {
        // The row indexes m_members in both menu methods, which do not check it again. A click
        // outside both zones matches neither branch and does nothing.
        if (row < 0 || row >= int(m_members.size()))
            return;
        if (zone == roleZone)
            openRoleMenu(row);
        else if (zone == menuZone)
            openMoreMenu(row);
    });
}

void MemberRows::setMembers(std::vector<Member> members)
{
    m_members = std::move(members);
    // The data goes in before the count, since paintRow indexes m_members with a row of the new
    // count.
    setRowCount(int(m_members.size()));
}

// One table serves the menu's order, its labels and roleLabel, so a role added here appears in all
// of them.
const std::vector<std::pair<QString, QString>> &MemberRows::roleChoices()
{
    static const std::vector<std::pair<QString, QString>> choices {
        { QStringLiteral("Dueño"), QStringLiteral("owner") },
        { QStringLiteral("Encargado"), QStringLiteral("manager") },
        { QStringLiteral("Empleado"), QStringLiteral("employee") },
    };
    return choices;
}

QString MemberRows::roleLabel(const QString &role)
{
    for (const auto &[label, wire] : roleChoices())
        if (wire == role)
            return label;
    return {};
}

QString MemberRows::secondLine(const Member &member)
{
    // The user name is isolated so that its writing direction cannot rearrange the suffix after
    // it.
    return PlainLabel::isolate(member.username) + (member.active ? QString() : QStringLiteral(" · Desactivada"));
}

int MemberRows::rowHeight(int, int) const
{
    return boxHeight + gap;
}

std::vector<PaintedRows::Zone> MemberRows::zones(int, int width) const
{
    // Adds up what paintRow puts above: 16 margin, 22 name, 4 space, 18 second line, 6 space, so
    // 66. Change both together. The role zone then ends at 102 and the menu zone at 104, inside
    // the box height of 108.
    const int y = 16 + 22 + 4 + 18 + 6;
    return {
        Zone { roleZone, QRect(12, y, 150, 36), QString() },
        Zone { menuZone, QRect(width - 12 - 40, y - 2, 40, 40), QStringLiteral("Más opciones") },
    };
}

void MemberRows::paintRow(QPainter &p, const QRect &rect, int row) const
{
    const AppPalette colors = AppPalette::of(this);
    const Member &m = m_members[std::size_t(row)];
    const QRect box = rect.adjusted(0, 0, 0, -gap);
    paintOutlinedBox(p, box, colors.surface, colors.border, 12);
    const int left = box.left() + 16;
    // Clamped so that a list narrower than the margins gives an empty text width, not a negative
    // one.
    const int width = std::max(0, box.width() - 32);
    const QFont nameFont = textStyle(TextStyle::titleSmall);
    const QFont lineFont = textStyle(TextStyle::bodySmall);
    p.setFont(nameFont);
    p.setPen(colors.text);
    p.drawText(QRect(left, box.top() + 16, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
        elidedToWidth(PlainLabel::isolate(m.displayName), nameFont, width));
    p.setFont(lineFont);
    p.setPen(colors.mutedText);
    p.drawText(QRect(left, box.top() + 16 + 22 + 4, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
        elidedToWidth(secondLine(m), lineFont, width));

    for (const Zone &z : zones(row, rect.width())) {
        // Zones are in row coordinates, so they move by the row's top left before drawing.
        const QRect at = z.rect.translated(rect.topLeft());
        const bool hovered = hoveredRow() == row && hoveredZone() == z.id;
        if (z.id == roleZone) {
            if (hovered) {
                p.setPen(Qt::NoPen);
                QColor tint = colors.text;
                tint.setAlphaF(0.06);
                p.setBrush(tint);
                p.drawRoundedRect(QRectF(at), 8, 8);
            }
            p.setFont(textStyle(TextStyle::bodyMedium));
            p.setPen(colors.text);
            // Zone left 12 plus 4 puts the role at 16, in line with the name above. The 28 kept
            // free on the right hold the arrow.
            const QRect text = at.adjusted(4, 0, -28, 0);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, roleLabel(m.role));
            MaterialIcons::paint(p, QRectF(at.right() - 26, at.center().y() - 11, 22, 22),
                QStringLiteral("expand_more"), colors.mutedText, 22);
        } else {
            if (hovered) {
                p.setPen(Qt::NoPen);
                QColor tint = colors.text;
                tint.setAlphaF(0.08);
                p.setBrush(tint);
                p.drawEllipse(QRectF(at));
            }
            MaterialIcons::paint(p, QRectF(at), QStringLiteral("more_vert"), colors.mutedText, 22);
        }
    }
}

QMenu *MemberRows::newMenu()
{
    // Closing the earlier menu first keeps one open at a time, as m_menu can follow only the
    // newest.
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    // Without this each click would leave another hidden menu as a child of the list.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px 0 16px; }"));
    m_menu = menu;
    return menu;
}

void MemberRows::openRoleMenu(int row)
{
    // A copy, not a reference: setMembers may replace the vector while the menu is open, and the
    // actions still need the person who was clicked.
    const Member member = m_members[std::size_t(row)];
    QMenu *menu = newMenu();
    menu->setObjectName(QStringLiteral("roleMenu"));
    for (const auto &[label, wire] : roleChoices()) {
        QAction *a = menu->addAction(label);
        a->setCheckable(true);
        a->setChecked(wire == member.role);
        // A named copy for the lambda, since capturing a structured binding is not allowed before
        // C++20.
        const QString role = wire;
        connect(a, &QAction::triggered, this, [this, member, role] {
            // The role the person has already: nothing to send.
            if (role != member.role)
                emit roleChosen(member, role);
        });
    }
    popupBelow(menu, row, roleZone);
}

void MemberRows::openMoreMenu(int row)
{
    const Member member = m_members[std::size_t(row)];
    QMenu *menu = newMenu();
    menu->setObjectName(QStringLiteral("moreMenu"));
    connect(menu->addAction(QStringLiteral("Restablecer contraseña")), &QAction::triggered, this,
        [this, member] { emit resetRequested(member); });
    // The label names the opposite of the present state, but the signal carries the member as it
    // was: for "Desactivar" the receiver gets active still true.
    connect(menu->addAction(member.active ? QStringLiteral("Desactivar") : QStringLiteral("Activar")),
        &QAction::triggered, this, [this, member] { emit activationRequested(member); });
    popupBelow(menu, row, menuZone, true);
}

} // namespace kivo

#pragma once

#include <QMenu>
#include <QPointer>

#include "core/widgets/PaintedRows.h"
#include "features/team/domain/Member.h"

#include <vector>

class QMenu;

namespace kivo {

// The people of a company, one framed box each (MemberRow): the display name, the user name with
// " · Desactivada" for an inactive person, the role choice without underline and the "Más opciones"
// menu. The rows show the service's data: a chosen role shows once the list has loaded again.
class MemberRows : public PaintedRows
{
    Q_OBJECT
public:
    enum Zones { roleZone = 1, menuZone = 2 };
    static constexpr int boxHeight = 108;
    static constexpr int gap = 8;

    explicit MemberRows(QWidget *parent = nullptr);

    void setMembers(std::vector<Member> members);
    const std::vector<Member> &members() const { return m_members; }

    // "Dueño", "Encargado", "Empleado"; blank for a role none of these.
    static QString roleLabel(const QString &role);
    static QString secondLine(const Member &member);
    // The role choices in order: (label, wire value).
    static const std::vector<std::pair<QString, QString>> &roleChoices();

    // The open menu of the last click (role choice or "Más opciones"), if any.
    QMenu *openMenu() const { return m_menu; }

    int rowHeight(int row, int width) const override;
    void paintRow(QPainter &p, const QRect &rect, int row) const override;
    std::vector<Zone> zones(int row, int width) const override;

signals:
    void roleChosen(const Member &member, const QString &role);
    void resetRequested(const Member &member);
    void activationRequested(const Member &member);

private:
    void openRoleMenu(int row);
    void openMoreMenu(int row);
    QMenu *newMenu();

    std::vector<Member> m_members;
    // Cleared by the menu itself when it goes (it deletes itself on close).
    QPointer<QMenu> m_menu;
};

} // namespace kivo

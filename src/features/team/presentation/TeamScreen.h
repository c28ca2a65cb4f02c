#pragma once

#include "core/kit/ContainerLink.h"
#include "features/team/presentation/LoadViews.h"
#include "features/auth/domain/Account.h"
#include "core/widgets/KivoSwitch.h"
#include "features/team/application/TeamController.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QWidget>


namespace kivo {

class AddActionButton;
class CrossFadeStack;

// The entries of a member's menu, in their order.
enum class MemberAction { edit, resetPassword, unlock, disable, enable };

// The members, in the service's order, with what the account may do with each.
class MemberListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Row
    {
        Member member;
        bool own = false;
        bool actionable = false;
    };
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<Row> rows);
    const Row &at(int row) const { return m_rows[size_t(row)]; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<Row> m_rows;
};

// The company's team: every person with role and account state, the member actions the account may
// take, "Nueva persona" and the managers' setting. Temporary passwords are always shown, also when
// the reload after them fails or the screen went meanwhile.
class TeamScreen : public QWidget
{
    Q_OBJECT
public:
    struct Tag
    {
        QString text;
        enum class Tone { accent, danger, warning, muted } tone;
        bool operator==(const Tag &) const = default;
    };

    TeamScreen(ProviderContainer &container, Account account, QWidget *parent = nullptr);

    CrossFadeStack *body() const { return m_body; }
    QListView *list() const { return m_list; }
    MemberListModel *model() const { return m_model; }
    AddActionButton *addButton() const { return m_add; }
    KivoSwitch *managersSwitch() const { return m_switch; }
    // The menu open now, or nullptr.
    QMenu *openMenu() const { return m_menu; }
    // The row's menu button in the list's viewport (empty when the row has none).
    QRect menuButtonRect(int row) const;

    static QString initialOf(const QString &name);
    static QString titleOf(const Member &member, bool own);
    static std::vector<Tag> tagsOf(const Member &member);
    static std::vector<MemberAction> actionsOf(const Member &member);
    static QString actionLabel(MemberAction action);
    static const QString loadFailureText; // "No se pudo cargar el equipo."

private:
    void follow(const AsyncValue<TeamData> &state);
    void showTeam(const TeamData &data);
    void popMenu(int row);
    void start(std::function<QCoro::Task<>()> work);
    QCoro::Task<> run(MemberAction action, Member member);
    QCoro::Task<> edit(Member member);
    QCoro::Task<> resetPassword(Member member);
    QCoro::Task<> disable(Member member);
    QCoro::Task<> plainAction(MemberAction action, Member member);
    QCoro::Task<> create();
    QCoro::Task<> setManagers(bool on);
    void tell(const QString &message);
    void tellFailure(std::exception_ptr failure);
    // Shows a password that arrived (on the screen's window, also when the screen went), then the
    // reload's failure.
    static QCoro::Task<> showPassword(QPointer<QWidget> over, TemporaryAccess access, std::exception_ptr reloadFailure);

    ContainerLink m_link;
    Account m_account;
    CrossFadeStack *m_body;
    MemberListModel *m_model;
    QPointer<QListView> m_list;
    AddActionButton *m_add = nullptr;
    QPointer<KivoSwitch> m_switch;
    QPointer<QMenu> m_menu;
    LoadViews m_states;
};

} // namespace kivo

#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"
#include "features/tasks/domain/MemberLoad.h"
#include "features/team/domain/Member.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace kivo {

class FilterChip;
class FlowLayout;
class LinearProgress;
class NoticeBanner;

// The people a task or a meeting is for: one chip per member offered, from the team's controller
// (a progress bar while it loads, "No se pudo cargar el equipo." when it fails). With loads, each
// chip carries the member's workload dot and summary, and choosing a saturated person warns below
// the chips, naming a free colleague. Ids chosen that have no chip stay chosen.
class PeopleChooser : public QWidget
{
    Q_OBJECT
public:
    // Every active member except one, who is never a chip nor chosen (a meeting's organizer).
    struct EveryoneBut
    {
        QString id;
    };

    // The members the account may choose (see offered).
    PeopleChooser(ProviderContainer &container, Account account, std::vector<QString> chosen, bool withLoads,
        QWidget *parent = nullptr);
    PeopleChooser(ProviderContainer &container, EveryoneBut leftOut, std::vector<QString> chosen,
        QWidget *parent = nullptr);

    const std::vector<QString> &chosen() const { return m_chosen; }
    // The chips shown now, in the members' order.
    const std::vector<FilterChip *> &chips() const { return m_chips; }
    // The warning shown, or nothing.
    std::optional<QString> warning() const;

    // Whether the account may choose the member: active, and the account is the owner, or the member
    // is an employee, or it is the account itself.
    static bool offered(const Account &account, const Member &member);
    // The workload by member, in the answer's order; a later entry of an id replaces the earlier
    // one in its place.
    static std::vector<MemberLoad> loadsById(const std::vector<MemberLoad> &answer);
    // The warning for the chosen ids: a sentence per saturated one, then the free colleague with the
    // fewest open tasks who is not chosen (the first listed of equals) and who has a chip here: the
    // workload also counts people the account may not choose (a deactivated one, a manager).
    static std::optional<QString> warningFor(const std::vector<QString> &chosen, const std::vector<MemberLoad> &loads,
        const std::vector<QString> &choosable);
    static QColor levelColor(LoadLevel level);
    static QString levelText(LoadLevel level);

signals:
    void chosenChanged();

private:
    PeopleChooser(ProviderContainer &container, std::optional<Account> account, QString leftOut,
        std::vector<QString> chosen, bool withLoads, QWidget *parent);
    bool shows(const Member &member) const;
    void rebuild();
    void refreshLoads();
    const MemberLoad *loadOf(const QString &id) const;

    ContainerLink m_link;
    std::optional<Account> m_account;
    QString m_leftOut;
    std::vector<QString> m_chosen;
    bool m_withLoads;
    std::vector<MemberLoad> m_loads;
    std::vector<Member> m_members;
    QVBoxLayout *m_column;
    LinearProgress *m_progress;
    NoticeBanner *m_failure;
    QWidget *m_chipBox;
    FlowLayout *m_flow;
    NoticeBanner *m_warning;
    std::vector<FilterChip *> m_chips;
};

} // namespace kivo

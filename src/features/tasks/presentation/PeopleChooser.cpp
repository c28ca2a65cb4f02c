/*
 * Shows team members as chips and keeps the ids picked, in the order they were picked. The team's
 * state drives rebuild(), which filters the members, makes the chips and ends in refreshLoads();
 * the workload's state and each click on a chip go to refreshLoads() alone, which marks the chips
 * and renews the warning. The picked ids live in m_chosen, apart from the chips, so they outlast a
 * reload that deletes and remakes those. An account, when given, decides who is shown; without
 * one, a single id is left out.
 */
#include "features/tasks/presentation/PeopleChooser.h"

#include "core/widgets/FilterChip.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ProgressIndicators.h"
#include "features/tasks/application/TasksController.h"
#include "features/team/application/TeamController.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

PeopleChooser::PeopleChooser(ProviderContainer &container, Account account, std::vector<QString> chosen,
    bool withLoads, QWidget *parent)
    : PeopleChooser(container, std::optional(std::move(account)), QString(), std::move(chosen), withLoads, parent)
{
}

// This mode fixes withLoads at false, so the workload is never watched and no dot or warning
// appears.
PeopleChooser::PeopleChooser(
    ProviderContainer &container, EveryoneBut leftOut, std::vector<QString> chosen, QWidget *parent)
    : PeopleChooser(container, std::nullopt, std::move(leftOut.id), std::move(chosen), false, parent)
{
}

PeopleChooser::PeopleChooser(ProviderContainer &container, std::optional<Account> account, QString leftOut,
    std::vector<QString> chosen, bool withLoads, QWidget *parent)
    : QWidget(parent)
    , m_link(container)
    , m_account(std::move(account))
    , m_leftOut(std::move(leftOut))
    , m_chosen(std::move(chosen))
    , m_withLoads(withLoads)
{
    // Without an account one id is barred, so it is dropped before anything can read the choice;
    // no chip can bring it back, since shows() refuses it too.
    if (!m_account)
        std::erase(m_chosen, m_leftOut);
    setObjectName(QStringLiteral("peopleChooser"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_progress = new LinearProgress(this);
    m_column->addWidget(m_progress);
    m_failure = new NoticeBanner(QStringLiteral("No se pudo cargar el equipo."), this);
    m_failure->setObjectName(QStringLiteral("teamFailure"));
    m_column->addWidget(m_failure);
    m_chipBox = new QWidget(this);
    m_chipBox->setObjectName(QStringLiteral("chips"));
    m_flow = new FlowLayout(m_chipBox, 6, 6);
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_flow->setAlignEnd(false);
    m_column->addWidget(m_chipBox);
    m_column->addSpacing(8);
    m_warning = new NoticeBanner(QString(), this);
    m_warning->setObjectName(QStringLiteral("loadWarning"));
    // Never squeezed below its lines: the form scrolls instead.
    m_warning->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_column->addWidget(m_warning);

    // Set up after the widgets, because both callbacks write to them.
    m_link.watch(teamControllerProvider, [this](const AsyncValue<TeamData> &) { rebuild(); });
    if (m_withLoads)
        m_link.watch(workloadProvider, [this](const AsyncValue<std::vector<MemberLoad>> &) { refreshLoads(); });
    rebuild();
    if (m_withLoads)
        refreshLoads();
}

bool PeopleChooser::offered(const Account &account, const Member &member)
{
    if (!member.active)
        return false;
    // For example, a manager is offered the active employees and themselves, but not another
    // manager; the owner is offered every active member.
    return account.role == QLatin1String("owner") || member.role == QLatin1String("employee")
        || member.id == account.id;
}

bool PeopleChooser::shows(const Member &member) const
{
    if (m_account)
        return offered(*m_account, member);
    return member.active && member.id != m_leftOut;
}

std::vector<MemberLoad> PeopleChooser::loadsById(const std::vector<MemberLoad> &answer)
{
    // A vector searched by id rather than a map, to keep the answer's order: entries for A, B and
    // again A give the second A, then B. warningFor relies on that order to settle ties.
    std::vector<MemberLoad> loads;
    for (const MemberLoad &load : answer) {
        auto same = std::find_if(
            loads.begin(), loads.end(), [&](const MemberLoad &l) { return l.userId == load.userId; });
        if (same != loads.end())
            *same = load;
        else
            loads.push_back(load);
    }
    return loads;
}

std::optional<QString> PeopleChooser::warningFor(
    const std::vector<QString> &chosen, const std::vector<MemberLoad> &loads, const std::vector<QString> &choosable)
{
    auto among = [](const std::vector<QString> &ids, const QString &id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    auto find = [&](const QString &id) -> const MemberLoad * {
        for (const MemberLoad &l : loads)
            if (l.userId == id)
                return &l;
        return nullptr;
    };
    // A chosen id with no workload entry adds no sentence.
    QStringList sentences;
    for (const QString &id : chosen)
        if (const MemberLoad *l = find(id); l && l->level == LoadLevel::saturated)
            sentences << l->displayName + QStringLiteral(" está saturado: ") + l->detail() + QLatin1Char('.');
    // A free colleague is named only as an alternative to somebody saturated, never alone.
    if (sentences.isEmpty())
        return std::nullopt;
    std::vector<const MemberLoad *> free;
    for (const MemberLoad &l : loads)
        if (l.level == LoadLevel::free && !among(chosen, l.userId) && among(choosable, l.userId))
            free.push_back(&l);
    // Stable, so equals keep the order of the loads: with 2, 1 and 1 open tasks, the first of the
    // two with 1 is named.
    std::stable_sort(free.begin(), free.end(), [](const MemberLoad *a, const MemberLoad *b) { return a->open < b->open; });
    if (!free.empty())
        sentences << free.front()->displayName + QStringLiteral(" tiene espacio: ") + free.front()->detail()
                + QLatin1Char('.');
    return sentences.join(QLatin1Char(' '));
}

QColor PeopleChooser::levelColor(LoadLevel level)
{
    switch (level) {
    case LoadLevel::free:
        return QColor::fromRgba(0xFF22C55E);
    case LoadLevel::busy:
        return QColor::fromRgba(0xFFF59E0B);
    case LoadLevel::saturated:
        // Leaves the switch so that saturated and a value outside the enum share the last return.
        break;
    }
    return QColor::fromRgba(0xFFEF4444);
}

QString PeopleChooser::levelText(LoadLevel level)
{
    switch (level) {
    case LoadLevel::free:
        return QStringLiteral("Con espacio");
    case LoadLevel::busy:
        return QStringLiteral("Ocupado");
    case LoadLevel::saturated:
        break;
    }
    return QStringLiteral("Saturado");
}

// The pointer leads into m_loads and is valid only until the next refreshLoads(), which clears
// that list.
const MemberLoad *PeopleChooser::loadOf(const QString &id) const
{
    for (const MemberLoad &l : m_loads)
        if (l.userId == id)
            return &l;
    return nullptr;
}

std::optional<QString> PeopleChooser::warning() const
{
    // Asks whether the banner would show once this widget does, so the answer is right even before
    // the window is on screen.
    return m_warning->isVisibleTo(this) ? std::optional(m_warning->message()) : std::nullopt;
}

void PeopleChooser::rebuild()
{
    const AsyncValue<TeamData> team = m_link.read(teamControllerProvider);
    // A state can carry an error beside a value; the error wins. Of the progress bar, the failure
    // banner and the chips, exactly one is therefore visible.
    const bool hasData = team.hasValue() && !team.hasError();
    m_progress->setVisible(!hasData && !team.hasError());
    m_failure->setVisible(team.hasError());
    m_chipBox->setVisible(hasData);
    std::vector<Member> members;
    if (hasData)
        for (const Member &m : team.value().members)
            if (shows(m))
                members.push_back(m);
    // An unchanged list keeps its chips, and with them keyboard focus. When the data goes away the
    // list becomes empty and the chips are deleted; m_chosen is untouched, so the same people are
    // checked again when the members return.
    if (members != m_members) {
        m_members = std::move(members);
        for (FilterChip *chip : m_chips)
            delete chip;
        m_chips.clear();
        for (const Member &m : m_members) {
            auto *chip = new FilterChip(m.displayName, m_chipBox);
            chip->setObjectName(QStringLiteral("member-") + m.id);
            // Checked before the signal is connected, so restoring a choice neither changes
            // m_chosen nor emits chosenChanged.
            chip->setChecked(std::find(m_chosen.begin(), m_chosen.end(), m.id) != m_chosen.end());
            const QString id = m.id;
            connect(chip, &FilterChip::toggled, this, [this, id](bool on) {
                // The search keeps an id from being added twice. Unchecking and checking again
                // moves a person to the end of the choice.
                auto at = std::find(m_chosen.begin(), m_chosen.end(), id);
                if (on && at == m_chosen.end())
                    m_chosen.push_back(id);
                else if (!on && at != m_chosen.end())
                    m_chosen.erase(at);
                // Before the signal, so a listener that asks for warning() gets the one for the
                // new choice.
                refreshLoads();
                emit chosenChanged();
            });
            m_flow->addWidget(chip);
            m_chips.push_back(chip);
        }
    }
    // Needed even when the chips stayed the same, because the warning depends on whether the chip
    // box is visible.
    refreshLoads();
}

void PeopleChooser::refreshLoads()
{
    // Emptied first, so that a workload still loading or failed leaves no old marks.
    m_loads.clear();
    if (m_withLoads) {
        const auto state = m_link.read(workloadProvider);
        // Before a first success there is nothing to mark.
        if (state.hasValue() && !state.hasError())
            m_loads = loadsById(state.value());
    }
    // Chips and members run in parallel: chip i belongs to member i, as rebuild() made them.
    for (size_t i = 0; i < m_chips.size() && i < m_members.size(); ++i) {
        FilterChip *chip = m_chips[i];
        if (const MemberLoad *load = loadOf(m_members[i].id)) {
            chip->setDot(levelColor(load->level));
            chip->setToolTip(PlainLabel::capped(load->detail()));
            chip->setAccessibleDescription(levelText(load->level) + QStringLiteral(": ") + load->detail());
        } else {
            // A chip outlives many refreshes, so a member who no longer has an entry must lose the
            // earlier dot and texts.
            chip->setDot(std::nullopt);
            chip->setToolTip(QString());
            chip->setAccessibleDescription(QString());
        }
    }
    std::vector<QString> choosable;
    for (const Member &m : m_members)
        choosable.push_back(m.id);
    // While the team loads or has failed the chips are hidden, and a warning about them would have
    // nothing to refer to.
    const auto text = m_chipBox->isVisibleTo(this) ? warningFor(m_chosen, m_loads, choosable) : std::nullopt;
    m_warning->setMessage(text.value_or(QString()));
    m_warning->setVisible(text.has_value());
}

} // namespace kivo

/*
 * Builds the desktop's side rail from the account and keeps its rows in step with the shell state.
 * entriesFor() decides once, at construction, which rows the account gets; each row then reports
 * clicks through the supplied actions and changes nothing itself. Selection and badges change only
 * in follow(), which the owner has to call with each new state. The entries and their row widgets
 * are two lists in the same order, matched by index.
 */
#include "features/shell/presentation/NavRail.h"

#include "core/theme/AppPalette.h"
#include "core/widgets/IconButton.h"
#include "features/auth/presentation/ProfileMenu.h"
#include "features/shell/presentation/DesktopEntrance.h"
#include "features/shell/presentation/NavRailItem.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>

namespace kivo {

// The order of the calls below is the order of the rows. An entry the account may not see is left
// out without a gap, so callers must find rows by key, not by a fixed position.
std::vector<RailEntry> NavRail::entriesFor(const Account &account)
{
    // Every visible item of every visible section, under the section where it was found.
    std::map<QString, std::pair<ShellSection, const ShellItem *>> collected;
    const std::vector<ShellSection> visible = visibleSections(account);
    // emplace() keeps the first entry for an id, so an item listed under two visible sections
    // belongs to the one that comes first.
    for (ShellSection s : visible)
        for (const ShellItem *i : itemsFor(s, account))
            collected.emplace(i->id, std::pair { s, i });
    auto sectionShown = [&](ShellSection s) { return std::find(visible.begin(), visible.end(), s) != visible.end(); };

    std::vector<RailEntry> out;
    // The entry keeps the section the item was found under, which is what a click selects and what
    // isSelected() compares. The label is the rail's own wording, not the item's.
    auto item = [&](const char *key, const char *id, const char *label, const char *icon) {
        const auto it = collected.find(QString::fromLatin1(id));
        if (it != collected.end())
            out.push_back({ QString::fromLatin1(key), it->second.first, QString::fromUtf8(label),
                QString::fromLatin1(icon), it->second.second });
    };
    // A null item marks the entry as standing for a whole section; clicks and selection branch on
    // that.
    auto section = [&](const char *key, ShellSection s, const char *label, const char *icon) {
        if (sectionShown(s))
            out.push_back({ QString::fromLatin1(key), s, QString::fromUtf8(label), QString::fromLatin1(icon), nullptr });
    };
    item("home", "home.overview", "Inicio", "home");
    section("chat", ShellSection::chat, "KIVO Chat", "auto_awesome");
    item("companies", "platform.companies", "Empresas", "apartment");
    item("platform", "platform.ai", "IA y planes", "insights");
    section("tasks", ShellSection::tasks, "Tareas", "task_alt");
    section("calendar", ShellSection::calendar, "Calendario", "calendar_month");
    item("meetings", "meetings.next", "Reuniones", "videocam");
    section("business", ShellSection::business, "Mi negocio", "storefront");
    section("team", ShellSection::team, "Equipo", "groups");
    item("reminders", "personal.reminders", "Recordatorios", "notifications");
    if (account.isPersonal())
        item("documents", "documents.all", "Documentos", "description");
    return out;
}

// Suppose meetings.next belongs to the calendar section and is shown. The "meetings" entry matches
// by id, while the "calendar" entry finds that other entry in the loop and gives way, so one row
// is lit and not two. Any calendar item without an entry of its own lights "calendar".
bool NavRail::isSelected(
    const RailEntry &entry, const std::vector<RailEntry> &entries, ShellSection shown, const ShellItem &item)
{
    if (entry.section != shown)
        return false;
    if (entry.item)
        return entry.item->id == item.id;
    // A section entry yields to an item entry that stands for the shown item of its section.
    for (const RailEntry &other : entries)
        if (other.item && other.item->id == item.id && sectionOf(item) == entry.section)
            return false;
    return true;
}

NavRail::NavRail(ProviderContainer &container, const Account &account, RailActions actions, QWidget *parent)
    : QWidget(parent), m_entries(entriesFor(account)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("navRail"));
    setFixedWidth(railWidth);
    auto *column = new QVBoxLayout(this);
    // The right margin of 1 keeps the rows off the border line that paintEvent draws in the last
    // column.
    column->setContentsMargins(0, 10, 1, 12);
    column->setSpacing(0);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("navRows"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    int n = 0;
    for (const RailEntry &e : m_entries) {
        ++n;
        auto *row = new NavRailItem(e.icon, e.label, list);
        row->setObjectName(QStringLiteral("nav-") + e.key);
        // The handler takes its own copy, since the loop variable is gone by the time of a click.
        // The item behind the pointer is not copied and must outlive the rail.
        const RailEntry entry = e;
        connect(row, &QAbstractButton::clicked, this, [this, entry] {
            if (entry.item)
                m_actions.select(entry.section, *entry.item);
            else
                m_actions.open(entry.section);
        });
        // Pushed once per entry and in the same order: row() and follow() use an entry's index to
        // reach its widget.
        m_rows.push_back(row);
        // Each row is staged 0.025 after the one above, with the same span of 0.14: the first gets
        // 0.185 to 0.325, the fourth 0.26 to 0.40.
        new EntranceStage(0.16 + 0.025 * n, 0.30 + 0.025 * n, QPointF(-14, 0), row);
        rows->addWidget(row);
    }
    // Has no entry and is not in m_rows, so row() and follow() treat it separately.
    m_overview = new NavRailItem(QStringLiteral("keyboard_control"), QStringLiteral("Más"), list);
    m_overview->setObjectName(QStringLiteral("nav-overview"));
    connect(m_overview, &QAbstractButton::clicked, this, [this] { m_actions.toggleOverview(); });
    new EntranceStage(0.30, 0.42, QPointF(-14, 0), m_overview);
    rows->addWidget(m_overview);
    rows->addStretch();
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto *bottom = new QWidget(this);
    auto *spread = new QHBoxLayout(bottom);
    spread->setContentsMargins(10, 8, 10, 0);
    spread->addStretch();
    // Without the settings button, the profile menu sits alone between two stretches and is
    // centred.
    if (sectionVisibleTo(ShellSection::settings, account)) {
        m_settings = new IconButton(QStringLiteral("settings"), bottom);
        m_settings->setObjectName(QStringLiteral("nav-settings"));
        m_settings->setToolTip(QStringLiteral("Configuración"));
        m_settings->setAccessibleName(QStringLiteral("Configuración"));
        connect(m_settings, &QAbstractButton::clicked, this, [this] { m_actions.open(ShellSection::settings); });
        spread->addWidget(m_settings);
        spread->addStretch();
    }
    auto *profile = new ProfileMenu(container, account, 20, bottom);
    profile->setObjectName(QStringLiteral("nav-profile"));
    spread->addWidget(profile);
    spread->addStretch();
    new EntranceStage(0.30, 0.44, QPointF(0, 22), bottom);
    column->addWidget(bottom);
}

// Gives nullptr for a key whose entry this account does not have, so the result must be checked.
NavRailItem *NavRail::row(const QString &key) const
{
    if (key == QLatin1String("overview"))
        return m_overview;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key == key)
            return m_rows[i];
    return nullptr;
}

// state.item is dereferenced for every row and must not be null. The badge goes by the entry's
// section, and rows of other sections are given an empty one.
void NavRail::follow(const ShellState &state, std::optional<qint64> tasksBadge, std::optional<qint64> unreadBadge)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const RailEntry &e = m_entries[i];
        m_rows[i]->setSelected(isSelected(e, m_entries, state.section, *state.item));
        std::optional<qint64> badge;
        if (e.section == ShellSection::tasks)
            badge = tasksBadge;
        else if (e.section == ShellSection::team)
            badge = unreadBadge;
        m_rows[i]->setBadge(badge);
    }
    // Independent of the other rows: while the overview is open, the row of the shown item stays
    // selected too.
    m_overview->setSelected(state.overview);
}

void NavRail::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    QColor fill = colors.surface;
    // Scales the colour's own alpha instead of replacing it: an opaque surface ends at 0.6, one at
    // 0.5 ends at 0.3. The border is drawn afterwards at its full strength.
    fill.setAlphaF(fill.alphaF() * 0.6);
    p.fillRect(rect(), fill);
    p.fillRect(QRect(width() - 1, 0, 1, height()), colors.border);
}

} // namespace kivo

/*
 * Turns the JSON of the notice list and of the plans into plain structs, and holds the table that
 * ties priorities to their wire names. The list answers read their arrays with the same per-item
 * fromJson that describes one entry, and the current plan shares its parser with the plans on
 * offer.
 */
#include "features/assistant/data/SmartNotice.h"

namespace kivo {

const EnumTable<NoticePriority> &noticePriorityTable()
{
    // Built on the first call and shared from then on, so the returned reference stays valid for
    // later readers.
    static const EnumTable<NoticePriority> table { { NoticePriority::critical, "critical" },
        { NoticePriority::important, "important" }, { NoticePriority::info, "info" } };
    return table;
}

SmartNotice SmartNotice::fromJson(const JsonReader &r)
{
    SmartNotice n;
    n.key = r.string("key");
    n.priority = r.enumeration("priority", noticePriorityTable());
    n.text = r.string("text");
    // Looked up in the raw JSON because an unexpected value is no fault here: a missing action,
    // the number 5 or "open" just leaves the upgrade off.
    const auto action = r.json().find("action");
    n.upgrade = action != r.json().end() && action->is_string() && action->get<std::string>() == "upgrade";
    n.autoDismiss = r.optBool("auto_dismiss").value_or(true);
    (void)r.optBool("commercial");
    // The member defaults to false, so this line is what sets a parsed notice apart from one the
    // client makes.
    n.fromServer = true;
    return n;
}

SmartNoticeList SmartNoticeList::fromJson(const Json &j)
{
    const JsonReader r(j);
    SmartNoticeList list;
    list.commercialTips = r.boolean("commercial_tips");
    list.notices = r.list("notices", [](const JsonReader &n) { return SmartNotice::fromJson(n); });
    return list;
}

PublicPlan PublicPlan::fromJson(const JsonReader &r)
{
    PublicPlan p;
    p.code = r.string("code");
    p.label = r.string("label");
    p.priceUsd = r.string("price_usd");
    p.isTrial = r.boolean("is_trial");
    p.monthlyTokens = r.integer("monthly_tokens");
    p.webSearches = r.integer("web_searches");
    p.documents = r.integer("documents");
    p.voiceMinutes = r.integer("voice_minutes");
    p.automations = r.integer("automations");
    p.maxMembers = r.integer("max_members");
    return p;
}

MyPlan MyPlan::fromJson(const Json &j)
{
    const JsonReader r(j);
    MyPlan m;
    const JsonReader current = r.at("current");
    m.current = PublicPlan::fromJson(current);
    m.plans = r.list("plans", [](const JsonReader &p) { return PublicPlan::fromJson(p); });
    m.provisional = r.boolean("provisional");
    m.howToChange = r.string("how_to_change");
    (void)r.boolean("can_change");
    return m;
}

} // namespace kivo

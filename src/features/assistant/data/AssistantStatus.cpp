/*
 * Turns the status answer into plain values and works out how much of the token budget is gone.
 * Required fields go through the reader's plain getters, while the optional ones get their
 * fallback here. The usage block is parsed by its own fromJson, and only when there is one.
 */
#include "features/assistant/data/AssistantStatus.h"

#include <algorithm>

namespace kivo {

double AssistantUsage::fraction() const
{
    // This also keeps a zero limit out of the division. Below, 250 of 1000 tokens gives 0.25, and
    // 1500 of 1000 is cut to 1.0.
    if (tokenLimit < 1)
        return 1.0;
    return std::clamp(double(tokensUsed) / double(tokenLimit), 0.0, 1.0);
}

AssistantUsage AssistantUsage::fromJson(const JsonReader &r)
{
    AssistantUsage u;
    u.tokensUsed = r.integer("tokens_used");
    u.tokenLimit = r.integer("token_limit");
    u.requests = r.integer("requests");
    u.plan = r.optString("plan").value_or(QString());
    const std::optional<QString> kind = r.optString("kind");
    u.isCompany = !kind || *kind == QLatin1String("company");
    u.provisional = r.optBool("provisional").value_or(true);
    u.renewsOn = r.optString("renews_on").value_or(QString());
    u.perUserTokenLimit = r.optInteger("per_user_token_limit");
    return u;
}

AssistantStatus AssistantStatus::fromJson(const Json &j)
{
    const JsonReader r(j);
    AssistantStatus s;
    s.available = r.boolean("available");
    s.reason = r.optString("reason");
    s.assistantEnabled = r.boolean("assistant_enabled");
    s.remindersEnabled = r.boolean("reminders_enabled");
    s.canConfigure = r.boolean("can_configure");
    if (const auto usage = r.opt("usage"))
        s.usage = AssistantUsage::fromJson(*usage);
    return s;
}

} // namespace kivo

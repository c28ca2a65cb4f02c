#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <optional>

namespace kivo {

// The month's use of the assistant, for display only: the service enforces every limit.
struct AssistantUsage
{
    qint64 tokensUsed = 0;
    qint64 tokenLimit = 0;
    qint64 requests = 0;
    QString plan; // "" when absent
    bool isCompany = true; // "kind" missing, null or "company"
    bool provisional = true; // missing or null counts as provisional
    QString renewsOn; // shown as it comes; "" when absent
    std::optional<qint64> perUserTokenLimit; // none: no per-person limit

    // The share of the budget used, 0.0 to 1.0; a budget below 1 counts as used up.
    double fraction() const;

    static AssistantUsage fromJson(const JsonReader &r);
    bool operator==(const AssistantUsage &) const = default;
};

// Whether the assistant can answer the user now, why not, and how the company has set it up.
struct AssistantStatus
{
    bool available = false;
    std::optional<QString> reason; // "not_configured", "disabled", "limit_reached" or another code
    bool assistantEnabled = false;
    bool remindersEnabled = false;
    bool canConfigure = false;
    std::optional<AssistantUsage> usage;

    static AssistantStatus fromJson(const Json &j);
    bool operator==(const AssistantStatus &) const = default;
};

} // namespace kivo

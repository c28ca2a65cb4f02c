#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <optional>
#include <vector>

namespace kivo {

// Numbers of the AI overview are read leniently: integers take any JSON number cut toward zero
// (within the 64-bit range), money takes a number or numeric text (finite only).

// A plan on offer. `raw` is the plan's whole object as it came, for the plan editor.
struct PlatformPlan
{
    QString code;
    QString label;
    QString kind; // "personal" for personal accounts; anything else is a company plan
    qint64 monthlyTokens = 0;
    // A string unchanged, an integer literal as its digits, any other number as its shortest text
    // keeping ".0", "0" when absent or null, any other kind as its JSON text.
    QString priceUsd;
    Json raw;

    bool isPersonal() const { return kind == QLatin1String("personal"); }
    static PlatformPlan fromJson(const JsonReader &r);
    bool operator==(const PlatformPlan &) const = default;
};

struct PlatformModel
{
    QString id;
    QString provider;
    qint64 tier = 0;
    double inputPerMillion = 0; // US dollars per million tokens
    double outputPerMillion = 0;
    bool enabled = false;

    static PlatformModel fromJson(const JsonReader &r);
    bool operator==(const PlatformModel &) const = default;
};

// The month's use and plan of one client company or personal account.
struct CompanyUsage
{
    QString id;
    QString name;
    QString kind; // "personal" for a personal account
    QString plan; // the current plan's code
    bool suspended = false; // "ai_status" is exactly "suspended"
    qint64 tokenLimit = 0;
    qint64 members = 0;
    qint64 tokens = 0;
    double costUsd = 0;
    qint64 errors = 0;

    bool isPersonal() const { return kind == QLatin1String("personal"); }
    static CompanyUsage fromJson(const JsonReader &r);
    bool operator==(const CompanyUsage &) const = default;
};

// The month's use of one provider's model.
struct ModelUsage
{
    std::optional<qint64> avgLatencyMs;
    QString provider;
    QString model;
    qint64 tokens = 0; // input plus output
    double costUsd = 0;
    qint64 errors = 0;

    static ModelUsage fromJson(const JsonReader &r);
    bool operator==(const ModelUsage &) const = default;
};

struct ToolUse
{
    QString name;
    qint64 uses = 0;
    bool operator==(const ToolUse &) const = default;
};

// The answer of "/platform/ai": the platform's AI month at a glance.
struct PlatformOverview
{
    qint64 activeUsers = 0;
    qint64 activeCompanies = 0;
    qint64 activePersonal = 0;
    qint64 aiUsers = 0;
    std::vector<ToolUse> tools;
    QString mode; // "mock", "test", "production" or another word
    std::vector<QString> providers;
    bool provisionalPlans = false;
    std::vector<PlatformPlan> plans;
    std::vector<PlatformModel> models;
    std::vector<CompanyUsage> companies;
    std::vector<ModelUsage> usageByModel;
    qint64 tokens = 0;
    double costUsd = 0;
    qint64 credits = 0;
    qint64 requests = 0;
    qint64 errors = 0;

    static PlatformOverview fromJson(const JsonReader &r);
    static PlatformOverview fromJson(const Json &j) { return fromJson(JsonReader(j)); }
    bool operator==(const PlatformOverview &) const = default;
};

} // namespace kivo

#pragma once

#include "core/json/JsonReader.h"

#include <QString>

#include <vector>

namespace kivo {

// In display order: the most urgent first.
enum class NoticePriority { critical, important, info };

const EnumTable<NoticePriority> &noticePriorityTable();

// One plan or usage notice: sent by the service, or made by the client from a refused chat turn.
struct SmartNotice
{
    QString key; // closed notices are remembered, and dismissed on the service, by it
    NoticePriority priority = NoticePriority::info;
    QString text;
    bool upgrade = false; // "action" is exactly "upgrade": the notice offers the plan upgrade
    bool autoDismiss = true; // missing or null closes by itself
    bool fromServer = false; // the client's own notices are never dismissed on the service

    // A notice of the service; "commercial", when present, must be a flag.
    static SmartNotice fromJson(const JsonReader &r);
    bool operator==(const SmartNotice &) const = default;
};

// The answer of the notice list: whether the user receives commercial tips, and the notices.
struct SmartNoticeList
{
    bool commercialTips = false;
    std::vector<SmartNotice> notices;

    static SmartNoticeList fromJson(const Json &j);
    bool operator==(const SmartNoticeList &) const = default;
};

// One plan on offer.
struct PublicPlan
{
    QString code;
    QString label;
    QString priceUsd; // the monthly price as the service wrote it
    bool isTrial = false;
    qint64 monthlyTokens = 0;
    qint64 webSearches = 0;
    qint64 documents = 0;
    qint64 voiceMinutes = 0;
    qint64 automations = 0;
    qint64 maxMembers = 0;

    static PublicPlan fromJson(const JsonReader &r);
    bool operator==(const PublicPlan &) const = default;
};

// The plan that applies to the account and the plans on offer. "can_change" must be a flag, though
// nothing of it is kept.
struct MyPlan
{
    PublicPlan current;
    std::vector<PublicPlan> plans;
    bool provisional = false;
    QString howToChange;

    static MyPlan fromJson(const Json &j);
    bool operator==(const MyPlan &) const = default;
};

} // namespace kivo

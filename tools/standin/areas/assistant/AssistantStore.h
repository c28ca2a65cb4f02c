#pragma once

#include "StandinService.h"

#include <QDateTime>
#include <QString>

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kivo::standin {

// A company's (or a personal space's) assistant settings.
struct AssistantSettings
{
    bool assistantEnabled = true;
    bool remindersEnabled = true;
    std::optional<qint64> perUserTokenLimit;
};

// A workspace's month of assistant use.
struct AssistantUsageRecord
{
    qint64 tokensUsed = 0;
    qint64 tokenLimit = 0;
    qint64 requests = 0;
    QString plan; // the plan's label
    QString planCode;
    QString kind; // "company" or "personal"
    bool provisional = true;
    QString renewsOn;
};

struct StoredMessage
{
    bool fromUser = false;
    QString text;
    QDateTime at;
};

struct StoredConversation
{
    QString id;
    QString title;
    QDateTime lastMessageAt;
    std::vector<StoredMessage> messages;
};

// A reminder the assistant prepared; it is created only on confirm.
struct PendingAction
{
    QString id;
    QString accountId;
    QString conversationId;
    QString what;
    QString whenText; // "mañana a las 11:30"
    QDateTime remindAt; // UTC
    QString state = QStringLiteral("pending"); // "confirmed", "cancelled"
};

// What the assistant keeps of one account.
struct AssistantAccountState
{
    bool configured = true; // false: the company has not set the assistant up for this account
    std::vector<StoredConversation> conversations;
    std::map<QString, Json> replies; // request id -> the reply that was given
    std::deque<QDateTime> turns; // recent accepted turns, for the rate limit
    std::set<QString> dismissed; // notice keys
    bool commercialTips = true;
    std::optional<QString> nextRefusal; // set through the control route
};

// The assistant's data of the stand-in, seeded once with Spanish samples for every sample account.
struct AssistantStore
{
    std::map<QString, AssistantSettings> settings; // workspace -> settings
    std::map<QString, AssistantUsageRecord> usage; // workspace -> usage
    std::map<QString, AssistantAccountState> accounts; // account id -> state
    std::map<QString, PendingAction> actions; // action id -> action
    int next = 5000;

    QString newId(const char *prefix) { return QString::fromLatin1(prefix) + QString::number(++next); }
    AssistantAccountState &of(const SampleAccount &a) { return accounts[a.id]; }
    StoredConversation *conversation(const SampleAccount &a, const QString &id);
};

AssistantStore &assistantStore(StandinService &svc);

// Whether the account may change its company's assistant settings: a company's owner.
bool canConfigure(const SampleAccount &a);
// Why the assistant cannot answer the account now ("not_configured", "disabled", "limit_reached"),
// or nothing when it can.
std::optional<QString> unavailableReason(StandinService &svc, const SampleAccount &a);
// The usage of the account's workspace, or nothing (platform accounts, accounts not set up).
AssistantUsageRecord *usageOf(StandinService &svc, const SampleAccount &a);

// The seven refusals of a chat turn, with the service's status and Spanish message.
struct Refusal
{
    QHttpServerResponse::StatusCode status;
    QString message;
};
const std::map<QString, Refusal> &refusals();

} // namespace kivo::standin

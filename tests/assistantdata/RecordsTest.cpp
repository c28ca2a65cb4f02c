// Strict reading of the assistant's records: what a missing, null or mistyped key gives, and what
// fails the whole answer.
#include "core/json/ReadError.h"
#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/data/AssistantStatus.h"
#include "features/assistant/data/SmartNotice.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <set>

using namespace kivo;

namespace {

Json parse(const char *text)
{
    // QByteArray copies the characters up to the terminating null, so callers may pass the c_str()
    // of a temporary string that lives just until the call's full expression ends.
    return parseJson(QByteArray(text));
}

// --- Chat ---------------------------------------------------------------------------------------------

TEST(ChatReplyReading, ChangedAndActions)
{
    // A missing or null "changed" reads as false, while a string there fails the answer. "actions"
    // gets no such default: it must be an array, and its entries must be objects with both an id
    // and a summary. The conversation id must not be null, and the text must be present.
    const struct
    {
        const char *json;
        std::optional<bool> changed; // none: the answer fails
        size_t actions = 0;
    } cases[] = {
        { R"({"conversation_id":"c1","text":"Hola","actions":[],"changed":true})", true },
        { R"({"conversation_id":"c1","text":"Hola","actions":[],"changed":false})", false },
        { R"({"conversation_id":"c1","text":"Hola","actions":[],"changed":null})", false },
        { R"({"conversation_id":"c1","text":"Hola","actions":[]})", false },
        { R"({"conversation_id":"c1","text":"Hola","actions":[],"changed":"yes"})", std::nullopt },
        { R"({"conversation_id":"c1","text":"Hola"})", std::nullopt },
        { R"({"conversation_id":"c1","text":"Hola","actions":null})", std::nullopt },
        { R"({"conversation_id":"c1","text":"Hola","actions":{}})", std::nullopt },
        { R"({"conversation_id":"c1","text":"Hola","actions":["a1"]})", std::nullopt },
        { R"({"conversation_id":"c1","text":"Hola","actions":[{"id":"a1"}]})", std::nullopt },
        { R"({"conversation_id":null,"text":"Hola","actions":[]})", std::nullopt },
        { R"({"conversation_id":"c1","actions":[]})", std::nullopt },
        { R"({"conversation_id":"c1","text":"Hola","actions":[{"id":"a1","summary":"Crear A"},
            {"id":"a2","summary":"Crear B"}],"changed":true})",
            true, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // This tests whether a value is present, not whether it is true: a row expecting false
        // still holds a value and goes on to the comparisons below. Only std::nullopt rows must
        // throw.
        if (!c.changed) {
            EXPECT_THROW(ChatReply::fromJson(parse(c.json)), ReadError);
            continue;
        }
        const ChatReply reply = ChatReply::fromJson(parse(c.json));
        EXPECT_EQ(reply.conversationId, QStringLiteral("c1"));
        EXPECT_EQ(reply.changed, *c.changed);
        EXPECT_EQ(reply.actions.size(), c.actions);
    }
    // Takes the last of the 13 rows, index 12, so the row with two actions must stay at the end of
    // the table. The comparison also fixes their order, a1 before a2.
    const ChatReply two = ChatReply::fromJson(parse(cases[std::size(cases) - 1].json));
    EXPECT_EQ(two.actions, (std::vector<ProposedAction> { { "a1", "Crear A" }, { "a2", "Crear B" } }));
}

// The role is read leniently and the text strictly. The match is exact, so "User" and " user" do
// not count, and a missing, null or even mistyped role gives false instead of an error. A message
// whose text is missing or null fails the list.
TEST(ChatMessageReading, OnlyTheRoleUserIsTheUsers)
{
    const struct
    {
        const char *json;
        bool isUser;
    } cases[] = {
        { R"({"role":"user","text":"t"})", true },
        { R"({"role":"assistant","text":"t"})", false },
        { R"({"role":"User","text":"t"})", false },
        { R"({"role":" user","text":"t"})", false },
        { R"({"role":null,"text":"t"})", false },
        { R"({"text":"t"})", false },
        { R"({"role":1,"text":"t"})", false },
        { R"({"role":["user"],"text":"t"})", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // The reader takes an array, so each row's object is wrapped in brackets. The joined
        // string is a temporary that lasts until the end of this statement, long enough for parse
        // to copy it.
        const auto list
            = AssistantChatMessage::listFromJson(parse((std::string("[") + c.json + "]").c_str()));
        // Stops here when the size is wrong, because the next line indexes the first element.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], (AssistantChatMessage { c.isUser, QStringLiteral("t") }));
    }
    EXPECT_THROW(AssistantChatMessage::listFromJson(parse(R"([{"role":"user"}])")), ReadError);
    EXPECT_THROW(AssistantChatMessage::listFromJson(parse(R"([{"role":"user","text":null}])")), ReadError);
    // A single message outside an array is refused, even though the same object is valid as an
    // element.
    EXPECT_THROW(AssistantChatMessage::listFromJson(parse(R"({"role":"user","text":"t"})")), ReadError);
}

TEST(ConversationReading, OneBadMomentFailsTheWholeList)
{
    // A moment without a zone suffix, as in the second entry, is accepted. The answer's order is
    // kept: c2 stays ahead of c1. The moments are not part of the expected values, yet the loop
    // below shows that they are still validated.
    const auto good = ChatConversation::listFromJson(parse(R"([
        {"id":"c2","title":"Pedidos","last_message_at":"2026-03-02T10:00:00Z"},
        {"id":"c1","title":"Vitrina","last_message_at":"2026-03-01T18:30:00"}])"));
    EXPECT_EQ(good, (std::vector<ChatConversation> { { "c2", "Pedidos" }, { "c1", "Vitrina" } }));

    // These are raw JSON values placed after the key, so the strings carry their own quotes while
    // null and the number stand bare. "2026-13-01T10:00:00Z" has the right shape but names month
    // 13, so checking the pattern alone would not be enough.
    for (const char *last : { R"("ayer")", R"("2026-13-01T10:00:00Z")", "null", "1772445600", R"("")" }) {
        SCOPED_TRACE(last);
        const std::string list
            = std::string(R"([{"id":"c2","title":"Pedidos","last_message_at":"2026-03-02T10:00:00Z"},
            {"id":"c1","title":"Vitrina","last_message_at":)")
            + last + "}]";
        // The first conversation in the list is valid, so the throw shows that a bad entry is not
        // simply skipped and the good one returned.
        EXPECT_THROW(ChatConversation::listFromJson(parse(list.c_str())), ReadError);
    }
    EXPECT_THROW(ChatConversation::listFromJson(parse(R"([{"id":"c1","title":"Vitrina"}])")), ReadError);
}

TEST(RequestIds, AThousandAreWellFormedAndDistinct)
{
    // The shape of a random (version 4) UUID in lowercase: the third group starts with 4 and the
    // fourth with 8, 9, a or b. The groups hold 8 + 4 + 4 + 4 + 12 = 32 digits, and 4 hyphens
    // bring the length to 36.
    const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    std::set<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = newRequestId();
        ASSERT_EQ(id.size(), 36);
        ASSERT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // A set drops duplicates, so a single repeated id would leave 999 entries.
    EXPECT_EQ(seen.size(), 1000u);
}

// --- Status and usage ---------------------------------------------------------------------------------

Json statusWith(const char *usage)
{
    // The argument is spliced in as raw JSON, so "null" gives a usage key holding null and not a
    // string. The other keys are valid, which leaves the usage as the only possible cause of a
    // failure.
    return parse((std::string(R"({"available":true,"reason":null,"assistant_enabled":true,
        "reminders_enabled":false,"can_configure":true,"usage":)")
        + usage + "}")
                     .c_str());
}

TEST(StatusReading, TheUsageIsOptional)
{
    // A null usage and an absent one both read as no usage; the second answer also leaves out the
    // reason without failing.
    EXPECT_FALSE(AssistantStatus::fromJson(statusWith("null")).usage);
    EXPECT_FALSE(AssistantStatus::fromJson(parse(R"({"available":false,"assistant_enabled":false,
        "reminders_enabled":false,"can_configure":false})"))
                     .usage);
    // An unavailable assistant can still report its usage, so the two are read independently of
    // each other.
    const AssistantStatus s = AssistantStatus::fromJson(parse(R"({"available":false,"reason":"limit_reached",
        "assistant_enabled":true,"reminders_enabled":true,"can_configure":false,
        "usage":{"tokens_used":1,"token_limit":2,"requests":3}})"));
    EXPECT_EQ(s.reason, QStringLiteral("limit_reached"));
    ASSERT_TRUE(s.usage);
    EXPECT_EQ(s.usage->requests, 3);

    // Any other reason is kept as it comes; a mistyped one fails.
    EXPECT_EQ(AssistantStatus::fromJson(parse(R"({"available":true,"reason":"maintenance",
        "assistant_enabled":true,"reminders_enabled":true,"can_configure":false})"))
                  .reason,
        QStringLiteral("maintenance"));
    // In order: a numeric reason, a string for a flag, can_configure missing, reminders_enabled
    // missing, and a usage that is an array. The last row has an empty object as usage, which is
    // not treated as absent: it is read as a usage and fails for lack of its required counts.
    for (const char *bad :
        {
            R"({"available":true,"reason":5,"assistant_enabled":true,"reminders_enabled":true,"can_configure":false})",
            R"({"available":"yes","assistant_enabled":true,"reminders_enabled":true,"can_configure":false})",
            R"({"available":true,"assistant_enabled":true,"reminders_enabled":true})",
            R"({"available":true,"assistant_enabled":true,"can_configure":false})",
            R"({"available":true,"assistant_enabled":true,"reminders_enabled":true,"can_configure":false,"usage":[]})",
            R"({"available":true,"assistant_enabled":true,"reminders_enabled":true,"can_configure":false,"usage":{}})",
        }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(AssistantStatus::fromJson(parse(bad)), ReadError);
    }
}

TEST(UsageReading, FractionKindAndProvisional)
{
    // The fraction is tokens used over the limit, held between 0 and 1: 250 of 1000 gives 0.25,
    // 1500 of 1000 gives 1.0 and -10 of 1000 gives 0.0. A limit of zero or below gives 1.0
    // whatever was used, even nothing. A missing or null kind means company, but any other text
    // than exactly "company", such as "Company" or an empty string, does not. Provisional is true
    // unless the answer says false.
    const struct
    {
        const char *usage;
        double fraction;
        bool isCompany;
        bool provisional;
    } cases[] = {
        { R"({"tokens_used":0,"token_limit":0,"requests":0})", 1.0, true, true },
        { R"({"tokens_used":500,"token_limit":0,"requests":0})", 1.0, true, true },
        { R"({"tokens_used":0,"token_limit":-5,"requests":0})", 1.0, true, true },
        { R"({"tokens_used":1500,"token_limit":1000,"requests":9,"kind":"company"})", 1.0, true, true },
        { R"({"tokens_used":250,"token_limit":1000,"requests":9,"kind":null,"provisional":null})", 0.25, true,
            true },
        { R"({"tokens_used":-10,"token_limit":1000,"requests":9,"kind":"personal"})", 0.0, false, true },
        { R"({"tokens_used":1,"token_limit":1,"requests":9,"kind":"Company","provisional":false})", 1.0,
            false, false },
        { R"({"tokens_used":1,"token_limit":3,"requests":9,"kind":"","provisional":true})", 1.0 / 3.0, false,
            true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.usage);
        const AssistantStatus s = AssistantStatus::fromJson(statusWith(c.usage));
        ASSERT_TRUE(s.usage);
        // Compares with a tolerance of a few units in the last place, which suits quotients such
        // as 1.0 / 3.0.
        EXPECT_DOUBLE_EQ(s.usage->fraction(), c.fraction);
        EXPECT_EQ(s.usage->isCompany, c.isCompany);
        EXPECT_EQ(s.usage->provisional, c.provisional);
    }

    const AssistantStatus full = AssistantStatus::fromJson(statusWith(R"({"tokens_used":182400,
        "token_limit":500000,"requests":214,"plan":"Pyme","kind":"company","provisional":true,
        "renews_on":"2027-01-01","per_user_token_limit":20000})"));
    // The expected values are positional. The two adjacent booleans are isCompany and then
    // provisional, so swapping them would still compile.
    EXPECT_EQ(full.usage,
        (AssistantUsage { 182400, 500000, 214, "Pyme", true, true, "2027-01-01", qint64(20000) }));
    // Null text fields become empty strings, while a null per-user limit stays absent, so it
    // cannot be confused with a limit of zero.
    const AssistantStatus bare = AssistantStatus::fromJson(statusWith(R"({"tokens_used":1,"token_limit":2,
        "requests":3,"plan":null,"renews_on":null,"per_user_token_limit":null})"));
    EXPECT_EQ(bare.usage, (AssistantUsage { 1, 2, 3, "", true, true, "", std::nullopt }));

    // Counts must be written as integers: 1.0 and 1e3 are refused although both are whole numbers,
    // and so is the string "2". Optional keys may be missing or null, but a value of the wrong
    // type still fails, as with kind, provisional, plan and per_user_token_limit.
    for (const char *bad : {
             R"({"tokens_used":1.0,"token_limit":2,"requests":3})",
             R"({"tokens_used":1,"token_limit":"2","requests":3})",
             R"({"tokens_used":1,"token_limit":2})",
             R"({"tokens_used":1,"token_limit":2,"requests":3,"kind":1})",
             R"({"tokens_used":1,"token_limit":2,"requests":3,"provisional":"no"})",
             R"({"tokens_used":1,"token_limit":2,"requests":3,"per_user_token_limit":2.5})",
             R"({"tokens_used":1,"token_limit":2,"requests":3,"plan":7})",
             R"({"tokens_used":1e3,"token_limit":2,"requests":3})",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(AssistantStatus::fromJson(statusWith(bad)), ReadError);
    }
}

// --- Smart notices and plans ----------------------------------------------------------------------------

Json noticeList(const std::string &notice)
{
    // The text lands inside the array as it is, so a caller can pass several notices joined by
    // commas, as the failing cases below do.
    return parse((R"({"commercial_tips":true,"notices":[)" + notice + "]}").c_str());
}

TEST(NoticeReading, ActionAutoDismissAndPriority)
{
    // The upgrade flag is set only by the exact text "upgrade"; "Upgrade", "open", null and even
    // the number 1 leave it false without an error. Auto-dismiss defaults to true when missing or
    // null, so just an explicit false turns it off.
    const struct
    {
        const char *notice;
        NoticePriority priority;
        bool upgrade;
        bool autoDismiss;
    } cases[] = {
        { R"({"key":"k","priority":"critical","text":"t","action":"upgrade"})", NoticePriority::critical,
            true, true },
        { R"({"key":"k","priority":"important","text":"t","action":"Upgrade","auto_dismiss":false})",
            NoticePriority::important, false, false },
        { R"({"key":"k","priority":"info","text":"t","action":null,"auto_dismiss":null})",
            NoticePriority::info, false, true },
        { R"({"key":"k","priority":"info","text":"t","action":1,"auto_dismiss":true,"commercial":true})",
            NoticePriority::info, false, true },
        { R"({"key":"k","priority":"info","text":"t","action":"open","commercial":null})",
            NoticePriority::info, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notice);
        const SmartNoticeList list = SmartNoticeList::fromJson(noticeList(c.notice));
        EXPECT_TRUE(list.commercialTips);
        ASSERT_EQ(list.notices.size(), 1u);
        // The final true fits all five rows because "commercial" is missing, null or true in them;
        // its absence does not read as false.
        EXPECT_EQ(list.notices[0], (SmartNotice { "k", c.priority, "t", c.upgrade, c.autoDismiss, true }));
    }

    const std::string good = R"({"key":"a","priority":"info","text":"t"})";
    // Priority has no fallback: an unknown name, different capitals or null fails, unlike an
    // unknown action. The two flags may be left out but not be strings, and the key has to be
    // present as text.
    for (const char *bad : {
             R"({"key":"k","priority":"urgent","text":"t"})",
             R"({"key":"k","priority":"Critical","text":"t"})",
             R"({"key":"k","priority":null,"text":"t"})",
             R"({"priority":"info","text":"t"})",
             R"({"key":"k","priority":"info"})",
             R"({"key":"k","priority":"info","text":"t","auto_dismiss":"no"})",
             R"({"key":"k","priority":"info","text":"t","commercial":"yes"})",
             R"({"key":7,"priority":"info","text":"t"})",
         }) {
        SCOPED_TRACE(bad);
        // A good notice goes in front of each bad one, so the throw proves that the list is
        // refused as a whole instead of being returned with the notices that could be read.
        EXPECT_THROW(SmartNoticeList::fromJson(noticeList(good + "," + bad)), ReadError);
    }

    // Without "commercial_tips" the list fails, however good its notices.
    for (const char *bad : { R"({"notices":[]})", R"({"commercial_tips":null,"notices":[]})",
             R"({"commercial_tips":1,"notices":[]})", R"({"commercial_tips":true})" }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SmartNoticeList::fromJson(parse(bad)), ReadError);
    }
}

const char *plan(const char *code)
{
    // Static so that the returned pointer stays valid after the function ends. The next call
    // overwrites the same buffer, so a result must be copied before calling again.
    static std::string out;
    out = std::string(R"({"code":")") + code + R"(","label":"Pyme","price_usd":"29.00","is_trial":false,
        "monthly_tokens":500000,"web_searches":200,"documents":100,"voice_minutes":60,"automations":10,
        "max_members":15})";
    return out.c_str();
}

TEST(PlanReading, CanChangeIsRequiredThoughNotKept)
{
    // Copied into a string of its own, then used twice in the base: as the current plan and as the
    // single entry of the plans array.
    const std::string p = plan("pyme");
    // Left without its closing brace on purpose. Each use appends a tail that adds can_change, or
    // leaves it out, and then closes the object.
    const std::string base = R"({"current":)" + p + R"(,"plans":[)" + p + R"(],"provisional":true,
        "how_to_change":"Escríbenos.")";
    const MyPlan m = MyPlan::fromJson(parse((base + R"(,"can_change":false})").c_str()));
    // The six counts follow the JSON order, from monthly_tokens (500000) to max_members (15). The
    // price stays the text "29.00", so its two decimals survive.
    const PublicPlan pyme { "pyme", "Pyme", "29.00", false, 500000, 200, 100, 60, 10, 15 };
    EXPECT_EQ(m, (MyPlan { pyme, { pyme }, true, "Escríbenos." }));

    // The first tail merely closes the object, leaving the key out; the others give it as null and
    // as a string. The rest of the text was read successfully above, so can_change alone causes
    // these failures.
    for (const char *tail : { "}", R"(,"can_change":null})", R"(,"can_change":"yes"})" }) {
        SCOPED_TRACE(tail);
        EXPECT_THROW(MyPlan::fromJson(parse((base + tail).c_str())), ReadError);
    }
    // The "current" key comes last so that each bad plan can be appended and the object closed
    // after it. The plans array is empty and can_change is valid, so the failure has to come from
    // the current plan.
    const std::string withPlan
        = R"({"plans":[],"provisional":true,"how_to_change":"x","can_change":true,"current":)";
    // In order: a price given as a number instead of text, a token count written as 1.0, a trial
    // flag of 0 instead of false, and a missing max_members. The closing null shows that a current
    // plan is required.
    for (const char *bad :
        {
            R"({"code":"p","label":"P","price_usd":29,"is_trial":false,"monthly_tokens":1,"web_searches":1,"documents":1,"voice_minutes":1,"automations":1,"max_members":1})",
            R"({"code":"p","label":"P","price_usd":"29","is_trial":false,"monthly_tokens":1.0,"web_searches":1,"documents":1,"voice_minutes":1,"automations":1,"max_members":1})",
            R"({"code":"p","label":"P","price_usd":"29","is_trial":0,"monthly_tokens":1,"web_searches":1,"documents":1,"voice_minutes":1,"automations":1,"max_members":1})",
            R"({"code":"p","label":"P","price_usd":"29","is_trial":false,"monthly_tokens":1,"web_searches":1,"documents":1,"voice_minutes":1,"automations":1})",
            "null",
        }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(MyPlan::fromJson(parse((withPlan + bad + "}").c_str())), ReadError);
    }
}

} // namespace

// The assistant's clients against the stand-in service: every sample answer reads strictly, a chat
// turn answers from the account's own work, proposals run only on confirm and only once, a repeated
// request id is answered once, every refusal of a turn reaches the client with its code, and the
// settings, notices and deletions take effect.
#include "AssistantDataFixture.h"
#include "StandinService.h"

#include "core/network/ApiFailure.h"
#include "features/reminders/data/RemindersApi.h"

using namespace kivo;
using namespace kivo::test;

namespace {

class Standin : public StandinFixture
{
protected:
    void TearDown() override
    {
        containers.clear();
        StandinFixture::TearDown();
    }

    // Signs the sample account in and gives a container that uses its token.
    ProviderContainer &signIn(const char *user, const char *password)
    {
        // Each sign-in logs in again and puts the token in a memory store of its own, so a
        // container speaks for one account. The returned reference stays good when the list grows,
        // because the vector moves only the owning pointers, and it ends with TearDown.
        const Json answer = standin.login(user, password);
        containers.push_back(standin.containerFor(std::make_shared<MemoryTokenStore>(tokenOf(answer))));
        return *containers.back();
    }
    ProviderContainer &owner() { return signIn("ana", "ana-demo-2026"); }

    // Every call draws a new request id, so two turns with the same text are two separate turns. A
    // test that needs a repeated id has to keep the request and send it again. Without a
    // conversation the service opens a new one.
    static ChatRequest turn(const char *text, std::optional<QString> conversation = std::nullopt)
    {
        return ChatRequest { QString::fromUtf8(text), newRequestId(), std::move(conversation) };
    }

    // Asks the reminders client afresh, so a test counts what the service holds and not what the
    // chat reply claims.
    static std::vector<Reminder> reminders(ProviderContainer &c)
    {
        return await(c.read(remindersApiProvider)->list());
    }

    std::vector<std::unique_ptr<ProviderContainer>> containers;
};

TEST_F(Standin, EverySampleAnswerReadsStrictly)
{
    for (const auto &[user, password] : std::vector<std::pair<const char *, const char *>> {
             { "ana", "ana-demo-2026" }, { "bruno", "bruno-demo-2026" }, { "carla", "carla-demo-2026" },
             { "diego", "diego-demo-2026" }, { "elena", "elena-demo-2026" } }) {
        SCOPED_TRACE(user);
        ProviderContainer &c = signIn(user, password);
        const auto chat = c.read(assistantChatProvider);
        // The list is awaited outside the expectation, so a failure there ends the test at once,
        // while a conversation whose messages do not read is recorded and the loop goes on to the
        // next.
        for (const ChatConversation &conversation : await(chat->conversations()))
            EXPECT_NO_THROW(await(chat->messages(conversation.id)));
        EXPECT_NO_THROW(await(c.read(assistantSettingsApiProvider)->status()));
        EXPECT_NO_THROW(await(c.read(smartNoticesApiProvider)->list()));
        const MyPlan plan = await(c.read(smartNoticesApiProvider)->myPlan());
        ASSERT_EQ(plan.plans.size(), 4u);
        EXPECT_EQ(std::count_if(
                      plan.plans.begin(), plan.plans.end(), [](const PublicPlan &p) { return p.isTrial; }),
            1);
    }
}

// The sample conversations are made from text patterns; none of them may leave the stand-in
// warning about a pattern's missing argument, as a run that lists them floods the terminal then.
TEST_F(Standin, ListingConversationsWarnsNothing)
{
    for (const auto &[user, password] : std::vector<std::pair<const char *, const char *>> {
             { "ana", "ana-demo-2026" }, { "bruno", "bruno-demo-2026" }, { "elena", "elena-demo-2026" } }) {
        const auto chat = signIn(user, password).read(assistantChatProvider);
        // A marker such as %1 left in a text means that an argument was never filled in. Qt prints
        // no warning for that; it warns in the opposite case, when arg() finds no marker to
        // replace. That is why the texts are searched here and the error output below.
        for (const ChatConversation &conversation : await(chat->conversations()))
            for (const AssistantChatMessage &message : await(chat->messages(conversation.id)))
                EXPECT_FALSE(message.text.contains(QRegularExpression(QStringLiteral("%\\d"))))
                    << message.text.toStdString();
    }
    // The warnings were written before the answers left; a moment lets them be read.
    QProcess &process = standin.process();
    // waitForReadyRead watches only the current read channel, so it must be switched to the error
    // output before the wait. With nothing written the wait runs out after 300 ms and returns
    // false, which is the good case here, so its result is not looked at.
    process.setReadChannel(QProcess::StandardError);
    process.waitForReadyRead(300);
    const QString warnings = QString::fromUtf8(process.readAllStandardError());
    EXPECT_FALSE(warnings.contains(QStringLiteral("QString::arg"))) << warnings.left(300).toStdString();
}

TEST_F(Standin, TheOwnersStatusConversationsAndNotices)
{
    ProviderContainer &c = owner();
    const AssistantStatus status = await(c.read(assistantSettingsApiProvider)->status());
    EXPECT_TRUE(status.available);
    EXPECT_FALSE(status.reason);
    EXPECT_TRUE(status.canConfigure);
    ASSERT_TRUE(status.usage);
    EXPECT_EQ(status.usage->plan, QStringLiteral("Pyme"));
    EXPECT_TRUE(status.usage->isCompany);
    EXPECT_TRUE(status.usage->provisional);
    EXPECT_FALSE(status.usage->renewsOn.isEmpty());
    // Strictly between 0 and 1: the owner has used some of the month but still has room, which the
    // tests that take turns as this account depend on.
    EXPECT_GT(status.usage->fraction(), 0.0);
    EXPECT_LT(status.usage->fraction(), 1.0);

    const auto chat = c.read(assistantChatProvider);
    const auto list = await(chat->conversations());
    ASSERT_GE(list.size(), 3u);
    // The long sample conversation is found by taking the greatest size over the whole list, so
    // its place in the list does not matter. All 1000 messages have to come back from one
    // messages() call.
    std::size_t longest = 0;
    for (const ChatConversation &conversation : list)
        longest = std::max(longest, await(chat->messages(conversation.id)).size());
    EXPECT_EQ(longest, 1000u);

    const SmartNoticeList notices = await(c.read(smartNoticesApiProvider)->list());
    EXPECT_TRUE(notices.commercialTips);
    EXPECT_TRUE(std::any_of(notices.notices.begin(), notices.notices.end(),
        [](const SmartNotice &n) { return n.priority == NoticePriority::info; }));
    EXPECT_EQ(await(c.read(smartNoticesApiProvider)->myPlan()).current.code, QStringLiteral("pyme"));
}

TEST_F(Standin, TheTurnAnswersFromTheAccountsOwnWork)
{
    ProviderContainer &c = owner();
    const auto chat = c.read(assistantChatProvider);
    const ChatReply reply = await(chat->ask(turn("¿Qué tengo pendiente hoy?")));
    EXPECT_TRUE(reply.text.contains(QStringLiteral("Revisar las facturas de marzo")))
        << reply.text.toStdString();
    EXPECT_FALSE(reply.text.contains(QStringLiteral("Limpiar el horno grande")))
        << "a completed task of another";
    EXPECT_TRUE(reply.text.contains(QStringLiteral("Llamar a la gestoría"))) << "her reminder";
    // A plain question brings no proposal to confirm and reports no change to the account's data.
    EXPECT_TRUE(reply.actions.empty());
    EXPECT_FALSE(reply.changed);

    const auto list = await(chat->conversations());
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().id, reply.conversationId) << "the newest first";
    const auto messages = await(chat->messages(reply.conversationId));
    // Comparing the whole vector checks three things at once: the person's message (true) comes
    // before the assistant's (false), the stored answer is the text of the reply, and the
    // conversation was new, since it holds nothing else.
    EXPECT_EQ(messages,
        (std::vector<AssistantChatMessage> { { true, "¿Qué tengo pendiente hoy?" }, { false, reply.text } }));

    // The same conversation goes on.
    const ChatReply next = await(chat->ask(turn("Hola", reply.conversationId)));
    EXPECT_EQ(next.conversationId, reply.conversationId);
    // Each turn adds two messages, the question and the answer, so two turns make four.
    EXPECT_EQ(await(chat->messages(reply.conversationId)).size(), 4u);
}

TEST_F(Standin, AProposalRunsOnlyOnConfirmAndOnlyOnce)
{
    ProviderContainer &c = owner();
    const auto chat = c.read(assistantChatProvider);
    // The account may already have reminders from the sample data, so the checks below compare
    // with this count and not with fixed numbers.
    const auto before = reminders(c).size();
    const ChatReply reply = await(chat->ask(turn("Recuérdame entregar el informe mañana a las 11:30.")));
    ASSERT_EQ(reply.actions.size(), 1u);
    EXPECT_TRUE(reply.actions[0].summary.contains(QStringLiteral("entregar el informe")));
    EXPECT_EQ(reminders(c).size(), before) << "nothing until it is confirmed";

    EXPECT_FALSE(await(chat->confirm(reply.actions[0].id)).isEmpty());
    const auto after = reminders(c);
    ASSERT_EQ(after.size(), before + 1);
    // The reminder's text must match exactly: from "Recuérdame entregar el informe mañana a las
    // 11:30." the opening verb, the day, the hour and the full stop are gone, and "entregar el
    // informe" is left.
    const auto made = std::find_if(after.begin(), after.end(),
        [](const Reminder &r) { return r.text == QStringLiteral("entregar el informe"); });
    ASSERT_NE(made, after.end());
    // The service knows only today's offset, so on the night of a clock change the hour may differ.
    EXPECT_EQ(made->remindAt.date(), QDate::currentDate().addDays(1));
    EXPECT_EQ(made->remindAt.time().minute(), 30);

    for (const bool confirm : { true, false }) {
        // confirm gives a text and cancel gives nothing, so confirm is wrapped in a coroutine that
        // drops the text and both branches have the type Task<>. The lambda is a temporary that
        // holds the captures, so its task has to finish within this expression and must not be
        // kept for later.
        const auto u = unavailableOf(confirm
            ? [&]() -> QCoro::Task<> { co_await chat->confirm(reply.actions[0].id); }()
            : chat->cancel(reply.actions[0].id));
        ASSERT_TRUE(u);
        EXPECT_EQ(u->code(), QStringLiteral("action_already_resolved"));
        EXPECT_FALSE(u->message().isEmpty());
    }
    // The second confirm was refused and also left no second reminder behind.
    EXPECT_EQ(reminders(c).size(), before + 1);

    // A cancelled proposal creates nothing and cannot be confirmed afterwards.
    const ChatReply other = await(chat->ask(turn("Recuérdame llamar al molino pasado mañana a las 9:00")));
    ASSERT_EQ(other.actions.size(), 1u);
    await(chat->cancel(other.actions[0].id));
    const auto u = unavailableOf(chat->confirm(other.actions[0].id));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->code(), QStringLiteral("action_already_resolved"));
    EXPECT_EQ(reminders(c).size(), before + 1);

    // Another account cannot resolve the owner's proposal.
    const ChatReply third = await(chat->ask(turn("Recuérdame pedir levadura hoy a las 23:59")));
    ASSERT_EQ(third.actions.size(), 1u);
    // The refusal is not_found and not action_already_resolved: the other account is not told that
    // the proposal exists.
    const auto stranger = unavailableOf(
        signIn("bruno", "bruno-demo-2026").read(assistantChatProvider)->confirm(third.actions[0].id));
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->code(), QStringLiteral("not_found"));
}

TEST_F(Standin, ARepeatedRequestIdIsAnsweredOnce)
{
    ProviderContainer &c = owner();
    const auto chat = c.read(assistantChatProvider);
    // Kept in a variable because turn() would give a new id to a second call.
    const ChatRequest request = turn("Recuérdame revisar el horno mañana a las 8:00");
    const ChatReply first = await(chat->ask(request));
    const ChatReply again = await(chat->ask(request));
    // The whole reply is compared, so the repeat has to bring back the same conversation and the
    // same proposal. Two messages below, not four, show that the second request was not run as
    // another turn.
    EXPECT_EQ(again, first);
    EXPECT_EQ(await(chat->messages(first.conversationId)).size(), 2u);
    const auto list = await(chat->conversations());
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                  [&](const ChatConversation &x) { return x.id == first.conversationId; }),
        1);
}

TEST_F(Standin, EveryRefusalReachesTheClientWithItsCode)
{
    // The personal account has used up its month.
    ProviderContainer &elena = signIn("elena", "elena-demo-2026");
    // The status and the turn use different words for the same state: the status says
    // limit_reached, the refused turn assistant_limit_reached. The employee below has such a pair
    // too, not_configured and plan_feature_unavailable.
    EXPECT_EQ(
        await(elena.read(assistantSettingsApiProvider)->status()).reason, QStringLiteral("limit_reached"));
    auto u = unavailableOf(elena.read(assistantChatProvider)->ask(turn("¿Qué tengo pendiente hoy?")));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->code(), QStringLiteral("assistant_limit_reached"));
    const SmartNoticeList notices = await(elena.read(smartNoticesApiProvider)->list());
    ASSERT_FALSE(notices.notices.empty());
    EXPECT_EQ(notices.notices.front().priority, NoticePriority::critical);
    EXPECT_TRUE(notices.notices.front().upgrade);

    // The employee has no assistant set up.
    ProviderContainer &carla = signIn("carla", "carla-demo-2026");
    const AssistantStatus status = await(carla.read(assistantSettingsApiProvider)->status());
    EXPECT_FALSE(status.available);
    EXPECT_EQ(status.reason, QStringLiteral("not_configured"));
    EXPECT_FALSE(status.usage);
    u = unavailableOf(carla.read(assistantChatProvider)->ask(turn("Hola")));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->code(), QStringLiteral("plan_feature_unavailable"));

    // The rest through the stand-in's control route, one turn each.
    ProviderContainer &ana = owner();
    const auto chat = ana.read(assistantChatProvider);
    // The control call goes through the fixture's own client and not through this account's
    // container, so the token has to be taken from the container's store and passed by hand.
    const QString token = *await(ana.read(tokenStoreProvider)->read());
    for (const char *code :
        { "assistant_daily_limit", "assistant_suspended", "assistant_concurrent_limit" }) {
        SCOPED_TRACE(code);
        PostOptions options;
        options.body = Json { { "code", code } };
        options.token = token;
        // One call makes one turn fail. It is repeated for each code, and the five turns after the
        // loop go through because no refusal is left waiting.
        await(client->post(QStringLiteral("/_standin/assistant/refusal"), std::move(options)));
        u = unavailableOf(chat->ask(turn("Hola")));
        ASSERT_TRUE(u);
        EXPECT_EQ(u->code(), QString::fromLatin1(code));
        EXPECT_FALSE(u->message().isEmpty());
    }
    // More than five turns in ten seconds.
    for (int i = 0; i < 5; ++i)
        EXPECT_NO_THROW(await(chat->ask(turn("Hola"))));
    u = unavailableOf(chat->ask(turn("Hola")));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->code(), QStringLiteral("assistant_rate_limited"));
}

TEST_F(Standin, TheSettingsShowInTheStatusAndTheTurn)
{
    ProviderContainer &c = owner();
    const auto settings = c.read(assistantSettingsApiProvider);
    // The first argument is the assistant's switch and the second the reminders' one. The usage is
    // still reported while the assistant is off, which lets the stored limit be checked below.
    await(settings->save(false, true, { .changeLimit = true, .perUserLimit = 20000 }));
    AssistantStatus status = await(settings->status());
    EXPECT_FALSE(status.available);
    EXPECT_EQ(status.reason, QStringLiteral("disabled"));
    EXPECT_FALSE(status.assistantEnabled);
    ASSERT_TRUE(status.usage);
    EXPECT_EQ(status.usage->perUserTokenLimit, 20000);
    const auto u = unavailableOf(c.read(assistantChatProvider)->ask(turn("Hola")));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->code(), QStringLiteral("assistant_disabled"));

    // The limit stays unless it is changed; null takes it away.
    await(settings->save(true, false));
    status = await(settings->status());
    EXPECT_TRUE(status.available);
    EXPECT_FALSE(status.remindersEnabled);
    EXPECT_EQ(status.usage->perUserTokenLimit, 20000);
    // changeLimit tells the two cases apart: perUserLimit is empty here and in the save above, but
    // only with changeLimit set does the empty value remove the 20000.
    await(settings->save(true, true, { .changeLimit = true }));
    EXPECT_EQ(await(settings->status()).usage->perUserTokenLimit, std::nullopt);

    // Only the owner may change them.
    try {
        // The call has to throw. If it returns, ADD_FAILURE marks the test, and an exception of
        // another type is not caught here and fails it as well.
        await(signIn("bruno", "bruno-demo-2026").read(assistantSettingsApiProvider)->save(false, false));
        ADD_FAILURE() << "saved";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("forbidden"));
    }
}

TEST_F(Standin, NoticesDismissalTipsAndDeletions)
{
    ProviderContainer &c = owner();
    const auto api = c.read(smartNoticesApiProvider);
    SmartNoticeList list = await(api->list());
    ASSERT_FALSE(list.notices.empty());
    // The loop runs over the list read before the first dismissal, so dismissing does not disturb
    // it. The list is then read again to see that the service kept each dismissal.
    for (const SmartNotice &n : list.notices)
        await(api->dismiss(n.key)); // one key holds a "/" and a ":"
    EXPECT_TRUE(await(api->list()).notices.empty());

    await(api->setCommercialTips(false));
    EXPECT_FALSE(await(api->list()).commercialTips);

    const auto chat = c.read(assistantChatProvider);
    auto conversations = await(chat->conversations());
    // At least two are needed, so that after one is removed there is still something for removeAll
    // to delete.
    ASSERT_GE(conversations.size(), 2u);
    await(chat->remove(conversations.front().id));
    EXPECT_EQ(await(chat->conversations()).size(), conversations.size() - 1);
    await(chat->removeAll());
    EXPECT_TRUE(await(chat->conversations()).empty());
}

} // namespace

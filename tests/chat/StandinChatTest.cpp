// The assistant's page against the stand-in service: the owner is online, her question is answered
// from her own work, a proposal creates its reminder only once confirmed, her 1,000-message
// conversation opens whole, and the personal account's refusal is a critical notice, not a bubble.
#include "Await.h"
#include "StandinService.h"

#include "core/async/ManualScheduler.h"
#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/state/ProviderContainer.h"
#include "core/widgets/NoticeBanner.h"
#include "features/assistant/data/AssistantSettingsApi.h"
#include "features/assistant/presentation/AssistantHome.h"
#include "features/assistant/presentation/ChatSection.h"
#include "features/assistant/presentation/ProposalCard.h"
#include "features/assistant/presentation/SmartNoticeBar.h"
#include "features/auth/domain/Account.h"
#include "features/reminders/data/RemindersApi.h"
#include "features/session/data/MemoryTokenStore.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

class StandinChat : public StandinFixture
{
protected:
    // The page was built on the container held by the base fixture, so it goes first, and its
    // queued events run before the base takes the rest down.
    void TearDown() override
    {
        home.reset();
        drainEvents();
        StandinFixture::TearDown();
    }

    // Signs the sample account in and shows its assistant page.
    AssistantHome *open(const char *user, const char *password)
    {
        // The login answer supplies both halves of the session: its token goes into the store
        // behind the container, and its account tells the page whose it is. Call this once per
        // test, since the container is replaced before the page is.
        const Json answer = standin.login(user, password);
        container = standin.containerFor(std::make_shared<MemoryTokenStore>(tokenOf(answer)));
        home = std::make_unique<AssistantHome>(*container, Account::fromJson(answer.at("account")));
        home->resize(900, 700);
        home->show();
        // Waits for the status to stop loading, so that a test's first look at the status line or
        // the banner does not catch the loading state.
        spinUntil([&] { return !container->read(assistantStatusProvider).isLoading(); });
        return home.get();
    }
    void ask(const QString &text)
    {
        home->chat()->send(text);
        // Sending marks the section busy at once, so this wait cannot end before the turn has
        // begun. A failed assertion here leaves this helper but not the test, which goes on to its
        // own checks.
        ASSERT_TRUE(spinUntil([&] { return !home->chat()->isBusy(); }));
        drainEvents();
    }

    // No test here advances this clock, so work scheduled on it, such as the jump to the end of
    // the thread, stays pending.
    ManualScheduler clock;
    ScopedScheduler scoped { clock };
    std::unique_ptr<AssistantHome> home;
};

TEST_F(StandinChat, TheOwnerAsksAndConfirms)
{
    open("ana", "ana-demo-2026");
    EXPECT_EQ(home->statusLine()->text(), QStringLiteral("En línea"));
    ask(QStringLiteral("¿Qué tengo pendiente hoy?"));
    ASSERT_EQ(home->chat()->bubbles().size(), 2u);
    EXPECT_FALSE(home->chat()->bubbles()[1].isError);
    EXPECT_TRUE(home->chat()->bubbles()[1].text.contains(QStringLiteral("Revisar las facturas de marzo")));

    const auto remindersApi = container->read(remindersApiProvider);
    // The test compares with this count instead of a fixed number, so it does not depend on how
    // many reminders the account starts with.
    const auto before = await(remindersApi->list()).size();
    ask(QStringLiteral("Recuérdame entregar el informe mañana a las 11:30."));
    ASSERT_EQ(home->chat()->proposals().size(), 1u);
    // The service chooses the proposal's id, so it is read from the section instead of being
    // written here.
    ProposalCard *card = home->chat()->cardFor(home->chat()->proposals()[0].id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(await(remindersApi->list()).size(), before) << "nothing until it is confirmed";
    QTest::mouseClick(card->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return card->result().has_value(); }));
    EXPECT_FALSE(card->result()->isEmpty());
    // The list is asked for again through the API, so this shows what the service stored and not
    // just what the card says. Exactly one more also rules out a double creation.
    EXPECT_EQ(await(remindersApi->list()).size(), before + 1);
}

TEST_F(StandinChat, TheLongConversationOpensWhole)
{
    open("ana", "ana-demo-2026");
    home->openConversation(QStringLiteral("conv-pedidos"));
    // The section is looked up again on each pass, so the wait follows whichever one the page
    // holds after opening the conversation.
    ASSERT_TRUE(spinUntil([&] { return !home->chat()->isBusy(); }));
    EXPECT_EQ(home->chat()->bubbles().size(), 1000u);
    // The count alone would not notice a reversed list; the two ends do, as the oldest message is
    // hers and the newest is the assistant's.
    EXPECT_TRUE(home->chat()->bubbles().front().isUser);
    EXPECT_FALSE(home->chat()->bubbles().back().isUser);
}

TEST_F(StandinChat, ThePersonalAccountAtItsLimitGetsTheCriticalNotice)
{
    open("elena", "elena-demo-2026");
    // The banner is up as soon as the page has its status, before any question is asked.
    EXPECT_TRUE(home->banner()->isVisible());
    ask(QStringLiteral("¿Qué tengo pendiente hoy?"));
    // The one bubble left is her own question.
    EXPECT_EQ(home->chat()->bubbles().size(), 1u) << "no bubble for the refusal";
    const auto shown = home->noticeBar()->shownNotice();
    ASSERT_TRUE(shown.has_value());
    // The key is "local:" followed by the refusal's code, here assistant_limit_reached, which ties
    // the notice to this refusal and not to some other notice on the bar.
    EXPECT_EQ(shown->key, QStringLiteral("local:assistant_limit_reached"));
    EXPECT_EQ(shown->priority, NoticePriority::critical);
}

} // namespace

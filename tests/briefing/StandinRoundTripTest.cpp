// The briefing client against the stand-in: the day of the team-work samples and the greeting
// preferences, which change the name and are refused out of order.
#include "personal/SpacesFixture.h"

#include "features/briefing/data/BriefingApi.h"

using namespace kivo;
using namespace kivo::test;

namespace {

class BriefingStandin : public StandinTest
{ };

TEST_F(BriefingStandin, TheOwnersDayReadsStrictly)
{
    signIn("ana", "ana-demo-2026");
    const auto api = container->read(briefingApiProvider);
    const Briefing b = await(api->load());
    EXPECT_EQ(b.name, QStringLiteral("Ana"));
    EXPECT_TRUE(b.greeting == QStringLiteral("Buenos días") || b.greeting == QStringLiteral("Buenas tardes")
        || b.greeting == QStringLiteral("Buenas noches"));
    EXPECT_GT(b.pendingTasks, 0);
    EXPECT_GT(b.overdueTasks, 0) << "Ana's invoices were due yesterday";
    EXPECT_FALSE(b.priorityTasks.empty());
    EXPECT_GT(b.unreadMessages, 0);

    // The session validation's own request to prepare the day still succeeds, and still needs the zone.
    EXPECT_NO_THROW(await(client->get(QStringLiteral("/briefing?tz_offset_minutes=-300"), bearer)));
    EXPECT_EQ(codeOf(client->get(QStringLiteral("/briefing"), bearer)), QStringLiteral("invalid_data"));
}

TEST_F(BriefingStandin, PreferencesAreSavedAndRefusedOutOfOrder)
{
    signIn("elena", "elena-demo-2026");
    const auto api = container->read(briefingApiProvider);
    EXPECT_EQ(await(api->preferences()), (BriefingPreferences { std::nullopt, 5, 12, 19 }));
    EXPECT_EQ(await(api->load()).name, QStringLiteral("Elena"));

    const BriefingPreferences mine { QStringLiteral("Ele"), 0, 12, 23 };
    await(api->savePreferences(mine));
    EXPECT_EQ(await(api->preferences()), mine);
    EXPECT_EQ(await(api->load()).name, QStringLiteral("Ele"));

    const BriefingPreferences wrong { std::nullopt, 8, 8, 20 };
    EXPECT_EQ(codeOf(api->savePreferences(wrong)), QStringLiteral("invalid_data"));
    EXPECT_EQ(await(api->preferences()), mine) << "a refused change keeps the stored one";
}

} // namespace

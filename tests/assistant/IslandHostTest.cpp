// The island look in its host: "Ver" on a meeting's card opens the panel, also where hiding the
// window takes the focus from it (the card is hidden and the panel shown in one turn).

#include "AssistantHostFixture.h"

#include <QTest>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

TEST_F(HostTest, ViewOnAMeetingsCardOpensThePanelThoughTheHideTakesTheFocus)
{
    // As the toolkit does: hiding the focused window deactivates it at once.
    native->onHide = [this] {
        if (native->focused)
            native->loseFocus();
    };
    started(hostAccount(true));
    assistant()->welcomeFinished();
    raise(MascotEvent::meeting);
    turn();
    ASSERT_NE(button("islandNoticeOpen"), nullptr);
    turn(500ms); // the card's entrance
    native->focused = true; // left on the window by a panel shown before
    native->calls.clear();
    QTest::mouseClick(button("islandNoticeOpen"), Qt::LeftButton);
    turn(300ms); // its exit, then the callbacks
    turn();
    EXPECT_EQ(native->calls.filter(QStringLiteral("hide")).size(), 1) << "the card's placement went first";
    for (int i = 0; i < 10; ++i)
        turn(100ms);
    EXPECT_EQ(now().stage, AssistantStage::compact);
    EXPECT_TRUE(native->visible);
    EXPECT_EQ(native->rect, QRect(1352, 432, 560, 640));
    EXPECT_EQ(host->contentKind(), AssistantHost::Content::islandPanel);

    // A loss of focus of the user's still closes it.
    native->loseFocus();
    for (int i = 0; i < 5; ++i)
        turn(100ms);
    EXPECT_EQ(now().stage, AssistantStage::hidden);
}

} // namespace

// Service text in the thread: plain, capped, isolated, wrapped anywhere within a bubble of at most
// 320 pixels, the user's at the right; a long thread is laid out once per width.
#include "features/assistant/presentation/ChatBubbleColumn.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

using namespace kivo;

namespace {

TEST(ChatText, ShownTextIsCappedIsolatedAndKeepsLineBreaks)
{
    const QString word(10000, QChar(u'a'));
    const QString shown = ChatBubbleColumn::shownText(word);
    EXPECT_EQ(shown.size(), ChatBubbleColumn::bubbleCap + 3); // isolate, "…", pop
    EXPECT_EQ(shown.front(), QChar(0x2068));
    EXPECT_EQ(shown.back(), QChar(0x2069));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));

    // A stray pop cannot close our isolate; isolates opened inside are closed before it.
    const QString hostile = QStringLiteral("a\u2069b\u2067c");
    EXPECT_EQ(ChatBubbleColumn::shownText(hostile), QStringLiteral("\u2068ab\u2067c\u2069\u2069"));
    EXPECT_EQ(ChatBubbleColumn::shownText(QStringLiteral("uno\r\ndos\ntres")),
        QStringLiteral("\u2068uno\u2028dos\u2028tres\u2069"));
    EXPECT_EQ(ChatBubbleColumn::shownText(QStringLiteral("<b>negrita</b>")),
        QStringLiteral("\u2068<b>negrita</b>\u2069"));
}

TEST(ChatText, BubblesStayWithinTheirWidthAndSide)
{
    ChatBubbleColumn column;
    column.append({ { QString(10000, QChar(u'x')), false, false }, { QStringLiteral("Hola"), true, false },
        { QStringLiteral("Una respuesta corta"), false, true } });
    column.show();
    column.resize(600, column.heightForWidth(600));
    const QRect huge = column.bubbleRect(0);
    EXPECT_LE(huge.width(), ChatBubbleColumn::maxBubbleWidth);
    EXPECT_GT(huge.height(), 20 * QFontMetrics(column.font()).height()); // it wrapped anywhere
    EXPECT_EQ(huge.left(), 0);
    const QRect mine = column.bubbleRect(1);
    EXPECT_EQ(mine.right(), column.width() - 1);
    EXPECT_LT(mine.width(), 120);
    EXPECT_GE(mine.top(), huge.bottom() + ChatBubbleColumn::spacing);
    EXPECT_EQ(column.heightForWidth(600), column.bubbleRect(2).bottom() + 1);

    // Narrower than a bubble: each bubble takes the whole width at most.
    column.resize(200, column.heightForWidth(200));
    EXPECT_LE(column.bubbleRect(0).width(), 200);
    EXPECT_LE(column.bubbleRect(1).right(), 199);
}

TEST(ChatText, PrependPutsTheHistoryFirst)
{
    ChatBubbleColumn column;
    column.append({ { QStringLiteral("nuevo"), true, false } });
    column.prepend(
        { { QStringLiteral("viejo 1"), true, false }, { QStringLiteral("viejo 2"), false, false } });
    column.show();
    ASSERT_EQ(column.count(), 3);
    EXPECT_EQ(column.bubbles()[0].text, QStringLiteral("viejo 1"));
    EXPECT_EQ(column.bubbles()[2].text, QStringLiteral("nuevo"));
    column.resize(500, column.heightForWidth(500));
    EXPECT_LT(column.bubbleRect(0).top(), column.bubbleRect(2).top());
}

} // namespace

// The conversation history in the chat's bottom sheet: choosing, deleting one or all after a
// confirmation (the sheet stays open), failures in a snack bar, and the empty and failed lists.
#include "SettingsHarness.h"

#include "features/assistant/data/AssistantChat.h"
#include "features/assistant/presentation/AssistantHome.h"
#include "features/assistant/presentation/ChatSection.h"
#include "features/assistant/presentation/ConversationHistory.h"
#include "features/assistant/presentation/HistorySheet.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FormDialog.h"
#include "features/assistant/presentation/SettingsParts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <QPushButton>
#include <QtTest/QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// The list the fake server gives unless a test replaces it: c1 lands in row 0 and c2 in row 1. The
// tests address rows by number, so the order matters: tapBin(1) must end in a DELETE of c2. The
// title of c2 carries tags on purpose, to show that they reach the row as plain characters.
const QByteArray twoConversations
    = R"([{"id":"c1","title":"Presupuesto del trimestre","last_message_at":"2026-12-15T10:00:00"},)"
      R"({"id":"c2","title":"<b>Inventario</b> del almacén","last_message_at":"2026-12-14T09:30:00"}])";

Account owner()
{
    Account a;
    a.id = QStringLiteral("u-ana");
    a.displayName = QStringLiteral("Ana Ruiz");
    a.sections = { QStringLiteral("chat"), QStringLiteral("settings") };
    return a;
}

// Drives the whole path from the home's history button to the server: openSheet() shows the home
// and opens the sheet, tapBin() brings up the confirmation, answer() closes it, and the tests then
// look at the requests the fake server recorded. The sheet, its history and the confirmation are
// looked up again at each call instead of being kept, so a dialog that has closed reads as null
// and not as a stale pointer.
class SheetTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        // The base sets up first, then the answers go on top. A test changes one by registering
        // the same method and path again: before openSheet() to alter the first load, after it to
        // alter a reload.
        SettingsTest::SetUp();
        server.on("GET", "/assistant/status",
            FakeResponse::json(200, R"({"available":true,"reason":null,"assistant_enabled":true,)"
                                    R"("reminders_enabled":true,"can_configure":false,"usage":null})"));
        server.on("GET", "/assistant/notices", FakeResponse::json(200, R"({"commercial_tips":true,"notices":[]})"));
        server.on("GET", "/assistant/conversations", FakeResponse::json(200, twoConversations));
        // The wildcard answers for whichever id follows, c1 or c2. The list has no id in its path,
        // so it needs the entry above, and deleting all is likewise kept apart from deleting one.
        server.on("GET", "/assistant/conversations/*", FakeResponse::json(200, "[]"));
        server.on("DELETE", "/assistant/conversations/*", FakeResponse::empty(204));
        server.on("DELETE", "/assistant/conversations", FakeResponse::empty(204));
    }
    // The page with conversation open (or none) and its sheet opened by a tap on "Historial".
    void openSheet(std::optional<QString> conversation = std::nullopt)
    {
        // Kept in the member because chatConversation() and the tests reach the chat through it
        // after this returns.
        home = show(new AssistantHome(*container, owner()));
        if (conversation)
            home->openConversation(*conversation);
        drainEvents();
        click(home->historyButton());
        settle();
        // Waits for the sheet and for the end of the list's load. A load that failed has ended
        // too, so AFailedList can use this same helper. An ASSERT leaves just this function, and
        // needs it to return void; the calling test goes on.
        ASSERT_TRUE(spinUntil([&] { return history() && !container->read(conversationsListProvider).isLoading(); }));
        drainEvents();
    }
    // The dialogs open now (a closing one fades a while longer).
    template<typename T>
    T *openDialog(const QString &name) const
    {
        // Takes the first dialog with that object name. The cast gives null when the dialog is of
        // another type, so a wrong type looks the same as no dialog.
        for (QWidget *d : DialogHost::of(root.get())->dialogs())
            if (d->objectName() == name)
                return qobject_cast<T *>(d);
        return nullptr;
    }
    HistorySheet *sheet() const { return openDialog<HistorySheet>(QStringLiteral("historySheet")); }
    // Null while the sheet is not there, which lets a spinUntil() poll it before the sheet has
    // opened.
    ConversationHistory *history() const
    {
        return sheet() ? sheet()->findChild<ConversationHistory *>(QStringLiteral("conversationHistory")) : nullptr;
    }
    FormDialog *confirmation() const { return openDialog<FormDialog>(QStringLiteral("deleteConfirmation")); }
    // Counts from the start of the test, and opening the sheet has already loaded the list.
    // Compare with a number taken earlier, not with a fixed one.
    int listLoads() const { return int(server.requestsTo("GET", "/assistant/conversations").size()); }
    // In the viewport's coordinates, so clicks made from it must go to the viewport and not to the
    // list. The sheet must be open.
    QRect rowRect(int row) const
    {
        ConversationListView *list = history()->list();
        return list->visualRect(list->model()->index(row, 0));
    }
    void tapBin(int row)
    {
        ConversationListView *list = history()->list();
        // The bin is found by its place in the row, not as a widget of its own, so the click is
        // aimed at the middle of binRect() on the viewport.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->binRect(list->model()->index(row, 0)).center());
        settle();
        // On return the confirmation is open, so answer() can follow straight away.
        ASSERT_TRUE(spinUntil([&] { return confirmation() != nullptr; }));
        drainEvents();
    }
    // Dialogs come and go over the manual clock.
    void settle()
    {
        // The order counts: the first drain lets the queued work start its animations, the clock
        // then jumps 400 ms past them, and the second drain runs what that jump released. Without
        // the first, an opening or closing not yet begun would miss the jump.
        drainEvents();
        clock.advance(std::chrono::milliseconds(400));
        drainEvents();
    }
    // Needs an open confirmation, as it looks for the button inside it without checking for null.
    void answer(bool yes)
    {
        click(confirmation()->findChild<QPushButton *>(yes ? QStringLiteral("confirmDelete") : QStringLiteral("confirmCancel")));
        settle();
    }
    // No conversation reads as an empty string here. Tests where that difference matters ask
    // conversationId() itself.
    QString chatConversation() const { return home->chat()->conversationId().value_or(QString()); }

    // Set by openSheet(), or by the test when it opens the sheet its own way; null until then.
    AssistantHome *home = nullptr;
};

TEST_F(SheetTest, TheRowsAsPlainTextWithTheOpenOneMarked)
{
    openSheet(QStringLiteral("c2"));
    ConversationHistoryModel *model = history()->model();
    ASSERT_EQ(model->rowCount(), 2);
    // Row 1 is c2, and its tags come out of the model untouched.
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("<b>Inventario</b> del almacén"));
    EXPECT_TRUE(history()->list()->isVisible());
    EXPECT_TRUE(history()->deleteAllButton()->isVisible());
    // The state text stands in for the rows when the list is empty or failed, so with two rows it
    // must be hidden.
    EXPECT_FALSE(history()->stateText()->isVisible());
    EXPECT_EQ(history()->newButton()->text(), QStringLiteral("Nueva conversación"));
}

// Opened with the pointer, closing the sheet does not put a focus ring on "Historial"; opened from
// the keyboard, the focus comes back to it.
TEST_F(SheetTest, TheFocusComesBackToHistorialOnlyAfterAKeyboardOpen)
{
    // openSheet() is not used because it opens with a click, and here the way of opening is what
    // varies.
    home = show(new AssistantHome(*container, owner()));
    drainEvents();
    QAbstractButton *button = home->historyButton();
    auto closeSheet = [&] {
        ASSERT_TRUE(spinUntil([&] { return sheet() != nullptr; }));
        // Escape is sent to the widget with the focus, so there has to be one. If the opened sheet
        // left nothing focused, the test stops here instead of sending a key to null.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        ASSERT_EQ(sheet(), nullptr);
    };
    // With the pointer, from nothing focused and from the prompt: the focus goes back where it was.
    for (const bool fromPrompt : { false, true }) {
        SCOPED_TRACE(fromPrompt ? "from the prompt" : "from nothing");
        // Both rounds start with nothing focused; otherwise the focus left by an earlier step
        // would decide where it returns. The second round then puts it on the prompt.
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        QWidget *prompt = home->findChild<QLineEdit *>();
        if (fromPrompt) {
            ASSERT_NE(prompt, nullptr);
            prompt->setFocus(Qt::MouseFocusReason);
        }
        click(button);
        // The click itself must not take the focus either, or the sheet would remember the button
        // as the place to go back to.
        EXPECT_FALSE(button->hasFocus());
        closeSheet();
        EXPECT_FALSE(button->hasFocus());
        EXPECT_EQ(QApplication::focusWidget(), fromPrompt ? prompt : nullptr);
    }
    // From the keyboard: back on the button.
    button->setFocus(Qt::TabFocusReason);
    // Space presses a focused button, so this opening comes from the keyboard, unlike the clicks
    // above.
    QTest::keyClick(button, Qt::Key_Space);
    settle();
    closeSheet();
    EXPECT_TRUE(button->hasFocus());
}

TEST_F(SheetTest, ATapChoosesAConversationAndClosesTheSheet)
{
    openSheet();
    // A point 30 to the right and 20 down from the row's corner falls on the row itself and not on
    // its bin, which would ask for a confirmation instead of choosing.
    QTest::mouseClick(history()->list()->viewport(), Qt::LeftButton, {}, rowRect(1).topLeft() + QPoint(30, 20));
    settle();
    ASSERT_TRUE(spinUntil([&] { return sheet() == nullptr; }));
    drainEvents();
    EXPECT_EQ(chatConversation(), QStringLiteral("c2"));
}

TEST_F(SheetTest, DeletingOneConfirmsSendsAndKeepsTheSheetOpen)
{
    openSheet(QStringLiteral("c1"));
    // Taken after the sheet has loaded the list, so the one further load awaited below can come
    // only from the deletion.
    const int loads = listLoads();
    tapBin(1);
    EXPECT_EQ(qobject_cast<QLabel *>(confirmation()->titleWidget())->text(), QStringLiteral("¿Borrar esta conversación?"));
    answer(true);
    // The reload follows a deletion that succeeded, so once it is seen the DELETE can be counted.
    ASSERT_TRUE(spinUntil([&] { return listLoads() == loads + 1; }));
    drainEvents();
    ASSERT_EQ(server.requestsTo("DELETE", "/assistant/conversations/c2").size(), 1u);
    EXPECT_NE(sheet(), nullptr);
    EXPECT_NE(history(), nullptr);
    // Another conversation went: the open one stays.
    EXPECT_EQ(chatConversation(), QStringLiteral("c1"));
}

TEST_F(SheetTest, DeletingTheOpenOneStartsAnEmptyChat)
{
    openSheet(QStringLiteral("c2"));
    tapBin(1);
    answer(true);
    // Row 1 is c2, the conversation open in the chat. The wait is for no conversation at all, so
    // it asks the optional and not chatConversation().
    ASSERT_TRUE(spinUntil([&] { return !home->chat()->conversationId().has_value(); }));
    EXPECT_NE(sheet(), nullptr);
}

// The sheet closed while the deletion was on its way: the list and the home still hear of it.
TEST_F(SheetTest, ADeletionThatEndsAfterTheSheetClosedStillReachesTheHome)
{
    // The answer is held back for 1000 ms to leave room for closing the sheet while the deletion
    // is still pending.
    server.on("DELETE", "/assistant/conversations/*", FakeResponse::empty(204).after(std::chrono::milliseconds(1000)));
    openSheet(QStringLiteral("c2"));
    tapBin(1);
    answer(true);
    // The request must have reached the server before the sheet closes; closing sooner would test
    // a deletion that was never sent.
    ASSERT_TRUE(spinUntil([&] { return !server.requestsTo("DELETE", "/assistant/conversations/c2").empty(); }));
    DialogHost::done(sheet(), QVariant());
    settle();
    ASSERT_EQ(sheet(), nullptr);
    // Still c2: the deletion has not ended, which proves that the sheet closed first.
    EXPECT_EQ(chatConversation(), QStringLiteral("c2"));
    // Changed while the deletion is pending, so a reload finds c1 alone. The count at the end
    // tells the two apart: 2 rows would be the old list, 1 the new one.
    server.on("GET", "/assistant/conversations",
        FakeResponse::json(200, R"([{"id":"c1","title":"Presupuesto","last_message_at":"2026-12-15T10:00:00"}])"));
    ASSERT_TRUE(spinUntil([&] { return !home->chat()->conversationId().has_value(); }));
    click(home->historyButton());
    settle();
    ASSERT_TRUE(spinUntil([&] { return history() && !container->read(conversationsListProvider).isLoading(); }));
    drainEvents();
    EXPECT_EQ(history()->model()->rowCount(), 1) << "the list was loaded again";
}

TEST_F(SheetTest, CancelSendsNothing)
{
    openSheet();
    tapBin(0);
    answer(false);
    drainEvents();
    EXPECT_EQ(confirmation(), nullptr);
    // Row 0 is c1, so a deletion sent in spite of the cancel would show up under this path.
    EXPECT_TRUE(server.requestsTo("DELETE", "/assistant/conversations/c1").empty());
    EXPECT_NE(sheet(), nullptr);
}

TEST_F(SheetTest, DeletingAll)
{
    openSheet(QStringLiteral("c1"));
    click(history()->deleteAllButton());
    settle();
    ASSERT_TRUE(spinUntil([&] { return confirmation() != nullptr; }));
    EXPECT_EQ(qobject_cast<QLabel *>(confirmation()->titleWidget())->text(), QStringLiteral("¿Borrar todas las conversaciones?"));
    // Registered after the sheet has loaded its two conversations and before the confirmation is
    // accepted: the first load sees two, the reload none.
    server.on("GET", "/assistant/conversations", FakeResponse::json(200, "[]"));
    answer(true);
    // The empty text shows after both the deletion and the reload, so the checks below need no
    // wait of their own.
    ASSERT_TRUE(spinUntil([&] { return history()->stateText()->isVisible(); }));
    EXPECT_EQ(server.requestsTo("DELETE", "/assistant/conversations").size(), 1u);
    // c1 was open and went with the rest, so the chat is left without a conversation.
    EXPECT_FALSE(home->chat()->conversationId().has_value());
    EXPECT_EQ(history()->stateText()->text(), QStringLiteral("Aún no tienes conversaciones."));
    EXPECT_FALSE(history()->deleteAllButton()->isVisible());
    EXPECT_NE(sheet(), nullptr);
}

TEST_F(SheetTest, AFailedDeletionShowsItsMessageAndChangesNothing)
{
    server.on("DELETE", "/assistant/conversations/*", FakeResponse::error(500, "server_unavailable", "Sin servicio ahora."));
    openSheet(QStringLiteral("c1"));
    const int loads = listLoads();
    tapBin(0);
    answer(true);
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Sin servicio ahora."));
    EXPECT_EQ(history()->model()->rowCount(), 2);
    // A failed deletion does not load the list again; the two rows are the ones already there.
    EXPECT_EQ(listLoads(), loads);
    EXPECT_EQ(chatConversation(), QStringLiteral("c1"));
}

TEST_F(SheetTest, AnEmptyList)
{
    // Must come before openSheet(), which waits for the first load.
    server.on("GET", "/assistant/conversations", FakeResponse::json(200, "[]"));
    openSheet();
    EXPECT_EQ(history()->stateText()->text(), QStringLiteral("Aún no tienes conversaciones."));
    EXPECT_TRUE(history()->stateText()->isVisible());
    EXPECT_FALSE(history()->deleteAllButton()->isVisible());
    EXPECT_FALSE(history()->list()->isVisible());
}

TEST_F(SheetTest, AFailedList)
{
    server.on("GET", "/assistant/conversations", FakeResponse::error(500, "server_unavailable", "Sin servicio."));
    openSheet();
    // The page's own sentence, not the "Sin servicio." the server sent; a failed deletion, by
    // contrast, shows the server's message.
    EXPECT_EQ(history()->stateText()->text(), QStringLiteral("No se pudo cargar el historial."));
    EXPECT_FALSE(history()->deleteAllButton()->isVisible());
}

// A chat whose deletion fails in a way that is no chat failure.
class OddChat final : public AssistantChat
{
public:
    QCoro::Task<std::vector<ChatConversation>> conversations() const override
    {
        // One conversation, so that row 0 has a bin to tap.
        co_return std::vector<ChatConversation> { { QStringLiteral("c1"), QStringLiteral("Uno") } };
    }
    QCoro::Task<std::vector<AssistantChatMessage>> messages(QString) const override { co_return {}; }
    QCoro::Task<ChatReply> ask(ChatRequest) const override { co_return ChatReply {}; }
    QCoro::Task<QString> confirm(QString) const override { co_return QString(); }
    QCoro::Task<> cancel(QString) const override { co_return; }
    QCoro::Task<> remove(QString) const override
    {
        // Neither a refusal nor a network failure, but an exception the chat does not declare. The
        // unreachable co_return below is what makes this function a coroutine: the exception is
        // then stored in the task and comes out where it is awaited, instead of leaving the call
        // itself.
        throw std::logic_error("unexpected");
        co_return;
    }
    QCoro::Task<> removeAll() const override { co_return; }
};

// Runs on the same fixture and helpers, with the chat replaced, so the server's conversation
// answers play no part in the list or the deletion.
class OddChatTest : public SheetTest
{
protected:
    std::vector<Override> moreOverrides() override
    {
        // Given as a shared_ptr to the interface, the type the rest of the code asks for, and not
        // to OddChat.
        return { overrideWithValue(assistantChatProvider, std::shared_ptr<AssistantChat>(std::make_shared<OddChat>())) };
    }
};

TEST_F(OddChatTest, AFailureOfAnotherKindEndsTheDeletion)
{
    openSheet();
    tapBin(0);
    answer(true);
    ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
    // A general sentence; the exception's own "unexpected" is not shown.
    EXPECT_EQ(snack(), QStringLiteral("Revisa los datos e inténtalo de nuevo."));
    // The sheet is usable again: another deletion asks again.
    SnackBarHost::of(root.get())->clear();
    // tapBin() waits for a confirmation to open, so a deletion still counted as running would stop
    // it here.
    tapBin(0);
    EXPECT_NE(confirmation(), nullptr);
}

} // namespace

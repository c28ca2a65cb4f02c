// The chat section against the fake service: the request id of a turn sent again, the plan and
// limit refusals in both forms, what a changed answer and a confirmed proposal reload, proposal
// cards resolved once, answers that do not read, the history, and a section that goes mid-turn.
#include "ChatHarness.h"

#include "core/widgets/IconButton.h"
#include "core/widgets/PromptBar.h"
#include "features/assistant/presentation/ChatSection.h"
#include "features/assistant/presentation/ProposalCard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

const QByteArray proposal
    = "[{\"id\":\"act-1\",\"summary\":\"Crear el recordatorio «Entregar el informe».\"}]";

class ChatSectionTest : public ChatTest
{
protected:
    ChatSection *home(std::optional<QString> conversation = std::nullopt)
    {
        ChatSectionOptions options;
        options.conversationId = std::move(conversation);
        options.home
            = HomeChatContent { [](bool, bool) { return new QWidget(); }, [] { return new QWidget(); } };
        options.onUnavailable
            = [this](const ChatUnavailable &u) { refusals.push_back(u.code().value_or(QString())); };
        options.onConversation = [this](const QString &id) { conversations.push_back(id); };
        return show(new ChatSection(*container, std::move(options)));
    }
    ChatSection *small() { return show(new ChatSection(*container)); }

    // Sends through the section's own prompt with real key presses and waits for the turn to end.
    void type(ChatSection *chat, const QString &text)
    {
        QLineEdit *field = chat->isHome() ? chat->promptBar()->field() : chat->field();
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void settle(ChatSection *chat)
    {
        ASSERT_TRUE(spinUntil([&] { return !chat->isBusy(); }));
        drainEvents();
    }

    std::vector<QString> refusals;
    std::vector<QString> conversations;
};

// A turn sent again with the same text after a failure keeps its request id; anything else is new.
TEST_F(ChatSectionTest, RequestIdOfATurnSentAgain)
{
    struct Step
    {
        const char *text;
        bool fails;
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        bool lastReusesFirst; // the last turn carries the first turn's id
    };
    const Case cases[] = {
        { "A fails, A again", { { "A", true }, { "A", false } }, true },
        { "A fails twice, A again", { { "A", true }, { "A", true }, { "A", false } }, true },
        { "A fails, B fails, A again", { { "A", true }, { "B", true }, { "A", false } }, false },
        { "A succeeds, A again", { { "A", false }, { "A", false } }, false },
        { "A fails, A with blanks around", { { "A", true }, { "  A  ", false } }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        ChatSection *chat = small();
        std::vector<QString> ids;
        for (const Step &s : c.steps) {
            server.enqueue(s.fails
                    ? FakeResponse::error(503, "server_unavailable", "El servicio no responde.")
                    : reply("Hecho."));
            chat->send(QString::fromLatin1(s.text));
            settle(chat);
            ids.push_back(lastRequestId());
        }
        EXPECT_EQ(ids.back() == ids.front(), c.lastReusesFirst);
        if (!c.lastReusesFirst) {
            for (size_t i = 0; i + 1 < ids.size(); ++i) {
                EXPECT_NE(ids.back(), ids[i]);
            }
        }
        delete chat;
    }
}

// The seven plan and limit refusals go to the page in the home layout and into the thread in the
// small card; every other refusal is a bubble in both.
TEST_F(ChatSectionTest, PlanAndLimitRefusalsInBothForms)
{
    const char *codes[] = { "assistant_limit_reached", "assistant_daily_limit", "assistant_suspended",
        "assistant_concurrent_limit", "assistant_rate_limited", "assistant_disabled",
        "plan_feature_unavailable", "invalid_data" };
    for (const char *code : codes) {
        SCOPED_TRACE(code);
        const bool plan = QByteArray(code) != "invalid_data";
        for (const bool isHome : { true, false }) {
            refusals.clear();
            server.enqueue(FakeResponse::error(429, code, "No puedo responder ahora."));
            ChatSection *chat = isHome ? home() : small();
            type(chat, QStringLiteral("Que tengo pendiente hoy"));
            settle(chat);
            EXPECT_FALSE(chat->isBusy());
            ASSERT_GE(chat->bubbles().size(), 1u);
            EXPECT_TRUE(chat->bubbles().front().isUser);
            if (isHome && plan) {
                EXPECT_EQ(chat->bubbles().size(), 1u);
                EXPECT_EQ(refusals, std::vector<QString> { QString::fromLatin1(code) });
            } else {
                ASSERT_EQ(chat->bubbles().size(), 2u);
                EXPECT_EQ(chat->bubbles().back(),
                    (ChatBubble { QStringLiteral("No puedo responder ahora."), false, true }));
                EXPECT_TRUE(refusals.empty());
            }
            delete chat;
        }
    }
}

// An answer that changed the data and a confirmed proposal reload the eight in order; an unchanged
// answer and a cancellation reload nothing.
TEST_F(ChatSectionTest, WhatAChangedAnswerReloads)
{
    watchRefreshedData();
    ChatSection *chat = home();
    server.enqueue(reply("Sin cambios.", proposal, false));
    chat->send(QStringLiteral("Hola"));
    settle(chat);
    EXPECT_TRUE(loads.empty());

    server.enqueue(reply("Creado.", "[{\"id\":\"act-2\",\"summary\":\"Otra cosa.\"}]", true));
    chat->send(QStringLiteral("Crea el recordatorio"));
    settle(chat);
    EXPECT_EQ(loads, refreshOrder());

    loads.clear();
    server.on("POST", "/assistant/actions/act-2/cancel", FakeResponse::json(200, "{}"));
    QTest::mouseClick(chat->cardFor(QStringLiteral("act-2"))->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return chat->cardFor(QStringLiteral("act-2"))->result().has_value(); }));
    EXPECT_EQ(*chat->cardFor(QStringLiteral("act-2"))->result(), QStringLiteral("Solicitud cancelada."));
    EXPECT_TRUE(loads.empty());

    server.on("POST", "/assistant/actions/act-1/confirm",
        FakeResponse::json(200, "{\"message\":\"Listo: recordatorio creado.\"}"));
    QTest::mouseClick(chat->cardFor(QStringLiteral("act-1"))->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return chat->cardFor(QStringLiteral("act-1"))->result().has_value(); }));
    EXPECT_EQ(
        *chat->cardFor(QStringLiteral("act-1"))->result(), QStringLiteral("Listo: recordatorio creado."));
    EXPECT_EQ(loads, refreshOrder());
}

// A card is resolved once: after a success, after a refusal (409), and also when its answer does
// not read; the buttons are gone and nothing is sent twice.
TEST_F(ChatSectionTest, ACardIsResolvedOnce)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
        QString shown;
        bool refreshed;
    };
    const Case cases[] = {
        { "confirmed", FakeResponse::json(200, "{\"message\":\"Hecho.\"}"), QStringLiteral("Hecho."), true },
        { "refused", FakeResponse::error(409, "action_resolved", "Esta acción ya se resolvió."),
            QStringLiteral("Esta acción ya se resolvió."), false },
        // It reached the service: the data is refreshed and nothing invites a second try.
        { "answer without a message", FakeResponse::json(200, "{}"), QStringLiteral("Solicitud confirmada."),
            true },
        { "an HTML page", FakeResponse::text(200, "<html>hola</html>", "text/html"), QString(), false },
    };
    watchRefreshedData();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loads.clear();
        server.clearRequests();
        server.enqueue(reply("¿Lo confirmas?", proposal));
        ChatSection *chat = home();
        chat->send(QStringLiteral("Recuérdame entregar el informe"));
        settle(chat);
        ProposalCard *card = chat->cardFor(QStringLiteral("act-1"));
        ASSERT_NE(card, nullptr);
        server.enqueue(c.answer);
        QTest::mouseClick(card->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(card->isBusy());
        EXPECT_FALSE(card->confirmButton()->isEnabled());
        EXPECT_FALSE(card->cancelButton()->isEnabled());
        card->confirm(); // a second press while busy does nothing
        ASSERT_TRUE(spinUntil([&] { return card->result().has_value(); }));
        drainEvents();
        if (!c.shown.isNull()) {
            EXPECT_EQ(*card->result(), c.shown);
        }
        EXPECT_FALSE(card->isBusy());
        EXPECT_FALSE(card->confirmButton()->isVisible());
        EXPECT_FALSE(card->cancelButton()->isVisible());
        card->confirm();
        card->cancel();
        drainEvents();
        EXPECT_EQ(server.requestsTo("POST", "/assistant/actions/act-1/confirm").size(), 1u);
        EXPECT_TRUE(server.requestsTo("POST", "/assistant/actions/act-1/cancel").empty());
        EXPECT_EQ(loads == refreshOrder(), c.refreshed);
        delete chat;
    }
}

// Answers that do not read: the busy state ends, the user's bubble stays, one error bubble, and the
// same text sent again carries the same request id.
TEST_F(ChatSectionTest, AnswersThatDoNotRead)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
        bool failedText; // the section's own text rather than the client's message
    };
    const Case cases[] = {
        { "an HTML page", FakeResponse::text(200, "<!doctype html><p>Mantenimiento</p>", "text/html"),
            false },
        { "JSON without actions", FakeResponse::json(200, "{\"conversation_id\":\"c\",\"text\":\"Hola\"}"),
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool isHome : { true, false }) {
            server.clearRequests();
            server.enqueue(c.answer);
            ChatSection *chat = isHome ? home() : small();
            chat->send(QStringLiteral("Hola"));
            settle(chat);
            ASSERT_EQ(chat->bubbles().size(), 2u);
            EXPECT_TRUE(chat->bubbles()[0].isUser);
            EXPECT_TRUE(chat->bubbles()[1].isError);
            if (c.failedText) {
                EXPECT_EQ(chat->bubbles()[1].text, ChatSection::failedText);
            } else {
                EXPECT_FALSE(chat->bubbles()[1].text.isEmpty());
            }
            EXPECT_TRUE(chat->proposals().empty());
            const QString first = lastRequestId();
            server.enqueue(reply("Ahora sí."));
            chat->send(QStringLiteral("Hola"));
            settle(chat);
            EXPECT_EQ(lastRequestId(), first);
            EXPECT_EQ(chat->bubbles().size(), 4u);
            EXPECT_FALSE(chat->lastFailed().has_value());
            delete chat;
        }
    }
}

// Blank text, or text while busy, sends nothing: the small card keeps what was typed, the prompt bar
// of the home layout has emptied itself already.
TEST_F(ChatSectionTest, SendsThatAreDropped)
{
    server.enqueue(FakeResponse::hanging());
    ChatSection *card = small();
    type(card, QStringLiteral("   "));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(card->bubbles().empty());
    type(card, QStringLiteral("Primera"));
    EXPECT_TRUE(card->isBusy());
    EXPECT_FALSE(card->sendButton()->isEnabled());
    EXPECT_TRUE(card->typingLine()->isVisible());
    EXPECT_EQ(card->typingLine()->text(), QStringLiteral("KIVO está escribiendo…"));
    type(card, QStringLiteral("Segunda"));
    EXPECT_EQ(card->field()->text(), QStringLiteral("Segunda"));
    EXPECT_EQ(card->bubbles().size(), 1u);

    server.enqueue(FakeResponse::hanging());
    ChatSection *page = home();
    type(page, QStringLiteral("Primera"));
    EXPECT_FALSE(page->showsEmptyForm());
    type(page, QStringLiteral("Segunda"));
    EXPECT_TRUE(page->promptBar()->field()->text().isEmpty());
    EXPECT_EQ(page->bubbles().size(), 1u);
    ASSERT_TRUE(server.waitForRequests(2));
    drainEvents();
    EXPECT_EQ(askBodies().size(), 2u);
}

// Proposals of earlier answers stay below every bubble, with their results.
TEST_F(ChatSectionTest, ProposalsStayBelowAllBubbles)
{
    ChatSection *chat = home();
    server.enqueue(reply("Uno.", "[{\"id\":\"a1\",\"summary\":\"Primera propuesta.\"}]"));
    chat->send(QStringLiteral("Uno"));
    settle(chat);
    server.enqueue(FakeResponse::json(200, "{\"message\":\"Hecha la primera.\"}"));
    chat->cardFor(QStringLiteral("a1"))->confirm();
    ASSERT_TRUE(spinUntil([&] { return chat->cardFor(QStringLiteral("a1"))->result().has_value(); }));
    server.enqueue(reply("Dos.", "[{\"id\":\"a2\",\"summary\":\"Segunda propuesta.\"}]"));
    chat->send(QStringLiteral("Dos"));
    settle(chat);
    clock.advance(20ms);

    ASSERT_EQ(chat->proposals().size(), 2u);
    EXPECT_EQ(chat->proposals()[0].id, QStringLiteral("a1"));
    EXPECT_EQ(chat->proposals()[1].id, QStringLiteral("a2"));
    EXPECT_EQ(chat->bubbles().size(), 4u);
    ProposalCard *first = chat->cardFor(QStringLiteral("a1"));
    ProposalCard *second = chat->cardFor(QStringLiteral("a2"));
    EXPECT_EQ(*first->result(), QStringLiteral("Hecha la primera."));
    const QWidget *column = chat->thread();
    EXPECT_GE(first->geometry().top(), column->geometry().bottom());
    EXPECT_GT(second->geometry().top(), first->geometry().top());
    EXPECT_EQ(conversations, (std::vector<QString> { QStringLiteral("conv-1"), QStringLiteral("conv-1") }));
    EXPECT_TRUE(askBodies()[0].at("conversation_id").is_null());
    EXPECT_EQ(askBodies()[1].at("conversation_id"), "conv-1");
}

// After an answer the thread jumps to its end on the next frame, not before.
TEST_F(ChatSectionTest, JumpsToTheEndAfterTheNextFrame)
{
    std::string messages = "[";
    for (int i = 0; i < 60; ++i)
        messages += std::string(i ? "," : "") + "{\"role\":\"" + (i % 2 ? "assistant" : "user")
            + "\",\"text\":\"Mensaje número " + std::to_string(i) + " de una conversación larga.\"}";
    messages += "]";
    server.on("GET", "/assistant/conversations/conv-1/messages",
        FakeResponse::json(200, QByteArray::fromStdString(messages)));
    ChatSection *chat = home(QStringLiteral("conv-1"));
    settle(chat);
    EXPECT_EQ(chat->bubbles().size(), 60u);
    QScrollBar *bar = chat->threadScroll()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0); // the history opens where it starts
    server.enqueue(reply("Respuesta."));
    chat->send(QStringLiteral("Otra pregunta"));
    settle(chat);
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_LT(bar->value(), bar->maximum());
    clock.advance(16ms);
    drainEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
}

// The stored messages: in order with their roles; none leaves the empty form; a refusal or a list
// that does not read is one error bubble, and the section stays usable.
TEST_F(ChatSectionTest, History)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
        std::vector<ChatBubble> bubbles;
    };
    const Case cases[] = {
        { "messages",
            FakeResponse::json(200,
                "[{\"role\":\"user\",\"text\":\"Hola\"},{\"role\":\"assistant\",\"text\":\"¡Hola!\"},"
                "{\"text\":\"Sin rol\"},{\"role\":\"User\",\"text\":\"Mayúscula\"}]"),
            { { QStringLiteral("Hola"), true, false }, { QStringLiteral("¡Hola!"), false, false },
                { QStringLiteral("Sin rol"), false, false },
                { QStringLiteral("Mayúscula"), false, false } } },
        { "none", FakeResponse::json(200, "[]"), {} },
        { "refused", FakeResponse::error(404, "not_found", "No encontré esa conversación."),
            { { QStringLiteral("No encontré esa conversación."), false, true } } },
        { "unreadable", FakeResponse::json(200, "[{\"role\":\"user\"}]"),
            { { ChatSection::failedText, false, true } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.enqueue(c.answer);
        ChatSection *chat = home(QStringLiteral("conv 1/a"));
        EXPECT_TRUE(chat->isBusy());
        EXPECT_FALSE(chat->showsEmptyForm());
        chat->send(QStringLiteral("¿Mientras carga?"));
        settle(chat);
        EXPECT_EQ(chat->bubbles(), c.bubbles);
        EXPECT_EQ(chat->showsEmptyForm(), c.bubbles.empty());
        ASSERT_EQ(server.requestCount(), 1);
        EXPECT_EQ(server.last().target, "/assistant/conversations/conv%201%2Fa/messages");
        server.enqueue(reply("Sigo aquí.", "[]", false, "conv 1/a"));
        chat->send(QStringLiteral("¿Sigues?"));
        settle(chat);
        EXPECT_EQ(chat->bubbles().size(), c.bubbles.size() + 2);
        EXPECT_EQ(askBodies().back().at("conversation_id"), "conv 1/a");
        delete chat;
    }
}

// An id that cannot be one path segment sends nothing and ends as an error bubble.
TEST_F(ChatSectionTest, AnIdThatIsNoSegmentSendsNothing)
{
    for (const QString &id : { QString(), QStringLiteral("."), QStringLiteral("..") }) {
        SCOPED_TRACE(id.toStdString());
        ChatSection *chat = home(id);
        settle(chat);
        ASSERT_EQ(chat->bubbles().size(), 1u);
        EXPECT_TRUE(chat->bubbles()[0].isError);
        EXPECT_FALSE(chat->bubbles()[0].text.isEmpty());
        EXPECT_EQ(server.requestCount(), 0);
        delete chat;
    }
}

// A section that goes with a turn in flight touches nothing of itself; the data it changed still
// reloads and a plan refusal still reaches the page.
TEST_F(ChatSectionTest, SectionGoneWithATurnInFlight)
{
    watchRefreshedData();
    server.enqueue(reply("Creado.", proposal, true));
    ChatSection *chat = home();
    chat->send(QStringLiteral("Crea el recordatorio"));
    delete chat;
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(spinUntil([&] { return !loads.empty(); }));
    drainEvents();
    EXPECT_EQ(loads, refreshOrder());
    EXPECT_TRUE(conversations.empty());

    server.enqueue(FakeResponse::error(429, "assistant_rate_limited", "Espera unos segundos."));
    chat = home();
    chat->send(QStringLiteral("Otra"));
    delete chat;
    ASSERT_TRUE(spinUntil([&] { return !refusals.empty(); }));
    EXPECT_EQ(refusals, std::vector<QString> { QStringLiteral("assistant_rate_limited") });
}

// No session: the turn is an error bubble with "Inicia sesión de nuevo." and nothing is sent.
TEST_F(ChatSectionTest, NoSession)
{
    tokens->setToken(std::nullopt);
    ChatSection *chat = home();
    chat->send(QStringLiteral("Hola"));
    settle(chat);
    ASSERT_EQ(chat->bubbles().size(), 2u);
    EXPECT_EQ(chat->bubbles()[1], (ChatBubble { QStringLiteral("Inicia sesión de nuevo."), false, true }));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(refusals.empty());
}

} // namespace

namespace {

// An action id that cannot be one path segment sends nothing; the card shows why and is resolved.
TEST_F(ChatSectionTest, AnActionIdThatIsNoSegmentSendsNothing)
{
    server.enqueue(reply("¿Lo confirmas?", R"([{"id":"..","summary":"Algo."},{"id":"","summary":"Otra."}])"));
    ChatSection *chat = home();
    chat->send(QStringLiteral("Hola"));
    settle(chat);
    server.clearRequests();
    for (const QString &id : { QStringLiteral(".."), QString() }) {
        ProposalCard *card = chat->cardFor(id);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(id.isEmpty() ? card->cancelButton() : card->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return card->result().has_value(); }));
        EXPECT_FALSE(card->result()->isEmpty());
        EXPECT_NE(*card->result(), QStringLiteral("Solicitud cancelada."));
        EXPECT_FALSE(card->confirmButton()->isVisible());
    }
    drainEvents();
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace

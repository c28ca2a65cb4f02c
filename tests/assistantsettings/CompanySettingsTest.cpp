// The assistant's settings page against the fake service: the company card's switches, usage and
// per-person limit, what a save sends and shows, and the page without the card.
#include "SettingsHarness.h"

#include "core/widgets/NoticeBanner.h"
#include "features/assistant/data/AssistantSettingsApi.h"
#include "features/assistant/presentation/AssistantActionsScreen.h"
#include "core/widgets/PlainLabel.h"

#include <QApplication>
#include <QLabel>

#include <QLineEdit>
#include <QPushButton>

using namespace kivo;
using namespace kivo::test;

namespace {

// Drives the assistant's settings page against a fake service whose answers are built here as JSON
// text. A test describes the month's consumption with this struct, statusBody turns it into a
// status answer, and CompanyTest::open registers that answer and shows the page. Tests then click
// or type as a person would and look at two sides: the requests the fake service recorded and what
// the card shows. Routes can be replaced while the page is open, which is how refused and hanging
// saves are staged.
struct Usage
{
    qint64 used = 250;
    qint64 limit = 1000;
    qint64 requests = 12;
    // This and the fields below are ready-made JSON with their own quotes, so a case can also put
    // a bare null. For the plan, "\"\"" is an empty text, while "null" would be no value at all.
    QByteArray plan = "\"Pyme\"";
    QByteArray kind = "\"company\"";
    QByteArray provisional = "true";
    QByteArray renews = "\"2027-01-01\"";
    QByteArray perUser = "null";
};

// The answer always says available with no reason, whatever the switches are, so the tests vary
// only the switches, the right to configure and the usage. Without a usage the field is sent as
// null and not left out.
QByteArray statusBody(bool assistant, bool reminders, bool canConfigure, std::optional<Usage> usage)
{
    QByteArray u = "null";
    if (usage)
        u = "{\"tokens_used\":" + QByteArray::number(usage->used) + ",\"token_limit\":"
            + QByteArray::number(usage->limit) + ",\"requests\":" + QByteArray::number(usage->requests)
            + ",\"plan\":" + usage->plan + ",\"kind\":" + usage->kind + ",\"provisional\":" + usage->provisional
            + ",\"renews_on\":" + usage->renews + ",\"per_user_token_limit\":" + usage->perUser + "}";
    return QByteArray("{\"available\":true,\"reason\":null,\"assistant_enabled\":") + (assistant ? "true" : "false")
        + ",\"reminders_enabled\":" + (reminders ? "true" : "false") + ",\"can_configure\":"
        + (canConfigure ? "true" : "false") + ",\"usage\":" + u + "}";
}

class CompanyTest : public SettingsTest
{
protected:
    // Registers the routes before showing the page, because showing it starts the status load. A
    // test that wants another answer replaces the route after this returns. The wait uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    AssistantActionsScreen *open(const QByteArray &status)
    {
        server.on("GET", "/assistant/status", FakeResponse::json(200, status));
        server.on("PUT", "/assistant/settings", FakeResponse::json(200, "{}"));
        auto *screen = show(new AssistantActionsScreen(*container));
        EXPECT_TRUE(spinUntil([&] { return !container->read(assistantStatusProvider).isLoading(); }));
        drainEvents();
        return screen;
    }
    KivoSwitch *assistantSwitch() const { return find<KivoSwitch>(QStringLiteral("assistantSwitch")); }
    KivoSwitch *remindersSwitch() const { return find<KivoSwitch>(QStringLiteral("remindersSwitch")); }
    QLineEdit *limitField() const { return find<QLineEdit>(QStringLiteral("limitField")); }
    QPushButton *saveLimit() const { return find<QPushButton>(QStringLiteral("saveLimitButton")); }
    NoticeBanner *banner() const { return find<NoticeBanner>(QStringLiteral("companyBanner")); }
    // Gives nothing both when the banner does not exist and when it exists but is hidden, so a
    // test need not know which of the two the page does.
    std::optional<QString> bannerText() const
    {
        return banner() && banner()->isVisible() ? std::optional(banner()->message()) : std::nullopt;
    }
    // The bodies come in the order they were sent, so front() is the first save and back() the
    // latest. They count from the last clearRequests().
    std::vector<Json> puts() const
    {
        std::vector<Json> out;
        for (const RecordedRequest &r : server.requestsTo("PUT", "/assistant/settings"))
            out.push_back(parseJson(r.body));
        return out;
    }
    int statusLoads() const { return int(server.requestsTo("GET", "/assistant/status").size()); }
    // Sends real key events, so the text passes through the field as typed, spaces and signs
    // included. The field is emptied first because cases share one page.
    void typeLimit(const QString &text)
    {
        limitField()->clear();
        QTest::keyClicks(limitField(), text);
        click(saveLimit());
    }
    // A save is over in two steps: the button is enabled again once the save has ended, and the
    // provider stops loading once the reload has arrived. Both are needed before the card is
    // checked. The ASSERT leaves only this helper, so after a timeout the calling test carries on.
    void waitSettled()
    {
        ASSERT_TRUE(spinUntil([&] {
            QWidget *card = find(QStringLiteral("companySettings"));
            return card && saveLimit() && saveLimit()->isEnabled()
                && !container->read(assistantStatusProvider).isLoading();
        }));
        drainEvents();
    }
};

TEST_F(CompanyTest, TheLimitAsTyped)
{
    struct Case
    {
        QString typed;
        std::optional<Json> sent; // none: nothing is sent and the message shows
    };
    // Json(nullptr) and nullopt are different outcomes: a blank field sends null, which takes the
    // limit away, while nullopt means that no request leaves. 999 and 1000 sit on either side of
    // the minimum, and the last row is the greatest qint64.
    const Case cases[] = {
        { QStringLiteral("999"), std::nullopt },
        { QStringLiteral("12.5"), std::nullopt },
        { QStringLiteral("mil"), std::nullopt },
        { QStringLiteral("1 000"), std::nullopt },
        { QStringLiteral("99999999999999999999"), std::nullopt },
        { QStringLiteral("-1000"), std::nullopt },
        { QStringLiteral("+"), std::nullopt },
        { QStringLiteral(""), Json(nullptr) },
        { QStringLiteral("   "), Json(nullptr) },
        { QStringLiteral("1000"), Json(1000) },
        { QStringLiteral("+1000"), Json(1000) },
        { QStringLiteral("  250000 "), Json(250000) },
        { QStringLiteral("9223372036854775807"), Json(qint64(9223372036854775807LL)) },
    };
    // One page serves all the cases, so the message left by a refused text must be gone after the
    // next good one. The empty text, which follows "+", is the first to check that.
    open(statusBody(true, false, true, Usage {}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        server.clearRequests();
        typeLimit(c.typed);
        if (!c.sent) {
            // Pending events are run before the count, so that a request the click had only queued
            // would be seen.
            drainEvents();
            EXPECT_EQ(server.requestCount(), 0);
            EXPECT_EQ(bannerText(), QStringLiteral("Escribe un número de 1000 tokens o más."));
            continue;
        }
        // The two requests are the save and the status reload that follows it.
        ASSERT_TRUE(server.waitForRequests(2));
        waitSettled();
        ASSERT_EQ(puts().size(), 1u);
        const Json body = puts().front();
        // The two switches as loaded, and the limit.
        EXPECT_EQ(body, (Json { { "assistant_enabled", true }, { "reminders_enabled", false },
                            { "per_user_token_limit", *c.sent } }));
        EXPECT_EQ(bannerText(), std::nullopt);
    }
}

TEST_F(CompanyTest, ASwitchSendsBothSwitchesAndReloads)
{
    open(statusBody(true, true, true, Usage {}));
    ASSERT_EQ(statusLoads(), 1);
    // The reload after the save waits, so the switch shows what was loaded until it comes.
    server.on("GET", "/assistant/status", FakeResponse::hanging());
    click(assistantSwitch());
    ASSERT_TRUE(spinUntil([&] { return statusLoads() == 2; }));
    drainEvents();
    ASSERT_EQ(puts().size(), 1u);
    // There is no per_user_token_limit in the body: a switch leaves the limit alone, while the
    // limit's own button sends all three fields.
    EXPECT_EQ(puts().front(), (Json { { "assistant_enabled", false }, { "reminders_enabled", true } }));
    EXPECT_EQ(puts().front().dump(), R"({"assistant_enabled":false,"reminders_enabled":true})");
    // The save of false has succeeded, yet the switch is still on, because it shows the last
    // loaded status and not what was clicked. It is enabled because the wait ends with the save
    // and not with the reload.
    EXPECT_TRUE(assistantSwitch()->isOn());
    EXPECT_TRUE(assistantSwitch()->isEnabled());

    // The reminders switch sends the status's assistant value.
    server.on("GET", "/assistant/status", FakeResponse::json(200, statusBody(false, true, true, Usage {})));
    container->invalidate(assistantStatusProvider);
    ASSERT_TRUE(spinUntil([&] { return !assistantSwitch()->isOn(); }));
    click(remindersSwitch());
    ASSERT_TRUE(spinUntil([&] { return puts().size() == 2; }));
    EXPECT_EQ(puts().back(), (Json { { "assistant_enabled", false }, { "reminders_enabled", false } }));
}

TEST_F(CompanyTest, ARefusedSaveShowsItsMessageAndKeepsTheSwitches)
{
    open(statusBody(true, true, true, Usage {}));
    // Has to come after open(), which registers a successful answer for the same route.
    server.on("PUT", "/assistant/settings",
        FakeResponse::error(403, "forbidden", "Solo la persona dueña de la empresa puede cambiarlo."));
    click(remindersSwitch());
    ASSERT_TRUE(spinUntil([&] { return bannerText().has_value(); }));
    EXPECT_EQ(bannerText(), QStringLiteral("Solo la persona dueña de la empresa puede cambiarlo."));
    EXPECT_TRUE(remindersSwitch()->isOn());
    EXPECT_TRUE(remindersSwitch()->isEnabled());
    // Still the one load from opening: a refused save changed nothing, so the status is not asked
    // for again.
    EXPECT_EQ(statusLoads(), 1);
    // The message stays until the next save starts.
    server.on("PUT", "/assistant/settings", FakeResponse::hanging());
    click(assistantSwitch());
    EXPECT_EQ(bannerText(), std::nullopt);
}

TEST_F(CompanyTest, EveryControlWaitsWhileASaveHangs)
{
    open(statusBody(true, true, true, Usage {}));
    server.on("PUT", "/assistant/settings", FakeResponse::hanging());
    click(assistantSwitch());
    // The first request is the status load from opening and the second the hanging save. Waiting
    // for it makes sure the controls are checked in the middle of a save.
    ASSERT_TRUE(server.waitForRequests(2));
    for (QWidget *w : std::initializer_list<QWidget *> { assistantSwitch(), remindersSwitch(), saveLimit(), limitField() })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // A second tap while it hangs sends nothing more.
    click(remindersSwitch());
    click(saveLimit());
    drainEvents();
    EXPECT_EQ(puts().size(), 1u);
}

// A control disabled while focused would hand the focus down the page, which then scrolls to it:
// the card keeps the focus while it saves and gives it back to the switch afterwards (below).
TEST_F(CompanyTest, ASaveKeepsTheFocusInTheCard)
{
    open(statusBody(true, true, true, Usage {}));
    // Qt gives a widget the keyboard focus only in the active window, so without this hasFocus()
    // would be false whatever the page does.
    QApplication::setActiveWindow(root.get());
    QWidget *card = find(QStringLiteral("companySettings"));
    ASSERT_NE(card, nullptr);
    server.on("PUT", "/assistant/settings", FakeResponse::hanging());
    assistantSwitch()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(assistantSwitch()->hasFocus()) << "the window is active";
    click(assistantSwitch());
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(QApplication::focusWidget(), card);
}

TEST_F(CompanyTest, TheSwitchHasTheFocusAgainAfterItsSave)
{
    open(statusBody(true, true, true, Usage {}));
    QApplication::setActiveWindow(root.get());
    assistantSwitch()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(assistantSwitch()->hasFocus()) << "the window is active";
    // The reload hangs, so the focus has to come back as soon as the save is answered, without
    // waiting for the new status.
    server.on("GET", "/assistant/status", FakeResponse::hanging());
    click(assistantSwitch());
    // The button is also enabled before a save begins, so the recorded request is needed to tell
    // that the save has been through.
    ASSERT_TRUE(spinUntil([&] { return puts().size() == 1 && saveLimit()->isEnabled(); }));
    EXPECT_TRUE(assistantSwitch()->hasFocus());
}

// A failure that is no service failure (the keychain broke) ends the save: the controls come back
// and the card says so.
TEST_F(CompanyTest, AFailureOfAnotherKindEndsTheSave)
{
    open(statusBody(true, true, true, Usage {}));
    // Broken only after the page has loaded, so that it is the save that meets the failure. No
    // request leaves, as the last check shows, and the message is the page's own because there is
    // no answer to take one from.
    breakable->broken = true;
    click(assistantSwitch());
    ASSERT_TRUE(spinUntil([&] { return bannerText().has_value(); }));
    EXPECT_EQ(bannerText(), QStringLiteral("Revisa los datos e inténtalo de nuevo."));
    EXPECT_TRUE(assistantSwitch()->isEnabled());
    EXPECT_TRUE(saveLimit()->isEnabled());
    EXPECT_TRUE(assistantSwitch()->isOn());
    EXPECT_EQ(puts().size(), 0u);
}

TEST_F(CompanyTest, TheLimitFieldIsFilledOnceAndNeverRefilled)
{
    Usage u;
    u.perUser = "50000";
    open(statusBody(true, true, true, u));
    EXPECT_EQ(limitField()->text(), QStringLiteral("50000"));
    limitField()->setText(QStringLiteral("70000"));
    u.perUser = "90000";
    // The new usage is the sign that the second status has been drawn. Without waiting for "600
    // de" in the line, the field could be checked before the new limit arrived and the test would
    // prove nothing.
    u.used = 600;
    server.on("GET", "/assistant/status", FakeResponse::json(200, statusBody(true, true, true, u)));
    container->invalidate(assistantStatusProvider);
    ASSERT_TRUE(spinUntil([&] {
        auto *line = find<PlainLabel>(QStringLiteral("usageLine"));
        return line && line->text().contains(QStringLiteral("600 de"));
    }));
    EXPECT_EQ(limitField()->text(), QStringLiteral("70000"));
}

TEST_F(CompanyTest, Usage)
{
    struct Case
    {
        const char *name;
        std::optional<Usage> usage;
        bool canConfigure = true;
        // Whether the card is there at all. It needs the right to configure and not a usage: the
        // "no usage" case keeps the card with its two switches but has no heading, bar or limit
        // row.
        bool card = true;
        QString heading;
        double fraction = 0;
        // What the bar tells a screen reader: 250 of 1000 is "25 %", and 1500 of 1000 stops at
        // "100 %".
        QString announced;
        QString line;
        // The limit row needs a usage that is not personal. A kind of null still shows it, so only
        // "personal" hides it.
        bool limitRow = true;
    };
    // With a limit of 0 there is nothing to divide by. The bar counts as full, "100 %", and the
    // line still says 40 de 0.
    Usage zero;
    zero.limit = 0;
    zero.used = 40;
    Usage over;
    over.used = 1500;
    over.limit = 1000;
    // Without a renewal date the sentence about renewing is left out of the line altogether.
    over.renews = "null";
    Usage noPlan;
    noPlan.plan = "\"\"";
    Usage settled;
    settled.provisional = "false";
    Usage personal;
    personal.kind = "\"personal\"";
    Usage noKind;
    noKind.kind = "null";
    const Case cases[] = {
        { "limit 0", zero, true, true, QStringLiteral("Plan Pyme (provisional)"), 1.0, QStringLiteral("100 %"),
            QStringLiteral("Este mes: 12 consultas, 40 de 0 tokens. Se renueva el 2027-01-01.") },
        { "over the limit", over, true, true, QStringLiteral("Plan Pyme (provisional)"), 1.0,
            QStringLiteral("100 %"), QStringLiteral("Este mes: 12 consultas, 1500 de 1000 tokens.") },
        { "a quarter", Usage {}, true, true, QStringLiteral("Plan Pyme (provisional)"), 0.25, QStringLiteral("25 %"),
            QStringLiteral("Este mes: 12 consultas, 250 de 1000 tokens. Se renueva el 2027-01-01.") },
        { "an empty plan", noPlan, true, true, QStringLiteral("Consumo de este mes"), 0.25, QStringLiteral("25 %"),
            QStringLiteral("Este mes: 12 consultas, 250 de 1000 tokens. Se renueva el 2027-01-01.") },
        { "not provisional", settled, true, true, QStringLiteral("Plan Pyme"), 0.25, QStringLiteral("25 %"),
            QStringLiteral("Este mes: 12 consultas, 250 de 1000 tokens. Se renueva el 2027-01-01.") },
        { "a personal usage", personal, true, true, QStringLiteral("Plan Pyme (provisional)"), 0.25,
            QStringLiteral("25 %"),
            QStringLiteral("Este mes: 12 consultas, 250 de 1000 tokens. Se renueva el 2027-01-01."), false },
        { "no kind", noKind, true, true, QStringLiteral("Plan Pyme (provisional)"), 0.25, QStringLiteral("25 %"),
            QStringLiteral("Este mes: 12 consultas, 250 de 1000 tokens. Se renueva el 2027-01-01.") },
        { "no usage", std::nullopt, true, true, {}, 0, {}, {}, false },
        { "may not configure", Usage {}, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *screen = open(statusBody(true, true, c.canConfigure, c.usage));
        QWidget *card = screen->companySettings();
        EXPECT_EQ(card != nullptr, c.card);
        // The page's own parts are always there.
        EXPECT_EQ(screen->findChildren<PlainLabel *>(QStringLiteral("exampleQuestion")).size(), 5);
        if (card) {
            auto *heading = card->findChild<PlainLabel *>(QStringLiteral("usageHeading"));
            auto *bar = card->findChild<QWidget *>(QStringLiteral("usageBar"));
            auto *line = card->findChild<PlainLabel *>(QStringLiteral("usageLine"));
            EXPECT_EQ(heading != nullptr, c.usage.has_value());
            if (c.usage) {
                ASSERT_TRUE(heading && bar && line);
                // U+2068 and U+2069 are invisible marks that isolate the direction of inserted
                // text. They are taken out so that the expected strings can be written plainly.
                EXPECT_EQ(heading->shownText().remove(QChar(0x2068)).remove(QChar(0x2069)), c.heading);
                EXPECT_EQ(bar->accessibleName(), QStringLiteral("Consumo del mes"));
                EXPECT_EQ(bar->accessibleDescription(), c.announced);
                EXPECT_EQ(line->shownText().remove(QChar(0x2068)).remove(QChar(0x2069)), c.line);
            }
            EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("limitRow")) != nullptr, c.limitRow);
            EXPECT_NE(card->findChild<KivoSwitch *>(QStringLiteral("assistantSwitch")), nullptr);
            EXPECT_NE(card->findChild<KivoSwitch *>(QStringLiteral("remindersSwitch")), nullptr);
        }
        // The page goes first and the container then releases what nobody uses any more. Otherwise
        // the next case could start from this case's status in place of loading its own.
        delete screen;
        container->flushReleases();
        drainEvents();
        server.clearRequests();
    }
}

TEST_F(CompanyTest, NoCardWhileLoadingOrAfterAFailure)
{
    server.on("GET", "/assistant/status", FakeResponse::hanging());
    auto *screen = show(new AssistantActionsScreen(*container));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(screen->companySettings(), nullptr);
    delete screen;
    container->flushReleases();
    // The failing route is set once the first page is gone, so the second page makes a load of its
    // own, and the wait is for its error. In neither state may the card appear.
    server.on("GET", "/assistant/status", FakeResponse::error(500, "server_unavailable", "Sin servicio."));
    screen = show(new AssistantActionsScreen(*container));
    ASSERT_TRUE(spinUntil([&] { return container->read(assistantStatusProvider).hasError(); }));
    EXPECT_EQ(screen->companySettings(), nullptr);
}

// The reminders card goes where the page leaves its slot.
class RemindersSlotTest : public CompanyTest
{
protected:
    // Puts a plain label in the slot in place of the real reminders section, so the test checks
    // only that the page builds and shows whatever the slot's factory gives.
    std::vector<Override> moreOverrides() override
    {
        return { overrideWithValue(remindersSectionSlotProvider, RemindersSectionFactory([](ProviderContainer &) {
            return static_cast<QWidget *>(new QLabel(QStringLiteral("Mis recordatorios")));
        })) };
    }
};

TEST_F(RemindersSlotTest, TheRemindersCardStandsAfterTheExplanation)
{
    // This account may not configure and has no usage, so the company card is absent and the
    // reminders section has to show without it.
    auto *screen = open(statusBody(true, true, false, std::nullopt));
    ASSERT_NE(screen->remindersSection(), nullptr);
    // The label above is made without a name, so the name found here has to come from the page.
    EXPECT_EQ(screen->remindersSection()->objectName(), QStringLiteral("remindersSection"));
    EXPECT_TRUE(screen->remindersSection()->isVisible());
}

// Calls the static reader directly, with no page. Blank text gives empty with no value, and
// unreadable text gives neither, which is how the page can tell removing the limit from a mistake.
TEST(LimitReading, Table)
{
    struct Case
    {
        const char *text;
        bool empty;
        std::optional<qint64> value;
    };
    // 0 and 7 are read without complaint: the reader knows nothing of the minimum of 1000, which
    // is applied when the limit is saved. One above the greatest qint64 gives no value and does
    // not wrap round.
    const Case cases[] = {
        { "", true, std::nullopt },
        { " \t ", true, std::nullopt },
        { "0", false, 0 },
        { "+7", false, 7 },
        { "++7", false, std::nullopt },
        { "1e3", false, std::nullopt },
        { "9223372036854775807", false, std::numeric_limits<qint64>::max() },
        { "9223372036854775808", false, std::nullopt },
        { "１０００", false, std::nullopt }, // full-width digits are not ASCII
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = AssistantActionsScreen::readLimit(QString::fromUtf8(c.text));
        EXPECT_EQ(r.empty, c.empty);
        EXPECT_EQ(r.value, c.value);
    }
}

} // namespace

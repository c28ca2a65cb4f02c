// The plan page: the price and number forms, the cards, the tips switch and its failures, and an
// answer that does not read as a plan.
#include "SettingsHarness.h"

#include "features/assistant/data/SmartNoticesApi.h"
#include "features/assistant/presentation/MyPlanScreen.h"
#include "features/assistant/presentation/SettingsParts.h"
#include "features/companion/presentation/ClampedText.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"

#include <QAbstractButton>

using namespace kivo;
using namespace kivo::test;

namespace {

// Builds one plan by joining text, with nothing escaped. The price goes in as it is given, so the
// caller decides its JSON type: "\"29.00\"" makes a string and "29.0" a number, which
// AnswersThatAreNoPlan uses. Searches and documents stay at 200 and 300, hence the same quota line
// on the cards compared below.
QByteArray planJson(const char *code, const char *label, const char *price, bool trial = false, qint64 tokens = 500000,
    qint64 voice = 120, qint64 automations = 10, qint64 members = 15)
{
    return QByteArray("{\"code\":\"") + code + "\",\"label\":\"" + label + "\",\"price_usd\":" + price
        + ",\"is_trial\":" + (trial ? "true" : "false") + ",\"monthly_tokens\":" + QByteArray::number(tokens)
        + ",\"web_searches\":200,\"documents\":300,\"voice_minutes\":" + QByteArray::number(voice)
        + ",\"automations\":" + QByteArray::number(automations) + ",\"max_members\":" + QByteArray::number(members)
        + "}";
}

// Both arguments are ready JSON. The plans are objects joined by commas without brackets, and an
// empty text gives an empty catalogue. The current plan goes in separately, so it need not be
// among those on offer.
QByteArray myPlanJson(const QByteArray &current, const QByteArray &plans, bool provisional = true)
{
    return "{\"current\":" + current + ",\"plans\":[" + plans + "],\"provisional\":"
        + (provisional ? "true" : "false")
        + ",\"how_to_change\":\"Escríbenos a <i>planes</i> y lo cambiamos.\",\"can_change\":true}";
}

// Takes out U+2068 and U+2069, the invisible marks that isolate a piece of text's direction. Left
// in, they would make a label differ from the expected text while looking the same.
QString unisolated(QString s)
{
    return s.remove(QChar(0x2068)).remove(QChar(0x2069));
}

PublicPlan planOf(QString price, bool trial = false)
{
    PublicPlan p;
    p.priceUsd = std::move(price);
    p.isTrial = trial;
    return p;
}

TEST(PlanForms, PriceAndThousands)
{
    struct PriceCase
    {
        QString price;
        bool trial;
        QString shown;
    };
    // The rules, by example: a whole amount loses its cents (19.00 gives 19), any other gets two
    // with a comma (9.5 gives 9,50) and is rounded (12.345 gives 12,35). 9.999 was not whole, so
    // it reads 10,00 and not 10. Thousands get no dot here. A trial is free whatever its price.
    // What is not digits with an optional fraction, such as "-5" or ".5", is shown as it came.
    const PriceCase prices[] = {
        { QStringLiteral("19.00"), false, QStringLiteral("US$ 19/mes") },
        { QStringLiteral("9.5"), false, QStringLiteral("US$ 9,50/mes") },
        { QStringLiteral("29"), false, QStringLiteral("US$ 29/mes") },
        { QStringLiteral("12.345"), false, QStringLiteral("US$ 12,35/mes") },
        { QStringLiteral("9.999"), false, QStringLiteral("US$ 10,00/mes") },
        { QStringLiteral("1250.10"), false, QStringLiteral("US$ 1250,10/mes") },
        { QStringLiteral("49.00"), true, QStringLiteral("Gratis") },
        { QStringLiteral("a consultar"), false, QStringLiteral("US$ a consultar/mes") },
        { QStringLiteral("-5"), false, QStringLiteral("US$ -5/mes") },
        { QStringLiteral(".5"), false, QStringLiteral("US$ .5/mes") },
    };
    for (const PriceCase &c : prices) {
        SCOPED_TRACE(c.price.toStdString());
        EXPECT_EQ(MyPlanScreen::price(planOf(c.price, c.trial)), c.shown);
    }
    // The edges of the grouping: 999 has no dot and 1000 has one. The lowest qint64 is there
    // because its positive counterpart does not fit in the type, so grouping it by first changing
    // the sign would overflow.
    const std::pair<qint64, const char *> numbers[] = { { 1000000, "1.000.000" }, { 1000, "1.000" }, { 999, "999" },
        { 0, "0" }, { 20000, "20.000" }, { std::numeric_limits<qint64>::min(), "-9.223.372.036.854.775.808" } };
    for (const auto &[n, shown] : numbers)
        EXPECT_EQ(MyPlanScreen::thousands(n), QString::fromLatin1(shown)) << n;
}

// The page depends on two loads, the plan and the notices that hold the tips preference. The base
// answers below make the second succeed, and each test supplies the plan through open() or
// openWith().
class PlanTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        server.on("GET", "/assistant/notices", FakeResponse::json(200, R"({"commercial_tips":true,"notices":[]})"));
        server.on("PUT", "/assistant/notices/preferences", FakeResponse::json(200, "{}"));
    }
    MyPlanScreen *open(const QByteArray &plan)
    {
        server.on("GET", "/assistant/plan", FakeResponse::json(200, plan));
        return openWith(FakeResponse::json(200, plan));
    }
    // The answer is registered before the page exists, so its first load already gets it.
    // openWith() takes refusals and odd answers as well as plans.
    MyPlanScreen *openWith(FakeResponse answer)
    {
        server.on("GET", "/assistant/plan", answer);
        auto *screen = show(new MyPlanScreen(*container));
        // Waits for both loads, because the tips switch depends on the notices and the rest on the
        // plan; a failed load counts as ended. EXPECT is used since an ASSERT cannot return from a
        // function with a result.
        EXPECT_TRUE(spinUntil([&] {
            return !container->read(myPlanProvider).isLoading() && !container->read(smartNoticesProvider).isLoading();
        }));
        drainEvents();
        return screen;
    }
    // A missing label gives an empty string, so a comparison fails with a message instead of
    // crashing on null.
    static QString textOf(QWidget *root, const QString &name)
    {
        auto *l = root->findChild<PlainLabel *>(name);
        return l ? unisolated(l->shownText()) : QString();
    }
    // The lines of one card, so that the quotas of the other plans do not mix in.
    static QStringList quotas(QWidget *card)
    {
        QStringList out;
        for (PlainLabel *l : card->findChildren<PlainLabel *>(QStringLiteral("quotaLine")))
            out << unisolated(l->shownText());
        return out;
    }
    // Like noticeLoads(), counts from the start of the test; opening the page has already loaded
    // the notices once.
    int tipsPuts() const { return int(server.requestsTo("PUT", "/assistant/notices/preferences").size()); }
    int noticeLoads() const { return int(server.requestsTo("GET", "/assistant/notices").size()); }
};

TEST_F(PlanTest, TheCatalogueWithTheCurrentPlanOutlined)
{
    // The same JSON serves as the current plan and as one of the three on offer, so exactly one
    // card should be marked.
    const QByteArray pyme = planJson("pyme", "Pyme", "\"29.00\"");
    auto *screen = open(myPlanJson(pyme,
        planJson("prueba", "Prueba gratuita", "\"0.00\"", true, 20000, 0, 0, 1) + "," + pyme + ","
            + planJson("empresa", "<b>Empresa</b>", "\"79.5\"", false, 2000000, 600, 50, 100)));
    ASSERT_EQ(screen->shown(), MyPlanScreen::Shown::plan);
    EXPECT_EQ(textOf(screen, QStringLiteral("planSummary")), QStringLiteral("Tienes Pyme (US$ 29/mes)."));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("provisionalBanner")), nullptr);
    auto *trial = screen->findChild<SettingsCard *>(QStringLiteral("plan_prueba"));
    auto *current = screen->findChild<SettingsCard *>(QStringLiteral("plan_pyme"));
    auto *top = screen->findChild<SettingsCard *>(QStringLiteral("plan_empresa"));
    // Stops here if a card is missing, before the lines below use the pointers.
    ASSERT_TRUE(trial && current && top);
    EXPECT_TRUE(current->isHighlighted());
    EXPECT_FALSE(trial->isHighlighted());
    EXPECT_FALSE(top->isHighlighted());
    EXPECT_NE(current->findChild<QWidget *>(QStringLiteral("currentMark")), nullptr);
    EXPECT_EQ(trial->findChild<QWidget *>(QStringLiteral("currentMark")), nullptr);
    EXPECT_EQ(textOf(trial, QStringLiteral("planPrice")), QStringLiteral("Gratis"));
    // No voice, no automations and one member: only the first two lines.
    EXPECT_EQ(quotas(trial), (QStringList { QStringLiteral("20.000 tokens de IA al mes"),
                                 QStringLiteral("200 búsquedas web · 300 documentos") }));
    // All five lines appear, as voice, automations and members are above the values that hide them
    // on the trial card.
    EXPECT_EQ(quotas(top),
        (QStringList { QStringLiteral("2.000.000 tokens de IA al mes"), QStringLiteral("200 búsquedas web · 300 documentos"),
            QStringLiteral("600 minutos de voz"), QStringLiteral("50 automatizaciones"), QStringLiteral("Hasta 100 personas") }));
    // Service text stays plain.
    auto *label = top->findChild<QLabel *>(QStringLiteral("planLabel"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<b>Empresa</b>"));
    auto *how = screen->findChild<QLabel *>(QStringLiteral("howToChange"));
    EXPECT_EQ(how->textFormat(), Qt::PlainText);
    EXPECT_EQ(how->text(), QStringLiteral("Escríbenos a <i>planes</i> y lo cambiamos."));
    ASSERT_NE(screen->tipsSwitch(), nullptr);
    EXPECT_TRUE(screen->tipsSwitch()->isOn());
}

TEST_F(PlanTest, ATrialCurrentPlanAndOneNotOnOffer)
{
    // The current plan is "prueba" and the only one on offer is "pyme": the summary still names
    // the current one, but no card may be marked. provisional is false, so the banner must be gone
    // too.
    auto *screen = open(myPlanJson(planJson("prueba", "Prueba gratuita", "\"0.00\"", true),
        planJson("pyme", "Pyme", "\"29.00\""), false));
    EXPECT_EQ(textOf(screen, QStringLiteral("planSummary")), QStringLiteral("Tienes Prueba gratuita (Gratis)."));
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("provisionalBanner")), nullptr);
    // Goes over the page's other cards as well as the plans; a card without the property reads as
    // false.
    for (SettingsCard *card : screen->findChildren<SettingsCard *>())
        EXPECT_FALSE(card->property("currentPlan").toBool()) << card->objectName().toStdString();
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("currentMark")), nullptr);
}

TEST_F(PlanTest, AnEmptyCatalogueStillSaysHowToChange)
{
    auto *screen = open(myPlanJson(planJson("pyme", "Pyme", "\"29.00\""), ""));
    // The name's start tells the plan cards from the page's other cards, which may be there with
    // an empty catalogue.
    EXPECT_TRUE(screen->findChildren<SettingsCard *>(QRegularExpression(QStringLiteral("^plan_"))).isEmpty());
    EXPECT_EQ(textOf(screen, QStringLiteral("howToChange")), QStringLiteral("Escríbenos a <i>planes</i> y lo cambiamos."));
}

TEST_F(PlanTest, TheTipsSwitchMovesOnlyAfterTheReload)
{
    auto *screen = open(myPlanJson(planJson("pyme", "Pyme", "\"29.00\""), ""));
    const int loads = noticeLoads();
    // Holds the reload open, to look at the page between the accepted change and the new list.
    server.on("GET", "/assistant/notices", FakeResponse::hanging());
    click(screen->tipsSwitch());
    // Seeing the reload's request means the change has been sent and accepted, so what follows
    // looks at the moment in between.
    ASSERT_TRUE(spinUntil([&] { return noticeLoads() == loads + 1; }));
    drainEvents();
    ASSERT_EQ(tipsPuts(), 1);
    EXPECT_EQ(parseJson(server.requestsTo("PUT", "/assistant/notices/preferences").front().body),
        (Json { { "commercial_tips", false } }));
    // Still on although the server took the change: the switch shows what was last loaded, not
    // what was clicked.
    EXPECT_TRUE(screen->tipsSwitch()->isOn());
    server.on("GET", "/assistant/notices", FakeResponse::json(200, R"({"commercial_tips":false,"notices":[]})"));
    // The held request never ends, so a new load has to be started for the answer just registered
    // to arrive.
    container->invalidate(smartNoticesProvider);
    ASSERT_TRUE(spinUntil([&] { return !screen->tipsSwitch()->isOn(); }));
}

TEST_F(PlanTest, AFailedTipsChangeShowsASnackBar)
{
    auto *screen = open(myPlanJson(planJson("pyme", "Pyme", "\"29.00\""), ""));
    struct Case
    {
        const char *name;
        bool breakStore;
        QString message;
    };
    // Two failures with different messages: the server's refusal shows the text it sent, while a
    // broken store gives the general sentence. The refusal stays registered in both rounds, so the
    // second message shows that the failure came from the store.
    const Case cases[] = {
        { "refused", false, QStringLiteral("No se pudo guardar la preferencia.") },
        { "the keychain broke", true, QStringLiteral("Revisa los datos e inténtalo de nuevo.") },
    };
    server.on("PUT", "/assistant/notices/preferences",
        FakeResponse::error(400, "invalid_data", "No se pudo guardar la preferencia."));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The message of the round before would otherwise satisfy the wait below at once.
        SnackBarHost::of(root.get())->clear();
        const int loads = noticeLoads();
        breakable->broken = c.breakStore;
        click(screen->tipsSwitch());
        ASSERT_TRUE(spinUntil([&] { return !snack().isEmpty(); }));
        EXPECT_EQ(snack(), c.message);
        // The switch keeps its value and can be used again, which the second round needs, and
        // nothing is loaded again.
        EXPECT_TRUE(screen->tipsSwitch()->isOn());
        EXPECT_TRUE(screen->tipsSwitch()->isEnabled());
        EXPECT_EQ(noticeLoads(), loads);
        breakable->broken = false;
    }
}

TEST_F(PlanTest, NoSwitchWhenTheNoticesFail)
{
    server.on("GET", "/assistant/notices", FakeResponse::error(500, "server_unavailable", "Sin servicio."));
    auto *screen = open(myPlanJson(planJson("pyme", "Pyme", "\"29.00\""), planJson("pyme", "Pyme", "\"29.00\"")));
    EXPECT_EQ(screen->shown(), MyPlanScreen::Shown::plan);
    // The switch is absent, not merely disabled, while the plans are shown as usual: a failure of
    // the notices does not take the page down.
    EXPECT_EQ(screen->tipsSwitch(), nullptr);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("plan_pyme")), nullptr);
}

TEST_F(PlanTest, AnswersThatAreNoPlan)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
        QString message;
    };
    // Three ways to fail, each with its own message: a price without quotes is valid JSON but no
    // plan, so the page uses its own sentence; an HTML page with status 200 reads as the service
    // being unavailable; a 403 shows the server's words.
    const Case cases[] = {
        { "a price as a number", FakeResponse::json(200, myPlanJson(planJson("pyme", "Pyme", "29.0"), "")),
            QStringLiteral("No se pudo cargar tu plan.") },
        { "an HTML page", FakeResponse::text(200, "<html><body>Hola</body></html>", "text/html"),
            ApiFailure::serverUnavailable().message() },
        { "a refusal", FakeResponse::error(403, "forbidden", "No puedes ver el plan."), QStringLiteral("No puedes ver el plan.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *screen = openWith(c.answer);
        ASSERT_EQ(screen->shown(), MyPlanScreen::Shown::error);
        auto *error = qobject_cast<ScreenError *>(screen->content());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->messageText()->text(), c.message);
        // "Reintentar" loads again, and a good answer shows the plan.
        const int loads = int(server.requestsTo("GET", "/assistant/plan").size());
        server.on("GET", "/assistant/plan", FakeResponse::json(200, myPlanJson(planJson("pyme", "Pyme", "\"29.00\""), "")));
        click(error->retryButton());
        ASSERT_TRUE(spinUntil([&] { return screen->shown() == MyPlanScreen::Shown::plan; }));
        EXPECT_EQ(int(server.requestsTo("GET", "/assistant/plan").size()), loads + 1);
        // The page goes before the releases are flushed, since it is still using the plan. Without
        // this the next round could find the good plan already loaded and never ask for its own
        // bad answer.
        delete screen;
        container->flushReleases();
        drainEvents();
    }
}

TEST_F(PlanTest, LoadingFirst)
{
    // openWith() cannot be used here: it waits for the load to end, and this answer never comes.
    server.on("GET", "/assistant/plan", FakeResponse::hanging());
    auto *screen = show(new MyPlanScreen(*container));
    EXPECT_EQ(screen->shown(), MyPlanScreen::Shown::loading);
    EXPECT_NE(qobject_cast<ScreenLoading *>(screen->content()), nullptr);
}

} // namespace

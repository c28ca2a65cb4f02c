// The "IA y planes" panel offscreen on the manual clock with real mouse and key events: its blocks
// and their presence rules, the company rows (plans by kind, the switch, busy, the error under the
// row, the old state until the reload) and the plan editor's values, order and refusals.
#include "PlatformUiFixture.h"

#include "core/widgets/IconButton.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "features/platform/data/PlatformApi.h"
#include "features/platform/presentation/PlanEditorDialog.h"
#include "features/platform/presentation/PlatformPanelParts.h"
#include "features/platform/presentation/PlatformScreen.h"

#include <QMenu>
#include <QPushButton>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Exercises the panel against a fake server that answers GET /platform/ai with JSON put together
// from small builders. The builders nest: company rows and plans go into one overview, open()
// serves it and waits for the screen to leave its loading state, and a test then clicks painted
// zones and reads back labels, row state and recorded requests. A reply has to be registered
// before the action that asks for it, and the request log is cleared just before an action so that
// index 0 is that action's own request. The two tests without the fixture call the formatting and
// plan body functions directly, with no screen or server.
QByteArray usage(const QByteArray &id, const QByteArray &name, const QByteArray &kind, const QByteArray &plan,
    const QByteArray &status = "active")
{
    // The parts are spliced in unescaped, so a quote or backslash in an argument would break the
    // JSON. The fixed figures are chosen to show: 1234567 tokens exceed the limit of 1000000, and
    // the cost is text here while the totals send a number.
    return R"({"id":")" + id + R"(","name":")" + name + R"(","kind":")" + kind + R"(","plan":")" + plan
        + R"(","plan_label":"x","ai_status":")" + status
        + R"(","token_limit":1000000,"members":3,"tokens":1234567,"cost_usd":"0.5","errors":2,"credits":10,"requests":40})";
}

// The prices come in three shapes, the text "9.90", the integer 10 and the real 10.0, because the
// panel must show each as it was written. Order counts: tests open the editor by index, 0 for
// "basico" and 1 for "pro". Fields left out, such as per_day, are what the editor later fills with
// 0.
const QByteArray plansJson = R"([
    {"code":"basico","label":"Básico","kind":"company","monthly_tokens":1000000,"price_usd":"9.90","per_minute":10,"active":false},
    {"code":"pro","label":"Pro","kind":"company","monthly_tokens":5000000,"price_usd":10},
    {"code":"yo","label":"Personal","kind":"personal","monthly_tokens":200000,"price_usd":10.0,"monthly_budget_usd":"2.5"}])";

// Each argument replaces one piece of the reply. "extra" is placed right before the closing brace
// and must bring its own leading comma; an empty one drops the tools. Empty "companies" means the
// four default rows, so a test that wants no companies passes "[]".
QByteArray overview(bool provisional = true, const QByteArray &providers = R"(["openai","anthropic"])",
    const QByteArray &extra = R"(,"tools":[{"tool":"crear_tarea","uses":12},{"tool":"buscar","uses":3}])",
    const QByteArray &usageByModel = R"([{"provider":"openai","model":"gpt-x","input_tokens":1200,"output_tokens":300,"cost_usd":0.0031,"errors":0,"requests":4,"avg_latency_ms":850.7},
        {"provider":"anthropic","model":"c-y","input_tokens":10,"output_tokens":0,"cost_usd":12.5,"errors":1,"requests":1}])",
    const QByteArray &companies = "")
{
    // Each default row serves a case: "c 1/x" has characters that a URL path must encode, "c2" is
    // suspended, "p1" is a personal account, and the plan of "c3" is not among those in plansJson.
    const QByteArray rows = companies.isEmpty()
        ? "[" + usage("c 1/x", "Panadería Torres", "company", "basico") + ","
            + usage("c2", "Taller Río", "company", "pro", "suspended") + "," + usage("p1", "Elena", "personal", "yo")
            + "," + usage("c3", "Floristería Luna", "company", "retirado") + "]"
        : companies;
    // The totals sit on both sides of the grouping limit: 999 requests stay as they are and 1000
    // credits become "1.000".
    return R"({"activity":{"active_users":1234,"active_companies":3,"active_personal":1,"ai_users":999},"mode":"test",)"
        R"("providers":)" + providers + R"(,"provisional_plans":)" + (provisional ? "true" : "false")
        + R"(,"plans":)" + plansJson
        + R"(,"models":[{"id":"gpt-x","provider":"openai","tier":2,"input_per_million":0.15,"output_per_million":2,"enabled":true}],)"
          R"("companies":)" + rows + R"(,"usage_by_model":)" + usageByModel
        + R"(,"totals":{"tokens":1234567,"cost_usd":0.5,"credits":1000,"requests":999,"errors":0})" + extra + "}";
}

// Adds the screen and ways to reach its painted rows to the shared window, fake server and manual
// clock.
class PlatformScreenTest : public PlatformUiTest
{
protected:
    // Returns once loading is over, whether it ended in the panel or in the failure text, so a
    // test that depends on the panel checks body() itself. The wait uses EXPECT because gtest's
    // ASSERT macros need a function that returns void.
    PlatformScreen *open(const QByteArray &json = overview())
    {
        // The reply must be in place first: the screen starts loading with no further call from
        // here.
        server.on("GET", "/platform/ai", FakeResponse::json(200, json));
        screen = place(new PlatformScreen(*container));
        EXPECT_TRUE(spinUntil([&] { return screen->body() != PlatformScreen::Body::loading; }));
        drainEvents();
        return screen;
    }
    // Two different markers tell a block without a fact list from a list without that label. A
    // test that expects "<absent>" therefore also proves that the block itself is there.
    QString fact(const char *block, const char *label)
    {
        FactList *f = screen->factsOf(QString::fromUtf8(block));
        if (!f)
            return QStringLiteral("<no block>");
        return f->value(QString::fromUtf8(label)).value_or(QStringLiteral("<absent>"));
    }
    // Finds a row by the service's id, so tests don't depend on the row order. It gives -1 when
    // nothing matches, and callers turn the result into an unsigned index, so the id has to be in
    // the overview being served.
    int rowOf(const char *id)
    {
        const auto &c = screen->companyRows()->companies();
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i].id == QString::fromUtf8(id))
                return int(i);
        return -1;
    }
    // The controls of a row are areas of one view rather than widgets, so a click needs the
    // rectangle the view reports for them. The ASSERT leaves only this helper, not the test that
    // called it.
    void clickZone(int row, int zone)
    {
        CompanyUsageRows *rows = screen->companyRows();
        const QRect r = rows->zoneRect(row, zone);
        ASSERT_TRUE(r.isValid());
        // The zone is in viewport coordinates, and the viewport is the widget that receives a
        // scroll area's mouse events.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Picks the entry whose visible text matches exactly, with a click at the place where the menu
    // draws it. It fails the test when no entry has that text, instead of passing without a
    // choice.
    static void choose(QMenu *menu, const QString &text)
    {
        ASSERT_TRUE(menu);
        for (QAction *a : menu->actions())
            if (a->text() == text) {
                // The return follows at once because a choice may close the menu, and nothing here
                // should touch it afterwards.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        FAIL() << "no entry " << text.toStdString();
    }
    // "plan" is the index in the served list. The dialog opens with an animation on the manual
    // clock, so settle() has to move that clock before the dialog is looked up. The result is null
    // when the topmost dialog is of another type or there is none, and callers check for that.
    PlanEditorDialog *openEditor(int plan)
    {
        PlanRows *rows = screen->planRows();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->zoneRect(plan, PlanRows::editZone).center());
        settle();
        return top<PlanEditorDialog>();
    }

    // Owned by the root window through place(), which sets the parent. A second open() only
    // overwrites this pointer, so a test that needs a fresh screen deletes the old one first.
    PlatformScreen *screen = nullptr;
};

// Pins the formats that the screen tests below build on: dots between groups of three digits, but
// a decimal point in money and reals.
TEST(PlatformFormats, GroupingDollarsAndReals)
{
    EXPECT_EQ(groupedNumber(999), QStringLiteral("999"));
    EXPECT_EQ(groupedNumber(1000), QStringLiteral("1.000"));
    EXPECT_EQ(groupedNumber(1234567), QStringLiteral("1.234.567"));
    EXPECT_EQ(groupedNumber(0), QStringLiteral("0"));
    // Money has four fixed decimals, so that the cost of a few calls, such as 0.0031, does not
    // round to zero.
    EXPECT_EQ(usd(0.5), QStringLiteral("US$ 0.5000"));
    EXPECT_EQ(usd(12.5), QStringLiteral("US$ 12.5000"));
    EXPECT_EQ(usd(0.0031), QStringLiteral("US$ 0.0031"));
    EXPECT_EQ(shortestReal(0.15), QStringLiteral("0.15"));
    // A whole real keeps one decimal, which is why the model prices further down read "0.15 /
    // 2.0".
    EXPECT_EQ(shortestReal(2), QStringLiteral("2.0"));
    EXPECT_EQ(modeLabel(QStringLiteral("mock")), QStringLiteral("Simulado (sin llamadas reales)"));
    EXPECT_EQ(modeLabel(QStringLiteral("test")), QStringLiteral("Pruebas con proveedores reales"));
    EXPECT_EQ(modeLabel(QStringLiteral("production")), QStringLiteral("Producción"));
    // A mode with no label of its own is shown as the service sent it.
    EXPECT_EQ(modeLabel(QStringLiteral("ensayo")), QStringLiteral("ensayo"));
}

// One full reply, checked block by block, so a change in order, wording or number format shows up
// here first.
TEST_F(PlatformScreenTest, TheBlocksInOrderWithTheirFacts)
{
    open();
    ASSERT_EQ(screen->body(), PlatformScreen::Body::panel);
    QStringList titles;
    for (PanelBlock *b : screen->blocks())
        titles << b->title();
    EXPECT_EQ(titles, (QStringList { "Estado del servicio", "Actividad del mes", "Costo por proveedor y modelo",
                          "Empresas y cuentas", "Planes", "Modelos" }));
    ASSERT_TRUE(screen->provisionalNotice());
    EXPECT_EQ(screen->provisionalNotice()->message(), PlatformScreen::provisionalText);
    // U+2068 and U+2069 are Unicode's directional isolates. They surround inserted text so that
    // its writing direction can't reorder the rest of the line, and since they are part of the
    // string, a comparison without them fails.
    EXPECT_EQ(fact("Estado del servicio", "Modo"), QStringLiteral("\u2068Pruebas con proveedores reales\u2069"));
    EXPECT_EQ(fact("Estado del servicio", "Proveedores configurados"), QStringLiteral("\u2068openai\u2069, \u2068anthropic\u2069"));
    EXPECT_EQ(fact("Estado del servicio", "Consultas al modelo"), QStringLiteral("999"));
    EXPECT_EQ(fact("Estado del servicio", "Tokens"), QStringLiteral("1.234.567"));
    EXPECT_EQ(fact("Estado del servicio", "Costo"), QStringLiteral("US$ 0.5000"));
    EXPECT_EQ(fact("Estado del servicio", "Créditos internos"), QStringLiteral("1.000"));
    EXPECT_EQ(fact("Actividad del mes", "Personas activas"), QStringLiteral("1.234"));
    EXPECT_EQ(fact("Actividad del mes", "Herramientas más usadas"),
        QStringLiteral("\u2068crear_tarea\u2069 (12), \u2068buscar\u2069 (3)"));
    const auto &uses = screen->factsOf(QStringLiteral("Costo por proveedor y modelo"))->facts();
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0].first, QStringLiteral("\u2068openai\u2069 · \u2068gpt-x\u2069"));
    // The tokens are input plus output, 1200 + 300 = 1500, and the latency of 850.7 loses its
    // fraction instead of rounding to 851.
    EXPECT_EQ(uses[0].second, QStringLiteral("1.500 tokens · US$ 0.0031 · 0 errores · 850 ms de media"));
    // This use came without avg_latency_ms, so the latency part is left out rather than shown as
    // 0. The word "errores" stays plural for 1.
    EXPECT_EQ(uses[1].second, QStringLiteral("10 tokens · US$ 12.5000 · 1 errores"));
    // The label is put together from provider and model id, isolates included. The output price
    // was sent as the integer 2 and reads "2.0".
    EXPECT_EQ(fact("Modelos", "\u2068openai\u2069 · \u2068gpt-x\u2069"),
        QStringLiteral("Activo · nivel 2 · US$ 0.15 / 2.0 por millón"));
    PlanRows *plans = screen->planRows();
    ASSERT_EQ(plans->plans().size(), 3u);
    EXPECT_EQ(PlanRows::title(plans->plans()[2]), QStringLiteral("\u2068Personal\u2069 (personal)"));
    // The price is the service's own text, not a reformatted number: "9.90", 10 and 10.0 stay
    // distinct across these three plans, while the tokens are grouped.
    EXPECT_EQ(PlanRows::subtitle(plans->plans()[0]), QStringLiteral("US$ \u20689.90\u2069/mes · 1.000.000 tokens"));
    EXPECT_EQ(PlanRows::subtitle(plans->plans()[1]), QStringLiteral("US$ \u206810\u2069/mes · 5.000.000 tokens"));
    EXPECT_EQ(PlanRows::subtitle(plans->plans()[2]), QStringLiteral("US$ \u206810.0\u2069/mes · 200.000 tokens"));
    // Use above the limit is shown as it is, 1.234.567 of 1.000.000, without being capped.
    const int torres = rowOf("c 1/x");
    EXPECT_EQ(CompanyUsageRows::figures(screen->companyRows()->companies()[std::size_t(torres)]),
        QStringLiteral("3 personas · 1.234.567 de 1.000.000 tokens · US$ 0.5000 · 2 errores"));
}

// The same panel with its optional pieces taken away one argument at a time.
TEST_F(PlatformScreenTest, ThePresenceRules)
{
    // In order: no provisional plans, no providers, no tools, no use and no companies. The
    // activity itself is still sent, so only its tools line may go.
    open(overview(false, "[]", "", "[]", "[]"));
    EXPECT_FALSE(screen->provisionalNotice());
    EXPECT_EQ(fact("Estado del servicio", "Proveedores configurados"), QStringLiteral("Ninguno"));
    EXPECT_EQ(fact("Actividad del mes", "Herramientas más usadas"), QStringLiteral("<absent>"));
    // With no use the block has no fact list at all; a sentence takes its place.
    EXPECT_EQ(screen->factsOf(QStringLiteral("Costo por proveedor y modelo")), nullptr);
    bool none = false;
    // The sentence is an ordinary label that the screen has no accessor for, so the labels inside
    // the blocks are searched for it.
    for (PanelBlock *b : screen->blocks())
        for (QLabel *l : b->findChildren<QLabel *>())
            none = none || l->text() == QStringLiteral("Sin consumo este mes.");
    EXPECT_TRUE(none);
    // The rows object still exists with no companies, it is only hidden. isVisibleTo() asks about
    // the widget in relation to the screen, whatever the state of the window around it.
    EXPECT_FALSE(screen->companyRows()->isVisibleTo(screen));
}

// The plan choice depends on the row's kind, and on whether its current plan is still in the list.
TEST_F(PlatformScreenTest, RowsOfferThePlansOfTheirKindAndNoneWhenTheirsIsNotOffered)
{
    open();
    CompanyUsageRows *rows = screen->companyRows();
    // Gives the offered codes in the order of the choice, so the comparisons below check order as
    // well as content.
    const auto names = [&](const char *id) {
        QStringList out;
        for (const PlatformPlan &p : rows->plansFor(rows->companies()[std::size_t(rowOf(id))]))
            out << p.code;
        return out;
    };
    EXPECT_EQ(names("p1"), QStringList { QStringLiteral("yo") });
    // "basico" is offered even though it was sent with "active":false: the kind decides here, not
    // that flag.
    EXPECT_EQ(names("c2"), (QStringList { QStringLiteral("basico"), QStringLiteral("pro") }));
    EXPECT_EQ(rows->selectedPlanLabel(rowOf("c2")), QStringLiteral("Pro"));
    // "retirado" is not among the plans sent, so there is no label to select. Showing another
    // plan's label would misstate what the company has.
    EXPECT_EQ(rows->selectedPlanLabel(rowOf("c3")), std::nullopt);
    EXPECT_EQ(CompanyUsageRows::title(rows->companies()[std::size_t(rowOf("p1"))]), QStringLiteral("\u2068Elena\u2069 (personal)"));
    EXPECT_EQ(CompanyUsageRows::switchLabel(rows->companies()[std::size_t(rowOf("c2"))]),
        QStringLiteral("Asistente activo en Taller Río"));
    clickZone(rowOf("c3"), CompanyUsageRows::planZone);
    QMenu *menu = rows->openMenu();
    ASSERT_TRUE(menu);
    // The choice opens under its field, not where the pointer was.
    const QRect field = rows->zoneRect(rowOf("c3"), CompanyUsageRows::planZone);
    // (below it, or above when the screen ends first).
    const QRect global(rows->viewport()->mapToGlobal(field.topLeft()), field.size());
    EXPECT_EQ(menu->pos().x(), global.left());
    EXPECT_FALSE(menu->geometry().intersects(global));
    // No entry is marked either, for the same reason: a check mark would claim a plan that the
    // company does not have.
    for (QAction *a : menu->actions())
        EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
    // Closing the menu without a choice must not count as a change, hence no PUT.
    menu->close();
    drainEvents();
    EXPECT_EQ(server.requestsTo("PUT", "/platform/ai/companies/c3").size(), 0u);
}

// Follows a change from click to answer in three outcomes: accepted, refused by the service, and
// cut off with no answer.
TEST_F(PlatformScreenTest, AChangeRestatesBothKeysKeepsTheOldStateUntilTheReloadAndShowsItsError)
{
    open();
    CompanyUsageRows *rows = screen->companyRows();
    server.clearRequests();
    // The switch of a suspended company turned on: its plan with "active".
    server.on("PUT", "/platform/ai/companies/c2", FakeResponse::empty(204).after(100ms));
    // The reload is left without an answer so that the row can be observed between the accepted
    // change and the new overview. It is registered after open() because the first load uses the
    // same path.
    server.on("GET", "/platform/ai", FakeResponse::hanging());
    clickZone(rowOf("c2"), CompanyUsageRows::switchZone);
    // Checked with no wait in between: the row must be busy from the click itself, or a quick
    // second click could get through.
    EXPECT_TRUE(rows->state(rowOf("c2")).busy);
    // While busy both controls are off: a second click sends nothing.
    clickZone(rowOf("c2"), CompanyUsageRows::planZone);
    EXPECT_FALSE(rows->openMenu());
    ASSERT_TRUE(server.waitForRequests(2));
    // Only the switch was touched, yet the body carries both keys, with the plan taken from the
    // row's current state.
    EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"plan":"pro","status":"active"})"));
    EXPECT_EQ(server.requests()[1].path(), QByteArray("/platform/ai"));
    // The change's own answer ends the busy state. The reload can't be what ends it, since it is
    // still hanging.
    ASSERT_TRUE(spinUntil([&] { return !rows->state(rowOf("c2")).busy; }));
    // The overview is loading again: the row still shows the service's last state.
    EXPECT_TRUE(rows->companies()[std::size_t(rowOf("c2"))].suspended);

    // Another plan for a suspended company sends "suspended"; the id is one encoded segment.
    delete screen;
    drainEvents();
    server.clearRequests();
    // open() also replaces the hanging reply to GET, without which this second screen would never
    // leave its loading state.
    open(overview(true, "[]", "", "[]",
        "[" + usage("c 1/x", "Panadería Torres", "company", "basico", "suspended") + "]"));
    rows = screen->companyRows();
    // Removes the load made by open(), so that requests()[0] is the PUT and a GET seen later could
    // only be a reload.
    server.clearRequests();
    // In "c 1/x" the space becomes %20 and the slash %2F. A raw slash would split the id into two
    // path segments and miss this reply.
    server.on("PUT", "/platform/ai/companies/c%201%2Fx",
        FakeResponse::error(402, "plan_unavailable", "Ese plan no está disponible."));
    clickZone(0, CompanyUsageRows::planZone);
    choose(rows->openMenu(), QStringLiteral("Pro"));
    // Waits for both conditions, since the row has to be free again and also carry the message.
    ASSERT_TRUE(spinUntil([&] { return !rows->state(0).busy && rows->state(0).error; }));
    EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"plan":"pro","status":"suspended"})"));
    EXPECT_EQ(*rows->state(0).error, QStringLiteral("Ese plan no está disponible."));
    EXPECT_EQ(server.requestsTo("GET", "/platform/ai").size(), 0u) << "no reload after a refusal";
    // An answer that is not an ApiFailure still ends the busy row, with the fixed text.
    server.on("PUT", "/platform/ai/companies/c%201%2Fx", FakeResponse::dropped());
    server.clearRequests();
    clickZone(0, CompanyUsageRows::switchZone);
    ASSERT_TRUE(spinUntil([&] { return !rows->state(0).busy; }));
    ASSERT_TRUE(rows->state(0).error);
    // The plan is "basico" again: the refused choice of "Pro" left nothing behind in the row, and
    // this change starts from the service's last known state.
    EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"plan":"basico","status":"active"})"));
}

// The editor's rules without a dialog: how stored values become text, how typed text becomes the
// request, and what is refused.
TEST(PlanEditorBody, ValuesOrderAndRefusals)
{
    PlatformPlan plan;
    plan.code = QStringLiteral("basico");
    plan.label = QStringLiteral("Básico");
    // "raw" is the plan as the service sent it. The initial texts and the "active" flag come from
    // it, not from the typed members.
    plan.raw = Json::parse(R"({"code":"basico","active":false,"price_usd":"9.90","monthly_tokens":10,"monthly_budget_usd":10.0,"max_tier":null})");
    EXPECT_EQ(PlanEditorDialog::initialText(plan.raw, "price_usd"), QStringLiteral("9.90"));
    EXPECT_EQ(PlanEditorDialog::initialText(plan.raw, "monthly_tokens"), QStringLiteral("10"));
    EXPECT_EQ(PlanEditorDialog::initialText(plan.raw, "monthly_budget_usd"), QStringLiteral("10.0"));
    // A null and a missing key both start as "0", so no field opens empty.
    EXPECT_EQ(PlanEditorDialog::initialText(plan.raw, "max_tier"), QStringLiteral("0"));
    EXPECT_EQ(PlanEditorDialog::initialText(plan.raw, "per_day"), QStringLiteral("0"));

    // One text for each field, in the editor's order: 0 is the price, 1 the monthly tokens, 2 the
    // cost cap, 3 the model level, 4 the requests per minute and 12 the members.
    std::vector<QString> good(13, QStringLiteral("0"));
    // Spaces at the ends are dropped and a decimal comma is accepted, so " 12,5 " goes out as
    // "12.50". In the same way "1e3" becomes "1000.00" and "+7" the number 7.
    good[0] = QStringLiteral(" 12,5 ");
    good[2] = QStringLiteral("1e3");
    good[1] = QStringLiteral("+7");
    auto built = PlanEditorDialog::buildBody(plan, QStringLiteral("  Básico plus "), good);
    ASSERT_TRUE(built.body);
    // The comparison is on the dumped text, so the key order counts too. Money travels as text
    // with two decimals and the other fields as integers, while "active" is passed on as false
    // because the editor has no field for it.
    EXPECT_EQ(built.body->dump(),
        R"({"label":"Básico plus","active":false,"price_usd":"12.50","monthly_tokens":7,"monthly_budget_usd":"1000.00","max_tier":0,"per_minute":0,"per_day":0,"concurrent":0,"web_searches":0,"documents":0,"file_analyses":0,"voice_minutes":0,"automations":0,"max_members":0})");
    plan.raw = Json::parse(R"({"code":"basico"})");
    // A plan that came without "active" is sent as active.
    EXPECT_EQ(PlanEditorDialog::buildBody(plan, QString(), std::vector<QString>(13, QStringLiteral("0"))).body->at("active"), Json(true));
    // An empty label is not refused here; it goes out as empty text.
    EXPECT_EQ(PlanEditorDialog::buildBody(plan, QString(), std::vector<QString>(13, QStringLiteral("0"))).body->at("label"), Json(""));

    // Each row puts one bad text in an otherwise valid form. Counts refuse a fraction, a minus
    // sign, an empty text and a number too large for an integer. Money refuses NaN, infinity,
    // 1e400, which no double can hold, and a negative amount even when written with a comma.
    const struct
    {
        std::size_t field;
        const char *text;
        const char *label;
    } bad[] = { { 4, "1.5", "Consultas por minuto" }, { 4, "-1", "Consultas por minuto" }, { 4, "", "Consultas por minuto" },
        { 4, "99999999999999999999", "Consultas por minuto" }, { 0, "NaN", "Precio (US$ al mes)" },
        { 0, "inf", "Precio (US$ al mes)" }, { 0, "1e400", "Precio (US$ al mes)" }, { 2, "-0,5", "Tope de costo (US$ al mes)" },
        { 12, "doce", "Personas como máximo" } };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.text);
        std::vector<QString> values(13, QStringLiteral("0"));
        values[b.field] = QString::fromUtf8(b.text);
        const auto r = PlanEditorDialog::buildBody(plan, QStringLiteral("x"), values);
        EXPECT_FALSE(r.body);
        EXPECT_EQ(r.message, QStringLiteral("Revisa el valor de «") + QString::fromUtf8(b.label) + QStringLiteral("»."));
    }
    // The first bad field in the table's order is named.
    std::vector<QString> two(13, QStringLiteral("0"));
    // The later field is set first on purpose: the message must follow the table, where 3 comes
    // before 12.
    two[12] = QStringLiteral("x");
    two[3] = QStringLiteral("x");
    EXPECT_EQ(PlanEditorDialog::buildBody(plan, QString(), two).message, QStringLiteral("Revisa el valor de «Nivel máximo de modelo (1-3)»."));
}

// One dialog goes through a local refusal, a refusal by the service and a successful save, then a
// second one is cancelled.
TEST_F(PlatformScreenTest, TheEditorSavesInOrderAndTheOverviewLoadsAgain)
{
    open();
    PlanEditorDialog *editor = openEditor(0);
    ASSERT_TRUE(editor);
    EXPECT_EQ(QApplication::focusWidget(), editor->labelField()->lineEdit()) << "it opens in its first field";
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->fields().size(), 13u);
    EXPECT_EQ(editor->labelField()->text(), QStringLiteral("Básico"));
    EXPECT_EQ(editor->fields()[0]->text(), QStringLiteral("9.90"));
    EXPECT_EQ(editor->fields()[4]->text(), QStringLiteral("10"));
    // A bad value: the message and nothing sent.
    type(editor->fields()[4], QStringLiteral("1.5"));
    // Drops the load made by open(), so that the count below covers only the click on save.
    server.clearRequests();
    click(editor->saveButton());
    EXPECT_EQ(editor->errorText(), QStringLiteral("Revisa el valor de «Consultas por minuto»."));
    EXPECT_EQ(server.requestCount(), 0);
    type(editor->fields()[4], QStringLiteral("20"));
    type(editor->fields()[0], QStringLiteral("12,5"));
    // A refusal keeps the dialog and the entries; "Guardar" keeps its text while saving.
    server.on("PUT", "/platform/plans/basico", FakeResponse::error(422, "bad_plan", "El plan no es válido.").after(50ms));
    // The 50 ms delay on the reply leaves time to look at the dialog while it is saving.
    click(editor->saveButton());
    EXPECT_TRUE(editor->isSaving());
    EXPECT_EQ(editor->saveButton()->text(), QStringLiteral("Guardar"));
    // Cancel is off during the save, so the dialog can't be closed that way before the answer
    // arrives.
    EXPECT_FALSE(editor->cancelButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return !editor->isSaving(); }));
    EXPECT_EQ(editor->errorText(), QStringLiteral("El plan no es válido."));
    // The field still holds "12,5" as it was typed. Only the request carries the normalized
    // "12.50".
    EXPECT_EQ(editor->fields()[0]->text(), QStringLiteral("12,5"));
    const auto sent = server.requestsTo("PUT", "/platform/plans/basico");
    ASSERT_EQ(sent.size(), 1u);
    // Only the price and the requests per minute were edited. The rest is restated from the plan,
    // and what it lacked goes out as 0, or "0.00" for the cost cap.
    EXPECT_EQ(sent[0].body,
        QByteArray(R"({"label":"Básico","active":false,"price_usd":"12.50","monthly_tokens":1000000,"monthly_budget_usd":"0.00","max_tier":0,"per_minute":20,"per_day":0,"concurrent":0,"web_searches":0,"documents":0,"file_analyses":0,"voice_minutes":0,"automations":0,"max_members":0})"));

    server.on("PUT", "/platform/plans/basico", FakeResponse::empty(204));
    server.clearRequests();
    click(editor->saveButton());
    // Two requests are expected: the save and then the reload, which only follows a success.
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests()[1].path(), QByteArray("/platform/ai"));
    // The dialog leaves with an animation, so the clock has to advance before the host can be
    // empty.
    settle();
    EXPECT_EQ(host()->dialogs().size(), 0);

    // Cancelling reloads nothing.
    editor = openEditor(1);
    // The earlier pointer belongs to a dialog that is gone, so it is replaced before any further
    // use.
    ASSERT_TRUE(editor);
    server.clearRequests();
    click(editor->cancelButton());
    settle();
    drainEvents();
    EXPECT_EQ(server.requestCount(), 0);
}

// Goes from an unreadable reply to a refusal and then to a good load, all on one screen, to show
// that a retry recovers from either failure.
TEST_F(PlatformScreenTest, AFailedLoadShowsItsTextAndARetryWithoutMascot)
{
    // A 200 whose JSON lacks the required parts counts as a failed load, and having no message
    // from the service it gets the fixed text.
    server.on("GET", "/platform/ai", FakeResponse::json(200, R"({"mode":"test"})"));
    screen = place(new PlatformScreen(*container));
    ASSERT_TRUE(spinUntil([&] { return screen->body() == PlatformScreen::Body::failed; }));
    EXPECT_EQ(screen->failureLabel()->text(), PlatformScreen::loadFailureText);
    server.on("GET", "/platform/ai", FakeResponse::error(403, "forbidden", "No tienes acceso."));
    click(screen->retryButton());
    // Waits for the text and not the body, because the body was already "failed" before this retry
    // and would not tell the two failures apart.
    ASSERT_TRUE(spinUntil([&] { return screen->failureLabel()->text() == QStringLiteral("No tienes acceso."); }));
    server.on("GET", "/platform/ai", FakeResponse::json(200, overview()));
    click(screen->retryButton());
    ASSERT_TRUE(spinUntil([&] { return screen->body() == PlatformScreen::Body::panel; }));
    // The refresh button loads again and the panel stays meanwhile.
    server.on("GET", "/platform/ai", FakeResponse::hanging());
    server.clearRequests();
    click(screen->refreshButton());
    // Makes sure that the reload has really begun; without this wait the panel could be seen
    // before anything had a chance to replace it.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(screen->body(), PlatformScreen::Body::panel);
}

// Guards the cost of long lists: a row must not bring widgets of its own.
TEST_F(PlatformScreenTest, TwoThousandCompaniesAreRowsOfOneView)
{
    QByteArray many = "[";
    for (int i = 0; i < 2000; ++i) {
        if (i)
            many += ',';
        many += usage("c" + QByteArray::number(i), "Empresa " + QByteArray::number(i), "company", "pro");
    }
    many += "]";
    open(overview(true, "[]", "", "[]", many));
    EXPECT_EQ(screen->companyRows()->rowCount(), 2000);
    // With 2000 rows, even one widget per row would go far beyond this limit.
    EXPECT_LT(screen->findChildren<QWidget *>().size(), 120);
    // More than 100 pixels a row, so the view is as tall as its whole content.
    EXPECT_GT(screen->companyRows()->height(), 2000 * 100);
}

} // namespace

// The ledger's client against the stand-in service: the sample ledgers read strictly and add up,
// amounts come in every form, the changes the screens send are accepted and show, and bad bodies
// are refused with a reason in Spanish.
#include "Await.h"
#include "StandinService.h"

#include "core/json/Json.h"
#include "core/network/ApiClient.h"
#include "core/network/ApiFailure.h"
#include "core/state/ProviderContainer.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/Money.h"
#include "core/motion/MotionSettings.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "features/business/presentation/BusinessSummaryScreen.h"
#include "features/business/presentation/Page.h"
#include "features/business/presentation/SaleDialog.h"
#include "features/business/presentation/SalesScreen.h"
#include "core/widgets/AddActionButton.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <set>

using namespace kivo;
using namespace kivo::test;

namespace {

// Exercises the ledger through the typed api, through raw requests and through the real screens,
// all against the service the fixture provides. signIn has to run first in a test: it fills the
// token, the store, the container and the api that the rest relies on, and a later call replaces
// all four. refusal and the raw reads go through client with the token passed by hand, so they can
// send bodies and see amount forms that the typed calls hide. The screens are built from the same
// container as the api, and what they change is checked by reading the service or the widgets
// again.
class Standin : public StandinFixture
{
protected:
    // Signs the sample account in and builds a container that uses its token.
    void signIn(const char *user, const char *password)
    {
        token = tokenOf(standin.login(user, password));
        // The store has to hold the token before the container is built over it, because the api
        // read from that container takes its credentials there.
        tokens = std::make_shared<MemoryTokenStore>(token);
        container = standin.containerFor(tokens);
        api = container->read(businessApiProvider);
    }

    // The failure of a request sent as it is, with the signed-in token.
    ApiFailure refusal(const char *method, const QString &path, const Json &body)
    {
        // Only the text "PUT" selects a put; whatever else is passed as the method goes out as a
        // post. Exceptions other than ApiFailure are not caught and end the test.
        try {
            if (QByteArray(method) == "PUT") {
                await(client->put(path, body, token));
            } else {
                PostOptions options;
                options.body = body;
                options.token = token;
                await(client->post(path, std::move(options)));
            }
        } catch (const ApiFailure &f) {
            return f;
        }
        // Reached only when the service took the body. ADD_FAILURE records the failure without
        // leaving, so the caller still gets an ApiFailure to compare, with a null code and
        // message.
        ADD_FAILURE() << "accepted: " << body.dump();
        return ApiFailure(QString(), QString());
    }

    // A copy for requests made by hand; calling setToken on the store does not change it.
    QString token;
    // Kept so that a test can swap the token under a container that is already built.
    std::shared_ptr<MemoryTokenStore> tokens;
    std::shared_ptr<BusinessApi> api;
};

// Takes any range whose entries have an amount, here both sales and expenses; an empty one gives
// 0.
double sum(const auto &entries)
{
    double total = 0;
    for (const auto &e : entries)
        total += e.amount;
    return total;
}

TEST_F(Standin, EachSampleLedgerReadsStrictlyAndAddsUp)
{
    for (const auto &[user, password] :
        { std::pair { "elena", "elena-demo-2026" }, { "ana", "ana-demo-2026" } }) {
        SCOPED_TRACE(user);
        // Each turn signs in afresh, so the token, the container and the api belong to the account
        // named in the trace.
        signIn(user, password);
        const BusinessSummary summary = await(api->summary());
        const auto sales = await(api->sales());
        const auto expenses = await(api->expenses());
        const auto products = await(api->products());
        // These stop the test instead of merely failing: with empty lists the loops further down
        // would pass without checking anything.
        ASSERT_FALSE(sales.empty());
        ASSERT_FALSE(expenses.empty());
        ASSERT_FALSE(products.empty());

        EXPECT_TRUE(summary.hasData);
        EXPECT_EQ(summary.salesCount, qint64(sales.size()));
        // Compared as formatted text because sums of doubles can differ in the last bit, as 0.1 +
        // 0.2 differs from 0.3, while the amount a user reads has to be the same.
        EXPECT_EQ(formatMoney(summary.salesTotal), formatMoney(sum(sales)));
        EXPECT_EQ(formatMoney(summary.expensesTotal), formatMoney(sum(expenses)));
        EXPECT_EQ(formatMoney(summary.estimatedProfit), formatMoney(sum(sales) - sum(expenses)));
        EXPECT_FALSE(summary.topProducts.empty());
        // Starts at 1 because each product is compared with the one before it. Equal quantities
        // pass, so ties may come in either order.
        for (std::size_t i = 1; i < summary.topProducts.size(); ++i)
            EXPECT_GE(summary.topProducts[i - 1].quantity, summary.topProducts[i].quantity);

        std::vector<Product> low;
        // copy_if keeps the order of the product list, so the comparison below also requires the
        // summary to list its low stock in that order.
        std::copy_if(products.begin(), products.end(), std::back_inserter(low),
            [](const Product &p) { return p.lowStock; });
        EXPECT_FALSE(low.empty());
        EXPECT_EQ(summary.lowStock, low);

        const QDate today = QDate::currentDate();
        for (const Sale &s : sales) {
            // The samples have to move with the clock: sales with fixed days would fail here as
            // soon as the month changes.
            EXPECT_EQ(s.soldOn.month(), today.month());
            EXPECT_LE(s.soldOn, today);
            EXPECT_GE(s.quantity, 1);
        }
        std::set<QString> categories;
        // One expense without a description is enough, so the flag is gathered over the whole list
        // and checked after the loop.
        bool blank = false;
        for (const Expense &e : expenses) {
            categories.insert(e.category);
            blank = blank || e.description.isEmpty();
        }
        EXPECT_TRUE(blank) << "an expense without a description";
        for (const char *c : { "insumos", "renta", "transporte" })
            EXPECT_TRUE(categories.count(QString::fromLatin1(c))) << c;
    }
    // The loop leaves the fixture on its last account, and the two names below are looked for in
    // the first one.
    signIn("elena", "elena-demo-2026");
    const auto products = await(api->products());
    for (const char *name : { "Tarta de queso", "Galletas de avena" })
        EXPECT_TRUE(std::any_of(products.begin(), products.end(), [&](const Product &p) {
            return p.name == QString::fromUtf8(name);
        })) << name;
}

TEST_F(Standin, AmountsArriveAsIntegersRealNumbersAndText)
{
    signIn("ana", "ana-demo-2026");
    // One set is shared by all three endpoints, so each form has to turn up somewhere among them,
    // not in every list. The raw answers are read because a typed entry no longer tells how its
    // amount was written.
    std::set<std::string> kinds;
    const auto collect = [&](const Json &value) {
        // 12 counts as an integer, 12.0 as real, and "12.00" falls through to its type name,
        // "string". A null would enter the set under its own name and break the exact comparison
        // at the end.
        kinds.insert(value.is_number_integer() ? "integer"
                : value.is_number_float()      ? "real"
                                               : value.type_name());
    };
    for (const char *path : { "/business/sales", "/business/expenses" }) {
        const auto answer = await(client->get(QString::fromLatin1(path), token));
        for (const Json &e : answer.value())
            collect(e.at("amount"));
    }
    const auto products = await(client->get(QStringLiteral("/business/products"), token));
    for (const Json &p : products.value())
        collect(p.at("unit_price"));
    EXPECT_EQ(kinds, (std::set<std::string> { "integer", "real", "string" }));
}

TEST_F(Standin, TheChangesTheScreensSendAreAcceptedAndShow)
{
    signIn("elena", "elena-demo-2026");
    // Taken once, so that the sales, the expense and the check of the day all use the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const auto before = await(api->sales());
    const Product cake = await(api->products()).at(0);
    // The first sale takes two units, so fewer in stock would make the steps after it meaningless.
    ASSERT_GE(cake.stock, 2);

    // A sale of a product without an amount: the price times the quantity.
    await(api->addSale(std::nullopt, QString(), cake.id, 2, now));
    auto sales = await(api->sales());
    ASSERT_EQ(sales.size(), before.size() + 1);
    // The sale was sent with an empty description and takes the product's name. front() counts on
    // the newest sale coming first.
    EXPECT_EQ(sales.front().description, cake.name);
    EXPECT_EQ(formatMoney(sales.front().amount), formatMoney(cake.unitPrice * 2));
    EXPECT_EQ(sales.front().soldOn, now.date());
    // Index 0 is read again, so this counts on the product list keeping its order while stock
    // changes: from 10 units, 8 have to be left.
    EXPECT_EQ(await(api->products()).at(0).stock, cake.stock - 2);
    EXPECT_EQ(await(api->summary()).salesCount, qint64(sales.size()));

    await(api->addSale(12.5, QStringLiteral("Encargo especial"), std::nullopt, 1, now));
    sales = await(api->sales());
    // 12.5 has an exact binary form, so plain equality works here without going through
    // formatMoney.
    EXPECT_EQ(sales.front().amount, 12.5);
    await(api->deleteSale(sales.front().id));
    // Both ids come from the list read before either deletion, where front() is the special order
    // and at(1) the product sale. In a list read after the first deletion the product sale would
    // be at the front.
    await(api->deleteSale(sales.at(1).id));
    EXPECT_EQ(await(api->sales()).size(), before.size());
    // Deleting the product sale has to give its two units back.
    EXPECT_EQ(await(api->products()).at(0).stock, cake.stock);

    const auto expenses = await(api->expenses());
    await(api->addExpense(QStringLiteral("transporte"), QString(), now, 9.5));
    const auto more = await(api->expenses());
    ASSERT_EQ(more.size(), expenses.size() + 1);
    EXPECT_EQ(more.front().category, QStringLiteral("transporte"));
    EXPECT_TRUE(more.front().description.isEmpty());
    EXPECT_EQ(more.front().amount, 9.5);
    await(api->deleteExpense(more.front().id));
    EXPECT_EQ(await(api->expenses()).size(), expenses.size());

    // Without an id saveProduct creates a product; the later call with an id changes that one. The
    // last three arguments are price, stock and threshold: 12 units against 4 are not low, 3
    // against 4 are.
    await(api->saveProduct(std::nullopt, QStringLiteral("Magdalenas de naranja"), 2.75, 12, 4));
    auto products = await(api->products());
    // A new product is expected at the end of the list, whereas sales and expenses put the newest
    // first.
    const Product added = products.back();
    EXPECT_EQ(added.name, QStringLiteral("Magdalenas de naranja"));
    EXPECT_EQ(added.unitPrice, 2.75);
    EXPECT_FALSE(added.lowStock);
    await(api->saveProduct(added.id, added.name, 1234.5, 3, 4));
    products = await(api->products());
    EXPECT_EQ(products.back().unitPrice, 1234.5);
    EXPECT_TRUE(products.back().lowStock);
    const auto low = await(api->summary()).lowStock;
    EXPECT_TRUE(std::any_of(low.begin(), low.end(), [&](const Product &p) { return p.id == added.id; }));
    await(api->archiveProduct(added.id));
    products = await(api->products());
    // Searched by id, because once the product is archived the last entry is a different one.
    EXPECT_TRUE(
        std::none_of(products.begin(), products.end(), [&](const Product &p) { return p.id == added.id; }));
}

TEST_F(Standin, BadBodiesAreRefusedWithAReasonInSpanish)
{
    signIn("elena", "elena-demo-2026");
    const std::string today = dateToWire(QDate::currentDate()).toStdString();
    // Starts from a complete body, so that each bad case differs from it in one point. A null in
    // the changes erases the key, so an amount of null sends a body with no amount at all; other
    // values replace their key or add it, as product_id does below.
    const auto sale = [&](Json changes) {
        Json body
            = { { "description", "Tarta" }, { "quantity", 1 }, { "amount", "12.50" }, { "sold_on", today } };
        for (const auto &[k, v] : changes.items()) {
            if (v.is_null())
                body.erase(k);
            else
                body[k] = v;
        }
        return body;
    };
    // The quantity has to be a JSON integer, so both 2.0 and "2" are refused. Amounts travel with
    // a point and at most two decimals: "12,50" and "1.234" fail, so the comma typed in a form has
    // to be converted before sending. A name of one space counts as blank, and a list is no body
    // at all.
    const std::vector<std::pair<QString, Json>> bad {
        { "/business/sales", sale({ { "quantity", 0 } }) },
        { "/business/sales", sale({ { "quantity", 2.0 } }) },
        { "/business/sales", sale({ { "quantity", "2" } }) },
        { "/business/sales", sale({ { "amount", "12,50" } }) },
        { "/business/sales", sale({ { "amount", "-3.00" } }) },
        { "/business/sales", sale({ { "amount", nullptr } }) },
        { "/business/sales", sale({ { "description", nullptr } }) },
        { "/business/sales", sale({ { "sold_on", "05/03/2026" } }) },
        { "/business/expenses",
            Json { { "category", "" }, { "description", "" }, { "amount", "1.00" }, { "spent_on", today } } },
        { "/business/expenses",
            Json { { "category", "renta" }, { "description", "" }, { "amount", "caro" },
                { "spent_on", today } } },
        { "/business/products",
            Json { { "name", "Pan" }, { "unit_price", "1.234" }, { "stock", 1 },
                { "low_stock_threshold", 0 } } },
        { "/business/products",
            Json {
                { "name", " " }, { "unit_price", "1.00" }, { "stock", 1 }, { "low_stock_threshold", 0 } } },
        { "/business/products",
            Json { { "name", "Pan" }, { "unit_price", "1.00" }, { "stock", -1 },
                { "low_stock_threshold", 0 } } },
        { "/business/products", Json::array() },
    };
    for (const auto &[path, body] : bad) {
        SCOPED_TRACE(path.toStdString() + " " + body.dump());
        const ApiFailure f = refusal("POST", path, body);
        EXPECT_EQ(f.code(), QStringLiteral("invalid_data"));
        EXPECT_FALSE(f.message().isEmpty());
    }
    EXPECT_EQ(refusal("POST", "/business/sales", sale({ { "amount", nullptr } })).message(),
        QStringLiteral("Indica qué vendiste y el importe."));
    // The rest of the body is complete, so the unknown product has to be reported as not_found and
    // not as invalid_data.
    EXPECT_EQ(refusal("POST", "/business/sales", sale({ { "product_id", "p-nadie" } })).code(),
        QStringLiteral("not_found"));
    EXPECT_EQ(refusal("PUT", "/business/products/p-nadie",
                  Json { { "name", "Pan" }, { "unit_price", "1.00" }, { "stock", 1 },
                      { "low_stock_threshold", 0 } })
                  .code(),
        QStringLiteral("not_found"));
    EXPECT_EQ(await(api->sales()).size(), await(api->summary()).salesCount) << "nothing was recorded";
}

TEST_F(Standin, OnlyAccountsThatKeepTheLedgerReachIt)
{
    signIn("carla", "carla-demo-2026");
    try {
        // The sign-in itself succeeds for this account; it is the ledger that turns it away. A
        // call that throws skips ADD_FAILURE and is judged in the catch.
        await(api->summary());
        ADD_FAILURE() << "no failure";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("forbidden"));
    }
    // The api was built before this change, so the next request has to take its token from the
    // store at the time it is sent.
    tokens->setToken(QStringLiteral("not-a-session"));
    try {
        await(api->sales());
        ADD_FAILURE() << "no failure";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.code(), QStringLiteral("not_authenticated"));
    }
}

} // namespace

// The summary and the sales page side by side, as a signed-in owner sees them: the summary shows the
// service's totals in the Spanish form, and a sale registered in the dialog raises "Ventas (n)" once
// the ledger has reloaded. KIVO_LEDGER_SHOTS names a folder for pictures of before and after.
TEST_F(Standin, ASaleRegisteredInTheDialogRaisesTheMonthsCount)
{
    ScopedMotionSettings motion(true);
    for (const auto &[user, password] :
        { std::pair { "elena", "elena-demo-2026" }, { "ana", "ana-demo-2026" } }) {
        SCOPED_TRACE(user);
        signIn(user, password);
        // Read before the screens exist; the figures expected later are all derived from it, so
        // the test holds no fixed totals.
        const BusinessSummary before = await(api->summary());
        // Declared inside the loop so that the window and its screens are gone before the next
        // signIn replaces the container they were built from.
        QWidget root;
        auto *row = new QHBoxLayout(&root);
        row->setContentsMargins(0, 0, 0, 0);
        auto *summary = new BusinessSummaryScreen(*container);
        auto *sales = new SalesScreen(*container);
        row->addWidget(summary, 1);
        row->addWidget(sales, 1);
        root.resize(1200, 800);
        root.show();
        // Gives a null string while the summary shows anything else, which never equals the
        // awaited label, so the wait goes on. The figure is looked up on each call because a
        // reload may replace the content.
        auto salesLabel = [&]() -> QString {
            if (summary->showing() != BusinessSummaryScreen::Showing::summary)
                return QString();
            auto *figure = summary->content()->findChild<QWidget *>(QStringLiteral("salesFigure"));
            return figure->findChild<QLabel *>(QStringLiteral("figureLabel"))->text();
        };
        const QString counted = QStringLiteral("Ventas (%1)");
        ASSERT_TRUE(spinUntil([&] { return salesLabel() == counted.arg(before.salesCount); }));
        auto *figure = summary->content()->findChild<QWidget *>(QStringLiteral("salesFigure"));
        EXPECT_EQ(figure->findChild<QLabel *>(QStringLiteral("figureAmount"))->text(), formatMoney(before.salesTotal));
        // The sales page loads separately from the summary, so its rows are awaited before its
        // button is clicked.
        ASSERT_TRUE(spinUntil([&] { return sales->page()->showing() == ledger::Page::Showing::rows; }));
        const QString shots = qEnvironmentVariable("KIVO_LEDGER_SHOTS");
        if (!shots.isEmpty())
            root.grab().save(QDir(shots).filePath(QString::fromLatin1(user) + QStringLiteral("-before.png")));

        QTest::mouseClick(sales->page()->addButton(), Qt::LeftButton);
        ledger::SaleDialog *dialog = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            // Assigns and tests in one step: the cast gives null while no dialog is open or
            // another kind is on top, and the wait continues until a sale dialog appears.
            return (dialog = qobject_cast<ledger::SaleDialog *>(DialogHost::of(&root)->topDialog())) != nullptr;
        }));
        QTest::keyClicks(dialog->descriptionField()->lineEdit(), QStringLiteral("Pedido de prueba"));
        // Typed with the decimal comma; the total checked at the end has to rise by exactly 12.5.
        QTest::keyClicks(dialog->amountField()->lineEdit(), QStringLiteral("12,50"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return DialogHost::of(&root)->topDialog() == nullptr; }));
        // The dialog closing does not mean the ledger has reloaded, so the new count needs a wait
        // of its own.
        ASSERT_TRUE(spinUntil([&] { return salesLabel() == counted.arg(before.salesCount + 1); }));
        EXPECT_EQ(summary->content()->findChild<QWidget *>(QStringLiteral("salesFigure"))
                      ->findChild<QLabel *>(QStringLiteral("figureAmount"))
                      ->text(),
            formatMoney(before.salesTotal + 12.5));
        ASSERT_TRUE(spinUntil([&] { return sales->page()->rowList() && sales->page()->showing() == ledger::Page::Showing::rows; }));
        if (!shots.isEmpty())
            root.grab().save(QDir(shots).filePath(QString::fromLatin1(user) + QStringLiteral("-after.png")));
    }
}

/*
 * Renders the business summary, the sales, expenses and products lists, and their dialogs, each in
 * several states and at two window widths. A Scene replaces the four business queries with canned
 * ones that return a value, stay pending or throw, and swaps in a token store that holds a save
 * open. List screens share one template, while the dialog pages open a dialog through the screen,
 * fill its fields and click save. Each combination gets a new scene that lives until its capture,
 * so no input leaks into the next picture.
 */
#include "Gallery.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/ApiFailure.h"
#include "core/state/ProviderContainer.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/presentation/BusinessSummaryScreen.h"
#include "features/business/presentation/ExpenseDialog.h"
#include "features/business/presentation/ExpensesScreen.h"
#include "features/business/presentation/Page.h"
#include "features/business/presentation/ProductDialog.h"
#include "features/business/presentation/ProductsScreen.h"
#include "features/business/presentation/RowList.h"
#include "features/business/presentation/RowCard.h"
#include "features/business/presentation/SaleDialog.h"
#include "features/business/presentation/SalesScreen.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// A token store that never answers: a save stays on its way for the picture.
class WaitingTokens final : public TokenStore
{
public:
    QCoro::Task<std::optional<QString>> read() override
    {
        // The pages advance time by a few hundred milliseconds at most, so a caller waiting for
        // this token gets no further before the capture.
        co_await Scheduler::current().sleep(24h);
        co_return QStringLiteral("tok");
    }
    // Writing and clearing finish at once and keep nothing; read() does not reflect them.
    QCoro::Task<> write(QString) override { co_return; }
    QCoro::Task<> clear() override { co_return; }
};

// What a canned query does: return its value, stay pending or throw.
enum class Load { data, loading, failed };

// Builds an override whose factory acts out the given load. The value matters only for Load::data
// in practice, since a failed query throws first and a loading one sleeps past the capture. The
// captures live in the lambda object and not in the coroutine frame, so the factory has to stay
// alive while a query sleeps.
template<typename T>
Override query(const QueryProvider<T> &provider, Load load, T value)
{
    return overrideWith(provider, typename QueryProvider<T>::Factory([load, value](Ref) -> QCoro::Task<T> {
        if (load == Load::loading)
            co_await Scheduler::current().sleep(24h);
        if (load == Load::failed)
            throw ApiFailure(QStringLiteral("server_unavailable"),
                QStringLiteral("No se pudo conectar con el servidor. Revisa tu conexión."));
        co_return value;
    }));
}

// The low flag is taken as given and not worked out from stock and threshold, so sample rows must
// keep the three in step. Names are read as UTF-8 so that accents survive; ids are plain Latin-1.
Product product(const char *id, const char *name, double price, qint64 stock, qint64 threshold, bool low)
{
    return { QString::fromLatin1(id), QString::fromUtf8(name), price, stock, threshold, low };
}

std::vector<Product> sampleProducts()
{
    // Two products are low, p2 with 2 in stock against a threshold of 5 and p5 with 1 against 3.
    // The fourth has a threshold of 0 and a name meant to overflow its row.
    return {
        product("p1", "Tarta de queso", 18.5, 6, 3, false),
        product("p2", "Galletas de avena", 4.2, 2, 5, true),
        product("p3", "Pan de masa madre", 3.8, 14, 4, false),
        product("p4", "Brownie de chocolate con nueces y un nombre muy largo que no cabe en la fila", 2.75, 20,
            0, false),
        product("p5", "Empanada de pollo", 2.5, 1, 3, true),
    };
}

std::vector<Sale> sampleSales()
{
    std::vector<Sale> sales;
    const char *names[] = { "Tarta de queso", "Galletas de avena", "Pedido para cumpleaños", "Pan de masa madre",
        "Café y brownie", "Caja de galletas" };
    // Remainders of i vary the rows without random numbers, so every run gives the same picture.
    // For i = 7 the row is s7, "Galletas de avena", quantity 4, amount 12.5 * 3 + 0.35 = 37.85,
    // dated 7 March. The remainder by 13 keeps the day between 14 and 2; the last row, i = 13,
    // falls on 14 March again, so the rows are not strictly in date order.
    for (int i = 0; i < 14; ++i)
        sales.push_back({ QStringLiteral("s%1").arg(i), QString::fromUtf8(names[i % 6]), qint64(1 + i % 4),
            12.5 * (1 + i % 5) + (i % 3) * 0.35, QDate(2026, 3, 14 - i % 13) });
    return sales;
}

std::vector<Expense> sampleExpenses()
{
    // Not in date order, and e3 has an empty description, so the row without one is pictured too.
    return {
        { QStringLiteral("e1"), QStringLiteral("insumos"), QStringLiteral("Harina, azúcar y mantequilla"), 86.4,
            QDate(2026, 3, 12) },
        { QStringLiteral("e2"), QStringLiteral("renta"), QStringLiteral("Local de marzo"), 450, QDate(2026, 3, 1) },
        { QStringLiteral("e3"), QStringLiteral("transporte"), QString(), 12.0, QDate(2026, 3, 9) },
        { QStringLiteral("e4"), QStringLiteral("insumos"), QStringLiteral("Cajas para llevar"), 23.9,
            QDate(2026, 3, 5) },
    };
}

// Derives the expenses so that sales minus expenses gives the profit: 380.25 leaves 1234.5 -
// 380.25 = 854.25, and -42 gives 1276.5. Without data the totals are zero and the profit argument
// is ignored.
BusinessSummary sampleSummary(double profit, bool hasData)
{
    BusinessSummary s;
    s.salesTotal = hasData ? 1234.5 : 0;
    s.salesCount = hasData ? 42 : 0;
    s.expensesTotal = hasData ? 1234.5 - profit : 0;
    s.estimatedProfit = hasData ? profit : 0;
    if (hasData)
        s.topProducts = { { 150, QStringLiteral("Tarta de queso"), 3 }, { 84, QStringLiteral("Galletas de avena"), 20 },
            { 45.6, QStringLiteral("Pan de masa madre"), 12 } };
    // Filled even without data, which is what the "no_data_low_stock" picture shows.
    s.lowStock = { product("p2", "Galletas de avena", 4.2, 2, 5, true),
        product("p5", "Empanada de pollo", 2.5, 1, 3, true) };
    s.hasData = hasData;
    return s;
}

// Owns the container that the screens are given by reference, so it must outlive the capture. All
// four queries share one load; empty affects the three lists and leaves the summary alone.
struct Scene
{
    explicit Scene(Load load = Load::data, bool empty = false, BusinessSummary summary = sampleSummary(380.25, true))
    {
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(std::make_shared<WaitingTokens>())),
            query(businessSummaryProvider, load, summary),
            query(salesProvider, load, empty ? std::vector<Sale>() : sampleSales()),
            query(expensesProvider, load, empty ? std::vector<Expense>() : sampleExpenses()),
            query(productsProvider, load, empty ? std::vector<Product>() : sampleProducts()),
        });
    }
    // Takes a view built without a parent and makes it the window's child, so Qt deletes it along
    // with the window. The container is attached before the view goes in, and show() comes last,
    // once the layout is complete.
    QWidget *window(gallery::Context &g, QSize size, QWidget *view)
    {
        QWidget *w = g.window(size);
        container->attachTo(w);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        view->setParent(w);
        l->addWidget(view);
        w->show();
        return w;
    }
    std::unique_ptr<ProviderContainer> container;
};

const QSize wide(1200, 760);
const QSize narrow(390, 760);

// Gives names such as "rows_1200". Only the width goes in, so two sizes of equal width would
// produce the same name.
QString sized(const char *name, QSize size)
{
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(size.width());
}

// Captures four states at both sizes for any screen that can be built from a container alone. The
// empty flag is false for "loading" and "failed" because no list is delivered in either.
template<typename Screen>
void listPage(gallery::Context &g)
{
    for (QSize size : { wide, narrow }) {
        const struct
        {
            const char *name;
            Load load;
            bool empty;
        } states[] = { { "rows", Load::data, false }, { "empty", Load::data, true },
            { "loading", Load::loading, false }, { "failed", Load::failed, false } };
        for (const auto &s : states) {
            Scene scene(s.load, s.empty);
            QWidget *w = scene.window(g, size, new Screen(*scene.container));
            g.advance(400ms);
            g.capture(sized(s.name, size), w);
        }
    }
}

// Opens the screen's dialog with its add button and lets it come in.
QWidget *openDialog(gallery::Context &g, ledger::Page *page)
{
    page->addButton()->click();
    g.advance(300ms);
    // Returned as a plain widget. Callers cast it with static_cast, which checks nothing, so the
    // page's add button must open the very dialog type they name.
    return DialogHost::of(page)->topDialog();
}

// Replaces the whole text. Qt's setText emits textChanged but not textEdited, so only handlers of
// the former notice it.
void type(KivoTextField *field, const QString &text)
{
    field->lineEdit()->setText(text);
}

} // namespace

KIVO_GALLERY_PAGE("business_summary")
{
    // The summaries for "loading" and "failed" stay empty because those queries deliver no value
    // before the capture.
    const struct
    {
        const char *name;
        Load load;
        BusinessSummary summary;
    } states[] = {
        { "data", Load::data, sampleSummary(380.25, true) },
        { "negative_profit", Load::data, sampleSummary(-42, true) },
        { "no_data_low_stock", Load::data, sampleSummary(0, false) },
        { "loading", Load::loading, {} },
        { "failed", Load::failed, {} },
    };
    for (QSize size : { wide, narrow })
        for (const auto &s : states) {
            Scene scene(s.load, false, s.summary);
            QWidget *w = scene.window(g, size, new BusinessSummaryScreen(*scene.container));
            g.advance(400ms);
            g.capture(sized(s.name, size), w);
        }
}

// This page and the two after it differ only in the screen type; the states and picture names come
// from listPage.
KIVO_GALLERY_PAGE("business_sales")
{
    listPage<SalesScreen>(g);
}

KIVO_GALLERY_PAGE("business_expenses")
{
    listPage<ExpensesScreen>(g);
}

KIVO_GALLERY_PAGE("business_products")
{
    listPage<ProductsScreen>(g);
}

KIVO_GALLERY_PAGE("business_sale_dialog")
{
    for (QSize size : { wide, narrow }) {
        for (const char *state : { "idle", "check", "saving", "product" }) {
            Scene scene;
            auto *screen = new SalesScreen(*scene.container);
            QWidget *w = scene.window(g, size, screen);
            g.advance(100ms);
            // Opened from the screen's own add button, so the dialog is wired up as the screen
            // does it.
            auto *dialog = static_cast<ledger::SaleDialog *>(openDialog(g, screen->page()));
            const QString which = QString::fromLatin1(state);
            // "1.2.3" has two decimal points and is no number, so the picture shows how the dialog
            // takes a save with a bad amount. The quantity stays as the dialog opened it.
            if (which == QLatin1String("check")) {
                type(dialog->descriptionField(), QStringLiteral("Tarta"));
                type(dialog->amountField(), QStringLiteral("1.2.3"));
                dialog->saveButton()->click();
            } else if (which == QLatin1String("saving")) {
                // The amount is typed with a decimal comma. The scene's token store then keeps the
                // save open while the picture is taken.
                type(dialog->descriptionField(), QStringLiteral("Pedido para cumpleaños"));
                type(dialog->quantityField(), QStringLiteral("2"));
                type(dialog->amountField(), QStringLiteral("45,50"));
                dialog->saveButton()->click();
            } else if (which == QLatin1String("product")) {
                // Indexes count from zero, so this picks the third entry of the product box.
                // Description and amount are not typed here, so the picture shows what they hold
                // after the choice.
                dialog->productField()->setCurrentIndex(2);
                type(dialog->quantityField(), QStringLiteral("3"));
            }
            g.advance(100ms);
            g.capture(sized(state, size), w);
        }
    }
}

KIVO_GALLERY_PAGE("business_expense_dialog")
{
    for (QSize size : { wide, narrow }) {
        for (const char *state : { "idle", "check", "saving" }) {
            Scene scene;
            auto *screen = new ExpensesScreen(*scene.container);
            QWidget *w = scene.window(g, size, screen);
            g.advance(100ms);
            auto *dialog = static_cast<ledger::ExpenseDialog *>(openDialog(g, screen->page()));
            const QString which = QString::fromLatin1(state);
            // Saves with only a description typed; category and amount stay as opened.
            if (which == QLatin1String("check")) {
                type(dialog->descriptionField(), QStringLiteral("Harina"));
                dialog->saveButton()->click();
            } else if (which == QLatin1String("saving")) {
                // Leaves the description alone, so the save goes out with just a category and an
                // amount.
                type(dialog->categoryField(), QStringLiteral("insumos"));
                type(dialog->amountField(), QStringLiteral("86,40"));
                dialog->saveButton()->click();
            }
            g.advance(100ms);
            g.capture(sized(state, size), w);
        }
    }
}

KIVO_GALLERY_PAGE("business_product_dialog")
{
    for (QSize size : { wide, narrow }) {
        for (const char *state : { "idle", "check", "saving", "edit" }) {
            Scene scene;
            auto *screen = new ProductsScreen(*scene.container);
            QWidget *w = scene.window(g, size, screen);
            g.advance(100ms);
            const QString which = QString::fromLatin1(state);
            // Set on two paths: "edit" taps a card, the other states use the add button. After
            // "edit" nothing is typed, so the dialog is pictured as it opened.
            ledger::ProductDialog *dialog = nullptr;
            if (which == QLatin1String("edit")) {
                // A tap on the first product's card.
                auto *card = screen->page()->rowList()->cardFor(0);
                // The events go straight to the card, without hit testing, so it must already
                // exist; the scene's default load supplies the products. The press lists the left
                // button as held, while the release lists none, since Qt reports the buttons still
                // down after the event. sendEvent delivers at once and does not take ownership, so
                // both can live on the stack.
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(card, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20),
                    card->mapToGlobal(QPointF(20, 20)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(card, &release);
                // The same wait as in openDialog, which this path does not go through.
                g.advance(300ms);
                dialog = static_cast<ledger::ProductDialog *>(DialogHost::of(w)->topDialog());
            } else {
                dialog = static_cast<ledger::ProductDialog *>(openDialog(g, screen->page()));
            }
            // The stock field is left as opened here, and the price has three digits after its
            // point, unlike "1,20" in the saving state.
            if (which == QLatin1String("check")) {
                type(dialog->nameField(), QStringLiteral("Rosquillas"));
                type(dialog->priceField(), QStringLiteral("0.500"));
                dialog->saveButton()->click();
            } else if (which == QLatin1String("saving")) {
                type(dialog->nameField(), QStringLiteral("Rosquillas"));
                type(dialog->priceField(), QStringLiteral("1,20"));
                type(dialog->stockField(), QStringLiteral("24"));
                dialog->saveButton()->click();
            }
            g.advance(100ms);
            g.capture(sized(state, size), w);
        }
    }
}

// The ledger's screens and dialogs, driven with real keys and clicks against the fake service.
#include "PixelCount.h"
#include "LedgerScreensHarness.h"
#include "PaintedTexts.h"
#include "TextLines.h"

#include "core/async/Launch.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/FormDialog.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/PlainLabel.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/presentation/BusinessSummaryScreen.h"
#include "features/business/presentation/CardFrame.h"
#include "features/business/presentation/ExpenseDialog.h"
#include "features/business/presentation/ExpensesScreen.h"
#include "features/business/presentation/Page.h"
#include "features/business/presentation/ProductDialog.h"
#include "features/business/presentation/ProductsScreen.h"
#include "features/business/presentation/RowCard.h"
#include "features/business/presentation/RowList.h"
#include "features/business/presentation/SaleDialog.h"
#include "features/business/presentation/SalesScreen.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"
#include "features/session/application/SessionEnd.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// The second id holds a slash, so requests about it must carry p%2F2. Its price is a number where
// the first one's is a string, and its stock of 2 under a threshold of 5 makes row 1 the low-stock
// row.
const QByteArray productsJson = R"([
 {"id":"p1","name":"Tarta de queso","unit_price":"18.50","stock":6,"low_stock_threshold":3,"low_stock":false},
 {"id":"p/2","name":"Galletas de avena","unit_price":1234.5,"stock":2,"low_stock_threshold":5,"low_stock":true}
])";
// The second sale's moment, 23:30 at -05:00, is already 04:30 on 2 March in UTC. Its row has to
// say 1/3/2026, the day as written.
const QByteArray salesJson = R"([
 {"id":"s/1","description":"Tarta de queso","quantity":2,"amount":"37.00","sold_on":"2026-03-05"},
 {"id":"s2","description":"Galletas","quantity":1,"amount":4,"sold_on":"2026-03-01T23:30:00-05:00"}
])";
// The second expense has an empty description, for the row that shows nothing but its day.
const QByteArray expensesJson = R"([
 {"id":"e1","category":"insumos","description":"Harina","amount":"86.40","spent_on":"2026-03-02"},
 {"id":"e2","category":"transporte","description":"","amount":12,"spent_on":"2026-03-09"}
])";

// The profit is spliced in as raw JSON, so the caller chooses its form: -42 gives a number, and a
// value with its own quotes gives a string. The low-stock argument must likewise be a complete
// array.
QByteArray summaryJson(const QByteArray &profit, bool hasData, const QByteArray &lowStock = "[]")
{
    return R"({"sales_total":"1234.50","sales_count":3,"expenses_total":100,"estimated_profit":)" + profit
        + R"(,"top_products":[{"amount":"150.00","name":"Tarta de queso","quantity":3}],"low_stock":)" + lowStock
        + R"(,"has_data":)" + (hasData ? "true" : "false") + "}";
}

// Sets the answers most tests share. A test that needs another answer for one path calls on()
// again afterwards, so this has to come first. The summary has no route here; the tests that show
// it add their own.
void serveLedger(FakeHttpServer &server)
{
    server.on("GET", "/business/products", FakeResponse::json(200, productsJson));
    server.on("GET", "/business/sales", FakeResponse::json(200, salesJson));
    server.on("GET", "/business/expenses", FakeResponse::json(200, expensesJson));
    server.on("POST", "/business/*", FakeResponse::json(201, "{}"));
    server.on("PUT", "/business/*", FakeResponse::json(200, "{}"));
    server.on("DELETE", "/business/*", FakeResponse::empty(204));
}

// Finds the page by its type anywhere below the screen. It is meant for the three list screens;
// the summary is read through its own accessors.
ledger::Page *pageOf(QWidget *screen)
{
    return screen->findChild<ledger::Page *>();
}

// A failed ASSERT leaves this helper but not the test that called it, so after a timeout the test
// goes on and its later checks may fail as well.
void waitShowing(ledger::Page *page, ledger::Page::Showing what)
{
    ASSERT_TRUE(spinUntil([&] { return page->showing() == what; }));
}

// The point is taken from the widget's current size, so the widget must have been laid out before
// the click.
void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Types text key by key; characters beyond ASCII arrive as a key event carrying their text.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        // The char form of keyClick covers ASCII only. A letter such as ñ goes as an unknown key
        // that carries its text, and a line edit inserts it by that text.
        if (ch.unicode() < 128) {
            QTest::keyClick(w, char(ch.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Replaces the field's text by typing, as a user would.
void retype(KivoTextField *field, const QString &text)
{
    QLineEdit *edit = field->lineEdit();
    // Selecting all and deleting goes through key events like the typing itself, so whatever
    // filter the field has applies to the new text. An empty text leaves the field cleared, which
    // the tests use to remove a default value.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}

// Presses the page's add button and waits for a dialog of type D on top. It returns a value, so it
// can only use EXPECT and not ASSERT; after a timeout it returns null and the caller has to stop.
template<typename D>
D *openWith(LedgerHarness &h, ledger::Page *page)
{
    click(page->addButton());
    D *dialog = nullptr;
    // The assignment inside the condition is what fills the result: it stays null while no dialog,
    // or one of another type, is on top.
    EXPECT_TRUE(spinUntil([&] { return (dialog = qobject_cast<D *>(h.topDialog())) != nullptr; }));
    return dialog;
}

// Waits until the dialog has closed or has left its saving state.
void settle(LedgerHarness &h, ledger::LedgerDialog *dialog)
{
    // The dialog may be deleted while events run. The guarded pointer then turns null and is
    // tested first, so isSaving() is never asked of a deleted dialog.
    QPointer<ledger::LedgerDialog> d(dialog);
    ASSERT_TRUE(spinUntil([&] { return !d || h.topDialog() != d || !d->isSaving(); }));
}

// Gives an empty body when nothing was sent. The expected bodies are all non-empty JSON, so a
// request that never went out fails the comparison instead of crashing on back().
QByteArray lastBody(LedgerHarness &h, const QByteArray &method, const QByteArray &path)
{
    const auto sent = h.server.requestsTo(method, path);
    return sent.empty() ? QByteArray() : sent.back().body;
}

} // namespace

// Letters with tails keep them in the ledger's rows: a sale's, an expense's and a low-stock
// product's title and subtitle each take their font's whole height, nothing clipped off.
TEST(LedgerScreensTest, TheRowsPaintEveryLineWhole)
{
    struct Case
    {
        const char *title;
        const char *subtitle;
        bool warn;
    };
    for (const Case c : { Case { "Pedido para cumpleaños", "12/3/2026 · 3 u.", false },
             Case { "Transporte y gasolina", "5/3/2026 · Viaje a Segovia, ida y vuelta", false },
             Case { "Galletas de jengibre", "Stock bajo: quedan 2", true } }) {
        ledger::RowCard card;
        // A card on its own has no list to size it, so it gets the height the list uses; the
        // clipping being checked depends on exactly that height.
        card.resize(600, ledger::RowList::cardHeight);
        ledger::Row row;
        row.title = QString::fromUtf8(c.title);
        row.subtitle = QString::fromUtf8(c.subtitle);
        row.amount = QStringLiteral("12,50");
        row.warn = c.warn;
        card.show(0, row);
        const TextLines text(&card);
        // Counts the painted lines that hold the title or the subtitle. Without it, a text that
        // was missing or shortened would pass, since the loop would simply find nothing cut.
        int shown = 0;
        for (const TextLines::Line &l : text.lines()) {
            shown += l.text.contains(row.title) || l.text.contains(row.subtitle);
            EXPECT_EQ(l.cut(), 0) << l.text.toStdString() << " line " << l.line.top() << ".." << l.line.bottom()
                                  << " clip " << l.clip.top() << ".." << l.clip.bottom();
        }
        EXPECT_EQ(shown, 2) << c.title;
    }
}

// A card's frame painted from its straight parts and pictures of its corners is the antialiased
// rounded rectangle it stands for, over a background of every colour, at several sizes, radii,
// colours, places and pixel ratios: the straight parts pixel for pixel, the corners' edge within a
// level or two of each colour (a picture blends its pixels with Qt's rounding for pictures, the path
// with its rounding for spans). Where it falls back to the whole path it is that path exactly.
TEST(LedgerScreensTest, ACardFrameInPiecesIsTheRoundedRectangle)
{
    // Tolerance 0 goes with the cases that must equal the whole path exactly: a card too small for
    // its corners, a ratio of one and a half, and translucent colours. The others may differ by a
    // level or two, and only in the corners. The 28 and 27 pixel cards lie on either side of the
    // size limit for a radius of 12.
    const struct
    {
        const char *name;
        QSize size;
        int radius;
        QRgb fill, border;
        QPoint at;
        qreal ratio;
        int tolerance; // in levels of a colour, on the corners' pixels only
        QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    } cases[] = {
        { "a light card", { 600, 72 }, 12, 0xFFF8F5FF, 0xFFE2D8F5, { 0, 0 }, 1, 1 },
        { "a dark card, off the corner", { 1160, 72 }, 12, 0xFF1B1530, 0xFF31294B, { 3, 5 }, 1, 1 },
        { "a focused, pressed card", { 390, 72 }, 12, 0xFFE5D9F9, 0xFF9333EA, { 1, 2 }, 1, 1 },
        { "just room for the corners", { 28, 28 }, 12, 0xFFF8F5FF, 0xFF5B5170, { 2, 2 }, 1, 1 },
        { "too small for them", { 27, 40 }, 12, 0xFFF8F5FF, 0xFF5B5170, { 2, 2 }, 1, 0 },
        { "a smaller radius", { 300, 90 }, 6, 0xFF00FF00, 0xFFFF0000, { 4, 1 }, 1, 1 },
        { "twice the pixels", { 600, 72 }, 12, 0xFFF8F5FF, 0xFFE2D8F5, { 1, 1 }, 2, 1 },
        { "one and a half", { 200, 72 }, 12, 0xFFF8F5FF, 0xFFE2D8F5, { 1, 1 }, 1.5, 0 },
        { "a translucent fill", { 200, 72 }, 12, 0x80F8F5FF, 0xFFE2D8F5, { 0, 0 }, 1, 0 },
        { "a translucent border", { 200, 72 }, 12, 0xFFF8F5FF, 0x40E2D8F5, { 0, 0 }, 1, 0 },
        { "on an opaque window's pixels", { 600, 72 }, 12, 0xFFF8F5FF, 0xFFE2D8F5, { 2, 3 }, 1, 2, QImage::Format_RGB32 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Ten pixels more than the card each way, with the card at most five from the edge, so
        // paint that strays past the card also lands inside the compared image.
        const QSize logical = c.size + QSize(10, 10);
        QImage background(logical * c.ratio, c.format);
        // The colour changes from pixel to pixel and wraps at 256, so blending at the edges is
        // tried over many colours. A flat background could hide an error that happens to vanish on
        // that one colour.
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
        // Set after the fill, which counts in device pixels, and before the copies, so that both
        // images carry the same ratio.
        background.setDevicePixelRatio(c.ratio);
        QImage expected = background, actual = background;
        const QRect card(c.at, c.size);
        {
            // The block ends the painter before the image is read further down.
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor::fromRgba(c.border), 1));
            p.setBrush(QColor::fromRgba(c.fill));
            // The inset of half a pixel puts the centre line of the one-pixel pen in the middle of
            // the pixels. A card 600 wide at 0 gets an outline from 0.5 to 599.5, and its straight
            // edges fill whole pixels without blurring into the next.
            p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), c.radius, c.radius);
        }
        {
            QPainter p(&actual);
            // The painter is handed over without the antialiasing hint set for the expected
            // picture, so the function has to bring about the smooth corners by itself.
            ledger::paintCardFrame(p, card, QColor::fromRgba(c.fill), QColor::fromRgba(c.border), c.radius);
        }
        // The corners' squares, in device pixels.
        const int m = (c.radius + 1) * int(c.ratio);
        const QRect device(card.topLeft() * c.ratio, card.size() * c.ratio);
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. For a card 600
        // wide at 0, right() is 599 and a square of 13 starts at 587.
        const QRect corners[] = { { device.topLeft(), QSize(m, m) }, { device.right() - m + 1, device.top(), m, m },
            { device.left(), device.bottom() - m + 1, m, m }, { device.right() - m + 1, device.bottom() - m + 1, m, m } };
        // Two separate measures: how many pixels differ off the corners, where even one level is
        // too much, and the largest difference in any channel anywhere, which the case's tolerance
        // limits.
        int outside = 0, worst = 0;
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
                if (a == e)
                    continue;
                if (std::none_of(std::begin(corners), std::end(corners), [&](const QRect &r) { return r.contains(x, y); }))
                    ++outside;
                // The shifts pick blue, green, red and alpha in turn, so a wrong alpha counts like
                // a wrong colour.
                for (int shift : { 0, 8, 16, 24 })
                    worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((e >> shift) & 255)));
            }
        EXPECT_EQ(outside, 0);
        EXPECT_LE(worst, c.tolerance);
    }
}

// An amount laid out once and drawn at the right is, pixel for pixel, what drawText aligned right
// paints in the same rectangle: amounts of every length at several sizes of type, in rectangles
// wider, narrower (cut) and lower than the line, and texts it leaves to drawText.
TEST(LedgerScreensTest, AnAmountLaidOutOnceDrawsAsDrawTextAlignedRight)
{
    // The first four are ordinary amounts. The others have a leading blank, a tab that drawText
    // expands, and digits that are not ASCII; for those as well the result must match drawText.
    const QStringList amounts { QStringLiteral("37,00"), QStringLiteral("0,35"), QStringLiteral("180.000,00"),
        QStringLiteral("1.234,50"), QStringLiteral(" 12,50"), QStringLiteral("12\t50"), QStringLiteral("\u0661\u0662") };
    const struct
    {
        const char *name;
        int pixelSize;
        int extraWidth, extraHeight; // beside the amount's own advance and the font's height
    } cases[] = {
        { "a row's room", 14, 40, 30 },
        { "larger type", 17, 3, 2 },
        { "just its width", 14, 0, 0 },
        { "cut to a narrow row", 14, -15, 4 },
        { "lower than the line", 14, 10, -6 },
    };
    for (const auto &c : cases) {
        for (const QString &amount : amounts) {
            SCOPED_TRACE(std::string(c.name) + ": " + amount.toStdString());
            QFont font = QGuiApplication::font();
            font.setPixelSize(c.pixelSize);
            const QFontMetrics metrics(font);
            // The rectangle starts away from the origin, so a position computed without its left
            // or top edge shows at once. An extra width of -15 makes it narrower than the text,
            // which brings clipping into the comparison.
            const QRect rect(7, 5, metrics.horizontalAdvance(amount) + c.extraWidth, metrics.height() + c.extraHeight);
            // The image reaches past the rectangle on the right and below, so ink that escapes the
            // clip is compared too.
            QImage background(QSize(rect.right() + 20, rect.bottom() + 20), QImage::Format_RGB32);
            for (int y = 0; y < background.height(); ++y)
                for (int x = 0; x < background.width(); ++x)
                    background.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
            QImage expected = background, actual = background;
            // Both images go through the same pen and font set-up, and only the drawing call
            // differs, so a differing pixel can come from nothing else.
            for (QImage *image : { &expected, &actual }) {
                QPainter p(image);
                p.setPen(QColor(0x1C, 0x13, 0x30));
                p.setFont(font);
                if (image == &expected)
                    p.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextForceLeftToRight, amount);
                else
                    ledger::paintRightAligned(p, rect, amount);
            }
            EXPECT_EQ(kivo::test::differingPixels(actual, expected), 0);
        }
    }
}

TEST(LedgerScreensTest, TheSaleDialogChecksItsFieldsAndSendsOnlyWhatWasGiven)
{
    // What the rows fix: 20 digits do not fit an integer and are answered like a quantity of 0;
    // "1.234,5" reads the point as grouping and the comma as the decimal mark, giving 1234.50;
    // blanks around a description are trimmed, and blanks alone count as none. An unreadable
    // amount is refused without a product but dropped with one. The day sent is the manual
    // clock's, 2 March 2026.
    const struct
    {
        const char *name;
        int product; // entries down from "Otro (sin producto)"
        QString description, quantity, amount;
        QString error; // empty: sent
        QByteArray body;
    } cases[] = {
        { "quantity 0", 0, QStringLiteral("Pan"), QStringLiteral("0"), QStringLiteral("5"),
            QStringLiteral("La cantidad debe ser 1 o más."), {} },
        { "quantity empty, whatever else", 1, QStringLiteral("Pan"), QString(), QStringLiteral("5"),
            QStringLiteral("La cantidad debe ser 1 o más."), {} },
        { "a quantity of 20 digits", 0, QStringLiteral("Pan"), QStringLiteral("99999999999999999999"),
            QStringLiteral("5"), QStringLiteral("La cantidad debe ser 1 o más."), {} },
        { "no product and an unreadable amount", 0, QStringLiteral("Tarta"), QStringLiteral("1"),
            QStringLiteral("1.2.3"), QStringLiteral("Indica qué vendiste y el importe."), {} },
        { "no product and no description", 0, QStringLiteral("   "), QStringLiteral("1"), QStringLiteral("12"),
            QStringLiteral("Indica qué vendiste y el importe."), {} },
        { "a product and an unreadable amount: sent without one", 1, QString(), QStringLiteral("2"),
            QStringLiteral("1.2.3"), {}, R"({"product_id":"p1","quantity":2,"sold_on":"2026-03-02"})" },
        { "a product alone", 2, QString(), QStringLiteral("1"), QString(), {},
            R"({"product_id":"p/2","quantity":1,"sold_on":"2026-03-02"})" },
        { "typed in by hand", 0, QStringLiteral("  Pedido de cumpleaños "), QStringLiteral("2"),
            QStringLiteral("1.234,5"), {},
            R"({"description":"Pedido de cumpleaños","quantity":2,"amount":"1234.50","sold_on":"2026-03-02"})" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window and server for each case, so neither typed text nor counted requests
        // carry over.
        LedgerHarness h;
        serveLedger(h.server);
        auto *screen = h.show<SalesScreen>();
        waitShowing(pageOf(screen), ledger::Page::Showing::rows);
        auto *dialog = openWith<ledger::SaleDialog>(h, pageOf(screen));
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->productField(), nullptr);
        // The field starts on the entry without a product, so one press of Down selects p1 and two
        // select p/2, whose slash goes unescaped in a JSON body.
        for (int i = 0; i < c.product; ++i)
            QTest::keyClick(dialog->productField(), Qt::Key_Down);
        retype(dialog->descriptionField(), c.description);
        retype(dialog->quantityField(), c.quantity);
        retype(dialog->amountField(), c.amount);
        // Taken just before the click, so the check below sees only what this save sends.
        const int posts = h.count("POST", "/business/sales");
        click(dialog->saveButton());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(dialog->errorText(), c.error);
            EXPECT_TRUE(dialog->errorLabel()->isVisible());
            EXPECT_EQ(dialog->errorLabel()->textFormat(), Qt::PlainText);
            // Gives a request that should not exist the chance to go out before the count is
            // compared.
            drainEvents();
            EXPECT_EQ(h.count("POST", "/business/sales"), posts);
            EXPECT_EQ(h.topDialog(), dialog);
            continue;
        }
        settle(h, dialog);
        EXPECT_EQ(lastBody(h, "POST", "/business/sales"), c.body);
        // A save that went through also closes the dialog.
        EXPECT_EQ(h.topDialog(), nullptr);
    }
}

TEST(LedgerScreensTest, TheProductFieldRelabelsTheDialogAndWithoutProductsThereIsNone)
{
    LedgerHarness h;
    serveLedger(h.server);
    auto *screen = h.show<SalesScreen>();
    auto *dialog = openWith<ledger::SaleDialog>(h, pageOf(screen));
    ASSERT_NE(dialog->productField(), nullptr);
    QComboBox *product = dialog->productField();
    // The two products and, ahead of them, the entry for a sale without one.
    ASSERT_EQ(product->count(), 3);
    EXPECT_EQ(product->itemText(0), QStringLiteral("Otro (sin producto)"));
    EXPECT_TRUE(product->itemText(2).contains(QStringLiteral("Galletas de avena")));
    // The number in brackets is the product's stock, 2 in the shared answer.
    EXPECT_TRUE(product->itemText(2).endsWith(QStringLiteral(" (2)")));
    EXPECT_EQ(dialog->descriptionField()->label(), QStringLiteral("Qué vendiste"));
    EXPECT_EQ(dialog->amountField()->label(), QStringLiteral("Importe"));
    // Choosing a product makes the description and amount optional, and the labels say so. Going
    // back up must restore them, so the labels follow the choice in both directions.
    QTest::keyClick(product, Qt::Key_Down);
    EXPECT_EQ(dialog->descriptionField()->label(), QStringLiteral("Descripción (opcional)"));
    EXPECT_EQ(dialog->amountField()->label(), QStringLiteral("Importe (vacío: precio × cantidad)"));
    QTest::keyClick(product, Qt::Key_Up);
    EXPECT_EQ(dialog->descriptionField()->label(), QStringLiteral("Qué vendiste"));
    click(dialog->cancelButton());

    // A catalogue that fails to load, or an empty one: no product field, and both fields required.
    for (const FakeResponse &answer : { FakeResponse::error(500, "server_error", "Falló"), FakeResponse::json(200, "[]") }) {
        // A new harness for each answer, because the catalogue is loaded through the harness's own
        // container.
        LedgerHarness e;
        serveLedger(e.server);
        e.server.on("GET", "/business/products", answer);
        auto *sales = e.show<SalesScreen>();
        auto *d = openWith<ledger::SaleDialog>(e, pageOf(sales));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->productField(), nullptr);
        // Only the amount is filled in and the quantity keeps its default. The message therefore
        // concerns the missing description, which is required when no product can be chosen.
        retype(d->amountField(), QStringLiteral("12"));
        click(d->saveButton());
        EXPECT_EQ(d->errorText(), QStringLiteral("Indica qué vendiste y el importe."));
    }
}

TEST(LedgerScreensTest, AmountFieldsTakeDigitsPointAndCommaAndIntegerFieldsDigits)
{
    LedgerHarness h;
    serveLedger(h.server);
    auto *screen = h.show<SalesScreen>();
    auto *dialog = openWith<ledger::SaleDialog>(h, pageOf(screen));
    // The letter, the minus and the euro sign are dropped key by key, while the digits and the
    // comma stay.
    retype(dialog->amountField(), QStringLiteral("12a,5-€"));
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("12,5"));
    // An integer field drops the point as well, so 3.5 becomes 35 and is not cut to 3.
    retype(dialog->quantityField(), QStringLiteral("3.5x"));
    EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("35"));

    // A pasted text keeps only those characters, where the cursor was.
    QApplication::clipboard()->setText(QStringLiteral(" 1 234,5 €\n"));
    // The 9 stands after the cursor once Home is pressed. The paste shrinks to the six characters
    // 1234,5, so the field reads 1234,59 with the cursor at 6, behind the pasted part and not at
    // the end.
    retype(dialog->amountField(), QStringLiteral("9"));
    QTest::keyClick(dialog->amountField()->lineEdit(), Qt::Key_Home);
    QTest::keyClick(dialog->amountField()->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("1234,59"));
    EXPECT_EQ(dialog->amountField()->lineEdit()->cursorPosition(), 6);
    QApplication::clipboard()->setText(QStringLiteral("-7 unidades"));
    // Clears the default first, so that the 7 left from "-7 unidades" is the whole text.
    retype(dialog->quantityField(), QString());
    QTest::keyClick(dialog->quantityField()->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("7"));
}

TEST(LedgerScreensTest, TheExpenseDialogChecksCategoryAndAmountAndSendsAnEmptyDescription)
{
    // 400 nines consist of allowed characters but exceed the largest double, about 1.8e308, so
    // there is no finite amount and the answer is the same as for an empty field. The last row
    // shows the category trimmed and the empty description still sent.
    const struct
    {
        const char *name;
        QString category, description, amount;
        QString error;
        QByteArray body;
    } cases[] = {
        { "no category", QStringLiteral("  "), QStringLiteral("Harina"), QStringLiteral("5"),
            QStringLiteral("Indica la categoría y el importe."), {} },
        { "no amount", QStringLiteral("insumos"), QString(), QString(),
            QStringLiteral("Indica la categoría y el importe."), {} },
        { "an amount of 400 nines", QStringLiteral("insumos"), QString(), QString(400, QLatin1Char('9')),
            QStringLiteral("Indica la categoría y el importe."), {} },
        { "an empty description", QStringLiteral(" renta "), QString(), QStringLiteral("450"), {},
            R"({"category":"renta","description":"","amount":"450.00","spent_on":"2026-03-02"})" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LedgerHarness h;
        serveLedger(h.server);
        auto *screen = h.show<ExpensesScreen>();
        auto *dialog = openWith<ledger::ExpenseDialog>(h, pageOf(screen));
        ASSERT_NE(dialog, nullptr);
        retype(dialog->categoryField(), c.category);
        retype(dialog->descriptionField(), c.description);
        retype(dialog->amountField(), c.amount);
        // Enter in a field saves as the button does.
        QTest::keyClick(dialog->amountField()->lineEdit(), Qt::Key_Return);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(dialog->errorText(), c.error);
            drainEvents();
            // The harness is new for each case, so the count can be compared with 0 directly.
            EXPECT_EQ(h.count("POST", "/business/expenses"), 0);
            continue;
        }
        settle(h, dialog);
        EXPECT_EQ(lastBody(h, "POST", "/business/expenses"), c.body);
    }
}

TEST(LedgerScreensTest, TheProductDialogChecksNameAndPriceAndEditsWithPut)
{
    // "0.500" is refused as a price, while in "1.250,5" the point groups thousands and gives
    // 1250.50. An empty price or stock counts as 0, and a threshold of 20 digits falls back to 0
    // without stopping the save, unlike the quantity of a sale, which is refused.
    const struct
    {
        const char *name;
        QString productName, price, stock, threshold;
        QString error;
        QByteArray body;
    } cases[] = {
        { "no name", QStringLiteral(" "), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("0"),
            QStringLiteral("Escribe el nombre del producto."), {} },
        { "three decimals", QStringLiteral("Rosquillas"), QStringLiteral("0.500"), QStringLiteral("1"),
            QStringLiteral("0"), QStringLiteral("Revisa el precio: por ejemplo, 12,50."), {} },
        { "an empty price is 0", QStringLiteral("Rosquillas"), QString(), QString(), QStringLiteral("3"), {},
            R"({"name":"Rosquillas","unit_price":"0.00","stock":0,"low_stock_threshold":3})" },
        { "a full product", QStringLiteral(" Pan dulce "), QStringLiteral("1.250,5"), QStringLiteral("24"),
            QStringLiteral("99999999999999999999"), {},
            R"({"name":"Pan dulce","unit_price":"1250.50","stock":24,"low_stock_threshold":0})" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LedgerHarness h;
        serveLedger(h.server);
        auto *screen = h.show<ProductsScreen>();
        auto *dialog = openWith<ledger::ProductDialog>(h, pageOf(screen));
        ASSERT_NE(dialog, nullptr);
        // A new product starts with 0 in both number fields, so the cases replace that text and do
        // not add to it.
        EXPECT_EQ(dialog->stockField()->text(), QStringLiteral("0"));
        EXPECT_EQ(dialog->thresholdField()->text(), QStringLiteral("0"));
        retype(dialog->nameField(), c.productName);
        retype(dialog->priceField(), c.price);
        retype(dialog->stockField(), c.stock);
        retype(dialog->thresholdField(), c.threshold);
        click(dialog->saveButton());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(dialog->errorText(), c.error);
            continue;
        }
        settle(h, dialog);
        EXPECT_EQ(lastBody(h, "POST", "/business/products"), c.body);
    }

    // A tap on a product edits it: 1234.5 starts as 1234,50 and is sent back as 1234.50 with PUT.
    LedgerHarness h;
    serveLedger(h.server);
    auto *screen = h.show<ProductsScreen>();
    // The card exists only once the products have arrived, so the tap has to wait for the rows.
    waitShowing(pageOf(screen), ledger::Page::Showing::rows);
    ledger::RowCard *card = pageOf(screen)->rowList()->cardFor(1);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    ledger::ProductDialog *dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = qobject_cast<ledger::ProductDialog *>(h.topDialog())); }));
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Galletas de avena"));
    // The price comes back without the grouping point that the rows show, and with two decimals,
    // so saving it unchanged returns the same amount.
    EXPECT_EQ(dialog->priceField()->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(dialog->stockField()->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog->thresholdField()->text(), QStringLiteral("5"));
    click(dialog->saveButton());
    settle(h, dialog);
    // The slash of p/2 is escaped in the path. The body holds all four fields, though none was
    // edited.
    EXPECT_EQ(lastBody(h, "PUT", "/business/products/p%2F2"),
        R"({"name":"Galletas de avena","unit_price":"1234.50","stock":2,"low_stock_threshold":5})");
    EXPECT_EQ(h.count("POST", "/business/products"), 0);
}

TEST(LedgerScreensTest, OnlyASuccessfulSaveRefreshesAndCancelOrEscapeSendNothing)
{
    // Each row is a way of leaving the same filled-in dialog. Escape is sent to a field's line
    // edit, as it would be while typing, so it has to get from there to the dialog.
    const struct
    {
        const char *name;
        std::function<void(ledger::SaleDialog *)> close;
        bool sent;
    } cases[] = {
        { "Cancelar", [](ledger::SaleDialog *d) { click(d->cancelButton()); }, false },
        { "Escape", [](ledger::SaleDialog *d) { QTest::keyClick(d->amountField()->lineEdit(), Qt::Key_Escape); },
            false },
        { "Guardar", [](ledger::SaleDialog *d) { click(d->saveButton()); }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LedgerHarness h;
        serveLedger(h.server);
        auto *screen = h.show<SalesScreen>();
        waitShowing(pageOf(screen), ledger::Page::Showing::rows);
        auto *dialog = openWith<ledger::SaleDialog>(h, pageOf(screen));
        retype(dialog->descriptionField(), QStringLiteral("Pan"));
        retype(dialog->amountField(), QStringLiteral("3"));
        // Counted after the rows have arrived, so the first load is not mistaken for a refresh.
        const int loads = h.count("GET", "/business/sales");
        c.close(dialog);
        ASSERT_TRUE(spinUntil([&] { return h.topDialog() == nullptr; }));
        if (c.sent) {
            // The reload follows the closing of the dialog, so it is waited for. The exact
            // comparison after draining then catches a second one.
            ASSERT_TRUE(spinUntil([&] { return h.count("GET", "/business/sales") == loads + 1; }));
        }
        drainEvents();
        EXPECT_EQ(h.count("POST", "/business/sales"), c.sent ? 1 : 0);
        EXPECT_EQ(h.count("GET", "/business/sales"), loads + (c.sent ? 1 : 0));
    }
}

TEST(LedgerScreensTest, AFailedSaveKeepsTheDialogWithWhatWasTypedAndItsMessage)
{
    // A refusal shows the service's own words. The store's exception is not meant for the user, so
    // its text "locked" must not appear and the general message stands in its place.
    const struct
    {
        const char *name;
        bool brokenStore;
        QString message;
    } cases[] = {
        { "the service refuses", false, QStringLiteral("El importe no es válido.") },
        { "the secure store fails", true, QStringLiteral("Revisa los datos e inténtalo de nuevo.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LedgerHarness h;
        serveLedger(h.server);
        h.server.on("POST", "/business/expenses", FakeResponse::error(422, "invalid", c.message.toUtf8()));
        auto *screen = h.show<ExpensesScreen>();
        // Loading the list needs the token too, so the store may only break once the rows are
        // there.
        waitShowing(pageOf(screen), ledger::Page::Showing::rows);
        auto *dialog = openWith<ledger::ExpenseDialog>(h, pageOf(screen));
        retype(dialog->categoryField(), QStringLiteral("insumos"));
        retype(dialog->amountField(), QStringLiteral("86,40"));
        if (c.brokenStore)
            h.tokens->setFailure(std::make_exception_ptr(std::runtime_error("locked")));
        const int loads = h.count("GET", "/business/expenses");
        click(dialog->saveButton());
        settle(h, dialog);
        // An ASSERT, because the lines below go on using the dialog and a closed one may already
        // be deleted.
        ASSERT_EQ(h.topDialog(), dialog);
        EXPECT_FALSE(dialog->isSaving());
        EXPECT_TRUE(dialog->saveButton()->isEnabled());
        EXPECT_TRUE(dialog->cancelButton()->isEnabled());
        EXPECT_EQ(dialog->errorText(), c.message);
        EXPECT_EQ(dialog->errorLabel()->text(), c.message);
        EXPECT_EQ(dialog->categoryField()->text(), QStringLiteral("insumos"));
        EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("86,40"));
        // A failed save has changed nothing on the server, so the list is not loaded again.
        EXPECT_EQ(h.count("GET", "/business/expenses"), loads);
        // A new check replaces the message.
        retype(dialog->categoryField(), QString());
        // The emptied category fails the dialog's own check, which has to overwrite the message
        // left by the failed save.
        click(dialog->saveButton());
        EXPECT_EQ(dialog->errorText(), QStringLiteral("Indica la categoría y el importe."));
    }
}

TEST(LedgerScreensTest, WhileSavingTheButtonsWaitAndEscapeDoesNotCloseTheDialog)
{
    LedgerHarness h;
    serveLedger(h.server);
    // The delay keeps the save open long enough to try each way of disturbing it.
    h.server.on("POST", "/business/expenses", FakeResponse::json(201, "{}").after(300ms));
    auto *screen = h.show<ExpensesScreen>();
    auto *dialog = openWith<ledger::ExpenseDialog>(h, pageOf(screen));
    retype(dialog->categoryField(), QStringLiteral("renta"));
    retype(dialog->amountField(), QStringLiteral("450"));
    click(dialog->saveButton());
    // Checked without waiting: the click itself has to enter the saving state, or a quick second
    // click could send the expense twice.
    ASSERT_TRUE(dialog->isSaving());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    EXPECT_TRUE(dialog->amountField()->lineEdit()->isEnabled());
    // Escape must not close the dialog while the answer is on its way, and Enter must not start a
    // second save, although the field itself stays enabled and receives both keys.
    QTest::keyClick(dialog->amountField()->lineEdit(), Qt::Key_Escape);
    QTest::keyClick(dialog->amountField()->lineEdit(), Qt::Key_Return);
    // A tap on the dimmed window beside the dialog.
    QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    drainEvents();
    EXPECT_EQ(h.topDialog(), dialog);
    // Once the answer arrives the dialog closes by itself, and the single POST counted afterwards
    // shows that the Enter was ignored and not merely put off.
    ASSERT_TRUE(spinUntil([&] { return h.topDialog() == nullptr; }));
    EXPECT_EQ(h.count("POST", "/business/expenses"), 1);
}

TEST(LedgerScreensTest, ARemoveRunsAtOnceAndAFailedOneShowsItsMessageWithoutAReload)
{
    // The refusal shows the service's message in a snack bar; the broken store shows the general
    // one, although its row holds an answer that would have succeeded.
    const struct
    {
        const char *name;
        FakeResponse answer;
        bool brokenStore;
        QString snack; // empty: it went through
    } cases[] = {
        { "removed", FakeResponse::empty(204), false, {} },
        { "refused", FakeResponse::error(409, "in_use", "La venta ya no existe."), false,
            QStringLiteral("La venta ya no existe.") },
        { "the secure store fails", FakeResponse::empty(204), true,
            QStringLiteral("Revisa los datos e inténtalo de nuevo.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LedgerHarness h;
        serveLedger(h.server);
        h.server.on("DELETE", "/business/sales/*", c.answer);
        auto *screen = h.show<SalesScreen>();
        // The rows must be loaded before the store is made to fail, since loading them needs the
        // token as well.
        waitShowing(pageOf(screen), ledger::Page::Showing::rows);
        if (c.brokenStore)
            h.tokens->setFailure(std::make_exception_ptr(std::runtime_error("locked")));
        ledger::RowCard *card = pageOf(screen)->rowList()->cardFor(0);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->removeButton()->toolTip(), QStringLiteral("Eliminar venta"));
        const int loads = h.count("GET", "/business/sales");
        click(card->removeButton());
        // No confirmation: the bin waits until the answer, so a second click sends nothing more. (A
        // store that fails ends the remove at once.)
        EXPECT_EQ(h.topDialog(), nullptr);
        // With a broken store the remove is already over at this point and the bin works again, so
        // a second click would start another remove.
        if (!c.brokenStore) {
            EXPECT_FALSE(card->removeButton()->isEnabled());
            click(card->removeButton());
        }
        if (c.snack.isEmpty()) {
            ASSERT_TRUE(spinUntil([&] { return h.count("GET", "/business/sales") == loads + 1; }));
            // Still one DELETE after two clicks, with the slash of s/1 escaped in the path.
            EXPECT_EQ(h.count("DELETE", "/business/sales/s%2F1"), 1);
            EXPECT_EQ(h.server.requestsTo("DELETE", "/business/sales/s%2F1").front().body, QByteArray());
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return !h.snack().isEmpty(); }));
        EXPECT_EQ(h.snack(), c.snack);
        // The token is read before anything is sent, so with a broken store the server sees no
        // DELETE at all.
        EXPECT_EQ(h.count("DELETE", "/business/sales/s%2F1"), c.brokenStore ? 0 : 1);
        drainEvents();
        EXPECT_EQ(h.count("GET", "/business/sales"), loads);
        // The failed remove gives the bin back and leaves both rows in place, so the user can try
        // again.
        EXPECT_TRUE(pageOf(screen)->rowList()->cardFor(0)->removeButton()->isEnabled());
        EXPECT_EQ(pageOf(screen)->rowList()->rowCount(), 2);
    }
}

namespace {

// Records whether anything asked to end the session.
class RecordingKeeper final : public SessionEnd::Keeper
{
public:
    int ended = 0;
    QCoro::Task<> expireSession() override
    {
        // The co_return after it makes the function a coroutine that finishes at once, so a caller
        // awaiting it is not held up.
        ++ended;
        co_return;
    }
};

} // namespace

TEST(LedgerScreensTest, NoLedgerScreenEndsTheSessionNotEvenForNotAuthenticated)
{
    LedgerHarness h;
    RecordingKeeper keeper;
    // The keeper is passed as a plain pointer and is declared after the harness, so it is
    // destroyed before the container. The uninstall at the end keeps the container from holding a
    // pointer to a dead object.
    h.container->read(sessionEndProvider)->install(&keeper);
    serveLedger(h.server);
    h.server.on("GET", "/business/sales",
        FakeResponse::error(401, "not_authenticated", "Tu sesión ha caducado."));
    h.server.on("DELETE", "/business/products/*",
        FakeResponse::error(401, "not_authenticated", "Tu sesión ha caducado."));
    auto *sales = h.show<SalesScreen>();
    waitShowing(pageOf(sales), ledger::Page::Showing::failure);
    EXPECT_EQ(pageOf(sales)->failureText()->text(), QStringLiteral("Tu sesión ha caducado."));
    // A failed list does not stop the user from adding a sale.
    EXPECT_TRUE(pageOf(sales)->addButton()->isEnabled());

    auto *products = new ProductsScreen(*h.container, h.root.get());
    h.root->layout()->addWidget(products);
    waitShowing(pageOf(products), ledger::Page::Showing::rows);
    // The products load normally and only their DELETE answers 401, so a failed action is checked
    // here beside the failed load above.
    click(pageOf(products)->rowList()->cardFor(0)->removeButton());
    ASSERT_TRUE(spinUntil([&] { return !h.snack().isEmpty(); }));
    EXPECT_EQ(h.snack(), QStringLiteral("Tu sesión ha caducado."));

    // With no token stored nothing is sent, and the message says so.
    h.tokens->setToken(std::nullopt);
    // The earlier message would satisfy the wait below at once, so it is cleared to make sure the
    // next text is a new one.
    SnackBarHost::of(h.root.get())->clear();
    const int sent = h.server.requestCount();
    click(pageOf(products)->rowList()->cardFor(1)->removeButton());
    ASSERT_TRUE(spinUntil([&] { return !h.snack().isEmpty(); }));
    EXPECT_EQ(h.snack(), QStringLiteral("Inicia sesión de nuevo."));
    EXPECT_EQ(h.server.requestCount(), sent);

    // Runs what is still pending, so that a late request to end the session would be counted.
    drainEvents();
    EXPECT_EQ(keeper.ended, 0);
    h.container->read(sessionEndProvider)->uninstall(&keeper);
}

TEST(LedgerScreensTest, AListPageKeepsItsListWhileItReloadsAndShowsLoadingOnlyAtFirst)
{
    LedgerHarness h;
    serveLedger(h.server);
    // The delay holds the first load open, so the loading state can be seen before the rows
    // replace it.
    h.server.on("GET", "/business/sales", FakeResponse::json(200, salesJson).after(200ms));
    auto *screen = h.show<SalesScreen>();
    ledger::Page *page = pageOf(screen);
    EXPECT_EQ(page->showing(), ledger::Page::Showing::loading);
    EXPECT_TRUE(page->loadingBlocks()->isVisible());
    // A sale can be added before the list has arrived, which several tests here rely on when they
    // open a dialog without waiting for rows.
    EXPECT_TRUE(page->addButton()->isEnabled());
    waitShowing(page, ledger::Page::Showing::rows);
    ASSERT_EQ(page->rowList()->rowCount(), 2);
    // The rows as the page shows them.
    ledger::RowCard *first = page->rowList()->cardFor(0);
    EXPECT_EQ(first->title(), QStringLiteral("Tarta de queso"));
    // Day and month stand without leading zeros, followed by the quantity.
    EXPECT_EQ(first->subtitle(), QStringLiteral("5/3/2026 · 2 u."));
    EXPECT_EQ(first->amount(), QStringLiteral("37,00"));
    EXPECT_EQ(page->rowList()->cardFor(1)->subtitle(), QStringLiteral("1/3/2026 · 1 u."));

    // A card that shows another row lays out for its amount at once.
    h.server.on("GET", "/business/sales", FakeResponse::json(200,
        R"([{"id":"s3","description":"Mesa dulce","quantity":1,"amount":"180000.00","sold_on":"2026-03-05"}])"));
    // Invalidating makes the provider load again with the answer now registered. The number of
    // rows falls from two to one, which tells the new list from the old.
    h.container->invalidate(salesProvider);
    ASSERT_TRUE(spinUntil([&] { return page->rowList()->rowCount() == 1; }));
    ledger::RowCard *card = page->rowList()->cardFor(0);
    EXPECT_EQ(card->amount(), QStringLiteral("180.000,00"));
    // The card was first laid out for 37,00 and now shows the much longer 180.000,00; the room for
    // the amount must have grown with it.
    EXPECT_GE(card->amountRect().width(), QFontMetrics(card->amountFont()).horizontalAdvance(card->amount()));

    // This answer never comes, so the page stays in the middle of its reload while the checks run.
    // It must go on showing the one row it has and not return to the loading blocks.
    h.server.on("GET", "/business/sales", FakeResponse::hanging());
    h.container->invalidate(salesProvider);
    drainEvents();
    EXPECT_EQ(page->showing(), ledger::Page::Showing::rows);
    EXPECT_EQ(page->rowList()->rowCount(), 1);
    EXPECT_FALSE(page->loadingBlocks()->isVisible());
}

TEST(LedgerScreensTest, AFailedLoadShowsItsMessageOrTheFixedTextAndRetries)
{
    // Only a failure reported by the service brings its own message. An object without the list
    // and an amount written with a comma both fail while being read, and the user sees the fixed
    // text instead of a technical one.
    const struct
    {
        const char *name;
        FakeResponse answer;
        QString message;
    } cases[] = {
        { "the service's failure", FakeResponse::error(503, "unavailable", "El servicio no responde."),
            QStringLiteral("El servicio no responde.") },
        { "an answer of the wrong shape", FakeResponse::json(200, R"({"items":[]})"),
            QStringLiteral("No se pudo cargar.") },
        { "a record that fails to read", FakeResponse::json(200,
             R"([{"id":"e1","category":"insumos","description":"","amount":"12,50","spent_on":"2026-03-02"}])"),
            QStringLiteral("No se pudo cargar.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LedgerHarness h;
        serveLedger(h.server);
        h.server.on("GET", "/business/expenses", c.answer);
        auto *screen = h.show<ExpensesScreen>();
        ledger::Page *page = pageOf(screen);
        waitShowing(page, ledger::Page::Showing::failure);
        EXPECT_EQ(page->failureText()->text(), c.message);
        EXPECT_EQ(page->retryButton()->text(), QStringLiteral("Reintentar"));
        // The good answer is registered before the click, so the retry is the first request to
        // receive it.
        h.server.on("GET", "/business/expenses", FakeResponse::json(200, expensesJson));
        click(page->retryButton());
        waitShowing(page, ledger::Page::Showing::rows);
        EXPECT_EQ(page->rowList()->cardFor(0)->subtitle(), QStringLiteral("2/3/2026 · Harina"));
        // An expense without a description shows only its day.
        EXPECT_EQ(page->rowList()->cardFor(1)->subtitle(), QStringLiteral("9/3/2026"));
    }

    // An empty list: the mascot and the page's text.
    LedgerHarness h;
    // The list screens share their page, so the products stand for all of them here; an empty list
    // is a state of its own and not a list with no rows.
    serveLedger(h.server);
    h.server.on("GET", "/business/products", FakeResponse::json(200, "[]"));
    auto *products = h.show<ProductsScreen>();
    waitShowing(pageOf(products), ledger::Page::Showing::empty);
    EXPECT_TRUE(pageOf(products)->emptyState()->isVisible());
}

TEST(LedgerScreensTest, NamesAreShownAsPlainTextAndLowStockInTheWarningColour)
{
    LedgerHarness h;
    serveLedger(h.server);
    h.server.on("GET", "/business/products", FakeResponse::json(200,
        R"([{"id":"p1","name":"<b>Pan</b> <img src=x>","unit_price":2,"stock":1,"low_stock_threshold":3,"low_stock":true}])"));
    auto *screen = h.show<ProductsScreen>();
    waitShowing(pageOf(screen), ledger::Page::Showing::rows);
    ledger::RowCard *card = pageOf(screen)->rowList()->cardFor(0);
    // The markup is painted as the characters it is made of.
    const PaintedTexts painted(card);
    // A valid colour means that exactly this text was painted. Had the markup been interpreted,
    // only "Pan" would have appeared.
    EXPECT_TRUE(painted.colorOf(QStringLiteral("<b>Pan</b> <img src=x>")).isValid());
    EXPECT_EQ(card->title(), QStringLiteral("<b>Pan</b> <img src=x>"));
    EXPECT_EQ(card->subtitle(), QStringLiteral("Stock bajo: quedan 1"));
    // The colour is read from the painting and compared with the card's own palette, so the check
    // holds under whichever theme is active.
    EXPECT_EQ(painted.colorOf(card->subtitle()), AppPalette::of(card).warning);
    EXPECT_EQ(card->removeButton()->toolTip(), QStringLiteral("Archivar producto"));
    EXPECT_TRUE(card->isTappable());
}

TEST(LedgerScreensTest, ThousandsOfRowsBuildOnlyTheCardsInView)
{
    LedgerHarness h;
    QByteArray many = "[";
    // Builds one JSON array by hand; the comma goes before each record but the first, as JSON
    // allows none at the end.
    for (int i = 0; i < 5000; ++i)
        many += (i ? "," : "") + QByteArray(R"({"id":"s)") + QByteArray::number(i)
            + R"(","description":"Venta )" + QByteArray::number(i)
            + R"(","quantity":1,"amount":"2.50","sold_on":"2026-03-05"})";
    many += "]";
    serveLedger(h.server);
    h.server.on("GET", "/business/sales", FakeResponse::json(200, many));
    auto *screen = h.show<SalesScreen>(QSize(390, 700));
    ledger::Page *page = pageOf(screen);
    waitShowing(page, ledger::Page::Showing::rows);
    drainEvents();
    ledger::RowList *rows = page->rowList();
    EXPECT_EQ(rows->rowCount(), 5000);
    // The bound is far below the 5000 rows and leaves a little slack over what fits in a window
    // 700 high.
    EXPECT_LE(rows->cardCount(), 12);
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // Jumps straight to the end. The number of cards must stay within the same bound, so cards are
    // reused or dropped and do not pile up.
    bar->setValue(bar->maximum());
    drainEvents();
    EXPECT_LE(rows->cardCount(), 12);
    ASSERT_NE(rows->cardFor(4999), nullptr);
    EXPECT_EQ(rows->cardFor(4999)->title(), QStringLiteral("Venta 4999"));
    // cardFor gives null for a row that has no card at the moment, so a caller must not assume one
    // for each row of the list.
    EXPECT_EQ(rows->cardFor(0), nullptr);
}

// A list's rows are made when a card shows them: thousands of records make only the rows in view,
// and the rows scrolled past, none of those between.
TEST(LedgerScreensTest, RowsAreMadeOnlyForTheCardsThatShowThem)
{
    QScrollArea area;
    area.resize(400, 600);
    area.setWidgetResizable(true);
    auto *rows = new ledger::RowList;
    area.setWidget(rows);
    // The list does not find its surroundings by itself: it has to be told the viewport, and
    // syncVisible has to be joined to the scroll bar, or scrolling would not bring up new cards.
    rows->setViewport(area.viewport());
    QObject::connect(area.verticalScrollBar(), &QScrollBar::valueChanged, rows, &ledger::RowList::syncVisible);
    // A set, because a row may be asked for more than once; what matters is how many different
    // rows were made.
    std::set<int> made;
    rows->setRows(5000, [&made](int i) {
        made.insert(i);
        ledger::Row row;
        row.title = QStringLiteral("Venta %1").arg(i);
        return row;
    });
    area.show();
    drainEvents();
    ASSERT_NE(rows->cardFor(0), nullptr);
    EXPECT_EQ(rows->cardFor(0)->title(), QStringLiteral("Venta 0"));
    // No more rows were made than there are cards to show them.
    EXPECT_LE(int(made.size()), rows->cardCount());
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(bar->maximum());
    drainEvents();
    ASSERT_NE(rows->cardFor(4999), nullptr);
    EXPECT_EQ(rows->cardFor(4999)->title(), QStringLiteral("Venta 4999"));
    // Room for two views, the one at the top and the one at the end. Row 2500 lies between them,
    // and the jump must not have made it.
    EXPECT_LE(int(made.size()), 2 * rows->cardCount());
    EXPECT_EQ(made.count(2500), 0u);
}

TEST(LedgerScreensTest, TheSummaryShowsFiguresEmptyStateLowStockAndTheProfitsColour)
{
    const QByteArray low
        = R"([{"id":"p2","name":"Galletas de avena","unit_price":"4.20","stock":2,"low_stock_threshold":5,"low_stock":true}])";
    // The last case has no figures to show but does have a product running out: the empty state
    // and the low-stock list must then appear together. In the second case the profit comes as a
    // string, which reads like a number.
    const struct
    {
        const char *name;
        QByteArray body;
        bool figures;
        bool lowStock;
        QString profit;
        bool danger;
    } cases[] = {
        { "a negative profit", summaryJson("-42", true), true, false, QStringLiteral("-42,00"), true },
        { "no profit yet", summaryJson("\"0.00\"", true), true, false, QStringLiteral("0,00"), false },
        { "nothing recorded, but low stock", summaryJson("0", false, low), false, true, {}, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LedgerHarness h;
        h.server.on("GET", "/business/summary", FakeResponse::json(200, c.body));
        auto *screen = h.show<BusinessSummaryScreen>(QSize(390, 800));
        ASSERT_TRUE(spinUntil([&] { return screen->showing() == BusinessSummaryScreen::Showing::summary; }));
        QWidget *content = screen->content();
        EXPECT_EQ(content->findChild<QLabel *>(QStringLiteral("summaryHeading"))->text(),
            QStringLiteral("Mi negocio · este mes"));
        // The mascot stands exactly where the figures are missing, so one flag decides both
        // checks.
        EXPECT_EQ(content->findChild<MascotEmptyState *>() != nullptr, !c.figures);
        EXPECT_EQ(content->findChild<QWidget *>(QStringLiteral("salesFigure")) != nullptr, c.figures);
        EXPECT_EQ(content->findChild<QWidget *>(QStringLiteral("lowStock")) != nullptr, c.lowStock);
        EXPECT_EQ(content->findChild<QWidget *>(QStringLiteral("lowStockHeading")) != nullptr, c.lowStock);
        EXPECT_TRUE(content->findChildren<QAbstractButton *>().isEmpty());
        // Without figures there is no profit label, and the lines below would have nothing to
        // read.
        if (!c.figures)
            continue;
        EXPECT_EQ(content->findChild<QWidget *>(QStringLiteral("salesFigure"))
                      ->findChild<QLabel *>(QStringLiteral("figureLabel"))
                      ->text(),
            QStringLiteral("Ventas (3)"));
        EXPECT_EQ(content->findChild<QWidget *>(QStringLiteral("salesFigure"))
                      ->findChild<QLabel *>(QStringLiteral("figureAmount"))
                      ->text(),
            QStringLiteral("1.234,50"));
        EXPECT_EQ(screen->profitAmount()->text(), c.profit);
        // The colour is looked for by name in the label's style sheet. A profit of exactly 0 takes
        // the accent; among these cases only the negative one takes the danger colour.
        const AppPalette colours = AppPalette::of(screen);
        EXPECT_TRUE(screen->profitAmount()->styleSheet().contains(
            (c.danger ? colours.danger : colours.accent).name()));
    }

    // A reload that brings other figures shows them, on screen.
    {
        LedgerHarness h;
        h.server.on("GET", "/business/summary", FakeResponse::json(200, summaryJson("5", true)));
        auto *screen = h.show<BusinessSummaryScreen>();
        ASSERT_TRUE(spinUntil([&] { return screen->profitAmount() != nullptr; }));
        h.server.on("GET", "/business/summary", FakeResponse::json(200, summaryJson("-7.5", true)));
        h.container->invalidate(businessSummaryProvider);
        // The label is fetched anew on each turn and tested for null, because a reload may replace
        // the content and the label with it.
        ASSERT_TRUE(spinUntil([&] { return screen->profitAmount() && screen->profitAmount()->text() == "-7,50"; }));
        EXPECT_TRUE(screen->profitAmount()->isVisible());
    }

    // A summary that fails to read: the fixed text, and the retry loads again.
    LedgerHarness h;
    // The amount is written as people write it and the other keys are absent, so this answer
    // cannot be read as a summary.
    h.server.on("GET", "/business/summary", FakeResponse::json(200, R"({"sales_total":"1.500,00"})"));
    auto *screen = h.show<BusinessSummaryScreen>();
    ASSERT_TRUE(spinUntil([&] { return screen->showing() == BusinessSummaryScreen::Showing::failure; }));
    h.server.on("GET", "/business/summary", FakeResponse::json(200, summaryJson("5", true)));
    click(screen->error()->retryButton());
    ASSERT_TRUE(spinUntil([&] { return screen->showing() == BusinessSummaryScreen::Showing::summary; }));
    // One request for the first load and one for the retry, with none sent in between.
    EXPECT_EQ(h.count("GET", "/business/summary"), 2);
}

TEST(LedgerScreensTest, DialogsFillANarrowWindow)
{
    for (const QSize size : { QSize(390, 760), QSize(1200, 760) }) {
        LedgerHarness h;
        serveLedger(h.server);
        auto *screen = h.show<ProductsScreen>(size);
        auto *dialog = openWith<ledger::ProductDialog>(h, pageOf(screen));
        drainEvents();
        // 640 is the width below which the dialog is expected to take the whole window, so 390
        // falls under it and 1200 above.
        const bool narrow = size.width() < 640;
        EXPECT_EQ(dialog->shape(), narrow ? FormDialog::Shape::fullScreen : FormDialog::Shape::alert);
        if (narrow) {
            EXPECT_EQ(dialog->size(), size);
        } else { // every field shows without scrolling
            EXPECT_EQ(dialog->contentArea()->verticalScrollBar()->maximum(), 0);
        }
    }
}

// A failed check grows the dialog to show its message under the fields, in the themed window the
// user sees: nothing of the form scrolls away, and the dialog opens on its first field.
TEST(LedgerScreensTest, ACheckMessageGrowsTheDialogAndTheFirstFieldHasTheFocus)
{
    LedgerHarness h;
    // The theme brings the fonts and spacing of the real window, on which the heights compared
    // below depend.
    AppTheme::light().applyTo(h.root.get());
    serveLedger(h.server);
    auto *screen = h.show<SalesScreen>();
    waitShowing(pageOf(screen), ledger::Page::Showing::rows);
    auto *dialog = openWith<ledger::SaleDialog>(h, pageOf(screen));
    ASSERT_NE(dialog, nullptr);
    drainEvents();
    // The products had arrived, so the dialog has a product field and that is the first one.
    EXPECT_EQ(QApplication::focusWidget(), dialog->productField());
    const int before = dialog->height();
    // Nothing was filled in, so the check fails and its message needs room. The dialog has to grow
    // by it; a maximum of 0 on the scroll bar means that no field was pushed out of view instead.
    click(dialog->saveButton());
    drainEvents();
    ASSERT_TRUE(dialog->errorLabel()->isVisible());
    EXPECT_GT(dialog->height(), before);
    EXPECT_EQ(dialog->contentArea()->verticalScrollBar()->maximum(), 0);
}

// A list whose rows arrive while it is hidden (the window rearranging itself builds the screen
// before showing it) shows them painted once it is shown, not blank cards.
TEST(LedgerScreensTest, RowsThatArriveWhileTheListIsHiddenShowOnceItIsShown)
{
    LedgerHarness h;
    AppTheme::light().applyTo(h.root.get());
    serveLedger(h.server);
    // The window is shown before the screen exists, because the harness's show() would make the
    // screen visible too early.
    h.root->resize(1200, 800);
    h.root->show();
    auto *screen = new SalesScreen(*h.container);
    // Hidden before it joins the layout, so that it is never shown while its rows are loading. The
    // page changes state all the same, which the wait below relies on.
    screen->hide();
    h.root->layout()->addWidget(screen);
    waitShowing(pageOf(screen), ledger::Page::Showing::rows);
    drainEvents();
    screen->show();
    drainEvents();
    ledger::RowCard *first = pageOf(screen)->rowList()->cardFor(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Its title is painted: the card is not one flat fill.
    const QImage shot = first->grab().toImage();
    // Samples every second pixel of the left half, where the title is. A blank card has little
    // more than its fill and border, while smoothed letters add many shades between text and
    // background, so more than 8 colours mean that text was painted.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width() / 2; x += 2)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8);
}

// A card reused for another row is laid out for the new amount at once, before any paint: the
// amount never shows cut to the previous one's width ("0,00" for "180,00").
TEST(LedgerScreensTest, AReusedCardFitsItsNewAmountAtOnce)
{
    QWidget window;
    window.resize(600, 400);
    auto *rows = new ledger::RowList(&window);
    rows->setGeometry(0, 0, 600, 400);
    window.show();
    ledger::Row row;
    row.title = QStringLiteral("Caja de alfajores");
    row.amount = QStringLiteral("0,00");
    rows->setRows({ row });
    // Lets the card settle for the short amount, so that there is an old, narrow layout to get
    // wrong.
    drainEvents();
    row.amount = QStringLiteral("180.000,00");
    // No events run between this and the check, so the new width has to be in place when setRows
    // returns and not only after the next layout or paint.
    rows->setRows({ row });
    ledger::RowCard *card = rows->cardFor(0);
    EXPECT_GE(card->amountRect().width(), QFontMetrics(card->amountFont()).horizontalAdvance(QStringLiteral("180.000,00")));
}

// Names of any length, with or without blanks, never widen a narrow window or a dialog.
TEST(LedgerScreensTest, LongNamesNeverWidenTheWindowOrTheSaleDialog)
{
    // One name offers no place to break a line and the other, 12,000 characters long, offers many.
    // Text layout treats the two differently, so both are tried.
    const QByteArray unbroken(10000, 'W');
    const QByteArray spaced = QByteArray("Tarta ").repeated(2000);
    LedgerHarness h;
    serveLedger(h.server);
    h.server.on("GET", "/business/products", FakeResponse::json(200,
        R"([{"id":"p1","name":")" + unbroken + R"(","unit_price":2,"stock":1,"low_stock_threshold":3,"low_stock":true},
            {"id":"p2","name":")" + spaced + R"(","unit_price":2,"stock":9,"low_stock_threshold":3,"low_stock":false}])"));
    h.server.on("GET", "/business/sales", FakeResponse::json(200,
        R"([{"id":"s1","description":")" + unbroken + R"(","quantity":1,"amount":2,"sold_on":"2026-03-05"}])"));
    const QSize narrow(390, 760);
    for (int screenIndex = 0; screenIndex < 2; ++screenIndex) {
        SCOPED_TRACE(screenIndex == 0 ? "products" : "sales");
        // The casts are needed because the two branches of the conditional have different pointer
        // types and must meet in a common one.
        QWidget *screen = screenIndex == 0 ? static_cast<QWidget *>(h.show<ProductsScreen>(narrow))
                                           : static_cast<QWidget *>(h.show<SalesScreen>(narrow));
        ledger::Page *page = pageOf(screen);
        waitShowing(page, ledger::Page::Showing::rows);
        drainEvents();
        EXPECT_EQ(h.root->size(), narrow);
        // The size alone could be right for the moment; the minimum size hint also shows that the
        // layout is not asking for more than the window has.
        EXPECT_LE(h.root->minimumSizeHint().width(), narrow.width());
        ledger::RowCard *card = page->rowList()->cardFor(0);
        EXPECT_LE(card->mapTo(h.root.get(), card->rect().topRight()).x(), narrow.width());
        const QRect bin(card->removeButton()->mapTo(h.root.get(), QPoint(0, 0)), card->removeButton()->size());
        // However long the name, the bin has to stay inside the window, or the row could no longer
        // be removed.
        EXPECT_TRUE(h.root->rect().contains(bin));
        if (screenIndex == 1) {
            // Widened so that the dialog opens as a box of its own and does not fill the window,
            // which makes its width worth checking. Its product field lists the same two long
            // names.
            h.root->resize(1200, 760);
            auto *dialog = openWith<ledger::SaleDialog>(h, page);
            drainEvents();
            EXPECT_LE(dialog->width(), 560);
            EXPECT_LE(dialog->productField()->width(), dialog->width());
        }
        // Takes the screen out of the shared window, so the next one has the layout to itself.
        delete screen;
    }
}

// A change of theme recolours what the screens tint themselves: the profit, the warning subtitle.
TEST(LedgerScreensTest, AThemeChangeRecoloursTheProfitAndTheWarnings)
{
    LedgerHarness h;
    serveLedger(h.server);
    h.server.on("GET", "/business/summary", FakeResponse::json(200, summaryJson("-42", true)));
    AppTheme::light().applyTo(h.root.get());
    auto *summary = h.show<BusinessSummaryScreen>();
    auto *products = new ProductsScreen(*h.container);
    h.root->layout()->addWidget(products);
    ASSERT_TRUE(spinUntil([&] { return summary->profitAmount() != nullptr; }));
    waitShowing(pageOf(products), ledger::Page::Showing::rows);
    // Row 1 is the product that is low on stock, the one whose subtitle takes the warning colour.
    ledger::RowCard *low = pageOf(products)->rowList()->cardFor(1);
    EXPECT_TRUE(summary->profitAmount()->styleSheet().contains(AppPalette::light().danger.name()));
    EXPECT_EQ(PaintedTexts(low).colorOf(low->subtitle()), AppPalette::light().warning);
    // Only the theme changes here; nothing is loaded again. The same label and the same card must
    // therefore pick up the new colours by themselves.
    AppTheme::dark().applyTo(h.root.get());
    drainEvents();
    EXPECT_TRUE(summary->profitAmount()->styleSheet().contains(AppPalette::dark().danger.name()));
    // PaintedTexts is built anew from the card, so this reads the colour used now and not the one
    // recorded before the change.
    EXPECT_EQ(PaintedTexts(low).colorOf(low->subtitle()), AppPalette::dark().warning);
}

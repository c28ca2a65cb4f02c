// The client companies screens offscreen on the manual clock with real mouse and key events: the
// list and its tiles, the logo, the new-company dialog and its rules, the one-time password that is
// always shown, and the company page's actions in their request order.
#include "GradientPage.h"
#include "LinePicture.h"
#include "PixelCount.h"
#include "PlatformUiFixture.h"

#include "core/platform/PlatformFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PlainLabel.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/platform/data/CompaniesApi.h"
#include "features/platform/presentation/CompaniesScreen.h"
#include "features/platform/presentation/CompanyDetailScreen.h"
#include "features/platform/presentation/CompanyFormDialog.h"
#include "features/platform/presentation/CompanyLogo.h"
#include "features/platform/presentation/CompanyTiles.h"
#include "features/platform/presentation/MemberRows.h"
#include "features/team/presentation/MemberFormDialog.h"
#include "features/team/presentation/TemporaryPasswordDialog.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// The code is the id in capitals, so "c1" gives "C1". The name is pasted in without JSON escaping
// and so must not contain a quote or a backslash.
QByteArray company(const QByteArray &id, const QByteArray &name, qint64 members, bool logo = false)
{
    return R"({"id":")" + id + R"(","name":")" + name + R"(","code":")" + id.toUpper() + R"(","members":)"
        + QByteArray::number(members) + R"(,"has_logo":)" + (logo ? "true" : "false") + "}";
}

// The id doubles as the username, and the tests use it in paths such as members/bruno. A false
// active gives the status "disabled".
QByteArray member(const QByteArray &id, const QByteArray &name, const QByteArray &role, bool active = true)
{
    return R"({"id":")" + id + R"(","username":")" + id + R"(","email":null,"display_name":")" + name
        + R"(","role":")" + role + R"(","status":")" + (active ? "active" : "disabled")
        + R"(","must_change_password":false,"locked":false})";
}

// The member is inserted as a ready JSON object, hence without quotes round it; the password gets
// them.
QByteArray access(const QByteArray &memberJson, const QByteArray &password)
{
    return R"({"member":)" + memberJson + R"(,"temporary_password":")" + password + R"("})";
}

// Encodes a real picture in memory, 8 by 8 pixels of one colour, so that decoding is tested on
// true PNG bytes. The buffer writes into bytes and has to be open before save().
QByteArray png(QColor color = Qt::red)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The tests count on the order in which SetUp() lists these: c1 is tile 0 and c2 tile 1, ana is
// row 0 and the disabled bruno row 1.
const QByteArray torres = company("c1", "Panadería Torres", 1, true);
const QByteArray rio = company("c2", "Taller Río", 0);
const QByteArray ana = member("ana", "Ana Torres", "owner");
const QByteArray bruno = member("bruno", "Bruno Díaz", "employee", false);

// SetUp() registers answers for the company list, the logos and the people of c1; openList() then
// places a screen and openDetail() goes on to the page of the first tile. A test that needs other
// answers registers them before opening, since a later answer for a path takes the place of the
// earlier one, and one for an exact path wins over the "*" entry.
class CompaniesScreenTest : public PlatformUiTest
{
protected:
    void SetUp() override
    {
        PlatformUiTest::SetUp();
        server.on("GET", "/platform/companies", FakeResponse::json(200, "[" + torres + "," + rio + "]"));
        server.on("GET", "/platform/companies/*/logo", FakeResponse::error(404, "logo_not_found", "Sin logo."));
        server.on("GET", "/platform/companies/c1/members", FakeResponse::json(200, "[" + ana + "," + bruno + "]"));
    }
    // Returns once the body is no longer loading, which may also mean empty or failed, so a caller
    // that needs the list has to check. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value.
    CompaniesScreen *openList()
    {
        screen = place(new CompaniesScreen(*container));
        EXPECT_TRUE(spinUntil([&] { return screen->body() != CompaniesScreen::Body::loading; }));
        drainEvents();
        return screen;
    }
    CompanyDetailScreen *openDetail()
    {
        openList();
        // The click goes to the viewport, which receives a scroll area's mouse events and in whose
        // coordinates zoneRect() answers. The centre of the whole row lies on the tile, away from
        // the gap around it.
        QTest::mouseClick(screen->tiles()->viewport(), Qt::LeftButton, {},
            screen->tiles()->zoneRect(0, PaintedRows::wholeRow).center());
        EXPECT_TRUE(screen->detail());
        EXPECT_TRUE(spinUntil([&] { return screen->detail()->body() == CompanyDetailScreen::Body::list; }));
        drainEvents();
        return screen->detail();
    }
    // Needs an open company page. The click returns with the menu still open, so the caller gets a
    // menu that it can inspect or pass to choose().
    QMenu *menuOf(int row, int zone)
    {
        MemberRows *rows = screen->detail()->rows();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->zoneRect(row, zone).center());
        return rows->openMenu();
    }
    // Looks the entry up by its visible text and clicks inside its rectangle, so the menu's own
    // mouse handling runs. It returns right after the click, because the menu may be gone by then
    // and the loop must not go on over its actions. An unknown text fails the test.
    static void choose(QMenu *menu, const QString &text)
    {
        ASSERT_TRUE(menu);
        for (QAction *a : menu->actions()) {
            if (a->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        }
        FAIL() << "no entry " << text.toStdString();
    }
    // Methods and paths in order of arrival, without bodies, for tests that check which request
    // came first.
    std::vector<QByteArray> paths() const
    {
        std::vector<QByteArray> out;
        for (const auto &r : server.requests())
            out.push_back(r.method + " " + r.path());
        return out;
    }

    // The screen that openList() placed last. A test that deletes it opens the list again or sets
    // this to null before going on.
    CompaniesScreen *screen = nullptr;
};

TEST(CompanyLogoRules, TheInitialIsTheFirstGraphemeInCapitals)
{
    // One visible letter can be several code points. E followed by a combining accent gives the
    // single É, U+00C9, and the cook emoji is a woman, a zero-width joiner and a pan, kept whole
    // because cutting it would show another picture. Leading spaces are skipped, so a blank name
    // gives an empty initial.
    const struct
    {
        const char *name;
        const char *initial;
    } rows[] = { { "taller Río", "T" }, { "E\u0301milia", "\u00C9" }, { "élite", "\u00C9" }, { "", "" },
        { "   ", "" }, { " ñandú", "\u00D1" }, { "\U0001F9C1 Dulces", "\U0001F9C1" },
        { "\U0001F469\u200D\U0001F373 Cocina", "\U0001F469\u200D\U0001F373" } };
    for (const auto &row : rows)
        EXPECT_EQ(CompanyLogo::initial(QString::fromUtf8(row.name)), QString::fromUtf8(row.initial)) << row.name;
    // Unreadable bytes and no bytes at all both give a null image rather than a failure; a null
    // image is what makes the initial appear.
    EXPECT_TRUE(CompanyLogo::decode(QByteArray("no soy una imagen")).isNull());
    EXPECT_TRUE(CompanyLogo::decode(std::nullopt).isNull());
    EXPECT_FALSE(CompanyLogo::decode(png()).isNull());
}

// A logo without a picture (its disc and letter kept from row to row) paints, pixel for pixel, what
// the disc and drawText centred in it paint: at a tile's place half a pixel down, at the detail's
// size, in both palettes, the first time and again.
TEST(CompanyLogoRules, ALogoWithoutAPicturePaintsAsTheEllipseAndDrawText)
{
    // The first two cases share the letter P and the size but not the place, so the second paints
    // what was kept from the first. The third changes both the letter and the palette, and the
    // fourth the size, where the kept picture would be wrong.
    const struct
    {
        const char *name;
        QRectF rect;
        QString company;
        bool dark;
    } cases[] = {
        { "a tile's", { 17, 16.5, 40, 40 }, QStringLiteral("Panadería Torres"), false },
        { "the next tile's", { 17, 96.5, 40, 40 }, QStringLiteral("Panadería Río"), false },
        { "another letter, dark", { 17, 16.5, 40, 40 }, QStringLiteral("ñandú Norte"), true },
        { "the detail's", { 8, 8, 64, 64 }, QStringLiteral("Ferretería"), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AppPalette &colors = c.dark ? AppPalette::dark() : AppPalette::light();
        // right() of a QRectF is x plus width, so a tile's image is 17 + 40 + 20 = 77 pixels wide.
        // The margin lets paint outside the disc show up as a difference.
        QImage background(QSize(int(c.rect.right()) + 20, int(c.rect.bottom()) + 20), QImage::Format_ARGB32_Premultiplied);
        // The background changes from pixel to pixel, so a wrong blend at the soft edge of the
        // disc shows; on one flat colour it might not.
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
        QImage expected = background, actual = background;
        {
            // Each painter lives in a block of its own and so has finished before the images are
            // compared.
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setPen(Qt::NoPen);
            p.setBrush(colors.surfaceAlt);
            p.drawEllipse(c.rect);
            p.setPen(colors.accent);
            // The letter's size follows the disc: 0.42 of 40 is 16.8, and of 64 is 26.88.
            // CompanyLogo has to use the same share to match.
            p.setFont(fontOf(c.rect.width() * 0.42, 700));
            p.drawText(c.rect, Qt::AlignCenter, CompanyLogo::initial(c.company));
        }
        {
            QPainter p(&actual);
            // No hint, pen or font is set on this painter, so paint() has to set up what it needs
            // by itself.
            CompanyLogo::paint(p, c.rect, c.company, QImage(), colors);
        }
        EXPECT_EQ(kivo::test::differingPixels(actual, expected), 0);
    }
}

// A tile draws a name of left-to-right text without isolate marks: in the tile's font it comes out
// as its isolated self, pixel for pixel, also where a letter is drawn from another font.
TEST(CompanyTileName, ANameOfLeftToRightTextIsDrawnAsItsIsolatedSelf)
{
    const QFont font = textStyle(TextStyle::titleSmall);
    // Accents, an ampersand, a dash, an emoji and East Asian characters: a title font often lacks
    // the last two and takes them from a fallback font, where invisible marks could change the
    // choice of font or the spacing.
    const QString names[] = { QStringLiteral("Panadería Ruiz"), QStringLiteral("Café & Té 24 h"),
        QStringLiteral("O'Neill — Ñandú S.L. (2026)"), QStringLiteral("Flores 🌻 del Sur"), QStringLiteral("東京 Shop") };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // The condition for leaving the marks out. A name for which this is true is outside what
        // the test claims, so it must not be added to the list.
        ASSERT_FALSE(PlainLabel::needsIsolation(name));
        const auto drawn = [&](const QString &text) {
            return kivo::test::linePicture(font, QColor(0x1B, 0x12, 0x2E), 340, text);
        };
        EXPECT_EQ(drawn(PlainLabel::capped(name)), drawn(PlainLabel::isolate(name)));
    }
}

// A tile's detail line draws a code of left-to-right text without isolate marks: the line comes out
// as the one with the code isolated, pixel for pixel, whole and cut with "…".
TEST(CompanyTileDetail, ALeftToRightCodeIsDrawnAsItsIsolatedSelf)
{
    const QFont font = textStyle(TextStyle::bodySmall);
    const QFontMetrics metrics(font);
    const QString codes[] = { QStringLiteral("CO-100482"), QStringLiteral("C1"), QStringLiteral("ÑANDÚ_7 (sur)"),
        QStringLiteral("東京-01") };
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        ASSERT_FALSE(PlainLabel::needsIsolation(code));
        // The count of people follows outside the isolate in both variants, so the two lines
        // differ by the marks around the code and nothing else.
        const QString people = QStringLiteral(" · ") + CompanyTiles::peopleText(12);
        const QString bare = PlainLabel::capped(code) + people, isolated = PlainLabel::isolate(code) + people;
        // At 340 the line fits; at half its own width it has to be cut. The cut may fall inside
        // the code and drop the closing mark, and the picture must be the same even then.
        for (const int width : { 340, metrics.horizontalAdvance(bare) / 2 }) {
            const auto drawn = [&](const QString &line) {
                return kivo::test::linePicture(font, QColor(0x6B, 0x62, 0x7E), width,
                    metrics.elidedText(line, Qt::ElideRight, width));
            };
            EXPECT_EQ(kivo::test::differingPixels(drawn(bare), drawn(isolated)), 0) << "at " << width;
        }
    }
}

TEST_F(CompaniesScreenTest, TilesShowPeopleCountsAndLogosOrInitials)
{
    server.on("GET", "/platform/companies/c1/logo", FakeResponse::text(200, png(), "image/png"));
    // A success status with bytes that are no picture: the failure appears in decoding, not in the
    // request.
    server.on("GET", "/platform/companies/c3/logo", FakeResponse::text(200, "roto", "image/png"));
    server.on("GET", "/platform/companies",
        FakeResponse::json(200, "[" + torres + "," + rio + "," + company("c3", "Floristería Luna", 12) + "]"));
    openList();
    ASSERT_EQ(screen->body(), CompaniesScreen::Body::list);
    EXPECT_EQ(CompanyTiles::peopleText(1), QStringLiteral("1 persona"));
    EXPECT_EQ(CompanyTiles::peopleText(0), QStringLiteral("0 personas"));
    const auto &c = screen->tiles()->companies();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(CompanyTiles::detailLine(c[0]), QStringLiteral("\u2068C1\u2069 · 1 persona"));
    EXPECT_EQ(CompanyTiles::detailLine(c[1]), QStringLiteral("\u2068C2\u2069 · 0 personas"));
    // Painting asks for each shown tile's logo.
    root->grab();
    LogoCache *logos = screen->tiles()->logos();
    ASSERT_TRUE(spinUntil([&] { return !logos->image(QStringLiteral("c1")).isNull(); }));
    // The list and one logo for each of the three tiles, also for those whose has_logo is false.
    // Without this wait the null images below could simply mean that no answer had come yet.
    ASSERT_TRUE(server.waitForRequests(4));
    drainEvents();
    EXPECT_TRUE(logos->image(QStringLiteral("c2")).isNull()) << "logo_not_found: the initial";
    EXPECT_TRUE(logos->image(QStringLiteral("c3")).isNull()) << "bytes that are no image: the initial";

    // A reload keeps the image shown until the new bytes arrive.
    server.on("GET", "/platform/companies/c1/logo", FakeResponse::hanging());
    // The hanging answer keeps the reload open, so the image read below can come from nowhere but
    // the earlier load.
    container->invalidate(platformCompanyLogoProvider(QStringLiteral("c1")));
    drainEvents();
    EXPECT_FALSE(logos->image(QStringLiteral("c1")).isNull());
}

TEST_F(CompaniesScreenTest, ListStatesAndTheRetry)
{
    server.on("GET", "/platform/companies", FakeResponse::json(200, "[]"));
    openList();
    EXPECT_EQ(screen->body(), CompaniesScreen::Body::empty);
    // The screen has to go completely before the next one opens, so that its list is loaded
    // afresh; otherwise the second screen could show the empty answer again.
    delete screen;
    drainEvents();

    // The null has_logo makes the list unreadable, so a 200 answer too can lead to the failed
    // body.
    server.on("GET", "/platform/companies", FakeResponse::json(200, R"([{"id":"c1","name":"x","code":"X","members":1,"has_logo":null}])"));
    openList();
    ASSERT_EQ(screen->body(), CompaniesScreen::Body::failed);
    EXPECT_EQ(screen->errorView()->findChild<QWidget *>() != nullptr, true);
    server.on("GET", "/platform/companies", FakeResponse::error(403, "forbidden", "No tienes acceso."));
    // Cleared just before the click, so that request 0 below is the one the retry sent.
    server.clearRequests();
    click(screen->errorView()->retryButton());
    ASSERT_TRUE(server.waitForRequests(1));
    // The error view is read anew on each turn and checked for null, because it can be absent
    // while the retry is loading.
    ASSERT_TRUE(spinUntil([&] { return screen->errorView() && screen->errorView()->retryButton()->isVisible(); }));
    drainEvents();
    EXPECT_EQ(server.requests()[0].path(), QByteArray("/platform/companies"));
}

TEST_F(CompaniesScreenTest, ACreationShowsTheOwnersPasswordOnceThenItsPage)
{
    openList();
    click(screen->createButton());
    settle();
    auto *form = top<CompanyFormDialog>();
    ASSERT_TRUE(form);
    EXPECT_EQ(QApplication::focusWidget(), form->nameField()->lineEdit()) << "it opens in its first field";
    // Neither a click outside nor Escape closes it.
    tryToDismiss();
    ASSERT_EQ(top<CompanyFormDialog>(), form);
    type(form->nameField(), QStringLiteral("Ferretería Norte"));
    type(form->ownerNameField(), QStringLiteral("Nora Gil"));
    // The spaces round the username and the blank e-mail are cleaned before sending: the body
    // below has "ngil" and a null e-mail.
    type(form->ownerUsernameField(), QStringLiteral(" ngil "));
    type(form->ownerEmailField(), QStringLiteral("   "));

    const QByteArray created = company("c9", "Ferretería Norte", 1);
    server.on("POST", "/platform/companies",
        FakeResponse::json(201, R"({"company":)" + created + R"(,"member":)" + member("ngil", "Nora Gil", "owner")
                + R"(,"temporary_password":"Kivo-7777-nora"})"));
    // Registered now because the new company's page opens by itself once the password dialog is
    // closed, and then asks for its people.
    server.on("GET", "/platform/companies/c9/members", FakeResponse::json(200, "[" + member("ngil", "Nora Gil", "owner") + "]"));
    server.clearRequests();
    click(form->createButton());
    EXPECT_EQ(form->createButton()->text(), QStringLiteral("Creando…"));
    // While the request is under way the dialog cannot be cancelled: its answer carries the
    // password, which is shown once.
    EXPECT_FALSE(form->cancelButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return top<TemporaryPasswordDialog>() != nullptr; }));
    const auto sent = server.requestsTo("POST", "/platform/companies");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, QByteArray(R"({"name":"Ferretería Norte","owner_username":"ngil","owner_name":"Nora Gil","owner_email":null})"));
    // The POST and then the list, which has to be read again to contain the new company.
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requestsTo("GET", "/platform/companies").size(), 1u) << "the list is asked again";

    auto *password = top<TemporaryPasswordDialog>();
    EXPECT_EQ(password->passwordLabel()->text(), QStringLiteral("Kivo-7777-nora"));
    tryToDismiss();
    ASSERT_EQ(top<TemporaryPasswordDialog>(), password) << "closes only through its own button";
    // The page waits behind the password: it opens after the dialog's own button has been pressed,
    // not as soon as the company exists.
    EXPECT_FALSE(screen->detail());
    click(password->copyButton());
    EXPECT_EQ(password->copyButton()->text(), QStringLiteral("Copiada"));
    // A second copy has to work like the first and leave the label as it is.
    click(password->copyButton());
    EXPECT_EQ(password->copyButton()->text(), QStringLiteral("Copiada"));
    click(password->doneButton());
    settle();
    EXPECT_EQ(host()->dialogs().size(), 0);
    ASSERT_TRUE(screen->detail());
    EXPECT_EQ(screen->detail()->company().id, QStringLiteral("c9"));
    // Back to the list.
    click(screen->detail()->backButton());
    drainEvents();
    EXPECT_FALSE(screen->detail());
}

TEST_F(CompaniesScreenTest, ThePasswordIsShownWhenTheListWentWhileTheCreationWasOnItsWay)
{
    openList();
    click(screen->createButton());
    settle();
    auto *form = top<CompanyFormDialog>();
    ASSERT_TRUE(form);
    type(form->nameField(), QStringLiteral("Taller Norte"));
    type(form->ownerNameField(), QStringLiteral("Nora"));
    type(form->ownerUsernameField(), QStringLiteral("nora"));
    server.on("POST", "/platform/companies",
        FakeResponse::json(201, R"({"company":)" + company("c8", "Taller Norte", 1) + R"(,"member":)"
                + member("nora", "Nora", "owner") + R"(,"temporary_password":"Kivo-0000-once"})")
            .after(150ms));
    click(form->createButton());
    // The answer is 150 ms away, so the screen that opened the form is gone when it arrives. The
    // creation still has to finish and show the password, which therefore cannot depend on the
    // list being alive.
    delete screen;
    // Without this the fixture would keep a pointer to the deleted screen.
    screen = nullptr;
    ASSERT_TRUE(spinUntil([&] { return top<TemporaryPasswordDialog>() != nullptr; }));
    EXPECT_EQ(top<TemporaryPasswordDialog>()->passwordLabel()->text(), QStringLiteral("Kivo-0000-once"));
    click(top<TemporaryPasswordDialog>()->doneButton());
    settle();
    EXPECT_EQ(host()->dialogs().size(), 0);
}

TEST_F(CompaniesScreenTest, TheDialogsRulesRunWhenCreatingAndARefusalKeepsEverything)
{
    openList();
    click(screen->createButton());
    settle();
    auto *form = top<CompanyFormDialog>();
    ASSERT_TRUE(form);
    server.clearRequests();
    // "ab" is one letter short of three, and a space and ñ are outside the accepted characters.
    // The first bad e-mail has no dot after the @ and the second contains a space. The last row is
    // valid; its values stay in the fields and are what the later POSTs send.
    const struct
    {
        const char *username;
        const char *email;
        const char *usernameMessage;
        const char *emailMessage;
    } rows[] = {
        { "ab", "", "De 3 a 50 letras, números, puntos o guiones", "" },
        { "a b c", "", "De 3 a 50 letras, números, puntos o guiones", "" },
        { "añez", "", "De 3 a 50 letras, números, puntos o guiones", "" },
        { "abc", "nora@correo", "", "Revisa el correo" },
        { "abc", "no ra@correo.es", "", "Revisa el correo" },
        { "a.b_c-9", "nora@correo.es", "", "" },
    };
    type(form->nameField(), QStringLiteral("Empresa"));
    type(form->ownerNameField(), QStringLiteral("Nora"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.username);
        type(form->ownerUsernameField(), QString::fromUtf8(row.username));
        type(form->ownerEmailField(), QString::fromUtf8(row.email));
        // An empty message is a string whose first character is the terminating zero, so this is
        // true just for the row that expects no message.
        if (!*row.usernameMessage && !*row.emailMessage)
            break; // the valid one is sent below
        click(form->createButton());
        // Both fields are checked on each row. The field without a fault must show nothing, also
        // when the previous row left an error there, as the username does before the first bad
        // e-mail.
        EXPECT_EQ(form->ownerUsernameField()->errorText(), QString::fromUtf8(row.usernameMessage));
        EXPECT_EQ(form->ownerEmailField()->errorText(), QString::fromUtf8(row.emailMessage));
    }
    // Spaces alone count as an empty name, although the field is not empty.
    type(form->nameField(), QStringLiteral("   "));
    click(form->createButton());
    EXPECT_EQ(form->nameField()->errorText(), CompanyFormDialog::requiredMessage);
    // This covers each refused attempt above: the rules ran before anything was sent.
    EXPECT_EQ(server.requestCount(), 0);
    // The 201st character is refused.
    type(form->nameField(), QString(CompanyFormDialog::nameLimit + 5, QLatin1Char('x')));
    EXPECT_EQ(form->nameField()->text().size(), CompanyFormDialog::nameLimit);
    EXPECT_EQ(form->nameField()->counterText(), QStringLiteral("200/200"));
    // Counted as typed: an emoji or an accented letter is one character, in the limit and the counter.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    form->nameField()->lineEdit()->clear();
    // An emoji takes two UTF-16 units, so 200 of them make a text of 400 units; a limit counted in
    // units would stop at 100. Each key event carries both units as its text, so a pair is not
    // split.
    for (int i = 0; i < CompanyFormDialog::nameLimit + 5; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, emoji);
        QApplication::sendEvent(form->nameField()->lineEdit(), &press);
    }
    EXPECT_EQ(form->nameField()->text(), emoji.repeated(CompanyFormDialog::nameLimit));
    EXPECT_EQ(form->nameField()->counterText(), QStringLiteral("200/200"));
    type(form->nameField(), QStringLiteral("Ferretería"));
    // "Ferretería" has ten letters, the í counting as one although it takes two bytes in UTF-8.
    EXPECT_EQ(form->nameField()->counterText(), QStringLiteral("10/200"));
    type(form->nameField(), QStringLiteral("Empresa"));

    // A refusal: the dialog stays with its texts and the message.
    server.enqueue(FakeResponse::error(409, "username_taken", "Ese usuario ya existe."));
    click(form->createButton());
    ASSERT_TRUE(spinUntil([&] { return !form->isSaving(); }));
    EXPECT_EQ(top<CompanyFormDialog>(), form);
    EXPECT_EQ(form->banner()->message(), QStringLiteral("Ese usuario ya existe."));
    EXPECT_TRUE(form->banner()->isVisibleTo(form));
    // After a refusal the person corrects one field and tries again, so the typed texts must still
    // be there and the button must read "Crear" once more.
    EXPECT_EQ(form->ownerUsernameField()->text(), QStringLiteral("a.b_c-9"));
    EXPECT_EQ(form->createButton()->text(), QStringLiteral("Crear"));
    // An answer of the wrong shape ends "Creando…" with the fixed text.
    server.enqueue(FakeResponse::json(201, R"({"company":{}})"));
    click(form->createButton());
    ASSERT_TRUE(spinUntil([&] { return !form->isSaving(); }));
    EXPECT_EQ(form->banner()->message(), QStringLiteral("Revisa los datos e inténtalo de nuevo."));
    EXPECT_TRUE(form->cancelButton()->isEnabled());
    // The refused attempt and the unreadable one. The same count after cancelling shows that
    // closing the dialog sends nothing.
    EXPECT_EQ(server.requestsTo("POST", "/platform/companies").size(), 2u);
    const auto body = server.requestsTo("POST", "/platform/companies")[0].body;
    EXPECT_TRUE(body.contains(R"("owner_email":"nora@correo.es")"));
    // Cancelling sends nothing more.
    click(form->cancelButton());
    settle();
    EXPECT_EQ(host()->dialogs().size(), 0);
    EXPECT_EQ(server.requestsTo("POST", "/platform/companies").size(), 2u);
    EXPECT_FALSE(screen->detail());
}

TEST_F(CompaniesScreenTest, TheCompanyPageShowsItsPeopleWithTheirRolesAndMenus)
{
    CompanyDetailScreen *page = openDetail();
    ASSERT_EQ(page->rows()->members().size(), 2u);
    // The username stands between U+2068 and U+2069, so a right-to-left name could not reorder the
    // text that follows it, such as " · Desactivada".
    EXPECT_EQ(MemberRows::secondLine(page->rows()->members()[0]), QStringLiteral("\u2068ana\u2069"));
    EXPECT_EQ(MemberRows::secondLine(page->rows()->members()[1]), QStringLiteral("\u2068bruno\u2069 · Desactivada"));
    EXPECT_EQ(MemberRows::roleLabel(QStringLiteral("owner")), QStringLiteral("Dueño"));
    EXPECT_EQ(MemberRows::roleLabel(QStringLiteral("manager")), QStringLiteral("Encargado"));
    EXPECT_EQ(MemberRows::roleLabel(QStringLiteral("employee")), QStringLiteral("Empleado"));
    // A role the client does not know gives an empty label instead of being shown as one of the
    // known ones.
    EXPECT_EQ(MemberRows::roleLabel(QStringLiteral("auditor")), QString()) << "an unknown role: a blank choice";

    // Row 1 is bruno, who is disabled, so the menu offers "Activar"; an active person's menu has
    // "Desactivar" in its place.
    QMenu *more = menuOf(1, MemberRows::menuZone);
    ASSERT_TRUE(more);
    QStringList entries;
    for (QAction *a : more->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList { QStringLiteral("Restablecer contraseña"), QStringLiteral("Activar") }));
    server.clearRequests();
    server.on("PATCH", "/platform/companies/c1/members/bruno", FakeResponse::empty(204));
    choose(more, QStringLiteral("Activar"));
    // The change goes first and the people and the list are read after it. The other way round,
    // both could be loaded with the old status.
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"status":"active"})"));
    EXPECT_EQ(paths(), (std::vector<QByteArray> { "PATCH /platform/companies/c1/members/bruno",
                           "GET /platform/companies/c1/members", "GET /platform/companies" }));

    // The role the person has: nothing is sent; another one: only "role".
    drainEvents();
    // The drain before this lets the reloads of the previous step finish, so they are not counted
    // as requests of the next one.
    server.clearRequests();
    choose(menuOf(0, MemberRows::roleZone), QStringLiteral("Dueño"));
    drainEvents();
    EXPECT_EQ(server.requestCount(), 0);
    server.on("PATCH", "/platform/companies/c1/members/ana", FakeResponse::empty(204));
    choose(menuOf(0, MemberRows::roleZone), QStringLiteral("Encargado"));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"role":"manager"})"));
    // Until the reload the row shows the service's role.
    EXPECT_EQ(page->rows()->members()[0].role, QStringLiteral("owner"));
}

// The list and a company's page over a page with a background of its own: the page shows beside
// and above the cards, between them and below the last one, in both themes.
TEST_F(CompaniesScreenTest, TheListAndACompanysPageLetThePageShowAroundTheirCards)
{
    for (const ThemeMode mode : { ThemeMode::light, ThemeMode::dark }) {
        for (const bool detail : { false, true }) {
            SCOPED_TRACE(testing::Message() << (mode == ThemeMode::light ? "light " : "dark ")
                                            << (detail ? "company page" : "list"));
            auto *page = new GradientPage(root.get());
            page->setGeometry(root->rect());
            page->show();
            AppTheme::forMode(mode).applyTo(root.get(), false);
            if (detail)
                openDetail();
            else
                openList();
            // setParent() hides the widget in Qt, so it has to be placed and shown again. The move
            // puts the GradientPage directly behind the screen.
            screen->setParent(page);
            screen->setGeometry(page->rect());
            screen->show();
            settle();
            // The two branches have different pointer types; casting one to the shared base gives
            // the expression a single type. From here the list and the page are measured alike.
            PaintedRows *rows = detail ? static_cast<PaintedRows *>(screen->detail()->rows()) : screen->tiles();
            const int gap = detail ? MemberRows::gap : CompanyTiles::gap;
            // Row rectangles are in viewport coordinates while the pictures are of the page, so
            // they are moved by this offset.
            const QPoint origin = rows->viewport()->mapTo(page, QPoint(0, 0));
            const QRect first = rows->zoneRect(0, PaintedRows::wholeRow).translated(origin);
            const QRect last = rows->zoneRect(rows->rowCount() - 1, PaintedRows::wholeRow).translated(origin);
            // Two rows at least are needed for the strip between the cards to mean anything.
            ASSERT_GT(last.top(), first.top());
            // One picture with the cards over the page and one of the page by itself. An empty
            // list of covered points therefore means that the background shows through the whole
            // area.
            const QImage shown = page->shown();
            const QImage bare = page->bare();
            // A row's rectangle includes the gap below its card. With a bottom of 100 and a gap of
            // 12, for example, the gap is y = 89 to 100 and this strip 90 to 98, which leaves a
            // small margin for soft edges.
            EXPECT_EQ(coveredPoints(shown, bare, QRect(first.left(), first.bottom() - gap + 2, first.width(), gap - 3)),
                QList<QPoint>())
                << "between the cards";
            // Rounded corners leave these four pixels to the page; a card filling its full
            // rectangle would cover them.
            EXPECT_EQ(coveredPoints(shown, bare, QRect(first.topLeft(), QSize(2, 2))), QList<QPoint>()) << "a corner";
            EXPECT_EQ(coveredPoints(shown, bare, QRect(last.left(), last.bottom() + 4, last.width(), 120)),
                QList<QPoint>())
                << "below the last card";
            // The strip starts at x = 2 and ends three pixels before the cards' left edge, keeping
            // clear of the window's edge and of the soft edge of the cards.
            EXPECT_EQ(coveredPoints(shown, bare, QRect(2, first.top(), first.left() - 4, last.bottom() - first.top())),
                QList<QPoint>())
                << "beside the cards";
            // Eight pixels high, from ten above the first card to three above it.
            EXPECT_EQ(coveredPoints(shown, bare, QRect(first.left(), first.top() - 10, first.width(), 8)),
                QList<QPoint>())
                << "above the first card";
            // The company page also has a bar at its top, which must let the background through as
            // well.
            if (detail) {
                EXPECT_EQ(coveredPoints(shown, bare, QRect(page->width() - 160, 6, 140, 50)), QList<QPoint>())
                    << "the app bar";
            }
            // The screen is a child of the page by now and goes with it, so the pointer is cleared
            // before the next round opens a new one.
            delete page;
            screen = nullptr;
            settle();
        }
    }
}

TEST_F(CompaniesScreenTest, AResetShowsThePasswordBeforeTheReloadAndAnAdditionAfterIt)
{
    CompanyDetailScreen *page = openDetail();
    server.clearRequests();
    server.on("POST", "/platform/companies/c1/members/bruno/reset-password",
        FakeResponse::json(200, access(bruno, "Kivo-1234-bbbb")));
    choose(menuOf(1, MemberRows::menuZone), QStringLiteral("Restablecer contraseña"));
    ASSERT_TRUE(spinUntil([&] { return top<TemporaryPasswordDialog>() != nullptr; }));
    EXPECT_EQ(server.requests().back().body, QByteArray("{}"));
    // With the password on screen the reset is the one request so far, and the provider is not
    // loading: the reload waits for the dialog to close.
    EXPECT_EQ(paths(), std::vector<QByteArray> { "POST /platform/companies/c1/members/bruno/reset-password" });
    EXPECT_FALSE(container->read(companyMembersProvider(QStringLiteral("c1"))).isLoading());
    click(top<TemporaryPasswordDialog>()->doneButton());
    settle();
    // The reset and two reloads, the people first. They start after the dialog's button, unlike
    // those of an addition below.
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(paths()[1], QByteArray("GET /platform/companies/c1/members"));

    // An addition: the form with the role choice, then the reload, then the password.
    server.clearRequests();
    click(page->addButton());
    settle();
    auto *form = top<MemberFormDialog>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->roleChoice());
    EXPECT_EQ(form->roleChoice()->currentText(), QStringLiteral("Empleado"));
    // Two choices are offered, the employee at index 0 and the manager at index 1.
    EXPECT_EQ(form->roleChoice()->count(), 2);
    type(form->nameField(), QStringLiteral("Carla Ruiz"));
    type(form->usernameField(), QStringLiteral("carla"));
    form->roleChoice()->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice made by the
    // user, so the signal is sent by hand.
    emit form->roleChoice()->activated(1);
    server.on("POST", "/platform/companies/c1/members",
        FakeResponse::json(201, access(member("carla", "Carla Ruiz", "manager"), "Kivo-5555-cccc")));
    // The reload is left without an answer. The password must appear all the same: it waits until
    // the people have been asked for, not until they have arrived.
    server.on("GET", "/platform/companies/c1/members", FakeResponse::hanging());
    click(form->saveButton());
    ASSERT_TRUE(spinUntil([&] { return top<TemporaryPasswordDialog>() != nullptr; }));
    EXPECT_EQ(server.requests()[0].body,
        QByteArray(R"({"username":"carla","email":null,"display_name":"Carla Ruiz","role":"manager"})"));
    // The people were asked for again before the password showed.
    EXPECT_TRUE(container->read(companyMembersProvider(QStringLiteral("c1"))).isLoading());
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(paths()[1], QByteArray("GET /platform/companies/c1/members"));
    EXPECT_EQ(top<TemporaryPasswordDialog>()->passwordLabel()->text(), QStringLiteral("Kivo-5555-cccc"));
    click(top<TemporaryPasswordDialog>()->doneButton());
    settle();
}

TEST_F(CompaniesScreenTest, FailuresOfThePageShowAsSnackBarsAndTwoActionsBothRun)
{
    CompanyDetailScreen *page = openDetail();
    server.clearRequests();
    // The 50 ms keep the first change open while the second is chosen, so the test sees that one
    // action does not block or swallow the other.
    server.on("PATCH", "/platform/companies/c1/members/*", FakeResponse::error(409, "last_owner", "Es el único dueño.").after(50ms));
    choose(menuOf(0, MemberRows::menuZone), QStringLiteral("Desactivar"));
    choose(menuOf(0, MemberRows::roleZone), QStringLiteral("Empleado"));
    ASSERT_TRUE(server.waitForRequests(2));
    // Timers due now run (a snack bar comes in on the next tick); the clock does not move.
    const auto shown = [&] {
        scheduler.advance(0ms);
        drainEvents();
        return said;
    };
    // Both failures show, the second replacing the first at once.
    ASSERT_TRUE(spinUntil([&] { return shown().size() == 2; }));
    EXPECT_EQ(said[0], QStringLiteral("Es el único dueño."));
    // Both requests concern ana and arrive in the order of the clicks, each with just the key that
    // its action changes.
    EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"status":"disabled"})"));
    EXPECT_EQ(server.requests()[1].body, QByteArray(R"({"role":"employee"})"));
    // The newer message replaced the one shown.
    EXPECT_EQ(SnackBarHost::of(root.get())->waitingCount(), 0);
    EXPECT_EQ(page->rows()->members().size(), 2u);

    // The logo: cancelled, the dialog failed, refused, taken.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("logo.png"));
    {
        // The block closes the file, so its bytes are on disk before the upload reads them. The
        // directory removes itself at the end of the test.
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(Qt::blue));
    }
    // An unset answer means that no upload is expected, and an unset message that nothing may be
    // shown. When the file dialog itself fails, the person sees the fixed text and not the "x"
    // carried by the exception.
    const struct
    {
        const char *name;
        FakeFileDialogs::Answer pick;
        std::optional<FakeResponse> answer;
        std::optional<QString> message;
    } rows[] = {
        { "cancelled", FakeFileDialogs::cancelled(), std::nullopt, std::nullopt },
        { "dialog failed", FakeFileDialogs::failed(std::make_exception_ptr(PlatformFailure(QStringLiteral("x")))),
            std::nullopt, CompanyDetailScreen::deviceFailureText },
        { "refused", FakeFileDialogs::chosen(picture),
            FakeResponse::error(413, "logo_too_large", "El logo supera los 500 KB."), QStringLiteral("El logo supera los 500 KB.") },
        { "taken", FakeFileDialogs::chosen(picture), FakeResponse::json(200, "{}"), QStringLiteral("Logo actualizado.") },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Messages, requests and dialog calls of the previous row are dropped first, so the counts
        // below belong to one row alone.
        SnackBarHost::of(root.get())->clear();
        settle();
        said.clear();
        server.clearRequests();
        dialogs->requests.clear();
        dialogs->enqueue(row.pick);
        if (row.answer)
            server.on("POST", "/platform/companies/c1/logo", *row.answer);
        // From here on the logo reads as a picture instead of the 404 of SetUp(), so the reload
        // after a taken upload can be seen on the page.
        server.on("GET", "/platform/companies/c1/logo", FakeResponse::text(200, png(Qt::blue), "image/png"));
        click(page->logoButton());
        ASSERT_EQ(dialogs->requests.size(), 1u);
        EXPECT_EQ(dialogs->requests[0].nameFilter, SystemFileAccess::imagesFilter);
        // Cancelling is no failure: that row must stay silent and send nothing.
        if (row.message) {
            ASSERT_TRUE(spinUntil([&] { return !shown().empty(); }));
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], *row.message);
        } else {
            drainEvents();
            EXPECT_TRUE(shown().empty());
            EXPECT_EQ(server.requestCount(), 0);
        }
    }
    // The taken logo: sent as one file part, then the logo and the list load again.
    ASSERT_TRUE(spinUntil([&] { return page->logo()->showsImage(); }));
    // The requests were cleared at the start of the last row, so the refused upload is not among
    // these. The file name is the last part of the chosen path, without its directory.
    const auto upload = server.requestsTo("POST", "/platform/companies/c1/logo");
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_TRUE(upload[0].body.contains("filename=\"logo.png\""));
    EXPECT_EQ(server.requestsTo("GET", "/platform/companies").size(), 1u);
}

TEST_F(CompaniesScreenTest, TheKeyboardOpensATileAndReachesARowsMenus)
{
    openList();
    CompanyTiles *tiles = screen->tiles();
    tiles->setFocus();
    // Which tile becomes current on the first press is not fixed here, so the row is read back and
    // the opened company is compared with it. For the same reason c2 gets an answer for its
    // people, as c1 has one from SetUp().
    QTest::keyClick(tiles, Qt::Key_Down);
    const int row = tiles->currentIndex().row();
    ASSERT_GE(row, 0);
    server.on("GET", "/platform/companies/c2/members", FakeResponse::json(200, "[" + ana + "]"));
    QTest::keyClick(tiles, Qt::Key_Return);
    ASSERT_TRUE(screen->detail());
    EXPECT_EQ(screen->detail()->company().id, tiles->companies()[std::size_t(row)].id);
    ASSERT_TRUE(spinUntil([&] { return screen->detail()->body() == CompanyDetailScreen::Body::list; }));
    MemberRows *rows = screen->detail()->rows();
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_Down);
    // Each press of Right moves to the row's next zone, first the role and then the menu. The
    // space bar opens the menu of the zone reached, so both menus can be used without a mouse.
    QTest::keyClick(rows, Qt::Key_Right);
    EXPECT_EQ(rows->keyZone(), int(MemberRows::roleZone));
    QTest::keyClick(rows, Qt::Key_Right);
    EXPECT_EQ(rows->keyZone(), int(MemberRows::menuZone));
    QTest::keyClick(rows, Qt::Key_Space);
    ASSERT_TRUE(rows->openMenu());
    EXPECT_EQ(rows->openMenu()->objectName(), QStringLiteral("moreMenu"));
    // An open popup takes the input of the whole application, so it is closed before the test
    // ends.
    rows->openMenu()->close();
}

TEST_F(CompaniesScreenTest, AFailedPeopleLoadOffersARetry)
{
    // The member has an id and nothing else, so the answer cannot be read and the page fails
    // although the status is 200.
    server.on("GET", "/platform/companies/c1/members", FakeResponse::json(200, R"([{"id":"x"}])"));
    CompaniesScreen *list = openList();
    // The company is opened directly because openDetail() waits for the list body, which does not
    // come here.
    list->open(list->tiles()->companies()[0]);
    ASSERT_TRUE(spinUntil([&] { return list->detail()->body() == CompanyDetailScreen::Body::failed; }));
    server.on("GET", "/platform/companies/c1/members", FakeResponse::json(200, "[]"));
    server.clearRequests();
    click(list->detail()->errorView()->retryButton());
    // A company without people still ends in the list body with no rows; it must not look like a
    // failure.
    ASSERT_TRUE(spinUntil([&] { return list->detail()->body() == CompanyDetailScreen::Body::list; }));
    EXPECT_EQ(list->detail()->rows()->members().size(), 0u);
    EXPECT_EQ(server.requestsTo("GET", "/platform/companies/c1/members").size(), 1u);
}

} // namespace

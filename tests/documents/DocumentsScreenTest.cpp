// The documents screen offscreen on the manual clock, driven by real mouse events: the list's
// states, upload, download and deletion with their messages, one action at a time, and the faults
// it mends (a write that fails, an answer that is not a document, a failure of another kind).
#include "ShownList.h"
#include "FakeFileDialogs.h"
#include "personal/SpacesFixture.h"

#include "core/platform/PlatformFailure.h"
#include "core/platform/SystemFileAccess.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/SnackBarHost.h"
#include "features/documents/data/DocumentsApi.h"
#include "features/documents/presentation/DocumentListView.h"
#include "features/documents/presentation/DocumentsScreen.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using namespace std::chrono_literals;

namespace {

// Builds one record of the service's JSON. The values are spliced in without escaping, so a title
// or filename with a quote or a backslash would break the document. Origin goes in without quotes
// of its own: a caller passes either null or a string that already carries them, as
// "\"generated\"" does.
QByteArray doc(const QByteArray &id, const QByteArray &title, const QByteArray &filename, const QByteArray &format,
    qint64 size, const QByteArray &origin = "null")
{
    return R"({"id":")" + id + R"(","title":")" + title + R"(","filename":")" + filename + R"(","format":")" + format
        + R"(","origin":)" + origin + R"(,"size":)" + QByteArray::number(size) + "}";
}

// Its size of 2048 bytes is exactly 2 KB, and it is the one of the two shared records that carries
// an origin.
const QByteArray informe = doc("d1", "Informe de ventas", "informe.pdf", "pdf", 2048, "\"generated\"");
// Differs from the first record where the tests need it: no origin, a size that isn't a whole
// number of KB (1536 / 1024 = 1.5), and a filename with folders in it, which the download test
// expects to see cut down to its last part.
const QByteArray proveedores = doc("d2", "Proveedores", "exportes/marzo/proveedores.csv", "csv", 1536);
const QByteArray twoDocuments = "[" + informe + "," + proveedores + "]";

// Runs the real screen, API client and file access together; only the HTTP server, the token store
// and the file dialogs are test doubles. A test sets a route or queues an answer, clicks, spins
// the event loop until the screen is no longer busy, and then reads the requests, the dialogs
// asked for and the messages shown.
class DocumentsScreenTest : public SpacesApiTest
{
protected:
    void SetUp() override
    {
        // Both folders were created with the fixture's members, before TMPDIR changes below, so
        // the save folder does not end up inside the spool folder.
        ASSERT_TRUE(spoolDir.isValid());
        ASSERT_TRUE(saveDir.isValid());
        previousTmp = qgetenv("TMPDIR");
        // Temporary files made from here on land in spoolDir, which is what lets spools() tell
        // whether a download left one behind.
        qputenv("TMPDIR", spoolDir.path().toLocal8Bit());
        auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        // The file access is the real one over scripted dialogs, so saves and picks in these tests
        // do touch the disk. It shares the dialogs object with the fixture, which is how a test
        // can answer what the screen asks.
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, client),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)),
            overrideWithValue(fileAccessProvider, std::shared_ptr<FileAccess>(std::make_shared<SystemFileAccess>(dialogs))),
        });
        root = std::make_unique<QWidget>();
        root->resize(900, 700);
        container->attachTo(root.get());
        // Every message is recorded at the moment it is shown. One that waits behind another is
        // missing from the list until the clock moves on, hence messages().
        QObject::connect(SnackBarHost::of(root.get()), &SnackBarHost::shown,
            [this](const QString &m) { said.push_back(m); });
    }
    void TearDown() override
    {
        // The widgets, with the screen among them, are destroyed before the base tears down what
        // they were built on.
        root.reset();
        SpacesApiTest::TearDown();
        // The variable belongs to the whole process, so it is put back for the tests that follow.
        qputenv("TMPDIR", previousTmp);
    }

    // Registers the list answer first, because the screen starts loading as soon as it is built,
    // then waits until the loading state is over. The body it ends in may be the list, the empty
    // state or a failure; the caller checks which. Calling it again points the fixture at a new
    // screen without deleting the previous one.
    DocumentsScreen *open(const QByteArray &list = twoDocuments)
    {
        server.on("GET", "/documents", FakeResponse::json(200, list));
        screen = new DocumentsScreen(*container, root.get());
        // No layout manages the screen inside root, so it gets its size by hand; the row buttons
        // need a real geometry to be clicked.
        screen->setGeometry(root->rect());
        root->show();
        EXPECT_TRUE(spinUntil([&] { return screen->body() != DocumentsScreen::Body::loading; }));
        QCoreApplication::processEvents();
        return screen;
    }
    // Snack bars shown so far, letting queued ones come in.
    std::vector<QString> messages()
    {
        // Four steps of five seconds move the manual clock by 20 seconds in all, with no real
        // waiting. The result is a copy, so it stays valid when a test clears said for its next
        // case.
        for (int i = 0; i < 4; ++i)
            scheduler.advance(5s);
        return said;
    }
    // The row buttons are areas of the list and not widgets, so the click goes to the viewport at
    // the centre of the button's rectangle. The view must have that row laid out for the rectangle
    // to be valid. A failed assertion here leaves only this helper, and the test goes on without
    // the click.
    void clickRow(int row, DocumentListView::Button b)
    {
        DocumentListView *list = screen->list();
        const QRect r = list->buttonRect(row, b);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickUpload() { QTest::mouseClick(screen->uploadButton(), Qt::LeftButton); }
    // Writes a real file for the scripted dialog to choose. The file is closed when the helper
    // returns, so its bytes are on disk before anyone reads the path. Using the same name again
    // replaces the earlier content.
    QString pickable(const QByteArray &bytes, const QString &name = QStringLiteral("notas.md"))
    {
        const QString path = saveDir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Hidden entries count too, so a temporary file with a leading dot is not overlooked.
    QStringList spools() const { return QDir(spoolDir.path()).entryList(QDir::Files | QDir::Hidden); }
    // This is not the negation of allOn(): when only one of the upload button and the row actions
    // is enabled, both helpers are false, so a half-disabled screen fails whichever check is made.
    bool allOff() const { return !screen->uploadButton()->isEnabled() && !screen->list()->actionsEnabled(); }
    bool allOn() const { return screen->uploadButton()->isEnabled() && screen->list()->actionsEnabled(); }

    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::unique_ptr<QWidget> root;
    // Not owned here: it goes with root unless a test deletes it earlier, and after such a delete
    // the pointer must not be used until it is set again.
    DocumentsScreen *screen = nullptr;
    std::vector<QString> said;
    QTemporaryDir spoolDir;
    QTemporaryDir saveDir;
    QByteArray previousTmp;
};

TEST_F(DocumentsScreenTest, TheListShowsEachDocumentWithItsOriginFormatAndSize)
{
    // The third record tests the edges: its format and origin are in capitals, and its size is one
    // byte short of 1 MiB.
    open("[" + informe + "," + proveedores + "," + doc("d3", "Acta", "acta.pdf", "PDF", 1048575, "\"GENERATED\"") + "]");
    ASSERT_EQ(screen->body(), DocumentsScreen::Body::list);
    DocumentListModel *m = screen->list()->documents();
    ASSERT_EQ(m->rowCount(), 3);
    // Sizes are rounded to the nearest KB: 2048 gives 2, 1536 gives 1.5 and so 2, and 1048575
    // gives 1023.999 and so 1024, still written in KB. The format is put in capitals and wrapped
    // in Unicode isolate marks, which keep its direction from affecting the text around it.
    EXPECT_EQ(DocumentListView::detailLine(m->item(0)), QStringLiteral("Creado por KIVO · \u2068PDF\u2069 · 2 KB"));
    EXPECT_EQ(DocumentListView::detailLine(m->item(1)), QStringLiteral("Subido por ti · \u2068CSV\u2069 · 2 KB"));
    // The origin is compared exactly as well: "GENERATED" is not "generated", so the document
    // counts as uploaded.
    EXPECT_EQ(DocumentListView::detailLine(m->item(2)), QStringLiteral("Subido por ti · \u2068PDF\u2069 · 1024 KB"));
    EXPECT_EQ(DocumentListView::iconFor(m->item(0).format), QStringLiteral("picture_as_pdf"));
    EXPECT_EQ(DocumentListView::iconFor(m->item(1).format), QStringLiteral("table_chart"));
    // "PDF" in capitals is compared exactly: the generic icon.
    EXPECT_EQ(DocumentListView::iconFor(m->item(2).format), QStringLiteral("description"));
    EXPECT_EQ(screen->list()->buttonToolTip(1, DocumentListView::Button::download), QStringLiteral("Descargar Proveedores"));
    EXPECT_EQ(screen->list()->buttonToolTip(1, DocumentListView::Button::remove), QStringLiteral("Eliminar Proveedores"));
}

TEST_F(DocumentsScreenTest, TheLoadStatesShowTheirTextWithoutARetryAndAReloadKeepsTheList)
{
    {
        // An error with a message from the service: that message is what the screen shows, word
        // for word.
        server.on("GET", "/documents", FakeResponse::error(503, "server_busy", "El servicio está ocupado."));
        screen = new DocumentsScreen(*container, root.get());
        EXPECT_EQ(screen->body(), DocumentsScreen::Body::loading);
        ASSERT_TRUE(spinUntil([&] { return screen->body() == DocumentsScreen::Body::failed; }));
        EXPECT_EQ(screen->failureLabel()->text(), QStringLiteral("El servicio está ocupado."));
        // Only the text: no "Reintentar".
        EXPECT_TRUE(screen->failureLabel()->parentWidget()->findChildren<QAbstractButton *>().isEmpty());
        // Each part deletes its screen and drains the events, so that nothing of the old one is
        // pending when the next is built against another answer.
        delete screen;
        drainEvents();
    }
    {
        // Valid JSON with status 200, but the record has only an id. With no message from the
        // service to show, the screen falls back on its own fixed text.
        server.on("GET", "/documents", FakeResponse::json(200, R"([{"id":"x"}])"));
        screen = new DocumentsScreen(*container, root.get());
        ASSERT_TRUE(spinUntil([&] { return screen->body() == DocumentsScreen::Body::failed; }));
        EXPECT_EQ(screen->failureLabel()->text(), DocumentsScreen::loadFailureText);
        delete screen;
        drainEvents();
    }
    open("[]");
    EXPECT_EQ(screen->body(), DocumentsScreen::Body::empty);
    delete screen;
    drainEvents();

    open();
    // The answer never comes, so the reload stays under way and the checks below see the screen in
    // the middle of it: the two old rows remain, and the body does not go back to loading.
    server.on("GET", "/documents", FakeResponse::hanging());
    container->invalidate(documentsProvider);
    ASSERT_TRUE(server.waitForRequests(server.requestCount() + 1));
    EXPECT_EQ(screen->body(), DocumentsScreen::Body::list);
    EXPECT_EQ(screen->list()->documents()->rowCount(), 2);
}

TEST_F(DocumentsScreenTest, AnUploadPicksSendsReloadsAndSaysSo)
{
    open("[]");
    // No event loop runs between this click and the check that the dialog is open, so the request
    // for the dialog has to be made within the click itself.
    clickUpload();
    // The open dialog comes up with the screen busy already.
    ASSERT_TRUE(dialogs->dialogOpen());
    EXPECT_TRUE(screen->isBusy());
    EXPECT_TRUE(allOff());
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].nameFilter, SystemFileAccess::documentsFilter);
    // A second click while busy starts nothing.
    clickUpload();
    EXPECT_EQ(dialogs->requests.size(), 1u);

    // The answers are set while the dialog is still open. The list route now returns one document,
    // so the body can only turn from empty to list through a fresh load.
    server.on("POST", "/documents/upload", FakeResponse::json(201, informe));
    server.on("GET", "/documents", FakeResponse::json(200, "[" + informe + "]"));
    // Drops the first list load from the record, which makes request 0 the upload and request 1
    // the reload.
    server.clearRequests();
    dialogs->answer(FakeFileDialogs::chosen(pickable("# Notas\n")));
    // Both conditions are needed, because the end of the action and the arrival of the reloaded
    // list are separate events.
    ASSERT_TRUE(spinUntil([&] { return !screen->isBusy() && screen->body() == DocumentsScreen::Body::list; }));
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requests()[0].path(), QByteArray("/documents/upload"));
    EXPECT_TRUE(server.requests()[0].body.contains("filename=\"notas.md\""));
    EXPECT_TRUE(server.requests()[0].body.contains("# Notas\n"));
    EXPECT_EQ(server.requests()[1].path(), QByteArray("/documents"));
    EXPECT_TRUE(allOn());
    // Comparing the whole list also proves that the message came once and that no other went with
    // it.
    EXPECT_EQ(messages(), std::vector<QString> { DocumentsScreen::uploadedText });
}

TEST_F(DocumentsScreenTest, UploadOutcomesTable)
{
    // Each row scripts the dialog and at most one answer from the service. Where an answer is
    // given the pick column is ignored and a real file is chosen instead, which is why those rows
    // leave it default-constructed.
    const struct
    {
        const char *name;
        FakeFileDialogs::Answer pick;
        std::optional<FakeResponse> answer; // nothing: no request is due
        bool reloads;
        std::optional<QString> message;
    } rows[] = {
        { "cancelled: nothing sent, nothing said", FakeFileDialogs::cancelled(), std::nullopt, false, std::nullopt },
        { "the dialog failed", FakeFileDialogs::failed(std::make_exception_ptr(PlatformFailure(QStringLiteral("x")))),
            std::nullopt, false, DocumentsScreen::deviceFailureText },
        { "refused by the service", FakeFileDialogs::Answer {},
            FakeResponse::error(413, "file_too_large", "El archivo supera el límite de 20 MB."), false,
            QStringLiteral("El archivo supera el límite de 20 MB.") },
        // The file reached the service although the answer is no document: counted as done.
        { "an answer that is not a document", FakeFileDialogs::Answer {}, FakeResponse::json(201, "{}"), true,
            DocumentsScreen::uploadedText },
    };
    open("[]");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        said.clear();
        server.clearRequests();
        // One answer is queued for the POST; a reload after it is served by the list route that
        // open() set.
        if (row.answer)
            server.enqueue(*row.answer);
        dialogs->enqueue(row.answer ? FakeFileDialogs::chosen(pickable("abc")) : row.pick);
        clickUpload();
        ASSERT_TRUE(spinUntil([&] { return !screen->isBusy(); }));
        if (row.reloads) {
            // Being idle again does not mean that the reload has reached the server, so the row
            // waits for the second request before counting.
            ASSERT_TRUE(server.waitForRequests(2));
        }
        // Gives a request that should not have been sent the time to show up, so that the count
        // below can catch it.
        drainEvents();
        // One for the upload and one for the reload: a cancelled pick gives 0 + 0, a refusal 1 +
        // 0, and the answer that is no document 1 + 1.
        EXPECT_EQ(server.requestCount(), (row.answer ? 1 : 0) + (row.reloads ? 1 : 0));
        EXPECT_TRUE(allOn());
        const auto shown = messages();
        if (row.message) {
            EXPECT_EQ(shown, std::vector<QString> { *row.message });
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST_F(DocumentsScreenTest, ADownloadIsSavedUnderItsBareNameWithEveryByte)
{
    open();
    // Five bytes over 2 MiB, so that the transfer does not end on a round block size.
    QByteArray bytes(2 * 1024 * 1024 + 5, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    // The values repeat every 251 bytes, a prime length that does not line up with blocks of a
    // power of two, so a block lost, repeated or swapped changes the content. The delay keeps the
    // download under way while the clicks below are tried.
    server.on("GET", "/documents/d2/download", FakeResponse::text(200, bytes, "text/csv").after(1000ms));
    const QString target = saveDir.filePath(QStringLiteral("guardado.csv"));
    clickRow(1, DocumentListView::Button::download);
    // The answer is held: every button is off, and no save dialog yet.
    EXPECT_TRUE(allOff());
    // Neither click may start anything. Their requests are looked for only after the save dialog
    // has opened, when a request sent by mistake would have had time to arrive.
    clickRow(0, DocumentListView::Button::remove);
    clickRow(0, DocumentListView::Button::download);
    ASSERT_TRUE(spinUntil([&] { return dialogs->dialogOpen(); }));
    EXPECT_TRUE(allOff());
    EXPECT_EQ(server.requestsTo("DELETE", "/documents/d1").size(), 0u);
    EXPECT_EQ(server.requestsTo("GET", "/documents/d1/download").size(), 0u);
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_TRUE(dialogs->requests[0].save);
    // Only the last part of "exportes/marzo/proveedores.csv" is proposed. The scripted answer then
    // picks another name, so the checks below also show that the chosen path decides where the
    // file goes.
    EXPECT_EQ(dialogs->requests[0].proposedName, QStringLiteral("proveedores.csv"));
    dialogs->answer(FakeFileDialogs::chosen(target));
    ASSERT_TRUE(spinUntil([&] { return !screen->isBusy(); }));
    EXPECT_TRUE(allOn());
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes);
    EXPECT_EQ(messages(), std::vector<QString> { QStringLiteral("Guardado en ") + target });
    // The temporary file of the download is gone once the save is complete.
    EXPECT_TRUE(spools().isEmpty());
}

TEST_F(DocumentsScreenTest, DownloadOutcomesTable)
{
    // The head promises 10485760 bytes, which is 10 MiB, while the row that uses it streams only 3
    // MiB. The missing rest is the only sign that the download is incomplete, as the status is
    // 200.
    const QByteArray cutHead
        = "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Length: 10485760\r\nConnection: close\r\n\r\n";
    // A file that no row chooses; it must come through all of them unchanged.
    const QString existing = saveDir.filePath(QStringLiteral("viejo.csv"));
    // The folders in this path do not exist, so a save to it has to fail.
    const QString unreachable = saveDir.filePath(QStringLiteral("no/existe/aqui.csv"));
    const struct
    {
        const char *name;
        FakeResponse answer;
        // Empty and cancelled() differ: with the first the download fails before any dialog is
        // asked for, with the second the dialog opens and the user declines.
        std::optional<FakeFileDialogs::Answer> save; // nothing: no save dialog is due
        std::optional<QString> message;
    } rows[] = {
        { "cut half way", FakeResponse::streamed(cutHead, QByteArray(64 * 1024, 'x'), 3 * 1024 * 1024), std::nullopt,
            ApiFailure::serverUnavailable().message() },
        // As the client's download reports it.
        { "500 without an error body", FakeResponse::text(500, "oops"), std::nullopt,
            QStringLiteral("Revisa los datos e inténtalo de nuevo.") },
        { "not found", FakeResponse::error(404, "document_not_found", "No encontramos ese documento."), std::nullopt,
            QStringLiteral("No encontramos ese documento.") },
        { "save cancelled", FakeResponse::text(200, "nuevo"), FakeFileDialogs::cancelled(), std::nullopt },
        { "save dialog failed", FakeResponse::text(200, "nuevo"),
            FakeFileDialogs::failed(std::make_exception_ptr(PlatformFailure(QStringLiteral("x")))),
            DocumentsScreen::deviceFailureText },
        { "the chosen place cannot be written", FakeResponse::text(200, "nuevo"), FakeFileDialogs::chosen(unreachable),
            DocumentsScreen::deviceFailureText },
    };
    {
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("viejo");
    }
    open();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        said.clear();
        // Cleared for each row, so that the count below is of this row's dialogs alone.
        dialogs->requests.clear();
        server.enqueue(row.answer);
        if (row.save)
            dialogs->enqueue(*row.save);
        clickRow(1, DocumentListView::Button::download);
        ASSERT_TRUE(spinUntil([&] { return !screen->isBusy(); }));
        EXPECT_EQ(dialogs->requests.size(), row.save ? 1u : 0u);
        EXPECT_TRUE(allOn());
        const auto shown = messages();
        if (row.message) {
            EXPECT_EQ(shown, std::vector<QString> { *row.message });
        } else {
            EXPECT_TRUE(shown.empty());
        }
        // The temporary file must be gone on every way out: a broken transfer, a cancelled dialog
        // and a failed write alike.
        EXPECT_TRUE(spools().isEmpty()) << spools().join(", ").toStdString();
        EXPECT_FALSE(QFile::exists(unreachable));
    }
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("viejo"));
    // The old file is the only one in the folder: no row left a partial file beside it.
    EXPECT_EQ(QDir(saveDir.path()).entryList(QDir::Files), QStringList { QStringLiteral("viejo.csv") });
}

TEST_F(DocumentsScreenTest, DeletingAsksNothingAndTheDocumentGoesWithTheReload)
{
    open();
    // Queued for the first DELETE only. A refused deletion shows the service's message and leaves
    // both rows in place, and the buttons work again for the second try.
    server.enqueue(FakeResponse::error(409, "document_locked", "El documento está en uso."));
    clickRow(0, DocumentListView::Button::remove);
    ASSERT_TRUE(spinUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(messages(), std::vector<QString> { QStringLiteral("El documento está en uso.") });
    EXPECT_EQ(screen->list()->documents()->rowCount(), 2);

    server.clearRequests();
    said.clear();
    server.on("DELETE", "/documents/d1", FakeResponse::empty(204));
    // The row disappears because this new list lacks it, so the check on the row count waits for
    // the reload and not just for the DELETE.
    server.on("GET", "/documents", FakeResponse::json(200, "[" + proveedores + "]"));
    clickRow(0, DocumentListView::Button::remove);
    // No question: the request goes at once.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests()[0].method, QByteArray("DELETE"));
    EXPECT_TRUE(server.requests()[0].body.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return screen->list()->documents()->rowCount() == 1; }));
    EXPECT_EQ(screen->list()->documents()->item(0).id, QStringLiteral("d2"));
    // Waited for separately from the row count, so the test does not depend on which of the two
    // comes first. A deletion that succeeds shows no message.
    ASSERT_TRUE(spinUntil([&] { return !screen->isBusy(); }));
    EXPECT_TRUE(messages().empty());
}

TEST_F(DocumentsScreenTest, TheScreenGoingDuringAnActionTouchesNothing)
{
    open();
    // The delay makes sure that the screen is destroyed while its request is still unanswered.
    server.on("DELETE", "/documents/d1", FakeResponse::empty(204).after(200ms));
    server.on("GET", "/documents", FakeResponse::json(200, "[" + proveedores + "]"));
    clickRow(0, DocumentListView::Button::remove);
    delete screen;
    // The record was not cleared, so the two requests are the list load from open() and the
    // DELETE, which goes out although its screen is gone.
    ASSERT_TRUE(server.waitForRequests(2));
    drainEvents();
    EXPECT_TRUE(messages().empty());
}

TEST_F(DocumentsScreenTest, ThousandsOfDocumentsAreRowsOfOneView)
{
    QByteArray many = "[";
    for (int i = 0; i < 5000; ++i) {
        // The comma goes before every record except the first, since JSON allows none at the end.
        if (i)
            many += ',';
        many += doc("n" + QByteArray::number(i), "Documento " + QByteArray::number(i), "d.txt", "txt", i);
    }
    many += "]";
    open(many);
    EXPECT_EQ(screen->list()->documents()->rowCount(), 5000);
    // No widget per record.
    EXPECT_LT(screen->findChildren<QWidget *>().size(), 60);
    // The last row answers as well, although it lies far below the visible part.
    EXPECT_EQ(screen->list()->buttonToolTip(4999, DocumentListView::Button::remove),
        QStringLiteral("Eliminar Documento 4999"));
}

} // namespace

namespace {

TEST_F(DocumentsScreenTest, TheKeyboardReachesEveryRowsButtons)
{
    open();
    DocumentListView *list = screen->list();
    list->setFocus();
    server.on("DELETE", "/documents/d2", FakeResponse::empty(204));
    // Leaves the first list load out of the record, so that request 0 below is the deletion.
    server.clearRequests();
    // The list has two rows, so two presses of Down end on row 1, the last one.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 1);
    // Moving between rows leaves the download button selected; Right moves on to the delete
    // button, and Return presses the one selected in the current row.
    EXPECT_EQ(list->keyButton(), DocumentListView::Button::download);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->keyButton(), DocumentListView::Button::remove);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests()[0].method + " " + server.requests()[0].path(), QByteArray("DELETE /documents/d2"));
    ASSERT_TRUE(spinUntil([&] { return !screen->isBusy(); }));
}

} // namespace

namespace {

// Makes a list whose ids, formats and sizes depend only on the index, so two calls with different
// stems differ in the titles alone. Rows remembered by id, position or count would then paint the
// old titles and be caught. The formats repeat every three rows and the sizes grow by 4099 bytes
// from 900.
std::vector<DocumentItem> keptLineDocuments(const QString &stem, int count)
{
    std::vector<DocumentItem> out;
    const char *formats[] = { "pdf", "xlsx", "md" };
    for (int i = 0; i < count; ++i)
        out.push_back({ QStringLiteral("k%1").arg(i), QStringLiteral("%1 número %2 de la lista").arg(stem).arg(i),
            QStringLiteral("k.txt"), QString::fromLatin1(formats[i % 3]), i % 2 == 0, 900 + qint64(i) * 4099 });
    return out;
}

// A documents list shown in a window of its own at a width, as it paints.
struct ShownDocuments : kivo::test::ShownList<DocumentListView>
{
    explicit ShownDocuments(int width) : ShownList(width, 420) { }
};

// The lines a row keeps are those of what it shows now: after new documents of the same count, at
// another width, at another offset, and scrolled back, the list paints what a list made afresh for
// that state paints.
TEST(DocumentListLinesTest, KeptLinesFollowTheDocumentsAndTheWidth)
{
    ShownDocuments kept(720);
    kept.list->documents()->setItems(keptLineDocuments(QStringLiteral("Informe"), 40));
    // Painted once so that the list has lines to keep; without this the change of documents below
    // would have nothing stale to show.
    kept.painted();
    kept.list->documents()->setItems(keptLineDocuments(QStringLiteral("Propuesta comercial"), 40));
    {
        ShownDocuments fresh(720);
        fresh.list->documents()->setItems(keptLineDocuments(QStringLiteral("Propuesta comercial"), 40));
        // The freshly made list is the reference: it has never held other documents or another
        // width, so any difference is a line that was wrongly kept.
        EXPECT_EQ(kept.painted(), fresh.painted());
    }
    // The list is sized by hand along with its window. At 430 instead of 720 the long titles have
    // much less room, so lines laid out for the old width would show.
    kept.window.resize(430, 420);
    kept.list->setGeometry(kept.window.rect());
    {
        ShownDocuments fresh(430);
        fresh.list->documents()->setItems(keptLineDocuments(QStringLiteral("Propuesta comercial"), 40));
        EXPECT_EQ(kept.painted(), fresh.painted());
        // Both lists get the same offset, so they are compared showing the same rows. Returning to
        // 0 afterwards checks the rows that had scrolled away and come back.
        for (ShownDocuments *shown : { &kept, &fresh })
            shown->list->verticalScrollBar()->setValue(700);
        EXPECT_EQ(kept.painted(), fresh.painted());
        for (ShownDocuments *shown : { &kept, &fresh })
            shown->list->verticalScrollBar()->setValue(0);
        EXPECT_EQ(kept.painted(), fresh.painted());
    }
}

} // namespace

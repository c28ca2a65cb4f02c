// The documents record and size label, the "/documents" requests against the fake server, the token
// rule, the list kept while it reloads, and downloads that stream into a spool which is removed on
// every path, saved only once complete.
#include "FakeFileDialogs.h"
#include "personal/SpacesFixture.h"

#include "core/async/Launch.h"
#include "core/json/ReadError.h"
#include "core/platform/PlatformFailure.h"
#include "core/platform/SpoolFile.h"
#include "core/platform/SystemFileAccess.h"
#include "features/documents/application/SaveDocument.h"
#include "features/documents/data/DocumentsApi.h"

#include <QDir>
#include <QIODevice>
#include <QTemporaryDir>

using namespace kivo;
using namespace kivo::test;

namespace {

// A complete record, used both as input to the parser and as the fake server's answer.
const QByteArray documentJson
    = R"({"id":"doc-1","title":"Informe","filename":"informe.pdf","format":"pdf","origin":"generated","size":2048})";

TEST(DocumentItem, ReadsStrictlyAndTakesOnlyTheExactOriginAsGenerated)
{
    const DocumentItem d = DocumentItem::fromJson(parseJson(documentJson));
    EXPECT_EQ(d, (DocumentItem { "doc-1", "Informe", "informe.pdf", "pdf", true, 2048 }));

    // Origin is read leniently, unlike the other fields: a missing member, null, another type or
    // another spelling gives false and does not throw.
    const struct
    {
        const char *origin; // the "origin" member, or nullptr for none
        bool generated;
    } origins[] = { { nullptr, false }, { "null", false }, { "\"GENERATED\"", false }, { "\"uploaded\"", false },
        { "true", false }, { "5", false }, { "\"generated\"", true } };
    for (const auto &o : origins) {
        SCOPED_TRACE(o.origin ? o.origin : "absent");
        // Left without its closing brace so that the origin member can be appended, or nothing at
        // all.
        QByteArray json = R"({"id":"d","title":"t","filename":"f.txt","format":"txt","size":1)";
        if (o.origin)
            json += QByteArray(R"(,"origin":)") + o.origin;
        json += "}";
        EXPECT_EQ(DocumentItem::fromJson(parseJson(json)).generated, o.generated);
    }

    // Each record breaks one rule: a missing member, a null, or a wrong type. The first shows that
    // size must be written as an integer, since 1536.0 is refused although its value is whole.
    const char *broken[] = {
        R"({"id":"d","title":"t","filename":"f","format":"pdf","size":1536.0})",
        R"({"id":"d","title":"t","format":"pdf","size":1})",
        R"({"id":"d","title":"t","filename":null,"format":"pdf","size":1})",
        R"({"id":7,"title":"t","filename":"f","format":"pdf","size":1})",
        R"({"id":"d","title":"t","filename":"f","format":"pdf","size":"1"})",
        R"({"id":"d","filename":"f","format":"pdf","size":1})",
        R"({"id":"d","title":"t","filename":"f","size":1})",
    };
    for (const char *json : broken) {
        SCOPED_TRACE(json);
        EXPECT_THROW(DocumentItem::fromJson(parseJson(QByteArray(json))), ReadError);
    }
    // One broken element fails the whole list.
    EXPECT_THROW(DocumentItem::listFromJson(parseJson("[" + documentJson + R"(,{"id":"x"}])")), ReadError);
    // A lone object is refused too; the list must come as an array.
    EXPECT_THROW(DocumentItem::listFromJson(parseJson(documentJson)), ReadError);
}

TEST(FormatSize, LabelsBytesKilobytesAndMegabytes)
{
    // The unit is chosen from the byte count before rounding, so 1048575 stays in kilobytes and
    // shows as 1024 KB. Kilobytes round to whole numbers: 1535 / 1024 is just under 1.5 and gives
    // 1, while 1536 / 1024 is 1.5 and gives 2. Megabytes keep one decimal after a comma, so
    // 1310720 / 1048576 = 1.25 gives 1,3. There is no larger unit.
    const struct
    {
        qint64 bytes;
        const char *label;
    } table[] = { { 0, "0 B" }, { 1023, "1023 B" }, { 1024, "1 KB" }, { 1535, "1 KB" }, { 1536, "2 KB" },
        { 1048575, "1024 KB" }, { 1048576, "1,0 MB" }, { 1310720, "1,3 MB" }, { 1572864, "1,5 MB" },
        { 1073741824, "1024,0 MB" }, { 1048576 * 10 - 1, "10,0 MB" } };
    for (const auto &row : table)
        EXPECT_EQ(formatSize(row.bytes), QString::fromUtf8(row.label)) << row.bytes;
}

class DocumentsApiTest : public SpacesApiTest
{
protected:
    void SetUp() override
    {
        SpacesApiTest::SetUp();
        // Spools go to a folder of this test, so that a spool left behind shows.
        ASSERT_TRUE(spoolDir.isValid());
        previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", spoolDir.path().toLocal8Bit());
        // Stops the test if Qt does not take up the new folder. Otherwise the checks for leftover
        // spools would look into a folder nobody writes to and pass for the wrong reason.
        ASSERT_EQ(QDir::tempPath(), QDir(spoolDir.path()).canonicalPath());
    }
    void TearDown() override
    {
        qputenv("TMPDIR", previousTmp);
        SpacesApiTest::TearDown();
    }

    // Hidden files are listed as well, so a spool with a dot name would also be seen.
    QStringList spools() const { return QDir(spoolDir.path()).entryList(QDir::Files | QDir::Hidden); }
    std::shared_ptr<DocumentsApi> api() { return container->read(documentsApiProvider); }

    QTemporaryDir spoolDir;
    QTemporaryDir saveDir;
    QByteArray previousTmp;
};

// Each entry names an operation and gives the answers to queue, the call to make and the requests
// the server must have seen. The id in the delete case needs escaping: the slash becomes %2F, the
// space %20 and the question mark %3F, or the id would split the path and start a query.
std::vector<Contract> jsonContracts()
{
    return {
        { "list", { FakeResponse::json(200, "[" + documentJson + "]") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto list = co_await c.read(documentsApiProvider)->list();
                EXPECT_EQ(list.size(), 1u);
            },
            { { "GET", "/documents", std::nullopt } } },
        { "delete with an id made one segment", { FakeResponse::empty(204) },
            [](ProviderContainer &c) -> QCoro::Task<> { co_await c.read(documentsApiProvider)->del(QStringLiteral("a/b c?")); },
            { { "DELETE", "/documents/a%2Fb%20c%3F", std::nullopt } } },
    };
}

// Kept apart from the JSON calls, but run through the same checks. The download id "../x" must
// arrive as ..%2Fx, so that its slash does not make a second path segment.
std::vector<Contract> transferContracts()
{
    return {
        { "upload", { FakeResponse::json(201, documentJson) },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto stored = co_await c.read(documentsApiProvider)->upload(QStringLiteral("in\"f\r\no.pdf"), QByteArray("%PDF-1.4"));
                EXPECT_TRUE(stored);
            },
            { { "POST", "/documents/upload", std::nullopt } }, false },
        { "download", { FakeResponse::text(200, "bytes", "application/pdf") },
            [](ProviderContainer &c) -> QCoro::Task<> {
                const auto spool = co_await c.read(documentsApiProvider)->download(QStringLiteral("../x"));
                EXPECT_TRUE(spool->finished());
            },
            { { "GET", "/documents/..%2Fx/download", std::nullopt } }, false },
    };
}

TEST_F(DocumentsApiTest, EveryOperationSendsItsRequestAndReadsItsAnswer)
{
    runContracts(jsonContracts());
    runContracts(transferContracts());
}

TEST_F(DocumentsApiTest, WithoutAStoredTokenNothingIsSent)
{
    // Both tables are joined, so an operation added to either one is also held to the token rule.
    auto all = jsonContracts();
    for (auto &c : transferContracts())
        all.push_back(c);
    runWithoutToken(all);
    // The download must stop before it leaves a spool behind, even an empty one.
    EXPECT_TRUE(spools().isEmpty());
}

TEST_F(DocumentsApiTest, TheUploadIsOneFilePartWithTheEscapedNameAndOnlyAuthorization)
{
    server.enqueue(FakeResponse::json(201, documentJson));
    await(api()->upload(QStringLiteral("in\"f\r\no.pdf"), QByteArray("%PDF-1.4 cuerpo")));
    const RecordedRequest &r = server.last();
    EXPECT_TRUE(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer tok-1"));
    EXPECT_EQ(r.body.count("Content-Disposition"), 1) << "one part";
    // The quote becomes %22, the carriage return %0D and the line feed %0A. Unescaped, the quote
    // would end the file name early and the line break would end the header.
    EXPECT_TRUE(r.body.contains("Content-Disposition: form-data; name=\"file\"; filename=\"in%22f%0D%0Ao.pdf\""));
    EXPECT_TRUE(r.body.contains("Content-Type: application/octet-stream"));
    EXPECT_FALSE(r.body.contains("application/json"));
    // A blank line separates the part's headers from its content, and the content must come
    // through byte for byte.
    EXPECT_TRUE(r.body.contains("\r\n\r\n%PDF-1.4 cuerpo\r\n"));

    // An answer that is not a document: the file reached the service all the same.
    for (const QByteArray &answer : { QByteArray("{}"), QByteArray("[]"), QByteArray() }) {
        server.enqueue(answer.isEmpty() ? FakeResponse::empty(201) : FakeResponse::json(201, answer));
        // The result is empty rather than an exception, so a caller can tell "stored, but the
        // answer was unreadable" from a refused upload.
        EXPECT_FALSE(await(api()->upload(QStringLiteral("a.txt"), QByteArray("x"))));
    }
    // A refusal is a failure.
    server.enqueue(FakeResponse::error(413, "file_too_large", "El archivo supera el límite de 20 MB."));
    // Caught by hand instead of with EXPECT_THROW because the message has to be checked: it is the
    // server's own text.
    try {
        await(api()->upload(QStringLiteral("a.txt"), QByteArray("x")));
        ADD_FAILURE() << "no failure";
    } catch (const ApiFailure &f) {
        EXPECT_EQ(f.message(), QStringLiteral("El archivo supera el límite de 20 MB."));
    }
}

TEST_F(DocumentsApiTest, TheDownloadSendsOnlyAuthorizationAndLandsWholeInASpool)
{
    // 3145728 + 11 = 3145739 bytes, an uneven length, so that a lost last piece would show.
    QByteArray bytes(3 * 1024 * 1024 + 11, Qt::Uninitialized);
    // The pattern runs 0, 13, 26 and so on, and passes through all 256 byte values, zero included,
    // before it repeats. Any text conversion on the way would change it.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13 % 256);
    server.enqueue(FakeResponse::text(200, bytes, "application/octet-stream"));
    auto spool = await(api()->download(QStringLiteral("doc-1")));
    const RecordedRequest &r = server.last();
    EXPECT_EQ(r.method, QByteArray("GET"));
    EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer tok-1"));
    EXPECT_FALSE(r.hasHeader("Content-Type"));
    EXPECT_TRUE(r.body.isEmpty());
    ASSERT_TRUE(spool->finished());
    QFile f(spool->path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    // Closed before the spool is dropped, since some platforms refuse to remove an open file.
    f.close();
    EXPECT_EQ(spools().size(), 1);
    // The file's life is tied to the spool object: dropping the last reference removes it.
    spool.reset();
    EXPECT_TRUE(spools().isEmpty());
}

TEST_F(DocumentsApiTest, AFailedDownloadLeavesNoSpool)
{
    // Gives the code of the ApiFailure, or an empty string if the download succeeds. Any other
    // exception passes through and fails the test.
    const auto codeOf = [&](FakeResponse answer) {
        server.enqueue(std::move(answer));
        try {
            await(api()->download(QStringLiteral("doc-1")));
        } catch (const ApiFailure &f) {
            return f.code();
        }
        return QString();
    };
    // A 500 without an error body stays "invalid_data", as the client's download reports it.
    EXPECT_EQ(codeOf(FakeResponse::text(500, "oops")), QStringLiteral("invalid_data"));
    EXPECT_EQ(codeOf(FakeResponse::error(404, "document_not_found", "No encontramos ese documento.")),
        QStringLiteral("document_not_found"));
    // Cut half way: 10 MB announced, the connection closed after 3 MB.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 10485760\r\n\r\n";
    // By then part of the body has arrived, so this case covers a spool that may already hold
    // data. The short body must count as a failure, not as a smaller file.
    EXPECT_EQ(codeOf(FakeResponse::rawBytes(head + QByteArray(3 * 1024 * 1024, 'x'))), QStringLiteral("server_unavailable"));
    EXPECT_TRUE(spools().isEmpty()) << spools().join(", ").toStdString();
}

TEST(SpoolDownload, TheSpoolIsRemovedWhenTheFetchFailsPartWay)
{
    QTemporaryDir dir;
    // This test does not use the fixture, so it redirects the temporary folder and puts it back
    // itself.
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };

    struct Cut : std::runtime_error
    {
        Cut() : std::runtime_error("cut") { }
    };
    QString seenPath;
    std::function<QCoro::Task<>(QIODevice *)> failing = [&](QIODevice *sink) -> QCoro::Task<> {
        sink->write(QByteArray(1000, 'a'));
        // Looks into the folder while the fetch is still running. With no file there, value(0)
        // gives an empty string, and the check on seenPath below fails.
        seenPath = files().value(0);
        throw Cut();
        // Never reached, but it makes the lambda a coroutine, so the exception travels through the
        // task that spoolDownload() awaits.
        co_return;
    };
    EXPECT_THROW(await(spoolDownload(failing)), Cut);
    EXPECT_FALSE(seenPath.isEmpty()) << "the bytes went to a file as they came";
    EXPECT_TRUE(files().isEmpty());

    std::function<QCoro::Task<>(QIODevice *)> whole = [](QIODevice *sink) -> QCoro::Task<> {
        sink->write("uno ");
        sink->write("dos");
        co_return;
    };
    auto spool = await(spoolDownload(whole));
    EXPECT_TRUE(spool->finished());
    // "uno " is 4 bytes and "dos" is 3, so both writes must have been counted.
    EXPECT_EQ(spool->size(), 7);
    spool.reset();
    EXPECT_TRUE(files().isEmpty());
    qputenv("TMPDIR", previous);
}

TEST_F(DocumentsApiTest, ADocumentIsSavedUnderItsBareNameOnceCompleteAndTheSpoolGoesOnEveryPath)
{
    auto dialogs = std::make_shared<FakeFileDialogs>();
    auto files = std::make_shared<SystemFileAccess>(dialogs);
    // The file name carries folders, of which the dialog may be offered only the last part. The
    // recorded size of 40 differs from the 43 bytes served, and the save must succeed all the
    // same.
    const DocumentItem item { "doc-3", "Proveedores", "exportes/marzo/proveedores.csv", "csv", false, 40 };
    const QByteArray bytes = "Proveedor;Contacto\r\nHarinas del Sur;Marta\r\n";
    const QString target = saveDir.filePath(QStringLiteral("proveedores.csv"));

    // Saved: the dialog opens only after the whole body arrived, with the bare name.
    server.enqueue(FakeResponse::text(200, bytes, "text/csv"));
    // The outer optional says whether the coroutine has finished, the inner one whether a file was
    // saved or the dialog cancelled.
    std::optional<std::optional<QString>> saved;
    // Launched rather than awaited, because the dialog is answered further down; awaiting here
    // would wait for an answer the test has not given yet.
    launch([&]() -> QCoro::Task<> { saved = co_await saveDocument(api(), files, item); });
    ASSERT_TRUE(spinUntil([&] { return dialogs->dialogOpen(); }));
    EXPECT_EQ(dialogs->requests.back().proposedName, QStringLiteral("proveedores.csv"));
    ASSERT_EQ(spools().size(), 1);
    // Measured while the dialog is still open: the spool already has its full length.
    EXPECT_EQ(QFileInfo(QDir(spoolDir.path()).filePath(spools().first())).size(), bytes.size());
    ASSERT_TRUE(dialogs->answer(FakeFileDialogs::chosen(target)));
    ASSERT_TRUE(spinUntil([&] { return saved.has_value(); }));
    EXPECT_EQ(*saved, target);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_TRUE(spools().isEmpty());

    // Cancelled: nothing written, the spool gone.
    server.enqueue(FakeResponse::text(200, bytes, "text/csv"));
    // Queued before the call, because await() does not return until the whole save is over.
    dialogs->enqueue(FakeFileDialogs::cancelled());
    EXPECT_FALSE(await(saveDocument(api(), files, item)));
    EXPECT_TRUE(spools().isEmpty());

    // The download failed: no dialog at all.
    const std::size_t asked = dialogs->requests.size();
    server.enqueue(FakeResponse::error(404, "document_not_found", "No encontramos ese documento."));
    EXPECT_THROW(await(saveDocument(api(), files, item)), ApiFailure);
    EXPECT_EQ(dialogs->requests.size(), asked);
    EXPECT_TRUE(spools().isEmpty());

    // The chosen place cannot be written: a platform failure, the spool gone.
    server.enqueue(FakeResponse::text(200, bytes, "text/csv"));
    // The folder "no" does not exist under the save folder, so the file cannot be created there.
    dialogs->enqueue(FakeFileDialogs::chosen(saveDir.filePath(QStringLiteral("no/existe.csv"))));
    EXPECT_THROW(await(saveDocument(api(), files, item)), PlatformFailure);
    EXPECT_TRUE(spools().isEmpty());
}

TEST_F(DocumentsApiTest, TheListStaysWhileItReloads)
{
    server.enqueue(FakeResponse::json(200, "[" + documentJson + "]"));
    Subscription s = container->watch(documentsProvider, [](const auto &) {});
    // This reference is used across both reloads, so the subscription above must stay alive to
    // keep the element from being released.
    auto &e = container->element(documentsProvider);
    ASSERT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
    ASSERT_TRUE(e.state().hasValue());
    EXPECT_EQ(e.state().value().size(), 1u);

    // The delay holds the answer back long enough for the state during the reload to be checked.
    server.enqueue(FakeResponse::json(200, "[]").after(std::chrono::milliseconds(100)));
    container->invalidate(documentsProvider);
    EXPECT_TRUE(e.state().isLoading());
    ASSERT_TRUE(e.state().hasValue()) << "the list shown stays while the new one loads";
    EXPECT_EQ(e.state().value().size(), 1u);
    ASSERT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
    EXPECT_TRUE(e.state().value().empty());

    // Valid JSON, but the record has only an id, so the failure comes from reading the record and
    // not from the request.
    server.enqueue(FakeResponse::json(200, R"([{"id":"x"}])"));
    container->invalidate(documentsProvider);
    ASSERT_TRUE(spinUntil([&] { return !e.state().isLoading(); }));
    ASSERT_TRUE(e.state().hasError());
    EXPECT_THROW(std::rethrow_exception(e.state().error()), ReadError);
    drainEvents();
    // The first load and two invalidations make three requests; the drain before this gives a
    // queued retry its chance to show.
    EXPECT_EQ(server.requestCount(), 3) << "no retry by itself";
}

} // namespace

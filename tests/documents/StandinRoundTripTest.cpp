// The documents client against the stand-in: each account's own files with real bytes, uploads and
// their refusals, downloads saved under the bare name, deletions.
#include "FakeFileDialogs.h"
#include "personal/SpacesFixture.h"

#include "core/platform/SpoolFile.h"
#include "core/platform/SystemFileAccess.h"
#include "features/documents/application/SaveDocument.h"
#include "features/documents/data/DocumentsApi.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kivo;
using namespace kivo::test;

namespace {

class DocumentsStandin : public StandinTest
{
protected:
    std::shared_ptr<DocumentsApi> api() { return container->read(documentsApiProvider); }

    // Downloads into a spool file and reads that back whole. The spool stays in a local until the
    // read is over, since the file is reached through its path. A file that won't open gives an
    // empty array, so callers compare content or size.
    QByteArray bytesOf(const QString &id)
    {
        const auto spool = await(api()->download(id));
        QFile f(spool->path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The result points into the caller's vector, so that vector must be a named one that outlives
    // the pointer and isn't changed meanwhile. The match is exact, the first of two equal titles
    // wins, and no match gives null.
    static const DocumentItem *byTitle(const std::vector<DocumentItem> &list, const QString &title)
    {
        for (const DocumentItem &d : list)
            if (d.title == title)
                return &d;
        return nullptr;
    }
};

TEST_F(DocumentsStandin, TheOwnersFilesAreRealAndSavedUnderTheirBareName)
{
    signIn("ana", "ana-demo-2026");
    const auto list = await(api()->list());
    ASSERT_EQ(list.size(), 4u);
    const DocumentItem *report = byTitle(list, QStringLiteral("Informe de ventas de marzo"));
    const DocumentItem *stock = byTitle(list, QStringLiteral("Inventario"));
    const DocumentItem *suppliers = byTitle(list, QStringLiteral("Proveedores"));
    const DocumentItem *notes = byTitle(list, QStringLiteral("Notas"));
    // Stops the test here if a title is absent, as the four pointers are dereferenced from now on.
    ASSERT_TRUE(report && stock && suppliers && notes);
    EXPECT_TRUE(report->generated);
    EXPECT_FALSE(stock->generated);
    EXPECT_EQ(report->format, QStringLiteral("pdf"));
    // The listed filename keeps its folders. The save further down must propose only the last
    // part, proveedores.csv.
    EXPECT_EQ(suppliers->filename, QStringLiteral("exportes/marzo/proveedores.csv"));

    const QByteArray pdf = bytesOf(report->id);
    EXPECT_TRUE(pdf.startsWith("%PDF-1.4"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(pdf.size(), report->size);
    const QByteArray xlsx = bytesOf(stock->id);
    // An xlsx file is a ZIP archive, so it opens with the ZIP local header signature. Entry names
    // are stored uncompressed in it, which is why the sheet's path can be found in the raw bytes.
    EXPECT_TRUE(xlsx.startsWith("PK\x03\x04"));
    EXPECT_TRUE(xlsx.contains("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(xlsx.size(), stock->size);
    EXPECT_TRUE(bytesOf(notes->id).startsWith("# Notas"));

    // "Descargar" on "Proveedores": the bare name is proposed and the saved file equals the bytes.
    QTemporaryDir dir;
    auto dialogs = std::make_shared<FakeFileDialogs>();
    // The dialog's answer is queued before the save asks for it. The target lies in the temporary
    // directory, which is deleted with the file at the end of the test.
    dialogs->enqueue(FakeFileDialogs::chosen(dir.filePath(QStringLiteral("proveedores.csv"))));
    const auto saved = await(saveDocument(api(), std::make_shared<SystemFileAccess>(dialogs), *suppliers));
    EXPECT_EQ(dialogs->requests.back().proposedName, QStringLiteral("proveedores.csv"));
    ASSERT_TRUE(saved);
    QFile f(*saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray csv = f.readAll();
    // Compares the saved file with a second, separate download of the same document.
    EXPECT_EQ(csv, bytesOf(suppliers->id));
    EXPECT_TRUE(csv.startsWith("Proveedor;Contacto"));
}

TEST_F(DocumentsStandin, EachAccountSeesOnlyItsOwn)
{
    signIn("ana", "ana-demo-2026");
    const auto anas = await(api()->list());
    ASSERT_FALSE(anas.empty());
    const QString anasId = anas.front().id;

    signIn("elena", "elena-demo-2026");
    const auto elenas = await(api()->list());
    ASSERT_EQ(elenas.size(), 2u);
    EXPECT_TRUE(byTitle(elenas, QStringLiteral("Lista de precios")));
    EXPECT_TRUE(bytesOf(elenas.front().id).startsWith("PK\x03\x04"));
    // Ana's id under Elena's session gives the code that an already deleted id gives in the next
    // test, for downloading and deleting alike.
    EXPECT_EQ(codeOf(api()->download(anasId)), QStringLiteral("document_not_found"));
    EXPECT_EQ(codeOf(api()->del(anasId)), QStringLiteral("document_not_found"));

    signIn("carla", "carla-demo-2026");
    EXPECT_TRUE(await(api()->list()).empty());
}

TEST_F(DocumentsStandin, UploadsJoinTheListAndRefusalsAreSpanish)
{
    signIn("carla", "carla-demo-2026");
    // The quotation marks have to come back unchanged in the filename. The title is the name
    // without .txt, and the format is that extension without its dot.
    const auto stored = await(api()->upload(QStringLiteral("pedido \"urgente\".txt"), QByteArray("20 barras\n")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->filename, QStringLiteral("pedido \"urgente\".txt"));
    EXPECT_EQ(stored->title, QStringLiteral("pedido \"urgente\""));
    EXPECT_EQ(stored->format, QStringLiteral("txt"));
    EXPECT_FALSE(stored->generated);
    // "20 barras" is nine bytes and the line break makes ten.
    EXPECT_EQ(stored->size, 10);
    auto list = await(api()->list());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front(), *stored);
    EXPECT_EQ(bytesOf(stored->id), QByteArray("20 barras\n"));

    // Joins code and message so that one comparison checks both. An accepted upload returns an
    // empty string, which matches none of the refusals expected below.
    const auto refusal = [&](QString name, QByteArray bytes) {
        try {
            await(api()->upload(std::move(name), std::move(bytes)));
        } catch (const ApiFailure &f) {
            return f.code() + QLatin1Char(':') + f.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(QStringLiteral("virus.exe"), QByteArray("MZ")),
        QStringLiteral("unsupported_format:Solo se admiten archivos PDF, Word, Excel, CSV, TXT o Markdown."));
    EXPECT_EQ(refusal(QStringLiteral("vacío.csv"), QByteArray()), QStringLiteral("invalid_data:El archivo está vacío."));
    // 20 * 1024 * 1024 + 1 is 20,971,521 bytes, a single byte above the limit.
    EXPECT_EQ(refusal(QStringLiteral("grande.pdf"), QByteArray(20 * 1024 * 1024 + 1, 'x')),
        QStringLiteral("file_too_large:El archivo supera el límite de 20 MB."));

    await(api()->del(stored->id));
    // An empty list also shows that the three refused uploads stored nothing.
    EXPECT_TRUE(await(api()->list()).empty());
    EXPECT_EQ(codeOf(api()->del(stored->id)), QStringLiteral("document_not_found"));
}

} // namespace

// "/documents": each account's own documents with real bytes (uploaded files and documents the
// assistant made), uploads within a size limit and of the accepted types, downloads and deletions.
#include "AreaRegistry.h"
#include "SampleFiles.h"
#include "areas/teamwork/TeamworkStore.h"

#include <QHttpServer>

#include <map>
#include <vector>

namespace kivo::standin {

// Named, not anonymous: the areas compile several to a file.
namespace documents_area {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// The limit is inclusive: the upload route refuses only sizes above it, so a file of exactly
// 20,971,520 bytes is accepted. It is compared with the bytes of the file part, not with the whole
// multipart request.
constexpr qsizetype maxUploadBytes = 20 * 1024 * 1024;

// One document of one account. seeded() and the upload route fill it by position, so a field added
// or moved here has to be added or moved in both places.
struct StoredDocument
{
    // "doc-" and a number from DocumentStore::next; the counter is shared by the accounts, so an
    // id is unique across owners.
    QString id;
    QString owner; // account id
    // For an upload, the file name up to its last dot, cut to 120 characters.
    QString title;
    // Uploads keep just the last path component; a seeded sample may carry folders, as
    // "exportes/marzo/proveedores.csv" does.
    QString filename;
    // Lower-case extension without the dot; contentTypeOf looks it up exactly as stored.
    QString format;
    // Decides "origin" in present(); uploads are stored with false.
    bool generated = false;
    QByteArray bytes;
};

// Documents of different owners sit in one vector, so code that reads it has to compare the owner
// as well as the id.
struct DocumentStore
{
    std::vector<StoredDocument> documents;
    // Last number handed out, raised before use: the seven samples take doc-101 to doc-107 and the
    // first upload becomes doc-108. It is not lowered on deletion, so an id is not given out
    // twice.
    int next = 100;
};

// Joins cells with semicolons and ends each row, the last one included, with CRLF. No rows give an
// empty array.
QByteArray csvOf(const std::vector<QStringList> &rows)
{
    QByteArray out;
    for (const QStringList &row : rows) {
        QStringList cells;
        // A cell holding the separator is wrapped in quotes, or it would split in two:
        // "Mantequilla; nata" stays one column of the supplier sample.
        for (const QString &cell : row)
            cells << (cell.contains(QLatin1Char(';')) ? QLatin1Char('"') + cell + QLatin1Char('"') : cell);
        out += cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
    }
    return out;
}

// Builds the starting contents, with the file bytes generated on the spot, so the sizes reported
// and the downloads come from real content.
DocumentStore seeded()
{
    DocumentStore s;
    // Takes ids in the order of the calls below, so inserting a sample in the middle shifts the
    // ids of those after it. The byte array is moved in, not copied.
    const auto add = [&s](const char *owner, const char *title, const char *filename, const char *format,
                         bool generated, QByteArray bytes) {
        s.documents.push_back(StoredDocument { QStringLiteral("doc-%1").arg(++s.next), QString::fromUtf8(owner),
            QString::fromUtf8(title), QString::fromUtf8(filename), QString::fromUtf8(format), generated,
            std::move(bytes) });
    };

    add("u-ana", "Informe de ventas de marzo", "informe-ventas-marzo.pdf", "pdf", true,
        pdfDocument(QStringLiteral("Informe de ventas de marzo"),
            { QStringLiteral("Panadería Torres · marzo de 2026"), QString(),
                QStringLiteral("Ventas del mes: 18.420,50 €  (+6 % sobre febrero)"),
                QStringLiteral("Gastos del mes: 11.305,20 €"), QStringLiteral("Beneficio: 7.115,30 €"), QString(),
                QStringLiteral("Lo más vendido: barra de pan (2.310 uds.), croissant (1.145 uds.),"),
                QStringLiteral("tarta de Santiago (96 uds.)."), QString(),
                QStringLiteral("Recomendación: reforzar la producción de los sábados por la mañana.") }));
    add("u-ana", "Inventario", "inventario.xlsx", "xlsx", false,
        excelWorkbook(QStringLiteral("Inventario"),
            { { "Producto", "Existencias", "Mínimo", "Precio" }, { "Harina de trigo (kg)", "180", "50", "0.85" },
                { "Azúcar (kg)", "42", "20", "1.10" }, { "Mantequilla (kg)", "12", "15", "7.40" },
                { "Levadura fresca (kg)", "6", "4", "3.20" }, { "Huevos (docena)", "30", "20", "2.60" } }));
    // The file name has folders in it, which an upload cannot produce because its path is
    // stripped; present() passes it on unchanged.
    add("u-ana", "Proveedores", "exportes/marzo/proveedores.csv", "csv", false,
        csvOf({ { "Proveedor", "Contacto", "Teléfono", "Producto" },
            { "Harinas del Sur S.L.", "Marta Gil", "955 123 456", "Harina de trigo" },
            { "Lácteos Sierra", "Jorge Peña", "957 654 321", "Mantequilla; nata" },
            { "Huevos La Granja", "Lucía Ramos", "958 111 222", "Huevos camperos" } }));
    add("u-ana", "Notas", "notas.md", "md", false,
        QStringLiteral("# Notas de la semana\n\n- Pedir más harina antes del viernes.\n"
                       "- Revisar el horno 2: tarda en calentar.\n- Probar la receta nueva de roscón.\n")
            .toUtf8());
    add("u-elena", "Presupuesto de catering para la boda Martín", "presupuesto-catering-martin.docx", "docx", true,
        wordDocument(QStringLiteral("Presupuesto de catering"),
            { QStringLiteral("Cliente: familia Martín · 14 de junio de 2026 · 120 invitados"),
                QStringLiteral("Menú de cóctel con seis entrantes fríos y cuatro calientes: 28,00 € por persona."),
                QStringLiteral("Tarta nupcial de tres pisos: 320,00 €."),
                QStringLiteral("Total estimado: 3.680,00 € (IVA incluido). Válido durante 30 días.") }));
    add("u-elena", "Lista de precios", "lista-de-precios.xlsx", "xlsx", false,
        excelWorkbook(QStringLiteral("Precios"),
            { { "Producto", "Unidad", "Precio" }, { "Tarta de queso", "unidad", "24.00" },
                { "Galletas de mantequilla", "caja de 12", "8.50" }, { "Bizcocho de limón", "unidad", "14.00" },
                { "Cupcakes", "caja de 6", "12.00" } }));
    add("u-bruno", "Turnos de abril", "turnos-abril.txt", "txt", false,
        QStringLiteral("Turnos de abril\n\nMañana: Bruno, Carla\nTarde: Ana\nSábados: rotativo\n").toUtf8());
    return s;
}

// Filled on the first call and then kept in memory for the life of the process, so uploads and
// deletions are lost on a restart and the samples return.
DocumentStore &store()
{
    static DocumentStore s = seeded();
    return s;
}

// The public view of a document: its size stands in for the bytes, and the owner is left out.
Json present(const StoredDocument &d)
{
    return Json { { "id", text(d.id) }, { "title", text(d.title) }, { "filename", text(d.filename) },
        { "format", text(d.format) }, { "origin", d.generated ? "generated" : "uploaded" },
        { "size", qint64(d.bytes.size()) } };
}

// Requires both id and owner to match, so another account's document looks the same as one that
// does not exist. The pointer leads into the vector and must not be kept across an upload or a
// deletion, which can move the elements.
StoredDocument *documentOf(const SampleAccount &account, const QString &id)
{
    for (StoredDocument &d : store().documents)
        if (d.id == id && d.owner == account.id)
            return &d;
    return nullptr;
}

QHttpServerResponse notFound()
{
    return StandinService::error(
        Status::NotFound, QStringLiteral("document_not_found"), QStringLiteral("No encontramos ese documento."));
}

// Falls back to a generic binary type for a format outside the table. The keys match the formats
// the upload route accepts; a new one needs an entry in both lists.
QByteArray contentTypeOf(const QString &format)
{
    static const std::map<QString, QByteArray> types {
        { "pdf", "application/pdf" },
        { "docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document" },
        { "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
        { "csv", "text/csv; charset=utf-8" },
        { "txt", "text/plain; charset=utf-8" },
        { "md", "text/markdown; charset=utf-8" },
    };
    const auto it = types.find(format);
    return it == types.end() ? QByteArrayLiteral("application/octet-stream") : it->second;
}

// What uploadedFile found in the request; the name is still as the client sent it, path included,
// and may be empty.
struct UploadedFile
{
    QString name;
    QByteArray bytes;
};

// The part "file" of a multipart body: its file name (with the client's escapes undone) and bytes.
std::optional<UploadedFile> uploadedFile(const QHttpServerRequest &req)
{
    const QByteArray type = req.value("Content-Type");
    // A multipart body cannot be split without its boundary, so a header lacking it counts as no
    // file.
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    // 9 is the length of "boundary=". The value may be quoted: for "abc" in quotes the closing
    // quote is at index 4, so 3 characters are taken from index 1.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray body = req.body();
    const QByteArray delimiter = "--" + boundary;
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        // Skips the delimiter and its CRLF. After the closing delimiter the two skipped characters
        // are its trailing dashes; no header block follows, so the search below fails and the
        // result is empty.
        const qsizetype headersStart = from + delimiter.size() + 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", headersStart);
        if (headersEnd < 0)
            return std::nullopt;
        // The CRLF before a delimiter belongs to the delimiter, not to the data. Searching for
        // both together keeps it out of the file's bytes, and a body cut off before the next
        // delimiter is refused.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            return std::nullopt;
        const QByteArray headers = body.mid(headersStart, headersEnd - headersStart);
        if (headers.contains("name=\"file\"")) {
            UploadedFile file;
            // Without a filename the name stays empty, and the upload route then refuses it for
            // having no accepted extension.
            const qsizetype nameAt = headers.indexOf("filename=\"");
            if (nameAt >= 0) {
                const qsizetype start = nameAt + 10;
                // Cut at the closing quote first and unescape afterwards: a quote inside the name
                // arrives as %22, and undoing it earlier would end the name too soon.
                QByteArray name = headers.mid(start, headers.indexOf('"', start) - start);
                name.replace("%22", "\"").replace("%0D", "\r").replace("%0A", "\n");
                file.name = QString::fromUtf8(name);
            }
            // 4 is the length of the blank line after the headers. An empty file gives zero bytes
            // here, not a missing result, so the route can answer with its own message.
            file.bytes = body.mid(headersEnd + 4, next - headersEnd - 4);
            return file;
        }
        // Steps over the CRLF so that from again points at the dashes of the delimiter, as in the
        // first round.
        from = next + 2;
    }
    return std::nullopt;
}

// The handlers hold svc by reference, so it must outlive the server's routes. Each one settles who
// is calling before it looks at documents.
void install(QHttpServer &server, StandinService &svc)
{
    server.route("/documents", Method::Get, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        Json list = Json::array();
        for (const StoredDocument &d : store().documents)
            if (d.owner == account->id)
                list.push_back(present(d));
        return StandinService::json(list);
    });

    server.route("/documents/upload", Method::Post, [&svc](const QHttpServerRequest &req) {
        const SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        const auto file = uploadedFile(req);
        if (!file)
            return StandinService::invalid(QStringLiteral("No recibimos ningún archivo."));
        QString name = file->name;
        // Drops folders in either slash style. With no slash both searches give -1, so the cut
        // starts at 0 and the whole name stays.
        name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1).trimmed();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // "Lista.CSV" gives "csv", and "a.b.pdf" gives "pdf". A dot at position 0, as in ".pdf",
        // counts as no extension, so a document cannot end up with an empty title.
        const QString format = dot > 0 ? name.mid(dot + 1).toLower() : QString();
        static const QStringList accepted { "pdf", "docx", "xlsx", "csv", "txt", "md" };
        if (!accepted.contains(format))
            return StandinService::error(Status::UnsupportedMediaType, QStringLiteral("unsupported_format"),
                QStringLiteral("Solo se admiten archivos PDF, Word, Excel, CSV, TXT o Markdown."));
        if (file->bytes.isEmpty())
            return StandinService::invalid(QStringLiteral("El archivo está vacío."));
        if (file->bytes.size() > maxUploadBytes)
            return StandinService::error(Status::PayloadTooLarge, QStringLiteral("file_too_large"),
                QStringLiteral("El archivo supera el límite de 20 MB."));
        // The accepted format guarantees that dot is above 0 here, so left(dot) is the name
        // without its extension.
        StoredDocument d { QStringLiteral("doc-%1").arg(++store().next), account->id, name.left(dot).left(120), name,
            format, false, file->bytes };
        store().documents.push_back(d);
        return StandinService::json(present(d), Status::Created);
    });

    server.route("/documents/<arg>/download", Method::Get, [&svc](const QString &id, const QHttpServerRequest &req) {
        const SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        const StoredDocument *d = documentOf(*account, id);
        if (!d)
            return notFound();
        QHttpServerResponse response(contentTypeOf(d->format), d->bytes);
        return response;
    });

    server.route("/documents/<arg>", Method::Delete, [&svc](const QString &id, const QHttpServerRequest &req) {
        const SampleAccount *account = svc.caller(req);
        if (!account)
            return StandinService::notAuthenticated();
        auto &all = store().documents;
        // The iterator is invalid once erased, so the handler returns at once; ids are unique, so
        // there is nothing further to find.
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it->id == id && it->owner == account->id) {
                all.erase(it);
                return StandinService::noContent();
            }
        return notFound();
    });
}

// Constructed during static initialization, which hands over the area's name and install without a
// call from elsewhere in this code.
const AreaRegistrar registrar("documents", install);

} // namespace documents_area

} // namespace kivo::standin

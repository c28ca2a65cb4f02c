#include "features/documents/domain/DocumentItem.h"

namespace kivo {

DocumentItem DocumentItem::fromJson(const JsonReader &r)
{
    DocumentItem d;
    d.id = r.string("id");
    d.title = r.string("title");
    d.filename = r.string("filename");
    d.format = r.string("format");
    // Anything but the exact text (missing, null, another type, another case) is an upload.
    const Json &object = r.json();
    const auto origin = object.find("origin");
    d.generated = origin != object.end() && origin->is_string() && origin->get<std::string>() == "generated";
    d.size = r.integer("size");
    return d;
}

std::vector<DocumentItem> DocumentItem::listFromJson(const Json &j)
{
    return JsonReader(j).asList([](const JsonReader &r) { return DocumentItem::fromJson(r); });
}

QString formatSize(qint64 bytes)
{
    constexpr qint64 kib = 1024, mib = 1024 * 1024;
    if (bytes < kib)
        return QString::number(bytes) + QStringLiteral(" B");
    // Halves away from zero, in whole numbers so that no tie is lost to binary fractions.
    if (bytes < mib)
        return QString::number((bytes + kib / 2) / kib) + QStringLiteral(" KB");
    const qint64 tenths = bytes / mib * 10 + (bytes % mib * 10 + mib / 2) / mib;
    return QStringLiteral("%1,%2 MB").arg(tenths / 10).arg(tenths % 10);
}

} // namespace kivo

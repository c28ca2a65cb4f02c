#include "core/widgets/MaterialIcons.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QResource>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kivo {

namespace {

// A resource's bytes: its own, in the program's image, when stored as they are.
QByteArray resourceBytes(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
    return resource.uncompressedData();
}

// One name of the font's table: its letters in iconNames, and its glyph.
struct IconName
{
    std::uint16_t offset;
    std::uint8_t length;
    char32_t value;
};

#include "IconNames.inc"

static_assert(sizeof(iconNames) <= 0x10000, "the offsets of the names are 16 bits");

QLatin1StringView nameOf(const IconName &entry)
{
    return QLatin1StringView(iconNames + entry.offset, entry.length);
}

const QString &iconFamily()
{
    static const QString family = [] {
        // Handed over in place: the font's bytes stay in the program's image, read where drawn.
        const int id = QFontDatabase::addApplicationFontFromData(
            resourceBytes(QStringLiteral(":/kivo/icons/MaterialIcons-Regular.ttf")));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return family;
}

} // namespace

char32_t MaterialIcons::codepoint(QStringView name)
{
    const auto at = std::lower_bound(std::begin(iconTable), std::end(iconTable), name,
        [](const IconName &c, QStringView key) { return nameOf(c).compare(key) < 0; });
    return at != std::end(iconTable) && nameOf(*at).compare(name) == 0 ? at->value : 0;
}

QFont MaterialIcons::font(qreal pixelSize)
{
    QFont f(iconFamily());
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void MaterialIcons::paint(
    QPainter &painter, const QRectF &rect, QStringView name, const QColor &color, qreal pixelSize)
{
    const char32_t cp = codepoint(name);
    if (!cp)
        return;
    const qreal size = pixelSize > 0 ? pixelSize : qMin(rect.width(), rect.height());
    painter.save();
    painter.setFont(font(size));
    painter.setPen(color);
    const QRectF box(rect.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&cp, 1));
    painter.restore();
}

QPixmap MaterialIcons::pixmap(QStringView name, const QColor &color, int pixelSize, qreal dpr)
{
    QPixmap pm(QSize(pixelSize, pixelSize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, QRectF(0, 0, pixelSize, pixelSize), name, color, pixelSize);
    return pm;
}

QIcon MaterialIcons::icon(QStringView name, const QColor &color, int pixelSize)
{
    // Buttons ask for the same few icons again and again: each is drawn once, at both ratios.
    // Never destroyed: pixmaps must not outlive the application object.
    static auto &made = *new QHash<QString, QIcon>;
    const QString key = name.toString() + QLatin1Char('/') + QString::number(color.rgba(), 16) + QLatin1Char('/')
        + QString::number(pixelSize);
    if (auto it = made.constFind(key); it != made.cend())
        return *it;
    if (made.size() > 256)
        made.clear();
    QIcon icon;
    icon.addPixmap(pixmap(name, color, pixelSize, 1.0));
    icon.addPixmap(pixmap(name, color, pixelSize, 2.0));
    made.insert(key, icon);
    return icon;
}

} // namespace kivo

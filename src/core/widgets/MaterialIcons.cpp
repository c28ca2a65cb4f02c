#include "core/widgets/MaterialIcons.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QResource>

#include <algorithm>
#include <vector>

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

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct Codepoint
{
    QLatin1StringView name;
    char32_t value;
};

struct IconFont
{
    QString family;
    QByteArray table; // the name table's bytes, which the names point into
    std::vector<Codepoint> codepoints; // by name
};

const IconFont &iconFont()
{
    static const IconFont f = [] {
        IconFont r;
        // Handed over in place: the font's bytes stay in the program's image, read where drawn.
        const int id = QFontDatabase::addApplicationFontFromData(
            resourceBytes(QStringLiteral(":/kivo/icons/MaterialIcons-Regular.ttf")));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        r.family = families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
        // The name table is the stylesheet map of the package: `"name": e145,`.
        r.table = resourceBytes(QStringLiteral(":/kivo/icons/codepoints.scss"));
        const char *text = r.table.constData();
        const qsizetype n = r.table.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (text[i] != '"')
                continue;
            qsizetype k = i + 1;
            while (k < n && isNameCharacter(text[k]))
                ++k;
            if (k == i + 1 || k >= n || text[k] != '"')
                continue;
            const QLatin1StringView name(text + i + 1, k - i - 1);
            ++k;
            while (k < n && isSpace(text[k]))
                ++k;
            if (k >= n || text[k] != ':')
                continue;
            ++k;
            while (k < n && isSpace(text[k]))
                ++k;
            uint value = 0;
            const qsizetype digits = k;
            bool overflow = false;
            for (; k < n && hexDigit(text[k]) >= 0; ++k) {
                overflow = overflow || value > 0x0fffffffu;
                value = value * 16 + uint(hexDigit(text[k]));
            }
            if (k == digits)
                continue;
            if (!overflow)
                r.codepoints.push_back({ name, char32_t(value) });
            i = k - 1;
        }
        // Names the regular font lacks whose glyph it carries under another: the empty circle is the
        // ring of the unchecked radio button. Added last, so that it wins over a name of its own.
        const auto ring = std::find_if(r.codepoints.rbegin(), r.codepoints.rend(),
            [](const Codepoint &c) { return c.name == QLatin1StringView("radio_button_unchecked"); });
        if (ring != r.codepoints.rend())
            r.codepoints.push_back({ QLatin1StringView("circle_outlined"), ring->value });
        // A name given twice keeps its last glyph.
        std::stable_sort(r.codepoints.begin(), r.codepoints.end(),
            [](const Codepoint &a, const Codepoint &b) { return a.name < b.name; });
        std::vector<Codepoint> unique;
        unique.reserve(r.codepoints.size());
        for (const Codepoint &c : r.codepoints) {
            if (!unique.empty() && unique.back().name == c.name)
                unique.back() = c;
            else
                unique.push_back(c);
        }
        r.codepoints = std::move(unique);
        return r;
    }();
    return f;
}

} // namespace

char32_t MaterialIcons::codepoint(QStringView name)
{
    const std::vector<Codepoint> &all = iconFont().codepoints;
    const auto at = std::lower_bound(all.begin(), all.end(), name,
        [](const Codepoint &c, QStringView key) { return c.name.compare(key) < 0; });
    return at != all.end() && at->name.compare(name) == 0 ? at->value : 0;
}

QFont MaterialIcons::font(qreal pixelSize)
{
    QFont f(iconFont().family);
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

#include "core/widgets/MaterialIcons.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>

namespace kivo {

namespace {

struct IconFont
{
    QString family;
    QHash<QString, char32_t> codepoints;
};

const IconFont &iconFont()
{
    static const IconFont f = [] {
        IconFont r;
        const int id
            = QFontDatabase::addApplicationFont(QStringLiteral(":/kivo/icons/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        r.family = families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
        // The name table is the stylesheet map of the package: `"name": e145,`.
        QFile table(QStringLiteral(":/kivo/icons/codepoints.scss"));
        if (table.open(QIODevice::ReadOnly)) {
            static const QRegularExpression entry(QStringLiteral("\"([a-z0-9_]+)\"\\s*:\\s*([0-9a-fA-F]+)"));
            const QString text = QString::fromUtf8(table.readAll());
            for (auto it = entry.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                bool ok = false;
                const uint cp = m.captured(2).toUInt(&ok, 16);
                if (ok)
                    r.codepoints.insert(m.captured(1), char32_t(cp));
            }
        }
        // Names the regular font lacks whose glyph it carries under another: the empty circle is the
        // ring of the unchecked radio button.
        if (const char32_t ring = r.codepoints.value(QStringLiteral("radio_button_unchecked")))
            r.codepoints.insert(QStringLiteral("circle_outlined"), ring);
        return r;
    }();
    return f;
}

} // namespace

char32_t MaterialIcons::codepoint(QStringView name)
{
    return iconFont().codepoints.value(name.toString(), 0);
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

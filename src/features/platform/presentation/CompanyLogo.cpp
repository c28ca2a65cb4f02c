/*
 * Shows a company's picture, or a disc with a letter when there is none. The widget and the list
 * cache both watch platformCompanyLogoProvider for a company id and pass each state through the
 * same helper, which turns bytes into a QImage. Painting is a static function that takes the image
 * and name, so a painted list draws the same logo without a widget. Letter fonts and laid out
 * letters sit in function statics shared by all logos.
 */
#include "features/platform/presentation/CompanyLogo.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "features/platform/data/CompaniesApi.h"
#include "core/widgets/TextPaint.h"
#include "features/team/presentation/RowLines.h"

#include <QGuiApplication>

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <map>

namespace kivo {

namespace {

// The image to show for a state: a reload keeps what is shown, a failure or no logo shows none.
void follow(QImage &shown, const AsyncValue<std::optional<QByteArray>> &state)
{
    if (state.hasValue())
        shown = CompanyLogo::decode(state.value());
    else if (state.hasError())
        shown = QImage();
}

// The letter's font for a logo of side s, made once per side while the application's font stays:
// a list paints a logo on every row.
const QFont &letterFont(qreal s)
{
    static std::map<qreal, QFont> fonts;
    static QFont application;
    if (QGuiApplication::font() != application) {
        application = QGuiApplication::font();
        fonts.clear();
    }
    auto it = fonts.find(s);
    if (it == fonts.end()) {
        // At most 16 sides are kept. Clearing ends references returned earlier, so a caller must
        // use the font at once, as paint does by handing it to setFont.
        if (fonts.size() >= 16)
            fonts.clear();
        it = fonts.emplace(s, fontOf(s * 0.42, 700)).first;
    }
    return it->second;
}

// A letter laid out once per font and direction: the names of a list start with a few dozen.
const DrawnLine &centredLetter(const QString &letter, const QPainter &p)
{
    static std::map<QString, DrawnLine> lines;
    auto it = lines.find(letter);
    // The key is the letter alone, so an entry laid out for another font or direction is found but
    // does not serve. insert_or_assign then replaces it, where emplace would keep the old one.
    if (it == lines.end() || !it->second.serves(p)) {
        if (lines.size() >= 512)
            lines.clear();
        it = lines.insert_or_assign(letter, DrawnLine(letter, p.font(), p.layoutDirection())).first;
    }
    return it->second;
}

} // namespace

CompanyLogo::CompanyLogo(ProviderContainer &container, PlatformCompany company, int size, QWidget *parent)
    : QWidget(parent), m_link(container), m_company(std::move(company)), m_size(size)
{
    setObjectName(QStringLiteral("companyLogo"));
    setFixedSize(size, size);
    const auto &provider = platformCompanyLogoProvider(m_company.id);
    m_link.watch(provider, [this](const AsyncValue<std::optional<QByteArray>> &s) {
        follow(m_image, s);
        update();
    });
    // The watch reports changes; this read takes the state already there, so a loaded logo shows
    // from the first paint.
    follow(m_image, m_link.read(platformCompanyLogoProvider(m_company.id)));
}

QString CompanyLogo::initial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    const QString first = trimmed.left(end > 0 ? end : 1);
    // Composing last gives "é" typed as one code point or as "e" plus an accent the same "É", and
    // so the same key in the letter cache.
    return first.toUpper().normalized(QString::NormalizationForm_C);
}

QImage CompanyLogo::decode(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty())
        return {};
    QImage image;
    if (!image.loadFromData(*bytes))
        return {};
    return image;
}

void CompanyLogo::paint(QPainter &p, const QRectF &rect, const QString &name, const QImage &image, const AppPalette &colors)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal s = std::min(rect.width(), rect.height());
    const QRectF box(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
    if (!image.isNull()) {
        // In a box of side 40, a 200 x 100 image becomes 40 x 20 and starts 10 below the box's
        // top. The clip follows this target, so the picture's own corners are rounded, not the
        // box's.
        QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2,
            fitted.width(), fitted.height());
        QPainterPath clip;
        clip.addRoundedRect(target, s / 4, s / 4);
        p.setClipPath(clip);
        p.drawImage(target, image);
    } else {
        paintDisc(p, box, colors.surfaceAlt);
        const QString letter = initial(name);
        if (!letter.isEmpty()) {
            p.setPen(colors.accent);
            // The font must be set before centredLetter, which reads it from the painter.
            p.setFont(letterFont(s));
            centredLetter(letter, p).draw(p, box);
        }
    }
    p.restore();
}

void CompanyLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_company.name, m_image, AppPalette::of(this));
}

LogoCache::LogoCache(ProviderContainer &container, std::function<void()> changed, QObject *parent)
    : QObject(parent), m_link(container), m_changed(std::move(changed))
{ }

QImage LogoCache::image(const QString &companyId)
{
    auto it = m_images.find(companyId);
    if (it != m_images.end())
        return it->second;
    // The entry is made before watching, even while its image is null, so later calls find it and
    // each id is watched once. The reference stays valid because std::map does not move its
    // entries.
    QImage &slot = m_images[companyId];
    m_link.watch(platformCompanyLogoProvider(companyId), [this, companyId](const AsyncValue<std::optional<QByteArray>> &s) {
        follow(m_images[companyId], s);
        if (m_changed)
            m_changed();
    });
    follow(slot, m_link.read(platformCompanyLogoProvider(companyId)));
    return slot;
}

} // namespace kivo

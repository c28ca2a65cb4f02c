#include "features/platform/presentation/CompanyTiles.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/TextPaint.h"
#include "features/platform/presentation/CompanyLogo.h"
#include "features/team/presentation/RowLines.h"

#include <QGuiApplication>
#include <QPainter>

namespace kivo {

namespace {

// The tiles' fonts and their heights, looked up once while the application's font stays: a list
// paints two thousand tiles in them.
struct TileFonts
{
    QFont application, name, line;
    int nameHeight = 0, lineHeight = 0;
    // The logos of a letter and the chevrons, kept while the fonts stay.
    mutable GroundPatches patches;

    static const TileFonts &current()
    {
        static TileFonts fonts;
        const QFont application = QGuiApplication::font();
        if (fonts.nameHeight <= 0 || application != fonts.application) {
            fonts.application = application;
            fonts.name = textStyle(TextStyle::titleSmall);
            fonts.line = textStyle(TextStyle::bodySmall);
            fonts.nameHeight = QFontMetrics(fonts.name).height();
            fonts.lineHeight = QFontMetrics(fonts.line).height();
            fonts.patches.clear();
        }
        return fonts;
    }
};

} // namespace

CompanyTiles::CompanyTiles(ProviderContainer &container, QWidget *parent)
    : PaintedRows(parent), m_logos(new LogoCache(container, [this] { viewport()->update(); }, this))
{
    setObjectName(QStringLiteral("companyTiles"));
    setUniformItemSizes(true);
    connect(this, &PaintedRows::zoneClicked, this, [this](int row, int, QPoint) {
        if (row >= 0 && row < int(m_companies.size()))
            emit openRequested(m_companies[std::size_t(row)]);
    });
}

void CompanyTiles::setCompanies(std::vector<PlatformCompany> companies)
{
    m_companies = std::move(companies);
    setRowCount(int(m_companies.size()));
}

QString CompanyTiles::peopleText(qint64 members)
{
    return members == 1 ? QStringLiteral("1 persona") : QString::number(members) + QStringLiteral(" personas");
}

QString CompanyTiles::detailLine(const PlatformCompany &company)
{
    return PlainLabel::isolate(company.code) + QStringLiteral(" · ") + peopleText(company.members);
}

int CompanyTiles::rowHeight(int, int) const
{
    return tileHeight + gap;
}

std::vector<PaintedRows::Zone> CompanyTiles::zones(int, int) const
{
    return {};
}

void CompanyTiles::paintRow(QPainter &p, const QRect &rect, int row) const
{
    const AppPalette colors = AppPalette::of(this);
    const PlatformCompany &c = m_companies[std::size_t(row)];
    const QRect card = rect.adjusted(0, 0, 0, -gap);
    // From cached corners: a stroked round path of a tile's size costs more than the rest of the row.
    paintOutlinedBox(p, card, row == hoveredRow() ? colors.surfaceAlt : colors.surface, colors.border, 14);
    const QRectF logo(card.left() + 16, card.center().y() - 20 + 0.5, 40, 40);
    const QImage picture = m_logos->image(c.id);
    // A logo of a letter and the chevron, which tiles repeat, from the pixels they left over the
    // same ground; a picture is drawn as it is.
    const TileFonts &fonts = TileFonts::current();
    GroundPatches &patches = fonts.patches;
    if (picture.isNull())
        patches.paint(p, logo.toAlignedRect().adjusted(-2, -2, 2, 2),
            { 0, CompanyLogo::initial(c.name), colors.surfaceAlt.rgba(), colors.accent.rgba() },
            [&](QPainter &q) { CompanyLogo::paint(q, logo, c.name, picture, colors); });
    else
        CompanyLogo::paint(p, logo, c.name, picture, colors);
    const QRectF chevron(card.right() - 16 - 24, card.center().y() - 12 + 0.5, 24, 24);
    patches.paint(p, chevron.toAlignedRect().adjusted(-2, -2, 2, 2), { 1, {}, colors.mutedText.rgba() },
        [&](QPainter &q) { paintIcon(q, chevron, u"chevron_right", colors.mutedText, 24); });
    const int left = int(logo.right()) + 14;
    const int width = std::max(0, int(chevron.left()) - 8 - left);
    const int top = card.center().y() - (fonts.nameHeight + 4 + fonts.lineHeight) / 2 + 1;
    p.setFont(fonts.name);
    p.setPen(colors.text);
    // Marks only where the name could move the text around it: most fonts have no glyphs for them,
    // and a fallback font shaped with every row's name.
    const QString name = PlainLabel::needsIsolation(c.name) ? PlainLabel::isolate(c.name) : PlainLabel::capped(c.name);
    p.drawText(QRect(left, top, width, fonts.nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
        elidedToWidth(name, fonts.name, width));
    p.setFont(fonts.line);
    p.setPen(colors.mutedText);
    // The code so too.
    const QString detail = PlainLabel::needsIsolation(c.code)
        ? detailLine(c)
        : PlainLabel::capped(c.code) + QStringLiteral(" · ") + peopleText(c.members);
    p.drawText(QRect(left, top + fonts.nameHeight + 4, width, fonts.lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
        elidedToWidth(detail, fonts.line, width));
}

} // namespace kivo

/*
 * Paints the documents as cards and turns clicks on their buttons into signals that carry the row.
 * The model holds the items and resets as a whole. Painting, hit testing and the zones given to
 * the base class share buttonRectIn, so a button is pressed exactly where it is drawn. Text lines,
 * icon glyphs and fonts are laid out on first use and kept in mutable caches, which the const
 * paint methods fill. The text cache goes by row number and therefore has to be emptied whenever
 * the model resets.
 */
#include "features/documents/presentation/DocumentListView.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/RoundedFill.h"
#include "core/widgets/TextPaint.h"

#include <QGuiApplication>
#include <QPainter>

#include <tuple>

namespace kivo {

namespace {

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

constexpr int iconPixels = 22;
// The rows whose lines are kept: a few pages' worth; cleared when full.
constexpr int keptRows = 32;

} // namespace

void DocumentListModel::setItems(std::vector<DocumentItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int DocumentListModel::rowCount(const QModelIndex &parent) const
{
    // In a flat list a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant DocumentListModel::data(const QModelIndex &index, int role) const
{
    // item() indexes the vector without a check, so stale or foreign indexes have to be stopped
    // here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DocumentItem &d = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return d.title;
    case Qt::AccessibleDescriptionRole:
        return DocumentListView::detailLine(d);
    default:
        return {};
    }
}

// The base class needs the model before this object is ready to be a parent, so the model is
// created without one and adopted in the body, which ties its lifetime to the view.
DocumentListView::DocumentListView(QWidget *parent) : PaintedRows(new DocumentListModel, parent)
{
    m_model = static_cast<DocumentListModel *>(model());
    m_model->setParent(this);
    setObjectName(QStringLiteral("documentList"));
    setUniformItemSizes(true);
    setKeyStops(KeyStops::zonesOnly, int(Button::download));
    // The buttons are round: the ring too.
    setKeyRingRadius(19);
    // Lines are cached by row number; without this a row would go on showing the text of the
    // document that stood there before.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_lines.clear(); });
    connect(this, &PaintedRows::zoneClicked, this, [this](int row, int zone) {
        if (buttonOf(zone) == Button::download)
            emit downloadRequested(row);
        else if (buttonOf(zone) == Button::remove)
            emit removeRequested(row);
    });
}

// The gap belongs to the row, below its card: 72 + 8 = 80 pixels. The height depends on neither
// argument, which is what allows the uniform item sizes set in the constructor.
int DocumentListView::rowHeight(int, int) const
{
    return cardHeight + gap;
}

void DocumentListView::paintRow(QPainter &p, const QRect &rect, int row) const
{
    const AppPalette colors = AppPalette::of(this);
    const DocumentItem &d = m_model->item(row);
    // The gap comes off first, as in buttonRect() and zones(); all three must use the same card or
    // the drawn buttons drift away from the clickable ones.
    const QRect card = rect.adjusted(0, 0, 0, -gap);
    // From cached corners: a stroked round path of a card's size costs more than the rest of the row.
    paintOutlinedBox(p, card, colors.surface, colors.border, 14);

    const QRectF badge(card.left() + 16, card.center().y() - 20 + 0.5, 40, 40);
    fillRoundedShape(p, badge, colors.surfaceAlt, 12);
    paintIcon(p, badge, iconFor(d.format), colors.accent);

    const QRect remove = buttonRectIn(card, Button::remove);
    const QRect download = buttonRectIn(card, Button::download);
    const int textLeft = int(badge.right()) + 14;
    const int textRight = download.left() - 8;
    // The text gets what is left between the badge and the download button; on a very narrow card
    // that would be negative.
    const int textWidth = std::max(0, textRight - textLeft);
    const Fonts &f = fonts();
    const int block = f.titleHeight + 4 + f.lineHeight;
    // Centres both lines as one block. In a card at y 0 with line heights of 20 and 16 the block
    // is 40 high and starts at 35 - 20 + 1 = 16, which leaves 16 below it as well.
    const int top = card.center().y() - block / 2 + 1;
    // The reference points into m_lines and holds until the next linesOf() call or a model reset,
    // so both lines are drawn before anything else asks for one.
    const RowLines &lines = linesOf(row, textWidth, f.title, f.line, p.layoutDirection());
    p.setFont(f.title);
    p.setPen(colors.text);
    lines.title.drawLeft(p, QRect(textLeft, top, textWidth, f.titleHeight));
    p.setFont(f.line);
    p.setPen(colors.mutedText);
    lines.detail.drawLeft(p, QRect(textLeft, top + f.titleHeight + 4, textWidth, f.lineHeight));

    const bool enabled = m_enabled;
    for (const auto &[area, button, icon, tint] :
        { std::tuple { download, Button::download, QStringLiteral("download"), colors.mutedText },
            std::tuple { remove, Button::remove, QStringLiteral("delete_outline"), colors.danger } }) {
        // Disabled buttons show no hover circle, and both fall back to the same faded tint, so the
        // delete button loses its warning colour too.
        const bool hovered = enabled && hoveredRow() == row && hoveredButton() == button;
        if (hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(colors.text, 0.08));
            p.drawEllipse(QRectF(area));
        }
        paintIcon(p, QRectF(area), icon, enabled ? tint : withAlpha(colors.mutedText, 0.38));
    }
}

// A titleHeight of 0 marks the cache as never filled. After that one font comparison per call
// decides whether the text styles and metrics are looked up again.
const DocumentListView::Fonts &DocumentListView::fonts() const
{
    const QFont application = QGuiApplication::font();
    if (m_fonts.titleHeight <= 0 || application != m_fonts.application) {
        m_fonts.application = application;
        m_fonts.title = textStyle(TextStyle::titleSmall);
        m_fonts.line = textStyle(TextStyle::bodySmall);
        m_fonts.icon = MaterialIcons::font(iconPixels);
        m_fonts.titleHeight = QFontMetrics(m_fonts.title).height();
        m_fonts.lineHeight = QFontMetrics(m_fonts.line).height();
    }
    return m_fonts;
}

// Returns the row's laid-out lines, from the cache when they still fit. The reference stays valid
// while other rows are added, but not past a clear.
const DocumentListView::RowLines &DocumentListView::linesOf(
    int row, int width, const QFont &titleFont, const QFont &lineFont, Qt::LayoutDirection direction) const
{
    auto found = m_lines.find(row);
    // Width, direction and both fonts must match, so a resize or a font change needs no separate
    // clearing: the entry is laid out again when its row is next painted.
    if (found != m_lines.end() && found->second.width == width && found->second.direction == direction
        && found->second.titleFont == titleFont && found->second.lineFont == lineFont)
        return found->second;
    // Just a row not yet in the map can trigger the clearing. With 32 rows kept, painting a 33rd
    // empties the map and leaves that one entry, while an outdated entry is overwritten in place.
    if (found == m_lines.end() && m_lines.size() >= keptRows)
        m_lines.clear();
    const DocumentItem &d = m_model->item(row);
    RowLines &lines = m_lines[row];
    lines.width = width;
    lines.titleFont = titleFont;
    lines.lineFont = lineFont;
    lines.direction = direction;
    lines.title = DrawnLine(elidedToWidth(PlainLabel::isolate(d.title), titleFont, width), titleFont, direction);
    lines.detail = DrawnLine(elidedToWidth(detailLine(d), lineFont, width), lineFont, direction);
    return lines;
}

// Glyphs are kept by name alone. The colour comes from the pen at drawing time, so one glyph
// serves the normal, danger and disabled tints.
void DocumentListView::paintIcon(QPainter &p, const QRectF &rect, const QString &name, const QColor &color) const
{
    // As MaterialIcons::paint draws it, from a glyph laid out once.
    auto found = m_icons.find(name);
    if (found == m_icons.end()) {
        const char32_t cp = MaterialIcons::codepoint(name);
        // An unknown name draws nothing and is not cached.
        if (!cp)
            return;
        found = m_icons.emplace(name, DrawnLine(QString::fromUcs4(&cp, 1), fonts().icon, p.layoutDirection())).first;
    }
    p.save();
    p.setFont(fonts().icon);
    p.setPen(color);
    // A 22 pixel square around the centre of rect: 9 pixels remain on each side of a 40 pixel
    // badge or button.
    const QRectF box(rect.center() - QPointF(iconPixels / 2.0, iconPixels / 2.0), QSizeF(iconPixels, iconPixels));
    DrawnLine &glyph = found->second;
    // Checked after setFont, because the painter's font and direction are what a kept glyph has to
    // match; one laid out under other settings is replaced in the cache.
    if (!glyph.serves(p))
        glyph = DrawnLine(glyph.text(), p.font(), p.layoutDirection());
    glyph.draw(p, box, Qt::AlignCenter);
    p.restore();
}

// The rectangles count from the row's own top left corner, not from the viewport's. The card
// leaves out the gap, so a click between two cards hits no button.
std::vector<PaintedRows::Zone> DocumentListView::zones(int row, int width) const
{
    const QRect card(0, 0, width, cardHeight);
    return { Zone { int(Button::download), buttonRectIn(card, Button::download), buttonToolTip(row, Button::download), m_enabled },
        Zone { int(Button::remove), buttonRectIn(card, Button::remove), buttonToolTip(row, Button::remove), m_enabled } };
}

// Compares instead of casting, so an id that belongs to no button, such as that of no zone at all,
// becomes none.
DocumentListView::Button DocumentListView::buttonOf(int zone)
{
    if (zone == int(Button::download))
        return Button::download;
    if (zone == int(Button::remove))
        return Button::remove;
    return Button::none;
}

void DocumentListView::setActionsEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Repainting is enough: zones() and paintRow() read m_enabled afresh on each call.
    viewport()->update();
}

// QRect::right() is the last pixel inside, hence the + 1. In a card 400 wide at the origin, remove
// covers x 348 to 387 with 12 pixels to its right, and download starts 44 further left, at 304,
// which leaves 4 between them. Vertically 35 - 20 + 1 = 16 centres the 40 pixels in 72.
QRect DocumentListView::buttonRectIn(const QRect &card, Button button)
{
    const int y = card.center().y() - 20 + 1;
    const QRect remove(card.right() - 12 - 40 + 1, y, 40, 40);
    if (button == Button::remove)
        return remove;
    if (button == Button::download)
        return remove.translated(-44, 0);
    return {};
}

QRect DocumentListView::buttonRect(int row, Button button) const
{
    const QRect r = visualRect(m_model->index(row));
    // A row outside the model has no valid index and so an empty rectangle.
    if (!r.isValid())
        return {};
    return buttonRectIn(r.adjusted(0, 0, 0, -gap), button);
}

// row is filled in even when no button is hit: it is the row under the point, or -1 when there is
// none. A point in the gap below a card yields that row with Button::none.
DocumentListView::Button DocumentListView::buttonAt(const QPoint &at, int *row) const
{
    const QModelIndex index = indexAt(at);
    if (row)
        *row = index.isValid() ? index.row() : -1;
    if (!index.isValid())
        return Button::none;
    for (Button b : { Button::download, Button::remove })
        if (buttonRect(index.row(), b).contains(at))
            return b;
    return Button::none;
}

QString DocumentListView::buttonToolTip(int row, Button button) const
{
    // Protects the unchecked item() below from a row that is no longer there.
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const QString &title = m_model->item(row).title;
    if (button == Button::download)
        return QStringLiteral("Descargar ") + title;
    if (button == Button::remove)
        return QStringLiteral("Eliminar ") + title;
    return {};
}

// An uploaded "pdf" of 1536 bytes reads "Subido por ti · PDF · 2 KB". This line is also the row's
// accessible description.
QString DocumentListView::detailLine(const DocumentItem &item)
{
    return (item.generated ? QStringLiteral("Creado por KIVO") : QStringLiteral("Subido por ti"))
        + QStringLiteral(" · ") + PlainLabel::isolate(item.format.toUpper()) + QStringLiteral(" · ")
        + formatSize(item.size);
}

QString DocumentListView::iconFor(const QString &format)
{
    if (format == QLatin1String("pdf"))
        return QStringLiteral("picture_as_pdf");
    if (format == QLatin1String("xlsx") || format == QLatin1String("csv"))
        return QStringLiteral("table_chart");
    return QStringLiteral("description");
}

} // namespace kivo

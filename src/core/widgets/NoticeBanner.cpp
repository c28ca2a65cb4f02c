/*
 * Shows a message beside a warning-coloured icon in a rounded, outlined box. The label holds the
 * only copy of the message; the accessible name and the compact tooltip are capped versions of it,
 * renewed when the message changes. The box and icon look up their colours at each paint, while
 * the label's colour is copied into its palette by restyle() and has to be copied again when the
 * palette changes.
 */
#include "core/widgets/NoticeBanner.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace kivo {

namespace {
class WarningIcon : public QWidget
{
public:
    explicit WarningIcon(QWidget *parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The area and width are read at each paint, so the icon follows the 16-pixel size that
        // setCompact() gives it.
        MaterialIcons::paint(p, rect(), u"info_outline", AppPalette::of(this).warning, width());
    }
};
} // namespace

NoticeBanner::NoticeBanner(const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_label(new PlainLabel(message, PlainLabel::Lines::wrap, this))
    , m_icon(new WarningIcon(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_label, 1);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setFont(textStyle(TextStyle::bodyMedium));
    // As high as the wrapped message needs at the width it gets: a capped height would cut it off.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(PlainLabel::capped(message));
    restyle();
}

void NoticeBanner::setMessage(const QString &message)
{
    m_label->setText(message);
    setAccessibleName(PlainLabel::capped(message));
    // Comes after setText(), because the tooltip is built from the text the label holds.
    updateTip();
}

void NoticeBanner::setCompact(int maxLines)
{
    m_compact = true;
    layout()->setContentsMargins(10, 8, 10, 8);
    static_cast<QHBoxLayout *>(layout())->setSpacing(8);
    m_icon->setFixedSize(16, 16);
    m_label->setFont(textStyle(TextStyle::bodySmall));
    // The cast holds because the constructor makes the label a PlainLabel; the member is declared
    // as a plain QLabel.
    static_cast<PlainLabel *>(m_label)->setMaxLines(maxLines);
    updateTip();
    updateGeometry();
}

void NoticeBanner::updateTip()
{
    // Only a compact banner can cut a message short.
    m_label->setToolTip(m_compact ? PlainLabel::capped(m_label->text()) : QString());
}

QString NoticeBanner::message() const
{
    return m_label->text();
}

void NoticeBanner::restyle()
{
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, AppPalette::of(this).text);
    m_label->setPalette(p);
}

void NoticeBanner::changeEvent(QEvent *event)
{
    // restyle() sets the palette of the child label only, so it does not send this banner another
    // PaletteChange and cannot recurse.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void NoticeBanner::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.warning, 1));
    p.setBrush(c.surfaceAlt);
    // A 1-pixel pen is centred on its path. In a box 100 wide the path runs from 0.5 to 99.5, so
    // the stroke fills whole pixels and is not clipped at the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace kivo

/*
 * Draws the previous text fading out and the current one fading in at the same place, with one
 * animation value driving both opacities. setText swaps the texts and restarts the fade, and each
 * step of the animation repaints. The size follows the current text only.
 */
#include "features/auth/presentation/CrossFadeLabel.h"

#include <QPainter>

using namespace std::chrono_literals;

namespace kivo {

CrossFadeLabel::CrossFadeLabel(QWidget *parent) : QWidget(parent), m_fade(this)
{
    m_fade.setDuration(220ms);
    // Starts at the end of the fade, so a label that has not been given a text yet counts as
    // settled.
    m_fade.setValue(1);
    connect(&m_fade, &TimedAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CrossFadeLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    // Only one older text is kept: going from A to B to C in the middle of a fade drops A and
    // fades B out.
    m_previous = m_text;
    m_text = text;
    setAccessibleName(text);
    m_fade.start();
    updateGeometry();
    update();
}

void CrossFadeLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize CrossFadeLabel::sizeHint() const
{
    return { 120, heightForWidth(120) };
}

int CrossFadeLabel::heightForWidth(int width) const
{
    const QFontMetrics fm(font());
    const QRect r = fm.boundingRect(QRect(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, m_text);
    // Reserves at least two lines, so changing between a one-line and a two-line text does not
    // move the widgets around it. With a line height of 16 the result is 32 for either, and more
    // only when the text needs it.
    return std::max(fm.height() * 2, r.height());
}

void CrossFadeLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    const QColor color = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    const double v = m_fade.value();
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // At v = 0.25 the old text is drawn at 0.75 and the new one at 0.25; at 1 the old one is
    // skipped.
    if (v < 1 && !m_previous.isEmpty()) {
        p.setOpacity(1 - v);
        p.setPen(color);
        p.drawText(rect(), flags, m_previous);
    }
    p.setOpacity(v);
    p.setPen(color);
    p.drawText(rect(), flags, m_text);
}

} // namespace kivo

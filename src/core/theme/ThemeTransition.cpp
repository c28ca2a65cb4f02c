/*
 * Cross-fades a theme change by laying a picture of the old look over the restyled root. change()
 * grabs the root, applies the theme and then creates the overlay, whose constructor starts the
 * fade. The overlay is a child of the root and deletes itself when the fade ends.
 */
#include "core/theme/ThemeTransition.h"

#include "core/motion/AppMotion.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppTheme.h"

#include <QEvent>
#include <QPainter>

namespace kivo {

ThemeTransition::ThemeTransition(QWidget *root, QPixmap before)
    : QWidget(root), m_before(std::move(before)), m_fade(new TimedAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(root->rect());
    root->installEventFilter(this);
    // The picture fades as time runs: at t 0.25 it is drawn with opacity 0.75.
    connect(m_fade, &TimedAnimation::valueChanged, this, [this](double t) {
        m_opacity = 1.0 - t;
        update();
    });
    connect(m_fade, &TimedAnimation::finished, this, &QObject::deleteLater);
    m_fade->setDuration(std::chrono::milliseconds(durationMs));
    raise();
    show();
    m_fade->start();
}

void ThemeTransition::change(QWidget *root, const AppTheme &theme)
{
    if (!root)
        return;
    // Without a palette set before, or with equal colours, there is no change to fade between, so
    // the theme is applied directly.
    const bool animate = root->isVisible() && AppMotion::of(std::chrono::milliseconds(durationMs)).count() > 0
        && AppPalette::isSetOn(root) && !(AppPalette::of(root) == theme.colors());
    if (!animate) {
        theme.applyTo(root);
        return;
    }
    // A transition still running is part of the picture; the new one replaces it.
    QPixmap before = root->grab();
    // Removed only after the grab, which has to include them; the new overlay is raised above any
    // that still wait for deletion.
    for (auto *old : root->findChildren<ThemeTransition *>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    theme.applyTo(root);
    new ThemeTransition(root, std::move(before));
}

void ThemeTransition::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.drawPixmap(0, 0, m_before);
}

bool ThemeTransition::eventFilter(QObject *watched, QEvent *event)
{
    // The overlay is in no layout, so it follows the root's size by hand.
    if (event->type() == QEvent::Resize && watched == parentWidget())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace kivo

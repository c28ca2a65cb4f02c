/*
 * Rounds a popup's corners with a window mask and builds the style rules for a menu's check
 * entries. roundPopupCorners() prepares the window and attaches a PopupCorners, an event filter
 * that the popup owns and that dies with it. The filter cuts the mask once at the start and again
 * on each show or resize, since a mask does not follow the widget's size.
 */
#include "features/assistant/presentation/PopupLook.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace kivo {

namespace {

class PopupCorners final : public QObject
{
public:
    PopupCorners(QWidget *popup, qreal radius) : QObject(popup), m_popup(popup), m_radius(radius)
    {
        popup->installEventFilter(this);
        cut();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_popup && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            cut();
        return false;
    }

private:
    void cut()
    {
        const QRectF r(m_popup->rect());
        if (r.isEmpty())
            return;
        // A corner can take at most half the shorter side: a radius of 12 on a popup 20 high
        // becomes 10.
        const qreal radius = std::min(m_radius, std::min(r.width(), r.height()) / 2);
        QPainterPath shape;
        shape.addRoundedRect(r, radius, radius);
        const QRegion region(shape.toFillPolygon().toPolygon());
        if (m_popup->mask() != region)
            m_popup->setMask(region);
    }

    QWidget *m_popup;
    qreal m_radius;
};

} // namespace

void roundPopupCorners(QWidget *popup, qreal radius)
{
    popup->setAttribute(Qt::WA_TranslucentBackground);
    // Changing window flags hides a widget that is already visible, so call this before the popup
    // is shown.
    popup->setWindowFlag(Qt::FramelessWindowHint);
    popup->setWindowFlag(Qt::NoDropShadowWindowHint);
    new PopupCorners(popup, radius);
}

QString menuCheckBoxStyle(bool darkMenu)
{
    return QStringLiteral("QMenu::indicator { width: 18px; height: 18px; }"
                          "QMenu::indicator:non-exclusive:checked { image: url(:/kivo/assistant/check-on.svg); }"
                          "QMenu::indicator:non-exclusive:unchecked { image: url(:/kivo/assistant/check-off-%1.svg); }")
        .arg(darkMenu ? QStringLiteral("dark") : QStringLiteral("light"));
}

} // namespace kivo

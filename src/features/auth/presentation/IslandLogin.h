#pragma once

#include "core/motion/TimedAnimation.h"

#include <QPixmap>
#include <QWidget>

namespace kivo {

class LoginCard;
class ProviderContainer;

// The sign-in island: a small dark card that grows out of a pill at the bottom right of the bare
// floating window, uncovering the sign-in form from that corner.
class IslandLogin : public QWidget
{
    Q_OBJECT
public:
    explicit IslandLogin(ProviderContainer &container, QWidget *parent = nullptr);

    static constexpr QSize cardSize { 464, 356 };
    static constexpr QSize pillSize { 46, 40 };

    LoginCard *card() const { return m_card; }
    // The card's current rectangle in this view.
    QRect cardRect() const;
    double growth() const;
    double contentOpacity() const;
    double outerOpacity() const;
    // The picture of the sign-in card drawn while the island grows; null at rest.
    const QPixmap &contentPicture() const { return m_picture; }
    bool isEntering() const { return m_entering; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void frame();

    QWidget *m_frame;
    LoginCard *m_card;
    QPixmap m_picture;
    TimedAnimation m_time;
    bool m_started = false;
    bool m_entering = false;
    bool m_prepared = false;
    bool m_reduced = false;
};

} // namespace kivo

#pragma once

#include "core/kit/ContainerLink.h"

#include <QPointer>
#include <QWidget>

namespace kivo {

// The view of "/": plays the start-up intro until it counts as seen, then shows the mascot waiting.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SplashScreen(ProviderContainer &container, QWidget *parent = nullptr);

    bool showsIntro() const { return m_intro; }

protected:
    // A page on the theme's background, also in a window that is otherwise transparent.
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(bool introDone);

    ContainerLink m_link;
    QPointer<QWidget> m_intro;
    QPointer<QWidget> m_mascot;
};

} // namespace kivo

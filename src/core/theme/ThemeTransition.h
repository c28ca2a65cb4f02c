#pragma once

#include <QPointer>
#include <QWidget>

namespace kivo {

class AppTheme;
class TimedAnimation;

// Changes the theme of a window with a 200 ms linear cross-fade: the old look is pictured once and
// fades out over the new one. Fading a picture costs one blit a frame, where re-styling the
// whole tree every frame would not keep up.
class ThemeTransition : public QWidget
{
    Q_OBJECT
public:
    static constexpr int durationMs = 200;

    // Applies theme to root; fades when root is shown and motion is not reduced.
    static void change(QWidget *root, const AppTheme &theme);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ThemeTransition(QWidget *root, QPixmap before);
    QPixmap m_before;
    double m_opacity = 1.0;
    TimedAnimation *m_fade;
};

} // namespace kivo

/*
 * Paints a diagonal gradient and lays three translucent wave shapes over it, all shifted by the
 * value of one looping animation. Each new value schedules a repaint, and paintEvent turns the
 * current value into paths. The reduced-motion setting is read once at construction and then
 * followed through its signal.
 */
#include "features/auth/presentation/AnimatedWaves.h"

#include "core/motion/MotionSettings.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

using namespace std::chrono_literals;

namespace kivo {

namespace {

struct WaveSpec
{
    // The height the wave swings around, as a fraction of the canvas measured from the top.
    double base;
    QRgb color;
};
constexpr WaveSpec waves[3] = { { 0.30, 0x33FFFFFF }, { 0.52, 0x2AC026D3 }, { 0.74, 0x4D2A1FC8 } };

} // namespace

AnimatedWaves::AnimatedWaves(QWidget *parent) : QWidget(parent), m_drift(this)
{
    // paintEvent covers the whole rectangle with opaque colours, so Qt need not clear it first; a
    // partial or translucent base fill would break this promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_drift.setDuration(14s);
    m_drift.setLooping(true);
    connect(&m_drift, &TimedAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    auto &settings = MotionSettings::current();
    connect(&settings, &MotionSettings::reducedMotionChanged, this, &AnimatedWaves::follow);
    follow(settings.reducedMotion());
}

void AnimatedWaves::follow(bool reduced)
{
    if (reduced)
        m_drift.stop();
    else if (!m_drift.isRunning())
        m_drift.start(m_drift.value());
}

QPainterPath AnimatedWaves::wave(int i, QSizeF size, double v)
{
    constexpr double pi = std::numbers::pi;
    const double w = size.width(), h = size.height();
    QPainterPath path(QPointF(0, h));
    for (int j = 0; j <= 24; ++j) {
        const double x = j / 24.0;
        // For wave 0 at v = 0, the left edge lies at 0.30 + 0 + 0.05 * 0.5 = 0.325 of the height
        // and the right edge at 0.275. Adding 1 to v adds a full turn to the sine, so v = 0 and v
        // = 1 give the same shape and the loop has no jump.
        path.lineTo(w * x,
            h * (waves[i].base + 0.035 * std::sin(2 * pi * x + 2 * pi * v + 1.7 * i) + 0.05 * (0.5 - x)));
    }
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

void AnimatedWaves::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor::fromRgba(0xFF3A30E6));
    g.setColorAt(0.55, QColor::fromRgba(0xFF6A26EE));
    g.setColorAt(1, QColor::fromRgba(0xFFB21FE0));
    p.fillRect(rect(), g);
    for (int i = 0; i < 3; ++i)
        p.fillPath(wave(i, size(), m_drift.value()), QColor::fromRgba(waves[i].color));
}

} // namespace kivo

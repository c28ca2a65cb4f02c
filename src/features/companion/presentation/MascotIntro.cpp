/*
 * Plays a timed scene in which one progress value drives everything drawn. The first show starts
 * the timeline, each change of its value asks for a repaint, and paintEvent asks IntroScene for
 * the state at that value and paints it from back to front. The end of the timeline, a press and
 * the single frame of reduced motion all lead to finish(), which lets only the first of them reach
 * the callback.
 */
#include "features/companion/presentation/MascotIntro.h"

#include "core/motion/MotionSettings.h"
#include "core/theme/AppGlow.h"
#include "core/theme/AppPalette.h"
#include "core/theme/ShadowPainter.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/KivoLogoMark.h"
#include "features/companion/presentation/IntroScene.h"
#include "features/companion/presentation/MascotPictures.h"

#include <QMouseEvent>
#include <QPainter>

using namespace std::chrono_literals;

namespace kivo {

MascotIntro::MascotIntro(std::function<void()> onDone, QWidget *parent)
    : QWidget(parent), m_onDone(std::move(onDone)), m_timeline(this)
{
    setObjectName(QStringLiteral("mascotIntro"));
    setAccessibleName(QStringLiteral("KIVO BOT"));
    // Qt then erases nothing beforehand, so paintEvent has to fill the whole rectangle itself at
    // every call.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_timeline.setDuration(duration);
    connect(&m_timeline, &TimedAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_timeline, &TimedAnimation::finished, this, &MascotIntro::finish);
    connect(&MotionSettings::current(), &MotionSettings::reducedMotionChanged, this, [this] {
        // Before the first show there is nothing to switch, as showEvent reads the setting itself.
        if (m_shown)
            start();
    });
}

void MascotIntro::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    start();
}

void MascotIntro::start()
{
    if (!MotionSettings::current().reducedMotion()) {
        // Starts from the value already reached, so a change of the setting neither restarts a
        // running intro nor replays a finished one.
        if (!m_timeline.isRunning() && !m_done)
            m_timeline.start(m_timeline.value());
        return;
    }
    // Play nothing: show one frame, then end.
    m_finishAfterPaint = true;
    update();
}

void MascotIntro::finish()
{
    if (m_done)
        return;
    // Set before the callback runs, so a call that comes back here from inside it does nothing.
    m_done = true;
    if (m_onDone)
        m_onDone();
}

void MascotIntro::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    finish();
}

void MascotIntro::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppPalette colors = AppPalette::of(this);
    p.fillRect(rect(), colors.background);

    if (m_finishAfterPaint) {
        m_finishAfterPaint = false;
        // Even with no delay this runs from the scheduler and not inside the paint event, so the
        // owner's callback never runs while the painter is active.
        m_afterFrame = Scheduler::current().after(0ms, this, [this] { finish(); });
    }

    const IntroScene s = IntroScene::at(m_timeline.value(), width());
    const QPointF centre = QRectF(rect()).center();
    p.setOpacity(s.sceneOpacity);
    // Leaves only after the background is filled and the reduced-motion end is scheduled, both of
    // which an invisible scene still needs.
    if (s.sceneOpacity <= 0)
        return;

    // Spark.
    if (s.sparkScale > 0 && s.sparkOpacity > 0) {
        p.save();
        p.translate(centre);
        p.scale(s.sparkScale, s.sparkScale);
        // QPainter::setOpacity replaces the old value, so each part multiplies in the scene's own:
        // 0.5 of a scene at 0.5 draws at 0.25.
        p.setOpacity(s.sceneOpacity * s.sparkOpacity);
        const QRectF spark(-IntroScene::sparkSize / 2, -IntroScene::sparkSize / 2, IntroScene::sparkSize,
            IntroScene::sparkSize);
        ShadowPainter::paint(p, spark, IntroScene::sparkSize / 2, AppGlow::soft(2));
        p.setPen(Qt::NoPen);
        p.setBrush(colors.accent);
        p.drawEllipse(spark);
        p.restore();
    }

    // Logo mark.
    if (s.markScale > 0 && s.markOpacity > 0) {
        p.save();
        p.translate(centre);
        p.scale(s.markScale, s.markScale);
        p.setOpacity(s.sceneOpacity * s.markOpacity);
        KivoLogoMark::paint(p,
            QRectF(-IntroScene::markSize / 2, -IntroScene::markSize / 2, IntroScene::markSize,
                IntroScene::markSize));
        p.restore();
    }

    // Name.
    const double F = s.fontSize;
    p.setFont(fontOf(F, 800));
    double x = centre.x() - s.nameWidth / 2;
    for (const auto &letter : s.letters) {
        const double w = letter.width * F;
        if (letter.opacity > 0 && !letter.text.isEmpty()) {
            p.setOpacity(s.sceneOpacity * letter.opacity);
            p.setPen(letter.accent ? colors.accent : colors.text);
            // Line height 1.0: the box is one font size high, centred on the scene.
            const QRectF box(x - w, centre.y() - F / 2 + letter.drop, 3 * w, F);
            // The box starts one letter width to the left and is three wide, so its middle is the
            // letter's own: with x 100 and w 20 it spans 80 to 140, centred on 110. The spare room
            // keeps wide glyphs centred.
            p.drawText(box, Qt::AlignCenter | Qt::TextDontClip, letter.text);
        }
        // Hidden letters take their width too, so the others keep their places as the name fills
        // in.
        x += w;
    }

    // Mascot.
    if (s.mascotOpacity > 0 && s.mascotScale > 0) {
        const QSizeF size(IntroScene::mascotSize, IntroScene::mascotSize * 11 / 12);
        p.save();
        p.translate(centre.x() + s.mascotShift, centre.y());
        p.rotate(s.mascotRotation * 180 / 3.14159265358979323846);
        p.scale(s.mascotScale, s.mascotScale);
        p.setOpacity(s.sceneOpacity * s.mascotOpacity);
        const qreal dpr = devicePixelRatioF();
        // Asked for in device pixels and divided back below: at a ratio of 2, a picture 200 pixels
        // wide is drawn 100 wide, and stays sharp.
        const QPixmap picture = MascotPictures::scaled(MascotExpression::happy, (size * dpr).toSize());
        if (!picture.isNull()) {
            const QSizeF shown = QSizeF(picture.size()) / dpr;
            p.drawPixmap(QRectF(QPointF(-shown.width() / 2, -shown.height() / 2), shown), picture,
                QRectF(picture.rect()));
        }
        p.restore();
    }
}

} // namespace kivo

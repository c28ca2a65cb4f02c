#pragma once

#include "core/motion/TimedAnimation.h"
#include "features/companion/domain/MascotExpression.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivo {

// The mascot's picture for a face, floating slowly (2 % of its size every 4 seconds), squashing
// briefly when its face changes (with a 160 ms cross-fade of the pictures) and leaning when asked.
// It is `size` wide and size × 11/12 high. Under reduced motion it neither floats nor squashes.
// Only what moves is repainted: a frame is drawn again only when the picture would land elsewhere,
// and a frame that blits one picture as it is (a loop's snapped sizes, the float) repaints only the
// box of its picture's visible pixels and those of the frame it replaces.
class KivoMascot : public QWidget
{
    Q_OBJECT
public:
    // Set to true on the mascot or an ancestor to leave it out for assistive technology.
    static constexpr const char *decorativeProperty = "kivoDecorative";

    explicit KivoMascot(double size = 120, MascotExpression expression = MascotExpression::happy,
        double lean = 0, QWidget *parent = nullptr);

    void setMascotSize(double size);
    double mascotSize() const { return m_size; }
    void setExpression(MascotExpression expression);
    MascotExpression expression() const { return m_expression; }
    // 0 stands upright; the login card passes values between -1 and 1.
    void setLean(double lean);
    double lean() const { return m_lean.target(); }

    // An extra transform about the mascot's bottom centre (MascotActor's motion).
    void setMotionTransform(const QTransform &transform);

    // Over a page that stands still under it, the mascot paints that page's patch itself, from a
    // picture taken again only when its place, its size or the look changes: its frames then repaint
    // none of the widgets under it. Off by default.
    void setCoversBackdrop(bool on);
    bool coversBackdrop() const { return m_coversBackdrop; }
    // Times the patch under it was taken (tests).
    int backdropTakes() const { return m_backdropTakes; }
    // Whether the patch kept is in an opaque format, copied under each frame (tests).
    bool backdropIsOpaque() const { return !m_backdrop.isNull() && !m_backdrop.hasAlphaChannel(); }

    // The transform that places the picture box now (tests).
    QTransform pictureTransform() const;
    // Where the picture box lands in the frame drawn for now, snapped as drawn (tests).
    QRectF frameRect() const;
    // Whether the frame with this motion transform in place of the current one would be drawn
    // differently from the frame of now (MascotActor holds its loop until one would).
    bool motionShows(const QTransform &motion) const;
    // The first step k of 1..count whose motion transform (motionAt(k)) would draw a frame unlike
    // the frame of now; count when none would (MascotActor's look ahead, one frame of now for all).
    int firstShowingStep(const std::function<QTransform(int)> &motionAt, int count) const;
    // Asks for a repaint when the frame of now differs in any way from the one painted last, even by
    // less than its frames wait for: a card drawn from a picture it kept (a moving notice) shows
    // then what a card rendered anew shows.
    void updateIfMoved();
    // Pictures drawn at a size of their own (a scale snapped to whole pixels) so far (tests).
    int frameRenderCount() const { return m_frameRenders; }
    // The pictures of those sizes kept now, and their bytes (tests).
    int keptFrameCount() const { return int(m_frames.size()); }
    qsizetype keptFrameBytes() const;
    bool isFloating() const { return m_float.isRunning(); }
    double floatValue() const;
    // 1 at rest; 0.5 is the deepest squash.
    double bounceValue() const { return m_bounce.value(); }
    bool isCrossFading() const { return m_fade.isRunning(); }
    double leanShown() const { return m_lean.value(); }
    // Frames drawn so far (the idle benchmark reads it).
    int paintCount() const { return m_paints; }
    // The part of the mascot the next frame repaints, when it repaints only a part (tests).
    QRect pendingPart() const { return m_hasTarget ? m_targetRect : QRect(); }
    // Times the settled lean was drawn into its picture (tests).
    int leanRenderCount() const { return m_leanRenders; }
    // The face whose picture is loaded ahead once a face is drawn, by a mascot whose face has changed
    // before (one that never changed shows no other).
    static MascotExpression likelyNext(MascotExpression shown);
    // Starts decoding the face shown and its likely next one off the UI thread, for a view that
    // draws the mascot a while after it is built (the island's entrance).
    void preparePictures() const;

    // Whether its window is on screen (not covered, not minimised): a hidden or covered mascot does
    // not float, and MascotActor stops its loop too.
    bool isOnScreen() const { return isVisible() && m_exposed; }

    QSize sizeHint() const override;

signals:
    void onScreenChanged(bool onScreen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Frame
    {
        QTransform transform;
        double fade = 1.0;
        MascotExpression current;
        MascotExpression previous;
        // The settled lean is drawn into a picture once and the transform only moves it.
        bool baked = false;
        // A scale and a move only, snapped to whole device pixels: drawn from a picture of exactly
        // that size, so a slow loop draws a new frame only when some edge moves by a whole pixel.
        bool snapped = false;
        double lean = 0.0;
        bool operator==(const Frame &) const = default;
    };

    // What the frames of one moment share, worked out once for a look ahead over many.
    struct Basis
    {
        double ratio = 1.0;
        QRectF box;
        QTransform lean;
        QTransform bounce;
        double fade = 1.0;
        bool leanSettled = false;
    };
    // A frame's picture cut to its visible pixels, and where they lie in it (device pixels).
    struct FramePicture
    {
        QPixmap picture;
        QPoint offset;
        QSize size;
        double ratio = 1.0;
    };
    Basis basis() const;
    Frame computeFrame(const Basis &basis, double floatValue, const QTransform &motion) const;
    bool looksDifferent(const Basis &basis, const Frame &a, const Frame &b) const;
    Frame computeFrame() const;
    std::optional<QRect> coverOf(const Frame &frame);
    QRect visibleBox(const QPixmap &picture);
    bool underEffect() const;
    bool shownWhole(const QRegion &region, const Frame &frame);
    Frame computeFrame(double floatValue) const;
    Frame computeFrame(double floatValue, const QTransform &motion) const;
    void holdFloat();
    bool looksDifferent(const Frame &a, const Frame &b) const;
    void refresh();
    void readMotionSetting();
    void watchWindow();
    QSize pixelSize() const;
    void drawPicture(QPainter &painter, MascotExpression face, double opacity) const;
    QTransform leanTransform() const;
    QTransform motionTransform(double floatValue, const QTransform &motion) const;
    const FramePicture &framePicture(const Frame &frame);
    const QPixmap &leanedPicture(const Frame &frame);
    void precacheNext();
    void paintBackdrop(QPainter &painter);

    double m_size;
    MascotExpression m_expression;
    MascotExpression m_previous;
    TimedAnimation m_float;
    TimedAnimation m_bounce;
    TimedAnimation m_fade;
    AnimatedValue m_lean;
    QTransform m_motion;
    bool m_reduced = false;
    bool m_exposed = true;
    QPointer<QWindow> m_watched;
    MascotExpression m_precachedFace = MascotExpression::happy;
    QSize m_precachedSize;
    TimerHandle m_precache;
    bool m_changesFace = false;
    QPixmap m_leaned;
    MascotExpression m_leanedFace = MascotExpression::happy;
    double m_leanedLean = 0.0;
    int m_leanRenders = 0;
    // Pictures of the shown face at the sizes a loop passes through, most recent last.
    QList<FramePicture> m_frames;
    MascotExpression m_framesFace = MascotExpression::happy;
    int m_frameRenders = 0;
    Frame m_painted;
    bool m_hasPainted = false;
    // The painted frame's visible box, when it blitted one picture.
    std::optional<QRect> m_paintedCover;
    // The frame a partial repaint was asked for, and the part asked.
    Frame m_target;
    bool m_hasTarget = false;
    QRect m_targetRect;
    // The box of each picture's visible pixels, by the picture's cache key.
    QHash<qint64, QRect> m_visibleBoxes;
    int m_paints = 0;
    bool m_coversBackdrop = false;
    QPixmap m_backdrop;
    QPoint m_backdropAt;
    QSize m_backdropBaseSize;
    int m_backdropTakes = 0;
    bool m_takingBackdrop = false;
};

} // namespace kivo

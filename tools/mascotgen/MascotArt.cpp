/*
 * Draws a mascot in many moods from vector shapes and returns it as an image with a pale rim. A
 * Look is the recipe for one face: kinds of eye, brow and mouth, hand places, and optional layers
 * for props and marks. looks() maps names to recipes; draw() picks one, scales the painter and
 * calls drawCharacter, and withHalo adds the rim. Depth comes only from painting order, so moving
 * a call changes what covers what. The helpers leave their pen and brush set on the painter, so
 * code that draws directly sets its own first.
 */
#include "MascotArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace kivo::mascotgen {

namespace {

// Everything is drawn on a 480 × 440 canvas and scaled to the requested width.
constexpr double canvasWidth = 480;
// The 480 to 440 ratio is 12 to 11, and draw() works out the image height from the same ratio. If
// one changes without the other, the picture is stretched.
constexpr double canvasHeight = 440;

const QColor ink(0x3B, 0x14, 0x78); // the outline of every shape
const QColor shellTop(0xFF, 0xFF, 0xFF);
const QColor shellBottom(0xE6, 0xD9, 0xFF);
const QColor purple(0x93, 0x33, 0xEA);
const QColor purpleLight(0xA8, 0x55, 0xF7);
const QColor purpleDeep(0x6B, 0x21, 0xA8);
const QColor visorTop(0x2E, 0x21, 0x59);
const QColor visorBottom(0x14, 0x0D, 0x2B);
const QColor eyeCyan(0x67, 0xE8, 0xF9);
const QColor blushPink(0xF4, 0x72, 0xB6);
const QColor gold(0xFB, 0xBF, 0x24);
const QColor goldDeep(0xD9, 0x77, 0x06);
const QColor red(0xEF, 0x44, 0x44);
const QColor green(0x22, 0xC5, 0x5E);
const QColor blue(0x3B, 0x82, 0xF6);
const QColor paper(0xFF, 0xFF, 0xFF);
const QColor paperLine(0xC4, 0xB5, 0xFD);

constexpr double inkWidth = 7;
const double pi = std::acos(-1.0);

// The values of this enum, Brow and Mouth are drawn by the switches in drawEye, drawBrows and
// drawMouth. Those have no default branch, so a new value draws no feature of its own until it
// gets a case.
enum class Eye { round, wide, happy, closed, star, cross, spiral, dot, sleepy, squint };
enum class Brow { none, raised, worried, focused };
enum class Mouth { smile, smallSmile, bigSmile, o, openO, flat, wavy, frown, cat };

using Layer = std::function<void(QPainter &)>;

// One face as plain data. The defaults describe the mascot at rest, and an entry in looks() sets
// only what differs. The four layers are optional; drawCharacter tests each one before calling it.
// Positions are canvas units, with y growing downwards.
struct Look
{
    Eye left = Eye::round;
    Eye right = Eye::round;
    // Added to both eye centres, so brows move along with the eyes while the mouth and blush stay.
    // Positive x looks towards the right side, where the props are, and positive y looks down.
    QPointF gaze { 0, 0 };
    Brow brow = Brow::none;
    Mouth mouth = Mouth::smile;
    bool blush = true;
    bool antenna = true;
    // Turned off when something else takes the place of the ears, as the headset does with its
    // cups.
    bool earsShown = true;
    // Colours the brows and mouth as well as the eyes, except star eyes, whose shape has its own
    // yellow.
    QColor eye = eyeCyan;
    QColor shellHigh = shellTop;
    QColor shellLow = shellBottom;
    QPointF leftHand { 150, 344 };
    // This default also serves as a mark for "not placed": looks() moves the right hand of a face
    // with a prop to holdHand if it still has this value. Change it together with the test there.
    QPointF rightHand { 330, 344 };
    // Controls arms and hands together, although they are painted at different depths.
    bool handsShown = true;
    Layer behind; // before the character
    Layer prop; // after the head, under the hands
    Layer front; // after the hands
    Layer over; // last: hats, glasses, marks
};

QPen inkPen(double width = inkWidth)
{
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPen strokePen(const QColor &c, double width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Fills a path and outlines it in ink. The outline is centred on the edge, so the default width of
// 7 adds 3.5 units outside the path; neighbouring shapes need room for that.
void shape(QPainter &p, const QPainterPath &path, const QBrush &fill, double width = inkWidth)
{
    p.setPen(inkPen(width));
    p.setBrush(fill);
    p.drawPath(path);
}

QPainterPath rounded(const QRectF &r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath circle(const QPointF &c, double r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

// An arc of a circle, angles in degrees counter-clockwise from three o'clock.
QPainterPath arcPath(const QPointF &c, double r, double startDeg, double spanDeg)
{
    QPainterPath path;
    // The arc is made of 48 short straight pieces, with the loop running to 48 inclusive so that
    // both ends are exact. A span of 130 degrees gives pieces of about 2.7 degrees, too short to
    // see as corners.
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double a = (startDeg + spanDeg * i / steps) * std::acos(-1.0) / 180;
        // The sine is subtracted because y grows downwards on the canvas; this makes positive
        // spans run counter-clockwise on screen, as in Qt's own arcs.
        const QPointF pt(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    return path;
}

// The gradient is fixed to the given rectangle in canvas units, not to the path it later fills.
// The rectangle therefore has to follow the shape when that moves; parts beyond it just take the
// nearest end colour.
QBrush vertical(const QRectF &r, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QBrush diagonal(const QRectF &r, const QColor &a, const QColor &b)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// A line with an ink border: the ink stroke first, then the colour inside it.
void inkedLine(QPainter &p, const QPainterPath &path, const QColor &c, double width)
{
    // An open path would otherwise be filled with whatever brush the last helper left behind.
    p.setBrush(Qt::NoBrush);
    // Leaves a rim of inkWidth - 1 = 6 units on each side of the coloured stroke. An arm of width
    // 22 is first drawn 34 wide in ink, then 22 wide in its colour.
    p.setPen(inkPen(width + 2 * inkWidth - 2));
    p.drawPath(path);
    p.setPen(strokePen(c, width));
    p.drawPath(path);
}

void glow(QPainter &p, const QPointF &c, double r, QColor colour, double strength = 0.55)
{
    // Fades from the colour at the given strength to the same colour at alpha 0. The default of
    // 0.55 gives an alpha of about 140, the value at which withHalo stops counting a pixel as
    // solid, so a glow on its own gets no rim. A stronger one would.
    QRadialGradient g(c, r);
    colour.setAlphaF(float(strength));
    g.setColorAt(0, colour);
    colour.setAlphaF(0);
    g.setColorAt(1, colour);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

QPainterPath sparklePath(const QPointF &c, double r)
{
    // The control points lie close to the centre, which bends the four sides inwards. With r = 50
    // they sit 9 units out on each axis; at half of r the sides would be straight and the sparkle
    // a plain diamond.
    const double k = r * 0.18;
    QPainterPath s;
    s.moveTo(c.x(), c.y() - r);
    s.quadTo(c.x() + k, c.y() - k, c.x() + r, c.y());
    s.quadTo(c.x() + k, c.y() + k, c.x(), c.y() + r);
    s.quadTo(c.x() - k, c.y() + k, c.x() - r, c.y());
    s.quadTo(c.x() - k, c.y() - k, c.x(), c.y() - r);
    s.closeSubpath();
    return s;
}

void sparkle(QPainter &p, const QPointF &c, double r, const QColor &colour = gold)
{
    // Small sparkles take a thinner outline, so the ink does not swallow the fill. The test is
    // strict: a radius of exactly 24 still gets the width of 5.
    shape(p, sparklePath(c, r), colour, r > 24 ? inkWidth : 5);
}

QPainterPath starPath(const QPointF &c, double outer, double inner)
{
    // Ten corners, 36 degrees apart, switch between the outer and inner radius. Starting at minus
    // a quarter turn puts the first point at the top, and since even corners are outer ones the
    // star has five tips.
    QPainterPath s;
    for (int i = 0; i < 10; ++i) {
        const double a = -pi / 2 + i * pi / 5;
        const double r = i % 2 ? inner : outer;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            s.moveTo(pt);
        else
            s.lineTo(pt);
    }
    s.closeSubpath();
    return s;
}

// The mark reaches from 44 units above the point to 43 below it at scale 1, so the point is close
// to its middle. The scale changes the shapes but not the outline, which stays 6 wide.
void exclamation(QPainter &p, const QPointF &c, const QColor &colour, double scale = 1)
{
    QPainterPath bar
        = rounded(QRectF(c.x() - 10 * scale, c.y() - 44 * scale, 20 * scale, 58 * scale), 10 * scale);
    shape(p, bar, colour, 6);
    shape(p, circle(QPointF(c.x(), c.y() + 32 * scale), 11 * scale), colour, 6);
}

// The hook is an inked stroke that ends 10 units below the point; the dot is a separate shape
// centred 34 below, which leaves a gap between them.
void question(QPainter &p, const QPointF &c, const QColor &colour)
{
    QPainterPath hook;
    hook.moveTo(c.x() - 22, c.y() - 24);
    hook.cubicTo(c.x() - 22, c.y() - 58, c.x() + 26, c.y() - 58, c.x() + 24, c.y() - 26);
    hook.cubicTo(c.x() + 22, c.y() - 8, c.x(), c.y() - 8, c.x(), c.y() + 10);
    inkedLine(p, hook, colour, 15);
    shape(p, circle(QPointF(c.x(), c.y() + 34), 11), colour, 6);
}

// Takes the top left corner of the letter, unlike the marks that are placed by their centre. The
// stroke grows with the size, 5.3 for 24 and 8.8 for 40, while the ink rim keeps its width.
void letterZ(QPainter &p, const QPointF &at, double size, const QColor &colour)
{
    QPainterPath z;
    z.moveTo(at);
    z.lineTo(at.x() + size, at.y());
    z.lineTo(at.x(), at.y() + size);
    z.lineTo(at.x() + size, at.y() + size);
    inkedLine(p, z, colour, size * 0.22);
}

void heart(QPainter &p, const QPointF &c, double s, const QColor &colour)
{
    QPainterPath h;
    h.moveTo(c.x(), c.y() + s * 0.9);
    h.cubicTo(c.x() - s * 1.4, c.y() - s * 0.1, c.x() - s * 0.7, c.y() - s * 1.2, c.x(), c.y() - s * 0.45);
    h.cubicTo(c.x() + s * 0.7, c.y() - s * 1.2, c.x() + s * 1.4, c.y() - s * 0.1, c.x(), c.y() + s * 0.9);
    h.closeSubpath();
    shape(p, h, colour, 6);
}

// A plain stroke from the start through the low corner to the end, with no ink rim, because it is
// drawn on top of shapes that already have an outline.
void check(QPainter &p, const QPointF &a, const QPointF &b, const QPointF &c, const QColor &colour, double w)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(colour, w));
    p.drawPath(path);
}

// The arrow is twice the given size in height and 1.6 times in width, with the point as its
// middle. A size of 15 gives 30 by 24 units, before the outline.
void arrowUp(QPainter &p, const QPointF &c, double s, const QColor &colour)
{
    QPainterPath a;
    a.moveTo(c.x(), c.y() - s);
    a.lineTo(c.x() + s * 0.8, c.y() - s * 0.1);
    a.lineTo(c.x() + s * 0.32, c.y() - s * 0.1);
    a.lineTo(c.x() + s * 0.32, c.y() + s);
    a.lineTo(c.x() - s * 0.32, c.y() + s);
    a.lineTo(c.x() - s * 0.32, c.y() - s * 0.1);
    a.lineTo(c.x() - s * 0.8, c.y() - s * 0.1);
    a.closeSubpath();
    shape(p, a, colour, 5);
}

void motionLines(QPainter &p, const QPointF &c, double angleDeg, int count = 3)
{
    p.setPen(strokePen(purpleLight, 7));
    for (int i = 0; i < count; ++i) {
        const double a = (angleDeg + (i - (count - 1) / 2.0) * 22) * pi / 180;
        const QPointF d(std::cos(a), std::sin(a));
        p.drawLine(c + d * 10, c + d * 30);
    }
}

// ---- the character ----

void drawEye(QPainter &p, Eye kind, QPointF c, const QColor &colour, bool leftSide)
{
    glow(p, c, 38, colour, 0.35);
    // The glow leaves its gradient as the brush. The eyes made of open strokes, such as happy and
    // closed, would be filled with it if it were not cleared.
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Eye::round:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c, 16, 20);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawEllipse(c + QPointF(-5, -8), 5.5, 5.5);
        break;
    case Eye::wide:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c, 21, 25);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawEllipse(c + QPointF(-7, -10), 7, 7);
        p.drawEllipse(c + QPointF(7, 9), 3, 3);
        break;
    case Eye::happy: {
        QPainterPath a;
        a.moveTo(c.x() - 18, c.y() + 8);
        a.quadTo(c.x(), c.y() - 20, c.x() + 18, c.y() + 8);
        p.setPen(strokePen(colour, 11));
        p.drawPath(a);
        break;
    }
    case Eye::closed: {
        QPainterPath a;
        a.moveTo(c.x() - 18, c.y() - 2);
        a.quadTo(c.x(), c.y() + 16, c.x() + 18, c.y() - 2);
        p.setPen(strokePen(colour, 10));
        p.drawPath(a);
        break;
    }
    case Eye::star: {
        // This eye ignores the face's colour and uses its own yellow, with a second glow in that
        // yellow over the first one.
        const QColor yellow(0xFD, 0xE0, 0x47);
        glow(p, c, 40, yellow, 0.45);
        p.setPen(Qt::NoPen);
        p.setBrush(yellow);
        p.drawPath(starPath(c, 25, 11));
        break;
    }
    case Eye::cross:
        p.setPen(strokePen(colour, 10));
        p.drawLine(c + QPointF(-14, -14), c + QPointF(14, 14));
        p.drawLine(c + QPointF(-14, 14), c + QPointF(14, -14));
        break;
    case Eye::spiral: {
        QPainterPath s;
        for (int i = 0; i <= 60; ++i) {
            const double t = i / 60.0;
            // Gives 2.1 turns while the radius grows from 3 to 19. The sign mirrors the turn, so
            // the two eyes wind in opposite directions.
            const double a = t * 4.2 * pi * (leftSide ? 1 : -1);
            const double r = 3 + 16 * t;
            const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
            if (i == 0)
                s.moveTo(pt);
            else
                s.lineTo(pt);
        }
        p.setPen(strokePen(colour, 6));
        p.drawPath(s);
        break;
    }
    case Eye::dot:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c, 9, 9);
        break;
    case Eye::sleepy: {
        QPainterPath h;
        h.moveTo(c.x() - 18, c.y() + 2);
        // Starts at the left end and runs 180 degrees counter-clockwise, through the bottom to the
        // right, so only the lower half is drawn. The rectangle's middle is at y + 2, the height
        // of the starting point, so no extra line appears at the join.
        h.arcTo(QRectF(c.x() - 18, c.y() - 12, 36, 28), 180, 180);
        h.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(h);
        break;
    }
    case Eye::squint:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(c.x() - 18, c.y() - 6, 36, 13), 6.5, 6.5);
        break;
    }
}

void drawBrows(QPainter &p, Brow brow, QPointF l, QPointF r, const QColor &colour)
{
    // Returning here keeps the painter untouched for faces without brows; the empty case in the
    // switch below only completes the list of values.
    if (brow == Brow::none)
        return;
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(colour, 7));
    for (const bool leftSide : { true, false }) {
        const QPointF c = leftSide ? l : r;
        // Lets both brows share one set of numbers. Worried brows have their inner ends higher (42
        // above the eye against 32), focused ones their outer ends (42 against 33). Raised brows
        // are symmetric and do not need it.
        const double inward = leftSide ? 1 : -1; // towards the middle of the face
        QPainterPath b;
        switch (brow) {
        case Brow::raised:
            b.moveTo(c.x() - 16, c.y() - 32);
            b.quadTo(c.x(), c.y() - 46, c.x() + 16, c.y() - 32);
            break;
        case Brow::worried:
            b.moveTo(c.x() - 16 * inward, c.y() - 32);
            b.lineTo(c.x() + 14 * inward, c.y() - 42);
            break;
        case Brow::focused:
            b.moveTo(c.x() - 16 * inward, c.y() - 42);
            b.lineTo(c.x() + 14 * inward, c.y() - 33);
            break;
        case Brow::none:
            break;
        }
        p.drawPath(b);
    }
}

void drawMouth(QPainter &p, Mouth mouth, const QColor &colour)
{
    // A fixed place on the visor; the gaze is not added, so the eyes can look aside while the
    // mouth stays in the middle.
    const QPointF c(240, 214);
    p.setBrush(Qt::NoBrush);
    QPainterPath m;
    switch (mouth) {
    case Mouth::smile:
        m.moveTo(c.x() - 24, c.y() - 6);
        m.quadTo(c.x(), c.y() + 18, c.x() + 24, c.y() - 6);
        p.setPen(strokePen(colour, 9));
        p.drawPath(m);
        break;
    case Mouth::smallSmile:
        m.moveTo(c.x() - 14, c.y() - 4);
        m.quadTo(c.x(), c.y() + 8, c.x() + 14, c.y() - 4);
        p.setPen(strokePen(colour, 8));
        p.drawPath(m);
        break;
    case Mouth::bigSmile: {
        m.moveTo(c.x() - 28, c.y() - 10);
        m.lineTo(c.x() + 28, c.y() - 10);
        m.quadTo(c.x() + 26, c.y() + 22, c.x(), c.y() + 22);
        m.quadTo(c.x() - 26, c.y() + 22, c.x() - 28, c.y() - 10);
        m.closeSubpath();
        p.setPen(strokePen(colour, 4));
        p.setBrush(colour);
        p.drawPath(m);
        // The tongue is centred on the lower lip and clipped to the mouth, so just its upper part
        // shows. Setting a clip replaces the visor's clip from drawCharacter, and the save and
        // restore around it bring that one back.
        p.save();
        p.setClipPath(m);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF9, 0x73, 0xA8));
        p.drawEllipse(QPointF(c.x(), c.y() + 22), 15, 10);
        p.restore();
        break;
    }
    case Mouth::o:
        p.setPen(strokePen(colour, 7));
        p.drawEllipse(c + QPointF(0, 2), 8, 9);
        break;
    case Mouth::openO:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c + QPointF(0, 4), 13, 16);
        // The middle is painted in the visor's lower colour, so the mouth looks like an opening
        // and not a disc.
        p.setBrush(visorBottom);
        p.drawEllipse(c + QPointF(0, 6), 7, 9);
        break;
    case Mouth::flat:
        p.setPen(strokePen(colour, 8));
        p.drawLine(c + QPointF(-15, 0), c + QPointF(15, 0));
        break;
    case Mouth::wavy:
        m.moveTo(c.x() - 24, c.y());
        // Four curves, each 12 wide, take the line from 24 left of the middle to 24 right of it.
        // The control point switches between 8 above and 8 below, which makes the wave.
        for (int i = 0; i < 4; ++i)
            m.quadTo(c.x() - 18 + i * 12, c.y() + (i % 2 ? 8 : -8), c.x() - 12 + i * 12, c.y());
        p.setPen(strokePen(colour, 7));
        p.drawPath(m);
        break;
    case Mouth::frown:
        m.moveTo(c.x() - 20, c.y() + 8);
        m.quadTo(c.x(), c.y() - 10, c.x() + 20, c.y() + 8);
        p.setPen(strokePen(colour, 9));
        p.drawPath(m);
        break;
    case Mouth::cat:
        m.moveTo(c.x() - 20, c.y() - 4);
        m.quadTo(c.x() - 10, c.y() + 10, c.x(), c.y() - 2);
        m.quadTo(c.x() + 10, c.y() + 10, c.x() + 20, c.y() - 4);
        p.setPen(strokePen(colour, 8));
        p.drawPath(m);
        break;
    }
}

// Drawn apart from the arm so that a prop can lie between them: the arm goes under the head and
// the prop, the hand over both.
void drawHand(QPainter &p, const QPointF &c, const Look &look)
{
    const QRectF r(c.x() - 19, c.y() - 19, 38, 38);
    shape(p, circle(c, 19), vertical(r, look.shellHigh, look.shellLow));
}

// The arm is one inked stroke, which takes a single colour and not a gradient, so the lower shell
// colour made slightly lighter stands in for the shading of the body.
void drawArm(QPainter &p, const QPointF &shoulder, const QPointF &hand, const Look &look)
{
    QPainterPath a;
    a.moveTo(shoulder);
    a.lineTo(hand);
    inkedLine(p, a, look.shellLow.lighter(104), 22);
}

// Paints from back to front: the behind layer, feet, body, arms, antenna, ears, head, visor and
// face, then prop, hands, front and over. A layer gets the painter with whatever pen and brush the
// step before it left, so it has to set its own. miniMate calls this function again from inside a
// layer, which ends there because its Look has no layers.
void drawCharacter(QPainter &p, const Look &look)
{
    if (look.behind)
        look.behind(p);

    // Feet, then the body behind the head.
    for (const double x : { 190.0, 250.0 }) {
        const QRectF foot(x, 358, 40, 28);
        shape(p, rounded(foot, 13), vertical(foot, purpleLight, purple));
    }
    const QRectF body(180, 256, 120, 114);
    shape(p, rounded(body, 46), vertical(body, look.shellHigh, look.shellLow));
    glow(p, QPointF(240, 320), 30, purpleLight, 0.45);
    const QRectF chest(226, 306, 28, 28);
    QRadialGradient light(QPointF(236, 314), 18);
    light.setColorAt(0, QColor(0xF3, 0xE8, 0xFF));
    light.setColorAt(1, purple);
    shape(p, circle(QPointF(240, 320), 14), light, 5);

    // Arms reach from the shoulders to the hands.
    if (look.handsShown) {
        // The shoulders lie 10 units inside the body's edges, so the round ends of the arms seem
        // to grow out of it.
        drawArm(p, QPointF(190, 292), look.leftHand, look);
        drawArm(p, QPointF(290, 292), look.rightHand, look);
    }

    // Antenna.
    if (look.antenna) {
        shape(p, rounded(QRectF(233, 48, 14, 40), 7), vertical(QRectF(233, 48, 14, 40), purpleLight, purple),
            6);
        glow(p, QPointF(240, 42), 34, purpleLight, 0.5);
        QRadialGradient ball(QPointF(234, 36), 18);
        ball.setColorAt(0, QColor(0xF5, 0xEB, 0xFF));
        ball.setColorAt(0.45, purpleLight);
        ball.setColorAt(1, purpleDeep);
        shape(p, circle(QPointF(240, 42), 15), ball, 6);
    }

    // Ears, then the head.
    if (look.earsShown) {
        for (const double x : { 92.0, 360.0 }) {
            const QRectF ear(x, 138, 28, 72);
            shape(p, rounded(ear, 12), vertical(ear, purpleLight, purpleDeep));
        }
    }
    const QRectF head(110, 80, 260, 188);
    shape(p, rounded(head, 82), vertical(head, look.shellHigh, look.shellLow));
    // A soft sheen on the top of the head.
    p.setPen(strokePen(QColor(255, 255, 255, 200), 8));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, hence the factor. This one runs from 100 to
    // 150 degrees, which is the upper left of the head.
    p.drawArc(QRectF(128, 92, 224, 150), 100 * 16, 50 * 16);

    // Visor with its face.
    const QRectF visor(140, 108, 200, 134);
    p.setPen(QPen(QColor(0x5B, 0x2A, 0xA8), 5));
    p.setBrush(vertical(visor, visorTop, visorBottom));
    p.drawRoundedRect(visor, 56, 56);
    p.save();
    // Keeps the face 3 units inside the visor, so glows, blush and wide eyes cannot paint over its
    // border. It applies until the restore after the mouth; props and hands have to be free of it.
    p.setClipPath(rounded(visor.adjusted(3, 3, -3, -3), 53));
    p.setPen(strokePen(QColor(255, 255, 255, 45), 7));
    p.drawArc(QRectF(150, 116, 180, 130), 115 * 16, 45 * 16);
    if (look.blush) {
        p.setPen(Qt::NoPen);
        QColor b = blushPink;
        b.setAlphaF(0.55f);
        p.setBrush(b);
        p.drawEllipse(QPointF(166, 204), 13, 8);
        p.drawEllipse(QPointF(314, 204), 13, 8);
    }
    // A gaze of (8, -8) moves the left eye to (202, 160) and the right one to (294, 160), keeping
    // their distance.
    const QPointF leftEye = QPointF(194, 168) + look.gaze;
    const QPointF rightEye = QPointF(286, 168) + look.gaze;
    drawEye(p, look.left, leftEye, look.eye, true);
    drawEye(p, look.right, rightEye, look.eye, false);
    drawBrows(p, look.brow, leftEye, rightEye, look.eye);
    drawMouth(p, look.mouth, look.eye);
    p.restore();

    if (look.prop) {
        // Held things are drawn a little larger than life, so they read at small sizes.
        p.save();
        // Moving to (392, 272), scaling and moving back makes the prop grow around that point.
        // Something drawn at (452, 272) ends up at x = 461. Hands and the front layer are not
        // scaled, so their positions have to fit the enlarged prop and not the numbers in its
        // function.
        p.translate(392, 272);
        p.scale(1.15, 1.15);
        p.translate(-392, -272);
        look.prop(p);
        p.restore();
    }
    if (look.handsShown) {
        drawHand(p, look.leftHand, look);
        drawHand(p, look.rightHand, look);
    }
    if (look.front)
        look.front(p);
    if (look.over)
        look.over(p);
}

// ---- props ----

const QPointF holdHand(340, 322);

// The handle comes first so that the cup covers its left side, and the coffee after the cup so
// that it lies on the rim. The steam has no ink outline, which keeps it light.
void mug(QPainter &p)
{
    const QRectF cup(348, 262, 66, 74);
    QPainterPath handle;
    handle.addEllipse(QRectF(398, 278, 36, 40));
    inkedLine(p, handle, purpleLight, 9);
    shape(p, rounded(cup, 14), vertical(cup, purpleLight, purple));
    heart(p, QPointF(381, 300), 11, QColor(255, 255, 255));
    shape(p, QPainterPath([] {
        QPainterPath e;
        e.addEllipse(QRectF(354, 256, 54, 16));
        return e;
    }()),
        QColor(0x7C, 0x45, 0x26), 5);
    p.setPen(strokePen(QColor(0xC4, 0xB5, 0xFD), 6));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        QPainterPath s;
        const double x = 364 + i * 17;
        s.moveTo(x, 244);
        s.cubicTo(x - 10, 230, x + 10, 222, x, 206);
        p.drawPath(s);
    }
}

void envelope(QPainter &p)
{
    // Flap and corners are taken from this rectangle, so they follow if it moves. The red dot near
    // the top right corner has fixed numbers and would have to be moved by hand.
    const QRectF r(336, 248, 116, 80);
    shape(p, rounded(r, 10), paper);
    QPainterPath flap;
    flap.moveTo(r.left() + 4, r.top() + 4);
    flap.lineTo(r.center().x(), r.top() + 46);
    flap.lineTo(r.right() - 4, r.top() + 4);
    flap.closeSubpath();
    shape(p, flap, QColor(0xE9, 0xDD, 0xFF), 6);
    shape(p, circle(QPointF(448, 248), 15), red, 6);
}

void bell(QPainter &p)
{
    QPainterPath b;
    b.moveTo(348, 312);
    b.cubicTo(348, 296, 362, 292, 364, 272);
    b.cubicTo(366, 244, 378, 232, 390, 232);
    b.cubicTo(402, 232, 414, 244, 416, 272);
    b.cubicTo(418, 292, 432, 296, 432, 312);
    b.closeSubpath();
    // The clapper and the knob are painted before the bell, which hides their inner halves. The
    // lower rim comes after the bell and covers its straight bottom edge.
    shape(p, circle(QPointF(390, 330), 10), goldDeep, 6);
    shape(p, circle(QPointF(390, 226), 8), gold, 6);
    shape(p, b, vertical(QRectF(348, 232, 84, 80), QColor(0xFD, 0xE6, 0x8A), gold));
    shape(p, rounded(QRectF(340, 306, 100, 14), 7), goldDeep, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(purpleLight, 6));
    p.drawArc(QRectF(438, 236, 30, 60), -50 * 16, 100 * 16);
    p.drawArc(QRectF(450, 226, 30, 80), -50 * 16, 100 * 16);
}

void clipboard(QPainter &p)
{
    const QRectF board(342, 222, 100, 128);
    shape(p, rounded(board, 12), vertical(board, purpleLight, purple));
    const QRectF sheet = board.adjusted(10, 16, -10, -10);
    shape(p, rounded(sheet, 6), paper, 4);
    shape(p, rounded(QRectF(370, 212, 44, 20), 7), QColor(0xCB, 0xD5, 0xE1), 6);
    for (int i = 0; i < 3; ++i) {
        // The rows start at 252, 280 and 308. The first two boxes are ticked and the third is left
        // open, and the middle line is 10 units shorter, so the sheet looks like a list in
        // progress.
        const double y = 252 + i * 28;
        const QRectF box(360, y, 18, 18);
        p.setPen(strokePen(ink, 4));
        p.setBrush(paper);
        p.drawRoundedRect(box, 4, 4);
        if (i < 2)
            check(p, QPointF(363, y + 9), QPointF(368, y + 14), QPointF(377, y + 3), green, 5);
        p.setPen(strokePen(paperLine, 6));
        p.drawLine(QPointF(388, y + 9), QPointF(i == 1 ? 410 : 420, y + 9));
    }
}

void bigCheck(QPainter &p)
{
    const QPointF c(392, 262);
    glow(p, c, 76, green, 0.35);
    shape(p, circle(c, 52),
        vertical(QRectF(340, 210, 104, 104), QColor(0x4A, 0xDE, 0x80), QColor(0x16, 0xA3, 0x4A)));
    // The three points are absolute, unlike those in approvalBadge, so moving the disc also means
    // moving these, the glow and the gradient rectangle.
    check(p, QPointF(366, 262), QPointF(386, 282), QPointF(420, 244), paper, 15);
}

// A prop placed high enough to leave the space below it for the raised thumb, which the front
// layer of the same face draws.
void approvalBadge(QPainter &p)
{
    const QPointF badge(424, 206);
    glow(p, badge, 50, green, 0.3);
    shape(p, circle(badge, 32),
        vertical(QRectF(392, 174, 64, 64), QColor(0x4A, 0xDE, 0x80), QColor(0x16, 0xA3, 0x4A)));
    check(p, badge + QPointF(-15, 0), badge + QPointF(-4, 11), badge + QPointF(16, -11), paper, 9);
}

// A fist with the thumb up, in place of the right hand.
void thumbUp(QPainter &p, const Look &look)
{
    // The thumb reaches down to 274 and the fist starts at 262, so the fist, painted second, hides
    // the thumb's lower end. The usual round hand is still drawn first; at (340, 292) with radius
    // 19 it fits completely behind the fist.
    const QRectF thumbRect(334, 214, 26, 60);
    shape(p, rounded(thumbRect, 13), vertical(thumbRect, look.shellHigh, look.shellLow));
    const QRectF fist(316, 262, 60, 50);
    shape(p, rounded(fist, 18), vertical(fist, look.shellHigh, look.shellLow));
    p.setPen(strokePen(ink, 5));
    for (int i = 0; i < 2; ++i)
        p.drawLine(QPointF(352, 278 + i * 14), QPointF(370, 278 + i * 14));
}

// Nearly everything is a share of the radius, so the same code serves a large glass of 48 with
// bars inside and a small one of 24 without. The handle points down to the left and is drawn
// first, so the ring covers its end.
void magnifier(QPainter &p, const QPointF &c, double r, bool bars)
{
    QPainterPath handle;
    handle.moveTo(c + QPointF(-r * 0.72, r * 0.72));
    handle.lineTo(c + QPointF(-r * 1.5, r * 1.5));
    inkedLine(p, handle, purpleDeep, r * 0.34);
    // The glass is see-through, so what was painted before it stays visible with a tint.
    QColor glass = eyeCyan;
    glass.setAlphaF(0.3f);
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawEllipse(c, r, r);
    if (bars) {
        const double w = r * 0.26;
        const double base = c.y() + r * 0.45;
        const double heights[] = { 0.4, 0.75, 0.55 };
        const QColor colours[] = { purple, blue, QColor(0xEC, 0x48, 0x99) };
        for (int i = 0; i < 3; ++i) {
            const double x = c.x() - r * 0.5 + i * (w + r * 0.1);
            p.setBrush(colours[i]);
            p.drawRoundedRect(QRectF(x, base - heights[i] * r, w, heights[i] * r), 3, 3);
        }
    }
    QPainterPath ring = circle(c, r);
    inkedLine(p, ring, purple, r * 0.26);
    p.setPen(strokePen(QColor(255, 255, 255, 200), 5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - r * 0.7, c.y() - r * 0.7, r * 1.4, r * 1.4), 100 * 16, 60 * 16);
}

void headset(QPainter &p)
{
    QPainterPath band;
    // The band ends at x = 106 and 374, inside the two cups, which are painted over it and hide
    // the ends. The ears of this face are turned off, since the cups take their place.
    band.moveTo(106, 170);
    band.cubicTo(104, 40, 376, 40, 374, 170);
    inkedLine(p, band, purpleDeep, 12);
    for (const double x : { 84.0, 354.0 }) {
        const QRectF cup(x, 132, 42, 84);
        shape(p, rounded(cup, 18), vertical(cup, purpleLight, purpleDeep));
    }
    QPainterPath boom;
    boom.moveTo(104, 212);
    boom.quadTo(118, 252, 178, 250);
    inkedLine(p, boom, QColor(0x47, 0x55, 0x69), 7);
    shape(p, circle(QPointF(184, 249), 11), QColor(0x33, 0x41, 0x55), 5);
    glow(p, QPointF(430, 110), 30, green, 0.5);
    shape(p, circle(QPointF(430, 110), 12), green, 5);
}

void laptop(QPainter &p)
{
    // Used as a front layer, so the lid is painted over the hands. It spans 150 to 330 and 258 to
    // 364, which covers hands of radius 19 at (200, 340) and (280, 340).
    const QRectF lid(150, 258, 180, 106);
    shape(p, rounded(lid, 12), vertical(lid, QColor(0xF1, 0xF5, 0xF9), QColor(0xCB, 0xD5, 0xE1)));
    glow(p, QPointF(240, 308), 24, purpleLight, 0.5);
    shape(p, circle(QPointF(240, 308), 12), purple, 5);
    QPainterPath base;
    base.moveTo(124, 364);
    base.lineTo(356, 364);
    base.lineTo(340, 386);
    base.lineTo(140, 386);
    base.closeSubpath();
    shape(p, base, vertical(QRectF(124, 364, 232, 22), QColor(0xE2, 0xE8, 0xF0), QColor(0x94, 0xA3, 0xB8)));
}

void book(QPainter &p)
{
    QPainterPath cover;
    cover.moveTo(148, 300);
    cover.quadTo(196, 286, 240, 306);
    cover.quadTo(284, 286, 332, 300);
    cover.lineTo(332, 374);
    cover.quadTo(284, 362, 240, 380);
    cover.quadTo(196, 362, 148, 374);
    cover.closeSubpath();
    shape(p, cover, purple);
    // Draws both pages with mirrored numbers around the spine at x = 240. They reach 84 units out,
    // to 156 and 324, so 8 units of the cover stay visible at each side.
    for (const int side : { -1, 1 }) {
        QPainterPath page;
        page.moveTo(240, 302);
        page.quadTo(240 + side * 44, 284, 240 + side * 84, 294);
        page.lineTo(240 + side * 84, 364);
        page.quadTo(240 + side * 44, 354, 240, 372);
        page.closeSubpath();
        shape(p, page, paper, 5);
        p.setPen(strokePen(paperLine, 5));
        for (int i = 0; i < 3; ++i) {
            const double y = 312 + i * 16;
            p.drawLine(QPointF(240 + side * 16, y), QPointF(240 + side * 68, y - 6));
        }
    }
}

void glasses(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(QColor(0xF5, 0xD0, 0xFE), 6));
    // The lenses sit at y = 176 because the face that wears them looks down by 8, which moves its
    // eyes from 168 to 176. If that gaze changes, the glasses have to follow.
    p.drawEllipse(QPointF(194, 176), 30, 28);
    p.drawEllipse(QPointF(286, 176), 30, 28);
    p.drawLine(QPointF(224, 172), QPointF(256, 172));
}

void nightcap(QPainter &p)
{
    QPainterPath cap;
    // The cap takes the place of the antenna, which its face turns off. The brim is drawn after
    // the cap and covers its uneven lower edge, and the ball comes last, over the hanging tip.
    cap.moveTo(140, 112);
    cap.cubicTo(150, 40, 250, 10, 320, 36);
    cap.cubicTo(372, 56, 400, 92, 412, 134);
    cap.lineTo(396, 138);
    cap.cubicTo(380, 104, 356, 84, 338, 92);
    cap.lineTo(340, 112);
    cap.closeSubpath();
    shape(p, cap, vertical(QRectF(140, 20, 270, 110), QColor(0x81, 0x8C, 0xF8), QColor(0x4F, 0x46, 0xE5)));
    sparkle(p, QPointF(210, 66), 10, QColor(0xFD, 0xE0, 0x47));
    sparkle(p, QPointF(282, 50), 8, QColor(0xFD, 0xE0, 0x47));
    shape(p, rounded(QRectF(126, 96, 228, 30), 15), QColor(0xF8, 0xF5, 0xFF));
    shape(p, circle(QPointF(406, 142), 17), QColor(0xF8, 0xF5, 0xFF));
}

void moon(QPainter &p)
{
    QPainterPath m = circle(QPointF(420, 206), 36);
    // Cutting a slightly smaller circle, moved 18 right and 14 up, out of the disc leaves a
    // crescent open to the upper right. As one path it gets an ink outline along the inner curve
    // too.
    m = m.subtracted(circle(QPointF(438, 192), 30));
    shape(p, m, vertical(QRectF(384, 170, 72, 72), QColor(0xFE, 0xF0, 0x8A), gold));
    sparkle(p, QPointF(456, 268), 12, QColor(0xFD, 0xE0, 0x47));
    sparkle(p, QPointF(384, 290), 9, QColor(0xFD, 0xE0, 0x47));
}

void documentSheet(QPainter &p)
{
    // The top right corner is left out of the outline, from (414, 220) to (442, 248), and the
    // small triangle drawn afterwards fills that space as the folded corner. The two share these
    // points.
    QPainterPath sheet;
    sheet.moveTo(346, 220);
    sheet.lineTo(414, 220);
    sheet.lineTo(442, 248);
    sheet.lineTo(442, 346);
    sheet.lineTo(346, 346);
    sheet.closeSubpath();
    shape(p, sheet, paper);
    QPainterPath fold;
    fold.moveTo(414, 220);
    fold.lineTo(414, 248);
    fold.lineTo(442, 248);
    fold.closeSubpath();
    shape(p, fold, QColor(0xE9, 0xDD, 0xFF), 6);
    p.setPen(strokePen(purpleLight, 7));
    p.drawLine(QPointF(362, 240), QPointF(398, 240));
    p.setPen(strokePen(paperLine, 6));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(362, 268 + i * 20), QPointF(i == 3 ? 400 : 426, 268 + i * 20));
}

void stickyNote(QPainter &p)
{
    p.save();
    p.translate(396, 276);
    p.rotate(8);
    // The note is centred on the origin, so the rotation set just before turns it about its own
    // middle. Its lines and curl use the same local units, and the restore drops them before the
    // pencil sets up its own.
    const QRectF n(-54, -54, 108, 108);
    QPainterPath note;
    note.moveTo(n.topLeft());
    note.lineTo(n.topRight());
    note.lineTo(n.right(), n.bottom() - 26);
    note.lineTo(n.right() - 26, n.bottom());
    note.lineTo(n.bottomLeft());
    note.closeSubpath();
    shape(p, note, vertical(n, QColor(0xFE, 0xF0, 0x8A), QColor(0xFA, 0xCC, 0x15)));
    QPainterPath curl;
    curl.moveTo(n.right(), n.bottom() - 26);
    curl.lineTo(n.right() - 24, n.bottom() - 24);
    curl.lineTo(n.right() - 26, n.bottom());
    curl.closeSubpath();
    shape(p, curl, QColor(0xEA, 0xB3, 0x08), 5);
    p.setPen(strokePen(QColor(0xA1, 0x62, 0x07), 6));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(-36, -26 + i * 22), QPointF(i == 2 ? 4 : 34, -26 + i * 22));
    p.restore();
    // The pencil in the hand.
    p.save();
    // The pencil is drawn lying flat with its blunt end near the origin, then turned 50 degrees
    // counter-clockwise to point up to the right. The hand, painted after the prop, covers the
    // blunt end.
    p.translate(338, 320);
    p.rotate(-50);
    const QRectF body(-6, -13, 66, 26);
    shape(p, rounded(body, 6), vertical(body, QColor(0xFB, 0x92, 0x3C), QColor(0xEA, 0x58, 0x0C)), 5);
    QPainterPath tip;
    tip.moveTo(60, -13);
    tip.lineTo(84, 0);
    tip.lineTo(60, 13);
    tip.closeSubpath();
    shape(p, tip, QColor(0xFD, 0xE6, 0xC8), 5);
    p.restore();
}

void coin(QPainter &p)
{
    const QPointF c(392, 270);
    // A darker disc moved down to the right, which shows as a second coin behind the first.
    shape(p, circle(c + QPointF(16, 14), 46), goldDeep);
    shape(p, circle(c, 50), vertical(QRectF(342, 220, 100, 100), QColor(0xFD, 0xE6, 0x8A), gold));
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(goldDeep, 5));
    p.drawEllipse(c, 38, 38);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(62);
    QPainterPath dollar;
    dollar.addText(0, 0, f, QStringLiteral("$"));
    const QRectF b = dollar.boundingRect();
    // The sign is turned into a path so that it can be centred by its real outline and not by the
    // font's spacing. If the named font is missing, Qt uses another one; the shape then differs
    // but it still sits in the middle.
    dollar.translate(c - b.center());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB4, 0x53, 0x09));
    p.drawPath(dollar);
    arrowUp(p, QPointF(452, 196), 26, green);
}

void chart(QPainter &p)
{
    const QRectF board(334, 214, 122, 104);
    shape(p, rounded(board, 12), paper);
    // Bar heights are in canvas units, measured up from y = 302: the last, 70 high, starts at 232.
    // The trend line has its own points and is not worked out from them, so new heights mean new
    // points as well.
    const double heights[] = { 30, 52, 40, 70 };
    const QColor colours[] = { paperLine, purpleLight, blue, purple };
    for (int i = 0; i < 4; ++i) {
        const QRectF bar(350 + i * 25, 302 - heights[i], 17, heights[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawRoundedRect(bar, 4, 4);
    }
    QPainterPath trend;
    trend.moveTo(352, 262);
    trend.lineTo(380, 240);
    trend.lineTo(404, 252);
    trend.lineTo(440, 224);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(QColor(0xEC, 0x48, 0x99), 6));
    p.drawPath(trend);
    p.setPen(strokePen(ink, 5));
    // The axis comes last, so it covers the rounded lower ends of the bars.
    p.drawLine(QPointF(346, 304), QPointF(444, 304));
}

void calendarPage(QPainter &p)
{
    const QRectF page(336, 222, 116, 114);
    shape(p, rounded(page, 14), paper);
    p.save();
    // The red header is a plain rectangle; the clip gives it the page's rounded corners and keeps
    // it 3 units inside, off the ink outline. It is lifted before the dividing line, the rings and
    // the days are drawn.
    p.setClipPath(rounded(page.adjusted(3, 3, -3, -3), 11));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRect(QRectF(page.left(), page.top(), page.width(), 34));
    p.restore();
    p.setPen(inkPen(5));
    p.drawLine(QPointF(page.left() + 2, page.top() + 34), QPointF(page.right() - 2, page.top() + 34));
    for (const double x : { 366.0, 422.0 })
        shape(p, rounded(QRectF(x - 6, 208, 12, 30), 6), QColor(0x47, 0x55, 0x69), 5);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            const QPointF d(356 + col * 25, 274 + row * 22);
            // Marks one day, the third in the second row, at (406, 296), with a larger purple dot.
            if (row == 1 && col == 2) {
                p.setPen(Qt::NoPen);
                p.setBrush(purple);
                p.drawEllipse(d, 11, 11);
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(paperLine);
                p.drawEllipse(d, 5.5, 5.5);
            }
        }
    }
}

void alarmClock(QPainter &p)
{
    const QPointF c(394, 270);
    // Legs and bells are drawn before the clock face, which covers their inner ends. The sign
    // mirrors them, so one set of numbers serves both sides.
    for (const int side : { -1, 1 }) {
        QPainterPath leg;
        leg.moveTo(c + QPointF(side * 26, 40));
        leg.lineTo(c + QPointF(side * 38, 60));
        inkedLine(p, leg, QColor(0x47, 0x55, 0x69), 6);
        QPainterPath dome;
        dome.addEllipse(c + QPointF(side * 38, -44), 20, 16);
        shape(p, dome, red);
    }
    shape(p, rounded(QRectF(c.x() - 8, c.y() - 64, 16, 14), 5), QColor(0x47, 0x55, 0x69), 5);
    shape(p, circle(c, 50),
        vertical(QRectF(344, 220, 100, 100), QColor(0xF8, 0x71, 0x71), QColor(0xDC, 0x26, 0x26)));
    shape(p, circle(c, 37), paper, 5);
    p.setPen(strokePen(ink, 7));
    p.drawLine(c, c + QPointF(0, -24));
    p.drawLine(c, c + QPointF(18, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(c, 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(purpleLight, 6));
    // The right arcs run from -60 to 60 degrees and the left ones from 120 to 240, so each curves
    // away from the clock as a sound mark.
    p.drawArc(QRectF(c.x() + 52, c.y() - 30, 22, 60), -60 * 16, 120 * 16);
    p.drawArc(QRectF(c.x() - 74, c.y() - 30, 22, 60), 120 * 16, 120 * 16);
}

void loopArrows(QPainter &p, const QPointF &c, double r, const QColor &colour)
{
    for (int half = 0; half < 2; ++half) {
        // The halves start at 20 and 200 degrees and cover 130 each, which leaves gaps of 50
        // degrees for the arrow heads.
        const double start = half * 180 + 20;
        inkedLine(p, arcPath(c, r, start, 130), colour, 13);
        // Arrow head at the end of the arc, pointing along it.
        const double a = (start + 130) * pi / 180;
        const QPointF tip(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        // The direction in which a point on the circle moves as the angle grows. At the top, 90
        // degrees, it gives (-1, 0), which is to the left and so counter-clockwise on screen.
        const QPointF along(-std::sin(a), -std::cos(a)); // direction of travel (counter-clockwise)
        const QPointF across(std::cos(a), -std::sin(a));
        QPainterPath head;
        // The head reaches 22 units forward and is 36 wide. At radius 50 those 22 units are about
        // 25 degrees, which fits in the gap; a much smaller radius would make it touch the other
        // arc.
        head.moveTo(tip + along * 22);
        head.lineTo(tip + across * 18 - along * 4);
        head.lineTo(tip - across * 18 - along * 4);
        head.closeSubpath();
        shape(p, head, colour, 5);
    }
}

void routineLoop(QPainter &p)
{
    const QPointF c(392, 266);
    // With a radius of 32 the disc stays inside the arrows at 50, so the tick in the middle has a
    // clear ground.
    shape(p, circle(c, 32), paper, 5);
    loopArrows(p, c, 50, green);
    check(p, c + QPointF(-16, 0), c + QPointF(-4, 12), c + QPointF(17, -12), green, 10);
}

void target(QPainter &p)
{
    const QPointF c(390, 270);
    // The radii have to go from large to small, since each disc is painted over the one before and
    // only its outer ring stays visible. Even ones are red and odd ones white, and only the
    // outermost has the full outline.
    const double radii[] = { 54, 42, 30, 18 };
    for (int i = 0; i < 4; ++i)
        shape(p, circle(c, radii[i]), i % 2 ? paper : red, i == 0 ? inkWidth : 4);
    shape(p, circle(c, 7), ink, 2);
    QPainterPath shaft;
    shaft.moveTo(c);
    shaft.lineTo(c + QPointF(62, -62));
    inkedLine(p, shaft, QColor(0x7C, 0x45, 0x26), 7);
    for (const int side : { -1, 1 }) {
        QPainterPath fin;
        // The tail end of the arrow; it has to equal the end of the shaft drawn above, or the fins
        // come loose.
        const QPointF end = c + QPointF(62, -62);
        fin.moveTo(end);
        fin.lineTo(end + (side < 0 ? QPointF(-4, -24) : QPointF(24, 4)));
        fin.lineTo(end + (side < 0 ? QPointF(10, -20) : QPointF(20, -10)));
        fin.closeSubpath();
        shape(p, fin, purpleLight, 4);
    }
}

void trophy(QPainter &p)
{
    // The handles end behind the bowl, and the stem runs from behind it to behind the base, so
    // bowl and base are painted later to hide the joins.
    for (const int side : { -1, 1 }) {
        QPainterPath handle;
        handle.moveTo(392 + side * 36, 226);
        handle.cubicTo(392 + side * 70, 226, 392 + side * 66, 272, 392 + side * 30, 272);
        inkedLine(p, handle, gold, 8);
    }
    shape(p, rounded(QRectF(383, 282, 18, 24), 4), goldDeep, 6);
    QPainterPath bowl;
    bowl.moveTo(350, 210);
    bowl.lineTo(434, 210);
    bowl.quadTo(434, 284, 392, 290);
    bowl.quadTo(350, 284, 350, 210);
    bowl.closeSubpath();
    shape(p, bowl, vertical(QRectF(350, 210, 84, 80), QColor(0xFE, 0xF0, 0x8A), gold));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 180));
    p.drawPath(starPath(QPointF(392, 244), 17, 7.5));
    const QRectF base(360, 302, 64, 22);
    shape(p, rounded(base, 7), vertical(base, purpleLight, purple), 6);
    sparkle(p, QPointF(456, 200), 16);
    sparkle(p, QPointF(340, 196), 11);
}

void gem(QPainter &p)
{
    QPainterPath g;
    g.moveTo(362, 226);
    g.lineTo(422, 226);
    g.lineTo(446, 256);
    g.lineTo(392, 326);
    g.lineTo(338, 256);
    g.closeSubpath();
    glow(p, QPointF(392, 270), 76, purpleLight, 0.35);
    shape(p, g, diagonal(QRectF(338, 226, 108, 100), QColor(0xA5, 0xF3, 0xFC), purple));
    // The facet lines are thin, half clear white strokes over the gradient. They stop a few units
    // short of the outline, so they do not paint over the ink.
    p.setPen(strokePen(QColor(255, 255, 255, 170), 4));
    p.drawLine(QPointF(341, 256), QPointF(443, 256));
    p.drawLine(QPointF(375, 228), QPointF(364, 256));
    p.drawLine(QPointF(409, 228), QPointF(420, 256));
    p.drawLine(QPointF(364, 256), QPointF(392, 322));
    p.drawLine(QPointF(420, 256), QPointF(392, 322));
    sparkle(p, QPointF(452, 210), 15);
    sparkle(p, QPointF(340, 212), 10);
}

void wifiCrossed(QPainter &p)
{
    // All arcs share this centre, with radii of 25, 46 and 67, and run from 45 to 135 degrees,
    // which opens them upwards. The slash is drawn last so that it crosses them all.
    const QPointF c(414, 322);
    const QColor grey(0x94, 0xA3, 0xB8);
    for (int i = 1; i <= 3; ++i)
        inkedLine(p, arcPath(c, 4 + i * 21, 45, 90), grey, 11);
    shape(p, circle(c, 10), grey, 5);
    QPainterPath slash;
    slash.moveTo(c + QPointF(-46, -82));
    slash.lineTo(c + QPointF(40, 8));
    inkedLine(p, slash, red, 12);
}

void server(QPainter &p)
{
    for (int i = 0; i < 2; ++i) {
        // The two units start at 232 and 284, which leaves 6 units between them. The upper one has
        // the red lamp, next to the smoke and the red cross badge.
        const QRectF unit(340, 232 + i * 52, 104, 46);
        shape(p, rounded(unit, 10), vertical(unit, QColor(0x64, 0x74, 0x8B), QColor(0x33, 0x41, 0x55)));
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? red : QColor(0xFB, 0xBF, 0x24));
        p.drawEllipse(QPointF(360, unit.center().y()), 6, 6);
        p.setPen(strokePen(QColor(0x94, 0xA3, 0xB8), 5));
        for (int k = 0; k < 3; ++k)
            p.drawLine(
                QPointF(380 + k * 16, unit.center().y() - 9), QPointF(380 + k * 16, unit.center().y() + 9));
    }
    QColor smoke(0xCB, 0xD5, 0xE1);
    shape(p, circle(QPointF(372, 212), 13), smoke, 5);
    shape(p, circle(QPointF(388, 198), 16), smoke, 5);
    const QPointF badge(444, 222);
    shape(p, circle(badge, 24), red);
    p.setPen(strokePen(paper, 7));
    p.drawLine(badge + QPointF(-9, -9), badge + QPointF(9, 9));
    p.drawLine(badge + QPointF(-9, 9), badge + QPointF(9, -9));
}

void warningSign(QPainter &p)
{
    QPainterPath t;
    t.moveTo(392, 200);
    t.lineTo(452, 308);
    t.lineTo(332, 308);
    t.closeSubpath();
    // The corners are rounded by the pens and not by the path: a stroke of 22 in ink, then one of
    // 10 in gold on the same triangle. What stays visible of the ink is a rim of (22 - 10) / 2 = 6
    // units.
    p.setPen(QPen(ink, 22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    p.drawPath(t);
    p.setPen(QPen(gold, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(QRectF(332, 200, 120, 108), QColor(0xFD, 0xE6, 0x8A), gold));
    p.drawPath(t);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(384, 236, 16, 42), 8, 8);
    p.drawEllipse(QPointF(392, 292), 8, 8);
}

void gear(QPainter &p)
{
    const QPointF c(388, 274);
    QPainterPath g = circle(c, 38);
    // Eight teeth, 45 degrees apart, are joined to the disc. A tooth reaches from 28 to 54 units
    // out and the disc to 38, so they overlap by 10 and the union has a single outline without
    // lines at the joins.
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        // The move is set before the turn because Qt applies the later step to the points first:
        // the tooth turns around the origin and is then carried to the centre.
        t.translate(c.x(), c.y());
        t.rotate(i * 45);
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-11, -54, 22, 26), 5, 5);
        g = g.united(t.map(tooth));
    }
    g = g.subtracted(circle(c, 15));
    shape(p, g, vertical(QRectF(334, 220, 108, 108), QColor(0xC4, 0xB5, 0xFD), QColor(0x7C, 0x3A, 0xED)));
    const QPointF badge(440, 214);
    shape(p, circle(badge, 26), blue);
    arrowUp(p, badge, 15, paper);
}

void shield(QPainter &p)
{
    QPainterPath s;
    s.moveTo(392, 204);
    s.cubicTo(412, 218, 432, 222, 450, 220);
    s.lineTo(450, 264);
    s.cubicTo(450, 302, 422, 324, 392, 338);
    s.cubicTo(362, 324, 334, 302, 334, 264);
    s.lineTo(334, 220);
    s.cubicTo(352, 222, 372, 218, 392, 204);
    s.closeSubpath();
    glow(p, QPointF(392, 270), 80, purpleLight, 0.35);
    shape(p, s, vertical(QRectF(334, 204, 116, 134), purpleLight, purpleDeep));
    // The round top and the stem overlap and are joined before filling, so the keyhole is one
    // shape. It is painted in white on the shield, not cut through it.
    QPainterPath hole = circle(QPointF(392, 258), 13);
    QPainterPath stem;
    stem.moveTo(384, 262);
    stem.lineTo(400, 262);
    stem.lineTo(405, 296);
    stem.lineTo(379, 296);
    stem.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawPath(hole.united(stem));
}

void spinner(QPainter &p)
{
    const QPointF c(420, 104);
    for (int i = 0; i < 8; ++i) {
        // Starts at the top and goes clockwise in eighths of a turn. Both strength and size grow
        // with the index, from alpha 0.25 and radius 6 to alpha 1 and radius 10.9, which suggests
        // a turning motion in a still picture.
        const double a = -pi / 2 + i * pi / 4;
        const QPointF d(c.x() + 42 * std::cos(a), c.y() + 42 * std::sin(a));
        QColor colour = purple;
        colour.setAlphaF(float(0.25 + 0.75 * (i / 7.0)));
        p.setPen(inkPen(4));
        p.setBrush(colour);
        p.drawEllipse(d, 6 + i * 0.7, 6 + i * 0.7);
    }
}

void globe(QPainter &p)
{
    const QPointF c(386, 258);
    const QRectF r(c.x() - 46, c.y() - 46, 92, 92);
    shape(p, circle(c, 46), diagonal(r, QColor(0x93, 0xC5, 0xFD), QColor(0x25, 0x63, 0xEB)));
    p.save();
    // Keeps the grid lines off the outline, since several of them reach as far as the globe's edge
    // or past it. The restore has to come before the magnifier, which lies partly outside the
    // globe and would be cut.
    p.setClipPath(circle(c, 44));
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(QColor(255, 255, 255, 190), 5));
    p.drawEllipse(c, 18, 46);
    p.drawLine(QPointF(c.x(), c.y() - 46), QPointF(c.x(), c.y() + 46));
    p.drawLine(QPointF(c.x() - 46, c.y()), QPointF(c.x() + 46, c.y()));
    p.drawLine(QPointF(c.x() - 42, c.y() - 22), QPointF(c.x() + 42, c.y() - 22));
    p.drawLine(QPointF(c.x() - 42, c.y() + 22), QPointF(c.x() + 42, c.y() + 22));
    p.restore();
    magnifier(p, QPointF(436, 300), 24, false);
}

void aiSparkles(QPainter &p)
{
    // The three gradient rectangles are the boxes around their sparkles, such as 354 to 454 for a
    // centre at 404 and a radius of 50. They have to move together.
    const QPointF big(404, 226);
    glow(p, big, 70, purpleLight, 0.45);
    shape(p, sparklePath(big, 50), diagonal(QRectF(354, 176, 100, 100), QColor(0x67, 0xE8, 0xF9), purple));
    shape(p, sparklePath(QPointF(452, 150), 22),
        diagonal(QRectF(430, 128, 44, 44), QColor(0xF0, 0xAB, 0xFC), purple), 5);
    shape(p, sparklePath(QPointF(348, 152), 15),
        diagonal(QRectF(333, 137, 30, 30), QColor(0x67, 0xE8, 0xF9), purpleLight), 5);
}

void noEntry(QPainter &p)
{
    const QPointF c(394, 264);
    shape(p, circle(c, 52),
        vertical(QRectF(342, 212, 104, 104), QColor(0xF8, 0x71, 0x71), QColor(0xDC, 0x26, 0x26)));
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(c.x() - 32, c.y() - 9, 64, 18), 9, 9);
}

// Draws a whole second mascot at 0.44 of the size, with other shell colours and no layers.
// Outlines shrink with it, from 7 to about 3 units.
void miniMate(QPainter &p, const QPointF &bottomCentre, const QColor &high, const QColor &low, Eye eye)
{
    Look mate;
    mate.left = mate.right = eye;
    mate.mouth = Mouth::smile;
    mate.shellHigh = high;
    mate.shellLow = low;
    p.save();
    const double s = 0.44;
    // Brings the point (240, 388), just under the middle of the feet, to the requested place. For
    // (76, 392) the shift is about (-29.6, 221.3).
    p.translate(bottomCentre.x() - 240 * s, bottomCentre.y() - 388 * s);
    p.scale(s, s);
    drawCharacter(p, mate);
    p.restore();
}

// ---- the faces ----

std::map<QString, Look> looks()
{
    // One block per face, closed in its own scope so that all can use the same local name. The key
    // is the name passed to draw() and also has to appear in stems(), which is kept by hand.
    std::map<QString, Look> m;
    const QPointF wave(374, 222);
    // Raised hands lie 134 units to either side of the middle line, x = 240, beside the head.
    const QPointF cheerLeft(106, 222);
    const QPointF cheerRight(374, 222);

    {
        Look l;
        l.left = l.right = Eye::happy;
        l.mouth = Mouth::bigSmile;
        l.rightHand = wave;
        l.over = [](QPainter &p) { motionLines(p, QPointF(396, 206), -35, 3); };
        m["feliz"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::star;
        l.mouth = Mouth::bigSmile;
        l.leftHand = cheerLeft;
        l.rightHand = cheerRight;
        l.over = [](QPainter &p) {
            sparkle(p, QPointF(414, 120), 24);
            sparkle(p, QPointF(70, 150), 16);
            sparkle(p, QPointF(446, 300), 14, QColor(0xF0, 0xAB, 0xFC));
            sparkle(p, QPointF(48, 300), 12, QColor(0x67, 0xE8, 0xF9));
        };
        m["emocionado"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::wide;
        l.brow = Brow::raised;
        l.mouth = Mouth::openO;
        l.blush = false;
        l.leftHand = QPointF(118, 268);
        l.rightHand = QPointF(362, 268);
        l.over = [](QPainter &p) {
            exclamation(p, QPointF(424, 112), purple);
            motionLines(p, QPointF(84, 104), 225, 3);
        };
        m["sorprendido"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::closed;
        l.mouth = Mouth::smallSmile;
        l.leftHand = QPointF(212, 334);
        l.rightHand = QPointF(268, 334);
        l.over = [](QPainter &p) {
            QPainterPath leaf;
            leaf.moveTo(404, 168);
            leaf.quadTo(454, 140, 450, 96);
            leaf.quadTo(400, 106, 404, 168);
            leaf.closeSubpath();
            shape(p, leaf, QColor(0x86, 0xEF, 0xAC), 6);
            p.setPen(strokePen(QColor(0x16, 0xA3, 0x4A), 4));
            p.drawLine(QPointF(410, 158), QPointF(440, 112));
            p.setPen(strokePen(purpleLight, 6));
            p.setBrush(Qt::NoBrush);
            QPainterPath wave;
            wave.moveTo(52, 150);
            wave.quadTo(64, 138, 76, 150);
            wave.quadTo(88, 162, 100, 150);
            p.drawPath(wave);
        };
        m["relajado"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(8, -8);
        l.brow = Brow::raised;
        l.mouth = Mouth::flat;
        l.blush = false;
        l.rightHand = QPointF(300, 282);
        l.over = [](QPainter &p) {
            shape(p, circle(QPointF(380, 108), 9), paper, 5);
            shape(p, circle(QPointF(400, 80), 13), paper, 5);
            QPainterPath cloud;
            // The corner radius of 26 is half the height, so the cloud has fully round ends. The
            // two circles below it grow towards it, as in a thought bubble.
            cloud.addRoundedRect(QRectF(396, 18, 78, 52), 26, 26);
            shape(p, cloud, paper, 6);
            p.setPen(Qt::NoPen);
            p.setBrush(purple);
            for (int i = 0; i < 3; ++i)
                p.drawEllipse(QPointF(416 + i * 19, 44), 6, 6);
        };
        m["pensando"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::wide;
        l.mouth = Mouth::smallSmile;
        l.over = [](QPainter &p) {
            p.setBrush(Qt::NoBrush);
            p.setPen(strokePen(purpleLight, 6));
            // Both pairs of arcs are centred on (240, 42), the middle of the antenna's ball, and
            // mirrored left and right, so they look like signals coming from it.
            p.drawArc(QRectF(196, 0, 88, 84), 30 * 16, 40 * 16);
            p.drawArc(QRectF(196, 0, 88, 84), 110 * 16, 40 * 16);
            p.drawArc(QRectF(176, -18, 128, 120), 32 * 16, 34 * 16);
            p.drawArc(QRectF(176, -18, 128, 120), 114 * 16, 34 * 16);
        };
        m["atento"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::happy;
        l.mouth = Mouth::cat;
        l.leftHand = QPointF(214, 330);
        l.rightHand = QPointF(266, 330);
        l.over = [](QPainter &p) {
            heart(p, QPointF(410, 124), 22, QColor(0xF4, 0x72, 0xB6));
            heart(p, QPointF(446, 182), 12, QColor(0xF9, 0xA8, 0xD4));
        };
        m["contento"] = l;
    }
    {
        Look l;
        l.left = Eye::round;
        l.right = Eye::dot;
        l.brow = Brow::worried;
        l.mouth = Mouth::wavy;
        l.blush = false;
        l.rightHand = QPointF(370, 150);
        l.over = [](QPainter &p) { question(p, QPointF(430, 78), purple); };
        m["confundido"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::squint;
        l.brow = Brow::focused;
        l.mouth = Mouth::flat;
        l.blush = false;
        l.rightHand = QPointF(336, 312);
        l.prop = [](QPainter &p) { magnifier(p, QPointF(396, 238), 48, true); };
        l.over = [](QPainter &p) {
            p.save();
            // The over layer runs after the visor's clip was lifted, so it is set again here. The
            // numbers equal the visor's rectangle drawn in by 3 units in drawCharacter, with the
            // same radius of 53.
            p.setClipPath(rounded(QRectF(143, 111, 194, 128), 53));
            QColor scan = eyeCyan;
            scan.setAlphaF(0.5f);
            p.setPen(strokePen(scan, 3));
            p.drawLine(QPointF(140, 196), QPointF(340, 196));
            p.restore();
        };
        m["analizando"] = l;
    }
    {
        Look l;
        l.left = Eye::round;
        l.right = Eye::happy;
        l.mouth = Mouth::bigSmile;
        l.rightHand = QPointF(340, 292);
        l.prop = approvalBadge;
        // Captures a copy of the recipe, since the local one is gone after this block. The copy is
        // made before front is assigned, so it does not contain itself; thumbUp reads just its
        // shell colours.
        l.front = [l](QPainter &p) { thumbUp(p, l); };
        m["aprobado"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::wide;
        l.brow = Brow::worried;
        l.mouth = Mouth::o;
        l.blush = false;
        l.leftHand = QPointF(122, 264);
        l.over = [](QPainter &p) {
            glow(p, QPointF(418, 96), 60, red, 0.35);
            shape(p, circle(QPointF(418, 96), 40),
                vertical(QRectF(378, 56, 80, 80), QColor(0xF8, 0x71, 0x71), QColor(0xDC, 0x26, 0x26)));
            exclamation(p, QPointF(418, 98), paper, 0.62);
            motionLines(p, QPointF(70, 110), 215, 3);
        };
        m["alerta"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::round;
        l.gaze = QPointF(8, 0);
        l.mouth = Mouth::smile;
        l.rightHand = QPointF(344, 318);
        l.prop = bell;
        m["recordatorio"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::happy;
        l.mouth = Mouth::smile;
        l.rightHand = QPointF(338, 322);
        l.prop = envelope;
        m["mensaje"] = l;
    }
    {
        Look l;
        l.mouth = Mouth::smile;
        l.earsShown = false;
        l.over = headset;
        m["reunion"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(8, 4);
        l.mouth = Mouth::smallSmile;
        l.rightHand = QPointF(340, 330);
        l.prop = clipboard;
        m["tarea"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::happy;
        l.mouth = Mouth::bigSmile;
        l.leftHand = cheerLeft;
        l.rightHand = QPointF(342, 300);
        l.prop = bigCheck;
        l.over = [](QPainter &p) {
            sparkle(p, QPointF(456, 192), 14);
            sparkle(p, QPointF(70, 170), 14);
        };
        m["completado"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::closed;
        l.mouth = Mouth::smallSmile;
        l.leftHand = QPointF(206, 336);
        l.rightHand = QPointF(274, 336);
        l.over = [](QPainter &p) {
            // The letters grow and darken as they rise, 24, 32 and then 40 units, so they seem to
            // drift away from the head.
            letterZ(p, QPointF(372, 128), 24, purpleLight);
            letterZ(p, QPointF(404, 84), 32, purple);
            letterZ(p, QPointF(440, 30), 40, purpleDeep);
        };
        m["descanso"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::happy;
        l.mouth = Mouth::smile;
        l.rightHand = QPointF(344, 324);
        l.prop = mug;
        m["cafe"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(0, 8);
        l.left = l.right = Eye::round;
        l.mouth = Mouth::smallSmile;
        l.leftHand = QPointF(200, 340);
        l.rightHand = QPointF(280, 340);
        l.front = laptop;
        l.over = [](QPainter &p) {
            p.setPen(strokePen(purpleLight, 7));
            p.drawLine(QPointF(380, 96), QPointF(396, 80));
            p.drawLine(QPointF(396, 120), QPointF(420, 114));
            p.drawLine(QPointF(364, 70), QPointF(366, 50));
        };
        m["trabajando"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(0, 8);
        l.mouth = Mouth::smallSmile;
        l.leftHand = QPointF(156, 340);
        l.rightHand = QPointF(324, 340);
        // The character's own hands are painted before this layer and end up under the book, so
        // two more are drawn on top to hold it. They use a default Look for their colours, so a
        // change to this face's shell would have to be repeated there.
        l.front = [](QPainter &p) {
            book(p);
            Look hands;
            drawHand(p, QPointF(154, 344), hands);
            drawHand(p, QPointF(326, 344), hands);
        };
        l.over = [](QPainter &p) {
            glasses(p);
            sparkle(p, QPointF(420, 120), 14, QColor(0x67, 0xE8, 0xF9));
        };
        m["estudiando"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::sleepy;
        l.mouth = Mouth::o;
        l.antenna = false;
        l.leftHand = QPointF(206, 336);
        l.rightHand = QPointF(274, 336);
        l.over = [](QPainter &p) {
            nightcap(p);
            moon(p);
        };
        m["noche"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(8, 2);
        l.mouth = Mouth::smile;
        // No right hand is set here, so the loop at the end of the function moves it from (330,
        // 344) to holdHand at (340, 322).
        l.prop = documentSheet;
        m["documento"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(8, 2);
        l.mouth = Mouth::smallSmile;
        l.rightHand = QPointF(336, 326);
        l.prop = stickyNote;
        m["nota"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::happy;
        l.mouth = Mouth::bigSmile;
        l.rightHand = QPointF(340, 316);
        l.prop = coin;
        m["ventas"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(8, 0);
        l.mouth = Mouth::smile;
        l.rightHand = QPointF(338, 318);
        l.prop = chart;
        m["reporte"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::happy;
        l.mouth = Mouth::bigSmile;
        l.leftHand = QPointF(156, 318);
        l.rightHand = QPointF(324, 318);
        // Both small mascots go into the behind layer, so the main one overlaps them and stands in
        // front.
        l.behind = [](QPainter &p) {
            miniMate(p, QPointF(76, 392), QColor(0xFF, 0xF1, 0xF8), QColor(0xFB, 0xCF, 0xE8), Eye::round);
            miniMate(p, QPointF(404, 392), QColor(0xF0, 0xFD, 0xFA), QColor(0x99, 0xF6, 0xE4), Eye::happy);
        };
        m["equipo"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(8, 2);
        l.mouth = Mouth::smile;
        l.prop = calendarPage;
        m["calendario"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::wide;
        l.brow = Brow::raised;
        l.mouth = Mouth::openO;
        l.blush = false;
        l.leftHand = QPointF(120, 262);
        l.rightHand = QPointF(342, 318);
        l.prop = alarmClock;
        m["alarma"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::happy;
        l.mouth = Mouth::smile;
        l.prop = routineLoop;
        m["rutina"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::round;
        l.brow = Brow::focused;
        l.mouth = Mouth::smile;
        l.prop = target;
        m["meta"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::happy;
        l.mouth = Mouth::bigSmile;
        l.leftHand = cheerLeft;
        l.rightHand = QPointF(346, 312);
        l.prop = trophy;
        m["logro"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::star;
        l.mouth = Mouth::smile;
        l.rightHand = QPointF(342, 316);
        l.prop = gem;
        m["plan"] = l;
    }
    {
        Look l;
        l.brow = Brow::worried;
        l.mouth = Mouth::frown;
        l.blush = false;
        l.gaze = QPointF(0, 4);
        l.rightHand = QPointF(328, 346);
        l.prop = wifiCrossed;
        m["sin_conexion"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::spiral;
        l.mouth = Mouth::wavy;
        l.blush = false;
        l.prop = server;
        m["error_servidor"] = l;
    }
    {
        Look l;
        l.brow = Brow::worried;
        l.mouth = Mouth::flat;
        l.blush = false;
        l.rightHand = QPointF(336, 318);
        l.prop = warningSign;
        m["advertencia"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(8, 0);
        l.mouth = Mouth::smile;
        l.prop = gear;
        m["actualizacion"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::round;
        l.brow = Brow::focused;
        l.mouth = Mouth::smallSmile;
        l.rightHand = QPointF(338, 318);
        l.prop = shield;
        m["seguridad"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(10, -8);
        l.mouth = Mouth::smallSmile;
        l.over = spinner;
        m["cargando"] = l;
    }
    {
        Look l;
        l.gaze = QPointF(8, 2);
        l.mouth = Mouth::o;
        l.blush = false;
        l.rightHand = QPointF(336, 320);
        l.prop = globe;
        m["buscando_web"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::wide;
        l.eye = QColor(0xA5, 0xF3, 0xFC);
        l.mouth = Mouth::smile;
        l.over = aiSparkles;
        m["ia"] = l;
    }
    {
        Look l;
        l.left = l.right = Eye::closed;
        l.mouth = Mouth::flat;
        l.blush = false;
        l.rightHand = QPointF(340, 318);
        l.prop = noEntry;
        m["no_molestar"] = l;
    }
    // The binding is a reference, so the change reaches the map itself. A face with a prop cannot
    // keep its hand exactly at the default place; a slightly different point would be needed. This
    // has to run after all entries are in.
    for (auto &[stem, look] : m) {
        (void)stem;
        // Faces that hold something keep the hand that holds it in place; the others rest.
        if (look.prop && look.rightHand == QPointF(330, 344))
            look.rightHand = holdHand;
    }
    return m;
}

// A thin pale rim around the whole drawing, so that its dark outline still stands out on the dark
// theme's background (on the light one it disappears into the white).
QImage withHalo(const QImage &drawing, double scale)
{
    // 4.5 canvas units turned into pixels of the finished image. At a width of 240 the scale is
    // 0.5 and the rim 2.25 pixels wide, so it keeps its proportion at other sizes.
    const double radius = 4.5 * scale;
    // Only the solid shapes get a rim, not the soft glows around lights.
    QImage solid(drawing.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < drawing.height(); ++y) {
        // Reading the rows as QRgb relies on a format with 32 bits per pixel. draw() creates its
        // image in the same format as the two made here.
        const auto *in = reinterpret_cast<const QRgb *>(drawing.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(solid.scanLine(y));
        for (int x = 0; x < drawing.width(); ++x) {
            const int a = qAlpha(in[x]);
            // Alpha up to 140 becomes 0, 220 and above becomes 255, and values between rise
            // evenly: 180 gives 127. The ramp keeps the edges of the shapes smooth, which a single
            // limit would make jagged.
            const int kept = std::clamp((a - 140) * 255 / 80, 0, 255);
            // All four channels are equal because the format is premultiplied, where a colour
            // channel may not exceed alpha. The result is white of that strength; its colour is
            // replaced later.
            out[x] = qRgba(kept, kept, kept, kept);
        }
    }
    QImage mask(drawing.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter m(&mask);
    m.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stamps the solid shape 16 times, 22.5 degrees apart on a circle of the rim's radius.
    // Together the copies cover the shape made wider by that radius. The offsets are fractions of
    // a pixel, hence the smoothing hint above.
    for (int i = 0; i < 16; ++i) {
        const double a = i * pi / 8;
        m.drawImage(QPointF(radius * std::cos(a), radius * std::sin(a)), solid);
    }
    // SourceIn keeps the alpha already in the mask and takes the colour from the fill, so the
    // white stamps become one pale tint. Where the mask is solid the result has an alpha of 150,
    // and where it is empty nothing is painted.
    m.setCompositionMode(QPainter::CompositionMode_SourceIn);
    m.fillRect(mask.rect(), QColor(0xF3, 0xEC, 0xFF, 150));
    // Ends painting on the mask before it is copied on the next line.
    m.end();
    // QImage shares its data until one side is written to, so opening a painter on this copy
    // separates it from the mask. The drawing then goes on top, and the rim shows outside the
    // outline and through see-through parts.
    QImage out = mask;
    QPainter o(&out);
    o.drawImage(0, 0, drawing);
    o.end();
    return out;
}

} // namespace

// The names of the faces in a fixed order, whereas the map in looks() is sorted by key. A name
// added here without an entry there makes draw() return a null image.
QStringList stems()
{
    return { "feliz", "emocionado", "sorprendido", "relajado", "pensando", "atento", "contento", "confundido",
        "analizando", "aprobado", "alerta", "recordatorio", "mensaje", "reunion", "tarea", "completado",
        "descanso", "cafe", "trabajando", "estudiando", "noche", "documento", "nota", "ventas", "reporte",
        "equipo", "calendario", "alarma", "rutina", "meta", "logro", "plan", "sin_conexion", "error_servidor",
        "advertencia", "actualizacion", "seguridad", "cargando", "buscando_web", "ia", "no_molestar" };
}

// Paints one face at the given width in pixels and returns it with its rim. The background stays
// transparent, and an unknown name gives a null image, which callers can test with isNull().
QImage draw(const QString &stem, int width)
{
    // Built on the first call and kept for later ones, since filling the map creates all the
    // recipes at once. It is not changed after that.
    static const std::map<QString, Look> all = looks();
    const auto it = all.find(stem);
    if (it == all.end())
        return {};
    // Keeps the canvas ratio, rounded to whole pixels: 480 gives 440, and 100 gives 92 for an
    // exact 91.67. The two scales below are worked out separately, so the canvas still fills the
    // image after rounding.
    const int height = int(std::lround(width * 11.0 / 12.0));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(width / canvasWidth, height / canvasHeight);
    // A little head room above the antenna, so that hops and lifts stay inside the picture.
    p.translate(0, 14);
    // The shift before this follows the scaling, so its 14 counts in canvas units. The feet, with
    // outline, end near 390 and move to about 404, still well inside the height of 440.
    drawCharacter(p, it->second);
    // The painter has to be finished before withHalo reads the image's pixels.
    p.end();
    return withHalo(image, width / canvasWidth);
}

} // namespace kivo::mascotgen

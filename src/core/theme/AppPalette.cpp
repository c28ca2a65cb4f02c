/*
 * Supplies two fixed colour sets, blends between them, and finds the set that applies to a widget.
 * A palette is stored against a root widget in one shared hash; a lookup climbs from the asking
 * widget through its parents until it meets a stored root, and falls back to a fixed set if there
 * is none. The hash has no lock, so storing and looking up belong on the GUI thread.
 */
#include "core/theme/AppPalette.h"

#include <QHash>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {
QColor argb(quint32 v)
{
    // fromRgba keeps the alpha byte, which the plain QColor(QRgb) constructor would ignore.
    return QColor::fromRgba(v);
}
} // namespace

const AppPalette &AppPalette::light()
{
    static const AppPalette p {
        .background = argb(0xFFFFFFFF),
        .surface = argb(0xFFF8F5FF),
        .surfaceAlt = argb(0xFFEFE8FD),
        .border = argb(0xFFE2D8F5),
        .primary = argb(0xFF9333EA),
        .accent = argb(0xFF7E22CE),
        .text = argb(0xFF1C1330),
        .mutedText = argb(0xFF5B5170),
        .danger = argb(0xFFC81E1E),
        .warning = argb(0xFF975A06),
        .success = argb(0xFF15803D),
        .tint = argb(0xFFF1E9FF),
        .glow = argb(0xFFE6D6FF),
    };
    return p;
}

const AppPalette &AppPalette::dark()
{
    static const AppPalette p {
        .background = argb(0xFF100D1C),
        .surface = argb(0xFF1B1530),
        .surfaceAlt = argb(0xFF281F45),
        .border = argb(0xFF31294B),
        .primary = argb(0xFFA855F7),
        .accent = argb(0xFFC084FC),
        .text = argb(0xFFF8F7FF),
        .mutedText = argb(0xFFB7AEC9),
        .danger = argb(0xFFF87171),
        .warning = argb(0xFFFBBF24),
        .success = argb(0xFF4ADE80),
        .tint = argb(0xFF261A45),
        .glow = argb(0xFF4A1C8C),
    };
    return p;
}

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    // Rounds to nearest: 255 to 16 at t = 0.5 gives 135.5, hence 136. The clamp keeps channels
    // valid when t overshoots 0..1.
    auto channel = [t](int x, int y) { return std::clamp(int(std::lround(x + (y - x) * t)), 0, 255); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
        channel(a.alpha(), b.alpha()));
}

// Fields are blended one by one, so a colour added to the palette must be added here too.
AppPalette AppPalette::lerp(const AppPalette &o, double t) const
{
    return AppPalette {
        .background = lerpColor(background, o.background, t),
        .surface = lerpColor(surface, o.surface, t),
        .surfaceAlt = lerpColor(surfaceAlt, o.surfaceAlt, t),
        .border = lerpColor(border, o.border, t),
        .primary = lerpColor(primary, o.primary, t),
        .accent = lerpColor(accent, o.accent, t),
        .text = lerpColor(text, o.text, t),
        .mutedText = lerpColor(mutedText, o.mutedText, t),
        .danger = lerpColor(danger, o.danger, t),
        .warning = lerpColor(warning, o.warning, t),
        .success = lerpColor(success, o.success, t),
        .tint = lerpColor(tint, o.tint, t),
        .glow = lerpColor(glow, o.glow, t),
    };
}

namespace {

// The roots that carry a palette. Every paint asks for its colours, walking up the parents: a
// lookup here costs a fraction of reading a property of each parent.
QHash<const QWidget *, AppPalette> &themedRoots()
{
    static QHash<const QWidget *, AppPalette> roots;
    return roots;
}

} // namespace

void AppPalette::setFor(QWidget *root, const AppPalette &colors)
{
    auto &roots = themedRoots();
    // Connects only on the first call for a root, so repeated theme changes don't pile up
    // connections. Removing the entry on destruction stops a later widget at the same address from
    // inheriting these colours.
    if (!roots.contains(root))
        QObject::connect(root, &QObject::destroyed, [root] { themedRoots().remove(root); });
    roots.insert(root, colors);
}

bool AppPalette::isSetOn(const QWidget *root)
{
    return themedRoots().contains(root);
}

AppPalette AppPalette::of(const QWidget *widget)
{
    const auto &roots = themedRoots();
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // The nearest root wins, and the caller gets a copy that later changes to the hash can't
        // affect.
        if (auto it = roots.constFind(w); it != roots.cend())
            return *it;
    }
    // Without a themed ancestor, the widget's own window colour decides; a null widget gets the
    // light set.
    if (widget && widget->palette().color(QPalette::Window).lightnessF() < 0.5)
        return dark();
    return light();
}

} // namespace kivo

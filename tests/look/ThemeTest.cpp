/*
 * Pins down the colours, glow and widget styling of the light and dark themes. A table of expected
 * values checks the two palettes and their blending, and further tests check that a widget finds
 * the palette of its nearest themed ancestor. The rest render shadows, combo boxes and lists into
 * images and examine the pixels, or read the palettes that widgets end up with. The system
 * appearance is shared state: the test that sets it must also clear it.
 */
#include "core/async/ManualScheduler.h"
#include "core/theme/AppGlow.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ShadowPainter.h"
#include "core/theme/SystemAppearance.h"
#include "core/theme/ThemeTransition.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QImage>
#include <QVBoxLayout>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// Pairs a palette field, reached through a pointer to member, with its expected values, so one
// loop can check each role in either palette.
struct Role
{
    const char *name;
    QColor AppPalette::*member;
    quint32 light;
    quint32 dark;
};

// Values are written as 0xAARRGGBB, as rgba() returns them, and each is fully opaque. A role added
// to the palette needs a row here and a new count in the test below.
const Role roles[] = {
    { "background", &AppPalette::background, 0xFFFFFFFF, 0xFF100D1C },
    { "surface", &AppPalette::surface, 0xFFF8F5FF, 0xFF1B1530 },
    { "surfaceAlt", &AppPalette::surfaceAlt, 0xFFEFE8FD, 0xFF281F45 },
    { "border", &AppPalette::border, 0xFFE2D8F5, 0xFF31294B },
    { "primary", &AppPalette::primary, 0xFF9333EA, 0xFFA855F7 },
    { "accent", &AppPalette::accent, 0xFF7E22CE, 0xFFC084FC },
    { "text", &AppPalette::text, 0xFF1C1330, 0xFFF8F7FF },
    { "mutedText", &AppPalette::mutedText, 0xFF5B5170, 0xFFB7AEC9 },
    { "danger", &AppPalette::danger, 0xFFC81E1E, 0xFFF87171 },
    { "warning", &AppPalette::warning, 0xFF975A06, 0xFFFBBF24 },
    { "success", &AppPalette::success, 0xFF15803D, 0xFF4ADE80 },
    { "tint", &AppPalette::tint, 0xFFF1E9FF, 0xFF261A45 },
    { "glow", &AppPalette::glow, 0xFFE6D6FF, 0xFF4A1C8C },
};

TEST(AppPaletteTest, ThirteenColoursInBothVariants)
{
    ASSERT_EQ(std::size(roles), 13u);
    for (const auto &r : roles) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ((AppPalette::light().*r.member).rgba(), r.light);
        EXPECT_EQ((AppPalette::dark().*r.member).rgba(), r.dark);
    }
}

TEST(AppPaletteTest, LerpInterpolatesEveryRole)
{
    const AppPalette &l = AppPalette::light();
    const AppPalette &d = AppPalette::dark();
    // The ends must be exact, not merely close, so a finished blend equals the plain palette.
    EXPECT_EQ(l.lerp(d, 0.0), l);
    EXPECT_EQ(l.lerp(d, 1.0), d);
    const AppPalette mid = l.lerp(d, 0.5);
    for (const auto &r : roles) {
        SCOPED_TRACE(r.name);
        const QColor a = l.*r.member, b = d.*r.member, m = mid.*r.member;
        // The midpoint of an odd sum ends in .5, and 0.51 admits rounding either way. Background
        // red goes from 255 to 16, midpoint 135.5, so 135 and 136 both pass.
        EXPECT_NEAR(m.red(), (a.red() + b.red()) / 2.0, 0.51);
        EXPECT_NEAR(m.green(), (a.green() + b.green()) / 2.0, 0.51);
        EXPECT_NEAR(m.blue(), (a.blue() + b.blue()) / 2.0, 0.51);
    }
}

TEST(AppPaletteTest, ViewsFindThePaletteOfTheirTheme)
{
    struct Case
    {
        const char *name;
        std::function<void(QWidget &)> setUp;
        bool expectDark;
    };
    // The last two cases apply no theme: the answer must then come from the Qt palette, whose
    // near-black Window colour counts as dark and white as light.
    const Case cases[] = {
        { "light theme", [](QWidget &w) { AppTheme::light().applyTo(&w); }, false },
        { "dark theme", [](QWidget &w) { AppTheme::dark().applyTo(&w); }, true },
        { "no extension, dark Qt palette",
            [](QWidget &w) {
                QPalette p;
                p.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
                w.setPalette(p);
            },
            true },
        { "no extension, light Qt palette",
            [](QWidget &w) {
                QPalette p;
                p.setColor(QPalette::Window, Qt::white);
                w.setPalette(p);
            },
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget root;
        // Two levels below the root, so the lookup has to climb past a parent that carries no
        // theme.
        auto *child = new QWidget(new QWidget(&root));
        c.setUp(root);
        EXPECT_EQ(AppPalette::of(child), c.expectDark ? AppPalette::dark() : AppPalette::light());
    }
}

TEST(AppPaletteTest, NestedThemeWins)
{
    QWidget root;
    auto *island = new QWidget(&root);
    auto *inner = new QWidget(island);
    AppTheme::light().applyTo(&root);
    // The island lies between the inner widget and the light root. The nearest theme must win for
    // what is inside it, without leaking up to the root.
    AppTheme::dark().applyTo(island);
    EXPECT_EQ(AppPalette::of(inner), AppPalette::dark());
    EXPECT_EQ(AppPalette::of(&root), AppPalette::light());
}

TEST(AppGlowTest, SoftGlowScalesWithStrength)
{
    struct Case
    {
        double strength;
        double opacity;
    };
    // Opacity is 0.22 times the strength: 0.8 gives 0.176, and 0 gives a shadow that is present
    // but fully transparent.
    for (const Case c : { Case { 1.0, 0.22 }, Case { 2.0, 0.44 }, Case { 0.8, 0.176 }, Case { 0.0, 0.0 } }) {
        SCOPED_TRACE(c.strength);
        const auto shadows = AppGlow::soft(c.strength);
        ASSERT_EQ(shadows.size(), 1);
        // rgb() sets alpha to opaque on both sides, so only the hue is compared here and the
        // opacity is checked apart.
        EXPECT_EQ(shadows[0].color.rgb(), QColor::fromRgba(0xFFA855F7).rgb());
        // The tolerance is about one step of an 8-bit alpha, 1/255 or roughly 0.0039.
        EXPECT_NEAR(shadows[0].color.alphaF(), c.opacity, 0.004);
        EXPECT_EQ(shadows[0].offset, QPointF(0, 6));
        EXPECT_EQ(shadows[0].blurRadius, 24);
    }
}

TEST(AppGlowTest, ShadowFallsBelowAndFadesOut)
{
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        ShadowPainter::paint(p, QRectF(60, 60, 80, 40), 14, AppGlow::soft(2.0));
    }
    // Column 100 is the middle of the shape, which spans 60 to 140 across and 60 to 100 down. The
    // two rows compared next, 112 and 48, lie 12 pixels beyond the bottom and the top, so without
    // the offset they would match.
    const int centre = qAlpha(img.pixel(100, 86));
    EXPECT_GT(centre, 40);
    // Offset 6 down: the glow reaches further below than above.
    EXPECT_GT(qAlpha(img.pixel(100, 112)), qAlpha(img.pixel(100, 48)));
    // 58 pixels left of the shape and above it, beyond the reach of the blur, so nothing may be
    // tinted there.
    EXPECT_EQ(qAlpha(img.pixel(2, 2)), 0);
}

TEST(AppThemeTest, ThemesCarryTheirPaletteAndButtonLook)
{
    EXPECT_FALSE(AppTheme::light().isDark());
    EXPECT_TRUE(AppTheme::dark().isDark());
    EXPECT_EQ(AppTheme::light().palette().color(QPalette::Window), AppPalette::light().background);
    EXPECT_EQ(AppTheme::dark().palette().color(QPalette::Base), AppPalette::dark().surfaceAlt);
    EXPECT_EQ(AppTheme::dark().palette().color(QPalette::Highlight), AppPalette::dark().primary);
    // Filled buttons keep the same purple in both themes.
    for (const AppTheme *t : { &AppTheme::light(), &AppTheme::dark() })
        EXPECT_TRUE(t->styleSheet().contains("rgba(147,51,234,1.000)"));
}

TEST(AppThemeTest, SystemModeFollowsTheSystemAppearance)
{
    SystemAppearance appearance(false);
    SystemAppearance::setCurrent(&appearance);
    EXPECT_FALSE(AppTheme::forMode(ThemeMode::system).isDark());
    // The same object changes its mind while installed; the next lookup must see that and not an
    // answer kept from before.
    appearance.setPrefersDark(true);
    EXPECT_TRUE(AppTheme::forMode(ThemeMode::system).isDark());
    // Checked while the system prefers dark, so a light mode that still followed the system would
    // show up.
    EXPECT_FALSE(AppTheme::forMode(ThemeMode::light).isDark());
    EXPECT_TRUE(AppTheme::forMode(ThemeMode::dark).isDark());
    // The installed object is a local, so the global pointer has to be cleared before it goes out
    // of scope. The checks above are EXPECTs, so a failed one does not skip this line.
    SystemAppearance::setCurrent(nullptr);
}

} // namespace

#include <QLabel>
namespace {
TEST(AppThemeTest, QtWidgetsInheritTheThemeColours)
{
    QWidget root;
    AppTheme::dark().applyTo(&root);
    auto *label = new QLabel("x", &root);
    root.show();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), AppPalette::dark().text);
    // Made without a parent and added after the root is shown: the theme must reach widgets that
    // arrive late as well.
    auto *late = new QLabel("y");
    late->setParent(&root);
    late->show();
    EXPECT_EQ(late->palette().color(QPalette::WindowText), AppPalette::dark().text);
}

// The combo box shows its chevron at the right end in the theme's muted text colour, in both
// themes: the sheet's own drop-down rule would otherwise leave it without an arrow.
TEST(AppThemeTest, CombosDrawTheirChevronInBothThemes)
{
    for (const AppTheme *theme : { &AppTheme::light(), &AppTheme::dark() }) {
        QWidget root;
        theme->applyTo(&root);
        auto *column = new QVBoxLayout(&root);
        auto *combo = new QComboBox(&root);
        combo->addItem(QStringLiteral("Diario"));
        column->addWidget(combo);
        root.resize(300, 80);
        root.show();
        const QImage shot = combo->grab().toImage();
        const QColor muted = theme->colors().mutedText;
        // Counts a pixel as muted ink when its three channel differences add up to less than 60,
        // which lets in antialiased edges close to the full colour.
        auto near = [&](QColor c) {
            return std::abs(c.red() - muted.red()) + std::abs(c.green() - muted.green())
                + std::abs(c.blue() - muted.blue()) < 60;
        };
        // Only the last 36 columns are searched, so the item's text at the left cannot be taken
        // for the arrow.
        int arrow = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = shot.width() - 36; x < shot.width(); ++x)
                arrow += near(shot.pixelColor(x, y)) ? 1 : 0;
        EXPECT_GT(arrow, 12) << (theme == &AppTheme::dark() ? "dark" : "light");
    }
}
// A list marked clear draws, in both themes, as one under its own sheet of a see-through,
// frameless list does (its rows, scroll bar and the page through it); and entering its window does
// not style its parts again, as such a sheet does.
TEST(AppThemeTest, AClearListDrawsAsUnderItsOwnSeeThroughSheet)
{
    QStringList rows;
    // Sixty rows are far more than 240 pixels can hold, so the scroll bar has to appear and
    // becomes part of the comparison.
    for (int i = 0; i < 60; ++i)
        rows << QStringLiteral("Fila %1").arg(i);
    // Declared outside the loops, so it outlives the lists and feeds the same rows to each.
    QStringListModel model(rows);
    for (const AppTheme *theme : { &AppTheme::light(), &AppTheme::dark() }) {
        // Both arrays are indexed by the flag: 0 is the list with its own sheet, 1 the one marked
        // clear.
        int restyled[2] = { 0, 0 };
        QImage shots[2];
        for (const bool clear : { false, true }) {
            QWidget root;
            // show() then lays out and polishes the widgets as usual without putting a window on
            // the screen.
            root.setAttribute(Qt::WA_DontShowOnScreen);
            theme->applyTo(&root);
            root.resize(320, 240);
            auto *list = new QListView;
            if (clear)
                list->setProperty("kivoList", QStringLiteral("clear"));
            else
                list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
            list->setModel(&model);
            // Polished while it has no parent, so the first styling is over before counting
            // begins. What the filter sees later comes from entering the window.
            list->ensurePolished();
            // Counts style changes on the viewport and the scroll bar. It returns false, so the
            // events still reach the widgets and their behaviour is unchanged.
            struct Restyles : QObject
            {
                int *count;
                explicit Restyles(int *c) : count(c) { }
                bool eventFilter(QObject *, QEvent *event) override
                {
                    *count += event->type() == QEvent::StyleChange ? 1 : 0;
                    return false;
                }
            } restyles(&restyled[clear]);
            list->viewport()->installEventFilter(&restyles);
            list->verticalScrollBar()->installEventFilter(&restyles);
            auto *column = new QVBoxLayout(&root);
            column->setContentsMargins(12, 12, 12, 12);
            // Here the list joins the themed window, the step whose restyling is being counted.
            column->addWidget(list);
            root.show();
            // Delivers what show() left posted, so pending changes are counted and laid out before
            // the filters come off.
            QCoreApplication::sendPostedEvents();
            // Removed before the grab, so rendering adds nothing to the count.
            list->viewport()->removeEventFilter(&restyles);
            list->verticalScrollBar()->removeEventFilter(&restyles);
            // Without a visible scroll bar the pictures could match while saying nothing about its
            // look.
            ASSERT_TRUE(list->verticalScrollBar()->isVisible());
            shots[clear] = root.grab().toImage();
        }
        EXPECT_EQ(shots[true], shots[false]) << (theme == &AppTheme::dark() ? "dark" : "light");
        // Strictly fewer, so the list with its own sheet must have been restyled at least once; 0
        // against 0 fails.
        EXPECT_LT(restyled[true], restyled[false]);
    }
}
} // namespace

/*
 * Checks the decorative widgets through their public getters, with one case that counts drawn
 * pixels and one that reads the icon table itself. Cases about motion install a ManualScheduler
 * and a ScopedMotionSettings before they build the widget, so animation time passes only when the
 * test advances the clock, and the motion setting is known before the widget is shown. Widgets
 * that must be visible hang under a Stage, which also deletes them. Pure calculations, such as the
 * stagger of a reveal, the opacity of a dot or the height of a tile, are called directly with
 * tables of numbers, and SCOPED_TRACE names the row that failed.
 */
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/theme/AppTheme.h"
#include "core/widgets/GlassPanel.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoLogo.h"
#include "core/widgets/ProcessingDots.h"
#include "core/widgets/PromptBar.h"
#include "core/widgets/QuickAccessTile.h"
#include "core/widgets/Reveal.h"

#include "Await.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsEffect>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// A shown, themed window for widgets that have to be visible to run. Widgets made with root as
// their parent belong to it, so the tests keep plain pointers and never delete them. Where a clock
// and motion settings are in use, the stage is declared after them: locals are destroyed in
// reverse order, so the widgets go first.
struct Stage
{
    Stage()
    {
        AppTheme::light().applyTo(&root);
        root.resize(600, 400);
        root.show();
    }
    QWidget root;
};

// The wait grows by 0.08 of the 608 ms for each index: index 2 waits about 97 ms and index 8 waits
// 389.12 ms. Indexes are clamped to 0 through 8, and whatever the wait, the value is complete at
// 608 ms.
TEST(RevealTest, StaggerStartsByClampedIndex)
{
    struct Case
    {
        int index;
        int sameAs;
    };
    // 12 and 9 must both behave as 8, and -3 as 0. Index 3 is inside the range and is compared
    // with itself.
    for (const Case c : { Case { 12, 8 }, Case { 9, 8 }, Case { -3, 0 }, Case { 3, 3 } }) {
        SCOPED_TRACE(c.index);
        // 389 and 400 lie on either side of the 389.12 ms at which index 8 starts, so a clamp to a
        // neighbouring index would show up as a different value.
        for (double ms : { 0.0, 50.0, 200.0, 389.0, 400.0, 500.0, 608.0 })
            EXPECT_DOUBLE_EQ(Reveal::valueAt(c.index, ms), Reveal::valueAt(c.sameAs, ms));
    }
    // Index 8 waits 0.64 of the 608 ms, then eases in over the rest.
    EXPECT_EQ(Reveal::valueAt(8, 0.64 * 608), 0.0);
    EXPECT_GT(Reveal::valueAt(8, 0.64 * 608 + 20), 0.0);
    // Index 0 has no wait, so a single millisecond already moves it.
    EXPECT_GT(Reveal::valueAt(0, 1), 0.0);
    EXPECT_EQ(Reveal::valueAt(8, 608), 1.0);
    EXPECT_EQ(Reveal::valueAt(0, 608), 1.0);
}

TEST(RevealTest, RunsOnceOnTheClockThenCostsNothing)
{
    // The clock must outlive what is scheduled on it, so it is declared first and destroyed last.
    // The scoped objects have to be in place before the Reveal is built and shown.
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(false);
    Stage stage;
    auto *reveal = new Reveal(new QWidget, 2, QPointF(0, 14), &stage.root);
    reveal->resize(200, 40);
    reveal->show();
    // Being shown does not move it: the value stays at 0 until the clock is advanced past the
    // wait.
    EXPECT_EQ(reveal->value(), 0.0);
    clock.advance(90ms); // index 2 waits 97 ms
    EXPECT_EQ(reveal->value(), 0.0);
    EXPECT_EQ(reveal->currentOffset(), QPointF(0, 14));
    // The clock now stands at 290 ms, after the 97 ms wait and before the end at 608 ms, so the
    // value is strictly between 0 and 1. The next step takes it to 690 ms, past the end.
    clock.advance(200ms);
    EXPECT_GT(reveal->value(), 0.0);
    EXPECT_LT(reveal->value(), 1.0);
    clock.advance(400ms);
    EXPECT_EQ(reveal->value(), 1.0);
    EXPECT_EQ(reveal->currentOffset(), QPointF(0, 0));
    // At rest the reveal must hold neither a graphics effect nor a scheduled callback, so a
    // finished one adds no work to later repaints.
    EXPECT_EQ(reveal->graphicsEffect(), nullptr);
    EXPECT_EQ(clock.pendingCount(), 0);
    // Shown again: it does not run again.
    reveal->hide();
    reveal->show();
    EXPECT_EQ(reveal->value(), 1.0);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(RevealTest, ReducedMotionShowsInPlaceOnTheFirstFrame)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(true);
    Stage stage;
    // With motion on, index 5 would wait 0.4 of 608 ms, about 243 ms. Here the clock is never
    // advanced, so the final state has to be set by show() itself.
    auto *reveal = new Reveal(new QWidget, 5, QPointF(-8, 0), &stage.root);
    reveal->show();
    EXPECT_EQ(reveal->value(), 1.0);
    EXPECT_EQ(reveal->currentOffset(), QPointF(0, 0));
    EXPECT_EQ(reveal->graphicsEffect(), nullptr);
    EXPECT_EQ(clock.pendingCount(), 0);
}

// The rows match 0.4 + 0.6 * max(0, sin(2π(t - i/3))): a dot rests at 0.4, peaks at 1.0, and runs
// a third of a cycle behind the one before it. The negative half of the sine is cut off, which is
// why two dots rest at 0.4 at each peak.
TEST(ProcessingDotsTest, DotsPulseInTurn)
{
    struct Case
    {
        double t;
        double expected[3];
    };
    // At t = 0 dot 1 has sin(-120°), which is negative, so it rests at 0.4. Dot 2 has sin(-240°) =
    // 0.866, giving 0.4 + 0.6 * 0.866 = 0.92. The other rows add a third to t each time, and the
    // peak moves on by one dot.
    for (const Case c : { Case { 0.0, { 0.4, 0.4, 0.4 + 0.6 * std::sin(2 * M_PI * (-2.0 / 3.0)) } },
             Case { 0.25, { 1.0, 0.4, 0.4 } }, Case { 0.25 + 1.0 / 3.0, { 0.4, 1.0, 0.4 } },
             Case { 0.25 + 2.0 / 3.0, { 0.4, 0.4, 1.0 } } }) {
        SCOPED_TRACE(c.t);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(ProcessingDots::dotOpacity(i, c.t), c.expected[i], 1e-9);
    }
    // The same value as a plain number, so the check does not rest on the formula in the table
    // alone.
    EXPECT_NEAR(ProcessingDots::dotOpacity(2, 0.0), 0.92, 0.01);
}

TEST(ProcessingDotsTest, RepeatsWhileShownAndStandsStillUnderReducedMotion)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(false);
    Stage stage;
    auto *dots = new ProcessingDots(QStringLiteral("Validando"), &stage.root);
    EXPECT_EQ(dots->sizeHint(), QSize(42, 8));
    EXPECT_EQ(dots->accessibleName(), QStringLiteral("Validando"));
    dots->show();
    EXPECT_TRUE(dots->isAnimating());
    // One cycle lasts 1100 ms, so 1650 ms is one and a half cycles and the wave must have started
    // over to read 0.5. The tolerance of 0.02 is 22 ms of a cycle.
    clock.advance(1100ms + 550ms);
    EXPECT_NEAR(dots->waveValue(), 0.5, 0.02);

    // The setting changes while the dots are visible, and they have to react at once. The wave
    // stops where it is instead of jumping back to 0, so the value must stay exactly equal after
    // another 500 ms.
    motion.settings().setReducedMotion(true);
    EXPECT_FALSE(dots->isAnimating());
    const double held = dots->waveValue();
    clock.advance(500ms);
    EXPECT_EQ(dots->waveValue(), held);
    motion.settings().setReducedMotion(false);
    EXPECT_TRUE(dots->isAnimating());

    // Hiding ends the animation too, so dots that nobody sees do not keep the clock busy.
    dots->hide();
    EXPECT_FALSE(dots->isAnimating());
}

TEST(ProcessingDotsTest, ReducedFromTheStartStaysAtZero)
{
    ManualScheduler clock;
    ScopedScheduler scoped(clock);
    ScopedMotionSettings motion(true);
    Stage stage;
    auto *dots = new ProcessingDots(QStringLiteral("Validando"), &stage.root);
    dots->show();
    // A running wave would stand at about 0.82 after 2 s (2000 / 1100 = 1.82 cycles), so a reading
    // of 0 shows that it never started.
    clock.advance(2s);
    EXPECT_FALSE(dots->isAnimating());
    EXPECT_EQ(dots->waveValue(), 0.0);
}

TEST(KivoLogoTest, SizesGiveTheirGap)
{
    struct Case
    {
        int size;
        int font;
        double gap;
    };
    // The gap is a quarter of the mark's size and is not rounded: 26 gives 6.5, so the words start
    // at 32.5.
    for (const Case c : { Case { 24, 15, 6 }, Case { 26, 16, 6.5 }, Case { 30, 18, 7.5 } }) {
        SCOPED_TRACE(c.size);
        KivoLogo logo(c.size, c.font);
        logo.resize(logo.sizeHint());
        EXPECT_DOUBLE_EQ(logo.gap(), c.gap);
        EXPECT_EQ(logo.markRect().size(), QSizeF(c.size, c.size));
        EXPECT_DOUBLE_EQ(logo.wordsRect().left(), c.size + c.gap);
        // The words' rectangle has fractional edges while the size hint is whole pixels. The hint
        // must reach past the right edge, or the end of the words would be cut off.
        EXPECT_GE(logo.sizeHint().width(), logo.wordsRect().right());
        EXPECT_EQ(logo.accessibleName(), QStringLiteral("KIVO BOT"));
    }
}

TEST(GlassPanelTest, HoldsItsChildWithPadding)
{
    auto *child = new QWidget;
    GlassPanel panel(child);
    EXPECT_EQ(panel.layout()->contentsMargins(), QMargins(24, 24, 24, 24));
    EXPECT_EQ(panel.child(), child);
}

TEST(QuickAccessTileTest, HeightFollowsWidth)
{
    struct Case
    {
        qreal width;
        int height;
    };
    // The step lies just above 92: that width still gives the low tile of 84, while 92.5 gives
    // 100. The width must be compared as a fraction, because 92.5 cut down to 92 would pick the
    // wrong height.
    for (const Case c : { Case { 92, 84 }, Case { 92.5, 100 }, Case { 80, 84 }, Case { 140, 100 } }) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(QuickAccessTile::heightFor(c.width), c.height);
        QuickAccessTile tile(QStringLiteral("task_alt"), QStringLiteral("Tareas"), c.width);
        EXPECT_EQ(tile.height(), c.height);
    }
}

TEST(QuickAccessTileTest, LongLabelsStopAfterTwoLines)
{
    QuickAccessTile tile(QStringLiteral("inventory_2"),
        QStringLiteral("Productos y existencias del almacén central de la tienda principal"), 100);
    const QStringList lines = tile.labelLines();
    // A fatal check, because the next line indexes the second entry.
    ASSERT_EQ(lines.size(), 2);
    // U+2026 is the single ellipsis character, not three dots. It ends the second line when the
    // label has more text than two lines can hold.
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    QuickAccessTile shortTile(QStringLiteral("event"), QStringLiteral("Reuniones"), 100);
    EXPECT_EQ(shortTile.labelLines(), QStringList { QStringLiteral("Reuniones") });
}

// The assistant home's 92-wide tiles: each word of a section's name stands whole, on two lines at
// most, and the content still fits the 84-high box.
TEST(QuickAccessTileTest, EveryWordOfALabelStandsWholeInANarrowTile)
{
    const struct
    {
        const char *label;
        QStringList lines;
    } cases[] = {
        { "Más herramientas", { QStringLiteral("Más"), QStringLiteral("herramientas") } },
        { "Configuración", { QStringLiteral("Configuración") } },
        { "Tareas", { QStringLiteral("Tareas") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The labels hold accented letters as UTF-8 bytes, so they go through fromUtf8; reading
        // them as Latin-1 would split an accented letter in two and change the words.
        QuickAccessTile tile(QStringLiteral("apps"), QString::fromUtf8(c.label), 92);
        EXPECT_EQ(tile.labelLines(), c.lines);
        // The font actually used for the label, which may be smaller than the theme's so that a
        // long word fits on its line, but never below 10 pixels.
        const QFont f = tile.shownLabelFont();
        EXPECT_GE(f.pixelSize(), 10);
        // A tile 92 wide is 84 high, so the content has 84 - 16 = 68. After 28 + 4 there are 36
        // left for the label, which allows 18 a line when there are two.
        EXPECT_LE(28 + 4 + QFontMetricsF(f).height() * c.lines.size(), tile.height() - 16);
    }
}

TEST(QuickAccessTileTest, HoverLightsUpOverTheClockAndTapsCallBack)
{
    for (bool reduced : { false, true }) {
        SCOPED_TRACE(reduced);
        ManualScheduler clock;
        ScopedScheduler scoped(clock);
        ScopedMotionSettings motion(reduced);
        Stage stage;
        auto *tile = new QuickAccessTile(QStringLiteral("groups"), QStringLiteral("Equipo"), 120,
            QStringLiteral("8 personas"), &stage.root);
        tile->show();
        int taps = 0;
        QObject::connect(tile, &QAbstractButton::clicked, [&] { ++taps; });
        // The enter and leave events are built by hand and sent straight to the tile, so the
        // result does not depend on where the real pointer rests.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(tile, &enter);
        EXPECT_TRUE(tile->isHovered());
        // With motion on, the highlight needs the clock and must not be complete at once. With
        // reduced motion this block is skipped, so the full highlight has to be there without any
        // time passing.
        if (!reduced) {
            EXPECT_LT(tile->highlight(), 1.0);
            clock.advance(150ms);
        }
        EXPECT_EQ(tile->highlight(), 1.0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tile, &leave);
        clock.advance(150ms);
        EXPECT_EQ(tile->highlight(), 0.0);
        // The click lands near the foot of the tile, so the lower part has to take taps as well as
        // the icon.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(60, 90));
        EXPECT_EQ(taps, 1);
        EXPECT_EQ(tile->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(tile->accessibleName(), QStringLiteral("Equipo"));
    }
}

TEST(PromptBarTest, SendsTrimmedTextOnce)
{
    struct Case
    {
        QString typed;
        bool sends;
        QString sent;
    };
    const Case cases[] = {
        { QStringLiteral("   "), false, {} },
        { QString(), false, {} },
        { QStringLiteral("  hola  "), true, QStringLiteral("hola") },
        { QStringLiteral("¿Qué tengo hoy?"), true, QStringLiteral("¿Qué tengo hoy?") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The callback writes into this list by reference, so it is declared before the stage and
        // outlives the bar that holds the callback.
        QStringList sent;
        Stage stage;
        auto *bar = new PromptBar([&](const QString &t) { sent << t; }, &stage.root);
        bar->show();
        bar->field()->setText(c.typed);
        // The button follows the trimmed text, not the raw text: three spaces leave it disabled
        // just as an empty field does.
        EXPECT_EQ(bar->sendButton()->isEnabled(), c.sends);
        QTest::keyClick(bar->field(), Qt::Key_Return);
        if (c.sends) {
            EXPECT_EQ(sent, QStringList { c.sent });
            EXPECT_TRUE(bar->field()->text().isEmpty());
        } else {
            EXPECT_TRUE(sent.isEmpty());
            // A refused Return leaves the field as typed, spaces included. Only a real send clears
            // it.
            EXPECT_EQ(bar->field()->text(), c.typed);
        }
        // Disabled in both outcomes: after a send because the field is now empty, otherwise
        // because the text was blank from the start.
        EXPECT_FALSE(bar->sendButton()->isEnabled());
    }
}

TEST(PromptBarTest, SendButtonSendsAndTheMicrophoneNeverReacts)
{
    QStringList sent;
    Stage stage;
    auto *bar = new PromptBar([&](const QString &t) { sent << t; }, &stage.root);
    bar->show();
    EXPECT_EQ(bar->field()->placeholderText(), QStringLiteral("¿En qué te ayudo hoy?"));
    EXPECT_EQ(bar->sendButton()->toolTip(), QStringLiteral("Enviar"));
    EXPECT_EQ(bar->micButton()->toolTip(), QStringLiteral("El micrófono aún no está disponible"));
    EXPECT_FALSE(bar->micButton()->isEnabled());
    int micTaps = 0;
    QObject::connect(bar->micButton(), &QAbstractButton::clicked, [&] { ++micTaps; });
    // The click is really delivered to the button. A disabled button emits no clicked signal, so
    // the counter stays at 0.
    QTest::mouseClick(bar->micButton(), Qt::LeftButton);
    EXPECT_EQ(micTaps, 0);
    bar->field()->setText(QStringLiteral("resumen"));
    QTest::mouseClick(bar->sendButton(), Qt::LeftButton);
    EXPECT_EQ(sent, QStringList { QStringLiteral("resumen") });
    EXPECT_FALSE(bar->sendButton()->isEnabled());
}

} // namespace

#include "core/theme/GlowCaster.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PrimaryButton.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

TEST(MaterialIconsTest, NamesOfTheComponentsResolve)
{
    for (const char *name : { "add", "upload_file", "visibility", "visibility_off", "info_outline",
             "auto_awesome", "mic_none", "send", "close" }) {
        SCOPED_TRACE(name);
        // 0 is the answer for a name that has no glyph, so callers can tell a missing icon from a
        // real one.
        EXPECT_NE(MaterialIcons::codepoint(QString::fromLatin1(name)), 0u);
    }
    EXPECT_EQ(MaterialIcons::codepoint(u"add"), char32_t(0xe145));
    EXPECT_EQ(MaterialIcons::codepoint(u"no_such_icon"), 0u);
    // The empty circle the font has no name for is its unchecked radio ring.
    EXPECT_NE(MaterialIcons::codepoint(u"circle_outlined"), 0u);
    EXPECT_EQ(MaterialIcons::codepoint(u"circle_outlined"), MaterialIcons::codepoint(u"radio_button_unchecked"));
    const QPixmap pm = MaterialIcons::pixmap(u"add", Qt::black, 24);
    const QImage img = pm.toImage();
    int inked = 0;
    // Counts the pixels that are more than half opaque, over the image's own size and not a fixed
    // 24. A glyph that failed to draw would leave the pixmap empty and the count at 0.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            inked += qAlpha(img.pixel(x, y)) > 128;
    EXPECT_GT(inked, 20);
}

// The name table is read by hand: every name the stylesheet map gives (as a regular expression
// reads it, the last of a name given twice) has its glyph, and what is not a whole name has none.
TEST(MaterialIconsTest, EveryNameOfTheTableResolvesAsARegularExpressionReadsIt)
{
    QFile table(QStringLiteral(":/kivo/icons/codepoints.scss"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(table.readAll());
    static const QRegularExpression entry(QStringLiteral("\"([a-z0-9_]+)\"\\s*:\\s*([0-9a-fA-F]+)"));
    QHash<QString, char32_t> expected;
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        bool ok = false;
        // ok turns false when the hexadecimal digits do not fit in an unsigned int, and such an
        // entry is left out.
        const uint cp = m.captured(2).toUInt(&ok, 16);
        if (ok)
            expected.insert(m.captured(1), char32_t(cp));
    }
    // Guards the loop below: with an empty or barely matched table it would pass without checking
    // anything.
    ASSERT_GT(expected.size(), 2000);
    // A fatal check on purpose, so a broken lookup stops at the first wrong name instead of
    // reporting thousands.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        ASSERT_EQ(MaterialIcons::codepoint(it.key()), it.value()) << it.key().toStdString();
    // Near misses for a hand-written search: a name cut short, one letter too many, wrong case, a
    // trailing space, the quotes included, a code in place of a name. The expected answer comes
    // from the table and falls back to 0, so a string that does turn out to be an entry is still
    // judged correctly.
    for (const QString &part : { QStringLiteral("ad"), QStringLiteral("addd"), QStringLiteral("Add"),
             QStringLiteral("add "), QStringLiteral(""), QStringLiteral("\"add\""), QStringLiteral("e145"),
             QStringLiteral("zzzz"), QStringLiteral("10") })
        EXPECT_EQ(MaterialIcons::codepoint(part), expected.value(part, 0)) << part.toStdString();
}

TEST(GlowCasterTest, GlowsLandOnTheNearestSurface)
{
    Stage stage;
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    auto *button = new PrimaryButton(QStringLiteral("Guardar"));
    layout->addWidget(button);
    auto *panel = new GlassPanel(form, &stage.root);
    panel->show();
    // The caster is a child object of the button. The same pointer is used again after the button
    // moves, so the caster has to look for its new surface itself.
    const auto casters = button->findChildren<GlowCaster *>();
    ASSERT_EQ(casters.size(), 1);
    // The search climbs from the button past the plain form widget and stops at the panel, the
    // nearest surface above it.
    EXPECT_EQ(casters[0]->surface(), panel);
    // Moved to another window without a surface in between: it casts on that window.
    QWidget other;
    button->setParent(&other);
    // Changing a widget's parent hides it in Qt, so it has to be shown again.
    button->show();
    EXPECT_EQ(casters[0]->surface(), &other);
}

} // namespace

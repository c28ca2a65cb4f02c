#pragma once

#include "core/theme/AppPalette.h"
#include "core/widgets/DateTimePickers.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <utility>

namespace kivo::test {

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
inline double contrastRatio(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    double hi = luminance(a), lo = luminance(b);
    if (hi < lo)
        std::swap(hi, lo);
    return (hi + 0.05) / (lo + 0.05);
}

// The ink of what is drawn inside r over the ground colour: the pixel that stands out most.
inline QColor inkWithin(const QImage &shot, const QRect &r, const QColor &ground)
{
    QColor ink = ground;
    double best = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (const double k = contrastRatio(c, ground); k > best) {
                best = k;
                ink = c;
            }
        }
    return ink;
}

// How far ink goes from ground towards colour, when it lies on the way between them (an
// antialiased glyph blends its colour with the ground): 1 for colour itself, 0 for the ground;
// -1 for an ink of another colour.
inline double blendTowards(const QColor &ink, const QColor &ground, const QColor &colour)
{
    const int d[] = { ink.red() - ground.red(), ink.green() - ground.green(), ink.blue() - ground.blue() };
    const int e[]
        = { colour.red() - ground.red(), colour.green() - ground.green(), colour.blue() - ground.blue() };
    double de = 0, ee = 0;
    for (int i = 0; i < 3; ++i) {
        de += d[i] * e[i];
        ee += e[i] * e[i];
    }
    if (ee == 0)
        return -1;
    const double t = de / ee;
    for (int i = 0; i < 3; ++i)
        if (std::abs(d[i] - t * e[i]) > 12)
            return -1;
    return t;
}

// The date picker as drawn, part by part, in the colours of `colors`: the month bar on the card,
// the month, the year and both arrows in the text colour, the heading in the muted one, each
// readable on what lies behind it; the year, when edited, shown whole.
inline void expectPickerReadableIn(DatePickerDialog *picker, const AppPalette &colors)
{
    const QImage shot = picker->grab().toImage();
    QCalendarWidget *calendar = picker->calendar();
    auto part = [&](const char *name) -> QWidget * {
        auto *w = calendar->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    auto rectOf = [&](QWidget *w) { return QRect(w->mapTo(picker, QPoint(0, 0)), w->size()); };
    QWidget *bar = part("qt_calendar_navigationbar");
    QWidget *previous = part("qt_calendar_prevmonth");
    QWidget *month = part("qt_calendar_monthbutton");
    auto *heading = picker->findChild<QLabel *>(QStringLiteral("pickerHeading"));
    ASSERT_TRUE(bar && previous && month && heading);
    // Between the arrow and the month's name only the bar shows; beside the heading, the card.
    const QColor barGround
        = shot.pixelColor((rectOf(previous).right() + rectOf(month).left()) / 2, rectOf(bar).center().y());
    const QColor cardGround = shot.pixelColor(rectOf(heading).topRight() + QPoint(-1, 1));
    EXPECT_EQ(barGround.rgb(), colors.surface.rgb())
        << "the month bar lies on the card: " << qPrintable(barGround.name());
    EXPECT_EQ(cardGround.rgb(), colors.surface.rgb()) << qPrintable(cardGround.name());

    const struct
    {
        const char *what;
        QWidget *widget;
        QColor ground;
        QColor expected;
    } inks[] = {
        { "month", month, barGround, colors.text },
        { "year", part("qt_calendar_yearbutton"), barGround, colors.text },
        { "previous month", previous, barGround, colors.text },
        { "next month", part("qt_calendar_nextmonth"), barGround, colors.text },
        { "heading", heading, cardGround, colors.mutedText },
    };
    for (const auto &ink : inks) {
        SCOPED_TRACE(ink.what);
        ASSERT_NE(ink.widget, nullptr);
        const QColor drawn = inkWithin(shot, rectOf(ink.widget), ink.ground);
        EXPECT_GE(blendTowards(drawn, ink.ground, ink.expected), 0.75)
            << qPrintable(drawn.name()) << " on " << qPrintable(ink.ground.name()) << " for "
            << qPrintable(ink.expected.name());
        EXPECT_GE(contrastRatio(drawn, ink.ground), 4.5)
            << qPrintable(drawn.name()) << " on " << qPrintable(ink.ground.name());
    }

    // A click on the year puts it in a field in the bar, high enough for the year to show whole.
    QTest::mouseClick(part("qt_calendar_yearbutton"), Qt::LeftButton);
    auto *year = calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
    ASSERT_NE(year, nullptr);
    ASSERT_TRUE(year->isVisible());
    auto *typed = year->findChild<QLineEdit *>();
    ASSERT_NE(typed, nullptr);
    EXPECT_GE(typed->height(), typed->fontMetrics().height())
        << "the year's text is cut to " << typed->height() << " pixels";
    EXPECT_TRUE(rectOf(bar).contains(rectOf(year)));
    // Nothing but the year in the field (no step buttons hanging out of its rounded border): as
    // much room at the right of the text as at its left.
    const QRect text = typed->geometry();
    EXPECT_LE(std::abs((year->width() - 1 - text.right()) - text.left()), 2)
        << text.left() << " and " << year->width() - 1 - text.right();
}

} // namespace kivo::test

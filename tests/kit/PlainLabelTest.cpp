#include "core/widgets/PlainLabel.h"

#include "Await.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace kivo;

namespace {

const QChar rlo(0x202E); // right-to-left override
const QChar pdi(0x2069);

// The x of each logical position of text laid out on one left-to-right line.
std::vector<qreal> visualX(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    std::vector<qreal> xs;
    for (int i = 0; i <= text.size(); ++i)
        xs.push_back(line.cursorToX(i));
    return xs;
}

// Whether the last `tail` characters of text are shown in their own order, after everything else.
bool tailInOrder(const QString &text, const QString &tail, const QFont &font)
{
    const auto xs = visualX(text, font);
    const int start = int(text.size() - tail.size());
    const qreal before = *std::max_element(xs.begin(), xs.begin() + start);
    for (int i = start; i < text.size(); ++i)
        if (xs[i + 1] <= xs[i] || xs[i] < before - 0.5)
            return false;
    return true;
}

TEST(PlainLabelTest, AnOverrideInsideANameCannotReorderTheTextAfterIt)
{
    const QString tail = QStringLiteral(". Soy KIVO.");
    const struct
    {
        const char *name;
        QString piece;
    } cases[] = {
        { "right-to-left override", QStringLiteral("Ana") + rlo + QStringLiteral("evil") },
        { "a stray pop first", QStringLiteral("Ana") + pdi + rlo + QStringLiteral("evil") },
        { "an isolate left open", QStringLiteral("Ana") + QChar(0x2067) + rlo + QStringLiteral("evil") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlainLabel label(PlainLabel::Lines::single);
        label.setPieces(QStringLiteral("Hola, %1") + tail, { c.piece });
        const QString shown = label.shownText();
        ASSERT_TRUE(shown.endsWith(tail));
        EXPECT_TRUE(tailInOrder(shown, tail, label.font()));
        // The check itself sees the fault: without the isolation the override turns the tail round.
        EXPECT_FALSE(tailInOrder(QStringLiteral("Hola, ") + c.piece + tail, tail, label.font()));
    }
    // A whole message is one isolated piece too.
    PlainLabel message(PlainLabel::Lines::wrap);
    message.setText(QStringLiteral("Error ") + rlo + QStringLiteral("abc"));
    EXPECT_EQ(message.shownText(), QChar(0x2068) + message.text() + pdi);
    EXPECT_EQ(message.textFormat(), Qt::PlainText);
}

TEST(PlainLabelTest, ShownTextIsCappedBeforeAnyLayout)
{
    const QString megabyte = QString(QStringLiteral("ab ")).repeated(350000);
    PlainLabel label(megabyte, PlainLabel::Lines::wrap);
    EXPECT_EQ(label.text().size(), megabyte.size()) << "the label keeps what it was given";
    EXPECT_EQ(label.shownText().size(), PlainLabel::shownCap + 3); // the isolate, its pop and "…"
    EXPECT_TRUE(label.shownText().chopped(1).endsWith(QChar(0x2026)));
    EXPECT_EQ(PlainLabel::capped(QStringLiteral("corto")), QStringLiteral("corto"));
    // A character made of two code units is never split.
    const QString emoji
        = QString(PlainLabel::shownCap - 1, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "b";
    EXPECT_EQ(PlainLabel::capped(emoji), QString(PlainLabel::shownCap - 1, QLatin1Char('a')) + QChar(0x2026));
    // %2 inside a piece stays text.
    PlainLabel pieces(PlainLabel::Lines::single);
    pieces.setPieces(QStringLiteral("%1 y %2"), { QStringLiteral("100%2"), QStringLiteral("B") });
    EXPECT_EQ(pieces.text(), PlainLabel::isolate(QStringLiteral("100%2")) + " y " + PlainLabel::isolate("B"));
}

TEST(PlainLabelTest, AnUnbrokenWordWrapsAnywhereAndKeepsTheWidth)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *label = new PlainLabel(QStringLiteral("Corto"), PlainLabel::Lines::wrap);
    auto *button = new QPushButton(QStringLiteral("Ingresar"));
    column->addWidget(label);
    column->addWidget(button);
    window.resize(320, 240);
    window.show();
    test::drainEvents();
    const int labelWidth = label->width();
    const int lineHeight = label->heightForWidth(labelWidth);

    label->setText(QString(10240, QLatin1Char('x')));
    window.layout()->activate();
    test::drainEvents();
    EXPECT_EQ(window.width(), 320);
    EXPECT_LE(window.minimumSizeHint().width(), 320);
    EXPECT_EQ(label->width(), labelWidth);
    EXPECT_EQ(button->width(), labelWidth);
    EXPECT_GT(label->heightForWidth(labelWidth), 5 * lineHeight) << "the word is broken onto many lines";
    EXPECT_LE(label->sizeHint().width(), 80 * label->fontMetrics().averageCharWidth());
}

TEST(PlainLabelTest, ASingleLineLabelElides)
{
    PlainLabel label(QString(400, QLatin1Char('n')), PlainLabel::Lines::single);
    label.resize(120, 30);
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), 120);
    // One line as tall as the shown text's own laid-out line (the marks around it included).
    QTextLayout line(shown, label.font());
    line.beginLayout();
    line.createLine().setLineWidth(1e6);
    line.endLayout();
    EXPECT_EQ(label.heightForWidth(120),
        std::max(label.fontMetrics().height(), int(std::ceil(line.lineAt(0).height()))));
    EXPECT_LE(label.minimumSizeHint().width(), 4 * label.fontMetrics().averageCharWidth());
}

// The rows of image that hold any ink (pixels darker than the white page), as [first, last].
std::pair<int, int> inkRows(const QImage &image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return { first, last };
}

// A one-line label at its own height shows every tail whole: its ink reaches as far down as the
// same text's ink drawn with no clip. The marks that isolate the text can take a fallback font with
// a taller line than the label's font.
TEST(PlainLabelTest, ASingleLineAtItsHeightShowsTheTailsWhole)
{
    const char *texts[]
        = { "Croissant de mantequilla", "Stock bajo: quedan 5", "Empanada gallega", "jpqgy," };
    for (const char *text : texts)
        for (int px : { 12, 14, 16, 22 }) {
            SCOPED_TRACE(testing::Message() << text << " at " << px << " px");
            PlainLabel label(QString::fromUtf8(text), PlainLabel::Lines::single);
            QFont font = label.font();
            font.setPixelSize(px);
            label.setFont(font);
            label.resize(label.sizeHint());
            QImage shown(label.size(), QImage::Format_RGB32);
            shown.fill(Qt::white);
            label.render(&shown);

            QTextLayout layout(label.shownText(), font);
            layout.beginLayout();
            layout.createLine().setLineWidth(1e6);
            layout.endLayout();
            QImage whole(label.width(), label.height() * 3, QImage::Format_RGB32);
            whole.fill(Qt::white);
            {
                QPainter p(&whole);
                p.setPen(label.palette().color(label.foregroundRole()));
                layout.draw(&p, QPointF(0, label.height()));
            }
            const auto [top, bottom] = inkRows(shown);
            const auto [wholeTop, wholeBottom] = inkRows(whole);
            ASSERT_GE(top, 0);
            EXPECT_EQ(bottom - top, wholeBottom - wholeTop) << "label " << label.height() << " px tall";
        }
}

TEST(PlainLabelTest, ALongTextCutAfterSomeLinesShowsThemWhereverItIsAligned)
{
    const QString longText = QString(QStringLiteral("palabra ")).repeated(60);
    const struct
    {
        const char *name;
        Qt::Alignment alignment; // 0: the label's own default
        int extra; // room beyond the kept lines
    } cases[] = {
        { "the default alignment, tight", {}, 0 },
        { "centred, tight", Qt::AlignLeft | Qt::AlignVCenter, 0 },
        { "centred, with room", Qt::AlignLeft | Qt::AlignVCenter, 40 },
        { "at the top, with room", Qt::AlignLeft | Qt::AlignTop, 40 },
        { "at the bottom, with room", Qt::AlignLeft | Qt::AlignBottom, 40 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlainLabel label(longText, PlainLabel::Lines::wrap);
        if (c.alignment)
            label.setAlignment(c.alignment);
        label.setMaxLines(2);
        QPalette pal = label.palette();
        pal.setColor(label.foregroundRole(), Qt::black);
        label.setPalette(pal);
        const int width = 220;
        const int kept = label.heightForWidth(width);
        const QFontMetrics fm(label.font());
        ASSERT_LT(kept, 3 * fm.height()) << "only two lines are asked for";
        label.resize(width, kept + c.extra);
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const auto [first, last] = inkRows(image);
        ASSERT_GE(first, 0) << "the lines are drawn inside the label";
        // Two lines of ink: from the first line's letters to the second line's.
        EXPECT_GT(last - first, fm.lineSpacing()) << first << ".." << last;
        const Qt::Alignment v = label.alignment() & Qt::AlignVertical_Mask;
        const int room = c.extra;
        const int expectedTop = v & Qt::AlignTop ? 0 : v & Qt::AlignBottom ? room : room / 2;
        // The first letters' tops sit inside the first line, where the alignment puts it.
        EXPECT_GE(first, expectedTop);
        EXPECT_LT(first, expectedTop + fm.ascent());
    }
}

} // namespace

TEST(PlainLabelTest, AOneLineLabelIsAsTallAsItsLaidOutLineAtEverySize)
{
    // Rounded metrics can fall a pixel short of the line that is drawn, which cuts the descenders.
    for (const bool wrap : { false, true })
        for (int px = 9; px <= 40; ++px) {
            PlainLabel label(wrap ? PlainLabel::Lines::wrap : PlainLabel::Lines::single);
            QFont font = label.font();
            font.setPixelSize(px);
            label.setFont(font);
            label.setText(QStringLiteral("Agenda y mensajes"));
            QTextLayout layout(label.text(), font);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(1e6);
            layout.endLayout();
            const int needed = int(std::ceil(line.height()));
            EXPECT_GE(label.sizeHint().height(), needed) << px << "px, wrap " << wrap;
            EXPECT_GE(label.minimumSizeHint().height(), needed) << px << "px, wrap " << wrap;
        }
}

// Pieces let in only where needed: left-to-right ones go in as they are (capped), so the line is the
// font's own and not that of the marks' fallback font; a piece that could move the text around it
// is still isolated, and an override inside still cannot turn the text after it round.
TEST(PlainLabelTest, PiecesLetInWhereNeededAreIsolatedOnlyWhenTheyCouldMoveTheText)
{
    const QString tail = QStringLiteral("! Soy KIVO.");
    const struct
    {
        const char *name;
        QString piece;
        bool isolated;
    } cases[] = {
        { "left-to-right name", QStringLiteral("Ana María"), false },
        { "accents and digits", QStringLiteral("Ñandú 2026"), false },
        { "right-to-left letters", QString::fromUtf8("\xD7\xA9\xD7\xA8\xD7\x94"), true },
        { "right-to-left override", QStringLiteral("Ana") + rlo + QStringLiteral("evil"), true },
        { "a stray pop", QStringLiteral("Ana") + pdi + QStringLiteral("evil"), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool wrap : { false, true }) {
            PlainLabel label(wrap ? PlainLabel::Lines::wrap : PlainLabel::Lines::single);
            label.setPieces(QStringLiteral("¡Hola, %1") + tail, { c.piece }, PlainLabel::Marks::whereNeeded);
            const QString shown = label.shownText();
            EXPECT_EQ(shown.contains(QChar(0x2068)), c.isolated);
            EXPECT_EQ(shown, QStringLiteral("¡Hola, ") + (c.isolated ? PlainLabel::isolate(c.piece) : c.piece) + tail);
            EXPECT_TRUE(tailInOrder(shown, tail, label.font()));
            const QFontMetricsF fm(label.font());
            const int own = std::max(QFontMetrics(label.font()).height(), int(std::ceil(fm.height())));
            if (!c.isolated) {
                EXPECT_EQ(label.minimumSizeHint().height(), own);
                EXPECT_EQ(label.sizeHint().height(), own);
            }
        }
    }
    // Capped as every piece is.
    PlainLabel label(PlainLabel::Lines::wrap);
    label.setPieces(QStringLiteral("%1"), { QString(PlainLabel::shownCap + 5, u'a') }, PlainLabel::Marks::whereNeeded);
    EXPECT_EQ(label.shownText(), PlainLabel::capped(label.text()));
    // Pieces let in always still get their marks, and so does a whole text set afterwards.
    label.setPieces(QStringLiteral("¡Hola, %1!"), { QStringLiteral("Ana") });
    EXPECT_EQ(label.shownText(), QStringLiteral("¡Hola, ") + PlainLabel::isolate(QStringLiteral("Ana")) + u'!');
    label.setPieces(QStringLiteral("¡Hola, %1!"), { QStringLiteral("Ana") }, PlainLabel::Marks::whereNeeded);
    label.setText(QStringLiteral("Ana"));
    EXPECT_EQ(label.shownText(), PlainLabel::isolate(QStringLiteral("Ana")));
}

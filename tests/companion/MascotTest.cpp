/*
 * Checks the mascot from its picture files up to the pixels in a window. The early tests compare
 * tables of faces, events, asset paths and motions with expected values, and hold the decoded
 * pictures against their originals. The widget tests install a manual scheduler and then motion
 * settings before they build a mascot or an actor, because time moves only when run() advances
 * that clock and delivers the events. They then read positions, paint counts and frame counts to
 * see that motion follows its curve without needless repaints. The last tests compare partial,
 * covering and cropped drawing with a plain full drawing, pixel for pixel.
 */
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/platform/AssetPaths.h"
#include "features/companion/domain/MascotEvent.h"
#include "features/companion/domain/MascotExpression.h"
#include "features/companion/domain/TimeOfDay.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/companion/presentation/MascotMotionTransform.h"
#include "features/companion/presentation/MascotPictures.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>

#include "PixelCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// Moves the manual clock in frame-sized steps and lets paints happen, as on screen.
void run(ManualScheduler &clock, std::chrono::milliseconds by)
{
    // The last step is whatever remains, so the clock ends exactly on the asked time: 1000 ms is
    // 62 steps of 16 ms and one of 8 ms.
    for (auto left = by; left > 0ms; left -= 16ms) {
        clock.advance(std::min(left, std::chrono::milliseconds(16)));
        // Posted updates are delivered after each step, not once at the end, so the paints of
        // successive frames are not merged into one.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST(MascotPicturesTest, EveryFaceHasItsOwnTransparentPicture)
{
    // Both sets drop duplicates, so two faces sharing a stem or the same pixels leave a set
    // smaller than the number of faces and fail the counts at the end.
    QSet<QString> stems;
    QSet<QByteArray> contents;
    for (const MascotExpression face : MascotExpression::all()) {
        SCOPED_TRACE(face.name().toStdString());
        EXPECT_EQ(face.asset(), "assets/mascot/official/" + face.stem() + ".png");
        stems.insert(face.stem());
        const QString file = AssetPaths::resolve(face.asset());
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        const QImage image = MascotPictures::original(face);
        ASSERT_FALSE(image.isNull());
        // A twelve by eleven shape, with one pixel of slack for rounding: a width of 100 would
        // allow heights from 90.67 to 92.67.
        EXPECT_NEAR(image.height(), image.width() * 11.0 / 12.0, 1.0);
        ASSERT_TRUE(image.hasAlphaChannel());
        // Clear corners together with a solid centre tell a cut-out figure from a picture that
        // merely has an alpha channel but is filled, or is blank throughout.
        for (const QPoint corner : { QPoint(0, 0), QPoint(image.width() - 1, 0),
                 QPoint(0, image.height() - 1), QPoint(image.width() - 1, image.height() - 1) })
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        // The hash covers the decoded pixels rather than the file, so the same drawing saved twice
        // with different compression still counts as a duplicate.
        contents.insert(QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()),
            QCryptographicHash::Sha1));
        const QPixmap small = MascotPictures::scaled(face, QSize(48, 44));
        ASSERT_FALSE(small.isNull());
        EXPECT_EQ(small.width(), 48);
    }
    EXPECT_EQ(stems.size(), MascotExpression::count);
    EXPECT_EQ(contents.size(), MascotExpression::count);
}

// Decoded at the size on screen, a picture looks as the full picture smoothly scaled down does:
// the same size and, on average, within a couple of levels per channel.
TEST(MascotPicturesTest, APictureDecodedAtItsSizeLooksLikeTheScaledOriginal)
{
    for (const MascotExpression face : { MascotExpression::happy, MascotExpression::attentive }) {
        SCOPED_TRACE(face.name().toStdString());
        // Both pictures are brought to one 32-bit premultiplied format, which makes the QRgb casts
        // below valid and the channels comparable.
        const QImage expected = MascotPictures::original(face)
                                    .scaled(QSize(124, 114), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage shown = MascotPictures::scaled(face, QSize(124, 114))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Fatal, because the loops index both pictures with the bounds of the shown one.
        ASSERT_EQ(shown.size(), expected.size());
        double total = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = reinterpret_cast<const QRgb *>(shown.constScanLine(y))[x];
                const QRgb b = reinterpret_cast<const QRgb *>(expected.constScanLine(y))[x];
                total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                    + std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
            }
        // The sum is spread over four channels per pixel. At 124 x 114 that is 56,544 values, so
        // the summed difference must stay below 113,088.
        EXPECT_LT(total / (4.0 * shown.width() * shown.height()), 2.0);
    }
}

// The faces the client opens with are kept decoded at the sizes they first show at (tools/mascotgen):
// the greeting's (104) and the home's (180) faces of the time of day, the sign-in island's two
// faces at its card's sizes. Each is the very picture Qt's scaled decode of the original gives, and
// the one shown at that size.
TEST(MascotPicturesTest, APreScaledFaceIsTheOriginalDecodedToFitAndTheOneShown)
{
    // Three hours at two sizes and two faces at two sizes make ten entries. The file count below
    // matches only if no two entries share a file.
    QList<std::pair<MascotExpression, QSize>> expected;
    for (const int hour : { 8, 15, 22 }) {
        const MascotExpression face = timeOfDayExpression(QDateTime(QDate(2026, 3, 2), QTime(hour, 0)));
        // Heights are eleven twelfths of the width, rounded: 104 gives 95.33 and so 95, 180 gives
        // 165, 124 gives 114 and 134 gives 123.
        expected.append({ face, QSize(104, 95) });
        expected.append({ face, QSize(180, 165) });
    }
    for (const MascotExpression face : { MascotExpression::happy, MascotExpression::attentive }) {
        expected.append({ face, QSize(124, 114) });
        expected.append({ face, QSize(134, 123) });
    }
    for (const auto &[face, box] : expected)
        EXPECT_TRUE(QFileInfo::exists(MascotPictures::sizedPath(AssetPaths::resolve(face.asset()), box)))
            << face.stem().toStdString() << " " << box.width() << "x" << box.height();

    const QDir sized(QFileInfo(AssetPaths::resolve(MascotExpression(MascotExpression::happy).asset())).path()
        + QStringLiteral("/sized"));
    const QStringList files = sized.entryList({ QStringLiteral("*.png") }, QDir::Files);
    // With each expected file already found, equal counts mean that the folder holds no leftover
    // picture that nothing asks for.
    EXPECT_EQ(files.size(), expected.size());
    // Splits a name into stem and box: "feliz-124x114.png" gives "feliz", 124 and 114. The anchors
    // refuse names with anything before or after.
    const QRegularExpression name(QStringLiteral("^(.+)-(\\d+)x(\\d+)\\.png$"));
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QRegularExpressionMatch m = name.match(file);
        ASSERT_TRUE(m.hasMatch());
        const std::optional<MascotExpression> face = MascotExpression::fromStem(m.captured(1));
        ASSERT_TRUE(face.has_value());
        const QSize box(m.captured(2).toInt(), m.captured(3).toInt());
        // Builds the path back from the parsed parts, so the pattern here and sizedPath() cannot
        // drift apart unnoticed.
        EXPECT_EQ(MascotPictures::sizedPath(AssetPaths::resolve(face->asset()), box), sized.filePath(file));
        QImageReader reader(AssetPaths::resolve(face->asset()));
        // The size has to be set before read(), so that the reader itself does the scaling.
        // Scaling the finished image instead could give other pixels than the kept file.
        reader.setScaledSize(reader.size().scaled(box, Qt::KeepAspectRatio));
        const QImage decoded = reader.read();
        ASSERT_FALSE(decoded.isNull());
        const QImage kept(sized.filePath(file));
        EXPECT_EQ(kept.format(), decoded.format());
        EXPECT_EQ(kept, decoded);
        // Without this, a pixmap cached by an earlier test could be returned and the kept file
        // would go unchecked.
        QPixmapCache::clear();
        // The expected image also goes through a pixmap, since that conversion may change the
        // format; both sides then carry the same change.
        EXPECT_EQ(MascotPictures::scaled(*face, box).toImage(), QPixmap::fromImage(decoded).toImage());
    }
}

TEST(MascotExpressionTest, StemsNameTheFilesAndRoundTrip)
{
    const std::pair<MascotExpression::Value, const char *> cases[] = {
        { MascotExpression::happy, "feliz" },
        { MascotExpression::offline, "sin_conexion" },
        { MascotExpression::serverError, "error_servidor" },
        { MascotExpression::webSearch, "buscando_web" },
        { MascotExpression::doNotDisturb, "no_molestar" },
        { MascotExpression::meeting, "reunion" },
    };
    for (const auto &[face, stem] : cases)
        EXPECT_EQ(MascotExpression(face).stem(), QLatin1String(stem));
    EXPECT_EQ(MascotExpression(MascotExpression::offline).asset(),
        QStringLiteral("assets/mascot/official/sin_conexion.png"));
    // Going from stem to face and back covers the whole list, including the faces not spelled out
    // in the table above.
    for (const MascotExpression face : MascotExpression::all())
        EXPECT_EQ(MascotExpression::fromStem(face.stem()), face);
    // The lookup is case-sensitive: a capital letter gives no value rather than the face or some
    // default.
    EXPECT_FALSE(MascotExpression::fromStem(QStringLiteral("Feliz")).has_value());
    EXPECT_EQ(MascotExpression::all().front(), MascotExpression::happy);
    EXPECT_EQ(MascotExpression::all().back(), MascotExpression::doNotDisturb);
}

TEST(MascotExpressionTest, OnlyPulseAndBreatheFacesLoop)
{
    // Compared in both directions: a listed face that does not loop fails, and so does a looping
    // face missing from the list.
    const QSet<QString> looping { "thinking", "analyzing", "resting", "working", "studying", "night",
        "update", "security", "loading", "webSearch", "ai", "doNotDisturb" };
    for (const MascotExpression face : MascotExpression::all())
        EXPECT_EQ(loops(face.motion()), looping.contains(face.name())) << face.name().toStdString();
    for (const auto face : { MascotExpression::happy, MascotExpression::calm, MascotExpression::attentive,
             MascotExpression::content, MascotExpression::confused })
        EXPECT_EQ(MascotExpression(face).motion(), MascotMotion::idle);
}

TEST(MascotEventTest, KindsCarryTheirFaceTitleAndText)
{
    struct Case
    {
        MascotEvent::Value kind;
        MascotExpression::Value face;
        const char *title;
        const char *message;
    };
    // The rows stand in the order of MascotEvent::all(), because the loop pairs them by index; a
    // kind moved or inserted there needs the same change here.
    const Case cases[] = {
        { MascotEvent::message, MascotExpression::message, "Mensaje nuevo", "Tienes un mensaje nuevo" },
        { MascotEvent::meeting, MascotExpression::meeting, "Reunión", "Tu reunión empieza pronto" },
        { MascotEvent::task, MascotExpression::task, "Nueva tarea", "Tienes una tarea nueva" },
        { MascotEvent::reminder, MascotExpression::reminder, "Recordatorio", "Tienes un recordatorio" },
        { MascotEvent::success, MascotExpression::completed, "Tarea completada", "¡Tarea completada!" },
        { MascotEvent::warning, MascotExpression::alert, "Alerta importante", "Algo necesita tu atención" },
    };
    // Fatal, since a shorter list would be indexed past its end in the loop below.
    ASSERT_EQ(MascotEvent::all().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const MascotEvent e = MascotEvent::all()[i];
        EXPECT_EQ(e, cases[i].kind);
        EXPECT_EQ(e.expression(), cases[i].face);
        // The table holds UTF-8 bytes, and its accents and opening exclamation marks survive only
        // if decoded as such.
        EXPECT_EQ(e.title(), QString::fromUtf8(cases[i].title));
        EXPECT_EQ(e.defaultMessage(), QString::fromUtf8(cases[i].message));
    }
}

TEST(AssetPathsTest, TheEnvironmentNamesTheFolderElseItSitsBesideTheProgram)
{
    // The variable belongs to the whole process, so it is kept and put back for the tests that run
    // after this one.
    const QByteArray saved = qgetenv("KIVO_ASSET_DIR");
    qputenv("KIVO_ASSET_DIR", "/opt/kivo/assets/");
    // The folder takes the place of the leading "assets/" of the asset's name, and its own
    // trailing slash is not doubled.
    EXPECT_EQ(AssetPaths::resolve(QStringLiteral("assets/mascot/official/feliz.png")),
        QStringLiteral("/opt/kivo/assets/mascot/official/feliz.png"));
    qunsetenv("KIVO_ASSET_DIR");
    EXPECT_EQ(AssetPaths::directory(), QCoreApplication::applicationDirPath() + QStringLiteral("/assets"));
    qputenv("KIVO_ASSET_DIR", saved);
}

TEST(MascotMotionTest, EveryMotionRestsAtOneAndMovesAsDescribed)
{
    const double size = 100;
    // Walks the enum by number, so it depends on breathe being the last value and on there being
    // no gaps; a motion added after breathe would not be reached.
    for (int m = 0; m <= int(MascotMotion::breathe); ++m)
        EXPECT_TRUE(mascotMotionTransform(MascotMotion(m), 1.0, size).isIdentity()) << m;

    struct Case
    {
        MascotMotion motion;
        double x;
        double dx, dy, sx, sy, angle;
    };
    const double pi = std::numbers::pi;
    // With a size of 100, offsets read as percentages. For hop, shake and sway the expected swing
    // is multiplied by 1 - x: the hop at 1/6 gives -9 x 5/6 = -7.5, the shake at 1/16 gives 3 x
    // 15/16 = 2.8125, and the sway at 0.25 gives 0.05 x 0.75 = 0.0375 radians.
    const Case cases[] = {
        { MascotMotion::idle, 0.3, 0, 0, 1, 1, 0 },
        { MascotMotion::nudge, 0.5, 0, -5, 1, 1, 0 },
        { MascotMotion::hop, 1.0 / 6, 0, -9 * 5.0 / 6, 1, 1, 0 },
        { MascotMotion::shake, 1.0 / 16, 3 * 15.0 / 16, 0, 1, 1, 0 },
        { MascotMotion::slideIn, 0.0, 25, 0, 1, 1, 0 },
        { MascotMotion::pulse, 0.25, 0, 0, 1.015, 1.015, 0 },
        { MascotMotion::breathe, 0.25, 0, 0, 1.012, 0.988, 0 },
        { MascotMotion::sway, 0.25, 0, 0, 1, 1, 0.05 * 0.75 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.motion));
        const QTransform t = mascotMotionTransform(c.motion, c.x, size);
        EXPECT_NEAR(t.dx(), c.dx, 1e-9);
        EXPECT_NEAR(t.dy(), c.dy, 1e-9);
        // The direction of the matrix's first row is the rotation, and the lengths of its two rows
        // are the scales. Reading m11 and m22 alone would mix the two as soon as the picture
        // turns.
        const double angle = std::atan2(t.m12(), t.m11());
        EXPECT_NEAR(angle, c.angle, 1e-9);
        EXPECT_NEAR(std::hypot(t.m11(), t.m12()), c.sx, 1e-9);
        EXPECT_NEAR(std::hypot(t.m21(), t.m22()), c.sy, 1e-9);
    }
    (void)pi;
}

// Holds no motion settings, unlike the clock, because the tests differ on reduced motion and each
// makes its own before building a widget.
class KivoMascotTest : public ::testing::Test
{
protected:
    ManualScheduler clock;
    ScopedScheduler scoped { clock };
};

TEST_F(KivoMascotTest, IsElevenTwelfthsAsHighAsItIsWide)
{
    ScopedMotionSettings motion(false);
    EXPECT_EQ(KivoMascot(120).size(), QSize(120, 110));
    EXPECT_EQ(KivoMascot(240).size(), QSize(240, 220));
}

TEST_F(KivoMascotTest, IsOnePictureForAssistiveTechnology)
{
    ScopedMotionSettings motion(false);
    KivoMascot mascot(120);
    mascot.show();
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&mascot);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Graphic);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Mascota de KIVO"));
    EXPECT_FALSE(node->state().invisible);
}

TEST_F(KivoMascotTest, FloatsTwoPercentOfItsSizeEveryFourSeconds)
{
    ScopedMotionSettings motion(false);
    KivoMascot mascot(120);
    mascot.show();
    EXPECT_TRUE(mascot.isFloating());
    run(clock, 1000ms);
    // Two percent of 120 is 2.4 pixels, reached after a quarter of the four seconds. Three
    // quarters through, the offset is -2.4, and after the full period it is back at zero.
    EXPECT_NEAR(mascot.pictureTransform().dy(), 2.4, 0.05);
    run(clock, 2000ms);
    EXPECT_NEAR(mascot.pictureTransform().dy(), -2.4, 0.05);
    run(clock, 1000ms);
    EXPECT_NEAR(mascot.pictureTransform().dy(), 0, 0.05);
    mascot.hide();
    EXPECT_FALSE(mascot.isFloating());
}

TEST_F(KivoMascotTest, ANewFaceCrossFadesAndSquashesTheSameFaceDoesNothing)
{
    ScopedMotionSettings motion(false);
    KivoMascot mascot(120, MascotExpression::happy);
    mascot.show();
    mascot.setExpression(MascotExpression::happy);
    EXPECT_FALSE(mascot.isCrossFading());
    EXPECT_EQ(mascot.bounceValue(), 1.0);

    mascot.setExpression(MascotExpression::alert);
    EXPECT_TRUE(mascot.isCrossFading());
    // Halfway through the squash. 120 ms ends in a shorter step and the value is read at a frame,
    // hence the wide tolerance.
    run(clock, 120ms);
    EXPECT_NEAR(mascot.bounceValue(), 0.5, 0.07);
    // Deepest squash: 4.5 % wider and lower.
    EXPECT_NEAR(mascot.pictureTransform().m11(), 1.045, 0.003);
    // The float only shifts the picture, so with no lean the diagonal of the matrix is the squash
    // alone.
    EXPECT_NEAR(mascot.pictureTransform().m22(), 0.955, 0.003);
    // The two animations end apart: by 168 ms the fade is over, while the squash is only required
    // to have finished by 248 ms.
    run(clock, 48ms);
    EXPECT_FALSE(mascot.isCrossFading());
    run(clock, 80ms);
    EXPECT_EQ(mascot.bounceValue(), 1.0);
}

TEST_F(KivoMascotTest, ReducedMotionNeitherBobsNorSquashesButStillFadesAndLeans)
{
    ScopedMotionSettings motion(true);
    KivoMascot mascot(120, MascotExpression::happy, 0.5);
    mascot.show();
    // A lean given at construction is shown at once; only a later setLean() turns gradually.
    EXPECT_EQ(mascot.leanShown(), 0.5);
    EXPECT_FALSE(mascot.isFloating());
    mascot.setExpression(MascotExpression::alert);
    EXPECT_TRUE(mascot.isCrossFading());
    EXPECT_EQ(mascot.bounceValue(), 1.0);
    mascot.setLean(-1);
    // Caught in the middle: after 90 ms the lean lies strictly between the old and the new value,
    // and by 210 ms it has arrived exactly.
    run(clock, 90ms);
    EXPECT_GT(mascot.leanShown(), -1.0);
    EXPECT_LT(mascot.leanShown(), 0.5);
    run(clock, 120ms);
    EXPECT_EQ(mascot.leanShown(), -1.0);
    // A second of unchanged transform proves that no float is running, which a single reading
    // could miss if it fell on a zero crossing.
    const QTransform still = mascot.pictureTransform();
    run(clock, 1000ms);
    EXPECT_EQ(mascot.pictureTransform(), still);
    // Leaning left turns the box anticlockwise and moves it 1.5 % of its size to the left.
    EXPECT_NEAR(std::atan2(mascot.pictureTransform().m12(), mascot.pictureTransform().m11()), -0.04, 1e-9);

    // The setting is followed while the mascot is on screen: the float starts without hiding,
    // showing or rebuilding it.
    motion.settings().setReducedMotion(false);
    EXPECT_TRUE(mascot.isFloating());
}

TEST_F(KivoMascotTest, RepaintsOnlyWhenThePictureMovesByAPixel)
{
    ScopedMotionSettings motion(false);
    KivoMascot mascot(120);
    mascot.show();
    // The first paints after showing are let through before counting, so they are not taken for
    // float steps.
    run(clock, 100ms);
    const int before = mascot.paintCount();
    run(clock, 4000ms);
    // 250 frames pass; the picture travels about 10 whole pixels up and down.
    const int painted = mascot.paintCount() - before;
    EXPECT_GT(painted, 4);
    EXPECT_LT(painted, 30);
}

TEST_F(KivoMascotTest, AtRestTheClockWakesOnlyForTheFloatsWholePixelSteps)
{
    ScopedMotionSettings motion(false);
    KivoMascot mascot(120);
    mascot.show();
    run(clock, 400ms);
    const quint64 framesBefore = clock.frames()->frameCount();
    const int paintsBefore = mascot.paintCount();
    run(clock, 4000ms);
    const auto frames = clock.frames()->frameCount() - framesBefore;
    const int painted = mascot.paintCount() - paintsBefore;
    // The allowance grows with what was drawn: 20 paints permit at most 69 frames, whereas a clock
    // that ran throughout would have used 250.
    EXPECT_LT(frames, 3u * unsigned(painted) + 10) << "not 250 frames for " << painted << " paints";
    EXPECT_GT(painted, 4);
    // A face change still moves at the full rate.
    mascot.setExpression(MascotExpression::alert);
    const quint64 beforeChange = clock.frames()->frameCount();
    run(clock, 240ms);
    // 240 ms holds 15 steps of 16 ms; one may go missing where the clock switches from its sparse
    // wake-ups to the full rate.
    EXPECT_GE(clock.frames()->frameCount() - beforeChange, 14u);
    EXPECT_EQ(mascot.bounceValue(), 1.0);
}

TEST_F(KivoMascotTest, ASettledLeanIsDrawnOnceAndTheFloatOnlyMovesIt)
{
    ScopedMotionSettings motion(false);
    KivoMascot mascot(124, MascotExpression::attentive, 0.6);
    mascot.show();
    run(clock, 100ms);
    const int before = mascot.paintCount();
    run(clock, 4000ms);
    const int painted = mascot.paintCount() - before;
    EXPECT_GT(painted, 4);
    EXPECT_LT(painted, 30) << "as few frames as an upright mascot";
    // The turned picture is kept and reused, so four seconds of floating add nothing to the count;
    // only the place where it is drawn changes.
    EXPECT_EQ(mascot.leanRenderCount(), 1);

    mascot.setLean(-0.6);
    run(clock, 400ms);
    EXPECT_EQ(mascot.leanShown(), -0.6);
    EXPECT_EQ(mascot.leanRenderCount(), 2) << "once per lean, not per frame of its turn";
}

// A mascot that has kept its face (the home's, the greeting's) decodes that face alone; a face it
// shows later is decoded when it shows and is the very picture a mascot born with it shows, and from
// then on the likely next face is decoded ahead, once the frame is out.
TEST_F(KivoMascotTest, OnlyTheFaceOnScreenIsDecodedAndItsLikelyNextOneOnceTheFaceHasChanged)
{
    ScopedMotionSettings motion(true); // pictures that stand still, to be compared
    QPixmapCache::clear();
    // The size a mascot 97 wide asks for: 97 x 11/12 is 88.9, rounded to 89. Cached pictures are
    // looked up by size, so another value would find nothing and prove nothing.
    const QSize pixels(97, 89);
    // Names the faces cached at this size beyond the ones expected. An empty string means none,
    // and a failure prints the culprits.
    auto othersThan = [&](std::initializer_list<MascotExpression> shown) {
        QStringList decoded;
        for (const MascotExpression face : MascotExpression::all())
            if (std::find(shown.begin(), shown.end(), face) == shown.end() && MascotPictures::isCached(face, pixels))
                decoded << face.name();
        return decoded.join(' ').toStdString();
    };
    KivoMascot mascot(97, MascotExpression::calm);
    mascot.show();
    // Neither building nor showing the widget decodes its face; that waits until something is
    // painted, which grab() below forces.
    EXPECT_FALSE(MascotPictures::isCached(MascotExpression::calm, pixels)) << "nothing before the first paint";
    (void)mascot.grab();
    EXPECT_TRUE(MascotPictures::isCached(MascotExpression::calm, pixels));
    run(clock, 200ms);
    EXPECT_EQ(othersThan({ MascotExpression::calm }), "") << "a mascot that kept its face decodes no other";

    mascot.setExpression(MascotExpression::attentive);
    // Long enough for the cross-fade to end, so that the grab holds the new face alone and can be
    // compared with that of a fresh mascot.
    run(clock, 400ms);
    const QImage shown = mascot.grab().toImage();
    EXPECT_TRUE(MascotPictures::isCached(MascotExpression::attentive, pixels));
    const MascotExpression next = KivoMascot::likelyNext(MascotExpression::attentive);
    EXPECT_TRUE(MascotPictures::isCached(next, pixels)) << "a mascot that changed its face decodes the next ahead";
    EXPECT_EQ(othersThan({ MascotExpression::calm, MascotExpression::attentive, next }), "");
    // Never had another face and so never faded: any trace of the earlier face in the first
    // mascot's picture would show as a difference.
    KivoMascot born(97, MascotExpression::attentive);
    born.show();
    run(clock, 200ms);
    EXPECT_EQ(shown, born.grab().toImage()) << "the face shown later is the face";
}

// A face decoded ahead on the pool is the very picture the UI thread would decode; the pixmap is
// made on the UI thread, when it is asked for.
TEST_F(KivoMascotTest, AFacePreparedOffTheUiThreadIsTheOneDecodedOnIt)
{
    QPixmapCache::clear();
    const QSize pixels(124, 114);
    MascotPictures::prepare(MascotExpression::attentive, pixels);
    QThreadPool::globalInstance()->waitForDone();
    // The finished decode does not count as cached, because the cache holds pixmaps and none
    // exists until scaled() asks for it.
    EXPECT_FALSE(MascotPictures::isCached(MascotExpression::attentive, pixels));
    const QImage prepared = MascotPictures::scaled(MascotExpression::attentive, pixels).toImage();
    // Emptied again so that the second call cannot simply hand back the pixmap made by the first.
    QPixmapCache::clear();
    const QImage direct = MascotPictures::scaled(MascotExpression::attentive, pixels).toImage();
    ASSERT_FALSE(prepared.isNull());
    EXPECT_EQ(prepared.size(), QSize(124, 114));
    EXPECT_EQ(prepared, direct);
}

TEST_F(KivoMascotTest, ALoopingActorRepaintsOnlyForVisibleSteps)
{
    ScopedMotionSettings motion(false);
    MascotActor actor(MascotExpression::thinking, 120);
    actor.show();
    run(clock, 100ms);
    const int before = actor.mascot()->paintCount();
    run(clock, 2400ms);
    // 150 frames of a 1.5 % pulse and the float: a few dozen visible steps.
    const int painted = actor.mascot()->paintCount() - before;
    EXPECT_GT(painted, 5);
    EXPECT_LT(painted, 75);
}

// The loop asks for a frame only when its picture would move by a whole pixel (the mascot snaps
// scaled frames to them), and what it shows never strays from the true motion by a pixel or more.
TEST_F(KivoMascotTest, ALoopingActorWakesOnlyForVisibleStepsAndKeepsUpWithItsMotion)
{
    ScopedMotionSettings motion(false);
    for (const auto &[face, size] : { std::pair { MascotExpression(MascotExpression::thinking), 180.0 },
             std::pair { MascotExpression(MascotExpression::night), 104.0 } }) {
        SCOPED_TRACE(face.name().toStdString());
        MascotActor actor(face, size);
        actor.show();
        // Read right after showing, with the manual clock standing still in between, so the
        // elapsed time below matches the loop's own.
        const auto started = clock.monotonic();
        const QRectF box(QPointF(0, 0), QSizeF(actor.mascot()->sizeHint()));
        // The corners are measured from the middle of the bottom edge, the point about which the
        // scale is applied here, so the distances are those seen on screen.
        const QPointF bottom(box.width() / 2, box.height());
        double worst = 0;
        int changes = 0;
        double last = actor.motionValue();
        for (int step = 0; step < 150; ++step) {
            run(clock, 16ms);
            // One round lasts 2400 ms and the fraction is the place within it: 3600 ms gives 1.5
            // rounds, hence 0.5.
            const double elapsed = double((clock.monotonic() - started).count()) / 2400.0;
            const QTransform truth = mascotMotionTransform(face.motion(), elapsed - std::floor(elapsed), size);
            const QTransform shown = mascotMotionTransform(face.motion(), actor.motionValue(), size);
            for (const QPointF corner : { box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight() }) {
                const QPointF d = truth.map(corner - bottom) - shown.map(corner - bottom);
                // Keeps the largest error over all steps and corners, so a single late frame
                // anywhere in the loop is enough to fail.
                worst = std::max({ worst, std::abs(d.x()), std::abs(d.y()) });
            }
            // Counts the steps at which the shown value moved at all. Between them the actor holds
            // its last value while the true motion runs on.
            changes += actor.motionValue() != last ? 1 : 0;
            last = actor.motionValue();
        }
        EXPECT_TRUE(actor.isLooping());
        EXPECT_LT(worst, 1.0);
        EXPECT_GT(changes, 3);
        EXPECT_LT(changes, 60) << "150 frames of a slow loop: its whole-pixel steps only";
    }
}

// A scaled frame lands each side on the pixel nearest to where the motion puts it, so a scale about
// the centre moves both sides in the same frame; up and down the bottom follows the float and the
// height the scale. Over the 12 s in which the float and the loop come round together, the frames
// drawn are the whole-pixel steps of those three and no more.
TEST_F(KivoMascotTest, ALoopingFaceMovesBothSidesInOneFrameAndEachEdgeStaysWithinAPixel)
{
    ScopedMotionSettings motion(false);
    struct Case
    {
        MascotExpression face;
        double size;
        int mostPaints; // in 12 s
    };
    const Case cases[] = {
        { MascotExpression::working, 190, 130 },
        { MascotExpression::night, 190, 110 },
        { MascotExpression::thinking, 104, 75 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face.name().toStdString());
        MascotActor actor(c.face, c.size);
        actor.show();
        run(clock, 100ms);
        const KivoMascot *mascot = actor.mascot();
        const double centre = QSizeF(mascot->sizeHint()).width() / 2;
        const int before = mascot->paintCount();
        double worstSide = 0, worstEdge = 0, offCentre = 0;
        // 750 steps of 16 ms are 12 s, the shortest time that holds whole rounds of both motions:
        // three floats of 4 s and five loops of 2.4 s.
        for (int step = 0; step < 750; ++step) {
            run(clock, 16ms);
            const QRectF truth = mascot->pictureTransform().mapRect(QRectF(QPointF(0, 0), QSizeF(mascot->sizeHint())));
            const QRectF shown = mascot->frameRect();
            worstSide = std::max({ worstSide, std::abs(shown.left() - truth.left()), std::abs(shown.right() - truth.right()) });
            worstEdge = std::max({ worstEdge, std::abs(shown.top() - truth.top()), std::abs(shown.bottom() - truth.bottom()) });
            offCentre = std::max(offCentre, std::abs((shown.left() + shown.right()) / 2 - centre));
        }
        // Rounding to the nearest pixel is off by half a pixel at most; the tiny extra allows for
        // floating-point error.
        EXPECT_LE(worstSide, 0.5 + 1e-9);
        // Wider than the limit for the sides, because the top depends on two rounded values, the
        // bottom and the height, whose errors can add up.
        EXPECT_LT(worstEdge, 1.0);
        EXPECT_LT(offCentre, 1e-9) << "both sides move in the same frame";
        const int painted = mascot->paintCount() - before;
        EXPECT_GT(painted, 12);
        EXPECT_LE(painted, c.mostPaints);
    }
}

// At rest a looping face is a handful of pictures, one per size its edges pass through, each drawn
// once and then only placed: two rounds of the loop draw no new size.
TEST_F(KivoMascotTest, ALoopingFaceIsDrawnFromAFewCachedSizes)
{
    ScopedMotionSettings motion(false);
    for (const MascotExpression face : { MascotExpression(MascotExpression::working), MascotExpression(MascotExpression::night) }) {
        SCOPED_TRACE(face.name().toStdString());
        MascotActor actor(face, 190);
        actor.show();
        // One full round passes through each size the loop needs, so the count taken here is
        // already final.
        run(clock, 2400ms);
        const int sizes = actor.mascot()->frameRenderCount();
        EXPECT_GT(sizes, 2);
        EXPECT_LT(sizes, 24);
        const int paints = actor.mascot()->paintCount();
        run(clock, 4800ms);
        EXPECT_EQ(actor.mascot()->frameRenderCount(), sizes);
        // Guards against passing for the wrong reason: a mascot that had stopped painting would
        // not draw new sizes either.
        EXPECT_GT(actor.mascot()->paintCount(), paints);
    }
}

// Minimised, nothing of the mascot moves; restored, the loop and the float go on.
TEST_F(KivoMascotTest, AMinimisedWindowStopsTheLoopAndTheFloat)
{
    ScopedMotionSettings motion(false);
    QWidget window;
    // Owned by the window, which deletes it at the end of the test.
    auto *actor = new MascotActor(MascotExpression::working, 120, &window);
    window.show();
    run(clock, 100ms);
    ASSERT_TRUE(actor->isMoving());
    ASSERT_TRUE(actor->mascot()->isFloating());
    window.showMinimized();
    run(clock, 100ms);
    EXPECT_FALSE(actor->isMoving());
    EXPECT_FALSE(actor->mascot()->isFloating());
    // Counted after the minimising has taken effect. Three seconds without one more frame show
    // that nothing keeps the clock awake, not merely that nothing is painted.
    const quint64 frames = clock.frames()->frameCount();
    run(clock, 3000ms);
    EXPECT_EQ(clock.frames()->frameCount(), frames);
    window.showNormal();
    run(clock, 100ms);
    EXPECT_TRUE(actor->isMoving());
    EXPECT_TRUE(actor->mascot()->isFloating());
}

TEST_F(KivoMascotTest, ActorLoopsWhileThinkingThenHopsOnceWhenDone)
{
    ScopedMotionSettings motion(false);
    MascotActor actor(MascotExpression::thinking, 120);
    actor.show();
    EXPECT_TRUE(actor.isLooping());
    EXPECT_EQ(actor.motionDuration(), 2400ms);
    // More than two rounds of 2400 ms, so a motion that played only once would have ended by now.
    run(clock, 5000ms);
    EXPECT_TRUE(actor.isMoving());

    actor.setExpression(MascotExpression::completed);
    EXPECT_FALSE(actor.isLooping());
    EXPECT_EQ(actor.motionDuration(), 900ms);
    run(clock, 150ms);
    EXPECT_TRUE(actor.isMoving());
    // 150 of 900 ms is a sixth of the hop. The tolerance of 0.02 is 18 ms, a little more than one
    // frame.
    EXPECT_NEAR(actor.motionValue(), 1.0 / 6, 0.02);
    // Brings the total to 950 ms, past the end of the hop, where the value must rest at exactly
    // one.
    run(clock, 800ms);
    EXPECT_FALSE(actor.isMoving());
    EXPECT_EQ(actor.motionValue(), 1.0);
}

TEST_F(KivoMascotTest, UnderReducedMotionTheActorStandsStillForEveryFace)
{
    ScopedMotionSettings motion(true);
    MascotActor actor(MascotExpression::happy, 120);
    actor.show();
    for (const MascotExpression face : MascotExpression::all()) {
        actor.setExpression(face);
        run(clock, 32ms);
        EXPECT_FALSE(actor.isMoving()) << face.name().toStdString();
        EXPECT_EQ(actor.motionValue(), 1.0);
    }
    // Lets whatever the last change of face started run out before the transform is checked.
    // Identity then means no float, squash, lean or loop is left.
    run(clock, 300ms);
    EXPECT_TRUE(actor.mascot()->pictureTransform().isIdentity());
}


// A page under the mascot that shows where it would be painted wrongly. Plain colours: a gradient
// painted in other spans may round a shade apart.
class StripedPage final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The colour changes from stripe to stripe, so a patch taken from the wrong height shows.
        // The channels stay in range: red runs from 30 to 229 and blue from 200 down to 51.
        for (int y = 0; y < height(); y += 5)
            p.fillRect(QRect(0, y, width(), 5), QColor(30 + y % 200, 90, 200 - y % 150));
        p.setPen(QColor(255, 255, 255, 120));
        // Lines seven pixels apart do for sideways shifts what the stripes do for vertical ones.
        for (int x = 0; x < width(); x += 7)
            p.drawLine(x, 0, x, height());
    }
};

// The paint regions of one widget, while listening.
class PaintRegions final : public QObject
{
public:
    bool listening = false;
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (listening && event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent *>(event)->region();
        // Returning false passes the event on; the widget still paints, and the filter only takes
        // note.
        return false;
    }
};

// A frame that blits one picture as it is (a looping face's sizes, the float, a settled lean)
// repaints only its picture's visible box and the last frame's, and the window then shows what a
// repaint of the whole mascot shows, over its own patch of the page or over the page itself.
TEST_F(KivoMascotTest, AFrameBlittingOnePictureRepaintsItsBoxAndShowsWhatAWholeRepaintShows)
{
    ScopedMotionSettings motion(false);
    struct Case
    {
        MascotExpression face;
        double size;
        double lean;
        bool covers;
        double mostShare; // of the whole mascot's area, over the frames
    };
    const Case cases[] = {
        { MascotExpression::working, 190, 0, true, 0.75 },
        { MascotExpression::working, 190, 0, false, 0.75 },
        { MascotExpression::night, 104, 0, true, 0.8 },
        { MascotExpression::happy, 120, 0, true, 0.8 }, // the float alone, once its hop is over
        { MascotExpression::happy, 120, 0.8, false, 0.9 }, // a settled lean, moved by the float
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face.name().toStdString() + " " + std::to_string(c.size) + (c.covers ? " covering" : " see-through")
            + (c.lean != 0 ? " leaning" : ""));
        StripedPage window;
        auto *actor = new MascotActor(c.face, c.size, &window);
        KivoMascot *mascot = actor->mascot();
        mascot->setCoversBackdrop(c.covers);
        mascot->setLean(c.lean);
        // An offset that falls on neither the five-pixel stripes nor the seven-pixel lines, so
        // page pixels copied without it would not match.
        actor->move(13, 9);
        window.resize(actor->width() + 30, actor->height() + 24);
        window.show();
        run(clock, 1200ms); // past the one-shot motions and the lean
        PaintRegions regions;
        mascot->installEventFilter(&regions);
        const auto shown = [&] {
            // Reads what the window already shows. QWidget::grab() would paint the widgets afresh
            // and hide pixels left stale by a partial repaint.
            return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        int frames = 0, mismatches = 0;
        qint64 painted = 0;
        for (int step = 0; step < 375; ++step) {
            regions.listening = true;
            regions.regions.clear();
            run(clock, 16ms);
            regions.listening = false;
            // Steps that painted nothing are left out, so they neither lower the average area nor
            // count as compared frames.
            if (regions.regions.isEmpty())
                continue;
            ++frames;
            // A step can bring several paint events, each with a region of several rectangles, so
            // the area is the sum over all of them.
            for (const QRegion &r : regions.regions)
                for (const QRect &part : r)
                    painted += qint64(part.width()) * part.height();
            const QImage live = shown();
            // The partial result has been captured by now, so the whole repaint can be forced.
            // Listening is already off, which keeps this repaint out of the measured area.
            mascot->update();
            QCoreApplication::processEvents();
            if (shown() != live)
                ++mismatches;
        }
        EXPECT_GT(frames, 10);
        EXPECT_EQ(mismatches, 0) << "of " << frames << " frames";
        const double whole = double(mascot->width()) * mascot->height();
        // The average painted area per frame as a share of the whole. A mascot of 190 x 174 has
        // 33,060 pixels, so a limit of 0.75 asks for fewer than 24,795.
        EXPECT_LT(double(painted) / (frames * whole), c.mostShare);
    }
}

// A covering mascot over a page that paints all of itself keeps its patch opaque, copied under each
// frame, in an opaque window and in a see-through one: every frame shows what the same mascot
// see-through, with the page painted by Qt under it, shows at the same moment.
TEST_F(KivoMascotTest, ACoveringMascotShowsFrameByFrameWhatASeeThroughOneShows)
{
    ScopedMotionSettings motion(false);
    struct Case
    {
        const char *name;
        bool translucentWindow;
    };
    const Case cases[] = {
        { "opaque window", false },
        { "see-through window", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        struct Side
        {
            StripedPage window;
            MascotActor *actor = nullptr;
        };
        Side covering, seeThrough;
        for (Side *side : { &covering, &seeThrough }) {
            // Set before the window is first shown, since the attribute decides what kind of
            // surface the native window gets.
            if (c.translucentWindow)
                side->window.setAttribute(Qt::WA_TranslucentBackground);
            side->actor = new MascotActor(MascotExpression::working, 190, &side->window);
            side->actor->mascot()->setCoversBackdrop(side == &covering);
            side->actor->move(13, 9);
            side->window.resize(side->actor->width() + 30, side->actor->height() + 24);
            side->window.show();
        }
        // Both windows hang on the same manual clock and were shown without advancing it, so their
        // floats and loops stay in step and can be compared frame by frame.
        run(clock, 1200ms);
        const auto shown = [](QWidget &window) {
            return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        EXPECT_TRUE(covering.actor->mascot()->backdropIsOpaque());
        int frames = 0, mismatches = 0;
        for (int step = 0; step < 300; ++step) {
            const int before = covering.actor->mascot()->paintCount();
            run(clock, 16ms);
            // Only moments at which the covering mascot drew something are compared; the paint
            // count tells them apart without an event filter.
            if (covering.actor->mascot()->paintCount() == before)
                continue;
            ++frames;
            // Adds one per differing frame, however many pixels differ, so the failure message
            // counts frames.
            mismatches += test::differingPixels(shown(covering.window), shown(seeThrough.window)) != 0;
        }
        EXPECT_GT(frames, 20);
        EXPECT_EQ(mismatches, 0) << "of " << frames << " frames";
    }
}

} // namespace

namespace {

// The old drawing of a looping face's frame: the whole picture box, the face in its middle, scaled
// to the frame's size and blitted where the frame lands.
QImage wholeBoxFrame(const KivoMascot &mascot, MascotExpression face)
{
    const QSize pixels = mascot.size();
    const QPixmap picture = MascotPictures::scaled(face, pixels);
    QPixmap box(pixels);
    box.fill(Qt::transparent);
    {
        QPainter p(&box);
        // The picture keeps its proportions and may be smaller than the box on one side; the spare
        // room is split evenly, to half a pixel where it is odd. The painter's scope ends here so
        // that the box is complete before it is scaled.
        p.drawPixmap(QPointF((pixels.width() - picture.width()) / 2.0, (pixels.height() - picture.height()) / 2.0), picture);
    }
    const QRectF r = mascot.frameRect();
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The whole box is scaled, clear margins included, and placed at the corner given by
    // frameRect(), so the result depends on the mascot's current moment and has to be made before
    // the clock moves on.
    p.drawPixmap(r.topLeft(), box.scaled(r.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return img;
}

// A looping face keeps of each size only the visible pixels of its picture, and draws what the
// whole picture box drew, pixel for pixel.
TEST_F(KivoMascotTest, ALoopingFaceKeepsItsVisiblePixelsAndDrawsWhatItsWholeBoxDrew)
{
    ScopedMotionSettings motion(false);
    for (const auto &[face, size] : { std::pair { MascotExpression(MascotExpression::working), 190.0 },
             std::pair { MascotExpression(MascotExpression::night), 104.0 } }) {
        SCOPED_TRACE(face.name().toStdString());
        MascotActor actor(face, size);
        actor.show();
        run(clock, 1200ms);
        KivoMascot *mascot = actor.mascot();
        int scaledFrames = 0, differing = 0;
        for (int step = 0; step < 150; ++step) {
            run(clock, 16ms);
            // At full size nothing is scaled, so such a frame says nothing about the cropped
            // copies; only the other frames are compared.
            if (mascot->frameRect().size() == QSizeF(mascot->size()))
                continue;
            ++scaledFrames;
            QImage drawn(mascot->size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            // Empty flags leave out the window background and the children, so only the mascot's
            // own drawing lands on the transparent image, as in the reference.
            mascot->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
            differing += drawn != wholeBoxFrame(*mascot, face);
        }
        EXPECT_GT(scaledFrames, 10);
        EXPECT_EQ(differing, 0) << "of " << scaledFrames << " frames";
        // What the kept frames would take as whole boxes, at four bytes per pixel: 132,240 bytes
        // for each one of 190 x 174. The cropped ones must average under three quarters of that,
        // 99,180 bytes.
        const qsizetype boxes = qsizetype(mascot->width()) * mascot->height() * 4 * mascot->keptFrameCount();
        EXPECT_LT(mascot->keptFrameBytes(), boxes * 3 / 4) << mascot->keptFrameCount() << " frames kept";
    }
}

} // namespace

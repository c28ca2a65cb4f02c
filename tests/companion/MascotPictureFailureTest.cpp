// A picture file that is missing or broken is reported once and drawn without, however often the
// views that show it are painted.
#include "core/async/ManualScheduler.h"
#include "core/motion/MotionSettings.h"
#include "core/platform/AssetPaths.h"
#include "core/platform/DesktopTrayService.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/companion/presentation/MascotActor.h"
#include "features/companion/presentation/MascotPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// What is said while it lives: the toolkit's messages, and the lines written straight to stderr
// (libpng writes its errors there itself).
class Complaints
{
public:
    // One instance at a time: the toolkit holds a single message handler, and the list it fills is
    // shared by the whole class, so it is emptied first.
    Complaints()
    {
        messages().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            messages() << m;
        });
        // Text still buffered from before belongs to the real stderr, so it is pushed out before
        // the descriptor is swapped.
        std::fflush(stderr);
        // A duplicate of the real stderr is kept, since dup2 below closes descriptor 2 before
        // pointing it at the temporary file.
        m_stderr = dup(STDERR_FILENO);
        m_file.open();
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~Complaints() { restore(); }

    // Stops listening; the toolkit's messages and the stderr lines said meanwhile.
    std::pair<QStringList, QStringList> take()
    {
        // Descriptor 2 shares its file offset with m_file, so the redirection has to end before
        // the seek; otherwise later writes would land at the start of the file.
        restore();
        m_file.seek(0);
        QStringList lines = QString::fromLocal8Bit(m_file.readAll()).split('\n', Qt::SkipEmptyParts);
        return { messages(), lines };
    }

private:
    // The handler is a plain function pointer and its lambda can capture nothing, so the list is
    // static rather than a field.
    static QStringList &messages()
    {
        static QStringList said;
        return said;
    }
    void restore()
    {
        // A negative descriptor means there is nothing left to undo. This lets the destructor
        // follow take() without closing or reinstalling anything twice.
        if (m_stderr < 0)
            return;
        // Buffered text has to leave while descriptor 2 is still the temporary file, or it would
        // miss the capture and appear on the real stderr.
        std::fflush(stderr);
        dup2(m_stderr, STDERR_FILENO);
        close(m_stderr);
        m_stderr = -1;
        qInstallMessageHandler(m_previous);
    }

    QtMessageHandler m_previous = nullptr;
    QTemporaryFile m_file;
    int m_stderr = -1;
};

// A copy of the asset folder for one test, named by KIVO_ASSET_DIR while it lives.
class AssetCopy
{
public:
    AssetCopy() : m_saved(qgetenv("KIVO_ASSET_DIR"))
    {
        // The source folder is asked for before the variable changes; afterwards the same call
        // would name the copy.
        const QString from = AssetPaths::directory();
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Cutting the source folder's length off keeps the relative part: with "/a/assets",
            // the file "/a/assets/tray/tray.png" becomes "/tray/tray.png" under the temporary
            // folder.
            const QString to = m_dir.path() + file.mid(from.size());
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(file, to);
        }
        qputenv("KIVO_ASSET_DIR", m_dir.path().toLocal8Bit());
    }
    ~AssetCopy() { qputenv("KIVO_ASSET_DIR", m_saved); }

    QString path(const QString &asset) const { return AssetPaths::resolve(asset); }

private:
    QByteArray m_saved;
    QTemporaryDir m_dir;
};

enum class Damage { missing, empty, truncated, notAPicture };

// Returns void because the fatal assertions need it; a failed one leaves this helper but not the
// test that called it.
void damage(const QString &file, Damage how)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The beginning is read before the truncating reopen wipes it. For Damage::empty neither write
    // below runs, which leaves a file of zero bytes.
    const QByteArray start = f.read(300);
    f.close();
    if (how == Damage::missing) {
        ASSERT_TRUE(QFile::remove(file));
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (how == Damage::truncated)
        f.write(start);
    else if (how == Damage::notAPicture)
        f.write("not a picture\n");
}

// Counts the entries that contain the part, not its occurrences: an entry naming it twice still
// counts as one.
int countWith(const QStringList &lines, const QString &part)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(part); }));
}

const QString warningText = QStringLiteral("no se pudo leer la imagen");

class MascotPictureFailure : public ::testing::Test
{
protected:
    // Declared before the scope that refers to it, so it is built first and destroyed last.
    ManualScheduler clock;
    ScopedScheduler scoped { clock };
    ScopedMotionSettings motion { false };

    // Paints the widget `frames` times as time moves by one frame each.
    void paintFrames(QWidget &widget, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            clock.advance(16ms);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            (void)widget.grab();
        }
        // Work handed to the pool may still be reading pictures; waiting for it keeps a late
        // message from falling outside the capture.
        QThreadPool::globalInstance()->waitForDone();
    }
};

TEST_F(MascotPictureFailure, ABrokenFaceIsReadOnceReportedOnceAndDrawnWithout)
{
    struct Case
    {
        const char *name;
        Damage damage;
        bool looping; // an actor whose face loops draws it in several sizes
    };
    const Case cases[] = {
        { "missing", Damage::missing, false },
        { "empty", Damage::empty, false },
        { "truncated", Damage::truncated, false },
        { "not a picture", Damage::notAPicture, false },
        { "missing, looping", Damage::missing, true },
        { "truncated, looping", Damage::truncated, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AssetCopy assets;
        const MascotExpression face = c.looping ? MascotExpression::thinking : MascotExpression::calm;
        const QString file = assets.path(face.asset());
        damage(file, c.damage);
        // A sound picture cached by an earlier case would otherwise be shown, and the damaged file
        // never read.
        QPixmapCache::clear();

        Complaints complaints;
        MascotActor actor(face, 93);
        actor.show();
        paintFrames(actor, 120);
        // Leaving the broken face and coming back gives it a second chance to be read and
        // reported, which the single message below rules out.
        actor.mascot()->setExpression(MascotExpression::happy);
        paintFrames(actor, 30);
        actor.mascot()->setExpression(face);
        paintFrames(actor, 30);
        const auto [messages, lines] = complaints.take();

        EXPECT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_EQ(countWith(messages, warningText), 1);
        // Each case has its own temporary folder, so the path ties the warning to this case's
        // file.
        EXPECT_EQ(countWith(messages, file), 1) << "the warning names the file";
        // At most one rather than exactly one: a missing file, for instance, gives libpng nothing
        // to complain about.
        EXPECT_LE(countWith(lines, "libpng"), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(MascotPictures::scaled(face, QSize(93, 85)).isNull());
        EXPECT_FALSE(MascotPictures::scaled(MascotExpression::happy, QSize(93, 85)).isNull())
            << "the other faces still show";
    }
}

// A broken copy decoded ahead of time is passed over for the face's own file, once.
TEST_F(MascotPictureFailure, ABrokenPreScaledFaceFallsBackToItsFile)
{
    AssetCopy assets;
    const QString face = assets.path(MascotExpression(MascotExpression::happy).asset());
    const QString sized = MascotPictures::sizedPath(face, QSize(124, 114));
    ASSERT_TRUE(QFileInfo::exists(sized));
    damage(sized, Damage::truncated);
    QPixmapCache::clear();

    Complaints complaints;
    for (int i = 0; i < 30; ++i) {
        QPixmapCache::clear(); // as the cache may drop it at any frame
        EXPECT_FALSE(MascotPictures::scaled(MascotExpression::happy, QSize(124, 114)).isNull());
    }
    // Thirty rounds with an emptied cache have to end in one message, so the knowledge that the
    // copy is broken must outlive the cache.
    const auto [messages, lines] = complaints.take();
    EXPECT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_EQ(countWith(messages, sized), 1);
    EXPECT_LE(countWith(lines, "libpng"), 1) << lines.join('\n').toStdString();
}

TEST_F(MascotPictureFailure, AMissingTrayPictureIsReportedOnce)
{
    AssetCopy assets;
    const QString file = assets.path(QStringLiteral("assets/tray/tray.png"));
    damage(file, Damage::missing);
    Complaints complaints;
    // An icon without sizes holds no picture. Asking three times shows that the failure is not
    // reported anew for each request.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(trayPicture().availableSizes().isEmpty());
    const auto [messages, lines] = complaints.take();
    EXPECT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_EQ(countWith(messages, file), 1);
    EXPECT_EQ(countWith(lines, "libpng"), 0) << lines.join('\n').toStdString();
}

} // namespace

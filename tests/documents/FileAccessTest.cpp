// File access over scripted dialogs: the image flag on every way out of a pick, what is read and
// written, the safe proposed name, and writes that never leave a half-written file behind; then the
// real dialogs, offscreen.
#include "Await.h"
#include "FakeFileDialogs.h"
#include "UserFileFaults.h"

#include "core/async/Launch.h"
#include "core/platform/FileAccess.h"
#include "core/platform/ImagePickerFlag.h"
#include "core/platform/PlatformFailure.h"
#include "core/platform/SafeFileName.h"
#include "core/platform/SpoolFile.h"
#include "core/platform/SystemFileAccess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <coroutine>
#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// Fills a buffer with values that repeat every 251 bytes. That length is prime, so blocks of a
// power of two do not line up with it, and a lost or swapped block is noticed. The seed shifts all
// the values, which lets a test tell the old content from the new; the sum simply wraps when it is
// cast to a char.
QByteArray pattern(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 % 251);
    return bytes;
}

// The file is closed on return, so its bytes are on disk for whatever reads it next. A failed
// assertion ends this helper but not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that
// expects no content has to check separately that the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Joins the real file access to scripted dialogs: a test queues or gives the dialog's answer,
// awaits the call, and then looks at the request that was made and at the files in a temporary
// folder of its own.
class FileAccessTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    // Built from dialogs, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    SystemFileAccess files { dialogs };
    QTemporaryDir dir;

    QString at(const QString &name) const { return dir.filePath(name); }
    // The folder's entries apart from the given ones: what a failed write would leave.
    QStringList leftovers(const QStringList &expected) const
    {
        QStringList out;
        for (const QString &e : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (!expected.contains(e))
                out << e;
        return out;
    }
};

TEST(SafeFileName, ReducesAProposedNameToABareOne)
{
    const QString long250 = QString(250, QLatin1Char('a'));
    // The limit is 200 characters and the extension survives the cut: 250 letters with ".xlsx"
    // keep 195 + 5, and 198 letters with ".pdf" keep 196 + 4. In the last row the cut at 196
    // leaves 190 letters and six blanks, and the blanks are then dropped. Reserved device names
    // get an underscore whatever their case or extension, but COM0 and LPT10 are not among them.
    const struct
    {
        QString proposed;
        // Where nothing usable remains, as for dots, blanks or forbidden characters alone, the
        // fixed name "documento" is expected instead of an empty one.
        QString expected;
    } table[] = {
        { "informe.pdf", "informe.pdf" },
        { "exportes/marzo/proveedores.csv", "proveedores.csv" },
        { "../../.bashrc", "bashrc" },
        { "C:\\Windows\\x.dll", "x.dll" },
        { "a/b\\c.txt", "c.txt" },
        { "dir\\", "documento" },
        { "in<f>o:r\"m|e?*.pdf", "informe.pdf" },
        { QStringLiteral("tab\there\x01\x7f.txt"), "tabhere.txt" },
        { QStringLiteral("fin\u0085.txt"), "fin.txt" }, // a C1 control
        { "...oculto", "oculto" },
        { "  nota.md  ", "nota.md" },
        { "cuenta.pdf...", "cuenta.pdf" },
        { " . . nombre . . ", "nombre" },
        { "CON", "_CON" },
        { "con.txt", "_con.txt" },
        { "Nul.tar.gz", "_Nul.tar.gz" },
        { "COM1", "_COM1" },
        { "lpt9.csv", "_lpt9.csv" },
        { "COM0.txt", "COM0.txt" },
        { "LPT10.txt", "LPT10.txt" },
        { "CONSOLA.txt", "CONSOLA.txt" },
        { "aux .pdf", "_aux .pdf" },
        { "", "documento" },
        { "...", "documento" },
        { "  ", "documento" },
        { "<>:\"|?*", "documento" },
        { "canción ñandú.docx", "canción ñandú.docx" },
        { long250 + ".xlsx", QString(195, QLatin1Char('a')) + ".xlsx" },
        { long250, QString(200, QLatin1Char('a')) },
        { QString(198, QLatin1Char('a')) + ".pdf", QString(196, QLatin1Char('a')) + ".pdf" },
        // Counted in characters: a character outside the basic plane is never split.
        { QString(199, QLatin1Char('a')) + QStringLiteral("\U0001F600\U0001F600"),
            QString(199, QLatin1Char('a')) + QStringLiteral("\U0001F600") },
        // A cut that ends in blanks or dots before the extension is trimmed again.
        { QString(190, QLatin1Char('a')) + QString(20, QLatin1Char(' ')) + "b.pdf", QString(190, QLatin1Char('a')) + ".pdf" },
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.proposed.toStdString());
        const QString got = safeFileName(row.proposed);
        EXPECT_EQ(got, row.expected);
        // Counted in code points, because QString::size() counts UTF-16 units: 199 letters and one
        // emoji are 200 characters but 201 units, and would wrongly fail.
        EXPECT_LE(got.toStdU32String().size(), 200u);
    }
}

TEST_F(FileAccessTest, APickYieldsTheBareNameAndEveryByteWithoutTheImageFlag)
{
    // Three full chunks and 17 bytes more, so the read has to go round several times and handle a
    // short last piece.
    const QByteArray bytes = pattern(3 * SystemFileAccess::chunkSize + 17, 'd');
    writeFile(at("Informe final.v2.pdf"), bytes);
    dialogs->enqueue(FakeFileDialogs::chosen(at("Informe final.v2.pdf")));
    const auto picked = await(files.pick());
    ASSERT_TRUE(picked);
    // A name with blanks and two dots comes back whole, without its folder.
    EXPECT_EQ(picked->name, QStringLiteral("Informe final.v2.pdf"));
    EXPECT_EQ(picked->bytes, bytes);
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_FALSE(dialogs->requests[0].save);
    EXPECT_EQ(dialogs->requests[0].nameFilter, QStringLiteral("Documentos (*.pdf *.docx *.xlsx *.csv *.txt *.md)"));
    EXPECT_FALSE(dialogs->requests[0].imageFlag);

    dialogs->enqueue(FakeFileDialogs::cancelled());
    // A cancelled pick is an empty result and not an exception.
    EXPECT_FALSE(await(files.pick()));
    EXPECT_FALSE(imagePickerOpen());
}

TEST_F(FileAccessTest, TheImageFlagIsHeldFromTheRequestUntilTheFileIsRead)
{
    const QByteArray bytes = pattern(2 * SystemFileAccess::chunkSize, 'p');
    writeFile(at("foto.png"), bytes);
    ASSERT_FALSE(imagePickerOpen());

    // The outer optional tells whether the coroutine has finished, the inner one whether a file
    // was picked. Both are needed, because a cancelled pick is also a finished one.
    std::optional<std::optional<PickedFile>> result;
    // Started without awaiting it, so that the test can look at the flag while the dialog is open.
    // The coroutine runs on the spot up to its first wait, and the dialog is therefore already
    // there on the next line.
    launch([&]() -> QCoro::Task<> { result = co_await files.pickImage(); });
    ASSERT_TRUE(dialogs->dialogOpen());
    // The request recorded the flag as it stood when the dialog was asked for, which a check made
    // afterwards could not prove.
    EXPECT_TRUE(dialogs->requests.back().imageFlag) << "raised before the dialog is asked for";
    EXPECT_EQ(dialogs->requests.back().nameFilter, QStringLiteral("Imágenes (*.png *.jpg *.jpeg)"));
    EXPECT_TRUE(imagePickerOpen());

    ASSERT_TRUE(dialogs->answer(FakeFileDialogs::chosen(at("foto.png"))));
    // A read that already finished on its thread resumes the pick at once; otherwise it is pending.
    if (!result.has_value()) {
        EXPECT_TRUE(imagePickerOpen()) << "still up while the picked file is read";
    }
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    // The flag is lowered by the time the result reaches the caller, so code that runs after the
    // pick no longer sees it.
    EXPECT_FALSE(imagePickerOpen());
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->name, QStringLiteral("foto.png"));
    EXPECT_EQ((*result)->bytes, bytes);
}

TEST_F(FileAccessTest, TheImageFlagIsClearedOnCancelAndOnEveryFailureWhichStillReachesTheCaller)
{
    // Cancelled.
    dialogs->enqueue(FakeFileDialogs::cancelled());
    EXPECT_FALSE(await(files.pickImage()));
    EXPECT_TRUE(dialogs->requests.back().imageFlag);
    EXPECT_FALSE(imagePickerOpen());

    // The dialog itself failed: the very same failure arrives.
    struct DialogBroke : std::runtime_error
    {
        DialogBroke() : std::runtime_error("no portal") { }
    };
    dialogs->enqueue(FakeFileDialogs::failed(std::make_exception_ptr(DialogBroke())));
    EXPECT_THROW(await(files.pickImage()), DialogBroke);
    EXPECT_FALSE(imagePickerOpen());

    // The picked file cannot be read (gone, or a folder).
    dialogs->enqueue(FakeFileDialogs::chosen(at("borrada.png")));
    // The name was chosen but no such file exists, so the failure comes from the read after the
    // dialog, while the flag is still raised.
    EXPECT_THROW(await(files.pickImage()), PlatformFailure);
    EXPECT_FALSE(imagePickerOpen());
    // A folder exists but cannot be read as a file; it has to end in the same kind of failure.
    dialogs->enqueue(FakeFileDialogs::chosen(dir.path()));
    EXPECT_THROW(await(files.pickImage()), PlatformFailure);
    EXPECT_FALSE(imagePickerOpen());

    // The document dialog and the save dialog never raise it.
    dialogs->enqueue(FakeFileDialogs::cancelled());
    await(files.pick());
    dialogs->enqueue(FakeFileDialogs::cancelled());
    await(files.save(QStringLiteral("a.txt"), QByteArray("x")));
    // The last two requests are the document pick and the save, in that order, so the pick is the
    // one before the last.
    EXPECT_FALSE(dialogs->requests[dialogs->requests.size() - 2].imageFlag);
    EXPECT_FALSE(dialogs->requests.back().imageFlag);
}

// A coroutine whose frame the test destroys while it is suspended.
struct Abandoned
{
    struct promise_type
    {
        Abandoned get_return_object() { return Abandoned { std::coroutine_handle<promise_type>::from_promise(*this) }; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() { }
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

TEST(ImagePickerFlag, IsClearedWhenTheCoroutineHoldingItGoes)
{
    // The lambda captures nothing, so it does not matter that it is gone while its coroutine still
    // waits. The flag lives in the coroutine's frame.
    Abandoned c = []() -> Abandoned {
        const ImagePickerFlag flag;
        co_await std::suspend_always {};
    }();
    EXPECT_TRUE(imagePickerOpen());
    // Destroying the suspended frame runs the destructors of its locals, and the flag's destructor
    // is what lowers it. Without that, an abandoned pick would leave it raised.
    c.handle.destroy();
    EXPECT_FALSE(imagePickerOpen());

    // Two holders: the first to end does not lower the other's flag.
    auto first = std::make_unique<ImagePickerFlag>();
    ImagePickerFlag second;
    first.reset();
    EXPECT_TRUE(imagePickerOpen());
    // Called twice on purpose: the second call must change nothing, and the destructor that runs
    // later has to cope with a flag already released.
    second.release();
    second.release();
    EXPECT_FALSE(imagePickerOpen());
}

TEST_F(FileAccessTest, ASaveProposesTheSafeNameAndReplacesALongerFileWithExactlyTheNewBytes)
{
    // The old file is five chunks long and the new content one chunk and three bytes, so old bytes
    // left after the new end would show in the comparison. The different seeds keep the two
    // contents apart.
    writeFile(at("proveedores.csv"), pattern(5 * SystemFileAccess::chunkSize, 'o'));
    QByteArray bytes = pattern(SystemFileAccess::chunkSize + 3, 'n');
    // QByteArray shares its data until one copy is changed. The fill below detaches the test's own
    // variable, while this copy and the one captured by the coroutine keep the original bytes.
    const QByteArray sent = bytes;

    std::optional<std::optional<QString>> result;
    launch([&, bytes]() -> QCoro::Task<> { result = co_await files.save(QStringLiteral("exportes/marzo/proveedores.csv"), bytes); });
    ASSERT_TRUE(dialogs->dialogOpen());
    EXPECT_TRUE(dialogs->requests.back().save);
    // The folders of the proposed name are dropped before the dialog sees it.
    EXPECT_EQ(dialogs->requests.back().proposedName, QStringLiteral("proveedores.csv"));
    bytes.fill('z'); // the caller's later change does not reach the file
    ASSERT_TRUE(dialogs->answer(FakeFileDialogs::chosen(at("proveedores.csv"))));
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, at("proveedores.csv"));
    EXPECT_EQ(readFile(at("proveedores.csv")), sent);
    EXPECT_TRUE(leftovers({ "proveedores.csv" }).isEmpty()) << leftovers({ "proveedores.csv" }).join(", ").toStdString();

    // An empty content makes an empty file.
    dialogs->enqueue(FakeFileDialogs::chosen(at("proveedores.csv")));
    await(files.save(QStringLiteral("p.csv"), QByteArray()));
    EXPECT_TRUE(QFileInfo::exists(at("proveedores.csv")));
    // Existence and size are checked instead of the content, because readFile() returns the same
    // for an empty file and for a missing one.
    EXPECT_EQ(QFileInfo(at("proveedores.csv")).size(), 0);
}

TEST_F(FileAccessTest, CancellingTheSaveDialogWritesNothing)
{
    dialogs->enqueue(FakeFileDialogs::cancelled());
    // The empty result is how the caller learns of the cancellation; no path comes back and
    // nothing is thrown.
    EXPECT_FALSE(await(files.save(QStringLiteral("nota.md"), QByteArray("# hola"))));
    EXPECT_TRUE(leftovers({}).isEmpty());
}

TEST_F(FileAccessTest, ASpoolIsCopiedInChunksAndOnlyAFinishedOneIsSaved)
{
    const QByteArray bytes = pattern(3 * SystemFileAccess::chunkSize + 5, 's');
    // Nothing is written and finish() has not been called, so the save below must refuse it.
    auto spool = SpoolFile::create();
    EXPECT_THROW(await(files.save(QStringLiteral("x.pdf"), std::shared_ptr<const SpoolFile>(spool))), PlatformFailure);
    EXPECT_TRUE(dialogs->requests.empty()) << "no dialog for a download still under way";

    ASSERT_EQ(spool->device()->write(bytes), bytes.size());
    // Marks the content as complete. A spool that was only written to is still treated as a
    // download under way.
    spool->finish();
    EXPECT_EQ(spool->size(), bytes.size());
    dialogs->enqueue(FakeFileDialogs::chosen(at("informe.pdf")));
    // The backslashes of a Windows path count as separators too, so only the last part is
    // proposed.
    EXPECT_EQ(await(files.save(QStringLiteral("C:\\x\\informe.pdf"), std::shared_ptr<const SpoolFile>(spool))), at("informe.pdf"));
    EXPECT_EQ(dialogs->requests.back().proposedName, QStringLiteral("informe.pdf"));
    EXPECT_EQ(readFile(at("informe.pdf")), bytes);

    // Taken now, since the spool cannot be asked for its path once it has been released.
    const QString spoolPath = spool->path();
    EXPECT_TRUE(QFileInfo::exists(spoolPath));
    // This was the last reference, as the const copy passed to save() ended with that statement.
    // The file is deleted with the object, so no caller has to clean up.
    spool.reset();
    EXPECT_FALSE(QFileInfo::exists(spoolPath)) << "the spool goes with its last owner";
}

// Where the spool and the chosen place share a file system, the spool's file gets the chosen name
// without a copy: the old file's permissions stay, a new one gets the usual ones, nothing is left
// beside it, and the saved file outlives the spool.
TEST_F(FileAccessTest, ASpoolPutInPlaceKeepsPermissionsAndOutlivesTheSpool)
{
    const QByteArray bytes = pattern(2 * SystemFileAccess::chunkSize + 3, 'k');
    writeFile(at("viejo.pdf"), pattern(5 * SystemFileAccess::chunkSize, 'o'));
    // Read and write for the owner and read for the group, or 0640. The user flags are included
    // because Qt on Unix reports them along with the owner's for the current user, and the
    // comparison at the end is for equality.
    const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(at("viejo.pdf"), kept));
    // The first name exists already with its own permissions, the second does not exist, so the
    // two passes cover replacing a file and creating one.
    for (const char *name : { "viejo.pdf", "nuevo.pdf" }) {
        SCOPED_TRACE(name);
        auto spool = SpoolFile::create();
        ASSERT_EQ(spool->device()->write(bytes), bytes.size());
        spool->finish();
        dialogs->enqueue(FakeFileDialogs::chosen(at(name)));
        EXPECT_EQ(await(files.save(QStringLiteral("x.pdf"), std::shared_ptr<const SpoolFile>(spool))), at(name));
        // Released before the file is read, so a saved file that still depended on the spool would
        // be missing here.
        spool.reset();
        EXPECT_EQ(readFile(at(name)), bytes);
        EXPECT_TRUE(leftovers({ "viejo.pdf", "nuevo.pdf" }).isEmpty())
            << leftovers({ "viejo.pdf", "nuevo.pdf" }).join(", ").toStdString();
    }
    EXPECT_EQ(QFileInfo(at("viejo.pdf")).permissions(), kept);
    // A private temporary file is usually readable by its owner alone. Reading by others shows
    // that the new file did not simply keep such permissions.
    EXPECT_TRUE(QFileInfo(at("nuevo.pdf")).permissions().testFlag(QFileDevice::ReadOther));
    EXPECT_TRUE(QFileInfo(at("nuevo.pdf")).permissions().testFlag(QFileDevice::WriteOwner));
}

TEST_F(FileAccessTest, AWriteThatFailsHalfWayLeavesTheOldFileByteForByte)
{
    const QByteArray old = pattern(200 * 1024, 'v');
    writeFile(at("precios.xlsx"), old);
    // Must be larger than the limit set below, or the save would succeed; the old file of 200 KiB
    // stays well under it.
    const QByteArray bytes = pattern(4 * SystemFileAccess::chunkSize, 'w');

    // A file-size limit binds every user, root too; past it a write fails instead of raising SIGXFSZ.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // 1.5 MiB. Only the soft limit is lowered: the hard one stays as it was, so the old value can
    // be restored without special rights.
    limited.rlim_cur = 1536 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    dialogs->enqueue(FakeFileDialogs::chosen(at("precios.xlsx")));
    bool failed = false;
    // The outcome goes into a variable instead of being checked on the spot, so that the limit is
    // lifted first. It applies to the whole process, including anything the test runner writes to
    // a file.
    try {
        await(files.save(QStringLiteral("precios.xlsx"), bytes));
    } catch (const PlatformFailure &) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(failed) << "the failure reaches the caller";
    EXPECT_EQ(readFile(at("precios.xlsx")), old);
    EXPECT_TRUE(leftovers({ "precios.xlsx" }).isEmpty()) << leftovers({ "precios.xlsx" }).join(", ").toStdString();
}

// A document small enough to sit in the write buffer until the end: a full disk still fails the
// save and keeps the old file.
TEST_F(FileAccessTest, ASmallDocumentOnAFullDiskKeepsTheOldFile)
{
    const QString folder = at("full");
    ASSERT_TRUE(QDir().mkpath(folder));
    FullDisk disk(folder);
    // Written while there is still room; the disk is filled only afterwards, so the old file is
    // complete before the save is tried.
    writeFile(folder + "/nota.md", "antes");
    disk.fill();
    dialogs->enqueue(FakeFileDialogs::chosen(folder + "/nota.md"));
    bool failed = false;
    try {
        await(files.save(QStringLiteral("nota.md"), QByteArray("después, algo más largo")));
    } catch (const PlatformFailure &) {
        failed = true;
    }
    // Space is given back before the checks, which then do not run on a full disk.
    disk.drain();
    EXPECT_TRUE(failed) << "the failure reaches the caller";
    // The expected text has the kind of entry in front of the content, so it also shows that the
    // name still belongs to an ordinary file.
    EXPECT_EQ(onDisk(folder + "/nota.md"), QByteArray("file:antes"));
    EXPECT_EQ(entriesOf(folder), QStringList { QStringLiteral("nota.md") });
}

// A pipe picked (or one swapped in for the file) fails the pick at once instead of holding it.
TEST_F(FileAccessTest, APickedPipeFailsAtOnce)
{
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does so here. The watchdog tells a pick that failed by itself from one that got stuck.
    putOddFile(OddFile::fifo, at("tubo.pdf"), {});
    PipeWatchdog watchdog(at("tubo.pdf"));
    dialogs->enqueue(FakeFileDialogs::chosen(at("tubo.pdf")));
    EXPECT_THROW(await(files.pick()), PlatformFailure);
    EXPECT_FALSE(watchdog.fired()) << "blocked on the pipe";
}

TEST_F(FileAccessTest, APlaceThatCannotBeWrittenFailsAsAPlatformFailure)
{
    // The parent folders are missing, so there is nowhere to put the file. The second case names a
    // folder, which cannot be replaced by a document. Both reach the caller as the same type of
    // failure.
    dialogs->enqueue(FakeFileDialogs::chosen(at("no/existe/nota.md")));
    EXPECT_THROW(await(files.save(QStringLiteral("nota.md"), QByteArray("x"))), PlatformFailure);
    dialogs->enqueue(FakeFileDialogs::chosen(dir.path())); // a folder
    EXPECT_THROW(await(files.save(QStringLiteral("nota.md"), QByteArray("x"))), PlatformFailure);
}

// The real dialogs, offscreen: one name filter, a single existing file, the proposed name with no
// type groups and the overwrite question left on; a dialog that goes counts as cancelled.
QFileDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

TEST_F(FileAccessTest, TheSystemDialogsAskForOneFileAndEndEvenWhenTheyGo)
{
    writeFile(at("nota.md"), "# hola");
    // Built without scripted dialogs, so this one opens the real ones.
    SystemFileAccess real;

    std::optional<std::optional<PickedFile>> picked;
    launch([&]() -> QCoro::Task<> { picked = co_await real.pick(); });
    ASSERT_TRUE(spinUntil([] { return openDialog() != nullptr; }));
    QFileDialog *d = openDialog();
    EXPECT_EQ(d->nameFilters(), QStringList { QStringLiteral("Documentos (*.pdf *.docx *.xlsx *.csv *.txt *.md)") });
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(d->isModal());
    d->selectFile(at("nota.md"));
    // QFileDialog declares accept() as protected, while in QDialog it is public. The call goes
    // through the base but is virtual, so the file dialog's own version still runs.
    static_cast<QDialog *>(d)->accept();
    ASSERT_TRUE(spinUntil([&] { return picked.has_value(); }));
    ASSERT_TRUE(*picked);
    EXPECT_EQ((*picked)->name, QStringLiteral("nota.md"));
    EXPECT_EQ((*picked)->bytes, QByteArray("# hola"));
    // Lets the first dialog finish going away before the next one is looked for.
    drainEvents();

    std::optional<std::optional<QString>> saved;
    launch([&]() -> QCoro::Task<> { saved = co_await real.save(QStringLiteral("../informe.pdf"), QByteArray("%PDF")); });
    ASSERT_TRUE(spinUntil([] { return openDialog() != nullptr; }));
    d = openDialog();
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
    // The save dialog must not offer a filter for the file's type, not even for a name that ends
    // in .pdf.
    EXPECT_FALSE(d->nameFilters().join(QString()).contains(QLatin1String("pdf")));
    // Moves the dialog to the test's folder; the proposed name has to remain selected there,
    // without the "../" it came with.
    d->setDirectory(dir.path());
    ASSERT_FALSE(d->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(d->selectedFiles().first()).fileName(), QStringLiteral("informe.pdf"));
    d->reject();
    ASSERT_TRUE(spinUntil([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved);

    std::optional<std::optional<PickedFile>> gone;
    launch([&]() -> QCoro::Task<> { gone = co_await real.pickImage(); });
    ASSERT_TRUE(spinUntil([] { return openDialog() != nullptr; }));
    EXPECT_EQ(openDialog()->nameFilters(), QStringList { QStringLiteral("Imágenes (*.png *.jpg *.jpeg)") });
    EXPECT_TRUE(imagePickerOpen());
    // Destroyed with no answer given, neither accepted nor rejected. The waiting pick must still
    // end, as a cancelled one, and lower the flag; otherwise the coroutine would wait forever with
    // the flag raised.
    delete openDialog(); // its window went
    ASSERT_TRUE(spinUntil([&] { return gone.has_value(); }));
    EXPECT_FALSE(*gone);
    EXPECT_FALSE(imagePickerOpen());
}

} // namespace

// The single-instance lock lives only in a folder that is the user's own: a folder others can
// write in is passed over, and with no usable folder the client starts without the lock.
#include "Await.h"

#include "core/platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace kivo;

namespace {

// Checks where the single-instance lock may live, using real folders with chosen permissions below
// a temporary root. The folder choice is tested alone through an ordered list of candidates, and
// then through acquire, where the lock and socket files show which folder was taken. Two instances
// in one process stand for two launches, so the first must stay alive while the second tries.
constexpr QFileDevice::Permissions ownerOnly
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions everyone = ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

class SingleInstanceFolder : public ::testing::Test
{
protected:
    // A folder below the test's own, with these permissions.
    QString folder(const QString &name, QFileDevice::Permissions permissions = ownerOnly)
    {
        const QString path = root.path() + '/' + name;
        EXPECT_TRUE(QDir().mkpath(path));
        // Set after creation because the process umask can take bits away from a new folder.
        // Without this the shared folder might not be writable by others at all.
        EXPECT_TRUE(QFile::setPermissions(path, permissions));
        return path;
    }
    QTemporaryDir root;
};

TEST_F(SingleInstanceFolder, OnlyAFolderOfTheUsersOwnIsTaken)
{
    const QString own = folder("own");
    const QString shared = folder("shared", everyone);
    const QString groupWritable = folder("group", ownerOnly | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    const QString linkToShared = root.path() + "/link";
    // The link sits in a private folder but leads to a shared one, so it must be judged by its
    // target.
    ASSERT_TRUE(QFile::link(shared, linkToShared));
    const QString plainFile = root.path() + "/file";
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString othersFolder;
    // Only root can give a folder away. For other users the path stays empty, and the last case
    // then checks that a blank candidate is passed over. The folder keeps owner-only permissions,
    // so ownership alone rules it out.
    if (geteuid() == 0) {
        othersFolder = folder("others");
        ASSERT_EQ(chown(QFile::encodeName(othersFolder).constData(), 65534, 65534), 0);
    }

    // Order matters: the first usable candidate wins, and unusable ones before it are skipped
    // without an error. No value means that none was usable, which also holds for an empty list.
    const struct
    {
        const char *name;
        QStringList candidates;
        std::optional<QString> chosen;
    } cases[] = {
        { "the first own folder", { own, shared }, own },
        { "a folder others can write in is passed over", { shared, own }, own },
        { "so is one the group can write in", { groupWritable, own }, own },
        { "and a link to one", { linkToShared, own }, own },
        { "a missing folder is made", { QString(), own + "/new/KivoBot" }, own + "/new/KivoBot" },
        { "a file is no folder", { plainFile, own }, own },
        { "none usable", { QString(), shared, groupWritable, plainFile }, std::nullopt },
        { "none at all", {}, std::nullopt },
        { "another user's folder", { othersFolder, own }, own },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(SingleInstance::privateFolder(tc.candidates), tc.chosen);
    }
    // The parent folder was missing too, so the choice creates the whole path and does not merely
    // name it.
    EXPECT_TRUE(QFile::exists(own + "/new/KivoBot"));
}

TEST_F(SingleInstanceFolder, TheLockAndSocketGoIntoTheChosenFolder)
{
    const QString own = folder("own");
    // The shared folder comes first, so finding the files in the other one proves that it was
    // passed over.
    const QStringList candidates { folder("shared", everyone), own };
    int opened = 0;
    SingleInstance first(candidates);
    ASSERT_TRUE(first.acquire());
    first.onOpen([&] { ++opened; });
    EXPECT_TRUE(QFile::exists(own + "/kivo-runner.lock"));
    EXPECT_TRUE(QFile::exists(own + "/kivo-runner.sock"));
    EXPECT_TRUE(QDir(root.path() + "/shared").isEmpty());

    SingleInstance second(candidates);
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(test::await(second.sendOpen()));
    // The callback of the first instance runs through the event loop of this same process, so the
    // test spins until it has been called once.
    EXPECT_TRUE(test::spinUntil([&] { return opened == 1; }));
}

TEST_F(SingleInstanceFolder, WithoutAUsableFolderEveryLaunchRunsAndSaysSo)
{
    const QStringList candidates { folder("shared", everyone) };
    SingleInstance first(candidates);
    SingleInstance second(candidates);
    // Capture starts before either instance tries, since the notice is written during acquire.
    // Both succeed because there is no lock to compete for.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(first.acquire());
    EXPECT_TRUE(second.acquire());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("se inicia sin comprobar si ya hay otra instancia"), std::string::npos) << said;
    EXPECT_TRUE(QDir(root.path() + "/shared").isEmpty()) << "nothing is left in the shared folder";
}

} // namespace

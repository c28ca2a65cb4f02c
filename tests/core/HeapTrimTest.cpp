#include "core/platform/HeapTrim.h"

#include "Await.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

using namespace kivo;

namespace {

TEST(HeapTrimTest, ABurstOfRequestsGivesMemoryBackOnceOnTheNextTurn)
{
    const int before = freedMemoryReleases();
    releaseFreedMemory();
    releaseFreedMemory();
    EXPECT_EQ(freedMemoryReleases(), before) << "not within the caller's turn";
    test::drainEvents();
    EXPECT_EQ(freedMemoryReleases(), before + 1);
    releaseFreedMemory();
    test::drainEvents();
    EXPECT_EQ(freedMemoryReleases(), before + 2) << "a later request is a burst of its own";
}

#if defined(__GLIBC__)
long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Blocks under the allocator's mmap threshold (128 KB at first), freed while a later block stays live, are kept
// resident by glibc until they are given back.
TEST(HeapTrimTest, FreedBlocksBetweenLiveOnesLeaveTheResidentSet)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator holds the heap here, not glibc's";
#endif
    constexpr size_t block = 64 * 1024;
    constexpr int count = 256; // 16 MB
    std::vector<char *> blocks;
    for (int i = 0; i < count; ++i) {
        auto *b = static_cast<char *>(std::malloc(block));
        for (size_t k = 0; k < block; k += 4096)
            b[k] = char(k);
        blocks.push_back(b);
    }
    char *live = static_cast<char *>(std::malloc(block));
    live[0] = 1;
    for (char *b : blocks)
        std::free(b);
    const long held = residentBytes();
    releaseFreedMemory();
    test::drainEvents();
    const long after = residentBytes();
    std::free(live);
    EXPECT_GT(held - after, long(count * block) / 2) << "held " << held << ", after " << after;
}
#endif

} // namespace

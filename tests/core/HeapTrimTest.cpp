/*
 * Checks that freed heap memory goes back to the system and that threads can be held to one heap.
 * Requests made with releaseFreedMemory() take effect when the event loop turns, and
 * freedMemoryReleases() counts the releases. Under glibc the effect is also measured from outside,
 * through the resident page count and the allocator's own report of its heaps.
 */
#include "core/platform/HeapTrim.h"

#include "Await.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

using namespace kivo;

namespace {

TEST(HeapTrimTest, ABurstOfRequestsGivesMemoryBackOnceOnTheNextTurn)
{
    // Compared as a difference, so releases made earlier in the process do not matter.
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
    // The first two fields are total and resident size, both counted in pages, hence the
    // multiplication by the page size.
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
        // Writing to every 4096th byte makes the pages resident; malloc alone need not do so.
        for (size_t k = 0; k < block; k += 4096)
            b[k] = char(k);
        blocks.push_back(b);
    }
    // Allocated last to lie above the others. Without it, free() could shrink the heap from the
    // top by itself and leave nothing to measure.
    char *live = static_cast<char *>(std::malloc(block));
    live[0] = 1;
    for (char *b : blocks)
        std::free(b);
    const long held = residentBytes();
    releaseFreedMemory();
    test::drainEvents();
    const long after = residentBytes();
    std::free(live);
    // 256 blocks of 65536 bytes are 16777216 bytes, so more than 8388608 must go; the other half
    // is leeway.
    EXPECT_GT(held - after, long(count * block) / 2) << "held " << held << ", after " << after;
}

// The heaps glibc keeps, as it reports them.
int heapCount()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    malloc_info(0, out);
    // Closing the stream brings text and size up to date, so neither may be read before this.
    std::fclose(out);
    int heaps = 0;
    // Each pass erases through the first character of the match, so no marker is counted twice.
    for (std::string s(text, size); s.find("<heap nr=") != std::string::npos; ++heaps)
        s.erase(0, s.find("<heap nr=") + 1);
    std::free(text);
    return heaps;
}

// Four threads allocating at once, all alive together, after the call: no heap of their own.
// (In a process of its own: heaps that earlier tests' threads made would be taken again.)
int allocateOnFourThreads(bool oneHeap)
{
    if (oneHeap)
        useOneHeap();
    const int before = heapCount();
    std::atomic<int> ready = 0, done = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // No thread allocates until all four run, and none frees or ends until all have
            // allocated, so none can take over a heap another has left.
            ++ready;
            while (ready < 4)
                std::this_thread::yield();
            std::vector<void *> blocks;
            for (int k = 0; k < 1000; ++k)
                blocks.push_back(std::malloc(200 + k));
            ++done;
            while (done < 4)
                std::this_thread::yield();
            for (void *b : blocks)
                std::free(b);
        });
    for (std::thread &t : threads)
        t.join();
    return heapCount() - before;
}

TEST(HeapTrimTest, ThreadsAllocateFromTheOneHeap)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator holds the heap here, not glibc's";
#endif
    // This style runs the test binary afresh for the child, so it does not inherit the parent's
    // heaps.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(allocateOnFourThreads(true) == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(allocateOnFourThreads(false) > 0 ? 0 : 1), ::testing::ExitedWithCode(0), "")
        << "without it, threads make heaps of their own";
}
#endif

} // namespace

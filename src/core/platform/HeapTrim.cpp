#include "core/platform/HeapTrim.h"

#include <QCoreApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kivo {

namespace {
bool pending = false;
int releases = 0;
} // namespace

void releaseFreedMemory()
{
    if (pending || !QCoreApplication::instance())
        return;
    pending = true;
    // Queued, not timed: the next turn of the event loop, once the burst has freed what it frees.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
        pending = false;
        ++releases;
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }, Qt::QueuedConnection);
}

int freedMemoryReleases()
{
    return releases;
}

void useOneHeap()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace kivo

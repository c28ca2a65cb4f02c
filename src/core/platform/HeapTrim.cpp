#include "core/platform/HeapTrim.h"

#include <QCoreApplication>
#include <QTimer>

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
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        pending = false;
        ++releases;
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

int freedMemoryReleases()
{
    return releases;
}

} // namespace kivo

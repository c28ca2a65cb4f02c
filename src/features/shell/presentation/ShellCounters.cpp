/*
 * Holds the single set of counters that binders and watchers share.
 */
#include "features/shell/presentation/ShellCounters.h"

namespace kivo {

ShellCounters &ShellCounters::bound()
{
    static ShellCounters counters;
    return counters;
}

} // namespace kivo

#pragma once

#include <functional>

namespace kivo::bench {

// Runs the registered benchmarks under a QApplication (offscreen unless a platform is set) and returns
// the program's exit code; setup runs first, with the application made (to register benchmarks
// whose data needs it).
int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &setup = {});
// The same under a QCoreApplication; check runs first, and a false ends the program with 1 (the
// benchmark's data does not read as meant).
int runCoreBenchmarks(int argc, char **argv, const std::function<bool()> &check = {});

} // namespace kivo::bench

#pragma once

namespace kivo::test {
// Creates the QApplication the tests run in (offscreen), once per test program.
void ensureApplication();
} // namespace kivo::test

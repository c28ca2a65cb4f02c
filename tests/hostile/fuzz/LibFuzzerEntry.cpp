// The entry point for libFuzzer (clang builds with -fsanitize=fuzzer).
#include "RecordReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kivo::fuzz::readAsEveryRecord(data, size);
    return 0;
}

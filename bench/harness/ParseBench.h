#pragma once

#include "core/json/Json.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace kivo::bench {

// Times read(bytes) over and over, with the bytes processed: a record reader against timeBareParse
// of the same answer.
template<typename Read>
void timeRead(benchmark::State &state, const QByteArray &bytes, Read read)
{
    for (auto _ : state) {
        auto value = read(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// nlohmann's bare parse of the bytes: the baseline of every reader.
inline void timeBareParse(benchmark::State &state, const QByteArray &bytes)
{
    timeRead(state, bytes, [](const QByteArray &b) { return parseJson(b); });
}

} // namespace kivo::bench

// A deterministic mutation loop over the record readers, for builds without libFuzzer: every run
// with the same seeds and count tries the same inputs, so a failure in CI can be replayed.
//
//   kivo-fuzz-records SEED_DIR RUNS [RANDOM_SEED]
//
// Exit status 0 when every input was read or refused; a crash, or any escaping failure other than
// a refusal, ends it with the input written to stderr.
#include "RecordReaders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

// xorshift64*: small, fast and the same everywhere.
class Random
{
public:
    explicit Random(quint64 seed) : m_state(seed ? seed : 0x9e3779b97f4a7c15ull) { }
    quint64 next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545f4914f6cdd1dull;
    }
    qsizetype below(qsizetype n) { return n <= 0 ? 0 : qsizetype(next() % quint64(n)); }

private:
    quint64 m_state;
};

// Pieces that reach the readers' edges: kinds, limits, numbers that do not fit, odd text.
const char *const tokens[] = { "null", "true", "false", "0", "-0", "3.0", "1e400", "-1e400",
    "9223372036854775807", "9223372036854775808", "-9223372036854775809", "18446744073709551616",
    "2147483648", "\"\"", "\"x\"", "[]", "{}", "[[[[", "]]]]", "{\"a\":", "\"\\u0000\"", "\"\\ud800\"",
    "\"2026-03-05T10:00:00Z\"", "\"2026-02-30T25:61:00\"", "\"2026-03-05\"", "\"0000-00-00\"",
    "\"+99999-01-01T00:00:00Z\"", "\"9.99\"", "\"NaN\"", "\"1e309\"", "\xff", "\xc3\x28", "\"\xe2\x80\xae\"",
    ",", ":", "\"id\"", "\"status\"", "\"priority\"", "\"role\"", "\"kind\"", "\"modality\"" };

QByteArray mutate(const std::vector<QByteArray> &seeds, Random &random)
{
    QByteArray out = seeds[std::size_t(random.below(qsizetype(seeds.size())))];
    const int steps = 1 + int(random.below(4));
    for (int i = 0; i < steps; ++i) {
        const qsizetype at = random.below(out.size() + 1);
        switch (random.below(7)) {
        case 0: // flip a bit
            if (!out.isEmpty())
                out[random.below(out.size())] ^= char(1 << random.below(8));
            break;
        case 1: // drop a range
            out.remove(at, 1 + random.below(16));
            break;
        case 2: // insert a token
            out.insert(at, tokens[random.below(qsizetype(std::size(tokens)))]);
            break;
        case 3: // repeat a range
            if (!out.isEmpty()) {
                const qsizetype from = random.below(out.size());
                out.insert(at, out.mid(from, 1 + random.below(32)).repeated(1 + int(random.below(8))));
            }
            break;
        case 4: { // splice another seed
            const QByteArray &other = seeds[std::size_t(random.below(qsizetype(seeds.size())))];
            out = out.left(at) + other.mid(random.below(other.size()));
            break;
        }
        case 5: // a random byte
            out.insert(at, char(random.below(256)));
            break;
        default: // replace a value after a colon with a token
            if (const qsizetype colon = out.indexOf(':', at); colon >= 0) {
                qsizetype end = colon + 1;
                while (end < out.size() && out[end] != ',' && out[end] != '}')
                    ++end;
                out.replace(colon + 1, end - colon - 1, tokens[random.below(qsizetype(std::size(tokens)))]);
            }
            break;
        }
    }
    return out;
}

void report(const QByteArray &input, const char *what)
{
    std::fprintf(stderr, "kivo-fuzz-records: %s\ninput (hex): %s\n", what, input.toHex().constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SEED_DIR RUNS [RANDOM_SEED]\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const long runs = std::strtol(argv[2], nullptr, 10);
    const quint64 randomSeed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::vector<QByteArray> seeds;
    for (const QString &name : dir.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            seeds.push_back(f.readAll());
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "kivo-fuzz-records: no seeds in %s\n", argv[1]);
        return 2;
    }
    Random random(randomSeed);
    for (long run = 0; run < runs; ++run) {
        const QByteArray input = run < long(seeds.size()) ? seeds[std::size_t(run)] : mutate(seeds, random);
        try {
            kivo::fuzz::readAsEveryRecord(reinterpret_cast<const std::uint8_t *>(input.constData()),
                std::size_t(input.size()));
        } catch (const std::exception &e) {
            report(input, e.what());
            return 1;
        } catch (...) {
            report(input, "an unknown failure escaped");
            return 1;
        }
    }
    std::printf("kivo-fuzz-records: %ld inputs read or refused\n", runs);
    return 0;
}

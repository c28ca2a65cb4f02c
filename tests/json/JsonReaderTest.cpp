/*
 * Pins down how JSON text becomes typed values and how values are written back. A table of small
 * documents runs one JsonReader call per row and expects a value or a ReadError; separate tests
 * cover non-finite numbers, the path a ReadError carries, the strictness of the parser, and
 * moments and dates in both directions. Two kinds of failure are kept apart: Json::exception when
 * the text does not parse, ReadError when a parsed value is not what the caller asked for. The
 * moment tests depend on the time zone of the process.
 */
#include "core/json/JsonReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace kivo;

namespace {

// The text is taken up to its terminating zero. Malformed text throws from here, before a reader
// exists.
Json parse(const char *text)
{
    return parseJson(QByteArray(text));
}

// The wire form of deepBlue differs from its label on purpose of the table below: "deep_blue" must
// be read and "deepBlue" refused, which tells a lookup in the table from a lookup by label.
enum class Colour { red, deepBlue };
const EnumTable<Colour> colours = { { Colour::red, "red" }, { Colour::deepBlue, "deep_blue" } };

// One row of the table: read is run on a reader over json, and ok says whether it must return or
// throw ReadError. Checks on the value itself sit inside the lambda, so an accepting row can fail
// either by throwing or by giving the wrong value.
struct ReadCase
{
    const char *name;
    const char *json;
    std::function<void(const JsonReader &)> read;
    bool ok;
};

class StrictReads : public ::testing::TestWithParam<ReadCase>
{ };

TEST_P(StrictReads, AcceptOrRefuse)
{
    const auto &c = GetParam();
    // Parsing sits outside the expectations, so the text of a row has to be valid JSON. What a
    // refusing row tests is the reader, not the parser.
    const Json j = parse(c.json);
    const JsonReader r(j);
    if (c.ok)
        EXPECT_NO_THROW(c.read(r)) << c.name;
    else
        EXPECT_THROW(c.read(r), ReadError) << c.name;
}

// The number rows turn on how a value is written as well as on its size. 3.0 and 1e2 are refused
// as integers although both are whole. 18446744073709551615 is 2^64 - 1, above the signed 64-bit
// maximum of 9223372036854775807, and 4294967296 is 2^32, which fits 64 bits but not int32. For an
// optional key, missing and null both mean no value, while a value of the wrong type is still
// refused. realOrText trims and converts text, so " 2.50 " gives 2.5, but real refuses text
// altogether.
INSTANTIATE_TEST_SUITE_P(Json, StrictReads,
    ::testing::Values(ReadCase { "integer", R"({"n": 3})",
                          [](const JsonReader &r) { EXPECT_EQ(r.integer("n"), 3); }, true },
        ReadCase { "integer written as a fraction", R"({"n": 3.0})",
            [](const JsonReader &r) { r.integer("n"); }, false },
        ReadCase {
            "integer with exponent", R"({"n": 1e2})", [](const JsonReader &r) { r.integer("n"); }, false },
        ReadCase { "integer beyond 64 bits", R"({"n": 18446744073709551615})",
            [](const JsonReader &r) { r.integer("n"); }, false },
        ReadCase {
            "int32 out of range", R"({"n": 4294967296})", [](const JsonReader &r) { r.int32("n"); }, false },
        ReadCase { "integer as text", R"({"n": "3"})", [](const JsonReader &r) { r.integer("n"); }, false },
        ReadCase { "missing key", R"({})", [](const JsonReader &r) { r.string("s"); }, false },
        ReadCase {
            "null for a required key", R"({"s": null})", [](const JsonReader &r) { r.string("s"); }, false },
        ReadCase {
            "optional missing", R"({})", [](const JsonReader &r) { EXPECT_FALSE(r.optString("s")); }, true },
        ReadCase { "optional null", R"({"s": null})",
            [](const JsonReader &r) { EXPECT_FALSE(r.optString("s")); }, true },
        ReadCase { "optional of the wrong type", R"({"s": 1})", [](const JsonReader &r) { r.optString("s"); },
            false },
        ReadCase { "bool", R"({"b": true})", [](const JsonReader &r) { EXPECT_TRUE(r.boolean("b")); }, true },
        ReadCase { "bool as number", R"({"b": 1})", [](const JsonReader &r) { r.boolean("b"); }, false },
        ReadCase { "real from an integer", R"({"x": 2})",
            [](const JsonReader &r) { EXPECT_EQ(r.real("x"), 2.0); }, true },
        ReadCase {
            "real from text is refused", R"({"x": "2.5"})", [](const JsonReader &r) { r.real("x"); }, false },
        ReadCase { "real or text", R"({"x": " 2.50 "})",
            [](const JsonReader &r) { EXPECT_EQ(r.realOrText("x"), 2.5); }, true },
        ReadCase { "real or text, not numeric", R"({"x": "abc"})",
            [](const JsonReader &r) { r.realOrText("x"); }, false },
        ReadCase { "real or text, infinite", R"({"x": "inf"})",
            [](const JsonReader &r) { r.realOrText("x"); }, false },
        ReadCase {
            "real or text, nan", R"({"x": "nan"})", [](const JsonReader &r) { r.realOrText("x"); }, false },
        ReadCase { "enum", R"({"c": "deep_blue"})",
            [](const JsonReader &r) { EXPECT_EQ(r.enumeration("c", colours), Colour::deepBlue); }, true },
        ReadCase { "unknown enum", R"({"c": "green"})",
            [](const JsonReader &r) { r.enumeration("c", colours); }, false },
        ReadCase { "enum label is not its wire form", R"({"c": "deepBlue"})",
            [](const JsonReader &r) { r.enumeration("c", colours); }, false },
        ReadCase { "date", R"({"d": "2026-02-28"})",
            [](const JsonReader &r) { EXPECT_EQ(r.date("d"), QDate(2026, 2, 28)); }, true },
        ReadCase {
            "impossible date", R"({"d": "2026-02-30"})", [](const JsonReader &r) { r.date("d"); }, false },
        ReadCase { "date with time", R"({"d": "2026-02-28T10:00:00"})",
            [](const JsonReader &r) { r.date("d"); }, false },
        ReadCase {
            "moment garbage", R"({"m": "mañana"})", [](const JsonReader &r) { r.moment("m"); }, false },
        ReadCase { "moment trailing text", R"({"m": "2026-03-02T10:00:00Zx"})",
            [](const JsonReader &r) { r.moment("m"); }, false },
        ReadCase { "list of strings", R"({"l": ["a", "b"]})",
            [](const JsonReader &r) { EXPECT_EQ(r.stringList("l").size(), 2u); }, true },
        ReadCase { "list with a wrong element", R"({"l": ["a", 2]})",
            [](const JsonReader &r) { r.stringList("l"); }, false },
        ReadCase { "object expected", R"([1])", [](const JsonReader &r) { r.string("s"); }, false }),
    [](const auto &info) {
        // GoogleTest takes letters, digits and underscores in a parameter name, so "real or text,
        // nan" becomes "real_or_text__nan". Names must stay unique after this: two that differ
        // just in punctuation would collide.
        std::string n = info.param.name;
        for (auto &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(JsonReaderTest, RefusesNonFiniteNumbers)
{
    // Built in memory because JSON text has no spelling for infinity or NaN. A list of pairs that
    // start with strings becomes an object.
    const Json j = { { "x", std::numeric_limits<double>::infinity() }, { "y", std::nan("") } };
    EXPECT_THROW(JsonReader(j).real("x"), ReadError);
    EXPECT_THROW(JsonReader(j).realOrText("y"), ReadError);
    // 1e999 is beyond the largest double, about 1.8e308, so this one is stopped by the parser and
    // no reader sees it.
    EXPECT_THROW(parseJson(QByteArray("{\"x\": 1e999}")), Json::exception) << "overflow fails the parse";
}

TEST(JsonReaderTest, AFailureNamesTheKeyPath)
{
    // The first id is a proper integer and the second, 2.0, is refused, so the failure belongs to
    // index 1, counted from zero, and $ stands for the root.
    const Json j = parse(R"({"items": [{"id": 1}, {"id": 2.0}]})");
    try {
        JsonReader(j).list("items", [](const JsonReader &r) { return r.integer("id"); });
        // Without this, a list that was accepted by mistake would pass the test in silence.
        FAIL() << "no ReadError";
    } catch (const ReadError &e) {
        EXPECT_EQ(e.path(), QStringLiteral("$.items[1].id"));
    }
}

TEST(JsonTest, ParsingIsStrict)
{
    // The byte 0xFF cannot occur anywhere in UTF-8.
    EXPECT_THROW(parseJson(QByteArray("{\"a\": \"\xff\"}")), Json::exception) << "malformed UTF-8";
    EXPECT_THROW(parseJson(QByteArray("hola")), Json::exception);
    EXPECT_THROW(parseJson(QByteArray("")), Json::exception);
    EXPECT_EQ(parseJson(QByteArray("\"texto\"")), Json("texto")) << "top-level scalars are JSON too";
    EXPECT_EQ(parseJson(QByteArray("3")).is_number_integer(), true);
    EXPECT_EQ(encodeJson(Json { { "b", 1 }, { "a", "ñ" } }), QByteArray("{\"b\":1,\"a\":\"ñ\"}"))
        << "key order kept";
}

struct MomentCase
{
    const char *text;
    QDateTime expected; // local time
};

class Moments : public ::testing::TestWithParam<MomentCase>
{ };

// Compares instants in milliseconds, so a result still held in UTC would pass that check; the time
// spec is checked apart for that reason. As an example, 23:30 at -0300 is 02:30 UTC on the next
// day and 03:30 in Madrid in winter. Text without an offset is taken as local time, and .123456 is
// cut to 123 ms.
TEST_P(Moments, ReadAsLocalTime)
{
    const auto &c = GetParam();
    auto m = parseMoment(QString::fromUtf8(c.text));
    // An empty result has to stop the test here, before m is dereferenced.
    ASSERT_TRUE(m) << c.text;
    EXPECT_EQ(m->toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch()) << c.text;
    EXPECT_EQ(m->timeSpec(), Qt::LocalTime) << c.text;
}

// The tests run with TZ=Europe/Madrid: UTC+1 in winter, UTC+2 in summer.
INSTANTIATE_TEST_SUITE_P(Json, Moments,
    ::testing::Values(MomentCase { "2026-03-02T09:30:00Z", QDateTime(QDate(2026, 3, 2), QTime(10, 30)) },
        MomentCase { "2026-07-02T09:30:00Z", QDateTime(QDate(2026, 7, 2), QTime(11, 30)) },
        MomentCase { "2026-03-02T09:30:00", QDateTime(QDate(2026, 3, 2), QTime(9, 30)) },
        MomentCase { "2026-03-02 09:30", QDateTime(QDate(2026, 3, 2), QTime(9, 30)) },
        MomentCase { "2026-03-02T09:30:00.250+01:00", QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0, 250)) },
        MomentCase { "2026-03-02T09:30:00.123456Z", QDateTime(QDate(2026, 3, 2), QTime(10, 30, 0, 123)) },
        MomentCase { "2026-03-02T23:30:00-0300", QDateTime(QDate(2026, 3, 3), QTime(3, 30)) }));

TEST(JsonTest, WritesMomentsInUtcWithMillisecondsAndDatesPlain)
{
    // Madrid is at UTC+2 in July, so 00:15 on 1 July is 22:15 on 30 June: the date changes along
    // with the hour.
    EXPECT_EQ(momentToWire(QDateTime(QDate(2026, 7, 1), QTime(0, 15, 0, 7))),
        QStringLiteral("2026-06-30T22:15:00.007Z"));
    EXPECT_EQ(
        momentToWire(QDateTime(QDate(2026, 1, 5), QTime(9, 0))), QStringLiteral("2026-01-05T08:00:00.000Z"));
    // A plain date has no zone, so no conversion may move it to the day before.
    EXPECT_EQ(dateToWire(QDate(2026, 1, 5)), QStringLiteral("2026-01-05"));
}

} // namespace

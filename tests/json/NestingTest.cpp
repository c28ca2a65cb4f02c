// Nesting is bounded: a value nested to the limit reads, one level more is unreadable text, however
// deep it goes and wherever it sits.
#include "core/json/Json.h"

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// levels containers, each opened by open and closed by close, around inner.
QByteArray nested(int levels, const QByteArray &open, const QByteArray &close, const QByteArray &inner = "1")
{
    // The default inner value adds no level: nested(2, "[", "]") gives [[1]]. An inner "[]" or
    // "{}" is a container itself and adds one.
    return open.repeated(levels) + inner + close.repeated(levels);
}

TEST(JsonNesting, DepthIsLimitedWhereverTheValueSits)
{
    const int cap = maxJsonDepth;
    // A wrapper written by hand counts as a level, so those rows nest cap - 1 inside it to land on
    // the limit. A mixed pair is two levels, which needs an even cap: with a cap of 4, two pairs
    // make 4 levels and an inner "[]" makes the fifth. The row of 200 siblings shows that depth
    // falls again when a container closes.
    const struct
    {
        const char *name;
        QByteArray text;
        bool readable;
    } cases[] = {
        { "lists at the limit", nested(cap, "[", "]"), true },
        { "lists one over", nested(cap + 1, "[", "]"), false },
        { "objects at the limit", nested(cap, "{\"a\":", "}"), true },
        { "objects one over", nested(cap + 1, "{\"a\":", "}"), false },
        { "mixed at the limit", nested(cap / 2, "{\"k\":[", "]}"), true },
        { "mixed one over", nested(cap / 2, "{\"k\":[", "]}", "[]"), false },
        { "empty list one over", nested(cap, "[", "]", "[]"), false },
        { "empty object one over", nested(cap, "[", "]", "{}"), false },
        { "inside a key nobody reads, at the limit",
            "{\"id\":1,\"extra\":" + nested(cap - 1, "[", "]") + ",\"name\":\"x\"}", true },
        { "inside a key nobody reads, one over",
            "{\"id\":1,\"extra\":" + nested(cap, "[", "]") + ",\"name\":\"x\"}", false },
        { "a later sibling one over", "[" + nested(cap - 1, "[", "]") + "," + nested(cap, "[", "]") + "]",
            false },
        { "many siblings at the limit", "[" + (nested(cap - 1, "[", "]") + ",").repeated(200) + "1]", true },
        { "brackets in a string are text", "[\"" + QByteArray("[{").repeated(10000) + "\"]", true },
        { "a hundred thousand lists", nested(100000, "[", "]"), false },
        { "a hundred thousand unclosed lists", QByteArray("[").repeated(100000), false },
        { "a hundred thousand objects", nested(100000, "{\"a\":", "}"), false },
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        if (tc.readable) {
            Json value;
            EXPECT_NO_THROW(value = parseJson(tc.text));
            // Writing the value back must give the same bytes, which works because the readable
            // rows have no spaces and keep their key order. It catches a parser that cuts deep
            // content short without throwing.
            EXPECT_EQ(encodeJson(value), tc.text) << "read whole and unchanged";
        } else {
            // Excess depth ends in the same exception as malformed text. The rows of 100000 levels
            // must end this way too, not by exhausting the stack.
            EXPECT_THROW((void)parseJson(tc.text), Json::exception);
        }
    }
}

} // namespace

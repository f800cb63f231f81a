// Line breaking as every renderer does it, measured here by a fixed-width
// rule (ASCII 10 px, anything else 20 px) so the cases need no font.
#include <gtest/gtest.h>

#include "engine/TextLayout.h"

namespace kel {
namespace {

float fixedWidth(const std::string& s) {
    float w = 0;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        i = text::nextCodePoint(s, i, cp);
        w += cp < 0x80 ? 10.0f : 20.0f;
    }
    return w;
}

TEST(TextLayoutTest, BreaksAtLineBreaksAndWhereTheBoxIsFull) {
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    for (const Case& c : std::vector<Case>{
             {"脱出ゲーム", 60, {"脱出ゲ", "ーム"}},       // any code point boundary breaks Japanese
             {"open the door", 80, {"open the", "door"}},  // a word is kept whole, the space dropped
             {"abcdefghij", 50, {"abcde", "fghij"}},       // a word longer than the box is cut
             {"a\r\nb\n\nc", 100, {"a", "b", "", "c"}},    // "\r\n" and empty lines
             {"no box at all", 0, {"no box at all"}},      // width 0: only "\n" breaks
             {"", 50, {""}},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::breakLines(c.text, c.width, fixedWidth), c.lines);
    }
}

TEST(TextLayoutTest, ABrokenSequenceCountsAsOneCodePoint) {
    uint32_t cp = 0;
    EXPECT_EQ(text::nextCodePoint("\xe8\x84", 0, cp), 1u);
    EXPECT_EQ(cp, 0xFFFDu);
    EXPECT_EQ(text::nextCodePoint("\xe8\x84\xb1", 0, cp), 3u);
    EXPECT_EQ(cp, 0x8131u);
}

}  // namespace
}  // namespace kel

// The feed's names and caption are outside text of any length: each is cut
// with an ellipsis to the lines its widget holds, never spilling over the
// icons or the banner.
#include <gtest/gtest.h>

#include "services/IconAdScript.h"

namespace kel {
namespace {

// The title's widgets: a name under an icon (two lines) and the caption (one).
const Vec2 kNameBox{166, 40};
const Vec2 kCaptionBox{680, 36};

TEST(FeedTextFitTest, CutsToTheLinesTheWidgetHolds) {
    struct Case {
        const char* what;
        std::string text;
        float fontSize;
        Vec2 box;
        std::string want;
    };
    const std::string twenty = "脱出ゲーム脱出ゲーム脱出ゲーム脱出ゲーム";
    for (const Case& c : std::vector<Case>{
             {"a short name stays", "脱出ゲーム", 19, kNameBox, "脱出ゲーム"},
             {"an empty name stays", "", 19, kNameBox, ""},
             {"a name of two full lines stays",
              "脱出ゲーム脱出ゲ"
              "ーム脱出ゲーム脱",
              19, kNameBox, "脱出ゲーム脱出ゲーム脱出ゲーム脱"},
             {"a long name ends its second line with an ellipsis", twenty, 19, kNameBox,
              "脱出ゲーム脱出ゲーム脱出ゲーム\u2026"},
             {"English wraps by words", "Escape from the Old Tower", 19, kNameBox,
              "Escape from the Old Tower"},
             {"a long English name is cut at a word", "Escape from the Old Tower of the Grey Harbour", 19,
              kNameBox, "Escape from the Old Tower of\u2026"},
             {"a long caption keeps one line", twenty + twenty, 26, kCaptionBox,
              (twenty + twenty).substr(0, 25 * 3) + "\u2026"},
             {"a line break counts as a line", "脱出\n脱出\n脱出", 19, kNameBox, "脱出\n脱出\u2026"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitFeedText(c.text, c.fontSize, c.box, 1.3f), c.want);
    }
}

// What lies past the most the widget can show is cut before any layout: a
// name of 70,000 characters (which used to freeze the title for a minute)
// is fitted exactly as its first hundred are.
TEST(FeedTextFitTest, AHugeTextFitsAsItsVisibleStartDoes) {
    std::string name, caption;
    while (name.size() < 70000 * 3) name += "脱出ゲーム";
    while (caption.size() < 20000) caption += "Escape games ";
    EXPECT_EQ(fitFeedText(name, 19, kNameBox, 1.3f), fitFeedText(name.substr(0, 300), 19, kNameBox, 1.3f));
    EXPECT_EQ(fitFeedText(caption, 26, kCaptionBox, 1.3f),
              fitFeedText(caption.substr(0, 200), 26, kCaptionBox, 1.3f));
    EXPECT_EQ(fitFeedText(caption, 26, kCaptionBox, 1.3f),
              "Escape games Escape games Escape games Escape\u2026");
}

TEST(FeedTextFitTest, BrokenBytesAndOddBoxesNeverCrashOrGrow) {
    std::string broken = "\xe8\x84\xb1\xe5\x87\xba\xff\xfe\xe3";
    std::string fitted = fitFeedText(broken + broken + broken + broken, 19, kNameBox, 1.3f);
    EXPECT_LE(fitted.size(), (broken + broken + broken + broken).size() + 3);
    EXPECT_EQ(fitFeedText("abc", 0, kNameBox, 1.3f), "abc");
    EXPECT_EQ(fitFeedText("abc", 19, Vec2{0, 0}, 1.3f), "abc");
}

}  // namespace
}  // namespace kel

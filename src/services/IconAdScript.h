// The house-ad icons on a screen: each icon button shows one picked game of
// the feed (its icon and its name) once the icon has arrived, and opens that
// game's page on the maker's host when tapped; the caption above them takes
// the feed's text if the feed brought one.
#pragma once
#include <string>

#include "engine/Component.h"

namespace kel {

class IconAdScript : public Component {
public:
    const char* typeName() const override { return "IconAdScript"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Awake() override;
    void Update() override;

    ObjRef img;             // the icon's image widget
    int iconNo = 0;         // which picked entry this icon shows, from 0
    ObjRef appNameDispTxt;  // the game's name under the icon
    bool isIconFinished = false;

    /// Opens the shown game's link page; an icon that shows nothing ignores taps.
    void pushIcon();

private:
    void show(bool on);
    std::string shownId_;
};

/// The feed's `text` shortened with "…" so that it breaks into no more lines
/// than a text widget of `fontSize`, `box` and `lineSpacing` holds (at least one).
std::string fitFeedText(const std::string& text, float fontSize, Vec2 box, float lineSpacing);

class IconAdTitleScript : public Component {
public:
    const char* typeName() const override { return "IconAdTitleScript"; }
    void describe(Fields& f) override;
    /// Takes the feed's caption if it is there when the caption is created.
    void Awake() override;

    ObjRef title;  // the caption's text widget
};

}  // namespace kel

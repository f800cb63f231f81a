// The message bar: shows one message at a time while holding the scene lock,
// lets the player dismiss it with a tap once it has been up long enough to
// read, and releases the queue when it has faded away.
#pragma once
#include <string>

#include "engine/Component.h"

namespace kel {

class TextController : public Component {
public:
    const char* typeName() const override { return "TextController"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;

    ObjRef blackBar;  // the visible bar; its group alpha fades it
    ObjRef textObj;   // the text on the bar
    ObjRef gameMain;  // carries GameSceneManager

    void showMessage(const std::string& str);
    void pushTriget();

    /// 0 appearing or idle, 1 ready to be dismissed, 2 disappearing.
    int mode() const { return eventMode; }
    /// The text on the bar now.
    std::string currentText() const;

    static constexpr float kFadeTime = 0.5f;
    static constexpr float kReadTime = 0.3f;  // after the fade-in, before a tap counts

private:
    int eventMode = 0;
};

}  // namespace kel

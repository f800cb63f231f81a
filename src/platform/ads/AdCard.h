// What the desktop ad stand-in puts on screen: the sample banner in the
// bottom strip and the full-screen cards of an interstitial and a rewarded
// ad, built from templates in Prefabs/ and kept above every scene. The card
// shows its countdown from the template's format and hands a tap on its close
// button to the ad that opened it.
#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace kel::ads {

class AdCard : public Component {
public:
    const char* typeName() const override { return "AdCard"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Update() override;

    /// The text showing the seconds left; may be empty.
    ObjRef countdownText;
    /// The countdown's wording; "{s}" stands for the whole seconds left.
    std::string countdownFormat = "{s}";

    /// Set by the ad that opened the card; not data.
    std::function<double()> secondsLeft;
    std::function<void()> onClose;

    /// The countdown's text for `seconds` left (whole seconds, rounded up).
    static std::string countdown(const std::string& format, double seconds);
};

/// Makes "AdCard" known to the template loader (once; harmless again).
void registerAdCard();

}  // namespace kel::ads

#include "platform/ads/AdCard.h"

#include <cmath>

#include "engine/Builtins.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/Wake.h"

namespace kel::ads {

void AdCard::describe(Fields& f) {
    f.add("countdownText", countdownText);
    f.add("countdownFormat", countdownFormat);
}

void AdCard::methods(Methods& m) {
    m.add("pushAdClose", [this](const CallArg&) {
        // Taken out first: closing destroys the card and this handler with it.
        if (auto close = onClose) close();
    });
}

void AdCard::Update() {
    if (!secondsLeft) return;
    GameObject* o = countdownText.get();
    if (!o) return;
    const double left = secondsLeft();
    if (auto* t = o->getComponent<Text>()) t->text = countdown(countdownFormat, left);
    // The shown count changes when what is left crosses a whole second.
    if (Engine* e = Engine::tryGet(); e && left > 0 && std::isfinite(left))
        wake::at(e->time() + left - (std::ceil(left - 1e-6) - 1));
}

std::string AdCard::countdown(const std::string& format, double seconds) {
    long whole = seconds > 0 && std::isfinite(seconds) ? long(std::ceil(seconds - 1e-6)) : 0;
    std::string out = format;
    auto at = out.find("{s}");
    if (at != std::string::npos) out.replace(at, 3, std::to_string(whole));
    return out;
}

void registerAdCard() {
    static bool done = false;
    if (done) return;
    done = true;
    registerComponent<AdCard>("AdCard");
}

}  // namespace kel::ads

// The drive script's hold on the ad network stand-in: whether loads fill and
// whether the next shows of the rewarded ad fail. The stand-in reads these.
#pragma once

namespace kel::app {

struct AdSwitches {
    bool fill = true;
    bool showFail = false;
};
AdSwitches& adSwitches();

}  // namespace kel::app

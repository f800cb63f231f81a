// The drive script's hold on the ad network stand-in: whether loads fill and
// whether the next shows of the rewarded ad fail. The switches themselves
// belong to the stand-in; this is the app's name for them.
#pragma once
#include "platform/ads/StandInAdNetwork.h"

namespace kel::app {

using AdSwitches = kel::ads::StandInSwitches;
AdSwitches& adSwitches();

}  // namespace kel::app

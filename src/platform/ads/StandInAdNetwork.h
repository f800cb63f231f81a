// The desktop's ad network: a stand-in that fills or fails loads and shows
// or fails the rewarded ad as testers ask, with no vendor behind it.
#pragma once
#include "engine/backend/AdNetwork.h"

namespace kel::ads {

/// How the desktop stand-in behaves; testers and the drive script flip these.
struct StandInSwitches {
    /// Loads fill; when false every load fails with "No fill".
    bool fill = true;
    /// While true every show of a rewarded ad fails to show.
    bool showFail = false;
};
StandInSwitches& standInSwitches();
/// The stand-in network itself, for the application to install with setNetwork.
AdNetwork& standInNetwork();

}  // namespace kel::ads

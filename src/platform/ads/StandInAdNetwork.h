// The desktop's ad network: a stand-in that fills or fails loads and shows
// or fails the rewarded ad as testers ask, with no vendor behind it. What it
// shows is plainly a sample: a labelled banner in the bottom strip and
// full-screen cards for the interstitial and the rewarded ad.
#pragma once
#include "engine/backend/AdNetwork.h"

namespace kel::ads {

/// How the desktop stand-in behaves; testers and the drive script flip these.
struct StandInSwitches {
    /// Loads fill; when false every load fails with "No fill".
    bool fill = true;
    /// While true every show of a rewarded ad fails to show.
    bool showFail = false;
    /// How long a shown interstitial or rewarded card stays up by itself (the
    /// rewarded ad pays at the end of it); 0 closes a card on the frame it
    /// opens. The game in play sets it from its settings.
    double cardSeconds = 0;
};
StandInSwitches& standInSwitches();
/// The stand-in network itself, for the application to install with setNetwork.
AdNetwork& standInNetwork();

}  // namespace kel::ads

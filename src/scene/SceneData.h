// What the game scene reads of the content lists (each view's picture,
// templates and move-down target, the hints in the order they are tried),
// kept apart from the controller so that it can be read (and checked)
// without a running scene; and the opening and ending scripts and the texts
// the scene shows.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "scene/EventContainer.h"
#include "state/Content.h"

namespace kel {

/// The area's background as listed; for a value the lists do not know, the
/// numbered name ("Images/map_0N_01" below 10, "Images/map_NN_01" from 10 on).
std::string areaBackgroundPath(int area);

/// Template names created for an area, in creation order (none for an
/// area without objects or a value outside the lists).
const std::vector<std::string>& areaTemplates(int area);

/// Where the move-down arrow leads from an area; the first room for values
/// outside the lists.
int moveDownTarget(int area);

/// The hint rows, tried from the top.
const std::vector<HintRow>& hintTable();
/// The texts of the first row that fits the switches read through `sw`;
/// empty once every row is passed (the ladder is up).
std::vector<std::string> hintTextsFor(const std::function<int(int)>& sw);
/// Every text a hint can show, for font checks.
std::vector<std::string> allHintTexts();

/// The script a new game opens with in the first cell, ending in the tutorial.
std::vector<EventContainer> openingScript();
/// The script the ending view queues: buttons away, a pause, the ending.
std::vector<EventContainer> endingScript();
/// Every message text of the scripts above.
std::vector<std::string> scriptTexts(const std::vector<EventContainer>& script);

/// Shown when a rewarded movie could not be played.
extern const char* const kRewardErrorText;

/// The text that goes with a shared screenshot.
std::string shareText(const std::string& downloadLink);

}  // namespace kel

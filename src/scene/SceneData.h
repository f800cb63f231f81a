// The fixed tables of the game scene, kept apart from the controller so that
// they can be read (and checked) without a running scene: which templates make
// up each view, where the move-down arrow leads, the hints in the order they
// are tried, the opening and ending scripts, and the texts the scene shows.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "scene/EventContainer.h"

namespace kel {

/// "Images/map_0N_01" below area 10, "Images/map_NN_01" from 10 on.
std::string areaBackgroundPath(int area);

/// Template names created for an area, in creation order (none for an
/// area without objects or a value outside the game).
const std::vector<std::string>& areaTemplates(int area);

/// Where the move-down arrow leads from an area; the first room for values
/// outside the ordinary views.
int moveDownTarget(int area);

/// One hint: it fits when switch `sw` holds `value` (or, when `orSw` is set,
/// switch `orSw` holds it too). Rows are tried from the top.
struct HintRow {
    int sw;
    int value;
    int orSw;  // -1 when the row tests one switch
    std::vector<std::string> texts;
};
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

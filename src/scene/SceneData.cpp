/*
 * Answers the game scene's questions about an area or a hint from the loaded content lists, and
 * holds its fixed scripts and texts. The area lookups accept any number: when content() has no
 * entry, each returns a fallback, so callers need no check of their own. Scripts are built afresh
 * on each call, so a caller may change its copy.
 */
#include "scene/SceneData.h"

#include "engine/Catalogue.h"
#include "state/Enums.h"

namespace kel {

// Area 7, if unlisted, gives "Images/map_07_01" and 12 gives "Images/map_12_01".
std::string areaBackgroundPath(int area) {
    if (const AreaEntry* a = content().area(area)) return a->background;
    return (area < 10 ? "Images/map_0" : "Images/map_") + std::to_string(area) + "_01";
}

// The empty list is static because the function returns a reference, which must outlive the call.
const std::vector<std::string>& areaTemplates(int area) {
    static const std::vector<std::string> none;
    const AreaEntry* a = content().area(area);
    return a ? a->templates : none;
}

int moveDownTarget(int area) {
    const AreaEntry* a = content().area(area);
    return a ? a->moveDown : AREA_A_TUTRIALROOM;
}

const std::vector<HintRow>& hintTable() { return content().hints(); }

std::vector<std::string> hintTextsFor(const std::function<int(int)>& sw) {
    // Row order decides: a broad row placed above a narrower one hides it.
    for (const HintRow& row : hintTable())
        if (hintFits(row, sw)) return row.texts;
    return {};
}

std::vector<std::string> allHintTexts() {
    std::vector<std::string> out;
    for (const HintRow& row : hintTable()) out.insert(out.end(), row.texts.begin(), row.texts.end());
    return out;
}

std::vector<EventContainer> openingScript() {
    using E = EventContainer;
    return {
        E::wait(1.8f), E::message(N_("「ここがお前の部屋だ、入れ」")),
        E::wait(0.2f), E::sound("jailclose"),
        E::wait(1.5f), E::message(N_("なんで俺がこんなことに")),
        E::wait(0.5f), E::message(N_("こんな刑務所、脱出してやるぞ")),
        E::wait(0.8f), E::make(E::EVENT_TYUTRIAL),
    };
}

std::vector<EventContainer> endingScript() {
    using E = EventContainer;
    return {E::make(E::EVENT_ENDING_BEFORE), E::wait(2.5f), E::make(E::EVENT_ENDING)};
}

std::vector<std::string> scriptTexts(const std::vector<EventContainer>& script) {
    std::vector<std::string> out;
    // Sounds and waits are skipped, so the opening script yields three texts.
    for (const EventContainer& e : script)
        if (e.evID == EventContainer::EVENT_MESSAGE) out.push_back(e.evString);
    return out;
}

const char* const kRewardErrorText = N_("再生エラーが発生しました\n時間をおいて再度お試し下さい");

std::string shareText(const std::string& downloadLink) {
    return "Kelvarro\n[iOS/Android] " + downloadLink + "\n";
}

}  // namespace kel

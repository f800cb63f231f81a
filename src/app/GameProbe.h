// What the drive script reads of the game itself: the progress, the game
// scene's counts, the inventory, the message bar and the device services.
// Each answer is empty when its part of the game is not running.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Object.h"

namespace kel::app::probe {

std::optional<int> area();
std::optional<std::vector<int>> switches();
std::optional<std::vector<int>> items();
std::optional<int> selectedItem();
/// The text of the shown message, "" when none is shown.
std::optional<std::string> message();
std::optional<int> counter();
/// The dialog shown now ("" for none), the last URL opened, the last share text.
std::optional<std::string> dialogText();
std::optional<std::string> lastUrl();
std::optional<std::string> lastShare();
std::optional<int> interstitials();
/// Shows a message dialog as the game's own callers do; false when the service is not running.
bool showDialog(const std::string& text);
/// The game is busy by its own counts: scene locks, event queue, inventory locks, a message.
bool gameBusy(std::string* why = nullptr);
/// Inventory slot K's object; an escape object by OBJ_ID name; the shown dialog's OK button.
GameObject* slot(int k);
GameObject* escapeObject(const std::string& objIdName);
GameObject* dialogOk();
/// Every request made of the device so far, oldest first: {"call", "frame",
/// what it was given by name, "answer" for a question}.
Json deviceRecord();
/// The game part of a dump: area, switches, items, selection, counts,
/// message, dialog, and the device record.
Json dump();

}  // namespace kel::app::probe

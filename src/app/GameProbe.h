// What the drive script reads of the game itself: the progress, the game
// scene's counts, the inventory, the message bar and the device services.
// Each answer is empty when its part of the game is not running.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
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
/// Whether the object is drawn: active, not under a transparent group, and
/// showing a sprite, an image or a text (a plain group: through its children).
bool drawn(GameObject* o);
/// The drive script's `dump`: the scene, the frame, the fade, the game part
/// above, and (`withObjects`) every active scene object with its fields.
Json stateDump(Engine& engine, bool withObjects = true);
/// Where each active object's tap lands (design units, [x, y]), by name (the
/// first of each name in scene order), and each active escape object's by
/// its OBJ_ID name too: what a test of the page taps.
Json tapPoints(Engine& engine);

}  // namespace kel::app::probe

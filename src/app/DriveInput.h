// The drive script's way of touching the game, for in-process tools that
// play it too: where a tap on an object lands, and whether the game still
// has work of its own before the next tap means anything.
#pragma once
#include <string>

#include "engine/Engine.h"
#include "engine/Object.h"

namespace kel::app {

/// The design point a tap on the object aims at: its tap area's centre.
Vec3 tapPoint(GameObject* o);
/// Pointer press on one frame, release on the next, at a design point.
void tapAt(Engine& engine, Vec3 point);
/// True while a scene change, fade, delayed call or the game's own counts
/// (locks, queue, a shown message) are pending; `why` names the first.
bool pendingWork(Engine& engine, std::string* why = nullptr);

}  // namespace kel::app

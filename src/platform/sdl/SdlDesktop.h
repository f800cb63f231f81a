// What the desktop's device services and the window loop ask of SDL beyond
// the platform's parts: the browser, the clipboard, the preferred locale and
// sleeping until window input arrives.
#pragma once
#include <string>

#include "engine/backend/Events.h"

namespace kel::sdldesktop {

/// Sleeps until window input arrives or `seconds` pass; false for events
/// that are not a window's (the caller then sleeps by its clock).
bool waitForInput(IEventSource& events, double seconds);
/// Puts text on the window's clipboard; false with the reason (empty when
/// no window is open to own it).
bool copyText(const std::string& text, std::string& error);
/// The language code of the desktop's first preferred locale ("" if none).
std::string preferredLanguage();

}  // namespace kel::sdldesktop

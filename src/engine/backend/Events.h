// Input and application events as the platform hands them to the frame
// loop: pointer presses in screen pixels, quit, back, background and resize.
#pragma once
#include <vector>

namespace kel {

/// One event of the platform, in screen pixels for the pointer kinds.
struct AppEvent {
    // Back is a phone's back key; Escape the desktop's key of that name.
    // The numbers are the page's too (web.js names them): new kinds go last.
    enum Kind { PointerDown, PointerUp, PointerMove, Quit, Back, Background, Foreground, Resized, Escape };
    Kind kind;
    float x = 0, y = 0;  // screen pixels for pointer events; the new size for Resized
};

/// Source of input and application events, drained once per frame.
///
/// Frame thread only. Events are copied out; nothing is owned across calls.
/// A platform with no input (headless runs) simply appends nothing.
class IEventSource {
public:
    virtual ~IEventSource() = default;
    /// Appends every event that arrived since the last call to `out`.
    virtual void poll(std::vector<AppEvent>& out) = 0;
};

}  // namespace kel

// Sound out: short clips played once and overlapping. The mixer library on the
// desktop, Web Audio in the browser, a recorder in tests.
#pragma once
#include <string>

namespace kel {

/// Plays short clips by asset path ("Sounds/start"), overlapping.
///
/// Frame thread only. The implementation owns the decoded clips. A clip
/// that cannot be read plays nothing and logs one line naming it; no audio
/// device at all makes every call a no-op.
class IAudio {
public:
    virtual ~IAudio() = default;
    /// Starts the clip at `path` once; returns at once.
    virtual void play(const std::string& path) = 0;
    /// Pauses or resumes everything that is playing (the app went to the background).
    virtual void setPaused(bool paused) = 0;
    /// The view is still: an output that plays nothing may let its device go
    /// idle (no audio thread waking) until the next play().
    virtual void rest() {}
};

}  // namespace kel

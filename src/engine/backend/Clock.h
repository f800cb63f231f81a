// Real time, for pacing a window. The game logic never reads it: it runs on
// fixed 1/60 s frames.
#pragma once

namespace kel {

/// Wall-clock time for pacing a real window.
///
/// Frame thread only. It cannot fail; a platform without a real clock
/// (tests) may return virtual time.
class IClock {
public:
    virtual ~IClock() = default;
    /// Seconds since an arbitrary start, monotonic.
    virtual double now() = 0;
    /// Blocks the frame thread for about `seconds` (a window waiting out its frame).
    virtual void sleep(double seconds) = 0;
};

}  // namespace kel

// A component's part in what the desktop's Escape key closes: while started,
// Escape asks it first (the latest started first) whether it has something
// open on top to close.
#pragma once
#include <functional>

namespace kel {

class EscapeResponse {
public:
    EscapeResponse() = default;
    EscapeResponse(const EscapeResponse&) = delete;
    EscapeResponse& operator=(const EscapeResponse&) = delete;
    ~EscapeResponse() { stop(); }

    /// Registers `closeTop` with the engine (replacing an earlier one of
    /// this response): it closes what it has open and returns true, or
    /// returns false when nothing of its is open. Nothing without an engine.
    void start(std::function<bool()> closeTop);
    /// Unregisters it; a second call, or one without start, does nothing.
    void stop();

private:
    int id_ = 0;
};

}  // namespace kel

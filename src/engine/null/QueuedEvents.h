// An event source a test fills by hand: what it queues is handed out on the
// next poll, as if the player had done it since the last frame.
#pragma once
#include <vector>

#include "engine/backend/Events.h"

namespace kel {

/// Hands out `next` on the following poll and empties it.
///
/// Frame thread only, like every event source. Owns nothing but its queue.
class QueuedEvents final : public IEventSource {
public:
    void poll(std::vector<AppEvent>& out) override {
        out.insert(out.end(), next.begin(), next.end());
        next.clear();
    }
    std::vector<AppEvent> next;
};

}  // namespace kel

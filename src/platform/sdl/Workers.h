// Runs a batch of independent pixel jobs on the machine's cores and waits for
// them all: a frame's new pictures rasterised at once, a screenshot
// compressed in strips. Jobs touch only what their index gives them.
#pragma once
#include <functional>

namespace kel::workers {

/// Runs `job(0)` .. `job(count - 1)`, one of them on the calling thread, and
/// returns when every one has finished.
///
/// Any thread may call it; the jobs must not touch the game, the renderer's
/// textures or anything else another job touches. A batch of one runs inline.
/// If no thread can be started the calling thread runs them all.
void run(int count, const std::function<void(int)>& job);

/// The most jobs `run` gives threads of their own at once (1 on one core).
int width();

}  // namespace kel::workers

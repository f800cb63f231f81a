// Runs a batch of independent pixel jobs on the machine's cores and waits for
// them all: a frame's new pictures rasterised at once, a screenshot
// compressed in strips. Jobs touch only what their index gives them. Work
// nobody waits for (a picture's exact raster made while a stand-in shows)
// is handed over to run in the background, behind every batch.
#pragma once
#include <functional>

namespace kel::workers {

/// Runs `job(0)` .. `job(count - 1)` on the pool's threads and the calling
/// thread, and returns when every one has finished.
///
/// Any thread may call it, a job included; the jobs must not touch the game,
/// the renderer's textures or anything else another job touches. While it
/// waits, the calling thread runs queued jobs (its own or another batch's). A
/// batch of one runs inline; if no thread could be started the calling thread
/// runs them all. The threads are started on first use and live as long as
/// the process.
void run(int count, const std::function<void(int)>& job);

/// Runs `job` on one of the pool's threads and returns at once. Such jobs
/// wait while any batch of run() has jobs queued, and take at most half
/// the pool's threads, so a frame's own batch is never held up behind
/// them; run() never takes them on its caller's thread. With no pool
/// thread `job` runs now, on the calling thread.
void post(std::function<void()> job);

/// The most jobs that run at once (1 on one core).
int width();

}  // namespace kel::workers

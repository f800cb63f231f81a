// Memory the system hands the game is slow the first time each page of it is
// written, and slower still page after page on one thread: a frame or a
// view's pictures are megabytes of it. These write such memory ahead of its
// use, a slice a worker.
#pragma once
#include <cstddef>

namespace kel::fresh {

/// Writes to every page of the `n` bytes at `p`, on the calling thread: a
/// byte a page, so what those bytes held is lost. Memory written so is never
/// mapped to the system's shared zero page by a read before its first write
/// (which the write would then have to replace, stopping every running
/// thread of the game to flush it).
void writePages(void* p, size_t n);

/// writePages a slice a worker (see workers::run).
void touch(void* p, size_t n);

/// Readies about `bytes` of the calling thread's heap: a block is taken,
/// written across the workers and given back, so that what the thread takes
/// next, up to about that much, lies in memory written already. Worth it only
/// where the heap keeps what it is given back (a headless run's); at most
/// 24 MiB, below the size from which a headless run's heap maps blocks of
/// their own.
void readyHeap(size_t bytes);

}  // namespace kel::fresh

#pragma once

#include <cstddef>
#include <functional>

namespace glimmet {

// Runs `work(begin, end, worker)` over [0, count) in pieces of at most `piece`, on the calling thread
// (worker 0) and, when there are at least `shareFrom` items, on up to `helpers` threads of its own
// (workers 1 and up); returns once every piece is done. Each piece runs once; the caller takes pieces
// too, so the work finishes even when no helper could be started. A walk of a large folder spends
// most of its time waiting on one file-system call after another, which several threads wait on
// side by side.
void shareWork(size_t count, size_t piece, size_t shareFrom, int helpers,
               const std::function<void(size_t begin, size_t end, int worker)>& work);

// How many helpers a walk of the Captures folder takes: a few, never more than the machine has cores
// beside the caller's.
int walkHelpers();

}  // namespace glimmet

// Pure computation shared among threads: the threads get indices, never documents or
// windows, and each index's work gives what it gives on one thread.
#pragma once

#include <cstddef>
#include <functional>

// The processors this program may run on: its affinity where the system tells it, at
// least one.
int ProcessorsForThisProgram();

// Calls the task for every index below the count, on up to the given number of threads
// (the calling one among them), each taking the next free index; returns when all are
// done. A task that throws leaves the others to run, and the first exception caught is
// thrown again at the end. A thread that cannot be started leaves its share to those
// that run.
void RunOnThreads(size_t count, size_t threads, const std::function<void(size_t)>& task);

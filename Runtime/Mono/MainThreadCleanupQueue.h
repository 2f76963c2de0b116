#pragma once

class RefCounted;

// Native clean-ups asked for by managed finalizers. The runtime runs
// finalizers on a thread of its own, while the engine records they release
// (coroutine records, reference-counted data) belong to the main thread: a
// finalizer only queues its clean-up, and the main thread runs the queue.

typedef void MainThreadCleanupFunction(void* userData);

// Any thread.
void QueueMainThreadCleanup(MainThreadCleanupFunction* function, void* userData);

// Main thread only: runs everything queued so far, in the order it was
// queued (clean-ups queued meanwhile run too). Called once per frame by the
// player loop and at the entry points that start and resume coroutines.
void RunQueuedMainThreadCleanups();

// Any thread: how many clean-ups wait for the main thread.
int GetQueuedMainThreadCleanupCount();

// Any thread: the finalizer of a managed wrapper of reference-counted data
// drops its managed reference on the main thread.
void QueueReleaseManagedReference(RefCounted* object);

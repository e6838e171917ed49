// Filling a cache (reading samples into memory ahead of playback) and flushing it (releasing
// decoded samples again). Both work on a CacheHolder, so they affect every object sharing it.
// Frames are counted from 0 at the cache's first frame; frame f's samples are the entries
// f x steps to f x steps + steps - 1, the first of them the whole frame, the others subframes.
#pragma once

class CacheHolder;
class ReadObserver;

// Reads every whole frame (and every subframe when asked) into memory. Shows the wait cursor
// and the loading prompt in 10% rows; a cancel `observer` reports (the user's ESC) stops after
// the current sample and keeps what was read. FillAll first forgets a cancel asked for before.
void FillAll(CacheHolder& cache, int includeSubframes, ReadObserver& observer);
// As FillAll, for the frames start to end (either order) of the cache; the end frame's
// subframes are not read. A negative frame reads nothing.
void FillRange(CacheHolder& cache, int includeSubframes, int startFrame, int endFrame,
               ReadObserver& observer);

// Releases every decoded sample.
void FlushAll(CacheHolder& cache);
// Releases everything except the frames start to end (either order), their subframes
// included. A negative frame releases nothing.
void FlushRange(CacheHolder& cache, int startFrame, int endFrame);
// Releases every subframe, keeping the whole frames.
void FlushSubframes(CacheHolder& cache);

// The job's copies of its routing state in the job file: the periodic backup, from which
// a stopped job goes on, and the best result, kept before the first rip-up of a
// connection's attempt and brought back when the attempt fails after rip-ups.
#pragma once

class cAutoMain;
struct tSegment;
struct tSignal;

// The routing grid's columns and rows over the job's routing area.
void GetGridSize(const cAutoMain& job, int& columns, int& rows);

// Writes the current state when the job's save interval has passed since the last
// backup, or always with force (which also drops the best state). An interval of 0
// never writes. False when the write failed.
bool TimedJobBackup(cAutoMain& job, bool force);
// The current state becomes the best result. False when the write failed.
bool SaveBestData(cAutoMain& job);
// Replaces the layout and the matrix by the best result; the pass keeps its rip-up
// figures. Hands back the signal and the first start segment found afterwards. On false
// the job has no layout or no matrix and must not route on.
bool RestoreBestData(cAutoMain& job, tSignal*& signal, tSegment*& segment);
// The first segment of kind start, signals and segments in layout order.
bool FindFirstStart(cAutoMain& job, tSignal*& signal, tSegment*& segment);

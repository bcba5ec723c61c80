// Rip-up and retry: the history of recent rip-ups that keeps the search for a blocking
// connection from going round in circles.
#pragma once

#include <cstdint>

class cAutoMain;

constexpr int kRipupHistorySize = 64;

// 0 when the signal was not ripped up lately; otherwise 1 plus the length of the
// longest run of entries in front of one of its occurrences that repeats the newest
// entries, so that a rip-up which would repeat a recent sequence scores high.
int RepetitionScore(const cAutoMain& job, uint16_t signalNumber);
// A full history drops its oldest entry.
void PushHistory(cAutoMain& job, uint16_t signalNumber);
void ClearHistory(cAutoMain& job);

struct tSegment;

// The segment's tracks that were not there before the job are marked ripped up and
// vanish from the job's display; they stay in the segment until the attempt ends.
void RipupSegment(cAutoMain& job, tSegment& segment);
// Takes the marks back and shows the tracks again.
void UnripSegment(cAutoMain& job, tSegment& segment);
// Deletes the tracks that were not there before the job, counting the vias among them;
// false when there were none.
bool DeleteRippedTracks(cAutoMain& job, tSegment& segment, int& removedVias);

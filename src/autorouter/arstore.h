// The job file of an autorouter job: a copy of the board as the job was set up, then
// the current routing state and, while the router rips up, a best state in front of it.
// Integers are stored in the writer's byte order; the header says which, and a reader
// of another order or integer size refuses the file.
#pragma once

#include <cstdint>

class QString;
class cAutoMain;
class cFile;

#pragma pack(push, 1)
struct tHeader {
  char text[31];
  uint8_t endOfText;
  uint32_t formatWord;
  uint8_t majorVersion;
  uint8_t minorVersion;
  uint8_t reserved[2];
  int32_t boardLength;
  int32_t boardOffset;
  int32_t bestStateOffset; // 0 when there is none
  int32_t currentStateOffset;
  int32_t vorUdodadPending;
  int32_t useVorUdodad;
};
#pragma pack(pop)

// Set once at start-up.
extern const bool IsBigEndian;

// The format word a file of this machine carries.
uint32_t JobFormatWord();

using tJobBoardWriter = bool (*)(cFile& file, cAutoMain& job);
using tJobBoardReader = bool (*)(cFile& file, int32_t length, cAutoMain& job);

bool CreateJobFile(cAutoMain& job, tJobBoardWriter writer);
bool SaveBestState(cAutoMain& job);
// commit drops the best state: the current one is written where it was.
bool SaveJobState(cAutoMain& job, bool commit);
// Also when no state is read, the VorUdodad flags of an accepted header reach the job.
bool LoadJobState(cAutoMain& job, bool best);
bool ReadJobBoard(cAutoMain& job, tJobBoardReader reader);
bool PeekJobFile(cAutoMain& job);
bool IsJobFile(const QString& path);
int32_t ReadVorUdodadPending(const QString& path);
void ReleaseJobState(cAutoMain& job);

bool ReadJobHeader(cFile& file, tHeader& header);
bool WriteJobHeader(cAutoMain& job, cFile& file, const tHeader& header);
void FillJobHeader(cAutoMain& job, tHeader& header);
bool WriteJobState(cAutoMain& job, cFile& file);

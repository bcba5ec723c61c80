/*
 * Keeps a routing job on disk as one file: a 64-byte header, the board, then one or two routing
 * states found through offsets in the header. Offsets are known only once the blocks are out, so
 * the final header is written last. Readers go through ReadJobHeader, which refuses another byte
 * order, integer size or format before an offset is used. WriteJobState and ReadStateBlocks are a
 * pair and must name the same blocks in the same order. Creating, saving and loading hold the job
 * mutex, which functions further down lock again, so it has to be recursive.
 */
#include "autorouter/arstore.h"

#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "files.h"
#include "kelvoassert.h"
#include "model/recordsize.h"

#include <QMutexLocker>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool MachineIsBigEndian()
{
  const uint16_t probe = 0x4321;
  uint8_t first;
  // The first byte in memory is 0x21 on a little-endian machine and 0x43 on a big-endian one.
  std::memcpy(&first, &probe, 1);
  return first == 0x43;
}

const uint32_t kFormatLittleEndian = 0x60160501;
// The bits lie in the two outer bytes, so the mask is the same after a byte swap and can be tested
// on a word of either order.
const uint32_t kByteOrderBits = 0x80000080;
const uint32_t kWideIntegers = 0x40000000;
const char kHeaderText[] = "Kelvo AutoRouter Job File.\r\n";

// The stored header is a raw image of the record: its size is part of the format.
struct tHeaderSizeCheck {
  tHeaderSizeCheck()
  {
    cRecordSizeCheck check("arstore");
    check.Check(sizeof(tHeader), 64, "tHeader");
    check.Finish();
  }
} g_headerSizeCheck;

long FilePosition(cFile& file) { return std::ftell(file.stream); }

bool SeekTo(cFile& file, long offset) { return file.Seek(offset, SEEK_SET); }

// Every open ends with the close, whose error makes a success a failure.
bool Closed(cFile& file, bool result)
{
  // The close is made before the result is looked at, so that a failed operation cannot skip it.
  const int closeError = file.Close();
  return result && closeError == feNone;
}

// Nothing separates the blocks, so a block added here needs its partner at the same place in
// WriteJobState. A failure after the first block leaves the job with its statistics already
// replaced.
bool ReadStateBlocks(cAutoMain& job, cFile& file)
{
  return ReadStatistics(job, file) && job.Load(file) && job.matrix.LoadMatrixParams(file) && ReadLayout(job, file) &&
         job.LoadRipupHistory(file) && job.ReadLoops(file);
}

bool OffsetInside(int32_t offset, long size) { return offset >= 0 && offset <= size; }

} // namespace

const bool IsBigEndian = MachineIsBigEndian();

uint32_t JobFormatWord()
{
  // A 64-bit little-endian machine gets 0x60160501, a 32-bit one 0x20160501 and a 64-bit
  // big-endian one 0xE0160581.
  const uint32_t word = sizeof(void*) == 8 ? kFormatLittleEndian : kFormatLittleEndian & ~kWideIntegers;
  return IsBigEndian ? word | kByteOrderBits : word;
}

bool ReadJobHeader(cFile& file, tHeader& header)
{
  if (!SeekTo(file, 0) || !file.Read(&header, sizeof(tHeader), 1))
    return false;
  const uint32_t ownOrder = IsBigEndian ? kByteOrderBits : 0;
  // The byte order has to be tested before the integer size. 0xE0160581 read on a little-endian
  // machine appears as 0x810516E0, which lacks the kWideIntegers bit and would be reported as the
  // wrong integer size.
  if ((header.formatWord & kByteOrderBits) != ownOrder) {
    cAutoMain::ReportJobError(
        TR("Job File '%1' cannot be used on this machine due to incompatible byte order.").arg(file.name));
    return false;
  }
  if (!(header.formatWord & kWideIntegers)) {
    cAutoMain::ReportJobError(
        TR("Job File '%1' cannot be used with this executable of Kelvo due to incompatible integer size (32<->64).")
            .arg(file.name));
    return false;
  }
  // The offsets steer every later read: one that the file does not hold would hand the
  // board reader a length beyond the end, or a state reader garbage.
  const long size = GetStreamSize(file.stream);
  // The sum is formed in 64 bits, as two large 32-bit values would wrap and slip under the file
  // size. Offset 0 passes, since it stands for an absent best state.
  const bool offsetsInside = OffsetInside(header.boardOffset, size) && header.boardLength >= 0 &&
                             int64_t(header.boardOffset) + header.boardLength <= size &&
                             OffsetInside(header.bestStateOffset, size) &&
                             OffsetInside(header.currentStateOffset, size);
  if (header.formatWord != (kFormatLittleEndian | ownOrder) || !offsetsInside) {
    cAutoMain::ReportJobError(TR("Invalid Job File: %1").arg(file.name));
    return false;
  }
  return true;
}

bool WriteJobHeader(cAutoMain&, cFile& file, const tHeader& header)
{
  if (!SeekTo(file, 0)) {
    file.SetError(feSeek);
    return false;
  }
  return file.Write(&header, sizeof(tHeader), 1);
}

void FillJobHeader(cAutoMain& job, tHeader& header)
{
  // The zeroes matter: an offset of 0 means that there is no such block. If creation stops after
  // the first header, currentStateOffset stays 0 and LoadJobState and PeekJobFile refuse the file.
  std::memset(&header, 0, sizeof(tHeader));
  std::memcpy(header.text, kHeaderText, std::min(sizeof(kHeaderText) - 1, sizeof(header.text)));
  header.endOfText = 0x1A;
  header.formatWord = JobFormatWord();
  header.majorVersion = 9;
  header.minorVersion = 6;
  header.vorUdodadPending = job.vorUdodadPending;
  header.useVorUdodad = job.useVorUdodad;
}

bool WriteJobState(cAutoMain& job, cFile& file)
{
  QMutexLocker lock(job.Mutex());
  return WriteStatistics(job, file) && job.Save(file) && job.matrix.SaveMatrixParams(file) && WriteLayout(job, file) &&
         job.SaveRipupHistory(file) && job.WriteLoops(file);
}

bool CreateJobFile(cAutoMain& job, tJobBoardWriter writer)
{
  cFile file(job.JobFileName(), "wbOF");
  if (!file.stream)
    return false;
  bool ok;
  {
    QMutexLocker lock(job.Mutex());
    tHeader header;
    FillJobHeader(job, header);
    // This first header reserves the space, so that the board starts at 64. The second one
    // overwrites it with the real offsets.
    ok = WriteJobHeader(job, file, header);
    if (ok) {
      header.boardLength = 0;
      header.boardOffset = int32_t(FilePosition(file));
      ok = writer(file, job);
    }
    if (ok) {
      header.bestStateOffset = 0;
      header.currentStateOffset = int32_t(FilePosition(file));
      header.boardLength = header.currentStateOffset - header.boardOffset;
      ok = WriteJobState(job, file) && WriteJobHeader(job, file, header);
    }
  }
  return Closed(file, ok);
}

bool SaveBestState(cAutoMain& job)
{
  cFile file(job.JobFileName(), "r+bWF");
  if (!file.stream)
    return false;
  bool ok;
  {
    QMutexLocker lock(job.Mutex());
    tHeader header;
    ok = ReadJobHeader(file, header);
    if (ok) {
      // The first best state takes the place of the current one, which moves behind it. With the
      // current state at 1064 and a new state of 500 bytes, best becomes 1064 and current 1564;
      // later calls write the best state at 1064 again.
      if (header.bestStateOffset == 0)
        header.bestStateOffset = header.currentStateOffset;
      ok = SeekTo(file, header.bestStateOffset) && WriteJobState(job, file);
    }
    if (ok) {
      header.currentStateOffset = int32_t(FilePosition(file));
      ok = WriteJobState(job, file) && WriteJobHeader(job, file, header);
    }
  }
  return Closed(file, ok);
}

bool SaveJobState(cAutoMain& job, bool commit)
{
  cFile file(job.JobFileName(), "r+bWF");
  if (!file.stream)
    return false;
  bool ok;
  {
    QMutexLocker lock(job.Mutex());
    tHeader header;
    ok = ReadJobHeader(file, header);
    if (ok) {
      if (commit && header.bestStateOffset != 0) {
        header.currentStateOffset = header.bestStateOffset;
        header.bestStateOffset = 0;
      }
      header.vorUdodadPending = job.vorUdodadPending;
      header.useVorUdodad = job.useVorUdodad;
      ok = SeekTo(file, header.currentStateOffset) && WriteJobState(job, file) && WriteJobHeader(job, file, header);
    }
  }
  return Closed(file, ok);
}

bool LoadJobState(cAutoMain& job, bool best)
{
  cFile file(job.JobFileName(), "rbWF");
  if (!file.stream)
    return false;
  bool ok;
  {
    QMutexLocker lock(job.Mutex());
    tHeader header;
    ok = ReadJobHeader(file, header);
    if (ok) {
      // Asking for a best state that does not exist gives position 0 and fails before the layout
      // or the statistics are touched.
      const int32_t position = best ? header.bestStateOffset : header.currentStateOffset;
      ok = position != 0 && SeekTo(file, position) && ReadStateBlocks(job, file);
      job.vorUdodadPending = header.vorUdodadPending;
      job.useVorUdodad = header.useVorUdodad;
    }
  }
  return Closed(file, ok);
}

bool ReadJobBoard(cAutoMain& job, tJobBoardReader reader)
{
  cFile file(job.JobFileName(), "rbWF");
  if (!file.stream)
    return false;
  tHeader header;
  const bool ok =
      ReadJobHeader(file, header) && SeekTo(file, header.boardOffset) && reader(file, header.boardLength, job);
  return Closed(file, ok);
}

bool PeekJobFile(cAutoMain& job)
{
  cFile file(job.JobFileName(), "rbWF");
  if (!file.stream)
    return false;
  tHeader header;
  bool ok = ReadJobHeader(file, header);
  if (ok) {
    job.vorUdodadPending = header.vorUdodadPending;
    job.useVorUdodad = header.useVorUdodad;
    // The statistics are the first block of a state, so they can be read alone; the layout of the
    // job stays as it is.
    ok = header.currentStateOffset != 0 && SeekTo(file, header.currentStateOffset) && ReadStatistics(job, file);
  }
  return Closed(file, ok);
}

bool IsJobFile(const QString& path)
{
  cFile file(path, "rbWF");
  if (!file.stream)
    return false;
  tHeader header;
  const bool ok = ReadJobHeader(file, header);
  file.Close();
  return ok;
}

int32_t ReadVorUdodadPending(const QString& path)
{
  cFile file(path, "rbWF");
  if (!file.stream)
    return 0;
  tHeader header;
  // The caller cannot tell an unreadable file from one with nothing pending: both give 0.
  const int32_t pending = ReadJobHeader(file, header) ? header.vorUdodadPending : 0;
  file.Close();
  return pending;
}

void ReleaseJobState(cAutoMain& job)
{
  FreeLayout(job, job.layout);
  QMutexLocker lock(job.Mutex());
  FreeStatistics(job);
}

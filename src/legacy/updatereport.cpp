/*
 * Takes in the file of an older drawing and decides whether the user hears about it. The pointer
 * to the living report and one success flag are shared state: without a report, errors, status
 * texts and report lines are dropped, yet the flag still changes. ReadLegacyRecords drives the
 * reading: CheckLegacyHeader tests type and version and may supply a converted temporary file,
 * LoadLegacyRecords fills the store and swaps its bytes, and the flag decides the result. The flag
 * must be true again before another reading, through a new report or SetConversionOk.
 */
#include "legacy/updatereport.h"

#include "files.h"
#include "kelvoassert.h"
#include "legacy/byteorder.h"
#include "legacy/memorymanager.h"
#include "legacy/shortrecords.h"
#include "messages.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace Update60Functions {

namespace {

cUpdateReport* activeUpdateReport = nullptr;
bool conversionOk = true;

} // namespace

cUpdateReport::cUpdateReport()
{
  activeUpdateReport = this;
  // Without this reset, a data error of an earlier conversion would also fail the next reading.
  conversionOk = true;
}

cUpdateReport::~cUpdateReport()
{
  // The pointer goes back to null, not to a report that was active before, so two reports must not
  // overlap.
  activeUpdateReport = nullptr;
}

void cUpdateReport::AddLine(const QString& newHeading, const QString& text)
{
  // An empty heading starts a new group each time, even after another empty one. The calls (A, x),
  // (A, y), (B, z) give the lines A, empty, x, y, empty, B, empty, z.
  if (newHeading.isEmpty() || newHeading != heading) {
    heading = newHeading;
    if (!lines.isEmpty())
      lines.append(QString());
    if (!newHeading.isEmpty()) {
      lines.append(newHeading);
      lines.append(QString());
    }
  }
  lines.append(text);
}

cUpdateReport* ActiveUpdateReport()
{
  return activeUpdateReport;
}

bool ConversionOk()
{
  return conversionOk;
}

void SetConversionOk(bool ok)
{
  conversionOk = ok;
}

void ShowConversionError(const QString& text)
{
  if (activeUpdateReport)
    ShowError(text);
}

void ShowFirstDataError(const QString& text)
{
  // The flag falls even when no report is active and nothing is shown, so a silent reading fails
  // too. Later errors end here until the flag is set again.
  if (!conversionOk)
    return;
  ShowConversionError(text);
  conversionOk = false;
}

bool ShowConversionStatus(const QString& text)
{
  // Without a report this counts as success, so a caller that tests the result carries on.
  if (!activeUpdateReport)
    return true;
  return text.isEmpty() ? ClearStatusMessage() : ShowStatusMessage(text);
}

void AddReportMessage(const QString& heading, const QString& text)
{
  if (activeUpdateReport)
    activeUpdateReport->AddLine(heading, text);
}

bool NeedsUpdate(tUpdateProgress& progress, std::uint16_t version, std::uint16_t threshold)
{
  // The threshold itself needs no update: a file of 2.90 tested against 2.90 gives false and
  // announces nothing.
  if (version >= threshold)
    return false;
  if (!progress.announced) {
    ShowConversionStatus(TR("Updating from older version..."));
    progress.announced = true;
  }
  return true;
}

QString FormatLegacyVersion(std::uint16_t version)
{
  const unsigned major = version >> 8;
  const unsigned minor = version & 0xFF;
  // Below 4.50 (0x0432) the minor number has two digits: 0x0405 gives 4.05, while 0x0501 gives
  // 5.1.
  if (version < 0x0432)
    return QStringLiteral("%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1.%2").arg(major).arg(minor);
}

QString BuildUpdateReport(const QStringList& lines, std::uint16_t version)
{
  if (lines.isEmpty())
    return QString();
  QStringList all;
  // The line break in the title and the one from the join leave an empty line before the first
  // message.
  all.append(TR("Update from version %1\n").arg(FormatLegacyVersion(version)));
  all.append(lines);
  return all.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool CheckLegacyHeader(tUpdateProgress& progress, const QString& path, std::unique_ptr<cFile>& substitute)
{
  substitute.reset();
  const QString shown = path;
  if (!QFileInfo(path).isReadable()) {
    ShowConversionError(TR("Can't open '%1'").arg(shown));
    return false;
  }
  // The zeros stand in for whatever can't be read: a failed open leaves type 0, and a file that
  // ends before the version leaves version 0, so both are refused below.
  unsigned char header[24] = {};
  {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
      file.read(reinterpret_cast<char*>(header), sizeof header);
  }
  if (header[0] != 0x10) {
    ShowConversionError(TR("Invalid data in file %1!").arg(shown));
    return false;
  }
  // The version is stored high byte first: the bytes 0x02 0x3C give 0x023C, which is 2.60. It goes
  // into progress before the test, so a refused file leaves its version there too.
  const std::uint16_t version = std::uint16_t((header[8] << 8) | header[9]);
  progress.fileVersion = version;
  if (version < OldestReadableVersion) {
    ShowConversionError(TR("Can't update file %1\n(data structure is older than version 2.60)").arg(shown));
    return false;
  }
  if (!NeedsUpdate(progress, version, FirstLongRecordVersion))
    return true;
  auto converted = std::make_unique<cFile>(QString(), "w+b");
  // A temporary file that failed, to be created or written, reports its error when it
  // is closed here.
  if (!converted->stream || !ConvertShortRecordFile(path, *converted))
    return false;
  substitute = std::move(converted);
  return true;
}

} // namespace Update60Functions

namespace Update60Functions {

bool LoadLegacyRecords(cFile& file, cMemoryManager& store, const QString& path)
{
  tPrimitive header;
  std::memset(header.bytes, 0, sizeof header.bytes);
  header.bytes[0] = 0x10;
  header.bytes[4] = 1;
  if (std::fread(header.bytes, 1, sizeof header.bytes, file.stream) != sizeof header.bytes) {
    ShowConversionError(TR("Error reading file %1!").arg(path));
    return false;
  }
  SwapHeader(header);
  std::uint32_t count = 0;
  std::memcpy(&count, header.bytes + 4, sizeof count);
  // The first record was read only for its count. The rewind lets LoadRecords read it again as
  // part of the store.
  if (!file.Seek(0, SEEK_SET) || !store.LoadRecords(file, long(count))) {
    ShowConversionError(TR("Can't load %1").arg(path));
    return false;
  }
  tSwapState swapState;
  // A swap error doesn't end the loading here; it clears the success flag, through which
  // ReadLegacyRecords fails at its end.
  if (!SwapStore(store, swapState))
    ShowFirstDataError(swapState.firstError);
  std::uint32_t stored = 0;
  std::memcpy(&stored, store.FirstRecord()->bytes + 4, sizeof stored);
  if (store.FirstRecord()->IsEndRecord() || !store.CheckRecordCount(long(stored))) {
    ShowConversionError(TR("Inconsistent data in file %1!").arg(path));
    return false;
  }
  return true;
}

bool ReadLegacyRecords(cMemoryManager& store, const QString& path, tUpdateProgress& progress)
{
  store.Clear();
  std::unique_ptr<cFile> substitute;
  if (!CheckLegacyHeader(progress, path, substitute))
    return false;
  // Both owners live until the function returns, so the reference to whichever file is read stays
  // valid during loading.
  std::unique_ptr<cFile> opened = substitute ? nullptr : std::make_unique<cFile>(path, "rbW");
  cFile& file = substitute ? *substitute : *opened;
  if (!file.stream || !LoadLegacyRecords(file, store, path))
    return false;
  // A file without a long-string block has no text behind its long-string fields.
  LongStrings().Reset();
  return ConversionOk();
}

} // namespace Update60Functions

namespace Update60Functions {

bool CheckLegacyExtension(const QString& path, int topObjectType)
{
  const QString extension = GetFileExtension(path);
  struct tExpected {
    const char* extension;
    int type;
  };
  static const tExpected expected[] = {{".brd", 27}, {".sch", 20}, {".lbr", 21}};
  // A row stops the file only if its extension matches, in any case, and its type differs: .BRD
  // with type 20 is refused as a schematic, .brd with 27 passes each row.
  for (const tExpected& e : expected) {
    if (extension.compare(QLatin1String(e.extension), Qt::CaseInsensitive) != 0 || topObjectType == e.type)
      continue;
    QString content;
    switch (topObjectType) {
    case 20:
      content = TR("Schematic");
      break;
    case 21:
      content = TR("Library");
      break;
    case 27:
      content = TR("Board");
      break;
    default:
      content = TR("unknown");
      break;
    }
    ShowConversionError(TR("The file %1\ncontains %2 data, which doesn't match the filename extension!").arg(path, content));
    return false;
  }
  return true;
}

} // namespace Update60Functions

// How the converter of older drawings talks to the user: error boxes, the status line
// and the update report, all silent unless a conversion is running; and the checks a
// file's header must pass before its records are read.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class cFile;

namespace Update60Functions {

// Collects the report lines of one conversion; while it exists it is the active
// report and the message operations below show what they are given.
class cUpdateReport {
public:
  cUpdateReport();
  ~cUpdateReport();
  cUpdateReport(const cUpdateReport&) = delete;
  cUpdateReport& operator=(const cUpdateReport&) = delete;

  // Messages under one non-empty heading form one group under one heading line; a
  // message without heading is set apart by an empty line.
  void AddLine(const QString& heading, const QString& text);

  QStringList lines;
  QString heading;
};

cUpdateReport* ActiveUpdateReport();
// False once the first fatal data error of a reading was shown.
bool ConversionOk();
void SetConversionOk(bool ok);

void ShowConversionError(const QString& text);
// Shows the first fatal data error of a reading and clears the reading's success.
void ShowFirstDataError(const QString& text);
bool ShowConversionStatus(const QString& text);
void AddReportMessage(const QString& heading, const QString& text);

struct tUpdateProgress {
  bool announced = false;
  bool forOutput = false;
  // The version word of the file's header, as the header check read it.
  std::uint16_t fileVersion = 0;
};

// True when version lies below threshold; the first time in a reading it shows
// "Updating from older version...".
bool NeedsUpdate(tUpdateProgress& progress, std::uint16_t version, std::uint16_t threshold);

QString FormatLegacyVersion(std::uint16_t version);
// The report text, or the null text when there are no lines.
QString BuildUpdateReport(const QStringList& lines, std::uint16_t version);

enum : std::uint16_t {
  OldestReadableVersion = 0x023C, // 2.60
  FirstLongRecordVersion = 0x025A, // 2.90
};

// The checks made before a file's records are read: readable, the drawing record's
// type, a version from 2.60 on. A file of 12-byte records (before 2.90) is converted
// into a temporary file of 24-byte records, handed back rewound in substitute, which
// is to be read in place of the file; otherwise substitute stays empty.
bool CheckLegacyHeader(tUpdateProgress& progress, const QString& path, std::unique_ptr<cFile>& substitute);

} // namespace Update60Functions

namespace Update60Functions {

class cMemoryManager;

// The first half of reading an older drawing: header check, the records loaded into
// store and brought to host order, their count checked. Every failure is shown (during
// a conversion) with the path as given and empties nothing the caller needs.
bool ReadLegacyRecords(cMemoryManager& store, const QString& path, tUpdateProgress& progress);
// The records of the open file into store, brought to host order and their count
// checked against the drawing record's; the file is left after the records.
bool LoadLegacyRecords(cFile& file, cMemoryManager& store, const QString& path);

} // namespace Update60Functions

namespace Update60Functions {

// The check that a drawing's top object (its record type) matches the file name's
// extension; other extensions than .brd, .sch and .lbr pass. A mismatch is shown.
bool CheckLegacyExtension(const QString& path, int topObjectType);

} // namespace Update60Functions

// Drawings saved before 2.90 keep 12-byte records with type codes of their own. They
// are rewritten, before anything else reads them, into a temporary file of 24-byte
// records laid out as version 2.90 wrote them; from there on the update chain brings
// them forward like any other old drawing.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

class cFile;

namespace Update60Functions {

struct tPrimitive;

// The layers' built-in defaults of the old drawings, one column per property, indexed
// by layer number.
struct tDefaultLayerTable {
  // The layer an object moves to when it is mirrored.
  std::array<std::uint8_t, 256> partner;
  std::array<std::uint8_t, 256> colour;
  std::array<std::uint8_t, 256> fill;
  std::array<std::uint8_t, 256> fourth;
};
tDefaultLayerTable DefaultLayerTable();

// Fills bytes 4 to 19, 22 and 23 of an arc record from its start, end and centre:
// the arc kind (quarter and half circles keep plain coordinates) and the flags; a
// general arc hides one centre coordinate in the top bytes of the four values.
void SetArcGeometry(tPrimitive& record, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t cx, std::int32_t cy, std::uint8_t flags, bool classify);

// One 12-byte record of an old file.
struct tShortRecord {
  std::array<std::uint8_t, 12> bytes{};
  int Type() const { return bytes[0]; }
};

// The state of one conversion of a 12-byte record file.
class cShortRecordConverter {
public:
  cShortRecordConverter(const QString& fileName, cFile& output);
  cShortRecordConverter(const cShortRecordConverter&) = delete;
  cShortRecordConverter& operator=(const cShortRecordConverter&) = delete;

  // The whole file: false when it cannot be opened, does not start with a drawing
  // record, or its conversion fails or writes nothing. The output is left rewound.
  bool ConvertFile();

  // One old record with its attached records and children: the number of 24-byte
  // records written, 0 for a skipped record, -1 for failure.
  int ConvertShortRecord(const tShortRecord& record);
  // Up to n records of the current level, each result added to sum (and the records
  // read counted in members when given); false once one conversion fails.
  bool ConvertShortRecords(std::int64_t& sum, std::int64_t n, std::int64_t* members = nullptr);
  // One record, counted at every level; false at the end of the innermost level or
  // of the file.
  bool ReadShortRecord(tShortRecord& record);
  // A record of the type; another type is consumed, gives false and, once per
  // reading, the message that the data is inconsistent.
  bool ExpectShortRecord(int type, tShortRecord& record);
  bool ConsumeRecordCount(std::int64_t n);

  // The offset at which the record (24 bytes or a multiple) was appended, or -1.
  long AppendRecord(const std::uint8_t* bytes, std::size_t length);
  bool RewriteRecord(long offset, const tPrimitive& record);
  // The record at offset, written as written, given the patched counts.
  bool PatchRecord(long offset, const tPrimitive& written, const tPrimitive& patched);

private:
  enum : int { MaxLevels = 20, MaxNesting = 64 };

  bool PushLevel(std::int64_t count);
  // An attached record its owner cannot do without; a missing one is inconsistent data.
  bool RequireShortRecord(int type, tShortRecord& record);
  void ShowInconsistent(bool always);
  // Appends the record with its attached records, converts the groups that follow
  // (their old counts; each group's records added to its own field of the first
  // record) and patches the counts: the records written, or -1.
  struct tGroup {
    std::int64_t oldCount;
    int offset;
    // 0: the group counts in no field of its own.
    int width;
  };
  // Last changes to the first record once its groups are counted in.
  using tFinish = std::function<void(tPrimitive&, const std::vector<std::int64_t>& groupRecords)>;
  int WriteStructure(const std::vector<tPrimitive>& records, const tGroup* groups, int groupCount,
                     const tFinish& finish = tFinish());
  int WriteLeaf(const tPrimitive& record);

  int ConvertDrawing(const tShortRecord& record);
  int ConvertPadOrSmd(const tShortRecord& record);
  int ConvertText(const tShortRecord& record);
  int ConvertVia(const tShortRecord& record);
  int ConvertNamedStructure(const tShortRecord& record, int newType);
  int ConvertInstance(const tShortRecord& record);
  int ConvertList(const tShortRecord& record, int newType);
  int ConvertLibrary(const tShortRecord& record);
  int ConvertSchematic(const tShortRecord& record);
  int ConvertSheetOrBoard(const tShortRecord& record, bool board);
  int ConvertElement(const tShortRecord& record);
  int ConvertPart(const tShortRecord& record);
  int ConvertDevice(const tShortRecord& record);
  int ConvertGate(const tShortRecord& record);
  int ConvertPin(const tShortRecord& record);
  int ConvertBus(const tShortRecord& record);
  int ConvertArc(const tShortRecord& record);
  int ConvertLeaf(const tShortRecord& record);

  QString fileName;
  std::FILE* input = nullptr;
  std::int64_t counts[MaxLevels] = {};
  int level = -1;
  std::int64_t recordsRead = 0;
  // A read met the end of the file while a level still expected records.
  bool cutOff = false;
  cFile& output;
  // Where the output ends, and whether its position is there.
  long endOffset = 0;
  bool outputAtEnd = false;
  bool insidePackage = false;
  QByteArray libraryName;
  QByteArray packageName;
  int nesting = 0;
};

// Converts the 12-byte record file at fileName into 24-byte records written to output
// (a temporary file), which is left rewound for the record reader. A failed write or
// seek of the output fails the conversion; the output then keeps its error, which it
// reports when it is closed.
bool ConvertShortRecordFile(const QString& fileName, cFile& output);

} // namespace Update60Functions

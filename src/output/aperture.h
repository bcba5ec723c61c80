// The apertures of one plot: the photoplotter's wheel, read from or written to a wheel
// file (".whl"), its report of fitted, emulated and missing apertures, and the list of
// apertures the Gerber writer defines as it goes.
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

class cFile;

// Lines of wheel and rack files: a ";" at the start or right after a blank begins a
// comment, which this removes; a ";" inside a word belongs to the word.
QString StripCamFileComment(const QString& line);
// The line up to the end of its first word, as the read errors of wheel and rack files
// quote it; empty for a blank line.
QString CamFileLineStart(const QString& line);

// What a reader of a wheel or rack file does after a line: go on, stop with what it has
// read, or stop because the file is refused.
enum class tCamLineStep { Next, Stop, Fail };
// Hands each line of a wheel or rack file that holds words to `take`, with its number
// (from 1), the line as read and its words without the comment; a line longer than
// `maxLineLength` is handed over even when it holds none. False when the file cannot be
// opened or `take` fails it.
bool ForEachCamFileLine(const QString& fileName, int maxLineLength,
                        const std::function<tCamLineStep(int lineNumber, const QString& line,
                                                         const QStringList& words)>& take);

// Wheels and racks grow in steps of this many entries.
constexpr size_t CamTableGrowth = 10;
// Tells the user that memory ran out while a wheel or rack grew.
void ShowCamTableOutOfMemory();
// Appends to a wheel or rack; false (shown) when memory runs out.
template <typename Entry>
bool AppendCamTableEntry(std::vector<Entry>& entries, const Entry& entry)
{
  try {
    if (entries.size() == entries.capacity())
      entries.reserve(entries.size() + CamTableGrowth);
    entries.push_back(entry);
  } catch (const std::bad_alloc&) {
    ShowCamTableOutOfMemory();
    return false;
  }
  return true;
}

// Aperture shapes by number; the names are the shape words of wheel files.
enum : int32_t {
  apDraw = 0,
  apRound = 1,
  apOctagon = 2,
  apSquare = 3,
  apRectangle = 4,
  apOval = 5,
  apAnnulus = 6,
  apThermal = 7,
  apShapeCount = 8,
};

struct cAperture {
  int32_t size = 0;  // internal units
  int32_t size2 = 0; // internal units; 0 when none
  // A further key of the exact look-up; 0 for wheel and photoplotter entries.
  int32_t extra = 0;
  int32_t count = 0;
  // Report entries: the index of the aperture that was used.
  int32_t used = 0;
  QString code; // at most 8 characters
  int32_t shape = apDraw;
  // 0 for apertures; the photoplotter's report entries carry 1, 3 or 4.
  int32_t category = 0;
};

class cApertureTable {
public:
  static constexpr int MaxCodeLength = 8;
  // Longer lines of a wheel file are refused as errors.
  static constexpr int MaxLineLength = 255;

  // The shape word of a shape number; empty for an unknown number.
  static QString GetShapeWord(int shape);
  // The shape number of a word (any case), or -1.
  static int FindShape(const QString& word);

  void Clear();
  void SetTolerances(double flashPlus, double flashMinus, double drawPlus, double drawMinus);

  // Report entries (category other than 0) count up an entry of the same shape and
  // sizes; anything else is appended. -1 (shown) when memory runs out.
  int Add(const QString& code, int used, int shape, int size, int size2, int category, int extra);
  int FindExact(int shape, int size, int size2, int extra) const;
  // The aperture of the wheel that fits the request within the tolerances, or -1.
  int FindBestFit(int shape, int size, int size2) const;
  // The largest draw aperture not above the size, else the smallest above it, or -1.
  int FindNearestDraw(int size) const;
  bool HasCategory(int category) const;
  // Natural order of the codes (D2 before D10); equal codes keep their order.
  void SortByCode();

  // The shape word in 9 columns, a blank and the size in the plot's length format;
  // shapes from rectangle on add " x " and the second size.
  static QString Describe(int shape, int size, int size2);

  // Replaces the entries by those of the wheel file; false (shown) on an error.
  bool Read(const QString& fileName);
  // The generated header and one line per entry; false when a write fails.
  bool Write(cFile* file) const;

  int GetCount() const { return int(entries.size()); }
  const cAperture& operator[](int index) const { return entries[size_t(index)]; }
  cAperture& operator[](int index) { return entries[size_t(index)]; }

  double flashPlus = 0;
  double flashMinus = 0;
  double drawPlus = 0;
  double drawMinus = 0;

private:
  bool Append(const cAperture& entry);

  std::vector<cAperture> entries;
};

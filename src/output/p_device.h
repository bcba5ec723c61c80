// The file devices of the legacy CAM run: command templates, the device that writes
// a file (output name, page, scale and plot transformation), and the drawing device
// that turns every shape into pen-up moves and pen-down draws.
#pragma once

#include "cfgparser.h"
#include "checks/dfvias.h"
#include "kelvoopt.h"
#include "output/anyplotdevice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cFile;
class QIODevice;

// One value handed to a template conversion. Values keep their kind, so that a
// template from a description file can never make the writer read something it was
// not given.
class cTemplateValue {
public:
  enum Kind { Integer, Real, Text };

  cTemplateValue(int value) : kind(Integer), integer(value) {}
  cTemplateValue(long long value) : kind(Integer), integer(value) {}
  cTemplateValue(double value) : kind(Real), real(value) {}
  cTemplateValue(const char* value) : kind(Text), text(value) {}
  cTemplateValue(const QString& value) : kind(Text), text(value.toUtf8()) {}

  Kind kind;
  long long integer = 0;
  double real = 0;
  QByteArray text;
};

using cTemplateValues = std::vector<cTemplateValue>;

// A device command as the description gives it: escapes decoded into bytes (NUL and
// control bytes included), printf conversions kept for the values of each write.
class cBinaryString {
public:
  cBinaryString(int capacity = 10, int growth = 20);
  explicit cBinaryString(const QString& text);
  virtual ~cBinaryString();
  cBinaryString(const cBinaryString&) = delete;
  cBinaryString& operator=(const cBinaryString&) = delete;

  // Both write the template with the values and answer the number of bytes written,
  // or -1 when a write fails or the values do not fit the conversions (a missing
  // value, a text for a number, a "*" width or precision, a conversion longer than
  // the 1024 bytes a device buffer holds).
  virtual int FormatToDevice(QIODevice* device, const cTemplateValues& values = {});
  virtual int FormatToFile(cFile* file, const cTemplateValues& values = {});
  // FormatToFile with the two coordinates of a point, which plotting writes for nearly
  // every command, without a list of values on the heap.
  int FormatPointToFile(cFile* file, int x, int y);
  // The bytes FormatPointToFile writes, added to the text instead; false when they
  // cannot be made (the text keeps what it had).
  bool AppendPoint(std::string& text, int x, int y);
  // The template written with the values into a text; false when it cannot be written.
  bool FormatToText(QByteArray& text, const cTemplateValues& values = {});

  // Replaces the contents by the decoded text; "\n" gives CR LF unless bareLineFeed.
  // False when memory runs out.
  bool Parse(const QString& text, bool bareLineFeed = false);
  // False when memory runs out; the old contents stay.
  bool Append(char byte);
  // The bytes with a NUL after the last one.
  const char* Terminate();
  int GetLength() const { return length; }
  bool IsEmpty() const { return length == 0; }

private:
  int Format(const std::function<bool(const char*, size_t)>& write, const cTemplateValue* values, size_t valueCount,
             bool deviceBuffer);

  // The template taken apart once, as each write reads it: the bytes written as they
  // stand up to a conversion, then the conversion (none after the last bytes).
  struct tPiece {
    enum Kind { None, Integer, Real, Text };
    std::string literal;
    Kind kind = None;
    bool starred = false;
    // The conversion writes a number's sign and digits and nothing else.
    bool plainInteger = false;
    std::string format;
  };
  const std::vector<tPiece>& Pieces();
  // The command of a point in point form into the buffer, which has room for
  // PointLiteralRoom and two numbers; answers the count of bytes.
  size_t PointFormBytes(char* bytes, int x, int y);

  // The bytes that may stand around the two numbers of a point written without the
  // general formatting.
  static constexpr size_t PointLiteralRoom = 200;

  std::vector<tPiece> pieces;
  bool piecesCurrent = false;
  // The pieces are bytes, a plain number, bytes, a plain number and bytes, together
  // within PointLiteralRoom.
  bool pointForm = false;
  int capacity;
  int length = 0;
  int growth;
  char* data = nullptr;
};

// A pattern that numbers tools or apertures: a template that writes a different text
// for each running number. Refused (false) when it cannot be written with one number
// or does not show it; an empty text turns numbering off.
bool ParseNumberingPattern(cBinaryString& pattern, const QString& text);

// A description value becomes the default of the CAM option bound to the storage: a
// value given by a stronger source stays.
template <class T> void OfferCamOptionDefault(const T& value, T& storage, int index = -1)
{
  if (cArgsKelvo* args = GetArgsKelvo())
    args->SetOptionValue(&value, &storage, osDefault, index);
}

// A file named in a device description or CAM option placed next to the drawing: a
// bare extension takes the drawing's folder and name, a bare file name its folder; an
// empty name stays empty.
QString ResolveOutputName(const QString& drawingFileName, const QString& name);

// The "yes" or "no" of the info files.
QString InfoYesNo(bool value);

// The pen numbers by layer that devices share when the program has no option set
// (otherwise the devices use the CAM option table): description files write their
// COLOR entries into it, and later devices see them.
unsigned char* GetSharedPenTable();

// A plot device that writes a file. Its section of the device description sets the
// physical values (resolution, correction, page, offsets, templates); the CAM options
// of the run set the rest when the device opens.
class cPlotDevice : public AnyPlotDevice, public cCfgParser {
public:
  cPlotDevice();
  ~cPlotDevice() override;

  void GetScale(double& x, double& y) override;
  void DrawDeviceLine(int x1, int y1, int x2, int y2) override = 0;
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

  virtual bool WriteInit(const cTemplateValues& values = {});
  virtual bool WriteReset(const cTemplateValues& values = {});
  // Checks the page, scale and output name, opens the output (drill devices open
  // theirs per span) and sets the plot transformation for the drawing's box. Every
  // refusal is shown and answers false.
  virtual bool Open(const QString& drawingFileName, void* unused, int left, int bottom, int right, int top);
  // Writes the reset template and puts the file in place.
  virtual void Close();

  // Opens the data file for the current drill span; the name used when asked.
  bool OpenOutput(QString* openedName = nullptr);
  // A valid name without a suffix that no output may have, which leads to no file that
  // no output may replace (CheckOutputFile); shown when refused.
  bool CheckOutputFileName(const QString& name);
  // Whether the file the name leads to, with its links followed, may be written: not a
  // file of the drawings in keptFiles nor one of a suffix that no output may have but
  // ownSuffix; shown when refused.
  bool CheckOutputFile(const QString& name, const QString& ownSuffix = QString());
  void SetProgress(int done, int total);
  void ShowPageStatus(const QString& text, int page, int pages);
  void ShowPenStatus(const QString& text, int pen);
  // The lines of an info file on the CAM options that turn and place the plot:
  // rotate, mirror, optimize, auto fit and the two offsets, each ended by a line feed.
  QString FormatPlacementInfo() const;
  // The info file shown in a text window while the control panel is there; a run
  // without windows opens nothing.
  void ShowInfoFile() const;

  int32_t progressPercent = 1;
  std::unique_ptr<cFile> outputFile;
  QString infoExtension;
  QString infoFileName;
  // False where the data file is a pipe, a terminal or a device and the info file would
  // be named after it: it would be made beside the device, in a folder such as /dev.
  bool writesInfoFile = true;
  QString dataFileName;
  // The files of the plotted drawing and of every open one, which no output replaces.
  QStringList keptFiles;
  int32_t filesOpened = 0;
  QString description;
  cBinaryString initCommand;
  cBinaryString resetCommand;
  int32_t resolutionX = 1000;
  int32_t resolutionY = 1000;
  double correctionX = 1.0;
  double correctionY = 1.0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t pageWidth = 8 * 8128000;
  int32_t pageHeight = 12 * 8128000;
  double scale = 1.0;
  bool isDrillDevice = false;
  cViaSpanTable drillSpans;
  int32_t optionMask = 5;
  unsigned char* layerPens;
  bool openedFlag = false;

protected:
  // The name with its placeholders expanded for the data file or the info file;
  // false (shown) for an unknown placeholder.
  bool ExpandOutputName(QString& name, const QString& drawingFileName, bool info);
  // Deletes the outputs an earlier plot left for other spans of the same name.
  void DeleteStaleOutputs(const QString& name);
};

// A device that draws with a pen or an aperture moving over the page. Strokes become
// MOVE and DRAW commands; thick shapes are filled by several passes of the pen, joined
// where they meet, each started from its end nearer to the pen.
namespace PDevice {
// Whether a stroke from a to b starts at b with the pen where it stands: at the nearer
// end, a line's ends compared by whole units and an arc's exactly. A device that makes a
// stroke's commands ahead of the pen asks the same.
bool LineStartsAtItsEnd(int penX, int penY, int ax, int ay, int bx, int by);
bool ArcStartsAtItsEnd(int penX, int penY, int ax, int ay, int bx, int by);
} // namespace PDevice

class DrawingDevice : public cPlotDevice {
public:
  DrawingDevice();

  void DrawDeviceLine(int x1, int y1, int x2, int y2) override;
  void FillPolygon(const cContour* contours) override;
  void GetPenPosition(int& x, int& y) override;
  bool FlushItems() override;
  void Text(int size, uint8_t ratio, int font, const cTransformation& transformation, const QString& text,
            uint16_t layer, int alignment, int pitch, const QBrush& brush = QBrush()) override;
  void RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer) override;
  void RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                    const cTransformation& transformation) override;
  void RawCircle(int x, int y, int radius, int width, uint16_t layer) override;
  void RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
              uint16_t layer) override;
  void RawPie(int x, int y, int diameter, uint16_t layer) override;
  void RawOctagon(int x, int y, int diameter, uint16_t layer, const cTransformation& transformation) override;
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;
  bool Open(const QString& drawingFileName, void* unused, int left, int bottom, int right, int top) override;

  virtual void MoveTo(int x, int y);
  virtual void DrawTo(int x, int y);
  virtual void PenUp();
  virtual void PenDown();

  cBinaryString penDownCommand;
  cBinaryString drawCommand;
  cBinaryString moveCommand;
  cBinaryString penUpCommand;
  cBinaryString areaBeginCommand;
  cBinaryString areaEndCommand;
  int32_t penX = 0;
  int32_t penY = 0;
  int32_t lastStartX = 0;
  int32_t lastStartY = 0;
  int32_t lastEndX = 0;
  int32_t lastEndY = 0;
  int32_t lastWidth = INT32_MIN;
  int32_t currentWidth = INT32_MIN;
  bool penIsUp = true;
  bool joinWithPrevious = false;
  bool connectInShape = false;
  bool deferStrokes = false;
  struct {
    bool pending = false;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  } pendingStroke;
  int32_t shapeDepth = 0;

protected:
  // MoveTo and DrawTo with the pen position following, whatever the templates write.
  void GoTo(int x, int y);
  void LineTo(int x, int y);
  // Draws the held-back stroke, ending where the next stroke begins when they share an
  // end; without a next stroke from its end nearer to the pen.
  void SettlePendingStroke(const int32_t* next);
  // One circle of a ring, entered at its leftmost point.
  void StrokeCircle(int x, int y, int radius);
  // One arc, started from its end nearer to the pen.
  void StrokeArc(int x, int y, int radius, double start, double sweep);
  // Told the ends of an arc's stroke (device units) just before StrokeArc chooses the
  // end to start from by the pen's place.
  virtual void ArcEndsFound(int ax, int ay, int bx, int by);
  // A ring or, when the width is the diameter, a disc: concentric circles.
  void StrokeRing(int x, int y, int radius, int width);
  bool PenAt(int x, int y) const { return penX == x && penY == y; }
};

#include "output/p_gerberx2plotdevice.h"

#include "application/version.h"
#include "cam_ui/processor/gerberx2filefunction.h"
#include "cstools.h"
#include "files.h"
#include "geometry/contour.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "output/camjob.h"
#include "output/polygondrawer.h"
#include "output/regionwork.h"
#include "texttools.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace GerberX2 {

// The round aperture of the board's contours: 10 mil.
constexpr int32_t ContourApertureSize = 81280;
// The diameter through the corners of an octagon per unit of its width across flats.
constexpr double OctagonCornerFactor = 1.08239;
// Region pours are never computed with a pen below one micrometre.
constexpr int32_t MinimumPourWidth = 319;
// The largest gap between a round corner of a region and its true circle: 1 micrometre.
constexpr double RegionArcTolerance = 320;

// A consistency report of this writer; it names its own source file.
void ReportCondition(const char* condition, int line)
{
  ReportAssertion(QString::fromLatin1(condition), QString::fromLatin1(KELVO_SOURCE_FILE), line);
}

// A text as it may stand in a statement (the image name of "%IN", the value of an
// attribute, also in its comment form): "*" and "%" would end it.
QString StatementText(QString text)
{
  text.remove(QLatin1Char('*'));
  text.remove(QLatin1Char('%'));
  return text;
}

// A template text without escapes, stored byte by byte.
void SetLiteral(cBinaryString& command, const QByteArray& bytes)
{
  command.Parse(QString());
  for (char c : bytes)
    if (!command.Append(c))
      return;
}

bool WriteBytes(cFile* file, const QByteArray& bytes)
{
  return bytes.isEmpty() || file->Write(bytes.constData(), 1, size_t(bytes.size()));
}

bool WriteCommand(cFile* file, cBinaryString& command)
{
  const int length = command.GetLength();
  return length == 0 || file->Write(command.Terminate(), 1, size_t(length));
}

int64_t RoundHalfAway(double value)
{
  return int64_t(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

bool OutsideInt32(ClipperLib::cInt value)
{
  return value >= ClipperLib::cInt(INT32_MAX) || value <= ClipperLib::cInt(INT32_MIN);
}

// The format statement gives the integer digits as one digit, and the format allows
// no more than six.
constexpr int MaximumIntegerDigits = 6;

// The farthest of the coordinates written so far, and whether one of them came out
// beyond the device's numbers: scaling answers the smallest int for those, which is
// never a coordinate.
void NoteCoordinates(uint32_t& farthest, bool& beyondNumbers, int x, int y)
{
  if (x == INT_MIN || y == INT_MIN) {
    beyondNumbers = true;
    return;
  }
  const uint32_t ax = uint32_t(x < 0 ? -x : x);
  const uint32_t ay = uint32_t(y < 0 ? -y : y);
  farthest = std::max(farthest, std::max(ax, ay));
}

// A new empty file of its own in the run's private temporary folder; null text when
// none could be made.
QString CreateBodyFile()
{
  const QString folder = cTempFolder::Instance().GetSubFolder(QStringLiteral("gerberx2"));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString name =
        folder + QStringLiteral("/body-") + MakeRandomText(10, 36).toLower() + QStringLiteral(".tmp");
    const int fd = ::open(QFile::encodeName(name).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST)
      break;
  }
  return QString();
}

// The commands of a point: the device's own and its text recorders'.
void ParsePointCommands(GerberX2PlotDevice& device)
{
  device.drawCommand.Parse(QStringLiteral("X%0.1dY%0.1dD01*\n"));
  device.moveCommand.Parse(QStringLiteral("X%0.1dY%0.1dD02*\n"));
  device.flashCommand.Parse(QStringLiteral("X%0.1dY%0.1dD03*\n"));
}

} // namespace GerberX2

// ---------------------------------------------------------------------------------
// Texts drawn by helper threads

namespace GerberX2 {

// Texts in a run of a helper's work: a board's names and values come by the
// thousand, each a few dozen commands.
constexpr size_t TextRunSize = 64;
// A text the walk draws that is not the next one noted may be one noted a little later:
// the ones between are passed over.
constexpr size_t TextLookahead = 4;

bool SameTransformation(const cTransformation& a, const cTransformation& b)
{
  return a.rotation == b.rotation && a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.originX == b.originX &&
         a.originY == b.originY && a.sine == b.sine && a.cosine == b.cosine && a.hasOrigin == b.hasOrigin;
}

// One text as the walk asked for it.
struct tTextCall {
  QString text;
  cTransformation transformation;
  int size = 0;
  int font = 0;
  int alignment = 0;
  int pitch = 0;
  uint16_t layer = 0;
  uint8_t ratio = 0;

  bool Is(int otherSize, uint8_t otherRatio, int otherFont, const cTransformation& otherTransformation,
          const QString& otherText, uint16_t otherLayer, int otherAlignment, int otherPitch) const
  {
    return size == otherSize && ratio == otherRatio && font == otherFont && layer == otherLayer &&
           alignment == otherAlignment && pitch == otherPitch &&
           SameTransformation(transformation, otherTransformation) && text == otherText;
  }
};

// An aperture the text selects before the command at the offset of its bytes.
struct tApertureRequest {
  size_t offset = 0;
  int shape = 0, size = 0, size2 = 0, extra = 0;
};

// A text's commands with the pen taken to stand at one end of its first stroke.
struct tTextVariant {
  std::string bytes;
  std::vector<tApertureRequest> requests;
  int32_t endX = 0, endY = 0;
  // A stroke or flash placed the pen, which ends at the end point.
  bool penPlaced = false;
  // A move or draw was written, after which the pen's up state is the one kept.
  bool penMoved = false;
  bool penIsUp = true;
  // The farthest coordinate of the bytes, for the file's coordinate format.
  uint32_t farthest = 0;
  bool beyondNumbers = false;
};

// What a text writes wherever the pen stands before it: until its first stroke it
// writes the same; that stroke starts at the end the pen stands at or nearer to. The
// commands are made for the end the last texts of the walk started from.
struct tTextProgram {
  bool sound = false;
  // Whether the first stroke chooses its start by the pen; it runs from a to b forward.
  bool decides = false;
  bool arc = false;
  bool reversed = false;
  int32_t ax = 0, ay = 0, bx = 0, by = 0;
  // Where the first stroke begins in the bytes and among the aperture requests.
  size_t decisionOffset = 0;
  size_t decisionRequests = 0;
  tTextVariant variant;
};

// The end the device starts the text's first stroke from with the pen where it is, and
// whether it moves there first: as DrawDeviceLine (a line) and StrokeArc (an arc) choose.
void ChooseFirstStrokeStart(const tTextProgram& program, int32_t penX, int32_t penY, bool& reversed, bool& move)
{
  const auto at = [&](int32_t x, int32_t y) { return penX == x && penY == y; };
  reversed = move = false;
  if (program.arc) {
    reversed = PDevice::ArcStartsAtItsEnd(penX, penY, program.ax, program.ay, program.bx, program.by);
    move = reversed ? !at(program.bx, program.by) : !at(program.ax, program.ay);
  } else if (at(program.ax, program.ay)) {
  } else if (at(program.bx, program.by)) {
    reversed = true;
  } else {
    reversed = PDevice::LineStartsAtItsEnd(penX, penY, program.ax, program.ay, program.bx, program.by);
    move = true;
  }
}

} // namespace GerberX2

using GerberX2::tTextCall;
using GerberX2::tTextProgram;
using GerberX2::tTextVariant;

// A device of a helper thread that draws texts as the device it copies would, each
// into its own bytes, with the apertures it selects noted instead of numbered.
class cGerberTextRecorder final : public GerberX2PlotDevice {
public:
  explicit cGerberTextRecorder(const GerberX2PlotDevice& source) : GerberX2PlotDevice(source, true) {}

  // The text's commands, its first stroke forward or reversed, and where that stroke
  // lies.
  void Record(const tTextCall& call, int reversed, tTextProgram& program)
  {
    tTextVariant& variant = program.variant;
    out = &variant;
    decision = &program;
    guess = reversed;
    penUnknown = true;
    unsound = false;
    selectedAperture = currentAperture = -1;
    penIsUp = true;
    penX = penY = INT32_MIN;
    GerberX2PlotDevice::Text(call.size, call.ratio, call.font, call.transformation, call.text, call.layer,
                             call.alignment, call.pitch);
    variant.endX = penX;
    variant.endY = penY;
    if (!penUnknown)
      lastX = penX, lastY = penY;
    variant.penIsUp = penIsUp;
    variant.penPlaced = !penUnknown;
    program.sound = !unsound;
    out = nullptr;
    decision = nullptr;
  }

  int FindAperture(int shape, int size, int size2, int extra) override
  {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i].shape == shape && keys[i].size == size && keys[i].size2 == size2 && keys[i].extra == extra)
        return int(i);
    GerberX2::tApertureRequest key;
    key.shape = shape;
    key.size = size;
    key.size2 = size2;
    key.extra = extra;
    keys.push_back(key);
    return int(keys.size()) - 1;
  }
  bool SelectAperture(int index) override
  {
    currentAperture = index;
    if (index == selectedAperture)
      return true;
    GerberX2::tApertureRequest request = keys[size_t(index)];
    penDiameter = request.shape == apDraw ? ScaleX(request.size) : 0;
    request.offset = out->bytes.size();
    out->requests.push_back(request);
    selectedAperture = index;
    return true;
  }
  void WriteApertureSelect(int) override {}
  void WriteFlash(int x, int y) override
  {
    penUnknown = false;
    GerberX2::NoteCoordinates(out->farthest, out->beyondNumbers, x, y);
    if (!flashCommand.AppendPoint(out->bytes, x, y))
      unsound = true;
  }
  void MoveTo(int x, int y) override { PenTo(x, y, moveCommand, penUpCommand, true); }
  void DrawTo(int x, int y) override { PenTo(x, y, drawCommand, penDownCommand, false); }
  void PenTo(int x, int y, cBinaryString& command, const cBinaryString& penCommand, bool up)
  {
    if (penUnknown || !penCommand.IsEmpty())
      unsound = true;
    if (command.IsEmpty())
      return;
    penIsUp = up;
    out->penMoved = true;
    GerberX2::NoteCoordinates(out->farthest, out->beyondNumbers, x, y);
    if (!command.AppendPoint(out->bytes, x, y))
      unsound = true;
  }
  void DrawDeviceLine(int x1, int y1, int x2, int y2) override
  {
    if (penUnknown)
      PlacePen(false, x1, y1, x2, y2);
    GerberX2PlotDevice::DrawDeviceLine(x1, y1, x2, y2);
  }

protected:
  void ArcEndsFound(int ax, int ay, int bx, int by) override
  {
    if (penUnknown)
      PlacePen(true, ax, ay, bx, by);
  }

private:
  // The first stroke: the pen is taken to stand at its start, or reversed at its end.
  void PlacePen(bool arc, int ax, int ay, int bx, int by)
  {
    penUnknown = false;
    decision->decides = true;
    decision->arc = arc;
    decision->ax = ax, decision->ay = ay, decision->bx = bx, decision->by = by;
    decision->decisionOffset = out->bytes.size();
    decision->decisionRequests = out->requests.size();
    // Before the walk has drawn a text, as if the text followed the one before.
    if (guess < 0) {
      bool move = false;
      ChooseFirstStrokeStartAfterLast(move);
    } else {
      reverse = guess != 0;
    }
    decision->reversed = reverse;
    penX = reverse ? bx : ax;
    penY = reverse ? by : ay;
  }

  std::vector<GerberX2::tApertureRequest> keys;
  tTextVariant* out = nullptr;
  tTextProgram* decision = nullptr;
  void ChooseFirstStrokeStartAfterLast(bool& move)
  {
    GerberX2::ChooseFirstStrokeStart(*decision, lastX, lastY, reverse, move);
  }

  bool reverse = false;
  int guess = -1;
  bool penUnknown = true;
  bool unsound = false;
  int32_t lastX = INT32_MIN, lastY = INT32_MIN;
};

// The texts of one run, made by the first thread that takes the run.
struct cGerberTextRun {
  std::vector<tTextCall> calls;
  std::vector<tTextProgram> programs;
  std::unique_ptr<cGerberTextRecorder> recorder;
  // 0 free, 1 taken, 2 made.
  std::atomic<int> state{0};
  std::mutex lock;
  std::condition_variable made;

  // Whether the walk's last texts started their first strokes reversed.
  const std::atomic<int>* reversedLately = nullptr;

  void MakeIfFree()
  {
    int free = 0;
    if (state.compare_exchange_strong(free, 1))
      Make();
  }
  void Make()
  {
    programs.assign(calls.size(), tTextProgram());
    try {
      for (size_t i = 0; i < calls.size(); ++i)
        recorder->Record(calls[i], reversedLately->load(std::memory_order_relaxed), programs[i]);
    } catch (...) {
      // What could not be made is drawn as ever.
      for (tTextProgram& program : programs)
        program.sound = false;
    }
    recorder.reset();
    {
      const std::lock_guard<std::mutex> guard(lock);
      state = 2;
    }
    made.notify_all();
  }
  // Made, by this thread when no other has taken it.
  void AwaitMade()
  {
    int free = 0;
    if (state.compare_exchange_strong(free, 1)) {
      Make();
      return;
    }
    std::unique_lock<std::mutex> guard(lock);
    made.wait(guard, [this] { return state.load() == 2; });
  }
};

// The texts a device noted, in the order the walk asked for them, with what the
// commands were made under.
struct cGerberTextPrograms {
  std::vector<tTextCall> calls;
  std::vector<std::shared_ptr<cGerberTextRun>> runs;
  size_t count = 0;
  size_t next = 0;
  // -1 until the walk has drawn a text.
  std::atomic<int> reversedLately{-1};
  cTransformation transformation;
  double scaleX = 0, scaleY = 0;
  bool keepMirroredText = false;
  int32_t verticalTextMode = 0;
  std::vector<int> apertures;
};

GerberX2PlotDevice::GerberX2PlotDevice(const GerberX2PlotDevice& source, bool)
    : drawing(source.drawing), header(source.header), layerConfig(source.layerConfig)
{
  GerberX2::ParsePointCommands(*this);
  keepMirroredText = source.keepMirroredText;
  verticalTextMode = source.verticalTextMode;
  altStrokeFont = source.altStrokeFont;
  transformation = source.transformation;
  scaleX = source.scaleX;
  scaleY = source.scaleY;
  resolutionX = source.resolutionX;
  resolutionY = source.resolutionY;
  quickPlot = source.quickPlot;
  directMode = source.directMode;
  minOverlap = source.minOverlap;
  deferStrokes = false;
  pendingStroke.pending = false;
  shapeDepth = 0;
  connectInShape = false;
  ready = true;
}

void GerberX2PlotDevice::BeginTextCollection()
{
  textPrograms.reset();
  // The old font's outlines come from a file; pen commands would be written around
  // every stroke.
  if (!ready || finished || altStrokeFont || !penUpCommand.IsEmpty() || !penDownCommand.IsEmpty() || Recording())
    return;
  textPrograms = std::make_unique<cGerberTextPrograms>();
  textPrograms->transformation = transformation;
  textPrograms->scaleX = scaleX;
  textPrograms->scaleY = scaleY;
  textPrograms->keepMirroredText = keepMirroredText;
  textPrograms->verticalTextMode = verticalTextMode;
  collectingTexts = true;
}

void GerberX2PlotDevice::EndTextCollection(cCamWorkQueue& queue)
{
  if (!collectingTexts)
    return;
  collectingTexts = false;
  cGerberTextPrograms& programs = *textPrograms;
  programs.count = programs.calls.size();
  if (programs.count == 0) {
    textPrograms.reset();
    return;
  }
  for (size_t first = 0; first < programs.count; first += GerberX2::TextRunSize) {
    auto run = std::make_shared<cGerberTextRun>();
    const size_t end = std::min(programs.count, first + GerberX2::TextRunSize);
    run->calls.assign(std::make_move_iterator(programs.calls.begin() + ptrdiff_t(first)),
                      std::make_move_iterator(programs.calls.begin() + ptrdiff_t(end)));
    run->recorder = std::make_unique<cGerberTextRecorder>(*this);
    run->reversedLately = &programs.reversedLately;
    programs.runs.push_back(run);
  }
  programs.calls.clear();
  programs.calls.shrink_to_fit();
  for (const auto& run : programs.runs)
    queue.Add([run] { run->MakeIfFree(); });
}

void GerberX2PlotDevice::DropTextPrograms()
{
  collectingTexts = false;
  textPrograms.reset();
}

bool GerberX2PlotDevice::TextStateIsNoted() const
{
  const cGerberTextPrograms& programs = *textPrograms;
  return !collectingTexts && ready && shapeDepth == 0 && !connectInShape && !pendingStroke.pending &&
         !Recording() && !altStrokeFont && outputFile && outputFile->stream &&
         GerberX2::SameTransformation(transformation, programs.transformation) && scaleX == programs.scaleX &&
         scaleY == programs.scaleY && keepMirroredText == programs.keepMirroredText &&
         verticalTextMode == programs.verticalTextMode;
}

bool GerberX2PlotDevice::WriteTextProgram(int size, uint8_t ratio, int font, const cTransformation& textTransformation,
                                          const QString& text, uint16_t layer, int alignment, int pitch)
{
  cGerberTextPrograms& programs = *textPrograms;
  if (programs.next >= programs.count || !TextStateIsNoted())
    return false;
  size_t index = programs.next;
  const size_t last = std::min(programs.count, programs.next + GerberX2::TextLookahead);
  for (; index < last; ++index) {
    const std::shared_ptr<cGerberTextRun>& run = programs.runs[index / GerberX2::TextRunSize];
    if (run->calls[index % GerberX2::TextRunSize].Is(size, ratio, font, textTransformation, text, layer, alignment,
                                                        pitch))
      break;
  }
  if (index == last)
    return false;
  // The runs before this one are done with.
  const size_t runIndex = index / GerberX2::TextRunSize;
  for (size_t r = programs.next / GerberX2::TextRunSize; r < runIndex; ++r)
    programs.runs[r].reset();
  programs.next = index + 1;
  cGerberTextRun& run = *programs.runs[runIndex];
  run.AwaitMade();
  const tTextProgram& program = run.programs[index % GerberX2::TextRunSize];
  if (!program.sound)
    return false;

  // The first stroke starts where the device itself would start it.
  bool reversed = false, move = false;
  if (program.decides)
    GerberX2::ChooseFirstStrokeStart(program, penX, penY, reversed, move);
  if (program.decides) {
    programs.reversedLately.store(reversed ? 1 : 0, std::memory_order_relaxed);
    // Made for the other end: drawn as ever.
    if (reversed != program.reversed)
      return false;
  }
  const tTextVariant& variant = program.variant;
  std::vector<int>& indexes = programs.apertures;
  indexes.clear();
  for (const GerberX2::tApertureRequest& request : variant.requests) {
    const int found = FindAperture(request.shape, request.size, request.size2, request.extra);
    if (found < 0)
      return false;
    indexes.push_back(found);
  }
  size_t written = 0;
  const auto writeUpTo = [&](size_t end) {
    if (end <= written)
      return;
    const size_t count = end - written;
    if (fwrite_unlocked(variant.bytes.data() + written, 1, count, outputFile->stream) != count)
      outputFile->SetError(feWrite);
    written = end;
  };
  for (size_t k = 0;; ++k) {
    if (program.decides && k == program.decisionRequests) {
      writeUpTo(program.decisionOffset);
      if (move)
        GoTo(reversed ? program.bx : program.ax, reversed ? program.by : program.ay);
    }
    if (k == indexes.size())
      break;
    writeUpTo(variant.requests[k].offset);
    SelectAperture(indexes[k]);
  }
  writeUpTo(variant.bytes.size());
  farthestCoordinate = std::max(farthestCoordinate, variant.farthest);
  coordinateBeyondNumbers = coordinateBeyondNumbers || variant.beyondNumbers;
  if (variant.penPlaced) {
    penX = variant.endX;
    penY = variant.endY;
  }
  if (variant.penMoved)
    penIsUp = variant.penIsUp;
  ++textsFromPrograms;
  return true;
}

// ---------------------------------------------------------------------------------
// cGerberX2PolygonDrawer

cGerberX2PolygonDrawer::cGerberX2PolygonDrawer(const cContour* outline, int32_t polygonWidth,
                                               uint16_t polygonLayer, GerberX2PlotDevice& plotDevice)
    : cPolygonDrawer(outline, 20), width(polygonWidth), overlap(FillStrokeOverlap(plotDevice, polygonWidth)),
      layer(polygonLayer), device(plotDevice)
{
  FitDrawerToDevice(*this, device, width);
}

cGerberX2PolygonDrawer::~cGerberX2PolygonDrawer() = default;

void cGerberX2PolygonDrawer::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  if (std::min(x1, x2) < clipMinX || std::max(x1, x2) > clipMaxX || std::max(y1, y2) < clipMinY ||
      std::min(y1, y2) > clipMaxY)
    return;
  device.Line(x1, y1, x2, y2, width, layer);
}

// The pen that strokes the outline and fills the inside covers the outline grown by
// half its width; the fill lines' grid does not change that area.
namespace GerberX2 {
int32_t RegionPenWidth(int32_t width, int32_t overlap, int pourMode, int spacing)
{
  const int32_t w = std::max(width, MinimumPourWidth);
  return (spacing < w || pourMode == 0) ? std::max(1, w - (3 * overlap) / 2) : spacing;
}
} // namespace GerberX2

int32_t cGerberX2PolygonDrawer::RegionPen(int pourMode, int spacing) const
{
  return GerberX2::RegionPenWidth(width, overlap, pourMode, spacing);
}

// ---------------------------------------------------------------------------------
// GerberX2PlotDevice

GerberX2PlotDevice::GerberX2PlotDevice(oDrawing& plotDrawing, const cGerberX2ConfigHeader& configHeader,
                                       const cGerberX2LayerConfig& layer)
    : drawing(plotDrawing), header(configHeader), layerConfig(layer)
{
  drawing.FillDrawOptions(*this);
  keepMirroredText = true;
  ResetCamLengthFormat();
  if (header.integerDigits > 6)
    GerberX2::ReportCondition("Config->formatSpecifier.coordinateFormat().IsValidInteger()", __LINE__);
  if (header.decimalDigits < 4 || header.decimalDigits > 6)
    GerberX2::ReportCondition("Config->formatSpecifier.coordinateFormat().IsValidDecimal()", __LINE__);

  const bool inches = header.unit == cGerberX2ConfigHeader::Imperial;
  SetCamLengthUnit(inches ? QStringLiteral("INCH") : QStringLiteral("MM"));
  if (header.decimalDigits >= 4 && header.decimalDigits <= 6) {
    // One device step is one unit of the last decimal digit.
    int steps = 1;
    for (int i = 0; i < header.decimalDigits; ++i)
      steps *= 10;
    resolutionX = resolutionY = inches ? steps : int32_t(steps * 254LL / 10);
  }
  // No scale, wheel, tolerance or emulation option of the CAM processor applies.
  optionMask &= ~(0x4 | 0x8 | 0x10 | 0x20 | 0x100);

  GerberX2::ParsePointCommands(*this);
  apertureSelectCommand.Parse(QStringLiteral("%s*\n"));
  areaBeginCommand.Parse(QStringLiteral("G36*\n"));
  areaEndCommand.Parse(QStringLiteral("G37*\n"));
  circleDefinition.Parse(QStringLiteral("%%AD%sC,%0.6f*%%\n"));
  rectangleDefinition.Parse(QStringLiteral("%%AD%sR,%0.6fX%0.6f*%%\n"));
  polygonDefinition.Parse(QStringLiteral("%%AD%sP,%0.6fX8X%0.6f*%%\n"));
  resetCommand.Parse(QStringLiteral("M02*\n"));
  commentLine.Parse(header.outputType == cGerberX2ConfigHeader::X2
                        ? QStringLiteral("G04 KELVO Gerber X2 export*\n")
                        : QStringLiteral("G04 KELVO Gerber RS-274X export*\n"));
  // Stored as it stands: a backslash of the image name is a backslash of the file.
  GerberX2::SetLiteral(initCommand, InitStatements(header.integerDigits));

  cArgsKelvo* args = GetArgsKelvo();
  if (args) {
    const bool off = false;
    args->SetOptionValue(&off, &args->plotParameters.optimizePenMovement, osDefault);
  }

  oBoard* board = drawing.GetBoard();
  boardBox = board ? board->GetBoundingBox() : cBox();
  // Placed by the layer's offsets, a board can reach beyond the numbers of its
  // positions; they would come out wrapped round, far from where they belong.
  if (boardBox.right >= boardBox.left) {
    const int64_t reach = std::max({std::abs(int64_t(boardBox.left)), std::abs(int64_t(boardBox.right)),
                                    std::abs(int64_t(boardBox.bottom)), std::abs(int64_t(boardBox.top))});
    const int64_t offset =
        std::max(std::abs(int64_t(layerConfig.offsetX)), std::abs(int64_t(layerConfig.offsetY)));
    if (reach + offset > INT32_MAX)
      coordinateBeyondNumbers = true;
  }

  bodyName = GerberX2::CreateBodyFile();
  if (bodyName.isEmpty()) {
    ShowError(TR("Could not generate temporary file for Gerber X2 output. Disk full?"));
    return;
  }
  savedOutputName = args ? args->plotParameters.outputFile : dataFileName;
  if (args)
    args->SetOptionValue(&bodyName, &args->plotParameters.outputFile, osDefault);
  dataFileName = bodyName;
  outputNameSwapped = true;

  if (!Open(QString(), nullptr, 0, 0, boardBox.right, boardBox.top))
    return;
  apertures.Clear();
  apertures.SetTolerances(0, 0, 0, 0);
  nextApertureNumber = 10;
  selectedAperture = currentAperture = -1;
  minOverlap = 1;

  deferStrokes = false;
  pendingStroke.pending = false;
  penX = penY = INT32_MIN;

  cRotation rotation;
  if (layerConfig.rotate)
    rotation.SetAngle(layerConfig.mirror ? 3 * cRotation::QuarterTurn : cRotation::QuarterTurn);
  if (layerConfig.upsideDown)
    rotation.Concatenate(cRotation(cRotation::HalfTurn));
  if (layerConfig.mirror)
    rotation.word |= cRotation::MirrorBit;
  // Replaces what the open derived from the CAM options, and any recorder with it.
  SetTransformation(cTransformation(rotation, layerConfig.offsetX, layerConfig.offsetY), quickPlot,
                    outlinePads);
  ready = true;
}

GerberX2PlotDevice::~GerberX2PlotDevice()
{
  if (!finished) {
    outputFile.reset();
    DiscardBody();
    RestoreOutputName();
  }
}

void GerberX2PlotDevice::RestoreOutputName()
{
  if (!outputNameSwapped)
    return;
  outputNameSwapped = false;
  if (cArgsKelvo* args = GetArgsKelvo())
    args->SetOptionValue(&savedOutputName, &args->plotParameters.outputFile, osDefault);
  dataFileName = savedOutputName;
}

void GerberX2PlotDevice::DiscardBody()
{
  if (!bodyName.isEmpty())
    QFile::remove(bodyName);
}

int GerberX2PlotDevice::ScaleX(int value)
{
  return AnyPlotDevice::ScaleX(value);
}

int GerberX2PlotDevice::ScaleY(int value)
{
  return AnyPlotDevice::ScaleY(value);
}

int GerberX2PlotDevice::UnscaleX(int value)
{
  return AnyPlotDevice::UnscaleX(value);
}

int GerberX2PlotDevice::UnscaleY(int value)
{
  return AnyPlotDevice::UnscaleY(value);
}

int64_t GerberX2PlotDevice::ScaleX64(int64_t value)
{
  return GerberX2::RoundHalfAway(double(value) * scaleX);
}

int64_t GerberX2PlotDevice::ScaleY64(int64_t value)
{
  return GerberX2::RoundHalfAway(double(value) * scaleY);
}

int64_t GerberX2PlotDevice::UnscaleX64(int64_t value)
{
  return GerberX2::RoundHalfAway(double(value) / scaleX);
}

int64_t GerberX2PlotDevice::UnscaleY64(int64_t value)
{
  return GerberX2::RoundHalfAway(double(value) / scaleY);
}

// ---- apertures

int GerberX2PlotDevice::FindAperture(int shape, int size, int size2, int extra)
{
  const int found = apertures.FindExact(shape, size, size2, extra);
  if (found >= 0)
    return found;
  const QString name =
      QString(namePattern).replace(QLatin1String("%d"), QString::number(nextApertureNumber++));
  const int added = apertures.Add(name, 0, shape, size, size2, 0, extra);
  if (added < 0)
    ShowError(QStringLiteral("Could not create correct aperture"));
  return added;
}

bool GerberX2PlotDevice::SelectAperture(int index)
{
  currentAperture = index;
  if (index == selectedAperture)
    return true;
  const cAperture& aperture = apertures[index];
  penDiameter = aperture.shape == apDraw ? ScaleX(aperture.size) : 0;
  WriteApertureSelect(index);
  selectedAperture = index;
  return true;
}

void GerberX2PlotDevice::WriteApertureSelect(int index)
{
  // Text strokes switch between a few apertures thousands of times: each one's line is
  // formatted once.
  if (index < 0)
    return;
  if (size_t(index) >= selectLines.size())
    selectLines.resize(size_t(index) + 1);
  QByteArray& line = selectLines[size_t(index)];
  if (line.isNull() && !apertureSelectCommand.FormatToText(line, {apertures[index].code}))
    line = QByteArray();
  if (!line.isEmpty() && outputFile && outputFile->stream)
    outputFile->Write(line.constData(), 1, size_t(line.size()));
}

void GerberX2PlotDevice::WriteFlash(int x, int y)
{
  NoteCoordinates(x, y);
  flashCommand.FormatPointToFile(outputFile.get(), x, y);
}

void GerberX2PlotDevice::MoveTo(int x, int y)
{
  NoteCoordinates(x, y);
  DrawingDevice::MoveTo(x, y);
}

void GerberX2PlotDevice::DrawTo(int x, int y)
{
  NoteCoordinates(x, y);
  DrawingDevice::DrawTo(x, y);
}

void GerberX2PlotDevice::NoteCoordinates(int x, int y)
{
  GerberX2::NoteCoordinates(farthestCoordinate, coordinateBeyondNumbers, x, y);
}

int GerberX2PlotDevice::StatedIntegerDigits() const
{
  if (coordinateBeyondNumbers)
    return -1;
  const int declared = header.integerDigits;
  // Without a resolution of the format's own, its digits tell nothing of the numbers.
  if (header.decimalDigits < 4 || header.decimalDigits > 6)
    return declared;
  const int needed = DecimalDigitCount(farthestCoordinate) - int(header.decimalDigits);
  if (needed <= declared)
    return declared;
  return needed <= GerberX2::MaximumIntegerDigits ? needed : -1;
}

bool GerberX2PlotDevice::UseAperture(int shape, int size, int size2)
{
  const int index = FindAperture(shape, size, size2, 0);
  if (index < 0)
    return false;
  return SelectAperture(index);
}

void GerberX2PlotDevice::Flash(int x, int y)
{
  const int sx = ScaleX(x);
  const int sy = ScaleY(y);
  penX = sx;
  penY = sy;
  WriteFlash(sx, sy);
}

// ---- drawing

void GerberX2PlotDevice::DrawDeviceLine(int x1, int y1, int x2, int y2)
{
  if (PenAt(x1, y1)) {
    LineTo(x2, y2);
  } else if (PenAt(x2, y2)) {
    LineTo(x1, y1);
  } else if (shapeDepth > 0) {
    GoTo(x1, y1);
    LineTo(x2, y2);
  } else if (PDevice::LineStartsAtItsEnd(penX, penY, x1, y1, x2, y2)) {
    GoTo(x2, y2);
    LineTo(x1, y1);
  } else {
    GoTo(x1, y1);
    LineTo(x2, y2);
  }
}

void GerberX2PlotDevice::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint16_t layer,
                              const QBrush&)
{
  transformation.TransformPoint(x1, y1);
  transformation.TransformPoint(x2, y2);
  RawLine(x1, y1, x2, y2, width, layer);
}

void GerberX2PlotDevice::Polygon(const cContour* contours, int width, int spacing, uint16_t layer,
                                 int fillMode)
{
  if (!ready || !contours)
    return;
  if (header.keepOldTechnique || fillMode != 0)
    AnyPlotDevice::Polygon(contours, width, spacing, layer, fillMode);
  else
    AddPolygonRegion(contours, width, spacing, layer, fillMode);
}

void GerberX2PlotDevice::Text(int size, uint8_t ratio, int font, const cTransformation& textTransformation,
                              const QString& text, uint16_t layer, int alignment, int pitch,
                              const QBrush& brush)
{
  if (!ready)
    return;
  if (collectingTexts) {
    textPrograms->calls.push_back({text, textTransformation, size, font, alignment, pitch, layer, ratio});
    return;
  }
  if (textPrograms && WriteTextProgram(size, ratio, font, textTransformation, text, layer, alignment, pitch))
    return;
  AnyPlotDevice::Text(size, ratio, font, textTransformation, text, layer, alignment, pitch, brush);
}

void GerberX2PlotDevice::RawLine(int x1, int y1, int x2, int y2, int width, uint16_t layer)
{
  if (!ready)
    return;
  if (x1 == x2 && y1 == y2) {
    if (width != 0)
      RawPie(x1, y1, width, layer);
    return;
  }
  if (UseAperture(apDraw, width))
    DrawDeviceLine(ScaleX(x1), ScaleY(y1), ScaleX(x2), ScaleY(y2));
}

void GerberX2PlotDevice::RawArc(int x, int y, int radius, int width, double start, double sweep, uint8_t cap,
                                uint16_t layer)
{
  if (!ready)
    return;
  if (radius == 0 || sweep == 0) {
    if (width != 0)
      RawPie(x, y, width, layer);
    return;
  }
  if (cap != 0) {
    if (!UseAperture(apDraw, width))
      return;
    if (sweep < 0) {
      start += sweep;
      sweep = -sweep;
    }
    StrokeArc(ScaleX(x), ScaleY(y), ScaleX(radius), start, sweep);
    return;
  }
  // A thin pen is selected, as a turned rectangle selects its aperture: a file of such
  // bands alone still defines one, which readers expect.
  const int pen = std::max(width / 10, UnscaleX(1));
  if (!UseAperture(apDraw, pen))
    return;
  // A band of about one device unit is its centre line.
  if (ScaleX(width) <= 1) {
    DrawingDevice::RawArc(x, y, radius, width, start, sweep, cap, layer);
    return;
  }
  // Flat ends are no aperture's: the band is one area, as a turned rectangle is.
  // Passes of the pen along polylines would sag between their points and leave
  // slivers without copper; the area's outer points lie out so far that its edges
  // touch the arc.
  const double diameter = penDiameter;
  penDiameter = 0;
  AnyPlotDevice::RawArc(x, y, radius, width, start, sweep, cap, layer);
  penDiameter = diameter;
}

void GerberX2PlotDevice::RawCircle(int x, int y, int radius, int width, uint16_t)
{
  if (ready && UseAperture(apDraw, width))
    StrokeCircle(ScaleX(x), ScaleY(y), ScaleX(radius));
}

void GerberX2PlotDevice::RawPie(int x, int y, int diameter, uint16_t)
{
  if (ready && UseAperture(apRound, diameter))
    Flash(x, y);
}

void GerberX2PlotDevice::RawOctagon(int x, int y, int diameter, uint16_t, const cTransformation& rotationOnly)
{
  if (!ready)
    return;
  const double degrees = rotationOnly.rotation.GetDegrees();
  if (UseAperture(apOctagon, diameter, int(degrees * 1000)))
    Flash(x, y);
}

void GerberX2PlotDevice::FillRotatedBox(int x, int y, int width, int height, uint16_t layer,
                                        const cTransformation& rotationOnly)
{
  // The area is filled by the device itself, not by passes of the aperture.
  const double pen = penDiameter;
  penDiameter = 0;
  AnyPlotDevice::RawRectangle(x, y, width, height, layer, 0, rotationOnly);
  penDiameter = pen;
}

void GerberX2PlotDevice::RawRectangle(int x, int y, int width, int height, uint16_t layer, uint8_t roundness,
                                      const cTransformation& rotationOnly)
{
  if (!ready)
    return;
  const bool rightAngle = rotationOnly.rotation.IsRightAngle();
  if (roundness > 0) {
    if (width == height && roundness >= 100) {
      if (UseAperture(apRound, width))
        Flash(x, y);
      return;
    }
    const int corner = int(int64_t(std::min(width, height)) * roundness / 100);
    if (UseAperture(apDraw, corner))
      DrawingDevice::RawRectangle(x, y, width, height, layer, roundness, rotationOnly);
    return;
  }
  if (width == height) {
    if (rightAngle) {
      if (UseAperture(apSquare, width))
        Flash(x, y);
    } else if (UseAperture(apSquare, width, width)) {
      FillRotatedBox(x, y, width, height, layer, rotationOnly);
    }
    return;
  }
  if (rightAngle) {
    int32_t ex, ey;
    cTransformation(rotationOnly.rotation, 0, 0).TransformPoint(width, height, ex, ey);
    if (UseAperture(apRectangle, std::abs(ex), std::abs(ey)))
      Flash(x, y);
  } else if (UseAperture(apRectangle, width, height)) {
    FillRotatedBox(x, y, width, height, layer, rotationOnly);
  }
}

void GerberX2PlotDevice::RawSpline(const tPoint controls[4], int width, uint16_t, const cTransformation&)
{
  if (!ready)
    return;
  tPoint scaled[4];
  for (int i = 0; i < 4; ++i)
    scaled[i] = tPoint(ScaleX(controls[i].x), ScaleY(controls[i].y));
  if (UseAperture(apDraw, width))
    DrawCurve(scaled);
}

// ---- regions

bool GerberX2PlotDevice::TakesRegions() const
{
  return ready && !header.keepOldTechnique;
}

void GerberX2PlotDevice::BeginEarlyPourArea(const cContour* fill, const ClipperLib::Paths& rings, int32_t width,
                                            int spacing, int pourMode)
{
  // The pen of the drawer AddPolygonRegion makes for the pour.
  const int32_t pen = GerberX2::RegionPenWidth(width, FillStrokeOverlap(*this, width), pourMode, spacing);
  if (earlyAreas)
    earlyAreas->Begin(fill, rings, pen, GerberX2::RegionArcTolerance);
}

void GerberX2PlotDevice::AddPolygonRegion(const cContour* outline, int width, int spacing, uint16_t layer,
                                          int pourMode)
{
  cGerberX2PolygonDrawer drawer(outline, width, layer, *this);
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  cRegion region;
  if (outline->GetBounds(minX, minY, maxX, maxY, true))
    region.boxArea = double((int64_t(maxX) - minX) * (int64_t(maxY) - minY));
  // The rings are copied here, on the thread that draws the board; a helper finds the
  // area from the copy alone.
  ClipperLib::Paths rings = FillRings(outline);
  const int32_t pen = drawer.RegionPen(pourMode, spacing);
  region.early = earlyAreas ? earlyAreas->Find(outline, rings, pen, GerberX2::RegionArcTolerance) : nullptr;
  if (!region.early) {
    region.area = pourAreas.size();
    tPourArea& area = pourAreas.emplace_back();
    if (!regionWork)
      regionWork = std::make_unique<cCamWorkQueue>();
    regionWork->Add([&area, rings = std::move(rings), pen]() {
      area = PourAreaByRing(rings, pen, GerberX2::RegionArcTolerance);
    });
  }
  const auto place = std::find_if(regions.begin(), regions.end(),
                                  [&region](const cRegion& r) { return r.boxArea >= region.boxArea; });
  regions.insert(place, std::move(region));
}

void GerberX2PlotDevice::DevicePoint(const tPoint& p, int& x, int& y)
{
  int32_t tx, ty;
  transformation.TransformPoint(p.x, p.y, tx, ty);
  x = ScaleX(tx);
  y = ScaleY(ty);
}

QByteArray GerberX2PlotDevice::CollectRegionLines()
{
  // Each pour's area ring by ring, found by helper threads since the pour was drawn;
  // then the pours whose areas meet are united, the others kept as their rings are. The
  // same coverage as one union of every pour's area; the order of equal-area rings and
  // the corner a ring starts at are free, and come out the same on any number of threads.
  if (regionWork)
    regionWork->Wait();
  std::vector<tPourArea> areas;
  areas.reserve(regions.size());
  for (const cRegion& region : regions)
    areas.push_back(region.early ? earlyAreas->Area(region.early) : std::move(pourAreas[region.area]));
  const ClipperLib::Paths united = UnitePourAreas(areas);
  struct cOrdered {
    double area;
    bool outer;
    const ClipperLib::Path* path;
  };
  std::vector<cOrdered> ordered;
  ordered.reserve(united.size());
  for (const ClipperLib::Path& path : united) {
    const bool outer = ClipperLib::Orientation(path);
    ordered.push_back({ClipperLib::Area(path) * (outer ? 1 : -1), outer, &path});
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const cOrdered& a, const cOrdered& b) { return a.area > b.area; });

  // Corners beyond the file's numbers are reported here, in the order of the lines.
  for (const cOrdered& entry : ordered) {
    const ClipperLib::Path& polygon = *entry.path;
    if (polygon.empty())
      continue;
    if (GerberX2::OutsideInt32(polygon[0].X))
      GerberX2::ReportCondition("Polygon[0].X<INT32_MAX && Polygon[0].X>INT32_MIN", __LINE__);
    if (GerberX2::OutsideInt32(polygon[0].Y))
      GerberX2::ReportCondition("Polygon[0].Y<INT32_MAX && Polygon[0].Y>INT32_MIN", __LINE__);
    for (const ClipperLib::IntPoint& point : polygon) {
      if (GerberX2::OutsideInt32(point.X))
        GerberX2::ReportCondition("point.X<INT32_MAX && point.X>INT32_MIN", __LINE__);
      if (GerberX2::OutsideInt32(point.Y))
        GerberX2::ReportCondition("point.Y<INT32_MAX && point.Y>INT32_MIN", __LINE__);
    }
  }

  // Region files hold hundreds of thousands of corners: the lines are written in runs
  // of regions by helper threads, each line straight into the bytes of its run, and the
  // runs joined in order.
  constexpr size_t RunCorners = 16384;
  const std::vector<std::pair<size_t, size_t>> runs =
      CamWorkRuns(ordered.size(), RunCorners, [&ordered](size_t i) { return ordered[i].path->size() + 2; });
  std::vector<QByteArray> texts(runs.size());
  std::vector<uint32_t> farthest(runs.size(), 0);
  std::vector<char> beyondNumbers(runs.size(), 0);
  RunCamWork(runs.size(), [&](size_t run) {
    QByteArray& block = texts[run];
    bool beyond = false;
    size_t count = 0;
    for (size_t i = runs[run].first; i < runs[run].second; ++i)
      count += ordered[i].path->size() + 2;
    // A corner takes about twenty bytes; the block grows beyond that when it must.
    block.reserve(int(std::min<size_t>(count * 24 + (runs[run].second - runs[run].first) * 32, size_t(INT32_MAX / 2))));
    const auto appendPosition = [&](int x, int y, const char* operation) {
      GerberX2::NoteCoordinates(farthest[run], beyond, x, y);
      char text[48];
      char* at = text;
      *at++ = 'X';
      at = std::to_chars(at, text + sizeof text, x).ptr;
      *at++ = 'Y';
      at = std::to_chars(at, text + sizeof text, y).ptr;
      const size_t length = std::strlen(operation);
      std::memcpy(at, operation, length);
      block.append(text, int(at - text + length));
    };
    for (size_t i = runs[run].first; i < runs[run].second; ++i) {
      const cOrdered& entry = ordered[i];
      const ClipperLib::Path& polygon = *entry.path;
      if (polygon.empty())
        continue;
      if (!entry.outer)
        block += "%LPC*%\n";
      block += "G36*\n";
      int firstX = 0, firstY = 0;
      DevicePoint(tPoint(int32_t(polygon[0].X), int32_t(polygon[0].Y)), firstX, firstY);
      appendPosition(firstX, firstY, "D02*\n");
      // A corner that lands on the device point of the one before adds no line.
      bool drawn = false;
      int lastX = 0, lastY = 0;
      for (const ClipperLib::IntPoint& point : polygon) {
        int x = 0, y = 0;
        DevicePoint(tPoint(int32_t(point.X), int32_t(point.Y)), x, y);
        if (drawn && x == lastX && y == lastY)
          continue;
        appendPosition(x, y, "D01*\n");
        drawn = true;
        lastX = x;
        lastY = y;
      }
      appendPosition(firstX, firstY, "D01*\n");
      block += "G37*\n";
      if (!entry.outer)
        block += "%LPD*%\n";
    }
    beyondNumbers[run] = beyond;
  });
  for (size_t run = 0; run < runs.size(); ++run) {
    farthestCoordinate = std::max(farthestCoordinate, farthest[run]);
    coordinateBeyondNumbers = coordinateBeyondNumbers || beyondNumbers[run] != 0;
  }
  if (texts.size() == 1)
    return texts.front();
  size_t length = 0;
  for (const QByteArray& text : texts)
    length += size_t(text.size());
  QByteArray block;
  block.reserve(int(std::min<size_t>(length, size_t(INT32_MAX / 2))));
  for (const QByteArray& text : texts)
    block += text;
  return block;
}

void GerberX2PlotDevice::WriteRegionBlock(const QByteArray& lines)
{
  if (!assembling)
    return;
  // The lines, each ended, after an empty line; an empty line of its own without any.
  GerberX2::WriteBytes(assembling, '\n' + (lines.isEmpty() ? QByteArray("\n") : lines));
}

// ---- finish

void GerberX2PlotDevice::DrawBoardContour(const cContour* contour)
{
  const int32_t n = contour->GetCount();
  for (int32_t i = 0; i + 1 < n; ++i) {
    int x1, y1, x2, y2;
    DevicePoint(contour->GetPoint(i), x1, y1);
    DevicePoint(contour->GetPoint(i + 1), x2, y2);
    if (i == 0)
      GoTo(x1, y1);
    DrawDeviceLine(x1, y1, x2, y2);
  }
}

bool GerberX2PlotDevice::IsPlatedFile() const
{
  return IsPlatedFileFunction(layerConfig.fileFunction.get());
}

void GerberX2PlotDevice::RouteSlot(const cContour* slot)
{
  const int32_t n = slot->GetCount();
  if (n < 2)
    return;
  // The slot's axis runs between its two vertices farthest apart; its width is what the
  // vertices reach across that axis, and the tool's path ends half a width inside each end.
  int32_t a = 0, b = 1;
  double farthest = -1;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j) {
      const tPoint p = slot->GetPoint(i), q = slot->GetPoint(j);
      const double d = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
      if (d > farthest) {
        farthest = d;
        a = i;
        b = j;
      }
    }
  if (farthest <= 0)
    return;
  const tPoint origin = slot->GetPoint(a), end = slot->GetPoint(b);
  const double ux = (double(end.x) - origin.x) / farthest, uy = (double(end.y) - origin.y) / farthest;
  double alongLow = 0, alongHigh = 0, acrossLow = 0, acrossHigh = 0;
  for (int32_t i = 0; i < n; ++i) {
    const tPoint p = slot->GetPoint(i);
    const double dx = double(p.x) - origin.x, dy = double(p.y) - origin.y;
    const double along = dx * ux + dy * uy, across = dy * ux - dx * uy;
    alongLow = std::min(alongLow, along);
    alongHigh = std::max(alongHigh, along);
    acrossLow = std::min(acrossLow, across);
    acrossHigh = std::max(acrossHigh, across);
  }
  const double width = acrossHigh - acrossLow;
  const double middle = (acrossLow + acrossHigh) / 2;
  const double first = alongLow + width / 2, last = std::max(first, alongHigh - width / 2);
  const auto at = [&](double along) {
    return tPoint(int32_t(std::lround(origin.x + along * ux - middle * uy)),
                  int32_t(std::lround(origin.y + along * uy + middle * ux)));
  };
  const int32_t tool = int32_t(std::lround(width));
  if (tool <= 0)
    return;
  int x1, y1, x2, y2;
  DevicePoint(at(first), x1, y1);
  DevicePoint(at(last), x2, y2);
  if (x1 == x2 && y1 == y2) {
    // A round slot is one hole of its width.
    if (UseAperture(apRound, tool)) {
      penX = x1;
      penY = y1;
      WriteFlash(x1, y1);
    }
    return;
  }
  if (UseAperture(apDraw, tool)) {
    GoTo(x1, y1);
    DrawDeviceLine(x1, y1, x2, y2);
  }
}

void GerberX2PlotDevice::DrawBoardContours()
{
  oBoard* board = drawing.GetBoard();
  const std::shared_ptr<oBoardShape> shape = board ? board->GetBoardShape() : nullptr;
  if (!shape)
    return;
  // A plated file's milling is the plated slots, routed; the other files' milling leaves
  // them out when such a file is written beside them, and holds them otherwise.
  const bool platedFile = IsPlatedFile();
  std::vector<oBoardShape::tContour> platedSlots;
  if (layerConfig.drawCutOuts && (platedFile || layerConfig.platedSlotsRoutedElsewhere))
    platedSlots = shape->GetPlatedSlots();
  if (platedFile && layerConfig.drawCutOuts)
    for (const oBoardShape::tContour& slot : platedSlots)
      RouteSlot(slot.get());
  const oBoardShape::tContour outline = shape->GetOutline();
  if (!outline)
    return;
  if (layerConfig.drawOutline && UseAperture(apRound, GerberX2::ContourApertureSize))
    DrawBoardContour(outline.get());
  if (!layerConfig.drawCutOuts || platedFile)
    return;
  std::vector<oBoardShape::tContour> cutOuts = shape->GetInnerContours();
  cutOuts.erase(std::remove_if(cutOuts.begin(), cutOuts.end(),
                               [&platedSlots](const oBoardShape::tContour& cutOut) {
                                 return !cutOut || std::find(platedSlots.begin(), platedSlots.end(), cutOut) != platedSlots.end();
                               }),
                cutOuts.end());
  if (cutOuts.empty() || !UseAperture(apRound, GerberX2::ContourApertureSize))
    return;
  for (const oBoardShape::tContour& cutOut : cutOuts)
    DrawBoardContour(cutOut.get());
}

QByteArray GerberX2PlotDevice::InitStatements(int integerDigits) const
{
  const bool inches = header.unit == cGerberX2ConfigHeader::Imperial;
  const QString digits = QStringLiteral("%1%2").arg(integerDigits).arg(header.decimalDigits);
  QString init = QStringLiteral("G75*\n");
  init += QStringLiteral("%MO%1*%\n").arg(inches ? QStringLiteral("IN") : QStringLiteral("MM"));
  init += QStringLiteral("%FSLAX%1Y%2*%").arg(digits, digits) + QLatin1Char('\n');
  init += QStringLiteral("%LPD*%\n");
  // A layer the job gives no name (the profile of the shipped jobs) is named after its file.
  const QString target = layerConfig.output ? layerConfig.output->fileName() : QString();
  const QString imageName =
    layerConfig.imageName.isEmpty() ? QFileInfo(target).completeBaseName() : layerConfig.imageName;
  init += QStringLiteral("%IN") + GerberX2::StatementText(imageName) + QStringLiteral("*%\n");
  if (header.outputType != cGerberX2ConfigHeader::X2)
    init += QStringLiteral("%IP") + (layerConfig.negative ? QStringLiteral("NEG") : QStringLiteral("POS")) +
            QStringLiteral("*%\n");
  init += QStringLiteral("%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*%\n");
  init += QStringLiteral("G01*\n");
  return init.toLatin1();
}

QByteArray GerberX2PlotDevice::AttributeLines() const
{
  if (!header.exportFileAttributes || header.outputType == cGerberX2ConfigHeader::RS274X)
    return QByteArray();
  QStringList values;
  switch (header.part) {
  case cGerberX2ConfigHeader::PartArray:
    values << QStringLiteral("Part,Array");
    break;
  case cGerberX2ConfigHeader::PartFabricationPanel:
    values << QStringLiteral("Part,FabricationPanel");
    break;
  case cGerberX2ConfigHeader::PartCoupon:
    values << QStringLiteral("Part,Coupon");
    break;
  case cGerberX2ConfigHeader::PartOther:
    values << QStringLiteral("Part,Other,") + header.partText;
    break;
  default:
    values << QStringLiteral("Part,Single");
    break;
  }
  if (layerConfig.fileFunction)
    values << QStringLiteral("FileFunction,") + layerConfig.fileFunction->GetAttributeValue();
  values << (layerConfig.negative ? QStringLiteral("FilePolarity,Negative")
                                  : QStringLiteral("FilePolarity,Positive"));
  values << QStringLiteral("GenerationSoftware,Velmonte,KELVO,") + GetVersionString();
  values << QStringLiteral("CreationDate,") + QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  const bool comments = header.outputType == cGerberX2ConfigHeader::RS274X_X2COMMENTS;
  QString text;
  // The file function and the part text come from the job, whatever they hold.
  for (const QString& value : values)
    text += comments ? QStringLiteral("G04 #@! %TF.") + GerberX2::StatementText(value) + QStringLiteral("*\n")
                     : QStringLiteral("%TF.") + GerberX2::StatementText(value) + QStringLiteral("*%\n");
  return text.toLatin1();
}

void GerberX2PlotDevice::WriteApertureDefinitions(cFile* file)
{
  const double unit = header.unit == cGerberX2ConfigHeader::Imperial ? InternalPerInch : InternalPerMm;
  for (int i = 0; i < apertures.GetCount(); ++i) {
    const cAperture& a = apertures[i];
    const double size = a.size / unit;
    switch (a.shape) {
    case apDraw:
    case apRound:
      circleDefinition.FormatToFile(file, {a.code, size});
      break;
    case apOctagon:
      polygonDefinition.FormatToFile(file,
                                     {a.code, size * GerberX2::OctagonCornerFactor, a.size2 * 0.001 + 22.5});
      break;
    case apSquare:
      rectangleDefinition.FormatToFile(file, {a.code, size, size});
      break;
    case apRectangle:
      rectangleDefinition.FormatToFile(file, {a.code, size, a.size2 / unit});
      break;
    default:
      break;
    }
  }
}

void GerberX2PlotDevice::Finish()
{
  if (finished)
    return;
  finished = true;
  if (ready) {
    DrawBoardContours();
    SettlePendingStroke(nullptr);
    // A body that could not be written completely is no body to copy.
    const bool bodyWritten = outputFile && outputFile->Close() == feNone;
    outputFile.reset();
    const QString target = layerConfig.output ? layerConfig.output->fileName() : QString();
    std::unique_ptr<cFile> body(bodyWritten ? new cFile(bodyName, "rb") : nullptr);
    // The coordinate format is stated before the regions and the body: it must hold
    // every coordinate of both, or the file would say what its numbers are not.
    const QByteArray regionLines = body && body->stream ? CollectRegionLines() : QByteArray();
    const int integerDigits = StatedIntegerDigits();
    if (!body || !body->stream) {
      ShowError(TR("Could not read temporary file for Gerber X2 output."));
    } else if (integerDigits < 0) {
      const QString name =
          layerConfig.imageName.isEmpty() ? QFileInfo(target).fileName() : layerConfig.imageName;
      ShowError(
          TR("The Gerber output '%1' is not written to '%2': its coordinates reach beyond every coordinate "
             "format of a Gerber file.")
              .arg(name, QDir::toNativeSeparators(target)));
    } else {
      if (!target.isEmpty())
        EnsureOutputDirectory(target);
      // Written beside the target, which it replaces only when it is complete.
      std::unique_ptr<cFile> output(target.isEmpty() ? nullptr : new cFile(target, "wbS"));
      if (!output || !output->stream) {
        ShowError(TR("Cannot write to Gerber X2 output."));
      } else {
        cFile* out = output.get();
        // The region block and the body are megabytes: written in large blocks.
        std::setvbuf(out->stream, nullptr, _IOFBF, size_t(1) << 20);
        assembling = out;
        GerberX2::WriteCommand(out, commentLine);
        GerberX2::WriteBytes(out, AttributeLines());
        GerberX2::SetLiteral(initCommand, InitStatements(integerDigits));
        GerberX2::WriteCommand(out, initCommand);
        // A file of pour regions alone, or of nothing (a side without parts), draws with
        // no aperture, and readers then take it for one without its aperture list
        // (gerbv: "Most likely found a RS-274D file"): one is defined, and used by nothing.
        if (apertures.GetCount() == 0)
          FindAperture(apRound, GerberX2::ContourApertureSize, 0, 0);
        WriteApertureDefinitions(out);
        WriteRegionBlock(regionLines);
        assembling = nullptr;
        std::vector<char> buffer(size_t(1) << 20);
        bool readFailed = false;
        for (;;) {
          const size_t n = std::fread(buffer.data(), 1, buffer.size(), body->stream);
          if (n > 0 && !out->Write(buffer.data(), 1, n))
            break;
          if (n < buffer.size()) {
            readFailed = std::ferror(body->stream) != 0;
            break;
          }
        }
        GerberX2::WriteCommand(out, resetCommand);
        if (readFailed) {
          // The output stays as it was.
          out->SetError(feIo);
          output->Close();
          ShowError(TR("Could not read temporary file for Gerber X2 output."));
        } else if (output->Close() != feNone) {
          ShowError(TR("Cannot write to Gerber X2 output."));
        }
      }
    }
  }
  outputFile.reset();
  DiscardBody();
  RestoreOutputName();
}

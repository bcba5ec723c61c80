#include "fuzz_targets.h"
#include "quick_scan_check.h"

#include "UI/textwindow.h"
#include "autorouter/arparams.h"
#include "cam_ui/parser/ioutputparser.h"
#include "cfgparser.h"
#include "checks/designrules.h"
#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "editor/basewindow.h"
#include "editor/currentwindow.h"
#include "filelocation.h"
#include "files.h"
#include "font/textlayout.h"
#include "geometry/busnames.h"
#include "geometry/contour.h"
#include "geometry/polyengine.h"
#include "geometry/primitiv.h"
#include "geometry/units.h"
#include "kelvorc.h"
#include "legacy/autorouterpasses.h"
#include "legacy/byteorder.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/legacyrules.h"
#include "legacy/memorymanager.h"
#include "legacy/recordtypes.h"
#include "legacy/xmldrawing.h"
#include "legacy/xmlvalues.h"
#include "model/drawfile.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_schema.h"
#include "model/parsexml.h"
#include "UI/QueryFilter/booleanexpression.h"
#include "UI/QueryFilter/o_queryfilter.h"
#include "options.h"
#include "output/aperture.h"
#include "output/camjob.h"
#include "output/drill.h"
#include "output/jobfile.h"
#include "output/jsonloader.h"
#include "output/p_device.h"
#include "output/plotting.h"
#include "ulp/ul_main.h"
#include "ulp/ul_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Files the readers of files are given: in a folder of the process's own that lives
// as long as the process.
QString ScratchPath(const QString& name)
{
  static QTemporaryDir folder;
  return folder.filePath(name);
}

bool WriteScratch(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadScratch(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Printable ASCII as it is, anything else as \uXXXX.
QString Visible(const QString& text)
{
  QString result;
  for (const QChar c : text)
    result += c.unicode() >= 0x20 && c.unicode() < 0x7f
                  ? QString(c)
                  : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
  return result;
}

// Where two texts part, for the message of a round trip that changed something.
QString FirstDifference(const QString& a, const QString& b)
{
  int at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at])
    ++at;
  return QStringLiteral("at %1: \"%2\" against \"%3\"")
      .arg(at)
      .arg(Visible(a.mid(at, 40)), Visible(b.mid(at, 40)));
}

// The two writes of a round trip: empty when the second wrote what the first did, else
// the lead text and where they part.
QString CompareWrites(const QString& first, const QString& second, const QString& lead)
{
  const QString a = QString::fromUtf8(ReadScratch(first)), b = QString::fromUtf8(ReadScratch(second));
  return a == b ? QString() : lead + QLatin1Char(' ') + FirstDifference(a, b);
}

oDrawing* ReadDesign(const QString& text, QString& report, bool& refused)
{
  cXmlReadContext reader(text);
  oDrawing* drawing = ReadXmlRoot(reader, QString(), QStringLiteral("fuzz.brd"), cFileLocation(), &report);
  refused = reader.hasError();
  return drawing;
}

// Every object's boxes, where the values of the file meet the geometry.
void MeasureAll(oAny* object, int depth)
{
  object->GetBoundingBox();
  object->GetExtent();
  if (depth < 64)
    for (cObjectList* list : object->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        MeasureAll(child, depth + 1);
}

// What an editor walks when it shows the drawing: every selectable object, a board's
// ungrouped objects and its layer index. Each object a walk keeps is asked whether its
// owner lists it, so that one freed after the walk is met by the sanitizers, and one
// made for the walk alone is a finding.
QString WalkAsTheEditorDoes(oDrawing& drawing)
{
  std::vector<oAny*> objects;
  if (oBoard* board = drawing.GetBoard()) {
    board->GetAllSelectableObjects(objects);
    cObjectSet ungrouped;
    board->GetUngroupedObjects(ungrouped);
    objects.insert(objects.end(), ungrouped.begin(), ungrouped.end());
    drawing.RebuildLocators();
    cLayerSet layers;
    layers.InsertRange(1, 255);
    drawing.FindObjectsInBox(cBox(-640000000, -640000000, 640000000, 640000000), layers, objects);
  } else if (const oSchematic* schematic = drawing.GetSchematic()) {
    schematic->GetAllSelectableObjects(objects);
  }
  for (const oAny* object : objects)
    if (!object->IsListedInOwner())
      return QStringLiteral("a walk of the editor kept a %1 that nothing holds").arg(object->GetTypeName());
  return QString();
}

// Net class 0 left without a name by its file is one that files cannot hold: the
// writer leaves classes without a name out, and reading fills class 0 with the name
// of fresh rules.
bool HasUnnamedClassZero(const oDrawing& drawing)
{
  const cDesignRules* rules = drawing.GetDesignRules();
  return rules && rules->GetNetClassCount() > 0 && rules->GetNetClass(0)->GetName().isEmpty();
}

// A file the reader refuses leaves no drawing; one it reads has boxes for all its
// objects and, written and read again, writes the same text.
QString RunDesignFile(const QByteArray& input)
{
  // A file read from the disk is checked in pieces before the stream reader takes it:
  // the answer is the one for the bytes as a whole, or a no where the pieces leave it
  // open (a declaration longer than the start the check keeps).
  if (!input.isEmpty())
    if (std::FILE* stream = fmemopen(const_cast<char*>(input.constData()), size_t(input.size()), "rb")) {
      const size_t piece = 1 + size_t(input.size()) % 61;
      const bool pieces = CanStreamDesignFile(stream, piece), whole = CanStreamDesignFileBytes(input);
      std::fclose(stream);
      const bool open = input.startsWith("<?xml") && !input.left(4096).contains("?>");
      if (pieces != whole && !(whole && open))
        return QStringLiteral("in pieces of %1 bytes the file %2 stream, as a whole it %3")
            .arg(piece)
            .arg(QLatin1String(pieces ? "may" : "may not"), QLatin1String(whole ? "may" : "may not"));
    }
  // The quick scan gives the stream reader's tokens wherever it reads a file to its end,
  // and a load with it the stream reader's drawing and report.
  const QString tokens = CompareQuickScanTokens(input);
  if (!tokens.isEmpty())
    return tokens;
  const QString loaded = CompareQuickScanLoad(input);
  if (!loaded.isEmpty())
    return loaded;
  QString report;
  bool refused = false;
  std::unique_ptr<oDrawing> drawing(ReadDesign(QString::fromUtf8(input), report, refused));
  if (refused)
    return drawing ? QStringLiteral("a refused file left a drawing:\n") + report : QString();
  if (!drawing)
    return QString();
  if (oAny* root = drawing->GetRootObject())
    MeasureAll(root, 0);
  const QString walked = WalkAsTheEditorDoes(*drawing);
  if (!walked.isEmpty())
    return walked;
  if (HasUnnamedClassZero(*drawing))
    return QString();
  QString written = drawing->WriteString();
  std::unique_ptr<oDrawing> again(ReadDesign(written, report, refused));
  if (!again)
    return QStringLiteral("what the drawing wrote does not read:\n%1\n%2").arg(report, written);
  // Element text keeps a carriage return as it is, and every XML reader makes it a line
  // feed: the file as read has line feeds there.
  written.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QString rewritten = again->WriteString();
  if (rewritten != written)
    return QStringLiteral("written, read and written again, the file changed ") +
           FirstDifference(written, rewritten);
  return QString();
}

// What the store writes, it reads back to write the same again.
QString RunSettings(const QByteArray& input)
{
  const QString source = ScratchPath(QStringLiteral("settings.in"));
  const QString first = ScratchPath(QStringLiteral("settings.first"));
  const QString second = ScratchPath(QStringLiteral("settings.second"));
  if (!WriteScratch(source, input))
    return QStringLiteral("can't write %1").arg(source);
  QFile::remove(first);
  QFile::remove(second);
  cSettingsStore store(true);
  store.Read(source);
  // A window takes its place from the stored positions.
  const QString windows = QStringLiteral("Window.");
  for (const QString& rest : store.GetList(windows))
    if (rest.endsWith(QLatin1String(".Position"))) {
      tStoredWindowGeometry stored;
      ParseStoredWindowGeometry(store.GetString(windows + rest), stored);
    }
  store.SetFileName(first);
  if (!store.Save())
    return QStringLiteral("can't save %1").arg(first);
  cSettingsStore reread(true);
  reread.Read(first);
  reread.SetFileName(second);
  if (!reread.Save())
    return QStringLiteral("can't save %1").arg(second);
  return CompareWrites(first, second, QStringLiteral("saved, read and saved again, the settings changed"));
}

class tAnyParameter : public cCfgParser {
public:
  using cCfgParser::cCfgParser;
  bool ParseParameter(const QString&, const QString&, const QString&) override { return true; }
};

// Every section of the file, read with its includes.
QString RunCfgFile(const QByteArray& input)
{
  const QString path = ScratchPath(QStringLiteral("sections.cfg"));
  if (!WriteScratch(path, input))
    return QStringLiteral("can't write %1").arg(path);
  std::FILE* stream = std::fopen(QFile::encodeName(path).constData(), "r");
  if (!stream)
    return QStringLiteral("can't open %1").arg(path);
  tAnyParameter parser(stream, path);
  const QStringList labels = parser.ListSections();
  for (const QString& label : labels.mid(0, 50)) {
    if (parser.SeekLabel(label, false))
      parser.ReadParameters();
    GetSectionParameter(parser, label, QStringLiteral("TYPE"));
  }
  std::fclose(stream);
  return QString();
}

// The input up to its first zero byte is the argument file "a", the rest the file
// "b"; the command line names "a". Names of other files are bent into the scratch
// folder, so that no input reads a device or a file of the machine.
QString RunArguments(const QByteArray& input)
{
  QByteArray bytes = input;
  for (int i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == '@' && (bytes[i + 1] == '/' || bytes[i + 1] == '.'))
      bytes[i + 1] = '_';
  const int split = bytes.indexOf('\0');
  if (!WriteScratch(ScratchPath(QStringLiteral("a")), split < 0 ? bytes : bytes.left(split)) ||
      !WriteScratch(ScratchPath(QStringLiteral("b")), split < 0 ? QByteArray() : bytes.mid(split + 1)))
    return QStringLiteral("can't write the argument files");
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QFileInfo(ScratchPath(QStringLiteral("a"))).path());
  bool flag = false;
  QString text, file;
  double number = 0, minus = 0, plus = 0;
  int integer = 0, length = 0;
  unsigned char table[9] = {};
  const unsigned char defaults[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  cArguments arguments(QStringLiteral("fuzz"), QStringLiteral("fuzz"),
                       {QStringLiteral("fuzz"), QStringLiteral("@a")}, QString(), QString());
  arguments.AddOption(new cOptionFlag('f', QStringLiteral("flag"), &flag, false));
  arguments.AddOption(new cOptionString('s', QStringLiteral("text"), &text, nullptr));
  arguments.AddOption(new cOptionFile('F', QStringLiteral("file"), &file, nullptr));
  arguments.AddOption(new cOptionDouble('d', QStringLiteral("number"), &number, 1, -1000, 1000));
  arguments.AddOption(new cOptionDoubles('D', QStringLiteral("numbers"), &minus, &plus, 0, 0, 100));
  arguments.AddOption(new cOptionLong('l', QStringLiteral("integer"), &integer, 0, -5, 5000));
  arguments.AddOption(new cOptionUnit('u', QStringLiteral("length"), &length, 0.5, 1, -10, 1e12));
  arguments.AddOption(new cOptionUcharA('t', QStringLiteral("table"), table, defaults, 1, 8, 0, 200));
  arguments.AddOption(new cOptionObsolete('o'));
  arguments.Parse();
  QDir::setCurrent(previous);
  return QString();
}

// A bus that parses keeps its nets in its composed text, which drops repeats.
QString RunBusNames(const QByteArray& input)
{
  const QString text = QString::fromUtf8(input);
  cBusName bus(text);
  if (!bus.Parse()) {
    bus.FormatParseError();
    return QString();
  }
  bus.GetAllNetNames();
  bus.GetRangedMemberNames();
  bus.CompactText(bus);
  cBusName::Conflicts(text, text);
  cBusName::IsNested(text, text);
  for (const auto& member : bus.GetMembers())
    member->GetNetNames();
  const QString composed = bus.ComposeText(QString(), QString(), QString());
  cBusName again(composed);
  if (!again.Parse())
    return QStringLiteral("the composed text \"%1\" does not parse: %2").arg(composed, again.GetErrorText());
  const QStringList nets = bus.GetAllNetNames(), composedNets = again.GetAllNetNames();
  if (again.GetSynonym() != bus.GetSynonym() ||
      QSet<QString>(nets.begin(), nets.end()) != QSet<QString>(composedNets.begin(), composedNets.end()))
    return QStringLiteral("the composed text \"%1\" has other nets").arg(composed);
  return QString();
}

// Every length that parses lies within the limits it was parsed with.
QString RunLengths(const QByteArray& input)
{
  const QString text = QString::fromUtf8(input);
  const QByteArray bytes = input + '\0';
  for (int unit = 0; unit < unitCount; ++unit) {
    ParseLengthWithUnit(text, unit);
    ParseLengthWithUnit(bytes.constData(), unit);
  }
  int value = 0;
  if (ParseXmlCoordinate(text, value) && (value < -DrawingAreaLimit || value > DrawingAreaLimit))
    return QStringLiteral("coordinate %1 outside the drawing area").arg(value);
  if (ParseXmlDistance(text, value, 1000000) && (value < 0 || value > 1000000))
    return QStringLiteral("distance %1 outside 0 to 1000000").arg(value);
  if (ParseXmlRadius(text, value) && value < 0)
    return QStringLiteral("negative radius %1").arg(value);
  return QString();
}

// A rotation that parses has a text that reads back; written with a tenth of a degree,
// it may move once to the nearest step, and no further.
QString RunRotations(const QByteArray& input)
{
  cRotation rotation;
  if (!ParseRotation(QString::fromUtf8(input), rotation))
    return QString();
  const QString text = FormatRotation(rotation);
  cRotation again;
  if (!ParseRotation(text, again))
    return QStringLiteral("\"%1\" does not read").arg(text);
  if (FormatRotation(again) != text)
    return QStringLiteral("\"%1\" reads back as \"%2\"").arg(text, FormatRotation(again));
  return QString();
}

// Markup, widths in every font and the strokes of the vector font.
QString RunTextMarkup(const QByteArray& input)
{
  const QString text = QString::fromUtf8(input);
  ParseTextMarkup(text);
  for (const int size : {320000, 64000000})
    for (const bool legacy : {false, true}) {
      for (int font = 0; font < 3; ++font)
        MeasureTextWidth(text, size, 8, font, legacy);
      cVectorTextLayout layout(size, 31, legacy, text);
      const cTextMarkup markup = ParseTextMarkup(text);
      markup.GetVectorOverbarY(layout);
      markup.GetVectorOverbarSegments(layout);
      while (layout.NextChar() >= 0) {
        int left = 0, width = 0, right = 0, x = 0, y = 0;
        layout.CurrentGlyphMetrics(left, width, right);
        while (layout.NextStroke(x, y) != StrokeCode::End) {
        }
      }
    }
  return QString();
}

// The input's bytes one at a time, zeros once they run out.
class tByteReader
{
public:
  explicit tByteReader(const QByteArray& input) : bytes(input) {}
  bool AtEnd() const { return at >= bytes.size(); }
  uint8_t Byte() { return AtEnd() ? 0 : uint8_t(bytes[at++]); }
  int32_t Small() { return int8_t(Byte()); }

private:
  const QByteArray& bytes;
  int at = 0;
};

int64_t Cross(tPoint o, tPoint a, tPoint b)
{
  return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) - (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

// The convex hull of the points, clockwise (y up), without collinear corners: the
// kind of contour the engine subtracts. Fewer than three corners when flat.
std::vector<tPoint> ClockwiseHull(std::vector<tPoint> points)
{
  std::sort(points.begin(), points.end(),
            [](tPoint a, tPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3)
    return {};
  std::vector<tPoint> hull(2 * points.size());
  size_t k = 0;
  // Andrew's monotone chain: the lower chain, then the upper, each turning right.
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) >= 0)
      --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) >= 0)
      --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull.size() < 3 ? std::vector<tPoint>() : hull;
}

// Twice the signed area; clockwise rings (y up) are negative.
double TwiceArea(const std::vector<tPoint>& ring)
{
  double twice = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const tPoint a = ring[i], b = ring[(i + 1) % ring.size()];
    twice += double(a.x) * b.y - double(b.x) * a.y;
  }
  return twice;
}

void AddRing(cContour*& c, const std::vector<tPoint>& ring)
{
  c->count = 0;
  c->flags = 0;
  for (const tPoint& p : ring)
    c->AddPoint(p);
  c = c->Close(-1);
}

// An outline, then convex shapes subtracted one list at a time, as a pour does. Input:
// a flags byte (1 jitter, 2 outline of plain points rather than a star around the
// origin, 4 mark pieces, 8 keep unmarked pieces, 16 hatch), a scale byte, the outline's
// corner count and corners, with flag 4 four points to mark pieces at, then shapes to
// the end, each a header byte (its point count less 3 in the low three bits, 0x40 a
// list of rings to remove instead, 0x80 joined to the list before it) and its points,
// whose hull is the shape.
// No failure of the engine, every ring written closed with three corners or more, and
// no more area than the outline had.
QString RunPolygonEngine(const QByteArray& input)
{
  static const int32_t scales[] = {1, 2, 7, 100, 3125, 40000};
  tByteReader in(input);
  const uint8_t flags = in.Byte();
  const int32_t scale = scales[in.Byte() % 6];
  const int corners = 3 + in.Byte() % 14;
  std::vector<tPoint> outline;
  if (flags & 2) {
    for (int i = 0; i < corners; ++i) {
      const int32_t x = in.Small(), y = in.Small();
      outline.push_back({x * scale, y * scale});
    }
  } else {
    // Corners at rising angles around the origin make a simple polygon, unless
    // rounding folds it.
    std::vector<int> steps;
    std::vector<int32_t> radii;
    int total = 0;
    for (int i = 0; i < corners; ++i) {
      steps.push_back(1 + in.Byte() % 32);
      radii.push_back(1 + in.Byte() / 2);
      total += steps.back();
    }
    int angle = 0;
    for (int i = 0; i < corners; ++i) {
      angle += steps[size_t(i)];
      const double turn = 2 * M_PI * angle / total;
      outline.push_back({int32_t(std::lround(radii[size_t(i)] * std::cos(turn))) * scale,
                         int32_t(std::lround(radii[size_t(i)] * std::sin(turn))) * scale});
    }
  }
  tContourList start(NewContour(int32_t(outline.size()) + 2));
  cContour* end = start.get();
  AddRing(end, outline);
  cPolygonEngine engine;
  engine.Create(start.get(), true, (flags & 1) != 0);
  tPoint p, q;
  if (engine.GetError(p, q) || engine.IsEmpty())
    return QString();
  // The outline as written: writing joins level and upright runs.
  std::vector<tPoint> written;
  for (int32_t i = 0; i + 1 < start->GetCount(); ++i)
    written.push_back(start->GetPoint(i));
  const double outlineArea = std::fabs(TwiceArea(written)) / 2;

  const bool marking = (flags & 4) != 0;
  std::vector<tPoint> marks;
  if (marking)
    for (int i = 0; i < 4; ++i) {
      const int32_t x = in.Small(), y = in.Small();
      marks.push_back({x * scale, y * scale});
    }

  // Each list, its rings in one block.
  struct tList {
    bool remove;
    std::vector<std::vector<tPoint>> rings;
  };
  std::vector<tList> lists;
  for (int shapes = 0; shapes < 64 && !in.AtEnd(); ++shapes) {
    const uint8_t header = in.Byte();
    std::vector<tPoint> points;
    for (int i = 0; i < 3 + (header & 7); ++i) {
      const int32_t x = in.Small(), y = in.Small();
      points.push_back({x * scale, y * scale});
    }
    std::vector<tPoint> hull = ClockwiseHull(points);
    if (hull.empty())
      continue;
    const bool remove = (header & 0x40) != 0;
    if (!(header & 0x80) || lists.empty() || lists.back().remove != remove)
      lists.push_back({remove, {}});
    lists.back().rings.push_back(std::move(hull));
  }

  for (const tList& list : lists) {
    int32_t records = 1;
    for (const std::vector<tPoint>& ring : list.rings)
      records += int32_t(ring.size()) + 2;
    tContourList block(NewContour(records));
    cContour* c = block.get();
    for (const std::vector<tPoint>& ring : list.rings)
      AddRing(c, ring);
    if (list.remove)
      engine.RemoveRingsInside(block.get());
    else
      engine.Subtract(block.get());
  }
  for (size_t i = 0; i < marks.size(); ++i)
    engine.MarkPieceAt(marks[i].x, marks[i].y, i % 2 != 0, int32_t(i), marks[i].x, marks[i].y, 10 * scale);
  const bool keepUnmarked = !marking || (flags & 8) != 0;
  const tContourList result(engine.TakeResult(keepUnmarked, (flags & 16) ? 16 * scale : 0, 0, 0));
  if (engine.HasFailed())
    return QStringLiteral("the engine failed: ") + engine.GetFailureText();
  if (!result)
    return QStringLiteral("no result");
  double area = 0;
  double slack = 0;
  for (const cContour* c = result.get(); !c->IsTerminator(); c = c->Next()) {
    const int32_t n = c->GetCount();
    if (n < 4 || c->GetPoint(0) != c->GetPoint(n - 1))
      return QStringLiteral("a ring of %1 points, closed: %2").arg(n).arg(c->GetPoint(0) == c->GetPoint(n - 1));
    std::vector<tPoint> ring;
    for (int32_t i = 0; i + 1 < n; ++i) {
      ring.push_back(c->GetPoint(i));
      slack += std::hypot(double(c->GetPoint(i + 1).x) - c->GetPoint(i).x,
                          double(c->GetPoint(i + 1).y) - c->GetPoint(i).y) * 1.5 + 4;
    }
    area += std::fabs(TwiceArea(ring)) / 2 * (c->GetFlags() == 0 ? -1 : 1);
  }
  // Written corners are cut to whole units: each moves by less than one.
  if (area > outlineArea + slack)
    return QStringLiteral("the result has an area of %1, the outline only %2").arg(area).arg(outlineArea);
  return QString();
}


// ---- Readers of the plot, CAM, check, command and language files ----

// File names in the input stay inside the scratch folder: no separator reaches a
// reader, so that no input opens a device or a file of the machine.
QByteArray WithoutFolders(const QByteArray& input)
{
  QByteArray bytes = input;
  for (char& c : bytes)
    if (c == '/' || c == '\\')
      c = '_';
  return bytes;
}

// Runs the work with the scratch folder as the working folder, where the names of the
// input resolve.
template <typename Work>
QString InScratchFolder(Work work)
{
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QFileInfo(ScratchPath(QStringLiteral("x"))).path());
  const QString problem = work();
  QDir::setCurrent(previous);
  return problem;
}

// The board that the CAM jobs and the user programs read: the tests' small design,
// freshly loaded for every input, since programs set groups and variants.
std::unique_ptr<oDrawing> SmallBoard()
{
  static const QByteArray text = [] {
    QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  QString report;
  std::unique_ptr<oDrawing> board(
      LoadDrawingFromXml(ScratchPath(QStringLiteral("design.brd")), QString::fromUtf8(text), &report));
  return board;
}

// A JSON CAM job on the small board: loaded, its header checked, its outputs parsed and
// validated, their exporters built and named but never run.
QString RunCamJob(const QByteArray& input)
{
  cJsonLoader loader;
  if (!loader.Parse(QString::fromUtf8(WithoutFolders(input))))
    return QString();
  std::unique_ptr<oDrawing> board = SmallBoard();
  if (!board)
    return QStringLiteral("the small board does not load");
  cCamJob job;
  job.SetBoard(board.get());
  job.SetOutputDirectory(ScratchPath(QStringLiteral("cam")));
  job.SetHeaderObject(loader.GetRootObject());
  job.ParseHeader();
  job.GetDescription();
  job.GetUnits();
  // A header without an author fails without a text of its own, so a refused job may
  // give no reason.
  if (!job.Parse(loader.GetRootObject()))
    return QString();
  for (const auto& output : job.GetOutputParsers()) {
    if (!output)
      return QStringLiteral("a parsed job holds a null output");
    for (const auto& exporter : output->CreateExporters())
      if (exporter)
        exporter->GetOutputFiles();
    output->GetWarnings();
  }
  return QString();
}

// A legacy sectioned CAM job: read, written and read again, it writes the same text.
QString RunLegacyCamJob(const QByteArray& input)
{
  return InScratchFolder([&] {
    const QString source = ScratchPath(QStringLiteral("job.cam"));
    const QString first = ScratchPath(QStringLiteral("job.first"));
    if (!WriteScratch(source, WithoutFolders(input)))
      return QStringLiteral("can't write %1").arg(source);
    cJobHandler job(source);
    job.Read();
    if (!job.IsLoaded())
      return QString();
    job.GetDescription(true);
    for (int k = 0; k < job.GetSectionCount(); ++k) {
      cJobSection* section = job.GetSection(k);
      section->GetPrompt();
      section->Checksum();
    }
    auto writeTo = [](cJobHandler& handler, const QString& path) {
      std::FILE* stream = std::fopen(QFile::encodeName(path).constData(), "w");
      if (!stream)
        return false;
      const bool written = handler.Write(stream);
      return std::fclose(stream) == 0 && written;
    };
    if (!writeTo(job, first))
      return QStringLiteral("can't write the job that was read");
    cJobHandler again(first);
    again.Read();
    if (!again.IsLoaded())
      return QStringLiteral("what the job wrote does not read:\n") + QString::fromUtf8(ReadScratch(first));
    const QString second = ScratchPath(QStringLiteral("job.second"));
    if (!writeTo(again, second))
      return QStringLiteral("can't write the job that was read again");
    return CompareWrites(first, second, QStringLiteral("written, read and written again, the job changed"));
  });
}

// A ".dru" file: read, written and read again, it writes the same text.
QString RunDesignRulesFile(const QByteArray& input)
{
  const QString source = ScratchPath(QStringLiteral("rules.dru"));
  const QString first = ScratchPath(QStringLiteral("first.dru"));
  const QString second = ScratchPath(QStringLiteral("second.dru"));
  if (!WriteScratch(source, input))
    return QStringLiteral("can't write %1").arg(source);
  cDesignRules rules;
  if (!rules.ReadDruFile(source))
    return QString();
  for (int k = 0; k < rules.GetNetClassCount(); ++k)
    rules.GetNetClass(k);
  rules.GetSetupLayers();
  if (!rules.WriteDruFile(first))
    return QStringLiteral("can't write the rules that were read");
  cDesignRules again;
  if (!again.ReadDruFile(first))
    return QStringLiteral("what the rules wrote does not read:\n") + QString::fromUtf8(ReadScratch(first));
  if (!again.WriteDruFile(second))
    return QStringLiteral("can't write the rules that were read again");
  return CompareWrites(first, second, QStringLiteral("written, read and written again, the rules changed"));
}

// A device description file: every section made into its device.
QString RunDeviceFile(const QByteArray& input)
{
  return InScratchFolder([&] {
    const QString path = ScratchPath(QStringLiteral("devices.def"));
    if (!WriteScratch(path, WithoutFolders(input)))
      return QStringLiteral("can't write %1").arg(path);
    std::FILE* stream = std::fopen(QFile::encodeName(path).constData(), "r");
    if (!stream)
      return QStringLiteral("can't open %1").arg(path);
    QStringList labels;
    {
      tAnyParameter parser(stream, path);
      labels = parser.ListSections();
    }
    std::fclose(stream);
    for (const QString& label : labels.mid(0, 20))
      CreatePlotDevice(path, label, 0);
    return QString();
  });
}

// An aperture wheel: read, written and read again, it writes the same text.
QString RunApertureWheel(const QByteArray& input)
{
  const QString source = ScratchPath(QStringLiteral("wheel.whl"));
  const QString first = ScratchPath(QStringLiteral("first.whl"));
  const QString second = ScratchPath(QStringLiteral("second.whl"));
  if (!WriteScratch(source, input))
    return QStringLiteral("can't write %1").arg(source);
  cApertureTable wheel;
  if (!wheel.Read(source))
    return QString();
  for (int k = 0; k < wheel.GetCount(); ++k) {
    const cAperture& aperture = wheel[k];
    cApertureTable::Describe(aperture.shape, aperture.size, aperture.size2);
    wheel.FindBestFit(aperture.shape, aperture.size, aperture.size2);
    wheel.FindNearestDraw(aperture.size);
  }
  wheel.SortByCode();
  auto writeTo = [](const cApertureTable& table, const QString& path) {
    cFile file(path, "w");
    return file.stream && table.Write(&file) && file.Close() == feNone;
  };
  if (!writeTo(wheel, first))
    return QStringLiteral("can't write the wheel that was read");
  cApertureTable again;
  if (!again.Read(first))
    return QStringLiteral("what the wheel wrote does not read:\n") + QString::fromUtf8(ReadScratch(first));
  if (!writeTo(again, second))
    return QStringLiteral("can't write the wheel that was read again");
  return CompareWrites(first, second, QStringLiteral("written, read and written again, the wheel changed"));
}

// A drill rack: every tool found again by its own diameter, the best fit too unless
// the diameter is below zero (no hole fits such a tool, however it is tolerated).
QString RunDrillRack(const QByteArray& input)
{
  const QString source = ScratchPath(QStringLiteral("rack.drl"));
  if (!WriteScratch(source, input))
    return QStringLiteral("can't write %1").arg(source);
  cDrillRack rack;
  if (!rack.Read(source))
    return QString();
  rack.SetTolerances(0.1, 0.1);
  for (int k = 0; k < rack.GetCount(); ++k) {
    const cDrill& drill = rack[k];
    cDrillRack::Describe(drill.diameter);
    if (rack.FindExact(drill.diameter) < 0 || (drill.diameter >= 0 && rack.FindBestFit(drill.diameter) < 0))
      return QStringLiteral("tool %1 of the rack is not found by its own diameter").arg(drill.code);
  }
  rack.SortByCode();
  rack.SortByDiameter();
  return QString();
}

// The input up to its first zero byte is a command line, the rest a script file read
// for a board: every command of both is tokenized, with and without comments.
QString RunCommands(const QByteArray& input)
{
  const int split = input.indexOf('\0');
  const QString line = QString::fromUtf8(split < 0 ? input : input.left(split));
  const QString script = ScratchPath(QStringLiteral("commands.scr"));
  if (!WriteScratch(script, split < 0 ? QByteArray() : input.mid(split + 1)))
    return QStringLiteral("can't write %1").arg(script);
  cGridSnap grid;
  auto tokenize = [&](const QString& text) {
    for (const bool comments : {false, true}) {
      cCommandTokenizer tokenizer;
      CommandQueue queue;
      TokenizeCommandLine(tokenizer, &grid, queue, text, comments);
      ClearCommandQueue(queue);
    }
  };
  tokenize(line);
  if (split < 0)
    return QString();
  std::unique_ptr<oDrawing> board = SmallBoard();
  cScriptReader reader(script, board.get());
  int commands = 0;
  for (QString command = reader.ReadCommand(1); !command.isNull() && commands < 10000;
       command = reader.ReadCommand(1), ++commands)
    tokenize(command);
  if (commands >= 10000)
    return QStringLiteral("a script of %1 bytes gave more than 10000 commands").arg(input.size() - split - 1);
  return QString();
}

// A window that stands for the user's Stop button: it asks a running program to stop
// once the program has polled it often enough.
class tStepBudget : public cBaseWindow {
public:
  tStepBudget() : cBaseWindow(0, QIcon(), 0, true) {}
  bool PerformShowActivity(const QString&) override { return ++steps <= 20000; }
  int steps = 0;
};

// Built-ins that reach beyond the run (processes, the network, files, settings, the
// clock, modal windows): a program that names one is parsed and checked, not run.
bool ReachesBeyondTheRun(int token)
{
  switch (token) {
  case kwSystem:
  case kwOutput:
  case kwCfgset:
  case kwFileglob:
  case kwFileread:
  case kwNetget:
  case kwNetpost:
  case kwSleep:
  case kwPrintf:
  case kwDlgFileOpen:
  case kwDlgFileSave:
  case kwDlgDirectory:
  case kwDlgMessageBox:
  case kwDlgDialog:
    return true;
  default:
    return false;
  }
}

// A user program: scanned, parsed and type-checked; when it reaches nothing outside
// the run and includes no file, run on the small board with a budget of steps and of
// memory. A run that stopped for its budget is no finding.
QString RunUserProgram(const QByteArray& input)
{
  static const bool limited = [] {
    KelvoRc.Set(QStringLiteral("Option.UlpMemoryLimit"), QStringLiteral("64"));
    return true;
  }();
  Q_UNUSED(limited);
  const QString program = ScratchPath(QStringLiteral("program.ulp"));
  if (!WriteScratch(program, input))
    return QStringLiteral("can't write %1").arg(program);
  bool runnable = !input.contains("include");
  {
    cUlpRunScope scope;
    CreateUlpRunContext(scope, {program}, nullptr, nullptr);
    scope.context->SetCheckOnly(true);
    for (int token = UlpScanAction(), count = 0; token != utEnd && count < 200000; token = UlpScanAction(), ++count)
      if (ReachesBeyondTheRun(token))
        runnable = false;
    ReleaseUlpRunContext(scope);
  }
  std::unique_ptr<oDrawing> board = SmallBoard();
  {
    cUlpRunScope scope;
    CreateUlpRunContext(scope, {program}, board.get(), nullptr);
    GetUlpUsageText(scope);
    ReleaseUlpRunContext(scope);
  }
  if (runnable) {
    static tStepBudget* budget = new tStepBudget;
    budget->steps = 0;
    ActivityWindowScope current(budget);
    cUlpRunScope scope;
    CreateUlpRunContext(scope, {program, ScratchPath(QStringLiteral("argument"))}, board.get(), nullptr);
    RunUlp(scope);
    GetUlpExitCommand(scope);
    ReleaseUlpRunContext(scope);
  }
  if (QWidget* window = FindTextWindow(program)) {
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    delete window;
  }
  if (IsUlpRunning())
    return QStringLiteral("a run context outlived its run");
  return QString();
}

// Whether the store holds the records of the flat copy, in order and nothing else.
// Inside a block the records stand one after another, so each block's run is compared
// in one piece; the stepping rule is asked at the first record of every run, across
// every seam between blocks and at the end of the store, which must answer itself.
// Walked record by record into a new copy after every step of the script, a store of
// many blocks cost ten times what the steps themselves cost.
bool StoreEqualsCopy(const Update60Functions::cMemoryManager& store, Update60Functions::tPrimitive* first,
                     const std::vector<Update60Functions::tPrimitive>& copy)
{
  using Update60Functions::tPrimitive;
  if (!store.CheckRecordCount(long(copy.size())))
    return false;
  size_t seen = 0;
  for (tPrimitive* record = first;;) {
    const Update60Functions::tRecordBlock* block = store.FindBlock(record);
    if (!block)
      return false;
    const long run = block->count - long(record - block->records);
    if (run <= 0)
      return run == 0 && store.NextRecord(record) == record && seen == copy.size();
    // Every run holds at least one record, so the walk ends after the copy's size.
    if (size_t(run) > copy.size() - seen ||
        std::memcmp(record, copy.data() + seen, size_t(run) * sizeof(tPrimitive)) != 0 ||
        (run > 1 && store.NextRecord(record) != record + 1))
      return false;
    seen += size_t(run);
    tPrimitive* next = store.NextRecord(record + run - 1);
    if (!next || next == record + run - 1)
      return false;
    record = next;
  }
}

// The flat copy with removed records at position at replaced by added records of the
// byte fill, written afresh into spare, which then holds the old copy. The sanitizer
// moves overlapping bytes one at a time: shifting the copy in place cost more than the
// store's own work, while copying does not.
void Splice(std::vector<Update60Functions::tPrimitive>& copy, std::vector<Update60Functions::tPrimitive>& spare,
            size_t at, size_t removed, size_t added, unsigned char fill)
{
  using Update60Functions::tPrimitive;
  const size_t after = copy.size() - at - removed;
  spare.resize(at + added + after);
  if (at)
    std::memcpy(spare.data(), copy.data(), at * sizeof(tPrimitive));
  if (added)
    std::memset(spare.data() + at, fill, added * sizeof(tPrimitive));
  if (after)
    std::memcpy(spare.data() + at + added, copy.data() + at + removed, after * sizeof(tPrimitive));
  copy.swap(spare);
}

// The older drawings' record store: the input's first two bytes give a record count,
// that many records follow (the file the store loads), the rest is a script of
// three-byte steps (insert, delete or locate; a position; a count) replayed against a
// flat copy of the records. Every record is swapped and has its long strings bound
// to an area made of the input itself.
QString RunLegacyStore(const QByteArray& input)
{
  using Update60Functions::tPrimitive;
  if (input.size() < 2)
    return QString();
  const int wanted = (std::uint8_t(input[0]) | (std::uint8_t(input[1]) << 8)) & 0x7FF;
  const int available = (input.size() - 2) / Update60Functions::RecordSize;
  const int records = std::min(wanted, available);
  const QByteArray recordBytes = input.mid(2, records * Update60Functions::RecordSize);
  const QByteArray script = input.mid(2 + recordBytes.size());
  const QString path = ScratchPath(QStringLiteral("store.brd"));
  if (!WriteScratch(path, recordBytes))
    return QStringLiteral("the scratch file cannot be written");
  Update60Functions::cMemoryManager store;
  {
    cFile file(path, "rb");
    if (!store.LoadRecords(file, records))
      return QStringLiteral("records that are there do not load");
  }
  Update60Functions::tSwapState swapState;
  Update60Functions::SwapStore(store, swapState, true);
  // The flat copies keep their buffers from input to input: fresh ones of a large
  // store cost their pages again on every input.
  static std::vector<tPrimitive> reference;
  static std::vector<tPrimitive> spare;
  static std::vector<tPrimitive> walked;
  // Record by record with the stepping rule, as the converter walks a drawing.
  const auto walk = [&store](std::vector<tPrimitive>& seen) {
    seen.clear();
    tPrimitive* record = store.FirstRecord();
    for (tPrimitive* next = store.NextRecord(record); next && next != record; next = store.NextRecord(record)) {
      seen.push_back(*record);
      record = next;
      if (seen.size() > 100000)
        break;
    }
  };
  walk(reference);
  if (long(reference.size()) != store.RecordCount() || !store.CheckRecordCount(records))
    return QStringLiteral("the loaded store does not hold the file's records");
  Update60Functions::LongStrings().Adopt(script);
  std::int32_t cursor = 0;
  for (tPrimitive* record = store.FirstRecord(); store.NextRecord(record) != record; record = store.NextRecord(record)) {
    Update60Functions::tPrimitiveRecVirt* wrapper = Update60Functions::GetRecVirt(record);
    if (!wrapper->IsEqual(*record))
      return QStringLiteral("a record differs from itself");
    wrapper->GetHash();
    wrapper->GetLongStrings();
    if (cursor >= 0)
      cursor = wrapper->SetLongStrings(cursor);
    if (cursor > Update60Functions::LongStrings().Size())
      return QStringLiteral("the long-string cursor left its area");
  }
  Update60Functions::LongStrings().Reset();
  walk(reference);
  // Every step compares the whole store, so a step costs what the store holds: the
  // script stops at some ninety blocks. Scripts that grew the store to 90000 records
  // spent their time copying and comparing blocks that behave as the ones before.
  const size_t ceiling = 30000;
  for (int step = 0; step + 3 <= script.size() && step < 600 && reference.size() < ceiling; step += 3) {
    const int op = std::uint8_t(script[step]) % 3;
    const long size = long(reference.size());
    const long at = size ? long(std::uint8_t(script[step + 1])) * (size + 1) / 256 : 0;
    const long n = std::uint8_t(script[step + 2]) * 3;
    tPrimitive* where = store.Locate(store.FirstRecord(), at);
    if (!where)
      return QStringLiteral("a position inside the store is not found");
    if (op == 0) {
      tPrimitive* added = store.Insert(where, n);
      if (!added)
        return QStringLiteral("an insertion failed");
      Splice(reference, spare, size_t(at), 0, size_t(n), Update60Functions::NewRecordFill);
    } else if (op == 1) {
      const bool fits = n >= 1 && at + n <= size;
      const bool deleted = store.Delete(where, n) != nullptr;
      if (deleted != fits)
        return QStringLiteral("a deletion answered wrongly for its range");
      if (deleted)
        Splice(reference, spare, size_t(at), size_t(n), 0, 0);
    } else if (store.Locate(where, n) != (at + n <= size ? store.Locate(store.FirstRecord(), at + n) : nullptr)) {
      return QStringLiteral("two ways to the same position disagree");
    }
    if (!StoreEqualsCopy(store, store.FirstRecord(), reference))
      return QStringLiteral("the store's records differ from the flat copy");
  }
  // The script's last store, record by record as well.
  walk(walked);
  if (walked.size() != reference.size() ||
      (!walked.empty() && std::memcmp(walked.data(), reference.data(), walked.size() * sizeof(tPrimitive)) != 0))
    return QStringLiteral("the store's records differ from the flat copy");
  return QString();
}

namespace legacyreaderwalk {

using namespace Update60Functions;

void WalkObject(AnyObject& object, int depth, int& budget);

// Every object of a section, through its first accessor and Next.
template <class T, class First>
void WalkSection(First first, int depth, int& budget)
{
  T child;
  for (bool found = first(child); found && budget > 0; found = child.Next())
    WalkObject(child, depth + 1, budget);
}

// Every object of the parent's scanned region, record run by record run.
void WalkRegion(AnyObject& parent, int depth, int& budget)
{
  tPrimitive* current = parent.FirstChildRecord();
  const long size = parent.ScanRecordCount();
  RecordScanner scanner(parent);
  for (long index = 1; current && index <= size && budget > 0;) {
    AnyObject* object = scanner.ObjectFor(current, index);
    if (!object)
      return;
    WalkObject(*object, depth + 1, budget);
    const long count = object->RecordCount();
    if (count < 1)
      return;
    index += count;
    if (index <= size)
      current = parent.MoveRecord(current, count);
  }
}

template <class T>
void Resolve(AnyObject& object)
{
  T target;
  if (object.ResolveReference(object, target)) {
    target.GetName();
    if (target.owner)
      target.owner->GetName();
  }
}

void WalkObject(AnyObject& object, int depth, int& budget)
{
  if (--budget < 0 || depth > 16 || !object.record)
    return;
  object.GetName();
  object.GetValue();
  object.GetDescription();
  object.HasName(QStringLiteral("A"));
  object.GetLayer();
  object.IsSmashed();
  switch (object.RecordType()) {
  case ElementType:
  case DeviceType:
    Resolve<MacroObject>(object);
    break;
  case ConnectType:
    Resolve<ElementObject>(object);
    break;
  case GateType:
    Resolve<SymbolObject>(object);
    break;
  case PartType:
    Resolve<DeviceObject>(object);
    break;
  case InstanceType:
    Resolve<GateObject>(object);
    break;
  case PinRefType:
    Resolve<InstanceObject>(object);
    break;
  case LayerType:
    Resolve<SignalObject>(object);
    break;
  default:
    break;
  }
  WalkRegion(object, depth, budget);
  if (auto* board = dynamic_cast<BoardObject*>(&object)) {
    WalkSection<MacroLibraryObject>([board](AnyObject& c) { return board->FirstLibrary(c); }, depth, budget);
    WalkSection<ElementObject>([board](AnyObject& c) { return board->FirstElement(c); }, depth, budget);
    WalkSection<SignalObject>([board](AnyObject& c) { return board->FirstSignal(c); }, depth, budget);
  } else if (auto* sheet = dynamic_cast<SheetObject*>(&object)) {
    WalkSection<PartObject>([sheet](AnyObject& c) { return sheet->FirstPart(c); }, depth, budget);
    WalkSection<BusObject>([sheet](AnyObject& c) { return sheet->FirstBus(c); }, depth, budget);
    WalkSection<NetObject>([sheet](AnyObject& c) { return sheet->FirstNet(c); }, depth, budget);
  } else if (auto* schematic = dynamic_cast<SchematicObject*>(&object)) {
    WalkSection<LibraryObject>([schematic](AnyObject& c) { return schematic->FirstLibrary(c); }, depth, budget);
    WalkSection<SheetObject>([schematic](AnyObject& c) { return schematic->FirstSheet(c); }, depth, budget);
  } else if (auto* library = dynamic_cast<LibraryObject*>(&object)) {
    DeviceLibraryObject deviceSets;
    SymbolLibraryObject symbols;
    MacroLibraryObject packages;
    if (library->GetDeviceLibrary(deviceSets))
      WalkObject(deviceSets, depth + 1, budget);
    if (library->GetSymbolLibrary(symbols))
      WalkObject(symbols, depth + 1, budget);
    if (library->GetPackageLibrary(packages))
      WalkObject(packages, depth + 1, budget);
  } else if (auto* list = dynamic_cast<SubLibraryObject*>(&object)) {
    if (object.RecordType() == DeviceLibraryType) {
      WalkSection<DeviceSetObject>([list](AnyObject& c) { return list->FirstItem(c); }, depth, budget);
      DeviceSetObject a, b;
      if (list->FirstItem(a) && list->FirstItem(b))
        a.Equals(b);
    } else if (object.RecordType() == SymbolLibraryType) {
      WalkSection<SymbolObject>([list](AnyObject& c) { return list->FirstItem(c); }, depth, budget);
    } else {
      WalkSection<MacroObject>([list](AnyObject& c) { return list->FirstItem(c); }, depth, budget);
    }
  } else if (auto* set = dynamic_cast<DeviceSetObject*>(&object)) {
    WalkSection<DeviceObject>([set](AnyObject& c) { return set->FirstDevice(c); }, depth, budget);
  } else if (auto* package = dynamic_cast<MacroObject*>(&object)) {
    WalkSection<PadObject>([package](AnyObject& c) { return package->FirstContact(c); }, depth, budget);
  }
}

} // namespace legacyreaderwalk

// An older drawing: the input is the file, read as the converter reads it (without an
// update report, so nothing is shown) and then walked object by object through every
// section and reference the object model knows. Libraries, schematics and boards are
// written as the converter's XML text, which the converter refuses with its message,
// or the design file reader reads or refuses with its reason.
// The scratch name's extension is none of the three the converter compares with the
// content, so that libraries, schematics and boards all pass.
QString RunLegacyReader(const QByteArray& input)
{
  using namespace Update60Functions;
  const QString path = ScratchPath(QStringLiteral("reader.bak"));
  if (!WriteScratch(path, input))
    return QStringLiteral("the scratch file cannot be written");
  DrawingObject drawing;
  const bool read = ReadLegacyFile(drawing, path, false);
  if (read && !drawing.GetTopObject())
    return QStringLiteral("a drawing read without a top object");
  if (!drawing.record) {
    if (read)
      return QStringLiteral("a drawing read without its record");
    return QString();
  }
  int budget = 20000;
  legacyreaderwalk::WalkObject(drawing, 0, budget);
  if (AnyObject* top = drawing.GetTopObject())
    legacyreaderwalk::WalkObject(*top, 0, budget);
  const long total = long(tDrawingRec(*drawing.record).TotalRecords());
  if (drawing.cMemoryManager::RecordCount() != total)
    return QStringLiteral("the drawing record's count differs from the store after the clean-ups");
  if (read && drawing.GetBoard()) {
    // A board's settings as the board writer takes them: well-formed whatever its
    // blocks held, and read by the current readers of rules and passes.
    QString settings;
    QTextStream stream(&settings);
    stream << "<settings>\n";
    WriteNetClasses(stream, *drawing.GetBoard());
    WriteDesignRules(stream, *drawing.GetBoard());
    WriteAutorouter(stream);
    stream << "</settings>\n";
    stream.flush();
    ClearPassList();
    cXmlReadContext reader(settings);
    cDesignRules rules;
    cArParams params;
    while (!reader.atEnd() && !reader.hasError()) {
      reader.readNext();
      if (!reader.isStartElement())
        continue;
      if (reader.name() == QLatin1String("designrules"))
        rules.ReadXml(reader);
      else if (reader.name() == QLatin1String("class"))
        rules.ReadXmlNetClass(reader);
      else if (reader.name() == QLatin1String("pass"))
        params.ReadPassElement(reader, &rules, params.Passes());
    }
    if (reader.hasError())
      return QStringLiteral("a board's settings are not well-formed: ") + reader.errorString();
  }
  if (!read)
    return QString();
  QString text;
  if (!WriteConvertedDocument(drawing, text))
    return text.isEmpty() ? QString() : QStringLiteral("a refused drawing left its text");
  if (!ReplacedNames().empty())
    return QStringLiteral("the replaced names outlived the drawing's text");
  QString report;
  bool refused = false;
  std::unique_ptr<oDrawing> design(ReadDesign(text, report, refused));
  // The loader shows the reader's report with its refusal; one without it would leave
  // the user with nothing to go on.
  if ((refused || !design) && !report.contains(QLatin1String("Error")))
    return QStringLiteral("the converted text was refused without a reason");
  if (design && refused)
    return QStringLiteral("a refused text left a drawing");
  return QString();
}

// The tests' small schematic, freshly loaded for every input: the filters of one input
// go with it.
std::unique_ptr<oDrawing> SmallSchematic()
{
  static const QByteArray text = [] {
    QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  QString report;
  std::unique_ptr<oDrawing> schematic(
      LoadDrawingFromXml(ScratchPath(QStringLiteral("design.sch")), QString::fromUtf8(text), &report));
  return schematic;
}

// The objects a run found, as a sorted list of their addresses and parents.
QList<QPair<const oAny*, const oAny*>> FoundObjects(const QList<FilterResult>& results)
{
  QList<QPair<const oAny*, const oAny*>> found;
  for (const FilterResult& result : results)
    found.append(qMakePair<const oAny*, const oAny*>(result.object, result.parent));
  std::sort(found.begin(), found.end());
  return found;
}

// A filter expression (the first line) with saved filters (each further line, at most
// 32, "name=expression"; a name that starts with "@" is a global filter of the
// drawing's kind), on the small board and the small schematic: split, checked and
// applied. A run ends (the libFuzzer timeout and the sanitizers watch that); a run that
// met no circular reference finds with "!(...)" around the expression exactly what it
// does not find without.
QString RunQueryFilter(const QByteArray& input)
{
  const QStringList lines = QString::fromUtf8(input).split(QLatin1Char('\n'));
  const QString expression = lines.value(0);
  for (const bool board : {true, false}) {
    std::unique_ptr<oDrawing> drawing = board ? SmallBoard() : SmallSchematic();
    if (!drawing)
      return QStringLiteral("the small design does not load");
    // The input's global filters are the only ones while it runs.
    struct tGlobalFilters {
      explicit tGlobalFilters(const QString& prefix) : prefix(prefix) { KelvoRc.RemoveWithPrefix(prefix); }
      ~tGlobalFilters() { KelvoRc.RemoveWithPrefix(prefix); }
      QString prefix;
    } globals(oQueryFilter::GetGlobalFilterPrefix(drawing.get()));
    for (const QString& line : lines.mid(1, 32)) {
      const int equals = line.indexOf(QLatin1Char('='));
      if (equals <= 0)
        continue;
      const QString name = line.left(equals);
      const QString text = line.mid(equals + 1);
      if (name.startsWith(QLatin1Char('@'))) {
        KelvoRc.Set(globals.prefix + QLatin1Char('.') + name.mid(1), text, false, false);
        continue;
      }
      auto* filter = new oQueryFilter(drawing.get(), text);
      filter->SetName(name);
      drawing->AddQueryFilter(filter);
    }
    QList<QueryCondition> conditions;
    QString skeleton;
    oQueryFilter::ParseConditions(expression, conditions, drawing.get(), skeleton);
    const bool valid = oQueryFilter::IsValidExpression(expression, drawing.get());
    oQueryFilter filter(drawing.get(), expression);
    QList<FilterResult> results;
    filter.Apply(results);
    if (!valid || filter.IsRecursionDetected() || expression == QLatin1String("None") || expression.isEmpty())
      continue;
    const QString negated = QStringLiteral("!(") + expression + QLatin1Char(')');
    if (!oQueryFilter::IsValidExpression(negated, drawing.get()))
      return QStringLiteral("a valid expression is invalid in \"!(...)\"");
    // The parser takes the token after a group for its ")" whatever it is: only where
    // both read as the same tree with a "!" on top is the one the other's opposite.
    const auto tree = [&drawing](const QString& text) {
      QList<QueryCondition> split;
      QString index;
      oQueryFilter::ParseConditions(text, split, drawing.get(), index);
      BooleanExpressionParser parser;
      parser.SetText(index);
      const BooleanExpression* root = parser.Parse();
      return root ? root->ToString() : QString();
    };
    if (tree(negated) != QStringLiteral("!(") + tree(expression) + QLatin1Char(')'))
      continue;
    oQueryFilter opposite(drawing.get(), negated);
    QList<FilterResult> others;
    opposite.Apply(others);
    oQueryFilter everything(drawing.get(), QString());
    QList<FilterResult> all;
    everything.Apply(all);
    if (!opposite.IsRecursionDetected() && FoundObjects(results + others) != FoundObjects(all))
      return QStringLiteral("\"!(...)\" does not find exactly what the expression leaves");
  }
  return QString();
}

} // namespace

const std::vector<tFuzzTarget>& FuzzTargets()
{
  static const std::vector<tFuzzTarget> targets = {
      {"designfile", RunDesignFile}, {"settings", RunSettings},     {"cfgfile", RunCfgFile},
      {"arguments", RunArguments},   {"busnames", RunBusNames},     {"lengths", RunLengths},
      {"rotations", RunRotations},   {"textmarkup", RunTextMarkup}, {"polygonengine", RunPolygonEngine},
      {"camjob", RunCamJob},         {"legacycamjob", RunLegacyCamJob}, {"designrules", RunDesignRulesFile},
      {"devicefile", RunDeviceFile}, {"aperturewheel", RunApertureWheel}, {"drillrack", RunDrillRack},
      {"commands", RunCommands},     {"userprogram", RunUserProgram}, {"legacystore", RunLegacyStore},
      {"legacy_reader", RunLegacyReader}, {"queryfilter", RunQueryFilter},
  };
  return targets;
}

const tFuzzTarget* FindFuzzTarget(const char* name)
{
  for (const tFuzzTarget& target : FuzzTargets())
    if (std::strcmp(target.name, name) == 0)
      return &target;
  return nullptr;
}

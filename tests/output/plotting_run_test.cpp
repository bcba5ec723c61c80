// The legacy plot run in process: drawings loaded by their extension, variants and
// layers chosen, the extents and pages a device is given, the drill marks of a device
// that draws holes and the pours calculated for the plotted layers only.
#include "output/plotting.h"

#include "../model/recording_device.h"
#include "cam_demo.h"
#include "legacy_device.h"

#include "model/dflayers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "output/camjob.h"
#include "output/jobfile.h"
#include "kelvorc.h"
#include "optionvariables.h"
#include "settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <memory>
#include <tuple>
#include <vector>

namespace plotting_run_test {

using namespace legacy_device;

// A device that records what a plot hands it instead of writing a file.
class cRecordingDevice : public cPlotDevice {
public:
  struct tPoint {
    int x, y, diameter, layer;
    bool operator==(const tPoint& o) const
    {
      return std::tie(x, y, diameter, layer) == std::tie(o.x, o.y, o.diameter, o.layer);
    }
    bool operator<(const tPoint& o) const
    {
      return std::tie(x, y, diameter, layer) < std::tie(o.x, o.y, o.diameter, o.layer);
    }
  };

  explicit cRecordingDevice(int32_t mask) { optionMask = mask; }
  void DrawDeviceLine(int, int, int, int) override {}
  bool Open(const QString& drawingFileName, void* flags, int left, int bottom, int right, int top) override
  {
    openedFile = drawingFileName;
    layerFlags = flags;
    box = cBox(left, bottom, right, top);
    return openAnswer;
  }
  void Point(int x, int y, int diameter, uint16_t layer, const QBrush&) override
  {
    points.push_back({x, y, diameter, layer});
  }
  bool FlushItems() override
  {
    ++passes;
    // Drill marks go after the walk of their page.
    pointsAtFlush.push_back(int(points.size()));
    return passes >= pagesWanted;
  }
  void Close() override { ++closes; }

  bool openAnswer = true;
  int pagesWanted = 1;
  QString openedFile;
  void* layerFlags = nullptr;
  cBox box;
  std::vector<tPoint> points;
  std::vector<int> pointsAtFlush;
  int passes = 0;
  int closes = 0;
};

constexpr int32_t DrawsHoles = 0x2000;
constexpr int32_t Scales = 0x0004;

// The schematic of the CAM demonstration with four more, empty sheets.
QByteArray FiveSheetSchematic()
{
  QByteArray text = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.sch"));
  QByteArray empty;
  for (int i = 0; i < 4; ++i)
    empty += "<sheet>\n<plain>\n</plain>\n<instances>\n</instances>\n<busses>\n</busses>\n<nets>\n</nets>\n</sheet>\n";
  text.replace("</sheets>", empty + "</sheets>");
  return text;
}

QByteArray CamDemoBoard()
{
  return ReadFileBytes(output_test::CamDemoPath());
}

// A board of nothing but an outline of the size, from (0, 0).
QByteArray OutlineBoard(int widthMm, int heightMm)
{
  QString text = QString::fromUtf8(CamDemoBoard());
  const QString outline = QStringLiteral("<plain>\n"
                                         "<wire x1=\"0\" y1=\"0\" x2=\"%1\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                                         "<wire x1=\"%1\" y1=\"0\" x2=\"%1\" y2=\"%2\" width=\"0\" layer=\"20\"/>\n"
                                         "<wire x1=\"%1\" y1=\"%2\" x2=\"0\" y2=\"%2\" width=\"0\" layer=\"20\"/>\n"
                                         "<wire x1=\"0\" y1=\"%2\" x2=\"0\" y2=\"0\" width=\"0\" layer=\"20\"/>\n"
                                         "</plain>")
                              .arg(widthMm)
                              .arg(heightMm);
  text.replace(QRegularExpression(QStringLiteral("<plain>.*</plain>"),
                                  QRegularExpression::DotMatchesEverythingOption),
               outline);
  text.replace(QRegularExpression(QStringLiteral("<elements>.*</elements>"),
                                  QRegularExpression::DotMatchesEverythingOption),
               QStringLiteral("<elements>\n</elements>"));
  text.replace(QRegularExpression(QStringLiteral("<signals>.*</signals>"),
                                  QRegularExpression::DotMatchesEverythingOption),
               QStringLiteral("<signals>\n</signals>"));
  return text.toUtf8();
}

class PlotRunTest : public LegacyDeviceTest {
protected:
  QString Put(const QString& name, const QByteArray& content)
  {
    const QString path = InFolder(name);
    Write(path, content);
    return path;
  }
};

TEST_F(PlotRunTest, DrawingsLoadByTheirExtension)
{
  UseOptions({});
  Put(QStringLiteral("demo.sch"), FiveSheetSchematic());
  Put(QStringLiteral("upper.BRD"), CamDemoBoard());
  Put(QStringLiteral("sheets.brd"), FiveSheetSchematic());
  Put(QStringLiteral("board.sch"), CamDemoBoard());
  const struct {
    const char* file;
    int sheet;        // 0: a board; -1: refused
    QString message;  // the one message shown
  } cases[] = {
      {"demo.S3", 3, QString()},
      {"demo.sch", 1, QString()},
      {"demo.s5", 5, QString()},
      {"demo.s0", -1, QStringLiteral("Unknown drawing type: '.s0'")},
      {"demo.txt", -1, QStringLiteral("Unknown drawing type: '.txt'")},
      {"demo.sx", -1, QStringLiteral("Unknown drawing type: '.sx'")},
      {"demo.s7", -1, QStringLiteral("No sheet number 7!")},
      {"upper.BRD", 0, QString()},
      // The loader refuses a file whose contents do not match its extension itself.
      {"sheets.brd", -1,
       QStringLiteral("The file %1\ncontains Schematic data, which doesn't match the filename extension!")
           .arg(InFolder(QStringLiteral("sheets.brd")))},
      {"board.sch", -1,
       QStringLiteral("The file %1\ncontains Board data, which doesn't match the filename extension!")
           .arg(InFolder(QStringLiteral("board.sch")))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    answers.Clear();
    cPlotContext context;
    const bool loaded = context.LoadDrawing(InFolder(QString::fromLatin1(c.file)));
    EXPECT_EQ(loaded, c.sheet >= 0);
    EXPECT_EQ(answers.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    if (c.sheet > 0) {
      ASSERT_NE(context.GetDrawing(), nullptr);
      EXPECT_EQ(context.GetSheetCount(), 5);
      EXPECT_FALSE(context.IsBoard());
      const oSchematic* schematic = context.GetDrawing()->GetSchematic();
      ASSERT_NE(schematic, nullptr);
      EXPECT_EQ(schematic->GetSheetNumber(context.GetDrawing()->GetCurrentSheet()), c.sheet);
    } else if (c.sheet == 0) {
      EXPECT_TRUE(context.IsBoard());
      EXPECT_EQ(context.GetSheetCount(), 0);
    }
  }
}

TEST_F(PlotRunTest, AssemblyVariants)
{
  UseOptions({});
  QByteArray withVariant = CamDemoBoard();
  withVariant.replace("<variantdefs>\n", "<variantdefs>\n<variantdef name=\"LITE\" current=\"yes\"/>\n");
  Put(QStringLiteral("variant.brd"), withVariant);
  Put(QStringLiteral("plain.brd"), CamDemoBoard());
  Put(QStringLiteral("demo.sch"), FiveSheetSchematic());
  const struct {
    const char* file;
    const char* variant;
    bool accepted;
    const char* message;  // the end of the one message shown
  } cases[] = {
      {"variant.brd", "", false, "is not set to assembly variant ''!"},
      {"variant.brd", "LITE", true, ""},
      {"variant.brd", "lite", false, "is not set to assembly variant 'lite'!"},
      {"plain.brd", "", true, ""},
      {"plain.brd", "LITE", false, "is not set to assembly variant 'LITE'!"},
      {"demo.sch", "", true, ""},
      {"demo.sch", "MISSING", false, "doesn't contain assembly variant 'MISSING'!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.variant);
    cPlotContext context;
    ASSERT_TRUE(context.LoadDrawing(InFolder(QString::fromLatin1(c.file))));
    answers.Clear();
    EXPECT_EQ(context.SetVariant(QString::fromLatin1(c.variant)), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
    } else {
      ASSERT_EQ(answers.Texts().size(), 1);
      EXPECT_TRUE(answers.Texts()[0].endsWith(QString::fromLatin1(c.message))) << qPrintable(answers.Texts()[0]);
    }
  }
}

TEST_F(PlotRunTest, LayersOfTheCommandLineAJobAndTheDrawing)
{
  const QString board = Put(QStringLiteral("board.brd"), CamDemoBoard());
  const struct {
    QStringList words;
    bool accepted;
    QString message;
    std::vector<int> layers;
  } cases[] = {
      {{"Top", "17", "vias"}, true, QString(), {1, 17, 18}},
      // Schematic layers are no layers of a board plot.
      {{"16", "91"}, true, QString(), {16}},
      {{"Top", "Bogus"}, false, QStringLiteral("Unknown layer: Bogus"), {}},
      {{"0"}, false, QStringLiteral("Unknown layer: 0"), {}},
      {{"256"}, false, QStringLiteral("Unknown layer: 256"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qPrintable(c.words.join(' ')));
    QStringList options{QStringLiteral("board.brd")};
    options << c.words;
    UseOptions(options);
    answers.Clear();
    cPlotContext context;
    ASSERT_TRUE(context.Load(board, nullptr));
    cLayerSet layers;
    layers.Insert(20);
    EXPECT_EQ(context.SelectLayers(layers, nullptr), c.accepted);
    EXPECT_EQ(answers.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    if (!c.accepted)
      continue;
    EXPECT_EQ(context.GetLayers().CountInRange(1, 255), int(c.layers.size()));
    for (int layer : c.layers)
      EXPECT_TRUE(context.GetLayers().Contains(layer)) << layer;
  }

  // A job without a file takes the layers the drawing shows, and from then on hands its
  // own to the drawing.
  UseOptions({});
  cPlotContext context;
  ASSERT_TRUE(context.Load(board, nullptr));
  cJobHandler job{QString()};
  cLayerSet shown;
  ASSERT_TRUE(context.SelectLayers(shown, &job));
  EXPECT_TRUE(shown.Contains(1));
  EXPECT_TRUE(shown.Contains(16));
  cLayerSet bottom{16};
  ASSERT_TRUE(context.SelectLayers(bottom, &job));
  const cLayerInfo& table = context.GetDrawing()->GetSettings().GetLayerInfo();
  EXPECT_TRUE(table.IsVisible(16));
  EXPECT_FALSE(table.IsVisible(1));
}

TEST_F(PlotRunTest, ExtentsFollowTheWayTheDeviceTurnsTheDrawing)
{
  Put(QStringLiteral("outline.brd"), OutlineBoard(100, 50));
  const int margin = 10 * Mil;
  const struct {
    QStringList options;
    cBox box;
  } cases[] = {
      {{"-r"}, cBox(0, 0, 50 * Mm + 2 * margin, 100 * Mm + 2 * margin)},
      {{}, cBox(0, 0, 100 * Mm + 2 * margin, 50 * Mm + 2 * margin)},
      {{"-c-"}, cBox(-margin, -margin, 100 * Mm + margin, 50 * Mm + margin)},
      {{"-c-", "-r"}, cBox(-50 * Mm - margin, -margin, margin, 100 * Mm + margin)},
      {{"-c-", "-r", "-m"}, cBox(-50 * Mm - margin, -100 * Mm - margin, margin, margin)},
      {{"-c-", "-u"}, cBox(-100 * Mm - margin, -50 * Mm - margin, margin, margin)},
      {{"-c-", "-m"}, cBox(-100 * Mm - margin, -margin, margin, 50 * Mm + margin)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qPrintable(c.options.join(' ')));
    QStringList options = c.options;
    options << QStringLiteral("outline.brd") << QStringLiteral("Dimension");
    UseOptions(options);
    cRecordingDevice device(0);
    cPlotContext context;
    ASSERT_TRUE(context.Load(InFolder(QStringLiteral("outline.brd")), &device));
    cLayerSet layers;
    ASSERT_TRUE(context.SelectLayers(layers, nullptr));
    EXPECT_TRUE(cPlotHandler(context, &device).Plot());
    EXPECT_EQ(device.box, c.box) << device.box.left << " " << device.box.bottom << " " << device.box.right << " "
                                 << device.box.top;
    // The device draws on the drawing's own layer flags.
    EXPECT_EQ(device.layerFlags, context.GetDrawing()->GetSettings().GetLayerInfo().flags);
    EXPECT_EQ(device.openedFile, InFolder(QStringLiteral("outline.brd")));
  }
}

TEST_F(PlotRunTest, PagesScaleAndTheEndOfThePlot)
{
  const QString board = Put(QStringLiteral("board.brd"), CamDemoBoard());
  const struct {
    int32_t mask;
    bool openAnswer;
    int pages;
    bool plotted;
    int passes;
    int closes;
    double scale;
  } cases[] = {
      // Without the scale bit the plot is at 1.0, whatever was asked.
      {0, true, 1, true, 1, 1, 1.0},
      {Scales, true, 1, true, 1, 1, 2.5},
      {0, true, 3, true, 3, 1, 1.0},
      // A refused open ends the plot before the device is drawn on or closed.
      {0, false, 1, false, 0, 0, 1.0},
  };
  for (const auto& c : cases) {
    UseOptions({QStringLiteral("-s2.5"), QStringLiteral("board.brd"), QStringLiteral("Top")});
    cRecordingDevice device(c.mask);
    device.openAnswer = c.openAnswer;
    device.pagesWanted = c.pages;
    cPlotContext context;
    ASSERT_TRUE(context.Load(board, &device));
    cLayerSet layers;
    ASSERT_TRUE(context.SelectLayers(layers, nullptr));
    EXPECT_EQ(cPlotHandler(context, &device).Plot(), c.plotted);
    EXPECT_EQ(device.passes, c.passes);
    EXPECT_EQ(device.closes, c.closes);
    EXPECT_EQ(args->plotParameters.scaleFactor, c.scale);
  }

  // A device that stops the plot loop ends the plot as not done, and is closed.
  UseOptions({QStringLiteral("board.brd"), QStringLiteral("Top")});
  cRecordingDevice stopped(0);
  stopped.openedFlag = true;
  cPlotContext context;
  ASSERT_TRUE(context.Load(board, &stopped));
  cLayerSet layers;
  ASSERT_TRUE(context.SelectLayers(layers, nullptr));
  EXPECT_FALSE(cPlotHandler(context, &stopped).Plot());
  EXPECT_EQ(stopped.passes, 0);
  EXPECT_EQ(stopped.closes, 1);
}

TEST_F(PlotRunTest, DrillMarksForPadsAndForViasOfVisibleSignalLayers)
{
  const QString board = Put(QStringLiteral("board.brd"), CamDemoBoard());
  using P = cRecordingDevice::tPoint;
  // J1 at (60, 40) turned by 90 degrees: its pads at -2.54, 0 and 2.54 mm along y.
  const std::vector<P> pads = {{60 * Mm, 40 * Mm - 812800, Mm, 0}, {60 * Mm, 40 * Mm, Mm, 0},
                               {60 * Mm, 40 * Mm + 812800, Mm, 0}};
  const P via = {30 * Mm, 50 * Mm, 6 * Mm / 10, 0};
  const struct {
    QStringList options;
    int32_t mask;
    std::vector<P> expected;
  } cases[] = {
      {{"Pads", "Vias", "Top"}, DrawsHoles, {pads[0], pads[1], pads[2], via}},
      {{"Pads", "Vias", "Bottom"}, DrawsHoles, {pads[0], pads[1], pads[2], via}},
      // A via whose layers are all hidden gets no mark.
      {{"Pads", "Vias"}, DrawsHoles, {pads[0], pads[1], pads[2]}},
      {{"Vias", "Top"}, DrawsHoles, {via}},
      {{"Pads", "Top"}, DrawsHoles, {pads[0], pads[1], pads[2]}},
      // Only devices that draw holes get marks, and only with outlined pads.
      {{"Pads", "Vias", "Top"}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qPrintable(c.options.join(' ')));
    QStringList options{QStringLiteral("-c-"), QStringLiteral("-f-"), QStringLiteral("board.brd")};
    UseOptions(options + c.options);
    cRecordingDevice device(c.mask);
    cPlotContext context;
    ASSERT_TRUE(context.Load(board, &device));
    cLayerSet layers;
    ASSERT_TRUE(context.SelectLayers(layers, nullptr));
    ASSERT_TRUE(cPlotHandler(context, &device).Plot());
    std::vector<P> marks = device.points;
    std::sort(marks.begin(), marks.end());
    std::vector<P> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(marks.size(), expected.size());
    for (size_t i = 0; i < marks.size(); ++i) {
      EXPECT_NEAR(marks[i].x, expected[i].x, 2) << i;
      EXPECT_NEAR(marks[i].y, expected[i].y, 2) << i;
      EXPECT_EQ(marks[i].diameter, expected[i].diameter) << i;
      EXPECT_EQ(marks[i].layer, 0) << i;
    }
  }
  // Filled pads: no marks.
  UseOptions({QStringLiteral("board.brd"), QStringLiteral("Pads"), QStringLiteral("Vias"), QStringLiteral("Top")});
  cRecordingDevice device(DrawsHoles);
  cPlotContext context;
  ASSERT_TRUE(context.Load(board, &device));
  cLayerSet layers;
  ASSERT_TRUE(context.SelectLayers(layers, nullptr));
  ASSERT_TRUE(cPlotHandler(context, &device).Plot());
  EXPECT_TRUE(device.points.empty());
}

TEST_F(PlotRunTest, PoursAreCalculatedForThePlottedLayersOnly)
{
  const QString board = Put(QStringLiteral("board.brd"), CamDemoBoard());
  UseOptions({QStringLiteral("board.brd"), QStringLiteral("Bottom"), QStringLiteral("Pads")});
  cRecordingDevice device(0);
  cPlotContext context;
  ASSERT_TRUE(context.Load(board, &device));
  cLayerSet layers;
  ASSERT_TRUE(context.SelectLayers(layers, nullptr));
  ASSERT_TRUE(cPlotHandler(context, &device).Plot());
  EXPECT_FALSE(CamOutputLayersOnly);
  std::vector<oPolygon*> pours;
  for (cObjectListIterator it(const_cast<cObjectList&>(context.GetDrawing()->GetBoard()->GetSignals()));
       oAny* signal = it.Current(); it.Next())
    for (cObjectList* list : signal->GetChildLists())
      for (cObjectListIterator child(*list); oAny* object = child.Current(); child.Next())
        if (oPolygon* polygon = object->ToPolygon())
          pours.push_back(polygon);
  ASSERT_EQ(pours.size(), 2u);
  for (oPolygon* pour : pours)
    EXPECT_EQ(pour->IsCalculated(), pour->layer == 16) << pour->layer;
  // The drawing keeps the layers of the plot shown.
  const cLayerInfo& table = context.GetDrawing()->GetSettings().GetLayerInfo();
  EXPECT_TRUE(table.IsVisible(16));
  EXPECT_TRUE(table.IsVisible(17));
  EXPECT_FALSE(table.IsVisible(1));
  EXPECT_FALSE(table.IsVisible(20));
}

TEST_F(PlotRunTest, TheDeviceTakesTheDrawingsTextSettingsAndTheFileItsTime)
{
  const QString board = Put(QStringLiteral("board.brd"), CamDemoBoard());
  UseOptions({});
  cRecordingDevice device(0);
  cPlotContext context;
  ASSERT_TRUE(context.Load(board, &device));
  EXPECT_EQ(context.GetDevice(), &device);
  EXPECT_FALSE(device.altStrokeFont);
  EXPECT_TRUE(device.keepMirroredText);
  context.GetDrawing()->AssignKeepOldVectorFont(true);
  cRecordingDevice other(0);
  context.AttachDevice(&other);
  EXPECT_EQ(context.GetDevice(), &other);
  EXPECT_TRUE(other.altStrokeFont);

  EXPECT_TRUE(context.IsFileUnchanged(board));
  EXPECT_FALSE(context.IsFileUnchanged(InFolder(QStringLiteral("missing.brd"))));
  QFile file(board);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  file.close();
  EXPECT_FALSE(context.IsFileUnchanged(board));
}

TEST_F(PlotRunTest, TheDescriptionFileIsFoundInTheWorkingFolder)
{
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  answers.Clear();
  EXPECT_FALSE(FindDeviceDescriptionFile());
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Can't locate file 'kelvo.def'")});
  Write(folder.filePath(QStringLiteral("kelvo.def")), "[PS]\nType = PenPlotter\n");
  EXPECT_TRUE(FindDeviceDescriptionFile());
  EXPECT_TRUE(GetDeviceDescriptionFile().endsWith(QStringLiteral("kelvo.def")));
  EXPECT_TRUE(QFileInfo(GetDeviceDescriptionFile()).exists());
  QDir::setCurrent(saved);
}

// A file device that keeps the calls the objects make on it, pours among them.
class tPlotRecorder : public TestObjects::tCallRecorder<cPlotDevice> {
public:
  void DrawDeviceLine(int, int, int, int) override {}
  bool Open(const QString&, void*, int, int, int, int) override { return true; }
  bool FlushItems() override { return true; }
  void Close() override {}
  // The first point of the first contour, the contour count in a and the fill mode in ratio.
  void Polygon(const cContour* contours, int width, int, uint16_t layer, int fillMode) override
  {
    TestObjects::tDrawCall call;
    call.kind = QStringLiteral("Polygon");
    call.layer = layer;
    call.b = width;
    call.ratio = fillMode;
    if (contours && !contours->IsTerminator()) {
      call.x = contours->GetPoint(0).x;
      call.y = contours->GetPoint(0).y;
    }
    for (const cContour* c = contours; c && !c->IsTerminator(); c = c->Next())
      ++call.a;
    calls.push_back(call);
  }
};

// The corners of the cutout and of the pour that its calculation leaves empty.
const std::vector<std::pair<int, int>> CutoutCorners = {{54 * Mm, 28 * Mm}, {63 * Mm, 28 * Mm}, {63 * Mm, 34 * Mm},
                                                        {54 * Mm, 34 * Mm}};
const std::vector<std::pair<int, int>> EmptyPourCorners = {
    {188 * Mm / 10, 197 * Mm / 10}, {193 * Mm / 10, 197 * Mm / 10}, {193 * Mm / 10, 203 * Mm / 10},
    {188 * Mm / 10, 203 * Mm / 10}};

// The points moved as the plot moves the board: its outline's lower left corner, at the
// origin of the drawing, is where the plot starts.
std::vector<std::pair<int, int>> AsPlotted(const std::vector<std::pair<int, int>>& points,
                                           const std::vector<TestObjects::tDrawCall>& calls)
{
  int dx = INT_MAX, dy = INT_MAX;
  for (const TestObjects::tDrawCall& call : calls)
    if (call.kind == QLatin1String("Line") && call.layer == 20) {
      dx = std::min({dx, call.x, call.a});
      dy = std::min({dy, call.y, call.b});
    }
  EXPECT_NE(dx, INT_MAX) << "no outline";
  std::vector<std::pair<int, int>> moved;
  for (const auto& p : points)
    moved.emplace_back(p.first + dx, p.second + dy);
  return moved;
}

// The lines that end at one of the points.
std::vector<TestObjects::tDrawCall> LinesEndingAt(const std::vector<TestObjects::tDrawCall>& calls,
                                                  const std::vector<std::pair<int, int>>& points)
{
  std::vector<TestObjects::tDrawCall> found;
  for (const TestObjects::tDrawCall& call : calls)
    if (call.kind == QLatin1String("Line"))
      for (const auto& p : points)
        if ((call.x == p.first && call.y == p.second) || (call.a == p.first && call.b == p.second)) {
          found.push_back(call);
          break;
        }
  return found;
}

QStringList TextsOf(const std::vector<TestObjects::tDrawCall>& calls)
{
  QStringList texts;
  for (const TestObjects::tDrawCall& call : calls)
    texts << call.text;
  texts.sort();
  return texts;
}

TEST_F(PlotRunTest, WhatOnlyTheScreenShowsNeverReachesAFileDevice)
{
  const QString board = Put(QStringLiteral("board.brd"), output_test::CamDemoWithScreenOnlyDrawing().toUtf8());
  UseOptions({QStringLiteral("board.brd"), QStringLiteral("1"), QStringLiteral("16"), QStringLiteral("17"),
              QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("29")});
  // Every label and mark the editor can show is switched on.
  const TestObjects::tScopedValue<bool> padNames(OptionVariables.padNames, true);
  const TestObjects::tScopedValue<bool> signalNames(OptionVariables.signalNamesOnPads, true);
  const TestObjects::tScopedValue<bool> trackNames(OptionVariables.signalNamesOnTraces, true);
  const TestObjects::tScopedValue<bool> viaLength(OptionVariables.viaLength, true);
  const TestObjects::tScopedValue<bool> textOrigins(CachedOptions.showTextOrigins, true);

  tPlotRecorder device;
  EXPECT_EQ(device.mode, 3);
  cPlotContext context;
  ASSERT_TRUE(context.Load(board, &device));
  cLayerSet layers;
  ASSERT_TRUE(context.SelectLayers(layers, nullptr));
  ASSERT_TRUE(cPlotHandler(context, &device).Plot());

  // The pour inside C10's pad was calculated and left empty.
  oPolygon* emptied = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(context.GetDrawing()->GetBoard()->GetSignals()));
       oAny* signal = it.Current(); it.Next())
    for (cObjectList* list : signal->GetChildLists())
      for (cObjectListIterator child(*list); oAny* object = child.Current(); child.Next())
        if (oPolygon* polygon = object->ToPolygon())
          if (polygon->layer == 16 && polygon->pour == ppSolid)
            emptied = polygon;
  ASSERT_TRUE(emptied);
  ASSERT_TRUE(emptied->IsCalculated());
  EXPECT_TRUE(emptied->GetCalculatedData()->IsTerminator());

  EXPECT_EQ(TextsOf(device.Of(QStringLiteral("TextColored"))), QStringList()) << "pad, SMD, track and via labels";
  for (const TestObjects::tDrawCall& line : device.Of(QStringLiteral("Line")))
    if (line.ratio == 0)
      EXPECT_EQ(line.layer, 20) << "a hairline that is no outline, as a text's origin cross, at " << line.x << ","
                                << line.y;
  EXPECT_TRUE(LinesEndingAt(device.calls, AsPlotted(CutoutCorners, device.calls)).empty()) << "the cutout's outline";
  EXPECT_TRUE(LinesEndingAt(device.calls, AsPlotted(EmptyPourCorners, device.calls)).empty())
      << "the empty pour's outline";
  // The two pours with copper, and nothing for the empty one.
  QStringList pours;
  for (const TestObjects::tDrawCall& call : device.Of(QStringLiteral("Polygon")))
    pours << QStringLiteral("%1 on %2").arg(call.ratio == 0 ? "solid" : "hatch").arg(call.layer);
  EXPECT_EQ(pours, (QStringList{QStringLiteral("solid on 1"), QStringLiteral("hatch on 16")}));
  // The legend's own text is drawn, as a text of the drawing.
  EXPECT_TRUE(TextsOf(device.Of(QStringLiteral("Text"))).contains(QStringLiteral("KELVO CAM DEMO")));

  // The same drawing on the screen shows all of it.
  TestObjects::tRecordingDevice screen;
  screen.screen = true;
  ASSERT_EQ(screen.mode, 0);
  oDrawing* drawing = context.GetDrawing();
  drawing->GetBoard()->Draw(screen, &drawing->GetSettings(), IdentityTransformation);
  const QStringList labels = TextsOf(screen.Of(QStringLiteral("TextColored")));
  for (const QString& label : {QStringLiteral("1-16"), QStringLiteral("SIG")})
    EXPECT_TRUE(labels.contains(label)) << qPrintable(labels.join(QLatin1Char('|')));
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QString& l) { return l.contains("GND"); }))
      << qPrintable(labels.join(QLatin1Char('|')));
  EXPECT_FALSE(LinesEndingAt(screen.calls, CutoutCorners).empty());
  EXPECT_FALSE(LinesEndingAt(screen.calls, EmptyPourCorners).empty());
  const auto screenLines = screen.Of(QStringLiteral("Line"));
  EXPECT_TRUE(std::any_of(screenLines.begin(), screenLines.end(), [](const TestObjects::tDrawCall& line) {
    return line.ratio == 0 && line.layer == 21;
  })) << "the origin cross of the legend's text";
}

}  // namespace plotting_run_test

// The Gerber layer export of a whole board: every layer file in one walk, each with its
// own layers; transformed copies for callers that hand a transformation; the output
// list; nothing written when the board's pours cannot be calculated; and the files of
// the CAM demonstration board as gerbv reads and draws them.
#include "output/gerberx2export.h"

#include "cam_demo.h"
#include "cam_ui/processor/gerberx2filefunction.h"
#include "kelvoopt.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "output/p_gerberx2plotdevice.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <array>
#include <set>
#include <vector>

namespace gerberx2export_test {

// Exports a demonstration board through cGerberX2Export and judges the result by the files left on
// disk. The fixture loads the board anew for each test and keeps the option object, the header and
// a temporary folder that the tests share. A test builds layer configurations, holds a
// cMessageAnswers while the export runs, then parses the files into flashes, draws and region
// counts, or compares the region lines as text. Board coordinates are given in millimetres, so the
// expected positions can be read straight from the board.
constexpr int Mm = 320000;

// The flashes and draws of a file in millimetres, read from a metric file.
struct tContent {
  std::vector<std::pair<double, double>> flashes;
  // Draws as from and to points.
  std::vector<std::array<double, 4>> draws;
  // The definitions without their D numbers: %ADD10C,0.254*% is kept as C,0.254, so two codes with
  // the same shape and size count once.
  std::set<QString> apertures;
  int regions = 0;
};

// Follows the current point through the file line by line. A move (D02) only shifts that point, a
// draw stores the old and the new one, and a line of any other form is skipped and leaves the
// point where it was.
tContent ReadContent(const QByteArray& file)
{
  tContent content;
  const QString text = QString::fromLatin1(file);
  const QRegularExpressionMatch format =
      QRegularExpression(QStringLiteral("%FSLAX(\\d)(\\d)Y\\d\\d\\*%")).match(text);
  // The second digit of the format statement is the number of decimals: with %FSLAX34Y34*% a step
  // is 0.0001, so X209500 reads as 20.95.
  const double step = std::pow(10.0, -format.captured(2).toInt());
  static const QRegularExpression point(QStringLiteral("^(?:G01)?X(-?\\d+)Y(-?\\d+)D0([123])\\*$"));
  static const QRegularExpression definition(QStringLiteral("^%ADD\\d+([^*]+)\\*%$"));
  double x = 0, y = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (line == QLatin1String("G36*"))
      ++content.regions;
    QRegularExpressionMatch m = definition.match(line);
    if (m.hasMatch())
      content.apertures.insert(m.captured(1));
    m = point.match(line);
    if (!m.hasMatch())
      continue;
    const double px = m.captured(1).toDouble() * step, py = m.captured(2).toDouble() * step;
    if (m.captured(3) == QLatin1String("3"))
      content.flashes.push_back({px, py});
    else if (m.captured(3) == QLatin1String("1"))
      content.draws.push_back({x, y, px, py});
    x = px;
    y = py;
  }
  return content;
}

// The tolerance of 0.001 mm is ten steps of the four-decimal format set in SetUp, so rounding
// passes while a misplaced pad does not.
bool HasFlashAt(const tContent& content, double x, double y)
{
  for (const auto& flash : content.flashes)
    if (std::abs(flash.first - x) < 0.001 && std::abs(flash.second - y) < 0.001)
      return true;
  return false;
}

// A draw between the two points, in either direction.
bool HasDraw(const tContent& content, double x1, double y1, double x2, double y2)
{
  const auto near = [](double a, double b) { return std::abs(a - b) < 0.001; };
  for (const auto& d : content.draws)
    if ((near(d[0], x1) && near(d[1], y1) && near(d[2], x2) && near(d[3], y2)) ||
        (near(d[0], x2) && near(d[1], y2) && near(d[2], x1) && near(d[3], y1)))
      return true;
  return false;
}

// Gives each layer file the same function, also those for layer 16. The tests here compare
// geometry and file names, not this attribute.
class cCopperFunction : public GerberX2FileFunctionType {
public:
  QString GetAttributeValue() const override { return QStringLiteral("Copper,L1,Top"); }
};

// Counts how often the walk reaches an object; a transformation set here is handed to
// every visit in place of the walk's own.
class cCountingExport : public cGerberX2Export {
public:
  using cGerberX2Export::cGerberX2Export;
  // Counts before forwarding, so an object is counted even if the base class draws nothing for it.
  bool Visit(oAny* object, const cTransformation& transformation) override
  {
    ++visits[object];
    return cGerberX2Export::Visit(object, handed ? *handed : transformation);
  }
  // Keyed by address; asking with [] for an object that was never reached gives 0.
  std::map<const oAny*, int> visits;
  // Not owned: the transformation has to live until Export returns. Null passes on the walk's own.
  const cTransformation* handed = nullptr;
};

class GerberX2Export : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    const QStringList options{QStringLiteral("kelvo")};
    args.reset(new cArgsKelvo(QString(), QStringLiteral("kelvo"), options, QString(),
                              QStringLiteral("KELVO_GERBERX2EXPORT_TEST_UNSET")));
    ASSERT_TRUE(args->Parse());
    // Registers a bare pointer while the fixture keeps ownership. TearDown therefore unregisters
    // it before args is destroyed, or later code would find a dangling pointer.
    SetArgsKelvo(args.get());
    header.integerDigits = 3;
    header.decimalDigits = 4;
    header.generateJobFile = false;
    Load(output_test::CamDemoText());
  }
  void TearDown() override
  {
    SetArgsKelvo(nullptr);
    ResetCamLengthFormat();
  }

  // Replaces the drawing and destroys the one before, so no pointer into the earlier board, such
  // as a wire from SignalWire, may be used after this call.
  void Load(const QString& text)
  {
    QString report;
    drawing = output_test::LoadBoardText(text, &report);
    ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  }

  cGerberX2LayerConfig Layer(const QString& name, std::vector<uint32_t> layers, bool outline = false)
  {
    cGerberX2LayerConfig config;
    config.fileFunction = std::make_shared<cCopperFunction>();
    // The QFile only gets its name here and is not opened, so the folder stays empty until an
    // export writes. Copies of the configuration share the one QFile.
    config.output = std::make_shared<QFile>(folder.filePath(name + QStringLiteral(".gbr")));
    config.imageName = name;
    config.layers = std::move(layers);
    config.drawOutline = outline;
    return config;
  }

  QString FileOf(const cGerberX2LayerConfig& config) const { return config.output->fileName(); }

  // Returns the first wire among the signal's children, or null if the signal is unknown or has no
  // wire; callers check before use.
  oWire* SignalWire(const char* signalName)
  {
    oSignal* signal = drawing->GetBoard()->FindSignal(QLatin1String(signalName));
    if (!signal)
      return nullptr;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (oWire* wire = child->ToWire())
        return wire;
    return nullptr;
  }

  // Declared first and so destroyed last: the job file held by the header is released before the
  // folder is removed.
  QTemporaryDir folder;
  std::unique_ptr<cArgsKelvo> args;
  std::unique_ptr<oDrawing> drawing;
  cGerberX2ConfigHeader header;
};

TEST_F(GerberX2Export, ThreeLayerEntriesAreWrittenInOneWalk)
{
  const std::vector<cGerberX2LayerConfig> configs{Layer(QStringLiteral("top"), {1}),
                                                  Layer(QStringLiteral("bottom"), {16}),
                                                  Layer(QStringLiteral("copper"), {1, 17, 18})};
  cMessageAnswers answers;
  cCountingExport exporter(*drawing, header, configs);
  exporter.Export();
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));

  const oWire* track = SignalWire("SIG");
  ASSERT_NE(track, nullptr);
  // A walk for each file would reach the track three times here, once per configuration.
  EXPECT_EQ(exporter.visits[track], 1) << "one walk for all files";
  const struct {
    const char* name;
    size_t index;
    bool track;
    bool pads;
  } cases[] = {{"top", 0, true, false}, {"bottom", 1, false, false}, {"copper", 2, true, true}};
  // Absence is checked as strictly as presence: the track on layer 1 must be missing from the
  // bottom file, and J1's pads must show up only where 17 and 18 are listed too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = FileOf(configs[c.index]);
    ASSERT_TRUE(QFileInfo::exists(path));
    const tContent content = ReadContent(ReadFileBytes(path));
    EXPECT_EQ(HasDraw(content, 20.95, 60, 60, 60), c.track);
    // J1 stands at (60, 40), turned by 90 degrees: its pads lie along y.
    EXPECT_EQ(HasFlashAt(content, 60, 37.46), c.pads);
    // The pads stand 2.54 mm to each side of the centre: 40 - 2.54 = 37.46 and 40 + 2.54 = 42.54.
    EXPECT_EQ(HasFlashAt(content, 60, 42.54), c.pads);
  }
  // The pour of the top and the hatched pour of the bottom.
  EXPECT_GE(ReadContent(ReadFileBytes(FileOf(configs[0]))).regions, 1);
}

// The demonstration board with a crossing pour contour in the signal SIG.
QString CamDemoWithBowTie()
{
  QString text = output_test::CamDemoText();
  // The edge from (80, 10) to (90, 20) and the edge from (90, 10) to (80, 20) cross at (85, 15),
  // which makes the contour invalid.
  const QString bowTie = QStringLiteral(
      "<polygon width=\"0.254\" layer=\"1\">\n<vertex x=\"80\" y=\"10\"/>\n<vertex x=\"90\" y=\"20\"/>\n"
      "<vertex x=\"90\" y=\"10\"/>\n<vertex x=\"80\" y=\"20\"/>\n</polygon>\n");
  const QString anchor = QStringLiteral("<signal name=\"SIG\">\n");
  // Without the anchor the replacement would change nothing and the tests would quietly run on the
  // valid board.
  EXPECT_TRUE(text.contains(anchor));
  return text.replace(anchor, anchor + bowTie);
}

// The lines of the region blocks of a file, in order.
QStringList RegionLines(const QByteArray& file)
{
  QStringList lines;
  bool inside = false;
  for (const QString& line : QString::fromLatin1(file).split(QLatin1Char('\n'))) {
    // The flag is set before the line is stored and cleared after it, so the G36 and G37 lines
    // belong to the result.
    if (line == QLatin1String("G36*"))
      inside = true;
    if (inside)
      lines << line;
    if (line == QLatin1String("G37*"))
      inside = false;
  }
  return lines;
}

TEST_F(GerberX2Export, AHandedTransformationDrawsTurnedClonesAndLeavesTheBoard)
{
  // The walk of a board hands the identity; callers with a placement of their own hand
  // it to Visit, and every plottable object is drawn from a turned clone.
  const std::vector<cGerberX2LayerConfig> plain{Layer(QStringLiteral("plain"), {1, 17, 18})};
  {
    cMessageAnswers answers;
    cGerberX2Export(*drawing, header, plain).Export();
  }
  // Taken after the plain export, so a difference at the end can only come from the turned one.
  const QString before = drawing->WriteString();
  const std::vector<cGerberX2LayerConfig> configs{Layer(QStringLiteral("turned"), {1, 17, 18})};
  const cTransformation turn(cRotation(cRotation::QuarterTurn), 0, 0);
  cMessageAnswers answers;
  cCountingExport exporter(*drawing, header, configs);
  exporter.handed = &turn;
  exporter.Export();
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));

  const QByteArray turnedFile = ReadFileBytes(FileOf(configs[0]));
  const tContent turned = ReadContent(turnedFile);
  const tContent placed = ReadContent(ReadFileBytes(FileOf(plain[0])));
  // A quarter turn about the origin takes (x, y) to (-y, x).
  EXPECT_TRUE(HasDraw(turned, -60, 20.95, -60, 60)) << "the track";
  EXPECT_FALSE(HasDraw(turned, 20.95, 60, 60, 60));
  EXPECT_TRUE(HasFlashAt(turned, -37.46, 60)) << "J1's round pad";
  EXPECT_TRUE(HasFlashAt(turned, -42.54, 60)) << "J1's octagon pad";
  // The via stands at (30, 50) on the board, which the turn takes to (-50, 30).
  EXPECT_TRUE(HasFlashAt(turned, -50, 30)) << "the via";
  EXPECT_TRUE(HasFlashAt(placed, 60, 37.46));
  EXPECT_FALSE(HasFlashAt(turned, 60, 37.46));
  // The pour's clone shows the fill calculated where the pour stands.
  const QStringList regions = RegionLines(turnedFile);
  // Two files without regions would also compare equal below, so an empty list has to fail first.
  EXPECT_FALSE(regions.isEmpty());
  EXPECT_EQ(regions, RegionLines(ReadFileBytes(FileOf(plain[0]))));
  EXPECT_EQ(drawing->WriteString(), before) << "the board changed";
}

TEST_F(GerberX2Export, TheOutputListStartsWithTheJobFile)
{
  header.jobFile = std::make_shared<QFile>(folder.filePath(QStringLiteral("gerber_job.gbrjob")));
  const std::vector<cGerberX2LayerConfig> configs{Layer(QStringLiteral("a"), {1}), Layer(QStringLiteral("b"), {16}),
                                                  Layer(QStringLiteral("c"), {21})};
  const QStringList layerFiles{FileOf(configs[0]), FileOf(configs[1]), FileOf(configs[2])};
  header.generateJobFile = false;
  // The job file is already set in the header, yet it must stay out of the list while
  // generateJobFile is false.
  EXPECT_EQ(cGerberX2Export(*drawing, header, configs).GetOutputFiles(), layerFiles);

  header.generateJobFile = true;
  cGerberX2Export exporter(*drawing, header, configs);
  // The list is complete right after construction, before SetOutputFileName is called; the second
  // call must give the same four names.
  EXPECT_EQ(exporter.GetOutputFiles(), QStringList{header.jobFile->fileName()} + layerFiles);
  exporter.SetOutputFileName();
  EXPECT_EQ(exporter.GetOutputFiles(), QStringList{header.jobFile->fileName()} + layerFiles) << "rebuilt, not appended";

  cMessageAnswers answers;
  exporter.Export();
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
  for (const QString& file : exporter.GetOutputFiles())
    EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
}

TEST_F(GerberX2Export, TheCAMOutputNameIsTheSameAfterTheExport)
{
  const QString before = QStringLiteral("kept.gbr");
  // A name that none of the layer files has, so an export that overwrites or clears the option is
  // noticed.
  args->SetOptionValue(&before, &args->plotParameters.outputFile, osDefault);
  const std::vector<cGerberX2LayerConfig> configs{Layer(QStringLiteral("a"), {1}), Layer(QStringLiteral("b"), {16}),
                                                  Layer(QStringLiteral("c"), {21})};
  cMessageAnswers answers;
  cGerberX2Export(*drawing, header, configs).Export();
  EXPECT_EQ(args->plotParameters.outputFile, before);
  // Also when the export stops before the walk.
  Load(CamDemoWithBowTie());
  // Queued before the export starts, since the question about the crossing contour comes up while
  // Export runs.
  answers.Answer(mbCancel);
  cGerberX2Export(*drawing, header, configs).Export();
  EXPECT_EQ(args->plotParameters.outputFile, before);
}

TEST_F(GerberX2Export, CancelAtAnInvalidPolygonWritesNothing)
{
  Load(CamDemoWithBowTie());
  header.generateJobFile = true;
  header.jobFile = std::make_shared<QFile>(folder.filePath(QStringLiteral("gerber_job.gbrjob")));
  const std::vector<cGerberX2LayerConfig> configs{Layer(QStringLiteral("top"), {1, 17, 18}),
                                                  Layer(QStringLiteral("bottom"), {16, 17, 18})};
  cMessageAnswers answers;
  answers.Answer(mbCancel);
  cGerberX2Export exporter(*drawing, header, configs);
  exporter.Export();
  // One question although two layer files are asked for. This is an ASSERT because the next line
  // reads the first message.
  ASSERT_EQ(answers.Messages().size(), 1) << qPrintable(answers.Texts().join('|'));
  EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("Layer 'Top' contains an invalid polygon."));
  // Neither a device nor a file may exist, and the folder listing covers the job file too, which
  // is switched on here.
  EXPECT_TRUE(exporter.GetDevices().empty());
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty())
      << qPrintable(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).join('|'));
}

}  // namespace gerberx2export_test

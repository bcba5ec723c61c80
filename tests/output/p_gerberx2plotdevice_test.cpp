// The Gerber X2 writer: whole files written into a temporary folder, compared with
// their creation date masked.
#include "output/p_gerberx2plotdevice.h"

#include "cam_ui/processor/gerberx2filefunction.h"
#include "files.h"
#include "geometry/contour.h"
#include "kelvoopt.h"
#include "message_answers.h"
#include "region_fixture.h"
#include "gerbv_runner.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QPointF>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace gerberx2_test {

using output_test::MakeRings;
using output_test::Square;

// Lengths are whole internal units, 320000 to a millimetre and 25.4 times that to an inch. With
// four metric decimals one device step is 32 units, so 10 mm comes out as X100000. The width 81280
// used throughout is 0.254 mm or 0.01 inch. A signed 32-bit position ends at about 6710 mm.
constexpr int Mm = 320000;
constexpr int Inch = 8128000;

// Stands in for a layer's file function with a fixed text, which appears unchanged after
// "%TF.FileFunction," in the expected headers.
class cFileFunction : public GerberX2FileFunctionType {
public:
  explicit cFileFunction(const char* text) : value(QString::fromLatin1(text)) {}
  QString GetAttributeValue() const override { return value; }
  QString value;
};

// A file that cannot be opened answers "<missing>", so that a comparison tells it from a file that
// exists and is empty.
QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray("<missing>");
  return file.readAll();
}

// The creation date differs from run to run, so it is replaced before whole files are compared.
// Only the form 2000-01-31T12:00:00Z matches; a date written in another form stays in the text and
// makes the comparison fail. Going through Latin-1 and back keeps each byte as it was.
QByteArray MaskDate(QByteArray text)
{
  static const QRegularExpression date(
      QStringLiteral("CreationDate,\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"));
  return QString::fromLatin1(text).replace(date, QStringLiteral("CreationDate,<date>")).toLatin1();
}

// Inserts four separate wires end to end, the last returning to x1, y1, so that together they
// close a rectangle. A caller that adds some after the board's shape may have been worked out has
// to invalidate the shape itself.
void AddDimensionRectangle(oAny* board, int x1, int y1, int x2, int y2)
{
  const int corners[][4] = {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
  for (const auto& c : corners) {
    auto* wire = new oWire(board);
    wire->Set(c[0], c[1], c[2], c[3], 0, 20, 0);
    board->Insert(wire);
  }
}

// The attribute lines of a positive X2 file for the fixture's layer, with the date already masked.
// It matches output that has gone through MaskDate, not a raw file.
const QByteArray X2Head = "G04 KELVO Gerber X2 export*\n"
                          "%TF.Part,Single*%\n"
                          "%TF.FileFunction,Copper,L1,Top*%\n"
                          "%TF.FilePolarity,Positive*%\n"
                          "%TF.GenerationSoftware,Velmonte,KELVO,9.6.2*%\n"
                          "%TF.CreationDate,<date>*%\n";
// The part between the attributes and the apertures, for millimetres, format 3.4 and the image
// name Top, which are the fixture's defaults. A test that changes one of these has to spell out
// its own text or look for single statements.
const QByteArray Init = "G75*\n"
                        "%MOMM*%\n"
                        "%FSLAX34Y34*%\n"
                        "%LPD*%\n"
                        "%INTop*%\n"
                        "%AMOC8*\n"
                        "5,1,8,0,0,1.08239X$1,22.5*%\n"
                        "G01*\n";

// The aperture of a layer that draws nothing: defined, so that readers take the file for
// RS-274X, and selected by nothing.
const QByteArray UnusedAperture = "%ADD10C,0.254000*%\n";

// Builds the expected file of a plot without regions. Each definition ends its own line, so the
// two line feeds after it show as two empty lines: the one that opens the region block and the one
// that closes the empty block.
QByteArray X2File(const QByteArray& definitions, const QByteArray& body)
{
  return X2Head + Init + definitions + "\n\n" + body + "M02*\n";
}

// The region block and the body: after the definitions and the empty line that opens
// the block come the regions (none, or G36/G37 groups and polarity changes), one line
// feed, and the body up to "M02*".
void SplitFile(const QByteArray& file, QList<QByteArray>& regions, QByteArray& body)
{
  // Both results get a value before anything is parsed. A file of unexpected layout leaves through
  // one of the early returns with the body "<no body>", which equals no real body and shows up in
  // the failing comparison.
  regions.clear();
  body = "<no body>";
  const QList<QByteArray> lines = file.split('\n');
  // G01* is the last line of the header in the X2 and the RS-274X forms alike, so the search for
  // the definitions can start there whatever the output type.
  int i = lines.indexOf("G01*");
  if (i < 0)
    return;
  ++i;
  while (i < lines.size() && lines[i].startsWith("%ADD"))
    ++i;
  if (i >= lines.size() || !lines[i].isEmpty())
    return;
  ++i;
  // Inside G36 and G37 every line belongs to the block, coordinates included. Outside, only the
  // polarity changes do, so the first other line, such as D10*, ends it. A G36 that follows an
  // aperture selection, as for a turned rectangle, therefore stays in the body.
  bool inRegion = false;
  while (i < lines.size()) {
    const QByteArray& line = lines[i];
    if (line == "G36*")
      inRegion = true;
    else if (line == "G37*")
      inRegion = false;
    else if (!inRegion && line != "%LPC*%" && line != "%LPD*%")
      break;
    regions << line;
    ++i;
  }
  // With regions present, the line feed before the body is the one that ends the last G37* or
  // %LPD*% line, so no empty line is left to skip. Without regions the same line feed appears as a
  // second empty line, which must be there and is stepped over.
  if (regions.isEmpty()) {
    if (i >= lines.size() || !lines[i].isEmpty())
      return;
    ++i;
  }
  QList<QByteArray> rest = lines.mid(i);
  const int end = rest.lastIndexOf("M02*");
  if (end < 0)
    return;
  // The "<no body>" marker is cleared only now that the closing M02* has been found. The body is
  // joined again with a line feed after each line, so an empty body is an empty string and a full
  // one ends in a line feed, without M02* itself.
  body.clear();
  for (int k = 0; k < end; ++k)
    body += rest[k] + "\n";
}

QByteArray Body(const QByteArray& file)
{
  QList<QByteArray> regions;
  QByteArray body;
  SplitFile(file, regions, body);
  return body;
}

// Answers the G36, G37 and polarity lines along with the coordinates. The list is empty for a file
// without regions, but also for one whose header was not recognised, so a test that relies on it
// should expect some content.
QList<QByteArray> RegionLines(const QByteArray& file)
{
  QList<QByteArray> regions;
  QByteArray body;
  SplitFile(file, regions, body);
  return regions;
}

// The device positions of the moves and draws of a body.
QSet<QPair<long long, long long>> StrokePoints(const QByteArray& body, bool negateX = false)
{
  // Flashes, written with D03, do not match. The result is a set, so the order of strokes, their
  // direction and repeated points are lost: two bodies compare equal when they touch the same
  // positions. With negateX the points are mirrored about the Y axis, which lets a mirrored plot
  // be compared with a plain one.
  static const QRegularExpression point(QStringLiteral("^X(-?\\d+)Y(-?\\d+)D0[12]\\*$"));
  QSet<QPair<long long, long long>> points;
  for (const QByteArray& line : body.split('\n')) {
    const QRegularExpressionMatch m = point.match(QString::fromLatin1(line));
    if (m.hasMatch())
      points.insert(
          {negateX ? -m.captured(1).toLongLong() : m.captured(1).toLongLong(), m.captured(2).toLongLong()});
  }
  return points;
}

// Supplies a drawing, a header setup and a layer that the tests alter before they make a device.
// Each test gets a fresh fixture and folder, but within one test the changes stay from case to
// case unless the loop sets them again.
class GerberX2Device : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    // The options set the program's plot output to keep.cmp. The device swaps that name for its
    // temporary body file while it works, and several tests check that keep.cmp is back
    // afterwards.
    UseOptions({QStringLiteral("-okeep.cmp")});
    drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
    header.integerDigits = 3;
    header.decimalDigits = 4;
    // The subfolder out is not created here. Tests that go straight to Plot leave that to the
    // device; tests that need an earlier file at this place make the folder first.
    layer.output = std::make_shared<QFile>(folder.filePath(QStringLiteral("out/top.gbr")));
    layer.imageName = QStringLiteral("Top");
    layer.fileFunction = std::make_shared<cFileFunction>("Copper,L1,Top");
  }
  void TearDown() override
  {
    // The global pointer leads to the object that args owns. It is cleared here because the
    // fixture's members are destroyed after TearDown, and the pointer would otherwise dangle until
    // the next test sets it.
    SetArgsKelvo(nullptr);
    ResetCamLengthFormat();
  }
  void UseOptions(QStringList options)
  {
    // The program name goes in front as the first argument, as on a command line. The object is
    // parsed before it is made the global one, and it stays owned by the fixture.
    options.prepend(QStringLiteral("kelvo"));
    args.reset(new cArgsKelvo(QString(), QStringLiteral("kelvo"), options, QString(),
                              QStringLiteral("KELVO_GERBER_TEST_UNSET")));
    ASSERT_TRUE(args->Parse());
    SetArgsKelvo(args.get());
  }
  // Draws, finishes and answers the file with its date masked; no message may appear.
  QByteArray Plot(const std::function<void(GerberX2PlotDevice&)>& draw)
  {
    // Declared before the device, so it outlives it and also collects messages shown while the
    // device is finished or destroyed. The inner block makes sure the device is gone before the
    // file is read back.
    cMessageAnswers answers;
    {
      GerberX2PlotDevice device(drawing, header, layer);
      EXPECT_TRUE(device.IsReady());
      draw(device);
      device.Finish();
    }
    EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
    return MaskDate(ReadAll(layer.output->fileName()));
  }

  QTemporaryDir folder;
  std::unique_ptr<cArgsKelvo> args;
  oDrawing drawing;
  cGerberX2ConfigHeader header;
  cGerberX2LayerConfig layer;
};

// ---------------------------------------------------------------------------------
// Header

TEST_F(GerberX2Device, WritesTheHeaderOfEachOutputType)
{
  // The plot draws nothing, so each expected text is header, unused aperture and end. Two rules
  // show: the image polarity statement, IPPOS or IPNEG, belongs to the RS-274X forms and not to
  // X2, and plain RS-274X carries no attributes even when they are asked for. The aperture's size
  // follows the unit: 0.254 in millimetres, 0.01 in inches.
  const struct {
    const char* name;
    int outputType;
    int unit;
    int integer, decimal;
    int negative;
    bool attributes;
    QByteArray expected;
  } cases[] = {
      {"X2, millimetres, positive", cGerberX2ConfigHeader::X2, cGerberX2ConfigHeader::Metric, 3, 4, 0, true,
       X2Head + Init + UnusedAperture + "\n\nM02*\n"},
      {"RS-274X, negative", cGerberX2ConfigHeader::RS274X, cGerberX2ConfigHeader::Metric, 3, 4, 1, true,
       "G04 KELVO Gerber RS-274X export*\n"
       "G75*\n%MOMM*%\n%FSLAX34Y34*%\n%LPD*%\n%INTop*%\n%IPNEG*%\n%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*%\nG01*"
       "\n%ADD10C,0.254000*%\n"
       "\n\nM02*\n"},
      {"RS-274X with the attributes as comments, inches", cGerberX2ConfigHeader::RS274X_X2COMMENTS,
       cGerberX2ConfigHeader::Imperial, 2, 6, 0, true,
       "G04 KELVO Gerber RS-274X export*\n"
       "G04 #@! %TF.Part,Single*\n"
       "G04 #@! %TF.FileFunction,Copper,L1,Top*\n"
       "G04 #@! %TF.FilePolarity,Positive*\n"
       "G04 #@! %TF.GenerationSoftware,Velmonte,KELVO,9.6.2*\n"
       "G04 #@! %TF.CreationDate,<date>*\n"
       "G75*\n%MOIN*%\n%FSLAX26Y26*%\n%LPD*%\n%INTop*%\n%IPPOS*%\n%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*%\nG01*"
       "\n%ADD10C,0.010000*%\n"
       "\n\nM02*\n"},
      {"X2 without attributes, negative", cGerberX2ConfigHeader::X2, cGerberX2ConfigHeader::Metric, 4, 5, 1,
       false,
       "G04 KELVO Gerber X2 export*\n"
       "G75*\n%MOMM*%\n%FSLAX45Y45*%\n%LPD*%\n%INTop*%\n%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*%\nG01*\n"
       "%ADD10C,0.254000*%\n\n\nM02*\n"},
  };
  // Every setting the table varies is assigned in each round, so the cases do not depend on their
  // order.
  for (const auto& c : cases) {
    header.outputType = c.outputType;
    header.unit = c.unit;
    header.integerDigits = uint8_t(c.integer);
    header.decimalDigits = uint8_t(c.decimal);
    header.exportFileAttributes = c.attributes;
    layer.negative = c.negative;
    EXPECT_EQ(Plot([](GerberX2PlotDevice&) {}), c.expected) << c.name;
  }
}

TEST_F(GerberX2Device, WritesEveryPartAndThePolarityAttributes)
{
  const struct {
    int part;
    const char* text;
    int negative;
    bool fileFunction;
    QByteArray attributes;
  } cases[] = {
      {cGerberX2ConfigHeader::PartArray, "", 1, true,
       "%TF.Part,Array*%\n%TF.FileFunction,Copper,L1,Top*%\n%TF.FilePolarity,Negative*%\n"},
      {cGerberX2ConfigHeader::PartFabricationPanel, "", 0, false,
       "%TF.Part,FabricationPanel*%\n%TF.FilePolarity,Positive*%\n"},
      {cGerberX2ConfigHeader::PartCoupon, "", 0, false, "%TF.Part,Coupon*%\n%TF.FilePolarity,Positive*%\n"},
      {cGerberX2ConfigHeader::PartOther, "Test strip", 0, false,
       "%TF.Part,Other,Test strip*%\n%TF.FilePolarity,Positive*%\n"},
  };
  for (const auto& c : cases) {
    header.part = c.part;
    header.partText = QString::fromLatin1(c.text);
    layer.negative = c.negative;
    // The reset lasts for all later rounds, as nothing puts the file function back. The case that
    // expects a FileFunction line therefore has to stay first in the table.
    if (!c.fileFunction)
      layer.fileFunction.reset();
    const QByteArray file = Plot([](GerberX2PlotDevice&) {});
    EXPECT_EQ(file, "G04 KELVO Gerber X2 export*\n" + c.attributes +
                        "%TF.GenerationSoftware,Velmonte,KELVO,9.6.2*%\n%TF.CreationDate,<date>*%\n" + Init +
                        UnusedAperture + "\n\nM02*\n")
        << c.text;
  }
}

TEST_F(GerberX2Device, KeepsTheImageNameLiterallyWithoutStatementEnds)
{
  // The name holds a backslash followed by the letter n, not a line feed, and ends in an asterisk
  // and a percent sign. The first two characters must come through untouched. The last two would
  // end the statement early and are dropped: the asterisk and percent sign in the expected line
  // are the statement's own, otherwise the line would end in them twice.
  layer.imageName = QStringLiteral("A\\nB*%");
  const QByteArray file = Plot([](GerberX2PlotDevice&) {});
  EXPECT_TRUE(file.contains("\n%INA\\nB*%\n")) << file.constData();
}

// A layer the job gives no name (the shipped jobs' profile) is named after its file: an
// empty "%IN*%" left readers without the name every other layer carries.
TEST_F(GerberX2Device, NamesAnUnnamedImageAfterItsFile)
{
  // The lower-case top comes from the output top.gbr without its suffix; the fixture's own image
  // name is Top, so the two cannot be mistaken for each other.
  layer.imageName.clear();
  const QByteArray file = Plot([](GerberX2PlotDevice&) {});
  EXPECT_TRUE(file.contains("\n%INtop*%\n")) << file.constData();
  EXPECT_FALSE(file.contains("%IN*%")) << file.constData();
}

TEST_F(GerberX2Device, IsMadeAsAFileDeviceNotAScreen)
{
  const GerberX2PlotDevice device(drawing, header, layer);
  EXPECT_EQ(device.mode, 3);
  EXPECT_FALSE(device.IsScreenMode());
}

TEST_F(GerberX2Device, ReportsInvalidDigitsAndGoesOn)
{
  // The two numbers are checked independently, so 9.9 gives two messages. The cases mark the
  // edges: 0 and 6 integer digits pass and 7 does not; 4 and 6 decimals pass, 3 and 7 do not. The
  // message comes from the constructor, and the device is ready all the same.
  const struct {
    int integer, decimal;
    int reports;
  } cases[] = {{7, 4, 1}, {3, 3, 1}, {3, 7, 1}, {9, 9, 2}, {6, 6, 0}, {0, 4, 0}};
  for (const auto& c : cases) {
    header.integerDigits = uint8_t(c.integer);
    header.decimalDigits = uint8_t(c.decimal);
    cMessageAnswers answers;
    GerberX2PlotDevice device(drawing, header, layer);
    EXPECT_TRUE(device.IsReady());
    EXPECT_EQ(answers.Messages().size(), c.reports) << c.integer << " " << c.decimal;
    for (const QString& text : answers.Texts())
      EXPECT_TRUE(text.contains(QStringLiteral("p_gerberx2plotdevice"))) << qPrintable(text);
  }
}

// ---------------------------------------------------------------------------------
// Body

TEST_F(GerberX2Device, DrawsTracksFromWhereThePenStands)
{
  const QByteArray track = "%ADD10C,0.254000*%\n";
  // Each case compares the complete file, so the table fixes aperture numbers, their order and the
  // choice of moves. A position in the drawing divided by 32 gives the coordinate: 10 mm is
  // 3200000 units, hence X100000.
  const struct {
    const char* name;
    std::function<void(GerberX2PlotDevice&)> draw;
    QByteArray definitions;
    // A rotation counts 4096 steps to the full turn: 512 is 45 degrees, which turns the octagon's
    // 22.5 into 67.5, and 1024 is 90 degrees, which swaps the sides of a 2 by 1 rectangle into
    // R,1X2. Such pads remain single flashes; other angles are covered by the next test.
    QByteArray body;
  } cases[] = {
      {"one track", [](GerberX2PlotDevice& d) { d.Line(0, 0, 10 * Mm, 0, 81280, 1); }, track,
       "D10*\nX0Y0D02*\nX100000Y0D01*\n"},
      {"a track from the end of the last",
       [](GerberX2PlotDevice& d) {
         // The pen stands at 10 mm, 0 after the first track. The second starts exactly there, so
         // it needs no D02 move.
         d.Line(0, 0, 10 * Mm, 0, 81280, 1);
         d.Line(10 * Mm, 0, 10 * Mm, 5 * Mm, 81280, 1);
       },
       track, "D10*\nX0Y0D02*\nX100000Y0D01*\nX100000Y50000D01*\n"},
      {"a track that ends there is drawn backwards",
       [](GerberX2PlotDevice& d) {
         // Here the second track's far end is where the pen stands, so the device draws from there
         // to 20 mm and again saves the move.
         d.Line(0, 0, 10 * Mm, 0, 81280, 1);
         d.Line(20 * Mm, 0, 10 * Mm, 0, 81280, 1);
       },
       track, "D10*\nX0Y0D02*\nX100000Y0D01*\nX200000Y0D01*\n"},
      {"a far track starts at its nearer end",
       [](GerberX2PlotDevice& d) {
         // Neither end touches the pen at 10 mm. The end at 12 mm is 2 mm away and the one at 30
         // mm is 20 mm away, so the move goes to 12 mm although the caller named 30 mm first.
         d.Line(0, 0, 10 * Mm, 0, 81280, 1);
         d.Line(30 * Mm, 0, 12 * Mm, 0, 81280, 1);
       },
       track, "D10*\nX0Y0D02*\nX100000Y0D01*\nX120000Y0D02*\nX300000Y0D01*\n"},
      {"a line and a dot of one diameter: two names",
       [](GerberX2PlotDevice& d) {
         // A width used for drawing and the same diameter used for a flash are kept as two
         // apertures, although both definitions read C,0.254000.
         d.Line(0, 0, Mm, 0, 81280, 1);
         d.Dot(2 * Mm, Mm, 81280, 1);
       },
       track + "%ADD11C,0.254000*%\n", "D10*\nX0Y0D02*\nX10000Y0D01*\nD11*\nX20000Y10000D03*\n"},
      {"a line of no length is a dot", [](GerberX2PlotDevice& d) { d.Line(Mm, Mm, Mm, Mm, 81280, 1); },
       "%ADD10C,0.254000*%\n", "D10*\nX10000Y10000D03*\n"},
      {"a line of no length and width is nothing",
       [](GerberX2PlotDevice& d) { d.Line(Mm, Mm, Mm, Mm, 0, 1); }, UnusedAperture, ""},
      {"octagon", [](GerberX2PlotDevice& d) { d.Octagon(0, 0, 480000, 1, cRotation()); },
       "%ADD10P,1.623585X8X22.500000*%\n", "D10*\nX0Y0D03*\n"},
      {"octagon at 45 degrees", [](GerberX2PlotDevice& d) { d.Octagon(Mm, 0, 480000, 1, cRotation(512)); },
       "%ADD10P,1.623585X8X67.500000*%\n", "D10*\nX10000Y0D03*\n"},
      {"square pad", [](GerberX2PlotDevice& d) { d.Rectangle(0, 0, Mm, Mm, 1, 0, cRotation(1024)); },
       "%ADD10R,1.000000X1.000000*%\n", "D10*\nX0Y0D03*\n"},
      {"rectangle pad turned by 90 degrees",
       [](GerberX2PlotDevice& d) { d.Rectangle(0, 0, 2 * Mm, Mm, 1, 0, cRotation(1024)); },
       "%ADD10R,1.000000X2.000000*%\n", "D10*\nX0Y0D03*\n"},
      {"round rectangle of full roundness is a disc",
       [](GerberX2PlotDevice& d) { d.Rectangle(0, 0, Mm, Mm, 1, 100, cRotation()); }, "%ADD10C,1.000000*%\n",
       "D10*\nX0Y0D03*\n"},
      {"filled disc", [](GerberX2PlotDevice& d) { d.Pie(0, 0, Mm, 1); }, "%ADD10C,1.000000*%\n",
       "D10*\nX0Y0D03*\n"},
      {"shared apertures keep their first names",
       [](GerberX2PlotDevice& d) {
         // The disc comes back after another shape has been used. It must select D10 again instead
         // of defining a third aperture. The octagon's size is given across its flats while the P
         // aperture takes the diameter across the corners, so 1 mm becomes 1.082390, and the 1.5
         // mm one above 1.623585.
         d.Pie(0, 0, Mm, 1);
         d.Octagon(0, 0, Mm, 1, cRotation());
         d.Pie(Mm, 0, Mm, 1);
       },
       "%ADD10C,1.000000*%\n%ADD11P,1.082390X8X22.500000*%\n",
       "D10*\nX0Y0D03*\nD11*\nX0Y0D03*\nD10*\nX10000Y0D03*\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Plot(c.draw), X2File(c.definitions, c.body)) << c.name;
}

TEST_F(GerberX2Device, FillsATurnedRectangleAsAnArea)
{
  // 341 steps of 4096 are just under 30 degrees. An R aperture is fixed to the axes, so the pad
  // cannot be flashed; its outline is written as a region within the body, after the aperture has
  // been selected.
  const QByteArray file =
      Plot([](GerberX2PlotDevice& d) { d.Rectangle(0, 0, 2 * Mm, Mm, 1, 0, cRotation(341)); });
  EXPECT_TRUE(file.contains("%ADD10R,2.000000X1.000000*%\n\n\n")) << file.constData();
  const QList<QByteArray> body = Body(file).split('\n');
  ASSERT_GE(body.size(), 8);
  EXPECT_EQ(body[0], "D10*");
  EXPECT_EQ(body[1], "G36*");
  EXPECT_TRUE(body[2].endsWith("D02*")) << body[2].constData();
  EXPECT_FALSE(file.contains("D03*")) << "the aperture is defined but never flashed";
  const int end = body.indexOf("G37*");
  ASSERT_GT(end, 5);
  // The corners of a 2 x 1 mm box turned by 30 degrees about its centre.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  // A region has to close: the last draw repeats the opening move. Cutting the four characters
  // D02* off the first line leaves its coordinates for the comparison.
  EXPECT_EQ(body[end - 1], body[2].left(body[2].size() - 4) + "D01*");
  for (int i = 2; i < end; ++i) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^X(-?\\d+)Y(-?\\d+)D0[12]\\*$"))
                                          .match(QString::fromLatin1(body[i]));
    ASSERT_TRUE(m.hasMatch()) << body[i].constData();
    const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble();
    bool corner = false;
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        // The box is 20000 by 10000 units, so a corner lies 10000 and 5000 from the centre before
        // the turn. The tolerance of 30 units absorbs the rounded angle: 341 steps fall 0.03
        // degrees short of 30, which moves a corner by about 6 units.
        const double cx = sx * 10000 * c - sy * 5000 * s, cy = sx * 10000 * s + sy * 5000 * c;
        corner = corner || (std::fabs(cx - x) < 30 && std::fabs(cy - y) < 30);
      }
    EXPECT_TRUE(corner) << body[i].constData();
  }
}

// What a body puts on the film, in device units: draws with the radius of their
// aperture and the outlines of its G36/G37 regions.
struct tFilm {
  // One D01 draw with a round aperture: the copper is everything within radius of the segment,
  // round ends included.
  struct tStroke {
    double x1, y1, x2, y2, radius;
  };
  std::vector<tStroke> strokes;
  std::vector<std::vector<QPointF>> regions;

  // The point is projected onto the segment and the position limited to its ends. For a segment
  // from 0,0 to 10,0 and the point 13,4 the projection 1.3 becomes 1 and the distance is 5. A
  // segment of no length would divide by zero, so it is measured as the single point it is.
  static double SegmentDistance(const tStroke& s, double x, double y)
  {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((x - s.x1) * dx + (y - s.y1) * dy) / length, 0.0, 1.0) : 0;
    return std::hypot(x - (s.x1 + t * dx), y - (s.y1 + t * dy));
  }
  // Counts how many edges a ray from the point towards larger x crosses; an odd count means
  // inside. Comparing both ends with the same strict test skips level edges, which also keeps the
  // divisor from being zero, and counts a shared corner once. The repeated closing point adds an
  // edge without height that changes nothing.
  static bool Inside(const std::vector<QPointF>& ring, double x, double y)
  {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
      if ((ring[i].y() > y) != (ring[j].y() > y) &&
          x < (ring[j].x() - ring[i].x()) * (y - ring[i].y()) / (ring[j].y() - ring[i].y()) + ring[i].x())
        inside = !inside;
    return inside;
  }
  // Takes the union of strokes and regions. Polarity is not known here, so the answer holds for
  // bodies that only add copper and not for a file whose holes are cut with LPC.
  bool Covers(double x, double y) const
  {
    for (const tStroke& s : strokes)
      if (SegmentDistance(s, x, y) <= s.radius)
        return true;
    for (const auto& ring : regions)
      if (Inside(ring, x, y))
        return true;
    return false;
  }
};

// The film of a file in millimetres written with four decimals: 10000 units per mm.
tFilm ReadFilm(const QByteArray& file)
{
  // A small reader for what an arc writes: round apertures, selections, moves, draws and regions.
  // Definitions of other shapes, flashes and polarity lines are passed over. Format and unit are
  // taken as given, not read from the file.
  tFilm film;
  std::map<int, double> radii;
  static const QRegularExpression definition(QStringLiteral("^%ADD(\\d+)C,([0-9.]+)\\*%$"));
  static const QRegularExpression select(QStringLiteral("^D(\\d+)\\*$"));
  static const QRegularExpression point(QStringLiteral("^X(-?\\d+)Y(-?\\d+)D0([12])\\*$"));
  double radius = 0, x = 0, y = 0;
  bool inRegion = false;
  for (const QByteArray& bytes : file.split('\n')) {
    const QString line = QString::fromLatin1(bytes);
    QRegularExpressionMatch m = definition.match(line);
    if (m.hasMatch()) {
      // The file gives a diameter in millimetres and the film wants a radius in device units:
      // 0.254 becomes 1270.
      radii[m.captured(1).toInt()] = m.captured(2).toDouble() * 10000 / 2;
    } else if ((m = select.match(line)).hasMatch()) {
      radius = radii[m.captured(1).toInt()];
    } else if (line == QLatin1String("G36*")) {
      inRegion = true;
      film.regions.emplace_back();
    } else if (line == QLatin1String("G37*")) {
      inRegion = false;
    } else if ((m = point.match(line)).hasMatch()) {
      const double px = m.captured(1).toDouble(), py = m.captured(2).toDouble();
      // Within a region the opening move and every draw are corners of its outline and have no
      // width. Outside, a draw becomes a stroke from the last position, and a move adds nothing
      // but the new position.
      if (inRegion)
        film.regions.back().emplace_back(px, py);
      else if (m.captured(3) == QLatin1String("1"))
        film.strokes.push_back({x, y, px, py, radius});
      // The position follows moves and draws alike, in regions too, since the next draw starts
      // from wherever the last coordinate left it.
      x = px;
      y = py;
    }
  }
  return film;
}

// A flat-ended arc band is copper all over: no point of it lies outside every stroke
// and region; and none reaches far beyond it.
TEST_F(GerberX2Device, CoversFlatEndedArcBandsWholly)
{
  // Radius and width are in millimetres, start and sweep in radians; a negative sweep runs
  // clockwise. The wide band has its inner edge 0.5 mm from the centre.
  const struct {
    const char* what;
    double radius, width;  // mm
    double start, sweep;
  } cases[] = {
      {"quarter, thin band", 5, 0.5, 0, M_PI / 2},
      {"three quarters, turned", 5, 0.5, 0.7, 3 * M_PI / 2},
      {"clockwise", 3, 0.8, M_PI, -M_PI / 3},
      {"wide band near its centre", 2, 3, 0.2, 2.5},
      {"small arc", 0.5, 0.2, 0, M_PI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray file = Plot([&c](GerberX2PlotDevice& d) {
      d.Arc(20 * Mm, 20 * Mm, c.radius * Mm, int(c.width * Mm), c.start, c.sweep, 0, 1);
    });
    const tFilm film = ReadFilm(file);
    ASSERT_FALSE(film.strokes.empty() && film.regions.empty()) << file.constData();
    // A region's contour ends where it starts, as the format asks.
    for (const auto& ring : film.regions) {
      ASSERT_GE(ring.size(), 4u);
      EXPECT_EQ(ring.front(), ring.back());
    }
    const double cx = 200000, cy = 200000, r = c.radius * 10000, half = c.width * 10000 / 2;
    // Brings both directions to one form that counts upwards. A start of pi with a sweep of minus
    // pi/3 becomes a band from 2 pi/3 that spans pi/3.
    const double from = std::min(c.start, c.start + c.sweep), sweep = std::fabs(c.sweep);
    // One device unit inside the band's edges: the coordinates are whole units.
    int uncovered = 0, sampled = 0;
    for (int i = 0; i <= 40; ++i) {
      const double rho = r - half + 1 + (2 * half - 2) * i / 40;
      for (int k = 0; k <= 200; ++k) {
        // One unit of length along the arc is 1/rho in angle, so each end is drawn in by one unit
        // whatever the radius. With 41 radii and 201 angles each band is probed at 8241 points.
        const double angle = from + (sweep - 2 / rho) * k / 200 + 1 / rho;
        ++sampled;
        if (!film.Covers(cx + rho * std::cos(angle), cy + rho * std::sin(angle)))
          ++uncovered;
      }
    }
    EXPECT_EQ(uncovered, 0) << "of " << sampled;
    // Beyond the band by a twentieth of its width: outside, inside and past the ends.
    const double margin = c.width * 10000 / 20;
    for (int k = 0; k <= 100; ++k) {
      const double angle = from + sweep * k / 100;
      // The distance from the centre is tested for being positive because a band wider than its
      // radius allows has no inner side; a negative distance would land on the opposite side of
      // the centre.
      for (const double rho : {r + half + margin, r - half - margin})
        EXPECT_FALSE(rho > 0 && film.Covers(cx + rho * std::cos(angle), cy + rho * std::sin(angle)))
            << rho << " " << angle;
    }
    // Points on the middle line just past both ends show that the ends are flat: a round end would
    // reach half the width further. This works because no sweep in the table comes near a full
    // turn.
    for (const double angle : {from - margin / r, from + sweep + margin / r})
      EXPECT_FALSE(film.Covers(cx + r * std::cos(angle), cy + r * std::sin(angle))) << angle;
  }
}

TEST_F(GerberX2Device, WritesInchesWithSixDecimals)
{
  // With six decimals an inch is 1000000 device units, so the end at 1 by 0.5 inch is
  // X1000000Y500000, and the width of a hundredth of an inch gives C,0.010000.
  header.unit = cGerberX2ConfigHeader::Imperial;
  header.integerDigits = 2;
  header.decimalDigits = 6;
  const QByteArray file = Plot([](GerberX2PlotDevice& d) { d.Line(0, 0, Inch, Inch / 2, Inch / 100, 1); });
  EXPECT_TRUE(file.contains("%MOIN*%\n%FSLAX26Y26*%\n")) << file.constData();
  EXPECT_TRUE(file.contains("%ADD10C,0.010000*%\n\n\nD10*\nX0Y0D02*\nX1000000Y500000D01*\nM02*\n"))
      << file.constData();
}

// The format statement holds every coordinate of the file, of moves and draws, flashes
// and regions alike: the integer digits of the job, or as many as the farthest
// coordinate needs. A coordinate beyond the device's numbers writes nothing.
TEST_F(GerberX2Device, StatesACoordinateFormatThatHoldsEveryCoordinate)
{
  // The square lies across the 1000 mm mark, so its left side fits into three integer digits and
  // its right side does not. This checks that region points count towards the format as well as
  // the body's coordinates.
  const tContourList across = MakeRings({Square(995 * Mm, 0, 1005 * Mm, 10 * Mm)});
  const struct {
    const char* name;
    int unit;
    int integer, decimal;
    std::function<void(GerberX2PlotDevice&)> draw;
    // Empty when nothing may be written.
    const char* statement;
    // A complete line that the file must contain. 1500 mm times 10000 is 15000000, eight digits,
    // so 3.4 has to become 4.4; 12 inches with five decimals is 1200000, seven digits, so 1.5
    // becomes 2.5. 2200 mm in millionths is 2200000000, above the 2147483647 of a signed 32-bit
    // number, and is refused.
    const char* line;
  } cases[] = {
      {"within the format", cGerberX2ConfigHeader::Metric, 3, 4,
       [](GerberX2PlotDevice& d) { d.Line(999 * Mm, Mm, 999 * Mm, Mm, Mm, 1); }, "%FSLAX34Y34*%",
       "X9990000Y10000D03*"},
      {"a flash beyond 1000 mm", cGerberX2ConfigHeader::Metric, 3, 4,
       [](GerberX2PlotDevice& d) { d.Line(1500 * Mm, Mm, 1500 * Mm, Mm, Mm, 1); }, "%FSLAX44Y44*%",
       "X15000000Y10000D03*"},
      {"a track that ends beyond", cGerberX2ConfigHeader::Metric, 3, 4,
       [](GerberX2PlotDevice& d) { d.Line(990 * Mm, 0, 1010 * Mm, 0, 81280, 1); }, "%FSLAX44Y44*%",
       "X10100000Y0D01*"},
      {"a pour region that reaches beyond", cGerberX2ConfigHeader::Metric, 3, 4,
       [&across](GerberX2PlotDevice& d) { d.Polygon(across.get(), 81280, 0, 1, 0); }, "%FSLAX44Y44*%",
       "G36*"},
      {"below -1000 mm", cGerberX2ConfigHeader::Metric, 3, 4,
       [](GerberX2PlotDevice& d) { d.Line(-1200 * Mm, -Mm, -1200 * Mm, -Mm, Mm, 1); }, "%FSLAX44Y44*%",
       "X-12000000Y-10000D03*"},
      {"no integer digit asked", cGerberX2ConfigHeader::Metric, 0, 4,
       [](GerberX2PlotDevice& d) { d.Line(5 * Mm, 0, 5 * Mm, 0, Mm, 1); }, "%FSLAX14Y14*%", "X50000Y0D03*"},
      {"inches beyond 10", cGerberX2ConfigHeader::Imperial, 1, 5,
       [](GerberX2PlotDevice& d) { d.Line(12 * Inch, 0, 12 * Inch, 0, Mm, 1); }, "%FSLAX25Y25*%",
       "X1200000Y0D03*"},
      {"beyond 2147 mm in millionths", cGerberX2ConfigHeader::Metric, 3, 6,
       [](GerberX2PlotDevice& d) { d.Line(2200 * Mm, 0, 2200 * Mm, 0, Mm, 1); }, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    header.unit = c.unit;
    header.integerDigits = uint8_t(c.integer);
    header.decimalDigits = uint8_t(c.decimal);
    // The refused case cannot go through Plot, which treats a message as a failure. An earlier
    // file is put in place first, so that the test can tell an untouched output from one that was
    // emptied or replaced.
    if (!*c.statement) {
      ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("out"))));
      ASSERT_TRUE(WriteFileBytes(layer.output->fileName(), "earlier"));
      cMessageAnswers answers;
      {
        GerberX2PlotDevice device(drawing, header, layer);
        c.draw(device);
        device.Finish();
      }
      EXPECT_TRUE(
          answers.Contains(QStringLiteral("The Gerber output 'Top' is not written to '%1': its coordinates "
                                          "reach beyond every coordinate format of a Gerber file.")
                               .arg(layer.output->fileName())))
          << qPrintable(answers.Texts().join('|'));
      EXPECT_EQ(ReadAll(layer.output->fileName()), QByteArray("earlier"));
      continue;
    }
    const QByteArray file = Plot(c.draw);
    EXPECT_TRUE(file.contains(QByteArray("\n") + c.statement + "\n")) << file.constData();
    EXPECT_TRUE(file.contains(QByteArray("\n") + c.line + "\n")) << file.constData();
    // Every coordinate has at most the digits stated.
    const int digits = c.statement[7] - '0' + c.statement[8] - '0';
    for (const QByteArray& line : file.split('\n')) {
      if (!line.startsWith('X'))
        continue;
      const QList<QByteArray> numbers = line.mid(1).split('Y');
      ASSERT_EQ(numbers.size(), 2) << line.constData();
      EXPECT_LE(QByteArray::number(std::abs(numbers[0].toLongLong())).size(), digits) << line.constData();
      EXPECT_LE(QByteArray::number(std::abs(numbers[1].left(numbers[1].indexOf('D')).toLongLong())).size(),
                digits)
          << line.constData();
    }
  }
}

// A board that the layer's offset moves beyond the numbers of a position writes
// nothing either: its coordinates would wrap round.
TEST_F(GerberX2Device, WritesNothingOfABoardMovedBeyondTheNumbersOfItsPositions)
{
  AddDimensionRectangle(drawing.GetBoard(), 0, 0, 1000 * Mm, 10 * Mm);
  ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("out"))));
  // The farthest point is at 1000 mm. Moved by 5000 mm it reaches 6000 mm, or 1920000000 units,
  // which a 32-bit position holds. Moved by 6000 mm it would need 2240000000 units and does not
  // fit, although the offset alone does.
  for (const int32_t offset : {5000 * Mm, 6000 * Mm}) {
    SCOPED_TRACE(offset / Mm);
    layer.offsetX = offset;
    ASSERT_TRUE(WriteFileBytes(layer.output->fileName(), "earlier"));
    cMessageAnswers answers;
    {
      GerberX2PlotDevice device(drawing, header, layer);
      // A line of no length with a width is drawn as a flash, which is why the accepted case looks
      // for D03.
      device.Line(1000 * Mm, 0, 1000 * Mm, 0, Mm, 1);
      device.Finish();
    }
    if (offset == 5000 * Mm) {
      // 6000 mm still fit.
      EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
      EXPECT_TRUE(ReadAll(layer.output->fileName()).contains("\n%FSLAX44Y44*%\n"));
      EXPECT_TRUE(ReadAll(layer.output->fileName()).contains("\nX60000000Y0D03*\n"));
      continue;
    }
    EXPECT_TRUE(answers.Contains(QStringLiteral("The Gerber output 'Top' is not written")))
        << qPrintable(answers.Texts().join('|'));
    EXPECT_EQ(ReadAll(layer.output->fileName()), QByteArray("earlier"));
  }
}

TEST_F(GerberX2Device, PlacesTheLayerWithItsAdvancedOptions)
{
  // The point at 10, 5 mm shows each step. Rotation is a quarter turn that sends x, y to -y, x,
  // giving -5, 10. With both options the mirror comes first: -10, 5 is then turned into -5, -10,
  // where the other order would give 5, 10. Upside down is a half turn, and the offset is added to
  // the result.
  const struct {
    bool rotate, mirror, upsideDown;
    int offsetX, offsetY;
    const char* end;
  } cases[] = {
      {false, false, false, 0, 0, "X100000Y50000"},  {true, false, false, 0, 0, "X-50000Y100000"},
      {true, true, false, 0, 0, "X-50000Y-100000"},  {false, true, false, 0, 0, "X-100000Y50000"},
      {false, false, true, 0, 0, "X-100000Y-50000"}, {false, false, false, Mm, 2 * Mm, "X110000Y70000"},
  };
  for (const auto& c : cases) {
    layer.rotate = c.rotate;
    layer.mirror = c.mirror;
    layer.upsideDown = c.upsideDown;
    layer.offsetX = c.offsetX;
    layer.offsetY = c.offsetY;
    const QByteArray file = Plot([](GerberX2PlotDevice& d) { d.Line(0, 0, 10 * Mm, 5 * Mm, 81280, 1); });
    // The far end of the track, whichever way it was drawn.
    const QByteArray body = Body(file);
    EXPECT_TRUE(body.contains(QByteArray(c.end) + "D01*\n") || body.contains(QByteArray(c.end) + "D02*\n"))
        << c.end << "\n"
        << file.constData();
    // The track's other end is the drawing's origin, which none of the turns or mirrors move, so
    // it must appear at the offset itself: 1 and 2 mm divided by 32 units give X10000Y20000.
    EXPECT_TRUE(
        body.contains("X" + QByteArray::number(c.offsetX / 32) + "Y" + QByteArray::number(c.offsetY / 32)))
        << c.end;
  }
}

TEST_F(GerberX2Device, KeepsMirroredTextMirrored)
{
  const auto text = [](bool mirrored) {
    return [mirrored](GerberX2PlotDevice& d) {
      d.Text(2 * Mm, 10, 0, cTransformation(cRotation(mirrored ? cRotation::MirrorBit : 0), 0, 0),
             QStringLiteral("L7"), 21, 0, 3 * Mm);
    };
  };
  // A board and a library drawing must behave alike, so each gets its own drawing here, and the
  // device is made directly because Plot works with the fixture's one. Both plots go to the same
  // output file, so each body is read before the next device overwrites it.
  for (int kind : {emBoard, emLibrary}) {
    oDrawing other;
    other.InitNewDrawing(QStringLiteral("d"), kind);
    cMessageAnswers answers;
    QByteArray plain, mirrored;
    for (bool m : {false, true}) {
      GerberX2PlotDevice device(other, header, layer);
      EXPECT_TRUE(device.keepMirroredText);
      text(m)(device);
      device.Finish();
      (m ? mirrored : plain) = Body(ReadAll(layer.output->fileName()));
    }
    // Two empty sets would compare equal, so the plain text must have strokes before the mirrored
    // one is judged. The text stands at the origin, which is why negating x alone maps one onto
    // the other.
    ASSERT_FALSE(StrokePoints(plain).isEmpty());
    EXPECT_EQ(StrokePoints(mirrored), StrokePoints(plain, true)) << kind;
  }
}

TEST_F(GerberX2Device, StrokesTextWithTheDrawingsFont)
{
  QSet<QPair<long long, long long>> points[2];
  for (bool keepOld : {false, true}) {
    // The setting is made on the drawing before the device is created for it. The flag also serves
    // as the index, so points[0] holds the normal strokes and points[1] the alternative ones.
    drawing.AssignKeepOldVectorFont(keepOld);
    const QByteArray file = Plot([](GerberX2PlotDevice& d) {
      EXPECT_EQ(d.altStrokeFont, d.altStrokeFont);
      d.Text(2 * Mm, 10, 0, cTransformation(), QStringLiteral("K"), 21, 0, 3 * Mm);
    });
    points[keepOld] = StrokePoints(Body(file));
  }
  // The alternative strokes as any device draws them.
  class cStrokes : public AnyPlotDevice {
  public:
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t, uint16_t, const QBrush&) override
    {
      // Rounds to the nearest device step as the file's coordinates are rounded. Adding half a
      // step with the sign of the value before the cut-off division treats both sides of zero
      // alike: 40 units become 1 and -40 become -1.
      for (auto p : {QPair<long long, long long>(x1, y1), QPair<long long, long long>(x2, y2)})
        ends.insert({(p.first + (p.first < 0 ? -16 : 16)) / 32, (p.second + (p.second < 0 ? -16 : 16)) / 32});
    }
    QSet<QPair<long long, long long>> ends;
  };
  for (bool alternative : {false, true}) {
    cStrokes strokes;
    strokes.altStrokeFont = alternative;
    strokes.Text(2 * Mm, 10, 0, cTransformation(), QStringLiteral("K"), 21, 0, 3 * Mm);
    // First each font has to match a device that merely collects the ends of its lines, then the
    // two must differ from each other; without the second check a setting that had no effect could
    // pass.
    EXPECT_EQ(points[alternative], strokes.ends) << alternative;
  }
  EXPECT_NE(points[0], points[1]);
}

TEST_F(GerberX2Device, DrawsTheBoardOutlineAndItsCutOuts)
{
  layer.drawOutline = true;
  layer.drawCutOuts = true;
  EXPECT_EQ(Plot([](GerberX2PlotDevice&) {}), X2File(UnusedAperture, "")) << "no outline: the unused aperture alone";

  // The plot above ran while the board had no wires. With the two rectangles added the shape is
  // invalidated, so that the next plot works from the new outline and its inner rectangle.
  AddDimensionRectangle(drawing.GetBoard(), 0, 0, 10 * Mm, 5 * Mm);
  AddDimensionRectangle(drawing.GetBoard(), 2 * Mm, 2 * Mm, 3 * Mm, 3 * Mm);
  drawing.GetBoard()->GetBoardShape()->Invalidate();
  const QByteArray both = Plot([](GerberX2PlotDevice&) {});
  EXPECT_TRUE(both.contains("%ADD10C,0.254000*%\n\n\nD10*\n")) << both.constData();
  const QSet<QPair<long long, long long>> points = StrokePoints(Body(both));
  for (const auto& corner : {QPair<long long, long long>(0, 0),
                             {100000, 0},
                             {100000, 50000},
                             {0, 50000},
                             {20000, 20000},
                             {30000, 20000},
                             {30000, 30000},
                             {20000, 30000}})
    EXPECT_TRUE(points.contains(corner)) << corner.first << "," << corner.second;
  // One move for each of the two closed lines: every further edge starts where the pen stands. The
  // order of the rectangles and the corner each starts at are left open.
  EXPECT_EQ(Body(both).count("D02*"), 2);

  layer.drawCutOuts = false;
  const QSet<QPair<long long, long long>> outline = StrokePoints(Body(Plot([](GerberX2PlotDevice&) {})));
  EXPECT_EQ(outline.size(), 4);
  layer.drawOutline = false;
  layer.drawCutOuts = true;
  EXPECT_EQ(StrokePoints(Body(Plot([](GerberX2PlotDevice&) {}))).size(), 4);
}

TEST_F(GerberX2Device, SwapsTheOutputNameAndSwitchesOptimizeOff)
{
  // Switched on beforehand so that the device has something to switch off. The last checks show
  // that the option stays off after the device is gone, whereas the output name is put back.
  args->plotParameters.optimizePenMovement = true;
  cMessageAnswers answers;
  {
    GerberX2PlotDevice device(drawing, header, layer);
    ASSERT_TRUE(device.IsReady());
    // While the device is ready, the program's output name is that of its temporary body file.
    // Finish restores the name and removes the file, so the path has to be noted before that call.
    const QString body = args->plotParameters.outputFile;
    EXPECT_NE(body, QStringLiteral("keep.cmp"));
    EXPECT_TRUE(cTempFolder::Instance().Contains(body)) << qPrintable(body);
    EXPECT_FALSE(args->plotParameters.optimizePenMovement);
    EXPECT_EQ(device.GetRecorder(), nullptr);
    device.Finish();
    EXPECT_EQ(args->plotParameters.outputFile, QStringLiteral("keep.cmp"));
    EXPECT_FALSE(QFile::exists(body));
  }
  EXPECT_FALSE(args->plotParameters.optimizePenMovement);
  EXPECT_TRUE(answers.Texts().isEmpty());
}

// ---------------------------------------------------------------------------------
// Regions

TEST_F(GerberX2Device, WritesSolidPoursAsRegionsBeforeTheBody)
{
  // The rings made with false are cut-outs. The expected structures show that pours are united
  // before they are written: a hole survives only where no other pour covers it, and the pours'
  // order does not matter.
  const tContourList pour =
      MakeRings({Square(0, 0, 10 * Mm, 10 * Mm), Square(4 * Mm, 4 * Mm, 6 * Mm, 6 * Mm, false)});
  const tContourList overlapping = MakeRings({Square(8 * Mm, 0, 14 * Mm, 4 * Mm)});
  const tContourList frame =
      MakeRings({Square(0, 0, 20 * Mm, 20 * Mm), Square(5 * Mm, 5 * Mm, 15 * Mm, 15 * Mm, false)});
  const tContourList island = MakeRings({Square(8 * Mm, 8 * Mm, 12 * Mm, 12 * Mm)});
  const tContourList cover = MakeRings({Square(3 * Mm, 3 * Mm, 7 * Mm, 7 * Mm)});
  const struct {
    const char* name;
    std::vector<const cContour*> pours;
    // Regions go from the outside inwards. For an island in a hole the frame's outline is dark,
    // the hole is cut with LPC, and LPD then puts the island back; written in another order the
    // hole would erase it. The block ends in dark polarity, since the body that follows is drawn
    // with it.
    QList<QByteArray> structure; // the lines that are not coordinates
  } cases[] = {
      {"pour with a cut-out", {pour.get()}, {"G36*", "G37*", "%LPC*%", "G36*", "G37*", "%LPD*%"}},
      {"two overlapping pours",
       {pour.get(), overlapping.get()},
       {"G36*", "G37*", "%LPC*%", "G36*", "G37*", "%LPD*%"}},
      {"a pour that covers the other's hole", {pour.get(), cover.get()}, {"G36*", "G37*"}},
      {"an island in a hole",
       {island.get(), frame.get()},
       {"G36*", "G37*", "%LPC*%", "G36*", "G37*", "%LPD*%", "G36*", "G37*"}},
  };
  for (const auto& c : cases) {
    const QByteArray file = Plot([&c](GerberX2PlotDevice& d) {
      // The track gives the file a body, so the place of the regions before it can be checked
      // although the track was drawn first. It is written starting from its far end at -2 mm, the
      // end nearer to where the pen stands at the start.
      d.Line(-Mm, -Mm, -2 * Mm, -2 * Mm, 81280, 1);
      for (const cContour* p : c.pours)
        d.Polygon(p, 81280, 0, 1, 0);
    });
    const QList<QByteArray> lines = RegionLines(file);
    QList<QByteArray> structure;
    for (const QByteArray& line : lines)
      if (!line.startsWith('X'))
        structure << line;
    EXPECT_EQ(structure, c.structure) << c.name << "\n" << file.constData();
    // The block stands between the definitions and the body.
    EXPECT_TRUE(file.contains("%ADD10C,0.254000*%\n\nG36*\n")) << c.name;
    EXPECT_TRUE(Body(file).startsWith("D10*\nX-20000Y-20000D02*\nX-10000Y-10000D01*\n")) << c.name;
    // Every region starts with D02, repeats its first point with D01 and never writes
    // one position twice in a row.
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i] != "G36*")
        continue;
      ASSERT_TRUE(lines[i + 1].endsWith("D02*")) << c.name;
      const int end = lines.indexOf("G37*", i);
      EXPECT_EQ(lines[end - 1], lines[i + 1].left(lines[i + 1].size() - 4) + "D01*") << c.name;
      for (int k = i + 3; k < end - 1; ++k)
        EXPECT_NE(lines[k], lines[k - 1]) << c.name;
    }
  }
}

TEST_F(GerberX2Device, RegionsFollowThePoursArea)
{
  const tContourList pour =
      MakeRings({Square(0, 0, 10 * Mm, 10 * Mm), Square(4 * Mm, 4 * Mm, 6 * Mm, 6 * Mm, false)});
  const QByteArray file = Plot([&pour](GerberX2PlotDevice& d) { d.Polygon(pour.get(), 81280, 0, 1, 0); });
  // Outer region: the square grown by half the width less the overlap; the hole
  // shrunk by as much.
  long long box[2][4] = {{LLONG_MAX, LLONG_MAX, LLONG_MIN, LLONG_MIN},
                         {LLONG_MAX, LLONG_MAX, LLONG_MIN, LLONG_MIN}};
  // Counts up at each G36*, so the first region has index 0 and the final value is one less than
  // their number.
  int region = -1;
  for (const QByteArray& line : RegionLines(file)) {
    if (line == "G36*")
      ++region;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^X(-?\\d+)Y(-?\\d+)D0[12]\\*$")).match(QString::fromLatin1(line));
    if (!m.hasMatch())
      continue;
    ASSERT_LT(region, 2);
    long long* b = box[region];
    const long long x = m.captured(1).toLongLong(), y = m.captured(2).toLongLong();
    b[0] = std::min(b[0], x);
    b[1] = std::min(b[1], y);
    b[2] = std::max(b[2], x);
    b[3] = std::max(b[3], y);
  }
  // Exactly two regions must have been found before their boxes are read. The outline grows by
  // about 1270 units, half the 0.254 mm width, to -1270 and 101270; the hole from 40000 to 60000
  // shrinks to 41270 and 58730. The tolerance of 2 covers the fraction of a step and the rounding.
  ASSERT_EQ(region, 1);
  // 0.127 mm less three quarters of a device step.
  EXPECT_NEAR(box[0][0], -1270, 2);
  EXPECT_NEAR(box[0][3], 101270, 2);
  EXPECT_NEAR(box[1][0], 41270, 2);
  EXPECT_NEAR(box[1][2], 58730, 2);
}

// Each pour is reduced to its area as it is drawn: what becomes of its fill afterwards
// does not reach the file, whatever the pours' order and overlaps.
TEST_F(GerberX2Device, RegionsKeepThePoursAsTheyWereDrawn)
{
  std::vector<tContourList> pours;
  // A row of frames with a cut-out each, each over its neighbour, an island in each
  // cut-out and a pour larger than all of them last.
  for (int i = 0; i < 12; ++i) {
    // Frames 8 mm wide stand 7 mm apart, so neighbours share a strip of 1 mm. Each cut-out leaves
    // 1 mm around its island, more than the pen's width adds, so the islands stay separate.
    const int x = i * 7 * Mm;
    pours.push_back(MakeRings({Square(x, 0, x + 8 * Mm, 8 * Mm), Square(x + 2 * Mm, 2 * Mm, x + 6 * Mm, 6 * Mm, false)}));
    pours.push_back(MakeRings({Square(x + 3 * Mm, 3 * Mm, x + 5 * Mm, 5 * Mm)}));
  }
  pours.push_back(MakeRings({Square(-Mm, -20 * Mm, 90 * Mm, Mm)}));
  QByteArray files[2];
  for (const bool overwritten : {false, true})
    files[overwritten] = Plot([&pours, overwritten](GerberX2PlotDevice& d) {
      for (const tContourList& pour : pours) {
        // The copy lives for one round of the loop, long before the device finishes. In the second
        // plot its points are also set to zero right after it was drawn. Equal files show that the
        // device took what it needed within the call to Polygon.
        tContourList fill(CopyContourList(pour.get()));
        d.Polygon(fill.get(), 81280, 0, 1, 0);
        for (cContour* c = fill.get(); overwritten && !c->IsTerminator(); c = c->Next())
          for (int32_t k = 0; k < c->GetCount(); ++k)
            c->SetPoint(k, 0, 0);
      }
      d.Line(0, 0, Mm, Mm, 81280, 1);
    });
  EXPECT_EQ(files[1], files[0]);
  // The frames and the wide pour run together into one outline with the cut-outs as
  // holes, each with its island.
  const QList<QByteArray> lines = RegionLines(files[0]);
  // One common outline, twelve holes and twelve islands make 25 regions, and each hole has a
  // switch to clear polarity of its own.
  EXPECT_EQ(lines.count("G36*"), 1 + 12 + 12);
  EXPECT_EQ(lines.count("%LPC*%"), 12);
}

// A layer that holds only a pour draws with no aperture: the file still defines one,
// which nothing selects, so that gerbv reads it as RS-274X without a warning, and the
// regions are the same as beside a track.
TEST_F(GerberX2Device, AFileOfPourRegionsAloneDefinesAnApertureForItsReaders)
{
  // The program must be installed: without it the test fails and is not skipped.
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing";
  const tContourList pour =
      MakeRings({Square(0, 0, 10 * Mm, 10 * Mm), Square(4 * Mm, 4 * Mm, 6 * Mm, 6 * Mm, false)});
  const QByteArray alone = Plot([&pour](GerberX2PlotDevice& d) { d.Polygon(pour.get(), 81280, 0, 1, 0); });
  EXPECT_EQ(alone.count("%ADD"), 1) << alone.constData();
  EXPECT_FALSE(Body(alone).contains("D10*")) << "the aperture is selected by nothing";
  // The same pour with a track well away from it, so that the two areas do not touch and the
  // regions can be compared line by line.
  const QByteArray beside = Plot([&pour](GerberX2PlotDevice& d) {
    d.Polygon(pour.get(), 81280, 0, 1, 0);
    d.Line(30 * Mm, 0, 31 * Mm, 0, 81280, 1);
  });
  EXPECT_EQ(RegionLines(alone), RegionLines(beside));
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("alone.gbr")), alone));
  // Has gerbv read the file and write it out again as RS-274X. Its messages show how it took the
  // input, and the written copy shows that both the outline and the hole were understood.
  const QString messages = output_test::RunGerbv(gerbv, {QStringLiteral("-x"), QStringLiteral("rs274x"), QStringLiteral("-o"),
                                           folder.filePath(QStringLiteral("alone.round.gbr")),
                                           folder.filePath(QStringLiteral("alone.gbr"))});
  EXPECT_FALSE(messages.contains(QStringLiteral("RS-274D"))) << messages.toStdString();
  EXPECT_FALSE(messages.contains(QStringLiteral("Missing apertures"))) << messages.toStdString();
  // The first letter is left out so that both Warning and warning are found.
  EXPECT_FALSE(messages.contains(QStringLiteral("arning"))) << messages.toStdString();
  const QByteArray round = ReadFileBytes(folder.filePath(QStringLiteral("alone.round.gbr")));
  EXPECT_EQ(round.count("G36*"), 2) << round.constData();
}

TEST_F(GerberX2Device, StrokesPoursOfTheOldTechniqueAndHatchedPours)
{
  const tContourList pour = MakeRings({Square(0, 0, 2 * Mm, 2 * Mm)});
  for (int variant = 0; variant < 2; ++variant) {
    // The first round asks for the old technique with a solid pour, the second for the new
    // technique with a hatched one. Either is enough to have the pour drawn with the pen instead
    // of written as a region. The outline of a square alone takes four draws, so more than eight
    // means that it was filled too.
    header.keepOldTechnique = variant == 0;
    const QByteArray file = Plot([&pour, variant](GerberX2PlotDevice& d) {
      d.Polygon(pour.get(), 81280, Mm / 2, 1, variant == 0 ? 0 : 1);
    });
    EXPECT_FALSE(file.contains("G36*")) << variant;
    EXPECT_TRUE(file.contains("%ADD10C,0.254000*%\n\n\nD10*\n")) << variant;
    EXPECT_GT(Body(file).count("D01*"), 8) << variant;
  }
}

// ---------------------------------------------------------------------------------
// Failures

TEST_F(GerberX2Device, WithoutATemporaryFileItDrawsAndWritesNothing)
{
  const QString place = cTempFolder::Instance().GetRoot() + QStringLiteral("/gerberx2");
  // A plain file is about to take the name of the folder in which the device makes its temporary
  // files. A folder left by an earlier test has to go first, or the file could not be created.
  QDir(place).removeRecursively();
  {
    QFile blocker(place);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  cMessageAnswers answers;
  {
    GerberX2PlotDevice device(drawing, header, layer);
    EXPECT_FALSE(device.IsReady());
    // Drawing on a device that is not ready is allowed and has no effect: no aperture is
    // collected, and Finish neither writes the output nor adds a second message.
    device.Line(0, 0, Mm, 0, 81280, 1);
    device.Dot(0, 0, Mm, 1);
    EXPECT_EQ(device.GetApertures().GetCount(), 0);
    EXPECT_EQ(args->plotParameters.outputFile, QStringLiteral("keep.cmp"));
    device.Finish();
  }
  // Removed before the checks, so that tests run afterwards can use the folder again even when one
  // of these checks fails.
  QFile::remove(place);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral(
                                 "Could not generate temporary file for Gerber X2 output. Disk full?")});
  EXPECT_FALSE(QFile::exists(layer.output->fileName()));
  EXPECT_EQ(args->plotParameters.outputFile, QStringLiteral("keep.cmp"));
}

TEST_F(GerberX2Device, KeepsTheEarlierOutputWhenTheBodyCannotBeRead)
{
  ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("out"))));
  {
    QFile earlier(layer.output->fileName());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
  }
  cMessageAnswers answers;
  {
    GerberX2PlotDevice device(drawing, header, layer);
    ASSERT_TRUE(device.IsReady());
    device.Line(0, 0, Mm, 0, 81280, 1);
    // The body's name now leads to a folder.
    const QString body = args->plotParameters.outputFile;
    ASSERT_TRUE(QFile::remove(body));
    ASSERT_TRUE(QDir().mkpath(body + QStringLiteral("/inside")));
    device.Finish();
    // What the test put in the temporary place is cleared by the test itself.
    QDir(body).removeRecursively();
  }
  EXPECT_TRUE(answers.Contains(QStringLiteral("Could not read temporary file for Gerber X2 output.")))
      << qPrintable(answers.Texts().join('|'));
  EXPECT_EQ(ReadAll(layer.output->fileName()), QByteArray("earlier"));
  EXPECT_EQ(args->plotParameters.outputFile, QStringLiteral("keep.cmp"));
}

TEST_F(GerberX2Device, KeepsTheEarlierOutputWhenItCannotBeWritten)
{
  const struct {
    const char* name;
    // Sets up an obstacle below the given folder and answers the output name that runs into it. In
    // the first case the parent of the name is a plain file, so no folder can be made there; in
    // the second the name belongs to a folder that is not empty.
    std::function<QString(const QString&)> prepare; // answers the output name
    QByteArray kept;
  } cases[] = {
      {"its folder is a file",
       [](const QString& base) {
         QFile file(base + QStringLiteral("/plain"));
         file.open(QIODevice::WriteOnly);
         file.write("plain");
         return base + QStringLiteral("/plain/top.gbr");
       },
       ""},
      {"its name is a folder",
       [](const QString& base) {
         QDir().mkpath(base + QStringLiteral("/taken.gbr/inside"));
         return base + QStringLiteral("/taken.gbr");
       },
       ""},
  };
  for (const auto& c : cases) {
    layer.output = std::make_shared<QFile>(c.prepare(folder.path()));
    cMessageAnswers answers;
    {
      GerberX2PlotDevice device(drawing, header, layer);
      device.Line(0, 0, Mm, 0, 81280, 1);
      device.Finish();
    }
    EXPECT_TRUE(answers.Contains(QStringLiteral("Cannot write to Gerber X2 output."))) << c.name;
    EXPECT_EQ(args->plotParameters.outputFile, QStringLiteral("keep.cmp")) << c.name;
  }
  // The obstacles must be as they were, and the single file allowed in the folder is the one the
  // first case made. Hidden files are listed too, so a partly written output left under another
  // name would be found.
  EXPECT_EQ(ReadAll(folder.filePath(QStringLiteral("plain"))), QByteArray("plain"));
  EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("taken.gbr/inside"))).isDir());
  // Nothing is left beside the targets.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plain")});
}

} // namespace gerberx2_test

// ---------------------------------------------------------------------------------
// Texts made by helper threads

namespace gerberx2_test {

// One step of a plot: a text, a flash that leaves the pen where it stands, or a thin
// line that starts at the end nearer to the pen.
struct tPlotStep {
  // The kind is decided in this order: line set, then text not empty, otherwise a flash. Lines and
  // flashes use x and y for their position; a text ignores them and takes its position from
  // placement.
  bool line = false;
  int x2 = 0, y2 = 0;
  QString text;
  int size = 0;
  uint8_t ratio = 8;
  cTransformation placement;
  int alignment = 0;
  int x = 0, y = 0;
  bool IsText() const { return !text.isEmpty(); }
};

tPlotStep TextStep(const char* text, int size, uint8_t ratio, cRotation rotation, int x, int y, int alignment = 0)
{
  tPlotStep step;
  step.text = QString::fromUtf8(text);
  step.size = size;
  step.ratio = ratio;
  step.placement = cTransformation(rotation, x, y);
  step.alignment = alignment;
  return step;
}

// A flash whose centre is the device point.
tPlotStep PenAt(long long deviceX, long long deviceY)
{
  // Multiplying by 32 gives a drawing position that falls exactly on a device step, so no rounding
  // moves the pen from the wanted point.
  tPlotStep step;
  step.x = int(deviceX * 32);
  step.y = int(deviceY * 32);
  return step;
}

tPlotStep LineBetween(QPair<long long, long long> a, QPair<long long, long long> b)
{
  tPlotStep step = PenAt(a.first, a.second);
  step.line = true;
  step.x2 = int(b.first * 32);
  step.y2 = int(b.second * 32);
  return step;
}

void DrawStep(GerberX2PlotDevice& device, const tPlotStep& step)
{
  // Plots made alone and with helpers both go through here, so that any difference between their
  // files comes from the device and not from the calls.
  if (step.line)
    device.Line(step.x, step.y, step.x2, step.y2, Mm / 10, 21);
  else if (step.IsText())
    device.Text(step.size, step.ratio, 0, step.placement, step.text, 21, step.alignment, step.size * 3 / 2);
  else
    device.Pie(step.x, step.y, Mm / 4, 21);
}

// The first point a body moves to, the first it draws to and the last.
struct tStrokeEnds {
  // All in device units, and left at 0,0 when the file holds no such point.
  QPair<long long, long long> moved{0, 0}, drawn{0, 0}, last{0, 0};
};
tStrokeEnds FirstStroke(const QByteArray& file)
{
  static const QRegularExpression point(QStringLiteral("^X(-?\\d+)Y(-?\\d+)D0([12])\\*$"));
  tStrokeEnds ends;
  bool haveMove = false, haveDraw = false;
  for (const QByteArray& line : file.split('\n')) {
    const QRegularExpressionMatch m = point.match(QString::fromLatin1(line));
    if (!m.hasMatch())
      continue;
    const QPair<long long, long long> at{m.captured(1).toLongLong(), m.captured(2).toLongLong()};
    // Draws count only after the first move, and flashes do not match at all, so a flash that
    // merely places the pen before the text is passed over. The last point is updated by every
    // later draw.
    if (!haveMove && m.captured(3) == "2") {
      ends.moved = at;
      haveMove = true;
    } else if (haveMove && m.captured(3) == "1") {
      if (!haveDraw)
        ends.drawn = at;
      haveDraw = true;
      ends.last = at;
    }
  }
  return ends;
}

// The commands helpers make for the texts a walk will draw are written where the walk
// draws each one, choosing the start of its first stroke as the pen then stands: the
// file is the one the device writes drawing every text itself, wherever the pen stood
// before (at either end of the first stroke, near it or far), whatever the text (lines
// or arcs first, a dot, overbars, several lines, turned, mirrored, aligned), with texts
// noted and not drawn and texts drawn and not noted.
TEST_F(GerberX2Device, TextsMadeByHelpersAreWrittenAsTheDeviceDrawsThem)
{
  const cRotation r0, r90(cRotation::QuarterTurn), r180(cRotation::HalfTurn);
  cRotation mirrored;
  mirrored.word |= cRotation::MirrorBit;
  cRotation r45;
  r45.SetAngle(cRotation::QuarterTurn / 2);
  cRotation mirrored90(cRotation::QuarterTurn);
  mirrored90.word |= cRotation::MirrorBit;
  // Some entries are there for their numbers: the size Mm + 17 is not a whole count of device
  // steps, so its strokes need rounding, and the single full stop is a text without a proper line.
  std::vector<tPlotStep> texts = {
      TextStep("R1", Mm, 8, r0, 10 * Mm, 10 * Mm),
      TextStep("OSC", 2 * Mm, 12, r0, 20 * Mm, 12 * Mm),
      TextStep("c0.1", Mm, 10, r90, 5 * Mm, 30 * Mm),
      TextStep("!RESET!", Mm + 17, 8, r180, 40 * Mm, 40 * Mm, 4),
      TextStep("A\nB2", Mm, 16, mirrored, 60 * Mm, 10 * Mm, 8),
      TextStep("10k", 3 * Mm / 2, 8, r45, 25 * Mm, 50 * Mm),
      TextStep("SUPPLY", Mm, 20, mirrored90, 70 * Mm, 70 * Mm, 2),
      TextStep("IC7", Mm, 8, r0, 90 * Mm, 5 * Mm),
      TextStep(".", Mm, 8, r0, 91 * Mm, 5 * Mm),
      TextStep("J_2", Mm / 2, 14, r90, 15 * Mm, 80 * Mm, 6),
  };
  // Texts whose first stroke may be an arc.
  const char* const rounded[] = {"O", "o", "C", "c", "S", "s", "G", "e", "0", "3", "6", "8", "9", "@", "&", "(", ")", "?"};
  for (size_t i = 0; i < std::size(rounded); ++i)
    texts.push_back(TextStep(rounded[i], Mm, 10, i % 2 ? r90 : r0, int(i) * 3 * Mm, 100 * Mm));
  // Where each text first moves and draws, and where it ends, when the pen came from
  // far below and left of it (where an open leaves the pen), or from far above and right.
  const long long far = 2000000;
  // Two entries for each text: index 0 with the pen coming from below left, index 1 from above
  // right. Comparing both matters because a first stroke may be drawn from either end.
  std::vector<std::vector<tStrokeEnds>> firstStrokes;
  for (const tPlotStep& text : texts) {
    firstStrokes.emplace_back();
    for (const bool fromAbove : {false, true})
      firstStrokes.back().push_back(FirstStroke(Plot([&](GerberX2PlotDevice& device) {
        // The flash at the far point goes first and leaves the pen there. Without it the pen comes
        // from where a new device has it.
        if (fromAbove)
          DrawStep(device, PenAt(far, far));
        DrawStep(device, text);
      })));
  }
  // Each text after the pen stood at either end of its first stroke, beside them, far
  // in each direction, and straight after the text before; after a text a line between
  // its first and last points starts at the end the text left the pen nearer to.
  std::vector<tPlotStep> steps;
  const long long around[][2] = {{0, 0}, {far, 0}, {-far, 0}, {0, far}, {0, -far}, {far, far}, {-far, -far}};
  // Each text adds 24 steps around its stroke ends (two pen origins, four places, three steps) and
  // 21 from the seven directions. With 28 texts that makes 1260 steps, 616 of them texts.
  for (size_t i = 0; i < texts.size(); ++i) {
    for (const tStrokeEnds& ends : firstStrokes[i]) {
      // The last two places miss an end by 3 and 2 device units, so the nearer end is still clear
      // but the pen does not stand on it and a move is needed.
      const std::vector<QPair<long long, long long>> places = {
          ends.moved, ends.drawn, {ends.moved.first + 3, ends.moved.second}, {ends.drawn.first, ends.drawn.second - 2}};
      for (const auto& place : places) {
        steps.push_back(PenAt(place.first, place.second));
        steps.push_back(texts[i]);
        steps.push_back(LineBetween(ends.moved, ends.last));
      }
    }
    const QPair<long long, long long> moved = firstStrokes[i][0].moved;
    for (const auto& offset : around) {
      steps.push_back(PenAt(moved.first + offset[0], moved.second + offset[1]));
      steps.push_back(texts[i]);
      // Drawn directly after another text, so the pen's position is whatever the first one left
      // and not a place the test chose.
      steps.push_back(texts[(i + 3) % texts.size()]);
    }
  }
  // The reference: the device draws each step itself, with no texts noted in advance. The check
  // after it keeps the comparison from passing on nearly empty files.
  const QByteArray alone = Plot([&](GerberX2PlotDevice& device) {
    for (const tPlotStep& step : steps)
      DrawStep(device, step);
  });
  ASSERT_GT(StrokePoints(alone).size(), 200);

  const struct {
    const char* name;
    int threads;
    // Noted texts the walk does not draw, and drawn ones it did not note: each
    // tenth text of the walk.
    bool notedNotDrawn, drawnNotNoted;
  } cases[] = {
      {"made on the drawing thread", 1, false, false},
      {"made by helpers", 4, false, false},
      {"with texts noted that are not drawn", 4, true, false},
      {"with texts drawn that were not noted", 4, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetCamWorkerThreads(c.threads);
    size_t written = 0, drawnTexts = 0;
    const QByteArray made = Plot([&](GerberX2PlotDevice& device) {
      // Until EndTextCollection the texts are noted and not written. Lines and flashes are left
      // out of this round, since the helpers prepare nothing but texts.
      device.BeginTextCollection();
      int n = 0;
      for (const tPlotStep& step : steps)
        if (step.IsText()) {
          // The counter moves only in the case that asks for it, because the flag is tested first.
          // Every tenth text is then missing from the notes, and the device has to draw it itself
          // when the walk reaches it.
          if (c.drawnNotNoted && ++n % 10 == 0)
            continue;
          DrawStep(device, step);
          // An extra text that the walk never asks for. It must not appear in the file or upset
          // the texts that follow it.
          if (c.notedNotDrawn && ++n % 10 == 0)
            DrawStep(device, TextStep("NOT DRAWN", Mm, 8, r0, Mm, Mm));
        }
      {
        // The queue lives in a block of its own: the walk runs and the prepared commands are
        // dropped while it still stands, and it is gone before the device is finished.
        cCamWorkQueue queue;
        device.EndTextCollection(queue);
        // The walk covers all steps in the order of the reference plot, lines and flashes
        // included, because the position of the pen before each text decides how the text may
        // begin.
        for (const tPlotStep& step : steps) {
          drawnTexts += step.IsText();
          DrawStep(device, step);
        }
        device.DropTextPrograms();
      }
      // Read inside the callback, as the device ceases to exist when Plot returns.
      written = device.TextsWrittenByHelpers();
    });
    // Undone before the checks, so that the thread count does not carry over to other tests.
    SetCamWorkerThreads(0);
    // The files must be equal byte for byte, also with a single thread. Comparing to a plain true
    // or false keeps a failure from printing both long files.
    EXPECT_TRUE(made == alone);
    // A good share of the texts come from the helpers' commands: those made for the
    // other end of their first stroke, and those not noted, are drawn by the device (a
    // text drawn and not noted may take the place of the same text noted a little
    // later). The walk leaves the pen nearer either end about equally often, and which
    // end a run is made for depends on how far the walk has come when a helper takes
    // it, so about half are written from the helpers' commands, a little more or less.
    EXPECT_GT(written, c.drawnNotNoted ? drawnTexts / 8 : drawnTexts / 4);
    // The upper limit shows that the walk also reaches texts for which the prepared commands do
    // not fit, so that both ways of writing a text are covered by the comparison.
    EXPECT_LT(written, drawnTexts);
  }
}

} // namespace gerberx2_test

// The pen plotter with its pen passes and native arcs and circles, and the CalComp
// plotters with their records, digits and width pens, read from description sections
// and writing real files in a temporary folder.
#include "output/p_pen.h"

#include "legacy_device.h"

#include "geometry/contour.h"

#include <QStringList>

#include <algorithm>

#include <cmath>
#include <vector>

namespace p_pen_test {

using namespace legacy_device;

// Commands separated by ";" (1 device unit = 1 mil).
const QByteArray PenTemplates = "LONG = \"Test pen plotter\"\n"
                                "OUTPUT = \".plt\"\n"
                                "INIT = \"IN;\"\n"
                                "RESET = \"END;\"\n"
                                "MOVE = \"M%d,%d;\"\n"
                                "DRAW = \"D%d,%d;\"\n"
                                "PENUP = \"U;\"\n"
                                "PENDOWN = \"P;\"\n";

class PenPlotTest : public LegacyDeviceTest {
protected:
  QByteArray Output(const char* name = "demo.plt") const
  {
    return ReadFileBytes(InFolder(QString::fromLatin1(name)));
  }
  // A line of 100 mil on the layer, at a height of its own.
  static void LineOn(AnyPlotDevice& d, uint16_t layer, int y)
  {
    // Width 0 makes one stroke of the line, and a y of its own lets the expected commands show
    // which line was drawn and from which end.
    d.Line(100 * Mil, y * Mil, 200 * Mil, y * Mil, 0, layer);
  }
};

// A plot with pen selection takes a collecting pass and one more for each pen in use, here 1 and
// 3, so 3 passes. A stroke may be drawn backwards: the line at y 40 starts at x 200 when the pen
// stands at (200, 30) and at x 100 when it stands at (100, 20).
TEST_F(PenPlotTest, PenSelectionPlotsOnePassPerPenLowestFirst)
{
  const struct {
    const char* select;
    int passes;
    const char* output;
  } cases[] = {
      // Collecting, pen 1, pen 3; each pen chosen once, on the way to its first stroke.
      {"PENSELECT = \"SP%d;\"\n", 3, "IN;SP1;M100,20;P;D200,20;U;SP3;M100,10;P;D200,10;D200,30;U;M200,40;P;D100,40;END;"},
      // Without selection one pass draws everything, whatever the pens.
      {"", 1, "IN;M100,10;P;D200,10;D200,30;U;M200,20;P;D100,20;U;M100,40;P;D200,40;END;"},
  };
  for (const auto& c : cases) {
    UseOptions({QStringLiteral("-O-")});
    PenPlotDevice device;
    ASSERT_TRUE(Describe(device, PenTemplates + "COLOR.21 = 3\nCOLOR.22 = 1\nCOLOR.23 = 3\n" + c.select));
    EXPECT_EQ(device.optionMask & 0x002, c.select[0] ? 0x002 : 0);
    EXPECT_EQ(device.optionMask & 0x400, 0x400);
    // Pen 3 is drawn with first, so pen 1 leading the output shows that the pens are sorted and
    // not taken in drawing order.
    const int passes = Plot(device, [](AnyPlotDevice& d) {
      LineOn(d, 21, 10);
      d.Line(200 * Mil, 10 * Mil, 200 * Mil, 30 * Mil, 0, 23);
      LineOn(d, 22, 20);
      LineOn(d, 21, 40);
    });
    EXPECT_EQ(passes, c.passes) << c.select;
    EXPECT_EQ(Output(), QByteArray(c.output)) << c.select;
  }
}

// Pens come from a -P option, the COLOR entries or the built-in table. They meet in the pen table
// of the options, which the device shares, so a pen set through one device is still there for the
// next one.
TEST_F(PenPlotTest, CamOptionPensAndDescriptionColorsAssignPensToLayers)
{
  const struct {
    QStringList options;
    const char* colors;
    int pen1;
    int pen2;
    const char* output;
  } cases[] = {
      // The user's pen for layer 1 wins; the description's entry for layer 2 still applies.
      {{QStringLiteral("-P1=3")}, "COLOR.1 = 5\nCOLOR.2 = 7\n", 3, 7,
       "IN;SP3;M100,10;P;D200,10;U;SP7;M200,20;P;D100,20;END;"},
      {{}, "COLOR.1 = 5\nCOLOR.2 = 7\n", 5, 7, "IN;SP5;M100,10;P;D200,10;U;SP7;M200,20;P;D100,20;END;"},
      // Neither: the built-in pens, odd and even signal layers alternating.
      {{}, "", 1, 2, "IN;SP1;M100,10;P;D200,10;U;SP2;M200,20;P;D100,20;END;"},
      {{QStringLiteral("-P2=4")}, "", 1, 4, "IN;SP1;M100,10;P;D200,10;U;SP4;M200,20;P;D100,20;END;"},
  };
  for (const auto& c : cases) {
    const std::string name = qPrintable(c.options.join(' ') + QLatin1Char('|') + QLatin1String(c.colors));
    UseOptions(c.options + QStringList{QStringLiteral("-O-")});
    // The description is read at the level of a command-line run.
    args->SetProtectionLevel(3);
    PenPlotDevice device;
    ASSERT_TRUE(Describe(device, PenTemplates + "PENSELECT = \"SP%d;\"\n" + c.colors)) << name;
    // Level 3 matters while the description is read: there COLOR.1 = 5 must not replace the 3 of
    // -P1=3. The plot runs at level 4 again.
    args->SetProtectionLevel(4);
    EXPECT_EQ(device.layerPens, args->plotParameters.penTable) << name;
    EXPECT_EQ(device.layerPens[1], c.pen1) << name;
    EXPECT_EQ(device.layerPens[2], c.pen2) << name;
    EXPECT_EQ(Plot(device, [](AnyPlotDevice& d) {
                LineOn(d, 2, 20);
                LineOn(d, 1, 10);
              }),
              3)
        << name;
    EXPECT_EQ(Output().toStdString(), c.output) << name;
    // A later device of the same run keeps the pens without a COLOR entry of its own.
    PenPlotDevice later;
    args->SetProtectionLevel(3);
    ASSERT_TRUE(Describe(later, PenTemplates)) << name;
    args->SetProtectionLevel(4);
    EXPECT_EQ(later.layerPens[1], c.pen1) << name;
    EXPECT_EQ(later.layerPens[2], c.pen2) << name;
  }
}

TEST_F(PenPlotTest, PenSpeedIsSentOnlyForAVelocity)
{
  const struct {
    const char* description;
    QStringList options;
    const char* output;
  } cases[] = {
      {"PENVELOCITY = 0\n", {}, "IN;END;"},
      {"PENVELOCITY = 20\n", {}, "IN;VS20.0;END;"},
      {"PENVELOCITY = 20\n", {QStringLiteral("-v0")}, "IN;END;"},
      {"", {QStringLiteral("-v7.5")}, "IN;VS7.5;END;"},
  };
  for (const auto& c : cases) {
    UseOptions(c.options);
    args->SetProtectionLevel(3);
    PenPlotDevice device;
    ASSERT_TRUE(Describe(device, PenTemplates + "PENSPEED = \"VS%.1f;\"\n" + c.description));
    // The bit tells that the description had a PENVELOCITY entry, not that a speed is sent: it is
    // set for PENVELOCITY = 0 and clear when only -v7.5 gives the speed.
    EXPECT_EQ(device.optionMask & 0x800, c.description[0] ? 0x800 : 0);
    EXPECT_EQ(Plot(device, [](AnyPlotDevice&) {}), 1);
    EXPECT_EQ(Output(), QByteArray(c.output)) << c.description;
  }
}

// The option and the description give the diameter in millimetres, and after Open the device holds
// it in its own units: 0.254 mm is 10 mil, thus 10 units. A scale of 2 leaves it at 10, and -q
// brings it to 0.
TEST_F(PenPlotTest, ThePenDiameterIsInDeviceUnitsWhateverTheScale)
{
  const struct {
    QStringList options;
    double diameter; // device units (mil)
  } cases[] = {
      {{QStringLiteral("-p0.254")}, 10},
      {{QStringLiteral("-p0.254"), QStringLiteral("-s2")}, 10},
      {{QStringLiteral("-p0.254"), QStringLiteral("-q")}, 0},
      {{}, 0},
  };
  for (const auto& c : cases) {
    UseOptions(c.options);
    PenPlotDevice device;
    ASSERT_TRUE(Describe(device, PenTemplates));
    ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, 100 * Mil, 100 * Mil));
    EXPECT_NEAR(device.penDiameter, c.diameter, 1e-9) << qPrintable(c.options.join(' '));
    EXPECT_EQ(device.minOverlap, 1);
    device.Close();
  }
  // The description's diameter (mm) is the option's default.
  UseOptions({});
  PenPlotDevice described;
  ASSERT_TRUE(Describe(described, PenTemplates + "PENDIAMETER = 0.508\n"));
  EXPECT_EQ(args->plotParameters.penDiameter, 20 * Mil);
  ASSERT_TRUE(described.Open(drawing, nullptr, 0, 0, 100 * Mil, 100 * Mil));
  EXPECT_NEAR(described.penDiameter, 20, 1e-9);
  described.Close();
}

TEST_F(PenPlotTest, ArcsAndCirclesUseTheirTemplates)
{
  UseOptions({});
  PenPlotDevice device;
  ASSERT_TRUE(Describe(device, PenTemplates + "PENARCCXCYAD = \"AA%d,%d,%.1f;\"\n"));
  ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, 1000 * Mil, 1000 * Mil));
  // From (100, 0) to (0, 100) around the origin, then back from where the pen stands.
  device.RawArc(0, 0, 100 * Mil, 0, 0, M_PI / 2, 0, 1);
  device.DrawDeviceLine(0, 100, 10, 120);
  // The pen is at (10, 120), about 22 units from the arc's end at (0, 100) and 150 from its start
  // at (100, 0). The arc is therefore drawn from its end and the sweep turns negative:
  // AA0,0,-90.0.
  device.RawArc(0, 0, 100 * Mil, 0, 0, M_PI / 2, 0, 1);
  device.Close();
  EXPECT_EQ(Output(), QByteArray("IN;M100,0;P;AA0,0,90.0;D10,120;U;M0,100;P;AA0,0,-90.0;END;"));

  // The first circle template given wins.
  const struct {
    const char* templates;
    const char* circle;
  } forms[] = {
      {"PENCIRCLERXRX = \"E%d,%d;\"\nPENCIRCLECXCYRXCXCYRX = \"A%d,%d,%d,%d,%d,%d;\"\n", "A10,0,5,10,0,5;"},
      {"PENCIRCLERXRX = \"E%d,%d;\"\nPENCIRCLECXCYRXRY = \"B%d,%d,%d,%d;\"\n", "B10,0,5,5;"},
      {"PENCIRCLERXN = \"N%d;\"\nPENCIRCLERXCXCY = \"C%d,%d,%d;\"\n", "C5,10,0;"},
      {"PENCIRCLERXRX = \"E%d,%d;\"\nPENCIRCLERXN = \"N%d;\"\n", "N-5;"},
      {"PENCIRCLERXRX = \"E%d,%d;\"\n", "E5,5;"},
  };
  // In each of the four pairs the template used is the second one, so coming first in the
  // description gives no precedence. A form that names the centre is taken before RXN or RXRX, and
  // RXN before RXRX.
  for (const auto& f : forms) {
    UseOptions({});
    PenPlotDevice circles;
    ASSERT_TRUE(Describe(circles, PenTemplates + f.templates));
    ASSERT_TRUE(circles.Open(drawing, nullptr, 0, 0, 1000 * Mil, 1000 * Mil));
    // The circle starts at its leftmost point: 10 - 5 = 5, hence M5,0 before each form.
    circles.RawCircle(10 * Mil, 0, 5 * Mil, 0, 1);
    circles.Close();
    EXPECT_EQ(Output(), QByteArray("IN;M5,0;P;") + f.circle + "END;") << f.templates;
  }
}

// ---------------------------------------------------------------------------------
// CalComp

const QByteArray CalCompTemplates = "LONG = \"Test CalComp\"\n"
                                    "OUTPUT = \".cal\"\n";

// A record as the plotter receives it.
QByteArray Record(const std::vector<int>& data, int bias = 0x20, bool checksum = true)
{
  // A record is the bias as first byte, the data bytes with the bias added, the checksum and 0x03.
  // The first byte stays out of the sum, and the checksum lies between 65 and 96 whatever the sum
  // is.
  QByteArray bytes(1, char(bias));
  int sum = 0;
  for (const int b : data) {
    bytes += char(uint8_t(b + bias));
    sum += uint8_t(b + bias);
  }
  if (checksum)
    bytes += char(96 - sum % 32);
  return bytes + '\x03';
}

// Start of plot and end of plot with the default radix.
const std::vector<int> StartBytes = {1, 0, 0, 1, 7, 63};
// A 1, the number 9999 as three digits of radix 64, and a 15: 9999 = 2 * 4096 + 28 * 64 + 15.
const std::vector<int> EndBytes = {1, 2, 28, 15, 15};

class CalCompTest : public PenPlotTest {
protected:
  std::vector<int> Bytes(const CALCOMPDevice& device) const
  {
    return std::vector<int>(device.record.begin(), device.record.end());
  }
};

TEST_F(CalCompTest, AnEmptyPlotIsTheStartAndTheEndOfThePlot)
{
  UseOptions({});
  CALCOMPDevice device;
  ASSERT_TRUE(Describe(device, CalCompTemplates));
  EXPECT_EQ(Plot(device, [](AnyPlotDevice&) {}), 1);
  // Written out byte by byte, which checks Record as well. The biased data add up to 264, 264 % 32
  // = 8, and 96 - 8 = 88 is the checksum 0x58.
  const QByteArray start("\x20\x21\x20\x20\x21\x27\x5F\x58\x03", 9);
  EXPECT_EQ(Output("demo.cal"), start + Record(EndBytes));
  EXPECT_EQ(Record(StartBytes), start);
}

// A step is one direction byte, which depends on the signs and the number of digits, then the
// magnitudes of x and y in radix 64, with a zero part left out: 100 is 1 * 64 + 36. Too long a
// step is divided: (-70000, 10) becomes three steps of (-23333, 3) and one of (-1, 1). No movement
// gives no bytes.
TEST_F(CalCompTest, PositionsAreDeltasOfDirectionAndDigits)
{
  UseOptions({});
  CALCOMPDevice device;
  const struct {
    int x, y; // from the last position
    std::vector<int> bytes;
  } cases[] = {
      {100, 0, {34, 1, 36}},
      {0, -5, {39, 5}},
      {0, 0, {}},
      {-64, 4096, {41, 1, 0, 1, 0, 0}},
      {32767, -32767, {18, 7, 63, 63, 7, 63, 63}},
      {-70000, 10, {53, 5, 44, 37, 3, 53, 5, 44, 37, 3, 53, 5, 44, 37, 3, 25, 1, 1}},
  };
  for (const auto& c : cases) {
    // The last position is kept outside the device, so each case sets it. A start away from the
    // origin shows that differences are written and not coordinates.
    GetCalCompState().lastX = 1000;
    GetCalCompState().lastY = -1000;
    device.record.clear();
    device.AppendPosition(1000 + c.x, -1000 + c.y);
    EXPECT_EQ(Bytes(device), c.bytes) << c.x << "," << c.y;
    EXPECT_EQ(GetCalCompState().lastX, 1000 + c.x);
    EXPECT_EQ(GetCalCompState().lastY, -1000 + c.y);
  }
}

TEST_F(CalCompTest, APlotOfLinesAndACircle)
{
  UseOptions({QStringLiteral("-O-")});
  CALCOMPDevice device;
  ASSERT_TRUE(Describe(device, CalCompTemplates + "INIT = \"I\"\nRESET = \"R\"\nSYNC = \"\\x16\"\n"
                                                  "PENSELECT = \"P%d\"\nCOLOR.21 = 2\n"));
  EXPECT_EQ(Plot(device,
                 [](AnyPlotDevice& d) {
                   d.Line(0, 0, 100 * Mil, 0, 0, 21);
                   d.Circle(0, 0, 5 * Mil, 0, 21);
                 }),
            2);
  // The INIT text goes into the same record as the start of the plot, while the RESET text gets a
  // record of its own. The SYNC byte stands before each record, outside bias and checksum.
  std::vector<int> start = StartBytes;
  start.push_back('I' - 0);
  // Pen 2, a draw by (100, 0), a move to (-5, 0) and the circle of radius 5.
  const std::vector<int> plot = {'P', '2', 2, 34, 1, 36, 3, 33, 1, 41, 2, 12, 6, 38, 5, 3};
  EXPECT_EQ(Output("demo.cal"), "\x16" + Record(start) + "\x16" + Record(plot) + "\x16" + Record({'R'}) +
                                    "\x16" + Record(EndBytes));
}

// A record is written once it holds more than the buffer size less 50: 206 bytes for a buffer of
// 256 and 50 for one of 100. The check comes before a new command is added, so that command starts
// the next record.
TEST_F(CalCompTest, ARecordIsWrittenWhenItHoldsMoreThanTheBufferAllows)
{
  const struct {
    int buffer;
    int held;
    bool written;
  } cases[] = {{256, 206, false}, {256, 207, true}, {100, 50, false}, {100, 51, true}};
  for (const auto& c : cases) {
    UseOptions({});
    CALCOMPDevice device;
    ASSERT_TRUE(Describe(device, CalCompTemplates + "BUFFER = " + QByteArray::number(c.buffer) + "\n"));
    ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, 100 * Mil, 100 * Mil));
    device.record.assign(size_t(c.held), 0);
    device.PenDown();
    EXPECT_EQ(device.record.size(), c.written ? 1u : size_t(c.held) + 1) << c.buffer << " " << c.held;
    device.Close();
  }
  // A long move never outgrows the record: it starts the next one.
  UseOptions({});
  CALCOMPDevice device;
  ASSERT_TRUE(Describe(device, CalCompTemplates + "BUFFER = 2102\n"));
  ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, 100 * Mil, 100 * Mil));
  // 2050 bytes are still within 2102 - 50 = 2052, so their number alone would not send them. The
  // 18 bytes of the divided move would go beyond it, and they must land together in the next
  // record.
  device.record.assign(2050, 0);
  GetCalCompState().lastX = GetCalCompState().lastY = 0;
  device.AppendPosition(-70000, 10);
  EXPECT_EQ(Bytes(device), (std::vector<int>{53, 5, 44, 37, 3, 53, 5, 44, 37, 3, 53, 5, 44, 37, 3, 25, 1, 1}));
  device.Close();
  EXPECT_EQ(Output("demo.cal").mid(9, 2053), Record(std::vector<int>(2050, 0)));
}

// BIAS and RADIX are read as hexadecimal, a radix must be at least 2 and a buffer at most 2102.
// CHECKSUM takes an unknown word without complaint.
TEST_F(CalCompTest, DescriptionKeys)
{
  const struct {
    const char* line;
    bool accepted;
  } cases[] = {
      {"BIAS = 1F", true},      {"BIAS = x", false},       {"RADIX = 10", true},      {"RADIX = 2", true},
      {"RADIX = 1", false},     {"RADIX = 0", false},      {"RADIX = -3", false},     {"BUFFER = 2102", true},
      {"BUFFER = 2103", false}, {"BUFFER = big", false},   {"CHECKSUM = maybe", true}, {"CHECKSUM = off", true},
      {"SYNC = \"\\x02\"", true}, {"WHEEL = \".whl\"", false}, {"PENSELECT = \"P%d\"", true},
  };
  for (const auto& c : cases) {
    UseOptions({});
    CALCOMPDevice device;
    EXPECT_EQ(Describe(device, CalCompTemplates + c.line + "\n"), c.accepted) << c.line;
    EXPECT_EQ(answers.Contains(QStringLiteral("Unknown parameter or invalid value")), !c.accepted) << c.line;
    answers.Clear();
  }
  // Bias, radix and checksum shape the start of the plot.
  UseOptions({});
  CALCOMPDevice device;
  ASSERT_TRUE(Describe(device, CalCompTemplates + "BIAS = 40\nRADIX = A\nCHECKSUM = NO\n"));
  EXPECT_EQ(Plot(device, [](AnyPlotDevice&) {}), 1);
  // 9999 in tens: 99, 9, 9.
  EXPECT_EQ(Output("demo.cal"), Record({1, 0, 0, 1, 7, 9}, 0x40, false) + Record({1, 99, 9, 9, 15}, 0x40, false));
  // A new device starts with the radix 64 again.
  CALCOMPDevice fresh;
  // The radix 10 set above sits in the state that CalComp devices share, not in the first device;
  // making another one puts it back for both.
  EXPECT_EQ(GetCalCompState().radix, 64);
}

// The cases share one open device, so their order matters: a width that writes no selection goes
// on with the pen of the case before, 5 for width 4 and 1 for width 0. Width 8 is drawn as a
// filled outline with pen 1.
TEST_F(CalCompTest, TheEDeviceChoosesPensByWidth)
{
  UseOptions({});
  CALCOMPEDevice device;
  ASSERT_TRUE(Describe(device, CalCompTemplates + "PENSELECT = \"P%d\"\n"));
  ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, 1000 * Mil, 1000 * Mil));
  const struct {
    int width; // mil = device units
    int pen;   // 0: no selection
    bool filled;
  } cases[] = {{1, 1, false}, {5, 5, false}, {4, 0, false}, {2, 3, false}, {8, 1, true}, {0, 0, false}};
  for (const auto& c : cases) {
    device.record.clear();
    device.RawLine(0, 0, 100 * Mil, 0, c.width * Mil, 1);
    const std::vector<int> bytes = Bytes(device);
    const std::vector<int> selection = {'P', '0' + c.pen};
    if (c.pen)
      EXPECT_TRUE(std::equal(selection.begin(), selection.end(), bytes.begin())) << c.width;
    else
      EXPECT_NE(bytes.front(), 'P') << c.width;
    // A filled outline: the polygon fill command.
    const std::vector<int> fill = {14, 21, 9};
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), fill.begin(), fill.end()) != bytes.end(), c.filled)
        << c.width;
  }
  // A box is always drawn with pen 1.
  device.RawLine(0, 0, 100 * Mil, 0, 5 * Mil, 1);
  device.record.clear();
  // The line before left pen 5 in use, so the box has to write P1. After the last case above, pen
  // 1 was still chosen and no selection would have been needed.
  device.RawRectangle(500 * Mil, 500 * Mil, 100 * Mil, 50 * Mil, 1, 0, cTransformation());
  EXPECT_EQ(Bytes(device)[0], 'P');
  EXPECT_EQ(Bytes(device)[1], '1');
  device.Close();
}

TEST_F(CalCompTest, TheEDeviceFillsPolygonsWithOneCommand)
{
  UseOptions({});
  CALCOMPEDevice device;
  ASSERT_TRUE(Describe(device, CalCompTemplates));
  ASSERT_TRUE(device.Open(drawing, nullptr, 0, 0, 1000 * Mil, 1000 * Mil));
  tContourList square(NewContour(8));
  square->flags = 0;
  square->SetPoint(0, 10, 10);
  square->SetPoint(1, 20, 10);
  square->SetPoint(2, 20, 20);
  square->SetPoint(3, 10, 10);
  square->count = 4;
  square->Terminate();
  // Starting from (0, 0), the move to (10, 10) is 24, 10, 10. After the fill command the count 3
  // takes two digits, 0 and 3, and the corners follow as differences: (10, 0), (0, 10) and (-10,
  // -10). The repeated first corner closes the outline.
  GetCalCompState().lastX = GetCalCompState().lastY = 0;
  device.record.clear();
  device.FillPolygon(square.get());
  // A move to the first corner, the command with 3 further corners, the corners.
  EXPECT_EQ(Bytes(device), (std::vector<int>{24, 10, 10, 14, 21, 9, 0, 3, 38, 10, 36, 10, 27, 10, 10}));
  // The fill leaves the pen up although the record has no pen up command.
  EXPECT_TRUE(device.penIsUp);
  device.Close();
}

} // namespace p_pen_test

// The Gerber files of the writer as another reader sees them: gerbv (Debian's package,
// installed by scripts/install-deps.sh) must load every file without complaint, its
// own export must carry our apertures and coordinates, and its picture must show the
// pours, their cut-outs and the tracks where they belong.
#include "output/p_gerberx2plotdevice.h"

#include "cam_ui/processor/gerberx2filefunction.h"
#include "geometry/contour.h"
#include "gerbv_runner.h"
#include "kelvoopt.h"
#include "message_answers.h"
#include "region_fixture.h"
#include "model/o_drawin.h"
#include "settings.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace gerbv_test {

using output_test::MakeRings;
using output_test::Square;

// Draws through GerberX2PlotDevice into temporary files and has gerbv read them back. Plot writes
// a file from a drawing function, using the header and layer as the test has set them. RoundTrip
// then lets gerbv export the file again and compares apertures and marks in inches, while the
// picture tests let gerbv render a PNG and sample its pixels. The fixture registers its options
// globally for the length of a test, and each test fails in SetUp if gerbv is not installed.
constexpr int Mm = 320000;

// The value can be chosen so that a test can hand over characters that have a meaning in Gerber
// statements.
class cFileFunction : public GerberX2FileFunctionType {
public:
  explicit cFileFunction(const QString& value = QStringLiteral("Copper,L1,Top")) : value(value) {}
  QString GetAttributeValue() const override { return value; }
  QString value;
};

struct tRun {
  QString messages;
  QByteArray exported;
};

// What a flash or a draw puts on the film, in inches: a flash at (x1, y1), or a draw
// from (x1, y1) to (x2, y2). Moves only place the next draw.
struct tMark {
  // 1 for a draw and 3 for a flash, after D01 and D03. A flash stores its point twice, so both
  // kinds are compared through the same four coordinates.
  int code;
  double x1, y1, x2, y2;
};

// The aperture sizes (in inches) by D code and the marks in file order, of one file.
struct tContent {
  std::map<int, std::vector<double>> apertures;
  std::vector<tMark> marks;
};

// Brings both sides of a round trip to inches, whatever unit the file is in, so that our metric
// files can be compared with gerbv's export number by number.
tContent ReadContent(const QByteArray& file)
{
  tContent content;
  const QString text = QString::fromLatin1(file);
  const bool inches = text.contains(QStringLiteral("%MOIN*%"));
  const QRegularExpressionMatch format =
      QRegularExpression(QStringLiteral("%FSLAX(\\d)(\\d)Y\\d\\d\\*%")).match(text);
  // A metric file with four decimals has X100000 for 10 mm: 100000 * 0.0001 / 25.4 gives 0.3937
  // inches. With six decimals in inches a step is simply 0.000001.
  const double step = std::pow(10.0, -format.captured(2).toInt()) / (inches ? 1.0 : 25.4);
  const double unit = inches ? 1.0 : 1 / 25.4;
  // Takes circles, rectangles and regular polygons; a definition of another form is not entered
  // and so takes no part in the comparison of sizes.
  static const QRegularExpression definition(QStringLiteral("^%ADD(\\d+)([CRP]),([^*]+)\\*%$"));
  static const QRegularExpression point(QStringLiteral("^(?:G01)?X(-?\\d+)Y(-?\\d+)D0([123])\\*$"));
  double x = 0, y = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    QRegularExpressionMatch m = definition.match(line);
    if (m.hasMatch()) {
      // Sizes are split at the X: R,2X1 in a metric file gives 0.0787 and 0.0394 inches, while
      // P,1.5X8X22.5 keeps only the diameter, 0.0591.
      std::vector<double> sizes;
      for (const QString& size : m.captured(3).split(QLatin1Char('X')))
        sizes.push_back(size.toDouble() * unit);
      if (m.captured(2) == QLatin1String("P"))
        sizes.resize(1); // vertices and rotation are no sizes
      content.apertures[m.captured(1).toInt()] = sizes;
      continue;
    }
    m = point.match(line);
    if (!m.hasMatch())
      continue;
    const double px = m.captured(1).toDouble() * step, py = m.captured(2).toDouble() * step;
    const int code = m.captured(3).toInt();
    // A move matches neither branch and just becomes the start of the next draw.
    if (code == 1)
      content.marks.push_back({1, x, y, px, py});
    else if (code == 3)
      content.marks.push_back({3, px, py, px, py});
    x = px;
    y = py;
  }
  return content;
}

class GerbvCheck : public testing::Test {
protected:
  void SetUp() override
  {
    gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
    ASSERT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
    ASSERT_TRUE(folder.isValid());
    const QStringList options{QStringLiteral("kelvo")};
    args.reset(new cArgsKelvo(QString(), QStringLiteral("kelvo"), options, QString(),
                              QStringLiteral("KELVO_GERBV_TEST_UNSET")));
    ASSERT_TRUE(args->Parse());
    SetArgsKelvo(args.get());
    // The device needs a drawing, but this board stays empty: what reaches a file comes from the
    // function handed to Plot.
    drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
    header.integerDigits = 3;
    header.decimalDigits = 4;
    layer.imageName = QStringLiteral("Top");
    layer.fileFunction = std::make_shared<cFileFunction>();
  }
  void TearDown() override
  {
    SetArgsKelvo(nullptr);
    ResetCamLengthFormat();
  }

  // Returns the path only after Finish and the end of the device, so callers read a finished file.
  // Any message raised while plotting fails the test.
  QString Plot(const QString& name, const std::function<void(GerberX2PlotDevice&)>& draw)
  {
    const QString path = folder.filePath(name + QStringLiteral(".gbr"));
    // A new QFile for each plot; the name must differ between plots of one test, or the earlier
    // file would be overwritten.
    layer.output = std::make_shared<QFile>(path);
    cMessageAnswers answers;
    GerberX2PlotDevice device(drawing, header, layer);
    draw(device);
    device.Finish();
    EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
    return path;
  }

  // gerbv's messages, except its notes on the X2 attributes it does not know.
  QString Run(const QStringList& arguments)
  {
    return output_test::RunGerbv(gerbv, arguments);
  }

  // Loads the file, exports it again in inches and compares both.
  void RoundTrip(const QString& path)
  {
    const QString exported = path + QStringLiteral(".round.gbr");
    const QString messages =
        Run({QStringLiteral("-x"), QStringLiteral("rs274x"), QStringLiteral("-o"), exported, path});
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(path) << "\n" << qPrintable(messages);
    QFile ours(path), theirs(exported);
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly)) << qPrintable(path);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly)) << qPrintable(exported);
    const QByteArray theirText = theirs.readAll();
    // gerbv exits without error even on files it cannot read: the check is what it read.
    ASSERT_TRUE(theirText.contains("%FSLAX36Y36*%")) << theirText.constData();
    const tContent a = ReadContent(ours.readAll());
    const tContent b = ReadContent(theirText);
    // Equal counts together with the lookup of each of our codes mean that both files define the
    // same D codes, so gerbv has to keep our numbers.
    EXPECT_EQ(a.apertures.size(), b.apertures.size()) << qPrintable(path);
    for (const auto& entry : a.apertures) {
      const auto found = b.apertures.find(entry.first);
      ASSERT_NE(found, b.apertures.end()) << "D" << entry.first;
      // Guards the index into the other list in the loop below.
      ASSERT_EQ(found->second.size(), entry.second.size()) << "D" << entry.first;
      for (size_t i = 0; i < entry.second.size(); ++i)
        EXPECT_NEAR(found->second[i], entry.second[i], 0.0001) << "D" << entry.first;
    }
    // An ASSERT, since the loop below reads both lists with one index. Two files without marks
    // would pass that loop unchecked, hence the test for an empty list.
    ASSERT_EQ(a.marks.size(), b.marks.size()) << qPrintable(path);
    ASSERT_FALSE(a.marks.empty());
    for (size_t i = 0; i < a.marks.size(); ++i) {
      EXPECT_EQ(a.marks[i].code, b.marks[i].code) << i;
      // The tolerance is one unit of gerbv's six decimals in inches. A step of our metric format
      // is 0.0001 / 25.4, about 0.0000039 inches, so a coordinate that is off by a single step
      // already fails.
      EXPECT_NEAR(a.marks[i].x1, b.marks[i].x1, 0.000001) << i;
      EXPECT_NEAR(a.marks[i].y1, b.marks[i].y1, 0.000001) << i;
      EXPECT_NEAR(a.marks[i].x2, b.marks[i].x2, 0.000001) << i;
      EXPECT_NEAR(a.marks[i].y2, b.marks[i].y2, 0.000001) << i;
    }
  }

  QString gerbv;
  QTemporaryDir folder;
  std::unique_ptr<cArgsKelvo> args;
  oDrawing drawing;
  // Tests change the header and the layer between plots, and the values stay until they are set
  // again.
  cGerberX2ConfigHeader header;
  cGerberX2LayerConfig layer;
};

TEST_F(GerbvCheck, ReadsEveryKindOfFileAsWritten)
{
  // A square of 10 mm with an opening of 2 mm in its middle. The lists own the contours and must
  // outlive the drawing functions, which capture them by reference.
  const tContourList pour =
      MakeRings({Square(0, 0, 10 * Mm, 10 * Mm), Square(4 * Mm, 4 * Mm, 6 * Mm, 6 * Mm)});
  // Covers x from 8 to 14 mm and so shares a strip of 2 x 4 mm with the pour.
  const tContourList overlapping = MakeRings({Square(8 * Mm, 0, 14 * Mm, 4 * Mm)});
  const tContourList frame =
      MakeRings({Square(0, 0, 20 * Mm, 20 * Mm), Square(5 * Mm, 5 * Mm, 15 * Mm, 15 * Mm)});
  // Stands in the frame's opening, which runs from 5 to 15 mm, with 3 mm of clearance on each
  // side.
  const tContourList island = MakeRings({Square(8 * Mm, 8 * Mm, 12 * Mm, 12 * Mm)});
  const auto shapes = [&](GerberX2PlotDevice& d) {
    // 81280 units are 81280 / 320000 = 0.254 mm. The second line runs backwards from 20 to 10 mm
    // and ends where the first one ended.
    d.Line(0, 0, 10 * Mm, 0, 81280, 1);
    d.Line(20 * Mm, 0, 10 * Mm, 0, 81280, 1);
    d.Dot(2 * Mm, Mm, 81280, 1);
    d.Octagon(0, 5 * Mm, Mm * 3 / 2, 1, cRotation());
    d.Octagon(5 * Mm, 5 * Mm, Mm * 3 / 2, 1, cRotation(512));
    d.Rectangle(10 * Mm, 5 * Mm, Mm, Mm, 1, 0, cRotation());
    d.Rectangle(15 * Mm, 5 * Mm, 2 * Mm, Mm, 1, 0, cRotation(1024));
    d.Rectangle(20 * Mm, 5 * Mm, 2 * Mm, Mm, 1, 0, cRotation(341));
    d.Rectangle(25 * Mm, 5 * Mm, 2 * Mm, Mm, 1, 30, cRotation());
    d.Circle(0, 10 * Mm, Mm, Mm / 5, 1);
    d.Arc(5 * Mm, 10 * Mm, Mm, Mm / 4, 0, M_PI / 2, 1, 1);
    // The arcs differ in their seventh argument too: 0 is the flat-ended form that the arc picture
    // test below draws.
    d.Arc(10 * Mm, 10 * Mm, Mm, Mm / 2, 0, M_PI / 2, 0, 1);
    const tPoint controls[4] = {{0, 15 * Mm}, {Mm, 17 * Mm}, {3 * Mm, 13 * Mm}, {4 * Mm, 15 * Mm}};
    d.Spline(controls, Mm / 5, 1);
    d.Text(2 * Mm, 10, 0, cTransformation(cRotation(cRotation::MirrorBit), 30 * Mm, 15 * Mm),
           QStringLiteral("Kelvo"), 1, 0, 3 * Mm);
  };
  const struct {
    const char* name;
    int outputType;
    int unit;
    int integer, decimal;
    int negative;
    bool keepOld;
    std::function<void(GerberX2PlotDevice&)> draw;
  } cases[] = {
      {"x2", cGerberX2ConfigHeader::X2, cGerberX2ConfigHeader::Metric, 3, 4, 0, false,
       [](GerberX2PlotDevice&) {}},
      {"rs274x-negative", cGerberX2ConfigHeader::RS274X, cGerberX2ConfigHeader::Metric, 3, 4, 1, false,
       [](GerberX2PlotDevice& d) { d.Line(0, 0, 10 * Mm, 0, 81280, 1); }},
      {"comments-inches", cGerberX2ConfigHeader::RS274X_X2COMMENTS, cGerberX2ConfigHeader::Imperial, 2, 6, 0,
       false, shapes},
      {"shapes", cGerberX2ConfigHeader::X2, cGerberX2ConfigHeader::Metric, 3, 4, 0, false, shapes},
      {"cut-out", cGerberX2ConfigHeader::X2, cGerberX2ConfigHeader::Metric, 3, 4, 0, false,
       [&](GerberX2PlotDevice& d) { d.Polygon(pour.get(), 81280, 0, 1, 0); }},
      {"overlapping", cGerberX2ConfigHeader::X2, cGerberX2ConfigHeader::Metric, 3, 4, 0, false,
       [&](GerberX2PlotDevice& d) {
         // Two separate calls in one file, so the second region is written over part of the first.
         d.Polygon(pour.get(), 81280, 0, 1, 0);
         d.Polygon(overlapping.get(), 81280, 0, 1, 0);
       }},
      {"island", cGerberX2ConfigHeader::X2, cGerberX2ConfigHeader::Metric, 3, 4, 0, false,
       [&](GerberX2PlotDevice& d) {
         d.Polygon(frame.get(), 81280, 0, 1, 0);
         d.Polygon(island.get(), 81280, 0, 1, 0);
       }},
      {"old-technique", cGerberX2ConfigHeader::X2, cGerberX2ConfigHeader::Metric, 3, 4, 0, true,
       [&](GerberX2PlotDevice& d) { d.Polygon(pour.get(), 81280, 0, 1, 0); }},
  };
  for (const auto& c : cases) {
    // gerbv takes a file without any aperture definition for RS-274D.
    const auto draw = [&c](GerberX2PlotDevice& d) {
      // Runs from (-1, -1) to (-2, -3) mm, clear of the shapes, and brings negative coordinates
      // into each file. It also gives the case with an empty drawing function the mark that
      // RoundTrip demands.
      d.Line(-Mm, -Mm, -2 * Mm, -3 * Mm, Mm / 4, 1);
      c.draw(d);
    };
    // Each case sets all of these values, so none is carried over from the case before.
    header.outputType = c.outputType;
    header.unit = c.unit;
    header.integerDigits = uint8_t(c.integer);
    header.decimalDigits = uint8_t(c.decimal);
    header.keepOldTechnique = c.keepOld;
    layer.negative = c.negative;
    SCOPED_TRACE(c.name);
    RoundTrip(Plot(QString::fromLatin1(c.name), draw));
  }
}

TEST_F(GerbvCheck, PictureShowsPoursCutOutsAndTracks)
{
  const tContourList pour =
      MakeRings({Square(0, 0, 10 * Mm, 10 * Mm), Square(4 * Mm, 4 * Mm, 6 * Mm, 6 * Mm)});
  const QString path = Plot(QStringLiteral("picture"), [&pour](GerberX2PlotDevice& d) {
    d.Polygon(pour.get(), 81280, 0, 1, 0);
    // The track is 1 mm wide and covers y from 4.5 to 5.5 mm, so the sample at (15, 7) lies well
    // beside it.
    d.Line(12 * Mm, 5 * Mm, 18 * Mm, 5 * Mm, Mm, 1);
  });
  const QString png = folder.filePath(QStringLiteral("picture.png"));
  // 254 dots per inch: ten pixels per millimetre over a 20 x 10 mm window.
  const QString messages = Run(
      {QStringLiteral("-x"), QStringLiteral("png"), QStringLiteral("-B"), QStringLiteral("0"),
       QStringLiteral("-D"), QStringLiteral("254"), QStringLiteral("-O"), QStringLiteral("0x0"),
       QStringLiteral("-W"), QStringLiteral("0.7874x0.3937"), QStringLiteral("-b"), QStringLiteral("#000000"),
       QStringLiteral("-f"), QStringLiteral("#FFFFFFFF"), QStringLiteral("-o"), png, path});
  EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  // The window gives about 200 x 100 pixels. The outermost samples, 19 mm across and 9 mm up, need
  // column 190 and row 90, so these limits keep each access inside the image.
  ASSERT_GE(image.width(), 195);
  ASSERT_GE(image.height(), 95);
  // Image rows count from the top and the board's y from the bottom: in a picture 100 pixels high,
  // (5, 5) mm is column 50, row 49.
  const auto at = [&image](double xMm, double yMm) {
    return QColor(image.pixel(int(xMm * 10), image.height() - 1 - int(yMm * 10))).lightness();
  };
  const struct {
    const char* place;
    double x, y;
    bool white;
  } cases[] = {
      {"inside the pour", 2, 2, true},     {"inside the pour, upper right", 9, 8, true},
      {"inside the cut-out", 5, 5, false}, {"on the track", 15, 5, true},
      {"beside the track", 15, 7, false},  {"outside everything", 19, 9, false},
  };
  // The samples keep away from edges: the centre of the cut-out is 1 mm from its sides, out of
  // reach of the pour's 0.254 mm outline.
  for (const auto& c : cases)
    EXPECT_EQ(at(c.x, c.y) > 128, c.white) << c.place;
}

// A flat-ended arc band as gerbv draws it at 100 pixels per millimetre: every pixel of
// the band, two pixels in from its edges, is copper, and so is no pixel a little
// beyond it.
TEST_F(GerbvCheck, PictureShowsAFlatEndedArcBandWithoutGaps)
{
  // Centre (8, 8) mm, radius 5 mm, 0.5 mm wide, a quarter turn and a bit.
  const double cx = 8, cy = 8, radius = 5, width = 0.5, start = 0.1, sweep = 1.7;
  const QString path = Plot(QStringLiteral("arc"), [&](GerberX2PlotDevice& d) {
    // The band lies between radius 4.75 and 5.25 mm and between the angles 0.1 and 1.8 in radians.
    d.Arc(cx * Mm, cy * Mm, radius * Mm, int(width * Mm), start, sweep, 0, 1);
  });
  const QString png = folder.filePath(QStringLiteral("arc.png"));
  const QString messages = Run(
      {QStringLiteral("-x"), QStringLiteral("png"), QStringLiteral("-B"), QStringLiteral("0"),
       QStringLiteral("-D"), QStringLiteral("2540"), QStringLiteral("-O"), QStringLiteral("0x0"),
       QStringLiteral("-W"), QStringLiteral("0.6299x0.6299"), QStringLiteral("-b"), QStringLiteral("#000000"),
       QStringLiteral("-f"), QStringLiteral("#FFFFFFFF"), QStringLiteral("-o"), png, path});
  EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages);
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  // 0.6299 inches at 2540 dots per inch are about 1600 pixels, or 16 mm. The farthest sample lies
  // at 8 + 5.3 = 13.3 mm, inside the picture.
  ASSERT_GE(image.width(), 1590);
  ASSERT_GE(image.height(), 1590);
  const auto white = [&image](double xMm, double yMm) {
    const int x = int(std::lround(xMm * 100)), y = image.height() - 1 - int(std::lround(yMm * 100));
    return QColor(image.pixel(x, y)).lightness() > 128;
  };
  // In millimetres: two pixels inside the edge for the copper samples and five pixels outside it
  // for the empty ones.
  const double inset = 0.02, beyond = 0.05;
  int gaps = 0, sampled = 0;
  for (int i = 0; i <= 20; ++i) {
    const double rho = radius - width / 2 + inset + (width - 2 * inset) * i / 20;
    for (int k = 0; k <= 400; ++k) {
      // Dividing by rho turns the inset into an angle, so the samples stop the same 0.02 mm before
      // the flat ends at each radius. With 21 radii and 401 angles, 8421 points are checked,
      // neighbours about 0.02 mm apart.
      const double angle = start + inset / rho + (sweep - 2 * inset / rho) * k / 400;
      ++sampled;
      if (!white(cx + rho * std::cos(angle), cy + rho * std::sin(angle)))
        ++gaps;
    }
  }
  EXPECT_EQ(gaps, 0) << "of " << sampled;
  int outside = 0;
  for (int k = 0; k <= 400; ++k) {
    const double angle = start + sweep * k / 400;
    // Radius 5.3 and 4.7 mm, just outside and just inside the band along its whole sweep.
    for (const double rho : {radius + width / 2 + beyond, radius - width / 2 - beyond})
      outside += white(cx + rho * std::cos(angle), cy + rho * std::sin(angle)) ? 1 : 0;
  }
  // Two points on the centre line, 0.05 mm past each end. Rounded ends would reach 0.25 mm further
  // and turn both white.
  for (const double angle : {start - beyond / radius, start + sweep + beyond / radius})
    outside += white(cx + radius * std::cos(angle), cy + radius * std::sin(angle)) ? 1 : 0;
  EXPECT_EQ(outside, 0);
}

// Texts of the job (an Other function's description, the part text) with the
// characters that end a Gerber statement: the attributes lose them, so that gerbv
// reads the whole file, in both forms of the attributes.
TEST_F(GerbvCheck, AttributeValuesKeepTheFileWellFormed)
{
  const struct {
    const char* name;
    int outputType;
    QByteArray function;  // the attribute lines as written
    QByteArray part;
  } cases[] = {
      {"x2-attributes", cGerberX2ConfigHeader::X2, "%TF.FileFunction,Other,Gluedots 50*%\n",
       "%TF.Part,Other,Panel 1*%\n"},
      {"comment-attributes", cGerberX2ConfigHeader::RS274X_X2COMMENTS,
       "G04 #@! %TF.FileFunction,Other,Gluedots 50*\n", "G04 #@! %TF.Part,Other,Panel 1*\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    header.outputType = c.outputType;
    header.part = cGerberX2ConfigHeader::PartOther;
    // The star ends a Gerber data block and the percent sign delimits an extended statement, so
    // either one inside a value would cut the attribute short. Here Panel* 1% has to arrive as
    // Panel 1.
    header.partText = QStringLiteral("Panel* 1%");
    layer.fileFunction = std::make_shared<cFileFunction>(QStringLiteral("Other,Glue*dots 50%"));
    const QString path = Plot(QString::fromLatin1(c.name), [](GerberX2PlotDevice& d) {
      d.Line(0, 0, 10 * Mm, 0, 81280, 1);
      // A draw and a flash give RoundTrip marks of both kinds to compare.
      d.Dot(2 * Mm, Mm, Mm, 1);
    });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The leading line break demands that the attribute starts its own line, and the expected text
    // runs to the end of that line, so nothing may be left over behind the value.
    EXPECT_TRUE(text.contains("\n" + c.function)) << text.constData();
    EXPECT_TRUE(text.contains("\n" + c.part)) << text.constData();
    EXPECT_FALSE(text.contains("Glue*")) << text.constData();
    EXPECT_FALSE(text.contains("50%")) << text.constData();
    EXPECT_FALSE(text.contains("Panel*")) << text.constData();
    // The text checks above cover just the attribute lines; this shows that gerbv reads the rest
    // of the file without a message and with its marks intact.
    RoundTrip(path);
  }
}

} // namespace gerbv_test

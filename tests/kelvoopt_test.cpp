// The program's command line, its plot parameter record and the record checksum.
#include "kelvoopt.h"

#include "options_capture.h"

#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Puts a program path in front of the arguments, since the list has the layout of argv and its
// first element is not an option.
QStringList KelvoCommandLine(const QStringList& arguments)
{
  return QStringList{ QStringLiteral("/opt/kelvo/kelvo") } + arguments;
}

// No environment variable holds options in these tests.
const QString KelvoOptTestVariable = QStringLiteral("KELVO_OPT_TEST_UNSET");

// An empty command line must parse without any text on either channel. Lengths are counted in
// units of 1/320000 mm, so an inch is 8128000: the page height of 97536000 is 12 inches and the
// width of 65024000 is 8.
TEST(KelvoOpt, DefaultsWithoutArguments)
{
  cArgsKelvo args(QStringLiteral("banner"), QStringLiteral("kelvo"), KelvoCommandLine({}),
                  QStringLiteral("[filename [layer...]]"), KelvoOptTestVariable);
  const cParseOutcome run = RunParse(args);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  const cPlotParameters& p = args.plotParameters;
  EXPECT_TRUE(p.positiveCoordinates);
  EXPECT_TRUE(p.fillPads);
  EXPECT_FALSE(p.quickPlot);
  EXPECT_EQ(p.pageHeight, 97536000);
  EXPECT_EQ(p.pageWidth, 65024000);
  EXPECT_TRUE(p.optimizePenMovement);
  EXPECT_EQ(p.penDiameter, 0);
  EXPECT_EQ(p.scaleFactor, 1.0);
  EXPECT_EQ(p.offsetX, 0);
  EXPECT_EQ(p.offsetY, 0);
  EXPECT_EQ(p.penVelocity, 0.0);
  for (double tolerance : { p.drawToleranceMinus, p.drawTolerancePlus, p.flashToleranceMinus, p.flashTolerancePlus,
                            p.drillToleranceMinus, p.drillTolerancePlus })
    EXPECT_EQ(tolerance, 0.0);
  EXPECT_FALSE(p.emulateApertures || p.mirror || p.rotate90 || p.upsideDown);
  // Null, not merely empty: -C with an empty text leaves an empty string that is not null, so
  // isNull() tells a missing option from an empty one.
  for (const QString* text : std::initializer_list<const QString*>{ &p.apertureWheelFile, &p.drillRackFile, &p.device, &p.outputFile,
                               &p.gerberX2Configuration, &p.gerberX2ConfigurationFile, &p.workingFolder,
                               &args.assemblyVariant, &args.command, &args.userSettingsFile, &args.drawingFile })
    EXPECT_TRUE(text->isNull());
  EXPECT_EQ(args.scriptFile, QStringLiteral("kelvo.scr"));
  EXPECT_FALSE(args.executeCamProcessor);
  EXPECT_FALSE(args.noPrompts);
  EXPECT_TRUE(args.layers.empty());
  EXPECT_EQ(0, std::memcmp(p.penTable, GetDefaultPenTable(), 256));
}

// Together with the loop for layers 1...16 the ranges reach each index from 0 to 255 once, so a
// change to any entry of the table shows up here. Both ends of a range are inclusive.
TEST(KelvoOpt, DefaultPenTable)
{
  const struct {
    int first, last, pen;
  } ranges[] = {
    { 0, 0, 0 },   { 17, 18, 6 }, { 19, 19, 4 }, { 20, 32, 8 },  { 33, 34, 4 },  { 35, 38, 1 }, { 39, 40, 3 },
    { 41, 41, 1 }, { 42, 42, 2 }, { 43, 43, 6 }, { 44, 45, 8 },  { 46, 46, 5 },  { 47, 49, 8 }, { 50, 90, 1 },
    { 91, 91, 4 }, { 92, 92, 2 }, { 93, 93, 4 }, { 94, 94, 3 },  { 95, 96, 6 },  { 97, 254, 1 }, { 255, 255, 0 },
  };
  const unsigned char* table = GetDefaultPenTable();
  for (const auto& range : ranges)
    for (int layer = range.first; layer <= range.last; ++layer)
      EXPECT_EQ(table[layer], range.pen) << "layer " << layer;
  // Odd layers have pen 1 and even ones pen 2, so layer 16 has pen 2. The -P16=256 case counts on
  // that when it checks that a rejected pen changes nothing.
  for (int layer = 1; layer <= 16; ++layer)
    EXPECT_EQ(table[layer], layer % 2 ? 1 : 2) << "layer " << layer;
}

// Failures differ in what they leave behind. -v-1 and -h0.5 fail although the value is already
// stored (-1.0, and 4064000 for half an inch), while a bad -P leaves the table entry untouched.
// The numbers in the record are therefore not known to be in range after a failed parse.
TEST(KelvoOpt, OptionEdgeCases)
{
  // A bare number is in inches for -h, -w and -x but in millimetres for -p, and a unit behind it
  // overrides this. -w 10 gives 10 * 8128000 = 81280000, -p0.2 gives 0.2 * 320000 = 64000 and
  // -y1.5mil gives 1.5 * 8128 = 12192.
  const struct {
    QStringList arguments;
    bool ok;
    // The complete error text, compared exactly. A bad index for -P gives two lines, the range and
    // then the rejected argument, while a bad pen number gives only the range.
    const char* err;
    // Runs after a failed parse too, to pin down what the failure left. A nullptr makes an empty
    // function, which the loop below skips.
    std::function<bool(const cArgsKelvo&)> check;
  } cases[] = {
    { { "-P16=2" }, true, "", [](const cArgsKelvo& a) { return a.plotParameters.penTable[16] == 2; } },
    { { "-P255=7" }, true, "", [](const cArgsKelvo& a) { return a.plotParameters.penTable[255] == 7; } },
    { { "-P0=1" }, false, "Index for option -P must be in the range 1...255\ninvalid parameter for option -P: 0=1\n",
      [](const cArgsKelvo& a) { return a.plotParameters.penTable[0] == 0; } },
    { { "-P16=256" }, false, "Parameter for option -P must be in the range 0...255\n",
      [](const cArgsKelvo& a) { return a.plotParameters.penTable[16] == 2; } },
    { { "-s0" }, true, "", [](const cArgsKelvo& a) { return a.plotParameters.scaleFactor == 0.0; } },
    { { "-s", "-3" }, true, "", [](const cArgsKelvo& a) { return a.plotParameters.scaleFactor == -3.0; } },
    { { "-v-1" }, false, "Parameter for option -v must be >= 0\n",
      [](const cArgsKelvo& a) { return a.plotParameters.penVelocity == -1.0; } },
    { { "-h0.5" }, false, "Parameter for option -h must be >= 1000.0mil\n",
      [](const cArgsKelvo& a) { return a.plotParameters.pageHeight == 4064000; } },
    { { "-h25.4mm" }, true, "", [](const cArgsKelvo& a) { return a.plotParameters.pageHeight == 8128000; } },
    { { "-w", "10" }, true, "", [](const cArgsKelvo& a) { return a.plotParameters.pageWidth == 81280000; } },
    { { "-p10.5" }, false, "Parameter for option -p must be in the range 0.0mil...10.0mm\n", nullptr },
    { { "-p0.2" }, true, "", [](const cArgsKelvo& a) { return a.plotParameters.penDiameter == 64000; } },
    { { "-x-2", "-y1.5mil" }, true, "",
      [](const cArgsKelvo& a) { return a.plotParameters.offsetX == -16256000 && a.plotParameters.offsetY == 12192; } },
    { { "-E+0.05" }, true, "",
      [](const cArgsKelvo& a) {
        // An explicit sign picks one side: +0.05 sets the plus tolerance and leaves the minus one
        // at its default of 0.0.
        return a.plotParameters.drillTolerancePlus == 0.05 && a.plotParameters.drillToleranceMinus == 0.0;
      } },
    { { "-E-0.05" }, true, "",
      [](const cArgsKelvo& a) {
        // The minus side is stored as a magnitude, so the sign survives only in the choice of the
        // member.
        return a.plotParameters.drillTolerancePlus == 0.0 && a.plotParameters.drillToleranceMinus == 0.05;
      } },
    { { "-E0.05" }, true, "",
      [](const cArgsKelvo& a) {
        // Without a sign the value holds for both sides. The parser has to look at the text for
        // this, because 0.05 and +0.05 are the same number.
        return a.plotParameters.drillTolerancePlus == 0.05 && a.plotParameters.drillToleranceMinus == 0.05;
      } },
    { { "-D0.1", "-F-0.2" }, true, "",
      [](const cArgsKelvo& a) {
        const cPlotParameters& p = a.plotParameters;
        return p.drawToleranceMinus == 0.1 && p.drawTolerancePlus == 0.1 && p.flashToleranceMinus == 0.2 &&
               p.flashTolerancePlus == 0.0;
      } },
    { { "-E1.5" }, false, "Parameter for option -E must be in the range -1...1\n", nullptr },
    { { "-a" }, false, "", nullptr },
    { { "-t" }, false, "", nullptr },
    { { "-Sno-such-script.scr" }, false, "Can't open 'no-such-script.scr'\n", nullptr },
    { { "-Nq", "-Xcf-" }, true, "",
      [](const cArgsKelvo& a) {
        // Flags can share one dash, and a minus behind a letter turns off just that flag: -Xcf-
        // switches X and c on and f off, so fillPads leaves its default of true while
        // positiveCoordinates stays true.
        return a.noPrompts && a.plotParameters.quickPlot && a.executeCamProcessor && a.plotParameters.positiveCoordinates &&
               !a.plotParameters.fillPads;
      } },
    { { "-O-", "-e", "-m", "-r", "-u" }, true, "",
      [](const cArgsKelvo& a) {
        const cPlotParameters& p = a.plotParameters;
        return !p.optimizePenMovement && p.emulateApertures && p.mirror && p.rotate90 && p.upsideDown;
      } },
    { { "-C", "" }, true, "", [](const cArgsKelvo& a) { return !a.command.isNull() && a.command.isEmpty(); } },
    { { "-dCAMJOB", "-ojob.gbr", "-gcfg", "-jcfg.json", "-Avar", "-Ruser.drl", "-Wwheel.whl", "-Umy.rc" }, true, "",
      [](const cArgsKelvo& a) {
        // Here the text behind the letter is taken whole as the value, so -dCAMJOB is one option
        // and not a group of flags. Whether letters can be grouped depends on the option.
        const cPlotParameters& p = a.plotParameters;
        return p.device == "CAMJOB" && p.outputFile == "job.gbr" && p.gerberX2Configuration == "cfg" &&
               p.gerberX2ConfigurationFile == "cfg.json" && a.assemblyVariant == "var" && p.drillRackFile == "user.drl" &&
               p.apertureWheelFile == "wheel.whl" && a.userSettingsFile == "my.rc";
      } },
    { { "board.brd", "-N", "Top", "Bottom" }, true, "",
      [](const cArgsKelvo& a) {
        // Options may stand between the plain arguments. -N takes no value and so does not swallow
        // Top; the first plain argument is the drawing, and the others keep their order as layers.
        return a.drawingFile == "board.brd" && a.noPrompts && a.layers.size() == 2 && a.layers[0] == "Top" &&
               a.layers[1] == "Bottom";
      } },
  };
  for (const auto& c : cases) {
    // A new object for each row, because the checks count on untouched defaults: the -E+0.05 row
    // expects a minus tolerance of 0.0, which the -E-0.05 row changes.
    cArgsKelvo args(QStringLiteral("banner"), QStringLiteral("kelvo"), KelvoCommandLine(c.arguments),
                    QStringLiteral("[filename [layer...]]"), KelvoOptTestVariable);
    const cParseOutcome run = RunParse(args);
    const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(run.ok, c.ok) << label;
    EXPECT_EQ(run.err, c.err) << label;
    if (c.check) {
      EXPECT_TRUE(c.check(args)) << label;
    }
  }
}

// The file named by -S has to open during the parse, as the failing no-such-script.scr row shows.
// An empty file is enough, and its path is kept as given. Option and value are two arguments here,
// one in that row.
TEST(KelvoOpt, ReadableScriptFileIsAccepted)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString script = dir.filePath(QStringLiteral("start.scr"));
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  cArgsKelvo args(QStringLiteral("banner"), QStringLiteral("kelvo"), KelvoCommandLine({ "-S", script }),
                  QStringLiteral("[filename [layer...]]"), KelvoOptTestVariable);
  ASSERT_TRUE(RunParse(args).ok);
  EXPECT_EQ(args.scriptFile, script);
}

TEST(KelvoOpt, UsageListsTheOptionsInTwoColumns)
{
  cArgsKelvo args(QStringLiteral("KELVO Version x"), QStringLiteral("kelvo"), KelvoCommandLine({ "-?" }),
                  QStringLiteral("[filename [layer...]]"), KelvoOptTestVariable);
  const cParseOutcome run = RunParse(args);
  // The help goes to the output channel and still makes the parse fail, so a caller can stop
  // without an error text.
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.err, "");
  const QStringList lines = QString::fromStdString(run.out).split(QLatin1Char('\n'));
  // Banner, syntax, 17 rows for 33 options, and the empty piece after the last line feed.
  ASSERT_EQ(lines.size(), 20) << run.out;
  EXPECT_EQ(lines[0], QStringLiteral("KELVO Version x"));
  EXPECT_EQ(lines[1], QStringLiteral("Syntax: kelvo [options] [filename [layer...]]"));
  // The widths in the format only pad and never cut, so the long help of -d pushes its right
  // neighbour out of line. The padding also stays at the end of a row, and the expected texts must
  // contain it.
  const auto entry = [](char letter, const char* hint, const char* help) {
    return QString::asprintf(" -%c%-3s  %-30s", letter, hint, help);
  };
  // The list runs down the left column before the right one. With 33 options the left column takes
  // 17, so this row pairs the 1st with the 18th, and the last row, lines[18], has no partner.
  EXPECT_EQ(lines[2], " " + entry('A', "xxx", "Assembly variant") + entry('f', "+", "Fill pads"));
  EXPECT_EQ(lines[9], " " + entry('P', "xxx", "plotter Pen (layer=pen)") + entry('q', "-", "Quick plot"));
  EXPECT_EQ(lines[15], " " + entry('a', "", "obsolete") + entry('w', "xxx", "page Width (inch)"));
  EXPECT_EQ(lines[17], " " + entry('d', "xxx", "CAMJOB to run a JSON CAM job or a legacy device name (-d? for legacy DEVICE list)") +
                         entry('y', "xxx", "offset Y (inch)"));
  EXPECT_EQ(lines[18], " " + entry('e', "-", "Emulate apertures"));
  EXPECT_EQ(lines[19], QString());
}

// For each byte the value is shifted left by one, bit 31 of the result moves to bit 0, and the
// byte is added. From 0 the bytes 1, 2, 3 give 1, then 1 * 2 + 2 = 4, then 4 * 2 + 3 = 11, so the
// order of the bytes counts.
TEST(KelvoOpt, ChecksumFoldsBit31)
{
  // The fold comes before the addition and the sum is not folded again: 0x7FFFFFFF shifts to
  // 0xFFFFFFFE, folds to 0x7FFFFFFF, and adding 0xFF gives 0x800000FE with bit 31 set.
  const struct {
    uint32_t start;
    std::vector<unsigned char> bytes;
    uint32_t value;
  } cases[] = {
    { 0, {}, 0 },
    { 0, { 1 }, 1 },
    { 0, { 1, 2 }, 4 },
    { 0, { 1, 2, 3 }, 11 },
    { 0x40000000u, { 0 }, 1 },          // the shifted value has bit 31: folded into bit 0
    { 0xC0000000u, { 0xFF }, 0x100 },   // bit 32 drops off, bit 31 folds
    { 0x80000000u, { 7 }, 7 },          // bit 31 leaves the 32 bits
    { 0xFFFFFFFFu, { 0 }, 0x7FFFFFFF }, // 0xFFFFFFFE folded
    { 0x7FFFFFFFu, { 0xFF }, 0x800000FEu },
  };
  for (const auto& c : cases) {
    cChecksum checksum(c.start);
    checksum.AddBytes(c.bytes.data(), int(c.bytes.size()));
    EXPECT_EQ(checksum.Value(), c.value) << std::hex << c.start;
  }
  // A null pointer adds nothing whatever the count; three zero bytes would have turned 5 into 40.
  cChecksum nothing(5);
  nothing.AddBytes(nullptr, 3);
  EXPECT_EQ(nothing.Value(), 5u);

  // Numbers go in least significant byte first, texts byte by byte.
  cChecksum asInt, asBytes, asShort, asShortBytes, asText, asTextBytes;
  asInt.AddInt(0x01020304u);
  asBytes.AddBytes("\x04\x03\x02\x01", 4);
  EXPECT_EQ(asInt.Value(), asBytes.Value());
  asShort.AddShort(0x0A0B);
  asShortBytes.AddBytes("\x0B\x0A", 2);
  EXPECT_EQ(asShort.Value(), asShortBytes.Value());
  // Neither a length nor a terminating zero goes in with the text.
  asText.AddString(QStringLiteral("ab"));
  asTextBytes.AddBytes("ab", 2);
  EXPECT_EQ(asText.Value(), asTextBytes.Value());
}

TEST(KelvoOpt, RecordChecksumCoversThePlainMembersAndFourTexts)
{
  cArgsKelvo args(QStringLiteral("banner"), QStringLiteral("kelvo"), KelvoCommandLine({}),
                  QStringLiteral("[filename [layer...]]"), KelvoOptTestVariable);
  const cPlotParameters& base = args.plotParameters;
  const int baseChecksum = base.Checksum();

  // Records that differ only in these texts have equal checksums, so the checksum cannot be used
  // to notice a change in them.
  const std::function<void(cPlotParameters&)> unchanged[] = {
    [](cPlotParameters& p) { p.gerberX2Configuration = QStringLiteral("x"); },
    [](cPlotParameters& p) { p.gerberX2ConfigurationFile = QStringLiteral("x.json"); },
    [](cPlotParameters& p) { p.workingFolder = QStringLiteral("/tmp"); },
  };
  for (const auto& change : unchanged) {
    cPlotParameters copy;
    copy = base;
    change(copy);
    EXPECT_EQ(copy.Checksum(), baseChecksum);
  }
  // Each entry changes one member of a fresh copy. Tiny changes must count as well, such as one
  // unit of page height or a velocity of 1e-300, so the values have to go in exactly and not
  // rounded.
  const std::function<void(cPlotParameters&)> changed[] = {
    [](cPlotParameters& p) { p.positiveCoordinates = false; },
    [](cPlotParameters& p) { p.pageHeight += 1; },
    [](cPlotParameters& p) { p.penTable[255] = 1; },
    [](cPlotParameters& p) { p.penDiameter = 1; },
    [](cPlotParameters& p) { p.scaleFactor = 2.0; },
    [](cPlotParameters& p) { p.offsetY = -1; },
    [](cPlotParameters& p) { p.penVelocity = 1e-300; },
    [](cPlotParameters& p) { p.drillTolerancePlus = 0.1; },
    [](cPlotParameters& p) { p.upsideDown = true; },
    [](cPlotParameters& p) { p.apertureWheelFile = QStringLiteral("w"); },
    [](cPlotParameters& p) { p.drillRackFile = QStringLiteral("r"); },
    [](cPlotParameters& p) { p.device = QStringLiteral("GERBER"); },
    [](cPlotParameters& p) { p.outputFile = QStringLiteral("o"); },
  };
  int index = 0;
  for (const auto& change : changed) {
    cPlotParameters copy;
    copy = base;
    change(copy);
    EXPECT_NE(copy.Checksum(), baseChecksum) << "change " << index++;
  }
  // A zero record has its own, fixed checksum: every byte zero keeps the value zero.
  EXPECT_EQ(cPlotParameters().Checksum(), 0);
}

// Assignment takes over the plain members and five texts but leaves the two GerberX2 texts of the
// target alone: section keeps section.json, and its configuration stays null although the source
// has one.
TEST(KelvoOpt, AssignmentKeepsTheTargetsGerberX2Texts)
{
  cPlotParameters source;
  source.pageWidth = 123;
  source.penTable[7] = 9;
  source.device = QStringLiteral("PS");
  source.outputFile = QStringLiteral("out.ps");
  source.apertureWheelFile = QStringLiteral("w.whl");
  source.drillRackFile = QStringLiteral("r.drl");
  source.workingFolder = QStringLiteral("/work");
  source.gerberX2Configuration = QStringLiteral("{}");
  source.gerberX2ConfigurationFile = QStringLiteral("source.json");
  source.drillToleranceMinus = 0.25;

  cPlotParameters section;
  section.gerberX2ConfigurationFile = QStringLiteral("section.json");
  section = source;
  EXPECT_EQ(section.pageWidth, 123);
  EXPECT_EQ(section.penTable[7], 9);
  EXPECT_EQ(section.device, source.device);
  EXPECT_EQ(section.outputFile, source.outputFile);
  EXPECT_EQ(section.apertureWheelFile, source.apertureWheelFile);
  EXPECT_EQ(section.drillRackFile, source.drillRackFile);
  EXPECT_EQ(section.workingFolder, source.workingFolder);
  EXPECT_EQ(section.drillToleranceMinus, 0.25);
  EXPECT_TRUE(section.gerberX2Configuration.isNull());
  EXPECT_EQ(section.gerberX2ConfigurationFile, QStringLiteral("section.json"));
  // Equal although the GerberX2 texts differ, since those are outside the checksum.
  EXPECT_EQ(section.Checksum(), source.Checksum());

  // The copy constructor leaves the same text out, and as a new record has none of its own to
  // keep, it ends up null.
  const cPlotParameters copied(source);
  EXPECT_EQ(copied.device, source.device);
  EXPECT_TRUE(copied.gerberX2ConfigurationFile.isNull());
}

TEST(KelvoOpt, ProcessWideCommandLine)
{
  EXPECT_EQ(GetArgsKelvo(), nullptr);
  cArgsKelvo args(QString(), QStringLiteral("kelvo"), {}, QString(), KelvoOptTestVariable);
  SetArgsKelvo(&args);
  EXPECT_EQ(GetArgsKelvo(), &args);
  // args lives on the stack, so the pointer must be cleared before the test ends, or
  // GetArgsKelvo() would hand out a dead object.
  SetArgsKelvo(nullptr);
  EXPECT_EQ(GetArgsKelvo(), nullptr);
}

} // namespace

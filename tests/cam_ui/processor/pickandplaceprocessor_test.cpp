// The pick-and-place files of a board: paths and separators, the rotation, which
// elements and SMDs make the entries of each side, the header and the lines with each
// element's origin, values and population taken from the schematic's default assembly
// variant, the output files and their failures, and the CSV files as Python's csv
// module reads them.
#include "cam_ui/processor/pickandplaceprocessor.h"

#include "application/kelvoapp.h"
#include "file_contents.h"
#include "file_size_limit.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"

#include "../../model/board_file.h"
#include "../../output/cam_demo.h"
#include "../../output/csv_reader.h"
#include "message_answers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace PickAndPlaceTest {

// S2: two SMDs 1 mm apart about the origin; TH: through-hole pads only; BOTH: an SMD
// on each side, the bottom one last; MIX: a pad and an SMD; EDGE: the lands of a
// receptacle, all at one edge of the body the origin is the centre of.
const char* const Library = "<libraries>\n<library name=\"lib\">\n<packages>\n"
                            "<package name=\"S2\">\n"
                            "<smd name=\"1\" x=\"-0.5\" y=\"0\" dx=\"1\" dy=\"3\" layer=\"1\"/>\n"
                            "<smd name=\"2\" x=\"0.5\" y=\"0\" dx=\"0.2\" dy=\"0.2\" layer=\"1\"/>\n"
                            "</package>\n"
                            "<package name=\"TH\">\n"
                            "<pad name=\"1\" x=\"-1\" y=\"0\" drill=\"0.8\"/>\n"
                            "<pad name=\"2\" x=\"1\" y=\"0\" drill=\"0.8\"/>\n"
                            "</package>\n"
                            "<package name=\"BOTH\">\n"
                            "<smd name=\"1\" x=\"-2\" y=\"1\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                            "<smd name=\"2\" x=\"2\" y=\"-1\" dx=\"1\" dy=\"1\" layer=\"16\"/>\n"
                            "</package>\n"
                            "<package name=\"MIX\">\n"
                            "<pad name=\"1\" x=\"-3\" y=\"0\" drill=\"0.8\"/>\n"
                            "<smd name=\"2\" x=\"3\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                            "</package>\n"
                            "<package name=\"EDGE\">\n"
                            "<smd name=\"A1\" x=\"-3\" y=\"3\" dx=\"0.3\" dy=\"1\" layer=\"1\"/>\n"
                            "<smd name=\"B1\" x=\"3\" y=\"3\" dx=\"0.3\" dy=\"1\" layer=\"1\"/>\n"
                            "<wire x1=\"-4.5\" y1=\"-3.5\" x2=\"4.5\" y2=\"-3.5\" width=\"0.1\" layer=\"51\"/>\n"
                            "<wire x1=\"-4.5\" y1=\"3.5\" x2=\"4.5\" y2=\"3.5\" width=\"0.1\" layer=\"51\"/>\n"
                            "</package>\n"
                            "</packages>\n</library>\n</libraries>\n";

// The first line of every file.
const char* const TabHeader = "Name\tX (mm)\tY (mm)\tRotation (deg)\tValue\tPackage\r\n";
// The same columns as in the tab format, separated by a comma and a blank. Both headers end in CR
// LF, and the tests compare whole files, so a plain line feed would fail.
const char* const CsvHeader = "Name, X (mm), Y (mm), Rotation (deg), Value, Package\r\n";

// The names, the package and the value are filled in by one arg() call, so a percent sign in one
// of them does not disturb the others. The later calls do search the inserted text: a value
// holding "%4" would receive the x coordinate, while "1%" is left alone. The strings go into the
// XML as they are, so the caller writes a quote as &quot;. The extra attributes follow the closing
// quote of rot directly and must begin with a blank.
QString Element(const char* name, const char* package, const char* value, double x, double y,
                const char* rotation = "R0", const char* extra = "")
{
  return QStringLiteral("<element name=\"%1\" library=\"lib\" package=\"%2\" value=\"%3\" x=\"%4\" y=\"%5\" "
                        "rot=\"%6\"%7/>\n")
      .arg(QLatin1String(name), QLatin1String(package), QLatin1String(value))
      .arg(x)
      .arg(y)
      .arg(QLatin1String(rotation), QLatin1String(extra));
}

// Puts the library and the given elements into the empty board document and loads it. Both
// replacements look for the exact text of an empty section, and QString::replace() changes nothing
// where that text is missing. The caller keeps the result while an exporter works, since the
// exporter is given a plain pointer to the drawing in it.
BoardFileTest::tLoadedBoard Board(const QString& elements)
{
  return BoardFileTest::LoadBoard(BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<libraries>\n</libraries>\n"), QString::fromLatin1(Library));
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n") + elements + QStringLiteral("</elements>\n"));
    return body;
  }));
}

class PickAndPlace : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  // An exporter writing "pnp_front.<format>" and "pnp_back.<format>" into the folder.
  std::unique_ptr<cPickAndPlaceProcessor> Exporter(oDrawing* drawing, const QString& format = QStringLiteral("txt"))
  {
    // %BOARDSIDE becomes front or back in the file name. Each call makes a new exporter for the
    // same folder, so a second export in the same format writes to the paths of the first.
    std::unique_ptr<cPickAndPlaceProcessor> exporter(new cPickAndPlaceProcessor(drawing));
    exporter->SetOutputFolder(folder.path());
    exporter->SetName(QStringLiteral("pnp_%BOARDSIDE"));
    exporter->SetOutputFormat(format);
    return exporter;
  }

  QString Front(const QString& format = QStringLiteral("txt")) const
  {
    // The bytes are decoded without touching line ends, so the CR LF of every line can be
    // compared.
    return QString::fromLocal8Bit(ReadFileBytes(folder.filePath(QStringLiteral("pnp_front.") + format)));
  }
  QString Back(const QString& format = QStringLiteral("txt")) const
  {
    return QString::fromLocal8Bit(ReadFileBytes(folder.filePath(QStringLiteral("pnp_back.") + format)));
  }

  QTemporaryDir folder;
  // As a member it is in place before the test body starts and gathers the messages of all exports
  // in the test. A test that counts the messages of a later export clears it first.
  cMessageAnswers answers;
};

TEST_F(PickAndPlace, PathsFollowTheSideTheNameAndTheFormat)
{
  // Paths and output format are settled without a drawing, so a null one will do as long as
  // nothing is exported.
  cPickAndPlaceProcessor exporter(nullptr);
  exporter.SetOutputFolder(QStringLiteral("/out"));
  // Every %BOARDSIDE in the name is replaced, and the name may hold folders. A name without it
  // gives both sides the same path, and GetOutputFiles() then lists that path twice. One exporter
  // serves all cases, so each setter has to take effect on the next query.
  const struct {
    const char* name;
    const char* format;
    const char* front;
    const char* back;
  } cases[] = {
      {"pnp_%BOARDSIDE", "csv", "/out/pnp_front.csv", "/out/pnp_back.csv"},
      {"assembly/%BOARDSIDE/%BOARDSIDE", "txt", "/out/assembly/front/front.txt", "/out/assembly/back/back.txt"},
      {"placement", "mnt", "/out/placement.mnt", "/out/placement.mnt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exporter.SetName(QLatin1String(c.name));
    exporter.SetOutputFormat(QLatin1String(c.format));
    EXPECT_EQ(exporter.GetOutputFiles(), (QStringList{QLatin1String(c.front), QLatin1String(c.back)}));
    EXPECT_EQ(exporter.GetOutputPath(0), QLatin1String(c.front)) << "any side but the back is the front";
  }
}

TEST_F(PickAndPlace, OnlyCsvSeparatesByCommaAndSpace)
{
  cPickAndPlaceProcessor exporter(nullptr);
  // The format is compared with its case: "CSV" gets the tab, as does an empty or an unknown
  // format.
  const struct {
    const char* format;
    const char* separator;
  } cases[] = {{"csv", ", "}, {"txt", "\t"}, {"CSV", "\t"}, {"", "\t"}, {"mnt", "\t"}};
  for (const auto& c : cases) {
    exporter.SetOutputFormat(QLatin1String(c.format));
    EXPECT_EQ(exporter.GetSeparator(), QLatin1String(c.separator)) << c.format;
  }
}

TEST_F(PickAndPlace, RotationInDegreesWithoutMirrorOrSpin)
{
  QString elements;
  // The letters M and S before the R leave the angle as it is: MR90 gives 90, not 270, and SMR22.5
  // gives 22.5.
  const struct {
    const char* rotation;
    double degrees;
  } cases[] = {{"R0", 0}, {"R90", 90}, {"R180", 180}, {"R270", 270}, {"MR90", 90}, {"SR45", 45}, {"SMR22.5", 22.5}};
  // The elements are named E0 to E6 in the order of the cases, and the second loop counts from 0
  // again to find them. qPrintable() points into a temporary that lives until the end of the
  // statement, by which time Element() has copied the name.
  int i = 0;
  for (const auto& c : cases)
    elements += Element(qPrintable(QStringLiteral("E%1").arg(i++)), "S2", "", 10, 10, c.rotation);
  auto loaded = Board(elements);
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  i = 0;
  for (const auto& c : cases) {
    const oElement* element = loaded.Board()->FindElement(QStringLiteral("E%1").arg(i++));
    ASSERT_NE(element, nullptr);
    EXPECT_DOUBLE_EQ(cPickAndPlaceProcessor::GetRotationDegrees(element), c.degrees) << c.rotation;
  }
}

// A header names the columns and their units; each line gives the element's origin,
// the centre its package is drawn about, not the centre of its lands: a receptacle's
// contacts lie at one edge of its body (J1, whose lands' centre is 3 mm off).
TEST_F(PickAndPlace, LinesGiveTheOriginRotationValueAndPackageUnderAHeader)
{
  // The elements are not given in name order, so the expected text also shows that the lines are
  // sorted: J1 comes first. Coordinates and angles have two decimals.
  auto loaded = Board(Element("R1", "S2", "10k", 1.5, 0, "R90") + Element("R2", "S2", "1k", -20.25, 7.5) +
                      Element("J1", "EDGE", "USB-C", 12.6, 4, "R180"));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  const struct {
    const char* format;
    const char* header;
    const char* front;
  } cases[] = {
      {"csv", CsvHeader, "J1, 12.60, 4.00, 180.00, USB-C, EDGE\r\nR1, 1.50, 0.00, 90.00, 10k, S2\r\n"
                         "R2, -20.25, 7.50, 0.00, 1k, S2\r\n"},
      {"txt", TabHeader, "J1\t12.60\t4.00\t180.00\tUSB-C\tEDGE\r\nR1\t1.50\t0.00\t90.00\t10k\tS2\r\n"
                         "R2\t-20.25\t7.50\t0.00\t1k\tS2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Exporter(loaded.drawing.get(), QLatin1String(c.format))->Export();
    EXPECT_EQ(Front(QLatin1String(c.format)), QLatin1String(c.header) + QLatin1String(c.front));
    EXPECT_EQ(Back(QLatin1String(c.format)), QLatin1String(c.header)) << "a side without parts keeps its header";
    // J1's lands lie at (-3, 3) and (3, 3) in the package, so their centre is (0, 3). Turned by
    // 180 degrees it is (0, -3), which from the origin (12.6, 4) gives (12.60, 1.00), the position
    // that must not appear.
    EXPECT_FALSE(Front(QLatin1String(c.format)).contains(QStringLiteral("12.60, 1.00")))
        << "not the centre of J1's lands, 3 mm away from its origin";
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
}

TEST_F(PickAndPlace, EachSideGetsTheElementsOfItsSmds)
{
  // The side follows from the layer of the SMDs once the element is placed: MR0 takes B1's lands
  // from layer 1 to layer 16.
  auto loaded = Board(Element("C2", "S2", "", 0, 0) + Element("C10", "S2", "", 10, 0) +
                      Element("R1", "S2", "", 20, 0) + Element("B1", "S2", "", 30, 0, "MR0") +
                      Element("J1", "TH", "", 40, 0) + Element("U1", "BOTH", "", 50, 10) +
                      Element("M1", "MIX", "", 60, 0));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  const auto exporter = Exporter(loaded.drawing.get());
  exporter->Export();
  // By character code: C10 before C2. The through-hole element has no entry; M1, with
  // an SMD beside its pad, is listed at its origin.
  EXPECT_EQ(Front(), QLatin1String(TabHeader) +
                         QStringLiteral("C10\t10.00\t0.00\t0.00\t\tS2\r\nC2\t0.00\t0.00\t0.00\t\tS2\r\n"
                                        "M1\t60.00\t0.00\t0.00\t\tMIX\r\nR1\t20.00\t0.00\t0.00\t\tS2\r\n"
                                        "U1\t50.00\t10.00\t0.00\t\tBOTH\r\n"));
  // The mirrored element lies below; U1, with an SMD on each side, is on both lists.
  EXPECT_EQ(Back(), QLatin1String(TabHeader) +
                        QStringLiteral("B1\t30.00\t0.00\t0.00\t\tS2\r\nU1\t50.00\t10.00\t0.00\t\tBOTH\r\n"));

  // The entries can still be asked for after the export, by the layer number of the side: 1 for
  // the front and 16 for the back.
  const PickAndPlaceEntry front = exporter->GetEntries(1).value(QStringLiteral("U1"));
  EXPECT_EQ(front.side, 1);
  EXPECT_EQ(front.package, QStringLiteral("BOTH"));
  const PickAndPlaceEntry back = exporter->GetEntries(16).value(QStringLiteral("U1"));
  EXPECT_EQ(back.side, 16);
  // The extent runs over the centres of the lands: U1 stands at x = 50 mm and its SMDs at -2 and
  // 2, which gives 48 and 52 mm. With the 1 mm wide lands counted it would be 47.5 to 52.5. The
  // SMD at -2 lies on the front, so the entry of the back takes in the lands of both sides.
  EXPECT_EQ(back.minX, 48 * 320000);
  EXPECT_EQ(back.maxX, 52 * 320000);
  // The position is the origin and is kept apart from the extent, in units of which 320000 make a
  // millimetre.
  EXPECT_EQ(back.x, 50 * 320000);
  EXPECT_EQ(back.y, 10 * 320000);
}

// An empty file reads as an export that failed: a side without parts has its header.
TEST_F(PickAndPlace, AThroughHoleBoardGivesTwoFilesWithTheHeaderAlone)
{
  // These elements have drilled pads and no SMD, so neither side gets an entry, yet both files
  // have to be written.
  auto loaded = Board(Element("J1", "TH", "", 40, 0) + Element("J2", "TH", "", 50, 0));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  for (const char* format : {"txt", "csv"}) {
    SCOPED_TRACE(format);
    Exporter(loaded.drawing.get(), QLatin1String(format))->Export();
    const QString header = QLatin1String(qstrcmp(format, "csv") == 0 ? CsvHeader : TabHeader);
    EXPECT_EQ(Front(QLatin1String(format)), header);
    EXPECT_EQ(Back(QLatin1String(format)), header);
  }
}

TEST_F(PickAndPlace, UnpopulatedElementsAreLeftOut)
{
  // R2 differs from R1 in its place and the populate attribute. It has SMDs on the front and would
  // be listed there but for that attribute.
  auto loaded = Board(Element("R1", "S2", "", 0, 0) + Element("R2", "S2", "", 10, 0, "R0", " populate=\"no\""));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  Exporter(loaded.drawing.get())->Export();
  EXPECT_EQ(Front(), QLatin1String(TabHeader) + QStringLiteral("R1\t0.00\t0.00\t0.00\t\tS2\r\n"));
}

TEST_F(PickAndPlace, EveryExportStartsAfresh)
{
  auto loaded = Board(Element("R1", "S2", "", 0, 0) + Element("R2", "S2", "", 10, 0));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  // The same exporter runs twice here. If Export() kept the entries it had gathered, R2 from the
  // first run would still be in the second file.
  const auto exporter = Exporter(loaded.drawing.get());
  exporter->Export();
  loaded.Board()->FindElement(QStringLiteral("R2"))->SetPopulate(false);
  exporter->Export();
  EXPECT_EQ(Front(), QLatin1String(TabHeader) + QStringLiteral("R1\t0.00\t0.00\t0.00\t\tS2\r\n"));
  // The entries themselves are checked besides the file, since callers can read them after the
  // export.
  EXPECT_EQ(exporter->GetEntries(1).keys(), QStringList{QStringLiteral("R1")});
}

TEST_F(PickAndPlace, OnePathForBothSidesGivesOneFile)
{
  auto loaded = Board(Element("T1", "S2", "", 0, 0) + Element("B1", "S2", "", 10, 0, "MR0"));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  const auto exporter = Exporter(loaded.drawing.get());
  // This replaces the name set by Exporter(). Without %BOARDSIDE both sides go to placement.txt.
  exporter->SetName(QStringLiteral("placement"));
  exporter->Export();
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("placement.txt")});
  // The back is written last.
  EXPECT_EQ(QString::fromLocal8Bit(ReadFileBytes(folder.filePath(QStringLiteral("placement.txt")))),
            QLatin1String(TabHeader) + QStringLiteral("B1\t10.00\t0.00\t0.00\t\tS2\r\n"));
}

// A value may hold the separator, a double quote or a line end: in csv such a field is
// quoted as RFC 4180 has it, so that Python's reader finds the six fields of each row;
// the other fields keep their bytes. The tab format quotes nothing: a tab or a line end
// in a field becomes a blank.
TEST_F(PickAndPlace, AValueWithTheSeparatorAQuoteOrALineEndStaysOneField)
{
  // The line feed, tab and carriage return are written as character references because an XML
  // parser turns the plain characters in an attribute into blanks. R3's value therefore reaches
  // the board with all three in it.
  auto loaded = Board(Element("R1", "S2", "10k, 1%", 0, 0) + Element("R2", "S2", "say &quot;hi&quot;", 10, 0) +
                      Element("R3", "S2", "a&#10;b&#9;c&#13;", 20, 0) + Element("R4", "S2", "plain", 30, 0));
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  Exporter(loaded.drawing.get(), QStringLiteral("csv"))->Export();
  std::vector<QStringList> rows;
  QString error;
  // The fields in the file are separated by a comma and a blank. The expected rows have no leading
  // blanks, so the reader has to skip them; a quote after a blank would otherwise not open a
  // quoted field.
  ASSERT_TRUE(output_test::ReadCsvRows(folder.filePath(QStringLiteral("pnp_front.csv")), QLatin1Char(','), true,
                                       &rows, &error))
      << qPrintable(error);
  const std::vector<QStringList> expected{{"Name", "X (mm)", "Y (mm)", "Rotation (deg)", "Value", "Package"},
                                          {"R1", "0.00", "0.00", "0.00", "10k, 1%", "S2"},
                                          {"R2", "10.00", "0.00", "0.00", "say \"hi\"", "S2"},
                                          {"R3", "20.00", "0.00", "0.00", "a\nb\tc\r", "S2"},
                                          {"R4", "30.00", "0.00", "0.00", "plain", "S2"}};
  EXPECT_EQ(rows, expected);
  // The quotes in R2's value are doubled and the whole field is quoted. R3 is quoted for its line
  // ends and keeps its tab. R4 and the numbers need no quotes and get none.
  EXPECT_EQ(Front(QStringLiteral("csv")), QLatin1String(CsvHeader) +
                                              QStringLiteral("R1, 0.00, 0.00, 0.00, \"10k, 1%\", S2\r\n"
                                                             "R2, 10.00, 0.00, 0.00, \"say \"\"hi\"\"\", S2\r\n"
                                                             "R3, 20.00, 0.00, 0.00, \"a\nb\tc\r\", S2\r\n"
                                                             "R4, 30.00, 0.00, 0.00, plain, S2\r\n"));
  Exporter(loaded.drawing.get())->Export();
  // In the tab format the comma of "10k, 1%" separates nothing and stays. Each of R3's three
  // control characters becomes one blank, so the value ends in a blank where the carriage return
  // was.
  EXPECT_EQ(Front(), QLatin1String(TabHeader) + QStringLiteral("R1\t0.00\t0.00\t0.00\t10k, 1%\tS2\r\n"
                                                               "R2\t10.00\t0.00\t0.00\tsay \"hi\"\tS2\r\n"
                                                               "R3\t20.00\t0.00\t0.00\ta b c \tS2\r\n"
                                                               "R4\t30.00\t0.00\t0.00\tplain\tS2\r\n"));
}

TEST_F(PickAndPlace, AFileThatCannotBeWrittenIsReportedAndKeepsTheEarlierOne)
{
  // Twenty lines of 26 to 28 bytes under a header of 49 bytes make 589 bytes, far above the limit
  // of 64 set below. The file of the back is the header alone and fits.
  QString elements;
  for (int i = 0; i < 20; ++i)
    elements += Element(qPrintable(QStringLiteral("R%1").arg(i)), "S2", "10k", i, 0);
  auto loaded = Board(elements);
  ASSERT_TRUE(loaded.Board()) << qPrintable(loaded.report);
  const QString front = folder.filePath(QStringLiteral("pnp_front.txt"));
  const QByteArray earlier = "R1\t0.00\t0.00\t0.00\t10k\tS2\r\nof an earlier run, long enough to matter\r\n";
  // The earlier file is written before the limit is set, so that it is complete when the export
  // tries to replace it.
  ASSERT_TRUE(WriteFileBytes(front, earlier));
  {
    // Files may grow to 64 bytes only: the front cannot be written, the back with its
    // header alone can.
    const cScopedFileSizeLimit limit(64);
    // The limit ends with this block, before the checks below read and report.
    Exporter(loaded.drawing.get())->Export();
  }
  // The message names the file on a second line, with the separators of the platform.
  EXPECT_TRUE(answers.Contains(QStringLiteral("Cannot write Pick and Place output.\n") +
                               QDir::toNativeSeparators(front)))
      << qPrintable(answers.Texts().join('|'));
  // The failed export must leave the earlier content byte for byte, neither emptied nor cut off at
  // 64 bytes.
  EXPECT_EQ(ReadFileBytes(front), earlier);
  EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("pnp_back.txt")))) << "the other side is written";
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("pnp_back.txt"), QStringLiteral("pnp_front.txt")}))
      << "the temporary file is gone";

  // A file that cannot even be opened: its folder is a file.
  answers.Clear();
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("blocked")), "a file"));
  const auto exporter = Exporter(loaded.drawing.get());
  exporter->SetName(QStringLiteral("blocked/%BOARDSIDE"));
  exporter->Export();
  // One message for each side: the failure of the front does not keep the back from being tried.
  // The messages were cleared above, as the one from the first part would be counted too.
  EXPECT_EQ(answers.Texts().filter(QStringLiteral("Cannot write Pick and Place output.")).size(), 2)
      << qPrintable(answers.Texts().join('|'));
}

// The CAM demonstration board written into a folder of its own with its schematic,
// as edited, and loaded as a user opens it.
class PickAndPlaceWithSchematic : public PickAndPlace {
protected:
  // Writes the files and opens the board. The schematic has the same base name in the same folder
  // and is written before the board is opened. A null string means that no schematic is written;
  // one from an earlier call stays in the folder, so the caller removes it. The caller owns the
  // drawing returned.
  std::unique_ptr<oDrawing> Load(const QString& board, const QString& schematic)
  {
    const QString path = folder.filePath(QStringLiteral("demo.brd"));
    EXPECT_TRUE(WriteFileBytes(path, board.toUtf8()));
    if (!schematic.isNull()) {
      EXPECT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("demo.sch")), schematic.toUtf8()));
    }
    return std::unique_ptr<oDrawing>(Application::OpenDrawingFile(path, 0, 1));
  }

  static QString DemoSchematic()
  {
    return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.sch")));
  }
};

TEST_F(PickAndPlaceWithSchematic, ValuesAndPopulationComeFromTheSchematicsDefaultVariant)
{
  // The board was last saved in the variant LITE, in which C10 is left out and R1 has
  // another value; its own fields are stale as well.
  QString board = output_test::CamDemoText();
  // QString::replace() does nothing if its text is not found, so these edits depend on the exact
  // wording of the demonstration board. The assertions on the variant and on C10 in the loop below
  // would show a board left unedited.
  board.replace(QLatin1String("<variantdefs>\n</variantdefs>"),
                QLatin1String("<variantdefs>\n<variantdef name=\"LITE\" current=\"yes\"/>\n</variantdefs>"));
  // R1 now has three values to choose from: 10k in the schematic, 4k7 in the board's own field and
  // 22k in the variant LITE. The result tells which source was used.
  board.replace(QLatin1String("value=\"10k\" x=\"20\" y=\"60\" smashed=\"yes\">\n"),
                QLatin1String("value=\"4k7\" x=\"20\" y=\"60\" smashed=\"yes\">\n<variant name=\"LITE\" value=\"22k\"/>\n"));
  board.replace(QLatin1String("x=\"20\" y=\"20\" smashed=\"yes\" rot=\"MR0\">\n"),
                QLatin1String("x=\"20\" y=\"20\" smashed=\"yes\" rot=\"MR0\" populate=\"no\">\n"
                              "<variant name=\"LITE\" populate=\"no\"/>\n"));
  QString schematic = DemoSchematic();
  schematic.replace(QLatin1String("<variantdefs>\n</variantdefs>"),
                    QLatin1String("<variantdefs>\n<variantdef name=\"LITE\" current=\"yes\"/>\n</variantdefs>"));
  schematic.replace(QLatin1String("<attribute name=\"MPN\" value=\"CC0805-100N\"/>\n"),
                    QLatin1String("<attribute name=\"MPN\" value=\"CC0805-100N\"/>\n<variant name=\"LITE\" "
                                  "populate=\"no\"/>\n"));

  // With the schematic R1 gets 10k and C10 is populated again, so it appears on the back. Without
  // it the board's current variant counts: R1 gets 22k, not 4k7, and the back has no entries.
  const struct {
    const char* name;
    bool withSchematic;
    const char* front;
    const char* back;
    const char* variantAfter;
  } cases[] = {
      {"with the schematic, in the default variant", true, "R1\t20.00\t60.00\t0.00\t10k\tR0805\r\n",
       "C10\t20.00\t20.00\t0.00\t100n\tC0805\r\n", ""},
      {"without it, as the board stands", false, "R1\t20.00\t60.00\t0.00\t22k\tR0805\r\n", "", "LITE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one folder. Without this the second would still find the schematic of the
    // first.
    QFile::remove(folder.filePath(QStringLiteral("demo.sch")));
    const std::unique_ptr<oDrawing> drawing = Load(board, c.withSchematic ? schematic : QString());
    ASSERT_TRUE(drawing && drawing->GetBoard());
    // LITE must be current and C10 left out before the export, or the expected files would prove
    // nothing about the change to the default variant.
    ASSERT_EQ(drawing->GetSettings().currentVariant, QStringLiteral("LITE"));
    ASSERT_FALSE(drawing->GetBoard()->FindElement(QStringLiteral("C10"))->GetPopulate());
    Exporter(drawing.get())->Export();
    EXPECT_EQ(Front(), QLatin1String(TabHeader) + QLatin1String(c.front));
    EXPECT_EQ(Back(), QLatin1String(TabHeader) + QLatin1String(c.back));
    // The export with the schematic leaves the drawing in the default variant, whose name is
    // empty. Without a schematic the variant stays as it was.
    EXPECT_EQ(drawing->GetSettings().currentVariant, QLatin1String(c.variantAfter));
  }
  // Neither case may bring up a message, so a missing schematic is not reported as an error.
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
}

TEST_F(PickAndPlaceWithSchematic, PythonReadsTheCsvFiles)
{
  const std::unique_ptr<oDrawing> drawing = Load(output_test::CamDemoText(), DemoSchematic());
  ASSERT_TRUE(drawing && drawing->GetBoard());
  Exporter(drawing.get(), QStringLiteral("csv"))->Export();
  const QStringList Header{"Name", "X (mm)", "Y (mm)", "Rotation (deg)", "Value", "Package"};
  // The demonstration board has one part on each side. C10 is placed with MR0, so it is read from
  // the file of the back with a rotation of 0.00.
  const struct {
    const char* file;
    std::vector<QStringList> rows;
  } cases[] = {
      {"pnp_front.csv", {Header, {"R1", "20.00", "60.00", "0.00", "10k", "R0805"}}},
      {"pnp_back.csv", {Header, {"C10", "20.00", "20.00", "0.00", "100n", "C0805"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<QStringList> rows;
    QString error;
    ASSERT_TRUE(output_test::ReadCsvRows(folder.filePath(QLatin1String(c.file)), QLatin1Char(','), true, &rows, &error))
        << qPrintable(error);
    EXPECT_EQ(rows, c.rows);
  }
}

}  // namespace PickAndPlaceTest

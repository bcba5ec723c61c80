// The bill of materials of a board: the exporter's file name and extension, its disk
// copy of the user program, the run of that program on the schematic beside the board
// (its arguments, the schematic in its default variant, the run context) and a board
// without a schematic; and the lists the program writes, read back by Python's csv
// module.
#include "cam_ui/processor/bomengine.h"

#include "file_contents.h"
#include "files.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "output/camjob.h"
#include "ulp/ul_main.h"

#include "../../output/cam_demo.h"
#include "../../output/csv_reader.h"
#include "message_answers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace BomEngineTest {

// Stands in for the interpreter and notes what each run was given.
class cRecordingRunner : public cUlpRunner {
public:
  // The runner that was active is kept and put back by the destructor, so recorders must go out of
  // scope in the reverse order of their creation. One has to exist before Export is called, or the
  // program itself would run.
  cRecordingRunner() { previous = SetUlpRunner(this); }
  ~cRecordingRunner() override { SetUlpRunner(previous); }
  // A copy's destructor would put the earlier runner back while the original was still meant to
  // record.
  cRecordingRunner(const cRecordingRunner&) = delete;
  cRecordingRunner& operator=(const cRecordingRunner&) = delete;

  int Run(cUlpContext& context) override
  {
    // Everything is copied out of the context here, because the context is gone by the time the
    // tests look at the results.
    ++runs;
    arguments = context.GetArguments();
    oDrawing* drawing = context.GetDrawing();
    schematicName = drawing ? drawing->GetFilePath() : QString();
    isSchematic = drawing && drawing->GetSchematic();
    // The default variant has an empty name, so a missing drawing gets a text of its own to keep
    // the two apart.
    variant = drawing ? drawing->GetSettings().currentVariant : QStringLiteral("<none>");
    hasWindow = context.GetWindow() != nullptr;
    // The file has to be read during the run, since the engine deletes its disk copy when it is
    // destroyed. value(0) yields an empty name when there are no arguments.
    program = ReadFileBytes(arguments.value(0));
    return 0;
  }
  QString GetUsageText(const cUlpContext&) override { return QString(); }

  int runs = 0;
  QStringList arguments;
  QString schematicName;
  bool isSchematic = false;
  QString variant;
  // Starts as true so that a test expecting no window passes only if a run really cleared it;
  // isSchematic starts as false for the same reason.
  bool hasWindow = true;
  QByteArray program;

private:
  cUlpRunner* previous = nullptr;
};

// The bytes of the program as built into the Qt resources, against which the disk copies are
// compared.
QByteArray UserProgram()
{
  return ReadFileBytes(QStringLiteral(":/cam/ulp/bom_for_cam_sch.ulp"));
}

class BomEngine : public testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so no test works with an unusable
    // folder.
    ASSERT_TRUE(folder.isValid());
    // Only the path is set; the directory itself is not created here.
    output = folder.filePath(QStringLiteral("out"));
  }

  // The CAM demonstration board as "demo.brd" in the folder, with the schematic text
  // beside it when one is given.
  std::unique_ptr<oDrawing> Board(const QString& schematic)
  {
    // A null string means no schematic file at all, whereas an empty but non-null one would still
    // write an empty file.
    if (!schematic.isNull()) {
      EXPECT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("demo.sch")), schematic.toUtf8()));
    }
    QString report;
    // The board comes from a text in memory. The path given with it names the board, and the
    // schematic is looked for beside that name, so both must share the folder and the base name
    // "demo".
    std::unique_ptr<oDrawing> drawing(
        LoadDrawingFromXml(folder.filePath(QStringLiteral("demo.brd")), output_test::CamDemoText(), &report));
    // EXPECT is used because ASSERT needs a function returning void. After a failure the caller
    // may therefore receive a null pointer.
    EXPECT_TRUE(drawing && drawing->GetBoard()) << qPrintable(report);
    return drawing;
  }

  // The engine works on the caller's drawing, so the board must outlive it; the tests declare the
  // board first. The name holds a subfolder, which makes the output for "csv" out/bom/list.csv.
  std::unique_ptr<cBOMEngine> Engine(oDrawing* drawing, const QString& listType, bool attributes,
                                     const QString& format)
  {
    std::unique_ptr<cBOMEngine> engine(new cBOMEngine(drawing));
    engine->SetOutputFolder(output);
    engine->SetName(QStringLiteral("bom/list"));
    engine->SetListType(listType);
    engine->SetListAttributes(attributes);
    engine->SetOutputFormat(format);
    return engine;
  }

  static QString DemoSchematic()
  {
    return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.sch")));
  }

  QTemporaryDir folder;
  QString output;
  cMessageAnswers answers;
};

TEST_F(BomEngine, TheFileTakesTheKnownFormatsAsExtension)
{
  // Paths and arguments can be asked for without a drawing.
  cBOMEngine engine(nullptr);
  engine.SetOutputFolder(QStringLiteral("/out"));
  engine.SetName(QStringLiteral("assembly/bom"));
  // Only the three lower-case words give an extension. With any other format the extension is
  // empty but the dot remains, so "xlsx" ends in "bom." and so does "CSV".
  const struct {
    const char* format;
    const char* extension;
    const char* path;
  } cases[] = {
      {"html", "html", "/out/assembly/bom.html"}, {"csv", "csv", "/out/assembly/bom.csv"},
      {"txt", "txt", "/out/assembly/bom.txt"},    {"text", "", "/out/assembly/bom."},
      {"xlsx", "", "/out/assembly/bom."},         {"CSV", "", "/out/assembly/bom."},
  };
  for (const auto& c : cases) {
    // One engine serves all cases, so the path must follow the current format and not be kept from
    // an earlier call.
    engine.SetOutputFormat(QLatin1String(c.format));
    EXPECT_EQ(engine.GetFileExtension(), QLatin1String(c.extension)) << c.format;
    EXPECT_EQ(engine.GetOutputFiles(), QStringList{QLatin1String(c.path)}) << c.format;
  }
}

TEST_F(BomEngine, TheProgramGetsSixArguments)
{
  cBOMEngine engine(nullptr);
  // The order is program, list type, attributes, format, folder, file name. Before
  // SetListAttributes is called the third is empty and not "false", and the file name is an empty
  // name, a dot and an empty format.
  EXPECT_EQ(engine.GetUserProgramArguments(QStringLiteral("p.ulp")),
            (QStringList{"p.ulp", "", "", "", "", "."}))
      << "every text starts empty";
  engine.SetOutputFolder(QStringLiteral("/out"));
  engine.SetName(QStringLiteral("bom"));
  engine.SetListType(QStringLiteral("values"));
  engine.SetOutputFormat(QStringLiteral("xlsx"));
  const struct {
    bool attributes;
    const char* word;
  } cases[] = {{true, "true"}, {false, "false"}};
  for (const auto& c : cases) {
    engine.SetListAttributes(c.attributes);
    // The file name keeps the raw format word, unlike the reported path.
    EXPECT_EQ(engine.GetUserProgramArguments(QStringLiteral("p.ulp")),
              (QStringList{"p.ulp", "values", QLatin1String(c.word), "xlsx", "/out", "bom.xlsx"}));
  }
}

TEST_F(BomEngine, EachCopyOfTheProgramReplacesTheLastAndGoesWithTheEngine)
{
  const QByteArray program = UserProgram();
  // Makes sure the resource was really read; otherwise two empty byte arrays would compare equal
  // below.
  ASSERT_TRUE(program.contains("Partlist exported from %s at %s"));
  // Declared outside the block so that the last path can still be checked once the engine is
  // destroyed.
  QString first, second;
  {
    cBOMEngine engine(nullptr);
    first = engine.ExtractUserProgram();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(cTempFolder::Instance().Contains(first)) << qPrintable(first);
    EXPECT_EQ(ReadFileBytes(first), program);
    second = engine.ExtractUserProgram();
    // A second extraction has to use a new name, so that a path from the first call cannot pass
    // for the new copy.
    EXPECT_NE(second, first);
    EXPECT_EQ(ReadFileBytes(second), program);
    EXPECT_FALSE(QFileInfo::exists(first)) << "the earlier copy is removed";
  }
  EXPECT_FALSE(QFileInfo::exists(second)) << "the last copy goes with the engine";
}

TEST_F(BomEngine, TheProgramRunsOnTheSchematicInItsDefaultVariant)
{
  // The schematic was saved in another variant.
  QString schematic = DemoSchematic();
  schematic.replace(QLatin1String("<variantdefs>\n</variantdefs>"),
                    QLatin1String("<variantdefs>\n<variantdef name=\"LITE\" current=\"yes\"/>\n</variantdefs>"));
  const std::unique_ptr<oDrawing> board = Board(schematic);
  ASSERT_TRUE(board);
  // Counted beforehand because only the difference matters: the run must leave as many live
  // contexts as it found.
  const int contexts = GetUlpLiveContextCount();
  cRecordingRunner runner;
  // The engine is a temporary and is destroyed at the end of this statement, along with its copy
  // of the program. The checks below therefore rely on what the runner stored.
  Engine(board.get(), QStringLiteral("values"), true, QStringLiteral("csv"))->Export();

  ASSERT_EQ(runner.runs, 1);
  ASSERT_EQ(runner.arguments.size(), 6);
  // Argument 0 is skipped because the name of the disk copy differs from run to run. The subfolder
  // stays in the file name and is not moved into the folder argument.
  EXPECT_EQ(runner.arguments.mid(1),
            (QStringList{"values", "true", "csv", output, "bom/list.csv"}));
  EXPECT_EQ(runner.program, UserProgram()) << "argument 0 is the program's disk copy";
  EXPECT_TRUE(runner.isSchematic);
  EXPECT_EQ(runner.schematicName, folder.filePath(QStringLiteral("demo.sch")));
  // An empty name is the default variant; "LITE" here would mean that the variant saved as current
  // was used.
  EXPECT_EQ(runner.variant, QString());
  EXPECT_FALSE(runner.hasWindow);
  EXPECT_EQ(GetUlpLiveContextCount(), contexts) << "the run context is released";
  EXPECT_FALSE(IsUlpRunning());
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
}

TEST_F(BomEngine, ABoardWithoutSchematicGetsNoListAndNoMessage)
{
  const std::unique_ptr<oDrawing> board = Board(QString());
  ASSERT_TRUE(board);
  cRecordingRunner runner;
  // The engine is kept in a variable because its output path is asked for after the export.
  const auto engine = Engine(board.get(), QStringLiteral("parts"), false, QStringLiteral("csv"));
  engine->Export();
  EXPECT_EQ(runner.runs, 0);
  EXPECT_FALSE(QFileInfo::exists(engine->GetOutputFiles().value(0)));
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
}

TEST_F(BomEngine, ASchematicThatCannotBeLoadedRunsNothing)
{
  // The file exists but is no design, so this takes the path of a failed load and not that of a
  // missing schematic. Messages are left unchecked here.
  const std::unique_ptr<oDrawing> board = Board(QStringLiteral("not a design file"));
  ASSERT_TRUE(board);
  cRecordingRunner runner;
  const auto engine = Engine(board.get(), QStringLiteral("parts"), false, QStringLiteral("csv"));
  engine->Export();
  EXPECT_EQ(runner.runs, 0);
  EXPECT_FALSE(QFileInfo::exists(engine->GetOutputFiles().value(0)));
}

// ---- the lists the program writes; these run the user program itself

// The demonstration schematic with four more resistors of 10k (R2, R10 and R3 with
// the MPN of R1, R4 with another one), a device description whose headline holds a
// tab, and R3 left out in the variant LITE, which is current.
QString ListSchematic()
{
  QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.sch")));
  // QString::replace changes nothing when its pattern is absent, so these patterns must match the
  // demo file exactly, line breaks included. The character reference &#9; is the tab.
  text.replace(QLatin1String("<deviceset name=\"R\" prefix=\"R\" uservalue=\"yes\">\n"),
               QLatin1String("<deviceset name=\"R\" prefix=\"R\" uservalue=\"yes\">\n"
                             "<description>Chip&#9;resistor</description>\n"));
  text.replace(QLatin1String("<variantdefs>\n</variantdefs>"),
               QLatin1String("<variantdefs>\n<variantdef name=\"LITE\" current=\"yes\"/>\n</variantdefs>"));
  QString parts;
  // The order R2, R10, R3, R4 is neither alphabetical nor numerical, so a list in the right order
  // cannot simply come from the order in the file. The three-argument arg() fills all places in
  // one pass and does not take the percent sign in "RC0805-10K-1%" for a place marker.
  for (const char* name : {"R2", "R10", "R3", "R4"})
    parts += QStringLiteral("<part name=\"%1\" library=\"camdemo\" deviceset=\"R\" device=\"0805\" value=\"10k\">\n"
                            "<attribute name=\"MPN\" value=\"%2\"/>\n%3</part>\n")
                 .arg(QLatin1String(name),
                      QLatin1String(qstrcmp(name, "R4") == 0 ? "RC0805-10K-1%" : "RC0805-10K"),
                      QLatin1String(qstrcmp(name, "R3") == 0 ? "<variant name=\"LITE\" populate=\"no\"/>\n" : ""));
  // Goes in front of J1's opening tag, which is put back after the new parts.
  text.replace(QLatin1String("<part name=\"J1\""), parts + QStringLiteral("<part name=\"J1\""));
  QString instances;
  // Raised before each use, so the instances stand at 45.08, 50.16, 55.24 and 60.32 and do not
  // overlap at one point.
  double y = 40;
  for (const char* name : {"R2", "R10", "R3", "R4"})
    instances += QStringLiteral("<instance part=\"%1\" gate=\"G$1\" x=\"20.32\" y=\"%2\"/>\n")
                     .arg(QLatin1String(name))
                     .arg(y += 5.08);
  text.replace(QLatin1String("<instance part=\"J1\""), instances + QStringLiteral("<instance part=\"J1\""));
  return text;
}

class BomLists : public BomEngine {
protected:
  // As a job run does: the folders of the files exist before the exporter runs.
  static void RunAsJob(cBOMEngine& engine)
  {
    for (const QString& file : engine.GetOutputFiles())
      EnsureOutputDirectory(file);
    engine.Export();
  }

  // The rows of the CSV list, or none with a failure.
  std::vector<QStringList> CsvRows(const QString& listType, bool attributes)
  {
    // Declared before the engine so that it is destroyed after it.
    const std::unique_ptr<oDrawing> board = Board(ListSchematic());
    const auto engine = Engine(board.get(), listType, attributes, QStringLiteral("csv"));
    RunAsJob(*engine);
    std::vector<QStringList> rows;
    QString error;
    // A failed read is reported, but the rows are still returned, so callers that index into them
    // check the size first.
    EXPECT_TRUE(output_test::ReadCsvRows(engine->GetOutputFiles().value(0), QLatin1Char(';'), false, &rows, &error))
        << qPrintable(error);
    return rows;
  }
};

TEST_F(BomLists, AValuesListGroupsEqualParts)
{
  // Without attributes the differing MPN of R4 does not count, so R1 and the four added resistors
  // make a quantity of 5. R3 is among them because the list uses the default variant and not LITE.
  // The tab in the description comes out as a backslash and a "t".
  const std::vector<QStringList> rows = CsvRows(QStringLiteral("values"), false);
  // Cells separated by ";": no row ends in an empty cell the header does not name.
  const std::vector<QStringList> expected{
      {"Qty", "Value", "Device", "Package", "Parts", "Description"},
      {"1", "100n", "C0805", "C0805", "C10", ""},
      {"5", "10k", "R0805", "R0805", "R1, R2, R3, R4, R10", "Chip\\tresistor"},
      {"1", "HDR3", "HDR3", "HDR3", "J1", ""},
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(BomLists, AttributeValuesSplitRows)
{
  const std::vector<QStringList> rows = CsvRows(QStringLiteral("values"), true);
  // The header and four groups: the 10k resistors now fall into one row of four and one for R4,
  // whose MPN differs. The size is asserted because the rows are indexed below.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (QStringList{"Qty", "Value", "Device", "Package", "Parts", "Description", "MPN"}));
  // Only the first five cells are compared, which leaves the description and MPN of this part
  // open.
  EXPECT_EQ(rows[1].mid(0, 5), (QStringList{"1", "100n", "C0805", "C0805", "C10"}));
  EXPECT_EQ(rows[2], (QStringList{"4", "10k", "R0805", "R0805", "R1, R2, R3, R10", "Chip\\tresistor", "RC0805-10K"}));
  EXPECT_EQ(rows[3], (QStringList{"1", "10k", "R0805", "R0805", "R4", "Chip\\tresistor", "RC0805-10K-1%"}));
  EXPECT_EQ(rows[4].mid(0, 5), (QStringList{"1", "HDR3", "HDR3", "HDR3", "J1"}));
}

TEST_F(BomLists, APartsListInLoopOrder)
{
  const std::vector<QStringList> rows = CsvRows(QStringLiteral("parts"), true);
  // Takes the first cell of each row, so the header's "Part" leads the names. R10 comes after R4,
  // which means the digits are compared as a number.
  std::vector<QString> names;
  for (const QStringList& row : rows)
    names.push_back(row.value(0));
  // R3 is listed though the editor's variant leaves it out; J1's device has a package.
  EXPECT_EQ(names, (std::vector<QString>{"Part", "C10", "J1", "R1", "R2", "R3", "R4", "R10"}));
  EXPECT_EQ(rows[0], (QStringList{"Part", "Value", "Device", "Package", "Description", "MPN"}));
}

// A parts list is for buying and fitting: the attributes that steer the simulation
// get no column, while the others keep theirs.
TEST_F(BomLists, TheSimulationsAttributesGetNoColumn)
{
  QString schematic = ListSchematic();
  const QString simulation = QStringLiteral(
      "<attribute name=\"SPICEPREFIX\" value=\"R\"/>\n<attribute name=\"SPICEMODEL\" value=\"RMOD\"/>\n"
      "<attribute name=\"SPICEEXTRA\" value=\"TC=0.01\"/>\n<attribute name=\"SPICEGROUND\" value=\"\"/>\n"
      "<attribute name=\"SPICEINITCOND\" value=\"0\"/>\n<attribute name=\"KELVO_DIGITAL_SOURCE_FILE\" value=\"a.txt\"/>\n"
      "<attribute name=\"TOLERANCE\" value=\"1%\"/>\n");
  const QString r2 = QStringLiteral("<attribute name=\"MPN\" value=\"RC0805-10K\"/>\n");
  // R10 and R3 carry the same MPN line, so the search starts at R2's tag to hit the attribute of
  // R2. One part with an attribute is enough to give it a column.
  const int at = schematic.indexOf(QStringLiteral("<part name=\"R2\""));
  ASSERT_GE(at, 0);
  schematic.insert(schematic.indexOf(r2, at) + r2.size(), simulation);
  const std::unique_ptr<oDrawing> board = Board(schematic);
  // The two list types have different columns, so the filter is checked in both.
  for (const char* list : {"parts", "values"}) {
    SCOPED_TRACE(list);
    const auto engine = Engine(board.get(), QLatin1String(list), true, QStringLiteral("csv"));
    RunAsJob(*engine);
    std::vector<QStringList> rows;
    QString error;
    ASSERT_TRUE(output_test::ReadCsvRows(engine->GetOutputFiles().value(0), QLatin1Char(';'), false, &rows, &error))
        << qPrintable(error);
    ASSERT_GE(rows.size(), 2u);
    const QStringList header = rows[0];
    // Counting from the end suits both lists, as the values list has one column more in front of
    // these three.
    EXPECT_EQ(header.mid(header.size() - 3), (QStringList{"Description", "MPN", "TOLERANCE"}));
    // The cells are searched as well as the header, so a value that slipped in under another
    // column would be noticed.
    for (const QStringList& row : rows)
      for (const QString& cell : row)
        EXPECT_FALSE(cell.contains(QStringLiteral("SPICE"), Qt::CaseInsensitive) || cell == QLatin1String("RMOD") ||
                     cell == QLatin1String("a.txt"))
            << qPrintable(row.join(';'));
  }
}

// What the board itself is made of has nothing to buy: a part whose package is a bare
// hole, and a part the library or the user marks with the attribute BOM = EXCLUDE
// (plated mounting holes, fiducials, test pads). Another value of BOM keeps the part,
// and the mark gets no column.
TEST_F(BomLists, PartsWithNothingToBuyAreLeftOut)
{
  QString schematic = ListSchematic();
  // A package with a hole and no pads, used by H1 alone.
  schematic.replace(QLatin1String("</packages>"),
                    QLatin1String("<package name=\"NPTH3\">\n<hole x=\"0\" y=\"0\" drill=\"3.2\"/>\n</package>\n"
                                  "</packages>"));
  schematic.replace(QLatin1String("</symbols>"),
                    QLatin1String("<symbol name=\"MARK\">\n<circle x=\"0\" y=\"0\" radius=\"1.27\" width=\"0.254\" "
                                  "layer=\"94\"/>\n</symbol>\n</symbols>"));
  // The two device sets separate the two rules. MOUNT uses a package with pads and can be left out
  // only through its BOM attribute, while HOLE has no attribute and can be left out only through
  // its package.
  const QString mount = QStringLiteral(
      "<deviceset name=\"MOUNT\" prefix=\"H\">\n<gates>\n<gate name=\"G$1\" symbol=\"CONN3\" x=\"0\" y=\"0\"/>\n"
      "</gates>\n<devices>\n<device name=\"\" package=\"HDR3\">\n<connects>\n"
      "<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n"
      "<connect gate=\"G$1\" pin=\"3\" pad=\"3\"/>\n</connects>\n<technologies>\n<technology name=\"\">\n"
      "<attribute name=\"BOM\" value=\"EXCLUDE\"/>\n</technology>\n</technologies>\n</device>\n</devices>\n"
      "</deviceset>\n"
      "<deviceset name=\"HOLE\" prefix=\"H\">\n<gates>\n<gate name=\"G$1\" symbol=\"MARK\" x=\"0\" y=\"0\"/>\n"
      "</gates>\n<devices>\n<device name=\"\" package=\"NPTH3\">\n<technologies>\n<technology name=\"\"/>\n"
      "</technologies>\n</device>\n</devices>\n</deviceset>\n");
  schematic.replace(QLatin1String("</devicesets>"), mount + QLatin1String("</devicesets>"));
  // H1 goes for its bare hole, H2 for the mark in the library and J2 for its own mark, written in
  // lower case to show that case is ignored. J3 has another value of BOM and stays.
  const QString parts = QStringLiteral(
      "<part name=\"H1\" library=\"camdemo\" deviceset=\"HOLE\" device=\"\"/>\n"
      "<part name=\"H2\" library=\"camdemo\" deviceset=\"MOUNT\" device=\"\"/>\n"
      "<part name=\"J2\" library=\"camdemo\" deviceset=\"HDR3\" device=\"\" value=\"HDR3\">\n"
      "<attribute name=\"bom\" value=\"exclude\"/>\n</part>\n"
      "<part name=\"J3\" library=\"camdemo\" deviceset=\"HDR3\" device=\"\" value=\"HDR3\">\n"
      "<attribute name=\"BOM\" value=\"ALTERNATE\"/>\n</part>\n");
  schematic.replace(QLatin1String("<part name=\"J1\""), parts + QLatin1String("<part name=\"J1\""));
  QString instances;
  // Raised before each use, giving 70.16, 80.32, 90.48 and 100.64.
  double x = 60;
  for (const char* name : {"H1", "H2", "J2", "J3"})
    instances += QStringLiteral("<instance part=\"%1\" gate=\"G$1\" x=\"%2\" y=\"60.96\"/>\n")
                     .arg(QLatin1String(name))
                     .arg(x += 10.16);
  schematic.replace(QLatin1String("<instance part=\"J1\""), instances + QLatin1String("<instance part=\"J1\""));
  const std::unique_ptr<oDrawing> board = Board(schematic);
  for (const char* list : {"parts", "values"}) {
    SCOPED_TRACE(list);
    const auto engine = Engine(board.get(), QLatin1String(list), true, QStringLiteral("csv"));
    RunAsJob(*engine);
    std::vector<QStringList> rows;
    QString error;
    ASSERT_TRUE(output_test::ReadCsvRows(engine->GetOutputFiles().value(0), QLatin1Char(';'), false, &rows, &error))
        << qPrintable(error);
    ASSERT_GE(rows.size(), 2u);
    // The part names are in the first column of a parts list, but in the fifth of a values list,
    // after Qty, Value, Device and Package.
    const int names = qstrcmp(list, "parts") == 0 ? 0 : 4;
    QStringList listed;
    // Starts at 1 to skip the header. A cell such as "R1, R2, R3, R10" is split into single names,
    // so both list types end up as the same flat list.
    for (size_t r = 1; r < rows.size(); ++r)
      listed << rows[r].value(names).split(QStringLiteral(", "));
    // Sorted as plain text, which puts R10 before R2, unlike the order in the lists themselves.
    // The expected names follow this order.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"C10", "J1", "J3", "R1", "R10", "R2", "R3", "R4"}));
    EXPECT_FALSE(rows[0].contains(QStringLiteral("BOM"), Qt::CaseInsensitive)) << qPrintable(rows[0].join(';'));
    for (const QStringList& row : rows)
      EXPECT_FALSE(row.contains(QStringLiteral("ALTERNATE")) || row.contains(QStringLiteral("EXCLUDE")))
          << qPrintable(row.join(';'));
  }
}

TEST_F(BomLists, CellsKeepQuotesAndMarkup)
{
  QString schematic = ListSchematic();
  // Once the XML is read, the value is 0.1" <b> &, which holds a quote for CSV and markup
  // characters for HTML.
  schematic.replace(QLatin1String("value=\"100n\""), QLatin1String("value=\"0.1&quot; &lt;b&gt; &amp;\""));
  const std::unique_ptr<oDrawing> board = Board(schematic);
  {
    const auto engine = Engine(board.get(), QStringLiteral("parts"), false, QStringLiteral("csv"));
    RunAsJob(*engine);
    std::vector<QStringList> rows;
    QString error;
    ASSERT_TRUE(output_test::ReadCsvRows(engine->GetOutputFiles().value(0), QLatin1Char(';'), false, &rows, &error))
        << qPrintable(error);
    ASSERT_GE(rows.size(), 2u);
    // Row 1 is C10, the first part after the header, and cell 1 is its value. The reader has to
    // return the text unchanged, whatever quoting the file needed.
    EXPECT_EQ(rows[1].value(1), QStringLiteral("0.1\" <b> &"));
  }
  const auto engine = Engine(board.get(), QStringLiteral("parts"), false, QStringLiteral("html"));
  RunAsJob(*engine);
  const QString html = QString::fromUtf8(ReadFileBytes(engine->GetOutputFiles().value(0)));
  // The angle brackets and the ampersand are escaped, so the value shows as text and does not turn
  // bold. The quote may stay as it is inside a cell.
  EXPECT_TRUE(html.contains(QStringLiteral("<td>0.1\" &lt;b&gt; &amp;</td>"))) << qPrintable(html);
  EXPECT_TRUE(html.contains(QStringLiteral("<tr><td><b>Part</b></td><td><b>Value</b></td>"))) << qPrintable(html);
  EXPECT_TRUE(html.startsWith(QStringLiteral("<b>Partlist exported from demo.sch at "))) << qPrintable(html);
}

TEST_F(BomLists, TxtGivesPlainTextInColumns)
{
  const std::unique_ptr<oDrawing> board = Board(ListSchematic());
  const auto engine = Engine(board.get(), QStringLiteral("values"), false, QStringLiteral("txt"));
  RunAsJob(*engine);
  const QString path = engine->GetOutputFiles().value(0);
  EXPECT_TRUE(path.endsWith(QStringLiteral("/bom/list.txt"))) << qPrintable(path);
  const QStringList lines = QString::fromUtf8(ReadFileBytes(path)).split(QLatin1Char('\n'));
  // The checks below read up to index 4.
  ASSERT_GE(lines.size(), 5);
  // The schematic by its file name alone, not by its folder on this machine.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Partlist exported from demo.sch at "))) << qPrintable(lines[0]);
  // The title is followed by an empty line, then the header, the row of C10 and the row of the
  // resistors, which is index 4.
  EXPECT_EQ(lines[1], QString());
  // Each cell padded to its column's widest cell, one space between cells.
  // The last column is the description: no empty one after it.
  EXPECT_EQ(lines[2], QStringLiteral("Qty Value Device Package Parts               Description   ")) << qPrintable(lines[2]);
  // "10k" is filled up to the five characters of "Value", and "R0805" to six for "Device" and
  // seven for "Package". The parts text, 19 characters long, sets the width of its own column.
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("5   10k   R0805  R0805   R1, R2, R3, R4, R10 Chip\\tresistor")))
      << qPrintable(lines[4]);
}

}  // namespace BomEngineTest

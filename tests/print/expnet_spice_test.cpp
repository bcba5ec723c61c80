// The SPICE netlist: element lines with their nodes, models from the library and from
// files, parameters, print vectors, the check that follows the export, and a deck that
// ngspice runs.
#include "expnet_fixtures.h"

#include "message_answers.h"
#include "model/o_part.h"
#include "model/o_sheet.h"
#include "model/o_simparams.h"
#include "process_runner.h"
#include "seeded_board.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

using namespace ExportFixtures;

namespace SpiceExportTest {

// The analysis and temperature of the simulation settings for one test, put back after.
class SimulationSettings {
public:
  // The old values are saved in the initializer list, before the body overwrites the globals.
  // Filling the members in the body after the assignments would save the test's own values and
  // restore nothing.
  SimulationSettings(const char* analysis, float temperature)
      : analysis(SimulationParameters.SimulationType), temperature(SimulationParameters.Temperature)
  {
    // In this body the name analysis means the parameter, which hides the member of that name. The
    // member already holds the old setting.
    SimulationParameters.SimulationType = QLatin1String(analysis);
    SimulationParameters.Temperature = temperature;
  }
  // Runs at the end of the scope, so the globals are put back even when a failed ASSERT leaves the
  // test early.
  ~SimulationSettings()
  {
    SimulationParameters.SimulationType = analysis;
    SimulationParameters.Temperature = temperature;
  }

private:
  QString analysis;
  float temperature;
};

// A schematic written into the folder and read from there, so that model files beside
// it are found.
std::unique_ptr<oDrawing> ReadIn(const QTemporaryDir& folder, const char* name, const QByteArray& xml)
{
  // The name may hold a subfolder, as in "deep/mdl.sch", but that subfolder has to exist before
  // the call. A failed write marks the test as failed without stopping it, since a function that
  // returns a value cannot use ASSERT.
  const QString path = QDir(folder.path()).filePath(QLatin1String(name));
  EXPECT_TRUE(WriteFileBytes(path, xml));
  return Read(path, xml);
}

// The deck of the drawing's first sheet, and the messages of the check after it.
QString SpiceDeck(oDrawing* drawing, QStringList* messages = nullptr, bool* written = nullptr)
{
  // Has to be alive before the export starts, because the check that produces these messages runs
  // inside ExportToBytes.
  cMessageAnswers answers;
  const QByteArray bytes = ExportToBytes(ExportSpiceNetlist, drawing->GetSchematic()->GetSheet(1), written);
  if (messages)
    *messages = answers.Texts();
  // The deck is decoded with the local 8-bit encoding, and callers turn it back with toLocal8Bit
  // before they pass it to Body or CheckHeader.
  return QString::fromLocal8Bit(bytes);
}

// The subcircuit carries the base name of the file it is stored in, model.mdl. A deck with two
// users of it is expected to hold renamed copies, model_1 and model_2, with source.txt replaced by
// the path of each part's own data file. Finding "source.txt" or ".SUBCKT model out" in a deck
// therefore means that the text was copied unchanged.
const char* const DigitalSourceModel = ".SUBCKT model out\nA1 [out] src\n"
                                       ".model src d_source(input_file=\"source.txt\")\n.ENDS model\n";

} // namespace SpiceExportTest

// Compares the whole body, so blanks at the line ends, empty lines and the order of the sections
// count as well. An element is named by its prefix, an underscore and the part name: R1 with
// prefix R becomes R_R1. The voltage source also adds its current, I(V_V1), to the print vectors.
TEST(SpiceNetlistExport, TheDividerDeckLineForLine)
{
  // The temperature is printed with six decimals, so 27.0f has to appear as .TEMP=27.000000.
  SpiceExportTest::SimulationSettings settings("OP", 27.0f);
  QTemporaryDir folder;
  std::unique_ptr<oDrawing> drawing = SpiceExportTest::ReadIn(folder, "divider.sch", DividerSchematicXml());
  ASSERT_TRUE(drawing);
  QStringList messages;
  bool written = false;
  const QString deck = SpiceExportTest::SpiceDeck(drawing.get(), &messages, &written);
  EXPECT_TRUE(written);
  // An empty list shows that the check after the export found nothing to report.
  EXPECT_EQ(messages, QStringList());
  CheckHeader(deck.toLocal8Bit(), QStringLiteral("SpiceNetList"), QStringLiteral("divider.sch"),
              QStringLiteral("* "));
  EXPECT_EQ(Body(deck.toLocal8Bit()), QStringLiteral(".TEMP=27.000000\n"
                                                     "* --------- .OPTIONS ---------\n"
                                                     "* --------- .PARAMS ---------\n"
                                                     "\n"
                                                     "* --------- devices ---------\n"
                                                     "R_R1 IN OUT 1k \n"
                                                     "R_R2 OUT 0 1k \n"
                                                     "V_V1 IN 0 10 \n"
                                                     "\n"
                                                     "* --------- simulation ---------\n"
                                                     ".print DC V(IN) V(OUT) I(V_V1)\n"
                                                     ".print AC V(IN) V(OUT) I(V_V1)\n"
                                                     ".print TRAN V(IN) V(OUT) I(V_V1)\n"
                                                     ".END\n\n\n\n\n\n\n\n\n\n\n"));
  // The same schematic gives the same file.
  EXPECT_EQ(Body(SpiceExportTest::SpiceDeck(drawing.get()).toLocal8Bit()), Body(deck.toLocal8Bit()));
}

// Runs a table of small schematics through the same steps: build the XML, read it, export it, then
// compare lines and texts of the deck. To add a case, add a row; the loop at the end needs no
// change unless the row needs another model file in the folder.
TEST(SpiceNetlistExport, ElementLinesModelsAndPrints)
{
  // One folder serves all cases. The model files stay in it, while spice.sch is overwritten in
  // each round.
  QTemporaryDir folder;
  const QDir dir(folder.path());
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("model.mdl")), SpiceExportTest::DigitalSourceModel));
  // The empty lines in the middle test that copying goes on to the end of the file: the case that
  // uses this model expects the closing "* end" line in the deck too.
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("RMOD.mdl")), ".model RMOD R (TC1=0)\n\n\n* end\n"));
  const tSpicePart ground{"GND1", "GROUND", "", ""};
  // The attributes shared by the digital source parts. Each array below adds its own data file
  // name to them.
  const char* const digital = "<attribute name=\"SPICEMODEL\" value=\"model\"/>\n"
                              "<attribute name=\"SPICEPREFIX\" value=\"X\"/>\n";
  // These arrays have to live as long as the table, which receives their text through constData
  // pointers.
  const QByteArray sourceA =
      QByteArray(digital) + "<attribute name=\"KELVO_DIGITAL_SOURCE_FILE\" value=\"a.txt\"/>\n";
  const QByteArray sourceB =
      QByteArray(digital) + "<attribute name=\"KELVO_DIGITAL_SOURCE_FILE\" value=\"b.txt\"/>\n";
  // The XML entity is read as a double quote, giving a" b.txt. Written into input_file="..." it
  // would close the quote too early, so the case expects the element line with model_1 but no
  // input_file and no model file comment.
  const QByteArray quoted =
      QByteArray(digital) + "<attribute name=\"KELVO_DIGITAL_SOURCE_FILE\" value=\"a&quot; b.txt\"/>\n";
  // The character reference is read as a line feed, so the rest of the name would start a line of
  // its own in the deck, and ngspice would take .control as the start of a command block.
  const QByteArray broken =
      QByteArray(digital) + "<attribute name=\"KELVO_DIGITAL_SOURCE_FILE\" value=\"a.txt&#10;.control\"/>\n";
  const struct {
    const char* what;
    // A part is given by its name, its library device, its value and further attributes as XML. An
    // empty value leaves the element line with the nodes and the model, as in "D_D1 A 0 DMOD ".
    std::vector<tSpicePart> parts;
    // A net is given by its name, its pins as "part pin" and further XML, which one case uses for
    // a probe.
    std::vector<tSpiceNet> nets;
    // XML for the plain section of the sheet, used for the .param texts.
    const char* plain;
    const char* analysis;
    // Whole lines of the deck (%F: the drawing's folder), lines there exactly once, and
    // texts nowhere in it.
    QStringList lines;
    // For blocks that two parts could each bring in, such as the model of D1 and D2. A plain
    // search would also pass if the block stood there twice.
    QStringList once;
    // Parts of lines, chosen to catch several spellings at once: "RESET)" matches V(notRESET) as
    // well as V(!RESET), and "V(N" matches V(N_5) as well as V(N$5).
    QStringList absent;
  } cases[] = {
      {"a net of the ground part is node 0, the ground part has no line",
       {{"V1", "V", "10", ""}, {"R1", "R", "1k", ""}, ground},
       {{"IN", {"V1 +", "R1 1"}, ""}, {"GND", {"V1 -", "R1 2", "GND1 GND"}, ""}},
       "",
       "OP",
       {"R_R1 IN 0 1k ", "V_V1 IN 0 10 ", ".print DC V(IN) I(V_V1)", ".print AC V(IN) I(V_V1)",
        ".print TRAN V(IN) I(V_V1)"},
       {},
       {"GND1", "V(GND)", "V(0)"}},
      {"!RESET and N$5 as nodes are not listed, whatever the analysis; OUT is",
       {{"R1", "R", "1k", ""}, {"R2", "R", "2k", ""}, {"R3", "R", "3k", ""}, ground},
       {{"!RESET", {"R1 1"}, ""},
        {"N$5", {"R1 2", "R2 1"}, ""},
        {"OUT", {"R2 2", "R3 1"}, ""},
        {"GND", {"R3 2", "GND1 GND"}, ""}},
       "",
       "TRAN",
       {"R_R1 notRESET N_5 1k ", "R_R2 N_5 OUT 2k ", "R_R3 OUT 0 3k ", ".print DC V(OUT)",
        ".print TRAN V(OUT)"},
       {},
       {"RESET)", "V(N", "!"}},
      {"a net named 1 counts as used inside R_R1",
       {{"R1", "R", "1k", ""}, ground},
       {{"1", {"R1 1"}, ""}, {"GND", {"R1 2", "GND1 GND"}, ""}},
       "",
       "OP",
       {"R_R1 1 0 1k ", ".print DC V(1)"},
       {},
       {}},
      {"probes replace the automatic list",
       {{"R1", "R", "1k", ""}, {"R2", "R", "1k", ""}, ground},
       {{"N$1", {"R1 1"}, "<probe x=\"0\" y=\"0\" size=\"1.778\" layer=\"97\" probetype=\"0\"/>\n"},
        {"OUT", {"R1 2", "R2 1"}, ""},
        {"GND", {"R2 2", "GND1 GND"}, ""}},
       "",
       "OP",
       {".print DC V(N_1)"},
       {},
       {"V(OUT)"}},
      {"a three-pin m part gets its third node as the fourth, and its model from the library",
       {{"M1", "NMOS", "BS170", ""},
        {"M2", "FET", "BS170", "<attribute name=\"SPICEPREFIX\" value=\"m\"/>\n"},
        {"R1", "R", "1k", ""},
        ground},
       {{"D", {"M1 D", "M2 D", "R1 1"}, ""},
        {"G", {"M1 G", "M2 G"}, ""},
        {"GND", {"M1 S", "M2 S", "R1 2", "GND1 GND"}, ""}},
       "",
       "OP",
       {"M_M1 D G 0 0 NFET ", "m_M2 D G 0 0 BS170 ", "* (model found in library)",
        ".model NFET NMOS (VTO=1)"},
       {},
       {"NFET BS170", "BS170 NFET"}},
      {"parameters come from the lines of a .param text that assign without blanks",
       {{"R1", "R", "{R1}", ""}, ground},
       {{"A", {"R1 1"}, ""}, {"GND", {"R1 2", "GND1 GND"}, ""}},
       "<text x=\"0\" y=\"0\" size=\"1.778\" layer=\"97\">.param list\nR1=10k\nR2 = 10k\n\nC_1=1n</text>\n"
       "<text x=\"0\" y=\"10\" size=\"1.778\" layer=\"97\">notes\nR3=1k</text>\n",
       "OP",
       {".PARAM R1=10k", ".PARAM C_1=1n", "R_R1 A 0 {R1} "},
       {},
       {".PARAM R2", ".param list", "R3=1k"}},
      {"two parts of one library model give one model block",
       {{"D1", "DIODE", "", ""}, {"D2", "DIODE", "", ""}, ground},
       {{"A", {"D1 A", "D2 A"}, ""}, {"GND", {"D1 C", "D2 C", "GND1 GND"}, ""}},
       "",
       "OP",
       {"D_D1 A 0 DMOD ", "D_D2 A 0 DMOD "},
       {".MODEL DMOD D (IS=1e-14)", "* (model found in library)", "* --------- models ---------"},
       {}},
      {"two digital sources of one model file get numbered subcircuits with their files",
       {{"S1", "USER", "", sourceA.constData()}, {"S2", "USER", "", sourceB.constData()}, ground},
       {{"A", {"S1 1"}, ""}, {"B", {"S2 1"}, ""}, {"GND", {"S1 2", "S2 2", "GND1 GND"}, ""}},
       "",
       "OP",
       {"X_S1 A 0 model_1 ", "X_S2 B 0 model_2 ", "* model file: Base: %F/model.mdl, model_1",
        "* model file: Base: %F/model.mdl, model_2", ".SUBCKT model_1 out", ".ENDS model_2",
        ".model src d_source(input_file=\"%F/a.txt\")", ".model src d_source(input_file=\"%F/b.txt\")"},
       {".SUBCKT model_1 out", ".SUBCKT model_2 out"},
       {".SUBCKT model out", "source.txt"}},
      {"a model named by the attributes is copied from its file, a missing one is reported",
       {{"U1", "USER", "",
         "<attribute name=\"SPICEMODEL\" value=\"RMOD\"/>\n<attribute name=\"SPICEPREFIX\" value=\"R\"/>\n"
         "<attribute name=\"SPICEEXTRA\" value=\"TC=1\"/>\n"},
        {"U2", "USER", "",
         "<attribute name=\"SPICEMODEL\" value=\"NOPE\"/>\n<attribute name=\"SPICEPREFIX\" value=\"X\"/>\n"},
        ground},
       {{"A", {"U1 1", "U2 1"}, ""}, {"GND", {"U1 2", "U2 2", "GND1 GND"}, ""}},
       "",
       "OP",
       {"R_U1 A 0 RMOD TC=1 ", "X_U2 A 0 NOPE ", "* model file: %F/RMOD.mdl", ".model RMOD R (TC1=0)",
        "* end", "* ERROR: could not find model NOPE"},
       {},
       {}},
      {"line breaks in the texts of a part stay on its element line",
       {{"R1", "R", "1k&#10;.control&#10;shell touch x&#10;.endc", ""},
        {"U1", "USER", "",
         "<attribute name=\"SPICEMODEL\" value=\"RM&#10;.endc\"/>\n<attribute name=\"SPICEPREFIX\" "
         "value=\"R\"/>\n"
         "<attribute name=\"SPICEEXTRA\" value=\"TC=1&#13;&#10;.control\"/>\n"
         "<attribute name=\"VNAME\" value=\"V&#10;X\"/>\n<attribute name=\"SPICEINITCOND\" "
         "value=\"0&#10;.end\"/>\n"},
        ground},
       {{"A", {"R1 1", "U1 1"}, ""}, {"GND", {"R1 2", "U1 2", "GND1 GND"}, ""}},
       "",
       "OP",
       {"R_R1 A 0 1k .control shell touch x .endc ", "R_U1 A 0 V X RM .endc TC=1 .control IC=0 .end ",
        "* ERROR: could not find model RM .endc"},
       {},
       {"\n.control", "\nshell", "\n.endc", "\n.end\n", "\r"}},
      {"a source file name that could end the quote or the line is not written",
       {{"S1", "USER", "", quoted.constData()}, {"S2", "USER", "", broken.constData()}, ground},
       {{"A", {"S1 1"}, ""}, {"B", {"S2 1"}, ""}, {"GND", {"S1 2", "S2 2", "GND1 GND"}, ""}},
       "",
       "OP",
       {"X_S1 A 0 model_1 ", "X_S2 B 0 model_2 "},
       {},
       {"input_file", "* model file:", "a\"", "ERROR", "\n.control"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew in each round, so the analysis of one case does not carry over into the next.
    SpiceExportTest::SimulationSettings settings(c.analysis, 25.0f);
    std::unique_ptr<oDrawing> drawing =
        SpiceExportTest::ReadIn(folder, "spice.sch", SpiceSchematicXml(c.parts, c.nets, c.plain));
    ASSERT_TRUE(drawing);
    const QString deck = SpiceExportTest::SpiceDeck(drawing.get());
    // Lines are compared whole, so the blank after the last field of an element line belongs to
    // the expected text, and a carriage return left in a line would make it differ.
    const QStringList lines = deck.split(QLatin1Char('\n'));
    // Works on a copy, because replace changes the string it is called on and the table is const.
    // The folder has a new name in each run, so it can only be filled in here.
    const auto filled = [&](const QString& text) {
      return QString(text).replace(QLatin1String("%F"), folder.path());
    };
    for (const QString& line : c.lines)
      EXPECT_TRUE(lines.contains(filled(line))) << line.toStdString() << "\n" << deck.toStdString();
    for (const QString& line : c.once)
      EXPECT_EQ(lines.count(filled(line)), 1) << line.toStdString() << "\n" << deck.toStdString();
    // Searched in the body, without the header, and without filling in %F. Several of these texts
    // begin with a line feed, so that ".control" may stand inside an element line but not at the
    // start of a line.
    for (const QString& text : c.absent)
      EXPECT_FALSE(Body(deck.toLocal8Bit()).contains(text)) << text.toStdString() << "\n"
                                                            << deck.toStdString();
    // The end line has to be there in every case, even when a model was not found or a file name
    // was refused.
    EXPECT_TRUE(deck.contains(QLatin1String("\n.END\n"))) << deck.toStdString();
  }
}

// A model name or a data file name of the design file that holds a path is not looked
// up: the deck never takes in a ".mdl" file outside the model folders and the drawing's,
// and the name is reported as a missing model.
TEST(SpiceNetlistExport, AModelOrDataFileNameWithAPathIsReportedMissingAndNotRead)
{
  // The schematic lies in deep and the files it must not reach lie in outside, next to it. The
  // relative path therefore leads to a file that exists, and the missing model report shows that
  // the name was refused rather than that nothing was there.
  QTemporaryDir folder;
  const QDir dir(folder.path());
  ASSERT_TRUE(dir.mkpath(QStringLiteral("deep")));
  ASSERT_TRUE(dir.mkpath(QStringLiteral("outside")));
  // SECRET and 42 occur nowhere else in the input, so either of them in the deck would prove that
  // this file was read.
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("outside/secret.mdl")), ".model SECRET D (IS=42)\n"));
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("outside/data.txt")), "0 1\n"));
  // This model lies beside the schematic and could be found. S1 is reported as missing a model
  // only because its data file name holds a path.
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("deep/model.mdl")), SpiceExportTest::DigitalSourceModel));
  // Builds the attributes of one part. An empty source leaves the data file attribute out. The
  // result owns its bytes, so the arguments may be temporaries.
  const auto user = [](const char* model, const char* prefix, const char* source) {
    QByteArray body = QByteArray("<attribute name=\"SPICEMODEL\" value=\"") + model +
                      "\"/>\n<attribute name=\"SPICEPREFIX\" value=\"" + prefix + "\"/>\n";
    if (*source)
      body += QByteArray("<attribute name=\"KELVO_DIGITAL_SOURCE_FILE\" value=\"") + source + "\"/>\n";
    return body;
  };
  const QByteArray relative = user("../outside/secret", "D", "");
  // The absolute path depends on the temporary folder and is therefore built at run time. The
  // temporary that holds its UTF-8 bytes lives until the call has copied them.
  const QByteArray absolute = user(dir.filePath(QStringLiteral("outside/secret")).toUtf8().constData(), "D", "");
  // After C++ escaping the name holds single backslashes. It has to be refused on every platform,
  // also where a backslash is no path separator.
  const QByteArray backslash = user("..\\outside\\secret", "D", "");
  const QByteArray source = user("model", "X", "../outside/data.txt");
  SpiceExportTest::SimulationSettings settings("OP", 25.0f);
  std::unique_ptr<oDrawing> drawing = SpiceExportTest::ReadIn(
      folder, "deep/mdl.sch",
      SpiceSchematicXml({{"V1", "V", "10", ""},
                         {"U1", "USER", "", relative.constData()},
                         {"U2", "USER", "", absolute.constData()},
                         {"U3", "USER", "", backslash.constData()},
                         {"S1", "USER", "", source.constData()},
                         {"GND1", "GROUND", "", ""}},
                        {{"IN", {"V1 +", "U1 1", "U2 1", "U3 1", "S1 1"}, ""},
                         {"GND", {"V1 -", "U1 2", "U2 2", "U3 2", "S1 2", "GND1 GND"}, ""}}));
  ASSERT_TRUE(drawing);
  const QString deck = SpiceExportTest::SpiceDeck(drawing.get());
  const QStringList lines = deck.split(QLatin1Char('\n'));
  // The report repeats the model name as the attribute gives it. For S1 this is "model", not the
  // data file name that caused the refusal.
  for (const QString& missing : {QStringLiteral("../outside/secret"), dir.filePath(QStringLiteral("outside/secret")),
                                 QStringLiteral("..\\outside\\secret"), QStringLiteral("model")})
    EXPECT_TRUE(lines.contains(QStringLiteral("* ERROR: could not find model ") + missing))
        << missing.toStdString() << "\n" << deck.toStdString();
  // The last text ends with a quote, as the path would inside input_file="...".
  for (const char* absent : {"SECRET", "IS=42", "* model file:", "input_file", "data.txt\""})
    EXPECT_FALSE(deck.contains(QLatin1String(absent))) << absent << "\n" << deck.toStdString();
  // The names "." and ".." hold no separator but stand for folders, and an empty name stands for
  // no file, so these are refused as well.
  for (const char* name : {"../x", "a/b", "a\\b", "..", ".", ""})
    EXPECT_FALSE(oPart::IsPlainSpiceFileName(QLatin1String(name))) << name;
  // Dots are allowed inside a name and even as the whole name once there are three: "..." is an
  // ordinary file name, while ".." is the parent folder.
  for (const char* name : {"model", "a..b", "...", "x.txt"})
    EXPECT_TRUE(oPart::IsPlainSpiceFileName(QLatin1String(name))) << name;
}

// A finding of the check is a message to the user, not a failed export. Each case compares the
// exact messages and then makes sure that the deck was still written up to its end line.
TEST(SpiceNetlistExport, TheCheckAfterTheExportReportsAndKeepsTheFile)
{
  SpiceExportTest::SimulationSettings settings("OP", 25.0f);
  QTemporaryDir folder;
  const tSpicePart ground{"GND1", "GROUND", "", ""};
  const struct {
    const char* what;
    std::vector<tSpicePart> parts;
    std::vector<tSpiceNet> nets;
    // Compared as a whole list, so an additional message fails the case, and an empty list means
    // that the check passes in silence.
    QStringList messages;
    // The element line that explains the message. Without a ground part the net keeps its name,
    // giving "R_R1 A GND 1k " instead of node 0. With one of two pins mapped, one node is left:
    // "R_R8 0 10k ".
    const char* line;
  } cases[] = {
      {"a divider passes",
       {{"R1", "R", "1k", ""}, ground},
       {{"A", {"R1 1"}, ""}, {"GND", {"R1 2", "GND1 GND"}, ""}},
       {},
       "R_R1 A 0 1k "},
      {"no ground part",
       {{"R1", "R", "1k", ""}},
       {{"A", {"R1 1"}, ""}, {"GND", {"R1 2"}, ""}},
       {"No ground node in netlist."},
       "R_R1 A GND 1k "},
      // Without a mapping a part has no prefix and all its pins on one node.
      {"an unmapped two-pin part",
       {{"R9", "RAW", "10k", ""}, ground},
       {{"A", {"R9 1"}, ""}, {"GND", {"R9 2", "GND1 GND"}, ""}},
       {"Invalid line in netlist: '_R9 0 10k'"},
       "_R9 0 10k "},
      {"a mapping short of a pin",
       {{"R8", "HALF", "10k", ""}, ground},
       {{"A", {"R8 1"}, ""}, {"GND", {"R8 2", "GND1 GND"}, ""}},
       {"Part R_R8 cannot be simulated, check value and connections!"},
       "R_R8 0 10k "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<oDrawing> drawing =
        SpiceExportTest::ReadIn(folder, "check.sch", SpiceSchematicXml(c.parts, c.nets));
    ASSERT_TRUE(drawing);
    QStringList messages;
    bool written = false;
    const QString deck = SpiceExportTest::SpiceDeck(drawing.get(), &messages, &written);
    EXPECT_EQ(messages, c.messages);
    // The file is written either way, and the export counts as done.
    EXPECT_TRUE(written);
    EXPECT_TRUE(deck.split(QLatin1Char('\n')).contains(QLatin1String(c.line))) << deck.toStdString();
    EXPECT_TRUE(deck.contains(QLatin1String("\n.END\n")));
  }
}

// Passes the schematic itself where the other tests pass its first sheet. The exporter has to
// refuse it without output and without a message.
TEST(SpiceNetlistExport, OnlyASheetIsExported)
{
  QTemporaryDir folder;
  std::unique_ptr<oDrawing> drawing = SpiceExportTest::ReadIn(folder, "divider.sch", DividerSchematicXml());
  ASSERT_TRUE(drawing);
  cMessageAnswers answers;
  // Starts as true, so that finding false afterwards shows that the export set it.
  bool written = true;
  EXPECT_EQ(ExportToBytes(ExportSpiceNetlist, drawing->GetSchematic(), &written), QByteArray());
  EXPECT_FALSE(written);
  EXPECT_EQ(answers.Texts(), QStringList());
}

// Carries the deck through to a simulated voltage: export, add a command block, run ngspice in
// batch mode, then read V(out) from the raw file. It needs ngspice to be installed and fails
// without it.
TEST(SpiceNetlistExport, NgspiceRunsTheExportedDivider)
{
  SpiceExportTest::SimulationSettings settings("OP", 25.0f);
  QTemporaryDir folder;
  const QDir dir(folder.path());
  std::unique_ptr<oDrawing> drawing = SpiceExportTest::ReadIn(folder, "divider.sch", DividerSchematicXml());
  ASSERT_TRUE(drawing);
  QString deck = SpiceExportTest::SpiceDeck(drawing.get());
  // The match begins at the line feed before .END, so end + 1 is the start of the .END line and
  // the block goes in just ahead of it. Behind .END it would lie outside the deck.
  const int end = deck.lastIndexOf(QLatin1String("\n.END\n"));
  ASSERT_GE(end, 0);
  // The ASCII file type is needed because the code below reads the raw file as text; the default
  // is binary. The vector is written in lower case, as ngspice names it, although the net is
  // called OUT.
  deck.insert(end + 1, QStringLiteral(".control\nset filetype=ascii\nop\nwrite d.raw v(out)\n.endc\n"));
  const QString path = dir.filePath(QStringLiteral("divider.cir"));
  ASSERT_TRUE(WriteFileBytes(path, deck.toLocal8Bit()));
  cProcessOptions options;
  // The block writes d.raw with a relative name, so the working directory decides where the file
  // ends up.
  options.workingDirectory = folder.path();
  const cProcessResult run = RunProcess(QStringLiteral("ngspice"), {QStringLiteral("-b"), path}, options);
  ASSERT_TRUE(run.started) << "ngspice is not installed";
  ASSERT_FALSE(run.timedOut);
  // ngspice 39 ends a batch run with a control block with exit code 1: the raw file tells.
  const QByteArray raw = ReadFileBytes(dir.filePath(QStringLiteral("d.raw")));
  ASSERT_FALSE(raw.isEmpty()) << run.standardOutput.constData() << run.standardError.constData();
  // The variables as "index name type" lines, then the point's number and one value per
  // variable.
  const int variables = raw.indexOf("Variables:");
  const int values = raw.indexOf("Values:");
  ASSERT_TRUE(variables >= 0 && values > variables) << raw.constData();
  int index = -1;
  // The number 10 is the length of "Variables:". Other header lines in this slice do no harm,
  // since a line counts only if its second word is v(out).
  for (const QByteArray& line : raw.mid(variables + 10, values - variables - 10).split('\n')) {
    // Simplifying turns tabs and runs of blanks into single blanks and trims the ends, so the
    // index is the first field and the name the second.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() >= 2 && fields[1] == "v(out)")
      index = fields[0].toInt();
  }
  ASSERT_GE(index, 0) << raw.constData();
  // The number 7 is the length of "Values:". The first word after it is the number of the point,
  // so variable i is word i + 1: with index 0 and the text "0 5.0" the voltage is word 1.
  const QList<QByteArray> words = raw.mid(values + 7).simplified().split(' ');
  ASSERT_GT(words.size(), index + 1) << raw.constData();
  bool number = false;
  const double out = words[index + 1].toDouble(&number);
  EXPECT_TRUE(number) << raw.constData();
  // 10 V across two equal resistors of 1k gives 10 * 1k / (1k + 1k) = 5 V at OUT.
  EXPECT_NEAR(out, 5.0, 1e-6);
}

// The SPICE netlist of a seeded schematic of 2,000 resistors beside the netlist of the
// same schematic, both written in the same run.
TEST(SpiceNetlistBenchmark, DISABLED_SeededSchematicOfTwoThousandParts)
{
  SpiceExportTest::SimulationSettings settings("OP", 25.0f);
  QTemporaryDir folder;
  const int count = 2000;
  // A fixed seed gives the same schematic in every run, so times can be compared between runs.
  uint32_t seed = 12345;
  // A linear congruential generator. The unsigned arithmetic wraps at 32 bits by definition, and
  // the lowest eight bits are dropped because they repeat after short periods.
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // These arrays own the texts, while parts and nets are filled with pointers into them. They must
  // therefore stay alive and unchanged until the XML has been built.
  std::vector<QByteArray> names, values, nodes;
  // Holds the part names and later the net names too, hence twice the count.
  names.reserve(count * 2 + 2);
  values.reserve(count);
  nodes.reserve(count * 2 + 2);
  std::vector<tSpicePart> parts;
  for (int i = 1; i <= count; ++i) {
    names.push_back("R" + QByteArray::number(i));
    // Values run from 1k to 999k, so no resistor is zero.
    values.push_back(QByteArray::number(1 + next() % 999) + "k");
    parts.push_back({names.back().constData(), "R", values.back().constData(), ""});
  }
  parts.push_back({"GND1", "GROUND", "", ""});
  // A ladder: resistor k from node k-1 to node k, or, for every seventh at random, to
  // ground, where the next one starts a node of its own.
  std::vector<tSpiceNet> nets;
  std::vector<const char*> ground{"GND1 GND"};
  // Each round adds two entries to nodes: pin 1 of resistor i at index 2i - 2 and pin 2 at index
  // 2i - 1. The net N$(i - 1) lands at nets[i - 1] with pin 1 of resistor i as its first pin.
  for (int i = 1; i <= count; ++i) {
    nodes.push_back("R" + QByteArray::number(i) + " 1");
    names.push_back("N$" + QByteArray::number(i - 1));
    nets.push_back({names.back().constData(), {nodes.back().constData()}, ""});
    nodes.push_back("R" + QByteArray::number(i) + " 2");
    // The last resistor always goes to ground, since no further net follows that could take its
    // second pin.
    if (next() % 7 == 0 || i == count)
      ground.push_back(nodes.back().constData());
  }
  // Joins pin 2 of resistor i to the net where resistor i + 1 begins, unless it went to ground.
  // For i = 1, nodes[1] is "R1 2" and joins N$1, which already holds "R2 1". The search compares
  // pointers, not texts, which works because ground was filled with the same constData pointers.
  for (int i = 1; i < count; ++i)
    if (std::find(ground.begin(), ground.end(), nodes[2 * i - 1].constData()) == ground.end())
      nets[i].pins.push_back(nodes[2 * i - 1].constData());
  nets.push_back({"GND", ground, ""});
  std::unique_ptr<oDrawing> drawing =
      SpiceExportTest::ReadIn(folder, "seeded.sch", SpiceSchematicXml(parts, nets));
  ASSERT_TRUE(drawing);
  // The sheet belongs to the drawing, which has to outlive both measurements.
  oSheet* sheet = drawing->GetSchematic()->GetSheet(1);

  cMessageAnswers answers;
  QByteArray spice, netlist;
  // The best of three rounds each: other work shares the machine.
  const double spiceMs = BestOf(3, [&] { spice = ExportToBytes(ExportSpiceNetlist, sheet); });
  const double netlistMs = BestOf(3, [&] { netlist = ExportToBytes(ExportNetlist, sheet); });
  std::printf("SPICE netlist of %d parts with its check: %.2f ms, %d bytes\n", count, spiceMs,
              int(spice.size()));
  std::printf("netlist of the same schematic: %.2f ms, %d bytes; ratio %.2f\n", netlistMs,
              int(netlist.size()), netlistMs > 0 ? spiceMs / netlistMs : 0.0);
  EXPECT_EQ(answers.Texts(), QStringList());
  // Each resistor has a line that begins with R_R and the ground part has none, so the number of
  // matches has to equal the number of resistors.
  EXPECT_EQ(QString::fromLocal8Bit(spice).count(QStringLiteral("\nR_R")), count);
}

TEST(SpiceNetlistExport, PartsOfModulesUnderEveryInstanceName)
{
  SpiceExportTest::SimulationSettings settings("OP", 25.0f);
  // The fixture is changed only in memory. Its resistors have no SPICE mapping until the one below
  // is put into their device set.
  QByteArray xml = ReadFileBytes(FixturePath("parts.sch"));
  // The resistors mapped in the library, the module's one among them.
  const QByteArray devices = "</devices>\n</deviceset>\n<deviceset name=\"74*00\"";
  // Without this, replace would silently change nothing if the fixture no longer held the text,
  // and the failures further down would be hard to explain.
  ASSERT_TRUE(xml.contains(devices));
  xml.replace(
      devices,
      "</devices>\n<spice>\n<pinmapping spiceprefix=\"R\">\n"
      "<pinmap gate=\"G$1\" pin=\"1\" pinorder=\"1\"/>\n<pinmap gate=\"G$1\" pin=\"2\" pinorder=\"2\"/>\n"
      "</pinmapping>\n</spice>\n</deviceset>\n<deviceset name=\"74*00\"");
  std::unique_ptr<oDrawing> drawing = Read(QStringLiteral("parts.sch"), xml);
  ASSERT_TRUE(drawing);
  QStringList messages;
  // An element of a module is named by instance and part, so RM1 appears once for M1 and once for
  // M2, each with the nets of its own instance.
  const QStringList lines = SpiceExportTest::SpiceDeck(drawing.get(), &messages).split(QLatin1Char('\n'));
  // The module's nets by their names at the top: the port joins M1's IN to N$1; the
  // part's own value, whatever the instance's variant.
  EXPECT_TRUE(lines.contains(QStringLiteral("R_M1:RM1 N_1 M1:OUT 1k "))) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("R_M2:RM1 M2:IN M2:OUT 1k "))) << lines.join('\n').toStdString();
  // R1's pin 1 is open: without a node of order 1 the line has no nodes at all.
  EXPECT_TRUE(lines.contains(QStringLiteral("R_R1 1k "))) << lines.join('\n').toStdString();
  // The module's nets are listed by their names at the top; N$1 stands as N_1 in the
  // element lines.
  EXPECT_TRUE(
      lines.contains(QStringLiteral(".print DC V(+5V) V(AGND) V(GND) V(M1:OUT) V(M2:IN) V(M2:OUT) V(VCC)")))
      << lines.join('\n').toStdString();
  // Nothing of the fixture is a SPICE ground part.
  EXPECT_EQ(messages, QStringList{QStringLiteral("No ground node in netlist.")});
}

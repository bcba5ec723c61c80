// The library script: the commands it writes for each kind of object, and scripts that
// the program runs into a new library and exports again.
#include "expnet_fixtures.h"

#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_libraryasset.h"
#include "model/o_macro.h"
#include "model/o_symbol.h"
#include "process_runner.h"
#include "texttools.h"

#include <QFile>

using namespace ExportFixtures;

namespace ScriptTest {

// What every script of a library of the layers Top and Symbols without description
// starts with.
const QString Preamble =
    QStringLiteral("Set Wire_Bend 2;\nGrid mm;\nLayer   1 'Top';\nLayer  94 'Symbols';\nDescription '';\n");

// Exports a library made of the given XML fragment and returns the script without its header,
// lines joined by line feeds, so a test can compare the whole text at once. The unit is the grid
// unit of the library. It takes the fragments that Symbol, Package and DeviceSet below build.
QString ScriptBody(const QByteArray& xml, const char* unit = "mm")
{
  std::unique_ptr<oDrawing> drawing = Read(QStringLiteral("case.lbr"), LibraryXml(xml, unit));
  // An empty string differs from any script expected here, so a fragment that cannot be read fails
  // the caller's comparison and does not end in a null pointer.
  if (!drawing)
    return QString();
  // The header check below is given this same path, so the two literals have to stay equal.
  drawing->SetFilePath(QStringLiteral("/libraries/case.lbr"));
  bool written = false;
  const QByteArray bytes = ExportToBytes(ExportLibraryScript, drawing.get(), &written);
  EXPECT_TRUE(written);
  // The header is checked here for each case, which lets the expected texts in the tests start at
  // the first command.
  return CheckHeader(bytes, QStringLiteral("Library script"), QStringLiteral("/libraries/case.lbr"),
                     QStringLiteral("# "))
      .join(QLatin1Char('\n'));
}

// Puts the content into a symbol S. Its script section therefore opens with "Edit 'S.sym';", which
// the expected texts rely on.
QByteArray Symbol(const char* content)
{
  // The first literal has to be a QByteArray: the + would otherwise add two char pointers, which
  // does not compile.
  return QByteArray("<symbols>\n<symbol name=\"S\">\n") + content + "</symbol>\n</symbols>\n";
}

// The same for a package P, whose section opens with "Edit 'P.pac';". Unlike a symbol, a package
// gets a Description line in the script even when the XML gives none.
QByteArray Package(const char* content)
{
  return QByteArray("<packages>\n<package name=\"P\">\n") + content + "</package>\n</packages>\n";
}

// A device set D of one gate G of the symbol S (pins 1 to 7), its device "" on the
// package P (pads 1 to 7), with the technologies and connects given.
QByteArray DeviceSet(const char* description, const char* technologies, const char* connects)
{
  // Pin and pad i both stand at (i 0). QString::arg replaces each %1 in the text, so i = 3 gives
  // name="3" x="3". The loop bounds, names and drill have to match those in Pads() and Pins()
  // below.
  QByteArray pins, pads;
  for (int i = 1; i <= 7; ++i) {
    pins += QStringLiteral("<pin name=\"%1\" x=\"%1\" y=\"0\" direction=\"pas\"/>\n").arg(i).toUtf8();
    pads += QStringLiteral("<pad name=\"%1\" x=\"%1\" y=\"0\" drill=\"0.8\"/>\n").arg(i).toUtf8();
  }
  // The package comes before the symbol in the XML, while the script writes the symbol first.
  // Expected texts therefore add Pins() before Pads(). The description, technologies and connects
  // go in as raw XML, and an empty string leaves that element with no content.
  return Package(pads.constData()) + Symbol(pins.constData()) + "<devicesets>\n<deviceset name=\"D\">\n" +
         description + "<gates>\n<gate name=\"G\" symbol=\"S\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n" +
         "<device name=\"\" package=\"P\">\n<connects>\n" + connects + "</connects>\n<technologies>\n" + technologies +
         "</technologies>\n</device>\n</devices>\n</deviceset>\n</devicesets>\n";
}

// The script section expected for the package that DeviceSet builds. For i = 3 the line is "Change
// Drill 0.8;Pad '3' round 0 R0 (3 0);". The XML gives neither shape, diameter nor rotation, so
// "round 0 R0" is what the script writes for values left out. The drill is repeated for each pad.
QString Pads()
{
  QString text = QStringLiteral("\nEdit 'P.pac';\nDescription '';\n");
  for (int i = 1; i <= 7; ++i)
    text += QStringLiteral("Change Drill 0.8;Pad '%1' round 0 R0 (%1 0);\n").arg(i);
  return text;
}

// The script section expected for the symbol that DeviceSet builds. Only "pas" and the position
// come from the XML; "none long R0 both 0" is written for attributes left out.
QString Pins()
{
  QString text = QStringLiteral("\nEdit 'S.sym';\n");
  for (int i = 1; i <= 7; ++i)
    text += QStringLiteral("Pin '%1' pas none long R0 both 0 (%1 0);\n").arg(i);
  return text;
}

// The start of the device set's section, up to and including its Package line; the Technology and
// Connect commands of a case follow it. The description is a complete command with its line end,
// because it stands between Prefix and Value.
QString DeviceSetStart(const char* description)
{
  return QStringLiteral("\nEdit 'D.dev';\nPrefix '';\n") + QLatin1String(description) +
         QStringLiteral("Value off;\nAdd 'S' 'G' next 0 (0 0);\nPackage 'P' '';\n");
}

// Runs the program on a file with the command text; its exit code.
int RunOn(const QString& folder, const QString& file, const QString& commands, QByteArray* errors = nullptr)
{
  // Each call starts a process of its own, so nothing but the files in the folder passes from one
  // run to the next.
  cProcessOptions options;
  options.workingDirectory = folder;
  // The commands run before the run ends: the windows are not closed at once.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // The file need not exist yet: the rebuild test names a new library here and has the commands
  // write it. The commands have to end with QUIT, or the run goes on until it times out.
  const cProcessResult run = RunKelvo({QDir(folder).filePath(file), QStringLiteral("-C"), commands}, options);
  // An EXPECT, since the fatal ASSERT macros return without a value and cannot be used in a
  // function that returns an int.
  EXPECT_FALSE(run.timedOut);
  // Overwritten by each call, so a caller that reuses one buffer sees the messages of its latest
  // run only.
  if (errors)
    *errors = run.standardError;
  return run.exitCode;
}

// The full path of a file in the folder, quoted to stand as one argument inside a command text.
// RunOn takes the bare file name instead and joins the folder itself.
QString In(const QTemporaryDir& folder, const char* name)
{
  return QuoteForScript(QDir(folder.path()).filePath(QLatin1String(name)));
}

} // namespace ScriptTest

using namespace ScriptTest;

// Compares a complete script, so a change in the order of sections, in blank lines or in number
// formats shows up here. The order is symbol, package, device set, and a bare "Edit ;" closes the
// script.
TEST(LibraryScriptExport, TheDemoLibraryByteForByte)
{
  std::unique_ptr<oDrawing> drawing = ReadFixture("demo.lbr");
  ASSERT_TRUE(drawing);
  drawing->SetFilePath(FixturePath("demo.lbr"));
  const QByteArray bytes = ExportToBytes(ExportLibraryScript, drawing.get());
  // Every header line has the comment prefix, also the empty ones.
  const QStringList body = CheckHeader(bytes, QStringLiteral("Library script"), FixturePath("demo.lbr"), "# ");
  // The four wires of the symbol's outline form one closed chain of five points. The fifth, equal
  // to the first, goes onto a continuation line after the backslash.
  EXPECT_EQ(body.join(QLatin1Char('\n')), QStringLiteral("Set Wire_Bend 2;\n"
                                                         "Grid mm;\n"
                                                         "Layer   1 'Top';\n"
                                                         "Layer  94 'Symbols';\n"
                                                         "Description 'Demo';\n"
                                                         "\n"
                                                         "Edit 'R.sym';\n"
                                                         "Layer 94;\n"
                                                         "Wire 0.4064 (-2.54 -1.016) (2.54 -1.016) (2.54 1.016) (-2.54 1.016) \\\n"
                                                         "      (-2.54 -1.016);\n"
                                                         "Layer 95;\n"
                                                         "Change Size 1.778;\n"
                                                         "Change Ratio 8;\n"
                                                         "Change Align bottom left;\n"
                                                         "Change Font proportional;\n"
                                                         "Text '>NAME' R0 (-3.81 1.4986);\n"
                                                         "Pin '1' pas none short R0 off 1 (-5.08 0);\n"
                                                         "\n"
                                                         "Edit 'R0805.pac';\n"
                                                         "Description '';\n"
                                                         "Layer 1;\n"
                                                         "Smd '1' 1.3 1.5 -0 R0 NOTHERMAL (-0.95 0);\n"
                                                         "\n"
                                                         "Edit 'R.dev';\n"
                                                         "Prefix 'R';\n"
                                                         "Description '';\n"
                                                         "Value on;\n"
                                                         "Add 'R' 'G$1' next 0 (0 0);\n"
                                                         "Package 'R0805' '-0805';\n"
                                                         "Technology '';\n"
                                                         "Connect  'G$1.1' '1';\n"
                                                         "Edit ;\n"));
  // No writer is left running.
  EXPECT_EQ(RunningLibraryScriptWriter, nullptr);
}

// A layer name is quoted, so that a ";" or "#" in it stays part of the name instead of
// ending the command or starting a comment; the blanks that LAYER takes in no name
// become "_".
TEST(LibraryScriptExport, LayerNamesAreQuotedAndTheirBlanksBecomeUnderscores)
{
  // Each layer string begins with the number, closes that attribute's quote and opens the name
  // attribute, so one string sets both. The list takes the place of the usual layers: Symbols is
  // not in the expected text.
  std::unique_ptr<oDrawing> drawing = Read(
      QStringLiteral("case.lbr"),
      LibraryXml("", "mm", {"1\" name=\"Top", "100\" name=\"X;EXPORT DIRECTORY injected.txt", "101\" name=\"A#B 'c'"}));
  ASSERT_TRUE(drawing);
  const QString body = Body(ExportToBytes(ExportLibraryScript, drawing.get()));
  // The three layer lines have to follow each other directly. In the last name the blank becomes
  // "_" and each quote is doubled, so 'c' ends in three quotes: two for the one in the name and
  // one that closes the string.
  EXPECT_TRUE(body.contains(QLatin1String("\nLayer   1 'Top';\nLayer 100 'X;EXPORT_DIRECTORY_injected.txt';\n"
                                          "Layer 101 'A#B_''c''';\n")))
      << body.toStdString();
}

TEST(LibraryScriptExport, AMilGridIsWrittenInMillimetresAndRestoredAtTheEnd)
{
  // Coordinates in the XML are in millimetres whatever the grid unit is. The wire is 2.54 mm or
  // 100 mil long, and the script has to show 2.54.
  const QString body = ScriptBody(Symbol("<wire x1=\"0\" y1=\"0\" x2=\"2.54\" y2=\"0\" width=\"0.254\" layer=\"94\"/>\n"),
                                  "mil");
  // Preamble does not fit here, because the remark about the changed grid stands between its first
  // two commands. The unit is set back after the last object and before the closing "Edit ;".
  EXPECT_EQ(body, QStringLiteral("Set Wire_Bend 2;\n"
                                 "# Grid changed to 'mm' to avoid loss of precision!\n"
                                 "Grid mm;\n"
                                 "Layer   1 'Top';\n"
                                 "Layer  94 'Symbols';\n"
                                 "Description '';\n"
                                 "\n"
                                 "Edit 'S.sym';\n"
                                 "Layer 94;\n"
                                 "Wire 0.254 (0 0) (2.54 0);\n"
                                 "Grid mil;\n"
                                 "Edit ;\n"));
  // In mil the length would have read 100.
  EXPECT_FALSE(body.contains(QLatin1String("(100 0)")));
}

// A wire continues the running command if it starts where the one before ended and has the same
// layer and style. Width, cap and curve may change within a command: the new value is written
// before the end point of the segment it applies to. With widths 0.2 and 0.4 the second segment
// reads "0.4 (2 0)".
TEST(LibraryScriptExport, WireChainsPointsAndCaps)
{
  const struct {
    const char* what;
    const char* wires;
    // Only the commands between the "Edit 'S.sym';" line and the closing "Edit ;"; the loop below
    // adds the rest.
    const char* script;
  } cases[] = {
      {"two joined wires make one command of three points",
       "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\" layer=\"94\"/>\n"
       "<wire x1=\"1\" y1=\"0\" x2=\"1\" y2=\"1\" width=\"0.2\" layer=\"94\"/>\n",
       "Layer 94;\nWire 0.2 (0 0) (1 0) (1 1);\n"},
      {"a gap starts a second command with its own width",
       "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\" layer=\"94\"/>\n"
       "<wire x1=\"2\" y1=\"0\" x2=\"3\" y2=\"0\" width=\"0.2\" layer=\"94\"/>\n",
       "Layer 94;\nWire 0.2 (0 0) (1 0);\nWire 0.2 (2 0) (3 0);\n"},
      {"a width change inside a chain stands before the segment's end",
       "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\" layer=\"94\"/>\n"
       "<wire x1=\"1\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.4\" layer=\"94\"/>\n",
       "Layer 94;\nWire 0.2 (0 0) (1 0) 0.4 (2 0);\n"},
      {"the fifth point starts a line of six blanks",
       "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\" layer=\"94\"/>\n"
       "<wire x1=\"1\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.2\" layer=\"94\"/>\n"
       "<wire x1=\"2\" y1=\"0\" x2=\"3\" y2=\"0\" width=\"0.2\" layer=\"94\"/>\n"
       "<wire x1=\"3\" y1=\"0\" x2=\"4\" y2=\"0\" width=\"0.2\" layer=\"94\"/>\n",
       "Layer 94;\nWire 0.2 (0 0) (1 0) (2 0) (3 0) \\\n      (4 0);\n"},
      {"a flat arc, then a round one, in one command",
       "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\" layer=\"94\" curve=\"90\" cap=\"flat\"/>\n"
       "<wire x1=\"1\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.2\" layer=\"94\" curve=\"-45\"/>\n",
       "Layer 94;\nWire 0.2 (0 0) flat +90 (1 0) round -45 (2 0);\n"},
      // The curve holds for the rest of the command: a straight segment sets it back.
      {"a straight segment after an arc",
       "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\" layer=\"94\" curve=\"22.5\"/>\n"
       "<wire x1=\"1\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.2\" layer=\"94\"/>\n",
       "Layer 94;\nWire 0.2 (0 0) +22.5 (1 0) +0 (2 0);\n"},
      {"another layer or style ends the command",
       "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\" layer=\"94\"/>\n"
       "<wire x1=\"1\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.2\" layer=\"95\"/>\n"
       "<wire x1=\"2\" y1=\"0\" x2=\"3\" y2=\"0\" width=\"0.2\" layer=\"95\" style=\"dashdot\"/>\n"
       "<wire x1=\"3\" y1=\"0\" x2=\"4\" y2=\"0\" width=\"0.2\" layer=\"95\" style=\"dashdot\"/>\n",
       "Layer 94;\nWire 0.2 (0 0) (1 0);\nLayer 95;\nWire 0.2 (1 0) (2 0);\nChange Style dashdot;\n"
       "Wire 0.2 (2 0) (3 0) (4 0);\n"},
  };
  // The whole script is compared and not searched for a fragment, so a command too many, such as a
  // repeated Layer, fails the case as well.
  for (const auto& c : cases)
    EXPECT_EQ(ScriptBody(Symbol(c.wires)), Preamble + QStringLiteral("\nEdit 'S.sym';\n") + QLatin1String(c.script) +
                                               QStringLiteral("Edit ;\n"))
        << c.what;
}

TEST(LibraryScriptExport, ContactsTextsAndDescriptions)
{
  // Each script here starts with its own Edit line, because the cases mix symbols and packages.
  // Some values change form: a roundness of 50 is written -50, a circle at (1 1) of radius 0.5
  // becomes its centre and the rim point (1.5 1), and a polygon repeats its first vertex at the
  // end.
  const struct {
    const char* what;
    // Held as a QByteArray, not as a pointer: the helpers return temporaries, and a pointer into
    // one would dangle once the array is initialised.
    QByteArray library;
    const char* script;
  } cases[] = {
      {"pads without thermals and stop mask, first, and an SMD without cream",
       Package("<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"octagon\" rot=\"R90\" "
               "thermals=\"no\" stop=\"no\" first=\"yes\"/>\n"
               "<smd name=\"A'1\" x=\"2\" y=\"0\" dx=\"1\" dy=\"0.5\" layer=\"16\" roundness=\"50\" cream=\"no\"/>\n"),
       "\nEdit 'P.pac';\nDescription '';\n"
       "Change Drill 0.8;Pad '1' octagon 1.6 R90 NOTHERMAL NOSTOP FIRST (0 0);\n"
       "Layer 16;\nSmd 'A''1' 1 0.5 -50 R0 NOCREAM (2 0);\n"},
      {"a description of two lines over three, a backslash as it is",
       "<packages>\n<package name=\"P\">\n<description>first\nsecond \\ line</description>\n</package>\n</packages>\n",
       "\nEdit 'P.pac';\nDescription '\\\nfirst\\n\\\nsecond \\ line';\n"},
      // DESCRIPTION reads a backslash pair before an n as a backslash and an n.
      {"a description's backslashes before an n or a line end doubled",
       "<packages>\n<package name=\"P\">\n<description>C:\\new\\nets\\dir end\\\nnext</description>\n"
       "</package>\n</packages>\n",
       "\nEdit 'P.pac';\nDescription '\\\nC:\\\\new\\\\nets\\dir end\\\\\\n\\\nnext';\n"},
      {"texts: backslashes as they are, line ends as \\n, remembered ratio and font",
       Symbol("<text x=\"0\" y=\"0\" size=\"1.27\" layer=\"95\" ratio=\"10\" font=\"vector\">C:\\dir 'x'\nnext</text>\n"
              "<text x=\"1\" y=\"0\" size=\"2\" layer=\"96\" ratio=\"10\" font=\"vector\" distance=\"80\" rot=\"SR90\" "
              "align=\"top-right\">&gt;VALUE</text>\n"),
       "\nEdit 'S.sym';\n"
       "Layer 95;\nChange Size 1.27;\nChange Ratio 10;\nChange Align bottom left;\nChange Font vector;\n"
       "Text 'C:\\dir ''x''\\nnext' R0 (0 0);\n"
       "Layer 96;\nChange Size 2;\nChange Align top right;\nChange LineDistance 80;\nText '>VALUE' SR90 (1 0);\n"},
      // The TEXT command makes a line break of a backslash and an n and halves a run of
      // backslashes before an n: only the backslashes there are written doubled.
      {"texts: a backslash pair as it is, a single one before an n or a line end doubled",
       Symbol("<text x=\"0\" y=\"0\" size=\"1.27\" layer=\"95\" ratio=\"8\" font=\"vector\">x\\\\y\\nz\\\nw\\</text>\n"),
       "\nEdit 'S.sym';\n"
       "Layer 95;\nChange Size 1.27;\nChange Ratio 8;\nChange Align bottom left;\nChange Font vector;\n"
       "Text 'x\\\\y\\\\nz\\\\\\nw\\' R0 (0 0);\n"},
      {"circles, holes, rectangles, frames and a polygon with an arc",
       Package("<circle x=\"1\" y=\"1\" radius=\"0.5\" width=\"0\" layer=\"21\"/>\n<hole x=\"2\" y=\"2\" drill=\"1.1\"/>\n"
               "<rectangle x1=\"0\" y1=\"0\" x2=\"1\" y2=\"2\" layer=\"51\" rot=\"R30\"/>\n"
               "<frame x1=\"0\" y1=\"0\" x2=\"10\" y2=\"5\" columns=\"4\" rows=\"2\" layer=\"48\" border-top=\"no\"/>\n"
               "<polygon width=\"0.2\" layer=\"1\" pour=\"cutout\">\n<vertex x=\"0\" y=\"0\"/>\n"
               "<vertex x=\"1\" y=\"0\" curve=\"-90\"/>\n<vertex x=\"1\" y=\"1\"/>\n<vertex x=\"0\" y=\"1\"/>\n</polygon>\n"),
       "\nEdit 'P.pac';\nDescription '';\nLayer 21;\nCircle 0 (1 1) (1.5 1);\nHole 1.1 (2 2);\n"
       "Layer 51;\nRect R30 (0 0) (1 2);\nLayer 48;\nFrame 4 2 LEFT RIGHT BOTTOM (0 0) (10 5);\n"
       "Layer 1;\nChange Spacing 1.27;\nChange Pour cutout;\nPolygon 0.2  (0 0) (1 0) -90 (1 1) +0 (0 1) \\\n"
       "      (0 0);\n"},
      {"dimensions write their unit and lines only when they change",
       Package("<dimension x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" x3=\"0.5\" y3=\"1\" textsize=\"1\" layer=\"47\" "
               "dtype=\"horizontal\" unit=\"mil\" visible=\"yes\" precision=\"1\"/>\n"
               "<dimension x1=\"0\" y1=\"2\" x2=\"1\" y2=\"2\" x3=\"0.5\" y3=\"3\" textsize=\"1\" layer=\"47\" "
               "unit=\"mil\" visible=\"yes\" precision=\"1\"/>\n"),
       "\nEdit 'P.pac';\nDescription '';\n"
       "Change Size 1;\nChange Ratio 8;\nChange Dunit mil on 1;\nChange Dline 0.13 0 0 0;\n"
       "Layer 47;\nDimension horizontal (C0 0) (1 0) (0.5 1);\n"
       "Change Size 1;\nLayer 47;\nDimension parallel (C0 2) (1 2) (0.5 3);\n"},
  };
  // Settings carry over between objects of a section. The second text repeats neither ratio nor
  // font, and the second dimension repeats its size but not its ratio, unit or line settings.
  for (const auto& c : cases)
    EXPECT_EQ(ScriptBody(c.library), Preamble + QLatin1String(c.script) + QStringLiteral("Edit ;\n")) << c.what;
}

TEST(LibraryScriptExport, DevicesWithTechnologiesAttributesAndConnects)
{
  // Six connects are one more than fits on a line. Only the third has route "any": the word holds
  // for what follows, so "all" has to come before the fourth. The sixth joins one pin to two pads,
  // written as one quoted list.
  const QByteArray six = "<connect gate=\"G\" pin=\"1\" pad=\"1\"/>\n<connect gate=\"G\" pin=\"2\" pad=\"2\"/>\n"
                         "<connect gate=\"G\" pin=\"3\" pad=\"3\" route=\"any\"/>\n<connect gate=\"G\" pin=\"4\" pad=\"4\"/>\n"
                         "<connect gate=\"G\" pin=\"5\" pad=\"5\"/>\n<connect gate=\"G\" pin=\"6\" pad=\"6 7\"/>\n";
  const struct {
    const char* what;
    QByteArray library;
    // The part after the Package line. One Technology command lists the names, sorted, so HC comes
    // before LS although the XML has them the other way round. Then each technology that has
    // attributes is selected by a command of its own. The empty technology without attributes in
    // the last case gets no second command.
    const char* script;
  } cases[] = {
      {"without the empty technology the list starts with -'', attributes per technology",
       DeviceSet("", "<technology name=\"LS\">\n<attribute name=\"MPN\" value=\"SN74LS\" constant=\"no\"/>\n</technology>\n"
                     "<technology name=\"HC\">\n<attribute name=\"MPN\" value=\"\" constant=\"no\"/>\n</technology>\n",
                 ""),
       "Technology -'' 'HC' 'LS';\nTechnology 'HC';\nAttribute MPN '' variable;\n"
       "Technology 'LS';\nAttribute MPN 'SN74LS' variable;\n"},
      // ATTRIBUTE has no escape for a line break, which would end the command there.
      {"line breaks of an attribute value become blanks; the value stays one command",
       DeviceSet("", "<technology name=\"\">\n<attribute name=\"NOTE\" value=\"a&#10;EXPORT x;&#13;&#10;#\\n\" "
                     "constant=\"no\"/>\n</technology>\n",
                 ""),
       "Technology '';\nTechnology '';\nAttribute NOTE 'a EXPORT x; #\\n' variable;\n"},
      {"the sixth connect on a new line of seven blanks, route words where they change",
       DeviceSet("", "<technology name=\"\"/>\n", six.constData()),
       "Technology '';\nConnect  'G.1' '1'  'G.2' '2' any 'G.3' '3' all 'G.4' '4'  'G.5' '5' \\\n"
       "         'G.6' '6 7';\n"},
  };
  // The sections are joined in the order the script writes them: symbol, package, device set.
  for (const auto& c : cases)
    EXPECT_EQ(ScriptBody(c.library),
              Preamble + Pins() + Pads() + DeviceSetStart("Description '';\n") + QLatin1String(c.script) +
                  QStringLiteral("Edit ;\n"))
        << c.what;
}

TEST(LibraryScriptExport, TheScriptRebuildsItsLibrary)
{
  // Run as a user would: export, run the script into a new library and save it, export
  // that again. Both scripts and both directories are the same. The escapes library has
  // layer names with ";", "#", quotes and blanks, texts and descriptions with
  // backslashes, also before an "n" or a line end, symbols whose names hold "#", a
  // quote, a backslash or a slash, and attribute values with line breaks, which would
  // run commands of their own if the script split them.
  const struct {
    const char* fixture;
    // A symbol whose Edit line has to appear in the first script. Without this check two scripts
    // that both lack their objects would compare equal.
    const char* symbol;
  } libraries[] = {{"rich.lbr", "NAND"}, {"roundtrip-mm.lbr", "NAND"}, {"escapes.lbr", "R"}};
  for (const auto& library : libraries) {
    const char* fixture = library.fixture;
    SCOPED_TRACE(fixture);
    // A new folder for each library, removed at the end of the loop body. The exact file list
    // checked below depends on its being empty at the start.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Works on a copy under a fixed name, which keeps the fixture out of reach of the commands and
    // gives each library the same file list.
    ASSERT_TRUE(QFile::copy(FixturePath(fixture), QDir(folder.path()).filePath(QStringLiteral("lib.lbr"))));
    QByteArray errors;
    // Each of the three runs needs the files of the one before, so a failed run ends the test.
    // Both paths go in with one arg call, which does not search text it has just inserted for
    // further place markers.
    ASSERT_EQ(RunOn(folder.path(), QStringLiteral("lib.lbr"),
                    QStringLiteral("EXPORT SCRIPT %1; EXPORT DIRECTORY %2; QUIT").arg(In(folder, "a.scr"), In(folder, "a.txt")),
                    &errors),
              0)
        << errors.constData();
    // new.lbr does not exist before this run; WRITE saves the library that the script has built
    // under that name.
    ASSERT_EQ(RunOn(folder.path(), QStringLiteral("new.lbr"),
                    QStringLiteral("SCRIPT %1; WRITE %2; QUIT").arg(In(folder, "a.scr"), In(folder, "new.lbr")), &errors),
              0)
        << errors.constData();
    // A separate process reads the saved file again, so the second export shows what was stored
    // and not what was still in memory.
    ASSERT_EQ(RunOn(folder.path(), QStringLiteral("new.lbr"),
                    QStringLiteral("EXPORT SCRIPT %1; EXPORT DIRECTORY %2; QUIT").arg(In(folder, "b.scr"), In(folder, "b.txt")),
                    &errors),
              0)
        << errors.constData();
    const auto read = [&](const char* name) { return ReadFileBytes(QDir(folder.path()).filePath(QLatin1String(name))); };
    // Bodies are compared, not whole files, because the headers name the exported file: lib.lbr
    // the first time, new.lbr the second.
    const QString first = Body(read("a.scr"));
    EXPECT_TRUE(first.contains(QStringLiteral("\nEdit '%1.sym';\n").arg(QLatin1String(library.symbol))))
        << first.toStdString();
    EXPECT_EQ(Body(read("b.scr")), first);
    EXPECT_EQ(Body(read("b.txt")), Body(read("a.txt")));
    // The script ran no command of its texts.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"a.scr", "a.txt", "b.scr", "b.txt", "lib.lbr", "new.lbr"}));
    // The conversion makes this a comparison of text; two char pointers would be compared by
    // address.
    if (QByteArray(fixture) != "escapes.lbr")
      continue;
    // What the script rebuilt, as the new library holds it.
    std::unique_ptr<oDrawing> rebuilt = Read(QStringLiteral("new.lbr"), read("new.lbr"));
    ASSERT_TRUE(rebuilt);
    // The saved text is searched directly, while the gates and connects further down are checked
    // on the loaded objects.
    const QByteArray xml = read("new.lbr");
    // LAYER takes no blanks in names: those of the file come back with "_".
    for (const char* layer : {"name=\"A;B\"", "name=\"X;QUIT\"", "name=\"X;EXPORT_DIRECTORY_injected.txt\"",
                              "name=\"Notes_#2_'a'\""})
      EXPECT_TRUE(xml.contains(layer)) << layer;
    // The tags and quotes around the texts pin down where a value begins and ends. C:\new has to
    // come back with one backslash although the script writes two there, and the line breaks of
    // attribute values come back as single blanks.
    for (const char* text : {">&gt;NAME\\x</text>", ">C:\\\\dir\\sub</text>", ">two\nlines \\ here</text>",
                             ">'quoted';RUN x</text>", "<description>C:\\dir</description>",
                             "<description>C:\\dir and a \\\\ pair</description>",
                             "<description>Paths like C:\\dir\\sub\\\nand a second line with \\\\ two</description>",
                             "value=\"a EXPORT DIRECTORY injected2.txt; #\"", "value=\"first second\"",
                             "value=\"C:\\dir\\n\"", ">C:\\new and \\\\new</text>", ">end\\\nnext</text>",
                             "<description>C:\\new\\nets</description>",
                             "<description>a \\\\n pair, C:\\new\\nets and an end\\\nof a line</description>"})
      EXPECT_TRUE(xml.contains(text)) << text << "\n" << xml.constData();
    // Each gate on its symbol, each pin on its pad.
    const oLibrary* lbr = rebuilt->GetLibrary();
    // Falls back to null if there is no library, so the ASSERT below reports the failure before
    // anything is dereferenced.
    const oDeviceSet* odd = lbr ? lbr->FindDeviceSet(QStringLiteral("ODD")) : nullptr;
    ASSERT_TRUE(odd);
    QStringList gates;
    // The gates are taken in the order of the library and not sorted, so their order is checked
    // too. A gate without a symbol leaves its name and a blank, which fails the comparison.
    for (const oGate* gate : LibraryLists::Of<oGate>(odd->GetGates()))
      gates << gate->GetName() + QLatin1Char(' ') + (gate->GetSymbol() ? gate->GetSymbol()->GetName() : QString());
    EXPECT_EQ(gates, (QStringList{"G1 R#Y", "G2 'R", "G3 R\\", "G4 R/Y"}));
    // The null string stands for the device with the empty name.
    const oDevice* device = odd->FindDevice(QString());
    ASSERT_TRUE(device);
    // Each line begins with gate and pin and ends with the pad, separated by tabs: pin 1 of G3
    // goes to pad 3. Sorting leaves the order of the connects out of the check.
    EXPECT_EQ(SortNaturally(device->GetConnectLines()),
              (QStringList{"G1\t1\t0\t1", "G2\t1\t0\t2", "G3\t1\t0\t3", "G4\t1\t0\t4"}));
    // A package whose name holds "@" is the library's own, not one of a library "1".
    const oDeviceSet* r = lbr->FindDeviceSet(QStringLiteral("R"));
    ASSERT_TRUE(r);
    QStringList variants;
    // One string per device with its name, its package and its connects. A device without a
    // package shows "-", so it fails as a readable difference.
    for (const oDevice* variant : LibraryLists::Of<oDevice>(r->GetDevices()))
      variants << variant->GetName() + QLatin1Char(' ') +
                      (variant->GetPackage() ? variant->GetPackage()->GetName() : QStringLiteral("-")) +
                      QLatin1Char(' ') + variant->GetConnectLines().join(QLatin1Char(','));
    // Sorted, because only the set of devices matters here and not their order in the library.
    variants.sort();
    EXPECT_EQ(variants, (QStringList{"-0603 R0603@1 G$1\t1\t0\t1", "-0805 R0805 G$1\t1\t0\t1"}));
  }
}

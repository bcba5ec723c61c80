/*
 * Converts whole legacy schematics to XML and looks for the expected excerpts in the result. The
 * tests start from BaseSchematic, a description that a case may change before it is turned into a
 * file, and the converted text is also passed to CheckDesign. The last test leaves out the
 * conversion and calls WriteSchematic itself, because it needs to see the global attributes that
 * call leaves behind. The layer test uses no file at all.
 */
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/xmldrawing.h"
#include "legacy/xmlschematic.h"
#include "legacy/xmlvalues.h"
#include "conversioncheck.h"
#include "drawingfixtures.h"

#include <QTextStream>

#include <functional>

namespace Update60Functions {
namespace {

using namespace drawingfixtures;
using libraryfixtures::AddPad;
using libraryfixtures::AddPin;
using libraryfixtures::tDeviceSetSpec;
using libraryfixtures::tLibrarySpec;

class XmlSchematicTest : public cConversionTest {
protected:
  // Returns a null string when the conversion fails, so callers assert on that before they look
  // into the text; the reasons are in messages.
  QString ConvertSchematic(const tSchematicSpec& spec) { return Convert(SchematicFile(spec), QStringLiteral("old.sch")); }
};

TEST_F(XmlSchematicTest, ASchematicConvertsIntoAReadableXmlSchematic)
{
  const QString text = ConvertSchematic(BaseSchematic());
  ASSERT_FALSE(text.isNull()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
  // A successful conversion must also be a silent one.
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
  // CheckDesign answers with an empty string when it finds nothing wrong. Comparing as std::string
  // lets a failure print the answer in readable form.
  EXPECT_EQ(CheckDesign(text, QStringLiteral("new.sch")).toStdString(), "");
  const QString schematic = Between(text, QStringLiteral("<schematic"), QStringLiteral("</schematic>\n"));
  // Excerpts in the order they must appear. What lies between them, such as the contents of the
  // library and the classes, is not compared here.
  const char* const expected[] = {
    "<schematic xreflabel=\"%F%N/%S.%C%R\" xrefpart=\"/%S.%C%R\">\n<libraries>\n<library name=\"parts\">\n",
    "</library>\n</libraries>\n<attributes>\n<attribute name=\"AUTHOR\" value=\"me\"/>\n</attributes>\n<classes>\n",
    "</classes>\n<parts>\n<part name=\"R1\" library=\"parts\" deviceset=\"R\" device=\"\" technology=\"\" value=\"10k\">\n"
    "<attribute name=\"MF\" value=\"acme\"/>\n<attribute name=\"TOL\" value=\"1%\"/>\n</part>\n"
    "<part name=\"IC1\" library=\"parts\" deviceset=\"74*00\" device=\"N\" technology=\"LS\"/>\n</parts>\n<sheets>\n",
    "<sheet>\n<plain>\n<wire x1=\"0\" y1=\"0\" x2=\"25.4\" y2=\"0\"",
    "<text x=\"0\" y=\"5.08\" size=\"1.778\" layer=\"94\" font=\"vector\" ratio=\"8\" rot=\"R0\">Sheet one</text>\n</plain>\n"
    "<instances>\n<instance part=\"R1\" gate=\"G\" x=\"25.4\" y=\"0\" smashed=\"no\" rot=\"R0\"/>\n"
    "<instance part=\"IC1\" gate=\"A\" x=\"0\" y=\"0\" smashed=\"no\" rot=\"R0\"/>\n</instances>\n<busses>\n"
    "<bus name=\"B$1\">\n<segment>\n<wire",
    "</segment>\n</bus>\n</busses>\n<nets>\n<net name=\"N$1\" class=\"2\">\n<segment>\n<wire",
    "<pinref part=\"R1\" gate=\"G\" pin=\"2\"/>\n<pinref part=\"IC1\" gate=\"A\" pin=\"O\"/>\n</segment>\n</net>\n</nets>\n"
    "</sheet>\n<sheet>\n<plain>\n</plain>\n<instances>\n"
    "<instance part=\"IC1\" gate=\"B\" x=\"10.16\" y=\"0\" smashed=\"no\" rot=\"R0\"/>\n</instances>\n<busses>\n</busses>\n"
    "<nets>\n<net name=\"N$2\" class=\"0\">\n<segment>\n<wire",
    "<pinref part=\"IC1\" gate=\"B\" pin=\"I0\"/>\n</segment>\n</net>\n</nets>\n</sheet>\n</sheets>\n</schematic>\n",
  };
  // The search goes on from the start of the last match, which enforces the order of the excerpts.
  // After a miss the position stays where it was, so the remaining excerpts are still checked.
  int at = 0;
  for (const char* part : expected) {
    const int found = schematic.indexOf(QString::fromUtf8(part), at);
    EXPECT_GE(found, 0) << part << "\nafter: " << schematic.mid(at, 400).toStdString();
    if (found >= 0)
      at = found;
  }
  // The part listed on both sheets is written once; the unplaced gate nowhere, nor the
  // net of an empty segment, nor a definition for a part of another name.
  EXPECT_EQ(schematic.count(QLatin1String("<part name=\"IC1\"")), 1);
  // The search is limited to the sheets because the library part of the same text does define the
  // gate G$$1.
  const QString sheets = Between(schematic, QStringLiteral("<sheets>"), QStringLiteral("</sheets>"));
  EXPECT_FALSE(sheets.contains(QLatin1String("G$$1")));
  EXPECT_FALSE(schematic.contains(QLatin1String("EMPTY")));
  EXPECT_FALSE(schematic.contains(QLatin1String("value=\"x\"")));
  // The power gate's empty name is repaired where the library defines it.
  EXPECT_EQ(report, QStringLiteral("Update from version 5.50\n\nReplaced invalid characters by '_' in the following "
                                   "names:\n ''   ->   'G$$1'\n\n"));
}

tInstanceSpec& GateA(tSchematicSpec& s)
{
  // IC1 is the second part on the first sheet of BaseSchematic, and gate A its first instance. The
  // reference points into s, so changes go directly into the case's description.
  return s.sheets[0].parts[1].instances[0];
}

TEST_F(XmlSchematicTest, TheEdgeCasesOfTheSchematicWriter)
{
  // The cross-reference field is split at tabs: the first piece is the label, the second the part
  // format, and anything after that is dropped. A part's value is written only if it differs from
  // the device's own, here 74*00 with LS for the star and N appended, 74LS00N, or if the device
  // set has the user-value flag. The gate G$$1 and its pin reference appear only once its instance
  // is placed.
  const struct {
    // Names the case in the trace of a failure.
    const char* kind;
    // Applied to a fresh copy of BaseSchematic, so that cases do not influence each other.
    std::function<void(tSchematicSpec&)> change;
    // Text that must occur somewhere in the schematic element; every case has one.
    const char* present;
    // Text that must not occur, or nullptr if the case has nothing to rule out.
    const char* absent;
  } cases[] = {
    {"a cross-reference field without a tab", [](tSchematicSpec& s) { s.xref = "%S.%C%R"; },
     "<schematic xreflabel=\"%S.%C%R\" xrefpart=\"\">", nullptr},
    {"an empty cross-reference field", [](tSchematicSpec& s) { s.xref.clear(); }, "<schematic xreflabel=\"\" xrefpart=\"\">",
     nullptr},
    {"three tab-separated parts", [](tSchematicSpec& s) { s.xref = "\t/%S\tmore"; },
     "<schematic xreflabel=\"\" xrefpart=\"/%S\">", nullptr},
    {"a value other than the device's", [](tSchematicSpec& s) { s.sheets[0].parts[1].value = "74HC00N"; },
     "<part name=\"IC1\" library=\"parts\" deviceset=\"74*00\" device=\"N\" technology=\"LS\" value=\"74HC00N\"/>", nullptr},
    {"the device's value under the user-value flag",
     [](tSchematicSpec& s) { s.libraries[0].deviceSets[0].userValue = true; },
     "<part name=\"IC1\" library=\"parts\" deviceset=\"74*00\" device=\"N\" technology=\"LS\" value=\"74LS00N\"/>", nullptr},
    {"technology 0 names the device's first technology",
     [](tSchematicSpec& s) {
       // The technology must be the single name HC, not the device's whole list, and the value N
       // set with it is not written.
       s.sheets[0].parts[1].technology = 0;
       s.sheets[0].parts[1].value = "N";
     },
     "<part name=\"IC1\" library=\"parts\" deviceset=\"74*00\" device=\"N\" technology=\"HC\"/>", "HC LS"},
    {"a net named with a blank", [](tSchematicSpec& s) { s.sheets[1].nets[0].name = "MY NET"; }, "<net name=\"MY_NET\" class=\"0\">",
     "MY NET\""},
    {"the resistor's default value",
     [](tSchematicSpec& s) {
       // With the value equal to the device set's name R, the part gets no value attribute, unlike
       // the 10k it has in BaseSchematic.
       s.sheets[0].parts[0].technology = 1;
       s.sheets[0].parts[0].value = "R";
     },
     "<part name=\"R1\" library=\"parts\" deviceset=\"R\" device=\"\" technology=\"\">\n<attribute name=\"MF\"", nullptr},
    {"a part without definitions of its own", [](tSchematicSpec& s) { s.definitions = {{"*", "AUTHOR=me"}}; },
     "technology=\"\" value=\"10k\"/>", "<attribute name=\"TOL\""},
    {"a global definition without separator", [](tSchematicSpec& s) { s.definitions = {{"*", "REVIEWED"}}; },
     "<attributes>\n<attribute name=\"REVIEWED\" value=\"\"/>\n</attributes>", nullptr},
    {"a part whose device is gone", [](tSchematicSpec& s) { s.sheets[0].parts[0].device = 4; },
     "<parts>\n<part name=\"IC1\"", "<part name=\"R1\""},
    {"the unplaced gate placed on sheet 1", [](tSchematicSpec& s) { s.sheets[0].parts[1].instances[2].placement = 0xFFFF; },
     "<instance part=\"IC1\" gate=\"G$$1\" x=\"0\" y=\"0\"", nullptr},
    {"its pin reference then written", [](tSchematicSpec& s) { s.sheets[0].parts[1].instances[2].placement = 0xFFFF; },
     "<pinref part=\"IC1\" gate=\"G$$1\" pin=\"VCC\"/>", nullptr},
    {"a pin reference to a pin the symbol lacks", [](tSchematicSpec& s) { s.sheets[0].nets[0].segments[0].pinRefs[0][2] = 3; },
     "<segment>\n<wire", "<pinref part=\"R1\""},
    {"a smashed instance without texts or placeholders", [](tSchematicSpec& s) { s.sheets[0].parts[0].instances[0].smashed = true; },
     "<instance part=\"R1\" gate=\"G\" x=\"25.4\" y=\"0\" smashed=\"yes\" rot=\"R0\"/>\n", nullptr},
    {"a smashed instance with one smashed text",
     [](tSchematicSpec& s) {
       s.sheets[0].parts[0].instances[0].smashed = true;
       // The position is absolute, not relative to the instance: R1 stands at x 25.4, and the text
       // at 254000 is written as 25.4 too.
       s.sheets[0].parts[0].instances[0].children = [](cLegacyFileWriter& w) { AddText(w, RelNamType, 95, "", 254000, 25400); };
     },
     "smashed=\"yes\" rot=\"R0\">\n<attribute name=\"NAME\" x=\"25.4\" y=\"2.54\" size=\"1.778\" layer=\"95\" font=\"vector\" "
     "ratio=\"8\" rot=\"R0\"/>\n</instance>\n",
     nullptr},
    {"smashed texts in their fixed order",
     [](tSchematicSpec& s) {
       // The texts are added in the order XREF, VALUE, NAME. NAME has to come out first, and the
       // second string rules out an XREF directly followed by VALUE, as the records have them.
       s.sheets[0].parts[0].instances[0].children = [](cLegacyFileWriter& w) {
         AddText(w, RelXrfType, 95, "");
         AddText(w, RelValType, 96, "");
         AddText(w, RelNamType, 95, "");
       };
     },
     "rot=\"R0\">\n<attribute name=\"NAME\" x=\"0\"", "name=\"XREF\" x=\"0\" y=\"0\" size=\"1.778\" layer=\"95\" font=\"vector\" "
     "ratio=\"8\" rot=\"R0\"/>\n<attribute name=\"VALUE\""},
    {"an instance attribute shows by its separator",
     [](tSchematicSpec& s) {
       // With a separator in the text both name and value are displayed, without one only the
       // value. The 9% itself must not appear, since the element carries just the name and the
       // placing.
       s.sheets[0].parts[0].instances[0].children = [](cLegacyFileWriter& w) {
         AddText(w, AttributeType, 96, "TOL=9%", 254000, -25400);
         AddText(w, AttributeType, 96, "MF", 254000, -50800);
       };
     },
     "rot=\"R0\">\n<attribute name=\"TOL\" x=\"25.4\" y=\"-2.54\" size=\"1.778\" layer=\"96\" font=\"vector\" ratio=\"8\" "
     "rot=\"R0\" display=\"both\"/>\n<attribute name=\"MF\" x=\"25.4\" y=\"-5.08\" size=\"1.778\" layer=\"96\" "
     "font=\"vector\" ratio=\"8\" rot=\"R0\" display=\"value\"/>\n</instance>",
     "9%"},
    {"a mirrored smashed instance's placeholders",
     [](tSchematicSpec& s) {
       // Placeholders come from the symbol and are placed with the instance. SHEET lies at (1, 2)
       // in the symbol; mirrored it is at (-1, 2), and with the instance at x 5.08 it ends up at
       // 4.08, 2.
       GateA(s).smashed = true;
       GateA(s).rotation = 0x1000;
       GateA(s).x = 50800;
     },
     "<instance part=\"IC1\" gate=\"A\" x=\"5.08\" y=\"0\" smashed=\"yes\" rot=\"MR0\">\n"
     "<attribute name=\"SHEET\" x=\"4.08\" y=\"2\" size=\"1.778\" layer=\"94\" font=\"vector\" ratio=\"8\" rot=\"MR0\"/>\n"
     "<attribute name=\"SHEETS\" x=\"6.08\" y=\"0\" size=\"1.778\" layer=\"97\" font=\"vector\" ratio=\"8\" rot=\"MR90\"/>\n"
     "</instance>\n",
     "name=\"VALUE\""},
    {"a turned smashed instance's placeholders",
     [](tSchematicSpec& s) {
       // The same placeholder at (1, 2), turned by 90 degrees around an instance at the origin,
       // gives (-2, 1).
       GateA(s).smashed = true;
       GateA(s).rotation = 1024;
     },
     "<instance part=\"IC1\" gate=\"A\" x=\"0\" y=\"0\" smashed=\"yes\" rot=\"R90\">\n"
     "<attribute name=\"SHEET\" x=\"-2\" y=\"1\" size=\"1.778\" layer=\"94\" font=\"vector\" ratio=\"8\" rot=\"R90\"/>\n",
     nullptr},
    {"a gate named with a blank", [](tSchematicSpec& s) { s.libraries[0].deviceSets[1].gates[0].name = "G 1"; },
     "<pinref part=\"R1\" gate=\"G_1\" pin=\"2\"/>", "\"G 1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    tSchematicSpec spec = BaseSchematic();
    c.change(spec);
    const QString text = ConvertSchematic(spec);
    // Ends the whole test, not just this case, as nothing can be searched in a null text.
    ASSERT_FALSE(text.isNull()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    const QString schematic = Between(text, QStringLiteral("<schematic"), QStringLiteral("</schematic>\n"));
    EXPECT_TRUE(schematic.contains(QString::fromUtf8(c.present))) << schematic.toStdString();
    if (c.absent) {
      EXPECT_FALSE(schematic.contains(QString::fromUtf8(c.absent))) << schematic.toStdString();
    }
    // Each change must still lead to a design that passes the check, including those that drop a
    // part or a pin reference.
    EXPECT_EQ(CheckDesign(text, QStringLiteral("new.sch")).toStdString(), "");
  }
}

TEST(XmlSchematicLayers, MirroredPlaceholdersSwapTopAndBottomLayers)
{
  // Layers 1 and 16 swap with each other. In the ranges tested at 21 to 42 and 51 to 60 an odd
  // layer swaps with the even one after it. The neighbours 20, 43, 50 and 61 stay as they are, and
  // so do the inner layer 2 and the symbol layer 94.
  const int pairs[][2] = {{1, 16}, {16, 1}, {21, 22}, {22, 21}, {41, 42}, {42, 41}, {51, 52}, {60, 59},
                          {2, 2},  {20, 20}, {43, 43}, {50, 50}, {61, 61}, {94, 94}, {0, 0}};
  for (const auto& pair : pairs)
    EXPECT_EQ(MirroredLayer(pair[0]), pair[1]) << pair[0];
}

TEST_F(XmlSchematicTest, GlobalDefinitionsAreKeptForTheBoardWhileTheSchematicIsWritten)
{
  tSchematicSpec spec = BaseSchematic();
  // AUTHOR is defined twice on purpose: the XML keeps both entries, while the map can hold only
  // one. R1's own definition must not get into the map.
  spec.definitions = {{"*", "AUTHOR=me"}, {"*", "AUTHOR=you"}, {"*", "~LOGO"}, {"R1", "TOL=1%"}};
  const QString path = PathOf(QStringLiteral("globals.sch"));
  ASSERT_TRUE(SchematicFile(spec).Write(path));
  DrawingObject drawing;
  ASSERT_TRUE(ReadLegacyFile(drawing, path, false));
  ASSERT_NE(drawing.GetSchematic(), nullptr);
  // The map outlives a single conversion, so entries from an earlier test would spoil the
  // comparison.
  GlobalAttributes().clear();
  QString text;
  QTextStream stream(&text);
  // Writes the attributes and fills GlobalAttributes in the same pass.
  WriteSchematic(stream, *drawing.GetSchematic());
  stream.flush();
  EXPECT_TRUE(text.contains(QLatin1String("<attributes>\n<attribute name=\"AUTHOR\" value=\"me\"/>\n<attribute "
                                          "name=\"AUTHOR\" value=\"you\"/>\n<attribute name=\"\" value=\"LOGO\"/>\n"
                                          "</attributes>")))
      << text.toStdString();
  // The later definition of a name replaces the value; a separator in front splits.
  const std::map<QString, QString> expected = {{QStringLiteral("AUTHOR"), QStringLiteral("you")},
                                               {QString(), QStringLiteral("LOGO")}};
  // Compares the complete map, so an additional entry fails as well as a missing one.
  EXPECT_EQ(GlobalAttributes(), expected);
  // Leaves the shared map empty for whatever test runs next.
  GlobalAttributes().clear();
}

} // namespace
} // namespace Update60Functions

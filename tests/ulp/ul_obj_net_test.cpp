// The loops over a schematic's connectivity and hierarchy, run by small programs on the
// demonstration schematic grown for them: a second sheet that draws GND again with a
// supply symbol, a part U1 whose buffer gate has a power pin no wire reaches and a pin
// without a pad and whose power gate is not placed, and a module AMP (one resistor
// between its port IN and an inner net OUT) placed twice, MI1 and MI2, both inputs on
// SIG, MI2 with the module's variant LOW that gives the resistor another value.
#include "../application/window_cleanup.h"
#include "commands/undo.h"
#include "dialogs/filedialog.h"
#include "editor/drawwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/writereq.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_text.h"
#include "ulp/ul_main.h"
#include "ulp/ul_obj.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A namespace of its own: the test files are built in batches.
namespace UlpConnectivityTest {

using namespace UlpTest;

// Applies the changes one after the other to the same text, so each search also sees what the
// earlier changes put in. A search text has to occur exactly once: with none the schematic would
// load without the addition, with two the addition would land in a second place as well, since
// QString::replace changes every occurrence. A wrong count is reported with the search text and
// the work goes on, because gtest's ASSERT macros need a function that returns void.
QString Replaced(QString text, const QList<QPair<QString, QString>>& changes)
{
  for (const auto& change : changes) {
    EXPECT_EQ(text.count(change.first), 1) << change.first.toStdString();
    text.replace(change.first, change.second);
  }
  return text;
}

// Takes the place of the two lines that close the packages and open the symbols, so it begins
// inside the package list, closes it and opens the symbols itself. SO8 has just the four pads that
// the device set IC connects: 1 and 2 for the buffer's IN and OUT, 8 for its VCC and 4 for the VCC
// of gate P. The buffer's pin NC is connected to no pad, which keeps it out of the pin references
// of GND.
const char* const kLibraryAdditions = R"(<package name="SO8">
<smd name="1" x="-1.9" y="-2.6" dx="0.6" dy="1.5" layer="1"/>
<smd name="2" x="-0.6" y="-2.6" dx="0.6" dy="1.5" layer="1"/>
<smd name="4" x="0.6" y="-2.6" dx="0.6" dy="1.5" layer="1"/>
<smd name="8" x="1.9" y="-2.6" dx="0.6" dy="1.5" layer="1"/>
</package>
</packages>
<symbols>
<symbol name="BUF">
<wire x1="-5.08" y1="-2.54" x2="-5.08" y2="2.54" width="0.254" layer="94"/>
<text x="-5.08" y="3.81" size="1.778" layer="95">&gt;NAME</text>
<pin name="IN" x="-10.16" y="0" length="middle" direction="in"/>
<pin name="OUT" x="10.16" y="0" length="middle" direction="out" rot="R180"/>
<pin name="NC" x="-10.16" y="-2.54" length="middle" direction="pas"/>
<pin name="VCC" x="0" y="7.62" length="middle" direction="pwr" rot="R270"/>
</symbol>
<symbol name="PWR">
<pin name="VCC" x="0" y="5.08" length="middle" direction="pwr" rot="R270"/>
</symbol>
<symbol name="GND">
<pin name="GND" x="0" y="0" visible="off" length="short" direction="sup" rot="R90"/>
</symbol>
<symbol name="COIL">
<wire x1="-2.54" y1="-1.27" x2="2.54" y2="-1.27" width="0.254" layer="94"/>
<text x="-2.54" y="2.54" size="1.778" layer="95">&gt;NAME</text>
<pin name="A1" x="-5.08" y="0" visible="off" length="short" direction="pas"/>
</symbol>
<symbol name="CONTACT">
<wire x1="0" y1="-2.54" x2="0" y2="2.54" width="0.254" layer="94"/>
<text x="2.54" y="0" size="1.778" layer="95">&gt;NAME</text>
<text x="2.54" y="-2.54" size="1.778" layer="97">&gt;XREF</text>
<pin name="11" x="0" y="-5.08" visible="off" length="short" direction="pas" rot="R90"/>
</symbol>
)";

// Stands in for the closing tag of the device sets and therefore ends with that tag. The gate
// names show up in the instance names that the programs look for: gate P of U1 reads as U1P, the
// gates C and S of K1 as K1C and K1S. C is a must gate and S an always gate, which the
// cross-reference loops depend on. The device of GND has neither package nor connects, so its
// supply pin has no pad.
const char* const kDeviceSetAdditions = R"(<deviceset name="IC" prefix="U">
<gates>
<gate name="A" symbol="BUF" x="0" y="0" addlevel="next"/>
<gate name="P" symbol="PWR" x="20.32" y="0" addlevel="request"/>
</gates>
<devices>
<device name="" package="SO8">
<connects>
<connect gate="A" pin="IN" pad="1"/>
<connect gate="A" pin="OUT" pad="2"/>
<connect gate="A" pin="VCC" pad="8"/>
<connect gate="P" pin="VCC" pad="4"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
<deviceset name="K" prefix="K">
<gates>
<gate name="C" symbol="COIL" x="0" y="0" addlevel="must"/>
<gate name="S" symbol="CONTACT" x="10.16" y="0" addlevel="always"/>
</gates>
<devices>
<device name="" package="HDR3">
<connects>
<connect gate="C" pin="A1" pad="1"/>
<connect gate="S" pin="11" pad="2"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
<deviceset name="GND" prefix="SUPPLY">
<gates>
<gate name="1" symbol="GND" x="0" y="0" addlevel="request"/>
</gates>
<devices>
<device name="">
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
</devicesets>)";

// Stands in for the closing tag of the net classes. The module's R1 has the same name as the
// top-level R1, so a loop that mixed the two levels up would show in the hierarchical names MI1:R1
// and MI2:R1. Pin 1 lies on the net IN, which has the port's name and so joins SIG from outside;
// pin 2 lies on OUT, which no port leads out and which therefore becomes a net of its own for each
// placement.
const char* const kModule = R"(</classes>
<modules>
<module name="AMP" prefix="A" dx="30.48" dy="20.32">
<ports>
<port name="IN" side="left" coord="2.54" direction="in"/>
</ports>
<variantdefs>
<variantdef name="LOW"/>
</variantdefs>
<parts>
<part name="R1" library="camdemo" deviceset="R" device="0805" value="10k">
<variant name="LOW" value="1k"/>
</part>
</parts>
<sheets>
<sheet>
<plain>
</plain>
<instances>
<instance part="R1" gate="G$1" x="20.32" y="30.48"/>
</instances>
<busses>
</busses>
<nets>
<net name="IN" class="0">
<segment>
<pinref part="R1" gate="G$1" pin="1"/>
<wire x1="0" y1="30.48" x2="15.24" y2="30.48" width="0.1524" layer="91"/>
</segment>
</net>
<net name="OUT" class="0">
<segment>
<pinref part="R1" gate="G$1" pin="2"/>
<wire x1="25.4" y1="30.48" x2="30.48" y2="30.48" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
</sheets>
</module>
</modules>)";

// Closes the first sheet and adds the second. The wire ends have to meet the pins: U1 stands at
// (50.8, 30.48) and its pin NC at (-10.16, -2.54) in the symbol, which gives (40.64, 27.94), the
// end of the last wire. The supply symbol sits at the lower end of the first wire, (15.24, 20.32).
// U1's VCC pin gets no wire, so it can reach a net only by its own name.
const char* const kSecondSheet = R"(</sheet>
<sheet>
<plain>
</plain>
<instances>
<instance part="R2" gate="G$1" x="20.32" y="30.48"/>
<instance part="U1" gate="A" x="50.8" y="30.48"/>
<instance part="SUPPLY1" gate="1" x="15.24" y="20.32"/>
</instances>
<busses>
</busses>
<nets>
<net name="GND" class="0">
<segment>
<pinref part="R2" gate="G$1" pin="1"/>
<pinref part="U1" gate="A" pin="NC"/>
<pinref part="SUPPLY1" gate="1" pin="GND"/>
<wire x1="15.24" y1="30.48" x2="15.24" y2="20.32" width="0.1524" layer="91"/>
<wire x1="15.24" y1="30.48" x2="40.64" y2="30.48" width="0.1524" layer="91"/>
<wire x1="40.64" y1="30.48" x2="40.64" y2="27.94" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
</sheets>)";

// The drawing text is built from the demonstration file at each call, so the tests share no state.
// Most replacements repeat the text they searched for and add to it. Their order matters: the
// module's own sheet also contains an instance of R1 right after an empty plain section, and the
// end of a sheet list, so inserting the module earlier would give those searches a second hit.
QString ConnectivityText()
{
  const QString base =
      QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.sch")));
  return Replaced(
      base,
      {{QStringLiteral("</packages>\n<symbols>\n"), QString::fromUtf8(kLibraryAdditions)},
       {QStringLiteral("</devicesets>"), QString::fromUtf8(kDeviceSetAdditions)},
       {QStringLiteral("<part name=\"J1\" library=\"camdemo\" deviceset=\"HDR3\" device=\"\" value=\"HDR3\"/>"),
        QStringLiteral("<part name=\"J1\" library=\"camdemo\" deviceset=\"HDR3\" device=\"\" value=\"HDR3\"/>\n"
                       "<part name=\"R2\" library=\"camdemo\" deviceset=\"R\" device=\"0805\" value=\"1M\"/>\n"
                       "<part name=\"U1\" library=\"camdemo\" deviceset=\"IC\" device=\"\" value=\"BUF\"/>\n"
                       "<part name=\"SUPPLY1\" library=\"camdemo\" deviceset=\"GND\" device=\"\"/>\n"
                       "<part name=\"K1\" library=\"camdemo\" deviceset=\"K\" device=\"\"/>")},
       {QStringLiteral("</plain>\n<instances>\n<instance part=\"R1\""),
        QStringLiteral("<text x=\"0\" y=\"10.16\" size=\"1.778\" layer=\"97\">&gt;CONTACT_XREF</text>\n"
                       "</plain>\n<moduleinsts>\n<moduleinst name=\"MI1\" module=\"AMP\" x=\"76.2\" y=\"50.8\"/>\n"
                       "<moduleinst name=\"MI2\" module=\"AMP\" modulevariant=\"LOW\" x=\"127\" y=\"50.8\"/>\n"
                       "</moduleinsts>\n<instances>\n<instance part=\"K1\" gate=\"C\" x=\"76.2\" y=\"25.4\"/>\n"
                       "<instance part=\"K1\" gate=\"S\" x=\"101.6\" y=\"25.4\"/>\n<instance part=\"R1\"")},
       {QStringLiteral("<pinref part=\"J1\" gate=\"G$1\" pin=\"3\"/>"),
        QStringLiteral("<pinref part=\"J1\" gate=\"G$1\" pin=\"3\"/>\n<portref moduleinst=\"MI1\" port=\"IN\"/>\n"
                       "<portref moduleinst=\"MI2\" port=\"IN\"/>")},
       {QStringLiteral("</sheet>\n</sheets>"), QString::fromUtf8(kSecondSheet)},
       // Last: the module's sheet has the texts the changes above look for.
       {QStringLiteral("</classes>"), QString::fromUtf8(kModule)}});
}

// The caller owns the drawing. A failed load is reported here with the reader's own text and can
// still return null, so each test checks the pointer again with ASSERT before it uses it.
std::unique_ptr<oDrawing> LoadConnectivity()
{
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("connectivity.sch"), ConnectivityText(), &report));
  EXPECT_TRUE(drawing && drawing->GetSchematic()) << report.toStdString();
  return drawing;
}

struct tOutcome {
  int result = 0;
  QString command;
  QString message;
};

// Runs one program file on a drawing that stays the caller's. The message collector has to exist
// before the run, as it takes the error boxes that the program would show. Result, exit command
// and last error are read while the run context still exists, then the context is released. The
// error text is copied just when a message was shown, so an empty message stands for a run without
// errors.
tOutcome RunOn(const QByteArray& program, oDrawing* drawing)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  cUlpRunScope scope;
  CreateUlpRunContext(scope, {folder.Write(QStringLiteral("nets.ulp"), program)}, drawing, nullptr);
  tOutcome outcome;
  outcome.result = RunUlp(scope);
  outcome.command = GetUlpExitCommand(scope);
  if (!answers.Messages().isEmpty())
    outcome.message = scope.context->GetLastError().text;
  ReleaseUlpRunContext(scope);
  return outcome;
}

// The string is declared outside the schematic statement, so the loops in the body can add to it
// and the exit after them hands it back as the exit command. A program that stops with an error
// does not get as far as that exit, which is why the error rows compare the message and not the
// text.
QByteArray OnSchematic(const char* body)
{
  return QByteArray("string s;\nschematic(S) {\n") + body + "\n}\nexit(s);\n";
}

// A pin reference as instance.pin.
const char* const kPinRefText = "s += P.instance.name + \".\" + P.pin.name + \" \";";

// For the loop S.nets and the net GND this gives: S.nets(N) if (N.name == "GND") N.pinrefs(P)
// followed by the statement that appends one reference. Each reference ends with a blank, so the
// expected texts end with one too. The same filter serves S.nets and S.allnets, and the difference
// between the two results is what the flattening adds.
QByteArray PinRefsOf(const char* loop, const char* net)
{
  return QByteArray(loop) + "(N) if (N.name == \"" + net + "\") N.pinrefs(P) " + kPinRefText;
}


TEST(UlpConnectivityLoops, NetsPartsAndTheirReferencesAsTheFlattenedDesignShowsThem)
{
  std::unique_ptr<oDrawing> drawing = LoadConnectivity();
  ASSERT_TRUE(drawing && drawing->GetSchematic());
  // Each row is a program body with either the text it has to return or the error it has to stop
  // with. The numbers follow from the added sheet: U1 at (50.8, 30.48) mm reads as 16256000 and
  // 9753600, at 320000 units to the millimetre. All rows run on one drawing, so a program that
  // changed it would disturb the rows after it.
  const struct {
    const char* what;
    QByteArray body;
    const char* expected;
    const char* message;
  } rows[] = {
      {"GND on two sheets is one net of S.nets", "S.nets(N) s += N.name + \",\";", "GND,SIG,", ""},
      {"the flattened nets: the power pins' VCC and the nets inside both module instances",
       "S.allnets(N) s += N.name + \",\";", "GND,MI1:OUT,MI2:OUT,SIG,VCC,", ""},
      {"GND of S.allnets only once, as a net of no sheet",
       "int n; S.allnets(N) if (N.name == \"GND\") n++; sprintf(s, \"%d\", n);", "1", ""},
      {"VCC: the placed gate's pin and the unplaced gate's through a temporary instance",
       PinRefsOf("S.allnets", "VCC"), "U1.VCC U1P.VCC ", ""},
      {"the unplaced gate's instance stands at the origin, on the part's sheet",
       "S.allnets(N) if (N.name == \"VCC\") N.pinrefs(P) sprintf(s, \"%s%s %d %d %d;\", s, P.instance.name, "
       "P.instance.x, P.instance.y, P.instance.sheet);",
       "U1 16256000 9753600 2;U1P 0 0 2;", ""},
      {"pins without a pad are left out of GND, drawn references on both sheets come in sheet order",
       PinRefsOf("S.nets", "GND"), "R1.1 C10.1 J1.1 R2.1 ", ""},
      {"a net of a sheet's schematic stays on the top level",
       PinRefsOf("S.nets", "SIG"), "R1.2 J1.3 ", ""},
      {"a net of S.allnets reaches the pins inside both module instances",
       PinRefsOf("S.allnets", "SIG"), "R1.2 J1.3 MI1:R1.1 MI2:R1.1 ", ""},
      {"an inner net of a module instance",
       PinRefsOf("S.allnets", "MI2:OUT"), "MI2:R1.2 ", ""},
      {"the port references of SIG",
       "S.nets(N) if (N.name == \"SIG\") N.portrefs(R) s += R.moduleinst.name + \".\" + R.port.name + \" \";",
       "MI1.IN MI2.IN ", ""},
      {"pin references need the schematic",
       "S.sheets(SH) SH.nets(N) N.pinrefs(P) s += \"x\";", "", "Only segments can access pinrefs in a sheet context"},
      {"port references need the schematic",
       "S.sheets(SH) SH.nets(N) N.portrefs(R) s += \"x\";", "",
       "Only segments can access portrefs in a sheet context"},
      {"segments through a sheet",
       "S.sheets(SH) SH.nets(N) N.segments(G) s += N.name + \",\";", "GND,SIG,GND,", ""},
      {"segments need a sheet", "S.nets(N) N.segments(G) s += \"x\";", "",
       "Can't access net segments without a sheet context"},
      {"parts through the hierarchy in natural order",
       "S.allparts(P) s += P.name + \",\";", "C10,J1,K1,MI1:R1,MI2:R1,R1,R2,SUPPLY1,U1,", ""},
      {"a part of a module instance: its module's part is the context, the instance's variant its value",
       "S.allparts(P) if (strchr(P.name, ':') >= 0) s += P.name + \"=\" + P.modulepart.name + \"/\" + "
       "P.module.name + \"/\" + P.value + \",\";",
       "MI1:R1=R1/AMP/10k,MI2:R1=R1/AMP/1k,", ""},
      {"a top-level part is itself", "S.allparts(P) if (P.name == \"R2\") s = P.value;", "1M", ""},
      {"a part's gates in a schematic: placed or not",
       "S.parts(P) if (P.name == \"U1\") P.instances(I) sprintf(s, \"%s%s:%d,\", s, I.name, I.sheet);",
       "U1:2,U1P:0,", ""},
      {"a part's gates on a sheet: only the placed ones there",
       "S.sheets(SH) SH.parts(P) if (P.name == \"U1\") P.instances(I) sprintf(s, \"%s%s:%d,\", s, I.name, "
       "I.sheet);",
       "U1:2,", ""},
      {"no cross references below a gate that is not a must gate",
       "S.sheets(SH) SH.instances(I) if (I.part.name != \"K1\") I.xrefs(G) s += G.name;", "", ""},
      {"a contact gate shows no cross references of its own",
       "S.sheets(SH) SH.instances(I) if (I.name == \"K1S\") I.xrefs(G) s += G.name;", "", ""},
      {"a port reached through its module instance knows its net",
       "S.sheets(SH) SH.moduleinsts(MI) MI.module.ports(PORT) PORT.nets(N) s += MI.name + \"=\" + N.name + \",\";",
       "MI1=SIG,MI2=SIG,", ""},
      {"a port reached without a module instance has none",
       "S.modules(M) M.ports(PORT) PORT.nets(N) s += N.name;", "", ""},
      {"break ends the walk of the flattened nets",
       "S.allnets(N) { s += N.name; break; }", "GND", ""},
      {"a kept temporary pin reference reads as uninitialised",
       "UL_PINREF K; S.allnets(N) if (N.name == \"VCC\") N.pinrefs(P) K = P; s = K.pin.name;", "",
       "Reference to uninitialized object variable"},
  };
  for (const auto& row : rows) {
    const tOutcome outcome = RunOn(OnSchematic(row.body.constData()), drawing.get());
    EXPECT_EQ(outcome.message.toStdString(), row.message) << row.what;
    // For an error row the expected text is empty and not compared; the message above has already
    // settled the row.
    if (!*row.message) {
      EXPECT_EQ(outcome.command.toStdString(), row.expected) << row.what;
    }
  }
}

TEST(UlpConnectivityLoops, BelowACoilEachContactShowsOnlyWhereItIsPlaced)
{
  std::unique_ptr<oDrawing> drawing = LoadConnectivity();
  ASSERT_TRUE(drawing && drawing->GetSchematic());
  oSheet* sheet = drawing->GetSchematic()->GetSheets().First()->ToSheet();
  oInstance* contact = sheet->FindInstanceByName(QStringLiteral("K1"), QStringLiteral("S"));
  ASSERT_TRUE(contact);
  // The expected label is taken from the contact itself, so the test does not fix the label's
  // format but compares what the program reads below the coil with what the model gives. An empty
  // label would let the comparison pass without saying anything, hence the check that follows.
  const QString label = contact->GetXrefLabel();
  ASSERT_FALSE(label.isEmpty());
  const tOutcome outcome = RunOn(
      OnSchematic("S.sheets(SH) SH.instances(I) if (I.name == \"K1C\") I.xrefs(G) {\n"
                  "  sprintf(s, \"%s%s %d:\", s, G.name, G.addlevel);\n"
                  "  G.symbol.texts(T) s += T.value + \";\";\n"
                  "}\n"
                  "S.sheets(SH) SH.instances(I) if (I.name == \"K1S\") I.gate.symbol.texts(T) s += \"|\" + T.value;"),
      drawing.get());
  EXPECT_EQ(outcome.message.toStdString(), "");
  // The contact's own name and cross-reference placeholder stay out below the coil, and
  // the mode ends with the loop: the contact's symbol reads its texts again.
  const QString below = QStringLiteral("S 4:") + label + QStringLiteral(";|");
  // The result has two halves. Up to the first bar stands what the coil's loop gave: gate S, its
  // add level 4, and as the single text the label. After it come the texts of the contact's own
  // symbol, each with a bar before it. Their order is not fixed: the rest is split at the bars and
  // one whole entry has to be K1S.
  EXPECT_TRUE(outcome.command.startsWith(below)) << outcome.command.toStdString();
  EXPECT_TRUE(outcome.command.mid(below.size()).split(QLatin1Char('|')).contains(QStringLiteral("K1S")))
      << outcome.command.toStdString();
}

// A loop body that does nothing.
class tEmptyBody : public cUlpNode {
public:
  // Execute returns false to let the loop go on; the node is needed because the test is about the
  // loop's own work and not about what a program does in it.
  tEmptyBody() : cUlpNode(MakeUlpKind(utVoid, 0)) {}
  bool Execute() override { return false; }
};

TEST(UlpConnectivityLoops, TheLookupTablesLiveUntilALoopOverTheSchematicEnds)
{
  std::unique_ptr<oDrawing> drawing = LoadConnectivity();
  ASSERT_TRUE(drawing && drawing->GetSchematic());
  oSchematic* schematic = drawing->GetSchematic();
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run({folder.Write(QStringLiteral("p.ulp"), "")}, drawing.get());
  // The cache belongs to the run context and not to a single loop node, so the reference stays
  // good over the separate loops below and shows what one of them left for the next.
  cUlpConnectivityCache& cache = run.Context().GetConnectivityCache();

  int loops = 0;
  // Builds one object loop by hand, as the parser would for a statement such as N.pinrefs(P). The
  // holder node carries the object and its context, and the context is what allows the walk: pin
  // references of a net need the schematic there. The counter gives each loop variable a new name,
  // X1, X2 and X3, because all of them go into the same symbol table.
  const auto runLoop = [&](oAny* object, int type, oAny* context, int member, int itemType) {
    cUlpObjectRef blank;
    blank.transformation = IdentityTransformation;
    auto* holder = new cUlpNode(MakeUlpKind(static_cast<uint8_t>(type), ufVariable));
    cUlpObjectRef* record = MakeObjectRef(&blank, object, false, false);
    record->context = context;
    holder->SetObjectRef(record);
    auto* variable = new cUlpVariableInit(*GetUlpSymbolTable(), QStringLiteral("X%1").arg(++loops),
                                          MakeUlpKind(static_cast<uint8_t>(itemType), ufVariable));
    cUlpObjectLoop loop(holder, member, variable, nullptr, new tEmptyBody);
    loop.Execute();
  };
  oNet* gnd = schematic->FindNet(QStringLiteral("GND"));
  ASSERT_TRUE(gnd);
  // The same loop runs twice before a loop over the schematic's sheets. The first walk fills the
  // tables, the second has to find them still filled, and the third has to leave all four empty.
  // Tables kept beyond that point could describe a drawing that has changed since.
  runLoop(gnd, UL_NET, schematic, umPinrefs, UL_PINREF);
  EXPECT_TRUE(cache.filledBases.contains(schematic)) << "the pin references filled the instance table";
  EXPECT_FALSE(cache.powerGates.isEmpty());
  runLoop(gnd, UL_NET, schematic, umPinrefs, UL_PINREF);
  EXPECT_TRUE(cache.filledBases.contains(schematic)) << "a second walk reuses it";
  runLoop(schematic, UL_SCHEMATIC, nullptr, umSheets, UL_SHEET);
  EXPECT_TRUE(cache.filledBases.isEmpty() && cache.placedGates.isEmpty() && cache.powerGates.isEmpty() &&
              cache.wiredPowerPins.isEmpty())
      << "a loop over a schematic member emptied them";
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
}

// The parts inside module instances are yielded as copies under their hierarchical
// names (MI2's in its module variant): a program that only reads them leaves the
// drawing in its window as it was, unchanged and without an undo step.
TEST(UlpConnectivityLoops, WalkingThePartsOfModuleInstancesChangesNothing)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("connectivity.sch"));
  ASSERT_TRUE(WriteFileBytes(path, ConnectivityText().toUtf8()));
  tProgramFolder programs;
  const QString program = programs.Write(QStringLiteral("parts.ulp"), "schematic(S) S.allparts(P) { int x; }\n");
  cMessageAnswers answers;
  // RUN looks for the program through the file chooser, whose contexts the program
  // sets up at start.
  FileDialogContextHandler contexts;
  cEditorWindow* window = OpenFileEditorWindow(path);
  ASSERT_TRUE(window && window->GetDrawing());
  oDrawing* drawing = window->GetDrawing();
  cUndoHandler& undo = window->GetDrawWindow()->GetUndoHandler();
  // The checks after the run mean something just when the drawing starts unchanged. The undo steps
  // and the written text are noted for the same reason: a change that was made and taken back
  // would leave the text alike but could still show in the number of steps.
  ASSERT_FALSE(HasUnsavedChanges(drawing));
  const int steps = undo.GetStepCount();
  const QString before = drawing->WriteString();
  TypeCommandLine(window, QStringLiteral("RUN '%1'").arg(program));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(HasUnsavedChanges(drawing));
  EXPECT_EQ(undo.GetStepCount(), steps);
  EXPECT_EQ(drawing->WriteString(), before);
  // The file on disk is compared too, so a run that saved the drawing would also be noticed.
  EXPECT_EQ(ReadFileBytes(path), ConnectivityText().toUtf8());
  CloseEditorWindowsAndPanel();
}

} // namespace UlpConnectivityTest

// The analysis of a schematic's library update: what the drawing uses is marked, the
// gates, devices, technologies, 3D packages and pin connections of each old device set
// are paired with the new one's, the device sets that share symbols are pulled in, and
// the user is asked where the pairing is open. Nothing in either drawing changes.
#include "library/lbrupdate.h"

#include "dialogs/u_dialog.h"
#include "model/drawfile.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_symbol.h"
#include "editor/drawwindow.h"
#include "u_ctrl/commandtext.h"

#include "../model/test_objects.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "qt_print.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace lbrupdate_analysis_test {

// The embedded library "rcl": symbol S is shared by R, U and W; V has a symbol of its
// own; U has an unplaced gate B and an unplaced supply gate P; D is a supply set, E an
// external one, N a set whose symbol has no pins.
const char* const Library = R"(<library name="rcl">
<packages>
<package name="R0805">
<smd name="1" x="-0.95" y="0" dx="1.3" dy="1.5" layer="1"/>
<smd name="2" x="0.95" y="0" dx="1.3" dy="1.5" layer="1"/>
</package>
<package name="SO6">
<smd name="1" x="-2" y="0" dx="0.6" dy="1.5" layer="1"/>
<smd name="2" x="-1" y="0" dx="0.6" dy="1.5" layer="1"/>
<smd name="3" x="0" y="0" dx="0.6" dy="1.5" layer="1"/>
<smd name="4" x="1" y="0" dx="0.6" dy="1.5" layer="1"/>
<smd name="5" x="2" y="0" dx="0.6" dy="1.5" layer="1"/>
</package>
</packages>
<packages3d>
<package3d name="BODY" urn="urn:velm.kelvo:package:5/1" type="model">
<packageinstances>
<packageinstance name="R0805"/>
</packageinstances>
</package3d>
<package3d name="TALL" urn="urn:velm.kelvo:package:6/1" type="model">
<packageinstances>
<packageinstance name="R0805"/>
</packageinstances>
</package3d>
</packages3d>
<symbols>
<symbol name="S">
<wire x1="-2.54" y1="-0.889" x2="2.54" y2="-0.889" width="0.254" layer="94"/>
<pin name="1" x="-5.08" y="0" visible="off" length="short" direction="pas"/>
<pin name="2" x="5.08" y="0" visible="off" length="short" direction="pas" rot="R180"/>
</symbol>
<symbol name="SV">
<pin name="1" x="-5.08" y="0" visible="off" length="short" direction="pas"/>
<pin name="2" x="5.08" y="0" visible="off" length="short" direction="pas" rot="R180"/>
</symbol>
<symbol name="PWR">
<pin name="VCC" x="0" y="0" visible="off" length="short" direction="pwr"/>
</symbol>
<symbol name="SUP">
<pin name="GND" x="0" y="0" visible="off" length="short" direction="sup"/>
</symbol>
<symbol name="EMPTY">
<wire x1="-2.54" y1="0" x2="2.54" y2="0" width="0.254" layer="94"/>
</symbol>
</symbols>
<devicesets>
<deviceset name="R" prefix="R">
<gates>
<gate name="G$1" symbol="S" x="0" y="0"/>
</gates>
<devices>
<device name="" package="R0805">
<connects>
<connect gate="G$1" pin="1" pad="1"/>
<connect gate="G$1" pin="2" pad="2"/>
</connects>
<package3dinstances>
<package3dinstance package3d_urn="urn:velm.kelvo:package:5/1"/>
</package3dinstances>
<technologies>
<technology name=""/>
<technology name="LS"/>
<technology name="HC"/>
</technologies>
</device>
<device name="X" package="R0805">
<connects>
<connect gate="G$1" pin="1" pad="1"/>
<connect gate="G$1" pin="2" pad="2"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
<deviceset name="U" prefix="U">
<gates>
<gate name="A" symbol="S" x="0" y="0"/>
<gate name="B" symbol="S" x="0" y="25.4"/>
<gate name="P" symbol="PWR" x="0" y="50.8" addlevel="request"/>
</gates>
<devices>
<device name="" package="SO6">
<connects>
<connect gate="A" pin="1" pad="1"/>
<connect gate="A" pin="2" pad="2"/>
<connect gate="B" pin="1" pad="3"/>
<connect gate="B" pin="2" pad="4"/>
<connect gate="P" pin="VCC" pad="5"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
<deviceset name="W" prefix="W">
<gates>
<gate name="G" symbol="S" x="0" y="0"/>
</gates>
<devices>
<device name="" package="R0805">
<connects>
<connect gate="G" pin="1" pad="1"/>
<connect gate="G" pin="2" pad="2"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
<deviceset name="V" prefix="V">
<gates>
<gate name="G" symbol="SV" x="0" y="0"/>
</gates>
<devices>
<device name="" package="R0805">
<connects>
<connect gate="G" pin="1" pad="1"/>
<connect gate="G" pin="2" pad="2"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
<deviceset name="D" prefix="D">
<gates>
<gate name="G" symbol="SUP" x="0" y="0"/>
</gates>
<devices>
<device name="">
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
<deviceset name="E" prefix="E">
<gates>
<gate name="G" symbol="EMPTY" x="0" y="0"/>
</gates>
<devices>
<device name="">
<technologies>
<technology name="">
<attribute name="_EXTERNAL_" value=""/>
</technology>
</technologies>
</device>
</devices>
</deviceset>
<deviceset name="N" prefix="N">
<gates>
<gate name="G" symbol="EMPTY" x="0" y="0"/>
</gates>
<devices>
<device name="" package="R0805">
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
</devicesets>
</library>
)";

// Opens the kelvo and drawing elements and leaves them open. SchematicText and LibraryText each
// append their content and the closing tags, so the layers are the same in both drawings.
const char* const Head = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
</layers>
)";

// The parts decide what counts as used. R1 and R2 with its variants need the technologies '', LS
// and HC of R's device '', and no part needs device X. U1 has its gate A placed but not B or P.
// The net names pin 2 of R1 and of V1, so no pin 1 is on a net.
const char* const Parts = R"(<variantdefs>
<variantdef name="A" current="yes"/>
<variantdef name="B"/>
</variantdefs>
<parts>
<part name="R1" library="rcl" deviceset="R" device="" technology="LS" value="1k"/>
<part name="R2" library="rcl" deviceset="R" device="" value="2k">
<variant name="A" technology="LS"/>
<variant name="B" technology="HC"/>
</part>
<part name="U1" library="rcl" deviceset="U" device=""/>
<part name="W1" library="rcl" deviceset="W" device=""/>
<part name="V1" library="rcl" deviceset="V" device=""/>
<part name="D1" library="rcl" deviceset="D" device=""/>
<part name="E1" library="rcl" deviceset="E" device=""/>
<part name="N1" library="rcl" deviceset="N" device=""/>
</parts>
<sheets>
<sheet>
<instances>
<instance part="R1" gate="G$1" x="0" y="0"/>
<instance part="R2" gate="G$1" x="0" y="40.64"/>
<instance part="U1" gate="A" x="20.32" y="0"/>
<instance part="W1" gate="G" x="40.64" y="0"/>
<instance part="V1" gate="G" x="60.96" y="0"/>
<instance part="D1" gate="G" x="0" y="20.32"/>
<instance part="E1" gate="G" x="20.32" y="20.32"/>
<instance part="N1" gate="G" x="40.64" y="20.32"/>
</instances>
<nets>
<net name="N$1" class="0">
<segment>
<pinref part="R1" gate="G$1" pin="2"/>
<pinref part="V1" gate="G" pin="2"/>
<wire x1="5.08" y1="0" x2="55.88" y2="0" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
</sheets>
)";

// The embedded library is inserted without any change, whatever the case does to the new one, so
// the old side of each pairing is the same in all tests.
QString SchematicText()
{
  return QString::fromUtf8(Head) + QStringLiteral("<schematic>\n<libraries>\n") + QString::fromUtf8(Library) +
         QStringLiteral("</libraries>\n") + QString::fromUtf8(Parts) + QStringLiteral("</schematic>\n</drawing>\n</kelvo>\n");
}

// The new library: the embedded one with the changes of the case.
QString LibraryText(const std::function<void(QString&)>& change)
{
  // The change works on a copy, which keeps the shared text intact for the next case. Here the
  // library stands directly in the drawing, while the schematic wraps it in a list of libraries.
  QString library = QString::fromUtf8(Library);
  if (change)
    change(library);
  return QString::fromUtf8(Head) + library + QStringLiteral("</drawing>\n</kelvo>\n");
}

// Replaces the part of the text between the two marks (the first after the start
// mark), failing the test when a mark is missing.
void ReplaceIn(QString& text, const QString& from, const QString& to)
{
  // Each occurrence of the first text is replaced by the second, so the caller has to pass a text
  // in which it stands just where the change is meant. The tag that opens the gates, for instance,
  // occurs in all seven device sets and must be replaced within one section. A text that is not
  // found fails the test but does not end it.
  EXPECT_TRUE(text.contains(from)) << from.toStdString();
  text.replace(from, to);
}

// The section of one device set.
QString& EditSet(QString& text, const QString& name, const std::function<void(QString&)>& change)
{
  // The closing quote belongs to the mark, so that a name is not found as the beginning of a
  // longer one.
  const int start = text.indexOf(QStringLiteral("<deviceset name=\"%1\"").arg(name));
  const int end = text.indexOf(QStringLiteral("</deviceset>"), start);
  EXPECT_GE(start, 0) << name.toStdString();
  // The section ends before the closing tag, which therefore stays in place whatever the change
  // does. It is edited as a copy and put back over its old length, so it may grow or shrink.
  QString section = text.mid(start, end - start);
  change(section);
  text.replace(start, end - start, section);
  return text;
}

// A schematic with the embedded library and the new library beside it.
struct tAnalysis {
  // Loads both drawings and gives the new library the reference of the embedded one, so that the
  // two count as versions of the same library. The texts for the later comparison are taken last,
  // since setting the reference is part of the preparation and must not show up as a change made
  // by the analysis.
  explicit tAnalysis(const std::function<void(QString&)>& change = nullptr)
  {
    QString report;
    schematicDrawing.reset(LoadDrawingFromXml(QStringLiteral("t.sch"), SchematicText(), &report));
    EXPECT_TRUE(schematicDrawing) << report.toStdString();
    window.SetDrawing(schematicDrawing.get());
    libraryDrawing.reset(LoadDrawingFromXml(QStringLiteral("rcl.lbr"), LibraryText(change), &report));
    EXPECT_TRUE(libraryDrawing) << report.toStdString();
    embedded = Schematic()->FindLibrary(cLibraryRef(QStringLiteral("rcl"), QString()));
    incoming = libraryDrawing->GetLibrary();
    incoming->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
    schematicBefore = TestObjects::WrittenXml(*schematicDrawing);
    libraryBefore = TestObjects::WrittenXml(*libraryDrawing);
  }
  // The window is given no drawing while both still exist, so it does not keep a pointer to one
  // that the members' destruction is about to delete.
  ~tAnalysis() { window.SetDrawing(nullptr); }
  oSchematic* Schematic() const { return schematicDrawing->GetSchematic(); }
  oDeviceSet* Old(const char* name) const { return embedded->FindDeviceSet(QLatin1String(name)); }
  oDeviceSet* New(const char* name) const { return incoming->FindDeviceSet(QLatin1String(name)); }
  oPart* Part(const char* name) const { return Schematic()->FindPart(QLatin1String(name)); }
  // Compares the drawings as they would be written. Marks such as ofInUse do not appear in that
  // text, so the analysis may leave them on the objects and still pass.
  void ExpectUnchanged() const
  {
    EXPECT_EQ(TestObjects::WrittenXml(*schematicDrawing), schematicBefore) << "the schematic is untouched";
    EXPECT_EQ(TestObjects::WrittenXml(*libraryDrawing), libraryBefore) << "the new library is untouched";
  }

  // Stands first so that it exists before the drawings are loaded and outlives them. It collects
  // the messages that the tests compare through Texts().
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> schematicDrawing;
  std::unique_ptr<oDrawing> libraryDrawing;
  // Declared after the drawings and so destroyed before them.
  cDrawWindow window;
  oLibrary* embedded = nullptr;
  oLibrary* incoming = nullptr;
  QString schematicBefore, libraryBefore;
};

// Every dialog the analysis opened: its title and its texts; the action decides.
struct tDialogs {
  // Queues the same action count times, one for each dialog expected at most. The queued functions
  // keep a pointer to this object, so it has to stay where it is until the last dialog is closed;
  // the action itself is copied.
  explicit tDialogs(cModalDriver& driver, int count, const std::function<void(QWidget*)>& action)
  {
    for (int i = 0; i < count; ++i)
      driver.Queue([this, action](QWidget* dialog) {
        // Title, labels and list rows are joined into one string, such as "UPDATE|text|item
        // ''|item HC", so that a test can compare a whole dialog at once.
        QString seen = dialog->windowTitle();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
          seen += QLatin1Char('|') + label->text();
        if (const QListWidget* list = dialog->findChild<QListWidget*>())
          for (int row = 0; row < list->count(); ++row)
            seen += QStringLiteral("|item ") + list->item(row)->text();
        // Recorded before the action runs, because the action closes the dialog.
        shown << seen;
        action(dialog);
      });
  }
  // One entry for each dialog that was really opened, so its size tells how many questions were
  // asked, even if more actions were queued.
  QStringList shown;
};

// Works for dialogs derived from cDialog only: the cast is not checked at run time.
void Accept(QWidget* dialog)
{
  static_cast<cDialog*>(dialog)->Ok();
}

void Cancel(QWidget* dialog)
{
  static_cast<cDialog*>(dialog)->reject();
}

// The new gate's name of each gate update, "-" for none.
QStringList GatePairs(tDeviceSetUpdate* record)
{
  // The list has a cursor of its own, which Reset puts at the start and Current reports as null
  // after the last entry. The walk moves that cursor, so the record is not const and the same list
  // must not be walked inside this loop. A gate without a partner is listed too: U gives A>A, B>-,
  // P>P.
  QStringList pairs;
  for (record->gateUpdates.Reset(); const tGateUpdate* gate = record->gateUpdates.Current(); record->gateUpdates.Next())
    pairs << gate->oldGate->GetName() + QStringLiteral(">") + (gate->newGate ? gate->newGate->GetName() : QStringLiteral("-"));
  return pairs;
}

// The names are put in quotes because a device is often named by the empty string, which gives
// ''>'' for a pair of two such devices.
QStringList DevicePairs(tDeviceSetUpdate* record)
{
  QStringList pairs;
  for (record->deviceUpdates.Reset(); const tDeviceUpdate* device = record->deviceUpdates.Current();
       record->deviceUpdates.Next())
    pairs << QStringLiteral("'%1'>'%2'").arg(device->oldDevice->GetName(),
                                             device->newDevice ? device->newDevice->GetName() : QStringLiteral("-"));
  return pairs;
}

// A new version of a set that differs only in its description.
void Describe(QString& section)
{
  // Makes the new version differ while gates, pins, devices and technologies stay as they are, so
  // a case can test the plain pairing without any question. It expects the section of one set, not
  // the whole library.
  ReplaceIn(section, QStringLiteral("<gates>"), QStringLiteral("<description>newer</description>\n<gates>"));
}

} // namespace lbrupdate_analysis_test

using namespace lbrupdate_analysis_test;

// Each case prepares the update of one device set and compares the result, the bits of the word,
// the message and the pairs made. A refused pairing can still have its pairs recorded: when the
// supply device is refused, the gates and devices are already paired and only the record's ok is
// false.
TEST(LibraryUpdateAnalysis, PairingADeviceSet)
{
  struct tCase {
    const char* what;
    const char* set;
    // Passed on to the context as its last argument; true announces an update for one device set.
    bool single;
    std::function<void(QString&)> change;
    bool prepared;
    int word;         // the bits of 0xb000 expected in the update's word: 0x2000 for the gate
                      // message only, 0x8000 for the other failures
    const char* message;  // the one message expected, or none
    // Left empty where the pairing fails at the gates, and then the record is not looked at at
    // all.
    QStringList gates;    // the gate pairs of the set's record
    QStringList devices;  // its device pairs
  };
  const tCase cases[] = {
    {"gates keep names and places", "R", false,
     [](QString& text) { EditSet(text, QStringLiteral("R"), Describe); }, true, 0, nullptr, {"G$1>G$1"}, {"''>''"}},
    {"the same, for one device set", "R", true,
     [](QString& text) { EditSet(text, QStringLiteral("R"), Describe); }, true, 0, nullptr, {"G$1>G$1"}, {"''>''"}},
    {"a gate renamed in its place", "R", false,
     [](QString& text) {
       // The name changes in the gate and in its connects alike, so the new set remains
       // consistent. The gate is still at 0,0, and by this place it is found although no gate has
       // the old name.
       EditSet(text, QStringLiteral("R"), [](QString& section) { section.replace(QStringLiteral("G$1"), QStringLiteral("G1")); });
     },
     true, 0, nullptr, {"G$1>G1"}, {"''>''"}},
    {"a gate renamed and moved", "R", false,
     [](QString& text) {
       // With the name changed and the place moved from 0 to 10.16 both ways to find the gate are
       // closed, and the case gets the bit 0x2000 of its own.
       EditSet(text, QStringLiteral("R"), [](QString& section) {
         section.replace(QStringLiteral("G$1"), QStringLiteral("G1"));
         ReplaceIn(section, QStringLiteral("x=\"0\" y=\"0\""), QStringLiteral("x=\"10.16\" y=\"0\""));
       });
     },
     false, 0x2000,
     "Gate G$1 in the old version of device set R can't be\nmapped to any gate in the new version of this device "
     "set\n(neither by name nor by coordinates).",
     {}, {}},
    {"an unused gate and an unused device", "U", false,
     [](QString& text) { EditSet(text, QStringLiteral("U"), Describe); }, true, 0, nullptr, {"A>A", "B>-", "P>P"},
     {"''>''"}},
    {"a supply set by a supply set", "D", false,
     [](QString& text) { EditSet(text, QStringLiteral("D"), Describe); }, true, 0, nullptr, {"G>G"}, {"''>''"}},
    {"a normal device by a supply device", "R", false,
     [](QString& text) {
       EditSet(text, QStringLiteral("R"), [](QString& section) {
         // Replaces the device's content by one without package and connects, which makes it a
         // supply device. All three technologies used by the parts are kept, as otherwise a
         // question about a missing one would come into this case. The closing tag lies outside
         // the replaced range.
         const int device = section.indexOf(QStringLiteral("<device name=\"\" package=\"R0805\">"));
         const int end = section.indexOf(QStringLiteral("</device>"), device);
         section.replace(device, end - device,
                         QStringLiteral("<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n<technology "
                                        "name=\"LS\"/>\n<technology name=\"HC\"/>\n</technologies>\n"));
       });
     },
     false, 0x8000,
     "No mapping between supply and non supply devices.\nR (not supply) can't be mapped to new version of R (supply).",
     {"G$1>G$1"}, {"''>''"}},
    {"an external device by a normal one", "E", false,
     [](QString& text) {
       // The attribute _EXTERNAL_ stays in the technology. The package alone makes the new device
       // not external.
       EditSet(text, QStringLiteral("E"), [](QString& section) {
         ReplaceIn(section, QStringLiteral("<device name=\"\">"), QStringLiteral("<device name=\"\" package=\"R0805\">"));
       });
     },
     false, 0x8000,
     "No mapping between external and non external devices.\nE (external) can't be mapped to new version of E (not "
     "external).",
     {"G>G"}, {"''>''"}},
    {"a device with package by one without, no pins", "N", false,
     [](QString& text) {
       // Losing the package is accepted here, unlike for R, because the symbol EMPTY has no pins.
       // The old package then has a pair without a new side, which is checked after the call.
       EditSet(text, QStringLiteral("N"), [](QString& section) {
         ReplaceIn(section, QStringLiteral("<device name=\"\" package=\"R0805\">"), QStringLiteral("<device name=\"\">"));
       });
     },
     true, 0, nullptr, {"G>G"}, {"''>''"}},
    {"a pin connected to a pad without counterpart", "V", false,
     [](QString& text) {
       // Works on the whole library, since the symbol lies outside the device sets. No set but V
       // uses SV, so the others are not affected.
       ReplaceIn(text,
                 QStringLiteral("<symbol name=\"SV\">\n<pin name=\"1\" x=\"-5.08\" y=\"0\" visible=\"off\" length=\"short\" "
                                "direction=\"pas\"/>\n"),
                 QStringLiteral("<symbol name=\"SV\">\n"));
       // The connect of pin 1 goes together with the pin, so that no connect names a pin the
       // symbol lacks. The net of the drawing names pin 2 only; pin 1 is missed because the old
       // device connects it to pad 1.
       EditSet(text, QStringLiteral("V"), [](QString& section) {
         ReplaceIn(section, QStringLiteral("<connect gate=\"G\" pin=\"1\" pad=\"1\"/>\n"), QString());
       });
     },
     false, 0x8000, "Can't map connected pins from , gate G\nto new version.", {"G>G"}, {"''>''"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new pair of drawings for each case, because the analysis leaves marks on the objects and
    // the messages add up.
    tAnalysis a(c.change);
    cModalDriver driver(3000);
    tLibraryUpdateContext context(a.Schematic(), a.embedded, a.incoming, c.single);
    ASSERT_TRUE(context.IsValid());
    // All bits are set at the start, so a call that leaves the word alone would give 0xb000 below
    // and fail in every case.
    int word = -1;
    EXPECT_EQ(context.Prepare(a.Old(c.set), a.New(c.set), &word), c.prepared);
    // The mask takes in the bits 0x8000, 0x2000 and 0x1000. The last is set when the user cancels,
    // as the next test shows, and so is not expected in any case here.
    EXPECT_EQ(word & 0xb000, c.word);
    EXPECT_EQ(a.answers.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    // Nothing was queued, so any dialog would have been counted as handled or timed out.
    EXPECT_EQ(driver.Handled() + driver.TimedOut(), 0) << "no question";
    tDeviceSetUpdate* record = FindDeviceSetUpdate(&context, a.Old(c.set));
    // The record is used without a further check in the two conditions below. That holds because
    // the cases for D and N name gate pairs and so pass this assertion.
    if (!c.gates.isEmpty()) {
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(GatePairs(record), c.gates);
      EXPECT_EQ(DevicePairs(record), c.devices) << "only used devices are paired";
      EXPECT_EQ(record->ok, c.prepared);
    }
    if (c.prepared && QLatin1String(c.set) == QLatin1String("D"))
      EXPECT_EQ(record->deviceUpdates.At(0)->packageUpdate, nullptr) << "a supply device has no package pair";
    if (c.prepared && QLatin1String(c.set) == QLatin1String("N")) {
      const tPackageUpdate* pair = record->deviceUpdates.At(0)->packageUpdate;
      ASSERT_NE(pair, nullptr);
      EXPECT_EQ(pair->oldObject, a.embedded->FindPackage(QStringLiteral("R0805")));
      // The pair exists although there is nothing to replace the old package with: the null
      // pointer is how a package without a successor is recorded.
      EXPECT_EQ(pair->newObject, nullptr);
    }
    a.ExpectUnchanged();
  }
}

TEST(LibraryUpdateAnalysis, AMissingTechnologyIsAskedForOnceInAReplace)
{
  // Device '' of R loses LS, which R1 and a variant of R2 both use. Two users of the same
  // technology must still lead to one question.
  const auto withoutLs = [](QString& text) {
    EditSet(text, QStringLiteral("R"), [](QString& section) {
      ReplaceIn(section, QStringLiteral("<technology name=\"LS\"/>\n"), QString());
    });
  };
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "chosen");
    tAnalysis a(withoutLs);
    cModalDriver driver(3000);
    tDialogs dialogs(driver, 1, [cancel](QWidget* dialog) {
      if (cancel)
        return Cancel(dialog);
      // The list shows '' in row 0 and HC in row 1, so this chooses HC.
      dialog->findChild<QListWidget*>()->setCurrentRow(1);
      Accept(dialog);
    });
    tLibraryUpdateContext context(a.Schematic(), a.embedded, a.incoming, false);
    int word = 0;
    EXPECT_EQ(context.Prepare(a.Old("R"), a.New("R"), &word), !cancel);
    // A cancelled question has its own bit, apart from the 0x2000 and 0x8000 of pairings that
    // fail.
    EXPECT_EQ(word & 0xb000, cancel ? 0x1000 : 0);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0],
              QStringLiteral("UPDATE|<html>Technology <b>'LS'</b> in the old version of device <b>R</b> (package variant "
                             "<b></b>) is not present in the new version of this device.<p>Please select a new "
                             "technology:</html>|item ''|item HC"));
    if (!cancel) {
      // The choice is kept in the device's record as a map from old to new names: LS leads to HC,
      // and '' to itself.
      tDeviceUpdate* device = FindDeviceUpdate(FindDeviceSetUpdate(&context, a.Old("R")), a.Old("R")->FindDevice(""));
      ASSERT_NE(device, nullptr);
      EXPECT_EQ(device->technologyMap.value(QStringLiteral("LS")), QStringLiteral("HC"));
      EXPECT_EQ(device->technologyMap.value(QString("")), QString("")) << "present technologies map to themselves";
      EXPECT_EQ(LastChosenTechnology, QStringLiteral("HC"));
    }
    a.ExpectUnchanged();
  }

  // A REPLACE that needs the missing technology a second time takes the last choice.
  tAnalysis a(withoutLs);
  oPart* part = a.Part("R1");
  // This constructor takes a part and its new device in place of two libraries, which makes the
  // run a REPLACE.
  tLibraryUpdateContext context(a.Schematic(), part, a.New("R")->FindDevice(""), nullptr);
  ASSERT_TRUE(context.IsValid());
  cModalDriver driver(3000);
  // Two actions are queued though one question is expected. A second question would then be
  // answered and counted, and the test would fail by the number of dialogs instead of waiting for
  // an answer.
  tDialogs dialogs(driver, 2, [](QWidget* dialog) {
    dialog->findChild<QListWidget*>()->setCurrentRow(1);
    Accept(dialog);
  });
  EXPECT_TRUE(context.Prepare(a.Old("R"), a.New("R")));
  // Written by hand as if the analysis had found LS in use on this device, so that MapDevice needs
  // the missing technology again.
  tInUse technologies{{a.Old("R")->FindDevice(""), {{QStringLiteral("LS"), true}}}};
  tDeviceSetUpdate* record = FindDeviceSetUpdate(&context, a.Old("R"));
  ASSERT_NE(record, nullptr);
  // Fresh records and lists, so that HC cannot come from the first run's map. The gate pairs are
  // taken from the finished record, and the answer must come from LastChosenTechnology, which the
  // question in Prepare has set.
  tDeviceUpdate again;
  tUpdateList<tPackageUpdate> packages;
  tUpdateList<tPackage3dUpdate> packages3d;
  EXPECT_TRUE(MapDevice(&again, a.Old("R")->FindDevice(""), a.New("R")->FindDevice(""), technologies, tInUse(),
                        record->gateUpdates, packages, packages3d));
  EXPECT_EQ(again.technologyMap.value(QStringLiteral("LS")), QStringLiteral("HC"));
  EXPECT_EQ(dialogs.shown.size(), 1) << "the second need asks nothing";
  a.ExpectUnchanged();
}

TEST(LibraryUpdateAnalysis, WhatTheDrawingUsesIsMarked)
{
  // The new R's device has two 3D packages to choose from.
  tAnalysis a([](QString& text) {
    EditSet(text, QStringLiteral("R"), [](QString& section) {
      Describe(section);
      ReplaceIn(section, QStringLiteral("<package3dinstance package3d_urn=\"urn:velm.kelvo:package:5/1\"/>"),
                QStringLiteral("<package3dinstance package3d_urn=\"urn:velm.kelvo:package:5/1\"/>\n<package3dinstance "
                               "package3d_urn=\"urn:velm.kelvo:package:6/1\"/>"));
    });
    // U gets a difference of its own. W shares the symbol S as well but remains equal to its old
    // version, and so it is missing from the list of analysed sets at the end.
    EditSet(text, QStringLiteral("U"), Describe);
  });
  tLibraryUpdateContext context(a.Schematic(), a.embedded, a.incoming, false);
  cModalDriver driver(3000);
  tDialogs dialogs(driver, 1, [](QWidget* dialog) {
    // Row 1 is TALL, the 3D package added to the device above.
    dialog->findChild<QListWidget*>()->setCurrentRow(1);
    Accept(dialog);
  });
  tInUse technologies, packages3d;
  // Called directly and not through Prepare, because the test wants the two maps of used
  // technologies and 3D packages that this call fills.
  EXPECT_TRUE(AnalyseDeviceSetPair(&context, a.Old("R"), a.New("R"), technologies, packages3d));
  oDevice* device = a.Old("R")->FindDevice("");
  // Sorted so that the comparison does not depend on the order in which the map returns its keys.
  QStringList used = technologies.value(device).keys();
  used.sort();
  EXPECT_EQ(used, (QStringList{"", "HC", "LS"})) << "R1's own, R2's own and its variants'"
;
  // A part without a 3D package is entered under the empty name, so the map has one key and is not
  // empty.
  EXPECT_EQ(packages3d.value(device).keys(), QStringList{QString()}) << "no part has a 3D package";
  ASSERT_EQ(dialogs.shown.size(), 1);
  EXPECT_TRUE(dialogs.shown[0].startsWith(QStringLiteral("UPDATE|<html>The new version of device <b>R</b>")));
  tDeviceUpdate* pairs = FindDeviceUpdate(FindDeviceSetUpdate(&context, a.Old("R")), device);
  ASSERT_NE(pairs, nullptr);
  ASSERT_EQ(pairs->package3dUpdates.Size(), 1);
  // The old side is null because the parts had no 3D package before; the pair still carries the
  // one chosen in the dialog.
  EXPECT_EQ(pairs->package3dUpdates.At(0)->oldObject, nullptr);
  EXPECT_EQ(pairs->package3dUpdates.At(0)->newObject->GetName(), QStringLiteral("TALL"));
  // No part uses the device X, so it must stay unmarked although its set is in use.
  EXPECT_FALSE(a.Old("R")->FindDevice(QStringLiteral("X"))->HasFlags(ofInUse));
  const oSymbol* s = a.embedded->FindSymbol(QStringLiteral("S"));
  // The net names pin 2 of R1, and R1's gate uses S. The mark is on the symbol's pin, which U and
  // W share, and not on the part.
  EXPECT_TRUE(s->FindPin(QStringLiteral("2"))->HasFlags(ofInUse)) << "reached by a net";
  EXPECT_FALSE(s->FindPin(QStringLiteral("1"))->HasFlags(ofInUse));

  // U shares S: it was analysed on the way, once.
  const oDeviceSet* u = a.Old("U");
  EXPECT_TRUE(u->HasFlags(ofInUse));
  EXPECT_TRUE(u->FindGate(QStringLiteral("A"))->HasFlags(ofInUse)) << "placed";
  EXPECT_FALSE(u->FindGate(QStringLiteral("B"))->HasFlags(ofInUse)) << "unplaced, without power pins";
  EXPECT_TRUE(u->FindGate(QStringLiteral("P"))->HasFlags(ofInUse)) << "unplaced, with a power pin";
  // The pin has the direction pwr, which is what makes the unplaced gate P count as used while B,
  // with passive pins, does not.
  EXPECT_TRUE(a.embedded->FindSymbol(QStringLiteral("PWR"))->FindPin(QStringLiteral("VCC"))->HasFlags(ofInUse));
  QStringList analysed;
  for (context.deviceSetUpdates.Reset(); tDeviceSetUpdate* r = context.deviceSetUpdates.Current();
       context.deviceSetUpdates.Next())
    analysed << r->oldDeviceSet->GetName();
  EXPECT_EQ(analysed, (QStringList{"U", "R"})) << "the dependent first, each once";
  a.ExpectUnchanged();
}

TEST(LibraryUpdateAnalysis, TheSetsSharingASymbolFollowAndAreNamedInTheQuestion)
{
  // A line more in S: every set that uses it differs, and the pins stay where they are.
  const auto change = [](QString& text) {
    // The line is added at 0.889, opposite to the one S has at -0.889. The device sets themselves
    // stay as they are and differ through the symbol alone.
    ReplaceIn(text, QStringLiteral("<symbol name=\"S\">\n"),
              QStringLiteral("<symbol name=\"S\">\n<wire x1=\"-2.54\" y1=\"0.889\" x2=\"2.54\" y2=\"0.889\" "
                             "width=\"0.254\" layer=\"94\"/>\n"));
  };
  for (const int answer : {mbYes, mbNo}) {
    SCOPED_TRACE(answer == mbYes ? "Yes" : "No");
    tAnalysis a(change);
    tLibraryUpdateContext context(a.Schematic(), a.embedded, a.incoming, true);
    cModalDriver driver(3000);
    EXPECT_TRUE(context.Prepare(a.Old("R"), a.New("R")));
    EXPECT_EQ(driver.Handled() + driver.TimedOut(), 0) << "gates and pins keep names and places";
    QStringList analysed;
    for (context.deviceSetUpdates.Reset(); tDeviceSetUpdate* r = context.deviceSetUpdates.Current();
         context.deviceSetUpdates.Next())
      analysed << r->oldDeviceSet->GetName();
    // V, D, E and N are missing because they use other symbols; that V has the package R0805 in
    // common with R does not matter while the package is unchanged.
    EXPECT_EQ(analysed, (QStringList{"W", "U", "R"})) << "each after the sets it pulled in";
    int pairsOfS = 0;
    // S is used by four gates: one in R, two in U and one in W. Each of these sets needs the pair,
    // but it may be entered once. The records are read directly here, without moving the list's
    // cursor.
    for (const auto& record : context.symbolUpdates.records)
      pairsOfS += record->oldSymbol == a.embedded->FindSymbol(QStringLiteral("S"));
    EXPECT_EQ(pairsOfS, 1) << "S is paired once";
    // Set before the call, as the question is answered while ConfirmDeviceSetUpdate runs.
    a.answers.Answer(answer);
    EXPECT_EQ(ConfirmDeviceSetUpdate(&context), answer == mbYes);
    // The other sets are named in the order of their records, and R is left out of the list
    // because the question is about R itself.
    EXPECT_EQ(a.answers.Texts(),
              QStringList{"A different version of device set R is already present in this file and needs to be "
                          "updated.<p>In order to do this, the following other devices need to be updated, because "
                          "they share symbols and/or packages:<p>W, U<br><br>Ok to update with new version?"});
    // Refusing the update sets the same bit as cancelling the question for a technology; agreeing
    // leaves it clear.
    EXPECT_EQ(LibraryUpdateFlags() & 0x1000, answer == mbYes ? 0 : 0x1000);
    a.ExpectUnchanged();
  }

  // Not for one device set: no question.
  tAnalysis a(change);
  // The symbol is changed in the same way, but the last argument is false. The confirmation then
  // returns true at once and no message appears.
  tLibraryUpdateContext context(a.Schematic(), a.embedded, a.incoming, false);
  EXPECT_TRUE(context.Prepare(a.Old("R"), a.New("R")));
  EXPECT_TRUE(ConfirmDeviceSetUpdate(&context));
  EXPECT_TRUE(a.answers.Texts().isEmpty());
}

// Uses the same change to S that pulls W and U into the update of R in the test before. Here R
// alone is recorded and U is not even marked, because the run starts from one part.
TEST(LibraryUpdateAnalysis, AReplaceAnalysesNoOtherSet)
{
  tAnalysis a([](QString& text) {
    ReplaceIn(text, QStringLiteral("<symbol name=\"S\">\n"),
              QStringLiteral("<symbol name=\"S\">\n<wire x1=\"-2.54\" y1=\"0.889\" x2=\"2.54\" y2=\"0.889\" "
                             "width=\"0.254\" layer=\"94\"/>\n"));
  });
  tLibraryUpdateContext context(a.Schematic(), a.Part("R1"), a.New("R")->FindDevice(""), nullptr);
  cModalDriver driver(3000);
  EXPECT_TRUE(context.Prepare(a.Old("R"), a.New("R")));
  EXPECT_EQ(context.deviceSetUpdates.Size(), 1);
  EXPECT_EQ(context.symbolUpdates.Size(), 1) << "the gate's own pair only";
  // The pair for R0805, the package of the one device that is replaced.
  EXPECT_EQ(context.packageUpdates.Size(), 1);
  EXPECT_FALSE(a.Old("U")->HasFlags(ofInUse));
  a.ExpectUnchanged();
}

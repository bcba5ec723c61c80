// What follows once the decisions about a footprint or symbol are made: the users of the
// old object move onto the new one and the old one goes or stays as a backup; a
// device's package change with its pad question; and the choices of package variant
// and 3D package that a device-set update needs.
#include "library/lbrupdate.h"

#include "library/u_lbr.h"
#include "library/u_mergedialog.h"
#include "model/drawfile.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_package3d.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"

#include "../model/library_objects.h"
#include "../model/test_schematic.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

using namespace LibraryObjects;

namespace lbrupdate_replace_test {

// A library file around the body of its <library> element.
QString LibraryDocument(const QString& body)
{
  // The body goes in for the single place marker and is not scanned again, so it may hold any text
  // that is valid inside the library element. The smds in the bodies refer to layer 1, which the
  // layer list declares.
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                        "<kelvo version=\"9.6.2\">\n<drawing>\n<layers>\n"
                        "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\"/>\n"
                        "<layer number=\"94\" name=\"Symbols\" color=\"4\" fill=\"1\"/>\n</layers>\n"
                        "<library>\n%1</library>\n</drawing>\n</kelvo>\n")
    .arg(body);
}

// Footprint OLD (smds A, B and C in a row; C is connected nowhere) with its successor
// NEW (smds 1 and 2), each with a 3D package; symbol S (pins A and B) with its
// successor S2 (pins 1 and 2). Device set IC has the variants X and Y on OLD; device
// set AMP uses S as well, on NEW, with a SPICE pin mapping; device set N has a variant
// without package.
const char* const Parts = R"(<packages>
<package name="OLD">
<smd name="A" x="0" y="0" dx="1" dy="1" layer="1"/>
<smd name="B" x="2.54" y="0" dx="1" dy="1" layer="1"/>
<smd name="C" x="5.08" y="0" dx="1" dy="1" layer="1"/>
</package>
<package name="NEW">
<smd name="1" x="0" y="1.27" dx="1" dy="1" layer="1"/>
<smd name="2" x="2.54" y="1.27" dx="1" dy="1" layer="1"/>
</package>
<package name="SWAP">
<smd name="A" x="2.54" y="0" dx="1" dy="1" layer="1"/>
<smd name="B" x="0" y="0" dx="1" dy="1" layer="1"/>
</package>
</packages>
<packages3d>
<package3d name="BODY" urn="urn:velm.kelvo:package:30/1">
<packageinstances>
<packageinstance name="OLD"/>
</packageinstances>
</package3d>
<package3d name="OTHER" urn="urn:velm.kelvo:package:31/1">
<packageinstances>
<packageinstance name="NEW"/>
</packageinstances>
</package3d>
</packages3d>
<symbols>
<symbol name="S">
<pin name="A" x="0" y="0" length="short"/>
<pin name="B" x="5.08" y="0" length="short"/>
</symbol>
<symbol name="S2">
<pin name="1" x="0" y="0" length="short"/>
<pin name="2" x="5.08" y="0" length="short"/>
</symbol>
</symbols>
<devicesets>
<deviceset name="IC">
<gates>
<gate name="G" symbol="S" x="0" y="0"/>
</gates>
<devices>
<device name="X" package="OLD">
<connects>
<connect gate="G" pin="A" pad="A"/>
<connect gate="G" pin="B" pad="B"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
<device name="Y" package="OLD">
<connects>
<connect gate="G" pin="A" pad="B"/>
<connect gate="G" pin="B" pad="A"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
<deviceset name="AMP">
<gates>
<gate name="U" symbol="S" x="0" y="0"/>
</gates>
<devices>
<device name="" package="NEW">
<connects>
<connect gate="U" pin="A" pad="1"/>
<connect gate="U" pin="B" pad="2"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
<spice>
<pinmapping spiceprefix="X">
<pinmap gate="U" pin="A" pinorder="1"/>
<pinmap gate="U" pin="B" pinorder="2"/>
</pinmapping>
</spice>
</deviceset>
<deviceset name="N">
<gates>
<gate name="G" symbol="S2" x="0" y="0"/>
</gates>
<devices>
<device name="V">
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
</devicesets>
)";

// The library read from its file text, shown in a window so that its changes are
// undoable.
struct tPartsLibrary {
  // The parts are parsed from text instead of being built by calls, so connects, 3D packages and
  // pin mappings get linked as they are in a loaded library. If loading fails, the drawing stays
  // null and Library() returns null, which each test asserts first.
  explicit tPartsLibrary(const char* body = Parts)
  {
    QString report;
    drawing.reset(LoadDrawingFromXml(QStringLiteral("parts.lbr"), LibraryDocument(QLatin1String(body)), &report));
    if (drawing)
      window.SetDrawing(drawing.get());
  }
  // The window lets go of the drawing before the members are destroyed. They then go in reverse
  // order: the window, the drawing, and last the message answers.
  ~tPartsLibrary() { window.SetDrawing(nullptr); }
  oLibrary* Library() const { return drawing ? drawing->GetLibrary() : nullptr; }
  // The lookup by name runs anew at each call, so after an undo it finds the object that is in the
  // library then. The library itself must have been read, as it is not checked here.
  oPackage* Package(const char* name) const { return Library()->FindPackage(QLatin1String(name)); }
  oSymbol* Symbol(const char* name) const { return Library()->FindSymbol(QLatin1String(name)); }
  oPackage3d* Package3d(const char* name) const { return Library()->FindPackage3d(QLatin1String(name)); }
  // The device set has to exist, since its pointer is used at once. An empty name is valid for a
  // device: AMP's single variant has one.
  oDevice* Device(const char* set, const char* name) const
  {
    return Library()->FindDeviceSet(QLatin1String(set))->FindDevice(QLatin1String(name));
  }
  // Everything the passed function changes lands in one undo step, which lets the tests count
  // steps and take a whole replacement back with one Undo().
  template <class Change> void Step(Change change)
  {
    drawing->BeginUndoStep(QStringLiteral("test"));
    change();
    drawing->EndUndoStep();
  }
  void Undo() { window.GetUndoHandler().Undo(false); }
  int Steps() { return window.GetUndoHandler().GetStepCount(); }

  // Declared first, the answers are in place before the library is loaded in the constructor and
  // remain until the window and the drawing are gone.
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> drawing;
  cDrawWindow window;
};

// The keys are pad names of the old package and the values those of the new one. C has no entry,
// because no device connects it.
const QHash<QString, QString> Pads{{"A", "1"}, {"B", "2"}};
// The same names serve for the pins of S and S2, but the map is applied to the pin of a connect,
// not to its pad.
const QHash<QString, QString> Pins{{"A", "1"}, {"B", "2"}};

// REPLACE's target device and 3D package for one scope.
struct tReplaceTarget {
  // The target is held in global variables that the choice functions read, so it is in force for
  // any call made while this object lives.
  tReplaceTarget(oDevice* device, oPackage3d* package3d)
  {
    ReplaceTargetDevice = device;
    ReplaceTarget3dPackage = package3d;
  }
  // Both globals go back to null, not to earlier values, so two of these objects must not be
  // nested. The destructor also runs when a failed assertion leaves the test early.
  ~tReplaceTarget()
  {
    ReplaceTargetDevice = nullptr;
    ReplaceTarget3dPackage = nullptr;
  }
};

} // namespace lbrupdate_replace_test

using namespace lbrupdate_replace_test;

// ---- replacement in a library ----

TEST(PackageReplacement, EveryUserMovesOntoTheNewPackageAndTheOldOneGoesOrStaysAsABackup)
{
  // The moves of devices and 3D packages must be the same in both passes; what differs is whether
  // OLD stays in the library under its backup name.
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(backup);
    tPartsLibrary l;
    ASSERT_TRUE(l.Library()) << "the fixture reads";
    oPackage* old = l.Package("OLD");
    oPackage* fresh = l.Package("NEW");
    l.Step([&] { ReplacePackageInLibrary(l.Library(), fresh, old, backup, &Pads); });
    for (const char* variant : {"X", "Y"})
      EXPECT_EQ(l.Device("IC", variant)->GetPackage(), fresh) << variant;
    // A connect line holds gate and pin in front and the pad at the end. Variant X had pin A on
    // pad A, which the map turns into 1; variant Y had pin A on pad B, so it ends at 2.
    EXPECT_EQ(l.Device("IC", "X")->GetConnectLines(), (QStringList{"G\tA\t0\t1", "G\tB\t0\t2"}));
    EXPECT_EQ(l.Device("IC", "Y")->GetConnectLines(), (QStringList{"G\tA\t0\t2", "G\tB\t0\t1"})) << "the same map";
    EXPECT_EQ(l.Package3d("BODY")->GetPackages(), QList<oPackage*>{fresh});
    // Exchanging the package in a 3D package's list counts as a local edit of that 3D package.
    // OTHER lists NEW from the start and is not touched.
    EXPECT_TRUE(l.Package3d("BODY")->IsLocallyModified());
    EXPECT_FALSE(l.Package3d("OTHER")->IsLocallyModified()) << "it does not list the old package";
    // The backup keeps the old package's place at the head of the list, ahead of NEW; it is
    // renamed there and not added at the end.
    EXPECT_EQ(NamesOf(l.Library()->GetPackages()),
              backup ? (QStringList{"OLD-BACKUP", "NEW", "SWAP"}) : (QStringList{"NEW", "SWAP"}));
    if (backup) {
      EXPECT_EQ(old->GetName(), QStringLiteral("OLD-BACKUP"));
      EXPECT_TRUE(l.Library()->GetDeviceSetsUsingPackage(old).isEmpty()) << "nothing uses the backup";
      EXPECT_TRUE(l.Library()->GetPackages3dOfPackage(old).isEmpty());
    }
    // Devices, connects, 3D packages and the rename or removal of the old package together form
    // one step, so the single undo below has to bring all of them back.
    EXPECT_EQ(l.Steps(), 1);
    l.Undo();
    // The old package is looked up again, because without a backup it had left the library and the
    // earlier pointer should not be relied on.
    old = l.Package("OLD");
    ASSERT_TRUE(old);
    EXPECT_EQ(l.Device("IC", "X")->GetPackage(), old);
    EXPECT_EQ(l.Device("IC", "X")->GetConnectLines(), (QStringList{"G\tA\t0\tA", "G\tB\t0\tB"}));
    EXPECT_EQ(l.Package3d("BODY")->GetPackages(), QList<oPackage*>{old});
    // The edits mark on the 3D package is part of the undone change and goes away together with
    // the new package reference.
    EXPECT_FALSE(l.Package3d("BODY")->IsLocallyModified());
  }
}

TEST(PackageReplacement, WithoutAPadMapOnlyThe3dPackagesFollowAndTheOldPackageStillGoes)
{
  // This library has no device sets, so there is no connect whose pad would need a counterpart.
  // That is the situation in which a null pad map is passed.
  const char* const bare = R"(<packages>
<package name="OLD"><smd name="A" x="0" y="0" dx="1" dy="1" layer="1"/></package>
<package name="NEW"><smd name="1" x="0" y="0" dx="1" dy="1" layer="1"/></package>
</packages>
<packages3d>
<package3d name="BODY" urn="urn:velm.kelvo:package:30/1">
<packageinstances><packageinstance name="OLD"/></packageinstances>
</package3d>
</packages3d>
)";
  tPartsLibrary l(bare);
  ASSERT_TRUE(l.Library());
  oPackage* fresh = l.Package("NEW");
  // The null map must not stop the rest: the 3D package still moves to NEW, and OLD is still
  // removed as no backup is asked for.
  l.Step([&] { ReplacePackageInLibrary(l.Library(), fresh, l.Package("OLD"), false, nullptr); });
  EXPECT_EQ(NamesOf(l.Library()->GetPackages()), QStringList{"NEW"});
  EXPECT_EQ(l.Package3d("BODY")->GetPackages(), QList<oPackage*>{fresh});
  EXPECT_TRUE(l.Package3d("BODY")->IsLocallyModified());
}

TEST(SymbolReplacement, EveryGateOfEverySetMovesWithItsConnectsAndSpicePins)
{
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(backup);
    tPartsLibrary l;
    ASSERT_TRUE(l.Library());
    oSymbol* old = l.Symbol("S");
    oSymbol* fresh = l.Symbol("S2");
    // The pointer to the set is kept across the replacement and the undo, since the set stays in
    // the library and just its gate, connects and pin mapping change.
    oDeviceSet* amp = l.Library()->FindDeviceSet(QStringLiteral("AMP"));
    l.Step([&] { ReplaceSymbolInLibrary(l.Library(), fresh, old, backup, &Pins); });
    EXPECT_EQ(l.Library()->FindDeviceSet(QStringLiteral("IC"))->FindGate(QStringLiteral("G"))->GetSymbol(), fresh);
    EXPECT_EQ(amp->FindGate(QStringLiteral("U"))->GetSymbol(), fresh) << "another set's gate";
    // Here the pin changes and the pad stays: pin A on pad A becomes pin 1 on pad A. In variant Y,
    // pin A on pad B becomes pin 1 on pad B.
    EXPECT_EQ(l.Device("IC", "X")->GetConnectLines(), (QStringList{"G\t1\t0\tA", "G\t2\t0\tB"}));
    EXPECT_EQ(l.Device("IC", "Y")->GetConnectLines(), (QStringList{"G\t1\t0\tB", "G\t2\t0\tA"}));
    EXPECT_EQ(l.Device("AMP", "")->GetConnectLines(), (QStringList{"U\t1\t0\t1", "U\t2\t0\t2"}));
    ASSERT_TRUE(amp->GetSpicePinMapping());
    // The SPICE mapping refers to pins by name, so it has to be renamed with them. The orders 1
    // and 2 stay with their pins, and the old name A is unknown afterwards, which gives -1.
    EXPECT_EQ(amp->GetSpicePinMapping()->GetPinOrder(QStringLiteral("U"), QStringLiteral("1")), 1);
    EXPECT_EQ(amp->GetSpicePinMapping()->GetPinOrder(QStringLiteral("U"), QStringLiteral("2")), 2);
    EXPECT_EQ(amp->GetSpicePinMapping()->GetPinOrder(QStringLiteral("U"), QStringLiteral("A")), -1);
    EXPECT_EQ(l.Symbol("S"), nullptr);
    // The comparison with the old pointer shows that the backup is the very symbol that was
    // replaced, not a copy of it.
    EXPECT_EQ(l.Symbol("S-BACKUP"), backup ? old : nullptr);
    if (backup)
      EXPECT_TRUE(l.Library()->GetDeviceSetsUsingSymbol(old).isEmpty()) << "nothing uses the backup";

    l.Undo();
    // The symbol is fetched again after the undo, as the pass without a backup had removed it.
    old = l.Symbol("S");
    ASSERT_TRUE(old);
    EXPECT_EQ(amp->FindGate(QStringLiteral("U"))->GetSymbol(), old);
    EXPECT_EQ(l.Device("IC", "Y")->GetConnectLines(), (QStringList{"G\tA\t0\tB", "G\tB\t0\tA"}));
    // The pin mapping follows the undo as well: pin A has its order 1 again.
    EXPECT_EQ(amp->GetSpicePinMapping()->GetPinOrder(QStringLiteral("U"), QStringLiteral("A")), 1);
  }
}

// ---- a device's package change ----

TEST(DevicePackageChange, UnusedPadsAreNotOfferedAndCancelChangesNothing)
{
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    tPartsLibrary l;
    ASSERT_TRUE(l.Library());
    oDevice* device = l.Device("IC", "X");
    oPackage* old = l.Package("OLD");
    oPackage* swap = l.Package("SWAP");
    cModalDriver driver;
    QStringList labels;
    QStringList rows;
    // The handler collects what the dialog shows before it closes it, so both the accepted and the
    // cancelled pass check the same labels and rows.
    driver.Queue([&](QWidget* widget) {
      auto* dialog = qobject_cast<cMergeDialog*>(widget);
      ASSERT_TRUE(dialog) << "the package merge dialog";
      for (const QLabel* label : dialog->findChildren<QLabel*>())
        labels << label->text();
      QTableWidget* table = dialog->GetTable();
      // Hidden rows are left out on purpose: the table does have a row for C, but the user does
      // not get to see it.
      for (int row = 0; row < table->rowCount(); ++row)
        if (!table->isRowHidden(row))
          rows << table->item(row, 0)->text();
      accept ? dialog->Ok() : dialog->reject();
    });
    tPackageChange change(swap, device);
    // The question reports 0x0100 for an accepted pairing and 0x1000 for a cancel. It fills in the
    // change object and leaves the device alone; applying is a separate call.
    EXPECT_EQ(AskDevicePackageChange(change), accept ? 0x0100 : 0x1000);
    EXPECT_TRUE(labels.contains(QStringLiteral("A different footprint is present in the device")))
      << labels.join('|').toStdString();
    EXPECT_EQ(rows, (QStringList{"A", "B"})) << "C is connected nowhere";
    EXPECT_FALSE(change.padsByNames.contains(QStringLiteral("C")));
    EXPECT_FALSE(change.padsByCoordinates.contains(QStringLiteral("C")));
    // SWAP has its pads in exchanged places. Old pad A lies at x = 0, where SWAP has B, and old
    // pad B at 2.54, where SWAP has A. Names and coordinates therefore give opposite pairings, and
    // the user has to decide.
    EXPECT_EQ(change.padsByCoordinates, (QHash<QString, QString>{{"A", "B"}, {"B", "A"}}));
    // A chosen map exists after OK and is missing after a cancel, so it has to be tested before it
    // is read.
    ASSERT_EQ(bool(change.chosenPadMap), accept);
    EXPECT_EQ(device->GetPackage(), old) << "asking changes nothing";
    if (!accept)
      continue;
    // The dialog's result also holds the hidden C, at no counterpart.
    EXPECT_EQ(change.chosenPadMap->value(QStringLiteral("A")), QStringLiteral("A")) << "by names, preselected";
    EXPECT_EQ(change.chosenPadMap->value(QStringLiteral("B")), QStringLiteral("B"));
    EXPECT_EQ(change.chosenPadMap->value(QStringLiteral("C")), QString());
    // Applying takes the chosen map from the change object and needs no further dialog. It runs in
    // an undo step, so that the check below can take it back.
    l.Step([&] { EXPECT_EQ(ApplyDevicePackage(change), 0x0100); });
    EXPECT_EQ(device->GetPackage(), swap);
    // The pairing by names sends A to A and B to B, so the lines read as before although they now
    // refer to the pads of SWAP.
    EXPECT_EQ(device->GetConnectLines(), (QStringList{"G\tA\t0\tA", "G\tB\t0\tB"}));
    l.Undo();
    EXPECT_EQ(device->GetPackage(), old);
  }
}

TEST(DevicePackageChange, TheDeviceChangeAsksOnlyWhereItMust)
{
  // The first two rows need no answer: a device that already has the package counts as changed,
  // and one without a package has no connected pads to pair. SWAP needs one, as its names and
  // positions disagree.
  struct tCase {
    const char* what;
    const char* set;
    const char* variant;
    const char* package;
    bool dialog, accept, changed;
  } const cases[] = {
    {"its own package", "IC", "X", "OLD", false, false, true},
    {"a device without package", "N", "V", "NEW", false, false, true},
    {"an unclear pairing, accepted", "IC", "X", "SWAP", true, true, true},
    {"an unclear pairing, cancelled", "IC", "X", "SWAP", true, false, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tPartsLibrary l;
    ASSERT_TRUE(l.Library());
    oDevice* device = l.Device(c.set, c.variant);
    oPackage* before = device->GetPackage();
    oPackage* wanted = l.Package(c.package);
    cModalDriver driver;
    // A handler is queued just for the rows that expect a dialog; the count of handled dialogs
    // below then checks both that it appeared and that none came uncalled for.
    if (c.dialog)
      driver.Queue([&](QWidget* widget) {
        auto* dialog = static_cast<cDialog*>(widget);
        c.accept ? dialog->Ok() : dialog->reject();
      });
    // The result starts as the opposite of what is expected, so the check fails if the step does
    // not assign it.
    bool changed = !c.changed;
    l.Step([&] { changed = device->ChangePackage(wanted); });
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(driver.Handled(), c.dialog ? 1 : 0);
    // After a cancel the device must still have the package it had before, even though the change
    // was started inside an undo step.
    EXPECT_EQ(device->GetPackage(), c.changed ? wanted : before);
  }
}

// ---- the choices of a device-set update ----

namespace lbrupdate_replace_test {

// The new version of device set LED (variants 3MM, 5MM and SMD) in a library file of its
// own, opened as a library drawing.
struct tNewLibraryFile {
  // When this body runs, the scoped home directory and setting are already in force, as members
  // are initialized first. The drawing is loaded under them.
  tNewLibraryFile()
  {
    path = folder.filePath(QStringLiteral("leds.lbr"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(LibraryDocument(QLatin1String(Leds)).toUtf8());
    // Closing writes out what is still buffered, so the loader reads the complete file.
    file.close();
    drawing.reset(LoadDrawingFile(path, cFileLocation(path), false, true));
  }
  // A file that was not loaded, or one without a library, gives null here; the tests assert the
  // result before they use it.
  oDeviceSet* Led() const
  {
    return drawing && drawing->GetLibrary() ? drawing->GetLibrary()->FindDeviceSet(QStringLiteral("LED")) : nullptr;
  }

  // One element a line, as the program writes its files: the table of contents scans
  // them line by line.
  static constexpr const char* Leds = R"(<packages>
<package name="P">
<smd name="1" x="0" y="0" dx="1" dy="1" layer="1"/>
</package>
</packages>
<symbols>
<symbol name="D">
<pin name="1" x="0" y="0" length="short"/>
</symbol>
</symbols>
<devicesets>
<deviceset name="LED">
<gates>
<gate name="G" symbol="D" x="0" y="0"/>
</gates>
<devices>
<device name="3MM" package="P">
<connects>
<connect gate="G" pin="1" pad="1"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
<device name="5MM" package="P">
<connects>
<connect gate="G" pin="1" pad="1"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
<device name="SMD" package="P">
<connects>
<connect gate="G" pin="1" pad="1"/>
</connects>
<technologies>
<technology name=""/>
</technologies>
</device>
</devices>
</deviceset>
</devicesets>
)";
  // The order of these members matters. The folder must exist before its path is used as home, and
  // as destruction runs backwards, the drawing is gone before the settings are restored and the
  // folder is deleted.
  QTemporaryDir folder;
  cScopedEnvironment home{"KELVO_HOME", folder.path()};
  cScopedSetting system{"Directories.UseSystemDirs", "0"};
  QString path;
  std::unique_ptr<oDrawing> drawing;
};

} // namespace lbrupdate_replace_test

TEST(PackageVariantChoice, TheNamesakeOrTheReplaceTargetNeedsNoQuestion)
{
  tNewLibraryFile file;
  oDeviceSet* led = file.Led();
  ASSERT_TRUE(led);
  // No handler or answer is queued, so the two checks at the end show that all three calls decided
  // without a dialog or a message.
  cModalDriver driver;
  cMessageAnswers answers;
  EXPECT_EQ(ChoosePackageVariant(led, QStringLiteral("5MM")), led->FindDevice(QStringLiteral("5MM")));
  {
    // REPLACE names a device of another set: its name decides, not the old variant's.
    oLibrary other;
    // The helper makes one device for each package and names it after that package, which is why
    // the device SMD can be looked up right away.
    oDeviceSet* chosen = AddDeviceSet(other, QStringLiteral("LAMP"), {}, {AddPackage(other, QStringLiteral("SMD"))});
    tReplaceTarget target(chosen->FindDevice(QStringLiteral("SMD")), nullptr);
    // The new LED has a variant 5MM, the namesake of the old one, yet SMD is chosen because a
    // target is set.
    EXPECT_EQ(ChoosePackageVariant(led, QStringLiteral("5MM")), led->FindDevice(QStringLiteral("SMD")));
    // After the rename no variant of LED has the target's name. The result is null and does not
    // fall back on the namesake 5MM.
    chosen->FindDevice(QStringLiteral("SMD"))->SetName(QStringLiteral("10MM"));
    EXPECT_EQ(ChoosePackageVariant(led, QStringLiteral("5MM")), nullptr) << "the target's name is not there";
  }
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(PackageVariantChoice, AnUpdateFromALibraryFileLetsTheUserPickInTheAddDialog)
{
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    tNewLibraryFile file;
    oDeviceSet* led = file.Led();
    ASSERT_TRUE(led);
    cModalDriver driver;
    QString title;
    QStringList texts;
    QString shown;
    // The title, the labels and the tree are recorded in both passes, before the dialog is
    // cancelled or a variant is picked.
    driver.Queue([&](QWidget* widget) {
      auto* dialog = qobject_cast<cDeviceDialog*>(widget);
      ASSERT_TRUE(dialog) << "the ADD dialog";
      title = dialog->windowTitle();
      for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
      QTreeWidget* tree = dialog->GetTree();
      // The texts of all tree items are joined into one string, so the checks below do not depend
      // on where in the tree the variants are placed.
      for (QTreeWidgetItemIterator it(tree); *it; ++it)
        shown += (*it)->text(0) + QLatin1Char(' ');
      if (!accept)
        return dialog->reject();
      // An item carries the set name and the variant name together, LED and 5MM. The recursive
      // search is needed because variants may lie below another item.
      tree->setCurrentItem(tree->findItems(QStringLiteral("LED5MM"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
      ClickButton(dialog, QStringLiteral("OK"));
    });
    // The old variant 2MM is not among 3MM, 5MM and SMD, which is what opens the dialog. A cancel
    // gives null, and the caller then has no variant to go on with.
    EXPECT_EQ(ChoosePackageVariant(led, QStringLiteral("2MM")), accept ? led->FindDevice(QStringLiteral("5MM")) : nullptr);
    ASSERT_EQ(driver.Handled(), 1);
    EXPECT_EQ(title, QStringLiteral("UPDATE"));
    EXPECT_TRUE(texts.contains(QStringLiteral("<html>Package variant <b>2MM</b> is not present in the new version of "
                                              "device set <b>LED</b>.<p>Please select a new package variant:</html>")))
      << texts.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("LED3MM"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("LED5MM")));
  }
}

TEST(PackageVariantChoice, InASchematicTheMissingVariantIsReported)
{
  TestSchematic::tSchematicDrawing s;
  // The library is created for the schematic and inserted into it, which is what separates this
  // case from the library file above: a missing variant leads to a message there and not to a
  // choice.
  auto* embedded = new oLibrary(s.Schematic());
  s.Schematic()->Insert(embedded);
  oDeviceSet* led = AddDeviceSet(*embedded, QStringLiteral("LED"), {}, {AddPackage(*embedded, QStringLiteral("3MM"))});
  cMessageAnswers answers;
  cModalDriver driver;
  EXPECT_EQ(ChoosePackageVariant(led, QStringLiteral("2MM")), nullptr);
  // The exact text is compared, including the line break inside the sentence and the one at its
  // end.
  EXPECT_EQ(answers.Texts(), QStringList{"Package variant 2MM in the old version of device set LED is not\npresent in "
                                         "the new version of this device set. A library update for the old device "
                                         "may be required first.\n"});
  EXPECT_EQ(driver.Handled(), 0);

  // This library belongs to no drawing, so neither the dialog nor the message applies. The message
  // count stays at the one from the schematic.
  oLibrary loose;
  oDeviceSet* nowhere = AddDeviceSet(loose, QStringLiteral("LED"), {}, {AddPackage(loose, QStringLiteral("3MM"))});
  EXPECT_EQ(ChoosePackageVariant(nowhere, QStringLiteral("2MM")), nullptr) << "no drawing: nothing to ask";
  EXPECT_EQ(answers.Messages().size(), 1);
}

namespace lbrupdate_replace_test {

// An old device R (with 3D package BODY of asset 50 in use) and a new device with the
// listed 3D packages, of the given assets and versions.
struct t3dChoice {
  // What the old device used is not built here: the tests pass its URN and name as arguments. The
  // pairs are asset id and version, and their order becomes the order of the new device's 3D
  // packages.
  explicit t3dChoice(const QList<QPair<int, int>>& assets)
  {
    oPackage* package = AddPackage(old, QStringLiteral("R0805"));
    oldDevice = AddDeviceSet(old, QStringLiteral("R"), {}, {package})->FindDevice(QStringLiteral("R0805"));
    // The variant gets a name that differs from its package, so the expected texts prove that the
    // device name is shown. It is renamed after the lookup, which still needs the package name.
    oldDevice->SetName(QStringLiteral("-0805"));
    oPackage* fresh = AddPackage(incoming, QStringLiteral("R0805"));
    QList<oPackage3d*> list;
    // The name is made from both numbers, so 60 and 1 give B60v1, and two versions of one asset
    // stay distinguishable in a list.
    for (const auto& [id, version] : assets)
      list << AddPackage3d(incoming, QStringLiteral("B%1v%2").arg(id).arg(version),
                           QStringLiteral("urn:velm.kelvo:package:%1/%2").arg(id).arg(version), {fresh});
    // The description shows up behind the name in the list prompt, as in "B60v1: body B60v1".
    for (oPackage3d* package3d : list)
      package3d->SetDescription(QStringLiteral("body %1").arg(package3d->GetName()));
    newDevice = AddDeviceSet(incoming, QStringLiteral("R"), {}, {fresh}, list)->FindDevice(QStringLiteral("R0805"));
  }
  // An index beyond the list gives null instead of failing, so a wrong index shows up as a failed
  // comparison.
  oPackage3d* Get(int index) const { return newDevice->GetPackages3d().value(index); }

  oLibrary old, incoming;
  oDevice* oldDevice = nullptr;
  oDevice* newDevice = nullptr;
};

const QString OldUrn = QStringLiteral("urn:velm.kelvo:package:50/1");

} // namespace lbrupdate_replace_test

TEST(Package3dChoice, TheSameAssetOrTheOnlyOneIsTakenWithoutAQuestion)
{
  // In the first row, asset 50 occurs at index 0 in version 3 and at index 2 in version 2. The
  // expected index 2 shows that the position decides, not the higher version.
  struct tCase {
    const char* what;
    QList<QPair<int, int>> assets;
    bool oldUrn;
    int chosen;  // index in the new device's list; -1 none
  } const cases[] = {
    {"two versions of the old asset: the later in the list", {{50, 3}, {60, 1}, {50, 2}}, true, 2},
    {"one other asset", {{60, 1}}, true, 0},
    {"one, and the old device had none", {{60, 1}}, false, 0},
    {"none, and the old device had none", {}, false, -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    t3dChoice t(c.assets);
    cModalDriver driver;
    cMessageAnswers answers;
    // An empty URN and name stand for an old device without a 3D package. With no candidates
    // either, the result is null and no warning appears.
    EXPECT_EQ(ChoosePackage3d(nullptr, t.oldDevice, t.newDevice, c.oldUrn ? OldUrn : QString(),
                              c.oldUrn ? QStringLiteral("BODY") : QString()),
              c.chosen < 0 ? nullptr : t.Get(c.chosen));
    EXPECT_EQ(driver.Handled(), 0);
    EXPECT_TRUE(answers.Messages().isEmpty());
  }
}

TEST(Package3dChoice, SeveralCandidatesAreListedAndNoneRemovesTheOldOne)
{
  // Neither 60 nor 70 is the old asset 50, and there are two of them, so none of the silent rules
  // applies. The introduction depends on whether the old device had a 3D package; the choice
  // itself works the same way.
  struct tCase {
    const char* what;
    bool oldUrn;
    int row;  // -1 cancels
    const char* text;
  } const cases[] = {
    {"the old asset is gone", true, 1,
     "<html>3d package <b>BODY</b> in the old version of device <b>R</b> (package variant <b>'-0805'</b>) is not "
     "present in the new version of this device.<p>Please select a new 3d package:</html>"},
    {"the old device had none", false, 0,
     "<html>The new version of device <b>R</b> (package variant <b>'-0805'</b>) contains 3D packages.<p>Please select "
     "one for use when updating old versions of the device that lack a reference to a 3D package:</html>"},
    {"cancelled", true, -1, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    t3dChoice t({{60, 1}, {70, 2}});
    cModalDriver driver;
    QString title;
    QStringList labels, rows;
    driver.Queue([&](QWidget* widget) {
      auto* dialog = qobject_cast<cPromptListDialog*>(widget);
      ASSERT_TRUE(dialog) << "the list prompt";
      title = dialog->windowTitle();
      for (const QLabel* label : dialog->findChildren<QLabel*>())
        labels << label->text();
      QListWidget* list = dialog->findChild<QListWidget*>();
      for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
      // The rows are already recorded here, so the cancelled case still checks the list. The
      // rejection makes the choice return null.
      if (c.row < 0)
        return dialog->reject();
      list->setCurrentRow(c.row);
      dialog->Ok();
    });
    // The chosen row leads back to the 3D package at the same index, so the prompt has to keep the
    // order of the new device's list.
    EXPECT_EQ(ChoosePackage3d(nullptr, t.oldDevice, t.newDevice, c.oldUrn ? OldUrn : QString(),
                              c.oldUrn ? QStringLiteral("BODY") : QString()),
              c.row < 0 ? nullptr : t.Get(c.row));
    ASSERT_EQ(driver.Handled(), 1);
    EXPECT_EQ(title, QStringLiteral("UPDATE"));
    EXPECT_EQ(rows, (QStringList{"B60v1: body B60v1", "B70v2: body B70v2"}));
    // The cancelled case has no text of its own, since the first row already covers the same
    // wording.
    if (c.text)
      EXPECT_TRUE(labels.contains(QLatin1String(c.text))) << labels.join('|').toStdString();
  }

  // The old device had a 3D package and the new one offers none. There is nothing to pick, so a
  // warning with just OK replaces the prompt, and the null result means that the reference is
  // dropped.
  t3dChoice none({});
  cMessageAnswers answers;
  EXPECT_EQ(ChoosePackage3d(nullptr, none.oldDevice, none.newDevice, OldUrn, QStringLiteral("BODY")), nullptr);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages()[0].flags, mkWarning | mbOk);
  EXPECT_EQ(answers.Messages()[0].text,
            QStringLiteral("<html>New version of device contains no 3d packages so no replacements are available for 3d "
                           "package <b>'BODY'</b> in the old version of device <b>R</b> (package variant "
                           "<b>-0805</b>).<p>The 3d package will be removed from this device.</html>"));
}

TEST(Package3dChoice, AReplaceTargetDecidesWithoutAQuestion)
{
  t3dChoice t({{60, 1}, {70, 2}});
  oLibrary other;
  // The target belongs to another library and its asset 80 is not among the candidates 60 and 70.
  // It is returned all the same, so the candidates are not consulted once a target is set.
  oPackage3d* target = AddPackage3d(other, QStringLiteral("T"), QStringLiteral("urn:velm.kelvo:package:80/1"));
  cModalDriver driver;
  // Null is a valid target too: with a target device set, it means no 3D package, and the two
  // candidates still raise no question. The cast gives both list elements the same type, which the
  // loop needs.
  for (oPackage3d* wanted : {target, static_cast<oPackage3d*>(nullptr)}) {
    // The object is made anew in each pass, so the globals are cleared before the next target is
    // set.
    tReplaceTarget replace(t.newDevice, wanted);
    EXPECT_EQ(ChoosePackage3d(nullptr, t.oldDevice, t.newDevice, OldUrn, QStringLiteral("BODY")), wanted);
  }
  EXPECT_EQ(driver.Handled(), 0);
}

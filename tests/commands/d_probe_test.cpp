// VPROBE and VPPROBE on the sheet of gates: probes on nets and busses, the kind that
// follows the models on the net, the refusals on mixed nets and inside modules, the
// layer they work on, and a run through kelvo -C.
#include "commands/d_probe.h"
#include "messages.h"
#include "model/o_instan.h"
#include "model/o_list.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "settings.h"
#include "editor/drawwindow.h"

#include "file_contents.h"
#include "gates_window.h"
#include "headless_run.h"
#include "placing_window.h"
#include "process_runner.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ProbeTest {

using GatesTest::NetXml;
using GatesTest::tGatesWindow;
using PlacingTest::Elements;
using PlacingTest::TypeAndCheckUndo;

// The parts are joined with a bar, so an empty list gives an empty string. The refusal test relies
// on this: its expected text "" stands for no message.
QString Joined(const QStringList& texts)
{
  return texts.join(QLatin1Char('|'));
}

// The models of the gates on the nets: IC1A alone on Y, IC1B and R1 on Z.
void SetModels(tGatesWindow& w, bool ic1Digital, bool r1Digital)
{
  // The gates must exist on this sheet, since the results of the lookups are used without a check.
  oSheet* sheet = w.sheet();
  // Gates A and B get the same pair of opposite flags, so an instance is either digital or analog
  // here. With (true, false) net Y is purely digital, while Z is mixed, as IC1B is digital and R1
  // analog.
  for (const char* gate : {"A", "B"})
    sheet->FindInstanceByName(QStringLiteral("IC1"), QLatin1String(gate))->SetSpiceFlags(ic1Digital, !ic1Digital);
  sheet->FindInstanceByName(QStringLiteral("R1"), QStringLiteral("G$1"))->SetSpiceFlags(r1Digital, !r1Digital);
}

TEST(ProbeCommand, ProbesGoOnTheClickedNetWithTheKindItsModelsAllow)
{
  // The first point of a line picks the net and the second places the probe. On an analog net the
  // word decides the type, 0 for VPROBE and 1 for VPPROBE; on a digital net both words end at 3.
  const struct {
    const char* line;
    bool digital;
    const char* net;
    const char* probe;
  } cases[] = {
    {"VPROBE (10 0) (12.7 5.08)", false, "Y", "probetype=\"0\""},
    {"VPPROBE (10 0) (12.7 5.08)", false, "Y", "probetype=\"1\""},
    // A net of digital models only takes a digital voltage probe.
    {"VPPROBE (10 0) (12.7 5.08)", true, "Y", "probetype=\"3\""},
    {"VPROBE (10 0) (12.7 5.08)", true, "Y", "probetype=\"3\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.digital ? " digital" : " analog"));
    tGatesWindow w;
    SetModels(w, c.digital, c.digital);
    // The rotation is set here so that the result does not depend on what the settings held
    // before.
    w.settings().rotation = cRotation();
    // The last argument is the number of undo steps the line has to leave: 1 for a placed probe, 0
    // in the tests where the probe is refused.
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 1);
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << Joined(w.answers.Texts()).toStdString();
    // The probe is looked for inside the XML of net Y, so one attached to another net would give
    // size 0 and stop the test before probes[0] is read.
    const QStringList probes = Elements(NetXml(w.Xml(), QString::fromLatin1(c.net)), QStringLiteral("probe"));
    ASSERT_EQ(probes.size(), 1);
    EXPECT_TRUE(probes[0].contains(QString::fromLatin1(c.probe))) << probes[0].toStdString();
    // These are the coordinates of the second point; the first, (10 0), leaves no trace in the
    // probe.
    EXPECT_TRUE(probes[0].contains(QStringLiteral("x=\"12.7\" y=\"5.08\""))) << probes[0].toStdString();
    EXPECT_TRUE(probes[0].contains(QStringLiteral("layer=\"89\""))) << probes[0].toStdString();
    ASSERT_NE(dynamic_cast<cCmdProbe*>(w.running()), nullptr) << "the command waits for the next probe";
    EXPECT_EQ(w.running()->GetAttached(), nullptr);
  }
}

TEST(ProbeCommand, ClicksPickTheNetThenPlaceTheProbeThatFollowsTheCursor)
{
  tGatesWindow w;
  w.ShowAllLayers();
  w.settings().rotation = cRotation();
  w.Type(QStringLiteral("VPROBE"));
  auto* command = dynamic_cast<cCmdProbe*>(w.running());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(w.window->GetStatusDetail(), QStringLiteral("Left-click to select net or bus"));
  // The click at (10.16, 0) does the work of the first typed point. The product is cut to a whole
  // number of internal units.
  w.Click(int32_t(10.16 * PlacingTest::Mm), 0);
  ASSERT_NE(command->GetSegment(), nullptr);
  EXPECT_NE(command->GetAttached(), nullptr) << "the probe follows the cursor";
  // The segment is compared by address as a const oAny, so this checks for the very same object
  // and not an equal one.
  EXPECT_EQ(w.canvas().GetPseudoObject(), static_cast<const oAny*>(command->GetSegment())) << "the picked segment is shown";
  EXPECT_EQ(w.window->GetStatusDetail(), QStringLiteral("Left-click to place probe"));
  w.Click(int32_t(12.7 * PlacingTest::Mm), int32_t(5.08 * PlacingTest::Mm));
  // Placing clears the picked segment, and the prompt below returns to the first one, so each
  // probe needs its own pick. Both clicks together make a single undo step.
  EXPECT_EQ(command->GetSegment(), nullptr);
  EXPECT_EQ(w.undo().GetUndoPosition(), 1);
  const QStringList probes = Elements(NetXml(w.Xml(), QStringLiteral("Y")), QStringLiteral("probe"));
  ASSERT_EQ(probes.size(), 1);
  EXPECT_TRUE(probes[0].contains(QStringLiteral("x=\"12.7\" y=\"5.08\""))) << probes[0].toStdString();
  EXPECT_EQ(w.window->GetStatusDetail(), QStringLiteral("Left-click to select net or bus"));
}

TEST(ProbeCommand, AChangedKindStaysForTheNextProbes)
{
  tGatesWindow w;
  // IC1 is digital and R1 analog, so the first probe on Y changes the kind from the one of VPROBE
  // to 3.
  SetModels(w, true, false);
  // Y has the digital IC1A alone; the bus has no models to look at.
  w.Type(QStringLiteral("VPROBE (10 0) (12.7 5.08) (0 20.32) (2.54 22.86)"));
  auto* command = dynamic_cast<cCmdProbe*>(w.running());
  ASSERT_NE(command, nullptr);
  // The kind belongs to the running command and is not reset after a probe. The second pair of
  // points goes to the bus, where no model check could have set 3 again, so a 3 there can only
  // have been carried over.
  EXPECT_EQ(command->GetKind(), 3);
  const QString xml = w.Xml();
  // value(0) yields an empty string if the sheet has no bus, so the size check below reports it
  // instead of an index out of range.
  const QStringList busProbes = Elements(Elements(xml, QStringLiteral("bus")).value(0), QStringLiteral("probe"));
  ASSERT_EQ(busProbes.size(), 1) << "a bus takes a probe without the net checks";
  EXPECT_TRUE(busProbes[0].contains(QStringLiteral("probetype=\"3\""))) << busProbes[0].toStdString();
}

TEST(ProbeCommand, AProbeIsNeverMirrored)
{
  tGatesWindow w;
  cRotation mirrored;
  ASSERT_TRUE(ParseRotation(QStringLiteral("MR90"), mirrored));
  w.settings().rotation = mirrored;
  w.Type(QStringLiteral("VPROBE (10 0) (12.7 5.08)"));
  const QStringList probes = Elements(NetXml(w.Xml(), QStringLiteral("Y")), QStringLiteral("probe"));
  ASSERT_EQ(probes.size(), 1);
  // Only the mirror is dropped: MR90 becomes R90, the angle stays.
  EXPECT_TRUE(probes[0].contains(QStringLiteral("rot=\"R90\""))) << probes[0].toStdString();
  // The mirror is taken out of the settings as well, not just out of the placed probe.
  EXPECT_FALSE(w.settings().rotation.IsMirrored());
}

TEST(ProbeCommand, RefusedClicksPlaceNothingAndKeepTheCommand)
{
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    // Z joins the digital IC1B and the analog R1.
    {"VPROBE (7.62 -30) (10 -30)", "Error on net: This net has both analog and digital parts. "},
    // The origin of IC2C, no net: a beep, no message.
    {"VPROBE (40.64 0) (42 2)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tGatesWindow w;
    // This setting makes Z mixed, which the first case needs. The second case does not depend on
    // the models, as its point picks no net.
    SetModels(w, true, false);
    TypeAndCheckUndo(w, QString::fromLatin1(c.line), 0);
    EXPECT_EQ(Joined(w.answers.Texts()), QString::fromLatin1(c.message));
    auto* command = dynamic_cast<cCmdProbe*>(w.running());
    ASSERT_NE(command, nullptr);
    // After either refusal there is no picked segment, so a following click is a new pick and not
    // a place for a probe.
    EXPECT_EQ(command->GetSegment(), nullptr) << "the command picks again";
  }
}

TEST(ProbeCommand, ModuleSheetsTakeNoProbes)
{
  PlacingTest::tPlacingWindow w(wkSchematic, QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/modules.sch"));
  // The first module of the file is used; the drawing is then switched to that module's own first
  // sheet, so the command meets a sheet that is not part of the main schematic.
  oModule* module = w.drawing()->GetSchematic()->GetModules().First()->ToModule();
  ASSERT_NE(module, nullptr);
  w.drawing()->SetCurrentObject(module->GetSheets().First());
  TypeAndCheckUndo(w, QStringLiteral("VPROBE (0.1 0) (0.1 0.1)"), 0);
  // The whole list is compared, so the refusal has to come exactly once although the line has two
  // points.
  EXPECT_EQ(w.answers.Texts(),
            QStringList{QStringLiteral("Cannot place probes inside module instances, place them at a higher level")});
}

TEST(ProbeCommand, TheLayerBeforeTheFirstProbeCommandComesBack)
{
  tGatesWindow w;
  // Layer 91 is set before the command starts and serves as the value that has to come back at the
  // end.
  w.settings().SetCurrentLayer(91);
  w.Type(QStringLiteral("VPROBE"));
  ASSERT_NE(cCmdProbe::GetActive(), nullptr);
  // The working layer is read from the settings, as the test needs only that it differs from 91.
  const int probing = w.settings().GetCurrentLayer();
  EXPECT_NE(probing, 91);
  // The second command starts while the first is still active, when the current layer is already
  // the working one. If it remembered that layer as the one to restore, ending it would leave the
  // working layer instead of 91.
  w.Type(QStringLiteral("VPPROBE"));
  // The change of commands must leave the new one registered as active; an ending first command
  // must not clear that entry.
  ASSERT_EQ(cCmdProbe::GetActive(), w.running());
  EXPECT_EQ(w.settings().GetCurrentLayer(), probing);
  w.window->EndCommand(true);
  EXPECT_EQ(cCmdProbe::GetActive(), nullptr);
  EXPECT_EQ(w.settings().GetCurrentLayer(), 91);
}

TEST(ProbeCommand, ABoardRefusesTheCommand)
{
  PlacingTest::tPlacingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("VPROBE"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("This command can only be used in a schematic!")});
  EXPECT_EQ(w.running(), nullptr);
}

TEST(ProbeCommand, TheProgramPlacesAProbeFromTheCommandLine)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString schematic = home.filePath(QStringLiteral("gates.sch"));
  // The program gets a copy in the temporary directory, because WRITE saves over the schematic it
  // was given.
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(GatesTest::GatesFixture())));
  // WRITE has to come before QUIT, as the probe is checked in the file on disk and not in a
  // window.
  const cProcessResult run = commands_test::ExpectRunEnded(
    RunKelvo({QStringLiteral("-C"), QStringLiteral("VPROBE (10 0) (12.7 5.08); WRITE; QUIT"), schematic},
             commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(schematic));
  EXPECT_EQ(Elements(NetXml(saved, QStringLiteral("Y")), QStringLiteral("probe")).size(), 1) << saved.toStdString();
}

} // namespace ProbeTest

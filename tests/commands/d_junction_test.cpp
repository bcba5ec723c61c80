// JUNCTION on a sheet: a dot on one net, the join asked where two nets cross, the
// refusals on a junction and on a bus, and the editors that refuse the command.
#include "commands/d_junction.h"
#include "dialogs/u_dialog.h"
#include "commands/netstuff.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"

#include "dialog_driver.h"
#include "file_contents.h"
#include "placing_window.h"

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace JunctionTest {

using PlacingTest::Elements;
using PlacingTest::tPlacingWindow;
using PlacingTest::TypeAndCheckUndo;

// Nets N1 and N2 crossing at (5 0) without a junction, and the bus B alone at y 20.
const char* const CrossingSheet = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="92" name="Busses" color="1" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
<layer number="95" name="Names" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<schematic>
<sheets>
<sheet>
<plain>
</plain>
<instances>
</instances>
<busses>
<bus name="B">
<segment>
<wire x1="0" y1="20" x2="20" y2="20" width="0.762" layer="92"/>
</segment>
</bus>
</busses>
<nets>
<net name="N1" class="0">
<segment>
<wire x1="0" y1="0" x2="10" y2="0" width="0.1524" layer="91"/>
</segment>
</net>
<net name="N2" class="0">
<segment>
<wire x1="5" y1="-5" x2="5" y2="5" width="0.1524" layer="91"/>
</segment>
</net>
</nets>
</sheet>
</sheets>
</schematic>
</drawing>
</kelvo>
)";

// The sheet of the file is the one being edited.
class tSheetWindow : public tPlacingWindow
{
public:
  // The base class opens the file as a schematic, but the tests need a sheet to type into, so the
  // first sheet is made the current object here. The file must hold at least one sheet, as
  // CrossingSheet does.
  explicit tSheetWindow(const QString& path) : tPlacingWindow(wkSchematic, path)
  {
    drawing()->SetCurrentObject(drawing()->GetSchematic()->GetSheets().First());
  }
};

// Each test gets a fixture object of its own, and with it a fresh folder and a fresh copy of the
// sheet, so a join accepted in one test is not there in the next.
class JunctionCommand : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so no window is opened on a path
    // that could not be written.
    ASSERT_TRUE(folder.isValid());
    path = folder.filePath(QStringLiteral("crossing.sch"));
    ASSERT_TRUE(WriteFileBytes(path, CrossingSheet));
  }
  QTemporaryDir folder;
  QString path;
};

TEST_F(JunctionCommand, ADotOnOneNetGoesIntoItsSegment)
{
  // The point (2 0) is on N1, which runs from x 0 to 10, and away from the crossing at x 5, so
  // there is one net and nothing to ask. The last argument of TypeAndCheckUndo is 1 where a dot is
  // placed and 0 where the line is declined or refused.
  tSheetWindow w(path);
  TypeAndCheckUndo(w, QStringLiteral("JUNCTION (2 0)"), 1);
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  const QString xml = w.Xml();
  // The text is cut from the opening tag of N1 to the next closing net tag, so a dot written into
  // N2 or the bus would not pass for one in N1.
  const int n1 = xml.indexOf(QStringLiteral("<net name=\"N1\""));
  const int end = xml.indexOf(QStringLiteral("</net>"), n1);
  EXPECT_EQ(Elements(xml.mid(n1, end - n1), QStringLiteral("junction")),
            QStringList{QStringLiteral("<junction x=\"2\" y=\"0\"/>")});
}

TEST_F(JunctionCommand, WhereTwoNetsCrossTheJoinIsAskedAndDecliningPlacesNothing)
{
  tSheetWindow w(path);
  cModalDriver driver;
  // Rejecting the dialog is the user's No to the join.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  TypeAndCheckUndo(w, QStringLiteral("JUNCTION (5 0)"), 0);
  EXPECT_EQ(driver.Handled(), 1) << "joining N1 and N2 is asked";
  EXPECT_TRUE(Elements(w.Xml(), QStringLiteral("junction")).isEmpty());
  // Both nets are there for the next command that looks at the point.
  oSheet* sheet = w.drawing()->GetCurrentSheet();
  const int32_t mm = PlacingTest::Mm;
  // The search takes internal units, hence 5 * mm, and looks on layer 91, where both nets lie. Two
  // searches in a row have to succeed: had the declined command left NetEndMark on one of the
  // nets, the first would return the other net and the second, with that one marked too, nothing.
  oSegment* first = sheet->FindSegmentObjectAt(5 * mm, 0, cLayerSet(91));
  ASSERT_NE(first, nullptr);
  first->SetFlags(NetEndMark);
  EXPECT_NE(sheet->FindSegmentObjectAt(5 * mm, 0, cLayerSet(91)), nullptr) << "the other net is marked as seen";
  // The mark was set by the test itself and is taken off again, so that the sheet is left as it
  // was found.
  first->ClearFlags(NetEndMark);
}

TEST_F(JunctionCommand, AnAcceptedJoinTakesTheDotAndASecondOneIsRefused)
{
  tSheetWindow w(path);
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    // A dialog of another class gives null here and is left unanswered rather than clicked
    // blindly.
    if (auto* prompt = qobject_cast<cDialog*>(dialog))
      prompt->GetOkButton()->click();
  });
  TypeAndCheckUndo(w, QStringLiteral("JUNCTION (5 0)"), 1);
  EXPECT_EQ(driver.Handled(), 1);
  const QString xml = w.Xml();
  EXPECT_EQ(Elements(xml, QStringLiteral("junction")), QStringList{QStringLiteral("<junction x=\"5\" y=\"0\"/>")});
  EXPECT_EQ(Elements(xml, QStringLiteral("net")).size(), 1) << "one net holds both wires now";
  w.answers.Clear();
  // A bare point is enough, since JUNCTION is still running after the first dot and takes it as
  // its next one.
  TypeAndCheckUndo(w, QStringLiteral("(5 0)"), 0);
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Can't place junction on junction!")});
}

TEST_F(JunctionCommand, ABusAloneIsNoNet)
{
  tSheetWindow w(path);
  // (15 20) lies on the bus B and clear of both nets, while (30 30) below lies on nothing. Both
  // get the same answer, so a bus counts as no net at all.
  TypeAndCheckUndo(w, QStringLiteral("JUNCTION (15 20)"), 0);
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("No net selected!")});
  w.answers.Clear();
  TypeAndCheckUndo(w, QStringLiteral("(30 30)"), 0);
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("No net selected!")});
}

TEST(JunctionCommandEditors, OnlyASheetTakesJunctions)
{
  tPlacingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("JUNCTION (0 0)"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("The Junction command can only be used in a schematic!")});
  // The refusal also ends the command: none is left waiting for a point.
  EXPECT_EQ(w.running(), nullptr);
}

} // namespace JunctionTest

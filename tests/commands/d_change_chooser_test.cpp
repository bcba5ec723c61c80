// The chooser that CHANGE PACKAGE, PACKAGE3D and TECHNOLOGY open when no name is given:
// which rows it lists for each kind, which row is current, and what accepting a row
// does to the part.
#include "../application/window_cleanup.h"
#include "commands/d_change.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// Inserts in front of the first occurrence of the anchor; the anchor itself stays in the text. A
// missing anchor is reported as a failure and the text comes back unchanged. The check is an
// EXPECT because an ASSERT cannot be used in a function that returns a value.
QByteArray Replaced(QByteArray text, const char* anchor, const char* insert)
{
  const int at = text.indexOf(anchor);
  EXPECT_GE(at, 0) << anchor;
  if (at >= 0)
    text.insert(at, insert);
  return text;
}

// The schematic fixture with more to choose from: the resistor set gains a device
// 1206 (technologies "" and HP, two 3D packages) and a device 0402 whose pin 2 has
// no pad; the transistor's device gains a second 3D package.
QByteArray ChooserSchematic()
{
  QByteArray text = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch"));
  // The anchors are pieces of the fixture, some with line ends in them, so its layout matters: an
  // anchor no longer found shows up as a failure naming it.
  text = Replaced(text, "<package name=\"TO92\">", R"(<package name="R1206">
<smd name="1" x="-1.4" y="0" dx="1.6" dy="1.8" layer="1"/>
<smd name="2" x="1.4" y="0" dx="1.6" dy="1.8" layer="1"/>
</package>
)");
  text = Replaced(text, "</packages3d>", R"(<package3d name="R1206-FLAT" urn="urn:velm.kelvo:package:601/1" type="model">
<packageinstances>
<packageinstance name="R1206"/>
</packageinstances>
</package3d>
<package3d name="R1206-TALL" urn="urn:velm.kelvo:package:602/1" type="model">
<packageinstances>
<packageinstance name="R1206"/>
</packageinstances>
</package3d>
<package3d name="TO92-LONG" urn="urn:velm.kelvo:package:502/1" type="model">
<packageinstances>
<packageinstance name="TO92"/>
</packageinstances>
</package3d>
)");
  // The anchor runs on into the head of the BC547 set, which pins the place to the end of the set
  // just before it. "</devices>" alone would only find the first set in the file.
  text = Replaced(text, "</devices>\n</deviceset>\n<deviceset name=\"BC547\"", R"(<device name="1206" package="R1206">
<connects>
<connect gate="G$1" pin="1" pad="1"/>
<connect gate="G$1" pin="2" pad="2"/>
</connects>
<package3dinstances>
<package3dinstance package3d_urn="urn:velm.kelvo:package:601/1"/>
<package3dinstance package3d_urn="urn:velm.kelvo:package:602/1"/>
</package3dinstances>
<technologies>
<technology name="">
</technology>
<technology name="HP">
</technology>
</technologies>
</device>
<device name="0402" package="R0805">
<connects>
<connect gate="G$1" pin="1" pad="1"/>
</connects>
<technologies>
<technology name="">
</technology>
</technologies>
</device>
)");
  // The attribute MF at the end of the anchor picks the right device. The new instance lands in
  // front of the closing tag and so after the one already listed.
  text = Replaced(text, "</package3dinstances>\n<technologies>\n<technology name=\"\">\n<attribute name=\"MF\"",
                  "<package3dinstance package3d_urn=\"urn:velm.kelvo:package:502/1\"/>\n");
  return text;
}

// One row of the tree as plain values: the three column texts and the number of direct children.
// The count tells a parent row from a row that can be chosen.
struct tRow {
  QString device;
  QString package;
  QString package3d;
  int children;
};

} // namespace

class tChooser : public ::testing::Test
{
protected:
  // A failed ASSERT here ends the setup, and the test body is then not run.
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("chooser.sch"));
    ASSERT_TRUE(WriteFileBytes(path, ChooserSchematic()));
    window = OpenFileEditorWindow(path);
    ASSERT_NE(window, nullptr);
    // The chooser shows the schematic's board layers as a board would; that is not a
    // change of the design.
    window->GetDrawing()->SyncBoardLayersFromPartner();
    // Taken after the layers were synchronised, so later comparisons see only what a command did.
    before = window->GetDrawing()->WriteString();
  }
  // Runs before the members are destroyed, so the windows are closed while the temporary directory
  // with their file still exists.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  oPart* Part(const char* name) const { return window->GetDrawing()->GetSchematic()->FindPart(QLatin1String(name)); }

  static std::vector<tRow> Rows(QTreeWidget* tree)
  {
    std::vector<tRow> rows;
    // The iterator goes through the tree depth first, a parent and then its children. A flat list
    // with child counts is therefore enough to describe the shape.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      rows.push_back({(*it)->text(0), (*it)->text(1), (*it)->text(2), (*it)->childCount()});
    return rows;
  }
  static QTreeWidgetItem* Row(QTreeWidget* tree, const QString& device, const QString& package3d)
  {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      // A row is found by what it stands for and not by its column texts. A parent has no 3D
      // package of its own, so ("R1206", "") finds the parent row and ("R1206", "R1206-TALL") one
      // of its children.
      auto* row = dynamic_cast<cPackageVariantListItem*>(*it);
      if (row && row->GetDevice()->GetFullName(row->GetTechnology(), false) == device &&
          (row->GetPackage3d() ? row->GetPackage3d()->GetName() : QString()) == package3d)
        return row;
    }
    return nullptr;
  }

  QTemporaryDir home;
  cMessageAnswers answers;
  cEditorWindow* window = nullptr;
  QString before;
};

namespace {

// Only for failure messages, one line for each row, such as "R1206|R1206|R1206-FLAT|0".
std::string Describe(const std::vector<tRow>& rows)
{
  std::string text;
  for (const tRow& row : rows)
    text += (row.device + QLatin1Char('|') + row.package + QLatin1Char('|') + row.package3d + QLatin1Char('|') +
             QString::number(row.children) + QLatin1Char('\n'))
              .toStdString();
  return text;
}

// It has to live in the same namespace as tRow: comparing two vectors of rows finds this operator
// only through the namespace of the row type.
bool operator==(const tRow& a, const tRow& b)
{
  return a.device == b.device && a.package == b.package && a.package3d == b.package3d && a.children == b.children;
}

} // namespace

TEST_F(tChooser, EachKindListsItsRowsWithThePartsOwnCurrent)
{
  struct Case {
    const char* line;
    const char* title;
    bool showAll;
    std::vector<tRow> rows;
    const char* current;
  };
  // A technology stands inside the full name, so HP turns R0805 into RHP0805. The last case ticks
  // "show all" and gains the HP rows for 0805 and 1206; there is no RHP0402, because device 0402
  // has only the empty technology.
  const Case cases[] = {
    // Devices with R1's technology: a parent for a device without 3D packages, a parent
    // over its 3D packages for a device with several in a set of several devices.
    {"CHANGE PACKAGE R1",
     "Change package of R1",
     false,
     {{"R0402", "R0805", "", 0}, {"R0805", "R0805", "", 0}, {"R1206", "", "", 2}, {"R1206", "R1206", "R1206-FLAT", 0},
      {"R1206", "R1206", "R1206-TALL", 0}},
     "R0805"},
    // Every technology of R2's device, one row each.
    {"CHANGE TECHNOLOGY R2", "Change technology of R2", false, {{"R0805", "R0805", "", 0}, {"RHP0805", "R0805", "", 0}},
     "RHP0805"},
    // The 3D packages of Q1's device, top-level rows.
    {"CHANGE PACKAGE3D Q1",
     "Change 3d package of Q1",
     false,
     {{"BC547", "TO92", "TO92-BODY", 0}, {"BC547", "TO92", "TO92-LONG", 0}},
     "BC547|TO92-BODY"},
    // A device without 3D packages has nothing to offer.
    {"CHANGE PACKAGE3D R1", "Change 3d package of R1", false, {}, ""},
    // Every device and technology of the set.
    {"CHANGE PACKAGE R1",
     "Change package of R1",
     true,
     {{"R0402", "R0805", "", 0}, {"R0805", "R0805", "", 0}, {"R1206", "", "", 2}, {"R1206", "R1206", "R1206-FLAT", 0},
      {"R1206", "R1206", "R1206-TALL", 0}, {"RHP0805", "R0805", "", 0}, {"RHP1206", "", "", 2},
      {"RHP1206", "R1206", "R1206-FLAT", 0}, {"RHP1206", "R1206", "R1206-TALL", 0}},
     "R0805"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    cModalDriver driver;
    QString title;
    std::vector<tRow> rows;
    QString current;
    // Queued before the line is typed, since the command does not return while the chooser is
    // open. The lambda may write to the locals by reference because it runs inside that call.
    driver.Queue([&](QWidget* dialog) {
      title = dialog->windowTitle();
      auto* chooser = dynamic_cast<cMenuPackageVariant*>(dialog);
      ASSERT_NE(chooser, nullptr);
      EXPECT_FALSE(chooser->GetShowAll()->isChecked());
      if (c.showAll)
        chooser->GetShowAll()->setChecked(true);
      // Read after the box was ticked, and copied as texts because the rows belong to the dialog
      // and cannot be used once it is gone.
      rows = Rows(chooser->GetTree());
      // The current row becomes the device's full name, followed by "|" and the 3D package if it
      // has one, as in "BC547|TO92-BODY". An empty tree has no current item and leaves the text
      // empty.
      if (const auto* row = dynamic_cast<cPackageVariantListItem*>(chooser->GetTree()->currentItem()))
        current = row->GetDevice()->GetFullName(row->GetTechnology(), false) +
                  (row->GetPackage3d() ? QLatin1Char('|') + row->GetPackage3d()->GetName() : QString());
      ClickButton(dialog, QStringLiteral("Cancel"));
    });
    answers.Clear();
    TypeCommandLine(window, QString::fromLatin1(c.line));
    // Shows that the chooser did open; otherwise the checks inside the handler would have been
    // skipped unnoticed.
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(title, QString::fromLatin1(c.title));
    EXPECT_TRUE(rows == c.rows) << Describe(rows);
    EXPECT_EQ(current, QString::fromLatin1(c.current));
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
    EXPECT_EQ(window->GetDrawing()->WriteString(), before) << "a cancelled chooser changed the drawing";
  }
}

TEST_F(tChooser, OnlyARowWithoutRowsBelowItIsTakenInOneUndoStep)
{
  oPart* r1 = Part("R1");
  ASSERT_NE(r1, nullptr);
  cModalDriver driver;
  bool stayedOpen = false;
  driver.Queue([&](QWidget* dialog) {
    auto* chooser = dynamic_cast<cMenuPackageVariant*>(dialog);
    ASSERT_NE(chooser, nullptr);
    SaveScreenshot(dialog, QStringLiteral("change-package-chooser"));
    QTreeWidget* tree = chooser->GetTree();
    QTreeWidgetItem* parent = Row(tree, QStringLiteral("R1206"), QString());
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->childCount(), 2);
    // The parent is tried in two ways, with OK and with a double click. Neither may accept it,
    // since it leaves open which of its two 3D packages is meant.
    tree->setCurrentItem(parent);
    ClickButton(dialog, QStringLiteral("OK"));
    chooser->DoubleClicked(parent);
    // Remembered here because the visible state can only be asked while the handler runs; the OK
    // on the child row below closes the dialog.
    stayedOpen = dialog->isVisible();
    tree->setCurrentItem(Row(tree, QStringLiteral("R1206"), QStringLiteral("R1206-TALL")));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  TypeCommandLine(window, QStringLiteral("CHANGE PACKAGE R1"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(stayedOpen) << "a row with rows below it closed the chooser";
  ASSERT_NE(r1->GetDevice(), nullptr);
  EXPECT_EQ(r1->GetDevice()->GetName(), QStringLiteral("1206"));
  ASSERT_NE(r1->GetPackage3d(), nullptr);
  EXPECT_EQ(r1->GetPackage3d()->GetName(), QStringLiteral("R1206-TALL"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  // A single undo must bring back the whole text, which shows that device and 3D package were
  // changed in one step.
  window->GetDrawWindow()->GetUndoHandler().Undo(false);
  EXPECT_EQ(window->GetDrawing()->WriteString(), before);
}

TEST_F(tChooser, AChosenDeviceWithAnUnconnectedPinChangesNothing)
{
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    auto* chooser = dynamic_cast<cMenuPackageVariant*>(dialog);
    ASSERT_NE(chooser, nullptr);
    // Device 0402 connects only pin 1, so pin 2 of R1's gate would have no pad. The chooser still
    // lists the device and accepts the row; the refusal comes afterwards as a message.
    chooser->GetTree()->setCurrentItem(Row(chooser->GetTree(), QStringLiteral("R0402"), QString()));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  TypeCommandLine(window, QStringLiteral("CHANGE PACKAGE R1"));
  EXPECT_EQ(driver.Handled(), 1);
  // An ASSERT because the lines below take the first text, which an empty list does not have.
  ASSERT_EQ(answers.Texts().size(), 1);
  EXPECT_TRUE(answers.Texts().first().startsWith(QStringLiteral("Can't change footprint of 'R1'\n\n")))
    << answers.Texts().first().toStdString();
  EXPECT_TRUE(answers.Texts().first().contains(QStringLiteral("has unconnected pin (G$1/2)")))
    << answers.Texts().first().toStdString();
  EXPECT_EQ(window->GetDrawing()->WriteString(), before);
}

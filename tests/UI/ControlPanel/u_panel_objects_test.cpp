// A library opened in the control panel's tree: its device sets, footprints, symbols and
// 3D packages, what they send to the open editors, and what the preview panes show for
// them and for boards, schematics and design blocks.
#include "scoped_deployment.h"
#include "../../application/window_cleanup.h"
#include "commands/commands.h"
#include "controls/iconset.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "files.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "UI/ControlPanel/u_panel_objects.h"
#include "UI/ControlPanel/u_panel_search.h"
#include "library/patterncombobox.h"
#include "url_catcher.h"
#include "u_panel_tree_fixture.h"
#include "dialog_driver.h"
#include "wait_until.h"
#include "library_service_fake.h"
#include "operations/async/assetthumbnailmanager.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QBuffer>
#include <QImage>
#include <QStatusBar>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <memory>

namespace PanelObjectsTest {

// The three raw strings make up one library file and only parse when joined in order: this head
// leaves <library> open, lbrPackages3d may follow it, and lbrTail closes everything. R0805 has a
// description of two lines so that the tree's first-line rule has a line to drop. TO92 has three
// pads because the transistor in the tail connects B, C and E to them.
const char* const lbrHead = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="0.1" unitdist="inch" unit="inch" style="lines" multiple="1" display="no"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
</layers>
<library>
<description>Parts for the tree</description>
<packages>
<package name="R0805">
<description>Chip resistor
second line</description>
<smd name="1" x="-0.95" y="0" dx="1.3" dy="1.5" layer="1"/>
<smd name="2" x="0.95" y="0" dx="1.3" dy="1.5" layer="1"/>
</package>
<package name="TO92">
<description>Plastic can</description>
<pad name="1" x="-1.27" y="0" drill="0.8"/>
<pad name="2" x="0" y="0" drill="0.8"/>
<pad name="3" x="1.27" y="0" drill="0.8"/>
</package>
</packages>
)";

// Both 3D packages belong to TO92, so its one device gives two rows in the device list. They
// differ in type: the tests expect the icon, the mark in the list and a thumbnail for the "model"
// and none of these for the "generated" one. In urn:velm.kelvo:package:502/3 the 3 is what the
// pane shows as "(Version 3)", and the thumbnail tests use the 501 or 502 as the key.
const char* const lbrPackages3d = R"(<packages3d>
<package3d name="TO92-BODY" urn="urn:velm.kelvo:package:501/1" type="model">
<description>Plastic body</description>
<packageinstances><packageinstance name="TO92"/></packageinstances>
</package3d>
<package3d name="TO92-LEADS" urn="urn:velm.kelvo:package:502/3" type="generated">
<description>Bent leads</description>
<packageinstances><packageinstance name="TO92"/></packageinstances>
</package3d>
</packages3d>
)";

// The device set R stands before Q and its device 10 before 9, so a list that simply followed the
// file would fail the order checks. Devices 10 and 9 have different POWER values, and only 9 has
// TOL, which lets a test tell from the text which device is shown. %1 is the single place marker
// for QString::arg; the percent sign in "1%" is followed by a quote and is therefore left alone.
const char* const lbrTail = R"(<symbols>
<symbol name="R">
<description>Resistor symbol</description>
<wire x1="-2.54" y1="-0.889" x2="2.54" y2="-0.889" width="0.254" layer="94"/>
<pin name="1" x="-5.08" y="0" visible="off" length="short" direction="pas"/>
<pin name="2" x="5.08" y="0" visible="off" length="short" direction="pas" rot="R180"/>
</symbol>
<symbol name="NPN">
<pin name="B" x="-2.54" y="0" visible="off" length="short" direction="pas"/>
<pin name="E" x="2.54" y="-5.08" visible="off" length="short" direction="pas" rot="R90"/>
<pin name="C" x="2.54" y="5.08" visible="off" length="short" direction="pas" rot="R270"/>
</symbol>
</symbols>
<devicesets>
<deviceset name="R" prefix="R">
<description>Resistor &lt;a href="http://parts.example/r"&gt;data&lt;/a&gt;</description>
<gates><gate name="G$1" symbol="R" x="0" y="0"/></gates>
<devices>
<device name="10" package="R0805">
<connects><connect gate="G$1" pin="1" pad="1"/><connect gate="G$1" pin="2" pad="2"/></connects>
<technologies><technology name=""><attribute name="POWER" value="0.25W"/></technology></technologies>
</device>
<device name="9" package="R0805">
<connects><connect gate="G$1" pin="1" pad="1"/><connect gate="G$1" pin="2" pad="2"/></connects>
<technologies><technology name=""><attribute name="POWER" value="0.125W"/><attribute name="TOL" value="1%"/></technology></technologies>
</device>
</devices>
</deviceset>
<deviceset name="Q" prefix="Q">
<description>Transistor</description>
<gates><gate name="G$1" symbol="NPN" x="0" y="0"/></gates>
<devices>
<device name="" package="TO92">
<connects><connect gate="G$1" pin="B" pad="2"/><connect gate="G$1" pin="C" pad="3"/><connect gate="G$1" pin="E" pad="1"/></connects>
%1
<technologies><technology name=""/></technologies>
</device>
</devices>
</deviceset>
</devicesets>
</library>
</drawing>
</kelvo>
)";

// with3d switches two things together: the block of 3D packages and the references to them in the
// device of Q. Turning on one without the other would leave references to nothing, or 3D packages
// that no device uses. R gets no 3D package in either case, so its list rows name the footprint
// R0805 in both.
QByteArray Library(bool with3d)
{
  const QString instances = with3d ? QStringLiteral(
                                         "<package3dinstances><package3dinstance "
                                         "package3d_urn=\"urn:velm.kelvo:package:501/1\"/><package3dinstance "
                                         "package3d_urn=\"urn:velm.kelvo:package:502/3\"/></package3dinstances>")
                                   : QString();
  // arg() works on the tail alone and not on the joined text. Without 3D packages it puts an empty
  // string in place of %1, which leaves a blank line in the XML.
  return (QLatin1String(lbrHead) + (with3d ? QLatin1String(lbrPackages3d) : QLatin1String("")) +
          QString::fromLatin1(lbrTail).arg(instances))
      .toUtf8();
}

QString Fixture(const char* path)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(path);
}

// Takes over the menu and deletes it on return, so a caller can pass the result of ContextMenu()
// straight in and must not use the menu afterwards. A disabled entry gets " (off)" appended, as in
// "&Add to Board (off)", and a separator becomes "-", so one list comparison checks texts, order
// and enabled state together.
QStringList Entries(QMenu* menu)
{
  std::unique_ptr<QMenu> owned(menu);
  QStringList texts;
  for (const QAction* action : menu->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text()) +
                 (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
  return texts;
}

// Reads the window's command queue without taking anything out of it. A word appears as its text
// and any other entry as its code in digits, which is the form Command() builds, so the two can be
// compared directly. Since the entries stay queued, a test has to call ClearQueue() before it can
// look at the effect of the next action.
QStringList Queued(cEditorWindow* window)
{
  QStringList entries;
  const CommandQueue& queue = window->GetQueue();
  for (int i = 0; i < queue.Count(); ++i) {
    const cEvent* entry = queue.At(i);
    entries << (entry->code == evWord ? entry->GetText() : QString::number(entry->code));
  }
  return entries;
}

// Opening an editor can itself put entries into the queue, so tests call this after opening a
// window and before the action they check.
void ClearQueue(cEditorWindow* window)
{
  InitEmptyList(window->GetQueue());
}

// The entries of one complete command line as Queued() reports them: command code, one word, end
// of line. Command(cmdAdd, "R0805@" + file) gives three strings, the first and last of them
// numbers in digits. Comparing whole lists also catches a missing end of line or a second command
// behind the first.
QStringList Command(int code, const QString& word)
{
  return {QString::number(code), word, QString::number(evEndOfLine)};
}

// The links of the document, in order.
QStringList Anchors(const QTextDocument* document)
{
  QStringList links;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor())
        links << it.fragment().charFormat().anchorHref();
  // A link whose text changes its format midway is split into several fragments that all have the
  // same target. Dropping the repeats leaves each target once, at the place where it first
  // occurred.
  links.removeDuplicates();
  return links;
}

// The rows of the document's first table below the header, their cells joined by "|",
// a marked row (grey background) followed by " *".
QStringList TableRows(QTextDocument* document)
{
  QStringList rows;
  // Looks at the direct children of the root frame, so a table nested in another table's cell is
  // not found by itself. A document without a table gives an empty list.
  for (QTextFrame* frame : document->rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table)
      continue;
    // Row 0 is the header, so a table that has nothing else gives no rows.
    for (int row = 1; row < table->rows(); ++row) {
      QStringList cells;
      for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        QTextCursor cursor = cell.firstCursorPosition();
        // Moving the position while keeping the anchor selects the cell's whole content. The texts
        // then join to rows such as "R10|ADD|R0805||Chip resistor *": device, add link, footprint,
        // empty place of the model mark, description, and the mark of the chosen row. Empty cells
        // keep their bars, so the columns stay countable.
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        // The model mark is a picture; <nobr> gives fixed blanks.
        cells << cursor.selectedText()
                     .replace(QChar(QChar::ObjectReplacementCharacter), QStringLiteral("[3d]"))
                     .replace(QChar(QChar::Nbsp), QLatin1Char(' '))
                     .trimmed();
      }
      // The background of the first cell decides for the whole row. The colour has to equal the
      // one the list uses for its chosen row; if that changes, no row counts as marked here and
      // the expectations with " *" fail.
      const bool marked = table->cellAt(row, 0).format().background().color() == QColor(0xEE, 0xEE, 0xEE);
      rows << cells.join(QLatin1Char('|')) + (marked ? QStringLiteral(" *") : QString());
    }
    break;
  }
  return rows;
}

// Base of the tests that work on a library file. It gives them a tree of their own, while the
// panel and both display panes come from Instance() and are shared with other tests. That is why
// SetUp puts the pane's size and the preview drawing into a known state instead of relying on what
// the test before left.
class PanelLibraryContents : public tPanelTreeTest {
protected:
  void SetUp() override
  {
    tPanelTreeTest::SetUp();
    panel = cControlPanel::Instance();
    cPanelDisplay::Instance()->resize(700, 520);
    DropPreviewDrawing();
  }
  void TearDown() override
  {
    // The items go first, while the preview drawing and the base fixture's set-up still exist; the
    // base's TearDown comes last, as the reverse of SetUp.
    tree.clear();
    DropPreviewDrawing();
    tPanelTreeTest::TearDown();
  }
  // The library's item in a folder entry, listed.
  cPanelTreeFileLbr* Listed(const QString& name, const QByteArray& content)
  {
    const QString folder = Path(QStringLiteral("lbr"));
    EXPECT_TRUE(QDir().mkpath(folder));
    // The file has to be there before the entry is expanded below, because expanding is what lists
    // the folder. The folder is the same for all calls within a test, so files written earlier are
    // listed again and the item is picked by its name.
    EXPECT_TRUE(WriteFileBytes(folder + QLatin1Char('/') + name, content));
    // The tree owns the entry, as Qt does with an item created with a tree as its parent. It is
    // deleted by tree.clear() or with the tree, never by the test.
    auto* entry =
        new cPanelTreeDir(&tree, QStringLiteral("Entry"), folder, QString(), QStringLiteral("*.lbr"), 'Z', false);
    entry->setExpanded(true);
    // Null if the folder shows no such file or shows it as another kind of item. The check is not
    // fatal here, so callers have to assert the result before they use it.
    auto* library = dynamic_cast<cPanelTreeFileLbr*>(ChildNamed(entry, name));
    if (library)
      library->setExpanded(true);
    return library;
  }
  // Works on a copy in the test's own folder, so nothing a test does in the editor reaches the
  // shared fixture. QFile::copy() does not overwrite, which means that each name can be used once
  // per test. The window can be null and is checked by the callers.
  cEditorWindow* OpenEditor(const char* fixture, const QString& name)
  {
    EXPECT_TRUE(QFile::copy(Fixture(fixture), Path(name))) << fixture;
    return OpenFileEditorWindow(Path(name));
  }
  static QString MainHtml() { return cPanelDisplay::Instance()->toHtml(); }

  // Members are built before SetUp runs and destroyed after TearDown, in reverse order. The
  // settings here are therefore in place during the whole test and outlive the tree declared below
  // them.
  cScopedSetting project{"Project.Dir", ""};
  // Thumbnails are asked for; nothing answers there.
  cScopedDeployment services{{QStringLiteral("libraryService"), QStringLiteral("http://127.0.0.1:9")},
                             {QStringLiteral("contentApi"), QStringLiteral("http://127.0.0.1:9")}};
  cControlPanel* panel = nullptr;
  // Separate from the tree inside the panel. Tests that need the panel's search bar or a picture
  // of the whole window take panel->GetMain()->GetTree() instead and have to add their entries
  // there.
  cPanelTree tree{nullptr};
};

// The expected order is not that of the file: Q comes before R although R is written first, and
// the groups follow after all device sets. The group of 3D packages must be missing altogether
// when the library has none, not merely be empty.
TEST_F(PanelLibraryContents, ALibraryListsDevicesThenItsGroupsAnd3dPackagesOnlyWhenItHasSome)
{
  const struct {
    bool with3d;
    QStringList top;
    QStringList packages3d;
  } cases[] = {
      {false, {"Q", "R", "Footprints", "Symbols"}, {}},
      {true, {"Q", "R", "3D Packages", "Footprints", "Symbols"}, {"TO92-BODY", "TO92-LEADS"}},
  };
  for (const auto& c : cases) {
    // Both files end up in the same folder, so the second pass would otherwise have a second entry
    // for that folder beside the first.
    tree.clear();
    cPanelTreeFileLbr* library = Listed(c.with3d ? QStringLiteral("with.lbr") : QStringLiteral("plain.lbr"),
                                        Library(c.with3d));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(ChildNames(library), c.top) << c.with3d;
    EXPECT_EQ(ChildNames(ChildNamed(library, QStringLiteral("Footprints"))), (QStringList{"R0805", "TO92"}));
    EXPECT_EQ(ChildNames(ChildNamed(library, QStringLiteral("Symbols"))), (QStringList{"NPN", "R"}));
    QTreeWidgetItem* group3d = ChildNamed(library, QStringLiteral("3D Packages"));
    EXPECT_EQ(group3d != nullptr, c.with3d);
    if (group3d) {
      EXPECT_EQ(ChildNames(group3d), c.packages3d);
      // Only a model gets the 3D package icon.
      EXPECT_FALSE(group3d->child(0)->icon(0).isNull());
      EXPECT_TRUE(group3d->child(1)->icon(0).isNull());
    }
    // Descriptions show their first line.
    EXPECT_EQ(ChildNamed(library, QStringLiteral("R"))->text(2), QStringLiteral("Resistor data"));
    EXPECT_EQ(ChildNamed(ChildNamed(library, QStringLiteral("Footprints")), QStringLiteral("R0805"))->text(2),
              QStringLiteral("Chip resistor"));
  }
}

// One object has several texts that must not be mixed up: the status text is name@file, the search
// text is the bare name shown in the tree, and the drag text comes from GetPath(true, ...). For
// R0805 in parts.lbr the drag text is "/R0805@", the library's path and ".fpt". A device has the
// character with code 1 between the slash and its name; a 3D package has neither slash nor
// extension.
TEST_F(PanelLibraryContents, ObjectsNameTheirLibraryFileInStatusSearchAndDragTexts)
{
  cPanelTreeFileLbr* library = Listed(QStringLiteral("parts.lbr"), Library(true));
  ASSERT_NE(library, nullptr);
  // With false as its first argument GetPath() gives the plain path of the library file, which the
  // expected texts are built from.
  const QString file = library->GetPath(false, QString());
  auto* device = dynamic_cast<cPanelTreeObject*>(ChildNamed(library, QStringLiteral("R")));
  auto* footprint = dynamic_cast<cPanelTreeObject*>(
      ChildNamed(ChildNamed(library, QStringLiteral("Footprints")), QStringLiteral("R0805")));
  auto* symbol =
      dynamic_cast<cPanelTreeObject*>(ChildNamed(ChildNamed(library, QStringLiteral("Symbols")), QStringLiteral("NPN")));
  auto* model = dynamic_cast<cPanelTreeObject*>(
      ChildNamed(ChildNamed(library, QStringLiteral("3D Packages")), QStringLiteral("TO92-BODY")));
  ASSERT_TRUE(device && footprint && symbol && model);
  const struct {
    cPanelTreeObject* item;
    QString status;
    QString drag;
  } cases[] = {
      {device, "R@" + file, QStringLiteral("/") + QString(QChar(1)) + "R@" + file + ".dev"},
      {footprint, "R0805@" + file, "/R0805@" + file + ".fpt"},
      {symbol, "NPN@" + file, "/NPN@" + file + ".sym"},
      {model, "TO92-BODY@" + file, "TO92-BODY@" + file},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.item->StatusText(), c.status);
    EXPECT_EQ(c.item->GetPath(true, QString()), c.drag);
    EXPECT_EQ(c.item->SearchText(), c.item->text(0));
  }
  EXPECT_TRUE(ChildNamed(library, QStringLiteral("Footprints"))->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(device->flags() & Qt::ItemIsEditable);
}

// Runs in two stages. The menus are first read with no editor open, then again with a schematic, a
// board and a library open, since the entries depend on the windows that exist when the menu is
// built. After that each action is run on its own and all three queues are looked at, so a command
// sent to the wrong window or to several windows shows up.
TEST_F(PanelLibraryContents, ActionsSendTheirCommandsToTheOpenEditorsOnly)
{
  cPanelTreeFileLbr* library = Listed(QStringLiteral("parts.lbr"), Library(true));
  ASSERT_NE(library, nullptr);
  const QString file = library->GetPath(false, QString());
  auto* device = dynamic_cast<cPanelTreeObjectDevice*>(ChildNamed(library, QStringLiteral("R")));
  auto* footprint = dynamic_cast<cPanelTreeObjectMacro*>(
      ChildNamed(ChildNamed(library, QStringLiteral("Footprints")), QStringLiteral("R0805")));
  auto* symbol = dynamic_cast<cPanelTreeObjectSymbol*>(
      ChildNamed(ChildNamed(library, QStringLiteral("Symbols")), QStringLiteral("NPN")));
  auto* model = dynamic_cast<cPanelTreeObjectPackage3d*>(
      ChildNamed(ChildNamed(library, QStringLiteral("3D Packages")), QStringLiteral("TO92-BODY")));
  ASSERT_TRUE(device && footprint && symbol && model);

  // Nothing open: the entries that need an editor are off, activating does nothing.
  EXPECT_EQ(Entries(device->ContextMenu()),
            (QStringList{"&Add to Schematic (off)", "&Open in Library", "&Copy to Library (off)"}));
  EXPECT_EQ(Entries(footprint->ContextMenu()),
            (QStringList{"&Add to Board (off)", "&Open in Library", "&Copy to Library (off)",
                         "&New package variant in Library (off)"}));
  EXPECT_EQ(Entries(symbol->ContextMenu()), (QStringList{"&Open in Library", "&Copy to Library (off)"}));
  EXPECT_EQ(Entries(model->ContextMenu()), (QStringList{"&View on web", "Copy to library (off)"}));
  device->DefaultAction();

  cEditorWindow* schematic = OpenEditor("model/data/design.sch", QStringLiteral("a.sch"));
  cEditorWindow* board = OpenEditor("model/data/design.brd", QStringLiteral("a.brd"));
  cEditorWindow* lbr = OpenEditor("model/data/design.lbr", QStringLiteral("other.lbr"));
  ASSERT_TRUE(schematic && board && lbr);
  for (cEditorWindow* window : {schematic, board, lbr})
    ClearQueue(window);
  // The library window shows its overview: no device set to add a package variant to.
  EXPECT_EQ(Entries(footprint->ContextMenu()),
            (QStringList{"&Add to Board", "&Open in Library", "&Copy to Library",
                         "&New package variant in Library (off)"}));
  EXPECT_EQ(Entries(model->ContextMenu()), (QStringList{"&View on web", "Copy to library"}));

  // A row names the one window that may receive something. The two rows with an empty list expect
  // no command in any of the three, since activating a symbol or a 3D package adds nothing to a
  // drawing. The row for the package variant calls the method directly, so it does not depend on
  // the menu entry, which is off at this point.
  const struct {
    const char* what;
    std::function<void()> run;
    cEditorWindow* window;
    QStringList queued;
  } cases[] = {
      {"device activated", [&] { device->DefaultAction(); }, schematic, Command(cmdAdd, QString(QChar(1)) + "R@" + file)},
      {"footprint activated", [&] { footprint->DefaultAction(); }, board, Command(cmdAdd, "R0805@" + file)},
      {"device copied", [&] { device->CopyToLibrary(); }, lbr, Command(cmdCopy, "R.dev@" + file)},
      {"footprint copied", [&] { footprint->CopyToLibrary(); }, lbr, Command(cmdCopy, "R0805.fpt@" + file)},
      {"symbol copied", [&] { symbol->CopyToLibrary(); }, lbr, Command(cmdCopy, "NPN.sym@" + file)},
      {"3D package copied by URN", [&] { model->CopyToLibrary(); }, lbr,
       Command(cmdCopy, "urn:velm.kelvo:package:501/1@" + file)},
      {"package variant", [&] { footprint->NewPackageVariantInLibrary(); }, lbr, Command(cmdPackage, "R0805@" + file)},
      {"symbol activated", [&] { symbol->DefaultAction(); }, lbr, {}},
      {"3D package activated", [&] { model->DefaultAction(); }, lbr, {}},
  };
  for (const auto& c : cases) {
    // The queues keep their entries until they are cleared, so without this the command of one row
    // would be counted again in the next.
    for (cEditorWindow* window : {schematic, board, lbr})
      ClearQueue(window);
    c.run();
    EXPECT_EQ(Queued(c.window), c.queued) << c.what;
    // The comparison above covers the expected window; here the other two must have stayed empty.
    for (cEditorWindow* window : {schematic, board, lbr}) {
      if (window != c.window)
        EXPECT_EQ(window->GetQueue().Count(), 0) << c.what;
    }
  }
}

// The three kinds of object end in the same EDIT command and differ in the extension of the name:
// .dev, .fpt and .sym. The library's window is opened beforehand, so each pass has to find it
// again.
TEST_F(PanelLibraryContents, OpenInLibraryOpensTheLibraryAndEditsTheObjectThere)
{
  cPanelTreeFileLbr* library = Listed(QStringLiteral("parts.lbr"), Library(false));
  ASSERT_NE(library, nullptr);
  const struct {
    const char* group;
    const char* name;
    const char* edited;
  } cases[] = {{nullptr, "R", "R.dev"}, {"Footprints", "TO92", "TO92.fpt"}, {"Symbols", "NPN", "NPN.sym"}};
  // Open already, without the start-up script a new library window queues: the entry
  // raises it.
  ASSERT_NE(OpenFileEditorWindow(library->GetPath(false, QString())), nullptr);
  for (const auto& c : cases) {
    QTreeWidgetItem* parent = c.group ? ChildNamed(library, QLatin1String(c.group)) : library;
    auto* item = dynamic_cast<cPanelTreeBase*>(ChildNamed(parent, QLatin1String(c.name)));
    ASSERT_NE(item, nullptr) << c.name;
    // Empties the queue right before the call, so that the first entries read afterwards come from
    // this object and not from the one before.
    if (cEditorWindow* open = FirstPanelEditor(".lbr"))
      ClearQueue(open);
    // Called by name because the item is held as the common base class here. invokeMethod()
    // returns false if the object has no such invokable method, and the assert turns that into a
    // failure instead of a test that checks nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(item, "OpenInLibrary"));
    cEditorWindow* window = FirstPanelEditor(".lbr");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->ShowsFile(library->GetPath(false, QString())));
    // Compares the first three entries, which are one command line; entries queued after it do not
    // matter here.
    EXPECT_EQ(Queued(window).mid(0, 3), Command(cmdEdit, QLatin1String(c.edited))) << c.name;
    // What the test queued is not for running.
    ClearQueue(window);
  }
}

// Goes through the panel's own tree, because the search bar works on that one and not on the
// fixture's tree. It follows a user from expanding the folder to adding a device and searching, so
// the later steps depend on the state the earlier ones leave.
TEST_F(PanelLibraryContents, AUserBrowsesALibraryAddsADeviceWithOneClickAndFindsAPartByItsName)
{
  cPanelTree* panelTree = panel->GetMain()->GetTree();
  panelTree->clear();
  const QString folder = Path(QStringLiteral("mine"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QByteArray content = Library(true);
  // With the name R1K the pattern "R1*" used below fits this device set and not the footprint
  // R0805. The device list then joins set and device name: R1K and 10 give R1K10.
  content.replace("<deviceset name=\"R\"", "<deviceset name=\"R1K\"");
  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/parts.lbr"), content));
  auto* entry = new cPanelTreeDir(panelTree, QStringLiteral("Libraries"), folder, QString(), QStringLiteral("*.lbr"),
                                  'A', false);
  cEditorWindow* schematic = OpenEditor("model/data/design.sch", QStringLiteral("a.sch"));
  ASSERT_NE(schematic, nullptr);
  ClearQueue(schematic);

  // Browse: the library opens into its device sets; the set shows its pictures and the
  // attributes of its first device.
  panelTree->expandItem(entry);
  auto* library = dynamic_cast<cPanelTreeFileLbr*>(ChildNamed(entry, QStringLiteral("parts.lbr")));
  ASSERT_NE(library, nullptr);
  panelTree->expandItem(library);
  auto* device = dynamic_cast<cPanelTreeBase*>(ChildNamed(library, QStringLiteral("R1K")));
  ASSERT_NE(device, nullptr);
  // Display() is not called here: making the item current must be enough to fill the panes, as it
  // is for a user.
  panelTree->setCurrentItem(device);
  cPanelDisplay* pane = cPanelDisplay::Instance();
  // The pane hands out its pictures as document resources under fixed names. A null pixmap means
  // that nothing was drawn for that name.
  EXPECT_FALSE(pane->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("CP_device.xpm")))
                   .value<QPixmap>()
                   .isNull());
  EXPECT_FALSE(pane->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("CP_package.xpm")))
                   .value<QPixmap>()
                   .isNull());
  EXPECT_TRUE(pane->toPlainText().contains(QStringLiteral("POWER")));
  // One click on ADD of the marked row.
  cPanelDisplayList* list = cPanelDisplayList::Instance();
  EXPECT_TRUE(Anchors(list->document()).contains(QStringLiteral("CP_ADD R1K10")));
  // Emits the signal that a click on the link would cause, so the test does not depend on where
  // the link lies on the screen. The word that arrives at the schematic is the device's name and
  // the library's path, without the leading character that activating the whole set sends.
  emit list->HyperlinkClicked(QUrl(QStringLiteral("CP_ADD R1K10")));
  EXPECT_EQ(Queued(schematic), Command(cmdAdd, "R1K10@" + library->GetPath(false, QString())));

  // Find: "R1*" typed into the search bar and Enter.
  panelTree->collapseItem(library);
  // The search starts from the current folder entry. The library has been collapsed before, so the
  // device must be found inside a closed branch.
  panelTree->setCurrentItem(entry);
  panel->SearchInFolder();
  cSearchBar* bar = panel->GetSearchBar();
  ASSERT_FALSE(bar->isHidden());
  TypeText(bar->GetPatternBox()->lineEdit(), QStringLiteral("R1*"));
  PressKey(bar->GetPatternBox()->lineEdit(), Qt::Key_Return);
  // Compares pointers: collapsing and searching must keep the existing item and not list the
  // library anew, or device would be dangling here.
  EXPECT_EQ(panelTree->currentItem(), device);
  // TearDown of the fixture class clears its own tree, not this one, and the folder behind the
  // entry belongs to this test.
  panelTree->clear();
}

// The library's children are built again when it is listed anew, so the item that was current no
// longer exists. R is still in the changed file, but its new item is not selected in place of the
// old one.
TEST_F(PanelLibraryContents, ListingAgainAfterTheFileWasSavedElsewhereDropsTheOldSelection)
{
  cPanelTreeFileLbr* library = Listed(QStringLiteral("parts.lbr"), Library(false));
  ASSERT_NE(library, nullptr);
  tree.setCurrentItem(ChildNamed(library, QStringLiteral("R")));
  ASSERT_NE(tree.currentItem(), nullptr);
  QByteArray changed = Library(false);
  changed.replace("<deviceset name=\"Q\"", "<deviceset name=\"QX\"");
  ASSERT_TRUE(WriteFileBytes(library->GetPath(false, QString()), changed));
  DropPreviewDrawing();
  // Reads the changed file on the item that already exists; QX in the list below proves that the
  // names come from the new content.
  library->Populate();
  EXPECT_EQ(ChildNames(library), (QStringList{"QX", "R", "Footprints", "Symbols"}));
  // Either result will do, depending on whether the tree falls back to the parent or to nothing.
  // What must not happen is that another child becomes current.
  EXPECT_TRUE(tree.currentItem() == nullptr || tree.currentItem() == library);
}

// Covers the list pane below the main pane. A link of the form device:set:device chooses a row; if
// the device has 3D packages, the package's name follows as a fourth part, as in
// device:Q:Q:TO92-LEADS. After each choice both panes are checked, since the mark moves in the
// list and the attributes change in the main pane.
TEST_F(PanelLibraryContents, ADeviceSetListsEachDeviceIn3dPackageRowsInNaturalOrderAndMarksTheChosenOne)
{
  // Created before any link is clicked. It records the addresses that would go to the browser, so
  // the end of the test can count them.
  tUrlCatcher web;
  cPanelTreeFileLbr* library = Listed(QStringLiteral("parts.lbr"), Library(true));
  ASSERT_NE(library, nullptr);
  auto* resistors = dynamic_cast<cPanelTreeObjectDevice*>(ChildNamed(library, QStringLiteral("R")));
  auto* transistors = dynamic_cast<cPanelTreeObjectDevice*>(ChildNamed(library, QStringLiteral("Q")));
  cPanelDisplayList* list = cPanelDisplayList::Instance();

  resistors->Display();
  EXPECT_FALSE(list->isHidden());
  // R9 before R10; the first device in device order (R10) is chosen from the tree.
  EXPECT_EQ(TableRows(list->document()), (QStringList{"R9||R0805||Chip resistor", "R10||R0805||Chip resistor *"}));
  EXPECT_TRUE(Anchors(list->document()).contains(QStringLiteral("device:R:R9")));
  EXPECT_FALSE(Anchors(list->document()).join(' ').contains(QStringLiteral("CP_ADD"))) << "no schematic is open";
  EXPECT_TRUE(MainHtml().contains(QStringLiteral("0.25W")));

  // A device row of the list shows that device with its own attributes.
  emit list->HyperlinkClicked(QUrl(QStringLiteral("device:R:R9")));
  // The order of the rows stays the same and only the mark moves, so choosing a device does not
  // sort the list again.
  EXPECT_EQ(TableRows(list->document()), (QStringList{"R9||R0805||Chip resistor *", "R10||R0805||Chip resistor"}));
  EXPECT_TRUE(MainHtml().contains(QStringLiteral("0.125W")));
  EXPECT_TRUE(MainHtml().contains(QStringLiteral("TOL")));

  // One row per 3D package, with the 3D package names under "Footprint".
  transistors->Display();
  // The device of Q has an empty name, so the rows show just "Q". They differ in the third cell,
  // where the 3D package's name takes the place of the footprint, and in the fourth, where only
  // the model has its picture.
  EXPECT_EQ(TableRows(list->document()),
            (QStringList{"Q||TO92-BODY|[3d]|Plastic body *", "Q||TO92-LEADS||Bent leads"}));
  EXPECT_TRUE(MainHtml().contains(QStringLiteral("3D Package:")));
  emit list->HyperlinkClicked(QUrl(QStringLiteral("device:Q:Q:TO92-LEADS")));
  EXPECT_EQ(TableRows(list->document()),
            (QStringList{"Q||TO92-BODY|[3d]|Plastic body", "Q||TO92-LEADS||Bent leads *"}));

  // Links of descriptions go to the browser.
  resistors->Display();
  emit cPanelDisplay::Instance()->HyperlinkClicked(QUrl(QStringLiteral("http://parts.example/r")));
  ASSERT_EQ(web.opened.size(), 1);
  EXPECT_EQ(web.opened[0], QUrl(QStringLiteral("http://parts.example/r")));
}

// The schematic is opened before Display() is called, because the link is part of the text that
// Display() builds. R and Q are both checked because Q has two rows for one device, and the link
// must stand in the marked one alone. The command sent for Q names the device and not the 3D
// package.
TEST_F(PanelLibraryContents, TheAddLinkStandsInTheMarkedRowWhileASchematicIsOpenAndAddsTheDevice)
{
  cPanelTreeFileLbr* library = Listed(QStringLiteral("parts.lbr"), Library(true));
  ASSERT_NE(library, nullptr);
  const QString file = library->GetPath(false, QString());
  cEditorWindow* schematic = OpenEditor("model/data/design.sch", QStringLiteral("a.sch"));
  ASSERT_NE(schematic, nullptr);
  ClearQueue(schematic);
  cPanelDisplayList* list = cPanelDisplayList::Instance();
  dynamic_cast<cPanelTreeObjectDevice*>(ChildNamed(library, QStringLiteral("R")))->Display();
  EXPECT_EQ(TableRows(list->document()), (QStringList{"R9||R0805||Chip resistor", "R10|ADD|R0805||Chip resistor *"}));
  EXPECT_TRUE(Anchors(list->document()).contains(QStringLiteral("CP_ADD R10")));
  dynamic_cast<cPanelTreeObjectDevice*>(ChildNamed(library, QStringLiteral("Q")))->Display();
  EXPECT_EQ(TableRows(list->document()),
            (QStringList{"Q|ADD|TO92-BODY|[3d]|Plastic body *", "Q||TO92-LEADS||Bent leads"}));
  emit list->HyperlinkClicked(QUrl(QStringLiteral("CP_ADD Q")));
  EXPECT_EQ(Queued(schematic), Command(cmdAdd, "Q@" + file));
}

// One pane shows very different objects in turn, so each step also checks that something is absent
// which belongs to another kind: the add link without a matching editor, or the device list for a
// symbol.
TEST_F(PanelLibraryContents, PackagesSymbolsAndTheLibraryHeaderShowTheirParts)
{
  cPanelTreeFileLbr* library = Listed(QStringLiteral("parts.lbr"), Library(true));
  ASSERT_NE(library, nullptr);
  cPanelDisplay* pane = cPanelDisplay::Instance();
  library->Display();
  EXPECT_TRUE(pane->toPlainText().startsWith(QStringLiteral("parts.lbr"))) << pane->toPlainText().toStdString();
  EXPECT_FALSE(pane->toPlainText().contains(QStringLiteral("View on Web"))) << "a local library";

  auto* footprint = dynamic_cast<cPanelTreeBase*>(
      ChildNamed(ChildNamed(library, QStringLiteral("Footprints")), QStringLiteral("TO92")));
  footprint->Display();
  EXPECT_TRUE(pane->toPlainText().contains(QStringLiteral("Plastic can")));
  EXPECT_TRUE(pane->toPlainText().contains(QStringLiteral("parts.lbr")));
  EXPECT_FALSE(pane->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("CP_package.xpm")))
                   .value<QPixmap>()
                   .isNull());
  EXPECT_FALSE(Anchors(pane->document()).join(' ').contains(QStringLiteral("CP_ADD"))) << "no board is open";

  cEditorWindow* board = OpenEditor("model/data/design.brd", QStringLiteral("a.brd"));
  ASSERT_NE(board, nullptr);
  ClearQueue(board);
  // Shown a second time because the text from the first call was built without a board; this one
  // must now have the link.
  footprint->Display();
  EXPECT_TRUE(Anchors(pane->document()).contains(QStringLiteral("CP_ADD TO92")));
  emit pane->HyperlinkClicked(QUrl(QStringLiteral("CP_ADD TO92")));
  EXPECT_EQ(Queued(board), Command(cmdAdd, "TO92@" + library->GetPath(false, QString())));

  dynamic_cast<cPanelTreeBase*>(ChildNamed(ChildNamed(library, QStringLiteral("Symbols")), QStringLiteral("R")))
      ->Display();
  EXPECT_TRUE(pane->toPlainText().contains(QStringLiteral("Resistor symbol")));
  EXPECT_FALSE(Anchors(pane->document()).join(' ').contains(QStringLiteral("CP_ADD"))) << "no device set is edited";
  // The pane's list of devices belongs to device sets only.
  EXPECT_TRUE(cPanelDisplayList::Instance()->isHidden());

  // A managed library links to its page in the online editor.
  cLibraryUniqueIdentifier managed(QStringLiteral("urn:velm.kelvo:library:lib-77"), 4, 1, QStringLiteral("Parts"));
  // A second item for the same file, this time with the identity of a managed library. It lives on
  // the stack below library and takes itself out of its parent when the test ends, which is before
  // TearDown clears the tree. The heading shows the 4 given as version, and the link contains the
  // last part of the URN, lib-77.
  cPanelTreeFileLbr other(library, library->GetPath(false, QString()), managed, true);
  other.Display();
  EXPECT_TRUE(pane->toPlainText().startsWith(QStringLiteral("parts.lbr (Version 4 + Edits)")))
      << pane->toPlainText().toStdString();
  EXPECT_TRUE(Anchors(pane->document()).join(' ').contains(QStringLiteral("lib-77")));
}

// Colons separate the parts of links such as device:R:R9, so a colon within a name has to be
// replaced before the link is built. Otherwise "A:B" would read as two parts. Double quotes are
// replaced too.
TEST(PanelLinkText, NamesSurviveTheLinkForms)
{
  const struct {
    const char* name;
    const char* encoded;
  } cases[] = {
      {"R10", "R10"},
      {"A:B", "A&colon;B"},
      {"\"Q\"", "&quot;Q&quot;"},
      {"&colon;", "&colon;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeLinkText(QString::fromUtf8(c.name)), QString::fromUtf8(c.encoded));
    // This name is already its own encoded form, the same text that a colon gives, so the way back
    // is checked for the other names only.
    if (QByteArray(c.name) != "&colon;")
      EXPECT_EQ(DecodeLinkText(EncodeLinkText(QString::fromUtf8(c.name))), QString::fromUtf8(c.name));
  }
  // The text must come back as it was written into the link, with its blank and its colon and
  // without percent codes. An empty URL gives an empty string.
  EXPECT_EQ(GetLinkText(QUrl()), QString());
  EXPECT_EQ(GetLinkText(QUrl(QStringLiteral("sheet:AMP.m1"))), QStringLiteral("sheet:AMP.m1"));
  EXPECT_EQ(GetLinkText(QUrl(QStringLiteral("CP_ADD R10"))), QStringLiteral("CP_ADD R10"));
}

class PanelDesignPreviews : public PanelLibraryContents {
protected:
  // T is the item class expected for the file's extension; if the tree chose another class, the
  // cast gives null and the caller's assert fails. Each call adds a new entry for the same folder,
  // and the copy fails if the name exists, so two calls in one test need different names.
  template <class T>
  T* FileItem(const char* fixture, const QString& name)
  {
    const QString folder = Path(QStringLiteral("designs"));
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(QFile::copy(Fixture(fixture), folder + QLatin1Char('/') + name)) << fixture;
    auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Entry"), folder, QString(), QStringLiteral("*"), 'Z', false);
    entry->setExpanded(true);
    return dynamic_cast<T*>(ChildNamed(entry, name));
  }
};

TEST_F(PanelDesignPreviews, ABoardWithoutDescriptionShowsItsPictureAndSize)
{
  auto* board = FileItem<cPanelTreeFileBrd>("model/data/design.brd", QStringLiteral("plain.brd"));
  ASSERT_NE(board, nullptr);
  board->Display();
  cPanelDisplay* pane = cPanelDisplay::Instance();
  EXPECT_TRUE(pane->toPlainText().contains(QStringLiteral("Size: "))) << pane->toPlainText().toStdString();
  EXPECT_TRUE(pane->HasImage(QStringLiteral("CP_board.xpm")));
  EXPECT_FALSE(pane->toPlainText().contains(QStringLiteral("No preview available.")));
}

// Sheet links have the module's name before the point and the sheet after it. "sheet:AMP.m1" is
// sheet 1 of the module AMP, while a link to a top sheet has nothing before the point, as in
// "sheet:.s9".
TEST_F(PanelDesignPreviews, ASchematicListsItsSheetsThenItsModuleSheetsAndFollowsSheetLinks)
{
  tUrlCatcher web;
  // Two top sheets and a module of two sheets: an empty sheet after each.
  QByteArray content = ReadFileBytes(Fixture("model/data/modules.sch"));
  const QByteArray extra = "<sheet>\n<description>Added &lt;b&gt;sheet&lt;/b&gt;</description>\n</sheet>\n";
  // In this fixture the first closing tag ends the module's sheets and the last one those of the
  // schematic itself. The last one is looked up after the first insert, so its position already
  // includes the added text; taken earlier it would point into the middle of the file.
  const int moduleEnd = content.indexOf("</sheets>");
  ASSERT_GT(moduleEnd, 0);
  content.insert(moduleEnd, extra);
  const int topEnd = content.lastIndexOf("</sheets>");
  ASSERT_GT(topEnd, moduleEnd);
  content.insert(topEnd, extra);
  const QString folder = Path(QStringLiteral("designs"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/amp.sch"), content));
  auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Entry"), folder, QString(), QStringLiteral("*"), 'Z', false);
  entry->setExpanded(true);
  auto* schematic = dynamic_cast<cPanelTreeFileSch*>(ChildNamed(entry, QStringLiteral("amp.sch")));
  ASSERT_NE(schematic, nullptr);
  schematic->Display();
  cPanelDisplay* pane = cPanelDisplay::Instance();
  QStringList rows = TableRows(pane->document());
  ASSERT_GE(rows.size(), 2) << pane->toPlainText().toStdString();
  QStringList labels;
  for (const QString& row : rows)
    labels << row.section(QLatin1Char('|'), 0, 0) + (row.endsWith(QLatin1String(" *")) ? " *" : "");
  EXPECT_EQ(labels, (QStringList{"Sheet 1 *", "Sheet 2", "AMP: 1", "AMP: 2"})) << labels.join(',').toStdString();
  // Everything from the third cell on. The description is stored with <b> tags, which must not
  // appear in the headline.
  EXPECT_EQ(rows.value(1).section(QLatin1Char('|'), 2), QStringLiteral("Added sheet")) << "the headline";
  EXPECT_TRUE(pane->HasImage(QStringLiteral("CP_sheet.xpm")));
  const QStringList links = Anchors(pane->document());
  EXPECT_TRUE(links.contains(QStringLiteral("sheet:AMP.m1"))) << links.join(' ').toStdString();

  emit pane->HyperlinkClicked(QUrl(QStringLiteral("sheet:AMP.m1")));
  EXPECT_EQ(schematic->GetCurrentSheet(), cSheetID(1, QStringLiteral("AMP")));
  // If no row is marked, value(0) gives an empty string and the check fails, where an index would
  // run out of range.
  EXPECT_TRUE(TableRows(pane->document()).filter(QStringLiteral(" *")).value(0).startsWith(QStringLiteral("AMP: 1")));

  // A link to a sheet that is gone shows sheet 1; a web link does nothing here.
  emit pane->HyperlinkClicked(QUrl(QStringLiteral("sheet:.s9")));
  // The schematic has two top sheets, so 9 does not exist. Sheet 1 of the top level is taken, not
  // the module sheet that was current before.
  EXPECT_EQ(schematic->GetCurrentSheet(), cSheetID(1, QString()));
  emit pane->HyperlinkClicked(QUrl(QStringLiteral("http://example.org/x")));
  EXPECT_TRUE(web.opened.isEmpty());
}

// A preview reads the palettes and stores none: a new user's first look at a sheet,
// a board, a device set, a footprint or a symbol leaves the editors their own
// defaults, a white schematic and a black board.
TEST_F(PanelDesignPreviews, PreviewsOfANewUserStoreNoPaletteAndShowTheEditorsDefaults)
{
  // The checks at the end ask whether the entries exist, so both have to be absent at the start;
  // null is given here and not an empty text.
  const cScopedSetting schematic{"Sch.Palette", nullptr};
  const cScopedSetting board{"Brd.Palette", nullptr};
  auto* block = FileItem<cPanelTreeFileDbl>("commands/data/pastefile/block.dbl", QStringLiteral("block.dbl"));
  ASSERT_NE(block, nullptr);
  block->Display();
  cPanelDisplay* pane = cPanelDisplay::Instance();
  auto image = [pane](const char* name) {
    return pane->loadResource(QTextDocument::ImageResource, QUrl(QLatin1String(name))).value<QPixmap>().toImage();
  };
  const QImage sheet = image("CP_sheet.xpm");
  const QImage layout = image("CP_board.xpm");
  ASSERT_FALSE(sheet.isNull());
  ASSERT_FALSE(layout.isNull());
  // The background is what most of a picture shows.
  const auto lightShare = [](const QImage& picture) {
    // Counts the pixels with a grey value above 200, from a range of 0 to 255, and divides by the
    // picture's area. A picture of 100 by 50 with 4000 light pixels gives 0.8. The pictures were
    // asserted not to be null before, so the area is not zero.
    int light = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        light += qGray(picture.pixel(x, y)) > 200 ? 1 : 0;
    return double(light) / (picture.width() * picture.height());
  };
  EXPECT_GT(lightShare(sheet), 0.5) << "the schematic's default background is white";
  EXPECT_LT(lightShare(layout), 0.5) << "the board's is black";

  cPanelTreeFileLbr* library = Listed(QStringLiteral("parts.lbr"), Library(true));
  ASSERT_NE(library, nullptr);
  // The block has covered the sheet and the board; these three go through the previews of a device
  // set, a footprint and a symbol.
  const struct {
    const char* group;  // null: a child of the library itself
    const char* name;
  } objects[] = {{nullptr, "R"}, {"Footprints", "TO92"}, {"Symbols", "R"}};
  for (const auto& o : objects) {
    QTreeWidgetItem* parent = o.group ? ChildNamed(library, QLatin1String(o.group)) : library;
    auto* item = dynamic_cast<cPanelTreeBase*>(ChildNamed(parent, QLatin1String(o.name)));
    ASSERT_NE(item, nullptr) << o.name;
    item->Display();
  }
  EXPECT_FALSE(pane->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("CP_device.xpm")))
                   .value<QPixmap>()
                   .isNull());
  // Asked after all the previews, since a single one that stored a palette would be enough to
  // change what the editors start with.
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Sch.Palette")));
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Brd.Palette")));
}

TEST_F(PanelDesignPreviews, ADesignBlockWithBothDrawingsShowsThemSideBySideAtHalfWidth)
{
  auto* block = FileItem<cPanelTreeFileDbl>("commands/data/pastefile/block.dbl", QStringLiteral("block.dbl"));
  ASSERT_NE(block, nullptr);
  block->Display();
  cPanelDisplay* pane = cPanelDisplay::Instance();
  ASSERT_TRUE(pane->HasImage(QStringLiteral("CP_board.xpm")));
  ASSERT_TRUE(pane->HasImage(QStringLiteral("CP_sheet.xpm")));
  // Taken before the next Display(), which puts another picture under the same name. The pixmap is
  // a value of its own and keeps the first one.
  const QPixmap half =
      pane->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("CP_board.xpm"))).value<QPixmap>();
  auto* only = FileItem<cPanelTreeFileDbl>("commands/data/pastefile/board-only.dbl", QStringLiteral("board.dbl"));
  ASSERT_NE(only, nullptr);
  only->Display();
  const QPixmap whole =
      pane->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("CP_board.xpm"))).value<QPixmap>();
  // Three quarters leaves room for margins between the pictures and still tells half from whole:
  // with a whole width of 600 the bound is 450, so 300 passes and 600 does not.
  EXPECT_LT(half.width(), whole.width() * 3 / 4) << half.width() << " " << whole.width();
  EXPECT_TRUE(pane->toPlainText().contains(QStringLiteral("Size: ")));
}

// Uses the panel's own tree, because the picture is taken of the whole window.
TEST_F(PanelLibraryContents, ScreenshotOfADeviceSetWithItsList)
{
  panel->resize(1100, 700);
  panel->show();
  cPanelTree* panelTree = panel->GetMain()->GetTree();
  const QString folder = Path(QStringLiteral("shots"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/parts.lbr"), Library(true)));
  auto* entry = new cPanelTreeDir(panelTree, QStringLiteral("Shots"), folder, QString(), QStringLiteral("*.lbr"), 'Z',
                                  false);
  entry->setExpanded(true);
  auto* library = dynamic_cast<cPanelTreeFileLbr*>(ChildNamed(entry, QStringLiteral("parts.lbr")));
  ASSERT_NE(library, nullptr);
  library->setExpanded(true);
  panel->GetMain()->HideStartPage();
  auto* device = dynamic_cast<cPanelTreeBase*>(ChildNamed(library, QStringLiteral("R")));
  panelTree->setCurrentItem(device);
  // Lets the window finish its layout before the device is displayed again, so the pictures are
  // made for the size the pane really has. The second round below carries out the painting before
  // the screenshot is taken.
  QApplication::processEvents();
  device->Display();
  QApplication::processEvents();
  const QImage shot = SaveScreenshot(panel, QStringLiteral("panel_device_set"));
  // A low bound on purpose: it notices an empty window but does not depend on fonts or on the
  // exact drawing.
  EXPECT_GT(CountInk(shot), 1000);
  EXPECT_FALSE(cPanelDisplayList::Instance()->isHidden());
}


// A small picture of one colour, encoded in memory. PNG keeps colours exactly, so a test can
// compare a single pixel of the shown thumbnail with the colour it put in. The buffer has to be
// open for writing before the image is saved into it.
QByteArray PngBytes(QColor colour)
{
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Adds a library service that answers to the fixture above, whose own addresses lead nowhere. As a
// member of the derived class the fake is built after those settings and destroyed before them.
// The tests select items in the tree, let the event loop run, and then compare the pane, the
// status bar and the number of requests.
class PanelThumbnails : public PanelLibraryContents {
protected:
  void SetUp() override
  {
    PanelLibraryContents::SetUp();
    library = Listed(QStringLiteral("parts.lbr"), Library(true));
    ASSERT_NE(library, nullptr);
    QTreeWidgetItem* group = ChildNamed(library, QStringLiteral("3D Packages"));
    body = dynamic_cast<cPanelTreeObjectPackage3d*>(ChildNamed(group, QStringLiteral("TO92-BODY")));
    leads = dynamic_cast<cPanelTreeObjectPackage3d*>(ChildNamed(group, QStringLiteral("TO92-LEADS")));
    // A fatal failure in SetUp keeps the test body from running, so the tests use library, body
    // and leads without checking them again.
    ASSERT_TRUE(body && leads);
  }
  void TearDown() override
  {
    // The manager is shared and outlives the test. Its downloads are stopped before the base class
    // clears the tree, so that no answer arrives for items that are gone.
    cAssetThumbnailManager::Instance()->CancelAll();
    PanelLibraryContents::TearDown();
  }
  // The tree shows the item it makes current.
  void Select(cPanelTreeBase* item)
  {
    tree.setCurrentItem(item);
    ASSERT_EQ(tree.currentItem(), item);
  }
  // Counts from the start of the test and never goes back, so "still 1" after a second step means
  // that this step asked for nothing.
  int Requests() const { return fake.CountRequests(QStringLiteral("/content/packages/")); }
  static QString Status() { return cControlPanel::Existing()->statusBar()->currentMessage(); }
  // Gives a null pixmap if the pane holds no picture of that name, which the tests use to see that
  // a thumbnail was dropped.
  static QPixmap Stored(cAbsPanelDisplay* pane, const char* name)
  {
    return pane->loadResource(QTextDocument::ImageResource, QUrl(QLatin1String(name))).value<QPixmap>();
  }

  tLibraryServiceFake fake;
  cPanelTreeFileLbr* library = nullptr;
  cPanelTreeObjectPackage3d* body = nullptr;
  cPanelTreeObjectPackage3d* leads = nullptr;
};

TEST_F(PanelThumbnails, AModelShowsItsDownloadedThumbnailAndOtherKindsAskForNone)
{
  // The service has a thumbnail for both packages, so a missing picture for the generated one
  // shows that none was asked for and not that none was available.
  fake.SetThumbnail(QStringLiteral("501"), PngBytes(Qt::red));
  fake.SetThumbnail(QStringLiteral("502"), PngBytes(Qt::blue));
  cPanelDisplay* pane = cPanelDisplay::Instance();
  Select(leads);
  EXPECT_TRUE(pane->toPlainText().contains(QStringLiteral("Bent leads")));
  EXPECT_TRUE(pane->toPlainText().contains(QStringLiteral("TO92-LEADS (Version 3)"))) << pane->toPlainText().toStdString();
  // That something does not happen can only be seen by waiting: the event loop runs for a while,
  // so that a request, had one been started, would reach the fake and be counted.
  RunPast(200);
  EXPECT_EQ(Requests(), 0) << "only models have thumbnails";
  EXPECT_TRUE(Stored(pane, "CP_package3d.xpm").isNull());

  Select(body);
  ASSERT_TRUE(ProcessEventsUntil([&] { return Status() == QStringLiteral("Thumbnail downloaded."); }));
  EXPECT_EQ(Requests(), 1);
  const QPixmap shown = Stored(pane, "CP_package3d.xpm");
  ASSERT_FALSE(shown.isNull());
  // Any point inside the picture of 24 by 16 would do, as it has one colour; red also tells it
  // from the blue one of package 502.
  EXPECT_EQ(shown.toImage().pixelColor(3, 3), QColor(Qt::red));
  // Another package shows no earlier thumbnail.
  Select(leads);
  EXPECT_TRUE(Stored(pane, "CP_package3d.xpm").isNull());
}

// The order is what matters: the request has to be at the service before another item is selected,
// and the answer must come after that. Holding the answer makes this certain, where timing alone
// would not.
TEST_F(PanelThumbnails, AnAnswerForAnItemNoLongerShownLeavesThePaneAlone)
{
  fake.SetThumbnail(QStringLiteral("501"), PngBytes(Qt::red));
  fake.HoldAll(true);
  cPanelDisplay* pane = cPanelDisplay::Instance();
  Select(body);
  ASSERT_TRUE(ProcessEventsUntil([&] { return fake.HeldCount() == 1; }));
  auto* device = dynamic_cast<cPanelTreeBase*>(ChildNamed(library, QStringLiteral("R")));
  Select(device);
  // Taken after the device is shown and before the answer is let go, so any difference found later
  // comes from the answer.
  const QString deviceView = pane->toHtml();
  const QString status = Status();
  fake.Release();
  RunPast(300);
  EXPECT_EQ(pane->toHtml(), deviceView);
  EXPECT_EQ(Status(), status);
  // Checked separately because the HTML contains only the names of pictures; a changed picture
  // would not show up in the comparison above.
  EXPECT_TRUE(Stored(pane, "CP_package3d.xpm").isNull());
}

TEST_F(PanelThumbnails, ProgressOfAnUnknownSizeSaysSo)
{
  const struct {
    int percent;
    const char* text;
  } cases[] = {{-1, "Unknown progress"}, {0, "0%"}, {55, "55%"}, {100, "100%"}};
  for (const auto& c : cases)
    EXPECT_EQ(ThumbnailProgressText(c.percent), QLatin1String(c.text));
  Select(body);
  // Selecting the model has started a real download. It is stopped so that its own messages cannot
  // replace those caused by the signals sent by hand below.
  cAssetThumbnailManager::Instance()->CancelAll();
  emit cAssetThumbnailManager::Instance()->DownloadProgress(-1, body->GetUrn());
  EXPECT_EQ(Status(), QStringLiteral("Downloading Thumbnail... (Unknown progress)"));
  // Another package's progress is not this item's.
  emit cAssetThumbnailManager::Instance()->DownloadProgress(50, leads->GetUrn());
  // The message must still be the old one. Had the 50 been taken, it would read "50%" although the
  // item shown is another package.
  EXPECT_EQ(Status(), QStringLiteral("Downloading Thumbnail... (Unknown progress)"));
}

// The thumbnail of a device view is kept with the library item, not with the device. It belongs to
// the 3D package of the marked row, so it has to survive a redisplay of the same row and go away
// when another row is chosen.
TEST_F(PanelThumbnails, TheDeviceViewShowsTheThumbnailOfItsChosen3dPackageAndDropsItForAnother)
{
  fake.SetThumbnail(QStringLiteral("501"), PngBytes(Qt::green));
  cPanelDisplay* pane = cPanelDisplay::Instance();
  auto* device = dynamic_cast<cPanelTreeBase*>(ChildNamed(library, QStringLiteral("Q")));
  Select(device);
  // Waits for the picture itself; selecting Q marks the row of TO92-BODY, which is a model and
  // therefore leads to a request.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !library->GetThumbnail().isNull(); }));
  EXPECT_EQ(Stored(pane, "CP_package3d.xpm").toImage().pixelColor(2, 2), QColor(Qt::green));
  EXPECT_EQ(Requests(), 1);
  // A redisplay (the pane was resized) keeps it without asking again.
  emit pane->Resized();
  RunPast(100);
  EXPECT_FALSE(library->GetThumbnail().isNull());
  EXPECT_EQ(Requests(), 1);
  // The row of the generated 3D package has no thumbnail to show.
  emit cPanelDisplayList::Instance()->HyperlinkClicked(QUrl(QStringLiteral("device:Q:Q:TO92-LEADS")));
  // Must be empty as soon as the link has been handled, without waiting, or the picture of
  // TO92-BODY would stand beside the data of TO92-LEADS.
  EXPECT_TRUE(library->GetThumbnail().isNull());
  EXPECT_FALSE(pane->toPlainText().contains(QStringLiteral("Plastic body")));
  RunPast(100);
  EXPECT_EQ(Requests(), 1);
}

// The download succeeds but its bytes cannot be read as a picture, so the library still has no
// thumbnail afterwards. If having none were reason enough to ask, the redisplay after each answer
// would send the next request, without end.
TEST_F(PanelThumbnails, AThumbnailThatIsNoPictureIsNotAskedForAgainAndAgain)
{
  fake.SetThumbnail(QStringLiteral("501"), "not a picture");
  auto* device = dynamic_cast<cPanelTreeBase*>(ChildNamed(library, QStringLiteral("Q")));
  Select(device);
  // Both conditions are needed: the request is counted before its answer has been dealt with, and
  // the wait below has to start after that.
  ASSERT_TRUE(ProcessEventsUntil([&] { return Requests() == 1 && Status().contains(QStringLiteral("Done")); }));
  RunPast(300);
  EXPECT_EQ(Requests(), 1);
}

}  // namespace PanelObjectsTest

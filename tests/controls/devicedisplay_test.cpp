// The device-set panel of the library editor: its variant tree, the description and
// technology table it writes into the text browser, and the command texts its
// controls send; only the deletion of variants is done by the panel itself.
#include "u_ctrl/devicedisplay.h"

#include "../application/window_cleanup.h"
#include "controls/iconset.h"
#include "control_windows.h"
#include "editor/assetpreviewwidget.h"
#include "editor/editorwindow.h"
#include "editor/editorwindowcore.h"
#include "editor/objectviewer.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "screenshot.h"
#include "settings.h"
#include "u_ctrl/textbrowser.h"
#include "url_catcher.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A library of one device set R: variant A (two 3D packages) and B on R0805, the
// variant with the empty name (one 3D package) and C on TO92 without connects.
class DeviceDisplay : public ::testing::Test {
protected:
  // The tests fill the panel themselves through Show, so the state before the first filling can be
  // checked as well. A failed ASSERT here leaves SetUp and keeps the test body from running, so
  // the bodies may use the pointers unchecked.
  void SetUp() override
  {
    drawing.reset(LoadDrawingFile(QStringLiteral(KELVO_TEST_DATA_DIR "/controls/data/deviceset.lbr"),
                                  cFileLocation(), false, true));
    ASSERT_NE(drawing, nullptr);
    deviceSet = drawing->GetLibrary()->FindDeviceSet(QStringLiteral("R"));
    ASSERT_NE(deviceSet, nullptr);
    auto* layout = new QHBoxLayout(&frame);
    browser = new cTextBrowser(&frame);
    // The panel gets the browser as its place for the description; the browser must therefore
    // exist first. Both are children of the frame, which deletes them, so the fixture holds plain
    // pointers.
    panel = new cDeviceDisplay(browser, &frame);
    layout->addWidget(panel);
    layout->addWidget(browser);
    frame.resize(900, 420);
    // Command texts are only recorded here, not run: after a click the model is unchanged unless
    // the panel itself changes it. Tests that need the effect of a command must set it by hand.
    QObject::connect(panel, &cDeviceDisplay::Command, [this](const QString& text) { sent << text; });
  }
  // Fills the panel as if the drawing had remembered this variant. The name has to be in the
  // drawing settings before the slot is called, because the panel chooses its current variant from
  // there; without an argument the name is empty, which is itself the name of a variant.
  void Show(const QString& remembered = QString())
  {
    deviceSet->GetDrawingSettings()->currentDeviceName = remembered;
    panel->SlotDeviceChanged(deviceSet, true);
  }
  QTreeWidget* Tree() const { return panel->GetVariantTree(); }
  // The top-level item of the variant column text.
  QTreeWidgetItem* Item(const QString& variant) const
  {
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
      if (Tree()->topLevelItem(i)->text(2) == variant)
        return Tree()->topLevelItem(i);
    return nullptr;
  }
  // One line of text for the whole tree, so that order, state icons and children are compared at
  // once. Variant A gives "R0805|A|Ok [CHIP-HIGH] [CHIP-LOW 3d]": package from column 0, variant
  // from column 2, state from the icon in column 3, then each child, with "3d" where its column 1
  // has an icon.
  static QString Rows(const QTreeWidget* tree)
  {
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = tree->topLevelItem(i);
      // QIcon has no comparison operator; equal cache keys mean that both are copies of the same
      // icon. An icon that is neither of the two shows as "?" and fails the comparison with a
      // readable text.
      QString row = item->text(0) + QLatin1Char('|') + item->text(2) + QLatin1Char('|') +
                    (item->icon(3).cacheKey() == SvgIcons::Ok.cacheKey()        ? QStringLiteral("Ok")
                     : item->icon(3).cacheKey() == SvgIcons::Warning.cacheKey() ? QStringLiteral("Warning")
                                                                                : QStringLiteral("?"));
      for (int c = 0; c < item->childCount(); ++c)
        row += QStringLiteral(" [%1%2]")
                 .arg(item->child(c)->text(0), item->child(c)->icon(1).isNull() ? QString() : QStringLiteral(" 3d"));
      rows << row;
    }
    return rows.join(QStringLiteral(", "));
  }

  // Members are built in this order, so the icons are loaded before SetUp creates the panel that
  // shows them.
  ControlWindows::tIcons icons;
  cMessageAnswers answers;
  // Declared before the frame and so destroyed after it: the panel never outlives the device set
  // that it displays.
  std::unique_ptr<oDrawing> drawing;
  // Belongs to the library of the drawing and is not deleted here.
  oDeviceSet* deviceSet = nullptr;
  QWidget frame;
  cTextBrowser* browser = nullptr;
  cDeviceDisplay* panel = nullptr;
  QStringList sent;
};

TEST_F(DeviceDisplay, TheTreeListsVariantsByPackageWithTheirThreeDPackagesAndState)
{
  // The frame is not shown in this test, so isVisible() would be false for the children in any
  // case. isHidden() tells whether the widget itself was hidden, which is what the panel controls.
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_TRUE(panel->isHidden());
  EXPECT_TRUE(browser->isHidden());
  Show(QStringLiteral("B"));
  // Rows are sorted by package and then by variant, the empty name coming before C. Both variants
  // on TO92 carry the warning, as neither has connects.
  EXPECT_EQ(Rows(Tree()), QStringLiteral("R0805|A|Ok [CHIP-HIGH] [CHIP-LOW 3d], R0805|B|Ok, TO92|''|Warning, "
                                         "TO92|C|Warning"));
  EXPECT_EQ(Tree()->currentItem(), Item(QStringLiteral("B")));
  EXPECT_TRUE(sent.isEmpty()) << "filling the panel sends nothing";
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_FALSE(panel->isHidden());
  EXPECT_FALSE(browser->isHidden());
  EXPECT_EQ(panel->GetPrefixLabel()->text(), QStringLiteral("R"));
  EXPECT_TRUE(panel->GetValueOnButton()->isChecked());
  EXPECT_EQ(panel->GetPackageViewer()->GetObject(), drawing->GetLibrary()->FindPackage(QStringLiteral("R0805")));
  // A remembered variant that does not exist: the first in package order is taken
  // and remembered.
  Show(QStringLiteral("GONE"));
  // A stands first because R0805 sorts before TO92, and A before B within that package.
  EXPECT_EQ(Tree()->currentItem(), Item(QStringLiteral("A")));
  EXPECT_EQ(deviceSet->GetDrawingSettings()->currentDeviceName, QStringLiteral("A"));
  // A variant without package is listed nowhere but stays the current one.
  Show(QStringLiteral("X"));
  EXPECT_EQ(Tree()->currentItem(), nullptr);
  // Unlike GONE, X does exist in the set, so the remembered name is not replaced although no row
  // can be selected for it.
  EXPECT_EQ(deviceSet->GetDrawingSettings()->currentDeviceName, QStringLiteral("X"));
  EXPECT_EQ(panel->GetPackageViewer()->GetObject(), nullptr);
  // Another kind of object hides the panel and shows its description alone.
  panel->SlotDeviceChanged(drawing->GetLibrary()->FindPackage(QStringLiteral("TO92")), false);
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_TRUE(browser->isHidden());
}

// A change of the current item is what sends the command; no click is needed. For a 3D child the
// command names the variant above it, while the thumbnail follows the child.
TEST_F(DeviceDisplay, PickingAVariantOrAThreeDChildSendsPackage)
{
  Show(QStringLiteral("B"));
  Tree()->setCurrentItem(Item(QStringLiteral("''")));
  // The tree shows the empty name as two quotes, and that text is quoted for the command: each of
  // its quotes is doubled, which makes four, and the enclosing pair makes six. The plain name A
  // becomes 'A' in the same way.
  EXPECT_EQ(sent, QStringList({"Package '''''';"}));
  EXPECT_EQ(panel->GetThumbnailViewer()->GetAddress(), QStringLiteral("urn:velm.kelvo:package:603/1"));
  // The window answers the command by showing the device set again: the tree and the
  // pick stay.
  deviceSet->GetDrawingSettings()->currentDeviceName = QString();
  // The recorded command was not run, so the name it would have set, the empty one, is put into
  // the settings by hand before the set is shown again.
  panel->SlotDeviceChanged(deviceSet, true);
  EXPECT_EQ(Tree()->currentItem(), Item(QStringLiteral("''")));
  sent.clear();
  QTreeWidgetItem* high = Item(QStringLiteral("A"))->child(0);
  ASSERT_EQ(high->text(0), QStringLiteral("CHIP-HIGH"));
  Tree()->setCurrentItem(high);
  EXPECT_EQ(sent, QStringList({"Package 'A';"}));
  // The address differs from the one of the variant picked before, which shows that the thumbnail
  // was changed along with the pick.
  EXPECT_EQ(panel->GetThumbnailViewer()->GetAddress(), QStringLiteral("urn:velm.kelvo:package:602/1"));
}

// MakeDescriptionHtml is static, so its result is compared as a whole without filling the panel.
// The description goes in as the HTML it is, whereas attribute values are escaped: the value <1W
// arrives as &lt;1W.
TEST_F(DeviceDisplay, TheDescriptionHtmlHoldsTheTechnologyTable)
{
  const QString description =
    QStringLiteral("A <b>resistor</b>, see <a href=\"http://127.0.0.1:1/r.html\">the data sheet</a>");
  const QString head =
    QStringLiteral("<table width=100%><tr><td><a href=\"DD_CMD Description\"><b>Description</b></a><p>") + description +
    QStringLiteral("</td><td align=right><table bgcolor=#EEEEEE border=1 cellspacing=0 cellpadding=1>");
  const QString tail = QStringLiteral("</table></td></tr></table>");
  // Without attributes the heading spans one column and each row holds just the full name. Variant
  // A has three attributes, so the heading spans three and a row of their names follows. POWER2
  // comes before POWER10, which a plain text comparison would turn round. A technology that lacks
  // a value keeps an empty cell, so that the columns stay aligned.
  struct tCase {
    const char* variant;
    QString rows;
  } cases[] = {
    {"", "<tr><th bgcolor=#D0D0D0 align=left><a href=\"DD_CMD Technology\">Technologies</a></th>"
         "<th bgcolor=#D0D0D0 colspan=1 align=left><a href=\"DD_CMD Attribute\">Attributes</a></th></tr>"
         "<tr><td>R</td></tr>"},
    {"A", "<tr><th bgcolor=#D0D0D0 align=left><a href=\"DD_CMD Technology\">Technologies</a></th>"
          "<th bgcolor=#D0D0D0 colspan=3 align=left><a href=\"DD_CMD Attribute\">Attributes</a></th></tr>"
          "<tr><td></td><td>POWER2</td><td>POWER10</td><td>TOL</td></tr>"
          "<tr><td>RA</td><td>0.1W</td><td>&lt;1W</td><td>5%</td></tr>"
          "<tr><td>RHPA</td><td>0.25W</td><td></td><td></td></tr>"
          "<tr><td>RLPA</td><td></td><td></td><td>1%</td></tr>"},
  };
  for (const tCase& c : cases) {
    const oDevice* variant = deviceSet->FindDevice(QLatin1String(c.variant));
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(cDeviceDisplay::MakeDescriptionHtml(deviceSet, variant), head + c.rows + tail) << c.variant;
  }
  // Without a variant the table stays in place but has no rows; without an object there is no text
  // at all.
  EXPECT_EQ(cDeviceDisplay::MakeDescriptionHtml(deviceSet, nullptr), head + tail);
  EXPECT_EQ(cDeviceDisplay::MakeDescriptionHtml(nullptr, nullptr), QString());
  // Without a description the red hint stands after the link and tells the click that
  // opens the dialog, with a link of its own.
  const oAny* package = drawing->GetLibrary()->FindPackage(QStringLiteral("TO92"));
  EXPECT_EQ(cDeviceDisplay::MakeDescriptionHtml(package, nullptr),
            QStringLiteral("<a href=\"DD_CMD Description\"><b>Description</b></a><p><b><font color=red>No description "
                           "yet: click <a href=\"DD_CMD Description\">Description</a> to enter one.</font></b>"));
}

TEST_F(DeviceDisplay, LinksSendTheirCommandOrOpenOnTheDesktopAndTheDescriptionStays)
{
  tUrlCatcher desktop;
  // The text must be laid out in a visible browser before the position of the link can be asked
  // for below.
  frame.show();
  Show(QStringLiteral("A"));
  struct tCase {
    const char* link;
    QStringList commands;
  } cases[] = {
    {"DD_CMD%20Technology", {"Technology"}},
    {"DD_CMD%20Attribute", {"Attribute"}},
    {"DD_CMD%20Description", {"Description"}},
    {"DD_CMD%20Edit", {}},
    {"dd_cmd%20Technology", {}},
  };
  // The slot is called directly with the encoded space. Just the three commands that the panel's
  // own links use pass through; another command, or the prefix in lower case, sends nothing.
  for (const tCase& c : cases) {
    sent.clear();
    panel->SlotAnchorClicked(QUrl(QLatin1String(c.link)));
    EXPECT_EQ(sent, c.commands) << c.link;
  }
  // A click on the data sheet link: the desktop opens it, the browser keeps the panel's
  // text.
  const QString before = browser->toPlainText();
  const QTextCursor link = browser->document()->find(QStringLiteral("the data sheet"));
  ASSERT_FALSE(link.isNull());
  QTextCursor inside(browser->document());
  // Two characters into the match, so that the point lies within the link and not on its edge,
  // where the neighbouring text might be hit.
  inside.setPosition(link.selectionStart() + 2);
  // cursorRect() answers in coordinates of the viewport, which is why the events go to the
  // viewport and not to the browser itself.
  const QPoint point = browser->cursorRect(inside).center();
  QMouseEvent press(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The link is followed on release, so both events are needed. The button is no longer held at
  // that moment, hence NoButton as the state.
  QMouseEvent release(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(browser->viewport(), &press);
  QApplication::sendEvent(browser->viewport(), &release);
  EXPECT_EQ(desktop.opened, QList<QUrl>({QUrl(QStringLiteral("http://127.0.0.1:1/r.html"))}));
  // A QTextBrowser left to its defaults would load the target in place of its text.
  EXPECT_EQ(browser->toPlainText(), before);
  SaveScreenshot(&frame, QStringLiteral("devicedisplay_panel"));
}

// Menu entries are found by their text, so a renamed entry fails with its name. Two of them build
// their command from the current variant: "Package @A" from its name and "edit R0805.fpt;" from
// its package.
TEST_F(DeviceDisplay, ButtonsAndMenusSendTheirCommandTexts)
{
  Show(QStringLiteral("A"));
  struct tCase {
    const char* entry;
    QStringList commands;
  } cases[] = {
    {"Connect", {"Connect"}},
    {"Add local package", {"Package"}},
    {"Technologies", {"Technology"}},
    {"Replace Package", {"Package @A"}},
    {"Edit Footprint", {"edit R0805.fpt;"}},
  };
  for (const tCase& c : cases) {
    sent.clear();
    // The caller owns the menu, and each round gets a new one.
    const std::unique_ptr<QMenu> menu(panel->MakeVariantContextMenu());
    ASSERT_NE(menu, nullptr);
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == QLatin1String(c.entry))
        chosen = action;
    ASSERT_NE(chosen, nullptr) << c.entry;
    chosen->trigger();
    EXPECT_EQ(sent, c.commands) << c.entry;
  }
  sent.clear();
  // The set starts with Value On, so Off is clicked first and both clicks change the state.
  panel->GetValueOffButton()->click();
  panel->GetValueOnButton()->click();
  panel->SlotPrefix();
  panel->SlotDescription();
  EXPECT_EQ(sent, QStringList({"Value Off;", "Value On;", "Prefix", "Description"}));
  // A 3D child offers no menu.
  Tree()->setCurrentItem(Item(QStringLiteral("A"))->child(0));
  // ClearAndSelect makes the child the sole selected item, so that no variant is left for the menu
  // to act on.
  Tree()->setCurrentItem(Item(QStringLiteral("A"))->child(0), 0, QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(panel->MakeVariantContextMenu(), nullptr);
}

TEST_F(DeviceDisplay, DeletingOneAsksNothingSeveralAskOnceInOneUndoStep)
{
  Show(QStringLiteral("A"));
  Tree()->setCurrentItem(Item(QStringLiteral("''")), 0, QItemSelectionModel::ClearAndSelect);
  panel->SlotDelPackageVariant();
  EXPECT_TRUE(answers.Messages().isEmpty());
  EXPECT_EQ(deviceSet->FindDevice(QString()), nullptr);
  // The panel refreshed its tree by itself; nothing here showed the set again.
  EXPECT_EQ(Rows(Tree()), QStringLiteral("R0805|A|Ok [CHIP-HIGH] [CHIP-LOW 3d], R0805|B|Ok, TO92|C|Warning"));

  Tree()->clearSelection();
  // The names in the question follow from the rows selected here. With several selected, the menu
  // shrinks to the single entry that applies to all of them.
  for (const char* name : {"A", "B", "C"})
    Item(QLatin1String(name))->setSelected(true);
  const std::unique_ptr<QMenu> menu(panel->MakeVariantContextMenu());
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Delete All"));
  // The answer has to be waiting before the action is triggered, because the question is asked
  // inside that call.
  answers.Answer(mbNo);
  menu->actions().first()->trigger();
  ASSERT_EQ(answers.Texts(), QStringList({"Delete packages variants (A, B, C)?"}));
  EXPECT_NE(deviceSet->FindDevice(QStringLiteral("B")), nullptr) << "No deletes nothing";
  answers.Clear();
  answers.Answer(mbYes);
  // After No the selection is still there, so the same action asks the same question again.
  menu->actions().first()->trigger();
  EXPECT_EQ(answers.Texts(), QStringList({"Delete packages variants (A, B, C)?"}));
  for (const char* name : {"A", "B", "C"})
    EXPECT_EQ(deviceSet->FindDevice(QLatin1String(name)), nullptr) << name;
}

// The pane in a library window: what its controls send runs as commands, and the pane
// shows what they changed.
class DeviceDisplayInWindow : public ::testing::Test {
protected:
  // The library is copied into a temporary folder, so that the edits cannot reach the test data.
  // The EDIT command makes R the edited object, which fills the window's own panel.
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("parts.lbr"));
    ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/controls/data/deviceset.lbr"))));
    window = OpenFileEditorWindow(path);
    ASSERT_NE(window, nullptr);
    TypeCommandLine(window, QStringLiteral("EDIT R.dev;"));
    panel = window->GetCore()->GetDeviceDisplay();
    deviceSet = window->GetDrawing()->GetLibrary()->FindDeviceSet(QStringLiteral("R"));
    ASSERT_NE(deviceSet, nullptr);
  }
  // Closing happens here and not in the destructor, while the folder and the message answers still
  // exist.
  void TearDown() override { CloseEditorWindowsAndPanel(); }
  QTreeWidgetItem* Item(const QString& variant) const
  {
    QTreeWidget* tree = panel->GetVariantTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (tree->topLevelItem(i)->text(2) == variant)
        return tree->topLevelItem(i);
    return nullptr;
  }

  ControlWindows::tIcons icons;
  cMessageAnswers answers;
  QTemporaryDir folder;
  cEditorWindow* window = nullptr;
  cDeviceDisplay* panel = nullptr;
  oDeviceSet* deviceSet = nullptr;
};

TEST_F(DeviceDisplayInWindow, TheDeviceSetIsEditedFromItsPanelByCommandText)
{
  ASSERT_TRUE(panel->isEnabled());
  EXPECT_TRUE(panel->GetValueOnButton()->isChecked());
  panel->GetValueOffButton()->click();
  // The click only sends the text; the window runs it while events are processed. Without this
  // call the model would be checked too early.
  window->ProcessEvents();
  EXPECT_FALSE(deviceSet->GetUserValue());
  EXPECT_TRUE(panel->GetValueOffButton()->isChecked());
  panel->GetVariantTree()->setCurrentItem(Item(QStringLiteral("B")));
  window->ProcessEvents();
  EXPECT_EQ(window->GetDrawing()->GetSettings().currentDeviceName, QStringLiteral("B"));
  EXPECT_EQ(panel->GetVariantTree()->currentItem(), Item(QStringLiteral("B")));
  // Commands from elsewhere show in the pane as well.
  TypeCommandLine(window, QStringLiteral("VALUE ON;"));
  EXPECT_TRUE(panel->GetValueOnButton()->isChecked());
  TypeCommandLine(window, QStringLiteral("PREFIX IC;"));
  EXPECT_EQ(panel->GetPrefixLabel()->text(), QStringLiteral("IC"));

  panel->GetVariantTree()->clearSelection();
  for (const char* name : {"A", "B", "C"})
    Item(QLatin1String(name))->setSelected(true);
  answers.Answer(mbYes);
  panel->SlotDelPackageVariant();
  // Four variants were listed and three deleted, so the one with the empty name remains.
  EXPECT_EQ(panel->GetVariantTree()->topLevelItemCount(), 1);
  // One step brings all three back.
  TypeCommandLine(window, QStringLiteral("UNDO;"));
  for (const char* name : {"A", "B", "C"})
    EXPECT_NE(deviceSet->FindDevice(QLatin1String(name)), nullptr) << name;
  // Messages of other kinds may be in the list too, so only the delete questions are counted.
  EXPECT_TRUE(answers.Texts().filter(QStringLiteral("Delete packages")).size() == 1) << answers.Texts().join('\n').toStdString();
  // The edited device set removed: the pane lets go of it.
  answers.Answer(mbYes);
  TypeCommandLine(window, QStringLiteral("REMOVE R.dev;"));
  // From here on the fixture's deviceSet pointer must not be used, as the set has left the
  // library.
  ASSERT_EQ(window->GetDrawing()->GetLibrary()->FindDeviceSet(QStringLiteral("R")), nullptr);
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_TRUE(panel->isHidden());
}

} // namespace


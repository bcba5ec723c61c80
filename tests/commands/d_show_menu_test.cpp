// SHOW in a schematic: names the edited sheet does not hold go to the match list, with
// the sheet (or module and sheet) each is on, a group spread over sheets with one entry
// per sheet, and a name found nowhere on its own; choosing an entry goes to its sheet
// centred on the object.
#include "commands/d_show.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include "dialog_driver.h"
#include "placing_window.h"
#include "screenshot.h"
#include "std_streams.h"

#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace ShowMenuTest {

// Three sheets: net A on the first, a group G over nets N1 (sheet 1) and N2 (sheet 2),
// the module instance X1 on sheet 2, net B only on sheet 3; module M1 has net C on its
// second sheet.
class tShowSchematic : public PlacingTest::tPlacingWindow
{
public:
  tShowSchematic() : tPlacingWindow(wkSchematic, QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/show.sch"))
  {
    window->EditSheet(cSheetID(1, QString()));
  }
  oSheet* sheet() { return drawing()->GetCurrentSheet(); }
  oSheet* Sheet(int number, const QString& module = QString())
  {
    return drawing()->GetSchematic()->GetSheetByID(cSheetID(number, module));
  }
};

// Each entry as "name|type|sheet", children after their parent with a blank in front.
QStringList Rows(const QTreeWidget* tree)
{
  QStringList rows;
  const std::function<void(const QTreeWidgetItem*, const QString&)> add = [&](const QTreeWidgetItem* item,
                                                                               const QString& indent) {
    rows << indent + item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
    for (int i = 0; i < item->childCount(); ++i)
      add(item->child(i), indent + QLatin1Char(' '));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    add(tree->topLevelItem(i), QString());
  return rows;
}

QTreeWidgetItem* FindEntry(QTreeWidget* tree, const QString& name)
{
  return tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0).value(0);
}

std::set<oAny*> Items(const oAny* object)
{
  std::set<oAny*> items;
  if (auto* container = dynamic_cast<const oContainer*>(object))
    for (oAny* item : container->GetItems())
      items.insert(item);
  return items;
}

// The wires of the named net on the sheet.
std::set<oAny*> Wires(oSheet* sheet, const QString& net)
{
  std::set<oAny*> wires;
  const std::function<void(oAny*)> walk = [&](oAny* object) {
    for (cObjectList* list : object->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
        if (child->ToWire())
          wires.insert(child);
        walk(child);
      }
  };
  walk(sheet->FindNet(net));
  return wires;
}

// The list's own lines among what went to standard error (the platform adds its own).
QString UnknownLines(const QByteArray& text)
{
  QString lines;
  for (const QString& line : QString::fromLocal8Bit(text).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("Unknown item")))
      lines += line + QLatin1Char('\n');
  return lines;
}

} // namespace ShowMenuTest

using namespace ShowMenuTest;

TEST(ShowMenu, NamesNotOnTheEditedSheetAreListedWithTheirSheets)
{
  const struct {
    const char* line;
    QStringList rows;  // empty: no list opens
    const char* stderrText;
  } cases[] = {
      {"SHOW A", {}, ""},
      {"SHOW A B", {"B|Net|3"}, ""},
      {"SHOW c", {"C|Net|M1:2"}, ""},
      {"SHOW Q", {"Q||-"}, ""},
      {"SHOW G", {"G|Group|-", " SubGroup:1||1", " SubGroup:2||2"}, ""},
      {"SHOW X1", {"X1|Unknown|2"}, "Unknown item 'X1' on sheet 2\n"},
      {"SHOW N2", {"N2|Net|2"}, ""},
      {"SHOW N*", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tShowSchematic w;
    const QString before = w.Xml();
    QStringList rows;
    std::set<oAny*> highlighted;
    cModalDriver driver;
    driver.Queue([&](QWidget* widget) {
      auto* menu = dynamic_cast<cShowMenu*>(widget);
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->windowTitle(), QStringLiteral("Show"));
      EXPECT_EQ(menu->GetDialogName(), QStringLiteral("Dialog.Show")) << "the size is remembered";
      rows = Rows(menu->GetTree());
      highlighted = Items(w.canvas().GetPseudoObject());
      ClickButton(menu, QStringLiteral("Close"));
    });
    cStderrCapture errors;
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(UnknownLines(errors.Text()), QString::fromLatin1(c.stderrText));
    EXPECT_EQ(driver.Handled(), c.rows.isEmpty() ? 0 : 1);
    EXPECT_EQ(rows, c.rows);
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join('|').toStdString();
    EXPECT_EQ(w.sheet(), w.Sheet(1)) << "closing without a choice stays on the sheet";
    EXPECT_EQ(w.Xml(), before) << "nothing in the design changes";
    if (QString::fromLatin1(c.line).startsWith(QLatin1String("SHOW A B")))
      EXPECT_EQ(highlighted, std::set<oAny*>{w.Sheet(1)->FindNet(QStringLiteral("A"))})
        << "the name found on the edited sheet is shown at once";
  }
}

TEST(ShowMenu, ChoosingAnEntryShowsItsSheetCentredOnIt)
{
  const struct {
    const char* line;
    const char* entry;
    int sheet;
    const char* module;
    const char* net;  // whose wires are shown
  } cases[] = {
      {"SHOW A B", "B", 3, "", "B"},
      {"SHOW C", "C", 2, "M1", "C"},
      {"SHOW G", "SubGroup:2", 2, "", "N2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tShowSchematic w;
    const QString before = w.Xml();
    oSheet* target = w.Sheet(c.sheet, QString::fromLatin1(c.module));
    ASSERT_NE(target, nullptr);
    oNet* net = target->FindNet(QString::fromLatin1(c.net));
    ASSERT_NE(net, nullptr);
    oSheet* current = nullptr;
    std::set<oAny*> shown;
    oAny* shownObject = nullptr;
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    cModalDriver driver;
    driver.Queue([&](QWidget* widget) {
      auto* menu = dynamic_cast<cShowMenu*>(widget);
      ASSERT_NE(menu, nullptr);
      QTreeWidgetItem* entry = FindEntry(menu->GetTree(), QString::fromLatin1(c.entry));
      ASSERT_NE(entry, nullptr);
      menu->GetTree()->setCurrentItem(entry);
      current = w.sheet();
      shownObject = w.canvas().GetPseudoObject();
      shown = Items(shownObject);
      w.canvas().GetViewArea(x1, x2, y1, y2);
      ClickButton(menu, QStringLiteral("Close"));
    });
    w.Type(QString::fromLatin1(c.line));
    ASSERT_EQ(driver.Handled(), 1);
    EXPECT_EQ(current, target);
    const std::set<oAny*> wires = Wires(target, QString::fromLatin1(c.net));
    if (shown.empty())
      EXPECT_EQ(shownObject, net);
    else
      EXPECT_EQ(shown, wires) << "a group's share of the sheet shows its members there";
    // Half the object's size and a tenth of an inch on each side, around its middle.
    const cBox box = shown.empty() ? net->GetBoundingBox() : dynamic_cast<oContainer*>(shownObject)->GetBoundingBox();
    const double cx = (double(box.left) + box.right) / 2, cy = (double(box.bottom) + box.top) / 2;
    const double wantX = (double(box.right) - box.left) / 2 + 812800;
    const double wantY = (double(box.top) - box.bottom) / 2 + 812800;
    // The canvas rounds its scale a little.
    const double tolerance = (x2 - x1) / 100.0;
    EXPECT_NEAR((double(x1) + x2) / 2, cx, tolerance);
    EXPECT_NEAR((double(y1) + y2) / 2, cy, tolerance);
    EXPECT_GE((x2 - x1) / 2.0, wantX - tolerance);
    EXPECT_GE((y2 - y1) / 2.0, wantY - tolerance);
    EXPECT_NEAR(std::min((x2 - x1) / 2.0 - wantX, (y2 - y1) / 2.0 - wantY), 0, tolerance)
      << "the view fits the object with its margin, no wider";
    EXPECT_EQ(w.sheet(), target) << "the chosen sheet stays after the list closes";
    EXPECT_EQ(w.canvas().GetPseudoObject(), nullptr) << "closing the list takes its highlight away";
    EXPECT_EQ(w.Xml(), before);
  }
}

TEST(ShowMenu, AnEntryWithoutASheetTakesTheHighlightAway)
{
  tShowSchematic w;
  oNet* b = w.Sheet(3)->FindNet(QStringLiteral("B"));
  oAny* afterB = nullptr;
  oAny* afterQ = reinterpret_cast<oAny*>(1);
  cModalDriver driver;
  driver.Queue([&](QWidget* widget) {
    auto* menu = static_cast<cShowMenu*>(widget);
    menu->GetTree()->setCurrentItem(FindEntry(menu->GetTree(), QStringLiteral("B")));
    afterB = w.canvas().GetPseudoObject();
    menu->GetTree()->setCurrentItem(FindEntry(menu->GetTree(), QStringLiteral("Q")));
    afterQ = w.canvas().GetPseudoObject();
    ClickButton(menu, QStringLiteral("Close"));
  });
  w.Type(QStringLiteral("SHOW B Q"));
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_EQ(afterB, b);
  EXPECT_EQ(afterQ, nullptr);
  EXPECT_EQ(w.sheet(), w.Sheet(3)) << "the sheet stays where the last choice went";
}

TEST(ShowMenu, Screenshot)
{
  tShowSchematic w;
  QStringList rows;
  cModalDriver driver;
  driver.Queue([&](QWidget* widget) {
    auto* menu = static_cast<cShowMenu*>(widget);
    const QTreeWidgetItem* header = menu->GetTree()->headerItem();
    EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2)}), QStringList({"Name", "Type", "Sheet"}));
    menu->GetTree()->expandAll();
    rows = Rows(menu->GetTree());
    SaveScreenshot(menu, QStringLiteral("show_menu"));
    ClickButton(menu, QStringLiteral("Close"));
  });
  w.Type(QStringLiteral("SHOW Q B G C N2"));
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_EQ(rows, QStringList({"B|Net|3", "C|Net|M1:2", "G|Group|-", " SubGroup:1||1", " SubGroup:2||2", "N2|Net|2",
                               "Q||-"}));
}

// ADDMODEL on a schematic of unmapped resistors R1 to R3, a resistor R4 whose device
// set is mapped, a part U1 of two gates, a three-pin part T1, resistors whose
// SPICEPREFIX is "r" (R5) and "Q" (R6), the ground symbol GND1 and the same symbol as
// SUPPLY1 (no GND in its name), and a frame without pins; and on a library whose sets
// RES and CHIP have the prefixes R and IC and no SPICE mapping. The dialog is driven as
// a user would; every change is checked to be undone step by step.
#include "../application/window_cleanup.h"
#include "canvas_click.h"
#include "commands/d_addspicemodel.h"
#include "commands/d_makespice.h"
#include "commands/undo.h"
#include "controls/iconset.h"
#include "dialog_driver.h"
#include "drawing_xml.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "files.h"
#include "message_answers.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_spicepinmapping.h"
#include "screenshot.h"
#include "scoped_setting.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace MakeSpiceTest {

using CommandTests::Fixture;
using CommandTests::Xml;

// Shown by Done while a row lacks a complete mapping; the dialog then stays open.
const char* const NotAllMapped = "All devices need to be mapped to a native device, model card, or SPICE model.";
// The tests expect this question for SUPPLY1 as well as for GND1, although only the latter has GND
// in its name. A test that selects one of them must queue an answer before the dialog is opened.
const char* const GroundQuestion = "Do you want to convert all parts including GND in the name to SPICE ground node 0?";
using tAction = std::function<void(cCmdMakeSpiceDialog*)>;

QString IconName(const QStandardItem* item)
{
  // A missing item and an item without an icon read the same.
  if (!item || item->icon().isNull())
    return QStringLiteral("none");
  // QIcon has no equality operator, but copies of one icon share its cache key. The comparison
  // therefore works only with the shared icons, which SetUpTestSuite has to load first.
  const qint64 key = item->icon().cacheKey();
  return key == SvgIcons::Ok.cacheKey() ? QStringLiteral("ok")
                                        : key == SvgIcons::Modified.cacheKey() ? QStringLiteral("modified")
                                                                               : QStringLiteral("other");
}

// One row as "icon|Part|Gate|type|Value|Unit|Model" (library mode: "icon|type|Model").
QString Row(cCmdMakeSpiceDialog* dialog, int row)
{
  // Schematic and library tables are told apart by their number of columns, four meaning the
  // library. The type is then in column 1 instead of 3. The loop stops before the last column,
  // which is left out of the text.
  QStandardItemModel* model = dialog->GetTableModel();
  QStringList cells{IconName(model->item(row, 0))};
  const bool library = model->columnCount() == 4;
  for (int column = 1; column < model->columnCount() - 1; ++column) {
    // The type is shown by a combo box laid over the cell, so its text is read from that widget
    // and not from the model. A question mark stands for a row without one.
    if (column == (library ? 1 : 3))
      cells << (dialog->GetTypeCombo(row) ? dialog->GetTypeCombo(row)->currentText() : QStringLiteral("?"));
    else
      cells << model->index(row, column).data().toString();
  }
  return cells.join(QLatin1Char('|'));
}

QStringList Rows(cCmdMakeSpiceDialog* dialog)
{
  QStringList rows;
  for (int row = 0; row < dialog->GetTableModel()->rowCount(); ++row)
    rows << Row(dialog, row);
  return rows;
}

QStringList Types(cCmdMakeSpiceDialog* dialog, int row)
{
  // A row without a combo box gives an empty list, which no expected list equals.
  QStringList items;
  if (QComboBox* combo = dialog->GetTypeCombo(row))
    for (int i = 0; i < combo->count(); ++i)
      items << combo->itemText(i);
  return items;
}

void ChooseType(cCmdMakeSpiceDialog* dialog, int row, const QString& text)
{
  // A failed assertion leaves only this helper, not the test that called it. setCurrentIndex
  // reports a change only when the index differs, so choosing the type already shown does nothing
  // in the dialog.
  QComboBox* combo = dialog->GetTypeCombo(row);
  ASSERT_NE(combo, nullptr);
  const int index = combo->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  combo->setCurrentIndex(index);
}

// Opens a copy of the schematic for each test and runs ADDMODEL on it with scripted dialogs. A
// test usually selects parts, queues an answer if the ground question will come, calls Run and
// checks what its action has copied out of the dialog. Run, Steps and UndoTo work on this
// schematic window unless another window is passed.
class MakeSpice : public ::testing::Test
{
protected:
  // Done once for the whole suite; IconName can tell the icons apart only after this.
  static void SetUpTestSuite() { LoadSvgIcons(GetProgramFolder()); }
  void SetUp() override
  {
    // Windows left open by an earlier test must not take part in this one.
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(models.isValid());
    // The fixture is copied into the temporary folder, so a test never works on the original.
    ASSERT_TRUE(WriteFileBytes(Path("am.sch"), ReadFileBytes(Fixture("addmodel.sch"))));
    window = OpenFileEditorWindow(Path("am.sch"));
    ASSERT_NE(window, nullptr);
  }
  // Runs before the members are destroyed, so the windows are closed while their folder and the
  // scoped settings still exist.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  QString Path(const char* name) const { return QDir::cleanPath(folder.filePath(QLatin1String(name))); }
  // The other helpers use the result without a check, so the names they get must be parts of the
  // fixture.
  oPart* Part(const char* name) { return window->GetDrawing()->GetSchematic()->FindPart(QLatin1String(name)); }
  QString Prefix(const char* name) { return Part(name)->GetAttribute(QStringLiteral("SPICEPREFIX"), false); }
  bool HasAttribute(const char* part, const char* name)
  {
    // Asks for presence, where Prefix gives only the text. A part converted to ground is expected
    // to have no SPICEPREFIX at all, and its prefix then reads as empty.
    return Part(part)->GetAllAttributes(false, nullptr).contains(QLatin1String(name));
  }
  void Select(const std::vector<const char*>& names)
  {
    oDrawing* drawing = window->GetDrawing();
    // The names replace the current selection and are not added to it. Every placed instance of a
    // part is selected, so U1 brings both its gates and fills two rows.
    drawing->ClearSelection();
    for (const char* name : names)
      for (oInstance* instance : Part(name)->GetPlacedInstances())
        drawing->SelectTree(instance);
  }
  // Runs the line; the first action gets the ADDMODEL dialog, later ones the dialogs
  // opened on top of it. Whatever stays open is closed with Escape.
  bool Run(const QString& line, const tAction& action, std::vector<std::function<void(QWidget*)>> nested = {},
           cEditorWindow* on = nullptr)
  {
    cEditorWindow* target = on ? on : window;
    cModalDriver driver;
    // The actions are queued before the line is typed, because the dialog is modal:
    // TypeCommandLine does not return until the dialog has been closed.
    driver.Queue([action](QWidget* widget) {
      auto* dialog = qobject_cast<cCmdMakeSpiceDialog*>(widget);
      if (!dialog) {
        ADD_FAILURE() << "not the ADDMODEL dialog";
        return;
      }
      action(dialog);
      // Done may have closed the dialog already. When it was refused, or the action only read
      // something, Escape cancels the dialog so that the typed line can end.
      if (dialog->isVisible())
        PressKey(dialog, Qt::Key_Escape);
    });
    for (auto& next : nested)
      driver.Queue(next);
    // Drops the texts recorded so far. Tests queue their answers before calling Run, so those have
    // to survive this call.
    answers.Clear();
    TypeCommandLine(target, line);
    EXPECT_EQ(driver.TimedOut(), 0);
    // True only when the expected number of dialogs came up, one for ADDMODEL and one for each
    // nested action. Tests assert it, since what an action should have filled in would otherwise
    // be empty.
    return driver.Handled() == int(1 + nested.size());
  }
  int Steps(cEditorWindow* on = nullptr) { return (on ? on : window)->GetDrawWindow()->GetUndoHandler().GetUndoPosition(); }
  // Undoes one step at a time back to the position.
  void UndoTo(int position, cEditorWindow* on = nullptr)
  {
    cUndoHandler& undo = (on ? on : window)->GetDrawWindow()->GetUndoHandler();
    // The limit of 100 rounds ends the loop if an undo does not move the position. A position at
    // or above the present one undoes nothing.
    for (int guard = 0; undo.GetUndoPosition() > position && guard < 100; ++guard)
      undo.Undo(false);
  }

  // Declared before the settings that take their paths. Members are destroyed in reverse order, so
  // the settings are put back before the folders go.
  QTemporaryDir folder;
  QTemporaryDir models;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cScopedSetting modelFolder{QStringLiteral("Directories.SimModels"), models.path()};
  cMessageAnswers answers;
  cEditorWindow* window = nullptr;
};

TEST_F(MakeSpice, TheFirstFillShowsAndWritesEachRowsType)
{
  // R5 and R6 show how a prefix already present is treated: "r" is taken as R, while Q is no type
  // for two pins, so the first type on offer, B, replaces it and the unit stays empty. R4 and the
  // grounds with an ok icon are complete without MAP, so Done closes the dialog there.
  const struct
  {
    std::vector<const char*> selection;
    int answer;  // to the ground question; 0 when none is asked
    QStringList rows;
    QStringList prefixes;  // the SPICEPREFIX values of the selected parts afterwards, each once
    const char* doneMessage = NotAllMapped;  // what Done shows; null when it closes the dialog
  } cases[] = {
    {{"R1", "R2", "R3"},
     0,
     {"modified|R1|G$1|R: Resistor|1k|ohm|", "modified|R2|G$1|R: Resistor|2k|ohm|",
      "modified|R3|G$1|R: Resistor|3k|ohm|"},
     {"R"}},
    // The gates of one part: the name's U fits no two-pin element, the first item does.
    {{"U1"}, 0, {"modified|U1|A|B: Arbitrary Source|||", "modified|U1|B|B: Arbitrary Source|||"}, {"B"}},
    {{"R5"}, 0, {"modified|R5|G$1|R: Resistor|5k|ohm|"}, {"R"}},
    {{"R6"}, 0, {"modified|R6|G$1|B: Arbitrary Source|6k||"}, {"B"}},
    {{"R4"}, 0, {"ok|R4|G$1|R: Resistor|4k7|ohm|"}, {"R"}, nullptr},
    // The frame has no pin and is dropped from the selection.
    {{"FRAME1", "R1"}, 0, {"modified|R1|G$1|R: Resistor|1k|ohm|"}, {"R"}},
    {{"GND1"}, mbYes, {"ok|GND1|1|Ground / Power Pin|GND||"}, {""}, nullptr},
    // The name's G stands: the unit is its element's, and Done checks its pin count first.
    {{"GND1"},
     mbNo,
     {"modified|GND1|1|Ground / Power Pin|GND|ampere / volt|"},
     {"G"},
     "[Part: GND1] A part with this prefix should have 4 pin(s)."},
    {{"SUPPLY1"}, mbNo, {"ok|SUPPLY1|1|Ground / Power Pin|GND||"}, {""}, nullptr},
  };
  for (const auto& c : cases) {
    std::string trace = "answer " + std::to_string(c.answer);
    for (const char* name : c.selection)
      trace += std::string(" ") + name;
    SCOPED_TRACE(trace);
    // All cases use the same window, so each must end with the design it started from; the last
    // comparison of the case makes sure of that.
    const QString before = Xml(window);
    const int steps = Steps();
    Select(c.selection);
    // Queued only where the question is expected, as an unused answer could be taken by a dialog
    // of a later case.
    if (c.answer)
      answers.Answer(c.answer);
    QStringList rows, messages;
    ASSERT_TRUE(Run(QStringLiteral("ADDMODEL"), [&](cCmdMakeSpiceDialog* d) {
      // The action copies what it needs, because the dialog is gone when Run returns.
      rows = Rows(d);
      // What was recorded so far came up before the dialog was shown, which can only be the ground
      // question. Clearing it leaves the messages of Done on their own for the check further down.
      messages = answers.Texts();
      answers.Clear();
      d->Form().doneBtn->click();
    }));
    // Rows come in the selection's order, which the test does not set.
    rows.sort();
    QStringList expected = c.rows;
    expected.sort();
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(messages, c.answer ? QStringList{GroundQuestion} : QStringList());
    EXPECT_EQ(answers.Texts(), c.doneMessage ? QStringList{QLatin1String(c.doneMessage)} : QStringList());
    QStringList prefixes;
    // FRAME1 was dropped from the selection, so no prefix is expected of it. Equal prefixes are
    // listed once, so R1, R2 and R3 together give a single R.
    for (const char* name : c.selection)
      if (QLatin1String(name) != QLatin1String("FRAME1") && !prefixes.contains(Prefix(name)))
        prefixes << Prefix(name);
    EXPECT_EQ(prefixes, c.prefixes);
    // The command has ended in either case, whether Done closed the dialog or Escape did after a
    // refusal.
    EXPECT_EQ(window->GetCurrentCommand(), nullptr);
    UndoTo(steps);
    EXPECT_EQ(Xml(window), before);
  }
}

TEST_F(MakeSpice, TypeListsFollowThePinCountAndTheGround)
{
  // T1 has three pins and gets no two-pin letters. GND1, with the question answered No, can still
  // become a subcircuit, while SUPPLY1 offers the ground type alone.
  const struct
  {
    const char* part;
    int answer;
    QStringList types;
  } cases[] = {
    {"T1", 0, {"J: Junction Field-Effect Transistor", "M: MOSFET", "Q: Bipolar Junction Transistor",
               "U: Uniform Distributed RC Line", "X: Subcircuit", "Z: MESFET"}},
    {"GND1", mbNo, {"Ground / Power Pin", "X: Subcircuit"}},
    {"SUPPLY1", mbNo, {"Ground / Power Pin"}},
  };
  // Nothing is undone between these cases, which works because each one uses a different part.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    Select({c.part});
    if (c.answer)
      answers.Answer(c.answer);
    QStringList types;
    ASSERT_TRUE(Run(QStringLiteral("ADDMODEL"), [&](cCmdMakeSpiceDialog* d) { types = Types(d, 0); }));
    EXPECT_EQ(types, c.types);
  }
  // A two-pin row offers the two-pin elements and the subcircuit.
  Select({"R1"});
  QStringList letters;
  ASSERT_TRUE(Run(QStringLiteral("ADDMODEL"), [&](cCmdMakeSpiceDialog* d) {
    // The first letters keep the order of the list, so the eleven items are checked for their
    // order as well as their presence. Q and U are missing because they need more than two pins.
    for (const QString& type : Types(d, 0))
      letters << type.left(1);
    SaveScreenshot(d, QStringLiteral("addmodel_dialog"));
  }));
  EXPECT_EQ(letters.join(QString()), QStringLiteral("BCDFHILRVWX"));
}

TEST_F(MakeSpice, TypeChangesGroundsAndTheValueCellChangeTheDesignOneStepEach)
{
  // Gives four rows: two for the gates of U1 and one each for R1 and GND1. The question is
  // answered No so that GND1 begins as a candidate and not as a ground.
  Select({"U1", "R1", "GND1"});
  answers.Answer(mbNo);
  const QString before = Xml(window);
  const int start = Steps();
  struct tStep
  {
    const char* what;
    // The second argument looks up a row by "Part|Gate", since the order of the rows is not set by
    // the test.
    std::function<void(cCmdMakeSpiceDialog*, const std::function<int(const char*)>&)> action;
    QStringList rows;  // sorted
    bool ground;       // GND1 is the ground afterwards
  };
  // The steps run in this order in one dialog and build on each other, so each expected table
  // holds the earlier changes too: R1 reads 10k from the second step on. A new step must carry all
  // of them along. MAP leaves the unit "ampere / volt" on GND1, while going to the subcircuit and
  // back leaves it empty.
  const std::vector<tStep> steps = {
    {"a type in one gate's row shows in the other's",
     [](cCmdMakeSpiceDialog* d, const std::function<int(const char*)>& row) {
       ChooseType(d, row("U1|A"), QStringLiteral("R: Resistor"));
     },
     {"modified|GND1|1|Ground / Power Pin|GND|ampere / volt|", "modified|R1|G$1|R: Resistor|1k|ohm|",
      "modified|U1|A|R: Resistor||ohm|", "modified|U1|B|R: Resistor||ohm|"},
     false},
    {"the value cell",
     [](cCmdMakeSpiceDialog* d, const std::function<int(const char*)>& row) {
       // Column 4 is Value in the schematic's table. Setting the item's text changes the model
       // just as an edit in the cell would.
       d->GetTableModel()->item(row("R1|G$1"), 4)->setText(QStringLiteral("10k"));
     },
     {"modified|GND1|1|Ground / Power Pin|GND|ampere / volt|", "modified|R1|G$1|R: Resistor|10k|ohm|",
      "modified|U1|A|R: Resistor||ohm|", "modified|U1|B|R: Resistor||ohm|"},
     false},
    {"MAP on the ground candidate converts it",
     [](cCmdMakeSpiceDialog* d, const std::function<int(const char*)>& row) { d->GetMapButton(row("GND1|1"))->click(); },
     {"modified|R1|G$1|R: Resistor|10k|ohm|", "modified|U1|A|R: Resistor||ohm|", "modified|U1|B|R: Resistor||ohm|",
      "ok|GND1|1|Ground / Power Pin|GND|ampere / volt|"},
     true},
    {"a subcircuit ends the ground",
     [](cCmdMakeSpiceDialog* d, const std::function<int(const char*)>& row) {
       ChooseType(d, row("GND1|1"), QStringLiteral("X: Subcircuit"));
     },
     {"modified|GND1|1|X: Subcircuit|GND||", "modified|R1|G$1|R: Resistor|10k|ohm|",
      "modified|U1|A|R: Resistor||ohm|", "modified|U1|B|R: Resistor||ohm|"},
     false},
    {"the ground item again",
     [](cCmdMakeSpiceDialog* d, const std::function<int(const char*)>& row) {
       ChooseType(d, row("GND1|1"), QStringLiteral("Ground / Power Pin"));
     },
     {"modified|R1|G$1|R: Resistor|10k|ohm|", "modified|U1|A|R: Resistor||ohm|", "modified|U1|B|R: Resistor||ohm|",
      "ok|GND1|1|Ground / Power Pin|GND||"},
     true},
  };
  // xml and positions get one entry before each step and one after the last, six for five steps,
  // so entries i and i + 1 enclose step i.
  std::vector<QString> xml;
  std::vector<int> positions;
  std::vector<QStringList> shown, messages;
  std::vector<bool> grounds, prefixes;
  QString typedOver;
  ASSERT_TRUE(Run(QStringLiteral("ADDMODEL"), [&](cCmdMakeSpiceDialog* d) {
    const auto row = [d](const char* key) {
      // Fields 1 and 2 of the row text are part and gate, so "modified|U1|A|..." is found by
      // "U1|A". The lambda returns a value and cannot use ASSERT; an unknown key is recorded as a
      // failure and row 0 is used.
      for (int r = 0; r < d->GetTableModel()->rowCount(); ++r)
        if (Row(d, r).section(QLatin1Char('|'), 1, 2) == QLatin1String(key))
          return r;
      ADD_FAILURE() << "no row " << key;
      return 0;
    };
    for (const tStep& step : steps) {
      xml.push_back(Xml(window));
      positions.push_back(Steps());
      answers.Clear();
      step.action(d, row);
      QStringList rows = Rows(d);
      rows.sort();
      shown.push_back(rows);
      messages.push_back(answers.Texts());
      // Read from the part itself and not from the table, so a row that only looks right does not
      // pass.
      grounds.push_back(HasAttribute("GND1", "SPICEGROUND"));
      prefixes.push_back(HasAttribute("GND1", "SPICEPREFIX"));
    }
    // The closing entry is taken before the text below is typed, so that typing is not part of the
    // last step.
    xml.push_back(Xml(window));
    positions.push_back(Steps());
    // Text typed into a cell other than Value goes back to the design's.
    d->GetTableModel()->item(row("R1|G$1"), 1)->setText(QStringLiteral("XX"));
    // The row is looked up again by its part name, which finds it only if the cell has gone back
    // to R1.
    typedOver = d->GetTableModel()->item(row("R1|G$1"), 1)->text();
  }));
  // An action that stopped early would leave the lists too short for the indexing below.
  ASSERT_EQ(shown.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].what);
    EXPECT_EQ(shown[i], steps[i].rows);
    EXPECT_EQ(messages[i], QStringList());
    EXPECT_EQ(grounds[i], steps[i].ground);
    // The two attributes exclude each other: becoming the ground removes the prefix, and a type
    // chosen afterwards removes the ground mark and writes a prefix again.
    EXPECT_EQ(prefixes[i], !steps[i].ground);
  }
  EXPECT_EQ(typedOver, QStringLiteral("R1"));
  EXPECT_EQ(Part("R1")->GetValue(), QStringLiteral("10k"));
  // Counts down from 4 to 0. The test comes before the decrement, so the unsigned index never
  // wraps inside the body.
  for (size_t i = steps.size(); i-- > 0;) {
    SCOPED_TRACE(steps[i].what);
    EXPECT_EQ(positions[i + 1] - positions[i], 1);
    UndoTo(positions[i]);
    EXPECT_EQ(Xml(window), xml[i]);
  }
  // The first recorded position lies after the dialog was filled. This takes back what that
  // filling wrote.
  UndoTo(start);
  EXPECT_EQ(Xml(window), before);
}

TEST_F(MakeSpice, ALibraryMappedPartIsDoneUntilItsTypeChangesAndAfterMapping)
{
  // The mapping of R4 comes from its device set, so the row is complete until its type differs
  // from the one the mapping is for.
  Select({"R4"});
  QString afterChange, afterBack, afterMap;
  const QString before = Xml(window);
  bool mapDialog = false;
  ASSERT_TRUE(Run(
    QStringLiteral("ADDMODEL"),
    [&](cCmdMakeSpiceDialog* d) {
      ChooseType(d, 0, QStringLiteral("C: Capacitor"));
      // The row is copied after each change because the text is later overwritten: C makes it
      // modified, and going back to R makes the library's mapping fit again.
      afterChange = Row(d, 0);
      ChooseType(d, 0, QStringLiteral("R: Resistor"));
      afterBack = Row(d, 0);
      ChooseType(d, 0, QStringLiteral("C: Capacitor"));
      // Has to be queued before the click, as the click returns only after the dialogs it opens
      // have been closed.
      answers.Answer(mbNo);
      // The nested action runs during this click and presses OK in the mapping dialog, so the row
      // read on the next line already shows the new mapping.
      d->GetMapButton(0)->click();
      afterMap = Row(d, 0);
    },
    {[&](QWidget* widget) {
      auto* map = qobject_cast<cCmdAddSpiceModelDialog*>(widget);
      ASSERT_NE(map, nullptr);
      mapDialog = true;
      // The intrinsic device goes straight to its pins.
      ASSERT_EQ(map->Form().modelTabWidget->currentWidget(), map->Form().mappingTab);
      map->Form().okBtn->click();
    }}));
  EXPECT_TRUE(mapDialog);
  EXPECT_EQ(afterChange, QStringLiteral("modified|R4|G$1|C: Capacitor|4k7|farad [F]|"));
  EXPECT_EQ(afterBack, QStringLiteral("ok|R4|G$1|R: Resistor|4k7|ohm|"));
  // MAPTOMODEL gave the part its own complete mapping; the changed prefix now counts as
  // its own.
  EXPECT_EQ(afterMap, QStringLiteral("ok|R4|G$1|C: Capacitor|4k7|farad [F]|"));
  EXPECT_TRUE(Part("R4")->HasOwnSpicePinMapping());
  // Escape keeps the prefix of a user map.
  EXPECT_EQ(Prefix("R4"), QStringLiteral("C"));
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
  // Position 0 is the state in which SetUp opened the file, so the whole history is taken back
  // here.
  UndoTo(0);
  EXPECT_EQ(Xml(window), before);
}

TEST_F(MakeSpice, EscapeTakesBackPrefixesThatALibraryMappingGives)
{
  // The two parts differ in where a mapping comes from: R4 has one from its device set and R1 has
  // none, and Escape treats their prefixes differently.
  Select({"R4", "R1"});
  const QString before = Xml(window);
  const int steps = Steps();
  QStringList rows;
  ASSERT_TRUE(Run(QStringLiteral("ADDMODEL"), [&](cCmdMakeSpiceDialog* d) {
    rows = Rows(d);
    PressKey(d, Qt::Key_Escape);
  }));
  rows.sort();
  EXPECT_EQ(rows, (QStringList{"modified|R1|G$1|R: Resistor|1k|ohm|", "ok|R4|G$1|R: Resistor|4k7|ohm|"}));
  // The prefix of R4 is removed again on Escape, while R1 keeps the R that the first fill wrote.
  EXPECT_FALSE(HasAttribute("R4", "SPICEPREFIX"));
  EXPECT_EQ(Prefix("R1"), QStringLiteral("R"));
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
  UndoTo(steps);
  EXPECT_EQ(Xml(window), before);
}

TEST_F(MakeSpice, WithoutASelectionAClickOrANameChoosesTheOneRow)
{
  // Sets up the view for the clicks below, which are given in millimetres.
  SetMillimetreView(window);
  answers.Clear();
  TypeCommandLine(window, QStringLiteral("ADDMODEL"));
  // No part lies here, so the click gives no message and opens no dialog, and the command goes on
  // waiting for another.
  ClickAtMillimetres(window, 120, 90);
  EXPECT_EQ(answers.Texts(), QStringList());
  ASSERT_NE(dynamic_cast<cCmdMakeSpice*>(window->GetCurrentCommand()), nullptr);
  QStringList rows;
  {
    // The driver exists only around the click that opens the dialog. The block ends it before Run
    // creates its own.
    cModalDriver driver;
    driver.Queue([&rows](QWidget* widget) {
      auto* dialog = qobject_cast<cCmdMakeSpiceDialog*>(widget);
      ASSERT_NE(dialog, nullptr);
      rows = Rows(dialog);
      PressKey(dialog, Qt::Key_Escape);
    });
    ClickAtMillimetres(window, 12.7, 25.4);
    EXPECT_EQ(driver.Handled(), 1);
  }
  EXPECT_EQ(rows, QStringList{"modified|R1|G$1|R: Resistor|1k|ohm|"});
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);

  // The name is found without regard to case and needs no selection. Here Done closes the dialog,
  // so the prefix R stays on R4, unlike after Escape.
  ASSERT_TRUE(Run(QStringLiteral("ADDMODEL r4"), [&](cCmdMakeSpiceDialog* d) {
    rows = Rows(d);
    d->Form().doneBtn->click();
  }));
  EXPECT_EQ(rows, QStringList{"ok|R4|G$1|R: Resistor|4k7|ohm|"});
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_EQ(Prefix("R4"), QStringLiteral("R"));

  answers.Clear();
  // Typed directly and not through Run, because an unknown name opens no dialog that a driver
  // could handle.
  TypeCommandLine(window, QStringLiteral("ADDMODEL NOPE"));
  EXPECT_EQ(answers.Texts(), QStringList{"Unknown part: NOPE"});
}

TEST_F(MakeSpice, InTheLibraryTheDeviceSetsMappingTakesTheType)
{
  ASSERT_TRUE(WriteFileBytes(Path("am.lbr"), ReadFileBytes(Fixture("addmodel.lbr"))));
  cEditorWindow* library = OpenFileEditorWindow(Path("am.lbr"));
  ASSERT_NE(library, nullptr);
  // RES takes its type from the prefix R. The IC of CHIP is not cut down to the letter I; it gets
  // B, the first type in the list.
  const struct
  {
    const char* set;
    const char* row;
    const char* prefix;
  } cases[] = {
    {"RES", "modified|R: Resistor|", "R"},
    {"CHIP", "modified|B: Arbitrary Source|", "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    TypeCommandLine(library, QStringLiteral("EDIT %1.dev").arg(QLatin1String(c.set)));
    // EDIT has just made this set the current one. The pointer is used inside the action and again
    // after the dialog has closed.
    oDeviceSet* set = library->GetDrawing()->GetCurrentDeviceSet();
    ASSERT_NE(set, nullptr);
    const QString before = Xml(library);
    const int steps = Steps(library);
    QString row, prefix, title;
    int types = 0;
    ASSERT_TRUE(Run(
      QStringLiteral("ADDMODEL"),
      [&](cCmdMakeSpiceDialog* d) {
        row = Row(d, 0);
        types = Types(d, 0).size();
        title = d->windowTitle();
        // While the dialog is open, the set holds a mapping that carries the type. "none" stands
        // for a missing mapping, so that the test fails on the comparison and not on a null
        // pointer.
        prefix = set->GetSpicePinMapping() ? set->GetSpicePinMapping()->GetSpicePrefix() : QStringLiteral("none");
        answers.Clear();
        d->Form().doneBtn->click();
        EXPECT_TRUE(d->isVisible()) << "not done";
        EXPECT_EQ(answers.Texts(), QStringList{NotAllMapped});
      },
      {}, library));
    EXPECT_EQ(row, QLatin1String(c.row));
    // A device set is offered 22 types, twice the eleven that a two-pin part gets in the
    // schematic.
    EXPECT_EQ(types, 22);
    EXPECT_EQ(title, QStringLiteral("Add Model"));
    EXPECT_EQ(prefix, QLatin1String(c.prefix));
    // Cancelled without a complete mapping: the incomplete one goes again.
    EXPECT_EQ(set->GetSpicePinMapping(), nullptr);
    EXPECT_EQ(library->GetCurrentCommand(), nullptr);
    UndoTo(steps, library);
    EXPECT_EQ(Xml(library), before);
  }
}

TEST_F(MakeSpice, InTheLibraryEveryGateAndItsOwnersAreMarkedSelected)
{
  ASSERT_TRUE(WriteFileBytes(Path("am.lbr"), ReadFileBytes(Fixture("addmodel.lbr"))));
  cEditorWindow* library = OpenFileEditorWindow(Path("am.lbr"));
  ASSERT_NE(library, nullptr);
  TypeCommandLine(library, QStringLiteral("EDIT DUAL.dev"));
  oDeviceSet* set = library->GetDrawing()->GetCurrentDeviceSet();
  ASSERT_NE(set, nullptr);
  // The test means something only with more than one gate, since it checks that the second is
  // marked as well.
  ASSERT_EQ(set->GetGateCount(), 2);
  std::vector<oAny*> gates;
  // The iterator gives null after the last gate, which ends the loop.
  for (cObjectListIterator it(set->GetGates()); oAny* gate = it.Current(); it.Next())
    gates.push_back(gate);
  const QString before = Xml(library);
  const int steps = Steps(library);
  // Flags seen while the dialog is open: both gates and every owner above them up to the top.
  std::vector<uint32_t> seen;
  std::vector<uint32_t> owners;
  ASSERT_TRUE(Run(
    QStringLiteral("ADDMODEL"),
    [&](cCmdMakeSpiceDialog* d) {
      for (oAny* gate : gates)
        seen.push_back(gate->GetFlags() & ofAllSelection);
      // Climbs from the device set through its parents until there is none, so the top object is
      // included.
      for (oAny* owner = set; owner; owner = owner->Parent())
        owners.push_back(owner->GetFlags() & ofAllSelection);
      // The two gates share one row, as the mapping belongs to the device set.
      EXPECT_EQ(d->Form().mapTable->model()->rowCount(), 1);
    },
    {}, library));
  // The values are masked with ofAllSelection and compared with the whole mask, so a gate with
  // only some of its bits set fails.
  EXPECT_EQ(seen, std::vector<uint32_t>(2, ofAllSelection));
  // Two empty lists would compare equal, so the action has to have collected at least the set
  // itself.
  ASSERT_FALSE(owners.empty());
  EXPECT_EQ(owners, std::vector<uint32_t>(owners.size(), ofAllSelection));
  // The marking changes no design data: undo gives the file's XML back.
  UndoTo(steps, library);
  EXPECT_EQ(Xml(library), before);
}

} // namespace MakeSpiceTest

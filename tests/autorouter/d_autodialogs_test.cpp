/*
 * Builds the autorouter's setup dialogs and parameter pages on small test boards, works their
 * widgets as a user would, and checks the pass records and result codes that come out. Data goes
 * from a board's pass list or a control file into a dialog's own copy, through boxes and edits
 * that store into that copy, and on to a saved file or a done code. The helpers at the top find
 * widgets by their visible text or grid position, so the tests depend on the wording of labels and
 * the columns of the layouts. Two pieces of state are global: the thread limit and the size of
 * Qt's thread pool.
 */
#include "autorouter/d_autodialogs.h"

#include "ar_dialog_board.h"
#include "ar_thread_limits.h"
#include "file_dialog_answer.h"
#include "message_answers.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// How many layer rows stand in the first column group and how many in the second.
std::pair<int, int> ArRowGroups(QGroupBox* group)
{
  // The group has to be laid out by a QGridLayout; any other layout makes the cast null.
  auto* grid = qobject_cast<QGridLayout*>(group->layout());
  std::pair<int, int> groups{0, 0};
  for (int i = 0; i < grid->count(); ++i) {
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
    // A layer row puts one item in column 2 (first group) or column 5 (second group), so counting
    // the items that start there counts rows. Nine layers give five items in column 2 and four in
    // column 5, hence {5, 4}.
    if (column == 2)
      ++groups.first;
    else if (column == 5)
      ++groups.second;
  }
  return groups;
}

// Searches the whole widget tree below the parent, not just its direct children, and returns the
// first group whose title matches exactly, or null.
QGroupBox* ArGroupTitled(QWidget* parent, const QString& title)
{
  for (QGroupBox* group : parent->findChildren<QGroupBox*>())
    if (group->title() == title)
      return group;
  return nullptr;
}

// Collects the label texts of the whole tree below the parent. Repeated texts stay in the list,
// and leading blanks are kept, so " Avoid" and "Avoid" are different entries for contains().
QStringList ArLabelTexts(QWidget* parent)
{
  QStringList texts;
  for (const QLabel* label : parent->findChildren<QLabel*>())
    texts << label->text();
  return texts;
}

// Works on the common base class, so check boxes such as "Active" are found as well as push
// buttons. The text has to match exactly; null means there is no such button, which one test uses
// as its proof of absence.
QAbstractButton* ArButton(QWidget* parent, const QString& text)
{
  for (QAbstractButton* button : parent->findChildren<QAbstractButton*>())
    if (button->text() == text)
      return button;
  return nullptr;
}

// The edit on the right of the label with that text.
cIntEdit* ArEditBeside(QWidget* parent, const QString& label)
{
  // The first grid with a matching label wins. That matters for "Via", which occurs twice on a
  // pass page: the edit returned is the one of the first occurrence.
  for (QGridLayout* grid : parent->findChildren<QGridLayout*>())
    for (int i = 0; i < grid->count(); ++i) {
      // Grid items that hold a nested layout or a spacer have no widget; the cast then gives null
      // and the item is passed over.
      auto* shown = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
      if (shown == nullptr || shown->text() != label)
        continue;
      int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
      grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
      // With nothing in the next column the search goes on to further labels. With a widget of
      // another kind there, the result is null at once.
      if (QLayoutItem* beside = grid->itemAtPosition(row, column + 1))
        return dynamic_cast<cIntEdit*>(beside->widget());
    }
  return nullptr;
}

// Gives the layer numbers of a board with that many layers: 1 upwards, with 16 as the last.
// ArLayers(4) is {1, 2, 3, 16}, and ArLayers(16) is the full range 1 to 16.
std::vector<int> ArLayers(int count)
{
  std::vector<int> layers;
  for (int layer = 1; layer < count; ++layer)
    layers.push_back(layer);
  layers.push_back(16);
  return layers;
}

} // namespace

// Layer rows stay in one column group up to eight layers and split from nine on, where an odd
// count gives the extra row to the first group.
TEST(ArMainSetup, LayerRowsStandInOneOrTwoColumnGroups)
{
  const struct {
    int layers;
    std::pair<int, int> groups;
  } cases[] = {{4, {4, 0}}, {8, {8, 0}}, {9, {5, 4}}, {12, {6, 6}}, {16, {8, 8}}};
  for (const auto& c : cases) {
    cArDialogBoard b(ArLayers(c.layers));
    cMainMenuAuto dialog(&b.window, QString());
    EXPECT_EQ(ArRowGroups(dialog.GetDirectionsGroup()), c.groups) << c.layers;
    // GetDirectionBox takes a layer number, not a row, and returns null for a layer the board does
    // not use. Layer 15 is in use only in the case with 16 layers, while 16 belongs to every case.
    EXPECT_EQ(dialog.GetDirectionBox(2) != nullptr, c.layers > 2) << c.layers;
    EXPECT_NE(dialog.GetDirectionBox(16), nullptr);
    EXPECT_EQ(dialog.GetDirectionBox(15) != nullptr, c.layers == 16) << c.layers;
  }
}

// The done code tells the caller how the setup was closed: 103 continues the existing job, 102
// goes on with the new settings, 100 is the Select button, and 0 means that none of these has
// happened yet. Each block opens a fresh dialog, since a code once set would hide the next one.
TEST(ArMainSetup, DoneCodeFollowsTheExistingJobsAndTheButtonUsed)
{
  ArThreadLimits limits;
  cArDialogBoard b({1, 2, 15, 16});
  {
    cMainMenuAuto dialog(&b.window, QStringLiteral("(2 jobs)"));
    ASSERT_NE(dialog.GetContinueBox(), nullptr);
    EXPECT_EQ(dialog.GetContinueBox()->text(), QStringLiteral("Continue existing job (2 jobs)"));
    EXPECT_TRUE(dialog.GetContinueBox()->isChecked());
    // The casts give the braces a single element type, which a range-for over an initializer list
    // needs. All these controls are disabled because the ticked box means the existing job goes on
    // with its own settings.
    for (QWidget* widget : {static_cast<QWidget*>(dialog.GetDirectionsGroup()), dialog.GetSettingsPanel(),
                            static_cast<QWidget*>(dialog.GetSelectButton()), static_cast<QWidget*>(dialog.GetLoadButton()),
                            static_cast<QWidget*>(dialog.GetSaveButton())})
      EXPECT_FALSE(widget->isEnabled());
    EXPECT_EQ(dialog.doneCode, 0);
    dialog.GetOkButton()->click();
    EXPECT_EQ(dialog.doneCode, 103);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  {
    cMainMenuAuto dialog(&b.window, QStringLiteral("(2 jobs)"));
    // The box starts ticked, so one click clears it and brings the settings back to life; OK then
    // ends with 102 instead of 103.
    dialog.GetContinueBox()->click();
    EXPECT_TRUE(dialog.GetDirectionsGroup()->isEnabled());
    EXPECT_TRUE(dialog.GetSelectButton()->isEnabled());
    EXPECT_TRUE(dialog.GetLoadButton()->isEnabled());
    dialog.GetOkButton()->click();
    EXPECT_EQ(dialog.doneCode, 102);
  }
  {
    cMainMenuAuto dialog(&b.window, QString());
    // An empty job text means there is nothing to continue, so the box is not even created and
    // callers have to expect null.
    EXPECT_EQ(dialog.GetContinueBox(), nullptr);
    EXPECT_EQ(dialog.GetOkButton()->text(), QStringLiteral("Continue..."));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Autorouter Main Setup"));
    dialog.GetOkButton()->click();
    EXPECT_EQ(dialog.doneCode, 102);
  }
  {
    // Select closes at once; the box stored its choice when it changed.
    cMainMenuAuto dialog(&b.window, QString());
    // No OK is pressed in this block, so both values must have reached the record when the index
    // changed. PrefDir is indexed by layer number minus one: layer 1 is entry 0 and layer 16 is
    // entry 15. Index 6 is the "Auto" item.
    dialog.GetDirectionBox(1)->setCurrentIndex(1);
    dialog.GetDirectionBox(16)->setCurrentIndex(6);
    dialog.GetSelectButton()->click();
    EXPECT_EQ(dialog.doneCode, 100);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.params.front().PrefDir[0], ardVertical);
    EXPECT_EQ(dialog.params.front().PrefDir[15], ardAutomatic);
  }
  {
    // A refused grid value does not keep the setup open.
    cMessageAnswers answers;
    cMainMenuAuto dialog(&b.window, QString());
    // Auto grid has to be off here, because the typed grid value is of interest only while the
    // grid row is in use.
    dialog.GetAutoGridBox()->setChecked(false);
    dialog.GetGridEdit()->setText(QStringLiteral("-3"));
    dialog.GetOkButton()->click();
    EXPECT_EQ(dialog.doneCode, 102);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
}

// Checks the way from the record to the controls first, then the way back from the controls to the
// record, and last that the board's list is untouched by both.
TEST(ArMainSetup, ControlsShowTheHeadRecord)
{
  ArThreadLimits limits;
  // Grids are stored in internal units, 8128 to the mil and 320000 to the millimetre. So 406400
  // shows as 50 mil and 160000 as 0.5 mm. Inch boards show mil, and micron boards show mm. The
  // last row holds values outside the lists: direction 99 shows as "-" and effort 5 as "Low".
  const struct {
    int unit;
    double grid;
    uint8_t code;
    int efforts;
    const char* shownGrid;
    const char* unitName;
    const char* direction;
    const char* effort;
  } cases[] = {
      {unitInch, 406400, ardVertical, 1, "50", "mil", "|", "Medium"},
      {unitMil, 8128, ardAutomatic, 2, "1", "mil", "Auto", "High"},
      {unitMm, 160000, ardNotRouted, 0, "0.5", "mm", "N/A", "Low"},
      {unitMic, 320000, 99, 5, "1", "mm", "-", "Low"},
  };
  for (const auto& c : cases) {
    cArDialogBoard b({1, 16}, c.unit);
    // The record is changed before the dialog is built, since the dialog takes its copy of the
    // list on construction.
    tArPassParams& head = b.Passes().front();
    head.RoutingGrid = c.grid;
    head.PrefDir[0] = c.code;
    head.Efforts = c.efforts;
    head.AutoGrid = 0;
    cMainMenuAuto dialog(&b.window, QString());
    EXPECT_EQ(dialog.GetGridEdit()->text(), QString::fromLatin1(c.shownGrid)) << c.shownGrid;
    EXPECT_EQ(dialog.GetUnitLabel()->text(), QString::fromLatin1(c.unitName));
    EXPECT_EQ(dialog.GetDirectionBox(1)->currentText(), QString::fromLatin1(c.direction));
    EXPECT_EQ(dialog.GetEffortBox()->currentText(), QString::fromLatin1(c.effort));
    // For the last case the box reads "Low" while the result stays 5: showing an odd value must
    // not quietly replace it.
    EXPECT_EQ(dialog.effort, c.efforts) << "the result is the stored value until the box is touched";
    EXPECT_FALSE(dialog.autoGrid);
    EXPECT_FALSE(dialog.GetGridEdit()->isHidden());
  }
  // The typed grid in the shown unit; auto grid hides the row and is stored at once.
  cArDialogBoard b({1, 16}, unitInch);
  b.Passes().front().AutoGrid = 0;
  cMainMenuAuto dialog(&b.window, QString());
  dialog.GetGridEdit()->setText(QStringLiteral("25"));
  // Accept takes the typed text into the record: 25 mil becomes 25 * 8128 = 203200 internal units.
  // The null pointer means that the caller does not ask whether the value was accepted.
  dialog.GetGridEdit()->Accept(nullptr, false);
  EXPECT_DOUBLE_EQ(dialog.params.front().RoutingGrid, 25.0 * 8128);
  // Auto grid was off, so this click turns it on. The label, the edit and the unit have to
  // disappear together, or parts of an unused row would stay behind.
  dialog.GetAutoGridBox()->click();
  EXPECT_TRUE(dialog.autoGrid);
  EXPECT_EQ(dialog.params.front().AutoGrid, 1);
  EXPECT_TRUE(dialog.GetGridEdit()->isHidden());
  EXPECT_TRUE(dialog.GetGridLabel()->isHidden());
  EXPECT_TRUE(dialog.GetUnitLabel()->isHidden());
  dialog.GetEffortBox()->setCurrentIndex(2);
  EXPECT_EQ(dialog.params.front().Efforts, 2);
  EXPECT_EQ(dialog.effort, 2);
  // The board's own list is never the dialog's.
  EXPECT_EQ(b.Passes().front().Efforts, 0);
  // The dialog works on a copy, so the board still has the value 0 set above although the dialog's
  // record now holds 1.
  EXPECT_EQ(b.Passes().front().AutoGrid, 0);
}

// The stored variant is a number but the box knows just on and off. The value 2 therefore has to
// survive an untouched dialog and is given up once the box is clicked.
TEST(ArMainSetup, VorUdodadVariantPassesThroughUntilToggled)
{
  ArThreadLimits limits;
  cArDialogBoard b({1, 16});
  b.Passes().front().VorUdodadVariant = 2;
  {
    cMainMenuAuto dialog(&b.window, QString());
    EXPECT_TRUE(dialog.GetVorUdodadBox()->isChecked());
    // The box says what the router of that name does.
    EXPECT_TRUE(dialog.GetVorUdodadBox()->toolTip().contains(QStringLiteral("topological router")))
        << dialog.GetVorUdodadBox()->toolTip().toStdString();
    dialog.GetOkButton()->click();
    EXPECT_EQ(dialog.vorUdodadVariant, 2);
    EXPECT_EQ(dialog.params.front().VorUdodadVariant, 2);
  }
  {
    cMainMenuAuto dialog(&b.window, QString());
    // The first click clears the ticked box and gives 0. The second ticks it again and gives 1,
    // not the former 2, because the old number is not remembered.
    dialog.GetVorUdodadBox()->click();
    EXPECT_EQ(dialog.vorUdodadVariant, 0);
    dialog.GetVorUdodadBox()->click();
    dialog.GetOkButton()->click();
    EXPECT_EQ(dialog.vorUdodadVariant, 1);
    EXPECT_EQ(dialog.params.front().VorUdodadVariant, 1);
  }
}

// The thread box acts on the global pool directly instead of on the dialog's record, so Cancel has
// nothing to roll back.
TEST(ArMainSetup, ThreadRowChangesThePoolAtOnceAndCancelKeepsIt)
{
  ArThreadLimits limits;
  cArDialogBoard b({1, 16});
  // With a limit of one thread there is no choice to offer, so neither the box nor its label is
  // created.
  initialMaxThreads = 1;
  {
    cMainMenuAuto dialog(&b.window, QString());
    EXPECT_EQ(dialog.GetThreadBox(), nullptr);
    EXPECT_FALSE(ArLabelTexts(&dialog).contains(QStringLiteral("Maximum number of running threads")));
  }
  initialMaxThreads = 6;
  // The pool's present size and the limit differ here on purpose of the check: the box must start
  // at 4, the size in use, and allow up to 6, the limit.
  QThreadPool::globalInstance()->setMaxThreadCount(4);
  cMainMenuAuto dialog(&b.window, QString());
  ASSERT_NE(dialog.GetThreadBox(), nullptr);
  EXPECT_EQ(dialog.GetThreadBox()->value(), 4);
  EXPECT_EQ(dialog.GetThreadBox()->maximum(), 6);
  EXPECT_EQ(dialog.GetThreadBox()->minimum(), 1);
  dialog.GetThreadBox()->setValue(2);
  EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 2);
  dialog.GetCancelButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 2);
  EXPECT_EQ(dialog.doneCode, 0);
}

// Covers four paths with one file dialog stub: a cancelled load, a load with clamping, a save that
// is read back, and a file the reader refuses.
TEST(ArMainSetup, LoadAndSaveControlFilesWithTheExtendedKeys)
{
  ArThreadLimits limits;
  QTemporaryDir folder;
  cArDialogBoard b({1, 2, 15, 16});
  // A file written from a list of its own: Efforts 5, Route's cfVia 42, layer 1 "|".
  tArPassList written;
  // The changes below go into this copy, so the board keeps its values and the dialog opened later
  // starts without them.
  CopyPassList(b.Passes(), written);
  written.front().Efforts = 5;
  written.front().AutoGrid = 0;
  // 640000 internal units are 2 mm, which the grid edit has to show as "2" after loading.
  written.front().RoutingGrid = 2 * 320000;
  written.front().PrefDir[0] = ardVertical;
  written.front().VorUdodadVariant = 0;
  FindPass(written, 3)->cfVia = 42;
  const QString loaded = folder.filePath(QStringLiteral("loaded.ctl"));
  // The last argument turns on the extended keys, which carry AutoGrid, Efforts and
  // VorUdodadVariant. Without them the checks on those three after the load would have nothing to
  // read.
  ASSERT_TRUE(WriteControlFile(loaded, written, true));

  cMainMenuAuto dialog(&b.window, QString());
  cFileDialogAnswer files;
  files.answer = QString(); // cancelled: nothing changes
  dialog.GetLoadButton()->click();
  EXPECT_EQ(FindPass(dialog.params, 3)->cfVia, FindPass(b.Passes(), 3)->cfVia);

  files.answer = loaded;
  dialog.GetLoadButton()->click();
  // The stub notes the titles it was asked with, which proves that the button opened a load dialog
  // and not the save one.
  EXPECT_EQ(files.asked.last(), QStringLiteral("Load"));
  EXPECT_EQ(FindPass(dialog.params, 3)->cfVia, 42);
  // The file says 5 but efforts end at 2, so loading cuts it down. This differs from a record
  // handed over directly, where an odd value is kept until the box is used.
  EXPECT_EQ(dialog.params.front().Efforts, 2) << "clamped";
  EXPECT_EQ(dialog.GetEffortBox()->currentText(), QStringLiteral("High"));
  EXPECT_EQ(dialog.effort, 2);
  EXPECT_FALSE(dialog.autoGrid);
  EXPECT_FALSE(dialog.GetAutoGridBox()->isChecked());
  EXPECT_FALSE(dialog.GetGridEdit()->isHidden());
  EXPECT_EQ(dialog.GetGridEdit()->text(), QStringLiteral("2"));
  EXPECT_FALSE(dialog.GetVorUdodadBox()->isChecked());
  EXPECT_EQ(dialog.GetDirectionBox(1)->currentText(), QStringLiteral("|"));

  // The boxes now store into the loaded list.
  dialog.GetDirectionBox(1)->setCurrentIndex(2);
  // Index 2 was chosen after the load. If the boxes still pointed at the list from before, the
  // rising diagonal would be missing from params, or the loaded via cost 42 would be.
  dialog.GetOkButton()->click();
  EXPECT_EQ(dialog.params.front().PrefDir[0], ardDiagonalRising);
  EXPECT_EQ(FindPass(dialog.params, 3)->cfVia, 42);

  // Save writes the extended keys, which read back.
  cMainMenuAuto saver(&b.window, QString());
  // This second dialog starts from the board's list again, so effort 1 can have come from nowhere
  // but this box.
  saver.GetEffortBox()->setCurrentIndex(1);
  const QString saved = folder.filePath(QStringLiteral("saved.ctl"));
  files.answer = saved;
  saver.GetSaveButton()->click();
  EXPECT_EQ(files.asked.last(), QStringLiteral("Save as"));
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  for (const char* key : {"AutoGrid", "Efforts", "VorUdodadVariant"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(key))) << key;
  // Reads with the extended keys allowed, matching how the main setup wrote the file. A reader
  // that does not allow them refuses such a file, as the follow-me test below shows.
  cArParams reader;
  tArPassList read;
  ASSERT_TRUE(reader.ReadControlFile(saved, read, nullptr, true));
  EXPECT_EQ(read.front().Efforts, 1);

  // A file the reader refuses changes nothing.
  const QString broken = folder.filePath(QStringLiteral("broken.ctl"));
  QFile out(broken);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("[Route]\n  NoSuchKey = 3\n");
  // Closing flushes the buffered text to disk; the load below opens the file by name and would
  // otherwise find it empty or cut short.
  out.close();
  cMessageAnswers answers;
  files.answer = broken;
  saver.GetLoadButton()->click();
  // Effort 1 was set in this dialog before the refused load, so finding it still there shows that
  // the list was not replaced halfway. The message list shows that the user was told.
  EXPECT_EQ(saver.params.front().Efforts, 1);
  EXPECT_FALSE(answers.Messages().isEmpty());
}

namespace {

// The routing variants dialog's side of the contract, counting what the pages ask for.
class cArPageOwner : public cMenuAutoPageOwner
{
public:
  // Stands in for the real dialog as the pages' owner. It has no parent window and an empty string
  // as its second argument, and its overrides do nothing but count calls.
  cArPageOwner() : cMenuAutoPageOwner(nullptr, QString()) {}
  void Load() override { ++loads; }
  void Save() override { ++saves; }
  void SendAddTab() override { ++adds; }
  void SendDelTab() override { ++deletes; }
  // Sends the signal the pages listen to for rewriting their tab texts, as an owner must do after
  // changing a pass record behind their backs.
  void RenewLabels() { emit SetTabLabels(); }
  int loads = 0, saves = 0, adds = 0, deletes = 0;
};

// A board's list with passes 1 to 10, the General page and a page per pass from 2 on.
struct tArPages {
  // Builds the pages over a list of its own. The list is filled completely before the first page
  // is made, because the pages take pointers to its records and store their edits there.
  explicit tArPages(cArDialogBoard& b, bool useVorUdodad)
  {
    cArParams params;
    params.InitPasses(false);
    // InitPasses(false) ends at pass 7. Adding 8, 9 and 10 gives enough optimize passes to check
    // the Add and Del buttons well beyond the standard set.
    for (int index = 8; index <= 10; ++index)
      params.AddPass(params.Passes(), index);
    passes = params.GetPasses();
    // The tab widget is a child of the owner and goes with it; the pointers kept in this struct do
    // not own anything.
    tabs = new QTabWidget(&owner);
    general = new cMenuAutoPageGeneral(tabs, &passes.front(), b.drawing, &owner);
    for (tArPassParams& pass : passes)
      if (pass.index != 1)
        pages[pass.index] = new cMenuAutoPagePass(tabs, &pass, b.drawing, useVorUdodad, &owner);
  }
  cArPageOwner owner;
  tArPassList passes;
  QTabWidget* tabs;
  cMenuAutoPageGeneral* general;
  // Keyed by pass index, not by tab position. Pass 1 has no entry because its record is edited on
  // the General page.
  std::map<int, cMenuAutoPagePass*> pages;
};

} // namespace

// Ten tabs stand for ten passes, with General in the place of pass 1. A pass therefore sits at tab
// index minus one: pass 5, Optimize2, is tab 4.
TEST(ArParameterPages, TabsStandInPassOrderWithTheirNames)
{
  cArDialogBoard b({1, 16});
  tArPages p(b, false);
  ASSERT_EQ(p.tabs->count(), 10);
  EXPECT_EQ(p.tabs->tabText(0), QStringLiteral("General"));
  for (const auto& page : p.pages)
    EXPECT_EQ(p.tabs->indexOf(page.second), page.first - 1) << page.first;
  EXPECT_EQ(p.tabs->tabText(1), QStringLiteral("Busses"));
  EXPECT_EQ(p.tabs->tabText(2), QStringLiteral("Route"));
  EXPECT_EQ(p.tabs->tabText(3), QStringLiteral("Optimize1"));

  // An inactive pass is in parentheses until "Active" is ticked.
  tArPassParams* optimize2 = FindPass(p.passes, 5);
  cMenuAutoPagePass* page = p.pages[5];
  // Clearing the box has to do two things at once: store 0 in the record and put the parentheses
  // round the name on the tab.
  page->GetActiveBox()->setChecked(false);
  EXPECT_EQ(optimize2->Active, 0);
  EXPECT_EQ(p.tabs->tabText(4), QStringLiteral("(Optimize2)"));
  page->GetActiveBox()->click();
  EXPECT_EQ(optimize2->Active, 1);
  EXPECT_EQ(p.tabs->tabText(4), QStringLiteral("Optimize2"));

  // The owner renews the labels after it changed the passes itself.
  FindPass(p.passes, 6)->Active = 0;
  // The record is changed directly, which no page can notice. The tab text follows when the signal
  // is sent on the next line.
  p.owner.RenewLabels();
  EXPECT_EQ(p.tabs->tabText(5), QStringLiteral("(Optimize3)"));
}

// Which controls exist depends on the pass and on the kind of variant. A control that does not
// apply is not created, so its getter returns null.
TEST(ArParameterPages, RouteRowsAndButtonsByPassAndVariant)
{
  cArDialogBoard b({1, 16});
  // In a plain variant, pass 2 can be neither copied nor deleted, pass 3 can be copied, and later
  // ones allow both. In a VorUdodad variant, passes 2 to 6 of the table have no buttons, 7 can be
  // copied, and from 8 on everything is offered. The rip-up rows belong to pass 3 in both kinds.
  const struct {
    bool vorUdodad;
    int pass;
    bool active, add, del, routeRows;
  } cases[] = {
      {false, 2, true, false, false, false}, {false, 3, true, true, false, true},
      {false, 4, true, true, true, false},   {false, 9, true, true, true, false},
      {true, 2, false, false, false, false}, {true, 3, false, false, false, true},
      {true, 6, false, false, false, false}, {true, 7, false, true, false, false},
      {true, 8, true, true, true, false},    {true, 10, true, true, true, false},
  };
  // The kind is fixed when the pages are built, so one set is made per kind and the rows of the
  // other kind are skipped.
  for (bool vorUdodad : {false, true}) {
    tArPages p(b, vorUdodad);
    for (const auto& c : cases) {
      if (c.vorUdodad != vorUdodad)
        continue;
      cMenuAutoPagePass* page = p.pages[c.pass];
      const QStringList labels = ArLabelTexts(page);
      EXPECT_EQ(page->GetActiveBox() != nullptr, c.active) << vorUdodad << " " << c.pass;
      EXPECT_EQ(page->GetAddButton() != nullptr, c.add) << vorUdodad << " " << c.pass;
      EXPECT_EQ(page->GetDelButton() != nullptr, c.del) << vorUdodad << " " << c.pass;
      // The blank in " Avoid" is part of the label text, and the comparison is exact.
      for (const char* row : {" Avoid", "RipupLevel", "RipupSteps", "RipupTotal"})
        EXPECT_EQ(labels.contains(QString::fromLatin1(row)), c.routeRows) << c.pass << row;
      for (const char* row : {"Via", "BonusStep", " MalusStep", " Polygon", "Segments", "ExtdSteps"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(row))) << c.pass << row;
    }
  }
  tArPages p(b, false);
  // The pages do not add, delete, load or save anything themselves: each button hands its request
  // to the owner, so each of the four counters must end at exactly one.
  p.pages[4]->GetAddButton()->click();
  p.pages[4]->GetDelButton()->click();
  ArButton(p.general, QStringLiteral("Load..."))->click();
  ArButton(p.general, QStringLiteral("Save as..."))->click();
  EXPECT_EQ(p.owner.adds, 1);
  EXPECT_EQ(p.owner.deletes, 1);
  EXPECT_EQ(p.owner.loads, 1);
  EXPECT_EQ(p.owner.saves, 1);
}

// First the General page with its direction, shape and grid controls, then a pass page with costs,
// limits and layer costs. In both cases the record is read directly to see what was stored and
// when.
TEST(ArParameterPages, BoxesAndEditsStoreIntoTheRecords)
{
  cArDialogBoard b({1, 2, 3, 4, 5, 6, 7, 8, 16}, unitMil);
  // The page's boxes store at every change; a box that only shows an odd value stores
  // the item it shows once it is asked to.
  const struct {
    // A code the box has no item for is shown as its first item: "Auto" is not offered here, so it
    // appears as "-". Accept then stores what is shown, and automatic becomes horizontal. Codes
    // with an item of their own come back unchanged.
    uint8_t code;
    const char* shown;
    uint8_t stored;
  } directions[] = {{ardAutomatic, "-", ardHorizontal}, {ardAny, "*", ardAny}, {ardDiagonalFalling, "\\", ardDiagonalFalling}};
  // The same rule for via shapes: square and long have no item, appear as "Octagon" and are stored
  // as octagon once accepted.
  const struct {
    int32_t shape;
    const char* shown;
    int32_t stored;
  } shapes[] = {{arvRound, "Round", arvRound}, {arvSquare, "Octagon", arvOctagon}, {arvLong, "Octagon", arvOctagon}};
  for (int i = 0; i < 3; ++i) {
    cArParams params;
    params.InitPasses(true);
    tArPassList passes = params.GetPasses();
    passes.front().PrefDir[0] = directions[i].code;
    passes.front().tpViaShape = shapes[i].shape;
    passes.front().RoutingGrid = 8128;
    QTabWidget tabs;
    auto* general = new cMenuAutoPageGeneral(&tabs, &passes.front(), b.drawing, nullptr);
    // Nine layers are in use, 1 to 8 and 16, which is the smallest count that splits into two
    // groups.
    EXPECT_EQ(ArRowGroups(ArGroupTitled(general, QStringLiteral("Preferred Directions"))), std::make_pair(5, 4));
    // The first direction box in the tree belongs to layer 1, matching PrefDir[0] set above.
    // value(0) gives null instead of failing when the list is empty.
    auto* direction = general->findChildren<cMenuAutoPrefDirComboBox*>().value(0);
    ASSERT_NE(direction, nullptr);
    // Six items, without the "Auto" that the main setup offers at index 6.
    EXPECT_EQ(direction->count(), 6);
    EXPECT_EQ(direction->currentText(), QString::fromLatin1(directions[i].shown));
    auto* shape = general->findChildren<cMenuAutoShapeComboBox*>().value(0);
    EXPECT_EQ(shape->currentText(), QString::fromLatin1(shapes[i].shown));
    // Opening the page must not alter a variant, even where the box cannot show the stored value;
    // the change comes with Accept.
    EXPECT_EQ(passes.front().PrefDir[0], directions[i].code) << "building stores nothing";
    EXPECT_EQ(passes.front().tpViaShape, shapes[i].shape) << "building stores nothing";
    bool ok = true;
    direction->Accept(&ok, false);
    shape->Accept(&ok, false);
    EXPECT_EQ(passes.front().PrefDir[0], directions[i].stored);
    EXPECT_EQ(passes.front().tpViaShape, shapes[i].stored);
    auto* grid = general->findChildren<cRealEdit*>().value(0);
    EXPECT_EQ(grid->text(), QStringLiteral("1"));
    grid->setText(QStringLiteral("12.5"));
    grid->Accept(nullptr, false);
    // The board shows mil, so 12.5 becomes 12.5 * 8128 = 101600 internal units. The fraction must
    // not be lost on the way.
    EXPECT_DOUBLE_EQ(passes.front().RoutingGrid, 12.5 * 8128);
  }

  cArParams params;
  params.InitPasses(true);
  tArPassList passes = params.GetPasses();
  QTabWidget tabs;
  tArPassParams* route = FindPass(passes, 3);
  // Marks the bottom layer's cost with a value by which its edit can be found further down.
  route->cfBase[15] = 7;
  auto* page = new cMenuAutoPagePass(&tabs, route, b.drawing, false, nullptr);
  EXPECT_EQ(ArRowGroups(ArGroupTitled(page, QStringLiteral("Layer Costs"))), std::make_pair(5, 4));
  // Costs such as " Avoid" end at 99, while a count such as "RipupTotal" goes up to 9999. The
  // typed values lie within these limits, so Accept has to report success.
  const struct {
    const char* label;
    const char* typed;
    int maximum;
  } rows[] = {{" Avoid", "12", 99}, {"RipupTotal", "2500", 9999}, {"Via", "8", 99}};
  for (const auto& row : rows) {
    cIntEdit* edit = ArEditBeside(page, QString::fromLatin1(row.label));
    ASSERT_NE(edit, nullptr) << row.label;
    EXPECT_EQ(edit->Maximum(), row.maximum) << row.label;
    edit->setText(QString::fromLatin1(row.typed));
    bool ok = true;
    edit->Accept(&ok, false);
    EXPECT_TRUE(ok) << row.label;
  }
  EXPECT_EQ(route->cfAvoid, 12);
  EXPECT_EQ(route->mnRipupTotal, 2500u);
  // "Via" stands in Costs and in Maximum; the first is cfVia.
  EXPECT_EQ(route->cfVia, 8);
  // Layer 16 is the ninth row, the fourth of the second group.
  QList<cIntEdit*> layerEdits = ArGroupTitled(page, QStringLiteral("Layer Costs"))->findChildren<cIntEdit*>();
  // One edit per used layer and nothing else in this group; the search below relies on that.
  ASSERT_EQ(layerEdits.size(), 9);
  cIntEdit* bottom = nullptr;
  // Finds the edit by the marker value 7 and not by its place in the list, so the check does not
  // depend on the order in which the page creates its rows.
  for (cIntEdit* edit : layerEdits)
    if (edit->text() == QStringLiteral("7"))
      bottom = edit;
  ASSERT_NE(bottom, nullptr);
  bottom->setText(QStringLiteral("33"));
  bottom->Accept(nullptr, false);
  // Layer 16 is the ninth row but is stored at index 15. A page that used the row number would
  // write to cfBase[8] instead.
  EXPECT_EQ(route->cfBase[15], 33);
  // The page adds value rows below its last group.
  page->AddValueRow(QStringLiteral("Extra"), &tArPassParams::mnSegments, 9999);
  // The row was given a pointer to a record member, so it edits mnSegments under a new label. This
  // shows that added rows are wired like the built-in ones.
  cIntEdit* extra = ArEditBeside(page, QStringLiteral("Extra"));
  ASSERT_NE(extra, nullptr);
  extra->setText(QStringLiteral("77"));
  extra->Accept(nullptr, false);
  EXPECT_EQ(route->mnSegments, 77u);
}

// The dialog edits pass 1 of a copy, on two pages: the general settings and the follow-me costs.
// The caller's list has to stay as it was even after OK, and the result is fetched through
// GetWorkingCopy.
TEST(ArFollowMe, EditsTheFollowMeRecordOfAWorkingCopy)
{
  cArDialogBoard b(ArLayers(12));
  cArParams params;
  params.InitPasses(true);
  tArPassList list = params.GetPasses();
  // This dialog does not offer "Auto", so the value appears as "-", as it does on the General
  // page.
  list.front().PrefDir[0] = ardAutomatic;
  cFollowMeDialog dialog(&b.window, list);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Follow-me parameters"));
  ASSERT_NE(dialog.GetTabs(), nullptr);
  ASSERT_EQ(dialog.GetTabs()->count(), 2);
  EXPECT_EQ(dialog.GetTabs()->tabText(0), QStringLiteral("General"));
  EXPECT_EQ(dialog.GetTabs()->tabText(1), QStringLiteral("Follow-me"));
  EXPECT_EQ(ArRowGroups(ArGroupTitled(&dialog, QStringLiteral("Preferred Directions"))), std::make_pair(6, 6));
  EXPECT_EQ(ArRowGroups(ArGroupTitled(&dialog, QStringLiteral("Layer Costs"))), std::make_pair(6, 6));
  auto* direction = dialog.findChildren<cMenuAutoPrefDirComboBox*>().value(0);
  EXPECT_EQ(direction->currentText(), QStringLiteral("-"));
  QWidget* followMe = dialog.GetTabs()->widget(1);
  const QStringList labels = ArLabelTexts(followMe);
  // Pass 1 is not a routing pass that rips up tracks, so these rows are missing, and there is no
  // box to switch it off either.
  for (const char* absent : {" Avoid", "RipupLevel", "RipupSteps", "RipupTotal"})
    EXPECT_FALSE(labels.contains(QString::fromLatin1(absent))) << absent;
  EXPECT_EQ(ArButton(&dialog, QStringLiteral("Active")), nullptr);

  cIntEdit* via = ArEditBeside(followMe, QStringLiteral("Via"));
  ASSERT_NE(via, nullptr);
  via->setText(QStringLiteral("17"));
  // Accept is not called on the edit here: pressing OK has to take over the text that was typed
  // last.
  dialog.GetOkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetWorkingCopy().front().cfVia, 17);
  EXPECT_EQ(dialog.GetWorkingCopy().front().index, 1);
  EXPECT_EQ(list.front().cfVia, params.GetPasses().front().cfVia) << "the caller's list is not the working copy";
}

TEST(ArFollowMe, WithoutAFollowMeRecordTheDialogIsEmpty)
{
  cArDialogBoard b({1, 16});
  cArParams params;
  params.InitPasses(true);
  tArPassList list;
  // Copies all records but the follow-me one, which is recognised by its index 1 and not by its
  // position.
  for (const tArPassParams& pass : params.GetPasses())
    if (pass.index != 1)
      list.push_back(pass);
  // Capturing has to begin before the dialog is built, since the constructor prints the message.
  testing::internal::CaptureStdout();
  cFollowMeDialog dialog(&b.window, list);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No ArParamSetFollowMe\n");
  EXPECT_EQ(dialog.GetTabs(), nullptr);
  // With no record to edit there are no tabs and no working copy, so callers have to check GetTabs
  // for null before they use it.
  EXPECT_TRUE(dialog.GetWorkingCopy().empty());
}

// A readable file replaces the working copy and rebuilds the pages; a refused one must leave both
// alone. Reading is stricter than in the main setup, because the extended keys are not allowed
// here.
TEST(ArFollowMe, LoadRebuildsTheTabsAndRefusesTheExtendedKeys)
{
  QTemporaryDir folder;
  cArDialogBoard b({1, 16});
  // With Optimize passes: the file's Follow-me section refers to the Route section,
  // which then is not the file's last (a reference that runs to the end of the file
  // ends the referring section too).
  cArParams params;
  params.InitPasses(false);
  cFollowMeDialog dialog(&b.window, params.GetPasses());
  cFileDialogAnswer files;

  // New lists route every layer in an automatic direction, which only the main setup
  // reads; this file gives fixed ones.
  tArPassList written = params.GetPasses();
  // A via cost that differs from the initial one, so that the value 23 seen later can come from
  // this file alone.
  written.front().cfVia = 23;
  for (uint8_t& code : written.front().PrefDir)
    code = ardHorizontal;
  written.front().PrefDir[0] = ardVertical;
  const QString plain = folder.filePath(QStringLiteral("plain.ctl"));
  ASSERT_TRUE(WriteControlFile(plain, written, false));
  files.answer = plain;
  // A new tab widget may take the old one's address: the old one is seen to go instead.
  QPointer<QTabWidget> before(dialog.GetTabs());
  // Makes sure there is a tab widget to lose; with a null pointer from the start the check after
  // the load would prove nothing.
  ASSERT_FALSE(before.isNull());
  ArButton(&dialog, QStringLiteral("Load..."))->click();
  EXPECT_EQ(files.asked.last(), QStringLiteral("Load"));
  // A QPointer turns null when its object is destroyed, so this shows that the old widget is
  // really gone by the time the click returns.
  EXPECT_TRUE(before.isNull()) << "the tabs are built anew";
  ASSERT_TRUE(dialog.GetTabs());
  EXPECT_EQ(dialog.GetWorkingCopy().front().cfVia, 23);
  EXPECT_EQ(ArEditBeside(dialog.GetTabs()->widget(1), QStringLiteral("Via"))->text(), QStringLiteral("23"));
  EXPECT_EQ(dialog.findChildren<cMenuAutoPrefDirComboBox*>().value(0)->currentText(), QStringLiteral("|"));

  // "a" (Auto) and the extended keys are for the main setup only.
  written.front().PrefDir[0] = ardAutomatic;
  // The value 5 must never arrive. Finding 23 after the refused load shows that nothing of the
  // file was taken over, not even its valid keys.
  written.front().cfVia = 5;
  const QString extended = folder.filePath(QStringLiteral("extended.ctl"));
  ASSERT_TRUE(WriteControlFile(extended, written, true));
  cMessageAnswers answers;
  files.answer = extended;
  before = dialog.GetTabs();
  ArButton(&dialog, QStringLiteral("Load..."))->click();
  EXPECT_TRUE(answers.Contains(QStringLiteral("Unknown parameter or invalid value")))
      << answers.Texts().join('|').toStdString();
  // Had the tabs been rebuilt, the QPointer would be null and differ from the new widget, so
  // equality means that the same widget is still there.
  EXPECT_EQ(dialog.GetTabs(), before);
  EXPECT_EQ(dialog.GetWorkingCopy().front().cfVia, 23);

  // Save writes without the extended keys.
  const QString saved = folder.filePath(QStringLiteral("saved.ctl"));
  files.answer = saved;
  ArButton(&dialog, QStringLiteral("Save as..."))->click();
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // The text must lack the extended key but contain an ordinary one; otherwise an empty file would
  // pass as well.
  EXPECT_FALSE(text.contains(QStringLiteral("Efforts")));
  EXPECT_TRUE(text.contains(QStringLiteral("cfVia")));
}

TEST(ArSetupDialogs, Screenshots)
{
  ArThreadLimits limits;
  // A limit above one brings the thread row into the picture of the main setup.
  initialMaxThreads = 8;
  cArDialogBoard b({1, 2, 15, 16});
  {
    cMainMenuAuto dialog(&b.window, QStringLiteral("(3 jobs)"));
    // Clears the Continue box so that the settings are drawn enabled and not greyed out.
    dialog.GetContinueBox()->click();
    dialog.adjustSize();
    const QImage picture = SaveScreenshot(&dialog, QStringLiteral("autorouter-main-setup"));
    EXPECT_GT(CountInk(picture), 2000);
  }
  {
    cArPageOwner owner;
    owner.resize(900, 420);
    cArParams params;
    params.InitPasses(false);
    tArPassList passes = params.GetPasses();
    auto* tabs = new QTabWidget;
    // The tab widget is created without a parent; adding it to the layout hands it to the owner,
    // which deletes it.
    owner.GetContentLayout()->addWidget(tabs);
    // The pages put themselves into the tab widget, which then owns them, so the pointers returned
    // by new need not be kept.
    new cMenuAutoPageGeneral(tabs, &passes.front(), b.drawing, &owner);
    for (tArPassParams& pass : passes)
      if (pass.index != 1)
        new cMenuAutoPagePass(tabs, &pass, b.drawing, false, &owner);
    // Tab 2 is the Route page, after General and Busses. The tab has to be current before the
    // picture is taken, because hidden pages are not drawn.
    tabs->setCurrentIndex(2);
    EXPECT_GT(CountInk(SaveScreenshot(&owner, QStringLiteral("autorouter-route-page"))), 2000);
    tabs->setCurrentIndex(0);
    EXPECT_GT(CountInk(SaveScreenshot(&owner, QStringLiteral("autorouter-general-page"))), 2000);
  }
  {
    cArParams params;
    params.InitPasses(true);
    cFollowMeDialog dialog(&b.window, params.GetPasses());
    dialog.GetTabs()->setCurrentIndex(1);
    dialog.resize(820, 400);
    EXPECT_GT(CountInk(SaveScreenshot(&dialog, QStringLiteral("autorouter-follow-me"))), 2000);
  }
}

/*
 * Drives the BGA dialogs on a small test board, both through their widgets and through their
 * slots. Control runs from the element dialog to the signal dialog of one element and on to the
 * layer chooser. The first two work on the same settings records, held per element, and
 * ApplyBgaSettings turns these records into element attributes. Nested dialogs block their caller,
 * so their handlers are queued before the click or signal that opens them. Results are checked as
 * list texts, composed settings text and attribute values.
 */
#include "autorouter/d_autodialogs.h"

#include "ar_dialog_board.h"
#include "controls/iconset.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "model/o_attribute.h"
#include "screenshot.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Layers 1, 2, 15 and 16: the four available ones.
class BgaDialogs : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { LoadSvgIcons(QFileInfo(KELVO_BINARY).absolutePath()); }

  // Each test runs inside one open undo step, closed by the destructor body while the board member
  // is still alive.
  BgaDialogs() : b({1, 2, 15, 16}) { b.drawing->BeginUndoStep(QStringLiteral("AUTO")); }
  ~BgaDialogs() override { b.drawing->EndUndoStep(); }

  static QStringList Texts(const QListWidget* list)
  {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
      texts << list->item(i)->text();
    return texts;
  }

  // Builds "NAME=value" parts for the attributes that exist, in the fixed order of the loop. An
  // attribute with an empty value gives "BGA=", while an absent one adds nothing, so an empty
  // result means that the element has none of the three.
  static QString Attributes(const oElement* element)
  {
    QStringList found;
    for (const char* name : {BgaAttributeName, BgaBackupAttributeName, BgaOldAttributeName})
      if (const oAttribute* attribute = element->FindAttribute(QString::fromLatin1(name), false))
        found << QStringLiteral("%1=%2").arg(QString::fromLatin1(name), attribute->GetEffectiveValue());
    return found.join(QLatin1Char(' '));
  }

  // The BGA U1 with 16 SMD pads; the signals S0 to S9 reach one pad each, S0 two.
  oElement* AddBgaWithSignals(int count)
  {
    // Signal i sits on pad i + 1, so S0 holds U1.P1 and U1.P16. Keep count at 15 or less: a
    // sixteenth signal would name U1.P16, which S0 already has.
    oElement* element = b.AddElement(QStringLiteral("U1"), 16);
    for (int i = 0; i < count; ++i) {
      QStringList pads{QStringLiteral("U1.P%1").arg(i + 1)};
      if (i == 0)
        pads << QStringLiteral("U1.P16");
      b.AddSignal(QStringLiteral("S%1").arg(i), pads);
    }
    return element;
  }

  // The tree keeps ownership of the rows, so the pointers are good only as long as the dialog
  // lives. A row of another type would come back as null.
  static std::vector<cBGATreeItem*> Rows(const cOneBgaDialog& dialog)
  {
    std::vector<cBGATreeItem*> rows;
    for (int i = 0; i < dialog.GetTree()->topLevelItemCount(); ++i)
      rows.push_back(dynamic_cast<cBGATreeItem*>(dialog.GetTree()->topLevelItem(i)));
    return rows;
  }

  // Selects the rows of the chooser whose layers are given and confirms.
  static void Choose(QWidget* widget, const std::vector<int>& layers, QStringList* preselected = nullptr,
                     QString* title = nullptr)
  {
    // ASSERT_NE leaves the function with a plain return, which works only in a void function; the
    // results therefore go out through the optional pointers.
    auto* chooser = dynamic_cast<cBGALayerSelect*>(widget);
    ASSERT_NE(chooser, nullptr);
    cLayerSelectList* list = chooser->GetList();
    if (title)
      *title = chooser->windowTitle();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      const int layer = row->text(list->NumberColumn()).toInt();
      // Read the selection of a row before it is overwritten below, or the list would hold the new
      // choice instead of the one the chooser opened with. Entries are appended, so a caller that
      // reuses the list has to clear it first.
      if (preselected && row->isSelected())
        *preselected << QString::number(layer);
      row->setSelected(std::find(layers.begin(), layers.end(), layer) != layers.end());
    }
    chooser->Ok();
  }

  // Declared before the settings and so destroyed after them; the settings are looked up by
  // pointers to elements of this board.
  cArDialogBoard b;
  tBgaSettingsMap settings;
};

} // namespace

TEST_F(BgaDialogs, ListsCandidatesAndDeclaredBgas)
{
  // U8 lies one pad below the limit and U9 exactly on it. J9 has nine pads too, but its third
  // argument keeps it out of the candidates.
  b.AddElement(QStringLiteral("U8"), 8);
  b.AddElement(QStringLiteral("U9"), 9);
  b.AddElement(QStringLiteral("J9"), 9, false);
  // One pad is far below the limit, yet these three are listed as BGAs because of their
  // attributes. B2 is created before B1, which tells element order from sorted order.
  oElement* on = b.AddElement(QStringLiteral("B2"), 1);
  oElement* off = b.AddElement(QStringLiteral("B1"), 1);
  oElement* broken = b.AddElement(QStringLiteral("B3"), 1);
  b.AddElement(QStringLiteral("A10"), 10);
  on->SetAttribute(QStringLiteral("BGA"), QStringLiteral("(NETS X)"));
  off->SetAttribute(QStringLiteral("BGA_BACKUP"), QStringLiteral("(MICROVIAS OFF)"));
  broken->SetAttribute(QStringLiteral("BGA"), QStringLiteral("NETS A"));

  // Must exist before the dialog, whose constructor already parses the attributes and reports the
  // broken one.
  cMessageAnswers answers;
  cBgaDialog dialog(&b.window, b.Board(), &settings);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("BGA Settings"));
  EXPECT_EQ(Texts(dialog.GetElementList()), QStringList({"A10", "U9"})) << "sorted, from 9 SMD pads up";
  EXPECT_EQ(Texts(dialog.GetBgaList()), QStringList({"B2", "B1", "B3"})) << "in element order";
  EXPECT_EQ(answers.Texts(), QStringList({"Wrong BGA attribute for element: B3 Expect '('"}));
  ASSERT_EQ(settings.size(), 3u);
  EXPECT_EQ(ComposeBgaSettings(*settings.at(on)), QStringLiteral("(NETS X)"));
  EXPECT_FALSE(settings.at(on)->inactive);
  EXPECT_TRUE(settings.at(off)->inactive);
  EXPECT_FALSE(settings.at(off)->microVias);
  EXPECT_EQ(ComposeBgaSettings(*settings.at(broken)), QString()) << "defaults for a broken text";
  // State 2 is a BGA in use and 1 one switched off. B3 counts as in use although its text could
  // not be parsed.
  const int states[] = {2, 1, 2};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(dynamic_cast<cBGAListItem*>(dialog.GetBgaList()->item(i))->GetState(), states[i]);
  EXPECT_EQ(dialog.GetElementList()->currentRow(), 0);
  EXPECT_EQ(dialog.GetBgaList()->currentRow(), 0);
  EXPECT_TRUE(dialog.GetAddButton()->isEnabled());
  EXPECT_TRUE(dialog.GetEditButton()->isEnabled());
}

TEST_F(BgaDialogs, DoubleClickSwitchesABgaOffAndOnAgain)
{
  // Nine pads would make U1 a candidate, but an element that has the attribute appears only in the
  // BGA list.
  oElement* element = b.AddElement(QStringLiteral("U1"), 9);
  element->SetAttribute(QStringLiteral("BGA"), QStringLiteral("(MICROVIAS ON)"));
  cBgaDialog dialog(&b.window, b.Board(), &settings);
  EXPECT_FALSE(dialog.GetAddButton()->isEnabled()) << "no candidates left";
  auto* item = dynamic_cast<cBGAListItem*>(dialog.GetBgaList()->item(0));
  ASSERT_NE(item, nullptr);
  // The item starts in state 2, so three double clicks give 1, 2, 1. The odd number leaves it
  // switched off, which the attribute check at the end depends on.
  const struct {
    int state;
    bool inactive;
  } steps[] = {{1, true}, {2, false}, {1, true}};
  for (const auto& step : steps) {
    emit dialog.GetBgaList()->itemDoubleClicked(item);
    EXPECT_EQ(item->GetState(), step.state);
    EXPECT_EQ(settings.at(element)->inactive, step.inactive);
  }
  // A fresh item has the "not yet" state, which a double click also switches off.
  cBGAListItem fresh(QStringLiteral("X"), 0);
  EXPECT_FALSE(fresh.icon().isNull());
  // The slot is called directly because this item belongs to no list that could emit the signal.
  dialog.SlotClicked(&fresh);
  EXPECT_EQ(fresh.GetState(), 1);

  ApplyBgaSettings(b.Board(), settings);
  // Switched off, the settings move from BGA to BGA_BACKUP. The value is empty because micro vias
  // are on by default and only departures from the defaults are written.
  EXPECT_EQ(Attributes(element), QStringLiteral("BGA_BACKUP="));
}

TEST_F(BgaDialogs, RemovingAndAddingAgainRestoresTheOldSettings)
{
  oElement* element = b.AddElement(QStringLiteral("U1"), 9);
  element->SetAttribute(QStringLiteral("BGA"), QStringLiteral("(NETS A)(MICROVIAS OFF)"));
  b.AddElement(QStringLiteral("U2"), 12);
  cBgaDialog dialog(&b.window, b.Board(), &settings);
  EXPECT_EQ(Texts(dialog.GetElementList()), QStringList({"U2"}));

  // Removing renames the attribute at once, without ApplyBgaSettings, and drops the record from
  // the map. With nine pads U1 then qualifies as a candidate again.
  dialog.GetRemoveButton()->click();
  EXPECT_EQ(Attributes(element), QStringLiteral("BGA_OLD=(NETS A)(MICROVIAS OFF)"));
  EXPECT_EQ(settings.count(element), 0u);
  EXPECT_EQ(Texts(dialog.GetElementList()), QStringList({"U1", "U2"}));
  EXPECT_FALSE(dialog.GetRemoveButton()->isEnabled());
  EXPECT_FALSE(dialog.GetEditButton()->isEnabled());
  dialog.GetRemoveButton()->click(); // nothing to remove: nothing happens
  EXPECT_EQ(Texts(dialog.GetElementList()), QStringList({"U1", "U2"}));

  // Row 0 is U1, since the candidates are sorted. Adding it renames BGA_OLD back to BGA and fills
  // a new record from that text.
  dialog.GetElementList()->setCurrentRow(0);
  dialog.GetAddButton()->click();
  EXPECT_EQ(Attributes(element), QStringLiteral("BGA=(NETS A)(MICROVIAS OFF)"));
  ASSERT_EQ(settings.count(element), 1u);
  EXPECT_EQ(ComposeBgaSettings(*settings.at(element)), QStringLiteral("(NETS A)(MICROVIAS OFF)"));
  EXPECT_EQ(Texts(dialog.GetBgaList()), QStringList({"U1"}));
  EXPECT_EQ(dynamic_cast<cBGAListItem*>(dialog.GetBgaList()->item(0))->GetState(), 2);

  // An element without an old text starts from the defaults; its attribute comes with
  // the settings being applied.
  oElement* second = b.Board()->FindElement(QStringLiteral("U2"));
  dialog.GetAddButton()->click();
  EXPECT_FALSE(dialog.GetAddButton()->isEnabled());
  EXPECT_EQ(ComposeBgaSettings(*settings.at(second)), QString());
  EXPECT_EQ(Attributes(second), QString());
  ApplyBgaSettings(b.Board(), settings);
  // The empty value still matters: the presence of the attribute is what declares the element a
  // BGA.
  EXPECT_EQ(Attributes(second), QStringLiteral("BGA="));
  EXPECT_EQ(Attributes(element), QStringLiteral("BGA=(NETS A)(MICROVIAS OFF)"));

  // Cancelling keeps what the buttons renamed.
  dialog.GetBgaList()->setCurrentRow(0);
  dialog.GetRemoveButton()->click();
  dialog.GetCancelButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(Attributes(element), QStringLiteral("BGA_OLD=(NETS A)(MICROVIAS OFF)"));
}

TEST_F(BgaDialogs, CancellingTheSignalsKeepsTheLayerEditsButNotTheMicroViaChoice)
{
  oElement* element = AddBgaWithSignals(2);
  element->SetAttribute(QStringLiteral("BGA"), QStringLiteral("(MICROVIAS ON)"));
  cBgaDialog bgas(&b.window, b.Board(), &settings);
  cModalDriver driver;
  // The click on the edit button returns only after the signal dialog has closed, so this handler
  // has to be queued first. The same holds for the chooser handler queued inside it.
  driver.Queue([&](QWidget* widget) {
    auto* dialog = dynamic_cast<cOneBgaDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    dialog->GetTree()->clearSelection();
    dialog->GetTree()->setCurrentItem(Rows(*dialog)[1]);
    dialog->GetMicroViaBox()->setChecked(false);
    driver.Queue([](QWidget* chooser) { Choose(chooser, {1}); });
    emit dialog->GetTree()->itemDoubleClicked(Rows(*dialog)[1], 0);
    // The layers went into the record when the chooser was confirmed, so cancelling here does not
    // undo them. The micro via choice is copied only on acceptance and is lost.
    dialog->GetCancelButton()->click();
  });
  bgas.GetEditButton()->click();
  EXPECT_EQ(driver.Handled(), 2);
  // S1 keeps layer 1 only: one signal each way, and a tie gives the admitting list.
  EXPECT_EQ(ComposeBgaSettings(*settings.at(element)), QStringLiteral("(LAYERS (2 S0)(15 S0)(16 S0))"));
  EXPECT_TRUE(settings.at(element)->microVias);
}

TEST_F(BgaDialogs, SignalTreeShowsPadCountsAndLayers)
{
  oElement* element = AddBgaWithSignals(3);
  b.AddElement(QStringLiteral("U2"), 9);
  // Reaches only U2, so it must not show up among the signals of U1.
  b.AddSignal(QStringLiteral("OTHER"), {QStringLiteral("U2.P1")});
  tBgaSettings record;
  QString error;
  // A leading minus turns a list into exclusions. S1 loses layer 1 and keeps "2 15 16 ", with a
  // trailing blank. S2 shows NONE, since -NETS shuts it out of all layers, whatever its layer
  // entry says. S0 is in neither list and shows ALL.
  ASSERT_TRUE(ParseBgaSettings(record, QStringLiteral("(-NETS S2)(LAYERS (-1 S1)(-2 S2))"), error));
  cOneBgaDialog dialog(nullptr, &b.window, b.Board(), QStringLiteral("Edit BGA signals of U1"), element, &record);
  const QTreeWidget* tree = dialog.GetTree();
  EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Signal"));
  EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("#"));
  EXPECT_EQ(tree->headerItem()->text(2), QStringLiteral("Layers"));
  EXPECT_EQ(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
  const char* rows[][3] = {{"S0", "2", "ALL"}, {"S1", "1", "2 15 16 "}, {"S2", "1", "NONE"}};
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  for (int i = 0; i < 3; ++i)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(tree->topLevelItem(i)->text(column), QString::fromLatin1(rows[i][column])) << i << column;
  EXPECT_EQ(dialog.GetAvailableCount(), 4);
  EXPECT_TRUE(dialog.GetMicroViaBox()->isChecked());
  dialog.GetMicroViaBox()->click();
  EXPECT_TRUE(dialog.changed);
  EXPECT_FALSE(dialog.microVias);
  EXPECT_TRUE(record.microVias) << "only accepting the dialog takes the choice over";

  tBgaSettings empty;
  // Has enough pads but no signals, so there is nothing to edit.
  oElement* lonely = b.AddElement(QStringLiteral("U3"), 9);
  cOneBgaDialog none(nullptr, &b.window, b.Board(), QStringLiteral("x"), lonely, &empty);
  EXPECT_EQ(none.GetTree()->topLevelItemCount(), 0);
  EXPECT_FALSE(none.GetEditButton()->isEnabled());
}

TEST_F(BgaDialogs, TwoSignalsWithDifferentLayersAreWarnedAboutAndTakeTheChosenLayers)
{
  oElement* element = AddBgaWithSignals(3);
  tBgaSettings record;
  QString error;
  ASSERT_TRUE(ParseBgaSettings(record, QStringLiteral("(LAYERS (-1 S1))"), error));
  cOneBgaDialog dialog(nullptr, &b.window, b.Board(), QStringLiteral("x"), element, &record);
  std::vector<cBGATreeItem*> rows = Rows(dialog);
  dialog.GetTree()->clearSelection();
  // NoUpdate makes S2 the current row without selecting it, so the test can tell the current row
  // from the selected ones.
  dialog.GetTree()->setCurrentItem(rows[2], 0, QItemSelectionModel::NoUpdate);
  // S1 is selected before S0, yet the chooser opens with the layers of S0: tree order decides, not
  // the order of selection.
  rows[1]->setSelected(true);
  rows[0]->setSelected(true);

  cMessageAnswers answers;
  cModalDriver driver;
  QStringList preselected;
  QString title;
  driver.Queue([&](QWidget* widget) { Choose(widget, {2, 16}, &preselected, &title); });
  dialog.SlotEditLayerBga();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(answers.Texts(), QStringList({"Warning: 'More than one signal selected!\nThe selected signals initially "
                                          "had different layer settings!'"}));
  EXPECT_EQ(title, QStringLiteral("Layer settings of Selected Signals"));
  EXPECT_EQ(preselected, QStringList({"1", "2", "15", "16"})) << "from the first selected signal, S0";
  EXPECT_TRUE(dialog.changed);
  EXPECT_EQ(rows[0]->text(2), QStringLiteral("2 16 "));
  EXPECT_EQ(rows[1]->text(2), QStringLiteral("2 16 "));
  EXPECT_EQ(rows[2]->text(2), QStringLiteral("ALL")) << "the current item was not selected";
  // Layers 1 and 15 are left to S2 alone: the admitting list is the shorter one.
  EXPECT_EQ(ComposeBgaSettings(record), QStringLiteral("(LAYERS (1 S2)(15 S2))"));

  // One signal: no warning, its own layers preselected; emptied it is no longer escaped.
  answers.Clear();
  dialog.GetTree()->clearSelection();
  dialog.GetTree()->setCurrentItem(rows[1]);
  preselected.clear();
  driver.Queue([&](QWidget* widget) { Choose(widget, {}, &preselected, &title); });
  dialog.SlotEditLayerBga();
  EXPECT_TRUE(answers.Texts().isEmpty());
  EXPECT_EQ(title, QStringLiteral("Layers"));
  EXPECT_EQ(preselected, QStringList({"2", "16"}));
  EXPECT_EQ(rows[1]->text(2), QStringLiteral("NONE"));
  // S1 has no layer left and moves to the net list. One excluded signal against two kept ones
  // makes the excluding form the shorter.
  EXPECT_TRUE(record.excludeNets);
  EXPECT_EQ(record.nets, QStringList({"S1"}));
}

TEST_F(BgaDialogs, TenSignalsOfWhichThreeKeepAllLayersGiveTheirIncludeList)
{
  oElement* element = b.AddElement(QStringLiteral("U1"), 16);
  element->SetAttribute(QStringLiteral("BGA"), QStringLiteral("(MICROVIAS ON)"));
  for (int i = 0; i < 10; ++i)
    b.AddSignal(QStringLiteral("S%1").arg(i), {QStringLiteral("U1.P%1").arg(i + 1)});
  cBgaDialog bgas(&b.window, b.Board(), &settings);
  cModalDriver driver;
  driver.Queue([&](QWidget* widget) {
    auto* dialog = dynamic_cast<cOneBgaDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit BGA signals of U1"));
    std::vector<cBGATreeItem*> rows = Rows(*dialog);
    ASSERT_EQ(rows.size(), 10u);
    dialog->GetTree()->clearSelection();
    // Rows 3 to 9 are emptied, leaving seven signals without layers and three with all. Naming the
    // three is shorter, so the net list becomes an including one.
    for (int i = 3; i < 10; ++i)
      rows[i]->setSelected(true);
    dialog->GetMicroViaBox()->setChecked(false);
    // The chooser runs from inside this dialog's event loop.
    driver.Queue([](QWidget* chooser) { Choose(chooser, {}); });
    dialog->SlotEditLayerBga();
    dialog->GetOkButton()->click();
  });
  bgas.GetEditButton()->click();
  EXPECT_EQ(driver.Handled(), 2);
  const tBgaSettings& record = *settings.at(element);
  EXPECT_FALSE(record.excludeNets);
  EXPECT_EQ(record.nets, QStringList({"S0", "S1", "S2"}));
  EXPECT_FALSE(record.microVias);
  ApplyBgaSettings(b.Board(), settings);
  // LAYERS is written here even without entries, and the blank after it is part of the expected
  // text.
  EXPECT_EQ(Attributes(element), QStringLiteral("BGA=(NETS S0 S1 S2)(LAYERS )(MICROVIAS OFF)"));
}

TEST_F(BgaDialogs, Screenshots)
{
  oElement* element = AddBgaWithSignals(6);
  // Gives the picture a mix of rows: S0 and S1 keep all layers, S2 has 15 and 16, S3 and S4 have
  // 1, 15 and 16, and S5 has none.
  element->SetAttribute(QStringLiteral("BGA"), QStringLiteral("(-NETS S5)(LAYERS (-1 S2)(2 S0 S1))"));
  b.AddElement(QStringLiteral("U7"), 9);
  b.AddElement(QStringLiteral("U4"), 12);
  cBgaDialog bgas(&b.window, b.Board(), &settings);
  bgas.adjustSize();
  EXPECT_GT(CountInk(SaveScreenshot(&bgas, QStringLiteral("bga-settings"))), 1000);
  // Borrows the record that the constructor of the first dialog put into the map, so that dialog
  // has to be built first and the entry must stay while this one lives.
  cOneBgaDialog one(&bgas, &b.window, b.Board(), QStringLiteral("Edit BGA signals of U1"), element,
                    settings.at(element).get());
  one.resize(420, 320);
  EXPECT_GT(CountInk(SaveScreenshot(&one, QStringLiteral("bga-signals"))), 1000);
  // A named local, because the chooser takes its address; it has to outlive the chooser.
  cLayerInfo table = b.drawing->GetSettings().GetLayerInfo();
  cBGALayerSelect chooser(&b.window, &table, Rows(one)[0], QString());
  EXPECT_EQ(chooser.GetList()->topLevelItemCount(), 4);
  EXPECT_GT(CountInk(SaveScreenshot(&chooser, QStringLiteral("bga-layers"))), 1000);
}

// The Layers tab of the design rules dialog: the set-up text and the graphical editor
// built from it (stackup and via pair tables, layer count, buttons), the error panel
// and the refusal of a text that does not parse, and the drawing of the stack.
#include "checks/d_drc.h"
#include "checks/designrules.h"
#include "geometry/units.h"
#include "model/o_board.h"

#include "../model/undoable_drawing.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "qt_print.h"
#include "screenshot.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace DesignRulesLayersTest {

// The drawing tests compare pixels with these exactly, not within a tolerance, so a change of
// shade by a single step in the drawn copper, core or cross shows up as a failure.
const QColor Copper(255, 0, 0);
const QColor Core(0, 157, 0);
const QColor Prepreg(205, 198, 205);
const QColor Yellow(255, 255, 0);

// Compared as a whole with the tool tips of the disabled controls, line breaks included, so the
// wording here and in the dialog has to change together.
const QString Tooltip = QStringLiteral(
    "Layer Stackup GUI is disabled due to complex/custom layer stackup,\nwhich is a missing Top or Bottom layer, "
    "odd-number of layers,\nor unsymetrical layers.\nCustom Layer Stackup can be edited in the Setup edit box");

// The cells of every row, joined by "|"; the stackup table without its thicknesses.
QStringList Rows(const QAbstractItemModel* model, int columns = 3)
{
  // An insulation row has no layer number, so its first cell is empty and the joined text starts
  // with the separator, as in "|Core". Callers pass 2 columns to compare layer and material only.
  QStringList rows;
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < columns; ++column)
      cells << model->index(row, column).data().toString();
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

// Parses a set-up text independently of the page and lists the layers it holds, so a test can
// check what the rewritten text means and not only how it looks.
QVector<int> PresentLayers(const QString& setup)
{
  cLayerStack stack(setup);
  QVector<int> layers;
  // A text that does not parse gives -1, which is no layer number. An empty list would read as a
  // stack without layers and hide the reason of a failure.
  if (!stack.ParseSetup())
    return {-1};
  for (int layer = 1; layer <= 16; ++layer)
    if (stack.IsPresent(layer))
      layers << layer;
  return layers;
}

// Converts the whole pixmap for one pixel, which is good enough for single samples; Inked()
// converts once and then loops over the image.
QColor Pixel(const QPixmap& pixmap, int x, int y)
{
  return pixmap.toImage().pixelColor(x, y);
}

// Pixels of the rectangle that are not white.
int Inked(const QPixmap& pixmap, const QRect& area)
{
  // One conversion before the loops: going through Pixel() here would convert the whole pixmap
  // again for each point of the area.
  const QImage image = pixmap.toImage();
  int inked = 0;
  // QRect::bottom() and right() are the last row and column inside the rectangle, hence the
  // inclusive comparisons. QRect(0, 15, 18, 20) covers columns 0 to 17 and rows 15 to 34.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      inked += image.pixelColor(x, y) != QColor(Qt::white);
  return inked;
}

// A limit instead of an exact value, so a softened edge of a marker still counts. The other
// colours of the drawing stay out: copper fails on its red of 255, the core on its green of 157,
// white and yellow on red as well.
bool IsBlack(const QColor& colour)
{
  return colour.red() < 60 && colour.green() < 60 && colour.blue() < 60;
}

// Shared set-up for the tests of the page. Open() puts a text into the rules and builds a page on
// them; Setup() reads back the text the page holds now, which may differ from the one in the rules
// until it is accepted.
class DesignRulesLayers : public ::testing::Test {
protected:
  cDesignRulesPageLayers* Open(const QString& setup)
  {
    // The rules get the text before the page exists, because the page takes its first text from
    // them. A later change of the rules alone needs a refresh, as RefreshedRulesRebuildThePage
    // shows.
    rules.SetLayerSetup(setup);
    page = new cDesignRulesPageLayers(&tabs, &rules);
    return page;
  }
  QString Setup() const { return page->GetSetupField()->text(); }

  // Gathers the messages raised during a test, so that a test can also assert that none came up.
  cMessageAnswers answers;
  cDesignRules rules;
  // Members are destroyed in reverse order, so the tab widget goes before the rules that the pages
  // point to. Keep it declared after them.
  QTabWidget tabs;
  // The page of the latest Open(). Tests that loop over cases call Open() once per case, so
  // pointers to widgets or models taken from the page in one round must not be carried into the
  // next.
  cDesignRulesPageLayers* page = nullptr;
};

// The tests stay inside the namespace: the helpers' names are common ones.

TEST_F(DesignRulesLayers, SetupTextsGiveTheTablesAndTheEditor)
{
  // One set-up text and what the page must make of it: the rows of both tables, whether the stack
  // counts as custom, which locks the controls that change its structure, and the entry chosen in
  // the layer count box.
  struct Case {
    const char* setup;
    QStringList layers;
    QStringList vias;
    bool custom;
    int countIndex;
  };
  // The count index is half the number of layers less one and not below zero: six layers give 2,
  // three give 0, and a lone layer gives 0 too. A stack is symmetric when its layers pair up to
  // 17: 3 and 14 do, 3 and 15 do not, so the latter is custom although it has four layers, both
  // outer ones included.
  const Case cases[] = {
      {"(1*16)", {"1|Copper", "|Core", "16|Copper"}, {"Through|1|16"}, false, 0},
      // Both ends are the outer layers: a through via, though layer 16 is missing.
      {"(1*2)", {"1|Copper", "|Core", "2|Copper"}, {"Through|1|2"}, true, 0},
      {"[2:(1+(2*3)+(14*15)+16):15]",
       {"1|Copper", "|Prepreg", "2|Copper", "|Core", "3|Copper", "|Prepreg", "14|Copper", "|Core", "15|Copper",
        "|Prepreg", "16|Copper"},
       {"Buried|2|3", "Buried|14|15", "Through|1|16", "Blind|1|2", "Blind|15|16"},
       false,
       2},
      {"1*2*16", {"1|Copper", "|Core", "2|Copper", "|Core", "16|Copper"}, {}, true, 0},
      {"1+3*14+16", {"1|Copper", "|Prepreg", "3|Copper", "|Core", "14|Copper", "|Prepreg", "16|Copper"}, {}, false, 1},
      {"1+3*15+16", {"1|Copper", "|Prepreg", "3|Copper", "|Core", "15|Copper", "|Prepreg", "16|Copper"}, {}, true, 1},
      // A lone layer shows the isolation under it too.
      {"16", {"16|Copper", "|Prepreg"}, {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    Open(c.setup);
    ASSERT_NE(page->GetStackupWidget(), nullptr);
    // A text that parses must bring the graphical editor to the front; the error label shares the
    // same stacked widget.
    EXPECT_EQ(page->GetStackedWidget()->currentWidget(), page->GetStackupWidget());
    EXPECT_EQ(Rows(page->GetStackupModel(), 2), c.layers);
    EXPECT_EQ(Rows(page->GetViaModel()), c.vias);
    EXPECT_EQ(page->GetLayerCountBox()->currentIndex(), c.countIndex);
    // The entries run from 2 to 16 layers in steps of two, which makes eight, with "16 layers"
    // last at index 7.
    EXPECT_EQ(page->GetLayerCountBox()->count(), 8);
    EXPECT_EQ(page->GetLayerCountBox()->itemText(7), QStringLiteral("16 layers"));
    // The list names QWidget* explicitly because the box and the buttons are of different classes,
    // from which the compiler could not deduce a common element type.
    for (QWidget* control : std::initializer_list<QWidget*>{page->GetLayerCountBox(), page->GetRemoveLayersButton(),
                                                            page->GetAddLayersButton(), page->GetRemoveViaButton(),
                                                            page->GetAddViaButton()}) {
      EXPECT_EQ(control->isEnabled(), !c.custom);
      EXPECT_EQ(control->toolTip(), c.custom ? Tooltip : QString());
    }
    // The tables stay usable either way.
    EXPECT_TRUE(page->GetStackupView()->isEnabled());
    // Thicknesses can be edited even in a custom stack, so only the controls that add or remove
    // something are switched off.
    EXPECT_TRUE(page->GetViaView()->isEnabled());
    EXPECT_TRUE(page->GetDisplay().IsDrawn());
    // The label holds a pixmap of its own, so comparing the images proves that the finished
    // drawing was handed over to it and not an earlier state.
    EXPECT_EQ(page->GetPictureLabel()->pixmap(Qt::ReturnByValue).toImage(), page->GetDisplay().toImage());
    EXPECT_EQ(page->GetThicknessLabel()->text(), FormatLength(rules.GetBoardThickness(page->GetStack())));
  }
}

TEST_F(DesignRulesLayers, TheLayoutTheLabelsAndTheTooltip)
{
  Open(QStringLiteral("(1*16)"));
  EXPECT_EQ(page->GetTitle(), QStringLiteral("Layers"));
  EXPECT_EQ(page->GetDescriptionLabel(), nullptr);
  ASSERT_NE(page->GetPictureLabel(), nullptr);
  // Before anything is clicked the set-up field already counts as the focused one; the thickness
  // editors must not take that place later.
  EXPECT_EQ(page->GetFocusedField(), page->GetSetupField());
  EXPECT_EQ(page->GetStackedWidget()->widget(0), page->GetErrorLabel());
  QStringList labels;
  // findChildren() searches all levels below the page, so labels inside the stacked editor are
  // found as well as those placed directly on the page.
  for (QLabel* label : page->findChildren<QLabel*>())
    labels << label->text();
  for (const char* text : {"Setup", "Total Board Thickness: ", "Layer Pairs:", "Via Pairs:"})
    EXPECT_TRUE(labels.contains(QString::fromLatin1(text))) << text;
  const QString tip = page->GetSetupField()->toolTip();
  EXPECT_TRUE(tip.startsWith(QStringLiteral("Layers are combined through either <i>core</i> or <i>prepreg</i>")));
  EXPECT_TRUE(tip.contains(QStringLiteral("<tt>[2:(1+(2*3)+(14*15)+16):15]</tt>")));
  // The label carries the same help as the field, so hovering over either one explains the syntax.
  for (QLabel* label : page->findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("Setup")) {
      EXPECT_EQ(label->toolTip(), tip);
    }
  }
  const QAbstractItemModel* layers = page->GetStackupModel();
  const QAbstractItemModel* vias = page->GetViaModel();
  EXPECT_EQ(layers->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Layer"));
  EXPECT_EQ(layers->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Material"));
  EXPECT_EQ(layers->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Thickness"));
  EXPECT_EQ(vias->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
  EXPECT_EQ(vias->headerData(1, Qt::Horizontal).toString(), QStringLiteral("From"));
  EXPECT_EQ(vias->headerData(2, Qt::Horizontal).toString(), QStringLiteral("To"));
  // A vertical header or another role yields an invalid value, so the view gets neither row titles
  // nor header tool tips from the model.
  EXPECT_FALSE(layers->headerData(0, Qt::Vertical).isValid());
  EXPECT_FALSE(layers->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
  EXPECT_EQ(layers->columnCount(), 3);
  EXPECT_EQ(vias->columnCount(), 3);
  // The layer column offers nothing to edit, so its edit role is empty although its display role
  // has the number.
  EXPECT_FALSE(layers->index(0, 0).data(Qt::EditRole).isValid());
  EXPECT_EQ(page->GetStackupView()->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(page->GetStackupView()->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(page->GetViaView()->selectionBehavior(), QAbstractItemView::SelectRows);
  // Several via pairs can be selected together, which MinusRemovesTheSelectedViaPairs depends on,
  // while the stackup table has one current layer for the drawing to mark.
  EXPECT_NE(page->GetViaView()->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(page->GetRemoveLayersButton()->text(), QStringLiteral(" - "));
  EXPECT_EQ(page->GetAddLayersButton()->text(), QStringLiteral(" + "));
}

TEST_F(DesignRulesLayers, AnEmptySetupBecomesTheDefaultTwoLayers)
{
  // Starts with four layers, so that the two found afterwards can only come from the default and
  // not from the stack shown before.
  Open(QStringLiteral("(1+2*15+16)"));
  // Clearing the field is enough to trigger the replacement; no button or focus change is
  // involved. The empty text never reaches the error panel.
  page->GetSetupField()->clear();
  EXPECT_EQ(Setup(), QStringLiteral("(1*16)"));
  EXPECT_EQ(page->GetStack().GetLayerCount(), 2);
  EXPECT_EQ(Rows(page->GetStackupModel(), 2), QStringList({"1|Copper", "|Core", "16|Copper"}));
  EXPECT_EQ(page->GetStackedWidget()->currentWidget(), page->GetStackupWidget());
}

// Each graphical edit rewrites the set-up text, and the text holds the edited stack.
TEST_F(DesignRulesLayers, GraphicalEditsRewriteTheText)
{
  // Returns the edit as a function of the page, because the page is created only when the case
  // runs; the box could not be looked up while the table is being built.
  const auto countItem = [](int index) {
    return [index](cDesignRulesPageLayers* page) { page->GetLayerCountBox()->setCurrentIndex(index); };
  };
  // Takes a pointer to the getter and not the button itself, for the same reason: the button
  // belongs to a page that Open() has yet to make.
  const auto click = [](QPushButton* (cDesignRulesPageLayers::*button)() const) {
    return [button](cDesignRulesPageLayers* page) { (page->*button)()->click(); };
  };
  // A starting text, one graphical edit, and the layers and via pairs that must remain. Layers
  // come and go in pairs at the middle of the stack: four layers plus two gives 3 and 14 next to 2
  // and 15, and four less two leaves the outer ones.
  struct Case {
    const char* setup;
    std::function<void(cDesignRulesPageLayers*)> edit;
    QVector<int> layers;
    QStringList vias;
  };
  const Case cases[] = {
      {"(1*16)", countItem(1), {1, 2, 15, 16}, {"Through|1|16"}},
      {"(1*16)", countItem(7), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {"Through|1|16"}},
      {"(1+2*3+4*13+14*15+16)", countItem(0), {1, 16}, {"Through|1|16"}},
      // The pairs that name removed layers go with them.
      {"[2:(1+(2*3)+(14*15)+16):15]", countItem(0), {1, 16}, {"Through|1|16"}},
      {"(1+2*15+16)", click(&cDesignRulesPageLayers::GetAddLayersButton), {1, 2, 3, 14, 15, 16}, {"Through|1|16"}},
      {"(1+2*15+16)", click(&cDesignRulesPageLayers::GetRemoveLayersButton), {1, 16}, {"Through|1|16"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    Open(c.setup);
    c.edit(page);
    // Guards against an edit that did nothing, which the checks of the tables alone might not tell
    // apart from a correct one.
    EXPECT_NE(Setup(), QString::fromLatin1(c.setup));
    EXPECT_EQ(PresentLayers(Setup()), c.layers);
    EXPECT_EQ(Rows(page->GetViaModel()), c.vias);
    // For 16 layers the index is 16 / 2 - 1 = 7, for 2 layers it is 0. The box has to follow the
    // plus and minus buttons as well as its own selection.
    EXPECT_EQ(page->GetLayerCountBox()->currentIndex(), c.layers.size() / 2 - 1);
    // Between n copper layers lie n - 1 insulations, so four layers make 7 rows and sixteen make
    // 31.
    EXPECT_EQ(page->GetStackupModel()->rowCount(), 2 * c.layers.size() - 1);
    // The rules take the text only when the dialog accepts.
    EXPECT_EQ(rules.GetLayerSetup(), QString::fromLatin1(c.setup));
  }
}

TEST_F(DesignRulesLayers, RefusedEditsChangeNothing)
{
  // All sixteen layers in use, the upper limit; the plus button has nothing left to add. The lower
  // limit is the two outer layers.
  const QString sixteen = QStringLiteral("(1*2+3*4+5*6+7*8+9*10+11*12+13*14+15*16)");
  struct Case {
    QString setup;
    QPushButton* (cDesignRulesPageLayers::*button)() const;
  };
  const Case cases[] = {
      {sixteen, &cDesignRulesPageLayers::GetAddLayersButton},
      {QStringLiteral("(1*16)"), &cDesignRulesPageLayers::GetRemoveLayersButton},
      // Nothing selected.
      {QStringLiteral("(1*16)"), &cDesignRulesPageLayers::GetRemoveViaButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup.toStdString());
    Open(c.setup);
    // Kept for its address only: the same widget afterwards means that the refused edit did not go
    // through a rebuild, which would also lose the selection and the scroll position.
    QWidget* before = page->GetStackupWidget();
    (page->*c.button)()->click();
    EXPECT_EQ(Setup(), c.setup);
    // Not even rebuilt.
    EXPECT_EQ(page->GetStackupWidget(), before);
  }
}

TEST_F(DesignRulesLayers, TheAddViaPairDialog)
{
  // Two layers to choose, how the dialog is closed, and the via pairs expected afterwards. The
  // order of the two choices does not matter, and a pair of one layer with itself, or one that
  // exists already, adds nothing.
  struct Case {
    const char* from;
    const char* to;
    bool accept;
    QStringList vias;
  };
  const Case cases[] = {
      {"1", "2", true, {"Through|1|16", "Blind|1|2"}},
      {"2", "1", true, {"Through|1|16", "Blind|1|2"}},
      {"2", "15", true, {"Through|1|16", "Buried|2|15"}},
      {"2", "2", true, {"Through|1|16"}},
      {"1", "16", true, {"Through|1|16"}},
      {"1", "2", false, {"Through|1|16"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to + (c.accept ? " OK" : " Cancel"));
    Open(QStringLiteral("(1+2*15+16)"));
    const QString before = Setup();
    // The dialog is modal, so the click that opens it returns only after it has closed. What shall
    // happen inside must therefore be queued before the click, and the variables captured by
    // reference must live until then.
    cModalDriver driver;
    QStringList items;
    driver.Queue([&](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Via Pair"));
      // The boxes are found through the labels whose buddies they are, so the test needs no object
      // names and checks the keyboard link between label and box along the way.
      QComboBox* boxes[2] = {};
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("From:"))
          boxes[0] = qobject_cast<QComboBox*>(label->buddy());
        if (label->text() == QStringLiteral("To:"))
          boxes[1] = qobject_cast<QComboBox*>(label->buddy());
      }
      ASSERT_NE(boxes[0], nullptr);
      ASSERT_NE(boxes[1], nullptr);
      EXPECT_EQ(boxes[0]->currentIndex(), 0);
      for (int i = 0; i < boxes[1]->count(); ++i)
        items << boxes[1]->itemText(i);
      boxes[0]->setCurrentText(QString::fromLatin1(c.from));
      boxes[1]->setCurrentText(QString::fromLatin1(c.to));
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      buttons->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    page->GetAddViaButton()->click();
    EXPECT_EQ(driver.Handled(), 1);
    // Each layer of the stack is on offer and no other, in order from top to bottom.
    EXPECT_EQ(items, QStringList({"1", "2", "15", "16"}));
    QStringList rows = Rows(page->GetViaModel());
    QStringList expected = c.vias;
    // Both lists are sorted because the order of the rows follows the way the stack nests its
    // pairs, which is not what this test is about.
    rows.sort();
    expected.sort();
    EXPECT_EQ(rows, expected);
    // The starting text has one pair, the through via. More than one expected pair thus means the
    // text must have changed, and exactly one means it must be the same as before.
    EXPECT_EQ(Setup() != before, c.vias.size() > 1);
    // Parsing the new text and formatting it again must give it back unchanged: what the page
    // writes is both valid and already in the form that FormatSetup() produces.
    cLayerStack parsed(Setup());
    ASSERT_TRUE(parsed.ParseSetup());
    EXPECT_EQ(parsed.FormatSetup(), Setup());
  }
}

TEST_F(DesignRulesLayers, MinusRemovesTheSelectedViaPairs)
{
  Open(QStringLiteral("[2:(1+(2*3)+(14*15)+16):15]"));
  QItemSelectionModel* selection = page->GetViaView()->selectionModel();
  const QAbstractItemModel* vias = page->GetViaModel();
  // The selection below goes by row number, so the test first makes sure that rows 0 and 3 hold
  // the pairs it means to remove.
  ASSERT_EQ(Rows(vias).value(0), QStringLiteral("Buried|2|3"));
  ASSERT_EQ(Rows(vias).value(3), QStringLiteral("Blind|1|2"));
  // Select adds to what is selected already and Rows widens it to the whole row, so after the
  // second call both pairs are selected.
  selection->select(vias->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  selection->select(vias->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  page->GetRemoveViaButton()->click();
  // The model is fetched again instead of using the earlier pointer, since an edit of the stack
  // can replace the editor together with its models.
  QStringList rows = Rows(page->GetViaModel());
  rows.sort();
  // The two blind pairs share one pair of square brackets in the text, yet they can be removed one
  // by one: 1-2 goes and 15-16 stays.
  EXPECT_EQ(rows, QStringList({"Blind|15|16", "Buried|14|15", "Through|1|16"}));
  cLayerStack parsed(Setup());
  ASSERT_TRUE(parsed.ParseSetup());
  EXPECT_EQ(parsed.FormatSetup(), Setup());
  // Removing via pairs must leave the copper alone, including layers 2 and 3 of the removed buried
  // pair.
  EXPECT_EQ(PresentLayers(Setup()), QVector<int>({1, 2, 3, 14, 15, 16}));
}

TEST_F(DesignRulesLayers, ThicknessesGoIntoTheRulesAndLeaveTheText)
{
  // A thickness cell, the entry of the rules behind it, and the limit and ordinal its editor must
  // have. Ordinals count from the top of the stack, copper upwards from 1 and insulations
  // downwards from -1, so layer 16 is 4 in a stack of four and 1 when it is alone.
  struct Case {
    const char* setup;
    int row;
    int* (*entry)(cDesignRules&);
    int maximum;
    int ordinal;
  };
  // Copper and insulation are stored by layer number less one, not by position: the core below
  // layer 2 is mtIsolate[1], layer 16 is mtCopper[15]. The lone layer 16 is the exception, as its
  // insulation is the first entry. The limits are 8 mm for insulation and 1 mm for copper, at
  // 320000 units to the millimetre.
  const Case cases[] = {
      {"(1+2*15+16)", 3, [](cDesignRules& r) { return &r.mtIsolate[1]; }, 2560000, -2},
      {"(1+2*15+16)", 6, [](cDesignRules& r) { return &r.mtCopper[15]; }, 320000, 4},
      {"(1*16)", 1, [](cDesignRules& r) { return &r.mtIsolate[0]; }, 2560000, -1},
      {"16", 1, [](cDesignRules& r) { return &r.mtIsolate[0]; }, 2560000, -1},
      {"16", 0, [](cDesignRules& r) { return &r.mtCopper[15]; }, 320000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " row " + std::to_string(c.row));
    // Assigned in place, so the address that the pages hold stays the same while the thicknesses
    // return to their defaults.
    rules = cDesignRules();
    Open(c.setup);
    const QString text = Setup();
    const QString total = page->GetThicknessLabel()->text();
    QTableView* view = page->GetStackupView();
    const QModelIndex index = view->model()->index(c.row, 2);
    EXPECT_TRUE(index.flags() & Qt::ItemIsEditable);
    QAbstractItemDelegate* delegate = view->itemDelegateForColumn(2);
    ASSERT_NE(delegate, nullptr);
    // The test calls the delegate itself, playing the part of the view: create the editor, fill
    // it, write it back. The editor has the viewport as parent, but deleting a child first takes
    // it off its parent, so the unique_ptr may own it.
    std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index));
    auto* field = qobject_cast<cMultiLayerDataField*>(editor.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Maximum(), c.maximum);
    EXPECT_EQ(field->Minimum(), 0);
    EXPECT_EQ(field->GetOrdinal(), c.ordinal);
    delegate->setEditorData(field, index);
    EXPECT_EQ(field->GetValue(), *c.entry(rules));
    // A value unlike any default, so that finding it in the rules proves that this very entry was
    // written.
    field->SetValue(54321);
    delegate->setModelData(field, view->model(), index);
    EXPECT_EQ(*c.entry(rules), 54321);
    // The set-up text describes layers, materials and vias but no thicknesses, so it must not
    // change here.
    EXPECT_EQ(Setup(), text);
    EXPECT_EQ(view->model()->index(c.row, 2).data().toString(), FormatLength(54321));
    EXPECT_EQ(page->GetThicknessLabel()->text(), FormatLength(rules.GetBoardThickness(page->GetStack())));
    // The total has to move as well, which shows that the label is renewed after an edit and that
    // the entry counts towards the thickness of this stack.
    EXPECT_NE(page->GetThicknessLabel()->text(), total);
  }
}

// More layers make no thicker board: "4 layers" for the 1.6 mm board of two layers
// that default.dru describes (a 1.53 mm core) gives 0.2 mm of prepreg, a 1.06 mm core
// and 0.2 mm of prepreg, 1.6 mm in all, symmetric; the other counts and the buttons
// keep the thickness too. The built-in thicknesses, which stand for no real board,
// stay the built-in ones.
TEST_F(DesignRulesLayers, AnotherLayerCountKeepsTheBoardThickness)
{
  constexpr int Board = 512000;  // 1.6 mm
  // Within this test the name means a thickness and hides the colour of the same name from the
  // namespace.
  constexpr int Copper = 11200;  // 35 um
  const auto countItem = [](int index) {
    return [index](cDesignRulesPageLayers* page) { page->GetLayerCountBox()->setCurrentIndex(index); };
  };
  const auto click = [](QPushButton* (cDesignRulesPageLayers::*button)() const) {
    return [button](cDesignRulesPageLayers* page) { (page->*button)()->click(); };
  };
  const auto copper = [](int layer) { return QStringLiteral("%1|Copper|%2").arg(layer).arg(FormatLength(Copper)); };
  const auto insulation = [](const char* material, int thickness) {
    return QStringLiteral("|%1|%2").arg(QLatin1String(material), FormatLength(thickness));
  };
  // Adds up to the board: 4 * 11200 of copper, 2 * 64000 of prepreg and 339200 of core make
  // 512000.
  const QStringList four{copper(1),  insulation("Prepreg", 64000), copper(2),  insulation("Core", 339200),
                         copper(15), insulation("Prepreg", 64000), copper(16)};
  // A count change or button click on a board of 1.6 mm and the full rows it must give, thickness
  // included. Empty rows mean that only the total and the symmetry are checked.
  struct Case {
    const char* name;
    const char* setup;
    std::function<void(cDesignRulesPageLayers*)> edit;
    QStringList rows;
  };
  // With six layers, copper takes 67200 and three prepregs take 192000, which leaves 252800, or
  // 126400 for each of the two cores. With sixteen, copper takes 179200 and the other 332800 are
  // spread over fifteen insulations, 22186 each and 10 over.
  const Case cases[] = {
      {"2 to 4 layers", "(1*16)", countItem(1), four},
      {"the plus button", "(1*16)", click(&cDesignRulesPageLayers::GetAddLayersButton), four},
      {"2 to 6 layers", "(1*16)", countItem(2),
       {copper(1), insulation("Prepreg", 64000), copper(2), insulation("Core", 126400), copper(3),
        insulation("Prepreg", 64000), copper(14), insulation("Core", 126400), copper(15),
        insulation("Prepreg", 64000), copper(16)}},
      {"4 to 2 layers", "(1+2*15+16)", countItem(0), {copper(1), insulation("Core", Board - 2 * Copper), copper(16)}},
      {"the minus button", "(1+2*15+16)", click(&cDesignRulesPageLayers::GetRemoveLayersButton),
       {copper(1), insulation("Core", Board - 2 * Copper), copper(16)}},
      // Prepregs of 0.2 mm would leave nothing for the cores: all layers alike.
      {"2 to 16 layers", "(1*16)", countItem(7), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rules = cDesignRules();
    // Two layers: the core takes what the two coppers leave, 512000 - 22400 = 489600, which is
    // 1.53 mm.
    rules.mtIsolate[0] = Board - 2 * Copper;
    if (QLatin1String(c.setup) == QLatin1String("(1+2*15+16)")) {
      // Four layers: the entries in use are those below layers 1, 2 and 15, so the lower prepreg
      // is entry 14 and not entry 2.
      rules.mtIsolate[0] = rules.mtIsolate[14] = 64000;
      rules.mtIsolate[1] = 339200;
    }
    Open(QLatin1String(c.setup));
    // The starting board must really have the nominal thickness, or the comparison after the edit
    // would prove nothing.
    ASSERT_EQ(rules.GetBoardThickness(page->GetStack()), Board);
    c.edit(page);
    const cLayerStack& stack = page->GetStack();
    EXPECT_EQ(rules.GetBoardThickness(stack), Board);
    EXPECT_EQ(page->GetThicknessLabel()->text(), FormatLength(Board));
    if (!c.rows.isEmpty())
      EXPECT_EQ(Rows(page->GetStackupModel()), c.rows);
    // Symmetric: the insulations read the same from the bottom up (the division's
    // remainder, a few units, aside).
    std::vector<int> insulations;
    // The previous present layer, or 0 before the first. An insulation is taken only when the next
    // layer below turns up, so the entry under the bottom layer is left out.
    int last = 0;
    for (int layer = 1; layer <= 16; ++layer)
      if (stack.IsPresent(layer)) {
        // Entry last - 1 belongs to the gap below layer "last", however many unused layer numbers
        // lie in between.
        if (last)
          insulations.push_back(rules.mtIsolate[last - 1]);
        last = layer;
      }
    // Compares the first with the last, the second with the last but one, and so on. The tolerance
    // of 15 covers what is left when the thickness is divided among up to fifteen insulations,
    // which is at most 14 units.
    for (size_t i = 0; i < insulations.size(); ++i)
      EXPECT_NEAR(insulations[i], insulations[insulations.size() - 1 - i], 15) << "insulation " << i;
  }

  // Here the thicknesses stay as constructed. Keeping the total would be wrong for them: the new
  // stack has to count as built-in again, which the second check asks for.
  rules = cDesignRules();
  Open(QStringLiteral("(1*16)"));
  ASSERT_TRUE(rules.HasBuiltInThicknesses(page->GetStack()));
  page->GetLayerCountBox()->setCurrentIndex(1);
  EXPECT_TRUE(rules.HasBuiltInThicknesses(page->GetStack()));
  EXPECT_EQ(Rows(page->GetStackupModel(), 2),
            QStringList({"1|Copper", "|Prepreg", "2|Copper", "|Core", "15|Copper", "|Prepreg", "16|Copper"}));
}

TEST_F(DesignRulesLayers, TheDefaultsAddUpToTheBoardThickness)
{
  Open(QStringLiteral("(1*16)"));
  // 35 um + 150 um + 35 um.
  EXPECT_EQ(rules.GetBoardThickness(page->GetStack()), 70400);
  EXPECT_EQ(page->GetThicknessLabel()->text(), FormatLength(70400));
  // 70400 / 320000 = 0.22, so the label above stands for a very thin board and not for a usual
  // one.
  EXPECT_EQ(FormatLengthInUnit(70400, unitMm), QStringLiteral("0.22mm"));
}

TEST_F(DesignRulesLayers, MaterialsRewriteTheText)
{
  // An insulation row, the material its editor must show at first, the one chosen, and the whole
  // text expected afterwards. In the text "*" is a core and "+" a prepreg, so one choice changes
  // one character.
  struct Case {
    const char* setup;
    int row;
    const char* shown;
    const char* chosen;
    const char* text;
  };
  const Case cases[] = {
      {"(1*16)", 1, "Core", "Prepreg", "(1+16)"},
      {"(1+16)", 1, "Prepreg", "Core", "(1*16)"},
      {"(1+2*15+16)", 3, "Core", "Prepreg", "(1+2+15+16)"},
      // Unchanged: the text stays.
      {"(1+2*15+16)", 1, "Prepreg", "Prepreg", "(1+2*15+16)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " row " + std::to_string(c.row));
    Open(c.setup);
    QTableView* view = page->GetStackupView();
    const QModelIndex index = view->model()->index(c.row, 1);
    EXPECT_TRUE(index.flags() & Qt::ItemIsEditable);
    // Column 1 has a delegate of its own, which edits with a combo box; column 2 edits with a
    // thickness field.
    QAbstractItemDelegate* delegate = view->itemDelegateForColumn(1);
    std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Core"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("Prepreg"));
    delegate->setEditorData(box, index);
    EXPECT_EQ(box->currentText(), QString::fromLatin1(c.shown));
    box->setCurrentText(QString::fromLatin1(c.chosen));
    delegate->setModelData(box, view->model(), index);
    EXPECT_EQ(Setup(), QString::fromLatin1(c.text));
    // Goes through the page again and not through the view or index from before, because a new
    // text can bring a new table.
    EXPECT_EQ(page->GetStackupModel()->index(c.row, 1).data().toString(), QString::fromLatin1(c.chosen));
  }
}

TEST_F(DesignRulesLayers, WhatTheStackupTableLetsEdit)
{
  // One cell and whether it may be edited. The thickness always may, the layer number never, and
  // the material only in an insulation row of a stack that is not custom, which rules out "(1*2)"
  // and "16".
  struct Case {
    const char* setup;
    int row;
    int column;
    bool editable;
  };
  const Case cases[] = {
      {"(1*16)", 0, 0, false}, {"(1*16)", 0, 1, false}, {"(1*16)", 0, 2, true}, {"(1*16)", 1, 0, false},
      {"(1*16)", 1, 1, true},  {"(1*16)", 1, 2, true},  {"(1*2)", 1, 1, false}, {"(1*2)", 1, 2, true},
      {"(1*2)", 0, 2, true},   {"16", 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " " + std::to_string(c.row) + "," + std::to_string(c.column));
    Open(c.setup);
    const QModelIndex index = page->GetStackupModel()->index(c.row, c.column);
    EXPECT_EQ(bool(index.flags() & Qt::ItemIsEditable), c.editable);
    EXPECT_TRUE(index.flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(page->GetViaModel()->index(0, c.column).flags() & Qt::ItemIsEditable);
  }
  Open(QStringLiteral("(1*16)"));
  cLayerStackupTableModel* model = page->GetStackupModel();
  // An invalid index stands for the space outside the cells; both models have to answer it with no
  // flags at all.
  EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
  EXPECT_EQ(page->GetViaModel()->flags(QModelIndex()), Qt::NoItemFlags);
  // The next three calls differ from a valid edit in one point each: the wrong role, a column that
  // cannot be edited, and no cell at all. None of them may reach the rules.
  const int before = rules.mtCopper[0];
  EXPECT_FALSE(model->setData(model->index(0, 2), 1000, Qt::DisplayRole));
  EXPECT_FALSE(model->setData(model->index(0, 0), 1000, Qt::EditRole));
  EXPECT_FALSE(model->setData(QModelIndex(), 1000, Qt::EditRole));
  EXPECT_EQ(rules.mtCopper[0], before);
}

TEST_F(DesignRulesLayers, AnInvalidTextShowsTheErrorPanel)
{
  Open(QStringLiteral("(1*16)"));
  QWidget* stackup = page->GetStackupWidget();
  // The closing parenthesis is missing. The field keeps the text as typed, so the user can go on
  // typing; only the panel and the picture react.
  page->GetSetupField()->setText(QStringLiteral("(1*16"));
  EXPECT_EQ(Setup(), QStringLiteral("(1*16"));
  EXPECT_EQ(page->GetStackedWidget()->currentWidget(), page->GetErrorLabel());
  const QString text = page->GetErrorLabel()->text();
  EXPECT_TRUE(text.startsWith(
      QStringLiteral("<center><table cellpadding=20><tr><td bgcolor=yellow><font color=red><b>Error: </font>missing ')'")))
      << text.toStdString();
  // The panel repeats the text in a fixed-width block and points at the place of the error with a
  // caret on the next line.
  EXPECT_TRUE(text.contains(QStringLiteral("<pre>(1*16\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("^\n</pre>")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("</td></tr></table></center>")));
  EXPECT_FALSE(page->GetDisplay().IsDrawn());
  const QPixmap shown = page->GetPictureLabel()->pixmap(Qt::ReturnByValue);
  // Both points lie on the diagonal from the top left corner, so the picture on the page is the
  // crossed-out one.
  EXPECT_EQ(Pixel(shown, 100, 100), Yellow);
  EXPECT_EQ(Pixel(shown, 1, 1), Yellow);
  // The old editor waits, unused, for the next good text.
  EXPECT_EQ(page->GetStackupWidget(), stackup);

  page->GetSetupField()->setText(QStringLiteral("(1+2*15+16)"));
  EXPECT_EQ(page->GetStackedWidget()->currentWidget(), page->GetStackupWidget());
  // A good text builds a new editor instead of filling the old one, so pointers into the old one
  // are of no use from here on.
  EXPECT_NE(page->GetStackupWidget(), stackup);
  EXPECT_TRUE(page->GetDisplay().IsDrawn());
  EXPECT_EQ(page->GetStackupModel()->rowCount(), 7);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST_F(DesignRulesLayers, AThicknessFieldReachesThePageWithoutTakingIt)
{
  Open(QStringLiteral("(1*16)"));
  // Typing in the editor must not alter this; only setModelData() of the delegate writes a
  // thickness, and this test never calls it.
  const int before = rules.mtIsolate[0];
  const QModelIndex index = page->GetStackupModel()->index(1, 2);
  QTableView* view = page->GetStackupView();
  std::unique_ptr<QWidget> editor(
      view->itemDelegateForColumn(2)->createEditor(view->viewport(), QStyleOptionViewItem(), index));
  auto* field = qobject_cast<cMultiLayerDataField*>(editor.get());
  ASSERT_NE(field, nullptr);
  // Every acceptable value typed reaches the page, which neither keeps the short-lived
  // editor as its field nor shows a drawing of its own for it.
  field->setText(QStringLiteral("0.2mm"));
  // 0.2 mm * 320000 = 64000 units. The value follows the text at once, without an accept.
  EXPECT_EQ(field->GetValue(), 64000);
  // The editor is destroyed when editing ends, so a page that remembered it as the focused field
  // would be left with a dangling pointer.
  EXPECT_EQ(page->GetFocusedField(), page->GetSetupField());
  EXPECT_EQ(page->GetCurrentPicture(), nullptr);
  EXPECT_EQ(page->GetStackedWidget()->currentWidget(), page->GetStackupWidget());
  EXPECT_TRUE(page->GetDisplay().IsDrawn());
  // The table writes the rules, not the field.
  EXPECT_EQ(rules.mtIsolate[0], before);
  // Out of range: refused without a message.
  field->setText(QStringLiteral("9mm"));
  // 9 mm would be 2880000, above the limit of 2560000, so the field keeps its last acceptable
  // value.
  EXPECT_EQ(field->GetValue(), 64000);
  EXPECT_TRUE(answers.Messages().isEmpty());

  // While the text is wrong, a thickness field that reports itself must not bring the editor back
  // over the error panel.
  page->GetSetupField()->setText(QStringLiteral("(1*16"));
  page->ShowParameter(field, nullptr);
  EXPECT_EQ(page->GetStackedWidget()->currentWidget(), page->GetErrorLabel());
  EXPECT_EQ(page->GetFocusedField(), page->GetSetupField());
}

TEST_F(DesignRulesLayers, TheSetupFieldRefusesATextThatDoesNotParse)
{
  Open(QStringLiteral("(1*16)"));
  cMultiLayerSetup* field = page->GetSetupField();
  field->setText(QStringLiteral("(1*16"));
  // Counts the message boxes. Accept() is called again from inside the first one, so without
  // protection against re-entry the count would go beyond 1.
  int shown = 0;
  // Belongs to the nested call, which has to return without a verdict: the flag stays true because
  // the outer call is already reporting the error.
  bool inner = true;
  QString message;
  const cMessageHook previous = SetMessageHook([&](int flags, const QString& text) {
    ++shown;
    message = text;
    EXPECT_TRUE(flags & mkError);
    // The box takes the focus from the field, which accepts again: no second box.
    field->Accept(&inner, true);
    return int(mbOk);
  });
  bool ok = true;
  field->Accept(&ok, true);
  // The former hook has to be back before the cases below, as they count the messages through
  // "answers"; it also must not outlive the local variables the lambda refers to.
  SetMessageHook(previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(inner);
  EXPECT_TRUE(message.startsWith(QStringLiteral("<nobr>Error in layer setup: missing ')'")))
      << message.toStdString();
  EXPECT_TRUE(message.endsWith(QStringLiteral("</nobr>")));
  // The rules keep what was typed.
  EXPECT_EQ(rules.GetLayerSetup(), QStringLiteral("(1*16"));

  // A text with the arguments of Accept() and the result. "given" tells whether a flag is passed
  // at all, "before" and "after" are its values, and "report" asks for a message box; "stored" is
  // the text the rules hold at the end.
  struct Case {
    const char* text;
    bool given;
    bool before;
    bool report;
    bool after;
    int messages;
    const char* stored;
  };
  // A bad text without report clears the flag silently but is stored all the same. When the flag
  // is false on entry the rules keep "(1*16)". With no flag there is nobody to tell, so even a bad
  // text is stored without a check that shows.
  const Case cases[] = {
      {"(1+2*15+16)", true, true, true, true, 0, "(1+2*15+16)"},
      {"(1*16", true, true, false, false, 0, "(1*16"},
      // An earlier refusal: nothing is taken.
      {"(1+16)", true, false, true, false, 0, "(1*16)"},
      // Without a flag the text is only taken.
      {"(1*16", false, true, true, true, 0, "(1*16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A known text before each case, so that "taken" and "not taken" can be told apart in what is
    // stored.
    rules.SetLayerSetup(QStringLiteral("(1*16)"));
    field->setText(QString::fromLatin1(c.text));
    answers.Clear();
    bool flag = c.before;
    field->Accept(c.given ? &flag : nullptr, c.report);
    EXPECT_EQ(flag, c.after);
    EXPECT_EQ(answers.Messages().size(), c.messages);
    EXPECT_EQ(rules.GetLayerSetup(), QString::fromLatin1(c.stored));
  }
}

TEST_F(DesignRulesLayers, TheLayerRowMarksTheDrawing)
{
  Open(QStringLiteral("(1+2*15+16)"));
  // Only a visible widget can receive the focus, which the second half of this test needs.
  tabs.show();
  QTableView* view = page->GetStackupView();
  const cMultiLayerDisplay& display = page->GetDisplay();
  // A column in the margin to the right of the layers, where the marker lines are drawn and no
  // copper can be mistaken for one.
  const int x = display.width() - 15;
  // Without the focus the marker stands at the isolation below the first layer.
  view->setCurrentIndex(view->model()->index(4, 0));
  // An insulation is marked by two lines just outside it: one at the last row of the copper above,
  // one at the first row of the copper below.
  EXPECT_TRUE(IsBlack(Pixel(display, x, display.GetBandBottom(1) - 1)));
  EXPECT_TRUE(IsBlack(Pixel(display, x, display.GetBandTop(2))));
  EXPECT_FALSE(IsBlack(Pixel(display, x, display.GetBandTop(15) - 1)));

  // The focus goes to a widget only in the active window, and it may arrive with a delay, so the
  // test waits until it is there instead of relying on the calls alone.
  QApplication::setActiveWindow(&tabs);
  view->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(ProcessEventsUntil([&] { return view->hasFocus(); }, 2000));
  // Row 4: layer 15, the third copper layer.
  view->setCurrentIndex(view->model()->index(2, 0));
  // Row 4 was current already, and setting the same index again would signal no change; the detour
  // over row 2 makes this a real one.
  view->setCurrentIndex(view->model()->index(4, 0));
  EXPECT_TRUE(IsBlack(Pixel(display, x, display.GetBandTop(15) - 1)));
  EXPECT_TRUE(IsBlack(Pixel(display, x, display.GetBandBottom(15))));
  // The earlier marker has to vanish, so each change of row draws the whole stack afresh.
  EXPECT_FALSE(IsBlack(Pixel(display, x, display.GetBandTop(2))));
  // The isolation below layer 15.
  view->setCurrentIndex(view->model()->index(5, 0));
  EXPECT_TRUE(IsBlack(Pixel(display, x, display.GetBandBottom(15) - 1)));
  EXPECT_TRUE(IsBlack(Pixel(display, x, display.GetBandTop(16))));
  EXPECT_EQ(page->GetPictureLabel()->pixmap(Qt::ReturnByValue).toImage(), display.toImage());
}

TEST_F(DesignRulesLayers, RefreshedRulesRebuildThePage)
{
  TestObjects::tUndoableDrawing board{new oBoard()};
  // A copy, as the dialog edits a working set of rules and not those of the drawing.
  cDesignRules working(*board.drawing.GetDesignRules());
  cDesignRulesDialog dialog(nullptr, &working, &board.window, false);
  auto* layers = qobject_cast<cDesignRulesPageLayers*>(dialog.GetTabWidget()->widget(1));
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->GetStack().GetLayerCount(), 2);
  // As after loading a rules file.
  working.SetLayerSetup(QStringLiteral("(1+2*15+16)"));
  // The page does not notice a change made directly in the rules; this call makes it read the text
  // again and rebuild its tables.
  dialog.RefreshItems();
  EXPECT_EQ(layers->GetSetupField()->text(), QStringLiteral("(1+2*15+16)"));
  EXPECT_EQ(layers->GetStack().GetLayerCount(), 4);
  EXPECT_EQ(layers->GetStackupModel()->rowCount(), 7);
}

TEST_F(DesignRulesLayers, OkKeepsTheDialogOpenWhileTheTextIsWrong)
{
  TestObjects::tUndoableDrawing board{new oBoard()};
  cDesignRules working(*board.drawing.GetDesignRules());
  cDesignRulesDialog dialog(nullptr, &working, nullptr, false);
  auto* layers = qobject_cast<cDesignRulesPageLayers*>(dialog.GetTabWidget()->widget(1));
  ASSERT_NE(layers, nullptr);
  // Execute() blocks until the dialog closes, so all the steps inside it are queued beforehand as
  // one function.
  cModalDriver driver;
  bool stayedOpen = false;
  driver.Queue([&](QWidget*) {
    dialog.GetTabWidget()->setCurrentWidget(layers);
    layers->GetSetupField()->setText(QStringLiteral("(1*16"));
    // Lets the pending layout and paint events run, so that the picture shows the error panel and
    // not the state before the text changed.
    QApplication::processEvents();
    SaveScreenshot(&dialog, QStringLiteral("design_rules_layers_error"));
    dialog.GetOkButton()->click();
    // Read directly after the first click on OK: the dialog must still be there, as the bad text
    // vetoes closing it.
    stayedOpen = dialog.isVisible();
    layers->GetSetupField()->setText(QStringLiteral("[2:(1+(2*3)+(14*15)+16):15]"));
    QApplication::processEvents();
    EXPECT_EQ(SaveScreenshot(&dialog, QStringLiteral("design_rules_layers")).size(), dialog.size());
    dialog.GetOkButton()->click();
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(stayedOpen);
  // The board brings its own collector of messages, and the refusal has to be found there: one
  // message for the first click and none for the second.
  const QStringList texts = board.answers.Texts();
  ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("<nobr>Error in layer setup: missing ')'")));
  EXPECT_EQ(working.GetLayerSetup(), QStringLiteral("[2:(1+(2*3)+(14*15)+16):15]"));
  // The accepted text has layers 1, 2, 3, 14, 15 and 16; besides the text, the rules must give the
  // matching set of layers.
  EXPECT_EQ(working.GetSetupLayers().CountInRange(1, 16), 6);
}

// ---- The drawing ----

class LayerStackDrawing : public ::testing::Test {
protected:
  // Parsed, or the test fails.
  std::unique_ptr<cLayerStack> Stack(const QString& setup)
  {
    auto stack = std::make_unique<cLayerStack>(setup);
    EXPECT_TRUE(stack->ParseSetup()) << setup.toStdString();
    return stack;
  }
  // The bars go on top of the layers, so the stack comes first. DrawGroupVias() gets a step but no
  // stack, so it relies on the band positions that the last DrawStack() worked out.
  void Draw(cMultiLayerDisplay& display, const cLayerStack& stack, int highlight = 0)
  {
    display.DrawStack(stack, highlight);
    for (int s = 0; s < stack.GetStepCount(); ++s)
      display.DrawGroupVias(stack.GetStep(s));
  }

  cDesignRules rules;
};

TEST_F(LayerStackDrawing, TheDefaultsDrawCopperAroundTheCore)
{
  cMultiLayerDisplay display(200, 200, &rules);
  // A new picture is plain white and does not count as drawn, which is what CrossOut() goes by.
  EXPECT_FALSE(display.IsDrawn());
  EXPECT_EQ(Pixel(display, 100, 100), QColor(Qt::white));
  auto stack = Stack(QStringLiteral("(1*16)"));
  display.DrawStack(*stack, 0);
  EXPECT_TRUE(display.IsDrawn());
  EXPECT_EQ(display.GetCount(), 2);
  // 11200 + 48000 + 11200 units on 180 pixels, from row 10.
  EXPECT_EQ(display.GetBandTop(1), 10);
  // 11200 of 70400 units on 180 pixels is 28.6, rounded to 29, so the first band ends at 10 + 29 =
  // 39. The second starts at 59200 of 70400, 151.4 pixels down, hence 161.
  EXPECT_EQ(display.GetBandBottom(1), 39);
  EXPECT_EQ(display.GetBandTop(16), 161);
  EXPECT_EQ(display.GetBandBottom(16), 190);
  // Rows above, inside and below the stack. Columns 21 and 179 lie just inside its left and right
  // ends and 181 just outside, so the layers leave a column for numbers at the left and a margin
  // for the marker at the right.
  const struct {
    int y;
    QColor colour;
  } rows[] = {{5, Qt::white}, {15, Copper}, {100, Core}, {185, Copper}, {195, Qt::white}};
  for (const auto& row : rows) {
    EXPECT_EQ(Pixel(display, 100, row.y), row.colour) << row.y;
    EXPECT_EQ(Pixel(display, 21, row.y), row.colour) << row.y;
    EXPECT_EQ(Pixel(display, 179, row.y), row.colour) << row.y;
    EXPECT_EQ(Pixel(display, 181, row.y), QColor(Qt::white)) << row.y;
  }
  // The numbers stand at the left of their bands only.
  EXPECT_GT(Inked(display, QRect(0, 15, 18, 20)), 0);
  EXPECT_GT(Inked(display, QRect(0, 166, 18, 20)), 0);
  EXPECT_EQ(Inked(display, QRect(0, 60, 20, 80)), 0);
  // Right-aligned: a single digit leaves the left of the column empty.
  EXPECT_EQ(Inked(display, QRect(0, 15, 6, 20)), 0);
  // Nothing marked.
  EXPECT_EQ(Inked(display, QRect(181, 0, 19, 200)), 0);

  // Drawing "1" alone leaves fewer pixels than "16".
  EXPECT_LT(Inked(display, QRect(0, 15, 18, 20)), Inked(display, QRect(0, 166, 18, 20)));
}

TEST_F(LayerStackDrawing, TheHighlightMarksABandOrAnIsolation)
{
  // The highlight counts like the ordinals of the thickness fields: 1 is the first copper layer,
  // -1 the first insulation. A row of -1 means that the expected line depends on the height of the
  // band and is taken from the display.
  struct Case {
    const char* setup;
    int highlight;
    int top;
    int bottom;
  };
  // A marker line lies one row above the upper edge and on the row of the lower edge: the band
  // from 10 to 39 is marked at 9 and 39, the core from 39 to 161 at 38 and 161. For a lone layer
  // the insulation reaches the border of the stack on one side.
  const Case cases[] = {
      {"(1*16)", 1, 9, 39},
      {"(1*16)", 2, 160, 190},
      {"(1*16)", -1, 38, 161},
      {"1", -1, -1, 190},
      {"16", -1, 9, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " " + std::to_string(c.highlight));
    cMultiLayerDisplay display(200, 200, &rules);
    auto stack = Stack(QString::fromLatin1(c.setup));
    display.DrawStack(*stack, c.highlight);
    // Needed only where the table says -1, which are the stacks of one layer; it picks the one
    // they have.
    const int layer = stack->IsPresent(1) ? 1 : 16;
    const int top = c.top >= 0 ? c.top : display.GetBandBottom(layer) - 1;
    const int bottom = c.bottom >= 0 ? c.bottom : display.GetBandTop(layer);
    // The line starts in the layers and ends at 194, so column 195 must be free of it.
    for (int x : {178, 186, 194}) {
      EXPECT_TRUE(IsBlack(Pixel(display, x, top))) << x;
      EXPECT_TRUE(IsBlack(Pixel(display, x, bottom))) << x;
    }
    EXPECT_FALSE(IsBlack(Pixel(display, 195, top)));
    // The shafts outside the edges, the arrowheads on them; as far as the picture goes.
    const auto inside = [&display](int y) { return y >= 0 && y < display.height(); };
    // With the upper line at row 9 the shaft would begin at -6. A point outside the image gives an
    // invalid colour whose parts are zero, which IsBlack() would accept, so such points must not
    // be sampled.
    if (inside(top - 15)) {
      EXPECT_TRUE(IsBlack(Pixel(display, 190, top - 15)));
      EXPECT_TRUE(IsBlack(Pixel(display, 188, top - 8)));
    }
    if (inside(bottom + 15)) {
      EXPECT_TRUE(IsBlack(Pixel(display, 190, bottom + 15)));
      EXPECT_TRUE(IsBlack(Pixel(display, 192, bottom + 8)));
    }
    EXPECT_TRUE(IsBlack(Pixel(display, 190, top - 1)) || !inside(top - 1));
    // The arrows point at the edges from outside, so there is no shaft between the two lines.
    EXPECT_FALSE(IsBlack(Pixel(display, 190, (top + bottom) / 2)));
    // Nothing else is marked.
    EXPECT_EQ(Inked(display, QRect(181, top + 2, 19, bottom - top - 3)), 0);
  }
}

TEST_F(LayerStackDrawing, ALoneLayer)
{
  struct Case {
    const char* setup;
    int bandBottom;
  };
  // The first isolation fills the rest.
  const Case cases[] = {{"1", -1}, {"16", 190}, {"5", 190}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    cMultiLayerDisplay display(200, 200, &rules);
    auto stack = Stack(QString::fromLatin1(c.setup));
    display.DrawStack(*stack, 0);
    const int layer = QString::fromLatin1(c.setup).toInt();
    const int top = display.GetBandTop(layer);
    const int bottom = display.GetBandBottom(layer);
    if (c.bandBottom < 0) {
      EXPECT_EQ(top, 10);
    } else {
      EXPECT_EQ(bottom, c.bandBottom);
    }
    EXPECT_EQ(Pixel(display, 100, (top + bottom) / 2), Copper);
    // Samples near the edge opposite to the copper, to show that the insulation reaches all the
    // way there.
    EXPECT_EQ(Pixel(display, 100, c.bandBottom < 0 ? 185 : 15), Core);
    EXPECT_EQ(Pixel(display, 100, 100), Core);
  }
}

TEST_F(LayerStackDrawing, ThinCopperStaysVisible)
{
  struct Case {
    int copper;
    bool visible;
  };
  // Against 15 isolations of 8 mm, 35 um of copper is far below one pixel.
  const Case cases[] = {{11200, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copper);
    // Fifteen times 2560000 is 38.4 million units on 180 pixels, so 11200 units of copper come to
    // about 0.05 of a pixel.
    for (int& isolation : rules.mtIsolate)
      isolation = 2560000;
    for (int& copper : rules.mtCopper)
      copper = c.copper;
    cMultiLayerDisplay display(200, 200, &rules);
    auto stack = Stack(QStringLiteral("1*2*3*4*5*6*7*8*9*10*11*12*13*14*15*16"));
    display.DrawStack(*stack, 0);
    for (int layer = 1; layer <= 16; ++layer) {
      // The band has no height after rounding in either case. Copper with a thickness still gets a
      // visible line at that row, copper of zero thickness gets none.
      EXPECT_EQ(display.GetBandTop(layer), display.GetBandBottom(layer)) << layer;
      EXPECT_EQ(Pixel(display, 100, display.GetBandTop(layer)) == Copper, c.visible) << layer;
    }
  }
}

TEST_F(LayerStackDrawing, TheLabelFontShrinksWithTheLayersUpToTwelvePixels)
{
  struct Case {
    int height;
    const char* setup;
    int pixels;
  };
  // The sizes fit the height divided by the number of layers, capped at 12: 200 / 16 is 12, 100 /
  // 16 is 6 and 80 / 8 is 10. Two layers on 200 pixels would give 100 and meet the cap.
  const Case cases[] = {
      {200, "1*16", 12},
      {200, "1*2+3*4+13*14+15*16", 12},
      {200, "1*2+3*4+5*6+7*8+9*10+11*12+13*14+15*16", 12},
      {100, "1*2+3*4+5*6+7*8+9*10+11*12+13*14+15*16", 6},
      {80, "1*2+3*4+13*14+15*16", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " " + c.setup);
    cMultiLayerDisplay display(200, c.height, &rules);
    auto stack = Stack(QString::fromLatin1(c.setup));
    display.DrawStack(*stack, 0);
    EXPECT_EQ(display.GetLabelFont().pixelSize(), c.pixels);
  }
}

TEST_F(LayerStackDrawing, CrossingOutOnlyADrawing)
{
  cMultiLayerDisplay display(200, 200, &rules);
  // Nothing has been drawn yet, so there is nothing to cross out and the picture must stay white.
  display.CrossOut();
  EXPECT_EQ(Inked(display, display.rect()), 0);
  EXPECT_FALSE(display.IsDrawn());

  auto stack = Stack(QStringLiteral("(1*16)"));
  display.DrawStack(*stack, 0);
  display.CrossOut();
  EXPECT_FALSE(display.IsDrawn());
  // The four corners, the centre and a point on the rising diagonal, where x and y add up to 199:
  // 50 + 149.
  for (const QPoint& point : {QPoint(0, 0), QPoint(100, 100), QPoint(199, 199), QPoint(0, 199), QPoint(199, 0),
                              QPoint(50, 149)})
    EXPECT_EQ(Pixel(display, point.x(), point.y()), Yellow) << point.x() << "," << point.y();
  // Ten pixels below the centre the core shows again, so the cross is made of lines and does not
  // cover the drawing.
  EXPECT_EQ(Pixel(display, 100, 110), Core);
  // A second cross-out leaves the picture alone.
  {
    // White paint makes any later drawing visible to Inked(). The inner block ends the painter
    // before the pixmap is used again, as a paint device takes one active painter at a time.
    QPainter painter(&display);
    painter.fillRect(display.rect(), Qt::white);
  }
  display.CrossOut();
  EXPECT_EQ(Inked(display, display.rect()), 0);
  // An empty stack draws nothing and leaves the state.
  auto empty = std::make_unique<cLayerStack>(QStringLiteral("1*16"));
  // The stack was given a text but ParseSetup() was not called, so it holds no layers yet.
  display.DrawStack(*empty, 0);
  EXPECT_FALSE(display.IsDrawn());
  EXPECT_EQ(Inked(display, display.rect()), 0);
}

TEST_F(LayerStackDrawing, TheViasAsBars)
{
  cMultiLayerDisplay display(200, 200, &rules);
  auto stack = Stack(QStringLiteral("(1*16)"));
  Draw(display, *stack);
  // A through via 20 pixels right per level, red with a white core, from the top band
  // to the bottom one.
  const int xt = cMultiLayerDisplay::LabelWidth + 20 * stack->GetStep(0).level;
  for (int y : {15, 100, 185}) {
    EXPECT_EQ(Pixel(display, xt - 4, y), Copper) << y;
    EXPECT_EQ(Pixel(display, xt, y), QColor(Qt::white)) << y;
    EXPECT_EQ(Pixel(display, xt + 4, y), Copper) << y;
    // Six pixels from the centre the bar is over and the layer shows: core in the middle row,
    // copper in the two outer bands.
    EXPECT_EQ(Pixel(display, xt + 6, y), y == 100 ? Core : Copper) << y;
    EXPECT_EQ(Pixel(display, xt - 6, y), y == 100 ? Core : Copper) << y;
  }
  EXPECT_EQ(Pixel(display, xt, 5), QColor(Qt::white));
  EXPECT_EQ(Pixel(display, xt, 195), QColor(Qt::white));

  // Buried pairs inside, the through via one level out, the blind vias one more.
  auto nested = Stack(QStringLiteral("[2:(1+(2*3)+(14*15)+16):15]"));
  Draw(display, *nested);
  // The text gives four steps but five via pairs: the last step holds both blind vias, the one
  // from the top and the one from the bottom.
  ASSERT_EQ(nested->GetStepCount(), 4);
  const cLayerStack::cStep& blind = nested->GetStep(3);
  ASSERT_EQ(blind.depthT, 2);
  const int x = cMultiLayerDisplay::LabelWidth + 20 * blind.level;
  // Halfway between the tops of layers 1 and 2, a row that the upper blind via has to cross.
  const int middle1 = (display.GetBandTop(1) + display.GetBandTop(2)) / 2;
  EXPECT_EQ(Pixel(display, x - 1, middle1), Copper);
  EXPECT_EQ(Pixel(display, x + 2, middle1), QColor(Qt::white));
  EXPECT_EQ(Pixel(display, x + 7, middle1), Copper);
  // The blind via from the top ends at the top of its depth layer.
  EXPECT_NE(Pixel(display, x + 2, display.GetBandBottom(3) + 2), QColor(Qt::white));
  // The counterpart at the bottom, between the lower edges of layers 15 and 16. Both blind vias
  // use the same columns here, as they do not reach each other.
  const int middle16 = (display.GetBandBottom(15) + display.GetBandBottom(16)) / 2;
  EXPECT_EQ(Pixel(display, x + 2, middle16), QColor(Qt::white));
  EXPECT_EQ(Pixel(display, x - 1, middle16), Copper);
  const cLayerStack::cStep& buried = nested->GetStep(0);
  ASSERT_EQ(buried.layerT, 2);
  ASSERT_EQ(buried.layerB, 3);
  const int xb = cMultiLayerDisplay::LabelWidth + 20 * buried.level;
  const int inside = (display.GetBandTop(2) + display.GetBandBottom(3)) / 2;
  EXPECT_EQ(Pixel(display, xb, inside), QColor(Qt::white));
  EXPECT_EQ(Pixel(display, xb - 4, inside), Copper);
}

TEST_F(LayerStackDrawing, BlindViasThatPassEachOtherStandApart)
{
  cMultiLayerDisplay display(200, 200, &rules);
  auto stack = Stack(QStringLiteral("1*2*15*16"));
  display.DrawStack(*stack, 0);
  // Filled in by hand to get the overlap directly: the via from the top goes down to layer 15 and
  // the one from the bottom up to layer 2, so they run side by side through the middle.
  cLayerStack::cStep crossing;
  crossing.layerT = 1;
  crossing.depthT = 15;
  crossing.layerB = 16;
  crossing.depthB = 2;
  crossing.level = 3;
  display.DrawGroupVias(crossing);
  // Level 3 at 20 pixels per level puts the reference column 60 pixels right of the label column.
  const int x = cMultiLayerDisplay::LabelWidth + 60;
  const int y = 100;
  // From the top at x - 9 .. x + 1, from the bottom at x + 5 .. x + 15.
  EXPECT_EQ(Pixel(display, x - 8, y), Copper);
  // Each bar has red walls around a white core: column x - 8 is wall and x - 5 core of the left
  // one, x + 6 and x + 9 are the same for the right one.
  EXPECT_EQ(Pixel(display, x - 5, y), QColor(Qt::white));
  EXPECT_EQ(Pixel(display, x + 6, y), Copper);
  EXPECT_EQ(Pixel(display, x + 9, y), QColor(Qt::white));
  // Lies between the two bars, where the insulation has to show through; bars that touched or
  // overlapped would cover it.
  EXPECT_EQ(Pixel(display, x + 3, y), Core);
}

}  // namespace DesignRulesLayersTest

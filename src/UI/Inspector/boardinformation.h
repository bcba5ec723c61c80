// The statistics of a board that the page of a drawing offers when nothing is selected:
// its size, its elements by side, its signals and airwires, and its pads, vias, holes
// and copper pours. Update counts afresh; between two counts the table can follow the
// changes it is told of, which spares a count of the whole board for each route step.
#pragma once

#include "geometry/primitiv.h"

#include <QWidget>

class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class oAny;
class oBoard;

namespace Ui {

class BoardInformation {
public:
  // Builds the layout and the table as children of the widget and connects the slots
  // named after them.
  void setupUi(QWidget* widget);
  void retranslateUi(QWidget* widget);

  QVBoxLayout* verticalLayout_2 = nullptr;
  QTableWidget* bifTableWidget = nullptr;
};

} // namespace Ui

class cBoardInformation : public QWidget {
  Q_OBJECT
public:
  cBoardInformation(oBoard* board, QWidget* parent = nullptr);
  ~cBoardInformation() override;

  // Counts everything again and writes it into the value cells.
  void Update();

  // One change of the board, told right after it was made. A wire or a via of a signal
  // is followed in the counts; any other change makes the next refresh count afresh.
  void NoteAdded(const oAny* object);
  void NoteRemoved(const oAny* object);
  void NoteChanged(const oAny* object, const oAny* oldCopy);
  // Writes the counts as the changes told since the last count left them; counts afresh
  // when one of them could not be followed.
  void Refresh();

  QTableWidget* GetTable() const { return ui.bifTableWidget; }

private:
  struct tCounts {
    cBox box;
    int elements = 0;
    int bottom = 0;
    int contacts = 0;
    int signalCount = 0;
    int airwireCount = 0;
    int viaCount = 0;
    int pourCount = 0;
    int holeCount = 0;
  };

  void SetUpTable();
  void Show();
  // Adds (sign 1) or takes away (sign -1) what a wire or a via of a signal counts for;
  // false when the object is of another kind, so that only a count can follow it.
  bool Follow(const oAny* object, int sign);
  // The box of a wire or via as it was before a change, possibly a little larger.
  static cBox OldBoxOf(const oAny* object);
  // Whether the board's box stays when the object that had this box is gone: the box
  // lies inside, clear of every edge, so other objects make the edges.
  bool LeavesBox(const cBox& box) const;

  tCounts counts;
  bool recount = false;
  bool recountBox = false;

  Ui::BoardInformation ui;
  oBoard* board;
  QTableWidgetItem* width = nullptr;
  QTableWidgetItem* height = nullptr;
  QTableWidgetItem* elementsTotal = nullptr;
  QTableWidgetItem* elementsTop = nullptr;
  QTableWidgetItem* elementsBottom = nullptr;
  QTableWidgetItem* signalsTotal = nullptr;
  QTableWidgetItem* airwires = nullptr;
  QTableWidgetItem* pads = nullptr;
  QTableWidgetItem* vias = nullptr;
  QTableWidgetItem* holes = nullptr;
  QTableWidgetItem* copperPours = nullptr;
};

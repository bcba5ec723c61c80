// The statistics of a board that the page of a drawing offers when nothing is selected:
// its size, its elements by side, its signals and airwires, and its pads, vias, holes
// and copper pours. The counts are taken afresh on every update; none is kept between.
#pragma once

#include <QWidget>

class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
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

  QTableWidget* GetTable() const { return ui.bifTableWidget; }

private:
  void SetUpTable();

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

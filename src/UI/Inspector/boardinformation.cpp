#include "UI/Inspector/boardinformation.h"

#include "geometry/primitiv.h"
#include "geometry/units.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_grid.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QMetaObject>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <array>

namespace {

enum : int {
  bifRows = 14,
  bifColumns = 4,
  bifLabelColumn = 2,
  bifValueColumn = 3,
  bifRowHeight = 20,
  bifSpacerHeight = 8,
};

// The rows in table order: group name, label, and whether the row only spaces the
// groups apart.
struct tBoardInformationRow {
  const char* group;
  const char* label;
  bool spacer;
};

const std::array<tBoardInformationRow, bifRows> BoardInformationRows = {{
    {"Dimensions", "Width:", false},
    {" ", "Height:", false},
    {" ", nullptr, true},
    {"Elements", "Total:", false},
    {" ", "Top:", false},
    {" ", "Bottom:", false},
    {" ", nullptr, true},
    {"Signals", "Total:", false},
    {" ", "Airwires:", false},
    {" ", nullptr, true},
    {"Primitives", "Pads:", false},
    {" ", "Vias:", false},
    {" ", "Holes:", false},
    {" ", "Copper Pours:", false},
}};

} // namespace

namespace Ui {

void BoardInformation::setupUi(QWidget* widget)
{
  if (widget->objectName().isEmpty())
    widget->setObjectName(QStringLiteral("BoardInformation"));
  widget->resize(994, 348);
  verticalLayout_2 = new QVBoxLayout(widget);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  bifTableWidget = new QTableWidget(widget);
  bifTableWidget->setObjectName(QStringLiteral("bifTableWidget"));
  bifTableWidget->setFrameShape(QFrame::NoFrame);
  bifTableWidget->setFrameShadow(QFrame::Plain);
  bifTableWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bifTableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bifTableWidget->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  bifTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bifTableWidget->setShowGrid(false);
  bifTableWidget->setWordWrap(true);
  verticalLayout_2->addWidget(bifTableWidget);

  retranslateUi(widget);
  QMetaObject::connectSlotsByName(widget);
}

void BoardInformation::retranslateUi(QWidget* widget)
{
  widget->setWindowTitle(QCoreApplication::translate("BoardInformation", "Form"));
}

} // namespace Ui

cBoardInformation::cBoardInformation(oBoard* board, QWidget* parent) : QWidget(parent), board(board)
{
  ui.setupUi(this);
  SetUpTable();
  Update();
  layout()->setContentsMargins(3, 3, 3, 3);
}

cBoardInformation::~cBoardInformation() = default;

void cBoardInformation::SetUpTable()
{
  QTableWidget* table = ui.bifTableWidget;
  table->setObjectName(QStringLiteral("BifTable"));
  table->setRowCount(bifRows);
  table->setColumnCount(bifColumns);
  table->horizontalHeader()->setVisible(false);
  table->verticalHeader()->setVisible(true);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  QStringList groups;
  for (const tBoardInformationRow& row : BoardInformationRows)
    groups << QString::fromLatin1(row.group);
  table->setVerticalHeaderLabels(groups);
  // The style's smallest section would stretch the spacer rows to a text line.
  table->verticalHeader()->setMinimumSectionSize(bifSpacerHeight);
  for (int row = 0; row < bifRows; ++row)
    table->setRowHeight(row, BoardInformationRows[size_t(row)].spacer ? bifSpacerHeight : bifRowHeight);
  table->setColumnHidden(1, true);
  table->setColumnWidth(0, 90);
  table->setColumnWidth(bifLabelColumn, 70);
  table->setColumnWidth(bifValueColumn, 120);

  QTableWidgetItem** values[] = {&width, &height, &elementsTotal, &elementsTop, &elementsBottom, &signalsTotal,
                                 &airwires, &pads, &vias, &holes, &copperPours};
  size_t next = 0;
  for (int row = 0; row < bifRows; ++row) {
    const tBoardInformationRow& entry = BoardInformationRows[size_t(row)];
    if (entry.spacer)
      continue;
    table->setItem(row, bifLabelColumn, new QTableWidgetItem(QString::fromLatin1(entry.label)));
    auto* value = new QTableWidgetItem();
    table->setItem(row, bifValueColumn, value);
    *values[next++] = value;
  }
}

void cBoardInformation::Update()
{
  if (!board)
    return;
  // The box of what the board holds: the board's own box gives an empty board the
  // working area the canvas opens with, which is no size of the board.
  const cBox box = board->oEditable::GetBoundingBox();
  const int32_t boardWidth = box.right > box.left ? box.right - box.left : 0;
  const int32_t boardHeight = box.top > box.bottom ? box.top - box.bottom : 0;
  // Lengths read like the canvas's coordinates: in the drawing's grid unit.
  const oDrawing* drawing = board->GetOwnerDrawing();
  const int unit = drawing ? drawing->GetGrid().GetUnit() : int(unitMm);

  int elements = 0, bottom = 0, contacts = 0;
  ForEachObject(board->GetElements(), [&](oAny* object) {
    ++elements;
    if (object->GetRotation().IsMirrored())
      ++bottom;
    const oElement* element = object->ToElement();
    if (const oPackage* package = element ? element->GetPackage() : nullptr)
      contacts += package->CountContacts();
  });

  int signalCount = 0, airwireCount = 0, viaCount = 0, pourCount = 0;
  ForEachObject(board->GetSignals(), [&](oAny* object) {
    ++signalCount;
    const oSignal* signal = object->ToSignal();
    if (!signal)
      return;
    ForEachObject(signal->GetChildren(), [&](oAny* child) {
      const oWire* wire = child->ToWire();
      if (wire && wire->IsAirWire())
        ++airwireCount;
      if (child->ToVia())
        ++viaCount;
      if (child->ToPolygon())
        ++pourCount;
    });
  });

  // Only the board's own holes: those of packages belong to their elements.
  int holeCount = 0;
  ForEachObject(board->GetChildren(), [&](oAny* object) {
    if (object->ToHole())
      ++holeCount;
  });

  width->setText(FormatLengthInUnit(boardWidth, unit));
  height->setText(FormatLengthInUnit(boardHeight, unit));
  elementsTotal->setText(QString::number(elements));
  elementsTop->setText(QString::number(elements - bottom));
  elementsBottom->setText(QString::number(bottom));
  signalsTotal->setText(QString::number(signalCount));
  airwires->setText(QString::number(airwireCount));
  pads->setText(QString::number(contacts));
  vias->setText(QString::number(viaCount));
  holes->setText(QString::number(holeCount));
  copperPours->setText(QString::number(pourCount));
}

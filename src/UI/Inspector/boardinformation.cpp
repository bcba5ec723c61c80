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
#include "model/o_via.h"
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
  recount = recountBox = false;
  tCounts fresh;
  // The box of what the board holds: the board's own box gives an empty board the
  // working area the canvas opens with, which is no size of the board.
  fresh.box = board->oEditable::GetBoundingBox();

  ForEachObject(board->GetElements(), [&](oAny* object) {
    ++fresh.elements;
    if (object->GetRotation().IsMirrored())
      ++fresh.bottom;
    const oElement* element = object->ToElement();
    if (const oPackage* package = element ? element->GetPackage() : nullptr)
      fresh.contacts += package->CountContacts();
  });

  ForEachObject(board->GetSignals(), [&](oAny* object) {
    ++fresh.signalCount;
    const oSignal* signal = object->ToSignal();
    if (!signal)
      return;
    ForEachObject(signal->GetChildren(), [&](oAny* child) {
      const oWire* wire = child->ToWire();
      if (wire && wire->IsAirWire())
        ++fresh.airwireCount;
      if (child->ToVia())
        ++fresh.viaCount;
      if (child->ToPolygon())
        ++fresh.pourCount;
    });
  });

  // Only the board's own holes: those of packages belong to their elements.
  ForEachObject(board->GetChildren(), [&](oAny* object) {
    if (object->ToHole())
      ++fresh.holeCount;
  });
  counts = fresh;
  Show();
}

void cBoardInformation::Show()
{
  const int32_t boardWidth = counts.box.right > counts.box.left ? counts.box.right - counts.box.left : 0;
  const int32_t boardHeight = counts.box.top > counts.box.bottom ? counts.box.top - counts.box.bottom : 0;
  // Lengths read like the canvas's coordinates: in the drawing's grid unit.
  const oDrawing* drawing = board->GetOwnerDrawing();
  const int unit = drawing ? drawing->GetGrid().GetUnit() : int(unitMm);
  width->setText(FormatLengthInUnit(boardWidth, unit));
  height->setText(FormatLengthInUnit(boardHeight, unit));
  elementsTotal->setText(QString::number(counts.elements));
  elementsTop->setText(QString::number(counts.elements - counts.bottom));
  elementsBottom->setText(QString::number(counts.bottom));
  signalsTotal->setText(QString::number(counts.signalCount));
  airwires->setText(QString::number(counts.airwireCount));
  pads->setText(QString::number(counts.contacts));
  vias->setText(QString::number(counts.viaCount));
  holes->setText(QString::number(counts.holeCount));
  copperPours->setText(QString::number(counts.pourCount));
}

namespace {

// A wire or a via directly in a signal of the board, whose share of the counts is known
// from the object alone. Wires of the whole drawing area (and arcs, whose box may be
// that) are left to a count.
bool IsFollowedKind(const oAny* object, const oBoard* board)
{
  const oAny* owner = object ? object->Parent() : nullptr;
  if (!owner || !owner->ToSignal() || owner->Parent() != board)
    return false;
  if (const oWire* wire = object->ToWire())
    return !wire->IsArc() && !(wire->GetFlags() & 0x40);
  return object->ToVia() != nullptr;
}

} // namespace

bool cBoardInformation::Follow(const oAny* object, int sign)
{
  if (!IsFollowedKind(object, board))
    return false;
  if (const oWire* wire = object->ToWire()) {
    if (wire->IsAirWire())
      counts.airwireCount += sign;
  } else {
    counts.viaCount += sign;
  }
  return true;
}

cBox cBoardInformation::OldBoxOf(const oAny* object)
{
  cBox box = object->GetBoundingBox();
  // A copy has no window, so the room that a wide track's name may take on the screen
  // is not in its box: it is added as it may have been.
  if (const oWire* wire = object->ToWire())
    box.Inflate(int32_t(0.15 * wire->width) + 1);
  return box;
}

bool cBoardInformation::LeavesBox(const cBox& box) const
{
  const cBox& all = counts.box;
  return !all.IsEmpty() && !box.IsEmpty() && all.left < box.left && box.right < all.right && all.bottom < box.bottom &&
         box.top < all.top;
}

void cBoardInformation::NoteAdded(const oAny* object)
{
  if (recount || !Follow(object, 1)) {
    recount = true;
    return;
  }
  counts.box.Unite(object->GetBoundingBox());
}

void cBoardInformation::NoteRemoved(const oAny* object)
{
  if (recount || !Follow(object, -1)) {
    recount = true;
    return;
  }
  if (!LeavesBox(OldBoxOf(object)))
    recountBox = true;
}

void cBoardInformation::NoteChanged(const oAny* object, const oAny* oldCopy)
{
  const oWire* wire = object ? object->ToWire() : nullptr;
  const oWire* oldWire = oldCopy ? oldCopy->ToWire() : nullptr;
  // A via's box may depend on its drawing, which a copy lacks: only wires are followed.
  if (recount || !wire || !oldWire || !IsFollowedKind(object, board) || oldWire->IsArc() ||
      (oldWire->GetFlags() & 0x40)) {
    recount = true;
    return;
  }
  // The copy has no owner; in the same signal it was an airwire on the layer of airwires.
  counts.airwireCount += int(wire->IsAirWire()) - int(oldWire->layer == WireKinds::UnroutedLayer);
  if (!LeavesBox(OldBoxOf(oldCopy)))
    recountBox = true;
  counts.box.Unite(object->GetBoundingBox());
}

void cBoardInformation::Refresh()
{
  if (!board)
    return;
  if (recount) {
    Update();
    return;
  }
  if (recountBox)
    counts.box = board->oEditable::GetBoundingBox();
  recountBox = false;
  Show();
}

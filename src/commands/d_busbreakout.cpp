/*
 * Breaks the nets of a clicked bus out into stubs, each made of two wires and a label, and lets
 * the user arrange them along the bus. The work spans two runs of the command. The first picks the
 * bus wire, chooses the nets, computes a position free of other nets and queues a script that
 * draws and groups the stubs. That script ends by starting the command again with a right click,
 * which hangs the group on the cursor. The second run moves, flips or reverses the stubs until a
 * left button release places them, and takes them back if the command ends earlier. The runs share
 * the clicked wire and the BreakoutInProgress flag through globals, while the phase goes from 0
 * (idle) through 1 (attached) to 2 (moved at least once).
 */
#include "commands/d_busbreakout.h"

#include "commands/d_label.h"
#include "commands/d_name.h"
#include "commands/undo.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "geometry/busnames.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_label.h"
#include "model/o_list.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "model/objecttypes.h"
#include "settings.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLatin1Char>
#include <QPushButton>
#include <QSize>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

// The bus wire clicked last, not owned here. It is a global because the run that BusClick queues
// reads it again in StartArrangement and RawMouseMove, after the run that set it has finished.
oWire* BreakoutBusWire = nullptr;
// The one net that mode 4 breaks out; ChooseFilter takes it as the whole filter.
QString BreakoutSingleNetName;

namespace BusBreakoutDetail {

// Offsets are tried up to this attempt: -1, +2, -2, ... +50, -50.
constexpr int OffsetAttempts = 99;
// The layer the labels go on, which the command shows.
constexpr int NamesLayer = 95;
// The wire bend in which consecutive points are joined by single straight wires.
constexpr int StraightBend = 2;

// Odd attempts go to the negative side: attempt 1 gives -1, attempt 2 gives 2 / 2 + 1 = +2,
// attempt 3 gives -2. Counting from 1 never yields 0, so the wire that leaves the bus is always
// slanted.
int32_t OffsetForAttempt(int attempt)
{
  const int size = attempt / 2 + 1;
  return (attempt % 2) ? -size : size;
}

// A change of a drawn object is recorded so that undo takes it back; an object of no
// drawing is changed directly.
void Modify(oAny* object, const std::function<void()>& change)
{
  oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  if (drawing)
    drawing->ModifyObject(object, change);
  else if (object)
    change();
}

bool ReadOption(const char* key, int defaultValue)
{
  return KelvoRc.GetInt(QString::fromLatin1(key), defaultValue) != 0;
}

void WriteOption(const char* key, bool on)
{
  KelvoRc.Set(QString::fromLatin1(key), on ? QStringLiteral("1") : QStringLiteral("0"));
}

tPoint LabelPoint(const oLabel* label)
{
  tPoint point;
  label->GetCenter(point.x, point.y);
  return point;
}

} // namespace BusBreakoutDetail

namespace BB = BusBreakoutDetail;

// ---------------------------------------------------------------------------------
// The look of the breakout dialogs' lists

static void SetFont(QWidget* widget, int size, bool bold)
{
  QFont font = widget->font();
  // A size of 0 keeps the widget's own point size, which the arrow buttons rely on.
  if (size > 0)
    font.setPointSize(size);
  font.setBold(bold);
  widget->setFont(font);
}

QTreeWidget* MakeBreakoutList(QWidget* parent, const QString& header)
{
  auto* tree = new QTreeWidget(parent);
  tree->setHeaderLabels({header});
  tree->setColumnCount(1);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setAlternatingRowColors(true);
  tree->setRootIsDecorated(false);
  SetFont(tree, 14, false);
  return tree;
}

// The bold arrow buttons between the lists.
static QPushButton* MakeBreakoutArrow(QWidget* parent, const QString& text)
{
  auto* button = new QPushButton(text, parent);
  SetFont(button, 0, true);
  return button;
}

// A net entry with the net icon.
static void AddBreakoutNet(QTreeWidget* tree, const QString& name)
{
  auto* item = new QTreeWidgetItem(tree, QStringList{name});
  item->setIcon(0, GetSvgIcon(QStringLiteral("Net")));
}

// Moves the items, in the given order, to the end of the other list.
void MoveBreakoutItems(QTreeWidget* from, QTreeWidget* to, const QList<QTreeWidgetItem*>& items)
{
  for (QTreeWidgetItem* item : items) {
    // The index is looked up anew for each item, because every item taken out shifts those behind
    // it. An item that is not at the top level of the source list gives -1 and is skipped.
    const int index = from->indexOfTopLevelItem(item);
    if (index < 0)
      continue;
    // Taking an item out does not delete it; ownership passes to the other list, and the text and
    // icon go along.
    to->addTopLevelItem(from->takeTopLevelItem(index));
  }
}

// Returns a separate list of the items, so that a caller can empty the tree while walking through
// it.
QList<QTreeWidgetItem*> AllBreakoutItems(const QTreeWidget* tree)
{
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    items << tree->topLevelItem(i);
  return items;
}

// The buttons belong to the dialog, but the returned layout has no parent yet: the caller must add
// it to a layout. The stretches at both ends keep the buttons centred in height.
QVBoxLayout* MakeBreakoutArrows(QWidget* dialog, QPushButton*& add, QPushButton*& remove, QPushButton*& addAll,
                                QPushButton*& removeAll)
{
  auto* arrows = new QVBoxLayout;
  add = MakeBreakoutArrow(dialog, TR(" > "));
  remove = MakeBreakoutArrow(dialog, TR(" < "));
  addAll = MakeBreakoutArrow(dialog, TR(" >> "));
  removeAll = MakeBreakoutArrow(dialog, TR("<<"));
  arrows->addStretch(1);
  for (QPushButton* button : {add, remove, addAll, removeAll})
    arrows->addWidget(button);
  arrows->addStretch(1);
  return arrows;
}

void MakeBreakoutButtons(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel)
{
  ok = new QPushButton(TR("  Ok  "), dialog);
  ok->setObjectName(QStringLiteral("btn_ok"));
  ok->setDefault(true);
  cancel = new QPushButton(TR("Cancel"), dialog);
  cancel->setObjectName(QStringLiteral("btn_cancel"));
  cancel->setMaximumHeight(32);
}

// Builds the words of a CHANGE for the script: a name of the form bottom-left becomes ALIGN,
// BOTTOM, LEFT. An index outside 0 to 8 is treated as 0, so the name table is never read past its
// end.
QStringList TextAlignmentWords(int index)
{
  QStringList words{QStringLiteral("ALIGN")};
  const int valid = index >= 0 && index < 9 ? index : 0;
  for (const QString& part : QString::fromLatin1(TextAlignNames[valid]).split(QLatin1Char('-')))
    words << part.toUpper();
  return words;
}

// Converts the grid distance to drawing units, of which a millimetre has 320000 and a mil 8128. A
// grid of 50 mil and one of 1.27 mm both give 406400. An unknown unit leaves the factor at 0 and
// so gives a step of 0, which StubLength checks for before it divides.
int32_t ComputeGridStep(const oGrid& grid)
{
  double factor = 0;
  switch (grid.GetUnitDist()) {
  case unitMic:
    factor = 320;
    break;
  case unitMm:
    factor = 320000;
    break;
  case unitMil:
    factor = 8128;
    break;
  case unitInch:
    factor = 8128000;
    break;
  default:
    break;
  }
  // std::lround rounds halves away from zero.
  return int32_t(std::lround(grid.GetDistance() * factor));
}

// The lists run in parallel and must be emptied together. Each net owns three stub points, two
// bend points, one name, one label point, one rotation and two group points.
void tBreakoutStubs::Clear()
{
  stubPoints.clear();
  bendPoints.clear();
  names.clear();
  labelPoints.clear();
  rotations.clear();
  groupPoints.clear();
}

// ---------------------------------------------------------------------------------
// The dialog

void cBusbreakoutDialog::SetupUi(QWidget* dialog, QVBoxLayout* layout)
{
  auto* top = new QHBoxLayout;
  tree_available = MakeBreakoutList(dialog, TR("Available"));
  tree_available->setObjectName(QStringLiteral("tree_available"));
  QVBoxLayout* arrows = MakeBreakoutArrows(dialog, btn_add, btn_remove, btn_addAll, btn_removeAll);
  tree_selected = MakeBreakoutList(dialog, TR("Selected"));
  tree_selected->setObjectName(QStringLiteral("tree_selected"));
  top->addWidget(tree_available, 1);
  top->addLayout(arrows);
  top->addWidget(tree_selected, 1);
  layout->addLayout(top, 1);

  auto* bottom = new QHBoxLayout;
  MakeBreakoutButtons(dialog, btn_ok, btn_cancel);
  bottom->addStretch(1);
  bottom->addWidget(btn_ok);
  bottom->addWidget(btn_cancel);
  layout->addLayout(bottom);
}

cCmdBusBreakoutDialog::cCmdBusBreakoutDialog(cDrawWindow* parent, const QString& busName, bool onSheet)
    : cDialog(parent, TR("Breakout Bus"), DialogNoButtons)
{
  setWindowTitle(TR("Breakout Bus"));
  form.SetupUi(this, GetContentLayout());
  resize(625, 260);
  setMinimumSize(625, 260);
  connect(form.btn_add, &QPushButton::clicked, this, &cCmdBusBreakoutDialog::AddObjects);
  connect(form.btn_remove, &QPushButton::clicked, this, &cCmdBusBreakoutDialog::RemoveObjects);
  connect(form.btn_addAll, &QPushButton::clicked, this, &cCmdBusBreakoutDialog::AddAllObjects);
  connect(form.btn_removeAll, &QPushButton::clicked, this, &cCmdBusBreakoutDialog::RemoveAllObjects);
  connect(form.btn_ok, &QPushButton::clicked, this, &cCmdBusBreakoutDialog::OkBtn);
  connect(form.btn_cancel, &QPushButton::clicked, this, &cCmdBusBreakoutDialog::CancelBtn);
  // Without a sheet, or with a bus name that does not parse, the dialog still opens, but its list
  // of available nets stays empty.
  if (!onSheet)
    return;
  cBusName name(busName);
  if (!name.Parse())
    return;
  for (const auto& member : name.GetMembers()) {
    // A member with an index stands for several nets and is expanded; any other member is listed
    // under its own name.
    const QStringList nets = member->HasIndex() ? member->GetNetNames() : QStringList{member->GetName()};
    for (const QString& net : nets)
      if (!net.trimmed().isEmpty())
        AddBreakoutNet(form.tree_available, net);
  }
}

// The names come in the order of the list, which depends on how the user moved them. That order
// has no effect on the breakout, since ChooseNets uses the names only as a filter.
QStringList cCmdBusBreakoutDialog::GetSelectedNames() const
{
  QStringList names;
  for (const QTreeWidgetItem* item : AllBreakoutItems(form.tree_selected))
    names << item->text(0);
  return names;
}

void cCmdBusBreakoutDialog::AddObjects()
{
  MoveBreakoutItems(form.tree_available, form.tree_selected, form.tree_available->selectedItems());
}

void cCmdBusBreakoutDialog::RemoveObjects()
{
  MoveBreakoutItems(form.tree_selected, form.tree_available, form.tree_selected->selectedItems());
}

void cCmdBusBreakoutDialog::AddAllObjects()
{
  MoveBreakoutItems(form.tree_available, form.tree_selected, AllBreakoutItems(form.tree_available));
}

void cCmdBusBreakoutDialog::RemoveAllObjects()
{
  MoveBreakoutItems(form.tree_selected, form.tree_available, AllBreakoutItems(form.tree_selected));
}

void cCmdBusBreakoutDialog::OkBtn()
{
  // The result becomes the return value of Execute, where ChooseFilter takes 1 as accepted and 0
  // as cancelled.
  done(1);
}

void cCmdBusBreakoutDialog::CancelBtn()
{
  done(0);
}

// ---------------------------------------------------------------------------------
// The geometry

QStringList cCmdBusBreakout::ChooseNets(const QString& busName, const QStringList& filter)
{
  // Returns the nets in the order of the bus members, and all of them when the filter is empty. A
  // name that does not parse gives no nets, which CheckStubs later refuses as an empty set of
  // stubs.
  cBusName name(busName);
  if (!name.Parse())
    return QStringList();
  QStringList names;
  for (const auto& member : name.GetMembers())
    for (const QString& net : member->GetNetNames())
      if (filter.isEmpty() || filter.contains(net))
        names << net;
  return names;
}

// The length of a stub in grid steps, not in drawing units. A label 450 wide on a grid of 100
// needs 450 / 100 + 2 = 6 steps. The minimum of 3 keeps the label strictly between the ends of its
// wire, and a grid of 0 gets that minimum instead of a division by zero.
int cCmdBusBreakout::StubLength(int32_t labelWidth, int32_t grid)
{
  if (grid <= 0)
    return 3;
  return std::max(3, int(labelWidth / grid) + 2);
}

// Each net gets a point p0 on the bus, a bend p1 one grid off the bus and shifted by the offset,
// and a far end p2. For a horizontal bus clicked at (1000, 500), with grid 100, length 3 and
// offset -1, the net with d = 2 gets p0 (1200, 500), p1 (1100, 400), p2 (1100, 100) and its label
// at (1100, 200).
void cCmdBusBreakout::ComputeGeometry(const tBreakoutRequest& request, int offset, tBreakoutStubs& stubs)
{
  stubs.Clear();
  const int32_t g = request.grid;
  const int32_t X = request.click.x, Y = request.click.y;
  const int32_t n = request.length;
  for (int d = 0; d < request.names.size(); ++d) {
    tPoint p0, p1, p2, label;
    if (request.horizontal) {
      const int32_t along = X + d * g;
      const int32_t stub = along + offset * g;
      p0 = tPoint(along, Y);
      p1 = tPoint(stub, Y - g);
      p2 = tPoint(stub, Y - (n + 1) * g);
      label = tPoint(stub, Y - n * g);
    } else {
      // On a vertical bus the nets run towards smaller y and the stubs towards larger x.
      // CollectStubs sorts in the same direction, so the two must be changed together.
      const int32_t along = Y - d * g;
      const int32_t stub = along - offset * g;
      p0 = tPoint(X, along);
      p1 = tPoint(X + g, stub);
      p2 = tPoint(X + (n + 1) * g, stub);
      label = tPoint(X + 2 * g, stub);
    }
    stubs.stubPoints << p0 << p1 << p2;
    stubs.bendPoints << p1 << p2;
    stubs.names << request.names[d];
    stubs.labelPoints << label;
    stubs.rotations << (request.horizontal ? QStringLiteral("R90") : QStringLiteral("R0"));
    // Only the far end and the label are grouped, not the point on the bus.
    stubs.groupPoints << p2 << label;
  }
}

// Snaps the points in place, so the caller gets the snapped positions that were tested. An empty
// set is refused, which lets QueueScript rely on a last point.
bool cCmdBusBreakout::CheckStubs(tBreakoutStubs& stubs, const oSheet* sheet)
{
  if (stubs.stubPoints.isEmpty())
    return false;
  cDrawingSettings* settings = sheet ? sheet->GetDrawingSettings() : nullptr;
  if (settings) {
    cGridSnap& grid = settings->GetGridSnap();
    grid.ClearCapturePoint();
    // The bend and group lists hold copies of points in the other lists, so all four are snapped
    // alike; otherwise the group points could miss the wires they are meant to select.
    for (QVector<tPoint>* list : {&stubs.stubPoints, &stubs.bendPoints, &stubs.labelPoints, &stubs.groupPoints})
      for (tPoint& point : *list)
        grid.SnapPoint(point.x, point.y, 0);
  }
  // Without a sheet there are no nets to collide with, so any stubs will do.
  if (!sheet)
    return true;
  return sheet->ArePointsFreeOfNets(std::vector<tPoint>(stubs.stubPoints.begin(), stubs.stubPoints.end()));
}

// Takes the first offset at which no stub point meets a net. The flag stays set on return, even on
// failure, where BusClick clears it; after a failure the stubs are empty.
bool cCmdBusBreakout::ComputeStubs(const tBreakoutRequest& request, const oSheet* sheet, tBreakoutStubs& stubs)
{
  BreakoutInProgress = true;
  for (int attempt = 1; attempt <= BB::OffsetAttempts; ++attempt) {
    ComputeGeometry(request, BB::OffsetForAttempt(attempt), stubs);
    if (CheckStubs(stubs, sheet))
      return true;
    stubs.Clear();
  }
  return false;
}

// Moves the stubs to the other side of the bus without turning them. The labelled wire stays as it
// is, and the connecting wire is hung on its other end, which is the one nearer the bus once the
// group has crossed it.
bool cCmdBusBreakout::FlipStubs(std::vector<tBreakoutStub>& stubs, const oWire& busWire, bool horizontal, bool& side,
                                int32_t grid, tPoint pointer)
{
  const tPoint bus = busWire.OneEnd();
  // The pointer must pass the bus by more than one grid. With a horizontal bus at y 500 and grid
  // 100, the stubs flip once y exceeds 600 and flip back only below 400, so small movements near
  // the bus change nothing.
  bool beyond;
  if (horizontal)
    beyond = side ? pointer.y < bus.y - grid : pointer.y > bus.y + grid;
  else
    beyond = side ? pointer.x > bus.x + grid : pointer.x < bus.x - grid;
  if (!beyond)
    return false;
  // Every stub is checked before any changes, so that a refusal leaves all as they were.
  std::vector<tPoint> farEnds;
  for (const tBreakoutStub& stub : stubs) {
    if (!stub.IsComplete() || (stub.side != 1 && stub.side != 2))
      return false;
    const oWire* labelled = stub.Labelled();
    const oWire* connection = stub.Connection();
    // The far end is the end of the labelled wire that the connecting wire does not touch.
    const tPoint farEnd =
      connection->OtherEnd() == labelled->OneEnd() ? labelled->OtherEnd() : labelled->OneEnd();
    // A connecting wire that already starts at the far end would shrink to a point.
    if (connection->OneEnd() == farEnd)
      return false;
    farEnds.push_back(farEnd);
  }
  for (size_t i = 0; i < stubs.size(); ++i) {
    tBreakoutStub& stub = stubs[i];
    oWire* labelled = stub.Labelled();
    oWire* connection = stub.Connection();
    const tPoint farEnd = farEnds[i];
    BB::Modify(connection, [&] { connection->SetEnd(farEnd); });
    const tPoint a = labelled->OneEnd(), b = labelled->OtherEnd();
    oLabel* label = stub.label;
    const tPoint at = BB::LabelPoint(label);
    // The label goes one grid in from the end with the smaller coordinate, the same place that
    // ComputeGeometry gives it in both directions.
    if (a.y == b.y)
      BB::Modify(label, [&] { label->SetOrigin(std::min(a.x, b.x) + grid, at.y); });
    else
      BB::Modify(label, [&] { label->SetOrigin(at.x, std::min(a.y, b.y) + grid); });
  }
  side = !side;
  return true;
}

// Exchanges the positions only; the wires and labels stay in their own segments, so it is the nets
// that trade places. If either stub is incomplete, neither is touched.
void cCmdBusBreakout::SwapStubs(tBreakoutStub& a, tBreakoutStub& b)
{
  if (!a.IsComplete() || !b.IsComplete())
    return;
  const auto swapWires = [](oWire* first, oWire* second) {
    // All four ends are read before the first change, because the second wire needs the first
    // one's old position.
    const tPoint firstStart = first->OneEnd(), firstEnd = first->OtherEnd();
    const tPoint secondStart = second->OneEnd(), secondEnd = second->OtherEnd();
    BB::Modify(first, [&] { first->SetEnds(secondStart, secondEnd); });
    BB::Modify(second, [&] { second->SetEnds(firstStart, firstEnd); });
  };
  swapWires(a.Labelled(), b.Labelled());
  swapWires(a.Connection(), b.Connection());
  const tPoint labelA = BB::LabelPoint(a.label), labelB = BB::LabelPoint(b.label);
  BB::Modify(a.label, [&] { a.label->SetOrigin(labelB.x, labelB.y); });
  BB::Modify(b.label, [&] { b.label->SetOrigin(labelA.x, labelA.y); });
}

// ---------------------------------------------------------------------------------
// The command

cCmdBusBreakout::cCmdBusBreakout(int mode) : m_mode(mode)
{
}

cCmdBusBreakout::~cCmdBusBreakout()
{
  TakeBackUnplaced();
  // Only the instance that the script starts clears the flag after its arrangement;
  // one that never handed the stubs to a script must not leave it set for NAME and BUS.
  if (!m_scriptQueued)
    BreakoutInProgress = false;
}

void cCmdBusBreakout::Finish()
{
  // A ";" ends the command where it stands: a breakout still on the cursor goes, before
  // whatever the next command does with the drawing.
  TakeBackUnplaced();
}

// Does nothing in phase 0, and sets phase 0 itself, so Finish and the destructor can both call it.
void cCmdBusBreakout::TakeBackUnplaced()
{
  if (m_phase == 0 || m_placed)
    return;
  if (oDrawing* drawing = GetDrawing()) {
    // The step opened in StartArrangement has to be closed before UndoBreakout can find it in the
    // log and undo it.
    drawing->EndUndoStep();
    UndoBreakout();
    drawing->GetSettings().GetGridSnap().Disable();
  }
  BB::WriteOption("Option.Optimizing", m_savedOptimizing);
  BB::WriteOption("Option.AutoEndNet", m_savedAutoEndNet);
  BreakoutInProgress = false;
  m_phase = 0;
  m_records.clear();
}

cCommand::eCommandState cCmdBusBreakout::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentSheet()) {
    Error(TR("The Breakoutbus command can only be used in a schematic!"));
    return csFinished;
  }
  const oGrid& grid = drawing->GetGrid();
  // The step is fixed here for the whole run: it sets the spacing and length of the stubs and the
  // distance at which they flip.
  m_grid = ComputeGridStep(grid);
  m_gridUnit = grid.GetUnitDist();
  m_gridValue = grid.GetDistance();
  m_filter.clear();
  m_records.clear();
  m_stubs.Clear();
  m_placed = m_panMode = false;
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  m_phase = 0;
  if (drawWindow)
    drawWindow->ShowLayers(cLayerSet(BB::NamesLayer));
  SetPrompt(QStringLiteral(""));
  return csContinue;
}

// A right click starts the arrangement and later reverses the order, so the command claims it
// everywhere.
bool cCmdBusBreakout::TakesRightClick(int32_t, int32_t)
{
  return true;
}

cCommand::eCommandState cCmdBusBreakout::Click(int32_t x, int32_t y, uint32_t)
{
  // During the arrangement the left button is handled by Release, so a click must not pick another
  // bus.
  if (m_phase != 0)
    return csContinue;
  return BusClick(x, y);
}

cCommand::eCommandState cCmdBusBreakout::BusClick(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return csError;
  oAny* pending = nullptr;
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false, &pending);
  // A pending object means that the pick is not decided yet, so the command keeps waiting; without
  // one, nothing was hit.
  if (!picked)
    return pending ? csContinue : csError;
  oWire* wire = picked->ToWire();
  oSegment* segment = wire && wire->Parent() ? wire->Parent()->ToSegment() : nullptr;
  oBus* bus = segment ? segment->GetBus() : nullptr;
  if (!bus)
    return csFinished;
  if (bus->HasPlaceholderName())
    return Error(TR("This bus is empty and has no members, therefore bus breakout is not possible.  Set the bus "
                    "specification via the NAME or INFO command before breaking out nets."));

  ClearHandedOverObject();
  Error(QString());
  // The arrangement works on the drawing's group and selection, so earlier contents must not mix
  // with the stubs.
  drawing->ClearSelection();
  drawing->SetGroup(nullptr);

  // Set before ChooseFilter, whose dialog finds the name of the bus through this wire.
  BreakoutBusWire = wire;
  const tPoint a = wire->OneEnd(), b = wire->OtherEnd();
  if (a.y == b.y)
    m_horizontal = true;
  else if (a.x == b.x)
    m_horizontal = false;
  else
    return Error(TR("Bus segment must be horizontal or vertical"));

  // Must come before the geometry, since the filter decides both which nets are drawn and how long
  // the stubs are.
  if (!ChooseFilter())
    return csError;

  tBreakoutRequest request;
  request.names = ChooseNets(bus->GetName(), m_filter);
  request.click = tPoint(x, y);
  request.horizontal = m_horizontal;
  request.grid = m_grid;
  cBusName busName(bus->GetName());
  busName.Parse();
  // The widest label sets the length for every stub, so that their far ends line up.
  request.length = StubLength(busName.GetMaxLabelWidth(*drawing, m_filter), m_grid);
  // The command goes on after a failure, so the user can click another place on the bus.
  if (!ComputeStubs(request, sheet, m_stubs)) {
    m_stubs.Clear();
    BreakoutInProgress = false;
    SetPrompt(TR("Could not find location to breakout nets, please try again. "));
    return csContinue;
  }

  // These settings are changed at once, while the script that uses them runs later. The old values
  // are kept so that QueueScript can write them into the tail of the script, which puts them back.
  cDrawingSettings& settings = drawing->GetSettings();
  m_savedBend = settings.wireBend;
  settings.wireBend = BB::StraightBend;
  m_savedAlign = settings.textAlign;
  settings.textAlign = 0;
  m_savedXref = settings.xref;
  settings.xref = false;
  m_savedGroupDefault = BB::ReadOption("Option.GroupDefault", 1);
  m_savedOptimizing = BB::ReadOption("Option.Optimizing", 1);
  m_savedAutoEndNet = BB::ReadOption("Option.AutoEndNet", 1);
  QueueScript();
  return csFinished;
}

// Mode 3 asks with the dialog, mode 4 takes a single net, and any other mode leaves the filter
// empty, which means all nets.
bool cCmdBusBreakout::ChooseFilter()
{
  m_filter.clear();
  if (m_mode == 4) {
    m_filter << BreakoutSingleNetName;
    return true;
  }
  if (m_mode != 3)
    return true;
  oDrawing* drawing = GetDrawing();
  m_dialog = std::make_unique<cCmdBusBreakoutDialog>(drawWindow, BreakoutBusWire && FindSegmentBus(BreakoutBusWire)
                                                                     ? FindSegmentBus(BreakoutBusWire)->GetName()
                                                                     : QString(),
                                                     drawing && drawing->GetCurrentSheet());
  const bool accepted = m_dialog->Execute();
  m_filter = m_dialog->GetSelectedNames();
  m_dialog.reset();
  // OK with nothing selected counts as a cancel, because ChooseNets would read an empty filter as
  // all nets.
  if (accepted && !m_filter.isEmpty())
    return true;
  m_filter.clear();
  Error(QString());
  return false;
}

// The order matters: the options are set before the nets are drawn, the group is formed once they
// exist, and the user's settings are back before the command starts again and reads them.
void cCmdBusBreakout::QueueScript()
{
  oDrawing* drawing = GetDrawing();
  cCommandScriptBuilder script(drawing, queue);
  script.AddMarker(GetCommandLine(QString()));
  script.SetOptimizing(false);
  script.SetAutoEndNet(false);
  script.SetGroupDefault(true);
  script.AddChangeXref(false);
  // The 3 matches the three stub points that ComputeGeometry adds for each name.
  script.AddNets(m_stubs.stubPoints, m_stubs.names, 3);
  script.AddNetLabels(m_stubs.labelPoints, m_stubs.rotations, QVector<QStringList>(), false);
  script.AddGroup(m_stubs.groupPoints);
  script.AddEndMarker();
  script.SetWireBend(m_savedBend);
  script.SetGroupDefault(m_savedGroupDefault);
  script.AddChange(TextAlignmentWords(m_savedAlign));
  script.SetOptimizing(m_savedOptimizing);
  script.SetAutoEndNet(m_savedAutoEndNet);
  script.AddChangeXref(m_savedXref);
  script.AddCommand(m_mode == 3 ? cmdBreakoutsel : cmdBreakoutbus);
  // The far end of the last net, where the restarted command takes hold of the group.
  const tPoint last = m_stubs.stubPoints.last();
  script.AddPoint(last.x, last.y, pmRightClick | cCommandScriptBuilder::TypedPoint);
  script.Flush();
  // From here on the flag belongs to the restarted command; without this the destructor would
  // clear it before the script has run.
  m_scriptQueued = true;
}

// In phase 1 the group has not moved yet, and a right click has no effect.
cCommand::eCommandState cCmdBusBreakout::RightClick(int32_t x, int32_t y, uint32_t)
{
  if (m_phase == 0)
    return StartArrangement(x, y);
  if (m_phase == 2)
    Reverse(tPoint(x, y));
  return csContinue;
}

cCommand::eCommandState cCmdBusBreakout::StartArrangement(int32_t x, int32_t y)
{
  // Without a group the phase stays 0, so a left click can still pick a bus.
  if (!CheckGroup(false))
    return csContinue;
  oDrawing* drawing = GetDrawing();
  oAny* group = drawing->GetGroup();
  SetCurrentObject(group, x, y, DefaultRotation, false, 0, true);
  m_phase = 1;
  // False stands for the side on which ComputeGeometry puts the stubs: smaller y for a horizontal
  // bus, larger x for a vertical one.
  m_side = false;
  drawing->GetSettings().GetGridSnap().Enable();
  // The script has restored the user's options by now, so these are the values to put back after
  // the arrangement.
  m_savedOptimizing = BB::ReadOption("Option.Optimizing", 1);
  m_savedAutoEndNet = BB::ReadOption("Option.AutoEndNet", 1);
  BB::WriteOption("Option.Optimizing", false);
  BB::WriteOption("Option.AutoEndNet", false);
  cUndoHandler* log = drawing->GetWindowUndoHandler();
  // Read before the new step opens, so that the step just below this position is the script's.
  // UndoBreakout depends on that; -1 means there is no log.
  m_arrangementStart = log ? log->GetUndoPosition() : -1;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  m_anchor = m_last = tPoint(x, y);
  uint8_t unused = 0;
  group->MarkAtPoint(x, y, cLayerSet(), false, 0, unused);
  // Worked out again because this is a new run of the command, whose members know nothing of the
  // click on the bus.
  m_horizontal = BreakoutBusWire ? BreakoutBusWire->OneEnd().y == BreakoutBusWire->OtherEnd().y : true;
  SetCurrentObject(group, x, y, DefaultRotation, false, 0, true);
  SetPrompt(TR("Left-click to place group, right-click to reverse order"));
  CollectStubs();
  return csContinue;
}

// Rebuilds the stubs from the selected wires: a segment counts when it yields a complete stub, and
// its two wires and label are found among its children.
void cCmdBusBreakout::CollectStubs()
{
  m_records.clear();
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  std::vector<oAny*> wires = drawing->GetSelectedObjects(otWire);
  drawing->GetSelectedObjects(otBusWire, wires);
  for (oAny* object : wires) {
    oSegment* segment = object->Parent() ? object->Parent()->ToSegment() : nullptr;
    if (!segment)
      continue;
    tBreakoutStub stub;
    for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next()) {
      if (oWire* wire = child->ToWire()) {
        if (!stub.first)
          stub.first = wire;
        else
          stub.second = wire;
      } else if (oLabel* label = child->ToLabel()) {
        stub.label = label;
      }
    }
    if (!stub.IsComplete())
      continue;
    // Both wires of a stub are selected; each segment is recorded once.
    const bool known = std::any_of(m_records.begin(), m_records.end(),
                                   [&](const tBreakoutStub& other) { return other.first == stub.first; });
    if (known)
      continue;
    const tPoint a = stub.first->OneEnd(), b = stub.first->OtherEnd();
    const tPoint at = BB::LabelPoint(stub.label);
    const int32_t lx = at.x, ly = at.y;
    // The label belongs to the first wire only if it lies strictly between that wire's ends. The
    // slanted wire fails both tests, so a stub whose first wire is the slanted one gets side 2.
    bool inside = false;
    if (a.y == b.y)
      inside = lx > std::min(a.x, b.x) && lx < std::max(a.x, b.x);
    else if (a.x == b.x)
      inside = ly > std::min(a.y, b.y) && ly < std::max(a.y, b.y);
    stub.side = inside ? 1 : 2;
    m_records.push_back(stub);
  }
  // The selection keeps no order of its own; reversing needs the stubs in their order
  // along the bus, which is the order the nets were broken out in.
  const bool horizontal = m_horizontal;
  std::stable_sort(m_records.begin(), m_records.end(), [horizontal](const tBreakoutStub& a, const tBreakoutStub& b) {
    const tPoint pa = BB::LabelPoint(a.label), pb = BB::LabelPoint(b.label);
    // Matches ComputeGeometry, where nets follow each other towards larger x on a horizontal bus
    // and smaller y on a vertical one.
    return horizontal ? pa.x < pb.x : pa.y > pb.y;
  });
}

bool cCmdBusBreakout::RawMouseMove(tPoint point, uint32_t modifiers)
{
  if (m_phase == 0 || !attached)
    return false;
  // The first movement brings the group to the pointer and opens phase 2, without which Release
  // would not place it.
  if (m_phase == 1) {
    MoveGroup(point);
    m_phase = 2;
  }
  const bool shift = (modifiers & pmShift) != 0;
  if (shift && !m_panMode) {
    m_panMode = true;
    m_anchor = point;
    AfterMove(point);
  } else if (shift) {
    cursorX = m_horizontal ? m_last.x : point.x;
    cursorY = m_horizontal ? point.y : m_last.y;
    FollowCursor();
  } else if (m_panMode) {
    // Leaving pan mode keeps the travel along the bus and drops the rest. With a horizontal bus,
    // an anchor at (300, 700) and the pointer at (500, 900), the group goes to (500, 700) before
    // snapping.
    m_panMode = false;
    AfterMove(m_horizontal ? tPoint(point.x, m_anchor.y) : tPoint(m_anchor.x, point.y));
  } else {
    // Without Shift the move is handled here only when the stubs flip; otherwise false is
    // returned.
    if (!BreakoutBusWire || !FlipStubs(m_records, *BreakoutBusWire, m_horizontal, m_side, m_grid, point))
      return false;
    AfterMove(point);
  }
  return true;
}

void cCmdBusBreakout::AfterMove(tPoint point)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  // Pan mode registers both wires and the label of each stub. Otherwise the connecting wire is
  // left out and only the labelled wire and the label are registered. This is settled before
  // MoveGroup runs.
  for (const tBreakoutStub& stub : m_records) {
    if (!stub.IsComplete())
      continue;
    if (m_panMode) {
      drawing->RegisterTree(stub.first);
      drawing->RegisterTree(stub.second);
      drawing->RegisterTree(stub.label);
    } else {
      drawing->UnregisterTree(stub.first);
      drawing->UnregisterTree(stub.second);
      drawing->RegisterTree(stub.Labelled());
      drawing->RegisterTree(stub.label);
    }
  }
  SetPrompt(m_panMode ? TR("Pan mode - move nets into position along bus") : TR("Move nets into position"));
  MoveGroup(point);
  if (oAny* group = drawing->GetGroup()) {
    uint8_t unused = 0;
    group->MarkAtPoint(m_last.x, m_last.y, cLayerSet(), false, 0, unused);
    SetCurrentObject(group, m_last.x, m_last.y, DefaultRotation, false, 0, true);
  }
}

// Shifts the group by the distance from the last position to the snapped point: from (100, 100) to
// (300, 200) is a shift of (200, 100). A second call with the same point shifts by nothing, so
// Reverse can call it and then AfterMove.
void cCmdBusBreakout::MoveGroup(tPoint point)
{
  oDrawing* drawing = GetDrawing();
  oAny* group = drawing ? drawing->GetGroup() : nullptr;
  if (!group)
    return;
  const tPoint snapped = SnapPoint(point.x, point.y, 0, snapGrid);
  cRotation none;
  group->PlaceTransformed(none, m_last.x, m_last.y, snapped.x - m_last.x, snapped.y - m_last.y, false, group);
  SetCurrentObject(group, snapped.x, snapped.y, DefaultRotation, false, 0, true);
  m_last = snapped;
}

void cCmdBusBreakout::Reverse(tPoint point)
{
  MoveGroup(point);
  const size_t count = m_records.size();
  // Pairs the stubs from the outside in: with five, 0 and 4 change places, then 1 and 3, and the
  // middle one stays. The records keep their order, so a second reversal restores the first
  // arrangement.
  for (size_t i = 0; i < count / 2; ++i)
    SwapStubs(m_records[i], m_records[count - 1 - i]);
  AfterMove(point);
}

cCommand::eCommandState cCmdBusBreakout::Release(int32_t x, int32_t y, uint32_t, cRotation, int button)
{
  if (m_phase != 2 || button != Qt::LeftButton)
    return csContinue;
  MoveGroup(tPoint(x, y));
  // Must be set before ResetBreakout, which otherwise undoes the breakout.
  m_placed = true;
  ResetBreakout();
  if (oDrawing* drawing = GetDrawing())
    drawing->GetSettings().GetGridSnap().Disable();
  return csFinished;
}

void cCmdBusBreakout::DropInteraction()
{
  // Read first, because ResetBreakout sets the phase to 0. As nothing has been placed, that call
  // also takes the stubs back.
  const bool arranging = m_phase != 0;
  ResetBreakout();
  if (arranging)
    if (oDrawing* drawing = GetDrawing())
      drawing->GetSettings().GetGridSnap().Disable();
  cCommand::DropInteraction();
}

void cCmdBusBreakout::SnapStubs()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  cGridSnap& grid = drawing->GetSettings().GetGridSnap();
  grid.ClearCapturePoint();
  const auto snap = [&grid](tPoint point) {
    grid.SnapPoint(point.x, point.y, 0);
    return point;
  };
  for (const tBreakoutStub& stub : m_records) {
    if (!stub.IsComplete())
      continue;
    for (oWire* wire : {stub.first, stub.second}) {
      const tPoint a = snap(wire->OneEnd()), b = snap(wire->OtherEnd());
      // Only parts that are off the grid are changed, so the undo step records no needless
      // modifications.
      if (a != wire->OneEnd() || b != wire->OtherEnd())
        BB::Modify(wire, [&] { wire->SetEnds(a, b); });
    }
    const tPoint label = snap(BB::LabelPoint(stub.label));
    if (label != BB::LabelPoint(stub.label))
      BB::Modify(stub.label, [&] { stub.label->SetOrigin(label.x, label.y); });
  }
  if (oSheet* sheet = drawing->GetCurrentSheet())
    sheet->ReconnectIdleInstances();
}

// Ends the arrangement in either way: the stubs stay if they were placed and are undone otherwise.
// Snapping comes before the undo step is closed, so that it belongs to the same step.
void cCmdBusBreakout::ResetBreakout()
{
  oDrawing* drawing = GetDrawing();
  const bool arranging = m_phase != 0;
  if (arranging && drawing) {
  SnapStubs();
    drawing->EndUndoStep();
    if (!m_placed)
      UndoBreakout();
  }
  BreakoutInProgress = false;
  // Outside an arrangement the options were not switched off, so there is nothing to put back.
  if (arranging) {
    BB::WriteOption("Option.Optimizing", m_savedOptimizing);
    BB::WriteOption("Option.AutoEndNet", m_savedAutoEndNet);
  }
  m_phase = 0;
  m_records.clear();
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
}

void cCmdBusBreakout::UndoBreakout()
{
  oDrawing* drawing = GetDrawing();
  cUndoHandler* log = drawing ? drawing->GetWindowUndoHandler() : nullptr;
  const int start = m_arrangementStart;
  // Cleared at once, so a second call finds nothing to undo.
  m_arrangementStart = -1;
  if (!log || log->IsLocked() || start < 1)
    return;
  // The arrangement's step, when it recorded anything, and the script's step before
  // it; never a step of the user's.
  const QString description = GetCommandLine(QString());
  // With a start of 5, step 4 is the script's and the arrangement's is step 5, at position 6. Two
  // rounds bring the position to 4, below the start, and the loop ends.
  while (log->GetUndoPosition() >= start && log->CanUndo()) {
    const int before = log->GetUndoPosition();
    // The second tab-separated field of a step's text must be this command's line; the first step
    // with another text ends the loop.
    if (log->GetStep(before - 1)->text.section(QLatin1Char('\t'), 1, 1) != description)
      break;
    log->Undo(false);
    // An undo that does not lower the position would otherwise repeat forever.
    if (log->GetUndoPosition() >= before)
      break;
  }
}

// BREAKOUTBUS, BREAKOUTSEL and BREAKOUTSNG: break nets out of a bus. A click on a bus
// segment works out one short net stub with a label per chosen member net and has
// ordinary NET, LABEL and GROUP commands draw them as one undo step; the instance that
// script starts then lets the user slide the stubs along the bus, flip them to the
// other side, reverse their order and drop them with a left click.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;
class cDrawWindow;
class oGrid;
class oLabel;
class oSheet;
class oWire;

// The snap step of a grid in internal units: its value in its step unit (micrometre,
// millimetre, mil, inch), rounded half away from zero. The breakouts lay their stubs
// out in steps of it.
int32_t ComputeGridStep(const oGrid& grid);

// "ALIGN" and the words of the text alignment name of the index, upper-cased, which
// CHANGE takes to put an alignment back (ALIGN BOTTOM LEFT).
QStringList TextAlignmentWords(int index);

// The lists of the breakout dialogs: one column under the header, entries chosen one
// by one, alternating rows, a large font.
QTreeWidget* MakeBreakoutList(QWidget* parent, const QString& header);
// The column of the four arrows between the lists: " > ", " < ", " >> " and "<<".
QVBoxLayout* MakeBreakoutArrows(QWidget* dialog, QPushButton*& add, QPushButton*& remove, QPushButton*& addAll,
                                QPushButton*& removeAll);
// "  Ok  ", the default button, and "Cancel", at most 32 pixels high.
void MakeBreakoutButtons(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel);
// Moves the items, in the given order, to the end of the other list.
void MoveBreakoutItems(QTreeWidget* from, QTreeWidget* to, const QList<QTreeWidgetItem*>& items);
QList<QTreeWidgetItem*> AllBreakoutItems(const QTreeWidget* tree);

// The bus wire of the last breakout click, which the arrangement that the script
// starts slides the stubs along.
extern oWire* BreakoutBusWire;
// The net that BREAKOUTSNG breaks out; the bus's context menu sets it.
extern QString BreakoutSingleNetName;

// Where the stubs of one breakout go, in net order.
struct tBreakoutStubs {
  // P0 on the bus, P1 the bend, P2 the end, three per net.
  QVector<tPoint> stubPoints;
  // P1 and P2 of every net.
  QVector<tPoint> bendPoints;
  QStringList names;
  QVector<tPoint> labelPoints;
  QStringList rotations;
  // P2 and the label point of every net: what GROUP picks.
  QVector<tPoint> groupPoints;

  void Clear();
  bool IsEmpty() const { return stubPoints.isEmpty(); }
};

// What the stubs are laid out from.
struct tBreakoutRequest {
  QStringList names;
  // The clicked point on the bus.
  tPoint click;
  bool horizontal = true;
  int32_t grid = 0;
  // The stub length in grid steps.
  int length = 3;
};

// One drawn stub during the arrangement: its segment's first and second wire and its
// label, which lies on the first wire for side 1 and on the second for side 2.
struct tBreakoutStub {
  oWire* first = nullptr;
  oWire* second = nullptr;
  oLabel* label = nullptr;
  int side = 0;

  bool IsComplete() const { return first && second && label; }
  oWire* Labelled() const { return side == 1 ? first : second; }
  oWire* Connection() const { return side == 1 ? second : first; }
};

class cCmdBusBreakout;

// The controls of the breakout dialog.
class cBusbreakoutDialog
{
public:
  void SetupUi(QWidget* dialog, QVBoxLayout* layout);

  QTreeWidget* tree_available = nullptr;
  QPushButton* btn_add = nullptr;
  QPushButton* btn_remove = nullptr;
  QPushButton* btn_addAll = nullptr;
  QPushButton* btn_removeAll = nullptr;
  QTreeWidget* tree_selected = nullptr;
  QPushButton* btn_ok = nullptr;
  QPushButton* btn_cancel = nullptr;
};

// BREAKOUTSEL's choice of nets: the member nets of the bus on the left, the ones to
// break out, in their order, on the right.
class cCmdBusBreakoutDialog : public cDialog
{
  Q_OBJECT
public:
  cCmdBusBreakoutDialog(cDrawWindow* parent, const QString& busName, bool onSheet);

  QStringList GetSelectedNames() const;
  const cBusbreakoutDialog& Form() const { return form; }

public slots:
  void AddObjects();
  void RemoveObjects();
  void AddAllObjects();
  void RemoveAllObjects();
  void OkBtn();
  void CancelBtn();

private:
  cBusbreakoutDialog form;
};

class cCmdBusBreakout : public cCommand
{
public:
  // mode 0 every member, 3 the nets chosen in the dialog, 4 BreakoutSingleNetName.
  explicit cCmdBusBreakout(int mode = 0);
  // Leaving the command while the stubs are being arranged takes the breakout back.
  ~cCmdBusBreakout() override;

  eCommandState Start() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  bool RawMouseMove(tPoint point, uint32_t modifiers) override;
  // Escape.
  void DropInteraction() override;
  void Finish() override;
  // Clicks go to Click and Release also while the group hangs on the cursor.
  bool IsCarrying() override { return false; }
  // A right click starts or reverses the arrangement, never the context menu.
  bool TakesRightClick(int32_t x, int32_t y) override;

  int GetMode() const { return m_mode; }
  int GetPhase() const { return m_phase; }
  int32_t GetGridStep() const { return m_grid; }
  const tBreakoutStubs& GetStubs() const { return m_stubs; }
  const std::vector<tBreakoutStub>& GetRecords() const { return m_records; }
  bool IsPanMode() const { return m_panMode; }

  // ---- The geometry, for any sheet
  // The member net names of the bus name, in member order, that the filter holds (all
  // for an empty filter); none for a name that does not parse.
  static QStringList ChooseNets(const QString& busName, const QStringList& filter);
  // Stub length in grid steps for labels of the width.
  static int StubLength(int32_t labelWidth, int32_t grid);
  // The stubs for one sideways offset in grid steps.
  static void ComputeGeometry(const tBreakoutRequest& request, int offset, tBreakoutStubs& stubs);
  // Snaps every point to the grid and tells whether all stub points are free of nets
  // of the sheet (a bus there makes a point free); no stubs is a failure.
  static bool CheckStubs(tBreakoutStubs& stubs, const oSheet* sheet);
  // Tries the offsets -1, +2, -2, +3, ... -50 and keeps the first that passes;
  // false, with the lists empty, when none does.
  static bool ComputeStubs(const tBreakoutRequest& request, const oSheet* sheet, tBreakoutStubs& stubs);
  // Moves the stubs to the other side of the bus once the pointer is beyond it by more
  // than one grid step on that side; false when that is refused. side: the side the
  // stubs may go to next, toggled on success.
  static bool FlipStubs(std::vector<tBreakoutStub>& stubs, const oWire& busWire, bool horizontal, bool& side,
                        int32_t grid, tPoint pointer);
  // Exchanges the geometry of two stubs.
  static void SwapStubs(tBreakoutStub& a, tBreakoutStub& b);

private:
  eCommandState BusClick(int32_t x, int32_t y);
  eCommandState StartArrangement(int32_t x, int32_t y);
  bool ChooseFilter();
  void QueueScript();
  void CollectStubs();
  void AfterMove(tPoint point);
  void MoveGroup(tPoint point);
  void Reverse(tPoint point);
  void SnapStubs();
  // The end of the breakout: snapped and closed when placed, else taken back.
  void ResetBreakout();
  void UndoBreakout();
  // Leaving the command while the stubs are being arranged takes the breakout back.
  void TakeBackUnplaced();

  int m_mode;
  int m_phase = 0;
  int32_t m_grid = 0;
  int m_gridUnit = 0;
  double m_gridValue = 0;
  QStringList m_filter;
  std::vector<tBreakoutStub> m_records;
  tBreakoutStubs m_stubs;
  bool m_placed = false;
  bool m_scriptQueued = false;
  bool m_panMode = false;
  bool m_horizontal = true;
  bool m_side = false;
  int m_savedBend = 0;
  int m_savedAlign = 0;
  bool m_savedXref = false;
  bool m_savedGroupDefault = true;
  bool m_savedOptimizing = true;
  bool m_savedAutoEndNet = true;
  tPoint m_anchor;
  tPoint m_last;
  // The undo position before the arrangement's step: the script's step ends there.
  int m_arrangementStart = -1;
  std::unique_ptr<cCmdBusBreakoutDialog> m_dialog;
};

/*
 * Builds the dialogs and tab pages in which a user edits the autorouter's pass records. The main
 * setup and the follow-me dialog each work on a private copy of a pass list, while the pages edit
 * records handed to them by pointer. Controls keep the address of their record or of a byte in it,
 * so a list must not be resized or replaced while controls point into it. For that reason the main
 * setup binds its direction boxes anew after loading a control file, and the follow-me dialog
 * builds its tabs again. Saving first has the dialog take over the controls' values, then asks for
 * a path and writes the list.
 */
#include "autorouter/d_autodialogs.h"

#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextStream>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cfloat>
#include <cstdio>
#include <utility>

// 0 means not read yet. The first main setup keeps the pool's limit here before its spin box can
// change it, and later dialogs use it as the upper bound: with 8 at first and a limit lowered to
// 2, the next dialog shows 2 and still allows 8.
int initialMaxThreads = 0;

namespace {

// The shared preferred-direction codes in the order the boxes list them; the last one
// (Auto) only in the main setup's box.
constexpr uint8_t kArDirectionCodes[] = {ardHorizontal, ardVertical, ardDiagonalRising, ardDiagonalFalling,
                                         ardAny,        ardNotRouted, ardAutomatic};
// Entry i is the text for kArDirectionCodes[i]. A box's item index serves both arrays, so they
// must keep the same order and length.
const char* const kArDirectionTexts[] = {"-", "|", "/", "\\", "*", "N/A", "Auto"};

// Leaving out Auto by shortening the count works only while it is the last entry of both arrays.
int ArDirectionItemCount(bool withAuto)
{
  return withAuto ? 7 : 6;
}

// An integer edit of one field of a pass record. The records are packed job-file
// records, so the field is read and written through the record, never by address.
class cArFieldEdit : public cIntEdit
{
public:
  // The range is 0 to maximum. The width follows the digits needed: a maximum of 99 gives 30, 9999
  // gives 50.
  cArFieldEdit(int value, int maximum, std::function<void(int)> store)
    : cIntEdit(value, 0, maximum), store(std::move(store))
  {
    SetPreferredWidth(maximum < 100 ? 30 : 50);
  }

  // The base class knows only the number, so the callback is what carries it into the pass record.
  void StoreValue() override
  {
    cIntEdit::StoreValue();
    store(GetValue());
  }

private:
  // The callbacks made here capture a pointer to the record, so the record must stay in place for
  // as long as the edit can store.
  std::function<void(int)> store;
};

// The thread limit is the program's, not the dialog's: closing the dialog in any way
// leaves it as the user set it.
class cArThreadSpinBox : public cSpinBox
{
public:
  using cSpinBox::cSpinBox;
  void Restore() override {}
};

// The value rows of a group being filled: a label and an edit per row, in column pairs.
struct tArValueRows {
  QGridLayout* grid = nullptr;
  // Labels go into this column and edits into the next one, so a second pair of columns starts at
  // 2.
  int column = 0;
  // The next free row, which is also the number of rows filled so far in this column.
  int row = 0;

  void Add(const QString& label, QWidget* edit)
  {
    grid->addWidget(new QLabel(label), row, column);
    grid->addWidget(edit, row, column + 1);
    ++row;
  }
  // The row after the last one takes the extra height.
  void End()
  {
    // Rows can be added after an earlier End, and the row that took the extra height then then
    // holds a value. With three rows, row 3 stretches; a fourth value lands in row 3, so the next
    // End sets it back to 0 and stretches row 4.
    for (int i = 0; i < row; ++i)
      grid->setRowStretch(i, 0);
    grid->setRowStretch(row, 1);
  }
};

// The member pointer picks the field, so one function serves all the signed fields. The callback
// holds the pass pointer and writes straight into that record.
cArFieldEdit* MakeArFieldEdit(tArPassParams* pass, int32_t tArPassParams::*field, int maximum)
{
  return new cArFieldEdit(FieldOf(*pass, field), maximum, [pass, field](int value) { SetFieldOf(*pass, field, value); });
}

// A pointer to an unsigned member is a type of its own, hence the second overload. The edit works
// with int, so the value is cast on the way in and back on the way out.
cArFieldEdit* MakeArFieldEdit(tArPassParams* pass, uint32_t tArPassParams::*field, int maximum)
{
  return new cArFieldEdit(static_cast<int>(FieldOf(*pass, field)), maximum,
                          [pass, field](int value) { SetFieldOf(*pass, field, static_cast<uint32_t>(value)); });
}

// "Layer Costs", "Costs" and "Maximum" of a pass record, side by side in the row; the
// rip-up maxima and " Avoid" on the Route pass only. Answers the column that holds
// "Maximum", for what a page adds below it.
QVBoxLayout* AddArCostGroups(QHBoxLayout* row, tArPassParams* pass, const oDrawing* drawing, bool routeRows,
                             tArValueRows& limits)
{
  auto* layerCosts = new QGroupBox(TR("Layer Costs"));
  auto* layerGrid = new QGridLayout(layerCosts);
  AddArLayerRows(layerGrid, drawing, [pass](int layer) -> QWidget* {
    // Layers count from 1 and cfBase from 0, so layer 16 has its cost at index 15.
    const int index = layer - 1;
    return new cArFieldEdit(pass->cfBase[index], 99, [pass, index](int value) { pass->cfBase[index] = value; });
  });
  row->addWidget(layerCosts);

  auto* costs = new QGroupBox(TR("Costs"));
  tArValueRows rows{new QGridLayout(costs)};
  const std::pair<const char*, int32_t tArPassParams::*> first[] = {
      {"Via", &tArPassParams::cfVia},           {"NonPref", &tArPassParams::cfNonPref},
      {"ChangeDir", &tArPassParams::cfChangeDir}, {"OrthStep", &tArPassParams::cfOrthStep},
      {"DiagStep", &tArPassParams::cfDiagStep}, {"ExtdStep", &tArPassParams::cfExtdStep},
      {"BonusStep", &tArPassParams::cfBonusStep}};
  for (const auto& value : first)
    rows.Add(QString::fromLatin1(value.first), MakeArFieldEdit(pass, value.second, 99));
  // The first column ends at row 7. The second pair starts again at row 0 in column 2 and has six
  // rows, or seven with " Avoid".
  const int firstEnd = rows.row;
  rows.column = 2;
  rows.row = 0;
  const std::pair<const char*, int32_t tArPassParams::*> second[] = {
      {" MalusStep", &tArPassParams::cfMalusStep}, {" PadImpact", &tArPassParams::cfPadImpact},
      {" SmdImpact", &tArPassParams::cfSmdImpact}, {" BusImpact", &tArPassParams::cfBusImpact},
      {" Hugging", &tArPassParams::cfHugging},     {" Polygon", &tArPassParams::cfPolygon}};
  for (const auto& value : second)
    rows.Add(QString::fromLatin1(value.first), MakeArFieldEdit(pass, value.second, 99));
  if (routeRows)
    rows.Add(QStringLiteral(" Avoid"), MakeArFieldEdit(pass, &tArPassParams::cfAvoid, 99));
  // End has to see the longer column. Without " Avoid" the second one stops at 6, and stretching
  // row 6 would pull apart the row that holds BonusStep.
  rows.row = qMax(firstEnd, rows.row);
  rows.End();
  row->addWidget(costs);

  auto* column = new QVBoxLayout;
  auto* maximum = new QGroupBox(TR("Maximum"));
  // Goes back to the caller with its grid, column and next row, so that a page can append its own
  // limits below these.
  limits = tArValueRows{new QGridLayout(maximum)};
  limits.Add(QStringLiteral("Via"), MakeArFieldEdit(pass, &tArPassParams::mnVias, 9999));
  limits.Add(QStringLiteral("Segments"), MakeArFieldEdit(pass, &tArPassParams::mnSegments, 9999));
  limits.Add(QStringLiteral("ExtdSteps"), MakeArFieldEdit(pass, &tArPassParams::mnExtdSteps, 9999));
  if (routeRows) {
    limits.Add(QStringLiteral("RipupLevel"), MakeArFieldEdit(pass, &tArPassParams::mnRipupLevel, 9999));
    limits.Add(QStringLiteral("RipupSteps"), MakeArFieldEdit(pass, &tArPassParams::mnRipupSteps, 9999));
    limits.Add(QStringLiteral("RipupTotal"), MakeArFieldEdit(pass, &tArPassParams::mnRipupTotal, 9999));
  }
  limits.End();
  column->addWidget(maximum);
  row->addLayout(column);
  return column;
}

// The Load... and Save as... row: stretch, then the two buttons.
QHBoxLayout* MakeArFileButtons(QPushButton** load, QPushButton** save)
{
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  *load = new QPushButton(TR("Load..."));
  *save = new QPushButton(TR("Save as..."));
  // The buttons have no parent yet; Qt gives them one when the layout becomes part of a widget's
  // layout.
  buttons->addWidget(*load);
  buttons->addWidget(*save);
  return buttons;
}

} // namespace

// ---------------------------------------------------------------------------

QString ArDialogFolder(const oDrawing* drawing)
{
  return drawing ? GetDirectoryPart(drawing->GetName()) : QString();
}

// When AskFileName answers false the result is a null string, which the callers test with isEmpty
// before they read or write. Loading demands an existing file, saving asks before it overwrites
// one.
QString AskArControlFile(const oDrawing* drawing, bool save, const QString& proposedName)
{
  QString path;
  // A proposed name is only the default of the file dialog, which is always shown.
  const int flags = afShowDialog | afNoFolderMemory | afCheckExtension | (save ? afSave | afAskOverwrite : afMustExist);
  if (!AskFileName(path, save ? TR("Save as") : TR("Load"), QString(), ArDialogFolder(drawing), proposedName,
                   QStringLiteral(".ctl"), flags))
    return QString();
  return path;
}

// Reads into a copy, so that a failed read leaves the caller's list as it was.
bool LoadArControlFile(const QString& path, tArPassList& list, bool extended)
{
  cArParams holder;
  tArPassList loaded;
  CopyPassList(list, loaded);
  if (!holder.ReadControlFile(path, loaded, nullptr, extended))
    return false;
  // The list takes over other records here, so pointers into its former ones are dead. A caller
  // whose controls hold such pointers must bind or build them again before they store.
  list = std::move(loaded);
  return true;
}

// Internal units per displayed unit: a record's grid is divided by it for display and multiplied
// by it when stored. A grid in inches is shown in mil too, and no drawing means mm.
double ArDialogUnitFactor(const oDrawing* drawing)
{
  const int unit = drawing ? drawing->GetGrid().GetUnit() : unitMm;
  return unit == unitMil || unit == unitInch ? kArUnitsPerMil : kArUnitsPerMm;
}

QString ArDialogUnitName(const oDrawing* drawing)
{
  // Comparing doubles with == holds here because ArDialogUnitFactor returns one of the two
  // constants unchanged.
  return ArDialogUnitFactor(drawing) == kArUnitsPerMil ? QStringLiteral("mil") : QStringLiteral("mm");
}

// Adds a number, a name and the caller's control for each of the layers 1 to 16 that the drawing
// has, and answers how many there were. Without a drawing there are no rows and makeControl is not
// called.
int AddArLayerRows(QGridLayout* grid, const oDrawing* drawing, const std::function<QWidget*(int layer)>& makeControl)
{
  std::vector<int> layers;
  for (int layer = 1; layer <= 16; ++layer)
    if (drawing && drawing->FindLayer(layer))
      layers.push_back(layer);
  const int count = static_cast<int>(layers.size());
  // More than eight layers are split into two groups side by side, the first taking the odd one:
  // 11 layers give 6 rows in columns 0 to 2 and 5 rows in columns 3 to 5.
  const int firstGroup = count > 8 ? (count + 1) / 2 : count;
  for (int i = 0; i < count; ++i) {
    const int row = i < firstGroup ? i : i - firstGroup;
    const int column = i < firstGroup ? 0 : 3;
    auto* number = new QLabel(QString::number(layers[i]));
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(number, row, column);
    // The drawing is not null here, as the list of layers stays empty without one.
    grid->addWidget(new QLabel(drawing->FindLayer(layers[i])->GetName()), row, column + 1);
    grid->addWidget(makeControl(layers[i]), row, column + 2);
  }
  // The row below the longer group takes the spare height, which keeps the layer rows together at
  // the top.
  grid->setRowStretch(firstGroup, 1);
  return count;
}

// ---------------------------------------------------------------------------
// The combo boxes

cArDirectionComboBox::cArDirectionComboBox(uint8_t* code, bool withAuto) : boundCode(code), withAuto(withAuto)
{
  // QComboBox makes the first item added the current one and signals it; the blocker keeps that
  // and the initial value from looking like a user's choice.
  const QSignalBlocker blocker(this);
  for (int i = 0; i < ArDirectionItemCount(withAuto); ++i)
    addItem(QString::fromLatin1(kArDirectionTexts[i]), i);
  SetInitialValue(IndexOfCode(code ? *code : ardHorizontal, withAuto));
}

// A code the box does not list becomes item 0. ardAutomatic in a box without Auto therefore shows
// as "-", and the next StoreValue writes ardHorizontal.
int cArDirectionComboBox::IndexOfCode(uint8_t code, bool withAuto)
{
  for (int i = 0; i < ArDirectionItemCount(withAuto); ++i)
    if (kArDirectionCodes[i] == code)
      return i;
  return 0;
}

void cArDirectionComboBox::StoreValue()
{
  // The index is -1 when no item is current; the bound code then keeps its value.
  const int index = currentIndex();
  if (boundCode && index >= 0 && index < ArDirectionItemCount(withAuto))
    *boundCode = kArDirectionCodes[index];
  cComboBox::StoreValue();
}

// Points the box at another record's byte and shows what it holds, without signalling. The former
// address is not read, so it may already be dead.
void cArDirectionComboBox::BindCode(uint8_t* code)
{
  boundCode = code;
  const QSignalBlocker blocker(this);
  SetValue(IndexOfCode(code ? *code : ardHorizontal, withAuto));
}

// The item index is the effort value itself, 0 to 2. A missing or out of range value shows as Low.
cMenuAutoEffortComboBox::cMenuAutoEffortComboBox(int* effort) : effort(effort)
{
  const QSignalBlocker blocker(this);
  addItems({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
  const int value = effort ? *effort : 0;
  SetInitialValue(value >= 0 && value < 3 ? value : 0);
}

void cMenuAutoEffortComboBox::StoreValue()
{
  if (effort)
    *effort = currentIndex();
  cComboBox::StoreValue();
}

cMenuAutoShapeComboBox::cMenuAutoShapeComboBox(tArPassParams* head) : head(head)
{
  const QSignalBlocker blocker(this);
  addItems({QStringLiteral("Round"), QStringLiteral("Octagon")});
  // Only arvRound shows as Round; another shape, or no head at all, shows as Octagon.
  SetInitialValue(head && head->tpViaShape == arvRound ? 0 : 1);
}

void cMenuAutoShapeComboBox::StoreValue()
{
  if (head)
    head->tpViaShape = currentIndex() == 0 ? arvRound : arvOctagon;
  cComboBox::StoreValue();
}

// ---------------------------------------------------------------------------
// cMainMenuAuto

cMainMenuAuto::cMainMenuAuto(cEditorWindow* editor, const QString& summary)
  : cDialog(editor, QString()), editor(editor)
{
  setWindowTitle(QStringLiteral("Autorouter Main Setup"));
  // A summary stands for an existing job, and continuing it is the first choice. The check box
  // made further down can change this flag.
  continueJob = !summary.isEmpty();
  oDrawing* drawing = editor ? editor->GetDrawing() : nullptr;
  const oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  // The controls edit this copy and not the board's own list. Without a board the list stays empty
  // and gets its defaults below.
  if (board)
    CopyPassList(board->GetAutorouterParams().GetPasses(), params);
  // A board's list always holds the passes; a list without any still gets a head
  // record for the general values, so that the controls have something to show.
  if (params.empty()) {
    cArParams defaults;
    defaults.InitPasses(false);
    params = defaults.GetPasses();
  }

  auto* body = new QHBoxLayout;
  directionsGroup = new QGroupBox(TR("Preferred Directions"));
  auto* directions = new QGridLayout(directionsGroup);
  AddArLayerRows(directions, drawing, [this](int layer) -> QWidget* {
    // The box keeps the address of a byte inside params, which is why Load has to bind the boxes
    // again once it has replaced the list.
    auto* box = new cMainMenuAutoPrefDirComboBox(&Head().PrefDir[layer - 1]);
    // Kept by layer index so that Ok and Load can reach the box; they skip the layers that have no
    // row.
    directionBoxes[layer - 1] = box;
    return box;
  });
  directionsGroup->setEnabled(!continueJob);
  body->addWidget(directionsGroup);

  // The check boxes and the effort box need the address of a plain bool or int, which a packed
  // field cannot give. They are bound to these members, and the change handlers copy the values
  // into the head record.
  effort = Head().Efforts;
  vorUdodadVariant = Head().VorUdodadVariant;
  vorUdodadChecked = vorUdodadVariant != 0;
  autoGrid = Head().AutoGrid != 0;
  unitFactor = ArDialogUnitFactor(drawing);

  settingsPanel = new QWidget;
  auto* settings = new QGridLayout(settingsPanel);
  settings->setContentsMargins(0, 0, 0, 0);
  auto* help = new QLabel(TR("The Autorouter is routing the board with different sets of parameters depending on the "
                             "Effort setting, if Routing Grid or Preferred Directions are set to Auto. Multiple-core "
                             "processors are supported."));
  help->setWordWrap(true);
  settings->addWidget(help, 0, 0, 2, 3);
  settings->addWidget(new QLabel(QStringLiteral("           Effort")), 3, 0);
  effortBox = new cMenuAutoEffortComboBox(&effort);
  connect(effortBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &cMainMenuAuto::EffortChanged);
  settings->addWidget(effortBox, 3, 1, 1, 3);
  autoGridBox = new cCheckBox(&autoGrid, TR("Auto grid selection"));
  connect(autoGridBox, &QCheckBox::toggled, this, &cMainMenuAuto::SwitchGridSelection);
  settings->addWidget(autoGridBox, 4, 1);
  gridLabel = new QLabel(QStringLiteral("Routing Grid"));
  settings->addWidget(gridLabel, 5, 0);
  gridEdit = new cRealEdit(Head().RoutingGrid / unitFactor, 0, DBL_MAX);
  connect(gridEdit, &cRealEdit::ValueChanged, this, &cMainMenuAuto::GridChanged);
  settings->addWidget(gridEdit, 5, 1);
  unitLabel = new QLabel(ArDialogUnitName(drawing));
  settings->addWidget(unitLabel, 5, 2);
  vorUdodadBox = new cCheckBox(&vorUdodadChecked, TR("Variant with VorUdodad"));
  // The name says nothing to one who has not met the router of that name.
  vorUdodadBox->setToolTip(TR("Also routes a variant that runs the topological router VorUdodad first: it finds "
                              "the signals' ways through the free space between the obstacles before the grid "
                              "router goes on. The variant's row is marked (VorUdodad)."));
  connect(vorUdodadBox, &QCheckBox::toggled, this, &cMainMenuAuto::VoronoiVariantChanged);
  settings->addWidget(vorUdodadBox, 6, 1);
  if (initialMaxThreads == 0)
    initialMaxThreads = QThreadPool::globalInstance()->maxThreadCount();
  // With a single thread there is nothing to choose, so the row is left out.
  if (initialMaxThreads > 1) {
    settings->addWidget(new QLabel(TR("Maximum number of running threads")), 7, 0, 1, 2);
    threadBox = new cArThreadSpinBox(QThreadPool::globalInstance()->maxThreadCount(), 1, initialMaxThreads, 1);
    connect(threadBox, &cSpinBox::ValueChanged, this, &cMainMenuAuto::MaxThreadsValueChanged);
    settings->addWidget(threadBox, 7, 2);
  }
  settingsPanel->setEnabled(!continueJob);
  ShowGridRow();

  auto* column = new QVBoxLayout;
  column->addWidget(settingsPanel);
  column->addStretch();
  if (continueJob) {
    continueBox = new cCheckBox(&continueJob, TR("Continue existing job %1").arg(summary));
    connect(continueBox, &QCheckBox::toggled, this, &cMainMenuAuto::SwitchExistingJob);
    column->addWidget(continueBox);
  }
  column->addStretch();
  column->addLayout(MakeArFileButtons(&loadButton, &saveButton));
  connect(loadButton, &QPushButton::clicked, this, &cMainMenuAuto::Load);
  connect(saveButton, &QPushButton::clicked, this, &cMainMenuAuto::Save);
  body->addLayout(column);
  GetContentLayout()->addLayout(body);

  selectButton = AddButton(TR("Select"), QDialogButtonBox::AcceptRole);
  connect(selectButton, &QPushButton::clicked, this, &cMainMenuAuto::SelectArea);
  SetOptionalButtonText(TR("Continue..."));
  // The check box starts out checked and no toggle reports that, so the state SwitchExistingJob
  // would set is set by hand. The two groups were disabled where they were built.
  if (continueJob) {
    selectButton->setEnabled(false);
    loadButton->setEnabled(false);
    saveButton->setEnabled(false);
  }
}

cMainMenuAuto::~cMainMenuAuto() = default;

// Only hides the row: the grid value in the head record stays and shows again when the automatic
// choice is switched off.
void cMainMenuAuto::ShowGridRow()
{
  gridLabel->setVisible(!autoGrid);
  gridEdit->setVisible(!autoGrid);
  unitLabel->setVisible(!autoGrid);
}

void cMainMenuAuto::Ok()
{
  // A value the user is still typing counts as far as it is acceptable; a refused one
  // does not keep the setup open.
  AcceptItems(true);
  // The direction boxes are stored one by one whatever AcceptItems answered, so their codes reach
  // params in any case.
  for (int i = 0; i < 16; ++i)
    if (directionBoxes[i])
      directionBoxes[i]->StoreValue();
  // Has to be set before the dialog finishes. The qualified call below runs QDialog's own done and
  // not an override.
  doneCode = continueJob ? doneContinue : doneNewJobs;
  QDialog::done(QDialog::Accepted);
}

// Finishes with the same QDialog result as Ok, so doneCode alone tells the two apart.
void cMainMenuAuto::SelectArea()
{
  doneCode = doneSelect;
  QDialog::done(QDialog::Accepted);
}

void cMainMenuAuto::SwitchGridSelection()
{
  // Reads the bound bool, not the signal's argument, so the check box must have updated it before
  // this slot runs. The same holds for the other two check box handlers.
  Head().AutoGrid = autoGrid ? 1 : 0;
  ShowGridRow();
}

void cMainMenuAuto::GridChanged(double v)
{
  // The edit shows mm or mil, the record holds internal units; this undoes the division made when
  // the edit was filled.
  Head().RoutingGrid = v * unitFactor;
}

void cMainMenuAuto::SwitchExistingJob()
{
  // The casts give the braced list one element type, without which the loop could not deduce it.
  // The continue box lies outside these widgets, so it stays usable to switch back.
  for (QWidget* widget : {static_cast<QWidget*>(directionsGroup), settingsPanel,
                          static_cast<QWidget*>(selectButton), static_cast<QWidget*>(loadButton),
                          static_cast<QWidget*>(saveButton)})
    widget->setEnabled(!continueJob);
}

void cMainMenuAuto::EffortChanged(int index)
{
  Head().Efforts = index;
}

void cMainMenuAuto::VoronoiVariantChanged()
{
  // A toggle leaves 0 or 1. Another non-zero value from a list shows as checked and is kept until
  // the user toggles the box.
  vorUdodadVariant = vorUdodadChecked ? 1 : 0;
  Head().VorUdodadVariant = vorUdodadVariant;
}

void cMainMenuAuto::MaxThreadsValueChanged(int Value)
{
  // Applies at once and to the whole program's global pool, without waiting for Ok.
  QThreadPool::globalInstance()->setMaxThreadCount(Value);
}

void cMainMenuAuto::Load()
{
  const QString path = AskArControlFile(editor ? editor->GetDrawing() : nullptr, false);
  if (path.isEmpty() || !LoadArControlFile(path, params, true))
    return;
  // The boxes still point into the records that were just replaced, so they are bound again before
  // anything can store through them.
  for (int i = 0; i < 16; ++i)
    if (directionBoxes[i])
      directionBoxes[i]->BindCode(&Head().PrefDir[i]);
  const int32_t efforts = Head().Efforts; // qBound would bind the packed field to a reference
  // Keeps the value within the box's three items: 7 from a file becomes 2 and -1 becomes 0.
  Head().Efforts = qBound(0, efforts, 2);
  effort = Head().Efforts;
  {
    const QSignalBlocker blocker(effortBox);
    effortBox->SetValue(effort);
  }
  autoGrid = Head().AutoGrid != 0;
  {
    const QSignalBlocker blocker(autoGridBox);
    autoGridBox->SetValue(autoGrid);
  }
  // The blocker above kept SwitchGridSelection from running, so the row is shown or hidden here.
  ShowGridRow();
  {
    // Otherwise GridChanged could write the value back after a division and a multiplication,
    // which need not give the very same double.
    const QSignalBlocker blocker(gridEdit);
    gridEdit->SetValue(Head().RoutingGrid / unitFactor);
  }
  vorUdodadVariant = Head().VorUdodadVariant;
  vorUdodadChecked = vorUdodadVariant != 0;
  {
    const QSignalBlocker blocker(vorUdodadBox);
    vorUdodadBox->SetValue(vorUdodadChecked);
  }
}

void cMainMenuAuto::Save()
{
  // Unlike Ok, a refused value stops here, before a path is asked for.
  if (!AcceptItems(true))
    return;
  const QString path = AskArControlFile(editor ? editor->GetDrawing() : nullptr, true);
  if (!path.isEmpty())
    WriteControlFile(path, params, true);
}

// ---------------------------------------------------------------------------
// The parameter pages

cMenuAutoPageGeneral::cMenuAutoPageGeneral(QTabWidget* tabs, tArPassParams* head, const oDrawing* drawing,
                                           cMenuAutoPageOwner* owner)
  : unitFactor(ArDialogUnitFactor(drawing)), head(head)
{
  tabs->addTab(this, QStringLiteral("General"));
  auto* row = new QHBoxLayout(this);
  auto* directionsGroup = new QGroupBox(TR("Preferred Directions"));
  auto* directions = new QGridLayout(directionsGroup);
  // The boxes write straight into the caller's record, so head must not be null and must stay in
  // place as long as the page lives.
  AddArLayerRows(directions, drawing,
                 [head](int layer) -> QWidget* { return new cMenuAutoPrefDirComboBox(&head->PrefDir[layer - 1]); });
  row->addWidget(directionsGroup);

  auto* column = new QVBoxLayout;
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Routing Grid")), 0, 0);
  auto* gridEdit = new cRealEdit(head->RoutingGrid / unitFactor, 0, DBL_MAX);
  connect(gridEdit, &cRealEdit::ValueChanged, this, &cMenuAutoPageGeneral::GridChanged);
  grid->addWidget(gridEdit, 0, 1);
  grid->addWidget(new QLabel(ArDialogUnitName(drawing)), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Via Shape")), 1, 0);
  grid->addWidget(new cMenuAutoShapeComboBox(head), 1, 1, 1, 2);
  column->addLayout(grid);
  column->addStretch();
  QPushButton* load = nullptr;
  QPushButton* save = nullptr;
  column->addLayout(MakeArFileButtons(&load, &save));
  // Loading and saving concern the whole list, so the owner does them; without an owner the
  // buttons stay unconnected.
  if (owner) {
    connect(load, &QPushButton::clicked, owner, &cMenuAutoPageOwner::Load);
    connect(save, &QPushButton::clicked, owner, &cMenuAutoPageOwner::Save);
  }
  row->addLayout(column);
}

void cMenuAutoPageGeneral::GridChanged(double v)
{
  head->RoutingGrid = v * unitFactor;
}

cMenuAutoPagePass::cMenuAutoPagePass(QTabWidget* tabs, tArPassParams* pass, const oDrawing* drawing,
                                     bool useVorUdodad, cMenuAutoPageOwner* owner)
  : tabs(tabs), pass(pass)
{
  // The tab needs to be in place before SetTabLabel, which finds it by its widget; until then the
  // title is empty.
  tabs->insertTab(pass->index, this, QString());
  SetTabLabel();
  auto* pageRow = new QHBoxLayout(this);
  tArValueRows limits;
  // Pass index 3 is the Route pass, the one page with the rip-up rows.
  QVBoxLayout* side = AddArCostGroups(pageRow, pass, drawing, pass->index == 3, limits);
  // The grid was made as the group box's layout, so its parent widget is that box. The position
  // saved below lets AddValueRow go on after construction.
  group = qobject_cast<QGroupBox*>(limits.grid->parentWidget());
  grid = limits.grid;
  column = limits.column;
  row = limits.row;
  // The offset moves the limits for the buttons by four: Add appears from index 3 and Del from 4,
  // or from 7 and 8 with useVorUdodad. In that case the Active box also starts at 8.
  const int m = useVorUdodad ? 4 : 0;
  if (!useVorUdodad || pass->index >= 8) {
    activeValue = pass->Active != 0;
    activeBox = new cCheckBox(&activeValue, TR("Active"));
    connect(activeBox, &cCheckBox::ValueChanged, this, [this](bool on) {
      // Inside the lambda a plain pass would name the constructor's parameter, which is not
      // captured; this-> reaches the member.
      this->pass->Active = on ? 1 : 0;
      SetTabLabel();
    });
    side->addWidget(activeBox);
  }
  auto* buttons = new QHBoxLayout;
  if (pass->index >= m + 3) {
    addButton = new QPushButton(TR("Add"));
    if (owner)
      connect(addButton, &QPushButton::clicked, owner, &cMenuAutoPageOwner::SendAddTab);
    buttons->addWidget(addButton);
  }
  if (pass->index >= m + 4) {
    delButton = new QPushButton(TR("Del"));
    if (owner)
      connect(delButton, &QPushButton::clicked, owner, &cMenuAutoPageOwner::SendDelTab);
    buttons->addWidget(delButton);
  }
  side->addLayout(buttons);
  if (owner)
    connect(owner, &cMenuAutoPageOwner::SetTabLabels, this, &cMenuAutoPagePass::SetTabLabel);
}

// Goes on below the rows already in "Maximum": the first added value lands in row 3, or in row 6
// on the Route page. The row is saved again so that the next call follows on.
void cMenuAutoPagePass::AddValueRow(const QString& label, int32_t tArPassParams::*field, int maximum)
{
  tArValueRows rows{grid, column, row};
  rows.Add(label, MakeArFieldEdit(pass, field, maximum));
  rows.End();
  row = rows.row;
}

void cMenuAutoPagePass::AddValueRow(const QString& label, uint32_t tArPassParams::*field, int maximum)
{
  tArValueRows rows{grid, column, row};
  rows.Add(label, MakeArFieldEdit(pass, field, maximum));
  rows.End();
  row = rows.row;
}

void cMenuAutoPagePass::SetTabLabel()
{
  // Looked up on each call because a tab's position changes as others come and go; it is -1 when
  // the page is not among the tabs.
  const int index = tabs->indexOf(this);
  if (index < 0)
    return;
  const QString name = GetPassName(pass->index);
  // An inactive pass has its name in parentheses.
  tabs->setTabText(index, pass->Active != 0 ? name : QStringLiteral("(%1)").arg(name));
}

// ---------------------------------------------------------------------------
// cFollowMeDialog

cFollowMeDialog::cFollowMeDialog(cEditorWindow* editor, const tArPassList& list)
  : cDialog(editor, QString()), editor(editor)
{
  const tArPassParams* followMe = FindPass(list, 1);
  // Without a record of index 1 the dialog gets no tabs and workingCopy stays empty.
  if (followMe == nullptr) {
    std::fputs("No ArParamSetFollowMe\n", stdout);
    std::fflush(stdout);
    return;
  }
  // The pointer difference is the record's position, so the copy starts with the follow-me record:
  // found at position 1 of 5, it leads a copy of 4 records. Build relies on it being in front.
  workingCopy.assign(list.begin() + (followMe - list.data()), list.end());
  Build();
}

cFollowMeDialog::~cFollowMeDialog() = default;

// Needs a workingCopy that is not empty, and makes controls that hold the address of its first
// record. It runs once at construction and again after each load.
void cFollowMeDialog::Build()
{
  setWindowTitle(QStringLiteral("Follow-me parameters"));
  const oDrawing* drawing = editor ? editor->GetDrawing() : nullptr;
  tArPassParams* record = &workingCopy.front();
  tabs = new QTabWidget;

  auto* general = new QWidget;
  auto* generalRow = new QHBoxLayout(general);
  auto* directionsGroup = new QGroupBox(TR("Preferred Directions"));
  auto* directions = new QGridLayout(directionsGroup);
  AddArLayerRows(directions, drawing, [record](int layer) -> QWidget* {
    return new cMenuAutoPrefDirComboBox(&record->PrefDir[layer - 1]);
  });
  generalRow->addWidget(directionsGroup);
  auto* side = new QVBoxLayout;
  side->addWidget(new QWidget);
  side->addStretch();
  QPushButton* load = nullptr;
  QPushButton* save = nullptr;
  side->addLayout(MakeArFileButtons(&load, &save));
  connect(load, &QPushButton::clicked, this, &cFollowMeDialog::Load);
  connect(save, &QPushButton::clicked, this, &cFollowMeDialog::Save);
  generalRow->addLayout(side);
  tabs->addTab(general, QStringLiteral("General"));

  auto* followMe = new QWidget;
  auto* followRow = new QHBoxLayout(followMe);
  tArValueRows limits;
  AddArCostGroups(followRow, record, drawing, false, limits);
  tabs->addTab(followMe, QStringLiteral("Follow-me"));
  grid = limits.grid;
  column = limits.column;
  row = limits.row;
  GetContentLayout()->addWidget(tabs);
}

void cFollowMeDialog::Ok()
{
  AcceptItems(true);
  QDialog::done(QDialog::Accepted);
}

void cFollowMeDialog::Load()
{
  const QString path = AskArControlFile(editor ? editor->GetDrawing() : nullptr, false);
  // The order matters: no read without a path, and Build takes the first record, so an empty list
  // must not get that far.
  if (path.isEmpty() || !LoadArControlFile(path, workingCopy, false) || workingCopy.empty())
    return;
  // The old tabs' edits hold pointers into the replaced records, so they go before Build makes new
  // ones; deleting the widget also takes it out of the layout.
  delete tabs;
  tabs = nullptr;
  Build();
}

void cFollowMeDialog::Save()
{
  if (!AcceptItems(true))
    return;
  const QString path = AskArControlFile(editor ? editor->GetDrawing() : nullptr, true);
  // Passes false where the main setup passes true, matching the flag this dialog's Load reads
  // with.
  if (!path.isEmpty())
    WriteControlFile(path, workingCopy, false);
}

/*
 * Builds the tabbed settings dialog and the small dialog that assigns a drill size to a symbol.
 * Many widgets are bound straight to a global option or a configuration key, while the
 * percentages, label formats, drill display and drill table are edited in member copies that
 * AcceptItems writes back. The highlight controls instead act on the global options and the canvas
 * at once, so reject has to put the saved intensity and hue back. The drill buttons and
 * cMenuDrillSymbol change the copied table, after which RefreshDrillList rebuilds the visible
 * list.
 */
#include "commands/menuset.h"

#include "editor/drawwindow.h"
#include "editor/palettes.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_hole.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_via.h"
#include "optionvariables.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <functional>

namespace MenuSetDetail {

// Limits the symbol diameter and width fields as well as the drill size that cMenuDrillSymbol
// accepts.
constexpr int MaxDrill = 64000000;
constexpr int DefaultHighlight = 128;
constexpr int DefaultHue = -175;

// Maps the slider range 1 to 255 onto 0 to 100 percent, rounding down: 1 gives 0, 128 gives 12700
// / 254 = 50, and 255 gives 100.
QString PercentText(int intensity)
{
  return QStringLiteral("%1 %").arg(100 * (intensity - 1) / 254);
}

// Each drill of the children of the object's lists, depth first, in list order.
void VisitDrills(oAny* object, const std::function<bool(int)>& take, bool& going)
{
  // A false result from take ends the walk at the next child. Since going is the caller's
  // variable, it also stops the calls for later packages and the loops over holes and vias in
  // ExtractBoardDrills.
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      if (!going)
        return;
      if (const oPad* pad = child->ToPad())
        going = take(pad->GetDrill());
      else if (const oHole* hole = child->ToHole())
        going = take(hole->GetDrill());
    }
}

}  // namespace MenuSetDetail

using namespace MenuSetDetail;

bool cDrillItem::operator<(const QTreeWidgetItem& other) const
{
  // Compares numbers instead of text, so that symbol 2 comes before symbol 10. The trim removes
  // the blank that RefreshDrillList appends to the symbol number. An item outside a tree is
  // compared by its symbol.
  const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
  if (column == 0)
    return text(0).trimmed().toInt() < other.text(0).trimmed().toInt();
  return text(column).toDouble() < other.text(column).toDouble();
}

// The initialiser of isBoard reads the member drawing, so the class must declare drawing first.
// The factors are held as percentages while the dialog is open, for example 0.05 as 5, and
// AcceptItems divides them again. The saved highlight and hue must be taken here, before a slider
// can change the options.
cMenuSet::cMenuSet(cDrawWindow* canvas)
    : cDialog(nullptr, TR("Settings")),
      canvas(canvas),
      drawing(canvas ? canvas->GetDrawing() : nullptr),
      isBoard(drawing && drawing->GetBoard()),
      catchPercent(OptionVariables.catchFactor * 100),
      selectPercent(OptionVariables.selectFactor * 100),
      displayDrills(OptionVariables.displayMode == 1),
      savedHighlight(OptionVariables.highlightValue),
      savedHue(OptionVariables.hueValue)
{
  // Works on a copy, so changes to the drill assignments reach the global table only through
  // AcceptItems.
  std::copy(DrillSymbols.drills, DrillSymbols.drills + DrillSymbolCount, drills);
  // Resolves the fallback first, so that the edit fields show the format in effect even when no
  // text of its own was set.
  for (cStringWithFallback* format : {&OptionVariables.xrefLabelFormat, &OptionVariables.xrefPartFormat})
    format->text = GetStringOrFallback(*format);
  xrefLabelFormat = OptionVariables.xrefLabelFormat.text;
  xrefPartFormat = OptionVariables.xrefPartFormat.text;

  auto* tabs = new QTabWidget;
  tabs->addTab(BuildColorsTab(), TR("Colors"));
  tabs->addTab(BuildDrcTab(), TR("DRC"));
  tabs->addTab(BuildDrillTab(), TR("Drill"));
  tabs->addTab(BuildMiscTab(), TR("Misc"));
  GetContentLayout()->addWidget(tabs);
  // Needs the list widget that BuildDrillTab creates. The -1 leaves the list without a chosen row.
  RefreshDrillList(-1);
  SetDialogName(QStringLiteral("Settings"), QSize(576, 576));
}

QWidget* cMenuSet::BuildColorsTab()
{
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* grid = new QGridLayout;
  const QString headers[] = {TR("Palette"), TR("Grid Dots"), TR("Grid Lines"), TR("Canvas"), TR("Dimmed"),
                             TR("Indicator")};
  const QString tips[] = {QString(),
                          TR("Color used for drawing grid dots."),
                          TR("Color used for drawing grid lines."),
                          TR("Color used for canvas background in layout editor."),
                          TR("Color used for drawing dimmed objects as used in active layer mode."),
                          TR("Color used for drawing snap and push/shove indicators in layout editor.")};
  // Header n stands in grid column n + 1, because column 0 holds the palette names. The texts, the
  // tips and the loop bound must be changed together.
  for (int column = 0; column < 6; ++column) {
    auto* header = new QLabel(headers[column]);
    header->setToolTip(tips[column]);
    grid->addWidget(header, 0, column + 1, Qt::AlignCenter);
  }
  const QString rows[] = {TR("Black"), TR("White"), TR("Colored")};
  for (int palette = 0; palette < BackgroundKinds; ++palette) {
    // Must stay a reference: the buttons receive the addresses of its fields, which have to remain
    // valid after this method returns.
    cBackgroundColors& colours = OptionVariables.backgrounds[palette];
    grid->addWidget(new QLabel(rows[palette]), palette + 1, 0);
    grid->addWidget(new cColorButton(nullptr, palette), palette + 1, 1);
    // The order must match the headers after the first one. Entry 2, the canvas, goes to grid
    // column 4, where header 3 stands.
    uint8_t* entries[] = {&colours.gridDots, &colours.gridLines, &colours.canvas, &colours.dim, &colours.indicator};
    for (int column = 0; column < 5; ++column)
      grid->addWidget(new cColorButton(entries[column], palette), palette + 1, column + 2);
  }
  layout->addLayout(grid);

  auto* highlight = new QGroupBox(TR("Highlight"));
  highlight->setMinimumWidth(512);
  highlight->setMaximumHeight(175);
  auto* highlightLayout = new QGridLayout(highlight);
  intensitySlider = new QSlider(Qt::Horizontal);
  // PercentText relies on these limits for its 0 and 100 percent.
  intensitySlider->setRange(1, 255);
  intensitySlider->setMinimumWidth(300);
  intensitySlider->setToolTip(TR("Adjust highlight intensity"));
  intensitySlider->setValue(OptionVariables.highlightValue);
  highlightLayout->addWidget(new QLabel(TR("Darker")), 0, 0);
  highlightLayout->addWidget(intensitySlider, 0, 1);
  highlightLayout->addWidget(new QLabel(TR("Brighter")), 0, 2);
  percentLabel = new QLabel(PercentText(OptionVariables.highlightValue));
  highlightLayout->addWidget(percentLabel, 1, 1, Qt::AlignCenter);
  highContrastBox = new cCheckBox(QStringLiteral("Option.HighContrast"), OptionVariables.highContrast,
                                  TR("High Contrast"));
  highContrastBox->setToolTip(TR("Use high contrast colors for selection and highlight"));
  highlightLayout->addWidget(highContrastBox, 2, 0);
  hueSlider = new QSlider(Qt::Horizontal);
  hueSlider->setRange(-200, 200);
  hueSlider->setMinimumWidth(200);
  hueSlider->setToolTip(TR("Adjust Highlight Contrast"));
  hueSlider->setValue(OptionVariables.hueValue);
  auto* hueRow = new QHBoxLayout;
  hueRow->addWidget(new QLabel(TR("Hue: ")));
  hueRow->addWidget(hueSlider, 1);
  highlightLayout->addLayout(hueRow, 2, 1);
  auto* reset = new QPushButton(TR("Reset"));
  highlightLayout->addWidget(reset, 2, 2);
  // Just one of the two sliders is usable at a time: intensity in normal mode, hue with high
  // contrast. SetHighContrast keeps it that way.
  intensitySlider->setEnabled(!OptionVariables.highContrast);
  hueSlider->setEnabled(OptionVariables.highContrast);
  // Connected only after the start values were set, so that filling in the controls does not run
  // the slots and repaint the canvas.
  connect(intensitySlider, &QSlider::valueChanged, this, &cMenuSet::SetHighlight);
  connect(hueSlider, &QSlider::valueChanged, this, &cMenuSet::SetHue);
  connect(highContrastBox, &QCheckBox::toggled, this, &cMenuSet::SetHighContrast);
  connect(reset, &QPushButton::clicked, this, &cMenuSet::ResetHighlightValues);
  layout->addWidget(highlight);

  const int fillPalette = KelvoRc.GetInt(QStringLiteral("Brd.Palette"), 0, true);
  layout->addWidget(new cCheckBox(&OptionVariables.usePendingRouteFillStyle,
                                  TR("Use different fill style for unfinished routes")));
  auto* fillRow = new QHBoxLayout;
  auto* fillButton = new cColorButton(nullptr, fillPalette, &OptionVariables.pendingRouteFillStyle);
  fillRow->addWidget(new cBuddyLabel(TR("&Fill style of unfinished routes"), fillButton));
  fillRow->addWidget(fillButton);
  fillRow->addStretch(1);
  layout->addLayout(fillRow);
  layout->addStretch(1);
  return page;
}

QWidget* cMenuSet::BuildDrcTab()
{
  auto* page = new QWidget;
  auto* layout = new QGridLayout(page);
  layout->addWidget(new cCheckBox(QStringLiteral("Option.LiveDrc"), true, TR("&Live DRC")), 0, 0, 1, 2);
  auto* fillButton =
    new cColorButton(nullptr, KelvoRc.GetInt(QStringLiteral("Brd.Palette"), 0, true), &OptionVariables.drcFillStyle);
  layout->addWidget(new cBuddyLabel(TR("&Fill style of error polygons"), fillButton), 1, 0);
  layout->addWidget(fillButton, 1, 1, Qt::AlignLeft);
  // The empty row and column take up the spare room and keep the fields in the top left corner.
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(2, 1);
  return page;
}

QWidget* cMenuSet::BuildDrillTab()
{
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  auto* drillsBox = new QGroupBox(TR("Drills"));
  auto* drillsLayout = new QHBoxLayout(drillsBox);
  drillList = new QTreeWidget;
  drillList->setObjectName(QStringLiteral("DrillList"));
  drillList->setColumnCount(2);
  // RefreshDrillList formats the diameters with the same grid snap of the drawing, so the unit in
  // the header belongs to the numbers below it.
  const char* unit = drawing ? drawing->GetSettings().GetGridSnap().GetUnitName() : "mm";
  drillList->setHeaderLabels({TR("Nr"), QString::fromLatin1(unit)});
  drillList->setRootIsDecorated(false);
  drillList->setSortingEnabled(true);
  // The order comes from cDrillItem::operator<, so the rows must be of that type to sort by
  // number.
  drillList->sortByColumn(0, Qt::AscendingOrder);
  connect(drillList, &QTreeWidget::itemDoubleClicked, this, &cMenuSet::DrillChangeItem);
  drillsLayout->addWidget(drillList, 1);
  auto* buttons = new QVBoxLayout;
  // Add and Set read their drills from the board, so these two are disabled for other drawings.
  const struct {
    QString text;
    void (cMenuSet::*slot)();
    bool boardOnly;
  } actions[] = {{TR("&New"), &cMenuSet::DrillNew, false},
                 {TR("&Change"), &cMenuSet::DrillChange, false},
                 {TR("&Delete"), &cMenuSet::DrillDelete, false},
                 {TR("&Add"), &cMenuSet::DrillAdd, true},
                 {TR("&Set"), &cMenuSet::DrillSet, true}};
  for (const auto& action : actions) {
    auto* button = new QPushButton(action.text);
    // Push buttons in a dialog are auto-default otherwise, and the Enter key could then trigger
    // one of them.
    button->setAutoDefault(false);
    button->setEnabled(!action.boardOnly || isBoard);
    connect(button, &QPushButton::clicked, this, action.slot);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  drillsLayout->addLayout(buttons);
  layout->addWidget(drillsBox, 1);

  auto* symbolsBox = new QGroupBox(TR("Symbols"));
  auto* symbolsLayout = new QGridLayout(symbolsBox);
  // Unlike the drill table, the symbol's diameter and width have no member copy: the fields are
  // bound directly to the global values.
  auto* diameter = new cUnitEdit(&DrillSymbols.diameter, 0, MaxDrill);
  auto* width = new cUnitEdit(&DrillSymbols.width, 0, MaxDrill);
  symbolsLayout->addWidget(new cBuddyLabel(TR("Dia&meter"), diameter), 0, 0);
  symbolsLayout->addWidget(diameter, 0, 1);
  symbolsLayout->addWidget(new cBuddyLabel(TR("&Width"), width), 1, 0);
  symbolsLayout->addWidget(width, 1, 1);
  symbolsLayout->setRowStretch(2, 1);
  layout->addWidget(symbolsBox);
  return page;
}

QWidget* cMenuSet::BuildMiscTab()
{
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  cOptionVariables& options = OptionVariables;
  // For options kept under a configuration key, with the default for a missing one. The other
  // boxes are bound to a variable; displayDrills is a member, because the option behind it is a
  // mode number and not a flag.
  const auto setting = [](const char* key, bool defaultValue, const QString& label) {
    return new cCheckBox(QString::fromLatin1(key), defaultValue, label);
  };
  for (QWidget* box : std::initializer_list<QWidget*>{
         setting("Option.Beep", true, TR("&Beep")),
         new cCheckBox(&options.checkConnects, TR("&Check connects")),
         setting("Option.Optimizing", true, TR("&Optimizing")),
         setting("Option.PolygonRatsnest", true, TR("Ratsnest processes &polygons")),
         new cCheckBox(&options.padNames, TR("&Display pad names")),
         new cCheckBox(&options.signalNamesOnPads, TR("Display &signal names on pads")),
         new cCheckBox(&options.signalNamesOnTraces, TR("Display signal names on &traces")),
         new cCheckBox(&options.viaLength, TR("Display via lengths")),
         new cCheckBox(&displayDrills, TR("Display drills")),
         setting("Option.AutoEndNet", true, TR("Auto &end net and bus")),
         setting("Option.AutoJunction", true, TR("Auto set &junction")),
         setting("Option.AutoSetRouteWidthAndDrill", false, TR("Auto set route &width and drill")),
         new cCheckBox(&options.groupDefault, TR("Group command default on"))})
    left->addWidget(box);
  left->addStretch(1);
  layout->addLayout(left);

  auto* right = new QGridLayout;
  const QString pixel = TR("pixel");
  // The two factors are bound to the percentage members, not to the options. The lower limit
  // INT_MIN + 1 equals -INT_MAX, so a snap length can be negated without overflow.
  const struct {
    QString label;
    QWidget* edit;
    QString unit;
  } rows[] = {
    {TR("&Min. visible text size"), new cIntEdit(&options.minTextSize, 0, 100), pixel},
    {TR("Min. &visible grid size"), new cIntEdit(&options.minGridSize, 0, 100), pixel},
    {TR("Catch &factor"), new cRealEdit(&catchPercent, 0, 100), QStringLiteral("%")},
    {TR("Se&lect factor"), new cRealEdit(&selectPercent, 0, 100), QStringLiteral("%")},
    {TR("Snap len&gth"), new cUnitEdit(&options.snapLength, INT_MIN + 1, INT_MAX), QString()},
    {TR("&Xref label format"), new cStringEdit(&xrefLabelFormat), QString()},
    {TR("Xref p&art format"), new cStringEdit(&xrefPartFormat), QString()},
  };
  int row = 0;
  for (const auto& entry : rows) {
    // Lengths and formats need more room than the small numbers.
    if (row >= 4)
      entry.edit->setMinimumWidth(140);
    right->addWidget(new cBuddyLabel(entry.label, entry.edit), row, 0);
    right->addWidget(entry.edit, row, 1);
    if (!entry.unit.isEmpty())
      right->addWidget(new QLabel(entry.unit), row, 2);
    ++row;
  }
  // After the loop row is the first unused row, and it takes the spare height.
  right->setRowStretch(row, 1);
  right->setColumnStretch(1, 1);
  layout->addLayout(right, 1);
  return page;
}

bool cMenuSet::AcceptItems(bool report)
{
  // The base class goes first: the copies below are passed on only after the input was accepted,
  // and a refusal leaves the options written here unchanged.
  if (!cDialog::AcceptItems(report))
    return false;
  OptionVariables.displayMode = displayDrills ? 1 : 0;
  std::copy(drills, drills + DrillSymbolCount, DrillSymbols.drills);
  // Turns the percentages back into factors, so 5 is stored as 0.05.
  OptionVariables.catchFactor = catchPercent / 100;
  OptionVariables.selectFactor = selectPercent / 100;
  OptionVariables.xrefLabelFormat.text = xrefLabelFormat;
  OptionVariables.xrefPartFormat.text = xrefPartFormat;
  return true;
}

void cMenuSet::reject()
{
  // Goes through SetHighlight, which also corrects the label and repaints the canvas.
  if (OptionVariables.highlightValue != savedHighlight)
    SetHighlight(savedHighlight);
  // SetHue does nothing while high contrast is off, and the hue may have been moved
  // before high contrast was switched off: put it back directly.
  if (OptionVariables.hueValue != savedHue) {
    OptionVariables.hueValue = savedHue;
    // SetHue writes each accepted move to the configuration, so restoring the variable alone would
    // leave the discarded hue stored there.
    KelvoRc.SetInt(QStringLiteral("Option.HueValue"), savedHue);
    HighlightOptionsChanged();
  }
  cDialog::reject();
}

void cMenuSet::done(int result)
{
  // The visibility has to be asked after this call, because it tells whether the dialog really
  // closed.
  cDialog::done(result);
  // Closed either way: the palettes are saved and the canvas shows the outcome.
  if (!isVisible())
    HighlightOptionsChanged();
}

// ---- Highlight ----

void cMenuSet::SetHighContrast(bool on)
{
  KelvoRc.Set(QStringLiteral("Option.HighContrast"), on ? QStringLiteral("1") : QStringLiteral("0"));
  // The flag must be set before the colours are recomputed. SetHue also depends on it.
  OptionVariables.highContrast = on;
  hueSlider->setEnabled(on);
  intensitySlider->setEnabled(!on);
  HighlightOptionsChanged();
}

// Serves the slider as well as reject and ResetHighlightValues. It does not move the slider, so a
// caller that wants the handle to follow must set it separately.
void cMenuSet::SetHighlight(int value)
{
  OptionVariables.highlightValue = value;
  percentLabel->setText(PercentText(value));
  HighlightOptionsChanged();
}

// Moves of the hue slider made by code arrive here even while the slider is disabled, and are
// ignored without high contrast.
void cMenuSet::SetHue(int value)
{
  if (!OptionVariables.highContrast)
    return;
  KelvoRc.SetInt(QStringLiteral("Option.HueValue"), value);
  OptionVariables.hueValue = value;
  HighlightOptionsChanged();
}

// Recomputes the colours before invalidating, so that the repaint uses the new ones. The dialog
// also works without a canvas.
void cMenuSet::HighlightOptionsChanged()
{
  RecomputeHighlightColours();
  if (canvas)
    canvas->InvalidateAll(false);
}

void cMenuSet::ResetHighlightValues()
{
  // Both variables are set directly because SetHue would ignore the value while high contrast is
  // off.
  OptionVariables.highlightValue = DefaultHighlight;
  OptionVariables.hueValue = DefaultHue;
  SetHighlight(DefaultHighlight);
  SetHue(DefaultHue);
  // Moves the handles to match. If a position changes, its slot runs again with the same default
  // value.
  hueSlider->setValue(DefaultHue);
  intensitySlider->setValue(DefaultHighlight);
  // Has to follow SetHue: with high contrast already off, SetHue would return before writing the
  // default hue to the configuration.
  highContrastBox->setChecked(false);
  HighlightOptionsChanged();
}

// ---- Drill symbols ----

void cMenuSet::RefreshDrillList(int index)
{
  // Deletes the old items, so callers must turn a row into its table index beforehand and keep no
  // item pointer across this call.
  drillList->clear();
  const cGridSnap* grid = drawing ? &drawing->GetSettings().GetGridSnap() : nullptr;
  // Symbols count from 1 and the table from 0, so symbol 3 is drills[2]. A diameter of 0 marks a
  // free symbol, which gets no row.
  for (int symbol = DrillSymbolCount; symbol >= 1; --symbol) {
    const int diameter = drills[symbol - 1];
    if (diameter == 0)
      continue;
    auto* item = new cDrillItem(drillList);
    item->setText(0, QStringLiteral("%1 ").arg(symbol));
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(1, grid ? grid->FormatUnitValue(diameter) : QString::number(diameter));
  }
  drillList->sortItems(0, Qt::AscendingOrder);
  if (index < 0)
    return;
  // Chooses the next used symbol above index, else the highest used one. With symbols 1, 2 and 5
  // in use, deleting 2 passes index 1 and finds index 4, symbol 5; deleting 5 instead finds
  // nothing above and falls back to symbol 2.
  int chosen = -1;
  for (int symbol = index + 1; symbol < DrillSymbolCount && chosen < 0; ++symbol)
    if (drills[symbol])
      chosen = symbol;
  for (int symbol = DrillSymbolCount - 1; symbol >= 0 && chosen < 0; --symbol)
    if (drills[symbol])
      chosen = symbol;
  // Rows are matched by their symbol number, because free symbols are left out and a row's
  // position is not its table index.
  for (int row = 0; row < drillList->topLevelItemCount(); ++row)
    if (QTreeWidgetItem* item = drillList->topLevelItem(row); GetRowSymbol(item) == chosen)
      drillList->setCurrentItem(item);
}

// Gives the table index of a row, so the text "3 " becomes 2. A null item or a number outside the
// table gives -1, which callers take as nothing to do.
int cMenuSet::GetRowSymbol(const QTreeWidgetItem* item) const
{
  if (!item)
    return -1;
  const int index = item->text(0).trimmed().toInt() - 1;
  return index >= 0 && index < DrillSymbolCount ? index : -1;
}

// An index of -1 asks for a new assignment. The dialog writes to drills itself and overwrites the
// local index with the slot it used, which then guides the selection in the list.
void cMenuSet::EditDrillSymbol(const QString& title, int index)
{
  cMenuDrillSymbol dialog(this, title, drills, &index, drawing);
  if (dialog.Execute())
    RefreshDrillList(index);
}

void cMenuSet::DrillNew()
{
  // Checked before the dialog opens, since its symbol box lists only free symbols for a new
  // assignment and would be empty.
  if (std::all_of(drills, drills + DrillSymbolCount, [](int diameter) { return diameter != 0; })) {
    ShowError(TR("All drill symbols have been assigned to drill sizes.\n\nPlease delete some unused drill symbol "
                 "assignments."));
    return;
  }
  EditDrillSymbol(TR("New"), -1);
}

void cMenuSet::DrillChangeItem(QTreeWidgetItem* item)
{
  const int index = GetRowSymbol(item);
  if (index >= 0)
    EditDrillSymbol(TR("Change"), index);
}

void cMenuSet::DrillChange()
{
  DrillChangeItem(drillList->currentItem());
}

void cMenuSet::DrillDelete()
{
  // The index is read before the table changes. It then lets the list select a neighbour of the
  // deleted symbol.
  const int index = GetRowSymbol(drillList->currentItem());
  if (index < 0)
    return;
  drills[index] = 0;
  RefreshDrillList(index);
}

void cMenuSet::DrillAdd()
{
  if (ShowMessage(mkWarning | mbYes | mbNo,
                  TR("This will extract all drill diameters from the board\nand add them to the existing drill "
                     "symbol assignments.\n\nDo you wish to continue?")) == mbYes)
    ExtractBoardDrills(false);
}

void cMenuSet::DrillSet()
{
  if (ShowMessage(mkWarning | mbYes | mbNo,
                  TR("This will extract all drill diameters from the board\nand assign them to the drill "
                     "symbols.\n\nDo you wish to continue?")) == mbYes)
    ExtractBoardDrills(true);
}

// Returns true when the diameter is in the table afterwards, and false only when no symbol is
// free. With drills 300, 0, 500 in the first slots, 300 changes nothing, while 400 takes the
// lowest free slot and becomes symbol 2.
bool cMenuSet::AddDrillDiameter(int diameter)
{
  if (std::find(drills, drills + DrillSymbolCount, diameter) != drills + DrillSymbolCount)
    return true;
  int* free = std::find(drills, drills + DrillSymbolCount, 0);
  if (free == drills + DrillSymbolCount) {
    // Shown once per extraction, because the false result stops the collecting.
    ShowError(TR("There are not enough drill symbols to display all drill sizes.\n\nPlease delete some unused "
                 "drill symbol assignments."));
    return false;
  }
  *free = diameter;
  return true;
}

// Symbols are handed out in the order in which the drills are met: package pads and holes first,
// then the board's own holes, then the vias of the signals. Clearing the table beforehand makes
// the numbering start again at symbol 1. The result stays in the member copy until the dialog is
// accepted.
void cMenuSet::ExtractBoardDrills(bool assign)
{
  if (assign)
    std::fill(drills, drills + DrillSymbolCount, 0);
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  bool going = true;
  const auto take = [this](int diameter) { return AddDrillDiameter(diameter); };
  if (board) {
    for (cObjectListIterator libraries(const_cast<cObjectList&>(board->GetLibraries()));
         oAny* library = libraries.Current(); libraries.Next())
      for (oPackage* package : library->ToLibrary()->GetPackages())
        VisitDrills(package, take, going);
    for (cObjectListIterator it(const_cast<cObjectList&>(board->GetChildren())); oAny* child = it.Current(); it.Next())
      if (const oHole* hole = child->ToHole(); hole && going)
        going = take(hole->GetDrill());
    for (cObjectListIterator nets(const_cast<cObjectList&>(board->GetSignals())); oAny* net = nets.Current();
         nets.Next())
      for (cObjectList* list : net->GetChildLists())
        for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
          if (const oVia* via = child->ToVia(); via && going)
            going = take(via->GetDrill());
  }
  // Also runs after an early stop, so the list shows the drills that still found a symbol.
  RefreshDrillList(-1);
}

// ---- cMenuDrillSymbol ----

cMenuDrillSymbol::cMenuDrillSymbol(QWidget* parent, const QString& title, int* drills, int* index,
                                   const oDrawing* drawing)
    : cDialog(parent, title), diameter(*index >= 0 ? drills[*index] : 0), drills(drills), index(index)
{
  auto* grid = new QGridLayout;
  symbolBox = new QComboBox;
  // When changing, all symbols are listed, so a row of the box equals the table index and can be
  // preselected with it. For a new assignment only the free ones appear.
  for (int symbol = 0; symbol < DrillSymbolCount; ++symbol)
    if (*index >= 0 || drills[symbol] == 0)
      symbolBox->addItem(QString::number(symbol + 1));
  if (*index >= 0)
    symbolBox->setCurrentIndex(*index);
  // The dialog checks the range itself, with its own message.
  diameterEdit = new cUnitEdit(&diameter, 0, INT_MAX);
  if (*index < 0 && drawing)
    diameterEdit->fixedUnitSource = &drawing->GetSettings().GetGridSnap();
  diameterEdit->Refresh();
  grid->addWidget(new cBuddyLabel(TR("&Symbol"), symbolBox), 0, 0);
  grid->addWidget(symbolBox, 0, 1);
  grid->addWidget(new cBuddyLabel(TR("&Drill diameter"), diameterEdit), 1, 0);
  grid->addWidget(diameterEdit, 1, 1);
  GetContentLayout()->addLayout(grid);
  diameterEdit->setFocus();
}

void cMenuDrillSymbol::Ok()
{
  // Brings the field's text into diameter; the checks below need that value. On a refusal the
  // dialog stays open.
  if (!AcceptItems(true))
    return;
  // Zero must not get through, since it marks a free symbol in the table.
  if (diameter < 1 || diameter > MaxDrill) {
    ShowError(TR("Please specify a valid drill size!"));
    diameterEdit->setFocus();
    return;
  }
  // Keeps each size with a single symbol. The slot being edited is exempt, so an unchanged size
  // can be confirmed.
  for (int symbol = 0; symbol < DrillSymbolCount; ++symbol)
    if (symbol != *index && drills[symbol] == diameter) {
      ShowError(TR("This drill size is already assigned to symbol '%1'.").arg(symbol + 1));
      diameterEdit->setFocus();
      return;
    }
  bool ok = false;
  // Reads the text instead of the row, as the two differ for a new assignment: with symbols 1 and
  // 2 taken, the first row says 3 and gives index 2.
  const int chosen = symbolBox->currentText().toInt(&ok) - 1;
  if (!ok || chosen < 0 || chosen >= DrillSymbolCount)
    return;
  // Arises only when an existing assignment moves to another used symbol. No returns to the symbol
  // box, Yes goes on and replaces the other size, and any other answer closes the dialog without a
  // change.
  if (*index >= 0 && chosen != *index && drills[chosen] != 0) {
    const int answer = ShowMessage(mkWarning | mbYes | mbNo | mbCancel,
                                   TR("Drill symbol '%1' is already in use.\n\nOverwrite?").arg(chosen + 1));
    if (answer == mbNo) {
      symbolBox->setFocus();
      return;
    }
    if (answer != mbYes) {
      reject();
      return;
    }
  }
  // The old slot is cleared before the new one is written, because both may be the same. Moving
  // symbol 2 to 5 empties drills[1], fills drills[4] and hands 4 back to the caller through index.
  if (*index >= 0)
    drills[*index] = 0;
  drills[chosen] = diameter;
  *index = chosen;
  done(QDialog::Accepted);
}

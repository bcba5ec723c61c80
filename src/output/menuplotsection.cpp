/*
 * Builds the page that shows one job section and keeps it in step with the plot device and the
 * loaded drawing. The widgets are bound to the section's own fields, so the section must outlive
 * its page. The constructor lays everything out and then runs the device check, which passes the
 * section's parameters through the shared program arguments to the window's device setup and picks
 * the field groups that the device's option mask asks for. Sheets and layers come later, when
 * Refresh is called with a plot context; the page keeps that pointer without owning it, so Refresh
 * must run again whenever the context is replaced.
 */
#include "output/menuplot.h"

#include "directories.h"
#include "dialogs/filedialog.h"
#include "dialogs/widgets/stackedwidget.h"
#include "dialogs/widgets/treewidgetitemalnum.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "languages.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "output/jobfile.h"
#include "output/p_device.h"
#include "output/plotting.h"
#include "texttools.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>
#include <cfloat>
#include <cstdio>

namespace MenuPlotSection {

// Bounds the placeholder entries in FillSheetBox; a drawing that really has more sheets still gets
// an entry for each of them.
constexpr int MaxSheets = 1000;

// Input of the page is disabled: it shows the section, the job file changes it.
template <class T> T* Disabled(T* widget)
{
  // Returns the same pointer, so a widget can be created, disabled and handed on in one
  // expression. Disabling stops user input only; code can still change the value shown.
  widget->setEnabled(false);
  return widget;
}

} // namespace MenuPlotSection


// ---------------------------------------------------------------------------------
// cDeviceComboBox

cDeviceComboBox::cDeviceComboBox(const QString& descriptionFile, QString* device) : device(device)
{
  // The first entry added to an empty combo box becomes current and emits currentIndexChanged.
  // Signals stay blocked until the section's device has been selected.
  const QSignalBlocker blocker(this);
  // The blank entry is added before the sorted names, so index 0 stands for no device or for a
  // name that the description file does not list.
  addItem(QString());
  QStringList labels;
  if (!descriptionFile.isEmpty()) {
    if (std::FILE* stream = OpenStream(descriptionFile, "rb")) {
      cCfgParser reader(stream, descriptionFile);
      labels = reader.ListSections();
      std::fclose(stream);
    }
  }
  std::sort(labels.begin(), labels.end());
  addItems(labels);
  const int index = device ? findText(*device) : -1;
  setCurrentIndex(index < 0 ? 0 : index);
  cComboBox::SetInitialValue(currentIndex());
  // Set even when the name was not found in the list. slotCheckPlotDevice uses it up once, at the
  // end of the page's constructor.
  keepSectionValues = device && !device->isEmpty();
}

void cDeviceComboBox::StoreValue()
{
  if (device)
    *device = currentText();
  cComboBox::StoreValue();
}

void cDeviceComboBox::Refresh()
{
  const int index = device ? findText(*device) : -1;
  SetValue(index < 0 ? 0 : index);
}

// ---------------------------------------------------------------------------------
// cSheetComboBox

cSheetComboBox::cSheetComboBox(int* sheet) : sheet(sheet)
{
  // Each index change is written to the section at once, not only on StoreValue, so code that
  // refills the box must block its signals, as FillSheetBox does.
  connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &cSheetComboBox::PropagateValue);
}

void cSheetComboBox::StoreValue()
{
  PropagateValue();
}

void cSheetComboBox::PropagateValue()
{
  // An empty box has index -1, which must not overwrite the section's sheet. The stored number
  // counts from 0, while the entries shown count from 1.
  if (sheet && count() > 0 && currentIndex() >= 0)
    *sheet = currentIndex();
}

// ---------------------------------------------------------------------------------
// cPlotLayerList

cPlotLayerList::cPlotLayerList(cLayerSet* layers, unsigned char* colors, QWidget* parent)
  : QTreeWidget(parent), layers(layers), colors(colors)
{
  setColumnCount(3);
  setHeaderLabels({TR("Nr"), TR("Layer"), TR("Color")});
  setRootIsDecorated(false);
  setAlternatingRowColors(true);
  // Clicks do not change the selection; FillLayerList sets it from the section's layer set.
  setSelectionMode(QAbstractItemView::NoSelection);
  sortByColumn(0, Qt::AscendingOrder);
  setSortingEnabled(true);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  header()->setSectionResizeMode(1, QHeaderView::Stretch);
  setColumnHidden(2, true);
  setItemDelegate(new cPlotLayerDelegate(this));
  setMinimumWidth(120);
}

void cPlotLayerList::ReadSelection()
{
  // The set is rebuilt from the selected rows alone, so a layer without a row is not in it
  // afterwards. This is why FillLayerList cuts the connection to this slot before it clears the
  // list.
  layers->Clear();
  for (QTreeWidgetItem* item : selectedItems())
    layers->Insert(item->text(0).toInt());
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    if (!item->isSelected())
      item->setHidden(true);
  }
}

void cPlotLayerList::SetNewColorValue(QTreeWidgetItem* item, int column)
{
  // A change in any column rewrites the colour from column 2, which does no harm because that text
  // always shows the layer's entry.
  Q_UNUSED(column);
  const int layer = item->text(0).toInt();
  // The layer number indexes the colour table directly, hence the range check. The cast keeps only
  // the low eight bits, so 300 would become 44; the delegate's validator keeps typed numbers
  // within 0 to 255.
  if (layer >= 0 && layer < 256)
    colors[layer] = static_cast<unsigned char>(item->text(2).toInt());
}

cPlotLayerDelegate::cPlotLayerDelegate(QObject* parent) : QItemDelegate(parent) {}

QWidget* cPlotLayerDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
  // Without an editor the cell cannot be changed. The item flags make a whole row editable, so
  // this test alone protects the number and name columns.
  if (index.column() != 2)
    return nullptr;
  QWidget* editor = QItemDelegate::createEditor(parent, option, index);
  // The validator is a child of the line edit and is deleted with it.
  if (QLineEdit* edit = qobject_cast<QLineEdit*>(editor))
    edit->setValidator(new QIntValidator(0, 255, edit));
  return editor;
}

// ---------------------------------------------------------------------------------
// cMenuPlotSection

cMenuPlotSection::cMenuPlotSection(QTabWidget* tabs, cMenuPlot* window, cJobSection* section, int position)
  : tabs(tabs), window(window), section(section), descriptionFile(GetDeviceDescriptionFile())
{
  setContentsMargins(12, 6, 12, 6);
  tabs->setMaximumWidth(500);
  tabs->insertTab(position, this, QString());
  // The widgets below receive addresses inside this struct. Parameters may be assigned as a whole,
  // as slotCheckPlotDevice does, but the struct must not move while the page exists.
  cPlotParameters& p = section->parameters;

  QHBoxLayout* columns = new QHBoxLayout(this);
  // The page's own margins are all it gets: within 500 pixels the layout's default
  // margins would squeeze the labels of the fixed-width fields to nothing.
  columns->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* left = new QVBoxLayout;
  columns->addLayout(left);

  QGroupBox* jobGroup = new QGroupBox(TR("Job"));
  QFormLayout* jobForm = new QFormLayout(jobGroup);
  nameEdit = MenuPlotSection::Disabled(new cStringEditI18N(&section->name));
  nameEdit->setFixedWidth(250);
  connect(nameEdit, &cStringEdit::ValueChanged, this, &cMenuPlotSection::SetTabLabel);
  jobForm->addRow(TR("Section"), nameEdit);
  cStringEditI18N* promptEdit = MenuPlotSection::Disabled(new cStringEditI18N(&section->prompt));
  promptEdit->setFixedWidth(250);
  jobForm->addRow(TR("Prompt"), promptEdit);
  left->addWidget(jobGroup);

  QGroupBox* outputGroup = new QGroupBox(TR("Output"));
  QFormLayout* outputForm = new QFormLayout(outputGroup);
  deviceBox = MenuPlotSection::Disabled(new cDeviceComboBox(descriptionFile, &p.device));
  // Connected after the box is filled, and the first check is called by hand at the end, because
  // it needs stacks that do not exist yet at this point.
  connect(deviceBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &cMenuPlotSection::slotCheckPlotDevice);
  outputForm->addRow(TR("Device"), deviceBox);
  labelStack = new cStackedWidget;
  // Disabling the stack also disables the three edits placed in it, so they are not wrapped one by
  // one.
  fieldStack = MenuPlotSection::Disabled(new cStackedWidget);
  wheelEdit = new cStringEdit(&p.apertureWheelFile, 260);
  wheelEdit->setFixedWidth(250);
  rackEdit = new cStringEdit(&p.drillRackFile, 260);
  rackEdit->setFixedWidth(250);
  scaleEdit = new cRealEdit(&p.scaleFactor, 0, DBL_MAX);
  wheelLabel = new QLabel(TR("Wheel"));
  rackLabel = new QLabel(TR("Rack"));
  scaleLabel = new cBuddyLabel(TR("&Scale"), scaleEdit);
  for (QWidget* label : {wheelLabel, rackLabel, scaleLabel})
    labelStack->addWidget(label);
  fieldStack->addWidget(wheelEdit);
  fieldStack->addWidget(rackEdit);
  fieldStack->addWidget(scaleEdit);
  outputForm->addRow(labelStack, fieldStack);
  outputEdit = MenuPlotSection::Disabled(new cStringEdit(&p.outputFile, 260));
  outputEdit->setFixedWidth(250);
  outputForm->addRow(TR("File"), outputEdit);
  left->addWidget(outputGroup);

  offsetStack = new cStackedWidget;
  offsetGroup = new QGroupBox(TR("Offset"));
  QFormLayout* offsetForm = new QFormLayout(offsetGroup);
  for (int* field : {&p.offsetX, &p.offsetY}) {
    cUnitEdit* edit = MenuPlotSection::Disabled(new cUnitEdit(field, INT_MIN, INT_MAX));
    edit->setMinimumWidth(60);
    offsetForm->addRow(field == &p.offsetX ? TR("X") : TR("Y"), edit);
  }
  offsetStack->addWidget(offsetGroup);
  left->addWidget(offsetStack);

  toleranceStack = new cStackedWidget;
  // Adds one row to the grid: label, minus sign and value, plus sign and value. The two pointers
  // must stay valid for as long as the edits do.
  auto tolerance = [](QGridLayout* grid, int row, const QString& label, double* minus, double* plus) {
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(new QLabel(QStringLiteral("-")), row, 1);
    grid->addWidget(MenuPlotSection::Disabled(new cRealEdit(minus, QStringLiteral("%"), -DBL_MAX, DBL_MAX)), row, 2);
    grid->addWidget(new QLabel(QStringLiteral("+")), row, 3);
    grid->addWidget(MenuPlotSection::Disabled(new cRealEdit(plus, QStringLiteral("%"), -DBL_MAX, DBL_MAX)), row, 4);
  };
  drawFlashGroup = new QGroupBox(TR("Tolerance"));
  QGridLayout* drawFlashGrid = new QGridLayout(drawFlashGroup);
  tolerance(drawFlashGrid, 0, TR("Draw"), &p.drawToleranceMinus, &p.drawTolerancePlus);
  tolerance(drawFlashGrid, 1, TR("Flash"), &p.flashToleranceMinus, &p.flashTolerancePlus);
  drillGroup = new QGroupBox(TR("Tolerance"));
  tolerance(new QGridLayout(drillGroup), 0, TR("Drill"), &p.drillToleranceMinus, &p.drillTolerancePlus);
  penGroup = new QGroupBox(TR("Pen"));
  QGridLayout* penGrid = new QGridLayout(penGroup);
  penGrid->addWidget(new QLabel(TR("Diameter")), 0, 0);
  penGrid->addWidget(MenuPlotSection::Disabled(new cUnitEdit(&p.penDiameter, 0, INT_MAX)), 0, 1);
  penGrid->addWidget(new QLabel(TR("Velocity")), 1, 0);
  penGrid->addWidget(MenuPlotSection::Disabled(new cRealEdit(&p.penVelocity, -DBL_MAX, DBL_MAX)), 1, 1);
  pageGroup = new QGroupBox(TR("Page"));
  QGridLayout* pageGrid = new QGridLayout(pageGroup);
  pageGrid->addWidget(new QLabel(TR("Height")), 0, 0);
  pageGrid->addWidget(MenuPlotSection::Disabled(new cUnitEdit(&p.pageHeight, INT_MIN, INT_MAX)), 0, 1);
  pageGrid->addWidget(new QLabel(TR("Width")), 1, 0);
  pageGrid->addWidget(MenuPlotSection::Disabled(new cUnitEdit(&p.pageWidth, INT_MIN, INT_MAX)), 1, 1);
  // The four groups share one place on the page; UpdateForDevice shows one of them at most.
  for (QWidget* group : {static_cast<QWidget*>(drawFlashGroup), static_cast<QWidget*>(drillGroup),
                         static_cast<QWidget*>(penGroup), static_cast<QWidget*>(pageGroup)})
    toleranceStack->addWidget(group);
  left->addWidget(toleranceStack);

  QGroupBox* styleGroup = new QGroupBox(TR("Style"));
  QGridLayout* styleGrid = new QGridLayout(styleGroup);
  const struct {
    bool* flag;
    const char* label;
  } flags[] = {{&p.mirror, "&Mirror"},   {&p.rotate90, "&Rotate"},       {&p.upsideDown, "&Upside down"},
               {&p.positiveCoordinates, "Pos. &Coord"}, {&p.quickPlot, "&Quickplot"},
               {&p.optimizePenMovement, "Optimi&ze"},  {&p.fillPads, "F&ill Pads"}};
  int n = 0;
  for (const auto& flag : flags) {
    // Fills the grid column by column, four rows each: flags 0 to 3 go into column 0, and flag 5
    // lands in row 1 of column 1.
    styleGrid->addWidget(MenuPlotSection::Disabled(new cCheckBox(flag.flag, TR(flag.label))), n % 4, n / 4);
    ++n;
  }
  left->addWidget(styleGroup);

  emulateStack = new cStackedWidget;
  emulateGroup = new QGroupBox(TR("Emulate"));
  (new QVBoxLayout(emulateGroup))->addWidget(MenuPlotSection::Disabled(new cCheckBox(&p.emulateApertures, TR("Apertures"))));
  emulateStack->addWidget(emulateGroup);
  left->addWidget(emulateStack);
  left->addStretch();

  QVBoxLayout* right = new QVBoxLayout;
  columns->addLayout(right);
  // The list works on the section's own layer set and pen table, so an edited colour reaches the
  // section at once. It is not disabled, as its colour column is the one input left open.
  layerList = new cPlotLayerList(&section->layers, p.penTable);
  right->addWidget(layerList);

  // The sheet box and the filter belong to the page without a place in its layout.
  sheetStack = new cStackedWidget(this);
  sheetStack->hide();
  sheetGroup = new QGroupBox(TR("Sh&eet"));
  sheetBox = new cSheetComboBox(&section->sheet);
  (new QVBoxLayout(sheetGroup))->addWidget(sheetBox);
  sheetStack->addWidget(sheetGroup);
  sheetStack->SetCurrent(nullptr);
  showOnlySelected = new QCheckBox(TR("Show onl&y selected"), this);
  showOnlySelected->hide();
  connect(showOnlySelected, &QCheckBox::toggled, this, &cMenuPlotSection::slotShowOnlySelected);

  SetTabLabel();
  // Must stay last: it ends in UpdateForDevice, which uses all the stacks, their groups and the
  // layer list without null checks.
  slotCheckPlotDevice();
}

QString cMenuPlotSection::GetDeviceText() const
{
  return deviceBox->currentText();
}

void cMenuPlotSection::SetTabLabel()
{
  // The language is chosen before the text is cut at the first colon, so a chosen text "Top:
  // copper side" gives the label "Top".
  const QString text = SelectLanguageText(section->name);
  const int colon = text.indexOf(QLatin1Char(':'));
  const int index = tabs->indexOf(this);
  // The index is -1 once the page has been taken out of the tab widget; there is no label to set
  // then.
  if (index >= 0)
    tabs->setTabText(index, colon < 0 ? text : text.left(colon));
  tabs->tabBar()->hide();
}

bool cMenuPlotSection::slotCheckPlotDevice()
{
  // The box decides the device: its text goes into the section first, and the section's parameters
  // are then copied to the shared arguments before SetupDevice runs.
  section->parameters.device = deviceBox->currentText();
  cArgsKelvo* args = GetArgsKelvo();
  if (args)
    args->plotParameters = section->parameters;
  window->SetupDevice(section, false, false);
  // On the first check of a section that names its device, the values from the job stay as they
  // are. On later checks the section takes over what the arguments hold after the setup, and the
  // widgets are refreshed to match. Without the flag, opening a job could replace its stored
  // values.
  if (deviceBox->keepSectionValues) {
    deviceBox->keepSectionValues = false;
  } else if (args) {
    section->parameters = args->plotParameters;
    RefreshDialogItems(this);
  }
  // Needs the device that SetupDevice has just left in the window, so it cannot move further up.
  UpdateForDevice();
  const bool exists = window->GetDevice() != nullptr;
  if (!exists)
    deviceBox->setFocus();
  return exists;
}

void cMenuPlotSection::UpdateForDevice()
{
  const cPlotDevice* device = window->GetDevice();
  // With no device the mask is 0: every stack is emptied and the colour column is hidden.
  int mask = device ? device->optionMask : 0;
  const cArgsKelvo* args = GetArgsKelvo();
  // A drill device with a rack file in the shared arguments gets the rack field and the drill
  // tolerances even if its own mask lacks these bits.
  if (device && device->isDrillDevice && args && !args->plotParameters.drillRackFile.isEmpty())
    mask |= 0x0040 | 0x0080;
  // Only one field fits, so the order of the tests is a priority: wheel, then rack, then scale. A
  // mask of 0x0044 shows the rack, not the scale. Label and field must be switched together.
  if (mask & 0x0008) {
    labelStack->SetCurrent(wheelLabel);
    fieldStack->SetCurrent(wheelEdit);
  } else if (mask & 0x0040) {
    labelStack->SetCurrent(rackLabel);
    fieldStack->SetCurrent(rackEdit);
  } else if (mask & 0x0004) {
    labelStack->SetCurrent(scaleLabel);
    fieldStack->SetCurrent(scaleEdit);
  } else {
    labelStack->SetCurrent(nullptr);
    fieldStack->SetCurrent(nullptr);
  }
  emulateStack->SetCurrent(mask & 0x0020 ? emulateGroup : nullptr);
  offsetStack->SetCurrent(mask & 0x0001 ? offsetGroup : nullptr);
  QWidget* toleranceGroup = nullptr;
  // The first match wins here too: 0x0090 shows the draw and flash tolerances, not the drill ones.
  // Either of the two pen bits is enough for the pen group.
  if (mask & 0x0010)
    toleranceGroup = drawFlashGroup;
  else if (mask & 0x0080)
    toleranceGroup = drillGroup;
  else if (mask & (0x0400 | 0x0800))
    toleranceGroup = penGroup;
  else if (mask & 0x1000)
    toleranceGroup = pageGroup;
  toleranceStack->SetCurrent(toleranceGroup);
  layerList->setColumnHidden(2, !(mask & 0x0002));
}

void cMenuPlotSection::Refresh(cPlotContext* plotContext)
{
  // Kept for slotShowOnlySelected, which refills the list without being given a context.
  context = plotContext;
  // A board counts as having no sheets, which hides the sheet group.
  const int sheets = context && !context->IsBoard() ? context->GetSheetCount() : 0;
  if (sheets > 0) {
    sheetStack->SetCurrent(sheetGroup);
    // The section counts sheets from 0, FillSheetBox from 1.
    FillSheetBox(sheetBox, section->sheet + 1, sheets);
  } else {
    sheetStack->SetCurrent(nullptr);
  }
  if (context && context->GetDrawing())
    FillLayerList(layerList, context, !showOnlySelected->isChecked());
}

void cMenuPlotSection::FillLayerList(cPlotLayerList* list, cPlotContext* plotContext, bool allLayers)
{
  oDrawing* drawing = plotContext ? plotContext->GetDrawing() : nullptr;
  // Drops the list's connections to itself before clear(). Otherwise ReadSelection could empty the
  // section's layer set during the refill, and each refill would add a second pair of connections.
  disconnect(list, nullptr, list, nullptr);
  list->clear();
  if (drawing) {
    const uint8_t* flags = drawing->GetSettings().GetLayerInfo().flags;
    const cLayerSet& layers = *list->GetLayers();
    const QSignalBlocker blocker(list);
    // With sorting on, rows would move while they are being inserted.
    list->setSortingEnabled(false);
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* entry = it.Current();
         it.Next()) {
      const int layer = entry->GetLayer();
      // Keeps layers 1 to 255 whose two low flag bits are both set: flags of 0x07 pass, 0x01 does
      // not.
      if (layer < 1 || layer > 255 || (flags[layer] & 0x03) != 0x03)
        continue;
      if (!allLayers && !layers.Contains(layer))
        continue;
      cTreeWidgetItemAlnum* item = new cTreeWidgetItemAlnum(list, QString::number(layer), entry->GetName(),
                                                            QString::number(list->GetColors()[layer]));
      item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
      item->setFlags(item->flags() | Qt::ItemIsEditable);
      item->setSelected(layers.Contains(layer));
    }
    list->setSortingEnabled(true);
  }
  list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  list->resizeColumnToContents(1);
  list->resizeColumnToContents(2);
  // Connected only now, so filling the rows writes neither colours nor layers back to the section.
  connect(list, &QTreeWidget::itemChanged, list, &cPlotLayerList::SetNewColorValue);
  connect(list, &QTreeWidget::itemSelectionChanged, list, &cPlotLayerList::ReadSelection);
  list->sortItems(list->header()->sortIndicatorSection(), list->header()->sortIndicatorOrder());
  // Unselected rows end up hidden in either mode; allLayers only decides whether they exist in the
  // list at all.
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list->topLevelItem(i);
    item->setHidden(!item->isSelected());
  }
}

void cMenuPlotSection::FillSheetBox(cSheetComboBox* box, int current, int count)
{
  // Clearing and refilling move the current index, and PropagateValue would write those passing
  // values over the section's sheet.
  const QSignalBlocker blocker(box);
  box->SetSheetCount(count);
  box->clear();
  for (int n = 1; n <= count; ++n)
    box->addItem(QStringLiteral("%1/%2").arg(n).arg(count));
  // A job file may name any sheet: past the largest drawing the program can hold, only
  // the named sheet gets its entry, not every number up to it.
  if (current > count) {
    if (current > MenuPlotSection::MaxSheets)
      box->addItem(TR("%1 (N/A)").arg(current));
    else
      for (int n = count + 1; n <= current; ++n)
        box->addItem(TR("%1 (N/A)").arg(n));
  }
  // With 3 sheets and sheet 5 named, entries 4 and 5 are added as not available and index 4 is
  // chosen. With sheet 5000 named, one entry follows the three real ones and the last index, 3, is
  // chosen. A drawing with 2000 sheets still uses current - 1 for sheet 1500.
  box->setCurrentIndex(current > MenuPlotSection::MaxSheets && current > count ? box->count() - 1 : current - 1);
}

void cMenuPlotSection::slotGetWheelFileName()
{
  AcceptDialogItems(window, false);
  QString name;
  // The answer goes into a local string, so a cancelled dialog leaves the section's file name
  // alone.
  if (AskFileName(name, TR("Load Aperture Wheel"), QStringLiteral("Project.Dir"), GetProjectDirectory(),
                  section->parameters.apertureWheelFile, QStringLiteral(".whl"), afShowDialog)) {
    section->parameters.apertureWheelFile = name;
    wheelEdit->Refresh();
  }
}

void cMenuPlotSection::slotGetRackFileName()
{
  AcceptDialogItems(window, false);
  QString name;
  if (AskFileName(name, TR("Load Drill Rack"), QStringLiteral("Project.Dir"), GetProjectDirectory(),
                  section->parameters.drillRackFile, QStringLiteral(".drl"), afShowDialog)) {
    // The new name reaches the shared arguments, which UpdateForDevice reads, with the next
    // slotCheckPlotDevice.
    section->parameters.drillRackFile = name;
    rackEdit->Refresh();
  }
}

void cMenuPlotSection::slotGetOutputFileName()
{
  AcceptDialogItems(window, false);
  QString name;
  // No fixed extension is passed, unlike for wheel and rack, and the flags ask for a save dialog
  // that confirms overwriting.
  if (AskFileName(name, TR("Select Output File"), QStringLiteral("Project.Dir"), GetProjectDirectory(),
                  section->parameters.outputFile, QString(), afShowDialog | afSave | afAskOverwrite)) {
    section->parameters.outputFile = name;
    outputEdit->Refresh();
  }
}

void cMenuPlotSection::slotShowOnlySelected(bool checked)
{
  // Before a Refresh with a loaded drawing there is nothing to list; the box's state is then
  // picked up by Refresh itself.
  if (context && context->GetDrawing())
    FillLayerList(layerList, context, !checked);
}

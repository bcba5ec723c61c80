/*
 * Lets the user edit one Gerber output of a CAM job. SetJob binds the output and LoadFromJob fills
 * the form from its JSON; the edit slots then write changes straight back through StoreKey,
 * StoreConfigKey or StoreAdvancedOptions. Picking a file function swaps the whole JSON for that
 * function's defaults, merges in values the job remembers, and reloads the form. Layer details,
 * resolved file names and preview pictures are asked for by signal and come in through SetLayers,
 * FileNameResolutionSolved and SetPreviewImage. A single table of file functions feeds both the
 * defaults and the menu entries.
 */
#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "output/jsonloader.h"

#include "cam_ui/UI/outputpanedefaults.h"
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"
#include "cam_ui/unitsviewerwidget.h"
#include "cam_ui/validator/camvalidatorfactory.h"
#include "kelvoassert.h"
#include "cam_ui/UI/zoomablegraphicsview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace GerberPaneDefaults {

// One row per file function. The name is the key that ties together the menu lists, the action
// object names, the slot table and GetDefaultOutputJson, so its spelling has to be the same in all
// of them.
struct tFunction {
  const char* name;
  // The value written to file_function in the JSON. It is not always the name: Keepout is stored
  // as "Keep-out", and PeelableSoldermask as "Peelablesoldermask", so a lookup from JSON back to a
  // row has to allow for both.
  const char* stored;
  QJsonArray layers;
  // Becomes the nested config object, while layers above goes to the top level of the output. The
  // file_function key is left out here because GetDefaultOutputJson adds it from stored.
  QJsonObject config;
};

// What a new output of each file function holds besides the keys every one has.
const std::vector<tFunction>& Functions()
{
  const QJsonObject top{{"layer_type", "top"}};
  const QJsonObject topFirst{{"layer_type", "top"}, {"index", 1}};
  // Built once and shared by every pane, so callers copy a row's config before changing it. A new
  // row also needs a handler in BuildFileFunctionsMenu, a slot from the macro at the end, and a
  // place in mainMenu or moreMenu to be reachable.
  static const std::vector<tFunction> functions = {
      {"Copper", "Copper", {}, {{"layer", 1}, {"layer_details", "mixed"}, {"layer_type", "top"}}},
      {"Plated", "Plated", {17, 18}, {{"drill_type", "PTH"}, {"drill_label", "route"}, {"i", 1}, {"j", 2}}},
      {"NonPlated",
       "NonPlated",
       {45},
       {{"drill_type", "NPTH"}, {"drill_label", "drill"}, {"i", 1}, {"j", 2}}},
      {"Soldermask",
       "Soldermask",
       {},
       {{"polarity", "positive"}, {"layers", QJsonArray()}, {"layer_type", "top"}}},
      {"Profile", "Profile", {20}, {{"plating", "plated"}}},
      {"Legend", "Legend", {}, topFirst},
      {"Other", "Other", {}, {{"description", "Other"}}},
      {"ArrayDrawing", "ArrayDrawing", {}, {}},
      {"AssemblyDrawing", "AssemblyDrawing", {}, top},
      {"Carbonmask", "Carbonmask", {}, topFirst},
      {"DrillMap", "DrillMap", {}, {}},
      {"FabricationDrawing", "FabricationDrawing", {}, {}},
      {"Glue", "Glue", {}, top},
      {"Goldmask", "Goldmask", {}, topFirst},
      {"Heatsinkmask", "Heatsinkmask", {}, topFirst},
      {"OtherDrawing", "OtherDrawing", {}, {{"description", ""}}},
      {"Keepout", "Keep-out", {}, top},
      {"Pads", "Pads", {}, top},
      {"Paste", "Paste", {}, top},
      {"PeelableSoldermask", "Peelablesoldermask", {}, topFirst},
      {"Vcut", "Vcut", {}, {}},
      {"Silvermask", "Silvermask", {}, topFirst},
      {"Tinmask", "Tinmask", {}, topFirst},
      {"ViaFill", "ViaFill", {}, {}},
  };
  return functions;
}


constexpr const char* formName = "GerberJobDetailsWidget";
constexpr qint64 longPressMs = 500;

// The function-specific controls, each with its label.
enum eControl : unsigned {
  // Each value is a single bit, so a function's controls can be joined with | and tested with &. A
  // new control has to take the next free power of two.
  Description = 1,
  LayerType = 2,
  LayerNumber = 4,
  FromLayer = 8,
  ToLayer = 16,
  HoleType = 32,
  Plating = 64,
};

// The functions that show controls, by name in lower case.
const QMap<QString, unsigned>& ControlsTable()
{
  // The keys are lower case, so a lookup must lower its name first. A function with no entry here,
  // such as Vcut or DrillMap, shows none of these controls.
  static const QMap<QString, unsigned> table = [] {
    QMap<QString, unsigned> t;
    for (const char* name : {"Legend", "Silvermask", "Tinmask", "Goldmask", "Carbonmask", "PeelableSoldermask", "Glue",
                             "Heatsinkmask", "Paste", "AssemblyDrawing", "Soldermask"})
      t.insert(QString::fromLatin1(name).toLower(), LayerType);
    t.insert(QStringLiteral("copper"), LayerType | LayerNumber);
    t.insert(QStringLiteral("profile"), Plating);
    t.insert(QStringLiteral("nonplated"), FromLayer | ToLayer | HoleType);
    t.insert(QStringLiteral("plated"), FromLayer | ToLayer | HoleType);
    t.insert(QStringLiteral("other"), Description);
    t.insert(QStringLiteral("otherdrawing"), Description);
    return t;
  }();
  return table;
}

// These two lists set the order of the entries on screen. Each name must also be a row of
// Functions(), because the menu is filled with actions.at(), which throws on an unknown key.
const char* const mainMenu[] = {"Copper", "Legend", "Other", "Paste", "Profile", "Soldermask"};
const char* const moreMenu[] = {"ArrayDrawing", "AssemblyDrawing", "Carbonmask", "DrillMap", "FabricationDrawing",
                                "Glue", "Goldmask", "Heatsinkmask", "Keepout", "NonPlated", "OtherDrawing", "Pads",
                                "PeelableSoldermask", "Plated", "Silvermask", "Tinmask", "Vcut", "ViaFill"};

using tSlot = void (GerberJobDetailsWidget::*)();

// Returns a reference so that SetPressClock can put another clock in its place. The default counts
// milliseconds from its first call on a monotonic timer, so only differences between two readings
// mean anything.
std::function<qint64()>& PressClock()
{
  static std::function<qint64()> clock = [] {
    static QElapsedTimer timer;
    if (!timer.isValid())
      timer.start();
    return timer.elapsed();
  };
  return clock;
}

// When the "+" button was last pressed, shared by every pane.
qint64& LastPress()
{
  static qint64 at = 0;
  return at;
}

// Translates in the context named by formName, whereas TR is used for the menus, tree header and
// special rows. A text moved from one to the other is looked up differently.
QString FormText(const char* text)
{
  return Translate(formName, text);
}

QString ToolTip(const char* heading, const char* text)
{
  return CamDetailPaneForm::HeadedToolTip(formName, heading, text);
}

QLabel* Label(QWidget* parent, const char* objectName, const char* text)
{
  return CamDetailPaneForm::Named(new QLabel(FormText(text), parent), objectName);
}

QComboBox* Combo(QWidget* parent, const char* objectName, const QStringList& entries)
{
  auto* box = CamDetailPaneForm::Named(new QComboBox(parent), objectName);
  box->addItems(entries);
  // Adding entries to an empty combo box selects the first one. Going back to -1 keeps the form
  // from showing a value that no output has supplied.
  box->setCurrentIndex(-1);
  return box;
}

// Hides an entry from the drop-down list only. It stays in the model, so findText still finds it
// and setCurrentIndex can still select it. A text that is not in the box is ignored.
void SetRowHidden(QComboBox* box, const QString& text, bool hidden)
{
  if (auto* list = qobject_cast<QListView*>(box->view())) {
    const int row = box->findText(text);
    if (row >= 0)
      list->setRowHidden(row, hidden);
  }
}

// The combo entry whose text matches, letter case ignored; -1 for none.
int FindEntry(const QComboBox* box, const QString& text)
{
  // MatchFixedString without the case-sensitive flag ignores letter case, so a stored "top" finds
  // the entry "Top". This lets the defaults use lower case while the combo slots store the text as
  // displayed.
  return box->findText(text, Qt::MatchFixedString);
}

// Names the keys whose remembered numbers MergeRememberedValues turns into whole numbers before
// they go into the new JSON.
bool IsWholeNumberKey(const QString& key)
{
  return key == QLatin1String("layer") || key == QLatin1String("index") || key == QLatin1String("i") ||
         key == QLatin1String("j");
}

} // namespace GerberPaneDefaults

// The number shown in column 0 is also the data: GetLayerNumbers reads it back from the text, so
// the column must hold the bare number without a prefix.
QTWILayerContainer::QTWILayerContainer(const Layers::Layers_Ui::LayerInfo& layer) : info(layer)
{
  setText(0, layer.number);
  setText(1, layer.name);
}

QTWILayerContainer::~QTWILayerContainer() = default;

// Shows a dash where a layer row has its number, since the outline is switched by the
// board_outline flag and has no entry in the layers array.
QTWIBoardshapeLayerContainer::QTWIBoardshapeLayerContainer()
{
  setText(0, TR("\u2013"));
  setText(1, TR("Board Shape"));
}

QTWIBoardshapeLayerContainer::~QTWIBoardshapeLayerContainer() = default;

// The counterpart of the board shape row for the milling flag, again with a dash for the number.
QTWIMillingLayerContainer::QTWIMillingLayerContainer()
{
  setText(0, TR("\u2013"));
  setText(1, TR("Cutouts"));
}

QTWIMillingLayerContainer::~QTWIMillingLayerContainer() = default;

// The order matters. BuildForm creates the widgets everything else uses, the scene must exist
// before SetUpPreview attaches it, and the offset signals can be connected only once BuildForm has
// filled the advanced section.
GerberJobDetailsWidget::GerberJobDetailsWidget(QWidget* parent) : QWidget(parent)
{
  using namespace GerberPaneDefaults;
  BuildForm();
  scene = new QGraphicsScene(this);
  connect(advanced.offsetX, &UnitsViewerWidget::onValueUpdated, this, &GerberJobDetailsWidget::onOffsetXUpdated);
  connect(advanced.offsetY, &UnitsViewerWidget::onValueUpdated, this, &GerberJobDetailsWidget::onOffsetYUpdated);
  SetTreeHeader();
  BuildFileFunctionsMenu();
  // The function field is read-only and takes no focus; the event filter makes a left click on it
  // open the same menu as the button beside it.
  leFileFunction->installEventFilter(this);
  SetAdvancedOptionsExpanded(false);
  // The hidden rows belong to the view, so the list views are installed before SetRowHidden is
  // called. Replacing a view afterwards would bring the hidden entries back.
  for (QComboBox* box : {cmbLayerType, cmbHoleType})
    box->setView(new QListView(box));
  SetRowHidden(cmbLayerType, QStringLiteral("Inner"), true);
  SetRowHidden(cmbHoleType, QStringLiteral("PTH"), true);
  SetRowHidden(cmbHoleType, QStringLiteral("NPTH"), true);
  HideFunctionControls();
  SetUpPreview();
  leSectionName->setValidator(CamValidatorFactory::Instance().CreateNameValidator(leSectionName));
  leFilename->setValidator(CamValidatorFactory::Instance().CreateFileNameValidator(leFilename, true, true));
  btnEditLayer->hide();
  leFilename->setToolTip(CamOutputPaneDefaults::GerberFilenameToolTip());
  // The slot name does not follow the on_object_signal pattern, so it is connected by hand.
  // textEdited fires for typing but not for setText, which keeps LoadFromJob from writing the
  // loaded name back.
  connect(leFilename, &QLineEdit::textEdited, this, &GerberJobDetailsWidget::OnFileNameChanged);
}

GerberJobDetailsWidget::~GerberJobDetailsWidget() = default;

// Creates the form in code, as section, layers, output and advanced options from top to bottom.
// Object names are part of the contract here: slots are connected through them at the end, and
// SetUpPreview finds its widgets by them.
void GerberJobDetailsWidget::BuildForm()
{
  using namespace GerberPaneDefaults;
  using CamDetailPaneForm::Named;
  setObjectName(QLatin1String(formName));
  auto* outer = Named(new QVBoxLayout(this), "verticalLayout");

  auto* gbSection = Named(new QGroupBox(FormText("Gerber File"), this), "gbSection");
  gbSection->setFlat(true);
  auto* sectionRows = new QVBoxLayout(gbSection);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(Label(gbSection, "lblSectionName", "Name: "));
  leSectionName = Named(new QLineEdit(gbSection), "leSectionName");
  leSectionName->setFixedHeight(26);
  leSectionName->setToolTip(ToolTip("Gerber Output Name",
                                    "Enter a name for the selected Gerber file. This name appears in the Output Files "
                                    "list and defaults to the name of the Gerber file function."));
  nameRow->addWidget(leSectionName, 1);
  nameRow->addWidget(Label(gbSection, "lblFunction", "Function:"));
  const QString functionTip =
      ToolTip("Gerber File Function", "Choose the Gerber X2 file function that matches the use of the file. Each "
                                      "file function has a default image polarity.");
  leFileFunction = Named(new QLineEdit(gbSection), "leFileFunction");
  leFileFunction->setReadOnly(true);
  leFileFunction->setFocusPolicy(Qt::NoFocus);
  leFileFunction->setToolTip(functionTip);
  nameRow->addWidget(leFileFunction);
  btnFileFunctions = Named(new QToolButton(gbSection), "btnFileFunctions");
  btnFileFunctions->setFixedSize(24, 24);
  btnFileFunctions->setIcon(QIcon(QStringLiteral(":/cam/icons/SimSourceSetupGry.svg")));
  btnFileFunctions->setPopupMode(QToolButton::InstantPopup);
  btnFileFunctions->setToolTip(functionTip);
  nameRow->addWidget(btnFileFunctions);
  sectionRows->addLayout(nameRow);

  auto* functionRow = new QHBoxLayout;
  // Takes the label pointer by reference so that the member itself is set. The pane keeps both
  // halves of a pair because HideFunctionControls and ShowFileFunctionControls must switch label
  // and control together.
  const auto addPair = [&](QLabel*& label, const char* labelName, const char* text, QWidget* control) {
    label = Label(gbSection, labelName, text);
    functionRow->addWidget(label);
    functionRow->addWidget(control);
  };
  leFileFunctionDescription = Named(new QLineEdit(gbSection), "leFileFunctionDescription");
  addPair(lblFileFunctionDescription, "lblFileFunctionDescription", "Description:", leFileFunctionDescription);
  cmbLayerType = Combo(gbSection, "cmbLayerType", {FormText("Top"), FormText("Inner"), FormText("Bottom")});
  addPair(lblLayer, "lblLayer", "Layer type:", cmbLayerType);
  QStringList numbers, from, to;
  // Yields L1 to L16 for the layer number, 1 to 16 for From and 2 to 16 for To. The same layer has
  // different indexes in the lists: layer 5 is entry 4 in From but entry 3 in To, so loading
  // searches by text and not by index.
  for (int layer = 1; layer <= 16; ++layer) {
    numbers << QStringLiteral("L%1").arg(layer);
    from << QString::number(layer);
    if (layer >= 2)
      to << QString::number(layer);
  }
  cmbLayerNumber = Combo(gbSection, "cmbLayerNumber", numbers);
  addPair(lblLayerNumber, "lblLayerNumber", "Gerber layer number:", cmbLayerNumber);
  cmbFromLayer = Combo(gbSection, "cmbFromLayer", from);
  addPair(lblFromLayer, "lblFromLayer", "From:", cmbFromLayer);
  cmbToLayer = Combo(gbSection, "cmbToLayer", to);
  addPair(lblToLayer, "lblToLayer", "To:", cmbToLayer);
  cmbHoleType = Combo(gbSection, "cmbHoleType",
                      {QStringLiteral("PTH"), QStringLiteral("NPTH"), QStringLiteral("Blind"), QStringLiteral("Buried")});
  addPair(lblHoleType, "lblHoleType", "Hole type:", cmbHoleType);
  cmbPlating = Combo(gbSection, "cmbPlating", {FormText("Plated"), FormText("Non-Plated")});
  addPair(lblPlating, "lblPlating", "Plating:", cmbPlating);
  cbNegativePolarity = Named(new QCheckBox(FormText("Negative image"), gbSection), "cbNegativePolarity");
  cbNegativePolarity->setStyleSheet(QStringLiteral("margin-left: 20px;"));
  cbNegativePolarity->setToolTip(
      ToolTip("Negative Image", "Switches the image polarity of the selected Gerber layer."));
  functionRow->addWidget(cbNegativePolarity);
  functionRow->addStretch();
  sectionRows->addLayout(functionRow);
  outer->addWidget(gbSection);

  auto* gbLayers = Named(new QGroupBox(FormText("Layers"), this), "gbLayers");
  gbLayers->setFlat(true);
  auto* layerColumn = new QVBoxLayout(gbLayers);
  auto* layerRow = new QHBoxLayout;
  auto* treeColumn = new QVBoxLayout;
  twLayers = Named(new QTreeWidget(gbLayers), "twLayers");
  twLayers->setColumnCount(2);
  twLayers->setSelectionMode(QAbstractItemView::NoSelection);
  twLayers->setFocusPolicy(Qt::NoFocus);
  twLayers->setRootIsDecorated(false);
  twLayers->header()->setDefaultSectionSize(57);
  twLayers->header()->setMinimumSectionSize(20);
  treeColumn->addWidget(twLayers, 1);
  auto* plusRow = new QHBoxLayout;
  tlbtnAddLayerPresets = Named(new QToolButton(gbLayers), "tlbtnAddLayerPresets");
  tlbtnAddLayerPresets->setText(QStringLiteral("+"));
  tlbtnAddLayerPresets->setMaximumWidth(40);
  tlbtnAddLayerPresets->setIcon(QIcon(QStringLiteral(":/cam/icons/Display.svg")));
  // The event filter installed by SetLayerPresets catches the left press before this popup mode
  // can act, which is how a short click and a long press get different results.
  tlbtnAddLayerPresets->setPopupMode(QToolButton::InstantPopup);
  tlbtnAddLayerPresets->setToolTip(
      ToolTip("Edit Layers", "Add or remove layers, or hold the button to select a layer preset."));
  plusRow->addWidget(tlbtnAddLayerPresets);
  auto* spacer = Named(new QPushButton(gbLayers), "btnSpacerAddLayerPresets");
  spacer->setFlat(true);
  spacer->setAutoDefault(false);
  plusRow->addWidget(spacer, 1);
  treeColumn->addLayout(plusRow);
  layerRow->addLayout(treeColumn);
  auto* previewContainer = Named(new QWidget(gbLayers), "previewContainer");
  auto* previewLayout = new QVBoxLayout(previewContainer);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  // Only a placeholder that reserves the spot in the layout; SetUpPreview exchanges it for the
  // zoomable view, which takes over its name.
  previewLayout->addWidget(Named(new QGraphicsView(previewContainer), "preview"));
  layerRow->addWidget(previewContainer, 2);
  layerColumn->addLayout(layerRow, 1);
  auto* shapeRow = new QHBoxLayout;
  btnEditLayer = Named(new QToolButton(gbLayers), "btnEditLayer");
  btnEditLayer->setFixedSize(26, 24);
  btnEditLayer->setText(FormText("Edit Layers..."));
  btnEditLayer->setToolTip(ToolTip("Edit Layers", "Select the Kelvo layers to include in the Gerber file."));
  shapeRow->addWidget(btnEditLayer);
  shapeRow->addStretch();
  cbIncludeBoardShape = Named(new QCheckBox(FormText("Board Shape"), gbLayers), "cbIncludeBoardShape");
  cbIncludeBoardShape->setMinimumWidth(120);
  cbIncludeBoardShape->setToolTip(ToolTip(
      "Board Shape", "Draws the board outline detected by the board shape feature, using a 10 mil width."));
  cbIncludeMillingInfo = Named(new QCheckBox(FormText("Cutouts"), gbLayers), "cbIncludeMillingInfo");
  cbIncludeMillingInfo->setToolTip(ToolTip(
      "Cutouts", "Draws hole and board cutout edges detected by the board shape feature, using a 10 mil width."));
  shapeRow->addWidget(cbIncludeBoardShape);
  shapeRow->addWidget(cbIncludeMillingInfo);
  layerColumn->addLayout(shapeRow);
  outer->addWidget(gbLayers, 1);

  auto* gbOutput = Named(new QGroupBox(FormText("Output"), this), "gbOutput");
  gbOutput->setFlat(true);
  auto* outputRows = new QVBoxLayout(gbOutput);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(Label(gbOutput, "lblFilename", "   Gerber filename:"));
  leFilename = Named(new QLineEdit(gbOutput), "leFilename");
  fileRow->addWidget(leFilename, 1);
  btnExportFile = Named(new QPushButton(FormText("Export File"), gbOutput), "btnExportFile");
  btnExportFile->setToolTip(ToolTip("Export File", "Export the selected Gerber file."));
  // Stays disabled until LoadFromJob has a bound output to show.
  btnExportFile->setEnabled(false);
  fileRow->addWidget(btnExportFile);
  outputRows->addLayout(fileRow);
  auto* resolvedRow = new QHBoxLayout;
  resolvedRow->addWidget(Label(gbOutput, "label", "Resolved file path:"));
  leFilePathResolution = Named(new QLineEdit(gbOutput), "leFilePathResolution");
  leFilePathResolution->setReadOnly(true);
  resolvedRow->addWidget(leFilePathResolution, 1);
  outputRows->addLayout(resolvedRow);
  outer->addWidget(gbOutput);

  // Added before the slots are connected by name, because the slots for mirror, rotate and the
  // advanced button belong to controls that are not created elsewhere in this function.
  advanced = CamDetailPaneForm::AddAdvancedOptions(this, outer, formName, false, FormText("Offset X:"),
                                                   FormText("Offset Y:"), CamDetailPaneForm::GerberAdvancedToolTips);
  // Connects every slot named on_object_signal to the child with that object name, so it must come
  // after all the named widgets exist. Renaming a widget or its slot alone breaks the link without
  // a compile error.
  QMetaObject::connectSlotsByName(this);
}

void GerberJobDetailsWidget::BuildFileFunctionsMenu()
{
  using namespace GerberPaneDefaults;
  // Keyed by the table's function name. The at() call below throws std::out_of_range if a row of
  // Functions() has no handler, so the two have to grow together.
  static const std::map<QString, tSlot> handlers = {
      {"Copper", &GerberJobDetailsWidget::OnFileFunctionsButtonCopper},
      {"Plated", &GerberJobDetailsWidget::OnFileFunctionsButtonPlated},
      {"NonPlated", &GerberJobDetailsWidget::OnFileFunctionsButtonNonPlated},
      {"Soldermask", &GerberJobDetailsWidget::OnFileFunctionsButtonSoldermask},
      {"Profile", &GerberJobDetailsWidget::OnFileFunctionsButtonProfile},
      {"Legend", &GerberJobDetailsWidget::OnFileFunctionsButtonLegend},
      {"Other", &GerberJobDetailsWidget::OnFileFunctionsButtonOther},
      {"ArrayDrawing", &GerberJobDetailsWidget::OnFileFunctionsButtonArrayDrawing},
      {"AssemblyDrawing", &GerberJobDetailsWidget::OnFileFunctionsButtonAssemblyDrawing},
      {"Carbonmask", &GerberJobDetailsWidget::OnFileFunctionsButtonCarbonmask},
      {"DrillMap", &GerberJobDetailsWidget::OnFileFunctionsButtonDrillMap},
      {"FabricationDrawing", &GerberJobDetailsWidget::OnFileFunctionsButtonFabricationDrawing},
      {"Glue", &GerberJobDetailsWidget::OnFileFunctionsButtonGlue},
      {"Goldmask", &GerberJobDetailsWidget::OnFileFunctionsButtonGoldmask},
      {"Heatsinkmask", &GerberJobDetailsWidget::OnFileFunctionsButtonHeatsinkmask},
      {"OtherDrawing", &GerberJobDetailsWidget::OnFileFunctionsButtonOtherDrawing},
      {"Keepout", &GerberJobDetailsWidget::OnFileFunctionsButtonKeepout},
      {"Pads", &GerberJobDetailsWidget::OnFileFunctionsButtonPads},
      {"Paste", &GerberJobDetailsWidget::OnFileFunctionsButtonPaste},
      {"PeelableSoldermask", &GerberJobDetailsWidget::OnFileFunctionsButtonPeelableSoldermask},
      {"Vcut", &GerberJobDetailsWidget::OnFileFunctionsButtonVcut},
      {"Silvermask", &GerberJobDetailsWidget::OnFileFunctionsButtonSilvermask},
      {"Tinmask", &GerberJobDetailsWidget::OnFileFunctionsButtonTinmask},
      {"ViaFill", &GerberJobDetailsWidget::OnFileFunctionsButtonViaFill},
  };
  // The entries are made in the table's order, then placed in the two menus.
  std::map<QString, QAction*> actions;
  for (const tFunction& function : Functions()) {
    // The text is translated but the object name is not, which gives ShowFileFunction a fixed name
    // to recognise Keepout by.
    auto* action = new QAction(TR(function.name), this);
    action->setObjectName(QStringLiteral("action") + QLatin1String(function.name));
    connect(action, &QAction::triggered, this, handlers.at(QLatin1String(function.name)));
    actions[QLatin1String(function.name)] = action;
  }
  fileFunctionsMenu = new QMenu(this);
  for (const char* name : mainMenu)
    fileFunctionsMenu->addAction(actions.at(QLatin1String(name)));
  fileFunctionsMenu->addSeparator();
  this->moreMenu = fileFunctionsMenu->addMenu(QStringLiteral("More"));
  // Inside the class the plain name moreMenu means the QMenu member, so the list of names has to
  // be reached through its namespace.
  for (const char* name : GerberPaneDefaults::moreMenu)
    this->moreMenu->addAction(actions.at(QLatin1String(name)));
  btnFileFunctions->setMenu(fileFunctionsMenu);
}

// Puts the zoomable view where BuildForm left the plain one, then gives it a context menu. It
// needs the placeholder and its container to be findable by name and the scene to exist already.
void GerberJobDetailsWidget::SetUpPreview()
{
  auto* placeholder = findChild<QGraphicsView*>(QStringLiteral("preview"));
  previewView = new cZoomableGraphicsView(placeholder->parentWidget());
  previewView->setObjectName(QStringLiteral("preview"));
  previewView->setFrameShape(QFrame::Box);
  previewView->setFrameShadow(QFrame::Sunken);
  previewView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  previewView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  previewView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  previewView->setResizeAnchor(QGraphicsView::AnchorUnderMouse);
  QWidget* container = findChild<QWidget*>(QStringLiteral("previewContainer"));
  // The new view takes the placeholder's position in the layout, so the preview keeps its place
  // beside the layer list.
  container->layout()->replaceWidget(placeholder, previewView, Qt::FindChildrenRecursively);
  placeholder->hide();
  // Both views carry the name "preview" at this point, and deleteLater removes the old one only
  // when control returns to the event loop. Clearing its name now means a search by name finds
  // just the new view.
  placeholder->setObjectName(QString());
  placeholder->deleteLater();
  previewView->setRenderHint(QPainter::HighQualityAntialiasing);
  previewMenu = new QMenu(this);
  QAction* exportImage = previewMenu->addAction(TR("Export Image"));
  QAction* zoomFit = previewMenu->addAction(TR("Zoom to Fit"));
  previewView->setScene(scene);
  connect(previewView, &cZoomableGraphicsView::ContextMenuEvent, this,
          [this](QContextMenuEvent* event) { previewMenu->popup(event->globalPos()); });
  connect(zoomFit, &QAction::triggered, previewView, &cZoomableGraphicsView::ZoomFit);
  // The lambda reads the member when the entry is chosen, so it exports the latest picture. copy()
  // gives the receiver pixels of its own, independent of later previews.
  connect(exportImage, &QAction::triggered, this, [this]() { emit RequestExportImage(preview.copy()); });
}

// Builds the compact JSON text of a new output from the function's table row. The argument is
// compared with name in exact letter case, so "Keepout" gives a result while the stored form
// "Keep-out" gives an empty string, as any unknown name does.
QString GerberJobDetailsWidget::GetDefaultOutputJson(const QString& fileFunction)
{
  for (const GerberPaneDefaults::tFunction& function : GerberPaneDefaults::Functions()) {
    if (fileFunction != QLatin1String(function.name))
      continue;
    // Works on a copy, since the table is shared and must not pick up the file_function key.
    QJsonObject config = function.config;
    config.insert(QStringLiteral("file_function"), QLatin1String(function.stored));
    const QJsonObject output{{"filename_format", "%PREFIX/%FF.gbr"},
                             {"polarity", "positive"},
                             {"name", ""},
                             {"board_outline", false},
                             {"milling", false},
                             {"type", "gerber_layer"},
                             {"layers", function.layers},
                             {"config", config}};
    return QString::fromUtf8(QJsonDocument(output).toJson(QJsonDocument::Compact));
  }
  return QString();
}


// The cast gives null for a null item or for another kind of job, which detaches the pane. Nothing
// on the form changes here; LoadFromJob has to follow to show the new output.
void GerberJobDetailsWidget::SetJob(Job* item)
{
  job = dynamic_cast<TWIGerberJobDetail*>(item);
}

void GerberJobDetailsWidget::SetTreeHeader()
{
  twLayers->setHeaderLabels({TR("#"), TR("Layer")});
  twLayers->headerItem()->setTextAlignment(0, Qt::AlignCenter);
  twLayers->headerItem()->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
}

// Labels are hidden along with their controls. The negative image box is not in the list because
// it applies whatever the file function is.
void GerberJobDetailsWidget::HideFunctionControls()
{
  for (QWidget* control : std::initializer_list<QWidget*>{
           lblFileFunctionDescription, leFileFunctionDescription, lblLayer, cmbLayerType, lblLayerNumber,
           cmbLayerNumber, lblFromLayer, cmbFromLayer, lblToLayer, cmbToLayer, lblHoleType, cmbHoleType, lblPlating,
           cmbPlating})
    control->hide();
}

// Brings the form to its blank state without touching the JSON: the edit slots listen to clicked,
// activated and textEdited, which these setters do not emit. The preview, the resolved path and
// the advanced options keep what they show.
void GerberJobDetailsWidget::ResetControls()
{
  layerEntries.clear();
  twLayers->clear();
  cbIncludeBoardShape->setChecked(false);
  cbIncludeMillingInfo->setChecked(false);
  for (QLineEdit* line : {leFilename, leSectionName, leFileFunctionDescription, leFileFunction})
    line->clear();
  for (QComboBox* box : {cmbLayerNumber, cmbFromLayer, cmbToLayer, cmbLayerType, cmbHoleType, cmbPlating})
    box->setCurrentIndex(-1);
  cbNegativePolarity->setChecked(false);
  HideFunctionControls();
}

// Starts from a blank form, so a key missing from the JSON leaves its control empty and does not
// show the previous output's value. With no job bound, the form simply stays blank.
void GerberJobDetailsWidget::LoadFromJob()
{
  ResetControls();
  SetTreeHeader();
  if (job) {
    const QJsonObject output = job->GetJson();
    const QJsonValue configValue = output.value(QLatin1String("config"));
    const QJsonObject config = configValue.toObject();
    // Gives -1 for a key that is missing or not a number, which the callers below turn into no
    // selection. A number with a fraction, such as 2.5, comes out as 0 because toInt falls back to
    // its default.
    const auto number = [&config](const char* key) {
      const QJsonValue value = config.value(QLatin1String(key));
      return value.isDouble() ? value.toInt() : -1;
    };
    // The JSON holds bare layer numbers, while the list also shows names. Entries that are not
    // numbers are skipped.
    std::vector<unsigned int> numbers;
    for (const QJsonValue& layer : output.value(QLatin1String("layers")).toArray())
      if (layer.isDouble())
        numbers.push_back(static_cast<unsigned int>(layer.toInt()));
    // ResetControls has emptied layerEntries. A receiver that answers with SetLayers during this
    // emit fills it again, in time for the ShowLayers calls further down.
    emit RequestParsedLayersInfo(numbers);

    // Top is assumed only when the output has no config object at all. A config without layer_type
    // matches no entry and leaves the box unselected.
    const QString layerType =
        configValue.isObject() ? config.value(QLatin1String("layer_type")).toString() : QStringLiteral("top");
    const int typeEntry = GerberPaneDefaults::FindEntry(cmbLayerType, layerType);
    if (typeEntry >= 0)
      cmbLayerType->setCurrentIndex(typeEntry);
    const int layer = number("layer");
    // Layer 1 looks for "L1" and selects entry 0. Layer 17 is beyond the list, so findText returns
    // -1 and the box stays blank, as it does for 0 or a missing value.
    cmbLayerNumber->setCurrentIndex(layer > 0 ? cmbLayerNumber->findText(QStringLiteral("L%1").arg(layer)) : -1);
    // Anything other than "positive", in whatever letter case, counts as negative, and that
    // includes an output without a polarity key.
    cbNegativePolarity->setChecked(output.value(QLatin1String("polarity")).toString().toLower() !=
                                   QLatin1String("positive"));
    const int from = number("i"), to = number("j");
    cmbFromLayer->setCurrentIndex(from >= 0 ? cmbFromLayer->findText(QString::number(from)) : -1);
    // The To list begins at 2, so a stored 1 finds no entry and shows as blank.
    cmbToLayer->setCurrentIndex(to >= 0 ? cmbToLayer->findText(QString::number(to)) : -1);
    leFilename->setText(output.value(QLatin1String("filename_format")).toString());
    emit RequestParseFileName(leFilename->text());
    const QString stored = config.value(QLatin1String("file_function")).toString();
    const QString name = output.value(QLatin1String("name")).toString();
    // An output without a name of its own shows its stored file function. This is display only;
    // the JSON gets a name once the user types one.
    leSectionName->setText(name.isEmpty() ? stored : name);
    // ResetControls hid all function-specific controls, and this brings back the ones that the
    // stored function uses.
    ShowFileFunction(stored);
    leFileFunctionDescription->setText(config.value(QLatin1String("description")).toString());
    const int holeEntry = GerberPaneDefaults::FindEntry(cmbHoleType, config.value(QLatin1String("drill_type")).toString());
    if (holeEntry >= 0)
      cmbHoleType->setCurrentIndex(holeEntry);
    btnExportFile->setEnabled(true);
    const QJsonValue outline = output.value(QLatin1String("board_outline"));
    // A flag counts only if it is a real JSON boolean; a number or a string in its place reads as
    // unchecked.
    cbIncludeBoardShape->setChecked(outline.isBool() && outline.toBool());
    ShowLayers();
    const QJsonValue milling = output.value(QLatin1String("milling"));
    cbIncludeMillingInfo->setChecked(milling.isBool() && milling.toBool());
    ShowLayers();
    const int platingEntry =
        GerberPaneDefaults::FindEntry(cmbPlating, config.value(QLatin1String("plating")).toString().toLower());
    if (platingEntry >= 0)
      cmbPlating->setCurrentIndex(platingEntry);
    LoadAdvancedOptions();
  }
  // If the advanced section was open, it is shown again after the reload; a closed one is left
  // closed.
  if (advanced.IsShown())
    SetAdvancedOptionsExpanded(true);
}

// With job null, the Store methods return early, so edits on the cleared form go nowhere.
void GerberJobDetailsWidget::ClearJob()
{
  job = nullptr;
  ResetControls();
}

// Finds the menu action for a file_function value and shows its text and controls. If none
// matches, the function field stays as ResetControls left it and the controls stay hidden.
void GerberJobDetailsWidget::ShowFileFunction(const QString& stored)
{
  const QString wanted = stored.toLower();
  QAction* found = nullptr;
  QList<QAction*> entries = fileFunctionsMenu->actions();
  entries += moreMenu->actions();
  for (QAction* action : entries) {
    // Separators and the entry that opens the More submenu are also in the action list but stand
    // for no function.
    if (action->isSeparator() || action->menu())
      continue;
    // The stored "Keep-out" has a hyphen that the action's text lacks, so it is matched by object
    // name. "Peelablesoldermask" needs no such case, as it differs from its name only in letter
    // case.
    const bool keepout = stored == QLatin1String("Keep-out") && action->objectName() == QLatin1String("actionKeepout");
    if (keepout || action->text().toLower() == TR(qPrintable(wanted)).toLower() ||
        action->text().toLower() == wanted) {
      found = action;
      break;
    }
  }
  if (!found)
    return;
  leFileFunction->setText(found->text());
  // The controls table is keyed by the function name, so the one stored value that differs by more
  // than letter case is turned back into it.
  ShowFileFunctionControls(stored == QLatin1String("Keep-out") ? QStringLiteral("Keepout") : stored);
}

// Offers an inner layer for Copper alone, and limits the hole types to those that suit the drill
// function. Blind and Buried are available for both Plated and NonPlated; for other functions the
// hole rows stay as they were, since that box is hidden.
void GerberJobDetailsWidget::ShowInnerAndHoleRows(const QString& name)
{
  using GerberPaneDefaults::SetRowHidden;
  SetRowHidden(cmbLayerType, QStringLiteral("Inner"), name != QLatin1String("Copper"));
  if (name == QLatin1String("Plated")) {
    SetRowHidden(cmbHoleType, QStringLiteral("PTH"), false);
    SetRowHidden(cmbHoleType, QStringLiteral("NPTH"), true);
  } else if (name == QLatin1String("NonPlated")) {
    SetRowHidden(cmbHoleType, QStringLiteral("PTH"), true);
    SetRowHidden(cmbHoleType, QStringLiteral("NPTH"), false);
  }
}

// Returns false without changing anything when the function has no controls of its own, so it
// relies on the caller having hidden them first.
bool GerberJobDetailsWidget::ShowFileFunctionControls(const QString& name)
{
  using namespace GerberPaneDefaults;
  const auto entry = ControlsTable().constFind(name.toLower());
  if (entry == ControlsTable().constEnd())
    return false;
  ShowInnerAndHoleRows(name);
  // For Copper the mask is 2 | 4 = 6: the loop shows layer type and layer number and hides the
  // other five pairs. For NonPlated it is 8 | 16 | 32 = 56, which shows From, To and hole type.
  const unsigned controls = entry.value();
  const struct {
    unsigned control;
    QWidget* label;
    QWidget* widget;
  } rows[] = {{Description, lblFileFunctionDescription, leFileFunctionDescription},
              {LayerType, lblLayer, cmbLayerType},
              {LayerNumber, lblLayerNumber, cmbLayerNumber},
              {FromLayer, lblFromLayer, cmbFromLayer},
              {ToLayer, lblToLayer, cmbToLayer},
              {HoleType, lblHoleType, cmbHoleType},
              {Plating, lblPlating, cmbPlating}};
  for (const auto& row : rows) {
    row.label->setVisible(controls & row.control);
    row.widget->setVisible(controls & row.control);
  }
  return true;
}

void GerberJobDetailsWidget::SelectFileFunction(const QString& name)
{
  ApplyFileFunction(name);
}

// Replaces the output's JSON with the defaults of the chosen function, keeping remembered values
// for keys the new function also has. Keys that only the old function used do not appear in the
// new JSON.
void GerberJobDetailsWidget::ApplyFileFunction(const QString& name)
{
  if (!job)
    return;
  const QString row = GetDefaultOutputJson(name);
  // KELVO_ASSERT hands back its condition, so an unknown name is reported and then left without
  // changing the job.
  if (!KELVO_ASSERT(!row.isEmpty()))
    return;
  // Has to run before SetJson replaces the old values, since the merge below draws on what the job
  // remembers.
  job->RememberValues();
  ShowInnerAndHoleRows(name);
  QString text = row;
  // Position 1 is just behind the opening brace. The inserted text must therefore be bare key and
  // value pairs ending in a comma, because the row's own keys follow directly.
  text.insert(1, CamOutputPaneDefaults::DefaultAdvancedOptions());
  QJsonObject output = QJsonDocument::fromJson(text.toUtf8()).object();
  MergeRememberedValues(output);
  job->SetJson(output);
  // The form is filled from the merged JSON first, because UpdatePreview takes the layers and
  // flags from the controls.
  LoadFromJob();
  UpdatePreview();
}

// Walks the keys of the new defaults, so it can change values but not add keys. GetRememberedValue
// decides what is kept: if it answered for file_function, the function just chosen would be
// overwritten. Top-level and config keys are asked for by bare name, so "layers" in both places is
// the same question.
void GerberJobDetailsWidget::MergeRememberedValues(QJsonObject& object) const
{
  for (auto it = object.begin(); it != object.end(); ++it) {
    QJsonValue remembered;
    if (job->GetRememberedValue(it.key(), remembered)) {
      if (GerberPaneDefaults::IsWholeNumberKey(it.key()) && remembered.isDouble())
        remembered = QJsonValue(JsonNumberToInt(remembered));
      // A remembered value replaces the default whole, even if that is an object; the recursion
      // below runs only for objects that are not remembered themselves.
      it.value() = remembered;
    } else if (it.value().isObject()) {
      // toObject returns a copy, so the merged result has to be assigned back or the nested
      // changes would be lost.
      QJsonObject nested = it.value().toObject();
      MergeRememberedValues(nested);
      it.value() = nested;
    }
  }
}

// Rebuilds the list from layerEntries and the two check boxes. It clears first, so repeated calls,
// as in LoadFromJob, do not duplicate rows.
void GerberJobDetailsWidget::ShowLayers()
{
  twLayers->clear();
  // Sorts by value and not by text, which puts layer 2 before layer 10. Entries with equal numbers
  // keep their order, and a number that cannot be read counts as 0. The sort changes layerEntries
  // itself.
  std::stable_sort(layerEntries.begin(), layerEntries.end(),
                   [](const Layers::Layers_Ui::LayerInfo& a, const Layers::Layers_Ui::LayerInfo& b) {
                     return a.number.toInt() < b.number.toInt();
                   });
  QList<QTreeWidgetItem*> rows;
  for (const Layers::Layers_Ui::LayerInfo& entry : layerEntries)
    rows << new QTWILayerContainer(entry);
  // The special rows are added after the sort, so they stand below the numbered layers.
  if (cbIncludeBoardShape->isChecked())
    rows << new QTWIBoardshapeLayerContainer;
  if (cbIncludeMillingInfo->isChecked())
    rows << new QTWIMillingLayerContainer;
  for (QTreeWidgetItem* row : rows)
    row->setFlags(Qt::NoItemFlags);
  // The tree takes ownership of the rows, and the clear() at the next rebuild deletes them.
  // Pointers to rows must not be kept across a call.
  twLayers->addTopLevelItems(rows);
}

// Reads the numbers from the rows on screen and not from the JSON, so the result is only as
// current as the last ShowLayers. Rows that are not a QTWILayerContainer are left out.
std::vector<unsigned int> GerberJobDetailsWidget::GetLayerNumbers() const
{
  std::vector<unsigned int> numbers;
  for (int i = 0; i < twLayers->topLevelItemCount(); ++i)
    if (auto* row = dynamic_cast<QTWILayerContainer*>(twLayers->topLevelItem(i)))
      numbers.push_back(static_cast<unsigned int>(row->text(0).toInt()));
  return numbers;
}

bool GerberJobDetailsWidget::IsBoardShapeIncluded() const
{
  return cbIncludeBoardShape->isChecked();
}

bool GerberJobDetailsWidget::IsCutoutsIncluded() const
{
  return cbIncludeMillingInfo->isChecked();
}

void GerberJobDetailsWidget::SetEditLayersEnabled(bool enabled)
{
  btnEditLayer->setEnabled(enabled);
}

// Changes the display only and leaves the JSON alone, which suits an answer to
// RequestParsedLayersInfo. A choice made by the user goes through ApplyLayerSelection.
void GerberJobDetailsWidget::SetLayers(const QVector<Layers::Layers_Ui::LayerInfo>& entries)
{
  layerEntries = entries;
  ShowLayers();
}

// Stores the numbers in the order given, while the list shows them sorted. Without a job only the
// display changes. Neither this nor SetLayers asks for a new preview.
void GerberJobDetailsWidget::ApplyLayerSelection(const QVector<Layers::Layers_Ui::LayerInfo>& entries)
{
  QJsonArray numbers;
  for (const Layers::Layers_Ui::LayerInfo& entry : entries)
    numbers.append(entry.number.toInt());
  if (job) {
    QJsonObject output = job->GetJson();
    output.insert(QStringLiteral("layers"), numbers);
    job->SetJson(output);
  }
  layerEntries = entries;
  ShowLayers();
}

// Builds the menu for a long press on the "+" button. The event filter on that button is installed
// here too, so a press is timed only once a menu exists to open.
void GerberJobDetailsWidget::SetLayerPresets(const QStringList& names)
{
  presets = names;
  QMenu* old = presetsMenu;
  presetsMenu = new QMenu(this);
  for (const QString& name : presets)
    presetsMenu->addAction(name)->setEnabled(true);
  connect(presetsMenu, &QMenu::triggered, this, &GerberJobDetailsWidget::OnLayerPresetsAction);
  tlbtnAddLayerPresets->setMenu(presetsMenu);
  // Safe to repeat on each call: Qt moves a filter that is already installed and does not add it
  // twice, so a press is still handled once.
  tlbtnAddLayerPresets->installEventFilter(this);
  // Deleted last, once the button points to the new menu. On the first call the pointer may be
  // null, which delete accepts.
  delete old;
}

// The clock is shared, so this changes the timing for every pane. It must hold a callable, since
// calling an empty std::function throws, and it must count in milliseconds to fit longPressMs.
void GerberJobDetailsWidget::SetPressClock(std::function<qint64()> clock)
{
  GerberPaneDefaults::PressClock() = std::move(clock);
}

// Handles two widgets: a click on the function field opens the function menu, and the "+" button
// tells a click from a long press. The cast gives null for events that are not mouse events, hence
// the checks on mouse.
bool GerberJobDetailsWidget::eventFilter(QObject* watched, QEvent* event)
{
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (watched == leFileFunction && event->type() == QEvent::MouseButtonPress && mouse &&
      mouse->button() == Qt::LeftButton) {
    fileFunctionsMenu->popup(btnFileFunctions->mapToGlobal(btnFileFunctions->rect().bottomLeft()));
    // The press is passed on, so the field still gets its normal handling.
    return false;
  }
  if (watched == tlbtnAddLayerPresets) {
    if (event->type() == QEvent::MouseButtonPress && mouse && mouse->button() == Qt::LeftButton) {
      GerberPaneDefaults::LastPress() = GerberPaneDefaults::PressClock()();
      // Swallowing the press keeps the button from opening its menu at once through InstantPopup.
      // Only the time is noted; the release decides what happens.
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      // The limit itself counts as long: pressed at 700 and released at 1200 gives 500 and opens
      // the presets, while a release at 1100 gives 400 and asks for the layer editor.
      if (GerberPaneDefaults::PressClock()() - GerberPaneDefaults::LastPress() >= GerberPaneDefaults::longPressMs)
        presetsMenu->popup(tlbtnAddLayerPresets->mapToGlobal(tlbtnAddLayerPresets->rect().bottomLeft()));
      else
        emit NewEditLayerWindow(GetLayerNumbers());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void GerberJobDetailsWidget::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // Fits the picture to the new size, which also drops a zoom the user had set. Without a picture
  // there is nothing to fit.
  if (!preview.isNull())
    previewView->ZoomFit();
}

// The picture is kept as well as shown, because the image export and the refit on resize both use
// the member.
void GerberJobDetailsWidget::SetPreviewImage(const QPixmap& picture)
{
  preview = picture;
  CamDetailPaneForm::ShowPreviewPicture(scene, previewView, preview);
}

// Sends what the form shows, so a changed layer list or check box must be in place before the
// call. The job can be null here, since the check box slots call this without testing it.
void GerberJobDetailsWidget::UpdatePreview()
{
  emit RequestNewBoardPreview(GetLayerNumbers(), IsBoardShapeIncluded(), IsCutoutsIncluded(), job);
}

// GetJson is read into a local object, so an edit takes effect only through SetJson. Inserting an
// existing key replaces its value.
void GerberJobDetailsWidget::StoreKey(const QString& key, const QJsonValue& value)
{
  if (!job)
    return;
  QJsonObject output = job->GetJson();
  output.insert(key, value);
  job->SetJson(output);
}

// Config has to be taken out, edited and inserted again, as toObject returns a copy. If the output
// has no config object the edit is dropped, and none is created.
void GerberJobDetailsWidget::StoreConfigKey(const QString& key, const QJsonValue& value)
{
  if (!job)
    return;
  QJsonObject output = job->GetJson();
  const QJsonValue config = output.value(QLatin1String("config"));
  if (!config.isObject())
    return;
  QJsonObject edited = config.toObject();
  edited.insert(key, value);
  output.insert(QStringLiteral("config"), edited);
  job->SetJson(output);
}

void GerberJobDetailsWidget::LoadAdvancedOptions()
{
  if (job)
    advanced.Load(*job);
}

// Hands the whole advanced section over at once, which is why the mirror, rotate and offset slots
// ignore their arguments.
void GerberJobDetailsWidget::StoreAdvancedOptions()
{
  if (job)
    advanced.Store(*job);
}

void GerberJobDetailsWidget::SetAdvancedOptionsExpanded(bool expanded)
{
  advanced.Show(expanded);
}

// Receives the answer to RequestParseFileName. Only the read-only path field changes; the stored
// filename_format keeps its placeholders.
void GerberJobDetailsWidget::FileNameResolutionSolved(QString FileNameSolved)
{
  leFilePathResolution->setText(FileNameSolved);
}

void GerberJobDetailsWidget::on_leSectionName_textEdited(QString NewSectionName)
{
  StoreKey(QStringLiteral("name"), NewSectionName);
}

void GerberJobDetailsWidget::OnFileNameChanged(QString newValue)
{
  StoreKey(QStringLiteral("filename_format"), newValue);
  emit RequestParseFileName(newValue);
}

void GerberJobDetailsWidget::on_leFileFunctionDescription_textEdited(QString Description)
{
  StoreConfigKey(QStringLiteral("description"), Description);
}

// The QString parameter makes the connection by name pick the activated signal that carries the
// text and not the index. The text is stored as displayed, for instance "Bottom", and FindEntry
// ignores case when it is loaded again.
void GerberJobDetailsWidget::on_cmbLayerType_activated(QString LayerType)
{
  StoreConfigKey(QStringLiteral("layer_type"), LayerType);
}

void GerberJobDetailsWidget::on_cmbLayerNumber_activated(QString LayerNumber)
{
  // Drops the leading L, so "L12" becomes 12. A text without a valid number is stored as null,
  // which LoadFromJob shows as no selection.
  const int layer = LayerNumber.mid(1).toInt();
  StoreConfigKey(QStringLiteral("layer"), layer > 0 ? QJsonValue(layer) : QJsonValue(QJsonValue::Null));
}

// From and To entries are plain digits, so they convert without removing a prefix.
void GerberJobDetailsWidget::on_cmbFromLayer_activated(QString LayerNumber)
{
  StoreConfigKey(QStringLiteral("i"), LayerNumber.toInt());
}

void GerberJobDetailsWidget::on_cmbToLayer_activated(QString LayerNumber)
{
  StoreConfigKey(QStringLiteral("j"), LayerNumber.toInt());
}

void GerberJobDetailsWidget::on_cmbHoleType_activated(QString HoleType)
{
  StoreConfigKey(QStringLiteral("drill_type"), HoleType);
}

void GerberJobDetailsWidget::on_cmbPlating_activated(QString Plating)
{
  StoreConfigKey(QStringLiteral("plating"), Plating);
}

void GerberJobDetailsWidget::on_cbNegativePolarity_clicked(bool Checked)
{
  // Stored before the preview request, because the polarity is not one of the signal's own
  // arguments and reaches the receiver only through the job.
  StoreKey(QStringLiteral("polarity"), Checked ? QStringLiteral("negative") : QStringLiteral("positive"));
  UpdatePreview();
}

// The flag goes into the JSON, then the list gains or loses its board shape row, and last the
// preview is requested with the new state.
void GerberJobDetailsWidget::on_cbIncludeBoardShape_clicked(bool checked)
{
  StoreKey(QStringLiteral("board_outline"), checked);
  ShowLayers();
  UpdatePreview();
}

void GerberJobDetailsWidget::on_cbIncludeMillingInfo_clicked(bool checked)
{
  StoreKey(QStringLiteral("milling"), checked);
  ShowLayers();
  UpdatePreview();
}

// Stored first, since the mirror state travels to the preview only inside the job's JSON.
void GerberJobDetailsWidget::on_cbMirrorHorizontal_clicked(bool)
{
  StoreAdvancedOptions();
  UpdatePreview();
}

void GerberJobDetailsWidget::on_cbMirrorVertical_clicked(bool)
{
  StoreAdvancedOptions();
  UpdatePreview();
}

void GerberJobDetailsWidget::on_cbRotate_clicked(bool)
{
  StoreAdvancedOptions();
  UpdatePreview();
}

// Offsets are saved as they change but, unlike mirror and rotation, do not ask for a new preview.
void GerberJobDetailsWidget::onOffsetXUpdated(double)
{
  StoreAdvancedOptions();
}

void GerberJobDetailsWidget::onOffsetYUpdated(double)
{
  StoreAdvancedOptions();
}

void GerberJobDetailsWidget::on_tbtnAdvancedOptions_clicked(bool checked)
{
  SetAdvancedOptionsExpanded(checked);
}

void GerberJobDetailsWidget::on_btnExportFile_clicked()
{
  // The signal carries no job, so it is sent only while one is bound.
  if (job)
    emit RequestProcessJobDetails();
}

void GerberJobDetailsWidget::on_btnEditLayer_clicked()
{
  emit NewEditLayerWindow(GetLayerNumbers());
}

// The preset is identified by the text of its menu entry, which is the name handed to
// SetLayerPresets, so two presets of the same name could not be told apart.
void GerberJobDetailsWidget::OnLayerPresetsAction(QAction* PresetAction)
{
  emit RequestLayerPreset(PresetAction->text(), GetLayerNumbers());
}

// Makes one slot for each file function, passing its own name as the key. The name must be spelled
// as in Functions(), or GetDefaultOutputJson returns an empty text and ApplyFileFunction stops at
// its assertion.
#define KELVO_GERBER_FUNCTION_SLOT(Name)                                                                          \
  void GerberJobDetailsWidget::OnFileFunctionsButton##Name() { SelectFileFunction(QStringLiteral(#Name)); }
KELVO_GERBER_FUNCTION_SLOT(Copper)
KELVO_GERBER_FUNCTION_SLOT(Plated)
KELVO_GERBER_FUNCTION_SLOT(NonPlated)
KELVO_GERBER_FUNCTION_SLOT(Soldermask)
KELVO_GERBER_FUNCTION_SLOT(Profile)
KELVO_GERBER_FUNCTION_SLOT(Legend)
KELVO_GERBER_FUNCTION_SLOT(Other)
KELVO_GERBER_FUNCTION_SLOT(ArrayDrawing)
KELVO_GERBER_FUNCTION_SLOT(AssemblyDrawing)
KELVO_GERBER_FUNCTION_SLOT(Carbonmask)
KELVO_GERBER_FUNCTION_SLOT(DrillMap)
KELVO_GERBER_FUNCTION_SLOT(FabricationDrawing)
KELVO_GERBER_FUNCTION_SLOT(Glue)
KELVO_GERBER_FUNCTION_SLOT(Goldmask)
KELVO_GERBER_FUNCTION_SLOT(Heatsinkmask)
KELVO_GERBER_FUNCTION_SLOT(OtherDrawing)
KELVO_GERBER_FUNCTION_SLOT(Keepout)
KELVO_GERBER_FUNCTION_SLOT(Pads)
KELVO_GERBER_FUNCTION_SLOT(Paste)
KELVO_GERBER_FUNCTION_SLOT(PeelableSoldermask)
KELVO_GERBER_FUNCTION_SLOT(Vcut)
KELVO_GERBER_FUNCTION_SLOT(Silvermask)
KELVO_GERBER_FUNCTION_SLOT(Tinmask)
KELVO_GERBER_FUNCTION_SLOT(ViaFill)
#undef KELVO_GERBER_FUNCTION_SLOT

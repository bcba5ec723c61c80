/*
 * Lets the user attach a SPICE model to a placed part or to the device set being edited. The
 * command resolves a click or a name to an instance or gate, records the target in its fields and
 * opens a dialog that reads them back through its command pointer. The dialog works in two stages
 * behind one OK button: the first checks and stores the model text and builds the pin table, the
 * second turns the table into a pin mapping and applies it. Changes to the design run inside undo
 * steps, and an undo mark taken beforehand lets a refused mapping be rolled back. Afterwards the
 * mapping can be spread to other parts of the same device.
 */
#include "commands/d_addspicemodel.h"

#include "commands/spicepicking.h"
#include "commands/undo.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_libraryasset.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_spicepinmapping.h"
#include "texttools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

// Starting text of both model editors. FillFields replaces it when it finds a stored text or a
// model file, so it stays visible for a target that has no model yet.
const char* const SpiceModelTemplate = "**********************\n* Velmonte Kelvo - SPICE Model File\n* Author:\n"
                                       "* Date: \n**********************\n.SUBCKT subnam N1 <N2; N3 ...>\n.ENDS subnam";

namespace AddSpiceModel {

// The pick mask of gate instances.
constexpr int InstancePick = 116;
// Translation contexts are lookup keys: FormText searches under the first, the file filter in
// LoadModel under the second. A changed spelling would no longer match the entries of a
// translation catalogue.
const char* const FormContext = "cAddSpiceModelDialog";
const char* const DialogContext = "cCmdAddSpiceModelDialog";

QString FormText(const char* text)
{
  return Translate(FormContext, text);
}

// The user's own model folder: the first folder of the setting, else the default one.
QString UserModelFolder()
{
  // A blank setting falls through to a second query that ignores it. Empty entries are skipped, so
  // ";;/a;/b" yields "/a"; when no entry is left the result is null, which VerifyAndWriteModel
  // treats as having no user folder.
  QString folders = GetSimulationModelDirectories(dsWithoutSystem);
  if (folders.trimmed().isEmpty())
    folders = GetSimulationModelDirectories(dsWithoutSystem | dsIgnoreSetting);
  const QStringList list = folders.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  return list.isEmpty() ? QString() : QDir::cleanPath(list.first());
}

// Takes the first non-empty folder of the system list, cleaned the same way as the user folder;
// null when the list is empty. LoadModel uses it to decide whether a file came from a shared
// location.
QString InstallationModelFolder()
{
  const QStringList list =
    GetSimulationModelDirectories(dsNoUserPart | dsWithSystem).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  return list.isEmpty() ? QString() : QDir::cleanPath(list.first());
}

// Compares absolute, cleaned paths without regard to case, so "/models/../models/" and "/Models"
// count as the same folder. An empty path matches nothing; without that test two unset folders
// would compare equal.
bool SameFolder(const QString& a, const QString& b)
{
  return !a.isEmpty() && !b.isEmpty() &&
         QDir::cleanPath(QFileInfo(a).absoluteFilePath()).compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()),
                                                                   Qt::CaseInsensitive) == 0;
}

// A file that cannot be opened gives a null string and no message here.
QString ReadWholeFile(const QString& path)
{
  cFile file(path, "r");
  if (!file.stream)
    return QString();
  const QString text = file.ReadText();
  file.Close();
  return text;
}

// Starts from the application's default font and changes just the point size, so the family
// follows the user's settings.
QFont SizedFont(int points)
{
  QFont font;
  font.setPointSize(points);
  return font;
}

// What the drawing's undo log looks like before a change that may have to go again.
struct tUndoMark {
  // Null when there is no drawing or its window has no undo log; UndoToMark then does nothing.
  cUndoHandler* log = nullptr;
  // Tells which of the two numbers below counts: the open events when a step was already recording
  // at the mark, the undo position when none was.
  bool nested = false;
  int openEvents = 0;
  int position = 0;
};

// Must be called before BeginUndoStep. Taken afterwards, the mark would find the caller's own step
// recording and take it for an enclosing one.
tUndoMark MarkUndo(oDrawing* drawing)
{
  tUndoMark mark;
  mark.log = drawing ? drawing->GetWindowUndoHandler() : nullptr;
  if (mark.log) {
    mark.nested = mark.log->IsRecording();
    mark.openEvents = mark.log->GetOpenEventCount();
    mark.position = mark.log->GetUndoPosition();
  }
  return mark;
}

// Takes back what was recorded since the mark: inside an open step only the events
// after it, else the step that was added.
void UndoToMark(const tUndoMark& mark)
{
  if (!mark.log)
    return;
  // The caller has closed its own step by now. With an enclosing step still open, just the events
  // added after the mark go and the rest of that step survives. Otherwise the position is compared
  // first: with a mark at 7 and a position of 8 the new step is undone, while a position still at
  // 7 means nothing was recorded, and an undo would take back an earlier, unrelated step.
  if (mark.nested)
    mark.log->UndoOpenEventsAfter(mark.openEvents);
  else if (mark.log->GetUndoPosition() > mark.position)
    mark.log->Undo(false);
}

// SpreadMapping reads the values in this order and writes them back by the same index, so a name
// added here is copied to the other parts as well.
const char* const SpiceAttributes[] = {"SPICEPREFIX", "SPICEMODEL", "SPICEEXTRA"};

} // namespace AddSpiceModel

// ---------------------------------------------------------------------------------
// The form.

void Ui::cAddSpiceModelDialog::setupUi(QWidget* form)
{
  using AddSpiceModel::SizedFont;
  // Builds the widgets without any visible text; retranslateUi fills that in at the end. Object
  // names match the member names.
  form->setObjectName(QStringLiteral("cAddSpiceModelDialog"));
  form->resize(704, 503);
  form->setMinimumSize(704, 503);
  gridLayout = new QGridLayout(form);
  gridLayout->setObjectName(QStringLiteral("gridLayout"));
  gridLayout->setContentsMargins(0, 0, 0, 0);
  widget = new QWidget(form);
  widget->setObjectName(QStringLiteral("widget"));
  widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  verticalLayout = new QVBoxLayout(widget);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setContentsMargins(8, 8, 8, 8);
  verticalLayout->addSpacing(20);

  modelTabWidget = new QTabWidget(widget);
  modelTabWidget->setObjectName(QStringLiteral("modelTabWidget"));
  // The tab pages are created without a parent; addTab hands them over to the tab widget, which
  // then owns them.
  modelFileTab = new QWidget();
  modelFileTab->setObjectName(QStringLiteral("modelFileTab"));
  auto* fileLayout = new QVBoxLayout(modelFileTab);
  auto* grid = new QGridLayout();
  label_4 = new QLabel(modelFileTab);
  label_4->setObjectName(QStringLiteral("label_4"));
  label_4->setFont(SizedFont(14));
  grid->addWidget(label_4, 0, 0);
  modelTypeDrop = new QComboBox(modelFileTab);
  modelTypeDrop->setObjectName(QStringLiteral("modelTypeDrop"));
  modelTypeDrop->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Empty placeholders whose texts retranslateUi sets by index. The position of an entry is cast
  // straight to eSpiceModelKind, so the order of the entries has to follow that enum.
  for (int i = 0; i < 3; ++i)
    modelTypeDrop->addItem(QString());
  grid->addWidget(modelTypeDrop, 0, 1);
  modelNameLbl = new QLabel(modelFileTab);
  modelNameLbl->setObjectName(QStringLiteral("modelNameLbl"));
  modelNameLbl->setFont(SizedFont(14));
  grid->addWidget(modelNameLbl, 1, 0);
  modelName = new QLineEdit(modelFileTab);
  modelName->setObjectName(QStringLiteral("modelName"));
  grid->addWidget(modelName, 1, 1);
  loadModelBtn = new QPushButton(modelFileTab);
  loadModelBtn->setObjectName(QStringLiteral("loadModelBtn"));
  // Push buttons in a dialog are auto-default, so with the focus on it this button would take the
  // default role away from okBtn.
  loadModelBtn->setAutoDefault(false);
  grid->addWidget(loadModelBtn, 1, 2);
  saveInLbl = new QLabel(modelFileTab);
  saveInLbl->setObjectName(QStringLiteral("saveInLbl"));
  saveInLbl->setFont(SizedFont(14));
  grid->addWidget(saveInLbl, 2, 0);
  // The two location boxes are independent of each other: with both ticked, VerifyAndWriteModel
  // writes the model into both folders.
  saveLocBox1 = new QCheckBox(modelFileTab);
  saveLocBox1->setObjectName(QStringLiteral("saveLocBox1"));
  saveLocBox1->setFont(SizedFont(14));
  grid->addWidget(saveLocBox1, 2, 1, 1, 2);
  saveLocBox2 = new QCheckBox(modelFileTab);
  saveLocBox2->setObjectName(QStringLiteral("saveLocBox2"));
  saveLocBox2->setFont(SizedFont(14));
  grid->addWidget(saveLocBox2, 3, 1, 1, 2);
  fileLayout->addLayout(grid);
  spiceModelText = new QPlainTextEdit(modelFileTab);
  spiceModelText->setObjectName(QStringLiteral("spiceModelText"));
  spiceModelText->setFont(SizedFont(12));
  fileLayout->addWidget(spiceModelText);
  modelTabWidget->addTab(modelFileTab, QString());

  mappingTab = new QWidget();
  mappingTab->setObjectName(QStringLiteral("mappingTab"));
  auto* mapLayout = new QVBoxLayout(mappingTab);
  label_3 = new QLabel(mappingTab);
  label_3->setObjectName(QStringLiteral("label_3"));
  label_3->setFont(SizedFont(14));
  mapLayout->addWidget(label_3);
  partReference = new QLineEdit(mappingTab);
  partReference->setObjectName(QStringLiteral("partReference"));
  partReference->setReadOnly(true);
  mapLayout->addWidget(partReference);
  mapTable = new QTableView(mappingTab);
  mapTable->setObjectName(QStringLiteral("mapTable"));
  mapLayout->addWidget(mapTable);
  spiceModelText2 = new QPlainTextEdit(mappingTab);
  spiceModelText2->setObjectName(QStringLiteral("spiceModelText2"));
  spiceModelText2->setFont(SizedFont(12));
  spiceModelText2->setBackgroundVisible(false);
  mapLayout->addWidget(spiceModelText2);
  modelTabWidget->addTab(mappingTab, QString());
  verticalLayout->addWidget(modelTabWidget);

  auto* buttons = new QHBoxLayout();
  buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  okBtn = new QPushButton(widget);
  okBtn->setObjectName(QStringLiteral("okBtn"));
  okBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  okBtn->setIconSize(QSize(16, 10));
  okBtn->setDefault(true);
  buttons->addWidget(okBtn);
  verticalLayout->addLayout(buttons);
  gridLayout->addWidget(widget, 0, 0);

  // Has to come after both tabs and the three drop-down entries exist, because their texts are set
  // by index.
  retranslateUi(form);
  modelTabWidget->setCurrentIndex(0);
  modelTypeDrop->setCurrentIndex(0);
}

// Besides the labels this resets both model editors to the template, so a call after Init has
// filled them would discard the model text shown.
void Ui::cAddSpiceModelDialog::retranslateUi(QWidget* form)
{
  using AddSpiceModel::FormText;
  form->setWindowTitle(FormText("Map To Model"));
  label_4->setText(FormText("Model type"));
  modelTypeDrop->setItemText(0, FormText("Subcircuit"));
  modelTypeDrop->setItemText(1, FormText("Model Card"));
  modelTypeDrop->setItemText(2, FormText("Intrinsic Device / No Model"));
  modelNameLbl->setText(FormText("Model name"));
  loadModelBtn->setText(FormText("Load Model ... "));
  saveInLbl->setText(FormText("Save in"));
  saveLocBox1->setText(FormText("/models/ directory (available to all projects)"));
  saveLocBox2->setText(FormText("Current directory (available to this project only)"));
  spiceModelText->setPlainText(QLatin1String(SpiceModelTemplate));
  label_3->setText(FormText("Part reference"));
  spiceModelText2->setPlainText(QLatin1String(SpiceModelTemplate));
  modelTabWidget->setTabText(0, FormText("Load Model"));
  modelTabWidget->setTabText(1, FormText("Map Pins"));
  okBtn->setText(FormText("OK"));
}

// ---------------------------------------------------------------------------------
// The command.

cCmdAddSpiceModel::cCmdAddSpiceModel() = default;

// The dialog keeps a raw pointer back to this command, so it must not outlive it. Its destructor
// clears the dialog field while the command's members are still alive.
cCmdAddSpiceModel::~cCmdAddSpiceModel()
{
  delete dialog.data();
}

cCommand::eCommandState cCmdAddSpiceModel::Start()
{
  SetPrompt(TR("Select a part to map a SPICE model to"));
  // Ends the command before anything can be picked, since a mapping could not be stored in a
  // read-only document.
  if (SpicePicking::RefuseReadOnlyDocument(*this))
    return csFinished;
  return csContinue;
}

// Three outcomes besides a hit: a pending object keeps the command waiting for a further click,
// nothing at all under the cursor is an error with a message, and a picked object that is no
// instance is an error without one.
cCommand::eCommandState cCmdAddSpiceModel::Click(int32_t x, int32_t y, uint32_t flags)
{
  Q_UNUSED(flags);
  oAny* pending = nullptr;
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, AddSpiceModel::InstancePick, false, &pending);
  if (!picked && pending)
    return csContinue;
  if (!picked) {
    ShowError(TR("You must select a part to attach a SPICE model."));
    return csError;
  }
  instance = picked->ToInstance();
  if (!instance)
    return csError;
  return ChooseObject(editorWindow, instance);
}

cCommand::eCommandState cCmdAddSpiceModel::WordParameter(const QString& text)
{
  // The lookup reports through this variable what the command should do when it finds no instance;
  // csError is the value if it leaves the variable alone.
  eCommandState state = csError;
  instance = SpicePicking::FindNamedInstance(*this, text, state);
  if (!instance)
    return state;
  return ChooseObject(editorWindow, instance);
}

// Fixes the target for the whole dialog. An instance selects part mode, with part non-null from
// here on; a gate selects library mode, with deviceSet non-null. The dialog relies on this and
// dereferences the one or the other without a test of its own.
cCommand::eCommandState cCmdAddSpiceModel::ChooseObject(cEditorWindow* editor, oAny* object)
{
  // Set afresh for each target; a failed SaveModel clears it, and AfterParameters then gives up.
  goOn = true;
  window = editor ? editor : editorWindow;
  oDrawing* drawing = window ? window->GetDrawing() : GetDrawing();
  if (!drawing || !object)
    return csError;
  if (oInstance* placed = object->ToInstance()) {
    libraryMode = false;
    deviceSet = nullptr;
    instance = placed;
    part = instance->GetPart();
    device = part ? part->GetDevice() : nullptr;
    if (!part)
      return csError;
    // EnsureSpicePrefix runs inside an undo step so that a change it makes to the part can be
    // undone. The conditions short-circuit: a part with its own mapping, or one whose device set
    // has a complete mapping, qualifies without its prefix being looked at.
    BeginUndoStep();
    const oDeviceSet* set = part->GetDeviceSet();
    const bool qualifies = part->HasOwnSpicePinMapping() || (set && set->HasCompleteSpiceMapping()) ||
                           (part->EnsureSpicePrefix(true) && part->CheckSpicePrefix());
    EndUndoStep();
    if (!qualifies)
      return csError;
  } else {
    if (!object->ToGate())
      return csError;
    deviceSet = drawing->GetCurrentDeviceSet();
    libraryMode = deviceSet != nullptr;
    instance = nullptr;
    part = nullptr;
    // A gate outside a device set being edited has nothing to take the mapping.
    if (!libraryMode)
      return csError;
  }
  OpenDialog();
  return csContinue;
}

// An earlier dialog is deleted first, so at most one belongs to the command. Init must precede the
// last call, which depends on the model kind that Init selects and on the OK button being
// connected.
void cCmdAddSpiceModel::OpenDialog()
{
  delete dialog.data();
  dialog = new cCmdAddSpiceModelDialog(this, window);
  dialog->Init();
  dialog->ShowAndConfirmIntrinsic();
}

cCommand::eCommandState cCmdAddSpiceModel::AfterParameters()
{
  if (!dialog)
    return csContinue;
  dialog->show();
  // AttachModel opens its own step within this one, so its undo mark finds a step already
  // recording. Each way out below has to close this step again.
  BeginUndoStep();
  // Can already be false here: for an intrinsic device the OK button was pressed by code when the
  // dialog opened, and a failure in SaveModel clears the flag.
  if (!goOn) {
    EndUndoStep();
    dialog->close();
    return csError;
  }
  // A window shown without modality stays so while it is visible.
  dialog->hide();
  const bool accepted = dialog->Execute(QPoint(-1, -1));
  EndUndoStep();
  return accepted ? csFinished : csError;
}

// Prefers the drawing of the chosen window and falls back to the command's own. EndUndoStep
// resolves it the same way, so that a pair of calls reaches the same log.
void cCmdAddSpiceModel::BeginUndoStep()
{
  oDrawing* drawing = window ? window->GetDrawing() : GetDrawing();
  if (drawing)
    drawing->BeginUndoStep(GetCommandLine(QString()));
}

void cCmdAddSpiceModel::EndUndoStep()
{
  oDrawing* drawing = window ? window->GetDrawing() : GetDrawing();
  if (drawing)
    drawing->EndUndoStep();
}

// In library mode the answer comes from the mapping passed in, in part mode from the part itself,
// so for a part it has to be asked after the new mapping is set. A digital source needs the prefix
// X in either case: "x" passes, while "V" or an empty prefix is reported.
bool cCmdAddSpiceModel::HasMisprefixedDigitalSource(const std::shared_ptr<oSpicePinMapping>& mapping) const
{
  bool digital = false;
  QString prefix;
  if (libraryMode) {
    digital = mapping && IsDigitalSourceModelText(mapping->GetModelText());
    prefix = mapping ? mapping->GetSpicePrefix() : QString();
  } else if (part) {
    digital = part->IsDigitalSourceModel();
    prefix = part->GetSpicePrefix();
  }
  return digital && prefix.compare(QLatin1String("X"), Qt::CaseInsensitive) != 0;
}

// Copies this part's SPICE attributes and pin mapping to the parts of the given instances, all or
// nothing. Returns false, with the recorded changes taken back, as soon as a sheet refuses one of
// them. A mapping that is not device-wide is not spread at all.
bool cCmdAddSpiceModel::SpreadMapping(const QSet<oInstance*>& instances)
{
  using namespace AddSpiceModel;
  if (!part)
    return false;
  const std::shared_ptr<oSpicePinMapping> source = part->GetSpicePinMapping();
  if (!source || !source->IsDeviceWide())
    return false;
  QStringList values;
  for (const char* name : SpiceAttributes)
    values << part->GetAttribute(QLatin1String(name), false);
  oDrawing* drawing = window ? window->GetDrawing() : GetDrawing();
  if (!drawing)
    return false;
  // Sheets take the parts one by one; a fixed order makes a refusal repeatable.
  QList<oInstance*> ordered(instances.begin(), instances.end());
  // Sorts by part name. Instances with equal names, such as two gates of one part, fall back to
  // their addresses, which gives the comparison the strict order std::sort requires.
  std::sort(ordered.begin(), ordered.end(), [](const oInstance* a, const oInstance* b) {
    const QString nameA = a->GetPart() ? a->GetPart()->GetName() : QString();
    const QString nameB = b->GetPart() ? b->GetPart()->GetName() : QString();
    return nameA != nameB ? nameA < nameB : a < b;
  });
  const tUndoMark mark = MarkUndo(drawing);
  drawing->BeginUndoStep(GetCommandLine(QStringLiteral("SpreadMapping")));
  bool refused = false;
  for (oInstance* other : ordered) {
    oPart* target = other->GetPart();
    if (!target)
      continue;
    // An empty source value is skipped, so the target keeps whatever it has under that name.
    for (int i = 0; i < values.size(); ++i)
      if (!values.at(i).isEmpty())
        target->SetAttribute(QLatin1String(SpiceAttributes[i]), values.at(i));
    // Each target gets a mapping object of its own. Sharing the source through the pointer would
    // let a later edit of one part's mapping show up in the others.
    auto copy = std::make_shared<oSpicePinMapping>();
    copy->CopyFrom(source);
    target->SetSpicePinMapping(copy);
    other->UpdateSpiceFlags();
    // Connections are applied after the mapping and flags are set, so the owner judges the
    // instance in its new state. The first refusal ends the loop; the rollback waits until the
    // step is closed.
    if (oAny* owner = other->Parent(); owner && !owner->ApplyConnections(other)) {
      refused = true;
      break;
    }
  }
  drawing->EndUndoStep();
  if (refused) {
    UndoToMark(mark);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------
// The dialog.

cCmdAddSpiceModelDialog::cCmdAddSpiceModelDialog(cCmdAddSpiceModel* command, cEditorWindow* parent)
  : cDialog(parent, AddSpiceModel::FormText("Map To Model"), DialogNoCancel | DialogNoOk, false),
    command(command),
    editorWindow(parent)
{
  form.setupUi(this);
}

cCmdAddSpiceModelDialog::~cCmdAddSpiceModelDialog()
{
  // Another dialog may already be registered with the command; its pointer must then stay.
  if (command && command->dialog == this)
    command->dialog = nullptr;
}

// Expects the command's target to be set. The signals are connected before the kind is selected,
// because the selection itself has to trigger handleSelectionChanged, which hides the model fields
// for an intrinsic device. Index 0 is already current after setupUi and emits nothing, which fits
// since the fields start out visible.
void cCmdAddSpiceModelDialog::Init()
{
  connect(form.modelTypeDrop, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &cCmdAddSpiceModelDialog::handleSelectionChanged);
  connect(form.okBtn, &QPushButton::released, this, &cCmdAddSpiceModelDialog::CheckOk);
  connect(form.loadModelBtn, &QPushButton::released, this, &cCmdAddSpiceModelDialog::LoadModel);
  installEventFilter(this);

  form.partReference->setText(command->libraryMode || !command->part ? QString() : command->part->GetName());
  if (command->libraryMode) {
    const QList<oDevice*> devices = LibraryLists::Of<oDevice>(command->deviceSet->GetDevices());
    command->device = devices.isEmpty() ? nullptr : devices.first();
  }
  std::shared_ptr<oSpicePinMapping> mapping;
  QString prefix, name, extra, text;
  GetCurrentValues(mapping, prefix, name, extra, text);
  FillFields(mapping, name, text);
  form.modelTabWidget->setCurrentWidget(form.modelFileTab);
  const eSpiceModelKind kind =
    command->libraryMode
      ? SpiceKindForDeviceSet(prefix)
      : SpiceKindForPart(command->part->GetAttribute(QStringLiteral("SPICEPREFIX"), false),
                         command->part->RequiresSpiceModel());
  form.modelTypeDrop->setCurrentIndex(int(kind));
  // The kind follows from the prefix and the part, so the drop-down just displays it.
  form.modelTypeDrop->setEnabled(false);
  if (command->libraryMode) {
    for (QCheckBox* box : {form.saveLocBox1, form.saveLocBox2}) {
      box->setChecked(false);
      box->setEnabled(false);
    }
  }
}

// Gathers what is stored for the target. In library mode everything comes from the device set's
// mapping, and without a mapping the strings stay null; in part mode the prefix and extra text are
// read as attributes.
void cCmdAddSpiceModelDialog::GetCurrentValues(std::shared_ptr<oSpicePinMapping>& mapping, QString& prefix,
                                               QString& name, QString& extra, QString& text) const
{
  prefix = name = extra = text = QString();
  if (command->libraryMode) {
    mapping = command->deviceSet->GetSpicePinMapping();
    if (mapping) {
      prefix = mapping->GetSpicePrefix();
      name = mapping->GetModelName();
      text = mapping->GetModelText();
    }
    return;
  }
  const oPart* part = command->part;
  mapping = part->GetSpicePinMapping();
  extra = part->GetAttribute(QStringLiteral("SPICEEXTRA"), false);
  prefix = part->GetAttribute(QStringLiteral("SPICEPREFIX"), false);
  name = part->GetSpiceModelName();
  text = part->GetSpiceModel();
}

// Unlike GetCurrentValues, this falls back to the part's GetSpicePrefix when the attribute is
// empty, so the checks of kind and inputs also work for a part without a SPICEPREFIX attribute.
QString cCmdAddSpiceModelDialog::GetCurrentPrefix() const
{
  if (command->libraryMode) {
    const std::shared_ptr<oSpicePinMapping>& mapping = command->deviceSet->GetSpicePinMapping();
    return mapping ? mapping->GetSpicePrefix() : QString();
  }
  const QString prefix = command->part->GetAttribute(QStringLiteral("SPICEPREFIX"), false);
  return prefix.isEmpty() ? command->part->GetSpicePrefix() : prefix;
}

// Leaves the template in place where there is nothing to show. For a part whose mapping is not a
// user map the text passed in is used; otherwise the model file is searched by name and read from
// disk, because the file is then the source of the text.
void cCmdAddSpiceModelDialog::FillFields(const std::shared_ptr<oSpicePinMapping>& mapping, const QString& name,
                                         const QString& text)
{
  const auto setText = [this](const QString& model) {
    form.spiceModelText->setPlainText(model);
    form.spiceModelText2->setPlainText(model);
  };
  if (command->libraryMode) {
    form.modelName->setText(name);
    if (!text.isEmpty())
      setText(text);
    return;
  }
  if (name.isEmpty())
    return;
  form.modelName->setText(name);
  if (mapping && !mapping->IsUserMap()) {
    setText(text);
    return;
  }
  int place = 0;
  const QString path = oPart::FindSpiceModelFile(editorWindow ? editorWindow->GetDrawing() : nullptr, name, place);
  // Places 2 and 3 tick the box for the shared folder, any other value the box for the project
  // folder, so exactly one is ticked.
  const bool shared = place == 2 || place == 3;
  form.saveLocBox1->setChecked(shared);
  form.saveLocBox2->setChecked(!shared);
  if (!path.isEmpty() && QFileInfo(path).isFile())
    setText(AddSpiceModel::ReadWholeFile(path));
}

void cCmdAddSpiceModelDialog::ShowAndConfirmIntrinsic()
{
  show();
  // An intrinsic device has no model to load or save, so the first stage is confirmed at once and
  // the user lands on the pin table. click() emits released, the signal CheckOk is connected to,
  // and returns after that slot has run.
  if (GetModelKind() == eSpiceModelKind::Intrinsic)
    form.okBtn->click();
}

eSpiceModelKind cCmdAddSpiceModelDialog::GetModelKind() const
{
  // The index is clamped before the cast: -1, which a combo box reports when nothing is current,
  // becomes 0, and anything above 2 becomes 2.
  return eSpiceModelKind(std::max(0, std::min(2, form.modelTypeDrop->currentIndex())));
}

// Serves both as the slot of the drop-down, where the result is ignored, and as a check called by
// SaveModel, where false stops the save.
bool cCmdAddSpiceModelDialog::handleSelectionChanged(int index)
{
  const eSpiceModelKind kind = eSpiceModelKind(std::max(0, std::min(2, index)));
  const bool ok = CheckSpiceModelKind(kind, GetCurrentPrefix());
  const bool intrinsic = kind == eSpiceModelKind::Intrinsic;
  // These two labels are not translated.
  form.modelNameLbl->setText(intrinsic ? QString() : QStringLiteral("Model name"));
  form.saveInLbl->setText(intrinsic ? QString() : QStringLiteral("Save in"));
  for (QWidget* widget : std::initializer_list<QWidget*>{form.modelName, form.saveLocBox1, form.saveLocBox2,
                                                         form.spiceModelText, form.spiceModelText2,
                                                         form.loadModelBtn})
    widget->setVisible(!intrinsic);
  return ok;
}

// Fills the form from a file without storing anything; that waits for OK. Cancelling the file
// dialog returns an empty list and leaves the fields as they were.
void cCmdAddSpiceModelDialog::LoadModel()
{
  using namespace AddSpiceModel;
  oDrawing* drawing = editorWindow ? editorWindow->GetDrawing() : nullptr;
  FileDialogContext request;
  request.title = TR("Load Model");
  request.directory = drawing ? GetDirectoryPart(drawing->GetFilePath()) : QString();
  request.filters = Translate(DialogContext, "Model Files (*.mdl)");
  const QStringList files = request.Run();
  if (files.size() > 1) {
    ShowError(TR("Select one model file with extension *.mdl."));
  } else if (files.size() == 1) {
    const QString& file = files.first();
    const QString folder = GetDirectoryPart(file);
    // A file from the user's or the installation's model folder preselects the shared location,
    // one from elsewhere the project folder.
    const bool shared = SameFolder(folder, UserModelFolder()) || SameFolder(folder, InstallationModelFolder());
    form.saveLocBox1->setChecked(shared);
    form.saveLocBox2->setChecked(!shared);
    form.spiceModelText->document()->setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Spice Model"));
    form.spiceModelText2->document()->setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Spice Model"));
    const QString text = ReadWholeFile(file);
    form.spiceModelText->setPlainText(text);
    form.spiceModelText2->setPlainText(text);
    QString name = GetFileNamePart(file).trimmed();
    // Four characters is the length of ".mdl", the extension the file filter offers.
    name.chop(4);
    form.modelName->setText(name);
  }
  ShowAndConfirmIntrinsic();
}

// One button drives both stages, told apart by the current tab. On the file tab it saves the
// model, which switches to the pin tab on success; on the pin tab it attaches the mapping and
// closes the dialog.
bool cCmdAddSpiceModelDialog::CheckOk()
{
  if (form.modelTabWidget->currentWidget() == form.mappingTab)
    return AttachModel();
  const bool saved = SaveModel();
  if (!saved)
    command->goOn = false;
  return saved;
}

bool cCmdAddSpiceModelDialog::SaveModel()
{
  // Cleared first, so that a failed attempt also withdraws an earlier acceptance and AttachModel
  // refuses until a save succeeds.
  modelAccepted = false;
  if (!handleSelectionChanged(form.modelTypeDrop->currentIndex()))
    return false;
  const oDeviceSet* partSet = command->part ? command->part->GetDeviceSet() : nullptr;
  // Decides whether BuildPinTable may preselect inputs from a stored mapping or starts from
  // defaults.
  const bool complete = command->libraryMode
                          ? command->deviceSet->HasCompleteSpiceMapping()
                          : command->part->HasOwnSpicePinMapping() || (partSet && partSet->HasCompleteSpiceMapping());
  const eSpiceModelKind kind = GetModelKind();
  if (kind != eSpiceModelKind::Intrinsic) {
    QStringList paths;
    if (!VerifyAndWriteModel(paths))
      return false;
    if (command->libraryMode) {
      // The library keeps the text itself; the file served its check only.
      for (const QString& path : paths)
        QFile::remove(path);
      ShowMessage(mkInfo | mbOk, TR("File verified and saved to library."));
    } else {
      int saved = 0;
      for (const QString& path : paths) {
        // Drops ".tmp": "amp.mdl.tmp" becomes "amp.mdl". The model reaches its final name after
        // the text has passed its check, so a rejected text never replaces an existing file.
        const QString target = path.left(path.size() - 4);
        if (QFileInfo::exists(target)) {
          if (ShowMessage(mkWarning | mbYes | mbNo,
                          TR("A model file with the same name was found in %1, overwrite?").arg(GetDirectoryPart(target))) ==
              mbNo) {
            QFile::remove(path);
            continue;
          }
          // QFile::rename does not overwrite, so the old file has to go first.
          QFile::remove(target);
        }
        if (QFile::rename(path, target)) {
          ShowMessage(mkInfo | mbOk, TR("File verified and saved to: ") + target);
          ++saved;
        } else {
          QFile::remove(path);
          ShowError(TR("There was an error saving the model."));
        }
      }
      // With two locations chosen one stored file is enough to go on. Declining to overwrite
      // counts as not stored, so declining the sole location stops here and the user stays on the
      // file tab.
      if (saved == 0)
        return false;
    }
  }
  if (!BuildPinTable(complete))
    return false;
  form.modelTabWidget->setCurrentWidget(form.mappingTab);
  modelAccepted = true;
  return true;
}

// Writes the text to a temporary file in each chosen folder, checks it, and returns the file paths
// in the parameter. SaveModel then renames or removes them.
bool cCmdAddSpiceModelDialog::VerifyAndWriteModel(QStringList& paths)
{
  using namespace AddSpiceModel;
  QString name;
  if (!CheckSpiceModelName(form.modelName->text(), name))
    return false;
  form.modelName->setText(name);
  // The pin table takes its inputs from the second editor, so the text about to be checked has to
  // be copied there first.
  form.spiceModelText2->setPlainText(form.spiceModelText->toPlainText());
  const QString userFolder = UserModelFolder();
  oDrawing* drawing = editorWindow ? editorWindow->GetDrawing() : nullptr;
  const QString drawingFolder = drawing ? GetDirectoryPart(drawing->GetFilePath()) : QString();
  QStringList folders;
  paths.clear();
  // Without a user folder the drawing's folder is the one choice, whatever the boxes say. In
  // library mode the boxes are disabled and the user folder holds the temporary file.
  if (userFolder.isEmpty()) {
    folders << drawingFolder;
  } else if (command->libraryMode) {
    folders << userFolder;
  } else {
    if (!form.saveLocBox1->isChecked() && !form.saveLocBox2->isChecked()) {
      ShowError(TR("You must choose a location to save the model."));
      return false;
    }
    if (form.saveLocBox1->isChecked())
      folders << userFolder;
    if (form.saveLocBox2->isChecked())
      folders << drawingFolder;
  }
  const QString text = PrepareSpiceModelText(form.spiceModelText->toPlainText());
  for (const QString& folder : folders) {
    // A drawing that was never saved has no folder to write beside.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
      ShowError(TR("There was an error saving the model."));
      return false;
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".mdl.tmp");
    cFile file(path, "wt");
    const bool written = file.stream && file.WriteText(text);
    // Close is tested as well as the write, because buffered output may fail as late as the flush
    // on closing.
    if (file.Close() != 0 || !written) {
      QFile::remove(path);
      return false;
    }
    paths << path;
    // A rejected text removes the temporary files of all folders handled so far and empties the
    // list, so the caller has nothing left to rename.
    if (!CheckSpiceModelText(GetModelKind(), text)) {
      for (const QString& written : paths)
        QFile::remove(written);
      paths.clear();
      return false;
    }
  }
  return true;
}

QStringList cCmdAddSpiceModelDialog::GetModelInputs() const
{
  // The scope operator selects the free function; without it the name would find this member,
  // which takes no arguments. Uses pinCount, so BuildPinTable sets that first.
  return ::GetModelInputs(GetModelKind(), form.spiceModelText2->toPlainText(), GetCurrentPrefix(), command->pinCount);
}

// Fills one row per entry of pinRows, each with a combo box of model inputs in the third column.
// AttachModel later reads the boxes by the same row numbers, so pinRows and the table have to be
// rebuilt together.
bool cCmdAddSpiceModelDialog::BuildPinTable(bool completeMappingApplies)
{
  const oDeviceSet* set = command->libraryMode ? command->deviceSet
                                               : (command->part ? command->part->GetDeviceSet() : nullptr);
  if (!set)
    return false;
  pinRows = SpicePinRows(set);
  command->pinCount = pinRows.size();
  std::shared_ptr<oSpicePinMapping> stored;
  if (completeMappingApplies)
    stored = command->libraryMode ? set->GetCompleteSpicePinMapping() : command->part->GetSpicePinMapping();
  const QStringList inputs = GetModelInputs();
  QList<int> chosen;
  if (!AssignDefaultModelInputs(pinRows, inputs, stored.get(), LibraryLists::Of<oGate>(set->GetGates()).size(),
                                chosen))
    return false;
  auto* model = new QStandardItemModel(pinRows.size(), 3, this);
  model->setHorizontalHeaderLabels(
    {QStringLiteral("Gate"), QStringLiteral("Symbol Pin"), QStringLiteral("Model Input")});
  // The view switches to the new model before the old one is deleted, so it never refers to a
  // deleted model.
  form.mapTable->setModel(model);
  delete pinTableModel;
  pinTableModel = model;
  for (int row = 0; row < pinRows.size(); ++row) {
    model->setItem(row, 0, new QStandardItem(pinRows.at(row).gate));
    model->setItem(row, 1, new QStandardItem(pinRows.at(row).pin));
    auto* inputBox = new QComboBox();
    inputBox->addItems(inputs);
    // value() gives 0 for a row without an entry in chosen, which selects the first input.
    inputBox->setCurrentIndex(chosen.value(row));
    // The view takes ownership of the box. It is tied to an index of the current model, so this
    // has to follow setModel.
    form.mapTable->setIndexWidget(model->index(row, 2), inputBox);
  }
  form.mapTable->resizeColumnsToContents();
  form.mapTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  form.mapTable->horizontalHeader()->setStretchLastSection(true);
  form.mapTable->show();
  return true;
}

bool cCmdAddSpiceModelDialog::AttachModel()
{
  using namespace AddSpiceModel;
  // The user can switch to the pin tab by hand without saving, in which case no table has been
  // built for the model. The guard sends them back.
  if (!modelAccepted) {
    ShowError(TR("Choose a model"));
    form.modelTabWidget->setCurrentWidget(form.modelFileTab);
    return false;
  }
  QStringList chosen;
  for (int row = 0; row < pinRows.size(); ++row) {
    const auto* inputBox = qobject_cast<QComboBox*>(form.mapTable->indexWidget(pinTableModel->index(row, 2)));
    chosen << (inputBox ? inputBox->currentText() : QString());
  }
  const bool library = command->libraryMode;
  oPart* part = command->part;
  oDeviceSet* set = command->deviceSet;
  const QString previousPrefix =
    library && set->GetSpicePinMapping() ? set->GetSpicePinMapping()->GetSpicePrefix() : QString();
  // The whole map is built and checked before anything changes, so that a refused map
  // leaves the design as it was.
  const std::shared_ptr<oSpicePinMapping> mapping =
    BuildSpicePinMapping(pinRows, chosen, library, part ? part->RequiresSpiceModel() : true, previousPrefix,
                         form.modelName->text().trimmed(), form.spiceModelText->toPlainText());
  if (!mapping)
    return false;
  oDrawing* drawing = editorWindow ? editorWindow->GetDrawing() : nullptr;
  // Taken before the step opens, so that a refusal below can remove exactly what this step
  // records.
  const tUndoMark mark = MarkUndo(drawing);
  command->BeginUndoStep();
  bool refused = false;
  bool offer = false;
  if (library) {
    // A device without a package gets the attribute once for each of its technologies.
    for (oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices()))
      if (!device->GetPackage())
        for (const QString& technology : device->GetTechnologies())
          device->SetAttribute(technology, QStringLiteral("_EXTERNAL_"), QStringLiteral(""), oDevice::amConstant);
    set->SetSpicePinMapping(mapping);
  } else {
    const QString name = form.modelName->text().trimmed();
    if (GetModelKind() == eSpiceModelKind::Intrinsic) {
      // Tests for null rather than empty, so an attribute that exists with an empty value is
      // deleted too.
      if (!part->GetAttribute(QStringLiteral("SPICEMODEL"), true).isNull())
        part->DeleteAttribute(QStringLiteral("SPICEMODEL"));
    } else if (!name.isEmpty()) {
      part->SetAttribute(QStringLiteral("SPICEMODEL"), name);
    }
    // Clearing the field cannot affect the mapping, which was built from the name above.
    if (IsIntrinsicSpicePrefix(part->GetAttribute(QStringLiteral("SPICEPREFIX"), false)))
      form.modelName->clear();
    part->SetSpicePinMapping(mapping);
    if (oInstance* instance = command->instance) {
      instance->UpdateSpiceFlags();
      if (oAny* owner = instance->Parent(); owner && !owner->ApplyConnections(instance))
        refused = true;
    }
    offer = !refused && mapping->IsDeviceWide();
  }
  command->EndUndoStep();
  // The rollback has to follow EndUndoStep, since UndoToMark expects this step to be closed. The
  // flags are then recomputed, to match the restored mapping.
  if (refused) {
    UndoToMark(mark);
    RefreshSpiceFlags();
    return false;
  }
  // Asked after the change because for a part the answer depends on the attributes and mapping
  // just set; a mismatch takes the whole change back.
  if (command->HasMisprefixedDigitalSource(mapping)) {
    ShowError(DigitalSourcePrefixMessage());
    UndoToMark(mark);
    RefreshSpiceFlags();
    return false;
  }
  if (!library) {
    // Runs after this part's own step is closed. SpreadMapping keeps its own mark, so if it is
    // refused the other parts are restored while this part keeps its new mapping.
    OfferSpreadMapping(offer);
    RefreshSpiceFlags();
  }
  done(1);
  return true;
}

void cCmdAddSpiceModelDialog::OfferSpreadMapping(bool offer)
{
  if (!offer)
    return;
  QSet<oInstance*> instances;
  if (CollectSameDeviceInstances(instances) < 1)
    return;
  if (ShowMessage(mkWarning | mbYes | mbNo,
                  TR("Model mapping was successful for this part.  Optionally, it can now be applied to all parts in "
                     "the design coming from the same library device (if any). This is recommended when mapping "
                     "passive devices for example, so that all (same device) parts are mapped in one step. \n\nDo "
                     "you want to apply this mapping across all similar parts?")) != mbYes)
    return;
  if (!command->SpreadMapping(instances))
    ShowError(TR("There was an error while trying to apply the model onto other parts, and that operation has been "
                 "cancelled and changes to other parts has been undone."));
}

// Adds instances of other parts with the same device, from all sheets of the schematic, and
// returns how many. With R1, R2 and R3 of one device and R1 mapped, the result is 2 if each is
// placed once; a part with two placed gates counts twice. Further gates of the mapped part itself
// are left out.
int cCmdAddSpiceModelDialog::CollectSameDeviceInstances(QSet<oInstance*>& instances) const
{
  const oPart* part = command->part;
  oDrawing* drawing = editorWindow ? editorWindow->GetDrawing() : nullptr;
  if (!part || !drawing)
    return 0;
  const oSheet* current = drawing->GetCurrentSheet();
  // Without a current sheet the one holding the chosen instance leads to the schematic.
  if (!current && command->instance && command->instance->Parent())
    current = command->instance->Parent()->ToSheet();
  const oSchematicBase* owner = current && current->Parent() ? current->Parent()->ToSchematicBase() : nullptr;
  if (!owner)
    return 0;
  int found = 0;
  for (cObjectListIterator sheets(const_cast<cObjectList&>(owner->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetInstances()); oAny* object = it.Current(); it.Next()) {
      oInstance* other = object->ToInstance();
      const oPart* otherPart = other ? other->GetPart() : nullptr;
      if (otherPart && otherPart != part && otherPart->GetDevice() == part->GetDevice()) {
        instances.insert(other);
        ++found;
      }
    }
  return found;
}

// Recomputes the flags of every instance on every sheet, since a spread or a rollback touches more
// than the chosen one. Does nothing when the drawing's root is not a schematic.
void cCmdAddSpiceModelDialog::RefreshSpiceFlags()
{
  oDrawing* drawing = editorWindow ? editorWindow->GetDrawing() : nullptr;
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  const oSchematicBase* schematic = root ? root->ToSchematicBase() : nullptr;
  if (!schematic)
    return;
  for (cObjectListIterator sheets(const_cast<cObjectList&>(schematic->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetInstances()); oAny* object = it.Current(); it.Next())
      if (oInstance* placed = object->ToInstance())
        placed->UpdateSpiceFlags();
}

// The dialog filters its own events. A key press that reaches it, including one a child widget
// passed on, ends here: Escape closes with result 0 and other keys are swallowed, so QDialog's
// handling of Return, which would press the default button, does not see them.
bool cCmdAddSpiceModelDialog::eventFilter(QObject* object, QEvent* event)
{
  if (object == this && event->type() == QEvent::KeyPress) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      done(0);
    return true;
  }
  return cDialog::eventFilter(object, event);
}

/*
 * Lets the user fill a table of times and pin levels for a digital source and saves it as a text
 * file beside the schematic. A click or a typed name leads to CheckSource, which refuses
 * unsuitable parts and then drives the dialog in a fixed order: Init, Execute, Apply,
 * WriteSourceFile. Apply must come before WriteSourceFile, because it stores the file name in the
 * part attribute from which the writer reads it back. Loading, CSV import and writing share one
 * table model, with the time in the first column and the pins after it.
 */
#include "commands/d_digitalsourcesetup.h"

#include "commands/spicepicking.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "texttools.h"

#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace DigitalSourceSetup {

constexpr int InstancePick = 116;
const char* const FormContext = "cDigitalSourceSetup";
// Parts keep the name of their data file under this key, so a changed key would cut existing
// designs off from their files.
const char* const DataFileAttribute = "KELVO_DIGITAL_SOURCE_FILE";

QString FormText(const char* text)
{
  return Translate(FormContext, text);
}

// A file that can't be opened gives a null string, which CheckCsv then reports like an empty file.
QString ReadWholeText(const QString& path)
{
  cFile file(path, "r");
  if (!file.stream)
    return QString();
  const QString text = file.ReadText();
  file.Close();
  return text;
}

bool WriteWholeText(const QString& path, const QString& text)
{
  cFile file(path, "wt");
  const bool written = file.WriteText(text);
  // Close stands first so that it runs even after a failed write; an error on closing counts as a
  // failure too.
  return file.Close() == feNone && written;
}

// A model name becomes part of file names beside the schematic.
bool IsUsableModelName(const QString& name)
{
  // The empty test is needed on its own: with the ending added, an empty name would become ".mdl"
  // and pass as a plain name.
  return !name.isEmpty() && IsPlainDataFileName(name + QStringLiteral(".mdl"));
}

} // namespace DigitalSourceSetup

// Accepts dsrc_1.dsource.txt and refuses sub/a.txt; both kinds of slash count on every platform.
// The two dot names hold no separator and need their own test.
bool IsPlainDataFileName(const QString& name)
{
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

// ---------------------------------------------------------------------------------
// The command.

cCmdDigitalSourceSetup::cCmdDigitalSourceSetup() = default;

// The dialog outlives CheckSource, so that GetDialog can still reach it, and goes here. If its
// parent window was destroyed first, the QPointer is already null and the delete does nothing.
cCmdDigitalSourceSetup::~cCmdDigitalSourceSetup()
{
  delete dialog.data();
}

cCommand::eCommandState cCmdDigitalSourceSetup::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentSheet()) {
    Error(TR("Digital Source Setup command can only be used in a schematic!"));
    return csFinished;
  }
  if (SpicePicking::RefuseReadOnlyDocument(*this))
    return csFinished;
  return csContinue;
}

cCommand::eCommandState cCmdDigitalSourceSetup::Click(int32_t x, int32_t y, uint32_t flags)
{
  Q_UNUSED(flags);
  oAny* pending = nullptr;
  oAny* picked =
    PickObject(x, y, cLayerSet(), cLayerSet(), 0, DigitalSourceSetup::InstancePick, false, &pending);
  oInstance* placed = picked ? picked->ToInstance() : nullptr;
  // An empty spot or another kind of object keeps the command waiting for the next click.
  if (!placed)
    return csContinue;
  return CheckSource(placed);
}

cCommand::eCommandState cCmdDigitalSourceSetup::WordParameter(const QString& text)
{
  eCommandState state = csError;
  oInstance* placed = SpicePicking::FindNamedInstance(*this, text, state);
  return placed ? CheckSource(placed) : state;
}

// Any gate of the part will do, because the dialog shows the pins of all its gates. A refusal or a
// dialog left without Save Setup returns csError with the part unchanged.
cCommand::eCommandState cCmdDigitalSourceSetup::CheckSource(oInstance* picked)
{
  oPart* part = picked ? picked->GetPart() : nullptr;
  oDrawing* drawing = GetDrawing();
  if (!part || !drawing)
    return csError;
  const oDeviceSet* set = part->GetDeviceSet();
  // The part's own mapping or a complete one in its device set is enough; a part without a device
  // set needs its own.
  if (!part->HasOwnSpicePinMapping() && !(set && set->HasCompleteSpiceMapping())) {
    ShowError(TR("This part is not mapped to a SPICE model.  Please use a preconfigured part from a library, or make "
                 "sure to map a digital source SPICE model first."));
    return csError;
  }
  // SPICE uses X for subcircuit instances, so a digital source model under another prefix is
  // refused as well.
  if (part->GetSpicePrefix() != QLatin1String("X") || !part->IsDigitalSourceModel()) {
    ShowError(TR("This part is not mapped to a digital source SPICE model.  Please use a preconfigured part from a "
                 "library, or make sure to map a digital source SPICE model first and set prefix to X. Example "
                 "digital source models are shipped with kelvo under the spice examples directory."));
    return csError;
  }
  delete dialog.data();
  QWidget* parent = editorWindow ? static_cast<QWidget*>(editorWindow) : nullptr;
  dialog = new cCmdDigitalSourceSetupDialog(this, parent, drawing, picked);
  dialog->Init();
  if (!dialog->Execute(QPoint(-1, -1)))
    return csError;
  if (!dialog->Apply())
    return csError;
  dialog->WriteSourceFile();
  return csFinished;
}

// ---------------------------------------------------------------------------------
// The form.

void Ui::cDigitalSourceSetup::setupUi(QWidget* form)
{
  using DigitalSourceSetup::FormText;
  form->setObjectName(QStringLiteral("cDigitalSourceSetup"));
  form->resize(794, 342);
  auto* layout = new QVBoxLayout(form);
  heading = new QLabel(FormText("Digital Source Setup"), form);
  QFont font = heading->font();
  font.setPointSize(14);
  heading->setFont(font);
  layout->addWidget(heading);
  inputTable = new QTableView(form);
  inputTable->setObjectName(QStringLiteral("inputTable"));
  layout->addWidget(inputTable);
  auto* row = new QHBoxLayout();
  note = new QLabel(FormText("For *.csv file use comma-seperated values on each line matching the columns here"), form);
  note->setWordWrap(true);
  row->addWidget(note, 1);
  loadCsvBtn = new QPushButton(FormText("Load .CSV"), form);
  loadCsvBtn->setObjectName(QStringLiteral("loadCsvBtn"));
  // In a dialog, a button with autoDefault takes over the Enter key while it has the focus. Turned
  // off here, so that Enter stays with Save Setup.
  loadCsvBtn->setAutoDefault(false);
  row->addWidget(loadCsvBtn);
  setValueBtn = new QPushButton(FormText("Save Setup"), form);
  setValueBtn->setObjectName(QStringLiteral("setValueBtn"));
  setValueBtn->setDefault(true);
  row->addWidget(setValueBtn);
  layout->addLayout(row);
}

// ---------------------------------------------------------------------------------
// The dialog.

cCmdDigitalSourceSetupDialog::cCmdDigitalSourceSetupDialog(cCmdDigitalSourceSetup* command, QWidget* parent,
                                                           oDrawing* drawing, oInstance* instance)
  : cDialog(parent, DigitalSourceSetup::FormText("Digital Source Setup"), DialogNoCancel | DialogNoOk, false),
    command(command),
    drawing(drawing),
    instance(instance),
    part(instance ? instance->GetPart() : nullptr)
{
  // Builds only the controls. The model is null until Init has run, so Init must come before any
  // method that reads or fills the table.
  form.setupUi(this);
}

QString cCmdDigitalSourceSetupDialog::GetFolder() const
{
  return drawing ? GetDirectoryPart(drawing->GetFilePath()) : QString();
}

// A stored name that is not plain comes back empty and is treated like no name: LoadSourceFile
// loads nothing and Apply reserves a new file.
QString cCmdDigitalSourceSetupDialog::DataFileAttribute() const
{
  const QString name =
    part ? part->GetAttribute(QLatin1String(DigitalSourceSetup::DataFileAttribute), false) : QString();
  return IsPlainDataFileName(name) ? name : QString();
}

// Fixes the column order. The data file holds values without pin names, so another order here
// would show files already saved under the wrong pins.
void cCmdDigitalSourceSetupDialog::Init()
{
  // Every gate's pins get columns, gate after gate, so a part of several gates is set up
  // whole.
  const oDeviceSet* set = part ? part->GetDeviceSet() : nullptr;
  const QHash<const oAny*, oInstance*> placed = part ? part->GetInstancesByGate() : QHash<const oAny*, oInstance*>();
  if (set)
    for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* object = it.Current(); it.Next()) {
      const oGate* gate = object->ToGate();
      const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
      if (!symbol)
        continue;
      // The picked instance serves for its own gate; the others are looked up, and an unplaced
      // gate yields null. The null is stored too, so that both lists keep the same length and
      // share an index.
      const oInstance* gateInstance = instance && instance->GetGate() == gate ? instance : placed.value(gate);
      for (const oPin* pin : symbol->GetPins()) {
        pins << pin;
        pinInstances << gateInstance;
      }
    }
  // The time column comes first: gates with 3 and 2 pins give 1 + 5 = 6 columns.
  columnCount = 1 + pins.size();

  model = new QStandardItemModel(RowCount, columnCount, this);
  form.inputTable->setModel(model);
  QStringList headers{QStringLiteral("Time")};
  const oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  for (int i = 0; i < pins.size(); ++i) {
    const oSegment* segment = sheet && pinInstances[i] ? sheet->FindSegmentOfPinRef(pinInstances[i], pins[i]) : nullptr;
    const oAny* net = segment ? segment->Parent() : nullptr;
    // Shows the net found on the current sheet, or the pin's own name for an unplaced gate or an
    // unconnected pin.
    headers << (net ? net->GetName() : pins[i]->GetName());
  }
  model->setHorizontalHeaderLabels(headers);
  LoadSourceFile();
  connect(form.setValueBtn, &QPushButton::released, this, &cCmdDigitalSourceSetupDialog::OkBtn);
  connect(form.loadCsvBtn, &QPushButton::released, this, &cCmdDigitalSourceSetupDialog::LoadCsv);
  setMinimumSize(790, 340);
}

void cCmdDigitalSourceSetupDialog::LoadSourceFile()
{
  const QString name = DataFileAttribute();
  const QString folder = GetFolder();
  if (name.isEmpty() || folder.isEmpty())
    return;
  const QString path = folder + QLatin1Char('/') + name;
  if (!QFileInfo(path).isFile())
    return;
  const QStringList lines = DigitalSourceSetup::ReadWholeText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  int row = 0;
  for (const QString& line : lines) {
    if (row >= RowCount)
      break;
    // Lines starting with * are comments in SPICE files and take up no table row.
    if (line.startsWith(QLatin1Char('*')))
      continue;
    const QStringList fields = line.trimmed().split(QLatin1Char(' '));
    // Extra fields are ignored and missing ones leave their cells alone, as can happen when the
    // part's pins have changed since the file was written.
    for (int k = 0; k < fields.size() && k < columnCount; ++k) {
      QString field = fields[k];
      // Drops the ending that TableToText adds again: "1s" shows as 1, while "0r" keeps its r. A
      // time of 5us becomes 5u, the same value to SPICE.
      field.remove(QLatin1Char('s'), Qt::CaseInsensitive);
      model->setItem(row, k, new QStandardItem(field));
    }
    ++row;
  }
  setWindowTitle(DigitalSourceSetup::FormText("Digital Source Setup") + QStringLiteral(": ") + name);
}

// The first line must have the table's column count and each later non-empty line must match it.
// Two pins make three columns, so 0,1,0 is accepted and 0,1 refused. Blank lines at the start are
// trimmed away, so the reported number counts from the first line with content.
bool cCmdDigitalSourceSetupDialog::CheckCsv(const QString& text, QString& message) const
{
  if (text.isEmpty()) {
    message = TR("The file cannot be empty.  See help for DSOURCESETUP command for more information.");
    return false;
  }
  const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
  const int fields = lines.first().split(QLatin1Char(',')).size();
  if (fields != columnCount) {
    message = TR("All rows need to have %1 columns. See help for DSOURCESETUP command for more information.")
                .arg(columnCount);
    return false;
  }
  for (int i = 0; i < lines.size(); ++i)
    if (!lines[i].isEmpty() && lines[i].split(QLatin1Char(',')).size() != fields) {
      message = TR("The number of columns in line %1 does not match line 1. See help for DSOURCESETUP command for "
                   "more information.")
                  .arg(i + 1);
      return false;
    }
  return true;
}

// Takes the lines whose first field starts with a digit, so a heading such as Time,A,B is passed
// over.
void cCmdDigitalSourceSetupDialog::LoadCsvText(const QString& text)
{
  int row = 0;
  bool emptied = false;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty())
      continue;
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() != columnCount)
      break;
    const QString first = fields.first().trimmed();
    if (first.isEmpty() || !first.at(0).isDigit())
      continue;
    // The old table is cleared only when the first data row turns up, so a text without one
    // changes nothing. Setting a null item deletes the cell's old one.
    if (!emptied) {
      for (int r = 0; r < RowCount; ++r)
        for (int k = 0; k < columnCount; ++k)
          model->setItem(r, k, nullptr);
      emptied = true;
    }
    if (row >= RowCount)
      break;
    for (int k = 0; k < columnCount; ++k)
      model->setItem(row, k, new QStandardItem(fields[k]));
    ++row;
  }
}

void cCmdDigitalSourceSetupDialog::LoadCsv()
{
  const QString path = AskOneFile(DigitalSourceSetup::FormText("Load .CSV"), GetFolder(),
                                  QStringLiteral("CSV Files (*.csv)"), false);
  if (path.isEmpty())
    return;
  const QString text = DigitalSourceSetup::ReadWholeText(path);
  QString message;
  // The whole text is checked before the table is touched, so a refused file leaves the current
  // rows in place.
  if (!CheckCsv(text, message)) {
    ShowError(TR("The csv file is not in a proper format. %1").arg(message));
    return;
  }
  LoadCsvText(text);
}

// Turns a row of 10n, 1, an empty cell and 0z into "10n 1s 0s 0z".
QString cCmdDigitalSourceSetupDialog::TableToText() const
{
  QString text;
  for (int row = 0; row < RowCount; ++row) {
    QStringList cells;
    for (int k = 0; k < columnCount; ++k) {
      // Read through the index because a cell that was never filled has no item; it then gives an
      // empty string.
      QString cell = model->index(row, k).data(Qt::DisplayRole).toString().trimmed();
      // The first row without a time ends the data; rows below it are not written.
      if (k == 0 && cell.isEmpty())
        return text;
      // Gives a blank pin the level 0 and also guarantees that back() below has a character to
      // look at.
      if (cell.isEmpty())
        cell = QStringLiteral("0");
      if (k > 0 && !QStringLiteral("sSrRzZuU").contains(cell.back()))
        cell += QLatin1Char('s');
      cells << cell;
    }
    const QString line = cells.join(QLatin1Char(' ')).trimmed();
    if (!line.isEmpty())
      text += line + QLatin1Char('\n');
  }
  return text;
}

// Prepares the files and the mapping first and changes the part last, so a false return leaves the
// part as it was. Undo restores the attributes and the mapping but does not remove the files.
bool cCmdDigitalSourceSetupDialog::Apply()
{
  if (!part || !drawing)
    return false;
  const QString prefix = part->GetSpicePrefix();
  const QString modelName = part->GetSpiceModelName().trimmed().toUpper();
  // The model name names files beside the schematic: one that leads elsewhere is refused
  // before any file is made.
  if (!DigitalSourceSetup::IsUsableModelName(modelName)) {
    ShowError(TR("Invalid SPICE model name: '%1'").arg(modelName));
    return false;
  }
  // A fresh mapping, so that undo gives the part back the one it had, untouched.
  auto mapping = std::make_shared<oSpicePinMapping>();
  mapping->CopyFrom(part->GetOwnSpicePinMapping() ? part->GetOwnSpicePinMapping() : part->GetSpicePinMapping());

  const QString folder = GetFolder();
  const QString modelFile = folder + QLatin1Char('/') + modelName + QStringLiteral(".mdl");
  // An existing model file is left alone, so changes made to it by hand survive another setup.
  if (!QFileInfo::exists(modelFile)) {
    QString name, text;
    part->GetSpiceModelText(name, text);
    DigitalSourceSetup::WriteWholeText(modelFile, text);
  }
  mapping->SetFlags(true, false);
  mapping->SetModel(modelName, QString());
  mapping->SetSpicePrefix(prefix);

  QString fileName = DataFileAttribute();
  // A file the part already names is used again. If it has none or the file is gone, a free number
  // is sought: for the model DSRC with dsrc_1.dsource.txt present, the name becomes
  // dsrc_2.dsource.txt.
  if (fileName.isEmpty() || !QFileInfo(folder + QLatin1Char('/') + fileName).isFile()) {
    // The name is reserved in lower case, the form the attribute keeps, so that the
    // placeholder and every later write are one file where names differ by case.
    for (int n = 1;; ++n) {
      fileName = (modelName + QLatin1Char('_') + QString::number(n) + QStringLiteral(".DSOURCE.TXT")).toLower();
      if (!QFileInfo::exists(folder + QLatin1Char('/') + fileName))
        break;
    }
    // Created at once, so that the next search for a free number passes over this name.
    DigitalSourceSetup::WriteWholeText(folder + QLatin1Char('/') + fileName, QString());
  }

  drawing->BeginUndoStep(QStringLiteral("Digital Source Setup"));
  part->SetAttribute(QStringLiteral("SPICEMODEL"), modelName);
  part->SetAttribute(QStringLiteral("SPICEPREFIX"), prefix);
  part->SetAttribute(QLatin1String(DigitalSourceSetup::DataFileAttribute), GetFileNamePart(fileName).toLower());
  part->SetSpicePinMapping(mapping);
  drawing->EndUndoStep();
  return true;
}

// Returns false without a data file name, which is the case for a part never set up until Apply
// has run.
bool cCmdDigitalSourceSetupDialog::WriteSourceFile()
{
  const QString name = DataFileAttribute();
  if (name.isEmpty())
    return false;
  return DigitalSourceSetup::WriteWholeText(GetFolder() + QLatin1Char('/') + name, TableToText());
}

// Closes the dialog with the nonzero result CheckSource tests for; the saving happens there, after
// the dialog has closed.
void cCmdDigitalSourceSetupDialog::OkBtn()
{
  done(1);
}

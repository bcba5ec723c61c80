/*
 * Draws short net stubs, with labels if wanted, from the unconnected pins of parts on a schematic
 * sheet. A click or typed words settle the part and the naming format; a click without a preset
 * format opens a dialog to choose both pins and format. Breakout then overrides some settings,
 * lets LayOut collect points, names and labels for each part, checks them against the sheet and
 * queues one script. PinBreakoutFormat is shared by the command and the dialog and carries the
 * choice between them. Once the settings are overridden, each way out of Breakout has to see to
 * their return.
 */
#include "commands/d_pinbreakout.h"

#include "commands/d_busbreakout.h"
#include "commands/d_label.h"
#include "commands/scriptreader.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_sheet.h"
#include "model/o_text.h"
#include "model/objecttypes.h"
#include "texttools.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLatin1Char>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

// These texts are both what the user reads, after translation, and the keys that formats are
// compared with. PinBreakoutSelectPins is not a naming format: it makes ClickInstance open the
// dialog, and PinBreakoutFormats leaves it out.
const char* const PinBreakoutUnique = "Unique (<part>_<gate>_<pin>)";
const char* const PinBreakoutPinNames = "Pin names (<pin>)";
const char* const PinBreakoutDefault = "Default (N$1)";
const char* const PinBreakoutNone = "None";
const char* const PinBreakoutSelectPins = "Select pins ...";

// Empty means that no format has been chosen yet. WordParameter and ClickInstance branch on this,
// so a leftover value would change how the next word or click is taken.
QString PinBreakoutFormat;

namespace PinBreakoutDetail {

// Consecutive points joined by single straight wires.
constexpr int StraightBend = 2;

const QString OptimizingKey = QStringLiteral("Option.Optimizing");

bool Is(const QString& format, const char* text)
{
  return format == QLatin1String(text);
}

// The entries of a list from top to bottom.
QStringList Texts(const QTreeWidget* tree)
{
  QStringList texts;
  for (const QTreeWidgetItem* item : AllBreakoutItems(tree))
    texts << item->text(0);
  return texts;
}

void SortByName(QTreeWidget* tree)
{
  // Case-sensitive, as the pin names are compared everywhere else.
  tree->sortItems(0, Qt::AscendingOrder);
}

} // namespace PinBreakoutDetail

namespace PB = PinBreakoutDetail;

// The order is part of the command's syntax: WordParameter takes a number from 1 as a position in
// this list, so 3 means PinBreakoutDefault. The first entry is also the one the dialog starts
// with.
QStringList PinBreakoutFormats()
{
  return {QLatin1String(PinBreakoutUnique), QLatin1String(PinBreakoutPinNames), QLatin1String(PinBreakoutDefault),
          QLatin1String(PinBreakoutNone)};
}

// An empty result means that the net gets no name from here. With the unique format, pin VCC on
// gate A of part IC1 gives IC1_A_VCC if the device set has two or more gates, else IC1_VCC. A
// format that is none of the known ones is itself taken as the net name, the same for every pin.
QString PinBreakoutNetName(const QString& format, const oInstance* instance, const oPin* pin)
{
  if (PB::Is(format, PinBreakoutDefault) || PB::Is(format, PinBreakoutNone))
    return QString();
  const QString pinName = pin ? pin->GetName() : QString();
  if (PB::Is(format, PinBreakoutPinNames))
    return pinName;
  if (!PB::Is(format, PinBreakoutUnique))
    return format;
  const oPart* part = instance ? instance->GetPart() : nullptr;
  const oGate* gate = instance ? instance->GetGate() : nullptr;
  const oDeviceSet* set = part ? part->GetDeviceSet() : nullptr;
  QString name = part ? part->GetName() : QString();
  name += QLatin1Char('_');
  // R5_1 rather than R5_G$1_1: a gate name says nothing when there is one gate.
  if (gate && set && set->GetGateCount() >= 2)
    name += gate->GetName() + QLatin1Char('_');
  return name + pinName;
}

// With these two formats no name is known yet when the stub length is worked out, so a sample text
// stands in for the width.
QString PinBreakoutMeasuredText(const QString& format, const QString& netName)
{
  if (PB::Is(format, PinBreakoutDefault) || PB::Is(format, PinBreakoutNone))
    return QStringLiteral("N$100");
  return netName;
}

bool PinBreakoutHasLabels(const QString& format)
{
  return !PB::Is(format, PinBreakoutNone);
}

void tPinBreakoutLists::Clear()
{
  wirePoints.clear();
  names.clear();
  rotations.clear();
  alignments.clear();
  labelPoints.clear();
}

// The result counts grid steps, not drawing units; ComputeBreakoutGeometry multiplies it by the
// grid.
int PinBreakoutStubLength(int32_t labelWidth, int32_t grid, bool xref)
{
  if (xref)
    return 2;
  return cCmdBusBreakout::StubLength(labelWidth, grid);
}

// Angle 0 sends the stub to the left, and each further quarter turn moves it on to down, right and
// up. For a pin at (0, 0), angle 0, length 4, grid 10 and no xref, the wire ends at (-40, 0) and
// the label stands at (-30, 0). Any angle between quarter turns returns false and leaves the lists
// untouched.
bool ComputeBreakoutGeometry(tPoint pin, int angle, int length, int32_t grid, bool xref, bool withLabel,
                             tPinBreakoutLists& lists)
{
  const int a = angle & cRotation::AngleMask;
  if (a % cRotation::QuarterTurn != 0)
    return false;
  const int32_t n = length * grid;
  // With the flag the label stands at the end, else one step before it.
  const int32_t k = (xref ? length : length - 1) * grid;
  tPoint end, label;
  QString rotation;
  QString side = QStringLiteral("LEFT");
  switch (a / cRotation::QuarterTurn) {
  case 0:
    end = tPoint(pin.x - n, pin.y);
    label = tPoint(pin.x - k, pin.y);
    rotation = xref ? QStringLiteral("R180") : QStringLiteral("R0");
    break;
  case 1:
    end = tPoint(pin.x, pin.y - n);
    label = tPoint(pin.x, pin.y - k);
    rotation = xref ? QStringLiteral("R270") : QStringLiteral("R90");
    break;
  case 2:
    end = tPoint(pin.x + n, pin.y);
    label = tPoint(pin.x + k, pin.y);
    rotation = QStringLiteral("R0");
    if (!xref)
      side = QStringLiteral("RIGHT");
    break;
  default:
    end = tPoint(pin.x, pin.y + n);
    label = tPoint(pin.x, pin.y + k);
    rotation = QStringLiteral("R90");
    if (!xref)
      side = QStringLiteral("RIGHT");
    break;
  }
  // Exactly two points go in per stub, which the script relies on when it cuts the list into nets.
  // The three label lists grow together, so that one index fits them all.
  lists.wirePoints << pin << end;
  if (withLabel) {
    lists.rotations << rotation;
    lists.alignments << QStringList{QStringLiteral("ALIGN"), QStringLiteral("BOTTOM"), side};
    lists.labelPoints << label;
  }
  return true;
}

bool ArePinBreakoutPointsFree(const tPinBreakoutLists& lists, const oSheet* sheet)
{
  if (!sheet)
    return false;
  return sheet->ArePointsFreeOfNets(std::vector<tPoint>(lists.wirePoints.begin(), lists.wirePoints.end()));
}

// savedBend and savedAlign must be the user's values from before SaveAndSet, since the drawing
// holds the overrides by now. The optional tail adds its commands after the settings are restored
// and before the flush.
void QueuePinBreakoutScript(oDrawing* drawing, CommandQueue* queue, const tPinBreakoutLists& lists,
                            const QString& description, int savedBend, int savedAlign,
                            const std::function<void(cCommandScriptBuilder&)>& tail)
{
  // A stub whose end lands on a bus or a pin would end its net there while AUTO_END_NET
  // is on; the repeated end point would then start a stray net that runs on to the next
  // stub's pin (or asks for a bus member). Each stub ends at its repeated point instead.
  const bool autoEndNet = KelvoRc.GetInt(QStringLiteral("Option.AutoEndNet"), 1) != 0;
  cCommandScriptBuilder script(drawing, queue);
  script.AddMarker(description);
  if (autoEndNet)
    script.SetAutoEndNet(false);
  // The 2 is the number of points per net, matching the pairs from ComputeBreakoutGeometry.
  script.AddNets(lists.wirePoints, lists.names, 2);
  script.AddNetLabels(lists.labelPoints, lists.rotations, lists.alignments, true);
  script.AddEndMarker();
  // Separate commands after the step, so that they run even when a command of the
  // step failed.
  script.SetWireBend(savedBend);
  script.AddChange(TextAlignmentWords(savedAlign));
  if (autoEndNet)
    script.SetAutoEndNet(true);
  if (tail)
    tail(script);
  script.Flush();
}

// Call it once per run: a second call before the values are restored would save the overrides as
// if they were the user's. Without a drawing only the optimizing option is saved and switched off.
void tPinBreakoutValues::SaveAndSet(oDrawing* drawing)
{
  optimizing = KelvoRc.GetInt(PB::OptimizingKey, 1) != 0;
  KelvoRc.Set(PB::OptimizingKey, QStringLiteral("0"));
  if (!drawing)
    return;
  cDrawingSettings& settings = drawing->GetSettings();
  wireBend = settings.wireBend;
  settings.wireBend = PB::StraightBend;
  textAlign = settings.textAlign;
  settings.textAlign = 0;
}

void tPinBreakoutValues::RestoreOptimizing() const
{
  KelvoRc.Set(PB::OptimizingKey, optimizing ? QStringLiteral("1") : QStringLiteral("0"));
}

// For the ways out where no script was queued; otherwise the script puts these two values back
// itself.
void tPinBreakoutValues::RestoreDrawing(oDrawing* drawing) const
{
  if (!drawing)
    return;
  cDrawingSettings& settings = drawing->GetSettings();
  settings.wireBend = wireBend;
  settings.textAlign = textAlign;
}

// ---------------------------------------------------------------------------------
// The pin chooser

void cPinbreakoutDialog::SetupUi(QWidget* dialog, QVBoxLayout* layout)
{
  auto* top = new QHBoxLayout;
  tree_avail = MakeBreakoutList(dialog, TR("Available Pins"));
  tree_avail->setObjectName(QStringLiteral("tree_avail"));
  QVBoxLayout* arrows = MakeBreakoutArrows(dialog, btn_availAdd1, btn_availRemove1, btn_availAddAll, btn_availRemoveAll);
  btn_availAdd1->setObjectName(QStringLiteral("btn_availAdd1"));
  btn_availRemove1->setObjectName(QStringLiteral("btn_availRemove1"));
  btn_availAddAll->setObjectName(QStringLiteral("btn_availAddAll"));
  btn_availRemoveAll->setObjectName(QStringLiteral("btn_availRemoveAll"));
  tree_included = MakeBreakoutList(dialog, TR("Selected Pins"));
  tree_included->setObjectName(QStringLiteral("tree_included"));
  top->addWidget(tree_avail);
  top->addLayout(arrows);
  // The selected list takes the spare width.
  top->addWidget(tree_included, 1);
  layout->addLayout(top, 1);

  auto* bottom = new QHBoxLayout;
  lbl_name_2 = new QLabel(TR("Label format:"), dialog);
  lbl_name_2->setObjectName(QStringLiteral("lbl_name_2"));
  drop_labelType = new QComboBox(dialog);
  drop_labelType->setObjectName(QStringLiteral("drop_labelType"));
  // The translated text is only for display. The untranslated format travels as item data, so that
  // LabelTypeChanged stores a key that still compares equal in any language.
  for (const QString& format : PinBreakoutFormats())
    drop_labelType->addItem(TR(format.toLatin1().constData()), format);
  MakeBreakoutButtons(dialog, btn_ok, btn_cancel);
  bottom->addWidget(lbl_name_2);
  bottom->addWidget(drop_labelType);
  bottom->addStretch(1);
  bottom->addWidget(btn_ok);
  bottom->addWidget(btn_cancel);
  layout->addLayout(bottom);
}

cCmdPinBreakoutDialog::cCmdPinBreakoutDialog(cDrawWindow* parent, const oInstance* instance)
    : cDialog(parent, TR("Breakout Part"), DialogNoButtons)
{
  form.SetupUi(this, GetContentLayout());
  resize(625, 261);
  setMinimumSize(625, 261);
  // Leaves OK as the only button that Enter can trigger by default.
  for (QPushButton* button : {form.btn_availAdd1, form.btn_availRemove1, form.btn_availAddAll,
                              form.btn_availRemoveAll, form.btn_ok, form.btn_cancel})
    button->setAutoDefault(button == form.btn_ok);
  connect(form.btn_availAdd1, &QPushButton::released, this, &cCmdPinBreakoutDialog::AddObjects);
  connect(form.btn_availRemove1, &QPushButton::released, this, &cCmdPinBreakoutDialog::RemoveObjects);
  connect(form.btn_availAddAll, &QPushButton::released, this, &cCmdPinBreakoutDialog::AddAllObjects);
  connect(form.btn_availRemoveAll, &QPushButton::released, this, &cCmdPinBreakoutDialog::RemoveAllObjects);
  connect(form.btn_ok, &QPushButton::released, this, &cCmdPinBreakoutDialog::OkBtn);
  connect(form.btn_cancel, &QPushButton::released, this, &cCmdPinBreakoutDialog::CancelBtn);
  connect(form.drop_labelType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &cCmdPinBreakoutDialog::LabelTypeChanged);

  if (!instance)
    return;
  setWindowTitle(TR("Breakout %1").arg(instance->GetName()));
  for (const oPin* pin : instance->GetPins())
    if (!IsPinConnectedOnSheet(instance, pin, parent))
      new QTreeWidgetItem(form.tree_avail, QStringList{pin->GetName()});
  PB::SortByName(form.tree_avail);
  // The first item added is already current, so this call emits no change signal. LabelTypeChanged
  // is therefore called directly; without it PinBreakoutFormat would still hold
  // PinBreakoutSelectPins if the user accepts without touching the box.
  form.drop_labelType->setCurrentIndex(0);
  LabelTypeChanged(0);
}

QStringList cCmdPinBreakoutDialog::GetSelectedPins() const
{
  return PB::Texts(form.tree_included);
}

QStringList cCmdPinBreakoutDialog::GetAvailablePins() const
{
  return PB::Texts(form.tree_avail);
}

void cCmdPinBreakoutDialog::AddObjects()
{
  MoveBreakoutItems(form.tree_avail, form.tree_included, form.tree_avail->selectedItems());
  PB::SortByName(form.tree_avail);
  PB::SortByName(form.tree_included);
}

void cCmdPinBreakoutDialog::RemoveObjects()
{
  MoveBreakoutItems(form.tree_included, form.tree_avail, form.tree_included->selectedItems());
  PB::SortByName(form.tree_avail);
  PB::SortByName(form.tree_included);
}

void cCmdPinBreakoutDialog::AddAllObjects()
{
  // The source list ends up empty, so only the target needs sorting.
  MoveBreakoutItems(form.tree_avail, form.tree_included, AllBreakoutItems(form.tree_avail));
  PB::SortByName(form.tree_included);
}

void cCmdPinBreakoutDialog::RemoveAllObjects()
{
  MoveBreakoutItems(form.tree_included, form.tree_avail, AllBreakoutItems(form.tree_included));
  PB::SortByName(form.tree_avail);
}

void cCmdPinBreakoutDialog::LabelTypeChanged(int index)
{
  if (index >= 0)
    PinBreakoutFormat = form.drop_labelType->itemData(index).toString();
}

void cCmdPinBreakoutDialog::OkBtn()
{
  done(1);
}

void cCmdPinBreakoutDialog::CancelBtn()
{
  done(0);
}

// ---------------------------------------------------------------------------------
// The command

cCmdPinBreakout::cCmdPinBreakout() = default;

// The format is a global and outlives the command; clearing it keeps this choice out of the next
// run.
cCmdPinBreakout::~cCmdPinBreakout()
{
  PinBreakoutFormat.clear();
}

// Resets the command's own state but leaves PinBreakoutFormat alone, so a format set beforehand
// still decides what a click does. Parts selected at this moment are remembered as the group that
// Breakout may work on.
cCommand::eCommandState cCmdPinBreakout::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentSheet()) {
    Error(TR("The Pinbreakout command can only be used in a schematic!"));
    return csFinished;
  }
  m_filter.clear();
  m_chosen = nullptr;
  m_grid = ComputeGridStep(drawing->GetGrid());
  m_instances.clear();
  for (oAny* object : drawing->GetSelectedObjects(otInstance))
    if (oInstance* instance = object->ToInstance())
      m_instances.push_back(instance);
  return csContinue;
}

// Takes two words in turn: the name of a part, then the number of a format. Choosing the part
// clears the format, which is how the next call knows that it gets the number. Of the four
// formats, 2 picks the pin names, while 0, 5 and +1 are refused.
cCommand::eCommandState cCmdPinBreakout::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return csError;
  const QString word = ToUpperAscii(text.trimmed());
  if (!m_chosen) {
    QString message;
    oAny* found = sheet->FindObjectByName(word, message);
    if (!found)
      return Error(message);
    oInstance* instance = found->ToInstance();
    if (!instance)
      return csError;
    m_chosen = instance;
    PinBreakoutFormat.clear();
    return csContinue;
  }
  if (!PinBreakoutFormat.isEmpty())
    return cCommand::WordParameter(text);
  const QStringList formats = PinBreakoutFormats();
  bool number = false;
  const int choice = word.toInt(&number);
  // Digits only: toInt would also take a sign or blanks.
  const bool digits = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
  if (!number || !digits || choice < 1 || choice > formats.size())
    return Error(TR("You must enter a breakout type from 1 to %1").arg(formats.size()));
  PinBreakoutFormat = formats[choice - 1];
  // Typed input works on the named part alone, whatever was selected, and with no pin filter.
  m_instances = {m_chosen};
  m_filter.clear();
  Breakout();
  return csFinished;
}

cCommand::eCommandState cCmdPinBreakout::Click(int32_t x, int32_t y, uint32_t)
{
  oAny* pending = nullptr;
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false, &pending);
  if (!picked)
    return pending ? csContinue : csError;
  oInstance* instance = picked->ToInstance();
  if (!instance)
    return csError;
  return ClickInstance(instance);
}

// The dialog replaces PinBreakoutSelectPins with the chosen format while it is open, so Breakout
// finds a real one afterwards. Its selected pins have to be read before the reset destroys it.
// With a preset format the dialog is skipped and no filter applies.
cCommand::eCommandState cCmdPinBreakout::ClickInstance(oInstance* instance)
{
  m_chosen = instance;
  if (PinBreakoutFormat.isEmpty())
    PinBreakoutFormat = QLatin1String(PinBreakoutSelectPins);
  if (PinBreakoutFormat == QLatin1String(PinBreakoutSelectPins)) {
    m_dialog = std::make_unique<cCmdPinBreakoutDialog>(drawWindow, instance);
    const bool accepted = m_dialog->Execute();
    m_filter = m_dialog->GetSelectedPins();
    m_dialog.reset();
    if (!accepted) {
      m_filter.clear();
      return Error(QString());
    }
  } else {
    m_filter.clear();
  }
  Breakout();
  return csFinished;
}

// Works in two passes, because the widest name of the part sets one common stub length and has to
// be known before the first stub is placed. A part without a gate or symbol adds nothing to the
// lists.
void cCmdPinBreakout::LayOut(const oInstance* instance, const QString& format, bool xref, tPinBreakoutLists& lists)
{
  oDrawing* drawing = GetDrawing();
  const oGate* gate = instance ? instance->GetGate() : nullptr;
  if (!drawing || !gate || !gate->GetSymbol())
    return;
  struct tStub {
    tPoint point;
    int angle;
    QString name;
  };
  std::vector<tStub> stubs;
  int32_t widest = 0;
  for (const oPin* pin : instance->GetPins()) {
    // An empty filter lets all pins through.
    if (!m_filter.isEmpty() && !m_filter.contains(pin->GetName()))
      continue;
    if (IsPinConnectedOnSheet(instance, pin, drawWindow))
      continue;
    tStub stub;
    cRotation rotation;
    oSheet::GetPinPlacement(pin, instance, stub.point.x, stub.point.y, rotation);
    stub.angle = rotation.GetAngle();
    // A pin of a gate turned by other angles has no side to leave from; it is left
    // alone like a connected one.
    if (stub.angle % cRotation::QuarterTurn != 0)
      continue;
    stub.name = PinBreakoutNetName(format, instance, pin);
    widest = std::max(widest, MeasureNewTextWidth(*drawing, PinBreakoutMeasuredText(format, stub.name)));
    stubs.push_back(stub);
  }
  const int length = PinBreakoutStubLength(widest, m_grid, xref);
  const bool labels = PinBreakoutHasLabels(format);
  for (const tStub& stub : stubs) {
    if (!ComputeBreakoutGeometry(stub.point, stub.angle, length, m_grid, xref, labels, lists))
      continue;
    // Unnamed stubs add no entry, so names stays empty for the default and none formats.
    if (!stub.name.isEmpty())
      lists.names << stub.name;
  }
}

void cCmdPinBreakout::Breakout()
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return;
  // A chosen part from the selected group brings the whole group along; one outside it replaces
  // the group.
  if (std::find(m_instances.begin(), m_instances.end(), m_chosen) == m_instances.end())
    m_instances = {m_chosen};
  Error(QString());
  tPinBreakoutValues saved;
  saved.SaveAndSet(drawing);
  const bool xref = drawing->GetSettings().xref;
  const QString format = PinBreakoutFormat;
  tPinBreakoutLists lists;
  for (const oInstance* instance : m_instances)
    LayOut(instance, format, xref, lists);

  // Needed on each early return from here on, because SaveAndSet has already changed the settings.
  const auto giveBack = [&]() {
    saved.RestoreOptimizing();
    saved.RestoreDrawing(drawing);
  };
  // Nothing left to break out: no step, and the values as they were.
  if (lists.IsEmpty()) {
    giveBack();
    return;
  }
  if (!ArePinBreakoutPointsFree(lists, sheet)) {
    ShowError(TR("Part breakout not allowed here. Cannot place new nets on top of existing nets."));
    giveBack();
    return;
  }
  const QStringList duplicates = FindDuplicateNames(lists.names, sheet);
  if (!duplicates.isEmpty()) {
    const QString text = TR("The breakout operation will create duplicate names for the following nets: \n%1\n\nNets "
                            "with the same names will automatically be connected.  Continue?")
                           .arg(duplicates.join(QStringLiteral(", ")));
    // Asked in a script too, where SET CONFIRM answers it: the new stubs would join
    // the nets of those names without a word.
    if (ShowMessage(mkWarning | mbOk | mbCancel, text) != mbOk) {
      giveBack();
      return;
    }
  }
  // The script runs later and needs the straight bend and the alignment until its nets and labels
  // are drawn. That is why the saved values are handed to it and RestoreDrawing is not called
  // here.
  QueuePinBreakoutScript(drawing, queue, lists, GetCommandLine(QString()), saved.wireBend, saved.textAlign,
                         nullptr);
  // Before the script runs, so that its NET draws with the user's setting.
  saved.RestoreOptimizing();
}

// Gathers names already used by a net on the sheet, then names that occur more than once in the
// list itself. For A, B, A, A and a sheet with a net B the result is B, A: the second pass reports
// A once although it repeats twice.
QStringList cCmdPinBreakout::FindDuplicateNames(const QStringList& names, const oSheet* sheet)
{
  QStringList duplicates;
  if (sheet)
    for (const QString& name : names)
      if (sheet->FindNet(name))
        duplicates << name;
  QSet<QString> seen, reported;
  for (const QString& name : names) {
    if (seen.contains(name) && !reported.contains(name)) {
      duplicates << name;
      reported.insert(name);
    }
    seen.insert(name);
  }
  return duplicates;
}

// The simulation's values in the schematic: probes show theirs, nets without a probe
// and simulated parts get result labels on the results layer.
#include "spice_simulation/sim_ui/simulatedialog.h"

#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "model/o_any.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_label.h"
#include "model/o_list.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_probe.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_simparams.h"
#include "model/o_wire.h"
#include "spice_simulation/simulationobserver.h"

#include <QLocale>

namespace SimulateLabels {

// The two labelling passes build a lower-case key from a net, probe or part name, look up its
// series in the result table and format the sample at the given index. The text goes to the net's
// probes or, through PlaceResultLabel, to a label on this layer. Both passes hold the observer off
// while they write. They and RemoveResultLabels work on the current sheet and take the name of
// their undo step from undoStepText, which has to be set before the call.
constexpr int ResultsLayer = 88;

// Names as the deck writes them: "$" and "!" are not allowed there.
QString NodeName(QString text)
{
  // "!RST$1" becomes "notrst_1". Table keys are compared exactly, so a change here must match what
  // the exporter writes into the deck.
  text.replace(QLatin1Char('$'), QLatin1Char('_'));
  text.replace(QLatin1Char('!'), QLatin1String("not"));
  return text.toLower();
}

QString Number(double value)
{
  // Six significant digits hide the noise of a float series: 3.3 stored as 3.29999995 shows as
  // "3.3". The C locale keeps the decimal point whatever the user's language.
  return QLocale::c().toString(value, 'g', 6);
}

void Repaint(cEditorWindow* window)
{
  if (cDrawWindow* canvas = window ? window->GetDrawWindow() : nullptr)
    canvas->Redraw(false);
}

} // namespace SimulateLabels

// The order of the attempts matters, as the first key found in the table wins. LabelNetVoltages
// later recognises a phase by the "cph(v(" start that the last attempt produces.
void ResolveVoltageKey(const cSimulateDialog* dialog, const cSimulateDialog::tResultTable& table, QString& key)
{
  Q_UNUSED(dialog);
  if (table.contains(key))
    return;
  if (key.startsWith(QLatin1String("DIG("), Qt::CaseInsensitive) && key.endsWith(QLatin1Char(')'))) {
    // Drops "DIG(" and the closing bracket: "dig(clk)" has 8 characters, so 3 are taken from
    // position 4, giving "clk". InsertDigitalBridges stored the bridge node under the lower-case
    // net name, here "dig_clk", which the later attempt finds as "v(dig_clk)".
    key = key.mid(4, key.size() - 5);
    const QString bridge = SimulationResults.DigitalBridgeNodes.value(key.toLower());
    if (!bridge.isEmpty())
      key = bridge;
  }
  if (table.contains(key))
    return;
  if (table.contains(QStringLiteral("v(") + key + QLatin1Char(')'))) {
    key = QStringLiteral("v(") + key + QLatin1Char(')');
    return;
  }
  // "vp(out)" turns into "v(out)" and is looked up as "cph(v(out))", because the final netlist
  // writes phases as CPH(V(net)).
  QString phase = key;
  phase.replace(QLatin1String("vp("), QLatin1String("v("));
  if (table.contains(QStringLiteral("cph(") + phase + QLatin1Char(')')))
    key = QStringLiteral("cph(") + phase + QLatin1Char(')');
}

// The position counts only for a new label. An existing one keeps its place and gets new text, so
// stepping through samples does not pile up labels.
void cSimulateDialog::PlaceResultLabel(oAny* owner, int32_t x, int32_t y, const QString& valueText,
                                       const QString& unitText)
{
  if (!owner || !drawing)
    return;
  oBounded* bounded = owner->ToBounded();
  if (!bounded)
    return;
  oLabel* label = nullptr;
  ForEachObject(bounded->GetChildren(), [&label](oAny* child) {
    if (oLabel* found = child->ToLabel(); !label && found && found->IsSimulationLabel())
      label = found;
  });
  const QString text = valueText + unitText;
  if (label) {
    // The change of text goes through the undo system, so undoing the pass brings back the
    // previous value.
    ModifyObjectUndoable(label, [label, text] { label->SetSimulationText(text); });
  } else {
    const cDrawingSettings& settings = drawing->GetSettings();
    label = new oLabel(owner);
    label->Set(x, y, settings.textSize.GetCurrent(), settings.textRatio + 1, settings.textFont, cRotation(),
               SimulateLabels::ResultsLayer, false);
    label->SetSimulationText(text);
    owner->Add(label);
  }
  label->NotifyChanged(nullptr);
}

namespace SimulateLabels {

// Holds the dialog's observer off while a pass writes result labels and probe values:
// they are the simulation's output, and counting them as a design change would clear
// the probe values just written and ask for a new netlist on every hovered sample.
class cOutputPass {
public:
  // Both states are read in the initialisers, before the body disables the observer. A null
  // observer makes the whole object do nothing.
  explicit cOutputPass(cSimulationObserver* observer)
      : observer(observer), wasDirty(observer && observer->IsDirty()), wasEnabled(observer && observer->IsEnabled())
  {
    if (observer)
      observer->Disable();
  }
  ~cOutputPass()
  {
    if (!observer)
      return;
    // The dirty state is put back before the observer is enabled again. One that was already
    // disabled stays so.
    observer->RestoreDirty(wasDirty);
    if (wasEnabled)
      observer->Enable();
  }
  cOutputPass(const cOutputPass&) = delete;
  cOutputPass& operator=(const cOutputPass&) = delete;

private:
  cSimulationObserver* const observer;
  const bool wasDirty;
  const bool wasEnabled;
};

} // namespace SimulateLabels

void cSimulateDialog::LabelNetVoltages(const tResultTable& table, int index)
{
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return;
  // Lives until the function returns, so closing the undo step and repainting are covered too.
  const SimulateLabels::cOutputPass output(simulationObserver);
  drawing->BeginUndoStep(undoStepText);
  for (cObjectListIterator nets(sheet->GetNets()); oAny* entry = nets.Current(); nets.Next()) {
    oNet* net = entry->ToNet();
    oSegment* first = nullptr;
    std::vector<oAny*> probes;
    // Takes the first segment as the place for a label, but gathers the probes of every segment of
    // the net.
    ForEachObject(net->GetChildren(), [&first, &probes](oAny* segment) {
      if (!first)
        first = segment->ToSegment();
      segment->ToSegment()->CollectProbes(probes);
    });
    if (!first)
      continue;
    for (oAny* object : probes) {
      oProbe* probe = object->ToProbe();
      QString key = SimulateLabels::NodeName(probe->GetValue()).trimmed();
      // Only the part before "=" names the series: "out=3.3v" gives "out".
      if (key.contains(QLatin1Char('=')))
        key = key.section(QLatin1Char('='), 0, 0).trimmed();
      ResolveVoltageKey(this, table, key);
      const auto found = table.constFind(key);
      if (found == table.constEnd() || index < 0 || index >= found->size())
        continue;
      double value = found->at(index);
      // The phase series is in radians while the probe shows degrees: 0.5 becomes 28.6479.
      if (key.startsWith(QLatin1String("cph(v("), Qt::CaseInsensitive))
        value = value * 180 / 3.14159;
      const QString unit = probe->GetType() == oProbe::ptPhase ? QStringLiteral("deg") : QStringLiteral("V");
      const QString result = SimulateLabels::Number(value) + unit;
      // A probe's value is no part of the design, as its clearing is not.
      probe->SetResult(result);
      probe->NotifyChanged(nullptr);
    }
    // A net with a probe gets no label, even when no series was found for the probe.
    if (!probes.empty())
      continue;
    const oWire* wire = nullptr;
    ForEachObject(first->GetChildren(), [&wire](oAny* child) {
      if (!wire)
        wire = child->ToWire();
    });
    if (!wire)
      continue;
    QString key = SimulateLabels::NodeName(net->GetName());
    ResolveVoltageKey(this, table, key);
    const auto found = table.constFind(key);
    if (found == table.constEnd() || index < 0 || index >= found->size())
      continue;
    // The label sits at the middle of the segment's first wire: ends at x 100 and 300 give 200.
    PlaceResultLabel(first, (wire->x1 + wire->x2) / 2, (wire->y1 + wire->y2) / 2, SimulateLabels::Number(found->at(index)),
                     QStringLiteral("V"));
  }
  drawing->EndUndoStep();
  SimulateLabels::Repaint(drawWindow);
}

void cSimulateDialog::LabelPartCurrents(const tResultTable& table, int index)
{
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return;
  const SimulateLabels::cOutputPass output(simulationObserver);
  drawing->BeginUndoStep(undoStepText);
  for (cObjectListIterator it(sheet->GetInstances()); oAny* entry = it.Current(); it.Next()) {
    oInstance* instance = entry->ToInstance();
    const oPart* part = instance ? instance->GetPart() : nullptr;
    const oDeviceSet* set = part ? part->GetDeviceSet() : nullptr;
    // Parts without a SPICE mapping, their own or a complete one in the device set, are passed
    // over.
    if (!part || !(part->HasOwnSpicePinMapping() || (set && set->HasCompleteSpiceMapping())))
      continue;
    // Prefix "R" and name "R1" give "r_r1", looked up as "i(r_r1)".
    QString key = part->GetSpicePrefix().toLower() + QLatin1Char('_') + part->GetName().toLower();
    const auto has = [&table](const QString& name) { return table.contains(QStringLiteral("i(") + name + QLatin1Char(')')); };
    // The "dig_" form is a fallback, tried when the plain name has no current series.
    if (!has(key) && has(QStringLiteral("dig_") + key))
      key = QStringLiteral("dig_") + key;
    const auto found = table.constFind(QStringLiteral("i(") + key + QLatin1Char(')'));
    if (found == table.constEnd() || index < 0 || index >= found->size())
      continue;
    int32_t x = 0, y = 0;
    instance->GetCenter(x, y);
    PlaceResultLabel(instance, x, y, SimulateLabels::Number(found->at(index)), QStringLiteral("A"));
  }
  drawing->EndUndoStep();
  SimulateLabels::Repaint(drawWindow);
}

// Probe values are left alone here, and labels on other sheets stay.
void cSimulateDialog::RemoveResultLabels()
{
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return;
  drawing->BeginUndoStep(undoStepText);
  for (cObjectListIterator nets(sheet->GetNets()); oAny* net = nets.Current(); nets.Next()) {
    // A segment left empty goes with its labels: the list is collected first.
    std::vector<oSegment*> segments;
    ForEachObject(net->ToNet()->GetChildren(), [&segments](oAny* segment) { segments.push_back(segment->ToSegment()); });
    for (oSegment* segment : segments)
      segment->RemoveSimulationLabels();
  }
  for (cObjectListIterator it(sheet->GetInstances()); oAny* entry = it.Current(); it.Next()) {
    oInstance* instance = entry->ToInstance();
    std::vector<oAny*> labels;
    ForEachObject(instance->GetChildren(), [&labels](oAny* child) {
      if (child->ToLabel() && child->ToLabel()->IsSimulationLabel())
        labels.push_back(child);
    });
    // Removal waits until the walk over the children has ended, since it changes the list being
    // walked.
    for (oAny* label : labels)
      instance->RemoveChild(label, false);
  }
  drawing->EndUndoStep();
}

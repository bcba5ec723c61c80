/*
 * Checks that a schematic can be simulated, opens the simulation dialog, and turns the dialog's
 * values into the analysis line of the SPICE deck. Start refuses the sheet if an instance with
 * pins has no complete model, then prepares the dialog; AfterParameters saves its settings and
 * shows it. BuildAnalysisStatement works on the shared SimulationParameters: it normalizes the
 * typed values, derives the step with SpiceStepSize and stores the finished line there. Two
 * lookups translate between exponents and the unit words shown to the user.
 */
#include "commands/d_simulate.h"

#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_list.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_simparams.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "spice_simulation/sim_ui/simulatedialog.h"

#include <cmath>

namespace SpiceNotation {
const char* const Units[] = {"V", "A", "F", "Hz", "H", "s"};

struct tPrefix {
  const char* text;
  int exponent;
};
// Meg has to stand before G. Endings are compared without regard to case, so "2Meg" also ends in
// G, and that match would leave "2Me", which is no number.
const tPrefix Prefixes[] = {{"f", -15}, {"p", -12}, {"n", -9}, {"u", -6}, {"m", -3},
                            {"K", 3},   {"Meg", 6}, {"G", 9},  {"T", 12}};

// Single precision, as the settings dialog has always computed its values, written
// with six significant digits in the shorter notation.
QString FormatValue(float value)
{
  // Six digits hide the tail of single precision: 0.1f widened to double is about 0.1000000015 but
  // prints as "0.1". Longer values are rounded, 1234567 to "1.23457e+06".
  return QString::number(double(value), 'g', 6);
}

// A part passes when the simulator has a model for every pin of the instance's gate.
bool IsSimulatable(const oInstance* instance)
{
  const oPart* part = instance->GetPart();
  if (!part)
    return false;
  // Grounds and ground supplies pass before the mapping is looked at, so they need none.
  if (part->IsSpiceGround())
    return true;
  const oDevice* device = part->GetDevice();
  if (device && device->IsGroundSupply(part))
    return true;
  const std::shared_ptr<oSpicePinMapping> mapping = part->GetSpicePinMapping();
  if (!mapping || !mapping->IsComplete())
    return false;
  const oGate* gate = instance->GetGate();
  const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
  // Without a symbol there are no pins that could lack a model.
  if (!symbol)
    return true;
  // A negative order means that the mapping does not know this pin of the gate.
  for (const oPin* pin : symbol->GetPins())
    if (mapping->GetPinOrder(gate->GetName(), pin->GetName()) < 0)
      return false;
  return true;
}

// Start uses this to leave instances without pins out of the model check.
bool HasPins(const oInstance* instance)
{
  const oGate* gate = instance->GetGate();
  const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
  return symbol && !symbol->GetPins().isEmpty();
}

// A null word means that the kind has no unit for this exponent; there is no kilosecond, for
// example.
struct tUnitWord {
  const char* exponent;
  const char* time;
  const char* value;
  const char* frequency;
};
const tUnitWord UnitWords[] = {
    {"e-15", "fs", "femto", nullptr}, {"e-12", "ps", "pico", nullptr}, {"e-9", "ns", "nano", nullptr},
    {"e-6", "us", "micro", nullptr},  {"e-3", "ms", "milli", nullptr}, {"", "s", "V or A", "hz"},
    {"e3", nullptr, "kilo", "kHz"},   {"e6", nullptr, "Mega", "MHz"},  {"e9", nullptr, "Giga", "GHz"},
};
}  // namespace SpiceNotation

// " 4.7 kHz " is trimmed, loses Hz, then matches K with "4.7 " left over, and 4.7 times 1000 gives
// "4700". A prefix on its own counts as zero, so "k" gives "0". A number without a prefix is not
// reformatted.
QString NormalizeSpiceValue(const QString& text)
{
  using namespace SpiceNotation;
  QString value = text.trimmed();
  for (const char* unit : Units) {
    if (value.endsWith(QLatin1String(unit), Qt::CaseInsensitive)) {
      value.chop(int(qstrlen(unit)));
      value = value.trimmed();
      break;
    }
  }
  for (const tPrefix& prefix : Prefixes) {
    if (!value.endsWith(QLatin1String(prefix.text), Qt::CaseInsensitive))
      continue;
    const QString rest = value.left(value.size() - int(qstrlen(prefix.text)));
    bool number = true;
    const float mantissa = rest.trimmed().isEmpty() ? 0.0f : rest.toFloat(&number);
    if (number)
      value = FormatValue(mantissa * float(std::pow(10.0, prefix.exponent)));
    else
      value = rest;
    break;
  }
  return value.trimmed();
}

// Stop "10", start "0" and points "100" give "0.1"; a stop below the start gives a negative step.
// Both ends must already be normalized, since "5V" does not convert and makes the call fail.
bool SpiceStepSize(const QString& stop, const QString& start, const QString& points, QString& step)
{
  step.clear();
  bool isInteger = false;
  const int count = points.trimmed().toInt(&isInteger);
  // A count that is no positive integer would make the deck say "inf" or "nan".
  if (!isInteger || count <= 0)
    return false;
  bool stopNumber = false;
  bool startNumber = false;
  const float to = stop.trimmed().toFloat(&stopNumber);
  const float from = start.trimmed().toFloat(&startNumber);
  if (!stopNumber || !startNumber)
    return false;
  step = SpiceNotation::FormatValue((to - from) / float(count));
  return true;
}

// The old statement is cleared first and the new one stored only at the very end, so every failing
// path leaves it empty. For TRAN with start "0", stop "1ms", 100 points and no maximum step, the
// result is ".TRAN 1e-05 0.001 0 ".
bool BuildAnalysisStatement(int mode)
{
  tSimulationParameters& settings = SimulationParameters;
  settings.AnalysisStatement.clear();
  if (mode != 1)
    return true;
  // Every value of the line must be one word: anything else could end the line and
  // start one of its own in the deck.
  bool words = true;
  // One bad word turns the shared flag off for good, and it is tested once after the line is
  // built. Empty text passes and adds just the space.
  const auto item = [&words](const QString& text) {
    words = words && (text.isEmpty() || IsSpiceValueWord(text));
    return text + QLatin1Char(' ');
  };
  const QString& type = settings.SimulationType;
  const QString& points = settings.SolverSettings[tSimulationParameters::NumPoints];
  QString statement;
  if (type == QLatin1String("OP")) {
    statement = QStringLiteral(".OP");
  } else if (type == QLatin1String("DC")) {
    const QString start = NormalizeSpiceValue(settings.DcStartValue);
    const QString stop = NormalizeSpiceValue(settings.DcEndValue);
    QString step;
    if (!SpiceStepSize(stop, start, points, step) || !IsSpiceElementName(settings.DcSource))
      return false;
    statement = QStringLiteral(".DC ") + settings.DcSource + QLatin1Char(' ') + item(start) + item(stop) + item(step);
  } else if (type == QLatin1String("AC")) {
    statement = QStringLiteral(".AC ") + item(settings.AcSweepType) + item(points) +
                item(NormalizeSpiceValue(settings.AcStartValue)) + item(NormalizeSpiceValue(settings.AcEndValue));
  } else if (type == QLatin1String("TRAN")) {
    const QString start = NormalizeSpiceValue(settings.TranStartValue);
    const QString stop = NormalizeSpiceValue(settings.TranStopValue);
    QString step;
    if (!SpiceStepSize(stop, start, points, step))
      return false;
    statement = QStringLiteral(".TRAN ") + item(step) + item(stop) + item(start);
    if (!settings.TranTmax.trimmed().isEmpty())
      statement += item(NormalizeSpiceValue(settings.TranTmax));
  } else {
    return false;
  }
  if (!words)
    return false;
  settings.AnalysisStatement = statement;
  return true;
}

// "e-3" with kind 1 gives "ms"; "e3" with kind 1 gives an empty string, because that row has no
// time word.
QString ExponentToUnitWord(const QString& exponent, int kind)
{
  for (const SpiceNotation::tUnitWord& row : SpiceNotation::UnitWords) {
    if (exponent != QLatin1String(row.exponent))
      continue;
    const char* word = kind == 1 ? row.time : kind == 2 ? row.value : kind == 3 ? row.frequency : nullptr;
    return word ? QString::fromLatin1(word) : QString();
  }
  return QString();
}

// Words are compared exactly, case included. The base units "s", "V or A" and "hz" also return an
// empty string, since that is their exponent, so an empty result alone does not mean an unknown
// word.
QString UnitWordToExponent(const QString& word)
{
  for (const SpiceNotation::tUnitWord& row : SpiceNotation::UnitWords)
    for (const char* candidate : {row.time, row.value, row.frequency})
      if (candidate && word == QLatin1String(candidate))
        return QString::fromLatin1(row.exponent);
  return QString();
}

// ---------------------------------------------------------------------------------

cCmdSimulate::cCmdSimulate() = default;

// Only instances on the current sheet are examined, and the first one without a model ends the
// search. The dialog is opened but not shown here; returning csContinue lets AfterParameters do
// that.
cCommand::eCommandState cCmdSimulate::Start()
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return Error(TR("The SIM command can only be used in a schematic!"));
  bool unmapped = false;
  for (cObjectListIterator it(sheet->GetInstances()); oAny* object = it.Current(); it.Next()) {
    const oInstance* instance = object->ToInstance();
    if (instance && SpiceNotation::HasPins(instance) && !SpiceNotation::IsSimulatable(instance)) {
      unmapped = true;
      break;
    }
  }
  if (unmapped)
    return Error(TR("Unmapped models found! All components must be mapped to an intrinsic model or SPICE subcircuit "
                    "prior to simulation.  Before simulating, be sure to map your components from the Add Model "
                    "dialog"));
  cSimulateDialog* dialog = cSimulateDialog::ForSchematic(drawing->GetCurrentSchematicBase(), GetEditorWindow());
  if (!dialog)
    return csError;
  dialog->ResetState();
  if (!dialog->OpenSimulation())
    return csError;
  return csContinue;
}

// Extra words are accepted and ignored instead of going to the base class.
cCommand::eCommandState cCmdSimulate::WordParameter(const QString& text)
{
  Q_UNUSED(text);
  return csContinue;
}

cCommand::eCommandState cCmdSimulate::AfterParameters()
{
  oDrawing* drawing = GetDrawing();
  // Start keeps no pointer to the dialog, so it is looked up again by schematic and editor window.
  cSimulateDialog* dialog = drawing ? cSimulateDialog::ForSchematic(drawing->GetCurrentSchematicBase(), GetEditorWindow())
                                    : nullptr;
  if (dialog) {
    dialog->SaveSettings();
    dialog->show();
  }
  return csFinished;
}

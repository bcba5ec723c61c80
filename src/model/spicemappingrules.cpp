/*
 * Holds the rules for connecting the pins of a part to the inputs of a SPICE model and for
 * accepting a model before it is saved. GetModelInputs turns a model text or an element prefix
 * into labelled input strings, SpicePinRows lists the pins, AssignDefaultModelInputs proposes an
 * input for each pin, and BuildSpicePinMapping turns the final choice into a mapping. The input
 * strings carry both number and name, and later steps parse them back, so their format is shared
 * by all. VerifySpiceModelForSaving is a separate path that checks the model's name and text.
 */
#include "model/spicemappingrules.h"

#include "print/expnet.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_libraryasset.h"
#include "model/o_pin.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "spice_simulation/spiceelements.h"

#include <QRegularExpression>
#include <QSet>

namespace SpiceMappingRules {

const QString InputLabel = QStringLiteral("] Model Input: ");

QString InputText(int number, const QString& name)
{
  // InputText(1, "D") gives "[1] Model Input: D". SpiceModelInputNumber reads the 1 back and
  // InputName the D, so a change of this format must be made in all three.
  return QLatin1Char('[') + QString::number(number) + InputLabel + name;
}

// The name after "Model Input: ", trimmed.
QString InputName(const QString& input)
{
  const int at = input.indexOf(InputLabel);
  return at < 0 ? QString() : input.mid(at + InputLabel.size()).trimmed();
}

// Repeats the replacement until the text no longer changes.
void ReplaceAll(QString& text, const QString& from, const QString& to)
{
  // One pass is not enough for runs: four spaces become two in the first pass and one in the
  // second. The loop ends only if the replacement does not itself produce the searched text again.
  for (;;) {
    const QString before = text;
    text.replace(from, to);
    if (text == before)
      return;
  }
}

QStringList InputsFromElementTable(const QString& prefix, int pinCount)
{
  const QList<tSpiceElementSyntax> forms = GetSpiceElementForms(prefix.toUpper());
  if (forms.isEmpty())
    return {};
  // Only the first form of the element is used. An unknown prefix has already returned an empty
  // list, without a message.
  const tSpiceElementSyntax& form = forms.first();
  QStringList inputs;
  if (form.minPins == form.maxPins) {
    // A fixed pin count must be met exactly: a form with 3 pins refuses a part with 4.
    if (pinCount != form.minPins) {
      ShowError(TR("Part should have %1 pins for this model type.").arg(form.minPins));
      return {};
    }
    for (int i = 0; i < form.nodeNames.size(); ++i)
      inputs << InputText(i + 1, form.nodeNames[i]);
  } else if (form.maxPins == -1) {
    // With no upper limit the names are made up from the pin count: 3 pins give N0, N1 and N2,
    // numbered 1 to 3.
    for (int k = 1; k <= pinCount; ++k)
      inputs << InputText(k, QStringLiteral("N%1").arg(k - 1));
  } else {
    // With a limited range the list ends at the shorter of names and pins. Five pins and four
    // names give four inputs, and AssignDefaultModelInputs then reports the difference.
    for (int i = 0; i < form.nodeNames.size() && i < pinCount; ++i)
      inputs << InputText(i + 1, form.nodeNames[i]);
  }
  return inputs;
}

// Trimmed, non-empty lines not starting with "*", searched for the three keywords.
struct tModelLines {
  bool subckt = false;
  bool ends = false;
  bool model = false;
};

tModelLines ScanModelLines(const QString& text)
{
  tModelLines found;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('*')))
      continue;
    // The keywords may stand anywhere in the line. ".SUBCKT " includes its space, so on a trimmed
    // line the keyword counts only when something follows it.
    found.subckt |= line.contains(QStringLiteral(".SUBCKT "), Qt::CaseInsensitive);
    found.ends |= line.contains(QStringLiteral(".ENDS"), Qt::CaseInsensitive);
    found.model |= line.contains(QStringLiteral(".MODEL"), Qt::CaseInsensitive);
  }
  return found;
}

} // namespace SpiceMappingRules

QString SpiceModelKindText(eSpiceModelKind kind)
{
  switch (kind) {
  case eSpiceModelKind::Subcircuit:
    return TR("Subcircuit");
  case eSpiceModelKind::ModelCard:
    return TR("Model Card");
  case eSpiceModelKind::Intrinsic:
    break;
  }
  return TR("Intrinsic Device / No Model");
}

bool IsIntrinsicSpicePrefix(const QString& prefix)
{
  return !prefix.isEmpty() && SpiceValueOnlyPrefixes.contains(prefix, Qt::CaseInsensitive);
}

eSpiceModelKind SpiceKindForPart(const QString& attributePrefix, bool requiresModel)
{
  // "X" is tested first and wins over requiresModel. SpiceKindForDeviceSet depends on this,
  // because it passes true for "X" as well. Without a required model, an empty prefix gives
  // Subcircuit and any other gives Intrinsic.
  if (attributePrefix == QLatin1String("X"))
    return eSpiceModelKind::Subcircuit;
  if (requiresModel)
    return eSpiceModelKind::ModelCard;
  return attributePrefix.isEmpty() ? eSpiceModelKind::Subcircuit : eSpiceModelKind::Intrinsic;
}

eSpiceModelKind SpiceKindForDeviceSet(const QString& mappingPrefix)
{
  // An empty prefix counts as not intrinsic, so a set without one opens on model cards.
  return SpiceKindForPart(mappingPrefix, !IsIntrinsicSpicePrefix(mappingPrefix));
}

bool CheckSpiceModelKind(eSpiceModelKind kind, const QString& prefix)
{
  // The prefix decides which kind passes: exactly "X" allows Subcircuit, a value-only prefix
  // allows Intrinsic, and any other, even an empty one, allows ModelCard. Each refusal shows its
  // message here, so callers need none.
  const bool x = prefix == QLatin1String("X");
  switch (kind) {
  case eSpiceModelKind::Intrinsic:
    if (IsIntrinsicSpicePrefix(prefix))
      return true;
    ShowError(
        TR("This device requires a model. Change the model type here or the device type on the MAKESPICE "
           "command dialog."));
    return false;
  case eSpiceModelKind::Subcircuit:
    if (x)
      return true;
    ShowError(
        TR("Only Subcircuit type parts can use subcircuit models. Change the model type here or the device "
           "type on the MAKESPICE command dialog"));
    return false;
  case eSpiceModelKind::ModelCard:
    if (!x && !IsIntrinsicSpicePrefix(prefix))
      return true;
    ShowError(
        TR("Model cards are for devices that require models, but are not subcircuits.  Change the model type "
           "here or the device type on the MAKESPICE command dialog"));
    return false;
  }
  return false;
}

QString NormalizeSpiceModelText(const QString& text)
{
  QString result = text;
  // The order of the four steps matters. Tabs become spaces first so that mixed runs shrink to one
  // space; then the space at a line start goes, so that an indented "+" directly follows the line
  // break and its line is joined to the one before. "in", line break, tab, "+ out" ends as "in"
  // and "out" with two spaces between them.
  result.replace(QLatin1Char('\t'), QLatin1Char(' '));
  SpiceMappingRules::ReplaceAll(result, QStringLiteral("  "), QStringLiteral(" "));
  SpiceMappingRules::ReplaceAll(result, QStringLiteral("\n "), QStringLiteral("\n"));
  SpiceMappingRules::ReplaceAll(result, QStringLiteral("\n+"), QStringLiteral(" "));
  return result;
}

QStringList GetModelInputs(eSpiceModelKind kind, const QString& text, const QString& prefix, int pinCount)
{
  const QString normal = NormalizeSpiceModelText(text);
  if (kind == eSpiceModelKind::Subcircuit) {
    for (const QString& line : normal.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (!line.contains(QStringLiteral(".SUBCKT "), Qt::CaseInsensitive))
        continue;
      // Skipping empty parts absorbs the double spaces that joined continuation lines leave
      // behind.
      const QStringList pieces = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      QStringList inputs;
      // Piece 0 is the keyword and piece 1 the model's name, so the nodes start at piece 2 and are
      // numbered from 1: ".SUBCKT amp in out" gives "[1] Model Input: in" and "[2] Model Input:
      // out".
      for (int i = 2; i < pieces.size(); ++i)
        inputs << SpiceMappingRules::InputText(i - 1, pieces[i]);
      return inputs;
    }
    ShowError(TR("Could not find .SUBCKT line in model."));
    return {};
  }
  if (kind == eSpiceModelKind::ModelCard) {
    // A missing .MODEL line is reported, but the inputs are still listed, since for a model card
    // they come from the prefix and pin count and not from the text.
    if (!normal.contains(QStringLiteral(".MODEL "), Qt::CaseInsensitive))
      ShowError(TR("Could not find .MODEL line in model."));
  } else if (prefix == QLatin1String("X")) {
    ShowError(TR("Parts with prefix of X require models."));
    return {};
  }
  return SpiceMappingRules::InputsFromElementTable(prefix, pinCount);
}

int SpiceModelInputNumber(const QString& input)
{
  if (!input.startsWith(QLatin1Char('[')))
    return -1;
  const int close = input.indexOf(QLatin1Char(']'));
  bool ok = false;
  // For "[12] Model Input: D" the bracket closes at 3, and the two characters from 1 on give 12.
  // Without a closing bracket ok stays false, so the result is -1.
  const int number = close < 0 ? 0 : input.mid(1, close - 1).toInt(&ok);
  return ok ? number : -1;
}

QList<tSpicePinRow> SpicePinRows(const oDeviceSet* deviceSet)
{
  QList<tSpicePinRow> rows;
  if (!deviceSet)
    return rows;
  // The rows follow the order of gates and pins, and AssignDefaultModelInputs falls back on that
  // order. Gates without a symbol add no rows.
  for (const oGate* gate : LibraryLists::Of<oGate>(deviceSet->GetGates())) {
    if (!gate->GetSymbol())
      continue;
    for (const oPin* pin : gate->GetSymbol()->GetPins())
      rows.push_back({gate->GetName(), pin->GetDisplayName()});
  }
  return rows;
}

bool AssignDefaultModelInputs(const QList<tSpicePinRow>& rows, const QStringList& inputs,
                              const oSpicePinMapping* completeMapping, int gateCount, QList<int>& chosen)
{
  chosen.clear();
  // Each row needs one input. An empty list fails without a message, so an error that
  // GetModelInputs has shown is not followed by a second one. On failure the choice stays empty.
  if (inputs.size() != rows.size()) {
    if (!inputs.isEmpty())
      ShowError(TR("The # of pins on the part (%1) must match the # of pins in the model definition (%2).")
                    .arg(rows.size())
                    .arg(inputs.size()));
    return false;
  }
  for (int i = 0; i < rows.size(); ++i) {
    // The choices are positions in the input list, not input numbers. The default is the row's own
    // position, and it stands when there are several gates or no input has the pin's name.
    int index = i;
    if (completeMapping) {
      const int number = completeMapping->GetPinOrder(rows[i].gate, rows[i].pin);
      // With an existing mapping the input is found by its stored number; if no input has that
      // number, the first one is taken.
      index = 0;
      for (int k = 0; k < inputs.size(); ++k)
        if (SpiceModelInputNumber(inputs[k]) == number) {
          index = k;
          break;
        }
    } else if (gateCount <= 1) {
      // Names must match exactly, including case. The result can hold duplicates: pins A, B with
      // inputs B, C give 0 and 0, as A keeps its position and B finds its name.
      // BuildSpicePinMapping refuses such a choice until it is changed.
      for (int k = 0; k < inputs.size(); ++k)
        if (SpiceMappingRules::InputName(inputs[k]) == rows[i].pin) {
          index = k;
          break;
        }
    }
    chosen << index;
  }
  return true;
}

std::shared_ptr<oSpicePinMapping> BuildSpicePinMapping(const QList<tSpicePinRow>& rows,
                                                       const QStringList& chosenInputs, bool forDeviceSet,
                                                       bool requiresModel, const QString& previousPrefix,
                                                       const QString& modelName, const QString& modelText)
{
  // A set drops duplicates, so a smaller size means that some input was chosen twice.
  if (QSet<QString>(chosenInputs.begin(), chosenInputs.end()).size() != chosenInputs.size()) {
    ShowError(TR("You can only use each model pin once."));
    return nullptr;
  }
  auto mapping = std::make_shared<oSpicePinMapping>();
  for (int i = 0; i < rows.size() && i < chosenInputs.size(); ++i)
    mapping->SetPinOrder(rows[i].gate, rows[i].pin, SpiceModelInputNumber(chosenInputs[i]));
  if (forDeviceSet) {
    // A device set's mapping carries the prefix and, unless the prefix is intrinsic, the model
    // itself. In the other branch the prefix, model name and text are ignored.
    mapping->SetFlags(false, true);
    mapping->SetSpicePrefix(previousPrefix);
    if (!IsIntrinsicSpicePrefix(previousPrefix))
      mapping->SetModel(modelName.trimmed(), modelText);
  } else {
    mapping->SetFlags(true, !requiresModel);
  }
  // Both ways to get a null result show a message first, so the caller only has to stop.
  if (!mapping->IsComplete()) {
    ShowError(TR("Mapping failed - invalid map!"));
    return nullptr;
  }
  return mapping;
}

bool CheckSpiceModelName(const QString& name, QString& savedName)
{
  // The name is written even when a later test fails, so it may be used only after a true result.
  savedName = name.trimmed();
  if (savedName.contains(QRegularExpression(QStringLiteral("[\\s]+")))) {
    ShowError(TR("Model name cannot include spaces"));
    return false;
  }
  if (savedName.isEmpty()) {
    ShowError(TR("Model name field cannot be empty."));
    return false;
  }
  if (savedName.endsWith(QLatin1String(".mdl")))
    savedName.chop(4);
  // Tested again because the name ".mdl" is empty once its ending is removed. The path tests below
  // must also follow the removal: "...mdl" becomes "..".
  if (savedName.isEmpty()) {
    ShowError(TR("Model name field cannot be empty."));
    return false;
  }
  // The name becomes a file name inside the model folders; it must not reach outside.
  if (savedName.contains(QLatin1Char('/')) || savedName.contains(QLatin1Char('\\')) ||
      savedName == QLatin1String(".") || savedName == QLatin1String("..")) {
    ShowError(TR("Model name cannot include path separators."));
    return false;
  }
  return true;
}

QString PrepareSpiceModelText(const QString& text)
{
  QString savedText = text;
  while (savedText.startsWith(QLatin1Char('\n')) || savedText.startsWith(QLatin1Char('\r')))
    savedText.remove(0, 1);
  while (savedText.endsWith(QLatin1Char('\n')) || savedText.endsWith(QLatin1Char('\r')))
    savedText.chop(1);
  // Makes the text start with a comment line: ".MODEL D1 D" becomes "*", a line break and ".MODEL
  // D1 D". An empty text becomes just the comment line.
  if (!savedText.startsWith(QLatin1Char('*')))
    savedText.prepend(QStringLiteral("*\n"));
  return savedText;
}

bool CheckSpiceModelText(eSpiceModelKind kind, const QString& savedText)
{
  const SpiceMappingRules::tModelLines found = SpiceMappingRules::ScanModelLines(savedText);
  // A netlist error ends the check before the kind is considered, so its messages are not mixed
  // with those below.
  if (!CheckSpiceNetlist(savedText, false))
    return false;
  bool ok = true;
  if (kind == eSpiceModelKind::ModelCard) {
    if (!found.model) {
      ShowError(TR("The model card does not include the required .MODEL line, please check your model."));
      ok = false;
    }
    // Not an else branch: a subcircuit entered as a model card can get both messages. An intrinsic
    // kind passes with the netlist check alone.
    if (found.subckt || found.ends) {
      ShowError(TR("The model card cannot include subcircuit definitions."));
      ok = false;
    }
  } else if (kind == eSpiceModelKind::Subcircuit && !(found.subckt && found.ends)) {
    ShowError(
        TR("The subcircuit model does not include the required .SUBCKT and .ENDS lines, please check your "
           "model."));
    ok = false;
  }
  return ok;
}

bool VerifySpiceModelForSaving(eSpiceModelKind kind, const QString& name, const QString& text,
                               QString& savedName, QString& savedText)
{
  // The text is left untouched when the name fails; save the two results only after true.
  if (!CheckSpiceModelName(name, savedName))
    return false;
  savedText = PrepareSpiceModelText(text);
  return CheckSpiceModelText(kind, savedText);
}

bool IsDigitalSourceModelText(const QString& text)
{
  // The pattern is in lower case because the text is lowered before matching. It applies to single
  // lines that begin with ".model", and "input_file=" must directly follow the parenthesis, as in
  // ".MODEL src d_source (input_file=...".
  static const QRegularExpression pattern(QStringLiteral("^\\.model[\\s\\w]+d_source.*\\(input_file=.*$"));
  for (const QString& line : text.toLower().split(QLatin1Char('\n')))
    if (pattern.match(line).hasMatch())
      return true;
  return false;
}

QString DigitalSourcePrefixMessage()
{
  return TR("This part has a digital source SPICE model, but the prefix is not set correctly.  You must use "
            "subcircuit type (X) when mapping this model. ");
}

bool CheckDigitalSourcePrefix(bool digitalSource, const QString& prefix)
{
  // Case is ignored here, so "x" passes, whereas CheckSpiceModelKind accepts only a capital "X"
  // for a subcircuit.
  if (!digitalSource || prefix.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
    return true;
  ShowError(DigitalSourcePrefixMessage());
  return false;
}

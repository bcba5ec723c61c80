// The window-free rules of SPICE pin mapping: which kind of model a prefix wants, the
// model inputs a model text offers, the default choice of input per pin, the pin map
// built from a choice and the checks a model passes before it is saved. Each refusal is
// shown through ShowError and answered with false (or an empty result).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class oDeviceSet;
class oSpicePinMapping;

// In the order of the dialog's model-type list.
enum class eSpiceModelKind { Subcircuit = 0, ModelCard = 1, Intrinsic = 2 };

// The item text of a kind in the model-type list.
QString SpiceModelKindText(eSpiceModelKind kind);

// R, L, C, K, V, I, G, E, F, H, B or T, in either case.
bool IsIntrinsicSpicePrefix(const QString& prefix);

// The kind the dialog opens with. For a part: its SPICEPREFIX attribute alone and
// whether it requires a model; for a device set: its mapping's prefix (requiresModel is
// then whether that prefix is not intrinsic).
eSpiceModelKind SpiceKindForPart(const QString& attributePrefix, bool requiresModel);
eSpiceModelKind SpiceKindForDeviceSet(const QString& mappingPrefix);

// Whether the kind suits the prefix in effect; shows why not.
bool CheckSpiceModelKind(eSpiceModelKind kind, const QString& prefix);

// Tabs to blanks, single blanks, no blanks at line starts, continuation lines joined.
QString NormalizeSpiceModelText(const QString& text);

// "[n] Model Input: name", n from 1; pinCount is the pins of all gates of the device.
// Empty (after showing why) when the model offers none.
QStringList GetModelInputs(eSpiceModelKind kind, const QString& text, const QString& prefix, int pinCount);

// The number in "[n] ...", -1 when there is none.
int SpiceModelInputNumber(const QString& input);

// One row of the pin table: a gate name and a symbol pin's display name.
struct tSpicePinRow {
  QString gate;
  QString pin;
};

// The rows of a device set: gate by gate, each gate's symbol pins in symbol order.
QList<tSpicePinRow> SpicePinRows(const oDeviceSet* deviceSet);

// Per row the index into inputs preselected: from the mapping in effect when there is
// a complete one, else by position with several gates, else by name. Shows the count
// message and answers false when the inputs do not match the rows (nothing else is
// shown when there are no inputs).
bool AssignDefaultModelInputs(const QList<tSpicePinRow>& rows, const QStringList& inputs,
                              const oSpicePinMapping* completeMapping, int gateCount, QList<int>& chosen);

// The mapping for the chosen input texts (one per row), or null after the message.
// forDeviceSet: flags false/true and the strings from previousPrefix, modelName and
// modelText; for a part the flags are user map and !requiresModel, the strings empty.
std::shared_ptr<oSpicePinMapping> BuildSpicePinMapping(const QList<tSpicePinRow>& rows,
                                                       const QStringList& chosenInputs, bool forDeviceSet,
                                                       bool requiresModel, const QString& previousPrefix,
                                                       const QString& modelName, const QString& modelText);

// Checks a model before it is written to its file: name (no blanks, no path parts, not
// empty; a trailing ".mdl" dropped), text (a "*" line first, accepted as a model by the
// netlist check) and the lines its kind needs. Receives the file's name and text.
bool VerifySpiceModelForSaving(eSpiceModelKind kind, const QString& name, const QString& text,
                               QString& savedName, QString& savedText);

// The three parts of that check, for callers that write the file between them: the
// name (cleaned into savedName), the text as it is written, and the written text.
bool CheckSpiceModelName(const QString& name, QString& savedName);
QString PrepareSpiceModelText(const QString& text);
bool CheckSpiceModelText(eSpiceModelKind kind, const QString& savedText);

// Whether some line of the text is a d_source model card reading an input file.
bool IsDigitalSourceModelText(const QString& text);
// Why a digital source with another prefix is refused.
QString DigitalSourcePrefixMessage();
// A digital source must be mapped as a subcircuit (X, either case); shows why not.
bool CheckDigitalSourcePrefix(bool digitalSource, const QString& prefix);

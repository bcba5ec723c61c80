/*
 * Turns a board's design rules into text and back, in ".dru" files and in the XML of design files,
 * and works out copper, mask and clearance sizes from them. One table of keys ties names to places
 * in the parameter block, so the readers and writers of both forms share the same parsing and
 * formatting. The layer set-up string takes its own path: a recursive parser turns it into layers,
 * core marks and via steps, which then fill a via table and a layer set given by the caller.
 * Editing the stack changes that same model, and formatting it writes the string anew. A stack
 * must be reset before it is parsed, and its tables are refreshed after a change of layers or
 * steps.
 */
#include "checks/designrules.h"

#include "cstools.h"
#include "files.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "languages.h"
#include "messages.h"
#include "model/parsexml.h"
#include "texttools.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------
// The parameters of the text forms

namespace DesignRuleKeys {

// The kind fixes the C++ type behind the offset: int for lengths and integers, uint8_t for small
// integers, bool for flags, double for reals and an int array for lists. A kind that does not
// match its member makes ParseValue and FormatValue touch the wrong bytes, and the compiler does
// not notice.
enum eKind { rkLength, rkInteger, rkSmallInteger, rkFlag, rkReal, rkLengthList };

// The offset counts from the start of the parameter block, so one table serves any set of rules.
// The name is the spelling used in files.
struct cKey {
  const char* name;
  eKind kind;
  size_t offset;
  // Elements of a length list.
  int count;
};

// The member's name becomes the key through the preprocessor. Renaming a member therefore renames
// its key, and files written before no longer set it.
#define KELVO_RULE(member, kind) {#member, kind, offsetof(cDesignRuleParameters, member), 1}
// Takes the element count from the array member itself, so a change of its size carries over to
// reading and writing.
#define KELVO_RULE_LIST(member) \
  {#member, rkLengthList, offsetof(cDesignRuleParameters, member), int(std::size(cDesignRuleParameters{}.member))}

// Every parameter with a key, in the order in which both text forms write them (the
// layer set-up and the description have their own lines).
const cKey Keys[] = {
  KELVO_RULE_LIST(mtCopper),
  KELVO_RULE_LIST(mtIsolate),
  KELVO_RULE(mdWireWire, rkLength),
  KELVO_RULE(mdWirePad, rkLength),
  KELVO_RULE(mdWireVia, rkLength),
  KELVO_RULE(mdPadPad, rkLength),
  KELVO_RULE(mdPadVia, rkLength),
  KELVO_RULE(mdViaVia, rkLength),
  KELVO_RULE(mdSmdPad, rkLength),
  KELVO_RULE(mdSmdVia, rkLength),
  KELVO_RULE(mdSmdSmd, rkLength),
  KELVO_RULE(mdViaViaSameLayer, rkLength),
  KELVO_RULE(mnLayersViaInSmd, rkInteger),
  KELVO_RULE(mdCopperDimension, rkLength),
  KELVO_RULE(mdDrill, rkLength),
  KELVO_RULE(mdSmdStop, rkLength),
  KELVO_RULE(msWidth, rkLength),
  KELVO_RULE(msDrill, rkLength),
  KELVO_RULE(msMicroVia, rkLength),
  KELVO_RULE(msBlindViaRatio, rkReal),
  KELVO_RULE(rvPadTop, rkReal),
  KELVO_RULE(rvPadInner, rkReal),
  KELVO_RULE(rvPadBottom, rkReal),
  KELVO_RULE(rvViaOuter, rkReal),
  KELVO_RULE(rvViaInner, rkReal),
  KELVO_RULE(rvMicroViaOuter, rkReal),
  KELVO_RULE(rvMicroViaInner, rkReal),
  KELVO_RULE(rlMinPadTop, rkLength),
  KELVO_RULE(rlMaxPadTop, rkLength),
  KELVO_RULE(rlMinPadInner, rkLength),
  KELVO_RULE(rlMaxPadInner, rkLength),
  KELVO_RULE(rlMinPadBottom, rkLength),
  KELVO_RULE(rlMaxPadBottom, rkLength),
  KELVO_RULE(rlMinViaOuter, rkLength),
  KELVO_RULE(rlMaxViaOuter, rkLength),
  KELVO_RULE(rlMinViaInner, rkLength),
  KELVO_RULE(rlMaxViaInner, rkLength),
  KELVO_RULE(rlMinMicroViaOuter, rkLength),
  KELVO_RULE(rlMaxMicroViaOuter, rkLength),
  KELVO_RULE(rlMinMicroViaInner, rkLength),
  KELVO_RULE(rlMaxMicroViaInner, rkLength),
  KELVO_RULE(psTop, rkInteger),
  KELVO_RULE(psBottom, rkInteger),
  KELVO_RULE(psFirst, rkInteger),
  KELVO_RULE(psElongationLong, rkSmallInteger),
  KELVO_RULE(psElongationOffset, rkSmallInteger),
  KELVO_RULE(mvStopFrame, rkReal),
  KELVO_RULE(mvCreamFrame, rkReal),
  KELVO_RULE(mlMinStopFrame, rkLength),
  KELVO_RULE(mlMaxStopFrame, rkLength),
  KELVO_RULE(mlMinCreamFrame, rkLength),
  KELVO_RULE(mlMaxCreamFrame, rkLength),
  KELVO_RULE(mlViaStopLimit, rkLength),
  KELVO_RULE(srRoundness, rkReal),
  KELVO_RULE(srMinRoundness, rkLength),
  KELVO_RULE(srMaxRoundness, rkLength),
  KELVO_RULE(slThermalIsolate, rkLength),
  KELVO_RULE(slThermalsForVias, rkFlag),
  KELVO_RULE(dpMaxLengthDifference, rkLength),
  KELVO_RULE(dpGapFactor, rkReal),
  KELVO_RULE(checkAngle, rkFlag),
  KELVO_RULE(checkFont, rkFlag),
  KELVO_RULE(checkRestrict, rkFlag),
  KELVO_RULE(checkStop, rkFlag),
  KELVO_RULE(checkValues, rkFlag),
  KELVO_RULE(checkNames, rkFlag),
  KELVO_RULE(checkWireStubs, rkFlag),
  KELVO_RULE(checkPolygonWidth, rkFlag),
  KELVO_RULE(useDiameter, rkSmallInteger),
  KELVO_RULE(maxErrors, rkInteger),
};

#undef KELVO_RULE
#undef KELVO_RULE_LIST

// Names older files use for parameters that no longer exist.
const char* const ObsoleteDesignRuleNames[] = {"viaSetup", "checkGrid"};

// Compares with case, one key after the other. The pointer leads into the static table, so nobody
// frees it; null stands for an unknown name, which the two readers treat differently.
const cKey* FindKey(const QString& name)
{
  for (const cKey& key : Keys)
    if (name == QLatin1String(key.name))
      return &key;
  return nullptr;
}

// Asked by the XML reader alone, which would otherwise report these names. The ".dru" reader
// passes over unknown names anyway.
bool IsObsoleteName(const QString& name)
{
  for (const char* obsolete : ObsoleteDesignRuleNames)
    if (name == QLatin1String(obsolete))
      return true;
  return false;
}

// Where a key's value lives in the block.
template <typename T>
T* Field(cDesignRuleParameters& block, const cKey& key)
{
  // Nothing checks T against the key's kind; the caller picks it from the kind before it comes
  // here.
  return reinterpret_cast<T*>(reinterpret_cast<char*>(&block) + key.offset);
}

template <typename T>
const T* Field(const cDesignRuleParameters& block, const cKey& key)
{
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(&block) + key.offset);
}

// The key without a language suffix such as "[de]"; blanks before the bracket stay
// part of the key.
QString SplitLanguageSuffix(const QString& key, QString* language = nullptr)
{
  // "description[de]" gives the key "description" and the language "de". Without a bracket the key
  // comes back unchanged and the language is not touched, so the caller's starting value holds.
  // The expression is static and so compiled once, not for each line.
  static const QRegularExpression suffix(QStringLiteral("^(.*)\\s*\\[\\s*(\\w+)\\s*\\]"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch match = suffix.match(key);
  if (!match.hasMatch())
    return key;
  if (language)
    *language = match.captured(2);
  return match.captured(1);
}

// A bad part ends the list; with storeInvalid its slot takes the parser's invalid
// length, otherwise it keeps its value. Parts beyond the list are ignored.
bool ParseLengthList(const QString& text, int* values, int count, bool storeInvalid)
{
  // Fewer parts than elements leave the later elements as they were: three parts for a list of 16
  // change the first three and still count as success. Elements stored before a bad part are not
  // taken back.
  const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (int i = 0; i < parts.size() && i < count; ++i) {
    const int length = ParseLengthWithUnit(parts.at(i), unitInch);
    if (length == InvalidLength) {
      if (storeInvalid)
        values[i] = length;
      return false;
    }
    values[i] = length;
  }
  return true;
}

// Stores the value only when it fits the key's kind.
bool ParseValue(cDesignRuleParameters& block, const cKey& key, const QString& text, bool storeInvalid)
{
  // A false result means that the parameter kept its value, except for a list, whose elements up
  // to the bad part are already changed. Both readers rely on this when they go on after a bad
  // value.
  switch (key.kind) {
  case rkLength: {
    const int length = ParseLengthWithUnit(text, unitInch);
    if (length == InvalidLength)
      return false;
    *Field<int>(block, key) = length;
    return true;
  }
  case rkInteger:
    return ParseXmlIntKeeping(text, *Field<int>(block, key));
  case rkSmallInteger:
  case rkFlag: {
    int value = 0;
    if (!ParseXmlInt(text, value))
      return false;
    if (key.kind == rkFlag)
      *Field<bool>(block, key) = value != 0;
    else
      *Field<uint8_t>(block, key) = uint8_t(value);
    return true;
  }
  case rkReal: {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A ratio that is no number would make every size derived from it meaningless.
    if (!ok || !std::isfinite(value))
      return false;
    *Field<double>(block, key) = value;
    return true;
  }
  case rkLengthList:
    return ParseLengthList(text, Field<int>(block, key), key.count, storeInvalid);
  }
  return false;
}

// Reals take six decimals in ".dru" files and as few as they need in design files.
QString FormatValue(const cDesignRuleParameters& block, const cKey& key, bool shortReals)
{
  // Must read each kind with the type ParseValue stores it in, and write a form that ParseValue
  // takes back. A new kind needs a case in both.
  switch (key.kind) {
  case rkLength:
    return FormatLengthAuto(*Field<int>(block, key));
  case rkInteger:
    return QString::number(*Field<int>(block, key));
  case rkSmallInteger:
    return QString::number(*Field<uint8_t>(block, key));
  case rkFlag:
    return QString::number(*Field<bool>(block, key) ? 1 : 0);
  case rkReal: {
    // The ratio 0.25 is written as "0.250000" in the long form.
    const double value = *Field<double>(block, key);
    return shortReals ? FormatXmlReal(value) : QString::asprintf("%f", value);
  }
  // The blank is what ParseLengthList splits at, so a formatted length must not contain one, or
  // the list would come back with shifted elements.
  case rkLengthList: {
    QStringList parts;
    const int* values = Field<int>(block, key);
    for (int i = 0; i < key.count; ++i)
      parts.append(FormatLengthAuto(values[i]));
    return parts.join(QLatin1Char(' '));
  }
  }
  return QString();
}

} // namespace DesignRuleKeys

// ---------------------------------------------------------------------------------
// Sizes that follow from the rules

namespace DesignRuleSizes {
// The lower bound first, then the upper one, so that a lower bound above the upper
// one gives the upper bound.
int Clamp(int value, int minimum, int maximum)
{
  // Clamp(5, 10, 8) first rises to 10 and then falls to 8. The sizes below depend on this order
  // when the rules hold a minimum above the maximum, which CheckPlausibility warns of but lets
  // through.
  return std::min(std::max(value, minimum), maximum);
}

// Must name the same layers as the top and the bottom test together. Layers 29 and 30 get the
// sizes and shapes of layers 1 and 16.
bool IsOuterLayer(int layer)
{
  return layer == 1 || layer == 16 || layer == 29 || layer == 30;
}

bool IsTopLayer(int layer)
{
  return layer == 1 || layer == 29;
}

bool IsBottomLayer(int layer)
{
  return layer == 16 || layer == 30;
}

// The drill with its annular ring on both sides; the own diameter is a lower bound only
// where it counts.
int RingDiameter(int drill, double ratio, int minimum, int maximum, int diameter, bool ownCounts)
{
  // With drill 1000, ratio 0.25 and bounds 300 and 500 the ring of 250 rises to 300 and the result
  // is 1000 + 2 * 300 = 1600. An own diameter of 2000 that counts gives 2000, one of 1200 changes
  // nothing.
  const int ring = Clamp(RoundToInt(drill * ratio), minimum, maximum);
  return std::max(drill + 2 * ring, ownCounts ? diameter : 0);
}
} // namespace DesignRuleSizes

// ---------------------------------------------------------------------------------
// cNetClass

cNetClass::cNetClass(int number, const QString& name) : number(number), name(name)
{
  // Gives a new class a full row of zeros. Clear and Assign may leave a row with fewer entries,
  // which GetClearance reads as zeros too.
  for (int i = 0; i < 16; ++i)
    clearances[i] = 0;
}

// Neither the number nor the clearances take part, so two classes that differ in their clearance
// rows still compare equal. The names compare without case.
bool cNetClass::operator==(const cNetClass& other) const
{
  return name.compare(other.name, Qt::CaseInsensitive) == 0 && width == other.width && drill == other.drill;
}

// The number stays, since it ties the class to its place in the list of rules.
void cNetClass::Clear()
{
  name.clear();
  width = 0;
  drill = 0;
  clearances.clear();
}

// The number is copied as well, unlike in Clear. A caller that fills a slot from a class of
// another number changes which number the slot is written under.
void cNetClass::Assign(const cNetClass& other)
{
  if (&other == this)
    return;
  number = other.number;
  name = other.name;
  width = other.width;
  drill = other.drill;
  clearances = other.clearances;
}

// A missing entry and a stored zero both mean that no clearance is set, so callers need not tell
// them apart.
int cNetClass::GetClearance(int classNumber) const
{
  const auto found = clearances.find(classNumber);
  return found == clearances.end() ? 0 : found->second;
}

// ---------------------------------------------------------------------------------
// cDesignRules: construction, copying, comparison

cDesignRules::cDesignRules(oDrawing* owner)
    : description(TR("<language en>\n<b>Kelvo Design Rules</b>\n<p>\nThe default Design Rules have been set to cover\n"
                     "a wide range of applications. Your particular design\nmay have different requirements, so "
                     "please make the\nnecessary adjustments and save your customized\ndesign rules under a new "
                     "name.\n</language en>")),
      owner(owner)
{
  // Makes 16 classes whose numbers equal their positions. Lookups by class number index this list
  // directly, so that match must hold.
  netClasses.reserve(16);
  for (int i = 0; i < 16; ++i)
    netClasses.append(QSharedPointer<cNetClass>::create(i, QString()));
  netClasses[0]->SetName(QStringLiteral("default"));
  // Goes through the setter so that the layer set is filled as well: "(1*16)" parses to layers 1
  // and 16 with a core between them and one via step through both.
  SetLayerSetup(QStringLiteral("(1*16)"));
}

// Keeps the text and the set of its layers in step, so a change of the text has to come through
// here. A text that does not parse is still kept, with an empty set, and its error message is
// dropped with the temporary stack.
void cDesignRules::SetLayerSetup(const QString& text)
{
  layerSetup = text;
  // The stack clears the set, and a set-up that parses fills it.
  cLayerStack(text, nullptr, &setupLayers).ParseSetup();
}

void cDesignRules::CopyRulesOnly(const cDesignRules& other)
{
  // The owner stays: these are still the rules of the drawing that holds them.
  if (&other == this)
    return;
  // Net classes are left out as well, and have to be copied with SetNetClasses where they are
  // wanted. The layer set is copied along with its text, which saves parsing it again.
  libraryMode = other.libraryMode;
  name = other.name;
  description = other.description;
  layerSetup = other.layerSetup;
  setupLayers = other.setupLayers;
  // The cast limits the assignment to the parameter block, so a parameter added there is copied
  // without a change here.
  static_cast<cDesignRuleParameters&>(*this) = other;
}

// Net classes, library mode and the owner do not count as a difference. A caller that wants to
// know of changed classes has to compare those itself.
bool cDesignRules::Differs(const cDesignRules& other) const
{
  return name != other.name || description != other.description || layerSetup != other.layerSetup ||
         std::memcmp(static_cast<const cDesignRuleParameters*>(this),
                     static_cast<const cDesignRuleParameters*>(&other), sizeof(cDesignRuleParameters)) != 0;
}

// ---------------------------------------------------------------------------------
// cDesignRules: net classes

cNetClass* cDesignRules::GetNetClass(int index) const
{
  // An index outside the list is reported and then answered with class 0, so callers get a usable
  // class and never null. This needs a list that is not empty, which the constructor sees to.
  if (index >= 0 && index < netClasses.size())
    return netClasses.at(index).data();
  ReportAssertion(QStringLiteral("Index < netClasses.size()"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
  return netClasses.at(0).data();
}

// The rules keep the ownership. SetNetClass writes into the existing objects, so pointers handed
// out here stay valid across it and show the new values.
QVector<cNetClass*> cDesignRules::GetNetClassPointers() const
{
  QVector<cNetClass*> pointers;
  pointers.reserve(netClasses.size());
  for (const QSharedPointer<cNetClass>& netClass : netClasses)
    pointers.append(netClass.data());
  return pointers;
}

// Ignores an index outside the list without a report, unlike GetNetClass. The source should carry
// the number of the slot, because Assign copies it.
void cDesignRules::SetNetClass(const cNetClass& source, int index)
{
  if (index >= 0 && index < netClasses.size())
    netClasses[index]->Assign(source);
}

// Slots beyond the given classes become empty classes without a name, which WriteXmlNetClasses
// leaves out. Given classes beyond the last slot are dropped.
void cDesignRules::SetNetClasses(const QVector<const cNetClass*>& classes)
{
  for (int i = 0; i < classes.size(); ++i)
    SetNetClass(*classes.at(i), i);
  for (int i = classes.size(); i < netClasses.size(); ++i)
    netClasses[i]->Assign(cNetClass(i, QString()));
}

int cDesignRules::GetMinWidth(int classIndex) const
{
  // The class can raise the rule's minimum but not lower it, and a width of 0 leaves the rule
  // alone.
  return std::max(GetNetClass(classIndex)->GetWidth(), msWidth);
}

int cDesignRules::GetMinDrill(int classIndex) const
{
  return std::max(GetNetClass(classIndex)->GetDrill(), msDrill);
}

// Works in three stages: the entry for the pair, else the larger of the two classes' own entries,
// and last the base if that is larger. The decider names the class whose row set the result, or -1
// when the base did. With a negative class number the result is 0 and the decider is left as the
// caller had it.
int cDesignRules::GetClassClearance(int base, int classA, int classB, int& decider) const
{
  if (classA < 0 || classB < 0)
    return 0;
  // A pair's clearance lives in the row of the higher class.
  const int high = std::max(classA, classB);
  // For classes 2 and 5 this reads entry 2 in the row of class 5. A value stored the other way
  // round, in row 2 under 5, is not seen.
  int value = GetNetClass(high)->GetClearance(std::min(classA, classB));
  decider = high;
  // Within one known class that entry is the class's own as well: nothing to fall back
  // on. The router asks this for nearly every pair it tests.
  if (value == 0 && classA == classB && classA < netClasses.size() && base >= 0) {
    // The base must not be negative for this shortcut: the long way compares it with 0 and would
    // return 0, not the base.
    decider = -1;
    return base;
  }
  if (value == 0) {
    // With own clearances of 200 for A and 300 for B the pair takes 300 and B decides; at a tie B
    // decides as well.
    const int ownA = GetNetClass(classA)->GetClearance(classA);
    const int ownB = GetNetClass(classB)->GetClearance(classB);
    value = ownA > ownB ? ownA : ownB;
    decider = ownA > ownB ? classA : classB;
  }
  const int result = std::max(base, value);
  // A class clearance equal to the base counts as the base's, so the decider names a class only
  // when it widened the distance.
  if (result <= base)
    decider = -1;
  return result;
}

int cDesignRules::GetNetClassClearance(int base, int classA, int classB) const
{
  int decider = -1;
  return GetClassClearance(base, classA, classB, decider);
}

int cDesignRules::GetMaxClearance() const
{
  // This is an upper bound over classes and rules. A distance left out of it would make a search
  // box too small to meet every object that matters, so a new distance parameter belongs in the
  // list below too.
  int result = 0;
  // Only a class's entries for itself and the classes below it count. The router asks
  // for the largest clearance for each search box, and walking each class's few entries
  // costs far less than looking each class number up in them.
  for (const QSharedPointer<cNetClass>& netClass : netClasses)
    for (const auto& [classNumber, clearance] : netClass->GetClearances())
      if (classNumber >= 0 && classNumber <= netClass->GetNumber())
        result = std::max(result, clearance);
  // Two of these, mdRestrict and mdExtra, have no key in the table above, so reading a file does
  // not set them; they still widen the result.
  for (int distance : {mdWireWire, mdWirePad, mdWireVia, mdPadPad, mdPadVia, mdViaVia, mdSmdPad, mdSmdVia,
                       mdSmdSmd, mdViaViaSameLayer, mdCopperDimension, mdRestrict, mdDrill, mdExtra, mdSmdStop})
    result = std::max(result, distance);
  return result;
}

// ---------------------------------------------------------------------------------
// cDesignRules: copper and mask sizes

int cDesignRules::GetPadDiameter(int layer, int drill, int diameter) const
{
  // In library mode a pad keeps the diameter it was given, and one with no diameter of its own
  // still gets it from the rules. Bits 1, 2 and 4 of useDiameter make the own diameter count on
  // the top, inner and bottom layers: a value of 5 does so on both outer sides but not inside.
  if (libraryMode && diameter > 0)
    return diameter;
  if (DesignRuleSizes::IsTopLayer(layer))
    return DesignRuleSizes::RingDiameter(drill, rvPadTop, rlMinPadTop, rlMaxPadTop, diameter, useDiameter & 1);
  if (DesignRuleSizes::IsBottomLayer(layer))
    return DesignRuleSizes::RingDiameter(drill, rvPadBottom, rlMinPadBottom, rlMaxPadBottom, diameter,
                                         useDiameter & 4);
  return DesignRuleSizes::RingDiameter(drill, rvPadInner, rlMinPadInner, rlMaxPadInner, diameter, useDiameter & 2);
}

int cDesignRules::GetViaDiameter(int layer, int drill, int diameter, bool microVia) const
{
  // Library mode makes no difference here, unlike for pads. Bit 8 of useDiameter stands for the
  // outer and bit 16 for the inner layers; micro vias share these bits but take their own ratio
  // and ring bounds.
  if (DesignRuleSizes::IsOuterLayer(layer))
    return microVia ? DesignRuleSizes::RingDiameter(drill, rvMicroViaOuter, rlMinMicroViaOuter, rlMaxMicroViaOuter,
                                                    diameter, useDiameter & 8)
                    : DesignRuleSizes::RingDiameter(drill, rvViaOuter, rlMinViaOuter, rlMaxViaOuter, diameter,
                                                    useDiameter & 8);
  return microVia ? DesignRuleSizes::RingDiameter(drill, rvMicroViaInner, rlMinMicroViaInner, rlMaxMicroViaInner,
                                                  diameter, useDiameter & 16)
                  : DesignRuleSizes::RingDiameter(drill, rvViaInner, rlMinViaInner, rlMaxViaInner, diameter,
                                                  useDiameter & 16);
}

int cDesignRules::GetPadShape(int layer, int shape, bool firstPad) const
{
  // A setting of -1 means that the pad keeps its own shape. With psTop at -1 and psFirst at 2, a
  // first pad of shape 0 becomes shape 2 on top and the other pads stay at 0. On inner layers the
  // shape is 1, and there the first pad makes no exception.
  if (libraryMode)
    return shape;
  int value;
  if (DesignRuleSizes::IsTopLayer(layer))
    value = psTop;
  else if (DesignRuleSizes::IsBottomLayer(layer))
    value = psBottom;
  else
    return 1;
  if (firstPad && psFirst != -1)
    value = psFirst;
  return value == -1 ? shape : value;
}

int cDesignRules::GetViaShape(int layer, int shape) const
{
  return DesignRuleSizes::IsOuterLayer(layer) ? shape : 1;
}

int cDesignRules::GetPadElongation(int shape, int diameter) const
{
  // Shapes other than 3 and 4 have no elongation and give 0. For shape 3 with psElongationLong at
  // 150, a diameter of 30000 gives 45000; the division drops any fraction.
  const int percent = shape == 3 ? psElongationLong : shape == 4 ? psElongationOffset : 0;
  // In 64 bits: a percentage of up to 255 times a 32-bit diameter.
  return int(int64_t(percent) * diameter / 100);
}

int cDesignRules::GetSmdRoundness(int dx, int dy, int roundness) const
{
  // A roundness of 100 cannot grow further, and in library mode the own value stands.
  if (libraryMode || roundness == 100)
    return roundness;
  // The shorter side sets the radius. For 20000 by 10000 with a factor of 0.25 the radius is 10000
  // * 0.25 * 0.5 = 1250, which gives 1250 * 200 / 10000 = 25 percent if the bounds allow it. A
  // minimum radius of 6000 would give 120 percent, so the result is capped at 100.
  const int m = std::min(dx, dy);
  const int radius = DesignRuleSizes::Clamp(int(m * srRoundness * 0.5), srMinRoundness, srMaxRoundness);
  // Has to come before the division below, as a side of zero length would divide by zero.
  if (m == 0)
    return roundness;
  const int percentage = std::min(RoundToInt(radius * 200.0 / m), 100);
  return std::max(percentage, roundness);
}

int cDesignRules::GetStopMaskFrame(int size) const
{
  // A size of 20000 with a factor of 0.1 gives 2000, which a minimum of 3000 raises to 3000.
  return DesignRuleSizes::Clamp(RoundToInt(size * mvStopFrame), mlMinStopFrame, mlMaxStopFrame);
}

int cDesignRules::GetCreamMaskFrame(int size) const
{
  return DesignRuleSizes::Clamp(RoundToInt(size * mvCreamFrame), mlMinCreamFrame, mlMaxCreamFrame);
}

bool cDesignRules::IsMicroViaSpan(uint8_t span, const cLayerSet& layers, int drill) const
{
  // A via with no drill of its own is judged by the smallest micro via the rules allow.
  if (drill == 0)
    drill = msMicroVia;
  // The low four bits hold the first layer less one and the high four the last layer less one:
  // 0x10 runs from layer 1 to layer 2. Present layers are counted, not numbers, so in a two-layer
  // board the through span would pass as well and has to be excluded by name. The drill must also
  // be smaller than the normal minimum.
  return layers.CountInRange((span & 0x0F) + 1, (span >> 4) + 1) <= 2 && span != ThroughViaSpan && drill < msDrill;
}

// The insulation stored under a layer is the one below it, so that of the last present layer does
// not count. Layers 1 and 16 give mtCopper[0] + mtIsolate[0] + mtCopper[15].
int cDesignRules::GetBoardThickness(const cLayerStack& stack) const
{
  int last = 0;
  for (int layer = 1; layer <= 16; ++layer)
    if (stack.IsPresent(layer))
      last = layer;
  int thickness = 0;
  for (int layer = 1; layer <= 16; ++layer) {
    if (!stack.IsPresent(layer))
      continue;
    thickness += mtCopper[layer - 1];
    if (layer != last)
      thickness += mtIsolate[layer - 1];
  }
  // A single layer has no gap to the next one, so its carrier is taken from the first entry,
  // whichever layer is present.
  if (stack.GetLayerCount() == 1)
    thickness += mtIsolate[0];
  return thickness;
}

bool cDesignRules::HasBuiltInThicknesses(const cLayerStack& stack) const
{
  // A default-constructed block supplies the built-in values. The comparison covers just the
  // entries that GetBoardThickness adds up, so a changed entry of an absent layer does not matter.
  const cDesignRuleParameters builtIn;
  int last = 0;
  for (int layer = 1; layer <= 16; ++layer)
    if (stack.IsPresent(layer))
      last = layer;
  for (int layer = 1; layer <= 16; ++layer) {
    if (!stack.IsPresent(layer))
      continue;
    if (mtCopper[layer - 1] != builtIn.mtCopper[layer - 1])
      return false;
    if (layer != last && mtIsolate[layer - 1] != builtIn.mtIsolate[layer - 1])
      return false;
  }
  return stack.GetLayerCount() != 1 || mtIsolate[0] == builtIn.mtIsolate[0];
}

// Spreads the insulation over the gaps so that GetBoardThickness gives the wanted total again
// after the stack has changed. Copper is taken as it stands, so mtCopper must be set before.
// Entries that belong to no gap are not touched.
void cDesignRules::KeepBoardThickness(const cLayerStack& stack, int thickness)
{
  // The usual prepreg of a multilayer press (one 7628 or two 2116 sheets).
  constexpr int PrepregThickness = 64000;
  std::vector<int> gaps;
  int copper = 0;
  int last = 0;
  for (int layer = 1; layer <= 16; ++layer)
    if (stack.IsPresent(layer))
      last = layer;
  for (int layer = 1; layer <= 16; ++layer) {
    if (!stack.IsPresent(layer))
      continue;
    copper += mtCopper[layer - 1];
    if (layer != last)
      gaps.push_back(layer);
  }
  // Nothing changes when there is no gap to fill or when the copper alone uses up the thickness.
  const int64_t insulation = int64_t(thickness) - copper;
  if (gaps.empty() || insulation <= 0)
    return;
  int prepregs = 0;
  for (const int layer : gaps)
    prepregs += !stack.IsCoreAfter(layer);
  const int cores = int(gaps.size()) - prepregs;
  // Prepregs get their usual thickness and the cores share the rest. For a total of 512000 with
  // 44800 of copper and gaps after layers 1, 2 and 15, the second a core, the insulation is 467200
  // and the core gets 467200 - 2 * 64000 = 339200.
  const int64_t coreShare = cores > 0 ? (insulation - int64_t(prepregs) * PrepregThickness) / cores : 0;
  // A core thinner than a prepreg would make no sensible board, so then the gaps share the
  // insulation evenly, as they do in a stack without cores.
  const bool layered = cores > 0 && coreShare >= PrepregThickness;
  const int64_t even = insulation / int64_t(gaps.size());
  int64_t given = 0;
  int rest = gaps.front();
  for (const int layer : gaps) {
    const bool core = stack.IsCoreAfter(layer);
    const int64_t share = !layered ? even : core ? coreShare : PrepregThickness;
    mtIsolate[layer - 1] = int(share);
    given += share;
    // Moves on to the first core and stays there. With an even split it remains at the first gap,
    // whatever its kind: 100000 over three gaps gives 33333 each, and the last 1 goes to that gap.
    if (layered && core && !stack.IsCoreAfter(rest))
      rest = layer;
  }
  // What the division left over goes into a core, so that the total is exact.
  mtIsolate[rest - 1] += int(insulation - given);
}

// ---------------------------------------------------------------------------------
// cDesignRules: ".dru" files

bool cDesignRules::ReadDruFile(const QString& path)
{
  // Reads over the present rules: parameters the file does not name keep their values. After a
  // parse error the lines read before it have already taken effect, so a caller that needs the old
  // rules must hold a copy.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowError(TR("Can't open %1").arg(path));
    return false;
  }
  // Splitting yields at least one string even for an empty file, so asking for the last one is
  // allowed. An empty file then has no lines and is read without error.
  QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
  // The line break that ends the last line starts no further one.
  if (lines.constLast().isEmpty())
    lines.removeLast();
  name = StripFileExtension(GetFileNamePart(path));
  // Description lines are merged by language into what is there, so the old text has to go first.
  description.clear();
  int errorLine = 0;
  if (!ReadDruLines(lines, errorLine)) {
    ShowError(TR("Parse error in design rules file\n%1, line %2").arg(path).arg(errorLine));
    return false;
  }
  return true;
}

namespace {

// The file is read byte by byte as ISO 8859-1, where 0x85 and 0xA0 are white space;
// as the last byte of a description's UTF-8 they belong to its text.
QString TrimFileBlanks(const QString& text)
{
  const auto blank = [](QChar c) { return c.unicode() == ' ' || (c.unicode() >= '\t' && c.unicode() <= '\r'); };
  int first = 0, last = text.size();
  while (first < last && blank(text[first]))
    ++first;
  while (last > first && blank(text[last - 1]))
    --last;
  return text.mid(first, last - first);
}

} // namespace

bool cDesignRules::ReadDruLines(const QStringList& lines, int& errorLine)
{
  // A bad thickness does not stop the reading; it fails the file at its end.
  bool listFailed = false;
  // Every line needs a key, an equals sign and a value, so even a blank line fails the file. The
  // number is set before the checks, so it names the line at which a return from within the loop
  // happens.
  for (int i = 0; i < lines.size(); ++i) {
    errorLine = i + 1;
    QString line = lines.at(i);
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    // The first equals sign splits the line, so a value may contain further ones.
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0)
      return false;
    QString language;
    const QString key = DesignRuleKeys::SplitLanguageSuffix(TrimFileBlanks(line.left(equals)), &language);
    QString value = TrimFileBlanks(line.mid(equals + 1));
    if (key.isEmpty() || value.isEmpty())
      return false;
    if (key == QLatin1String("description")) {
      // A backslash and an "n" are a line break; a doubled backslash before an "n" is
      // the backslash itself, so that a path such as C:\new comes back as it went.
      // Written as UTF-8, read as single bytes.
      MergeLanguageText(description, DecodeMixedUtf8(UnescapeScriptLineBreaks(value)), language);
    } else if (key == QLatin1String("layerSetup")) {
      // Here each backslash with an "n" becomes a line break, without the doubling that
      // descriptions have. A set-up that does not parse raises no error at this point.
      SetLayerSetup(value.replace(QLatin1String("\\n"), QLatin1String("\n")));
    } else if (const DesignRuleKeys::cKey* found = DesignRuleKeys::FindKey(key)) {
      // A name outside the table falls through without an error, so files with further keys can
      // still be read. A bad value ends the reading at once unless it belongs to a thickness list.
      if (!DesignRuleKeys::ParseValue(*this, *found, value, true)) {
        if (found->kind != DesignRuleKeys::rkLengthList)
          return false;
        listFailed = true;
      }
    }
  }
  return !listFailed;
}

bool cDesignRules::WriteDruFile(const QString& path)
{
  // Opened before the name is changed, so a path that cannot be written leaves the rules as they
  // were.
  cFile file(path, "wt");
  if (!file.stream)
    return false;
  name = StripFileExtension(GetFileNamePart(path));
  const auto escaped = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1String("\\n")); };
  QByteArray out;
  // Each language on a line of its own; the break after a language's opening tag is
  // the section's form, not its text, so it is left behind with the tag. An empty
  // description would give a line the reader refuses, so there is none then. The
  // backslashes of a description that stand before an "n" are doubled, or they would
  // come back as line breaks.
  const cLanguageSections sections = SplitLanguageSections(description);
  if (sections.empty()) {
    // A text without language sections goes out under the plain key, and the reader then merges it
    // with an empty language.
    if (!description.isEmpty())
      out += "description = " + EscapeScriptLineBreaks(description).toUtf8() + '\n';
  } else {
    for (const auto& section : sections)
      if (!section.second.isEmpty())
        out += "description[" + section.first.toLatin1() +
               "] = " + EscapeScriptLineBreaks(section.second).toUtf8() + '\n';
  }
  // An empty set-up would be refused as well; the reader then keeps the one it has.
  if (!layerSetup.isEmpty())
    out += "layerSetup = " + escaped(layerSetup).toLatin1() + '\n';
  // Follows the order of the table and writes each parameter, also one at its default, so the file
  // does not depend on built-in values.
  for (const DesignRuleKeys::cKey& key : DesignRuleKeys::Keys)
    out += QByteArray(key.name) + " = " + DesignRuleKeys::FormatValue(*this, key, false).toLatin1() + '\n';
  file.Write(out.constData(), 1, size_t(out.size()));
  return file.Close() == 0;
}

// ---------------------------------------------------------------------------------
// cDesignRules: design files

void cDesignRules::ReadXml(cXmlReadContext& reader)
{
  // The callback answers false for an attribute it does not use. The same pattern serves the other
  // elements below.
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool&) {
    if (attribute != QLatin1String("name"))
      return false;
    name = value;
    return true;
  });
  // The description in hand is dropped at the first description element and not before: several
  // languages then add up, while an element without any keeps the text it had.
  bool describedHere = false;
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() == QLatin1String("description")) {
      QString language;
      ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool&) {
        if (attribute != QLatin1String("language"))
          return false;
        language = value;
        return true;
      });
      if (!describedHere)
        description.clear();
      describedHere = true;
      QString text = reader.ReadXmlElementText();
      MergeLanguageText(description, text.replace(QLatin1String("\\n"), QLatin1String("\n")), language);
    } else if (reader.name() == QLatin1String("param")) {
      QString key;
      QString value;
      ReadXmlAttributes(reader, [&](const QString& attribute, const QString& text, bool&) {
        if (attribute == QLatin1String("name"))
          key = text;
        else if (attribute == QLatin1String("value"))
          value = text;
        else
          return false;
        return true;
      });
      // A parameter without a name or a value ends the reading of these rules, whereas a bad value
      // or an unknown name is reported and the next parameter follows.
      if (key.isEmpty()) {
        reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
        return;
      }
      if (value.isEmpty()) {
        reader.ReportXmlInvalidAttribute(QStringLiteral("value"));
        return;
      }
      const QString parameter = DesignRuleKeys::SplitLanguageSuffix(key);
      if (parameter == QLatin1String("layerSetup")) {
        SetLayerSetup(value);
      } else if (const DesignRuleKeys::cKey* found = DesignRuleKeys::FindKey(parameter)) {
        // A thickness list ends quietly at its first bad part; any other bad value keeps
        // the parameter as it was.
        if (!DesignRuleKeys::ParseValue(*this, *found, value, false) && found->kind != DesignRuleKeys::rkLengthList)
          reader.ReportXmlInvalidValue(QStringLiteral("value"), value);
      } else if (!DesignRuleKeys::IsObsoleteName(parameter)) {
        // Reports the key as it stood in the file, with its suffix. Names on the obsolete list
        // pass unreported, so older designs load without complaint.
        reader.ReportXmlInvalidValue(QStringLiteral("name"), key);
      }
      reader.SkipXmlElement();
    } else {
      reader.SkipUnexpectedXmlElement(true);
    }
  }
}

void cDesignRules::WriteXml(QTextStream& out) const
{
  // The HTML escapes, from the escaping of element text, which also drops the
  // characters no XML file can hold.
  const auto writeDescription = [&out](const QString& language, const QString& text) {
    out << "<description" << XmlStringAttribute("language", language) << '>'
        << XmlEscapeText(text)
               .replace(QLatin1Char('"'), QLatin1String("&quot;"))
               .replace(QLatin1String("\\n"), QLatin1String("\n"))
        << "</description>\n";
  };
  const cLanguageSections sections = SplitLanguageSections(description);
  // A text without sections is written as English, even when it is empty. The ".dru" writer leaves
  // an empty one out.
  if (sections.empty())
    writeDescription(QStringLiteral("en"), description);
  for (const auto& section : sections)
    writeDescription(section.first, section.second);
  const auto writeParam = [&out](const char* key, const QString& value) {
    out << "<param" << XmlStringAttribute("name", QLatin1String(key)) << XmlStringAttribute("value", value)
        << "/>\n";
  };
  // The set-up comes first and does not go through the table, since its setter has to fill the
  // layer set as well.
  writeParam("layerSetup", layerSetup);
  for (const DesignRuleKeys::cKey& key : DesignRuleKeys::Keys)
    writeParam(key.name, DesignRuleKeys::FormatValue(*this, key, true));
}

void cDesignRules::ReadXmlNetClass(cXmlReadContext& reader)
{
  // The attributes may come in any order, so they are gathered here and stored once the number,
  // and with it the class, is known.
  int number = -1;
  QString className;
  int width = 0;
  int drill = 0;
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (attribute == QLatin1String("number")) {
      int parsed = -1;
      valid = ParseXmlInt(value, parsed) && parsed >= 0 && parsed < netClasses.size();
      if (valid)
        number = parsed;
    } else if (attribute == QLatin1String("name")) {
      className = value;
    } else if (attribute == QLatin1String("width")) {
      // Kept as read when out of range, 0 when no number; a value that has no 32-bit
      // length ("nan", beyond 6710 mm) is no number, or it would be written back as the
      // invalid length.
      valid = ParseXmlDistance(value, width, 64000000);
      if (width == INT_MIN)
        width = 0;
    } else if (attribute == QLatin1String("drill")) {
      valid = ParseXmlDistance(value, drill, 64000000);
      if (drill == INT_MIN)
        drill = 0;
    } else {
      return false;
    }
    return true;
  });
  // A missing number and one outside the list both end here, before a class has been changed.
  if (number < 0) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("number"));
    return;
  }
  // Overwrites the class that already has this number, but does not empty its clearance row:
  // entries the element does not name keep their values.
  cNetClass* netClass = netClasses[number].data();
  netClass->SetName(className);
  netClass->SetWidth(width);
  netClass->SetDrill(drill);
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() != QLatin1String("clearance")) {
      reader.SkipUnexpectedXmlElement(true);
      continue;
    }
    int other = -1;
    int clearance = 0;
    ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
      if (attribute == QLatin1String("class")) {
        int parsed = -1;
        valid = ParseXmlInt(value, parsed) && parsed >= 0 && parsed < netClasses.size();
        if (valid)
          other = parsed;
      } else if (attribute == QLatin1String("value")) {
        int parsed = 0;
        valid = ParseXmlDistance(value, parsed, 64000000);
        // A clearance out of range becomes 0, which means none is set, while an out-of-range width
        // or drill is kept as read.
        clearance = valid ? parsed : 0;
      } else {
        return false;
      }
      return true;
    });
    // Ends the reading of the class; the clearances before this one are already stored.
    if (other < 0) {
      reader.ReportXmlInvalidAttribute(QStringLiteral("class"));
      return;
    }
    netClass->SetClearance(other, clearance);
    reader.SkipXmlElement();
  }
}

void cDesignRules::WriteXmlNetClasses(QTextStream& out) const
{
  for (const QSharedPointer<cNetClass>& netClass : netClasses) {
    // A class without a name counts as unused. Its width, drill and clearances are not written
    // either.
    if (netClass->GetName().isEmpty())
      continue;
    out << "<class" << XmlIntAttribute("number", netClass->GetNumber())
        << XmlStringAttribute("name", netClass->GetName()) << m2s("width", netClass->GetWidth())
        << m2s("drill", netClass->GetDrill()) << ">\n";
    // Only the row up to the class's own number means anything.
    for (int j = 0; j <= netClass->GetNumber(); ++j)
      if (netClass->GetClearance(j) > 0)
        out << "<clearance" << XmlIntAttribute("class", j) << m2s("value", netClass->GetClearance(j)) << "/>\n";
    out << "</class>\n";
  }
}

// ---------------------------------------------------------------------------------
// cLayerStack: parsing

namespace LayerSetupText {
bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool IsOpening(char c)
{
  return c == '(' || c == '[';
}

bool IsClosing(char c)
{
  return c == ')' || c == ']';
}

// The digits from begin to end as a number; a long run stops growing past any layer.
int ReadDigits(const QByteArray& text, int begin, int end)
{
  // "99999" goes 9, 99, 999 and then stays at 1000, so a long run cannot overflow and still fails
  // the check for at most 16 in ReadLayerNumber.
  int value = 0;
  for (int i = begin; i < end && IsDigit(text[i]); ++i)
    value = std::min(value * 10 + (text[i] - '0'), 1000);
  return value;
}

// Where the number of the layer stands in a set-up text: its first occurrence as a
// whole number that is no blind via depth ("[d:" or ":d]"); -1 when there is none.
int FindLayer(const QString& text, int layer, int* numberEnd = nullptr)
{
  // In "[2:1+2*15+16:15]" layer 2 is found at position 5, since the 2 at position 1 stands between
  // a bracket and a colon. Comparing whole runs of digits keeps layer 1 from being found inside
  // 16.
  const QString number = QString::number(layer);
  for (int i = 0; i < text.size(); ++i) {
    if (!text[i].isDigit() || (i > 0 && text[i - 1].isDigit()))
      continue;
    int end = i;
    while (end < text.size() && text[end].isDigit())
      ++end;
    if (text.midRef(i, end - i) != number)
      continue;
    const QChar before = i > 0 ? text[i - 1] : QChar();
    const QChar after = end < text.size() ? text[end] : QChar();
    if ((before == QLatin1Char('[') && after == QLatin1Char(':')) ||
        (before == QLatin1Char(':') && after == QLatin1Char(']')))
      continue;
    if (numberEnd)
      *numberEnd = end;
    return i;
  }
  return -1;
}

// Gives the position just behind the number, where a closing bracket can be inserted, or -1 when
// the layer is not in the text.
int FindLayerEnd(const QString& text, int layer)
{
  int end = -1;
  FindLayer(text, layer, &end);
  return end;
}

// Widens [left, right) until the brackets inside it pair up: an unpaired closing one
// takes in its partner to the left, an unpaired opening one its partner to the right.
void Balance(const QString& text, int& left, int& right)
{
  // In "(1+2)*(15+16)" a range from the 1 to behind the 16 is [1, 12). It holds one unpaired
  // closing and one unpaired opening bracket, so it grows to [0, 13), the whole text. A bracket
  // put around the unwidened range would cross the others.
  int open = 0;
  int unpairedClosing = 0;
  for (int i = left; i < right; ++i) {
    const char c = text[i].toLatin1();
    if (IsOpening(c)) {
      ++open;
    } else if (IsClosing(c)) {
      if (open > 0)
        --open;
      else
        ++unpairedClosing;
    }
  }
  for (int i = left - 1; i >= 0 && unpairedClosing > 0; --i) {
    const char c = text[i].toLatin1();
    if (IsClosing(c))
      ++unpairedClosing;
    else if (IsOpening(c) && --unpairedClosing == 0)
      left = i;
  }
  for (int i = right; i < text.size() && open > 0; ++i) {
    const char c = text[i].toLatin1();
    if (IsOpening(c))
      ++open;
    else if (IsClosing(c) && --open == 0)
      right = i + 1;
  }
}

// Where the bracket level, counted from the start position on, is last back at zero;
// going backwards when asked.
int LastLevelPosition(const QString& text, int start, bool backwards)
{
  // Starting at the 1 of "(1+2)*15" the forward search stops at the closing bracket and returns
  // its position: the stretch up to there is the longest that can be bracketed without crossing.
  // Going backwards the result is the first position of that stretch.
  int level = 0;
  int result = start;
  if (!backwards) {
    for (int i = start; i < text.size(); ++i) {
      const char c = text[i].toLatin1();
      level += IsOpening(c) ? 1 : IsClosing(c) ? -1 : 0;
      if (level < 0)
        break;
      if (level == 0)
        result = i + 1;
    }
  } else {
    for (int i = start - 1; i >= 0; --i) {
      const char c = text[i].toLatin1();
      level += IsClosing(c) ? 1 : IsOpening(c) ? -1 : 0;
      if (level < 0)
        break;
      if (level == 0)
        result = i;
    }
  }
  return result;
}
} // namespace LayerSetupText

cLayerStack::cLayerStack(const QString& setup, cViaSpanTable* viaTable, cLayerSet* layerSet)
    : setupText(setup.toLatin1()), viaTable(viaTable), layerSet(layerSet)
{
  // Writes into the caller's tables at once: default spans in the via table and an empty layer
  // set. If the parse then fails they stay like that. The stack does not own them, so they must
  // outlive it.
  Reset();
}

void cLayerStack::SetSetup(const QString& setup)
{
  setupText = setup.toLatin1();
  Reset();
}

void cLayerStack::Reset()
{
  maxDepth = 0;
  stepCount = 0;
  std::fill(std::begin(steps), std::end(steps), cStep());
  std::fill(std::begin(present), std::end(present), false);
  std::fill(std::begin(coreAfter), std::end(coreAfter), false);
  layerCount = 0;
  lastLayer = 0;
  // A set-up may begin with a layer or a bracket but not with a sign. The parser flips this flag
  // across all bracket levels.
  expectLayer = true;
  if (viaTable)
    SetViaSpanDefaults(*viaTable);
  if (layerSet)
    layerSet->Clear();
}

bool cLayerStack::ParseSetup()
{
  if (setupText.isEmpty()) {
    SetError(TR("empty setup string"));
    return false;
  }
  // Parses into the state Reset left behind and does not clear it itself. A second call on the
  // same stack would fail, since a layer has already been read and a sign would be expected. The
  // tables are filled after a full success, never from half a set-up.
  if (!ParseRange(0, setupText.size(), nullptr, nullptr, 0))
    return false;
  Update();
  return true;
}

// Parses one bracket level and calls itself through ParseSpan for each bracket. The last layer and
// the expected token are members, so the ascending order and the alternation of layers and signs
// hold across brackets. The two results cover the spans of this level, not its plain layers, and
// stay 0 when it has none.
bool cLayerStack::ParseRange(int begin, int end, int* firstOut, int* lastOut, int depth)
{
  // Limits the text shown with an error to the range being parsed.
  textEnd = end;
  maxDepth = std::max(maxDepth, depth);
  // The first and last layer of the spans at this level.
  int first = 0;
  int last = 0;
  int position = begin;
  while (position < end) {
    const char c = setupText[position];
    if (c == '*' || c == '+') {
      // The star marks a core below the last layer; a plus leaves the mark off, which means
      // prepreg.
      if (c == '*' && lastLayer >= 1)
        coreAfter[lastLayer] = true;
      // A sign needs a layer before it and something after it within the same level, so "1+" and
      // "(+2)" both fail here.
      if (expectLayer || position == end - 1) {
        SetError(TR("unexpected '%1'").arg(QLatin1Char(c)), position);
        return false;
      }
      expectLayer = true;
      ++position;
    } else if (LayerSetupText::IsDigit(c)) {
      if (!expectLayer) {
        SetError(TR("missing '+' or '*'"), position);
        return false;
      }
      expectLayer = false;
      const int layer = ReadLayerNumber(position, begin, end, false);
      if (layer < 0)
        return false;
      // Compares with the last layer read at any level, so "(1+2)*2" is refused. This also rules
      // out duplicates, which would make the layer count wrong.
      if (layer <= lastLayer) {
        SetError(TR("layers must be given in ascending order"), position);
        return false;
      }
      present[layer] = true;
      lastLayer = layer;
      ++layerCount;
      // ReadLayerNumber leaves the position alone, so the digits are passed over here.
      while (position < end && LayerSetupText::IsDigit(setupText[position]))
        ++position;
    } else if (LayerSetupText::IsOpening(c)) {
      if (!ParseSpan(position, begin, end, first, last, depth))
        return false;
    } else {
      SetError(TR("unexpected '%1'").arg(QLatin1Char(c)), position);
      return false;
    }
  }
  if (firstOut)
    *firstOut = first;
  if (lastOut)
    *lastOut = last;
  return true;
}

bool cLayerStack::ParseSpan(int& position, int begin, int end, int& first, int& last, int depth)
{
  const bool blind = setupText[position] == '[';
  // The steps completed and the spans still open around this one.
  if (stepCount + depth >= MaxSteps) {
    SetError(TR("too many layer steps"));
    return false;
  }
  if (!expectLayer) {
    SetError(TR("missing '+' or '*'"), position);
    return false;
  }
  // Brackets that cross are caught in the nested call: for "([1)]" the round pair encloses "[1",
  // where the square bracket has no partner.
  const int closing = FindClosingBracket(position, end);
  if (closing < 0) {
    SetError(TR("missing '%1'").arg(QLatin1Char(blind ? ']' : ')')), end);
    return false;
  }
  int contentBegin = position + 1;
  int contentEnd = closing;
  bool hasTop = false;
  bool hasBottom = false;
  int depthT = 0;
  int depthB = 0;
  // For "[2:1+2*15+16:15]" the top depth becomes 2 and the bottom depth 15, and the content
  // shrinks to "1+2*15+16". The depths must be cut off before the nested parse, which knows no
  // colon.
  if (blind) {
    // "d:" right after the bracket, ":d" right before its partner.
    int digitsEnd = contentBegin;
    while (digitsEnd < closing && LayerSetupText::IsDigit(setupText[digitsEnd]))
      ++digitsEnd;
    if (digitsEnd > contentBegin && digitsEnd < closing && setupText[digitsEnd] == ':') {
      hasTop = true;
      depthT = LayerSetupText::ReadDigits(setupText, contentBegin, digitsEnd);
      contentBegin = digitsEnd + 1;
    }
    // Stops at the content left by the top depth, so one colon cannot serve twice: "[2:15]" has a
    // top depth of 2 and no bottom one.
    int digitsBegin = closing;
    while (digitsBegin > contentBegin && LayerSetupText::IsDigit(setupText[digitsBegin - 1]))
      --digitsBegin;
    if (digitsBegin < closing && digitsBegin - 1 >= contentBegin && setupText[digitsBegin - 1] == ':') {
      hasBottom = true;
      depthB = LayerSetupText::ReadDigits(setupText, digitsBegin, closing);
      contentEnd = digitsBegin - 1;
    }
    if (!hasTop && !hasBottom) {
      SetError(TR("missing blind via depth"), position);
      return false;
    }
  }
  int nestedFirst = 0;
  int nestedLast = 0;
  if (!ParseRange(contentBegin, contentEnd, &nestedFirst, &nestedLast, depth + 1))
    return false;
  // The nested parse narrowed the range for error texts; from here on messages refer to this level
  // again.
  textEnd = end;
  // A number at the edge of the content is the span's end. Where a bracket stands there the result
  // is 0 and the ends of the nested spans take over: "((1+2)*(15+16))" runs from 1 to 16 that way.
  int from = ReadLayerNumber(contentBegin, contentBegin, contentEnd, false);
  int to = ReadLayerNumber(contentEnd - 1, contentBegin, contentEnd, true);
  if (from < 0 || to < 0)
    return false;
  if (from == 0)
    from = nestedFirst;
  if (to == 0)
    to = nestedLast;
  // Empty brackets end here as well, as both ends are then 0.
  if (from == to) {
    SetError(TR("a via requires at least two layers"), contentBegin);
    return false;
  }
  // The first span of a level fixes where the level begins, while every span moves its end:
  // "(1+2)*(15+16)" gives 1 and 16 to the level around it.
  if (first == 0)
    first = from;
  if (blind) {
    // A depth needs a layer strictly inside the span. This is checked after the nested parse
    // because the layers inside are not known as present before.
    if (to - first < 2) {
      SetError(TR("too few layers for blind vias"), contentBegin);
      return false;
    }
    const auto invalidDepth = [&](bool given, int layer) {
      return given && (!IsPresent(layer) || layer <= first || layer >= to);
    };
    if (invalidDepth(hasTop, depthT) || invalidDepth(hasBottom, depthB)) {
      SetError(TR("invalid blind vias"), begin);
      return false;
    }
  }
  cStep step;
  // Inner spans are complete, and so stored, before the ones around them. In "((1+2)*(15+16))" the
  // two inner steps get level 1 and the outer one level 2.
  step.level = maxDepth - depth;
  step.layerT = from;
  step.layerB = to;
  step.depthT = depthT;
  step.depthB = depthB;
  step.throughOrBuried = !blind;
  AppendStep(step);
  present[from] = present[to] = true;
  position = closing + 1;
  last = to;
  return true;
}

// Returns the layer, 0 where no digit stands, or -1 after it has set an error; ParseSpan needs the
// difference to know when to ask the nested spans. Going backwards it moves to the first digit of
// the run, so 16 is not read as 6.
int cLayerStack::ReadLayerNumber(int position, int begin, int end, bool backwards)
{
  if (position < begin || position >= end || !LayerSetupText::IsDigit(setupText[position]))
    return 0;
  int start = position;
  if (backwards)
    while (start > begin && LayerSetupText::IsDigit(setupText[start - 1]))
      --start;
  const int layer = LayerSetupText::ReadDigits(setupText, start, end);
  if (layer < 1 || layer > 16) {
    SetError(TR("invalid layer number"), start);
    return -1;
  }
  return layer;
}

// Counts brackets of the kind at the position alone, as the nested parse deals with the other
// kind.
int cLayerStack::FindClosingBracket(int position, int end) const
{
  const char opening = setupText[position];
  const char closing = opening == '(' ? ')' : ']';
  int count = 0;
  for (int i = position; i < end; ++i) {
    if (setupText[i] == opening)
      ++count;
    else if (setupText[i] == closing && --count == 0)
      return i;
  }
  return -1;
}

void cLayerStack::SetError(const QString& message, int position)
{
  // The caret line is made of as many blanks as the position, so it points at the right character
  // in fixed-width text. Without a position, or at one from 1000 on, the message stands alone.
  errorText = message;
  if (position < 0 || position >= 1000)
    return;
  errorText += QStringLiteral("<p><pre>") + QString::fromLatin1(setupText.left(textEnd)) + QLatin1Char('\n') +
               QString(position, QLatin1Char(' ')) + QStringLiteral("^\n</pre>");
}

void cLayerStack::AppendStep(const cStep& step)
{
  // A full list drops the step without a word, so ParseSpan and AddViaPair test the room before
  // and report or refuse.
  if (stepCount < MaxSteps)
    steps[stepCount++] = step;
}

void cLayerStack::RemoveStep(int index)
{
  // Later steps move down by one and keep their order, which FormatSetup depends on. Indexes and
  // references to later steps are wrong after this.
  std::copy(steps + index + 1, steps + stepCount, steps + index);
  steps[--stepCount] = cStep();
}

// ---------------------------------------------------------------------------------
// cLayerStack: the tables it fills

void cLayerStack::Update()
{
  // Belongs after each change of layers or steps, or the caller's tables show the old stack. Core
  // marks go into neither table, so changing those alone needs no update.
  BuildViaTable();
  if (!layerSet)
    return;
  layerSet->Clear();
  for (int layer = 1; layer <= 16; ++layer)
    if (present[layer])
      layerSet->Insert(layer);
}

void cLayerStack::BuildViaTable()
{
  if (!viaTable)
    return;
  // Starts over from the defaults, so that spans of removed steps vanish.
  SetViaSpanDefaults(*viaTable);
  for (int s = 0; s < stepCount; ++s) {
    const cStep& step = steps[s];
    // A blind depth also allows the shallower vias: layer 1 with depth 3 adds the spans 1-2 and
    // 1-3, as far as those layers exist. The bottom side does the same upwards, and a depth of 0
    // means that the step has no such side.
    if (step.depthT)
      for (int layer = step.layerT + 1; layer <= step.depthT; ++layer)
        if (IsPresent(layer))
          AddViaSpan(*viaTable, MakeViaSpan(step.layerT - 1, layer - 1), true);
    if (step.depthB)
      for (int layer = step.depthB; layer < step.layerB; ++layer)
        if (IsPresent(layer))
          AddViaSpan(*viaTable, MakeViaSpan(layer - 1, step.layerB - 1), true);
    if (step.throughOrBuried)
      AddViaSpan(*viaTable, MakeViaSpan(step.layerT - 1, step.layerB - 1), false);
  }
}

// ---------------------------------------------------------------------------------
// cLayerStack: the model as text

QString cLayerStack::FormatLayers() const
{
  QString text;
  int previous = 0;
  for (int layer = 1; layer <= 16; ++layer) {
    if (!present[layer])
      continue;
    // The sign belongs to the layer before it, so it is written once the next layer is known:
    // "1+2*15+16" has a core after 2.
    if (previous)
      text += QLatin1Char(coreAfter[previous] ? '*' : '+');
    text += QString::number(layer);
    previous = layer;
  }
  return text;
}

QString cLayerStack::FormatSetup() const
{
  // Begins with the bare layers and inserts the brackets step by step, searching the positions
  // anew each time because every insertion shifts them.
  QString text = FormatLayers();
  for (int s = 0; s < stepCount; ++s) {
    const cStep& step = steps[s];
    if (step.depthT || step.depthB || !step.layerT || !step.layerB)
      continue;
    const int left = LayerSetupText::FindLayer(text, step.layerT);
    const int right = LayerSetupText::FindLayerEnd(text, step.layerB);
    if (left < 0 || right < 0)
      continue;
    // The right bracket goes in first, or the left one would shift its position. Steps are stored
    // from the inside out when parsed, so an outer pair lands around the inner ones.
    text.insert(right, QLatin1Char(')'));
    text.insert(left, QLatin1Char('('));
  }
  // Each blind part is written once, also when two steps hold mirrored parts.
  QVector<QPair<int, int>> written;
  const auto isWritten = [&written](int layer, int depth) { return written.contains(qMakePair(layer, depth)); };
  for (int s = 0; s < stepCount; ++s) {
    const cStep& step = steps[s];
    int topLayer = 0, topDepth = 0, bottomLayer = 0, bottomDepth = 0;
    if (step.depthT && !isWritten(step.layerT, step.depthT)) {
      topLayer = step.layerT;
      topDepth = step.depthT;
    }
    if (step.depthB && !isWritten(step.layerB, step.depthB)) {
      bottomLayer = step.layerB;
      bottomDepth = step.depthB;
    }
    if (!topLayer && !bottomLayer)
      continue;
    // A blind part whose mirror image exists in another step shares one bracket with it. With
    // layers 1, 2, 15 and 16 and the pairs 1-2 and 15-16 in separate steps the text becomes
    // "[2:1+2*15+16:15]", and the second step then finds both parts written.
    if (topLayer && !bottomLayer) {
      const int layer = GetMirrorLayer(topLayer);
      const int depth = GetMirrorLayer(topDepth);
      if (layer && depth && FindViaPair(layer, depth) >= 0 && !isWritten(layer, depth)) {
        bottomLayer = layer;
        bottomDepth = depth;
      }
    } else if (bottomLayer && !topLayer) {
      const int layer = GetMirrorLayer(bottomLayer);
      const int depth = GetMirrorLayer(bottomDepth);
      if (layer && depth && FindViaPair(layer, depth) >= 0 && !isWritten(layer, depth)) {
        topLayer = layer;
        topDepth = depth;
      }
    }
    // With parts on both sides the bracket runs between their layers. With one part it runs to the
    // mirror layer, or, where none exists, as far as the brackets allow: layers 1, 2 and 16 with
    // the pair 1-2 give "[2:1+2*16]".
    int left, right;
    if (topLayer && bottomLayer) {
      left = LayerSetupText::FindLayer(text, topLayer);
      right = LayerSetupText::FindLayerEnd(text, bottomLayer);
      LayerSetupText::Balance(text, left, right);
    } else if (topLayer) {
      left = LayerSetupText::FindLayer(text, topLayer);
      if (const int mirror = GetMirrorLayer(topLayer)) {
        right = LayerSetupText::FindLayerEnd(text, mirror);
        LayerSetupText::Balance(text, left, right);
      } else {
        right = LayerSetupText::LastLevelPosition(text, left, false);
      }
    } else {
      right = LayerSetupText::FindLayerEnd(text, bottomLayer);
      if (const int mirror = GetMirrorLayer(bottomLayer)) {
        left = LayerSetupText::FindLayer(text, mirror);
        LayerSetupText::Balance(text, left, right);
      } else {
        left = LayerSetupText::LastLevelPosition(text, right, true);
      }
    }
    if (left < 0 || right < 0)
      continue;
    text.insert(right, bottomLayer ? QStringLiteral(":%1]").arg(bottomDepth) : QStringLiteral("]"));
    text.insert(left, topLayer ? QStringLiteral("[%1:").arg(topDepth) : QStringLiteral("["));
    // Noted after the insertion, so a part that could not be placed is not taken for written.
    if (topLayer)
      written.append(qMakePair(topLayer, topDepth));
    if (bottomLayer)
      written.append(qMakePair(bottomLayer, bottomDepth));
  }
  return text;
}

// ---------------------------------------------------------------------------------
// cLayerStack: editing

bool cLayerStack::IsAsymmetric() const
{
  if (!present[1] || !present[16] || layerCount % 2 != 0)
    return true;
  // Compares 1 with 16, 2 with 15 and so on by number. This is stricter than GetMirrorLayer, which
  // goes by position in the stack.
  for (int i = 0; i <= 8; ++i)
    if (present[1 + i] != present[16 - i])
      return true;
  return false;
}

// Counts present layers from both ends. In a stack of 1, 2, 3 and 16, layer 2 is second from the
// top and its mirror is 3. An odd count or an absent layer gives 0, which callers take as no
// mirror.
int cLayerStack::GetMirrorLayer(int layer) const
{
  if (layerCount % 2 != 0 || !IsPresent(layer))
    return 0;
  int position = 0;
  for (int l = 1; l <= layer; ++l)
    position += present[l];
  const int wanted = layerCount + 1 - position;
  int counted = 0;
  for (int l = 1; l <= 16; ++l)
    if (present[l] && ++counted == wanted)
      return l;
  return 0;
}

bool cLayerStack::IsOutermostLayer(int layer) const
{
  if (!IsPresent(layer))
    return false;
  // Below and above refer to the layer numbers. A layer is outermost when one of the two sides is
  // empty.
  bool below = false;
  bool above = false;
  for (int l = 1; l <= 16; ++l) {
    if (present[l] && l < layer)
      below = true;
    if (present[l] && l > layer)
      above = true;
  }
  return !(below && above);
}

// The order of the two layers does not matter. A step with layers 1 and 16 and depths 2 and 15
// answers to the pairs 1-2 and 15-16 but not to 1-16, as its ends are no pair of their own. The
// result is the index of the first match or -1.
int cLayerStack::FindViaPair(int a, int b) const
{
  const auto same = [lo = std::min(a, b), hi = std::max(a, b)](int x, int y) {
    return std::min(x, y) == lo && std::max(x, y) == hi;
  };
  for (int s = 0; s < stepCount; ++s) {
    const cStep& step = steps[s];
    if ((step.depthT && same(step.layerT, step.depthT)) || (step.depthB && same(step.depthB, step.layerB)) ||
        (!step.depthT && !step.depthB && same(step.layerT, step.layerB)))
      return s;
  }
  return -1;
}

void cLayerStack::SetAlternatingCores()
{
  // Puts a core after each even layer: six layers become "1+2*3+14*15+16", with the outermost gaps
  // as prepreg. A two-layer stack has one gap, and that is a core.
  if (layerCount > 2) {
    for (int layer = 1; layer <= 15; ++layer)
      coreAfter[layer] = layer % 2 == 0;
  } else {
    coreAfter[1] = coreAfter[16] = true;
  }
}

bool cLayerStack::AddLayerPair()
{
  // Looks for the first free number from the top: with 1, 2, 15 and 16 present it adds 3 and 14.
  // It counts on a stack that is symmetric by number, where 17 - k is free when k is; otherwise
  // the layer count would be wrong. At 9 the upper half is full.
  int k = 1;
  while (k <= 9 && present[k])
    ++k;
  if (k >= 9)
    return false;
  present[k] = present[17 - k] = true;
  coreAfter[k] = coreAfter[17 - k] = true;
  layerCount += 2;
  Update();
  SetAlternatingCores();
  return true;
}

bool cLayerStack::RemoveLayerPair()
{
  if (layerCount <= 2)
    return false;
  // Finds the innermost layer of the run that starts at 1: of 1, 2, 3, 14, 15 and 16 it takes 3
  // and 14. The outermost pair stays, as two layers are the least.
  int k = 1;
  while (k < 9 && present[k + 1])
    ++k;
  const int mirror = 17 - k;
  present[k] = present[mirror] = false;
  coreAfter[k] = coreAfter[mirror] = false;
  layerCount -= 2;
  const auto names = [k, mirror](int layer) { return layer == k || layer == mirror; };
  // Runs from the end because RemoveStep moves the later steps down. A step that names one of the
  // two layers goes as a whole, even if its other side would still be possible.
  for (int s = stepCount - 1; s >= 0; --s) {
    const cStep& step = steps[s];
    if (names(step.layerT) || names(step.layerB) || names(step.depthT) || names(step.depthB))
      RemoveStep(s);
  }
  Update();
  SetAlternatingCores();
  return true;
}

void cLayerStack::SetCoreAfter(int layer, bool core)
{
  if (IsPresent(layer))
    coreAfter[layer] = core;
}

bool cLayerStack::AddViaPair(int a, int b)
{
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  // Refuses absent layers, a layer paired with itself and a pair that a step already holds, so no
  // pair is stored twice.
  if (!IsPresent(lo) || !IsPresent(hi) || lo == hi || FindViaPair(lo, hi) >= 0)
    return false;
  const int mirrorLo = GetMirrorLayer(lo);
  const int mirrorHi = GetMirrorLayer(hi);
  const int mirrored = mirrorLo && mirrorHi ? FindViaPair(mirrorLo, mirrorHi) : -1;
  if (mirrored >= 0) {
    // The mirrored pair's step takes both sides.
    cStep& step = steps[mirrored];
    step.throughOrBuried = false;
    // Both orders lead to the same step. With 15-16 present, adding 1-2 gives layers 1 and 16 with
    // depths 2 and 15; with 1-2 present, adding 15-16 takes the other branch and gives the same
    // values.
    if (lo < mirrorLo) {
      step.layerT = lo;
      step.depthT = hi;
      step.layerB = mirrorLo;
      step.depthB = mirrorHi;
    } else {
      step.layerT = mirrorHi;
      step.depthT = mirrorLo;
      step.depthB = lo;
      step.layerB = hi;
    }
  } else {
    if (stepCount >= MaxSteps)
      return false;
    cStep step;
    // One outermost end makes a blind via that starts there. Two outermost ends make a through via
    // and two inner ends a buried one, and both are stored by their ends without a depth.
    const bool outerLo = IsOutermostLayer(lo);
    const bool outerHi = IsOutermostLayer(hi);
    if (outerLo && !outerHi) {
      step.layerT = lo;
      step.depthT = hi;
    } else if (outerHi && !outerLo) {
      step.depthB = lo;
      step.layerB = hi;
    } else {
      step.layerT = lo;
      step.layerB = hi;
      step.throughOrBuried = true;
    }
    AppendStep(step);
  }
  Update();
  return true;
}

bool cLayerStack::RemoveViaPair(int a, int b)
{
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  // Fails for layers that cannot form a pair. A valid pair that no step holds still returns true,
  // with nothing removed.
  if (!IsPresent(lo) || !IsPresent(hi) || lo == hi)
    return false;
  const int index = FindViaPair(lo, hi);
  if (index >= 0) {
    cStep& step = steps[index];
    const auto same = [lo, hi](int x, int y) { return std::min(x, y) == lo && std::max(x, y) == hi; };
    if (!step.depthT && !step.depthB) {
      if (step.throughOrBuried && step.layerT == lo && step.layerB == hi)
        step = cStep();
    } else if (step.depthT && same(step.layerT, step.depthT)) {
      // Clears one side and leaves the mirrored one in place. A step read from "[2:1+2*15+16]" has
      // layer 16 as its end but no bottom depth, so that end must go too, or the step would not
      // count as empty below.
      step.layerT = step.depthT = 0;
      if (!step.depthB)
        step.layerB = 0;
    } else {
      step.depthB = step.layerB = 0;
      if (!step.depthT)
        step.layerT = 0;
    }
    if (!step.layerT && !step.layerB && !step.depthT && !step.depthB)
      RemoveStep(index);
  }
  Update();
  return true;
}

bool cDesignRules::CheckPlausibility() const
{
  // Each text is translated where it is written, so that the catalogue sees them all.
  const std::pair<bool, QString> items[] = {
    {mdWireWire == 0 || mdWirePad == 0 || mdWireVia == 0 || mdPadPad == 0 || mdPadVia == 0 || mdViaVia == 0,
     TR("<li>Some of the Clearance parameters for different signals are zero")},
    {mdSmdPad > mdPadPad || mdSmdSmd > mdPadPad || mdSmdVia > mdPadVia,
     TR("<li>Some of the Clearance parameters for same signals are larger than those for different signals")},
    {mdDrill == 0, TR("<li>The Distance parameter for drills/holes is zero")},
    {msWidth == 0, TR("<li>The Size parameter for minimum width is zero")},
    {msDrill == 0, TR("<li>The Size parameter for minimum drill is zero")},
    {msMicroVia == 0, TR("<li>The Size parameter for minimum micro via is zero")},
    {rvPadTop == 0.0 && rlMinPadTop == 0, TR("<li>The Annular Ring parameters for pads on the Top layer are zero")},
    {rvPadBottom == 0.0 && rlMinPadBottom == 0,
     TR("<li>The Annular Ring parameters for pads on the Bottom layer are zero")},
    {rvViaOuter == 0.0 && rlMinViaOuter == 0,
     TR("<li>The Annular Ring parameters for vias on the outer layers are zero")},
    {rvMicroViaOuter == 0.0 && rlMinMicroViaOuter == 0,
     TR("<li>The Annular Ring parameters for micro vias on the outer layers are zero")},
    {rlMinPadTop > rlMaxPadTop,
     TR("<li>The minimum Annular Ring parameter for pads on the Top layer is larger than the maximum")},
    {rlMinPadInner > rlMaxPadInner,
     TR("<li>The minimum Annular Ring parameter for pads on the inner layers is larger than the maximum")},
    {rlMinPadBottom > rlMaxPadBottom,
     TR("<li>The minimum Annular Ring parameter for pads on the Bottom layer is larger than the maximum")},
    {rlMinViaOuter > rlMaxViaOuter,
     TR("<li>The minimum Annular Ring parameter for vias on the outer layers is larger than the maximum")},
    {rlMinViaInner > rlMaxViaInner,
     TR("<li>The minimum Annular Ring parameter for vias on the inner layers is larger than the maximum")},
    {rlMinMicroViaOuter > rlMaxMicroViaOuter,
     TR("<li>The minimum Annular Ring parameter for micro vias on the outer layers is larger than the maximum")},
    {rlMinMicroViaInner > rlMaxMicroViaInner,
     TR("<li>The minimum Annular Ring parameter for micro vias on the inner layers is larger than the maximum")},
  };
  // A ring warning needs ratio and minimum both at zero, since either one alone can still give a
  // ring. The findings are joined into one list, so the user answers once for all of them.
  QString list;
  for (const auto& item : items)
    if (item.first)
      list += item.second;
  // Without a finding no dialog appears.
  if (list.isEmpty())
    return true;
  const QString text = TR("<html>The plausibility check of the Design Rules resulted in the following "
                          "warnings:<ul>%1</ul>Use these settings anyway?</html>")
                         .arg(list);
  // The user decides: Yes accepts the settings as they are, and a different answer gives false.
  // The rules themselves are not changed.
  return ShowMessage(mkWarning | mbYes | mbNo, text, true) == mbYes;
}

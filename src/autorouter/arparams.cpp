/*
 * Keeps the autorouter's pass parameters and converts them to and from the text control file, XML
 * and a binary record. Both readers fill one working record, m_work: it starts from pass defaults
 * or a referred pass, takes one key after the other through shared helpers, and is then copied
 * into a pass list. The general values count only in the first record of a list, and GetPass lays
 * them over any other pass it hands out. For routing, SetupLayers or ResetLayerMap first decides
 * the layer map, and PreparePass then packs directions and base costs by that map. Since defaults,
 * reading and preparing all overwrite m_work, its content lasts only until the next of these
 * calls.
 */
#include "autorouter/arparams.h"

#include "checks/designrules.h"
#include "cstools.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_via.h"
#include "model/parsexml.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Character i belongs to code i of kDirectionCodes, so both tables must keep the same order: '0'
// is ardNotRouted and 'a' is ardAutomatic. ParseDirection and DirectionChar search them in
// opposite directions.
const char kDirectionChars[] = "-|/\\*0a";
const uint8_t kDirectionCodes[] = {ardHorizontal,      ardVertical, ardDiagonalRising, ardDiagonalFalling,
                                   ardAny,             ardNotRouted, ardAutomatic};

// The cost factors in the order of the files.
struct cCostField {
  const char* name;
  int32_t tArPassParams::*member;
};
const cCostField kCostFields[] = {
    {"cfVia", &tArPassParams::cfVia},         {"cfNonPref", &tArPassParams::cfNonPref},
    {"cfChangeDir", &tArPassParams::cfChangeDir}, {"cfOrthStep", &tArPassParams::cfOrthStep},
    {"cfDiagStep", &tArPassParams::cfDiagStep}, {"cfExtdStep", &tArPassParams::cfExtdStep},
    {"cfBonusStep", &tArPassParams::cfBonusStep}, {"cfMalusStep", &tArPassParams::cfMalusStep},
    {"cfPadImpact", &tArPassParams::cfPadImpact}, {"cfSmdImpact", &tArPassParams::cfSmdImpact},
    {"cfBusImpact", &tArPassParams::cfBusImpact}, {"cfHugging", &tArPassParams::cfHugging},
    {"cfAvoid", &tArPassParams::cfAvoid},       {"cfPolygon", &tArPassParams::cfPolygon},
};
// The limits are unsigned, unlike the costs. IntegerField reports them through a separate pointer,
// and a non-null pointer there selects the wider range in FitsIntegerField.
struct cLimitField {
  const char* name;
  uint32_t tArPassParams::*member;
};
const cLimitField kLimitFields[] = {
    {"mnVias", &tArPassParams::mnVias},           {"mnSegments", &tArPassParams::mnSegments},
    {"mnExtdSteps", &tArPassParams::mnExtdSteps}, {"mnRipupLevel", &tArPassParams::mnRipupLevel},
    {"mnRipupSteps", &tArPassParams::mnRipupSteps}, {"mnRipupTotal", &tArPassParams::mnRipupTotal},
};
struct cExtendedField {
  const char* name;
  int32_t tArPassParams::*member;
};
// The position in this table is also the position in the three "given" flags of the parser, and
// loops over it count to 3. A new entry needs both adapted.
const cExtendedField kExtendedFields[] = {
    {"AutoGrid", &tArPassParams::AutoGrid},
    {"Efforts", &tArPassParams::Efforts},
    {"VorUdodadVariant", &tArPassParams::VorUdodadVariant},
};

// A decimal integer as C reads it: leading blanks, a sign, digits; 0 when there are none.
bool ReadDecimal(const QString& text, long& result)
{
  // strtol stops at the first character that is no digit, so "12abc" gives 12 and true. Only a
  // text in which nothing could be converted leaves end at the start and gives false, with 0 as
  // the result.
  const QByteArray bytes = text.toLatin1();
  char* end = nullptr;
  result = std::strtol(bytes.constData(), &end, 10);
  return end != bytes.constData();
}

// Whether the number fits the field it is for: the limits are unsigned 32-bit, every
// other integer (costs, the general integers, Active) signed 32-bit. A number beyond
// would be stored wrapped, a negative one among them.
bool FitsIntegerField(long number, bool unsignedField)
{
  return number <= (unsignedField ? long(UINT32_MAX) : long(INT32_MAX));
}

// A base cost fits its signed 32-bit field; above 99 is refused by its own rule.
bool FitsBaseCost(long number)
{
  return number >= long(INT32_MIN) && number <= 99;
}

// Keys are compared in upper case: the tables keep the spelling of the files and are raised here,
// while the callers must hand over keys that are upper case already.
QString Upper(const char* name) { return QString::fromLatin1(name).toUpper(); }

// How one parameter line changes a pass record; shared by the text and the XML reader.
enum eArParamResult { arpAccepted, arpRejected, arpNotKnown };

// What one parameter line may touch. The record is a reference, so an accepted value is in the
// pass at once, and a later refused line does not take it back.
struct cParamContext {
  tArPassParams& record;
  cDesignRules* rules;
  bool extended;      // "a" directions and AutoGrid, Efforts, VorUdodadVariant
  bool* extendedSet;  // three flags, may be null
};

// The integer keys: cf, mn, Active and with extended the three general integers.
bool IntegerField(const QString& key, bool extended, int32_t tArPassParams::*& signedField,
                  uint32_t tArPassParams::*& unsignedField, int* extendedIndex)
{
  // At most one of the two pointers is set on return. ACTIVE returns true with both still null, so
  // a caller has to test for that key before it uses either pointer.
  signedField = nullptr;
  unsignedField = nullptr;
  *extendedIndex = -1;
  for (const cCostField& field : kCostFields)
    if (key == Upper(field.name))
      signedField = field.member;
  for (const cLimitField& field : kLimitFields)
    if (key == Upper(field.name))
      unsignedField = field.member;
  // Without extended these three names stay unknown here, and the control file line that holds one
  // is refused.
  if (extended)
    for (int i = 0; i < 3; ++i)
      if (key == Upper(kExtendedFields[i].name)) {
        signedField = kExtendedFields[i].member;
        *extendedIndex = i;
      }
  return signedField || unsignedField || key == QLatin1String("ACTIVE");
}

// Tells a length key apart from an unknown one without looking at the value. ReadPassElement needs
// this to report a bad name and a bad value differently.
bool LengthKeyKnown(const QString& key)
{
  static const char* const known[] = {"ROUTINGGRID", "MDWIREWIRE", "MDWIREPAD", "MDWIREVIA", "MDVIAPAD",
                                      "MDVIAVIA", "MDWIREDIMENSION", "MDVIADIMENSION", "TPWIREWIDTH",
                                      "TPVIADRILL", "MDWIRERESTRICT", "MDVIARESTRICT", "TPVIADIAMETER"};
  return std::any_of(std::begin(known), std::end(known), [&](const char* name) { return key == QLatin1String(name); });
}

bool LengthKey(const QString& key, const cParamContext& context, const QString& value)
{
  static const char* const ignored[] = {"MDWIRERESTRICT", "MDVIARESTRICT", "TPVIADIAMETER"};
  if (!LengthKeyKnown(key))
    return false;
  // A value that is no length is refused for every key, even for those that are dropped below.
  // RoutingGrid keeps the unrounded double, the design rules take the rounded integer.
  double exact = 0;
  const int length = ParseLength(value, &exact);
  if (length == INT_MIN)
    return false;
  if (key == QLatin1String("ROUTINGGRID")) {
    context.record.RoutingGrid = exact;
    return true;
  }
  // These keys are accepted so that a file holding them can be read, but their values go nowhere.
  if (std::any_of(std::begin(ignored), std::end(ignored), [&](const char* name) { return key == QLatin1String(name); }))
    return true;
  // Without design rules the line still counts as valid; only the storing is left out. The pass
  // record itself takes no length but RoutingGrid.
  cDesignRules* rules = context.rules;
  if (!rules)
    return true;
  // The two dimension keys share one rule, so the later line of the two wins. After LengthKeyKnown
  // and the tests in this chain only TPWIREWIDTH and TPVIADRILL can reach the last branch, which
  // is why its inner else needs no test of its own.
  if (key == QLatin1String("MDWIREWIRE"))
    rules->mdWireWire = length;
  else if (key == QLatin1String("MDWIREPAD"))
    rules->mdWirePad = length;
  else if (key == QLatin1String("MDWIREVIA"))
    rules->mdWireVia = length;
  else if (key == QLatin1String("MDVIAPAD"))
    rules->mdPadVia = length;
  else if (key == QLatin1String("MDVIAVIA"))
    rules->mdViaVia = length;
  else if (key == QLatin1String("MDWIREDIMENSION") || key == QLatin1String("MDVIADIMENSION"))
    rules->mdCopperDimension = length;
  else if (cNetClass* netClass = rules->GetNetClass(0)) {
    if (key == QLatin1String("TPWIREWIDTH"))
      netClass->SetWidth(length);
    else
      netClass->SetDrill(length);
  }
  return true;
}

// The keys of a control file in the order they are tried.
bool ParseControlParameter(const QString& key, const QString& value, const cParamContext& context)
{
  tArPassParams& record = context.record;
  const int prefDir = ParseIndexedName(key, QStringLiteral("PREFDIR"), 16);
  if (prefDir > 0) {
    // "a" is a valid character for ParseDirection, but without extended the line is refused
    // instead of being stored as ardAutomatic. The index in the key counts from 1, the array from
    // 0.
    uint8_t code = 0;
    if (!ParseDirection(value, code) || (code == ardAutomatic && !context.extended))
      return false;
    record.PrefDir[prefDir - 1] = code;
    return true;
  }
  const int cfBase = ParseIndexedName(key, QStringLiteral("CFBASE"), 16);
  if (cfBase > 0) {
    // The result of ReadDecimal is not looked at: a value without digits counts as 0. A number
    // above 99 refuses the line.
    long number = 0;
    ReadDecimal(value, number);
    if (!FitsBaseCost(number))
      return false;
    record.cfBase[cfBase - 1] = int32_t(number);
    return true;
  }
  if (key == QLatin1String("TPVIASHAPE")) {
    // A name may be shortened to any beginning of it, and the first shape that fits decides. An
    // empty value has to be excluded because each name starts with the empty text. If the shape
    // found is neither round nor octagon, the line is refused without trying further names.
    const QString prefix = value.toLower();
    for (int shape = 0; shape < 5; ++shape)
      if (!prefix.isEmpty() && QString::fromLatin1(ViaShapeNames[shape]).startsWith(prefix)) {
        if (shape != arvRound && shape != arvOctagon)
          return false;
        record.tpViaShape = shape;
        return true;
      }
    return false;
  }
  int32_t tArPassParams::*signedField;
  uint32_t tArPassParams::*unsignedField;
  int extendedIndex;
  if (IntegerField(key, context.extended, signedField, unsignedField, &extendedIndex)) {
    long number = 0;
    ReadDecimal(value, number);
    // The sign is tested first because neither range check looks at the lower end; a negative
    // number would otherwise wrap to a huge limit in an unsigned field.
    if (number < 0 || !FitsIntegerField(number, unsignedField != nullptr))
      return false;
    // ACTIVE comes first since both member pointers are null for it. Any number but 0 is stored as
    // 1.
    if (key == QLatin1String("ACTIVE"))
      record.Active = number != 0 ? 1 : 0;
    else if (signedField)
      SetFieldOf(record, signedField, int32_t(number));
    else
      SetFieldOf(record, unsignedField, uint32_t(number));
    // Remembers that the file gave this value, so that ReadControlFile does not replace it with
    // the one of the previous list.
    if (extendedIndex >= 0 && context.extendedSet)
      context.extendedSet[extendedIndex] = true;
    return true;
  }
  return LengthKey(key, context, value);
}

// Connects the line reader to ParseControlParameter. Lines change the working record of params,
// not a list; ReadControlFile copies that record after each block. The flags in given are not
// reset between blocks, so they tell what any block read so far has set.
class cArParamParser : public cCfgParser
{
public:
  cArParamParser(std::FILE* stream, const QString& fileName, cDesignRules* rules, cArParams& params, bool extended)
    : cCfgParser(stream, fileName), rules(rules), params(params), extended(extended)
  {
  }
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override
  {
    Q_UNUSED(index);
    // The parser's own given array is passed as the pointer extendedSet, so the flags survive this
    // call.
    return ParseControlParameter(name, value, {params.WorkingRecord(), rules, extended, given});
  }

  cDesignRules* rules;
  cArParams& params;
  bool extended;
  bool given[3] = {false, false, false};
};

// Writes "printf-style" text to the stream of a control file.
void Put(std::FILE* stream, const QString& text) { std::fputs(text.toLatin1().constData(), stream); }

// Pads the name to 16 columns so that the equals signs of a block stand in one column. The cfBase
// and PrefDir lines reach the same column with blanks in their own formats.
QString Key(const char* name) { return QStringLiteral("  %1= ").arg(QString::fromLatin1(name), -16); }

QString Number4(long value) { return QStringLiteral("%1").arg(value, 4); }

// With a null base this writes the full block with its headings; with a base it writes only the
// values that differ from it. A pass equal to its base therefore gives no lines, and the reader
// must start from the same base to get the values back.
void WriteBlockLines(std::FILE* stream, const tArPassParams& pass, const tArPassParams* base)
{
  const bool full = !base;
  if (full)
    Put(stream, QStringLiteral("  ; Cost Factors:\n\n"));
  for (const cCostField& field : kCostFields)
    if (full || FieldOf(pass, field.member) != FieldOf(*base, field.member))
      Put(stream, Key(field.name) + Number4(FieldOf(pass, field.member)) + QLatin1Char('\n'));
  if (full)
    Put(stream, QStringLiteral("\n"));
  for (int layer = 0; layer < 16; ++layer)
    if (full || pass.cfBase[layer] != base->cfBase[layer])
      Put(stream, QStringLiteral("  cfBase.%1       = %2\n").arg(layer + 1, -2).arg(pass.cfBase[layer], 4));
  if (full)
    Put(stream, QStringLiteral("\n  ; Maximum Number of...:\n\n"));
  for (const cLimitField& field : kLimitFields)
    if (full || FieldOf(pass, field.member) != FieldOf(*base, field.member))
      Put(stream, Key(field.name) + Number4(long(FieldOf(pass, field.member))) + QLatin1Char('\n'));
}

// Both texts go in without escaping, so only texts free of markup characters may be passed.
QString XmlParam(const QString& name, const QString& value)
{
  return QStringLiteral("<param name=\"%1\" value=\"%2\"/>\n").arg(name, value);
}

// The XML counterpart of WriteBlockLines, with the same rule: everything for a null base,
// otherwise only the differences.
void XmlBlock(QString& text, const tArPassParams& pass, const tArPassParams* base)
{
  for (const cCostField& field : kCostFields)
    if (!base || FieldOf(pass, field.member) != FieldOf(*base, field.member))
      text += XmlParam(QString::fromLatin1(field.name), QString::number(FieldOf(pass, field.member)));
  for (int layer = 0; layer < 16; ++layer)
    if (!base || pass.cfBase[layer] != base->cfBase[layer])
      text += XmlParam(QStringLiteral("cfBase.%1").arg(layer + 1), QString::number(pass.cfBase[layer]));
  for (const cLimitField& field : kLimitFields)
    if (!base || FieldOf(pass, field.member) != FieldOf(*base, field.member))
      text += XmlParam(QString::fromLatin1(field.name), QString::number(FieldOf(pass, field.member)));
}

} // namespace

// Pass 0 is the name of the block shared by the others, not a pass of its own in the lists. From 4
// on the number is the index less 3, so 4 gives "Optimize1" and 7 gives "Optimize4".
QString GetPassName(int index)
{
  switch (index) {
  case 0:
    return QStringLiteral("Default");
  case 1:
    return QStringLiteral("Follow-me");
  case 2:
    return QStringLiteral("Busses");
  case 3:
    return QStringLiteral("Route");
  default:
    return QStringLiteral("Optimize%1").arg(index - 3);
  }
}

// Compares with the generated names, so upper and lower case matter and names beyond
// kArMaxPassIndex give -1, as does an empty name.
int PassIndexOfName(const QString& name)
{
  for (int index = 0; index <= kArMaxPassIndex; ++index)
    if (name == GetPassName(index))
      return index;
  return -1;
}

// The pointer goes into the list's own storage: adding or removing passes can make it invalid.
// Null when no pass has the index.
tArPassParams* FindPass(tArPassList& list, int index)
{
  const auto found = std::find_if(list.begin(), list.end(), [index](const tArPassParams& pass) { return pass.index == index; });
  return found == list.end() ? nullptr : &*found;
}

const tArPassParams* FindPass(const tArPassList& list, int index)
{
  // The cast only lets both versions share one search; nothing is written through it.
  return FindPass(const_cast<tArPassList&>(list), index);
}

void FreePassList(tArPassList& list) { list.clear(); }

bool CopyPassList(const tArPassList& source, tArPassList& list)
{
  if (&source != &list)
    list = source;
  return true;
}

// Copies the bytes between two fixed offsets of the record. Which values all passes share is thus
// decided by where a field stands in tArPassParams: moving a field across one of the two borders
// changes what GetPass and the readers take over.
void CopyGeneralBlock(const tArPassParams& source, tArPassParams& target)
{
  std::memcpy(reinterpret_cast<char*>(&target) + kArGeneralBlockStart,
              reinterpret_cast<const char*>(&source) + kArGeneralBlockStart, kArGeneralBlockEnd - kArGeneralBlockStart);
}

int ParseLength(const QString& text, double* value)
{
  const QByteArray bytes = text.toLatin1();
  const char* start = bytes.constData();
  char* end = nullptr;
  const double number = std::strtod(start, &end);
  const QByteArray suffix(end);
  double factor;
  // "mm" has to follow the number directly. "mil", no suffix at all, or a suffix beginning with a
  // blank or tab counts as mil. Any other suffix gives INT_MIN and leaves *value untouched, so a
  // caller has to test the result first.
  if (suffix == "mm")
    factor = kArUnitsPerMm;
  else if (suffix == "mil" || suffix.isEmpty() || suffix.startsWith(' ') || suffix.startsWith('\t'))
    factor = kArUnitsPerMil;
  else
    return INT_MIN;
  const double exact = number * factor;
  if (value)
    *value = exact;
  return RoundToInt(exact);
}

// Writes the unit that needs fewer decimals, and mil when both need the same. 320000 is exactly 1
// mm but a broken number of mil, so it comes out in mm. No blank stands between number and unit,
// as ParseLength expects it for mm.
QString FormatLengthMmMil(double value)
{
  const double mm = value * 3.125e-6;
  const double mil = value / kArUnitsPerMil;
  const int mmDecimals = CountDecimals(mm, 10);
  const int milDecimals = CountDecimals(mil, 10);
  if (mmDecimals >= milDecimals)
    return QString::asprintf("%1.*fmil", milDecimals, mil);
  return QString::asprintf("%1.*fmm", mmDecimals, mm);
}

bool ParseDirection(const QString& text, uint8_t& code)
{
  if (text.size() != 1)
    return false;
  // strchr also finds the zero at the end of the table. A character outside Latin-1 is turned into
  // 0 by toLatin1 and would match there, where no code belongs to it; the test of *at refuses it.
  const char* at = std::strchr(kDirectionChars, text.at(0).toLatin1());
  if (!at || !*at || text.at(0).unicode() > 0x7F)
    return false;
  code = kDirectionCodes[at - kDirectionChars];
  return true;
}

char DirectionChar(uint8_t code)
{
  for (size_t i = 0; i < sizeof(kDirectionCodes); ++i)
    if (kDirectionCodes[i] == code)
      return kDirectionChars[i];
  // A code outside the table is written as horizontal, so the line stays readable.
  return '-';
}

QString ViaShapeName(int shape)
{
  return shape >= 0 && shape < 5 ? QString::fromLatin1(ViaShapeNames[shape]) : QString();
}

cArParams::cArParams()
{
  ResetGeneral();
  ResetLayerMap();
}

// Gives the whole working record its basic values. The grid of 406400 units is 1.27 mm, and m_grid
// and m_halfGrid are set to match it without going through CheckRoutingGrid.
void cArParams::ResetGeneral()
{
  m_work = tArPassParams();
  m_work.RoutingGrid = 406400.0;
  m_work.AutoGrid = 1;
  m_work.Efforts = 0;
  m_work.VorUdodadVariant = 1;
  m_xOffset = 0;
  m_grid = 406400;
  m_halfGrid = 203200;
}

// Sets the pass values in m_work in layers: common values first, then changes that later blocks
// override, so the order of the blocks counts. Index 6, for example, gets cfVia 99 from the second
// change, cfChangeDir 6 from the third and then 8 from the fourth. RoutingGrid, AutoGrid, Efforts
// and VorUdodadVariant are left as they were.
void cArParams::SetPassDefaults(int index)
{
  tArPassParams& r = m_work;
  for (int layer = 0; layer < 16; ++layer) {
    // Only the first and last layer are routed by default, and at base cost 0; the 14 between them
    // are off and would cost 1.
    const bool outer = layer == 0 || layer == 15;
    r.PrefDir[layer] = outer ? ardAutomatic : ardNotRouted;
    r.cfBase[layer] = outer ? 0 : 1;
  }
  r.tpViaShape = arvRound;
  r.windowMargin = 406400;
  r.cfVia = 8;
  r.cfNonPref = 5;
  r.cfChangeDir = 2;
  r.cfOrthStep = 2;
  r.cfDiagStep = 3;
  r.cfExtdStep = 0;
  r.cfBonusStep = 1;
  r.cfMalusStep = 1;
  r.cfPadImpact = 4;
  r.cfSmdImpact = 4;
  r.cfBusImpact = 0;
  r.cfPolygon = 10;
  r.cfHugging = 3;
  r.cfAvoid = 4;
  r.mnVias = 20;
  r.mnSegments = 9999;
  r.mnExtdSteps = 9999;
  r.mnRipupLevel = 10;
  r.mnRipupSteps = 100;
  r.mnRipupTotal = 100;
  r.stamp = kArPassStamp;
  r.Active = 1;
  r.index = index;
  if (index == 2) {
    r.cfNonPref = 4;
    r.cfHugging = 0;
    r.mnVias = 0;
    r.cfBusImpact = 4;
  }
  // Index 0 gets the values of the first optimize pass. A reader that wants the defaults of the
  // Default block therefore asks for index 3 instead.
  if (index == 0 || index >= 4) {
    r.cfVia = 99;
    r.cfExtdStep = 10;
    r.cfHugging = 1;
    r.mnExtdSteps = 1;
    r.mnRipupLevel = 0;
  }
  if (index >= 5) {
    r.cfChangeDir = 6;
    r.cfExtdStep = 0;
    r.cfHugging = 0;
    r.cfPadImpact = 2;
    r.cfSmdImpact = 2;
    r.cfBonusStep = 2;
    r.cfMalusStep = 2;
    r.cfNonPref = 0;
  }
  if (index >= 6) {
    r.cfChangeDir = 8;
    r.cfPadImpact = 0;
    r.cfSmdImpact = 0;
  }
  if (index >= 7)
    r.cfChangeDir = 25;
}

// Inserts the new pass behind the last one whose index is not greater, so a sorted list stays
// sorted and an equal index goes behind the existing one. It overwrites m_work, and the returned
// reference holds only until the list changes again.
tArPassParams& cArParams::AddPass(tArPassList& list, int index)
{
  SetPassDefaults(index);
  auto at = list.begin();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->index <= index)
      at = it + 1;
  return *list.insert(at, m_work);
}

void cArParams::InitPasses(bool basicOnly)
{
  // Has to come before AddPass, which copies m_work with its general values into each new record.
  ResetGeneral();
  ResetLayerMap();
  // Decided before the loop, since the first AddPass ends the empty state. Passes 1 to 7 are made
  // only for an empty list without basicOnly; otherwise just the missing ones among 1 to 3 are
  // added.
  const bool all = !basicOnly && m_passes.empty();
  for (int index = 1; index <= (all ? 7 : 3); ++index)
    if (!FindPass(m_passes, index))
      AddPass(m_passes, index);
}

bool cArParams::GetPass(int index, tArPassParams& record) const
{
  const tArPassParams* pass = FindPass(m_passes, index);
  if (!pass)
    return false;
  record = *pass;
  // The shared values of the record may be out of date in any pass but the first, so they are
  // replaced here. For the first pass itself this changes nothing.
  CopyGeneralBlock(m_passes.front(), record);
  return true;
}

bool cArParams::CheckRoutingGrid(const tArPassParams& record)
{
  // m_grid and m_halfGrid are set before the range test, so they hold the refused value after a
  // false. The fraction of the grid is cut off, not rounded.
  m_grid = int32_t(std::trunc(record.RoutingGrid));
  m_halfGrid = m_grid / 2;
  if (m_grid < kArMinRoutingGrid || m_grid > kArMaxRoutingGrid) {
    ShowError(TR("Error in parameters!\n\nCheck RoutingGrid!"));
    return false;
  }
  return true;
}

// The map for no selection: layers 1 to 16 become router layers 0 to 15. Entry 0 is 255 because
// board layers count from 1. m_layerOrder stays at 255 until SetupLayers fills it.
void cArParams::ResetLayerMap()
{
  std::fill(std::begin(m_layerOrder), std::end(m_layerOrder), uint8_t(255));
  m_layerMap[0] = 255;
  for (int layer = 1; layer <= 16; ++layer)
    m_layerMap[layer] = uint8_t(layer - 1);
  m_lastLayer = 15;
}

// Numbers the routed layers without gaps and keeps both directions of the translation. With only
// layers 1 and 16 routed, m_layerMap[1] is 0, m_layerMap[16] is 1, m_layerOrder begins with 1 and
// 16, and m_lastLayer becomes 1.
bool cArParams::SetupLayers(const tArPassParams& record)
{
  std::fill(std::begin(m_layerOrder), std::end(m_layerOrder), uint8_t(255));
  m_layerMap[0] = 255;
  int k = 0;
  for (int layer = 1; layer <= 16; ++layer) {
    if (record.PrefDir[layer - 1] == ardNotRouted) {
      m_layerMap[layer] = 255;
      continue;
    }
    m_layerMap[layer] = uint8_t(k);
    m_layerOrder[k++] = uint8_t(layer);
  }
  if (k == 0) {
    ShowError(TR("Error in parameters!\n\nNo routing layers defined!"));
    return false;
  }
  m_lastLayer = uint8_t(k - 1);
  return true;
}

bool cArParams::PreparePass(int index, bool force, double gridOverride)
{
  // m_work is overwritten before the tests, so it is changed even when the result is false. The
  // grid is tested before Active: a bad grid shows its message for an inactive pass too.
  if (!GetPass(index, m_work))
    return false;
  if (gridOverride != 0)
    m_work.RoutingGrid = gridOverride;
  if (!CheckRoutingGrid(m_work))
    return false;
  if (!m_work.Active && !force)
    return false;
  // The scale grows as the grid gets finer: a grid of 101600 gives sqrt(4) = 2, so a cfVia of 8
  // becomes 16. Only the via, pad and SMD costs are scaled.
  const double scale = std::sqrt(406400.0 / m_work.RoutingGrid);
  // A factor the scale takes beyond 32 bits stays the largest cost there is; the error
  // value of the plain rounding would turn it into the cheapest.
  m_work.cfVia = RoundToIntClamped(m_work.cfVia * scale);
  m_work.cfPadImpact = RoundToIntClamped(m_work.cfPadImpact * scale);
  m_work.cfSmdImpact = RoundToIntClamped(m_work.cfSmdImpact * scale);
  // Packs directions and base costs from board layers to router layers in place. This works
  // because k is never above layer - 1, so no entry is overwritten before it was read. With layers
  // 1 and 16 routed, entry 15 moves to entry 1. Afterwards only entries 0 to m_lastLayer are
  // meaningful.
  for (int layer = 1; layer <= 16; ++layer) {
    const uint8_t k = m_layerMap[layer];
    if (m_work.PrefDir[layer - 1] == ardNotRouted || k >= 16)
      continue;
    m_work.PrefDir[k] = m_work.PrefDir[layer - 1];
    m_work.cfBase[k] = m_work.cfBase[layer - 1];
  }
  return true;
}

// Visits the router layers of one direction by rising base cost. A cursor of 0xC0 plus the
// direction starts the search at cost 0; otherwise the cursor is the layer found last. With costs
// 0, 1, 0 on layers 0, 1, 2 of the same direction, the calls give 0, 2, 1 and then false, which
// leaves the cursor unchanged.
bool cArParams::FindLayerWithDirection(uint8_t& cursor) const
{
  uint8_t direction;
  int16_t reference;
  int start;
  if ((cursor & 0xF0) == 0xC0) {
    direction = cursor & 0x0F;
    reference = 0;
    start = 0;
  } else {
    if (cursor > m_lastLayer)
      return false;
    direction = m_work.PrefDir[cursor];
    reference = int16_t(m_work.cfBase[cursor]);
    start = cursor + 1;
  }
  // First the layers behind the cursor with the same cost, so that equal ones are finished before
  // a dearer one is taken.
  for (int k = start; k <= m_lastLayer; ++k)
    if (m_work.PrefDir[k] == direction && int16_t(m_work.cfBase[k]) == reference) {
      cursor = uint8_t(k);
      return true;
    }
  // Then the smallest cost above the current one, searched from layer 0 again. The strict
  // comparison keeps the lowest layer among equal costs, and the others follow through the loop
  // above.
  int16_t best = 0x7FFF;
  int found = -1;
  for (int k = 0; k <= m_lastLayer; ++k) {
    const int16_t cost = int16_t(m_work.cfBase[k]);
    if (m_work.PrefDir[k] == direction && cost > reference && cost < best) {
      best = cost;
      found = k;
    }
  }
  if (found < 0)
    return false;
  cursor = uint8_t(found);
  return true;
}

// Reads the passes into a new list and replaces the old one only when all blocks were accepted.
// Length values go into designRules line by line as they are read.
bool cArParams::ReadControlFile(const QString& path, tArPassList& list, cDesignRules* designRules, bool extended)
{
  std::FILE* stream = OpenStream(path, "r");
  if (!stream)
    return false;
  cArParamParser parser(stream, path, designRules, *this, extended);
  tArPassList fresh;
  bool ok = true;
  for (int index = 1; ok; ++index) {
    // The first three passes exist even if the file has no block for them; they then keep their
    // defaults. Optimize passes are read up to the first missing number.
    const bool found = parser.SeekLabel(GetPassName(index), false);
    if (!found && index >= 4)
      break;
    SetPassDefaults(index);
    if (found && !parser.ReadParameters()) {
      ok = false;
      break;
    }
    // Follow-me and Route are active whatever their blocks say.
    if (index == 1 || index == 3)
      m_work.Active = 1;
    fresh.push_back(m_work);
    // The general values are taken from the Route block, but they belong in the first record,
    // where GetPass looks for them. It has to wait until Route is read.
    if (index == 3) {
      CopyGeneralBlock(m_work, fresh.front());
      // Without a list to replace, the values no line set come from the general defaults.
      tArPassParams defaults;
      defaults.AutoGrid = 1;
      defaults.Efforts = 0;
      defaults.VorUdodadVariant = 1;
      const tArPassParams& previous = list.empty() ? defaults : list.front();
      // An extended value that no block has set is taken from the list about to be replaced, so
      // reading a file without these keys does not reset them.
      for (int i = 0; i < 3; ++i)
        if (!parser.given[i])
          SetFieldOf(fresh.front(), kExtendedFields[i].member, FieldOf(previous, kExtendedFields[i].member));
    }
  }
  std::fclose(stream);
  if (!ok)
    return false;
  list = std::move(fresh);
  return true;
}

bool WriteControlFile(const QString& path, const tArPassList& list, bool extended)
{
  // The Default block is made from the Route pass, so nothing can be written without it. The test
  // comes before the file is opened, and an existing file is left alone.
  const tArPassParams* route = FindPass(list, 3);
  if (!route)
    return false;
  cFile file(path, "wS");
  std::FILE* stream = file.stream;
  if (!stream)
    return false;
  const tArPassParams& general = list.front();
  Put(stream, QStringLiteral("; Kelvo Autorouter Control File\n\n[Default]\n\n"));
  Put(stream, Key("RoutingGrid") + FormatLengthMmMil(general.RoutingGrid) + QStringLiteral("\n\n"));
  Put(stream, QStringLiteral("  ; Trace Parameters:\n\n"));
  Put(stream, Key("tpViaShape") + ViaShapeName(general.tpViaShape) + QStringLiteral("\n\n"));
  if (extended) {
    Put(stream, QStringLiteral("  ; Extended parameters:\n\n"));
    Put(stream, Key("AutoGrid") + QString::number(general.AutoGrid) + QLatin1Char('\n'));
    Put(stream, Key("Efforts") + QString::number(general.Efforts) + QLatin1Char('\n'));
    // This name fills all 16 columns of Key, which would leave no blank before the equals sign.
    Put(stream, QStringLiteral("  VorUdodadVariant  = %1\n\n").arg(general.VorUdodadVariant));
  }
  Put(stream, QStringLiteral("  ; Preferred Directions:\n\n"));
  for (int layer = 0; layer < 16; ++layer) {
    // "a" belongs to the extended keys: a file without them could not be read back.
    // A layer left to the variants then routes in any direction, as the variants
    // route an auto layer beyond the first two.
    uint8_t code = general.PrefDir[layer];
    if (code == ardAutomatic && !extended)
      code = ardAny;
    Put(stream, QStringLiteral("  PrefDir.%1      = %2\n").arg(layer + 1, -2).arg(QChar::fromLatin1(DirectionChar(code))));
  }
  Put(stream, QStringLiteral("\n"));
  Put(stream, Key("Active") + Number4(route->Active) + QLatin1Char('\n'));
  WriteBlockLines(stream, *route, nullptr);
  Put(stream, QStringLiteral("\n"));
  // Position of the pass the others are written against. Passes up to the first optimize pass
  // refer to Route, and each later one refers to the pass before it. Route itself refers to
  // Default, since it cannot refer to its own block, and has no differences to write.
  size_t base = size_t(route - list.data());
  for (size_t i = 0; i < list.size(); ++i) {
    const tArPassParams& pass = list[i];
    const tArPassParams& basePass = list[base];
    Put(stream, QStringLiteral("[%1]\n\n").arg(GetPassName(pass.index)));
    Put(stream, QStringLiteral("  @%1\n\n").arg(i == base && pass.index == 3 ? GetPassName(0) : GetPassName(basePass.index)));
    Put(stream, Key("Active") + Number4(pass.Active) + QLatin1Char('\n'));
    WriteBlockLines(stream, pass, &basePass);
    Put(stream, QStringLiteral("\n"));
    // Put does not look at the result of fputs, so the stream's error flag is tested after each
    // pass and handed to the file object.
    if (std::ferror(stream)) {
      file.SetError(feWrite);
      break;
    }
    // Moves the base only after the pass was written against the old one: with Route at position
    // 2, position 3 still refers to Route and position 4 then refers to position 3.
    if (i == base + 1)
      base = i;
  }
  return file.Close() == feNone;
}

// Unlike the text form, the passes up to the first optimize pass refer to "Default", and the
// extended values are always written. An empty string means that there is no Route pass.
QString cArParams::XmlText() const
{
  const tArPassParams* route = FindPass(m_passes, 3);
  if (!route)
    return QString();
  const tArPassParams& general = m_passes.front();
  QString text = QStringLiteral("<pass name=\"Default\">\n");
  text += XmlParam(QStringLiteral("RoutingGrid"), FormatLengthMmMil(general.RoutingGrid));
  for (const cExtendedField& field : kExtendedFields)
    text += XmlParam(QString::fromLatin1(field.name), QString::number(FieldOf(general, field.member)));
  text += XmlParam(QStringLiteral("tpViaShape"), ViaShapeName(general.tpViaShape));
  for (int layer = 0; layer < 16; ++layer)
    text += XmlParam(QStringLiteral("PrefDir.%1").arg(layer + 1), QString(QChar::fromLatin1(DirectionChar(general.PrefDir[layer]))));
  XmlBlock(text, *route, nullptr);
  text += QStringLiteral("</pass>\n");
  // base points into m_passes, which this const method does not change, so the pointer stays valid
  // through the loop.
  const tArPassParams* base = route;
  for (const tArPassParams& pass : m_passes) {
    text += QStringLiteral("<pass name=\"%1\" refer=\"%2\" active=\"%3\">\n")
                .arg(GetPassName(pass.index), base->index == 3 ? GetPassName(0) : GetPassName(base->index),
                     pass.Active ? QStringLiteral("yes") : QStringLiteral("no"));
    XmlBlock(text, pass, base);
    text += QStringLiteral("</pass>\n");
    if (pass.index >= 4)
      base = &pass;
  }
  return text;
}

// Reads one pass element into m_work and stores it in the list. A pass named in refer must already
// be in the list, so the order of the elements matters: Default before those that refer to it.
void cArParams::ReadPassElement(cXmlReadContext& reader, cDesignRules* designRules, tArPassList& list)
{
  QString name, refer;
  bool haveRefer = false;
  bool active = true;
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (attribute == QLatin1String("name"))
      name = value;
    else if (attribute == QLatin1String("refer")) {
      refer = value;
      haveRefer = true;
    } else if (attribute == QLatin1String("active")) {
      valid = value == QLatin1String("yes") || value == QLatin1String("no");
      active = value == QLatin1String("yes");
    } else
      return false;
    return true;
  });
  if (reader.hasError())
    return;
  const int index = PassIndexOfName(name);
  if (index < 0) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    return;
  }
  if (haveRefer) {
    const int referIndex = PassIndexOfName(refer);
    // "Default" is looked up as pass 3, because that is where the Default element is stored.
    const tArPassParams* referred = referIndex < 0 ? nullptr : FindPass(list, referIndex == 0 ? 3 : referIndex);
    if (!referred) {
      reader.ReportXmlInvalidAttribute(QStringLiteral("refer"));
      return;
    }
    m_work = *referred;
  } else {
    // The Default element holds the Route pass: what it does not say is Route's default,
    // as in the text form, and not what an optimize pass would use.
    SetPassDefaults(index == 0 ? 3 : index);
  }
  // Sets the state from the attribute, which counts as yes when missing. A param named Active that
  // follows can still change it.
  m_work.Active = active ? 1 : 0;
  const bool isDefault = index == 0;
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() != QLatin1String("param")) {
      reader.SkipUnexpectedXmlElement(true);
      continue;
    }
    QString paramName, value;
    ReadXmlAttributes(reader, [&](const QString& attribute, const QString& text, bool&) {
      if (attribute == QLatin1String("name"))
        paramName = text;
      else if (attribute == QLatin1String("value"))
        value = text;
      else
        return false;
      return true;
    });
    if (reader.hasError())
      return;
    if (paramName.isEmpty()) {
      reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
      return;
    }
    const QString key = paramName.toUpper();
    int32_t tArPassParams::*signedField = nullptr;
    uint32_t tArPassParams::*unsignedField = nullptr;
    int extendedIndex;
    const int cfBase = ParseIndexedName(key, QStringLiteral("CFBASE"), 16);
    if (cfBase > 0 || IntegerField(key, true, signedField, unsignedField, &extendedIndex)) {
      long number = 0;
      const bool isNumber = ReadDecimal(value, number);
      // After the report, a refused number is marked with -1 and the field keeps its value, while
      // a text without digits goes on as 0 and is stored. So "120" for cfBase.1 changes nothing,
      // and "x" sets it to 0.
      if (!isNumber || number < 0 || (cfBase > 0 && number > 99) ||
          !FitsIntegerField(number, unsignedField != nullptr)) {
        reader.ReportXmlInvalidValue(QStringLiteral("value"), value);
        if (isNumber)
          number = -1;
        else
          number = 0;
      }
      if (number >= 0) {
        if (cfBase > 0)
          m_work.cfBase[cfBase - 1] = int32_t(number);
        else if (key == QLatin1String("ACTIVE"))
          m_work.Active = number != 0 ? 1 : 0;
        else if (signedField)
          SetFieldOf(m_work, signedField, int32_t(number));
        else
          SetFieldOf(m_work, unsignedField, uint32_t(number));
      }
    } else if (isDefault && (ParseIndexedName(key, QStringLiteral("PREFDIR"), 16) > 0 ||
                             key == QLatin1String("TPVIASHAPE") || LengthKeyKnown(key))) {
      // Only the Default element may hold directions, via shape and lengths; in any other pass
      // these names are reported. The last argument is null because integer keys, the only ones
      // with given flags, were handled above.
      if (!ParseControlParameter(key, value, {m_work, designRules, true, nullptr}))
        reader.ReportXmlInvalidValue(QStringLiteral("value"), value);
    } else {
      reader.ReportXmlInvalidValue(QStringLiteral("name"), key);
    }
    reader.SkipXmlElement();
  }
  if (reader.hasError())
    return;
  // If other passes were stored first, the general values of Default must reach the first record
  // too, since they are read from there.
  if (isDefault && !list.empty())
    CopyGeneralBlock(m_work, list.front());
  const int storedIndex = isDefault ? 3 : index;
  m_work.index = storedIndex;
  if (tArPassParams* existing = FindPass(list, storedIndex)) {
    // A plain pass that replaces the first record must not bring its own general values along:
    // after SetPassDefaults they would be defaults, and the shared ones would be lost.
    if (existing == &list.front() && !isDefault)
      CopyGeneralBlock(*existing, m_work);
    *existing = m_work;
  } else {
    list.push_back(m_work);
  }
}

// Writes the records as raw memory, so the layout of tArPassParams is part of the file format.
// Load has to read the same members in the same order.
bool cArParams::Save(cFile& file) const
{
  const int32_t count = int32_t(m_passes.size());
  return file.Write(&m_grid, 4, 1) && file.Write(&m_halfGrid, 4, 1) && file.Write(&m_xOffset, 4, 1) &&
         file.Write(&m_yOffset, 4, 1) && file.Write(&m_work, sizeof(tArPassParams), 1) && file.Write(&count, 4, 1) &&
         (m_passes.empty() || file.Write(m_passes.data(), sizeof(tArPassParams), m_passes.size())) &&
         file.Write(m_layerOrder, 1, 16) && file.Write(m_layerMap, 1, 17) && file.Write(m_area, 4, 4) &&
         file.Write(&m_viaSpans, 1, sizeof m_viaSpans);
}

// Members are filled while reading, so after a false the object holds a mixture of new and old
// values. A negative count gives an empty list.
bool cArParams::Load(cFile& file)
{
  int32_t count = 0;
  if (!(file.Read(&m_grid, 4, 1) && file.Read(&m_halfGrid, 4, 1) && file.Read(&m_xOffset, 4, 1) &&
        file.Read(&m_yOffset, 4, 1) && file.Read(&m_work, sizeof(tArPassParams), 1) && file.Read(&count, 4, 1)))
    return false;
  FreePassList(m_passes);
  // Records are read one by one: a damaged count ends at the end of the file, not in
  // one huge allocation.
  for (int32_t i = 0; i < count; ++i) {
    tArPassParams record;
    if (!file.Read(&record, sizeof(record), 1))
      return false;
    // The stored value of next is not taken over; the list itself keeps the order of the passes.
    record.next = 0;
    m_passes.push_back(record);
  }
  return file.Read(m_layerOrder, 1, 16) && file.Read(m_layerMap, 1, 17) && file.Read(m_area, 4, 4) &&
         file.Read(&m_viaSpans, 1, sizeof m_viaSpans);
}

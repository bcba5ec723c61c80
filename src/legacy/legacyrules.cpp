/*
 * Reads the design-rule and net-class blocks of older boards into a tDesignRules record and writes
 * such a record out as XML. The parameters are raw bytes in params, reached by offset; one table
 * of named fields drives lookup by name, byte swapping and XML output alike. A new record holds
 * the built-in defaults, and ReadDesignRulesBlock lays a block over them, so it needs a fresh
 * record. SetDesignRules then carries the result into a drawing without the net classes, which go
 * in one at a time through SetNetClass.
 */
#include "legacy/legacyrules.h"

#include "cstools.h"
#include "directories.h"
#include "files.h"
#include "kelvoassert.h"
#include "languages.h"
#include "legacy/byteorder.h"
#include "legacy/drufile.h"
#include "legacy/legacyobjects.h"
#include "legacy/updatereport.h"
#include "legacy/xmlvalues.h"
#include "texttools.h"

#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstring>

namespace Update60Functions {

// The whole object is assigned from a fresh one, so the markers return to their start values as
// well. ReadNetClassBlock needs this state, as it copies the words already in the class before
// laying the block over them.
void InitNetClass(tNetClass& netClass)
{
  netClass = tNetClass();
}

// The row with the null name ends the loops over this table, so it has to stay last. A field's
// kind decides which bytes SwapDesignRules reverses and how WriteDesignRuleParams reads and prints
// the value.
const tRuleField designRuleFields[] = {
    {"mdWireWire", tDesignRules::mdWireWire, tRuleKind::Length},
    {"mdWirePad", tDesignRules::mdWirePad, tRuleKind::Length},
    {"mdWireVia", tDesignRules::mdWireVia, tRuleKind::Length},
    {"mdPadPad", tDesignRules::mdPadPad, tRuleKind::Length},
    {"mdPadVia", tDesignRules::mdPadVia, tRuleKind::Length},
    {"mdViaVia", tDesignRules::mdViaVia, tRuleKind::Length},
    {"mdSmdPad", tDesignRules::mdSmdPad, tRuleKind::Length},
    {"mdSmdVia", tDesignRules::mdSmdVia, tRuleKind::Length},
    {"mdSmdSmd", tDesignRules::mdSmdSmd, tRuleKind::Length},
    {"mdViaViaSameLayer", tDesignRules::mdViaViaSameLayer, tRuleKind::Length},
    {"mnLayersViaInSmd", tDesignRules::mnLayersViaInSmd, tRuleKind::Integer},
    {"mdCopperDimension", tDesignRules::mdCopperDimension, tRuleKind::Length},
    {"mdDrill", tDesignRules::mdDrill, tRuleKind::Length},
    {"mdSmdStop", tDesignRules::mdSmdStop, tRuleKind::Length},
    {"msWidth", tDesignRules::msWidth, tRuleKind::Length},
    {"msDrill", tDesignRules::msDrill, tRuleKind::Length},
    {"msMicroVia", tDesignRules::msMicroVia, tRuleKind::Length},
    {"msBlindViaRatio", tDesignRules::msBlindViaRatio, tRuleKind::Real},
    {"rvPadTop", tDesignRules::rvPadTop, tRuleKind::Real},
    {"rvPadInner", tDesignRules::rvPadInner, tRuleKind::Real},
    {"rvPadBottom", tDesignRules::rvPadBottom, tRuleKind::Real},
    {"rvViaOuter", tDesignRules::rvViaOuter, tRuleKind::Real},
    {"rvViaInner", tDesignRules::rvViaInner, tRuleKind::Real},
    {"rvMicroViaOuter", tDesignRules::rvMicroViaOuter, tRuleKind::Real},
    {"rvMicroViaInner", tDesignRules::rvMicroViaInner, tRuleKind::Real},
    {"rlMinPadTop", tDesignRules::rlMinPadTop, tRuleKind::Length},
    {"rlMaxPadTop", tDesignRules::rlMaxPadTop, tRuleKind::Length},
    {"rlMinPadInner", tDesignRules::rlMinPadInner, tRuleKind::Length},
    {"rlMaxPadInner", tDesignRules::rlMaxPadInner, tRuleKind::Length},
    {"rlMinPadBottom", tDesignRules::rlMinPadBottom, tRuleKind::Length},
    {"rlMaxPadBottom", tDesignRules::rlMaxPadBottom, tRuleKind::Length},
    {"rlMinViaOuter", tDesignRules::rlMinViaOuter, tRuleKind::Length},
    {"rlMaxViaOuter", tDesignRules::rlMaxViaOuter, tRuleKind::Length},
    {"rlMinViaInner", tDesignRules::rlMinViaInner, tRuleKind::Length},
    {"rlMaxViaInner", tDesignRules::rlMaxViaInner, tRuleKind::Length},
    {"rlMinMicroViaOuter", tDesignRules::rlMinMicroViaOuter, tRuleKind::Length},
    {"rlMaxMicroViaOuter", tDesignRules::rlMaxMicroViaOuter, tRuleKind::Length},
    {"rlMinMicroViaInner", tDesignRules::rlMinMicroViaInner, tRuleKind::Length},
    {"rlMaxMicroViaInner", tDesignRules::rlMaxMicroViaInner, tRuleKind::Length},
    {"psTop", tDesignRules::psTop, tRuleKind::Integer},
    {"psBottom", tDesignRules::psBottom, tRuleKind::Integer},
    {"psFirst", tDesignRules::psFirst, tRuleKind::Integer},
    {"psElongationLong", tDesignRules::psElongationLong, tRuleKind::Byte},
    {"psElongationOffset", tDesignRules::psElongationOffset, tRuleKind::Byte},
    {"mvStopFrame", tDesignRules::mvStopFrame, tRuleKind::Real},
    {"mvCreamFrame", tDesignRules::mvCreamFrame, tRuleKind::Real},
    {"mlMinStopFrame", tDesignRules::mlMinStopFrame, tRuleKind::Length},
    {"mlMaxStopFrame", tDesignRules::mlMaxStopFrame, tRuleKind::Length},
    {"mlMinCreamFrame", tDesignRules::mlMinCreamFrame, tRuleKind::Length},
    {"mlMaxCreamFrame", tDesignRules::mlMaxCreamFrame, tRuleKind::Length},
    {"mlViaStopLimit", tDesignRules::mlViaStopLimit, tRuleKind::Length},
    {"srRoundness", tDesignRules::srRoundness, tRuleKind::Real},
    {"srMinRoundness", tDesignRules::srMinRoundness, tRuleKind::Length},
    {"srMaxRoundness", tDesignRules::srMaxRoundness, tRuleKind::Length},
    {"slThermalIsolate", tDesignRules::slThermalIsolate, tRuleKind::Length},
    {"slThermalsForVias", tDesignRules::slThermalsForVias, tRuleKind::Flag},
    {"checkGrid", tDesignRules::checkGrid, tRuleKind::Flag},
    {"checkAngle", tDesignRules::checkAngle, tRuleKind::Flag},
    {"checkFont", tDesignRules::checkFont, tRuleKind::Flag},
    {"checkRestrict", tDesignRules::checkRestrict, tRuleKind::Flag},
    {"useDiameter", tDesignRules::useDiameter, tRuleKind::Byte},
    {"maxErrors", tDesignRules::maxErrors, tRuleKind::Integer},
    {nullptr, 0, tRuleKind::Integer},
};

const tRuleField* FindRuleField(const QString& name)
{
  for (const tRuleField* field = designRuleFields; field->name; ++field)
    if (name == QLatin1String(field->name))
      return field;
  return nullptr;
}

namespace {

int RuleFieldWidth(tRuleKind kind)
{
  switch (kind) {
  case tRuleKind::Real:
    return 8;
  case tRuleKind::Flag:
  case tRuleKind::Byte:
    return 1;
  default:
    return 4;
  }
}

// Offsets and widths of what the named fields leave out: markers, reserved fields,
// the thickness lists.
struct tRulesSpan {
  int offset;
  int width;
  int count;
};
// A value listed both here and in designRuleFields would be reversed twice and so stay unswapped.
// {272, 4, 3} stands for the three words at 272, 276 and 280. Offsets 288 and 289 are in neither
// table and keep their bytes.
const tRulesSpan unnamedRuleSpans[] = {
    {tDesignRules::startMarker, 4, 1}, {52, 4, 1}, {60, 4, 1}, {264, 8, 1}, {272, 4, 3},
    {tDesignRules::mtCopper, 4, tDesignRules::CopperLayers}, {tDesignRules::mtIsolate, 4, tDesignRules::IsolateLayers},
    {tDesignRules::endMarker, 4, 1},
};

void PutRulesWord(unsigned char* params, int offset, std::uint32_t value)
{
  std::memcpy(params + offset, &value, 4);
}

} // namespace

tDesignRules::tDesignRules()
    : name(QStringLiteral("default")),
      description(TR("<language en>\n<b>Kelvo Design Rules</b>\n<p>\nThe default Design Rules have been set to cover\n"
                     "a wide range of applications. Your particular design\nmay have different requirements, so please "
                     "make the\nnecessary adjustments and save your customized\ndesign rules under a new name.\n"
                     "</language en>")),
      layerSetup(QStringLiteral("(1*16)"))
{
  netClasses[0].name = QStringLiteral("default");
  // Fields without an assignment below, such as mdSmdStop, srRoundness and checkGrid, keep the 0
  // from this fill, so it has to come first.
  std::memset(params, 0, sizeof params);
  PutRulesWord(params, startMarker, DesignRulesStartMarker);
  for (int offset : {mdWireWire, mdWirePad, mdWireVia, mdPadPad, mdPadVia, mdViaVia, mdSmdPad, mdSmdVia, mdSmdSmd,
                     mdViaViaSameLayer, mdDrill, rlMinViaOuter, rlMinViaInner})
    SetInt(offset, 2032);
  SetInt(mnLayersViaInSmd, 2);
  SetInt(mdCopperDimension, 10160);
  SetInt(msWidth, 2540);
  SetInt(msDrill, 6000);
  SetInt(msMicroVia, 99900);
  SetReal(msBlindViaRatio, 0.5);
  for (int offset : {rvPadTop, rvPadInner, rvPadBottom, rvViaOuter, rvViaInner, rvMicroViaOuter, rvMicroViaInner})
    SetReal(offset, 0.25);
  for (int offset : {rlMinPadTop, rlMinPadInner, rlMinPadBottom})
    SetInt(offset, 2540);
  for (int offset : {rlMaxPadTop, rlMaxPadInner, rlMaxPadBottom, rlMaxViaOuter, rlMaxViaInner, rlMaxMicroViaOuter,
                     rlMaxMicroViaInner})
    SetInt(offset, 5080);
  SetInt(rlMinMicroViaOuter, 1016);
  SetInt(rlMinMicroViaInner, 1016);
  SetInt(psTop, -1);
  SetInt(psBottom, -1);
  SetInt(psFirst, -1);
  SetReal(mvStopFrame, 1.0);
  SetInt(mlMinStopFrame, 1016);
  SetInt(mlMaxStopFrame, 1016);
  // Offsets 264, 272 to 280 and 289 have no entry in designRuleFields, so these values reach
  // neither the XML nor a lookup by name. A block that is read can still replace them.
  SetReal(264, 0.5);
  SetInt(272, 5080);
  SetInt(276, 25400);
  SetInt(280, 5080);
  SetInt(slThermalIsolate, 2540);
  SetByte(289, 1);
  SetInt(maxErrors, 999999);
  SetByte(checkFont, 1);
  SetByte(checkRestrict, 1);
  SetByte(useDiameter, 13);
  SetByte(psElongationLong, 100);
  SetByte(psElongationOffset, 100);
  for (int layer = 0; layer < CopperLayers; ++layer)
    SetInt(mtCopper + 4 * layer, 350);
  // The index counts from 0 here: entries 0 and 1 get 1500, then 2000 and 1500 alternate up to
  // entry 14, which gets 2000. Isolate(1) reads entry 0.
  for (int layer = 0; layer < IsolateLayers; ++layer)
    SetInt(mtIsolate + 4 * layer, layer == 0 || layer % 2 ? 1500 : 2000);
  PutRulesWord(params, endMarker, DesignRulesEndMarker);
}

std::int32_t tDesignRules::Int(int offset) const
{
  // Copied as bytes because not all fields are aligned: maxErrors starts at 293 and the copper
  // list at 302. The offset must leave 4 bytes before the end of params.
  std::int32_t value;
  std::memcpy(&value, params + offset, sizeof value);
  return value;
}

void tDesignRules::SetInt(int offset, std::int32_t value)
{
  std::memcpy(params + offset, &value, sizeof value);
}

double tDesignRules::Real(int offset) const
{
  double value;
  std::memcpy(&value, params + offset, sizeof value);
  return value;
}

void tDesignRules::SetReal(int offset, double value)
{
  std::memcpy(params + offset, &value, sizeof value);
}

// Reversing twice restores the bytes, so the same call goes from file order to host order and
// back. On a host that needs no swap it would spoil the values, so callers ask HostNeedsSwap
// first.
void SwapDesignRules(unsigned char* params)
{
  for (const tRuleField* field = designRuleFields; field->name; ++field)
    std::reverse(params + field->offset, params + field->offset + RuleFieldWidth(field->kind));
  for (const tRulesSpan& span : unnamedRuleSpans)
    for (int i = 0; i < span.count; ++i)
      std::reverse(params + span.offset + i * span.width, params + span.offset + (i + 1) * span.width);
}

void SwapNetClass(tNetClass& netClass)
{
  const auto reverse = [](void* word) {
    unsigned char* bytes = static_cast<unsigned char*>(word);
    std::reverse(bytes, bytes + 4);
  };
  reverse(&netClass.startMarker);
  reverse(&netClass.width);
  reverse(&netClass.drill);
  for (std::int32_t& clearance : netClass.clearance)
    reverse(&clearance);
  reverse(&netClass.endMarker);
}

namespace {

// The NUL-terminated text at p; false when the data ends before its terminator. p is
// left after the terminator.
bool TakeBlockText(const char*& p, const char* end, QByteArray& text)
{
  const char* terminator = static_cast<const char*>(std::memchr(p, '\0', std::size_t(end - p)));
  if (!terminator)
    return false;
  text = QByteArray(p, int(terminator - p));
  p = terminator + 1;
  return true;
}

// Built from single bytes, so the result does not depend on the host: 78 56 34 12 gives
// 0x12345678. Going through unsigned char keeps bytes from 0x80 up from being sign-extended. The
// caller must have 4 bytes left at p.
std::uint32_t LittleEndianAt(const char* p)
{
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
         (std::uint32_t(bytes[3]) << 24);
}

enum : int { OldRulesSize = 323 };

// Old block bytes, parameter block bytes, count.
const int oldRulesMap[][3] = {{0, 0, 76}, {76, 88, 40}, {116, 144, 40}, {156, 200, 97}, {287, 297, 5}};

} // namespace

bool ReadDesignRulesBlock(tDesignRules& rules, const char* data, std::size_t n)
{
  const char* p = data;
  const char* end = data + n;
  QByteArray text;
  if (!TakeBlockText(p, end, text) || p == end)
    return false;
  rules.name = DecodeMixedUtf8(text.constData());
  if (!TakeBlockText(p, end, text) || p == end)
    return false;
  rules.description = DecodeMixedUtf8(text.constData());
  const bool swap = HostNeedsSwap();
  // The length alone tells the layouts apart. The newer one still has the layer setup text and its
  // terminator before 430 bytes of parameters, so at least 431 bytes remain and 323 cannot mean
  // both.
  if (end - p == OldRulesSize) {
    // The markers are tested in the raw data. The end marker at 319 lies outside the ranges of
    // oldRulesMap, so the test at the end of the function would not see it.
    if (LittleEndianAt(p) != DesignRulesStartMarker || LittleEndianAt(p + 319) != DesignRulesEndMarker)
      return false;
    // The mapped bytes are laid over the defaults in file order, then all of it is
    // brought to host order at once.
    unsigned char block[tDesignRules::ParamsSize];
    // The copy starts from the defaults, which remain wherever the map leaves a gap: bytes 76 to
    // 87, 128 to 143, 184 to 199 and everything from 302 on, the thickness lists included.
    std::memcpy(block, rules.params, sizeof block);
    // The defaults go to file order before the overlay; otherwise the second swap would spoil them
    // while it puts the bytes from the file right.
    if (swap)
      SwapDesignRules(block);
    for (const auto& range : oldRulesMap)
      std::memcpy(block + range[1], p + range[0], std::size_t(range[2]));
    if (swap)
      SwapDesignRules(block);
    std::memcpy(rules.params, block, sizeof block);
  } else {
    if (!TakeBlockText(p, end, text) || p == end)
      return false;
    rules.layerSetup = QString::fromUtf8(text);
    if (end - p != tDesignRules::ParamsSize)
      return false;
    std::memcpy(rules.params, p, tDesignRules::ParamsSize);
    if (swap)
      SwapDesignRules(rules.params);
  }
  // params is in host order by now, so the markers compare as plain numbers. After the older
  // layout, the end marker found here is the one from the defaults.
  return std::uint32_t(rules.Int(tDesignRules::startMarker)) == DesignRulesStartMarker &&
         std::uint32_t(rules.Int(tDesignRules::endMarker)) == DesignRulesEndMarker;
}

void SetDesignRules(tDesignRules& target, const tDesignRules& source)
{
  // memcpy must not be given overlapping ranges, and source and target can be the same object.
  if (&target == &source)
    return;
  target.name = source.name;
  target.description = source.description;
  target.layerSetup = source.layerSetup;
  std::memcpy(target.params, source.params, sizeof target.params);
}

int ReadNetClassBlock(tNetClass& netClass, const char* data, std::size_t n)
{
  const char* p = data;
  const char* end = data + n;
  QByteArray text;
  if (!TakeBlockText(p, end, text))
    return -1;
  netClass.name = DecodeMixedUtf8(text.constData());
  if (end - p < 5)
    return -1;
  const int number = std::int32_t(LittleEndianAt(p));
  p += 4;
  const std::size_t payload = std::size_t(end - p);
  // Both limits guard the array below: payload bounds the copy into words, and number picks the
  // slot words[3 + number], at most words[10].
  if (payload > std::size_t(tNetClass::PayloadSize) || number < 0 || number >= tNetClass::Classes)
    return -1;
  std::uint32_t words[tNetClass::PayloadSize / 4];
  std::memcpy(words, &netClass.startMarker, sizeof words);
  // Clearing the end marker makes a payload that was cut short fail the final test instead of
  // passing on the marker netClass already had.
  words[11] = 0;
  std::memcpy(words, p, payload);
  // A short payload holds one clearance, the class's own, with the end marker in word 4 (20 bytes)
  // or word 5 (24 bytes). Both are saved before the fill clears words 3 to 10. For class 2 the
  // clearance moves from words[3] to words[5], which becomes clearance[2].
  if (payload == 24 || payload == 20) {
    const std::uint32_t own = words[3];
    words[11] = words[payload == 24 ? 5 : 4];
    std::fill(words + 3, words + 11, 0u);
    words[3 + number] = own;
  }
  netClass.startMarker = words[0];
  netClass.width = std::int32_t(words[1]);
  netClass.drill = std::int32_t(words[2]);
  for (int i = 0; i < tNetClass::Classes; ++i)
    netClass.clearance[i] = std::int32_t(words[3 + i]);
  netClass.endMarker = words[11];
  if (HostNeedsSwap())
    SwapNetClass(netClass);
  // netClass has been overwritten by now even when a wrong marker gives -1, so the caller has to
  // look at the result before using it.
  return netClass.startMarker == NetClassStartMarker && netClass.endMarker == NetClassEndMarker ? number : -1;
}

void SetNetClass(tDesignRules& rules, const tNetClass& netClass, int number)
{
  // Numbers outside 0 to 7 are ignored, so the -1 of a damaged block can be passed on without
  // touching the rules.
  if (number >= 0 && number < tNetClass::Classes)
    rules.netClasses[number] = netClass;
}

bool LoadDefaultDru(DrawingObject& drawing)
{
  const QString path = MakeAbsolutePath(QStringLiteral("default.dru"), GetDesignRulesDirectories());
  if (!QFileInfo(path).isFile())
    return false;
  // The file is read into a separate record first, so a failed read leaves the drawing's rules as
  // they were.
  tDesignRules rules;
  if (!ReadDruFile(rules, path))
    return false;
  SetDesignRules(drawing.DesignRules(), rules);
  return true;
}

QString FormatRuleLength(std::int32_t value, int minDecimals, bool inch)
{
  const double mm = value * 0.0001;
  const double other = inch ? value / 254000.0 : value / 254.0;
  const int mmDecimals = std::max(CountDecimals(mm, 10), minDecimals);
  const int otherDecimals = std::max(CountDecimals(other, 10), minDecimals);
  // A tie goes to mil or inch, so 0 gives "0mil". 350 is 0.035 in millimetres but 1.3779... in
  // mil, so it gives "0.035mm". minDecimals raises both counts beforehand, and a high minimum can
  // therefore turn a win for millimetres into a tie.
  if (mmDecimals < otherDecimals)
    return QString::asprintf("%1.*fmm", mmDecimals, mm);
  return QString::asprintf("%1.*f%s", otherDecimals, other, inch ? "inch" : "mil");
}

bool CheckAnnularRing(tUpdateProgress& progress, DrawingObject& drawing)
{
  Q_UNUSED(progress);
  tDesignRules rules = drawing.DesignRules();
  // Pads qualify only when ratio and minimum are 0 on both top and bottom; one non-zero value
  // leaves all four as they are. Inner rings and maximums are neither tested nor changed.
  const bool pads = rules.Real(tDesignRules::rvPadTop) == 0.0 && rules.Real(tDesignRules::rvPadBottom) == 0.0 &&
                    rules.Int(tDesignRules::rlMinPadTop) == 0 && rules.Int(tDesignRules::rlMinPadBottom) == 0;
  const bool vias = rules.Real(tDesignRules::rvViaOuter) == 0.0 && rules.Int(tDesignRules::rlMinViaOuter) == 0;
  QString subject;
  if (pads)
    subject = QStringLiteral("pads");
  if (vias) {
    if (!subject.isEmpty())
      subject += TR(" and ");
    subject += QStringLiteral("vias");
  }
  if (subject.isEmpty())
    return true;
  AddReportMessage(QString(), TR("The annular ring parameters for %1 in the Design Rules of\nthis file are 0, which may "
                                 "lead to unusable results.\nThis is probably a result of updating a board file "
                                 "from\nversion 3.5 or earlier (where these parameters have been\nset to 0) and not "
                                 "adjusting the Design Rules as recommended.\n")
                                  .arg(subject) +
                                TR("The annular ring parameters for %1 have been set to their default values.\n"
                                   "PLEASE RUN A DESIGN RULE CHECK TO VERIFY THEM!")
                                  .arg(subject));
  // These are the values the constructor sets, so a change to the defaults there has to be
  // repeated here.
  if (pads) {
    rules.SetReal(tDesignRules::rvPadTop, 0.25);
    rules.SetReal(tDesignRules::rvPadBottom, 0.25);
    rules.SetInt(tDesignRules::rlMinPadTop, 2540);
    rules.SetInt(tDesignRules::rlMinPadBottom, 2540);
  }
  if (vias) {
    rules.SetReal(tDesignRules::rvViaOuter, 0.25);
    rules.SetInt(tDesignRules::rlMinViaOuter, 2032);
  }
  SetDesignRules(drawing.DesignRules(), rules);
  return true;
}

QString WriteDesignRuleParams(const tDesignRules& rules)
{
  cLanguageSections languages = SplitLanguageSections(rules.description);
  if (languages.empty())
    languages[QStringLiteral("en")] = rules.description;
  QString text;
  for (const auto& language : languages) {
    QString content = EscapeHtml(language.second);
    content.replace(QLatin1String("\\n"), QLatin1String("\n"));
    // Both values go into one arg call, so a %1 or %2 within the description is not taken for a
    // place marker.
    text += QStringLiteral("<description language=\"%1\">%2</description>\n").arg(language.first, content);
  }
  const auto param = [&text](const char* name, const QString& value) {
    text += QStringLiteral("<param name=\"%1\" value=\"%2\"/>\n").arg(QLatin1String(name), value);
  };
  param("layerSetup", rules.layerSetup);
  QStringList copper, isolate;
  // Copper and Isolate count layers from 1, unlike the loops in the constructor: Copper(16) reads
  // offset 362 and Isolate(15) offset 422.
  for (int layer = 1; layer <= tDesignRules::CopperLayers; ++layer)
    copper << FormatRuleLength(rules.Copper(layer), 0, false);
  for (int layer = 1; layer <= tDesignRules::IsolateLayers; ++layer)
    isolate << FormatRuleLength(rules.Isolate(layer), 0, false);
  param("mtCopper", copper.join(QLatin1Char(' ')));
  param("mtIsolate", isolate.join(QLatin1Char(' ')));
  for (const tRuleField* field = designRuleFields; field->name; ++field) {
    switch (field->kind) {
    case tRuleKind::Length:
      param(field->name, FormatRuleLength(rules.Int(field->offset), 0, false));
      break;
    case tRuleKind::Integer:
      param(field->name, QString::number(rules.Int(field->offset)));
      break;
    case tRuleKind::Real:
      param(field->name, QString::asprintf("%g", rules.Real(field->offset)));
      break;
    case tRuleKind::Flag:
    case tRuleKind::Byte:
      param(field->name, QString::number(rules.Byte(field->offset)));
      break;
    }
  }
  return text;
}

void WriteDesignRules(QTextStream& stream, BoardObject& board)
{
  DrawingObject* drawing = board.Drawing();
  const tDesignRules defaults;
  // A board without a drawing gets the built-in rules. defaults has to live as long as rules,
  // which may refer to it.
  const tDesignRules& rules = drawing ? drawing->DesignRules() : defaults;
  stream << "<designrules" << TextAttribute("name", rules.name) << ">\n"
         << WriteDesignRuleParams(rules) << "</designrules>\n";
}

void WriteNetClasses(QTextStream& stream, AnyObject& owner)
{
  DrawingObject* drawing = owner.Drawing();
  const tDesignRules defaults;
  const tDesignRules& rules = drawing ? drawing->DesignRules() : defaults;
  stream << "<classes>\n";
  // All eight, each with its clearances to the classes up to its own number: the
  // entries above it are the other classes' to give.
  for (int i = 0; i < tNetClass::Classes; ++i) {
    const tNetClass& netClass = rules.netClasses[i];
    stream << "<class" << IntAttribute("number", i) << TextAttribute("name", netClass.name)
           << m2s("width", netClass.width) << m2s("drill", netClass.drill) << ">\n";
    // The loop has to include i itself: a class read from a short payload has just its own
    // clearance, at that index. The value between classes 2 and 5 is written with class 5.
    for (int j = 0; j <= i; ++j)
      stream << "<clearance" << IntAttribute("class", j) << m2s("value", netClass.clearance[j]) << "/>\n";
    stream << "</class>\n";
  }
  stream << "</classes>\n";
}

} // namespace Update60Functions

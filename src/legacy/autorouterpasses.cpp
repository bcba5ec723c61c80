/*
 * Keeps autorouter passes as a linked list and turns that list into XML. Defaults and control-file
 * sections are put together in one working record and then copied into a new node, while binary
 * blocks are decoded straight into a node of their own. The writer needs a Route pass: its values
 * go out as the Default pass, and the listed passes follow as differences. The functions share the
 * global list and the working record without locking, so reading, building and writing have to run
 * one after another.
 */
#include "legacy/autorouterpasses.h"

#include "cstools.h"
#include "files.h"
#include "legacy/legacyrules.h"
#include "legacy/xmldrawing.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <climits>
#include <cstring>
#include <iterator>

namespace Update60Functions {

namespace {

// Owns its nodes; ClearPassList deletes them. Null means there are no passes yet, which makes
// WriteAutorouter build the defaults.
tAutorouterPass* globalPassList = nullptr;
// Values left here outlive a call: InitPassDefaults doesn't touch the routing grid, so a grid set
// in one section carries over to the following passes until ResetPassRecord.
tAutorouterPass workingPassRecord;

// A character and its code in prefDirCodes share an index, so both arrays must change together:
// '|' at index 1 goes with 8, '*' at index 4 with 0.
const char prefDirCharacters[] = "-|/\\*0";
const std::uint8_t prefDirCodes[] = {10, 8, 12, 14, 0, 2};
// The index is the stored via shape. ParseViaShape depends on the order too, since an abbreviation
// takes the first name that fits.
const char* const viaShapeNames[] = {"square", "round", "octagon", "long", "offset"};

using tPassField = std::int32_t tAutorouterPass::*;

// The cost factors in the order a block holds them.
const tPassField blockCostFactors[] = {
    &tAutorouterPass::cfVia,       &tAutorouterPass::cfNonPref,   &tAutorouterPass::cfChangeDir,
    &tAutorouterPass::cfOrthStep,  &tAutorouterPass::cfDiagStep,  &tAutorouterPass::cfExtdStep,
    &tAutorouterPass::cfBonusStep, &tAutorouterPass::cfMalusStep, &tAutorouterPass::cfPadImpact,
    &tAutorouterPass::cfSmdImpact, &tAutorouterPass::cfBusImpact, &tAutorouterPass::cfPolygon,
    &tAutorouterPass::cfHugging,   &tAutorouterPass::cfAvoid,
};
// These words follow the layer costs in a block. The reader advances four bytes per entry, so
// inserting or moving one here or in blockCostFactors shifts what is read after it.
const tPassField blockMaxima[] = {
    &tAutorouterPass::mnVias,       &tAutorouterPass::mnSegments,   &tAutorouterPass::mnExtdSteps,
    &tAutorouterPass::mnRipupLevel, &tAutorouterPass::mnRipupSteps, &tAutorouterPass::mnRipupTotal,
};

// Lets one loop read, compare or write the fields. The tables can't be shared with the block
// reader: cfPolygon ends the costs here but precedes cfHugging in a block.
struct tNamedPassField {
  const char* name; // as the XML names it; the control file's key is its upper case
  tPassField field;
};
// In the order the XML writes them, the layer costs coming between the two groups.
const tNamedPassField writtenCostFactors[] = {
    {"cfVia", &tAutorouterPass::cfVia},
    {"cfNonPref", &tAutorouterPass::cfNonPref},
    {"cfChangeDir", &tAutorouterPass::cfChangeDir},
    {"cfOrthStep", &tAutorouterPass::cfOrthStep},
    {"cfDiagStep", &tAutorouterPass::cfDiagStep},
    {"cfExtdStep", &tAutorouterPass::cfExtdStep},
    {"cfBonusStep", &tAutorouterPass::cfBonusStep},
    {"cfMalusStep", &tAutorouterPass::cfMalusStep},
    {"cfPadImpact", &tAutorouterPass::cfPadImpact},
    {"cfSmdImpact", &tAutorouterPass::cfSmdImpact},
    {"cfBusImpact", &tAutorouterPass::cfBusImpact},
    {"cfHugging", &tAutorouterPass::cfHugging},
    {"cfAvoid", &tAutorouterPass::cfAvoid},
    {"cfPolygon", &tAutorouterPass::cfPolygon},
};
const tNamedPassField writtenMaxima[] = {
    {"mnVias", &tAutorouterPass::mnVias},
    {"mnSegments", &tAutorouterPass::mnSegments},
    {"mnExtdSteps", &tAutorouterPass::mnExtdSteps},
    {"mnRipupLevel", &tAutorouterPass::mnRipupLevel},
    {"mnRipupSteps", &tAutorouterPass::mnRipupSteps},
    {"mnRipupTotal", &tAutorouterPass::mnRipupTotal},
};

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The bytes
// 30 01 09 20 give 0x20090130, the pass marker.
std::uint32_t PassWordAt(const char* p)
{
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
         (std::uint32_t(bytes[3]) << 24);
}

double PassRealAt(const char* p)
{
  const std::uint64_t bits = std::uint64_t(PassWordAt(p)) | (std::uint64_t(PassWordAt(p + 4)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The number a text starts with, 0 when it starts with none (as the control file's
// counts are read).
long LeadingInteger(const QString& text)
{
  static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?\\d+"));
  const QRegularExpressionMatch match = integer.match(text);
  if (!match.hasMatch())
    return 0;
  bool ok = false;
  // Digits that don't fit a long give LONG_MAX, even after a minus sign, so the CFBASE limit of 99
  // turns them away.
  const long value = match.captured().trimmed().toLong(&ok);
  return ok ? value : LONG_MAX;
}

} // namespace

void tAutorouterPass::CopyValues(const tAutorouterPass& other)
{
  // The assignment below copies next as well, which would tie this pass into the other one's list,
  // so the link is saved and put back.
  tAutorouterPass* link = next;
  *this = other;
  next = link;
}

QString PassName(int type)
{
  switch (type) {
  case 0:
    return QStringLiteral("Default");
  case 1:
    return QStringLiteral("Follow-me");
  case 2:
    return QStringLiteral("Busses");
  case 3:
    return QStringLiteral("Route");
  default:
    return QStringLiteral("Optimize%1").arg(type - 3);
  }
}

tAutorouterPass* PassList()
{
  return globalPassList;
}

tAutorouterPass& WorkingPass()
{
  return workingPassRecord;
}

// Starts from the Route values and lays the differences over them: Busses, then what Default and
// the optimize passes share, then steps that build up with the optimize number. Later blocks
// overwrite earlier ones, so their order matters. For type 5 cfExtdStep goes 0, 10, 0; for type 7
// cfChangeDir goes 2, 6, 8, 25.
void InitPassDefaults(int type)
{
  tAutorouterPass& w = workingPassRecord;
  w.active = 1;
  w.type = type;
  for (int layer = 0; layer < AutorouterLayers; ++layer) {
    w.prefDir[layer] = layer == 0 ? 8 : layer == AutorouterLayers - 1 ? 10 : 2;
    w.cfBase[layer] = layer == 0 || layer == AutorouterLayers - 1 ? 0 : 1;
  }
  w.viaShape = 1;
  w.spare[0] = 12700;
  w.cfVia = 8;
  w.cfNonPref = 5;
  w.cfChangeDir = 2;
  w.cfOrthStep = 2;
  w.cfDiagStep = 3;
  w.cfExtdStep = 0;
  w.cfBonusStep = 1;
  w.cfMalusStep = 1;
  w.cfPadImpact = 4;
  w.cfSmdImpact = 4;
  w.cfBusImpact = 0;
  w.cfPolygon = 10;
  w.cfHugging = 3;
  w.cfAvoid = 4;
  w.mnVias = 20;
  w.mnSegments = 9999;
  w.mnExtdSteps = 9999;
  w.mnRipupLevel = 10;
  w.mnRipupSteps = 100;
  w.mnRipupTotal = 100;
  w.versionMarker = AutorouterPassMarker;
  if (type == 2) {
    w.cfNonPref = 4;
    w.cfHugging = 0;
    w.mnVias = 0;
    w.cfBusImpact = 4;
  }
  if (type == 0 || type > RoutePassType) {
    w.cfVia = 99;
    w.cfExtdStep = 10;
    w.cfHugging = 1;
    w.mnExtdSteps = 1;
    w.mnRipupLevel = 0;
  }
  const int optimize = type - RoutePassType;
  if (optimize >= 2) {
    w.cfChangeDir = 6;
    w.cfExtdStep = 0;
    w.cfHugging = 0;
    w.cfPadImpact = 2;
    w.cfSmdImpact = 2;
    w.cfBonusStep = 2;
    w.cfMalusStep = 2;
    w.cfNonPref = 0;
  }
  if (optimize >= 3) {
    w.cfChangeDir = 8;
    w.cfPadImpact = 0;
    w.cfSmdImpact = 0;
  }
  if (optimize >= 4)
    w.cfChangeDir = 25;
}

void ResetPassRecord()
{
  workingPassRecord = tAutorouterPass();
  workingPassRecord.routingGrid = 12700;
}

tAutorouterPass* AppendPass(int type)
{
  InitPassDefaults(type);
  tAutorouterPass* pass = new tAutorouterPass;
  pass->CopyValues(workingPassRecord);
  tAutorouterPass** at = &globalPassList;
  // The scan runs to the end and remembers the link behind the last type that isn't higher. In a
  // list of 1, 2, 3, 5 a new 4 goes behind 3, and an equal type goes behind its twin. With no such
  // type the new pass becomes the head.
  for (tAutorouterPass** p = &globalPassList; *p; p = &(*p)->next)
    if ((*p)->type <= type)
      at = &(*p)->next;
  pass->next = *at;
  *at = pass;
  return pass;
}

void CreateDefaultPasses()
{
  // Gives the new passes the same routing grid, which InitPassDefaults doesn't set. Passes already
  // in the list stay, so a filled list would get a second set.
  ResetPassRecord();
  for (int type = 1; type <= 7; ++type)
    AppendPass(type);
}

void FreePassList(tAutorouterPass* head)
{
  while (head) {
    tAutorouterPass* next = head->next;
    delete head;
    head = next;
  }
}

void ClearPassList()
{
  FreePassList(globalPassList);
  globalPassList = nullptr;
}

tAutorouterPass* FindPass(tAutorouterPass* list, int type)
{
  for (; list; list = list->next)
    if (list->type == type)
      return list;
  return nullptr;
}

tAutorouterPass* ReadAutorouterBlock(const char* data, std::size_t n)
{
  // The common part is 34 bytes up to the spare words, then 5 + 14 + 16 + 6 = 41 words of four
  // bytes: 34 + 164 = 198. The marker makes it 202.
  if (n != 202 && n != 198)
    return nullptr;
  tAutorouterPass* pass = new tAutorouterPass;
  pass->active = std::uint8_t(data[4]);
  pass->type = std::int32_t(PassWordAt(data + 5));
  pass->routingGrid = PassRealAt(data + 9);
  std::memcpy(pass->prefDir, data + 17, AutorouterLayers);
  pass->viaShape = std::uint8_t(data[33]);
  const char* p = data + 34;
  for (std::int32_t& word : pass->spare) {
    word = std::int32_t(PassWordAt(p));
    p += 4;
  }
  for (tPassField field : blockCostFactors) {
    pass->*field = std::int32_t(PassWordAt(p));
    p += 4;
  }
  for (std::int32_t& cost : pass->cfBase) {
    cost = std::int32_t(PassWordAt(p));
    p += 4;
  }
  for (tPassField field : blockMaxima) {
    pass->*field = std::int32_t(PassWordAt(p));
    p += 4;
  }
  if (n == 198) {
    // The older form counts its types from Busses on one lower and has no marker.
    pass->type += 1;
    pass->versionMarker = AutorouterPassMarker;
  } else {
    pass->versionMarker = PassWordAt(p);
  }
  // Only the longer form can fail here. The pass is deleted because a null result leaves the
  // caller nothing to free.
  if (pass->versionMarker != AutorouterPassMarker) {
    delete pass;
    return nullptr;
  }
  return pass;
}

void AppendBlockPass(tAutorouterPass* pass)
{
  tAutorouterPass** at = &globalPassList;
  while (*at)
    at = &(*at)->next;
  pass->next = nullptr;
  *at = pass;
}

int ParsePrefDir(const QString& value)
{
  if (value.size() != 1)
    return -1;
  // strchr also finds the terminating zero, and a character outside Latin-1 is converted to zero;
  // the test of *found drops that match.
  const char* found = std::strchr(prefDirCharacters, value[0].toLatin1());
  if (!found || !*found || value[0].unicode() > 0x7F)
    return -1;
  return prefDirCodes[found - prefDirCharacters];
}

int PrefDirIndex(int code)
{
  for (int i = 0; i < int(sizeof prefDirCodes); ++i)
    if (prefDirCodes[i] == code)
      return i;
  return 0;
}

int ParseViaShape(const QString& value)
{
  if (value.isEmpty())
    return -1;
  // The first name that starts with value decides: "o" meets octagon before offset and gives 2,
  // while "s" stops at square and gives -1.
  for (int shape = 0; shape < int(std::size(viaShapeNames)); ++shape)
    if (QLatin1String(viaShapeNames[shape]).startsWith(value, Qt::CaseInsensitive))
      return shape == 1 || shape == 2 ? shape : -1;
  return -1;
}

std::int32_t ParseCtlLength(const QString& text, double& exact)
{
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
  exact = 0;
  const QRegularExpressionMatch match = number.match(text);
  if (!match.hasMatch())
    return INT_MIN;
  // The unit must follow the number directly: "0.2mm" gives 2000, "8mil" and "8" give 2032, and
  // "8in" fails with exact left at 0.
  const QString rest = text.mid(match.capturedEnd());
  double factor = 254;
  if (rest == QLatin1String("mm"))
    factor = 10000;
  else if (!(rest == QLatin1String("mil") || rest.isEmpty() || rest.startsWith(QLatin1Char(' '))))
    return INT_MIN;
  exact = match.captured().trimmed().toDouble() * factor;
  return RoundToInt(exact);
}

cArParamParser::cArParamParser(std::FILE* stream, const QString& fileName, tDesignRules* rules)
    : cCfgParser(stream, fileName), rules(rules)
{
}

// Tries the kinds of key in turn, and the order counts: CFBASE may be negative, which the integer
// test shared by the later keys refuses. False rejects the line, and an unknown key ends that way
// too.
bool cArParamParser::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  Q_UNUSED(index);
  tAutorouterPass& w = workingPassRecord;
  int layer = ParseIndexedName(name, QStringLiteral("PREFDIR"), AutorouterLayers);
  if (layer > 0) {
    const int code = ParsePrefDir(value);
    if (code < 0)
      return false;
    w.prefDir[layer - 1] = std::uint8_t(code);
    return true;
  }
  layer = ParseIndexedName(name, QStringLiteral("CFBASE"), AutorouterLayers);
  if (layer > 0) {
    const long cost = LeadingInteger(value);
    if (cost > 99 || cost < INT_MIN)
      return false;
    w.cfBase[layer - 1] = std::int32_t(cost);
    return true;
  }
  if (name == QLatin1String("TPVIASHAPE")) {
    const int shape = ParseViaShape(value);
    if (shape < 0)
      return false;
    w.viaShape = std::uint8_t(shape);
    return true;
  }
  // Covers the lengths further down as well: "-5mil" is refused here, while ".5mm" starts with no
  // integer, counts as 0 and goes on to ParseCtlLength.
  const long number = LeadingInteger(value);
  if (number < 0 || number > INT_MAX)
    return false;
  if (name == QLatin1String("ACTIVE")) {
    w.active = number ? 1 : 0;
    return true;
  }
  // The XML name in upper case is the key, so cfVia is found as CFVIA. Lowering 99 to 98 happens
  // only when rules are given.
  for (const auto& fields : {std::make_pair(std::begin(writtenCostFactors), std::end(writtenCostFactors)),
                             std::make_pair(std::begin(writtenMaxima), std::end(writtenMaxima))})
    for (const tNamedPassField* f = fields.first; f != fields.second; ++f)
      if (name == QString::fromLatin1(f->name).toUpper()) {
        // 99 is kept one below, as the current router expects for a cost that the
        // older one allowed.
        w.*(f->field) = f->field == &tAutorouterPass::cfNonPref && number == 99 && rules ? 98 : std::int32_t(number);
        return true;
      }
  double exact = 0;
  const std::int32_t length = ParseCtlLength(value, exact);
  if (length == INT_MIN)
    return false;
  if (name == QLatin1String("ROUTINGGRID")) {
    w.routingGrid = exact;
    return true;
  }
  struct tCtlRule {
    const char* name;
    int offset;
  };
  // Both dimension keys set the same rule, so the later line in the file wins. With null rules the
  // keys are still accepted and their values dropped.
  static const tCtlRule ctlRules[] = {
      {"MDWIREWIRE", tDesignRules::mdWireWire},
      {"MDWIREPAD", tDesignRules::mdWirePad},
      {"MDWIREVIA", tDesignRules::mdWireVia},
      {"MDVIAPAD", tDesignRules::mdPadVia},
      {"MDVIAVIA", tDesignRules::mdViaVia},
      {"MDWIREDIMENSION", tDesignRules::mdCopperDimension},
      {"MDVIADIMENSION", tDesignRules::mdCopperDimension},
  };
  for (const tCtlRule& rule : ctlRules)
    if (name == QLatin1String(rule.name)) {
      if (rules)
        rules->SetInt(rule.offset, length);
      return true;
    }
  if (name == QLatin1String("TPWIREWIDTH") || name == QLatin1String("TPVIADRILL")) {
    if (rules)
      (name == QLatin1String("TPWIREWIDTH") ? rules->netClasses[0].width : rules->netClasses[0].drill) = length;
    return true;
  }
  return name == QLatin1String("MDWIRERESTRICT") || name == QLatin1String("MDVIARESTRICT") ||
         name == QLatin1String("TPVIADIAMETER");
}

bool ReadControlFile(const QString& drawingPath, tDesignRules* rules)
{
  const QString path = ReplaceFileExtension(drawingPath, QStringLiteral(".ctl"));
  if (!QFileInfo(path).isFile())
    return true;
  return ParseControlFile(path, globalPassList, rules);
}

// Builds the new list beside the old one and exchanges them at the end. After success, pointers to
// passes of the former list are no longer valid. The old list is freed here, so it must own its
// nodes.
bool ParseControlFile(const QString& path, tAutorouterPass*& list, tDesignRules* rules)
{
  std::FILE* stream = OpenStream(path, "r");
  if (!stream)
    return false;
  // A file without a ROUTINGGRID line gets 50 mil, not what an earlier reading left.
  ResetPassRecord();
  tAutorouterPass* fresh = nullptr;
  tAutorouterPass** last = &fresh;
  {
    cArParamParser parser(stream, path, rules);
    for (int type = 1;; ++type) {
      const bool found = parser.SeekLabel(PassName(type), false);
      // Follow-me, Busses and Route are made from defaults even without a section, so the list has
      // the Route pass the writer needs. Optimize passes end at the first gap: with sections for
      // Optimize1 and Optimize3, only Optimize1 is read.
      if (!found && type >= 4)
        break;
      InitPassDefaults(type);
      // A rejected line ends its section only; it has been reported.
      if (found)
        parser.ReadParameters();
      // Comes after the section has been read, so an ACTIVE line can't switch these two passes
      // off.
      if (type == 1 || type == RoutePassType)
        workingPassRecord.active = 1;
      tAutorouterPass* pass = new tAutorouterPass;
      pass->CopyValues(workingPassRecord);
      *last = pass;
      last = &pass->next;
      // WriteDefaultPass takes the grid, directions and via shape from the first pass, so Route's
      // settings are copied there. Type 1 has already set fresh.
      if (type == RoutePassType) {
        fresh->routingGrid = pass->routingGrid;
        std::memcpy(fresh->prefDir, pass->prefDir, sizeof fresh->prefDir);
        fresh->viaShape = pass->viaShape;
        std::memcpy(fresh->spare, pass->spare, sizeof fresh->spare);
      }
    }
  }
  std::fclose(stream);
  FreePassList(list);
  list = fresh;
  return true;
}

QString FormatGridLength(double grid)
{
  const double mm = grid * 0.0001;
  const double mil = grid / 254;
  const int mmDecimals = CountDecimals(mm, 10);
  const int milDecimals = CountDecimals(mil, 10);
  // The form with fewer decimals wins, and a tie goes to mil: 12700 is 1.27 mm or 50 mil and gives
  // "50mil".
  if (mmDecimals < milDecimals)
    return QString::asprintf("%1.*fmm", mmDecimals, mm);
  return QString::asprintf("%1.*fmil", milDecimals, mil);
}

namespace {

QString PassParam(const QString& name, const QString& value)
{
  return QStringLiteral("<param name=\"%1\" value=\"%2\"/>\n").arg(name, value);
}

} // namespace

// Opens the element and leaves the cost fields and the closing tag to WritePass. The grid,
// directions and via shape are written only here, not for the passes that follow.
QString WriteDefaultPass(const tAutorouterPass& first, const tAutorouterPass& route)
{
  QString text = QStringLiteral("<pass name=\"%1\">\n").arg(PassName(0));
  text += PassParam(QStringLiteral("RoutingGrid"), FormatGridLength(first.routingGrid));
  // A shape index without a name is written as the round default.
  text += PassParam(QStringLiteral("tpViaShape"),
                    QLatin1String(viaShapeNames[first.viaShape < std::size(viaShapeNames) ? first.viaShape : 1]));
  for (int layer = 1; layer <= AutorouterLayers; ++layer)
    text += PassParam(QStringLiteral("PrefDir.%1").arg(layer),
                      QString(QLatin1Char(prefDirCharacters[PrefDirIndex(first.prefDir[layer - 1])])));
  return text + WritePass(nullptr, route);
}

// A null reference means that the caller has written the opening tag and that each field is
// wanted, not just those that differ.
QString WritePass(const tAutorouterPass* reference, const tAutorouterPass& pass)
{
  QString text;
  // Route as a reference is named "Default", because the Default pass is the one that carries
  // Route's values in full.
  if (reference)
    text = QStringLiteral("<pass name=\"%1\" refer=\"%2\" active=\"%3\">\n")
             .arg(PassName(pass.type), PassName(reference->type == RoutePassType ? 0 : reference->type),
                  pass.active ? QStringLiteral("yes") : QStringLiteral("no"));
  const auto field = [&](const QString& name, std::int32_t value, std::int32_t referenced) {
    if (!reference || value != referenced)
      text += PassParam(name, QString::number(value));
  };
  for (const tNamedPassField& f : writtenCostFactors)
    field(QLatin1String(f.name), pass.*(f.field), reference ? reference->*(f.field) : 0);
  for (int layer = 1; layer <= AutorouterLayers; ++layer)
    field(QStringLiteral("cfBase.%1").arg(layer), pass.cfBase[layer - 1], reference ? reference->cfBase[layer - 1] : 0);
  for (const tNamedPassField& f : writtenMaxima)
    field(QLatin1String(f.name), pass.*(f.field), reference ? reference->*(f.field) : 0);
  return text + QStringLiteral("</pass>\n");
}

QString WriteAutorouterPasses(tAutorouterPass* list)
{
  const tAutorouterPass* reference = FindPass(list, RoutePassType);
  if (!reference)
    return QString();
  QString text = WriteDefaultPass(*list, *reference);
  // In a list sorted by type, passes up to the first optimize pass are compared with Route and
  // each later one with the pass before it. With the defaults, Route has no params of its own and
  // Optimize1 has five: cfVia, cfExtdStep, cfHugging, mnExtdSteps and mnRipupLevel.
  for (const tAutorouterPass* pass = list; pass; pass = pass->next) {
    text += WritePass(reference, *pass);
    if (pass->type > RoutePassType)
      reference = pass;
  }
  return text;
}

void SetSupplyLayerInPasses(int layer)
{
  if (layer < 1 || layer > AutorouterLayers)
    return;
  // Reaches only passes already in the list, so passes added later need another call. Code 0 is
  // written as '*'.
  for (tAutorouterPass* pass = globalPassList; pass; pass = pass->next) {
    pass->prefDir[layer - 1] = 0;
    pass->cfBase[layer - 1] = SupplyLayerBaseCost;
  }
}

void WriteAutorouter(QTextStream& stream)
{
  if (!globalPassList) {
    CreateDefaultPasses();
    // The layers were written before there were passes to mark.
    for (const auto& supply : SupplyLayers())
      SetSupplyLayerInPasses(supply.second);
  }
  stream << "<autorouter>\n" << WriteAutorouterPasses(globalPassList) << "</autorouter>\n";
}

} // namespace Update60Functions

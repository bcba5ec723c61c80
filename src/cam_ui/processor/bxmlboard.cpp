// The collected board data of the exchange document and the writing of its frame, its
// layer groups, colours and hashes, with the number format, escaping and hashes that
// every section shares.
#include "cam_ui/processor/bxml.h"

#include "checks/designrules.h"
#include "geometry/primitiv.h"

#include <QChar>

#include <cmath>

namespace BxmlBoardWriting {

// One millimetre is 320000 internal units, as 320000 * 3.125e-6 = 1.
constexpr double MillimetresPerUnit = 3.125e-6;
constexpr uint64_t HashMultiplier = 0xC6A4A7935BD1E995ULL;
constexpr uint64_t HashIncrement = 0xE6546B64ULL;
// Bulges this close to 0 are written as straight edges.
constexpr double StraightBulge = 0.000001;

// The unsigned arithmetic wraps modulo 2^64 by design, and the result depends on the order of the
// calls. The final increment makes a zero value count too: h = 0 and k = 0 give 0xE6546B64, not 0.
// Any change here alters every id in the document.
uint64_t CombineHash(uint64_t h, uint64_t k)
{
  k *= HashMultiplier;
  k ^= k >> 47;
  k *= HashMultiplier;
  h ^= k;
  h *= HashMultiplier;
  h += HashIncrement;
  return h;
}

QString Number(uint32_t value)
{
  return QString::number(value);
}

QString GroupText(const QVariant& group)
{
  return group.toString();
}

} // namespace BxmlBoardWriting

// A map or set using this order keeps the spelling that was inserted first: after "Top", a polygon
// filed under "TOP" joins "Top", and the document shows "Top".
bool cBxmlGroupNameLess::operator()(const QVariant& a, const QVariant& b) const
{
  return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
}

// The test for zero also catches -0.0, which would otherwise print as "-0". Numbers too large or
// small for six digits switch to exponent form: 1234567 becomes "1.23457e+06".
QString BxmlReal(double value)
{
  if (value == 0 || std::isnan(value))
    return QStringLiteral("0");
  return QString::number(value, 'g', 6);
}

QString BxmlLength(double internalUnits)
{
  return BxmlReal(internalUnits * BxmlBoardWriting::MillimetresPerUnit);
}

// The letters come in the fixed order S, M, R, so a mirrored part at 90 degrees reads "MR90" and a
// spun, mirrored one "SMR90".
QString BxmlRotation(uint16_t rotationWord)
{
  const cRotation rotation(rotationWord);
  QString text;
  if (rotation.IsSpin())
    text += QLatin1Char('S');
  if (rotation.IsMirrored())
    text += QLatin1Char('M');
  return text + QLatin1Char('R') + BxmlReal(rotation.GetDegrees());
}

// Each byte is sign-extended before it is combined, so 0xC3 enters as 0xFFFFFFFFFFFFFFC3. The cast
// through signed char gives the same result on platforms whose plain char is unsigned. Empty text
// hashes to 0.
uint64_t cBxmlBoard::HashText64(const QString& text)
{
  uint64_t h = 0;
  const QByteArray bytes = text.toUtf8();
  for (const char byte : bytes)
    h = BxmlBoardWriting::CombineHash(h, uint64_t(int64_t(static_cast<signed char>(byte))));
  return h;
}

uint32_t cBxmlBoard::HashText(const QString& text)
{
  return uint32_t(HashText64(text));
}

// The ids enter as decimal text, each with its full 64-bit hash; only the end result is cut to 32
// bits. The same ids in another order give another hash, and an empty list gives 0.
uint32_t cBxmlBoard::HashIdList(const QStringList& ids)
{
  uint64_t h = 0;
  for (const QString& id : ids)
    h = BxmlBoardWriting::CombineHash(h, HashText64(id));
  return uint32_t(h);
}

cBxmlBoard::cBxmlBoard(const QString& latestRevisionId) : latestRevisionId(latestRevisionId)
{
  colors = {QColor(0, 128, 0, 200), QColor(254, 254, 254, 255), QColor(40, 40, 40, 255), QColor(255, 191, 0, 255),
            QColor(120, 110, 70, 255)};
  // The map sorts by entity text, which puts "&amp;" first. Escape depends on that: if "<" were
  // replaced before "&", its "&lt;" would end up as "&amp;lt;".
  xmlEntities = {{QStringLiteral("&amp;"), QLatin1Char('&')},
                 {QStringLiteral("&apos;"), QLatin1Char('\'')},
                 {QStringLiteral("&gt;"), QLatin1Char('>')},
                 {QStringLiteral("&lt;"), QLatin1Char('<')},
                 {QStringLiteral("&quot;"), QLatin1Char('"')}};
}

cBxmlBoard::~cBxmlBoard() = default;

// The lock covers lookup and insertion together, so two workers that bring the first polygons of
// one group cannot both create it. The name set is updated under the same lock.
void cBxmlBoard::AddPolygon(const tBxmlPolygon& polygon)
{
  const std::lock_guard<std::mutex> hold(groupLock);
  auto group = polygonGroups.find(polygon.groupName);
  if (group == polygonGroups.end()) {
    group = polygonGroups.emplace(polygon.groupName, std::vector<tBxmlPolygon>()).first;
    groupNames.insert(polygon.groupName);
  }
  group->second.push_back(polygon);
}

// Circles share the lock and the name set with the polygons, so a name used by both appears once
// in the set and its copper and drills end up in one layer group.
void cBxmlBoard::AddCircle(const tBxmlCircle& circle)
{
  const std::lock_guard<std::mutex> hold(groupLock);
  auto group = circleGroups.find(circle.groupName);
  if (group == circleGroups.end()) {
    group = circleGroups.emplace(circle.groupName, std::vector<tBxmlCircle>()).first;
    groupNames.insert(circle.groupName);
  }
  group->second.push_back(circle);
}

QString cBxmlBoard::Escape(const QString& text) const
{
  QString escaped = text;
  for (const auto& entity : xmlEntities)
    escaped.replace(entity.second, entity.first);
  return escaped;
}

QString cBxmlBoard::WriteDocument()
{
  QStringList thicknesses[2];
  if (designRules) {
    for (const int copper : designRules->mtCopper)
      thicknesses[0] << BxmlLength(copper);
    for (const int isolate : designRules->mtIsolate)
      thicknesses[1] << BxmlLength(isolate);
  }
  // The name, layer setup and revision are escaped: a board called "R&D" must still
  // give a document the other side can read. None of them enters a hash.
  QString boardLine = QStringLiteral("<g name=\"") + Escape(name) + QStringLiteral("\" unit=\"mm\" fill=\"none\" layersetup=\"") +
                      Escape(designRules ? designRules->GetLayerSetup() : QString()) + QStringLiteral("\" data-copper=\"") +
                      thicknesses[0].join(QLatin1Char(' ')) + QStringLiteral("\" data-isolate=\"") +
                      thicknesses[1].join(QLatin1Char(' '));
  // Each piece of the line leaves its last attribute value open and the next piece begins with the
  // closing quote. That is why the optional revision fits in here, before the final quote and
  // bracket.
  if (!latestRevisionId.isEmpty())
    boardLine += QStringLiteral("\" latestrevisionid=\"") + Escape(latestRevisionId);
  boardLine += QStringLiteral("\">");

  QStringList lines;
  // WriteLayerGroups fills the group hashes that WriteHashes prints, so it has to be evaluated
  // first. A chain of << guarantees this left-to-right order from C++17 on.
  lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") << QStringLiteral("<pcb version=\"0.1\"> ")
        << boardLine << WriteLayerGroups() << QStringLiteral("<silkscreen>\n</silkscreen>")
        << QStringLiteral("<position>\n</position>") << WriteColors() << WriteLibraries() << WriteHashes()
        << QStringLiteral("</g>") << QStringLiteral("</pcb>");
  return lines.join(QLatin1Char('\n'));
}

void cBxmlBoard::AddGroupId(const QVariant& group, uint32_t id)
{
  groupHashes[group].ids << BxmlBoardWriting::Number(id);
}

// Writing also records: the path and drill writers append an id for what they write, and the
// group's hash is formed from these ids afterwards. Call it once per board, since a second call
// would append the ids again and change the hashes.
QString cBxmlBoard::WriteLayerGroups()
{
  QStringList lines;
  for (const QVariant& group : groupNames) {
    lines << QStringLiteral("<g id=\"%1\">").arg(BxmlBoardWriting::GroupText(group));
    if (polygonGroups.count(group)) {
      const QString text = group.toString();
      if (text == QLatin1String("outline") || text == QLatin1String("holes"))
        lines << WriteOutlinePaths(group);
      else
        lines << WriteCopperPaths(group);
    }
    if (circleGroups.count(group))
      lines << WriteDrillCircles(group);
    lines << QStringLiteral("</g>");
    // Comes after the group's content is written, when its ids are complete. The subscript creates
    // the entry for a group that recorded no id, which then has hash 0.
    tBxmlHashEntry& entry = groupHashes[group];
    entry.hash = HashIdList(entry.ids);
  }
  // Without a detected outline the raw pieces are written instead and marked invalid. Their
  // writers are const and record no ids, so these pieces do not enter any hash.
  if (!outlineDetected) {
    const QString holes = WriteHoleCircles();
    if (!holes.isEmpty())
      lines << QStringLiteral("<g id=\"holes\">") << holes << QStringLiteral("</g>");
    lines << QStringLiteral("<g id=\"outline\" valid=\"false\">");
    for (const QString& part : {WriteOutlineWires(), WriteOutlineCircles(), WriteOutlineSplines()})
      if (!part.isEmpty())
        lines << part;
    lines << QStringLiteral("</g>");
  }
  return lines.join(QLatin1Char('\n'));
}

// A polygon without exactly one bulge per vertex is drawn with straight edges only. Otherwise a
// half circle has bulge tan(45°) = 1 and a quarter circle 0.414214; the sign is kept, and
// 0.0000005 is written as "0".
QString cBxmlBoard::BulgeText(const tBxmlPolygon& polygon, size_t vertex) const
{
  if (polygon.bulges.size() != polygon.vertices.size())
    return QStringLiteral("0");
  const double bulge = polygon.bulges[vertex];
  return std::fabs(bulge) > BxmlBoardWriting::StraightBulge ? BxmlReal(bulge) : QStringLiteral("0");
}

QString cBxmlBoard::WriteCopperPaths(const QVariant& group)
{
  QStringList lines;
  const auto found = polygonGroups.find(group);
  if (found == polygonGroups.end())
    return QString();
  for (const tBxmlPolygon& polygon : found->second) {
    QStringList triples;
    // Each vertex gives x, y and the bulge of the edge that starts there: (320000, 0) with bulge 1
    // becomes "1 0 1".
    for (size_t i = 0; i < polygon.vertices.size(); ++i)
      triples << BxmlLength(double(polygon.vertices[i].X)) + QLatin1Char(' ') + BxmlLength(double(polygon.vertices[i].Y)) +
                     QLatin1Char(' ') + BulgeText(polygon, i);
    const QString text = QStringLiteral("<copper d=\"") + triples.join(QLatin1Char(' '));
    // The hashed text ends before the closing quote of the path data and is followed by the group
    // name, so equal shapes in two groups get different ids. Lengths enter as written, rounded to
    // six digits.
    const uint32_t id = HashText(text + group.toString());
    lines << text + QStringLiteral("\" id=\"") + BxmlBoardWriting::Number(id) + QStringLiteral("\"/>");
    AddGroupId(group, id);
  }
  return lines.join(QLatin1Char('\n'));
}

QString cBxmlBoard::WriteDrillCircles(const QVariant& group)
{
  QStringList lines;
  const auto found = circleGroups.find(group);
  if (found == circleGroups.end())
    return QString();
  for (const tBxmlCircle& circle : found->second) {
    // Unlike the copper text, this one includes the closing quote, and the quote is part of what
    // is hashed. A diameter of 320000 units gives the radius "0.5".
    const QString text = QStringLiteral("<circle cx=\"") + BxmlLength(circle.x) + QStringLiteral("\" cy=\"") +
                         BxmlLength(circle.y) + QStringLiteral("\" r=\"") +
                         BxmlReal(circle.diameter * BxmlBoardWriting::MillimetresPerUnit * 0.5) + QLatin1Char('"');
    const uint32_t id = HashText(text + group.toString());
    lines << text + QStringLiteral(" id=\"") + BxmlBoardWriting::Number(id) + QStringLiteral("\"/>");
    AddGroupId(group, id);
  }
  return lines.join(QLatin1Char('\n'));
}

QString cBxmlBoard::WriteColors() const
{
  static const char* const Ids[] = {"soldermaskcolor", "backgroundcolor", "coppercolor", "silkscreencolor",
                                    "substratecolor"};
  // The stored order is solder mask, silkscreen, background, copper, substrate.
  static const int Order[] = {0, 2, 3, 1, 4};
  QStringList lines{QStringLiteral("<colors>")};
  for (int i = 0; i < 5; ++i) {
    const QColor& colour = colors[size_t(Order[i])];
    lines << QStringLiteral("<g id=\"%1\" fill=\"rgb(%2,%3,%4)\" fill-opacity=\"%5\"/>")
                 .arg(QLatin1String(Ids[i]))
                 .arg(colour.red())
                 .arg(colour.green())
                 .arg(colour.blue())
                 .arg(BxmlReal(colour.alpha() / 255.0));
  }
  lines << QStringLiteral("</colors>");
  return lines.join(QLatin1Char('\n'));
}

QString cBxmlBoard::WriteHashes() const
{
  QStringList lines{QStringLiteral("<hashes name=\"") + Escape(name) + QStringLiteral("\">")};
  const auto entryLines = [&](const QString& opening, const tBxmlHashEntry& entry) {
    lines << opening + BxmlBoardWriting::Number(entry.hash) + QStringLiteral("\">")
          << QStringLiteral("<g hashids=\"") + entry.ids.join(QLatin1Char(' ')) + QStringLiteral("\"/>")
          << QStringLiteral("</g>");
  };
  // Follows the same name set as the layer groups, so both sections list them in the same order. A
  // name without an entry is still listed, with hash 0 and no ids; find is used because a const
  // method cannot create one.
  for (const QVariant& group : groupNames) {
    const auto found = groupHashes.find(group);
    entryLines(QStringLiteral("<g layer=\"") + group.toString() + QStringLiteral("\" hash=\""),
               found == groupHashes.end() ? tBxmlHashEntry() : found->second);
  }
  for (const QString& component : componentIds) {
    const auto found = componentHashes.find(component);
    entryLines(QStringLiteral("<g component=\"") + component + QStringLiteral("\" hash=\""),
               found == componentHashes.end() ? tBxmlHashEntry() : found->second);
  }
  lines << QStringLiteral("</hashes>");
  return lines.join(QLatin1Char('\n'));
}

#include "cam_ui/processor/dxffile.h"

#include "output/regionwork.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QLatin1Char>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>
#include <initializer_list>

namespace {

using tPieceSink = std::function<void(const QString& piece)>;

// The text a writer gives in pieces, joined once at its whole length.
QString JoinedPieces(const std::function<void(const tPieceSink&)>& write)
{
  std::vector<QString> pieces;
  int length = 0;
  write([&pieces, &length](const QString& piece) {
    pieces.push_back(piece);
    length += piece.size();
  });
  QString text;
  text.reserve(length);
  for (const QString& piece : pieces)
    text += piece;
  return text;
}

const QString SectionWord = QStringLiteral("SECTION");
const QString EndSectionWord = QStringLiteral("ENDSEC");
// The start of the fixed point of a polyline entity: each vertex carries its own.
const QString ZeroText = QStringLiteral("0.0");

// The records of one polyline, handed one by one to sink; units turns a coordinate into
// the file's unit.
template <class Units, class Sink>
void EmitPolyline(const cDxfPolyline& polyline, Units units, Sink sink)
{
  sink(cDxfDataElement(0, QStringLiteral("POLYLINE")));
  sink(cDxfDataElement(66, 1));
  sink(cDxfDataElement(8, polyline.layerName));
  sink(cDxfDataElement(10, ZeroText));
  sink(cDxfDataElement(20, ZeroText));
  sink(cDxfDataElement(30, ZeroText));
  sink(cDxfDataElement(70, 1));
  const bool withBulges = polyline.bulges.size() == polyline.points.size();
  for (size_t i = 0; i < polyline.points.size(); ++i) {
    sink(cDxfDataElement(0, QStringLiteral("VERTEX")));
    sink(cDxfDataElement(8, 0));
    sink(cDxfDataElement(10, units(double(polyline.points[i].first))));
    sink(cDxfDataElement(20, units(double(polyline.points[i].second))));
    sink(cDxfDataElement(30, 0));
    if (withBulges && std::fabs(polyline.bulges[i]) > 0.000001)
      sink(cDxfDataElement(42, polyline.bulges[i]));
  }
  sink(cDxfDataElement(0, QStringLiteral("SEQEND")));
}

// The records of the circles and lines after the polylines, and the section's end.
template <class Units, class Sink>
void EmitCirclesLinesAndEnd(const QList<cDxfCircle>& circles, const QList<cDxfLine>& lines, Units units, Sink sink)
{
  const auto emitEntity = [&sink](const cDxfType& entity) {
    for (const cDxfDataElement& element : entity.GetElements())
      sink(element);
  };
  for (const cDxfCircle& circle : circles)
    emitEntity(cDxfTypeCircle(circle.layerName, units(circle.x), units(circle.y), units(circle.diameter)));
  for (const cDxfLine& line : lines)
    emitEntity(cDxfTypeLine(line.layerName, units(line.x1), units(line.y1), units(line.x2), units(line.y2)));
  sink(cDxfDataElement(0, EndSectionWord));
}

}  // namespace

double CurrentJulianDate()
{
  // 100-nanosecond ticks since 1970-01-01 00:00 UTC, over the ticks of one day, plus
  // the Julian date of that moment.
  const qint64 ticks = QDateTime::currentMSecsSinceEpoch() * 10000;
  return double(ticks) / 864000000000.0 + 2440587.5;
}

// ---- elements and entities

QString cDxfDataElement::ToString() const
{
  QString text;
  AppendTo(text);
  return text;
}

void cDxfDataElement::AppendTo(QString& text) const
{
  // QVariant writes a double in its shortest round-trip form.
  text += QString::number(groupCode);
  text += QLatin1Char('\n');
  text += value.toString();
}

QList<cDxfDataElement> cDxfTypeLine::GetElements() const
{
  return {{0, QStringLiteral("LINE")}, {8, layerName}, {10, x1}, {20, y1}, {11, x2}, {21, y2}};
}

QList<cDxfDataElement> cDxfTypeCircle::GetElements() const
{
  return {{0, QStringLiteral("CIRCLE")}, {8, layerName}, {10, x}, {20, y}, {30, 0}, {40, diameter * 0.5}};
}

// ---- sections

bool cDxfSection::Rebuild()
{
  if (!modified)
    return false;
  elements.clear();
  return true;
}

QString cDxfSection::ToString()
{
  Rebuild();
  const QList<cDxfDataElement>& all = elements;
  // The elements' texts are made in runs by helper threads and joined in order: the
  // entities of a large board are millions of elements, each a number to format.
  constexpr int RunLength = 16384;
  const int runs = (all.size() + RunLength - 1) / RunLength;
  std::vector<QString> texts(size_t(std::max(runs, 0)));
  RunCamWork(texts.size(), [&all, &texts](size_t run) {
    // Written in place: a list of a line per element would hold the text twice.
    QString& text = texts[run];
    const int first = int(run) * RunLength, end = std::min(all.size(), first + RunLength);
    text.reserve((end - first) * 16);
    for (int i = first; i < end; ++i) {
      if (i > 0)
        text += QLatin1Char('\n');
      all.at(i).AppendTo(text);
    }
  });
  if (texts.size() == 1)
    return texts.front();
  int length = 0;
  for (const QString& text : texts)
    length += text.size();
  QString text;
  text.reserve(int(length));
  for (const QString& part : texts)
    text += part;
  return text;
}

void cDxfSection::WriteTo(const std::function<void(const QString& piece)>& sink)
{
  sink(ToString());
}

bool cDxfHeaderSection::Rebuild()
{
  if (!cDxfSection::Rebuild())
    return false;
  AddElement({0, SectionWord});
  AddElement({2, QStringLiteral("HEADER")});
  AddElement({9, QStringLiteral("$ANGDIR")});
  AddElement({70, QStringLiteral("1")});
  AddElement({9, QStringLiteral("$AUNITS")});
  AddElement({70, QStringLiteral("0")});
  if (!projectName.isEmpty()) {
    AddElement({9, QStringLiteral("$PROJECTNAME")});
    AddElement({1, projectName});
  }
  AddElement({9, QStringLiteral("$TDCREATE")});
  AddElement({40, QStringLiteral("%1").arg(CurrentJulianDate(), 0, 'f', 8)});
  AddElement({9, QStringLiteral("$INSUNITS")});
  AddElement({70, unit == 0 ? QStringLiteral("4") : QStringLiteral("1")});
  AddElement({0, EndSectionWord});
  return true;
}

void cDxfHeaderSection::SetUnit(int32_t unit)
{
  this->unit = unit;
  SetModified(true);
}

void cDxfHeaderSection::SetProjectName(const QString& name)
{
  projectName = name;
  SetModified(true);
}

namespace {

double OutputUnits(double value, int32_t unit)
{
  return unit == 0 ? value * 3.125e-06 : value / 8128000.0;
}

} // namespace

double cDxfEntitiesSection::ToOutputUnits(double value) const
{
  return OutputUnits(value, unit);
}

bool cDxfEntitiesSection::Rebuild()
{
  if (!cDxfSection::Rebuild())
    return false;
  const auto units = [this](double value) { return ToOutputUnits(value); };
  const auto add = [this](const cDxfDataElement& element) { AddElement(element); };
  AddElement({0, SectionWord});
  AddElement({2, QStringLiteral("ENTITIES")});
  for (const cDxfPolyline& polyline : polylines)
    EmitPolyline(polyline, units, add);
  EmitCirclesLinesAndEnd(circles, lines, units, add);
  return true;
}

QString cDxfEntitiesSection::ToString()
{
  if (!IsModified())
    return cDxfSection::ToString();
  return JoinedPieces([this](const tPieceSink& sink) { WriteTo(sink); });
}

void cDxfEntitiesSection::WriteTo(const std::function<void(const QString& piece)>& sink)
{
  if (!IsModified()) {
    cDxfSection::WriteTo(sink);
    return;
  }
  // The records go straight into the text, the elements a rebuild would list one by one
  // in the same order: a large board's copper is millions of them. The polylines are
  // written in runs by helper threads and joined in order.
  const auto units = [this](double value) { return ToOutputUnits(value); };
  const auto into = [](QString& text) {
    return [&text](const cDxfDataElement& element) {
      text += QLatin1Char('\n');
      element.AppendTo(text);
    };
  };
  const QList<cDxfPolyline>& all = polylines;
  // The text in pieces, in order: the texts that came with their polylines, and runs of
  // the others to be written.
  struct tPiece {
    int first, end;
    const QString* made;
  };
  std::vector<tPiece> pieces;
  const auto addRuns = [&](int first, int end) {
    constexpr size_t RunPoints = 3000;
    const auto runs = CamWorkRuns(size_t(end - first), RunPoints, [&all, first](size_t i) {
      return all.at(first + int(i)).points.size() + 2;
    });
    for (const auto& [a, b] : runs)
      pieces.push_back({first + int(a), first + int(b), nullptr});
  };
  int next = 0;
  for (const tMadeText& made : madeTexts) {
    addRuns(next, made.first);
    pieces.push_back({made.first, made.first + made.count, &made.text});
    next = made.first + made.count;
  }
  addRuns(next, all.size());
  std::vector<QString> texts(pieces.size());
  RunCamWork(pieces.size(), [&](size_t i) {
    if (!pieces[i].made)
      texts[i] = PolylinesText(all, pieces[i].first, pieces[i].end, unit);
  });
  for (size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].made)
      texts[i] = *pieces[i].made;
  QString head = cDxfDataElement(0, SectionWord).ToString();
  into(head)(cDxfDataElement(2, QStringLiteral("ENTITIES")));
  sink(head);
  for (const QString& part : texts)
    if (!part.isEmpty())
      sink(part);
  QString tail;
  EmitCirclesLinesAndEnd(circles, lines, units, into(tail));
  sink(tail);
}

void cDxfEntitiesSection::AddPolyline(const cDxfPolyline& polyline)
{
  polylines.append(polyline);
  SetModified(true);
}

void cDxfEntitiesSection::AddPolylines(QList<cDxfPolyline> made, QString text, int32_t textUnit)
{
  if (made.isEmpty())
    return;
  if (textUnit == unit)
    madeTexts.push_back({polylines.size(), made.size(), std::move(text)});
  polylines.append(made);
  SetModified(true);
}

QString cDxfEntitiesSection::PolylinesText(const QList<cDxfPolyline>& polylines, int first, int end,
                                           int32_t unit)
{
  QString text;
  size_t count = 0;
  for (int i = first; i < end; ++i)
    count += polylines.at(i).points.size();
  text.reserve(int(std::min<size_t>(count * 90 + 128, size_t(INT32_MAX / 4))));
  // The records EmitPolyline gives, with their fixed lines written as they stand and
  // each double as its element writes it: a copper layer holds hundreds of thousands of
  // vertices, and making an element of each of their lines was half the text's time.
  const auto number = [&text](double value) { text += QString::number(value, 'g', QLocale::FloatingPointShortest); };
  for (int i = first; i < end; ++i) {
    const cDxfPolyline& polyline = polylines.at(i);
    text += QLatin1String("\n0\nPOLYLINE\n66\n1\n8\n");
    text += polyline.layerName.toString();
    text += QLatin1String("\n10\n0.0\n20\n0.0\n30\n0.0\n70\n1");
    const bool withBulges = polyline.bulges.size() == polyline.points.size();
    for (size_t k = 0; k < polyline.points.size(); ++k) {
      text += QLatin1String("\n0\nVERTEX\n8\n0\n10\n");
      number(OutputUnits(double(polyline.points[k].first), unit));
      text += QLatin1String("\n20\n");
      number(OutputUnits(double(polyline.points[k].second), unit));
      text += QLatin1String("\n30\n0");
      if (withBulges && std::fabs(polyline.bulges[k]) > 0.000001) {
        text += QLatin1String("\n42\n");
        number(polyline.bulges[k]);
      }
    }
    text += QLatin1String("\n0\nSEQEND");
  }
  return text;
}

void cDxfEntitiesSection::AddCircle(const cDxfCircle& circle)
{
  circles.append(circle);
  SetModified(true);
}

void cDxfEntitiesSection::AddLine(const cDxfLine& line)
{
  lines.append(line);
  SetModified(true);
}

void cDxfEntitiesSection::ClearEntities()
{
  polylines.clear();
  madeTexts.clear();
  circles.clear();
  lines.clear();
  SetModified(true);
}

void cDxfEntitiesSection::SetUnit(int32_t unit)
{
  if (unit != this->unit)
    madeTexts.clear();
  this->unit = unit;
  SetModified(true);
}

// ---- the file

cDxfFile::cDxfFile()
    : header(new cDxfHeaderSection), classes(new cDxfClassesSection), tables(new cDxfTablesSection),
      blocks(new cDxfBlocksSection), entities(new cDxfEntitiesSection), objects(new cDxfObjectsSection)
{
  SetUnit(0);
}

cDxfFile::~cDxfFile()
{
  delete header;
  delete classes;
  delete tables;
  delete blocks;
  delete entities;
  delete objects;
}

void cDxfFile::SetUnit(int32_t unit)
{
  header->SetUnit(unit);
  entities->SetUnit(unit);
}

QString cDxfFile::ToString()
{
  return JoinedPieces([this](const tPieceSink& sink) { WriteTo(sink); });
}

void cDxfFile::WriteTo(const std::function<void(const QString& piece)>& sink)
{
  // The sections' texts with a line feed between any two, then the end.
  bool first = true;
  for (cDxfSection* section : std::initializer_list<cDxfSection*>{header, classes, tables, blocks, entities, objects}) {
    std::vector<QString> pieces;
    section->WriteTo([&pieces](const QString& piece) {
      if (!piece.isEmpty())
        pieces.push_back(piece);
    });
    if (pieces.empty())
      continue;
    if (!first)
      sink(QStringLiteral("\n"));
    first = false;
    for (const QString& piece : pieces)
      sink(piece);
  }
  sink(first ? QStringLiteral("0\nEOF") : QStringLiteral("\n0\nEOF"));
}

#include "cam_ui/processor/dxffile.h"

#include "output/regionwork.h"

#include <QDateTime>
#include <QStringList>
#include <QLatin1Char>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>
#include <initializer_list>

namespace {

const QString SectionWord = QStringLiteral("SECTION");
const QString EndSectionWord = QStringLiteral("ENDSEC");
// The start of the fixed point of a polyline entity: each vertex carries its own.
const QString ZeroText = QStringLiteral("0.0");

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

double cDxfEntitiesSection::ToOutputUnits(double value) const
{
  return unit == 0 ? value * 3.125e-06 : value / 8128000.0;
}

bool cDxfEntitiesSection::Rebuild()
{
  if (!cDxfSection::Rebuild())
    return false;
  AddElement({0, SectionWord});
  AddElement({2, QStringLiteral("ENTITIES")});
  for (const cDxfPolyline& polyline : polylines) {
    AddElement({0, QStringLiteral("POLYLINE")});
    AddElement({66, 1});
    AddElement({8, polyline.layerName});
    AddElement({10, ZeroText});
    AddElement({20, ZeroText});
    AddElement({30, ZeroText});
    AddElement({70, 1});
    const bool withBulges = polyline.bulges.size() == polyline.points.size();
    for (size_t i = 0; i < polyline.points.size(); ++i) {
      AddElement({0, QStringLiteral("VERTEX")});
      AddElement({8, 0});
      AddElement({10, ToOutputUnits(double(polyline.points[i].first))});
      AddElement({20, ToOutputUnits(double(polyline.points[i].second))});
      AddElement({30, 0});
      if (withBulges && std::fabs(polyline.bulges[i]) > 0.000001)
        AddElement({42, polyline.bulges[i]});
    }
    AddElement({0, QStringLiteral("SEQEND")});
  }
  for (const cDxfCircle& circle : circles)
    AddEntity(cDxfTypeCircle(circle.layerName, ToOutputUnits(circle.x), ToOutputUnits(circle.y),
                             ToOutputUnits(circle.diameter)));
  for (const cDxfLine& line : lines)
    AddEntity(cDxfTypeLine(line.layerName, ToOutputUnits(line.x1), ToOutputUnits(line.y1), ToOutputUnits(line.x2),
                           ToOutputUnits(line.y2)));
  AddElement({0, EndSectionWord});
  return true;
}

QString cDxfEntitiesSection::ToString()
{
  if (!IsModified())
    return cDxfSection::ToString();
  // The records go straight into the text, the elements a rebuild would list one by one
  // in the same order: a large board's copper is millions of them. The polylines are
  // written in runs by helper threads and joined in order.
  const auto append = [](QString& text, int32_t groupCode, const QVariant& value) {
    text += QLatin1Char('\n');
    cDxfDataElement(groupCode, value).AppendTo(text);
  };
  const QList<cDxfPolyline>& all = polylines;
  constexpr size_t RunPoints = 3000;
  std::vector<std::pair<int, int>> runs;
  size_t points = 0;
  for (int i = 0; i < all.size(); ++i) {
    if (runs.empty() || points >= RunPoints) {
      runs.emplace_back(i, i);
      points = 0;
    }
    runs.back().second = i + 1;
    points += all.at(i).points.size() + 2;
  }
  std::vector<QString> texts(runs.size());
  RunCamWork(runs.size(), [&](size_t run) {
    QString& text = texts[run];
    size_t count = 0;
    for (int i = runs[run].first; i < runs[run].second; ++i)
      count += all.at(i).points.size();
    text.reserve(int(std::min<size_t>(count * 90 + 128, size_t(INT32_MAX / 4))));
    for (int i = runs[run].first; i < runs[run].second; ++i) {
      const cDxfPolyline& polyline = all.at(i);
      append(text, 0, QStringLiteral("POLYLINE"));
      append(text, 66, 1);
      append(text, 8, polyline.layerName);
      append(text, 10, ZeroText);
      append(text, 20, ZeroText);
      append(text, 30, ZeroText);
      append(text, 70, 1);
      const bool withBulges = polyline.bulges.size() == polyline.points.size();
      for (size_t k = 0; k < polyline.points.size(); ++k) {
        append(text, 0, QStringLiteral("VERTEX"));
        append(text, 8, 0);
        append(text, 10, ToOutputUnits(double(polyline.points[k].first)));
        append(text, 20, ToOutputUnits(double(polyline.points[k].second)));
        append(text, 30, 0);
        if (withBulges && std::fabs(polyline.bulges[k]) > 0.000001)
          append(text, 42, polyline.bulges[k]);
      }
      append(text, 0, QStringLiteral("SEQEND"));
    }
  });
  QString tail;
  const auto appendEntity = [&tail](const cDxfType& entity) {
    for (const cDxfDataElement& element : entity.GetElements()) {
      tail += QLatin1Char('\n');
      element.AppendTo(tail);
    }
  };
  for (const cDxfCircle& circle : circles)
    appendEntity(cDxfTypeCircle(circle.layerName, ToOutputUnits(circle.x), ToOutputUnits(circle.y),
                                ToOutputUnits(circle.diameter)));
  for (const cDxfLine& line : lines)
    appendEntity(cDxfTypeLine(line.layerName, ToOutputUnits(line.x1), ToOutputUnits(line.y1), ToOutputUnits(line.x2),
                              ToOutputUnits(line.y2)));
  append(tail, 0, EndSectionWord);
  QString head = cDxfDataElement(0, SectionWord).ToString();
  append(head, 2, QStringLiteral("ENTITIES"));
  int length = head.size() + tail.size();
  for (const QString& text : texts)
    length += text.size();
  QString text;
  text.reserve(length);
  text += head;
  for (const QString& part : texts)
    text += part;
  text += tail;
  return text;
}

void cDxfEntitiesSection::AddPolyline(const cDxfPolyline& polyline)
{
  polylines.append(polyline);
  SetModified(true);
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
  circles.clear();
  lines.clear();
  SetModified(true);
}

void cDxfEntitiesSection::SetUnit(int32_t unit)
{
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
  QStringList parts;
  for (cDxfSection* section : std::initializer_list<cDxfSection*>{header, classes, tables, blocks, entities, objects}) {
    const QString text = section->ToString();
    if (!text.isEmpty())
      parts << text;
  }
  parts << QStringLiteral("0") << QStringLiteral("EOF");
  return parts.join(QLatin1Char('\n'));
}

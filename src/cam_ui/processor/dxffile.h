// An ASCII DXF drawing in memory: the six sections in file order, each rebuilt from
// its own records whenever its text is asked for. Only HEADER and ENTITIES ever get
// content (closed polylines with bulges, circles and lines), which makes the text a
// minimal R12-style file without tables, handles or version variable; DXF layers are
// nothing but the layer names the entities carry.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// One group: a code and the value on the line after it.
class cDxfDataElement {
public:
  cDxfDataElement(int32_t groupCode, const QVariant& value) : groupCode(groupCode), value(value) {}
  virtual ~cDxfDataElement() = default;

  int32_t GetGroupCode() const { return groupCode; }
  QVariant GetValue() const { return value; }
  // The code and the value's text on two lines, without a final line feed. Doubles
  // come in their shortest form that reads back as the same double.
  virtual QString ToString() const;
  // The same appended to the text.
  void AppendTo(QString& text) const;

private:
  int32_t groupCode;
  QVariant value;
};

// An entity that expands into groups; its values are in output units already.
class cDxfType {
public:
  virtual QList<cDxfDataElement> GetElements() const = 0;
  virtual ~cDxfType() = default;
};

class cDxfTypeLine : public cDxfType {
public:
  cDxfTypeLine(const QVariant& layerName, double x1, double y1, double x2, double y2)
      : layerName(layerName), x1(x1), y1(y1), x2(x2), y2(y2)
  {
  }
  QList<cDxfDataElement> GetElements() const override;

private:
  QVariant layerName;
  double x1, y1, x2, y2;
};

class cDxfTypeCircle : public cDxfType {
public:
  cDxfTypeCircle(const QVariant& layerName, double x, double y, double diameter)
      : layerName(layerName), x(x), y(y), diameter(diameter)
  {
  }
  // The circle is written with its radius.
  QList<cDxfDataElement> GetElements() const override;

private:
  QVariant layerName;
  double x, y, diameter;
};

// The entity records, in internal units.

// Always closed. bulges[i] bends the edge from point i to the next one (the last
// point's edge back to the first): 0 straight, else tan of a quarter of the arc's
// included angle, positive counter-clockwise. Bulges are written only when there is
// exactly one per point.
struct cDxfPolyline {
  QVariant layerName;
  std::vector<std::pair<int64_t, int64_t>> points;
  std::vector<double> bulges;
};

struct cDxfCircle {
  int32_t x = 0;
  int32_t y = 0;
  QVariant layerName;
  int32_t diameter = 0;
};

struct cDxfLine {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  QVariant layerName;
};

// A section keeps its elements until a change marks it modified; the next rebuild
// then makes them again from the section's records. Nothing clears the mark, so a
// section with records is made anew for every text.
class cDxfSection {
public:
  virtual ~cDxfSection() = default;

  // Clears the elements of a modified section and answers true; false, with the
  // elements left alone, when the section is not modified.
  virtual bool Rebuild();
  // The elements' texts after a rebuild, one line feed between them; empty without
  // elements.
  virtual QString ToString();
  // The same text in pieces, in order, to the sink.
  virtual void WriteTo(const std::function<void(const QString& piece)>& sink);

  void SetModified(bool modified) { this->modified = modified ? 1 : 0; }
  bool IsModified() const { return modified != 0; }
  void AddElement(const cDxfDataElement& element) { elements.append(element); }
  void AddEntity(const cDxfType& entity) { elements.append(entity.GetElements()); }
  void ClearElements() { elements.clear(); }
  const QList<cDxfDataElement>& GetElements() const { return elements; }

private:
  int32_t modified = 0;
  QList<cDxfDataElement> elements;
};

class cDxfHeaderSection : public cDxfSection {
public:
  bool Rebuild() override;
  // 0 millimetres, anything else inches.
  void SetUnit(int32_t unit);
  // Written as $PROJECTNAME unless empty.
  void SetProjectName(const QString& name);
  int32_t GetUnit() const { return unit; }
  const QString& GetProjectName() const { return projectName; }

private:
  int32_t unit = 0;
  QString projectName;
};

class cDxfClassesSection : public cDxfSection {};
class cDxfTablesSection : public cDxfSection {};
class cDxfBlocksSection : public cDxfSection {};
class cDxfObjectsSection : public cDxfSection {};

// Polylines, then circles, then lines, each kind in the order added.
class cDxfEntitiesSection : public cDxfSection {
public:
  bool Rebuild() override;
  // The text a rebuild's elements give, written from the records without listing the
  // elements: GetElements shows them only after a Rebuild of its own.
  QString ToString() override;
  // The text without joining its pieces: the texts of the runs of polylines as they are.
  void WriteTo(const std::function<void(const QString& piece)>& sink) override;
  void AddPolyline(const cDxfPolyline& polyline);
  // Adds polylines with the text PolylinesText made of them in the unit, which a helper
  // thread may have made beforehand; the text is made anew when the section's unit is
  // another by the time it is written.
  void AddPolylines(QList<cDxfPolyline> made, QString text, int32_t textUnit);
  // The records of the polylines [first, end) as the entities' text holds them, each
  // after a line feed: pure computation, for any thread.
  static QString PolylinesText(const QList<cDxfPolyline>& polylines, int first, int end, int32_t unit);
  void AddCircle(const cDxfCircle& circle);
  void AddLine(const cDxfLine& line);
  // Forgets every record, for an export that gives up on its drawing.
  void ClearEntities();
  void SetUnit(int32_t unit);
  int32_t GetUnit() const { return unit; }

  const QList<cDxfPolyline>& GetPolylines() const { return polylines; }
  const QList<cDxfCircle>& GetCircles() const { return circles; }
  const QList<cDxfLine>& GetLines() const { return lines; }

private:
  double ToOutputUnits(double value) const;

  QList<cDxfPolyline> polylines;
  // The texts that came with runs of the polylines, in the order of the runs.
  struct tMadeText {
    int first = 0;
    int count = 0;
    QString text;
  };
  std::vector<tMadeText> madeTexts;
  QList<cDxfCircle> circles;
  QList<cDxfLine> lines;
  int32_t unit = 0;
};

class cDxfFile {
public:
  // In millimetres until SetUnit says otherwise.
  cDxfFile();
  virtual ~cDxfFile();
  cDxfFile(const cDxfFile&) = delete;
  cDxfFile& operator=(const cDxfFile&) = delete;

  // 0 millimetres, anything else inches; for the header and the coordinates alike.
  void SetUnit(int32_t unit);

  cDxfHeaderSection* GetHeaderSection() const { return header; }
  cDxfClassesSection* GetClassesSection() const { return classes; }
  cDxfTablesSection* GetTablesSection() const { return tables; }
  cDxfBlocksSection* GetBlocksSection() const { return blocks; }
  cDxfEntitiesSection* GetEntitiesSection() const { return entities; }
  cDxfObjectsSection* GetObjectsSection() const { return objects; }

  // The whole file, sections without elements left out, ending in the line "EOF"
  // without a line feed.
  QString ToString();
  // The same text in pieces, in order, to the sink: a large file is never joined.
  void WriteTo(const std::function<void(const QString& piece)>& sink);

private:
  cDxfHeaderSection* header;
  cDxfClassesSection* classes;
  cDxfTablesSection* tables;
  cDxfBlocksSection* blocks;
  cDxfEntitiesSection* entities;
  cDxfObjectsSection* objects;
};

// Now as a Julian date in UTC.
double CurrentJulianDate();

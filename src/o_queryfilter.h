// Saved query filters: a named filter expression over the properties of design
// objects, kept in a schematic's or board's filter list and stored with the design.
#pragma once

#include "model/o_any.h"

#include <QString>
#include <QStringList>

class cXmlReadContext;

class oQueryFilter : public oAny
{
public:
  // Without an owner the drawing owns the filter; it is not inserted anywhere.
  oQueryFilter(oDrawing* drawing, const QString& expression, oAny* owner = nullptr);
  // Without the owner and without the nesting of a running evaluation.
  oQueryFilter(const oQueryFilter& other);
  oQueryFilter& operator=(const oQueryFilter& other);

  KELVO_OBJECT_CAST(QueryFilter)

  // A null drawing changes nothing.
  void SetDrawing(oDrawing* drawing);
  oDrawing* GetDrawing() const { return m_drawing; }
  oSchematic* GetFilterSchematic() const { return m_schematic; }
  oBoard* GetFilterBoard() const { return m_board; }
  const QString& GetExpression() const { return m_expression; }
  void SetExpression(const QString& expression) { m_expression = expression; }
  bool IsRecursionDetected() const { return m_recursionDetected; }

  // ---- oAny ----
  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  bool CanChangeProperty(int kind) const override;
  // One undoable change; nothing for the present name.
  void ChangeName(const QString& name) override;
  oAny* Duplicate() const override { return new oQueryFilter(*this); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("QueryFilter"); }
  cLayerSet GetSupportedProperties() const override;
  void WriteXml(cXmlWriter& writer) const override;

  // Reads one <filter> into a new filter at the end of the drawing's filter list; a
  // filter without name or expression refuses the file.
  static void ReadXml(cXmlReadContext& reader, oAny* drawing);

private:
  void CheckDrawing() const;

  oDrawing* m_drawing = nullptr;
  oSchematic* m_schematic = nullptr;
  oBoard* m_board = nullptr;
  QString m_expression;
  QString m_name;
  // The saved filters an evaluation is inside, outermost first.
  QStringList m_nestingGuard;
  bool m_recursionDetected = false;
};

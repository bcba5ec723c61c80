// Saved query filters: a named filter expression over the properties of design
// objects, kept in a schematic's or board's filter list and stored with the design.
#pragma once

#include "geometry/decomposer.h"
#include "model/o_any.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class PrimitiveAttributeValues;
struct QueryFilterNesting;
class cXmlReadContext;
class oBoard;
class oPart;
class oSchematic;
class oSchematicBase;
struct FilterPropertyInfo;

// One condition of an expression: the property in the registry's spelling, the
// operator ("=", "!=", "<", "<=", ">", ">="), the value and the text it was read from.
struct QueryCondition {
  QString name;
  QString op;
  QString value;
  QString text;
};
// The filter tab, composer and highlighter call a condition by this name.
using FilterCondition = QueryCondition;

// An object a filter found, with the element, gate instance, module instance, signal,
// net or bus it was found under (null for objects found on their own).
struct FilterResult {
  oAny* object = nullptr;
  oAny* parent = nullptr;
};

// The nets of schematic objects, the signals of board objects.
using ObjectNetMap = QHash<const oAny*, QSet<oAny*>>;
using ObjectSignalMap = ObjectNetMap;

// Collects the objects a filter tests, in the order the drawing holds them.
class QueryFilterDecomposer : public cDecomposer
{
public:
  explicit QueryFilterDecomposer(oDrawing* drawing);
  // True only for a sheet, whose objects are to be shown next.
  bool Visit(oAny* object, const cTransformation& transformation) override;
  // What it collects is filtered after the walk: a spline comes whole, never as the
  // pieces that live for the walk only.
  bool IgnoresGeneratedObjects() const override { return true; }
  bool VisitSchematicObject(oAny* object);
  bool VisitBoardObject(oAny* object);

  QList<FilterResult> collected;
  ObjectNetMap netMap;
  ObjectSignalMap signalMap;

private:
  void Record(oAny* object, oAny* parent);

  oDrawing* m_drawing = nullptr;
  oSchematic* m_schematic = nullptr;
  oBoard* m_board = nullptr;
};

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
  cLayerSet GetContextCommands() const override;
  void WriteXml(cXmlWriter& writer) const override;

  // ---- The expression language ----
  // Splits the expression into its conditions and the index expression, in which each
  // condition is replaced by its number. False for an unknown property, a value in a
  // form the property does not take, an unknown object type, no condition at all or
  // more than 1001, and for anything but numbers, parentheses, AND, OR and "!" left.
  static bool ParseConditions(const QString& expression, QList<QueryCondition>& conditions, const oDrawing* drawing,
                              QString& indexExpression);
  // The conditions split off, and what is left balanced and joined so that it parses.
  static bool IsValidExpression(const QString& text, const oDrawing* drawing);

  // ---- Evaluation ----
  // Every object of the drawing for which the expression holds; the empty expression
  // takes all, "None" nothing.
  void Apply(QList<FilterResult>& results);
  // Appends the collected objects for which the filter's expression holds.
  void Evaluate(QList<FilterResult>& results, const QList<FilterResult>& collected, const ObjectNetMap& netMap,
                const ObjectSignalMap& signalMap);
  // The candidates for which the expression holds, in their order, decided in this
  // filter's drawing and under its name. An expression that splits only part way is
  // decided by the conditions split off, as far as what is left parses.
  QList<FilterResult> EvaluateCandidates(const QString& expression, const QList<FilterResult>& candidates,
                                         const ObjectNetMap& netMap, const ObjectSignalMap& signalMap);
  std::vector<bool> EvaluateConditions(const QList<QueryCondition>& conditions, oAny* object,
                                       const QList<FilterResult>& collected, const ObjectNetMap& netMap,
                                       const ObjectSignalMap& signalMap);
  bool EvaluateCondition(const PrimitiveAttributeValues& record, const QString& name, const QString& op, const QString& value,
                         oAny* object, const QList<FilterResult>& collected, const ObjectNetMap& netMap,
                         const ObjectSignalMap& signalMap);
  // A wildcard pattern against the whole text, ignoring case; "=" asks for a match,
  // any other operator for none.
  static bool MatchPattern(const QString& op, const QString& pattern, const QString& text);
  // A length with an optional unit (mil, mic, mm, inch), else in the drawing's unit;
  // 0 for no number.
  int32_t ParseLength(const QString& text) const;
  void CollectSchematic(QueryFilterDecomposer& visitor, oSchematicBase* base);
  static bool IsPropertyApplicable(bool schematic, bool board, const FilterPropertyInfo& info);

  // ---- Global filters ----
  // "Sch.Filter" or "Brd.Filter": the settings under which the global filters of the
  // drawing's kind are kept, one per name.
  static QString GetGlobalFilterPrefix(const oDrawing* drawing);
  // The 1-based position of the global filter of the name, ignoring case, among the
  // drawing's kind's; their count plus one for none.
  static int GetGlobalFilterIndex(const QString& name, const oDrawing* drawing);
  // The expression of the global filter of the name, ignoring case; a null text for
  // none. The name as stored goes to foundName.
  static QString FindGlobalFilter(const oDrawing* drawing, const QString& name, QString* foundName = nullptr);

  // Reads one <filter> into a new filter at the end of the drawing's filter list; a
  // filter without name or expression refuses the file.
  static void ReadXml(cXmlReadContext& reader, oAny* drawing);

private:
  void CheckDrawing() const;
  // The part of a gate instance, or of an element the part in the partner schematic.
  oPart* FilterPart(oAny* object) const;
  bool EvaluateNestedFilter(const PrimitiveAttributeValues& record, const QString& op, const QString& value,
                            oAny* object, const QList<FilterResult>& collected, const ObjectNetMap& netMap,
                            const ObjectSignalMap& signalMap);
  // The conditions for an object whose property record is filled already.
  std::vector<bool> EvaluateConditionsFor(const PrimitiveAttributeValues& record, const QList<QueryCondition>& conditions,
                                          oAny* object, const QList<FilterResult>& collected,
                                          const ObjectNetMap& netMap, const ObjectSignalMap& signalMap);

  oDrawing* m_drawing = nullptr;
  oSchematic* m_schematic = nullptr;
  oBoard* m_board = nullptr;
  QString m_expression;
  QString m_name;
  // What the saved filters of one evaluation share: the chain of names it is inside,
  // what it decided already and how much it did. The outermost filter keeps it while
  // it evaluates; null in between.
  QueryFilterNesting* m_nesting = nullptr;
  bool m_recursionDetected = false;
};

// The expression language under the names the filter tab, the composer and the
// highlighter use; one grammar behind both.
inline bool ExtractFilterConditions(const QString& text, QString& skeleton, const oDrawing* drawing,
                                    QList<FilterCondition>& conditions)
{
  return oQueryFilter::ParseConditions(text, conditions, drawing, skeleton);
}
inline bool IsValidFilterExpression(const QString& text, const oDrawing* drawing)
{
  return oQueryFilter::IsValidExpression(text, drawing);
}

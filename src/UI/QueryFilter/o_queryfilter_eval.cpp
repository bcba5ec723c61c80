// Applying a query filter: the drawing's objects are collected with the parents they
// were found under and the nets or signals they belong to, and each is tested against
// the expression's conditions.
#include "UI/QueryFilter/o_queryfilter.h"

#include "UI/Inspector/PropertySet.h"
#include "UI/QueryFilter/booleanexpression.h"
#include "cstools.h"
#include "UI/QueryFilter/filterproperties.h"
#include "geometry/busnames.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "kelvorc.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_bus.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_dimension.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_frame.h"
#include "model/o_gate.h"
#include "model/o_hole.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_pad.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_polygo.h"
#include "model/o_probe.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/properties.h"
#include "model/o_spicepinmapping.h"
#include "checks/designrules.h"
#include "texttools.h"

#include <QLocale>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <QHash>
#include <QPair>
#include <QSet>

#include <cmath>
#include <memory>
#include <vector>

// The saved filters that one evaluation goes into through InFilter. Each referenced
// filter is looked up and parsed once per evaluation, and its answer for an object is
// remembered, so that filters referring to the same filters many times cost once per
// object. A chain deeper than the limit, or more work than the budget, ends the
// evaluation like a circular reference: the criterion is false and the flag is set.
struct QueryFilterNesting {
  // Beyond any real chain of saved filters, and well within the stack.
  static constexpr int MaxDepth = 256;
  // Nested evaluations for one object: what is decided once is not counted again, so
  // only references that keep meeting cycles come near it.
  static constexpr int Budget = 100000;

  // One entry per referenced name, filled on first use and then shared by the candidates of the
  // evaluation. Parser and tree belong together: the tree is evaluated with the values last handed
  // to that parser.
  struct tReferenced {
    // Stays false for a name that is neither in the drawing nor global. The entry is kept even so,
    // which spares a second lookup.
    bool found = false;
    // A temporary filter with the stored expression and name. The saved filter itself is not
    // evaluated, so its flag and nesting stay untouched.
    std::unique_ptr<oQueryFilter> filter;
    QList<QueryCondition> conditions;
    BooleanExpressionParser parser;
    // Null when the index expression does not parse; the referenced filter then answers false
    // before negation.
    BooleanExpression* tree = nullptr;
  };

  // The referenced filters by their name in upper case.
  QHash<QString, std::shared_ptr<tReferenced>> referenced;
  // The names being evaluated, in upper case.
  QSet<QString> chain;
  // The answers (before negation) by object and name, of evaluations that cut nothing.
  QHash<QPair<const oAny*, QString>, bool> decided;
  // Cycles and limits met so far; an evaluation that met none may be remembered.
  int cuts = 0;
  // The object the count of evaluations is for.
  const oAny* counted = nullptr;
  // Starts again from 0 when the counted object changes, so the budget applies per object and not
  // per evaluation.
  int evaluations = 0;
  // Set by a circular reference and by a limit alike. The outermost filter copies it into its own
  // flag when it finishes.
  bool circular = false;
  // A limit was met: everything nested is false from then on.
  bool exhausted = false;
};

namespace QueryFilterEvaluation {

// Gathers the children of the container's lists into one vector, list after list. A null container
// gives an empty vector, so callers may pass the package of an element without testing it first.
std::vector<oAny*> Children(oAny* container)
{
  std::vector<oAny*> children;
  if (!container)
    return children;
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      children.push_back(child);
  return children;
}

// Equality is exact, so floating point callers must bring both sides to the same precision first.
// An operator outside the six gives false.
template <typename T>
bool Compare(const QString& op, T a, T b)
{
  if (op == QLatin1String("="))
    return a == b;
  if (op == QLatin1String("!="))
    return a != b;
  if (op == QLatin1String("<"))
    return a < b;
  if (op == QLatin1String("<="))
    return a <= b;
  if (op == QLatin1String(">"))
    return a > b;
  if (op == QLatin1String(">="))
    return a >= b;
  return false;
}

// Used where a criterion is a yes/no answer or a search through several names. The search must be
// finished before this is applied: for an object on nets A and B, "!= A" then asks that no net
// matches, and gives false. Operators such as "<" act like "=" here, while MatchPattern takes them
// as a negation.
bool Negated(const QString& op, bool answer)
{
  return op == QLatin1String("!=") ? !answer : answer;
}

// A value with an optional SPICE unit and scale suffix as a number.
bool ScaleSpiceValue(QString text, double& number)
{
  // The unit goes first and the scale second: "10uF" loses "F", then "u" gives the factor 1e-6 and
  // "10" is left, which makes 1e-5.
  text = text.trimmed();
  for (const char* unit : {"V", "A", "F", "Hz", "H", "s"})
    if (text.endsWith(QLatin1String(unit), Qt::CaseInsensitive)) {
      text.chop(int(qstrlen(unit)));
      break;
    }
  struct tScale {
    const char* suffix;
    double factor;
  };
  // The first match wins and case is ignored, so "Meg" has to stand before "G": "1Meg" also ends
  // in "g" and would otherwise leave "1Me". As usual in SPICE, "M" is milli, so "10M" reads as
  // 0.01.
  static const tScale scales[] = {{"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"m", 1e-3},
                                  {"K", 1e3},   {"Meg", 1e6}, {"G", 1e9},  {"T", 1e12}};
  double factor = 1;
  for (const tScale& scale : scales)
    if (text.endsWith(QLatin1String(scale.suffix), Qt::CaseInsensitive)) {
      text.chop(int(qstrlen(scale.suffix)));
      factor = scale.factor;
      break;
    }
  bool ok = false;
  const double value = ParseDouble(text, &ok);
  // Written even when the text is no number, so only the return value tells whether it may be
  // used.
  number = value * factor;
  // A text that was nothing but a unit or suffix is empty by now and does not count as a number.
  return ok && !text.isEmpty();
}

// The number of a value text; a resistor's 4R7 reads as 4.7.
bool ValueNumber(QString text, const QString& objectName, double& number, QString* replaced = nullptr)
{
  // The plain reading comes first; the letter R is tried as a decimal point only if that fails.
  if (ScaleSpiceValue(text, number))
    return true;
  // Restricted to objects whose name begins with R, so that an "R" in the value of another part
  // stays text.
  if (objectName.startsWith(QLatin1Char('R'), Qt::CaseInsensitive) && text.contains(QLatin1Char('R'), Qt::CaseInsensitive)) {
    text.replace(QLatin1Char('R'), QLatin1Char('.'), Qt::CaseInsensitive);
    if (replaced)
      *replaced = text;
    return ScaleSpiceValue(text, number);
  }
  return false;
}

// A global filter's entry is the rest of its key: normally a dot and the name.
QString GlobalFilterName(const QString& entry)
{
  // With the prefix "Sch.Filter" a key "Sch.Filter.Power" has the entry ".Power" and the name
  // "Power".
  return entry.startsWith(QLatin1Char('.')) ? entry.mid(1) : entry;
}

} // namespace QueryFilterEvaluation

using namespace QueryFilterEvaluation;

// ---- Collection ----

QueryFilterDecomposer::QueryFilterDecomposer(oDrawing* drawing) : m_drawing(drawing)
{
  // The root object decides which of the two visit methods is used. With a null drawing, or a root
  // that is neither schematic nor board, both pointers stay null and Visit collects nothing.
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  m_schematic = root ? root->ToSchematic() : nullptr;
  m_board = root ? root->ToBoard() : nullptr;
}

// The return value tells the walk whether to go into the object. The transformation is ignored
// because objects are recorded, not positions.
bool QueryFilterDecomposer::Visit(oAny* object, const cTransformation&)
{
  if (!object)
    return false;
  if (m_schematic)
    return VisitSchematicObject(object);
  if (m_board)
    return VisitBoardObject(object);
  return false;
}

// Appends without looking for duplicates, so the visit methods must see to it that an object is
// recorded from one place. The order of the calls becomes the order of the results.
void QueryFilterDecomposer::Record(oAny* object, oAny* parent)
{
  collected.append(FilterResult{object, parent});
}

// Returns false throughout, so the walk does not go into an element or signal. Whatever is to be
// found inside one has to be recorded here, together with its parent.
bool QueryFilterDecomposer::VisitBoardObject(oAny* object)
{
  if (oElement* element = object->ToElement()) {
    // Attributes hang under the element itself, contacts and holes under its package. Both are
    // recorded with the element as parent, which ties a contact to the placed part.
    Record(element, nullptr);
    for (oAny* child : Children(element))
      if (child->ToAttribute())
        Record(child, element);
    for (oAny* child : Children(element->GetPackage()))
      if (child->ToContact() || child->ToHole())
        Record(child, element);
  } else if (object->ToBaseGroup() || object->ToDimension() || object->ToWire() || object->ToHole() ||
             object->ToFrame() || object->ToCircle() || object->ToRectangle() || object->ToText()) {
    Record(object, nullptr);
  } else if (oSignal* signal = object->ToSignal()) {
    // The signal is recorded but gets no entry in signalMap, so a condition on the signal name
    // (code 23) is false for the signal object itself.
    Record(signal, nullptr);
    // Polygons are not recorded, only their edges. The polygon still enters signalMap below as a
    // direct child.
    for (oAny* child : Children(signal)) {
      if (child->ToWire() || child->ToCircle() || child->ToRectangle() || child->ToText() || child->ToVia())
        Record(child, signal);
      else if (child->ToPolygon())
        for (oAny* wire : Children(child))
          if (wire->ToWire()) {
            // The edges are children of the polygon, not of the signal, so the general mapping
            // below would miss them.
            Record(wire, signal);
            signalMap[wire].insert(signal);
          }
      // A contact reference stands for the contact it points to, and that contact is what gets
      // mapped. Whether its element was visited before or after does not matter, as the maps are
      // read after the walk.
      if (const oContactRef* reference = child->ToContactRef()) {
        if (reference->GetContact())
          signalMap[reference->GetContact()].insert(signal);
      } else {
        signalMap[child].insert(signal);
      }
    }
  }
  return false;
}

// Handles one object of a schematic, module or sheet. Pins, labels and net wires are recorded from
// their owner, because false keeps the walk from going into it.
bool QueryFilterDecomposer::VisitSchematicObject(oAny* object)
{
  if (object->ToSheet())
    return true;
  if (oSchematicBase* base = object->ToSchematicBase()) {
    // Only the groups are taken from the schematic or module itself. Since the walk stops here,
    // CollectSchematic has to send the visitor to the sheets.
    for (cObjectListIterator it(const_cast<cObjectList&>(base->GetGroups())); oAny* group = it.Current(); it.Next())
      Record(group, nullptr);
  } else if (oInstance* instance = object->ToInstance()) {
    Record(instance, nullptr);
    for (oPin* pin : instance->GetPins())
      Record(pin, instance);
    for (oAny* child : Children(instance))
      if (child->ToAttribute())
        Record(child, instance);
  } else if (oBus* bus = object->ToBus()) {
    // The bus is not recorded, only the wires and labels of its segments, which carry the bus as
    // parent.
    for (oAny* segment : Children(bus))
      for (oAny* child : Children(segment))
        if (child->ToWire() || child->ToLabel())
          Record(child, bus);
  } else if (object->ToFrame() || object->ToBaseGroup() || object->ToCircle() || object->ToRectangle() ||
             object->ToText()) {
    Record(object, nullptr);
  } else if (oWire* wire = object->ToWire()) {
    // Wires of buses and nets are recorded with their bus or net as parent; recording them here as
    // well would list them twice.
    if (!wire->IsBusWire() && !wire->IsNetWire())
      Record(wire, nullptr);
  } else if (object->ToPolygon()) {
    // The edges stand for the polygon, which is not recorded itself.
    for (oAny* child : Children(object))
      if (child->ToWire())
        Record(child, nullptr);
  } else if (object->ToDimension()) {
    Record(object, nullptr);
  } else if (oModInst* instance = object->ToModInst()) {
    // An instance whose module is missing is still recorded, just without ports.
    Record(instance, nullptr);
    if (const oModule* module = instance->GetModule())
      for (cObjectListIterator it(const_cast<cObjectList&>(module->GetPorts())); oAny* port = it.Current(); it.Next())
        Record(port, instance);
  } else if (oNet* net = object->ToNet()) {
    // Probes are held back so that they follow the other objects of the net, over all its
    // segments.
    std::vector<oAny*> probes;
    for (oAny* segment : Children(net)) {
      for (oAny* child : Children(segment)) {
        const oLabel* label = child->ToLabel();
        // A probe that is also a label is left out here, otherwise it would be recorded twice.
        // Cross-reference labels are not recorded but do enter netMap below.
        if (child->ToWire() || child->ToJunction() || (label && !label->IsXref() && !child->ToProbe()))
          Record(child, net);
        if (child->ToProbe())
          probes.push_back(child);
        // As with contacts on a board, the pin behind the reference is mapped. The map holds a
        // set, so a pin reached from several nets keeps them all.
        if (const oPinRef* reference = child->ToPinRef()) {
          if (reference->GetPin())
            netMap[reference->GetPin()].insert(net);
        } else {
          netMap[child].insert(net);
        }
      }
    }
    for (oAny* probe : probes)
      Record(probe, net);
  }
  return false;
}

// Walks a schematic's groups, then its sheets, then does the same for its modules. The recursion
// ends at a base that is not a schematic, as only a schematic is asked for modules.
void oQueryFilter::CollectSchematic(QueryFilterDecomposer& visitor, oSchematicBase* base)
{
  if (!base)
    return;
  base->Accept(visitor, IdentityTransformation);
  for (cObjectListIterator it(const_cast<cObjectList&>(base->GetSheets())); oAny* sheet = it.Current(); it.Next())
    sheet->Accept(visitor, IdentityTransformation);
  if (oSchematic* schematic = base->ToSchematic())
    for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* module = it.Current();
         it.Next())
      CollectSchematic(visitor, module->ToSchematicBase());
}

// ---- Evaluation ----

void oQueryFilter::Apply(QList<FilterResult>& results)
{
  // Replaces the caller's list, whereas Evaluate appends to it.
  results.clear();
  // Evaluation only ever sets this flag, so a new run has to clear it first.
  m_recursionDetected = false;
  // Compared exactly, case included; "none" would go on to the parser as an expression.
  if (m_expression == QLatin1String("None"))
    return;
  QueryFilterDecomposer visitor(m_drawing);
  if (m_schematic)
    CollectSchematic(visitor, m_schematic);
  else if (m_board)
    m_board->Accept(visitor, IdentityTransformation);
  // Has to be answered before Evaluate, since ParseConditions refuses an expression without a
  // condition.
  if (m_expression.isEmpty()) {
    results = visitor.collected;
    return;
  }
  Evaluate(results, visitor.collected, visitor.netMap, visitor.signalMap);
}

// Leaves both the entries already in the list and the recursion flag as they were, so several
// calls can add up.
void oQueryFilter::Evaluate(QList<FilterResult>& results, const QList<FilterResult>& collected,
                            const ObjectNetMap& netMap, const ObjectSignalMap& signalMap)
{
  results += EvaluateCandidates(m_expression, collected, netMap, signalMap);
}

// Parses once and then evaluates the same tree for each candidate with fresh values. If nothing
// parses, no candidate passes. The full candidate list is also handed down to the conditions,
// which pass it on to nested filters.
QList<FilterResult> oQueryFilter::EvaluateCandidates(const QString& expression, const QList<FilterResult>& candidates,
                                                     const ObjectNetMap& netMap, const ObjectSignalMap& signalMap)
{
  // Lives on the stack for this call only. The filter that finds no nesting lends it to everything
  // below and must take the pointer back before returning, otherwise m_nesting would point at a
  // dead object.
  QueryFilterNesting own;
  const bool outermost = !m_nesting;
  if (outermost)
    m_nesting = &own;
  QList<FilterResult> passed;
  QList<QueryCondition> conditions;
  QString indexExpression;
  // Not checked: what could not be split off stays in the index expression, where the
  // parser either works round it or refuses the whole.
  ParseConditions(expression, conditions, m_drawing, indexExpression);
  BooleanExpressionParser parser;
  parser.SetText(indexExpression);
  if (BooleanExpression* tree = parser.Parse())
    for (const FilterResult& entry : candidates) {
      // The values are matched to the numbers in the index expression by position, so their order
      // must be that of the conditions. They have to be set before the tree is evaluated.
      parser.SetTerminalValues(EvaluateConditions(conditions, entry.object, candidates, netMap, signalMap));
      if (tree->Evaluate())
        passed.append(entry);
    }
  if (outermost) {
    // Joined to the present value, so a circular reference met earlier stays reported.
    m_recursionDetected = m_recursionDetected || own.circular;
    m_nesting = nullptr;
  }
  return passed;
}

// Reads the object's properties once and shares them among the conditions; nested filters get the
// same record. The object must not be null.
std::vector<bool> oQueryFilter::EvaluateConditions(const QList<QueryCondition>& conditions, oAny* object,
                                                   const QList<FilterResult>& collected, const ObjectNetMap& netMap,
                                                   const ObjectSignalMap& signalMap)
{
  PrimitiveAttributeValues record;
  object->GetProperties(record);
  return EvaluateConditionsFor(record, conditions, object, collected, netMap, signalMap);
}

// Gives one value per condition and does not stop early, even where AND or OR would already be
// decided. A circular reference in a branch that does not matter for the result is therefore still
// noticed.
std::vector<bool> oQueryFilter::EvaluateConditionsFor(const PrimitiveAttributeValues& record,
                                                      const QList<QueryCondition>& conditions, oAny* object,
                                                      const QList<FilterResult>& collected,
                                                      const ObjectNetMap& netMap, const ObjectSignalMap& signalMap)
{
  std::vector<bool> values;
  values.reserve(size_t(conditions.size()));
  for (const QueryCondition& condition : conditions)
    values.push_back(EvaluateCondition(record, condition.name.trimmed(), condition.op, condition.value, object,
                                       collected, netMap, signalMap));
  return values;
}

bool oQueryFilter::MatchPattern(const QString& op, const QString& pattern, const QString& text)
{
  // Plain names and names with a trailing "*" are most patterns; they need no
  // expression built for every object.
  int special = -1;
  // Finds the first special character, which selects the cheapest way to match: "R1" has none and
  // is compared as a whole, "R*" has it at the end and becomes a test for the prefix "R", and
  // "R?1" needs the wildcard expression.
  for (int i = 0; i < pattern.size() && special < 0; ++i)
    if (QStringLiteral("*?[\\").contains(pattern.at(i)))
      special = i;
  bool matches = false;
  if (special < 0)
    matches = text.compare(pattern, Qt::CaseInsensitive) == 0;
  else if (special == pattern.size() - 1 && pattern.endsWith(QLatin1Char('*')))
    // A null text begins with no prefix for Qt, not even the empty one.
    matches = special == 0 || text.startsWith(pattern.leftRef(special), Qt::CaseInsensitive);
  else
    matches = QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard).exactMatch(text);
  // Anything but "=" is a negation, so "<" on a name acts like "!=".
  return op == QLatin1String("=") ? matches : !matches;
}

int32_t oQueryFilter::ParseLength(const QString& text) const
{
  QString rest = text.trimmed();
  // The drawing's display unit applies to a number without a suffix; without a drawing it is
  // millimetres.
  int unit = m_drawing ? m_drawing->GetSettings().GetGridSnap().GetDisplayUnit() : unitMm;
  struct tSuffix {
    const char* text;
    int unit;
  };
  static const tSuffix suffixes[] = {{"mil", unitMil}, {"mic", unitMic}, {"mm", unitMm}, {"inch", unitInch}};
  for (const tSuffix& suffix : suffixes)
    if (rest.endsWith(QLatin1String(suffix.text), Qt::CaseInsensitive)) {
      rest.chop(int(qstrlen(suffix.text)));
      unit = suffix.unit;
      break;
    }
  // Allows a space before the unit: "10 mil" is "10 " after the suffix is cut and "10" here.
  rest.remove(QLatin1Char(' '));
  bool ok = false;
  // The decimal separator is a dot whatever the user's locale, so an expression means the same on
  // each machine.
  const float number = QLocale::c().toFloat(rest, &ok);
  if (!ok)
    return 0;
  // The factors are model units per unit: 320000 to the millimetre, hence 8128 to the mil. "10mil"
  // gives 81280, the same as "0.254mm".
  const float factor = unit == unitMic ? 320.0f : unit == unitMil ? 8128.0f : unit == unitMm ? 320000.0f : 8128000.0f;
  // Beyond 32 bits a bound takes the nearest end, so that it still lies beyond every width.
  return RoundToIntClamped(double(number * factor));
}

// The schematic flag is looked at first; a filter whose drawing is neither kind accepts no
// property.
bool oQueryFilter::IsPropertyApplicable(bool schematic, bool board, const FilterPropertyInfo& info)
{
  if (schematic)
    return info.applicability == FilterPropertyInfo::faSchematic || info.applicability == FilterPropertyInfo::faBoth;
  if (board)
    return info.applicability == FilterPropertyInfo::faBoard || info.applicability == FilterPropertyInfo::faBoth;
  return false;
}

// Decides one condition by the registry's code for the property. An object that lacks the property
// altogether gives false for "=" and for "!=" alike, while an object that could have it but does
// not match goes through Negated and so passes "!=". Returning false or Negated(op, false) is
// therefore a real difference in each case.
bool oQueryFilter::EvaluateCondition(const PrimitiveAttributeValues& record, const QString& name, const QString& op,
                                     const QString& value, oAny* object, const QList<FilterResult>& collected,
                                     const ObjectNetMap& netMap, const ObjectSignalMap& signalMap)
{
  const FilterPropertyInfo* info = FilterPropertyRegistry::Instance().Find(name);
  if (!info || !IsPropertyApplicable(m_schematic != nullptr, m_board != nullptr, *info))
    return false;
  oInstance* instance = object->ToInstance();
  oElement* element = object->ToElement();
  switch (info->code) {
  // The value is a decimal type number here, no longer a name. An operator other than "=" asks for
  // a different type.
  case 1: {
    bool ok = false;
    const int code = value.toInt(&ok, 10);
    return (object->GetTypeId() == code) == (op == QLatin1String("="));
  }
  case 2: {
    if (!record.Has(pkValue))
      return false;
    // Quotes force a comparison as text: '100' finds the value 100 but not 0.1K, which the
    // unquoted number would find.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
      return MatchPattern(op, value.mid(1, value.size() - 2), object->GetValue());
    double wanted = 0;
    QString replaced = value;
    if (!ValueNumber(value, object->GetName(), wanted, &replaced))
      return MatchPattern(op, replaced, object->GetValue());
    QString text = object->GetValue();
    // A numeric condition fails for an object with an empty value, even with "!=".
    if (text.isEmpty())
      return false;
    bool ok = false;
    float own = QLocale::c().toFloat(text, &ok);
    if (!ok) {
      // Drops a second word such as a tolerance: "10k 5%" becomes "10k" and reads as 10000.
      if (QRegExp(QStringLiteral("[\\w]+[\\s]+[\\w%]+")).indexIn(text) >= 0)
        text = text.section(QLatin1Char(' '), 0, 0);
      double number = 0;
      if (!ValueNumber(text, object->GetName(), number))
        return false;
      own = float(number);
    }
    // Both sides are narrowed to float, because a value like 4.7 read as float differs from the
    // same text read as double and "=" would fail.
    return Compare(op, own, float(wanted));
  }
  case 3: {
    if (!record.Has(pkName))
      return false;
    QString own = object->GetName();
    // An object without a name of its own is tested by the name of its parent.
    if (own.isEmpty() && object->Parent())
      own = object->Parent()->GetName();
    return MatchPattern(op, value, own);
  }
  case 4: {
    // Every step may be missing. Without a part or device set the condition is false, for "!="
    // too.
    const oPart* part = instance ? instance->GetPart() : nullptr;
    const oDeviceSet* set = part ? part->GetDeviceSet() : nullptr;
    return set && MatchPattern(op, value, set->GetName());
  }
  case 5:
    return record.Has(pkWidth) && Compare<int64_t>(op, record.width, ParseLength(value));
  case 6: {
    if (!record.Has(pkWireLength))
      return false;
    bool a = false, b = false;
    // The length in the record is a text. Both sides are read as plain numbers, so the value takes
    // no unit here, unlike widths and positions.
    const float wanted = QLocale::c().toFloat(value, &a);
    const float own = QLocale::c().toFloat(record.wireLength, &b);
    return a && b && Compare(op, own, wanted);
  }
  case 7:
  case 8:
    // Either key is enough, since some objects have a position and others an x of their own; x1
    // and y1 are read in both cases.
    if (!record.Has(pkPosition) && !record.Has(pkX))
      return false;
    return Compare<int64_t>(op, info->code == 7 ? record.x1 : record.y1, ParseLength(value));
  case 9: {
    if (!record.Has(pkRotation))
      return false;
    // A value that is no number makes the condition false for every operator, instead of comparing
    // with 0.
    bool ok = false;
    const double wanted = QLocale::c().toDouble(value, &ok);
    return ok && Compare(op, cRotation(record.rotation).GetDegrees(), wanted);
  }
  case 10: {
    bool ok = false;
    // The text "nan" is accepted by toFloat but has no integer to clamp to, so it is sorted out
    // before the conversion.
    const float wanted = QLocale::c().toFloat(value, &ok);
    if (!element || !ok || std::isnan(wanted) || !element->GetPackage())
      return false;
    return Compare(op, element->GetPackage()->CountContacts(), ClampToInt(double(wanted)));
  }
  case 11:
  case 12: {
    // The place in this table is compared with the number GetShape returns, so the order must not
    // change. It also gives "<" and ">" their meaning: "< octagon" holds for 0 and 1, square and
    // round.
    const char* const shapes[] = {"square", "round", "octagon", "long", "offset"};
    // The first keyword the value begins; the empty value begins "square".
    int wanted = -1;
    // Abbreviations are allowed and the first hit counts: "o" is octagon (2), and offset (4) needs
    // at least "of".
    for (int i = 0; i < 5 && wanted < 0; ++i)
      if (QLatin1String(shapes[i]).startsWith(value.trimmed(), Qt::CaseInsensitive))
        wanted = i;
    if (wanted < 0)
      return false;
    if (info->code == 11)
      return object->ToVia() && Compare(op, object->ToVia()->GetShape(1), wanted);
    return object->ToPad() && Compare(op, object->ToPad()->GetShape(1), wanted);
  }
  case 13: {
    // For an instance a missing library matches no pattern, not even "*". An element without one
    // is treated below as having an empty name, which "*" does match.
    if (instance && instance->GetPart() && instance->GetPart()->GetDeviceSet()) {
      const oLibrary* library = instance->GetPart()->GetDeviceSet()->GetLibrary();
      return Negated(op, library && MatchPattern(QStringLiteral("="), value, library->GetName()));
    }
    if (!element)
      return false;
    // A package without library is in the library of no name.
    const oLibrary* library = element->GetLibrary();
    return Negated(op, MatchPattern(QStringLiteral("="), value, library ? library->GetName() : QString()));
  }
  case 15:
    return EvaluateNestedFilter(record, op, value, object, collected, netMap, signalMap);
  case 16:
    // The value is not looked at: "=" asks for locked objects and "!=" for the others. Codes 18,
    // 19, 20 and 29 work in the same way.
    return record.Has(pkLocked) && Negated(op, record.locked);
  case 20:
    return record.Has(pkRotation) && Negated(op, (record.rotation & 0x1000) != 0);
  case 21: {
    if (!record.Has(pkLayer))
      return false;
    // If the layer number is unknown in the drawing, "=" fails and "!=" holds.
    const oLayer* layer = m_drawing ? m_drawing->FindLayer(record.layer) : nullptr;
    return Negated(op, layer && MatchPattern(QStringLiteral("="), value, layer->GetName()));
  }
  case 22:
  case 23: {
    const ObjectNetMap& map = info->code == 22 ? netMap : signalMap;
    const auto it = map.find(object);
    // An object without an entry belongs to no net or signal and fails both operators.
    if (it == map.end())
      return false;
    bool found = false;
    for (const oAny* net : it.value())
      found = found || MatchPattern(QStringLiteral("="), value, net->GetName());
    return Negated(op, found);
  }
  case 24: {
    const oSheet* sheet = object->GetSheet();
    // An object that lies on no sheet passes "!=" for any sheet number.
    if (!sheet)
      return Negated(op, false);
    if (value.trimmed() == QLatin1String("*"))
      return Negated(op, true);
    // Sheets of a module carry its name in front, for example "AMP:2". The value "2" thus finds
    // only sheet 2 of the main schematic, and "*:2" the second sheet of each module.
    QString text = QString::number(sheet->GetNumber());
    if (const oAny* owner = sheet->Parent(); owner && owner->ToModule())
      text = owner->GetName() + QLatin1Char(':') + text;
    return Negated(op, MatchPattern(QStringLiteral("="), value, text));
  }
  case 26: {
    bool found = false;
    // Names come from two places: the attributes attached to the object itself, without empty and
    // reserved names, and for an instance those its part reports. A hit in either is enough.
    if (instance || element || object->ToBaseGroup())
      for (oAny* child : Children(object))
        if (child->ToAttribute() && !child->GetName().isEmpty() && !IsReservedAttributeName(child->GetName()))
          found = found || MatchPattern(QStringLiteral("="), value, child->GetName());
    if (instance && instance->GetPart())
      for (const QString& attribute : instance->GetPart()->GetAllAttributes(false, nullptr).keys())
        found = found || MatchPattern(QStringLiteral("="), value, attribute);
    // Tells objects that cannot have attributes, which fail both operators, from those that merely
    // have none, which pass "!=".
    if (!instance && !element && !object->ToBaseGroup())
      return false;
    return Negated(op, found);
  }
  case 28: {
    // An instance without a part or device returns false below. One whose device has no package
    // gets as far as Negated and passes "!=".
    const oPackage* package = nullptr;
    if (element)
      package = element->GetPackage();
    else if (instance && instance->GetPart() && instance->GetPart()->GetDevice())
      package = instance->GetPart()->GetDevice()->GetPackage();
    else
      return false;
    return Negated(op, package && MatchPattern(QStringLiteral("="), value, package->GetName()));
  }
  case 29:
    // A 3D package loaded, or one named that is not the one loaded.
    if (instance && instance->GetPart())
      return Negated(op, instance->GetPart()->GetPackage3d() || instance->GetPart()->HasPackage3dOverride());
    if (element)
      return Negated(op, element->GetPackage3d() || element->UsesCustom3dPackage());
    return false;
  case 30: {
    if (!instance)
      return false;
    bool found = false;
    for (const oPin* pin : instance->GetPins())
      found = found || MatchPattern(QStringLiteral("="), value, pin->GetDisplayName());
    return Negated(op, found);
  }
  case 31: {
    if (!element || !element->GetPackage())
      return false;
    bool found = false;
    for (oAny* child : Children(element->GetPackage()))
      if (child->ToPad())
        found = found || MatchPattern(QStringLiteral("="), value, child->GetName());
    return Negated(op, found);
  }
  case 14: {
    // Stays -1 for an object without a net class; the rules are then not asked and the condition
    // is false.
    int number = -1;
    if (const oNet* net = object->ToNet())
      number = net->GetNetClass();
    else if (const oSignal* signal = object->ToSignal())
      number = signal->netClass;
    else if (object->ToWire()) {
      // A wire has no class of its own. On a sheet it takes that of the net its segment belongs
      // to, on a board that of its signal.
      const oAny* owner = object->Parent();
      if (const oNet* net = owner && owner->ToSegment() ? owner->GetNet() : nullptr)
        number = net->GetNetClass();
      else if (const oSignal* signal = owner ? owner->ToSignal() : nullptr)
        number = signal->netClass;
    }
    const cDesignRules* rules = m_drawing && number >= 0 ? m_drawing->GetDesignRules() : nullptr;
    const cNetClass* netClass = rules ? rules->GetNetClassConst(number) : nullptr;
    if (!netClass)
      return false;
    return Negated(op, MatchPattern(QStringLiteral("="), value, netClass->GetName()));
  }
  case 18: {
    const oPart* part = FilterPart(object);
    if (!part)
      return false;
    // Any of three things is enough: a complete pin mapping, a part that is SPICE ground, or a
    // device that is a ground supply.
    const auto mapping = part->GetSpicePinMapping();
    const oDevice* device = part->GetDevice();
    return Negated(op, (mapping && mapping->IsComplete()) || part->IsSpiceGround() ||
                         (device && device->IsGroundSupply(part)));
  }
  case 25: {
    // The module comes from the sheet an instance lies on, or from the parent of the part behind
    // an element. If there is no module, or no partner to look in, "!=" holds.
    const oAny* owner = nullptr;
    if (instance && instance->GetSheet())
      owner = instance->GetSheet()->Parent();
    else if (element)
      if (const oPart* part = FilterPart(object))
        owner = part->Parent();
    if (!instance && !element)
      return false;
    return Negated(op, owner && owner->ToModule() && MatchPattern(QStringLiteral("="), value, owner->GetName()));
  }
  case 17: {
    if (!object->ToWire())
      return false;
    // Buses exist in the schematic only. A board wire therefore goes from its signal to the net of
    // the same name in the partner's current schematic or module; without such a net the condition
    // is false.
    const oAny* owner = object->Parent();
    const oNet* net = nullptr;
    if (owner && owner->ToSegment())
      net = owner->GetNet();
    else if (owner && owner->ToSignal()) {
      oDrawing* partner = object->GetPartnerDrawing(nullptr);
      const oSchematicBase* base = partner ? partner->GetCurrentSchematicBase() : nullptr;
      net = base ? base->FindNet(owner->GetName()) : nullptr;
    }
    if (!net)
      return false;
    bool found = false;
    // The buses are found among the objects that refer to the net; other referrers and buses whose
    // name does not parse are passed over.
    for (oAny* referrer : net->GetIncomingLinks()) {
      const oBus* bus = referrer->ToBus();
      if (!bus)
        continue;
      cBusName busName(bus->GetName());
      if (!busName.Parse())
        continue;
      // A bus with a synonym is matched by the synonym alone, not by its full name.
      const QString text = busName.GetSynonym().isEmpty() ? bus->GetName() : busName.GetSynonym();
      found = found || MatchPattern(QStringLiteral("="), value, text);
    }
    return Negated(op, found);
  }
  case 19: {
    const oPart* part = FilterPart(object);
    return part && Negated(op, part->RequiresSpiceModel());
  }
  case 27: {
    const oPart* part = FilterPart(object);
    if (!part)
      return false;
    // A part that needs no model and names none is outside this property and fails both operators.
    // One that needs a model but names none passes "!=".
    const QString model = part->GetSpiceModelName();
    if (!part->RequiresSpiceModel() && model.isEmpty())
      return false;
    return Negated(op, !model.isEmpty() && MatchPattern(QStringLiteral("="), value, model));
  }
  default:
    return false;
  }
}

// An instance knows its part. An element is linked by name to the part in the partner schematic,
// so the result is null without a partner, when its root is no schematic or when no part has that
// name.
oPart* oQueryFilter::FilterPart(oAny* object) const
{
  if (const oInstance* instance = object->ToInstance())
    return instance->GetPart();
  const oElement* element = object->ToElement();
  oDrawing* partner = element ? object->GetPartnerDrawing(nullptr) : nullptr;
  oAny* root = partner ? partner->GetRootObject() : nullptr;
  const oSchematic* schematic = root ? root->ToSchematic() : nullptr;
  return schematic ? schematic->FindPart(element->GetName()) : nullptr;
}

// Answers whether the object passes the filter named by value. The steps run from cheap to costly:
// limits and self-reference, lookup, chain, remembered answer, and only then the conditions of the
// referenced filter.
bool oQueryFilter::EvaluateNestedFilter(const PrimitiveAttributeValues& record, const QString& op,
                                        const QString& value, oAny* object, const QList<FilterResult>& collected,
                                        const ObjectNetMap& netMap, const ObjectSignalMap& signalMap)
{
  // A condition evaluated on its own still gets the one evaluation's bounds.
  QueryFilterNesting own;
  const bool outermost = !m_nesting;
  if (outermost)
    m_nesting = &own;
  QueryFilterNesting& nesting = *m_nesting;
  // Every return has to go through here, directly or through cut, so that m_nesting does not
  // outlive the local nesting.
  const auto finish = [&](bool answer) {
    if (outermost) {
      m_recursionDetected = m_recursionDetected || own.circular;
      m_nesting = nullptr;
    }
    return answer;
  };
  // The answer is false without negation, so "!=" does not turn a circular reference into a hit.
  // The raised count keeps the filters further up the chain from remembering answers that depend
  // on the cut.
  const auto cut = [&](bool limit) {
    ++nesting.cuts;
    nesting.circular = true;
    m_recursionDetected = true;
    nesting.exhausted = nesting.exhausted || limit;
    return finish(false);
  };
  if (nesting.exhausted)
    return cut(true);
  // Catches a filter that names itself. The outermost filter is not on the chain, so for A -> B ->
  // A its name is entered on the way, and the second reference to B, found on the chain, ends it.
  if (value.compare(m_name, Qt::CaseInsensitive) == 0)
    return cut(false);
  const QString key = value.toUpper();
  // This reference into the hash holds only until another name is inserted, which the nested
  // evaluation may do. The pointer is therefore copied out before the recursion.
  std::shared_ptr<QueryFilterNesting::tReferenced>& slot = nesting.referenced[key];
  if (!slot) {
    slot = std::make_shared<QueryFilterNesting::tReferenced>();
    QString expression;
    QString name;
    // A filter of the drawing hides a global one of the same name.
    if (const oQueryFilter* found = m_drawing ? m_drawing->FindQueryFilter(value) : nullptr) {
      expression = found->GetExpression();
      name = found->GetName();
      slot->found = true;
    } else {
      expression = FindGlobalFilter(m_drawing, value, &name);
      // Null means there is no such filter; a stored but empty expression still counts as found.
      slot->found = !expression.isNull();
    }
    if (slot->found) {
      slot->filter = std::make_unique<oQueryFilter>(m_drawing, expression);
      // The name is needed for the self-reference test when this filter evaluates its own
      // conditions.
      slot->filter->SetName(name);
      QString indexExpression;
      // Stored expressions are taken as they are, valid or not, as in EvaluateCandidates.
      ParseConditions(expression, slot->conditions, m_drawing, indexExpression);
      slot->parser.SetText(indexExpression);
      slot->tree = slot->parser.Parse();
    }
  }
  // The slot stays: nothing removes entries while the evaluation runs.
  const std::shared_ptr<QueryFilterNesting::tReferenced> referenced = slot;
  // An unknown filter is false for "!=" as well, since there is nothing to negate.
  if (!referenced->found)
    return finish(false);
  if (nesting.chain.contains(key))
    return cut(false);
  // The remembered answer is the one before negation, so "=" and "!=" on the same filter share it.
  const QPair<const oAny*, QString> decision(object, key);
  const auto known = nesting.decided.constFind(decision);
  if (known != nesting.decided.constEnd())
    return finish(Negated(op, known.value()));
  // Works because candidates are tested one after the other: a different object means the work for
  // the last one is done.
  if (nesting.counted != object) {
    nesting.counted = object;
    nesting.evaluations = 0;
  }
  // Passing either limit is final. From here on nested references are cut for the remaining
  // objects too, not just for this one.
  if (int(nesting.chain.size()) >= QueryFilterNesting::MaxDepth || ++nesting.evaluations > QueryFilterNesting::Budget)
    return cut(true);
  bool answer = false;
  if (referenced->tree) {
    // Taken before the conditions run, to see afterwards whether anything below was cut.
    const int cutsBefore = nesting.cuts;
    nesting.chain.insert(key);
    oQueryFilter& nested = *referenced->filter;
    // Lending the nesting makes the referenced filter an inner one, sharing chain, answers and
    // limits. It is taken back right after, because the filter is reused for the next object.
    nested.m_nesting = &nesting;
    const std::vector<bool> values =
      nested.EvaluateConditionsFor(record, referenced->conditions, object, collected, netMap, signalMap);
    nested.m_nesting = nullptr;
    // Off the chain again, so that a sibling condition may refer to the same filter without being
    // taken for a cycle.
    nesting.chain.remove(key);
    // The referenced filter's tree is used by one level only: its name is on the chain
    // while its conditions are evaluated.
    referenced->parser.SetTerminalValues(values);
    answer = referenced->tree->Evaluate();
    // An answer with a cut in it depends on the names that were on the chain at that moment.
    // Reached by another path the same filter could answer differently, so it is decided anew.
    if (nesting.cuts == cutsBefore)
      nesting.decided.insert(decision, answer);
  } else {
    // An expression that does not parse answers false for this object, so "!=" holds.
    nesting.decided.insert(decision, false);
  }
  return finish(Negated(op, answer));
}

// Anything that is not a schematic, a null drawing included, uses the board settings.
QString oQueryFilter::GetGlobalFilterPrefix(const oDrawing* drawing)
{
  const oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root && root->ToSchematic() ? QStringLiteral("Sch.Filter") : QStringLiteral("Brd.Filter");
}

int oQueryFilter::GetGlobalFilterIndex(const QString& name, const oDrawing* drawing)
{
  const QStringList entries = KelvoRc.GetList(GetGlobalFilterPrefix(drawing));
  for (int i = 0; i < entries.size(); ++i) {
    if (GlobalFilterName(entries.at(i)).compare(name, Qt::CaseInsensitive) == 0)
      return i + 1;
  }
  // One past the end serves as "not found", and callers must compare it with the number of entries
  // before using it as an index.
  return entries.size() + 1;
}

QString oQueryFilter::FindGlobalFilter(const oDrawing* drawing, const QString& name, QString* foundName)
{
  const QString prefix = GetGlobalFilterPrefix(drawing);
  const QStringList entries = KelvoRc.GetList(prefix);
  const int index = GetGlobalFilterIndex(name, drawing);
  // No such filter: foundName is left as it was, and the null text sets this apart from a filter
  // with an empty expression.
  if (index > entries.size())
    return QString();
  // The entry keeps its leading dot: it is the rest of the key.
  const QString& entry = entries.at(index - 1);
  if (foundName)
    *foundName = GlobalFilterName(entry);
  // Prefix and entry together give the full key again. The default is empty but not null, so an
  // entry without a value is not reported as missing.
  return KelvoRc.GetString(prefix + entry, QString(""));
}

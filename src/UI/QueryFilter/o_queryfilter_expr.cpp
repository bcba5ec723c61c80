// The language of query filter expressions: conditions in parentheses joined by AND,
// OR, "!" and grouping parentheses. Each condition is split off and replaced by its
// index; what is left is checked and combined by the boolean-expression parser.
#include "UI/QueryFilter/o_queryfilter.h"

#include "UI/QueryFilter/booleanexpression.h"
#include "UI/QueryFilter/filterproperties.h"
#include "model/o_drawin.h"
#include "model/objecttypes.h"

#include <QList>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <vector>

namespace QueryFilterLanguage {

QString Opening()
{
  return QStringLiteral("[\\(][\\s]*");
}
QString Closing()
{
  return QStringLiteral("[\\)]");
}
QString Negation()
{
  return QStringLiteral("([\\!][\\s]*)?");
}
QString Operator()
{
  return QStringLiteral("(=|<|>|<=|>=|!=)[\\s]*");
}
QString Value()
{
  const QString special = QRegExp::escape(QStringLiteral("'%$*+.?[,]`^{|}/\\:-"));
  return QStringLiteral("([\\w\\s") + special + QStringLiteral("]+[\\s]*)+");
}

QRegExp ComparisonForm()
{
  return QRegExp(QStringLiteral("(") + Opening() + QStringLiteral("([\\w]+[\\s]*)") + Operator() + Value() +
                 Closing() + QStringLiteral(")"));
}
QRegExp MembershipForm()
{
  return QRegExp(Negation() + QStringLiteral("(") + Opening() + QStringLiteral("([\\w]+[\\s]+)") + Value() +
                 Closing() + QStringLiteral(")"));
}
QRegExp FlagForm()
{
  return QRegExp(Negation() + QStringLiteral("(") + Opening() + QStringLiteral("([\\w]+[\\s]*)") + Closing() +
                 QStringLiteral(")"));
}

// The operator that asks the opposite: of a property compared for equality only, "=" and
// "!="; of an ordered one also "<" and ">=", "<=" and ">".
QString NegatedOperator(const QString& op, const FilterPropertyInfo& info)
{
  const FilterPropertyRegistry& registry = FilterPropertyRegistry::Instance();
  if (info.operators != &registry.OrderingOperators())
    return op == QLatin1String("=") ? QStringLiteral("!=") : QStringLiteral("=");
  static const char* const pairs[][2] = {{"=", "!="}, {"<", ">="}, {"<=", ">"}};
  for (const auto& pair : pairs) {
    if (op == QLatin1String(pair[0]))
      return QLatin1String(pair[1]);
    if (op == QLatin1String(pair[1]))
      return QLatin1String(pair[0]);
  }
  return op;
}

bool ReadComparison(const QRegExp& match, QList<QueryCondition>& conditions, const oDrawing* drawing)
{
  if (match.captureCount() <= 3)
    return false;
  const FilterPropertyRegistry& registry = FilterPropertyRegistry::Instance();
  QueryCondition condition;
  condition.name = registry.Spelling(match.cap(2).trimmed());
  condition.op = match.cap(3).trimmed();
  condition.value = match.cap(4).trimmed();
  condition.text = match.cap(1);
  if (!registry.Find(condition.name))
    return false;
  if (condition.name == QLatin1String("ObjectType")) {
    bool listed = false;
    for (const QString& name : GetFilterObjectTypeNames(drawing))
      listed = listed || name.compare(condition.value, Qt::CaseInsensitive) == 0;
    const int code = FindObjectTypeByCompactName(condition.value);
    if (!listed || code == otNone)
      return false;
    condition.value = QString::number(code);
  }
  conditions.append(condition);
  return true;
}

bool ReadMembershipOrFlag(const QRegExp& match, bool membership, QList<QueryCondition>& conditions,
                          QString& replacement)
{
  if (match.captureCount() <= 2)
    return false;
  const bool negated = match.cap(1).trimmed() == QLatin1String("!");
  replacement = match.cap(2).trimmed();
  if (replacement.startsWith(QLatin1Char('(')) && replacement.endsWith(QLatin1Char(')')))
    replacement = replacement.mid(1, replacement.size() - 2);
  const FilterPropertyRegistry& registry = FilterPropertyRegistry::Instance();
  QueryCondition condition;
  condition.name = registry.Spelling(match.cap(3).trimmed());
  const FilterPropertyInfo* info = registry.Find(condition.name);
  if (!info)
    return false;
  if (membership) {
    if (info->form != FilterPropertyInfo::fpMembership)
      return false;
    condition.value = match.captureCount() >= 4 ? match.cap(4).trimmed() : QString();
  } else if (info->form != FilterPropertyInfo::fpFlag) {
    return false;
  }
  condition.op = negated ? QStringLiteral("!=") : QStringLiteral("=");
  condition.text = negated ? QStringLiteral("!") + replacement : replacement;
  conditions.append(condition);
  return true;
}

// A "!" before a condition asks its opposite, as the "!" of a function or flag does: it
// goes into the condition's operator. What stays in the index expression stands before a
// group (a comparison in parentheses of its own among them), which the evaluator negates.
void AbsorbNegations(QString& indexExpression, QList<QueryCondition>& conditions, const std::vector<bool>& comparisons)
{
  const FilterPropertyRegistry& registry = FilterPropertyRegistry::Instance();
  const QRegExp negated(QStringLiteral("!\\s*(\\(\\s*([0-9]+)\\s*\\)|([0-9]+))"));
  for (int from = 0, at; (at = negated.indexIn(indexExpression, from)) >= 0;) {
    const bool bare = !negated.cap(3).isEmpty();
    bool ok = false;
    const int index = (bare ? negated.cap(3) : negated.cap(2)).toInt(&ok);
    const bool condition = ok && index >= 0 && index < conditions.size() && size_t(index) < comparisons.size() &&
                           comparisons[size_t(index)] == bare;
    // A number is a whole token: digits go on behind it only in a number of its own.
    const int end = at + negated.matchedLength();
    const bool whole = end >= indexExpression.size() || !indexExpression.at(end).isDigit();
    const FilterPropertyInfo* info = condition ? registry.Find(conditions[index].name) : nullptr;
    if (!info || !whole) {
      from = at + 1;
      continue;
    }
    QueryCondition& negatedCondition = conditions[index];
    negatedCondition.op = NegatedOperator(negatedCondition.op, *info);
    negatedCondition.text = negatedCondition.text.startsWith(QLatin1Char('!')) ? negatedCondition.text.mid(1)
                                                                              : QLatin1Char('!') + negatedCondition.text;
    indexExpression.remove(at, negated.pos(1) - at);
    // Another "!" before this one may now stand before the condition as well.
    from = 0;
  }
}

// Every "(", ")", AND, OR and "!" removed, only numbers may be left.
bool PassesIndexCheck(const QString& indexExpression)
{
  QString copy = indexExpression;
  for (const char* text : {"(", ")", " AND ", " OR ", "!"}) {
    const QString token = QLatin1String(text);
    while (copy.contains(token, Qt::CaseInsensitive))
      copy.replace(token, QStringLiteral(" "), Qt::CaseInsensitive);
  }
  const QRegExp number(QStringLiteral("^[0-9]+$"));
  for (const QString& part : copy.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (!number.exactMatch(part))
      return false;
  return true;
}

bool IsBalanced(const QString& text)
{
  int depth = 0;
  for (const QChar c : text) {
    if (c == QLatin1Char('('))
      ++depth;
    else if (c == QLatin1Char(')') && depth-- == 0)
      return false;
  }
  return depth == 0;
}

// Behind each ")" only another ")", AND or OR may follow.
bool ClosingsAreFollowedWell(const QString& text)
{
  QString rest = text;
  for (int at = rest.indexOf(QLatin1Char(')')); at >= 0; at = rest.indexOf(QLatin1Char(')'))) {
    rest = rest.mid(at + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(')')) &&
        !rest.startsWith(QLatin1String("AND "), Qt::CaseInsensitive) &&
        !rest.startsWith(QLatin1String("OR "), Qt::CaseInsensitive))
      return false;
  }
  return true;
}

} // namespace QueryFilterLanguage

QStringList GetFilterObjectTypeNames(const oDrawing* drawing)
{
  // The types selectable in a drawing of the kind, as filters spell them.
  const oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (root && root->ToBoard())
    return {"Airwire", "Attribute", "Circle", "Device", "Dimension", "Frame", "Group", "Hole",
            "Line",    "PolygonEdge", "Rectangle", "Spline", "Text", "Via", "Wire"};
  if (root && root->ToSchematic())
    return {"Attribute", "BusWire", "Circle", "Dimension", "Frame", "Group", "Junction", "Label",
            "Line", "ModuleInstance", "Part", "PolygonEdge", "Probe", "Rectangle", "Text", "Wire"};
  return {};
}

bool oQueryFilter::ParseConditions(const QString& expression, QList<QueryCondition>& conditions,
                                   const oDrawing* drawing, QString& indexExpression)
{
  using namespace QueryFilterLanguage;
  QRegExp forms[3] = {ComparisonForm(), MembershipForm(), FlagForm()};
  // Per condition: a comparison, which its index stands for bare; the other forms keep
  // their parentheses around it.
  std::vector<bool> comparisons;
  indexExpression = expression;
  int from = 0;
  for (int pass = 0;; ++pass) {
    int best = -1;
    int bestAt = -1;
    for (int form = 0; form < 3; ++form) {
      const int at = forms[form].indexIn(indexExpression, from);
      if (at >= 0 && (bestAt < 0 || at < bestAt)) {
        best = form;
        bestAt = at;
      }
    }
    if (best < 0)
      break;
    QString replacement;
    if (best == 0) {
      if (!ReadComparison(forms[0], conditions, drawing))
        return false;
      replacement = forms[0].cap(0);
      comparisons.push_back(true);
    } else {
      if (!ReadMembershipOrFlag(forms[best], best == 1, conditions, replacement))
        return false;
      comparisons.push_back(false);
      // The condition's operator carries its own "!".
      const int negation = forms[best].cap(1).size();
      if (negation > 0 && indexExpression.midRef(bestAt, negation).trimmed() == QLatin1String("!"))
        indexExpression.remove(bestAt, negation);
    }
    const QString number = QString::number(conditions.size() - 1);
    from = 0;
    if (!replacement.isEmpty()) {
      const int at = indexExpression.indexOf(replacement);
      if (at >= 0)
        indexExpression.replace(at, replacement.size(), number);
      const int numberAt = indexExpression.indexOf(number);
      from = numberAt >= 0 ? numberAt + number.size() : 0;
    }
    if (pass > 1000)
      return false;
  }
  if (conditions.isEmpty())
    return false;
  AbsorbNegations(indexExpression, conditions, comparisons);
  indexExpression.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QString pairs[3][2] = {{"( (", "(("}, {") )", "))"}, {"( c", "(c"}};
  for (bool again = true; again;) {
    again = false;
    for (const auto& pair : pairs)
      if (indexExpression.contains(pair[0])) {
        indexExpression.replace(pair[0], pair[1]);
        again = true;
      }
  }
  return PassesIndexCheck(indexExpression);
}

bool oQueryFilter::IsValidExpression(const QString& text, const oDrawing* drawing)
{
  using namespace QueryFilterLanguage;
  QList<QueryCondition> conditions;
  QString indexExpression;
  if (!ParseConditions(text, conditions, drawing, indexExpression) || !IsBalanced(indexExpression) ||
      !ClosingsAreFollowedWell(indexExpression))
    return false;
  const int joins = indexExpression.count(QLatin1String("AND"), Qt::CaseInsensitive) +
                    indexExpression.count(QLatin1String("OR"), Qt::CaseInsensitive);
  if (conditions.size() < joins + 1)
    return false;
  BooleanExpressionParser parser;
  parser.SetText(indexExpression);
  return parser.Parse() != nullptr;
}

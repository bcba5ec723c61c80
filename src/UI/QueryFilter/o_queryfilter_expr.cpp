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

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// The condition a "!" stands before, as the expression reads at that point: its number
// bare (a comparison) or in parentheses of its own (a function or flag), and whether the
// number is a whole token (digits go on behind it only in a number of its own).
struct tNegatedTarget {
  bool bare = true;
  // The number, held at a bound above any index.
  int64_t index = 0;
  int digits = 0;
  bool whole = true;
  // Behind the digits of a bare number, behind the ")" of one in parentheses.
  int end = 0;
};

constexpr int64_t kIndexBound = int64_t(1) << 40;

int64_t JoinDigits(int64_t front, int64_t back, int backDigits)
{
  if (front == 0)
    return back;
  int64_t scaled = front;
  for (int i = 0; i < backDigits && scaled < kIndexBound; ++i)
    scaled *= 10;
  return std::min(kIndexBound, scaled + back);
}

bool IsNumberDigit(QChar c)
{
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The condition behind the "!" at the position, when one follows it (blanks between
// allowed): the number, or the number in parentheses (blanks inside allowed); where its
// text begins goes to targetAt.
bool ReadNegatedTarget(const QString& text, int at, tNegatedTarget* target, int* targetAt)
{
  const int size = text.size();
  int i = at + 1;
  while (i < size && text.at(i).isSpace())
    ++i;
  *targetAt = i;
  const bool paren = i < size && text.at(i) == QLatin1Char('(');
  if (paren) {
    ++i;
    while (i < size && text.at(i).isSpace())
      ++i;
  }
  *target = tNegatedTarget();
  target->bare = !paren;
  for (; i < size && IsNumberDigit(text.at(i)); ++i) {
    target->index = JoinDigits(target->index, text.at(i).unicode() - '0', 1);
    ++target->digits;
  }
  if (target->digits == 0)
    return false;
  if (paren) {
    while (i < size && text.at(i).isSpace())
      ++i;
    if (i >= size || text.at(i) != QLatin1Char(')'))
      return false;
    ++i;
  }
  target->end = i;
  target->whole = i >= size || !text.at(i).isDigit();
  return true;
}

// A "!" before a condition asks its opposite, as the "!" of a function or flag does: it
// goes into the condition's operator. What stays in the index expression stands before a
// group (a comparison in parentheses of its own among them), which the evaluator negates.
// A "!" taken out can put what stood before it before the condition as well: another
// "!", or digits that run on into the number, or a "(" that takes it into parentheses.
// The expression is read once from the left, what lies behind kept as runs of blanks and
// of digits and single signs, so that each "!" taken out looks back only at the runs it
// joins; starting over after each one went over all the others again.
void AbsorbNegations(QString& indexExpression, QList<QueryCondition>& conditions, const std::vector<bool>& comparisons)
{
  const FilterPropertyRegistry& registry = FilterPropertyRegistry::Instance();
  const QString& text = indexExpression;
  const int size = text.size();
  const auto negatable = [&](const tNegatedTarget& target) -> const FilterPropertyInfo* {
    if (!target.whole || target.index >= conditions.size() || size_t(target.index) >= comparisons.size() ||
        comparisons[size_t(target.index)] != target.bare)
      return nullptr;
    return registry.Find(conditions[int(target.index)].name);
  };
  const auto negate = [&](const tNegatedTarget& target, const FilterPropertyInfo& info) {
    QueryCondition& negatedCondition = conditions[int(target.index)];
    negatedCondition.op = NegatedOperator(negatedCondition.op, info);
    negatedCondition.text = negatedCondition.text.startsWith(QLatin1Char('!')) ? negatedCondition.text.mid(1)
                                                                              : QLatin1Char('!') + negatedCondition.text;
  };
  enum eRun { rBlanks, rDigits, rOpening, rNegation, rOther };
  struct tRun {
    eRun kind;
    int start;
    int end;
    int64_t index;
    int digits;
  };
  std::vector<tRun> runs;
  std::vector<bool> removed(size_t(size), false);
  bool anyRemoved = false;
  const auto remove = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      removed[size_t(i)] = true;
    anyRemoved = anyRemoved || from < to;
  };
  for (int at = 0; at < size;) {
    const QChar c = text.at(at);
    tNegatedTarget target;
    int targetAt = 0;
    const FilterPropertyInfo* info = nullptr;
    if (c == QLatin1Char('!') && ReadNegatedTarget(text, at, &target, &targetAt) && (info = negatable(target))) {
      remove(at, targetAt);
      negate(target, *info);
      // Looking back: the runs from below onwards belong to the condition now.
      size_t below = runs.size();
      while (below > 0) {
        const tRun& run = runs[below - 1];
        const bool blanks = run.kind == rBlanks && below >= 2;
        if (run.kind == rNegation || (blanks && runs[below - 2].kind == rNegation)) {
          if (!(info = negatable(target)))
            break;
          const size_t negation = run.kind == rNegation ? below - 1 : below - 2;
          remove(runs[negation].start, runs[below - 1].end);
          runs.erase(runs.begin() + std::ptrdiff_t(negation), runs.begin() + std::ptrdiff_t(below));
          below = negation;
          negate(target, *info);
        } else if (target.bare && run.kind == rDigits) {
          target.index = JoinDigits(run.index, target.index, target.digits);
          target.digits += run.digits;
          --below;
        } else if (target.bare && (run.kind == rOpening || (blanks && runs[below - 2].kind == rOpening))) {
          int close = target.end;
          while (close < size && text.at(close).isSpace())
            ++close;
          if (close >= size || text.at(close) != QLatin1Char(')'))
            break;
          target.bare = false;
          target.end = close + 1;
          target.whole = target.end >= size || !text.at(target.end).isDigit();
          below -= run.kind == rOpening ? 1 : 2;
        } else {
          break;
        }
      }
      at = targetAt;
      continue;
    }
    const eRun kind = c == QLatin1Char('!')   ? rNegation
                      : c.isSpace()           ? rBlanks
                      : IsNumberDigit(c)      ? rDigits
                      : c == QLatin1Char('(') ? rOpening
                                              : rOther;
    if ((kind == rBlanks || kind == rDigits) && !runs.empty() && runs.back().kind == kind) {
      runs.back().end = at + 1;
    } else {
      runs.push_back({kind, at, at + 1, 0, 0});
    }
    if (kind == rDigits) {
      tRun& digits = runs.back();
      digits.index = JoinDigits(digits.index, c.unicode() - '0', 1);
      ++digits.digits;
    }
    ++at;
  }
  if (!anyRemoved)
    return;
  QString kept;
  kept.reserve(size);
  for (int i = 0; i < size; ++i)
    if (!removed[size_t(i)])
      kept += text.at(i);
  indexExpression = kept;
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

// Behind each ")" only another ")", AND or OR may follow, read in what follows it
// without the blanks at either end.
bool ClosingsAreFollowedWell(const QString& text)
{
  int end = text.size();
  while (end > 0 && text.at(end - 1).isSpace())
    --end;
  for (int at = text.indexOf(QLatin1Char(')')); at >= 0 && at < end; at = text.indexOf(QLatin1Char(')'), at + 1)) {
    int next = at + 1;
    while (next < end && text.at(next).isSpace())
      ++next;
    const QStringRef rest = text.midRef(next, end - next);
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(')')) &&
        !rest.startsWith(QLatin1String("AND "), Qt::CaseInsensitive) &&
        !rest.startsWith(QLatin1String("OR "), Qt::CaseInsensitive))
      return false;
  }
  return true;
}

// The index expression while conditions are split off: the part worked on so far, then
// the rest of the expression as it was, searched where it stands. Conditions are taken
// from the left, so that their edits fall at the end of the first part; one text edited
// in place moved all that followed at every condition.
class tIndexText {
public:
  explicit tIndexText(const QString& expression) : rest(expression) {}

  int Size() const { return done.size() + rest.size() - restAt; }
  QString Text() const { return done + rest.midRef(restAt); }

  // The first match of the form at or after the position, -1 for none; the form holds
  // its captures.
  int Find(QRegExp& form, int from)
  {
    if (from < done.size()) {
      // A search from inside the part worked on needs the text in one piece.
      Reach(Size());
      return form.indexIn(done, from);
    }
    const int at = form.indexIn(rest, restAt + from - done.size());
    return at < 0 ? -1 : done.size() + at - restAt;
  }

  // The first occurrence of the text (case-sensitive), -1 for none.
  int IndexOf(const QString& text) const
  {
    const int inDone = done.indexOf(text);
    if (inDone >= 0 || text.isEmpty() || restAt >= rest.size())
      return inDone;
    // One that begins in the part worked on and ends in the rest.
    const int seamAt = std::max(0, done.size() - (text.size() - 1));
    QString seam = done.mid(seamAt);
    seam += rest.midRef(restAt, text.size() - 1);
    const int across = seam.indexOf(text);
    if (across >= 0)
      return seamAt + across;
    const int inRest = rest.indexOf(text, restAt);
    return inRest < 0 ? -1 : done.size() + inRest - restAt;
  }

  QString Mid(int at, int length)
  {
    Reach(at + length);
    return done.mid(at, length);
  }
  void Replace(int at, int length, const QString& with)
  {
    Reach(at + length);
    done.replace(at, length, with);
  }
  void Remove(int at, int length)
  {
    Reach(at + length);
    done.remove(at, length);
  }

private:
  // Takes the rest up to the position into the part worked on.
  void Reach(int position)
  {
    const int more = position - done.size();
    if (more > 0) {
      done += rest.midRef(restAt, more);
      restAt += more;
    }
  }

  QString done;
  const QString rest;
  int restAt = 0;
};

// Splits the conditions off the text, as ParseConditions describes.
bool SplitConditions(tIndexText& text, QList<QueryCondition>& conditions, std::vector<bool>& comparisons,
                     const oDrawing* drawing)
{
  QRegExp forms[3] = {ComparisonForm(), MembershipForm(), FlagForm()};
  // Per form: where its last search began (-1: to be searched again) and the match it
  // found there (-1: none up to the end). A search is kept while no edit falls where
  // the next search would go: what it passed over is still without a match. Each form
  // searched again from every condition went over all the rest each time.
  struct tFound {
    int from = -1;
    int at = -1;
  } found[3];
  int from = 0;
  for (int pass = 0;; ++pass) {
    int best = -1;
    int bestAt = -1;
    for (int form = 0; form < 3; ++form) {
      if (found[form].from < 0)
        found[form] = {from, text.Find(forms[form], from)};
      const int at = found[form].at;
      if (at >= 0 && (bestAt < 0 || at < bestAt)) {
        best = form;
        bestAt = at;
      }
    }
    if (best < 0)
      break;
    // The captures of the match taken, found again where it is.
    text.Find(forms[best], bestAt);
    found[best].from = -1;
    // What this pass edits: how far the text behind the edits moves, and where the last
    // edit ends in the text as it is after it.
    int shift = 0;
    int editedUpTo = -1;
    bool editsOverlap = false;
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
      if (negation > 0 && text.Mid(bestAt, negation).trimmed() == QLatin1String("!")) {
        text.Remove(bestAt, negation);
        shift = -negation;
        editedUpTo = bestAt;
      }
    }
    const QString number = QString::number(conditions.size() - 1);
    from = 0;
    if (!replacement.isEmpty()) {
      const int at = text.IndexOf(replacement);
      if (at >= 0) {
        text.Replace(at, replacement.size(), number);
        const int grown = number.size() - replacement.size();
        if (editedUpTo >= at + replacement.size())
          editedUpTo += grown;
        else if (editedUpTo > at)
          editsOverlap = true;
        editedUpTo = std::max(editedUpTo, at + number.size());
        shift += grown;
      }
      const int numberAt = text.IndexOf(number);
      from = numberAt >= 0 ? numberAt + number.size() : 0;
    }
    for (tFound& kept : found) {
      if (kept.from < 0)
        continue;
      // Where the next search begins, in the text as the kept search saw it.
      const int before = from - shift;
      if (editsOverlap || from < editedUpTo || before < kept.from || (kept.at >= 0 && kept.at < before)) {
        kept.from = -1;
        continue;
      }
      kept.from = from;
      if (kept.at >= 0)
        kept.at += shift;
    }
    if (pass > 1000)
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
  // Per condition: a comparison, which its index stands for bare; the other forms keep
  // their parentheses around it.
  std::vector<bool> comparisons;
  tIndexText text(expression);
  const bool split = SplitConditions(text, conditions, comparisons, drawing);
  indexExpression = text.Text();
  if (!split)
    return false;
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

/*
 * Reads a bus text such as "SYN:CLK,D[0..7]" into an optional synonym and a list of members,
 * answers questions about the nets in it, and writes changed lists back as text. Parse has to run
 * before any query, once per object, because it adds to the members without clearing them. It
 * hands each part to ParseMember, which passes ranges to ParseRange and ParseIndex, and each of
 * them reports trouble through Fail, whose column and message FormatParseError shows. The methods
 * that return a bus text drop repeated members and sort them with SortNatural.
 */
#include "geometry/busnames.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_text.h"
#include "texttools.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <climits>

namespace BusNames {

// Only ASCII digits count as indexes and net numbers.
bool IsDigit(QChar c)
{
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Splits a name at its trailing run of digits. A run that is the whole name does not
// count, so "7" is a plain name.
bool SplitTrailingNumber(const QString& name, QString& base, int& number)
{
  int start = name.size();
  while (start > 0 && IsDigit(name.at(start - 1)))
    --start;
  if (start == name.size() || start == 0)
    return false;
  bool ok = false;
  number = name.mid(start).toInt(&ok);
  if (!ok)
    number = INT_MAX; // beyond every index, so it matches no member
  base = name.left(start);
  return true;
}

QString TrailingDigits(const QString& text)
{
  int start = text.size();
  while (start > 0 && IsDigit(text.at(start - 1)))
    --start;
  return text.mid(start);
}

} // namespace BusNames

QStringList SortNatural(const QStringList& texts)
{
  // The "C" locale of a bare Linux environment has no collation rules, and Qt then
  // ignores the numeric mode; English rules give the order users expect there.
  QLocale locale;
  if (locale.language() == QLocale::C)
    locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator collator{locale};
  collator.setNumericMode(true);
  // Texts that differ only in punctuation can compare as equal, so the sort has to be stable to
  // keep their given order. The numeric mode puts D2 before D10.
  collator.setIgnorePunctuation(true);
  QStringList sorted = texts;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  return sorted;
}

QString cBusMember::GetText() const
{
  // A negative low marks a member without an index. Parsed indexes are digits only and so never
  // negative.
  if (low < 0)
    return name;
  if (low == high)
    return name + QStringLiteral("[%1]").arg(low);
  // The name is joined, never substituted: a chained arg would fill a "%1" inside it.
  return name + QStringLiteral("[%1..%2]").arg(low).arg(high);
}

QStringList cBusMember::GetNetNames() const
{
  if (low < 0)
    return {name};
  // D[0..2] expands to D0, D1, D2 in rising order. RenameNet turns a position in this list back
  // into an index.
  QStringList names;
  for (int i = low; i <= high; ++i)
    names << name + QString::number(i);
  return names;
}

bool cBusMember::Covers(const cBusMember& other) const
{
  return name == other.name && low <= other.low && other.high <= high;
}

// All later comparisons are exact, so net names passed in must be upper-case too. Error columns
// count in this converted text.
cBusName::cBusName(const QString& text) : text(text.toUpper()) {}

// Returns false so that a parser can record the error and leave in one statement. The column
// counts from 0 in the whole text, not in the part being read.
bool cBusName::Fail(int column, const QString& message)
{
  errorPosition = column;
  errorText = message;
  return false;
}

bool cBusName::Parse()
{
  // Splitting with empty parts kept gives at least one part, so constFirst below is valid even for
  // an empty text.
  const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
  if (parts.size() > 2) {
    const int second = text.indexOf(QLatin1Char(':'), text.indexOf(QLatin1Char(':')) + 1);
    return Fail(second, TR("Unexpected '%1'").arg(QLatin1Char(':')));
  }
  int start = 0;
  QString list = parts.constFirst();
  if (parts.size() == 2) {
    const QString& candidate = parts.at(0);
    if (candidate.isEmpty())
      return Fail(0, TR("Empty synonym!"));
    for (int i = 0; i < candidate.size(); ++i) {
      const QChar c = candidate.at(i);
      if (c == QLatin1Char(',') || c == QLatin1Char('[') || c == QLatin1Char(']'))
        return Fail(i, TR("Unexpected '%1'").arg(c));
    }
    synonym = candidate;
    // start follows the column of the piece being read. In "SYN:D[0..3]" the list begins at column
    // 4.
    start = candidate.size() + 1;
    list = parts.at(1);
  }
  if (list.contains(QLatin1Char(';')))
    return Fail(start, TR("Semicolon (;) character not allowed in bus specification."));
  const int listStart = start;
  const size_t before = members.size();
  for (const QString& part : list.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
    // Empty parts, as in "A,,B", are skipped, but start still moves past their comma so that later
    // columns stay right. Members read before a failing part are kept.
    if (!part.isEmpty() && !ParseMember(part, start))
      return false;
    start += part.size() + 1;
  }
  // Catches a list that is empty or has nothing but commas. A successful Parse thus leaves at
  // least one member.
  if (members.size() == before)
    return Fail(listStart, TR("Bus name is empty!"));
  return true;
}

bool cBusName::ParseMember(const QString& part, int start)
{
  const int bracket = part.indexOf(QLatin1Char('['));
  if (bracket <= 0) {
    for (int i = 0; i < part.size(); ++i) {
      const QChar c = part.at(i);
      if (c == QLatin1Char(' ') || c == QLatin1Char(']'))
        return Fail(start + i, TR("Unexpected '%1'").arg(c));
    }
    members.push_back(std::make_unique<cBusMember>(part));
    return true;
  }
  const QString name = part.left(bracket);
  const QString rest = part.mid(bracket);
  const int close = rest.indexOf(QLatin1Char(']'));
  if (close < 0)
    return Fail(start + part.size(), TR("'%1' expected").arg(QLatin1Char(']')));
  // In "D[0]X" the bracket is at 1 and the closing one at 2 within rest, so the error points at
  // column 1 + 2 + 1 = 4, the X.
  if (close != rest.size() - 1)
    return Fail(start + bracket + close + 1, TR("Unexpected '%1'").arg(rest.at(close + 1)));
  // Net names join name and index without a separator. D1[0] would expand to D10, the same net as
  // D[10].
  if (BusNames::IsDigit(name.at(name.size() - 1)))
    return Fail(start + bracket - 1, TR("Bus name must not end with a digit!"));
  for (int i = 0; i < name.size(); ++i) {
    const QChar c = name.at(i);
    if (c == QLatin1Char(' ') || c == QLatin1Char(']'))
      return Fail(start + i, TR("Unexpected '%1'").arg(c));
  }
  return ParseRange(name, rest, start + bracket);
}

// Expects rest to start with "[" and to have its only "]" at the end; start is the column of the
// "[". In "[0..3]" the 0 goes to digits[1] in state 1, the dots lead to states 2 and 3, and the 3
// goes to digits[3].
bool cBusName::ParseRange(const QString& name, const QString& rest, int start)
{
  if (rest.size() < 3)
    return Fail(start + 1, TR("Unexpected '%1'").arg(rest.at(1)));
  // State: 0 before the first digit, 1 in the low index, 2 after one dot, 3 after two
  // dots (in the high index).
  int state = 0;
  QString digits[4];
  int digitColumn[4] = {0, 0, 0, 0};
  for (int i = 1; i < rest.size() - 1; ++i) {
    const QChar c = rest.at(i);
    const int column = start + i;
    if (BusNames::IsDigit(c)) {
      if (state == 0)
        state = 1;
      if (state == 2)
        return Fail(column, TR("Unexpected '%1'").arg(c));
      if (digits[state].isEmpty())
        digitColumn[state] = column;
      digits[state] += c;
    } else if (c == QLatin1Char('.')) {
      if (state == 0)
        return Fail(column, TR("Unexpected '%1'").arg(c));
      if (++state > 3)
        return Fail(column, TR("Unexpected '%1'").arg(c));
      // The column is set already at the second dot, so that a missing high index, as in "[0..]",
      // is reported where it should stand.
      if (state == 3)
        digitColumn[3] = column + 1;
    } else {
      return Fail(column, TR("Unexpected '%1'").arg(c));
    }
  }
  int low = 0;
  int high = 0;
  if (state == 1) {
    if (!ParseIndex(digits[1], digitColumn[1], low))
      return false;
    high = low;
  } else if (state == 3) {
    if (!ParseIndex(digits[1], digitColumn[1], low) || !ParseIndex(digits[3], digitColumn[3], high))
      return false;
    if (high < low)
      return Fail(digitColumn[1], TR("Low index must not be larger than high index"));
  } else {
    return Fail(start, TR("Error in bus range"));
  }
  members.push_back(std::make_unique<cBusMember>(name, low, high));
  return true;
}

bool cBusName::ParseIndex(const QString& digits, int column, int& value)
{
  bool ok = false;
  // toInt fails for an empty text as well as for a number too large for int.
  value = digits.toInt(&ok, 10);
  if (!ok)
    return Fail(column, TR("Error in bus index"));
  if (value > kMaxBusIndex)
    return Fail(column, TR("Bus index too large (maximum is %1)").arg(kMaxBusIndex));
  return true;
}

// A net matches an indexed member through its base and number, D5 in D[0..7], and a plain member
// through its whole name, so a plain member D5 is found too.
bool cBusName::HasNet(const QString& netName) const
{
  QString base = netName;
  int number = -1;
  BusNames::SplitTrailingNumber(netName, base, number);
  for (const auto& member : members) {
    if (member->GetName() == base && member->GetLow() <= number && number <= member->GetHigh())
      return true;
    if (!member->HasIndex() && member->GetName() == netName)
      return true;
  }
  return false;
}

bool cBusName::ContainsNet(const QString& netName, const QString& busText)
{
  cBusName bus(busText);
  return bus.Parse() && bus.HasNet(netName);
}

// Each wanted member must fit into a single member here: D[0..3],D[4..7] does not contain D[2..5].
// A text that does not parse is not contained.
bool cBusName::ContainsAll(const QString& busText) const
{
  cBusName inner(busText);
  if (!inner.Parse())
    return false;
  for (const auto& wanted : inner.members) {
    const bool covered = std::any_of(members.begin(), members.end(),
                                     [&wanted](const auto& member) { return member->Covers(*wanted); });
    if (!covered)
      return false;
  }
  return true;
}

bool cBusName::IsContainedIn(const QString& innerText, const QString& busText)
{
  cBusName bus(busText);
  return bus.Parse() && bus.ContainsAll(innerText);
}

bool cBusName::IsNested(const QString& textA, const QString& textB)
{
  return IsContainedIn(textA, textB) || IsContainedIn(textB, textA);
}

QStringList cBusName::GetAllNetNames() const
{
  QStringList names;
  for (const auto& member : members)
    names << member->GetNetNames();
  return names;
}

int32_t cBusName::GetMaxLabelWidth(oDrawing& drawing, const QStringList& filter) const
{
  // An empty filter admits every net. The result is 0 when no net passes the filter.
  int32_t widest = 0;
  for (const QString& name : GetAllNetNames())
    if (filter.isEmpty() || filter.contains(name))
      widest = std::max(widest, MeasureNewTextWidth(drawing, name));
  return widest;
}

// Compares the expanded nets regardless of order, so D[0..1] equals D1,D0. Repeats count: A,A
// differs from A.
bool cBusName::HasSameNets(const cBusName& other) const
{
  if (synonym != other.synonym)
    return false;
  QStringList mine = GetAllNetNames();
  QStringList theirs = other.GetAllNetNames();
  if (mine.size() != theirs.size())
    return false;
  std::sort(mine.begin(), mine.end());
  std::sort(theirs.begin(), theirs.end());
  return mine == theirs;
}

QString cBusName::FormatParseError() const
{
  // Justifying to errorPosition + 1 puts that many spaces before the caret, which lands under the
  // faulty character in the preformatted block. The texts go into one arg call so that a "%1"
  // typed by the user is not filled in.
  return QStringLiteral("<pre>%1\n%2</pre><br>%3")
      .arg(EscapeHtml(text), QStringLiteral("^").rightJustified(errorPosition + 1), EscapeHtml(errorText));
}

// A conflict needs the same synonym on both sides with different nets: "BUS:A,B" conflicts with
// "BUS:A,C" but not with "BUS:B,A". Texts without a synonym never conflict.
bool cBusName::Conflicts(const QString& textA, const QString& textB)
{
  cBusName a(textA);
  cBusName b(textB);
  // A text that does not parse is compared with what was read of it.
  if (!a.Parse())
    ShowMessage(mkError | mbOk, a.FormatParseError(), true);
  if (!b.Parse())
    ShowMessage(mkError | mbOk, b.FormatParseError(), true);
  return !a.synonym.isEmpty() && !b.synonym.isEmpty() && a.synonym == b.synonym && !a.HasSameNets(b);
}

bool cBusName::ConflictsWithAny(const QString& text, const QStringList& others)
{
  return std::any_of(others.begin(), others.end(),
                     [&text](const QString& other) { return Conflicts(text, other); });
}

// The rename changes the member itself, so later queries see the new name. Only the name is
// replaced: D[0..3] renamed to E becomes E[0..3]. Null, as opposed to empty, arguments switch off
// the rename or the extra text.
QString cBusName::ComposeText(const QString& oldMemberText, const QString& newName, const QString& extraText)
{
  QStringList texts;
  for (const auto& member : members) {
    if (!oldMemberText.isNull() && !newName.isNull() && member->GetText() == oldMemberText)
      member->SetName(newName);
    const QString memberText = member->GetText();
    if (!texts.contains(memberText))
      texts << memberText;
  }
  if (!extraText.isNull() && !texts.contains(extraText))
    texts << extraText;
  const QString joined = SortNatural(texts).join(QLatin1Char(','));
  return synonym.isEmpty() ? joined : synonym + QLatin1Char(':') + joined;
}

// Leaves the object unchanged and returns the new text. Replacing D3 by X in D[0..7] gives
// D[0..2],D[4..7],X. If no member carries oldNet, newNet is not added.
QString cBusName::RenameNet(const QString& oldNet, const QString& newNet) const
{
  QStringList texts;
  bool carried = false;
  const auto add = [&texts](const QString& memberText) {
    if (!texts.contains(memberText))
      texts << memberText;
  };
  for (const auto& member : members) {
    const QStringList nets = member->GetNetNames();
    const int index = nets.indexOf(oldNet);
    if (index < 0) {
      add(member->GetText());
      continue;
    }
    carried = true;
    if (!member->HasIndex())
      continue;
    // What is left of the range on either side of the net.
    const int number = member->GetLow() + index;
    // A piece of one net becomes a plain name such as D0. At the end of a range one piece has low
    // above high and adds nothing.
    const auto addPiece = [&](int low, int high) {
      if (low == high)
        add(member->GetName() + QString::number(low));
      else if (low < high)
        add(cBusMember(member->GetName(), low, high).GetText());
    };
    addPiece(member->GetLow(), number - 1);
    addPiece(number + 1, member->GetHigh());
  }
  if (carried)
    add(newNet);
  const QString joined = SortNatural(texts).join(QLatin1Char(','));
  return synonym.isEmpty() ? joined : synonym + QLatin1Char(':') + joined;
}

QStringList cBusName::GetMemberTexts() const
{
  QStringList texts;
  for (const auto& member : members) {
    const QString memberText = member->GetText();
    if (!texts.contains(memberText))
      texts << memberText;
  }
  return SortNatural(texts);
}

QStringList cBusName::GetRangedMemberNames() const
{
  QStringList names;
  for (const auto& member : members)
    if (member->HasIndex() && !names.contains(member->GetName()))
      names << member->GetName();
  return names;
}

// Joins single nets into ranges, but only for names that have an index in reference: with D[0..7]
// there, D0,D1,D2,E becomes D[0..2],E. The sorted member texts put neighbouring numbers next to
// each other, which the search for runs depends on.
QString cBusName::CompactText(const cBusName& reference) const
{
  const QStringList ranged = reference.GetRangedMemberNames();
  QStringList texts = GetMemberTexts();

  struct Run {
    QString base;
    QStringList entries;
    int first = 0;
    int last = 0;
  };
  std::vector<Run> runs;
  Run current;
  auto closeRun = [&runs, &current]() {
    // A lone net keeps its plain name. Resetting current afterwards makes the next entry start
    // afresh.
    if (current.entries.size() >= 2)
      runs.push_back(current);
    current = Run();
  };
  for (const QString& entry : texts) {
    const QString digits = BusNames::TrailingDigits(entry);
    bool numbered = !digits.isEmpty() && digits.size() < entry.size();
    QString base;
    int number = 0;
    if (numbered) {
      base = entry.left(entry.indexOf(digits));
      // A number too large for int clears numbered, so the entry stays as it is and ends the run.
      number = digits.toInt(&numbered);
    }
    if (numbered && ranged.contains(base) && !current.entries.isEmpty() && current.base == base &&
        number == current.last + 1) {
      current.entries << entry;
      current.last = number;
      continue;
    }
    closeRun();
    if (numbered && ranged.contains(base)) {
      current.base = base;
      current.entries << entry;
      current.first = current.last = number;
    }
  }
  // The last run has no following entry to close it.
  closeRun();

  for (Run& run : runs) {
    const QStringList ordered = SortNatural(run.entries);
    for (const QString& entry : ordered)
      texts.removeAll(entry);
    const QString first = BusNames::TrailingDigits(ordered.constFirst());
    const QString last = BusNames::TrailingDigits(ordered.constLast());
    texts << QStringLiteral("%1[%2..%3]").arg(run.base).arg(first.toInt()).arg(last.toInt());
  }
  const QString joined = SortNatural(texts).join(QLatin1Char(','));
  return synonym.isEmpty() ? joined : synonym + QLatin1Char(':') + joined;
}

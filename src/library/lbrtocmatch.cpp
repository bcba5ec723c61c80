#include "library/lbrtocmatch.h"

#include "library/lbrtoc.h"
#include "urns.h"

#include <QStringList>

namespace {

const QRegularExpression::PatternOptions Options = QRegularExpression::CaseInsensitiveOption;

QRegularExpression Compile(const QString& pattern)
{
  return QRegularExpression(pattern, Options);
}

bool MatchesWhole(const QRegularExpression& expression, const QString& text)
{
  return QRegularExpression(QRegularExpression::anchoredPattern(expression.pattern()), Options).match(text).hasMatch();
}

const QString OrMarker = QStringLiteral("|");

} // namespace

QString SearchWordPattern(const QString& word)
{
  static const QString special = QStringLiteral(".^$[](){}+\\");
  QString pattern;
  pattern.reserve(word.size() * 2);
  for (const QChar c : word) {
    if (c == QLatin1Char('?'))
      pattern += QStringLiteral("\\S");
    else if (c == QLatin1Char('*'))
      pattern += QStringLiteral("\\S*");
    else {
      if (special.contains(c))
        pattern += QLatin1Char('\\');
      pattern += c;
    }
  }
  return pattern;
}

tSearchPatterns CompileSearchPatterns(const QString& words, const QString& attributeWords)
{
  tSearchPatterns patterns;
  for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString pattern = SearchWordPattern(word);
    patterns.names << Compile(QStringLiteral("^ ") + pattern + QStringLiteral(" $"));
    patterns.descriptions << Compile(QStringLiteral("\\W") + pattern + QStringLiteral("\\W"));
  }
  for (const QString& word : attributeWords.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString pattern = SearchWordPattern(word);
    const int equals = pattern.indexOf(QLatin1Char('='));
    if (equals < 0) {
      patterns.attributes << Compile(OrMarker) << Compile(pattern);
    } else {
      patterns.attributes << Compile(pattern.left(equals)) << Compile(pattern.mid(equals + 1));
    }
  }
  return patterns;
}

int FindUnmatchedWord(const QString& text, const QList<QRegularExpression>& expressions)
{
  int unmatched = -1;
  for (int i = expressions.size() - 1; i >= 0; --i) {
    if (ContainsPattern(text, expressions.at(i)))
      continue;
    if (unmatched > 0)
      return 0;
    unmatched = i + 1;
  }
  return unmatched;
}

bool ContainsPattern(const QString& text, const QRegularExpression& expression)
{
  return expression.match(QLatin1Char(' ') + text + QLatin1Char(' ')).hasMatch();
}

bool ContainsWord(const QString& text, const QRegularExpression& value)
{
  return ContainsPattern(text, Compile(QStringLiteral("\\W") + value.pattern() + QStringLiteral("\\W")));
}

bool AttributesMatch(const QHash<QString, QString>& attributes, const QList<QRegularExpression>& pairs)
{
  for (int i = 0; i + 1 < pairs.size(); i += 2) {
    const QRegularExpression& name = pairs.at(i);
    const QRegularExpression& value = pairs.at(i + 1);
    const bool either = name.pattern() == OrMarker;
    bool met = false;
    for (auto attribute = attributes.cbegin(); !met && attribute != attributes.cend(); ++attribute) {
      if (either)
        met = MatchesWhole(value, attribute.key()) || ContainsWord(attribute.value(), value);
      else
        met = (name.pattern().isEmpty() || MatchesWhole(name, attribute.key())) &&
              (value.pattern().isEmpty() || ContainsWord(attribute.value(), value));
    }
    if (!met)
      return false;
  }
  return true;
}

bool DeviceHasPads(const tTocDevice& device)
{
  return device.package && device.package->hasPads;
}

bool DeviceHasSmds(const tTocDevice& device)
{
  return device.package && device.package->hasSmds;
}

bool Package3dMatchesFilter(const QString& filter, const QString& name, const QString& urn)
{
  if (IsUrn(filter))
    return UrnsMatch(filter, urn, true);
  return filter.compare(name, Qt::CaseInsensitive) == 0;
}

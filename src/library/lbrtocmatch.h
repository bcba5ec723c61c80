// The pieces of the table of contents' search: a user's word turned into a pattern,
// and the tests a word, a description or an attribute must pass.
#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>

struct tTocDevice;

// The word as a pattern: every character of .^$[](){}+\ taken literally, "?" one
// non-blank character, "*" any run of them; "|" keeps its meaning of "or".
QString SearchWordPattern(const QString& word);

// The expressions of one search, compiled once for all the objects it visits.
struct tSearchPatterns {
  // One for each word: the word as a whole name, the word as a word of a description.
  QList<QRegularExpression> names;
  QList<QRegularExpression> descriptions;
  // Two for each attribute word, name then value; an empty expression matches anything.
  // A word without "=" has the name expression "|", which looks for the word in the
  // attribute's name and value alike.
  QList<QRegularExpression> attributes;
};
// The words are separated by blanks.
// With withinNames a word without wildcards matches a name anywhere in it, as a user
// types a package or a part of a name; a word with wildcards keeps to the whole name.
tSearchPatterns CompileSearchPatterns(const QString& words, const QString& attributeWords, bool withinNames = false);

// -1 when every expression matches the text (also for none), the 1-based position of
// the only one that does not, 0 when two or more do not.
int FindUnmatchedWord(const QString& text, const QList<QRegularExpression>& expressions);
// The text, with a blank before and after, holds a match.
bool ContainsPattern(const QString& text, const QRegularExpression& expression);
// The value's pattern occurs in the text as a word, between non-word characters or the
// ends of the text.
bool ContainsWord(const QString& text, const QRegularExpression& value);
// Every pair of the attribute expressions is met by some attribute, each pair by its own.
bool AttributesMatch(const QHash<QString, QString>& attributes, const QList<QRegularExpression>& pairs);
// A device without a package has neither.
bool DeviceHasPads(const tTocDevice& device);
bool DeviceHasSmds(const tTocDevice& device);
// A URN filter names the 3D package's asset (and version, when it has one); any other
// filter is its name, in any case.
bool Package3dMatchesFilter(const QString& filter, const QString& name, const QString& urn);

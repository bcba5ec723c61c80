/*
 * Picks the text or file that fits the user's language and edits texts that hold several
 * languages. Splitting turns a text into a map from code to body, and joining turns such a map
 * back into a text. Merging one language is a split, a replaced entry and a join, so the two
 * halves must agree on where line breaks belong.
 */
#include "languages.h"

#include "files.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

QString UiLanguageFromLocaleName(const QString& localeName)
{
  // "de_CH" gives "de". A shorter name passes whole, so "C" stays "C".
  const QString code = localeName.left(2);
  return code.isEmpty() ? QStringLiteral("en") : code;
}

QString GetUiLanguage()
{
  // The static keeps the first result, so a default locale set after the first call has no effect
  // here.
  static const QString language = UiLanguageFromLocaleName(QLocale().name());
  return language;
}

QString FindLocalizedFile(const QString& path, bool checkPlain)
{
  const QString name = StripFileExtension(path);
  const QString extension = GetFileExtension(path);
  for (const QString& language : {GetUiLanguage(), QStringLiteral("en")}) {
    const QString candidate = name + QLatin1Char('_') + language + extension;
    if (QFileInfo::exists(candidate))
      return candidate;
  }
  if (!checkPlain)
    return path;
  return QFileInfo::exists(path) ? path : QString();
}

cLanguageSections SplitLanguageSections(const QString& text)
{
  // The lazy body ends at the first closing tag, whatever code that tag carries, so sections
  // cannot nest.
  static const QRegularExpression section(
      QStringLiteral("<language\\s+(\\w+)\\s*>(.*?)</language(\\s+\\w+)?\\s*>"),
      QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
  cLanguageSections sections;
  QRegularExpressionMatchIterator it = section.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    QString body = match.captured(2);
    // Drops the line break that JoinLanguageSections puts after an opening tag; otherwise each
    // split and join would add a blank line.
    if (body.startsWith(QLatin1Char('\n')))
      body.remove(0, 1);
    // A repeated code keeps its last body.
    sections[match.captured(1)] = body;
  }
  return sections;
}

QString SelectLanguageText(const QString& text, const QString& language)
{
  const cLanguageSections sections = SplitLanguageSections(text);
  if (sections.empty())
    return text;
  auto found = sections.find(language);
  if (found == sections.end())
    found = sections.find(QStringLiteral("en"));
  // The map is sorted, so this is the lowest code, not the first section in the text.
  if (found == sections.end())
    found = sections.begin();
  return found->second;
}

QString SelectLanguageText(const QString& text)
{
  return SelectLanguageText(text, GetUiLanguage());
}

QString JoinLanguageSections(const cLanguageSections& sections)
{
  QString text;
  bool decided = false;
  QString lineBreak;
  for (const auto& entry : sections) {
    if (entry.second.isEmpty())
      continue;
    // The first non-empty section decides the layout for all of them.
    if (!decided) {
      lineBreak = entry.second.endsWith(QLatin1Char('\n')) ? QStringLiteral("\n") : QString();
      decided = true;
    }
    text += QStringLiteral("<language ") + entry.first + QLatin1Char('>') + lineBreak + entry.second +
            QStringLiteral("</language ") + entry.first + QLatin1Char('>') + lineBreak;
  }
  return text;
}

void MergeLanguageText(QString& text, const QString& section, const QString& language)
{
  static const QRegularExpression tag(QStringLiteral("<(/?language(?:\\s+\\w+)?(?:\\s*)?>)"),
                                      QRegularExpression::UseUnicodePropertiesOption);
  cLanguageSections sections = SplitLanguageSections(text);
  QString neutral = section;
  // "<language de>" becomes "<!language de>", which the section pattern no longer matches.
  neutral.replace(tag, QStringLiteral("<!\\1"));
  sections[language.isEmpty() ? GetUiLanguage() : language] = neutral;
  text = JoinLanguageSections(sections);
}

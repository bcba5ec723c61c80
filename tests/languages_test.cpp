/*
 * Checks texts that carry several languages in tagged sections, and files that exist once per
 * language. A text is split into sections by language code, one section is selected or replaced,
 * and the sections are joined again. Selection and the file search both try the wanted language
 * first and English next. The UI language comes from the default locale and is cached, so the test
 * that changes the locale asks for it beforehand, and expectations are built from GetUiLanguage()
 * and not from a fixed code.
 */
#include "languages.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A name shorter than two letters is taken as it is, and an empty one falls back to en.
TEST(UiLanguage, FirstTwoLettersOfTheLocaleName)
{
  EXPECT_EQ(UiLanguageFromLocaleName(QStringLiteral("de_DE")), QStringLiteral("de"));
  EXPECT_EQ(UiLanguageFromLocaleName(QStringLiteral("C")), QStringLiteral("C"));
  EXPECT_EQ(UiLanguageFromLocaleName(QString()), QStringLiteral("en"));
  EXPECT_EQ(UiLanguageFromLocaleName(QStringLiteral("zh_CN")), QStringLiteral("zh"));
  EXPECT_EQ(GetUiLanguage(), UiLanguageFromLocaleName(QLocale().name()));
  // Cached for the run, whatever the default locale becomes.
  const QString first = GetUiLanguage();
  // QLocale::setDefault acts on the whole process, so the old default is kept here and restored
  // for the tests that follow.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Japanese));
  EXPECT_EQ(GetUiLanguage(), first);
  QLocale::setDefault(before);
}

TEST(LanguageSections, SplitAndSelect)
{
  const QString deEn = QStringLiteral("<language de>A</language de><language en>B</language en>");
  // A text without a recognised tag comes back unchanged; tags are case-sensitive, so Language en
  // counts as plain text. If neither the wanted language nor en has a section, another one is
  // used: nl gets D, though F comes first in the text.
  const struct {
    QString text;
    const char* language;
    QString selected;
  } cases[] = {
      {QStringLiteral("plain text"), "de", QStringLiteral("plain text")},
      {deEn, "de", QStringLiteral("A")},
      {deEn, "fr", QStringLiteral("B")},
      {QStringLiteral("<language fr>F</language><language de>D</language>"), "nl", QStringLiteral("D")},
      // A closing tag without code ends a section as the one with the code does.
      {QStringLiteral("<language de>A</language><language en>B</language en>"), "de", QStringLiteral("A")},
      // Blanks after the code, the line feed after the opening tag dropped.
      {QStringLiteral("<language  en  >\nline1\nline2\n</language en >"), "en", QStringLiteral("line1\nline2\n")},
      // The later section of one language wins.
      {QStringLiteral("<language en>old</language en><language en>new</language en>"), "en", QStringLiteral("new")},
      // The first closing tag ends the section.
      {QStringLiteral("<language en>a</language>b</language en>"), "en", QStringLiteral("a")},
      {QStringLiteral("<Language en>x</Language en>"), "en", QStringLiteral("<Language en>x</Language en>")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectLanguageText(c.text, QString::fromLatin1(c.language)), c.selected) << c.text.toStdString();

  // Text outside the sections is dropped, and a code longer than two letters is kept whole as the
  // key.
  const cLanguageSections sections =
      SplitLanguageSections(QStringLiteral("junk<language fr>F</language fr>more<language de_CH>S</language>"));
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections.at(QStringLiteral("fr")), QStringLiteral("F"));
  EXPECT_EQ(sections.at(QStringLiteral("de_CH")), QStringLiteral("S"));
}

TEST(LanguageSections, JoinAndMerge)
{
  // Sections come out ordered by code, so de lands in front of en. An empty section removes its
  // language. A section that ends in a line feed also gets line feeds behind its tags.
  const struct {
    QString text;
    QString section;
    const char* language;
    QString merged;
  } cases[] = {
      {QString(), QStringLiteral("B"), "en", QStringLiteral("<language en>B</language en>")},
      {QString(), QStringLiteral("B\n"), "en", QStringLiteral("<language en>\nB\n</language en>\n")},
      // A plain text is not kept.
      {QStringLiteral("plain"), QStringLiteral("B"), "en", QStringLiteral("<language en>B</language en>")},
      {QStringLiteral("<language en>B</language en>"), QStringLiteral("A"), "de",
       QStringLiteral("<language de>A</language de><language en>B</language en>")},
      {QStringLiteral("<language en>B</language en><language de>A</language de>"), QString(), "en",
       QStringLiteral("<language de>A</language de>")},
      {QString(), QStringLiteral("<language fr>x</language>"), "en",
       QStringLiteral("<language en><!language fr>x<!/language></language en>")},
      {QString(), QStringLiteral("100%1 and %2"), "en", QStringLiteral("<language en>100%1 and %2</language en>")},
  };
  for (const auto& c : cases) {
    QString text = c.text;
    MergeLanguageText(text, c.section, QString::fromLatin1(c.language));
    EXPECT_EQ(text, c.merged) << c.section.toStdString();
  }
  // Tags inside a section would be taken for real ones at the next split, so the merge puts an
  // exclamation mark into them. Selection does not take it out again: fr falls back to en and
  // returns the marked text.
  QString neutralised;
  MergeLanguageText(neutralised, QStringLiteral("<language fr>x</language fr>"), QStringLiteral("en"));
  EXPECT_EQ(SplitLanguageSections(neutralised).count(QStringLiteral("fr")), 0u);
  EXPECT_EQ(SelectLanguageText(neutralised, QStringLiteral("fr")), QStringLiteral("<!language fr>x<!/language fr>"));

  QString ui;
  MergeLanguageText(ui, QStringLiteral("mine"));
  EXPECT_EQ(ui, QStringLiteral("<language %1>mine</language %1>").arg(GetUiLanguage()));

  // A text whose sections end in line feeds keeps its form through split and join.
  const QString multi = QStringLiteral("<language de>\nA\n</language de>\n<language en>\nB\n</language en>\n");
  EXPECT_EQ(JoinLanguageSections(SplitLanguageSections(multi)), multi);
}

// The files are created from the least to the most preferred, and each must win over those before
// it. The flag decides what happens when none exists: true gives a null string, false the plain
// path.
TEST(LocalizedFile, TriesUiLanguageThenEnglishThenThePath)
{
  QTemporaryDir folder;
  const QString base = folder.filePath(QStringLiteral("kelvo.htm"));
  const auto touch = [](const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  EXPECT_TRUE(FindLocalizedFile(base, true).isNull());
  EXPECT_EQ(FindLocalizedFile(base, false), base);
  touch(base);
  EXPECT_EQ(FindLocalizedFile(base, true), base);
  touch(folder.filePath(QStringLiteral("kelvo_en.htm")));
  EXPECT_EQ(FindLocalizedFile(base, true), folder.filePath(QStringLiteral("kelvo_en.htm")));
  // If the UI language is en, this is the file made above, and the check still holds.
  const QString own = folder.filePath(QStringLiteral("kelvo_%1.htm").arg(GetUiLanguage()));
  touch(own);
  EXPECT_EQ(FindLocalizedFile(base, false), own);
  // The language goes before the extension, or to the end of a name that has none.
  const QString noExtension = folder.filePath(QStringLiteral("README"));
  touch(noExtension + QStringLiteral("_en"));
  EXPECT_EQ(FindLocalizedFile(noExtension, true), noExtension + QStringLiteral("_en"));
}

#include "analytics_recorder.h"
#include "commands/scriptreader.h"
#include "kelvoassert.h"
#include "message_answers.h"
#include "messages.h"
#include "webapi/googleanalytics.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QUrlQuery>
#include <gtest/gtest.h>

TEST(SourceContext, TurnsCompilerPathsIntoCatalogueForm)
{
  const struct {
    const char* root;
    const char* path;
    const char* context;
  } cases[] = {
      {"/work/kelvo/src", "/work/kelvo/src/primitiv.cpp", "..\\..\\src\\primitiv.cpp"},
      {"/work/kelvo/src", "/work/kelvo/src/application/kelvoapp_private.cpp",
       "..\\..\\src\\application\\kelvoapp_private.cpp"},
      {"/work/kelvo/src/", "/work/kelvo/src/files.cpp", "..\\..\\src\\files.cpp"},
      // Paths relative to the build folder.
      {"/work/kelvo/src", "../src/geometry/units.cpp", "..\\..\\src\\geometry\\units.cpp"},
      {"/work/kelvo/src", "src/messages.cpp", "..\\..\\src\\messages.cpp"},
      {"/work/kelvo/src", "../tests/x_test.cpp", "..\\..\\src\\x_test.cpp"},
      {"C:\\build\\src", "C:\\build\\src\\UI\\panel.cpp", "..\\..\\src\\UI\\panel.cpp"},
      // Folders named "src" above the checkout, and blanks, play no part.
      {"/home/src/kelvo/src", "/home/src/kelvo/src/files.cpp", "..\\..\\src\\files.cpp"},
      {"/tmp/x y/src/kelvo/src", "/tmp/x y/src/kelvo/src/model/o_part.cpp", "..\\..\\src\\model\\o_part.cpp"},
      // Outside the sources only the file name is kept.
      {"/work/kelvo/src", "/work/kelvo/tests/x_test.cpp", "..\\..\\src\\x_test.cpp"},
      {"/home/src/kelvo/src", "/home/src/kelvo/tests/x_test.cpp", "..\\..\\src\\x_test.cpp"},
      {"/tmp/x y/src/kelvo/src", "/tmp/x y/src/kelvo/tests/ulp/ul_run_test.cpp", "..\\..\\src\\ul_run_test.cpp"},
      {"/work/kelvo/src", "/work/kelvo/src2/x.cpp", "..\\..\\src\\x.cpp"},
      // A folder named "src" below the source folder is one of its folders.
      {"/work/kelvo/src", "/work/kelvo/src/font/src/glyphs.cpp", "..\\..\\src\\font\\src\\glyphs.cpp"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeSourceContext(c.path, c.root), QByteArray(c.context)) << c.root << " " << c.path;
  // The build names the program's source folder, wherever the checkout lies.
  EXPECT_EQ(MakeSourceContext(KELVO_SOURCE_ROOT "/src/ulp/ul_main.cpp"), QByteArray("..\\..\\src\\ulp\\ul_main.cpp"));
  EXPECT_EQ(MakeSourceContext(KELVO_SOURCE_ROOT "/tests/kelvoassert_test.cpp"),
            QByteArray("..\\..\\src\\kelvoassert_test.cpp"));
}

namespace {
// Answers every look-up with its context and disambiguation so that the test sees
// what the catalogues were asked.
class cEchoTranslator : public QTranslator {
public:
  QString translate(const char* context, const char* text, const char* disambiguation, int) const override
  {
    return QStringLiteral("%1|%2|%3").arg(QString::fromLatin1(context), QString::fromUtf8(text),
                                          QString::fromLatin1(disambiguation ? disambiguation : "-"));
  }
  bool isEmpty() const override { return false; }
};
}  // namespace

TEST(Translate, AsksTheCataloguesWithTheCallersFileAsContext)
{
  EXPECT_EQ(Translate("..\\..\\src\\files.cpp", "Line"), QStringLiteral("Line"));
  cEchoTranslator echo;
  QCoreApplication::installTranslator(&echo);
  EXPECT_EQ(Translate("..\\..\\src\\files.cpp", "Line"), QStringLiteral("..\\..\\src\\files.cpp|Line|-"));
  EXPECT_EQ(Translate("ctx", "Open", "menu"), QStringLiteral("ctx|Open|menu"));
  EXPECT_EQ(TR("Hello %1").arg(3), QStringLiteral("..\\..\\src\\kelvoassert_test.cpp|Hello 3|-"));
  QCoreApplication::removeTranslator(&echo);
  EXPECT_EQ(TR("Hello"), QStringLiteral("Hello"));
}

class AssertionReport : public ::testing::Test {
protected:
  void SetUp() override
  {
    AnalyticsRecorder().TakePendingHits();
    AnalyticsRecorder().SetEnabled(true);
  }
  void TearDown() override
  {
    AnalyticsRecorder().SetEnabled(false);
    AnalyticsRecorder().TakePendingHits();
    SetConfirmMode(cmOff);
  }
  static QUrlQuery LastHit()
  {
    const QStringList hits = AnalyticsRecorder().TakePendingHits();
    return hits.isEmpty() ? QUrlQuery() : QUrlQuery(hits.last());
  }
  cMessageAnswers answers;
};

TEST_F(AssertionReport, ShowsFileAndLineWithSlashesAndRecordsThem)
{
  EXPECT_TRUE(ReportAssertion(QStringLiteral("p != nullptr"), QStringLiteral("..\\..\\src\\primitiv.cpp"), 803));
  ASSERT_EQ(answers.Messages().size(), 1);
  const QString text = answers.Messages()[0].text;
  EXPECT_EQ(answers.Messages()[0].flags, mkError | mbOk);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Kelvo has detected an unexpected condition. Please report this error")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("\nUnexpected Condition details: File: ../../src/primitiv.cpp, Line 803")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("p != nullptr")));
  const QUrlQuery hit = LastHit();
  EXPECT_EQ(hit.queryItemValue(QStringLiteral("t")), QStringLiteral("exception"));
  EXPECT_EQ(hit.queryItemValue(QStringLiteral("exd"), QUrl::FullyDecoded), QStringLiteral("../../src/primitiv.cpp:803"));
  EXPECT_EQ(hit.queryItemValue(QStringLiteral("exf")), QStringLiteral("0"));
}

TEST_F(AssertionReport, DescriptionsWithPercentSignsAndAmpersandsSurviveTheHit)
{
  GoogleAnalytics::Instance().SendException(QStringLiteral("a%2Fb&exf=1 %1:9"), true);
  const QUrlQuery hit = LastHit();
  EXPECT_EQ(hit.queryItemValue(QStringLiteral("exd"), QUrl::FullyDecoded), QStringLiteral("a%2Fb&exf=1 %1:9"));
  EXPECT_EQ(hit.allQueryItemValues(QStringLiteral("exf")), QStringList{QStringLiteral("1")});
}

TEST_F(AssertionReport, NothingIsSentWhileAnalyticsIsOff)
{
  AnalyticsRecorder().SetEnabled(false);
  ReportAssertion(QStringLiteral("x"), QStringLiteral("..\\..\\src\\a.cpp"), 1);
  EXPECT_TRUE(AnalyticsRecorder().PendingHits().isEmpty());
  EXPECT_EQ(answers.Messages().size(), 1);
}

TEST_F(AssertionReport, IsShownEvenWhenTheConfirmModeAnswersQuestions)
{
  SetConfirmMode(cmYes);
  ReportAssertion(QStringLiteral("x"), QStringLiteral("..\\..\\src\\a.cpp"), 7);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.endsWith(QStringLiteral("File: ../../src/a.cpp, Line 7")));
}

TEST_F(AssertionReport, CarriesTheScriptPositionWhileAScriptRuns)
{
  cScriptReader outer(QStringLiteral("outer.scr"));
  cScriptReader script(QStringLiteral("file.scr"));
  ReportAssertion(QStringLiteral("x"), QStringLiteral("..\\..\\src\\a.cpp"), 7);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.startsWith(QStringLiteral("file.scr, Line 0:\n\nKelvo has detected")));
}

TEST_F(AssertionReport, CheckMacroReportsOnlyFailuresAndPassesThisFile)
{
  int count = 2;
  EXPECT_TRUE(KELVO_ASSERT(count == 2));
  EXPECT_TRUE(answers.Messages().isEmpty());
  EXPECT_TRUE(AnalyticsRecorder().PendingHits().isEmpty());
  const int line = __LINE__ + 1;
  EXPECT_FALSE(KELVO_ASSERT(count == 3));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.endsWith(QStringLiteral("File: ../../src/kelvoassert_test.cpp, Line %1").arg(line)))
      << answers.Messages()[0].text.toStdString();
  EXPECT_EQ(LastHit().queryItemValue(QStringLiteral("exd"), QUrl::FullyDecoded),
            QStringLiteral("../../src/kelvoassert_test.cpp:%1").arg(line));
}

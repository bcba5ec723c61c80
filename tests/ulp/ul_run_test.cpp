// Running real programs: recursion that would never end, the usage text, the stop
// request and the order of what a program hands back.
#include "ulp/ul_main.h"

#include "message_answers.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

using namespace UlpTest;

namespace {

struct tOutcome {
  int result = 0;
  QString command;
  cUlpErrorRecord error;
  QStringList messages;
};

tOutcome RunProgram(const QByteArray& text)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString program = folder.Write(QStringLiteral("p.ulp"), text);
  tOutcome outcome;
  {
    tRun run({program});
    outcome.result = RunUlp(run.scope);
    outcome.command = GetUlpExitCommand(run.scope);
    outcome.error = run.Context().GetLastError();
  }
  outcome.messages = answers.Texts();
  return outcome;
}

} // namespace

TEST(UlpRecursion, EndlessRecursionEndsTheProgramNotTheProcess)
{
  const tOutcome outcome = RunProgram("int f(int n) { return f(n + 1); }\n"
                                      "int x = 1;\n"
                                      "f(0);\n"
                                      "exit(\"never\");\n");
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.command, QString()) << "nothing after the failing call ran";
  ASSERT_EQ(outcome.messages.size(), 1) << outcome.messages.join(QStringLiteral("\n")).toStdString();
  const QRegularExpression text(QStringLiteral("^Function calls nested too deeply \\((\\d+) levels\\)$"));
  const QRegularExpressionMatch match = text.match(outcome.error.text);
  ASSERT_TRUE(match.hasMatch()) << outcome.error.text.toStdString();
  EXPECT_GT(match.captured(1).toInt(), 100);
  EXPECT_LE(match.captured(1).toInt(), 5000);
  // The call that went one level too deep: the one inside the function.
  EXPECT_EQ(outcome.error.line, 1);
  EXPECT_EQ(outcome.error.column, 23);
}

TEST(UlpRecursion, AHundredLevelsRunAndTheGuardIsResetForTheNextRun)
{
  for (int run = 0; run < 2; ++run) {
    const tOutcome outcome = RunProgram("int calls = 0;\n"
                                        "void r(int n) { calls++; if (n > 0) r(n - 1); }\n"
                                        "r(99);\n"
                                        "r(99);\n"
                                        "exit(calls);\n");
    EXPECT_EQ(outcome.result, 200) << outcome.messages.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(outcome.messages.isEmpty());
  }
}

TEST(UlpUsage, TheUsageTextIsTheChosenStringAndNothingRuns)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString program = folder.Write(QStringLiteral("p.ulp"), "#usage \"fr: Bonjour\", \"en: Hello\"\n"
                                                                  "int q = unknown;\n");
  tRun run({program});
  EXPECT_EQ(GetUlpUsageText(run.scope), QStringLiteral("Hello")) << "parsing stops at the directive";
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(UlpUsage, ASecondUsageIsAnError)
{
  const tOutcome outcome = RunProgram("#usage \"a\"\n#usage \"b\"\n");
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.error.text, QStringLiteral("'#usage' is already set"));
  EXPECT_EQ(outcome.error.line, 2);
}

TEST(UlpUsage, ARequiredNewerVersionIsTheUsageText)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run({folder.Write(QStringLiteral("p.ulp"), "#require 9.0700\n#usage \"x\"\n")});
  EXPECT_EQ(GetUlpUsageText(run.scope), QStringLiteral("Requires KELVO version 9.7.0 or higher"));
}

// The conformance table: one program per case in conformance/, its expected exit text
// beside it, and a row in cases.tsv with the expected result of the run and, for a
// program that fails, the one error it shows.
#include "ulp/ul_main.h"

#include "message_answers.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <vector>

using namespace UlpTest;

namespace {

// One row of cases.tsv, with its fields in column order. An empty message marks a program that
// must show no message; file, line and column are then not compared.
struct tCase {
  QString name;
  int result = 0;
  QString file;
  int line = 0;
  int column = 0;
  QString message;
};

QString ConformanceDir()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/ulp/conformance/");
}

QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<tCase> ReadCases()
{
  std::vector<tCase> cases;
  const QStringList lines = QString::fromUtf8(ReadAll(ConformanceDir() + QStringLiteral("cases.tsv")))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Index 0 is the heading row of the table, so reading starts at 1.
  for (int k = 1; k < lines.size(); ++k) {
    const QStringList fields = lines[k].split(QLatin1Char('\t'));
    tCase one;
    // A short row is allowed: value() gives an empty text for a column that is not there, and
    // toInt() turns that into 0.
    one.name = fields.value(0);
    one.result = fields.value(1).toInt();
    one.file = fields.value(2);
    one.line = fields.value(3).toInt();
    one.column = fields.value(4).toInt();
    one.message = fields.value(5);
    cases.push_back(one);
  }
  return cases;
}

class UlpConformance : public ::testing::TestWithParam<tCase> {};

TEST_P(UlpConformance, RunsAsTheTableSays)
{
  const tCase& row = GetParam();
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString program = folder.Write(row.name + QStringLiteral(".ulp"),
                                       ReadAll(ConformanceDir() + row.name + QStringLiteral(".ulp")));
  // ReadAll gives no bytes for a missing file too, so without this check a misspelt name in the
  // table would run an empty program.
  ASSERT_TRUE(QFileInfo(program).size() > 0) << "the program is in the table's folder";
  const QString expected = QString::fromUtf8(ReadAll(ConformanceDir() + row.name + QStringLiteral(".out")));
  cUlpRunScope scope;
  CreateUlpRunContext(scope, {program, folder.Path(QStringLiteral("output.txt"))}, nullptr, nullptr);
  const int result = RunUlp(scope);
  const QString command = GetUlpExitCommand(scope);
  // The exit text and the error are copied out here because the context is released before they
  // are compared.
  const cUlpErrorRecord error = scope.context->GetLastError();
  ReleaseUlpRunContext(scope);

  EXPECT_EQ(result, row.result);
  EXPECT_EQ(command, expected);
  if (row.message.isEmpty()) {
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QStringLiteral("\n")).toStdString();
    return;
  }
  // One error, and only the first: everything after it stays quiet.
  EXPECT_EQ(answers.Messages().size(), 1) << answers.Texts().join(QStringLiteral("\n")).toStdString();
  // The program runs from a folder of its own, so only the bare file name can match the table.
  EXPECT_EQ(QFileInfo(error.fileName).fileName(), row.file);
  EXPECT_EQ(error.line, row.line);
  EXPECT_EQ(error.column, row.column);
  EXPECT_EQ(error.text, row.message);
}

// GoogleTest takes only letters, digits and underscores in a name, so "for-loop" becomes
// "for_loop". Names in the table must stay distinct after that change.
std::string CaseName(const ::testing::TestParamInfo<tCase>& info)
{
  QString name = info.param.name;
  name.replace(QLatin1Char('-'), QLatin1Char('_'));
  return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, UlpConformance, ::testing::ValuesIn(ReadCases()), CaseName);

} // namespace

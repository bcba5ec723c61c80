// The command line of the built program: usage, rejected options and their exit code,
// the options variable, response files, and what a -C command does to the settings.
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

cProcessOptions CommandLineRunOptions(const QString& workingDirectory = QString())
{
  cProcessOptions options;
  options.timeoutMs = 30000;
  options.workingDirectory = workingDirectory;
  return options;
}

// Standard error without the toolkit's notes about the test machine's environment.
std::string ProgramErrors(const cProcessResult& run)
{
  std::string errors;
  for (const QByteArray& line : run.standardError.split('\n'))
    if (!line.startsWith("QStandardPaths: ") && !line.isEmpty())
      errors += line.toStdString() + "\n";
  return errors;
}

std::string Describe(const QStringList& arguments, const cProcessResult& run)
{
  return arguments.join(QLatin1Char(' ')).toStdString() + " -> exit " + std::to_string(run.exitCode) + "\nstdout: " +
         run.standardOutput.toStdString() + "\nstderr: " + run.standardError.toStdString();
}

TEST(CommandLineProcess, UsageShowsBannerSyntaxAndTwoColumns)
{
  // A flag's hint shows its value at the time of the request.
  const struct {
    QStringList arguments;
    const char* noPromptsHint;
  } cases[] = { { { "-?" }, "-" }, { { "?" }, "-" }, { { "-N", "-?" }, "+" } };
  for (const auto& c : cases) {
    const QStringList& arguments = c.arguments;
    const cProcessResult run = RunKelvo(arguments, CommandLineRunOptions());
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 2) << Describe(arguments, run);
    EXPECT_EQ(ProgramErrors(run), "") << Describe(arguments, run);
    const QList<QByteArray> lines = run.standardOutput.split('\n');
    // Banner, syntax, 17 rows for the 33 options, and nothing after the last line feed.
    ASSERT_EQ(lines.size(), 20) << Describe(arguments, run);
    EXPECT_TRUE(lines[0].startsWith("KELVO Version 9.6.2")) << lines[0].constData();
    EXPECT_EQ(lines[1], QByteArray("Syntax: kelvo [options] [filename [layer...]]"));
    const auto entry = [](char letter, const char* hint, const char* help) {
      return QByteArray(" -") + letter + QByteArray(hint).leftJustified(3, ' ') + "  " + QByteArray(help).leftJustified(30, ' ');
    };
    EXPECT_EQ(lines[2], " " + entry('A', "xxx", "Assembly variant") + entry('f', "+", "Fill pads"));
    EXPECT_EQ(lines[7], " " + entry('N', c.noPromptsHint, "No command line prompts") + entry('o', "xxx", "Output filename"));
    EXPECT_EQ(lines[18], " " + entry('e', "-", "Emulate apertures"));
    EXPECT_EQ(lines[19], QByteArray());
  }
}

TEST(CommandLineProcess, RejectedCommandLinesExitWithTwo)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const auto writeFile = [&](const char* name, const QByteArray& content) {
    QFile file(work.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  };
  writeFile("range.args", "-N\n-v-1\n");
  writeFile("self.args", "-q @self.args");
  writeFile("quote.args", "-C \"unclosed");

  const struct {
    QStringList arguments;
    QString environment;
    const char* err;
  } cases[] = {
    { { "-Z" }, QString(), "Unknown option: -Z\n" },
    { { "-NqZ" }, QString(), "Unknown option: -Z\n" },
    { { "-" }, QString(), "Missing option character\n" },
    { { "-h0.5" }, QString(), "Parameter for option -h must be >= 1000.0mil\n" },
    { { "-v-1" }, QString(), "Parameter for option -v must be >= 0\n" },
    { { "-P0=1" }, QString(), "Index for option -P must be in the range 1...255\ninvalid parameter for option -P: 0=1\n" },
    { { "-P16=256" }, QString(), "Parameter for option -P must be in the range 0...255\n" },
    { { "-hnan" }, QString(), "invalid parameter for option -h: nan\n" },
    { { "-x1e12" }, QString(), "invalid parameter for option -x: 1e12\n" },
    { { "-S" }, QString(), "Missing parameter for option -S\n" },
    { { "-Sno-such.scr" }, QString(), "Can't open 'no-such.scr'\n" },
    { { "@range.args" }, QString(), "Parameter for option -v must be >= 0\n" },
    { { "@self.args" }, QString(), "Can't recursively open argument file 'self.args'\n" },
    { { "@quote.args" }, QString(), "Missing closing '\"'\n" },
    { { "@missing.args" }, QString(), "Can't open argument file 'missing.args'\n" },
    { {}, "-Z", "Unknown option: -Z\n" },
    { { "-N" }, "-q @range.args", "Parameter for option -v must be >= 0\n" },
    { { "-a" }, QString(), "" },
  };
  for (const auto& c : cases) {
    cProcessOptions options = CommandLineRunOptions(work.path());
    if (!c.environment.isNull())
      options.environment.insert(QStringLiteral("KELVO"), c.environment);
    const cProcessResult run = RunKelvo(c.arguments, options);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << Describe(c.arguments, run);
    EXPECT_EQ(run.exitCode, 2) << Describe(c.arguments, run);
    EXPECT_EQ(ProgramErrors(run), c.err) << Describe(c.arguments, run);
    EXPECT_EQ(run.standardOutput, QByteArray()) << Describe(c.arguments, run);
  }
}

TEST(CommandLineProcess, AcceptedCommandLinesRunNormally)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  QFile file(work.filePath(QStringLiteral("flags.args")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("-Nq \"-E+0.05\"\n-P16=2\n");
  file.close();
  const struct {
    QStringList arguments;
    QString environment;
  } cases[] = {
    { { "-Nq", "-c-", "-h25.4mm", "-s0" }, QString() },
    { { "@flags.args" }, QString() },
    { { "-N-" }, "-N @flags.args" },
  };
  for (const auto& c : cases) {
    cProcessOptions options = CommandLineRunOptions(work.path());
    if (!c.environment.isNull())
      options.environment.insert(QStringLiteral("KELVO"), c.environment);
    const cProcessResult run = RunKelvo(c.arguments, options);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << Describe(c.arguments, run);
    EXPECT_FALSE(run.crashed) << Describe(c.arguments, run);
    EXPECT_EQ(run.exitCode, 0) << Describe(c.arguments, run);
    EXPECT_EQ(ProgramErrors(run), "") << Describe(c.arguments, run);
  }
}

// The user's parameter file of the test home.
QString UserSettingsFile(const QTemporaryDir& home)
{
  return home.path() + QStringLiteral("/data/Kelvo/settings/9.6.2/kelvorc");
}

QByteArray ReadWholeFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CommandLineProcess, StartCommandKeepsTheSettingsFromBeingSaved)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  cProcessOptions options = CommandLineRunOptions();
  options.home = home.path();

  // An ordinary run writes the settings, the drill symbol defaults among them.
  const cProcessResult first = RunKelvo({}, options);
  ASSERT_EQ(first.exitCode, 0) << first.standardError.constData();
  const QString settings = UserSettingsFile(home);
  const QByteArray written = ReadWholeFile(settings);
  EXPECT_TRUE(written.contains("\nOption.Drill.Symbol.Nr.4 = \"4000\"\n")) << written.constData();
  EXPECT_TRUE(written.contains("\nOption.Drill.Symbol.Diameter = \"20320\"\n")) << written.constData();

  // A file with a project folder and a changed symbol, as a user might leave it.
  const QByteArray userFile = "Project.Dir = \"/projects/amp\"\nOption.Drill.Symbol.Nr.4 = \"4100\"\n";
  {
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(userFile);
  }
  // With -C the run clears the project folder but saves nothing: the file stays as it was.
  for (const QStringList& arguments : { QStringList{ "-C", "grid mm" }, QStringList{ "-C", "" } }) {
    const cProcessResult run = RunKelvo(arguments, options);
    EXPECT_EQ(run.exitCode, 0) << Describe(arguments, run);
    EXPECT_EQ(ReadWholeFile(settings), userFile) << Describe(arguments, run);
  }
  // Without it the settings are saved again, the project folder kept.
  const cProcessResult last = RunKelvo({}, options);
  EXPECT_EQ(last.exitCode, 0) << last.standardError.constData();
  const QByteArray saved = ReadWholeFile(settings);
  EXPECT_TRUE(saved.contains("\nProject.Dir = \"/projects/amp\"\n")) << saved.constData();
  EXPECT_TRUE(saved.contains("\nOption.Drill.Symbol.Nr.4 = \"4100\"\n")) << saved.constData();
}

} // namespace

// The command line of the built program: usage, rejected options and their exit code,
// the options variable, response files, and what a -C command does to the settings.
#include "file_contents.h"
#include "process_runner.h"

#include <QDir>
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

// Standard error without the toolkit's notes about the test machine's environment and
// its offscreen windows, and without the windows the test switch lists as it closes them.
std::string ProgramErrors(const cProcessResult& run)
{
  std::string errors;
  for (const QByteArray& line : run.standardError.split('\n'))
    if (!line.startsWith("QStandardPaths: ") && !line.startsWith("This plugin does not support ") &&
        !line.startsWith("visible window: ") && !line.isEmpty())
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

// Rejected command lines end the run with exit code 2 and the parser's message;
// accepted ones run normally.
TEST(CommandLineProcess, ExitCodesAndMessagesOfCommandLines)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const auto writeFile = [&](const char* name, const QByteArray& content) {
    EXPECT_TRUE(WriteFileBytes(work.filePath(QString::fromLatin1(name)), content)) << name;
  };
  writeFile("range.args", "-N\n-v-1\n");
  writeFile("self.args", "-q @self.args");
  writeFile("quote.args", "-C \"unclosed");
  writeFile("flags.args", "-Nq \"-E+0.05\"\n-P16=2\n");

  const struct {
    QStringList arguments;
    QString environment;
    int exitCode;
    const char* err;
  } cases[] = {
    { { "-Z" }, QString(), 2, "Unknown option: -Z\n" },
    { { "-NqZ" }, QString(), 2, "Unknown option: -Z\n" },
    { { "-" }, QString(), 2, "Missing option character\n" },
    { { "-h0.5" }, QString(), 2, "Parameter for option -h must be >= 1000.0mil\n" },
    { { "-v-1" }, QString(), 2, "Parameter for option -v must be >= 0\n" },
    { { "-P0=1" }, QString(), 2, "Index for option -P must be in the range 1...255\ninvalid parameter for option -P: 0=1\n" },
    { { "-P16=256" }, QString(), 2, "Parameter for option -P must be in the range 0...255\n" },
    { { "-hnan" }, QString(), 2, "invalid parameter for option -h: nan\n" },
    { { "-x1e12" }, QString(), 2, "invalid parameter for option -x: 1e12\n" },
    { { "-S" }, QString(), 2, "Missing parameter for option -S\n" },
    { { "-Sno-such.scr" }, QString(), 2, "Can't open 'no-such.scr'\n" },
    { { "@range.args" }, QString(), 2, "Parameter for option -v must be >= 0\n" },
    { { "@self.args" }, QString(), 2, "Can't recursively open argument file 'self.args'\n" },
    { { "@quote.args" }, QString(), 2, "Missing closing '\"'\n" },
    { { "@missing.args" }, QString(), 2, "Can't open argument file 'missing.args'\n" },
    { { "-X", "@/dev/zero" }, QString(), 2, "Argument too long (more than 32767 characters)\n" },
    { {}, "-Z", 2, "Unknown option: -Z\n" },
    { { "-N" }, "-q @range.args", 2, "Parameter for option -v must be >= 0\n" },
    { { "-a" }, QString(), 2, "" },
    { { "-Nq", "-c-", "-h25.4mm", "-s0" }, QString(), 0, "" },
    { { "@flags.args" }, QString(), 0, "" },
    { { "-N-" }, "-N @flags.args", 0, "" },
  };
  for (const auto& c : cases) {
    cProcessOptions options = CommandLineRunOptions(work.path());
    if (!c.environment.isNull())
      options.environment.insert(QStringLiteral("KELVO"), c.environment);
    const cProcessResult run = RunKelvo(c.arguments, options);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << Describe(c.arguments, run);
    EXPECT_FALSE(run.crashed) << Describe(c.arguments, run);
    EXPECT_EQ(run.exitCode, c.exitCode) << Describe(c.arguments, run);
    EXPECT_EQ(ProgramErrors(run), c.err) << Describe(c.arguments, run);
    EXPECT_EQ(run.standardOutput, QByteArray()) << Describe(c.arguments, run);
  }
}

// The user's parameter file of the test home.
QString UserSettingsFile(const QTemporaryDir& home)
{
  return home.path() + QStringLiteral("/data/Kelvo/settings/9.6.2/kelvorc");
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
  const QByteArray written = ReadFileBytes(settings);
  EXPECT_TRUE(written.contains("\nOption.Drill.Symbol.Nr.4 = \"4000\"\n")) << written.constData();
  EXPECT_TRUE(written.contains("\nOption.Drill.Symbol.Diameter = \"20320\"\n")) << written.constData();

  // A file with a project folder and a changed symbol, as a user might leave it. The
  // control panel keeps only a folder that is a project.
  const QString project = home.path() + QStringLiteral("/projects/amp");
  ASSERT_TRUE(QDir().mkpath(project));
  ASSERT_TRUE(WriteFileBytes(project + QStringLiteral("/kelvo.epf"), "[Kelvo]\nVersion=\"09 06 02\"\n"));
  const QByteArray userFile =
      "Project.Dir = \"" + project.toUtf8() + "\"\nOption.Drill.Symbol.Nr.4 = \"4100\"\n";
  ASSERT_TRUE(WriteFileBytes(settings, userFile));
  // With -C the run clears the project folder but saves nothing: the file stays as it was.
  // Without a drawing to run the command in, the run ends there, the command not run.
  for (const QStringList& arguments : { QStringList{ "-C", "grid mm" }, QStringList{ "-C", "" } }) {
    const cProcessResult run = RunKelvo(arguments, options);
    EXPECT_EQ(run.exitCode, 1) << Describe(arguments, run);
    EXPECT_TRUE(run.standardError.contains("No drawing is open to run the command in")) << Describe(arguments, run);
    EXPECT_EQ(ReadFileBytes(settings), userFile) << Describe(arguments, run);
  }
  // Without it the settings are saved again, the project folder kept.
  const cProcessResult last = RunKelvo({}, options);
  EXPECT_EQ(last.exitCode, 0) << last.standardError.constData();
  const QByteArray saved = ReadFileBytes(settings);
  EXPECT_TRUE(saved.contains("\nProject.Dir = \"" + project.toUtf8() + "\"\n")) << saved.constData();
  EXPECT_TRUE(saved.contains("\nOption.Drill.Symbol.Nr.4 = \"4100\"\n")) << saved.constData();
}

// On a machine without a desktop (no display, no platform named) a -C run runs its
// command and ends, the usage and a command line's error end as they do elsewhere: the
// window system does not end them before the command line is read. A window run there
// ends at once, saying why.
TEST(CommandLineProcess, StartCommandRunsWithoutADisplay)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  cProcessOptions options = CommandLineRunOptions(home.path());
  options.home = home.path();
  // The test switch that closes windows would end the run before its command.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KELVO_TEST_CLOSE_WINDOWS_MS"})
    options.environment.insert(QLatin1String(name), QString());
  const QString board = home.path() + QStringLiteral("/lone.brd");
  const QStringList arguments{"-C", "GRID MM; LAYER 20; WIRE 0 (0 0) (30 0) (30 20) (0 20) (0 0); WRITE; QUIT", board};
  const cProcessResult run = RunKelvo(arguments, options);
  EXPECT_FALSE(run.crashed) << Describe(arguments, run);
  EXPECT_EQ(run.exitCode, 0) << Describe(arguments, run);
  // Nor does it fill standard error with the offscreen platform's notes on every window.
  EXPECT_FALSE(run.standardError.contains("This plugin does not support")) << Describe(arguments, run);
  const QByteArray written = ReadFileBytes(board);
  EXPECT_TRUE(written.contains("<wire x1=\"0\" y1=\"0\" x2=\"30\" y2=\"0\"")) << written.constData();

  const cProcessResult usage = RunKelvo({"-?"}, options);
  EXPECT_EQ(usage.exitCode, 2) << Describe({"-?"}, usage);
  EXPECT_TRUE(usage.standardOutput.contains("Syntax: kelvo [options]") ||
              usage.standardError.contains("Syntax: kelvo [options]"))
      << Describe({"-?"}, usage);
  const cProcessResult wrong = RunKelvo({"-Z"}, options);
  EXPECT_EQ(wrong.exitCode, 2) << Describe({"-Z"}, wrong);

  options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QStringLiteral("0"));
  const cProcessResult window = RunKelvo({board}, options);
  EXPECT_FALSE(window.crashed) << Describe({board}, window);
  EXPECT_EQ(window.exitCode, 1) << Describe({board}, window);
  EXPECT_TRUE(window.standardError.contains("No display to show the windows on")) << Describe({board}, window);
  EXPECT_FALSE(window.standardError.contains("visible window:")) << Describe({board}, window);
}

} // namespace

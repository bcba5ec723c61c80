// Generated designs that grow with a count, made from the test data's schematic and
// board, and a kelvo -C run measured as a whole (elapsed and CPU seconds, peak resident
// memory): the growth of everyday commands is read off runs of a count and its double.
#pragma once

#include "file_contents.h"
#include "process_runner.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace design_growth {

inline QByteArray TestData(const char* name)
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name));
}

// Replaces what lies between the opening and closing tag (tags kept).
inline QByteArray ReplaceBetween(QByteArray text, const QByteArray& open, const QByteArray& close,
                                 const QByteArray& inner)
{
  const int from = text.indexOf(open);
  const int to = from < 0 ? -1 : text.indexOf(close, from);
  if (from < 0 || to < 0)
    return QByteArray();
  return text.replace(from + open.size(), to - from - open.size(), "\n" + inner);
}

inline QByteArray Mm(double value)
{
  return QByteArray::number(value, 'f', 4);
}

// A schematic of `parts` resistors R1, R2, ... of the test schematic's library on one
// sheet, 100 to a row; in each row a net joins a part's pin 2 to the next part's pin 1.
inline QByteArray SchematicOfParts(int parts)
{
  QByteArray partList, instances, nets;
  for (int i = 0; i < parts; ++i) {
    const QByteArray name = "R" + QByteArray::number(i + 1);
    partList += "<part name=\"" + name + "\" library=\"fix\" deviceset=\"R\" device=\"0805\" value=\"10k\"/>\n";
    const double x = 15.24 * (i % 100), y = 10.16 * (i / 100);
    instances += "<instance part=\"" + name + "\" gate=\"G$1\" x=\"" + Mm(x) + "\" y=\"" + Mm(y) + "\"/>\n";
    if (i % 100 == 99 || i + 1 == parts)
      continue;
    const QByteArray next = "R" + QByteArray::number(i + 2);
    nets += "<net name=\"N$" + QByteArray::number(i + 1) + "\" class=\"0\">\n<segment>\n<pinref part=\"" + name +
            "\" gate=\"G$1\" pin=\"2\"/>\n<pinref part=\"" + next + "\" gate=\"G$1\" pin=\"1\"/>\n<wire x1=\"" +
            Mm(x + 5.08) + "\" y1=\"" + Mm(y) + "\" x2=\"" + Mm(x + 15.24 - 5.08) + "\" y2=\"" + Mm(y) +
            "\" width=\"0.1524\" layer=\"91\"/>\n</segment>\n</net>\n";
  }
  QByteArray text = TestData("design.sch");
  text = ReplaceBetween(text, "<parts>", "</parts>", partList);
  text = ReplaceBetween(text, "<instances>", "</instances>", instances);
  text = ReplaceBetween(text, "<busses>", "</busses>", QByteArray());
  text = ReplaceBetween(text, "<nets>", "</nets>", nets);
  return text;
}

// The outline of the test board as a rectangle of the given size.
inline QByteArray BoardOutline(double width, double height)
{
  QByteArray outline;
  const double x[] = {0, width, width, 0}, y[] = {0, 0, height, height};
  for (int i = 0; i < 4; ++i)
    outline += "<wire x1=\"" + Mm(x[i]) + "\" y1=\"" + Mm(y[i]) + "\" x2=\"" + Mm(x[(i + 1) % 4]) + "\" y2=\"" +
               Mm(y[(i + 1) % 4]) + "\" width=\"0\" layer=\"20\"/>\n";
  return outline;
}

// A board of `units` R0805 elements of the test board's library, 100 to a row, each
// with a signal of two tracks joined by a via; every `pourEvery`th signal (0: none)
// also has a 4 x 4 mm pour on the bottom layer beside its element.
inline QByteArray BoardOfUnits(int units, int pourEvery = 0)
{
  QByteArray elements, signalList;
  for (int i = 0; i < units; ++i) {
    const QByteArray name = "R" + QByteArray::number(i + 1);
    const double x = 3 + 6.0 * (i % 100), y = 4 + 6.0 * (i / 100);
    elements += "<element name=\"" + name + "\" library=\"fix\" package=\"R0805\" value=\"10k\" x=\"" + Mm(x) +
                "\" y=\"" + Mm(y) + "\" smashed=\"yes\"/>\n";
    signalList += "<signal name=\"S" + QByteArray::number(i + 1) + "\">\n<contactref element=\"" + name +
                  "\" pad=\"1\"/>\n<wire x1=\"" + Mm(x - 0.95) + "\" y1=\"" + Mm(y) + "\" x2=\"" + Mm(x - 0.95) +
                  "\" y2=\"" + Mm(y - 2) + "\" width=\"0.254\" layer=\"1\"/>\n<via x=\"" + Mm(x - 0.95) + "\" y=\"" +
                  Mm(y - 2) + "\" extent=\"1-16\" drill=\"0.6\"/>\n<wire x1=\"" + Mm(x - 0.95) + "\" y1=\"" +
                  Mm(y - 2) + "\" x2=\"" + Mm(x + 2) + "\" y2=\"" + Mm(y - 2) + "\" width=\"0.254\" layer=\"16\"/>\n";
    if (pourEvery > 0 && i % pourEvery == 0) {
      signalList += "<polygon width=\"0.254\" layer=\"16\">\n";
      for (const auto& corner : {std::make_pair(-2.5, -2.5), std::make_pair(1.5, -2.5), std::make_pair(1.5, 1.5),
                                 std::make_pair(-2.5, 1.5)})
        signalList += "<vertex x=\"" + Mm(x + corner.first) + "\" y=\"" + Mm(y + corner.second) + "\"/>\n";
      signalList += "</polygon>\n";
    }
    signalList += "</signal>\n";
  }
  QByteArray text = TestData("design.brd");
  const int rows = (units + 99) / 100;
  text = ReplaceBetween(text, "<plain>", "</plain>", BoardOutline(603, 6.0 * rows + 4));
  text = ReplaceBetween(text, "<elements>", "</elements>", elements);
  text = ReplaceBetween(text, "<signals>", "</signals>", signalList);
  return text;
}

// The test board with a signal LONG of rows of 100 (or rowLength) wires of 1 mm, each
// rising or falling 0.5 mm, joined end to end: row r runs at y = -r mm, every other one
// back. A coordinate holds up to 2,000 mm: above 200,000 wires the rows must be longer.
inline QByteArray ZigzagBoard(int wires, int rowLength = 100)
{
  QByteArray signal = "<signal name=\"LONG\">\n";
  double lastX = 0, lastY = 0;
  for (int i = 0; i < wires; ++i) {
    const int row = i / rowLength, k = i % rowLength;
    const bool back = row % 2 == 1;
    const double x1 = back ? rowLength - k : k, x2 = back ? x1 - 1 : x1 + 1;
    const double base = -1.0 * row;
    const double y1 = base + (k % 2 ? 0.5 : 0), y2 = base + (k % 2 ? 0 : 0.5);
    if (k == 0 && i > 0)
      signal += "<wire x1=\"" + Mm(lastX) + "\" y1=\"" + Mm(lastY) + "\" x2=\"" + Mm(x1) + "\" y2=\"" + Mm(y1) +
                "\" width=\"0.2\" layer=\"1\"/>\n";
    signal += "<wire x1=\"" + Mm(x1) + "\" y1=\"" + Mm(y1) + "\" x2=\"" + Mm(x2) + "\" y2=\"" + Mm(y2) +
              "\" width=\"0.2\" layer=\"1\"/>\n";
    lastX = x2;
    lastY = y2;
  }
  signal += "</signal>\n";
  QByteArray text = TestData("design.brd");
  const int at = text.indexOf("</signals>");
  return at < 0 ? QByteArray() : text.insert(at, signal);
}

struct tRunFigures {
  bool ended = false;
  int exitCode = -1;
  double seconds = 0;
  double cpuSeconds = 0;
  double peakMb = 0;
  QByteArray output;
};

// The program measured: this build's, or the one KELVO_GROWTH_BINARY names, so that
// another build (the one before a change) is measured by the same rows.
inline QString MeasuredBinary()
{
  const QByteArray other = qgetenv("KELVO_GROWTH_BINARY");
  return other.isEmpty() ? KelvoBinary() : QString::fromLocal8Bit(other);
}

// Runs kelvo with the arguments in the folder, under a private home there, its
// output (both channels) kept; a run that takes longer than the limit is killed.
inline tRunFigures RunMeasured(const QStringList& arguments, const QString& folder, int limitSeconds = 600)
{
  tRunFigures figures;
  const QString home = folder + QStringLiteral("/home");
  for (const char* sub : {"", "/config", "/data", "/cache", "/runtime", "/tmp"})
    QDir().mkpath(home + QLatin1String(sub));
  const std::string outputPath = (folder + QStringLiteral("/run-output.txt")).toStdString();
  std::vector<std::string> args{MeasuredBinary().toStdString()};
  for (const QString& argument : arguments)
    args.push_back(argument.toStdString());
  const std::string dir = folder.toStdString(), homeText = home.toStdString();
  QElapsedTimer timer;
  timer.start();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0)
      _exit(127);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0)
      _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    setenv("HOME", homeText.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (homeText + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (homeText + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (homeText + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (homeText + "/runtime").c_str(), 1);
    setenv("TMPDIR", (homeText + "/tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("KELVO_TEST_CLOSE_WINDOWS_MS");
    unsetenv("DISPLAY");
    alarm(unsigned(limitSeconds));
    std::vector<char*> argv;
    for (std::string& argument : args)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (child < 0)
    return figures;
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  figures.seconds = timer.nsecsElapsed() / 1e9;
  figures.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  figures.peakMb = usage.ru_maxrss / 1024.0;
  figures.ended = WIFEXITED(status);
  figures.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  QFile output(QString::fromStdString(outputPath));
  if (output.open(QIODevice::ReadOnly))
    figures.output = output.readAll();
  return figures;
}

} // namespace design_growth

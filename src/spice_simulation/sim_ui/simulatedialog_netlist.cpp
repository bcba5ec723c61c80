// The final netlist: the exported SPICE netlist copied line by line into the deck that
// ngspice runs, with the options line, the temperature, a control block that writes
// the ASCII raw file in place of the print line of the analysis, and bridges for the
// digital probes of a transient run.
#include "spice_simulation/sim_ui/simulatedialog.h"

#include "commands/d_simulate.h"
#include "print/expnet.h"
#include "kelvoassert.h"
#include "model/o_simparams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextDocument>

namespace FinalNetlist {

const char* const SimulationMarker = "* --------- simulation ---------";
const char* const ModelsMarker = "* --------- models ---------";
const char* const BridgePlaceholder = "{DTOAB__KELVO__MODEL__INSERT}";

// The work files are in the local 8-bit encoding, as the exporter writes them.
bool ReadText(const QString& path, QString& text)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return false;
  text = QString::fromLocal8Bit(file.readAll());
  return true;
}

// The lines of a text without their ends; a last line end starts no further line.
QStringList SplitLines(const QString& text)
{
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
  return lines;
}

bool HasWhiteSpace(const QString& text)
{
  for (QChar c : text)
    if (c.isSpace())
      return true;
  return false;
}

// The file name at the end of a model path; only it is tested, since a blank in a
// folder name does not matter to the simulator.
bool FileNameHasSpaces(const QString& path)
{
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  return slash >= 0 && HasWhiteSpace(path.mid(slash + 1));
}

// ngspice takes a line as a control line when, after leading blanks, it starts with the
// keyword in any case.
bool StartsControlKeyword(const QString& line, const char* keyword)
{
  int start = 0;
  while (start < line.size() && (line[start] == QLatin1Char(' ') || line[start] == QLatin1Char('\t')))
    ++start;
  return line.midRef(start).startsWith(QLatin1String(keyword), Qt::CaseInsensitive);
}

// Every "open" up to and including the next ")" is removed; an opening without ")"
// after it ends the pass.
QString RemoveEntries(QString text, const QString& open, Qt::CaseSensitivity cs)
{
  for (int at = text.indexOf(open, 0, cs); at >= 0; at = text.indexOf(open, at, cs)) {
    const int close = text.indexOf(QLatin1Char(')'), at + open.size());
    if (close < 0)
      break;
    text.remove(at, close - at + 1);
  }
  return text;
}

// " VP(net)" in any case becomes " CPH(V(net)) ": the continuous phase of the node.
QString PhaseToContinuousPhase(QString text)
{
  const QString open = QStringLiteral(" VP(");
  for (int at = text.indexOf(open, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(open, at, Qt::CaseInsensitive)) {
    const int close = text.indexOf(QLatin1Char(')'), at + open.size());
    if (close < 0)
      break;
    const QString net = text.mid(at + open.size(), close - at - open.size());
    const QString replacement = QStringLiteral(" CPH(V(") + net + QStringLiteral(")) ");
    text.replace(at, close - at + 1, replacement);
    at += replacement.size();
  }
  return text;
}

// Whole-line matches, ignoring case.
QRegularExpression LinePattern(const QString& pattern)
{
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern), QRegularExpression::CaseInsensitiveOption);
}

int FindLine(const QStringList& lines, const QString& pattern)
{
  const QRegularExpression expression = LinePattern(pattern);
  for (int i = 0; i < lines.size(); ++i)
    if (expression.match(lines[i]).hasMatch())
      return i;
  return -1;
}

QStringList Words(const QString& line)
{
  return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

int FindDigitalWord(const QStringList& words)
{
  return FindLine(words, QStringLiteral("^DIG\\(.*"));
}

// ngspice reads a model line in lower case, quoted file names too, so a digital source's
// data file whose path has capitals is not found where file names are case-sensitive.
// Such a file is copied beside the deck under a lower-case name, which the deck then
// names relative to the drawing's folder, ngspice's working directory.
struct tSourceCopies {
  QString folder;
  QString prefix;
  int count;
};

QString LowerCaseSourceFiles(const QString& line, tSourceCopies& copies)
{
  static const QRegularExpression file(QStringLiteral("(input_file\\s*=\\s*\")([^\"]*)(\")"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString result = line;
  int offset = 0;
  for (QRegularExpressionMatchIterator it = file.globalMatch(line); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    const QString path = match.captured(2);
    if (path == path.toLower())
      continue;
    const QString copy = copies.prefix + QString::number(++copies.count) + QStringLiteral(".txt");
    const QString target = QDir(copies.folder).filePath(copy);
    QFile::remove(target);
    if (!QFile::copy(path, target))
      continue;
    result.replace(match.capturedStart(2) + offset, path.size(), copy);
    offset += copy.size() - path.size();
  }
  return result;
}

} // namespace FinalNetlist

QString cSimulateDialog::DigitalSourceCopyPrefix() const
{
  return QFileInfo(GetFinalNetlistPath()).fileName().toLower().section(QLatin1Char('.'), 0, -3) +
         QStringLiteral(".dsource");
}

void cSimulateDialog::BuildFinalNetlist()
{
  using namespace FinalNetlist;
  tSimulationParameters& settings = SimulationParameters;
  if (!netlistEdited && BuildAnalysisStatement(analysisLineMode)) {
    ClearBridgeNameMap();
    netlistReady = false;
    modelPathHasSpaces = false;
    bool initialConditions = false;
    QFile output(GetFinalNetlistPath());
    QString exported;
    const bool opened = output.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    if (opened && ReadText(GetNetlistPath(), exported)) {
      const QString rawName = QFileInfo(GetRawPath()).fileName();
      const QString& type = settings.SimulationType;
      QString deck;
      const auto write = [&deck](const QString& line) { deck += line + QLatin1Char('\n'); };
      bool inControlBlock = false;
      tSourceCopies copies{QFileInfo(GetFinalNetlistPath()).absolutePath(), DigitalSourceCopyPrefix(), 0};
      for (const QString& line : SplitLines(exported)) {
        // A control block that a design attribute or a library model brought along would
        // run its commands (shell commands among them) in the simulator: it is blanked
        // line for line, so only the blocks written here reach the deck.
        // One left open ends at the exporter's next section, which is the writer's own.
        if (inControlBlock && line.startsWith(QLatin1String("* --------- ")))
          inControlBlock = false;
        if (inControlBlock || StartsControlKeyword(line, ".control")) {
          inControlBlock = !StartsControlKeyword(line, ".endc");
          write(QString());
          continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('*'))) {
          write(line);
          if (line.contains(QLatin1String("--------- simulation ---------"))) {
            analysisCommand = settings.AnalysisStatement;
            if (type == QLatin1String("TRAN") && initialConditions)
              analysisCommand += QStringLiteral(" UIC ");
            if (type == QLatin1String("OP"))
              deck += QStringLiteral(".control\nset filetype=ascii\nOP\nwrite ") + rawName +
                      QStringLiteral("\n.endc\n");
          } else if (line.contains(QLatin1String("--------- .OPTIONS ---------"), Qt::CaseInsensitive)) {
            const auto value = [&settings](const char* key) {
              const QString* setting = settings.FindSolverSetting(QLatin1String(key));
              return setting ? *setting : QString();
            };
            // A value that is no single word could end the options line and start a line
            // of its own, which ngspice would run: such a pair is left out, as is an empty
            // one, and the simulator takes its own default for it.
            QString options = QStringLiteral(".OPTIONS ");
            const auto pair = [&options, &value](const char* key) {
              const QString text = value(key);
              if (IsSpiceValueWord(text))
                options += QString::fromLatin1(key).toUpper() + QLatin1Char('=') + text + QLatin1Char(' ');
            };
            for (const char* key : {"abstol", "gmin", "pivrel", "itl1", "itl2", "pivtol", "reltol", "vntol"})
              pair(key);
            if (value("rshunt") == QLatin1String("ON"))
              options += QStringLiteral("RSHUNT=10e9 ");
            for (const char* key : {"chgtol", "itl4", "method", "srcsteps", "trtol"})
              pair(key);
            write(options + QStringLiteral("NODE\n"));
          } else if (line.startsWith(QLatin1String("* model file: Base: "))) {
            const QString rest = line.mid(int(qstrlen("* model file: Base: ")));
            const int comma = rest.indexOf(QLatin1Char(','));
            if (comma >= 0 && FileNameHasSpaces(rest.left(comma).trimmed()))
              modelPathHasSpaces = true;
          } else if (line.startsWith(QLatin1String("* model file: "))) {
            if (FileNameHasSpaces(line.mid(int(qstrlen("* model file: "))).trimmed()))
              modelPathHasSpaces = true;
          }
          continue;
        }
        QString written;
        if (line.startsWith(QLatin1String(".print "), Qt::CaseInsensitive)) {
          const bool current = (type == QLatin1String("AC") && line.startsWith(QLatin1String(".print AC "))) ||
                               (type == QLatin1String("DC") && line.startsWith(QLatin1String(".print DC "))) ||
                               (type == QLatin1String("TRAN") && line.startsWith(QLatin1String(".print TRAN ")));
          if (current) {
            QString print = line;
            if (type == QLatin1String("AC"))
              print = PhaseToContinuousPhase(print);
            else
              print = RemoveEntries(print, QStringLiteral("Vp("), Qt::CaseSensitive);
            if (type != QLatin1String("TRAN"))
              print = RemoveEntries(print, QStringLiteral("DIG("), Qt::CaseInsensitive);
            const int first = print.indexOf(QLatin1Char(' '));
            const int second = first >= 0 ? print.indexOf(QLatin1Char(' '), first + 1) : -1;
            printVariables = second >= 0 ? print.mid(second + 1).trimmed() : QString();
            if (analysisCommand.startsWith(QLatin1Char('.')))
              analysisCommand.remove(0, 1);
            written = QStringLiteral(".control\nset filetype=ascii\n") + analysisCommand + QStringLiteral("\nwrite ") +
                      rawName + QLatin1Char(' ') + printVariables + QStringLiteral("\n.endc\n");
          }
        } else if (line.startsWith(QLatin1String(".TEMP="), Qt::CaseInsensitive)) {
          written = QStringLiteral(".TEMP=") + QString::number(double(settings.Temperature), 'f', 1) +
                    QLatin1Char('\n');
        } else {
          written = LowerCaseSourceFiles(line, copies);
        }
        write(written);
        if (written.contains(QLatin1String("IC=")))
          initialConditions = true;
      }
      output.write(deck.toLocal8Bit());
      output.close();
      QString final;
      ReadText(GetFinalNetlistPath(), final);
      InsertDigitalBridges(GetFinalNetlistPath(), final);
      // Setting the text starts a new document, which would drop an earlier title.
      form.netlistTextEdit->setPlainText(final);
      form.netlistTextEdit->setDocumentTitle(QStringLiteral("Netlist"));
      netlistReady = !modelPathHasSpaces;
    }
  }
  runAnalysisType = settings.SimulationType;
}

bool cSimulateDialog::SaveModifiedNetlist()
{
  const QString path = GetFinalNetlistPath();
  {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
      const QString text = form.netlistTextEdit->toPlainText();
      if (!text.isEmpty())
        file.write(text.toLocal8Bit());
    }
  }
  netlistEdited = true;
  QString stored;
  FinalNetlist::ReadText(path, stored);
  return CheckSpiceNetlist(stored, true);
}

void cSimulateDialog::InsertDigitalBridges(const QString& path, QString& text)
{
  using namespace FinalNetlist;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    return;
  const QString writePattern = QStringLiteral("^write[\\s]+[\\w.]+.*");
  QStringList lines = text.split(QLatin1Char('\n'));
  const int writeLine = FindLine(lines, writePattern);
  const int tranLine = FindLine(lines, QStringLiteral("^TRAN[\\s]+.*"));
  if (writeLine >= 0 && tranLine >= 0) {
    bool inserted = false;
    // The numbers n of the lines "X_D<n> ..." (any case), found once: the lines that
    // this pass adds are the only new ones.
    QSet<int> instances;
    const QRegularExpression instance = LinePattern(QStringLiteral("^X_D([1-9][0-9]*)[\\s]{1}.*"));
    for (const QString& line : lines) {
      const QRegularExpressionMatch match = instance.match(line);
      if (match.hasMatch())
        instances.insert(match.captured(1).toInt());
    }
    QStringList words = Words(lines[writeLine]);
    for (int found = FindDigitalWord(words); found >= 0; found = FindDigitalWord(words)) {
      const QString word = words[found];
      const QString net = word.mid(4, word.size() - 5);
      const int marker = text.indexOf(QLatin1String(ModelsMarker));
      if (marker < 0)
        break;
      int number = 1;
      while (instances.contains(number))
        ++number;
      instances.insert(number);
      const QString node = QStringLiteral("DIG_") + net;
      text.insert(marker, QStringLiteral("X_D%1 ").arg(number) + net + QLatin1Char(' ') + node + QLatin1Char(' ') +
                              QLatin1String(BridgePlaceholder) + QLatin1Char('\n'));
      inserted = true;
      SimulationResults.DigitalBridgeNodes.insert(net.toLower(), node.toLower());
      lines = text.split(QLatin1Char('\n'));
      const QString from = QStringLiteral(" DIG(") + net + QLatin1Char(')');
      const QString to = QStringLiteral(" V(") + node + QLatin1Char(')');
      bool replaced = false;
      for (QString& line : lines) {
        if (line.contains(from)) {
          line.replace(from, to);
          replaced = true;
        }
      }
      text = lines.join(QLatin1Char('\n'));
      // An entry written in another case than the replacement's would be found again
      // and again.
      if (!replaced)
        break;
      const int again = FindLine(lines, writePattern);
      words = again >= 0 ? Words(lines[again]) : QStringList();
    }
    if (inserted) {
      int number = 1;
      while (text.contains(QStringLiteral(".SUBCKT DTOAB%1 D A").arg(number)))
        ++number;
      const QString name = QStringLiteral("DTOAB%1").arg(number);
      const int marker = text.indexOf(QLatin1String(SimulationMarker));
      if (marker >= 0)
        text.insert(marker, QStringLiteral("**********************\n* Velmonte KELVO - SPICE Model File\n"
                                           "**********************\n.SUBCKT ") +
                                name +
                                QStringLiteral(" D A\nabridge [D] [A] dac_buff\n .model dac_buff "
                                               "dac_bridge(out_low = 0.3 out_high = 2.5)\n.ENDS ") +
                                name + QStringLiteral("\n\n"));
      text.replace(QLatin1String(BridgePlaceholder), name);
    }
  }
  file.write(text.toLocal8Bit());
  file.close();
}

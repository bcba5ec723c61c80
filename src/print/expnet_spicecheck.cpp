// The check of a SPICE netlist before it goes to the simulator.
#include "print/expnet.h"

#include "kelvoassert.h"
#include "messages.h"
#include "spice_simulation/spiceelements.h"

#include <QRegExp>

// CheckSpiceNetlist reads these two flags only with fullChecks: when neither is set, it refuses
// the netlist before looking at its text. One of the two is enough to pass.
bool SpiceGroundSeen = false;
bool SpiceDigitalModelSeen = false;

namespace SpiceCheck {

// Lines starting with these (in any case) are commands, comments or continuations, not
// elements; ".END" also covers ".ENDS" and ".ENDC".
const char* const DotCommands[] = {"+",      "*",     ".SUBCKT", ".ENDS", ".MODEL", ".NODESET",
                                   ".IC",    ".OP",   ".PRINT",  ".TEMP", ".DC",    ".AC",
                                   ".TRAN",  ".END",  ".SAVE",   ".PARAM", ".CONTROL", ".ENDC"};

// Compares prefixes only, so a longer word that starts like a command counts as one too; the
// caller then skips the element check for that line.
bool IsDotLine(const QString& line)
{
  for (const char* prefix : DotCommands)
    if (line.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
      return true;
  return false;
}

QStringList SpiceWords(const QString& text)
{
  return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Whether a form of the element table accepts the line; the subcircuits that X lines
// call are collected on the way.
bool CheckElementLine(const QString& line, QStringList& calledSubcircuits)
{
  QString elementName;
  const QStringList parts = SpiceWords(line);
  const int blank = line.indexOf(QLatin1Char(' '));
  const QString afterName = blank < 0 ? line : line.mid(blank - 1);
  for (auto entry = SpiceElementSyntaxTable.cbegin(); entry != SpiceElementSyntaxTable.cend(); ++entry) {
    if (!line.startsWith(entry.key(), Qt::CaseInsensitive))
      continue;
    // The subcircuit's name is the last word without an equals sign, since parameters may follow
    // it: "X1 in out AMP GAIN=2" gives AMP. This relies on the caller having closed up the blanks
    // around the equals signs.
    if (entry.key() == QLatin1String("X")) {
      QString called;
      for (const QString& part : parts)
        if (!part.contains(QLatin1Char('=')))
          called = part;
      called = called.trimmed();
      if (!called.isEmpty())
        calledSubcircuits << called;
    }
    // The line needs the element's name plus the form's minFields words; a form asking for 3 is
    // tried from 4 words on. The first pattern that matches accepts the line.
    for (const tSpiceElementSyntax& form : entry.value()) {
      if (parts.size() < form.minFields + 1)
        continue;
      QRegExp pattern = form.pattern;
      if (pattern.indexIn(afterName) >= 0)
        return true;
    }
    // Set only when some table key fits the start of the line, so an empty name below means that
    // no element type was recognised, and the message quotes the whole line instead.
    elementName = parts.value(0).trimmed();
  }
  if (!elementName.isEmpty())
    ShowError(TR("Part %1 cannot be simulated, check value and connections!").arg(elementName));
  else
    ShowError(TR("Invalid line in netlist: '%1'").arg(line));
  return false;
}

} // namespace SpiceCheck

bool CheckSpiceNetlist(const QString& netlist, bool fullChecks)
{
  using namespace SpiceCheck;
  if (fullChecks && !SpiceGroundSeen && !SpiceDigitalModelSeen) {
    ShowError(TR("No ground node in netlist."));
    return false;
  }
  // Each replacement is a single pass: four blanks become two, not one.
  QString text = netlist;
  // A continuation is joined to its line first, so that the element check sees all the words of
  // the element.
  text.replace(QLatin1String("\n+"), QLatin1String(" "));
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  text.replace(QLatin1String(" ="), QLatin1String("="));
  text.replace(QLatin1String("= "), QLatin1String("="));
  text.replace(QLatin1String("  "), QLatin1String(" "));
  if (fullChecks && !text.contains(QLatin1String("\n.END\n"), Qt::CaseInsensitive)) {
    ShowError(TR(".END line missing in netlist"));
    return false;
  }
  const QStringList lines = text.split(QLatin1Char('\n'));
  if (lines.size() < 3) {
    ShowError(TR("Netlist does not contain enough information to simulate.  If this was entered manually, check "
                 "that the netlist is correct, or consider re-generating a new netlist from the configuration tab."));
    return false;
  }
  bool inControl = false;
  QString cleaned;
  QStringList calledSubcircuits;
  // The first line of a SPICE netlist is its title, so the check starts with the second.
  for (int i = 1; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty())
      continue;
    const bool dotLine = IsDotLine(line);
    if (line.startsWith(QLatin1String(".CONTROL"), Qt::CaseInsensitive))
      inControl = true;
    else if (line.startsWith(QLatin1String(".ENDC"), Qt::CaseInsensitive))
      inControl = false;
    // Commands inside a .CONTROL block need no leading dot, so inControl keeps them away from the
    // element check.
    if (!dotLine && !inControl && !CheckElementLine(line, calledSubcircuits))
      return false;
    // Comment lines are left out, so a .SUBCKT or .ENDS in a comment cannot upset the nesting
    // count below.
    if (!line.startsWith(QLatin1Char('*')))
      cleaned += line + QLatin1Char('\n');
  }
  bool result = true;
  QString flat = cleaned;
  flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
  flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
  flat.replace(QLatin1Char('\t'), QLatin1Char(' '));
  flat.replace(QLatin1String("  "), QLatin1String(" "));
  const QStringList words = SpiceWords(flat);
  if (words.isEmpty())
    return true;
  int depth = 0;
  bool belowZero = false;
  for (const QString& word : words) {
    if (word.contains(QLatin1String(".SUBCKT"), Qt::CaseInsensitive))
      ++depth;
    if (word.contains(QLatin1String(".ENDS"), Qt::CaseInsensitive))
      --depth;
    // Needed beside the final depth: .ENDS followed by .SUBCKT runs 0, -1, 0 and would look
    // balanced at the end.
    belowZero = belowZero || depth < 0;
  }
  if (belowZero || depth != 0) {
    ShowError(TR("Invalid SUBCKT stack in netlist [%1 %2].")
                  .arg(belowZero ? QStringLiteral("N") : QString(), QString::number(depth)));
    result = false;
  }
  for (const QString& name : calledSubcircuits)
    if (!cleaned.contains(QStringLiteral(".SUBCKT ") + name, Qt::CaseInsensitive)) {
      ShowError(TR("Missing SUBCKT: '%1'").arg(name));
      result = false;
      break;
    }
  return result;
}

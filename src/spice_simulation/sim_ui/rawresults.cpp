/*
 * Reads a raw file's text line by line and publishes its series in the shared SimulationResults.
 * ParseRawFile takes the counts from fixed header lines, collects the variable names, then deals
 * the values out to them in turn. The names are rewritten on the way in, and their prefixes later
 * decide whether a series becomes the x axis, a branch current or a node voltage.
 */
#include "spice_simulation/sim_ui/rawresults.h"

#include "spice_simulation/sim_ui/simulatedialog.h"

#include "model/o_simparams.h"

#include <QLatin1String>
#include <QVector>

#include <cmath>

namespace RawResultsDetail {

// The count after a header label such as "No. Variables: "; false when it is no integer.
bool ReadHeaderCount(const QString& line, const QString& label, int& count)
{
  // "No. Variables: 3" leaves "3"; a line without the label has to be a bare integer to pass.
  QString rest = line.trimmed();
  if (rest.startsWith(label, Qt::CaseInsensitive))
    rest = rest.mid(label.size());
  bool ok = false;
  count = rest.trimmed().toInt(&ok, 10);
  return ok;
}

// Only the first variable can become the x axis: "time" of type time is stored as "x-axis:time".
// In an operating point a voltage "out" becomes "v(out)".
QString StoredVariableName(QString name, const QString& type, int position, bool operatingPoint)
{
  if (position == 0) {
    if (type.contains(QLatin1String("time"), Qt::CaseInsensitive) ||
        type.contains(QLatin1String("frequency"), Qt::CaseInsensitive))
      name = QStringLiteral("x-axis:") + name;
    else if (type.contains(QLatin1String("voltage"), Qt::CaseInsensitive) &&
             name.contains(QLatin1String("v-sweep"), Qt::CaseInsensitive))
      name = QStringLiteral("x-axis:v-sweep");
  }
  // Older simulators list operating-point node voltages by the bare node name; ngspice
  // already writes "v(node)", which must not be wrapped a second time.
  if (operatingPoint && type == QLatin1String("voltage") && !name.startsWith(QLatin1String("x-axis:")) &&
      !(name.startsWith(QLatin1String("v("), Qt::CaseInsensitive) && name.endsWith(QLatin1Char(')'))))
    name = QStringLiteral("v(") + name + QLatin1Char(')');
  // A current probe on a source's current: i(i(v1)) is the source's own i(v1).
  if (name.startsWith(QLatin1String("i(i("), Qt::CaseInsensitive) && name.endsWith(QLatin1String("))")))
    name = name.mid(2, name.size() - 3);
  return name.toLower();
}

// Unreadable text counts as 0 rather than failing, so the series still gets a value for this
// point.
float ReadFloatOrZero(const QString& text)
{
  bool ok = false;
  const float value = text.trimmed().toFloat(&ok);
  return ok ? value : 0.0f;
}

}  // namespace RawResultsDetail

void SetPlotTypeFromName(const QString& plotName)
{
  static const struct {
    const char* name;
    const char* type;
  } plotTypes[] = {{"DC transfer characteristic", "DC"},
                   {"AC Analysis", "AC"},
                   {"Transient Analysis", "TRAN"},
                   {"Operating Point", "OP"}};
  // The name is searched for anywhere in the line, so the label before it need not be removed.
  for (const auto& entry : plotTypes)
    if (plotName.contains(QLatin1String(entry.name), Qt::CaseInsensitive)) {
      SimulationResults.PlotType = QLatin1String(entry.type);
      return;
    }
}

// Both series and names are appended to and should arrive empty: values find their variable by
// position in names, so older entries would shift the match.
bool ParseRawFile(cSimulateDialog* dialog, tRawSeries& series, QStringList& names, const QString& text)
{
  using namespace RawResultsDetail;
  // Blank lines are dropped first, so the fixed indexes below count only lines with content.
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (lines.size() < 7)
    return false;
  const QString plotName = lines[2].trimmed();
  const QString flags = lines[3].trimmed();
  int variableCount = 0;
  int pointCount = 0;
  // A count below 1 is refused because position, compared after its increment, would never equal
  // it and wrap.
  if (!ReadHeaderCount(lines[4], QStringLiteral("No. Variables: "), variableCount) ||
      !ReadHeaderCount(lines[5], QStringLiteral("No. Points: "), pointCount) || variableCount < 1)
    return false;
  // The type is needed before the variables, since it decides how voltages are named. It stays set
  // even if a later line fails.
  SetPlotTypeFromName(plotName);
  const bool operatingPoint = SimulationResults.PlotType == QLatin1String("OP");
  const bool real = flags.contains(QLatin1String("real"), Qt::CaseInsensitive);
  const bool complex = flags.contains(QLatin1String("complex"), Qt::CaseInsensitive);

  // Header skips lines until a marker. A complete variable list returns to it to wait for
  // "Values:", while Values lasts to the end of the text.
  enum { Header, Variables, Values } state = Header;
  int position = 0;
  for (int i = 6; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (state == Header) {
      if (line.startsWith(QLatin1String("Variables:"), Qt::CaseInsensitive)) {
        state = Variables;
        position = 0;
      } else if (line.startsWith(QLatin1String("Values:"), Qt::CaseInsensitive)) {
        state = Values;
        position = 0;
      }
      continue;
    }
    const QStringList parts = line.trimmed().split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    if (state == Variables) {
      if (parts.size() < 3)
        return false;
      // A line splits at its tabs into index, name and type.
      names << StoredVariableName(parts[1].trimmed(), parts[2].trimmed(), position, operatingPoint);
      if (++position == variableCount) {
        position = 0;
        state = Header;
      }
      continue;
    }
    // The first line of a point may carry the point's index before the value. With two variables,
    // "0", tab, "1.5" gives 1.5 to the first name, and the next line, a lone "3.3", goes to the
    // second.
    QString valueText;
    if (position == 0 && parts.size() == 2)
      valueText = parts[1];
    else if (parts.size() == 1)
      valueText = parts[0];
    else
      return false;
    // A value with no variable listed for its position (the values before the list, or
    // a list shorter than the count) cannot be placed.
    if (position >= names.size())
      return false;
    float value = 0.0f;
    if (real) {
      value = ReadFloatOrZero(valueText);
    } else if (complex) {
      // A complex value is a pair such as "3.0,4.0", stored as its magnitude, 5.
      const QStringList reIm = valueText.split(QLatin1Char(','), Qt::SkipEmptyParts);
      if (reIm.size() != 2)
        return false;
      const float re = ReadFloatOrZero(reIm[0]);
      const float im = ReadFloatOrZero(reIm[1]);
      // ngspice writes a phase as a complex number with no imaginary part.
      if (im == 0.0f && names[position].startsWith(QLatin1String("cph("), Qt::CaseInsensitive))
        value = re;
      else
        value = std::sqrt(re * re + im * im);
    } else {
      return false;
    }
    series[names[position]].push_back(value);
    // Wrapping to 0 starts the next point at the first variable.
    if (++position == variableCount)
      position = 0;
  }

  // The old results are cleared only here, after the last return that reports a failure.
  ClearSimulationResults();
  for (auto it = series.cbegin(); it != series.cend(); ++it) {
    const QVector<float> values(it.value().begin(), it.value().end());
    if (it.key().contains(QLatin1String("x-axis"))) {
      SimulationResults.XAxis = values;
      continue;
    }
    // Any name without the "i(" prefix is filed as a node voltage, whatever type the file gave it.
    if (it.key().startsWith(QLatin1String("i("), Qt::CaseInsensitive))
      SimulationResults.BranchCurrents.insert(it.key(), values);
    else
      SimulationResults.NodeVoltages.insert(it.key(), values);
  }
  // The schematic shows the first sample until another one is picked on the plot.
  if (dialog) {
    dialog->LabelNetVoltages(SimulationResults.NodeVoltages, 0);
    dialog->LabelPartCurrents(SimulationResults.BranchCurrents, 0);
  }
  return true;
}

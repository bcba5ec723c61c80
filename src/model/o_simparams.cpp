/*
 * Holds the one shared set of simulation parameters and results, and decides whether the
 * parameters may go into an ngspice deck. Validation reads each text field through a small parser,
 * checks the point count first, then the fields of the chosen analysis type, and last the raw
 * texts for characters that could break out of a deck line. It also changes state: a transient run
 * without a TMAX gets one computed from the other fields. Results are emptied by two separate
 * functions, so a caller wanting a clean slate needs both.
 */
#include "model/o_simparams.h"

#include "commands/d_simulate.h"
#include "kelvoassert.h"
#include "messages.h"

// Entry i names SolverSettings[i], so the order here must agree with the indices used elsewhere,
// such as NumPoints and MaxLimit.
const char* const tSimulationParameters::SolverSettingKeys[SolverSettingCount] = {
    "abstol", "gmin",   "pivrel", "itl1",   "itl2",     "pivtol", "reltol",    "vntol",
    "rshunt", "chgtol", "itl4",   "method", "srcsteps", "trtol",  "numpoints", "max limit"};

tSimulationParameters SimulationParameters;
tSimulationResults SimulationResults;

// The match is exact and case-sensitive. The pointer leads into the array itself, so writing
// through it changes the setting; an unknown key gives null.
QString* tSimulationParameters::FindSolverSetting(const QString& key)
{
  for (int i = 0; i < SolverSettingCount; ++i)
    if (key == QLatin1String(SolverSettingKeys[i]))
      return &SolverSettings[i];
  return nullptr;
}

// Accepts "1e-12", "gear" and ".5", but refuses "1 k", ".include" and a lone ".".
bool IsSpiceValueWord(const QString& text)
{
  if (text.isEmpty())
    return false;
  for (QChar c : text)
    if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('+') && c != QLatin1Char('-') &&
        c != QLatin1Char('_'))
      return false;
  // ".include" and its kin begin with a point and a letter; ".5" is a number.
  return text[0] != QLatin1Char('.') || (text.size() > 1 && text[1].isDigit());
}

// Looser than IsSpiceValueWord: other punctuation passes, because only blanks, control characters,
// quotes and semicolons are refused.
bool IsSpiceElementName(const QString& text)
{
  if (text.isEmpty())
    return false;
  for (QChar c : text)
    if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
        c == QLatin1Char(';'))
      return false;
  return true;
}

namespace SimulationCheck {

struct tValue {
  QString plain;
  bool isInteger = false;
  int integer = 0;
  bool isNumber = false;
  float number = 0.0f;
};

// The integer and float readings are independent: "1.5" is a number but no integer. A failed
// reading leaves 0, which the range checks then see.
tValue Read(const QString& text)
{
  tValue value;
  value.plain = NormalizeSpiceValue(text);
  value.integer = value.plain.toInt(&value.isInteger, 10);
  value.number = value.plain.toFloat(&value.isNumber);
  if (!value.isInteger)
    value.integer = 0;
  if (!value.isNumber)
    value.number = 0.0f;
  return value;
}

} // namespace SimulationCheck

// Most checks run only while valid still holds, but the test for empty analysis fields runs
// regardless, so one call can report a point count error and a missing field together.
bool ValidateSimulationParameters(bool showMessages)
{
  using SimulationCheck::Read;
  using SimulationCheck::tValue;
  tSimulationParameters& p = SimulationParameters;
  bool valid = true;
  const auto fail = [&](const QString& message) {
    valid = false;
    if (showMessages)
      ShowError(message);
  };
  const tValue points = Read(p.SolverSettings[tSimulationParameters::NumPoints]);
  if (!points.plain.isEmpty() && !points.isInteger)
    fail(TR("# Points must be an integer value."));
  // An empty point count gets past the integer test but reads as 0 and is refused here. With a
  // limit of 1000, 1000 points pass and 1001 do not.
  if (valid) {
    const QString& limitText = p.SolverSettings[tSimulationParameters::MaxLimit];
    const tValue limit = Read(limitText);
    if (!limit.plain.isEmpty() && (!limit.isInteger || limit.integer <= 1))
      fail(TR("PointLimit must be an integer value > 1."));
    else if (points.integer < 1 || points.integer > limit.integer)
      fail(TR("The number of points should be between 1 and %1.").arg(limitText));
  }
  const QString& type = p.SimulationType;
  if (type == QLatin1String("DC")) {
    const tValue source = Read(p.DcSource);
    const tValue start = Read(p.DcStartValue);
    const tValue end = Read(p.DcEndValue);
    if (source.plain.isEmpty() || start.plain.isEmpty() || end.plain.isEmpty())
      fail(TR("You must fill in the DC simulation parameters."));
    if (valid && !start.isNumber)
      fail(TR("DC Start value must be a number."));
    // A sweep may run downwards, since only equal ends are refused. The comparison is made in
    // float precision.
    if (valid) {
      if (!end.isNumber)
        fail(TR("DC End value must be a number."));
      else if (end.number == start.number)
        fail(TR("DC End value must not equal DC Start value."));
    }
  } else if (type == QLatin1String("AC")) {
    const tValue start = Read(p.AcStartValue);
    const tValue end = Read(p.AcEndValue);
    if (start.plain.isEmpty() || end.plain.isEmpty())
      fail(TR("You must fill in the AC simulation parameters."));
    if (valid && (!start.isNumber || start.number <= 0.0f))
      fail(TR("AC Start value must be a positive number."));
    // Unlike DC, the range must rise, and zero is refused at both ends.
    if (valid) {
      if (!end.isNumber || end.number <= 0.0f)
        fail(TR("AC End value must be a positive number."));
      else if (start.number >= end.number)
        fail(TR("AC End frequency must be > AC Start frequency."));
    }
  } else if (type == QLatin1String("TRAN")) {
    // Zero is a valid start here, while a stop of zero fails the later comparison with the start.
    const tValue start = Read(p.TranStartValue);
    const tValue stop = Read(p.TranStopValue);
    if (start.plain.isEmpty() || stop.plain.isEmpty())
      fail(TR("You must fill in the transient simulation parameters."));
    if (valid && (!start.isNumber || start.number < 0.0f))
      fail(TR("TRAN Start value must be a positive number."));
    if (valid && (!stop.isNumber || stop.number < 0.0f))
      fail(TR("TRAN Stop value must be a positive number."));
    // The point count is at least 1 by now, so the division is defined. From 0 to 0.01 with 100
    // points, TMAX becomes 0.0001, stored even when showMessages is false.
    if (valid) {
      const tValue tmax = Read(p.TranTmax);
      if (!tmax.plain.isEmpty() && (!tmax.isNumber || tmax.number < 0.0f))
        fail(TR("TMAX value must be a positive number."));
      else if (start.number >= stop.number)
        fail(TR("TRAN Stop time must be > TRAN Start time"));
      else if (p.TranTmax.isEmpty())
        p.TranTmax = QString::number(double((stop.number - start.number) / float(points.integer)), 'g', 6);
    }
  }
  // Each solver setting becomes a value of the deck's options line as it stands: a value
  // that is no single word could end that line and start one of its own, which ngspice
  // would run (a control block with a shell command among them). An empty setting is
  // left out of the deck.
  for (int i = 0; valid && i < tSimulationParameters::SolverSettingCount; ++i) {
    const QString& setting = p.SolverSettings[i];
    if (!setting.isEmpty() && !IsSpiceValueWord(setting))
      fail(TR("The value of %1 must be a single number or word, without blanks, quotes or line breaks.")
               .arg(QString::fromLatin1(tSimulationParameters::SolverSettingKeys[i]).toUpper()));
  }
  // Checked only for DC, where the source name is used; the solver settings above are checked for
  // every type.
  if (valid && type == QLatin1String("DC") && !IsSpiceElementName(p.DcSource))
    fail(TR("The DC source must be the name of a source, without blanks, quotes or line breaks."));
  return valid;
}

// Leaves DigitalBridgeNodes alone, so the bridge names outlive a clearing of the curves.
void ClearSimulationResults()
{
  SimulationResults.NodeVoltages.clear();
  SimulationResults.BranchCurrents.clear();
  SimulationResults.XAxis.clear();
}

void ClearBridgeNameMap()
{
  SimulationResults.DigitalBridgeNodes.clear();
}

// SIMULATION: run simulation. Also the value notation with SI prefixes and the
// analysis statement that the simulation settings and the SPICE deck use.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdSimulate : public cCommand
{
public:
  cCmdSimulate();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
};

// A value with an optional unit (V, A, F, Hz, H, s) and SI prefix (f p n u m K Meg G
// T, any case) as a plain number: "4.7k" gives "4700", "100pF" "1e-10". Units are cut
// first, so "10M" is milli and "10f" is ten farads; text that is no number stays.
QString NormalizeSpiceValue(const QString& text);
// (stop - start) / points of normalized values, in the notation of
// NormalizeSpiceValue; false, with an empty step, when points is no positive integer.
bool SpiceStepSize(const QString& stop, const QString& start, const QString& points, QString& step);
// The analysis statement of the simulation parameters into their AnalysisStatement. Any
// mode but 1 leaves it empty and succeeds; an unknown analysis type or a sweep without a
// usable number of points fails with it empty.
bool BuildAnalysisStatement(int mode);
// kind 1 time, 2 value, 3 frequency: the word the unit selectors show for an exponent
// ("e-3", "" or "e6"); empty when the kind has none for it.
QString ExponentToUnitWord(const QString& exponent, int kind);
// The exponent of any of those words; empty for a word that is none of them.
QString UnitWordToExponent(const QString& word);

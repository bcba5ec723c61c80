// The older design-rules text files: one "key = value" pair a line, lengths with an
// optional unit word, descriptions by language.
#pragma once

#include <QString>

#include <cstdint>

namespace Update60Functions {

struct tDesignRules;

enum : int { UnitMic = 0, UnitMm = 1, UnitMil = 2, UnitInch = 3 };

// Units of 0.1 micrometre per unit word ("mic", "mm", "mil", "inch", any case, or a
// prefix of exactly one of them); an empty unit gives the factor of defaultUnit. -1
// for an unknown unit, 0 for an ambiguous prefix.
double UnitFactor(const QString& unit, int defaultUnit);
// A number with an optional unit word at its end, in 0.1 micrometre; 0x80000000 when
// the text is no length.
std::int32_t ParseRuleLength(const QString& text, int defaultUnit);

// The file at path into rules (which hold what the file does not set): its name
// becomes the rules' name. False, reported, when it cannot be opened or at its first
// line that is no valid pair; rules are then partly filled and must not be applied.
bool ReadDruFile(tDesignRules& rules, const QString& path);

} // namespace Update60Functions

// The editor windows' sections of the project file: what each window showed (its
// file, view, sheet or edited object) and the drawing's parameter lists and settings.
#pragma once

#include <QString>

// Project files of this version and later keep lengths in millimetres; older ones in
// units of 0.1 micrometre.
constexpr int ProjectLengthsInMmVersion = 1330;

// A length of a window section in drawing units, read as the project file of that
// version wrote it. A malformed number, and one whose length leaves 32 bits, reads
// as 0: the project file is outside input.
int ParseLength(const QString& text, int version);
// As the control panel's project file being read says (version 0 without a panel).
int ParseLength(const QString& text);
// A length in drawing units as a section writes it: millimetres with "%g".
QString FormatSectionLength(int length);

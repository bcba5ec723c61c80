// The program's own identity: its version, version texts and numbers, the build
// date, the operating system's name and the one-line banner.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// A version text in parsed form. Each field keeps only the low 8 bits of its number.
struct VersionNumber {
  uint8_t major = 0;
  uint8_t minor = 0;
  uint8_t patch = 0;
};

enum : unsigned {
  KelvoVersionMajor = 9,
  KelvoVersionMinor = 6,
  KelvoVersionPatch = 2,
};

QString GetVersionString();
QString FormatVersion(unsigned major, unsigned minor, unsigned patch);
// Major number in bits 16..23, minor in 8..15, patch in 0..7.
QString FormatPackedVersion(unsigned packed);
VersionNumber ParseVersion(const QString& text);
// The major version that design-file readers compare with: x.50 and later count
// as the next major version.
unsigned GetRoundedMajorVersion(unsigned major, unsigned minor);
const QDateTime& GetBuildDateTime();
QString GetOsName();
// A null or empty name means the program's own name.
QString GetProgramBanner(const QString& programName = QString());

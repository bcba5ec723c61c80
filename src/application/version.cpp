#include "application/version.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>

QString FormatVersion(unsigned major, unsigned minor, unsigned patch)
{
  return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QString GetVersionString()
{
  return FormatVersion(KelvoVersionMajor, KelvoVersionMinor, KelvoVersionPatch);
}

QString FormatPackedVersion(unsigned packed)
{
  return FormatVersion((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
}

VersionNumber ParseVersion(const QString& text)
{
  // Whole-text patterns: no blanks, no signs, no fourth part.
  static const QRegularExpression threeParts(QStringLiteral("^([0-9]+)\\.([0-9]+)\\.([0-9]+)$"));
  static const QRegularExpression twoParts(QStringLiteral("^([0-9]+)\\.([0-9]+)$"));
  const QRegularExpressionMatch match =
      (text.count(QLatin1Char('.')) == 2 ? threeParts : twoParts).match(text);
  VersionNumber version;
  if (!match.hasMatch())
    return version;
  // Only the low byte is kept, and it can be computed digit by digit, so numbers of
  // any length neither overflow nor fail.
  const auto lowByte = [](const QString& digits) {
    unsigned value = 0;
    for (const QChar c : digits)
      value = (value * 10 + unsigned(c.unicode() - '0')) & 0xFF;
    return uint8_t(value);
  };
  version.major = lowByte(match.captured(1));
  version.minor = lowByte(match.captured(2));
  if (match.lastCapturedIndex() >= 3)
    version.patch = lowByte(match.captured(3));
  return version;
}

unsigned GetRoundedMajorVersion(unsigned major, unsigned minor)
{
  return minor >= 50 ? major + 1 : major;
}

const QDateTime& GetBuildDateTime()
{
  // __DATE__ pads a one-digit day with a blank; simplified() folds it away.
  static const QDateTime buildTime = QLocale::c().toDateTime(
      QStringLiteral(__DATE__ " " __TIME__).simplified(), QStringLiteral("MMM d yyyy hh:mm:ss"));
  return buildTime;
}

QString GetOsName()
{
  return QStringLiteral("Linux_") + QSysInfo::kernelVersion();
}

QString GetProgramBanner(const QString& programName)
{
  const QString name = programName.isEmpty() ? QStringLiteral("KELVO") : programName;
  return QStringLiteral("%1 Version %2 Copyright (c) %3 Velmonte GmbH")
      .arg(name, GetVersionString(), QStringLiteral("2026"));
}

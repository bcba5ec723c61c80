/*
 * Builds, takes apart and compares asset URNs by searching for the last "/", ":" or "@" rather
 * than parsing the whole text. The split at the last "/" in GetUrnVersionText and
 * GetUrnWithoutVersion carries the version, edits and matching functions. Malformed input raises
 * no error; the readers answer it with the text itself, an empty text or -1.
 */
#include "urns.h"

#include "kelvoassert.h"

#include <QRegularExpression>

const char* const UrnNamespace = "urn:velm.kelvo";

bool IsUrn(const QString& text)
{
  return text.startsWith(QLatin1String("urn:"), Qt::CaseInsensitive);
}

QString BuildUrn(const QString& type, const QString& assetId, int version)
{
  return QStringLiteral("%1:%2:%3/%4").arg(QLatin1String(UrnNamespace), type, assetId).arg(version);
}

QString GetUrnWithoutVersion(const QString& urn)
{
  const int slash = urn.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? urn : urn.left(slash);
}

QString GetUrnVersionText(const QString& urn)
{
  const int slash = urn.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : urn.mid(slash + 1);
}

int GetUrnVersion(const QString& urn)
{
  QString version = GetUrnVersionText(urn);
  // "5+" and "5ab" both shrink to "5"; a missing version or "v" ends up empty, which toInt
  // refuses, giving -1.
  while (!version.isEmpty() && !version.back().isDigit())
    version.chop(1);
  bool ok = false;
  const int number = version.toInt(&ok, 10);
  return ok ? number : -1;
}

bool UrnHasLocalEdits(const QString& urn)
{
  return GetUrnVersionText(urn).endsWith(QLatin1Char('+'));
}

QString RemoveLocalEditsMark(const QString& urn)
{
  // The version is the tail of the URN, so a mark found there is the last character of the whole
  // text.
  return UrnHasLocalEdits(urn) ? urn.left(urn.length() - 1) : urn;
}

QString SplitAssetIdFromUrn(const QString& urn)
{
  if (!urn.contains(QLatin1Char(':')))
    return QString();
  static const QRegularExpression suffix(QStringLiteral("@.*"));
  QString text = urn;
  // Cutting at "@" takes the version along: "urn:velm.kelvo:symbol:1234@1/5" loses "@1/5", no
  // slash is left, and the id runs to the end: 26 - 21 - 1 = 4 characters.
  text.remove(suffix);
  const int colon = text.lastIndexOf(QLatin1Char(':'));
  const int slash = text.lastIndexOf(QLatin1Char('/'));
  const int end = slash < 0 ? text.length() : slash;
  const int count = end - colon - 1;
  return count > 0 ? text.mid(colon + 1, count) : QString();
}

QString MakeNextUrnVariant(const QString& urn)
{
  const QString version = GetUrnVersionText(urn);
  const QString base = GetUrnWithoutVersion(urn);
  QString result;
  const int at = base.lastIndexOf(QLatin1Char('@'));
  bool ok = false;
  // Without an "@" ok stays false, which selects "@1"; the base "1234@1" gives "1234@2".
  const qlonglong number = at > 0 ? base.mid(at + 1).toLongLong(&ok, 10) : 0;
  if (ok)
    result = base.left(at + 1) + QString::number(number + 1);
  else
    result = base + QLatin1String("@1");
  if (!version.isEmpty())
    result += QLatin1Char('/') + version;
  return result;
}

bool UrnsEqual(const QString& a, const QString& b)
{
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool UrnsMatch(const QString& a, const QString& b, bool compareVersions)
{
  if (!IsUrn(a) || !IsUrn(b))
    return false;
  // With a version on one side only, the bases decide: ".../5" matches the same URN without a
  // version, but not ".../6".
  if (compareVersions && !GetUrnVersionText(a).isEmpty() && !GetUrnVersionText(b).isEmpty())
    return UrnsEqual(a, b);
  return UrnsEqual(GetUrnWithoutVersion(a), GetUrnWithoutVersion(b));
}

QString FormatVersionText(int version, bool edits, bool parenthesised)
{
  if (version == -1)
    return QString();
  QString text;
  if (parenthesised)
    text += QLatin1String(" (Version ");
  text += QString::number(version);
  if (edits)
    text += TR(" + Edits");
  if (parenthesised)
    text += QLatin1Char(')');
  return text;
}

QString FormatAssetVersionText(const QString& urn, bool edits, bool parenthesised)
{
  // The edits text follows the argument, not a "+" in the URN: ".../5+" with edits false gives
  // "5".
  return FormatVersionText(GetUrnVersion(urn), edits, parenthesised);
}

QString MakeLibraryUrn(const QString& id)
{
  return QStringLiteral("urn:velm.kelvo:library:") + id;
}

QString GetLibraryIdFromUrn(const QString& urn)
{
  const QLatin1String prefix("urn:velm.kelvo:library:");
  return urn.startsWith(prefix, Qt::CaseInsensitive) ? urn.mid(prefix.size()) : QString();
}

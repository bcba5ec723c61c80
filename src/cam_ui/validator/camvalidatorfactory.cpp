/*
 * Assembles regular expressions for the CAM text fields and wraps each in a new validator. The
 * shared factory object holds no state, so the result depends only on the arguments. Prefixes and
 * file names take their upper length from MaxLength, while plain names carry their own limit.
 */
#include "cam_ui/validator/camvalidatorfactory.h"

#include <QRegExp>
#include <QRegExpValidator>
#include <QString>

namespace {

const QString& MaxLength()
{
  static const QString length = QStringLiteral("250");
  return length;
}

QRegExpValidator* MakeValidator(QObject* parent, const QString& pattern)
{
  return new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), parent);
}

} // namespace

CamValidatorFactory& CamValidatorFactory::Instance()
{
  static CamValidatorFactory factory;
  return factory;
}

QRegExpValidator* CamValidatorFactory::CreatePrefixValidator(QObject* parent, bool allowEmpty, bool allowPercent,
                                                             bool allowSlash)
{
  // The added characters follow the set's "-" directly, so they close a range with
  // it: with "/" the set admits ")" to "/".
  QString characters = QStringLiteral("a-zA-Z 0-9_()-");
  if (allowPercent)
    characters += QLatin1Char('%');
  if (allowSlash)
    characters += QLatin1Char('/');
  // One arg call fills all three places at once, so inserted text is not searched for place
  // markers. With allowEmpty alone the result is "^[a-zA-Z 0-9_()-]{0,250}$".
  const QString pattern = QStringLiteral("^[%1]{%2,%3}$")
                              .arg(characters, allowEmpty ? QStringLiteral("0") : QStringLiteral("1"), MaxLength());
  return MakeValidator(parent, pattern);
}

QRegExpValidator* CamValidatorFactory::CreateFileNameValidator(QObject* parent, bool allowPercent, bool allowSlash)
{
  QString prefix;
  if (allowPercent && allowSlash)
    prefix = QStringLiteral("^[\\.a-zA-Z 0-9_%/(){0,1}-]{1,");
  else if (allowPercent)
    prefix = QStringLiteral("^[\\.a-zA-Z 0-9_%(){0,1}-]{1,");
  else if (allowSlash)
    prefix = QStringLiteral("^[\\.a-zA-Z 0-9_/(){0,1}-]{1,");
  else
    prefix = QStringLiteral("^[\\.a-zA-Z 0-9_(){0,1}-]{1,");
  // The name part may hold points too, so "board.top.txt" passes with "txt" as extension, while
  // "board.gerber" fails on its six letters.
  return MakeValidator(parent, prefix + MaxLength() + QStringLiteral("}\\.[a-zA-Z0-9]{1,5}$"));
}

QRegExpValidator* CamValidatorFactory::CreateNameValidator(QObject* parent)
{
  static const QString pattern = QStringLiteral("^[a-zA-Z 0-9_()-]{1,512}$");
  return MakeValidator(parent, pattern);
}

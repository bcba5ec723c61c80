/*
 * Gives the tests a temporary folder for program files, a run context bound to a C++ scope, and
 * tokens as readable text. ScanAll() takes tokens from the current run and has DescribeToken() put
 * each into words. The value of a token is held in one global, so it has to be described before
 * the next one is read.
 */
#include "ulp_fixture.h"

#include "UI/textwindow.h"
#include "ulp/ul_scan.h"
#include "ulp/ul_sym.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace UlpTest {

tProgramFolder::tProgramFolder() = default;

tProgramFolder::~tProgramFolder()
{
  for (const QString& path : written) {
    if (QWidget* window = FindTextWindow(path)) {
      // With this attribute set, close() would arrange a deletion as well; switched off, the
      // delete below is the one that happens, and at once. The folder itself goes after this body,
      // when its member is destroyed.
      window->setAttribute(Qt::WA_DeleteOnClose, false);
      window->close();
      delete window;
    }
  }
}

QString tProgramFolder::Path(const QString& name) const
{
  return dir.filePath(name);
}

QString tProgramFolder::Write(const QString& name, const QByteArray& bytes)
{
  const QString path = Path(name);
  // Makes the folders of a name such as "lib/a.inc"; existing ones are no error.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(bytes);
  written << path;
  return path;
}

tRun::tRun(const QStringList& arguments, oDrawing* drawing)
{
  CreateUlpRunContext(scope, arguments, drawing, nullptr);
}

tRun::~tRun()
{
  ReleaseUlpRunContext(scope);
}

QString DescribeToken(int token)
{
  const cUlpTokenValue& v = UlpTokenValue;
  // Tokens without a symbol leave the name empty.
  const QString name = v.symbol ? QString::fromLatin1(v.symbol->name) : QString();
  switch (token) {
  case utIntConst:
    return QStringLiteral("int %1").arg(v.intValue);
  case utRealConst:
    // 17 digits tell any two doubles apart, so 2E-1 reads 0.20000000000000001.
    return QStringLiteral("real %1").arg(v.realValue, 0, 'g', 17);
  case utStringConst:
    return QStringLiteral("string ") + DecodeUlpText(v.text);
  case utNewName:
    return QStringLiteral("new ") + name;
  case utVariableName:
    return QStringLiteral("var ") + name;
  case utFunctionName:
    return QStringLiteral("function ") + name;
  case utMemberName:
    return QStringLiteral("member ") + name;
  case utObjectTypeName:
    return QStringLiteral("type %1").arg(v.intValue);
  case utUsageDirective:
    return QStringLiteral("#usage");
  case utRequireDirective:
    return QStringLiteral("#require");
  default:
    // The text follows the token code, not the spelling in the program: "package" also gives "kw
    // footprint".
    if (token >= kwFirst && token <= kwLast)
      return QStringLiteral("kw ") + GetUlpTokenText(token);
    return GetUlpTokenText(token);
  }
}

QStringList ScanAll(int limit)
{
  QStringList tokens;
  // The limit ends the loop even if the end token does not come.
  for (int k = 0; k < limit; ++k) {
    const int token = UlpScanAction();
    if (token == utEnd)
      break;
    tokens << DescribeToken(token);
  }
  return tokens;
}

} // namespace UlpTest

/*
 * Looks up a command's name by its code and emits the window's RunCommand signal through the
 * meta-object, so the window's class need not be known.
 */
#include "editor/runcommandbycode.h"

#include "commands/commands.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

bool RunCommandByCode(QObject* window, int code)
{
  const QString name = GetCommandName(code);
  if (!window || name.isNull() || window->metaObject()->indexOfSignal("RunCommand(QString)") < 0)
    return false;
  return QMetaObject::invokeMethod(window, "RunCommand", Qt::DirectConnection, Q_ARG(QString, name));
}

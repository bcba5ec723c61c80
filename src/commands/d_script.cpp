/*
 * Turns a script name, typed or picked in the browser, into a reader at the head of the event
 * queue. Both ways meet in one shared string: WordParameter() leaves the resolved path in it, Ok()
 * the file chosen in the dialog, and Finish() reads it. An empty string means that nothing is to
 * run, which is how a cancelled browser reaches Finish().
 */
#include "commands/d_script.h"

#include "commands/scriptreader.h"
#include "dialogs/filedialog.h"
#include "u_ctrl/textbrowser.h"
#include "directories.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "texttools.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>

QString& ChosenScriptName()
{
  static QString name;
  return name;
}

cCmdScript::cCmdScript() = default;

cCommand::eCommandState cCmdScript::WordParameter(const QString& text)
{
  m_word = text;
  ChosenScriptName() = text;
  QString resolved;
  if (!AskFileName(resolved, TR("Script"), QStringLiteral("Directories.Scr"), GetScriptDirectories(16), text,
                   QStringLiteral(".scr"), afMustExist))
    return Error(QString());
  ChosenScriptName() = resolved;
  return csFinished;
}

cCommand::eCommandState cCmdScript::AfterParameters()
{
  cScrSelectDialog browser;
  // The result is not needed: after a cancel done() has emptied the shared name, and Finish() then
  // returns at once.
  browser.Execute(QPoint(-1, -1));
  return csFinished;
}

void cCmdScript::Finish()
{
  const QString name = ChosenScriptName();
  if (name.isEmpty())
    return;
  if (IsScriptRunning(name)) {
    ShowError(TR("Recursive call of '%1'").arg(name));
    // The scripts that called this one stop as well.
    if (queue)
      DropQueuedCommands(*queue);
    return;
  }
  AddRecentFile(QStringLiteral(".scr"), name);
  QString path = MakeAbsolutePath(name, GetScriptDirectories());
  // A path ending in "init" gets ".scr" added, one ending in "INIT.SCR" stays as it is.
  if (GetFileExtension(path).compare(QStringLiteral(".scr"), Qt::CaseInsensitive) != 0)
    path += QStringLiteral(".scr");
  QueueEntryFirst(new cEvent(new cScriptReader(path, GetDrawing())));
}

cScrSelectDialog::cScrSelectDialog()
    : cFileSelectDialog(TR("Script"), QStringLiteral(".scr"), GetScriptDirectories())
{
  Build(TR("Select Script Directory:"), false, TR("Search by script name"));
  GetView()->setHtml(TR("Select a SRC file to view its description.<p>Search by name to filter results.<p>Press "
                        "'OK' to run the script."));
  connect(GetBrowseButton(), &QPushButton::clicked, this, &cScrSelectDialog::Browse);
  SetDialogName(QStringLiteral("Script"), QSize(576, 576));
}

QString cScrSelectDialog::ReadDescription(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  QString description;
  while (!file.atEnd()) {
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
      line.chop(1);
    // The first line without '#' ends the text, so a script that opens with a blank line has no
    // description.
    if (!line.startsWith('#'))
      break;
    description += DecodeMixedUtf8(QString::fromLatin1(line.mid(1)));
  }
  return description;
}

void cScrSelectDialog::Browse()
{
  QString chosen;
  AskFileName(chosen, TR("Select SCR"), QStringLiteral("Directories.Scr"), GetScriptDirectories(),
              QStringLiteral("*.scr"), QStringLiteral(".scr"), afShowDialog);
  SetChosenFile(chosen);
  if (!chosen.isEmpty())
    Ok();
}

void cScrSelectDialog::Ok()
{
  ChosenScriptName() = GetChosenFile();
  accept();
}

void cScrSelectDialog::done(int result)
{
  // accept() comes through here too, so only a rejection may clear the name that Ok() has just
  // stored.
  if (result == QDialog::Rejected)
    ChosenScriptName().clear();
  cFileSelectDialog::done(result);
}

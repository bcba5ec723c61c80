/*
 * Puts the file-lock question in a modal box and maps the pressed button to an eFileLockAnswer
 * value; it does not touch the lock itself, so acting on the answer is left to the caller.
 */
#include "dialogs/filelockbox.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "messages.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

int RunFileLockBox(QWidget* parent, const QString& text, bool offerDelete)
{
  // Where no window is seen nobody can answer: the text goes to the console once and the
  // box's escape answer is taken.
  if (IsUnattendedRun()) {
    WriteOnConsole(TR("File locking") + QLatin1Char('\n') + text);
    return flaIgnore;
  }
  QMessageBox box(QMessageBox::NoIcon, TR("File locking"), text, QMessageBox::NoButton, parent);
  box.setTextInteractionFlags(Qt::TextBrowserInteraction);
  // Two buttons share the accept role, so the answer is found below by comparing button pointers,
  // not roles.
  QPushButton* retry = box.addButton(TR("Retry"), QMessageBox::AcceptRole);
  QPushButton* saveAs = box.addButton(TR("Save as..."), QMessageBox::AcceptRole);
  QPushButton* ignore = box.addButton(TR("Ignore"), QMessageBox::RejectRole);
  QPushButton* remove = offerDelete ? box.addButton(TR("Delete lock"), QMessageBox::DestructiveRole) : nullptr;
  box.setDefaultButton(saveAs);
  box.setEscapeButton(ignore);
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  // No clicked button counts as Ignore too, so the tests below compare against a real button.
  if (!clicked || clicked == ignore)
    return flaIgnore;
  if (clicked == retry)
    return flaRetry;
  if (clicked == saveAs)
    return flaSaveAs;
  if (remove && clicked == remove)
    return flaDeleteLock;
  return flaUnexpected;
}

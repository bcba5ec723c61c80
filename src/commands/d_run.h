// RUN: run a user program on the window's drawing, named with its arguments or picked
// in the browser. What the program hands back through its exit runs right after it.
#pragma once

#include "commands/commands.h"
#include "commands/fileselectdialog.h"

#include <QString>
#include <QStringList>

class cCmdRun : public cCommand
{
public:
  cCmdRun();
  // The program's name, then its arguments, quoted ones without their quotes.
  eCommandState WordParameter(const QString& text) override;
  // Waits for a click when an object was handed over.
  eCommandState AfterParameters() override;
  // The clicked object becomes the only content of the group.
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  // The run.
  void Finish() override;

  const QStringList& GetArguments() const { return m_arguments; }

private:
  QStringList m_arguments;
  oAny* m_picked = nullptr;
};

// The user-program browser.
class cUlpSelectDialog : public cFileSelectDialog
{
  Q_OBJECT
public:
  cUlpSelectDialog();

public slots:
  void FillUlpList(const QString& folder) { FillList(folder); }
  // Asks for a program with the file dialog; a chosen file is taken at once.
  void Browse();

protected:
  // The program's usage text.
  QString ReadDescription(const QString& path) override;
};

// SCRIPT: execute a script file, named on the command line or picked in the script
// browser. The script runs through the window's queue, one command text at a time.
#pragma once

#include "commands/commands.h"
#include "commands/fileselectdialog.h"

#include <QString>

class cCmdScript : public cCommand
{
public:
  cCmdScript();
  // Resolves the script's name; finished when the file exists.
  eCommandState WordParameter(const QString& text) override;
  // No name was given: the browser picks one.
  eCommandState AfterParameters() override;
  // Starts the chosen script ahead of everything queued.
  void Finish() override;

private:
  QString m_word;
};

// The script browser.
class cScrSelectDialog : public cFileSelectDialog
{
  Q_OBJECT
public:
  cScrSelectDialog();

public slots:
  void FillScrList(const QString& folder) { FillList(folder); }
  // Picks a file with the file dialog; a chosen file is taken at once.
  void Browse();
  // The chosen file becomes the script to run.
  void Ok() override;
  void done(int result) override;

protected:
  // The text of the comment lines the script starts with.
  QString ReadDescription(const QString& path) override;
};

// The script that SCRIPT runs: its word, its browser and its finish step share it.
QString& ChosenScriptName();

// AUTO: start the autorouter. Collects the signals to route, loads or saves control
// files, edits the follow-me parameters, or sets up a run in the main setup dialog and
// hands its jobs to the job runner; everything the command changes on the board is one
// undo step.
#pragma once

#include "autorouter/arparams.h"
#include "commands/commands.h"
#include "model/o_multip.h"

#include <QList>
#include <QString>

class cAutoBGAMain;
class cAutoMain;
class oSignal;

class cCmdAuto : public cCommand
{
public:
  cCmdAuto();
  // Closes the undo step when it is still open, takes the routing marks off and deletes
  // the jobs.
  ~cCmdAuto() override;

  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  // A quoted word is never a keyword.
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

  // Adds the signal to the selection, shows it and marks it for the run (or, after "!",
  // takes the mark off).
  void SelectSignal(oSignal* signal);
  // 103 after Yes (the existing jobs are read), 0 after No or without job files, -1 after
  // Cancel.
  int AskContinueExistingJob();

  // The follow-me parameters of the program run, empty at its start.
  static tArPassList& FollowMeParams();

  const QString& GetSelectionText() const { return selectionText; }
  const QString& GetControlFileName() const { return controlFileName; }
  int GetMode() const { return mode; }
  const oContainer& GetSelection() const { return selection; }

private:
  QString BoardPath() const;
  void NameJobFiles();
  void DeleteJobs();

  QString selectionText;
  int mode = 0;
  bool exclude = false;
  int wordCount = 0;
  bool followMe = false;
  bool load = false;
  bool save = false;
  bool inName = false;
  bool bga = false;
  QString controlFileName;
  oContainer selection;
  QList<cAutoMain*> jobs;
  QList<cAutoBGAMain*> bgaJobs;
};

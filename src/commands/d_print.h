// PRINT: print drawing.
#pragma once

#include "commands/commands.h"

#include <QString>

class oDrawing;

class cCmdPrint : public cCommand
{
public:
  cCmdPrint();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  // The values a line may change for one print only.
  struct tSaved {
    double scale = 1;
    int pageLimit = 0;
    bool rotate = false;
    bool upsideDown = false;
    bool mirror = false;
    bool black = false;
    bool solid = false;
    int alignHorizontal = 0;
    int alignVertical = 0;
    int firstSheet = 0;
    int lastSheet = 0;
  };
  void TakeSavedValues();
  void PutBackSavedValues();
  void PutBackSavedRange();
  // FILE with its word (empty: the dialog); false when refused or cancelled.
  bool ChooseOutputFile(const QString& name);
  eCommandState SetSheets(const QString& word);
  eCommandState SetAlignment(const QString& word);
  eCommandState Option(const QString& word);
  // FILE, PRINTER or PAPER that the line ended before its word; false when the file
  // dialog was cancelled.
  bool SettlePending();
  // Prints once; false after the print said why it failed.
  bool Print();

  bool filePending = false;
  bool printerPending = false;
  bool paperPending = false;
  bool sheetsPending = false;
  bool alignPending = false;
  bool confirmed = false;
  bool printed = false;
  int firstSheet = 0;
  int lastSheet = 0;
  tSaved saved;
};

// The name of a print file from what the user typed, for the drawing's file: "%%" a
// percent sign, "%E" the drawing's extension without its point, "%N" its name, "%P"
// its folder; an extension alone names the drawing's file with it. Empty, after the
// error, for an unknown placeholder or an extension of the program's own files.
QString ExpandPrintFileName(const QString& name, const QString& drawingFile);

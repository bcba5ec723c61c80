// CLASS: define net classes.
#pragma once

#include "commands/commands.h"

#include <QString>

class oDrawing;

class cCmdClass : public cCommand
{
public:
  cCmdClass();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

  // The partner drawing takes copies of this drawing's classes, inside the caller's
  // undo step; the current net class stays each drawing's own.
  void CopyNetClassesToPartner();

private:
  // Class n of the drawing takes the values of the copy, with the partner following, in
  // one undo step.
  void StoreClass(const class cNetClass& copy, int number);
  eCommandState TakeValue(const QString& text);

  // 16 while none was given; a negative number empties the class first.
  int classNumber = 16;
  QString name;
  int width = -1;
  int clearance = -1;
  int drill = -1;
  int plainValues = 0;
  int classClearances[16];
};

// The net class dialog of the drawing's window, applied as CLASS applies it, outside
// the window's command queue.
void OpenNetClassDialog(oDrawing* drawing);

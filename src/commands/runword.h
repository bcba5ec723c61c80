// Running a command object directly with one word, as a typed "COMMAND word" would,
// for panels that hand a command what the user chose.
#pragma once

#include <QString>

class cCommand;
class oDrawing;

// Links the command to the drawing's editor window and runs start, the word and finish;
// nothing without a window.
void RunCommandWithWord(cCommand& command, int code, oDrawing* drawing, const QString& word);

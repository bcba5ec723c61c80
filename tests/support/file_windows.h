// Editor windows opened and typed into the way a user does it, for tests that go
// through the control panel.
#pragma once

class QString;
class cEditorWindow;

// Opens the file in an editor window through the control panel, without its partner
// drawing. Any start-up script the window queued is dropped: it would still count as
// running after the window went.
cEditorWindow* OpenFileEditorWindow(const QString& path);

// Types a command line into the window and lets the window run it.
void TypeCommandLine(cEditorWindow* window, const QString& text);

class QStringList;

// Types the line into a schematic (model/data/design.sch, copied) opened the same way,
// ends the command, and gives the texts of the message boxes it showed; empty when the
// schematic did not open.
QStringList MessagesOfLineInSchematic(const QString& line);

// Plain text windows of the control panel: reading and update reports of design
// files and texts opened for inspection, and what the control panel is told about
// files the program writes.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class cControlPanel;
class cFileLocation;

// Flags of the requests to open a file in a window.
enum : unsigned {
  // Shown minimized unless already visible; no partner drawing, and a running command
  // of the target window does not block the request.
  fwBackground = 0x1,
  // Text windows only: the text cannot be edited.
  fwReadOnly = 0x2,
  // An open text window rereads a file changed on disk; the library window takes the
  // file again.
  fwReload = 0x4,
  // The file opens as text whatever its extension.
  fwAsText = 0x10,
};

// True when a graphical control panel is there to show windows; false in console runs.
bool HasControlPanel();

// Opens the text window of that name, or raises the one that is open, showing the text
// (read-only with fwReadOnly). With an empty text and an external text editor configured
// ("Interface.ExternalTextEditor") the file is opened in that editor instead and the
// result is null. The file opens as text whatever its extension.
QWidget* OpenFileWindow(const QString& fileName, int flags, const QString& text, const cFileLocation* location);
// The text step of opening a file: the program's text window (one that shows the path
// is reused; a new text gets a free "untitled" name), or the external text editor when
// one is set and no text is given ("-" runs nothing). Null in a console run and for
// the external editor.
QWidget* OpenTextFile(const QString& path, unsigned flags, int line, const QString& text, bool newDocument);
// Closes the report window of a design file (its name is the path with ".rpt" appended).
void CloseReportWindow(const QString& path);
// The open text window of that name; null when none is open.
QWidget* FindTextWindow(const QString& fileName);
QString GetTextWindowText(const QWidget* window);
bool IsTextWindowReadOnly(const QWidget* window);

// The program wrote the file: the same as the full form with the control panel (when
// there is one), no second path and no flags.
void NotifyFileChanged(const QString& path);
// The one channel to the file tree: for a ".lbr" file the library's table of contents
// is refreshed first, then the listeners hear of the path and the panel (when given)
// emits UpdateTree with the paths and the flags as they came; the flags are the tree's.
void NotifyFileChanged(cControlPanel* panel, const QString& path, const QString& secondPath, bool a, bool b,
                       bool c);
// A file was saved, told before NotifyFileChanged. For a ".lbr" file its entry in the
// table of contents is refreshed and an editor window that shows it updates its
// title; other files are left alone.
void NotifyFileSaved(cControlPanel* panel, const QString& path);

// Who wants to hear of written files (the file tree, the library table of contents).
// kind: 0 a file changed, 1 a library was saved.
using cFileChangeListener = std::function<void(int kind, const QString& path)>;
int AddFileChangeListener(cFileChangeListener listener);
void RemoveFileChangeListener(int id);

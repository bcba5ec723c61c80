// The program's one way of asking for file names: a proposed name is resolved without
// a dialog when it can be, else the platform file dialog opens, and the caller's rules
// (extensions, existence, a different name, overwriting) are enforced until they hold
// or the user gives up. Each kind of file remembers the folder last used.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Request flags.
enum : int {
  afDifferentName = 0x002,   // the chosen name must differ from the proposed one
  afMustExist = 0x008,       // the file must exist
  afShowDialog = 0x010,      // always show the dialog
  afSave = 0x020,            // a save dialog (else an open dialog)
  afNoFolderMemory = 0x040,  // the folder list is the folder to start in
  afCheckExtension = 0x080,  // only the allowed extensions; a bare name gets the first
  afAskOverwrite = 0x100,    // ask before replacing a file: in a save dialog any, else one other than the proposed
  afAlwaysAskOverwrite = 0x200,
  // The caller asks itself before it replaces a file. Without it a save dialog asks
  // about an existing file chosen in it as afAskOverwrite does, whatever else the
  // caller says.
  afOverwriteAskedLater = 0x400,
  afOneFile = 0x800,         // AskFileName sets it
};

// The state of the file dialog for one kind of file (one directory setting): only the
// folder is carried from one request to the next.
struct FileDialogContext {
  QString title;
  QString directory;
  QString filters;   // entries separated by ";;"
  QString fileName;  // the proposed name or pattern
  int flags = 0;     // afSave and afOneFile of the request
  QString settingKey;  // empty for the shared context
  QString settingValueSeen;
  // The filter entry the user left chosen (a hook may set it too): a save name typed
  // without extension takes that filter's extension.
  QString selectedFilter;
  FileDialogContext* next = nullptr;

  // Adds the filter entry of a pattern ("*.brd" gives "Boards (*.brd)"); a pattern
  // whose description is there already joins that entry.
  void AddFilter(const QString& pattern, bool atFront);
  // Shows the platform dialog; the chosen names, none when cancelled.
  QStringList Run();
};

// Owns the contexts of the program. The application creates one at start-up; while
// none exists, asking for a file name ends the program.
class FileDialogContextHandler {
public:
  FileDialogContextHandler();
  ~FileDialogContextHandler();
  FileDialogContextHandler(const FileDialogContextHandler&) = delete;
  FileDialogContextHandler& operator=(const FileDialogContextHandler&) = delete;

  // The context of a directory setting (an empty key: the shared one), created on
  // first use. Its folder starts at the setting's first entry, and does so again once
  // the setting's value changed.
  static FileDialogContext* GetContext(const QString& settingKey, const QString& settingValue);

private:
  FileDialogContext* first = nullptr;
  FileDialogContextHandler* previous;
};

// Asks for files of the kind whose directory setting is settingKey ("Directories.Scr",
// "Project.Dir", ...) with that setting's current folder list. allowedExtensions are
// dotted extensions written together (".sch.brd"). True when names holds a name.
bool AskFileNames(QStringList& names, const QString& title, const QString& settingKey, const QString& folderList,
                  const QString& proposedName, const QString& allowedExtensions, int flags);
// One file; a null name when nothing was chosen.
bool AskFileName(QString& name, const QString& title, const QString& settingKey, const QString& folderList,
                 const QString& proposedName, const QString& allowedExtensions, int flags);

// A file that a command was to write and did not (an overwrite declined, a name
// refused, a file that could not be written): a run without windows says which one it
// left, and its exit code says that it did not do all it was told.
void NoteOutputNotWritten(const QString& name);

// One file of a platform dialog opened at the folder or file given, without the rules
// and folder memory of AskFileName: a null name when cancelled. The filter is one
// dialog filter such as "CAM (*.cam)".
QString AskOneFile(const QString& title, const QString& start, const QString& filter, bool save);
// A folder chosen in the platform's folder dialog (folders only, symbolic links kept as
// written); a null name when cancelled.
QString AskExistingFolder(const QString& title, const QString& start);

// Tests choose in place of the dialog. The simple hook gets the caption, the folder and
// the name or pattern and returns the chosen file, a null text for Cancel; the context
// hook sees the whole request, may answer several files and may choose a filter. An
// installed context hook wins. Installing an empty hook removes it; the previous one is returned.
using cFileDialogHook = std::function<QString(const QString& caption, const QString& folder, const QString& pattern)>;
using cFileDialogContextHook = std::function<QStringList(FileDialogContext& context)>;
cFileDialogHook SetFileDialogHook(cFileDialogHook hook);
cFileDialogContextHook SetFileDialogContextHook(cFileDialogContextHook hook);

/*
 * Asks the user for files and folders and decides which names the caller gets. AskFileNames works
 * out a folder and a name, resolves them directly or through FileDialogContext::Run, and repeats
 * with the dialog until the extension, difference, existence and overwrite checks pass or the user
 * gives up. Contexts belong to the current FileDialogContextHandler and remember a folder per
 * setting key, so a handler must exist before AskFileNames is called. AskOneFile and
 * AskExistingFolder do without that memory. Installed hooks answer in place of the platform
 * dialogs.
 */
#include "dialogs/filedialog.h"

#include "cstools.h"
#include "directories.h"
#include "editor/currentwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QFileInfo>

namespace FileDialogState {
cFileDialogHook& Hook()
{
  // Being local to the function, the object is created on first use, so a hook can be set at any
  // moment of start-up.
  static cFileDialogHook hook;
  return hook;
}

cFileDialogContextHook& ContextHook()
{
  static cFileDialogContextHook hook;
  return hook;
}

FileDialogContextHandler*& Handler()
{
  // Handed out by reference because handlers enter and remove themselves through it.
  static FileDialogContextHandler* handler = nullptr;
  return handler;
}

// Descriptions are translated where the filter is built.
struct cKnownType {
  const char* extension;
  const char* description;
};

// Extensions with the same description end up in one filter entry: AddFilter turns "*.tif" and
// "*.tiff" into "TIFF Files (*.tif *.tiff)".
const cKnownType KnownTypes[] = {
    {".brd", "Boards"},
    {".cam", "CAM Processor Job Files"},
    {".dri", "Drill Station Info Files"},
    {".drl", "Drill Rack Files"},
    {".dru", "Design Rules"},
    {".epf", "Kelvo Project Files"},
    {".gpi", "Photoplotter Info Files"},
    {".lbr", "Libraries"},
    {".net", "Netlist Files"},
    {".sch", "Schematics"},
    {".scr", "Scripts"},
    {".tif", "TIFF Files"},
    {".tiff", "TIFF Files"},
    {".txt", "Text Files"},
    {".ulp", "User Language Programs"},
    {".whl", "Aperture Wheel Files"},
    {".bmp", "Windows Bitmap Files"},
    {".png", "Portable Network Graphics Files"},
    {".pbm", "Portable Bitmap Files"},
    {".pgm", "Portable Grayscale Bitmap Files"},
    {".ppm", "Portable Pixelmap Files"},
    {".xbm", "X Bitmap Files"},
    {".xpm", "X Pixmap Files"},
};

// The filter entry of a pattern.
QString FilterEntry(const QString& pattern)
{
  if (pattern == QLatin1String("*"))
    return TR("All Files (%1)").arg(pattern);
  const QString extension = GetFileExtension(pattern);
  // "*.BRD" gives "Boards (*.BRD)": case is ignored in the search, but the pattern is shown as it
  // came. A pattern of unknown type becomes an entry without a description.
  for (const cKnownType& type : KnownTypes)
    if (extension.compare(QLatin1String(type.extension), Qt::CaseInsensitive) == 0)
      return TR(type.description) + QStringLiteral(" (") + pattern + QLatin1Char(')');
  return pattern;
}

// "Boards" of "Boards (*.brd)"; the whole entry when it has no pattern list.
QString Description(const QString& entry)
{
  // The last " (" is taken, so a description may contain parentheses of its own.
  const int open = entry.lastIndexOf(QStringLiteral(" ("));
  return open >= 0 && entry.endsWith(QLatin1Char(')')) ? entry.left(open) : entry;
}

// The n-th allowed extension is the n-th non-empty part between dots, with its dot.
QStringList SplitExtensions(const QString& extensions)
{
  QStringList list;
  for (const QString& part : extensions.split(QLatin1Char('.'), Qt::SkipEmptyParts))
    list << QLatin1Char('.') + part;
  return list;
}

bool AllowedExtension(const QString& name, const QString& extensions)
{
  return IsSubdomainOf(GetFileExtension(name), extensions);
}

// Errors with Ok and Cancel: true for Ok.
bool AskOkOrCancel(const QString& text)
{
  // Every answer but Ok counts as a refusal.
  return ShowMessage(mkError | mbOk | mbCancel, text) == mbOk;
}

// Yes, No (the default) or Cancel; Escape is Cancel.
int AskOverwrite(const QString& name)
{
  return ShowMessage(mkWarning | mkSecondIsDefault | mbYes | mbNo | mbCancel,
                     TR("File '%1' already exists.\n\nOverwrite?").arg(QDir::toNativeSeparators(name)));
}

QString FirstEntry(const QString& folderList)
{
  return folderList.section(QLatin1Char(';'), 0, 0);
}
}  // namespace FileDialogState

// As for a drawing the run did not save.
void NoteOutputNotWritten(const QString& name)
{
  // With a user present the refusal or cancel was their own choice, so there is nothing to report.
  if (!IsUnattendedRun())
    return;
  WriteOnConsole(TR("%1 not written").arg(QDir::toNativeSeparators(name)));
  NoteUnattendedRunFailure();
}

void FileDialogContext::AddFilter(const QString& pattern, bool atFront)
{
  const QString entry = FileDialogState::FilterEntry(pattern);
  if (filters.isEmpty()) {
    filters = entry;
    return;
  }
  QStringList entries = filters.split(QStringLiteral(";;"));
  // An entry that is already there keeps its place, even when it is asked for at the front. This
  // also lets AskFileNames add its filters again in each round.
  if (entries.contains(entry))
    return;
  const QString description = FileDialogState::Description(entry);
  for (QString& existing : entries) {
    // An entry equal to its own description is a bare pattern without a list in parentheses, so
    // there is nothing to cut out and extend below.
    if (existing == entry || FileDialogState::Description(existing) != description || existing == description)
      continue;
    // For "Boards (*.brd)" the size is 14 and open is 6, so 5 characters from index 8 are taken:
    // "*.brd".
    const int open = existing.lastIndexOf(QStringLiteral(" ("));
    QStringList patterns = existing.mid(open + 2, existing.size() - open - 3).split(QLatin1Char(' '));
    if (!patterns.contains(pattern)) {
      if (atFront)
        patterns.prepend(pattern);
      else
        patterns.append(pattern);
      // existing refers into entries, so the join that follows already has the longer list.
      existing = description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
      filters = entries.join(QStringLiteral(";;"));
    }
    return;
  }
  if (atFront)
    entries.prepend(entry);
  else
    entries.append(entry);
  filters = entries.join(QStringLiteral(";;"));
}

QStringList FileDialogContext::Run()
{
  QString start = directory;
  // A pattern is no name to propose, so it becomes the first filter instead. "*.brd" without other
  // filters gives "Boards (*.brd);;All Files (*)", and the dialog starts in the plain directory.
  if (HasWildcards(fileName)) {
    if (filters.isEmpty())
      AddFilter(QStringLiteral("*"), false);
    AddFilter(fileName, true);
  } else {
    start = MakeAbsolutePath(fileName, directory);
  }
  QStringList chosen;
  // A filter left from an earlier run must not supply the extension for this one's name.
  selectedFilter.clear();
  // The context hook goes before the simple one and sees the whole request; the simple hook gets
  // the title, directory and name only.
  if (FileDialogState::ContextHook()) {
    chosen = FileDialogState::ContextHook()(*this);
  } else if (FileDialogState::Hook()) {
    const QString name = FileDialogState::Hook()(title, directory, fileName);
    if (!name.isEmpty())
      chosen << name;
  } else if (CanShowWindows()) {
    // Without a screen nobody could answer the dialog: that is a cancel.
    QWidget* parent = GetDialogParent();
    if ((flags & afOneFile) && (flags & afSave))
      chosen << QFileDialog::getSaveFileName(parent, title, start, filters, &selectedFilter,
                                             QFileDialog::DontConfirmOverwrite);
    else if (flags & afOneFile)
      chosen << QFileDialog::getOpenFileName(parent, title, start, filters);
    else
      chosen = QFileDialog::getOpenFileNames(parent, title, start, filters);
    // A cancelled single-file dialog returns an empty string, which was added as an entry above.
    // Without this the list would not be empty and the cancel would look like a choice.
    chosen.removeAll(QString());
  }
  // As any save dialog does: a name without extension gets the chosen filter's one,
  // when that filter names exactly one.
  if ((flags & afSave) && chosen.size() == 1 && !chosen.first().isEmpty() &&
      GetFileExtension(GetFileNamePart(chosen.first())).isEmpty()) {
    // "Boards (*.brd)" yields ".brd". "TIFF Files (*.tif *.tiff)" fails at the space and "All
    // Files (*)" at the missing dot, so such filters add nothing.
    static const QRegularExpression single(QStringLiteral("\\(\\*(\\.[^ *?()]+)\\)$"));
    const QRegularExpressionMatch match = single.match(selectedFilter.trimmed());
    if (match.hasMatch())
      chosen.first() += match.captured(1);
  }
  fileName = chosen.isEmpty() ? QString() : chosen.first();
  // A cancel clears the name but keeps the directory, so the next request on this context starts
  // where the last successful one ended.
  if (!fileName.isEmpty())
    directory = GetDirectoryPart(fileName);
  return chosen;
}

QString AskOneFile(const QString& title, const QString& start, const QString& filter, bool save)
{
  // A local context needs no handler and forgets its folder on return. Within the loop it keeps
  // the name and directory of the last choice, so after No the dialog opens there again.
  FileDialogContext context;
  context.title = title;
  // start may be a folder, which then opens without a proposed name, or a file, whose folder opens
  // with the file proposed.
  context.directory = QFileInfo(start).isDir() ? start : GetDirectoryPart(start);
  context.fileName = QFileInfo(start).isDir() ? QString() : start;
  context.filters = filter;
  context.flags = afOneFile | (save ? afSave : 0);
  // The platform dialog is told not to ask, as for every other request: the question
  // is the program's own, and No shows the dialog again.
  for (;;) {
    const QStringList chosen = context.Run();
    if (chosen.isEmpty())
      return QString();
    const QString name = chosen.first();
    // A folder is no file to replace: writing to it fails and says so.
    if (!save || !QFileInfo(name).isFile())
      return name;
    const int answer = FileDialogState::AskOverwrite(name);
    if (answer == mbYes)
      return name;
    // Cancel gives up the whole request; only No goes round again.
    if (answer != mbNo)
      return QString();
  }
}

QString AskExistingFolder(const QString& title, const QString& start)
{
  // Only the simple hook serves folder requests; it is called with an empty file name.
  if (FileDialogState::Hook())
    return FileDialogState::Hook()(title, start, QString());
  if (!CanShowWindows())
    return QString();
  return QFileDialog::getExistingDirectory(GetDialogParent(), title, start,
                                           QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

FileDialogContextHandler::FileDialogContextHandler() : previous(FileDialogState::Handler())
{
  // Handlers stack: the newest is in force until it is destroyed. They must go in reverse order of
  // creation, since each one keeps a pointer to the handler before it.
  FileDialogState::Handler() = this;
}

FileDialogContextHandler::~FileDialogContextHandler()
{
  // The handler owns its contexts, so pointers from GetContext are valid only as long as it lives.
  while (first) {
    FileDialogContext* context = first;
    first = context->next;
    delete context;
  }
  if (FileDialogState::Handler() == this)
    FileDialogState::Handler() = previous;
}

FileDialogContext* FileDialogContextHandler::GetContext(const QString& settingKey, const QString& settingValue)
{
  FileDialogContextHandler* handler = FileDialogState::Handler();
  if (!handler)
    Abort(QStringLiteral("Missing FileDialogContextHandler!"));
  FileDialogContext* context = handler->first;
  while (context && context->settingKey != settingKey)
    context = context->next;
  // The list holds one context per key; a new one starts in the current directory and goes to the
  // front.
  const bool created = !context;
  if (created) {
    context = new FileDialogContext;
    context->settingKey = settingKey;
    context->directory = QDir::currentPath();
    context->next = handler->first;
    handler->first = context;
  }
  // The setting decides the folder only when it is new or has changed since it was last seen;
  // otherwise the folder the user went to stays. With "/a;/b" the first request starts in /a.
  // After a choice in /c the same value keeps /c, while a change to "/d" moves to /d. The empty
  // key, used for requests without folder memory, never takes a setting.
  if (!settingKey.isEmpty() && (created || settingValue != context->settingValueSeen)) {
    context->settingValueSeen = settingValue;
    context->directory = settingValue.isEmpty() ? QDir::currentPath()
                                                : ExpandPathVariables(FileDialogState::FirstEntry(settingValue));
  }
  return context;
}

bool AskFileNames(QStringList& names, const QString& title, const QString& settingKey, const QString& folderList,
                  const QString& proposedName, const QString& allowedExtensions, int flags)
{
  names.clear();
  FileDialogContext* context =
    FileDialogContextHandler::GetContext(flags & afNoFolderMemory ? QString() : settingKey, folderList);
  context->title = title;
  QString folder;
  QString name;
  // Without folder memory, folderList is used as the folder itself and the context's directory is
  // ignored.
  if ((flags & afNoFolderMemory) && !folderList.isEmpty()) {
    folder = folderList;
    name = GetFileNamePart(proposedName);
  } else if (!context->directory.isEmpty()) {
    folder = context->directory;
  } else {
    folder = ExpandPathVariables(FileDialogState::FirstEntry(folderList));
    context->directory = folder;
  }
  // The folder of the dialog is searched too, but last: "/a;/b" with the remembered folder /c
  // becomes "/a;/b;/c".
  QString searchList = folderList;
  if (!IsPathInList(searchList, folder, true))
    searchList = searchList.isEmpty() ? folder : searchList + QLatin1Char(';') + folder;
  if (!proposedName.isEmpty()) {
    // A proposed folder is opened without a name, which leads to "*" and so to the dialog. Here
    // and for a name with a folder part the search list is emptied, because the caller has already
    // said where to look.
    if (FolderExists(ExpandPathVariables(proposedName))) {
      folder = proposedName;
      searchList.clear();
      name.clear();
    } else {
      name = GetFileNamePart(proposedName);
      const QString folderPart = GetDirectoryPart(proposedName);
      if (!folderPart.isEmpty()) {
        folder = folderPart;
        searchList.clear();
      }
    }
  }
  if (name.isEmpty())
    name = QStringLiteral("*");
  const QStringList extensions = FileDialogState::SplitExtensions(allowedExtensions);
  // With ".brd" allowed, "demo.txt" becomes "demo.txt.brd"; the foreign extension is kept, not
  // replaced.
  if (!extensions.isEmpty() && !FileDialogState::AllowedExtension(name, allowedExtensions))
    name += extensions.first();
  // The context is reused by later requests with the same key, whose filters would otherwise pile
  // up.
  context->filters.clear();
  if (HasWildcards(name))
    flags |= afShowDialog;

  // The last existing file the user would not have replaced.
  QString declined;
  // The first round may resolve the name without a dialog. It then sets afShowDialog, so each
  // repeat asks the user, while chosenInDialog still tells how this round's name came about.
  for (;;) {
    // A name chosen in the dialog was chosen by the user over what the dialog showed:
    // an existing file is never replaced unasked, the proposed one included.
    const bool chosenInDialog = (flags & afShowDialog) != 0;
    if (flags & afShowDialog) {
      for (const QString& extension : extensions)
        context->AddFilter(QLatin1Char('*') + extension, false);
      // Run has overwritten both name and directory in the round before, so a repeat starts again
      // from the proposal and not from the rejected choice.
      context->fileName = name;
      if (!folder.isEmpty())
        context->directory = folder;
      context->flags = flags & (afSave | afOneFile);
      // These are the conditions under which Run can get an answer. They tell a user's cancel from
      // a dialog that could not be shown.
      const bool answerable = FileDialogState::ContextHook() || FileDialogState::Hook() || CanShowWindows();
      names = context->Run();
      if (names.isEmpty()) {
        // Nobody could answer the dialog (a folder or a pattern was named): the file
        // that the save was for is not written, and the run says so.
        if (!answerable && (flags & afSave) && declined.isEmpty())
          NoteOutputNotWritten(proposedName.isEmpty() ? folder : MakeAbsolutePath(proposedName, folder));
        break;
      }
    } else {
      QString resolved;
      bool found = true;
      if (!searchList.isEmpty()) {
        // The name is looked for along the list and the path that was found is used; a failed
        // search still yields a path, which a save can use for a new file.
        cPathList search;
        if (search.Set(searchList, name, false)) {
          resolved = search.GetCurrentPath();
        } else {
          found = false;
          resolved = MakeAbsolutePath(name, searchList);
        }
      } else {
        resolved = ExpandPathVariables(folder + QLatin1Char('/') + name);
        found = QFileInfo::exists(resolved);
      }
      // A missing file that had to exist ends the request with an error; no dialog is offered in
      // its place.
      if (!found && (flags & afMustExist)) {
        // The message shows the proposal with its extension when a list was searched, since no
        // single resolved path describes that search.
        const QString shown = searchList.isEmpty() || proposedName.isEmpty()
                                ? resolved
                                : AddFileExtension(proposedName, GetFileExtension(name));
        ShowError(TR("Can't find '%1'").arg(QDir::toNativeSeparators(shown)));
        return false;
      }
      names = QStringList{resolved.trimmed()};
      flags |= afShowDialog;
    }

    // This comes before the existence checks so that they, and the overwrite question, see the
    // name with its added extension. Cancel on one wrong extension drops all names; Ok repeats the
    // dialog after the rest have been looked at.
    if ((flags & afCheckExtension) && !extensions.isEmpty()) {
      bool again = false;
      for (QString& chosen : names) {
        const QString extension = GetFileExtension(chosen);
        if (extension.isEmpty()) {
          chosen += extensions.first();
        } else if (!FileDialogState::AllowedExtension(chosen, allowedExtensions)) {
          if (!FileDialogState::AskOkOrCancel(TR("Extension '%1' is invalid. Please use: %2")
                                                .arg(extension, SpaceSeparateExtensions(allowedExtensions)))) {
            names.clear();
            return false;
          }
          again = true;
        }
      }
      if (again)
        continue;
    }
    // Only the first name is compared with the proposal, as in the checks below.
    if ((flags & afDifferentName) && !proposedName.isEmpty() && ComparePaths(names.first(), proposedName) == 0) {
      names.clear();
      if (FileDialogState::AskOkOrCancel(TR("Please enter a name that is different from the original filename")))
        continue;
      return false;
    }
    // A save dialog never replaces an existing file unasked, also for a caller that says
    // nothing about replacing, unless it asks itself when it writes.
    const bool askOverwrite = (flags & (afAskOverwrite | afAlwaysAskOverwrite)) ||
                              (chosenInDialog && (flags & afSave) && !(flags & (afMustExist | afOverwriteAskedLater)));
    if (!(flags & afMustExist) && !askOverwrite)
      break;
    if (QFileInfo::exists(names.first())) {
      // Reached only with afMustExist, which the existing file satisfies.
      if (!askOverwrite)
        break;
      // Saving a file under its own name needs no question: a proposal taken without the dialog
      // passes even with afAskOverwrite. The same name picked in a save dialog is asked about, and
      // afAlwaysAskOverwrite asks in either case.
      if (!(flags & afAlwaysAskOverwrite) && !((flags & afSave) && chosenInDialog) &&
          ComparePaths(names.first(), proposedName) == 0)
        break;
      const int answer = FileDialogState::AskOverwrite(names.first());
      if (answer == mbYes)
        break;
      // Remembered because a cancel in a later round leaves no name by which to report the file.
      declined = names.first();
      if (answer == mbNo)
        continue;
      names.clear();
      break;
    }
    if (!(flags & afMustExist))
      break;
    // The file has to exist and does not. The names go first so that Cancel returns none; Ok leads
    // to the next round.
    names.clear();
    if (!FileDialogState::AskOkOrCancel(TR("Please enter the name of an existing file")))
      break;
  }
  // After No, another name may still have been accepted, and then nothing is reported. The empty
  // declined in the dialog branch above keeps one request from being noted twice.
  if (names.isEmpty() && !declined.isEmpty())
    NoteOutputNotWritten(declined);
  return !names.isEmpty();
}

bool AskFileName(QString& name, const QString& title, const QString& settingKey, const QString& folderList,
                 const QString& proposedName, const QString& allowedExtensions, int flags)
{
  QStringList names;
  const bool chosen = AskFileNames(names, title, settingKey, folderList, proposedName, allowedExtensions,
                                   flags | afOneFile);
  // A true result guarantees at least one name, so first() is valid here.
  name = chosen ? names.first() : QString();
  return chosen;
}

cFileDialogHook SetFileDialogHook(cFileDialogHook hook)
{
  // The old hook is handed back so that the caller can reinstate it later; setting an empty hook
  // returns to the platform dialog.
  cFileDialogHook previous = std::move(FileDialogState::Hook());
  FileDialogState::Hook() = std::move(hook);
  return previous;
}

cFileDialogContextHook SetFileDialogContextHook(cFileDialogContextHook hook)
{
  // While both kinds are set, this one answers in Run, but AskExistingFolder does not consult it.
  cFileDialogContextHook previous = std::move(FileDialogState::ContextHook());
  FileDialogState::ContextHook() = std::move(hook);
  return previous;
}

/*
 * Copies, moves, deletes, renames and creates files and folders on disk for the items of the
 * control panel's tree. Execute clears what the last run left behind and hands over to Move or
 * Copy; Copy picks CopyLink, CopyFolder or CopyFile, and CopyFolder calls Copy again for its
 * entries. These calls share the overwrite answers and the nested flag, so one answer can hold for
 * a whole run and just the outermost call notifies. A failure travels up as false with a text kept
 * by SetError, which the tree item shows. Tree items check and ask before they touch the disk, and
 * notify late, because a notification can destroy the item that sent it.
 */
#include "UI/ControlPanel/u_panel_fileops.h"

#include "cstools.h"
#include "directories.h"
#include "dialogs/filedialog.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "library/lbrtoc.h"
#include "messages.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "UI/textwindow.h"
#include "application/version.h"
#include "kelvorc.h"
#include "library/u_lbr.h"

#include <QAction>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOperationState {
// Gives the bytes the POSIX calls need. Callers take constData() of the returned temporary within
// the same call expression; a pointer kept beyond that statement would dangle.
QByteArray Native(const QString& path)
{
  return QFile::encodeName(path);
}

// Reads errno at the moment of the call, so it has to run before any cleanup that could overwrite
// the value.
QString ErrnoText()
{
  return QString::fromLocal8Bit(std::strerror(errno));
}

QString Join(const QString& folder, const QString& name)
{
  // The root folder already ends in a slash: "/" and "a.brd" give "/a.brd", while "/p" and "a.brd"
  // give "/p/a.brd".
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A name for the copy in the target's folder that no entry has yet: the copy lands
// there first and replaces the target only once it is complete.
QString TemporarySibling(const QString& target)
{
  // For "/p/a.brd" the first candidate is "/p/.a.brd.copy0.~~~", the next has "copy1", and so on.
  // Staying in the target's folder lets CopyFile finish with a plain rename().
  const QString folder = GetDirectoryPart(target);
  const QString base = QStringLiteral(".") + GetFileNamePart(target) + QStringLiteral(".copy");
  for (int i = 0;; ++i) {
    const QString candidate = Join(folder, base + QString::number(i) + QStringLiteral(".~~~"));
    // exists() follows links and is false for a dangling one, so without the link test such a name
    // would pass as free.
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
      return candidate;
  }
}

// The pair of paths tells what happened: callers here pass the same path twice after a copy, an
// empty new path after a deletion, an empty old path after a move into a folder, and two different
// paths after a file's rename.
void Notify(const QString& oldPath, const QString& newPath)
{
  NotifyFileChanged(cControlPanel::Existing(), oldPath, newPath, false, false, false);
}
}  // namespace FileOperationState

cFileOperation::cFileOperation(QWidget* parentWidget, bool askFirst) : parent(parentWidget), ask(askFirst)
{
}

bool cFileOperation::Execute(const QString& source, const QString& target, bool move)
{
  // A command starts without the answers of the one before: a leftover yesToAll would overwrite
  // without a question. Copy and Move don't reset these themselves.
  yesToAll = false;
  cancelled = false;
  nested = false;
  error.clear();
  // Move appends the source's name to the target, so anything but a folder is refused before the
  // disk is touched. A copy may also name the new file itself.
  if (move && !QFileInfo(target).isDir())
    return SetError(TR("Target must be a directory"), QStringLiteral(""));
  cBusyCursor busy;
  return move ? Move(source, target) : Copy(source, target);
}

bool cFileOperation::Copy(const QString& source, const QString& target)
{
  const QFileInfo info(source);
  // isDir() follows links, so a link to a folder passes both tests and must be sorted out before
  // the plain folder test. A link to a file has no branch here and goes to CopyFile, which copies
  // the contents.
  if (info.isDir() && info.isSymLink())
    return CopyLink(source, target);
  if (info.isDir())
    return CopyFolder(source, target);
  return CopyFile(source, target);
}

// A link to a folder is copied as a link to the same place: what it points to may lie
// outside the user's folders, and a link back up would be copied without end.
bool cFileOperation::CopyLink(const QString& source, const QString& target)
{
  using namespace FileOperationState;
  const QString realTarget = QFileInfo(target).isDir() ? Join(target, QFileInfo(source).fileName()) : target;
  if (ComparePaths(QFileInfo(source).absoluteFilePath(), QFileInfo(realTarget).absoluteFilePath()) == 0)
    return SetError(TR("Can't copy file to itself '%1'").arg(source), QStringLiteral(""));
  const QFileInfo existing(realTarget);
  // A declined overwrite is not an error: returning true lets CopyFolder go on with its next
  // entry.
  if ((existing.exists() || existing.isSymLink()) && !yesToAll && !ConfirmOverwrite(source, realTarget))
    return true;
  const QString copyError = TR("Error while copying\n   '%1'\nto\n   '%2'").arg(source, target);
  // symlink() fails on a name that is taken, so the old entry goes first. remove() deletes a link
  // itself and not what it points to; on a real folder it fails, and that folder stays.
  if (existing.exists() || existing.isSymLink()) {
    QFile old(realTarget);
    if (!old.remove())
      return SetError(copyError, old.errorString());
  }
  errno = 0;
  if (::symlink(Native(ResolveLink(source)).constData(), Native(realTarget).constData()) != 0)
    return SetError(copyError, ErrnoText());
  if (!nested)
    Notify(realTarget, realTarget);
  return true;
}

bool cFileOperation::CopyFolder(const QString& source, const QString& target)
{
  using namespace FileOperationState;
  // The flag is set before the first question, so even the one about the outermost folder offers
  // the answers for the whole run. Inner calls see it set and leave the notification to the
  // outermost one.
  const bool outermost = !nested;
  nested = true;
  // Puts the flag back on every way out: to false after the outermost folder, to true after an
  // inner one. If an inner folder cleared it, the entries after that subfolder would count as
  // commands of their own.
  struct tRestore {
    bool& flag;
    bool value;
    ~tRestore() { flag = value; }
  } restore{nested, !outermost};
  const QString name = QFileInfo(source).fileName();
  const QString copy = FileOperationState::Join(target, name);
  const QFileInfo existing(copy);
  // Declining skips the folder with all it holds. Agreeing merges: the folder that is there is
  // kept, and entries the source doesn't have are left alone.
  if (!yesToAll && (existing.exists() || existing.isSymLink()) && !ConfirmOverwrite(source, copy))
    return true;
  errno = 0;
  if (!QFileInfo(copy).isDir() && ::mkdir(Native(copy).constData(), 0777) != 0)
    return SetError(TR("Can't create '%1'").arg(target));
  // Asked with a new QFileInfo, since one made before mkdir() may still hold the earlier answer.
  if (!QFileInfo(copy).isDir())
    return SetError(TR("Can't cd into '%1'").arg(source));
  struct stat mode {};
  errno = 0;
  if (::stat(Native(source).constData(), &mode) != 0)
    return SetError(TR("Can't stat '%1'").arg(QFileInfo(source).absoluteFilePath()));
  errno = 0;
  // mkdir() applies the process's umask, so the source's permission bits are set explicitly. The
  // mask strips the file type: 040755 & 07777 is 0755.
  if (::chmod(Native(copy).constData(), mode.st_mode & 07777) != 0)
    return SetError(TR("Can't chmod '%1'").arg(QFileInfo(copy).absoluteFilePath()));
  // Hidden and system entries are not listed, and so not copied.
  const QStringList entries = QDir(source).entryList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    // Copy returns true after a cancel as well, so this test is what ends the loop, in each
    // enclosing folder in turn. What was copied until then stays, and the outermost folder still
    // notifies.
    if (cancelled)
      break;
    if (!Copy(FileOperationState::Join(source, entry), copy))
      return false;
  }
  if (outermost)
    Notify(copy, copy);
  return true;
}

bool cFileOperation::CopyFile(const QString& source, const QString& target)
{
  using namespace FileOperationState;
  // A target that is a folder receives the file under its own name: "/a/x.brd" copied to "/b"
  // lands as "/b/x.brd". Any other target is taken as the full name of the copy.
  const QString realTarget =
      QFileInfo(target).isDir() ? FileOperationState::Join(target, QFileInfo(source).fileName()) : target;
  if (ComparePaths(QFileInfo(source).absoluteFilePath(), QFileInfo(realTarget).absoluteFilePath()) == 0)
    return SetError(TR("Can't copy file to itself '%1'").arg(source), QStringLiteral(""));
  const bool exists = QFileInfo::exists(realTarget) || QFileInfo(realTarget).isSymLink();
  if (exists && !yesToAll && !ConfirmOverwrite(source, realTarget))
    return true;
  const QString copyError = TR("Error while copying\n   '%1'\nto\n   '%2'").arg(source, target);
  // An existing target is replaced only by a complete copy: a copy that fails half way
  // leaves it as it was.
  const QString landing = exists ? TemporarySibling(realTarget) : realTarget;
  // The times as they were before the copy read the file.
  struct stat times {};
  errno = 0;
  const bool stated = ::stat(Native(source).constData(), &times) == 0;
  // Kept because the copy can change errno. The failed stat() is reported only when the copy
  // itself succeeds; otherwise the copy's error comes first.
  const int statError = errno;
  QFile file(source);
  // QFile::copy() never overwrites and fails if the name is taken, which is why an existing target
  // needs the temporary name.
  if (!file.copy(landing))
    return SetError(copyError, file.errorString());
  const auto discard = [&landing, exists] {
    if (exists)
      QFile::remove(landing);
  };
  if (!stated) {
    discard();
    errno = statError;
    return SetError(TR("Can't stat %1").arg(source));
  }
  // utimensat() expects the access time first, then the modification time. Times and mode are set
  // on the landing file, so an existing target is replaced by a copy that already has both.
  const struct timespec stamps[2] = {times.st_atim, times.st_mtim};
  errno = 0;
  if (::utimensat(AT_FDCWD, Native(landing).constData(), stamps, 0) != 0) {
    discard();
    return SetError(TR("Can't utime '%1'").arg(realTarget));
  }
  errno = 0;
  if (::chmod(Native(landing).constData(), times.st_mode & 07777) != 0) {
    discard();
    return SetError(TR("Can't chmod '%1'").arg(realTarget));
  }
  if (exists) {
    errno = 0;
    // Puts the finished copy in the old entry's place in one step. If that entry is a link, the
    // link is replaced and the file it points to stays untouched.
    if (::rename(Native(landing).constData(), Native(realTarget).constData()) != 0) {
      // Fetched before discard(), because removing the temporary file can change errno.
      const QString detail = ErrnoText();
      discard();
      return SetError(copyError, detail);
    }
  }
  if (!nested)
    Notify(realTarget, realTarget);
  return true;
}

bool cFileOperation::Move(const QString& source, const QString& targetFolder)
{
  const QString destination = FileOperationState::Join(targetFolder, QFileInfo(source).fileName());
  const QFileInfo existing(destination);
  if (existing.exists() || existing.isSymLink()) {
    // Execute leaves nested false for a move, so the question offers just yes and no. Declining
    // leaves both entries in place and counts as success.
    if (!ConfirmOverwrite(source, destination))
      return true;
    QFile old(destination);
    // QFile::rename() refuses a destination that exists, so the old entry has to go first. A
    // folder under that name can't be removed this way, and the move then ends with an error.
    if (!old.remove())
      return SetError(TR("Can't remove '%1'\n\n%2").arg(QDir::toNativeSeparators(destination), old.errorString()),
                      QStringLiteral(""));
  }
  QFile moved(source);
  if (!moved.rename(destination))
    return SetError(TR("Can't move\n   '%1'\nto\n   '%2'").arg(source, destination), moved.errorString());
  FileOperationState::Notify(QString(), destination);
  return true;
}

bool cFileOperation::ConfirmOverwrite(const QString& source, const QString& existing)
{
  // With ask false, existing entries are overwritten without a word. cPanelTreeFile::CopyFile uses
  // that, as its file dialog is opened with afAskOverwrite.
  if (!ask || yesToAll)
    return true;
  int buttons = mkWarning | mbYes | mbNo;
  // Answers for the rest of the run are offered only inside a folder copy, where more questions
  // can follow.
  if (nested)
    buttons |= mbYesToAll | mbCancel;
  const int answer = ShowMessage(buttons, TR("Overwrite\n   '%1'\nwith\n   '%2'?").arg(existing, source));
  if (answer == mbYes)
    return true;
  if (answer == mbYesToAll) {
    yesToAll = true;
    return true;
  }
  // Cancel also returns false, so the current entry is skipped first; CopyFolder then stops before
  // its next one.
  if (answer == mbCancel)
    cancelled = true;
  return false;
}

bool cFileOperation::SetError(const QString& text, const QString& detail)
{
  error = text;
  // Null and empty differ here: a null detail adds the text of errno, if that is set, while an
  // empty one adds nothing. Callers relying on errno therefore set it to 0 before their system
  // call, so that no older failure is reported.
  if (!detail.isNull()) {
    if (!detail.isEmpty())
      error += QStringLiteral("\n\n") + detail;
  } else if (errno != 0) {
    error += QStringLiteral("\n\n") + FileOperationState::ErrnoText();
  }
  return false;
}

QString cFileOperation::ErrorText() const
{
  return error.isEmpty() ? TR("Unknown error while copying files") : error;
}

bool IsEmptyOrEmptyProject(const QString& path)
{
  // Hidden and system entries count, so a folder holding just a dot file is not taken as empty.
  // DeleteDir leaves out its second question when this is true, and CanRename lets even the open
  // project's folder be renamed.
  const QStringList entries =
      QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  return entries.isEmpty() ||
         (entries.size() == 1 && entries.first().compare(QLatin1String("kelvo.epf"), Qt::CaseInsensitive) == 0);
}

// Works from the inside out, as rmdir() takes only empty folders. False means the user chose
// cancel, and that ends all levels. After OK, an entry that could not be deleted stays and the
// walk goes on, so the rmdir() of the folder around it fails and asks again.
bool DeleteDirectoryTree(const QString& path)
{
  const QString project = ExpandPathVariables(GetProjectDirectory());
  // Both paths are cleaned so that a trailing slash or a ".." doesn't hide the match. The
  // recursion passes here for each subfolder, so a project deep inside the tree is found too.
  if (!project.isEmpty() && ComparePaths(QDir::cleanPath(project), QDir::cleanPath(path)) == 0)
    return ShowMessage(mkError | mbOk | mbCancel,
                       TR("The directory\n\n%1\n\nis currently in use.\nClose your current project before deleting it.")
                           .arg(QDir::toNativeSeparators(path))) == mbOk;
  // System entries too: a dangling link is listed only so, and would keep the folder.
  const QFileInfoList entries =
      QDir(path).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    // isDir() is also true for a link to a folder; without the link test the recursion would empty
    // the folder it points to.
    if (entry.isDir() && !entry.isSymLink()) {
      if (!DeleteDirectoryTree(entry.filePath()))
        return false;
      continue;
    }
    // A link goes as a link: what it points to stays.
    if (!QFile::remove(entry.filePath()) &&
        ShowMessage(mkError | mbOk | mbCancel, TR("Can't delete '%1'").arg(QDir::toNativeSeparators(entry.filePath()))) ==
            mbCancel)
      return false;
  }
  RemoveRecentFile(QStringLiteral(".epf"), path);
  errno = 0;
  if (::rmdir(FileOperationState::Native(path).constData()) != 0)
    return ShowMessage(mkError | mbOk | mbCancel, TR("Can't delete '%1'\n\n%2")
                                                      .arg(QDir::toNativeSeparators(path), FileOperationState::ErrnoText())) ==
           mbOk;
  return true;
}

// ---- The tree's file operations

namespace FileOperationState {
// The folder a copy's dialog starts in: the item's own folder, or for an item among
// the examples the first writable folder of its top-level entry outside the program
// folder.
QString CopyStartFolder(const cPanelTreeBase* item, const QString& folder)
{
  if (!IsInProgramFolder(folder))
    return folder;
  QStringList roots;
  // Starts with the item itself and stops at the nearest one upwards that names directories. If
  // none of those qualifies below, the dialog starts in the given folder after all.
  for (const QTreeWidgetItem* up = item; up && roots.isEmpty(); up = up->parent())
    if (const auto* base = dynamic_cast<const cPanelTreeBase*>(up))
      roots = base->GetDirectories();
  for (const QString& root : roots) {
    const QString expanded = ExpandPathVariables(root);
    const QFileInfo info(expanded);
    if (!IsInProgramFolder(expanded) && info.isDir() && info.isWritable())
      return expanded;
  }
  return folder;
}

void DisplayCurrent(QTreeWidget* tree)
{
  // Takes the tree and not an item, because callers come here after a notification that may have
  // destroyed theirs.
  if (tree)
    if (auto* current = dynamic_cast<cPanelTreeBase*>(tree->currentItem()))
      current->Display();
}

QString ProjectFolder()
{
  return QDir::cleanPath(ExpandPathVariables(GetProjectDirectory()));
}

// A renamed folder that is the project folder stays the project folder.
void FollowProjectFolder(const QString& oldPath, const QString& newPath)
{
  if (GetProjectDirectory().isEmpty() || ComparePaths(ProjectFolder(), oldPath) != 0)
    return;
  KelvoRc.Set(QStringLiteral("Project.Dir"), newPath);
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->UpdateTitle();
}
}  // namespace FileOperationState

cPanelTreeBase* cPanelTreeDir::CreateFolder(const QString& name, bool numbered)
{
  using namespace FileOperationState;
  if (name.isEmpty())
    return nullptr;
  QString created;
  // mkdir() itself is the test for a free name, so nothing can come between a check and the
  // creation. With numbered set, a taken "New_Folder" leads to "New_Folder_2", then
  // "New_Folder_3", up to "_999".
  for (int number = 1; number <= 999; ++number) {
    const QString tried = FileOperationState::Join(path, number == 1 ? name : name + QStringLiteral("_%1").arg(number));
    errno = 0;
    if (::mkdir(Native(tried).constData(), 0777) == 0) {
      created = tried;
      break;
    }
    // Only a taken name is worth another number. Other failures, such as a missing permission, are
    // shown at once.
    if (!numbered || errno != EEXIST) {
      ShowError(TR("Can't create new folder\n\n%1\n\n%2")
                    .arg(QDir::toNativeSeparators(QFileInfo(tried).absoluteFilePath()), ErrnoText()));
      return nullptr;
    }
  }
  if (created.isEmpty())
    return nullptr;
  setExpanded(true);
  // The loop below looks for the new folder among the child items, so the tree is brought up to
  // date first.
  Refresh(created, false);
  QTreeWidget* tree = treeWidget();
  if (!tree)
    return nullptr;
  for (int i = 0; i < childCount(); ++i)
    if (auto* item = dynamic_cast<cPanelTreeBase*>(child(i));
        item && ComparePaths(item->GetPath(false, QString()), created) == 0) {
      tree->setCurrentItem(item);
      tree->scrollToItem(item);
    }
  return dynamic_cast<cPanelTreeBase*>(tree->currentItem());
}

void cPanelTreeDir::NewDir()
{
  if (cPanelTreeBase* item = CreateFolder(TR("New_Folder"), true))
    item->StartRename();
}

void cPanelTreeDir::NewProject()
{
  // Comes before anything is created: if the open project isn't closed, the disk stays as it was.
  if (cControlPanel* panel = cControlPanel::Existing(); panel && !panel->CloseProject())
    return;
  cPanelTreeBase* item = CreateFolder(TR("New_Project"), true);
  auto* folder = dynamic_cast<cPanelTreeDir*>(item);
  if (!folder)
    return;
  {
    // The inner block ends the file object's life before Setup and OpenProject turn to the folder.
    // Close() is called explicitly so that a failed write is noticed and the project isn't opened.
    cFile file(FileOperationState::Join(folder->GetDirPath(), QStringLiteral("kelvo.epf")), "wt");
    if (!file.stream)
      return;
    file.WriteText(QStringLiteral("[Kelvo]\n") + QString::asprintf("Version=\"%02u %02u %02u\"", unsigned(KelvoVersionMajor),
                                                                   unsigned(KelvoVersionMinor),
                                                                   unsigned(KelvoVersionPatch)));
    if (file.Close() != feNone)
      return;
  }
  folder->Setup();
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->OpenProject(folder->GetDirPath(), false);
  folder->StartRename();
}

void cPanelTreeDir::CopyDir()
{
  using namespace FileOperationState;
  // A link is copied as a link, from its own folder.
  const QString source = linkPath.isEmpty() ? path : linkPath;
  const QString start = CopyStartFolder(this, GetDirectoryPart(source));
  const QString chosen = AskExistingFolder(TR("Copy directory"), start);
  if (chosen.isEmpty())
    return;
  const QString target = QDir::cleanPath(QDir::fromNativeSeparators(chosen));
  // The added slashes make this a test of whole folder names: with path "/a/b", the target
  // "/a/b/c" is cut to "/a/b/" and refused, while "/a/bc" is cut to "/a/bc" and passes. A link is
  // exempt, as its contents aren't copied.
  if (linkPath.isEmpty() &&
      ComparePaths((target + QLatin1Char('/')).left(path.size() + 1), path + QLatin1Char('/')) == 0) {
    ShowError(TR("Can't copy directory '%1' into itself or one of its subdirectories").arg(path));
    return;
  }
  cFileOperation operation(treeWidget(), true);
  if (!operation.Execute(source, target, false))
    ShowError(operation.ErrorText());
}

// Only the link goes; what it points to stays as it is.
bool cPanelTreeDir::DeleteLink()
{
  // A copy, because linkPath goes with the item during the notification.
  const QString gone = linkPath;
  if (ShowMessage(mkWarning | mbYes | mbNo, TR("Delete '%1'?").arg(QDir::toNativeSeparators(gone))) != mbYes)
    return false;
  QFile link(gone);
  if (!link.remove()) {
    ShowError(TR("Can't delete '%1'\n\n%2").arg(QDir::toNativeSeparators(gone), link.errorString()));
    return false;
  }
  QTreeWidget* tree = treeWidget();
  // This item is gone after the notification.
  FileOperationState::Notify(gone, QString());
  FileOperationState::DisplayCurrent(tree);
  return true;
}

void cPanelTreeDir::DeleteDir()
{
  if (!linkPath.isEmpty()) {
    DeleteLink();
    return;
  }
  const QString shown = QDir::toNativeSeparators(path);
  if (ShowMessage(mkWarning | mbYes | mbNo, TR("Delete '%1'?").arg(shown)) != mbYes)
    return;
  // A second question protects real contents; a folder that is empty or has just its project file
  // goes after the first.
  if (!IsEmptyOrEmptyProject(path) &&
      ShowMessage(mkWarning | mbYes | mbNo,
                  TR("This will delete the entire directory\n\n%1\n\nand all its contents!\n\nContinue?").arg(shown)) !=
          mbYes)
    return;
  QTreeWidget* tree = treeWidget();
  // A cancelled deletion may already have removed part of the tree, so the notification goes out
  // whatever the result.
  DeleteDirectoryTree(path);
  // This item may be gone after the notification.
  FileOperationState::Notify(path, QString());
  FileOperationState::DisplayCurrent(tree);
}

bool cPanelTreeDir::CanRename() const
{
  // Top-level entries have no parent item and can't be renamed. These refusals are silent, while
  // the one for the open project below shows a message.
  if (path.isEmpty() || several || !QTreeWidgetItem::parent())
    return false;
  const QString project = FileOperationState::ProjectFolder();
  if (GetProjectDirectory().isEmpty() || ComparePaths(project, path) != 0 || IsEmptyOrEmptyProject(path))
    return true;
  ShowError(TR("The directory\n\n%1\n\nis currently in use.\nClose your current project before renaming it.")
                .arg(QDir::toNativeSeparators(path)));
  return false;
}

// The link gets the new name beside itself; it points where it pointed.
bool cPanelTreeDir::RenameLink(const QString& newName)
{
  const QString newPath = QDir::cleanPath(MakeAbsolutePath(newName, GetDirectoryPart(linkPath), true));
  // rename() would replace an existing file or link without asking, so a taken name is refused
  // here; the link test catches dangling links.
  if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink()) {
    ShowError(TR("Can't rename '%1' to '%2'\n\nFile exists")
                  .arg(QDir::toNativeSeparators(linkPath), QDir::toNativeSeparators(newPath)));
    return false;
  }
  errno = 0;
  if (::rename(FileOperationState::Native(linkPath).constData(), FileOperationState::Native(newPath).constData()) != 0) {
    ShowError(TR("Can't rename '%1' to '%2'\n\n%3")
                  .arg(QDir::toNativeSeparators(linkPath), QDir::toNativeSeparators(newPath),
                       FileOperationState::ErrnoText()));
    return false;
  }
  FileOperationState::FollowProjectFolder(linkPath, newPath);
  linkPath = newPath;
  setText(0, GetFileNamePart(newPath));
  return true;
}

bool cPanelTreeDir::Rename(const QString& newName)
{
  if (newName.isEmpty())
    return false;
  if (!linkPath.isEmpty())
    return RenameLink(newName);
  const QString newPath = QDir::cleanPath(MakeAbsolutePath(newName, GetDirectoryPart(path), true));
  QFile folder(path);
  if (!folder.rename(newPath)) {
    ShowError(TR("Can't rename '%1' to '%2'\n\n%3")
                  .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(newPath), folder.errorString()));
    return false;
  }
  RemoveRecentFile(QStringLiteral(".epf"), path);
  AddRecentFile(QStringLiteral(".epf"), newPath);
  FileOperationState::FollowProjectFolder(path, newPath);
  path = newPath;
  setText(0, GetFileNamePart(newPath));
  // The child items were made for the old path, so they are dropped and the folder is expanded
  // afresh.
  if (isExpanded()) {
    setExpanded(false);
    RemoveAllChildren();
    setExpanded(true);
  }
  return true;
}

bool cPanelTreeDir::CanDrop(const QString& dropped, Qt::DropAction action, Qt::KeyboardModifiers modifiers)
{
  if (dropped.isEmpty() || path.isEmpty() || several || (action != Qt::CopyAction && action != Qt::MoveAction))
    return false;
  // A drop onto a link would write into what it points to, which may lie anywhere.
  if (!linkPath.isEmpty())
    return false;
  if (ComparePaths(GetDirectoryPart(dropped), path) == 0)
    return false;
  // Refuses a folder dropped onto itself or below itself: with "/a/b" dropped on "/a/b/c", the
  // first five characters of "/a/b/c/" are "/a/b/". The slash keeps "/a/bc" from matching.
  if (ComparePaths((path + QLatin1Char('/')).left(dropped.size() + 1), dropped + QLatin1Char('/')) == 0)
    return false;
  const QString extension = GetFileExtension(dropped);
  // A name without an extension, such as a plain folder's, passes any filter.
  if (nameFilter != QLatin1String("*") && !extension.isEmpty() &&
      extension.compare(GetFileExtension(nameFilter), Qt::CaseInsensitive) != 0)
    return false;
  const QString lower = dropped.toLower();
  if (lower.contains(QLatin1String("@/")) &&
      (lower.endsWith(QLatin1String(".lbr.dev")) || lower.endsWith(QLatin1String(".lbr.pac")) ||
       lower.endsWith(QLatin1String(".lbr.fpt"))))
    return false;
  if (IsInProgramFolder(path))
    return false;
  if (extension.isEmpty() && IsInManagedLibraryDirectory(dropped))
    return false;
  // Such sources may be copied but not moved, so they need the Control key, which Drop turns into
  // a copy.
  const bool protectedSource = IsInProgramFolder(dropped) || IsInManagedLibraryDirectory(dropped);
  return !protectedSource || (modifiers & Qt::ControlModifier);
}

bool cPanelTreeDir::Drop(const QString& dropped, Qt::DropAction action, Qt::KeyboardModifiers modifiers)
{
  // Has to come before the check and the run: CanDrop accepts a protected source because of this
  // key, and a move would take it away from its place.
  if (modifiers & Qt::ControlModifier)
    action = Qt::CopyAction;
  if (!CanDrop(dropped, action, modifiers))
    return false;
  cFileOperation operation(treeWidget(), true);
  if (!operation.Execute(dropped, path, action == Qt::MoveAction)) {
    ShowError(operation.ErrorText());
    return false;
  }
  return true;
}

void cPanelTreeFile::CopyFile()
{
  const QString start = FileOperationState::CopyStartFolder(this, GetDirectoryPart(path));
  QString chosen;
  if (!AskFileName(chosen, TR("Copy"), QString(), start, FileOperationState::Join(start, GetFileNamePart(path)),
                   GetFileExtension(path), afDifferentName | afShowDialog | afSave | afCheckExtension | afAskOverwrite) ||
      chosen.isEmpty())
    return;
  cFileOperation operation(treeWidget(), false);
  if (!operation.Execute(path, QDir::fromNativeSeparators(chosen), false))
    ShowError(operation.ErrorText());
}

void cPanelTreeFile::DeleteFile()
{
  // Deleting has the same conditions as renaming: a file locked by someone else is kept, and
  // CanRename shows who holds it.
  if (!CanRename())
    return;
  if (ShowMessage(mkWarning | mbYes | mbNo, TR("Delete '%1'?").arg(QDir::toNativeSeparators(path))) != mbYes)
    return;
  QFile file(path);
  if (!file.remove()) {
    ShowError(TR("Can't delete '%1'\n\n%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return;
  }
  // Copied, since path goes with the item during the notification; the tree is fetched early for
  // the same reason.
  const QString gone = path;
  QTreeWidget* tree = treeWidget();
  LibraryFileRenamed(gone, QString());
  // The item is gone after this.
  FileOperationState::Notify(gone, QString());
  FileOperationState::DisplayCurrent(tree);
}

void cPanelTreeFile::OpenInFileManager()
{
  ShowInExplorer(path);
}

bool cPanelTreeFile::CanRename() const
{
  if (managed || inProgramDirectory)
    return false;
  cLockFile lock(path);
  QString holder;
  if (!lock.IsLockedByOther(&holder))
    return true;
  ShowError(holder + TR("\n\nEnsure that the file is not being edited."));
  return false;
}

bool cPanelTreeFile::Rename(const QString& newName)
{
  if (newName.isEmpty())
    return false;
  const QString newPath = QDir::cleanPath(MakeAbsolutePath(newName, GetDirectoryPart(path), true));
  // A change of letter case only may name the same file, where names ignore case.
  const QFileInfo existing(newPath);
  // Where names ignore case, renaming "A.brd" to "a.brd" finds the new name existing, but both
  // resolve to one canonical path and the rename goes on.
  if (existing.exists() && existing.canonicalFilePath() != QFileInfo(path).canonicalFilePath()) {
    ShowError(TR("Can't rename '%1' to '%2'\n\nFile exists")
                  .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(newPath)));
    return false;
  }
  QFile file(path);
  if (!file.rename(newPath)) {
    ShowError(TR("Can't rename '%1' to '%2'\n\n%3")
                  .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(newPath), file.errorString()));
    return false;
  }
  const QString old = path;
  LibraryFileRenamed(old, newPath);
  path = newPath;
  setText(0, GetFileNamePart(newPath));
  FileOperationState::Notify(old, newPath);
  return true;
}

bool cPanelTreeFileDrawing::Rename(const QString& newName)
{
  // The preview keeps its drawing under the file's name across the rename.
  const bool cached = GetPreviewDrawing() && ComparePaths(GetPreviewDrawingName(), path) == 0;
  const QString old = path;
  // Set before the base class renames, because that notifies before it returns and the preview's
  // name should match the new path by then. A failed rename puts the old name back.
  if (cached)
    SetPreviewDrawingName(QDir::cleanPath(MakeAbsolutePath(newName, GetDirectoryPart(path), true)));
  if (cPanelTreeFile::Rename(newName))
    return true;
  if (cached)
    SetPreviewDrawingName(old);
  return false;
}

void cPanelTreeDir::NewFile(QAction* Action)
{
  static const char* const extensions[] = {".sch", ".brd", ".lbr", ".cam", ".ulp", ".scr", ".txt"};
  const int kind = Action ? Action->data().toInt() : 0;
  // Keeps the index within the table: kind 2 picks extensions[1], ".brd". Without an action kind
  // is 0, and nothing is opened.
  if (kind < 1 || kind > 7)
    return;
  // Nothing is written: the new document carries its name until it is saved.
  const QString name = QString(QChar(1)) + QStringLiteral("untitled") + QLatin1String(extensions[kind - 1]);
  const cFileLocation location;
  OpenFileWindow(cControlPanel::Existing(), FileOperationState::Join(path, name), 0, false, nullptr, 0, QString(), location);
}

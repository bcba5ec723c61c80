// The rows of the control panel's tree: the common item base, the directory items
// that fill themselves from the file system when first expanded, and the file items
// of the kinds the tree lists.
#pragma once

#include "filelocation.h"
#include "model/o_sheet.h"

#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QUrl>

class QMenu;
class QTreeWidget;
class cEditorWindow;
class cPanelTree;
class oDesignblock;
class oDrawing;

// Every row of the tree. The item's Qt parent is its parent item (the tree widget at
// the top), so that deleting an item deletes its subtree.
class cPanelTreeBase : public QObject, public QTreeWidgetItem {
  Q_OBJECT
public:
  cPanelTreeBase(cPanelTreeBase* parent, const QString& name, const QIcon* closedIcon, const QIcon* openIcon,
                 bool editable, bool pinned);
  cPanelTreeBase(QTreeWidget* tree, const QString& name, const QIcon* closedIcon, const QIcon* openIcon,
                 bool editable, bool pinned);

  // The preview resolves relative links and images of the description here.
  virtual void SetDisplaySearchPath();
  // The key the tree sorts by: pinned items first in either order, then the type
  // character, then the column's text in natural, case-insensitive order.
  virtual QString SortKey(int column, Qt::SortOrder order) const;
  virtual void Setup();
  virtual void Populate() {}
  virtual bool CanRename() const { return false; }
  virtual void ExpandedChanged(bool expanded, bool interactive);
  virtual QString StatusText() const;
  virtual QString GetPath(bool forDrag, const QString& qualifier) const;
  virtual QString SearchText() const { return QString(); }
  // Takes over the preview pane: the description, the links, the status bar.
  virtual void Display();
  // False when the item must go (its file or folder is gone).
  virtual bool Refresh(const QString& changedPath, bool dropPreview);
  virtual bool CanDrop(const QString& path, Qt::DropAction action, Qt::KeyboardModifiers modifiers);
  virtual bool Drop(const QString& path, Qt::DropAction action, Qt::KeyboardModifiers modifiers);
  virtual bool Rename(const QString& newName);
  // A new menu the caller owns; empty when the item offers nothing.
  virtual QMenu* ContextMenu();
  // The tool tip of the used mark: what the mark means and what a click on it does.
  virtual QString UsedToolTip() const { return QString(); }

  bool operator<(const QTreeWidgetItem& other) const override;

  void SetIcons(const QIcon* closed, const QIcon* open);
  void SetTypeChar(char type) { typeChar = type; }
  char GetTypeChar() const { return typeChar; }
  void SetSummaryText(const QString& text) { setText(2, text); }
  void SetDateText(const QString& text) { setText(3, text); }
  void SetDescription(const QString& html, bool showNow);
  const QString& GetDescription() const { return description; }
  // The mark in column 1 and its tool tip, which says what a click on it does.
  void SetUsed(bool used, bool noIcon);
  bool IsUsed() const { return used; }
  bool IsPinned() const { return pinned; }
  void RemoveAllChildren();
  QAction* AddMenuEntry(QMenu* menu, const QString& text, const char* slot, bool enabled = true);
  const QStringList& GetDirectories() const { return directories; }
  // The tree the item lies in as the control panel's tree; null in another tree.
  cPanelTree* GetPanelTree() const;

public slots:
  virtual void DefaultAction() {}
  virtual void ToggleUsed();
  // Opens the in-place editor of the name; false when the item keeps its name.
  bool StartRename();

private slots:
  void OpenLink(const QUrl& Link);

protected:
  // Shows the open or the closed icon; a null icon leaves the column as it is.
  void ShowIcon(bool open);
  // Lists the children when first opened and refreshes them when opened again.
  void ExpandAsDirectory(bool expanded, bool interactive);
  bool IsBusy() const { return busy; }
  void SetBusy(bool on) { busy = on; }

  QStringList directories;

private:
  void Init(const QString& name, const QIcon* closedIcon, const QIcon* openIcon, bool editable, bool pinned);

  char typeChar = ' ';
  const QIcon* closedIcon = nullptr;
  const QIcon* openIcon = nullptr;
  bool busy = false;
  bool used = false;
  bool pinned = false;
  QString description;
};

// A directory of some kind: fills itself lazily.
class cPanelTreeDirBase : public cPanelTreeBase {
  Q_OBJECT
public:
  using cPanelTreeBase::cPanelTreeBase;

  void Populate() override;
  void ExpandedChanged(bool expanded, bool interactive) override;
  // Adds the children that are missing: known holds the keys of those there are.
  virtual void Fill(const QMap<QString, bool>* known) { Q_UNUSED(known); }
  const QString& GetDirPath() const { return path; }

public slots:
  // The search of the control panel confined to this folder.
  void SearchInFolder();
  virtual void UseAllLibraries();
  virtual void UseNoLibraries();

protected:
  void UseLibraries(bool used);

  QString path;
  QDateTime descriptionTime;
};

// A folder of the file system, or a top-level entry of the tree that stands for the
// folders of one directory setting.
class cPanelTreeDir : public cPanelTreeDirBase {
  Q_OBJECT
public:
  // A top-level entry: the folders and the extra folders are ";"-separated lists.
  cPanelTreeDir(QTreeWidget* tree, const QString& name, const QString& folderList, const QString& extraFolders,
                const QString& nameFilter, char typeChar, bool generic);
  // A folder below another; index counts the configured folders from 1, 0 for others.
  cPanelTreeDir(cPanelTreeBase* parent, const QString& path, const QString& nameFilter, int index);

  void SetDisplaySearchPath() override;
  void Setup() override;
  bool CanRename() const override;
  QString StatusText() const override { return path; }
  QString GetPath(bool forDrag, const QString& qualifier) const override;
  QString SearchText() const override { return path; }
  bool Refresh(const QString& changedPath, bool dropPreview) override;
  QMenu* ContextMenu() override;
  QString UsedToolTip() const override;
  void Fill(const QMap<QString, bool>* known) override;
  // Refused for the open project's folder unless it is empty or an empty project.
  bool Rename(const QString& newName) override;
  // Whether the dragged file or folder may be copied or moved into this folder.
  bool CanDrop(const QString& path, Qt::DropAction action, Qt::KeyboardModifiers modifiers) override;
  bool Drop(const QString& path, Qt::DropAction action, Qt::KeyboardModifiers modifiers) override;
  // Makes the folder inside this one and selects its new item; numbered, a taken name
  // gets "_2" up to "_999". Null when nothing was made.
  cPanelTreeBase* CreateFolder(const QString& name, bool numbered);

  bool IsSeveral() const { return several; }
  bool IsRoot() const { return root; }
  // A folder that is a symbolic link: the link's own path in its parent folder, empty
  // for other folders. Delete, rename, copy and drag act on the link, never on what it
  // points to.
  const QString& GetLinkPath() const { return linkPath; }
  bool IsProject() const { return isProject; }
  bool IsInProgramDir() const { return inProgramDirectory; }
  const QString& GetNameFilter() const { return nameFilter; }
  // The DESCRIPTION file: its text as stored (lines trimmed), and that text in the
  // interface language as the preview shows it.
  QString ReadDescriptionFile();
  QString ReadDescription();
  void CheckDescriptionChanged();
  bool WriteDescription(const QString& text);

public slots:
  void DefaultAction() override;
  void ToggleUsed() override;
  void EditDescription();
  void OpenManageLibrariesDialog();
  void NewDir();
  // Closes the open project, makes a numbered "New_Project" folder with its project
  // file and opens it.
  void NewProject();
  // A new, unnamed document of the kind the action's data names, in this folder.
  void NewFile(QAction* Action);
  void CopyDir();
  void DeleteDir();
  void AddFileItem(const QString& path, const cLibraryUniqueIdentifier& location, const QString& text);

private:
  bool RefreshChild(cPanelTreeBase* child, const QString& changedPath, bool dropPreview, QMap<QString, bool>& known,
                    bool& found);

  bool DeleteLink();
  bool RenameLink(const QString& newName);
  // The folder holds the project file alone.
  bool HoldsOnlyTheProjectFile() const;
  // What a project without a description of its own shows: its name and drawings.
  QString ProjectOverview() const;

  bool several = false;
  bool root = false;
  bool isProject = false;
  // The description says "Empty Project": it goes once the project holds a file.
  bool shownAsEmptyProject = false;
  // The description lists the project's drawings: it follows the files of the folder.
  bool shownAsOverview = false;
  bool inProgramDirectory = false;
  QString nameFilter;
  QString linkPath;
};

// An entry without a folder of its own, whose children are managed folders.
class cPanelTreeVirtualDir : public cPanelTreeDirBase {
  Q_OBJECT
public:
  cPanelTreeVirtualDir(cPanelTreeBase* parent, const QString& name, const QString& managedFolder);
  ~cPanelTreeVirtualDir() override;
  void Populate() override { RemoveAllChildren(); }
  bool Refresh(const QString& changedPath, bool dropPreview) override;
  QMenu* ContextMenu() override;

public slots:
  void DefaultAction() override;
};

// A file of the tree. The generic kind is a file the program has no editor for: the
// desktop opens it.
class cPanelTreeFile : public cPanelTreeBase {
  Q_OBJECT
public:
  cPanelTreeFile(cPanelTreeBase* parent, const QString& path, const QIcon* closedIcon, const QIcon* openIcon,
                 bool generic, bool managed);

  QString StatusText() const override;
  QString GetPath(bool forDrag, const QString& qualifier) const override;
  QString SearchText() const override { return path; }
  void Display() override;
  bool Refresh(const QString& changedPath, bool dropPreview) override;
  bool CanDrop(const QString& path, Qt::DropAction action, Qt::KeyboardModifiers modifiers) override;
  bool Drop(const QString& path, Qt::DropAction action, Qt::KeyboardModifiers modifiers) override;
  QMenu* ContextMenu() override;
  // False, after saying so, while another program instance holds the file's lock.
  bool CanRename() const override;
  bool Rename(const QString& newName) override;

  bool IsGeneric() const { return generic; }
  bool IsManaged() const { return managed; }
  const QDateTime& GetModified() const { return modified; }
  QString GetModifiedText() const;

public slots:
  // Opens the file in its window; an example of the program's own opens as a copy in
  // the temporary folder (a board or schematic with its whole folder, so that its
  // partner comes along). A generic file goes to the desktop.
  void DefaultAction() override;
  void CopyFile();
  void DeleteFile();
  void OpenInFileManager();

protected:
  // The example's copy to open instead of the file; the file itself when it is no
  // example. Empty when an editor kept its drawing or the copy failed (said).
  QString ExampleCopy();

  // The date column for the kinds that show one.
  void ShowDate() { SetDateText(GetModifiedText()); }
  // Whether the preview cache holds this file, for the kinds that preview designs.
  void DropPreviewOfThisFile(bool dropPreview);

  QString path;
  QDateTime modified;
  qint32 size = 0;
  bool generic = false;
  bool managed = false;
  bool inProgramDirectory = false;
};

// Designs: the description stored in the file, or the kind's own name.
class cPanelTreeFileDrawing : public cPanelTreeFile {
  Q_OBJECT
public:
  cPanelTreeFileDrawing(cPanelTreeBase* parent, const QString& path, const QIcon* closedIcon, const QIcon* openIcon,
                        const QString& fallback, bool managed = false);
  // The description stored in the design, else the kind's own name.
  void Setup() override;
  bool Refresh(const QString& changedPath, bool dropPreview) override;
  // The preview's cached drawing follows the file to its new name.
  bool Rename(const QString& newName) override;

private:
  QString fallback;
};

class cPanelTreeFileBrd : public cPanelTreeFileDrawing {
  Q_OBJECT
public:
  cPanelTreeFileBrd(cPanelTreeBase* parent, const QString& path);
  QMenu* ContextMenu() override;
  void Display() override;
public slots:
  // Prints the board through the preview cache, which it empties whatever happens.
  void Print();
  // The description with the board's picture at the pane's size; it runs again when
  // the pane was resized.
  void DisplayBrd();
};

class cPanelTreeFileSch : public cPanelTreeFileDrawing {
  Q_OBJECT
public:
  cPanelTreeFileSch(cPanelTreeBase* parent, const QString& path);
  QMenu* ContextMenu() override;
  void Display() override;
  const cSheetID& GetCurrentSheet() const { return currentSheet; }
public slots:
  void Print();
  // One sheet's picture above the table of all sheets; a sheet link of the table makes
  // its sheet current. Other links do nothing here.
  void DisplaySheet(const QUrl& LinkUrl);
  void DisplaySheet();

private:
  cSheetID currentSheet{1, QString()};
};

class cPanelTreeFileLbr : public cPanelTreeFileDrawing {
  Q_OBJECT
public:
  cPanelTreeFileLbr(cPanelTreeBase* parent, const QString& path, const cLibraryUniqueIdentifier& location,
                    bool managed);
  const cLibraryUniqueIdentifier& GetLocation() const { return location; }
  bool Refresh(const QString& changedPath, bool dropPreview) override;
  QMenu* ContextMenu() override;
  QString UsedToolTip() const override;
  void Display() override;
  // Lists the device sets, and the packages, symbols and 3D packages in their groups.
  void Populate() override;
  void ExpandedChanged(bool expanded, bool interactive) override;
  const QImage& GetThumbnail() const { return thumbnail; }
public slots:
  void DefaultAction() override;
  void ToggleUsed() override;
  // UPDATE with this library in the open schematic, and in the open board unless that
  // schematic's board follows it by annotation.
  void UpdateInBrdOrSch();
  void UpdateInLbr();
  // The device set view in the main pane and its devices in the list pane; the text is
  // a "device:" link, an ADD link or a link of a description.
  void slotDisplayDevice(const QString& Name);
  void slotDisplayDevice(const QUrl& LinkUrl);
  void slotDisplayDevice();
  void slotDisplayMacro(const QString& Name);
  void slotDisplayMacro(const QUrl& LinkUrl);
  void slotDisplayMacro();
  void slotDisplaySymbol(const QString& Name);
  void slotDisplaySymbol(const QUrl& LinkUrl);
  void slotDisplaySymbol();
  void slotDisplayPackage3dThumbnail(const QImage& Thumbnail, const QString& AssetUrn);
  void slotDisplayPackage3dThumbnailError(const QString& error, const QString& AssetUrn);
  void slotDisplayPackage3dThumbnailProgress(int Total, const QString& AssetUrn);
  // The managed-library entries of the menu.
  void CreateManagedLibrary();
  void CopyManagedLibrary();
  void CopyUrnToClipboard();
  void DeleteLibrary();
  void LibraryDeleted(const cLibraryUniqueIdentifier& Library);
  // A library transaction registered under this library's path shows its progress in
  // the description column until it ends.
  void NewLibraryTransaction(const QString& LibraryPath);
  void HandleTransactionUpdate(int size);
  void HandleTransactionEnd();
  void ViewOnWeb();

private:
  void BuildDeviceSetView(const QString& text);
  void RequestDeviceThumbnail();
  void DisconnectThumbnails();

  cLibraryUniqueIdentifier location;
  QImage thumbnail;
  // The 3D package whose thumbnail came back as no image: asked again only once the
  // current 3D package changed, or a broken file would be fetched without end.
  QString thumbnailRefused;
  QMetaObject::Connection thumbnailConnections[3];
};

class cPanelTreeFileDbl : public cPanelTreeFileDrawing {
  Q_OBJECT
public:
  cPanelTreeFileDbl(cPanelTreeBase* parent, const QString& path);
  ~cPanelTreeFileDbl() override;
  // The drawing description, else the block's own description when the file reads as
  // a design block.
  void Setup() override;
  void Display() override;
  // The paste entry appears once the preview loaded the block.
  QMenu* ContextMenu() override;
  // The block the preview loaded; null before.
  oDesignblock* GetDesignBlock() const { return block; }
public slots:
  // The block's description in its dialog; accepted, the block is written back (an
  // example of the program's own is edited as a copy).
  void DefaultAction() override;
  // PASTE of the block into the board window when it holds a board, else into the
  // schematic window.
  void PasteToDrawing();

  // The block's board, its sheets, or both side by side at half the width each.
  void DisplayDbl(const QUrl& LinkUrl);
  void DisplayDbl();

private:
  oDesignblock* block = nullptr;
  cSheetID currentSheet{1, QString()};
};

class cPanelTreeFileCam : public cPanelTreeFile {
  Q_OBJECT
public:
  cPanelTreeFileCam(cPanelTreeBase* parent, const QString& path);
  void Setup() override;
};

class cPanelTreeFileDru : public cPanelTreeFile {
  Q_OBJECT
public:
  cPanelTreeFileDru(cPanelTreeBase* parent, const QString& path);
  void Setup() override;
  QMenu* ContextMenu() override;
public slots:
  // The rules in their dialog; changed rules are written back. The program's own
  // rules are edited as a copy and saved under a name the user chooses.
  void DefaultAction() override;
  void LoadIntoBrd();
};

class cPanelTreeFileMdl : public cPanelTreeFile {
  Q_OBJECT
public:
  cPanelTreeFileMdl(cPanelTreeBase* parent, const QString& path);
  void Setup() override;
};

class cPanelTreeFileTxt : public cPanelTreeFile {
  Q_OBJECT
public:
  cPanelTreeFileTxt(cPanelTreeBase* parent, const QString& path, const QIcon* icon = nullptr);
  void Setup() override;
  QMenu* ContextMenu() override;
public slots:
  // The file as it is, in the text print setup's font ("Txt.Font", else Courier 11).
  void Print();

protected:
  // Scripts and user programs read their files their own way in their own constructors;
  // reading them as text first would only be thrown away.
  cPanelTreeFileTxt(cPanelTreeBase* parent, const QString& path, const QIcon* icon, bool setup);
};

class cPanelTreeFileScr : public cPanelTreeFileTxt {
  Q_OBJECT
public:
  cPanelTreeFileScr(cPanelTreeBase* parent, const QString& path);
  void Setup() override;
  QMenu* ContextMenu() override;
public slots:
  // SCRIPT with this file in the first editor window of the kind.
  void ExecInBrd();
  void ExecInSch();
  void ExecInLbr();
};

class cPanelTreeFileUlp : public cPanelTreeFileTxt {
  Q_OBJECT
public:
  cPanelTreeFileUlp(cPanelTreeBase* parent, const QString& path);
  void Setup() override;
  QMenu* ContextMenu() override;
public slots:
  // RUN with this file in the first editor window of the kind.
  void RunInBrd();
  void RunInSch();
  void RunInLbr();
};

// The board picture of the drawing, stored in the main pane as "CP_board.xpm", with the
// board's size below it; the no-preview block when the drawing holds no board or the
// pane has no room for it. The divisor shares the width with other pictures.
QString BuildBoardPreview(oDrawing* drawing, int divisor);
// What a design that shows no picture shows instead.
QString NoPreviewBlock();
// The sheet picture with the table of all sheets of the drawing's schematic (the cached
// preview drawing when none is given); a sheet link changes the current sheet, any
// other link is opened by the desktop and gives an empty text.
QString BuildSheetPreview(const QUrl& LinkUrl, cSheetID& currentSheet, oDrawing* drawing, int divisor);
// Sets the main pane to the library's file name, version and web link.
void BuildLibraryHeader(const cPanelTreeFileLbr* item);
// Names inside links: double quotes and colons would end the link or split its parts.
QString EncodeLinkText(const QString& text);
QString DecodeLinkText(const QString& text);
// A clicked link as text, reserved characters decoded.
QString GetLinkText(const QUrl& url);

// The first open editor window for files of the extension (".sch", ...); null when
// none is open.
cEditorWindow* FirstPanelEditor(const char* extension);
// The command with one word in that window, which comes to the front; nothing when no
// such window is open.
void RunInPanelEditor(const char* extension, int command, const QString& word);

namespace PanelItemState {
// The form in which known children are compared: the link's target, lower case, native
// separators.
QString KnownKey(const QString& path);
// The one "Managed Libraries" entry, or null.
cPanelTreeVirtualDir*& ManagedLibrariesEntry();
}  // namespace PanelItemState

// Whether the file looks like text: its first 1024 bytes hold no control characters
// other than white space. An empty file is text; one that cannot be read is not.
bool IsTextFile(const QString& path);
// Backup copies of boards, libraries, schematics and design rules (".b#1", ".s##").
bool IsBackupFile(const QString& path);

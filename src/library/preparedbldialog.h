// The design block dialog: in its "Generate Design Block" form it makes a new block of
// an editor window's drawing and its partner (or of copies of their selections); in
// its "Modify Design block" form it edits an existing block or one read from a file.
// The user writes the description, edits the attributes, looks at the sheets and the
// board, and chooses the file name; the caller writes the block.
#pragma once

#include "dialogs/u_dialog.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;
class cEditorWindow;
class cHtmlEditor;
class cMenuAttributes;
class cObjectViewer;
class oDesignblock;
class oDrawing;
class oSheet;

// The attributes a block computes itself from its board; the dialog shows them
// read-only.
extern const QStringList DesignBlockBuiltinAttributes;

class cPrepareDblDialog : public cDialog
{
  Q_OBJECT
public:
  // Mode 0 for WRITE and EDIT, 1 (INFO) shows no previews, 2 (the control panel)
  // offers "Edit" when modifying.
  //
  // Generate: a new block of the window's drawing and its partner, or with
  // selectionOnly of copies of what is selected in them, which the block owns.
  // Without a window, or with nothing to make a block of, the dialog is invalid.
  cPrepareDblDialog(cEditorWindow* window, bool selectionOnly, int mode = 0);
  // Modify the block; a window that edits the block's drawings gives what it shows.
  cPrepareDblDialog(oDesignblock* block, cEditorWindow* window, int mode = 0);
  // Modify the block of a file; save as for a file that ships with the program.
  cPrepareDblDialog(const QString& path, int mode);
  // The dialog owns its block from construction; it deletes one it still owns unless
  // an editor edits that block.
  ~cPrepareDblDialog() override;

  // False at once for an invalid dialog.
  bool Execute(const QPoint& position = QPoint(-1, -1)) override;
  bool IsValid() const { return !invalid; }
  oDesignblock* GetDesignBlock() const { return block; }
  // The caller keeps the block from now on.
  oDesignblock* TakeDesignBlock();
  QString GetFileName() const;
  bool IsEditStarted() const { return editStarted; }
  bool IsSaveAs() const { return saveAs; }

  QTreeWidget* GetSheetsTree() const { return sheetsTree; }
  cObjectViewer* GetSheetPreview() const { return sheetPreview; }
  cObjectViewer* GetBoardPreview() const { return boardPreview; }
  cHtmlEditor* GetDescriptionEditor() const { return description; }
  cMenuAttributes* GetAttributeList() const { return attributes; }

public slots:
  // A file name is asked for first unless editing was started; a cancelled file
  // dialog keeps the dialog open.
  void Ok() override;
  void StartEdit();
  void UpdateSheet(QTreeWidgetItem* Item);

private:
  void CollectDrawings(cEditorWindow* window, bool selectionOnly);
  void BuildUi(bool modify);
  void ShowPreviews(int sheetIndex, bool sheetOnly);
  void ApplyToDesignBlock();
  void SetSaveAs(bool on);

  QTreeWidget* sheetsTree = nullptr;
  bool ownsBlock = false;
  bool invalid = false;
  bool editStarted = false;
  int mode = 0;
  bool saveAs = false;
  oDesignblock* block = nullptr;
  cObjectViewer* boardPreview = nullptr;
  cObjectViewer* sheetPreview = nullptr;
  QList<oSheet*> sheets;
  cHtmlEditor* description = nullptr;
  cMenuAttributes* attributes = nullptr;
  QString fileName;
};

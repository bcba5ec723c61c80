// The design block dialog: in its "Generate Design Block" form it makes a new block of
// an editor window's drawing and its partner (or of their selections) and chooses the
// block's file; in its "Modify Design block" form it edits the description of an
// existing block in place.
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>

class QPlainTextEdit;
class cEditorWindow;
class oDesignblock;

class cPrepareDblDialog : public cDialog
{
  Q_OBJECT
public:
  // The modify form; the block stays the caller's.
  cPrepareDblDialog(oDesignblock* block, QWidget* parent = nullptr);
  // The generate form: a new block that holds the window's drawing and its open
  // partner, or with selectionOnly copies of what is selected in them. The dialog owns
  // the block until TakeDesignBlock. Without a window, or when there is nothing to
  // make a block of (no parts, or none selected), the dialog is invalid and Execute
  // answers false at once.
  cPrepareDblDialog(cEditorWindow* window, bool selectionOnly);
  // Deletes a block it still owns.
  ~cPrepareDblDialog() override;

  bool Execute(const QPoint& position = QPoint(-1, -1)) override;
  bool IsValid() const { return !invalid; }
  oDesignblock* GetDesignBlock() const { return block; }
  // The caller keeps the block from now on.
  oDesignblock* TakeDesignBlock();
  // The file the block is written to.
  QString GetFileName() const;

public slots:
  // The generate form asks for the file first; a cancelled file dialog keeps the
  // dialog open.
  void Ok() override;

private:
  void BuildDescription();
  void CollectDrawings(cEditorWindow* window, bool selectionOnly);

  oDesignblock* block = nullptr;
  bool ownsBlock = false;
  bool saveAs = false;
  bool invalid = false;
  QString fileName;
  QPlainTextEdit* description = nullptr;
};

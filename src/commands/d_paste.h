// PASTE: insert content of clipboard.
#pragma once

#include "commands/commands.h"
#include "commands/cutpaste.h"
#include "geometry/gridsnap.h"
#include "geometry/primitiv.h"
#include "model/o_any.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

class oDesignblock;
class oDrawing;
class oSchematicBase;
class cEditorWindow;

// The first of the two drops of a design block into a board/schematic pair: the block,
// the context and the placement that the partner window's second drop pastes the first
// half with. Program-wide; a later first drop replaces it.
struct cPendingDrop {
  bool pending = false;
  QString fileName;
  cGroupBuffer context;
  cTransformation placement;
};
cPendingDrop& PendingDrop();

// Reads the group that COPY or CUT put on the clipboard into a drawing of its own,
// carries its content at the cursor and inserts it with a click (or at a point typed
// on the command line) in one undo step. Around the insertion it brings the target's
// libraries up to date from the pasted ones, settles conflicting net classes, and
// arranges the board elements that a paste into a schematic creates.
class cCmdPaste : public cCommand
{
public:
  cCmdPaste();
  ~cCmdPaste() override;

  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  void Reset(bool first, bool discard) override;

  // ---- Steps around the insertion ----
  // 1 goes on, 0 abandons the paste.
  int CheckNetClassConflicts();
  void OverwriteNetClasses();
  bool ConfirmCoarseGrid();
  void PlaceNewElements();
  // False abandons the paste.
  bool UpdateLibrariesFromPastedDrawing(oDrawing* source, oDrawing* target);

  // ---- Files and design blocks ----
  // Loads the board and schematic halves of the file that fit the target's pair and
  // checks them; 0 error, 1 carry the content, 3 paste at once.
  eCommandState PasteFromFile();
  // Renames the pasted drawings' parts, instances, elements, nets and signals so that
  // they fit into the target, lets the user review the net names, and pastes both
  // halves. False abandons the paste.
  bool MergePastedSchematic(const cTransformation& placement, bool intoCurrentSheet);

  oAny* GetContentObject() const { return m_contentObject; }
  const cGroupBuffer& GetPasteContext() const { return m_pasteContext; }

private:
  bool LoadContent();
  oAny* FindContentObject() const;
  bool CheckBackannotation();
  void RenameCollidingPins();
  // False, with the content left as it was, when the copies would hold more objects
  // than one paste may make.
  bool ReplicateArray();
  // Refuses the array that ReplicateArray would not make, undoing the open step.
  eCommandState ArrayTooLarge();
  // Gives the pasted parts and elements their names raised by the number option.
  void ApplyNameOffset();
  // Closes the undo step that is open in the target, undoes it and forgets it, once.
  void AbandonOpenStep();
  void CompletePlacement();
  void PasteSingle();
  // What follows a successful insertion on both roads.
  void AfterMerge();
  // The open editor window of the partner drawing, found by the kind of file it shows.
  cEditorWindow* FindPartnerWindow() const;
  // Puts PASTE DBL with the words and the file in front of the window's queue.
  void QueueDrop(cEditorWindow* window, bool second) const;
  // Where a board half goes when no click places it: below the target board.
  void GetPlacementBelowBoard(int32_t& x, int32_t& y) const;
  bool ResolveFileName(const QString& text);
  void ClearFileContent();

  oDrawing* m_targetDrawing = nullptr;
  oDrawing* m_boardDrawing = nullptr;
  oDrawing* m_schematicDrawing = nullptr;
  // The drawing whose content is pasted: the clipboard's, or one half of a file.
  oDrawing* m_sourceDrawing = nullptr;
  std::unique_ptr<oDrawing> m_clipboardDrawing;
  // The halves of a file or design block; the block owns its own drawings.
  oDrawing* m_pastedBoard = nullptr;
  oDrawing* m_pastedSchematic = nullptr;
  std::unique_ptr<oDrawing> m_ownedBoard;
  std::unique_ptr<oDrawing> m_ownedSchematic;
  std::unique_ptr<oDesignblock> m_block;
  QString m_fileName;
  oAny* m_contentObject = nullptr;
  oAnyPseudo m_placeholder;
  cGroupBuffer m_pasteContext;
  cBox m_boardBoxBefore;
  int m_elementCountBefore = 0;
  cGridSnap m_boardGrid;
  QSet<int> m_overwriteClasses;
  int m_nameOffset = 0;
  int m_arrayColumns = -1;
  int m_arrayRows = -1;
  int m_arrayColumnStep = -1;
  int m_arrayRowStep = -1;
  int m_arrayValues = 0;
  bool m_arrayColumnsLeft = false;
  bool m_arrayRowsUp = false;
  bool m_committed = false;
  // Finish has a step open that it must close.
  bool m_stepOpen = false;
  cTransformation m_placement;
  int32_t m_placeX = 0;
  int32_t m_placeY = 0;
  cRotation m_placeRotation;
  bool m_cancelled = false;
  bool m_designBlockMode = false;
  bool m_arrayMode = false;
  bool m_arrayReplicated = false;
  // The objects of the content that each copy of an array repeats.
  int64_t m_arrayObjects = 0;
  bool m_intoCurrentSheet = false;
  bool m_secondDrop = false;
  bool m_firstDrop = false;
  bool m_boardHalfSkipped = false;
  // While the command runs, copies of locked objects follow the cursor.
  cLockOverride m_lockOverride;
};

// Design blocks: a reusable piece of a design, a schematic and the boards that belong to
// it with a description and named attributes, kept in a ".dbl" file.
#pragma once

#include "model/o_any.h"

#include <QHash>
#include <QList>
#include <QString>

class cXmlReadContext;

class oDesignblock : public oAny
{
public:
  explicit oDesignblock(oAny* owner = nullptr, bool headerOnly = false);
  // Each drawing belongs to one block at most: blocks are never copied.
  oDesignblock(const oDesignblock&) = delete;
  oDesignblock& operator=(const oDesignblock&) = delete;
  // Deletes the drawings the block owns.
  ~oDesignblock() override;

  KELVO_OBJECT_CAST(Designblock)

  // ---- Drawings ----
  // A board is refused, with a message, when it is not consistent with the block's
  // schematic; so is a schematic that is not consistent with the first board.
  bool AddDrawing(oDrawing* board, bool owned);
  bool SetSchematic(oDrawing* schematic, bool owned);
  // Null outside the list. With take the block gives up the drawing it owns and hands
  // it over, once; a drawing it does not own is not handed over.
  oDrawing* GetBoard(int index, bool take);
  oDrawing* GetSchematic(bool take);
  int GetBoardCount() const { return m_boards.size(); }
  bool HasDrawing(const oDrawing* drawing) const;
  void DeleteBoards();

  // ---- Description, attributes, state ----
  QString GetDescription() const override { return m_description; }
  // Marks the block modified when the text differs; no undo.
  void ChangeDescription(const QString& text) override;
  const QHash<QString, QString>& GetAttributes() const { return m_attributes; }
  // Marks the block modified when the table differs.
  void SetAttributes(const QHash<QString, QString>& attributes);
  // Plain setters for readers: no comparison, no mark.
  void AssignDescription(const QString& text) { m_description = text; }
  void AssignAttributes(const QHash<QString, QString>& attributes) { m_attributes = attributes; }
  // The block's own changes, or those of a drawing since it was saved.
  bool IsModified() const;
  bool IsHeaderOnly() const { return m_headerOnly; }
  bool IsUntitled() const { return m_untitled; }
  const QString& GetFileName() const { return m_fileName; }
  // The block is untitled exactly when the name holds the untitled mark; drawings that
  // belong to a project take the name without the mark.
  void SetFileName(const QString& name);
  void SetUntitled(bool on);
  // BOARDSIZE, LAYERS and AIRWIRES of a block with exactly one board.
  void UpdateAttributes();

  // ---- Files ----
  // False when the file cannot be opened or written; a backup leaves the marks alone.
  bool WriteFile(const QString& name, bool backup);
  void WriteDocument(cXmlWriter& writer) const;

  // ---- oAny ----
  oAny* Duplicate() const override { return nullptr; }
  // Swaps the whole contents: each drawing keeps exactly one owning block.
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Designblock"); }
  // The inside of <designblock>.
  void WriteXml(cXmlWriter& writer) const override;

private:
  // Whether the board and the schematic describe the same design; with a message when not.
  bool CheckConsistency(oDrawing* board, oDrawing* schematic) const;
  bool BelongsToProject() const;

  QList<oDrawing*> m_boards;
  QList<bool> m_boardOwned;
  bool m_schematicOwned = false;
  bool m_modified = false;
  bool m_headerOnly;
  bool m_untitled = true;
  oDrawing* m_schematic = nullptr;
  QHash<QString, QString> m_attributes;
  QString m_description;
  QString m_fileName;
};

// The character inside a file name that marks a block not yet saved under that name.
extern const QChar DesignBlockUntitledMark;

// A block with an empty board and an empty schematic; null when a file of the name
// exists and the name is not marked untitled.
oDesignblock* CreateDesignBlock(const QString& name);
// Null when the file cannot be opened (quietly) or, when read whole, holds an error
// (with a message). A header-only reading takes the description and attributes only
// and returns what it found.
oDesignblock* LoadDesignBlockFile(const QString& name, bool headerOnly);
// The document around <designblock>; null when it holds no block. The file name
// names the block in messages while it is read.
oDesignblock* ReadDesignBlockDocument(cXmlReadContext& reader, bool headerOnly,
                                      const QString& fileName = QString());
oDesignblock* ReadXmlDesignblock(cXmlReadContext& reader, oAny* owner, bool headerOnly,
                                 const QString& fileName = QString());

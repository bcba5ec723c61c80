// The chooser of a design block to paste: the design-block folders as a tree of block
// files that open into their schematic, sheets and boards, a search over names,
// descriptions and attributes, and a preview of the entry chosen.
#pragma once

#include "dialogs/u_dialog.h"

#include <QGridLayout>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include <memory>

class QCheckBox;
class QToolButton;
class QTreeWidget;
class cDrawWindow;
class cObjectViewer;
class cPatternComboBox;
class cTextBrowser;
class oAny;
class oDesignblock;

// One entry of the block tree.
class cDblTreeItem : public QTreeWidgetItem
{
public:
  enum eType : int {
    dtBoard = 0,
    dtBlock = 1,
    dtFolder = 2,
    dtSchematic = 4,
    dtSheet = 5,
  };

  cDblTreeItem(QTreeWidget* tree, eType type, const QString& label);
  cDblTreeItem(QTreeWidgetItem* parent, eType type, const QString& label);
  ~cDblTreeItem() override;

  eType GetType() const { return m_type; }
  // The drawing, sheet or block shown by the entry; a block entry owns its block.
  oAny* GetObject() const { return m_object; }
  void SetObject(oAny* object) { m_object = object; }
  oDesignblock* GetBlock() const;
  // The block of a block entry: a header-only request takes what is there, a full one
  // reads the file again unless the block was read whole. Null when it cannot be read.
  oDesignblock* Load(bool full);
  // The text the search looks in: the label, and the description and attributes when
  // asked for (bit 0 description, bit 1 attributes).
  QString GetSearchText(int scopes) const;
  QString GetDescription() const;
  QHash<QString, QString> GetAttributes() const;

private:
  eType m_type;
  oAny* m_object = nullptr;
};

// The search field of the chooser: scope check boxes, a clear button and the pattern
// box.
class cDblSearchBar : public QGridLayout
{
  Q_OBJECT
public:
  cDblSearchBar(QWidget* parent, const QStringList& scopes);

  // Bit i is set when the i-th scope box is checked.
  int GetScopes() const;
  QString GetText() const;
  cPatternComboBox* GetComboBox() const { return combo; }
  QCheckBox* GetScopeBox(int index) const;

signals:
  void StartSearch();

public slots:
  void SetSearchPending();
  void ClearSearch();
  void Search();

private:
  QList<QCheckBox*> scopeBoxes;
  QToolButton* clearButton = nullptr;
  cPatternComboBox* combo = nullptr;
  bool searchPending = false;
};

class cPasteDblDialog : public cDialog
{
  Q_OBJECT
public:
  explicit cPasteDblDialog(cDrawWindow* window);
  // The preview shows objects of the blocks, which go with the tree.
  ~cPasteDblDialog() override;

  QString GetFileName() const { return chosenPath; }
  QTreeWidget* GetTree() const { return tree; }
  cDblSearchBar* GetSearchBar() const { return searchBar; }
  cObjectViewer* GetPreview() const { return preview; }
  cTextBrowser* GetDescriptionView() const { return description; }
  QTreeWidget* GetAttributeTable() const { return attributes; }

  // Fills the tree from the design-block folders.
  void Fill();

public slots:
  void Expand(QTreeWidgetItem* item);
  void Collapse(QTreeWidgetItem* item);
  void SetPreview(QTreeWidgetItem* item, QTreeWidgetItem* previous);
  void SlotSearch();
  void UseItem(QTreeWidgetItem* item);
  void Ok() override;
  void reject() override;

private:
  void AddFolderContents(QTreeWidgetItem* parent, const QString& folder);
  // Loads the block of a block entry whole and gives it its children.
  bool LoadFully(cDblTreeItem* item);
  void ShowDescription(const QString& text, const QHash<QString, QString>& values);

  QTreeWidget* tree = nullptr;
  cDblSearchBar* searchBar = nullptr;
  cObjectViewer* preview = nullptr;
  cTextBrowser* description = nullptr;
  QTreeWidget* attributes = nullptr;
  bool preferBoard = false;
  oDesignblock* currentBlock = nullptr;
  QString chosenPath;
};

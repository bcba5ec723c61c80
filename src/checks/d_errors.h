// The errors window: the findings of the ERC (schematic editor) or of the DRC (board
// editor), grouped by type, shown in the drawing, approved and disapproved.
#pragma once

#include "dialogs/u_dialog.h"
#include "editor/editorwindow.h"

#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>

#include <cstdint>
#include <vector>

class QCheckBox;
class QPushButton;
class QShortcut;
class QTreeWidget;
class cDrawWindow;
class cError;
class cErrorHandler;
class cSheetID;
class oSchematic;

// One row of the tree: a section (index -1 to -4), a DRC kind group (0 to 24) or a
// finding's entry (its position in the list).
class cMenuErrorItem : public QTreeWidgetItem
{
public:
  cMenuErrorItem(int index, const QIcon& icon);
  int GetIndex() const { return m_index; }
  void SetIndex(int index) { m_index = index; }
  const QIcon& GetIcon() const { return m_icon; }
  // Shows the icon normal or greyed.
  void ShowIcon(bool active);
  // The key the tree sorts by, kept until the sort column or order change.
  QString GetSortKey(int column, Qt::SortOrder order) const;
  bool operator<(const QTreeWidgetItem& other) const override;

private:
  int m_index;
  QIcon m_icon;
  mutable QString m_sortKey;
  mutable int m_sortState = -1;
};

class cMenuErrors : public cDialog
{
  Q_OBJECT
public:
  enum : int { SectionConsistency = -1, SectionErrors = -2, SectionWarnings = -3, SectionApproved = -4 };
  enum : int { GroupCount = 25 };

  cMenuErrors(cDrawWindow* canvas, cErrorHandler* list, const QString& kindName, const QString& title,
              const QStringList& headers);
  ~cMenuErrors() override;

  // The owner's entry point: with rebuild the tree is made anew from the list, and
  // unless keepHidden the window is shown and raised; without rebuild it is hidden
  // (unless keepHidden).
  virtual void Refresh(bool rebuild, bool keepHidden);
  virtual void MarkCurrentSheet() {}
  virtual void Clear();

  QTreeWidget* GetTree() const { return m_tree; }
  cMenuErrorItem* GetSection(int index) const;
  cMenuErrorItem* GetGroup(int section, int kind) const;
  QCheckBox* GetCenteredBox() const { return m_centered; }
  QPushButton* GetClearButton() const { return m_clearButton; }
  QPushButton* GetApproveButton() const { return m_approveButton; }
  cErrorHandler* GetList() const { return m_list; }
  cDrawWindow* GetCanvas() const { return m_canvas; }

public slots:
  virtual void ShowError(QTreeWidgetItem* item);
  virtual void SetSectionTitles();
  void CenterError(QTreeWidgetItem* item);
  void SetButtons();
  void EnsureVisible();
  void CenteredChanged(int state);
  void ClearErrors();
  void ToggleApproved();
  bool IsLeaf(QTreeWidgetItem* item) const;

protected:
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

  void AddEntry(int index);
  void ClearMarkers();
  // The canvas of the open board window of the schematic's name; null for none.
  cDrawWindow* FindBoardCanvas() const;
  void ShowArea(cDrawWindow* canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // The parent an entry of the finding goes under; null for no entry.
  cMenuErrorItem* ParentFor(const cError* finding, bool approved) const;
  void ToggleEntry(cMenuErrorItem* item);
  // The entries below the item: its groups' and its own.
  std::vector<cMenuErrorItem*> EntriesBelow(QTreeWidgetItem* item) const;
  // Section, section count and group counts as the base shows them.
  int CountEntries(cMenuErrorItem* section) const;

  cErrorHandler* m_list;
  cDrawWindow* m_canvas;
  QString m_kindName;
  QTreeWidget* m_tree = nullptr;
  cMenuErrorItem* m_sections[4] = {};
  std::vector<cMenuErrorItem*> m_groups[3];  // errors, warnings, approved
  QCheckBox* m_centered = nullptr;
  QPushButton* m_clearButton = nullptr;
  QPushButton* m_approveButton = nullptr;
  // The drawing window's save key, which reaches that window only while it is active.
  QShortcut* m_saveShortcut = nullptr;
  bool m_needsPlacement = true;
};

class cMenuErcErrors : public cMenuErrors
{
  Q_OBJECT
public:
  explicit cMenuErcErrors(cDrawWindow* canvas);
  void MarkCurrentSheet() override;

public slots:
  void ShowError(QTreeWidgetItem* item) override;
  void SetSectionTitles() override;

private slots:
  void SetSheetOrganisation(eSheetOrganisation kind, const cSheetID& first, const cSheetID& second,
                            const oSchematic* schematic);
};

class cMenuDrcErrors : public cMenuErrors
{
  Q_OBJECT
public:
  explicit cMenuDrcErrors(cDrawWindow* canvas);

public slots:
  void SetSectionTitles() override;
};

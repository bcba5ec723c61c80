// SHOW: show objects.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"
#include "model/o_multip.h"
#include "model/o_sheet.h"

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

#include <memory>
#include <vector>

class cDrawWindow;
class QTreeWidget;

// One line of the match list: an object found on a sheet the editor does not show, a
// persistent group, one sheet's share of a group, or a name found nowhere (no object).
class cShowMenuItem : public QTreeWidgetItem
{
public:
  // A name found nowhere shows the name as typed and no type.
  cShowMenuItem(QTreeWidget* tree, oAny* object, const QString& name, const cSheetID& sheet);
  // A part of a group on one sheet: no type.
  cShowMenuItem(QTreeWidgetItem* parent, oAny* object, const QString& name, const cSheetID& sheet);

  oAny* GetObject() const { return m_object; }
  // Names in natural order, so that R2 comes before R10.
  bool operator<(const QTreeWidgetItem& other) const override;

  // "-" for no sheet, else the bare number of a top sheet or "module:number".
  static QString SheetText(const cSheetID& sheet);
  // The sheet a sheet text names; "-" and anything unreadable give number 0.
  static cSheetID ParseSheetText(const QString& text);

private:
  void SetTexts(const QString& name, const QString& type, const cSheetID& sheet);

  oAny* m_object = nullptr;
};

// The names of a schematic that the sheet being edited does not hold, with where they
// are: choosing one shows its sheet centred on it.
class cShowMenu : public cDialog
{
  Q_OBJECT
public:
  cShowMenu(cDrawWindow* drawWindow, bool zoom);
  // Closing takes the shown entry off the canvas.
  ~cShowMenu() override;

  QTreeWidget* GetTree() const { return m_tree; }
  // After the entries were added: every column as wide as its contents.
  void FitColumns();
  // What the list put on the canvas: the chosen entry's object, or the container
  // standing in for a group; null when nothing is shown.
  oAny* GetShown() const { return m_shown; }

public slots:
  void CurrentItemChanged();

private:
  void RemoveShown();

  cDrawWindow* m_drawWindow = nullptr;
  bool m_zoom = false;
  QTreeWidget* m_tree = nullptr;
  oAny* m_shown = nullptr;
  std::unique_ptr<oContainer> m_container;
};

class cCmdShow : public cCommand
{
public:
  cCmdShow();
  // The highlight goes with the command.
  ~cCmdShow() override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  // A command that takes the canvas over drops the highlight and the status text.
  void Reset(bool first, bool discard) override;

  // Looks the name up in the edited sheet, board or library object; a new line first
  // drops what the last one showed.
  eCommandState NameParameter(const QString& text);
  const oContainer& GetShown() const { return m_objects; }

private:
  void DisplayResult();
  void ResetShown();
  // The match list of the names the edited sheet does not hold.
  void ShowMatchList();
  void AddMatches(cShowMenu& menu, const QString& name);

  oAny* m_picked = nullptr;
  oContainer m_objects;
  QStringList m_names;
  // Each name after one blank.
  QString m_found;
  QString m_notFound;
  QString m_status;
  bool m_resultShown = false;
  bool m_zoom = false;
  std::vector<std::unique_ptr<oContainer>> m_groupContainers;
};

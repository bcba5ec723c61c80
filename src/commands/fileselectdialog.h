// The browser in which SCRIPT and RUN let the user pick a file of their kind: a
// choice of folder, the files of the folder with the first line of their description,
// a search by name and the whole description of the file in view.
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>
#include <QStringList>

class cTextBrowser;
class cTreeWidget;
class cTreeWidgetSearch;
class QComboBox;
class QTreeWidgetItem;

class cFileSelectDialog : public cDialog
{
  Q_OBJECT
public:
  // The folders are one text of ";"-separated folders; extension is ".scr" or ".ulp".
  cFileSelectDialog(const QString& title, const QString& extension, const QString& folders);

  // Lists the current folder's files, then runs the dialog.
  bool Execute(const QPoint& position = QPoint(-1, -1)) override;
  // Empty when none.
  const QString& GetChosenFile() const { return m_chosenFile; }
  cTreeWidget* GetList() const { return m_list; }
  QComboBox* GetFolders() const { return m_folders; }
  cTextBrowser* GetView() const { return m_view; }
  cTreeWidgetSearch* GetSearch() const { return m_search; }

public slots:
  // Shows the item's description; its file becomes the chosen one.
  void DisplayItemInfo(QTreeWidgetItem* item);
  void done(int result) override;

protected:
  // The description of a listed file: text that may be HTML.
  virtual QString ReadDescription(const QString& path) = 0;
  void FillList(const QString& folder);
  void SetChosenFile(const QString& path) { m_chosenFile = path; }
  // Lays out the folder row, the list, the browse and search row and the view.
  void Build(const QString& folderLabel, bool labelBeside, const QString& searchPlaceholder);
  QPushButton* GetBrowseButton() const { return m_browse; }

private:
  QString m_extension;
  QString m_chosenFile;
  QComboBox* m_folders = nullptr;
  cTreeWidget* m_list = nullptr;
  cTreeWidgetSearch* m_search = nullptr;
  cTextBrowser* m_view = nullptr;
  QPushButton* m_browse = nullptr;
  QStringList m_folderList;
};

// Folders of a list with ";": every part, empty parts kept; the second one is current.
QStringList SplitFolderList(const QString& folders, int& current);

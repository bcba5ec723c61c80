// The library lists of the library manager in their least form: the list of libraries
// to pick several from, and the manager itself, which marks libraries in use.
#pragma once

#include "dialogs/u_dialog.h"
#include "filelocation.h"

#include <QList>
#include <QPoint>
#include <QString>

class QListWidget;

// The libraries of the table of contents that can be opened (local files and
// downloaded managed libraries), several selectable.
class cListLibrariesDialog : public cDialog {
  Q_OBJECT
public:
  cListLibrariesDialog(QWidget* parent, const QString& title);
  // False when nothing is selected.
  bool GetSelectedLibraries(QList<cFileLocation>& locations) const;
  QListWidget* GetList() const { return list; }

private:
  QListWidget* list;
  QList<cFileLocation> entries;
};

// Every library of the table of contents with its in-use mark; OK takes the marks over.
class cManageLibrariesDialog : public cDialog {
  Q_OBJECT
public:
  explicit cManageLibrariesDialog(QWidget* parent = nullptr);
  // Opened from a notice about the design's libraries: with the libraries still to be
  // downloaded, with those that have updates in view.
  cManageLibrariesDialog(bool showDownload, bool showUpdate, QWidget* parent = nullptr);
  bool GetDownloadFlag() const { return showDownload; }
  bool GetUpdateFlag() const { return showUpdate; }
  // Lists the libraries afresh and runs the dialog modally; true when accepted.
  bool Exec(const QPoint& position = QPoint(-1, -1));
  QListWidget* GetList() const { return list; }

private:
  void Fill();

  QListWidget* list;
  QList<cFileLocation> entries;
  bool showDownload = false;
  bool showUpdate = false;
};

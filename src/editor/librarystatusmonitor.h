// The check of a board or schematic editor for its design's managed libraries: whether
// the library service offers newer versions of them and whether some are not on this
// computer yet. The outcome is one notice in the editor's banner, whose link opens the
// library manager.
#pragma once

#include "filelocation.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class cEditorWindow;

class cDesignEditorLibraryStatusMonitor : public QObject
{
  Q_OBJECT
public:
  // Held by the window, which it lives and dies with.
  explicit cDesignEditorLibraryStatusMonitor(cEditorWindow* window);

  // A link the user clicked in the banner: the library manager's links open it.
  void HandleBannerAction(const QString& action);

  bool AreLibrariesNotDownloaded() const { return librariesNotDownloaded; }
  bool AreUpdatesAvailable() const { return updatesAvailable; }

public slots:
  void CheckLibrariesUpdateAvailable();
  void SlotCheckUnknownLibraries();
  // Starts a check for a signed-in user; a check started while another one runs
  // starts its own requests.
  void CheckLibrariesStatus();

private:
  void Collect();
  void RequestLatestVersions();
  void RequestUnlistedLibraries();
  void ShowNotice();

  const QString linkAll = QStringLiteral("#open_lib_manager");
  const QString linkDownload = linkAll + QStringLiteral("_download");
  const QString linkUpdate = linkAll + QStringLiteral("_update");
  QStringList unlistedLibraries;
  QList<cFileLocation> notDownloaded;
  QHash<QString, cFileLocation> knownLibraries;
  cEditorWindow* editorWindow;
  bool librariesNotDownloaded = false;
  // Once found, offered for the life of the window.
  bool updatesAvailable = false;
};

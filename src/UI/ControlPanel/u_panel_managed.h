// Managed folders in the control panel's tree: one item per folder of the library
// service that the library settings list, holding the cached copies of its managed
// libraries; folders the user may not edit stand under "Managed Libraries".
#pragma once

#include "UI/ControlPanel/u_panel_items.h"

#include <QMap>
#include <QString>

#include <functional>

class cSettingsStore;

class cPanelTreeManagedFolder : public cPanelTreeDirBase {
  Q_OBJECT
public:
  // An empty path: the name serves as path (a managed folder has no folder on disk).
  cPanelTreeManagedFolder(cPanelTreeBase* parent, int number, const QString& name, const QString& path);

  void Display() override;
  bool Refresh(const QString& changedPath, bool dropPreview) override;
  QMenu* ContextMenu() override;
  void Setup() override;
  void Fill(const QMap<QString, bool>* known) override;
  int GetNumber() const { return number; }
  const QString& GetName() const { return name; }
  // "Unknown Managed Folder" has no web page.
  void UseEmptyMenuFiller() { menuFiller = fillers[0]; }
  // The folder's page on the library service.
  QString PageUrl() const;

public slots:
  void ViewManagedFolderOnWeb();
  void UseAllLibraries() override;
  void UseNoLibraries() override;
  void DefaultAction() override;

private:
  void UseFolder(bool use);

  int number = -2;
  QString name;
  std::function<void(cPanelTreeManagedFolder*, QMenu*)> fillers[2];
  std::function<void(cPanelTreeManagedFolder*, QMenu*)> menuFiller;
};

// The settings store of the library records ("Lbr.Folder.", "Lbr.Managed.").
cSettingsStore& ManagedLibrarySettings();
// The identity of managed library m as its records give it.
cLibraryUniqueIdentifier ReadManagedLibraryLocation(const QString& number);
// Builds "Managed Libraries" with "Unknown Managed Folder" under the Libraries entry and
// keeps the folders in step with the settings and the service.
void BuildManagedLibraries(cPanelTreeDir* libraries, const QString& managedFolder);
// Re-reads the folders from the settings: new ones are made, a changed role moves a
// folder between the entry and "Managed Libraries", and each folder is filled.
void RefreshManagedFolders();
// The folder of that number, or null.
cPanelTreeManagedFolder* FindManagedFolder(int number);
// Asks the service for the user's folders; the folders follow when it has answered.
void StartManagedFolderUpdate();

// The library settings of one test, for tests of managed libraries.
#pragma once

#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "files.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The library settings of one test: no records, a file of their own, numbering afresh.
// The folders of downloaded copies made under the test's URNs go afterwards.
class tLibrarySettings {
public:
  tLibrarySettings() : store(GetDefaultSettingsStore()), oldFile(store.GetFileName())
  {
    Clean();
    store.SetFileName(dir.filePath(QStringLiteral("libraries.rc")));
    ResetManagedRecordNumbers();
  }
  ~tLibrarySettings()
  {
    Clean();
    // A control panel the test made reads the store from the managed-library folder
    // instead of this test's file: that file is left without the test's records too, or
    // the next control panel reads them back.
    if (store.GetFileName() != dir.filePath(QStringLiteral("libraries.rc")))
      store.Save();
    store.SetFileName(oldFile);
    for (const QString& urn : urns)
      QDir(GetManagedLibraryDirectory() + QLatin1Char('/') + UrnToFolderName(urn)).removeRecursively();
    cLbrToc::Instance().Clear();
  }
  void Clean()
  {
    store.RemoveWithPrefix(QStringLiteral("Lbr.Managed."));
    store.RemoveWithPrefix(QStringLiteral("Lbr.Folder."));
  }
  // A URN of this process, whose copy is removed at the end.
  QString Urn(const QString& name)
  {
    urns << QStringLiteral("urn:velm.kelvo:library:t%1-%2").arg(QCoreApplication::applicationPid()).arg(name);
    return urns.last();
  }
  QString Id(const QString& name) { return Urn(name).mid(23); }
  QString Get(int number, const char* field) const
  {
    return store.Contains(Key(number, field)) ? store.GetString(Key(number, field)) : QStringLiteral("<none>");
  }
  static QString Key(int number, const char* field)
  {
    return QStringLiteral("Lbr.Managed.%1.%2").arg(number).arg(QLatin1String(field));
  }

  QTemporaryDir dir;
  cSettingsStore& store;
  QString oldFile;
  QStringList urns;
};

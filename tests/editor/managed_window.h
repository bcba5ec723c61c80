// A library editor window of its own on a copy of the small managed library of the
// editor tests, made as the program makes them (it deletes itself once closed).
#pragma once

#include "managed_toc_entry.h"
#include "Document/Document.h"
#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "editor/editorwindows.h"
#include "filelocation.h"
#include "library/lbrtoc.h"
#include "managed_folder_rights.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "scoped_setting.h"

#include <QFile>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QByteArray ManagedLibraryContents()
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/data/managed.lbr"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFileBytes(const QString& path, const QByteArray& contents)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

inline QByteArray ReadFileBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct tManagedWindowOptions {
  bool managed = true;
  bool locallyModified = false;
  bool editable = true;
  bool checkForUpdates = false;
  // The managed folder the table of contents records for the library, in which the
  // user may edit as editable says.
  int folderId = 40;
  // The library's URN; empty for one of its own.
  QString urn;
};

struct tManagedWindow {
  explicit tManagedWindow(const tManagedWindowOptions& options = tManagedWindowOptions(),
                          const QByteArray& contents = ManagedLibraryContents())
    : layout("Window.Lbr.Layout", nullptr), position("Window.Lbr.Position", nullptr)
  {
    static int serial = 0;
    urn = options.urn.isEmpty() ? QStringLiteral("urn:velm.kelvo:library:%1/5").arg(3000 + ++serial) : options.urn;
    path = dir.filePath(QStringLiteral("managed.lbr"));
    EXPECT_TRUE(WriteFileBytes(path, contents));
    document = cDocumentManager::Instance().OpenDocument(path.toStdString(), cFileLocation(), odEditorMode);
    EXPECT_TRUE(document);
    if (options.managed) {
      cFileLocation location;
      location.kind = cFileLocation::flManagedItem;
      location.urn = urn;
      location.displayName = QStringLiteral("managed");
      location.number = 5;
      location.flag = options.locallyModified ? 1 : 0;
      document->GetDrawing()->GetLibrary()->SetFileLocation(location);
      rights = std::make_unique<tManagedFolderRights>(options.folderId, options.editable);
      tocEntry = std::make_unique<tManagedTocEntry>(location, path, true, options.folderId);
      // A copy the service made: it carries the asset URNs.
      cLbrToc::Instance().FindLibrary(location)->hasUrns = true;
    }
    window = new cLibraryEditorWindow(document, options.checkForUpdates);
    ClearCommandQueue(window->GetQueue());
  }
  ~tManagedWindow()
  {
    if (window) {
      window->EndCommand(true);
      delete window.data();
    }
    tocEntry.reset();
    rights.reset();
  }
  oDrawing* drawing() const { return window->GetDrawing(); }
  oLibrary* library() const { return drawing()->GetLibrary(); }

  std::unique_ptr<tManagedFolderRights> rights;
  std::unique_ptr<tManagedTocEntry> tocEntry;
  cScopedSetting layout;
  cScopedSetting position;
  QTemporaryDir dir;
  QString path;
  QString urn;
  ManagedRef document;
  QPointer<cLibraryEditorWindow> window;
};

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
#include "library/managedlibraries.h"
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
  // The folder the table of contents knows for the managed library; -2 none.
  int folderId = -2;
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
      RegisterManagedLibrary(urn, options.editable);
      tocEntry = std::make_unique<tManagedTocEntry>(location, path, true, options.folderId);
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
    ForgetManagedLibrary(urn);
    tocEntry.reset();
  }
  oDrawing* drawing() const { return window->GetDrawing(); }
  oLibrary* library() const { return drawing()->GetLibrary(); }

  std::unique_ptr<tManagedTocEntry> tocEntry;
  cScopedSetting layout;
  cScopedSetting position;
  QTemporaryDir dir;
  QString path;
  QString urn;
  ManagedRef document;
  QPointer<cLibraryEditorWindow> window;
};

// What the program learns when a library file was saved: a managed library's copy the
// user saved holds edits of this computer, and its record says so, so that neither a
// newer copy of the installation's library cache nor the removal of the bundled
// libraries takes them.
#include "UI/textwindow.h"

#include "../application/window_cleanup.h"
#include "file_windows.h"
#include "files.h"
#include "library/lbrtoc.h"
#include "library/librarycache.h"
#include "library/u_lbr.h"
#include "library_settings.h"
#include "managed_folder_rights.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "application/version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace FileSavedTest {

QByteArray Contents()
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/library/data/rcl.lbr"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileSaved : public ::testing::Test {
protected:
  void TearDown() override { CloseEditorWindowsAndPanel(); }
  // A downloaded copy in the managed folder 21 and its entry in the table of contents.
  QString Download(const QString& name)
  {
    QString path;
    QString error;
    EXPECT_TRUE(StoreDownloadedLibrary(Contents(), settings.Urn(name), 3, true, name, QStringLiteral("Ada"), QString(),
                                       path, 21, error))
        << error.toStdString();
    cLbrToc::Instance().LoadManagedLibraries();
    return path;
  }
  QString Modified(const QString& name) { return settings.Get(FindManagedRecordIndex(Urn(name)), "modified"); }
  QString Urn(const QString& name) const
  {
    return QStringLiteral("urn:velm.kelvo:library:t%1-%2").arg(QCoreApplication::applicationPid()).arg(name);
  }

  QTemporaryDir home;
  cScopedEnvironment homeVariable{"KELVO_HOME", home.path()};
  tLibrarySettings settings;
};

// Saved through the channel every write of a drawing takes: the copy whose path it is
// counts as edited, another copy and a local library do not change.
TEST_F(FileSaved, ASavedManagedCopyIsMarkedEdited)
{
  const QString saved = Download(QStringLiteral("saved"));
  Download(QStringLiteral("other"));
  QTemporaryDir local;
  const QString localPath = local.filePath(QStringLiteral("local.lbr"));
  QFile file(localPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(Contents()) > 0);
  file.close();
  UseLibraryFile(true, localPath);
  ASSERT_EQ(Modified(QStringLiteral("saved")), QStringLiteral("0"));

  NotifyFileSaved(nullptr, localPath);
  EXPECT_EQ(Modified(QStringLiteral("saved")), QStringLiteral("0"));
  NotifyFileSaved(nullptr, saved);
  EXPECT_EQ(Modified(QStringLiteral("saved")), QStringLiteral("1"));
  EXPECT_EQ(Modified(QStringLiteral("other")), QStringLiteral("0"));
  const cLbrTocLibrary* library = nullptr;
  for (const cLbrTocLibrary* entry : cLbrToc::Instance().GetLibraries())
    if (entry->location.GetUrn() == Urn(QStringLiteral("saved")))
      library = entry;
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->location.flag, 1) << "the entry shows the local edits";
}

// The user's own edit: a managed library of a folder the user may change, opened from
// the panel, edited and written in the library editor. Its record says it was edited,
// and a removal of the bundled libraries keeps it.
TEST_F(FileSaved, ALibraryEditedAndWrittenInTheEditorKeepsItsEdits)
{
  const tManagedFolderRights rights(21, true);
  const QString path = Download(QStringLiteral("mine"));
  cMessageAnswers answers;
  cEditorWindow* editor = OpenFileEditorWindow(path);
  ASSERT_NE(editor, nullptr);
  TypeCommandLine(editor, QStringLiteral("EDIT MINE.pac; LAYER 21; WIRE 0.01 (0 0) (0.1 0.1);"));
  editor->EndCommand(true);
  TypeCommandLine(editor, QStringLiteral("WRITE;"));
  delete editor;
  QApplication::processEvents();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  file.close();
  ASSERT_TRUE(written.contains("<package name=\"MINE\"")) << "written in place";
  EXPECT_EQ(Modified(QStringLiteral("mine")), QStringLiteral("1"));

  // The same library in a cache, of the same version: the removal keeps the edited copy.
  const cScopedSetting installed(QStringLiteral("Lbr.ManagedCacheInstalled.") + GetVersionString(), QString());
  const cScopedSetting automatic("Lbr.ManagedInstallAutomatically", nullptr);
  QTemporaryDir cache;
  SetLibraryCacheDirectory(cache.path());
  QFile list(cache.filePath(QStringLiteral("libraries.json")));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write(QStringLiteral("[{\"id\": \"%1\", \"name\": \"mine\", \"author\": \"Ada\", \"hub_id\": 21, "
                            "\"hub_name\": \"Mine\", \"version\": 3, \"has_urns\": true}]")
                 .arg(Urn(QStringLiteral("mine")).mid(23))
                 .toUtf8());
  list.close();
  QString message;
  EXPECT_TRUE(RemoveLibraryCache(message)) << message.toStdString();
  SetLibraryCacheDirectory(QString());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), written);
}

}  // namespace FileSavedTest

// What the tests of the control panel's tree share: a private home, the program's
// icons, no editor window or panel left from before, and a look at an item's children.
#pragma once

#include "../../application/window_cleanup.h"
#include "controls/iconset.h"
#include "file_dialog_answer.h"
#include "files.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

class tPanelTreeTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { LoadSvgIcons(GetProgramFolder()); }
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(home.isValid());
    root = QDir(home.path()).canonicalPath();
  }
  void TearDown() override { CloseEditorWindowsAndPanel(); }
  QString Path(const QString& name) const { return root + QLatin1Char('/') + name; }
  static QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& name)
  {
    for (int i = 0; item && i < item->childCount(); ++i)
      if (item->child(i)->text(0) == name)
        return item->child(i);
    return nullptr;
  }
  static QStringList ChildNames(const QTreeWidgetItem* item)
  {
    QStringList names;
    for (int i = 0; item && i < item->childCount(); ++i)
      names << item->child(i)->text(0);
    return names;
  }

  // A panel made under a display offers the start-up files of the new user folders in
  // file dialogs: cancelled here, as they are without one.
  cFileDialogAnswer startupOffers;
  QTemporaryDir home;
  QString root;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  // The tree keeps its sort order there when it goes; the next test starts from none.
  cScopedSetting header{"ControlPanel.Header1", nullptr};
  cMessageAnswers answers;
};

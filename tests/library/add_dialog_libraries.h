// The libraries of the ADD dialog tests, in the library folder of a private home:
// "ttl" in use (device sets 74*00 in LS and HC with and without "D", LED with three
// variants, OPAMP in version 3 with local edits, R with two 3D
// packages, C, OPAMP-SO, R10, R2 and r3; packages DIL14 with pads and SO8 with SMDs;
// symbols NAND, PWR and RES) and "rcl" (its own DIL14) out of use.
#pragma once

#include "filelocation.h"
#include "library/lbrtoc.h"

#include "library_table.h"
#include "qt_print.h"
#include "scoped_environment.h"
#include "scoped_setting.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

class cAddDialogLibraries : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("libs")));
    for (const char* name : {"ttl.lbr", "rcl.lbr"}) {
      const QString target = Path(QLatin1String(name));
      ASSERT_TRUE(QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/library/data/") + QLatin1String(name), target));
      QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    StartLibraryTable();
    UseLibraryFile(false, Path(QStringLiteral("rcl.lbr")));
  }
  void TearDown() override
  {
    cLbrToc::Instance().Clear();
    ListTechnologies() = true;
  }
  QString Path(const QString& name) const { return home.filePath(QStringLiteral("libs/") + name); }

  QTemporaryDir home;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  cScopedSetting folders{QStringLiteral("Directories.Lbr"), home.filePath(QStringLiteral("libs"))};
  cScopedSetting system{"Directories.UseSystemDirs", "0"};
};

// The row reached from the first top-level row through the first child of every level.
inline QTreeWidgetItem* FirstLeaf(const QTreeWidget& tree)
{
  QTreeWidgetItem* row = tree.topLevelItem(0);
  while (row && row->childCount() > 0)
    row = row->child(0);
  return row;
}

// The tree as text in its present order: "ttl(74*00(74HC00, 74LS00), R)".
inline QString Outline(const QTreeWidgetItem* row)
{
  QString text = row->text(0);
  if (row->childCount() == 0)
    return text;
  QStringList children;
  for (int i = 0; i < row->childCount(); ++i)
    children << Outline(row->child(i));
  return text + QLatin1Char('(') + children.join(QStringLiteral(", ")) + QLatin1Char(')');
}

inline QString Outline(const QTreeWidget& tree)
{
  QStringList rows;
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    rows << Outline(tree.topLevelItem(i));
  return rows.join(QStringLiteral("; "));
}

// A group delete of a whole schematic and its undo, as a user types them: the undo
// gives back every part, pin reference and net, and the file written after it is the
// file written before the delete.
#include "design_growth.h"
#include "run_folder.h"

#include <gtest/gtest.h>

namespace schematic_group_delete_test {

using commands_test::tRunFolder;

TEST(SchematicGroupDelete, UndoGivesBackEveryPinReferenceAndNetAndTheFileReadsBackTheSame)
{
  // Rows of 100 parts: a row's first pin 1 and last pin 2 have no reference, so both
  // the found and the missing references of a pin are asked for.
  for (const int parts : {3, 250}) {
    SCOPED_TRACE(parts);
    tRunFolder folder;
    ASSERT_TRUE(folder.Write(QStringLiteral("s.sch"), design_growth::SchematicOfParts(parts)));
    folder.Run(QStringLiteral("WRITE 'before.sch'; GROUP ALL; DELETE (>0 0); WRITE 'deleted.sch'; UNDO; "
                              "WRITE 'undone.sch'; REDO; WRITE 'redone.sch'; QUIT"),
               QStringLiteral("s.sch"));
    const QString before = folder.Text(QStringLiteral("before.sch"));
    ASSERT_EQ(before.count(QStringLiteral("<pinref ")), 2 * (parts - (parts + 99) / 100)) << folder.Output().toStdString();
    const QString deleted = folder.Text(QStringLiteral("deleted.sch"));
    EXPECT_FALSE(deleted.isEmpty()) << folder.Output().toStdString();
    for (const char* tag : {"<pinref ", "<instance ", "<net ", "<part "})
      EXPECT_FALSE(deleted.contains(QLatin1String(tag))) << tag;
    EXPECT_EQ(folder.Text(QStringLiteral("undone.sch")), before);
    EXPECT_EQ(folder.Text(QStringLiteral("redone.sch")), deleted);
  }
}

} // namespace schematic_group_delete_test

// Command lines of the footprint, symbol and device-set editors as a user types them
// in a kelvo -C run, on copies of the commands' libraries; every library written is
// read again.
#include "run_folder.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace library_edit_runs_test {

using commands_test::tRunFolder;

// The names of the tag's elements in the XML, in the order written.
QStringList Names(const QString& xml, const char* tag)
{
  QStringList names;
  const QRegularExpression element(QStringLiteral("<%1 name=\"([^\"]*)\"").arg(QLatin1String(tag)));
  for (auto it = element.globalMatch(xml); it.hasNext();)
    names << it.next().captured(1);
  return names;
}

TEST(LibraryEditRuns, CopiesOfNamedObjectsTakeTheNextFreeName)
{
  const struct {
    const char* what;
    const char* commands;
    const char* tag;
    QStringList names;
  } cases[] = {
      {"COPY of a pad", "EDIT R0805.pac; GRID MM 1; COPY (-0.95 0) (5 5)", "smd", {"1", "2", "1@1"}},
      {"two COPYs of a pad", "EDIT R0805.pac; GRID MM 1; COPY (-0.95 0) (5 5); COPY (-0.95 0) (5 -5)", "smd",
       {"1", "2", "1@1", "1@2"}},
      {"COPY of a pin", "EDIT R.sym; GRID MM 1; COPY (-5.08 0) (20 20)", "pin", {"1", "2", "1@1"}},
      {"PATTERN of a pad", "EDIT R0805.pac; GRID MM 1; PATTERN LINEAR 3 2 MM 0 MM (-0.95 0) (5 5)", "smd",
       {"1", "2", "1@1", "1@2", "1@3"}},
      {"COPY of a gate", "EDIT R.dev; GRID MM 1; COPY (0 0) (20 0)", "gate", {"G$1", "G$1@1"}},
  };
  // The device set without package variants, which take no further gate.
  QString library = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/attribute.lbr")));
  library.replace(QRegularExpression(QStringLiteral("<devices>.*</devices>"), QRegularExpression::DotMatchesEverythingOption),
                  QStringLiteral("<devices>\n</devices>"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRunFolder folder;
    ASSERT_TRUE(folder.Write(QStringLiteral("attribute.lbr"), library.toUtf8()));
    folder.Run(QLatin1String(c.commands) + QStringLiteral("; WRITE 'c.lbr'; QUIT"), QStringLiteral("attribute.lbr"));
    QStringList names = Names(folder.Text(QStringLiteral("c.lbr")), c.tag);
    EXPECT_EQ(names, c.names) << folder.Output().toStdString();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    folder.ExpectDesignFilesRead();
  }
}

// The reader refuses a ";" in a technology name: the command and the dialog refuse it
// too. Every other printable character is written and read back.
TEST(LibraryEditRuns, TechnologyNamesAreThoseTheReaderTakes)
{
  tRunFolder folder;
  folder.Copy(QStringLiteral("commands/data/connect.lbr"));
  folder.Run(QStringLiteral("EDIT 74*00.dev; PACKAGE DIL14 N; TECHNOLOGY 'A;B'; WRITE '@ed.lbr'; QUIT"),
             QStringLiteral("connect.lbr"));
  EXPECT_TRUE(folder.Output().contains(QStringLiteral("Invalid character in technology!")))
      << folder.Output().toStdString();
  EXPECT_FALSE(folder.Text(QStringLiteral("ed.lbr")).contains(QStringLiteral("A;B")));
  folder.ExpectDesignFilesRead();

  // Each printable character but the quote (which ends the word) in one name.
  QString name;
  for (char c = 33; c < 127; ++c)
    if (c != '\'' && c != ';')
      name += QLatin1Char(c);
  tRunFolder all;
  all.Copy(QStringLiteral("commands/data/connect.lbr"));
  all.Run(QStringLiteral("EDIT 74*00.dev; PACKAGE DIL14 N; TECHNOLOGY '%1'; WRITE '@ed.lbr'; QUIT").arg(name),
          QStringLiteral("connect.lbr"));
  EXPECT_FALSE(all.Output().contains(QStringLiteral("Invalid character"))) << all.Output().toStdString();
  EXPECT_TRUE(all.Text(QStringLiteral("ed.lbr")).contains(QStringLiteral("<technology name=\"")));
  all.ExpectDesignFilesRead();
}

TEST(LibraryEditRuns, APadOfTheEditedFootprintMovesWithoutAnAssertion)
{
  for (const char* move : {"MOVE (-0.95 0) (-3 0)", "GROUP ALL; MOVE (> 0 0) (1 1)"}) {
    SCOPED_TRACE(move);
    tRunFolder folder;
    folder.Copy(QStringLiteral("commands/data/attribute.lbr"));
    folder.Run(QStringLiteral("EDIT R0805.pac; GRID MM 1; %1; WRITE 'm.lbr'; QUIT").arg(QLatin1String(move)),
               QStringLiteral("attribute.lbr"));
    EXPECT_FALSE(folder.Output().contains(QStringLiteral("unexpected condition"))) << folder.Output().toStdString();
    EXPECT_EQ(folder.last.exitCode, 0);
    const QString written = folder.Text(QStringLiteral("m.lbr"));
    EXPECT_NE(written, folder.Text(QStringLiteral("attribute.lbr"))) << "the pad moved";
    folder.ExpectDesignFilesRead();
  }
}

TEST(LibraryEditRuns, ALibraryWrittenUnderANewNameIsThatFileForTheRestOfTheLine)
{
  tRunFolder folder;
  const QByteArray original = ReadFileBytes(folder.Copy(QStringLiteral("commands/data/attribute.lbr")));
  folder.Run(QStringLiteral("EDIT R.dev; PREFIX X; WRITE 'new.lbr'; PREFIX Y; WRITE; QUIT"),
             QStringLiteral("attribute.lbr"));
  EXPECT_EQ(ReadFileBytes(folder.Path(QStringLiteral("attribute.lbr"))), original) << "the original is not written";
  EXPECT_TRUE(folder.Text(QStringLiteral("new.lbr")).contains(QStringLiteral("prefix=\"Y\"")))
      << folder.Output().toStdString();
  folder.ExpectDesignFilesRead();
}

// One UNDO after UPDATE in the device-set editor takes the update back: the device set
// was opened again inside the step, which started a new undo history.
TEST(LibraryEditRuns, UndoTakesBackAnUpdateInTheDeviceSetEditor)
{
  {
    SCOPED_TRACE("UPDATE in the device-set editor");
    tRunFolder plain;
    plain.Copy(QStringLiteral("model/data/design.lbr"));
    plain.Run(QStringLiteral("EDIT R.dev; WRITE 'un.lbr'; QUIT"), QStringLiteral("design.lbr"));
    tRunFolder folder;
    folder.Copy(QStringLiteral("model/data/design.lbr"));
    folder.Copy(QStringLiteral("commands/data/update/b/rcl.lbr"), QStringLiteral("rcl_b.lbr"));
    folder.Run(QStringLiteral("EDIT R.dev; UPDATE ./rcl_b.lbr; WRITE 'ed.lbr'; UNDO; WRITE 'un.lbr'; REDO; "
                              "WRITE 're.lbr'; QUIT"),
               QStringLiteral("design.lbr"));
    const QString original = plain.Text(QStringLiteral("un.lbr"));
    EXPECT_NE(folder.Text(QStringLiteral("ed.lbr")), original) << "the update changed something";
    EXPECT_EQ(folder.Text(QStringLiteral("un.lbr")), original) << folder.Output().toStdString();
    EXPECT_EQ(folder.Text(QStringLiteral("re.lbr")), folder.Text(QStringLiteral("ed.lbr")));
    folder.ExpectDesignFilesRead();
  }
}

} // namespace library_edit_runs_test

namespace library_edit_runs_test {

// A copy into the library is one undo step, although the copied object is opened for
// editing inside it, which clears the undo history: UNDO took nothing back and left the
// copy. UNDO works on the object shown: the steps of an object opened before no longer
// reach, so a second UNDO leaves the wire drawn there, and REDO brings the copy back.
TEST(LibraryEditRuns, UndoTakesBackACopyAndNeverReachesAnObjectShownBefore)
{
  const QString drawn = QStringLiteral("EDIT R0805.pac; GRID MM; LAYER 1; WIRE 0.2 (0 3) (3 3); ");
  const QString wire = QStringLiteral("<wire x1=\"0\" y1=\"3\" x2=\"3\" y2=\"3\" width=\"0.2\" layer=\"1\"/>");
  const struct {
    const char* what;
    const char* step;
    const char* copy;  // the name of what the step copies, or null
  } cases[] = {
      {"COPY from another library", "COPY R0805@other 'NEWPAC'", "<package name=\"NEWPAC\">"},
      {"COPY within the library", "COPY R0805@ 'NEWPAC'", "<package name=\"NEWPAC\">"},
      {"COPY of a symbol", "COPY R.sym@other 'NEWSYM'", "<symbol name=\"NEWSYM\">"},
      {"EDIT of another object", "EDIT R.sym", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRunFolder folder;
    folder.Copy(QStringLiteral("commands/data/attribute.lbr"));
    folder.Copy(QStringLiteral("commands/data/attribute.lbr"), QStringLiteral("other.lbr"));
    folder.Run(QStringLiteral("USE ./other.lbr; ") + drawn + QLatin1String(c.step) +
                   QStringLiteral("; WRITE 'ed.lbr'; UNDO; WRITE 'un.lbr'; UNDO; WRITE 'un2.lbr'; REDO; "
                                  "WRITE 're.lbr'; QUIT"),
               QStringLiteral("attribute.lbr"));
    const QString edited = folder.Text(QStringLiteral("ed.lbr"));
    const QString undone = folder.Text(QStringLiteral("un.lbr"));
    EXPECT_TRUE(edited.contains(wire)) << folder.Output().toStdString();
    if (c.copy) {
      EXPECT_TRUE(edited.contains(QLatin1String(c.copy))) << folder.Output().toStdString();
      EXPECT_FALSE(undone.contains(QLatin1String(c.copy))) << "UNDO takes the copy back";
      EXPECT_EQ(folder.Text(QStringLiteral("re.lbr")), edited) << "REDO brings it back";
    }
    EXPECT_TRUE(undone.contains(wire)) << "the footprint drawn before is not changed";
    EXPECT_EQ(folder.Text(QStringLiteral("un2.lbr")), undone) << "nothing before reaches";
    folder.ExpectDesignFilesRead();
    if (!c.copy)
      continue;
    // The copy taken back, the footprint shown before is shown again: a wire drawn now
    // lands in it.
    folder.Run(QStringLiteral("USE ./other.lbr; ") + drawn + QLatin1String(c.step) +
                   QStringLiteral("; UNDO; GRID MM; LAYER 1; WIRE 0.2 (0 5) (3 5); WRITE 'sh.lbr'; QUIT"),
               QStringLiteral("attribute.lbr"));
    const QString shown = folder.Text(QStringLiteral("sh.lbr"));
    const int footprint = shown.indexOf(QStringLiteral("<package name=\"R0805\">"));
    const int drawnThere = shown.indexOf(QStringLiteral("<wire x1=\"0\" y1=\"5\" x2=\"3\" y2=\"5\""));
    ASSERT_GE(footprint, 0);
    EXPECT_GT(drawnThere, footprint) << folder.Output().toStdString();
    EXPECT_LT(drawnThere, shown.indexOf(QStringLiteral("</package>"), footprint));
  }
}

} // namespace library_edit_runs_test

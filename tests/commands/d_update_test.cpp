// UPDATE typed into the schematic or the board of a project pair: the embedded libraries
// brought up to date from the library folder in one undo step that restores both
// drawings, renaming by "oldname = newname" and by the version suffix, the questions of
// the resolution, the refusals of the parameters, the report of what stayed behind, the
// run in a library drawing, and runs through kelvo -C.
#include "commands/d_update.h"
#include "library/librarydialogs.h"
#include "model/o_drawin.h"

#include "dialog_driver.h"
#include "headless_run.h"
#include "process_runner.h"
#include "screenshot.h"
#include "update_pair.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>

namespace UpdateCommandTest {

using UpdateTest::tUpdatePair;

// The whole text is compared, blank line included. It is expected after updates that change a
// board, while the test of a schematic without a board expects no message in its place.
const char* const Reminder = "The library update has modified the board.\n\nPlease run a Design Rule Check (DRC).";

// The width of the first pad of the footprint R0805 as the XML writes it, in every
// library that holds it, in order.
QStringList PadWidths(const QString& xml)
{
  // One entry comes out for each match, so comparing the result with a one-element list checks two
  // things: the width itself, and that exactly one library of the drawing holds R0805. The widths
  // stay text as written in the XML; "1.40" would not equal "1.4".
  QStringList widths;
  // The pattern wants the smd of pad 1 on the line right after the package tag, so a description
  // or another element written between them makes the footprint drop out of the list. [^>]* keeps
  // the search for dx inside that one tag.
  const QRegularExpression pad(QStringLiteral("<package name=\"R0805\">\n<smd name=\"1\" [^>]*dx=\"([0-9.]+)\""));
  for (auto it = pad.globalMatch(xml); it.hasNext();)
    widths << it.next().captured(1);
  return widths;
}

// Gives the embedded libraries in document order with duplicates kept; callers join them with a
// blank, so "rcl lib@2" checks names, number and order at once. The name has to be the first
// attribute of the tag, and the library="..." references of parts and elements do not match.
QStringList LibraryNames(const QString& xml)
{
  QStringList names;
  const QRegularExpression library(QStringLiteral("<library name=\"([^\"]+)\""));
  for (auto it = library.globalMatch(xml); it.hasNext();)
    names << it.next().captured(1);
  return names;
}

TEST(UpdateCommand, ChangingLinesUpdateBothDrawingsInOneUndoStep)
{
  // The widths tell which file was read: 1.4 comes from a/rcl.lbr and 1.5 from rcl2. The third row
  // therefore proves that the content was exchanged along with the name, and the last row that
  // upper case and the .lbr ending still find rcl. In each row lib@2 stays as it was.
  const struct {
    const char* line;
    const char* schematicLibraries;
    const char* boardLibraries;
    const char* description;  // of the schematic's device set R
    const char* width;        // of R0805 in both drawings
    const char* status;
    bool reminder;
  } cases[] = {
    {"UPDATE rcl", "rcl lib@2", "rcl lib@2", "Resistor, new", "1.4", "finished - schematic and board modified!", true},
    {"UPDATE;", "rcl lib@2", "rcl lib@2", "Resistor, new", "1.4", "finished - schematic and board modified!", true},
    {"UPDATE rcl = rcl2", "rcl2 lib@2", "rcl2 lib@2", "Resistor, second", "1.5",
     "finished - schematic and board modified!", true},
    {"UPDATE RCL.lbr", "rcl lib@2", "rcl lib@2", "Resistor, new", "1.4", "finished - schematic and board modified!", true},
  };
  // Each line runs once from the schematic and once from the board, eight runs in all, and the
  // expected result is the same for both. Every run builds its own pair, since an update changes
  // both drawings and leaves an undo step behind.
  for (bool inBoard : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1 in the %2").arg(QString::fromLatin1(c.line), inBoard ? "board" : "schematic").toStdString());
      tUpdatePair pair;
      ASSERT_TRUE(pair.IsLinked());
      cEditorWindow* window = inBoard ? pair.boardWindow : pair.schematicWindow;
      const QString schematicBefore = pair.SchematicXml();
      const QString boardBefore = pair.BoardXml();
      // Steps are counted in the log of the window that took the command. The single Undo on that
      // same log further down has to bring back both drawings, whichever half was typed into.
      const int steps = pair.Log(window).GetStepCount();
      pair.Type(window, QString::fromLatin1(c.line));
      EXPECT_EQ(pair.Messages(), c.reminder ? QString::fromLatin1(Reminder) : QString());
      // Calling last() on an empty list is not allowed in Qt, so the test stops here if the
      // command reported no status at all.
      ASSERT_FALSE(pair.status.texts.isEmpty());
      EXPECT_EQ(pair.status.texts.last(), QString::fromLatin1(c.status));
      const QString schematic = pair.SchematicXml();
      const QString board = pair.BoardXml();
      EXPECT_EQ(LibraryNames(schematic).join(QLatin1Char(' ')), QString::fromLatin1(c.schematicLibraries));
      EXPECT_EQ(LibraryNames(board).join(QLatin1Char(' ')), QString::fromLatin1(c.boardLibraries));
      EXPECT_TRUE(schematic.contains(QStringLiteral("<description>%1</description>").arg(QString::fromLatin1(c.description))));
      EXPECT_EQ(PadWidths(schematic), QStringList{QString::fromLatin1(c.width)});
      EXPECT_EQ(PadWidths(board), QStringList{QString::fromLatin1(c.width)});
      // The parts and elements stay where they were, on the library's new name.
      const QString library = LibraryNames(schematic).first();
      for (const char* name : {"R1", "R2"}) {
        EXPECT_TRUE(schematic.contains(QStringLiteral("<part name=\"%1\" library=\"%2\" deviceset=\"R\"").arg(QString::fromLatin1(name), library)));
        EXPECT_TRUE(board.contains(QStringLiteral("<element name=\"%1\" library=\"%2\" package=\"R0805\"").arg(QString::fromLatin1(name), library)));
      }
      // The signal's connection to pad 2 of R1 has to survive the exchange of the footprint
      // beneath it; an update that deleted and newly placed the element could lose this line while
      // the name and width checks above still passed.
      EXPECT_TRUE(board.contains(QStringLiteral("<contactref element=\"R1\" pad=\"2\"/>")));
      // Exactly one step for both drawings, however many libraries were touched. Comparing the
      // full XML after one Undo then shows that nothing of the update lies outside that step.
      EXPECT_EQ(pair.Log(window).GetStepCount(), steps + 1);
      pair.Log(window).Undo(false);
      EXPECT_EQ(pair.SchematicXml(), schematicBefore);
      EXPECT_EQ(pair.BoardXml(), boardBefore);
    }
}

TEST(UpdateCommand, AFileIsLoadedOnceForBothDrawings)
{
  tUpdatePair pair;
  pair.TypeInSchematic(QStringLiteral("UPDATE;"));
  // The filter keeps only the "processing" lines, and the list must hold exactly one. That rules
  // out a second load of rcl for the board, and also any such line for lib@2, for which no file is
  // processed.
  EXPECT_EQ(pair.status.texts.filter(QStringLiteral("processing")),
            QStringList{QStringLiteral("processing rcl (%1)...").arg(QFileInfo(pair.Path(QStringLiteral("a/rcl.lbr"))).absoluteFilePath())});
}

TEST(UpdateCommand, RefusedParametersChangeNothing)
{
  // The rows separate errors that look alike: a suffix word after a library name is out of place,
  // while a second one after a first is one too many, even when the signs differ. The rename form
  // takes exactly one name on each side of '=', so a missing old name, an extra name on either
  // side or a suffix word in front all give the same message.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"UPDATE a/rcl = x", "Oldname in 'oldname = newname' must not contain a path!"},
    {"UPDATE rcl +@", "'+/-@' must be the first parameter in Update!"},
    {"UPDATE +@ +@", "There can be only one '+/-@' parameter!"},
    {"UPDATE -@ +@", "There can be only one '+/-@' parameter!"},
    {"UPDATE = x", "'=' can only be used with 'oldname = newname'!"},
    {"UPDATE a b = c", "'=' can only be used with 'oldname = newname'!"},
    {"UPDATE a = b c", "'=' can only be used with 'oldname = newname'!"},
    {"UPDATE +@ a = b", "'=' can only be used with 'oldname = newname'!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tUpdatePair pair;
    const QString before = pair.BothXml();
    pair.TypeInSchematic(QString::fromLatin1(c.line));
    EXPECT_EQ(pair.Messages(), QString::fromLatin1(c.message));
    EXPECT_EQ(pair.BothXml(), before);
    // The pair is new in each row, so an undo step found here could only come from the refused
    // command. This catches an empty step, which the XML comparison would not show.
    EXPECT_FALSE(pair.Log(pair.schematicWindow).CanUndo());
  }
}

TEST(UpdateCommand, OnlyTheDefaultVariantAndOnlyDesignsTakeTheSuffixWords)
{
  {
    tUpdatePair pair;
    // The variant is set directly in the settings and not by a command, so no undo step or message
    // of another command gets mixed into the check.
    pair.schematic()->GetSettings().currentVariant = QStringLiteral("LOW");
    const QString before = pair.BothXml();
    pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
    EXPECT_EQ(pair.Messages(), QStringLiteral("The Update command can only be used in the default assembly variant!"));
    pair.schematic()->GetSettings().currentVariant.clear();
    EXPECT_EQ(pair.BothXml(), before);
  }
  // With both arguments false neither drawing of the pair is opened; only its folder of files and
  // its recorders of messages and status are used. The library is then opened from that folder in
  // a window of its own.
  tUpdatePair pair(false, false);
  cEditorWindow* library = OpenFileEditorWindow(pair.Path(QStringLiteral("a/rcl.lbr")));
  ASSERT_NE(library, nullptr);
  const QString before = library->GetDrawing()->WriteString();
  // Only the suffix words are refused in a library. UPDATE with the name of a library works there,
  // as InALibraryOnlyTheNamedFootprintComesIn shows.
  pair.Type(library, QStringLiteral("UPDATE +@"));
  EXPECT_EQ(pair.Messages(), QStringLiteral("'Update +/-@' can only be used in a board or schematic!"));
  EXPECT_EQ(library->GetDrawing()->WriteString(), before);
}

TEST(UpdateCommand, TheDialogChoosesTheLibrariesAndCancelChangesNothing)
{
  // A bare UPDATE opens the dialog, whereas "UPDATE;" in the tests above takes all libraries
  // without asking.
  tUpdatePair pair;
  const QString before = pair.BothXml();
  cModalDriver driver;
  // The handler has to be queued before the command is typed, because the dialog is modal and the
  // call returns only once it has been closed. An ASSERT inside the handler leaves just the
  // handler and not the test, so Handled() and the checks that follow still run.
  driver.Queue([](QWidget* modal) {
    auto* dialog = qobject_cast<cListLibrariesDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Update"));
    // A row is selected before Cancel is pressed, so that the unchanged XML shows the choice being
    // dropped and not merely an empty selection.
    dialog->GetTree()->topLevelItem(0)->setSelected(true);
    dialog->GetCancelButton()->click();
  });
  pair.TypeInSchematic(QStringLiteral("UPDATE"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(pair.BothXml(), before);
  EXPECT_FALSE(pair.Log(pair.schematicWindow).CanUndo());
  EXPECT_EQ(pair.Messages(), QString());

  // Without a selection OK cannot be pressed, and closing ends as silently.
  driver.Queue([](QWidget* modal) {
    auto* dialog = qobject_cast<cListLibrariesDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->GetOkButton()->isEnabled());
    dialog->reject();
  });
  pair.TypeInSchematic(QStringLiteral("UPDATE"));
  EXPECT_EQ(pair.BothXml(), before);
  EXPECT_FALSE(pair.Log(pair.schematicWindow).CanUndo());

  driver.Queue([](QWidget* modal) {
    auto* dialog = qobject_cast<cListLibrariesDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // The row is found by its text and all the others are deselected, so the test depends neither
    // on the order of the list nor on a selection the dialog may start with.
    for (int row = 0; row < dialog->GetTree()->topLevelItemCount(); ++row)
      dialog->GetTree()->topLevelItem(row)->setSelected(dialog->GetTree()->topLevelItem(row)->text(0) == QLatin1String("rcl"));
    SaveScreenshot(dialog, QStringLiteral("update_library_list"));
    dialog->GetOkButton()->click();
  });
  pair.TypeInSchematic(QStringLiteral("UPDATE"));
  // Handled() counts over the whole life of the driver: one for Cancel, one for the closed dialog
  // and one for OK.
  EXPECT_EQ(driver.Handled(), 3);
  EXPECT_EQ(PadWidths(pair.BoardXml()), QStringList{QStringLiteral("1.4")});
  EXPECT_EQ(pair.status.texts.last(), QStringLiteral("finished - schematic and board modified!"));
}

TEST(UpdateCommand, ResolutionQuestionsAndMisses)
{
  {
    // No library file fits any embedded library.
    tUpdatePair pair;
    cScopedSetting empty{QStringLiteral("Directories.Lbr"), pair.Path(QStringLiteral("none"))};
    // The table of libraries is started again after the folder setting has changed, so that the
    // command resolves names against the new folders. The other tests here that change the setting
    // or a library file do the same before they type UPDATE.
    StartLibraryTable();
    const QString before = pair.BothXml();
    pair.TypeInSchematic(QStringLiteral("UPDATE;"));
    EXPECT_EQ(pair.Messages(), QString());
    EXPECT_EQ(pair.status.texts.last(), QStringLiteral("finished - nothing to do."));
    EXPECT_EQ(pair.BothXml(), before);
  }
  for (bool cancel : {true, false}) {
    // Two files named rcl.
    tUpdatePair pair;
    // The setting takes several folders separated by semicolons. Both hold an rcl.lbr, so the name
    // alone no longer decides and the user is asked.
    cScopedSetting both{QStringLiteral("Directories.Lbr"), pair.Path(QStringLiteral("a")) + QLatin1Char(';') + pair.Path(QStringLiteral("b"))};
    StartLibraryTable();
    const QString before = pair.BothXml();
    cModalDriver driver;
    QString title;
    driver.Queue([&](QWidget* modal) {
      auto* dialog = qobject_cast<cPromptListDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      auto* list = dialog->findChild<QListWidget*>();
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->count(), 2);
      // Row 1 is made current in the cancelled run as well, so Cancel has to ignore it. With OK it
      // leads to the file in folder b, whose pad is 1.6 wide; taking the first file would give
      // 1.4.
      list->setCurrentRow(1);
      (cancel ? dialog->GetCancelButton() : dialog->GetOkButton())->click();
    });
    pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(title, QStringLiteral("Select Library"));
    if (cancel) {
      EXPECT_EQ(pair.status.texts.last(), QStringLiteral("canceled"));
      EXPECT_EQ(pair.BothXml(), before);
    } else {
      EXPECT_EQ(PadWidths(pair.BoardXml()), QStringList{QStringLiteral("1.6")}) << "the second folder's file";
    }
  }
  // The question about nosuch decides over the rest of the line. OK skips that one name and still
  // updates rcl; Cancel gives up the whole command, so rcl stays old as well although its file
  // could be found.
  for (bool ok : {true, false}) {
    tUpdatePair pair;
    const QString before = pair.BothXml();
    pair.answers.Answer(ok ? mbOk : mbCancel);
    pair.TypeInSchematic(QStringLiteral("UPDATE nosuch rcl"));
    EXPECT_EQ(pair.answers.Texts().value(0), QStringLiteral("Can't open nosuch"));
    if (ok) {
      EXPECT_EQ(pair.status.texts.last(), QStringLiteral("finished - schematic and board modified!"));
    } else {
      EXPECT_EQ(pair.status.texts.last(), QStringLiteral("canceled"));
      EXPECT_EQ(pair.BothXml(), before);
    }
  }
}

TEST(UpdateCommand, AQuestionOfTheAnalysisCancelledReadsAsCanceled)
{
  // The new R offers only technology "X": the parts' empty technology is asked for.
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "chosen");
    tUpdatePair pair;
    // The library file is changed before the update: the search starts at the description of the
    // device set R, so the technology replaced is the first one after it and not one of an earlier
    // set. The two ASSERTs stop the test if the file no longer contains these texts, as it would
    // then check nothing.
    QByteArray library = ReadFileBytes(pair.Path(QStringLiteral("a/rcl.lbr")));
    const QByteArray from = "<description>Resistor, new</description>";
    const int set = library.indexOf(from);
    ASSERT_GE(set, 0);
    const int technology = library.indexOf("<technology name=\"\"/>", set);
    ASSERT_GT(technology, set);
    library.replace(technology, int(qstrlen("<technology name=\"\"/>")), "<technology name=\"X\"/>");
    ASSERT_TRUE(WriteFileBytes(pair.Path(QStringLiteral("a/rcl.lbr")), library));
    StartLibraryTable();
    const QString before = pair.BothXml();
    cModalDriver driver;
    QString asked;
    driver.Queue([&](QWidget* modal) {
      auto* dialog = qobject_cast<cPromptListDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      asked = dialog->windowTitle();
      dialog->findChild<QListWidget*>()->setCurrentRow(0);
      (cancel ? dialog->GetCancelButton() : dialog->GetOkButton())->click();
    });
    pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
    EXPECT_EQ(driver.Handled(), 1);
    // The title tells this question from the choice between files of the same name, which is
    // headed "Select Library". Both use the same kind of dialog.
    EXPECT_EQ(asked, QStringLiteral("UPDATE"));
    ASSERT_FALSE(pair.status.texts.isEmpty());
    if (cancel) {
      EXPECT_EQ(pair.status.texts.last(), QStringLiteral("canceled"));
      EXPECT_EQ(pair.BothXml(), before);
    } else {
      EXPECT_EQ(pair.status.texts.last(), QStringLiteral("finished - schematic and board modified!"));
      // The chosen technology has to arrive in the schematic itself; the status line would read
      // the same if the answer had been ignored.
      EXPECT_TRUE(pair.SchematicXml().contains(QStringLiteral("technology=\"X\"")));
    }
  }
}

TEST(UpdateCommand, RenamingToALibraryTheDesignUsesFails)
{
  tUpdatePair pair;
  const QString before = pair.BothXml();
  // The drawing already embeds rcl, so the rename would leave two libraries of one name and the
  // parts' references would be ambiguous. The second command fails for the opposite reason: its
  // old name is not embedded at all.
  pair.TypeInSchematic(QStringLiteral("UPDATE lib@2 = rcl"));
  EXPECT_EQ(pair.Messages(), QStringLiteral("Library 'rcl' is already used in this drawing!"));
  EXPECT_EQ(pair.status.texts.last(), QStringLiteral("failed"));
  EXPECT_EQ(pair.BothXml(), before);

  pair.TypeInSchematic(QStringLiteral("UPDATE nosuch = rcl2"));
  EXPECT_EQ(pair.Messages(), QStringLiteral("Library 'nosuch' is not used in this drawing!"));
  EXPECT_EQ(pair.BothXml(), before);
}

// The pair's schematic alone, its libraries named as given.
QString Renamed(const QString& xml, const QString& rcl, const QString& lib2)
{
  // The definitions and the references have to change together, or the parts would name a library
  // the file does not hold. The order matters too: rcl is replaced first, so if it were given the
  // name "lib@2", the second pair of replacements would rename it again.
  QString text = xml;
  text.replace(QStringLiteral("name=\"rcl\""), QStringLiteral("name=\"%1\"").arg(rcl));
  text.replace(QStringLiteral("library=\"rcl\""), QStringLiteral("library=\"%1\"").arg(rcl));
  text.replace(QStringLiteral("name=\"lib@2\""), QStringLiteral("name=\"%1\"").arg(lib2));
  text.replace(QStringLiteral("library=\"lib@2\""), QStringLiteral("library=\"%1\"").arg(lib2));
  return text;
}

TEST(UpdateCommand, VersionSuffixesComeAndGo)
{
  // Adding takes the next free number: with lib@1 present, lib becomes lib@2. Removing drops the
  // whole number, so b@12 becomes b, unless that name is taken. A library that cannot be renamed
  // is passed over silently when the line names none, but gets a message when it is named, and the
  // remaining names are still worked on: lib@2 is reported and rcl becomes rcl@1.
  const struct {
    const char* rcl;
    const char* lib2;
    const char* line;
    const char* libraries;
    const char* messages;
    const char* status;
  } cases[] = {
    {"rcl", "lib@2", "UPDATE +@", "rcl@1 lib@2", "", "renamed 1 library"},
    {"rcl", "lib@2", "UPDATE -@", "rcl lib", "", "renamed 1 library"},
    {"lib", "lib@1", "UPDATE +@ lib", "lib@2 lib@1", "", "renamed 1 library"},
    {"lib", "lib@2", "UPDATE -@", "lib lib@2", "", "no libraries have been renamed"},
    {"lib", "lib@2", "UPDATE -@ lib@2", "lib lib@2", "Can't remove '@' from library lib@2 (lib already exists)",
     "no libraries have been renamed"},
    {"a@3", "b@12", "UPDATE -@", "a b", "", "renamed 2 libraries"},
    {"rcl", "lib@2", "UPDATE +@ lib@2 rcl", "rcl@1 lib@2", "Library lib@2 already has '@'", "renamed 1 library"},
    {"rcl", "lib@2", "UPDATE -@ rcl", "rcl lib@2", "Library rcl has no '@'", "no libraries have been renamed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tUpdatePair pair(false, false);
    const QString file = pair.Path(QStringLiteral("renamed.sch"));
    WriteFileBytes(file, Renamed(QString::fromUtf8(ReadFileBytes(UpdateTest::FixturePath(QStringLiteral("pair.sch")))),
                                 QString::fromLatin1(c.rcl), QString::fromLatin1(c.lib2)).toUtf8());
    cEditorWindow* window = OpenFileEditorWindow(file);
    ASSERT_NE(window, nullptr);
    const QString before = window->GetDrawing()->WriteString();
    pair.Type(window, QString::fromLatin1(c.line));
    EXPECT_EQ(pair.Messages(), QString::fromLatin1(c.messages));
    // With an empty list value() returns an empty string where last() would break, so a missing
    // status shows up as a plain mismatch.
    EXPECT_EQ(pair.status.texts.value(pair.status.texts.size() - 1), QString::fromLatin1(c.status));
    const QString after = window->GetDrawing()->WriteString();
    EXPECT_EQ(LibraryNames(after).join(QLatin1Char(' ')), QString::fromLatin1(c.libraries));
    // The parts follow their library's name.
    EXPECT_TRUE(after.contains(QStringLiteral("<part name=\"R1\" library=\"%1\"").arg(LibraryNames(after).value(0))));
    // The rows that rename nothing leave no change of UPDATE to take back, so only the others are
    // undone.
    if (after != before) {
      pair.Log(window).Undo(false);
      EXPECT_EQ(window->GetDrawing()->WriteString(), before);
    }
  }
}

TEST(UpdateCommand, ASuffixInOneHalfOfAPairRenamesTheOthersLibraryInTheSameStep)
{
  // The command runs in one window only, yet both drawings must end with the same names, because
  // parts and elements of a pair refer to their libraries by name. Each direction is tried from
  // both halves.
  const struct {
    bool inBoard;
    const char* line;
    const char* libraries;  // in the schematic and in the board alike
  } cases[] = {
    {false, "UPDATE +@", "rcl@1 lib@2"},
    {true, "UPDATE +@ rcl", "rcl@1 lib@2"},
    {false, "UPDATE -@", "rcl lib"},
    {true, "UPDATE -@ lib@2", "rcl lib"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tUpdatePair pair;
    ASSERT_TRUE(pair.IsLinked());
    cEditorWindow* window = c.inBoard ? pair.boardWindow : pair.schematicWindow;
    const QString schematic = pair.SchematicXml();
    const QString board = pair.BoardXml();
    pair.Type(window, QString::fromLatin1(c.line));
    EXPECT_EQ(pair.Messages(), QString());
    EXPECT_EQ(LibraryNames(pair.SchematicXml()).join(QLatin1Char(' ')), QString::fromLatin1(c.libraries));
    EXPECT_EQ(LibraryNames(pair.BoardXml()).join(QLatin1Char(' ')), QString::fromLatin1(c.libraries));
    // Parts and elements follow their library's name.
    const QString first = QString::fromLatin1(c.libraries).section(QLatin1Char(' '), 0, 0);
    EXPECT_TRUE(pair.SchematicXml().contains(QStringLiteral("<part name=\"R1\" library=\"%1\"").arg(first)));
    EXPECT_TRUE(pair.BoardXml().contains(QStringLiteral("<element name=\"R1\" library=\"%1\"").arg(first)));
    pair.Log(window).Undo(false);
    EXPECT_EQ(pair.SchematicXml(), schematic) << "one UNDO takes both back";
    EXPECT_EQ(pair.BoardXml(), board);
  }
}

TEST(UpdateCommand, ASuffixOnANamedLibraryThatIsNotThereAsksToGoOn)
{
  tUpdatePair pair;
  const QString before = pair.BothXml();
  // Only the first run is given Cancel, and it stops before rcl is reached although rcl does
  // exist. The same line is then typed again without a prepared answer; this time it goes past
  // nosuch and renames rcl to rcl@1.
  pair.answers.Answer(mbCancel);
  pair.TypeInSchematic(QStringLiteral("UPDATE +@ nosuch rcl"));
  EXPECT_EQ(pair.Messages(), QStringLiteral("Library nosuch not found"));
  EXPECT_EQ(pair.BothXml(), before);
  EXPECT_TRUE(pair.status.texts.filter(QStringLiteral("renamed")).isEmpty());
  pair.TypeInSchematic(QStringLiteral("UPDATE +@ nosuch rcl"));
  EXPECT_EQ(LibraryNames(pair.SchematicXml()).join(QLatin1Char(' ')), QStringLiteral("rcl@1 lib@2"));
}

TEST(UpdateCommand, MissingDeviceSetsAreReportedFourToALine)
{
  tUpdatePair pair(false, false);
  QString devicesets;
  // D1 to D8 are embedded in the schematic's rcl but no part is placed from them. They are
  // reported all the same: it is enough that the drawing holds them and the update file does not.
  for (int i = 1; i <= 8; ++i)
    devicesets += QStringLiteral("<deviceset name=\"D%1\">\n<gates>\n<gate name=\"G$1\" symbol=\"R\" x=\"0\" y=\"0\"/>\n"
                                 "</gates>\n<devices>\n<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n"
                                 "</technologies>\n</device>\n</devices>\n</deviceset>\n").arg(i);
  QString xml = QString::fromUtf8(ReadFileBytes(UpdateTest::FixturePath(QStringLiteral("pair.sch"))));
  // The searched text spans the end of rcl and the start of lib@2, so the new sets land in rcl
  // alone. Searching for the closing devicesets tag by itself would put them into every library.
  xml.replace(QStringLiteral("</devicesets>\n</library>\n<library name=\"lib@2\">"),
              devicesets + QStringLiteral("</devicesets>\n</library>\n<library name=\"lib@2\">"));
  const QString file = pair.Path(QStringLiteral("many.sch"));
  WriteFileBytes(file, xml.toUtf8());
  cEditorWindow* window = OpenFileEditorWindow(file);
  ASSERT_NE(window, nullptr);
  pair.Type(window, QStringLiteral("UPDATE rcl"));
  // After the fourth name the line breaks behind the comma and goes on with twelve blanks. Eight
  // names fill two lines exactly, and the full stop follows D8 with no empty third line. R is not
  // listed, since the update file has it.
  EXPECT_EQ(pair.Messages(),
            QStringLiteral("Following devicesets are used in schematic but have not been found in the corresponding "
                           "update library:\n\nrcl: D1, D2, D3, D4, \n            D5, D6, D7, D8.\n\nIf this is not "
                           "intended, adjust the library paths or library deviceset names and update again."));
}

TEST(UpdateCommand, TheTableOfNamesBreaksItsLines)
{
  // Five names show the break with a remainder: P to S stay on the first line and T stands alone
  // on the next. The id in brackets appears only for the library that has one, and the text begins
  // with a line break and ends with an empty line.
  tLibraryNameTable table;
  table[{QString(), QStringLiteral("b")}] = {cLibraryRef(QStringLiteral("b"), QString()), {QStringLiteral("X")}};
  table[{QStringLiteral("urn:x:1"), QStringLiteral("a")}] = {cLibraryRef(QStringLiteral("a"), QStringLiteral("urn:x:1")),
                                                             {QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R"),
                                                              QStringLiteral("S"), QStringLiteral("T")}};
  EXPECT_EQ(FormatLibraryNameTable(table),
            QStringLiteral("\nb: X.\na (id: urn:x:1): P, Q, R, S, \n            T.\n\n"));
}

TEST(UpdateCommand, InALibraryOnlyTheNamedFootprintComesIn)
{
  // The edited file starts as a copy of a/rcl.lbr, so R0805 is 1.4 wide before the command. With a
  // footprint in front of '@' nothing else is taken: asking for 0207/10 leaves R0805 at 1.4,
  // although rcl2 holds it with 1.5.
  const struct {
    const char* line;
    const char* width;
    const char* status;
  } cases[] = {
    {"UPDATE r0805@rcl2", "1.5", "finished - library modified!"},
    {"UPDATE rcl2", "1.5", "finished - library modified!"},
    {"UPDATE 0207/10@rcl2", "1.4", "finished - nothing to do."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tUpdatePair pair(false, false);
    const QString file = pair.Path(QStringLiteral("edited.lbr"));
    WriteFileBytes(file, ReadFileBytes(pair.Path(QStringLiteral("a/rcl.lbr"))));
    cEditorWindow* window = OpenFileEditorWindow(file);
    ASSERT_NE(window, nullptr);
    const QString before = window->GetDrawing()->WriteString();
    pair.Type(window, QString::fromLatin1(c.line));
    EXPECT_EQ(pair.Messages(), QString());
    EXPECT_EQ(pair.status.texts.last(), QString::fromLatin1(c.status));
    const QString after = window->GetDrawing()->WriteString();
    EXPECT_EQ(PadWidths(after), QStringList{QString::fromLatin1(c.width)});
    // The device set keeps its footprint, now the new one.
    EXPECT_TRUE(after.contains(QStringLiteral("<device name=\"\" package=\"R0805\">")));
    if (after != before) {
      pair.Log(window).Undo(false);
      EXPECT_EQ(window->GetDrawing()->WriteString(), before);
    }
  }
}

TEST(UpdateCommand, TheProgramUpdatesAPairFromTheCommandLine)
{
  // BOARD opens the board beside the schematic, so that the run sees the pair; the
  // board's WRITE saves both.
  const struct {
    // The last row only renames, so its width is that of the files before any update, 1.3. It has
    // no BOARD in front, and the board file is expected to keep that width as well.
    const char* line;
    const char* schematicLibraries;
    const char* width;
  } cases[] = {
    {"BOARD; UPDATE;", "rcl lib@2", "1.4"},
    {"BOARD; UPDATE rcl;", "rcl lib@2", "1.4"},
    {"BOARD; UPDATE rcl = rcl2;", "rcl2 lib@2", "1.5"},
    {"UPDATE -@;", "rcl lib", "1.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tUpdatePair pair(false, false);
    const QString schematic = pair.Copy(QStringLiteral("pair.sch"));
    const QString board = pair.Copy(QStringLiteral("pair.brd"));
    // The commands run in a process of their own, so the only result to look at is what WRITE left
    // in the files; they are read after the run has ended. WRITE has to come before QUIT for the
    // changes to reach them.
    const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
      {QStringLiteral("-C"), QString::fromLatin1(c.line) + QStringLiteral(" WRITE; QUIT"), schematic},
      pair.RunOptions()));
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QString savedSchematic = QString::fromUtf8(ReadFileBytes(schematic));
    const QString savedBoard = QString::fromUtf8(ReadFileBytes(board));
    EXPECT_EQ(LibraryNames(savedSchematic).join(QLatin1Char(' ')), QString::fromLatin1(c.schematicLibraries));
    EXPECT_EQ(PadWidths(savedSchematic), QStringList{QString::fromLatin1(c.width)});
    EXPECT_EQ(PadWidths(savedBoard), QStringList{QString::fromLatin1(c.width)}) << savedBoard.toStdString();
  }
}


TEST(UpdateCommand, ASchematicWithoutBoardIsUpdatedAlone)
{
  // The first argument stands for the board and the second for the schematic, so this pair has
  // only its schematic open, and the one further down only its board. The status names just the
  // drawing that was there.
  tUpdatePair pair(false);
  const QString before = pair.SchematicXml();
  pair.TypeInSchematic(QStringLiteral("UPDATE rcl"));
  EXPECT_EQ(pair.Messages(), QString()) << "no reminder without a board";
  EXPECT_EQ(pair.status.texts.last(), QStringLiteral("finished - schematic modified!"));
  EXPECT_EQ(PadWidths(pair.SchematicXml()), QStringList{QStringLiteral("1.4")});
  pair.Log(pair.schematicWindow).Undo(false);
  EXPECT_EQ(pair.SchematicXml(), before);

  // A board alone updates its footprints, the elements taking them.
  tUpdatePair board(true, false);
  board.TypeInBoard(QStringLiteral("UPDATE rcl"));
  EXPECT_EQ(board.Messages(), QString::fromLatin1(Reminder));
  EXPECT_EQ(board.status.texts.last(), QStringLiteral("finished - board modified!"));
  EXPECT_EQ(PadWidths(board.BoardXml()), QStringList{QStringLiteral("1.4")});
  EXPECT_TRUE(board.BoardXml().contains(QStringLiteral("<contactref element=\"R1\" pad=\"2\"/>")));
}

// A pair of the given number of resistors, the schematic's parts on a grid of gates and
// the board's elements on a grid of their own.
void WriteLargePair(const QString& schematicPath, const QString& boardPath, int count)
{
  QString schematic = QString::fromUtf8(ReadFileBytes(UpdateTest::FixturePath(QStringLiteral("pair.sch"))));
  QString board = QString::fromUtf8(ReadFileBytes(UpdateTest::FixturePath(QStringLiteral("pair.brd"))));
  QString parts, instances, elements;
  // The fixture already brings R1 and R2, so counting starts at 3 and a count of 2000 adds 1998
  // parts. Fifty stand in a row: R53 gets column 3 and row 1, which is x 45.72 and y 27.94 in the
  // schematic and x 59 and y 53 on the board.
  for (int i = 3; i <= count; ++i) {
    parts += QStringLiteral("<part name=\"R%1\" library=\"rcl\" deviceset=\"R\" device=\"\" value=\"1k\"/>\n").arg(i);
    instances += QStringLiteral("<instance part=\"R%1\" gate=\"G$1\" x=\"%2\" y=\"%3\"/>\n")
                   .arg(i).arg((i % 50) * 15.24).arg((i / 50) * 7.62 + 20.32);
    elements += QStringLiteral("<element name=\"R%1\" library=\"rcl\" package=\"R0805\" value=\"1k\" x=\"%2\" y=\"%3\"/>\n")
                  .arg(i).arg((i % 50) * 3 + 50).arg((i / 50) * 3 + 50);
  }
  // The new lines go in just before each closing tag. replace() acts on every occurrence, so the
  // fixture must have a single instances section; with a second sheet each gate would be placed
  // twice.
  schematic.replace(QStringLiteral("</parts>"), parts + QStringLiteral("</parts>"));
  schematic.replace(QStringLiteral("</instances>"), instances + QStringLiteral("</instances>"));
  board.replace(QStringLiteral("</elements>"), elements + QStringLiteral("</elements>"));
  WriteFileBytes(schematicPath, schematic.toUtf8());
  WriteFileBytes(boardPath, board.toUtf8());
}

// A record, not a check: the time of UPDATE on a pair of 2,000 parts beside the time
// of loading the same two files.
TEST(UpdateCommand, DISABLED_UpdatingALargePairTakes)
{
  // GoogleTest skips tests whose name begins with DISABLED_ unless it is told to run them too, so
  // this one costs the normal run nothing.
  tUpdatePair pair(false, false);
  const QString schematic = pair.Path(QStringLiteral("large.sch"));
  const QString board = pair.Path(QStringLiteral("large.brd"));
  WriteLargePair(schematic, board, 2000);
  QElapsedTimer clock;
  clock.start();
  cEditorWindow* boardWindow = OpenFileEditorWindow(board);
  cEditorWindow* schematicWindow = OpenFileEditorWindow(schematic);
  // The time is taken before the windows are checked, and it covers both files. The clock is then
  // restarted so that UPDATE is measured alone.
  const qint64 load = clock.elapsed();
  ASSERT_NE(boardWindow, nullptr);
  ASSERT_NE(schematicWindow, nullptr);
  clock.restart();
  pair.Type(schematicWindow, QStringLiteral("UPDATE rcl"));
  const qint64 update = clock.elapsed();
  // This status is also the proof that the two files were treated as a pair; if the schematic
  // alone had been updated, the time printed would not be the one wanted.
  EXPECT_EQ(pair.status.texts.value(pair.status.texts.size() - 1), QStringLiteral("finished - schematic and board modified!"));
  std::printf("UPDATE of 2000 parts: %lld ms; loading the pair: %lld ms\n", static_cast<long long>(update),
              static_cast<long long>(load));
}

} // namespace UpdateCommandTest

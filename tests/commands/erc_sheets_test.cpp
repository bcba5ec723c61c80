// The ERC findings of a schematic follow the sheets that commands and their undo insert
// and remove: only the findings at or after the sheet, in its own module, move.
#include "checks/erc.h"

#include "erc_list_reset.h"
#include "names_window.h"

#include <gtest/gtest.h>

#include <QStringList>

// Each case puts the same five findings on three schematic sheets and two sheets of module AMP,
// types its commands into a fresh window and compares the whole list as text, so a finding that
// moves wrongly, vanishes or stays behind fails the case.
TEST(ErcFindingSheets, FindingsFollowTheSheetsThatCommandsAndUndoInsert)
{
  struct tCase {
    const char* what;
    QStringList lines;
    // Expected list, each entry as code@sheet with @module added for a module's sheet. REMOVE .s2
    // drops 102 and turns 103@3 into 103@2; UNDO makes it 103@3 again but does not bring 102 back.
    QStringList after;
  };
  const tCase cases[] = {
    {"a new module brings a sheet of its own", {"MODULE NEWMOD;"},
     {"101@1", "102@2", "103@3", "104@1@AMP", "105@2@AMP"}},
    {"sheet 2 removed: its finding goes, sheet 3 becomes 2", {"REMOVE .s2;"},
     {"101@1", "103@2", "104@1@AMP", "105@2@AMP"}},
    {"sheet 2 removed and back: the finding of sheet 3 goes back to 3", {"REMOVE .s2;", "UNDO;"},
     {"101@1", "103@3", "104@1@AMP", "105@2@AMP"}},
    {"a module's sheet removed and back: the other modules and the schematic stay",
     {"REMOVE AMP.m1;", "UNDO;"},
     {"101@1", "102@2", "103@3", "105@2@AMP"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tErcListReset reset;
    NamesTest::tNamesSchematic w;
    cErcErrorList run;
    const cSheetID sheets[] = {cSheetID(1, QString()), cSheetID(2, QString()), cSheetID(3, QString()),
                               cSheetID(1, QStringLiteral("AMP")), cSheetID(2, QStringLiteral("AMP"))};
    // Codes count up in sheet order, so a code tells where its finding started: 103 began on sheet
    // 3.
    int code = 101;
    for (const cSheetID& sheet : sheets)
      run.push_back(new cErcError(code++, sheet, 0, 0, 10, 10, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN,
                                  QStringLiteral("R1")));
    cErcErrorHandler::Instance().TakeOverErrors(run, w.schematic());
    for (const QString& line : c.lines)
      w.Type(line);
    EXPECT_EQ(ErcListContents().join(QLatin1Char(' ')).toStdString(), c.after.join(QLatin1Char(' ')).toStdString());
  }
}

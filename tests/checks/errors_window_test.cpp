// The ERC finding list across runs and sheet changes, the approvals in the schematic
// file, and the errors window that shows, approves and clears findings.
#include "checks/d_errors.h"
#include "checks/drcerrors.h"
#include "checks/erc.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "kelvorc.h"
#include "erc_list_reset.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "process_runner.h"
#include "screenshot.h"

#include "../model/test_schematic.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <climits>
#include <memory>

namespace errors_window_test {

// Sheet 1 outside any module, so findings placed here show up in Contents() as "113@1", with no
// module part after the number.
const cSheetID kTop(1, QString());

// The finding comes from a bare new, and the tests pass it on to a list or to a run that a list
// takes over. The default x of 3251200 is written as 10.16 in the text form and the fixed y of
// 1625600 as 5.08, at 320000 units to one.
cErcError* Finding(int code, const cSheetID& sheet, int32_t x = 3251200, const QString& s1 = QStringLiteral("R1"))
{
  return new cErcError(code, sheet, x, 1625600, 10, 10, INT_MIN, INT_MIN, INT_MIN, INT_MIN, s1);
}

// The program's list, emptied before and after each test.
struct tErcList {
  // The member reference list is bound by its initializer before this body runs, so it can be used
  // here although it is declared further down.
  tErcList() { list.ClearErrors(true), list.SetClearedByUser(false); }
  ~tErcList()
  {
    list.ClearErrors(true);
    // These flags and the current index live in the same singleton as the findings, so a value set
    // by one test would reach the next. An index of -1 means that no finding is current.
    list.SetClearedByUser(false);
    list.SetConsistencyChecked(false);
    list.SetCurrentError(-1);
  }
  // Each finding gives one text in list order: code, sheet number, module if it has one, and a
  // plus when approved. "105@2@AMP" is code 105 on sheet 2 of AMP; "113@1+" is an approved 113 on
  // sheet 1.
  QStringList Contents() const { return ErcListContents(); }
  cErcErrorHandler& list = cErcErrorHandler::Instance();
};

// Two empty sheets and no parts. R1, U1 and the other names in the findings therefore exist only
// as message arguments, and none of these tests relies on a real part being found in the drawing.
QString MinimalSchematic()
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
                        "<schematic>\n<libraries>\n</libraries>\n<parts>\n</parts>\n<sheets>\n<sheet>\n</sheet>\n"
                        "<sheet>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
}

} // namespace errors_window_test

using namespace errors_window_test;

TEST(ErcFindingTexts, OneTableHoldsTheKindNamesAndTheThreeMessageTables)
{
  // The rows picked are the first and last of each block and the empty ones beside them, so a text
  // inserted or lost in the middle shifts an edge and is noticed.
  const struct {
    int row;
    const char* text;
  } rows[] = {
    {0, ""},
    {1, "Drill Size"},
    {24, "undefined"},
    {25, ""},
    {29, ""},
    {30, "Unconnected pin %1 %2"},
    {50, "Net %1 overlaps port"},
    {51, ""},
    {52, "SUPPLY pin %1 overwritten with more than one signal (%2)"},
    {68, "Net %1 has both analog and digital parts pins connected, simulation will result in error"},
    {69, ""},
    {70, "Different connections on %1%2 pin %3 and pad %4 (%5 / %6)"},
    {83, "Part %1 has inconsistent override values (%2 and %3 in schematic / %4 and %5 in .brd)"},
    {84, ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(cErcError::GetTableText(r.row), QLatin1String(r.text)) << r.row;
  // Codes map to rows block by block: 101 to 121 take rows 30 to 50, so 113 is 30 + 12 = 42. Codes
  // from 201 start at row 52 and those from 301 at row 70.
  EXPECT_EQ(cErcError::GetTableRow(113), 42);
  // A code just outside its block gives row 0, the empty text, and does not run on into the next
  // row: 122 would otherwise be 51 and 315 would be 84.
  EXPECT_EQ(cErcError::GetTableRow(100), 0);
  EXPECT_EQ(cErcError::GetTableRow(122), 0);
  EXPECT_EQ(cErcError::GetTableRow(315), 0);
}

TEST(ErcFindingList, ARunKeepsAnApprovalExactlyWhenItsTextFormRecurs)
{
  // Approvals are compared by text form, where a coordinate has six significant digits. 3251201 /
  // 320000 is 10.160003 and is still written 10.16, while 3200 units more give 10.17, a different
  // text.
  const struct {
    const char* what;
    int32_t x;  // of the new run's finding; the approved one lies at 3251200
    bool approved;
  } cases[] = {
    {"the same finding", 3251200, true},
    {"one unit away: the same six digits", 3251201, true},
    {"far enough to change the six digits", 3251200 + 3200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tErcList erc;
    erc.list.AddError(Finding(113, kTop));
    erc.list.GetError(0)->SetState(cError::ERROR_STATE_APPROVED);
    erc.list.AddError(Finding(101, kTop));  // active: dropped by the run
    cErcErrorList run;
    run.push_back(Finding(113, kTop, c.x));
    run.push_back(Finding(202, kTop));
    erc.list.TakeOverErrors(run, nullptr);
    // The list takes the findings out of the run and owns them from then on, so the caller has
    // nothing left to delete.
    EXPECT_TRUE(run.empty());
    EXPECT_TRUE(erc.list.IsValid());
    // Just two entries may remain. In the last case the old approved 113 goes instead of staying
    // beside the new active one, because its text did not recur.
    EXPECT_EQ(erc.Contents(), (QStringList{c.approved ? QStringLiteral("113@1+") : QStringLiteral("113@1"),
                                           QStringLiteral("202@1")}));
  }
  // A run without findings empties the list, approvals included.
  tErcList erc;
  erc.list.AddError(Finding(113, kTop));
  erc.list.GetError(0)->SetState(cError::ERROR_STATE_APPROVED);
  cErcErrorList none;
  erc.list.TakeOverErrors(none, nullptr);
  EXPECT_EQ(erc.list.GetErrorCount(false), 0);
  // An empty result still counts as a result: the list is valid because a run was taken over, not
  // because it holds something.
  EXPECT_TRUE(erc.list.IsValid());
}

TEST(ErcFindingList, AnApprovalInAnEquivalentFormIsKeptAndWrittenInItsOwnForm)
{
  // The full form has ten fields separated by tabs: code, sheet, x, y and six message arguments,
  // with unused ones left empty but still written.
  const QString canonical = QStringLiteral("202\t1\t43.18\t50.8\tU1\tIN\t\t\t\t");
  const struct {
    const char* what;
    const char* stored;
  } cases[] = {
    {"a trailing zero", "202\t1\t43.180\t50.8\tU1\tIN\t\t\t\t"},
    {"fewer fields", "202\t1\t43.18\t50.8\tU1\tIN"},
    {"the form itself", "202\t1\t43.18\t50.8\tU1\tIN\t\t\t\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tErcList erc;
    erc.list.SetApprovedErrors({QLatin1String(c.stored)}, nullptr);
    // The stored text is split into fields and written anew, so 43.180 becomes 43.18 and missing
    // arguments are filled up with empty fields. Without that, the comparison with the run's
    // finding below would fail for the first two cases.
    EXPECT_EQ(erc.list.GetApprovedErrors(), QStringList{canonical});
    cErcErrorList run;
    // The same place in drawing units: 43.18 * 320000 = 13817600 and 50.8 * 320000 = 16256000.
    run.push_back(new cErcError(202, kTop, 13817600, 16256000, 10, 10, INT_MIN, INT_MIN, INT_MIN, INT_MIN,
                                QStringLiteral("U1"), QStringLiteral("IN")));
    erc.list.TakeOverErrors(run, nullptr);
    EXPECT_EQ(erc.Contents(), QStringList{QStringLiteral("202@1+")});
    EXPECT_EQ(erc.list.GetApprovedErrors(), QStringList{canonical});
    // The same when an undo hands the stored approvals back.
    erc.list.ApplyApprovedErrors({});
    // An empty set of approvals turns the finding active but leaves it in the list. This has to
    // hold before the next step, or the plus expected there would prove nothing.
    ASSERT_EQ(erc.Contents(), QStringList{QStringLiteral("202@1")});
    erc.list.ApplyApprovedErrors({QLatin1String(c.stored)});
    EXPECT_EQ(erc.Contents(), QStringList{QStringLiteral("202@1+")});
  }
}

TEST(ErcFindingList, ClearingKeepsApprovedFindingsAndMarksTheListChecked)
{
  tErcList erc;
  erc.list.SetApprovedErrors({QStringLiteral("113\t1\t1\t2\tR1")}, nullptr);
  EXPECT_FALSE(erc.list.IsValid()) << "approvals alone are no result";
  // With false, the ERC list drops active findings and keeps approved ones, and it becomes valid.
  // The DRC list differs: there the same call deletes approved findings too. With true, everything
  // goes and the list is no longer a result.
  erc.list.ClearErrors(false);
  EXPECT_EQ(erc.Contents(), QStringList{QStringLiteral("113@1+")});
  EXPECT_TRUE(erc.list.IsValid());
  erc.list.ClearErrors(true);
  EXPECT_EQ(erc.list.GetErrorCount(false), 0);
  EXPECT_FALSE(erc.list.IsValid());
}

TEST(ErcFindingList, FindingsFollowTheirSheets)
{
  // Sheets are numbered separately within each module, so sheet 2 of AMP and sheet 2 of the top
  // level are different places, and a change to one must leave the other's findings alone.
  const cSheetID amp2(2, QStringLiteral("AMP"));
  const struct {
    const char* what;
    std::function<void(cErcErrorHandler&)> change;
    QStringList after;
  } cases[] = {
    {"removing sheet 2 drops its findings and renumbers sheet 3; modules keep theirs",
     [](cErcErrorHandler& l) { l.SheetRemoved(cSheetID(2, QString())); },
     {QStringLiteral("101@1"), QStringLiteral("103@2"), QStringLiteral("104@3"), QStringLiteral("105@2@AMP"),
      QStringLiteral("106@1@AMP")}},
    {"inserting at 2 moves 2 and above up",
     [](cErcErrorHandler& l) { l.SheetInserted(cSheetID(2, QString())); },
     {QStringLiteral("101@1"), QStringLiteral("102@3"), QStringLiteral("103@4"), QStringLiteral("104@5"),
      QStringLiteral("105@2@AMP"), QStringLiteral("106@1@AMP")}},
    {"moving sheet 4 to place 2: 4 becomes 2, 2 and 3 become 3 and 4",
     [](cErcErrorHandler& l) { l.SheetMoved(cSheetID(4, QString()), cSheetID(2, QString())); },
     {QStringLiteral("101@1"), QStringLiteral("102@3"), QStringLiteral("103@4"), QStringLiteral("104@2"),
      QStringLiteral("105@2@AMP"), QStringLiteral("106@1@AMP")}},
    {"moving sheet 2 to place 4: 2 becomes 4, 3 and 4 become 2 and 3",
     [](cErcErrorHandler& l) { l.SheetMoved(cSheetID(2, QString()), cSheetID(4, QString())); },
     {QStringLiteral("101@1"), QStringLiteral("102@4"), QStringLiteral("103@2"), QStringLiteral("104@3"),
      QStringLiteral("105@2@AMP"), QStringLiteral("106@1@AMP")}},
    {"moving top sheet 3 to place 2 of AMP",
     [amp2](cErcErrorHandler& l) { l.SheetMoved(cSheetID(3, QString()), amp2); },
     {QStringLiteral("101@1"), QStringLiteral("102@2"), QStringLiteral("103@2@AMP"), QStringLiteral("104@3"),
      QStringLiteral("105@3@AMP"), QStringLiteral("106@1@AMP")}},
    {"removing module AMP drops its findings", [](cErcErrorHandler& l) { l.RemoveModuleErrors(QStringLiteral("AMP")); },
     {QStringLiteral("101@1"), QStringLiteral("102@2"), QStringLiteral("103@3"), QStringLiteral("104@4")}},
  };
  // Each change starts from the same six findings, codes 101 to 104 on top sheets 1 to 4, then 105
  // and 106 on sheets 2 and 1 of AMP. Only sheet ids change, never the order of the list, which is
  // why 104@2 is still expected after 103@4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tErcList erc;
    erc.list.AddError(Finding(101, cSheetID(1, QString())));
    erc.list.AddError(Finding(102, cSheetID(2, QString())));
    erc.list.AddError(Finding(103, cSheetID(3, QString())));
    erc.list.AddError(Finding(104, cSheetID(4, QString())));
    erc.list.AddError(Finding(105, amp2));
    erc.list.AddError(Finding(106, cSheetID(1, QStringLiteral("AMP"))));
    // A move is a removal and an insertion in one. Taking top sheet 3 to place 2 of AMP closes the
    // gap on top, so 104 goes from 4 to 3, and makes room in AMP, so 105 goes from 2 to 3.
    c.change(erc.list);
    EXPECT_EQ(erc.Contents(), c.after);
  }
  // An approval read from a file moves with its sheet: its text form names the new one.
  tErcList erc;
  erc.list.SetApprovedErrors({QStringLiteral("113\t3\t1\t2\tR1")}, nullptr);
  erc.list.SheetRemoved(cSheetID(2, QString()));
  EXPECT_EQ(erc.list.GetApprovedErrors(), QStringList{QStringLiteral("113\t2\t1\t2\tR1\t\t\t\t\t")});
}

TEST(ErcFindingList, ApprovalsWithCommasAndBackslashesSurviveAFileThatXmllintAccepts)
{
  tErcList erc;
  QString report;
  std::unique_ptr<oDrawing> drawing = TestSchematic::LoadSchematicText(MinimalSchematic(), &report);
  ASSERT_TRUE(drawing) << report.toStdString();
  // These hold a comma inside an argument, a backslash before a digit, a sheet in a module and a
  // "?" for a missing coordinate. All have their ten fields, so the comparison at the end depends
  // on how the file separates and escapes them, not on padding.
  const QStringList approvals{QStringLiteral("113\t1\t10.16\t5.08\tR1,R2\t\t\t\t\t"),
                              QStringLiteral("105\t2@AMP\t?\t1\tN\\1\t\t\t\t\t"),
                              QStringLiteral("201\t1\t0\t0\tVCC\tA, B\t\t\t\t")};
  drawing->GetSchematic()->SetApprovedErrors(approvals);
  erc.list.SetApprovedErrors(approvals, drawing->GetSchematic());
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("approved.sch"));
  drawing->SetFilePath(path);
  QString errorText;
  ASSERT_TRUE(drawing->Save(path, false, false, errorText, false, false)) << errorText.toStdString();
  EXPECT_EQ(XmlLintErrors(path), QString());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::unique_ptr<oDrawing> back = TestSchematic::LoadSchematicText(QString::fromUtf8(file.readAll()), &report);
  ASSERT_TRUE(back) << report.toStdString();
  // Texts and their order must both come back exactly; a comma taken for a separator would split
  // the first approval in two.
  EXPECT_EQ(back->GetSchematic()->GetApprovedErrors(), approvals);
}

namespace errors_window_test {

// A schematic of two sheets on a canvas, with its list: approvals of the schematic, then
// two warnings, an error, a consistency error and an approved warning.
struct tErcWindow {
  // Members are destroyed in reverse order: the window first, then the canvas it was given, then
  // the drawing the canvas points to, and the list last. Keep this order when adding members.
  tErcList erc;
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing = TestSchematic::LoadSchematicText(MinimalSchematic(), &report);
  cDrawWindow canvas;
  std::unique_ptr<cMenuErcErrors> window;

  tErcWindow()
  {
    // The ASSERT macros cannot be used in a constructor, so a failed load leaves window null. Each
    // test must therefore assert on drawing before it calls any helper, since the helpers use
    // window unchecked.
    if (!drawing)
      return;
    canvas.SetDrawing(drawing.get());
    oSchematic* schematic = drawing->GetSchematic();
    schematic->SetApprovedErrors({QStringLiteral("113\t1\t10.16\t5.08\tR9\t\t\t\t\t")});
    erc.list.SetApprovedErrors(schematic->GetApprovedErrors(), schematic);
    erc.list.AddError(Finding(101, kTop));
    erc.list.AddError(Finding(102, cSheetID(2, QString()), 3251200, QStringLiteral("R2")));
    erc.list.AddError(Finding(202, kTop));
    erc.list.AddError(Finding(304, kTop));
    // Without this flag the consistency section says that nothing was checked instead of counting
    // finding 304.
    erc.list.SetConsistencyChecked(true);
    window = std::make_unique<cMenuErcErrors>(&canvas);
    window->Refresh(true, true);
  }
  QString Title(int section) { return window->GetSection(section)->text(0); }
  // The messages of the entries under a section.
  QStringList Entries(int section)
  {
    QStringList texts;
    QTreeWidgetItem* item = window->GetSection(section);
    for (int i = 0; i < item->childCount(); ++i)
      texts << item->child(i)->text(0);
    return texts;
  }
  // The entry under a section whose message starts with the text.
  QTreeWidgetItem* Entry(int section, const char* start)
  {
    // Gives null when no message starts with the text, so callers assert on the result before
    // using it.
    QTreeWidgetItem* item = window->GetSection(section);
    for (int i = 0; i < item->childCount(); ++i)
      if (item->child(i)->text(0).startsWith(QLatin1String(start)))
        return item->child(i);
    return nullptr;
  }
  QStringList TopLevelOrder()
  {
    QStringList order;
    // The cast relies on every top-level item being a section item. Their indexes are negative, -1
    // to -4.
    for (int i = 0; i < window->GetTree()->topLevelItemCount(); ++i)
      order << QString::number(static_cast<cMenuErrorItem*>(window->GetTree()->topLevelItem(i))->GetIndex());
    return order;
  }
};

} // namespace errors_window_test

TEST(ErrorsWindow, SectionsCountTheirFindings)
{
  tErcWindow w;
  ASSERT_TRUE(w.drawing) << w.report.toStdString();
  // The hundreds of the code choose the section: 304 is a consistency error, 202 an error, 101 and
  // 102 are warnings. Approval goes before that, so the 113 on R9 counts as approved and not as a
  // third warning.
  EXPECT_EQ(w.Title(cMenuErrors::SectionConsistency), QStringLiteral("Consistency errors (1)"));
  EXPECT_EQ(w.Title(cMenuErrors::SectionErrors), QStringLiteral("Errors (1)"));
  EXPECT_EQ(w.Title(cMenuErrors::SectionWarnings), QStringLiteral("Warnings (2)"));
  EXPECT_EQ(w.Title(cMenuErrors::SectionApproved), QStringLiteral("Approved (1)"));
  EXPECT_EQ(w.Entries(cMenuErrors::SectionApproved), QStringList{QStringLiteral("Part R9 has no value")});
  QTreeWidgetItem* onSheet2 = w.Entry(cMenuErrors::SectionWarnings, "SUPPLY pin R2");
  ASSERT_TRUE(onSheet2);
  EXPECT_EQ(onSheet2->text(1), QStringLiteral("2"));
  EXPECT_EQ(w.window->GetTree()->headerItem()->text(2), QStringLiteral("Module"));
  SaveScreenshot(w.window.get(), QStringLiteral("errors_window_erc"));

  w.erc.list.SetConsistencyChecked(false);
  // Setting a flag on the list does not reach the window by itself here; the titles are made again
  // from the list's flags on this call.
  w.window->SetSectionTitles();
  EXPECT_EQ(w.Title(cMenuErrors::SectionConsistency), QStringLiteral("Consistency not checked (no board loaded)"));
  w.erc.list.SetConsistencyChecked(true);
  // The test has not removed finding 304, yet the title no longer counts it: the consistent flag
  // decides the text.
  w.erc.list.SetConsistent(true);
  w.window->SetSectionTitles();
  EXPECT_EQ(w.Title(cMenuErrors::SectionConsistency), QStringLiteral("Board and schematic are consistent"));
}

TEST(ErrorsWindow, ApprovingAnEntryMovesItAndRecordsItInTheSchematicUndoably)
{
  tErcWindow w;
  ASSERT_TRUE(w.drawing) << w.report.toStdString();
  QTreeWidgetItem* warning = w.Entry(cMenuErrors::SectionWarnings, "Unconnected pin R1");
  ASSERT_TRUE(warning);
  // Copied now, since the entry leaves this section when it is approved and the item should not be
  // relied on afterwards.
  const QString text = warning->text(0);
  w.window->GetTree()->setCurrentItem(warning);
  EXPECT_EQ(w.window->GetApproveButton()->text(), QStringLiteral("&Approve"));
  w.window->ToggleApproved();
  EXPECT_TRUE(w.Entries(cMenuErrors::SectionApproved).contains(text));
  EXPECT_EQ(w.Title(cMenuErrors::SectionWarnings), QStringLiteral("Warnings (1)"));
  const QStringList approved = w.drawing->GetSchematic()->GetApprovedErrors();
  // The approval of R9 was there before and the new one is added behind it. The assertion also
  // guards the access to index 1 below.
  ASSERT_EQ(approved.size(), 2);
  EXPECT_TRUE(approved[1].startsWith(QLatin1String("101\t1\t")));
  EXPECT_EQ(w.window->GetApproveButton()->text(), QStringLiteral("Dis&approve"));

  w.canvas.GetUndoHandler().Undo(false);
  EXPECT_EQ(w.drawing->GetSchematic()->GetApprovedErrors().size(), 1);
  // Counts the active findings with code 101. Exactly one means that undo neither lost the
  // finding, nor left it approved, nor added a second one.
  int active = 0;
  for (int i = 0; i < w.erc.list.GetErrorCount(false); ++i)
    active += w.erc.list.GetError(i)->GetCode() == 101 && !w.erc.list.GetError(i)->IsApproved();
  EXPECT_EQ(active, 1) << "undo gives the finding back its state";
}

TEST(ErrorsWindow, DisapprovingTakesAnApprovalOutOfTheSchematicWhateverItsStoredForm)
{
  tErcWindow w;
  ASSERT_TRUE(w.drawing) << w.report.toStdString();
  // As a file may hold it: without the empty fields at the end.
  oSchematic* schematic = w.drawing->GetSchematic();
  // The list writes this approval with ten fields while the schematic holds five, so looking for
  // the list's text among the stored ones would miss it. Disapproving has to find the equivalent
  // entry.
  schematic->SetApprovedErrors({QStringLiteral("113\t1\t10.16\t5.08\tR9")});
  w.erc.list.SetApprovedErrors(schematic->GetApprovedErrors(), schematic);
  w.window->Refresh(true, true);
  ASSERT_EQ(w.Entries(cMenuErrors::SectionApproved), QStringList{QStringLiteral("Part R9 has no value")});
  w.window->GetTree()->setCurrentItem(w.window->GetSection(cMenuErrors::SectionApproved)->child(0));
  EXPECT_EQ(w.window->GetApproveButton()->text(), QStringLiteral("Dis&approve"));
  w.window->ToggleApproved();
  EXPECT_TRUE(schematic->GetApprovedErrors().isEmpty()) << schematic->GetApprovedErrors().join('|').toStdString();
  // An undo of another approval step hands the schematic's approvals to the list.
  w.erc.list.ApplyApprovedErrors(schematic->GetApprovedErrors());
  // GetErrorCount(true) counts active findings and false counts them all, so equal numbers mean
  // that none is approved.
  EXPECT_EQ(w.erc.list.GetErrorCount(true), w.erc.list.GetErrorCount(false)) << "nothing comes back approved";
}

TEST(ErrorsWindow, ApprovingASectionAsksAndTogglesEveryEntry)
{
  for (const int answer : {mbYes, mbNo}) {
    tErcWindow w;
    ASSERT_TRUE(w.drawing) << w.report.toStdString();
    QTreeWidgetItem* warnings = w.window->GetSection(cMenuErrors::SectionWarnings);
    w.window->GetTree()->setCurrentItem(warnings);
    EXPECT_EQ(w.window->GetApproveButton()->text(), QStringLiteral("&Approve all"));
    // The answer has to be ready before ToggleApproved, which asks its question before it returns.
    w.answers.Answer(answer);
    w.window->ToggleApproved();
    EXPECT_TRUE(w.answers.Contains(QStringLiteral("Do you really want to approve all warnings?")));
    EXPECT_EQ(w.Entries(cMenuErrors::SectionWarnings).size(), answer == mbYes ? 0 : 2);
    EXPECT_EQ(w.Entries(cMenuErrors::SectionApproved).size(), answer == mbYes ? 3 : 1);
    // The window starts with five findings, one of them approved. Yes approves the two warnings
    // and leaves 202 and 304 active, so 2; No changes nothing, so 4.
    EXPECT_EQ(w.erc.list.GetErrorCount(true), answer == mbYes ? 2 : 4);
  }
}

TEST(ErrorsWindow, SortingBySheetKeepsTheSectionOrder)
{
  tErcWindow w;
  ASSERT_TRUE(w.drawing) << w.report.toStdString();
  // Sections are top-level items of the same tree, so a sort by column would move them along with
  // their entries unless their own order wins in both directions.
  const QStringList sections{QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3"), QStringLiteral("-4")};
  w.window->GetTree()->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(w.TopLevelOrder(), sections);
  QTreeWidgetItem* warnings = w.window->GetSection(cMenuErrors::SectionWarnings);
  EXPECT_EQ(warnings->child(0)->text(1), QStringLiteral("1"));
  w.window->GetTree()->sortByColumn(1, Qt::DescendingOrder);
  EXPECT_EQ(w.TopLevelOrder(), sections);
  // Entries inside a section do follow the sort: the warning on sheet 2 comes before the one on
  // sheet 1. The section item obtained earlier is still valid, as sorting only rearranges items.
  EXPECT_EQ(warnings->child(0)->text(1), QStringLiteral("2"));
}

TEST(ErrorsWindow, ClearingShowsOnlyThatTheUserClearedTheList)
{
  tErcWindow w;
  ASSERT_TRUE(w.drawing) << w.report.toStdString();
  w.window->ClearErrors();
  // The consistency section stays visible and carries the message, while the other three are
  // hidden.
  EXPECT_EQ(w.Title(cMenuErrors::SectionConsistency), QStringLiteral("List was cleared by user"));
  for (int section : {cMenuErrors::SectionErrors, cMenuErrors::SectionWarnings, cMenuErrors::SectionApproved})
    EXPECT_TRUE(w.window->GetSection(section)->isHidden()) << section;
  // Hidden is not deleted: the approval on R9 remains in the list although its section no longer
  // shows.
  EXPECT_EQ(w.erc.list.GetErrorCount(false), 1) << "the approved finding stays";
  EXPECT_TRUE(w.erc.list.IsClearedByUser());
  EXPECT_FALSE(w.window->GetApproveButton()->isEnabled());
}

TEST(ErrorsWindow, TheDrcWindowCountsErrorsOnHiddenLayers)
{
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  // This test uses the program's DRC list directly, without a guard object, so it empties the list
  // itself here and again at the end.
  list.ClearErrors(true);
  // Findings outside the area are dropped when added, so a smaller area left by another test would
  // change the counts below.
  list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  cDrawWindow canvas;
  canvas.SetDrawing(&drawing);
  cLayerInfo& layers = drawing.GetSettings().GetLayerInfo();
  for (int layer : {1, 2, 16})
    layers.flags[layer] |= 0x07;
  // Clearing bit 0x04 is what makes a layer count as hidden here; the other two bits stay set.
  // Layer 2 keeps all three and remains visible.
  layers.flags[1] &= uint8_t(~0x04);
  layers.flags[16] &= uint8_t(~0x04);
  const int onLayers[] = {16, 1, 2, 2, 2};
  int32_t x = 0;
  for (int layer : onLayers) {
    list.AddError(new cDrcPolygon(5, cBox(x, 0, x + 10, 10)), layer, nullptr, nullptr, 255);
    x += 100;
  }
  cMenuDrcErrors window(&canvas);
  window.Refresh(true, true);
  // Of the five findings, one lies on layer 16, one on layer 1 and three on layer 2, so two are
  // hidden. The layers are named in ascending order although the finding on 16 was added first.
  EXPECT_EQ(window.GetSection(cMenuErrors::SectionErrors)->text(0), QStringLiteral("Errors (5) - 2 in hidden layers 1, 16"));
  EXPECT_EQ(window.GetGroup(cMenuErrors::SectionErrors, 5)->text(0), QStringLiteral("Clearance (5)"));
  EXPECT_FALSE(window.GetGroup(cMenuErrors::SectionErrors, 5)->isHidden());
  // A kind without findings still has its group item, which is hidden and not missing, so the
  // lookup can be used without a null check.
  EXPECT_TRUE(window.GetGroup(cMenuErrors::SectionErrors, 3)->isHidden());
  EXPECT_TRUE(window.GetSection(cMenuErrors::SectionWarnings)->isHidden());
  EXPECT_EQ(window.GetTree()->columnCount(), 2);
  // With layer 16 visible again only the finding on layer 1 is hidden, and the wording changes to
  // the singular. The total of 5 includes hidden findings either way.
  layers.flags[16] |= 0x04;
  window.SetSectionTitles();
  EXPECT_EQ(window.GetSection(cMenuErrors::SectionErrors)->text(0), QStringLiteral("Errors (5) - 1 in hidden layer 1"));
  // All checks above are EXPECTs, which do not leave the function, so a failed one cannot skip
  // this clearing.
  list.ClearErrors(true);
}

// A user program run end to end in an editor window that is never shown: RUN on the
// demonstration board paired with its schematic, the program walking both, asking the
// user to pick an element in a list view and writing what it found; typed, and from a
// script.
#include "Document/DocumentManager.h"
#include "Document/DocumentLink.h"
#include "file_windows.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/polygoncalc.h"
#include "scoped_setting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

namespace RunPickTest {

// The demonstration pair with the parts renamed on both sides alike (R1 to R10, J1 to R2,
// C10 to C1), so that natural order and the list's rows have something to do.
QByteArray Renamed(const char* path)
{
  // The quotes belong to the search text and to the replacement, so only whole names match: "R1"
  // becomes "R10", but the R1 inside a longer name stays. No new name is searched for by a later
  // pair, so nothing is renamed twice.
  QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(path)));
  for (const auto& name : {std::make_pair("C10", "C1"), std::make_pair("R1", "R10"), std::make_pair("J1", "R2")})
    text.replace(QStringLiteral("\"%1\"").arg(QLatin1String(name.first)),
                 QStringLiteral("\"%1\"").arg(QLatin1String(name.second)));
  return text.toUtf8();
}

// The raw string ends at the first closing parenthesis followed by a double quote, so the program
// must not contain that pair. The report is gathered before the dialog opens, but the file argv[1]
// is opened only after a row was accepted: Cancel, or OK with no row selected, leaves through
// exit(-1) before that. The polygons are counted in a loop of their own because the count stands
// in the signal's line, above the lines of its polygons.
const char* const kPick = R"(// Walks the board and its schematic, lets the user pick an element and writes the report.
string report;
numeric string rows[];
int count = 0;
int polygons, h, v, d;

board(B) {
  B.elements(E) {
    rows[count++] = E.name + "\t" + E.value;
    report += "element " + E.name + "\n";
    E.package.contacts(C)
      report += " contact " + C.name + " " + C.signal + "\n";
  }
  B.signals(S) {
    polygons = 0;
    S.polygons(P) polygons++;
    sprintf(report, "%ssignal %s %d\n", report, S.name, polygons);
    S.polygons(P) {
      h = v = d = 0;
      P.fillings(W) {
        if (W.y1 == W.y2)
          h++;
        else if (W.x1 == W.x2)
          v++;
        else
          d++;
      }
      sprintf(report, "%s polygon %d fill%s%s%s\n", report, P.layer, h ? " horizontal" : "", v ? " vertical" : "",
              d ? " slanted" : "");
    }
  }
  B.texts(T) {
    h = v = 0;
    T.wires(W) {
      h++;
      if (W.layer == T.layer)
        v++;
    }
    sprintf(report, "%stext %s strokes %s\n", report, T.value, h > 0 && h == v ? "on its layer" : "missing");
  }
}
project.schematic(SCH) {
  SCH.allnets(N) {
    report += "net " + N.name + ":";
    N.pinrefs(P)
      report += " " + P.part.name + "." + P.pin.name;
    report += "\n";
  }
}
int chosen = -1;
int answer = dlgDialog("Pick an element") {
  dlgListView("Name\tValue", rows, chosen);
  dlgHBoxLayout {
    dlgPushButton("+OK") dlgAccept();
    dlgPushButton("-Cancel") dlgReject();
  }
};
if (answer != 1 || chosen < 0)
  exit(-1);
string cells[];
strsplit(cells, rows[chosen], '\t');
output(argv[1], "wt") {
  printf("%s", report);
  printf("chosen %s\n", cells[0]);
}
exit("SET VECTOR_FONT ON; WRITE;");
)";

// C1, R2, R10 is natural order; plain text order would put R10 before R2. The pins of a net are
// not sorted that way: GND starts with R10.1. A contact without a signal leaves a space at the end
// of its line.
const char* const kExpectedReport = "element C1\n"
                                    " contact 1 GND\n"
                                    " contact 2 \n"
                                    "element R2\n"
                                    " contact 1 GND\n"
                                    " contact 2 \n"
                                    " contact 3 SIG\n"
                                    "element R10\n"
                                    " contact 1 GND\n"
                                    " contact 2 SIG\n"
                                    "signal GND 2\n"
                                    " polygon 1 fill horizontal\n"
                                    " polygon 16 fill horizontal vertical\n"
                                    "signal SIG 0\n"
                                    "text KELVO CAM DEMO strokes on its layer\n"
                                    "net GND: R10.1 C1.1 R2.1\n"
                                    "net SIG: R10.2 R2.3\n"
                                    "chosen R2\n";

class RunPick : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    board = dir.filePath(QStringLiteral("design.brd"));
    out = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(WriteFileBytes(board, Renamed("output/data/cam-demo.brd")));
    ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("design.sch")), Renamed("output/data/cam-demo.sch")));
    ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("pick.ulp")), kPick));
    boardDocument = cDocumentManager::Instance().OpenDocumentByPath(board.toStdString(), 0);
    schematicDocument =
        cDocumentManager::Instance().OpenDocumentByPath(dir.filePath(QStringLiteral("design.sch")).toStdString(), 0);
    ASSERT_TRUE(boardDocument && schematicDocument);
    // Opening the second file may have paired the drawings already. Then no link is made here and
    // the pointer stays null, which TearDown checks for.
    if (!boardDocument->GetDrawing()->GetPartner())
      link = cDocumentManager::Instance().LinkDocuments({boardDocument, schematicDocument});
    ASSERT_TRUE(boardDocument->GetDrawing()->GetPartner()) << "the board and its schematic are one project";
    window = std::make_unique<cEditorWindow>(wkBoard);
    window->SetDocument(boardDocument);
    ClearCommandQueue(window->GetQueue());
    ASSERT_FALSE(window->GetDrawing()->GetAlwaysVectorFont()) << "the fixture starts without the vector font";
  }
  // gtest calls this also after a fatal failure in SetUp, so the window may not exist yet. The
  // running command is ended and the window destroyed before the documents it worked on are
  // unlinked.
  void TearDown() override
  {
    if (window)
      window->EndCommand(true);
    window.reset();
    if (link)
      cDocumentManager::Instance().UnlinkDocuments(link);
  }
  void Type(const QString& text)
  {
    TypeCommandLine(window.get(), text);
  }

  FileDialogContextHandler fileDialogs;
  QTemporaryDir dir;
  // The settings must be declared after dir: members are built in this order, and the values come
  // from dir.path(). They let "RUN pick" and "script s" find their files in the folder by bare
  // name.
  cScopedSetting programs{QStringLiteral("Directories.Ulp"), dir.path()};
  cScopedSetting scripts{QStringLiteral("Directories.Scr"), dir.path()};
  cScopedSetting system{QStringLiteral("Directories.UseSystemDirs"), QStringLiteral("0")};
  cMessageAnswers answers;
  QString board;
  QString out;
  ManagedRef boardDocument;
  ManagedRef schematicDocument;
  std::shared_ptr<Document::cDocumentLink> link;
  std::unique_ptr<cEditorWindow> window;
};

} // namespace RunPickTest

using namespace RunPickTest;

// All rows share one window and one open drawing. The loop therefore sets the font, both files and
// the messages anew for each row, while the poured polygons serve them all.
TEST_F(RunPick, TheProgramWalksThePairAndItsExitCommandRunsBeforeTheNextEntry)
{
  const QByteArray original = ReadFileBytes(board);
  ASSERT_TRUE(original.contains("alwaysvectorfont=\"no\""));
  // The polygons are poured, so that they have fill lines.
  int poured = 0;
  // The fill is calculated in the open drawing, where the program's fillings loop reads it. Each
  // child list of a signal is searched, as polygons are only one kind of child. The two fills
  // expected here are the two polygons the report counts for GND.
  oBoard* pcb = window->GetDrawing()->GetBoard();
  for (cObjectListIterator signal(const_cast<cObjectList&>(pcb->GetSignals())); signal.Current(); signal.Next())
    for (cObjectList* list : signal.Current()->GetChildLists())
      for (cObjectListIterator child(*list); child.Current(); child.Next())
        if (oPolygon* polygon = child.Current()->ToPolygon())
          poured += CalculateFill(polygon, IdentityTransformation) ? 1 : 0;
  ASSERT_EQ(poured, 2);
  // After the program comes "SET VECTOR_FONT OFF": typed on the same line, or the
  // script's next line.
  const struct {
    const char* what;
    bool script;
    bool pick;
    // Picked rows start with the font off, so a "yes" in the written board must come from the
    // program's own SET. Canceled rows start with it on, so that the SET after the program shows:
    // the typed line still runs it and ends off, the script stops before it and stays on.
    bool fontBefore;
    bool fontAfter;
  } rows[] = {
      {"typed, R2 picked", false, true, false, false},
      {"typed, canceled: the rest of the line still runs", false, false, true, false},
      {"from a script, R2 picked", true, true, false, false},
      {"from a script, canceled: the script stops", true, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    window->GetDrawing()->SetAlwaysVectorFont(row.fontBefore);
    // The program opens this file with "wt", which replaces the content, so the marker survives
    // only when the program never gets as far as its output.
    ASSERT_TRUE(WriteFileBytes(out, "before\n"));
    // A picked row's WRITE has changed the board file. Without the original bytes, the canceled
    // row after it would be compared with that row's result.
    ASSERT_TRUE(WriteFileBytes(board, original));
    const QByteArray saved = original;
    answers.Clear();
    cModalDriver driver;
    // Queued before the command is typed, because the dialog has to be answered while Type is
    // still running the program. A failed ASSERT in here leaves only the lambda, and then no
    // button is clicked.
    driver.Queue([&](QWidget* dialog) {
      auto* view = dialog->findChild<QTreeWidget*>();
      ASSERT_NE(view, nullptr);
      ASSERT_EQ(view->topLevelItemCount(), 3);
      // R2 is found by its text, so the test does not depend on the row it stands in. It is
      // selected before Cancel too, so there the dialog's answer has to end the program, not a
      // missing selection.
      for (int k = 0; k < view->topLevelItemCount(); ++k)
        if (view->topLevelItem(k)->text(0) == QLatin1String("R2"))
          view->setCurrentItem(view->topLevelItem(k));
      ClickButton(dialog, QLatin1String(row.pick ? "OK" : "Cancel"));
    });
    // The quoted path reaches the program as argv[1], the file it writes its report to.
    const QString run = QStringLiteral("RUN pick '%1'").arg(out);
    if (row.script) {
      ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("s.scr")),
                                 (run + QStringLiteral(";\nSET VECTOR_FONT OFF;\n")).toUtf8()));
      Type(QStringLiteral("script s"));
    } else {
      Type(run + QStringLiteral("; SET VECTOR_FONT OFF"));
    }
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(driver.TimedOut(), 0);
    EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(window->GetDrawing()->GetAlwaysVectorFont(), row.fontAfter);
    const QByteArray written = ReadFileBytes(board);
    if (row.pick) {
      EXPECT_EQ(ReadFileBytes(out).toStdString(), kExpectedReport);
      // The program's WRITE came before the vector font went off again.
      EXPECT_TRUE(written.contains("alwaysvectorfont=\"yes\"")) << written.left(400).toStdString();
    } else {
      EXPECT_EQ(ReadFileBytes(out), QByteArray("before\n"));
      EXPECT_EQ(written, saved) << "the program gave no command";
    }
  }
}

// DSOURCESETUP on a schematic of digital sources: S1 drives the nets DATA0 and DATA1,
// S2 and S4 are unconnected sources of the same model MYSRC (S4 naming a data file
// outside the folder), S3 is a d_source mapped with prefix A, U1 a source of two gates,
// R1 a mapped resistor and R3 an unmapped one. The schematic lies two folders deep, so
// "../../victim.txt" names a file of the test outside the schematic's folder.
#include "../application/window_cleanup.h"
#include "commands/d_digitalsourcesetup.h"
#include "dialog_driver.h"
#include "drawing_xml.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "print/expnet.h"
#include "file_contents.h"
#include "file_dialog_answer.h"
#include "file_windows.h"
#include "files.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_spicepinmapping.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace DigitalSourceSetupTest {

using CommandTests::Fixture;
using CommandTests::Xml;

// The %1 takes the reason for the refusal, so an expected message is this text with one of the
// reasons of the CSV test put in.
const char* const CsvNotProper = "The csv file is not in a proper format. %1";

// The filled rows of the table, cells joined by "|", rows by "/".
QString Rows(const cCmdDigitalSourceSetupDialog* dialog)
{
  // The row number in front is the table's own index, so a gap stays visible, and an empty cell
  // keeps its place: "7" alone in row 5 of three columns gives "5:7||".
  QStringList rows;
  QStandardItemModel* model = dialog->GetModel();
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList cells;
    bool any = false;
    for (int k = 0; k < model->columnCount(); ++k) {
      // Read through the index and not through the item, since a cell may have no item; its data
      // is then invalid and turns into an empty string.
      const QString text = model->index(r, k).data().toString();
      any = any || !text.isEmpty();
      cells << text;
    }
    if (any)
      rows << QString::number(r) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
  }
  // A table without a filled cell gives an empty string, which compares equal to QString().
  return rows.join(QLatin1Char('/'));
}

QString Headers(const cCmdDigitalSourceSetupDialog* dialog)
{
  QStringList headers;
  for (int k = 0; k < dialog->GetModel()->columnCount(); ++k)
    headers << dialog->GetModel()->headerData(k, Qt::Horizontal).toString();
  return headers.join(QLatin1Char('|'));
}

// Fills the row from column 0 on and leaves the columns beyond the list as they are, so an empty
// list changes nothing. The model owns the new items and deletes those they replace.
void SetCells(cCmdDigitalSourceSetupDialog* dialog, int row, const QStringList& cells)
{
  for (int k = 0; k < cells.size(); ++k)
    dialog->GetModel()->setItem(row, k, new QStandardItem(cells[k]));
}

// Gives each test a fresh temporary folder with a copy of the schematic open in an editor window.
// RunDialog is the one way to the dialog; Save builds on it, and the tests then compare the files
// in the folder, the part's attributes and the drawing's XML.
class DigitalSourceSetup : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(root.isValid());
    // The inner folder's name has a space, so the paths of the data and model files are tried with
    // one as well.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("a b/c")));
    folder = QDir::cleanPath(root.path() + QStringLiteral("/a b/c"));
    Open("dsource.sch");
  }
  // May be called again within a test to change the schematic: the windows are closed first and
  // ds.sch is overwritten. A failed ASSERT returns from this function alone, so a test that calls
  // it has to look at HasFatalFailure() itself.
  void Open(const char* fixture)
  {
    CloseEditorWindowsAndPanel();
    path = folder + QStringLiteral("/ds.sch");
    // The test works on a copy because saving a setup writes files beside the schematic.
    ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(Fixture(fixture))));
    window = OpenFileEditorWindow(path);
    ASSERT_NE(window, nullptr);
  }
  // Runs before the fixture's members are destroyed, so the windows are gone by the time the
  // temporary folder is deleted.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  // Looked up anew at each call, so no test holds a part's pointer across a save or an undo. The
  // name has to exist, since the callers use the result directly.
  oPart* Part(const char* name) { return window->GetDrawing()->GetSchematic()->FindPart(QLatin1String(name)); }
  QString Attribute(const char* part, const char* name)
  {
    return Part(part)->GetAttribute(QLatin1String(name), false);
  }
  QString FolderFile(const QString& name) const { return folder + QLatin1Char('/') + name; }
  QStringList FolderFiles() const
  {
    // The order is case sensitive, capitals first, which is why "MYSRC.mdl" stands before "ds.sch"
    // in the expected lists.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
  }
  // Runs the line with the action on the dialog it opens; false when none opened.
  bool RunDialog(const QString& line, const std::function<void(cCmdDigitalSourceSetupDialog*)>& action)
  {
    // The action has to be queued before the line is typed: the dialog is modal and opens while
    // the command line is being handled, so the action runs inside TypeCommandLine.
    cModalDriver driver;
    driver.Queue([action](QWidget* widget) {
      auto* dialog = qobject_cast<cCmdDigitalSourceSetupDialog*>(widget);
      if (!dialog) {
        ADD_FAILURE() << "not the digital source dialog";
        return;
      }
      action(dialog);
      // An action that only looks at the table leaves the dialog open; Escape then closes it
      // without saving, so that the command can end. After a save that closed it there is nothing
      // left to press.
      if (dialog->isVisible())
        PressKey(dialog, Qt::Key_Escape);
    });
    // Messages of earlier runs are dropped here, so what answers holds after RunDialog or Save
    // belongs to that last run.
    answers.Clear();
    TypeCommandLine(window, line);
    EXPECT_EQ(driver.Handled(), 1) << line.toStdString() << ": " << answers.Texts().join('\n').toStdString();
    return driver.Handled() == 1 && driver.TimedOut() == 0;
  }
  // Opens the part's dialog, sets the rows and saves; the dialog's table afterwards.
  void Save(const char* part, const QList<QStringList>& rows = {})
  {
    // Entry r of the list goes to table row r, and an empty entry leaves that row as the dialog
    // loaded it. With no rows at all the loaded table is saved unchanged. The captured references
    // stay valid because the action runs before RunDialog returns.
    ASSERT_TRUE(RunDialog(QStringLiteral("DSOURCESETUP ") + QLatin1String(part), [&](cCmdDigitalSourceSetupDialog* d) {
      for (int r = 0; r < rows.size(); ++r)
        SetCells(d, r, rows[r]);
      d->Form().setValueBtn->click();
    }));
  }
  // The difference between two positions tells how many undo steps lie between them.
  int Steps() { return window->GetDrawWindow()->GetUndoHandler().GetUndoPosition(); }
  void Undo() { window->GetDrawWindow()->GetUndoHandler().Undo(false); }

  // Declared first and so destroyed last; its destructor removes the folder with whatever the test
  // wrote there.
  QTemporaryDir root;
  QString folder;
  QString path;
  cMessageAnswers answers;
  // Set by Open and not deleted by the fixture: CloseEditorWindowsAndPanel ends the window's life,
  // and the pointer must not be used after that.
  cEditorWindow* window = nullptr;
};

TEST_F(DigitalSourceSetup, PartsThatAreNoDigitalSourceAreRefused)
{
  const char* const notMapped = "This part is not mapped to a SPICE model.  Please use a preconfigured part from a "
                                "library, or make sure to map a digital source SPICE model first.";
  const char* const notDigital =
    "This part is not mapped to a digital source SPICE model.  Please use a preconfigured part from a library, or "
    "make sure to map a digital source SPICE model first and set prefix to X. Example digital source models are "
    "shipped with kelvo under the spice examples directory.";
  // S3 shows that a d_source model alone is not enough, as it is refused for its prefix. With an
  // unknown name the command stays active after the message, which the last field records; the
  // other refusals end it.
  const struct
  {
    const char* line;
    const char* message;
    bool waits;
  } cases[] = {
    {"DSOURCESETUP R3", notMapped, false},
    {"DSOURCESETUP R1", notDigital, false},
    {"DSOURCESETUP S3", notDigital, false},
    {"DSOURCESETUP NOPE", "Unknown part: NOPE", true},
  };
  const QString before = Xml(window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    answers.Clear();
    TypeCommandLine(window, QLatin1String(c.line));
    EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(c.message)});
    EXPECT_EQ(dynamic_cast<cCmdDigitalSourceSetup*>(window->GetCurrentCommand()) != nullptr, c.waits);
    // A command still waiting for a part has to be ended here, or the next case would type its
    // line into it.
    if (c.waits)
      PressKey(window, Qt::Key_Escape);
    EXPECT_EQ(Xml(window), before);
  }
  // A refusal leaves neither a model file nor a data file behind.
  EXPECT_EQ(FolderFiles(), QStringList{"ds.sch"});
}

TEST_F(DigitalSourceSetup, ColumnsAreTheTimeAndOneNetOrPinPerPinOfEveryGate)
{
  // A connected pin is headed by its net and an unconnected one by its pin name. U1A names one
  // gate, yet the columns cover both gates of U1: 1 for the time and 2 for each gate make 5, with
  // repeated names.
  const struct
  {
    const char* part;  // the placed gate's name
    const char* headers;
  } cases[] = {
    {"S1", "Time|DATA0|DATA1"},
    {"S2", "Time|OUT|EN"},
    {"U1A", "Time|OUT|EN|OUT|EN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    QString headers;
    int rows = 0;
    ASSERT_TRUE(RunDialog(QStringLiteral("DSOURCESETUP ") + QLatin1String(c.part), [&](cCmdDigitalSourceSetupDialog* d) {
      headers = Headers(d);
      rows = d->GetModel()->rowCount();
      if (QLatin1String(c.part) == QLatin1String("S1"))
        SaveScreenshot(d, QStringLiteral("digitalsourcesetup_dialog"));
    }));
    EXPECT_EQ(headers, QLatin1String(c.headers));
    // The table has its full number of rows from the start, whatever the source.
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(window->GetCurrentCommand(), nullptr);
  }
}

TEST_F(DigitalSourceSetup, CsvFilesAreCheckedAndLoaded)
{
  const QString emptyFile = QStringLiteral("The file cannot be empty.  See help for DSOURCESETUP command for more "
                                           "information.");
  const QString columns =
    QStringLiteral("All rows need to have 3 columns. See help for DSOURCESETUP command for more information.");
  const auto mismatch = [](int line) {
    return QStringLiteral("The number of columns in line %1 does not match line 1. See help for DSOURCESETUP "
                          "command for more information.")
      .arg(line);
  };
  const struct
  {
    const char* what;
    QByteArray csv;
    QString message;  // inside the not-proper text; empty when the file loads
    const char* rows;  // the table afterwards; row 5 holds "7" before the load
  } cases[] = {
    {"a heading line", "Time,A,B\n0,0,1\n1e-6,1,0\n", "", "0:0|0|1/1:1e-6|1|0"},
    {"lines not starting with a digit", "-1,0,1\n.5,1,0\n2,1,1\n", "", "0:2|1|1"},
    {"fields kept as split", "0, 1,0z\n", "", "0:0| 1|0z"},
    {"an empty line alone", "0,0,1\n\n1,1,0\n", "", "0:0|0|1/1:1|1|0"},
    {"only headings", "Time,A,B\n", "", "5:7||"},
    {"an empty file", "", emptyFile, "5:7||"},
    {"two fields in line 1", "0,1\n1,0\n", columns, "5:7||"},
    {"two fields in line 4", "0,0,1\n1,1,0\n2,0,0\n3,1\n", mismatch(4), "5:7||"},
    {"a blank line of CR LF", "0,0,1\r\n\r\n1,1,0\r\n", mismatch(2), "5:7||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString csv = QDir(root.path()).filePath(QStringLiteral("in.csv"));
    ASSERT_TRUE(WriteFileBytes(csv, c.csv));
    // Made anew for each case, so the count of asked dialogs below starts from zero.
    cFileDialogAnswer file;
    file.answer = csv;
    QString rows;
    QStringList messages;
    ASSERT_TRUE(RunDialog(QStringLiteral("DSOURCESETUP S1"), [&](cCmdDigitalSourceSetupDialog* d) {
      // This row tells a load from a refusal: a load with data rows clears it, while a refused
      // file or one with headings alone leaves "5:7||".
      SetCells(d, 5, {QStringLiteral("7")});
      d->Form().loadCsvBtn->click();
      rows = Rows(d);
      messages = answers.Texts();
    }));
    EXPECT_EQ(file.asked.size(), 1);
    EXPECT_EQ(rows, QLatin1String(c.rows));
    EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{QString(CsvNotProper).arg(c.message)});
  }
  // A cancelled file dialog loads nothing.
  cFileDialogAnswer cancel;
  QString rows;
  ASSERT_TRUE(RunDialog(QStringLiteral("DSOURCESETUP S1"), [&](cCmdDigitalSourceSetupDialog* d) {
    SetCells(d, 0, {QStringLiteral("1")});
    d->Form().loadCsvBtn->click();
    rows = Rows(d);
  }));
  EXPECT_EQ(rows, QStringLiteral("0:1||"));
}

TEST_F(DigitalSourceSetup, SaveSetupWritesTheDataFileAndMakesTheSourceAUserMapInOneStep)
{
  const QString before = Xml(window);
  const int steps = Steps();
  // Row 1 has an empty state, which is written as 0, giving "1e-9 0s 1s". Row 2 has no time and
  // ends the data, so the row with time 5 is not written. "0z" already has its letter and stays as
  // it is.
  Save("S1", {{"0", "1", "0z"}, {"1e-9", "", "1"}, {}, {"5", "1", "1"}});
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
  EXPECT_EQ(FolderFiles(), (QStringList{"MYSRC.mdl", "ds.sch", "mysrc_1.dsource.txt"}));
  // Everything after the empty time is left out; states get the strong letter.
  EXPECT_EQ(ReadFileBytes(FolderFile(QStringLiteral("mysrc_1.dsource.txt"))), QByteArray("0 1s 0z\n1e-9 0s 1s\n"));
  // The model file keeps naming source.txt. The part's own data file stands in its attribute, and
  // the netlist export puts that file's path into the deck, as the ngspice test checks.
  const QByteArray model = ReadFileBytes(FolderFile(QStringLiteral("MYSRC.mdl")));
  EXPECT_TRUE(model.contains(".subckt mysrc a b\n")) << model.constData();
  EXPECT_TRUE(model.contains("d_source(input_file=\"source.txt\")")) << model.constData();

  EXPECT_EQ(Attribute("S1", "KELVO_DIGITAL_SOURCE_FILE"), QStringLiteral("mysrc_1.dsource.txt"));
  EXPECT_EQ(Attribute("S1", "SPICEMODEL"), QStringLiteral("MYSRC"));
  EXPECT_EQ(Attribute("S1", "SPICEPREFIX"), QStringLiteral("X"));
  // The part has a mapping of its own only after the save; the undo at the end takes it away
  // again.
  const std::shared_ptr<oSpicePinMapping> mapping = Part("S1")->GetOwnSpicePinMapping();
  ASSERT_NE(mapping, nullptr);
  EXPECT_TRUE(mapping->IsUserMap());
  EXPECT_FALSE(mapping->IsDeviceWide());
  EXPECT_EQ(mapping->GetModelName(), QStringLiteral("MYSRC"));
  // The mapping holds the model's name without its text, which is in MYSRC.mdl.
  EXPECT_EQ(mapping->GetModelText(), QString());
  EXPECT_EQ(mapping->GetPinOrder(QStringLiteral("G$1"), QStringLiteral("EN")), 2);
  // The part is still a digital source: its model now comes from the file beside it.
  EXPECT_TRUE(Part("S1")->IsDigitalSourceModel());

  // Read back without the strength letters; a comment line is skipped.
  ASSERT_TRUE(WriteFileBytes(FolderFile(QStringLiteral("mysrc_1.dsource.txt")), "* stimulus\n0 1s 0z\n1e-9 0s 1s\n"));
  QString rows, title;
  // Only the strong letter is dropped on reading: "0 1s 0z" becomes 0, 1 and 0z. The comment line
  // takes up no table row, so the first data line lands in row 0.
  ASSERT_TRUE(RunDialog(QStringLiteral("DSOURCESETUP S1"), [&](cCmdDigitalSourceSetupDialog* d) {
    rows = Rows(d);
    title = d->windowTitle();
  }));
  EXPECT_EQ(rows, QStringLiteral("0:0|1|0z/1:1e-9|0|1"));
  EXPECT_EQ(title, QStringLiteral("Digital Source Setup: mysrc_1.dsource.txt"));

  // The attributes, the prefix and the mapping share one undo step, and opening the dialog again
  // to read it adds none.
  EXPECT_EQ(Steps(), steps + 1);
  Undo();
  EXPECT_EQ(Xml(window), before);
  EXPECT_EQ(Part("S1")->GetOwnSpicePinMapping(), nullptr);
}

TEST_F(DigitalSourceSetup, EachPartOfAModelGetsItsOwnFileAndKeepsIt)
{
  // S1 takes number 1 and S2 the next free one. The second save of S1 finds its file through the
  // attribute and writes to it again, so no mysrc_3 appears, and both parts share one MYSRC.mdl.
  Save("S1", {{"0", "1", "0"}});
  Save("S2", {{"0", "0", "1"}});
  Save("S1", {{"1", "1", "1"}});
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_EQ(Attribute("S1", "KELVO_DIGITAL_SOURCE_FILE"), QStringLiteral("mysrc_1.dsource.txt"));
  EXPECT_EQ(Attribute("S2", "KELVO_DIGITAL_SOURCE_FILE"), QStringLiteral("mysrc_2.dsource.txt"));
  EXPECT_EQ(FolderFiles(), (QStringList{"MYSRC.mdl", "ds.sch", "mysrc_1.dsource.txt", "mysrc_2.dsource.txt"}));
  // The dialog loads the file, so the row typed over the loaded one is what is saved.
  EXPECT_EQ(ReadFileBytes(FolderFile(QStringLiteral("mysrc_1.dsource.txt"))), QByteArray("1 1s 1s\n"));
  EXPECT_EQ(ReadFileBytes(FolderFile(QStringLiteral("mysrc_2.dsource.txt"))), QByteArray("0 0s 1s\n"));

  // An empty table writes an empty file; Escape changes nothing.
  ASSERT_TRUE(RunDialog(QStringLiteral("DSOURCESETUP S2"), [&](cCmdDigitalSourceSetupDialog* d) {
    // Taking the items out of row 0 leaves its time empty, and as the data ends at the first empty
    // time, nothing is written.
    for (int k = 0; k < 3; ++k)
      d->GetModel()->setItem(0, k, nullptr);
    d->Form().setValueBtn->click();
  }));
  EXPECT_EQ(ReadFileBytes(FolderFile(QStringLiteral("mysrc_2.dsource.txt"))), QByteArray());
  // The typed row would have been saved as "9 0s 0s"; after Escape both the drawing and the data
  // file have to be as before.
  const QString before = Xml(window);
  ASSERT_TRUE(RunDialog(QStringLiteral("DSOURCESETUP S1"), [&](cCmdDigitalSourceSetupDialog* d) {
    SetCells(d, 0, {QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("0")});
    PressKey(d, Qt::Key_Escape);
  }));
  EXPECT_EQ(Xml(window), before);
  EXPECT_EQ(ReadFileBytes(FolderFile(QStringLiteral("mysrc_1.dsource.txt"))), QByteArray("1 1s 1s\n"));
}

TEST_F(DigitalSourceSetup, ADataFileNameThatLeadsOutOfTheFolderIsNeitherReadNorWritten)
{
  const QString victim = QDir(root.path()).filePath(QStringLiteral("victim.txt"));
  // The first line is a valid data line, so if the file were read it would show up as "0:0|1|1" in
  // the table.
  const QByteArray content("0 1s 1s\nkeep me\n");
  // A relative climb, an absolute path, the parent folder itself and a climb written with
  // backslashes.
  const QString names[] = {QStringLiteral("../../victim.txt"), victim, QStringLiteral(".."),
                           QStringLiteral("..\\..\\victim.txt")};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(WriteFileBytes(victim, content));
    // The attribute is set inside an undo step of its own, apart from the one the save makes.
    window->GetDrawing()->BeginUndoStep(QStringLiteral("test"));
    Part("S4")->SetAttribute(QStringLiteral("KELVO_DIGITAL_SOURCE_FILE"), name);
    window->GetDrawing()->EndUndoStep();
    QString rows, title;
    ASSERT_TRUE(RunDialog(QStringLiteral("DSOURCESETUP S4"), [&](cCmdDigitalSourceSetupDialog* d) {
      rows = Rows(d);
      title = d->windowTitle();
      SetCells(d, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
      d->Form().setValueBtn->click();
    }));
    // The name is treated as if the part had no data file yet: the table is empty and the title
    // names no file. Saving then gives the part a new name inside the folder.
    EXPECT_EQ(rows, QString());
    EXPECT_EQ(title, QStringLiteral("Digital Source Setup"));
    EXPECT_EQ(ReadFileBytes(victim), content);
    // The number is left open, because files saved in the earlier passes are still in the folder
    // and may move it on.
    const QString own = Attribute("S4", "KELVO_DIGITAL_SOURCE_FILE");
    EXPECT_TRUE(own.startsWith(QLatin1String("mysrc_")) && own.endsWith(QLatin1String(".dsource.txt"))) << own.toStdString();
    EXPECT_EQ(ReadFileBytes(FolderFile(own)), QByteArray("0 0s 0s\n"));
  }
}

TEST_F(DigitalSourceSetup, AModelNameWithAPathIsRefusedBeforeAnyFileIsMade)
{
  Save("S1", {{"0", "1", "0"}});
  // A user map takes its model from the attribute, here one naming a file a folder up
  // that is a digital source model too.
  const QString parent = QDir::cleanPath(folder + QStringLiteral("/.."));
  // With a real digital source model under that name, the part still counts as a digital source
  // and the dialog opens, so the refusal on saving comes from the name and not from a missing
  // model.
  ASSERT_TRUE(WriteFileBytes(parent + QStringLiteral("/evil.mdl"), ReadFileBytes(FolderFile(QStringLiteral("MYSRC.mdl")))));
  // Removed so that a data file written in spite of the refusal would show up in the folder's
  // list.
  ASSERT_TRUE(QFile::remove(FolderFile(QStringLiteral("mysrc_1.dsource.txt"))));
  window->GetDrawing()->BeginUndoStep(QStringLiteral("test"));
  Part("S1")->SetAttribute(QStringLiteral("SPICEMODEL"), QStringLiteral("../evil"));
  window->GetDrawing()->EndUndoStep();
  const QString before = Xml(window);
  // Listed after evil.mdl was put there, so a difference later on can come only from the save.
  const QStringList parentFiles = QDir(parent).entryList(QDir::Files);
  ASSERT_TRUE(RunDialog(QStringLiteral("DSOURCESETUP S1"),
                        [&](cCmdDigitalSourceSetupDialog* d) { d->Form().setValueBtn->click(); }));
  // The message shows the name in capitals, although the attribute was set in lower case.
  EXPECT_EQ(answers.Texts(), QStringList{"Invalid SPICE model name: '../EVIL'"});
  EXPECT_EQ(Xml(window), before);
  EXPECT_EQ(FolderFiles(), (QStringList{"MYSRC.mdl", "ds.sch"}));
  EXPECT_EQ(QDir(parent).entryList(QDir::Files), parentFiles);
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
}

// The saved source goes through the netlist export into ngspice: the nodes behind its
// bridge follow the programmed levels.
TEST_F(DigitalSourceSetup, NgspiceRunsTheSavedStimulus)
{
  // The source with its two loads and the ground alone.
  Open("dsource_run.sch");
  // The assertions in Open end only that function, so without this check the test would go on with
  // no usable window.
  ASSERT_FALSE(HasFatalFailure());
  // The two nets carry opposite levels that swap at 1 and 2 microseconds, so exchanged pins or a
  // shifted time would show in the results.
  Save("S1", {{"0", "0", "1"}, {"1e-6", "1", "0"}, {"2e-6", "0", "1"}});
  ASSERT_EQ(answers.Texts(), QStringList());
  ASSERT_EQ(ReadFileBytes(FolderFile(QStringLiteral("mysrc_1.dsource.txt"))), QByteArray("0 0s 1s\n1e-6 1s 0s\n2e-6 0s 1s\n"));
  const QString deckPath = FolderFile(QStringLiteral("ds.cir"));
  {
    // The deck has to be closed before it is read back and edited below.
    cFile file(deckPath, "wt");
    ASSERT_TRUE(ExportSpiceNetlist(file, window->GetDrawing()->GetSchematic()->GetSheet(1)));
    ASSERT_EQ(file.Close(), 0);
  }
  QString deck = QString::fromLocal8Bit(ReadFileBytes(deckPath));
  const QString dataPath = folder + QStringLiteral("/mysrc_1.dsource.txt");
  ASSERT_TRUE(deck.contains(dataPath)) << deck.toStdString();
  // ngspice reads the deck in lower case, paths included, and the test's folder may have
  // capitals: it finds the file, whose name is lower case, from the deck's folder.
  deck.replace(dataPath, QStringLiteral("mysrc_1.dsource.txt"));
  // The control block has to stand before the closing .END. The match begins at the line feed in
  // front of it, so inserting at end + 1 puts the block at the start of that line.
  const int end = deck.lastIndexOf(QLatin1String("\n.END\n"));
  ASSERT_GE(end, 0) << deck.toStdString();
  // The run goes on to 3 microseconds so that the level set at 2 is seen as well, and the ASCII
  // format lets the raw file be parsed as text.
  deck.insert(end + 1, QStringLiteral(".control\nset filetype=ascii\ntran 10n 3u\nwrite d.raw v(data0) v(data1)\n.endc\n"));
  ASSERT_TRUE(WriteFileBytes(deckPath, deck.toLocal8Bit()));
  cProcessOptions options;
  // The shortened data file name in the deck and d.raw are both relative, so ngspice has to run in
  // this folder.
  options.workingDirectory = folder;
  const cProcessResult run = RunProcess(QStringLiteral("ngspice"), {QStringLiteral("-b"), deckPath}, options);
  ASSERT_TRUE(run.started) << "ngspice is not installed";
  ASSERT_FALSE(run.timedOut);
  // Judged by the raw file: ngspice 39 exits 1 after a control block.
  const QByteArray raw = ReadFileBytes(FolderFile(QStringLiteral("d.raw")));
  ASSERT_FALSE(raw.isEmpty()) << run.standardOutput.constData() << run.standardError.constData() << deck.toStdString();
  // The header's "No. Variables:" line is not the list.
  const int variables = raw.indexOf("\nVariables:");
  const int values = raw.indexOf("\nValues:");
  ASSERT_TRUE(variables >= 0 && values > variables) << raw.constData();
  QMap<QByteArray, int> index;
  // The 11 is the length of "\nVariables:". Each line holds a number and a name, such as "0 time
  // time", and the number is the variable's place within a point. The empty pieces around the list
  // have fewer than two fields and are skipped.
  for (const QByteArray& line : raw.mid(variables + 11, values - variables - 11).split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() >= 2)
      index.insert(fields[1].toLower(), fields[0].toInt());
  }
  ASSERT_TRUE(index.contains("time") && index.contains("v(data0)") && index.contains("v(data1)")) << raw.constData();
  const int count = index.size();
  // The 8 is the length of "\nValues:". Collapsing the white space turns the points into one flat
  // list of words, whatever their line breaks.
  const QList<QByteArray> words = raw.mid(values + 8).simplified().split(' ');
  // Every point: its number, then one value per variable. Levels sampled inside each
  // interval, away from the edges.
  const struct
  {
    // A programmed 1 appears as 5 volts and a 0 as 0 volts. Each span keeps 0.2 microseconds away
    // from the changes at 1 and 2.
    double from, to, data0, data1;
  } spans[] = {{0.2e-6, 0.8e-6, 0, 5}, {1.2e-6, 1.8e-6, 5, 0}, {2.2e-6, 2.8e-6, 0, 5}};
  int checked[3] = {};
  // With three variables a point takes 4 words, so point 2 starts at word 8 with its number and
  // has its time at word 9. The condition leaves out an incomplete point at the end.
  for (int p = 0; (p + 1) * (count + 1) <= words.size(); ++p) {
    const auto value = [&](const char* name) { return words[p * (count + 1) + 1 + index.value(name)].toDouble(); };
    const double time = value("time");
    for (int s = 0; s < 3; ++s)
      if (time >= spans[s].from && time <= spans[s].to) {
        EXPECT_NEAR(value("v(data0)"), spans[s].data0, 1e-3) << time;
        EXPECT_NEAR(value("v(data1)"), spans[s].data1, 1e-3) << time;
        ++checked[s];
      }
  }
  // Without this count a span in which no point fell would pass unnoticed, as no level would have
  // been compared there.
  for (int s = 0; s < 3; ++s)
    EXPECT_GT(checked[s], 0) << "no point in span " << s << raw.left(2000).constData();
}

} // namespace DigitalSourceSetupTest

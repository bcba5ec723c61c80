// The print dialog over the print setup: the output name it refuses, the PDF file it
// proposes, the sheets it starts with, the alignments it stores, OK while a value is
// still being typed, what Cancel leaves, the rows each kind hides; the custom paper
// size; and the preview's pages, fitted, cut off, centred and in black.
#include "print_fixture.h"
#include "qt_print.h"

#include "cstools.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "file_dialog_answer.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "screenshot.h"

#include <QPrinterInfo>
#include <QFile>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using PrintFixture::BoardText;
using PrintFixture::cPrinterSettingsScope;

namespace PrintDialogTest {

// The tests share one setup, the one EnsurePrintSetup() returns, and change it freely. SetUp
// therefore writes the fields they start from anew, and a test that needs other values sets them
// before it builds its dialog.
class PrintDialog : public ::testing::Test, protected PrintFixture::cDrawingFiles
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so nothing is loaded into a
    // folder that could not be created.
    ASSERT_TRUE(folder.isValid());
    cPrintSetup& setup = EnsurePrintSetup();
    PrintFixture::SetPlainA4(setup);
    // The border fields take nothing below the printer's margins.
    int margins[4];
    // The array comes back in the order left, right, top, bottom. The plain A4 setup has to be in
    // place before this, since the margins are asked of that same setup.
    GetPrinterMargins(setup, margins);
    setup.borderLeft = margins[0];
    setup.borderRight = margins[1];
    setup.borderTop = margins[2];
    setup.borderBottom = margins[3];
    // The remembered choice outlives the dialog that took it, so one test's OK would decide what
    // the next test's dialog starts with. 0 stands for all sheets, 1 for from/to and 2 for this
    // sheet.
    cPrintDialog::RememberedSheetChoice() = 2;
  }
  // The board is 60 by 40 mm. Tests that expect a proposed amp.pdf depend on the default name;
  // plain adds shapes to the board's text.
  oDrawing* Board(const QString& name = QStringLiteral("amp.brd"), const QByteArray& plain = QByteArray())
  {
    return Load(name, BoardText(60, 40, plain));
  }
  // Sheets 1 to three of one schematic.
  oDrawing* ThreeSheets()
  {
    // The third sheet goes in by swapping the closing tag for a sheet followed by that same tag.
    // QByteArray::replace changes each occurrence, so the data file has to hold one sheet list for
    // the count to come out as three.
    QByteArray three = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/two_sheets.sch"));
    three.replace("</sheets>", "<sheet>\n<plain>\n<wire x1=\"0\" y1=\"0\" x2=\"20\" y2=\"0\" width=\"0.1524\" "
                               "layer=\"94\"/>\n</plain>\n</sheet>\n</sheets>");
    return Load(QStringLiteral("three.sch"), three);
  }
  // A dialog for the drawing's current object, as an editor's print opens it.
  std::unique_ptr<cPrintDialog> DialogFor(oDrawing* drawing, int from = 0, int to = 0)
  {
    // A freshly loaded schematic may have no sheet as its current object. Its sheet 1 is then made
    // current in the drawing too, so the dialog and the drawing agree. A board has no schematic
    // and keeps the object it has, which must not be null here.
    oAny* object = drawing->GetCurrentObject();
    if ((!object || !object->ToSheet()) && drawing->GetSchematic()) {
      // An editor always edits a sheet of its schematic.
      object = drawing->GetSchematic()->GetSheet(1);
      drawing->SetCurrentObject(object);
    }
    std::unique_ptr<cPrintDialog> dialog;
    // The object picks the kind: a sheet gives a schematic dialog with its sheet ID and the range,
    // anything else a drawing dialog, where from and to are ignored. A range of 0 to 0 means that
    // none was given.
    if (oSheet* sheet = object->ToSheet())
      dialog = std::make_unique<cPrintDialog>(cPrintDialog::KindSchematic, nullptr, drawing->GetFilePath(), true,
                                              false, drawing->GetSchematic(), sheet->GetSheetID(), from, to);
    else
      dialog = std::make_unique<cPrintDialog>(cPrintDialog::KindDrawing, nullptr, drawing->GetFilePath(), true, false);
    // The constructor does not get the object. It follows in a second step, which the text dialogs
    // built directly in the tests leave out.
    dialog->AttachObject(object);
    return dialog;
  }
  // The search goes through all levels and needs both the type and the object name to match; T =
  // QWidget serves where the type does not matter. A wrong name is reported with its text, but
  // null still goes back to the caller. An ASSERT could not be used, as it cannot return from a
  // function with a result.
  template <typename T>
  static T* Child(QWidget* dialog, const char* name)
  {
    T* child = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // Setting the index from code does not emit the combo box's activated signal, so SelectPrinter
  // is called as well, to do what a user's choice does. A failed ASSERT leaves this helper but not
  // the test that called it.
  static void ChoosePdf(cPrintDialog& dialog)
  {
    auto* printers = Child<QComboBox>(&dialog, "printer");
    const int pdf = printers->findText(QStringLiteral("Print to File (PDF)"));
    ASSERT_GE(pdf, 0);
    printers->setCurrentIndex(pdf);
    dialog.SelectPrinter(pdf);
  }

  cPrinterSettingsScope scope;
  // Collects the texts of the messages that come up. An empty list is how the tests check that
  // nothing was complained about.
  cMessageAnswers answers;
};

}  // namespace PrintDialogTest

using PrintDialogTest::PrintDialog;

// The last suffix decides, in any case of letters: x.BRD is refused, while a.brd.pdf passes
// because it ends in pdf. The suffix has to match as a whole, so x.br passes too.
TEST_F(PrintDialog, OutputNamesOfTheProgramsOwnFilesAreRefused)
{
  oDrawing* board = Board();
  const struct {
    const char* name;
    bool refused;
  } cases[] = {
      {"x.BRD", true},  {"y.Sch", true},   {"tool.ulp", true},   {"run.EXE", true}, {"job.cam", true},
      {"x.pdf", false}, {"x", false},      {"a.brd.pdf", false}, {"x.br", false},   {"x.prn", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the text of an earlier refusal would still be in the list and break the
    // comparison for the next name.
    answers.Clear();
    // A new dialog has the result Rejected. A refused done() leaves that in place, which is what
    // the check for a result other than Accepted relies on.
    std::unique_ptr<cPrintDialog> dialog = DialogFor(board);
    Child<QLineEdit>(dialog.get(), "output")->setText(Path(QLatin1String(c.name)));
    // The name is checked inside done(), so no event loop and no visible dialog are needed to
    // reach it.
    dialog->done(QDialog::Accepted);
    if (c.refused) {
      EXPECT_EQ(answers.Texts(),
                QStringList{QStringLiteral("Invalid suffix for output filename: %1").arg(Path(QLatin1String(c.name)))});
      EXPECT_NE(dialog->result(), QDialog::Accepted);
    } else {
      EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('\n').toStdString();
      EXPECT_EQ(dialog->result(), QDialog::Accepted);
      // An accepted name is in the shared setup as soon as done() returns, ready for the print
      // that follows.
      EXPECT_EQ(EnsurePrintSetup().outputFileName(), Path(QLatin1String(c.name)));
    }
  }
}

// An empty name and a bare suffix both count as no name, so choosing the PDF entry fills in the
// drawing's path with the suffix changed: amp.brd becomes amp.pdf in the same folder.
TEST_F(PrintDialog, ThePdfEntryProposesTheDrawingsNameBesideIt)
{
  oDrawing* board = Board();
  for (const char* kept : {"", ".pdf"}) {
    SCOPED_TRACE(kept);
    // A stored "FILE:.pdf" comes back as the bare ".pdf", which names no file.
    EnsurePrintSetup().setOutputFileName(QLatin1String(kept));
    std::unique_ptr<cPrintDialog> dialog = DialogFor(board);
    ChoosePdf(*dialog);
    EXPECT_EQ(EnsurePrintSetup().outputFileName(), Path(QStringLiteral("amp.pdf")));
    // The setup keeps the path with forward slashes while the field shows the platform's own
    // separators, hence the two different comparisons.
    EXPECT_EQ(Child<QLineEdit>(dialog.get(), "output")->text(), QDir::toNativeSeparators(Path(QStringLiteral("amp.pdf"))));
    EXPECT_TRUE(Child<QLineEdit>(dialog.get(), "output")->isEnabled());
    // In the PDF state the paper is chosen in this program, so its button is on, and the printer's
    // own setup has nothing to act on, so that button is off.
    EXPECT_TRUE(Child<QPushButton>(dialog.get(), "paperCustom")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog.get(), "printerSetup")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(dialog.get(), "printerState")->text().startsWith(QStringLiteral("Setup: ")));
  }
  // The name of a file that exists is marked.
  ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("old.pdf")), "x"));
  std::unique_ptr<cPrintDialog> dialog = DialogFor(board);
  auto* output = Child<QLineEdit>(dialog.get(), "output");
  output->setText(Path(QStringLiteral("old.pdf")));
  EXPECT_TRUE(output->toolTip().startsWith(QStringLiteral("This file exists already")));
  // The mark follows the text: a name that is not taken has to clear the tip left by the one
  // before.
  output->setText(Path(QStringLiteral("new.pdf")));
  EXPECT_TRUE(output->toolTip().isEmpty());
}

// A printer that is not installed (here none is: the list holds only the PDF entry)
// brings the dialog up in the PDF state, named after the drawing, and OK prints that
// PDF instead of failing silently on the absent printer.
TEST_F(PrintDialog, WithoutItsPrinterTheDialogComesUpInThePdfStateAndOkPrintsThePdf)
{
  // The single list entry and the absent printer hold only on a machine without printers;
  // elsewhere the test is skipped rather than failed.
  if (!QPrinterInfo::availablePrinterNames().isEmpty())
    GTEST_SKIP() << "a printer is installed here";
  oDrawing* board = Board();
  for (const char* printer : {"", "Gone Printer"}) {
    SCOPED_TRACE(printer);
    // The first pass leaves its PDF behind. If it stayed, the check at the end of the second pass
    // would succeed even when nothing was printed.
    QFile::remove(Path(QStringLiteral("amp.pdf")));
    // With no stored name, the name found in the field below must be the dialog's own proposal.
    EnsurePrintSetup().setOutputFileName(QString());
    // Two ways to be without a printer: none is named at all, or the one named is not in the
    // system's list.
    EnsurePrintSetup().setPrinterName(QLatin1String(printer));
    std::unique_ptr<cPrintDialog> dialog = DialogFor(board);
    auto* printers = Child<QComboBox>(dialog.get(), "printer");
    auto* output = Child<QLineEdit>(dialog.get(), "output");
    ASSERT_EQ(printers->count(), 1);
    EXPECT_EQ(printers->currentText(), QStringLiteral("Print to File (PDF)"));
    EXPECT_TRUE(output->isEnabled());
    EXPECT_EQ(output->text(), QDir::toNativeSeparators(Path(QStringLiteral("amp.pdf"))));
    EXPECT_FALSE(Child<QPushButton>(dialog.get(), "printerSetup")->isEnabled());
    // The test is true for the empty name, so the picture is taken on the first pass alone.
    if (!*printer)
      SaveScreenshot(dialog.get(), QStringLiteral("print_dialog_without_printer"));
    dialog->done(QDialog::Accepted);
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << answers.Texts().join('\n').toStdString();
    // OK just stores the settings. The print is a separate call that reads the output name from
    // the setup, which is why the two can be checked one after the other.
    EXPECT_TRUE(PrintDrawing(board));
    EXPECT_TRUE(ReadFileBytes(Path(QStringLiteral("amp.pdf"))).startsWith("%PDF")) << "the PDF is there";
  }
}

// A range covering all the sheets selects "all", a smaller one selects from/to, and without a
// range the remembered choice decides. The end is cut to the sheet count, so 2 to 9 of three
// sheets shows 2 to 3. The two number fields hold 1 to 3 even while they are not in use.
TEST_F(PrintDialog, TheSheetsStartAsTheRangeGiven)
{
  oDrawing* three = ThreeSheets();
  const struct {
    const char* name;
    int from, to, remembered;
    const char* checked;
    int shownFrom, shownTo;
  } cases[] = {
      {"the whole range", 1, 3, 2, "allSheets", 1, 3},
      {"part of the range", 2, 3, 2, "fromTo", 2, 3},
      {"no range, this sheet remembered", 0, 0, 2, "thisSheet", 1, 3},
      {"no range, all remembered", 0, 0, 0, "allSheets", 1, 3},
      {"a range beyond the sheets is cut", 2, 9, 2, "fromTo", 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The choice is set before the dialog is built, as the buttons are checked right after
    // construction and nothing later would bring it in.
    cPrintDialog::RememberedSheetChoice() = c.remembered;
    std::unique_ptr<cPrintDialog> dialog = DialogFor(three, c.from, c.to);
    EXPECT_TRUE(Child<QRadioButton>(dialog.get(), c.checked)->isChecked());
    EXPECT_EQ(Child<QSpinBox>(dialog.get(), "fromSheet")->value(), c.shownFrom);
    EXPECT_EQ(Child<QSpinBox>(dialog.get(), "toSheet")->value(), c.shownTo);
    // The number fields can be edited just while from/to is chosen. The QLatin1String makes this a
    // comparison of text; two plain char pointers would compare addresses.
    EXPECT_EQ(Child<QSpinBox>(dialog.get(), "fromSheet")->isEnabled(), QLatin1String(c.checked) == "fromTo");
    // Three sheets: the preview offers them.
    EXPECT_FALSE(Child<QComboBox>(dialog.get(), "previewSheet")->isHidden());
  }
  // The choice taken is the next dialog's.
  std::unique_ptr<cPrintDialog> dialog = DialogFor(three, 2, 3);
  // A range of 2 to 3 comes up as from/to. OK has to remember that choice as 1, in place of the
  // value the last case set, and put the range into the setup.
  dialog->done(QDialog::Accepted);
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(cPrintDialog::RememberedSheetChoice(), 1);
  EXPECT_EQ(EnsurePrintSetup().firstSheet, 2);
  EXPECT_EQ(EnsurePrintSetup().lastSheet, 3);
  EXPECT_EQ(EnsurePrintSetup().previewSheet, cSheetID()) << "cleared when the dialog closes";
}

TEST_F(PrintDialog, OneSheetWithoutModulesHidesThePreviewsSheetList)
{
  oDrawing* one = Load(QStringLiteral("one.sch"), ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch")));
  // Both conditions are asserted first, because a second sheet or a module in the data file would
  // rightly bring the list back and make the checks below meaningless.
  ASSERT_EQ(one->GetSchematic()->GetSheetCount(), 1);
  ASSERT_TRUE(one->GetSchematic()->GetModules().IsEmpty());
  std::unique_ptr<cPrintDialog> dialog = DialogFor(one);
  // The dialog is not shown, so isVisible() would be false for all its children. isHidden() tells
  // whether the child itself was hidden.
  EXPECT_TRUE(Child<QComboBox>(dialog.get(), "previewSheet")->isHidden());
  EXPECT_FALSE(Child<QCheckBox>(dialog.get(), "hierarchy")->isEnabled());
  EXPECT_FALSE(Child<QGroupBox>(dialog.get(), "sheets")->isHidden());
  // A board has no sheets at all.
  std::unique_ptr<cPrintDialog> board = DialogFor(Board());
  // The group is not built at all for a board. It is looked up directly, since Child reports a
  // missing widget as a failure.
  EXPECT_EQ(board->findChild<QGroupBox*>(QStringLiteral("sheets")), nullptr);
  EXPECT_TRUE(Child<QComboBox>(board.get(), "previewSheet")->isHidden());
}

// Horizontal runs from -1 for left to 1 for right, vertical from -1 for bottom to 1 for top, with
// 0 for the centre: "Bottom right" gives 1 and -1. Each entry differs from the one before it, so a
// value left over from the previous case cannot pass.
TEST_F(PrintDialog, AlignmentsAreStoredAndShownAgain)
{
  oDrawing* board = Board();
  const struct {
    const char* entry;
    int horizontal, vertical;
  } cases[] = {
      {"Bottom right", 1, -1}, {"Top left", -1, 1}, {"Center", 0, 0}, {"Top right", 1, 1}, {"Bottom center", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    {
      // This dialog is gone at the end of the block, before the setup is read and the next one is
      // opened on it.
      std::unique_ptr<cPrintDialog> dialog = DialogFor(board);
      auto* alignment = Child<QComboBox>(dialog.get(), "alignment");
      alignment->setCurrentIndex(alignment->findText(QLatin1String(c.entry)));
      dialog->done(QDialog::Accepted);
      ASSERT_EQ(dialog->result(), QDialog::Accepted);
    }
    EXPECT_EQ(EnsurePrintSetup().alignHorizontal, c.horizontal);
    EXPECT_EQ(EnsurePrintSetup().alignVertical, c.vertical);
    // The default 9 lies outside -1 to 1, so an entry missing from the settings cannot be taken
    // for a stored alignment.
    EXPECT_EQ(KelvoRc.GetInt(QStringLiteral("Printer.Align.Hor"), 9), c.horizontal);
    EXPECT_EQ(KelvoRc.GetInt(QStringLiteral("Printer.Align.Ver"), 9), c.vertical);
    std::unique_ptr<cPrintDialog> again = DialogFor(board);
    EXPECT_EQ(Child<QComboBox>(again.get(), "alignment")->currentText(), QLatin1String(c.entry));
  }
}

// A typed value reaches the preview after a delay. OK during that delay takes the value over and
// keeps the dialog open, so the user sees the result; a second OK then accepts it.
TEST_F(PrintDialog, OkWhileAScaleIsTypedShowsItFirst)
{
  oDrawing* board = Board();
  bool openAfterFirst = false;
  QString scaling;
  cModalDriver driver;
  // The handler has to be queued before PrintWithDialog, which does not return until the modal
  // dialog is closed.
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<cPrintDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    auto* scale = Child<QLineEdit>(dialog, "scaleFactor");
    scale->setFocus();
    // The selection makes the typed 2 replace the factor in the field instead of being added to
    // its digits.
    scale->selectAll();
    TypeText(scale, QStringLiteral("2"));
    // The running timer shows that the value is still pending. Without it the first OK would be an
    // ordinary one and the test would prove nothing.
    ASSERT_TRUE(dialog->GetInputTimer().isActive());
    dialog->GetOkButton()->click();
    // What is seen inside the dialog is kept in the test's own variables, as the dialog belongs to
    // PrintWithDialog and cannot be asked after it returns.
    openAfterFirst = dialog->isVisible();
    // The layout is awaited by its scale, because the second OK closes the dialog only once no
    // value is pending.
    ProcessEventsUntil([&] { return dialog->GetPreview()->GetPageLayout().scale == 2; });
    scaling = Child<QLabel>(dialog, "actualScale")->text();
    dialog->GetOkButton()->click();
  });
  EXPECT_TRUE(PrintWithDialog(nullptr, board->GetCurrentObject(), QString(), true, false, false, 0, 0));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(openAfterFirst);
  EXPECT_EQ(scaling, QStringLiteral("Actual scaling 2.00 "));
  EXPECT_EQ(EnsurePrintSetup().scale, 2);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Printer.ScaleFactor")), QStringLiteral("2"));
}

// The printer list writes to the setup at the moment of the choice, and Cancel does not take that
// back. What Cancel does is make PrintWithDialog return false, and the preview's sheet is cleared
// as it is after OK.
TEST_F(PrintDialog, CancelLeavesWhatWasChosen)
{
  oDrawing* board = Board();
  // Emptied so that the name found after Cancel can only come from the choice made in the dialog.
  EnsurePrintSetup().setOutputFileName(QString());
  cModalDriver driver;
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<cPrintDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    ChoosePdf(*dialog);
    dialog->GetCancelButton()->click();
  });
  EXPECT_FALSE(PrintWithDialog(nullptr, board->GetCurrentObject(), QString(), false, false, false, 0, 0));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(EnsurePrintSetup().outputFileName(), Path(QStringLiteral("amp.pdf")));
  EXPECT_EQ(EnsurePrintSetup().previewSheet, cSheetID());
}

TEST_F(PrintDialog, EachKindHidesItsRows)
{
  oDrawing* board = Board();
  cPrintDialog text(cPrintDialog::KindText, nullptr, Path(QStringLiteral("notes.txt")), true, true);
  // The looked-up type is QWidget because these names belong to widgets of several classes.
  for (const char* hidden : {"alignment", "preview", "calibrate", "scale", "previewGroup"})
    EXPECT_TRUE(Child<QWidget>(&text, hidden)->isHidden()) << hidden;
  for (const char* shown : {"area", "options", "border", "paper"})
    EXPECT_FALSE(Child<QWidget>(&text, shown)->isHidden()) << shown;
  EXPECT_EQ(text.findChild<QGroupBox*>(QStringLiteral("sheets")), nullptr);
  // Text has caption and wrap; drawings the five drawing options and caption.
  for (int number = 0; number < 7; ++number) {
    const QString name = QStringLiteral("option%1").arg(number);
    EXPECT_EQ(text.findChild<QCheckBox*>(name) != nullptr, number >= 5) << number;
  }
  std::unique_ptr<cPrintDialog> drawing = DialogFor(board);
  for (int number = 0; number < 7; ++number)
    EXPECT_EQ(drawing->findChild<QCheckBox*>(QStringLiteral("option%1").arg(number)) != nullptr, number != 6) << number;
  for (const char* shown : {"alignment", "preview", "calibrate", "scale"})
    EXPECT_FALSE(Child<QWidget>(drawing.get(), shown)->isHidden()) << shown;
  // The three kinds go by different dialog names: text, board and schematic each have their own.
  EXPECT_EQ(text.GetDialogName(), QStringLiteral("Dialog.Print.Txt"));
  EXPECT_EQ(drawing->GetDialogName(), QStringLiteral("Dialog.Print.Brd"));
  EXPECT_EQ(DialogFor(ThreeSheets())->GetDialogName(), QStringLiteral("Dialog.Print.Sch"));
  EXPECT_EQ(text.windowTitle(), QStringLiteral("Print"));
  // With both flags off the dialog is for the setup alone and says so in its title.
  cPrintDialog setupOnly(cPrintDialog::KindText, nullptr, QString(), false, false);
  EXPECT_EQ(setupOnly.windowTitle(), QStringLiteral("Print setup"));
}

// The change passes two stages. OK in the size dialog changes the setup, and OK in the print
// dialog writes it to the settings; Cancel in the size dialog changes neither.
TEST_F(PrintDialog, TheCustomPaperReachesTheSettingsOnlyOnOk)
{
  oDrawing* board = Board();
  cPrintSetup& setup = EnsurePrintSetup();
  const int width = setup.customWidth, height = setup.customHeight;
  std::unique_ptr<cPrintDialog> dialog = DialogFor(board);
  ChoosePdf(*dialog);
  auto* paper = Child<QComboBox>(dialog.get(), "paper");
  // Makes the handler that fills in the size dialog and leaves it by OK or Cancel. The inner
  // function copies its values, since it runs long after this call has returned.
  const auto fill = [](const char* w, const char* h, bool ok) {
    return [=](QWidget* widget) {
      auto* sizes = qobject_cast<cPaperSizeDialog*>(widget);
      ASSERT_NE(sizes, nullptr);
      EXPECT_EQ(widget->windowTitle(), QStringLiteral("Custom paper size"));
      for (const char* name : {"width", "height"})
        EXPECT_GE(Child<QLineEdit>(widget, name)->minimumWidth(), 70);
      Child<QLineEdit>(widget, "width")->setText(QLatin1String(w));
      Child<QLineEdit>(widget, "height")->setText(QLatin1String(h));
      SaveScreenshot(widget, QStringLiteral("print_paper_size_dialog"));
      (ok ? sizes->GetOkButton() : sizes->GetCancelButton())->click();
    };
  };
  {
    cModalDriver driver;
    // The cancelled size differs from the accepted one below, so a value slipping through from
    // here would show.
    driver.Queue(fill("300mm", "400mm", false));
    dialog->EditPaper();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(setup.customWidth, width);
    EXPECT_EQ(setup.customHeight, height);
    EXPECT_EQ(setup.pageLayout().pageSize().id(), QPageSize::A4);
  }
  {
    cModalDriver driver;
    driver.Queue(fill("100mm", "150mm", true));
    dialog->EditPaper();
    EXPECT_EQ(driver.Handled(), 1);
  }
  // Lengths are held in units of 1/320000 mm, so 100 mm are 32,000,000 and 150 mm are 48,000,000.
  EXPECT_EQ(setup.customWidth, 100 * 320000);
  EXPECT_EQ(setup.customHeight, 150 * 320000);
  // The inches are rounded to two places: 100 / 25.4 = 3.937 gives 3.94 and 150 / 25.4 = 5.906
  // gives 5.91.
  EXPECT_EQ(paper->currentText(), QStringLiteral("Custom (100x150 mm, 3.94x5.91 inch)"));
  EXPECT_TRUE(KelvoRc.GetString(QStringLiteral("Printer.Custom.Width")).isEmpty());
  EXPECT_TRUE(KelvoRc.GetString(QStringLiteral("Printer.Custom.Height")).isEmpty());
  // The setup has the new size already, but the settings must not have it before the print
  // dialog's own OK.
  EXPECT_NE(KelvoRc.GetString(QStringLiteral("Printer.Paper")), QStringLiteral("100x150mm"));
  dialog->done(QDialog::Accepted);
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  // The size is written as one text under the paper's entry. The separate width and height entries
  // stay empty even after OK.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Printer.Paper")), QStringLiteral("100x150mm"));
  EXPECT_TRUE(KelvoRc.GetString(QStringLiteral("Printer.Custom.Width")).isEmpty());
}

TEST_F(PrintDialog, Screenshots)
{
  oDrawing* board = Board(QStringLiteral("amp.brd"),
                          "<wire x1=\"5\" y1=\"20\" x2=\"55\" y2=\"20\" width=\"2\" layer=\"1\"/>\n");
  std::unique_ptr<cPrintDialog> boardDialog = DialogFor(board);
  // The layout comes in while events are processed, and a caption in it shows that it is there.
  // The wait ends after 500 ms in any case.
  ProcessEventsUntil([&] { return !boardDialog->GetPreview()->GetPageLayout().caption.isNull(); }, 500);
  const QImage boardShot = SaveScreenshot(boardDialog.get(), QStringLiteral("print_dialog_board"));
  // The product is 1 only if there is a single page both across and down.
  EXPECT_EQ(boardDialog->GetPreview()->GetPageLayout().pagesAcross * boardDialog->GetPreview()->GetPageLayout().pagesDown, 1);
  EXPECT_FALSE(boardShot.isNull());
  std::unique_ptr<cPrintDialog> sheets = DialogFor(ThreeSheets(), 1, 3);
  // A reference into the preview, not a copy, so the dialog has to stay alive while it is used.
  const cPageLayout& sheetLayout = sheets->GetPreview()->GetPageLayout();
  ASSERT_NE(sheetLayout.object, nullptr);
  EXPECT_NE(sheetLayout.object->ToSheet(), nullptr);
  EXPECT_GT(sheetLayout.printWidth, 0);
  EXPECT_GT(sheetLayout.printHeight, 0);
  SaveScreenshot(sheets.get(), QStringLiteral("print_dialog_schematic"));
  cPrintDialog text(cPrintDialog::KindText, nullptr, Path(QStringLiteral("notes.txt")), true, false);
  SaveScreenshot(&text, QStringLiteral("print_dialog_text"));
}

// ---- preview ----

namespace PrintDialogTest {

// A layout of pages of the paper in printer pixels, without a drawing.
cPageLayout Pages(int across, int down, int paperWidth = 2100, int paperHeight = 2970)
{
  // Fields not set here keep their defaults, among them the object, so the preview paints bare
  // pages. Pages(3, 1) gives a picture of 6300 by 2970 on paper of 2100 by 2970.
  cPageLayout layout;
  layout.pagesAcross = across;
  layout.pagesDown = down;
  layout.paperWidth = paperWidth;
  layout.paperHeight = paperHeight;
  // A drawing over every page: a picture of no pixels would show no pages at all.
  layout.printWidth = paperWidth * across;
  layout.printHeight = paperHeight * down;
  return layout;
}

int RedPixels(const QImage& image)
{
  // The limits take in clear red and leave out grey and white. As these pages carry no drawing,
  // red can only come from the preview's own notice.
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      count += qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;
    }
  return count;
}

// The widget as it paints on a white ground.
QImage Painted(cPrintPreview& preview, const QSize& size)
{
  preview.resize(size);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  // DrawChildren without the window background leaves the white ground as it is. The grey of the
  // widget would otherwise count as ink all over the image.
  preview.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

}  // namespace PrintDialogTest

TEST_F(PrintDialog, ThePreviewFitsItsPagesOrSaysHowManyThereAre)
{
  using PrintDialogTest::Painted;
  using PrintDialogTest::Pages;
  using PrintDialogTest::RedPixels;
  // The last two rows have no room even for the gaps: twelve pages need about 12 x 12 = 144 pixels
  // for them, and the widget has 100.
  const struct {
    const char* name;
    int across, down;
    QSize widget;
    int paperWidth, paperHeight;
    bool cut;
  } cases[] = {
      {"one portrait page", 1, 1, QSize(200, 200), 2100, 2970, false},
      {"one landscape page", 1, 1, QSize(200, 200), 2970, 2100, false},
      {"three across", 3, 1, QSize(300, 200), 2100, 2970, false},
      {"twelve across in 100 pixels", 12, 1, QSize(100, 100), 2100, 2970, true},
      {"twelve down in 100 pixels", 1, 12, QSize(100, 100), 2100, 2970, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPrintPreview preview;
    preview.SetPageLayout(Pages(c.across, c.down, c.paperWidth, c.paperHeight));
    const QImage image = Painted(preview, c.widget);
    // The red notice of the page count has to appear exactly when the pages do not all fit.
    EXPECT_EQ(RedPixels(image) > 0, c.cut);
    const QRect inked = PrintFixture::InkedBox(image);
    ASSERT_FALSE(inked.isEmpty());
    EXPECT_TRUE(QRect(QPoint(0, 0), c.widget).contains(inked));
    if (!c.cut) {
      // Outline and shadows: paper + 1 + 2 pixels; one way fills the widget less 5.
      const bool fillsWidth = inked.width() == (c.widget.width() + 7 - 12 * c.across) / c.across * c.across +
                                                   12 * (c.across - 1) + 3;
      const bool fillsHeight = inked.height() == c.widget.height() + 7 - 12 + 3;
      EXPECT_TRUE(fillsWidth || fillsHeight) << inked.width() << " x " << inked.height();
    } else {
      // Pages of at least a pixel, 13 pixels apart, as far as they fit.
      const bool acrossCut = c.across > 1;
      for (int page = 0; page < 7; ++page) {
        // The row or column starts at the corner, so the seven outlines looked at lie at 0, 13 and
        // so on up to 78.
        const QPoint at = acrossCut ? QPoint(page * 13, 0) : QPoint(0, page * 13);
        EXPECT_LT(qGray(image.pixel(at)), 100) << page;
      }
    }
  }
  EXPECT_EQ(cPrintPreview().sizeHint(), QSize(200, 200));
  EXPECT_EQ(cPrintPreview().minimumSize(), QSize(50, 50));
}

TEST_F(PrintDialog, ThePreviewCentresTheDrawingAndPrintsBlackWhenAsked)
{
  using PrintDialogTest::Painted;
  // A small board with a wide red wire on Top in the middle of A4.
  oDrawing* board = Load(QStringLiteral("small.brd"),
                         BoardText(40, 20, "<wire x1=\"2\" y1=\"10\" x2=\"38\" y2=\"10\" width=\"4\" layer=\"1\"/>\n"));
  cPrintSetup& setup = EnsurePrintSetup();
  setup.alignHorizontal = setup.alignVertical = 0;
  // A caption would be ink of its own and shift the box measured below.
  setup.caption = false;
  // 20 mm on each side, wide enough in the small preview to tell the page's edge from the
  // printable area.
  setup.borderLeft = setup.borderRight = setup.borderTop = setup.borderBottom = 20 * 320000;
  for (const bool black : {false, true}) {
    SCOPED_TRACE(black ? "black" : "colour");
    setup.black = black;
    cPageLayout layout;
    {
      // The context lasts for the computation alone. The preview is painted after it has closed,
      // from what the layout holds.
      cPrintContext context(board, setup, nullptr);
      ComputePageLayout(layout, context.GetObject(), setup, nullptr, QString());
    }
    cPrintPreview preview;
    preview.SetPageLayout(layout);
    const QImage image = Painted(preview, QSize(300, 300));
    SaveScreenshot(&preview, black ? QStringLiteral("print_preview_black") : QStringLiteral("print_preview_colour"));
    // The page is 300 - 5 high: the printable area inside it, its middle the drawing's.
    const double factor = 295.0 / layout.paperHeight;
    const int paperWidth = RoundToInt(layout.paperWidth * factor), paperHeight = 295;
    const QRect printable(RoundToInt(layout.borderLeft * factor) + 1, RoundToInt(layout.borderTop * factor) + 1,
                          paperWidth - 2 * RoundToInt(layout.borderLeft * factor),
                          paperHeight - 2 * RoundToInt(layout.borderTop * factor));
    // The area is searched one pixel inside its frame, as the frame is ink too. The box found is
    // relative to the cut-out, so it is moved back by the same corner before the middles are
    // compared.
    const QRect drawn = PrintFixture::InkedBox(image.copy(printable.adjusted(1, 1, -1, -1)))
                          .translated(printable.topLeft() + QPoint(1, 1));
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_NEAR(drawn.center().x(), printable.center().x(), 2);
    EXPECT_NEAR(drawn.center().y(), printable.center().y(), 2);
    // Between the page's edge and the printable area nothing is drawn.
    const QRect margin(2, 2, paperWidth - 3, printable.top() - 3);
    EXPECT_TRUE(PrintFixture::InkedBox(image.copy(margin)).isEmpty());
    // The wire and its board have colour in the normal preview, and none of it may be left in the
    // black one.
    EXPECT_EQ(PrintFixture::ColouredPixels(image) > 0, !black);
  }
}

TEST_F(PrintDialog, ThePreviewListsTheSheetsOfTheModulesToo)
{
  oDrawing* modules =
    Load(QStringLiteral("modules.sch"), ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/modules.sch")));
  // The remembered 0 selects all sheets, the choice under which the list of sheets is enabled at
  // the end.
  cPrintDialog::RememberedSheetChoice() = 0;
  std::unique_ptr<cPrintDialog> dialog = DialogFor(modules);
  auto* sheets = Child<QComboBox>(dialog.get(), "previewSheet");
  EXPECT_TRUE(Child<QCheckBox>(dialog.get(), "hierarchy")->isEnabled());
  EXPECT_FALSE(sheets->isHidden());
  // Called directly, so the list is filled without waiting for a timer or running the event loop.
  dialog->SetPageData();
  QStringList entries;
  for (int i = 0; i < sheets->count(); ++i)
    entries << sheets->itemText(i);
  // A sheet of the drawing itself is listed as number/count, a module's sheet with the module's
  // name in front.
  EXPECT_EQ(entries, (QStringList{"1/1", "AMP:1/1"}));
  EXPECT_TRUE(sheets->isEnabled());
  // The module's sheet chosen for the preview is the one the preview shows.
  sheets->setCurrentIndex(1);
  dialog->SetPageData();
  EXPECT_EQ(EnsurePrintSetup().previewSheet, cSheetID(1, QStringLiteral("AMP")));
  // The module's sheet belongs to the same drawing, so the owner alone would not tell it from
  // sheet 1 of the schematic. The next check does that.
  EXPECT_EQ(dialog->GetPreview()->GetPageLayout().object->GetOwnerDrawing(), modules);
  EXPECT_NE(dialog->GetPreview()->GetPageLayout().object, modules->GetSchematic()->GetSheet(1));
  EXPECT_TRUE(Child<QLabel>(dialog.get(), "actualScale")->text().endsWith(QStringLiteral(" for sheet")));
}

// The field changed last wins and the other one follows it, so from never exceeds to. The cases
// run on one dialog and build on each other: 2-2 becomes 3-3, then 1-1, then 1-3.
TEST_F(PrintDialog, FromAndToKeepTheirOrder)
{
  std::unique_ptr<cPrintDialog> dialog = DialogFor(ThreeSheets(), 2, 2);
  auto* from = Child<QSpinBox>(dialog.get(), "fromSheet");
  auto* to = Child<QSpinBox>(dialog.get(), "toSheet");
  ASSERT_TRUE(Child<QRadioButton>(dialog.get(), "fromTo")->isChecked());
  const struct {
    const char* name;
    QSpinBox* changed;
    int value;
    int from, to;
  } cases[] = {
      {"from beyond to takes to along", from, 3, 3, 3},
      {"to below from takes from along", to, 1, 1, 1},
      {"an ordered range stays", to, 3, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.changed->setValue(c.value);
    // Takes the fields over at once. The correction and the values in the setup are both done when
    // it returns.
    dialog->SetPageData();
    EXPECT_EQ(from->value(), c.from);
    EXPECT_EQ(to->value(), c.to);
    EXPECT_EQ(EnsurePrintSetup().firstSheet, c.from);
    EXPECT_EQ(EnsurePrintSetup().lastSheet, c.to);
  }
}

// A stored "FILE:" asks for a file without naming it, so the question comes at OK. As long as no
// name is given the entry stays, and the next OK asks again.
TEST_F(PrintDialog, APrinterFileAsksForItsNameOnOk)
{
  FileDialogContextHandler contexts;
  // Answers the file dialog in the user's place. Until a path is put into answer it counts as a
  // cancelled dialog.
  cFileDialogAnswer files;
  oDrawing* board = Board();
  EnsurePrintSetup().setOutputFileName(QStringLiteral("FILE:"));
  std::unique_ptr<cPrintDialog> dialog = DialogFor(board);
  // No name chosen: the dialog stays.
  dialog->done(QDialog::Accepted);
  EXPECT_EQ(files.asked, QStringList{"Print to file"});
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(EnsurePrintSetup().outputFileName(), QStringLiteral("FILE:"));
  files.answer = Path(QStringLiteral("out.prn"));
  dialog->done(QDialog::Accepted);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(EnsurePrintSetup().outputFileName(), Path(QStringLiteral("out.prn")));
}

// The switch takes effect and is written to the settings when it is toggled; no OK is involved.
TEST_F(PrintDialog, ThePreviewSwitchIsStored)
{
  std::unique_ptr<cPrintDialog> dialog = DialogFor(Board());
  auto* preview = Child<QCheckBox>(dialog.get(), "preview");
  auto* group = Child<QGroupBox>(dialog.get(), "previewGroup");
  for (const bool on : {false, true}) {
    preview->setChecked(on);
    EXPECT_EQ(group->isHidden(), !on);
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Printer.Preview")), on ? QStringLiteral("1") : QStringLiteral("0"));
  }
  // The loop ends with the preview on. It is switched off again so the second dialog has a stored
  // value to show that differs.
  preview->setChecked(false);
  std::unique_ptr<cPrintDialog> again = DialogFor(Board(QStringLiteral("b.brd")));
  EXPECT_FALSE(Child<QCheckBox>(again.get(), "preview")->isChecked());
  EXPECT_TRUE(Child<QGroupBox>(again.get(), "previewGroup")->isHidden());
}

// The system's dialog is opened twice from the same print dialog, cancelled and then accepted.
// Either way the state line must still be filled afterwards.
TEST_F(PrintDialog, TheSystemPrinterDialogIsAskedForItsPrinter)
{
  std::unique_ptr<cPrintDialog> dialog = DialogFor(Board());
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "cancelled");
    QString kind;
    cModalDriver driver;
    driver.Queue([&](QWidget* system) {
      // The class name is copied while the dialog exists, as it may be gone once EditPrinter
      // returns.
      kind = QString::fromLatin1(system->metaObject()->className());
      accept ? static_cast<QDialog*>(system)->accept() : static_cast<QDialog*>(system)->reject();
    });
    dialog->EditPrinter();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(kind, QStringLiteral("QPrintDialog"));
    EXPECT_TRUE(Child<QLabel>(dialog.get(), "printerState")->text().startsWith(QStringLiteral("Setup: ")));
  }
}

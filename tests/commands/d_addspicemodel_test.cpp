// MAPTOMODEL on a small schematic (two resistors of one device on two sheets, two
// five-pin parts typed as subcircuits, two diodes and a digital source, each with its
// SPICEPREFIX) and on a library whose five-pin set is typed as a subcircuit and has a
// device without package. The dialog is driven as a user would; model files go to a
// temporary user model folder and beside the temporary drawing.
#include "../application/window_cleanup.h"
#include "canvas_click.h"
#include "commands/d_addspicemodel.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "drawing_xml.h"
#include "dialogs/filedialog.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "files.h"
#include "message_answers.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_libraryasset.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_spicepinmapping.h"
#include "model/parsexml.h"
#include "screenshot.h"
#include "scoped_setting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace MapToModelTest {

using CommandTests::Fixture;
using CommandTests::Xml;

// The cast gives null for a null widget or one of another class, so callers test the result before
// touching the form.
cCmdAddSpiceModelDialog* DialogOf(QWidget* widget)
{
  return qobject_cast<cCmdAddSpiceModelDialog*>(widget);
}

// The combo box of a row is not an item of the model: it sits on the table view as the index
// widget of column 2, after gate (0) and pin (1). The result is null when that cell has no combo
// box, so tests that use it directly must name an existing row.
QComboBox* InputBox(cCmdAddSpiceModelDialog* dialog, int row)
{
  return qobject_cast<QComboBox*>(
    dialog->Form().mapTable->indexWidget(dialog->GetPinTableModel()->index(row, 2)));
}

// Reads the visible choice of each row from top to bottom. Without a table model the list is
// empty, and a row without a combo box gives "?", so a comparison fails with readable text instead
// of following a null pointer.
QStringList ChosenInputs(cCmdAddSpiceModelDialog* dialog)
{
  QStringList chosen;
  for (int row = 0; dialog->GetPinTableModel() && row < dialog->GetPinTableModel()->rowCount(); ++row)
    chosen << (InputBox(dialog, row) ? InputBox(dialog, row)->currentText() : QStringLiteral("?"));
  return chosen;
}

// The dialog has two steps that share one OK button, and the current tab is what tells them apart:
// false means the model step is still showing.
bool OnMapPins(cCmdAddSpiceModelDialog* dialog)
{
  return dialog->Form().modelTabWidget->currentWidget() == dialog->Form().mappingTab;
}

// The nodes a to e stand in the order of the five pins of U1, so pin row 1 meets a and row 5 meets
// e. The text ends with exactly one line break, which the check of the saved files relies on when
// it chops one character.
const char* const FiveNodeModel = "* five nodes\n.subckt SUB5 a b c d e\nR1 a b 1k\nR2 c d 1k\nR3 d e 1k\n.ends SUB5\n";

// Compared character by character with what the dialog asks, so the double space after the first
// sentence and the blank before the line breaks belong to it.
const char* const QuestionText =
  "Model mapping was successful for this part.  Optionally, it can now be applied to all parts in the design "
  "coming from the same library device (if any). This is recommended when mapping passive devices for example, "
  "so that all (same device) parts are mapped in one step. \n\nDo you want to apply this mapping across all "
  "similar parts?";

// GoogleTest builds a new fixture object for each test, so each one starts with its own two empty
// folders and its own copy of the drawing. Tests type a line, act on the modal dialog through
// RunDialog, then compare messages, mappings, files and the drawing's XML.
class MapToModel : public ::testing::Test
{
protected:
  // A failed ASSERT here keeps the test body from running, so the bodies may use the window and
  // both folders without checking them again.
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(models.isValid());
    // The test works on a copy: edits and the model files saved beside the drawing land in the
    // temporary folder and leave the fixture as it is.
    ASSERT_TRUE(WriteFileBytes(Path("mm.sch"), ReadFileBytes(Fixture("maptomodel.sch"))));
    window = OpenFileEditorWindow(Path("mm.sch"));
    ASSERT_NE(window, nullptr);
    // Messages raised while the drawing was opened must not show up in the first comparison of a
    // test.
    answers.Clear();
  }
  // Runs before the members are destroyed, so the windows close while the temporary folders and
  // the scoped settings are still in place.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  // Both path helpers return cleaned paths because tests compare them as text with the paths
  // inside messages.
  QString Path(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }
  QString ModelPath(const QString& name) const { return QDir::cleanPath(models.path() + QLatin1Char('/') + name); }
  // Looks the part up at each call, so a test keeps no pointer from before an undo unless it
  // stores one itself.
  oPart* Part(const char* name) { return window->GetDrawing()->GetSchematic()->FindPart(QLatin1String(name)); }
  // Clears first, so that afterwards the recorded texts come from this line and what followed from
  // it. An expected message must therefore be compared before the next line is typed.
  void Type(const QString& line)
  {
    answers.Clear();
    TypeCommandLine(window, line);
  }
  // Runs the line with the action on the dialog it opens; false when none opened.
  bool RunDialog(const QString& line, const std::function<void(cCmdAddSpiceModelDialog*)>& action)
  {
    // The dialog is modal: typing the line does not return until the dialog has closed. The action
    // must therefore be queued before the line is typed, and it runs from inside that call.
    cModalDriver driver;
    driver.Queue([action](QWidget* widget) {
      cCmdAddSpiceModelDialog* dialog = DialogOf(widget);
      if (!dialog) {
        ADD_FAILURE() << "not the model dialog";
        return;
      }
      // A failed ASSERT inside the action leaves only the action, not the test. Control comes back
      // here, and the Escape that follows closes the dialog so that the typed line can return.
      action(dialog);
      // Whatever the action left open is taken back, as Escape does.
      if (dialog->isVisible())
        PressKey(dialog, Qt::Key_Escape);
    });
    Type(line);
    EXPECT_EQ(driver.Handled(), 1) << line.toStdString() << ": " << answers.Texts().join('\n').toStdString();
    // True needs exactly one handled dialog and no timeout. Callers wrap the call in ASSERT_TRUE,
    // since what they check next makes no sense if the action never ran.
    return driver.Handled() == 1 && driver.TimedOut() == 0;
  }
  // An absolute position says little, so tests take it before and after an operation and compare
  // the difference, which is the number of undo steps added.
  int Steps() { return window->GetDrawWindow()->GetUndoHandler().GetUndoPosition(); }
  void Undo() { window->GetDrawWindow()->GetUndoHandler().Undo(false); }

  FileDialogContextHandler contexts;
  QTemporaryDir folder;
  QTemporaryDir models;
  // Both settings take their value from the temporary folders, so they must be declared after
  // them. Members are destroyed in reverse order, which also ends the settings before the folders
  // are deleted.
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cScopedSetting modelFolder{QStringLiteral("Directories.SimModels"), models.path()};
  cMessageAnswers answers;
  cEditorWindow* window = nullptr;
};


TEST_F(MapToModel, AnExampleIsReadOnlyAndANameOrClickMustFindAPart)
{
  // A name that is nothing: the lookup says so and the command waits for a part.
  Type(QStringLiteral("MAPTOMODEL nope"));
  // The name was typed in lower case and comes back in upper case, so the expected text has NOPE
  // for nope.
  EXPECT_EQ(answers.Texts(), QStringList{"Unknown part: NOPE"});
  // The cast gives null if no command or another one is current, so the next check proves that
  // MAPTOMODEL itself is still waiting, with no dialog made yet.
  auto* command = dynamic_cast<cCmdAddSpiceModel*>(window->GetCurrentCommand());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetDialog(), nullptr);

  // A click on empty paper, then one on R1's origin, which opens the dialog beside the
  // canvas on its second step.
  SetMillimetreView(window);
  // The helper takes paper coordinates in millimetres, which depends on the view set just before.
  // The part's origin at 12.7 by 25.4 mm is half an inch by one inch.
  const auto click = [this](double xMm, double yMm) { ClickAtMillimetres(window, xMm, yMm); };
  answers.Clear();
  click(45, 45);
  EXPECT_EQ(answers.Texts(), QStringList{"You must select a part to attach a SPICE model."});
  Type(QStringLiteral("MAPTOMODEL"));
  answers.Clear();
  click(12.7, 25.4);
  EXPECT_EQ(answers.Texts(), QStringList());
  // Fetched again because the command line was typed a second time: the pointer from the unknown
  // name may belong to a command that is gone.
  command = dynamic_cast<cCmdAddSpiceModel*>(window->GetCurrentCommand());
  ASSERT_NE(command, nullptr);
  ASSERT_NE(command->GetDialog(), nullptr);
  EXPECT_EQ(command->GetPart(), Part("R1"));
  // Here the click returns with the dialog still open, so the test presses its button directly and
  // needs no modal driver.
  EXPECT_TRUE(command->GetDialog()->isVisible());
  ASSERT_TRUE(OnMapPins(command->GetDialog()));
  // The question is asked from within the click on OK, so the answer has to be queued before it.
  // With No, R1 gets its map and R2, of the same device, stays without one.
  answers.Answer(mbNo);
  command->GetDialog()->Form().okBtn->click();
  EXPECT_EQ(answers.Texts(), QStringList{QuestionText});
  EXPECT_TRUE(Part("R1")->HasOwnSpicePinMapping());
  EXPECT_FALSE(Part("R2")->HasOwnSpicePinMapping());

  // A schematic of the program's own folder: the message, and the command is done.
  const QString example =
    GetProgramFolder() + QStringLiteral("/maptomodel-example-%1.sch").arg(QCoreApplication::applicationPid());
  // The process number in the file name keeps test runs that share the program folder from
  // overwriting each other's file.
  ASSERT_TRUE(WriteFileBytes(example, ReadFileBytes(Fixture("maptomodel.sch"))));
  cEditorWindow* readOnly = OpenFileEditorWindow(example);
  // Removed as soon as it has been read and before the assertion, so a failure to open leaves
  // nothing behind in the program folder.
  QFile::remove(example);
  ASSERT_NE(readOnly, nullptr);
  // The line goes to the second window, so the fixture's helper, which types into the first one,
  // cannot be used and the clearing is done by hand.
  answers.Clear();
  TypeCommandLine(readOnly, QStringLiteral("MAPTOMODEL R1"));
  EXPECT_EQ(answers.Texts(), QStringList{"Resources and example files are opened in read-only mode. Choose File->Save "
                                         "As? to use this feature and save changes to this document."});
  // Unlike an unknown name, which leaves the command waiting for a part, a read-only drawing ends
  // it at once.
  EXPECT_EQ(readOnly->GetCurrentCommand(), nullptr);
}

TEST_F(MapToModel, AnIntrinsicPartGoesStraightToItsPinsAndSpreadsOnRequest)
{
  const QString before = Xml(window);
  const int steps = Steps();
  // An ASSERT that fails inside the lambda only returns from the lambda. The flag is set on its
  // last line, so checking it afterwards proves that the whole body ran.
  bool checked = false;
  answers.Answer(mbYes);
  ASSERT_TRUE(RunDialog(QStringLiteral("MAPTOMODEL r1"), [&](cCmdAddSpiceModelDialog* dialog) {
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    EXPECT_TRUE(OnMapPins(dialog));
    EXPECT_TRUE(dialog->IsModelAccepted());
    // An intrinsic part has no model to load: the type is fixed, the model counts as accepted from
    // the start, and the dialog opens on its second step.
    EXPECT_EQ(form.modelTypeDrop->currentIndex(), 2);
    EXPECT_FALSE(form.modelTypeDrop->isEnabled());
    EXPECT_EQ(form.modelTypeDrop->currentText(), QStringLiteral("Intrinsic Device / No Model"));
    // isHidden asks whether the control itself was hidden. isVisible would not do, because it is
    // also false for a control that merely sits on the tab not shown.
    for (QWidget* hidden : std::initializer_list<QWidget*>{form.modelName, form.saveLocBox1, form.saveLocBox2,
                                                           form.spiceModelText, form.spiceModelText2,
                                                           form.loadModelBtn})
      EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_EQ(form.modelNameLbl->text(), QString());
    EXPECT_EQ(form.partReference->text(), QStringLiteral("R1"));
    const QStandardItemModel* table = dialog->GetPinTableModel();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Gate"));
    EXPECT_EQ(table->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Symbol Pin"));
    EXPECT_EQ(table->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Model Input"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("G$1"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("2"));
    // The resistor's pins are named 1 and 2, not N1 and N2: rows in order.
    EXPECT_EQ(ChosenInputs(dialog), QStringList({"[1] Model Input: N1", "[2] Model Input: N2"}));
    SaveScreenshot(dialog, QStringLiteral("maptomodel_map_pins"));
    // Return does not press OK.
    PressKey(dialog, Qt::Key_Return);
    // Return could otherwise attach a map the user has not finished choosing, so only the click on
    // the button may close the dialog.
    EXPECT_TRUE(dialog->isVisible());
    form.okBtn->click();
    EXPECT_FALSE(dialog->isVisible());
    checked = true;
  }));
  ASSERT_TRUE(checked);
  EXPECT_EQ(answers.Texts(), QStringList{QuestionText});
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
  // The answer was Yes, so both resistors must carry a map of their own, including R2, which was
  // never named on the command line.
  for (const char* name : {"R1", "R2"}) {
    oPart* part = Part(name);
    ASSERT_TRUE(part->HasOwnSpicePinMapping()) << name;
    const std::shared_ptr<oSpicePinMapping> mapping = part->GetSpicePinMapping();
    EXPECT_TRUE(mapping->IsUserMap()) << name;
    EXPECT_TRUE(mapping->IsDeviceWide()) << name;
    // The order counts from 1: pin 2 is in the second row and took the second input, N2, which
    // gives 2.
    EXPECT_EQ(mapping->GetPinOrder(QStringLiteral("G$1"), QStringLiteral("2")), 2) << name;
    // A part without a model gets the pin map alone, so no model name may be written on either
    // part.
    EXPECT_TRUE(part->GetAttribute(QStringLiteral("SPICEMODEL"), true).isNull()) << name;
  }
  EXPECT_NE(Part("R1")->GetOwnSpicePinMapping(), Part("R2")->GetOwnSpicePinMapping()) << "a copy each";
  // Choosing the part wrote its prefix again (a step of its own that changes nothing);
  // the attachment and the spreading are one more step.
  EXPECT_EQ(Steps() - steps, 2);
  // One Undo is enough to restore the text: it takes back R1 and R2 together, and the step beneath
  // it changed nothing.
  Undo();
  EXPECT_EQ(Xml(window), before);
  EXPECT_FALSE(Part("R2")->HasOwnSpicePinMapping());
}

TEST_F(MapToModel, ARepeatedInputChangesNothingAndNoMeansNoSpreading)
{
  const QString before = Xml(window);
  ASSERT_TRUE(RunDialog(QStringLiteral("MAPTOMODEL R1"), [&](cCmdAddSpiceModelDialog* dialog) {
    ASSERT_TRUE(OnMapPins(dialog));
    // Row 1 starts on entry 1, N2. Setting it to entry 0 gives both rows N1, a repeat that OK must
    // refuse while keeping the dialog on this step and the drawing unchanged.
    InputBox(dialog, 1)->setCurrentIndex(0);
    answers.Clear();
    dialog->Form().okBtn->click();
    EXPECT_EQ(answers.Texts(), QStringList{"You can only use each model pin once."});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(OnMapPins(dialog));
    EXPECT_EQ(Xml(window), before);
    SaveScreenshot(dialog, QStringLiteral("maptomodel_repeated_input"));
    // Swapped, the two pins make a map again.
    InputBox(dialog, 0)->setCurrentIndex(1);
    // Row 0 now has N2 and row 1 still has N1 from the refused attempt, so each input is used once
    // and the next OK goes through.
    answers.Answer(mbNo);
    dialog->Form().okBtn->click();
    EXPECT_FALSE(dialog->isVisible());
  }));
  // The list was last cleared before the refused OK, so it holds both texts in order: first the
  // refusal, then the question that follows the accepted map.
  EXPECT_EQ(answers.Texts(), QStringList({"You can only use each model pin once.", QuestionText}));
  ASSERT_TRUE(Part("R1")->HasOwnSpicePinMapping());
  // After the swap pin 1 feeds N2, the second input, so its order is 2 and not its row number.
  EXPECT_EQ(Part("R1")->GetSpicePinMapping()->GetPinOrder(QStringLiteral("G$1"), QStringLiteral("1")), 2);
  EXPECT_FALSE(Part("R2")->HasOwnSpicePinMapping());

  // The part's own map is what the table shows the next time.
  ASSERT_TRUE(RunDialog(QStringLiteral("MAPTOMODEL R1"), [&](cCmdAddSpiceModelDialog* dialog) {
    ASSERT_TRUE(OnMapPins(dialog));
    EXPECT_EQ(ChosenInputs(dialog), QStringList({"[2] Model Input: N2", "[1] Model Input: N1"}));
  }));
  // The second dialog was only looked at and then escaped. It must leave nothing on top of the
  // mapping, so a single Undo still reaches the state before the first dialog.
  Undo();
  EXPECT_EQ(Xml(window), before);
}

TEST_F(MapToModel, ASubcircuitIsCheckedSavedTwiceAndMappedWithoutSpreading)
{
  const QString before = Xml(window);
  ASSERT_TRUE(RunDialog(QStringLiteral("MAPTOMODEL U1"), [&](cCmdAddSpiceModelDialog* dialog) {
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    EXPECT_FALSE(OnMapPins(dialog));
    EXPECT_EQ(form.modelTypeDrop->currentText(), QStringLiteral("Subcircuit"));
    // U1 has no model yet, so the editor starts with the template and the dialog stays on the
    // first step.
    EXPECT_EQ(form.spiceModelText->toPlainText(), QLatin1String(SpiceModelTemplate));
    EXPECT_EQ(form.modelNameLbl->text(), QStringLiteral("Model name"));
    SaveScreenshot(dialog, QStringLiteral("maptomodel_load_model"));
    // Each row breaks one rule and keeps the others: a text of comments only, no place to save, a
    // path in the name, a space in the name. The single expected message thus shows which check
    // refused it.
    const struct {
      const char* name;
      const char* text;
      bool box1;
      bool box2;
      QStringList messages;
    } refused[] = {
      {"SUB5", "* nothing\n* but\n* comments\n", false, true,
       {"The subcircuit model does not include the required .SUBCKT and .ENDS lines, please check your model."}},
      {"SUB5", FiveNodeModel, false, false, {"You must choose a location to save the model."}},
      {"../SUB5", FiveNodeModel, true, true, {"Model name cannot include path separators."}},
      {"SUB 5", FiveNodeModel, true, true, {"Model name cannot include spaces"}},
    };
    // Every pass sets the name, the text and both boxes, so no case depends on what the one before
    // it left in the form.
    for (const auto& c : refused) {
      form.modelName->setText(QLatin1String(c.name));
      form.spiceModelText->setPlainText(QLatin1String(c.text));
      form.saveLocBox1->setChecked(c.box1);
      form.saveLocBox2->setChecked(c.box2);
      answers.Clear();
      form.okBtn->click();
      EXPECT_EQ(answers.Texts(), c.messages) << c.name;
      EXPECT_FALSE(OnMapPins(dialog)) << c.name;
    }
    // A subcircuit line without its end is refused by the netlist check.
    form.modelName->setText(QStringLiteral("SUB5"));
    form.spiceModelText->setPlainText(QStringLiteral("* open\n.subckt SUB5 a b c d e\nR1 a b 1k\n"));
    answers.Clear();
    form.okBtn->click();
    // Only the number of messages is checked, since the wording comes from the netlist check and
    // is not what this test is about.
    EXPECT_EQ(answers.Texts().size(), 1);
    EXPECT_FALSE(OnMapPins(dialog));
    EXPECT_FALSE(dialog->IsModelAccepted());
    // Checked after all the refusals: none of them may have left a file in either folder, not even
    // those with both boxes ticked.
    EXPECT_TRUE(QDir(models.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(Path("SUB5.mdl")));

    // Both places, and ".mdl" typed with the name.
    form.modelName->setText(QStringLiteral(" SUB5.mdl "));
    form.spiceModelText->setPlainText(QLatin1String(FiveNodeModel) + QStringLiteral("\n\n"));
    form.saveLocBox1->setChecked(true);
    form.saveLocBox2->setChecked(true);
    answers.Clear();
    form.okBtn->click();
    // The user model folder is written first and the drawing's folder second, with one message for
    // each.
    EXPECT_EQ(answers.Texts(), QStringList({"File verified and saved to: " + ModelPath("SUB5.mdl"),
                                            "File verified and saved to: " + Path("SUB5.mdl")}));
    // The name is tidied in the field itself: the blanks around it and the typed suffix are gone,
    // so the suffix is not doubled in the file name.
    EXPECT_EQ(form.modelName->text(), QStringLiteral("SUB5"));
    ASSERT_TRUE(OnMapPins(dialog));
    // No pin is named like a node: rows in order.
    EXPECT_EQ(ChosenInputs(dialog),
              QStringList({"[1] Model Input: a", "[2] Model Input: b", "[3] Model Input: c", "[4] Model Input: d",
                           "[5] Model Input: e"}));
    SaveScreenshot(dialog, QStringLiteral("maptomodel_map_pins_subcircuit"));
    answers.Clear();
    form.okBtn->click();
    EXPECT_FALSE(dialog->isVisible());
  }));
  // The text is written as typed, without the line breaks after it.
  const QByteArray expected = QByteArray(FiveNodeModel).chopped(1);
  // The typed text ended in three line breaks, one of FiveNodeModel and two added. The file ends
  // right after ".ends SUB5", which is FiveNodeModel less its last character.
  EXPECT_EQ(ReadFileBytes(ModelPath("SUB5.mdl")), expected);
  EXPECT_EQ(ReadFileBytes(Path("SUB5.mdl")), expected);
  // No temporary file may stay behind after saving, neither here nor in the drawing's folder,
  // which is checked further down.
  EXPECT_TRUE(QDir(models.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
  // A model that the part needs is for this part only: no question about U2.
  EXPECT_EQ(answers.Texts(), QStringList());
  oPart* part = Part("U1");
  ASSERT_TRUE(part->HasOwnSpicePinMapping());
  EXPECT_FALSE(part->GetSpicePinMapping()->IsDeviceWide());
  EXPECT_EQ(part->GetAttribute(QStringLiteral("SPICEMODEL"), true), QStringLiteral("SUB5"));
  EXPECT_EQ(part->GetSpicePinMapping()->GetPinOrder(QStringLiteral("G$1"), QStringLiteral("E")), 5);
  EXPECT_FALSE(Part("U2")->HasOwnSpicePinMapping());
  // Taken before the undo, so that Redo can be compared with the exact text the mapping produced,
  // attributes included.
  const QString mapped = Xml(window);
  Undo();
  EXPECT_EQ(Xml(window), before);
  window->GetDrawWindow()->GetUndoHandler().Redo(false);
  EXPECT_EQ(Xml(window), mapped);
  EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());

  // Opened again, the dialog shows the part's model file, found beside the drawing
  // first, and its stored map.
  ASSERT_TRUE(WriteFileBytes(Path("SUB5.mdl"), QByteArray("* beside\n") + FiveNodeModel));
  // The copy beside the drawing now has an extra first line that the copy in the user folder
  // lacks, so the text shown tells which of the two was read. The boxes must follow that place.
  ASSERT_TRUE(RunDialog(QStringLiteral("MAPTOMODEL U1"), [&](cCmdAddSpiceModelDialog* dialog) {
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    EXPECT_EQ(form.modelName->text(), QStringLiteral("SUB5"));
    EXPECT_FALSE(form.saveLocBox1->isChecked());
    EXPECT_TRUE(form.saveLocBox2->isChecked());
    EXPECT_EQ(form.spiceModelText->toPlainText(), QStringLiteral("* beside\n") + QLatin1String(FiveNodeModel));
    EXPECT_FALSE(OnMapPins(dialog));
  }));
  EXPECT_EQ(Xml(window), mapped);

  // Again for U2, with the same name: declining both overwrites leaves the dialog on
  // its first step.
  Type(QStringLiteral("EDIT .s2"));
  ASSERT_TRUE(RunDialog(QStringLiteral("MAPTOMODEL U2"), [&](cCmdAddSpiceModelDialog* dialog) {
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    // U1 already uses SUB5, but its mapping was not spread, so U2 starts without a model name.
    EXPECT_EQ(form.modelName->text(), QString());
    form.modelName->setText(QStringLiteral("SUB5"));
    form.spiceModelText->setPlainText(QLatin1String(FiveNodeModel));
    form.saveLocBox1->setChecked(true);
    form.saveLocBox2->setChecked(true);
    answers.Clear();
    // Two answers, because each place that already holds the file asks for itself, in the order in
    // which they would be saved.
    answers.Answer(mbNo);
    answers.Answer(mbNo);
    form.okBtn->click();
    EXPECT_EQ(answers.Texts(),
              QStringList({"A model file with the same name was found in " + models.path() + ", overwrite?",
                           "A model file with the same name was found in " + folder.path() + ", overwrite?"}));
    EXPECT_FALSE(OnMapPins(dialog));
    // Escape rejects the dialog from inside any of its controls.
    PressKey(form.modelName, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
  }));
  EXPECT_EQ(window->GetCurrentCommand(), nullptr);
  EXPECT_FALSE(Part("U2")->HasOwnSpicePinMapping());
  // The declined overwrite must leave the file's bytes as the first save wrote them.
  EXPECT_EQ(ReadFileBytes(ModelPath("SUB5.mdl")), expected);
}

TEST_F(MapToModel, TwoGatesTakeTheNodesInRowOrder)
{
  const QString before = Xml(window);
  // Named by its second gate, the part maps both.
  ASSERT_TRUE(RunDialog(QStringLiteral("MAPTOMODEL U3B"), [&](cCmdAddSpiceModelDialog* dialog) {
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    form.modelName->setText(QStringLiteral("SUB4"));
    form.saveLocBox2->setChecked(true);
    // Pins named 1 and 2 in both gates, nodes named 1 to 4: no names are matched.
    form.spiceModelText->setPlainText(QStringLiteral("* four\n.SUBCKT SUB4 2 1 4 3\nR1 1 2 1k\nR2 3 4 1k\n.ENDS\n"));
    answers.Clear();
    form.okBtn->click();
    ASSERT_TRUE(OnMapPins(dialog)) << answers.Texts().join('\n').toStdString();
    const QStandardItemModel* table = dialog->GetPinTableModel();
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
      rows << table->item(row, 0)->text() + QLatin1Char('.') + table->item(row, 1)->text();
    // Rows go gate by gate and by pin within the gate. This order matters because the nodes are
    // handed out along it.
    EXPECT_EQ(rows, QStringList({"A.1", "A.2", "B.1", "B.2"}));
    // Row k takes the k-th node of "2 1 4 3", so A.1 gets node 2 although another node is called
    // 1. Matching by name would be ambiguous, as both gates have a pin 1 and a pin 2.
    EXPECT_EQ(ChosenInputs(dialog), QStringList({"[1] Model Input: 2", "[2] Model Input: 1", "[3] Model Input: 4",
                                                 "[4] Model Input: 3"}));
    form.okBtn->click();
  }));
  const std::shared_ptr<oSpicePinMapping> mapping = Part("U3")->GetSpicePinMapping();
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->GetPinOrder(QStringLiteral("A"), QStringLiteral("1")), 1);
  // The order is the position in the subcircuit line, counted across both gates, and not the
  // node's name: B.2 is the fourth row and gives 4, while the node there is called 3.
  EXPECT_EQ(mapping->GetPinOrder(QStringLiteral("B"), QStringLiteral("2")), 4);
  Undo();
  EXPECT_EQ(Xml(window), before);
}

TEST_F(MapToModel, LoadingAModelFileChoosesWhereItIsSaved)
{
  ASSERT_TRUE(WriteFileBytes(ModelPath("SHARED.mdl"), FiveNodeModel));
  ASSERT_TRUE(WriteFileBytes(Path("LOCAL.mdl"), FiveNodeModel));
  QStringList chosen;
  // The hook answers in place of the file dialog. It captures the list by reference, so each case
  // changes what the next click on the button returns.
  const cFileDialogContextHook previous =
    SetFileDialogContextHook([&chosen](const FileDialogContext& request) {
      EXPECT_EQ(request.filters, QStringLiteral("Model Files (*.mdl)"));
      return chosen;
    });
  ASSERT_TRUE(RunDialog(QStringLiteral("MAPTOMODEL U1"), [&](cCmdAddSpiceModelDialog* dialog) {
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    // The cases build on each other: SHARED comes from the user folder and ticks the first box,
    // LOCAL from the drawing's folder and ticks the second. The last two choose two files and
    // none, and must leave the values of LOCAL, so their order cannot be changed.
    const struct {
      QStringList files;
      const char* name;
      bool box1;
      bool box2;
      QStringList messages;
    } cases[] = {
      {{ModelPath("SHARED.mdl")}, "SHARED", true, false, {}},
      {{Path("LOCAL.mdl")}, "LOCAL", false, true, {}},
      {{ModelPath("SHARED.mdl"), Path("LOCAL.mdl")}, "LOCAL", false, true,
       {"Select one model file with extension *.mdl."}},
      // Cancelled: nothing changes.
      {{}, "LOCAL", false, true, {}},
    };
    for (const auto& c : cases) {
      chosen = c.files;
      answers.Clear();
      form.loadModelBtn->click();
      EXPECT_EQ(answers.Texts(), c.messages) << c.name;
      EXPECT_EQ(form.modelName->text(), QLatin1String(c.name));
      EXPECT_EQ(form.saveLocBox1->isChecked(), c.box1) << c.name;
      EXPECT_EQ(form.saveLocBox2->isChecked(), c.box2) << c.name;
      EXPECT_EQ(form.spiceModelText->toPlainText(), QLatin1String(FiveNodeModel)) << c.name;
      EXPECT_FALSE(OnMapPins(dialog));
    }
  }));
  // The hook refers to a list that ends with this test, so the former one is put back here.
  SetFileDialogContextHook(previous);
}

TEST_F(MapToModel, AModelCardNeedsItsPartAndADigitalSourceAsubcircuit)
{
  // Two diodes: the model is for the one part, so nothing is offered for D2.
  const QString before = Xml(window);
  ASSERT_TRUE(RunDialog(QStringLiteral("MAPTOMODEL D1"), [&](cCmdAddSpiceModelDialog* dialog) {
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    EXPECT_EQ(form.modelTypeDrop->currentText(), QStringLiteral("Model Card"));
    form.modelName->setText(QStringLiteral("DMOD"));
    form.saveLocBox2->setChecked(true);
    form.spiceModelText->setPlainText(QStringLiteral("* diode\n.model DMOD D(IS=1e-14)\n.ends\n"));
    answers.Clear();
    form.okBtn->click();
    EXPECT_EQ(answers.Texts().size(), 1) << answers.Texts().join('\n').toStdString();
    EXPECT_FALSE(OnMapPins(dialog));
    // The same card with ".ends" turned into the comment "* end" is accepted, so that one line was
    // the reason for the refusal.
    form.spiceModelText->setPlainText(QStringLiteral("* diode\n.model DMOD D(IS=1e-14)\n* end\n"));
    answers.Clear();
    form.okBtn->click();
    ASSERT_TRUE(OnMapPins(dialog)) << answers.Texts().join('\n').toStdString();
    // A model card lists no nodes, so the inputs are the diode's own terminals rather than names
    // read from the text.
    EXPECT_EQ(ChosenInputs(dialog), QStringList({"[1] Model Input: N+", "[2] Model Input: N-"}));
    answers.Clear();
    form.okBtn->click();
    EXPECT_FALSE(dialog->isVisible());
  }));
  EXPECT_EQ(answers.Texts(), QStringList());
  ASSERT_TRUE(Part("D1")->HasOwnSpicePinMapping());
  EXPECT_FALSE(Part("D1")->GetSpicePinMapping()->IsDeviceWide());
  EXPECT_EQ(Part("D1")->GetAttribute(QStringLiteral("SPICEMODEL"), true), QStringLiteral("DMOD"));
  EXPECT_FALSE(Part("D2")->HasOwnSpicePinMapping());
  Undo();
  EXPECT_EQ(Xml(window), before);

  // A digital source with the prefix A: the file is saved, the attachment is undone.
  ASSERT_TRUE(RunDialog(QStringLiteral("MAPTOMODEL S1"), [&](cCmdAddSpiceModelDialog* dialog) {
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    form.modelName->setText(QStringLiteral("DSRC"));
    form.saveLocBox2->setChecked(true);
    form.spiceModelText->setPlainText(
      QStringLiteral("* digital source\n.MODEL DSRC D_SOURCE(INPUT_FILE=\"src.txt\")\n* end\n"));
    answers.Clear();
    form.okBtn->click();
    ASSERT_TRUE(OnMapPins(dialog)) << answers.Texts().join('\n').toStdString();
    EXPECT_EQ(ChosenInputs(dialog), QStringList({"[1] Model Input: N0", "[2] Model Input: N1"}));
    // Taken on the pin step, just before the attachment is tried. The refused OK must bring the
    // drawing back to exactly this text, while Escape later brings it back to the one from before
    // the dialog.
    const QString ready = Xml(window);
    answers.Clear();
    form.okBtn->click();
    EXPECT_EQ(answers.Texts(),
              QStringList{"This part has a digital source SPICE model, but the prefix is not set correctly.  You "
                          "must use subcircuit type (X) when mapping this model. "});
    // The refusal keeps the dialog open, and RunDialog then closes it with Escape.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Xml(window), ready);
    EXPECT_FALSE(Part("S1")->HasOwnSpicePinMapping());
  }));
  EXPECT_TRUE(QFile::exists(Path("DSRC.mdl"))) << "a saved file stays after Escape";
  EXPECT_FALSE(Part("S1")->HasOwnSpicePinMapping());
  EXPECT_EQ(Xml(window), before);
}

TEST_F(MapToModel, InTheLibraryTheDeviceSetTakesTheMappingAndItsText)
{
  ASSERT_TRUE(WriteFileBytes(Path("mm.lbr"), ReadFileBytes(Fixture("maptomodel.lbr"))));
  cEditorWindow* library = OpenFileEditorWindow(Path("mm.lbr"));
  ASSERT_NE(library, nullptr);
  TypeCommandLine(library, QStringLiteral("EDIT SUB5.dev"));
  oDeviceSet* set = library->GetDrawing()->GetCurrentDeviceSet();
  ASSERT_NE(set, nullptr);
  const QString before = Xml(library);
  const int steps = library->GetDrawWindow()->GetUndoHandler().GetUndoPosition();
  const QList<oGate*> gates = LibraryLists::Of<oGate>(set->GetGates());
  // The single gate is what the command is given below, so an empty list must stop the test here.
  ASSERT_EQ(gates.size(), 1);

  // As ADDMODEL drives it.
  cCmdAddSpiceModel command;
  // No command line is involved, so the test links the command itself to the window, its draw
  // window, its queue and its entry in the command table before anything else is called.
  command.Link(library, library->GetDrawWindow(), &library->GetQueue(), FindCommandByCode(cmdMaptomodel));
  answers.Clear();
  // Choosing the gate only prepares the dialog, and AfterParameters runs it. The driver therefore
  // has to be queued between the two calls.
  ASSERT_EQ(command.ChooseObject(library, gates.first()), cCommand::csContinue);
  ASSERT_TRUE(command.IsLibraryMode());
  ASSERT_NE(command.GetDialog(), nullptr);
  cModalDriver driver;
  driver.Queue([&](QWidget* widget) {
    cCmdAddSpiceModelDialog* dialog = DialogOf(widget);
    ASSERT_NE(dialog, nullptr);
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    EXPECT_EQ(form.partReference->text(), QString());
    EXPECT_EQ(form.modelTypeDrop->currentText(), QStringLiteral("Subcircuit"));
    // In a library the text is kept in the device set, so both places are disabled and the first
    // OK must pass without a box ticked.
    EXPECT_FALSE(form.saveLocBox1->isEnabled());
    EXPECT_FALSE(form.saveLocBox2->isEnabled());
    form.modelName->setText(QStringLiteral("SUB5"));
    form.spiceModelText->setPlainText(QLatin1String(FiveNodeModel));
    answers.Clear();
    form.okBtn->click();
    EXPECT_EQ(answers.Texts(), QStringList{"File verified and saved to library."});
    EXPECT_TRUE(QDir(models.path()).entryList(QDir::Files).isEmpty()) << "the checked file is gone";
    ASSERT_TRUE(OnMapPins(dialog));
    answers.Clear();
    form.okBtn->click();
    EXPECT_FALSE(dialog->isVisible());
  });
  EXPECT_EQ(command.AfterParameters(), cCommand::csFinished);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(answers.Texts(), QStringList()) << "no spreading in a library";
  const std::shared_ptr<oSpicePinMapping> mapping = set->GetSpicePinMapping();
  ASSERT_NE(mapping, nullptr);
  EXPECT_TRUE(mapping->IsComplete());
  // The map belongs to the library's device set, so it is not a user map, unlike the map a part
  // gets in a schematic.
  EXPECT_FALSE(mapping->IsUserMap());
  EXPECT_TRUE(mapping->IsDeviceWide());
  EXPECT_EQ(mapping->GetSpicePrefix(), QStringLiteral("X"));
  EXPECT_EQ(mapping->GetModelName(), QStringLiteral("SUB5"));
  // Here the text keeps its final line break, whereas a saved model file loses it.
  EXPECT_EQ(mapping->GetModelText(), QLatin1String(FiveNodeModel));
  // A device counts as external exactly when it has no package, and each of its technologies then
  // carries the _EXTERNAL_ attribute. With a package the attribute must be absent, so both
  // directions are checked.
  for (oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices())) {
    EXPECT_EQ(device->IsExternal(), device->GetPackage() == nullptr) << device->GetName().toStdString();
    for (const QString& technology : device->GetTechnologies())
      EXPECT_EQ(device->GetAttributeValue(technology, QStringLiteral("_EXTERNAL_"), false).isNull(),
                device->GetPackage() != nullptr)
        << technology.toStdString();
  }
  // The map, the model text and the external marks go back in one Undo, so they must form one
  // step.
  EXPECT_EQ(library->GetDrawWindow()->GetUndoHandler().GetUndoPosition() - steps, 1);
  library->GetDrawWindow()->GetUndoHandler().Undo(false);
  EXPECT_EQ(Xml(library), before);
}

TEST_F(MapToModel, ALibraryDigitalSourceMustBeMappedAsASubcircuit)
{
  ASSERT_TRUE(WriteFileBytes(Path("mm.lbr"), ReadFileBytes(Fixture("maptomodel.lbr"))));
  cEditorWindow* library = OpenFileEditorWindow(Path("mm.lbr"));
  ASSERT_NE(library, nullptr);
  TypeCommandLine(library, QStringLiteral("EDIT DSRC.dev"));
  oDeviceSet* set = library->GetDrawing()->GetCurrentDeviceSet();
  ASSERT_NE(set, nullptr);
  const QString before = Xml(library);
  cCmdAddSpiceModel command;
  command.Link(library, library->GetDrawWindow(), &library->GetQueue(), FindCommandByCode(cmdMaptomodel));
  ASSERT_EQ(command.ChooseObject(library, LibraryLists::Of<oGate>(set->GetGates()).first()), cCommand::csContinue);
  cModalDriver driver;
  driver.Queue([&](QWidget* widget) {
    cCmdAddSpiceModelDialog* dialog = DialogOf(widget);
    ASSERT_NE(dialog, nullptr);
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    EXPECT_EQ(form.modelTypeDrop->currentText(), QStringLiteral("Model Card"));
    form.modelName->setText(QStringLiteral("DSRC"));
    form.spiceModelText->setPlainText(
      QStringLiteral("* digital source\n.model dsrc d_source(input_file=\"src.txt\")\n* end\n"));
    answers.Clear();
    form.okBtn->click();
    // The card itself is valid, so the first step accepts it, even with dsrc in lower case against
    // the name DSRC. The prefix is only judged when the pins are confirmed.
    ASSERT_TRUE(OnMapPins(dialog)) << answers.Texts().join('\n').toStdString();
    answers.Clear();
    form.okBtn->click();
    EXPECT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Contains(QStringLiteral("You must use subcircuit type (X)")));
    EXPECT_EQ(Xml(library), before);
    // This action does not go through RunDialog, so it must close the refused dialog itself,
    // otherwise AfterParameters would not return.
    PressKey(dialog, Qt::Key_Escape);
  });
  // A dialog left by Escape ends the command with csError, where an accepted one gives csFinished.
  EXPECT_EQ(command.AfterParameters(), cCommand::csError);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(Xml(library), before);
  EXPECT_FALSE(set->HasCompleteSpiceMapping());

  // Typed as a subcircuit, the same source is taken.
  set->GetSpicePinMapping()->SetSpicePrefix(QStringLiteral("X"));
  // A new command object is used so that its dialog is built after the prefix has changed: it then
  // shows Subcircuit where the first one showed Model Card.
  cCmdAddSpiceModel again;
  again.Link(library, library->GetDrawWindow(), &library->GetQueue(), FindCommandByCode(cmdMaptomodel));
  ASSERT_EQ(again.ChooseObject(library, LibraryLists::Of<oGate>(set->GetGates()).first()), cCommand::csContinue);
  driver.Queue([&](QWidget* widget) {
    cCmdAddSpiceModelDialog* dialog = DialogOf(widget);
    ASSERT_NE(dialog, nullptr);
    const Ui::cAddSpiceModelDialog& form = dialog->Form();
    EXPECT_EQ(form.modelTypeDrop->currentText(), QStringLiteral("Subcircuit"));
    form.modelName->setText(QStringLiteral("DSRC"));
    // The digital source card is now wrapped in a subcircuit with the two nodes out and ref, which
    // is what the prefix X calls for.
    form.spiceModelText->setPlainText(QStringLiteral("* digital source\n.subckt DSRC out ref\nR1 out ref 1k\n"
                                                     ".model dsrc d_source(input_file=\"src.txt\")\n.ends\n"));
    form.okBtn->click();
    ASSERT_TRUE(OnMapPins(dialog)) << answers.Texts().join('\n').toStdString();
    answers.Clear();
    form.okBtn->click();
    EXPECT_FALSE(dialog->isVisible()) << answers.Texts().join('\n').toStdString();
  });
  EXPECT_EQ(again.AfterParameters(), cCommand::csFinished);
  // The first attempt left the mapping incomplete. Only this accepted one completes it, and the
  // prefix X must survive.
  EXPECT_TRUE(set->HasCompleteSpiceMapping());
  EXPECT_EQ(set->GetSpicePinMapping()->GetSpicePrefix(), QStringLiteral("X"));
}

} // namespace MapToModelTest

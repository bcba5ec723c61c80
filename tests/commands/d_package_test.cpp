// PACKAGE in the device set editor: the forms that create, switch to, delete, rename
// and give a package to a variant, the prompt for a free variant name, the package
// dialog in both forms, and the hand-over to CHANGE outside a library.
#include "command_window.h"
#include "commands/d_package.h"
#include "device_window.h"
#include "dialog_driver.h"
#include "filelocation.h"
#include "headless_run.h"
#include "library/packagevariantdialog.h"
#include "library/u_mergedialog.h"
#include "model/drawfile.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "process_runner.h"
#include "screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace DeviceCommandTest;

namespace PackageTest {

// One row of the table below. `before` brings the device set into a known state, `line` is the
// command under test, and the rest is what gets typed or answered and what must come out. Variants
// are written as name=package pairs parted by blanks, so "''=" stands for one variant with an
// empty name and no package.
struct tPackageRow {
  const char* before; // typed first, may be empty
  const char* line;
  int answer;           // to a question, 0 for none
  // An empty string is not the same as null: the prompt is expected then too, but it is left with
  // Cancel instead of OK.
  const char* prompt;   // typed into the variant-name prompt, null when none is expected
  const char* variants; // afterwards
  const char* current;
  // Questions count as messages, so a row with an answer also lists the text of the question it
  // answers.
  QStringList messages;
};

} // namespace PackageTest

using namespace PackageTest;

// Each row starts from a window of its own. Dialog handlers and answers are lined up before the
// line is typed, and whether an undo step is due is worked out from the device sets instead of
// being listed in the row.
TEST(PackageCommand, TheFormsOfTheCommandLine)
{
  // A lone word is read as a package while the device has no variant with one, and as a variant
  // name afterwards: SO14 succeeds on the fresh device, while SO8 after DIL14 N gives "Can't find
  // package variant SO8". A leading minus deletes, with a question unless # follows the name, or
  // renames when a second name is given; a leading @ gives an existing variant another package.
  // Names end up in upper case, as n and m show.
  const tPackageRow rows[] = {
      // The variant without package is the one that takes the package and the name.
      {"", "PACKAGE DIL14 n", 0, nullptr, "N=DIL14", "N", {}},
      // The first variant with a package takes the empty name.
      {"", "PACKAGE SO14", 0, nullptr, "''=SO14", "", {}},
      {"",
       "PACKAGE SO8",
       0,
       nullptr,
       "''=",
       "",
       {"Footprint SO8 doesn't have enough pads for\nall 14 pins of device 74*00"}},
      {"PACKAGE DIL14 N", "PACKAGE SO8", 0, nullptr, "N=DIL14", "N", {"Can't find package variant SO8"}},
      {"PACKAGE DIL14 N", "PACKAGE -N#", 0, nullptr, "''=", "", {}},
      {"PACKAGE DIL14 N", "PACKAGE -N", mbNo, nullptr, "N=DIL14", "N", {"Delete package variant N?"}},
      {"PACKAGE DIL14 N", "PACKAGE -N", mbYes, nullptr, "''=", "", {"Delete package variant N?"}},
      {"PACKAGE DIL14 N", "PACKAGE -N m", 0, nullptr, "M=DIL14", "M", {}},
      {"PACKAGE DIL14 N",
       "PACKAGE -X Y",
       0,
       nullptr,
       "N=DIL14",
       "N",
       {"Package variant X does not exist!"}},
      {"PACKAGE DIL14 N", "PACKAGE SO14 N", 0, "s", "N=DIL14 S=SO14", "S", {}},
      {"PACKAGE DIL14 N", "PACKAGE SO14 N", 0, "", "N=DIL14", "N", {}},
      {"", "PACKAGE a b c", 0, nullptr, "''=", "", {"Unexpected parameter: c"}},
      {"PACKAGE SO14; PACKAGE DIL14 N", "PACKAGE ''", 0, nullptr, "''=SO14 N=DIL14", "", {}},
      // Quoted, the minus belongs to the name: there is no such package.
      {"", "PACKAGE '-A'", 0, nullptr, "''=", "", {"Can't find package: -A"}},
      {"",
       "PACKAGE DIL14 'A;B'",
       0,
       nullptr,
       "''=",
       "",
       {"Invalid or reserved character ';' in package name: 'A;B'"}},
      {"PACKAGE DIL14 N", "PACKAGE @N SO14", 0, nullptr, "N=SO14", "N", {}},
      {"PACKAGE DIL14 N",
       "PACKAGE @X SO14",
       0,
       nullptr,
       "N=DIL14",
       "N",
       {"Package variant X does not exist!"}},
  };
  for (const tPackageRow& row : rows) {
    SCOPED_TRACE(std::string(row.before) + " / " + row.line);
    tDeviceWindow w;
    if (*row.before)
      w.Type(QLatin1String(row.before));
    // Noted after the preparing line, so that its changes and undo steps are not put down to the
    // line under test.
    const QString before = w.DeviceSets();
    const int steps = w.steps();
    // The handler has to be queued before Type, because the modal dialog opens and closes while
    // Type is still running. The label text is gathered inside the handler for the same reason.
    cModalDriver driver;
    QString label;
    if (row.prompt)
      driver.Queue([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Package Variant"));
        for (const QLabel* text : dialog->findChildren<QLabel*>())
          label += text->text();
        QLineEdit* edit = dialog->findChild<QLineEdit*>();
        // ASSERT_NE returns from this lambda only; the test body carries on after Type and reports
        // its own expectations as well.
        ASSERT_NE(edit, nullptr);
        TypeText(edit, QLatin1String(row.prompt));
        ClickButton(dialog, *row.prompt ? QStringLiteral("OK") : QStringLiteral("Cancel"));
      });
    if (row.answer)
      w.answers.Answer(row.answer);
    w.Type(QLatin1String(row.line));
    EXPECT_EQ(driver.Handled(), row.prompt ? 1 : 0);
    // Both rows with a prompt try to add N a second time, so one fixed text serves them. It is
    // compared with the texts of all labels in the dialog joined together.
    if (row.prompt)
      EXPECT_EQ(label,
                QStringLiteral("Package variant N already defined!\n\nEnter name of new package variant"));
    EXPECT_EQ(w.Variants(), QLatin1String(row.variants));
    EXPECT_EQ(w.currentVariant(), QLatin1String(row.current));
    EXPECT_EQ(w.messages(), row.messages);
    const QString after = w.DeviceSets();
    // Refused lines, a cancelled prompt and a deletion answered with No leave the device sets as
    // they were, and then no step may appear. A line that changes them must add exactly one.
    if (after == before) {
      EXPECT_EQ(w.steps(), steps) << "nothing changed, no step";
    } else {
      // This has to be an ASSERT: with another number of steps the Undo below would not take back
      // just the line under test.
      ASSERT_EQ(w.steps(), steps + 1);
      w.undo().Undo(false);
      EXPECT_EQ(w.DeviceSets(), before) << "one undo restores the device sets";
    }
  }
}

TEST(PackageCommand, RefusedWhereNoDeviceSetIsEdited)
{
  // The empty name keeps the window from starting in a device set; a symbol is opened for editing
  // instead.
  tDeviceWindow w{QString()};
  ASSERT_TRUE(w.window->EditSymbol(QStringLiteral("NAND")));
  w.Type(QStringLiteral("PACKAGE DIL14 N"));
  EXPECT_EQ(w.messages(), QStringList{"The Package command can only be used in a device!"});
  // The refusal also ends the command, so the next line typed does not reach it as a parameter.
  EXPECT_EQ(w.window->GetCurrentCommand(), nullptr);
}

TEST(PackageCommand, TheDialogCreatesAVariantFromAFootprintWithEnoughPads)
{
  tDeviceWindow w;
  cModalDriver driver;
  QStringList rows;
  driver.Queue([&](QWidget* dialog) {
    auto* menu = qobject_cast<cMenuPackage*>(dialog);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Create new package variant for 74*00"));
    QTreeWidget* tree = menu->GetTree();
    // The rows are recorded with + for selectable and - for disabled before anything is selected.
    // The device has 14 pins, which is why SO8 comes out as "SO8-".
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      rows << tree->topLevelItem(i)->text(0) + (tree->topLevelItem(i)->isDisabled() ? "-" : "+");
    // Index 1 is SO14, as the recorded rows confirm. The name is typed in lower case and must
    // arrive as SX.
    tree->setCurrentItem(tree->topLevelItem(1));
    TypeText(dialog->findChild<QLineEdit*>(QStringLiteral("variant")), QStringLiteral("sx"));
    SaveScreenshot(dialog, "package_variant_dialog");
    ClickButton(dialog, QStringLiteral("OK"));
  });
  w.Type(QStringLiteral("PACKAGE"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(rows, QStringList({"DIL14+", "SO14+", "SO8-"}));
  EXPECT_EQ(w.Variants(), QStringLiteral("SX=SO14"));
  EXPECT_EQ(w.currentVariant(), QStringLiteral("SX"));
  EXPECT_EQ(w.steps(), 1);
}

TEST(PackageCommand, TheDialogRefusesAFootprintWithTooFewPads)
{
  tDeviceWindow w;
  // With more pins than any footprint has pads every row is disabled; the first is
  // current all the same.
  cMenuPackage dialog(nullptr, QStringLiteral("74*00"), w.drawing()->GetLibrary(), 20, false);
  ASSERT_NE(dialog.GetTree()->currentItem(), nullptr);
  // Ok is called directly, without running the dialog, so the check inside it is met even though
  // the current row is disabled.
  dialog.Ok();
  EXPECT_EQ(w.answers.Texts(), QStringList{"The footprint DIL14 does not have enough pads for 74*00!"});
  // Rejected is also the result a QDialog has before anyone closes it, so this shows that Ok did
  // not accept. The chosen package still follows the current row, and it is given as the file
  // name, with its extension.
  EXPECT_EQ(dialog.result(), int(QDialog::Rejected)) << "not accepted";
  EXPECT_EQ(dialog.GetChosenPackage(), QStringLiteral("DIL14.fpt"));

  // Without a library the tree has no rows and so no pad count to compare: Ok accepts although 20
  // pins are asked for. A caller has to expect a null package name together with Accepted.
  cMenuPackage empty(nullptr, QStringLiteral("74*00"), nullptr, 20, false);
  empty.Ok();
  EXPECT_EQ(empty.result(), int(QDialog::Accepted)) << "nothing to choose from";
  EXPECT_TRUE(empty.GetChosenPackage().isNull());
}

TEST(PackageCommand, TheDialogInTheUpdateFormGivesTheVariantAnotherPackage)
{
  tDeviceWindow w;
  w.Type(QStringLiteral("PACKAGE DIL14 N"));
  cModalDriver driver;
  // Starts as true so that the test also fails when the dialog never opens and the handler never
  // runs.
  bool nameField = true;
  driver.Queue([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Update package variant for 74*00"));
    nameField = dialog->findChild<QLineEdit*>(QStringLiteral("variant")) != nullptr;
    auto* menu = qobject_cast<cMenuPackage*>(dialog);
    menu->GetTree()->setCurrentItem(menu->GetTree()->topLevelItem(1));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  w.Type(QStringLiteral("PACKAGE @N"));
  EXPECT_FALSE(nameField) << "the update form asks no name";
  EXPECT_EQ(w.Variants(), QStringLiteral("N=SO14"));

  // Cancelled, nothing changes.
  driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Cancel")); });
  // Counted after the update above has added its own step, so the cancelled dialog is measured
  // alone.
  const int steps = w.steps();
  w.Type(QStringLiteral("PACKAGE"));
  EXPECT_EQ(w.steps(), steps);
  EXPECT_EQ(w.Variants(), QStringLiteral("N=SO14"));
}

TEST(PackageCommand, AnotherFootprintForAVariantAsksHowItsPadsPairAndTakesTheAnswerInOneStep)
{
  // The same pairing is first refused and then accepted, each time in a new window, so the refused
  // run cannot influence the accepted one.
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "refused");
    tDeviceWindow w;
    // Pad 14 has no namesake on SO8, and no pad of SO8 lies where one of DIL14 does.
    w.Type(QStringLiteral("PACKAGE DIL14 N; CONNECT A.I0 1 A.I1 2 P.GND 14"));
    ASSERT_EQ(w.Connects("N"), (QStringList{"A.I0 0 1", "A.I1 0 2", "P.GND 0 14"}));
    const QString before = w.DeviceSets();
    const int steps = w.steps();
    cModalDriver driver;
    QStringList labels;
    QStringList rows;
    driver.Queue([&](QWidget* widget) {
      auto* dialog = qobject_cast<cMergeDialog*>(widget);
      ASSERT_NE(dialog, nullptr) << "the package merge dialog";
      for (const QLabel* label : dialog->findChildren<QLabel*>())
        labels << label->text();
      QTableWidget* table = dialog->GetTable();
      // The table has rows for pads without a connect too, but they are hidden; the visible ones
      // are the three pads connected above.
      for (int row = 0; row < table->rowCount(); ++row)
        if (!table->isRowHidden(row))
          rows << table->item(row, 0)->text();
      if (!accept) {
        ClickButton(dialog, QStringLiteral("Cancel"));
        return;
      }
      // All rows are walked, hidden ones included, because the combos are indexed by table row and
      // not by position among the visible rows.
      for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == QLatin1String("14"))
          dialog->GetCombos()[row]->setCurrentText(QStringLiteral("8"));
      // The pads that no connect uses stay unpaired: that is confirmed.
      w.answers.Answer(mbOk);
      ClickButton(dialog, QStringLiteral("OK"));
    });
    w.Type(QStringLiteral("PACKAGE @N SO8"));
    EXPECT_EQ(driver.Handled(), 1) << "the pairing is asked";
    EXPECT_TRUE(labels.contains(QStringLiteral("A different footprint is present in the device")))
        << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows, (QStringList{"1", "2", "14"})) << "only the connected pads are offered";
    if (!accept) {
      EXPECT_EQ(w.Variants(), QStringLiteral("N=DIL14"));
      EXPECT_EQ(w.DeviceSets(), before) << "a refused pairing changes nothing";
      EXPECT_EQ(w.steps(), steps) << "and leaves no step";
      EXPECT_EQ(w.messages(), QStringList()) << "nor an error";
      continue;
    }
    EXPECT_EQ(w.messages(), QStringList{"Not all pads could be mapped. Proceed anyway?"});
    EXPECT_EQ(w.Variants(), QStringLiteral("N=SO8"));
    // Pads 1 and 2 find their namesakes on SO8 without help; only 14 had to be paired by hand, and
    // its connect now names pad 8.
    EXPECT_EQ(w.Connects("N"), (QStringList{"A.I0 0 1", "A.I1 0 2", "P.GND 0 8"}));
    ASSERT_EQ(w.steps(), steps + 1);

    // The library written reads back with the new footprint and the paired connects.
    const QString written = w.folder.filePath(QStringLiteral("changed.lbr"));
    QString error;
    ASSERT_TRUE(w.drawing()->Save(written, false, false, error, false, false)) << error.toStdString();
    // Loaded as a separate drawing owned by the pointer, so the comparison below sets file content
    // against the drawing still open in the window.
    std::unique_ptr<oDrawing> read(LoadDrawingFile(written, cFileLocation(written), false, true));
    ASSERT_TRUE(read && read->GetLibrary());
    const oDeviceSet* set = read->GetLibrary()->FindDeviceSet(QStringLiteral("74*00"));
    const oDevice* variant = set ? set->FindDevice(QStringLiteral("N")) : nullptr;
    ASSERT_TRUE(variant && variant->GetPackage());
    EXPECT_EQ(variant->GetPackage()->GetName(), QStringLiteral("SO8"));
    EXPECT_EQ(variant->GetConnectLines(), w.device(QStringLiteral("N"))->GetConnectLines());

    w.undo().Undo(false);
    EXPECT_EQ(w.DeviceSets(), before) << "one undo gives DIL14 and its connects back";
  }
}

TEST(PackageCommand, OutsideALibraryTheLineGoesToChangePackage)
{
  for (const char* line : {"PACKAGE R1 SO14", "TECHNOLOGY R1 LS"}) {
    CommandTest::tCommandWindow w;
    // The spy stands in for CHANGE and logs each call. It returns csContinue so that it stays
    // active and receives every word, not just the first.
    w.Spy(cmdChange, [](CommandTest::tSpyCommand& spy) {
      spy.onWord = [](const QString&) { return cCommand::csContinue; };
    });
    w.Type(QLatin1String(line));
    // CHANGE is handed the command's own name in lower case as its first word, followed by the
    // words typed: "PACKAGE R1 SO14" arrives as package, R1, SO14.
    const QString keyword = QString::fromLatin1(line).section(QLatin1Char(' '), 0, 0).toLower();
    EXPECT_EQ(w.log, QStringList({"Start", "Word " + keyword, "Word R1",
                                  "Word " + QString::fromLatin1(line).section(QLatin1Char(' '), 2, 2),
                                  "AfterParameters"}))
        << line;
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << line;
  }
}

TEST(PackageCommand, InASchematicChangeTakesTheRestOfTheLine)
{
  for (const char* keyword : {"PACKAGE", "TECHNOLOGY"}) {
    CommandTest::tDrawingWindow w(wkSchematic, "schematic");
    // Here the real CHANGE runs on a sheet. Its complaint about R9 proves that the part name got
    // through, and the null command below that the failure ended it.
    w.drawing()->SetCurrentObject(w.drawing()->GetSchematic()->GetSheet(1));
    w.Type(QStringLiteral("%1 R9 SO14").arg(QLatin1String(keyword)));
    // CHANGE looked for the part the line names.
    EXPECT_EQ(w.answers.Texts(), QStringList{"Part 'R9' not found!"}) << keyword;
    EXPECT_EQ(w.window->GetCurrentCommand(), nullptr) << keyword;
  }
}

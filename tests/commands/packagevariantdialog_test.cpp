// The package variant dialog of PACKAGE over a library with 3D packages: its rows and
// which of them can be chosen, the pad warning, the update form, and "Import..." that
// hands the choice to a PACKAGE of a package in another library.
#include "device_window.h"
#include "dialog_driver.h"
#include "library_table.h"
#include "screenshot.h"

#include "editor/objectviewer.h"
#include "library/devicetreeview.h"
#include "library/packagevariantdialog.h"
#include "library/u_lbr.h"
#include "u_ctrl/textbrowser.h"

#include <QBrush>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace DeviceCommandTest;

namespace PackageDialogTest {

// The path is joined from adjacent literals at compile time, so KELVO_TEST_DATA_DIR has to be a
// string literal itself.
QString VariantsFixture()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/packagevariants.lbr");
}

// "NAME" with "-" when disabled and "~" when gray, children in brackets.
QString Rows(const QTreeWidget* tree)
{
  // A std::function, captured by reference, lets the lambda call itself for child rows. With MIX
  // it gives the name, then the marks, then the bracketed children: "MIX-~[DIL14~ SO14~ SO8~]".
  std::function<QString(const QTreeWidgetItem*)> row = [&](const QTreeWidgetItem* item) {
    QString text = item->text(0);
    // A row of another class gives null here and gets no "-", whatever its state. IsSelectable()
    // is asked instead of the item's enabled flag.
    const auto* own = dynamic_cast<const cMenuPackageItem*>(item);
    if (own && !own->IsSelectable())
      text += QLatin1Char('-');
    // A row without a foreground of its own has the default black brush, so only an explicit dark
    // gray adds the mark.
    if (item->foreground(0).color() == QColor(Qt::darkGray))
      text += QLatin1Char('~');
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
      children << row(item->child(i));
    if (!children.isEmpty())
      text += QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
    return text;
  };
  QStringList rows;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    rows << row(tree->topLevelItem(i));
  return rows.join(QLatin1Char(' '));
}

// Searches column 0 at every depth and returns the first match, or null. DIL14 stands under both
// MIX and THREE, so only a name that occurs once identifies its row.
QTreeWidgetItem* Find(const QTreeWidget* tree, const char* name)
{
  const QList<QTreeWidgetItem*> found =
      tree->findItems(QLatin1String(name), Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

// Works for top-level rows only: indexOfTopLevelItem() gives -1 for a child, and the index made
// from it is invalid. NoUpdate moves the current row and leaves the selection alone.
void MakeCurrent(QTreeWidget* tree, QTreeWidgetItem* row)
{
  // A disabled row is current only through the model: the tree refuses it.
  tree->selectionModel()->setCurrentIndex(tree->model()->index(tree->indexOfTopLevelItem(row), 0),
                                          QItemSelectionModel::NoUpdate);
}

} // namespace PackageDialogTest

using namespace PackageDialogTest;

TEST(PackageVariantDialog, ThreeDPackagesAndTheirFootprintsAsRows)
{
  tDeviceWindow w(QStringLiteral("74*00"), VariantsFixture());
  oLibrary* library = w.drawing()->GetLibrary();
  // Both forms run over the same window and library, each with a new dialog, so the expectations
  // below differ only by the form.
  for (bool update : {false, true}) {
    SCOPED_TRACE(update);
    cMenuPackage dialog(nullptr, QStringLiteral("74*00"), library, 14, update);
    QTreeWidget* tree = dialog.GetTree();
    // NONE is made for no footprint; every footprint has a 3D package, so none is
    // listed on its own.
    EXPECT_EQ(Rows(tree), update ? QStringLiteral("BODY MIX-~[DIL14~ SO14~ SO8~] THREE~[DIL14~ QFN16~ SO14~]")
                                 : QStringLiteral("BODY MIX-~[DIL14~ SO14~ SO8~] THREE[DIL14~ QFN16~ SO14~]"));
    // A 3D package is identified by its URN and version, not by the name in the row. A plain
    // footprint gives a file-like name instead, as the next test shows.
    EXPECT_EQ(dialog.GetChosenPackage(), QStringLiteral("urn:velm.kelvo:package:13/1")) << "first row current";
    // Child 1 of MIX is SO14, between DIL14 and SO8.
    EXPECT_FALSE(Find(tree, "MIX")->child(1)->isDisabled()) << "the footprints of a disabled 3D package can be looked at";
    // The variant name and the import button belong to the form that creates variants; the update
    // form has neither.
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("variant")) != nullptr, !update);
    EXPECT_EQ(dialog.GetImportButton() != nullptr, !update);
    EXPECT_TRUE(dialog.GetDescription()->toPlainText().contains(QLatin1String("Footprint: TSSOP14")));
    EXPECT_TRUE(dialog.GetDescription()->toPlainText().contains(QLatin1String("3D Package: BODY")));
    // BODY has the single footprint TSSOP14, so there is one drawing to preview.
    EXPECT_EQ(dialog.GetFootprintPreview()->GetObject(), library->FindPackage(QStringLiteral("TSSOP14")));

    // The disabled parent: the warning, and OK tells why.
    w.answers.Clear();
    // SetViewer() is called by hand after this, so the check of the texts does not rest on a
    // signal from the tree.
    MakeCurrent(tree, Find(tree, "MIX"));
    dialog.SetViewer(tree->currentItem());
    // The red is visible in the HTML only; the wording is checked on the plain text.
    EXPECT_TRUE(dialog.GetDescription()->toHtml().contains(QLatin1String("color:#ff0000")));
    EXPECT_TRUE(dialog.GetDescription()->toPlainText().startsWith(
        QLatin1String("This footprint doesn't have enough pads for 74*00!")));
    EXPECT_EQ(dialog.GetFootprintPreview()->GetObject(), nullptr) << "no single footprint";
    dialog.Ok();
    // Without a choice to make, OK on the disabled row stays silent in the update form, while the
    // other form names the row in its message.
    if (update)
      EXPECT_EQ(w.messages(), QStringList()) << "no choice in the update form";
    else
      EXPECT_EQ(w.messages(), QStringList{"The footprint MIX does not have enough pads for 74*00!"});
    // A QDialog starts out as Rejected, so this holds as long as nothing has accepted it.
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));

    // A footprint row of a 3D package is looked at, not chosen.
    w.answers.Clear();
    // Child 1 of THREE is QFN16, because the rows list DIL14, QFN16, SO14. The preview below must
    // show that footprint even though neither the double click nor OK accepts it.
    QTreeWidgetItem* child = Find(tree, "THREE")->child(1);
    tree->setCurrentItem(child);
    dialog.DoubleClicked(child, 0);
    dialog.Ok();
    EXPECT_EQ(w.messages(), QStringList());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(dialog.GetFootprintPreview()->GetObject(), library->FindPackage(QStringLiteral("QFN16")));

    tree->setCurrentItem(Find(tree, "THREE"));
    dialog.Ok();
    // The same row is accepted in one form and not in the other; in the update form THREE is also
    // one of the gray rows.
    EXPECT_EQ(dialog.result(), int(update ? QDialog::Rejected : QDialog::Accepted));
    // The chosen package follows the current row, so it is THREE's URN in both forms, accepted or
    // not.
    EXPECT_EQ(dialog.GetChosenPackage(), QStringLiteral("urn:velm.kelvo:package:11/1"));
  }
}

TEST(PackageVariantDialog, AFootprintWithTooFewPadsIsDisabledAndSaysSo)
{
  tDeviceWindow w;
  cMenuPackage dialog(nullptr, QStringLiteral("74*00"), w.drawing()->GetLibrary(), 14, false);
  QTreeWidget* tree = dialog.GetTree();
  // This library has footprints only, so they are top-level rows themselves, without brackets or
  // gray. SO8 alone is marked as not selectable.
  EXPECT_EQ(Rows(tree), QStringLiteral("DIL14 SO14 SO8-"));
  QTreeWidgetItem* small = Find(tree, "SO8");
  MakeCurrent(tree, small);
  dialog.SetViewer(small);
  EXPECT_TRUE(dialog.GetDescription()->toPlainText().startsWith(
      QLatin1String("This footprint doesn't have enough pads for 74*00!")));
  // The double click has to come before OK: the message list is still empty here, and OK on the
  // same row then adds the warning.
  dialog.DoubleClicked(small, 0);
  EXPECT_EQ(w.messages(), QStringList()) << "a double click on a disabled row does nothing";
  dialog.Ok();
  EXPECT_EQ(w.messages(), QStringList{"The footprint SO8 does not have enough pads for 74*00!"});
  // The current row is reported even when it cannot be accepted.
  EXPECT_EQ(dialog.GetChosenPackage(), QStringLiteral("SO8.fpt"));
  // No current row among rows: a choice is asked for.
  w.answers.Clear();
  tree->setCurrentItem(nullptr);
  dialog.Ok();
  EXPECT_EQ(w.messages(), QStringList{"Please select a package!"});
  EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

TEST(PackageVariantDialog, TheCommandMakesAVariantForEachFootprintOfTheChosen3DPackage)
{
  tDeviceWindow w(QStringLiteral("74*00"), VariantsFixture());
  cModalDriver driver;
  // The handler is queued before the command is typed, because the command does not return while
  // its modal dialog is open.
  driver.Queue([&](QWidget* widget) {
    auto* dialog = qobject_cast<cMenuPackage*>(widget);
    // A failed ASSERT leaves only this lambda, not the test; the checks after the command still
    // run.
    ASSERT_NE(dialog, nullptr);
    dialog->resize(900, 600);
    // BODY is current only for the screenshot. The choice that counts is THREE, set right after
    // it.
    dialog->GetTree()->setCurrentItem(Find(dialog->GetTree(), "BODY"));
    SaveScreenshot(dialog, "package_variant_dialog_3d");
    dialog->GetTree()->setCurrentItem(Find(dialog->GetTree(), "THREE"));
    TypeText(dialog->findChild<QLineEdit*>(QStringLiteral("variant")), QStringLiteral("v"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  w.Type(QStringLiteral("PACKAGE"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(w.messages(), QStringList());
  // The typed "v" becomes V, and the further footprints get V2 and V3. They follow the order
  // DIL14, SO14, QFN16, which is not the order of the rows in the dialog.
  EXPECT_EQ(w.Variants(), QStringLiteral("V=DIL14 V2=SO14 V3=QFN16"));
  // Three new variants still make one undo step.
  EXPECT_EQ(w.steps(), 1);
}

TEST(PackageVariantDialog, ImportQueuesPackageWithTheOtherLibrarysFile)
{
  const QString source = QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/variantsource/rcl.lbr");
  // Declared before the window, so it is destroyed after it and covers the whole test.
  tLibraryTableScope table;
  // The source library has to be in use before the command runs, or the chooser would have no
  // "rcl" entry to find.
  UseLibraryFile(true, source);
  tDeviceWindow w(QStringLiteral("74*00"), VariantsFixture());
  cModalDriver driver;
  QString queued;
  driver.Queue([](QWidget* dialog) {
    ASSERT_NE(qobject_cast<cMenuPackage*>(dialog), nullptr);
    ClickButton(dialog, QStringLiteral("Import..."));
  });
  // The handlers run in the order in which the dialogs appear: variant dialog, chooser, name
  // prompt.
  driver.Queue([](QWidget* modal) {
    auto* chooser = qobject_cast<cDeviceDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Import Package"));
    QTreeWidgetItem* library = Find(chooser->GetTree(), "rcl");
    ASSERT_NE(library, nullptr);
    // Expanded before PLAIN14 is looked up, so the search also works if the entry gets its rows
    // only on opening.
    library->setExpanded(true);
    QTreeWidgetItem* row = Find(chooser->GetTree(), "PLAIN14");
    ASSERT_NE(row, nullptr);
    chooser->GetTree()->setCurrentItem(row);
    chooser->GetOkButton()->click();
  });
  // The queued PACKAGE asks for the name of the new variant.
  driver.Queue([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Package Variant"));
    TypeText(dialog->findChild<QLineEdit*>(), QStringLiteral("imp"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  w.Type(QStringLiteral("PACKAGE"));
  // Three handled dialogs prove that the import led on to the second PACKAGE and its prompt.
  EXPECT_EQ(driver.Handled(), 3);
  EXPECT_EQ(w.messages(), QStringList());
  EXPECT_EQ(w.Variants(), QStringLiteral("IMP=PLAIN14"));
  // The footprint must now be in the drawing's own library, not just named by the variant.
  EXPECT_NE(w.drawing()->GetLibrary()->FindPackage(QStringLiteral("PLAIN14")), nullptr);
}

// The ADD dialog over the table of contents: its widgets in each form, OK and its
// searches, the choice it hands back, the preview and description of the current row,
// the popularity bars and filter, and what it looks like.
#include "library/u_lbr.h"

#include "editor/objectviewer.h"
#include "kelvorc.h"
#include "library/devicetreeview.h"
#include "library/lbrtoc.h"
#include "library/patterncombobox.h"
#include "model/o_device.h"
#include "model/o_macro.h"
#include "model/writereq.h"
#include "UI/ControlPanel/u_panel.h"
#include "u_ctrl/textbrowser.h"

#include "add_dialog_libraries.h"
#include "../application/window_cleanup.h"
#include "application_sheet.h"
#include "dialog_driver.h"
#include "file_windows.h"
#include "managed_toc_entry.h"
#include "message_answers.h"
#include "popup_answer.h"
#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QSvgRenderer>
#include <QTreeWidgetItem>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace AddDialogTest {

// Searches the whole tree, but only the text of column 0, and is case sensitive. No match gives
// null, since value(0) of an empty list is a default pointer. A set and its devices can share a
// name: the caller that looks for "R" and then goes to child(1) counts on getting the set.
QTreeWidgetItem* Find(const QTreeWidget* tree, const char* name)
{
  return tree->findItems(QLatin1String(name), Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

// The pixels of the picture that differ from its top left corner.
int InkedPixels(const QImage& picture)
{
  // One fixed 32 bit format makes whole pixel values comparable, whatever format the grabbed
  // picture had.
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  // A null image has no pixel (0, 0) to take as background. Counting it as 0 makes the callers'
  // "more than 100" checks fail instead.
  if (image.isNull())
    return 0;
  // The corner stands for the empty background, so a picture of one single colour counts 0.
  const QRgb background = image.pixel(0, 0);
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      inked += image.pixel(x, y) != background ? 1 : 0;
  return inked;
}

// The description pane as the user reads it.
QString Shown(const cDeviceDialog& dialog)
{
  // Plain text drops the markup, and trimming drops blank edges, so the tests can compare with
  // startsWith().
  return dialog.GetDescriptionBrowser()->toPlainText().trimmed();
}

// The tests start with ttl in use; those that need another library put it in use themselves. The
// file paths come from Path() and home.
class AddDialog : public cAddDialogLibraries
{
protected:
  // Queues the answers to message boxes and records their texts. As a member it is new for every
  // test, so no answer or text carries over from one test to the next.
  cMessageAnswers answers;
};

TEST_F(AddDialog, EachFormHasTheWidgetsOfItsMode)
{
  // The expectations are written out per form instead of being computed, so a widget that appears
  // in the wrong mode fails in the row that names the form. The fifth column of the schematic
  // forms is the one with index 4, where the popularity bars sit.
  const struct {
    const char* form;
    bool schematic, packages, packages3d, shared;
    const char* name;
    int columns;
    bool attributes, popular, padsAndSmds;
  } cases[] = {
    {"ADD in a board", false, true, false, true, "Dialog.Add.Brd", 4, false, false, true},
    {"ADD in a schematic", true, true, false, true, "Dialog.Add.Sch", 5, true, true, true},
    {"import of symbols", false, false, false, true, "Dialog.Add.Brd", 4, false, false, false},
    {"import of 3D packages", false, false, true, true, "Dialog.Add.Brd", 4, false, false, false},
    {"library update, a table of its own", true, true, false, false, "Dialog.Add.Sch", 5, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    // The flags after the title are schematic, packages, 3D packages and shared table. The last
    // one is false here and true in the "Import Device" tests further down.
    cDeviceDialog dialog(QStringLiteral("ADD"), c.schematic, c.packages, c.packages3d, c.shared, false);
    // Every form without symbols and devices goes by the board's name. The popularity threshold
    // setting used below has the schematic name as its prefix.
    EXPECT_EQ(dialog.objectName(), QLatin1String(c.name));
    EXPECT_EQ(dialog.GetTree()->columnCount(), c.columns);
    EXPECT_EQ(dialog.GetAttributeField() != nullptr, c.attributes);
    EXPECT_EQ(dialog.GetAttributeTable() != nullptr, c.schematic);
    EXPECT_EQ(dialog.GetSymbolPreview() != nullptr, c.schematic);
    EXPECT_EQ(dialog.GetPopularBox() != nullptr, c.popular);
    EXPECT_EQ(dialog.GetPadsBox() != nullptr, c.padsAndSmds);
    EXPECT_EQ(dialog.GetSmdsBox() != nullptr, c.padsAndSmds);
    // Searching and managing need the shared table.
    EXPECT_EQ(dialog.GetPatternField()->isEnabled(), c.shared);
    // The board-like forms have no attribute field, so the pointer has to be tested before it is
    // used.
    if (dialog.GetAttributeField())
      EXPECT_EQ(dialog.GetAttributeField()->isEnabled(), c.shared);
    EXPECT_EQ(dialog.GetManageButton()->isEnabled(), c.shared);
    EXPECT_EQ(dialog.GetManageButton()->text(), QStringLiteral("Open Library Manager"));
    // Compares addresses, not contents: a shared dialog works on the one global table, a private
    // one on a table object of its own.
    EXPECT_EQ(&dialog.GetToc() == &cLbrToc::Instance(), c.shared);
    // Nothing has been selected yet, so the pane still holds the help text. Its attribute example
    // belongs only to the forms that can search by attributes.
    const QString help = Shown(dialog);
    EXPECT_TRUE(help.startsWith(QStringLiteral("Search pattern")));
    EXPECT_EQ(help.contains(QStringLiteral("tolerance=5%")), c.schematic);
  }
}

TEST_F(AddDialog, OkNamesWhatItWantsWhenNoRowIsAValidChoice)
{
  const struct {
    const char* form;
    bool schematic;
    const char* refused;
    const char* accepted;
  } cases[] = {
    {"board: a library row", false, "ttl", "DIL14"},
    {"schematic: a library row", true, "ttl", "OPAMP-SO"},
    {"schematic: a set of several devices", true, "74*00", "74LS00D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    // The check below compares the complete list of messages, so texts left from the previous case
    // would break it.
    answers.Clear();
    cDeviceDialog dialog(QStringLiteral("ADD"), c.schematic, true, false, true, false);
    cModalDriver driver;
    bool stayedOpen = false;
    // Exec() blocks until the dialog closes, so the clicks must be queued before it. The driver
    // runs them once the dialog is up.
    driver.Queue([&](QWidget* shown) {
      dialog.GetTree()->setCurrentItem(Find(dialog.GetTree(), c.refused));
      ClickButton(shown, QStringLiteral("OK"));
      // Only noted here and checked after Exec(): the first OK must show the message and leave the
      // dialog open for a second choice.
      stayedOpen = shown->isVisible();
      dialog.GetTree()->setCurrentItem(Find(dialog.GetTree(), c.accepted));
      ClickButton(shown, QStringLiteral("OK"));
    });
    ASSERT_TRUE(dialog.Exec());
    EXPECT_TRUE(stayedOpen);
    // A schematic dialog lists devices and still asks for footprints.
    EXPECT_EQ(answers.Texts(), QStringList(QStringLiteral("No valid assets have been selected. Footprints required.")));
    ASSERT_EQ(dialog.GetSelection().size(), 1);
    EXPECT_EQ(dialog.GetSelection().first()->text(0), QLatin1String(c.accepted));
    // The accepted row is a device or package below the library, so the library has to be found
    // from that row.
    EXPECT_EQ(dialog.GetSelectedLibrary().GetBaseName(), QStringLiteral("ttl"));
  }
}

TEST_F(AddDialog, AnEditedPatternIsSearchedByOkAndTheNextOkAccepts)
{
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  cModalDriver driver;
  bool openAfterSearch = false;
  int rowsFound = 0;
  driver.Queue([&](QWidget* shown) {
    // The question mark stands for exactly one character: 74LS00D matches and 74LS00 does not,
    // which gives the single row expected below. Setting the text marks the pattern as edited, so
    // the first OK searches instead of accepting.
    dialog.GetPatternField()->setEditText(QStringLiteral("74LS00?"));
    ClickButton(shown, QStringLiteral("OK"));
    openAfterSearch = shown->isVisible();
    rowsFound = dialog.GetMatchCount();
    // The pattern is unchanged since the search, so this OK takes the row that the search made
    // current.
    ClickButton(shown, QStringLiteral("OK"));
  });
  ASSERT_TRUE(dialog.Exec());
  EXPECT_TRUE(openAfterSearch);
  EXPECT_EQ(rowsFound, 1);
  EXPECT_EQ(dialog.GetPatternField()->itemText(0), QStringLiteral("74LS00?")) << "kept in the history";
  // The device is stored once for its technologies, so the full name needs the technology handed
  // back with it: set 74*00, technology LS and variant D give 74LS00D.
  QString technology;
  const oDevice* device = dialog.GetSelectedDevice(&technology, nullptr);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->GetFullName(technology, false), QStringLiteral("74LS00D"));
}

// A word without wildcards matches a name anywhere in it, as a user types a package or
// a part of a name; a word with wildcards keeps to the whole name. After the Enter that
// searched, the typing stays in the search field: the next word and Enter search again
// instead of taking the row the first search chose.
TEST_F(AddDialog, APlainWordMatchesWithinNamesAndEnterSearchesAgain)
{
  // "LS00" is found within 74LS00 and 74LS00D, two matches. "LS00*" must fit from the start of a
  // name, and these start with 74, so it finds none. "*ls00" must fit to the end, which leaves
  // 74LS00 alone. The lower case words show that case does not count.
  const struct {
    const char* form;
    bool schematic;
    const char* first;
    int firstMatches;
    const char* second;
    int secondMatches;
    const char* taken;
  } cases[] = {
    {"schematic", true, "LS00", 2, "amp-s", 1, "OPAMP-SO"},
    {"schematic, wildcards keep to the whole name", true, "LS00*", 0, "*ls00", 1, "74LS00"},
    // A package's row holds the devices that use it: SO8's two variants are two matches.
    {"board", false, "o8", 2, "il1", 1, "DIL14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    cDeviceDialog dialog(QStringLiteral("ADD"), c.schematic, true, false, true, false);
    cModalDriver driver;
    // Starting at -1 tells a step that never ran from a search that found nothing, which is a
    // valid result of 0.
    int firstMatches = -1, secondMatches = -1;
    bool openAfterFirst = false, openAfterSecond = false, typingInField = false;
    driver.Queue([&](QWidget* shown) {
      QLineEdit* field = dialog.GetPatternField()->lineEdit();
      field->setFocus();
      const auto search = [&](const char* word) {
        // The typed word has to replace the previous one; without the selection the second word
        // would be added to the first.
        field->selectAll();
        QTest::keyClicks(field, QLatin1String(word));
        QTest::keyClick(field, Qt::Key_Return);
      };
      search(c.first);
      firstMatches = dialog.GetMatchCount();
      openAfterFirst = shown->isVisible();
      // The editable box takes the focus for its line.
      typingInField = QApplication::focusWidget() == dialog.GetPatternField() || QApplication::focusWidget() == field;
      search(c.second);
      secondMatches = dialog.GetMatchCount();
      openAfterSecond = shown->isVisible();
      ClickButton(shown, QStringLiteral("OK"));
      // Without a row to take the dialog stays: it is closed for the test to go on.
      if (shown->isVisible())
        ClickButton(shown, QStringLiteral("Cancel"));
    });
    const bool accepted = dialog.Exec();
    EXPECT_EQ(firstMatches, c.firstMatches);
    EXPECT_TRUE(openAfterFirst);
    EXPECT_TRUE(typingInField) << "the focus stays in the search field";
    EXPECT_EQ(secondMatches, c.secondMatches);
    EXPECT_TRUE(openAfterSecond) << "the second Enter searched";
    ASSERT_TRUE(accepted);
    ASSERT_EQ(dialog.GetSelection().size(), 1);
    EXPECT_EQ(dialog.GetSelection().first()->text(0), QLatin1String(c.taken));
  }
}

// A word that finds a device set with several package variants: the arrow keys step
// from the search field through the rows found to a variant, whose package the preview
// shows, and Enter on the same word takes that variant; the focus stays in the field
// all along. A new word and Enter searches again instead.
TEST_F(AddDialog, TheArrowKeysPickAVariantAfterASearchAndEnterTakesIt)
{
  // With ttl current after the search, the first Down reaches the set LED and the second LED3MM;
  // LED5MM and LEDSMD follow. So 2 steps end on LED3MM, 4 on LEDSMD, and 4 down with 1 up on
  // LED5MM.
  const struct {
    const char* what;
    int downs;
    const char* second;  // typed before the last Enter, or null
    const char* taken;
    bool accepted;
  } cases[] = {
      // The library row is current after the search, the device set below it.
      {"the first variant", 2, nullptr, "LED3MM", true},
      {"the third variant", 4, nullptr, "LEDSMD", true},
      {"a step back up", 4, nullptr, "LED5MM", true},
      {"a new word searches", 3, "amp-s", nullptr, false},
  };
  tApplicationSheet sheet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
    cModalDriver driver;
    bool typingInField = true, openAfterSearch = false, stillOpen = false;
    QStringList path;
    driver.Queue([&](QWidget* shown) {
      QLineEdit* field = dialog.GetPatternField()->lineEdit();
      field->setFocus();
      QTest::keyClicks(field, QLatin1String("LED"));
      QTest::keyClick(field, Qt::Key_Return);
      openAfterSearch = shown->isVisible();
      // The keys go to whichever widget has the focus, as a user's would, and not straight to the
      // tree. The steps work only if the search field hands the arrow keys on to the rows.
      for (int i = 0; i < c.downs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      // The extra step is tied to the case's text: whoever renames the case in the table has to
      // rename it here as well.
      if (QLatin1String(c.what) == QLatin1String("a step back up"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
      typingInField = QApplication::focusWidget() == dialog.GetPatternField() || QApplication::focusWidget() == field;
      // Walks from the current row up to the library and gives a path such as ttl/LED/LED3MM. It
      // serves only to explain a failed check.
      for (QTreeWidgetItem* row = dialog.GetTree()->currentItem(); row; row = row->parent())
        path.prepend(row->text(0));
      SaveScreenshot(shown, QStringLiteral("add_dialog_variant_%1").arg(c.downs));
      if (c.second) {
        field->selectAll();
        QTest::keyClicks(field, QLatin1String(c.second));
      }
      // With the word unchanged this Enter takes the current row; after a newly typed word it
      // searches again and the dialog stays open.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      stillOpen = shown->isVisible();
      // In the search case the dialog is still open, and Exec() would not return unless something
      // closed it.
      if (shown->isVisible())
        ClickButton(shown, QStringLiteral("Cancel"));
    });
    const bool accepted = dialog.Exec();
    EXPECT_TRUE(openAfterSearch);
    EXPECT_TRUE(typingInField) << "the focus stays in the search field";
    EXPECT_EQ(accepted, c.accepted) << path.join('/').toStdString();
    // Accepting closes the dialog and searching keeps it open, so the two values must always
    // differ.
    EXPECT_NE(stillOpen, c.accepted);
    if (c.taken) {
      ASSERT_EQ(dialog.GetSelection().size(), 1) << path.join('/').toStdString();
      EXPECT_EQ(dialog.GetSelection().first()->text(0), QLatin1String(c.taken)) << path.join('/').toStdString();
      // The name alone could belong to a row elsewhere; the parent proves that it is a variant of
      // the set LED.
      EXPECT_EQ(dialog.GetSelection().first()->parent()->text(0), QStringLiteral("LED"));
    } else {
      EXPECT_EQ(dialog.GetMatchCount(), 1) << "the second word was searched";
    }
  }
}

TEST_F(AddDialog, ClearingThePatternSearchesByTheAttributesAloneAndLeavesNothingPending)
{
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  cModalDriver driver;
  QString outline;
  // Starts as the wrong answer, so the check fails if the queued step never runs.
  bool pending = true;
  driver.Queue([&](QWidget* shown) {
    dialog.GetPatternField()->setEditText(QStringLiteral("C"));
    dialog.GetAttributeField()->setEditText(QStringLiteral("tolerance=5%"));
    // Empties the pattern and searches at once with the attributes that remain. The "C" typed
    // above therefore has no say, and the outline holds the set R with its two devices.
    dialog.ClearSearch();
    outline = Outline(*dialog.GetTree());
    // With a search still pending the OK below would search again instead of accepting the row.
    pending = dialog.IsSearchPending();
    // The second device of the set is one with a 3D package, which the last check of this test
    // needs.
    dialog.GetTree()->setCurrentItem(Find(dialog.GetTree(), "R")->child(1));
    ClickButton(shown, QStringLiteral("OK"));
  });
  ASSERT_TRUE(dialog.Exec());
  EXPECT_EQ(outline, QStringLiteral("ttl(R(R, R))"));
  EXPECT_FALSE(pending);
  oPackage3d* package3d = nullptr;
  ASSERT_TRUE(dialog.GetSelectedDevice(nullptr, &package3d));
  EXPECT_TRUE(package3d);
}

TEST_F(AddDialog, ASearchWhileHiddenTakesASingleMatchAndShowsSeveral)
{
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  // The dialog is never shown in this test, so the tree has to be filled by hand to have an
  // outline to compare with.
  dialog.RebuildTree();
  const QString full = Outline(*dialog.GetTree());
  // The return value is the number of matches. With exactly one the caller can go on with the
  // selection and need not show the dialog.
  EXPECT_EQ(dialog.SearchFor(QStringLiteral("74LS00"), false, QString()), 1);
  ASSERT_EQ(dialog.GetSelection().size(), 1);
  EXPECT_EQ(dialog.GetSelection().first()->text(0), QStringLiteral("74LS00"));
  EXPECT_EQ(Outline(*dialog.GetTree()), full) << "a single match leaves the tree as it was";
  // 74LS00 and 74LS00D both match, so nothing is chosen for the user: the selection is emptied and
  // the tree cut down to the rows found, ready to be shown.
  EXPECT_EQ(dialog.SearchFor(QStringLiteral("74LS*"), false, QString()), 2);
  EXPECT_TRUE(dialog.GetSelection().isEmpty());
  EXPECT_EQ(Outline(*dialog.GetTree()), QStringLiteral("ttl(74*00(74LS00, 74LS00D))"));
  EXPECT_EQ(dialog.GetPatternField()->currentText(), QStringLiteral("74LS*"));
  EXPECT_FALSE(dialog.GetDescriptionBox()->isChecked()) << "a command's search looks at names only";
  // A name with a library makes that library the table's, for this one search.
  EXPECT_EQ(dialog.SearchFor(QStringLiteral("nosuch@ttl"), false, QString()), 0);
  EXPECT_EQ(dialog.GetTree()->topLevelItemCount(), 0);
  EXPECT_TRUE(Shown(dialog).startsWith(QStringLiteral("Sorry, no match!")));
  EXPECT_EQ(dialog.SearchFor(QStringLiteral("nosuch@nolibrary"), false, QString()), 0);
  // The exact marker: the whole device set, and the full tree at the next fetch.
  EXPECT_EQ(dialog.SearchFor(QChar(1) + QStringLiteral("74*00"), false, QString()), 4);
  // Taking the flag also clears it, so the second call gives false and the tree is rebuilt just
  // once.
  EXPECT_TRUE(dialog.TakeRebuildOnNextFetch());
  EXPECT_FALSE(dialog.TakeRebuildOnNextFetch());
}

TEST_F(AddDialog, AHiddenSearchThatRescansALibraryDropsTheRowsOfTheOldScan)
{
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  // The tree must hold rows of the first scan; on an empty tree the check after the search would
  // prove nothing.
  dialog.RebuildTree();
  ASSERT_GT(dialog.GetTree()->topLevelItemCount(), 0);
  const QString path = Path(QStringLiteral("ttl.lbr"));
  QFile file(path);
  // ReadWrite opens the file without truncating it, and setFileTime() needs an open file. The
  // contents stay as they are.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Ten seconds ahead makes the time differ from the one at the first scan, even where file times
  // are coarse or the test runs within one second.
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
  file.close();
  EXPECT_EQ(dialog.SearchFor(QStringLiteral("OPAMP-SO"), false, QString()), 1);
  // The tree's rows pointed at the records the rescan replaced.
  EXPECT_EQ(dialog.GetTree()->topLevelItemCount(), 0);
  // The selection must come from the new scan: it is still readable after the tree has lost its
  // rows.
  ASSERT_EQ(dialog.GetSelection().size(), 1);
  EXPECT_EQ(GetDeviceRecord(dialog.GetSelection().first())->fullName, QStringLiteral("OPAMP-SO"));
}

TEST_F(AddDialog, ImportedDeviceSetsAreWholeOrNameTheirUnchosenVariants)
{
  cDeviceDialog dialog(QStringLiteral("Import Device"), true, false, false, true, true);
  // Both settings are needed: one allows several rows at once, the other makes the single variants
  // of a device set count as choices.
  dialog.SetMultiSelection(true);
  dialog.SetVariantsSelectable(true);
  cModalDriver driver;
  QColor variantColor;
  driver.Queue([&](QWidget* shown) {
    QTreeWidget* tree = dialog.GetTree();
    // Read before anything is selected. Variants stay gray in an import even when they can be
    // chosen.
    variantColor = Find(tree, "LED3MM")->foreground(0).color();
    Find(tree, "LED3MM")->setSelected(true);
    // Of the variants 3MM, 5MM and SMD the middle one stays unselected, which is what
    // GetUnselectedVariants() must report for LED.
    Find(tree, "LEDSMD")->setSelected(true);
    Find(tree, "74*00")->setSelected(true);
    Find(tree, "74LS00")->setSelected(true);  // inside a set chosen whole
    Find(tree, "ttl")->setSelected(true);     // never a choice
    ClickButton(shown, QStringLiteral("OK"));
  });
  ASSERT_TRUE(dialog.Exec());
  EXPECT_EQ(variantColor, QColor(Qt::gray));
  const QString file = Path(QStringLiteral("ttl.lbr"));
  // Maps each device set to its library file. Two variants of LED make one entry, 74*00 chosen
  // whole and in part also makes one, and the library row adds none.
  EXPECT_EQ(dialog.GetSelectedNames(),
            (QHash<QString, QString>{{QStringLiteral("LED"), file}, {QStringLiteral("74*00"), file}}));
  const QHash<QString, QSet<QString>> unselected = dialog.GetUnselectedVariants();
  EXPECT_EQ(unselected.value(QStringLiteral("LED")), QSet<QString>{QStringLiteral("5MM")});
  // 74LS00 is the variant without a suffix in technology LS. It covers that variant for HC too, so
  // only D is left over, even though the set's own row was selected as well.
  EXPECT_EQ(unselected.value(QStringLiteral("74*00")), QSet<QString>{QStringLiteral("D")})
      << "one technology of a variant chose the variant";
}

TEST_F(AddDialog, WithoutVariantsAnImportTakesOnlyWholeDeviceSets)
{
  // The same form as in the test above, but without SetVariantsSelectable(), so a row counts only
  // if it stands for a whole set.
  cDeviceDialog dialog(QStringLiteral("Import Device"), true, false, false, true, true);
  dialog.RebuildTree();
  const QTreeWidget* tree = dialog.GetTree();
  EXPECT_TRUE(dialog.IsValidChoice(Find(tree, "74*00")));
  EXPECT_TRUE(dialog.IsValidChoice(Find(tree, "OPAMP-SO"))) << "a single device carries its set";
  // One of several devices in its set, so taking it alone would split the set.
  EXPECT_FALSE(dialog.IsValidChoice(Find(tree, "74LS00")));
  EXPECT_FALSE(dialog.IsValidChoice(Find(tree, "ttl")));
  // A tree without a current row gives null, which must be refused like any other invalid row.
  EXPECT_FALSE(dialog.IsValidChoice(nullptr));
  EXPECT_EQ(dialog.GetRequiredKindName(), QStringLiteral("Devices"));
}

TEST_F(AddDialog, ADoubleClickTakesADeviceRowAndNotALibraryRow)
{
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  cModalDriver driver;
  bool openAfterLibrary = false;
  driver.Queue([&](QWidget* shown) {
    QTreeWidgetItem* library = Find(dialog.GetTree(), "ttl");
    dialog.GetTree()->setCurrentItem(library);
    // Called directly in place of a real double click, after the row has been made current as a
    // click would do.
    dialog.TakeItem(library);
    openAfterLibrary = shown->isVisible();
    QTreeWidgetItem* device = Find(dialog.GetTree(), "OPAMP-SO");
    dialog.GetTree()->setCurrentItem(device);
    dialog.TakeItem(device);
  });
  ASSERT_TRUE(dialog.Exec());
  EXPECT_TRUE(openAfterLibrary);
  // Unlike OK on a library row, a double click on one is ignored without a message.
  EXPECT_TRUE(answers.Texts().isEmpty());
  EXPECT_EQ(dialog.GetSelection().value(0)->text(0), QStringLiteral("OPAMP-SO"));
}

TEST_F(AddDialog, TheSharedTreesEmptyWhenTheLibrariesInUseChange)
{
  // These two dialogs are shared and do not go with this scope, which is why the test deletes them
  // at its end.
  cDeviceDialog* board = GetBoardDeviceDialog(nullptr, QStringLiteral("ADD"));
  cDeviceDialog* schematic = GetSchematicDeviceDialog(nullptr, QStringLiteral("ADD"));
  board->RebuildTree();
  schematic->RebuildTree();
  ASSERT_GT(board->GetTree()->topLevelItemCount(), 0);
  // Both trees are filled before this call. The change must reach the two of them, although
  // neither is visible.
  UseLibraryFile(true, Path(QStringLiteral("rcl.lbr")));
  EXPECT_EQ(board->GetTree()->topLevelItemCount(), 0);
  EXPECT_EQ(schematic->GetTree()->topLevelItemCount(), 0);
  DeleteSharedDeviceDialogs();
}

TEST_F(AddDialog, OnlyAManagedLibraryRowOffersItsUrn)
{
  const cLibraryUniqueIdentifier managed(QStringLiteral("urn:velm.kelvo:library:4711"), 2, 0, QStringLiteral("cloud"));
  // Lists a managed library named cloud that uses the file of ttl. It is declared before the
  // dialog, so it outlives the dialog and the rows made from it.
  tManagedTocEntry entry(managed, Path(QStringLiteral("ttl.lbr")));
  cDeviceDialog dialog(QStringLiteral("ADD"), false, true, false, true, false);
  // The menu is placed by the rectangles of the rows, and those need a tree that has been laid
  // out.
  dialog.show();
  dialog.RebuildTree();
  QTreeWidget* tree = dialog.GetTree();
  // Text left on the clipboard by something else would spoil the check for "nothing copied".
  QApplication::clipboard()->clear();
  // A local library's row opens no menu at all; a managed one's the one entry.
  dialog.OnCustomContextMenu(tree->visualItemRect(Find(tree, "ttl")).center());
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  // Has to be arranged before the menu opens, because the call below returns only after the menu
  // has closed.
  AnswerPopupPath({QStringLiteral("Copy URN")});
  dialog.OnCustomContextMenu(tree->visualItemRect(Find(tree, "cloud")).center());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("urn:velm.kelvo:library:4711"));
  dialog.hide();
}

TEST_F(AddDialog, APrivateTableHoldsTheFilesAddedToItAlone)
{
  {
    // The inner block ends the life of both dialogs before the shared state is checked after it.
    cDeviceDialog dialog(QStringLiteral("UPDATE"), true, true, false, false, false, QStringLiteral("Which one?"));
    dialog.AddLibraryFile(Path(QStringLiteral("rcl.lbr")));
    // Listing by technologies is a global switch. The private dialog turns it off and its
    // destructor turns it on again.
    EXPECT_FALSE(ListTechnologies());
    dialog.RebuildTree();
    EXPECT_EQ(Outline(*dialog.GetTree()), QString()) << "rcl has no devices";
    // The same file in a form that lists packages: rcl holds DIL14, so it is the form and not the
    // file that left the first tree empty.
    cDeviceDialog packages(QStringLiteral("UPDATE"), false, true, false, false, false);
    packages.AddLibraryFile(Path(QStringLiteral("rcl.lbr")));
    packages.RebuildTree();
    EXPECT_EQ(Outline(*packages.GetTree()), QStringLiteral("rcl(DIL14)")) << "and nothing of the shared table";
    bool headline = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
      headline = headline || label->text() == QStringLiteral("Which one?");
    EXPECT_TRUE(headline);
  }
  EXPECT_TRUE(ListTechnologies()) << "switched on again when the dialog goes";
  // Adding rcl to the two private tables must not change the number of libraries in the shared
  // one.
  EXPECT_EQ(cLbrToc::Instance().GetLibraries().size(), 2);
}

TEST_F(AddDialog, ALibraryManagerOpenedHereKeepsTheTreeUntilItCloses)
{
  cDeviceDialog* dialog = GetBoardDeviceDialog(nullptr, QStringLiteral("ADD"));
  cModalDriver driver;
  bool managing = false;
  QString during;
  // This click opens a second modal window inside the first, so three steps are queued: the
  // dialog, the manager, and the dialog again.
  driver.Queue([&](QWidget* shown) { ClickButton(shown, QStringLiteral("Open Library Manager")); });
  driver.Queue([&](QWidget* manager) {
    managing = dialog->IsManagingLibraries();
    // Normally such a change empties the shared trees at once. While the manager is open the tree
    // must keep its rows, which the outline on the next line records.
    UseLibraryFile(true, Path(QStringLiteral("rcl.lbr")));
    during = Outline(*dialog->GetTree());
    qobject_cast<QDialog*>(manager)->reject();
  });
  driver.Queue([&](QWidget* shown) {
    EXPECT_FALSE(dialog->IsManagingLibraries());
    EXPECT_EQ(Outline(*dialog->GetTree()), QStringLiteral("rcl(DIL14); ttl(DIL14, SO8(R-A, R-B))"))
        << "rebuilt when the manager closed";
    ClickButton(shown, QStringLiteral("Cancel"));
  });
  EXPECT_FALSE(dialog->Exec());
  // Some checks sit inside the queued steps and would be skipped silently if a step did not run;
  // the count of 3 rules that out.
  EXPECT_EQ(driver.Handled(), 3);
  EXPECT_TRUE(managing);
  EXPECT_EQ(during, QStringLiteral("ttl(DIL14, SO8(R-A, R-B))")) << "kept while the manager runs";
  DeleteSharedDeviceDialogs();
}

TEST_F(AddDialog, AnUnsavedLibraryInUseIsOfferedForSavingAndCancelShowsNothing)
{
  ASSERT_NE(cControlPanel::Instance(), nullptr);
  cEditorWindow* editor = OpenFileEditorWindow(Path(QStringLiteral("ttl.lbr")));
  ASSERT_TRUE(editor);
  {
    // Made while the editor is the active window, whose child it becomes: it goes first.
    cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
    // The tree is filled before the drawing is marked, so the only thing left to ask about in
    // Exec() is the unsaved library.
    dialog.RebuildTree();
    // Sets the state of an edited library without a real edit; the next line makes sure that it
    // took effect.
    MarkUnsavedWithoutUndoStep(editor->GetDrawing());
    ASSERT_TRUE(HasUnsavedChanges(editor->GetDrawing()));
    cModalDriver driver;
    // Cancel at the question about saving ends Exec() before the dialog appears. The driver has
    // nothing queued and is there to count the windows shown.
    answers.Answer(mbCancel);
    EXPECT_FALSE(dialog.Exec());
    EXPECT_EQ(driver.Handled(), 0) << "the dialog was not shown";
    EXPECT_TRUE(answers.Contains(QStringLiteral("not saved!"))) << answers.Texts().join(QLatin1Char('|')).toStdString();
  }
  // Closing the editor asks about the same unsaved library again; No discards the change and lets
  // the window close.
  answers.Answer(mbNo);
  CloseEditorWindowsAndPanel();
}

// An empty list says why it is empty and how to put a library in use, when it opens
// and when it is built again.
TEST_F(AddDialog, AnEmptyListSaysWhyItIsEmptyAndHowToPutALibraryInUse)
{
  const tApplicationSheet sheet;
  // Two reasons for an empty list are told apart: no library in use at all, and libraries in use
  // that hold nothing this form can list. rcl has packages and no devices, so it is empty for a
  // schematic only.
  const struct {
    const char* form;
    bool schematic;
    const char* inUse;  // the library left in use, or null for none
    const char* why;
  } cases[] = {
      {"schematic, nothing in use", true, nullptr, "No library is in use."},
      {"board, nothing in use", false, nullptr, "No library is in use."},
      {"schematic, a library of footprints only", true, "rcl.lbr", "The libraries in use hold no devices."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    // Takes every library out of use, also the one left by the previous case, so each case starts
    // from nothing.
    UseLibraryLocation(false, cLibraryUniqueIdentifier());
    if (c.inUse)
      UseLibraryFile(true, Path(QLatin1String(c.inUse)));
    cDeviceDialog dialog(QStringLiteral("ADD"), c.schematic, true, false, true, false);
    dialog.resize(1028, 720);
    cModalDriver driver;
    QString shown;
    driver.Queue([&](QWidget* window) {
      // Read while the dialog is open, because the text must be there when the user first sees it.
      shown = Shown(dialog);
      SaveScreenshot(window, QStringLiteral("add-dialog-empty-") + QString::number(driver.Handled()) +
                                 (c.schematic ? QStringLiteral("-schematic") : QStringLiteral("-board")) +
                                 (c.inUse ? QStringLiteral("-rcl") : QString()));
      ClickButton(window, QStringLiteral("Cancel"));
    });
    EXPECT_FALSE(dialog.Exec());
    EXPECT_EQ(dialog.GetTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(shown.startsWith(QLatin1String(c.why))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Open Library Manager"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("USE"))) << shown.toStdString();
    // The folder is shown in the platform's own notation, so the expected path needs the same
    // conversion.
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(home.filePath(QStringLiteral("libs")))))
        << "it names the library folder: " << shown.toStdString();
    if (c.inUse)
      EXPECT_TRUE(shown.contains(QStringLiteral("In use: rcl."))) << shown.toStdString();
    // Built again, it says so again; with a library in use it lists that library.
    dialog.RebuildTree();
    EXPECT_TRUE(Shown(dialog).startsWith(QLatin1String(c.why)));
  }
  // rcl is still in use from the last case. Adding ttl brings devices into the list, and the
  // explanation has to go.
  UseLibraryFile(true, Path(QStringLiteral("ttl.lbr")));
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  dialog.RebuildTree();
  EXPECT_GT(dialog.GetTree()->topLevelItemCount(), 0);
  EXPECT_FALSE(Shown(dialog).contains(QStringLiteral("is in use"))) << Shown(dialog).toStdString();
}

// ---------------------------------------------------------------------------------
// Preview, description and popularity

TEST_F(AddDialog, WithThePreviewOffOnlyTheSelectionColourFollowsTheRow)
{
  cDeviceDialog dialog(QStringLiteral("Import Device"), true, false, false, true, true);
  dialog.RebuildTree();
  QTreeWidget* tree = dialog.GetTree();
  // The first current row after construction does not replace the help text. Using that exception
  // up here means that the later rows show what the preview switch does.
  tree->setCurrentItem(Find(tree, "ttl"));  // the first row keeps the help text
  dialog.GetPreviewBox()->setChecked(false);
  // setChecked() changes the box; this call applies the new state to the panes.
  dialog.TogglePreview();
  const QString before = Shown(dialog);
  tree->setCurrentItem(Find(tree, "74LS00"));
  // A single device of a set is no valid choice in this import, and the gray selection says so
  // even with the preview off. The whole set below is valid and clears the style again.
  EXPECT_TRUE(tree->styleSheet().contains(QStringLiteral("background: gray")));
  EXPECT_EQ(Shown(dialog), before);
  EXPECT_EQ(dialog.GetSymbolPreview()->GetObject(), nullptr);
  tree->setCurrentItem(Find(tree, "74*00"));
  EXPECT_TRUE(tree->styleSheet().isEmpty());
  dialog.GetPreviewBox()->setChecked(true);
  // Switching on must fill the panes for the row that is already current, without waiting for
  // another selection.
  dialog.TogglePreview();
  EXPECT_TRUE(Shown(dialog).startsWith(QStringLiteral("74*00")));
  EXPECT_NE(dialog.GetSymbolPreview()->GetObject(), nullptr) << "the set's first device";
}

TEST_F(AddDialog, TheDescriptionTellsVersionFootprintAndAttributes)
{
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  dialog.RebuildTree();
  QTreeWidget* tree = dialog.GetTree();
  tree->setCurrentItem(Find(tree, "ttl"));
  EXPECT_TRUE(Shown(dialog).startsWith(QStringLiteral("Search pattern")))
      << "right after construction the help text stays";
  tree->setCurrentItem(Find(tree, "OPAMP-SO"));
  const QString text = Shown(dialog);
  // The heading carries the name of the set, not the OPAMP-SO of the row, together with the
  // library version and a mark for local edits.
  EXPECT_TRUE(text.startsWith(QStringLiteral("OPAMP (Version 3 + Edits)"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Operational amplifier")));
  EXPECT_TRUE(text.contains(QStringLiteral("Footprint: SO8"))) << text.toStdString();
  tree->setCurrentItem(Find(tree, "74LS00"));
  ASSERT_EQ(dialog.GetAttributeTable()->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.GetAttributeTable()->topLevelItem(0)->text(0), QStringLiteral("POPULARITY"));
  EXPECT_EQ(dialog.GetAttributeTable()->topLevelItem(0)->text(1), QStringLiteral("57"));
  EXPECT_NE(dialog.GetPackagePreview()->GetObject(), nullptr);
  // The second visit to this row: the help text is gone for good, so the library's own description
  // appears, and both previews are emptied because a library has nothing to draw.
  tree->setCurrentItem(Find(tree, "ttl"));
  EXPECT_TRUE(Shown(dialog).startsWith(QStringLiteral("ttl")));
  EXPECT_TRUE(Shown(dialog).contains(QStringLiteral("Logic and passives")));
  EXPECT_EQ(dialog.GetSymbolPreview()->GetObject(), nullptr);
  EXPECT_EQ(dialog.GetPackagePreview()->GetObject(), nullptr);
}

TEST_F(AddDialog, UnpopularPartsHideBelowTheThresholdAndComeBack)
{
  // The scoped setting must exist before the filter runs, and it puts the old value back at the
  // end of the test.
  cScopedSetting threshold(QStringLiteral("Dialog.Add.Sch.Popularity.Threshold"), QStringLiteral("8"));
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  dialog.RebuildTree();
  QTreeWidget* tree = dialog.GetTree();
  dialog.ShowOnlyPopularParts(true);
  const struct {
    const char* row;
    bool hidden;
  } rows[] = {{"74HC00", true}, {"74LS00D", false}, {"74LS00", false}, {"74HC00D", false}, {"74*00", false},
              {"ttl", false}};
  for (const auto& r : rows)
    EXPECT_EQ(Find(tree, r.row)->isHidden(), r.hidden) << r.row;
  // A set whose devices are all hidden goes, and so does a library of no shown row.
  dialog.GetPatternField()->setEditText(QStringLiteral("74LS*"));
  // The box is what makes the coming search apply the filter to its new rows.
  dialog.GetPopularBox()->setChecked(true);
  // Overrides the value 8 set above. The two are destroyed in reverse order, so 8 comes back first
  // and then the original value.
  cScopedSetting high(QStringLiteral("Dialog.Add.Sch.Popularity.Threshold"), QStringLiteral("100"));
  dialog.Search();
  // The search left only the two LS devices, both below 100, so the set and then the library have
  // no visible row left.
  EXPECT_TRUE(Find(tree, "74*00")->isHidden());
  EXPECT_TRUE(Find(tree, "ttl")->isHidden());
  dialog.ShowOnlyPopularParts(false);
  EXPECT_FALSE(Find(tree, "74*00")->isHidden());
  EXPECT_FALSE(Find(tree, "74LS00D")->isHidden());
  EXPECT_FALSE(Find(tree, "ttl")->isHidden());
}

TEST_F(AddDialog, AnExpandedSetShowsABarForEachDeviceWithPopularity)
{
  cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
  dialog.show();
  dialog.RebuildTree();
  QTreeWidget* tree = dialog.GetTree();
  // The library has to be open before the set in it can show its rows; the bars belong to the rows
  // of an expanded set.
  Find(tree, "ttl")->setExpanded(true);
  Find(tree, "74*00")->setExpanded(true);
  // The popularity column has index 4. The widget in the cell is a container, so the bar itself is
  // looked up as its child.
  const auto bar = [&](const char* name) { return tree->itemWidget(Find(tree, name), 4); };
  ASSERT_TRUE(bar("74LS00"));
  const QProgressBar* progress = bar("74LS00")->findChild<QProgressBar*>();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->value(), 57);
  EXPECT_EQ(progress->maximum(), 100);
  EXPECT_EQ(progress->width(), 72);
  EXPECT_FALSE(progress->isTextVisible());
  EXPECT_TRUE(progress->styleSheet().contains(QStringLiteral("url(:/qss/icons/popularity_bar_background.svg)")));
  EXPECT_EQ(bar("74HC00D"), nullptr) << "no attribute, no bar";
  // Loads the picture named in the style sheet: a wrong resource path would show no error in the
  // style, but it would not give this size.
  EXPECT_EQ(QSvgRenderer(QStringLiteral(":/qss/icons/popularity_bar_background.svg")).defaultSize(), QSize(80, 22));
  dialog.hide();
}

TEST_F(AddDialog, ScreenshotsShowTheSymbolAndThePackageOfTheCurrentRow)
{
  {
    cDeviceDialog dialog(QStringLiteral("ADD"), true, true, false, true, false);
    dialog.resize(1028, 720);
    dialog.show();
    dialog.GetPatternField()->setEditText(QStringLiteral("74*"));
    dialog.Search();
    // Another row comes first, because the first current row after construction may keep the help
    // text; the change to 74LS00 is then an ordinary one.
    dialog.GetTree()->setCurrentItem(Find(dialog.GetTree(), "74HC00"));
    dialog.GetTree()->setCurrentItem(Find(dialog.GetTree(), "74LS00"));
    const QImage shot = SaveScreenshot(&dialog, QStringLiteral("add-dialog-schematic"));
    EXPECT_EQ(shot.size(), dialog.size());
    // More than 100 pixels that differ from the corner separate a drawn symbol from an empty or
    // nearly empty preview, without fixing what the drawing looks like.
    EXPECT_GT(InkedPixels(dialog.GetSymbolPreview()->grab().toImage()), 100);
    EXPECT_GT(InkedPixels(dialog.GetPackagePreview()->grab().toImage()), 100);
    dialog.hide();
  }
  cDeviceDialog dialog(QStringLiteral("ADD"), false, true, false, true, false);
  dialog.resize(1028, 720);
  dialog.show();
  dialog.RebuildTree();
  dialog.GetTree()->setCurrentItem(Find(dialog.GetTree(), "DIL14"));
  // SO8 is the second row chosen, so its description has replaced the help text by the time of the
  // last check.
  dialog.GetTree()->setCurrentItem(Find(dialog.GetTree(), "SO8"));
  const QImage shot = SaveScreenshot(&dialog, QStringLiteral("add-dialog-board"));
  EXPECT_EQ(shot.size(), dialog.size());
  EXPECT_GT(InkedPixels(dialog.GetPackagePreview()->grab().toImage()), 100);
  EXPECT_TRUE(Shown(dialog).startsWith(QStringLiteral("SO8")));
  dialog.hide();
}

} // namespace AddDialogTest


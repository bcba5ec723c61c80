// INFO in a board and a footprint: the Properties dialog of a clicked or named object,
// the errors of names that find nothing, the design-block word without a block, and
// the group-default shortcut that shows the one selected object and ends at once.
#include "draw_window.h"
#include "edit_board.h"

#include "Document/DocumentSelection.h"
#include "UI/Inspector/singleanypropertiesinspector.h"
#include "commands/d_info.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "optionvariables.h"
#include "screenshot.h"
#include "u_ctrl/objectproperties.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using EditBoard::tEditBoard;

namespace InfoTest {

// What one Properties dialog showed: its title, the kind in its first header, the name
// of the object its page inspects and the rows as "label=value" (without the labels'
// shortcut marks).
struct tShown {
  // All strings start empty. Read relies on that: an empty header means no header label has been
  // met yet, and an empty object means the page had no named object.
  QString title, header, object;
  QStringList rows;
};

// Reads the dialog and closes it with the button.
std::function<void(QWidget*)> Read(tShown& shown, const char* button = "OK")
{
  // The closure keeps a reference to shown and the bare button pointer, so both must live until
  // the dialog has been handled. The callers declare shown before the driver and pass string
  // literals.
  return [&shown, button](QWidget* dialog) {
    shown.title = dialog->windowTitle();
    auto* properties = dynamic_cast<cMenuObjectProperties*>(dialog);
    // A failing ASSERT leaves this closure only, not the test, and the button below is then not
    // clicked.
    ASSERT_NE(properties, nullptr);
    // The first bold label wins; later ones are passed over because the header is no longer empty.
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (shown.header.isEmpty() && label->text().startsWith(QLatin1String("<b>")))
        shown.header = label->text();
    if (auto* page = dynamic_cast<cSingleAnyPropertiesInspector*>(properties->GetInspector()))
      if (!page->GetObjects().isEmpty())
        shown.object = page->GetObjects().first()->GetName();
    // Only a label whose buddy is a line edit or a combo box makes a row. A label without a buddy
    // gives null in both casts and is skipped. A label Drill beside a field holding 0.8 becomes
    // "Drill=0.8".
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      QString value;
      if (auto* field = qobject_cast<QLineEdit*>(label->buddy()))
        value = field->text();
      else if (auto* list = qobject_cast<QComboBox*>(label->buddy()))
        value = list->currentText().trimmed();
      else
        continue;
      shown.rows << label->text().remove(QLatin1Char('&')) + QLatin1Char('=') + value;
    }
    // The click comes last, since the widgets must be read while the dialog is still open.
    ClickButton(dialog, QString::fromLatin1(button));
  };
}

} // namespace InfoTest

using namespace InfoTest;

TEST(InfoCommand, ANamedOrClickedObjectShowsItsPropertiesAndInfoStays)
{
  // The rows are those that must be among the shown ones, not the full list. The typed r1 must
  // find R1, and the line has no name, so its expected object is empty.
  const struct {
    const char* line;
    bool click;
    const char* header;
    QStringList rows;
    const char* object;
  } cases[] = {
    {"INFO r1", false, "<b>Device</b>", {"Footprint=R0805", "Library=fix"}, "R1"},
    {"INFO", true, "<b>Line</b>", {"Width=0.254", "Layer=21 tPlace"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    tEditBoard b(false);
    const QString before = b.BoardXml();
    tShown shown;
    cModalDriver driver;
    // Queued before the command is typed: the dialog opens and is answered while Type or ClickAt
    // is still running.
    driver.Queue(Read(shown));
    b.Type(QString::fromLatin1(c.line));
    if (c.click)
      b.ClickAt(12, 5);
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(shown.title, QStringLiteral("Properties"));
    EXPECT_EQ(shown.header, QString::fromLatin1(c.header));
    EXPECT_EQ(shown.object, QString::fromLatin1(c.object));
    for (const QString& row : c.rows)
      EXPECT_TRUE(shown.rows.contains(row)) << row.toStdString() << " in " << shown.rows.join('|').toStdString();
    EXPECT_TRUE(b.answers.Texts().isEmpty()) << b.answers.Texts().join('|').toStdString();
    EXPECT_NE(dynamic_cast<cCmdInfo*>(b.running()), nullptr) << "INFO waits for the next object";
    // Looking at an object and closing with OK must neither alter the board nor leave an undo
    // step.
    EXPECT_EQ(b.BoardXml(), before);
    EXPECT_EQ(b.UndoSteps(), 0);
  }
}

TEST(InfoCommand, NamesThatFindNothingReportTheLookupsError)
{
  {
    tEditBoard b(false);
    cModalDriver driver;
    // No dialog is expected. Should one open all the same, this closes it so that the test goes
    // on, and the count of handled dialogs below reports it.
    driver.Queue([](QWidget* dialog) { dialog->close(); });
    for (const auto& [line, message] : {std::pair{"INFO R9", "Unknown element: R9"},
                                       std::pair{"INFO .dbl", "No Design Block loaded!"}}) {
      b.Type(QString::fromLatin1(line));
      EXPECT_EQ(b.answers.Texts(), QStringList{QString::fromLatin1(message)}) << line;
      // Both lines run in the same window, so the first message has to go before the second is
      // compared.
      b.answers.Clear();
    }
    EXPECT_EQ(driver.Handled(), 0);
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pads.lbr"));
  // A library with a single footprint FP and one pad named 1 with drill 0.8, the values that INFO
  // 1 has to show at the end.
  ASSERT_TRUE(WriteFileBytes(path, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
</layers>
<library>
<packages>
<package name="FP">
<pad name="1" x="0" y="0" drill="0.8"/>
</package>
</packages>
</library>
</drawing>
</kelvo>
)"));
  DrawCommandTest::tDrawWindow w(DrawCommandTest::edPackage, path);
  w.drawing()->SetCurrentObject(w.drawing()->GetLibrary()->FindPackage(QStringLiteral("FP")));
  DrawCommandTest::EditAsFootprint(w.drawing());
  w.Type(QStringLiteral("INFO xyz"));
  // In a footprint the word is looked up as a pad, where the board above reported an element. The
  // name typed as xyz comes back in capitals.
  EXPECT_EQ(w.messages(), QStringList{"Unknown pad: XYZ"});
  tShown shown;
  // The driver is created only for the lookup that succeeds; the failed one above must do without
  // a dialog.
  cModalDriver driver;
  driver.Queue(Read(shown));
  w.Type(QStringLiteral("INFO 1"));
  EXPECT_EQ(shown.header, QStringLiteral("<b>Pad</b>"));
  EXPECT_EQ(shown.object, QStringLiteral("1"));
  EXPECT_TRUE(shown.rows.contains(QStringLiteral("Drill=0.8"))) << shown.rows.join('|').toStdString();
}

TEST(InfoCommand, WithTheGroupDefaultOneSelectedObjectIsShownAtOnce)
{
  for (const bool two : {false, true}) {
    SCOPED_TRACE(two ? "two selected: INFO waits" : "one selected: shown, INFO ends");
    tEditBoard b(true);
    // The polygon returns to its first corner (5 15) to close the outline, a square of 10 by 10.
    b.Type(QStringLiteral("GROUP (5 15) (15 15) (15 25) (5 25) (5 15);"));
    if (two)
      b.Type(QStringLiteral("GROUP (25 15) (35 15) (35 25) (25 25) (25 15);"));
    cDocumentSelection* selection = b.drawing()->GetSelection();
    ASSERT_NE(selection, nullptr);
    // The selection is emptied and filled by hand, so it holds exactly R1, or R1 and R2, whatever
    // else the polygons may have caught.
    selection->GetObjects().clear();
    selection->GetObjects().insert(b.Element("R1"));
    if (two)
      selection->GetObjects().insert(b.Element("R2"));
    tShown shown;
    cModalDriver driver;
    driver.Queue(Read(shown));
    b.Type(QStringLiteral("INFO"));
    // With two objects the queued reader stays unused and INFO keeps running. With one it is used
    // during Type, without a click, and INFO is gone afterwards.
    EXPECT_EQ(driver.Handled(), two ? 0 : 1);
    if (!two) {
      EXPECT_EQ(shown.object, QStringLiteral("R1"));
      EXPECT_EQ(dynamic_cast<cCmdInfo*>(b.running()), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<cCmdInfo*>(b.running()), nullptr);
    }
  }
}

TEST(InfoCommand, ApplyKeepsTheDialogOpenAndOkClosesIt)
{
  tEditBoard b(false);
  cModalDriver driver;
  bool openAfterApply = false;
  driver.Queue([&](QWidget* dialog) {
    SaveScreenshot(dialog, QStringLiteral("info-properties"));
    ClickButton(dialog, QStringLiteral("&Apply"));
    // Noted inside the handler, because the dialog is already closed by the time Type returns.
    openAfterApply = dialog->isVisible();
    ClickButton(dialog, QStringLiteral("OK"));
  });
  b.Type(QStringLiteral("INFO R1"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_TRUE(openAfterApply);
  // Apply and OK were pressed with no value edited, so there must be nothing to undo.
  EXPECT_EQ(b.UndoSteps(), 0);
}

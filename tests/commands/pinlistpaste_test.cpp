// PASTE of a text pin list into the symbol being edited: the pasted pins, the renamed
// pins of the symbol, the report window and the one undo step.
#include "device_window.h"

#include "UI/textwindow.h"
#include "model/o_pin.h"
#include "model/o_symbol.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace DeviceCommandTest;

namespace PinListPasteCommandTest {

// Saves the library and returns the file's text, so two calls can be compared for any saved
// difference. Each call overwrites the same file in the window's folder.
QString WrittenLibrary(tDeviceWindow& w)
{
  const QString written = w.folder.filePath(QStringLiteral("written.lbr"));
  QString error;
  EXPECT_TRUE(w.drawing()->Save(written, false, false, error, false, false)) << error.toStdString();
  return QString::fromUtf8(ReadFileBytes(written));
}

// Sorted, so the order of the pins in the symbol does not matter. A null symbol gives an empty
// list.
QStringList PinsOf(const oSymbol* symbol)
{
  QStringList names;
  if (symbol)
    for (const oPin* pin : symbol->GetPins())
      names << pin->GetName();
  names.sort();
  return names;
}

} // namespace PinListPasteCommandTest

using namespace PinListPasteCommandTest;

TEST(PinListPasteCommand, PastedGroundPinsPushTheSymbolsOwnAsideAndAreReported)
{
  tDeviceWindow w{QString()};
  ASSERT_TRUE(w.window->EditSymbol(QStringLiteral("PWR")));
  const QString before = WrittenLibrary(w);
  auto* mime = new QMimeData();
  mime->setText(QStringLiteral("GND\nGND\nGND\nreset\n"));
  // The clipboard takes ownership of the mime data, so the test must not delete it.
  QGuiApplication::clipboard()->setMimeData(mime);
  const int steps = w.steps();
  w.Type(QStringLiteral("PASTE (0 0);"));

  EXPECT_EQ(w.messages(), QStringList{"Some pins have been renamed, please see report for details"});
  // The symbol's one GND and three pasted ones make four, numbered GND@1 to GND@4. VCC has no
  // rival and keeps its name.
  EXPECT_EQ(PinsOf(w.drawing()->GetCurrentSymbol()),
            (QStringList{"GND@1", "GND@2", "GND@3", "GND@4", "RESET", "VCC"}));
  QWidget* report = FindTextWindow(QDir::current().absoluteFilePath(QStringLiteral("PWR.rpt")));
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(IsTextWindowReadOnly(report));
  const QString text = GetTextWindowText(report);
  // The date changes from run to run, so the text is checked around it.
  EXPECT_TRUE(text.startsWith(QLatin1String("KELVO pin list paste report\n\nDate: ")));
  EXPECT_TRUE(text.contains(QLatin1String("\nSymbol: PWR\n\n")));
  // The symbol's own pin takes @1. The pasted pins are reported from @4 down to @2, and the change
  // to upper case counts as a renaming too.
  const QString below = QStringLiteral(
      "Pre-existing pin name changes: \n\nGND => GND@1\n\n"
      "Pasted pin name changes: \n\nGND => GND@4\nGND => GND@3\nGND => GND@2\nreset => RESET\n\n");
  EXPECT_EQ(text.mid(text.indexOf(QLatin1String("Pre-existing"))).toStdString(), below.toStdString());
  // Closes the report, so that it does not stay open for later tests.
  delete report;

  // Must hold before the undo: a single step has to take back both the pasted pins and the
  // renaming of the symbol's own.
  ASSERT_EQ(w.steps(), steps + 1);
  w.undo().Undo(false);
  EXPECT_EQ(WrittenLibrary(w), before) << "one undo restores the library";
}

TEST(PinListPasteCommand, TextThatIsNoPinListPastesNothing)
{
  tDeviceWindow w{QString()};
  ASSERT_TRUE(w.window->EditSymbol(QStringLiteral("PWR")));
  auto* mime = new QMimeData();
  // Each line has a number before the name, which PASTE does not accept as a pin list.
  mime->setText(QStringLiteral("1 VCC\n2 GND\n3 PA0\n"));
  QGuiApplication::clipboard()->setMimeData(mime);
  const int steps = w.steps();
  w.Type(QStringLiteral("PASTE (0 0);"));
  EXPECT_EQ(w.messages(), QStringList{"Clipboard does not contain pin list data!"});
  EXPECT_EQ(PinsOf(w.drawing()->GetCurrentSymbol()), (QStringList{"GND", "VCC"}));
  // A refused paste leaves no empty undo step behind.
  EXPECT_EQ(w.steps(), steps);
}

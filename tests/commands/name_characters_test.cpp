// Every command that takes a name, given a name with each printable character (33 to
// 127): a name it takes is written and read again by the program's own reader, and
// one it refuses is refused with a message and changes nothing. A command that took
// what the reader refuses wrote a design that could no longer be opened.
#include "model/drawfile.h"
#include "model/o_drawin.h"

#include "dialog_driver.h"
#include "placing_window.h"

#include <QDialog>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace NameCharactersTest {

using PlacingTest::tPlacingWindow;

QString Fixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(name);
}

// The drawing as the reader makes it of the text, written again; empty when the
// reader refuses the text, with its report.
QString ReadBack(const QString& fileName, const QString& xml, QString& report)
{
  report.clear();
  const std::unique_ptr<oDrawing> drawing(LoadDrawingFromBytes(fileName, xml.toUtf8(), &report));
  return drawing ? drawing->WriteString() : QString();
}

// The text as a quoted parameter of a command line.
QString Quoted(const QString& text)
{
  return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The written drawing without the layers' visibility and use, which a command may change
// when it starts (ATTRIBUTE shows its layers) and no undo step holds.
QString Contents(const QString& xml)
{
  static const QRegularExpression visible(QStringLiteral(" (visible|active)=\"(yes|no)\""));
  return QString(xml).remove(visible);
}

struct tNameCommand {
  const char* what;
  int kind;
  const char* fixture;
  const char* setup;  // typed before, its changes are part of the start
  const char* line;   // %1 is the quoted name
  bool fresh;         // a window of its own for each name: the command's step can't be undone
  const char* suffix = "";  // after the name, inside the quotes
};

const tNameCommand Commands[] = {
  {"signal of a wire", wkBoard, "model/data/design.brd", "GRID MM; LAYER 1", "WIRE %1 0.3 (40 40) (45 40)", false},
  {"signal of a via", wkBoard, "model/data/design.brd", "GRID MM", "VIA %1 (40 40)", false},
  {"signal of a polygon", wkBoard, "model/data/design.brd", "GRID MM; LAYER 1",
   "POLYGON %1 0.3 (40 40) (45 40) (45 45) (40 40)", false},
  {"element", wkBoard, "model/data/design.brd", "GRID MM", "NAME %1 (10 10)", false},
  {"net class of a board", wkBoard, "model/data/design.brd", "", "CLASS 2 %1", false},
  {"layer", wkBoard, "model/data/design.brd", "", "LAYER 200 %1", false},
  {"global attribute of a board", wkBoard, "model/data/design.brd", "", "ATTRIBUTE * %1 'v'", false},
  {"net", wkSchematic, "commands/data/names/hier.sch", "GRID MM", "NET %1 (0 0) (10 0)", false},
  {"net class of a schematic", wkSchematic, "commands/data/names/hier.sch", "", "CLASS 2 %1", false},
  {"global attribute of a schematic", wkSchematic, "commands/data/names/hier.sch", "", "ATTRIBUTE * %1 'v'", false},
  {"new package", wkLibrary, "commands/data/names/names.lbr", "", "EDIT %1", true, ".pac"},
  {"new symbol", wkLibrary, "commands/data/names/names.lbr", "", "EDIT %1", true, ".sym"},
  {"new device set", wkLibrary, "commands/data/names/names.lbr", "", "EDIT %1", true, ".dev"},
  {"renamed package", wkLibrary, "commands/data/names/names.lbr", "", "RENAME P2.pac %1", true, ".pac"},
  {"SMD", wkLibrary, "commands/data/names/names.lbr", "EDIT P1.pac; GRID MM", "SMD 1 1 %1 (5 5)", false},
  {"pad", wkLibrary, "commands/data/names/names.lbr", "EDIT P1.pac; GRID MM", "PAD %1 (5 5)", false},
  {"pin", wkLibrary, "commands/data/names/names.lbr", "EDIT SPARE.sym; GRID MM", "PIN %1 (10 10)", false},
  {"gate", wkLibrary, "commands/data/names/names.lbr", "EDIT R.dev; GRID MM", "ADD SPARE %1 (20 20)", false},
  {"package variant", wkLibrary, "commands/data/names/names.lbr", "EDIT R.dev", "PACKAGE P1 %1", false},
  {"technology", wkLibrary, "commands/data/names/names.lbr", "EDIT R.dev", "TECHNOLOGY %1", false},
  {"prefix", wkLibrary, "commands/data/names/names.lbr", "EDIT R.dev", "PREFIX %1", false},
  {"device attribute", wkLibrary, "commands/data/names/names.lbr", "EDIT R.dev", "ATTRIBUTE %1 'v'", false},
};

TEST(NameCharacters, EveryNameACommandTakesIsReadBack)
{
  for (const tNameCommand& command : Commands) {
    SCOPED_TRACE(command.what);
    std::unique_ptr<tPlacingWindow> w;
    QString start;
    const auto open = [&] {
      w.reset();
      w = std::make_unique<tPlacingWindow>(command.kind, Fixture(command.fixture));
      if (*command.setup)
        w->Type(QString::fromLatin1(command.setup));
      w->window->EndCommand(true);
      start = Contents(w->Xml());
    };
    open();
    QString report;
    ASSERT_EQ(PlacingTest::FirstDifference(Contents(ReadBack(w->drawing()->GetFilePath(), w->Xml(), report)), start),
              "")
      << report.toStdString();
    QStringList taken, refused;
    bool changed = false;
    for (int code = 33; code <= 127; ++code) {
      const QString name = QStringLiteral("N") + QChar(code) + QStringLiteral("M");
      const QString line = QString::fromLatin1(command.line).arg(Quoted(name + QLatin1String(command.suffix)));
      SCOPED_TRACE(line.toStdString());
      if (command.fresh && changed)
        open();
      changed = false;
      const int position = w->undo().GetUndoPosition();
      w->answers.Clear();
      // A refused name may leave the command asking for one in its dialog (RENAME):
      // the user cancels it.
      cModalDriver dialogs;
      QString asked;
      dialogs.Queue([&asked](QWidget* dialog) {
        asked = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->reject();
      });
      w->Type(line);
      w->window->EndCommand(true);
      EXPECT_TRUE(asked.isEmpty() || asked == QLatin1String("Rename")) << asked.toStdString();
      const QString written = w->Xml();
      if (Contents(written) == start) {
        refused << QString(QChar(code));
        EXPECT_FALSE(w->answers.Texts().isEmpty()) << "refused without a word";
        continue;
      }
      taken << QString(QChar(code));
      changed = true;
      const QString again = ReadBack(w->drawing()->GetFilePath(), written, report);
      EXPECT_FALSE(again.isEmpty()) << "the reader refuses what the command took: " << report.toStdString();
      if (!again.isEmpty())
        EXPECT_EQ(PlacingTest::FirstDifference(again, written), "") << report.toStdString();
      if (command.fresh)
        continue;
      while (w->undo().GetUndoPosition() > position)
        w->undo().Undo(false);
      ASSERT_EQ(PlacingTest::FirstDifference(Contents(w->Xml()), start), "") << "undone";
    }
    // A name of letters is taken everywhere; the table would check nothing otherwise.
    EXPECT_TRUE(taken.contains(QStringLiteral("A"))) << "refused: " << refused.join(QString()).toStdString();
  }
}

// A new name that is the extension alone names nothing.
TEST(NameCharacters, ARenameToTheExtensionAloneIsRefused)
{
  for (const char* line : {"RENAME P2.pac .pac", "RENAME P2.pac '.PAC'", "RENAME SPARE.sym .sym"}) {
    SCOPED_TRACE(line);
    tPlacingWindow w(wkLibrary, Fixture("commands/data/names/names.lbr"));
    const QString before = w.Xml();
    cModalDriver dialogs;
    dialogs.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    w.Type(QString::fromLatin1(line));
    w.window->EndCommand(true);
    EXPECT_EQ(PlacingTest::FirstDifference(w.Xml(), before), "");
    EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Invalid name: ''")});
  }
}

} // namespace NameCharactersTest

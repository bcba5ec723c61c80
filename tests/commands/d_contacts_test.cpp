// PAD, SMD and PIN in a library window: the contacts and pins they place, their names
// and option words, their refusals, and one undo step per placed object.
#include "commands/d_pad.h"
#include "commands/d_pin.h"
#include "commands/d_smd.h"
#include "model/o_pad.h"
#include "model/o_pin.h"
#include "model/o_smd.h"

#include "dialogs/filedialog.h"
#include "file_contents.h"
#include "scoped_setting.h"
#include "placing_window.h"
#include "screenshot.h"

#include "editor/drawingimages.h"
#include "editor/palettes.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace ContactsTest {

using PlacingTest::Elements;
using PlacingTest::Mm;
using PlacingTest::tLibraryWindow;
using PlacingTest::TypeAndCheckUndo;

// Drives PAD, SMD and PIN by typed lines, clicks and cursor moves, and judges them by the XML of
// the library, the message texts and the undo steps. One parameterised test takes its cases from a
// table: a row passes through setup, command and follow-up in that order, with the collected
// messages emptied between the stages. Behaviour that depends on rotation, layer, a script or a
// refused click has tests of its own. The last test compares rendered pictures, since a pin still
// on the cursor is not yet part of the symbol.
struct tCommandRow {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // In the package (true) or the symbol.
  bool inPackage;
  // Typed before the row, its steps not counted.
  const char* setup;
  const char* command;
  // Typed after the command, its steps not counted; the elements are those after it.
  const char* then;
  // The XML element that is compared. Other contacts are not seen: SmdOnPad expects an empty list
  // although its setup placed a pad.
  const char* tag;
  // Whole elements in the order of the file, compared as text, so an attribute written without
  // need fails the row as well.
  QStringList elements;
  // Messages of the command alone; one raised by the follow-up fails the row.
  QStringList messages;
  // Undo steps of the command alone: 0 for a refusal, otherwise one per placed object, as the
  // three points of NumberedPads make 3.
  int steps;
};

class ContactCommands : public ::testing::TestWithParam<tCommandRow>
{
};

// In NameInUse, for example, the setup places A5 at (9 9), the command is refused with one message
// and 0 steps, and the follow-up point places A1. That last pad shows that PAD went on running
// after the refusal.
TEST_P(ContactCommands, PlaceWhatTheWordsAskForOneUndoStepEach)
{
  const tCommandRow& row = GetParam();
  tLibraryWindow w;
  if (row.inPackage)
    w.EditPackage();
  else
    w.EditSymbol();
  if (*row.setup) {
    w.Type(QString::fromLatin1(row.setup));
    // Ends the setup's command, which could otherwise still be running when the row's own command
    // is typed.
    w.window->EndCommand(true);
  }
  // Drops messages of the setup, which would be taken for the command's.
  w.answers.Clear();
  TypeAndCheckUndo(w, QString::fromLatin1(row.command), row.steps);
  EXPECT_EQ(w.answers.Texts(), row.messages);
  // Emptied again so that the last check sees just what the follow-up raised.
  w.answers.Clear();
  if (*row.then)
    w.Type(QString::fromLatin1(row.then));
  EXPECT_EQ(Elements(w.Xml(), QString::fromLatin1(row.tag)), row.elements);
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
}

// Contacts without a typed name are called P$1, P$2. A typed name is put in upper case and gives
// the prefix for the next one: 'a7' is followed by A1, the lowest free number after A, not by A8.
// A pin name without a number goes on by letter, so with A in use B is next. For SMD a negative
// number is the roundness: 2 1.5 -50 gives dx 2, dy 1.5 and roundness 50.
const tCommandRow ContactRows[] = {
  {"NumberedPads", true, "", "PAD '1' (0 0) (2.54 0) (5.08 0)", "", "pad",
   {"<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.6\" shape=\"square\"/>",
    "<pad name=\"2\" x=\"2.54\" y=\"0\" drill=\"0.6\" shape=\"square\"/>",
    "<pad name=\"3\" x=\"5.08\" y=\"0\" drill=\"0.6\" shape=\"square\"/>"},
   {}, 3},
  {"NameInUse", true, "PAD 'A5' (9 9)", "PAD 'A5' (0 0)", "(0 0)", "pad",
   {"<pad name=\"A5\" x=\"9\" y=\"9\" drill=\"0.6\" shape=\"square\"/>",
    "<pad name=\"A1\" x=\"0\" y=\"0\" drill=\"0.6\" shape=\"square\"/>"},
   {"Padname 'A5' already exists!"}, 0},
  {"FirstPadOnce", true, "", "PAD FIRST (0 0) (2.54 0)", "", "pad",
   {"<pad name=\"P$1\" x=\"0\" y=\"0\" drill=\"0.6\" shape=\"square\" first=\"yes\"/>",
    "<pad name=\"P$2\" x=\"2.54\" y=\"0\" drill=\"0.6\" shape=\"square\"/>"},
   {}, 2},
  {"LongAndTurned", true, "", "PAD LONG R90 0.5 'x' (0 0)", "", "pad",
   {"<pad name=\"X\" x=\"0\" y=\"0\" drill=\"0.6\" diameter=\"0.5\" shape=\"long\" rot=\"R90\"/>"}, {}, 1},
  {"NoCreamIsForSmds", true, "", "PAD NOCREAM (0 0)", "", "pad", {}, {"'NOCREAM' is only valid for smds"}, 0},
  {"UnknownWord", true, "", "PAD xyz (0 0)", "", "pad", {}, {"Invalid option: xyz"}, 0},
  {"PadOnPad", true, "PAD '1' (0 0)", "PAD (0 0)", "", "pad",
   {"<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.6\" shape=\"square\"/>"}, {"Can't place pad 2 on pad 1!"}, 0},
  {"PadInSymbol", false, "", "PAD (0 0)", "", "pad", {}, {"The Pad command can only be used in a footprint!"}, 0},
  {"SmdSizeAndRoundness", true, "", "SMD 2 1.5 -50 '1' (0 0)", "", "smd",
   {"<smd name=\"1\" x=\"0\" y=\"0\" dx=\"2\" dy=\"1.5\" layer=\"1\" roundness=\"50\"/>"}, {}, 1},
  {"SmdRoundnessOutOfRange", true, "", "SMD -150 (0 0)", "", "smd", {},
   {"Invalid roundness: '150'\n\n(valid is an integral value between 0 and 100)"}, 0},
  {"SmdNameInUse", true, "SMD '1' (5 5)", "SMD '1' (0 0)", "(0 0)", "smd",
   {"<smd name=\"1\" x=\"5\" y=\"5\" dx=\"1.27\" dy=\"0.635\" layer=\"1\"/>",
    "<smd name=\"2\" x=\"0\" y=\"0\" dx=\"1.27\" dy=\"0.635\" layer=\"1\"/>"},
   {"Pad name '1' already exists!"}, 0},
  {"SmdOnPad", true, "PAD '1' (0 0)", "SMD (0 0)", "", "smd", {}, {"Can't place smd 2 on pad 1!"}, 0},
  {"SmdInSymbol", false, "", "SMD (0 0)", "", "smd", {}, {"The Smd command can only be used in a footprint!"}, 0},
  {"PinWords", false, "", "PIN IN DOT SHORT 2 R180 'A' (0 0)", "", "pin",
   {"<pin name=\"A\" x=\"0\" y=\"0\" length=\"short\" direction=\"in\" function=\"dot\" swaplevel=\"2\" "
    "rot=\"R180\"/>"},
   {}, 1},
  {"PinsNumbered", false, "", "PIN 'a7' (0 0) (0 5)", "", "pin",
   {"<pin name=\"A7\" x=\"0\" y=\"0\" length=\"middle\"/>", "<pin name=\"A1\" x=\"0\" y=\"5\" length=\"middle\"/>"}, {}, 2},
  {"PinNameInUse", false, "PIN 'A' (5 5)", "PIN 'A' (0 0)", "(0 0)", "pin",
   {"<pin name=\"A\" x=\"5\" y=\"5\" length=\"middle\"/>", "<pin name=\"B\" x=\"0\" y=\"0\" length=\"middle\"/>"},
   {"Pin name 'A' already exists!"}, 0},
  {"PinOnPin", false, "PIN 'A' (0 0)", "PIN 'B' (0 0)", "", "pin", {"<pin name=\"A\" x=\"0\" y=\"0\" length=\"middle\"/>"},
   {"Can't place pin B on pin A!"}, 0},
  {"PinSwapLevelRefused", false, "", "PIN -1 (0 0)", "", "pin", {}, {"Invalid swap level: '-1'"}, 0},
  {"PinUnknownWord", false, "", "PIN xyz (0 0)", "", "pin", {}, {"Invalid option: xyz"}, 0},
  {"PinInPackage", true, "", "PIN (0 0)", "", "pin", {}, {"The Pin command can only be used in a symbol!"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, ContactCommands, ::testing::ValuesIn(ContactRows),
                         [](const ::testing::TestParamInfo<tCommandRow>& info) {
                           return std::string(info.param.name);
                         });

TEST(PadCommand, AMirroredRotationTurnsThePadWithoutTheMirror)
{
  tLibraryWindow w;
  w.EditPackage();
  w.Type(QStringLiteral("PAD"));
  // The parameter bar sets the rotation while the pad follows the mouse.
  w.settings().rotation = cRotation(uint16_t(cRotation::MirrorBit | cRotation::QuarterTurn));
  // The running command learns of the new rotation through this event, which has to be delivered
  // before the point is typed, or the pad would be placed as it was.
  QueueCommand(w.window->GetQueue(), new cEvent(evParameterChanged), false);
  w.window->ProcessEvents();
  TypeAndCheckUndo(w, QStringLiteral("(0 0)"), 1);
  const QStringList pads = Elements(w.Xml(), QStringLiteral("pad"));
  ASSERT_EQ(pads.size(), 1);
  // The quote directly before R90 matters: a mirrored MR90 does not match.
  EXPECT_TRUE(pads[0].contains(QStringLiteral(" rot=\"R90\""))) << pads[0].toStdString();
  // The mirror bit is taken out of the setting too, so the setting agrees with the pad.
  EXPECT_EQ(w.settings().rotation, cRotation(cRotation::QuarterTurn));
}

TEST(PadCommand, APadClickedOntoAPadKeepsFollowingTheMouseWithItsName)
{
  tLibraryWindow w;
  w.EditPackage();
  w.Type(QStringLiteral("PAD '1'"));
  w.Click(0, 0);
  // Renames the pad now carried; the one placed by the click keeps the name 1.
  w.Type(QStringLiteral("'5'"));
  w.answers.Clear();
  const QString before = w.Xml();
  w.Click(0, 0);
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Can't place pad 5 on pad 1!")});
  EXPECT_EQ(w.Xml(), before);
  ASSERT_NE(dynamic_cast<cCmdPad*>(w.running()), nullptr);
  ASSERT_NE(w.running()->GetAttached(), nullptr);
  EXPECT_EQ(w.running()->GetAttached()->GetName(), QStringLiteral("5"));
  // This point is free, so the pad refused above is placed by the same command, still as 5.
  w.Click(3 * Mm, 0);
  const QStringList pads = Elements(w.Xml(), QStringLiteral("pad"));
  ASSERT_EQ(pads.size(), 2);
  EXPECT_TRUE(pads[1].startsWith(QStringLiteral("<pad name=\"5\" x=\"3\" y=\"0\""))) << pads[1].toStdString();
  // Escape leaves PAD running with a pad under the mouse.
  w.Escape();
  // The name typed last, 5, has an empty prefix; 1 and 5 are taken, so the pad now carried is 2.
  ASSERT_NE(dynamic_cast<cCmdPad*>(w.running()), nullptr);
  // The pool hands out the lowest number free after the prefix of the name typed last.
  EXPECT_EQ(w.running()->GetAttached()->GetName(), QStringLiteral("2"));
}

TEST(SmdCommand, StartedByHandItGoesToTheTopLayerAndAScriptKeepsTheBottom)
{
  {
    tLibraryWindow w;
    w.EditPackage();
    w.settings().SetCurrentLayer(16);
    w.Type(QStringLiteral("SMD"));
    // The current layer of the window itself has changed from 16 to 1, before a point is given.
    EXPECT_EQ(w.settings().GetCurrentLayer(), 1);
    w.Click(Mm, Mm);
    // value(0) gives an empty string when there is no smd, so that case fails the check instead of
    // reading past the list.
    EXPECT_TRUE(Elements(w.Xml(), QStringLiteral("smd")).value(0).contains(QStringLiteral(" layer=\"1\"")));
  }
  tLibraryWindow w;
  w.EditPackage();
  w.settings().SetCurrentLayer(16);
  // The application keeps one; the script's name is asked through it.
  FileDialogContextHandler fileDialogs;
  QTemporaryDir folder;
  // SCRIPT is given a bare name, so the script folder is pointed at the temporary one for this
  // test.
  cScopedSetting scripts{QStringLiteral("Directories.Scr"), folder.path()};
  cScopedSetting system{QStringLiteral("Directories.UseSystemDirs"), QStringLiteral("0")};
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("bottom.scr")), "SMD 1 1 (2 2);\n"));
  w.Type(QStringLiteral("SCRIPT bottom"));
  EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Elements(w.Xml(), QStringLiteral("smd")),
            QStringList{QStringLiteral("<smd name=\"P$1\" x=\"2\" y=\"2\" dx=\"1\" dy=\"1\" layer=\"16\"/>")});
}

// The symbol as the screen shows it while PIN runs: its own objects and the pin that the
// canvas carries where its placement puts it, in a picture of 20 by 20 mm about the
// origin.
QImage PictureWithCarriedPin(tLibraryWindow& w, bool withCarried)
{
  // Owns the copy throughout; the symbol holds it just while the picture is drawn.
  std::unique_ptr<oAny> placed;
  if (withCarried) {
    // Without a carried object the result is a null image, which the caller tests for.
    const oAny* carried = w.canvas().GetTrackedObject();
    if (!carried)
      return QImage();
    // Shown for the picture only, and taken out again.
    placed.reset(carried->CopyTo(w.canvas().GetTrackedPlacement()));
    placed->SetOwner(w.symbol);
    w.symbol->Insert(placed.get());
  }
  // 400 pixels for 20 mm make 20 pixels per mm, with x = -10 mm at column 0 and the origin at
  // column 200.
  const QPixmap pixmap = RenderObjectPixmap(w.symbol, 400, 400, false, false, false, 0, false, cLayerSet(),
                                            -10 * Mm, -10 * Mm, 10 * Mm, 10 * Mm, false);
  // Must come before the copy is destroyed on return, or the symbol would keep a dangling pointer.
  // It also keeps the copy out of the next picture.
  if (placed)
    w.symbol->Take(placed.get());
  QLabel label;
  label.setPixmap(pixmap);
  label.resize(pixmap.size());
  return SaveScreenshot(&label, withCarried ? QStringLiteral("pin_following_cursor")
                                            : QStringLiteral("pin_following_cursor_symbol_alone"));
}

// Pixels of the layer colour, laid with its alpha over the black background, in the
// columns from left to right (not including right).
int CountColour(const QImage& image, const QColor& colour, int left, int right)
{
  const double alpha = colour.alphaF();
  // Over black a channel shows as its value times alpha: 200 at alpha 0.5 gives 100, and 99 to 101
  // are accepted to allow for rounding.
  auto near = [alpha](int channel, int shown) { return std::abs(int(std::lround(channel * alpha)) - shown) <= 1; };
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = left; x < right; ++x) {
      const QColor shown(image.pixel(x, y));
      if (near(colour.red(), shown.red()) && near(colour.green(), shown.green()) && near(colour.blue(), shown.blue()))
        ++count;
    }
  return count;
}

TEST(PinCommand, APinFollowsTheCursorOnTheScreen)
{
  tLibraryWindow w;
  w.EditSymbol();
  // The point places Q and leaves PIN running with a further pin on the cursor.
  w.Type(QStringLiteral("PIN 'Q' SHORT (5 0)"));
  w.MoveTo(-7 * Mm, 3 * Mm);
  const QImage shown = PictureWithCarriedPin(w, true);
  ASSERT_FALSE(shown.isNull()) << "nothing follows the cursor";
  EXPECT_EQ(shown.size(), QSize(400, 400));
  const QColor pin = PaletteColor(0, w.settings().GetLayerInfo().colour[94], false);
  // The placed pin lies right of the middle, the carried one left of it, by the cursor.
  EXPECT_GT(CountColour(shown, pin, 0, 150), 0) << "no pin by the cursor";
  // Columns 250 to 399 cover x from 2.5 to 10 mm, where Q stands at 5 mm (column 300). Columns 0
  // to 149 end at -2.5 mm and take in the cursor at -7 mm (column 60).
  EXPECT_GT(CountColour(shown, pin, 250, 400), 0) << "no placed pin";
  // The same symbol without the carried pin has none of the colour on the left, so what was
  // counted there came from that pin.
  const QImage alone = PictureWithCarriedPin(w, false);
  EXPECT_EQ(CountColour(alone, pin, 0, 150), 0);
}

} // namespace ContactsTest

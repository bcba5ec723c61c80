// ATTRIBUTE typed and clicked in the editor windows of a linked schematic and board
// (tests/commands/data/attribute.sch and .brd) and of a library: values of parts,
// elements and globals, their texts, the refusals, the layer the command works on, and
// one undo step per change that UNDO and REDO take back and bring again as it was.
#include "commands/d_attribute.h"

#include "attribute_windows.h"
#include "dialog_driver.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace AttributeTest;

// ---------------------------------------------------------------------------------
// Command lines

TEST(AttributeCommand, CommandLinesChangeOrRefuseAsTheyShould)
{
  // Which window a line is typed into. The schematic and the board are open together as a linked
  // pair, so a line typed in one can be judged by what it leaves in the other.
  enum eWindow { inSchematic, inBoard };
  struct tLine {
    eWindow window;
    const char* text;
  };
  // One row of the table. The lines of a row run in order on one pair, so a later line finds what
  // an earlier one left: AUTHOR is first set and then deleted.
  const struct tCase {
    const char* what;
    std::vector<tLine> lines;
    // Replies to the questions the lines raise, in the order they come up. Only the Yes/No
    // questions need one; rows that expect a plain refusal list a message and leave this empty.
    std::vector<int> answers;
    // The full list of texts expected, in order. An empty list is a demand too: the lines must
    // then raise no message.
    QStringList messages;
    // Whether the pair's XML after the last line differs from that before the first. It is the net
    // effect that counts: setting R1's TOL and deleting it again gives false, although both lines
    // did something.
    bool changes;
    // Looks at the state the lines left, before an undo is tried. It may be null where the
    // messages and the unchanged XML already say enough.
    std::function<void(tPair&)> check;
  } cases[] = {
    {"a new value of a part hangs at the cursor and is placed by the point; the board follows",
     {{inSchematic, "ATTRIBUTE R1 TOL '5%' (30 40)"}},
     {},
     {},
     true,
     [](tPair& pair) {
       EXPECT_EQ(Describe(tPair::Text(pair.Gate("R1"), "TOL")), QStringLiteral("TOL layer 96 at (30 40) display 1"));
       EXPECT_EQ(pair.Part("R1")->GetOwnAttributes().value(QStringLiteral("TOL")), QStringLiteral("5%"));
       // The line was typed in the schematic only, so finding the text on the board's element
       // shows that the change was carried over. An ASSERT in such a lambda leaves only the
       // lambda, and the loop goes on with the row.
       const oAttribute* element = tPair::Text(pair.Element("R1"), "TOL");
       ASSERT_TRUE(element) << "the element of the part takes the attribute";
       EXPECT_EQ(element->GetEffectiveValue(), QStringLiteral("5%"));
     }},
    {"a constant library value that a text shows is only overwritten after Yes",
     {{inSchematic, "ATTRIBUTE C10 TOL '10%'"}},
     {mbNo},
     {QStringLiteral("The attribute 'TOL' is defined constant.\n\nForce overwrite?")},
     false,
     [](tPair& pair) { EXPECT_EQ(pair.schematicWindow->GetCurrentCommand(), nullptr) << "No ends the command"; }},
    {"the shown text of a constant value changes at once after Yes",
     {{inSchematic, "ATTRIBUTE C10 TOL '20%'"}},
     {mbYes},
     {QStringLiteral("The attribute 'TOL' is defined constant.\n\nForce overwrite?")},
     true,
     [](tPair& pair) {
       EXPECT_EQ(pair.Part("C10")->GetOwnAttributes().value(QStringLiteral("TOL")), QStringLiteral("20%"));
       // The cast gives null both when no command is running and when another one is, so the
       // single assertion below covers both. After Yes the command stays active, whereas the row
       // before expects No to end it.
       const auto* command = dynamic_cast<cCmdAttribute*>(pair.schematicWindow->GetCurrentCommand());
       ASSERT_TRUE(command);
       EXPECT_EQ(command->GetPendingText(), nullptr) << "no text to place";
       EXPECT_EQ(tPair::Text(pair.Element("C10"), "TOL")->GetEffectiveValue(), QStringLiteral("20%"));
     }},
    {"a second value in one line",
     {{inSchematic, "ATTRIBUTE R1 TOL '1' '2'"}},
     {},
     {QStringLiteral("Value of attribute 'TOL' already set to '1'")},
     false,
     nullptr},
    {"a reserved name",
     {{inSchematic, "ATTRIBUTE R1 NAME 'x'"}},
     {},
     {QStringLiteral("Reserved attribute name: 'NAME'")},
     false,
     nullptr},
    {"the library's options in a schematic",
     {{inSchematic, "ATTRIBUTE R1 TOL CONSTANT"}},
     {},
     {QStringLiteral("Invalid option: 'CONSTANT'")},
     false,
     nullptr},
    {"a part that is not on the sheet",
     {{inSchematic, "ATTRIBUTE R7 TOL '1'"}},
     {},
     {QStringLiteral("Invalid part or gate name: 'R7'")},
     false,
     nullptr},
    {"an element the board lacks",
     {{inBoard, "ATTRIBUTE X9 TOL '1'"}},
     {},
     {QStringLiteral("Invalid element name: 'X9'")},
     false,
     nullptr},
    {"a global value is set without a click and ends the command",
     {{inSchematic, "ATTRIBUTE * AUTHOR 'me'"}},
     {},
     {},
     true,
     [](tPair& pair) {
       EXPECT_EQ(pair.Schematic()->GetGlobalAttribute(QStringLiteral("AUTHOR")), QStringLiteral("me"));
       // A global value has no text to place, so nothing is left for a click to do and the command
       // is over once the line is done.
       EXPECT_EQ(pair.schematicWindow->GetCurrentCommand(), nullptr);
     }},
    {"a global value is deleted",
     {{inSchematic, "ATTRIBUTE * AUTHOR 'me'"}, {inSchematic, "ATTRIBUTE * AUTHOR DELETE"}},
     {},
     {},
     false,
     [](tPair& pair) { EXPECT_TRUE(pair.Schematic()->GetGlobalAttribute(QStringLiteral("AUTHOR")).isNull()); }},
    {"the board does not delete what the schematic's part holds",
     {{inSchematic, "ATTRIBUTE R1 TOL '5%' (30 40)"}, {inBoard, "ATTRIBUTE R1 TOL DELETE"}},
     {},
     {QStringLiteral("Attribute 'TOL' is defined in the schematic and can't be deleted here.")},
     true,
     [](tPair& pair) { EXPECT_TRUE(tPair::Text(pair.Element("R1"), "TOL")); }},
    {"nor what the part's library holds",
     {{inBoard, "ATTRIBUTE C10 TOL DELETE"}},
     {},
     {QStringLiteral("Attribute 'TOL' is defined in the schematic library and can't be deleted here.")},
     false,
     nullptr},
    {"a part's own value is deleted with its texts, and the board follows",
     {{inSchematic, "ATTRIBUTE R1 TOL '5%' (30 40)"}, {inSchematic, "ATTRIBUTE R1 TOL DELETE"}},
     {},
     {},
     false,
     [](tPair& pair) {
       // The deletion has three places to reach: the value held by the part, its text at the gate
       // and the text at the board's element. One left behind would keep showing a value that is
       // gone.
       EXPECT_FALSE(pair.Part("R1")->GetOwnAttributes().contains(QStringLiteral("TOL")));
       EXPECT_FALSE(tPair::Text(pair.Gate("R1"), "TOL"));
       EXPECT_FALSE(tPair::Text(pair.Element("R1"), "TOL"));
     }},
    {"deleting what the part does not have says so",
     {{inSchematic, "ATTRIBUTE R1 MPN DELETE"}},
     {},
     {QStringLiteral("Attribute 'MPN' not found in 'R1'.")},
     false,
     nullptr},
    {"an element's own text is deleted",
     {{inBoard, "ATTRIBUTE C10 MPN 'X1' (40 40)"}, {inBoard, "ATTRIBUTE C10 MPN DELETE"}},
     {},
     {},
     false,
     [](tPair& pair) { EXPECT_FALSE(tPair::Text(pair.Element("C10"), "MPN")); }},
    {"a value ended by ';' goes to the gate's centre",
     {{inSchematic, "ATTRIBUTE R1 MPN 'RC0805';"}},
     {},
     {},
     true,
     [](tPair& pair) {
       // The line gives no point, so (20.32 30.48) comes from the gate itself. The row with an
       // empty value expects the same place, which shows that the position does not depend on the
       // value.
       EXPECT_EQ(Describe(tPair::Text(pair.Gate("R1"), "MPN")), QStringLiteral("MPN layer 96 at (20.32 30.48) display 1"));
       EXPECT_EQ(pair.Part("R1")->GetOwnAttributes().value(QStringLiteral("MPN")), QStringLiteral("RC0805"));
     }},
    {"an empty value is a value: a global one is set with it",
     {{inSchematic, "ATTRIBUTE * AUTHOR ''"}},
     {},
     {},
     true,
     [](tPair& pair) {
       const QString value = pair.Schematic()->GetGlobalAttribute(QStringLiteral("AUTHOR"));
       // QString tells null from empty. Null is what the row that deletes AUTHOR expects for an
       // attribute that is not set, so testing only isEmpty() would not tell a stored empty value
       // from a missing one.
       EXPECT_FALSE(value.isNull());
       EXPECT_TRUE(value.isEmpty());
     }},
    {"an empty value ended by ';' goes to the gate's centre",
     {{inSchematic, "ATTRIBUTE R1 MPN '';"}},
     {},
     {},
     true,
     [](tPair& pair) {
       EXPECT_EQ(Describe(tPair::Text(pair.Gate("R1"), "MPN")), QStringLiteral("MPN layer 96 at (20.32 30.48) display 1"));
       // The name has to be looked up first: value() returns an empty string for a missing name as
       // well, and the check after this one would then pass though nothing had been stored.
       ASSERT_TRUE(pair.Part("R1")->GetOwnAttributes().contains(QStringLiteral("MPN")));
       EXPECT_TRUE(pair.Part("R1")->GetOwnAttributes().value(QStringLiteral("MPN")).isEmpty());
     }},
    {"an empty value is the one value of the line",
     {{inSchematic, "ATTRIBUTE R1 TOL '' '2'"}},
     {},
     {QStringLiteral("Value of attribute 'TOL' already set to ''")},
     false,
     nullptr},
    {"';' without a value",
     {{inSchematic, "ATTRIBUTE R1 TOL;"}},
     {},
     {QStringLiteral("Missing attribute value")},
     false,
     nullptr},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.what);
    // A fresh pair for each row keeps attributes, undo steps, replies and collected messages of
    // one row out of the next.
    tPair pair;
    ASSERT_TRUE(pair.IsLinked());
    const QString before = pair.Xml();
    for (int answer : test.answers)
      pair.answers.Answer(answer);
    // Remembers the window that took the last line, because the undo check at the end has to run
    // in the window where the change was made.
    cEditorWindow* last = nullptr;
    for (const tLine& line : test.lines) {
      last = line.window == inSchematic ? pair.schematicWindow.get() : pair.boardWindow.get();
      pair.Type(last, QString::fromLatin1(line.text));
    }
    // Comparing whole lists catches a missing message, an additional one and a wrong order alike.
    EXPECT_EQ(pair.answers.Texts(), test.messages);
    const QString after = pair.Xml();
    EXPECT_EQ(after != before, test.changes);
    if (test.check)
      test.check(pair);
    // Only rows with a single line qualify: the XML in before was taken ahead of all lines, and
    // one undo step takes back one change. With two lines, a single step would lead to the state
    // between them, which is not recorded here.
    if (test.lines.size() == 1 && test.changes)
      ExpectUndoAndRedo(pair, last, before, after);
  }
}

// Guards the difference between an empty value and no value: '' must be taken as given, not asked
// for in a dialog, and its text must react to a rotation and a point typed in a later line.
TEST(AttributeCommand, AnEmptyValueIsCarriedAndTurnedAsAnyOther)
{
  tPair pair;
  ASSERT_TRUE(pair.IsLinked());
  cEditorWindow* window = pair.schematicWindow.get();
  cModalDriver driver;
  // Should a dialog open after all, this handler rejects it. The count of handled dialogs below
  // then turns it into a failure.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  // The end of the line opens no dialog: the empty value's text hangs at the cursor.
  pair.Type(window, QStringLiteral("ATTRIBUTE R1 TOL ''"));
  EXPECT_EQ(driver.Handled(), 0);
  auto* command = dynamic_cast<cCmdAttribute*>(window->GetCurrentCommand());
  ASSERT_TRUE(command);
  // The first line had no point, so the text is still being carried. The command must also stay
  // the current one, since the next line holds only R90 and a point and relies on it to take them.
  ASSERT_TRUE(command->GetPendingText());
  EXPECT_EQ(command->GetPrompt(), QStringLiteral("Left-click to place attribute"));
  // A rotation word after it turns the text, and the point places it.
  pair.Type(window, QStringLiteral("R90 (30 40)"));
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << pair.answers.Texts().join('|').toStdString();
  const oAttribute* text = tPair::Text(pair.Gate("R1"), "TOL");
  ASSERT_TRUE(text);
  EXPECT_EQ(Describe(text), QStringLiteral("TOL layer 96 at (30 40) display 1"));
  EXPECT_EQ(FormatRotation(text->GetRotation()), QStringLiteral("R90"));
  // Looks for the name before the value, because a missing name would read as an empty string too.
  ASSERT_TRUE(pair.Part("R1")->GetOwnAttributes().contains(QStringLiteral("TOL")));
  EXPECT_TRUE(pair.Part("R1")->GetOwnAttributes().value(QStringLiteral("TOL")).isEmpty());
}

// Drives the placing through mouse events instead of a typed point, and changes the layer while
// the text is carried, so that the placed text has to show the new layer and not the one the
// command began with.
TEST(AttributeCommand, AClickPlacesTheCarriedTextOnTheCurrentLayer)
{
  tPair pair;
  ASSERT_TRUE(pair.IsLinked());
  cEditorWindow* window = pair.schematicWindow.get();
  cDrawWindow& canvas = *window->GetDrawWindow();
  // The size and the view are fixed so that the pixels worked out below fit the expected point.
  // The view is 100 mm wide and 1001 pixels have 1000 steps between them, 0.1 mm a step; x = 10 mm
  // then lies 60 mm, or 600 steps, from the left edge at -50.
  canvas.SetSurfaceSize(1001, 1001);
  canvas.SetViewArea(-50 * kMm, 50 * kMm, -50 * kMm, 50 * kMm);
  pair.Type(window, QStringLiteral("ATTRIBUTE R1 TOL '5%'"));
  auto* command = dynamic_cast<cCmdAttribute*>(window->GetCurrentCommand());
  ASSERT_TRUE(command);
  ASSERT_TRUE(command->GetPendingText());
  EXPECT_EQ(command->GetPrompt(), QStringLiteral("Left-click to place attribute"));
  // The text settings show on the carried text as soon as they change.
  window->GetDrawing()->GetSettings().SetCurrentLayer(97);
  // The layer was set directly in the settings, so the command is told by hand. The check after
  // this reads the carried text before any mouse event, which shows that the new layer does not
  // wait for the next move.
  command->LayerChanged();
  EXPECT_EQ(command->GetPendingText()->GetLayer(), 97);
  const cDisplayDevice* device = canvas.GetDisplayDevice();
  // The click position comes from the window's own mapping, so the test holds no pixel numbers. It
  // is rounded because cursor positions are whole pixels.
  const int px = RoundToInt(device->WorldToPixelX(10 * kMm));
  const int py = RoundToInt(device->WorldToPixelY(-20 * kMm));
  // A full click in its natural order: the move brings the carried text to the point, then the
  // button goes down and up there.
  for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Qt's convention for the two button arguments: the first is the button that caused the event,
    // none for a move; the second is the buttons held once the event has happened. A release
    // therefore names the left button first and no button second.
    const QMouseEvent event(type, QPointF(px, py), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    canvas.SetCursorPosition(px, py, true);
    QueueCommand(window->GetQueue(), new cEvent(event, px, py), false);
    // The queue is worked off after each event, so the command has dealt with the move before the
    // press arrives.
    window->ProcessEvents();
  }
  EXPECT_EQ(Describe(tPair::Text(pair.Gate("R1"), "TOL")), QStringLiteral("TOL layer 97 at (10 -20) display 1"));
  EXPECT_EQ(command, window->GetCurrentCommand()) << "the command waits for the next object";
  // Placing the text lets go of the part but not of the command: the target is cleared and the
  // prompt asks for a part again, so the next click selects and does not place a second text.
  EXPECT_EQ(command->GetTarget(), nullptr);
  EXPECT_EQ(command->GetPrompt(), QStringLiteral("Left-click to select part"));
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << pair.answers.Texts().join(QLatin1Char('\n')).toStdString();
  // The next command starts on the layer this one ended on: back to the usual one.
  window->GetDrawing()->GetSettings().SetCurrentLayer(96);
}

TEST(AttributeCommand, RotationsGroupsAndTheBoardsOwnValues)
{
  // As in the table above, but with a single line per row, typed in either window, and with the
  // dialogs that line opens.
  const struct tCase {
    const char* what;
    bool inBoard;
    const char* line;
    std::vector<int> answers;
    QStringList messages;
    bool changes;
    std::function<void(tPair&)> check;
    // The titles of the dialogs the line opens, each cancelled.
    QStringList dialogs = QStringList();
  } cases[] = {
    {"a rotation after the value turns the carried text", false, "ATTRIBUTE R1 TOL '5%' R90 (30 40)", {}, {}, true,
     [](tPair& pair) {
       const oAttribute* text = tPair::Text(pair.Gate("R1"), "TOL");
       ASSERT_TRUE(text);
       EXPECT_EQ(FormatRotation(text->GetRotation()), QStringLiteral("R90"));
     }},
    {"a word that is no rotation", false, "ATTRIBUTE R1 TOL '5%' SIDEWAYS", {},
     {QStringLiteral("Invalid rotation: 'SIDEWAYS'")}, false, nullptr},
    {"a value that only the board's element has is overwritten only after Yes", false,
     "ATTRIBUTE R1 SUPPLIER 'X' (30 40)", {mbNo},
     {QStringLiteral("The attribute 'SUPPLIER' is already defined in the board with value 'ACME'!\n\nOverwrite?")}, false,
     nullptr},
    {"a group's new attribute is placed by the point", false, "ATTRIBUTE SG OWNER 'me' (10 10)", {}, {}, true,
     [](tPair& pair) {
       // The text is looked for at the group itself, not at a gate or an element, so an attribute
       // that landed on a member would fail here.
       EXPECT_EQ(Describe(tPair::Text(pair.Schematic()->FindGroup(QStringLiteral("SG")), "OWNER")),
                 QStringLiteral("OWNER layer 96 at (10 10) display 1"));
     }},
    {"DELETE leaves a group's attributes to its dialog, which the line's end opens", false,
     "ATTRIBUTE SG NOTE DELETE", {}, {}, false,
     [](tPair& pair) { EXPECT_TRUE(tPair::Text(pair.Schematic()->FindGroup(QStringLiteral("SG")), "NOTE")); },
     {QStringLiteral("Change attribute"), QStringLiteral("Attributes of SG")}},
    {"an element's shown constant value changes after Yes, and the schematic hears of it", true,
     "ATTRIBUTE C10 TOL '5%'", {mbYes},
     {QStringLiteral("The attribute 'TOL' is defined constant.\n\nForce overwrite?")}, true,
     [](tPair& pair) {
       // Both sides are read: the element's own value after the overwrite, and what the part in
       // the schematic reports. The line was typed on the board, so the second check shows the
       // change going the other way from R1's in the first table.
       EXPECT_EQ(tPair::Text(pair.Element("C10"), "TOL")->GetOwnValue(), QStringLiteral("5%"));
       EXPECT_EQ(pair.Part("C10")->GetAttribute(QStringLiteral("TOL"), true), QStringLiteral("5%"));
     }},
    {"a board group's new attribute", true, "ATTRIBUTE BG OWNER 'me' (50 50)", {}, {}, true,
     [](tPair& pair) {
       EXPECT_EQ(Describe(tPair::Text(pair.Board()->FindGroup(QStringLiteral("BG")), "OWNER")),
                 QStringLiteral("OWNER layer 27 at (50 50) display 1"));
     }},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.what);
    tPair pair;
    ASSERT_TRUE(pair.IsLinked());
    const QString before = pair.Xml();
    for (int answer : test.answers)
      pair.answers.Answer(answer);
    cEditorWindow* window = test.inBoard ? pair.boardWindow.get() : pair.schematicWindow.get();
    cModalDriver driver;
    QStringList opened;
    // One handler is queued for each expected title, and it cancels what it meets. For SG that
    // closes first "Change attribute" and then "Attributes of SG", and NOTE must survive both.
    for (int i = 0; i < test.dialogs.size(); ++i)
      driver.Queue([&opened](QWidget* dialog) {
        opened << dialog->windowTitle();
        ClickButton(dialog, QStringLiteral("Cancel"));
      });
    pair.Type(window, QString::fromLatin1(test.line));
    // The titles were noted as the dialogs opened, so this checks their number and order. For the
    // rows without dialogs both lists are empty.
    EXPECT_EQ(opened, test.dialogs);
    EXPECT_EQ(pair.answers.Texts(), test.messages);
    const QString after = pair.Xml();
    EXPECT_EQ(after != before, test.changes);
    if (test.check)
      test.check(pair);
    // No count of lines is needed here: a row has one line, so before and after lie one undo step
    // apart.
    if (test.changes)
      ExpectUndoAndRedo(pair, window, before, after);
  }
}

TEST(AttributeCommand, EscapeGivesUpTheCarriedText)
{
  tPair pair;
  ASSERT_TRUE(pair.IsLinked());
  cEditorWindow* window = pair.schematicWindow.get();
  const QString before = pair.Xml();
  pair.Type(window, QStringLiteral("ATTRIBUTE R1 TOL '5%'"));
  auto* command = dynamic_cast<cCmdAttribute*>(window->GetCurrentCommand());
  ASSERT_TRUE(command && command->GetPendingText());
  // Goes through the window's queue, as the mouse events do, so the cancel reaches the command by
  // the way of ordinary input.
  QueueCommand(window->GetQueue(), new cEvent(evCancel), false);
  window->ProcessEvents();
  ASSERT_EQ(window->GetCurrentCommand(), command) << "the command waits for the next object";
  EXPECT_EQ(command->GetPendingText(), nullptr);
  EXPECT_EQ(command->GetTarget(), nullptr);
  // The value has to be null and not merely empty. An empty value counts as given, and the next
  // part picked would otherwise be handed it.
  EXPECT_TRUE(command->GetAttributeValue().isNull());
  EXPECT_EQ(command->GetPrompt(), QStringLiteral("Left-click to select part"));
  // R1 had been chosen and '5%' typed, but the text was not placed. Giving it up must leave no
  // trace, neither a value at the part nor a text.
  EXPECT_EQ(pair.Xml(), before);
  EXPECT_TRUE(pair.answers.Texts().isEmpty()) << pair.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------------------------
// The layer the command works on

TEST(AttributeCommand, TheLayerIsRememberedPerKindOfEditorAndGivenBack)
{
  // Two windows of the same kind are needed to show that the first command to run owns the
  // switching of the layer while it lasts.
  CommandTest::tDrawingWindow first(wkBoard, "board");
  CommandTest::tDrawingWindow second(wkBoard, "board");
  cDrawingSettings& settings = first.drawing()->GetSettings();
  cDrawingSettings& other = second.drawing()->GetSettings();
  // The two start layers differ from each other and from the remembered 27, so a switch or a wrong
  // give-back in either window shows: the first goes 1, 27, 28 and back to 1, the second stays on
  // 16.
  settings.SetCurrentLayer(1);
  other.SetCurrentLayer(16);
  // Read through the class, not through a command object: the memory outlives the single command
  // and is shared by the windows of one kind.
  const int remembered = cCmdAttribute::GetLastBoardLayer();
  const int schematicLayer = cCmdAttribute::GetLastSchematicLayer();
  ASSERT_EQ(remembered, 27) << "nothing else changes the board's memory";

  first.Type(QStringLiteral("ATTRIBUTE"));
  EXPECT_EQ(settings.GetCurrentLayer(), 27);
  // A second command of the same kind of editor neither switches nor gives back.
  second.Type(QStringLiteral("ATTRIBUTE"));
  EXPECT_EQ(other.GetCurrentLayer(), 16);
  // Ended while the first command is still running. It must leave its own window on 16, and the
  // first window's layer has to be given back by the first command later.
  second.window->EndCommand(true);
  EXPECT_EQ(other.GetCurrentLayer(), 16);

  // The user went on on another layer: the next command starts there.
  settings.SetCurrentLayer(28);
  first.window->EndCommand(true);
  EXPECT_EQ(settings.GetCurrentLayer(), 1) << "the layer before the command";
  // Two layers are at work at the end of a command: the one in use, 28, goes into the memory,
  // while the window itself returns to 1, where it was before the command.
  EXPECT_EQ(cCmdAttribute::GetLastBoardLayer(), 28);
  EXPECT_EQ(cCmdAttribute::GetLastSchematicLayer(), schematicLayer) << "schematics have their own memory";
  first.Type(QStringLiteral("ATTRIBUTE"));
  EXPECT_EQ(settings.GetCurrentLayer(), 28);
  // Puts the memory back to 27 by ending the command on that layer. The check at the top of this
  // test and the board group's text on layer 27 count on finding it so.
  settings.SetCurrentLayer(27);
  first.window->EndCommand(true);
  EXPECT_EQ(cCmdAttribute::GetLastBoardLayer(), 27);
}

// ---------------------------------------------------------------------------------
// The device-set editor

TEST(AttributeCommand, TheDeviceSetEditorSetsAndDeletesAttributesOfTheTechnologies)
{
  const struct {
    const char* what;
    // The technology chosen before the line is typed. QString() means that none is chosen, which
    // is what the row with the TECHNOLOGY message needs.
    QString technology;
    const char* line;
    QStringList messages;
    // One entry per technology with its attributes after the line. The letter before the value is
    // the kind, C for constant and V for variable: TOL=C5% is a constant 5%, and TOL=V a variable
    // one without a value. Refused rows list the table unchanged.
    QStringList table;
  } cases[] = {
    {"a variable value for the current technology; the others get it empty",
     QStringLiteral(""),
     "ATTRIBUTE TOL '1k' VARIABLE",
     {},
     {QStringLiteral("'': POWER=C0.1W TOL=V1k"), QStringLiteral("'HT': POWER=C0.25W TOL=V"),
      QStringLiteral("'LF': POWER=C0.1W ROHS=Vyes TOL=V")}},
    {"a constant value for another technology",
     QStringLiteral("LF"),
     "ATTRIBUTE TOL '5%' CONSTANT",
     {},
     {QStringLiteral("'': POWER=C0.1W TOL=C"), QStringLiteral("'HT': POWER=C0.25W TOL=C"),
      QStringLiteral("'LF': POWER=C0.1W ROHS=Vyes TOL=C5%")}},
    {"VALUE is a name here, variable unless said otherwise",
     QStringLiteral(""),
     "ATTRIBUTE VALUE '10k'",
     {},
     {QStringLiteral("'': POWER=C0.1W VALUE=V10k"), QStringLiteral("'HT': POWER=C0.25W VALUE=V"),
      QStringLiteral("'LF': POWER=C0.1W ROHS=Vyes VALUE=V")}},
    {"a value keeps the kind it has",
     QStringLiteral("LF"),
     "ATTRIBUTE ROHS 'no'",
     {},
     {QStringLiteral("'': POWER=C0.1W ROHS=V"), QStringLiteral("'HT': POWER=C0.25W ROHS=V"),
      QStringLiteral("'LF': POWER=C0.1W ROHS=Vno")}},
    {"DELETE takes the name from every technology",
     QStringLiteral(""),
     "ATTRIBUTE POWER DELETE",
     {},
     {QStringLiteral("'': "), QStringLiteral("'HT': "), QStringLiteral("'LF': ROHS=Vyes")}},
    {"a name without a technology chosen",
     QString(),
     "ATTRIBUTE TOL '1k'",
     {QStringLiteral("Use the TECHNOLOGY command to select a technology first!")},
     {QStringLiteral("'': POWER=C0.1W"), QStringLiteral("'HT': POWER=C0.25W"),
      QStringLiteral("'LF': POWER=C0.1W ROHS=Vyes")}},
    {"NAME is still reserved",
     QStringLiteral(""),
     "ATTRIBUTE NAME 'x'",
     {QStringLiteral("Reserved attribute name: 'NAME'")},
     {QStringLiteral("'': POWER=C0.1W"), QStringLiteral("'HT': POWER=C0.25W"),
      QStringLiteral("'LF': POWER=C0.1W ROHS=Vyes")}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    tLibraryWindow library;
    oDevice* device = library.Edit(test.technology);
    ASSERT_TRUE(device);
    const QString before = library.window->GetDrawing()->WriteString();
    library.Type(QString::fromLatin1(test.line));
    EXPECT_EQ(library.answers.Texts(), test.messages);
    EXPECT_EQ(tLibraryWindow::Table(device), test.table);
    // A refused line has changed nothing, so there is no step of its own to take back. The rows
    // without a message all change the table.
    if (test.messages.isEmpty()) {
      const QString after = library.window->GetDrawing()->WriteString();
      cUndoHandler& log = library.window->GetDrawWindow()->GetUndoHandler();
      // A single step has to restore the whole text, although a line such as POWER DELETE touches
      // all three technologies. Redo must then give exactly the text that was there before the
      // undo.
      log.Undo(false);
      EXPECT_EQ(library.window->GetDrawing()->WriteString(), before);
      log.Redo(false);
      EXPECT_EQ(library.window->GetDrawing()->WriteString(), after);
    }
  }
}

TEST(AttributeCommand, OutsideADeviceTheLibraryRefuses)
{
  tLibraryWindow library;
  oDrawing* drawing = library.window->GetDrawing();
  drawing->SetCurrentObject(drawing->GetLibrary()->FindSymbol(QStringLiteral("R")));
  // Makes sure the symbol was really found. Otherwise the refusal below could come from having no
  // object open, not from having the wrong kind.
  ASSERT_TRUE(drawing->GetCurrentObject());
  library.Type(QStringLiteral("ATTRIBUTE TOL '1'"));
  EXPECT_EQ(library.answers.Texts(), QStringList{QStringLiteral("The Attribute command can only be used in a device!")});
  tLibraryWindow other;
  ASSERT_TRUE(other.Edit(QStringLiteral("")));
  // Changed only after Edit has opened the device set, so the command gets past the check for a
  // device and fails on the package variant alone.
  other.window->GetDrawing()->GetSettings().currentDeviceName = QStringLiteral("NONE");
  other.Type(QStringLiteral("ATTRIBUTE TOL '1'"));
  EXPECT_EQ(other.answers.Texts(),
            QStringList{QStringLiteral("Use the PACKAGE command to select a package variant first!")});
}

// ---------------------------------------------------------------------------------
// The program run without a user

namespace AttributeTest {

// Copies of the schematic and its board in a folder of their own.
QString CopyPair(const QTemporaryDir& dir)
{
  // The board goes next to the schematic under the same base name. The tests use copies because
  // WRITE overwrites the file that was loaded, and the fixtures must stay as they are for the
  // other tests.
  WriteFileBytes(dir.filePath(QStringLiteral("attribute.brd")), ReadFileBytes(Fixture("attribute.brd")));
  const QString schematic = dir.filePath(QStringLiteral("attribute.sch"));
  WriteFileBytes(schematic, ReadFileBytes(Fixture("attribute.sch")));
  return schematic;
}

// Runs the program on the schematic with the commands given as one string, separated by ';'. The
// exit code is left to the callers, since one expects 0 and another 1.
cProcessResult RunLines(const QString& lines, const QString& schematic, const QTemporaryDir& home)
{
  return commands_test::ExpectRunEnded(RunKelvo({QStringLiteral("-C"), lines, schematic},
                                                commands_test::HeadlessRunOptions(home.path())));
}

} // namespace AttributeTest

TEST(AttributeCommand, TheProgramWritesWhatTheEditorWritesForTheSameLines)
{
  const char* const lines[] = {
    "ATTRIBUTE R1 TOL '5%' (1 1.6)",
    "ATTRIBUTE * AUTHOR 'me'",
    "ATTRIBUTE R1 MPN 'RC0805'",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    // Three folders keep the results apart: the file saved by the editor, the copies the program
    // writes to, and the home folder of the run.
    QTemporaryDir editor, run, home;
    ASSERT_TRUE(editor.isValid() && run.isValid() && home.isValid());
    QString expected;
    {
      // The pair lives only inside this block, so it is gone before the program starts. Just the
      // saved text is carried out of it.
      tPair pair(false);
      ASSERT_TRUE(pair.IsLinked());
      // The added ';' matches the one that follows the line in the program's run. It matters for
      // the MPN line, which has no point: the ';' is what places its text, at the gate's centre.
      pair.Type(pair.schematicWindow.get(), QLatin1String(line) + QLatin1Char(';'));
      ASSERT_TRUE(pair.answers.Texts().isEmpty()) << pair.answers.Texts().join(QLatin1Char('\n')).toStdString();
      const QString target = editor.filePath(QStringLiteral("attribute.sch"));
      QString error;
      ASSERT_TRUE(pair.schematicWindow->GetDrawing()->Save(target, false, false, error, false, false))
        << error.toStdString();
      expected = QString::fromUtf8(ReadFileBytes(target));
    }
    // Were the saved text equal to the fixture, a run that wrote nothing at all would pass the
    // comparison at the end.
    ASSERT_NE(expected, QString::fromUtf8(ReadFileBytes(Fixture("attribute.sch"))));
    const QString schematic = CopyPair(run);
    const cProcessResult result =
      RunLines(QStringLiteral("%1; WRITE; QUIT").arg(QLatin1String(line)), schematic, home);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(schematic)), expected) << result.standardError.constData();
  }
}

TEST(AttributeCommand, TheProgramReportsABadParameterAndLeavesTheFileAsItWas)
{
  QTemporaryDir run, home;
  ASSERT_TRUE(run.isValid() && home.isValid());
  const QString schematic = CopyPair(run);
  // The file in the form the program writes it.
  RunLines(QStringLiteral("WRITE; QUIT"), schematic, home);
  // The reference is the program's own output, not the fixture. A mere difference in the way the
  // file is written would otherwise look like a change made by the refused command.
  const QByteArray written = ReadFileBytes(schematic);
  const cProcessResult result = RunLines(QStringLiteral("ATTRIBUTE R1 NAME 'x'; WRITE; QUIT"), schematic, home);
  // The refused command fails the run, which goes on to its QUIT.
  EXPECT_EQ(result.exitCode, 1) << result.standardError.constData();
  EXPECT_TRUE(result.standardError.contains("Reserved attribute name: 'NAME'")) << result.standardError.constData();
  // The line breaks on both sides demand that the sentence stands on a line of its own, apart from
  // the message with the reason.
  EXPECT_TRUE(result.standardError.contains("\nThe ATTRIBUTE command failed\n")) << result.standardError.constData();
  // WRITE still comes after the refused command, so the file may well have been written again;
  // what counts is that its bytes are the same.
  EXPECT_EQ(ReadFileBytes(schematic), written);
}

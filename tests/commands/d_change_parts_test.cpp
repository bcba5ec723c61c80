// CHANGE's popup menu built for a board, a board with its schematic, a sheet and a
// device set, and CHANGE of package, 3D package and technology on the parts of a
// schematic and of the board beside it.
#include "../application/window_cleanup.h"
#include "commands/d_change.h"
#include "commands/menuchange.h"
#include "commands/undo.h"
#include "draw_window.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_signal.h"
#include "model/o_drawin.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/properties.h"
#include "popup_answer.h"
#include "screenshot.h"
#include "settings.h"
#include "status_texts.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "model/o_wire.h"

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

namespace {

// The fixtures come from two directories: this helper reads those of the model tests, CheckData
// below those of the checks.
QByteArray ModelData(const char* name)
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + QLatin1String(name));
}

// Keeps long entry lists readable as one literal. An entry text must not contain "|" itself.
QStringList Split(const char* texts)
{
  return QString::fromLatin1(texts).split(QLatin1Char('|'));
}

QByteArray CheckData(const char* name)
{
  return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/") + QLatin1String(name));
}

// A board and its schematic opened as a pair: the parts R1, R2 (device 0805), R3, IC1
// and the module instances M1 and M2 that place R5 as M1:R5 and M2:R5.
class tDesignPair : public ::testing::Test
{
protected:
  // Both files get the same base name in the same directory, and the schematic is opened while the
  // board's window is open. The last assertion makes sure that the board has found its partner,
  // because the tests rely on a command in one window reaching the other drawing.
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    const QString board = home.filePath(QStringLiteral("pair.brd"));
    const QString schematic = home.filePath(QStringLiteral("pair.sch"));
    ASSERT_TRUE(WriteFileBytes(board, CheckData("consist-base.brd")));
    ASSERT_TRUE(WriteFileBytes(schematic, CheckData("consist-base.sch")));
    boardWindow = OpenFileEditorWindow(board);
    ASSERT_NE(boardWindow, nullptr);
    schematicWindow = OpenFileEditorWindow(schematic);
    ASSERT_NE(schematicWindow, nullptr);
    ASSERT_NE(boardWindow->GetDrawing()->GetPartner(), nullptr);
  }
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  // Clears the collected messages first, so a test sees only those of the line just typed.
  void Type(cEditorWindow* window, const QString& line)
  {
    answers.Clear();
    TypeCommandLine(window, line);
  }

  cMessageAnswers answers;
  QTemporaryDir home;
  cEditorWindow* boardWindow = nullptr;
  cEditorWindow* schematicWindow = nullptr;
};

} // namespace

TEST(ChangeMenu, TheFullMenuListsThePropertiesOfTheEditedObjectInAlphabeticalOrder)
{
  {
    // Each block has its own scope, so a window and its menu are gone before the next kind of
    // drawing is opened.
    tDrawWindow w(edBoard);
    // pkSelf asks for the menu of the properties themselves; any other kind, as in the next test,
    // gives the values of that property. This board has no schematic beside it, so "Populate" is
    // offered, and "Package", "3D Package" and "Technology" are missing.
    cMenuChange menu(w.settings(), pkSelf, w.drawing());
    EXPECT_EQ(menu.GetEntryTexts(),
              Split("Align|Cap|Class|Diameter|Display|Dline|Drill|Dtype|Dunit|Font|Isolate|Layer...|"
                    "Line Distance...|Orphans|Populate|Pour|Rank|Ratio...|Shape|Size|Spacing|Stop|Style|Text|"
                    "Thermals|Via|Width"))
      << "a board without a schematic";
  }
  {
    tDrawWindow w(edSheet);
    cMenuChange menu(w.settings(), pkSelf, w.drawing());
    EXPECT_EQ(menu.GetEntryTexts(),
              Split("3D Package|Align|Cap|Class|Display|Dline|Dtype|Dunit|Font|Layer...|Line Distance...|"
                    "Package|Pour|Ratio...|Size|Spacing|Style|Technology|Text|Width|Xref"))
      << "a sheet";
  }
  {
    tDrawWindow w(edPackage);
    oLibrary* library = w.drawing()->GetLibrary();
    auto* set = new oDeviceSet(library);
    set->SetName(QStringLiteral("D"));
    library->Insert(set);
    // The menu is built from the object being edited, so the set must be in the library and
    // current before the menu is created. It then offers the two entries for a device set and none
    // of those for drawing objects.
    w.drawing()->SetCurrentObject(set);
    cMenuChange menu(w.settings(), pkSelf, w.drawing());
    EXPECT_EQ(menu.GetEntryTexts(), Split("AddLevel|SwapLevel...")) << "a device set";
  }
}

TEST(ChangeMenu, APropertyGivesItsValuesInTheTopMenu)
{
  tDrawWindow w(edBoard);
  // The pour words: cutout only in a board or package.
  cMenuChange pour(w.settings(), pkPour, w.drawing());
  // The order counts as well as the words: the position in this list is the value stored in the
  // settings, so cutout, the third, is 2.
  EXPECT_EQ(pour.GetEntryTexts(), Split("solid|hatch|cutout"));
  cMenuChange dline(w.settings(), pkDline, w.drawing());
  EXPECT_EQ(dline.GetEntryTexts(), Split("Width|Extension"));
  // Set before the menu is built, which marks the entry for the current value. Collecting the
  // texts of the checked entries also shows that exactly one is marked.
  w.settings().textAlign = 7;
  cMenuChange align(w.settings(), pkAlign, w.drawing());
  QStringList marked;
  for (QAction* action : align.actions())
    if (action->isChecked())
      marked << action->text();
  EXPECT_EQ(marked, QStringList{"top-center"}) << "the current value is checked";
  // Ratio has no entries: the menu is not shown and counts as chosen with no value.
  cMenuChange ratio(w.settings(), pkRatio, w.drawing());
  EXPECT_TRUE(ratio.GetEntryTexts().isEmpty());
  // No popup answer is set up here: with nothing to show, Exec returns true at once. The caller
  // learns from the empty value that only the kind, Ratio, was chosen.
  EXPECT_TRUE(ratio.Exec(QPoint(0, 0)));
  EXPECT_TRUE(ratio.GetValue().isEmpty());
  EXPECT_EQ(ratio.GetKind(), pkRatio);
}

TEST(ChangeMenu, ADismissalAfterHoveringASubmenuTitleLeavesKindZero)
{
  tDrawWindow w(edBoard);
  cMenuChange menu(w.settings(), pkSelf, w.drawing());
  QAction* width = nullptr;
  for (QAction* action : menu.actions())
    if (action->text() == QLatin1String("Width"))
      width = action;
  ASSERT_NE(width, nullptr);
  ASSERT_NE(width->menu(), nullptr);
  // Does what hovering over the "Width" title does: it notes a kind before anything has been
  // chosen.
  menu.SetChangeType(width);
  // -1 dismisses the popup, where 0 and above pick an entry. Exec must then return false and drop
  // the kind noted while hovering, or the caller would take the dismissed menu for a choice of
  // Width.
  AnswerPopup(-1);
  EXPECT_FALSE(menu.Exec(QPoint(10, 10)));
  EXPECT_EQ(menu.GetKind(), 0);
}

TEST(ChangeMenu, AValueChosenInTheMenuBecomesCurrent)
{
  tDrawWindow w(edBoard);
  // The pour list in the top menu: its third entry is cutout.
  AnswerPopup(2);
  w.Type(QStringLiteral("CHANGE POUR"));
  // The command is still active after the choice: it waits for a click on an object, as the status
  // line says.
  ASSERT_NE(w.command(), nullptr);
  EXPECT_EQ(w.settings().polygonPour, 2);
  EXPECT_EQ(w.window().GetStatusDetail(), QStringLiteral("Left-click on object to change Pour"));
}

// A schematic alone: R1 (device 0805, no technology), R2 (0805, HP) and Q1.
TEST(ChangePackage, TechnologyOfANamedPartInOneUndoStep)
{
  cMessageAnswers answers;
  QTemporaryDir home;
  const QString path = home.filePath(QStringLiteral("design.sch"));
  ASSERT_TRUE(WriteFileBytes(path, ModelData("design.sch")));
  cEditorWindow* window = OpenFileEditorWindow(path);
  ASSERT_NE(window, nullptr);
  oPart* r1 = window->GetDrawing()->GetSchematic()->FindPart(QStringLiteral("R1"));
  ASSERT_NE(r1, nullptr);
  // A precondition: if R1 had HP from the start, the checks in the loop would prove nothing.
  ASSERT_EQ(r1->GetTechnology(), QString());
  const QString before = window->GetDrawing()->WriteString();
  // Three spellings of the same change: the quoted value may stand before or after the part, and
  // without quotes it is recognised after the part, even in lower case.
  for (const char* line : {"CHANGE TECHNOLOGY 'HP' R1;", "CHANGE TECHNOLOGY R1 'HP';", "CHANGE TECHNOLOGY R1 hp;"}) {
    answers.Clear();
    TypeCommandLine(window, QString::fromLatin1(line));
    EXPECT_TRUE(answers.Texts().isEmpty()) << line << answers.Texts().join('|').toStdString();
    EXPECT_EQ(r1->GetTechnology(), QStringLiteral("HP")) << line;
    cUndoHandler& log = window->GetDrawWindow()->GetUndoHandler();
    // One undo for each spelling, so the next round starts from the same drawing. Comparing the
    // whole text shows that nothing else was left changed.
    log.Undo(false);
    EXPECT_EQ(window->GetDrawing()->WriteString(), before) << line;
  }
  answers.Clear();
  TypeCommandLine(window, QStringLiteral("CHANGE TECHNOLOGY 'HP' R9;"));
  EXPECT_EQ(answers.Texts(), QStringList{"Part 'R9' not found!"});
  EXPECT_EQ(window->GetDrawing()->WriteString(), before);
  // This test has no fixture to clean up after it, so it closes the windows itself, before the
  // temporary directory at the top of the test is removed.
  CloseEditorWindowsAndPanel();
}

TEST_F(tDesignPair, AnElementOfAModuleInstanceIsRefused)
{
  Type(boardWindow, QStringLiteral("CHANGE PACKAGE 'X' R1;"));
  EXPECT_EQ(answers.Texts(),
            QStringList{"Change of package, 3d package, or technology is only possible in the default assembly variant!"})
    << "the pair's current variant is LITE";
  // An empty name stands for the default variant. Only with it does the next command get as far as
  // looking for the part.
  boardWindow->GetDrawing()->GetSettings().currentVariant.clear();
  // Taken after the variant was cleared, so that this preparation does not count as a change.
  const QString before = boardWindow->GetDrawing()->WriteString();
  // M1:R5 exists on the board as an element, but in the schematic the part is R5 inside a module.
  // The name is looked up there and not found, even though the command was typed in the board's
  // window.
  Type(boardWindow, QStringLiteral("CHANGE PACKAGE 'X' M1:R5;"));
  EXPECT_EQ(answers.Texts(), QStringList{"Part 'M1:R5' not found!"}) << "typed names are parts of the schematic";
  EXPECT_EQ(boardWindow->GetDrawing()->WriteString(), before);
}

TEST_F(tDesignPair, PopulateIsForABoardWithoutSchematic)
{
  const QString before = boardWindow->GetDrawing()->WriteString();
  Type(boardWindow, QStringLiteral("CHANGE POPULATE OFF"));
  EXPECT_EQ(answers.Texts(), QStringList{"This operation is only possible in a board without active f/b annotation!"
                                         "\n\nThe VARIANT command has to be used in the schematic instead."});
  // The refused command is not left waiting for a click.
  EXPECT_EQ(boardWindow->GetCurrentCommand(), nullptr);
  EXPECT_EQ(boardWindow->GetDrawing()->WriteString(), before);

  // The reverse of the menu for a board alone: beside a schematic the three entries for the part's
  // variant appear and "Populate" goes, in line with the refusal above.
  cMenuChange menu(boardWindow->GetDrawing()->GetSettings(), pkSelf, boardWindow->GetDrawing());
  const QStringList entries = menu.GetEntryTexts();
  EXPECT_TRUE(entries.contains(QStringLiteral("3D Package")));
  EXPECT_TRUE(entries.contains(QStringLiteral("Package")));
  EXPECT_TRUE(entries.contains(QStringLiteral("Technology")));
  EXPECT_FALSE(entries.contains(QStringLiteral("Populate")));
  EXPECT_FALSE(SaveScreenshot(&menu, QStringLiteral("change-menu-paired-board")).isNull());
}

TEST_F(tDesignPair, AGroupNeedsAQuotedVariantName)
{
  // In any variant but the default the command would be refused for that reason, and the message
  // about groups would not come up.
  boardWindow->GetDrawing()->GetSettings().currentVariant.clear();
  const QString board = boardWindow->GetDrawing()->WriteString();
  for (const char* keyword : {"PACKAGE", "PACKAGE3D", "TECHNOLOGY"}) {
    SCOPED_TRACE(keyword);
    // The group is made anew for each keyword, so no round depends on what the previous one left
    // of it.
    Type(boardWindow, QStringLiteral("GROUP ALL;"));
    ASSERT_NE(boardWindow->GetDrawing()->GetGroup(), nullptr);
    ASSERT_FALSE(boardWindow->GetDrawing()->GetGroup()->Empty());
    // The ">" in the coordinate aims the command at the group instead of a single part. Without a
    // quoted name the command only explains itself and changes nothing.
    Type(boardWindow, QStringLiteral("CHANGE %1 (>0 0)").arg(QLatin1String(keyword)));
    EXPECT_EQ(answers.Texts(),
              QStringList{QStringLiteral("<nobr>The 'CHANGE %1' command can only work with groups<br>if a package "
                                         "variant is given in quotes, as in<br><br><tt>CHANGE %1 'FK'</tt></nobr>")
                            .arg(QLatin1String(keyword))});
  }
  EXPECT_EQ(boardWindow->GetDrawing()->WriteString(), board);
}

// The pair with a further device FK of the resistor set, whose package RFK has the pads
// A and B, pin 1 on B and pin 2 on A: the board's contacts must follow the pins, not the
// pad order.
class tDesignPairWithFk : public ::testing::Test
{
protected:
  // Prepares the pair like the fixture above, but edits the schematic before it is written. Only
  // the schematic's library gets FK and RFK; the board file is left without them, so the package
  // has to reach the board through the command.
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    const QString board = home.filePath(QStringLiteral("pair.brd"));
    const QString schematic = home.filePath(QStringLiteral("pair.sch"));
    QByteArray text = CheckData("consist-base.sch");
    const int package = text.indexOf("<package name=\"R3\">");
    // A missing anchor gives -1, which must not be used as a position; the ASSERT ends the setup
    // first.
    ASSERT_GE(package, 0);
    text.insert(package, "<package name=\"RFK\">\n<smd name=\"A\" x=\"-2\" y=\"0\" dx=\"1.3\" dy=\"1.5\" layer=\"1\"/>\n"
                         "<smd name=\"B\" x=\"2\" y=\"0\" dx=\"1.3\" dy=\"1.5\" layer=\"1\"/>\n</package>\n");
    const int device = text.indexOf("</devices>");
    ASSERT_GE(device, 0);
    text.insert(device, "<device name=\"FK\" package=\"RFK\">\n<connects>\n"
                        "<connect gate=\"G$1\" pin=\"1\" pad=\"B\"/>\n<connect gate=\"G$1\" pin=\"2\" pad=\"A\"/>\n"
                        "</connects>\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n");
    // Called from SetUp and not from a constructor, so a derived fixture's own version is the one
    // used.
    ASSERT_TRUE(WriteFileBytes(board, PairBoardText()));
    ASSERT_TRUE(WriteFileBytes(schematic, text));
    boardWindow = OpenFileEditorWindow(board);
    ASSERT_NE(boardWindow, nullptr);
    schematicWindow = OpenFileEditorWindow(schematic);
    ASSERT_NE(schematicWindow, nullptr);
    ASSERT_NE(boardWindow->GetDrawing()->GetPartner(), nullptr);
    // Both drawings are put on the default variant, because a change of package is refused in any
    // other.
    for (cEditorWindow* window : {boardWindow, schematicWindow})
      window->GetDrawing()->GetSettings().currentVariant.clear();
  }
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  // The one thing a derived fixture changes: the text of the board that is written beside the
  // schematic.
  virtual QByteArray PairBoardText() const { return CheckData("consist-base.brd"); }

  // "element pad" of every contact of the signal, sorted.
  QStringList Contacts(const char* signalName) const
  {
    // The result has entries such as "R1 1". A signal that is not on the board gives an empty
    // list, and a reference without element or contact gives an empty name in its place.
    QStringList contacts;
    const oSignal* signal = boardWindow->GetDrawing()->GetBoard()->FindSignal(QLatin1String(signalName));
    if (!signal)
      return contacts;
    // The iterator takes only a list that is not const, hence the cast; the loop does no more than
    // read. Wires and other children are passed over.
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (const oContactRef* reference = child->ToContactRef())
        contacts << (reference->GetElement() ? reference->GetElement()->GetName() : QString()) + QLatin1Char(' ') +
                      (reference->GetContact() ? reference->GetContact()->GetName() : QString());
    // A swap may change the order of the references inside the signal, which is of no interest
    // here.
    contacts.sort();
    return contacts;
  }

  cMessageAnswers answers;
  QTemporaryDir home;
  cEditorWindow* boardWindow = nullptr;
  cEditorWindow* schematicWindow = nullptr;
};

TEST_F(tDesignPairWithFk, NamedPartsTakeTheVariantAndTheBoardsPadsFollowThePins)
{
  const QString board = boardWindow->GetDrawing()->WriteString();
  const QString schematic = schematicWindow->GetDrawing()->WriteString();
  const QStringList signalNames = {QStringLiteral("VCC"), QStringLiteral("GND"), QStringLiteral("SIG")};
  std::map<QString, QStringList> before;
  // Recorded before the change, because the expected lists below are worked out from these.
  for (const QString& name : signalNames)
    before[name] = Contacts(name.toLatin1().constData());
  TypeCommandLine(schematicWindow, QStringLiteral("CHANGE PACKAGE 'FK' R1 R2;"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  oBoard* brd = boardWindow->GetDrawing()->GetBoard();
  for (const char* name : {"R1", "R2"}) {
    SCOPED_TRACE(name);
    const oPart* part = schematicWindow->GetDrawing()->GetSchematic()->FindPart(QLatin1String(name));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetDevice()->GetName(), QStringLiteral("FK"));
    const oElement* element = brd->FindElement(QLatin1String(name));
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->GetPackage(), nullptr);
    EXPECT_EQ(element->GetPackage()->GetName(), QStringLiteral("RFK"));
  }
  for (const QString& name : signalNames) {
    QStringList expected;
    for (QString contact : before[name]) {
      // The blank in "R1 " keeps longer names such as R10 out. Pin 1 sits on pad 1 before and on
      // pad B after, so "R1 1" becomes "R1 B" and "R1 2" becomes "R1 A". Other elements keep their
      // entries.
      if (contact.startsWith(QLatin1String("R1 ")) || contact.startsWith(QLatin1String("R2 ")))
        contact = contact.left(3) + (contact.endsWith(QLatin1Char('1')) ? QLatin1Char('B') : QLatin1Char('A'));
      expected << contact;
    }
    // Sorted again, since the new pad letters can change the order within the list.
    expected.sort();
    EXPECT_EQ(Contacts(name.toLatin1().constData()), expected) << name.toStdString();
  }
  // One step for each part named.
  schematicWindow->GetDrawWindow()->GetUndoHandler().Undo(false);
  // The second undo takes back the other of the two parts. Undoing in the schematic has to restore
  // the board as well, as the two comparisons below require.
  schematicWindow->GetDrawWindow()->GetUndoHandler().Undo(false);
  EXPECT_EQ(schematicWindow->GetDrawing()->WriteString(), schematic);
  EXPECT_EQ(boardWindow->GetDrawing()->WriteString(), board);
}

// The pair with R1's pads routed instead of the pair's own VCC wire (which runs over
// IC1's pads): a VCC stub to the left from pad 1, a SIG stub up to the right from pad 2,
// and a GND stub from R2 that R1 does not touch. Package FK puts pin 1 on the right and
// pin 2 on the left, 2 mm out: dragged along, the VCC stub would run across the SIG pad.
class tRoutedPairWithFk : public tDesignPairWithFk
{
protected:
  QByteArray PairBoardText() const override
  {
    // R1 is at (10 30) with its old pads at x 9.05 and 10.95; FK puts them at 8 and 12. The new
    // VCC stub runs from 9.05 to 4 and so crosses x = 8, where the SIG pad will be. The
    // replacements do nothing if their text is not found; the test notices this when it counts the
    // wires.
    QByteArray text = CheckData("consist-base.brd");
    text.replace("<wire x1=\"9.05\" y1=\"30\" x2=\"30.635\" y2=\"27.4\" width=\"0.4064\" layer=\"1\"/>\n",
                 "<wire x1=\"9.05\" y1=\"30\" x2=\"4\" y2=\"30\" width=\"0.4064\" layer=\"1\"/>\n");
    text.replace("<contactref element=\"M2:R5\" pad=\"1\"/>\n",
                 "<contactref element=\"M2:R5\" pad=\"1\"/>\n"
                 "<wire x1=\"10.95\" y1=\"30\" x2=\"14\" y2=\"33\" width=\"0.254\" layer=\"1\"/>\n");
    text.replace("<contactref element=\"IC1\" pad=\"4\"/>\n",
                 "<contactref element=\"IC1\" pad=\"4\"/>\n"
                 "<wire x1=\"10.95\" y1=\"20\" x2=\"20\" y2=\"20\" width=\"0.254\" layer=\"1\"/>\n");
    return text;
  }

  // The findings of a check of the whole board by kind.
  std::map<int, int> Findings()
  {
    oDrawing& drawing = *boardWindow->GetDrawing();
    // The error list is one shared object, so it is emptied before the run and again afterwards. A
    // count then holds the findings of this run only.
    cDrcErrorHandler& list = cDrcErrorHandler::Instance();
    list.ClearErrors(true);
    // The four limits span the whole range of coordinates, so no part of the board is left out.
    cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
                INT32_MAX, INT32_MAX);
    run.Run();
    std::map<int, int> found;
    for (int i = 0; i < list.GetErrorCount(false); ++i)
      ++found[list.GetError(i)->GetKind()];
    list.ClearErrors(true);
    // Leaves the list with the widest area again for whatever uses it next.
    list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    return found;
  }

  // "x1 y1 x2 y2" of every wire of the signal, airwires or copper ones, sorted.
  QStringList Wires(const char* signalName, bool airwires) const
  {
    // The signal must exist on the board. Coordinates are stored with 320000 units to the
    // millimetre, so 2896000 is written as "9.05", and whole values come out without decimals, as
    // "12".
    QStringList wires;
    const oSignal* signal = boardWindow->GetDrawing()->GetBoard()->FindSignal(QLatin1String(signalName));
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (const oWire* wire = child->ToWire(); wire && wire->IsAirWire() == airwires)
        wires << QStringLiteral("%1 %2 %3 %4")
                     .arg(wire->x1 / 320000.0)
                     .arg(wire->y1 / 320000.0)
                     .arg(wire->x2 / 320000.0)
                     .arg(wire->y2 / 320000.0);
    wires.sort();
    return wires;
  }
};

// PACKAGE in the schematic gives R1 the package FK: the three wires that ended on R1's
// pads become airwires, the status line says how many, the ratsnest reaches the pads'
// new places, the GND stub stays, and the check finds no short or clearance where the
// board had none. One undo takes it all back.
TEST_F(tRoutedPairWithFk, APackageSwapRipsUpTheWiresAtThePadsThatMove)
{
  const QString board = boardWindow->GetDrawing()->WriteString();
  const QString schematic = schematicWindow->GetDrawing()->WriteString();
  const QStringList ground = Wires("GND", false);
  // These three counts show that the stubs were really put into the board's text and belong to the
  // signals meant.
  ASSERT_EQ(ground.size(), 1);
  ASSERT_EQ(Wires("VCC", false).size(), 1);
  ASSERT_EQ(Wires("SIG", false).size(), 1);
  std::map<int, int> findings = Findings();
  ASSERT_EQ(findings.count(19), 0u) << "no overlap before";
  // The board may have clearance findings of its own, so the number before the swap is kept and
  // compared later, rather than asking for none.
  const int clearances = findings.count(5) ? findings.at(5) : 0;
  // Created before the command, so that the texts shown while it runs are collected.
  cStatusTexts status;
  TypeCommandLine(schematicWindow, QStringLiteral("PACKAGE 'FK' R1;"));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  const oElement* element = boardWindow->GetDrawing()->GetBoard()->FindElement(QStringLiteral("R1"));
  ASSERT_NE(element, nullptr);
  ASSERT_EQ(element->GetPackage()->GetName(), QStringLiteral("RFK"));
  // The two wires are the VCC stub at pad 1 and the SIG stub at pad 2. Both had their end on a pad
  // that moved.
  EXPECT_TRUE(status.texts.contains(QStringLiteral("R1: 2 wires ended on pads that changed and are airwires now")))
      << status.texts.join('|').toStdString();
  EXPECT_EQ(Wires("VCC", false), QStringList());
  EXPECT_EQ(Wires("SIG", false), QStringList());
  EXPECT_EQ(Wires("GND", false), ground) << "a route that touches no changed pad stays";
  // Pin 1 (VCC) is on pad B at (12 30) now, pin 2 (SIG) on pad A at (8 30).
  EXPECT_TRUE(Wires("VCC", true).join('|').contains(QStringLiteral("12 30"))) << Wires("VCC", true).join('|').toStdString();
  // The pad may be at either end of the airwire and the far end is not fixed here, so the text is
  // searched for the pad's position. R1 at x = 10 with pad A 2 mm to the left gives 8.
  EXPECT_TRUE(Wires("SIG", true).join('|').contains(QStringLiteral("8 30"))) << Wires("SIG", true).join('|').toStdString();
  // The second run over the changed board. Had the VCC stub been kept, it would lie across the SIG
  // pad and show up here.
  findings = Findings();
  EXPECT_EQ(findings.count(19), 0u) << "no short";
  EXPECT_EQ(findings.count(5) ? findings.at(5) : 0, clearances);
  // One undo in the schematic has to bring back the part, the element on the board and the
  // ripped-up wires together.
  schematicWindow->GetDrawWindow()->GetUndoHandler().Undo(false);
  EXPECT_EQ(schematicWindow->GetDrawing()->WriteString(), schematic);
  EXPECT_EQ(boardWindow->GetDrawing()->WriteString(), board);
}

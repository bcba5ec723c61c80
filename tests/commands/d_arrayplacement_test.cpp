// What PADARRAY, SMDARRAY and PINARRAY do alike, each table run for every command: the
// array left as the group, Delete existing, the refusals that change nothing, the
// drawings the commands refuse, the side letters, and the dialog with its looks, Ok and
// Apply, the group it hands to the cursor for placing, Escape while it is carried and
// the single contact command that follows.
#include "array_windows.h"
#include "commands/scriptreader.h"
#include "dialog_driver.h"
#include "kelvorc.h"
#include "model/o_list.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ArrayPlacementTest {

using namespace ContactArrayTest;

// The footprint's grid step, and the symbol's pitch.
constexpr int32_t Step = 406400;
// Symbol contacts are listed in multiples of this pitch, so a click at 3 * Pitch puts a pin at 3.
// Footprint contacts are listed in millimetres, where one Step is 1.27 and a click at 5 * Step
// gives 6.35.
constexpr int32_t Pitch = 812800;

// Returns the base type so that a table row can name either this or Symbol as its tOpen and the
// loops need not know which window they drive.
std::unique_ptr<tContactArrayWindow> Footprint()
{
  return std::make_unique<tFootprintWindow>();
}

std::unique_ptr<tContactArrayWindow> Symbol()
{
  return std::make_unique<tSymbolWindow>();
}

// Types the lines that a case starts from, ending the command they leave when asked.
void Prepare(tContactArrayWindow& w, const QStringList& lines, bool endCommand)
{
  // Order matters: a LAYER line decides where the LINE or TEXT typed after it goes.
  for (const QString& line : lines)
    w.Type(line);
  // The symbol cases that place a pin or line first ask for this; the footprint cases go straight
  // on to the array command.
  if (endCommand)
    w.window().EndCommand(true);
}

template <class T>
T* Child(QWidget* dialog, const char* name)
{
  // The control must match both type and object name. EXPECT is used because gtest's ASSERT macros
  // cannot return from a function that yields a value; the streamed name tells which control was
  // not found.
  T* child = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Fills the pad or SMD dialog's fields as a user would and presses one of its buttons.
void FillPadsAndPress(QWidget* dialog, const QString& name, int side, const QString& count, const QString& dx,
                      const QString& dy, const char* button)
{
  Child<QLineEdit>(dialog, "name")->setText(name);
  // The side is a row of the list, not the mask that ParseSides returns. The tests use row 0 for a
  // column, and rows 3 and 4 for a row of contacts spaced by dX.
  Child<QListWidget>(dialog, "sidesList")->item(side)->setSelected(true);
  Child<QLineEdit>(dialog, "numPads")->setText(count);
  Child<QLineEdit>(dialog, "padDx")->setText(dx);
  Child<QLineEdit>(dialog, "padDy")->setText(dy);
  // The press has to come last, since click() runs the button's handler at once with whatever the
  // fields hold at that moment.
  Child<QPushButton>(dialog, button)->click();
}

// Fills the pin dialog's fields as a user would and presses one of its buttons.
void FillPinsAndPress(QWidget* dialog, const QString& name, const char* side, const QString& count, const char* button)
{
  Child<QLineEdit>(dialog, "name")->setText(name);
  // The side is the object name of a check box. There are no spacing fields to fill, as pins stand
  // one pitch apart. Boxes ticked by the caller beforehand keep their state.
  Child<QCheckBox>(dialog, side)->setChecked(true);
  Child<QLineEdit>(dialog, "numPins")->setText(count);
  Child<QPushButton>(dialog, button)->click();
}

// What a fresh pad or SMD dialog shows.
QString PadDefaults(QWidget* dialog)
{
  const QListWidget* sides = Child<QListWidget>(dialog, "sidesList");
  // The four texts go in through one arg call, which replaces them in a single pass, so a percent
  // sign in a field could not be taken for a later marker. The last number counts the selected
  // sides without saying which; a fresh dialog gives '' 1 0 mm sides 0.
  return QStringLiteral("'%1' %2 %3 %4 sides %5")
    .arg(Child<QLineEdit>(dialog, "name")->text(), Child<QLineEdit>(dialog, "numPads")->text(),
         Child<QLineEdit>(dialog, "startIndex")->text(), Child<QComboBox>(dialog, "units")->currentText())
    .arg(sides->selectedItems().size());
}

// What a fresh pin dialog shows.
QString PinDefaults(QWidget* dialog)
{
  QString text = QStringLiteral("'%1' %2 %3")
                   .arg(Child<QLineEdit>(dialog, "name")->text(), Child<QLineEdit>(dialog, "numPins")->text(),
                        Child<QLineEdit>(dialog, "startIndex")->text());
  // The order of the boxes is the order of the digits: four sides, delete, outline, name label,
  // value label.
  for (const char* box : {"checkBoxL", "checkBoxR", "checkBoxT", "checkBoxB", "deleteObjsCheckbox", "genRectCheckbox",
                          "includeNameCheckbox", "includeValueCheckbox"})
    text += Child<QCheckBox>(dialog, box)->isChecked() ? QStringLiteral(" 1") : QStringLiteral(" 0");
  return text;
}

// An empty name, one pin and start index 0, followed by eight unticked boxes.
const QString FreshPinDialog = QStringLiteral("'' 1 0 0 0 0 0 0 0 0 0");

using tOpen = std::function<std::unique_ptr<tContactArrayWindow>()>;
using tDialogAction = std::function<void(QWidget*)>;

// A control of a dialog and the start of its tip, or the whole tip.
struct tTip {
  const char* control;
  const char* tip;
  bool whole;
};

// The last four words switch the outline, the name label, the value label and Delete existing, in
// that order. ON ON OFF OFF therefore draws four wires and one label around two contacts, seven
// objects in all, and keeps the line drawn beforehand.
TEST(ContactArrayCommand, TheArrayIsLeftAsTheGroup)
{
  const struct {
    const char* name;
    tOpen open;
    const char* setUp;
    const char* line;
  } cases[] = {
    {"smds", Footprint, "LINE 0.1 (20 20) (30 20);", "SMDARRAY L p 1 2 0 1.27 mm ON ON OFF OFF"},
    {"pins", Symbol, "LAYER 94; LINE (2 2) (3 2);", "PINARRAY L p 1 2 ON ON OFF OFF"},
  };
  for (const auto& c : cases) {
    const auto w = c.open();
    w->Type(QString::fromLatin1(c.setUp));
    w->Type(QString::fromLatin1(c.line));
    // The group must exist, but the members are counted by their selection flag, since that is
    // what marks an object as part of it.
    ASSERT_NE(w->drawing()->GetGroup(), nullptr) << c.name;
    QStringList grouped;
    for (cObjectListIterator it(const_cast<cObjectList&>(w->Edited()->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (child->HasFlags(ofSelected))
        grouped << child->GetTypeName() + QLatin1Char(' ') + child->GetName();
    // The two contacts, the outline's four lines and the name label; not the old line.
    EXPECT_EQ(grouped.size(), 7) << c.name << ": " << grouped.join(QLatin1Char('|')).toStdString();
    // The entries start with the type name, so this filter counts wires. The line from the set-up
    // would make it five if it were selected too.
    EXPECT_EQ(grouped.filter(QStringLiteral("Wire")).size(), 4) << c.name;
  }
}

// The old P1 has the name of the first new contact. Only because the deletion comes before the
// names are compared does the line pass instead of being refused as in RefusalsChangeNothing. The
// text 'keep' shows that ordinary texts survive, while the >Name label goes.
TEST(ContactArrayCommand, DeleteExistingClearsContactsLinesAndLabelsFirst)
{
  const struct {
    const char* name;
    tOpen open;
    QStringList setUp;
    bool endCommand;
    const char* line;
    QStringList contacts;
    QStringList drawn;
  } cases[] = {
    {"pads", Footprint,
     {"PAD 'P1' (0 0);", "SMD 'S' (5 5);", "LINE 0.1 (20 20) (30 20);", "LAYER 25; TEXT '>Name' (20 30);",
      "TEXT 'keep' (20 40);"},
     false, "PADARRAY L p 1 2 0 1.27 mm OFF OFF OFF ON", {"pad P1 (0 0)", "pad P2 (0 -1.27)"}, {"25: (20 40) keep"}},
    {"pins", Symbol,
     {"PIN 'P1' (0 0);", "LAYER 94; LINE (2 2) (3 2);", "LAYER 95; TEXT '>Name' (2 3);", "TEXT 'keep' (2 4);"}, true,
     "PINARRAY L p 1 2 OFF OFF OFF ON", {"P1 (-2 -1) R0 middle", "P2 (-2 -2) R0 middle"}, {"95: (20 40) keep"}},
  };
  for (const auto& c : cases) {
    const auto w = c.open();
    Prepare(*w, c.setUp, c.endCommand);
    // Two steps are expected because the deletion is recorded apart from the array. The checks
    // below need the array in the drawing, so the helper has to leave the line's result in place
    // after its undo.
    RunAndUndo(*w, {QString::fromLatin1(c.line)}, 2, c.name);
    EXPECT_EQ(w->Contacts(), c.contacts) << c.name;
    EXPECT_EQ(w->Drawn(), c.drawn) << c.name;
  }
}

// Word errors are gathered into one message, one line per wrong word in word order. Values that
// parse but do not fit, such as a start of -1, get a message of their own. Side LT is refused for
// pads although ParseSides can read it, because pads take only the listed combinations; pins take
// any.
TEST(ContactArrayCommand, RefusalsChangeNothing)
{
  // A name clash depends on the names really made: start 3 with count 2 gives P3 and P4, so an
  // existing P2 does not matter, whereas start 1 gives P1 and P2 and is refused.
  const struct {
    const char* name;
    tOpen open;
    const char* setUp;
    // The set-up ends the command it leaves.
    bool endCommand;
    // The range check also covers the outline's corner, even with the outline OFF. For 1000 pins
    // on the left that corner lies 3 pitches right and 1001 down, which at 0.1 inch is (0.3
    // -100.1). For 2000000000 pins the corner is about 8.1e14 internal units away, so it must be
    // worked out in more than 32 bits or it could wrap back into range.
    const char* line;
    // Empty for a line that is not refused.
    QStringList messages;
  } cases[] = {
    {"a pad name taken", Footprint, "PAD 'P1' (10 10);", false, "PADARRAY L p 1 2 0 1 mm OFF OFF OFF OFF",
     {"Some pads already exist with the same name.  Delete these pads first or use the Delete Existing objects "
      "option."}},
    {"the pad word errors come together", Footprint, nullptr, false, "PADARRAY X p 1 4 1 1 mm YES ON ON ON",
     {"Sides must be one of: L, R, LR, T, B, or TB\nDrawrect must be ON or OFF\n"}},
    {"every pad word wrong", Footprint, nullptr, false, "PADARRAY LT p a b c d mm 1 2 3 4",
     {"Sides must be one of: L, R, LR, T, B, or TB\nStart index must be an integer\nNumber of pads must be an "
      "integer\nDX and DY must be numeric values\nDrawrect must be ON or OFF\nIncludename must be ON or OFF\n"
      "Includevalue must be ON or OFF\nDeletepads must be ON or OFF\n"}},
    {"a negative pad start", Footprint, nullptr, false, "PADARRAY L p -1 4 0 1 mm OFF OFF OFF OFF",
     {"Start index must be an integer >= 0"}},
    {"no pads", Footprint, nullptr, false, "PADARRAY L p 1 0 0 1 mm OFF OFF OFF OFF",
     {"Number of pads must be an integer >= 1"}},
    {"a column without dY", Footprint, nullptr, false, "PADARRAY L p 1 2 1 0 mm OFF OFF OFF OFF",
     {"Y-direction increment dY has to be a valid numeric value for this selection (example:  1.0)"}},
    {"a row without dX", Footprint, nullptr, false, "PADARRAY B p 1 2 0 1 mm OFF OFF OFF OFF",
     {"X-direction increment dX has to be a valid numeric value for this selection (example:  1.0)"}},
    {"two columns need both steps", Footprint, nullptr, false, "PADARRAY LR p 1 4 0 1 mm OFF OFF OFF OFF",
     {"Both X and Y-direction increment (dX, dY) have to be non-zero for this selection"}},
    {"no steps at all", Footprint, nullptr, false, "PADARRAY L p 1 2 0 0 mm OFF OFF OFF OFF",
     {"X and Y-direction increment (dX, dY) cannot both be zero"}},
    {"a twelfth word", Footprint, nullptr, false, "PADARRAY L p 1 2 0 1 mm OFF OFF OFF OFF extra",
     {"Invalid option: extra"}},
    {"a spacing beyond what a drawing holds", Footprint, nullptr, false, "PADARRAY L p 1 3 0 1000 inch OFF OFF OFF OFF",
     {"Coordinates (0 -25400) are out of range!\n\nMaximum allowed range is +/-2000 mm"}},
    {"a pin name taken", Symbol, "PIN 'P2' (1 1);", true, "PINARRAY L p 1 2 OFF OFF OFF OFF",
     {"Some pins already exist with the same name.  Delete these pins first or use the Delete Existing objects "
      "option."}},
    {"names are compared as they are made", Symbol, "PIN 'P2' (1 1);", true, "PINARRAY L p 3 2 OFF OFF OFF OFF", {}},
    {"the pin word errors come together", Symbol, nullptr, false, "PINARRAY X N 1 4 YES ON ON ON",
     {"Sides must be one of: L, R, T, B, or any combination of those\nDrawrect must be ON or OFF\n"}},
    {"every pin word wrong", Symbol, nullptr, false, "PINARRAY Q p a b c d e f",
     {"Sides must be one of: L, R, T, B, or any combination of those\nStart index must be an integer\nNumber of "
      "pins must be an integer\nDrawrect must be ON or OFF\nIncludename must be ON or OFF\nIncludevalue must be ON or "
      "OFF\nDeletepins must be ON or OFF\n"}},
    {"a negative pin start", Symbol, nullptr, false, "PINARRAY L p -1 4 OFF OFF OFF OFF",
     {"Start index must be an integer >= 0"}},
    {"no pins", Symbol, nullptr, false, "PINARRAY L p 1 0 OFF OFF OFF OFF", {"Number of pins must be an integer >= 1"}},
    {"a ninth word", Symbol, nullptr, false, "PINARRAY L p 1 2 OFF OFF OFF OFF extra", {"Invalid option: extra"}},
    {"a column longer than a drawing holds", Symbol, nullptr, false, "PINARRAY L p 1 1000 OFF OFF OFF OFF",
     {"Coordinates (0.3 -100.1) are out of range!\n\nMaximum allowed range is +/-78.74015748 inch"}},
    {"a count far beyond it is refused just as well", Symbol, nullptr, false,
     "PINARRAY TB p 1 2000000000 OFF OFF OFF OFF",
     {"Coordinates (100000000.3 -100000000.3) are out of range!\n\nMaximum allowed range is +/-78.74015748 inch"}},
  };
  for (const auto& c : cases) {
    const auto w = c.open();
    // A null set-up becomes an empty list, as QString would otherwise hand an empty line to the
    // command input.
    Prepare(*w, c.setUp ? QStringList(QString::fromLatin1(c.setUp)) : QStringList(), c.endCommand);
    // Both baselines are taken after the set-up, so its own objects and steps do not count as
    // changes.
    const QString before = w->Xml();
    const int steps = w->undo().GetStepCount();
    w->Type(QString::fromLatin1(c.line));
    // The whole list is compared, so an accepted line must stay silent and a refused one must
    // report just once.
    EXPECT_EQ(w->messages(), c.messages) << c.name;
    if (!c.messages.isEmpty()) {
      EXPECT_EQ(w->Xml(), before) << c.name;
      EXPECT_EQ(w->undo().GetStepCount(), steps) << c.name;
    }
    // This holds for the accepted row too: an array given in full on the line is drawn where it
    // stands and is not hung on the cursor.
    EXPECT_EQ(w->ArrayCommand(), nullptr) << c.name;
  }
}

// Both the bare word, which would otherwise open the dialog, and the full line are tried, because
// the kind of drawing has to be checked ahead of either path.
TEST(ContactArrayCommand, OnlyItsKindOfDrawingTakesIt)
{
  const struct {
    eEditor editor;
    const char* line;
    const char* message;
  } cases[] = {
    {edSheet, "PADARRAY", "The Padarray command can only be used in a footprint!"},
    {edSheet, "SMDARRAY L p 1 2 0 1 mm OFF OFF OFF OFF", "The Smdarray command can only be used in a footprint!"},
    {edPackage, "PINARRAY", "The Pinarray command can only be used in a symbol!"},
    {edPackage, "PINARRAY L p 1 2 OFF OFF OFF OFF", "The Pinarray command can only be used in a symbol!"},
    {edBoard, "PINARRAY", "The Pinarray command can only be used in a symbol!"},
    {edBoard, "PINARRAY L p 1 2 OFF OFF OFF OFF", "The Pinarray command can only be used in a symbol!"},
    {edSheet, "PINARRAY", "The Pinarray command can only be used in a symbol!"},
    {edSheet, "PINARRAY L p 1 2 OFF OFF OFF OFF", "The Pinarray command can only be used in a symbol!"},
  };
  for (const auto& c : cases) {
    tDrawWindow w(c.editor);
    cModalDriver driver;
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(w.messages(), QStringList(QString::fromLatin1(c.message))) << EditorName(c.editor) << " " << c.line;
    // Nothing is queued on the driver, and a count of zero proves that the refusal came without a
    // dialog.
    EXPECT_EQ(driver.Handled(), 0) << EditorName(c.editor) << " " << c.line;
  }
}

// L is 1, R is 2, T is 4 and B is 8, and the letters are combined in any order and case. Other
// letters are skipped and repeats count once, so blob gives 8 + 1 = 9. A result of 0 means that no
// side was named.
TEST(ContactArrayLayout, SidesAreTheLettersOfTheWord)
{
  const struct {
    const char* name;
    // A plain function pointer fits because both parsers are static, which lets one table run
    // against the two of them without building a dialog.
    int (*parse)(const QString&);
  } dialogs[] = {
    {"pads", cCmdPadArrayDialog::ParseSides},
    {"pins", cCmdPinArrayDialog::ParseSides},
  };
  const struct {
    const char* word;
    int mask;
  } cases[] = {{"L", 1},     {"r", 2},     {"lr", 3},   {"RL", 3}, {"T", 4}, {"b", 8},
               {"TB", 12},   {"LT", 5},    {"LRTB", 15}, {"blob", 9}, {"X", 0}, {"", 0}};
  for (const auto& d : dialogs)
    for (const auto& c : cases)
      EXPECT_EQ(d.parse(QString::fromLatin1(c.word)), c.mask) << d.name << " " << c.word;
}

using tMakeDialog = std::function<std::unique_ptr<cContactArrayDialog>(tContactArrayWindow&)>;

// A pad or SMD dialog as the command opens it without option words.
tMakeDialog PadDialog(int kind)
{
  // The kind is captured by value because the returned function is called long after PadDialog has
  // returned. Its result converts to the base dialog pointer that tMakeDialog promises.
  return [kind](tContactArrayWindow& w) {
    auto dialog = std::make_unique<cCmdPadArrayDialog>(&w.window(), nullptr, kind);
    dialog->UnitFromGrid();
    dialog->LoadControls();
    return dialog;
  };
}

// The start of the pad and SMD dialog's focus chain from the name on.
const QStringList PadFocusOrder = {"name", "numPads", "startIndex", "deleteObjsCheckbox", "genRectCheckbox",
                                   "includeNameCheckbox", "includeValueCheckbox"};

// The dialogs are built directly instead of through a typed command, so no modal loop runs and
// their controls can be inspected after the screenshot.
TEST(ContactArrayDialog, LooksAsDesigned)
{
  const struct {
    const char* screenshot;
    tOpen open;
    tMakeDialog make;
    QSize size;
    // The title is what tells the pad dialog from the SMD one here, as both share a class, a size
    // and a focus order.
    const char* title;
    // The start of the focus chain from the name on.
    QStringList order;
    std::vector<tTip> tips;
  } cases[] = {
    {"padarray_dialog", Footprint, PadDialog(cmdPad), QSize(671, 395), "Place Pads", PadFocusOrder,
     {{"padDx", "Distance", false}}},
    {"smdarray_dialog", Footprint, PadDialog(cmdSmd), QSize(671, 395), "Place Smds", PadFocusOrder,
     {{"padDx", "Distance", false}}},
    {"pinarray_dialog", Symbol,
     [](tContactArrayWindow& w) {
       auto dialog = std::make_unique<cCmdPinArrayDialog>(&w.window(), nullptr);
       dialog->LoadControls();
       return dialog;
     },
     QSize(659, 360), "Place Pins",
     {"name", "numPins", "startIndex", "deleteObjsCheckbox", "genRectCheckbox", "includeNameCheckbox",
      "includeValueCheckbox", "btn_ok", "btn_cancel", "btn_apply"},
     {{"numPins", "Pin names will start with the base name followed by a\n", false},
      {"genRectCheckbox", "Draw a border around the pins in the Symbols layer", true}}},
  };
  for (const auto& c : cases) {
    const auto w = c.open();
    const std::unique_ptr<cContactArrayDialog> dialog = c.make(*w);
    const QImage picture = SaveScreenshot(dialog.get(), QString::fromLatin1(c.screenshot));
    EXPECT_EQ(picture.size(), c.size) << c.screenshot;
    EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(c.title)) << c.screenshot;
    const QLabel* diagram = dialog->findChild<QLabel*>(QStringLiteral("imgLabel"));
    ASSERT_NE(diagram, nullptr) << c.screenshot;
    // The null pointer is tested first, since a label without a picture has no pixmap to ask
    // whether it is empty.
    EXPECT_FALSE(diagram->pixmap() == nullptr || diagram->pixmap()->isNull())
      << c.screenshot << ": the diagram resource is missing";
    QStringList order;
    QWidget* widget = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
    // The focus chain is a ring, so the walk needs a limit. Ten widgets are just enough for the
    // pin row's full list of names.
    for (int i = 0; i < 10 && widget; ++i, widget = widget->nextInFocusChain())
      order << widget->objectName();
    // Only as many names as the row lists are compared; the pad rows stop after seven and leave
    // the rest of the chain open.
    EXPECT_EQ(order.mid(0, c.order.size()), c.order) << c.screenshot;
    for (const tTip& tip : c.tips) {
      const QWidget* control = dialog->findChild<QWidget*>(QString::fromLatin1(tip.control));
      ASSERT_NE(control, nullptr) << c.screenshot << " " << tip.control;
      const QString expected = QString::fromLatin1(tip.tip);
      if (tip.whole)
        EXPECT_EQ(control->toolTip(), expected) << c.screenshot << " " << tip.control;
      else
        EXPECT_TRUE(control->toolTip().startsWith(expected)) << c.screenshot << " " << tip.control;
    }
  }
}

// The array is drawn first near the origin and then carried, so there are two sets of positions.
// The click is where the first contact lands and the rest keep their offsets: P0 goes from (-2 -1)
// to (3 2), a shift of 5 and 3, which takes P1 from (-2 -2) to (3 1).
TEST(ContactArrayDialog, OkDrawsTheArrayAndHangsItOnTheCursor)
{
  const struct {
    const char* name;
    tOpen open;
    // Words before the end of the line are not used by the dialog.
    const char* line;
    const char* title;
    std::function<QString(QWidget*)> defaults;
    QString fresh;
    tDialogAction fill;
    // The contacts while the group still hangs on the cursor, before the click.
    QStringList made;
    int32_t clickX;
    int32_t clickY;
    QStringList placed;
    // The wires and texts after placing; null to leave them unchecked.
    std::function<QStringList()> drawn;
  } cases[] = {
    {"pads", Footprint, "PADARRAY", "Place Pads", PadDefaults, QStringLiteral("'' 1 0 mm sides 0"),
     [](QWidget* dialog) {
       FillPadsAndPress(dialog, QStringLiteral("p"), 0, QStringLiteral("3"), QStringLiteral("0"),
                        QStringLiteral("2.54"), "btn_ok");
     },
     {"pad P0 (0 0)", "pad P1 (0 -2.54)", "pad P2 (0 -5.08)"}, 5 * Step, 2 * Step,
     {"pad P0 (6.35 2.54)", "pad P1 (6.35 0)", "pad P2 (6.35 -2.54)"}, nullptr},
    {"pins", Symbol, "PINARRAY R x 5", "Place Pins", PinDefaults, FreshPinDialog,
     [](QWidget* dialog) {
       Child<QCheckBox>(dialog, "genRectCheckbox")->setChecked(true);
       FillPinsAndPress(dialog, QStringLiteral("p"), "checkBoxL", QStringLiteral("3"), "btn_ok");
     },
     {"P0 (-2 -1) R0 middle", "P1 (-2 -2) R0 middle", "P2 (-2 -3) R0 middle"}, 3 * Pitch, 2 * Pitch,
     {"P0 (3 2) R0 middle", "P1 (3 1) R0 middle", "P2 (3 0) R0 middle"},
     [] {
       return QStringList{"94: (5 3) (8 3)", "94: (8 3) (8 -1)", "94: (8 -1) (5 -1)", "94: (5 -1) (5 3)"};
     }},
  };
  for (const auto& c : cases) {
    const auto w = c.open();
    cModalDriver driver;
    QString title, defaults, typedName, refusal;
    bool stayedOpen = false;
    // This runs inside Type, while the dialog is open, so the locals it captures by reference are
    // still alive and can be checked once Type returns.
    driver.Queue([&](QWidget* dialog) {
      title = dialog->windowTitle();
      defaults = c.defaults(dialog);
      QLineEdit* name = Child<QLineEdit>(dialog, "name");
      // Typed key by key and not set, so that the field's own handling of input applies: the space
      // is dropped and the letters become capitals. The fill step replaces this name later.
      TypeText(name, QStringLiteral("a b"));
      typedName = name->text();
      // No side chosen: the dialog says so and stays.
      cMessageAnswers answers;
      Child<QPushButton>(dialog, "btn_ok")->click();
      refusal = answers.Texts().join(QLatin1Char('|'));
      // Read before the fill step, whose button press closes the dialog.
      stayedOpen = dialog->isVisible();
      c.fill(dialog);
    });
    const QString before = w->Xml();
    const int steps = w->undo().GetStepCount();
    w->Type(QString::fromLatin1(c.line));
    EXPECT_EQ(driver.Handled(), 1) << c.name;
    EXPECT_EQ(title, QString::fromLatin1(c.title)) << c.name;
    EXPECT_EQ(defaults, c.fresh) << c.name;
    EXPECT_EQ(typedName, QStringLiteral("AB")) << c.name;
    EXPECT_EQ(refusal, QStringLiteral("You must choose the sides")) << c.name;
    EXPECT_TRUE(stayedOpen) << c.name;
    EXPECT_EQ(w->Contacts(), c.made) << c.name;
    // The state with the array drawn but not yet placed, which the first undo has to bring back.
    const QString drawn = w->Xml();
    // A new instance holds the group at the first contact, the settings put back already.
    ASSERT_NE(w->ArrayCommand(), nullptr) << c.name;
    EXPECT_TRUE(w->ArrayCommand()->IsCarryingGroup()) << c.name;
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.GroupDefault")), QStringLiteral("0")) << c.name;

    w->Click(c.clickX, c.clickY);
    EXPECT_EQ(w->Contacts(), c.placed) << c.name;
    if (c.drawn) {
      EXPECT_EQ(w->Drawn(), c.drawn()) << c.name;
    }
    EXPECT_EQ(w->ArrayCommand(), nullptr) << c.name << ": placed without Apply, the command is over";
    EXPECT_EQ(driver.Handled(), 1) << c.name;
    // Drawing the array and moving it into place are separate steps. Undoing one returns to the
    // unplaced array, undoing both to the start, and redoing both to the placed contacts.
    ASSERT_EQ(w->undo().GetStepCount(), steps + 2) << c.name;
    w->undo().Undo(false);
    EXPECT_EQ(w->Xml(), drawn) << c.name;
    w->undo().Undo(false);
    EXPECT_EQ(w->Xml(), before) << c.name;
    w->undo().Redo(false);
    w->undo().Redo(false);
    EXPECT_EQ(w->Contacts(), c.placed) << c.name;
  }
}

TEST(ContactArrayDialog, EscapeWhileCarriedTakesTheArrayBackButNotTheDeletion)
{
  const struct {
    const char* name;
    tOpen open;
    QStringList setUp;
    bool endCommand;
    const char* line;
    tDialogAction fill;
    QStringList made;
    // How many wires and texts the array drew; negative to leave them unchecked.
    int drawn;
  } cases[] = {
    {"smds", Footprint, {"SMD 'OLD' (10 10);", "LINE 0.1 (20 20) (30 20);"}, false, "SMDARRAY",
     [](QWidget* dialog) {
       Child<QCheckBox>(dialog, "deleteObjsCheckbox")->setChecked(true);
       Child<QCheckBox>(dialog, "genRectCheckbox")->setChecked(true);
       FillPadsAndPress(dialog, QStringLiteral("s"), 3, QStringLiteral("2"), QStringLiteral("1.27"),
                        QStringLiteral("0"), "btn_ok");
     },
     {"smd S0 (0 0) 1", "smd S1 (1.27 0) 1"}, -1},
    {"pins", Symbol, {"PIN 'OLD' (1 1);", "LAYER 94; LINE (2 2) (3 2);"}, true, "PINARRAY",
     [](QWidget* dialog) {
       for (const char* box : {"deleteObjsCheckbox", "genRectCheckbox", "includeNameCheckbox", "includeValueCheckbox"})
         Child<QCheckBox>(dialog, box)->setChecked(true);
       FillPinsAndPress(dialog, QStringLiteral("s"), "checkBoxT", QStringLiteral("2"), "btn_ok");
     },
     {"S0 (1 2) R270 middle", "S1 (2 2) R270 middle"}, 6},
  };
  for (const auto& c : cases) {
    const auto w = c.open();
    Prepare(*w, c.setUp, c.endCommand);
    // Holds the old contact and line, so it can only match again once the deletion has been
    // undone.
    const QString withOld = w->Xml();
    cModalDriver driver;
    driver.Queue(c.fill);
    w->Type(QString::fromLatin1(c.line));
    ASSERT_NE(w->ArrayCommand(), nullptr) << c.name;
    EXPECT_EQ(w->Contacts(), c.made) << c.name;
    if (c.drawn >= 0) {
      EXPECT_EQ(w->Drawn().size(), c.drawn) << c.name;
    }
    w->Escape();
    // Empty means that both the new contacts and the old one are gone: Escape removed the array
    // without reviving what had been deleted before it.
    EXPECT_TRUE(w->Contacts().isEmpty()) << c.name;
    EXPECT_TRUE(w->Drawn().isEmpty()) << c.name;
    EXPECT_EQ(w->ArrayCommand(), nullptr) << c.name;
    // The deletion is a step of its own, which stays until it is undone itself.
    w->undo().Undo(false);
    // A single undo reaches the old drawing, so Escape has left no step of the array on top of the
    // deletion.
    EXPECT_EQ(w->Xml(), withOld) << c.name;
  }
}

// The first dialog ticks the name label box and fills in a name, side and count. The second must
// show none of this, so each Apply starts from the defaults and not from the last entries.
TEST(ContactArrayDialog, ApplyOpensAFreshDialogAfterPlacing)
{
  const struct {
    const char* name;
    tOpen open;
    const char* line;
    tDialogAction fill;
    // What the second dialog shows.
    std::function<QString(QWidget*)> shown;
    QString fresh;
    int32_t clickX;
    int32_t clickY;
    QStringList placed;
  } cases[] = {
    {"pads", Footprint, "PADARRAY",
     [](QWidget* dialog) {
       Child<QCheckBox>(dialog, "includeNameCheckbox")->setChecked(true);
       FillPadsAndPress(dialog, QStringLiteral("a"), 4, QStringLiteral("2"), QStringLiteral("2.54"),
                        QStringLiteral("0"), "btn_apply");
     },
     [](QWidget* dialog) {
       // PadDefaults leaves out the label boxes, so the ticked one is added here; PinDefaults
       // already covers it.
       return PadDefaults(dialog) +
              QStringLiteral(" name %1").arg(Child<QCheckBox>(dialog, "includeNameCheckbox")->isChecked());
     },
     QStringLiteral("'' 1 0 mm sides 0 name 0"), 0, 2 * Step, {"pad A0 (0 2.54)", "pad A1 (2.54 2.54)"}},
    {"pins", Symbol, "PINARRAY",
     [](QWidget* dialog) {
       Child<QCheckBox>(dialog, "includeNameCheckbox")->setChecked(true);
       FillPinsAndPress(dialog, QStringLiteral("a"), "checkBoxB", QStringLiteral("2"), "btn_apply");
     },
     PinDefaults, FreshPinDialog, Pitch, 0, {"A0 (1 0) R90 middle", "A1 (2 0) R90 middle"}},
  };
  for (const auto& c : cases) {
    const auto w = c.open();
    cModalDriver driver;
    QString second;
    driver.Queue(c.fill);
    // The second dialog is cancelled to end the chain, as another Apply would go on to a further
    // array.
    driver.Queue([&](QWidget* dialog) {
      second = c.shown(dialog);
      Child<QPushButton>(dialog, "btn_cancel")->click();
    });
    w->Type(QString::fromLatin1(c.line));
    ASSERT_NE(w->ArrayCommand(), nullptr) << c.name;
    EXPECT_TRUE(w->ArrayCommand()->IsApplyMode()) << c.name;
    // Still one: the next dialog may not open while the group is on the cursor. Only the click
    // that places it brings the count to two.
    EXPECT_EQ(driver.Handled(), 1) << c.name;
    w->Click(c.clickX, c.clickY);
    EXPECT_EQ(driver.Handled(), 2) << c.name;
    EXPECT_EQ(second, c.fresh) << c.name;
    EXPECT_EQ(w->Contacts(), c.placed) << c.name;
    EXPECT_EQ(w->ArrayCommand(), nullptr) << c.name << ": the second dialog was cancelled";
  }
}

// The quoted word asks for the single contact command afterwards, whether the dialog is cancelled
// or the array placed. Without it no command remains. The pad and SMD arrays accept either of
// their two words, but PINARRAY answers only to 'BackToPin'.
TEST(ContactArrayDialog, TheContactCommandFollowsWhenAskedFor)
{
  const auto cancel = [](QWidget* dialog) { Child<QPushButton>(dialog, "btn_cancel")->click(); };
  const struct {
    const char* name;
    tOpen open;
    const char* line;
    tDialogAction act;
    // The contacts after a click at the origin; empty for a cancelled dialog.
    QStringList placed;
    // The code of the command active at the end, with 0 standing for none.
    int follower;
  } cases[] = {
    {"cancelled from the pad bar", Footprint, "PADARRAY 'BackToPad'", cancel, {}, cmdPad},
    // Either word returns to the array's own kind.
    {"cancelled with the other word", Footprint, "PADARRAY 'BackToSmd'", cancel, {}, cmdPad},
    {"cancelled from the smd bar", Footprint, "SMDARRAY 'BackToSmd'", cancel, {}, cmdSmd},
    {"cancelled pads when typed", Footprint, "PADARRAY", cancel, {}, 0},
    {"placed from the pad bar", Footprint, "PADARRAY 'BackToPad'",
     [](QWidget* dialog) {
       // One pad needs no spacing, so zero steps pass here, although a typed array of two pads
       // with both steps zero is refused.
       FillPadsAndPress(dialog, QStringLiteral("p"), 0, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                        "btn_ok");
     },
     {"pad P0 (0 0)"}, cmdPad},
    {"cancelled from the pin bar", Symbol, "PINARRAY 'BackToPin'", cancel, {}, cmdPin},
    {"cancelled pins when typed", Symbol, "PINARRAY", cancel, {}, 0},
    {"placed from the pin bar", Symbol, "PINARRAY 'BackToPin'",
     [](QWidget* dialog) { FillPinsAndPress(dialog, QStringLiteral("p"), "checkBoxL", QStringLiteral("1"), "btn_ok"); },
     {"P0 (0 0) R0 middle"}, cmdPin},
    {"other quoted words are ignored", Symbol, "PINARRAY 'BackToPad'", cancel, {}, 0},
  };
  for (const auto& c : cases) {
    const auto w = c.open();
    cModalDriver driver;
    driver.Queue(c.act);
    w->Type(QString::fromLatin1(c.line));
    EXPECT_EQ(driver.Handled(), 1) << c.name;
    // After a cancel there is nothing to place and the follower is already active; a click then
    // would go to that command instead.
    if (!c.placed.isEmpty()) {
      ASSERT_NE(w->ArrayCommand(), nullptr) << c.name;
      w->Click(0, 0);
      EXPECT_EQ(w->Contacts(), c.placed) << c.name;
    }
    // The command pointer is null when nothing follows, so it is tested before its code is read.
    EXPECT_EQ(w->command() ? w->command()->GetCode() : 0, c.follower) << c.name;
  }
}

// With no array drawn, the last undo step belongs to the set-up's line. Escape must not take that
// step back as if it were the array.
TEST(ContactArrayDialog, EscapeUndoesNothingWhenTheScriptAddedNothing)
{
  const struct {
    const char* name;
    tOpen open;
    const char* setUp;
    bool endCommand;
    int arrayCode;
  } cases[] = {
    {"pads", Footprint, "LINE 0.1 (20 20) (30 20);", false, cmdPadarray},
    {"pins", Symbol, "LAYER 94; LINE (2 2) (3 2);", true, cmdPinarray},
  };
  for (const auto& c : cases) {
    const auto w = c.open();
    Prepare(*w, {QString::fromLatin1(c.setUp)}, c.endCommand);
    const QString before = w->Xml();
    const int steps = w->undo().GetStepCount();
    cModalDriver driver;
    // Answers a dialog should one open during the test; whether it was used is not checked.
    driver.Queue([](QWidget* dialog) { Child<QPushButton>(dialog, "btn_cancel")->click(); });
    // The tail of a script whose contacts were all refused: there is no group to pick up.
    cCommandScriptBuilder script(w->drawing(), &w->window().GetQueue());
    script.AddCommand(c.arrayCode);
    script.AddPoint(0, 0, pmRightClick | cCommandScriptBuilder::TypedPoint);
    // Flush passes the built lines to the window's queue, and the command only starts when
    // ProcessEvents works through it.
    script.Flush();
    w->window().ProcessEvents();
    // The command must be running even though it carries nothing, or Escape would not reach the
    // code under test.
    ASSERT_NE(w->ArrayCommand(), nullptr) << c.name;
    EXPECT_FALSE(w->ArrayCommand()->IsCarryingGroup()) << c.name;
    w->Escape();
    EXPECT_EQ(w->Xml(), before) << c.name;
    EXPECT_EQ(w->undo().GetStepCount(), steps) << c.name;
    // The position is compared as well as the count, because an undone step that stays available
    // for redo would leave the count unchanged.
    EXPECT_EQ(w->undo().GetUndoPosition(), steps) << c.name;
  }
}

} // namespace ArrayPlacementTest

// PINARRAY in a symbol with a 0.1 inch grid: the eight words of the command line, the
// layout they give, the pins, outline and labels the generated script leaves behind
// and how they are undone, the refusals, the place search, and the dialog with the
// group it hands to the cursor for placing. Positions are given in grid steps.
#include "commands/d_label.h"
#include "commands/d_pinarray.h"
#include "dialog_driver.h"
#include "draw_window.h"
#include "geometry/nametable.h"
#include "kelvorc.h"
#include "model/o_pin.h"
#include "model/o_symbol.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "settings.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace PinArrayTest {

using namespace DrawCommandTest;


constexpr int32_t Pitch = 812800;

// A library window editing the symbol S in a 0.1 inch grid, typed in inches, with the
// group-default option stored off so that the window does not fall back to GROUP.
class tSymbolWindow : public tDrawWindow
{
public:
  tSymbolWindow() : tDrawWindow(edPackage)
  {
    PinNameTable().Reset(true);
    oLibrary* library = drawing()->GetLibrary();
    symbol = new oSymbol(library);
    symbol->SetName(QStringLiteral("S"));
    library->Insert(symbol);
    drawing()->SetCurrentObject(symbol);
    drawing()->GetGrid().Set(0.1, 1, unitInch, unitInch, 0.01, unitInch, unitInch);
    settings().GetGridSnap().Set(unitInch, unitInch, 0.1, unitInch, unitInch, 0.01);
    settings().SetMode(emSymbol);
    if (cSelectionFilter* filter = settings().GetSelectionFilter().data())
      filter->SetTypes(settings().GetDefaultSelectionTypes());
    // Names narrower than a pitch: the body is as small as the counts make it.
    SetTextSize(settings(), QStringLiteral("0.001"));
    settings().SetCurrentLayer(95);
    settings().wireBend = 1;
  }
  cCmdPinArray* array() { return dynamic_cast<cCmdPinArray*>(command()); }
  // The pins as "name (x y) rotation length", in grid steps.
  QStringList Pins()
  {
    QStringList list;
    for (auto it = QRegularExpression(QStringLiteral("<pin ([^>]*)/>")).globalMatch(Xml()); it.hasNext();) {
      const QString a = it.next().captured(1);
      const QString rot = Attribute(a, "rot");
      list << QStringLiteral("%1 (%2 %3) %4 %5")
                .arg(Attribute(a, "name"), Steps(a, "x"), Steps(a, "y"), rot.isEmpty() ? QStringLiteral("R0") : rot,
                     Attribute(a, "length"));
    }
    return list;
  }
  // The wires as "layer: (x1 y1) (x2 y2)" and the texts as "layer: (x y) text", in
  // grid steps.
  QStringList Drawn()
  {
    QStringList list;
    const QString xml = Xml();
    for (auto it = QRegularExpression(QStringLiteral("<wire ([^>]*)/>")).globalMatch(xml); it.hasNext();) {
      const QString a = it.next().captured(1);
      list << QStringLiteral("%1: (%2 %3) (%4 %5)")
                .arg(Attribute(a, "layer"), Steps(a, "x1"), Steps(a, "y1"), Steps(a, "x2"), Steps(a, "y2"));
    }
    for (auto it = QRegularExpression(QStringLiteral("<text ([^>]*)>([^<]*)</text>")).globalMatch(xml); it.hasNext();) {
      const auto match = it.next();
      const QString a = match.captured(1);
      list << QStringLiteral("%1: (%2 %3) %4").arg(Attribute(a, "layer"), Steps(a, "x"), Steps(a, "y"), match.captured(2));
    }
    return list;
  }
  static QString Attribute(const QString& attributes, const char* name)
  {
    const QRegularExpression pattern(QStringLiteral("(^| )%1=\"([^\"]*)\"").arg(QLatin1String(name)));
    return pattern.match(attributes).captured(2);
  }
  // A coordinate written in millimetres, in grid steps.
  static QString Steps(const QString& attributes, const char* name)
  {
    return QString::number(Attribute(attributes, name).toDouble() / 2.54, 'g', 6);
  }

  oSymbol* symbol = nullptr;
  cScopedSetting groupDefault{"Option.GroupDefault", "0"};
};

struct tArrayCase {
  const char* name;
  std::function<void(tSymbolWindow&)> setUp;
  const char* line;
  int steps;
  QStringList pins;
  // The wires and texts after the line; empty when there are none.
  QStringList drawn;
};

void PointPins(tSymbolWindow& w)
{
  w.settings().pinLength = plPoint;
}

void ShortPins(tSymbolWindow& w)
{
  w.settings().pinLength = plShort;
}


TEST(PinArrayCommand, EightWordsDrawTheArrayInOneUndoStep)
{
  const tArrayCase cases[] = {
    {"left down and right up round a square body", nullptr, "PINARRAY LR P 1 5 ON OFF OFF OFF", 1,
     {"P1 (-2 -2) R0 middle", "P2 (-2 -3) R0 middle", "P3 (-2 -4) R0 middle", "P4 (8 -4) R180 middle", "P5 (8 -3) R180 middle"},
     {"94: (0 0) (6 0)", "94: (6 0) (6 -6)", "94: (6 -6) (0 -6)", "94: (0 -6) (0 0)"}},
    {"four sides take one pin on the left", nullptr, "PINARRAY LRTB P 1 1 OFF OFF OFF OFF", 1, {"P1 (-2 -2) R0 middle"}, {}},
    {"four sides run counter-clockwise", nullptr, "PINARRAY lrtb q 0 8 off off off off", 1,
     {"Q0 (-2 -2) R0 middle", "Q1 (-2 -3) R0 middle", "Q2 (2 -7) R90 middle", "Q3 (3 -7) R90 middle", "Q4 (7 -3) R180 middle", "Q5 (7 -2) R180 middle",
      "Q6 (3 2) R270 middle", "Q7 (2 2) R270 middle"},
     {}},
    {"the last side gets what is left", nullptr, "PINARRAY LTB x 7 5 OFF OFF OFF OFF", 1,
     {"X7 (-2 -2) R0 middle", "X8 (-2 -3) R0 middle", "X9 (2 -7) R90 middle", "X10 (3 -7) R90 middle", "X11 (3 2) R270 middle"}, {}},
    {"a right column", nullptr, "PINARRAY R a 0 2 OFF OFF OFF OFF", 1, {"A0 (5 -1) R180 middle", "A1 (5 -2) R180 middle"}, {}},
    {"a top row", nullptr, "PINARRAY T a 0 2 OFF OFF OFF OFF", 1, {"A0 (1 2) R270 middle", "A1 (2 2) R270 middle"}, {}},
    {"a bottom row", nullptr, "PINARRAY B a 0 2 OFF OFF OFF OFF", 1, {"A0 (1 -5) R90 middle", "A1 (2 -5) R90 middle"}, {}},
    {"other letters of the sides word are ignored", nullptr, "PINARRAY xLy a 0 1 OFF OFF OFF OFF", 1,
     {"A0 (-2 -1) R0 middle"}, {}},
    {"point pins: the border half a pitch inside them", PointPins, "PINARRAY L P 1 3 ON ON ON OFF", 1,
     {"P1 (0 -1) R0 point", "P2 (0 -2) R0 point", "P3 (0 -3) R0 point"},
     {"94: (0.5 -0.5) (2.5 -0.5)", "94: (2.5 -0.5) (2.5 -3.5)", "94: (2.5 -3.5) (0.5 -3.5)",
      "94: (0.5 -3.5) (0.5 -0.5)", "95: (0 0.1) &gt;NAME", "96: (0 -5) &gt;VALUE"}},
    {"short pins: the border through their inner ends", ShortPins, "PINARRAY L P 1 3 ON ON ON OFF", 1,
     {"P1 (-1 -1) R0 short", "P2 (-1 -2) R0 short", "P3 (-1 -3) R0 short"},
     {"94: (0 0) (3 0)", "94: (3 0) (3 -4)", "94: (3 -4) (0 -4)", "94: (0 -4) (0 0)", "95: (0 0.1) &gt;NAME",
      "96: (0 -5) &gt;VALUE"}},
    {"long pins", [](tSymbolWindow& w) { w.settings().pinLength = plLong; }, "PINARRAY L P 1 1 OFF OFF OFF OFF", 1,
     {"P1 (-3 -1) R0 "}, {}},
    {"an existing pin shifts the array one pitch right",
     [](tSymbolWindow& w) { w.Type(QStringLiteral("PIN 'X' (-0.2 -0.1);")); }, "PINARRAY L p 1 2 OFF OFF OFF OFF", 1,
     {"X (-2 -1) R0 middle", "P1 (-1 -1) R0 middle", "P2 (-1 -2) R0 middle"}, {}},
    {"a pin elsewhere on the column's line does not block it",
     [](tSymbolWindow& w) { w.Type(QStringLiteral("PIN 'X' (-0.2 -0.5);")); }, "PINARRAY L p 1 2 OFF OFF OFF OFF", 1,
     {"X (-2 -5) R0 middle", "P1 (-2 -1) R0 middle", "P2 (-2 -2) R0 middle"}, {}},
    {"a name label present in any case gets no second",
     [](tSymbolWindow& w) { w.Type(QStringLiteral("LAYER 95; TEXT '>name' (2 2);")); },
     "PINARRAY L P 1 1 OFF ON ON OFF", 1, {"P1 (-2 -1) R0 middle"}, {"95: (20 20) &gt;name", "96: (0 -3) &gt;VALUE"}},
  };
  for (const tArrayCase& c : cases) {
    tSymbolWindow w;
    if (c.setUp)
      c.setUp(w);
    const int layer = w.settings().GetCurrentLayer();
    const int bend = w.settings().wireBend;
    const int align = w.settings().textAlign = 7;
    RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.name);
    EXPECT_TRUE(w.messages().isEmpty()) << c.name << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.Pins(), c.pins) << c.name;
    EXPECT_EQ(w.Drawn(), c.drawn) << c.name;
    // No placing step: the command is over and the settings are as they were.
    EXPECT_EQ(w.array(), nullptr) << c.name;
    EXPECT_EQ(w.settings().GetCurrentLayer(), layer) << c.name;
    EXPECT_EQ(w.settings().wireBend, bend) << c.name;
    EXPECT_EQ(w.settings().textAlign, align) << c.name;
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.GroupDefault")), QStringLiteral("0")) << c.name;
  }
}

TEST(PinArrayCommand, TheArrayIsLeftAsTheGroup)
{
  tSymbolWindow w;
  w.Type(QStringLiteral("LAYER 94; LINE (2 2) (3 2);"));
  w.Type(QStringLiteral("PINARRAY L p 1 2 ON ON OFF OFF"));
  ASSERT_NE(w.drawing()->GetGroup(), nullptr);
  QStringList grouped;
  for (cObjectListIterator it(const_cast<cObjectList&>(w.symbol->GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->HasFlags(ofSelected))
      grouped << child->GetTypeName();
  // The two pins, the outline's four lines and the name label; not the old line.
  EXPECT_EQ(grouped.size(), 7) << grouped.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(grouped.filter(QStringLiteral("Wire")).size(), 4);
}

TEST(PinArrayCommand, DeleteExistingClearsPinsLinesAndLabelsFirst)
{
  tSymbolWindow w;
  w.Type(QStringLiteral("PIN 'P1' (0 0);"));
  w.Type(QStringLiteral("LAYER 94; LINE (2 2) (3 2);"));
  w.Type(QStringLiteral("LAYER 95; TEXT '>Name' (2 3);"));
  w.Type(QStringLiteral("TEXT 'keep' (2 4);"));
  w.window().EndCommand(true);
  RunAndUndo(w, {QStringLiteral("PINARRAY L p 1 2 OFF OFF OFF ON")}, 2, "delete existing");
  EXPECT_EQ(w.Pins(), QStringList({"P1 (-2 -1) R0 middle", "P2 (-2 -2) R0 middle"}));
  EXPECT_EQ(w.Drawn(), QStringList({"95: (20 40) keep"}));
}

TEST(PinArrayCommand, RefusalsChangeNothing)
{
  const struct {
    const char* name;
    const char* setUp;
    const char* line;
    QStringList messages;
  } cases[] = {
    {"a name taken", "PIN 'P2' (1 1);", "PINARRAY L p 1 2 OFF OFF OFF OFF",
     {"Some pins already exist with the same name.  Delete these pins first or use the Delete Existing objects "
      "option."}},
    {"names are compared as they are made", "PIN 'P2' (1 1);", "PINARRAY L p 3 2 OFF OFF OFF OFF", {}},
    {"the word errors come together", nullptr, "PINARRAY X N 1 4 YES ON ON ON",
     {"Sides must be one of: L, R, T, B, or any combination of those\nDrawrect must be ON or OFF\n"}},
    {"every word wrong", nullptr, "PINARRAY Q p a b c d e f",
     {"Sides must be one of: L, R, T, B, or any combination of those\nStart index must be an integer\nNumber of "
      "pins must be an integer\nDrawrect must be ON or OFF\nIncludename must be ON or OFF\nIncludevalue must be ON or "
      "OFF\nDeletepins must be ON or OFF\n"}},
    {"a negative start", nullptr, "PINARRAY L p -1 4 OFF OFF OFF OFF", {"Start index must be an integer >= 0"}},
    {"no pins", nullptr, "PINARRAY L p 1 0 OFF OFF OFF OFF", {"Number of pins must be an integer >= 1"}},
    {"a ninth word", nullptr, "PINARRAY L p 1 2 OFF OFF OFF OFF extra", {"Invalid option: extra"}},
    {"a column longer than a drawing holds", nullptr, "PINARRAY L p 1 1000 OFF OFF OFF OFF",
     {"Coordinates (0.3 -100.1) are out of range!\n\nMaximum allowed range is +/-78.74015748 inch"}},
    {"a count far beyond it is refused just as well", nullptr, "PINARRAY TB p 1 2000000000 OFF OFF OFF OFF",
     {"Coordinates (100000000.3 -100000000.3) are out of range!\n\nMaximum allowed range is +/-78.74015748 inch"}},
  };
  for (const auto& c : cases) {
    tSymbolWindow w;
    if (c.setUp) {
      w.Type(QString::fromLatin1(c.setUp));
      w.window().EndCommand(true);
    }
    const QString before = w.Xml();
    const int steps = w.undo().GetStepCount();
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(w.messages(), c.messages) << c.name;
    if (!c.messages.isEmpty()) {
      EXPECT_EQ(w.Xml(), before) << c.name;
      EXPECT_EQ(w.undo().GetStepCount(), steps) << c.name;
    }
    EXPECT_EQ(w.array(), nullptr) << c.name;
  }
}

TEST(PinArrayCommand, OnlyASymbolTakesIt)
{
  for (eEditor editor : {edPackage, edBoard, edSheet}) {
    for (const char* line : {"PINARRAY", "PINARRAY L p 1 2 OFF OFF OFF OFF"}) {
      tDrawWindow w(editor);
      cModalDriver driver;
      w.Type(QString::fromLatin1(line));
      EXPECT_EQ(w.messages(), QStringList(QStringLiteral("The Pinarray command can only be used in a symbol!")))
        << EditorName(editor) << " " << line;
      EXPECT_EQ(driver.Handled(), 0);
    }
  }
}

TEST(PinArrayLayout, SidesAreTheLettersOfTheWord)
{
  const struct {
    const char* word;
    int mask;
  } cases[] = {{"L", 1}, {"r", 2}, {"lr", 3}, {"T", 4}, {"b", 8}, {"LRTB", 15}, {"blob", 9}, {"X", 0}, {"", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(cCmdPinArrayDialog::ParseSides(QString::fromLatin1(c.word)), c.mask) << c.word;
}

TEST(PinArrayLayout, AWideNameWidensTheBody)
{
  tSymbolWindow w;
  SetTextSize(w.settings(), QStringLiteral("0.1"));
  cCmdPinArrayDialog dialog(&w.window(), nullptr);
  // The names the layout measures: the last one's width decides the body for any count.
  const int32_t narrow = dialog.MeasureName(QStringLiteral("P1"));
  const int32_t wide = dialog.MeasureName(QStringLiteral("PPPPPPP1"));
  ASSERT_LT(narrow, wide);
  for (const char* count : {"1", "2", "9"}) {
    cCmdPinArrayDialog sized(&w.window(), nullptr);
    ASSERT_TRUE(sized.ParseOptions(QStringList{"L", "PPPPPPP", "1", count, "OFF", "OFF", "OFF", "OFF"}));
    sized.LoadControls();
    cMessageAnswers answers;
    ASSERT_TRUE(sized.Validate());
    EXPECT_EQ(sized.GetWidth(), Pitch * (wide / Pitch + 3)) << count;
    EXPECT_EQ(sized.GetHeight(), Pitch * (QByteArray(count).toInt() + 1)) << count;
  }
}

TEST(PinArrayLayout, TheSearchGivesUpAfterTenThousandPitches)
{
  const struct {
    const char* name;
    int blocked;
    bool found;
  } cases[] = {
    {"free at the last try", 9999, true},
    {"every try blocked", 10000, false},
  };
  for (const auto& c : cases) {
    tSymbolWindow w;
    PointPins(w);
    // A fine grid, so that ten thousand steps stay inside the drawing area.
    w.drawing()->GetGrid().Set(0.001, 1, unitInch, unitInch, 0.001, unitInch, unitInch);
    constexpr int32_t fine = 8128;
    // A pin on each candidate point of a one-pin column, left to right.
    for (int i = 0; i < c.blocked; ++i) {
      auto* pin = new oPin(w.symbol);
      pin->Set(i * fine, -fine, 0, plPoint, cRotation(), 0, 3, 0, QStringLiteral("B%1").arg(i));
      w.symbol->Insert(pin);
    }
    const int steps = w.undo().GetStepCount();
    w.Type(QStringLiteral("PINARRAY L p 1 1 OFF OFF OFF OFF"));
    if (c.found) {
      EXPECT_TRUE(w.messages().isEmpty()) << c.name;
      const oPin* pin = w.symbol->FindPin(QStringLiteral("P1"));
      ASSERT_NE(pin, nullptr) << c.name;
      int32_t x = 0, y = 0;
      pin->GetCenter(x, y);
      EXPECT_EQ(x, 9999 * fine) << c.name;
    } else {
      EXPECT_EQ(w.messages(), QStringList(QStringLiteral("Cannot place pins near the origin, use the Delete Existing "
                                                         "objects option or move pins prior to starting this command.")))
        << c.name;
      EXPECT_EQ(w.symbol->FindPin(QStringLiteral("P1")), nullptr) << c.name;
      EXPECT_EQ(w.undo().GetStepCount(), steps) << c.name;
    }
  }
}

TEST(PinArrayLayout, EveryValidationStartsAtTheOrigin)
{
  tSymbolWindow w;
  // The first point of a one-pin column of point pins is taken.
  w.Type(QStringLiteral("PIN 'X' (0 -0.1);"));
  w.window().EndCommand(true);
  cCmdPinArrayDialog dialog(&w.window(), nullptr);
  ASSERT_TRUE(dialog.ParseOptions(QStringList{"L", "p", "1", "1", "OFF", "OFF", "OFF", "OFF"}));
  dialog.LoadControls();
  cMessageAnswers answers;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(dialog.Validate()) << round;
    EXPECT_EQ(dialog.GetOriginX(), Pitch) << round;
    EXPECT_EQ(dialog.GetPinPoints(), QVector<tPoint>({tPoint(Pitch, -Pitch)})) << round;
  }
  // A failed validation leaves no layout; Delete existing skips the search, so the
  // layout is where every one starts.
  dialog.findChild<QLineEdit*>(QStringLiteral("startIndex"))->setText(QString());
  EXPECT_FALSE(dialog.Validate());
  EXPECT_TRUE(dialog.GetPinPoints().isEmpty());
  dialog.findChild<QLineEdit*>(QStringLiteral("startIndex"))->setText(QStringLiteral("1"));
  dialog.findChild<QCheckBox*>(QStringLiteral("deleteObjsCheckbox"))->setChecked(true);
  ASSERT_TRUE(dialog.Validate());
  EXPECT_EQ(dialog.GetOriginX(), 0);
  EXPECT_EQ(dialog.GetPinPoints(), QVector<tPoint>({tPoint(0, -Pitch)}));
  EXPECT_EQ(answers.Texts(), QStringList({"Start index must be an integer >= 0"}));
}

TEST(PinArrayLayout, ACommandLineNameKeepsItsCaseInTheEdit)
{
  tSymbolWindow w;
  cCmdPinArrayDialog dialog(&w.window(), nullptr);
  ASSERT_TRUE(dialog.ParseOptions(QStringList{"l", "p", "0", "2", "on", "Off", "oFF", "OFF"}));
  dialog.LoadControls();
  EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("name"))->text(), QStringLiteral("p"));
  EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxL"))->isChecked());
  EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("genRectCheckbox"))->isChecked());
  cMessageAnswers answers;
  ASSERT_TRUE(dialog.Validate());
  EXPECT_EQ(dialog.GetNames(), QStringList({"P0", "P1"}));
}


template <class T>
T* Child(QWidget* dialog, const char* name)
{
  T* child = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Fills the dialog's fields as a user would and presses one of its buttons.
void FillAndPress(QWidget* dialog, const QString& name, const char* side, const QString& count, const char* button)
{
  Child<QLineEdit>(dialog, "name")->setText(name);
  Child<QCheckBox>(dialog, side)->setChecked(true);
  Child<QLineEdit>(dialog, "numPins")->setText(count);
  Child<QPushButton>(dialog, button)->click();
}

// What a fresh dialog shows.
QString Defaults(QWidget* dialog)
{
  QString text = QStringLiteral("'%1' %2 %3")
                   .arg(Child<QLineEdit>(dialog, "name")->text(), Child<QLineEdit>(dialog, "numPins")->text(),
                        Child<QLineEdit>(dialog, "startIndex")->text());
  for (const char* box : {"checkBoxL", "checkBoxR", "checkBoxT", "checkBoxB", "deleteObjsCheckbox", "genRectCheckbox",
                          "includeNameCheckbox", "includeValueCheckbox"})
    text += Child<QCheckBox>(dialog, box)->isChecked() ? QStringLiteral(" 1") : QStringLiteral(" 0");
  return text;
}

const QString FreshDialog = QStringLiteral("'' 1 0 0 0 0 0 0 0 0 0");


TEST(PinArrayDialog, OkDrawsTheArrayAndHangsItOnTheCursor)
{
  tSymbolWindow w;
  cModalDriver driver;
  QString title, defaults, typedName, refusal;
  bool stayedOpen = false;
  driver.Queue([&](QWidget* dialog) {
    title = dialog->windowTitle();
    defaults = Defaults(dialog);
    QLineEdit* name = Child<QLineEdit>(dialog, "name");
    TypeText(name, QStringLiteral("a b"));
    typedName = name->text();
    // No side chosen: the dialog says so and stays.
    cMessageAnswers answers;
    Child<QPushButton>(dialog, "btn_ok")->click();
    refusal = answers.Texts().join(QLatin1Char('|'));
    stayedOpen = dialog->isVisible();
    Child<QCheckBox>(dialog, "genRectCheckbox")->setChecked(true);
    FillAndPress(dialog, QStringLiteral("p"), "checkBoxL", QStringLiteral("3"), "btn_ok");
  });
  const QString before = w.Xml();
  const int steps = w.undo().GetStepCount();
  // Words before the end of the line are not used by the dialog.
  w.Type(QStringLiteral("PINARRAY R x 5"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Place Pins"));
  EXPECT_EQ(defaults, FreshDialog);
  EXPECT_EQ(typedName, QStringLiteral("AB"));
  EXPECT_EQ(refusal, QStringLiteral("You must choose the sides"));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(w.Pins(), QStringList({"P0 (-2 -1) R0 middle", "P1 (-2 -2) R0 middle", "P2 (-2 -3) R0 middle"}));
  const QString drawn = w.Xml();
  // A new instance holds the group at the first pin, the settings put back already.
  ASSERT_NE(w.array(), nullptr);
  EXPECT_TRUE(w.array()->IsCarryingGroup());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.GroupDefault")), QStringLiteral("0"));

  w.Click(3 * Pitch, 2 * Pitch);
  EXPECT_EQ(w.Pins(), QStringList({"P0 (3 2) R0 middle", "P1 (3 1) R0 middle", "P2 (3 0) R0 middle"}));
  EXPECT_EQ(w.Drawn(), QStringList({"94: (5 3) (8 3)", "94: (8 3) (8 -1)", "94: (8 -1) (5 -1)", "94: (5 -1) (5 3)"}));
  EXPECT_EQ(w.array(), nullptr) << "placed without Apply: the command is over";
  EXPECT_EQ(driver.Handled(), 1);
  ASSERT_EQ(w.undo().GetStepCount(), steps + 2);
  w.undo().Undo(false);
  EXPECT_EQ(w.Xml(), drawn);
  w.undo().Undo(false);
  EXPECT_EQ(w.Xml(), before);
  w.undo().Redo(false);
  w.undo().Redo(false);
  EXPECT_EQ(w.Pins(), QStringList({"P0 (3 2) R0 middle", "P1 (3 1) R0 middle", "P2 (3 0) R0 middle"}));
}

TEST(PinArrayDialog, EscapeWhileCarriedTakesTheArrayBackButNotTheDeletion)
{
  tSymbolWindow w;
  w.Type(QStringLiteral("PIN 'OLD' (1 1);"));
  w.Type(QStringLiteral("LAYER 94; LINE (2 2) (3 2);"));
  w.window().EndCommand(true);
  const QString withOld = w.Xml();
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    for (const char* box : {"deleteObjsCheckbox", "genRectCheckbox", "includeNameCheckbox", "includeValueCheckbox"})
      Child<QCheckBox>(dialog, box)->setChecked(true);
    FillAndPress(dialog, QStringLiteral("s"), "checkBoxT", QStringLiteral("2"), "btn_ok");
  });
  w.Type(QStringLiteral("PINARRAY"));
  ASSERT_NE(w.array(), nullptr);
  EXPECT_EQ(w.Pins(), QStringList({"S0 (1 2) R270 middle", "S1 (2 2) R270 middle"}));
  EXPECT_EQ(w.Drawn().size(), 6);
  w.Escape();
  EXPECT_TRUE(w.Pins().isEmpty());
  EXPECT_TRUE(w.Drawn().isEmpty());
  EXPECT_EQ(w.array(), nullptr);
  // The deletion is a step of its own, which stays until it is undone itself.
  w.undo().Undo(false);
  EXPECT_EQ(w.Xml(), withOld);
}

TEST(PinArrayDialog, ApplyOpensAFreshDialogAfterPlacing)
{
  tSymbolWindow w;
  cModalDriver driver;
  QString second;
  driver.Queue([&](QWidget* dialog) {
    Child<QCheckBox>(dialog, "includeNameCheckbox")->setChecked(true);
    FillAndPress(dialog, QStringLiteral("a"), "checkBoxB", QStringLiteral("2"), "btn_apply");
  });
  driver.Queue([&](QWidget* dialog) {
    second = Defaults(dialog);
    Child<QPushButton>(dialog, "btn_cancel")->click();
  });
  w.Type(QStringLiteral("PINARRAY"));
  ASSERT_NE(w.array(), nullptr);
  EXPECT_TRUE(w.array()->IsApplyMode());
  EXPECT_EQ(driver.Handled(), 1);
  w.Click(Pitch, 0);
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(second, FreshDialog);
  EXPECT_EQ(w.Pins(), QStringList({"A0 (1 0) R90 middle", "A1 (2 0) R90 middle"}));
  EXPECT_EQ(w.array(), nullptr) << "the second dialog was cancelled";
}

TEST(PinArrayDialog, PinFollowsWhenAskedFor)
{
  const struct {
    const char* name;
    const char* line;
    bool place;
    int follower;
  } cases[] = {
    {"cancelled from the pin bar", "PINARRAY 'BackToPin'", false, cmdPin},
    {"cancelled when typed", "PINARRAY", false, 0},
    {"placed from the pin bar", "PINARRAY 'BackToPin'", true, cmdPin},
    {"other quoted words are ignored", "PINARRAY 'BackToPad'", false, 0},
  };
  for (const auto& c : cases) {
    tSymbolWindow w;
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      if (c.place)
        FillAndPress(dialog, QStringLiteral("p"), "checkBoxL", QStringLiteral("1"), "btn_ok");
      else
        Child<QPushButton>(dialog, "btn_cancel")->click();
    });
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(driver.Handled(), 1) << c.name;
    if (c.place) {
      ASSERT_NE(w.array(), nullptr) << c.name;
      w.Click(0, 0);
      EXPECT_EQ(w.Pins(), QStringList({"P0 (0 0) R0 middle"})) << c.name;
    }
    EXPECT_EQ(w.command() ? w.command()->GetCode() : 0, c.follower) << c.name;
  }
}

TEST(PinArrayDialog, EscapeUndoesNothingWhenTheScriptAddedNothing)
{
  tSymbolWindow w;
  w.Type(QStringLiteral("LAYER 94; LINE (2 2) (3 2);"));
  w.window().EndCommand(true);
  const QString before = w.Xml();
  const int steps = w.undo().GetStepCount();
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) { Child<QPushButton>(dialog, "btn_cancel")->click(); });
  // The tail of a script whose pins were all refused: there is no group to pick up.
  cCommandScriptBuilder script(w.drawing(), &w.window().GetQueue());
  script.AddCommand(cmdPinarray);
  script.AddPoint(0, 0, pmRightClick | cCommandScriptBuilder::TypedPoint);
  script.Flush();
  w.window().ProcessEvents();
  ASSERT_NE(w.array(), nullptr);
  EXPECT_FALSE(w.array()->IsCarryingGroup());
  w.Escape();
  EXPECT_EQ(w.Xml(), before);
  EXPECT_EQ(w.undo().GetStepCount(), steps);
  EXPECT_EQ(w.undo().GetUndoPosition(), steps);
}

TEST(PinArrayDialog, LooksAsDesigned)
{
  tSymbolWindow w;
  cCmdPinArrayDialog dialog(&w.window(), nullptr);
  dialog.LoadControls();
  const QImage picture = SaveScreenshot(&dialog, QStringLiteral("pinarray_dialog"));
  EXPECT_EQ(picture.size(), QSize(659, 360));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Place Pins"));
  const QLabel* diagram = dialog.findChild<QLabel*>(QStringLiteral("imgLabel"));
  ASSERT_NE(diagram, nullptr);
  EXPECT_FALSE(diagram->pixmap() == nullptr || diagram->pixmap()->isNull()) << "the diagram resource is missing";
  QStringList order;
  QWidget* widget = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
  for (int i = 0; i < 10 && widget; ++i, widget = widget->nextInFocusChain())
    order << widget->objectName();
  EXPECT_EQ(order, QStringList({"name", "numPins", "startIndex", "deleteObjsCheckbox", "genRectCheckbox",
                                "includeNameCheckbox", "includeValueCheckbox", "btn_ok", "btn_cancel", "btn_apply"}));
  EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("numPins"))
                ->toolTip()
                .startsWith(QStringLiteral("Pin names will start with the base name followed by a\n")));
  EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("genRectCheckbox"))->toolTip(),
            QStringLiteral("Draw a border around the pins in the Symbols layer"));
}

} // namespace PinArrayTest

// PADARRAY and SMDARRAY in a footprint with a 1.27 mm grid: the eleven words of the
// command line, the layout they give, the objects the generated script leaves behind
// and how they are undone, the refusals, and the dialog with the group it hands to the
// cursor for placing.
#include "../application/window_cleanup.h"
#include "commands/d_label.h"
#include "commands/scriptreader.h"
#include "Document/DocumentSelection.h"
#include "dialogs/filedialog.h"
#include "file_windows.h"
#include "model/o_librar.h"
#include "commands/d_padarray.h"
#include "dialog_driver.h"
#include "draw_window.h"
#include "file_contents.h"
#include "kelvorc.h"
#include "model/o_pad.h"
#include "model/o_text.h"
#include "model/o_wire.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace DrawCommandTest;

namespace {

// A footprint window in a 1.27 mm grid, with the group-default option stored off, so
// that the window does not fall back to GROUP between the commands.
class tArrayWindow : public tDrawWindow
{
public:
  tArrayWindow() : tDrawWindow(edPackage)
  {
    drawing()->GetGrid().Set(1.27, 1, unitMm, unitMm, 0.1, unitMm, unitMm);
    settings().GetGridSnap().Set(unitMm, unitMm, 1.27, unitMm, unitMm, 0.1);
    settings().SetCurrentLayer(21);
    EditAsFootprint(drawing());
  }
  oPackage* package() { return drawing()->GetCurrentPackage(); }
  cCmdPadArray* array() { return dynamic_cast<cCmdPadArray*>(command()); }
  // The pads and SMDs of the footprint in their order: kind, name, position, and the
  // rotation and layer where they are written.
  QStringList Contacts()
  {
    QStringList list;
    const QRegularExpression element(QStringLiteral("<(pad|smd) ([^>]*)/>"));
    for (auto it = element.globalMatch(Xml()); it.hasNext();) {
      const auto match = it.next();
      const QString attributes = match.captured(2);
      QString text = QStringLiteral("%1 %2 (%3 %4)")
                       .arg(match.captured(1), Attribute(attributes, "name"), Attribute(attributes, "x"),
                            Attribute(attributes, "y"));
      for (const char* extra : {"rot", "layer"})
        if (!Attribute(attributes, extra).isEmpty())
          text += QLatin1Char(' ') + Attribute(attributes, extra);
      list << text;
    }
    return list;
  }
  // The wires as "layer: (x1 y1) (x2 y2)" and the texts as "layer: (x y) text".
  QStringList Drawn()
  {
    QStringList list;
    const QString xml = Xml();
    for (auto it = QRegularExpression(QStringLiteral("<wire ([^>]*)/>")).globalMatch(xml); it.hasNext();) {
      const QString a = it.next().captured(1);
      list << QStringLiteral("%1: (%2 %3) (%4 %5)")
                .arg(Attribute(a, "layer"), Attribute(a, "x1"), Attribute(a, "y1"), Attribute(a, "x2"),
                     Attribute(a, "y2"));
    }
    for (auto it = QRegularExpression(QStringLiteral("<text ([^>]*)>([^<]*)</text>")).globalMatch(xml); it.hasNext();) {
      const auto match = it.next();
      const QString a = match.captured(1);
      list << QStringLiteral("%1: (%2 %3) %4")
                .arg(Attribute(a, "layer"), Attribute(a, "x"), Attribute(a, "y"), match.captured(2));
    }
    return list;
  }
  static QString Attribute(const QString& attributes, const char* name)
  {
    const QRegularExpression pattern(QStringLiteral("(^| )%1=\"([^\"]*)\"").arg(QLatin1String(name)));
    return pattern.match(attributes).captured(2);
  }

  cScopedSetting groupDefault{"Option.GroupDefault", "0"};
};

struct tArrayCase {
  const char* name;
  std::function<void(tArrayWindow&)> setUp;
  const char* line;
  int steps;
  QStringList contacts;
  // The wires and texts the line adds; null to leave them unchecked.
  std::function<QStringList()> drawn;
};

} // namespace

TEST(PadArrayCommand, ElevenWordsDrawTheArrayInOneUndoStep)
{
  const tArrayCase cases[] = {
    {"pads down the left and up the right", nullptr, "PADARRAY LR p 1 5 7.62 2.54 mm OFF OFF OFF OFF", 1,
     {"pad P1 (0 0)", "pad P2 (0 -2.54)", "pad P3 (0 -5.08)", "pad P4 (7.62 -5.08)", "pad P5 (7.62 -2.54)"}, nullptr},
    {"smds along the bottom and back along the top", nullptr, "SMDARRAY TB p 1 4 1.27 5 mm OFF OFF OFF OFF", 1,
     {"smd P1 (0 -5) 1", "smd P2 (1.27 -5) 1", "smd P3 (1.27 0) 1", "smd P4 (0 0) 1"}, nullptr},
    {"sides R give the same column as L", nullptr, "PADARRAY r q 0 3 0 1.27 mm off off off off", 1,
     {"pad Q0 (0 0)", "pad Q1 (0 -1.27)", "pad Q2 (0 -2.54)"}, nullptr},
    {"a unit that is no unit name is the grid's", nullptr, "PADARRAY B x 7 2 2 0 millimetre OFF OFF OFF OFF", 1,
     {"pad X7 (0 0)", "pad X8 (2 0)"}, nullptr},
    {"the spacing in mil", nullptr, "PADARRAY T a 1 2 100 0 MIL OFF OFF OFF OFF", 1,
     {"pad A1 (0 0)", "pad A2 (2.54 0)"}, nullptr},
    {"the words pass through the dialog's six digits", nullptr, "PADARRAY T a 1 2 1.2345678 0 mm OFF OFF OFF OFF", 1,
     // 1.23457 mm is 395062.4 units: without the six digits the step would be 395061.
     {"pad A1 (0 0)", "pad A2 (1.23456875 0)"}, nullptr},
    {"an existing pad shifts the array one grid step right",
     [](tArrayWindow& w) { w.Type(QStringLiteral("PAD 'X' (0 0);")); }, "PADARRAY L p 1 2 0 1.27 mm OFF OFF OFF OFF",
     1, {"pad X (0 0)", "pad P1 (1.27 0)", "pad P2 (1.27 -1.27)"}, nullptr},
    {"an smd on the bottom does not block smds on top",
     [](tArrayWindow& w) { w.Type(QStringLiteral("SMD 'B' (0 0); CHANGE LAYER 16 (0 0);")); },
     "SMDARRAY L p 1 1 0 0 mm OFF OFF OFF OFF", 1, {"smd B (0 0) 16", "smd P1 (0 0) 1"}, nullptr},
    {"an smd does not block pads",
     [](tArrayWindow& w) { w.Type(QStringLiteral("SMD 'S' (0 0);")); }, "PADARRAY L p 1 1 0 0 mm OFF OFF OFF OFF", 1,
     {"smd S (0 0) 1", "pad P1 (0 0)"}, nullptr},
    {"a pad blocks smds", [](tArrayWindow& w) { w.Type(QStringLiteral("PAD 'X' (0 0);")); },
     "SMDARRAY L p 1 1 0 0 mm OFF OFF OFF OFF", 1, {"pad X (0 0)", "smd P1 (1.27 0) 1"}, nullptr},
    {"an odd count leaves the second side one short", nullptr, "SMDARRAY TB s 0 3 2.54 3 mm OFF OFF OFF OFF", 1,
     {"smd S0 (0 -3) 1", "smd S1 (2.54 -3) 1", "smd S2 (2.54 0) 1"}, nullptr},
    {"outline and both labels",
     [](tArrayWindow& w) {
       SetSmdSize(w.settings(), QStringLiteral("1 x 0.5"));
       SetTextSize(w.settings(), QStringLiteral("1.2"));
     },
     "SMDARRAY T p 1 3 1.27 0 mm ON ON ON OFF", 1, {"smd P1 (0 0) 1", "smd P2 (1.27 0) 1", "smd P3 (2.54 0) 1"},
     [] {
       return QStringList{"21: (-1 0.5) (3.54 0.5)", "21: (3.54 0.5) (3.54 -0.5)", "21: (3.54 -0.5) (-1 -0.5)",
                          "21: (-1 -0.5) (-1 0.5)", "25: (-1 0.7) &gt;NAME", "27: (-1 -1.9) &gt;VALUE"};
     }},
    {"a name label present in any case gets no second",
     [](tArrayWindow& w) {
       SetSmdSize(w.settings(), QStringLiteral("1 x 0.5"));
       SetTextSize(w.settings(), QStringLiteral("1.2"));
       w.Type(QStringLiteral("LAYER 25; TEXT '>name' (20 20);"));
     },
     "SMDARRAY T p 1 3 1.27 0 mm OFF ON ON OFF", 1, {"smd P1 (0 0) 1", "smd P2 (1.27 0) 1", "smd P3 (2.54 0) 1"},
     [] { return QStringList{"25: (20 20) &gt;name", "27: (-1 -1.9) &gt;VALUE"}; }},
  };
  for (const tArrayCase& c : cases) {
    tArrayWindow w;
    if (c.setUp)
      c.setUp(w);
    const QStringList before = w.Contacts();
    const int layer = w.settings().GetCurrentLayer();
    RunAndUndo(w, {QString::fromLatin1(c.line)}, c.steps, c.name);
    EXPECT_TRUE(w.messages().isEmpty()) << c.name << ": " << w.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.Contacts(), c.contacts) << c.name;
    if (c.drawn)
      EXPECT_EQ(w.Drawn(), c.drawn()) << c.name;
    // No placing step: the command is over and the settings are as they were.
    EXPECT_EQ(w.array(), nullptr) << c.name;
    EXPECT_EQ(w.settings().GetCurrentLayer(), layer) << c.name;
    EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.GroupDefault")), QStringLiteral("0")) << c.name;
    EXPECT_NE(before, w.Contacts()) << c.name;
  }
}

TEST(PadArrayCommand, TheArrayIsLeftAsTheGroup)
{
  tArrayWindow w;
  w.Type(QStringLiteral("LINE 0.1 (20 20) (30 20);"));
  w.Type(QStringLiteral("SMDARRAY L p 1 2 0 1.27 mm ON ON OFF OFF"));
  const oAny* group = w.drawing()->GetGroup();
  ASSERT_NE(group, nullptr);
  QStringList grouped;
  for (cObjectListIterator it(const_cast<cObjectList&>(w.package()->GetChildren())); oAny* child = it.Current();
       it.Next())
    if (child->HasFlags(ofSelected))
      grouped << child->GetTypeName() + QLatin1Char(' ') + child->GetName();
  // The two SMDs, the outline's four lines and the name label; not the old line.
  EXPECT_EQ(grouped.size(), 7) << grouped.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(grouped.filter(QStringLiteral("Wire")).size(), 4);
}

TEST(PadArrayCommand, RotationWordsOfTheContacts)
{
  const struct {
    uint16_t rotation;
    const char* rot;
  } cases[] = {
    {0x0000, nullptr},
    {0x0400, "R90"},
    {0x0800, "R180"},
    {0x0C00, "R270"},
    // Any other angle gives R270; the mirror bit is left out.
    {0x0200, "R270"},
    {0x1400, "R90"},
  };
  for (const auto& c : cases) {
    tArrayWindow w;
    w.settings().rotation = cRotation(c.rotation);
    w.Type(QStringLiteral("PADARRAY L p 1 2 0 1.27 mm OFF OFF OFF OFF"));
    const QString suffix = c.rot ? QLatin1Char(' ') + QString::fromLatin1(c.rot) : QString();
    EXPECT_EQ(w.Contacts(), QStringList({"pad P1 (0 0)" + suffix, "pad P2 (0 -1.27)" + suffix})) << c.rotation;
  }
}

TEST(PadArrayCommand, DeleteExistingClearsContactsLinesAndLabelsFirst)
{
  tArrayWindow w;
  w.Type(QStringLiteral("PAD 'P1' (0 0);"));
  w.Type(QStringLiteral("SMD 'S' (5 5);"));
  w.Type(QStringLiteral("LINE 0.1 (20 20) (30 20);"));
  w.Type(QStringLiteral("LAYER 25; TEXT '>Name' (20 30);"));
  w.Type(QStringLiteral("TEXT 'keep' (20 40);"));
  RunAndUndo(w, {QStringLiteral("PADARRAY L p 1 2 0 1.27 mm OFF OFF OFF ON")}, 2, "delete existing");
  EXPECT_EQ(w.Contacts(), QStringList({"pad P1 (0 0)", "pad P2 (0 -1.27)"}));
  EXPECT_EQ(w.Drawn(), QStringList({"25: (20 40) keep"}));
}

TEST(PadArrayCommand, RefusalsChangeNothing)
{
  const struct {
    const char* name;
    const char* setUp;
    const char* line;
    QStringList messages;
  } cases[] = {
    {"a name taken", "PAD 'P1' (10 10);", "PADARRAY L p 1 2 0 1 mm OFF OFF OFF OFF",
     {"Some pads already exist with the same name.  Delete these pads first or use the Delete Existing objects "
      "option."}},
    {"the word errors come together", nullptr, "PADARRAY X p 1 4 1 1 mm YES ON ON ON",
     {"Sides must be one of: L, R, LR, T, B, or TB\nDrawrect must be ON or OFF\n"}},
    {"every word wrong", nullptr, "PADARRAY LT p a b c d mm 1 2 3 4",
     {"Sides must be one of: L, R, LR, T, B, or TB\nStart index must be an integer\nNumber of pads must be an "
      "integer\nDX and DY must be numeric values\nDrawrect must be ON or OFF\nIncludename must be ON or OFF\n"
      "Includevalue must be ON or OFF\nDeletepads must be ON or OFF\n"}},
    {"a negative start", nullptr, "PADARRAY L p -1 4 0 1 mm OFF OFF OFF OFF", {"Start index must be an integer >= 0"}},
    {"no pads", nullptr, "PADARRAY L p 1 0 0 1 mm OFF OFF OFF OFF", {"Number of pads must be an integer >= 1"}},
    {"a column without dY", nullptr, "PADARRAY L p 1 2 1 0 mm OFF OFF OFF OFF",
     {"Y-direction increment dY has to be a valid numeric value for this selection (example:  1.0)"}},
    {"a row without dX", nullptr, "PADARRAY B p 1 2 0 1 mm OFF OFF OFF OFF",
     {"X-direction increment dX has to be a valid numeric value for this selection (example:  1.0)"}},
    {"two columns need both steps", nullptr, "PADARRAY LR p 1 4 0 1 mm OFF OFF OFF OFF",
     {"Both X and Y-direction increment (dX, dY) have to be non-zero for this selection"}},
    {"no steps at all", nullptr, "PADARRAY L p 1 2 0 0 mm OFF OFF OFF OFF",
     {"X and Y-direction increment (dX, dY) cannot both be zero"}},
    {"a twelfth word", nullptr, "PADARRAY L p 1 2 0 1 mm OFF OFF OFF OFF extra", {"Invalid option: extra"}},
    {"a spacing beyond what a drawing holds", nullptr, "PADARRAY L p 1 3 0 1000 inch OFF OFF OFF OFF",
     {"Coordinates (0 -25400) are out of range!\n\nMaximum allowed range is +/-2000 mm"}},
  };
  for (const auto& c : cases) {
    tArrayWindow w;
    if (c.setUp)
      w.Type(QString::fromLatin1(c.setUp));
    const QString before = w.Xml();
    const int steps = w.undo().GetStepCount();
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(w.messages(), c.messages) << c.name;
    EXPECT_EQ(w.Xml(), before) << c.name;
    EXPECT_EQ(w.undo().GetStepCount(), steps) << c.name;
    EXPECT_EQ(w.array(), nullptr) << c.name;
  }
}

TEST(PadArrayCommand, OnlyAFootprintTakesIt)
{
  for (const char* line : {"PADARRAY", "SMDARRAY L p 1 2 0 1 mm OFF OFF OFF OFF"}) {
    tDrawWindow w(edSheet);
    cModalDriver driver;
    w.Type(QString::fromLatin1(line));
    const QString name = QString::fromLatin1(line).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(w.messages(), QStringList(QStringLiteral("The %1 command can only be used in a footprint!")
                                          .arg(name.left(1) + name.mid(1).toLower())));
    EXPECT_EQ(driver.Handled(), 0);
  }
}

TEST(PadArrayLayout, SidesAreTheLettersOfTheWord)
{
  const struct {
    const char* word;
    int mask;
  } cases[] = {{"L", 1}, {"r", 2}, {"lr", 3}, {"RL", 3}, {"T", 4}, {"b", 8}, {"TB", 12}, {"LT", 5}, {"X", 0}, {"", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(cCmdPadArrayDialog::ParseSides(QString::fromLatin1(c.word)), c.mask) << c.word;
}

TEST(PadArrayLayout, SpacingIsTruncatedInTheChosenUnit)
{
  tArrayWindow w;
  const struct {
    const char* unit;
    const char* dx;
    int64_t step;
  } cases[] = {{"mil", "0.1", 812}, {"mm", "2.54", 812800}, {"mic", "10", 3200}, {"inch", "0.1", 812800},
               {"inch", "1000", 8128000000}};
  for (const auto& c : cases) {
    cCmdPadArrayDialog dialog(&w.window(), nullptr, cmdPad);
    ASSERT_TRUE(dialog.SetUnitByName(QString::fromLatin1(c.unit)));
    bool dxOk = false, dyOk = false;
    dialog.SetSpacing(QString::fromLatin1(c.dx), QStringLiteral("0"), &dxOk, &dyOk);
    EXPECT_TRUE(dxOk && dyOk);
    EXPECT_EQ(dialog.GetStepX(), c.step) << c.unit << " " << c.dx;
  }
}

TEST(PadArrayLayout, LongPadsWidenTheOutline)
{
  const struct {
    int shape;
    uint16_t rotation;
    const char* outline;
  } cases[] = {
    {1, 0x0000, "(-2 2) 4 x 4"},
    {3, 0x0000, "(-2 2) 6 x 4"},
    {3, 0x0800, "(-4 2) 6 x 4"},
    {4, 0x0400, "(-2 4) 4 x 6"},
    {3, 0x0C00, "(-2 2) 4 x 6"},
    {3, 0x1000, "(-2 2) 4 x 4"},
  };
  for (const auto& c : cases) {
    tArrayWindow w;
    w.settings().padShape = c.shape;
    // Larger than what the rules make of the drill, so that it is the pad's extent.
    w.settings().padDiameter.Parse(QStringLiteral("2"), true);
    w.settings().rotation = cRotation(c.rotation);
    cCmdPadArrayDialog dialog(&w.window(), nullptr, cmdPad);
    dialog.UnitFromGrid();
    dialog.LoadControls();
    dialog.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("P"));
    dialog.findChild<QListWidget*>(QStringLiteral("sidesList"))->item(0)->setSelected(true);
    cMessageAnswers answers;
    ASSERT_TRUE(dialog.Validate()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    const auto mm = [](int32_t value) { return QString::number(value / 320000.0); };
    EXPECT_EQ(QStringLiteral("(%1 %2) %3 x %4")
                .arg(mm(dialog.GetOutlineLeft()), mm(dialog.GetOutlineTop()), mm(dialog.GetOutlineWidth()),
                     mm(dialog.GetOutlineHeight())),
              QString::fromLatin1(c.outline))
      << c.shape << " " << c.rotation;
  }
}

namespace {

template <class T>
T* Child(QWidget* dialog, const char* name)
{
  T* child = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Fills the dialog's fields as a user would and presses one of its buttons.
void FillAndPress(QWidget* dialog, const QString& name, int side, const QString& count, const QString& dx,
                  const QString& dy, const char* button)
{
  Child<QLineEdit>(dialog, "name")->setText(name);
  Child<QListWidget>(dialog, "sidesList")->item(side)->setSelected(true);
  Child<QLineEdit>(dialog, "numPads")->setText(count);
  Child<QLineEdit>(dialog, "padDx")->setText(dx);
  Child<QLineEdit>(dialog, "padDy")->setText(dy);
  Child<QPushButton>(dialog, button)->click();
}

// What a fresh dialog shows.
QString Defaults(QWidget* dialog)
{
  const QListWidget* sides = Child<QListWidget>(dialog, "sidesList");
  return QStringLiteral("'%1' %2 %3 %4 sides %5")
    .arg(Child<QLineEdit>(dialog, "name")->text(), Child<QLineEdit>(dialog, "numPads")->text(),
         Child<QLineEdit>(dialog, "startIndex")->text(),
         Child<QComboBox>(dialog, "units")->currentText())
    .arg(sides->selectedItems().size());
}

} // namespace

TEST(PadArrayDialog, OkDrawsTheArrayAndHangsItOnTheCursor)
{
  tArrayWindow w;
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
    FillAndPress(dialog, QStringLiteral("p"), 0, QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("2.54"),
                 "btn_ok");
  });
  const QString before = w.Xml();
  const int steps = w.undo().GetStepCount();
  w.Type(QStringLiteral("PADARRAY"));
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Place Pads"));
  EXPECT_EQ(defaults, QStringLiteral("'' 1 0 mm sides 0"));
  EXPECT_EQ(typedName, QStringLiteral("AB"));
  EXPECT_EQ(refusal, QStringLiteral("You must choose the sides"));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(w.Contacts(), QStringList({"pad P0 (0 0)", "pad P1 (0 -2.54)", "pad P2 (0 -5.08)"}));
  const QString drawn = w.Xml();
  // A new instance holds the group at the first pad, the option put back already.
  ASSERT_NE(w.array(), nullptr);
  EXPECT_TRUE(w.array()->IsCarryingGroup());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.GroupDefault")), QStringLiteral("0"));

  w.Click(5 * 406400, 2 * 406400);
  EXPECT_EQ(w.Contacts(), QStringList({"pad P0 (6.35 2.54)", "pad P1 (6.35 0)", "pad P2 (6.35 -2.54)"}));
  EXPECT_EQ(w.array(), nullptr) << "placed without Apply: the command is over";
  EXPECT_EQ(driver.Handled(), 1);
  ASSERT_EQ(w.undo().GetStepCount(), steps + 2);
  w.undo().Undo(false);
  EXPECT_EQ(w.Xml(), drawn);
  w.undo().Undo(false);
  EXPECT_EQ(w.Xml(), before);
  w.undo().Redo(false);
  w.undo().Redo(false);
  EXPECT_EQ(w.Contacts(), QStringList({"pad P0 (6.35 2.54)", "pad P1 (6.35 0)", "pad P2 (6.35 -2.54)"}));
}

TEST(PadArrayDialog, EscapeWhileCarriedTakesTheArrayBackButNotTheDeletion)
{
  tArrayWindow w;
  w.Type(QStringLiteral("SMD 'OLD' (10 10);"));
  w.Type(QStringLiteral("LINE 0.1 (20 20) (30 20);"));
  const QString withOld = w.Xml();
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    Child<QCheckBox>(dialog, "deleteObjsCheckbox")->setChecked(true);
    Child<QCheckBox>(dialog, "genRectCheckbox")->setChecked(true);
    FillAndPress(dialog, QStringLiteral("s"), 3, QStringLiteral("2"), QStringLiteral("1.27"), QStringLiteral("0"),
                 "btn_ok");
  });
  w.Type(QStringLiteral("SMDARRAY"));
  ASSERT_NE(w.array(), nullptr);
  EXPECT_EQ(w.Contacts(), QStringList({"smd S0 (0 0) 1", "smd S1 (1.27 0) 1"}));
  w.Escape();
  EXPECT_TRUE(w.Contacts().isEmpty());
  EXPECT_TRUE(w.Drawn().isEmpty());
  EXPECT_EQ(w.array(), nullptr);
  // The deletion is a step of its own, which stays until it is undone itself.
  w.undo().Undo(false);
  EXPECT_EQ(w.Xml(), withOld);
}

TEST(PadArrayDialog, ApplyOpensAFreshDialogAfterPlacing)
{
  tArrayWindow w;
  cModalDriver driver;
  QString second;
  driver.Queue([&](QWidget* dialog) {
    Child<QCheckBox>(dialog, "includeNameCheckbox")->setChecked(true);
    FillAndPress(dialog, QStringLiteral("a"), 4, QStringLiteral("2"), QStringLiteral("2.54"), QStringLiteral("0"),
                 "btn_apply");
  });
  driver.Queue([&](QWidget* dialog) {
    second = Defaults(dialog) + QStringLiteral(" name %1").arg(Child<QCheckBox>(dialog, "includeNameCheckbox")->isChecked());
    Child<QPushButton>(dialog, "btn_cancel")->click();
  });
  w.Type(QStringLiteral("PADARRAY"));
  ASSERT_NE(w.array(), nullptr);
  EXPECT_TRUE(w.array()->IsApplyMode());
  EXPECT_EQ(driver.Handled(), 1);
  w.Click(0, 2 * 406400);
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(second, QStringLiteral("'' 1 0 mm sides 0 name 0"));
  EXPECT_EQ(w.Contacts(), QStringList({"pad A0 (0 2.54)", "pad A1 (2.54 2.54)"}));
  EXPECT_EQ(w.array(), nullptr) << "the second dialog was cancelled";
}

TEST(PadArrayDialog, TheContactCommandFollowsWhenAskedFor)
{
  const struct {
    const char* line;
    int contact;
  } cases[] = {
    {"PADARRAY 'BackToPad'", cmdPad},
    // Either word returns to the array's own kind.
    {"PADARRAY 'BackToSmd'", cmdPad},
    {"SMDARRAY 'BackToSmd'", cmdSmd},
    {"PADARRAY", 0},
  };
  for (const auto& c : cases) {
    tArrayWindow w;
    cModalDriver driver;
    driver.Queue([](QWidget* dialog) { Child<QPushButton>(dialog, "btn_cancel")->click(); });
    w.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(driver.Handled(), 1) << c.line;
    EXPECT_EQ(w.command() ? w.command()->GetCode() : 0, c.contact) << c.line;
  }
}

TEST(PadArrayDialog, PlacedWithBackToPadTheArrayHandsOverToPad)
{
  tArrayWindow w;
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    FillAndPress(dialog, QStringLiteral("p"), 0, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                 "btn_ok");
  });
  w.Type(QStringLiteral("PADARRAY 'BackToPad'"));
  ASSERT_NE(w.array(), nullptr);
  w.Click(0, 0);
  EXPECT_EQ(w.Contacts(), QStringList({"pad P0 (0 0)"}));
  ASSERT_NE(w.command(), nullptr);
  EXPECT_EQ(w.command()->GetCode(), cmdPad);
}

TEST(PadArrayDialog, EscapeUndoesNothingWhenTheScriptAddedNothing)
{
  tArrayWindow w;
  w.Type(QStringLiteral("LINE 0.1 (20 20) (30 20);"));
  const QString before = w.Xml();
  const int steps = w.undo().GetStepCount();
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) { Child<QPushButton>(dialog, "btn_cancel")->click(); });
  // The tail of a script whose contacts were all refused: there is no group to pick up.
  cCommandScriptBuilder script(w.drawing(), &w.window().GetQueue());
  script.AddCommand(cmdPadarray);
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

TEST(PadArrayDialog, LooksAsDesigned)
{
  tArrayWindow w;
  for (int kind : {cmdPad, cmdSmd}) {
    cCmdPadArrayDialog dialog(&w.window(), nullptr, kind);
    dialog.UnitFromGrid();
    dialog.LoadControls();
    const QImage picture =
      SaveScreenshot(&dialog, kind == cmdPad ? QStringLiteral("padarray_dialog") : QStringLiteral("smdarray_dialog"));
    EXPECT_EQ(picture.size(), QSize(671, 395));
    EXPECT_EQ(dialog.windowTitle(), kind == cmdPad ? QStringLiteral("Place Pads") : QStringLiteral("Place Smds"));
    const QLabel* diagram = dialog.findChild<QLabel*>(QStringLiteral("imgLabel"));
    ASSERT_NE(diagram, nullptr);
    EXPECT_FALSE(diagram->pixmap() == nullptr || diagram->pixmap()->isNull()) << "the diagram resource is missing";
    QStringList order;
    QWidget* widget = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
    for (int i = 0; i < 10 && widget; ++i, widget = widget->nextInFocusChain())
      order << widget->objectName();
    EXPECT_EQ(order.mid(0, 7), QStringList({"name", "numPads", "startIndex", "deleteObjsCheckbox", "genRectCheckbox",
                                            "includeNameCheckbox", "includeValueCheckbox"}));
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("padDx"))->toolTip().startsWith(QStringLiteral("Distance")));
  }
}

TEST(PadArrayCommand, AScriptInAFootprintWindowSavesTheArray)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString library = home.filePath(QStringLiteral("arr.lbr"));
  ASSERT_TRUE(WriteFileBytes(library, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1.27" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.127" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="25" name="tNames" color="7" fill="1" visible="yes" active="yes"/>
<layer number="27" name="tValues" color="7" fill="1" visible="yes" active="yes"/>
</layers>
<library>
<packages>
<package name="P">
</package>
</packages>
</library>
</drawing>
</kelvo>
)"));
  const QString script = home.filePath(QStringLiteral("arr.scr"));
  ASSERT_TRUE(WriteFileBytes(script, "SMDARRAY TB p 1 4 1.27 5 mm ON ON ON OFF; WRITE;\n"));
  cMessageAnswers answers;
  cEditorWindow* window = OpenFileEditorWindow(library);
  ASSERT_NE(window, nullptr);
  oDrawing* drawing = window->GetDrawing();
  oPackage* package = drawing->GetLibrary()->FindPackage(QStringLiteral("P"));
  ASSERT_NE(package, nullptr);
  drawing->SetCurrentObject(package);
  EditAsFootprint(drawing);
  {
    cScopedSetting groupDefault("Option.GroupDefault", "0");
    // The application keeps one; SCRIPT resolves its file name through it.
    FileDialogContextHandler fileDialogs;
    window->slotCommand(QStringLiteral("SCRIPT '%1'").arg(script));
    for (int pass = 0; pass < 100 && (!window->GetQueue().IsEmpty() || IsScriptRunning()); ++pass)
      QApplication::processEvents();
  }
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
  const QString saved = QString::fromUtf8(ReadFileBytes(library));
  CloseEditorWindowsAndPanel();
  const QString written = saved.section(QStringLiteral("<package name=\"P\">"), 1).section(QStringLiteral("</package>"), 0, 0);
  const QRegularExpression smd(QStringLiteral("<smd name=\"(P\\d)\" x=\"([^\"]*)\" y=\"([^\"]*)\""));
  QStringList smds;
  for (auto it = smd.globalMatch(written); it.hasNext();) {
    const auto match = it.next();
    smds << QStringLiteral("%1 (%2 %3)").arg(match.captured(1), match.captured(2), match.captured(3));
  }
  EXPECT_EQ(smds, QStringList({"P1 (0 -5)", "P2 (1.27 -5)", "P3 (1.27 0)", "P4 (0 0)"})) << written.toStdString();
  EXPECT_EQ(written.count(QStringLiteral("<wire ")), 4) << written.toStdString();
  EXPECT_EQ(written.count(QStringLiteral("layer=\"21\"")), 4);
  EXPECT_TRUE(written.contains(QStringLiteral("&gt;NAME</text>")));
  EXPECT_TRUE(written.contains(QStringLiteral("&gt;VALUE</text>")));
}

TEST(PadArrayCommand, WithNowhereToGoTheSearchGivesUp)
{
  tArrayWindow w;
  w.Type(QStringLiteral("PAD 'X' (0 0);"));
  // A grid without a step leaves every try where the first was.
  w.drawing()->GetGrid().Set(0, 1, unitMm, unitMm, 0.1, unitMm, unitMm);
  const QString before = w.Xml();
  w.Type(QStringLiteral("PADARRAY L p 1 1 0 0 mm OFF OFF OFF OFF"));
  EXPECT_EQ(w.messages(), QStringList(QStringLiteral("Cannot place pads, use the Delete Existing objects option or "
                                                     "move existing pads prior to starting this command. ")));
  EXPECT_EQ(w.Xml(), before);
  // Deleting what is there needs no free place.
  w.Type(QStringLiteral("PADARRAY L p 1 1 0 0 mm OFF OFF OFF ON"));
  EXPECT_TRUE(w.messages().isEmpty());
  EXPECT_EQ(w.Contacts(), QStringList({"pad P1 (0 0)"}));
}

// What the parameter bar shows for each command, control by control, in boards,
// schematics and the library editors, and what its buttons of LOCK, RIPUP, EDIT3D and
// REPOSITION do besides writing their values.
#include "u_ctrl/parameterbar.h"

#include "../commands/edit_board.h"
#include "application_sheet.h"
#include "commands/d_lock.h"
#include "routing/d_ripup.h"
#include "controls/iconset.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "parameter_window.h"
#include "process_runner.h"
#include "screenshot.h"
#include "settings.h"
#include "status_texts.h"
#include "u_ctrl/commandbuttonmenu.h"
#include "u_ctrl/parameterbuttons.h"
#include "u_ctrl/parametercombobox.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using namespace ParameterControlTest;

namespace {

using DrawCommandTest::edBoard;
using DrawCommandTest::edPackage;
using DrawCommandTest::edSheet;
using DrawCommandTest::tDrawWindow;

// The name of the settings field a button writes.
QString FieldName(cDrawingSettings& s, const void* field)
{
  // Keyed by address, so a button is recognised only if it points into this very settings object;
  // the caller must pass the settings of the window whose bar it reads. Rotation is entered by its
  // word member because that is the address the rotation buttons hold, whether they write the
  // angle, the mirror bit or the spin bit.
  const std::map<const void*, const char*> names = {
    {&s.alignMode, "alignMode"},
    {&s.package3dMode, "package3dMode"},
    {&s.lockMode, "lockMode"},
    {&s.repositionPosition, "repositionPosition"},
    {&s.ripupMode, "ripupMode"},
    {&s.obstacleMode, "obstacleMode"},
    {&s.removeLoops, "removeLoops"},
    {&s.dimensionType, "dimensionType"},
    {&s.fanoutTarget, "fanoutTarget"},
    {&s.fanoutViaPlacement, "fanoutViaPlacement"},
    {&s.allowViolations, "allowViolations"},
    {&s.frameBorder, "frameBorder"},
    {&s.xref, "xref"},
    {&s.arcDirection, "arcDirection"},
    {&s.wireCap, "wireCap"},
    {&s.padShape, "padShape"},
    {&s.rotation.word, "rotation"},
    {&s.pinFunction, "pinFunction"},
    {&s.pinLength, "pinLength"},
    {&s.pinVisible, "pinVisible"},
    {&s.polygonPour, "polygonPour"},
    {&s.thermals, "thermals"},
    {&s.polygonOrphans, "polygonOrphans"},
    {&s.miterSign, "miterSign"},
    {&s.sliceMode, "sliceMode"},
    {&s.moveMode, "moveMode"},
  };
  const auto found = names.find(field);
  // A field not in the map reads as "?", so a button wired to another member shows up as a
  // difference in the compared list. A new settings field written by a button has to be added
  // above before its tests can name it.
  return found == names.end() ? QStringLiteral("?") : QLatin1String(found->second);
}

// The controls after the layer box, one line each: a parameter button as its label,
// status tip, field, mask and value; a toggle as its label, status tip and field; a
// command button as its label and command text; a label in quotes; a box or spin box
// as its class, code and tool tip; "|" a separator.
QStringList Controls(tDrawWindow& window)
{
  cParameterBar& bar = BarOf(window);
  cDrawingSettings& s = window.settings();
  QStringList items;
  bool afterLayerBox = false;
  // The actions are walked in the order of the bar, so the list checks the sequence of the
  // controls as well as their presence.
  for (QAction* action : bar.actions()) {
    QWidget* widget = action->isSeparator() ? nullptr : bar.widgetForAction(action);
    // Everything up to and including the layer box is dropped. If the layer box never turns up
    // among the actions, the flag stays false and the list is empty, the same result as for a bar
    // that ends with the layer box.
    if (!afterLayerBox) {
      afterLayerBox = widget && widget == bar.GetLayerBox();
      continue;
    }
    if (action->isSeparator()) {
      items << QStringLiteral("|");
    } else if (auto* toggle = dynamic_cast<cParameterToggleButton*>(widget)) {
      // The toggle has its own branch ahead of the plain parameter button and prints no mask or
      // value, so a toggle swapped for a button, or the reverse, changes the line.
      items << QStringLiteral("toggle %1 / %2 / %3")
                 .arg(toggle->text(), toggle->statusTip(), FieldName(s, toggle->GetField()));
    } else if (auto* button = qobject_cast<cParameterButton*>(widget)) {
      // The mask is printed in hexadecimal and the value in decimal. A button for 90 degrees with
      // mask 0xFFF and value 0x400 therefore reads "rotation fff = 1024", while a mask of -1 reads
      // "all" and means that the whole field is written.
      items << QStringLiteral("%1 / %2 / %3 %4 = %5")
                 .arg(button->text(), button->statusTip(), FieldName(s, button->GetField()))
                 .arg(button->GetMask() == -1 ? QStringLiteral("all") : QString::number(button->GetMask(), 16))
                 .arg(button->GetValue());
    } else if (auto* command = qobject_cast<cCommandButton*>(widget)) {
      items << QStringLiteral("command %1 / %2 / %3").arg(command->text()).arg(command->GetCode()).arg(command->GetCommandText());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      // The quotes keep the leading blank of the label texts visible: the width label compares as
      // "\" Width:\"", not as "Width:".
      items << QLatin1Char('"') + label->text() + QLatin1Char('"');
    } else if (auto* box = qobject_cast<cParameterComboBox*>(widget)) {
      // The class name comes from the meta object of the box itself and not from the base class
      // used in the cast. Boxes with the same code thus stay distinct, such as the wire bend, via
      // shape and via pattern boxes, which all have code 116.
      items << QStringLiteral("%1 %2 [%3]").arg(QLatin1String(box->metaObject()->className())).arg(box->GetCode())
                 .arg(box->toolTip());
    } else if (auto* spin = qobject_cast<cParameterSpinBox*>(widget)) {
      // The limits are part of the line because a spin box has no entries that a test could list
      // with BoxTexts.
      items << QStringLiteral("cParameterSpinBox %1 [%2] %3..%4")
                 .arg(spin->GetCode()).arg(spin->toolTip()).arg(spin->minimum()).arg(spin->maximum());
    } else if (widget) {
      // Other widgets are still listed by class, so an unexpected control breaks the comparison.
      // An action that is no separator and has no widget adds nothing.
      items << QLatin1String(widget->metaObject()->className());
    }
  }
  return items;
}

// Looks a box up by tool tip because neither class nor code is unique within a bar: for command 50
// two cParameterComboBox4Strings have code 41, and only "Select unit" and "Show unit" tell them
// apart. Gives null if no box matches, which callers either assert on or hand to BoxTexts.
template <typename Box>
Box* FindBox(tDrawWindow& window, const QString& toolTip)
{
  // The search covers the children of the whole bar, not only those after the layer box as in
  // Controls, and the first match wins.
  for (Box* box : BarOf(window).findChildren<Box*>())
    if (box->toolTip() == toolTip)
      return box;
  return nullptr;
}

// Finds a button by its exact label, in the spelling the bar shows, and gives null if there is
// none. Labels must be unique within the bar under test, since the first match is taken.
cParameterButton* FindButton(tDrawWindow& window, const QString& label)
{
  for (cParameterButton* button : BarOf(window).findChildren<cParameterButton*>())
    if (button->text() == label)
      return button;
  return nullptr;
}

QStringList BoxTexts(const QComboBox* box)
{
  QStringList texts;
  // The test for null sits in the loop condition, so the result of FindBox can be passed in
  // directly. A missing box then gives an empty list and a failed comparison instead of a crash.
  for (int i = 0; box && i < box->count(); ++i)
    texts << box->itemText(i);
  return texts;
}

// A library window editing a symbol or a device set, its bar built for that type.
void EditLibraryObject(tDrawWindow& window, int drawingType)
{
  // Types 32 and 8 first change what the window edits; any other type, such as 16 in the
  // Screenshots test, goes straight to the signal below and keeps the object the window already
  // has.
  if (drawingType == 32) {
    window.EditDeviceSet();
  } else if (drawingType == 8) {
    oLibrary* library = window.drawing()->GetLibrary();
    auto* symbol = new oSymbol(library);
    symbol->SetName(QStringLiteral("S"));
    // The symbol goes into the library before it becomes the current object, so the drawing is
    // never pointed at a symbol its library does not hold.
    library->Insert(symbol);
    window.drawing()->SetCurrentObject(symbol);
    DrawCommandTest::EditInMode(window.drawing(), emSymbol);
  }
  // Sent last, when the new object is already in place. This only announces the type; the caller
  // still has to run BuildFor to get the bar of a command.
  emit window.window().DrawingTypeChanged(drawingType);
}

// The bend box after buttons, and first after the layer box (whose stretch of boxes
// it continues).
const QStringList WireBend = {"|", "cParameterComboBox4WireBendShapes 116 [Select Wire Bend]"};
const QStringList FirstWireBend = {"cParameterComboBox4WireBendShapes 116 [Select Wire Bend]"};

// Flattens its parts into one list, so that a table row can mix shared stretches with controls
// written in place. Separators are ordinary entries here and are neither added nor merged between
// the parts.
QStringList Join(std::initializer_list<QStringList> parts)
{
  QStringList all;
  for (const QStringList& part : parts)
    all << part;
  return all;
}

} // namespace

// ---------------------------------------------------------------------------------
// Lines, routes, vias, pads and holes

TEST(ParameterBarContents, WiresRoutesAndVias)
{
  // Shared stretches start with "|" only where the bar has a separator in front of them. This one
  // has none, because its boxes continue the stretch begun by the wire bend box.
  const QStringList wireTail = {
    "\" Width:\"", "cParameterComboBox4Sizes 1 [Select or enter width]",
    "\" Style:\"", "cParameterComboBox4Strings 2 [Select style]",
  };
  const QStringList routeHead = {
    "|",
    "Ignore Obstacles / Ignore Obstacles / obstacleMode all = 0",
    "Walkaround Obstacles / Walkaround Obstacles / obstacleMode all = 1",
    "Push Obstacles / Push Obstacles / obstacleMode all = 2",
  };
  const QStringList routeVias = {
    "\" Width:\"", "cParameterComboBox4Sizes 1 [Select or enter width]",
    "cParameterComboBox4ViaShapes 116 [Select Via Shape]",
    "\" Drill:\"", "cParameterComboBox4Sizes 56 [Select or enter via drill]",
    "\" Diameter:\"", "cParameterComboBox4Sizes 4 [Select or enter via diameter]",
  };
  const QStringList cornerRadius = {"|", "\" Radius:\"", "cParameterComboBox4Sizes 60 [Select or enter corner radius]"};
  // Each row pairs a command code with the complete list expected after the layer box, so an extra
  // control fails the test just as a missing one does.
  const struct {
    int code;
    QStringList controls;
  } cases[] = {
    {161, Join({FirstWireBend, wireTail,
                {"|", "\" Radius:\"", "cParameterComboBox4Sizes 59 [Select or enter miter radius]", "|",
                 "Straight miter wire / Straight miter wire / miterSign all = 1",
                 "Round miter wire / Round miter wire / miterSign all = 0"}})},
    {128, Join({routeHead, {"|", "toggle Loop Remove / Loop Remove / removeLoops"}, WireBend, routeVias,
                cornerRadius})},
    {130, Join({routeHead, WireBend, routeVias, {"cParameterComboBox4ViaPattern 116 [Select Via Pattern]"},
                cornerRadius})},
    {157, {"cParameterComboBox4ViaShapes 116 [Select Via Shape]", "\" Layer:\"",
           "cParameterComboBox4ViaLength 33 [Select via layers]", "\" Drill:\"",
           "cParameterComboBox4Sizes 56 [Select or enter drill]", "\" Diameter:\"",
           "cParameterComboBox4Sizes 4 [Select or enter diameter]"}},
    {66, {"\" Drill:\"", "cParameterComboBox4Sizes 57 [Select or enter drill]"}},
  };
  for (const auto& c : cases) {
    // A new window for each row keeps settings and controls left by one command from reaching the
    // next.
    tDrawWindow board(edBoard);
    BuildFor(board, c.code);
    EXPECT_EQ(Controls(board), c.controls) << c.code;
  }
  // Each diameter box edits its own list.
  tDrawWindow board(edBoard);
  BuildFor(board, 157);
  auto* diameter = FindBox<cParameterComboBox4Sizes>(board, QStringLiteral("Select or enter diameter"));
  ASSERT_NE(diameter, nullptr);
  // The code 4 and the class of this box also occur for pads, so the line from Controls cannot
  // show which list is behind it. Comparing the entries with viaDiameter does; the pad test makes
  // the same check against padDiameter.
  EXPECT_EQ(BoxTexts(diameter), board.settings().viaDiameter.GetTexts());
}

// A length is shown to its unit's usual precision: the route tool's via drill of
// 0.35 mm reads 13.78 in a mil grid, not 13.77953. The entry chosen still sets the
// exact value, which the rounded text would change.
TEST(ParameterBarContents, LengthsShowToTheUnitsUsualPrecisionAndAChosenOneKeepsItsExactValue)
{
  const tApplicationSheet sheet;
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  // The numbers rest on 320000 internal units to the millimetre: 0.35 mm is 112000 and 0.5 mm is
  // 160000. One mil is 0.0254 mm or 8128 units, so 0.5 mil is 4064, and 0.5 inch is a thousand
  // times that.
  const struct {
    const char* grid;
    const char* drill;    // 0.35 mm shown
    int decimals;         // at most
    int half;             // 0.5 of the unit, internal
  } cases[] = {{"GRID MIL;", "13.78", 2, 4064},
               {"GRID INCH;", "0.0138", 4, 4064000},
               {"GRID MM;", "0.35", 4, 160000},
               {"GRID MIC;", "350", 1, 160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    tDrawWindow board(edBoard);
    // The grid is set before the bar is built, so the boxes are filled in the unit under test.
    board.Type(QLatin1String(c.grid));
    cDrawingSettings& settings = board.settings();
    settings.viaDrill.Add(112000, false);
    // A value that is long in some units: 123456 / 8128 is about 15.18898 mil, so the limit on
    // decimals below has something to catch in the diameter list too. In millimetres it is 0.3858,
    // which just uses the four places allowed.
    settings.viaDiameter.Add(123456, false);
    BuildFor(board, 128);
    auto* drill = FindBox<cParameterComboBox4Sizes>(board, QStringLiteral("Select or enter via drill"));
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->currentText(), QLatin1String(c.drill));
    // All size boxes of the bar are checked, not just the two whose lists were extended, so width
    // and corner radius must keep to the limit as well.
    for (auto* box : BarOf(board).findChildren<cParameterComboBox4Sizes*>())
      for (const QString& text : BoxTexts(box)) {
        // Counts the characters behind the point: "13.78" has length 5 and its point at index 2,
        // which gives 5 - 2 - 1 = 2 decimals. A text without a point, such as "350", counts as
        // none.
        const int point = text.indexOf(QLatin1Char('.'));
        EXPECT_LE(point < 0 ? 0 : text.size() - point - 1, c.decimals) << box->toolTip().toStdString() << ": "
                                                                       << text.toStdString();
      }
    if (QLatin1String(c.grid) == QLatin1String("GRID MIL;")) {
      board.window().resize(1400, 600);
      BarOf(board).adjustSize();
      SaveScreenshot(&BarOf(board), QStringLiteral("parameterbar_route_drill_in_mil"));
    }
    // Another drill first, then the entry of 0.35 mm: the window gets the exact value.
    settings.viaDrill.Add(96000, false);
    // The entry is looked up by its rounded text, the only form the user sees. The result is -1 if
    // the text is not in the list, which the assertion stops before it can be used as an index.
    const int entry = drill->findText(QLatin1String(c.drill));
    ASSERT_GE(entry, 0);
    drill->setCurrentIndex(entry);
    // Setting the index in code does not send textActivated, which Qt keeps for choices made by
    // the user. The test therefore does both, index first, to leave the box as a real choice
    // would.
    emit drill->textActivated(drill->itemText(entry));
    // Reading the shown text back would miss this number: 13.78 mil is 13.78 * 8128 = 112003.84
    // units, not 112000. The value has to come from the entry and not from its text.
    EXPECT_EQ(settings.viaDrill.GetCurrent(), 112000);
    // A text typed by the user is taken as typed.
    auto* diameter = FindBox<cParameterComboBox4Sizes>(board, QStringLiteral("Select or enter via diameter"));
    ASSERT_NE(diameter, nullptr);
    emit diameter->textActivated(QStringLiteral("0.5"));
    // The typed number counts in the unit of the grid, so the same "0.5" gives four different
    // lengths over the rows, from 160 units for GRID MIC to 4064000 for GRID INCH.
    EXPECT_EQ(settings.viaDiameter.GetCurrent(), c.half);
  }
}

TEST(ParameterBarContents, PadsInAPackage)
{
  tDrawWindow library(edPackage);
  // The same kind of window also serves for symbols and device sets, so the type is announced
  // before the bar is built. No object needs changing here, unlike in EditLibraryObject for types
  // 8 and 32.
  emit library.window().DrawingTypeChanged(16);
  BuildFor(library, 94);
  EXPECT_EQ(Controls(library),
            (QStringList{"|", "command Pad Array / 95 / PADARRAY 'BackToPad'", "|",
                         "Square / Square shape / padShape all = 0", "Round / Round shape / padShape all = 1",
                         "Octagon / Octagonal shape / padShape all = 2", "Long / Long shape / padShape all = 3",
                         "Offset / Offset shape / padShape all = 4", "|", "\" Drill:\"",
                         "cParameterComboBox4Sizes 55 [Select or enter drill]", "\" Diameter:\"",
                         "cParameterComboBox4Sizes 4 [Select or enter diameter]", "\" Angle:\"",
                         "cParameterComboBoxRotation 50 [Select or enter rotation angle]"}));
  auto* diameter = FindBox<cParameterComboBox4Sizes>(library, QStringLiteral("Select or enter diameter"));
  ASSERT_NE(diameter, nullptr);
  EXPECT_EQ(BoxTexts(diameter), library.settings().padDiameter.GetTexts());
}

// ---------------------------------------------------------------------------------
// Texts, labels, probes and dimensions

TEST(ParameterBarContents, TextsLabelsAndProbes)
{
  // The rotation word holds several things at once, and the masks keep them apart. The low twelve
  // bits are the angle, with 1024 for 90 degrees and so 4096 for a full turn; 0x1000 mirrors and
  // 0x4000 is the spin flag. A button with mask fff can therefore turn a text without touching its
  // mirroring.
  const QStringList rightAngles = {
    "|", "No rotation / Orientation / rotation fff = 0", "Rotation by 90 degrees / Orientation / rotation fff = 1024",
    "Rotation by 180 degrees / Orientation / rotation fff = 2048",
    "Rotation by 270 degrees / Orientation / rotation fff = 3072"};
  // Boards take free angles, so a box for entering the angle and the spin buttons replace the four
  // right angle buttons of the schematic.
  const QStringList anyAngle = {
    "\" Angle:\"", "cParameterComboBoxRotation 50 [Select or enter rotation angle]", "|",
    "Without spin flag / Align rotated text to make it better readable / rotation 4000 = 0",
    "With spin flag / Apply plain rotation to text (no readability alignment) / rotation 4000 = 16384"};
  const QStringList mirror = {"|", "Unmirrored / Orientation / rotation 1000 = 0",
                              "Mirrored / Orientation / rotation 1000 = 4096"};
  const QStringList sizes = {"|", "\" Size:\"", "cParameterComboBox4Sizes 17 [Select or enter text size]",
                             "\" Ratio:\"", "cParameterComboBox4Numbers 18 [Select text ratio]"};
  const QStringList font = {"\" Font:\"", "cParameterComboBox4Strings 19 [Select font]"};
  const QStringList align = {"\" Align:\"", "cParameterComboBox4Strings 21 [Select text alignment]"};
  const QStringList lineDistance = {"\" Line Distance:\"",
                                    "cParameterComboBox4Numbers 42 [Select or enter line distance]"};
  const QStringList xref = {"|", "Xref Off / Plain label / xref all = 0", "Xref On / Cross-reference label / xref all = 1"};
  // The same command can appear with different editors: code 150 is listed for sheet and board,
  // and the two rows differ only in how the angle is chosen.
  const struct {
    DrawCommandTest::eEditor editor;
    int code;
    QStringList controls;
  } cases[] = {
    {edSheet, 150, Join({rightAngles, mirror, sizes, font, align, lineDistance})},
    {edBoard, 150, Join({anyAngle, mirror, sizes, font, align, lineDistance})},
    {edSheet, 70, Join({xref, rightAngles, mirror, sizes, font})},
    {edSheet, 158, Join({xref, rightAngles, mirror, sizes})},
    {edSheet, 159, Join({xref, rightAngles, mirror, sizes})},
  };
  for (const auto& c : cases) {
    tDrawWindow window(c.editor);
    BuildFor(window, c.code);
    // The editor is part of the message because the code alone does not identify the row that
    // failed.
    EXPECT_EQ(Controls(window), c.controls) << c.code << " in " << DrawCommandTest::EditorName(c.editor);
  }
  tDrawWindow sheet(edSheet);
  BuildFor(sheet, 150);
  EXPECT_EQ(BoxTexts(FindBox<cParameterComboBox4Strings>(sheet, QStringLiteral("Select font"))),
            (QStringList{"vector", "proportional", "fixed"}));
  auto* ratio = FindBox<cParameterComboBox4Numbers>(sheet, QStringLiteral("Select text ratio"));
  ASSERT_NE(ratio, nullptr);
  // With 32 entries and "31 %" at index 31, the list fits the percentages from 0 to 31, where the
  // index equals the number shown.
  EXPECT_EQ(ratio->count(), 32);
  EXPECT_EQ(ratio->itemText(31), QStringLiteral("31 %"));
  EXPECT_EQ(ratio->statusTip(), QStringLiteral("Ratio: Text thickness as percentage of text size"));
}

TEST(ParameterBarContents, DimensionsAndTheirUnit)
{
  tDrawWindow board(edBoard);
  BuildFor(board, 50);
  EXPECT_EQ(Controls(board),
            (QStringList{"|", "Parallel / Parallel dimension / dimensionType all = 0",
                         "Horizontal / Horizontal dimension / dimensionType all = 1",
                         "Vertical / Vertical dimension / dimensionType all = 2",
                         "Radius / Radius dimension / dimensionType all = 3",
                         "Diameter / Diameter dimension / dimensionType all = 4",
                         "Angle / Angle dimension / dimensionType all = 5",
                         "Leader / Leader dimension / dimensionType all = 6", "|", "\" Size:\"",
                         "cParameterComboBox4Sizes 17 [Select or enter text size]", "\" Ratio:\"",
                         "cParameterComboBox4Numbers 18 [Select text ratio]", "\" Unit:\"",
                         "cParameterComboBox4Strings 41 [Select unit]", "\" Precision:\"",
                         "cParameterComboBox4Numbers 41 [Select or enter precision (max. number of digits)]",
                         "\" Show:\"", "cParameterComboBox4Strings 41 [Show unit]", "\" Width:\"",
                         "cParameterComboBox4Sizes 44 [Select or enter line width]", "\" Ext. Width:\"",
                         "cParameterComboBox4Sizes 45 [Select or enter extension line width]", "\" Ext. Length:\"",
                         "cParameterComboBox4Sizes 46 [Select or enter extension line length]", "\" Ext. Offset:\"",
                         "cParameterComboBox4Sizes 47 [Select or enter extension line offset]"}));
  // Found by tool tip, since the unit, precision and show boxes all report code 41.
  auto* precision = FindBox<cParameterComboBox4Numbers>(board, QStringLiteral("Select or enter precision (max. number of digits)"));
  ASSERT_NE(precision, nullptr);
  EXPECT_EQ(BoxTexts(precision), (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
  auto* unit = FindBox<cParameterComboBox4Strings>(board, QStringLiteral("Select unit"));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(BoxTexts(unit), (QStringList{"mic", "mm", "mil", "inch"}));
  QList<QPair<int, QString>> sent;
  // Connected through the base class, which declares the signal for all kinds of parameter boxes.
  // The calls are collected in a list so that a choice reported twice fails as well as one not
  // reported.
  QObject::connect(unit, &cParameterComboBox::ParameterSet,
                   [&sent](ePrimitiveAttributes code, const QString& text) { sent.append({code, text}); });
  emit unit->textActivated(QStringLiteral("inch"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.front(), qMakePair(41, QStringLiteral("inch")));
  // The setting holds the index in the list of units and not its text: with mic, mm, mil and inch
  // counted from 0, inch is 3.
  EXPECT_EQ(board.settings().dimensionUnit, 3);
}

// ---------------------------------------------------------------------------------
// Frames, polygons, pins, ports, levels and moves

TEST(ParameterBarContents, FrameColumnsRowsAndBorders)
{
  tDrawWindow sheet(edSheet);
  cDrawingSettings& settings = sheet.settings();
  // Cleared before the build, so that the clicks below start with no border chosen and the sums
  // can be read off directly.
  settings.frameBorder = 0;
  BuildFor(sheet, 60);
  EXPECT_EQ(Controls(sheet),
            (QStringList{"\" Columns:\"", "cParameterComboBox4Numbers 35 [Select or enter number of columns]",
                         "\" Rows:\"", "cParameterComboBox4Numbers 36 [Select or enter number of rows]", "|",
                         "Left / Display left frame border / frameBorder 8 = 8",
                         "Top / Display top frame border / frameBorder 4 = 4",
                         "Right / Display right frame border / frameBorder 2 = 2",
                         "Bottom / Display bottom frame border / frameBorder 1 = 1"}));
  // Both lists run through zero to the same number on either side, so the count is twice the limit
  // plus one: 2 * 127 + 1 = 255 columns and 2 * 26 + 1 = 53 rows.
  const struct {
    const char* toolTip;
    const char* first;
    const char* last;
    int count;
  } ranges[] = {
    {"Select or enter number of columns", "-127", "127", 255},
    {"Select or enter number of rows", "-26", "26", 53},
  };
  for (const auto& r : ranges) {
    auto* box = FindBox<cParameterComboBox4Numbers>(sheet, QLatin1String(r.toolTip));
    ASSERT_NE(box, nullptr) << r.toolTip;
    EXPECT_EQ(box->count(), r.count) << r.toolTip;
    EXPECT_EQ(box->itemText(0), QLatin1String(r.first)) << r.toolTip;
    EXPECT_EQ(box->itemText(box->count() - 1), QLatin1String(r.last)) << r.toolTip;
    EXPECT_TRUE(box->statusTip().endsWith(QStringLiteral("(sign defines numbering direction)"))) << r.toolTip;
  }
  cParameterButton* left = FindButton(sheet, QStringLiteral("Left"));
  cParameterButton* bottom = FindButton(sheet, QStringLiteral("Bottom"));
  ASSERT_TRUE(left && bottom);
  // Each border button owns one bit of the same field, so the group must let several be pressed at
  // once. In an exclusive group, pressing Bottom would release Left.
  EXPECT_FALSE(left->group()->exclusive());
  left->click();
  bottom->click();
  // Left sets bit 8 and Bottom sets bit 1, which gives 9. The second click on Left takes only its
  // own bit out again and leaves 1.
  EXPECT_EQ(settings.frameBorder, 9);
  left->click();
  EXPECT_EQ(settings.frameBorder, 1);
}

TEST(ParameterBarContents, PolygonsByEditor)
{
  const QStringList solidHatched = {"|", "Solid / Solid polygon pour / polygonPour all = 0",
                                    "Hatched / Hatched polygon pour / polygonPour all = 1"};
  // Kept apart from the solid and hatched buttons because the schematic does not offer it, while
  // board and package do.
  const QString cutout = "Cutout / Cutout polygon / polygonPour all = 2";
  // Used for schematic and package, where the spacing box opens its own stretch. In a board the
  // box follows the isolate distance in one stretch, so that row spells it out without a separator
  // in front.
  const QStringList spacing = {"|", "\" Spacing:\"",
                               "cParameterComboBox4Sizes 8 [Select or enter spacing (for hatched polygons)]"};
  const QStringList lineHead = Join({FirstWireBend, {"\" Width:\"", "cParameterComboBox4Sizes 1 [Select or enter width]"}});
  const QStringList radius = {"|", "\" Radius:\"", "cParameterComboBox4Sizes 59 [Select or enter miter radius]", "|",
                              "Straight miter wire / Straight miter wire / miterSign all = 1",
                              "Round miter wire / Round miter wire / miterSign all = 0"};
  const struct {
    DrawCommandTest::eEditor editor;
    QStringList controls;
  } cases[] = {
    {edSheet, Join({lineHead, solidHatched, spacing, radius})},
    {edBoard,
     Join({lineHead, solidHatched,
           {cutout, "|", "Thermals off / Generation of thermals in polygon calculation on/off / thermals all = 0",
            "Thermals on / Generation of thermals in polygon calculation on/off / thermals all = 1", "|",
            "Drop orphans / Keep/drop orphaned pieces after polygon calculation / polygonOrphans all = 0",
            "Keep orphans / Keep/drop orphaned pieces after polygon calculation / polygonOrphans all = 1", "|",
            "\" Isolate:\"", "cParameterComboBox4Sizes 9 [Select or enter isolate distance]", "\" Spacing:\"",
            "cParameterComboBox4Sizes 8 [Select or enter spacing (for hatched polygons)]", "\" Rank:\"",
            "cParameterComboBox4Numbers 11 [Select or enter rank]"},
           radius})},
    {edPackage, Join({lineHead, solidHatched, {cutout}, spacing, radius})},
  };
  for (const auto& c : cases) {
    tDrawWindow window(c.editor);
    if (c.editor == edPackage)
      emit window.window().DrawingTypeChanged(16);
    // Must come after the type has been announced to a package window, so that the bar is built
    // for a package.
    BuildFor(window, 104);
    EXPECT_EQ(Controls(window), c.controls) << DrawCommandTest::EditorName(c.editor);
  }
  tDrawWindow board(edBoard);
  BuildFor(board, 104);
  EXPECT_EQ(BoxTexts(FindBox<cParameterComboBox4Numbers>(board, QStringLiteral("Select or enter rank"))),
            (QStringList{"1", "2", "3", "4", "5", "6"}));
}

TEST(ParameterBarContents, PinsPortsAndLevels)
{
  tDrawWindow symbol(edPackage);
  EditLibraryObject(symbol, 8);
  BuildFor(symbol, 99);
  EXPECT_EQ(Controls(symbol),
            (QStringList{"|", "command Pin Array / 100 / PINARRAY 'BackToPin'", "|",
                         "No rotation / Orientation / rotation all = 0",
                         "Rotation by 90 degrees / Orientation / rotation all = 1024",
                         "Rotation by 180 degrees / Orientation / rotation all = 2048",
                         "Rotation by 270 degrees / Orientation / rotation all = 3072", "|",
                         "None / Function / pinFunction all = 0", "Dot (inverter symbol) / Function / pinFunction all = 1",
                         "Clk (clock symbol) / Function / pinFunction all = 2",
                         "DotClk (inverted clock symbol) / Function / pinFunction all = 3", "|",
                         "Point / Length / pinLength all = 0", "Short / Length / pinLength all = 1",
                         "Middle / Length / pinLength all = 2", "Long / Length / pinLength all = 3", "|",
                         "Name visibility off / Name visibility / pinVisible all = 0",
                         "Display pad name / Name visibility / pinVisible all = 1",
                         "Display pin name / Name visibility / pinVisible all = 2",
                         "Display both names / Name visibility / pinVisible all = 3", "|", "\" Direction:\"",
                         "cParameterComboBox4Strings 22 [Select direction]", "\" Swaplevel:\"",
                         "cParameterSpinBox 26 [Select or enter swaplevel] 0..2147483647"}));
  // The nine directions of a pin end with "sup". The port in the schematic below gets the same box
  // class, code and tool tip but lacks that entry, so only the comparison of the texts shows the
  // difference.
  EXPECT_EQ(BoxTexts(FindBox<cParameterComboBox4Strings>(symbol, QStringLiteral("Select direction"))),
            (QStringList{"nc", "in", "out", "io", "oc", "pwr", "pas", "hiz", "sup"}));
  // The pin orientation buttons write the whole word.
  symbol.settings().rotation = cRotation(uint16_t(0x1400));
  // The start value 0x1400 is mirrored (0x1000) and turned by 90 degrees (0x400). A button with
  // mask fff would give 0x1800 and keep the mirroring; this one covers the whole word and leaves
  // just 0x0800.
  FindButton(symbol, QStringLiteral("Rotation by 180 degrees"))->click();
  EXPECT_EQ(symbol.settings().rotation.word, 0x0800);

  tDrawWindow sheet(edSheet);
  BuildFor(sheet, 108);
  EXPECT_EQ(Controls(sheet), (QStringList{"\" Direction:\"", "cParameterComboBox4Strings 22 [Select direction]"}));
  EXPECT_EQ(BoxTexts(FindBox<cParameterComboBox4Strings>(sheet, QStringLiteral("Select direction"))),
            (QStringList{"nc", "in", "out", "io", "oc", "pwr", "pas", "hiz"}));

  // ADD: the levels in a device set, the angle and flags in a board.
  tDrawWindow deviceSet(edPackage);
  // The type decides what the command shows: the same code 28 gives level boxes here and an angle
  // box with flags in the board below.
  EditLibraryObject(deviceSet, 32);
  BuildFor(deviceSet, 28);
  EXPECT_EQ(Controls(deviceSet), (QStringList{"\" Addlevel:\"", "cParameterComboBox4Strings 27 [Select addlevel]",
                                              "\" Swaplevel:\"",
                                              "cParameterSpinBox 26 [Select or enter swaplevel] 0..2147483647"}));
  tDrawWindow board(edBoard);
  BuildFor(board, 28);
  EXPECT_EQ(Controls(board),
            (QStringList{"\" Angle:\"", "cParameterComboBoxRotation 50 [Select or enter rotation angle]", "|",
                         "Without spin flag / Align rotated text to make it better readable / rotation 4000 = 0",
                         "With spin flag / Apply plain rotation to text (no readability alignment) / rotation 4000 = 16384",
                         "|", "Unmirrored / Orientation / rotation 1000 = 0", "Mirrored / Orientation / rotation 1000 = 4096"}));

  // ATTRIBUTE in a symbol shows nothing after the layer box.
  tDrawWindow attribute(edPackage);
  EditLibraryObject(attribute, 8);
  BuildFor(attribute, 33);
  // The empty list alone would also result from a bar without a layer box, since Controls starts
  // collecting only behind it.
  EXPECT_EQ(Controls(attribute), QStringList());
}

TEST(ParameterBarContents, MoveModesInBoardsOnlyAndSliceModes)
{
  const QStringList orientation = {
    "|", "No rotation / Orientation / rotation fff = 0", "Rotation by 90 degrees / Orientation / rotation fff = 1024",
    "Rotation by 180 degrees / Orientation / rotation fff = 2048",
    "Rotation by 270 degrees / Orientation / rotation fff = 3072", "|", "Unmirrored / Orientation / rotation 1000 = 0",
    "Mirrored / Orientation / rotation 1000 = 4096"};
  tDrawWindow sheet(edSheet);
  BuildFor(sheet, 86);
  EXPECT_EQ(Controls(sheet), orientation);
  tDrawWindow board(edBoard);
  BuildFor(board, 86);
  const QStringList controls = Controls(board);
  // Just the last four entries are compared, which pins the move modes to the end of the bar. What
  // precedes them in a board is not checked here, while the schematic is compared in full.
  EXPECT_EQ(controls.mid(controls.size() - 4),
            (QStringList{"|", "Preserve Angles / Preserve Angles / moveMode all = 0", "Free / Free / moveMode all = 1",
                         "Disconnect / Disconnect / moveMode all = 2"}));
  // The same window goes on to another command. As the whole list is compared, this also shows
  // that no control of the move bar stays behind.
  BuildFor(board, 138);
  EXPECT_EQ(Controls(board),
            (QStringList{"\" Width:\"", "cParameterComboBox4Sizes 1 [Select or enter width]", "|",
                         "Slice without ripup / Slice without ripup / sliceMode all = 0",
                         "Slice with left segment ripup / Slice with left segment ripup / sliceMode all = 1",
                         "Slice with right segment ripup / Slice with right segment ripup / sliceMode all = 2"}));
}

// ---------------------------------------------------------------------------------
// Sections chosen by the command's code

TEST(ParameterBarContents, AlignNeedsTwoGroupedObjectsForEdgesAndDistribution)
{
  // The two wires drawn below lie at y = 0 and y = 20. The first outline reaches up to y = 5 and
  // takes in one of them; the second reaches y = 25 and takes in both.
  const struct {
    const char* group;
    bool several;
  } cases[] = {
    {"group (-5 -5) (15 -5) (15 5) (-5 5) (-5 -5);", false},
    {"group (-5 -5) (15 -5) (15 25) (-5 25) (-5 -5);", true},
  };
  for (const auto& c : cases) {
    tDrawWindow board(edBoard);
    board.Type(QStringLiteral("layer 21; wire 0.2 (0 0) (10 0);"));
    board.Type(QStringLiteral("wire 0.2 (0 20) (10 20);"));
    board.Type(QLatin1String(c.group));
    // The bar is built after the group is made, so its buttons can be enabled according to the
    // number of grouped objects.
    BuildFor(board, 30);
    QStringList expected = {"|"};
    const char* const labels[] = {"Align To Grid", "Align Left Edges", "Align Centers Horizontally",
                                  "Align Right Edges", "Align Top Edges", "Align Centers Vertically",
                                  "Align Bottom Edges", "Distribute Horizontally", "Distribute Vertically"};
    // The values belong to the labels by position and do not follow the order on the bar: the
    // second button is 1, but the third is 5. Both arrays must be changed together.
    const int values[] = {0, 1, 5, 3, 2, 6, 4, 7, 8};
    // The marker %1 appears twice and one arg call fills both places, as label and status tip are
    // the same for these buttons.
    for (int i = 0; i < 9; ++i)
      expected << QStringLiteral("%1 / %1 / alignMode all = %2").arg(QLatin1String(labels[i])).arg(values[i]);
    EXPECT_EQ(Controls(board), expected) << c.several;
    for (cParameterButton* button : BarOf(board).findChildren<cParameterButton*>()) {
      // These buttons start an action and do not show a state, so none may stay pressed.
      EXPECT_FALSE(button->isCheckable()) << button->text().toStdString();
      // Aligning to the grid has value 0 and makes sense for a single object, so it is always
      // enabled; the other eight need at least two.
      EXPECT_EQ(button->isEnabled(), button->GetValue() == 0 || c.several) << button->text().toStdString();
    }
    FindButton(board, QStringLiteral("Align Bottom Edges"))->click();
    // A click on a disabled button does nothing in Qt, so with one object the mode keeps its 0;
    // with two the button writes its value 4.
    EXPECT_EQ(board.settings().alignMode, c.several ? 4 : 0);
  }
}

TEST(ParameterBarContents, Edit3dStartsInTheEditModeAtEveryBuild)
{
  tDrawWindow board(edBoard);
  // A mode other than 0 is set first, as otherwise the check after the build would hold even if
  // the build did not reset anything.
  board.settings().package3dMode = 2;
  BuildFor(board, 76);
  EXPECT_EQ(Controls(board),
            (QStringList{"|", "Edit a 3D Package / Edit a 3D Package / package3dMode all = 0",
                         "Add a Custom 3d Package / Add a Custom 3d Package / package3dMode all = 1",
                         "Remove Custom 3D Package or Revert to 3D Package from Library / Remove Custom 3D Package / "
                         "package3dMode all = 2"}));
  EXPECT_EQ(board.settings().package3dMode, 0);
  FindButton(board, QStringLiteral("Add a Custom 3d Package"))->click();
  EXPECT_EQ(board.settings().package3dMode, 1);
  // Another command is built in between, so that the second build for code 76 is a real change of
  // bar. The 1 chosen by the click must not survive it.
  BuildFor(board, 161);
  BuildFor(board, 76);
  EXPECT_EQ(board.settings().package3dMode, 0);
}

TEST(ParameterBarContents, LockUnlocksEverythingOfTheBoard)
{
  tDrawWindow symbol(edPackage);
  EditLibraryObject(symbol, 8);
  BuildFor(symbol, 74);
  EXPECT_EQ(Controls(symbol), QStringList()) << "no lock buttons in a symbol";

  tDrawWindow board(edBoard);
  board.Type(QStringLiteral("layer 21; wire 0.2 (0 0) (10 0);"));
  board.Type(QStringLiteral("layer 1; wire 0.3 (0 20) (10 20);"));
  board.Type(QStringLiteral("hole 1 (30 30);"));
  board.Type(QStringLiteral("lock *;"));
  // Confirms the starting point: two wires on different layers and a hole, all locked. Without it,
  // the count of 0 after unlocking would prove nothing.
  ASSERT_EQ(board.Xml().count(QStringLiteral("locked=\"yes\"")), 3);
  // Typed without a semicolon, so the command stays active and its bar remains. The locking above
  // ended with one and was finished at once.
  board.Type(QStringLiteral("lock"));
  ASSERT_NE(dynamic_cast<cCmdLock*>(board.command()), nullptr);
  // The typed command causes the build by itself, so the test waits for it and does not call
  // BuildFor. Reading the controls earlier could meet the bar of the previous command.
  WaitForBuild(BarOf(board));
  EXPECT_EQ(Controls(board), (QStringList{"|", "Lock All / Lock All componenents / lockMode all = 0",
                                          "Unlock All / Unlock All components / lockMode all = 1",
                                          "Lock current layer / Lock current layer / lockMode all = 2"}));
  // Created before the click so that it is there to collect the message the unlocking sends.
  cStatusTexts status;
  cParameterButton* unlock = FindButton(board, QStringLiteral("Unlock All"));
  ASSERT_NE(unlock, nullptr);
  EXPECT_FALSE(unlock->isCheckable());
  unlock->click();
  EXPECT_EQ(board.settings().lockMode, 1);
  // One click both writes the mode and carries out the unlocking, with no further input in the
  // drawing.
  EXPECT_EQ(board.Xml().count(QStringLiteral("locked=\"yes\"")), 0);
  EXPECT_TRUE(status.texts.contains(QStringLiteral("Unlocked all."))) << status.texts.join('|').toStdString();
  // The current layer only.
  board.settings().SetCurrentLayer(1);
  FindButton(board, QStringLiteral("Lock current layer"))->click();
  // Of the three objects just the wire at y = 20 lies on layer 1, so one lock is expected; the
  // wire on layer 21 and the hole stay unlocked.
  EXPECT_EQ(board.Xml().count(QStringLiteral("locked=\"yes\"")), 1);
}

TEST(ParameterBarContents, RipupHintsAndAllSignalsAfterAsking)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("ripup.brd"));
  {
    // The file lives in its own block, so it is closed and its text is on disk before the window
    // opens the same path.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One signal: a routed top wire between the pads of R1 and R2.
    file.write(EditBoard::BoardText());
  }
  tDrawWindow board(edBoard, path);
  board.Type(QStringLiteral("ripup"));
  ASSERT_NE(dynamic_cast<cCmdRipup*>(board.command()), nullptr);
  WaitForBuild(BarOf(board));
  EXPECT_EQ(Controls(board),
            (QStringList{
              "|",
              "Trace, via, or polygon / Left-click to select trace, via, or polygon to ripup. Hold ctrl to ripup all "
              "connected copper or hold Ctrl+Alt to ripup the entire signal / ripupMode all = 0",
              "Connected copper / Left-click to ripup traces and vias physically connected to the selection / "
              "ripupMode all = 1",
              "Connected copper On Same Layer / Left-click to ripup traces physically connected to the selection on "
              "the same layer / ripupMode all = 2",
              "Signal / Left-click to select Signal to ripup / ripupMode all = 3",
              "Between components / Left-click on the origin of two components to ripup any connections between "
              "them / ripupMode all = 4",
              "All signal / All signal / ripupMode all = 5",
              "All visible polygons / All visible polygons / ripupMode all = 6"}));
  FindButton(board, QStringLiteral("Signal"))->click();
  EXPECT_EQ(board.settings().ripupMode, 3);
  // The status tip of the chosen button doubles as the hint in the status line, so a changed tip
  // text has to be changed here too.
  EXPECT_EQ(board.window().GetStatusDetail(), QStringLiteral("Left-click to select Signal to ripup"));
  EXPECT_TRUE(FindButton(board, QStringLiteral("Signal"))->isChecked());
  // Checks the other side of the choice as well: pressing one mode must release the default one.
  EXPECT_FALSE(FindButton(board, QStringLiteral("Trace, via, or polygon"))->isChecked());
  board.window().resize(2400, 600);
  BarOf(board).adjustSize();
  EXPECT_GT(SaveScreenshot(&BarOf(board), QStringLiteral("ripup_bar_signal")).width(), 200);

  // The whole drawing is kept as text, so that a No can be checked against any change at all, not
  // just against the signals.
  const QString before = board.Xml();
  {
    cMessageAnswers answers;
    // The answer is set before the click because the question is asked while the click is being
    // handled. Each answer has its own block, so the No is gone before the Yes is given.
    answers.Answer(mbNo);
    FindButton(board, QStringLiteral("All signal"))->click();
    EXPECT_TRUE(answers.Contains(QStringLiteral("Ripup all signals?")));
  }
  EXPECT_EQ(board.Xml(), before) << "No changes nothing";
  {
    cMessageAnswers answers;
    answers.Answer(mbYes);
    FindButton(board, QStringLiteral("All signal"))->click();
  }
  const QString xml = board.Xml();
  // Cut at the signals section so that layer numbers in earlier parts of the file do not count.
  // The name ends in an underscore because plain "signals" is a macro in Qt.
  const QString signals_ = xml.mid(xml.indexOf(QStringLiteral("<signals>")));
  // The single routed wire on layer 1 must have turned into one wire on layer 19, the airwire;
  // checking both counts tells a ripup from a plain deletion.
  EXPECT_EQ(signals_.count(QStringLiteral("layer=\"19\"")), 1) << signals_.toStdString();
  EXPECT_EQ(signals_.count(QStringLiteral("layer=\"1\"")), 0) << "the track became an airwire";
  // The ripup command is still active after its buttons have worked, so the test ends it before
  // the window goes away.
  board.window().EndCommand(true);
}

TEST(ParameterBarContents, RipupOfVisiblePolygonsDropsTheirFillOnly)
{
  // S2 pours a polygon on the shown top layer and one on the hidden bottom layer.
  const QString text = QString::fromLatin1(EditBoard::BoardText()).replace(
    QStringLiteral("</signals>"),
    QStringLiteral("<signal name=\"S2\">\n"
                   "<polygon width=\"0.254\" layer=\"1\"><vertex x=\"40\" y=\"0\"/><vertex x=\"45\" y=\"0\"/>"
                   "<vertex x=\"45\" y=\"5\"/><vertex x=\"40\" y=\"5\"/></polygon>\n"
                   "<polygon width=\"0.254\" layer=\"16\"><vertex x=\"40\" y=\"10\"/><vertex x=\"45\" y=\"10\"/>"
                   "<vertex x=\"45\" y=\"15\"/><vertex x=\"40\" y=\"15\"/></polygon>\n"
                   "</signal>\n</signals>"));
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("polygons.brd"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }
  tDrawWindow board(edBoard, path);
  oSignal* signal = board.drawing()->GetBoard()->FindSignal(QStringLiteral("S2"));
  ASSERT_NE(signal, nullptr);
  std::vector<oPolygon*> polygons;
  // The polygons are picked out of all child lists of the signal; ToPolygon gives null for other
  // objects. The pointers are used again after the ripup, which works because the ripup drops the
  // fill and keeps the polygon objects.
  for (cObjectList* list : signal->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oPolygon* polygon = child->ToPolygon())
        polygons.push_back(polygon);
  ASSERT_EQ(polygons.size(), 2u);
  // Both polygons are calculated first, so that each has a fill to lose. An uncalculated one would
  // look the same as one that had been ripped up.
  for (oPolygon* polygon : polygons)
    ASSERT_TRUE(polygon->Recalculate()) << polygon->layer;
  // Clears the bits 4 and 8 of this layer and leaves its others as they are, which hides layer 16.
  // It happens after the calculation, so both fills exist by then.
  board.settings().GetLayerInfo().flags[16] &= uint8_t(~0x0C);

  board.Type(QStringLiteral("ripup"));
  WaitForBuild(BarOf(board));
  FindButton(board, QStringLiteral("All visible polygons"))->click();
  EXPECT_EQ(board.settings().ripupMode, 0) << "the ripup sets the mode back to the default";
  // The expected value depends on the layer: false for the polygon on layer 1, whose fill is gone,
  // and true for the one on layer 16, which was hidden and must be left alone.
  for (oPolygon* polygon : polygons)
    EXPECT_EQ(polygon->IsCalculated(), polygon->layer == 16) << polygon->layer;
  board.window().EndCommand(true);
}

TEST(ParameterBarContents, RepositionAttributeBoxAndPositions)
{
  tDrawWindow board(edBoard);
  // Set before the build because the box takes its first text from it: 12 has to appear as
  // "Value". Choosing "Name & Value" later turns the setting into 13.
  board.settings().nameValueDisplay = 12;
  BuildFor(board, 124);
  const QStringList controls = Controls(board);
  // The new group before the angle box is a separator, and the box starts a stretch.
  const QStringList expectedHead = {"\" Reposition:\"", "cParameterComboBox4Strings 109 [Select Attribute]", "|", "|",
                                    "\" Angle:\"", "cParameterComboBoxRotation 50 [Select or enter rotation angle]",
                                    "|", "Top-left / Top left position / repositionPosition all = 2"};
  EXPECT_EQ(controls.mid(0, expectedHead.size()), expectedHead);
  // Eight more entries follow the head. Just the last of them is compared by text, so a change to
  // one in between is noticed only if it alters their number.
  EXPECT_EQ(controls.size(), expectedHead.size() + 8);
  EXPECT_EQ(controls.back(), QStringLiteral("Bottom-right / Bottom right position / repositionPosition all = 10"));
  auto* box = FindBox<cParameterComboBox4Strings>(board, QStringLiteral("Select Attribute"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentText(), QStringLiteral("Value"));
  QList<QPair<int, QString>> sent;
  QObject::connect(box, &cParameterComboBox::ParameterSet,
                   [&sent](ePrimitiveAttributes code, const QString& text) { sent.append({code, text}); });
  emit box->textActivated(QStringLiteral("Name & Value"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.front(), qMakePair(109, QStringLiteral("Name & Value")));
  EXPECT_EQ(board.settings().nameValueDisplay, 13);
  // SMASH shares the class but shows only the head and the layer box.
  BuildFor(board, 139);
  // The bar before this had many controls, so the empty list also shows that the rebuild removed
  // them, although both commands share a class.
  EXPECT_EQ(Controls(board), QStringList());
}

// ---------------------------------------------------------------------------------
// Pictures

TEST(ParameterBarContents, Screenshots)
{
  // Loaded before the windows are created, from the folder of the program, so that the pictures
  // show the buttons with their icons.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  const struct {
    DrawCommandTest::eEditor editor;
    int drawingType;
    int code;
    const char* name;
  } bars[] = {
    {edBoard, 1, 161, "parameterbar_contents_wire"},  {edBoard, 1, 128, "parameterbar_contents_route"},
    {edPackage, 16, 94, "parameterbar_contents_pad"}, {edSheet, 2, 150, "parameterbar_contents_text"},
    {edBoard, 1, 50, "parameterbar_contents_dimension"}, {edPackage, 8, 99, "parameterbar_contents_pin"},
  };
  for (const auto& b : bars) {
    tDrawWindow window(b.editor);
    // Wide enough for every control of the longest bar.
    window.window().resize(2400, 600);
    // The drawing type of a row counts only for library windows; in the board and schematic rows
    // the number is not used.
    if (b.editor == edPackage)
      EditLibraryObject(window, b.drawingType);
    BuildFor(window, b.code);
    cParameterBar& bar = BarOf(window);
    bar.adjustSize();
    const QImage image = SaveScreenshot(&bar, QLatin1String(b.name));
    // A rough check that the bar was laid out with controls in it. The look of the picture is not
    // compared with anything.
    EXPECT_GT(image.width(), 200) << b.name;
  }
}

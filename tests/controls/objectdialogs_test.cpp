// The two dialogs about one object: the paint roller's choice of properties to copy,
// row by row with its initial ticks and the rule of its OK button, and the Properties
// dialog of the context menu with its Apply, OK and the deferred object updates.
#include "u_ctrl/objectproperties.h"
#include "u_ctrl/paintproperties.h"

#include "../commands/draw_window.h"
#include "UI/Inspector/drawinginspector.h"
#include "../commands/edit_board.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_label.h"
#include "model/o_smd.h"
#include "model/o_text.h"
#include "screenshot.h"

#include <QByteArray>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using DrawCommandTest::edBoard;
using DrawCommandTest::edPackage;
using DrawCommandTest::edSheet;
using DrawCommandTest::mm;
using DrawCommandTest::tDrawWindow;
using EditBoard::tEditBoard;

// The board of the editing commands, whose element R1 has a custom 3D package of its
// own; the straight top-side wire of the signal S1 starts at (11, 20).
const QByteArray DialogBoard = QByteArray(EditBoard::BoardText())
                                 .replace(R"(value="10k" x="10" y="20"/>)",
                                          R"(value="10k" x="10" y="20" override_package3d_urn="urn:x:package3d:7/1"/>)");

// The include boxes in row order.
QList<QCheckBox*> IncludeBoxes(QWidget& dialog)
{
  QList<QCheckBox*> boxes;
  // The include boxes are told apart by their text, a single space, so labelled boxes such as Spin
  // and Mirror are passed over. The row order rests on the order in which findChildren meets them.
  for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
    if (box->text() == QLatin1String(" "))
      boxes << box;
  return boxes;
}

// Every row has an include box, so the boxes follow the rows.
QStringList Ticked(cDlgPaintProperties& dialog)
{
  const QStringList rows = dialog.GetRowLabels();
  const QList<QCheckBox*> boxes = IncludeBoxes(dialog);
  QStringList ticked;
  // Box i belongs to row i. With more boxes than labels rows.value(i) gives an empty string, so a
  // mismatch shows up as an odd entry in the compared list and not as an access past the end.
  for (int i = 0; i < boxes.size(); ++i)
    if (boxes[i]->isChecked())
      ticked << rows.value(i);
  return ticked;
}

QString Header(QWidget& dialog)
{
  // The first label that starts with a bold tag is taken as the heading. If there is none, the
  // null string makes the caller's comparison fail.
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text().startsWith(QStringLiteral("<b>")))
      return label->text();
  return QString();
}

// A text (or a label) of the owner, turned by 90 degrees with the spin flag.
oText* AddText(oAny* owner, bool label, int layer)
{
  oText* text = label ? new oLabel(owner) : new oText(owner);
  // 0x4400 is the spin flag 0x4000 plus 0x0400, that is 1024 for a quarter turn.
  text->Set(10 * mm, 10 * mm, 2 * mm, 8, 0, cRotation(uint16_t(0x4400)), layer, QStringLiteral("T"), 0);
  owner->Insert(text);
  return text;
}

} // namespace

TEST(PaintPropertiesDialog, AStraightBoardWire)
{
  tEditBoard b(false, DialogBoard.constData());
  oWire* wire = b.WireFrom(11, 20);
  ASSERT_NE(wire, nullptr);
  cDlgPaintProperties dialog(nullptr, wire);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select properties to copy"));
  EXPECT_EQ(Header(dialog), QStringLiteral("<b>Wire</b>"));
  EXPECT_EQ(dialog.GetRowLabels(),
            (QStringList{"From X", "From Y", "To X", "To Y", "Width", "Style", "Cap", "Layer", "Curve"}))
    << "the signal's name and class add no rows";
  // The four coordinate rows are offered but start unticked; the other five start ticked.
  EXPECT_EQ(Ticked(dialog), (QStringList{"Width", "Style", "Cap", "Layer", "Curve"}));
  // The values run parallel to the labels, so 5, 6 and 7 are Style, Cap and Layer of the list
  // above.
  const QStringList shown = dialog.GetRowValues();
  EXPECT_EQ(shown.value(5), QStringLiteral("continuous"));
  EXPECT_EQ(shown.value(6), QStringLiteral("round"));
  EXPECT_EQ(shown.value(7), QStringLiteral("  1 Top"));
  EXPECT_EQ(DeferredObjectUpdate, -1) << "deferring with nothing pending";
  // This global outlives the dialog. The tests that build the dialog without running it set it
  // back to 0 themselves, so that no deferral is carried into the next test.
  DeferredObjectUpdate = 0;
  // The flags read without running the dialog are its initial ticks.
  const int expected[] = {2, 9, 23, 25, 26};
  // The five flags stand against the five ticked rows. The loop covers the whole range up to
  // IncludeCount, so a flag for a property that a wire does not have must read false too.
  for (int i = 0; i < cDlgPaintProperties::IncludeCount; ++i)
    EXPECT_EQ(dialog.IsIncluded(i), std::find(std::begin(expected), std::end(expected), i) != std::end(expected)) << i;
  // The dialog is never shown, so nothing has fitted it to its contents yet; this does it before
  // the picture is taken.
  dialog.adjustSize();
  SaveScreenshot(&dialog, QStringLiteral("paint_properties_wire"));
}

// Both editors get the same text with the value 0x4400. The schematic shows its angle as 90
// without a Spin box, while the board shows 90 and adds a Spin box that is ticked but cannot be
// changed.
TEST(PaintPropertiesDialog, TextAnglesBySchematicAndBoard)
{
  const struct {
    DrawCommandTest::eEditor editor;
    int layer;
    const char* angle;
    bool spin;
  } cases[] = {
    {edSheet, 94, "90", false},
    {edBoard, 21, "90", true},
  };
  for (const auto& c : cases) {
    tDrawWindow window(c.editor);
    // On a board the text belongs to the board object, elsewhere to the edited object. The cast
    // gives both branches of the conditional the same pointer type.
    oAny* owner = c.editor == edBoard ? static_cast<oAny*>(window.drawing()->GetBoard()) : window.editObject();
    oText* text = AddText(owner, false, c.layer);
    cDlgPaintProperties dialog(nullptr, text);
    DeferredObjectUpdate = 0;
    const QStringList rows = dialog.GetRowLabels();
    // indexOf gives -1 for a missing row, so the assertion stops the test before that index is
    // used to look up a value.
    const int angle = rows.indexOf(QStringLiteral("Angle"));
    ASSERT_GE(angle, 0) << DrawCommandTest::EditorName(c.editor);
    EXPECT_EQ(dialog.GetRowValues().value(angle), QLatin1String(c.angle)) << DrawCommandTest::EditorName(c.editor);
    // One matching box is enough to set a flag, wherever it stands among the include boxes and the
    // others.
    bool spin = false, mirror = false;
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
      spin |= box->text() == QStringLiteral("Spin");
      mirror |= box->text() == QStringLiteral("Mirror");
      if (box->text() == QStringLiteral("Spin"))
        EXPECT_TRUE(box->isChecked() && !box->isEnabled());
    }
    EXPECT_TRUE(mirror);
    EXPECT_EQ(spin, c.spin) << DrawCommandTest::EditorName(c.editor);
    EXPECT_TRUE(rows.contains(QStringLiteral("Line Distance")));
  }
  // A schematic's angle is one of the right angles.
  tDrawWindow sheet(edSheet);
  oText* turned = AddText(sheet.editObject(), false, 94);
  // A second Set overwrites the 0x4400 from AddText. 0x0800 is 2048, twice the 1024 of a quarter
  // turn, hence 180, and this time the spin flag is absent.
  turned->Set(0, 0, 2 * mm, 8, 0, cRotation(uint16_t(0x0800)), 94, QStringLiteral("T"), 0);
  cDlgPaintProperties dialog(nullptr, turned);
  DeferredObjectUpdate = 0;
  EXPECT_EQ(dialog.GetRowValues().value(dialog.GetRowLabels().indexOf(QStringLiteral("Angle"))),
            QStringLiteral("180"));
}

TEST(PaintPropertiesDialog, ALabelHasNoLineDistance)
{
  tDrawWindow sheet(edSheet);
  oText* label = AddText(sheet.editObject(), true, 95);
  cDlgPaintProperties dialog(nullptr, label);
  DeferredObjectUpdate = 0;
  EXPECT_FALSE(dialog.GetRowLabels().contains(QStringLiteral("Line Distance")));
  // The Size row proves that the text rows were built at all, so the missing Line Distance is not
  // just the result of an empty dialog.
  EXPECT_TRUE(dialog.GetRowLabels().contains(QStringLiteral("Size")));
}

// The test unticks every row but Smd Size and expects a disabled OK button, then ticks another row
// and expects it enabled again. The button therefore has to follow each change of the boxes, not
// just their state at the start.
TEST(PaintPropertiesDialog, OkNeedsAFlagOtherThanSmdSizeRoundnessOr3d)
{
  tDrawWindow package(edPackage);
  auto* smd = new oSmd(package.editObject());
  smd->Set(0, 0, mm, 2 * mm, 1, 20, cRotation(), QStringLiteral("1"), true, true, true);
  package.editObject()->Insert(smd);
  cDlgPaintProperties dialog(nullptr, smd);
  DeferredObjectUpdate = 0;
  const QStringList rows = dialog.GetRowLabels();
  ASSERT_TRUE(rows.contains(QStringLiteral("Smd Size")));
  ASSERT_TRUE(rows.contains(QStringLiteral("&Roundness")));
  const QList<QCheckBox*> boxes = IncludeBoxes(dialog);
  QCheckBox* smdSize = nullptr;
  // The position of a box gives its row name. The Smd Size box is remembered and keeps its initial
  // tick; the others are cleared on the way.
  for (QCheckBox* box : boxes)
    if (rows.value(boxes.indexOf(box)) == QStringLiteral("Smd Size"))
      smdSize = box;
    else
      box->setChecked(false);
  ASSERT_NE(smdSize, nullptr);
  EXPECT_TRUE(smdSize->isChecked());
  EXPECT_FALSE(dialog.GetOkButton()->isEnabled()) << "only the SMD size is left";
  boxes.front()->setChecked(true);
  EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
}

TEST(PaintPropertiesDialog, AnElementWithACustom3dPackage)
{
  tEditBoard b(false, DialogBoard.constData());
  oElement* element = b.Element("R1");
  ASSERT_NE(element, nullptr);
  // DialogBoard gets its override through a text replacement, which silently does nothing when the
  // pattern is not found. This assertion catches a board text that has changed since.
  ASSERT_TRUE(element->UsesCustom3dPackage());
  cDlgPaintProperties dialog(nullptr, element);
  DeferredObjectUpdate = 0;
  const QStringList rows = dialog.GetRowLabels();
  ASSERT_TRUE(rows.contains(QStringLiteral("Custom Package 3d")));
  // The row is offered but starts unticked, and flag 4 agrees with it; flag 18 shows that ordinary
  // properties of the same element are still included.
  EXPECT_FALSE(Ticked(dialog).contains(QStringLiteral("Custom Package 3d")));
  EXPECT_FALSE(dialog.IsIncluded(4));
  EXPECT_TRUE(dialog.IsIncluded(18)) << "the angle";
}

// Execute blocks until the dialog closes, so the steps to take inside it are queued with the
// driver beforehand. The queued function notes what it sees in local variables, which are compared
// after Execute has returned.
TEST(ObjectPropertiesDialog, ApplyKeepsItOpenOkClosesAndUpdatesWaitMeanwhile)
{
  tEditBoard b(false, DialogBoard.constData());
  oWire* wire = b.WireFrom(11, 20);
  ASSERT_NE(wire, nullptr);
  // A known start value gives the later readings their meaning: 1 while the dialog is open and 0
  // again after it.
  DeferredObjectUpdate = 0;
  cModalDriver driver;
  int whileOpen = 0;
  bool openAfterApply = false;
  driver.Queue([&](QWidget* dialog) {
    whileOpen = DeferredObjectUpdate;
    auto* properties = dynamic_cast<cMenuObjectProperties*>(dialog);
    ASSERT_NE(properties, nullptr);
    properties->Apply();
    // Visibility has to be read before OK is clicked, as that click closes the dialog.
    openAfterApply = dialog->isVisible();
    ClickButton(dialog, QStringLiteral("OK"));
  });
  cMenuObjectProperties dialog(nullptr, wire);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Properties"));
  bool apply = false;
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    apply |= button->text() == QStringLiteral("&Apply");
  EXPECT_TRUE(apply);
  EXPECT_TRUE(dialog.Execute()) << "OK closes it";
  // If the queued function had not run, whileOpen and openAfterApply would still hold their
  // initial values; this count tells that case apart.
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(whileOpen, 1);
  EXPECT_TRUE(openAfterApply);
  EXPECT_EQ(DeferredObjectUpdate, 0);
}

// The dialog is not executed here. Apply and Ok are called directly and the dialog's result shows
// whether it was accepted, first for a wire and then for a drawing.
TEST(ObjectPropertiesDialog, TheInspectorByObjectAndWhetherOkCloses)
{
  tEditBoard b(false, DialogBoard.constData());
  const struct {
    const char* what;
    oAny* object;
    bool drawingPage;
    bool closes;
  } cases[] = {
    {"a wire", b.WireFrom(11, 20), false, true},
    // Nothing on a drawing's page is applied: OK never closes it, only Cancel does.
    {"the drawing", b.board()->GetOwnerDrawing(), true, false},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.object, nullptr) << c.what;
    cMenuObjectProperties dialog(nullptr, c.object);
    // The cast gives null for any other kind of inspector, so the comparison covers both the
    // drawing's page and its absence.
    EXPECT_EQ(dynamic_cast<cDrawingInspector*>(dialog.GetInspector()) != nullptr, c.drawingPage) << c.what;
    dialog.Apply();
    EXPECT_NE(dialog.result(), int(QDialog::Accepted)) << c.what << ": Apply never closes";
    dialog.Ok();
    EXPECT_EQ(dialog.result() == int(QDialog::Accepted), c.closes) << c.what;
    // OK has left the drawing's dialog unaccepted, so it is ended here by hand. Both cases then
    // reach the check of the deferred updates with a finished dialog.
    dialog.done(QDialog::Rejected);
    EXPECT_EQ(DeferredObjectUpdate, 0) << c.what;
  }
}

/*
 * Lays out a block of pins for the symbol being edited and turns it into script commands, with the
 * work split between a command and its dialog. The dialog reads the side mask, base name, start
 * index and count from words or controls, and ComputeLayout derives contact points, names,
 * rotations and the body size from them. The command then reads that layout to add the pins and to
 * place outline and labels. PrepareRun must come before the layout, because the dialog moves the
 * pins outwards by the length it fetches. The bend style it overrides is given back by
 * RestoreSettings.
 */
#include "commands/d_pinarray.h"

#include "commands/d_label.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/gridsnap.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_list.h"
#include "model/o_pin.h"
#include "model/o_symbol.h"
#include "model/o_text.h"
#include "settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace PinArrayDetail {

// The layers the array draws on.
constexpr int PinsLayer = 93;
constexpr int SymbolsLayer = 94;
constexpr int NamesLayer = 95;
constexpr int ValuesLayer = 96;

// The bend style of the outline: one straight segment from point to point.
constexpr int StraightBend = 2;

// The undo step the last pin array script opened.
cCmdContactArray::tGeneratedStep generatedStep;

QString ArrayText(const char* text)
{
  return Translate("d_pinarray", text, nullptr);
}

QString FormText(const char* text)
{
  return Translate("cPinPlacementDialog", text, nullptr);
}

} // namespace PinArrayDetail


// ---------------------------------------------------------------------------------
// The command

cCmdPinArray::cCmdPinArray() = default;

// The three lengths are one, two and three times 812800. The 0 matters beyond its value:
// BorderRect tests for it to decide whether the body has to shrink.
int32_t cCmdPinArray::PinLengthUnits(int lengthCode)
{
  switch (lengthCode) {
  case plShort: return 812800;
  case plMiddle: return 1625600;
  case plLong: return 2438400;
  default: return 0;
  }
}

// Returns the message for the user, or an empty string when a symbol is current. PrepareRun and
// Owner use the drawing unchecked, so they rely on this condition holding.
QString cCmdPinArray::WrongPlace() const
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentSymbol())
    return ArrayText("The Pinarray command can only be used in a symbol!");
  return QString();
}

void cCmdPinArray::PrepareRun()
{
  if (drawWindow)
    drawWindow->ShowLayers(cLayerSet{PinArrayDetail::PinsLayer, PinArrayDetail::SymbolsLayer, PinArrayDetail::NamesLayer});
  cDrawingSettings& settings = GetDrawing()->GetSettings();
  pinLength = PinLengthUnits(settings.pinLength);
  // The user's style has to be read before the next line overwrites it, or RestoreSettings would
  // give back the straight style.
  savedBendStyle = settings.wireBend;
  settings.wireBend = PinArrayDetail::StraightBend;
  SaveGroupAndLayer(PinArrayDetail::SymbolsLayer);
  QueueEvent(evParameterChanged);
}

bool cCmdPinArray::IsBackWord(const QString& text) const
{
  return text == QLatin1String("BackToPin");
}

QString cCmdPinArray::BackWord() const
{
  return QStringLiteral("BackToPin");
}

QString cCmdPinArray::DeleteStepName() const
{
  return QStringLiteral("Delete Pins");
}

QString cCmdPinArray::AddStepName() const
{
  return QStringLiteral("Add Pins");
}

cCmdPinArrayDialog* cCmdPinArray::NewDialog()
{
  return new cCmdPinArrayDialog(editorWindow, this);
}

oStructured* cCmdPinArray::Owner() const
{
  return GetDrawing()->GetCurrentSymbol();
}

bool cCmdPinArray::IsContact(oAny* child) const
{
  return child->ToPin();
}

// Entry i of the names and rotations belongs to pin i, so the three lists must come from the same
// ComputeLayout run.
QVector<tPoint> cCmdPinArray::AddContacts(cCommandScriptBuilder& script)
{
  const QVector<tPoint> pins = dialog->GetPinPoints();
  script.AddPins(pins, dialog->GetNames(), dialog->GetRotations());
  script.AddLayer(PinArrayDetail::SymbolsLayer);
  return pins;
}

// Goes through the script rather than setting the value directly, so that the straight style still
// holds for the script commands ahead of it.
void cCmdPinArray::RestoreSettings(cCommandScriptBuilder& script) const
{
  script.SetWireBend(savedBendStyle);
}

cCmdContactArray::tArrayRect cCmdPinArray::BorderRect() const
{
  tArrayRect body{dialog->GetOriginX(), dialog->GetOriginY(), dialog->GetWidth(), dialog->GetHeight()};
  if (pinLength == 0) {
    // Point pins have no line to reach the body: the body shrinks to half a pitch
    // inside them.
    const int64_t p = dialog->GetPitch();
    // Y grows upwards, so lowering top moves that edge inwards. With a pitch of 10, a body of 40
    // by 30 at (0, 0) becomes 30 by 20 at (5, -5).
    body.left += p / 2;
    body.top -= p / 2;
    body.width -= p;
    body.height -= p;
  }
  return body;
}

cCmdContactArray::tLabelPlaces cCmdPinArray::LabelPlaces() const
{
  const int64_t x = dialog->GetOriginX(), y = dialog->GetOriginY(), h = dialog->GetHeight();
  const int64_t p = dialog->GetPitch();
  // The name stands a tenth of a pitch above the top edge, the value one pitch below the bottom
  // edge: with y = 0, height 900 and pitch 100, at 10 and -1000.
  return {PinArrayDetail::NamesLayer, x, y + p / 10, PinArrayDetail::ValuesLayer, x, y - p - h};
}

cCmdContactArray::tGeneratedStep& cCmdPinArray::GeneratedStep() const
{
  return PinArrayDetail::generatedStep;
}

QString cCmdPinArray::ArrayText(const char* text) const
{
  return PinArrayDetail::ArrayText(text);
}

// ---------------------------------------------------------------------------------
// The dialog and the layout

cCmdPinArrayDialog::cCmdPinArrayDialog(cEditorWindow* window, cCmdPinArray* command)
    : cContactArrayDialog(window, command, PinArrayDetail::FormText("Place Pins")), command(command)
{
  BuildControls();
  ClearLayout();
}

void cCmdPinArrayDialog::BuildControls()
{
  const QString nameTip =
    PinArrayDetail::FormText("Pin names will start with the base name followed by a\nnumber that is incremented for each pin placed, "
             "starting\nwith the start index, and continuing to (start + count - 1) ");
  QGridLayout* grid = StartControls(QSize(659, 360), 4, nameTip);
  auto* sides = new QVBoxLayout;
  sides->setSpacing(2);
  // The bits arrays in LoadControls and ReadControls use this same order; box i and bit i must
  // stay matched.
  const struct {
    const char* text;
    const char* name;
  } sideRows[] = {{"Left", "checkBoxL"}, {"Right", "checkBoxR"}, {"Top", "checkBoxT"}, {"Bottom", "checkBoxB"}};
  for (int i = 0; i < 4; ++i) {
    sideBoxes[i] = new QCheckBox(PinArrayDetail::FormText(sideRows[i].text), this);
    sideBoxes[i]->setObjectName(QString::fromLatin1(sideRows[i].name));
    sides->addWidget(sideBoxes[i]);
  }
  grid->addLayout(sides, 1, 1);
  AddCountRows(grid, nameTip, PinArrayDetail::FormText("Pin count"), "numPins");
  AddSwitchBoxes(grid, 4, "Delete all pins, lines, and text objects whose values are >VALUE and >NAME",
                 "Draw a border around the pins in the Symbols layer", false);
  FinishControls(grid, -1);
}

// Any other number of words is refused without a message. Otherwise errors collects the messages,
// so that a bad start index does not hide a bad count, and ReadSwitches goes on from word 4.
bool cCmdPinArrayDialog::ParseOptions(const QStringList& words)
{
  if (words.size() != 8)
    return false;
  QString errors;
  sideMask = ParseSides(words[0]);
  if (sideMask == 0)
    errors += PinArrayDetail::ArrayText("Sides must be one of: L, R, T, B, or any combination of those\n");
  baseName = words[1];
  bool ok = false;
  startIndex = words[2].toInt(&ok, 10);
  if (!ok)
    errors += PinArrayDetail::ArrayText("Start index must be an integer\n");
  count = words[3].toInt(&ok, 10);
  if (!ok)
    errors += PinArrayDetail::ArrayText("Number of pins must be an integer\n");
  return ReadSwitches(words, 4, "Deletepins must be ON or OFF\n", errors);
}

void cCmdPinArrayDialog::LoadControls()
{
  LoadPicture(QStringLiteral(":/resources/breakout/PlacePinsDiagram.svg"));
  nameEdit->setText(baseName);
  countEdit->setText(QString::number(count));
  startEdit->setText(QString::number(startIndex));
  const int bits[] = {sideLeft, sideRight, sideTop, sideBottom};
  for (int i = 0; i < 4; ++i)
    sideBoxes[i]->setChecked((sideMask & bits[i]) != 0);
  ShowSwitches();
  ConnectControls();
}

void cCmdPinArrayDialog::ReadControls()
{
  const int bits[] = {sideLeft, sideRight, sideTop, sideBottom};
  sideMask = 0;
  for (int i = 0; i < 4; ++i)
    if (sideBoxes[i]->isChecked())
      sideMask |= bits[i];
  ClearLayout();
}

cContactArrayDialog::tCheckTexts cCmdPinArrayDialog::CheckTexts() const
{
  return {"Number of pins must be an integer >= 1",
          "Some pins already exist with the same name.  Delete these pins first or use the Delete "
          "Existing objects option.",
          "Cannot place pins near the origin, use the Delete Existing objects option or move pins "
          "prior to starting this command."};
}

// Measures an unrotated temporary text, so that the width of its box is the width of the text.
// Gives 0 without a drawing.
int32_t cCmdPinArrayDialog::MeasureName(const QString& text) const
{
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  if (!drawing)
    return 0;
  const cDrawingSettings& settings = drawing->GetSettings();
  oText measure;
  measure.Set(0, 0, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, cRotation(),
              settings.GetCurrentLayer(), text, 0);
  const cBox box = measure.GetBoundingBox();
  return box.right >= box.left ? int32_t(int64_t(box.right) - box.left) : 0;
}

int64_t cCmdPinArrayDialog::OutwardLength() const
{
  return command ? command->GetPinLength() : 0;
}

void cCmdPinArrayDialog::ComputeLayout()
{
  ClearLayout();
  const int64_t p = gridStep, n = count;
  // The widest name is the last one's, before it is upper-cased.
  const int64_t c = p > 0 ? MeasureName(baseName + QString::number(int64_t(startIndex) + n - 1)) / p : 0;
  int64_t index = startIndex;
  const int64_t length = OutwardLength();
  for (int bit : {sideLeft, sideRight, sideTop, sideBottom}) {
    // Equality rather than a bit test: this branch is for exactly one chosen side.
    if (sideMask != bit)
      continue;
    // Across the body c + 3 pitches make room for the names; along it n + 1 leave a free pitch at
    // both ends. For 8 pins on the left, pitch 100 and a name width of 250, c is 2, the body is
    // 500 by 900 and the pins stand at y = -100 to -800.
    const bool column = bit == sideLeft || bit == sideRight;
    boxWidth = column ? p * (c + 3) : p * (n + 1);
    boxHeight = column ? p * (n + 1) : p * (c + 3);
    tLongPoint first, step;
    switch (bit) {
    case sideLeft: first = {0, -p}, step = {0, -p}; break;
    case sideRight: first = {boxWidth, -p}, step = {0, -p}; break;
    case sideTop: first = {p, 0}, step = {p, 0}; break;
    default: first = {p, -boxHeight}, step = {p, 0}; break;
    }
    // Beyond the drawing area the pins are not even listed: the range check reports
    // the body's corner, whatever the count.
    if (InCoordinateRange(boxWidth + length, boxHeight + length))
      AddSidePins(bit, count, index, first, step);
    return;
  }
  int sides = 0;
  for (int bit : {sideLeft, sideRight, sideTop, sideBottom})
    if (sideMask & bit)
      ++sides;
  if (sides == 0)
    return;
  // Pins per side, rounded up so that the sides together can hold the full count: 10 pins on 4
  // sides give (10 + 3) / 4 = 3.
  const int64_t k = (n + sides - 1) / sides;
  // Two or more sides share a square body, with each row m = c + 2 pitches from the corners to
  // leave room for the names of the adjoining sides. With c = 2 and k = 3 the edge is 10 pitches;
  // the left pins stand 4, 5 and 6 pitches below the top, with 4 left under them.
  boxWidth = boxHeight = p * (2 * c + k + 3);
  const int64_t m = c + 2;
  if (!InCoordinateRange(boxWidth + length, boxHeight + length))
    return;
  // Left, bottom, right, top: the pins run counter-clockwise from the top of the left side.
  const struct {
    int bit;
    tLongPoint first;
    tLongPoint step;
  } order[] = {
    {sideLeft, {0, -m * p}, {0, -p}},
    {sideBottom, {m * p, -boxHeight}, {p, 0}},
    {sideRight, {boxWidth, m * p - boxHeight}, {0, p}},
    {sideTop, {boxWidth - m * p, 0}, {-p, 0}},
  };
  // index is passed by reference and carries the running number from side to side, so the order of
  // the table decides which side gets which numbers.
  for (const auto& side : order)
    if (sideMask & side.bit)
      AddSidePins(side.bit, int(k), index, side.first, side.step);
}

// Moves the row from the body edge outwards by the pin length and picks the rotation for that
// side. With a length of 300, a left row due to start at (0, -100) starts at (-300, -100) with R0.
void cCmdPinArrayDialog::AddSidePins(int side, int k, int64_t& index, tLongPoint point, tLongPoint step)
{
  const int64_t length = OutwardLength();
  const char* rotation = "R0";
  switch (side) {
  case sideLeft: point.x -= length, rotation = "R0"; break;
  case sideRight: point.x += length, rotation = "R180"; break;
  case sideTop: point.y += length, rotation = "R270"; break;
  default: point.y -= length, rotation = "R90"; break;
  }
  // Rotations follow the number of contacts really added, not k, so that the lists stay equally
  // long.
  const int added = AddSideContacts(k, index, point.x, point.y, step.x, step.y);
  for (int i = 0; i < added; ++i)
    rotations << QString::fromLatin1(rotation);
}

bool cCmdPinArrayDialog::IsNameTaken(const oDrawing& drawing, const QString& name) const
{
  return drawing.GetCurrentSymbol() && drawing.GetCurrentSymbol()->FindPin(name);
}

bool cCmdPinArrayDialog::IsPointTaken(const oDrawing& drawing, int32_t x, int32_t y) const
{
  return drawing.GetCurrentSymbol() && drawing.GetCurrentSymbol()->FindPinAt(x, y);
}

// Rotations must go together with the base class's layout, or old entries would be paired with new
// pins.
void cCmdPinArrayDialog::ClearLayout()
{
  cContactArrayDialog::ClearLayout();
  rotations.clear();
  boxLeft = boxTop = 0;
  boxWidth = boxHeight = 0;
}

QString cCmdPinArrayDialog::ArrayText(const char* text) const
{
  return PinArrayDetail::ArrayText(text);
}

QString cCmdPinArrayDialog::FormText(const char* text) const
{
  return PinArrayDetail::FormText(text);
}

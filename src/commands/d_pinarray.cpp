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

// Internal units per unit: micron, millimetre, mil, inch.
const double UnitFactors[] = {320.0, 320000.0, 8128.0, 8128000.0};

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

cCmdPinArray::~cCmdPinArray()
{
  DropGroup();
  delete dialog.data();
}

int32_t cCmdPinArray::PinLengthUnits(int lengthCode)
{
  switch (lengthCode) {
  case plShort: return 812800;
  case plMiddle: return 1625600;
  case plLong: return 2438400;
  default: return 0;
  }
}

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

bool cCmdPinArray::OpenDialog()
{
  delete dialog.data();
  dialog = new cCmdPinArrayDialog(editorWindow, this);
  dialog->ClearLayout();
  if (words.size() == 8 && !dialog->ParseOptions(words))
    return false;
  dialog->LoadControls();
  return true;
}

bool cCmdPinArray::ValidateDialog()
{
  return dialog->Validate();
}

bool cCmdPinArray::ExecuteDialog()
{
  return dialog->Execute();
}

bool cCmdPinArray::DeletesExisting() const
{
  return dialog->IsDeleteExisting();
}

bool cCmdPinArray::DrawsRectangle() const
{
  return dialog->IsDrawRectangle();
}

bool cCmdPinArray::IncludesName() const
{
  return dialog->IsIncludeName();
}

bool cCmdPinArray::IncludesValue() const
{
  return dialog->IsIncludeValue();
}

QVector<tPoint> cCmdPinArray::GroupPoints() const
{
  return dialog->GetGroupPoints();
}

QVector<tPoint> cCmdPinArray::AddContacts(cCommandScriptBuilder& script)
{
  const QVector<tPoint> pins = dialog->GetPinPoints();
  script.AddPins(pins, dialog->GetNames(), dialog->GetRotations());
  script.AddLayer(PinArrayDetail::SymbolsLayer);
  return pins;
}

void cCmdPinArray::RestoreSettings(cCommandScriptBuilder& script) const
{
  script.SetWireBend(savedBendStyle);
}

void cCmdPinArray::DeleteExisting()
{
  oSymbol* symbol = GetDrawing()->GetCurrentSymbol();
  std::vector<oAny*> pins, labels, wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(symbol->GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (child->ToPin())
      pins.push_back(child);
    else if (child->ToWire())
      wires.push_back(child);
    else if (const oText* text = child->ToText())
      if (text->GetText().compare(QLatin1String(">NAME"), Qt::CaseInsensitive) == 0 ||
          text->GetText().compare(QLatin1String(">VALUE"), Qt::CaseInsensitive) == 0)
        labels.push_back(child);
  }
  // A pin that a device connects to a pad is refused by the symbol and stays.
  for (const std::vector<oAny*>* list : {&pins, &labels, &wires})
    for (oAny* child : *list)
      symbol->DeleteChild(child);
}

cCmdContactArray::tArrayRect cCmdPinArray::BorderRect() const
{
  tArrayRect body{dialog->GetOriginX(), dialog->GetOriginY(), dialog->GetWidth(), dialog->GetHeight()};
  if (pinLength == 0) {
    // Point pins have no line to reach the body: the body shrinks to half a pitch
    // inside them.
    const int64_t p = dialog->GetPitch();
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
  return {PinArrayDetail::NamesLayer, x, y + p / 10, PinArrayDetail::ValuesLayer, x, y - p - h};
}

bool cCmdPinArray::HasLabel(const QString& text) const
{
  return GetDrawing()->GetCurrentSymbol()->FindText(text);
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
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  if (drawing) {
    const oGrid& grid = drawing->GetGrid();
    gridDistance = grid.GetDistance();
    gridUnit = grid.GetUnitDist();
    const double factor = gridUnit >= 0 && gridUnit <= 3 ? PinArrayDetail::UnitFactors[gridUnit] : PinArrayDetail::UnitFactors[0];
    pitch = int32_t(std::lround(gridDistance * factor));
  }
  BuildControls();
  ClearLayout();
}

void cCmdPinArrayDialog::BuildControls()
{
  setFixedSize(659, 360);
  const QString nameTip =
    PinArrayDetail::FormText("Pin names will start with the base name followed by a\nnumber that is incremented for each pin placed, "
             "starting\nwith the start index, and continuing to (start + count - 1) ");

  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(4);
  grid->addWidget(new QLabel(PinArrayDetail::FormText("Base Name"), this), 0, 0);
  nameEdit = new QLineEdit(this);
  nameEdit->setObjectName(QStringLiteral("name"));
  nameEdit->setToolTip(nameTip);
  grid->addWidget(nameEdit, 0, 1);

  grid->addWidget(new QLabel(PinArrayDetail::FormText("Sides"), this), 1, 0, Qt::AlignTop);
  auto* sides = new QVBoxLayout;
  sides->setSpacing(2);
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

  grid->addWidget(new QLabel(PinArrayDetail::FormText("Pin count"), this), 2, 0);
  countEdit = new QLineEdit(this);
  countEdit->setObjectName(QStringLiteral("numPins"));
  countEdit->setToolTip(nameTip);
  grid->addWidget(countEdit, 2, 1);

  grid->addWidget(new QLabel(PinArrayDetail::FormText("Start Index"), this), 3, 0);
  startEdit = new QLineEdit(this);
  startEdit->setObjectName(QStringLiteral("startIndex"));
  startEdit->setToolTip(nameTip);
  grid->addWidget(startEdit, 3, 1);

  const auto addBox = [&](int row, const char* text, const char* name, const char* tip) {
    auto* box = new QCheckBox(PinArrayDetail::FormText(text), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(PinArrayDetail::FormText(tip));
    grid->addWidget(box, row, 1);
    return box;
  };
  deleteBox = addBox(4, "Delete existing", "deleteObjsCheckbox",
                     "Delete all pins, lines, and text objects whose values are >VALUE and >NAME");
  rectangleBox = addBox(5, "Generate rectangle", "genRectCheckbox", "Draw a border around the pins in the Symbols layer");
  nameBox = addBox(6, "Include >NAME", "includeNameCheckbox", "Include special label with this value");
  valueBox = addBox(7, "Include >VALUE", "includeValueCheckbox", "Include special label with this value");

  auto* left = new QVBoxLayout;
  left->addLayout(grid);
  left->addStretch(1);
  FinishControls(left);
}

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
  ReadSwitches(words, 4, "Deletepins must be ON or OFF\n", errors);
  if (errors.isEmpty())
    return true;
  ShowError(errors);
  return false;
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

bool cCmdPinArrayDialog::Validate()
{
  for (QLineEdit* edit : {nameEdit, startEdit, countEdit})
    edit->setText(edit->text().trimmed());
  baseName = nameEdit->text();
  startIndex = startEdit->text().toInt(&startValid, 10);
  count = countEdit->text().toInt(&countValid, 10);
  const int bits[] = {sideLeft, sideRight, sideTop, sideBottom};
  sideMask = 0;
  for (int i = 0; i < 4; ++i)
    if (sideBoxes[i]->isChecked())
      sideMask |= bits[i];
  ReadSwitchBoxes();
  ClearLayout();

  const char* failure = nullptr;
  if (baseName.isEmpty())
    failure = "Name field cannot be empty";
  else if (sideMask == 0)
    failure = "You must choose the sides";
  else if (!startValid || startIndex < 0)
    failure = "Start index must be an integer >= 0";
  else if (!countValid || count < 1)
    failure = "Number of pins must be an integer >= 1";
  if (failure) {
    ShowError(PinArrayDetail::ArrayText(failure));
    return false;
  }

  ComputeLayout();
  if (!LayoutInRange())
    return false;
  if (deleteExisting)
    return true;
  if (!NamesAreFree()) {
    ShowError(PinArrayDetail::ArrayText("Some pins already exist with the same name.  Delete these pins first or use the Delete "
                        "Existing objects option."));
    return false;
  }
  if (!FindFreePlace()) {
    ShowError(PinArrayDetail::ArrayText("Cannot place pins near the origin, use the Delete Existing objects option or move pins "
                        "prior to starting this command."));
    return false;
  }
  return LayoutInRange();
}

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
  const int64_t p = pitch, n = count;
  // The widest name is the last one's, before it is upper-cased.
  const int64_t c = p > 0 ? MeasureName(baseName + QString::number(int64_t(startIndex) + n - 1)) / p : 0;
  int64_t index = startIndex;
  const int64_t length = OutwardLength();
  for (int bit : {sideLeft, sideRight, sideTop, sideBottom}) {
    if (sideMask != bit)
      continue;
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
  const int64_t k = (n + sides - 1) / sides;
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
  for (const auto& side : order)
    if (sideMask & side.bit)
      AddSidePins(side.bit, int(k), index, side.first, side.step);
}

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
  for (int i = 0; i < k && int(contactPoints.size()) < count; ++i) {
    contactPoints.push_back(point);
    groupPoints.push_back(point);
    names << (baseName + QString::number(index)).toUpper();
    rotations << QString::fromLatin1(rotation);
    ++index;
    point.x += step.x;
    point.y += step.y;
  }
}

bool cCmdPinArrayDialog::NamesAreFree() const
{
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  const oSymbol* symbol = drawing ? drawing->GetCurrentSymbol() : nullptr;
  if (!symbol)
    return true;
  return std::none_of(names.begin(), names.end(), [&](const QString& name) { return symbol->FindPin(name); });
}

bool cCmdPinArrayDialog::IsPlaceFree() const
{
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  const oSymbol* symbol = drawing ? drawing->GetCurrentSymbol() : nullptr;
  if (!symbol)
    return true;
  for (const tLongPoint& point : contactPoints)
    // Nothing can lie beyond what a coordinate holds; the range check reports such a place.
    if (InCoordinateRange(point.x, point.y) && symbol->FindPinAt(int32_t(point.x), int32_t(point.y)))
      return false;
  return true;
}

void cCmdPinArrayDialog::ClearLayout()
{
  cContactArrayDialog::ClearLayout();
  rotations.clear();
  boxLeft = boxTop = 0;
  boxWidth = boxHeight = 0;
}

QVector<tPoint> cCmdPinArrayDialog::GetPinPoints() const
{
  QVector<tPoint> list;
  for (const tLongPoint& point : contactPoints)
    list << tPoint(int32_t(point.x), int32_t(point.y));
  return list;
}

QString cCmdPinArrayDialog::ArrayText(const char* text) const
{
  return PinArrayDetail::ArrayText(text);
}

QString cCmdPinArrayDialog::FormText(const char* text) const
{
  return PinArrayDetail::FormText(text);
}

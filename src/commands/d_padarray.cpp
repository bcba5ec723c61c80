/*
 * Places a row, a column or two facing sides of pads or smds in a footprint, with an optional
 * border and labels. The command supplies what is particular to pads and smds: texts, layers,
 * script lines and the places of border and labels. The dialog takes its options either from
 * eleven command words or from its controls, keeps them in the same fields, and ComputeLayout
 * turns them into contacts and an outline box. Spacing depends on the unit factor, so the unit has
 * to be set before the spacing is read. One file-wide record of the generated undo step serves
 * both kinds.
 */
#include "commands/d_padarray.h"

#include "checks/designrules.h"
#include "commands/d_label.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/gridsnap.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_text.h"
#include "settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace PadArrayDetail {

// The undo step the last pad or SMD array script opened.
cCmdContactArray::tGeneratedStep generatedStep;

// A single-precision product truncated towards zero, held in 64 bits.
int64_t TruncatedProduct(float value, int factor)
{
  // A fraction is cut off, not rounded: 1.5 times 3 is 4.5 and gives 4, and -4.5 gives -4. An
  // infinite product ends at the limit of its sign.
  const float product = value * float(factor);
  if (!std::isfinite(product))
    return product < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  // Converting a float outside the 64-bit range is undefined in C++, so the value is capped at
  // 9.0e18, a little below the limit of about 9.22e18.
  if (std::fabs(product) >= 9.0e18f)
    return product < 0 ? -int64_t(9.0e18) : int64_t(9.0e18);
  return int64_t(product);
}

// The translation context is part of the lookup: a text moved between ArrayText and FormText is
// searched under another context and can lose its translation.
QString ArrayText(const char* text)
{
  return Translate("d_padarray", text, nullptr);
}

QString FormText(const char* text)
{
  return Translate("cPadPlacementDialog", text, nullptr);
}

} // namespace PadArrayDetail

using namespace PadArrayDetail;

// ---------------------------------------------------------------------------------
// The command

cCmdPadArray::cCmdPadArray(int contactCode) : kind(contactCode == cmdSmd ? cmdSmd : cmdPad) {}

QString cCmdPadArray::GetKindName() const
{
  return IsPadKind() ? QStringLiteral("Padarray") : QStringLiteral("Smdarray");
}

// An empty text means the command may run here; otherwise it is the message to show. Several
// methods below use the drawing without a check of their own.
QString cCmdPadArray::WrongPlace() const
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetCurrentPackage())
    return ArrayText("The %1 command can only be used in a footprint!").arg(GetKindName());
  return QString();
}

// Needs a drawing: the pad flags are reset in its settings without a test for null.
void cCmdPadArray::PrepareRun()
{
  QueueEvent(evParameterChanged);
  if (drawWindow)
    drawWindow->ShowLayers(cLayerSet(ContactLayer()));
  GetDrawing()->GetSettings().ResetPadFlags(false);
  SaveGroupAndLayer(ContactLayer());
}

// Either word is accepted whichever kind is being placed, and the case of the letters counts.
bool cCmdPadArray::IsBackWord(const QString& text) const
{
  return text == QLatin1String("BackToPad") || text == QLatin1String("BackToSmd");
}

QString cCmdPadArray::BackWord() const
{
  return IsPadKind() ? QStringLiteral("BackToPad") : QStringLiteral("BackToSmd");
}

int cCmdPadArray::ArrayCode() const
{
  return IsPadKind() ? cmdPadarray : cmdSmdarray;
}

QString cCmdPadArray::DeleteStepName() const
{
  return QStringLiteral("Delete Pads");
}

QString cCmdPadArray::AddStepName() const
{
  return IsPadKind() ? QStringLiteral("Add Pads") : QStringLiteral("Add Smds");
}

cCmdPadArrayDialog* cCmdPadArray::NewDialog()
{
  return new cCmdPadArrayDialog(editorWindow, this, kind);
}

// No words means no unit was named, so the one of the grid applies.
void cCmdPadArray::WithoutOptionWords()
{
  dialog->UnitFromGrid();
}

oStructured* cCmdPadArray::Owner() const
{
  return GetDrawing()->GetCurrentPackage();
}

bool cCmdPadArray::IsContact(oAny* child) const
{
  return child->ToContact();
}

QVector<tPoint> cCmdPadArray::AddContacts(cCommandScriptBuilder& script)
{
  // A quarter turn is 1024, so 2048 gives R180 and 3072 gives R270. Mirror and spin bits are
  // masked off and do not reach the script.
  const int angle = GetDrawing()->GetSettings().rotation.word & cRotation::AngleMask;
  const QString rotationWord = angle == 0      ? QStringLiteral("R0")
                               : angle == 1024 ? QStringLiteral("R90")
                               : angle == 2048 ? QStringLiteral("R180")
                                               : QStringLiteral("R270");
  const QVector<tPoint> positions = dialog->GetPositions();
  script.AddLayer(ContactLayer());
  script.AddPads(positions, dialog->GetNames(), rotationWord, IsPadKind());
  // The script leaves the contact layer again, so that what is added after the contacts does not
  // land on it.
  script.AddLayer(21);
  return positions;
}

cCmdContactArray::tArrayRect cCmdPadArray::BorderRect() const
{
  return {dialog->GetOutlineLeft(), dialog->GetOutlineTop(), dialog->GetOutlineWidth(), dialog->GetOutlineHeight()};
}

cCmdContactArray::tLabelPlaces cCmdPadArray::LabelPlaces() const
{
  const int64_t size = GetDrawing()->GetSettings().textSize.GetCurrent();
  // Y grows upwards. With a text size of 6000 the first label sits 1000 above the top edge; the
  // second lies 7000 below the bottom edge, which is its own height plus the same gap of 1000.
  const int64_t l = dialog->GetOutlineLeft(), t = dialog->GetOutlineTop(), h = dialog->GetOutlineHeight();
  return {25, l, t + size / 6, 27, l, t - h - 7 * size / 6};
}

// Returned by reference, so what is written through it outlives this command object and is seen by
// the next pad or smd array.
cCmdContactArray::tGeneratedStep& cCmdPadArray::GeneratedStep() const
{
  return generatedStep;
}

QString cCmdPadArray::ArrayText(const char* text) const
{
  return PadArrayDetail::ArrayText(text);
}

// ---------------------------------------------------------------------------------
// The dialog and the layout

const char* const cCmdPadArrayDialog::UnitNames[] = {"mic", "mm", "mil", "inch", nullptr};

cCmdPadArrayDialog::cCmdPadArrayDialog(cEditorWindow* window, cCmdPadArray* command, int kind)
    : cContactArrayDialog(window, command, kind == cmdSmd ? FormText("Place Smds") : FormText("Place Pads")),
      kind(kind)
{
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  // Taken once when the dialog is made; ComputeLayout uses this copy and not the rotation the
  // settings have later.
  if (drawing)
    rotation = drawing->GetSettings().rotation;
  BuildControls();
  ClearLayout();
}

void cCmdPadArrayDialog::BuildControls()
{
  const bool smd = kind == cmdSmd;
  const QString nameTip =
    FormText("Pad/Smd names will start with the base name followed by a\nnumber that is incremented for each pad/smd "
             "placed, starting\nwith the start index, and continuing to (start + count - 1) ");
  QGridLayout* grid = StartControls(QSize(671, 395), 2, nameTip);
  sidesList = new QListWidget(this);
  sidesList->setObjectName(QStringLiteral("sidesList"));
  sidesList->setSelectionMode(QAbstractItemView::SingleSelection);
  // SidesFromList and ShowSides address these rows by number, so their order must change in all
  // three places together.
  for (const char* row : {"Left", "Right", "Left and Right", "Top", "Bottom", "Top and Bottom"})
    sidesList->addItem(FormText(row));
  // All six rows in view, without a scroll bar.
  sidesList->setFixedHeight(sidesList->sizeHintForRow(0) * 6 + 2 * sidesList->frameWidth() + 6);
  sidesList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->addWidget(sidesList, 1, 1);
  AddCountRows(grid, nameTip, smd ? FormText("Smd Count") : FormText("Pad Count"), "numPads");

  auto* spacing = new QHBoxLayout;
  spacing->addWidget(new QLabel(smd ? FormText("Smd Spacing") : FormText("Pad Spacing"), this));
  spacing->addWidget(new QLabel(FormText("dX"), this));
  dxEdit = new QLineEdit(this);
  dxEdit->setObjectName(QStringLiteral("padDx"));
  dxEdit->setToolTip(FormText("Distance in x direction between placed pads/smds"));
  spacing->addWidget(dxEdit);
  spacing->addWidget(new QLabel(FormText("dY"), this));
  dyEdit = new QLineEdit(this);
  dyEdit->setObjectName(QStringLiteral("padDy"));
  dyEdit->setToolTip(FormText("Distance in y direction between placed pads/smds"));
  spacing->addWidget(dyEdit);
  unitsBox = new QComboBox(this);
  unitsBox->setObjectName(QStringLiteral("units"));
  unitsBox->setToolTip(FormText("Units corresponding to dX and dY"));
  // The box is filled in table order, so its index is the unit number that LoadControls and
  // ReadControls pass back and forth.
  for (int i = 0; UnitNames[i]; ++i)
    unitsBox->addItem(ArrayText(UnitNames[i]));
  spacing->addWidget(unitsBox);
  grid->addLayout(spacing, 4, 0, 1, 2);

  AddSwitchBoxes(grid, 8, "Delete all pads/smds, lines, and text objects whose values are >VALUE and >NAME",
                 "Draw a border around the pads in the tPlace layer", true);
  FinishControls(grid, 2);
}

// The words are sides, base name, start index, count, dX, dY, unit and then the switches from
// index 7 on. Messages are collected so that one pass reports every bad word, but fields are
// overwritten even when a word is refused.
bool cCmdPadArrayDialog::ParseOptions(const QStringList& words)
{
  if (words.size() != 11)
    return false;
  QString errors;
  const int sides = ParseSides(words[0]);
  // A single side or two facing ones are allowed: 3 is 1 with 2 and 12 is 4 with 8, while 5 would
  // join neighbouring sides and is refused.
  if (sides != 1 && sides != 2 && sides != 3 && sides != 4 && sides != 8 && sides != 12)
    errors += ArrayText("Sides must be one of: L, R, LR, T, B, or TB\n");
  sideMask = sides;
  baseName = words[1];
  bool ok = false;
  startIndex = words[2].toInt(&ok, 10);
  if (!ok)
    errors += ArrayText("Start index must be an integer\n");
  count = words[3].toInt(&ok, 10);
  if (!ok)
    errors += ArrayText("Number of pads must be an integer\n");
  // The unit first: the spacing is read in it.
  if (!SetUnitByName(words[6]))
    UnitFromGrid();
  bool dxOk = false, dyOk = false;
  SetSpacing(words[4], words[5], &dxOk, &dyOk);
  if (!dxOk || !dyOk)
    errors += ArrayText("DX and DY must be numeric values\n");
  return ReadSwitches(words, 7, "Deletepads must be ON or OFF\n", errors);
}

// A grid unit outside 0 to 3 has no entry in UnitNames and becomes 0, which is mic. The same
// fallback serves an unknown unit word, without an error.
void cCmdPadArrayDialog::UnitFromGrid()
{
  unit = gridUnit >= 0 && gridUnit <= 3 ? gridUnit : 0;
  SetUnitFactor(unit);
}

// The case of the word does not matter. When nothing matches, unit and factor stay as they were
// and the caller has to choose.
bool cCmdPadArrayDialog::SetUnitByName(const QString& word)
{
  for (int i = 0; UnitNames[i]; ++i)
    if (word.compare(QLatin1String(UnitNames[i]), Qt::CaseInsensitive) == 0) {
      unit = i;
      SetUnitFactor(unit);
      return true;
    }
  return false;
}

// Changes the factor only. Steps already computed keep the old one until SetSpacing runs again.
void cCmdPadArrayDialog::SetUnitFactor(int newUnit)
{
  unitFactor = int(std::lround(UnitFactor(newUnit)));
}

void cCmdPadArrayDialog::SetSpacing(const QString& dxText, const QString& dyText, bool* dxOk, bool* dyOk)
{
  // Text that is no number gives 0 and clears its flag, so both the value and the step are 0 then.
  // The conversion expects a decimal point whatever the system language.
  dX = dxText.toFloat(dxOk);
  dY = dyText.toFloat(dyOk);
  stepX = TruncatedProduct(dX, unitFactor);
  stepY = TruncatedProduct(dY, unitFactor);
}

void cCmdPadArrayDialog::LoadControls()
{
  const QString file = kind == cmdSmd ? QStringLiteral(":/resources/breakout/PlaceSmdsDiagram.svg")
                                      : QStringLiteral(":/resources/breakout/PlacePadsDiagram.svg");
  LoadPicture(file);
  unitsBox->setCurrentIndex(unit);
  // Six significant digits hide the noise of single precision: 0.1 is shown as 0.1 and not as
  // 0.100000001490116.
  dxEdit->setText(QString::number(double(dX), 'g', 6));
  dyEdit->setText(QString::number(double(dY), 'g', 6));
  nameEdit->setText(baseName);
  countEdit->setText(QString::number(count));
  startEdit->setText(QString::number(startIndex));
  ShowSides();
  ShowSwitches();
  // Connected last, so that filling the fields above does not set off the handlers of the
  // controls.
  ConnectControls();
}

void cCmdPadArrayDialog::ReadControls()
{
  // A box without a selection reports -1, which would be no valid unit and becomes 0. The factor
  // has to be in place before SetSpacing multiplies by it.
  unit = std::max(0, unitsBox->currentIndex());
  SetUnitFactor(unit);
  SetSpacing(dxEdit->text(), dyEdit->text(), &dxValid, &dyValid);
  sideMask = SidesFromList();
}

// Returns the untranslated message of the first rule that is broken, or null when the options can
// be used. The rules look at the truncated steps, so a spacing smaller than one internal unit
// counts as zero.
const char* cCmdPadArrayDialog::OptionsFailure() const
{
  const bool leftOrRight = (sideMask & (sideLeft | sideRight)) != 0;
  const bool topOrBottom = (sideMask & (sideTop | sideBottom)) != 0;
  const bool bothColumns = (sideMask & (sideLeft | sideRight)) == (sideLeft | sideRight);
  const bool bothRows = (sideMask & (sideTop | sideBottom)) == (sideTop | sideBottom);
  if (!dxValid || !dyValid)
    return "X and Y-direction increment (dX, dY) have to be a valid floating point numbers (example:  dX = 1.0, "
           "dY = 0.2)";
  if (stepX == 0 && stepY == 0 && count >= 2)
    return "X and Y-direction increment (dX, dY) cannot both be zero";
  // Two facing sides need both steps whatever the count: one separates the contacts of a side, the
  // other the two sides.
  if ((bothColumns || bothRows) && (stepX == 0 || stepY == 0))
    return "Both X and Y-direction increment (dX, dY) have to be non-zero for this selection";
  // A single column may have a zero dY only for one contact. With two, dX 1 and dY 0 pass the
  // first test on the steps but would put both contacts on the same point, since a column advances
  // by dY alone.
  if (leftOrRight && stepY == 0 && count > 1)
    return "Y-direction increment dY has to be a valid numeric value for this selection (example:  1.0)";
  if (topOrBottom && stepX == 0 && count > 1)
    return "X-direction increment dX has to be a valid numeric value for this selection (example:  1.0)";
  return nullptr;
}

cContactArrayDialog::tCheckTexts cCmdPadArrayDialog::CheckTexts() const
{
  return {"Number of pads must be an integer >= 1",
          "Some pads already exist with the same name.  Delete these pads first or use the Delete "
          "Existing objects option.",
          "Cannot place pads, use the Delete Existing objects option or move existing pads prior to "
          "starting this command. "};
}

// Puts the first contact of a single side at 0,0 and builds the outline around the contacts with y
// growing upwards. Without a drawing the layout stays empty. All sums are kept in 64 bits, as
// count times step can pass the 32-bit range.
void cCmdPadArrayDialog::ComputeLayout()
{
  ClearLayout();
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  if (!drawing)
    return;
  const cDrawingSettings& settings = drawing->GetSettings();
  const bool pads = kind != cmdSmd;
  int64_t h = 0, v = 0;
  if (pads) {
    const int drill = settings.padDrill.GetCurrent();
    const int diameter = settings.padDiameter.GetCurrent();
    const cDesignRules* rules = drawing->GetDesignRules();
    // A pad counts as square with the diameter the design rules give for its drill and set
    // diameter, or the set diameter when there are no rules. An smd has separate sizes.
    h = v = rules ? rules->GetPadDiameter(1, drill, diameter) : diameter;
  } else {
    h = settings.smdSize.GetCurrentX();
    v = settings.smdSize.GetCurrentY();
  }
  const int r = rotation.word;
  // For shapes 3 and 4 the box gets one more pad size along the pad's direction: in x at 0 and
  // 2048, in y at 1024 and 3072.
  const bool elongated = pads && (settings.padShape == 3 || settings.padShape == 4);
  const int64_t ex = elongated && (r & ~2048) == 0 ? 1 : 0;
  const int64_t ey = elongated && ((r - 1024) & ~2048) == 0 ? 1 : 0;
  const int64_t n = count, dx = stepX, dy = stepY;

  // The extra length lies on the side the rotation points to. With h 100 the box of one such pad
  // runs from -100 to 200 at rotation 0 and from -200 to 100 at 2048.
  boxLeft = ex == 1 && r == 2048 ? -2 * h : -h;
  boxTop = ey == 1 && r == 1024 ? 2 * v : v;
  int64_t index = startIndex;
  // Four contacts with v 60 and dY 100 stand at 0, -100, -200 and -300. The height is 120 + 300 =
  // 420, so from the top at 60 the box ends at -360, as far from the last centre as from the
  // first.
  if (sideMask == sideLeft || sideMask == sideRight) {
    boxWidth = (2 + ex) * h;
    boxHeight = (2 + ey) * v + (n - 1) * dy;
    AddSideContacts(count, index, 0, 0, 0, -dy);
  } else if (sideMask == sideTop || sideMask == sideBottom) {
    boxWidth = (2 + ex) * h + (n - 1) * dx;
    boxHeight = (2 + ey) * v;
    AddSideContacts(count, index, 0, 0, dx, 0);
  } else {
    const int sides = SidesText().size();
    // Rounded up, so that both sides are equally long: a count of 7 asks for (7 + 1) / 2 = 4
    // contacts on each side.
    const int perSide = sides == 1 ? count : (count + sides - 1) / sides;
    const int64_t k = perSide;
    if ((sideMask & (sideLeft | sideRight)) == (sideLeft | sideRight)) {
      boxWidth = (2 + ex) * h + dx;
      boxHeight = (2 + ey) * v + (k - 1) * dy;
      // Runs down the left column and back up the right one. With 4 on a side, dX 300 and dY 100
      // the left ends at 0,-300, the right starts at 300,-300 and ends at 300,0, so the last
      // contact faces the first.
      AddSideContacts(perSide, index, 0, 0, 0, -dy);
      AddSideContacts(perSide, index, dx, -(k - 1) * dy, 0, dy);
    } else {
      boxHeight = dy + (2 + ey) * v;
      boxWidth = (2 + ex) * h + (k - 1) * dx;
      // Also counter-clockwise, but from the lower row: with 4 on a side, dX 100 and dY 300 it
      // goes from 0,-300 to 300,-300, then back along the top from 300,0 to 0,0. Here the origin
      // is the last contact and not the first.
      AddSideContacts(perSide, index, 0, -dy, dx, 0);
      AddSideContacts(perSide, index, (k - 1) * dx, 0, -dx, 0);
    }
  }
}

bool cCmdPadArrayDialog::IsNameTaken(const oDrawing& drawing, const QString& name) const
{
  return drawing.GetCurrentPackage() && drawing.GetCurrentPackage()->FindContact(name);
}

bool cCmdPadArrayDialog::IsPointTaken(const oDrawing& drawing, int32_t x, int32_t y) const
{
  // Only the current layer of the settings is searched, so the answer depends on that layer being
  // the one the contacts will go to.
  const oPackage* package = drawing.GetCurrentPackage();
  return package && package->FindContactAt(x, y, cLayerSet(drawing.GetSettings().GetCurrentLayer()));
}

// The masks stand in the order of the rows BuildControls adds. With no row selected the result is
// 0.
int cCmdPadArrayDialog::SidesFromList() const
{
  static const int rowMasks[] = {sideLeft,   sideRight,  sideLeft | sideRight,
                                 sideTop,    sideBottom, sideTop | sideBottom};
  int mask = 0;
  for (int row = 0; row < 6; ++row)
    if (sidesList->item(row)->isSelected())
      mask |= rowMasks[row];
  return mask;
}

void cCmdPadArrayDialog::ShowSides()
{
  sidesList->clearSelection();
  const auto select = [&](int row, bool on) { sidesList->item(row)->setSelected(on); };
  // The pairs are tested first, because their masks also contain the bits of the single rows and
  // the list can hold only one selection.
  if ((sideMask & (sideLeft | sideRight)) == (sideLeft | sideRight)) {
    select(2, true);
  } else if ((sideMask & (sideTop | sideBottom)) == (sideTop | sideBottom)) {
    select(5, true);
  } else {
    select(0, (sideMask & sideLeft) != 0);
    select(1, (sideMask & sideRight) != 0);
    select(3, (sideMask & sideTop) != 0);
    select(4, (sideMask & sideBottom) != 0);
  }
}

// Gives the letters in the fixed order L, R, T, B, so a pair reads LR or TB as the option words
// do. ComputeLayout uses the length as the number of sides, so each side must stay one letter.
QString cCmdPadArrayDialog::SidesText() const
{
  QString text;
  if (sideMask & sideLeft)
    text += QLatin1Char('L');
  if (sideMask & sideRight)
    text += QLatin1Char('R');
  if (sideMask & sideTop)
    text += QLatin1Char('T');
  if (sideMask & sideBottom)
    text += QLatin1Char('B');
  return text;
}

QString cCmdPadArrayDialog::ArrayText(const char* text) const
{
  return PadArrayDetail::ArrayText(text);
}

QString cCmdPadArrayDialog::FormText(const char* text) const
{
  return PadArrayDetail::FormText(text);
}

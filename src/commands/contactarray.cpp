/*
 * Generates an array of contacts from command words or a dialog, as a script of commands that runs
 * after the command itself has finished. Both ways pass through the dialog's Validate, which
 * computes the layout and, unless existing objects are to be deleted, moves it to a free place.
 * Generate then queues contacts, border, labels and a group around them. After a dialog the script
 * starts the command again, and that second instance lifts the group in RightClick and sets it
 * down in Release. Mode flags reach it as quoted words, the undo position through GeneratedStep.
 */
#include "commands/contactarray.h"

#include "commands/d_label.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/gridsnap.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_list.h"
#include "model/o_multip.h"
#include "model/o_text.h"
#include "settings.h"

#include <QBitmap>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLatin1Char>
#include <QLatin1String>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ContactArrayDetail {

// Internal units per unit: micron, millimetre, mil, inch.
const double UnitFactors[] = {320.0, 320000.0, 8128.0, 8128000.0};

// The largest coordinate a drawing holds, as the command line checks typed points.
constexpr int64_t CoordinateLimit = 640000000;

// Positions are tried this many steps to the right before the search gives up.
constexpr int FreePlaceTries = 10000;

// Narrows to 32 bits without a check of its own: the points must have passed LayoutInRange, whose
// limit lies well inside int32_t.
QVector<tPoint> ToPoints(const std::vector<cContactArrayDialog::tLongPoint>& points)
{
  QVector<tPoint> list;
  for (const cContactArrayDialog::tLongPoint& point : points)
    list << tPoint(int32_t(point.x), int32_t(point.y));
  return list;
}

} // namespace ContactArrayDetail

// Release calls this again for the next array in apply mode, so the flags of the last run are
// reset here. An instance started by the script gets applyMode and backToContact afterwards,
// through QuotedParameter.
cCommand::eCommandState cCmdContactArray::Start()
{
  const QString wrongPlace = WrongPlace();
  if (!wrongPlace.isEmpty())
    return Error(wrongPlace);
  applyMode = placed = fromCommandLine = backToContact = returned = false;
  words.clear();
  carriedGroup = nullptr;
  dialogPending = true;
  state = 0;
  PrepareRun();
  return csContinue;
}

// Both values must be read before the layer is switched, because Generate queues savedLayer and
// savedGroupDefault at the end of its script to put the user's settings back.
void cCmdContactArray::SaveGroupAndLayer(int layer)
{
  savedGroupDefault = KelvoRc.GetInt(QStringLiteral("Option.GroupDefault"), 1) != 0;
  savedLayer = GetDrawing()->GetSettings().GetCurrentLayer();
  SetCurrentLayer(layer, true);
}

cCommand::eCommandState cCmdContactArray::QuotedParameter(const QString& text)
{
  if (text == QLatin1String("WasApplyMode"))
    applyMode = true;
  else if (IsBackWord(text))
    backToContact = true;
  return csContinue;
}

cCommand::eCommandState cCmdContactArray::WordParameter(const QString& text)
{
  // Words are only collected until OptionWordCount() is reached. If that count were 9, words one
  // to eight would just continue, the ninth would start the work, and a tenth would end in the
  // error.
  const int wordCount = OptionWordCount();
  if (words.size() >= wordCount)
    return Error(ArrayText("Invalid option: %1").arg(text));
  words << text;
  if (words.size() < wordCount)
    return csContinue;
  // A word after the last option refuses the whole line: nothing is made before it came.
  if (queue && !queue->IsEmpty() && queue->entries.front()->code == evWord)
    return csContinue;
  // The dialog is opened but not executed here. Validate reads its controls, not the words, so the
  // options must already stand in the controls when it runs.
  if (!OpenDialog() || !ArrayDialog()->Validate())
    return csError;
  applyMode = false;
  fromCommandLine = true;
  return Generate();
}

// Reached at the end of the line. dialogPending is still set when neither a full set of words nor
// a lifted group came before, and only then does the dialog appear. A cancelled dialog goes back
// to the contact command if that was asked for.
cCommand::eCommandState cCmdContactArray::AfterParameters()
{
  if (dialogPending) {
    if (!OpenDialog())
      return csError;
    dialogPending = false;
    if (ArrayDialog()->Execute())
      return Generate();
  }
  ReturnToContact();
  return csError;
}

cCommand::eCommandState cCmdContactArray::Generate()
{
  oDrawing* drawing = GetDrawing();
  cContactArrayDialog* dialog = ArrayDialog();
  if (!drawing || !dialog)
    return csError;
  // Deletion happens at once and in an undo step of its own, while the rest is only queued. So the
  // label search in AddLabels no longer finds a deleted >NAME or >VALUE and adds a new one, and
  // Escape takes back the array but not the deletion.
  drawing->BeginUndoStep(GetCommandLine(DeleteStepName()));
  if (dialog->IsDeleteExisting())
    DeleteExisting();
  drawing->EndUndoStep();

  // Starts with the points the layout recorded; AddBorder and AddLabels append theirs, so that the
  // group drawn around them at the end takes in lines and texts too.
  QVector<tPoint> groupPoints = dialog->GetGroupPoints();
  cCommandScriptBuilder script(drawing, queue);
  script.AddMarker(GetCommandLine(AddStepName()));
  const QVector<tPoint> contacts = AddContacts(script);
  if (dialog->IsDrawRectangle())
    AddBorder(script, groupPoints);
  AddLabels(script, groupPoints);
  script.SetGroupDefault(true);
  script.AddGroup(groupPoints);
  // The undo step closes before layer and settings are put back, so undoing the array does not
  // touch them.
  script.AddEndMarker();
  script.AddLayer(savedLayer);
  RestoreSettings(script);
  script.SetGroupDefault(savedGroupDefault);
  // An array from command words stays where it was generated; one from the dialog is lifted at its
  // first contact by a right click on that point.
  if (!fromCommandLine && !contacts.isEmpty()) {
    script.AddCommand(ArrayCode());
    if (applyMode)
      script.AddQuoted(QStringLiteral("WasApplyMode"));
    if (backToContact)
      script.AddQuoted(BackWord());
    // No end of line: the new instance picks the group up and waits for the click.
    script.AddPoint(contacts.first().x, contacts.first().y, pmRightClick | cCommandScriptBuilder::TypedPoint);
  }
  // Only a script that hands the array to the cursor can be taken back by Escape.
  const cUndoHandler* log = fromCommandLine ? nullptr : drawing->GetWindowUndoHandler();
  // The position is noted before the queued script runs. With 12 noted, the script's own step
  // brings it to 13, which is what UndoGenerated looks for.
  GeneratedStep() = {log, log ? log->GetUndoPosition() : -1};
  script.Flush();
  return csFinished;
}

void cCmdContactArray::DeleteExisting()
{
  oStructured* owner = Owner();
  // Children are gathered first and deleted afterwards, so the list does not change under the
  // iterator. Texts other than >NAME and >VALUE, in whatever case, are left alone.
  std::vector<oAny*> contacts, wires, labels;
  for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (IsContact(child))
      contacts.push_back(child);
    else if (child->ToWire())
      wires.push_back(child);
    else if (const oText* text = child->ToText())
      if (text->GetText().compare(QLatin1String(">NAME"), Qt::CaseInsensitive) == 0 ||
          text->GetText().compare(QLatin1String(">VALUE"), Qt::CaseInsensitive) == 0)
        labels.push_back(child);
  }
  // A pin that a device connects to a pad is refused by the symbol and stays.
  const std::vector<oAny*>* order[] = {&contacts, &wires, &labels};
  if (LabelsBeforeLines())
    std::swap(order[1], order[2]);
  for (const std::vector<oAny*>* list : order)
    for (oAny* child : *list)
      owner->DeleteChild(child);
}

void cCmdContactArray::AddBorder(cCommandScriptBuilder& script, QVector<tPoint>& groupPoints) const
{
  const tArrayRect border = BorderRect();
  const int64_t l = border.left, t = border.top, w = border.width, h = border.height;
  // Y grows upwards, so the bottom edge is t - h, and the first corner is repeated to close the
  // outline. With l 0, t 100, w 200 and h 100 the group points below become (0, 90), (180, 100),
  // (200, 10) and (20, 0). 64 bits are needed because 9 * w leaves 32 bits once w passes about 238
  // million units.
  const auto point = [](int64_t x, int64_t y) { return tPoint(int32_t(x), int32_t(y)); };
  script.AddCommand(cmdLine);
  for (const tPoint& corner : {point(l, t), point(l + w, t), point(l + w, t - h), point(l, t - h), point(l, t)})
    script.AddPoint(corner.x, corner.y, cCommandScriptBuilder::TypedPoint);
  script.AddEnd();
  // One point inside each side, so that GROUP hits the lines and not their corners.
  groupPoints << point(l, t - h / 10) << point(l + 9 * w / 10, t) << point(l + w, t - 9 * h / 10)
              << point(l + w / 10, t - h);
}

void cCmdContactArray::AddLabels(cCommandScriptBuilder& script, QVector<tPoint>& groupPoints) const
{
  cDrawingSettings& settings = GetDrawing()->GetSettings();
  const tLabelPlaces places = LabelPlaces();
  const int alignment = settings.textAlign;
  // The texts of the script go on bottom-left; the script puts the alignment back.
  settings.textAlign = 0;
  // The layer is set before TEXT starts, and the text's position joins the group points so that
  // the label travels with the array.
  const auto addLabel = [&](int layer, const QString& text, int64_t x, int64_t y) {
    script.AddLayer(layer);
    script.AddCommand(cmdText);
    script.AddQuoted(text);
    script.AddPoint(int32_t(x), int32_t(y), cCommandScriptBuilder::TypedPoint);
    script.AddEnd();
    groupPoints << tPoint(int32_t(x), int32_t(y));
  };
  const cContactArrayDialog* dialog = ArrayDialog();
  const oStructured* owner = Owner();
  // An owner that already has the label keeps it and gets no second one.
  if (dialog->IsIncludeName() && !owner->FindText(QStringLiteral(">NAME")))
    addLabel(places.nameLayer, QStringLiteral(">NAME"), places.nameX, places.nameY);
  if (dialog->IsIncludeValue() && !owner->FindText(QStringLiteral(">VALUE")))
    addLabel(places.valueLayer, QStringLiteral(">VALUE"), places.valueX, places.valueY);
  // The alignment goes back as a CHANGE in the script and not by assignment here, since the queued
  // texts are still to be placed. A name such as bottom-left turns into the words ALIGN BOTTOM
  // LEFT; a value outside 0 to 8 is restored as 0.
  QStringList restore{QStringLiteral("ALIGN")};
  const int index = alignment >= 0 && alignment < 9 ? alignment : 0;
  for (const QString& part : QString::fromLatin1(TextAlignNames[index]).split(QLatin1Char('-')))
    restore << part.toUpper();
  script.AddChange(restore);
}

// Lifts the group, normally by the point that ends the generated script. While a group is already
// carried, a further right click only redraws.
cCommand::eCommandState cCmdContactArray::RightClick(int32_t x, int32_t y, uint32_t)
{
  if (state == 1 || !CheckGroup(false)) {
    if (drawWindow)
      drawWindow->Redraw(false);
    return csContinue;
  }
  oDrawing* drawing = GetDrawing();
  carriedGroup = drawing ? drawing->GetGroup() : nullptr;
  if (!carriedGroup)
    return csError;
  uint8_t unused = 0;
  carriedGroup->MarkAtPoint(x, y, cLayerSet(), false, 0, unused);
  SetCurrentObject(carriedGroup, x, y, DefaultRotation, false, 0, true);
  // The anchor is the point by which the group is held; PlaceGroup measures the displacement from
  // it.
  groupAnchorX = x;
  groupAnchorY = y;
  SetPrompt(ArrayText("Left-click to place group"));
  if (drawWindow)
    drawWindow->Redraw(false);
  state = 1;
  // Without this an end of line while the group hangs on the cursor would open the dialog.
  dialogPending = false;
  return csContinue;
}

// Sets the group down on a left click. Other buttons, and clicks before a group was lifted, only
// redraw.
cCommand::eCommandState cCmdContactArray::Release(int32_t x, int32_t y, uint32_t, cRotation, int button)
{
  if (state != 1 || button != Qt::LeftButton) {
    if (drawWindow)
      drawWindow->Redraw(false);
    return csContinue;
  }
  oDrawing* drawing = GetDrawing();
  // Must be set before DropInteraction below, which would otherwise undo the array that was just
  // placed.
  placed = true;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  PlaceGroup(x, y);
  drawing->EndUndoStep();
  DropInteraction();
  if (drawWindow)
    drawWindow->Redraw(false);
  if (!applyMode)
    return csFinished;
  // Apply: the next array starts at once from a fresh dialog.
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  // Start clears applyMode, so the chain goes on only if Apply is pressed again in the new dialog.
  // AfterParameters is called directly because no end of line is coming to open it.
  const eCommandState started = Start();
  if (started != csContinue)
    return started;
  return AfterParameters();
}

void cCmdContactArray::PlaceGroup(int32_t x, int32_t y)
{
  if (!carriedGroup)
    return;
  const tPoint snapped = SnapPoint(x, y, 0, snapGrid);
  cRotation none;
  // Moves by the difference between the snapped point and the anchor: held at (1000, 2000) and
  // dropped at (5000, 2000), the group shifts by (4000, 0). The anchor then follows, so another
  // call would measure from the new place.
  carriedGroup->PlaceTransformed(none, groupAnchorX, groupAnchorY, snapped.x - groupAnchorX, snapped.y - groupAnchorY,
                                 false, carriedGroup);
  SetCurrentObject(carriedGroup, snapped.x, snapped.y, DefaultRotation, false, 0, true);
  groupAnchorX = snapped.x;
  groupAnchorY = snapped.y;
}

// Runs after a placement as well as on a cancel, and placed tells the two apart. The group leaves
// the cursor first, before the undo takes back the objects in it. applyMode is cleared before
// ReturnToContact, which does nothing while it is set.
void cCmdContactArray::DropInteraction()
{
  DropGroup();
  if (!placed) {
    UndoGenerated();
    applyMode = false;
  }
  ReturnToContact();
  state = 0;
  cCommand::DropInteraction();
}

// Takes the generated array back when it was never placed. The shared record is cleared on
// reading, so one script can be undone at most once.
void cCmdContactArray::UndoGenerated()
{
  oDrawing* drawing = GetDrawing();
  cUndoHandler* log = drawing ? drawing->GetWindowUndoHandler() : nullptr;
  const tGeneratedStep generated = GeneratedStep();
  GeneratedStep() = tGeneratedStep();
  if (!log || log->IsLocked() || log->IsRecording() || !log->CanUndo())
    return;
  // Only the step that the script opened goes. When the script added nothing its
  // empty step was dropped, and the step before is the user's own.
  const int position = log->GetUndoPosition();
  if (generated.log != log || position != generated.position + 1 || position < 1)
    return;
  // The position counts steps from 1 and GetStep from 0. The second tab-separated field of the
  // step's text must match the name the script gave it; another step that happens to stand at this
  // position is left alone.
  if (log->GetStep(position - 1)->text.section(QLatin1Char('\t'), 1, 1) != GetCommandLine(AddStepName()))
    return;
  log->Undo(false);
}

// Both AfterParameters and DropInteraction call this; returned keeps the contact command from
// being queued twice. In apply mode the next array comes first, so nothing is queued.
void cCmdContactArray::ReturnToContact()
{
  if (!backToContact || applyMode || returned)
    return;
  returned = true;
  // In front of the queue, so in reverse: end of line, the contact command, end of line.
  QueueEvent(evEndOfLine);
  QueueEvent(ContactCode());
  QueueEvent(evEndOfLine);
}

void cCmdContactArray::DropGroup()
{
  // Another object may have been attached meanwhile, and that one stays on the cursor.
  if (attached && attached == carriedGroup)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  carriedGroup = nullptr;
}

// ---------------------------------------------------------------------------------
// The dialog

cContactArrayDialog::cContactArrayDialog(cEditorWindow* window, cCmdContactArray* command, const QString& title)
    : cDialog(window, title, DialogNoOk | DialogNoCancel, false), window(window), arrayCommand(command)
{
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  if (drawing) {
    const oGrid& grid = drawing->GetGrid();
    gridUnit = grid.GetUnitDist();
    // The grid distance in internal units, which is one step of the free-place search: 0.5 mm
    // gives 160000, 50 mil gives 406400.
    gridStep = int32_t(std::lround(grid.GetDistance() * UnitFactor(gridUnit)));
  }
}

// A unit outside 0 to 3 counts as micron.
double cContactArrayDialog::UnitFactor(int unit)
{
  return ContactArrayDetail::UnitFactors[unit >= 0 && unit <= 3 ? unit : 0];
}

// Reads the controls into the fields, reports the first failure only, and computes the layout once
// the input holds. Text that is no number fails through startValid or countValid; a count of 0
// parses but is refused as less than 1.
bool cContactArrayDialog::Validate()
{
  for (QLineEdit* edit : {nameEdit, startEdit, countEdit})
    edit->setText(edit->text().trimmed());
  baseName = nameEdit->text();
  startIndex = startEdit->text().toInt(&startValid, 10);
  count = countEdit->text().toInt(&countValid, 10);
  ReadSwitchBoxes();
  ReadControls();

  const tCheckTexts texts = CheckTexts();
  const char* const optionsFailure = OptionsFailure();
  const char* failure = nullptr;
  if (baseName.isEmpty())
    failure = "Name field cannot be empty";
  else if (sideMask == 0)
    failure = "You must choose the sides";
  else if (optionsFailure)
    failure = optionsFailure;
  else if (!startValid || startIndex < 0)
    failure = "Start index must be an integer >= 0";
  else if (!countValid || count < 1)
    failure = texts.countFailure;
  if (failure) {
    ShowError(ArrayText(failure));
    return false;
  }

  ComputeLayout();
  if (!LayoutInRange())
    return false;
  // The objects that hold names and places now are going to be deleted, so neither needs to be
  // free.
  if (deleteExisting)
    return true;
  if (!NamesAreFree()) {
    ShowError(ArrayText(texts.namesTaken));
    return false;
  }
  if (!FindFreePlace()) {
    ShowError(ArrayText(texts.noPlace));
    return false;
  }
  // Checked a second time because the search may have pushed the array past the right limit.
  return LayoutInRange();
}

// The limit itself is allowed: 640000000 units at 320000 per millimetre are 2000 mm to either
// side.
bool cContactArrayDialog::InCoordinateRange(int64_t x, int64_t y)
{
  return std::llabs(x) <= ContactArrayDetail::CoordinateLimit && std::llabs(y) <= ContactArrayDetail::CoordinateLimit;
}

bool cContactArrayDialog::LayoutInRange() const
{
  // Besides the contacts, two opposite corners of the box are tested, top left and bottom right,
  // which bound the whole box. Only the first point out of range is reported.
  std::vector<tLongPoint> points = contactPoints;
  points.push_back({boxLeft, boxTop});
  points.push_back({boxLeft + boxWidth, boxTop - boxHeight});
  for (const tLongPoint& point : points) {
    if (InCoordinateRange(point.x, point.y))
      continue;
    const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
    const cGridSnap* grid = drawing ? &drawing->GetSettings().GetGridSnap() : nullptr;
    const QString shown = grid ? QStringLiteral("(%1 %2)").arg(grid->FormatUnitValue(double(point.x)),
                                                                grid->FormatUnitValue(double(point.y)))
                               : QStringLiteral("(%1 %2)").arg(point.x).arg(point.y);
    const QString limit =
      grid ? grid->FormatUnitValue(int32_t(ContactArrayDetail::CoordinateLimit)) : QString::number(ContactArrayDetail::CoordinateLimit);
    const QString unitName = grid ? QString::fromLatin1(grid->GetUnitName()) : QString();
    ShowError(ArrayText("Coordinates %1 are out of range!\n\nMaximum allowed range is +/-%2 %3")
                .arg(shown, limit, unitName));
    return false;
  }
  return true;
}

// Without a drawing there is nothing to clash with, and the names count as free.
bool cContactArrayDialog::NamesAreFree() const
{
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  return !drawing ||
         std::none_of(names.begin(), names.end(), [&](const QString& name) { return IsNameTaken(*drawing, name); });
}

// Looks at the contact positions only; border and labels may land on other objects.
bool cContactArrayDialog::IsPlaceFree() const
{
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  if (!drawing)
    return true;
  for (const tLongPoint& point : contactPoints)
    // Nothing can lie beyond what a coordinate holds; the range check reports such a place.
    if (InCoordinateRange(point.x, point.y) && IsPointTaken(*drawing, int32_t(point.x), int32_t(point.y)))
      return false;
  return true;
}

// Tries the present place first, then one grid step further right each time. Once all contacts lie
// beyond the coordinate limit the place counts as free, so the search stops there and Validate's
// second range check reports it.
bool cContactArrayDialog::FindFreePlace()
{
  for (int i = 0; i < ContactArrayDetail::FreePlaceTries; ++i) {
    if (IsPlaceFree())
      return true;
    ShiftRight();
  }
  return false;
}

// Contacts, group points and box must move together, or the group would miss the contacts. The
// sums need 64 bits: 10000 steps of 406400 units make 4064000000, more than int32_t holds.
void cContactArrayDialog::ShiftRight()
{
  const int64_t step = gridStep;
  for (tLongPoint& point : contactPoints)
    point.x += step;
  for (tLongPoint& point : groupPoints)
    point.x += step;
  boxLeft += step;
}

// Has to come before a new layout, because AddSideContacts appends and counts the contacts already
// present against the total.
void cContactArrayDialog::ClearLayout()
{
  groupPoints.clear();
  contactPoints.clear();
  names.clear();
}

// Case, order and repeats do not matter and other letters are ignored: "rl" and "LxR" both give
// left and right. Without a known letter the result is 0.
int cContactArrayDialog::ParseSides(const QString& word)
{
  int mask = 0;
  for (const QChar c : word.toUpper()) {
    switch (c.unicode()) {
    case 'L': mask |= sideLeft; break;
    case 'R': mask |= sideRight; break;
    case 'T': mask |= sideTop; break;
    case 'B': mask |= sideBottom; break;
    default: break;
    }
  }
  return mask;
}

// Lays up to n contacts along one side, but never more than count over all sides: with count 10
// and 8 present, n of 4 adds 2. The index is advanced for the caller, so numbering runs on from
// side to side; base name "p" and index 3 give P3, then P4. Answers how many were added.
int cContactArrayDialog::AddSideContacts(int n, int64_t& index, int64_t x, int64_t y, int64_t stepX, int64_t stepY)
{
  tLongPoint point{x, y};
  int added = 0;
  for (; added < n && int(contactPoints.size()) < count; ++added) {
    contactPoints.push_back(point);
    groupPoints.push_back(point);
    names << (baseName + QString::number(index)).toUpper();
    ++index;
    point.x += stepX;
    point.y += stepY;
  }
  return added;
}

QVector<tPoint> cContactArrayDialog::GetContactPoints() const
{
  return ContactArrayDetail::ToPoints(contactPoints);
}

QVector<tPoint> cContactArrayDialog::GetGroupPoints() const
{
  return ContactArrayDetail::ToPoints(groupPoints);
}

void cContactArrayDialog::ConnectControls()
{
  // A second connection would make each button press run its slot twice.
  if (controlsConnected)
    return;
  controlsConnected = true;
  connect(applyButton, &QPushButton::released, this, &cContactArrayDialog::ApplyBtn);
  connect(cancelButton, &QPushButton::released, this, &cContactArrayDialog::CancelBtn);
  connect(okButton, &QPushButton::released, this, &cContactArrayDialog::OkBtn);
  // textEdited reports typing only, so the setText in ChangeName does not call the slot again.
  connect(nameEdit, &QLineEdit::textEdited, this, &cContactArrayDialog::ChangeName);
}

// First of the steps that build the form. Cell (1, 1), beside the "Sides" label, is left for the
// caller, AddCountRows fills rows 2 and 3, and the grid has no parent until FinishControls puts it
// into the dialog's layout.
QGridLayout* cContactArrayDialog::StartControls(const QSize& size, int verticalSpacing, const QString& nameTip)
{
  setFixedSize(size);
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(verticalSpacing);
  grid->addWidget(new QLabel(FormText("Base Name"), this), 0, 0);
  nameEdit = new QLineEdit(this);
  nameEdit->setObjectName(QStringLiteral("name"));
  nameEdit->setToolTip(nameTip);
  grid->addWidget(nameEdit, 0, 1);
  grid->addWidget(new QLabel(FormText("Sides"), this), 1, 0, Qt::AlignTop);
  return grid;
}

void cContactArrayDialog::AddCountRows(QGridLayout* grid, const QString& nameTip, const QString& countLabel,
                                       const char* countName)
{
  grid->addWidget(new QLabel(countLabel, this), 2, 0);
  countEdit = new QLineEdit(this);
  countEdit->setObjectName(QString::fromLatin1(countName));
  countEdit->setToolTip(nameTip);
  grid->addWidget(countEdit, 2, 1);

  grid->addWidget(new QLabel(FormText("Start Index"), this), 3, 0);
  startEdit = new QLineEdit(this);
  startEdit->setObjectName(QStringLiteral("startIndex"));
  startEdit->setToolTip(nameTip);
  grid->addWidget(startEdit, 3, 1);
}

// Takes four grid rows, from the given one on. With fitted, each box is held to the font height
// plus 4 pixels.
void cContactArrayDialog::AddSwitchBoxes(QGridLayout* grid, int row, const char* deleteTip, const char* rectangleTip,
                                         bool fitted)
{
  const auto addBox = [&](int offset, const char* text, const char* name, const char* tip) {
    auto* box = new QCheckBox(FormText(text), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(FormText(tip));
    if (fitted)
      box->setMaximumHeight(box->fontMetrics().height() + 4);
    grid->addWidget(box, row + offset, 1);
    return box;
  };
  deleteBox = addBox(0, "Delete existing", "deleteObjsCheckbox", deleteTip);
  rectangleBox = addBox(1, "Generate rectangle", "genRectCheckbox", rectangleTip);
  nameBox = addBox(2, "Include >NAME", "includeNameCheckbox", "Include special label with this value");
  valueBox = addBox(3, "Include >VALUE", "includeValueCheckbox", "Include special label with this value");
}

// Must come last: the tab order at the end needs the edits and switch boxes that the other steps
// create. A negative leftSpacing keeps the style's own spacing.
void cContactArrayDialog::FinishControls(QGridLayout* grid, int leftSpacing)
{
  auto* left = new QVBoxLayout;
  if (leftSpacing >= 0)
    left->setSpacing(leftSpacing);
  left->addLayout(grid);
  left->addStretch(1);

  applyButton = new QPushButton(FormText("Apply"), this);
  applyButton->setObjectName(QStringLiteral("btn_apply"));
  // With autoDefault off here and on Cancel, Enter goes to the OK button.
  applyButton->setAutoDefault(false);
  auto* applyRow = new QHBoxLayout;
  applyRow->addWidget(applyButton);
  applyRow->addStretch(1);
  left->addLayout(applyRow);

  picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("imgLabel"));
  picture->setMinimumSize(320, 268);
  picture->setStyleSheet(QStringLiteral("padding:0; margin:0;"));
  picture->setAlignment(Qt::AlignCenter);
  cancelButton = new QPushButton(FormText("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("btn_cancel"));
  cancelButton->setAutoDefault(false);
  okButton = new QPushButton(FormText("  Ok  "), this);
  okButton->setObjectName(QStringLiteral("btn_ok"));
  okButton->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancelButton);
  buttons->addWidget(okButton);
  auto* right = new QVBoxLayout;
  right->addWidget(picture);
  right->addStretch(1);
  right->addLayout(buttons);

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(8, 6, 8, 6);
  outer->addLayout(left, 1);
  outer->addLayout(right);

  setTabOrder(nameEdit, countEdit);
  setTabOrder(countEdit, startEdit);
  setTabOrder(startEdit, deleteBox);
  setTabOrder(deleteBox, rectangleBox);
  setTabOrder(rectangleBox, nameBox);
  setTabOrder(nameBox, valueBox);
  setTabOrder(valueBox, okButton);
  setTabOrder(okButton, cancelButton);
  setTabOrder(cancelButton, applyButton);
}

// A file that cannot be rendered leaves the label as it was. The painter has to end before the
// pixmap is used.
void cContactArrayDialog::LoadPicture(const QString& file)
{
  QSvgRenderer renderer(file);
  if (!renderer.isValid())
    return;
  QPixmap pixmap(renderer.defaultSize());
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  painter.end();
  picture->setPixmap(pixmap);
  picture->setMask(pixmap.mask());
}

// Expects four words from index first on, in the order of the table. Errors the caller found
// earlier come in through errors, so one message shows them all. For "on", "OFF", "maybe", "ON"
// the rectangle is on, the name off, the value message is added with its flag off, and deletion is
// on; the answer is false.
bool cContactArrayDialog::ReadSwitches(const QStringList& words, int first, const char* deleteMessage, QString errors)
{
  const struct {
    bool* flag;
    const char* message;
  } switches[] = {
    {&drawRectangle, "Drawrect must be ON or OFF\n"},
    {&includeName, "Includename must be ON or OFF\n"},
    {&includeValue, "Includevalue must be ON or OFF\n"},
    {&deleteExisting, deleteMessage},
  };
  for (int i = 0; i < 4; ++i) {
    const QString& word = words[first + i];
    const bool on = word.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    if (!on && word.compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0)
      errors += ArrayText(switches[i].message);
    *switches[i].flag = on;
  }
  if (errors.isEmpty())
    return true;
  ShowError(errors);
  return false;
}

// Switches read from words must be shown in the boxes before Validate, which reads the boxes back
// and would overwrite the flags.
void cContactArrayDialog::ShowSwitches()
{
  deleteBox->setChecked(deleteExisting);
  rectangleBox->setChecked(drawRectangle);
  nameBox->setChecked(includeName);
  valueBox->setChecked(includeValue);
}

void cContactArrayDialog::ReadSwitchBoxes()
{
  deleteExisting = deleteBox->isChecked();
  drawRectangle = rectangleBox->isChecked();
  includeName = nameBox->isChecked();
  includeValue = valueBox->isChecked();
}

// The mode is set even when validation fails; the dialog then stays open, and whichever button is
// pressed next sets it anew.
void cContactArrayDialog::ApplyBtn()
{
  if (arrayCommand)
    arrayCommand->SetApplyMode(true);
  if (Validate())
    accept();
  else
    ValidationFailed();
}

void cContactArrayDialog::CancelBtn()
{
  // With apply mode left on, ReturnToContact would skip the way back to the contact command.
  if (arrayCommand)
    arrayCommand->SetApplyMode(false);
  reject();
}

void cContactArrayDialog::OkBtn()
{
  // With the mode off, Release finishes the command after placing instead of opening the dialog
  // again.
  if (arrayCommand)
    arrayCommand->SetApplyMode(false);
  if (Validate())
    accept();
  else
    ValidationFailed();
}

// Upper-cases the name while it is typed and takes out all blanks: " pad a" becomes PADA.
void cContactArrayDialog::ChangeName(const QString& text)
{
  QString name = text.simplified().toUpper();
  name.remove(QLatin1Char(' '));
  nameEdit->setText(name);
}

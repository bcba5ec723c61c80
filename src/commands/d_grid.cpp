/*
 * Changes a grid from command words, a dialog or a panel. cCmdGrid edits a copy of the drawing's
 * grid and writes it in Finish, or saves an alias instead. cGridSettingsWidget keeps its own copy
 * between the controls and the target: in the panel Changed writes it at once, in cMenuGrid it
 * stays inside until Ok. Each step is stored with its own unit, apart from the unit it is shown
 * in, so switching the shown unit doesn't round it. The command and a panel on the drawing's own
 * grid both write through ApplyToDrawing.
 */
#include "commands/d_grid.h"

#include "dialogs/u_dialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/commandpopup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSize>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace GridCommandDetail {

// A step below this many internal units is refused: one unit, allowing for the
// rounding of steps typed in other units.
constexpr double MinimumStep = 0.999995;
// Counted in unitMic; wherever it is set as a step, that unit must be set with it.
constexpr double FinestDistance = 0.003125;

QString UnitWord(int unit)
{
  return QString::fromLatin1(GetUnitName(unit));
}

QString GeneralNumber(double value, int digits)
{
  // The format g counts significant digits and drops trailing zeros: 50.0 gives 50.
  return QString::number(value, 'g', digits);
}

QString TooSmallHint()
{
  return TR("\nFor smallest possible value please use option 'Finest'.");
}

double Converted(double value, int from, int to)
{
  // The factors give internal units per unit, so the value passes through internal units: 50 mil
  // come out as 1.27 in mm.
  return value * UnitFactors[from] / UnitFactors[to];
}

// The edits show nine significant digits; a value that only lost digits that way is
// the value shown, not a new one.
bool DiffersFromShown(double typed, double shown)
{
  // The tolerance is relative: 0.333333333 typed against a stored 0.33333333333 is off by about
  // 3e-10, below the 3.3e-9 allowed, and counts as unchanged. The tiny floor only matters when the
  // shown value is 0, where another typed number still has to count as new.
  return std::fabs(typed - shown) > 1e-8 * std::max(std::fabs(shown), 1e-300);
}

// A push button as high as the tallest of the other controls of its rows wants to be.
class cRowHeightButton : public QPushButton
{
public:
  cRowHeightButton(const QString& text, QList<QWidget*> rowControls)
      : QPushButton(text), rowControls(std::move(rowControls))
  {
  }
  QSize sizeHint() const override
  {
    QSize size = QPushButton::sizeHint();
    int height = std::numeric_limits<int>::max();
    for (const QWidget* control : rowControls)
      height = std::min(height, control->minimumSizeHint().height());
    // Without any controls the height was never set, and the button keeps its own.
    if (height != std::numeric_limits<int>::max())
      size.setHeight(height);
    return size;
  }

private:
  QList<QWidget*> rowControls;
};

} // namespace GridCommandDetail

using namespace GridCommandDetail;

// ---------------------------------------------------------------------------------
// Shared by the command and the panel

namespace GridSettings {

bool IsSchematicKind(const oDrawing* drawing)
{
  // No drawing at all counts as a schematic, and so does one with neither a board nor a current
  // package.
  return !drawing || (!drawing->GetBoard() && !drawing->GetCurrentPackage());
}

oGrid DefaultGridFor(const oDrawing* drawing)
{
  return IsSchematicKind(drawing) ? MakeSchematicDefaultGrid() : MakeBoardDefaultGrid();
}

QString AliasText(const oGrid& grid)
{
  // The words stand in the order in which the command can read them back. In mil 50 1 Lines On mm
  // alt mil 25 mm, the first mil gives 50 its unit, 1 is the multiple, and mm then changes only
  // the shown unit; after alt the same happens to the alternate step. A number placed before its
  // unit word would be read in whatever unit was set earlier.
  return QStringLiteral("%1 %2 %3 %4 %5 %6 alt %7 %8 %9")
    .arg(UnitWord(grid.GetUnitDist()), GeneralNumber(grid.GetDistance(), 10), QString::number(grid.GetMultiple()),
         QLatin1String(grid.GetStyle() == gsDots ? "Dots" : "Lines"), QLatin1String(grid.GetDisplay() ? "On" : "Off"),
         UnitWord(grid.GetUnit()), UnitWord(grid.GetAltUnitDist()), GeneralNumber(grid.GetAltDistance(), 10),
         UnitWord(grid.GetAltUnit()));
}

void CopyValues(oGrid& target, const oGrid& source)
{
  // Only values are copied, the target object stays where it is, so pointers to a drawing's grid
  // such as m_oldGrid and m_target remain good.
  target.CopyValuesFrom(source);
  target.SetStyle(source.GetStyle());
  target.SetDisplay(source.GetDisplay());
}

bool IsUsableStep(double distance, int unit)
{
  // The unit is tested first because it indexes UnitFactors; an infinite or NaN distance fails as
  // well.
  return unit >= 0 && unit < unitCount && std::isfinite(distance) && distance * UnitFactors[unit] >= MinimumStep;
}

// Writes the grid into the drawing and returns whether the caller must announce it. There are
// three degrees of change: what is drawn asks for a redraw, that or the shown unit returns true,
// and any difference at all marks the drawing unsaved. A new alternate step alone is therefore
// saved, but neither redrawn nor announced.
bool ApplyToDrawing(oDrawing* drawing, const oGrid& grid)
{
  if (!drawing)
    return false;
  oGrid& target = drawing->GetGrid();
  // The comparisons must come before CopyValues, after which both grids are equal.
  const bool shownChanged = grid.GetDisplay() != target.GetDisplay() || grid.GetDistance() != target.GetDistance() ||
                            grid.GetUnitDist() != target.GetUnitDist() ||
                            grid.GetMultiple() != target.GetMultiple() || grid.GetStyle() != target.GetStyle();
  const bool coordinatesChanged = shownChanged || grid.GetUnit() != target.GetUnit();
  const bool changed = coordinatesChanged || grid.GetAltDistance() != target.GetAltDistance() ||
                       grid.GetAltUnitDist() != target.GetAltUnitDist() || grid.GetAltUnit() != target.GetAltUnit();
  CopyValues(target, grid);
  // Without this a changed grid alone would not be written.
  if (changed)
    MarkUnsavedWithoutUndoStep(drawing);
  if (shownChanged)
    if (cDrawWindow* canvas = drawing->GetWindow())
      canvas->InvalidateAll(false);
  // The snapping is set from the grid even when nothing has changed.
  drawing->GetSettings().GetGridSnap().SetFromGrid(target);
  return coordinatesChanged;
}

cMenuCommandPopup* FindPopup(QWidget* window)
{
  return FindCommandPopup(qobject_cast<cEditorWindow*>(window), QStringLiteral("Grid"), QStringLiteral("grid %1"),
                          cCmdGrid::OptionKeywords);
}

} // namespace GridSettings

using namespace GridSettings;

// ---------------------------------------------------------------------------------
// The command

const char* const cCmdGrid::OptionKeywords[] = {"On",      "Off", "Dots", "Lines", "Finest", "Default",
                                                "Alt",     "mic", "mm",   "mil",   "inch",   nullptr};

// These values stand only until Start copies the drawing's grid over them.
cCmdGrid::cCmdGrid() : m_grid(50.0, 1, unitMil, 50.0, unitMil, false, gsLines) {}

cMenuCommandPopup* cCmdGrid::GetPopup() const
{
  return FindPopup(editorWindow);
}

cCommand::eCommandState cCmdGrid::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return Error(TR("Can't find grid record!"));
  // This points to the drawing's live grid, not to a copy: it shows the old values only until
  // Finish applies the new ones. The words change m_grid alone.
  m_oldGrid = &drawing->GetGrid();
  CopyValues(m_grid, *m_oldGrid);
  m_sizeGiven = m_multipleGiven = m_altMode = m_anyParameter = m_aliasMode = false;
  m_text1.clear();
  m_text2.clear();
  // The unique connection keeps a second Start from connecting again, which would call the slot
  // twice for one change.
  if (editorWindow)
    connect(this, &cCmdGrid::GridChanged, editorWindow, &cEditorWindow::slotGridChanged, Qt::UniqueConnection);
  return csContinue;
}

cCommand::eCommandState cCmdGrid::WordParameter(const QString& word)
{
  if (m_aliasMode)
    return AliasWord(word);
  m_anyParameter = true;
  // The order of the tests decides between equal words: full keywords come before aliases, and
  // aliases before abbreviations, so an alias named Li wins over the short form of Lines. What is
  // left must be a number.
  const int keyword = FindStringInTable(OptionKeywords, word);
  if (keyword >= 0)
    return Keyword(keyword, word);
  if (cMenuCommandPopup::ExecuteAlias(GetPopup(), word)) {
    // The alias's words now wait ahead of the rest of the line.
    if (CheckAliasNesting())
      return csError;
    return csNotForMe;
  }
  // From here on the words of the line go to AliasWord and no longer change m_grid.
  if (word == QLatin1String("=")) {
    m_aliasMode = true;
    return csContinue;
  }
  const int abbreviated = FindStringInTablePrefix(OptionKeywords, word);
  if (abbreviated >= 0)
    return Keyword(abbreviated, word);
  return Number(word);
}

cCommand::eCommandState cCmdGrid::Keyword(int keyword, const QString& word)
{
  // The unit words must stay last in OptionKeywords and in the order of the unit numbers: mil at
  // index 9, less 7 for mic, gives unit 2.
  const bool unitWord = keyword >= kwMic;
  const int unit = keyword - kwMic;
  if (m_altMode) {
    if (keyword == kwFinest) {
      m_grid.Set(m_grid.GetDistance(), m_grid.GetMultiple(), m_grid.GetUnitDist(), m_grid.GetUnit(), FinestDistance,
                 unitMic, m_grid.GetAltUnit());
      return csNotForMe;
    }
    if (unitWord) {
      // Only the unit for showing and for the next number changes; the alternate step keeps its
      // value in its own unit.
      m_grid.Set(m_grid.GetDistance(), m_grid.GetMultiple(), m_grid.GetUnitDist(), m_grid.GetUnit(),
                 m_grid.GetAltDistance(), m_grid.GetAltUnitDist(), unit);
      return csNotForMe;
    }
    // After ALT only the alternate values can follow.
    return Number(word);
  }
  switch (keyword) {
  case kwOn:
  case kwOff:
    m_grid.SetDisplay(keyword == kwOn);
    break;
  case kwDots:
  case kwLines:
    m_grid.SetStyle(keyword == kwDots ? gsDots : gsLines);
    break;
  case kwFinest:
    m_grid.Set(FinestDistance, m_grid.GetMultiple(), unitMic, m_grid.GetUnit(), m_grid.GetAltDistance(),
               m_grid.GetAltUnitDist(), m_grid.GetAltUnit());
    // Finest counts as the size, so a number after it is taken as the multiple.
    m_sizeGiven = true;
    break;
  case kwDefault:
    CopyValues(m_grid, DefaultGridFor(GetDrawing()));
    break;
  case kwAlt:
    // Nothing on the line leads back from here: all later numbers and units belong to the
    // alternate step.
    m_altMode = true;
    m_sizeGiven = false;
    break;
  default:
    // GRID mm on a step of 50 mil keeps the 50 mil and shows them in mm; a size typed after it is
    // counted in mm.
    m_grid.Set(m_grid.GetDistance(), m_grid.GetMultiple(), m_grid.GetUnitDist(), unit, m_grid.GetAltDistance(),
               m_grid.GetAltUnitDist(), m_grid.GetAltUnit());
    break;
  }
  return csNotForMe;
}

cCommand::eCommandState cCmdGrid::Number(const QString& word)
{
  // The first number is the size and the second the multiple, so mm 1 10 means 1 mm with multiple
  // 10; a third is refused. After ALT this doesn't apply, and each number replaces the alternate
  // step.
  if (m_sizeGiven && !m_altMode) {
    bool whole = false;
    const int multiple = word.toInt(&whole, 10);
    if (!whole || multiple <= 0)
      return Error(TR("Invalid grid option: %1").arg(word));
    if (m_multipleGiven)
      return Error(TR("Too many grid options: %1").arg(word));
    m_multipleGiven = true;
    m_grid.Set(m_grid.GetDistance(), multiple, m_grid.GetUnitDist(), m_grid.GetUnit(), m_grid.GetAltDistance(),
               m_grid.GetAltUnitDist(), m_grid.GetAltUnit());
    return csNotForMe;
  }
  bool number = false;
  const double value = ParseDouble(word, &number);
  // An infinite size would pass the minimum and could never be written back.
  if (!number || !std::isfinite(value) || !(value > 0))
    return Error(TR("Invalid grid option: %1").arg(word));
  // Without a unit word earlier on the line this is the unit the drawing already shows.
  const int unit = m_altMode ? m_grid.GetAltUnit() : m_grid.GetUnit();
  if (!(value * UnitFactors[unit] >= MinimumStep))
    return Error(TR("Grid size too small: %1.").arg(word) + TooSmallHint());
  if (m_altMode) {
    m_grid.Set(m_grid.GetDistance(), m_grid.GetMultiple(), m_grid.GetUnitDist(), m_grid.GetUnit(), value, unit,
               m_grid.GetAltUnit());
  } else {
    m_grid.Set(value, m_grid.GetMultiple(), unit, m_grid.GetUnit(), m_grid.GetAltDistance(), m_grid.GetAltUnitDist(),
               m_grid.GetAltUnit());
    m_sizeGiven = true;
  }
  return csNotForMe;
}

cCommand::eCommandState cCmdGrid::AliasWord(const QString& word)
{
  // The first word after the equals sign is the name. With a question mark the user is asked for
  // it, and the alias then takes the current settings.
  if (m_text1.isEmpty()) {
    if (word == QLatin1String("?")) {
      QString name;
      if (!AskNewAliasName(editorWindow, GetPopup(), TR("Alias for current grid settings:"), name))
        return Error(QString());
      m_text1 = name;
      m_text2 = QStringLiteral("@");
      return csFinished;
    }
    if (!CheckAliasName(word))
      return Error(QString());
    m_text1 = word;
    return csContinue;
  }
  // The sign stands for the current settings; Finish puts their text in its place.
  if (word == QLatin1String("@")) {
    m_text2 = QStringLiteral("@");
    return csFinished;
  }
  // The words are only gathered, each after a space: fine mm 0.1 gives the name fine and the text
  // mm 0.1. They are not checked as grid options here.
  m_text2 += QLatin1Char(' ') + word;
  return csContinue;
}

cCommand::eCommandState cCmdGrid::AfterParameters()
{
  // The dialog writes into m_grid, and only when it is confirmed; Finish then handles the values
  // like those from words.
  cMenuGrid dialog(editorWindow, drawWindow, &m_grid);
  if (!dialog.Execute())
    return Error(QString());
  // Without this Finish would take the command as given without parameters and flip the display.
  m_anyParameter = true;
  // In alias mode the dialog's values replace any text gathered from the line.
  if (m_aliasMode)
    m_text2 = QStringLiteral("@");
  return csFinished;
}

// Ends in one of two ways: with an alias name it adds or removes that alias and leaves the drawing
// alone, otherwise it checks m_grid and applies it.
void cCmdGrid::Finish()
{
  oDrawing* drawing = GetDrawing();
  // m_oldGrid is null when Start found no drawing.
  if (!drawing || !m_oldGrid)
    return;
  cMenuCommandPopup* popup = GetPopup();
  if (m_aliasMode && !m_text1.isEmpty()) {
    if (!popup)
      return;
    // A name without any text after it removes the alias.
    if (m_text2.isEmpty()) {
      popup->RemoveEntry(m_text1);
      return;
    }
    if (m_text2 == QLatin1String("@"))
      m_text2 = AliasText(m_grid);
    popup->AddAlias(m_text1, m_text2);
    return;
  }
  // Both steps are tested again, because the dialog's values have not passed through Number. If
  // either is too small, nothing is applied.
  const bool sizeUsable = IsUsableStep(m_grid.GetDistance(), m_grid.GetUnitDist());
  if (!sizeUsable || !IsUsableStep(m_grid.GetAltDistance(), m_grid.GetAltUnitDist())) {
    const QString text = sizeUsable
                           ? TR("Alternate grid size too small: %1.").arg(GeneralNumber(m_grid.GetAltDistance(), 6))
                           : TR("Grid size too small: %1.").arg(GeneralNumber(m_grid.GetDistance(), 6));
    ShowError(text + TooSmallHint());
    return;
  }
  // The command without parameters only switches the grid on or off. Otherwise the old values are
  // kept under Last, which must happen before ApplyToDrawing overwrites the grid that m_oldGrid
  // points to.
  if (!m_anyParameter)
    m_grid.SetDisplay(!m_oldGrid->GetDisplay());
  else if (popup)
    popup->AddAlias(QStringLiteral("Last"), AliasText(*m_oldGrid));
  if (ApplyToDrawing(drawing, m_grid))
    emit GridChanged();
}

// ---------------------------------------------------------------------------------
// The unit box

cGridUnitComboBox::cGridUnitComboBox(QWidget* parent) : QComboBox(parent)
{
  // The items are added in the order of the unit numbers, so the index of the box can be used as
  // the unit.
  for (int unit = 0; unit < unitCount; ++unit)
    addItem(UnitWord(unit));
}

// ---------------------------------------------------------------------------------
// The settings widget

cGridSettingsWidget::cGridSettingsWidget(QWidget* parent, cDrawWindow* window, oGrid* target, bool dialogMode)
    : QWidget(parent), m_target(target), m_window(window), m_dialogMode(dialogMode)
{
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  m_default = DefaultGridFor(drawing);
  // Without a target the widget starts from the values m_grid already has, and Changed does
  // nothing.
  if (m_target)
    CopyValues(m_grid, *m_target);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* groups = new QHBoxLayout;
  // The button numbers, 0 for On and Dots, 1 for Off and Lines, must match those in ReadControls
  // and ShowGrid.
  m_displayGroup = new cButtonGroup(TR("Display"), this, false, true);
  m_displayGroup->AddButton(new QRadioButton(TR("On")), 0);
  m_displayGroup->AddButton(new QRadioButton(TR("Off")), 1);
  m_styleGroup = new cButtonGroup(TR("Style"), this, false, true);
  m_styleGroup->AddButton(new QRadioButton(TR("Dots")), 0);
  m_styleGroup->AddButton(new QRadioButton(TR("Lines")), 1);
  groups->addWidget(m_displayGroup);
  groups->addWidget(m_styleGroup);
  outer->addLayout(groups);

  const double unlimited = std::numeric_limits<double>::max();
  auto* rows = new QGridLayout;
  rows->setSpacing(4);
  // The edit itself sets no lower limit; steps that are too small are dealt with in
  // KeepUsableSteps or in the command's Finish.
  m_sizeEdit = new cRealEdit(0.0, -unlimited, unlimited);
  m_unitBox = new cGridUnitComboBox;
  m_finestButton = new QPushButton(TR("&Finest"));
  rows->addWidget(new QLabel(TR("Size:")), 0, 0);
  rows->addWidget(m_sizeEdit, 0, 1);
  rows->addWidget(m_unitBox, 0, 2);
  rows->addWidget(m_finestButton, 0, 3);
  m_multipleEdit = new cIntEdit(1, 1, 100000);
  rows->addWidget(new QLabel(TR("Multiple:")), 1, 0);
  rows->addWidget(m_multipleEdit, 1, 1);
  if (IsSchematicKind(drawing)) {
    m_hint = new QLabel(TR("It's strongly recommended to use the default grid in schematics."));
    m_hint->setWordWrap(true);
    rows->addWidget(new QLabel(TR("Hint:")), 2, 0);
    rows->addWidget(m_hint, 2, 1, 1, 3);
  }
  rows->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0);
  m_altEdit = new cRealEdit(0.0, -unlimited, unlimited);
  m_altUnitBox = new cGridUnitComboBox;
  m_altFinestButton = new cRowHeightButton(TR("Finest"), {m_sizeEdit, m_altEdit, m_unitBox, m_altUnitBox,
                                                           m_multipleEdit});
  rows->addWidget(new QLabel(TR("Alt:")), 4, 0);
  rows->addWidget(m_altEdit, 4, 1);
  rows->addWidget(m_altUnitBox, 4, 2);
  rows->addWidget(m_altFinestButton, 4, 3);
  outer->addLayout(rows);

  connect(m_unitBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &cGridSettingsWidget::Units);
  connect(m_altUnitBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &cGridSettingsWidget::Units);
  connect(m_finestButton, &QPushButton::clicked, this, &cGridSettingsWidget::Finest);
  connect(m_altFinestButton, &QPushButton::clicked, this, &cGridSettingsWidget::FinestAlt);
  ShowGrid();

  // In the dialog nothing below is connected, so no change reaches the target before Ok.
  if (m_dialogMode) {
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_sizeEdit->setFocus();
    return;
  }
  for (cButtonGroup* group : {m_displayGroup, m_styleGroup})
    connect(group->GetGroup(), qOverload<QAbstractButton*, bool>(&QButtonGroup::buttonToggled), this,
            [this](QAbstractButton*, bool checked) {
              // A switch toggles two buttons, one off and one on; only the one going on counts, so
              // Changed runs once.
              if (checked)
                Changed();
            });
  for (QLineEdit* edit : {static_cast<QLineEdit*>(m_sizeEdit), static_cast<QLineEdit*>(m_altEdit),
                          static_cast<QLineEdit*>(m_multipleEdit)})
    connect(edit, &QLineEdit::editingFinished, this, &cGridSettingsWidget::Changed);
  if (cEditorWindow* editor = window ? window->GetEditorWindow() : nullptr) {
    connect(this, &cGridSettingsWidget::GridChanged, editor, &cEditorWindow::slotGridChanged);
    connect(editor, &cEditorWindow::ParameterChanged, this, &cGridSettingsWidget::Refresh);
  }
}

void cGridSettingsWidget::SetGrid(const oGrid& grid)
{
  // The target is not touched; the values reach it only through Changed or the dialog's Ok.
  CopyValues(m_grid, grid);
  ShowGrid();
}

// Takes the controls over into m_grid, or returns false when an entry is refused, with m_grid
// unchanged. It relies on m_grid still holding what ShowGrid last displayed: a change to m_grid
// without ShowGrid would look like a user's edit and be overwritten.
bool cGridSettingsWidget::ReadControls()
{
  if (!AcceptDialogItems(this, m_dialogMode))
    return false;
  m_grid.SetDisplay(m_displayGroup->GetValue(true) == 0);
  m_grid.SetStyle(m_styleGroup->GetValue(true) == 0 ? gsDots : gsLines);
  // The units shown until now: an edit that still shows its converted value keeps the
  // step in its own unit exactly.
  const int shownUnit = m_grid.GetUnit(), shownAltUnit = m_grid.GetAltUnit();
  double distance = m_grid.GetDistance(), altDistance = m_grid.GetAltDistance();
  int unitDist = m_grid.GetUnitDist(), altUnitDist = m_grid.GetAltUnitDist();
  // A step of 50 mil shown in mm reads 1.27. Left alone it stays 50 mil; changed to 1.3 it becomes
  // 1.3 mm.
  if (DiffersFromShown(m_sizeEdit->GetValue(), Converted(distance, unitDist, shownUnit))) {
    distance = m_sizeEdit->GetValue();
    unitDist = shownUnit;
  }
  if (DiffersFromShown(m_altEdit->GetValue(), Converted(altDistance, altUnitDist, shownAltUnit))) {
    altDistance = m_altEdit->GetValue();
    altUnitDist = shownAltUnit;
  }
  // A box without a selection has index -1, which becomes unit 0.
  m_grid.Set(distance, m_multipleEdit->GetValue(), unitDist, std::clamp(m_unitBox->currentIndex(), 0, unitCount - 1),
             altDistance, altUnitDist, std::clamp(m_altUnitBox->currentIndex(), 0, unitCount - 1));
  return true;
}

void cGridSettingsWidget::ShowGrid()
{
  // The flag makes Changed and Units return while the controls are being filled, since they would
  // read a half-filled form; the blockers keep the unit boxes silent as well.
  m_refreshing = true;
  const QSignalBlocker unitBlocker(m_unitBox), altUnitBlocker(m_altUnitBox);
  m_displayGroup->SetValue(m_grid.GetDisplay() ? 0 : 1, true);
  m_styleGroup->SetValue(m_grid.GetStyle() == gsDots ? 0 : 1, true);
  m_unitBox->setCurrentIndex(m_grid.GetUnit());
  m_altUnitBox->setCurrentIndex(m_grid.GetAltUnit());
  m_sizeEdit->SetValue(Converted(m_grid.GetDistance(), m_grid.GetUnitDist(), m_grid.GetUnit()));
  m_altEdit->SetValue(Converted(m_grid.GetAltDistance(), m_grid.GetAltUnitDist(), m_grid.GetAltUnit()));
  m_multipleEdit->SetValue(m_grid.GetMultiple());
  m_refreshing = false;
}

void cGridSettingsWidget::Units(int)
{
  if (m_refreshing)
    return;
  // The box already has the new unit, but m_grid still has the old one, so the edit is read in the
  // unit it was typed in. ShowGrid then converts it: 50 with mil becomes 1.27 when mm is chosen.
  if (!ReadControls()) {
    // The refused text stays; the box goes back to the unit it stands in.
    ShowGrid();
    return;
  }
  ShowGrid();
  if (!m_dialogMode)
    Changed();
}

void cGridSettingsWidget::Finest()
{
  // The other controls are read first, or ShowGrid would throw away edits not yet taken over.
  if (!ReadControls())
    return;
  m_grid.Set(FinestDistance, m_grid.GetMultiple(), unitMic, m_grid.GetUnit(), m_grid.GetAltDistance(),
             m_grid.GetAltUnitDist(), m_grid.GetAltUnit());
  ShowGrid();
  // Changed reads the controls again, but the value just shown counts as unchanged, so the step
  // stays exact in unitMic.
  if (!m_dialogMode)
    Changed();
}

void cGridSettingsWidget::FinestAlt()
{
  if (!ReadControls())
    return;
  m_grid.Set(m_grid.GetDistance(), m_grid.GetMultiple(), m_grid.GetUnitDist(), m_grid.GetUnit(), FinestDistance,
             unitMic, m_grid.GetAltUnit());
  ShowGrid();
  if (!m_dialogMode)
    Changed();
}

// Replaces a step that is too small by the previous one. The two steps are judged separately, so a
// size of 0 is undone while a good alternate step typed with it is kept.
void cGridSettingsWidget::KeepUsableSteps(oGrid& grid) const
{
  const oGrid& previous = m_target ? *m_target : m_default;
  double distance = grid.GetDistance(), altDistance = grid.GetAltDistance();
  int unitDist = grid.GetUnitDist(), altUnitDist = grid.GetAltUnitDist();
  if (!IsUsableStep(distance, unitDist)) {
    // Value and unit are taken over together; the old number in the new unit would be another
    // step.
    distance = previous.GetDistance();
    unitDist = previous.GetUnitDist();
  }
  if (!IsUsableStep(altDistance, altUnitDist)) {
    altDistance = previous.GetAltDistance();
    altUnitDist = previous.GetAltUnitDist();
  }
  grid.Set(distance, grid.GetMultiple(), unitDist, grid.GetUnit(), altDistance, altUnitDist, grid.GetAltUnit());
}

void cGridSettingsWidget::Changed()
{
  if (m_refreshing || m_dialogMode || !m_target)
    return;
  if (!ReadControls())
    return;
  // The panel has no minimum check of its own, but the drawing never gets a step
  // below one unit: such a size leaves the step as it was.
  KeepUsableSteps(m_grid);
  oDrawing* drawing = m_window ? m_window->GetDrawing() : nullptr;
  // The old values are saved under Last while the target still holds them.
  if (cMenuCommandPopup* popup = FindPopup(m_window ? m_window->GetEditorWindow() : nullptr))
    popup->AddAlias(QStringLiteral("Last"), AliasText(*m_target));
  bool notify;
  // Only the drawing's own grid needs the marking, redrawing and snapping. Another target just
  // gets the values, and listeners are told each time.
  if (drawing && m_target == &drawing->GetGrid()) {
    notify = ApplyToDrawing(drawing, m_grid);
  } else {
    CopyValues(*m_target, m_grid);
    notify = true;
  }
  // Shows the step in use when KeepUsableSteps has put the old one back.
  ShowGrid();
  if (notify)
    emit GridChanged();
}

void cGridSettingsWidget::Refresh()
{
  // The target wins here: edits not yet taken over are lost.
  if (m_target)
    CopyValues(m_grid, *m_target);
  ShowGrid();
}

// ---------------------------------------------------------------------------------
// The dialog

cMenuGrid::cMenuGrid(QWidget* parent, cDrawWindow* window, oGrid* grid)
    : cDialog(parent, QStringLiteral("Grid")), m_result(grid)
{
  // The grid serves as the source of the first values and, through m_result, as the place for the
  // final ones.
  m_settings = new cGridSettingsWidget(this, window, grid, true);
  GetContentLayout()->addWidget(m_settings);
  m_defaultButton = AddButton(TR("&Default"), QDialogButtonBox::ResetRole);
  connect(m_defaultButton, &QPushButton::clicked, this, &cMenuGrid::Default);
  m_settings->GetSizeEdit()->setFocus();
}

void cMenuGrid::Ok()
{
  // A refused entry keeps the dialog open and the result as it was.
  if (!m_settings->ReadControls())
    return;
  if (m_result)
    CopyValues(*m_result, m_settings->GetGrid());
  accept();
}

void cMenuGrid::Default()
{
  // This only fills the controls, so Cancel still drops the default values.
  m_settings->SetGrid(m_settings->GetDefaultGrid());
}

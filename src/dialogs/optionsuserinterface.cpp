#include "dialogs/optionsuserinterface.h"

#include "application/kelvoapp.h"
#include "Document/Observer.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "UI/ControlPanel/u_panel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace OptionsUserInterface {
QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

oBoard* BoardOf(oDrawing* drawing)
{
  return drawing ? dynamic_cast<oBoard*>(drawing->GetRootObject()) : nullptr;
}

// The parts dialog's threshold: a slider between its bounds over the value it shows.
QWidget* MakeThresholdControl(QSlider*& slider, int value)
{
  auto* control = new QWidget;
  auto* rows = new QVBoxLayout(control);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("0")));
  slider = new QSlider(Qt::Horizontal);
  slider->setRange(0, 100);
  slider->setSingleStep(1);
  top->addWidget(slider);
  top->addWidget(new QLabel(QStringLiteral("100")));
  rows->addLayout(top);
  auto* current = new QLabel;
  current->setAlignment(Qt::AlignHCenter);
  rows->addWidget(current);
  QObject::connect(slider, &QSlider::valueChanged, current,
                   [current](int shown) { current->setText(QString::number(shown)); });
  slider->setValue(value);
  current->setText(QString::number(slider->value()));
  return control;
}
}  // namespace OptionsUserInterface

cOptionsUserInterface::cOptionsUserInterface(QWidget* parent, oDrawing* drawing)
    : cDialog(parent, TR("User interface")), drawing(drawing)
{
  using namespace OptionsUserInterface;
  setObjectName(QStringLiteral("OptionsUserInterface"));
  if (drawing)
    drawing->BeginUndoStep(TR("User interface"));
  auto* columns = new QHBoxLayout;
  GetContentLayout()->addLayout(columns);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  auto* controls = new QGroupBox(TR("Controls"));
  auto* controlsList = new QVBoxLayout(controls);
  controlsList->addWidget(AddKeyBox(QStringLiteral("Interface.PulldownMenu"), 1, TR("Pulldown menu")));
  controlsList->addWidget(AddKeyBox(QStringLiteral("Interface.ActionToolbar"), 1, TR("Action toolbar")));
  controlsList->addWidget(AddKeyBox(QStringLiteral("Interface.ParameterToolbar"), 1, TR("Parameter toolbar")));
  controlsList->addWidget(AddKeyBox(QStringLiteral("Interface.CommandButtons"), 1, TR("Command buttons")));
  controlsList->addWidget(AddKeyBox(QStringLiteral("Interface.CommandTexts"), 0, TR("Command texts")));
  left->addWidget(controls);

  auto* display = new QGroupBox(TR("Display"));
  auto* displayList = new QVBoxLayout(display);
  highDpi = new QCheckBox(TR("Enable High DPI Scaling"));
  autoScale = new QCheckBox(TR("Enable Auto Screen Scale Factor"));
  // The switches live in the application object, which only a running program has.
  if (const Application::cKelvoApp* app = Application::GetApplicationObject()) {
    highDpi->setChecked(app->hdpiScaling);
    autoScale->setChecked(app->autoScreenScaleFactor);
  } else {
    highDpi->setEnabled(false);
    autoScale->setEnabled(false);
  }
  displayList->addWidget(highDpi);
  displayList->addWidget(autoScale);
  left->addWidget(display);

  auto* misc = new QGroupBox(TR("Misc"));
  auto* miscList = new QVBoxLayout(misc);
  miscList->addWidget(AddKeyBox(QStringLiteral("Interface.VectorFont"), 0, TR("Always vector font")));
  if (drawing) {
    persistentVectorFont = new QCheckBox(TR("Persistent in this drawing"));
    persistentVectorFont->setChecked(drawing->GetAlwaysVectorFont());
    auto* indented = new QHBoxLayout;
    indented->addSpacing(25);
    indented->addWidget(persistentVectorFont);
    miscList->addLayout(indented);
    connect(persistentVectorFont, &QCheckBox::toggled, this, &cOptionsUserInterface::WarnPersistentVectorFont);
    keepOldVectorFont = new QCheckBox(TR("Keep legacy vector font in this drawing"));
    keepOldVectorFont->setChecked(drawing->GetKeepOldVectorFont());
    miscList->addWidget(keepOldVectorFont);
  }
  miscList->addWidget(AddKeyBox(QStringLiteral("Interface.LimitZoomFactor"), 1, TR("Limit zoom factor")));
  wheelZoom = new cRealEdit(KelvoRc.GetDouble(QStringLiteral("Interface.MouseWheelZoom"), 1.2), -10, 10);
  auto* wheelRow = new QHBoxLayout;
  wheelRow->addWidget(new cBuddyLabel(TR("Mouse wheel zoom"), wheelZoom));
  wheelRow->addWidget(wheelZoom);
  miscList->addLayout(wheelRow);
  externalEditor = new cStringEdit(&CachedOptions.externalTextEditor);
  auto* editorRow = new QHBoxLayout;
  editorRow->addWidget(new cBuddyLabel(TR("External text editor"), externalEditor));
  editorRow->addWidget(externalEditor);
  miscList->addLayout(editorRow);
  miscList->addWidget(new QLabel(TR("Parts Popularity Threshold")));
  miscList->addWidget(MakeThresholdControl(
      popularity, KelvoRc.GetInt(QStringLiteral("Dialog.Add.Sch.Popularity.Threshold"), 0, true)));
  left->addWidget(misc);
  left->addStretch();

  const QList<QPair<QString, int>> backgrounds = {{TR("Black"), 0}, {TR("White"), 1}, {TR("Colored"), 2}};
  const QList<QPair<QString, int>> cursors = {{TR("Small"), 0}, {TR("Large"), 1}};
  const QList<QPair<QString, int>> directions = {{TR("Up"), 0}, {TR("Down"), 1}};
  auto* layout = new QGroupBox(TR("Layout"));
  auto* layoutGrid = new QGridLayout(layout);
  AddRadioRow(layoutGrid, 0, TR("Background:"), QStringLiteral("Brd.Palette"), 0, backgrounds);
  AddRadioRow(layoutGrid, 1, TR("Cursor:"), QStringLiteral("Brd.LargeCursor"), 0, cursors);
  layoutGrid->addWidget(AddKeyBox(QStringLiteral("Brd.DetectBoardShape"), 1, TR("Detect Board Shape")), 2, 0, 1, 3);
  right->addWidget(layout);

  auto* schematic = new QGroupBox(TR("Schematic"));
  auto* schematicGrid = new QGridLayout(schematic);
  AddRadioRow(schematicGrid, 0, TR("Background:"), QStringLiteral("Sch.Palette"), 1, backgrounds);
  AddRadioRow(schematicGrid, 1, TR("Cursor:"), QStringLiteral("Sch.LargeCursor"), 0, cursors);
  AddRadioRow(schematicGrid, 2, TR("Group Annotations:"), QStringLiteral("Sch.GroupAnnotations"), 1,
              {{TR("On"), 1}, {TR("Hover only"), 2}, {TR("Off"), 0}});
  right->addWidget(schematic);

  auto* vertical = new QGroupBox(TR("Vertical text"));
  auto* verticalGrid = new QGridLayout(vertical);
  AddRadioRow(verticalGrid, 0, TR("New drawings:"), QStringLiteral("Interface.VerticalText"), 0, directions);
  if (drawing) {
    drawingVerticalText = AddRadioRow(verticalGrid, 1, TR("This drawing:"), QString(), 0, directions);
    if (QAbstractButton* button = drawingVerticalText->button(drawing->GetVerticalText()))
      button->setChecked(true);
  }
  verticalGrid->setColumnStretch(3, 9);
  right->addWidget(vertical);

  if (drawing) {
    auto* extensions = new QGroupBox(TR("Extensions"));
    extensions->setObjectName(QStringLiteral("userSettingsManufacturing"));
    auto* extensionList = new QVBoxLayout(extensions);
    extensionList->addWidget(AddKeyBox(QStringLiteral("Mfg.ShowFlyOut"), 1, TR("Manufacturing")));
    extensionList->addWidget(
        AddKeyBox(QStringLiteral("Halcyn.ShowFlyOut"), 1,
                  TR("%1 and %2").arg(QStringLiteral("Halcyn"), QStringLiteral("Halcyn Team"))));
    extensionList->addWidget(AddKeyBox(QStringLiteral("Simulation.ShowMenu"), 1, TR("SPICE Simulation Menu")));
    right->addWidget(extensions);
  }
  right->addStretch();
  iconSize = new cIntEdit(KelvoRc.GetInt(QStringLiteral("Interface.IconSize"), 16, true), 8, 48);
  auto* iconRow = new QHBoxLayout;
  iconRow->addWidget(new cBuddyLabel(TR("Icon size"), iconSize));
  iconRow->addWidget(iconSize);
  right->addLayout(iconRow);
  right->addWidget(AddKeyBox(QStringLiteral("Interface.UserGuidance"), 1, TR("User guidance")));
}

cOptionsUserInterface::~cOptionsUserInterface()
{
  if (drawing)
    drawing->EndUndoStep(0);
}

QCheckBox* cOptionsUserInterface::AddKeyBox(const QString& key, int defaultValue, const QString& text)
{
  auto* box = new QCheckBox(text);
  box->setChecked(KelvoRc.GetInt(key, defaultValue, true) != 0);
  boxes.append({key, box});
  return box;
}

QButtonGroup* cOptionsUserInterface::AddRadioRow(QGridLayout* grid, int row, const QString& label,
                                                 const QString& key, int defaultValue,
                                                 const QList<QPair<QString, int>>& choices)
{
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  grid->addWidget(new QLabel(label), row, 0);
  int column = 1;
  for (const auto& choice : choices) {
    auto* button = new QRadioButton(choice.first);
    group->addButton(button, choice.second);
    grid->addWidget(button, row, column++);
  }
  if (!key.isEmpty()) {
    int value = KelvoRc.GetInt(key, defaultValue, true);
    // Any cursor value but 0 is the large one.
    if (key.endsWith(QLatin1String("LargeCursor")) && value != 0)
      value = 1;
    // A value matching no button (typed into the file by hand) checks none; OK then
    // keeps the stored value.
    if (QAbstractButton* button = group->button(value))
      button->setChecked(true);
    groups.append({key, defaultValue, group});
  }
  return group;
}

QCheckBox* cOptionsUserInterface::FindOption(const QString& key) const
{
  for (const tKeyBox& entry : boxes)
    if (entry.key == key)
      return entry.box;
  return nullptr;
}

QButtonGroup* cOptionsUserInterface::FindGroup(const QString& key) const
{
  if (key == QLatin1String("verticaltext"))
    return drawingVerticalText;
  for (const tKeyGroup& entry : groups)
    if (entry.key == key)
      return entry.group;
  return nullptr;
}

bool cOptionsUserInterface::WriteBox(const QString& key)
{
  QCheckBox* box = FindOption(key);
  return box && KelvoRc.Set(key, OptionsUserInterface::Flag(box->isChecked()));
}

bool cOptionsUserInterface::WriteGroup(const QString& key)
{
  for (const tKeyGroup& entry : groups)
    if (entry.key == key) {
      const int checked = entry.group->checkedId();
      const int value = checked >= 0 ? checked : KelvoRc.GetInt(key, entry.defaultValue, true);
      return KelvoRc.Set(key, QString::number(value));
    }
  return false;
}

void cOptionsUserInterface::WarnPersistentVectorFont(bool on)
{
  if (on || !OptionsUserInterface::BoardOf(drawing))
    return;
  const int answer = ShowMessage(
      mkWarning | mbYes | mbNo | mkSecondIsDefault,
      TR("<html><i>Persistent in this drawing</i><br>means that any texts in this drawing will always be rendered "
         "using Kelvo's builtin vector font, regardless of the setting of <i>Always vector font</i>.<p>Since the "
         "CAM Processor always uses the builtin vector font, you may want to leave this option checked if you "
         "intend to use the CAM Processor or send your board file to a board house, unless you are absolutely "
         "sure that there will be no problems with non-vector font texts.<br><br>Do you really want to turn off "
         "this option?</html>"),
      true);
  if (answer != mbYes) {
    const QSignalBlocker quiet(persistentVectorFont);
    persistentVectorFont->setChecked(true);
  }
}

void cOptionsUserInterface::accept()
{
  using OptionsUserInterface::Flag;
  if (!AcceptItems(true))
    return;
  cDialog::accept();
  if (result() != QDialog::Accepted)
    return;
  bool changed = false;
  for (const char* key : {"Interface.PulldownMenu", "Interface.ActionToolbar", "Interface.ParameterToolbar",
                          "Interface.CommandButtons", "Interface.CommandTexts"})
    changed |= WriteBox(QLatin1String(key));
  if (Application::cKelvoApp* app = Application::GetApplicationObject())
    if (highDpi->isChecked() != app->hdpiScaling || autoScale->isChecked() != app->autoScreenScaleFactor) {
      app->hdpiScaling = highDpi->isChecked();
      app->autoScreenScaleFactor = autoScale->isChecked();
      ShowMessage(mkInfo | mbOk, TR("Please exit and restart KELVO for new display settings to take effect."));
    }
  for (const char* key : {"Brd.Palette", "Sch.Palette", "Sch.GroupAnnotations", "Brd.LargeCursor", "Sch.LargeCursor"})
    changed |= WriteGroup(QLatin1String(key));
  const QString iconKey = QStringLiteral("Interface.IconSize");
  if (iconSize->GetValue() != KelvoRc.GetInt(iconKey, 16, true)) {
    changed |= KelvoRc.Set(iconKey, QString::number(iconSize->GetValue()));
    ShowMessage(mkInfo | mbOk, TR("Please exit and restart KELVO for new icon settings to take effect."));
  }
  changed |= WriteBox(QStringLiteral("Interface.UserGuidance"));
  changed |= WriteBox(QStringLiteral("Interface.VectorFont"));
  if (drawing) {
    drawing->SetAlwaysVectorFont(persistentVectorFont->isChecked());
    drawing->SetKeepOldVectorFont(keepOldVectorFont->isChecked());
  }
  changed |= WriteBox(QStringLiteral("Interface.LimitZoomFactor"));
  changed |= KelvoRc.Set(QStringLiteral("Interface.MouseWheelZoom"), QString::number(wheelZoom->GetValue(), 'g', 6));
  changed |= KelvoRc.Set(QStringLiteral("Interface.ExternalTextEditor"), externalEditor->text());
  changed |= KelvoRc.Set(QStringLiteral("Dialog.Add.Sch.Popularity.Threshold"), QString::number(popularity->value()));
  changed |= WriteGroup(QStringLiteral("Interface.VerticalText"));
  const QString shapeKey = QStringLiteral("Brd.DetectBoardShape");
  if (drawing) {
    if (drawingVerticalText->checkedId() >= 0)
      drawing->SetVerticalText(drawingVerticalText->checkedId());
    drawing->BumpChangeCounter();
    drawing->RebuildLayerIndex();
    drawing->RebuildLocators();
    changed |= WriteBox(QStringLiteral("Mfg.ShowFlyOut"));
    changed |= WriteBox(QStringLiteral("Halcyn.ShowFlyOut"));
    changed |= WriteBox(QStringLiteral("Simulation.ShowMenu"));
    const bool detect = FindOption(shapeKey)->isChecked();
    if (detect != (KelvoRc.GetInt(shapeKey, 1, true) != 0))
      if (oBoard* board = OptionsUserInterface::BoardOf(drawing)) {
        // Detected again on its next use.
        if (const std::shared_ptr<oBoardShape> shape = board->GetBoardShape())
          shape->Invalidate();
        if (cDrawWindow* window = drawing->GetWindow())
          window->InvalidateAll(false);
      }
  }
  changed |= WriteBox(shapeKey);
  if (changed && drawing)
    if (cObserverManager* observers = drawing->GetObserverManager())
      observers->NotifySettingsChanged(&KelvoRc);
}

void ShowUserInterfaceOptions(cControlPanel* panel, QWidget* parent, oDrawing* drawing)
{
  bool accepted = false;
  {
    cOptionsUserInterface dialog(parent, drawing);
    accepted = dialog.Execute(QPoint(-1, -1));
  }
  // After the dialog's undo step closed: the windows redraw what it changed.
  if (accepted && panel)
    panel->EmitAdjustUserInterface();
}

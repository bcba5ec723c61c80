// The parameter bar of an editor window: the parameters of the running command (the
// current layer, widths, sizes and modes), rebuilt for every command a moment after it
// starts. Its controls edit the settings block of the window's drawing directly and
// hand the change to the window, which has the running command take it up at once.
#pragma once

#include "commands/commands.h"
#include "settings.h"
#include "u_ctrl/toolbar.h"

#include <QIcon>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <vector>

class QButtonGroup;
class QEvent;
class QMenu;
class QObject;
class QToolButton;
class QWidget;
class cCommandButton;
class cDrawWindow;
class cEditorWindow;
class cParameterButton;
class cParameterComboBox4Layers2;

class cParameterBar : public cToolBar
{
  Q_OBJECT
public:
  // prefix: the window's settings prefix ("Brd.", "Sch.", "Lbr."); parent: the editor
  // window; drawingType: 1 board, 2 schematic, 4 library with nothing open, 8 symbol,
  // 16 package, 32 device set; canvas: the window's canvas, whose drawing's settings
  // the controls edit. Builds the head and the layer box at once.
  cParameterBar(const QString& prefix, QObject* parent, int drawingType, cDrawWindow* canvas);

  cDrawWindow* GetCanvas() const { return canvas; }
  int GetDrawingType() const { return drawingType; }
  // The command the controls were last built for; 9 (no command) before the first
  // command and after Repopulate.
  int GetShownCommand() const { return shownCommand; }
  int GetRequestedCommand() const { return requestedCommand; }
  // How often the controls were built; the deferred builds are counted by it.
  int GetBuildCount() const { return buildCount; }
  bool IsRebuildPending() const { return rebuildTimer.isActive(); }
  cCommandButton* GetGridButton() const { return gridButton; }
  cParameterComboBox4Layers2* GetLayerBox() const { return layerBox; }

  // Return and Enter stop at the bar, also when a control did not take them.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // ---- Helpers that build the controls of a section
  // A separator, then a new button group that the next buttons join.
  void NewButtonGroup(bool exclusive);
  // Makes field, mask and size the run's, then adds the button.
  cParameterButton* AddFirstButton(const QIcon& icon, int value, const QString& label, const QString& statusTip,
                                   uint8_t size, void* field, int mask);
  cParameterButton* AddButton(const QIcon& icon, int value, const QString& label, const QString& statusTip);
  // keep: the run's status tip, else the label as status tip.
  cParameterButton* AddButton(const QIcon& icon, int value, const QString& label, bool keep);
  cParameterButton* AddPushButton(const QIcon& icon, int value, const QString& label, const QString& statusTip,
                                  bool checkable, bool enabled);
  // A one-byte flag, in no group.
  cParameterButton* AddToggleButton(const QIcon& icon, const QString& label, const QString& statusTip,
                                    uint8_t* field);
  // Empty texts are filled from the command's table record.
  cCommandButton* AddCommandButton(const QIcon& icon, Events code, const QString& text, const QString& statusTip,
                                   const QString& commandText);
  // A separator before the first box of a stretch, the label as " Label:" when asked
  // for, then the control, whose window title becomes the label.
  void AddLabelledWidget(const QString& label, QWidget* control, bool withLabel);
  // The layers the command may draw on, with the current one selected.
  void AddLayerComboBox(Events code);
  // The menu opens from the button's arrow and on a right click.
  static void AttachCommandPopup(QToolButton* button, QMenu* menu);
  // Objects of the drawing's current group whose flags hold any bit of 0x0C0F.
  int CountGroupMembers() const;

  // The layers the layer box offers while the command runs.
  static cLayerSet GetAllowedLayers(int code);

signals:
  // Every control of the present build shows the value in force again.
  void UpdateChildren();

public slots:
  // A full build for the last requested command, after the usual delay.
  void Repopulate();

private slots:
  void ChangeDrawingType(int DrawingType);
  void Update();
  void CommandChanged(Events CommandCode);
  void Populate();
  void UpdateToggles();

private:
  cEditorWindow* GetWindow() const;
  void PopulateHead();
  struct tButton;
  // A new group of buttons on the field; with eachFirst every button starts a run of
  // its own whose mask is its value (each toggles its own bits).
  void AddButtonGroup(bool exclusive, void* field, uint8_t size, int mask, const tButton* buttons, int count,
                      bool eachFirst, std::vector<cParameterButton*>* made = nullptr);
  // The section of the five commands that have one by their code; false for others.
  bool PopulateCommandSection(int code, cDrawingSettings& settings);
  void PopulateCmdAlign(cDrawingSettings& settings);
  void PopulateCmdEdit3d(cDrawingSettings& settings);
  void PopulateCmdLock(cDrawingSettings& settings);
  void PopulateCmdRepositionAttributes(cDrawingSettings& settings);
  void PopulateCmdRipup(cDrawingSettings& settings);
  // The sections of the command's parameter mask, in their order.
  void PopulateMaskSections(int code, uint32_t mask, cDrawingSettings& settings);
  void PopulateWireBend(int code, cDrawingSettings& settings);
  void PopulateDrills(int code, uint32_t mask, cDrawingSettings& settings);
  void PopulateRotation(uint32_t mask, cDrawingSettings& settings);
  void PopulateTextSizes(uint32_t mask, cDrawingSettings& settings);
  void PopulatePin(cDrawingSettings& settings);
  void PopulatePolygon(cDrawingSettings& settings);

  cDrawWindow* canvas;
  int drawingType;
  int shownCommand = 9;
  QString runLabel;
  QString runStatusTip;
  void* runField = nullptr;
  int runMask = 0;
  uint8_t runSize = 0;
  cCommandButton* gridButton = nullptr;
  QButtonGroup* currentGroup = nullptr;
  QTimer rebuildTimer;
  int requestedCommand = 0;
  bool separatorAdded = false;
  cParameterComboBox4Layers2* layerBox = nullptr;
  int buildCount = 0;
};

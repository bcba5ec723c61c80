// The user-interface options: the bars, palettes and cursors of the editor windows,
// display scaling, the vector font, zooming, the external text editor and the like.
// Almost every choice is a key of the settings store; opened from an editor window the
// dialog also edits three settings of that window's drawing, as one undo step. The
// windows apply the keys when the control panel emits AdjustUserInterface().
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QSlider;
class cControlPanel;
class oDrawing;

class cOptionsUserInterface : public cDialog {
  Q_OBJECT
public:
  // The drawing is that of the editor window the dialog was asked from, or null; it
  // is not owned. With a drawing an undo step stays open until the dialog goes.
  cOptionsUserInterface(QWidget* parent, oDrawing* drawing);
  ~cOptionsUserInterface() override;

  // The check box of a settings key ("Interface.PulldownMenu", "Brd.DetectBoardShape",
  // ...), or null when the dialog shows none for it.
  QCheckBox* FindOption(const QString& key) const;
  // The exclusive group of a settings key ("Brd.Palette", "Interface.VerticalText",
  // ...), or "verticaltext" for the drawing's own; null when absent.
  QButtonGroup* FindGroup(const QString& key) const;
  QCheckBox* GetPersistentVectorFontBox() const { return persistentVectorFont; }
  QCheckBox* GetKeepOldVectorFontBox() const { return keepOldVectorFont; }
  QCheckBox* GetHighDpiBox() const { return highDpi; }
  QCheckBox* GetAutoScaleBox() const { return autoScale; }
  cRealEdit* GetMouseWheelZoomEdit() const { return wheelZoom; }
  cStringEdit* GetExternalEditorEdit() const { return externalEditor; }
  cIntEdit* GetIconSizeEdit() const { return iconSize; }
  QSlider* GetPopularitySlider() const { return popularity; }

public slots:
  void accept() override;
  // Switching "Persistent in this drawing" off in a board asks first; anything but Yes
  // puts the check back.
  void WarnPersistentVectorFont(bool on);

private:
  struct tKeyBox {
    QString key;
    QCheckBox* box;
  };
  struct tKeyGroup {
    QString key;
    int defaultValue;
    QButtonGroup* group;
  };
  QCheckBox* AddKeyBox(const QString& key, int defaultValue, const QString& text);
  QButtonGroup* AddRadioRow(class QGridLayout* grid, int row, const QString& label, const QString& key,
                            int defaultValue, const QList<QPair<QString, int>>& choices);
  // Writes the key's box as "0" or "1"; true when the stored value changed.
  bool WriteBox(const QString& key);
  bool WriteGroup(const QString& key);

  oDrawing* drawing;
  QList<tKeyBox> boxes;
  QList<tKeyGroup> groups;
  QButtonGroup* drawingVerticalText = nullptr;
  QCheckBox* persistentVectorFont = nullptr;
  QCheckBox* keepOldVectorFont = nullptr;
  QCheckBox* highDpi = nullptr;
  QCheckBox* autoScale = nullptr;
  cRealEdit* wheelZoom = nullptr;
  cStringEdit* externalEditor = nullptr;
  cIntEdit* iconSize = nullptr;
  QSlider* popularity = nullptr;
};

// Runs the dialog for the parent and the drawing (null from the control panel); when
// it was accepted the panel emits AdjustUserInterface().
void ShowUserInterfaceOptions(cControlPanel* panel, QWidget* parent, oDrawing* drawing);

// The user-interface options of the editor windows: which bars a window shows. The
// choices reach the settings when the dialog is accepted; the control panel then
// tells every window to apply them.
#pragma once

#include <QDialog>

class QCheckBox;
class oDrawing;

class cOptionsUserInterface : public QDialog {
  Q_OBJECT
public:
  // The drawing names the window the options were asked from; it may be null.
  cOptionsUserInterface(QWidget* parent, oDrawing* drawing);

  // The check box of an "Interface." key, or null.
  QCheckBox* FindOption(const QString& key) const;

public slots:
  void accept() override;

private:
  struct tOption {
    const char* key;
    int defaultValue;
    QCheckBox* box;
  };
  QList<tOption> options;
};

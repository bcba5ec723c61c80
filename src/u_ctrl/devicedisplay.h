// The device pane of the library editor: the devices, gates and packages of the device
// set being edited, with its description shown in a text browser.
#pragma once

#include <QWidget>

class cTextBrowser;

class cDeviceDisplay : public QWidget {
  Q_OBJECT
public:
  explicit cDeviceDisplay(cTextBrowser* descriptions, QWidget* parent = nullptr);

  cTextBrowser* GetDescriptionBrowser() const { return descriptions; }

signals:
  void CreateNewPackage();
  void SearchForPackage();
  // Shows or hides the library contents.
  void EditorWindowCoreShow(bool on);

private:
  cTextBrowser* descriptions;
};

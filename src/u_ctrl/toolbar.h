// The common base of an editor window's tool bars: title, settings name, the icon size
// shared by all tool bars and a minimum height that fits a combo box.
#pragma once

#include <QSize>
#include <QString>
#include <QToolBar>

class cToolBar : public QToolBar {
  Q_OBJECT
public:
  // Reads "Interface.IconSize" (storing the default 20 when missing) into the shared
  // icon size and takes that square for its own icons.
  cToolBar(const QString& title, const QString& settingsName, QWidget* parent = nullptr);

  const QString& GetSettingsName() const { return settingsName; }
  int GetMinimumHeight() const { return minimumHeight; }

  // QToolBar's hint, at least as high as a default combo box plus the layout margins.
  QSize minimumSizeHint() const override;

  // The icon size that the last constructed tool bar read; command buttons, parameter
  // combo boxes and indicators size their icons by it.
  static int GetSharedIconSize();

private:
  QString settingsName;
  int minimumHeight = 0;
};

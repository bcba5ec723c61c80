// The script bridge of the MCAD product's install page: the page enables its install
// button by InstallEnabled and reports a click on it through OnClickInstall.
#pragma once

#include <QObject>

class cHalcynWebContentAPIInterface : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool InstallEnabled READ InstallEnabled WRITE SetInstallEnabled NOTIFY InstallEnabledChanged)
public:
  explicit cHalcynWebContentAPIInterface(QObject* parent = nullptr);

  bool InstallEnabled() const { return installEnabled; }
  // Announces the value even when it did not change: the page may have loaded after the
  // last change and asks again by being told.
  void SetInstallEnabled(bool enabled);

  Q_INVOKABLE void OnClickInstall();

signals:
  void InstallClicked();
  void InstallEnabledChanged(bool Enabled);

private:
  bool installEnabled = true;
};

// How the program reaches the internet: the system's proxy configuration, directly,
// or through an HTTP or SOCKS5 proxy with an optional user and password. OK is taken
// only after a test request through the chosen proxy went through; the settings are
// then stored (the password in the credential store) and applied at once.
#pragma once

#include "dialogs/u_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class cOptionsProxySettings : public cDialog {
  Q_OBJECT
public:
  explicit cOptionsProxySettings(QWidget* parent);

  QComboBox* GetModeBox() const { return mode; }
  QLineEdit* GetServerEdit() const { return server; }
  cIntEdit* GetPortEdit() const { return port; }
  QCheckBox* GetAuthBox() const { return auth; }
  QLineEdit* GetUserEdit() const { return user; }
  QLineEdit* GetPasswordEdit() const { return password; }
  QGroupBox* GetServerGroup() const { return serverGroup; }
  QGroupBox* GetCredentialsGroup() const { return credentialsGroup; }
  QLabel* GetStatusLabel() const { return status; }
  QPushButton* GetTestButton() const { return testButton; }

public slots:
  // A request to the sign-in check through the chosen proxy, waited for at most 31
  // seconds with a countdown; true when it went through (status 200 or 303).
  bool test();
  void accept() override;

private:
  void UpdateEnabled();
  int SelectedMode() const;

  QComboBox* mode = nullptr;
  QLineEdit* server = nullptr;
  cIntEdit* port = nullptr;
  QCheckBox* auth = nullptr;
  QLineEdit* user = nullptr;
  QLineEdit* password = nullptr;
  QGroupBox* serverGroup = nullptr;
  QGroupBox* credentialsGroup = nullptr;
  QLabel* status = nullptr;
  QPushButton* testButton = nullptr;
};

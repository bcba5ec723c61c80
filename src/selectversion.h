// The dialog that offers the parameter files of earlier program versions for import
// when this version starts without its own.
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>
#include <QVersionNumber>

class QComboBox;

class cSelectVersion : public cDialog {
  Q_OBJECT
public:
  // Lists the "kelvorc" files of the version folders in settingsFolder and the earlier
  // versions' user file, oldest first, with the newest version below this one chosen.
  cSelectVersion(const QString& settingsFolder, const QString& message, QWidget* parent);

  // Rejects at once, showing nothing, when there is no file to offer.
  int exec() override;
  void accept() override;

  QString GetSelectedFile() const { return selectedFile; }
  // No segments for a file chosen by browsing.
  QVersionNumber GetSelectedVersion() const { return QVersionNumber::fromString(selectedVersion); }
  QComboBox* GetVersionList() const { return versions; }

public slots:
  // Lets the user pick any parameter file; an existing one is taken at once.
  void Browse();

private:
  QString settingsFolder;
  QString selectedVersion;
  QString selectedFile;
  QComboBox* versions = nullptr;
};

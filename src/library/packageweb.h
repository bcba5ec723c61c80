// The web dialog of the package pages: the library service's package generator or
// package search shown inside the program, which reports the package the user picked.
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>
#include <QUrl>

class cMenuPackageWeb : public cDialog
{
  Q_OBJECT
public:
  // flags: the cDialog construction flags; 4 leaves out the OK button, since the page
  // itself ends the dialog.
  cMenuPackageWeb(QWidget* parent, const QString& title, const QUrl& address, int flags);
  const QUrl& GetAddress() const { return address; }
  // The text the page reported with AssetSelected; empty when it ended the dialog
  // otherwise.
  const QString& GetSelectedAsset() const { return selectedAsset; }
  const QString& GetReplacement() const { return replacement; }
  bool IsSaveEnabled() const { return saveEnabled; }

public slots:
  // What the page reports. Each of the first three ends the dialog as accepted.
  void AssetSelected(const QString& asset);
  void ReplaceWithPackage(const QString& package);
  void OpenPackageFromWeb(const QString& first, const QString& second);
  void EnableSave(bool on);

private:
  QUrl address;
  QString selectedAsset;
  QString replacement;
  QString openedFirst;
  QString openedSecond;
  bool saveEnabled = false;
};

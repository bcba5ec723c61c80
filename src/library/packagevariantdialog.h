// The package variant dialog of PACKAGE: the footprints of the edited library to make a
// new package variant of the device set from (with the variant's name), or to give an
// existing variant instead of its package. It changes nothing; the command reads back
// the chosen package and the name.
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class oLibrary;

class cMenuPackage : public cDialog {
  Q_OBJECT
public:
  // Footprints with fewer contacts than the device set has pins are listed disabled.
  cMenuPackage(QWidget* parent, const QString& deviceSetName, const oLibrary* library, int pinCount,
               bool update);

  // The chosen footprint as a package reference (its name and ".fpt"); null without one.
  QString GetPackageName() const;
  // The typed name, trimmed, "''" as the empty name; null in the update form.
  QString GetVariantName() const;

  QTreeWidget* GetTree() const { return tree; }

public slots:
  void Ok() override;

private:
  void DoubleClicked(QTreeWidgetItem* item, int column);

  QString deviceSetName;
  QTreeWidget* tree;
  QLineEdit* variantName = nullptr;
};

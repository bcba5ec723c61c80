// The "Select properties to copy" dialog of the paint roller: the source object's
// properties shown read-only, each with an "Include" check box; the ticked choice is
// what the paint roller copies.
#pragma once

#include "UI/Inspector/PropertySet.h"
#include "dialogs/u_dialog.h"

#include <QString>

#include <array>

class QGridLayout;
class QWidget;
class oAny;

class cDlgPaintProperties : public cDialog
{
  Q_OBJECT
public:
  // The flags in the order of the paint roller's keywords.
  enum : int { IncludeCount = 27 };

  cDlgPaintProperties(QWidget* parent, oAny* object);

  // Before the dialog ran: the initial ticks of the rows built for the object.
  bool IsIncluded(int index) const { return index >= 0 && index < IncludeCount && include[size_t(index)]; }
  const std::array<bool, IncludeCount>& GetIncluded() const { return include; }
  // The row labels in build order, for a look at what was offered.
  QStringList GetRowLabels() const { return rowLabels; }

public slots:
  void Ok() override;

private:
  void BuildRows();
  // One row: the include box of the flag (none for -1), the label and the shown value.
  void AddRow(int flag, const QString& label, const QString& value);
  void Toggle(int flag, bool on);
  QString LengthText(int32_t value) const;

  oAny* object;
  PrimitiveAttributeValues values;
  std::array<bool, IncludeCount> include{};
  QWidget* content = nullptr;
  QGridLayout* grid = nullptr;
  int row = 0;
  int unit = 0;
  QStringList rowLabels;
};

// The "Select properties to copy" dialog of the paint roller: the source object's
// properties shown read-only, each with an "Include" check box; the ticked choice is
// what the paint roller copies.
#pragma once

#include "UI/Inspector/PropertySet.h"
#include "dialogs/u_dialog.h"

#include <QString>
#include <QStringList>

#include <array>
#include <deque>

class QComboBox;
class QGridLayout;
class QWidget;
class cDrawingSettings;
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
  // The row labels in build order, and the values they show, for a look at what was
  // offered.
  QStringList GetRowLabels() const { return rowLabels; }
  QStringList GetRowValues() const { return rowValues; }
  const PrimitiveAttributeValues& GetValues() const { return values; }

public slots:
  void Ok() override;

private:
  void BuildRows();
  // One row: the include box of the flag (none for -1), the label and the value field.
  void AddRow(int flag, const QString& label, QWidget* field, const QString& shown);
  // A row whose value is the text the value box shows for the record's field; the box
  // is made for that and deleted again.
  void AddTextRow(int flag, const QString& label, QComboBox* box);
  void AddUnitRow(int flag, const QString& label, int* value);
  void AddRealRow(int flag, const QString& label, double* value);
  void Toggle(int flag, bool on);

  oAny* object;
  cDrawingSettings* settings = nullptr;
  PrimitiveAttributeValues values;
  std::array<bool, IncludeCount> include{};
  int angleStep = 0;
  double angle = 0;
  bool spin = false;
  bool mirror = false;
  QWidget* content = nullptr;
  QGridLayout* grid = nullptr;
  int row = 0;
  // The shown texts, one per text row; the edits that show them hold their addresses.
  std::deque<QString> texts;
  QStringList rowLabels;
  QStringList rowValues;
};

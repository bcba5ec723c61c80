// The inspector page of a whole drawing: what the drawing is and where it is stored.
// Nothing on it is applied, so it never lets its owner close by itself.
#pragma once

#include "UI/Inspector/inspector.h"

#include <QStringList>

class QGridLayout;
class oDrawing;

class cDrawingInspector : public cInspector
{
  Q_OBJECT
public:
  cDrawingInspector(QWidget* parent, oDrawing* drawing, const cInspectorViewState& state);

  bool ApplyAndRebuild() override { return false; }
  bool Apply() override { return false; }

  QStringList GetRowLabels() const { return rowLabels; }

private:
  void AddRow(const QString& label, const QString& value);

  QGridLayout* grid = nullptr;
  int row = 0;
  QStringList rowLabels;
};

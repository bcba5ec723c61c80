// The cell delegates of lengths, sizes, positions and angles of design objects, always
// in the unit of the drawing's grid: plain lengths (editable while there is a grid),
// the size of wires, texts, pads, SMDs and vias, and positions or angles.
#pragma once

#include "UI/BrdDesignManager/abstractgriddelegate.h"
#include "geometry/gridsnap.h"

#include <cstdint>

class oAny;
class oContact;

class GridUnitsDelegate : public AbstractGridDelegate {
  Q_OBJECT
public:
  explicit GridUnitsDelegate(QObject* parent = nullptr);
  ~GridUnitsDelegate() override;

  // Null without a grid; else a length edit in the grid's unit.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
  // The unit the editors show, taken from the grid when an editor is made; the edits
  // keep a pointer to it.
  mutable cGridSnap editorUnits;
};

class ObjectSizeDelegate : public AbstractGridDelegate {
  Q_OBJECT
public:
  explicit ObjectSizeDelegate(QObject* parent = nullptr);
  ~ObjectSizeDelegate() override;

  QString displayText(const QVariant& value, const QLocale& locale) const override;
  // SMD: "%1x%2 (R:%3%)"; pad: its drill size; anything else empty.
  QString GetContactSizeText(const oContact* contact) const;
  // Shape letters, the diameter ("[auto]" below one unit) and the drill: "R1.600:0.800".
  QString FormatDrillSize(int32_t diameter, int32_t drill, int shape) const;
};

class ObjectPlacementDelegate : public AbstractGridDelegate {
  Q_OBJECT
public:
  enum Placement { Coordinate = 0, Rotation = 1 };
  Q_ENUM(Placement)
  enum : int { ObjectPlacementModePosition = Coordinate, ObjectPlacementModeAngle = Rotation };

  explicit ObjectPlacementDelegate(QObject* parent = nullptr);
  ~ObjectPlacementDelegate() override;

  void SetMode(int value) { mode = value; }
  int GetMode() const { return mode; }
  void SetPlacement(Placement value) { mode = value; }

  QString displayText(const QVariant& value, const QLocale& locale) const override;
  // "(%1 %2)" for elements, contacts, contact references, holes, texts and vias.
  QString GetPositionText(const oAny* object) const;
  // An arc "%1°-%2°", a straight wire its direction in [0, 360), others their rotation.
  QString GetAngleText(const oAny* object) const;
  QString FormatPosition(int32_t x, int32_t y) const;

private:
  int mode = Coordinate;
};

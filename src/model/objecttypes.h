// The small type numbers of design objects that the user interface works with: the
// selection filter, the groupable types, the design managers, the inspector headings.
#pragma once

#include <QIcon>
#include <QString>

enum eObjectType : int {
  otAirwire = 0,
  otAttribute = 1,
  otBoard = 2,
  otBus = 3,
  otBusWire = 4,
  otCircle = 5,
  otDimension = 6,
  otDrawing = 7,
  otDevice = 8,
  otFrame = 9,
  otGate = 10,
  otGroup = 11,
  otHole = 12,
  otInstance = 13,
  otJunction = 14,
  otLabel = 15,
  otLine = 16,
  otModuleInstance = 17,
  otModule = 18,
  otNet = 19,
  otNetClass = 20,
  otPad = 21,
  otPart = 22,
  otPin = 23,
  otPort = 24,
  otPolygon = 25,
  otPolygonEdge = 26,
  otProbe = 27,
  otRectangle = 28,
  otSchematic = 29,
  otSheet = 30,
  otSignal = 31,
  otSmd = 32,
  otSpline = 33,
  otText = 34,
  otVia = 35,
  otWire = 36,
  otNone = 37, // no type; also the "not found" answer of the look-ups
};

// The name of a type number ("None" for every number outside 0..36). Names are plain
// ASCII and not translated; 13 and 22 are both "Part".
QString GetObjectTypeName(int type);
// The first number 0..36 whose name equals the text, ignoring case; otNone when none.
int FindObjectTypeByName(const QString& name);
// The same with every blank removed from the names ("BusWire", "PolygonEdge").
int FindObjectTypeByCompactName(const QString& name);
// The icon file of a type number, empty for a number without an icon.
QString GetObjectTypeIconFile(int type);
// The icon of a type number, loaded once from the program's icon folder; an empty
// icon for a number without one.
QIcon GetObjectTypeIcon(int type);

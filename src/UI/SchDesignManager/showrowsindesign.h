// Showing the objects of rows chosen in a design manager list in the drawing: the
// schematic editor goes to their sheet, the canvas zooms to them and they become the
// drawing's current group, as the caller's two options ask.
#pragma once

#include <QMap>

#include <vector>

class QItemSelectionModel;
class cDrawWindow;
class oAny;
class oContainer;
class oDrawing;

// The schematic design managers' options, shared by all of them; the panel's "Select in
// design" and "Zoom to selection" toggles and its restored state write them.
extern bool SelectInDesignEnabled;
extern bool ZoomToSelectionEnabled;

// What a row's object stands for: the row's parent object of each object (a pin's
// instance, for example), the objects to select in row order and the objects to zoom to.
using RowParentMap = QMap<const oAny*, oAny*>;

// Takes the highlight of the shown selection off the drawing's canvas and off its
// partner's.
void DropShownHighlight(oDrawing* drawing);
// Drops the drawing's shown selection (the canvases' highlight, the current group and
// the selection) and starts a new current group over the edit object; the edit object,
// or null when there is none.
oAny* StartShownSelection(oDrawing* drawing);
// Marks the edit object as holding the shown selection, lets the canvas highlight the
// current group and tells the drawing's observers.
void FinishShownSelection(oDrawing* drawing);

// Shows the rows selected in column 0 of the selection model; nothing without a drawing.
void ShowRowsInDesign(oDrawing* drawing, const QItemSelectionModel* selection, bool zoom, bool select);
void CollectRowObjects(const QItemSelectionModel* selection, std::vector<oAny*>& toSelect, oContainer& zoomTargets,
                       RowParentMap& parents);
// Switches the schematic editor of the canvas to the sheet the object lies on (for a pin
// or port the sheet of its parent object).
void GoToSheetOfObject(cDrawWindow* canvas, oAny* object, oAny* parent);
// Drops what does not lie on the current sheet; groups that stand for no sheet stay.
void KeepObjectsOnCurrentSheet(oDrawing* drawing, std::vector<oAny*>& toSelect, oContainer& zoomTargets,
                               RowParentMap& parents);

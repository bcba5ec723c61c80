// The strip of sheet miniatures of a schematic editor: the main sheets, then the
// sheets of every module. It marks the sheet the editor shows, renders the miniatures
// in the background one sheet per turn of the event loop, and turns every action of
// the user into a line of command text for the editor window: the design changes only
// through the window's commands, whose effect comes back as a sheet organisation.
#pragma once

#include "model/o_sheet.h"

#include <QListWidget>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTimer>

#include <vector>

// What happened to the sheets (editor/editorwindow.h).
enum eSheetOrganisation : int;

class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QMenu;
class QPoint;
class QResizeEvent;
class cDrawWindow;
class oDrawing;
class oSchematic;
class oSheet;

class cThumbnails : public QListWidget
{
  Q_OBJECT
public:
  // The MIME type of a dragged miniature: its row as a QDataStream int.
  static const char* const DragMimeType;

  // The canvas gives the palette the miniatures are drawn with. Without a parent: the
  // panel adopts the strip.
  explicit cThumbnails(cDrawWindow* canvas);
  ~cThumbnails() override;

  // A new drawing is restyled. Row -1 builds the items anew (one per sheet); any other
  // row is the one the editor shows, which becomes current.
  void SetDrawing(oDrawing* drawing, int row);
  oDrawing* GetDrawing() const { return drawing; }
  // Every sheet is rendered again, and the colours follow the canvas's palette.
  void Restyle();
  // The sheet is rendered again in the next turn; a number of 0 or less: all sheets.
  void RefreshSheet(const cSheetID& sheet);

  // The sheet a row stands for; a row past the end gives a number past the last sheet.
  cSheetID SheetOfRow(int row) const;
  // -1 when the sheet is not in the strip.
  int RowOfSheet(const cSheetID& sheet) const;
  // The picture size: the forced one is the size miniatures are rendered in; the other
  // also sets the grid to the strip's size.
  QSize ComputeThumbnailSize(bool forced);
  // The sheet of the current row dropped on the row (999: behind the last item), after
  // it or before it: source and target of the move; false when nothing would move.
  bool ComputeDropTarget(int row, bool after, cSheetID& source, cSheetID& target) const;
  // The menu the strip shows for a click at the position (in viewport coordinates);
  // the caller owns it.
  QMenu* CreateContextMenu(const QPoint& position);
  // How many miniatures this strip rendered, for those who watch the work.
  int GetRenderCount() const { return renderCount; }

  // Called by a sheet whenever it reports a change of itself: a burst of changes is
  // rendered once, a second after its first change.
  static void ScheduleUpdate(oSheet* sheet);
  // A sheet that goes is not rendered any more.
  static void ForgetSheet(oSheet* sheet);
  static const QSet<oSheet*>& GetScheduledSheets();
  // The one update timer of all strips.
  static QTimer& UpdateTimer();

signals:
  // One command line per action of the user.
  void Command(const QString& text);

public slots:
  void slotContextMenu(const QPoint& Position);
  void slotNew();
  void slotDelete();
  void slotDescription();
  void slotCurrentChanged(int Row);
  void slotModuleProperties();
  void slotRemoveModule();
  void slotRenameModule();
  void slotSheetOrganisation(eSheetOrganisation Kind, const cSheetID& SheetID1, const cSheetID& SheetID2,
                             const oSchematic* Schematic);
  // Renders one pending sheet of this strip.
  void slotUpdateTimeout();
  void slotAdjustSize();

protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  QSize sizeHint() const override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  QStringList mimeTypes() const override;

private:
  static QSet<oSheet*>& Scheduled();
  // The canvas's palette; 0 without a canvas.
  int PaletteType() const;
  const oSchematic* GetSchematic() const;
  std::vector<oSheet*> GetSheets() const;
  QListWidgetItem* NewItem() const;
  void Relabel();
  // A pending render that would be overtaken by what follows is done at once.
  void RenderPendingNow(bool render);
  // The module of the current row; empty for a main sheet or without a current row.
  QString CurrentModule() const;
  // The drop of a drag of this strip at the position; false for no move.
  bool DropTargetAt(const QPoint& position, cSheetID& source, cSheetID& target) const;

  cDrawWindow* canvas;
  oDrawing* drawing = nullptr;
  int editorRow = -1;
  bool polished = false;
  int renderCount = 0;
  QTimer adjustSizeTimer;
};

/*
 * Shows the sheets of a drawing as a strip of pictures and turns clicks, menu choices and drops
 * into command text sent through the Command signal; the schematic is never changed here. Changes
 * come back through slotSheetOrganisation, which adjusts the items, labels and selection. Pictures
 * are rendered one sheet per timeout, from a set of waiting sheets and a timer that all strips
 * share. Rows follow the order of GetAllSheets, and SheetOfRow counts on that order being the
 * schematic's own sheets first, then those of its modules.
 */
#include "editor/thumbnails.h"

#include "editor/displaydevice.h"
#include "editor/drawingimages.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/palettes.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "texttools.h"

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QResizeEvent>
#include <QStyle>

namespace ThumbnailDetail {
// A number past any real sheet: EDIT makes a new sheet at the end for it.
constexpr int NewSheetNumber = 999;
// Behind the last item.
constexpr int NoDropRow = 999;
// Layers 1 to 255, without the pins: at this size they would only blur the picture.
constexpr int PinsLayer = 93;
// Room for the label under a picture.
constexpr int LabelHeight = 24;
// The width miniatures are rendered in.
constexpr int RenderWidth = 250;

// A miniature is rendered once, at the render size; the view shows it at whatever
// picture size the strip has, larger or smaller.
class cMiniatureIconEngine : public QIconEngine
{
public:
  explicit cMiniatureIconEngine(const QPixmap& picture) : picture(picture) {}
  // Mode and state are ignored, so a selected or disabled item shows the same picture without a
  // tint.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
  {
    Q_UNUSED(mode);
    Q_UNUSED(state);
    // The picture keeps its proportions and is centred: 200 x 150 in a square of 100 is drawn as
    // 100 x 75, with the free space split above and below.
    const QSize fitted = picture.size().scaled(rect.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(rect.center());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, picture);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    Q_UNUSED(mode);
    Q_UNUSED(state);
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // May report more than the picture's own size. An icon made directly from a pixmap would not
  // grow beyond it, and a wide strip would show small pictures.
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    Q_UNUSED(mode);
    Q_UNUSED(state);
    return picture.size().scaled(size, Qt::KeepAspectRatio);
  }
  QIconEngine* clone() const override { return new cMiniatureIconEngine(picture); }

private:
  QPixmap picture;
};

cLayerSet MiniatureLayers()
{
  cLayerSet layers;
  layers.InsertRange(1, 255);
  layers.Remove(PinsLayer);
  return layers;
}
} // namespace ThumbnailDetail

using namespace ThumbnailDetail;

const char* const cThumbnails::DragMimeType = "image/x-sheet";

// Holds plain pointers and owns no sheet. Being a set, it keeps a sheet that changes many times
// only once.
QSet<oSheet*>& cThumbnails::Scheduled()
{
  static QSet<oSheet*> sheets;
  return sheets;
}

// Created on first use as a child of the application, whose event loop it needs. ScheduleUpdate
// therefore checks that an application exists before it calls this.
QTimer& cThumbnails::UpdateTimer()
{
  static QTimer* timer = [] {
    auto* t = new QTimer(QCoreApplication::instance());
    t->setSingleShot(true);
    return t;
  }();
  return *timer;
}

void cThumbnails::ScheduleUpdate(oSheet* sheet)
{
  // Recorded even when there is no application yet; the sheet then waits until something starts
  // the timer.
  Scheduled().insert(sheet);
  // Not restarted: a burst of changes is rendered a second after its first change.
  if (QCoreApplication::instance() && !UpdateTimer().isActive())
    UpdateTimer().start(1000);
}

void cThumbnails::ForgetSheet(oSheet* sheet)
{
  // Takes out the plain pointer, so that the set does not keep the address of a sheet that is
  // gone.
  Scheduled().remove(sheet);
}

const QSet<oSheet*>& cThumbnails::GetScheduledSheets()
{
  return Scheduled();
}

cThumbnails::cThumbnails(cDrawWindow* canvas) : QListWidget(nullptr), canvas(canvas)
{
  setAcceptDrops(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDropIndicatorShown(true);
  setMovement(QListView::Snap);
  setResizeMode(QListView::Adjust);
  setWrapping(false);
  setViewMode(QListView::IconMode);
  setUniformItemSizes(true);
  setMinimumSize(0, 0);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // Single shot, so several requests before the event loop runs end in one size adjustment.
  adjustSizeTimer.setSingleShot(true);
  connect(this, &QListWidget::currentRowChanged, this, &cThumbnails::slotCurrentChanged);
  connect(this, &QWidget::customContextMenuRequested, this, &cThumbnails::slotContextMenu);
  // Each strip listens to the one shared timer, so a timeout reaches all of them.
  connect(&UpdateTimer(), &QTimer::timeout, this, &cThumbnails::slotUpdateTimeout);
  connect(&adjustSizeTimer, &QTimer::timeout, this, &cThumbnails::slotAdjustSize);
}

cThumbnails::~cThumbnails() = default;

int cThumbnails::PaletteType() const
{
  return canvas && canvas->GetDisplayDevice() ? canvas->GetDisplayDevice()->GetPaletteType() : 0;
}

const oSchematic* cThumbnails::GetSchematic() const
{
  return drawing ? drawing->GetSchematic() : nullptr;
}

std::vector<oSheet*> cThumbnails::GetSheets() const
{
  const oSchematic* schematic = GetSchematic();
  return schematic ? schematic->GetAllSheets() : std::vector<oSheet*>();
}

cSheetID cThumbnails::SheetOfRow(int row) const
{
  // Turns a row into a sheet number by taking off the sheets of the schematic and then of each
  // module. With 3 own sheets and a module of 2, row 4 is number 5, and 5 - 3 makes it sheet 2 of
  // the module. A row past the end stays with the last owner and keeps the surplus: row 999 gives
  // number 997 of that module, which callers use to mean the end.
  const oSchematic* schematic = GetSchematic();
  int number = row + 1;
  if (!schematic)
    return cSheetID(number, QString());
  const oSchematicBase* owner = schematic;
  QString module;
  cObjectListIterator modules(const_cast<cObjectList&>(schematic->GetModules()));
  while (number > owner->GetSheetCount()) {
    auto* next = static_cast<oModule*>(modules.Current());
    if (!next)
      break;
    number -= owner->GetSheetCount();
    owner = next;
    module = next->GetName();
    modules.Next();
  }
  return cSheetID(number, module);
}

int cThumbnails::RowOfSheet(const cSheetID& sheet) const
{
  // The reverse of SheetOfRow, but by searching the sheets: -1 when the sheet is not in the
  // schematic or there is no drawing.
  const std::vector<oSheet*> sheets = GetSheets();
  for (size_t row = 0; row < sheets.size(); ++row)
    if (sheets[row]->GetSheetID() == sheet)
      return int(row);
  return -1;
}

// With forced it only returns the size to render in; otherwise it also sets the grid, so calling
// it has an effect on the layout.
QSize cThumbnails::ComputeThumbnailSize(bool forced)
{
  const int frame = frameWidth();
  if (!forced && width() >= height()) {
    // A wide strip is ruled by its height. With 124 usable pixels the width is 4 * 124 / 3 = 165,
    // the grid cell 173 x 124 and the picture 165 x 100, as the label takes 24 of the height.
    const int height = this->height() - 2 * (style()->pixelMetric(QStyle::PM_FocusFrameVMargin) + frame);
    const int width = 4 * height / 3;
    setGridSize(QSize(width + 8, height));
    return QSize(width, height - LabelHeight);
  }
  int width = forced ? RenderWidth : this->width();
  width -= 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + frame);
  // A tall strip is ruled by its width, and the label is added to the cell: 120 usable pixels give
  // a picture of 120 x 90 in a cell of 128 x 114.
  const int height = 3 * width / 4;
  if (!forced)
    setGridSize(QSize(width + 8, height + LabelHeight));
  return QSize(width, height);
}

void cThumbnails::Restyle()
{
  // The background is part of each rendered picture, so a change of palette makes them all stale.
  // The waiting set is replaced by the sheets of this strip.
  QSet<oSheet*>& pending = Scheduled();
  pending.clear();
  for (oSheet* sheet : GetSheets())
    pending.insert(sheet);
  UpdateTimer().start(0);
  const int palette = PaletteType();
  const QColor background = PaletteColor(palette, 0, false);
  const QColor text = PaletteColor(palette, 15, false);
  const auto rgb = [](const QColor& colour) {
    return QStringLiteral("rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
  };
  setStyleSheet(QStringLiteral("cThumbnails, cThumbnails::item { background: ") + rgb(background) +
                QStringLiteral("; color: ") + rgb(text) + QStringLiteral("; }"));
}

QListWidgetItem* cThumbnails::NewItem() const
{
  auto* item = new QListWidgetItem;
  item->setTextAlignment(Qt::AlignCenter);
  // Before the first size adjustment the icon size can be empty, and a pixmap of that size would
  // be null; one pixel stands in until then.
  QSize size = iconSize();
  if (size.isEmpty())
    size = QSize(1, 1);
  QPixmap blank(size);
  blank.fill(Qt::white);
  item->setIcon(QIcon(blank));
  return item;
}

void cThumbnails::RenderPendingNow(bool render)
{
  // An idle timer means there is nothing to hurry. Otherwise one sheet is rendered at once and
  // slotUpdateTimeout starts the timer again for the rest; without render the sheets stay in the
  // set, but the timer is stopped.
  if (!UpdateTimer().isActive())
    return;
  UpdateTimer().stop();
  if (render)
    slotUpdateTimeout();
}

void cThumbnails::SetDrawing(oDrawing* newDrawing, int row)
{
  if (newDrawing != drawing) {
    drawing = newDrawing;
    if (drawing)
      Restyle();
  }
  RenderPendingNow(row >= 0);
  // A negative row asks for a rebuild: one blank item for each sheet, with pictures to follow from
  // Restyle. Before the first polish that is left to event().
  if (row < 0) {
    clear();
    if (const oSchematic* schematic = GetSchematic())
      for (int i = schematic->GetTotalSheetCount(); i > 0; --i)
        addItem(NewItem());
    if (polished)
      Restyle();
  }
  // Set before the row is selected: slotCurrentChanged then sees the editor's own row and sends no
  // Edit command for a change that came from the editor.
  editorRow = row;
  setCurrentRow(row);
}

void cThumbnails::RefreshSheet(const cSheetID& sheet)
{
  // A number of 0 or less stands for all sheets.
  if (sheet.number <= 0) {
    Restyle();
    return;
  }
  const oSchematic* schematic = GetSchematic();
  if (oSheet* found = schematic ? schematic->GetSheetByID(sheet) : nullptr) {
    Scheduled().insert(found);
    // Starting the timer with 0 replaces a running delay of a second, so the picture is renewed as
    // soon as the event loop is free.
    UpdateTimer().start(0);
  }
}

void cThumbnails::slotUpdateTimeout()
{
  const QSize size = ComputeThumbnailSize(true);
  QSet<oSheet*>& pending = Scheduled();
  // Without a drawing or any height the sheets stay waiting, and a later start of the timer finds
  // them again.
  if (!drawing || height() <= 0 || pending.isEmpty())
    return;
  const std::vector<oSheet*> sheets = GetSheets();
  int row = -1;
  // Takes the first waiting sheet in strip order, so a new strip fills from its beginning. The
  // waiting pointers are only compared, never followed.
  for (size_t i = 0; i < sheets.size(); ++i)
    if (pending.contains(sheets[i])) {
      row = int(i);
      break;
    }
  if (row < 0) {
    // Only sheets this strip does not show wait: they belong to no shown schematic.
    pending.clear();
    return;
  }
  oSheet* sheet = sheets[size_t(row)];
  if (QListWidgetItem* entry = item(row)) {
    const int palette = PaletteType();
    const QPixmap picture = RenderObjectPixmap(sheet, size.width(), size.height(), false, false, false, palette, false,
                                               MiniatureLayers(), 0, 0, 0, 0, true);
    entry->setIcon(QIcon(new cMiniatureIconEngine(picture)));
    ++renderCount;
  }
  // Removed even when the row had no item, otherwise the same sheet would be picked on every
  // timeout. The restart with 0 lets the event loop handle input between two pictures.
  pending.remove(sheet);
  if (!pending.isEmpty())
    UpdateTimer().start(0);
}

void cThumbnails::Relabel()
{
  const std::vector<oSheet*> sheets = GetSheets();
  for (size_t row = 0; row < sheets.size(); ++row) {
    QListWidgetItem* entry = item(int(row));
    if (!entry)
      break;
    const oSheet* sheet = sheets[row];
    const cSheetID id = sheet->GetSheetID();
    // Sheet 2 of module A whose description starts with the line Power is labelled "A: 2: Power";
    // without a module or headline those parts fall away.
    QString label = id.module.isEmpty() ? QString::number(id.number)
                                        : id.module + QStringLiteral(": ") + QString::number(id.number);
    const QString description = sheet->GetDescription();
    const QString headline = GetFirstPlainTextLine(description);
    if (!headline.isEmpty())
      label += QStringLiteral(": ") + headline;
    entry->setText(label);
    // The html element makes the tool tip rich text. A blank description clears the tip left by
    // the sheet that had this row before.
    entry->setToolTip(description.trimmed().isEmpty() ? QString()
                                                      : QStringLiteral("<html>") + description + QStringLiteral("</html>"));
  }
  // Items beyond the last sheet go. takeItem hands the item over to the caller, hence the delete.
  while (count() > int(sheets.size()))
    delete takeItem(count() - 1);
}

void cThumbnails::slotSheetOrganisation(eSheetOrganisation Kind, const cSheetID& SheetID1, const cSheetID& SheetID2,
                                        const oSchematic* Schematic)
{
  Q_UNUSED(Schematic);
  if (!drawing)
    return;
  // Adding, removing and selecting items would emit currentRowChanged, and slotCurrentChanged
  // would answer with Edit commands while the editor is still reporting its own change.
  const bool blocked = blockSignals(true);
  RenderPendingNow(true);
  switch (Kind) {
  case SheetInserted:
    addItem(NewItem());
    RefreshSheet(SheetID2);
    break;
  case SheetChanged:
    RefreshSheet(SheetID1);
    break;
  case SheetRemoved:
    // The row can be found only while the sheet is still listed in the schematic.
    if (const int row = RowOfSheet(SheetID1); row >= 0)
      delete takeItem(row);
    break;
  case SheetMoved:
    // Pictures belong to rows, and a move changes the sheet of several rows, so all are rendered
    // again.
    Restyle();
    break;
  case SheetShown:
    if (const oSchematic* schematic = GetSchematic(); schematic && count() != schematic->GetTotalSheetCount())
      SetDrawing(drawing, -1);
    break;
  }
  Relabel();
  if (Kind == SheetShown)
    SetDrawing(drawing, RowOfSheet(SheetID2));
  // Puts back the earlier state rather than false, so a caller that had blocked the signals keeps
  // them blocked.
  blockSignals(blocked);
  adjustSizeTimer.start(0);
}

void cThumbnails::slotCurrentChanged(int Row)
{
  // Row -1 comes from clearing the list or the selection. editorRow is not changed here; it
  // follows when the editor reports the sheet as shown.
  if (Row < 0 || Row == editorRow)
    return;
  emit Command(QStringLiteral("Edit %1").arg(SheetOfRow(Row).ToString()));
}

QString cThumbnails::CurrentModule() const
{
  const int row = currentRow();
  return row < 0 ? QString() : SheetOfRow(row).module;
}

QMenu* cThumbnails::CreateContextMenu(const QPoint& position)
{
  const bool onItem = itemAt(position) != nullptr;
  // A click beside the items clears the selection, so CurrentModule is empty: New then makes a
  // sheet of the schematic itself and the module entries are left out.
  if (!onItem)
    setCurrentItem(nullptr);
  auto* menu = new QMenu(this);
  menu->addAction(TR("&New"), this, &cThumbnails::slotNew);
  // The last remaining sheet cannot be removed from the menu.
  menu->addAction(TR("&Remove"), this, &cThumbnails::slotDelete)->setEnabled(onItem && count() > 1);
  const bool moduleSheet = !CurrentModule().isEmpty();
  if (moduleSheet) {
    menu->addAction(TR("Remove &Module"), this, &cThumbnails::slotRemoveModule);
    menu->addAction(TR("Re&name Module"), this, &cThumbnails::slotRenameModule);
  }
  menu->addAction(TR("&Description"), this, &cThumbnails::slotDescription);
  if (moduleSheet)
    menu->addAction(TR("Properties"), this, &cThumbnails::slotModuleProperties);
  return menu;
}

void cThumbnails::slotContextMenu(const QPoint& Position)
{
  QMenu* menu = CreateContextMenu(Position);
  // exec returns once the menu has closed, so it can be deleted right after. The position is
  // relative to the viewport, not to the whole widget.
  menu->exec(viewport()->mapToGlobal(Position));
  delete menu;
}

void cThumbnails::slotNew()
{
  // Sends "Edit .s999" for the schematic, or "Edit A.m999" when the current sheet belongs to
  // module A.
  const QString module = CurrentModule();
  emit Command(QStringLiteral("Edit %1").arg(module.isEmpty() ? QStringLiteral(".s%1").arg(NewSheetNumber)
                                                              : module + QStringLiteral(".m%1").arg(NewSheetNumber)));
}

void cThumbnails::slotDelete()
{
  if (currentRow() >= 0)
    emit Command(QStringLiteral("Remove %1").arg(SheetOfRow(currentRow()).ToString()));
}

void cThumbnails::slotDescription()
{
  emit Command(QStringLiteral("Description"));
}

// The module name is quoted for the command line: a name holding a quote stays one
// word instead of changing what the command says.
void cThumbnails::slotModuleProperties()
{
  if (const QString module = CurrentModule(); !module.isEmpty())
    emit Command(QStringLiteral("Info ") + QuoteForScript(module + QStringLiteral(".mod")));
}

void cThumbnails::slotRemoveModule()
{
  if (const QString module = CurrentModule(); !module.isEmpty())
    emit Command(QStringLiteral("Remove ") + QuoteForScript(module + QStringLiteral(".mod")));
}

void cThumbnails::slotRenameModule()
{
  if (const QString module = CurrentModule(); !module.isEmpty())
    emit Command(QStringLiteral("Rename ") + QuoteForScript(module + QStringLiteral(".mod")));
}

void cThumbnails::slotAdjustSize()
{
  // Also renews the grid, which ComputeThumbnailSize sets along the way.
  setIconSize(ComputeThumbnailSize(false));
}

bool cThumbnails::event(QEvent* event)
{
  // Polish arrives before the strip is first shown. From then on SetDrawing restyles after each
  // rebuild itself.
  if (event->type() == QEvent::Polish) {
    Restyle();
    polished = true;
  }
  return QListWidget::event(event);
}

void cThumbnails::resizeEvent(QResizeEvent* event)
{
  QListWidget::resizeEvent(event);
  // Uses the same comparison as ComputeThumbnailSize, so a square strip counts as wide in both.
  // The size is adjusted from the timer, after this event has been dealt with.
  setFlow(width() < height() ? QListView::TopToBottom : QListView::LeftToRight);
  adjustSizeTimer.start(0);
}

QSize cThumbnails::sizeHint() const
{
  return QSize(250, 250);
}

bool cThumbnails::ComputeDropTarget(int row, bool after, cSheetID& source, cSheetID& target) const
{
  const int from = currentRow();
  if (from < 0)
    return false;
  // The target names the sheet to insert before. Dragging sheet 2 onto the front half of sheet 4
  // gives target 4, onto its back half target 5.
  source = SheetOfRow(from);
  target = SheetOfRow(row);
  if (after)
    ++target.number;
  // Dropping a sheet on itself, just before its successor or just after its predecessor would
  // leave the order as it is. Between different modules the same neighbouring places are real
  // moves, hence the comparison of modules.
  if (source.module == target.module &&
      (row == from || (row == from + 1 && !after) || (from == row + 1 && after)))
    return false;
  return true;
}

bool cThumbnails::DropTargetAt(const QPoint& position, cSheetID& source, cSheetID& target) const
{
  const QListWidgetItem* under = itemAt(position);
  // Any place outside the items counts as behind the last one.
  int row = NoDropRow;
  bool after = false;
  if (under) {
    row = this->row(under);
    // The half of the item the pointer is in tells where the indicator stands.
    const QRect area = visualItemRect(under);
    after = flow() == QListView::TopToBottom ? position.y() >= area.center().y() : position.x() >= area.center().x();
  }
  return ComputeDropTarget(row, after, source, target);
}

void cThumbnails::dragMoveEvent(QDragMoveEvent* event)
{
  cSheetID source, target;
  // Drags from elsewhere and places that would change nothing are refused, so the pointer shows
  // that no drop is possible.
  if (event->source() != this || !DropTargetAt(event->pos(), source, target)) {
    event->ignore();
    return;
  }
  QListWidget::dragMoveEvent(event);
  // Comes after the base call, which handles the drop indicator but may have refused the event.
  event->accept();
}

void cThumbnails::dropEvent(QDropEvent* event)
{
  cSheetID source, target;
  if (event->source() == this && DropTargetAt(event->pos(), source, target))
    emit Command(QStringLiteral("Edit %1 %2").arg(source.ToString(), target.ToString()));
  // The list never moves items itself: the sheet move of EDIT comes back as a
  // sheet organisation.
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}

void cThumbnails::startDrag(Qt::DropActions supportedActions)
{
  Q_UNUSED(supportedActions);
  // Replaces the base version, which removes the dragged rows after a successful move. Here the
  // result of exec is not used, and the items stay until the sheet organisation is reported.
  QListWidgetItem* dragged = currentItem();
  if (!dragged)
    return;
  QByteArray payload;
  QDataStream stream(&payload, QIODevice::WriteOnly);
  // The row is written as a 32-bit number to give the drag some data; dropEvent takes the source
  // from the current row instead.
  stream << qint32(row(dragged));
  auto* data = new QMimeData;
  data->setData(QLatin1String(DragMimeType), payload);
  QPixmap picture = dragged->icon().pixmap(iconSize(), QIcon::Normal, QIcon::Off);
  if (!picture.isNull()) {
    QPainter painter(&picture);
    QColor frame = Qt::white;
    if (drawing) {
      const int palette = PaletteType();
      const QColor background = PaletteColor(palette, 0, false);
      // The weights add up to 32, so 4096 is a brightness of 128. A white background gives 32 *
      // 255 = 8160 and a black frame; pure green gives 16 * 255 = 4080, just below the limit, and
      // a white one.
      if (11 * background.red() + 16 * background.green() + 5 * background.blue() >= 4096)
        frame = Qt::black;
    }
    painter.setPen(frame);
    // The painter works in logical pixels: a picture of 500 pixels at ratio 2 is 250 wide, and the
    // frame must end at 249 to stay inside.
    const QSize logical = picture.size() / picture.devicePixelRatio();
    painter.drawRect(0, 0, logical.width() - 1, logical.height() - 1);
  }
  auto* drag = new QDrag(this);
  // The drag takes over the data object, so it is not deleted here.
  drag->setMimeData(data);
  drag->setPixmap(picture);
  drag->exec(Qt::MoveAction);
}

QStringList cThumbnails::mimeTypes() const
{
  // The base view checks dragged data against this list, so it must name the format startDrag
  // writes.
  return {QLatin1String(DragMimeType)};
}

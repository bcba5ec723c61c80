/*
 * Shows the control panel's previews in two text panes, keeps one design file loaded for them and
 * works out how large their pictures may be. Each pane registers itself in a file-wide pointer,
 * through which Instance and the size functions find it. A size change restarts a timer that
 * finally emits Resized, the signal to draw the pictures again. The loaded drawing, its name and a
 * failure flag live in one shared cache, so repeated requests for the same path do not open the
 * file again.
 */
#include "UI/ControlPanel/u_panel_display.h"

#include "application/kelvoapp.h"
#include "files.h"
#include "geometry/primitiv.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "UI/ControlPanel/u_panel_items.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QResizeEvent>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace PanelDisplayState {
constexpr int redisplayDelayMs = 100;
cPanelDisplay* mainPane = nullptr;
cPanelDisplayList* listPane = nullptr;
}  // namespace PanelDisplayState

cAbsPanelDisplay::cAbsPanelDisplay(QWidget* parent) : cTextBrowser(parent)
{
  // Single shot, so a burst of size changes ends in one Resized and not in a repeating signal.
  redisplayTimer.setSingleShot(true);
  connect(&redisplayTimer, &QTimer::timeout, this, &cAbsPanelDisplay::Redisplay);
}

cAbsPanelDisplay::~cAbsPanelDisplay() = default;

void cAbsPanelDisplay::AddImage(const QString& name, const QPixmap& image)
{
  images.insert(name, image);
}

QVariant cAbsPanelDisplay::loadResource(int type, const QUrl& name)
{
  // Pages and style sheets are never loaded from a link. The answer is not null: given
  // nothing, the toolkit's document would read the file itself, a device or a pipe too.
  if (type != QTextDocument::ImageResource)
    return RefusedResource();
  // The link in the HTML must match the name given to AddImage exactly, as the map is searched
  // with the URL's full text.
  const auto stored = images.constFind(name.toString());
  if (stored != images.constEnd())
    return *stored;
  return cTextBrowser::loadResource(type, name);
}

// Emits at once; the delay lies in the timer alone, so a direct call of this slot does not wait.
void cAbsPanelDisplay::Redisplay()
{
  emit Resized();
}

void cAbsPanelDisplay::resizeEvent(QResizeEvent* event)
{
  QTextEdit::resizeEvent(event);
  const QSize size = event->size();
  // The last size starts out invalid, so the first event counts as a change. Each further change
  // restarts the timer: changes at 0, 50 and 90 ms give one signal at about 190 ms.
  if (size.width() != lastSize.width() || size.height() != lastSize.height()) {
    redisplayTimer.start(PanelDisplayState::redisplayDelayMs);
    lastSize = size;
  }
}

cPanelDisplay::cPanelDisplay(QWidget* parent) : cAbsPanelDisplay(parent)
{
  if (PanelDisplayState::mainPane)
    Abort(QStringLiteral("There can be only one panel display!"));
  PanelDisplayState::mainPane = this;
  setObjectName(QStringLiteral("PanelDisplay"));
}

cPanelDisplay::~cPanelDisplay()
{
  // Only the registered pane clears the pointer. From then on Instance returns null and the
  // picture sizes are worked out from a pane of 0 by 0.
  if (PanelDisplayState::mainPane == this)
    PanelDisplayState::mainPane = nullptr;
}

cPanelDisplay* cPanelDisplay::Instance()
{
  return PanelDisplayState::mainPane;
}

cPanelDisplayList::cPanelDisplayList(QWidget* parent) : cAbsPanelDisplay(parent)
{
  // The list pane has a pointer of its own, so it can exist beside the main pane but not twice.
  if (PanelDisplayState::listPane)
    Abort(QStringLiteral("There can be only one panel display list!"));
  PanelDisplayState::listPane = this;
  setObjectName(QStringLiteral("PanelDisplayList"));
}

cPanelDisplayList::~cPanelDisplayList()
{
  if (PanelDisplayState::listPane == this)
    PanelDisplayState::listPane = nullptr;
}

cPanelDisplayList* cPanelDisplayList::Instance()
{
  return PanelDisplayState::listPane;
}

// ---- The preview drawing cache

namespace PanelDisplayState {
struct tPreviewCache {
  std::unique_ptr<oDrawing> drawing;
  QString fileName;
  bool failed = false;
};

tPreviewCache& Cache()
{
  static tPreviewCache cache;
  return cache;
}
}  // namespace PanelDisplayState

bool LoadPreviewDrawing(const cPanelTreeFile* item)
{
  // A null item answers false and leaves the cache as it is.
  return item && LoadPreviewDrawing(item->GetPath(false, QString()));
}

bool LoadPreviewDrawing(const QString& path)
{
  PanelDisplayState::tPreviewCache& cache = PanelDisplayState::Cache();
  if (ComparePaths(path, cache.fileName) != 0) {
    // The old drawing is released before the next one is opened, so two are not held at once.
    cache.drawing.reset();
    cache.drawing.reset(Application::OpenDrawingFile(path, 0, 1));
    // After a failure the requested path is remembered instead. The same path then matches on the
    // next call, finds no drawing and answers false without another attempt.
    cache.fileName = cache.drawing ? cache.drawing->GetFilePath() : path;
    cache.failed = !cache.drawing;
  } else if (!cache.drawing) {
    cache.failed = true;
  }
  return !cache.failed;
}

oDrawing* GetPreviewDrawing()
{
  // The cache keeps ownership: the pointer is valid until another path is loaded or the cache is
  // dropped, and it is null when nothing is loaded.
  return PanelDisplayState::Cache().drawing.get();
}

void DropPreviewDrawing()
{
  PanelDisplayState::tPreviewCache& cache = PanelDisplayState::Cache();
  cache.drawing.reset();
  // The name has to go too: if it stayed, the next request for that path would match, find no
  // drawing and count as failed.
  cache.fileName.clear();
  cache.failed = false;
}

QString GetPreviewDrawingName()
{
  return PanelDisplayState::Cache().fileName;
}

void SetPreviewDrawingName(const QString& name)
{
  // Changes the name only. A drawing in the cache stays and is then found under the new name
  // without being loaded again.
  PanelDisplayState::Cache().fileName = name;
}

// ---- Picture sizes

namespace PanelDisplayState {
constexpr int maxPicture = 800;
constexpr int sideMargin = 30;
constexpr int textMargin = 50;
constexpr int leastUsable = 30;
constexpr int leastObjectSize = 150;

QSize MainPaneSize()
{
  const cPanelDisplay* pane = cPanelDisplay::Instance();
  return pane ? pane->size() : QSize(0, 0);
}
}  // namespace PanelDisplayState

bool GetPreviewArea(int reservedHeight, int& width, int& height)
{
  using namespace PanelDisplayState;
  const QSize pane = MainPaneSize();
  // A pane of 600 by 500 with 25 reserved gives 570 by 425. Without a pane the width becomes -30
  // and the height 0, and the answer is false.
  width = std::min(maxPicture, pane.width() - sideMargin);
  height = std::min(maxPicture, pane.height() - textMargin - reservedHeight);
  if (height < 0)
    height = 0;
  return width > leastUsable && height > leastUsable;
}

void FitPreviewToBox(const cBox& box, int& width, int& height)
{
  // At least 1 either way, so an empty box cannot cause a division by zero. Converting before
  // subtracting keeps a large span from overflowing an integer.
  const double boxWidth = std::max(1.0, double(box.right) - double(box.left));
  const double boxHeight = std::max(1.0, double(box.top) - double(box.bottom));
  // The height is fitted to the width already reduced here, so the order matters. In an area of
  // 570 by 425 a box of 200 by 100 gives 570 by 285, and one of 100 by 200 gives 212 by 424.
  width = std::min(width, int(height * boxWidth / boxHeight));
  height = std::min(height, int(width * boxHeight / boxWidth));
}

int GetObjectPreviewSize()
{
  using namespace PanelDisplayState;
  const int desktopHeight = QApplication::desktop() ? QApplication::desktop()->height() : 0;
  // A desktop 1080 high and a pane 600 wide give the smaller of 270 and 285, so 270. Without a
  // pane the second value is negative and the lower limit of 150 applies.
  return std::max(leastObjectSize, std::min(desktopHeight / 4, (MainPaneSize().width() - sideMargin) / 2));
}

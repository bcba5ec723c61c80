/*
 * Decides when the manufacturing preview must be made anew, and renders the board pictures. A
 * state machine moves from idle to updating when an editor update event finds the design changed;
 * entering updating records the digest and sends the design text out with designChanged. The
 * receiver has to answer with previewUpdated, which leads back to idle, or into updating once more
 * if the design changed meanwhile. A change is either a new digest of the design text or the
 * forced mark, which covers what the text may not show.
 */
#include "cam_ui/flyoutsinterface.h"

#include "cam_ui/mfgpreviewcolors.h"
#include "cam_ui/mfgpreviewrenderer.h"
#include "commands/undo.h"
#include "editor/editorwindow.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"

#include <QCryptographicHash>
#include <QImage>
#include <QRect>
#include <QState>
#include <QStateMachine>

#include <algorithm>

namespace FlyOutsInterfaceDetail {

// Board pictures for uploads are this wide; their height follows the outline.
constexpr int BoardImageWidth = 3000;

// Left equal to right: the renderer takes the whole board.
const QRect WholeBoard(0, 0, 1, 1);

} // namespace FlyOutsInterfaceDetail

bool cIdleUpdatingTransition::eventTest(QEvent* event)
{
  return event->type() == cEditorUpdateEvent::EventType && owner->HasDesignChanged();
}

bool cUpdatingIdleTransition::eventTest(QEvent* event)
{
  return event->type() == cJSDoneEvent::EventType && !owner->HasDesignChanged();
}

// Shares its event with cUpdatingIdleTransition under the opposite condition, so one of the two
// fires. Update events that arrive while updating match no transition; the change they stood for
// is found here, when the running preview is done.
bool cUpdatingUpdatingTransition::eventTest(QEvent* event)
{
  return event->type() == cJSDoneEvent::EventType && owner->HasDesignChanged();
}

cFlyOutsInterface::cFlyOutsInterface(cEditorWindow* window, QObject* parent)
    : QObject(parent), renderer(new cPreviewRenderer), window(window)
{
  machine = new QStateMachine(this);
  idle = new QState(machine);
  updating = new QState(machine);
  machine->setInitialState(idle);
  auto* toUpdating = new cIdleUpdatingTransition(this);
  toUpdating->setTargetState(updating);
  idle->addTransition(toUpdating);
  auto* toIdle = new cUpdatingIdleTransition(this);
  toIdle->setTargetState(idle);
  updating->addTransition(toIdle);
  auto* again = new cUpdatingUpdatingTransition(this);
  // A transition from updating to itself leaves and re-enters the state, so entered is emitted
  // again and EnterUpdating sends the newer design.
  again->setTargetState(updating);
  updating->addTransition(again);
  connect(updating, &QState::entered, this, &cFlyOutsInterface::EnterUpdating);
  connect(idle, &QState::entered, this, &cFlyOutsInterface::PreviewIdle);
  connect(GetSettingsObserver(), &cLegacyObserverHelper::RatsnestFinished, this,
          &cFlyOutsInterface::OnRatsnestFinished);
}

cFlyOutsInterface::~cFlyOutsInterface() = default;

// The replacement must not be null, as both render methods call through it.
void cFlyOutsInterface::SetRenderer(std::unique_ptr<cPreviewRenderer> replacement)
{
  renderer = std::move(replacement);
}

oDrawing* cFlyOutsInterface::GetDrawing() const
{
  return window ? window->GetDrawing() : nullptr;
}

oBoard* cFlyOutsInterface::GetBoard() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing ? drawing->GetBoard() : nullptr;
}

QString cFlyOutsInterface::GetDesignText() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing ? drawing->WriteString() : QString();
}

QString cFlyOutsInterface::DesignDigest(const QString& text)
{
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha512).toHex());
}

bool cFlyOutsInterface::HasDesignChanged()
{
  // Checked first, as it also saves writing out and hashing the whole design.
  if (forced)
    return true;
  return DesignDigest(GetDesignText()) != lastHash;
}

void cFlyOutsInterface::EnterUpdating()
{
  const QString text = GetDesignText();
  lastHash = DesignDigest(text);
  // Cleared before the signal, so that a change forced by a receiver of designChanged survives and
  // starts another round after previewUpdated.
  forced = false;
  emit designChanged(text, lastHash);
}

void cFlyOutsInterface::UpdateState()
{
  // Qt refuses events for a machine that is not running. On this return and the next the forced
  // mark stays set, so the change is picked up by a later update.
  if (!machine->isRunning())
    return;
  if (KelvoRc.GetInt(QStringLiteral("Mfg.ShowFlyOut"), 1) == 0)
    return;
  machine->postEvent(new cEditorUpdateEvent);
}

void cFlyOutsInterface::OnRatsnestFinished(const oDrawing*)
{
  // Posts no event itself: the mark waits for the next UpdateState or previewUpdated.
  forced = true;
}

void cFlyOutsInterface::previewUpdated()
{
  emit PreviewResultStateChanged(true, QString());
  if (machine->isRunning())
    machine->postEvent(new cJSDoneEvent);
}

void cFlyOutsInterface::start()
{
  // The machine starts running only once the event loop gets to it, so an UpdateState called
  // directly after this is still dropped.
  machine->start();
}

void cFlyOutsInterface::StoreColor(const QColor& value, QColor (cMfgPreviewColors::*get)() const,
                                   void (cMfgPreviewColors::*set)(const QColor&))
{
  oBoard* board = GetBoard();
  cMfgPreviewColors* colours = board ? board->GetPreviewColors() : nullptr;
  // An equal colour returns early, so the document is not marked as changed for nothing.
  if (!colours || (colours->*get)() == value)
    return;
  forced = true;
  (colours->*set)(value);
  // The colours are saved with the board: its document must count as changed.
  if (cUndoHandler* undo = GetDrawing()->GetUndoHandler()) {
    undo->SetUnsavedPosition();
    undo->UpdateUndoState(0);
  }
  UpdateState();
}

void cFlyOutsInterface::SetSilkscreenColor(QColor value)
{
  StoreColor(value, &cMfgPreviewColors::GetSilkscreenColor, &cMfgPreviewColors::SetSilkscreenColor);
}

void cFlyOutsInterface::SetSoldermaskColor(QColor value)
{
  StoreColor(value, &cMfgPreviewColors::GetSoldermaskColor, &cMfgPreviewColors::SetSolderMaskColor);
}

void cFlyOutsInterface::SetCopperColor(QColor value)
{
  StoreColor(value, &cMfgPreviewColors::GetCopperColor, &cMfgPreviewColors::SetCopperColor);
}

void cFlyOutsInterface::SetBackgroundColor(QColor value)
{
  StoreColor(value, &cMfgPreviewColors::GetBackgroundColor, &cMfgPreviewColors::SetBackgroundColor);
}

void cFlyOutsInterface::SetSubstrateColor(QColor value)
{
  StoreColor(value, &cMfgPreviewColors::GetSubstrateColor, &cMfgPreviewColors::SetSubstrateColor);
}

void cFlyOutsInterface::SetPreviewMode(int mode)
{
  previewMode = mode;
  // The mode is not part of the design text, so the digest alone would show no change. Unlike the
  // size, the same mode set again also forces a new preview.
  forced = true;
  UpdateState();
}

void cFlyOutsInterface::SetPreviewSize(QSize size)
{
  if (size == previewSize)
    return;
  previewSize = size;
  forced = true;
  UpdateState();
}

QPixmap cFlyOutsInterface::RenderPreview(bool forExport)
{
  // An empty or invalid size gives a null image, which skips the rendering and returns a null
  // pixmap.
  QImage image(previewSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels; zero makes them transparent, which is also the result for
  // an unknown mode or without a drawing.
  image.fill(0);
  oDrawing* drawing = GetDrawing();
  if (drawing && !image.isNull()) {
    switch (previewMode) {
    case PreviewTop:
      renderer->RenderTopView(drawing, image, forExport, FlyOutsInterfaceDetail::WholeBoard, false);
      break;
    case PreviewBottom:
      renderer->RenderBottomView(drawing, image, forExport, FlyOutsInterfaceDetail::WholeBoard, false);
      break;
    case PreviewDrills:
      renderer->RenderDrillView(drawing, image, forExport);
      break;
    default:
      break;
    }
  }
  return QPixmap::fromImage(image);
}

// Side 0 is the top and 1 the bottom; another value gives a transparent picture. The result is
// null when there is no usable outline.
QPixmap cFlyOutsInterface::RenderBoardImage(int side, bool silkscreenOnly)
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = GetBoard();
  const std::shared_ptr<oBoardShape> shape = board ? board->GetBoardShape() : nullptr;
  if (!shape)
    return QPixmap();
  shape->Invalidate();
  const oBoardShape::tContour outline = shape->GetOutline();
  if (!outline || outline->GetCount() == 0)
    return QPixmap();
  int32_t left = outline->GetPoint(0).x, right = left;
  int32_t bottom = outline->GetPoint(0).y, top = bottom;
  for (int32_t i = 1; i < outline->GetCount(); ++i) {
    const tPoint point = outline->GetPoint(i);
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    bottom = std::min(bottom, point.y);
    top = std::max(top, point.y);
  }
  // An outline without width or height has no picture: its height would divide by zero.
  if (right <= left || top <= bottom)
    return QPixmap();
  // Board y grows upwards while QRect expects the smaller y first, so the board's bottom edge
  // becomes the top of the rectangle.
  const QRect region(QPoint(left, bottom), QPoint(right, top));
  // Keeps the outline's proportions: 100 wide and 50 high gives 50 * 3000 / 100 = 1500 rows. It is
  // computed in float because the product with 3000 can exceed 32 bits.
  const int height =
      int(float(top - bottom) * float(FlyOutsInterfaceDetail::BoardImageWidth) / float(right - left));
  // Spare rows for rendering, cut off again at the end. A height of 1500 gives 250, so the image
  // has 1750 rows and the copy takes 1500 from row 125; a height of 300 would give 50 and is
  // raised to 100.
  const int margin = std::max(height * 500 / FlyOutsInterfaceDetail::BoardImageWidth, 100);
  QImage image(FlyOutsInterfaceDetail::BoardImageWidth, height + margin, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    return QPixmap();
  image.fill(0);
  const bool vectorFont = drawing->GetAlwaysVectorFont();
  if (side == 0)
    renderer->RenderTopView(drawing, image, false, region, silkscreenOnly);
  else if (side == 1)
    renderer->RenderBottomView(drawing, image, false, region, silkscreenOnly);
  // Puts the font setting back, so the drawing keeps its own value whatever the rendering did to
  // it.
  drawing->AssignAlwaysVectorFont(vectorFont);
  return QPixmap::fromImage(image.copy(0, margin / 2, FlyOutsInterfaceDetail::BoardImageWidth, height));
}

/*
 * Changes the visible part of the drawing by points, a dragged rectangle or a word, or stores a
 * view under an alias. Click notes a point, DragMove can turn it into a rubber band, and Release
 * confirms it. WordParameter carries out zoom, fit and flip at once, but after "=" it collects an
 * alias. Finish turns the number of confirmed points into a centre, a rectangle or a scale and
 * updates the popup. Start suspends grid snapping and saves the rotation, and the destructor
 * restores both.
 */
#include "commands/d_window.h"

#include "commands/scriptreader.h"
#include "dialogs/u_dialog.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/gridsnap.h"
#include "kelvoassert.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/o_rectangle.h"
#include "output/anyplotdevice.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/commandpopup.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace WindowCommandDetail {

// Half the side of the square each marked point adds to the marker's box.
constexpr int32_t MarkerBoxHalfSide = 812800;
// Half the length of a marker cross in pixels.
constexpr int MarkerCrossHalfLength = 4;
// Bound for coordinates and half extents. It lies below the 32-bit maximum of 2147483647, so a
// value clamped to it can be converted to int32_t.
constexpr double ViewLimit = 640000000;
// 320 units make one mic, so ViewLimit corresponds to 2000000 mic.
constexpr double MicPerUnit = 0.003125;
// The rubber band is being created: its corners stay as the mouse puts them.
constexpr uint32_t CreatingFlag = 0x2000;

double ToMic(int32_t value)
{
  return std::clamp(double(value), -ViewLimit, ViewLimit) * MicPerUnit;
}

// Divided and clamped in doubles, so that neither a tiny nor an infinite factor ever
// converts a value outside 32 bits.
int32_t DividedHalfExtent(int32_t half, double factor)
{
  // A half extent of 1000 becomes 250 with factor 4 and 2000 with factor 0.5. A factor near zero
  // ends at ViewLimit. The factor must not be zero or negative; the callers check that.
  return int32_t(std::lround(std::clamp(double(half) / factor, 0.0, ViewLimit)));
}

} // namespace WindowCommandDetail

using namespace WindowCommandDetail;

// ---------------------------------------------------------------------------------
// The marker

void cTempWindowObject::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation&)
{
  // The crosses are an aid for the screen, so any other kind of plot device gets nothing.
  auto* display = dynamic_cast<cDisplayDevice*>(&device);
  if (!display || !device.IsScreenMode())
    return;
  // A few pixels whatever the zoom, in the colour of the current layer.
  const int32_t half = display->PixelsToLength(MarkerCrossHalfLength);
  const uint16_t layer = uint16_t(settings ? settings->GetCurrentLayer() : 1);
  for (const tPoint& point : m_points) {
    device.Line(point.x - half, point.y, point.x + half, point.y, 0, layer);
    device.Line(point.x, point.y - half, point.x, point.y + half, 0, layer);
  }
}

cBox cTempWindowObject::GetBoundingBox() const
{
  cBox box;
  for (const tPoint& point : m_points) {
    // Computed in 64 bits and cut at the 32-bit range, as a point near the edge would overflow:
    // 2147000000 + 812800 is 2147812800, which becomes INT32_MAX.
    const auto low = [](int32_t v) { return int32_t(std::max<int64_t>(INT32_MIN, int64_t(v) - MarkerBoxHalfSide)); };
    const auto high = [](int32_t v) { return int32_t(std::min<int64_t>(INT32_MAX, int64_t(v) + MarkerBoxHalfSide)); };
    box.Unite(cBox(low(point.x), low(point.y), high(point.x), high(point.y)));
  }
  return box;
}

// ---------------------------------------------------------------------------------
// The command

const char* const cCmdWindow::OptionKeywords[] = {"FIT", "FLIP", nullptr};

cCmdWindow::cCmdWindow() = default;

cCmdWindow::~cCmdWindow()
{
  // Without a completed Start there is nothing to restore, and lowering the counter would not
  // match any raise.
  if (!m_started)
    return;
  if (drawWindow) {
    drawWindow->LowerOverlayCounter();
    // The canvas must give up the marker both as highlight and as overlay before it is deleted
    // below.
    if (m_marker && drawWindow->GetHighlightObject() == m_marker)
      drawWindow->SetHighlightObject(nullptr, 0);
    if (m_marker)
      drawWindow->RemoveOverlayObject(m_marker);
  }
  DropRubberBand();
  delete m_marker;
  m_marker = nullptr;
  if (oDrawing* drawing = GetDrawing()) {
    // Snapping is switched on again just if Start found it on.
    if (m_snapDisabled)
      drawing->GetSettings().GetGridSnap().Enable();
    drawing->GetSettings().rotation = m_savedRotation;
  }
}

cMenuCommandPopup* cCmdWindow::GetPopup() const
{
  // The result can be null, so callers test it before they store an alias.
  return FindCommandPopup(editorWindow, QStringLiteral("Window"), QStringLiteral("window %1"), OptionKeywords);
}

QString cCmdWindow::ViewText(int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  // One decimal is kept: 812800 units are written as 2540.0.
  const auto number = [](int32_t value) { return QString::number(ToMic(value), 'f', 1); };
  return QStringLiteral("(%1mic %2mic) (%3mic %4mic);").arg(number(left), number(bottom), number(right), number(top));
}

QString cCmdWindow::CurrentViewText() const
{
  if (!drawWindow)
    return QString();
  int32_t left, right, bottom, top;
  // GetViewRect fills both x values before both y values, while ViewText takes corner by corner;
  // hence the changed order in the next call.
  drawWindow->GetViewRect(left, right, bottom, top);
  return ViewText(left, bottom, right, top);
}

// The band can be known as the attached object, as the saved attached object and as an overlay.
// All three references go before the delete. Calling this without a band does nothing.
void cCmdWindow::DropRubberBand()
{
  if (!m_rubberBand)
    return;
  if (attached == m_rubberBand)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  if (savedAttached == m_rubberBand)
    savedAttached = nullptr;
  if (drawWindow)
    drawWindow->RemoveOverlayObject(m_rubberBand);
  delete m_rubberBand;
  m_rubberBand = nullptr;
}

cCommand::eCommandState cCmdWindow::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawWindow)
    return csError;
  m_count = 0;
  m_pointGiven = false;
  m_ignoreClicks = false;
  m_viewChanged = false;
  m_defineMode = false;
  // Start can run again on the same object. The saved state is taken the first time only; a second
  // pass would find snapping already off and store that as the state to restore.
  if (!m_started) {
    // Views are chosen anywhere, not on the grid.
    cGridSnap& snap = drawing->GetSettings().GetGridSnap();
    m_snapDisabled = snap.IsEnabled();
    snap.Disable();
    m_savedRotation = drawing->GetSettings().rotation;
    drawWindow->RaiseOverlayCounter();
    m_started = true;
  }
  SetPrompt(TR("Left-click & drag to define new window"));
  return csContinue;
}

cCommand::eCommandState cCmdWindow::WordParameter(const QString& word)
{
  if (!drawWindow)
    return csError;
  // After "=" each word belongs to the alias, so even FIT or FLIP is taken as a name or as part of
  // a definition.
  if (m_defineMode)
    return DefineWord(word);
  if (word.compare(QLatin1String("FIT"), Qt::CaseInsensitive) == 0)
    return Fit();
  if (word.compare(QLatin1String("FLIP"), Qt::CaseInsensitive) == 0)
    return Flip();
  // A view's name wins over an abbreviation of FIT or FLIP.
  if (cMenuCommandPopup::ExecuteAlias(GetPopup(), word)) {
    if (CheckAliasNesting())
      return csError;
    return csNotForMe;
  }
  if (word == QLatin1String("=")) {
    m_defineMode = true;
    return csContinue;
  }
  // The cases are indexes into OptionKeywords and have to follow its order. Whatever matches no
  // keyword is tried as a zoom factor.
  switch (FindStringInTablePrefix(OptionKeywords, word)) {
  case 0:
    return Fit();
  case 1:
    return Flip();
  default:
    return Zoom(word);
  }
}

// The first word names the alias and later ones build its definition. If none follows, Finish uses
// the clicked points, or removes the alias when there are none either.
cCommand::eCommandState cCmdWindow::DefineWord(const QString& word)
{
  if (m_aliasName.isEmpty()) {
    if (word == QLatin1String("?")) {
      QString name;
      if (!AskNewAliasName(editorWindow, GetPopup(), TR("Alias for current window selection:"), name))
        return Error(QString());
      m_aliasName = name;
      // "@" stands for the visible area and is replaced by its coordinates in Finish. The dialog
      // has supplied the name, so nothing more is needed.
      m_aliasDefinition = QStringLiteral("@");
      return csFinished;
    }
    if (!CheckAliasName(word))
      return Error(QString());
    m_aliasName = word;
    return csContinue;
  }
  if (word == QLatin1String("@")) {
    m_aliasDefinition = QStringLiteral("@");
    return csFinished;
  }
  // Each word gets a leading space, so the words a and b are collected as " a b".
  m_aliasDefinition += QLatin1Char(' ') + word;
  return csContinue;
}

cCommand::eCommandState cCmdWindow::Fit()
{
  // Points clicked earlier are dropped, or Finish would move the view away from the fitted one.
  m_count = 0;
  // The old view has to be stored as "Last" before FitDrawing replaces it.
  if (cMenuCommandPopup* popup = GetPopup())
    popup->AddAlias(QStringLiteral("Last"), CurrentViewText());
  drawWindow->FitDrawing(false);
  m_viewChanged = true;
  return csFinished;
}

cCommand::eCommandState cCmdWindow::Flip()
{
  m_count = 0;
  const oDrawing* drawing = GetDrawing();
  // Only the board side has a back to look at.
  if (!drawing || (!drawing->GetBoard() && !drawing->GetCurrentPackage()))
    return csFinished;
  m_viewChanged = true;
  drawWindow->SetMirrored(!drawWindow->IsMirrored());
  return csFinished;
}

cCommand::eCommandState cCmdWindow::Zoom(const QString& word)
{
  bool number = false;
  const double factor = ParseDouble(word, &number);
  // Written as a negated comparison so that a value that is not a number is refused along with
  // zero and negative ones.
  if (!number || !(factor > 0))
    return Error(TR("Invalid window option: %1").arg(word));
  int32_t x1, x2, y1, y2;
  drawWindow->GetViewArea(x1, x2, y1, y2);
  // The difference is taken in 64 bits because opposite edges can lie further apart than 32 bits
  // hold. A view from -1000 to 1000 has a half width of 1000, and factor 2 leaves 500. Points
  // already given stay, so Finish still centres on a single one.
  const int32_t halfWidth = int32_t((int64_t(x2) - x1) / 2);
  const int32_t halfHeight = int32_t((int64_t(y2) - y1) / 2);
  drawWindow->SetViewSize(DividedHalfExtent(halfWidth, factor), DividedHalfExtent(halfHeight, factor));
  m_viewChanged = true;
  return csFinished;
}

cCommand::eCommandState cCmdWindow::Click(int32_t x, int32_t y, uint32_t)
{
  // The point is stored at the current index without advancing it; Release does that. The test
  // keeps the index within the three entries.
  if (m_count <= 2) {
    m_points[m_count] = tPoint(x, y);
    m_pointGiven = true;
  }
  return csContinue;
}

cCommand::eCommandState cCmdWindow::Release(int32_t x, int32_t y, uint32_t, cRotation, int)
{
  if (!m_pointGiven || m_count > 2)
    return csContinue;
  // A band exists only for a drag from the first point, so m_points[0] is already set and the
  // release position becomes the opposite corner.
  if (m_rubberBand) {
    DropRubberBand();
    m_points[1] = tPoint(x, y);
    m_count = 2;
    return csFinished;
  }
  if (m_ignoreClicks)
    return csContinue;
  if (!m_marker) {
    oDrawing* drawing = GetDrawing();
    m_marker = new cTempWindowObject(drawing ? drawing->GetCurrentObject() : nullptr);
  }
  // The marker shows the position of the press, which is the point that counts, not that of the
  // release.
  m_marker->AddPoint(m_points[m_count]);
  drawWindow->SetHighlightObject(m_marker, 1);
  ++m_count;
  // A third point completes the input, whereas one or two wait for GO.
  if (m_count == 3)
    return csFinished;
  if (m_count == 2) {
    SetPrompt(TR("Click GO to show new window"));
  } else {
    SetPrompt(TR("Left-click to define opposite corner of new window or click GO to center on selected point"));
    if (!IsScriptRunning())
      emit EnableButton(evEndOfCommand, true);
  }
  return csContinue;
}

bool cCmdWindow::DragMove(int32_t x, int32_t y, uint32_t flags)
{
  if (!m_pointGiven || m_count != 0)
    return false;
  if (m_ignoreClicks)
    return true;
  if (m_rubberBand) {
    m_rubberBand->SetSecondPoint(x, y);
    return true;
  }
  // A movement too small to be a drag is still taken here, but creates no band, so the release
  // counts as a plain click.
  if (!IsDrag(x, y))
    return true;
  oDrawing* drawing = GetDrawing();
  m_rubberBand = new oRectangle(drawing ? drawing->GetCurrentObject() : nullptr);
  m_rubberBand->SetFlags(CreatingFlag);
  // The band starts with both corners on the first point; the next call pulls the second one to
  // the mouse.
  m_rubberBand->Set(m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y,
                    drawing ? drawing->GetSettings().GetCurrentLayer() : 0, DefaultRotation);
  m_rubberBand->SetSecondPoint(x, y);
  movesAttached = true;
  SetCurrentObject(m_rubberBand, m_points[0].x, m_points[0].y, DefaultRotation, false, flags, false);
  return true;
}

void cCmdWindow::Reset(bool, bool discard)
{
  // A nested command that takes the canvas ends the drag; the clicks that belonged to
  // it must not count afterwards.
  if (!discard)
    return;
  DropRubberBand();
  // Stays set until the next Start. Until then DragMove draws nothing and Release confirms no
  // point, while words are still accepted.
  m_ignoreClicks = true;
}

void cCmdWindow::Finish()
{
  cMenuCommandPopup* popup = GetPopup();
  if (m_defineMode && !m_aliasName.isEmpty()) {
    if (!popup)
      return;
    // A name with neither definition nor points deletes the alias.
    if (m_aliasDefinition.isEmpty() && m_count == 0) {
      popup->RemoveEntry(m_aliasName);
      return;
    }
    // Each confirmed point is appended as a coordinate pair and a semicolon ends the text, so the
    // alias can be replayed as clicks.
    if (m_aliasDefinition.isEmpty()) {
      for (int i = 0; i < m_count; ++i)
        m_aliasDefinition += QStringLiteral(" (%1mic %2mic)")
                               .arg(QString::number(ToMic(m_points[i].x), 'g', 6),
                                    QString::number(ToMic(m_points[i].y), 'g', 6));
      m_aliasDefinition += QLatin1Char(';');
    } else if (m_aliasDefinition == QLatin1String("@")) {
      m_aliasDefinition = CurrentViewText();
    }
    popup->AddAlias(m_aliasName, m_aliasDefinition);
    return;
  }
  if (!drawWindow)
    return;
  const bool pointsGiven = m_count > 0;
  // "Last" must hold the view from before this command. If a word has changed the view already,
  // the current one is no longer that.
  if (pointsGiven && !m_viewChanged && popup)
    popup->AddAlias(QStringLiteral("Last"), CurrentViewText());
  if (m_count == 1) {
    drawWindow->SetViewCenter(m_points[0].x, m_points[0].y);
  } else if (m_count == 2) {
    // Sorting makes the order of the corners irrelevant, and 64 bits keep the difference from
    // overflowing. For x values of 100 and 301 the width is 201, the half width rounds to 101 and
    // the centre is 201.
    const int64_t left = std::min(m_points[0].x, m_points[1].x), right = std::max(m_points[0].x, m_points[1].x);
    const int64_t bottom = std::min(m_points[0].y, m_points[1].y), top = std::max(m_points[0].y, m_points[1].y);
    const int32_t halfWidth = int32_t(std::llround(double(right - left) / 2));
    const int32_t halfHeight = int32_t(std::llround(double(top - bottom) / 2));
    // Two identical points describe no area and leave the view as it is.
    if (halfWidth != 0 || halfHeight != 0) {
      drawWindow->SetViewCenter(int32_t(left + halfWidth), int32_t(bottom + halfHeight));
      drawWindow->SetViewSize(halfWidth, halfHeight);
    }
  } else if (m_count == 3) {
    drawWindow->SetViewCenter(m_points[0].x, m_points[0].y);
    const double d = std::hypot(double(m_points[1].x) - m_points[0].x, double(m_points[1].y) - m_points[0].y);
    const double e = std::hypot(double(m_points[2].x) - m_points[0].x, double(m_points[2].y) - m_points[0].y);
    // Equal points would give a factor of zero or a division by zero; then only the centre
    // changes.
    if (d != 0 && e != 0) {
      int32_t x1, x2, y1, y2;
      drawWindow->GetViewArea(x1, x2, y1, y2);
      // The scale is the third point's distance from the first divided by the second's. With
      // distances of 100 and 200 the factor is 2, the half extents are halved, and what lay 100
      // from the centre appears as far out as 200 did.
      const double factor = e / d;
      drawWindow->SetViewSize(DividedHalfExtent(int32_t((int64_t(x2) - x1) / 2), factor),
                              DividedHalfExtent(int32_t((int64_t(y2) - y1) / 2), factor));
    }
  }
  if ((m_viewChanged || pointsGiven) && popup)
    popup->RememberCommand(pointsGiven ? CurrentViewText() : QString());
  drawWindow->Redraw(m_viewChanged || pointsGiven);
  m_count = 0;
}

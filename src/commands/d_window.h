// WINDOW: select the visible drawing area by one to three points, a dragged rectangle,
// a zoom factor, FIT or FLIP, and keep named views in the window's WINDOW popup.
#pragma once

#include "commands/commands.h"
#include "model/o_any.h"

#include <QString>

#include <cstdint>
#include <vector>

class cMenuCommandPopup;
class oRectangle;

// The points clicked so far, shown as small crosses on the screen only; never inserted
// into the drawing.
class cTempWindowObject : public oAnyPseudo
{
public:
  explicit cTempWindowObject(oAny* owner = nullptr) : oAnyPseudo(owner) {}

  void AddPoint(tPoint point) { m_points.push_back(point); }
  const std::vector<tPoint>& GetPoints() const { return m_points; }

  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  cBox GetBoundingBox() const override;
  QString GetTypeName() const override { return QStringLiteral("TempWindow"); }

private:
  std::vector<tPoint> m_points;
};

class cCmdWindow : public cCommand
{
public:
  cCmdWindow();
  // Puts back what Start changed: snapping, the rotation and the canvas's counter.
  ~cCmdWindow() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation rotation, int button) override;
  bool DragMove(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;
  void Finish() override;

  // The words that are options, not view names.
  static const char* const OptionKeywords[];

  // The visible area as the text of a view: "(x1mic y1mic) (x2mic y2mic);".
  static QString ViewText(int32_t left, int32_t bottom, int32_t right, int32_t top);

private:
  cMenuCommandPopup* GetPopup() const;
  QString CurrentViewText() const;
  eCommandState DefineWord(const QString& word);
  eCommandState Fit();
  eCommandState Flip();
  eCommandState Zoom(const QString& word);
  void DropRubberBand();

  tPoint m_points[3];
  int m_count = 0;
  bool m_pointGiven = false;
  bool m_ignoreClicks = false;
  bool m_viewChanged = false;
  bool m_defineMode = false;
  bool m_started = false;
  bool m_snapDisabled = false;
  QString m_aliasName;
  QString m_aliasDefinition;
  oRectangle* m_rubberBand = nullptr;
  cTempWindowObject* m_marker = nullptr;
  cRotation m_savedRotation;
};

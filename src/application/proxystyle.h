// The application's widget style: the platform style with a few answers changed for
// every widget (item activation, tooltips, small icons, tool-bar extension buttons,
// line-edit clear buttons, and scroll-bar handles under Qt's own "fusion" style).
#pragma once

#include <QProxyStyle>

namespace Application {

class cKelvoAppPrivate;

class cProxyStyle : public QProxyStyle {
  Q_OBJECT
public:
  cProxyStyle(QStyle* style, bool suppressSingleClickActivation, bool handleColors);
  ~cProxyStyle() override;

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;

private:
  bool suppressSingleClickActivation;
  bool handleColors;
};

// Window mode: sets the application style sheet and, unless single-click activation is
// wanted under a platform style of its own, wraps the current style in cProxyStyle.
void InstallApplicationStyle(cKelvoAppPrivate& startup);
void InstallApplicationStyle();

}  // namespace Application

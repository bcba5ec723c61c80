/*
 * Wraps the current widget style and answers some of its queries differently, passing the rest on
 * to the wrapped style. Installation reads the single-click option and the name of the current
 * style, and from these decides whether a wrapper is needed and which of its two switches are on.
 * The application's style sheet is applied afterwards in either case.
 */
#include "application/proxystyle.h"

#include "controls/iconset.h"
#include "controls/uiresources.h"
#include "kelvorc.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QRegion>
#include <QStyleFactory>
#include <QStyleOption>

namespace Application {

cProxyStyle::cProxyStyle(QStyle* style, bool suppressSingleClickActivation, bool handleColors)
    : QProxyStyle(style), suppressSingleClickActivation(suppressSingleClickActivation), handleColors(handleColors)
{
}

cProxyStyle::~cProxyStyle() = default;

void cProxyStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const
{
  // The full scroll bar is painted first, because the second pass below covers the handle alone.
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if (!handleColors || control != CC_ScrollBar)
    return;
  const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (!slider)
    return;
  // The fusion handle is hard to tell from its groove; paint it once more, alone, in
  // colours that stand apart.
  QStyleOptionSlider handle(*slider);
  // The colours go into a copy, so the caller's option keeps its palette.
  handle.palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::darkGray));
  handle.palette.setBrush(QPalette::All, QPalette::Button, QBrush(Qt::white));
  if (handle.subControls & SC_ScrollBarSlider) {
    // Narrowed to the handle, or the second pass would paint groove and arrows again in these
    // colours.
    handle.subControls = SC_ScrollBarSlider;
    QProxyStyle::drawComplexControl(control, &handle, painter, widget);
  }
}

int cProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
  switch (metric) {
  case PM_ToolBarExtensionExtent:
    return 28;
  case PM_SmallIconSize:
    return 20;
  default:
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

int cProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const
{
  if (hint == SH_ItemView_ActivateItemOnSingleClick && suppressSingleClickActivation)
    return 0;
  if (hint == SH_ToolTip_WakeUpDelay)
    return 50;
  if (hint == SH_ToolTip_Mask && option) {
    if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData)) {
      const QRect r = option->rect;
      // Leaves out the four corner pixels: for a 100 x 20 tooltip at 0,0 this covers columns 1 to
      // 98 in full, and the next two lines add columns 0 and 99 for rows 1 to 18 only.
      QRegion region(r.x() + 1, r.y(), r.width() - 2, r.height());
      region += QRegion(r.x(), r.y() + 1, 1, r.height() - 2);
      region += QRegion(r.x() + r.width() - 1, r.y() + 1, 1, r.height() - 2);
      mask->region = region;
      return 1;
    }
  }
  if (hint == SH_TabBar_Alignment)
    return Qt::AlignLeft;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon cProxyStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
  const char* name = nullptr;
  switch (standardIcon) {
  case SP_ToolBarHorizontalExtensionButton:
    name = "ExpandRight";
    break;
  case SP_ToolBarVerticalExtensionButton:
    name = "ExpandDown";
    break;
  case SP_LineEditClearButton:
    name = "DeleteLayer";
    break;
  default:
    break;
  }
  if (name) {
    const QIcon icon = GetSvgIcon(QString::fromLatin1(name));
    // A null icon falls through to the wrapped style, so the button still gets that style's
    // picture.
    if (!icon.isNull())
      return icon;
  }
  return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void InstallApplicationStyle(cKelvoAppPrivate& startup)
{
  Q_UNUSED(startup);
  InstallApplicationStyle();
}

void InstallApplicationStyle()
{
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!application)
    return;
  // The sheet goes on last: once the application has one, its style is the sheet's
  // wrapper, which owns the platform style and must not be wrapped again.
  const bool singleClick = KelvoRc.GetInt(QStringLiteral("Option.ActivateItemOnSingleClick"), 0) != 0;
  QStyle* current = QApplication::style();
  const bool fusion = current && current->objectName() == QLatin1String("fusion");
  // With single-click activation on and a style other than fusion, no wrapper is installed, so the
  // changed sizes, tooltip answers and icons do not apply either. The wrapper takes ownership of
  // the current style, which therefore survives being replaced here.
  if (!singleClick || fusion)
    QApplication::setStyle(new cProxyStyle(current, !singleClick, fusion));
  ApplyApplicationStyleSheet(application);
}

}  // namespace Application

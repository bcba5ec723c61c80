/*
 * Keeps one icon size for the process, refreshed from the settings by each tool bar built, and a
 * height floor per tool bar that its size hint applies.
 */
#include "u_ctrl/toolbar.h"

#include "kelvorc.h"

#include <QComboBox>
#include <QLayout>
#include <QMargins>

namespace ToolBarState {
// Tool bars built earlier keep the size they read; later controls follow the newest.
int sharedIconSize = 20;
}  // namespace ToolBarState

cToolBar::cToolBar(const QString& title, const QString& settingsName, QWidget* parent)
  : QToolBar(title, parent), settingsName(settingsName)
{
  ToolBarState::sharedIconSize = KelvoRc.GetInt(QStringLiteral("Interface.IconSize"), 20, true);
  setIconSize(QSize(ToolBarState::sharedIconSize, ToolBarState::sharedIconSize));
  {
    // Never shown, only measured. With a height of 26 and margins of 2 and 2 the floor is 30, so a
    // hint of 24 becomes 30.
    const QComboBox probe;
    minimumHeight = probe.sizeHint().height();
  }
  if (const QLayout* own = layout())
    minimumHeight += own->contentsMargins().top() + own->contentsMargins().bottom();
}

QSize cToolBar::minimumSizeHint() const
{
  QSize hint = QToolBar::minimumSizeHint();
  if (hint.height() < minimumHeight)
    hint.setHeight(minimumHeight);
  return hint;
}

int cToolBar::GetSharedIconSize()
{
  return ToolBarState::sharedIconSize;
}

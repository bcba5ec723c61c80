#include "u_ctrl/devicedisplay.h"

#include "u_ctrl/textbrowser.h"

cDeviceDisplay::cDeviceDisplay(cTextBrowser* descriptions, QWidget* parent) : QWidget(parent), descriptions(descriptions)
{
  setObjectName(QStringLiteral("DeviceDisplay"));
}

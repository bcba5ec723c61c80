/*
 * Keeps the enabled flag and passes the setter's value and the page's clicks on as Qt signals.
 */
#include "spice_simulation/halcynwebcontentapiinterface.h"

cHalcynWebContentAPIInterface::cHalcynWebContentAPIInterface(QObject* parent) : QObject(parent) {}

void cHalcynWebContentAPIInterface::SetInstallEnabled(bool enabled)
{
  installEnabled = enabled;
  emit InstallEnabledChanged(enabled);
}

void cHalcynWebContentAPIInterface::OnClickInstall()
{
  emit InstallClicked();
}

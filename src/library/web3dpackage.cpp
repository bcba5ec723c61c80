#include "library/web3dpackage.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "urns.h"
#include "webapi/libraryservice.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

bool OpenWeb3dPackageEditor(oPackage3d* package3d)
{
  if (!package3d)
    return false;
  for (const oPackage* package : package3d->GetPackages())
    if (!package->GetUrn().isEmpty() && package->IsLocallyModified()) {
      ShowError(TR("This 3D package references a footprint with local edits. Please create a new version of this "
                   "managed library before editing the 3D package."));
      return false;
    }
  return true;
}

void ShowWeb3dPackageViewer(oPackage3d*) {}

void ViewPackage3dOnWeb(const oPackage3d* package3d)
{
  if (!package3d)
    return;
  QDesktopServices::openUrl(
    QUrl(GetPackagePageUrl(SplitAssetIdFromUrn(package3d->GetUrn()), package3d->GetName())));
}

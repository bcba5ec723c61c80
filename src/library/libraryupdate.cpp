#include "library/libraryupdate.h"

#include "operations/async/libraryassets.h"
#include "urns.h"

#include <QStringList>

cLibraryUpdate::cLibraryUpdate(const cFileLocation& location, QObject* parent) : QObject(parent), location(location)
{
}

cLibraryUpdate::~cLibraryUpdate() = default;

void cLibraryUpdate::Execute()
{
  request = std::make_unique<cDownloadAssetList>(QStringLiteral("library"),
                                                 QStringList{SplitAssetIdFromUrn(location.GetUrn())});
  connect(request.get(), &cTransaction::Fail, this, &cLibraryUpdate::Fail);
  connect(request.get(), &cTransaction::Success, this, [this] {
    for (const cLibraryAssetData& record : request->GetRecords())
      if (UrnsMatch(record.urn, location.GetUrn(), false))
        latestVersion = qMax(latestVersion, record.latestVersion);
    const int own = location.number >= 0 ? location.number : GetUrnVersion(location.GetUrn());
    if (latestVersion > own)
      emit UpdateAvailable(latestVersion);
    else
      emit Canceled();
  });
  request->Start();
}

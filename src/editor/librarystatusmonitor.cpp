/*
 * Finds out which managed libraries of a design are outdated or missing on this computer and puts
 * the result in the editor's banner. A check first sorts the design's libraries against the local
 * table, then asks the service about them through asynchronous requests whose success slots update
 * two flags. The notice text is built from those flags alone, so it can be shown again whenever a
 * later answer adds something. A click on its link comes back as an action string that decides how
 * the library manager is opened.
 */
#include "editor/librarystatusmonitor.h"

#include "editor/editorwindow.h"
#include "editor/editorwindowcore.h"
#include "library/lbrtoc.h"
#include "library/librarydialogs.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_schema.h"
#include "operations/async/libraryassets.h"
#include "u_ctrl/bannernotification.h"
#include "urns.h"
#include "webapi/libraryservice.h"

#include <QFileInfo>

#include <algorithm>

cDesignEditorLibraryStatusMonitor::cDesignEditorLibraryStatusMonitor(cEditorWindow* window)
  : editorWindow(window)
{
}

void cDesignEditorLibraryStatusMonitor::CheckLibrariesStatus()
{
  if (!LibraryService::IsSignedInAndOnline())
    return;
  // Has to come before Collect, which uses the drawing without testing it.
  if (!editorWindow->GetDrawing())
    return;
  Collect();
  // Set afresh by each check, unlike updatesAvailable; the answer about unlisted libraries may
  // still turn it on later.
  librariesNotDownloaded = !notDownloaded.isEmpty();
  // The requests form a chain: with known libraries their request goes first, and its success slot
  // goes on to the unlisted ones. If there is nothing to ask the service, the notice can be shown
  // at once.
  if (!knownLibraries.isEmpty())
    RequestLatestVersions();
  else if (!unlistedLibraries.isEmpty())
    RequestUnlistedLibraries();
  else if (librariesNotDownloaded)
    ShowNotice();
}

// Sorts the design's managed libraries into three groups: in the table with the file on disk
// (known), in the table without the file (not downloaded), and not in the table (unlisted).
void cDesignEditorLibraryStatusMonitor::Collect()
{
  unlistedLibraries.clear();
  notDownloaded.clear();
  knownLibraries.clear();
  const oDrawing* drawing = editorWindow->GetDrawing();
  cObjectList* libraries = nullptr;
  if (const oSchematic* schematic = drawing->GetSchematic())
    libraries = const_cast<cObjectList*>(&schematic->GetLibraries());
  else if (const oBoard* board = drawing->GetBoard())
    libraries = const_cast<cObjectList*>(&board->GetLibraries());
  // A drawing that is neither schematic nor board leaves all three groups empty, and the check
  // ends without a request.
  if (!libraries)
    return;
  const QList<cLibraryUniqueIdentifier> tocEntries = GetAllLibraryLocations();
  for (cObjectListIterator it(*libraries); oAny* object = it.Current(); it.Next()) {
    const oLibrary* library = object->ToLibrary();
    const QString urn = library->GetLibraryRef().GetUrn();
    // Local libraries are the user's own business.
    if (urn.isEmpty())
      continue;
    // The table's entry of the library in whatever version was downloaded.
    const auto found = std::find_if(tocEntries.begin(), tocEntries.end(), [&urn](const cFileLocation& candidate) {
      return candidate.IsManaged() && UrnsMatch(candidate.GetUrn(), urn, false);
    });
    if (found == tocEntries.end()) {
      unlistedLibraries << urn;
      continue;
    }
    const cFileLocation& location = *found;
    if (QFileInfo::exists(GetLocationFilePath(location)))
      knownLibraries.insert(SplitAssetIdFromUrn(location.GetUrn()), location);
    else
      notDownloaded << location;
  }
}

// The keys of the known libraries are the asset ids to ask for. The request deletes itself on
// failure; on success the slot does so after reading the records.
void cDesignEditorLibraryStatusMonitor::RequestLatestVersions()
{
  auto* request = new cDownloadAssetList(QStringLiteral("libraries"), knownLibraries.keys());
  connect(request, &cDownloadAssetList::Success, this, &cDesignEditorLibraryStatusMonitor::CheckLibrariesUpdateAvailable);
  connect(request, &cDownloadAssetList::Fail, request, &QObject::deleteLater);
  request->Start();
}

void cDesignEditorLibraryStatusMonitor::RequestUnlistedLibraries()
{
  QStringList ids;
  for (const QString& urn : unlistedLibraries)
    ids << SplitAssetIdFromUrn(urn);
  auto* request = new cDownloadAssetList(QStringLiteral("libraries"), ids);
  connect(request, &cDownloadAssetList::Success, this, &cDesignEditorLibraryStatusMonitor::SlotCheckUnknownLibraries);
  connect(request, &cDownloadAssetList::Fail, request, &QObject::deleteLater);
  request->Start();
}

void cDesignEditorLibraryStatusMonitor::CheckLibrariesUpdateAvailable()
{
  // The slot learns which request finished from sender(), so a direct call outside a signal
  // returns without effect.
  auto* request = qobject_cast<cDownloadAssetList*>(sender());
  if (!request)
    return;
  // Deletion waits for the event loop, so the records can still be read below.
  request->deleteLater();
  for (const tLibraryInfo& entry : request->GetRecords()) {
    const QString key = SplitAssetIdFromUrn(entry.urn);
    // With version 3 here and version 5 at the service, 3 < 5 reports an update; equal versions do
    // not. One outdated library is enough for the notice, so the search stops there.
    if (knownLibraries.contains(key) && knownLibraries.value(key).number < entry.version) {
      updatesAvailable = true;
      break;
    }
  }
  if (!unlistedLibraries.isEmpty())
    RequestUnlistedLibraries();
  // Does not wait for the answer about the unlisted libraries, whose slot shows the notice again.
  ShowNotice();
}

void cDesignEditorLibraryStatusMonitor::SlotCheckUnknownLibraries()
{
  auto* request = qobject_cast<cDownloadAssetList*>(sender());
  if (!request)
    return;
  request->deleteLater();
  // The ids asked for had no entry in the local table, so a single record in the answer means that
  // the service has a library this computer lacks.
  if (!request->GetRecords().isEmpty())
    librariesNotDownloaded = true;
  ShowNotice();
}

void cDesignEditorLibraryStatusMonitor::ShowNotice()
{
  // The notices are not translated: they name the library service's own terms.
  QString text;
  // The combined case is tested first, since either single case would also match and hide the
  // other half of the news.
  if (librariesNotDownloaded && updatesAvailable)
    text = QStringLiteral("Your design includes libraries that have updates or have not yet been downloaded. <a "
                          "href=\"%1\" style=\"color: black;\"><b>Open Managed Libraries.</b></a>")
             .arg(linkAll);
  else if (updatesAvailable)
    text = QStringLiteral("Updates are available for managed libraries in your design. <a href=\"%1\" style=\"color: "
                          "black;\"><b>Open Managed Libraries to Update</b></a>")
             .arg(linkUpdate);
  else if (librariesNotDownloaded)
    text = QStringLiteral("Your design uses managed libraries that have not yet been downloaded. <a href=\"%1\" "
                          "style=\"color: black;\"><b>Open Managed Libraries to download and use these "
                          "libraries.</b></a>")
             .arg(linkDownload);
  // With nothing to report the banner keeps whatever it shows.
  if (text.isEmpty())
    return;
  if (cBannerNotification* banner = editorWindow->GetCore()->GetBanner())
    banner->SetMessage(text, false);
}

void cDesignEditorLibraryStatusMonitor::HandleBannerAction(const QString& action)
{
  // The download and update links are this one with a suffix, so the prefix test lets all three
  // through.
  if (!action.startsWith(linkAll))
    return;
  // The plain link sets both flags, the download link just the first and the update link just the
  // second.
  cManageLibrariesDialog dialog(action == linkAll || action == linkDownload, action == linkAll || action == linkUpdate,
                                editorWindow);
  dialog.Exec();
}

// The content server's operations as they reach the services: method, target, headers
// and body of each, the multipart forms read back part by part, and the PNG parts.
#include "cloud_service_fake.h"
#include "local_http_server.h"
#include "wait_until.h"

#include "application/version.h"
#include "webapi/contentserver.h"
#include "webapi/webapi.h"

#include <QBuffer>
#include <QByteArray>
#include <QHttpMultiPart>
#include <QHttpPart>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace ContentServerOperationsTest {

// Runs the event loop until the reply has finished, since nothing arrives on the network while a
// test blocks. The guard turns null if the reply is destroyed meanwhile, so the condition never
// asks a deleted object. The wait is checked with EXPECT because gtest's ASSERT macros need a
// function that returns void. The caller gets its own pointer back and has to release the reply.
QNetworkReply* Finished(QNetworkReply* reply)
{
  QPointer<QNetworkReply> guard(reply);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !guard || guard->isFinished(); }, 10000));
  return reply;
}

// Looks up one header in a raw header block, ignoring case, and returns the first match. A missing
// header and an empty one both come back as an empty array, which is how the tests express that no
// such header was sent.
QByteArray Header(const QByteArray& headers, const QByteArray& name)
{
  // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
  for (const QByteArray& line : headers.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    // The colon belongs to the comparison, so a name that merely begins another header's name does
    // not match. For "Content-Type: image/png" the name has 12 characters, mid(13) gives "
    // image/png", and trimming drops the blank.
    if (trimmed.toLower().startsWith(name.toLower() + ':'))
      return trimmed.mid(name.size() + 1).trimmed();
  }
  return QByteArray();
}

// One part of a form as ReadForm found it. The two header fields hold the value without the
// header's name and are empty where the part has no such header; the body holds the bytes up to
// the line break before the next delimiter.
struct tFormPart {
  QByteArray disposition;
  QByteArray contentType;
  QByteArray body;
};

// The parts of a form-data body, in order, read with the boundary of its Content-Type.
QList<tFormPart> ReadForm(const QByteArray& contentType, const QByteArray& body)
{
  QList<tFormPart> parts;
  const int at = contentType.indexOf("boundary=");
  // Anything but form data gives an empty list, so a request sent with the wrong type shows up as
  // a difference in the parts.
  if (!contentType.startsWith("multipart/form-data") || at < 0)
    return parts;
  // The 9 is the length of "boundary=". The rest of the header is taken as the boundary, so this
  // parameter has to be the last one.
  QByteArray boundary = contentType.mid(at + 9);
  // The boundary may be quoted in the header, but the quotes are no part of the delimiter lines in
  // the body.
  if (boundary.startsWith('"'))
    boundary = boundary.mid(1, boundary.size() - 2);
  const QByteArray delimiter = "--" + boundary;
  // The first delimiter is sought without a line break before it, since it may stand at the very
  // start of the body.
  int from = body.indexOf(delimiter);
  while (from >= 0) {
    from += delimiter.size();
    // Two dashes right after a delimiter mark the closing one, so there is no further part.
    if (body.mid(from, 2) == "--")
      break;
    // The line break before a delimiter belongs to the delimiter. Searching for both together
    // keeps it out of the part, while a line break that ends the content itself is preserved.
    const int next = body.indexOf("\r\n" + delimiter, from);
    if (next < 0)
      break;
    // Skips the line break after the delimiter. With from at 10 and next at 50, the part is the 38
    // bytes from 12 to 49.
    const QByteArray whole = body.mid(from + 2, next - from - 2);
    // The first blank line ends the part's headers. Later ones belong to the content, which starts
    // 4 bytes after the split.
    const int split = whole.indexOf("\r\n\r\n");
    const QByteArray headers = whole.left(split);
    parts << tFormPart{Header(headers, "Content-Disposition"), Header(headers, "Content-Type"), whole.mid(split + 4)};
    // Moves past the line break onto the dashes of the delimiter just found, where the loop
    // expects to stand. From here on the position is never negative, so the loop ends through one
    // of its breaks.
    from = next + 2;
  }
  return parts;
}

// Builds the expected target of an export without a version, which is what the newest one uses.
// Cases that ask for a certain version append "&version=N" themselves. The program's version is
// read at run time, so a new release does not change the expectations.
QString Export(const char* collection, const char* id)
{
  return QStringLiteral("/content/%1/%2/export?type=kelvo&datamodel_version=%3")
      .arg(QLatin1String(collection), QLatin1String(id), GetVersionString());
}

// A form as a caller of PublishToHalcynTeam would build it, with one part and no parent object.
// Its file name "a.brd" differs from the names the server's own uploads use, so the publish case
// can tell that the caller's part went out.
QHttpMultiPart* CallersForm()
{
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; filename=\"a.brd\""));
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml"));
  part.setBody("<board/>");
  multipart->append(part);
  return multipart;
}

// Each operation as the service receives it. No board window is open, so uploads carry
// their document part alone.
TEST(ContentServerOperations, EachOperationSendsItsMethodTargetAndBody)
{
  using tPairs = QList<QPair<QString, QString>>;
  // One operation and the request it should cause. A plain request is compared by body and content
  // type, a form by its parts, so form cases leave the body empty without it being checked.
  struct tCase {
    const char* what;
    // Makes the call when the loop reaches the case, so the request goes out while that case's own
    // fake service exists.
    std::function<QNetworkReply*(cContentServer&)> send;
    QByteArray method;
    // Path and query exactly as sent, with the percent encoding still in place.
    QString target;
    QByteArray body;        // of a plain request
    QByteArray contentType; // empty: none sent; "multipart" for a form
    QStringList parts;      // "file name|content type|body" of each form part
  };
  // The argument values differ within a call, so two swapped parameters would show in the target.
  // For exports -1 means the newest and adds no version, while 0 is sent as "&version=0".
  const tCase cases[] = {
      {"library list page", [](cContentServer& s) { return s.ListLibraries(40); }, "GET", "/content/libraries?start=40",
       "", "", {}},
      {"one library", [](cContentServer& s) { return s.GetLibrary("L7"); }, "GET", "/content/libraries/L7", "", "", {}},
      {"a library's newest export", [](cContentServer& s) { return s.ExportLibrary("L7", -1); }, "GET",
       Export("libraries", "L7"), "", "", {}},
      {"a package's newest export", [](cContentServer& s) { return s.ExportPackage("p1", -1); }, "GET",
       Export("packages", "p1"), "", "", {}},
      {"a package's third version", [](cContentServer& s) { return s.ExportPackage("p1", 3); }, "GET",
       Export("packages", "p1") + "&version=3", "", "", {}},
      {"version 0 is a version", [](cContentServer& s) { return s.ExportFootprint("f1", 0); }, "GET",
       Export("footprints", "f1") + "&version=0", "", "", {}},
      {"a symbol", [](cContentServer& s) { return s.ExportSymbol("s1", 2); }, "GET",
       Export("symbols", "s1") + "&version=2", "", "", {}},
      {"a component", [](cContentServer& s) { return s.ExportComponent("c1", -1); }, "GET",
       Export("components", "c1"), "", "", {}},
      {"any collection", [](cContentServer& s) { return s.ExportResource("libraries", "9", 5); }, "GET",
       Export("libraries", "9") + "&version=5", "", "", {}},
      {"one package", [](cContentServer& s) { return s.GetPackage("p1"); }, "GET", "/content/packages/p1", "", "", {}},
      {"resources of two types",
       [](cContentServer& s) {
         // Each pair becomes "type:id&", the last one included, so the expected target ends in
         // "&".
         return s.GetResources(tPairs{{"library", "7"}, {"package", "9"}});
       },
       "GET", "/content/actions/multiResource?library:7&package:9&", "", "", {}},
      {"resources of one type", [](cContentServer& s) { return s.GetResourcesOfType("symbol", {"1", "2"}); }, "GET",
       "/content/actions/multiResource?symbol:1&symbol:2&", "", "", {}},
      {"libraries", [](cContentServer& s) { return s.GetLibraries({"3"}); }, "GET",
       "/content/actions/multiResource?library:3&", "", "", {}},
      {"packages", [](cContentServer& s) { return s.GetPackages({"4", "5"}); }, "GET",
       "/content/actions/multiResource?package:4&package:5&", "", "", {}},
      {"hubs", [](cContentServer& s) { return s.ListHubs(); }, "GET", "/content/hubs", "", "", {}},
      {"one hub", [](cContentServer& s) { return s.GetHub(12u); }, "GET", "/content/hubs/12", "", "", {}},
      {"member or owner hubs", [](cContentServer& s) { return s.ListMemberOrOwnerHubs(); }, "GET",
       "/content/hubs/memberownerof", "", "", {}},
      {"member hubs", [](cContentServer& s) { return s.ListMemberHubs(); }, "GET", "/content/hubs/memberof", "", "", {}},
      {"a resource with hub and name", [](cContentServer& s) { return s.CreateResource("libraries", "12", "Parts"); },
       "POST", "/content/libraries", "{ \"hub\": 12, \"name\": \"Parts\"}", "application/json", {}},
      {"a resource without hub, its name quoted",
       [](cContentServer& s) { return s.CreateResource("libraries", QString(), "say \"hi\" \\ now"); }, "POST",
       "/content/libraries", "{ \"name\": \"say \\\"hi\\\" \\\\ now\"}", "application/json", {}},
      {"a resource with a hub only", [](cContentServer& s) { return s.CreateResource("packages", "3", ""); }, "POST",
       "/content/packages", "{ \"hub\": 3}", "application/json", {}},
      {"an import", [](cContentServer& s) { return s.Import("libraries", "L7", "rcl.lbr", "<lib/>"); }, "POST",
       "/content/libraries/L7/import", "", "multipart",
       {"form-data; filename=\"rcl.lbr\"|application/xml|<lib/>"}},
      {"an import whose file name has quotes, a backslash and a line break",
       [](cContentServer& s) { return s.Import("libraries", "L7", "my \"best\" \\ a\r\nX-Name: b.lbr", "<lib/>"); },
       "POST", "/content/libraries/L7/import", "", "multipart",
       {"form-data; filename=\"my \\\"best\\\" \\\\ a__X-Name: b.lbr\"|application/xml|<lib/>"}},
      {"an import's status", [](cContentServer& s) { return s.GetImportStatus("libraries", "L7"); }, "GET",
       "/content/libraries/L7/import/status", "", "", {}},
      {"preferences", [](cContentServer& s) { return s.GetPreferences(); }, "GET", "/content/actions/preferences/kelvo",
       "", "", {}},
      {"preferences saved",
       [](cContentServer& s) { return s.PutPreferences(QJsonDocument(QJsonObject{{"googleAnalytics", false}})); },
       "PUT", "/content/actions/preferences/kelvo", "{\"googleAnalytics\":false}", "application/json", {}},
      {"the profile", [](cContentServer& s) { return s.GetUserProfile(); }, "GET",
       "/content/actions/kilnorUserProxy/userprofile/v1/users/@me", "", "", {}},
      {"the profile saved", [](cContentServer& s) { return s.PutUserProfile(QJsonDocument(QJsonObject{{"optin", true}})); },
       "PUT", "/content/actions/kilnorUserProxy/identity/v1/users/@me/profile", "{\"optin\":true}", "application/json",
       {}},
      {"a new design",
       [](cContentServer& s) {
         // Free text is encoded while the colons of the folder's urn stay. "Rev A & B" becomes
         // "Rev%20A%20%26%20B"; a bare "&" would end the description and start another query item.
         return s.CreatePCBFromKelvo("urn:f:1", "Main board", "g-1", "c-1", "<eagle/>", "Rev A & B");
       },
       "POST",
       "/zunt/API/Halcyn/CreatePCBFromKelvo?folderUrn=urn:f:1&pcbGuid=g-1&changeGuid=c-1&lineageTitle=Main%20board"
       "&versionDescription=Rev%20A%20%26%20B",
       "", "multipart", {"form-data; filename=\"Kelvo.pcbxml\"|application/xml|<eagle/>"}},
      {"a board file's update",
       [](cContentServer& s) { return s.UpdatePCBFromKelvo("urn:q:1", "g-1", "c-2", "<eagle/>", "v2", false); }, "PUT",
       "/zunt/API/Halcyn/UpdatePCBFromKelvo?qx7Urn=urn:q:1&pcbGuid=g-1&changeGuid=c-2&versionDescription=v2", "",
       "multipart", {"form-data; filename=\"Kelvo.brd\"|application/xml|<eagle/>"}},
      {"an exchange document's update",
       [](cContentServer& s) { return s.UpdatePCBFromKelvo("urn:q:1", "g-1", "c-2", "<x/>", "", true); }, "PUT",
       "/zunt/API/Halcyn/UpdatePCBFromKelvo?qx7Urn=urn:q:1&pcbGuid=g-1&changeGuid=c-2&versionDescription=", "",
       "multipart", {"form-data; filename=\"Kelvo.pcbxml\"|application/xml|<x/>"}},
      {"a publish keeps the caller's parts",
       [](cContentServer& s) { return s.PublishToHalcynTeam("urn:f:2", CallersForm(), "first"); }, "POST",
       "/zunt/API/Halcyn/PublishToHalcynTeam?folderUrn=urn:f:2&versionDescription=first", "", "multipart",
       {"form-data; filename=\"a.brd\"|application/xml|<board/>"}},
      {"the design as a board", [](cContentServer& s) { return s.CreateKelvoFromPCB("urn:q:1", "g-1"); }, "GET",
       "/zunt/API/Halcyn/CreateKelvoFromPCB?qx7Urn=urn:q:1&pcbGuid=g-1", "", "", {}},
      {"a STEP model", [](cContentServer& s) { return s.Generate3dDesign("<eagle/>"); }, "POST",
       "/zunt/API/Halcyn/Generate3dDesign?format=step", "", "multipart",
       {"form-data; filename=\"Kelvo.brd\"|application/xml|<eagle/>"}},
      {"a model job", [](cContentServer& s) { return s.PollGenerationStatus("j1"); }, "GET",
       "/zunt/API/Halcyn/PollGenerationStatus?jobId=j1", "", "", {}},
      {"a translation job", [](cContentServer& s) { return s.GetTranslationJobStatus("j2"); }, "GET",
       "/zunt/API/Halcyn/TranslationJobStatus?jobId=j2", "", "", {}},
      {"a publish job", [](cContentServer& s) { return s.GetPublishJobStatus("j3"); }, "GET",
       "/zunt/API/Halcyn/PublishJobStatus?jobId=j3", "", "", {}},
      {"a publish job cancelled", [](cContentServer& s) { return s.CancelPublishJob("j3"); }, "DELETE",
       "/zunt/API/Halcyn/CancelPublishJob?jobId=j3", "", "", {}},
      {"a translation job cancelled", [](cContentServer& s) { return s.CancelTranslationJob("j2"); }, "DELETE",
       "/zunt/API/Halcyn/CancelTranslationJob?jobId=j2", "", "", {}},
      {"a folder", [](cContentServer& s) { return s.CreateFolder("urn:p", "Boards", false); }, "POST",
       "/zunt/API/Halcyn/CreateFolder?parentUrn=urn%3Ap&folderName=Boards&createProject=false", "text",
       "application/vnd.api+json", {}},
      {"a folder's page", [](cContentServer& s) { return s.GetFolderContents("urn:f:1", 0, 50); }, "GET",
       "/zunt/API/Halcyn/GetFolderContents?folderUrn=urn:f:1&offset=0&limit=50", "", "", {}},
      {"the MCAD service's health", [](cContentServer& s) { return s.CheckHealth(); }, "GET", "/zunt/Health", "", "",
       {}},
      {"project hubs", [](cContentServer& s) { return s.ListProjectHubs(); }, "GET",
       "/content/actions/kilnorDmProxy/project/v1/hubs", "", "", {}},
      {"a hub's projects", [](cContentServer& s) { return s.ListHubProjects("b.1"); }, "GET",
       "/content/actions/kilnorDmProxy/project/v1/hubs/b.1/projects", "", "", {}},
      {"a project folder", [](cContentServer& s) { return s.GetProjectFolder("b.p", "urn:f:3"); }, "GET",
       "/content/actions/kilnorDmProxy/data/v1/projects/b.p/folders/urn:f:3", "", "", {}},
      {"a project item", [](cContentServer& s) { return s.GetProjectItem("b.p", "urn:i:4"); }, "GET",
       "/content/actions/kilnorDmProxy/data/v1/projects/b.p/items/urn:i:4", "", "", {}},
      {"a lineage", [](cContentServer& s) { return s.GetLineage("urn:l:5"); }, "GET",
       "/content/actions/wipProxy/storage/v3/lineages/urn:l:5", "", "", {}},
      {"a versioned file", [](cContentServer& s) { return s.GetVersionedFile("urn:v:6"); }, "GET",
       "/content/actions/wipProxy/storage/v3/versionedfiles/urn:v:6", "", "", {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fake for each case starts with an empty record, so the count below covers this
    // operation alone.
    tCloudServiceFake fake;
    QNetworkReply* reply = Finished(c.send(cContentServer::Instance()));
    // Scheduled before the first ASSERT, because a failing one leaves the test function at once
    // and would skip it.
    reply->deleteLater();
    // Exactly one request means that the operation neither stayed silent nor sent a second one. It
    // also has to hold before first() may be called on the list.
    ASSERT_EQ(fake.Recorded().size(), 1);
    const tHttpRecorded& request = fake.Recorded().first();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.path, c.target);
    // Only GETs name the program; the network layer names itself on the others.
    EXPECT_EQ(Header(request.headers, "User-Agent") == GetUserAgent().toLatin1(), c.method == "GET")
        << request.headers.constData();
    const QByteArray contentType = Header(request.headers, "Content-Type");
    // "multipart" is a marker and not the header's text, which also carries a boundary. ReadForm
    // checks the real type.
    if (c.contentType == "multipart") {
      QStringList parts;
      for (const tFormPart& part : ReadForm(contentType, request.body))
        parts << QString::fromUtf8(part.disposition + '|' + part.contentType + '|' + part.body);
      // Comparing whole lists covers the number and the order of the parts as well as their
      // content.
      EXPECT_EQ(parts, c.parts) << contentType.constData();
      continue;
    }
    // The body is compared byte for byte, blanks in the JSON included. For the GET and DELETE
    // cases this means that no body was sent.
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(contentType, c.contentType) << request.headers.constData();
  }
}

// A picture becomes a PNG part only when it encodes to some bytes.
TEST(ContentServerOperations, APngPartHoldsThePictureOrNothing)
{
  // The format has no alpha channel and PNG is lossless, so a pixel can be compared exactly after
  // the round trip.
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const struct {
    const char* what;
    QImage image;
    // Counts the picture parts alone, without the marker part that each form gets below.
    int parts;
  } cases[] = {
      {"a picture", picture, 1},
      {"a null image", QImage(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tCloudServiceFake fake;
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    cContentServer::AddPngPart(multipart, c.image, QStringLiteral("form-data; filename=\"topImage.png\""));
    // The marker part comes last, so that a form without a picture still goes out.
    QHttpPart marker;
    marker.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"end\""));
    marker.setBody("end");
    multipart->append(marker);
    Finished(cContentServer::Instance().PostMultipart(fake.Url(QStringLiteral("/x")), multipart, QString()))
        ->deleteLater();
    ASSERT_EQ(fake.Recorded().size(), 1);
    const QList<tFormPart> form = ReadForm(Header(fake.Recorded().first().headers, "Content-Type"),
                                           fake.Recorded().first().body);
    // One more than the picture parts because of the marker: 2 for the picture, 1 for the null
    // image.
    ASSERT_EQ(form.size(), c.parts + 1);
    // Without a picture the first part is the marker, so the checks below would look at the wrong
    // one.
    if (c.parts == 0)
      continue;
    EXPECT_EQ(form.first().disposition, QByteArray("form-data; filename=\"topImage.png\""));
    EXPECT_EQ(form.first().contentType, QByteArray("image/png"));
    // Bytes that are not a PNG decode to a null image, whose size then differs from 3 by 2.
    const QImage back = QImage::fromData(form.first().body, "PNG");
    EXPECT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.pixel(1, 1), picture.pixel(1, 1));
  }
}

} // namespace ContentServerOperationsTest

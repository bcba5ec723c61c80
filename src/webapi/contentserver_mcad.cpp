// The MCAD web service's transfers: pushes of a board, its pull back and the STEP model
// jobs, with the board's preview pictures taken from the editor that shows it.
#include "webapi/contentserver.h"

#include "cam_ui/mfgflyout.h"
#include "editor/basewindow.h"
#include "editor/editorwindow.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QHttpPart>
#include <QImage>
#include <QNetworkRequest>
#include <QPixmap>
#include <QUrl>

namespace ContentServerMcad {

// The result holds nothing but ASCII, so Latin-1 loses nothing. For example "urn:a/b&c" becomes
// "urn:a%2Fb%26c": the colon stays, the slash and the ampersand no longer act as separators.
QString Id(const QString& text)
{
  // URNs keep their colons; everything that could end the value or the path is encoded.
  return QString::fromLatin1(QUrl::toPercentEncoding(text, ":"));
}

// Builds one part of a form. QuotedFileName brings the quotes itself, so Kelvo.brd gives the
// header value form-data; filename="Kelvo.brd"; quotes added here as well would be doubled. The
// body is a byte array that the part keeps, so the caller's own copy may go away before the
// request is sent.
QHttpPart FilePart(const QString& fileName, const QString& contentType, const QByteArray& body)
{
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; filename=%1").arg(cContentServer::QuotedFileName(fileName)));
  part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  part.setBody(body);
  return part;
}

// A null pixmap turns into a null image, which AddPngPart drops; this is how a picture that was
// not rendered stays out of the form without a check here.
void AppendPicture(QHttpMultiPart* multipart, const QString& fileName, const QPixmap& picture)
{
  cContentServer::AddPngPart(multipart, picture.toImage(),
                             QStringLiteral("form-data; filename=%1").arg(cContentServer::QuotedFileName(fileName)));
}

// Takes the first match in the order of the window list, so with several boards open the pictures
// come from that one window, whichever document is being sent. Windows of other kinds fail the
// cast and are passed over. The result is null when no board editor is open, and callers must test
// for it.
cManufacturingFlyOut* FirstBoardPreview()
{
  for (cBaseWindow* window : cBaseWindow::GetWindowList()) {
    auto* editor = qobject_cast<cEditorWindow*>(window);
    if (editor && editor->ShowsFile(QStringLiteral(".brd")))
      return editor->GetManufacturingFlyOut();
  }
  return nullptr;
}

// The form has no parent when it is returned, so the caller has to hand it on to PostMultipart or
// PutMultipart, whose reply then owns it. The document is the first part and the pictures follow
// it. The part is labelled application/xml for either file name.
QHttpMultiPart* DocumentForm(const QString& fileName, const QByteArray& document, bool silkscreen)
{
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  multipart->append(FilePart(fileName, QStringLiteral("application/xml"), document));
  cContentServer::AddBoardPreviewImages(multipart, silkscreen);
  return multipart;
}

} // namespace ContentServerMcad

// Unlike Id, this makes no exception for colons: "A&B: 1" becomes "A%26B%3A%201". Text outside
// ASCII is encoded byte by byte from its UTF-8 form, so "ü" becomes "%C3%BC".
QString cContentServer::EncodeQueryValue(const QString& text)
{
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

void cContentServer::AddPngPart(QHttpMultiPart* multipart, const QImage& image, const QString& disposition)
{
  if (!multipart || image.isNull())
    return;
  // The picture is encoded into memory first, so that a failed or empty encoding is noticed before
  // a part exists and the form never gets an empty picture.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG") || png.isEmpty())
    return;
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
  part.setBody(png);
  multipart->append(part);
}

// Both a missing preview and a null form end the call quietly: the pictures are an extra, and a
// transfer goes on without them.
void cContentServer::AddBoardPreviewImages(QHttpMultiPart* multipart, bool silkscreen)
{
  cManufacturingFlyOut* preview = ContentServerMcad::FirstBoardPreview();
  if (!preview || !multipart)
    return;
  QPixmap top, bottom;
  preview->GetBoardImages(top, bottom);
  ContentServerMcad::AppendPicture(multipart, QStringLiteral("topImage.png"), top);
  ContentServerMcad::AppendPicture(multipart, QStringLiteral("bottomImage.png"), bottom);
  if (!silkscreen)
    return;
  // The same two pixmaps are used again, so the board pictures must already have been appended,
  // and thereby encoded, before this call fills in the silkscreen ones.
  preview->GetSilkscreenImages(top, bottom);
  ContentServerMcad::AppendPicture(multipart, QStringLiteral("topSilkscreenImage.png"), top);
  ContentServerMcad::AppendPicture(multipart, QStringLiteral("bottomSilkscreenImage.png"), bottom);
}

QNetworkReply* cContentServer::CreatePCBFromKelvo(const QString& folderUrn, const QString& designName,
                                                  const QString& featureGuid, const QString& changeGuid,
                                                  const QByteArray& document, const QString& description)
{
  using namespace ContentServerMcad;
  // Identifiers go through Id and typed texts through EncodeQueryValue, so a design name such as
  // "R&D" arrives as one value, "R%26D", and starts no new query item.
  const QString url = GetZuntAddress() + QStringLiteral("/API/Halcyn/CreatePCBFromKelvo?folderUrn=") + Id(folderUrn) +
                      QStringLiteral("&pcbGuid=") + Id(featureGuid) + QStringLiteral("&changeGuid=") +
                      Id(changeGuid) + QStringLiteral("&lineageTitle=") + EncodeQueryValue(designName) +
                      QStringLiteral("&versionDescription=") + EncodeQueryValue(description);
  // The null content type matters: the network layer then writes the multipart header itself with
  // the boundary that separates the parts. With silkscreen on, the form has up to five parts, the
  // document and four pictures.
  return PostMultipart(url, DocumentForm(QStringLiteral("Kelvo.pcbxml"), document, true), QString());
}

QNetworkReply* cContentServer::UpdatePCBFromKelvo(const QString& designFileUrn, const QString& featureGuid,
                                                  const QString& changeGuid, const QByteArray& document,
                                                  const QString& description, bool pcb3d)
{
  using namespace ContentServerMcad;
  const QString url = GetZuntAddress() + QStringLiteral("/API/Halcyn/UpdatePCBFromKelvo?qx7Urn=") +
                      Id(designFileUrn) + QStringLiteral("&pcbGuid=") + Id(featureGuid) +
                      QStringLiteral("&changeGuid=") + Id(changeGuid) + QStringLiteral("&versionDescription=") +
                      EncodeQueryValue(description);
  // The flag pcb3d decides two things together, the name of the document part and whether
  // silkscreen pictures go along. True gives up to five parts under Kelvo.pcbxml, false up to
  // three under Kelvo.brd. The caller must pass document bytes that match the flag, as nothing
  // here looks at their content.
  const QString fileName = pcb3d ? QStringLiteral("Kelvo.pcbxml") : QStringLiteral("Kelvo.brd");
  return PutMultipart(url, DocumentForm(fileName, document, pcb3d), QString());
}

// Sends a single request per call; asking again until the job has ended is the caller's work.
QNetworkReply* cContentServer::GetTranslationJobStatus(const QString& jobId)
{
  return Get(GetZuntAddress() + QStringLiteral("/API/Halcyn/TranslationJobStatus?jobId=") +
             ContentServerMcad::Id(jobId));
}

QNetworkReply* cContentServer::CancelTranslationJob(const QString& jobId)
{
  return Delete(GetZuntAddress() + QStringLiteral("/API/Halcyn/CancelTranslationJob?jobId=") +
                ContentServerMcad::Id(jobId));
}

QNetworkReply* cContentServer::CreateKelvoFromPCB(const QString& designFileUrn, const QString& featureGuid)
{
  using namespace ContentServerMcad;
  return Get(GetZuntAddress() + QStringLiteral("/API/Halcyn/CreateKelvoFromPCB?qx7Urn=") + Id(designFileUrn) +
             QStringLiteral("&pcbGuid=") + Id(featureGuid));
}

QNetworkReply* cContentServer::Generate3dDesign(const QByteArray& boardText)
{
  // Built by hand instead of through DocumentForm, which would add pictures: this form has the
  // board file as its only part and does not depend on an open editor window.
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  multipart->append(ContentServerMcad::FilePart(QStringLiteral("Kelvo.brd"), QStringLiteral("application/xml"), boardText));
  return PostMultipart(GetZuntAddress() + QStringLiteral("/API/Halcyn/Generate3dDesign?format=step"), multipart,
                       QString());
}

QNetworkReply* cContentServer::PollGenerationStatus(const QString& jobId)
{
  return Get(GetZuntAddress() + QStringLiteral("/API/Halcyn/PollGenerationStatus?jobId=") +
             ContentServerMcad::Id(jobId));
}

QNetworkReply* cContentServer::PublishToHalcynTeam(const QString& folderUrn, QHttpMultiPart* multipart,
                                                   const QString& description)
{
  using namespace ContentServerMcad;
  // The folder URN is the cloud's and keeps its colons; it is still encoded as a cloud
  // piece, so that it can never add a query item of its own.
  const QString url = GetZuntAddress() + QStringLiteral("/API/Halcyn/PublishToHalcynTeam?folderUrn=") +
                      Id(folderUrn) + QStringLiteral("&versionDescription=") + EncodeQueryValue(description);
  // The pictures have to be in the form before it is posted, and they come after the design files
  // that the caller put there. False leaves the silkscreen out, so at most two parts are added.
  AddBoardPreviewImages(multipart, false);
  return PostMultipart(url, multipart, QString());
}

QNetworkReply* cContentServer::CancelPublishJob(const QString& jobId)
{
  return Delete(GetZuntAddress() + QStringLiteral("/API/Halcyn/CancelPublishJob?jobId=") + ContentServerMcad::Id(jobId));
}

QNetworkReply* cContentServer::GetPublishJobStatus(const QString& jobId)
{
  return Get(GetZuntAddress() + QStringLiteral("/API/Halcyn/PublishJobStatus?jobId=") + ContentServerMcad::Id(jobId));
}

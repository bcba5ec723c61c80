/*
 * Shows a page of the online circuit service in a web view and turns what its scripts report into
 * the result of a dialog. The page calls slots of the bridge, the bridge emits the widget's
 * signals, and the dialog stores the reported value and accepts itself. Saving runs the other way:
 * OK makes the bridge emit its save signal, and the dialog ends when the page answers with an
 * asset. The session cookie is written before the page's view is created and again when the user
 * session changes.
 */
#include "library/packageweb.h"

#include "kelvoassert.h"
#include "kelvorc.h"
#include "urns.h"
#include "webapi/assetrecords.h"
#include "webapi/libraryservice.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QJsonValue>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace PackageWebPage {

// The session cookies the online circuit service's pages read: the beta back ends keep
// a cookie of their own, so that a beta session never stands for a production one.
const char* const SessionCookie = "ondrelix_session";
const char* const BetaSessionCookie = "ondrelix_session_beta";

// This name is agreed with the page's scripts; renaming it here alone would cut the page off from
// the bridge.
const char* const BridgeName = "QtAssetAdder";
const char* const ProfileName = "PackageEditor";

} // namespace PackageWebPage

// ---- the bridge ----

cOndrelixAPIInterface::cOndrelixAPIInterface(QObject* parent, cOndrelixWidget* widget) : QObject(parent), widget(widget)
{
}

void cOndrelixAPIInterface::AddAsset(const QJsonObject& Msg)
{
  // The page sends the id as a number from some of its parts and as a text from others.
  const QString id = JsonIdToText(Msg.value(QStringLiteral("assetId")));
  const QString type = Msg.value(QStringLiteral("assetType")).toString();
  const QJsonValue version = Msg.value(QStringLiteral("version"));
  // A version that is missing or not a number becomes 0. In the dialogs this signal leads to
  // slotAssetSelected(), which ends them.
  emit widget->AssetSelected(BuildUrn(type, id, version.isDouble() ? version.toInt() : 0));
}

void cOndrelixAPIInterface::OpenUrlInBrowser(const QJsonObject& Msg)
{
  // A relative text is resolved against the page being shown: on a page /a/b the text c becomes
  // /a/c.
  const QUrl target = widget->OpenUrl(Msg.value(QStringLiteral("url")).toString());
  if (target.isValid() && !target.isEmpty())
    QDesktopServices::openUrl(target);
}

void cOndrelixAPIInterface::EnableSave(bool Value)
{
  emit widget->EnableSave(Value);
}

void cOndrelixAPIInterface::OpenPackageFromWeb(const QString& id, const QString& windowTitle)
{
  emit widget->OpenPackageFromWeb(id, windowTitle);
}

void cOndrelixAPIInterface::ReplaceWithPackage(const QString& id)
{
  emit widget->ReplaceWithPackage(id);
}

// ---- the widget ----

QByteArray cOndrelixWidget::SessionCookieName()
{
  // Two environments use the beta cookie; any other value, an empty one included, gets the
  // production name.
  const QString environment = GetDevEnvironment();
  const bool beta = environment == QLatin1String("BETA") || environment == QLatin1String("BETA_WITH_LOCAL_EDITORS");
  return beta ? PackageWebPage::BetaSessionCookie : PackageWebPage::SessionCookie;
}

cOndrelixWidget::cOndrelixWidget(const QUrl& url, QWidget* parent)
    : QWidget(parent), bridge(new cOndrelixAPIInterface(this, this)), address(url)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Where the web engine cannot run the page's address is shown.
  if (!CanShowWebPages()) {
    // The address becomes part of HTML text, so characters such as & are escaped first.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toString().toHtmlEscaped()), this);
    link->setOpenExternalLinks(true);
    link->setWordWrap(true);
    layout->addWidget(link);
    // The view stays null on this path. The bridge exists all the same, so OnOk() can still emit,
    // with no page to hear it.
    return;
  }
  cWebAPIEngine* engine = cWebAPI::Instance().GetEngine();
  QWebEngineProfile* profile = engine->GetPackageEditorProfile();
  // The cookie carries the user's session token: it goes out only over https when the
  // service is reached that way. The service's page reads it, so it is not HTTP-only.
  const QUrl service(GetLibraryServiceUrl());
  const QString domain = CookieDomainForHost(service.host());
  const bool secure = service.scheme() == QLatin1String("https");
  // Profile, domain and scheme are captured by value because the lambda outlives the constructor.
  // Cookie name and token are fetched anew at each call, so a change of session writes the current
  // token.
  const auto writeCookie = [profile, domain, secure] {
    profile->cookieStore()->setCookie(MakeSessionCookie(SessionCookieName(), GetSessionToken(), domain, secure));
  };
  // This comes before the view is created, so that the page's first load can already find the
  // cookie.
  writeCookie();
  // A sign-in or sign-out while the page is open reaches its cookie too.
  connect(&cUserSession::Instance(), &cUserSession::Changed, this, writeCookie);
  const QString userAgent = QWebEngineProfile::defaultProfile()->httpUserAgent();
  view = engine->CreateView(url, bridge, QLatin1String(PackageWebPage::BridgeName), profile, domain, userAgent);
  view->setParent(this);
  layout->addWidget(view, 1);
}

QUrl cOndrelixWidget::OpenUrl(const QString& text) const
{
  // The user may have moved on from the address the widget was opened with, so the view's current
  // one is the base. The opening address serves where there is no view.
  const QUrl base = view ? view->url() : address;
  return base.resolved(QUrl(text));
}

void cOndrelixWidget::OnOk(const QString& Description)
{
  emit bridge->SaveAsset(Description);
}

// ---- the dialogs ----

cMenuPackageWeb::cMenuPackageWeb(QWidget* parent, const QString& title, const QUrl& address, int flags)
    : cDialog(parent, title, flags), webWidget(new cOndrelixWidget(address, this)), address(address)
{
  // The web widget was made from the constructor's parameter; the member of the same name is
  // initialised after it.
  GetContentLayout()->addWidget(webWidget, 1);
  connect(webWidget, &cOndrelixWidget::EnableSave, this, &cMenuPackageWeb::slotEnableSave);
  connect(webWidget, &cOndrelixWidget::AssetSelected, this, &cMenuPackageWeb::slotAssetSelected);
  connect(webWidget, &cOndrelixWidget::ReplaceWithPackage, this, &cMenuPackageWeb::slotReplaceWithPackage);
  connect(webWidget, &cOndrelixWidget::OpenPackageFromWeb, this, &cMenuPackageWeb::slotOpenPackageFromWeb);
  SetDialogName(QStringLiteral("PackageWeb"), QSize(1028, 720));
}

void cMenuPackageWeb::Ok()
{
  // cDialog::Ok() is not called, since it would end the dialog before the page has reported what
  // it saved.
  webWidget->OnOk(QString());
}

void cMenuPackageWeb::slotEnableSave(bool enable)
{
  // With flags that give no OK button the page's report has no effect.
  if (QPushButton* ok = GetOkButton())
    ok->setEnabled(enable);
}

void cMenuPackageWeb::slotAssetSelected(const QString& Urn)
{
  selectedAsset = Urn;
  // This is accept() and not Ok(), which would ask the page to save again.
  accept();
}

void cMenuPackageWeb::slotReplaceWithPackage(const QString& Id)
{
  replacementPackageId = Id;
  accept();
}

void cMenuPackageWeb::slotOpenPackageFromWeb(const QString& Id, const QString& WindowTitle)
{
  // Both values are stored before accept(), so that the caller finds them once the dialog has
  // ended.
  openedPackageId = Id;
  openedPackageTitle = WindowTitle;
  accept();
}

QString cMenuPackageWebWithDescription::DescriptionSettingKey()
{
  return QStringLiteral("Option.ProvidePackageVersionDescriptions");
}

cMenuPackageWebWithDescription::cMenuPackageWebWithDescription(QWidget* parent, const QString& title,
                                                               const QUrl& address)
    : cMenuPackageWeb(parent, title, address, 0),
      descriptionBox(new QCheckBox(TR("Provide version description when saving package."), this))
{
  // OK stays off until the page reports through EnableSave that it can save.
  if (QPushButton* ok = GetOkButton())
    ok->setEnabled(false);
  // A missing setting counts as 1, the same default as in Ok(). The box is set before its signal
  // is connected, so opening the dialog does not write the settings.
  descriptionBox->setChecked(KelvoRc.GetInt(DescriptionSettingKey(), 1) != 0);
  GetContentLayout()->addWidget(descriptionBox);
  connect(descriptionBox, &QCheckBox::stateChanged, this,
          &cMenuPackageWebWithDescription::ProvideVersionDescriptionChecked);
}

void cMenuPackageWebWithDescription::ProvideVersionDescriptionChecked(int state)
{
  KelvoRc.Set(DescriptionSettingKey(), state == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
  KelvoRc.Save();
}

void cMenuPackageWebWithDescription::Ok()
{
  // This text is sent as it stands when no description is asked for, and is the starting text of
  // the question otherwise.
  QString description = QStringLiteral("Created in Kelvo");
  if (KelvoRc.GetInt(DescriptionSettingKey(), 1) != 0) {
    cTextDialog ask(this, QStringLiteral("Version Description"), QStringLiteral("Version Description (Optional)"),
                    description);
    // Cancelling the question cancels the save too: the page is told nothing and the dialog stays
    // open.
    if (!ask.Execute(QPoint(-1, -1)))
      return;
    description = ask.GetText();
  }
  webWidget->OnOk(description);
}

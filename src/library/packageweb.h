// The online circuit service's package generator inside the program: the web widget
// that shows its page with the page's script bridge, and the dialogs that host it and
// keep what the page reported for their callers.
#pragma once

#include "dialogs/u_dialog.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>

class QCheckBox;
class QWebEngineView;
class cOndrelixWidget;

// The object the page's scripts see as "QtAssetAdder": the page reports through its
// slots, and is told to save through its signal.
class cOndrelixAPIInterface : public QObject
{
  Q_OBJECT
public:
  cOndrelixAPIInterface(QObject* parent, cOndrelixWidget* widget);

signals:
  // Tells the page to save the current asset, with the version description (null for
  // none).
  void SaveAsset(const QString& Description = QString());

public slots:
  // {"assetId": number or text, "assetType": text, "version": number}: the asset saved
  // or chosen on the page.
  void AddAsset(const QJsonObject& Msg);
  // {"url": address}, absolute or relative to the page; opened in the system's browser.
  void OpenUrlInBrowser(const QJsonObject& Msg);
  void EnableSave(bool Value);
  void OpenPackageFromWeb(const QString& id, const QString& windowTitle);
  void ReplaceWithPackage(const QString& id);

private:
  cOndrelixWidget* widget;
};

class cOndrelixWidget : public QWidget
{
  Q_OBJECT
public:
  // The widget showing the page at the address, signed in with the user's session.
  cOndrelixWidget(const QUrl& url, QWidget* parent);

  cOndrelixAPIInterface* GetBridge() const { return bridge; }
  // Null where the web engine cannot run (no window system): the page's address is
  // shown as a link then.
  QWebEngineView* GetView() const { return view; }
  // The address resolved against the page's current one.
  QUrl OpenUrl(const QString& address) const;

  // The name of the session cookie the service's pages read, by back-end environment.
  static QByteArray SessionCookieName();

signals:
  void EnableSave(bool Value);
  void AssetSelected(const QString& Urn);
  void OpenPackageFromWeb(const QString& id, const QString& windowTitle);
  void ReplaceWithPackage(const QString& id);

public slots:
  // Asks the page to save, with the version description.
  void OnOk(const QString& Description = QString());

private:
  cOndrelixAPIInterface* bridge;
  QWebEngineView* view = nullptr;
  QUrl address;
};

class cMenuPackageWeb : public cDialog
{
  Q_OBJECT
public:
  // flags: the cDialog construction flags: 0 gives OK and Cancel, 4 Cancel only, 6 no
  // buttons (the page itself ends the dialog).
  cMenuPackageWeb(QWidget* parent, const QString& title, const QUrl& address, int flags);
  const QUrl& GetAddress() const { return address; }
  cOndrelixWidget* GetWebWidget() const { return webWidget; }

  // What the page reported; empty while it reported nothing of the kind.
  QString GetSelectedAsset() const { return selectedAsset; }
  QString GetReplacementPackageId() const { return replacementPackageId; }
  QString GetOpenedPackageId() const { return openedPackageId; }
  QString GetOpenedPackageTitle() const { return openedPackageTitle; }

public slots:
  // OK asks the page to save; the dialog stays open until the page reports the result.
  void Ok() override;
  void slotEnableSave(bool enable);
  // Each of these three ends the dialog as accepted.
  void slotAssetSelected(const QString& Urn);
  void slotReplaceWithPackage(const QString& Id);
  void slotOpenPackageFromWeb(const QString& Id, const QString& WindowTitle);

protected:
  cOndrelixWidget* webWidget;

private:
  QString selectedAsset;
  QString replacementPackageId;
  QString openedPackageId;
  QString openedPackageTitle;
  QUrl address;
};

// The dialog for saving an edited package: OK waits until the page allows saving, and
// may ask for a version description that goes to the page with the save request.
class cMenuPackageWebWithDescription : public cMenuPackageWeb
{
  Q_OBJECT
public:
  cMenuPackageWebWithDescription(QWidget* parent, const QString& title, const QUrl& address);
  QCheckBox* GetDescriptionBox() const { return descriptionBox; }

  // "Option.ProvidePackageVersionDescriptions": whether OK asks for a description.
  static QString DescriptionSettingKey();

public slots:
  void Ok() override;
  // Stored in the settings at once, whatever happens to the dialog afterwards.
  void ProvideVersionDescriptionChecked(int state);

private:
  QCheckBox* descriptionBox;
};

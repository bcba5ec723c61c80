// The two windows between the user and the maker's online services: the sign-in window
// with the service's sign-in page, and the prompt that features needing the services
// run before they start.
#pragma once

#include "dialogs/u_dialog.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>

class QCloseEvent;
class QLabel;
class QObject;
class QWebEngineView;
class QWidget;
class cWebAPI;
class cWebAPIInterface;

class cLoginWindow : public QMainWindow {
  Q_OBJECT
public:
  // The one sign-in window, made on first use without a parent (it then deletes itself
  // when closed); the same window until it closes.
  static cLoginWindow* Instance();
  static bool Exists();

  explicit cLoginWindow(QWidget* parent = nullptr);
  ~cLoginWindow() override;

  QWebEngineView* GetView() const { return view; }
  cWebAPIInterface* GetPageApi() const { return pageApi; }

  // The user agent the sign-in page is loaded with: KELVO_SIGNIN_USERAGENT, else the
  // setting "Option.SignInUserAgent"; without either an empty text (the web engine's
  // own) when "Option.SignInDefaultUserAgent" or KELVO_SIGNIN_DEFAULTUSERAGENT is
  // non-zero, else a null text (the program's).
  static QString ChooseUserAgent();

public slots:
  // Shows, raises and activates the window.
  void show();

signals:
  void Closed();
  void loadFinished(bool ok);

protected slots:
  void closeLater(QObject* ignored);

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void Reload();
  void ChangeProxySettings();

  cWebAPI* api = nullptr;
  cWebAPIInterface* pageApi = nullptr;
  QWebEngineView* view = nullptr;
  bool closedSignalled = false;
};

// The guard of the features that need the online services: when the session is not
// online it says so and offers to go online, then waits for the connection check.
class cLoginMessageDialog : public cDialog {
  Q_OBJECT
public:
  explicit cLoginMessageDialog(QWidget* parent);

  // True at once, nothing shown, when the session is online; otherwise runs the
  // prompt: true when it went online, false when the user cancelled.
  bool Execute(const QPoint& position = QPoint(-1, -1)) override;

  QLabel* GetMessageLabel() const { return messageLabel; }

private slots:
  void DoLogin();
  void Logged();

private:
  cWebAPI* api = nullptr;
  QLabel* messageLabel = nullptr;
};

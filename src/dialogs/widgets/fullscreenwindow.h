// A window that lends a web page the whole screen: it borrows the page of a web view,
// covers the screen and hides the view's window, and gives everything back on Escape or
// when it is closed.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QWebEngineView;

class FullScreenWindow : public QWidget
{
  Q_OBJECT
public:
  explicit FullScreenWindow(QWebEngineView* sourceView, QWidget* parent = nullptr);

  // Runs once the page has been handed back.
  void SetOnClose(std::function<void()> callback) { m_onClose = std::move(callback); }

  // Whether the system takes a while to leave full screen, so that the window stays
  // a moment in normal size before it goes: product versions from 10.13 on; a text
  // that is no version counts as below.
  static bool NeedsDelayedClose(const QString& productVersion);
  // Tests choose the system's version; an empty text restores the real one.
  static void SetProductVersionForTests(const QString& version);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  bool m_closing = false;
  std::function<void()> m_onClose;
  QWebEngineView* m_view;
  QPointer<QWebEngineView> m_source;
  QRect m_savedGeometry;
};

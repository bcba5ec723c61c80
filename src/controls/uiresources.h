// Style sheets and fonts of the user interface.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QApplication;
class QFont;
class QWidget;

class cUiResourcesTools : public QObject {
  Q_OBJECT
public:
  // The one object, created on first use and kept for the whole run.
  static cUiResourcesTools& Instance();

  // The sheets of the bundle, read anew on every call: up to the first zero byte, as
  // Latin-1; empty when the file cannot be read.
  static QString GetMasterStyleSheet();
  static QString GetWindowsStyleSheet();
  static QString GetHighDpiStyleSheet();
  static QString GetHtmlStyleSheet();
  // The same reading for any file.
  static QString ReadStyleSheetFile(const QString& path);

  // The font of the CAM previews and of the captions and labels drawn with them: the
  // bundled face when it can be registered, else Arial. Made on first use and kept;
  // callers copy it before they size it.
  const QFont* GetCamFont();

private:
  cUiResourcesTools();
  ~cUiResourcesTools() override;

  std::unique_ptr<QFont> camFont;
};

// The application sheet (master and Windows overrides) on the application object.
void ApplyApplicationStyleSheet(QApplication* application);
// The same two parts on one window; the high-DPI variant adds the high-DPI overrides,
// which come last and win.
void ApplyWindowStyleSheet(QWidget* window);
void ApplyHighDpiWindowStyleSheet(QWidget* window);
// The sheet a window takes on a screen of that device pixel ratio: the high-DPI one
// only above 1.0.
void ApplyStyleSheetForPixelRatio(QWidget* window, qreal ratio);

// Style sheets and fonts of the user interface.
#pragma once

#include <QString>

#include <memory>

class QApplication;
class QFont;

class cUiResourcesTools {
public:
  // The one object, created on first use.
  static cUiResourcesTools& Instance();

  // The program's HTML style sheet (":/qss/hig_html.css", up to its first NUL byte);
  // empty until the bundle holds one.
  static QString GetHtmlStyleSheet();
  // The two parts of the application style sheet: the common one and the one of this
  // platform. Empty until the bundle holds them.
  QString GetApplicationStyleSheet() const;
  QString GetPlatformStyleSheet() const;

  // The font of the CAM previews and of the captions and labels drawn with them: the
  // bundled face when it can be registered, else Arial. Made on first use and kept;
  // callers copy it before they size it.
  const QFont* GetCamFont();

private:
  cUiResourcesTools();
  ~cUiResourcesTools();

  std::unique_ptr<QFont> camFont;
};

// Sets the application style sheet to the two parts that the UI resources provide.
void ApplyApplicationStyleSheet(QApplication* application);

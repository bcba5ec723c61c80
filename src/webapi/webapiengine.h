// The maker of the program's embedded pages; for now the built-in about page.
#pragma once

#include <QString>

class QWidget;

class cWebAPIEngine {
public:
  // A read-only view of the built-in about page, titled "About KELVO"; owned by the
  // parent.
  QWidget* CreateAboutPage(QWidget* parent) const;
};

// The back end that the environment variable KELVODEVENVIRONMENT selects when it is
// one of the known names exactly; a null text (production) otherwise.
QString GetDevEnvironment();

// The About dialog of the main windows: the program's about page, nothing else.
#pragma once

#include "dialogs/u_dialog.h"

class QEvent;

class cAboutKelvoDialog : public cDialog {
  Q_OBJECT
public:
  explicit cAboutKelvoDialog(QWidget* parent);
  // Tells the usage statistics, then runs the dialog modally.
  bool Run();
  QWidget* GetPage() const { return page; }

protected:
  // Releasing Escape closes the dialog.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* page = nullptr;
};

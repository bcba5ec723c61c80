// The alert strip of the board and schematic editors, above the canvas: a short text
// that draws attention to a state of the design.
#pragma once

#include <QLabel>
#include <QString>

class cAlertDisplay : public QLabel {
  Q_OBJECT
public:
  explicit cAlertDisplay(QWidget* parent = nullptr);

  // The text is kept; the strip stays hidden until alerts are shown.
  void SetText(const QString& text);
};

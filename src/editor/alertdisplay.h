// The alert strip of the board and schematic editors, above the canvas: one short text on
// yellow and black hazard stripes that draws attention to a state of the design. A click
// hides it until a text is set again.
#pragma once

#include <QString>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;

class cAlertDisplay : public QWidget {
  Q_OBJECT
public:
  explicit cAlertDisplay(QWidget* parent = nullptr);

  // A text shows half a second later, so a warning that is cleared at once never flickers;
  // an empty text hides the strip on the next pass of the event loop.
  void SetText(const QString& text);
  const QString& GetText() const { return m_text; }

public slots:
  // Visible exactly while there is a text.
  void AdjustVisible();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QString m_text;
};

// The base of the program's popup windows: a frameless popup shown at a point and
// kept on the screen that holds it.
#pragma once

#include <QPoint>
#include <QWidget>

class cPopup : public QWidget {
  Q_OBJECT
public:
  explicit cPopup(QWidget* parent = nullptr);

signals:
  void Closed();

public slots:
  // Moves the popup to p and shows it, when it may show.
  void ShowAt(QPoint p);

protected:
  virtual bool MayShow() const { return true; }
  // Moves the popup back onto its screen where the frame sticks out.
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The frame moved back onto the screen that holds its position.
  QRect PlaceOnScreen() const;
};

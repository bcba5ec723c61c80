// The base of the program's popup windows: a frameless popup shown at a point and
// kept on the screen that holds it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class cPopup : public QWidget {
  Q_OBJECT
public:
  explicit cPopup(QWidget* parent = nullptr);

  // A derived popup refuses to be shown by answering false.
  virtual bool CanShow() { return true; }
  // Flips the popup to the other side of its anchor along each axis where its frame
  // leaves the screen rectangle: once per axis, by its own extent, never clamped.
  void KeepOnScreen(const QRect& screenRect);

signals:
  void Closed();

public slots:
  // Moves the popup to p and shows it, when it may show.
  void ShowAt(QPoint p);

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// Turns a burst of text inputs into one output once the input has been quiet for a
// while.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class InputDebouncer : public QObject {
  Q_OBJECT
public:
  InputDebouncer(int intervalMs, QObject* parent);

signals:
  void Output(const QString& s);

public slots:
  // The interval counts from the latest input.
  void Input(const QString& s);

private slots:
  // An empty pending text is not told.
  void EmitOutputAvailable();

private:
  QString pending;
  QTimer timer;
};

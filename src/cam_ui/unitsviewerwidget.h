// The field of one length of a CAM output (an offset, say) in the unit the output holds
// it: "12.5 mm" while it is not edited, the bare number while the user edits it. It
// converts nothing; the pane gives value and unit and reads the value back.
#pragma once

#include <QString>
#include <QWidget>

class QEvent;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QObject;

class UnitsViewerWidget : public QWidget {
  Q_OBJECT
public:
  explicit UnitsViewerWidget(QWidget* parent = nullptr);

  void SetLabelText(const QString& text);
  // Stored only; the field shows it with the next unit.
  void SetValue(double value);
  // Shown at once unless the user is editing the field.
  void SetUnit(const QString& unit);
  double GetValue() const { return value; }

  Q_INVOKABLE bool eventFilter(QObject* CurrentObject, QEvent* CurrentEvent) override;

signals:
  void onValueUpdated(double NewValue);

private slots:
  void on_leValueEditor_editingFinished();
  void on_leValueEditor_textEdited(QString Text);

private:
  void ShowValue();
  QString ValueText() const;

  QString unit;
  double value = 0;
  QHBoxLayout* hboxLayout = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QLabel* lblInfo = nullptr;
  QLineEdit* leValueEditor = nullptr;
};

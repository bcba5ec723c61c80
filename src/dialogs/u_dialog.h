// The base of the program's dialogs: a dialog with a content area that derived
// dialogs fill, an optional button box with OK and Cancel, and modal execution.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPushButton;
class QVBoxLayout;

class cDialog : public QDialog {
  Q_OBJECT
public:
  // Construction flags.
  enum : int {
    DialogModeless = 1,  // not modal, neither OK nor Cancel
    DialogNoCancel = 2,
    DialogNoOk = 4,
    DialogNoButtons = 8,  // neither OK nor Cancel
  };

  // A null parent means the active main window (or none). Without layout the dialog
  // lays out its own widgets and must not ask for buttons.
  cDialog(QWidget* parent, const QString& title, int flags = 0, bool withLayout = true);

  // Adds a button to the button box, which is created on the first request.
  QPushButton* AddButton(const QString& text, QDialogButtonBox::ButtonRole role);
  // Runs the dialog modally; (-1, -1) places it automatically. True when accepted. A
  // busy cursor gives way to the normal one while the dialog is open, and cancelling
  // a dialog that a running script opened cancels the script's commands.
  virtual bool Execute(const QPoint& position = QPoint(-1, -1));

  // The area derived dialogs fill; null without layout.
  QVBoxLayout* GetContentLayout() const { return contentLayout; }
  // Names the dialog for the settings in which its size and position are kept; the
  // default size holds until a size was remembered.
  void SetDialogName(const QString& name, const QSize& defaultSize);
  QString GetDialogName() const { return objectName(); }
  QPushButton* GetOkButton() const { return okButton; }
  QPushButton* GetCancelButton() const { return cancelButton; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }

public slots:
  // The OK button: accepts the dialog.
  virtual void Ok();

private:
  QDialogButtonBox* EnsureButtonBox();

  QVBoxLayout* outerLayout = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
  QString okCaption;
  QRect savedRect;
  bool sizeGiven = false;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
  int flags = 0;
  QVBoxLayout* contentLayout = nullptr;
};

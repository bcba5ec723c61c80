// The dialog that edits the description of a CAM job, one language at a time: the
// description maps language codes to HTML texts, and OK stores the typed text under the
// chosen language.
#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QString>

class QComboBox;
class QDialogButtonBox;
class QTextEdit;

class DescriptionEditor : public QDialog {
  Q_OBJECT
public:
  explicit DescriptionEditor(QWidget* parent = nullptr);

  // Shows the text under the code and chooses that language when it is one of the
  // dialog's; the other languages keep what the object holds.
  void SetDescription(const QString& language, const QJsonObject& descriptions);

signals:
  void NewDescription(QString SelectedLanguage, QJsonObject NewDescriptionJson);

private slots:
  void OnButtonBoxAccepted();
  void OncbLanguageCurrentIndexChanged(int index);

private:
  QString SelectedCode() const;

  QJsonObject descriptions;
  QTextEdit* teDescriptionInput = nullptr;
  QComboBox* cbLanguage = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
};

// The dialog that edits the description of a CAM job, one language at a time, with a
// live preview of the HTML above the input: the description maps language codes to
// HTML texts, and OK stores the typed text under the chosen language.
#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QString>

class QComboBox;
class QDialogButtonBox;
class cTextBrowser;
class QTextEdit;

class DescriptionEditor : public QDialog {
  Q_OBJECT
public:
  explicit DescriptionEditor(QWidget* parent = nullptr);

  // Shows the text under the code and chooses that language when it is one of the
  // dialog's; keys of other languages pass through untouched.
  void SetDescription(const QString& language, const QJsonObject& descriptions);

signals:
  void NewDescription(QString SelectedLanguage, QJsonObject NewDescriptionJson);

private slots:
  void OnButtonBoxAccepted();
  void OnDescriptionInputTextChanged();
  // Text typed for the language left and not confirmed is dropped.
  void OncbLanguageCurrentIndexChanged(QString Text);

private:
  QString SelectedCode() const;

  QJsonObject descriptions;
  cTextBrowser* tbDescriptionOutput = nullptr;
  QTextEdit* teDescriptionInput = nullptr;
  QComboBox* cbLanguage = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
};

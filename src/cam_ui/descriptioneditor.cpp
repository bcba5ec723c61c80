/*
 * Keeps a working copy of the description object and lets the widgets act on it through signals.
 * SetDescription fills the copy and the input; a change of the input text redraws the preview, and
 * a change of language loads the stored text of the new code. Typed text enters the copy only on
 * OK, which then sends the whole object out with NewDescription.
 */
#include "cam_ui/descriptioneditor.h"

#include "kelvoassert.h"
#include "u_ctrl/textbrowser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

DescriptionEditor::DescriptionEditor(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("DescriptionEditor"));
  resize(400, 300);
  setWindowTitle(Translate("DescriptionEditor", "Edit Description"));
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  tbDescriptionOutput = new cTextBrowser(this);
  tbDescriptionOutput->setObjectName(QStringLiteral("tbDescriptionOutput"));
  tbDescriptionOutput->setFocusPolicy(Qt::NoFocus);
  tbDescriptionOutput->setOpenExternalLinks(true);
  tbDescriptionOutput->setPlaceholderText(
      Translate("DescriptionEditor", "<Here you will see a preview of your description.>"));
  layout->addWidget(tbDescriptionOutput);
  teDescriptionInput = new QTextEdit(this);
  teDescriptionInput->setObjectName(QStringLiteral("teDescriptionInput"));
  // The user types the HTML source.
  teDescriptionInput->setAcceptRichText(false);
  teDescriptionInput->setPlaceholderText(Translate("DescriptionEditor", "<Enter your html description here.>"));
  layout->addWidget(teDescriptionInput);
  auto* row = new QHBoxLayout;
  row->setObjectName(QStringLiteral("hLayoutLanguageOKCancel"));
  cbLanguage = new QComboBox(this);
  cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
  // The codes are keys of the JSON object and are compared with case, so "en" would not find "EN";
  // the text is only the label to translate.
  const struct {
    const char* text;
    const char* code;
  } languages[] = {{"English", "EN"},
                   {"German", "DE"},
                   {"Hungarian", "HU"},
                   {"Russian", "RU"},
                   {"Spanish", "ES"},
                   {"Simplified Chinese", "ZH_CN"},
                   {"Traditional Chinese", "ZH_TW"}};
  for (const auto& language : languages)
    cbLanguage->addItem(Translate("DescriptionEditor", language.text), QLatin1String(language.code));
  row->addWidget(cbLanguage);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  row->addWidget(buttonBox);
  layout->addLayout(row);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(teDescriptionInput, &QTextEdit::textChanged, this, &DescriptionEditor::OnDescriptionInputTextChanged);
  // Slots run in the order of connection, so QDialog::accept has already hidden the dialog when
  // NewDescription goes out.
  connect(buttonBox, &QDialogButtonBox::accepted, this, &DescriptionEditor::OnButtonBoxAccepted);
  // Connected after the entries are added: the first addItem moves the index from -1 to 0 and
  // would otherwise call the slot during construction.
  connect(cbLanguage, qOverload<const QString&>(&QComboBox::currentIndexChanged), this,
          &DescriptionEditor::OncbLanguageCurrentIndexChanged);
}

void DescriptionEditor::SetDescription(const QString& language, const QJsonObject& given)
{
  descriptions = given;
  // Set here and not left to the language slot: when "EN" at index 0 is already current,
  // setCurrentIndex(0) signals nothing and the input would keep its former text.
  teDescriptionInput->setPlainText(descriptions.value(language).toString());
  const int index = cbLanguage->findData(language);
  if (index >= 0)
    cbLanguage->setCurrentIndex(index);
}

QString DescriptionEditor::SelectedCode() const
{
  return cbLanguage->currentData().toString();
}

void DescriptionEditor::OnDescriptionInputTextChanged()
{
  tbDescriptionOutput->setHtml(teDescriptionInput->toPlainText());
}

void DescriptionEditor::OncbLanguageCurrentIndexChanged(QString)
{
  // A code without an entry gives an empty string, which clears the input and, through
  // textChanged, the preview.
  teDescriptionInput->setPlainText(descriptions.value(SelectedCode()).toString());
}

void DescriptionEditor::OnButtonBoxAccepted()
{
  const QString code = SelectedCode();
  descriptions.insert(code, teDescriptionInput->toPlainText());
  emit NewDescription(code, descriptions);
}

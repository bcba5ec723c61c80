/*
 * Builds the Gerber group's settings form in code and moves values between its widgets and the
 * bound TWIGerberJobContainer. The constructor names the widgets, fills the lists and connects the
 * slots by those names. LoadFromJob resets the controls and then reads the group, while each slot
 * passes one changed value back to it. Both directions reach the group through Gerber(), whose
 * result is checked for null before use. The digit lists also feed the format preview, which is
 * rebuilt after a load and after each digit choice.
 */
#include "cam_ui/UI/jobheaderdetails.h"

#include "cam_ui/UI/treewidgetitem/container/twigerberjobcontainer.h"
#include "cam_ui/validator/camvalidatorfactory.h"
#include "kelvoassert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace JobHeaderPane {
// Serves both as the pane's object name and as the first argument of the Translate and
// HeadedToolTip calls.
constexpr const char* formName = "JobHeaderDetails";

using CamDetailPaneForm::Named;

QLabel* Label(QWidget* parent, const char* objectName, const char* text)
{
  return Named(new QLabel(Translate(formName, text), parent), objectName);
}

// The digits 1, 2, ... up to count.
QString Digits(int count)
{
  // Digits(3) gives "123"; a count of 0 skips the loop and gives an empty text. A count above 9
  // would append two characters per step, but the lists here end at 6.
  QString digits;
  for (int digit = 1; digit <= count; ++digit)
    digits += QString::number(digit);
  return digits;
}

// Reads the number stored with the entry, not its position: the first decimal entry has index 0
// but yields 4. A list without a selection yields 0.
int CurrentNumber(const QComboBox* box)
{
  return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}
}  // namespace JobHeaderPane

JobHeaderDetails::JobHeaderDetails(QWidget* parent) : CamGroupHeaderPane(parent, true)
{
  using namespace JobHeaderPane;
  setObjectName(QLatin1String(formName));
  resize(550, 460);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* outer = Named(new QVBoxLayout(this), "verticalLayout");
  outer->setContentsMargins(0, 0, 0, 0);

  auto* gbOptions = Named(new QGroupBox(Translate(formName, "Options"), this), "gbOptions");
  gbOptions->setFlat(true);
  auto* rows = Named(new QFormLayout(gbOptions), "formLayout");
  rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  cbOutputType = Named(new QComboBox(gbOptions), "cbOutputType");
  cbOutputType->setMinimumWidth(250);
  cbOutputType->setToolTip(CamDetailPaneForm::HeadedToolTip(
      formName, "Gerber output type",
      "Gerber X2 is both backward and forward compatible with Gerber RS-274X: X2 adds commands that "
      "RS-274X readers should ignore.<br/><br/>"
      "<b>Gerber X2</b> outputs the X2 commands:<br/>"
      "<tt>%TF.GenerationSoftware,Velmonte,Kelvo*%<br/>%TF.FileFunction,Copper,L1,Top*%<br/>"
      "%FSLAX26Y26*%</tt><br/><br/>"
      "<b>Gerber RS-274X</b> removes all X2 commands:<br/>"
      "<tt>G04 Kelvo Gerber output*<br/>%FSLAX26Y26*%</tt><br/><br/>"
      "<b>Gerber RS-274X with comments</b> wraps every X2 command in a G04 comment:<br/>"
      "<tt>G04 #@! TF.GenerationSoftware,Velmonte,Kelvo*<br/>G04 #@! TF.FileFunction,Copper,L1,Top*<br/>"
      "%FSLAX26Y26*%</tt>"));
  rows->addRow(Label(gbOptions, "lblOutputType", "Output type:"), cbOutputType);
  leFilePrefix = Named(new QLineEdit(gbOptions), "leFilePrefix");
  leFilePrefix->setMinimumWidth(150);
  leFilePrefix->setToolTip(CamDetailPaneForm::HeadedToolTip(
      formName, "File prefix",
      "This field can be used to specify a common prefix or directory structure for Gerber filenames.<br/>Use "
      "%PREFIX to reference this prefix in the Gerber filename.<br/><br/>This field is also used to prefix the "
      "Gerber job filename."));
  rows->addRow(Label(gbOptions, "lblFilePrefix", "Gerber prefix:"), leFilePrefix);
  cbJobFile = Named(new QCheckBox(gbOptions), "cbJobFile");
  cbJobFile->setToolTip(CamDetailPaneForm::HeadedToolTip(
      formName, "Export Gerber job file", "Generates a Gerber job file with additional manufacturing information."));
  rows->addRow(Label(gbOptions, "label", "Export Gerber Job file:"), cbJobFile);
  outer->addWidget(gbOptions);

  auto* gbFormatSpecifier =
      Named(new QGroupBox(Translate(formName, "Format Specifier"), this), "gbFormatSpecifier");
  gbFormatSpecifier->setFlat(true);
  auto* formatRow = new QHBoxLayout(gbFormatSpecifier);
  cbInteger = Named(new QComboBox(gbFormatSpecifier), "cbInteger");
  cbDecimal = Named(new QComboBox(gbFormatSpecifier), "cbDecimal");
  const QString formatTip = CamDetailPaneForm::HeadedToolTip(
      formName, "Format Specifier",
      "Specifies the number of output digits in the Gerber files.<br/>Integer: The maximum number of integer "
      "digits.<br/>Decimal: The maximum number of decimal digits.<br/><br/>Example: Integer 3 and Decimal 4 "
      "give %FSLAX34Y34*%<br/><br/>Note: Kelvo only supports leading zero omission, since trailing zero "
      "omission is deprecated in the Gerber format.");
  for (QComboBox* box : {cbInteger, cbDecimal}) {
    box->setMaximumWidth(50);
    box->setToolTip(formatTip);
  }
  // A combo box keeps no entries beyond its maximum count. The six entries added below fit; a
  // longer list would need this limit raised too.
  cbInteger->setMaxVisibleItems(7);
  cbInteger->setMaxCount(7);
  lblFormatPreview = Named(new QLabel(gbFormatSpecifier), "lblFormatPreview");
  formatRow->addWidget(Label(gbFormatSpecifier, "lblInteger", "Integer:"));
  formatRow->addWidget(cbInteger);
  formatRow->addWidget(Label(gbFormatSpecifier, "lblDecimal", "Decimal:"));
  formatRow->addWidget(cbDecimal);
  formatRow->addWidget(lblFormatPreview);
  formatRow->addStretch();
  outer->addWidget(gbFormatSpecifier);
  outer->addStretch();

  // Entry texts are the file formats' own names, not translated.
  cbOutputType->addItem(QStringLiteral("Gerber X2"), QStringLiteral("X2"));
  // The second argument is what SetVersion receives and what findData looks for on loading. The
  // visible text can change freely, but a changed value would no longer match groups that hold the
  // old one.
  cbOutputType->addItem(QStringLiteral("Gerber RS-274X"), QStringLiteral("RS274X"));
  cbOutputType->addItem(QStringLiteral("Gerber RS-274X with comments"), QStringLiteral("RS274X_X2COMMENTS"));
  for (int digits = 1; digits <= 6; ++digits)
    cbInteger->addItem(QString::number(digits), digits);
  for (int digits = 4; digits <= 6; ++digits)
    cbDecimal->addItem(QString::number(digits), digits);

  leFilePrefix->setValidator(CamValidatorFactory::Instance().CreatePrefixValidator(leFilePrefix, true, false, true));
  // Has to come after the widgets are created and named, because it searches the children by
  // object name and pairs them with the on_name_signal slots. Renaming a widget or slot alone
  // silently drops the connection.
  QMetaObject::connectSlotsByName(this);
}

// Null both when no job is bound and when the bound one is of another type, so callers need a
// single check.
TWIGerberJobContainer* JobHeaderDetails::Gerber() const
{
  return dynamic_cast<TWIGerberJobContainer*>(GetJob());
}

// The setters used on the lists and the check box don't emit activated or clicked, so the slots
// that write into the group stay quiet during a load.
void JobHeaderDetails::LoadFromJob()
{
  // Index 1 is plain RS-274X, which therefore shows when there is no group or its version matches
  // no entry.
  cbOutputType->setCurrentIndex(1);
  leFilePrefix->clear();
  cbDecimal->setCurrentIndex(-1);
  cbInteger->setCurrentIndex(-1);
  cbJobFile->setChecked(false);
  const TWIGerberJobContainer* group = Gerber();
  if (!group)
    return;
  leFilePrefix->setText(group->GetFilenamePrefix());
  // Searches by stored value: 5 decimal digits are found at index 1 of the decimal list. With 3
  // the search gives -1, the list stays unselected, and the preview has nothing after its point.
  const auto select = [](QComboBox* box, const QVariant& value) {
    const int index = box->findData(value);
    if (index >= 0)
      box->setCurrentIndex(index);
  };
  select(cbDecimal, group->GetDecimalDigits());
  select(cbInteger, group->GetIntegerDigits());
  select(cbOutputType, group->GetVersion());
  cbJobFile->setChecked(group->GetGenerateJobFile());
  // Needed here because selecting entries in code runs neither digit slot; it must follow both
  // selections to show the loaded pair.
  UpdateFormatPreview();
}

void JobHeaderDetails::UpdateFormatPreview()
{
  using JobHeaderPane::CurrentNumber;
  using JobHeaderPane::Digits;
  // Integer 3 and decimal 4 give "Example: 123.1234".
  lblFormatPreview->setText(Translate(JobHeaderPane::formName, "Example: %1")
                                .arg(Digits(CurrentNumber(cbInteger)) + QLatin1Char('.') +
                                     Digits(CurrentNumber(cbDecimal))));
}

// The unused text parameter makes the slot match the activated signal that carries a QString. The
// list has already switched when it is emitted, so currentData is the new choice.
void JobHeaderDetails::on_cbOutputType_activated(QString)
{
  if (TWIGerberJobContainer* group = Gerber())
    group->SetVersion(cbOutputType->currentData().toString());
}

void JobHeaderDetails::on_cbJobFile_clicked()
{
  // The box has already toggled when clicked arrives, so isChecked is the new state.
  if (TWIGerberJobContainer* group = Gerber())
    group->SetGenerateJobFile(cbJobFile->isChecked());
}

void JobHeaderDetails::on_cbInteger_activated(QString)
{
  if (TWIGerberJobContainer* group = Gerber())
    group->SetIntegerDigits(JobHeaderPane::CurrentNumber(cbInteger));
  // Runs without a group too, since the preview depends only on the two lists.
  UpdateFormatPreview();
}

void JobHeaderDetails::on_cbDecimal_activated(QString)
{
  if (TWIGerberJobContainer* group = Gerber())
    group->SetDecimalDigits(JobHeaderPane::CurrentNumber(cbDecimal));
  UpdateFormatPreview();
}

/*
 * Shows and edits the digit counts held under format_specifier in a drill group's JSON, next to
 * the file prefix and a warning row that starts hidden. Data flows from the group to the widgets
 * in LoadFromJob, and back from the two lists to the group in OnPrecisionChanged. Both paths end
 * in UpdateFormatPreview, which reads the lists and not the JSON, so it has to run after they are
 * set. The item data of the lists carries the digit counts and ties filling, loading and storing
 * together.
 */
#include "cam_ui/UI/drillheaderdetails.h"
#include "output/jsonloader.h"

#include "cam_ui/UI/treewidgetitem/container/jsonjobcontainer.h"
#include "cam_ui/validator/camvalidatorfactory.h"
#include "kelvoassert.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace DrillHeaderPane {
constexpr const char* formName = "DrillHeaderDetails";
// The three keys describe one nested object, such as {"format_specifier": {"integer": 3,
// "decimal": 3}}. LoadFromJob reads it and OnPrecisionChanged writes it, so a changed key loses
// the setting of jobs already stored.
const QString formatKey = QStringLiteral("format_specifier");
const QString integerKey = QStringLiteral("integer");
const QString decimalKey = QStringLiteral("decimal");

using CamDetailPaneForm::Named;

QString FormText(const char* text)
{
  return Translate(formName, text);
}

// Counts up from 1, so 4 gives "1234" and 0 gives an empty string. One character per digit holds
// up to 9; the lists stop at 5.
QString Digits(int count)
{
  QString digits;
  for (int digit = 1; digit <= count; ++digit)
    digits += QString::number(digit);
  return digits;
}

// The entry of the stored number, truncated; none for a missing or non-number value.
void SelectStored(QComboBox* box, const QJsonValue& format, const QString& key)
{
  // toObject gives an empty object for a value of another type, so the lookup is harmless before
  // the type check below.
  const QJsonValue value = format.toObject().value(key);
  if (!format.isObject() || !value.isDouble())
    return;
  // Searches the item data, not the text. A stored 3.7 becomes 3 and picks "3"; a stored 7 gives
  // -1, and the box keeps the entry its caller chose.
  const int index = box->findData(JsonNumberToInt(value));
  if (index >= 0)
    box->setCurrentIndex(index);
}
}  // namespace DrillHeaderPane

DrillHeaderDetails::DrillHeaderDetails(QWidget* parent) : CamGroupHeaderPane(parent, true)
{
  using namespace DrillHeaderPane;
  setObjectName(QLatin1String(formName));
  resize(550, 300);
  auto* outer = Named(new QVBoxLayout(this), "verticalLayout");

  auto* gbFormatSpecifier = Named(new QGroupBox(FormText("Format Specifier"), this), "gbFormatSpecifier");
  gbFormatSpecifier->setFlat(true);
  auto* formatRow = new QHBoxLayout(gbFormatSpecifier);
  cbInteger = Named(new QComboBox(gbFormatSpecifier), "cbInteger");
  cbDecimal = Named(new QComboBox(gbFormatSpecifier), "cbDecimal");
  const QString formatTip =
      FormText("<html><head/><body><p><b>Format Specifier</b></p><p>Specifies the number of output digits in the "
               "Excellon files.</p><p>Integer: The maximum number of integer digits.</p><p>Decimal: The maximum "
               "number of decimal digits.</p></body></html>");
  for (QComboBox* box : {cbInteger, cbDecimal}) {
    box->setMaximumWidth(50);
    box->setToolTip(formatTip);
  }
  lblFormatPreview = Named(new QLabel(gbFormatSpecifier), "lblFormatPreview");
  formatRow->addWidget(Named(new QLabel(FormText("Integer:"), gbFormatSpecifier), "lblInteger"));
  formatRow->addWidget(cbInteger);
  formatRow->addWidget(Named(new QLabel(FormText("Decimal:"), gbFormatSpecifier), "lblDecimal"));
  formatRow->addWidget(cbDecimal);
  formatRow->addWidget(lblFormatPreview);
  formatRow->addStretch();
  outer->addWidget(gbFormatSpecifier);

  auto* rows = Named(new QFormLayout, "formLayout");
  leFilePrefix = Named(new QLineEdit(this), "leFilePrefix");
  rows->addRow(Named(new QLabel(FormText("Drill prefix:"), this), "lblFilePrefix"), leFilePrefix);
  outer->addLayout(rows);

  // Icon and text share this container, so showing or hiding it switches the whole warning.
  widgetWarning = Named(new QWidget(this), "widgetWarning");
  auto* warningRow = new QHBoxLayout(widgetWarning);
  auto* icon = Named(new QLabel(widgetWarning), "label_2");
  icon->setFixedSize(20, 20);
  icon->setScaledContents(true);
  icon->setPixmap(QIcon(QStringLiteral(":/cam/icons/Warning.svg")).pixmap(20, 20));
  auto* text = Named(new QLabel(FormText("<html><head/><body><p>Drill configuration does not include board stackup "
                                         "specified in DRC Layers.<br/>Tip: Right click <span style=\" "
                                         "font-weight:600;\">Drill</span> and select <span style=\" "
                                         "font-weight:600;\">Generate Excellon outputs based on PCB "
                                         "stackup</span> to fix this issue.</p></body></html>"),
                                widgetWarning),
                     "label");
  text->setWordWrap(true);
  text->setMinimumWidth(470);
  warningRow->addWidget(icon);
  warningRow->addWidget(text, 1);
  outer->addWidget(widgetWarning);
  outer->addStretch();

  // The count goes in as item data too, for SelectStored to search and currentData to return. Both
  // lists begin at 2, which puts "3" at index 1; LoadFromJob counts on that position.
  for (int digits = 2; digits <= 4; ++digits)
    cbInteger->addItem(QString::number(digits), digits);
  for (int digits = 2; digits <= 5; ++digits)
    cbDecimal->addItem(QString::number(digits), digits);
  // Qt emits activated for a user's choice and not for setCurrentIndex, which keeps loading from
  // writing to the group.
  for (QComboBox* box : {cbInteger, cbDecimal})
    connect(box, qOverload<int>(&QComboBox::activated), this, &DrillHeaderDetails::OnPrecisionChanged);
  leFilePrefix->setValidator(CamValidatorFactory::Instance().CreatePrefixValidator(leFilePrefix, true, false, true));
  widgetWarning->hide();
  // Matches slots to children by object name, so it has to follow the creation and naming of the
  // widgets.
  QMetaObject::connectSlotsByName(this);
}

void DrillHeaderDetails::LoadFromJob()
{
  using namespace DrillHeaderPane;
  // The reset comes before the lookup because SelectStored leaves a box alone when it finds no
  // entry. Without it, the digits of the group shown earlier would remain.
  cbInteger->setCurrentIndex(1);
  cbDecimal->setCurrentIndex(1);
  if (const JsonJobContainer* group = GetJob()) {
    leFilePrefix->setText(group->GetFilenamePrefix());
    const QJsonValue format = group->GetJson().value(formatKey);
    SelectStored(cbDecimal, format, decimalKey);
    SelectStored(cbInteger, format, integerKey);
  }
  // The index changes above do not reach OnPrecisionChanged, so the preview has to be refreshed
  // here.
  UpdateFormatPreview();
}

void DrillHeaderDetails::OnPrecisionChanged()
{
  using namespace DrillHeaderPane;
  JsonJobContainer* group = GetJob();
  if (!group)
    return;
  QJsonObject json = group->GetJson();
  // Replaces the nested object as a whole, so both numbers are stored even when one list changed.
  // Picking 2 while Decimal shows 4 stores integer 2 and decimal 4. The group's other keys stay as
  // they were read.
  json.insert(formatKey,
              QJsonObject{{decimalKey, cbDecimal->currentData().toInt()}, {integerKey, cbInteger->currentData().toInt()}});
  group->SetJson(json);
  UpdateFormatPreview();
}

void DrillHeaderDetails::UpdateFormatPreview()
{
  using DrillHeaderPane::Digits;
  const int integer = cbInteger->currentData().toInt();
  const int decimal = cbDecimal->currentData().toInt();
  QString note;
  if (integer == 3 && decimal == 3)
    note = DrillHeaderPane::FormText("(metric default)");
  else if (integer == 2 && decimal == 4)
    note = DrillHeaderPane::FormText("(imperial default)");
  lblFormatPreview->setText(
      QStringLiteral("Example: %1 %2").arg(Digits(integer) + QLatin1Char('.') + Digits(decimal), note));
}

void DrillHeaderDetails::ShowStackupWarning(bool show)
{
  widgetWarning->setVisible(show);
}

bool DrillHeaderDetails::IsStackupWarningShown() const
{
  // Asks for the widget's own hidden flag. isVisible would also be false while the pane or a
  // parent is not on screen, even with the warning switched on.
  return !widgetWarning->isHidden();
}

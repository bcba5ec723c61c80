/*
 * Switches one line edit between a display text with unit and a bare number for editing. The
 * member value is the shared state: typing updates it, and both texts are made from it. An event
 * filter on the editor makes the switch when focus comes or goes and reports the value at the end.
 */
#include "cam_ui/unitsviewerwidget.h"

#include "kelvoassert.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>

UnitsViewerWidget::UnitsViewerWidget(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("UnitsViewerWidget"));
  hboxLayout = new QHBoxLayout(this);
  hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
  hboxLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout = new QHBoxLayout;
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  hboxLayout->addLayout(horizontalLayout);
  lblInfo = new QLabel(Translate("UnitsViewerWidget", "Value: "), this);
  lblInfo->setObjectName(QStringLiteral("lblInfo"));
  leValueEditor = new QLineEdit(QStringLiteral("0.0000000000"), this);
  leValueEditor->setObjectName(QStringLiteral("leValueEditor"));
  leValueEditor->setMaxLength(150);
  horizontalLayout->addWidget(lblInfo);
  horizontalLayout->addWidget(leValueEditor);
  QMetaObject::connectSlotsByName(this);

  // Stays blank until SetLabelText.
  lblInfo->clear();
  lblInfo->setBuddy(leValueEditor);
  leValueEditor->installEventFilter(this);
  // Limits what is typed; setText bypasses it, so the unit can follow the number.
  auto* validator = new QDoubleValidator(-4000, 4000, 6, leValueEditor);
  validator->setNotation(QDoubleValidator::StandardNotation);
  leValueEditor->setValidator(validator);
  ShowValue();
}

void UnitsViewerWidget::SetLabelText(const QString& text)
{
  lblInfo->setText(text);
}

void UnitsViewerWidget::SetValue(double newValue)
{
  value = newValue;
}

void UnitsViewerWidget::SetUnit(const QString& newUnit)
{
  unit = newUnit;
  // ShowValue would overwrite the text being typed and end the edit.
  if (!leValueEditor->hasFocus())
    ShowValue();
}

QString UnitsViewerWidget::ValueText() const
{
  // Six significant digits: 1234.5678 shows as 1234.57, while value keeps its precision until the
  // user types.
  return QString::number(value, 'g', 6);
}

void UnitsViewerWidget::ShowValue()
{
  leValueEditor->setText(QStringLiteral("%1 %2").arg(ValueText(), unit));
  leValueEditor->clearFocus();
}

bool UnitsViewerWidget::eventFilter(QObject* CurrentObject, QEvent* CurrentEvent)
{
  if (CurrentObject == leValueEditor) {
    switch (CurrentEvent->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
      leValueEditor->setText(ValueText());
      leValueEditor->setFocus();
      // Consumes the event; the editor does not see it.
      return true;
    case QEvent::FocusOut:
      ShowValue();
      emit onValueUpdated(value);
      // Unlike the cases above, lets the editor handle the event too.
      break;
    default:
      break;
    }
  }
  return QWidget::eventFilter(CurrentObject, CurrentEvent);
}

void UnitsViewerWidget::on_leValueEditor_editingFinished()
{
  ShowValue();
  emit onValueUpdated(value);
}

void UnitsViewerWidget::on_leValueEditor_textEdited(QString Text)
{
  // Runs only for typing, not for setText. Text that is no number, such as an empty field, gives
  // 0.
  value = Text.toDouble();
}

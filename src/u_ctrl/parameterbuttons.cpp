/*
 * Makes bar controls that show a field of the drawing settings and pass on the user's change. A
 * button writes the field itself in Set() and then emits ParameterChanged; the spin box emits its
 * text and leaves the field alone. Both have the creator's UpdateChildren signal run Update(),
 * which reads the field again, so the field decides what is shown. The controls keep a bare
 * pointer to it, so the field must outlive them.
 */
#include "u_ctrl/parameterbuttons.h"

#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"

#include <QButtonGroup>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

void ConnectUpdateChildren(QWidget* creator, QObject* control, const char* slot)
{
  // SIGNAL() connections are resolved by name at run time; for a creator without this signal
  // connect() would fail with a warning from Qt, so the signal is looked up first.
  if (creator && creator->metaObject()->indexOfSignal("UpdateChildren()") >= 0)
    QObject::connect(creator, SIGNAL(UpdateChildren()), control, slot);
}

namespace {

// The editor window of a parameter control: the parent of its creator, the bar.
cEditorWindow* CreatorWindow(QWidget* creator)
{
  return creator ? qobject_cast<cEditorWindow*>(creator->parentWidget()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Buttons

cParameterButton::cParameterButton(QWidget* creator, const QIcon& icon, int value, uint8_t size, void* field,
                                   int mask, const QString& label, const QString& statusTip)
  : field(field), mask(mask), value(value), size(size)
{
  setIcon(icon);
  setText(label);
  if (!label.isEmpty())
    setToolTip(label);
  setStatusTip(statusTip.isEmpty() ? label : statusTip);
  setCheckable(true);
  setChecked(IsSet());
  // The string form ends in a virtual call of Set(), so a click on a cParameterToggleButton
  // reaches its override although that class has no Q_OBJECT.
  connect(this, SIGNAL(clicked()), this, SLOT(Set()));
  ConnectUpdateChildren(creator, this, SLOT(Update()));
  if (cEditorWindow* window = CreatorWindow(creator))
    connect(this, &cParameterButton::ParameterChanged, window, &cEditorWindow::slotParameterChanged);
}

bool cParameterButton::ReadField(uint32_t& result) const
{
  result = 0;
  switch (size) {
  case 1:
    result = *static_cast<const uint8_t*>(field);
    return true;
  case 2:
    result = *static_cast<const uint16_t*>(field);
    return true;
  case 4:
    result = *static_cast<const uint32_t*>(field);
    return true;
  default:
    return false;
  }
}

bool cParameterButton::WriteField(uint32_t result)
{
  switch (size) {
  case 1:
    *static_cast<uint8_t*>(field) = uint8_t(result);
    return true;
  case 2:
    *static_cast<uint16_t*>(field) = uint16_t(result);
    return true;
  case 4:
    *static_cast<uint32_t*>(field) = result;
    return true;
  default:
    return false;
  }
}

bool cParameterButton::IsSet()
{
  uint32_t current = 0;
  if (!ReadField(current))
    ShowError(TR("Internal error (invalid parameter size: %1)").arg(size));
  return (current & uint32_t(mask)) == uint32_t(value);
}

void cParameterButton::Set()
{
  uint32_t current = 0;
  if (ReadField(current)) {
    const QButtonGroup* own = group();
    // Asks the field, since the check state has already flipped. With mask 0x0C and value 0x04, a
    // field of 0x07 counts as set and becomes 0x03; the other branch turns 0x03 into 0x07. Bits
    // outside the mask survive both.
    if (own && !own->exclusive() && IsSet())
      WriteField(current & ~uint32_t(value) & ~uint32_t(mask));
    else
      WriteField((current & ~uint32_t(mask)) | uint32_t(value));
  }
  emit ParameterChanged();
}

void cParameterButton::Update()
{
  // setChecked() does not emit clicked(), so showing the field does not run Set().
  setChecked(IsSet());
}

cParameterToggleButton::cParameterToggleButton(QWidget* creator, const QIcon& icon, uint8_t* field, int mask,
                                               const QString& label, const QString& statusTip)
  : cParameterButton(creator, icon, 1, 1, field, mask, label, statusTip)
{
  // The base constructor could not ask this class yet.
  setChecked(IsSet());
}

bool cParameterToggleButton::IsSet()
{
  return *static_cast<const uint8_t*>(GetField()) != 0;
}

void cParameterToggleButton::Set()
{
  uint8_t& flag = *static_cast<uint8_t*>(GetField());
  flag = flag == 0 ? 1 : 0;
  emit ParameterChanged();
}

// ---------------------------------------------------------------------------------
// Spin box

cParameterSpinBox::cParameterSpinBox(QWidget* creator, ePrimitiveAttributes code, int minimum, int maximum,
                                     int* field, const QString& toolTip)
  : field(field), code(code)
{
  // Must come before Update(): QSpinBox starts with the range 0 to 99 and setValue() clamps, so
  // 250 would show as 99.
  setRange(minimum, maximum);
  connect(this, &QSpinBox::editingFinished, this, qOverload<>(&cParameterSpinBox::slotParameterSet));
  if (cEditorWindow* window = CreatorWindow(creator))
    connect(this, &cParameterSpinBox::ParameterSet, window, &cEditorWindow::slotParameterSet);
  ConnectUpdateChildren(creator, this, SLOT(Update()));
  setToolTip(toolTip);
  setStatusTip(toolTip);
  Update();
}

void cParameterSpinBox::Update()
{
  setValue(*field);
}

void cParameterSpinBox::slotParameterSet()
{
  emit ParameterSet(code, text());
}

void cParameterSpinBox::slotParameterSet(const QString& Value)
{
  emit ParameterSet(code, Value);
}

// The parameter bar's buttons and spin box. A button stands for one value of a field
// of the drawing settings and is checked while the field holds it; a click writes the
// value into the field itself. The spin box hands its text to the editor window, which
// lets the drawing settings check and take it.
#pragma once

#include "settings.h"

#include <QIcon>
#include <QSpinBox>
#include <QString>
#include <QToolButton>

#include <cstdint>

class QWidget;

class cParameterButton : public QToolButton
{
  Q_OBJECT
public:
  // creator: the parameter bar; its UpdateChildren makes the button show the field
  // again, and the button's announcements go to the bar's editor window. field: the
  // value of 1, 2 or 4 bytes (size) inside the drawing settings; mask: the bits of
  // the field that belong to the choice, -1 all of them; value: the choice, already
  // at the mask's bits. An empty status tip takes the label.
  cParameterButton(QWidget* creator, const QIcon& icon, int value, uint8_t size, void* field, int mask,
                   const QString& label, const QString& statusTip);

  int GetValue() const { return value; }
  int GetMask() const { return mask; }
  uint8_t GetSize() const { return size; }
  void* GetField() const { return field; }

  // (field AND mask) equals the value. A field of another size than 1, 2 or 4 is
  // reported as an internal error each time and reads as 0.
  virtual bool IsSet();

signals:
  void ParameterChanged();

protected slots:
  // A click, after Qt toggled the check state: in a group that is not exclusive a set
  // button clears its bits, otherwise the value goes in under the mask. Announces the
  // change in every case, also when the field could not be written.
  virtual void Set();
  void Update();

protected:
  // The field as an unsigned number; false, with 0, for a field of another size.
  bool ReadField(uint32_t& result) const;
  // False, with the field untouched, for a field of another size.
  bool WriteField(uint32_t result);

private:
  void* field;
  int mask;
  int value;
  uint8_t size;
};

// A one-byte flag that each click inverts (any value other than 0 counts as on and
// becomes 0). It belongs to no button group.
class cParameterToggleButton : public cParameterButton
{
public:
  cParameterToggleButton(QWidget* creator, const QIcon& icon, uint8_t* field, int mask, const QString& label,
                         const QString& statusTip);

  bool IsSet() override;

protected:
  void Set() override;
};

class cParameterSpinBox : public QSpinBox
{
  Q_OBJECT
public:
  // field: the 32-bit value the box shows; the box never writes it. The tool tip is
  // also the status tip.
  cParameterSpinBox(QWidget* creator, ePrimitiveAttributes code, int minimum, int maximum, int* field,
                    const QString& toolTip);

  ePrimitiveAttributes GetCode() const { return code; }

signals:
  void ParameterSet(ePrimitiveAttributes code, const QString& text);

private slots:
  // Editing finished (Return, Enter or the focus leaving, also without an edit): the
  // code with the box's text.
  void slotParameterSet();
  void slotParameterSet(const QString& Value);

protected slots:
  virtual void Update();

private:
  int* field;
  ePrimitiveAttributes code;
};

// The creator's UpdateChildren to the control's slot, when the creator has that
// signal; the parameter controls of dialogs are made without one.
void ConnectUpdateChildren(QWidget* creator, QObject* control, const char* slot);

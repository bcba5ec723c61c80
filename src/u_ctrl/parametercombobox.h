// The drop-down boxes of the parameter bar. A box lists the values one parameter of
// the drawing settings (or the design rules) offers, shows the value in force and hands
// the user's choice to the editor window as the parameter's code with a text; the
// window lets the drawing settings check and take it. The picture-only boxes store
// their choice themselves and then send the code paIconParameter with an empty text.
#pragma once

#include "checks/dfvias.h"
#include "model/layerset.h"
#include "settings.h"

#include <QComboBox>
#include <QList>
#include <QString>

class QEvent;
class QObject;
class QStyledItemDelegate;
class QWidget;
class cDecorationItemDelegate;
class cDesignRules;
class cDrawWindow;

class cParameterComboBox : public QComboBox
{
  Q_OBJECT
public:
  // creator: the parameter bar; the box's texts go to the bar's editor window, and the
  // bar's UpdateChildren makes the box show the value in force. An empty status tip
  // takes the tool tip.
  cParameterComboBox(bool editable, QWidget* creator, ePrimitiveAttributes code, const QString& toolTip,
                     const QString& statusTip);

  ePrimitiveAttributes GetCode() const { return code; }

  // The box gets the keyboard focus: its text is remembered. It loses the focus with
  // another text: that text is sent. Never consumes an event.
  bool eventFilter(QObject* watched, QEvent* event) override;

signals:
  void ParameterSet(ePrimitiveAttributes code, const QString& text);

public slots:
  void slotParameterSet(const QString& Value);
  virtual void Update() = 0;

protected:
  // The box never becomes narrower than the widest list it has shown.
  void LockWidth();

private:
  ePrimitiveAttributes code;
  QString rememberedText;
  QStyledItemDelegate* plainDelegate;
};

// The layers of the drawing that exist and lie in the allowed set, as "n name" with a
// swatch of the layer's colour and fill.
class cParameterComboBox4Layers2 : public cParameterComboBox
{
  Q_OBJECT
public:
  cParameterComboBox4Layers2(QWidget* creator, cDrawWindow* window, const cLayerSet& allowed,
                             const QString& toolTip);

  const cLayerSet& GetAllowedLayers() const { return allowed; }

public slots:
  void Update() override;
  void Setup();

private:
  cLayerSet allowed;
  cDrawWindow* window;
};

class cParameterComboBox4NetClasses : public cParameterComboBox
{
  Q_OBJECT
public:
  cParameterComboBox4NetClasses(QWidget* creator, cDrawingSettings* settings, const cDesignRules* rules,
                                ePrimitiveAttributes code, const QString& toolTip);

public slots:
  void Update() override;

private:
  cDrawingSettings* settings;
  const cDesignRules* rules;
};

// Whole numbers from min to max; editable when the step is 1.
class cParameterComboBox4Numbers : public cParameterComboBox
{
  Q_OBJECT
public:
  // suffix: a Latin-1 unit put after each number with a blank, or null.
  cParameterComboBox4Numbers(QWidget* creator, cDrawingSettings* settings, ePrimitiveAttributes code, int min,
                             int max, int* value, const QString& toolTip, const QString& statusTip,
                             const char* suffix, int step);

public slots:
  // Selects the first entry whose leading number is the value in force; the list stays.
  void Update() override;

private:
  int* value;
};

// A list of lengths, editable.
class cParameterComboBox4Sizes : public cParameterComboBox
{
  Q_OBJECT
public:
  cParameterComboBox4Sizes(QWidget* creator, cDrawingSettings* settings, ePrimitiveAttributes code,
                           cParameterList* list, const QString& toolTip);

public slots:
  void Update() override;

private:
  cParameterList* list;
};

// A list of width x height pairs, editable.
class cParameterComboBox4Sizes2 : public cParameterComboBox
{
  Q_OBJECT
public:
  cParameterComboBox4Sizes2(QWidget* creator, cDrawingSettings* settings, ePrimitiveAttributes code,
                            cParameterPairList* list, const QString& toolTip);

public slots:
  void Update() override;

private:
  cParameterPairList* list;
};

// Keywords from a table closed by a null entry, filled once; the entry at the index
// is selected.
class cParameterComboBox4Strings : public cParameterComboBox
{
  Q_OBJECT
public:
  // maxCount: at most that many keywords, all with a negative count.
  cParameterComboBox4Strings(QWidget* creator, cDrawingSettings* settings, ePrimitiveAttributes code,
                             const char* const* texts, const int* index, const QString& toolTip,
                             int maxCount = -1);

public slots:
  // The keywords stay as they were chosen: a later change of the parameter is not
  // followed.
  void Update() override;
};

// The via spans the layer setup allows.
class cParameterComboBox4ViaLength : public cParameterComboBox
{
  Q_OBJECT
public:
  cParameterComboBox4ViaLength(QWidget* creator, cDrawingSettings* settings);

public slots:
  void Update() override;

private:
  cDrawingSettings* settings;
};

// Rotation angles, editable. All rotation boxes share one ascending list of angles,
// which starts with the right angles and grows by every other angle shown.
class cParameterComboBoxRotation : public cParameterComboBox
{
  Q_OBJECT
public:
  cParameterComboBoxRotation(QWidget* creator, cDrawingSettings* settings);

  static const QList<double>& GetSharedAngles();
  // An angle as the list shows it: up to six significant digits, no trailing zeros.
  static QString FormatAngle(double degrees);

public slots:
  void Update() override;

private:
  void Fill(bool lockWidth);

  cDrawingSettings* settings;
};

// Entries that are pictures only, drawn over the whole cell. A choice is stored by the
// subclass's slot before the base sends paIconParameter with the entry's empty text.
class cParameterComboBoxWithIcons : public cParameterComboBox
{
  Q_OBJECT
public:
  cParameterComboBoxWithIcons(QWidget* creator, cDrawingSettings* settings, const QString& toolTip);

public slots:
  void Update() override = 0;
  void Setup();

protected:
  virtual void AddIconItems() = 0;
  void AddIconItem(const char* key);

  cDecorationItemDelegate* decorationDelegate;
  cDrawingSettings* settings;
};

class cParameterComboBox4ViaPattern : public cParameterComboBoxWithIcons
{
  Q_OBJECT
public:
  cParameterComboBox4ViaPattern(QWidget* creator, cDrawingSettings* settings, const QString& toolTip);

public slots:
  void Update() override;
  void SetViaPattern(int Index);

protected:
  void AddIconItems() override;
};

class cParameterComboBox4ViaShapes : public cParameterComboBoxWithIcons
{
  Q_OBJECT
public:
  cParameterComboBox4ViaShapes(QWidget* creator, cDrawingSettings* settings, const QString& toolTip);

public slots:
  void Update() override;
  void SetViaShape(int Index);

protected:
  void AddIconItems() override;
};

class cParameterComboBox4WireBendShapes : public cParameterComboBoxWithIcons
{
  Q_OBJECT
public:
  // table: copied; a later change of the settings' table reaches only a new box.
  cParameterComboBox4WireBendShapes(QWidget* creator, cDrawingSettings* settings, const QString& toolTip,
                                    const cWireBendTable& table);

public slots:
  // Every entry that stands for the bend in force is selected in turn, so the last
  // one stays; without one the selection stays as it was.
  void Update() override;
  void SetWireBend(int Index);

protected:
  void AddIconItems() override;

private:
  cWireBendTable wireBendTable;
};

// ---------------------------------------------------------------------------------
// Fill routines, shared with the value boxes of dialogs. Each clears the box first. A
// given value decides the selected entry instead of the value in force.

// "n name" for every net class with a name.
void FillNetClassList(QComboBox* box, const cDrawingSettings& settings, const cDesignRules* rules,
                      const int* classNumber = nullptr);
// From min to max inclusive, counting up by the step; a step of 0 gives min and max
// only. Editable exactly when the step is 1.
void FillNumberRange(QComboBox* box, int min, int max, int current, const int* value, const char* suffix,
                     int step);
// The number, and with a suffix a blank and the suffix.
void AddNumberItem(QComboBox* box, int number, const char* suffix);
void FillSizeList(QComboBox* box, const cParameterList& list, const int* value = nullptr);
void FillSizePairList(QComboBox* box, const cParameterPairList& list, const int* pair = nullptr);
// The parameter bar's form: each length to the unit's shown decimals, the box sending
// the exact value of a chosen entry.
void FillShownSizeList(QComboBox* box, const cParameterList& list);
void FillShownSizePairList(QComboBox* box, const cParameterPairList& list);
// At most maxCount texts (all with a negative count); nothing selected without an index.
void FillStringList(QComboBox* box, const char* const* texts, const int* index, int maxCount = -1);
// The allowed via spans as "first-last". A given span the setup does not allow is
// added and selected with " (not in layer setup)"; a span in force that it does not
// allow leaves nothing selected.
void FillViaSpanList(QComboBox* box, const cDrawingSettings& settings, const cViaSpan* span = nullptr);

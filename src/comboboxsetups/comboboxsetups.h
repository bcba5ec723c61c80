// The value boxes of dialogs and of the property inspector: drop-down boxes bound to
// one variable of their creator (a layer, a net class, a number, a length, a width and
// height, the position of a keyword, a via span). They offer the values of the
// parameter bar's boxes through the same fill routines. Most store a choice at once
// and announce it with ValueChanged, so that the inspector can apply it; confirming the
// dialog asks each box to check and store what it shows, and a refusal keeps the
// dialog open.
#pragma once

#include "checks/dfvias.h"
#include "dialogs/u_dialog.h"
#include "model/layerset.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

class cDesignRules;
class cDrawWindow;
class cDrawingSettings;
class cParameterList;
class cParameterPairList;

// A box is disabled exactly when it is read-only.
class cComboBoxSetup : public QComboBox, public cDialogItem
{
  Q_OBJECT
public:
  explicit cComboBoxSetup(bool enabled, bool editable);

  void Accept(bool* ok, bool report) override {}
  void Refresh() override {}
  void SetReadOnly(bool readOnly) override { setEnabled(!readOnly); }
  bool IsReadOnly() const override { return !isEnabled(); }

signals:
  // A value the box accepted is in its variable.
  void ValueChanged();
  // A typed text was refused (and reported): the variable kept its value, and the box
  // shows it again. Nothing is to be applied.
  void ValueRefused();
};

// The layers of the drawing that exist and lie in the given set, as the number in three
// places and a blank, then the name, each with its swatch.
class cComboBox4Layers : public cComboBoxSetup
{
  Q_OBJECT
public:
  // layer: null shows the current layer and stores nothing.
  cComboBox4Layers(bool enabled, cDrawWindow* window, const cLayerSet& layers, uint8_t* layer);

  void Refresh() override;

public slots:
  void SetValue(const QString& Value);

private:
  uint8_t* layer;
};

class cComboBox4NetClasses : public cComboBoxSetup
{
  Q_OBJECT
public:
  cComboBox4NetClasses(bool enabled, cDrawingSettings* settings, const cDesignRules* rules, int* classNumber);

  void Refresh() override;

public slots:
  void SetValue(const QString& Value);

private:
  cDrawingSettings* settings;
  const cDesignRules* rules;
  int* classNumber;
};

class cComboBox4Numbers : public cComboBoxSetup
{
  Q_OBJECT
public:
  // From min to max by the step, editable when the step is 1; current is shown when no
  // variable is bound. suffix: a Latin-1 unit after a blank, or null.
  cComboBox4Numbers(bool enabled, int min, int max, int current, int* value, const char* suffix, int step);
  // The given numbers only, in their order; their lowest and highest are the range.
  cComboBox4Numbers(bool enabled, const QVector<int>& values, int current, int* value, const char* suffix);

  void Accept(bool* ok, bool report) override;
  void Refresh() override;

public slots:
  void SetValue(const QString& Value);

private:
  // The number of a typed text within the range; a refusal is reported.
  bool ReadNumber(const QString& text, int& number) const;

  int* value;
  int min;
  int max;
};

// Keywords given as texts; a choice stores its position. It never refreshes.
class cComboBox4QStrings : public cComboBoxSetup
{
  Q_OBJECT
public:
  cComboBox4QStrings(bool enabled, const QStringList& texts, int* index);

public slots:
  void SetValue(int Index);

private:
  int* index;
};

// A length list, editable; a length the list lacks is shown at its sorted place.
class cComboBox4Sizes : public cComboBoxSetup
{
  Q_OBJECT
public:
  cComboBox4Sizes(bool enabled, cParameterList* list, int* value);

  void Accept(bool* ok, bool report) override;
  void Refresh() override;

public slots:
  void SetValue();

private:
  cParameterList* list;
  int* value;
};

// A list of width x height pairs, editable; pair points to the width, then the height.
class cComboBox4Sizes2 : public cComboBoxSetup
{
  Q_OBJECT
public:
  cComboBox4Sizes2(bool enabled, cParameterPairList* list, int* pair);

  void Accept(bool* ok, bool report) override;
  void Refresh() override;

public slots:
  void SetValue();

private:
  cParameterPairList* list;
  int* pair;
};

// Keywords from a table closed by a null entry, at most maxCount of them (all with a
// negative count); a choice stores its position.
class cComboBox4Strings : public cComboBoxSetup
{
  Q_OBJECT
public:
  cComboBox4Strings(bool enabled, const char* const* texts, int* index, int maxCount);

  void Refresh() override;

public slots:
  void SetValue(int Index);

private:
  int* index;
};

// The via spans the layer setup allows; a bound span it does not allow is added last.
class cComboBox4ViaLength : public cComboBoxSetup
{
  Q_OBJECT
public:
  cComboBox4ViaLength(bool enabled, cDrawingSettings* settings, cViaSpan* span);

  void Accept(bool* ok, bool report) override;
  void Refresh() override;

public slots:
  void SetValue();

private:
  cDrawingSettings* settings;
  cViaSpan* span;
};

// Fill routines of the dialog boxes; the others are the parameter bar's. Each clears the
// box first; a given value decides the selected entry.
// The layers of the window's drawing that exist and lie in the set; the given layer, or
// else the current one, is selected.
void FillLayerList(QComboBox* box, cDrawWindow* window, const cLayerSet& layers, const uint8_t* layer = nullptr);
// One entry per number in the vector's order; the bound value, or else current, is
// selected.
void FillNumberList(QComboBox* box, const QVector<int>& values, int current, const int* value, const char* suffix);
// One entry per text; the entry at the bound position is selected.
void FillQStringList(QComboBox* box, const QStringList& texts, const int* index);

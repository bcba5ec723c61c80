// The dialog of the CLASS command: the "Classes" page moves signals or nets between the
// classes, the "Rules" page edits names, widths, drills and clearances of all classes in
// one grid, with the clearance matrix between classes, and marks the current class. Both
// pages work on the dialog's copies; the command applies them when the dialog is accepted.
#pragma once

#include "UI/NetClass/netclassmanager.h"
#include "dialogs/u_dialog.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class cDrawWindow;
class QButtonGroup;
class QGridLayout;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The name field of one class. Its check, run when the dialog's OK is pressed, refuses
// names that are numbers and the empty name of class 0 or of a class in use; only the
// first refusing field of the page reports.
class cNetClassNameEdit : public cStringEdit {
  Q_OBJECT
public:
  cNetClassNameEdit(const QSharedPointer<cNetClass>& netClass, bool inUse);

  void Accept(bool* ok, bool report) override;
  void Refresh() override;
  void StoreValue() override;
  int GetClassNumber() const;

signals:
  void Active(bool active, int classNumber);

public slots:
  void AdjustActive(const QString& text);

private:
  QSharedPointer<cNetClass> netClass;
  bool inUse;
  // The text the field had when its row was built.
  QString builtText;
  static int validating;
};

class cNetClassRulesWidget : public QWidget {
  Q_OBJECT
public:
  // used: whether a net or signal is in the class number; null: none is.
  cNetClassRulesWidget(tNetClassList& classes, int currentClass, std::function<bool(int)> used = nullptr,
                       QWidget* parent = nullptr);

  // The class number of the marked radio button; -1 when none is marked.
  int GetCurrentClass() const;
  bool IsMatrixShown() const { return matrixShown; }
  QPushButton* GetToggleButton() const { return toggleButton; }
  QRadioButton* GetRadioButton(int classNumber) const;
  cNetClassNameEdit* GetNameEdit(int classNumber) const;
  // Column 2 width, 3 drill, 4 own clearance; in the matrix the clearance of the class to
  // the other class. Null where the grid has no such field.
  cUnitEdit* GetLengthEdit(int classNumber, int column) const;
  cUnitEdit* GetMatrixEdit(int classNumber, int otherClassNumber) const;

  void BuildGrid();
  // Builds the grid again from the working classes, keeping whether the matrix shows.
  void Rebuild();
  void UpdateMatrixVisibility();

public slots:
  void EnableClass(bool enable, int classNumber);
  void ToggleExtended();

private:
  bool HasCrossClearances() const;
  cUnitEdit* AddLengthEdit(int row, int column, int classNumber, std::function<int()> get,
                           std::function<void(int)> set);

  tNetClassList& classes;
  std::function<bool(int)> used;
  int currentClass;
  QWidget* content = nullptr;
  QGridLayout* grid = nullptr;
  QButtonGroup* buttons = nullptr;
  QPushButton* toggleButton = nullptr;
  bool matrixShown = false;
  bool matrixDecided = false;
  // Every field of a class's row but the name, for enabling; the fields that reload.
  QHash<int, QList<QWidget*>> rowWidgets;
  QList<std::function<void()>> reloads;
  QHash<int, cNetClassNameEdit*> nameEdits;
  QHash<QPair<int, int>, cUnitEdit*> lengthEdits;
};

class cNetClassDialog : public cDialog {
  Q_OBJECT
public:
  // The working list starts as copies of the named classes of the drawing's rules.
  cNetClassDialog(cDrawWindow* drawWindow, QWidget* parent = nullptr);
  ~cNetClassDialog() override;

  // Unnamed classes are cleared; the marked class may not be one of them, and no two
  // named classes may share a name, whatever the case.
  bool AcceptItems(bool report) override;
  // The working list as the drawing's sixteen classes, and the marked class as the
  // current one, each as one undoable change.
  void Apply(oDrawing* drawing) const;

  tNetClassList& GetClasses() { return classes; }
  tPendingNetClasses& GetPending() { return pending; }
  QTabWidget* GetTabWidget() const { return tabWidget; }
  cNetClassManager* GetManager() const { return manager; }
  cNetClassRulesWidget* GetRulesWidget() const { return rulesWidget; }

private:
  tNetClassList classes;
  tPendingNetClasses pending;
  QTabWidget* tabWidget;
  cNetClassManager* manager;
  cNetClassRulesWidget* rulesWidget;
};

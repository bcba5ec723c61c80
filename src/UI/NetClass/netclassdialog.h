// The dialog of the CLASS command: the "Classes" page moves signals or nets between the
// classes, the "Rules" page edits width, drill and clearances of one class. Both work on
// the dialog's copies; the command applies them when the dialog is accepted.
#pragma once

#include "UI/NetClass/netclassmanager.h"
#include "dialogs/u_dialog.h"

#include <QString>
#include <QWidget>

class cDrawWindow;
class QComboBox;
class QGridLayout;
class QTabWidget;

// Width, drill and the clearances of the class chosen in its box, against each class of
// the working list.
class cNetClassRulesWidget : public QWidget {
  Q_OBJECT
public:
  cNetClassRulesWidget(tNetClassList& classes, QWidget* parent = nullptr);

  // The row of the working list shown; -1 while the list is empty.
  int GetChosenRow() const;
  QComboBox* GetClassBox() const { return classBox; }
  // The edits of the chosen class: width, drill, then one clearance per listed class.
  cUnitEdit* GetWidthEdit() const { return widthEdit; }
  cUnitEdit* GetDrillEdit() const { return drillEdit; }
  cUnitEdit* GetClearanceEdit(int row) const { return clearanceEdits.value(row); }

public slots:
  // The working list may have changed on the other page.
  void Refresh();
  void ShowClass(int row);

private:
  void StoreWidth();
  void StoreDrill();
  void StoreClearance(int row);

  tNetClassList& classes;
  QComboBox* classBox;
  cUnitEdit* widthEdit;
  cUnitEdit* drillEdit;
  QGridLayout* clearanceGrid;
  QVector<cUnitEdit*> clearanceEdits;
};

class cNetClassDialog : public cDialog {
  Q_OBJECT
public:
  // The working list starts as copies of the named classes of the drawing's rules.
  cNetClassDialog(cDrawWindow* drawWindow, QWidget* parent = nullptr);
  ~cNetClassDialog() override;

  // Unnamed classes are cleared; the chosen class may not be one of them, and no two
  // named classes may share a name, whatever the case.
  bool AcceptItems(bool report) override;
  // The working list as the drawing's sixteen classes, as one undoable change.
  void ApplyClasses(oDrawing* drawing) const;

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

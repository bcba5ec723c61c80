// The bus dialog: edits a bus text, its alias and its member nets, typed,
// picked from the predefined buses or the buses of the design, or composed by moving
// net names of the schematic between "Available" and "Included". It ends a bus drawn
// with BUS (OK names the bus), manages the predefined buses for BUS ? (reduced form),
// and sits in the property inspector (inspector form).
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class cCmdBus;
class cDrawWindow;
class cEditorWindow;
class oDrawing;
class oSegment;
class oWire;

// The controls of the dialog, by their object names.
class cBusDialog
{
public:
  // Builds the controls into the widget's layout.
  void SetupUi(QWidget* dialog, QVBoxLayout* layout);

  QLabel* lbl_alias_3 = nullptr;
  QComboBox* filterDrop = nullptr;
  QTreeWidget* tree_busList = nullptr;
  QWidget* backPane = nullptr;
  QLabel* lbl_alias = nullptr;
  QLineEdit* line_alias = nullptr;
  QPushButton* btn_pdbAdd = nullptr;
  QLabel* lbl_name = nullptr;
  QLineEdit* line_name = nullptr;
  QCheckBox* checkbox_prefixNets = nullptr;
  QTreeWidget* tree_availNets = nullptr;
  QPushButton* btn_availAdd1 = nullptr;
  QPushButton* btn_availRemove1 = nullptr;
  QPushButton* btn_availAddAll = nullptr;
  QPushButton* btn_availRemoveAll = nullptr;
  QTreeWidget* tree_included = nullptr;
  QCheckBox* checkbox_placeLabel = nullptr;
  QPushButton* btn_ok = nullptr;
  QPushButton* btn_cancel = nullptr;
  // The layouts of the move row and the label row, which the reduced form takes out.
  QLayout* movesRow = nullptr;
  QLayout* labelRow = nullptr;
};

class cCmdBusDialog : public cDialog
{
  Q_OBJECT
public:
  // parent: the draw window whose drawing is the design; editor: the window whose
  // command popup lists the predefined buses (or null); command: the BUS command served
  // (or null); inspector: the property inspector that embeds the dialog (or null).
  cCmdBusDialog(cDrawWindow* parent, cEditorWindow* editor, cCmdBus* command, int flags, QObject* inspector);
  ~cCmdBusDialog() override;

  // The working bus text; also the command's bus name when there is a command.
  void SetSpecification(const QString& text);
  const QString& GetSpecification() const { return m_busText; }
  // Rebuilds the bus list, "Available" and "Included" from the design, the store and
  // the working bus text; with writeField the name field shows it too.
  void RefreshLists(bool writeField);
  // The inspector's apply: names the segment's bus after the name field as OK does,
  // in a step "Change Properties", without closing. False outside the inspector form
  // and when nothing was applied.
  bool ApplyToSelectedBus(oWire* wire, oSegment* segment);
  // The working bus text with the net added, validated and normalised; a null
  // text when that is no valid bus text.
  QString AddNetToSpecification(const QString& net);
  bool IsPlaceLabelChecked() const;
  bool IsReduced() const { return m_reduced; }
  cBusDialog& Form() { return m_form; }

signals:
  void Changed();

public slots:
  void NameFieldChanged();
  void AliasFieldChanged();
  bool ChangeName(const QString& text);
  bool ChangeAlias(const QString& text);
  void AddObjects();
  void AddAllObjects();
  void RemoveObjects();
  void RemoveAllObjects();
  void CancelBtn();
  void OkBtn();
  void BusListItemClicked(QTreeWidgetItem* item, int column);
  void SavePdbToKelvoRc();
  void RemovePdbFromKelvoRc();
  void PrefixCheckboxChanged(int state);
  bool AllNetsHavePrefix() const;
  void SetPrefixCheckBox();
  void FilterChanged(int index);
  // True when the menu was offered: only for an item of the predefined buses.
  bool BusListRightClickMenu(const QPoint& point);
  void BuildBusFromIncludedList(const QString& busText, bool writeField = true);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  oDrawing* GetDrawingOfParent() const;
  // Validates and applies the field's bus text to the segment's bus, taking the
  // step back when nets that are no members touch the bus.
  bool ApplyField(oSegment* segment, const QString& description);
  void FillBusList();
  void FillAvailable();
  void FillIncluded(bool writeField);
  void MoveToIncluded(const QList<QTreeWidgetItem*>& items, bool writeField);
  void MoveToAvailable(const QList<QTreeWidgetItem*>& items);

  cBusDialog m_form;
  QObject* m_inspector = nullptr;
  cCmdBus* m_command = nullptr;
  cDrawWindow* m_parentWindow = nullptr;
  cEditorWindow* m_editor = nullptr;
  QString m_busText;
  QString m_excludedNet;
  bool m_firstRefresh = true;
  bool m_prefixGuard = false;
  bool m_reduced = false;
};

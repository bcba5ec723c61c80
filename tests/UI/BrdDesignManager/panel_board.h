// The board of the design manager panel tests (data/panel.brd) in a headless board
// editor window with its "Design Manager" dock. Package P has a round pad "1" at its
// origin and an SMD "2" 3 mm to the right. E1 (10, 10) is in the selectable group G1,
// E2 (20, 10), E3 (30, 20) and E4 (40, 30) in none. S1 joins E1-1 and E2-1 by a top
// wire with a via over E2-1, both in the group G2 that cannot be selected; S2 (class
// "power") is one airwire from E1-2 to E3-2; S3 joins E2-2 and E3-1 by a top wire to a
// via at (26, 10) and a bottom wire on to E3-1; S4 is two vias apart, which its owner
// refuses to delete. E4's contacts belong to no signal. U1 (40, 15) is of package Q,
// two SMDs 2.54 mm apart, joined by the airwire of S5. The group G3 holds nothing but
// the empty group G4.
#pragma once

#include "../../commands/edit_board.h"

#include "UI/BrdDesignManager/boarddesignmanageroptions.h"
#include "UI/BrdDesignManager/brddesignmanager.h"
#include "UI/BrdDesignManager/designaspecthelper.h"
#include "UI/BrdDesignManager/designmanagersectionview.h"
#include "UI/BrdDesignManager/designmanagertreeview.h"
#include "UI/SchDesignManager/DocumentDesignManagerView.h"
#include "Document/DocumentSelection.h"
#include "commands/undo.h"
#include "model/o_boardgroup.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_macro.h"
#include "model/o_via.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QStringList>

#include <vector>

namespace PanelBoard {

inline QByteArray FixtureText()
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/UI/BrdDesignManager/data/panel.brd"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The column-0 indexes of the view's rows (at any depth) that hold one of the objects.
inline QItemSelection RowsOf(QAbstractItemView* view, const std::vector<oAny*>& objects,
                             const QModelIndex& parent = QModelIndex())
{
  QItemSelection rows;
  QAbstractItemModel* model = view->model();
  if (!model)
    return rows;
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole));
    if (object && std::find(objects.begin(), objects.end(), object) != objects.end())
      rows.select(index, index.sibling(row, model->columnCount(parent) - 1));
    rows.merge(RowsOf(view, objects, index), QItemSelectionModel::Select);
  }
  return rows;
}

// The shown texts of every row of the section: the cells of a row joined by "|".
inline QStringList RowTexts(DesignManagerSectionView* section)
{
  QStringList texts;
  QAbstractItemModel* model = section->TreeView()->model();
  if (!model)
    return texts;
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
      cells << model->index(row, column).data(Qt::DisplayRole).toString();
    texts << cells.join(QLatin1Char('|'));
  }
  texts.sort();
  return texts;
}

class tPanelBoard : public EditBoard::tEditBoard
{
public:
  explicit tPanelBoard(const QByteArray& text = FixtureText()) : tEditBoard(false, text.constData())
  {
    dock = window->findChild<DocumentDesignManagerView*>();
    panel = dock ? qobject_cast<BrdDesignManager*>(dock->GetManager()) : nullptr;
    EXPECT_TRUE(panel);
    // The first device set and net class are chosen once the event loop runs.
    Settle();
  }
  // The options are the program's: the next test finds them as a new panel leaves them.
  ~tPanelBoard()
  {
    BoardSelectInDesignEnabled = false;
    BoardZoomToSelectionEnabled = false;
  }

  // The window shown with the dock on top of its tabs, as a user who looks at the lists
  // has it: a dock that is not shown leaves its lists as they are until it shows.
  void ShowDock()
  {
    window->show();
    dock->show();
    dock->raise();
    Settle();
  }

  static void Settle()
  {
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
  }

  const Ui::BrdDesignManager& form() { return panel->Form(); }
  DesignAspectHelper* helper(BrdDesignManager::View view) { return panel->Helper(view); }

  // Chooses the rows of the objects in the section, as a user's clicks would.
  QItemSelectionModel* Choose(DesignManagerSectionView* section, const std::vector<oAny*>& objects)
  {
    QAbstractItemView* tree = section->TreeView();
    tree->selectionModel()->select(RowsOf(tree, objects), QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    Settle();
    return tree->selectionModel();
  }
  // Every net class chosen, so that all signals are listed.
  void ChooseAllClasses()
  {
    QAbstractItemView* tree = form().sectionNetClass->TreeView();
    tree->selectAll();
    Settle();
  }
  // Signals chosen in the signals view; their items fill the item section.
  QItemSelectionModel* ChooseSignals(const std::vector<oAny*>& signalList)
  {
    panel->SetView(BrdDesignManager::PCBNets);
    ChooseAllClasses();
    return Choose(form().sectionNet, signalList);
  }
  QItemSelectionModel* ChooseSignalItems(const std::vector<oAny*>& signalList, const std::vector<oAny*>& items)
  {
    ChooseSignals(signalList);
    return Choose(form().sectionNetItem, items);
  }

  oContactRef* ContactRef(const char* signal, const char* element)
  {
    for (cObjectListIterator it(const_cast<cObjectList&>(Signal(signal)->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oContactRef* reference = child->ToContactRef())
        if (reference->GetElement() && reference->GetElement()->GetName() == QLatin1String(element))
          return reference;
    return nullptr;
  }
  oContact* Contact(const char* element, const char* name)
  {
    oPackage* package = Element(element)->GetPlacedPackage();
    return package ? package->FindContact(QString::fromLatin1(name)) : nullptr;
  }
  template <class T>
  std::vector<T*> Children(const char* signal, T* (oAny::*cast)())
  {
    std::vector<T*> found;
    for (cObjectListIterator it(const_cast<cObjectList&>(Signal(signal)->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (T* object = (child->*cast)())
        found.push_back(object);
    return found;
  }
  oVia* ViaOf(const char* signal) { return Children<oVia>(signal, &oAny::ToVia).front(); }
  oWire* WireOn(const char* signal, int layer)
  {
    for (oWire* wire : Children<oWire>(signal, &oAny::ToWire))
      if (wire->GetLayer() == layer)
        return wire;
    return nullptr;
  }
  // The description of the newest step.
  QString UndoText()
  {
    cUndoHandler& log = canvas().GetUndoHandler();
    const int position = log.GetUndoPosition();
    return position > 0 ? log.GetStep(position - 1)->text.split(QLatin1Char('\t')).value(1) : QString();
  }
  void Undo() { canvas().GetUndoHandler().Undo(true); }
  bool Selected(oAny* object) { return drawing()->IsObjectSelected(object); }
  int SelectionCount() { return int(drawing()->GetSelection()->GetObjects().size()); }

  DocumentDesignManagerView* dock = nullptr;
  BrdDesignManager* panel = nullptr;
};

} // namespace PanelBoard

// The titled, searchable, type-filtered list of the design managers: the counts in
// its status, the searched columns through detach and reattach, the stored options,
// the type filter and the menus; and a picture of a filled section with its menu open.
#include "UI/BrdDesignManager/designmanagersectionview.h"

#include "UI/BrdDesignManager/designmanagertreeview.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "dialogs/widgets/multicolumnfilterproxymodel.h"
#include "dialogs/widgets/searchbox.h"
#include "dialogs/widgets/searchwidget.h"
#include "model/objecttypes.h"

#include "controls/iconset.h"

#include "manager_board.h"
#include "process_runner.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStandardItem>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

using ManagerBoard::tBoard;

// A list of design objects: name (searched), type name (searched by its tooltip),
// position, size and angle (not searched).
class ObjectListModel : public KelvoBaseModelClass {
public:
  // In this constructor the name types means the parameter, which has been moved from by the time
  // the body runs. UpdateHeaders called here is this class's own version, as virtual calls in a
  // constructor go no further down.
  explicit ObjectListModel(IDesignDocument* document, ObjectTypeSet types = {})
      : KelvoBaseModelClass(document), types(std::move(types))
  {
    modelName = QStringLiteral("ObjectListModel");
    UpdateHeaders();
  }
  ObjectTypeSet types;

  void UpdateHeaders() override
  {
    // The old texts are cleared because this runs again when the unit changes. The column count
    // comes before the header data, since QStandardItemModel refuses data for a column it doesn't
    // have.
    ClearHeaderTexts();
    setColumnCount(5);
    AddHeader(QStringLiteral("Name"));
    // The SortRole of a header names the cell role that is searched, here 0 for the display text.
    // Columns without it, 2 to 4, get no box in the search popup.
    setHeaderData(0, Qt::Horizontal, 0, UserRole::SortRole);
    AddHeader(QStringLiteral("Type"));
    // The cells of this column have an icon and an empty text, so the search has to read the type
    // name from the tooltip.
    setHeaderData(1, Qt::Horizontal, int(Qt::ToolTipRole), UserRole::SortRole);
    setHeaderData(1, Qt::Horizontal, int(DelegateType::Decoration), UserRole::DelegateTypeRole);
    AddHeader(QStringLiteral("Pos. (%1)").arg(UnitName()));
    setHeaderData(2, Qt::Horizontal, int(DelegateType::Coordinate), UserRole::DelegateTypeRole);
    AddHeader(QStringLiteral("Size (%1)").arg(UnitName()));
    setHeaderData(3, Qt::Horizontal, int(DelegateType::ObjectSize), UserRole::DelegateTypeRole);
    AddHeader(QStringLiteral("Angle"));
    setHeaderData(4, Qt::Horizontal, int(DelegateType::Rotation), UserRole::DelegateTypeRole);
  }
  ObjectTypeSet ShownTypes() const override { return types; }

  QStandardItem* Add(oAny* object, const QString& name = QString(), QStandardItem* parent = nullptr)
  {
    // A null object is allowed and makes a row of type otNone that is not registered for any
    // object.
    const int type = object ? object->GetTypeId() : otNone;
    auto* typeItem = new QStandardItem(GetObjectTypeIcon(type), QString());
    typeItem->setToolTip(GetObjectTypeName(type));
    // The test is for a null name, not an empty one: leaving the argument out takes the object's
    // own name, while an empty text that is not null is kept.
    QList<QStandardItem*> row{new QStandardItem(name.isNull() && object ? object->GetName() : name), typeItem};
    // The value is the object itself, and the delegate type set on the column's header decides
    // which part of it is shown.
    for (int column = 2; column < 5; ++column) {
      auto* cell = new QStandardItem;
      cell->setData(ObjectValue(object), Qt::DisplayRole);
      row << cell;
    }
    if (parent)
      parent->appendRow(row);
    else
      appendRow(row);
    // Registering needs a valid index, which the item has just once it is in the model, so this
    // must follow the append.
    if (object)
      RegisterRowObject(row[0]->index(), object);
    // The model owns the returned item. Callers use it as the parent for child rows.
    return row[0];
  }
};

// Every design object of the board: 3 devices, 6 contacts, 2 wires, a via, 2 contact
// references and the 6 plain objects.
std::vector<oAny*> AllObjects(const tBoard& b)
{
  std::vector<oAny*> objects;
  for (const char* element : {"E1", "E2", "E3"}) {
    objects.push_back(b.Element(element));
    for (const char* contact : {"1", "2"})
      objects.push_back(b.Contact(element, contact));
  }
  // Polygons among a signal's children are left out, which keeps the total at the number the tests
  // count on.
  for (const char* signal : {"S1", "S2"})
    for (oAny* entry : ManagerBoard::Entries(b.Signal(signal)->GetChildren()))
      if (!entry->ToPolygon())
        objects.push_back(entry);
  for (oAny* entry : ManagerBoard::Entries(b.board->GetChildren()))
    objects.push_back(entry);
  // The tests rely on this sum: 3 devices + 6 contacts + 2 wires + 1 via + 2 references + 6 plain
  // objects = 20 rows.
  return objects;
}

QString NameOf(oAny* object)
{
  // The owner is asked first, because a contact has a name of its own: contact \"1\" of E1 becomes
  // \"E1-1\". The dash is what the screenshot test searches for.
  if (oElement* element = KelvoBaseModelClass::OwningElementOf(object))
    return element->GetName() + QStringLiteral("-") + object->GetName();
  if (!object->GetName().isEmpty())
    return object->GetName();
  return GetObjectTypeName(object->GetTypeId()) + QStringLiteral(" ") + KelvoBaseModelClass::SignalNameOf(object);
}

void Type(DesignManagerSectionView& view, const QString& text)
{
  view.Search()->GetSearchBox()->setEditText(text);
}

QAbstractButton* ColumnBox(DesignManagerSectionView& view, int column)
{
  // The button ids are column numbers, so a column that is not searched gives null.
  return view.Search()->GetPopup()->GetIncludeGroup()->button(column);
}

QStringList ShownNames(const DesignManagerSectionView& view)
{
  // Names are read through the view's model, so they come filtered and in shown order. Rows below
  // a parent are not visited.
  QStringList names;
  const QAbstractItemModel* model = view.TreeView()->model();
  for (int row = 0; row < model->rowCount(); ++row)
    names << model->index(row, 0).data().toString();
  return names;
}

// A store in memory for saving and restoring options. Both functions capture this object, so it
// must outlive them; a temporary is enough for a single call.
struct tOptions {
  QMap<QString, QString> values;
  DesignManagerSectionView::OptionGetter Getter() const
  {
    // A missing key gives an invalid variant, which is how the view learns that nothing was
    // stored. The view is expected to pass no default of its own.
    return [this](const QString& key, const QVariant& fallback) {
      EXPECT_FALSE(fallback.isValid());
      return values.contains(key) ? QVariant(values[key]) : QVariant();
    };
  }
  DesignManagerSectionView::OptionSetter Setter()
  {
    return [this](const QString& key, const QString& value) { values[key] = value; };
  }
};

const KelvoBaseModelClass::ObjectTypeSet BoardTypes{otDevice, otPad, otSmd, otWire, otVia, otText, otCircle,
                                                     otRectangle, otHole, otFrame, otDimension};

}  // namespace

TEST(DesignManagerSectionView, AModelShowsItsColumnsUntilTheyChangeOrAnotherIsSet)
{
  const auto labelled = [](QStandardItemModel& model) {
    model.setColumnCount(2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Layer")});
  };
  {
    DesignManagerSectionView view;
    // The models are declared after the view and so are destroyed before it, while the view may
    // still be showing one.
    QStandardItemModel model, other;
    labelled(model);
    labelled(other);
    EXPECT_FALSE(view.ShowsColumnsOf(&model)) << "nothing set";
    view.SetModel(&model, true);
    EXPECT_TRUE(view.ShowsColumnsOf(&model));
    // The answer depends on the model object itself, not on equal header texts.
    EXPECT_FALSE(view.ShowsColumnsOf(&other)) << "another model with the same columns";
    EXPECT_FALSE(view.ShowsColumnsOf(nullptr));
    model.appendRow({new QStandardItem(QStringLiteral("E1")), new QStandardItem(QStringLiteral("1"))});
    EXPECT_TRUE(view.ShowsColumnsOf(&model)) << "rows change no columns";
    view.SetModel(nullptr, true);
    EXPECT_FALSE(view.ShowsColumnsOf(&model)) << "emptied";
  }
  const struct {
    const char* name;
    std::function<void(QStandardItemModel&)> change;
  } changes[] = {
      {"a header renamed", [](QStandardItemModel& m) { m.setHeaderData(1, Qt::Horizontal, QStringLiteral("Width")); }},
      {"a column added", [](QStandardItemModel& m) { m.setColumnCount(3); }},
      {"a column taken out", [](QStandardItemModel& m) { m.setColumnCount(1); }},
      {"every column taken out", [](QStandardItemModel& m) { m.setColumnCount(0); }},
  };
  // Each change gets a fresh view and model, so that one change can't hide the effect of the next.
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    DesignManagerSectionView view;
    QStandardItemModel model;
    labelled(model);
    view.SetModel(&model, true);
    c.change(model);
    EXPECT_FALSE(view.ShowsColumnsOf(&model));
    // The same pointer set again is enough to take over the changed columns, even when there are
    // none left.
    view.SetModel(&model, true);
    EXPECT_TRUE(view.ShowsColumnsOf(&model)) << "set again";
  }
}

TEST(DesignManagerSectionView, WithoutAModelThreeZeroCountsAndNoColumnBoxes)
{
  DesignManagerSectionView view;
  EXPECT_EQ(view.objectName(), QStringLiteral("DesignManagerSectionView"));
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("0 of 0 shown (0 selected)"));
  EXPECT_EQ(view.Title(), QStringLiteral("Nets"));
  view.SetTitle(QStringLiteral("Items"));
  EXPECT_EQ(view.property("Title").toString(), QStringLiteral("Items"));
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Items"));
  EXPECT_FALSE(view.TreeView()->rootIsDecorated());
  EXPECT_EQ(view.ContextMenu(), view.TreeView()->GetMenu());
  EXPECT_EQ(view.ActionsButton()->objectName(), QStringLiteral("sectionActions"));
  EXPECT_EQ(view.TreeView()->objectName(), QStringLiteral("DataView"));

  tBoard b;
  ASSERT_TRUE(b.board);
  ObjectListModel model(b.drawing.get(), BoardTypes);
  for (oAny* object : AllObjects(b))
    model.Add(object, NameOf(object));
  view.SetModel(&model, true);
  // Just the two columns with a SortRole in their header get a box, out of the five in the model.
  EXPECT_EQ(view.Search()->GetPopup()->GetIncludeGroup()->buttons().size(), 2);  // Name and Type
  Type(view, QStringLiteral("E2"));
  // The text matches the device E2 and its contacts E2-1 and E2-2, hence 3 of the 20 rows.
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("3 of 20 shown (0 selected)"));

  // A null model takes the proxies and the column boxes away, yet the typed text stays in the
  // search box.
  view.SetModel(nullptr, true);
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("0 of 0 shown (0 selected)"));
  EXPECT_TRUE(view.Search()->GetPopup()->GetIncludeGroup()->buttons().isEmpty());
  EXPECT_EQ(view.SearchProxy(), nullptr);
  EXPECT_EQ(view.TypeFilter(), nullptr);
  EXPECT_TRUE(view.VisibleTypes().empty());
  EXPECT_TRUE(view.HiddenTypes().empty());
  // The text typed before applies to the next model at once.
  view.SetModel(&model, false);
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("3 of 20 shown (0 selected)"));
  // Without a type filter setting types does nothing.
  view.SetVisibleTypes({otVia});
  // If a type filter were in use, showing vias alone would leave none of the three rows.
  EXPECT_EQ(view.ShownCount(), 3);
}

TEST(DesignManagerSectionView, CountsTopLevelRowsAndEverySelectedRow)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ObjectListModel model(b.drawing.get(), {otDevice, otPad, otSmd});
  for (const char* name : {"E1", "E2", "E3"})
    model.Add(b.Element(name));
  model.Add(b.Contact("E1", "1"), QStringLiteral("X10"));
  model.Add(b.Contact("E1", "2"), QStringLiteral("Y2"));
  DesignManagerSectionView view;
  view.SetModel(&model, false);
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("5 of 5 shown (0 selected)"));
  // The stars are wildcards. E1 and X10 contain a 1, while E2, E3 and Y2 do not.
  Type(view, QStringLiteral("*1*"));
  EXPECT_EQ(ShownNames(view), QStringList({"E1", "X10"}));
  view.SelectFirstRow();
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("2 of 5 shown (1 selected)"));
  view.SelectFirstRow();  // already selected: stays one
  EXPECT_EQ(view.SelectedCount(), 1);

  // Children count as neither shown nor total; a selected child counts as selected.
  QStandardItem* e1 = model.item(0);
  model.Add(b.Contact("E2", "1"), QStringLiteral("E2-1"), e1);
  model.Add(b.Contact("E2", "2"), QStringLiteral("E2-2"), e1);
  EXPECT_EQ(view.TotalCount(), 5);
  EXPECT_EQ(view.ShownCount(), 2);
  QItemSelectionModel* selection = view.TreeView()->selectionModel();
  // The search hides E2-2 below E1; E2-1 matches it.
  const QModelIndex child = view.TreeView()->model()->index(0, 0, view.TreeView()->model()->index(0, 0));
  ASSERT_EQ(child.data().toString(), QStringLiteral("E2-1"));
  EXPECT_EQ(view.TreeView()->model()->rowCount(view.TreeView()->model()->index(0, 0)), 1);
  // Select without a clear adds to the selected first row, so the status goes from 1 to 2
  // selected.
  selection->select(child, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("2 of 5 shown (2 selected)"));
  // A row added to the source counts in the total at once.
  model.Add(b.Element("E1"), QStringLiteral("Z1"));
  // Z1 contains a 1 and so raises both numbers, from 2 of 5 to 3 of 6. The selection stays as it
  // was.
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("3 of 6 shown (2 selected)"));
  view.SetStatusMessage(QStringLiteral("Busy"));
  // The message stands until the next recount, which clearing the search brings about.
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("Busy"));
  view.ClearSearch();
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("6 of 6 shown (2 selected)"));

  // Every selection change is reported with the view's selection model.
  std::vector<QItemSelectionModel*> reported;
  QObject::connect(&view, &DesignManagerSectionView::CurrentChanged,
                   [&reported](QItemSelectionModel* model) { reported.push_back(model); });
  view.TreeView()->clearSelection();
  view.EmitSelectionChanged();
  // Two reports are expected: one from clearing the selection, one from the explicit call.
  EXPECT_EQ(reported, std::vector<QItemSelectionModel*>(2, selection));
  EXPECT_EQ(view.SelectedCount(), 0);

  // On an empty list nothing is selected.
  ObjectListModel empty(b.drawing.get());
  view.SetModel(&empty, false);
  view.SelectFirstRow();
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("0 of 0 shown (0 selected)"));
}

TEST(DesignManagerSectionView, TheTypeFilterHidesRowsAndCountsThemInTheTotal)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ObjectListModel model(b.drawing.get(), {otDevice, otPad, otSmd, otVia});
  QStandardItem* e1 = model.Add(b.Element("E1"));
  model.Add(b.Contact("E1", "1"), QStringLiteral("E1-1"), e1);
  model.Add(b.Element("E2"));
  model.Add(b.Via(), QStringLiteral("V"));
  // This row has no type to match and is filtered out, but it counts in the total. With E1, E2 and
  // V that makes 4, as the pad below E1 is no top-level row.
  model.Add(nullptr, QStringLiteral("no object"));
  DesignManagerSectionView view;
  std::vector<KelvoBaseModelClass::ObjectTypeSet> emitted;
  QObject::connect(&view, &DesignManagerSectionView::VisibleTypesChanged,
                   [&emitted](const KelvoBaseModelClass::ObjectTypeSet& types) { emitted.push_back(types); });
  view.SetModel(&model, true);
  // Setting the model makes all its listed types visible and, as the later count of signals shows,
  // announces nothing.
  EXPECT_EQ(view.VisibleTypes(), model.ShownTypes());
  EXPECT_EQ(ShownNames(view), QStringList({"E1", "E2", "V"}));  // the row without object is not shown
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("3 of 4 shown (0 selected)"));

  view.SetHiddenTypes({otDevice, otText});
  EXPECT_EQ(ShownNames(view), QStringList{"V"});  // E1's pad goes with its device row
  // Text was asked for as well but is not among the model's types, so it is dropped from the
  // hidden set.
  EXPECT_EQ(view.HiddenTypes(), KelvoBaseModelClass::ObjectTypeSet{otDevice});
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("1 of 4 shown (0 selected)"));

  // The same set again still clears the selection and is announced.
  view.SelectFirstRow();
  ASSERT_EQ(view.SelectedCount(), 1);
  const auto visible = view.VisibleTypes();
  view.SetVisibleTypes(visible);
  EXPECT_EQ(view.SelectedCount(), 0);
  // One signal came from hiding the devices and the second from setting the unchanged set.
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[1], visible);

  // A source that is no design-manager model lists no shown types.
  QStandardItemModel plain(2, 1);
  view.SetModel(&plain, true);
  view.SetHiddenTypes({otVia});
  EXPECT_EQ(emitted.size(), 2u);
  EXPECT_TRUE(view.HiddenTypes().empty());
  view.OnParameterChanged();
}

TEST(DesignManagerSectionView, SearchedColumnsSurviveDetachAndReattach)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ObjectListModel model(b.drawing.get(), BoardTypes);
  for (oAny* object : AllObjects(b))
    model.Add(object, NameOf(object));
  DesignManagerSectionView view;
  view.SetModel(&model, true);
  ASSERT_TRUE(ColumnBox(view, 0) && ColumnBox(view, 1));
  EXPECT_EQ(ColumnBox(view, 2), nullptr);
  EXPECT_EQ(ColumnBox(view, 1)->text(), QStringLiteral("Type"));

  Type(view, QStringLiteral("Smd"));
  // No name contains \"Smd\", so these rows are found by the type tooltip alone. That makes the
  // count a direct sign of whether column 1 is searched.
  EXPECT_EQ(ShownNames(view), QStringList({"E1-2", "E2-2", "E3-2"}));  // by the type column's tooltip
  std::vector<std::pair<int, bool>> switched;
  QObject::connect(&view, &DesignManagerSectionView::FilterColumnChanged,
                   [&switched](int column, bool on) { switched.emplace_back(column, on); });
  // The box starts out on, so the first click switches the column off and the count drops from 3
  // to 0.
  ColumnBox(view, 1)->click();
  EXPECT_EQ(view.ShownCount(), 0);
  ColumnBox(view, 1)->click();
  EXPECT_EQ(view.ShownCount(), 3);
  ColumnBox(view, 1)->click();
  EXPECT_EQ(switched, (std::vector<std::pair<int, bool>>{{1, false}, {1, true}, {1, false}}));

  view.DetachModel();
  EXPECT_EQ(view.TreeView()->model()->rowCount(), 0);
  // Detaching takes the rows from the tree but leaves the type filter on its source, so that
  // ReattachModel can put the same chain back.
  EXPECT_EQ(view.TypeFilter()->sourceModel(), &model);
  // The refill happens while detached, so the tree doesn't have to follow each removed and added
  // row.
  model.Clear();
  for (oAny* object : AllObjects(b))
    model.Add(object, NameOf(object));
  view.ReattachModel();
  // Both the text \"Smd\" and the switched-off column survived. If the column had come back on, 3
  // rows would show.
  EXPECT_EQ(view.ShownCount(), 0);  // the type column stays out of the search
  Type(view, QStringLiteral("E3"));
  // The names are still searched after the reattach, so the new rows did reach the proxies.
  EXPECT_EQ(ShownNames(view), QStringList({"E3", "E3-1", "E3-2"}));
  // The position column never takes part, not even through its object's name.
  Type(view, QStringLiteral("(30"));
  EXPECT_EQ(view.ShownCount(), 0);
  // Switching the type column on again brings the three rows back, so the click still works on the
  // reattached model.
  ColumnBox(view, 1)->click();
  Type(view, QStringLiteral("Smd"));
  EXPECT_EQ(view.ShownCount(), 3);
  // Without a model both do nothing.
  DesignManagerSectionView empty;
  empty.DetachModel();
  empty.ReattachModel();
  EXPECT_EQ(empty.SearchProxy(), nullptr);
}

// A model set again drops the proxies of the one before; they go when the event loop
// next runs, and until then they must not follow the model: a run of changes without
// an event between them would otherwise leave every change paying for each of them.
TEST(DesignManagerSectionView, DroppedProxiesStopFollowingTheModelAtOnce)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  for (const bool useTypeFilter : {true, false}) {
    SCOPED_TRACE(useTypeFilter ? "with type filter" : "without type filter");
    ObjectListModel model(b.drawing.get(), BoardTypes);
    for (oAny* object : AllObjects(b))
      model.Add(object, NameOf(object));
    DesignManagerSectionView view;
    view.SetModel(&model, useTypeFilter);
    // This is the proxy that sits directly on the model: the type filter if there is one,
    // otherwise the search proxy. The QPointer turns null when the proxy is deleted, so the test
    // can tell when that happens.
    const QPointer<QSortFilterProxyModel> dropped =
        useTypeFilter ? static_cast<QSortFilterProxyModel*>(view.TypeFilter()) : view.SearchProxy();
    ASSERT_TRUE(dropped);
    ASSERT_EQ(dropped->sourceModel(), &model);
    const int droppedRows = dropped->rowCount();
    view.SetModel(&model, useTypeFilter);
    const int shown = view.ShownCount();
    // The new row is a device, a listed type, so a proxy that still followed the model would count
    // one more.
    model.Add(b.Element("E1"), QStringLiteral("E9"));
    EXPECT_EQ(view.ShownCount(), shown + 1);
    ASSERT_TRUE(dropped);  // no event loop ran yet
    EXPECT_EQ(dropped->rowCount(), droppedRows);
    // Deferred deletions are delivered by hand here, because no event loop runs in between that
    // would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dropped);
  }
}

TEST(DesignManagerSectionView, OptionsAreSavedAndRestoredOneByOne)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  // Instance and part are listed together because they share one type name, which a case below
  // depends on.
  ObjectListModel model(b.drawing.get(), {otDevice, otVia, otPad, otInstance, otPart});
  for (oAny* object : AllObjects(b))
    model.Add(object, NameOf(object));
  EXPECT_EQ(DesignManagerSectionView::OptionKeys(), QStringList({"Header", "FilterOptions", "HiddenTypes"}));

  DesignManagerSectionView view;
  view.SetModel(&model, true);
  tOptions saved;
  view.SaveOptions(saved.Setter());
  // QMap sorts its keys, so the order differs from that of OptionKeys.
  EXPECT_EQ(saved.values.keys(), QStringList({"FilterOptions", "Header", "HiddenTypes"}));
  EXPECT_EQ(saved.values["FilterOptions"], QStringLiteral("OptionNone"));
  // \"Nothing hidden\" is stored as a word of its own, so that it can be told from a key that was
  // never stored.
  EXPECT_EQ(saved.values["HiddenTypes"], QStringLiteral("None"));
  EXPECT_FALSE(saved.values["Header"].isEmpty());

  // All three empty: nothing applies and column sizing stays pending.
  EXPECT_FALSE(view.RestoreOptions(tOptions().Getter()));
  EXPECT_TRUE(view.IsColumnSizingPending());

  // The options go to the search widget as restored (the widget itself lets only one
  // of the two be on at a time).
  std::vector<int> handed;
  QObject::connect(view.Search(), &SearchWidget::OptionsChanged,
                   [&handed](SearchWidget::Options options) { handed.push_back(int(options)); });
  // An unlisted or unknown type name is skipped, and the setting still counts as applied. An
  // unknown option name rejects the whole text, so the regular expression beside it is not applied
  // either. The two options are the bits 1 and 2, handed over together as 3.
  const struct {
    const char* what;
    const char* filterOptions;
    const char* hiddenTypes;
    bool applied;
    std::vector<int> handed;
    KelvoBaseModelClass::ObjectTypeSet hidden;
  } cases[] = {
      {"nothing hidden", "", "None", true, {}, {}},
      {"names ignoring case", "", "via|PAD", true, {}, {otVia, otPad}},
      {"a shared name is the lower code", "", "Part", true, {}, {otInstance}},
      {"unknown and unlisted names", "", "Bogus||Wire", true, {}, {}},
      {"both search options", "OptionRegExp|OptionWholeWord", "", true, {3}, {}},
      {"one unknown option name", "OptionRegExp|OptionFast", "", false, {}, {}},
      {"the regular expression", "OptionRegExp", "", true, {1}, {}},
      {"no option", "OptionNone", "", true, {}, {}},
  };
  for (const auto& c : cases) {
    tOptions stored;
    // An empty text in the table means that the key is not stored at all.
    if (*c.filterOptions)
      stored.values["FilterOptions"] = QLatin1String(c.filterOptions);
    if (*c.hiddenTypes)
      stored.values["HiddenTypes"] = QLatin1String(c.hiddenTypes);
    // Types and options go back to a known state before each case. The record is cleared last,
    // because resetting the options may itself report a change.
    view.SetVisibleTypes(model.ShownTypes());
    view.Search()->SetOptions(SearchWidget::OptionNone);
    handed.clear();
    EXPECT_EQ(view.RestoreOptions(stored.Getter()), c.applied) << c.what;
    if (c.handed.empty())
      EXPECT_TRUE(handed.empty()) << c.what;
    else
      EXPECT_NE(std::find(handed.begin(), handed.end(), c.handed.front()), handed.end()) << c.what;
    EXPECT_EQ(view.HiddenTypes(), c.hidden) << c.what;
  }
  view.Search()->SetOptions(SearchWidget::OptionWholeWord);
  tOptions word;
  view.SaveOptions(word.Setter());
  EXPECT_EQ(word.values["FilterOptions"], QStringLiteral("OptionWholeWord"));
  view.Search()->SetOptions(SearchWidget::OptionNone);

  // The header state: a hidden column comes back hidden, and sizing is then not needed.
  view.TreeView()->header()->setSectionHidden(3, true);
  view.SetHiddenTypes({otVia});
  tOptions state;
  view.SaveOptions(state.Setter());
  EXPECT_EQ(state.values["HiddenTypes"], QStringLiteral("Via"));
  EXPECT_EQ(state.values["FilterOptions"], QStringLiteral("OptionNone"));
  DesignManagerSectionView other;
  other.SetModel(&model, true);
  EXPECT_TRUE(other.RestoreOptions(state.Getter()));
  EXPECT_TRUE(other.TreeView()->header()->isSectionHidden(3));
  // The restored header already brings its column widths, so sizing to the contents would
  // overwrite them.
  EXPECT_FALSE(other.IsColumnSizingPending());
  EXPECT_EQ(other.HiddenTypes(), KelvoBaseModelClass::ObjectTypeSet{otVia});
  // Asking for it explicitly makes the sizing pending again, even after a header was restored.
  other.SizeToContentsOnNextLoad();
  EXPECT_TRUE(other.IsColumnSizingPending());
  // A header state the header refuses changes nothing.
  tOptions broken;
  broken.values["Header"] = QStringLiteral("bm90IGEgaGVhZGVy");
  EXPECT_FALSE(other.RestoreOptions(broken.Getter()));
  EXPECT_TRUE(other.IsColumnSizingPending());

  // Without a type filter the hidden types are neither read nor written.
  DesignManagerSectionView untyped;
  untyped.SetModel(&model, false);
  tOptions plain;
  plain.values["HiddenTypes"] = QStringLiteral("Device");
  // The hidden types are the one key stored here, and without a type filter nothing uses it, so
  // nothing was applied.
  EXPECT_FALSE(untyped.RestoreOptions(plain.Getter()));
  plain.values.clear();
  untyped.SaveOptions(plain.Setter());
  EXPECT_EQ(plain.values.keys(), QStringList({"FilterOptions", "Header"}));
}

TEST(DesignManagerSectionView, TheViewMenuIsBuiltAnewAtEachOpening)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ObjectListModel model(b.drawing.get(), BoardTypes);
  for (oAny* object : AllObjects(b))
    model.Add(object, NameOf(object));
  DesignManagerSectionView view;
  view.SetModel(&model, false);
  QMenu* menu = view.ActionsMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(view.ActionsButton()->menu(), menu);
  EXPECT_EQ(view.ActionsButton()->popupMode(), QToolButton::InstantPopup);
  ASSERT_EQ(menu->actions().size(), 2);
  // The View submenu doesn't exist until the menu is about to open for the first time.
  EXPECT_EQ(view.ViewMenu(), nullptr);

  menu->actions()[0]->trigger();  // Select all
  EXPECT_EQ(view.SelectedCount(), 20);
  menu->actions()[1]->trigger();  // Select none
  EXPECT_EQ(view.SelectedCount(), 0);

  // The menu is fetched on each call, because it is built anew and a kept pointer could be stale.
  // A star marks a checked entry and a dash a separator.
  const auto viewEntries = [&view]() {
    QStringList entries;
    for (QAction* action : view.ViewMenu()->actions())
      entries << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + (action->isChecked() ? QStringLiteral("*") : QString()));
    return entries;
  };
  // Emitting the signal by hand builds the submenu without opening a popup that would have to be
  // closed again.
  emit menu->aboutToShow();
  ASSERT_TRUE(view.ViewMenu());
  EXPECT_EQ(view.ViewMenu()->title(), QStringLiteral("View"));
  EXPECT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions().last(), view.ViewMenu()->menuAction());
  EXPECT_EQ(viewEntries(), QStringList({"Size all columns to fit", "-", "Name*", "Type*", "Pos. (mm)*",
                                        "Size (mm)*", "Angle*"}));
  // Column 0 cannot be hidden; the others can.
  EXPECT_FALSE(view.ViewMenu()->actions()[2]->isEnabled());
  EXPECT_TRUE(view.ViewMenu()->actions()[3]->isEnabled());

  view.TreeView()->header()->setSectionHidden(4, true);
  // Another grid unit alters the header texts, but the model takes it over when told of the
  // parameter change.
  b.drawing->GetGrid().Set(1, 1, 2, 2, 1, 2, 2);
  view.OnParameterChanged();
  emit menu->aboutToShow();
  // Still three entries: the new View menu replaces the old one and is not added beside it.
  EXPECT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(viewEntries(), QStringList({"Size all columns to fit", "-", "Name*", "Type*", "Pos. (mil)*",
                                        "Size (mil)*", "Angle"}));
}

TEST(DesignManagerSectionView, ScreenshotOfTwentyRowsWithASearchAndTheTypesMenuOpen)
{
  // Icons are loaded before the rows are filled, because Add stores each type's icon in its item.
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  tBoard b;
  ASSERT_TRUE(b.board);
  ObjectListModel model(b.drawing.get(), BoardTypes);
  for (oAny* object : AllObjects(b))
    model.Add(object, NameOf(object));
  ASSERT_EQ(model.rowCount(), 20);
  DesignManagerSectionView view;
  view.SetTitle(QStringLiteral("Items"));
  view.SetModel(&model, true);
  view.TreeView()->SetDocument(b.drawing.get());
  // The Types submenu as the design manager puts it into the list's menu.
  ContextMenuTreeView::Menu* types = view.ContextMenu()->AddMenu(QStringLiteral("Types"));
  types->AddAction(QStringLiteral("Show all types"));
  types->AddAction(QStringLiteral("Show only this type"));
  types->AddSeparator();
  for (int type : {otDevice, otPad, otSmd, otWire, otVia, otText, otHole}) {
    ContextMenuTreeView::Action* entry = types->AddAction(GetObjectTypeIcon(type), GetObjectTypeName(type));
    entry->GetAction()->setCheckable(true);
    // The marks are set for the picture and have no handler connected, so the filter has to be
    // told separately to hide the holes.
    entry->GetAction()->setChecked(type != otHole);
  }
  view.SetHiddenTypes({otHole});
  Type(view, QStringLiteral("-"));
  view.resize(560, 420);
  view.show();
  QApplication::processEvents();
  view.TreeView()->selectionModel()->select(view.TreeView()->model()->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
  auto* header = qobject_cast<ContextMenuHeaderView*>(view.TreeView()->header());
  ASSERT_TRUE(header);
  header->ResizeAllSectionsToContentsToViewport();
  // The dash is in the names of the 6 contacts alone. The hidden holes still count in the total of
  // 20.
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("6 of 20 shown (1 selected)"));

  // The list's menu, opened over the second row, with its Types submenu open.
  QMenu* popup = view.ContextMenu()->GetPopup();
  // The popup is opened directly and not by a right-click, so the update of its entries has to be
  // called here.
  view.ContextMenu()->Update(SelectionActionMask(view.TreeView()), view.TreeView()->ActionFilter());
  const QPoint at = view.TreeView()->viewport()->mapToGlobal(
      view.TreeView()->visualRect(view.TreeView()->model()->index(1, 0)).center());
  // popup returns at once, where exec would hold the test until the menu closes.
  popup->popup(at);
  QApplication::processEvents();
  // The Right key opens the submenu of the active entry, so that entry has to be made active
  // first.
  popup->setActiveAction(types->MenuAction()->GetAction());
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(popup, &right);
  QApplication::processEvents();
  ASSERT_TRUE(types->GetPopup()->isVisible());

  // One picture of the section with both menus where they stand on the screen.
  const QRect area = view.frameGeometry().united(popup->geometry()).united(types->GetPopup()->geometry());
  QImage picture(area.size(), QImage::Format_ARGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  // The order matters: the view is painted first, so that the menus lie on top of it as on the
  // screen.
  for (QWidget* widget : std::initializer_list<QWidget*>{&view, popup, types->GetPopup()})
    painter.drawPixmap(widget->mapToGlobal(QPoint(0, 0)) - area.topLeft(), widget->grab());
  // The painter has to be done with the image before it is saved.
  painter.end();
  SaveScreenshot(&view, QStringLiteral("design_manager_section_alone"));
  const QString path = QStringLiteral(KELVO_SCREENSHOT_DIR) + QStringLiteral("/design_manager_section.png");
  ASSERT_TRUE(picture.save(path));
  EXPECT_GT(CountInk(picture), 10000);
  EXPECT_FALSE(view.ActionsButton()->icon().isNull());
  // Nothing else closes these popups, and an open one would go on taking the input of later tests.
  // The submenu goes before its parent.
  types->GetPopup()->close();
  popup->close();
}

TEST(DesignManagerSectionView, ColumnsAreSizedOnceShownWithRowsAndSortingFollowsLater)
{
  tBoard b;
  ASSERT_TRUE(b.board);
  ObjectListModel model(b.drawing.get(), BoardTypes);
  DesignManagerSectionView view;
  view.SetModel(&model, false);
  view.resize(500, 300);
  view.show();
  QApplication::processEvents();
  EXPECT_TRUE(view.IsColumnSizingPending());  // no rows to size by
  EXPECT_FALSE(view.TreeView()->isSortingEnabled());

  // The rows arrive after the view is shown, and adding them does the sizing at once, before any
  // event is processed. They are added out of order so that the sorting below has something to
  // change.
  for (const char* name : {"E2", "E1", "E3"})
    model.Add(b.Element(name), QString::fromLatin1(name) + QStringLiteral(" with a rather long name"));
  EXPECT_FALSE(view.IsColumnSizingPending());
  QApplication::processEvents();
  const QHeaderView* header = view.TreeView()->header();
  int total = 0;
  for (int column = 0; column < header->count(); ++column)
    total += header->isSectionHidden(column) ? 0 : header->sectionSize(column);
  // The visible columns together must at least fill the viewport, even if their contents need
  // less.
  EXPECT_GE(total, view.TreeView()->viewport()->width());
  EXPECT_GE(header->sectionSize(0), view.TreeView()->fontMetrics().horizontalAdvance(QStringLiteral("E1 with a rather long name")));

  // Sorting comes a second after the model, by the header's indicator.
  QEventLoop loop;
  // The loop runs a little longer than the one second after which sorting is switched on, so a
  // shorter wait could end too early.
  QTimer::singleShot(1100, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(view.TreeView()->isSortingEnabled());
  // E2 was added first, so E1 at the top shows that the rows were really sorted.
  EXPECT_EQ(ShownNames(view).first(), QStringLiteral("E1 with a rather long name"));
}

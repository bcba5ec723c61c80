/*
 * Offers board statistics to a tree view as groups of rows with a label, a metric and an inch
 * column. BuildTree lays out the items once, and each row holds a getter that asks the collector
 * when a cell is drawn, so no figures are cached. data() finds the item through the index and
 * Cell() formats the value by the row's kind. The getters hold a plain pointer to the collector,
 * which therefore has to outlive any use of the model.
 */
#include "cam_ui/boardpropertiesmodel.h"

#include "cam_ui/processor/drillcollector.h"
#include "kelvoassert.h"

#include <climits>

namespace BoardPropertiesDetail {

// Millimetres per internal unit, and internal units per mil.
constexpr double MmPerUnit = 3.125e-6;
// Tied to the constant above: 8128 units of 3.125e-6 mm make 0.0254 mm, one mil, so neither can
// change alone.
constexpr double UnitsPerMil = 8128;
// 25.4 squared, for areas; the next one is 2.54 squared, for densities.
constexpr double SquareMmPerSquareInch = 645.16;
constexpr double SquareCmPerSquareInch = 6.4516;

QString Fixed(const char* format, double value, int decimals)
{
  // Fixed("%1mm", 1.5, 2) gives "1.50mm"; the number of decimals stays constant, so trailing zeros
  // are kept.
  return QString::fromLatin1(format).arg(value, 0, 'f', decimals, QLatin1Char(' '));
}

} // namespace BoardPropertiesDetail

cBoardPropertyItem::cBoardPropertyItem(const QString& label, int kind, cBoardPropertyItem* parent,
                                       tGetter getter)
    : parent(parent), label(label), kind(kind), getter(std::move(getter))
{
  // An item enters itself in its parent's list, and that list owns it. The row is stored once, so
  // children must not be reordered or removed later without renumbering.
  if (parent) {
    parent->children.push_back(this);
    row = int(parent->children.size()) - 1;
  }
}

cBoardPropertyItem::~cBoardPropertyItem()
{
  // Children go recursively, but the item does not leave its parent's list. Deleting one on its
  // own would leave a dangling pointer there, so the tree is to be deleted from the root.
  for (cBoardPropertyItem* child : children)
    delete child;
}

QString cBoardPropertyItem::Cell(int column) const
{
  if (column == 0)
    return label;
  if (column != 1 && column != 2)
    return QString();
  // An empty value still prints, as zero.
  const QVariant value = getter ? getter() : QVariant();
  // Column 1 is metric and column 2 inches. Counts and plain values have no unit and leave column
  // 2 blank.
  const bool metric = column == 1;
  switch (kind) {
  case bpkCount:
    return metric ? QString::number(value.toInt()) : QString();
  // A length of 8128000 units prints as "25.40mm" and "1.000in": dividing by the units per mil
  // gives 1000 mils, and by 1000 again gives inches.
  case bpkLength:
    return metric
               ? BoardPropertiesDetail::Fixed("%1mm", value.toDouble() * BoardPropertiesDetail::MmPerUnit, 2)
               : BoardPropertiesDetail::Fixed(
                     "%1in", value.toDouble() / BoardPropertiesDetail::UnitsPerMil / 1000, 3);
  case bpkArea: {
    // The value is in square internal units, so the length factor applies twice.
    const double squareMm =
        value.toDouble() * BoardPropertiesDetail::MmPerUnit * BoardPropertiesDetail::MmPerUnit;
    return metric ? BoardPropertiesDetail::Fixed("%1mm2", squareMm, 2)
                  : BoardPropertiesDetail::Fixed("%1in2",
                                                 squareMm / BoardPropertiesDetail::SquareMmPerSquareInch, 2);
  }
  // The value is taken as a number per square centimetre. A square inch is larger, so the figure
  // grows: 2 becomes "2.00cm-2" and "12.90in-2".
  case bpkDensity:
    return metric ? BoardPropertiesDetail::Fixed("%1cm-2", value.toDouble(), 2)
                  : BoardPropertiesDetail::Fixed(
                        "%1in-2", value.toDouble() * BoardPropertiesDetail::SquareCmPerSquareInch, 2);
  case bpkValue:
    return metric ? value.toString() : QString();
  // Groups end here, which leaves their value columns blank.
  default:
    return QString();
  }
}

cBoardPropertiesModel::cBoardPropertiesModel(cDrillCollector* collector, QObject* parent)
    : QAbstractItemModel(parent), collector(collector)
{
  BuildTree();
}

cBoardPropertiesModel::~cBoardPropertiesModel()
{
  // Takes the whole tree with it; the collector is not deleted here.
  delete root;
}

void cBoardPropertiesModel::BuildTree()
{
  // A local copy lets the getters capture the collector pointer itself instead of the model.
  cDrillCollector* c = collector;
  // The root is not shown. It stands for the invalid index and owns the groups.
  root =
      new cBoardPropertyItem(QStringLiteral("root"), bpkGroup, nullptr, [] { return QVariant(QString()); });
  const auto group = [this](const QString& label) {
    return new cBoardPropertyItem(label, bpkGroup, root, [] { return QVariant(QString()); });
  };
  const auto row = [](cBoardPropertyItem* parent, const QString& label, int kind,
                      cBoardPropertyItem::tGetter get) {
    // The result needs no variable, because the constructor hands the new item to its parent.
    new cBoardPropertyItem(label, kind, parent, std::move(get));
  };
  // What needs the outline is empty without one, and so are densities over an outline
  // that encloses nothing: they would divide by zero.
  const auto withOutline = [c](std::function<QVariant()> get) {
    // The outline is tested when the cell is read, not while the tree is built, so an outline that
    // appears later is picked up. Without one an area prints as "0.00mm2".
    return [c, get]() { return c->HasBoardOutline() ? get() : QVariant(); };
  };
  const auto density = [c](std::function<double()> get) {
    return
        [c, get]() { return c->HasBoardOutline() && c->GetBoardArea() > 0 ? QVariant(get()) : QVariant(); };
  };
  const auto smallest = [c](std::vector<int32_t> types) {
    // The getter keeps its own copy of the type list, since it runs long after BuildTree has
    // returned.
    return [c, types]() { return QVariant(c->GetDrillRange(types).first); };
  };
  const auto largest = [c](std::vector<int32_t> types) {
    return [c, types]() { return QVariant(c->GetDrillRange(types).second); };
  };
  const std::vector<int32_t> allTypes{VIA, NPTH, PTH};

  // Groups and rows appear in the view in the order they are created here.
  cBoardPropertyItem* board = group(TR("Board"));
  row(board, TR("Area"), bpkArea, withOutline([c] { return QVariant(c->GetBoardArea()); }));
  row(board, TR("Area (Bounding Box)"), bpkArea,
      withOutline([c] { return QVariant(c->GetBoundingBoxArea()); }));
  row(board, TR("Width"), bpkLength, withOutline([c] {
        const cBox box = c->GetBoundingBox();
        // Converting one side first makes the subtraction run in double, so a very wide box cannot
        // overflow an integer.
        return QVariant(double(box.right) - box.left);
      }));
  row(board, TR("Height"), bpkLength, withOutline([c] {
        const cBox box = c->GetBoundingBox();
        // Height counts upwards: top is expected to be the larger coordinate.
        return QVariant(double(box.top) - box.bottom);
      }));

  cBoardPropertyItem* stackup = group(TR("Stackup"));
  row(stackup, TR("Copper Layers"), bpkCount, [c] { return QVariant(c->GetCopperLayerCount()); });
  row(stackup, TR("Board Thickness"), bpkLength, [c] { return QVariant(c->GetBoardThickness()); });

  cBoardPropertyItem* components = group(TR("Components"));
  row(components, TR("Components on Top Layer"), bpkCount,
      [c] { return QVariant(c->GetTopComponentCount()); });
  row(components, TR("Components on Bottom Layer"), bpkCount,
      [c] { return QVariant(c->GetBottomComponentCount()); });
  row(components, TR("SMD Components on Top Layer"), bpkCount,
      [c] { return QVariant(c->GetTopSmdComponentCount()); });
  row(components, TR("SMD Components on Bottom Layer"), bpkCount,
      [c] { return QVariant(c->GetBottomSmdComponentCount()); });
  row(components, TR("PTH Components on Top Layer"), bpkCount,
      [c] { return QVariant(c->GetTopThtComponentCount()); });
  row(components, TR("PTH Components on Bottom Layer"), bpkCount,
      [c] { return QVariant(c->GetBottomThtComponentCount()); });
  row(components, TR("Component Density Top Layer"), bpkDensity,
      density([c] { return c->GetTopComponentDensity(); }));
  row(components, TR("Component Density Bottom Layer"), bpkDensity,
      density([c] { return c->GetBottomComponentDensity(); }));

  cBoardPropertyItem* pads = group(TR("Pads"));
  row(pads, TR("SMD Pads Top"), bpkCount, [c] { return QVariant(c->GetTopSmdPadCount()); });
  row(pads, TR("SMD Pads Bottom"), bpkCount, [c] { return QVariant(c->GetBottomSmdPadCount()); });
  row(pads, TR("SMD Pad Density Top"), bpkDensity, density([c] { return c->GetTopSmdPadDensity(); }));
  row(pads, TR("SMD Pad Density Bottom"), bpkDensity, density([c] { return c->GetBottomSmdPadDensity(); }));

  cBoardPropertyItem* drills = group(TR("Drills"));
  row(drills, TR("Number of Drills"), bpkCount, [c] { return QVariant(c->GetDrillCount()); });
  row(drills, TR("Number of PTH Drills"), bpkCount, [c] { return QVariant(c->CountDrills(PTH)); });
  row(drills, TR("Number of NPTH Drills"), bpkCount, [c] { return QVariant(c->CountDrills(NPTH)); });
  row(drills, TR("Number of Via Drills"), bpkCount, [c] { return QVariant(c->CountDrills(VIA)); });
  // The overall limits come from one range over the three types together, the later rows from a
  // range over a single type.
  row(drills, TR("Minimum Drill Size"), bpkLength, smallest(allTypes));
  row(drills, TR("Maximum Drill Size"), bpkLength, largest(allTypes));
  row(drills, TR("Minimum PTH Drill Size"), bpkLength, smallest({PTH}));
  row(drills, TR("Maximum PTH Drill Size"), bpkLength, largest({PTH}));
  row(drills, TR("Minimum NPTH Drill Size"), bpkLength, smallest({NPTH}));
  row(drills, TR("Maximum NPTH Drill Size"), bpkLength, largest({NPTH}));
  row(drills, TR("Minimum Via Drill Size"), bpkLength, smallest({VIA}));
  row(drills, TR("Maximum Via Drill Size"), bpkLength, largest({VIA}));

  cBoardPropertyItem* routing = group(TR("Routing"));
  row(routing, TR("Number of Signals"), bpkCount, [c] { return QVariant(c->GetSignalCount()); });
  // The collector answers the largest width when there is no copper wire at all.
  row(routing, TR("Minimum Copper Trace Width"), bpkLength, [c] {
    const int32_t width = c->GetMinTraceWidth();
    // Left as it is, INT_MAX would print as a width of 6710.89mm; zero stands for no trace
    // instead.
    return QVariant(width == INT_MAX ? 0 : width);
  });
}

cBoardPropertyItem* cBoardPropertiesModel::ItemOf(const QModelIndex& index) const
{
  // Qt names the top level by an invalid index, which maps to the root here. A valid index must
  // come from this model, as its pointer is cast unchecked.
  return index.isValid() ? static_cast<cBoardPropertyItem*>(index.internalPointer()) : root;
}

QModelIndex cBoardPropertiesModel::index(int row, int column, const QModelIndex& parent) const
{
  // Checks the row and column against rowCount() and columnCount(), so a parent in a value column
  // yields no children.
  if (!hasIndex(row, column, parent))
    return QModelIndex();
  cBoardPropertyItem* owner = ItemOf(parent);
  if (row < 0 || row >= int(owner->children.size()))
    return QModelIndex();
  // The three cells of a row share one item pointer; the column in the index tells them apart.
  return createIndex(row, column, owner->children[size_t(row)]);
}

QModelIndex cBoardPropertiesModel::parent(const QModelIndex& index) const
{
  if (!index.isValid())
    return QModelIndex();
  cBoardPropertyItem* owner = ItemOf(index)->parent;
  // Groups hang off the hidden root, so they report no parent. Handing out an index for the root
  // would add a level the view does not know.
  if (!owner || owner == root)
    return QModelIndex();
  // The index describes the parent, so it needs the parent's own row: for "Width", row 2 of
  // "Board", it is row 0. Column 0 is the one that has children.
  return createIndex(owner->row, 0, owner);
}

int cBoardPropertiesModel::rowCount(const QModelIndex& parent) const
{
  // Only the first column unfolds.
  if (parent.column() > 0)
    return 0;
  return int(ItemOf(parent)->children.size());
}

int cBoardPropertiesModel::columnCount(const QModelIndex&) const
{
  return 3;
}

QVariant cBoardPropertiesModel::data(const QModelIndex& index, int role) const
{
  // Other roles get an empty value, which leaves fonts, colours and alignment to the view's
  // defaults.
  if (!index.isValid() || role != Qt::DisplayRole)
    return QVariant();
  return ItemOf(index)->Cell(index.column());
}

QVariant cBoardPropertiesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QVariant();
  return section == 0 ? TR("Property") : TR("");
}

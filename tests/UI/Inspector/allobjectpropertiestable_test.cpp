// The table of all object properties: the columns derived from the records, the cells
// of each kind, the check columns, the headers and the stored records.
#include "UI/Inspector/allobjectpropertiestable.h"
#include "kelvorc.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "model/objecttypes.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "settings.h"

#include "message_answers.h"
#include "scoped_setting.h"

#include <QIcon>
#include <QPixmap>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A board with one signal holding a wire and a via of automatic diameter.
struct TableBoard {
  // Members are constructed in the order of their declaration and destroyed in reverse. This one
  // therefore stands before the drawing exists and outlives it, so that messages raised while the
  // drawing is set up, filled or torn down still find it.
  cMessageAnswers answers;
  oDrawing drawing;
  oSignal* signal = nullptr;
  oWire* wire = nullptr;
  oVia* via = nullptr;
  // QStandardItemModel hands out valid indexes only within its own size. With 4 rows and 200
  // columns it can also name cells past the table's last row and column, and it is then the table,
  // not the index, that has to turn them down.
  QStandardItemModel model{4, 200}; // indexes for the cells asked for

  // The objects are read from XML, so the via gets no diameter at all and the wire can be put on a
  // layer the drawing does not have. The argument replaces the %1 in the text: 1 by default, 250
  // for the missing layer.
  explicit TableBoard(int wireLayer = 1)
  {
    drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
    cXmlReadContext reader(QStringLiteral("<signals><signal name=\"GND\">\n"
                                          "<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\" layer=\"%1\" "
                                          "style=\"longdash\"/>\n"
                                          "<via x=\"1\" y=\"0\" extent=\"1-16\" drill=\"0.3\"/>\n"
                                          "</signal></signals>")
                               .arg(wireLayer));
    // The first call steps into the signals element, the second onto the signal inside it, which
    // is where ReadXmlSignal starts. If either finds nothing, all three pointers keep their null.
    reader.readNextStartElement();
    if (reader.readNextStartElement())
      signal = oSignal::ReadXmlSignal(reader, drawing.GetBoard());
    if (signal)
      for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
           it.Next()) {
        // ToWire and ToVia give null for a child of another type, so a via leaves the wire unset
        // and the loop goes on. Once set, a pointer is kept: the first of each type wins.
        if (!wire)
          wire = child->ToWire();
        if (!via)
          via = child->ToVia();
      }
  }
  QModelIndex At(int row, int column) const { return model.index(row, column); }
};

// The column of a kind, or -1.
int ColumnOf(const cAllObjectPropertiesTable& table, int kind)
{
  // Column 0 holds the type icon, so the kinds start at column 1: the kind at index 0 of
  // GetColumns() is in column 1. A missing kind needs its own branch, since -1 + 1 would name the
  // icon column.
  const int at = table.GetColumns().indexOf(kind);
  return at < 0 ? -1 : at + 1;
}

} // namespace

// Section 0 still answers with an empty string when there are no objects, while section 1, which
// would be the first kind, has no value. The two results are different variants, so the test tells
// them apart.
TEST(AllObjectPropertiesTable, EmptyListHasNoColumnsAndNoRows)
{
  cAllObjectPropertiesTable table;
  table.SetObjects(QList<oAny*>());
  EXPECT_EQ(table.GetColumnCount(), 0);
  EXPECT_EQ(table.GetRowCount(), 0);
  QStandardItemModel model(1, 2);
  EXPECT_FALSE(table.data(model.index(0, 0), Qt::DisplayRole).isValid());
  EXPECT_FALSE(table.headerData(1, Qt::Horizontal, Qt::DisplayRole).isValid());
  EXPECT_EQ(table.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(QString()));
}

// A wire and a via share some kinds, such as the name, and differ in others, such as width and
// stop. The test first settles which columns exist and in what order, then reads cells that must
// be empty, then cells with values.
TEST(AllObjectPropertiesTable, AWireAndAViaGiveTheUnionInColumnOrder)
{
  TableBoard b;
  ASSERT_TRUE(b.wire && b.via);
  cAllObjectPropertiesTable table;
  table.SetDrawing(&b.drawing);
  table.SetObjects(QList<oAny*>{b.wire, b.via});
  ASSERT_EQ(table.GetRowCount(), 2);

  PrimitiveAttributeValues wireRecord, viaRecord;
  b.wire->GetProperties(wireRecord, false);
  b.via->GetProperties(viaRecord, false);
  // The expected columns are derived from the two records by walking PropertyColumnOrder, so a
  // kind added to either object does not break the test. What it fixes is the rule: a kind gets a
  // column if at least one record has it, in the order of that list and not of the objects.
  std::vector<int> expected;
  for (int kind : cAllObjectPropertiesTable::PropertyColumnOrder)
    if (wireRecord.Has(kind) || viaRecord.Has(kind))
      expected.push_back(kind);
  EXPECT_EQ(std::vector<int>(table.GetColumns().begin(), table.GetColumns().end()), expected);
  // Kinds of one of them only, and kinds that never become columns.
  EXPECT_GT(ColumnOf(table, pkWidth), 0);
  EXPECT_GT(ColumnOf(table, pkDiameter), ColumnOf(table, pkWidth));
  EXPECT_EQ(ColumnOf(table, pkName), 1);
  EXPECT_EQ(ColumnOf(table, pkPosition), -1);
  EXPECT_EQ(ColumnOf(table, pkViaDiameters), -1);
  // These two asserts secure the premise of the next cases: if the via had a width or the wire a
  // stop, a valid cell there would be right.
  ASSERT_FALSE(viaRecord.Has(pkWidth));
  ASSERT_FALSE(wireRecord.Has(pkStop));

  // A column exists as soon as one object has the kind, so the other object's row has a hole in
  // it. Such a cell must give no value in every role asked for here: an Unchecked check state, for
  // instance, would make a Qt view draw a box for a wire that has no stop.
  const struct {
    const char* what;
    int row;
    int kind;
    int role;
  } empty[] = {
      {"the via's width", 1, pkWidth, Qt::DisplayRole},
      {"the via's width, sort value", 1, pkWidth, Qt::UserRole},
      {"the via's width, check state", 1, pkWidth, Qt::CheckStateRole},
      {"the via's style", 1, pkStyle, Qt::DisplayRole},
      {"the wire's stop", 0, pkStop, Qt::CheckStateRole},
      {"the wire's stop, sort value", 0, pkStop, Qt::UserRole},
      {"the wire's diameter", 0, pkDiameter, Qt::DisplayRole},
  };
  for (const auto& c : empty) {
    ASSERT_GT(ColumnOf(table, c.kind), 0) << c.what;
    EXPECT_FALSE(table.data(b.At(c.row, ColumnOf(table, c.kind)), c.role).isValid()) << c.what;
  }

  // Lengths are expected as this grid formats them, so the test holds whatever unit the new
  // drawing uses.
  const cGridSnap& grid = b.wire->GetDrawingSettings()->grid;
  // One case for each way a cell is made: plain text, a length in grid units, a keyword, a special
  // word for 0, a number followed by a name, and a check state whose display text stays empty. The
  // row is the object's place in the list: 0 the wire, 1 the via.
  const struct {
    const char* what;
    int row;
    int kind;
    int role;
    QVariant expected;
  } cells[] = {
      {"name", 0, pkName, Qt::DisplayRole, QStringLiteral("GND")},
      {"the via's name is its signal's", 1, pkName, Qt::DisplayRole, QStringLiteral("GND")},
      {"width in the grid's unit", 0, pkWidth, Qt::DisplayRole, grid.FormatUnitValue(int32_t(wireRecord.width))},
      {"style keyword", 0, pkStyle, Qt::DisplayRole, QStringLiteral("longdash")},
      {"style keyword as sort value", 0, pkStyle, Qt::UserRole, QStringLiteral("longdash")},
      {"diameter 0 is automatic", 1, pkDiameter, Qt::DisplayRole, QStringLiteral("auto")},
      {"drill", 1, pkDrill, Qt::DisplayRole, grid.FormatUnitValue(int32_t(viaRecord.drill))},
      {"via span", 1, pkVia, Qt::DisplayRole, QStringLiteral("1-16")},
      {"shape keyword", 1, pkShape, Qt::DisplayRole, QStringLiteral("round")},
      {"the net class and its name", 0, pkClass, Qt::DisplayRole, QStringLiteral("0 default")},
      {"stop unchecked", 1, pkStop, Qt::CheckStateRole, int(Qt::Unchecked)},
      {"stop has no text", 1, pkStop, Qt::DisplayRole, QVariant()},
      {"layer number and name", 0, pkLayer, Qt::DisplayRole,
       QStringLiteral("1 ") + b.drawing.GetLayerName(1)},
  };
  for (const auto& c : cells) {
    const int column = ColumnOf(table, c.kind);
    ASSERT_GT(column, 0) << c.what;
    EXPECT_EQ(table.data(b.At(c.row, column), c.role), c.expected) << c.what;
  }

  // Column 0: the type's icon, and its name as tool tip and sort value, no text.
  EXPECT_FALSE(table.data(b.At(0, 0), Qt::DisplayRole).isValid());
  EXPECT_EQ(table.data(b.At(1, 0), Qt::ToolTipRole), QVariant(GetObjectTypeName(otVia)));
  EXPECT_EQ(table.data(b.At(0, 0), Qt::UserRole), QVariant(GetObjectTypeName(otWire)));
  EXPECT_FALSE(table.data(b.At(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
  // Out of range: no value.
  EXPECT_FALSE(table.data(b.At(2, 1), Qt::DisplayRole).isValid());
  EXPECT_FALSE(table.data(b.At(0, table.GetColumnCount() + 1), Qt::DisplayRole).isValid());
  EXPECT_FALSE(table.data(QModelIndex(), Qt::DisplayRole).isValid());
}

// The cell is made of the number, a blank and the layer's name. Without a layer the name is empty
// and the blank remains, hence "250 " with its trailing space.
TEST(AllObjectPropertiesTable, ALayerTheDrawingLacksShowsItsNumberAndABlank)
{
  TableBoard b(250);
  ASSERT_TRUE(b.wire);
  ASSERT_EQ(b.drawing.FindLayerByNumber(250), nullptr);
  cAllObjectPropertiesTable table;
  table.SetDrawing(&b.drawing);
  table.SetObjects(QList<oAny*>{b.wire});
  EXPECT_EQ(table.data(b.At(0, ColumnOf(table, pkLayer)), Qt::DisplayRole), QVariant(QStringLiteral("250 ")));
}

// The same table gives both sizes without a refresh, so the setting is read whenever the swatch is
// asked for. Asking while the setting is absent gives 16 by 16 and also writes "16" back, which
// means that a call to data() can change the configuration.
TEST(AllObjectPropertiesTable, TheLayerSwatchHasTheIconSizeAndStoresItsDefault)
{
  TableBoard b;
  cScopedSetting keep("Interface.IconSize", "24");
  cAllObjectPropertiesTable table;
  table.SetDrawing(&b.drawing);
  table.SetObjects(QList<oAny*>{b.wire});
  const QModelIndex layer = b.At(0, ColumnOf(table, pkLayer));
  EXPECT_EQ(table.data(layer, Qt::DecorationRole).value<QPixmap>().size(), QSize(24, 24));
  KelvoRc.Remove(QStringLiteral("Interface.IconSize"));
  EXPECT_EQ(table.data(layer, Qt::DecorationRole).value<QPixmap>().size(), QSize(16, 16));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Interface.IconSize")), QStringLiteral("16"));
}

// GetColumnCount() leaves out the icon column, so the count is itself the index of the last kind's
// column. A check written as column < count would miss exactly that column, which is why the test
// needs a via, whose last kind is a check kind.
TEST(AllObjectPropertiesTable, ACheckKindInTheLastColumnIsACheckColumn)
{
  TableBoard b;
  cAllObjectPropertiesTable table;
  table.SetDrawing(&b.drawing);
  table.SetObjects(QSet<oAny*>{b.via});
  const int last = table.GetColumnCount();
  ASSERT_GT(last, 0);
  ASSERT_TRUE(cAllObjectPropertiesTable::CheckBoxPropertyKinds.contains(table.GetColumns().last()));
  EXPECT_TRUE(table.IsCheckColumn(b.At(0, last)));
  EXPECT_TRUE(table.IsCheckColumn(b.At(3, last))) << "the row is not looked at";
  EXPECT_FALSE(table.IsCheckColumn(b.At(0, last + 1)));
  EXPECT_FALSE(table.IsCheckColumn(b.At(0, 0)));
  EXPECT_FALSE(table.IsCheckColumn(b.At(0, ColumnOf(table, pkName))));
}

// The header belongs to the kind and not to the objects shown, so it is tested without a table.
// Kinds without a header of their own, and even -1, share one text instead of giving an empty one.
TEST(AllObjectPropertiesTable, HeadersByKindAndSection)
{
  const struct {
    int kind;
    const char* header;
  } headers[] = {{pkLayer, "Layer"},          {pkSmd, "Smd Size"},           {pkVia, "Via Length"},
                 {pkClass, "NetClass"},       {pkLocked, "Lock"},            {pkX, "X1"},
                 {pkCurve, "Wire Curve"},     {pkWireLength, "Length"},      {pkWidthText, "Width"},
                 {pkRepositionAttributes, "Reposition Attributes"},          {60, "Not Implemented"},
                 {62, "Not Implemented"},     {pkOverridden3dPackage, "Not Implemented"},
                 {110, "Not Implemented"},    {pkSelf, "Not Implemented"},   {-1, "Not Implemented"}};
  for (const auto& h : headers)
    EXPECT_EQ(cAllObjectPropertiesTable::GetKindHeader(h.kind), QLatin1String(h.header)) << h.kind;

  TableBoard b;
  cAllObjectPropertiesTable table;
  table.SetDrawing(&b.drawing);
  table.SetObjects(std::set<oAny*>{b.via});
  EXPECT_EQ(table.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(QString()));
  EXPECT_EQ(table.headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("Name")));
  EXPECT_FALSE(table.headerData(table.GetColumnCount() + 1, Qt::Horizontal, Qt::DisplayRole).isValid());
  // Only the horizontal display text is answered; another orientation or role gets no value, even
  // for a section that exists.
  EXPECT_FALSE(table.headerData(1, Qt::Vertical, Qt::DisplayRole).isValid());
  EXPECT_FALSE(table.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

// SetRowProperties replaces what the cells of a row show, while the columns stay as the last
// SetObjects or Refresh worked them out. Refresh reads the objects again, so the stored name and
// class are lost; Clear drops columns and records but keeps the objects as rows.
TEST(AllObjectPropertiesTable, AStoredRecordAddsNoColumnUntilTheNextRefresh)
{
  TableBoard b;
  cAllObjectPropertiesTable table;
  table.SetDrawing(&b.drawing);
  table.SetObjects(QList<oAny*>{b.via});
  const QVector<int> columns = table.GetColumns();
  ASSERT_EQ(ColumnOf(table, pkValue), -1);
  PrimitiveAttributeValues record;
  b.via->GetProperties(record, false);
  record.value = QStringLiteral("10k");
  // The mark makes the record report a value, which would earn a column if the columns were
  // derived now.
  record.Mark(pkValue);
  record.name = QStringLiteral("VCC");
  record.netClass = 99; // past the rules' classes: the number only
  table.SetRowProperties(0, record);
  EXPECT_EQ(table.GetColumns(), columns);
  EXPECT_EQ(table.data(b.At(0, 1), Qt::DisplayRole), QVariant(QStringLiteral("VCC")));
  EXPECT_EQ(table.data(b.At(0, ColumnOf(table, pkClass)), Qt::DisplayRole), QVariant(QStringLiteral("99 ")));
  table.Refresh();
  EXPECT_EQ(table.GetColumns(), columns) << "the via itself reports no value";
  EXPECT_EQ(table.data(b.At(0, 1), Qt::DisplayRole), QVariant(QStringLiteral("GND")));
  table.Clear();
  EXPECT_EQ(table.GetColumnCount(), 0);
  EXPECT_EQ(table.GetRowCount(), 1) << "the rows stay";
  EXPECT_EQ(table.data(b.At(0, 0), Qt::ToolTipRole), QVariant(GetObjectTypeName(otVia)));
  EXPECT_FALSE(table.data(b.At(0, 1), Qt::DisplayRole).isValid()) << "no record, no cells";
}

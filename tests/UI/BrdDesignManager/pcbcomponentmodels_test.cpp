// The device-set, device and device-item lists over a small board: which devices the
// chosen sets list, the cells of a device row as it changes, and the items of the
// chosen devices with their layer test, context actions and order.
#include "UI/BrdDesignManager/pcbcomponentmodels.h"

#include "UI/BrdDesignManager/designmanagertreeview.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "model/o_contac.h"
#include "model/o_macro.h"
#include "model/o_via.h"

#include "board_models_fixture.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QWidget>

namespace {

using BoardModels::ColumnTexts;
using BoardModels::SelectRows;
using BoardModels::tLoaded;
using BoardModels::tParts;

// The texts serve twice: as the expected rows of the set list and as the keys by which the tests
// choose a set, so they must match the model's strings exactly.
const QString AllDevicesRow = QStringLiteral("<All Devices>");
const QString TopDevicesRow = QStringLiteral("<Top Side Devices>");
const QString BottomDevicesRow = QStringLiteral("<Bottom Side Devices>");

// E1 and E2 on top, E3 mirrored to the bottom, B1 of a package without contacts on
// top. S1 joins E1's pad.
tParts ComponentParts()
{
  tParts parts;
  // BARE holds one wire and neither a pad nor an SMD, which gives the device list a row whose
  // contact count is 0.
  parts.packages = BoardModels::TwoContactPackage() +
                   QStringLiteral("<package name=\"BARE\">\n"
                                  "<wire x1=\"0\" y1=\"0\" x2=\"2\" y2=\"0\" width=\"0.2\" layer=\"21\"/>\n"
                                  "</package>\n");
  // E3 stands before B1 although it is on the other side. With both sides chosen, board order
  // gives E1, E2, E3, B1, while a list grouped by side would put E3 first or last and fail.
  parts.elements = QStringLiteral(
      "<element name=\"E1\" library=\"fix\" package=\"P\" value=\"10k\" x=\"10\" y=\"10\"/>\n"
      "<element name=\"E2\" library=\"fix\" package=\"P\" value=\"22k\" x=\"20\" y=\"10\"/>\n"
      "<element name=\"E3\" library=\"fix\" package=\"P\" value=\"1n\" x=\"30\" y=\"10\" rot=\"MR0\"/>\n"
      "<element name=\"B1\" library=\"fix\" package=\"BARE\" value=\"\" x=\"40\" y=\"10\"/>\n");
  // Pad "1" of both E1 and E2 is on S1 and contact "2" is on no signal, so the signal column has
  // filled and empty cells within one device.
  parts.signalList = QStringLiteral("<signal name=\"S1\">\n<contactref element=\"E1\" pad=\"1\"/>\n"
                                 "<contactref element=\"E2\" pad=\"1\"/>\n</signal>\n");
  return parts;
}

// The device-set list, the device list and the item list, chained as the panel chains
// them.
struct tComponentChain {
  // The order of the members matters: the models take the raw pointer of the drawing and the
  // selection models the address of their model. The board is therefore built first and destroyed
  // last.
  tLoaded board{ComponentParts()};
  PcbComponentSetsModel sets{board.drawing.get(), nullptr};
  QItemSelectionModel setSelection{&sets};
  PcbComponentSetModel devices{board.drawing.get(), nullptr, nullptr};
  QItemSelectionModel deviceSelection{&devices};
  PcbComponentItemsModel items{board.drawing.get(), nullptr, nullptr};

  // The device list is rebuilt explicitly after the selection changes. The item list is not
  // touched here, so it keeps its rows until ChooseDevices runs.
  void ChooseSets(const QStringList& texts)
  {
    SelectRows(setSelection, texts);
    devices.Rebuild(&setSelection);
  }
  // Works on the rows the device list holds at that moment, so ChooseSets has to run first. The
  // order of the names counts: {"E2", "E1"} lists the items of E2 before those of E1.
  void ChooseDevices(const QStringList& names)
  {
    SelectRows(deviceSelection, names);
    items.Rebuild(&deviceSelection);
  }
  // Gives -1 for a name that is not listed. Rows shift when a device leaves, so a number found
  // earlier may then belong to another device.
  int RowOf(const QAbstractItemModel& model, const QString& name) const
  {
    return ColumnTexts(model).indexOf(name);
  }
};

}  // namespace

TEST(PcbComponentSets, AlwaysTheThreeUntranslatedRowsAndEveryElementMapsToTheFirst)
{
  tComponentChain chain;
  ASSERT_TRUE(chain.board.board);
  EXPECT_EQ(ColumnTexts(chain.sets), QStringList({AllDevicesRow, TopDevicesRow, BottomDevicesRow}));
  // One set is chosen before the rebuild to show that the selection passed in does not filter the
  // set list itself.
  chain.ChooseSets({TopDevicesRow});
  chain.sets.Rebuild(&chain.setSelection);
  EXPECT_EQ(ColumnTexts(chain.sets), QStringList({AllDevicesRow, TopDevicesRow, BottomDevicesRow}));
  EXPECT_EQ(chain.sets.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Device Set"));
  EXPECT_FALSE(chain.sets.headerData(0, Qt::Horizontal, UserRole::DelegateTypeRole).isValid());

  // E3 is on the bottom, yet the answer is row 0, the row of all devices, and not row 2.
  const QItemSelection forElement = chain.sets.SelectionFor(chain.board.Element("E3"));
  ASSERT_EQ(forElement.size(), 1);
  EXPECT_EQ(forElement.first().top(), 0);
  EXPECT_EQ(forElement.first().bottom(), 0);
  // A signal and a null pointer both give an empty selection, not row 0.
  EXPECT_TRUE(chain.sets.SelectionFor(chain.board.Signal("S1")).isEmpty());
  EXPECT_TRUE(chain.sets.SelectionFor(nullptr).isEmpty());
  // A partial update never adds rows to the fixed list.
  chain.sets.ApplyPartialUpdate({chain.board.Element("E1")}, {}, {}, {});
  EXPECT_EQ(chain.sets.rowCount(), 3);
}

TEST(PcbComponentSet, TheChosenSetsListEachMatchingElementOnceInBoardOrder)
{
  // The fourth case names the bottom first and still expects board order. In the fifth, E1 matches
  // both the first and the second set but may appear only once.
  const struct {
    QStringList sets;
    QStringList devices;
  } cases[] = {
      {{}, {}},
      {{TopDevicesRow}, {"E1", "E2", "B1"}},
      {{BottomDevicesRow}, {"E3"}},
      {{BottomDevicesRow, TopDevicesRow}, {"E1", "E2", "E3", "B1"}},
      {{AllDevicesRow, TopDevicesRow, BottomDevicesRow}, {"E1", "E2", "E3", "B1"}},
      {{AllDevicesRow}, {"E1", "E2", "E3", "B1"}},
  };
  tComponentChain chain;
  ASSERT_TRUE(chain.board.board);
  for (const auto& c : cases) {
    chain.ChooseSets(c.sets);
    EXPECT_EQ(ColumnTexts(chain.devices), c.devices) << c.sets.join(',').toStdString();
  }
  // Without a selection model nothing is listed.
  chain.devices.Rebuild(nullptr);
  EXPECT_EQ(chain.devices.rowCount(), 0);
}

TEST(PcbComponentSet, WithNoSetChosenAnInsertedElementIsNotListed)
{
  tComponentChain chain;
  ASSERT_TRUE(chain.board.board);
  chain.ChooseSets({});
  // The first list of a partial update names inserted objects, the second removed and the third
  // changed ones. E1 is offered as inserted here, but it matches no chosen set and gets no row.
  chain.devices.ApplyPartialUpdate({chain.board.Element("E1")}, {}, {}, {});
  EXPECT_EQ(chain.devices.rowCount(), 0);
  // The same rule one list further on: the contact has a device, but that device is not chosen.
  chain.items.ApplyPartialUpdate({chain.board.Element("E1")->GetPlacedPackage()->FindContact("1")}, {}, {}, {});
  EXPECT_EQ(chain.items.rowCount(), 0);
}

TEST(PcbComponentSet, DeviceRowCellsFollowLockingAndAMirroredTopDeviceLeavesForGood)
{
  tComponentChain chain;
  ASSERT_TRUE(chain.board.board);
  chain.ChooseSets({TopDevicesRow});
  oElement* e1 = chain.board.Element("E1");
  const int row = chain.RowOf(chain.devices, "E1");
  ASSERT_EQ(row, 0);
  // Reads the model anew at each call, so the same row and column can be checked before and after
  // an update.
  const auto cell = [&](int r, int column, int role = Qt::DisplayRole) {
    return chain.devices.index(r, column).data(role);
  };
  EXPECT_EQ(cell(row, 1).toString(), QStringLiteral("P"));
  EXPECT_EQ(cell(row, 2).toString(), QStringLiteral("10k"));
  EXPECT_EQ(cell(row, 3).toString(), QStringLiteral("TOP"));
  EXPECT_EQ(cell(row, 4).toInt(), 2);
  // With the top side chosen the rows are E1, E2, B1, so this looks at row 2. The count is a real
  // 0 there.
  EXPECT_EQ(cell(chain.RowOf(chain.devices, "B1"), 4).toInt(), 0) << "a package without contacts";
  EXPECT_EQ(AnyObjectFromVariant(cell(row, 0, UserRole::AnyObjectRole)), e1);
  // Column 6 answers the display role with the element itself and not with a finished text, unlike
  // the columns before it.
  EXPECT_EQ(AnyObjectFromVariant(cell(row, 6)), e1);
  EXPECT_EQ(cell(row, 0, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
  EXPECT_EQ(cell(row, 4, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
  EXPECT_EQ(cell(row, 5, Qt::ToolTipRole).toString(), QStringLiteral("Unlocked"));
  // The vertical header carries the context action of a whole row, here the lock state that the
  // icon in column 5 shows.
  EXPECT_EQ(chain.devices.headerData(row, Qt::Vertical, UserRole::ContextActionRole).toInt(),
            int(DesignManagerContextActions::Unlocked));
  EXPECT_EQ(chain.devices.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Pos. (mm)"));

  e1->SetLocked(true);
  // The model learns of the new lock state through the list of changed objects.
  chain.devices.ApplyPartialUpdate({}, {}, {e1}, {});
  EXPECT_EQ(cell(row, 5, Qt::ToolTipRole).toString(), QStringLiteral("Locked"));
  // QIcon has no equality operator, so the cache keys are compared. The next check is needed too:
  // if both states shared one icon, this one would pass without proving anything.
  EXPECT_EQ(qvariant_cast<QIcon>(cell(row, 5, Qt::DecorationRole)).cacheKey(), chain.devices.LockedIcon().cacheKey());
  EXPECT_NE(chain.devices.LockedIcon().cacheKey(), chain.devices.UnlockedIcon().cacheKey());
  EXPECT_EQ(chain.devices.headerData(row, Qt::Vertical, UserRole::ContextActionRole).toInt(),
            int(DesignManagerContextActions::Locked));

  // Mirrored while only the top side is chosen: its row goes and partial updates do
  // not bring it back; the next rebuild lists it again.
  const cRotation upright = e1->GetRotation();
  // Only the mirror bit is set and the angle stays. The former rotation is held by value, so it
  // can be put back below.
  e1->SetRotation(cRotation(uint16_t(upright.word | cRotation::MirrorBit)));
  chain.devices.ApplyPartialUpdate({}, {}, {e1}, {});
  EXPECT_EQ(ColumnTexts(chain.devices), QStringList({"E2", "B1"}));
  e1->SetRotation(upright);
  // E1 matches the top side again, but a change only concerns rows that exist, and its row is
  // gone.
  chain.devices.ApplyPartialUpdate({}, {}, {e1}, {});
  EXPECT_EQ(ColumnTexts(chain.devices), QStringList({"E2", "B1"}));
  chain.devices.Rebuild(&chain.setSelection);
  EXPECT_EQ(ColumnTexts(chain.devices), QStringList({"E1", "E2", "B1"}));

  // SelectionFor matches the exact name only.
  EXPECT_EQ(chain.devices.SelectionFor(chain.board.Element("E2")).size(), 1);
  // E3 is on the board but not in this list, since only the top side is chosen.
  EXPECT_TRUE(chain.devices.SelectionFor(chain.board.Element("E3")).isEmpty());
}

TEST(PcbComponentItems, ItemsOfTheChosenDevicesInSelectionOrderWithTheirCells)
{
  tComponentChain chain;
  ASSERT_TRUE(chain.board.board);
  chain.ChooseSets({AllDevicesRow});
  EXPECT_EQ(chain.items.rowCount(), 0) << "no device chosen";
  // Remembered before any item is listed, to compare once the name texts have been resolved per
  // device.
  oAny* const context = chain.board.drawing->GetSettings().currentObject;
  // E2 is chosen before E1, against board order. Each device gives four rows, so rows 0 to 3
  // belong to E2 and rows 4 to 7 to E1.
  chain.ChooseDevices({"E2", "E1"});
  // Per device: its own texts (the name placed from the package's ">NAME", shown with
  // the device's name), then the contacts and the wires of the placed package.
  EXPECT_EQ(ColumnTexts(chain.items, 1), QStringList({"E2", "E2", "E2", "E2", "E1", "E1", "E1", "E1"}));
  EXPECT_EQ(ColumnTexts(chain.items, 0, Qt::ToolTipRole),
            QStringList({"Attribute", "Pad", "Smd", "Line", "Attribute", "Pad", "Smd", "Line"}));
  EXPECT_EQ(ColumnTexts(chain.items, 0, UserRole::SortRole), ColumnTexts(chain.items, 0, Qt::ToolTipRole));
  EXPECT_EQ(ColumnTexts(chain.items, 2), QStringList({"E2", "1", "2", "", "E1", "1", "2", ""}));
  EXPECT_EQ(ColumnTexts(chain.items, 3), QStringList({"", "S1", "", "", "", "S1", "", ""}));
  EXPECT_EQ(ColumnTexts(chain.items, 4),
            QStringList({"tNames", "Pads", "Top", "tPlace", "tNames", "Pads", "Top", "tPlace"}));
  EXPECT_EQ(chain.board.drawing->GetSettings().currentObject, context) << "the placeholder context is restored";

  // Rows 1 and 5 are the pads and rows 2 and 6 the SMDs of the two devices; like items must offer
  // the same actions.
  const struct {
    int row;
    int actions;
  } contexts[] = {{1, 305}, {2, 49}, {5, 305}, {6, 49}};
  for (const auto& c : contexts)
    EXPECT_EQ(chain.items.headerData(c.row, Qt::Vertical, UserRole::ContextActionRole).toInt(), c.actions) << c.row;
  // Row 0 is the name text and row 3 the wire; they give an invalid variant, not a 0.
  for (int row : {0, 3})
    EXPECT_FALSE(chain.items.headerData(row, Qt::Vertical, UserRole::ContextActionRole).isValid()) << row;

  // The wire's length, 5 mm, in internal units; the others have none.
  EXPECT_NEAR(chain.items.index(3, 8).data().toDouble(), 5 * 320000.0, 1.0);
  // Row 1 is a pad: its length cell is invalid, so it cannot be mistaken for a length of 0.
  EXPECT_FALSE(chain.items.index(1, 8).data().isValid());
  for (int column = 0; column < 9; ++column)
    EXPECT_EQ(chain.items.index(0, column).data(Qt::TextAlignmentRole).toInt(),
              int(column < 5 ? Qt::AlignLeft : Qt::AlignRight))
        << column;

  // Headers: an untranslated icon-only type column sorted by its type name, the
  // device column hidden automatically.
  EXPECT_EQ(chain.items.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
  EXPECT_EQ(chain.items.headerData(0, Qt::Horizontal, UserRole::DelegateTypeRole).toInt(),
            int(DelegateType::Decoration));
  // The header names the role to sort by. The type column shows only an icon, so it sorts by the
  // type name; the length column below names no such role.
  EXPECT_EQ(chain.items.headerData(0, Qt::Horizontal, UserRole::SortRole).toInt(), int(UserRole::SortRole));
  EXPECT_EQ(chain.items.headerData(1, Qt::Horizontal, UserRole::HideableRole).toInt(), int(HideableType::AutoHide));
  EXPECT_EQ(chain.items.headerData(8, Qt::Horizontal).toString(), QStringLiteral("Length (mm)"));
  EXPECT_EQ(chain.items.headerData(8, Qt::Horizontal, UserRole::DelegateTypeRole).toInt(),
            int(DelegateType::GridUnits));
  EXPECT_FALSE(chain.items.headerData(8, Qt::Horizontal, UserRole::SortRole).isValid());
}

TEST(PcbComponentItems, HiddenLayersAreLeftOutUntilShowAllAndARebuild)
{
  tComponentChain chain;
  ASSERT_TRUE(chain.board.board);
  chain.ChooseSets({AllDevicesRow});
  oPackage* placed = chain.board.Element("E1")->GetPlacedPackage();
  // The via goes into the placed package of E1 alone, so no other device lists it. In internal
  // units, 320000 to the millimetre, 256000 is 0.8 mm.
  auto* via = new oVia(placed);
  via->Set(0, 3 * 320000, 0, 256000, 0, cViaSpan(0xF0), false);
  placed->Insert(via);

  // Hiding layer 17 drops the pad. The SMD stays, as it is listed on layer Top.
  chain.board.SetLayerShown(17, false);
  chain.ChooseDevices({"E1"});
  EXPECT_EQ(ColumnTexts(chain.items, 0, Qt::ToolTipRole), QStringList({"Attribute", "Smd", "Via", "Line"}));
  EXPECT_EQ(chain.items.index(2, 4).data().toString(), QStringLiteral("Top-Bottom"));

  chain.board.SetLayerShown(18, false);
  chain.items.Rebuild(&chain.deviceSelection);
  EXPECT_EQ(ColumnTexts(chain.items, 0, Qt::ToolTipRole), QStringList({"Attribute", "Smd", "Line"})) << "a via counts as layer 18";

  // The switch alone leaves the three rows as they are; the rebuild below brings back the pad and
  // the via, although layers 17 and 18 are still hidden.
  chain.items.SetShowAllLayers(true);
  EXPECT_EQ(chain.items.rowCount(), 3) << "only a rebuild lists more";
  chain.items.Rebuild(&chain.deviceSelection);
  EXPECT_EQ(ColumnTexts(chain.items, 0, Qt::ToolTipRole), QStringList({"Attribute", "Pad", "Smd", "Via", "Line"}));

  // Partial updates: a removed contact loses its row, an inserted one of a chosen
  // device gets one, one of another device does not.
  oContact* pad = placed->FindContact(QStringLiteral("1"));
  // The pad is only reported as removed. It stays in the package, so the pointer can be used again
  // for the insertion.
  chain.items.ApplyPartialUpdate({}, {pad}, {}, {});
  EXPECT_EQ(ColumnTexts(chain.items, 0, Qt::ToolTipRole), QStringList({"Attribute", "Smd", "Via", "Line"}));
  // Pad "1" of E2 is refused since only E1 is chosen. The pad of E1 is accepted with layer 17
  // hidden because all layers are still being shown.
  chain.items.ApplyPartialUpdate({pad, chain.board.Element("E2")->GetPlacedPackage()->FindContact("1")}, {}, {}, {});
  // An inserted item is appended, so the pad now comes last and not in its place after the name
  // text as a rebuild would list it.
  EXPECT_EQ(ColumnTexts(chain.items, 0, Qt::ToolTipRole), QStringList({"Attribute", "Smd", "Via", "Line", "Pad"}));
  EXPECT_EQ(ColumnTexts(chain.items, 1), QStringList({"E1", "E1", "E1", "E1", "E1"}));
}

TEST(PcbComponentItems, DevicesAndTheirItemsShownInTheDesignManagerViews)
{
  tComponentChain chain;
  ASSERT_TRUE(chain.board.board);
  chain.ChooseSets({AllDevicesRow});
  chain.ChooseDevices({"E1", "E3"});
  // Declared after the chain, so the window and its views are destroyed before the models they
  // show.
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* deviceView = new DesignManagerTreeView(&window);
  auto* itemView = new DesignManagerTreeView(&window);
  layout->addWidget(deviceView);
  layout->addWidget(itemView);
  for (DesignManagerTreeView* view : {deviceView, itemView})
    view->SetDocument(chain.board.drawing.get());
  deviceView->setModel(&chain.devices);
  itemView->setModel(&chain.items);
  window.resize(1400, 260);
  const QImage picture = SaveScreenshot(&window, QStringLiteral("board_manager_devices"));
  // Only a lower bound: it tells that the views painted something without depending on exact
  // pixels.
  EXPECT_GT(CountInk(picture), 3000);
  // The length delegates format the stored internal units in the grid's unit.
  EXPECT_TRUE(itemView->DelegateFor(DelegateType::GridUnits));
  // The check before this one matters: without it two null pointers would compare equal here.
  // Column 8 is the length, whose header asks for this delegate.
  EXPECT_EQ(itemView->itemDelegateForColumn(8), itemView->DelegateFor(DelegateType::GridUnits));
}

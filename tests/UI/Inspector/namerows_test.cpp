// The rows of an object's identity as the page builds them: the name (read-only for a
// net seen from a module's sheet, the bus editor for a bus), the value (lines for a
// text, the part's device name on a board beside its schematic) and the rows of
// modules and module instances, and what an edit through them writes.
#include "UI/Inspector/anypropertiesinspector.h"
#include "UI/Inspector/singleanypropertiesinspector.h"

#include "commands/d_busdialog.h"
#include "comboboxsetups/comboboxsetups.h"
#include "dialogs/u_dialog.h"
#include "model/namecheck.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "model/o_elemen.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/objecttypes.h"
#include "model/properties.h"

#include "../../application/window_cleanup.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "inspector_fixture.h"
#include "message_answers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace namerows_test {

using namespace InspectorFixture;

QString DataText(const char* path)
{
  return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(path)));
}

// A schematic of two resistors, an amplifier of two gates and the module DIV (port IN,
// nets IN and OUT on its one sheet) placed twice, as M1 and M2.
QString ModuleSchematicText()
{
  return DataText("checks/data/consist-base.sch");
}

struct tModuleSchematic : tInspectedSchematic {
  explicit tModuleSchematic(const QString& text = ModuleSchematicText()) : tInspectedSchematic(text)
  {
    drawing->SetCurrentObject(drawing->GetSchematic()->GetSheet(1));
  }
  oModule* Module() const { return drawing->GetSchematic()->FindModule(QStringLiteral("DIV")); }
  oSheet* ModuleSheet() const
  {
    for (oAny* entry : InspectedEntries(Module()->GetSheets()))
      return entry->ToSheet();
    return nullptr;
  }
  oModInst* Instance(const char* name) const
  {
    return drawing->GetSchematic()->GetSheet(1)->FindModInst(QLatin1String(name));
  }
  // The first wire of the sheet's net of that name.
  static oWire* NetWire(oSheet* sheet, const char* name)
  {
    oNet* net = sheet ? sheet->FindNet(QLatin1String(name)) : nullptr;
    if (!net)
      return nullptr;
    for (oAny* segment : InspectedEntries(net->GetChildren()))
      for (oAny* entry : InspectedEntries(segment->ToSegment()->GetChildren()))
        if (oWire* wire = entry->ToWire())
          return wire;
    return nullptr;
  }
};

// The busses D[0..7] and DATA:D0,D1 with nets beside them, on one sheet.
struct tBusSchematic : tInspectedSchematic {
  tBusSchematic() : tInspectedSchematic(DataText("commands/data/busses.sch"))
  {
    drawing->SetCurrentObject(drawing->GetSchematic()->GetSheet(1));
  }
  oBus* Bus(const char* name) const
  {
    for (oAny* entry : InspectedEntries(drawing->GetSchematic()->GetSheet(1)->GetBusses()))
      if (entry->GetName() == QLatin1String(name))
        return entry->ToBus();
    return nullptr;
  }
  oWire* BusWire(const char* name) const
  {
    for (oAny* segment : InspectedEntries(Bus(name)->GetChildren()))
      for (oAny* entry : InspectedEntries(segment->ToSegment()->GetChildren()))
        if (oWire* wire = entry->ToWire())
          return wire;
    return nullptr;
  }
};

// The rows given, one after the other, somewhere in the page's rows.
::testing::AssertionResult HasRun(const std::vector<tShownRow>& rows, const std::vector<tShownRow>& run)
{
  for (size_t at = 0; at + run.size() <= rows.size(); ++at)
    if (std::equal(run.begin(), run.end(), rows.begin() + long(at)))
      return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "rows:";
  for (const tShownRow& row : rows)
    failure << "\n  " << row;
  return failure;
}

QStringList ItemTexts(const QComboBox* combo)
{
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i)
    texts << combo->itemText(i);
  return texts;
}

// The value row's "overwrites device name" box, or null.
QCheckBox* OverwriteBox(const cAnyPropertiesInspector& page)
{
  for (QCheckBox* box : page.GetPropertiesWidget()->findChildren<QCheckBox*>())
    if (box->text() == QLatin1String("overwrites device name"))
      return box;
  return nullptr;
}

// What the page's groups show for a module instance: the instance, then its module.
QList<cPropertyGroup> InstanceAndModule(oModInst* instance, const PrimitiveAttributeValues& record)
{
  return {{GetInspectorKinds(instance, record), instance->GetTypeName(), instance},
          {GetInspectorKinds(instance->GetModule(), record), instance->GetModule()->GetTypeName(),
           instance->GetModule()}};
}

// A page that hands the bus editor's text to the bus, as the page of one bus wire does.
class tBusWirePage : public tRowsPage {
public:
  tBusWirePage(oWire* wire, oDrawing* drawing, bool dialogMode = false)
      : tRowsPage({wire}, drawing, dialogMode), wire(wire)
  {
  }
  void CommitPendingEdits() override
  {
    if (busNameEditor && wire->Parent())
      busNameEditor->ApplyToSelectedBus(wire, wire->Parent()->ToSegment());
  }
  cCmdBusDialog* BusEditor() const { return busNameEditor; }

  oWire* wire;
};

// The rows of the cases that need no schematic beside a board.
TEST(NameRows, EachCaseShowsItsNameValueAndModuleRows)
{
  cMessageAnswers answers;
  const struct {
    const char* name;
    // Makes the page in the drawings given.
    std::function<std::unique_ptr<tRowsPage>(tModuleSchematic&, tBusSchematic&, tInspectedBoard&)> page;
    std::vector<tShownRow> run;
    std::function<void(tRowsPage&)> check;
  } cases[] = {
      {"a net seen from the top sheet",
       [](tModuleSchematic& s, tBusSchematic&, tInspectedBoard&) {
         return std::make_unique<tRowsPage>(QList<oAny*>{tModuleSchematic::NetWire(s.ModuleSheet(), "IN")},
                                            s.drawing.get());
       },
       {{"Name", "cStringEdit", true, "IN"}},
       nullptr},
      {"a net segment while the module's sheet is edited",
       [](tModuleSchematic& s, tBusSchematic&, tInspectedBoard&) {
         s.drawing->SetCurrentObject(s.ModuleSheet());
         return std::make_unique<tRowsPage>(QList<oAny*>{tModuleSchematic::NetWire(s.ModuleSheet(), "IN")},
                                            s.drawing.get());
       },
       {{"Name", "cStringEdit", true, "IN (read-only)"}},
       nullptr},
      {"a bus",
       [](tModuleSchematic&, tBusSchematic& b, tInspectedBoard&) {
         return std::make_unique<tRowsPage>(QList<oAny*>{b.BusWire("D[0..7]")}, b.drawing.get());
       },
       {},
       [](tRowsPage& page) {
         const std::vector<tShownRow> shown = ShownRows(page);
         EXPECT_EQ(FindRow(shown, QStringLiteral("Name")), nullptr);
         auto* editor = page.GetPropertiesWidget()->findChild<cCmdBusDialog*>();
         ASSERT_NE(editor, nullptr);
         EXPECT_TRUE(editor->isVisibleTo(page.GetPropertiesWidget()));
         EXPECT_EQ(editor->Form().line_name->text(), QStringLiteral("D[0..7]"));
         QGridLayout* grid = page.GetPropertiesWidget()->findChild<QGridLayout*>();
         int row = -1, column = -1, rows = 0, columns = 0;
         grid->getItemPosition(grid->indexOf(editor), &row, &column, &rows, &columns);
         EXPECT_EQ(column, 0);
         EXPECT_EQ(columns, 2) << "the editor spans both columns, without a label";
         EXPECT_EQ(page.GetRowRegistry().count(pkName), 0u);
       }},
      {"a text",
       [](tModuleSchematic&, tBusSchematic&, tInspectedBoard& board) {
         return std::make_unique<tRowsPage>(QList<oAny*>{board.Text()}, board.drawing.get());
       },
       {{"&Value", "cTextEdit", true, "HELLO"}, {"", "QLabel", true, "Shift+Enter to add a new line"}},
       [](tRowsPage& page) {
         EXPECT_EQ(OverwriteBox(page), nullptr) << "no device name to overwrite";
       }},
      {"a module instance",
       [](tModuleSchematic& s, tBusSchematic&, tInspectedBoard&) {
         oModInst* instance = s.Instance("M1");
         auto page = std::make_unique<tRowsPage>(QList<oAny*>{instance}, s.drawing.get());
         page->ShowGroups(InstanceAndModule(instance, page->GetProperties()));
         return page;
       },
       {{"Name", "cStringEdit", true, "M1"},
        {"&Offset", "cComboBox4Numbers", true, "0"}},
       [](tRowsPage& page) {
         const std::vector<tShownRow> rows = ShownRows(page);
         EXPECT_EQ(FindRow(rows, QStringLiteral("&Variant")), nullptr) << "the module has no variants";
       }},
      // The module's rows show what the module is; its ports only in its own group.
      {"the module of a module instance",
       [](tModuleSchematic& s, tBusSchematic&, tInspectedBoard&) {
         oModInst* instance = s.Instance("M1");
         auto page = std::make_unique<tRowsPage>(QList<oAny*>{instance}, s.drawing.get());
         page->ShowGroups(InstanceAndModule(instance, page->GetProperties()));
         return page;
       },
       {{"Name", "QLineEdit", true, "DIV (read-only)"},
        {"&Prefix", "cStringEdit", true, "D (read-only)"},
        {"&Size", "cUnitEdit", true, "1.2 (read-only)"},
        {"Ports", "QTreeWidget", true, ""}},
       nullptr},
      {"a module",
       [](tModuleSchematic& s, tBusSchematic&, tInspectedBoard&) {
         return std::make_unique<tRowsPage>(QList<oAny*>{s.Module()}, s.drawing.get());
       },
       {{"Name", "QLineEdit", true, "DIV (read-only)"},
        {"&Prefix", "cStringEdit", true, "D (read-only)"},
        {"&Size", "cUnitEdit", true, "1.2 (read-only)"},
        {"Ports", "QTreeWidget", true, ""}},
       [](tRowsPage& page) {
         auto* ports = page.GetPropertiesWidget()->findChild<QTreeWidget*>();
         ASSERT_NE(ports, nullptr);
         ASSERT_EQ(ports->topLevelItemCount(), 1);
         EXPECT_EQ(ports->topLevelItem(0)->text(0), QStringLiteral("IN"));
         EXPECT_EQ(ports->topLevelItem(0)->text(1), QStringLiteral("in"));
         EXPECT_EQ(page.GetRowRegistry().at(pkModule).size(), 3u) << "prefix, width and height";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tModuleSchematic schematic;
    tBusSchematic busses;
    tInspectedBoard board;
    std::unique_ptr<tRowsPage> page = c.page(schematic, busses, board);
    ASSERT_NE(page, nullptr);
    if (!c.run.empty())
      EXPECT_TRUE(HasRun(ShownRows(*page), c.run));
    if (c.check)
      c.check(*page);
  }
}

// The module schematic with offsets on the instances: M2 100, and two more instances
// with 300, M3 beside M1 and M4 on the second sheet; the module has the variants A and B.
QString OffsetsSchematicText()
{
  QString text = ModuleSchematicText();
  text.replace(QStringLiteral("<moduleinst name=\"M2\" module=\"DIV\""),
               QStringLiteral("<moduleinst name=\"M3\" module=\"DIV\" x=\"152.4\" y=\"50.8\" offset=\"300\">\n"
                              "</moduleinst>\n<moduleinst name=\"M2\" module=\"DIV\" offset=\"100\""));
  text.replace(QStringLiteral("<sheet>\n<plain>\n</plain>\n<instances>\n<instance part=\"IC1\" gate=\"B\""),
               QStringLiteral("<sheet>\n<plain>\n</plain>\n<moduleinsts>\n"
                              "<moduleinst name=\"M4\" module=\"DIV\" x=\"101.6\" y=\"50.8\" offset=\"300\">\n"
                              "</moduleinst>\n</moduleinsts>\n<instances>\n<instance part=\"IC1\" gate=\"B\""));
  text.replace(QStringLiteral("<variantdefs>\n</variantdefs>"),
               QStringLiteral("<variantdefs>\n<variantdef name=\"A\"/>\n<variantdef name=\"B\"/>\n</variantdefs>"));
  return text;
}

TEST(NameRows, TheOffsetsOfTheOtherInstancesAreLeftOutButTheInstancesOwnStays)
{
  cMessageAnswers answers;
  const struct {
    const char* instance;
    QList<int> leftOut;
  } cases[] = {
      {"M1", {100, 300}},
      // M4 on the other sheet has 300 too; it is M3's own offset.
      {"M3", {100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instance);
    tModuleSchematic schematic(OffsetsSchematicText());
    oModInst* instance = schematic.Instance(c.instance);
    ASSERT_NE(instance, nullptr);
    tRowsPage page({instance}, schematic.drawing.get());
    auto* combo = page.EditorOf<cComboBox4Numbers>(pkOffset);
    ASSERT_NE(combo, nullptr);
    QStringList expected;
    for (int offset = 0; offset <= 10000; offset += 100)
      if (!c.leftOut.contains(offset))
        expected << QString::number(offset);
    EXPECT_EQ(ItemTexts(combo), expected);
    EXPECT_EQ(combo->currentText(), QString::number(instance->GetOffset()));
    EXPECT_FALSE(combo->isEditable());
  }
}

TEST(NameRows, AModuleWithVariantsOffersThemAfterAnEmptyEntry)
{
  cMessageAnswers answers;
  tModuleSchematic schematic(OffsetsSchematicText());
  tRowsPage page({schematic.Instance("M1")}, schematic.drawing.get());
  const std::vector<tShownRow> rows = ShownRows(page);
  EXPECT_TRUE(HasRun(rows, {{"&Offset", "cComboBox4Numbers", true, "0"}, {"&Variant", "cComboBox4QStrings", true, ""}}));
  auto* combo = page.EditorOf<cComboBox4QStrings>(pkModuleVariant);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(ItemTexts(combo), (QStringList{QString(), QStringLiteral("A"), QStringLiteral("B")}));
}

// A page that keeps what the value row's box told it.
class tValuePage : public tRowsPage {
public:
  using tRowsPage::tRowsPage;
  void OverwritesDeviceNameSlot(bool on) override { told << on; }
  QList<bool> told;
};

class NameRowsOfAPair : public tInspectedPair {};

TEST_F(NameRowsOfAPair, TheValueRowFollowsThePartInTheSchematic)
{
  const struct {
    const char* name;
    const char* element;
    // Prepares the board before the page is built.
    std::function<void(NameRowsOfAPair&)> prepare;
    std::vector<tShownRow> run;
    bool overwriteBox;
  } cases[] = {
      {"a part whose value is its own", "R1", nullptr, {{"&Value", "cStringEdit", true, "10k"}}, false},
      // The schematic has no part of the element's name any more.
      {"an element without a part", "R9",
       [](NameRowsOfAPair& t) { t.Element("R1")->SetName(QStringLiteral("R9")); },
       {{"&Value", "cStringEdit", false, "10k"}}, false},
      // The device set gives no values of their own: the value is the device's name.
      {"a part whose value is its device's name", "IC1", nullptr,
       {{"&Value", "cStringEdit", false, "LM358 (read-only)"}, {"", "QCheckBox", true, "off"}}, true},
      {"a part while an assembly variant is current", "IC1",
       [](NameRowsOfAPair& t) { t.Drawing()->GetSettings().currentVariant = QStringLiteral("LITE"); },
       {{"&Value", "cStringEdit", false, "LM358 (read-only)"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.prepare)
      c.prepare(*this);
    oElement* element = Element(c.element);
    ASSERT_NE(element, nullptr);
    tValuePage page({element}, Drawing());
    // The page answers for one object only from here on.
    page.ResetAfterStateChanged();
    const std::vector<tShownRow> rows = ShownRows(page);
    EXPECT_TRUE(HasRun(rows, c.run));
    QCheckBox* box = OverwriteBox(page);
    EXPECT_EQ(box != nullptr, c.overwriteBox);
    if (box) {
      box->click();
      box->click();
      EXPECT_EQ(page.told, (QList<bool>{true, false})) << "each toggle reaches the page";
    }
    // The next case finds the board as it was opened.
    if (oElement* renamed = Element("R9"))
      renamed->SetName(QStringLiteral("R1"));
    Drawing()->GetSettings().currentVariant.clear();
  }
}

// On the page of the element, unchecking "overwrites device name" after checking it
// shows the device's name again, and the value can no longer be edited; nothing is
// applied by the box itself.
TEST_F(NameRowsOfAPair, UncheckingOverwritesDeviceNamePutsTheDeviceNameBack)
{
  const QString before = Drawing()->WriteString();
  cSingleAnyPropertiesInspector page(nullptr, Element("IC1"), cInspectorViewState(), false);
  tInspectorHooks hooks;
  hooks.Install(page);
  QCheckBox* box = OverwriteBox(page);
  ASSERT_NE(box, nullptr);
  const auto registered = page.GetRowRegistry().find(pkValue);
  ASSERT_NE(registered, page.GetRowRegistry().end());
  auto* value = dynamic_cast<cStringEdit*>(registered->second.front());
  ASSERT_NE(value, nullptr);
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(value->isEnabled());
  box->click();
  EXPECT_TRUE(value->isEnabled());
  value->setText(QStringLiteral("OPAMP"));
  box->click();
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(value->text(), QStringLiteral("LM358"));
  EXPECT_FALSE(value->isEnabled());
  EXPECT_EQ(Drawing()->WriteString(), before);
}

// An edit through each of the rows: one step that writes the change, and one undo that
// gives the original text back.
TEST(NameRows, AnEditThroughANameValueOrOffsetRowIsOneStepThatOneUndoTakesBack)
{
  cMessageAnswers answers;
  const struct {
    const char* name;
    // The drawing, the object in it and the edit through the page.
    std::function<std::unique_ptr<tInspectedDrawing>()> drawing;
    std::function<oAny*(tInspectedDrawing&)> object;
    std::function<void(tRowsPage&)> edit;
    const char* written;
  } cases[] = {
      {"a net's name", [] { return std::unique_ptr<tInspectedDrawing>(new tModuleSchematic()); },
       [](tInspectedDrawing& d) { return tModuleSchematic::NetWire(d.drawing->GetSchematic()->GetSheet(1), "SIG"); },
       [](tRowsPage& p) {
         auto* edit = p.EditorOf<cStringEdit>(pkName);
         ASSERT_NE(edit, nullptr);
         edit->setText(QStringLiteral("SENSE"));
         edit->Accept(nullptr, true);
       },
       "<net name=\"SENSE\""},
      {"a text's value of two lines", [] { return std::unique_ptr<tInspectedDrawing>(new tInspectedBoard()); },
       [](tInspectedDrawing& d) { return static_cast<tInspectedBoard&>(d).Text(); },
       [](tRowsPage& p) {
         auto* edit = p.EditorOf<cTextEdit>(pkValue);
         ASSERT_NE(edit, nullptr);
         edit->setPlainText(QStringLiteral("HELLO\nWORLD"));
         edit->Accept(nullptr, true);
       },
       ">HELLO\nWORLD</text>"},
      {"a module instance's offset", [] { return std::unique_ptr<tInspectedDrawing>(new tModuleSchematic()); },
       [](tInspectedDrawing& d) { return static_cast<tModuleSchematic&>(d).Instance("M1"); },
       [](tRowsPage& p) {
         auto* combo = p.EditorOf<cComboBox4Numbers>(pkOffset);
         ASSERT_NE(combo, nullptr);
         const int index = combo->findText(QStringLiteral("200"));
         ASSERT_GE(index, 0);
         combo->setCurrentIndex(index);
         emit combo->activated(index);
         emit combo->textActivated(combo->itemText(index));
       },
       "offset=\"200\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<tInspectedDrawing> shown = c.drawing();
    oAny* object = c.object(*shown);
    ASSERT_NE(object, nullptr);
    const QString before = shown->Xml();
    tRowsPage page({object}, shown->drawing.get());
    tInspectorHooks hooks;
    hooks.Install(page);
    c.edit(page);
    const QString after = shown->Xml();
    EXPECT_EQ(shown->StepNames(), QStringList{QStringLiteral("Changing Properties")});
    const QString written = QString::fromLatin1(c.written);
    EXPECT_EQ(after.count(written), before.count(written) + 1) << NewLines(before, after);
    shown->Log().Undo(true);
    EXPECT_EQ(shown->Xml(), before);
  }
}

// The bus editor's text names the bus in one step; a text the bus cannot take leaves
// the design and the undo log as they were.
TEST(NameRows, TheBusEditorNamesTheBusInOneStepAndARefusedTextChangesNothing)
{
  const struct {
    const char* typed;
    const char* busName;
    const char* message;
  } cases[] = {
      {"D[0..7],x", "D[0..7],X", nullptr},
      // Net D0 ends on the bus.
      {"Q[0..3]", "D[0..7]",
       "You cannot have nets physically connected to the bus that are not part of the bus specification You must "
       "rename these nets, or remove their connection to this bus. "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    cMessageAnswers answers;
    tBusSchematic busses;
    oWire* wire = busses.BusWire("D[0..7]");
    ASSERT_NE(wire, nullptr);
    oBus* bus = busses.Bus("D[0..7]");
    const QString before = busses.Xml();
    tBusWirePage page(wire, busses.drawing.get());
    tInspectorHooks hooks;
    hooks.Install(page);
    cCmdBusDialog* editor = page.BusEditor();
    ASSERT_NE(editor, nullptr);
    editor->Form().line_name->setText(QString::fromLatin1(c.typed));
    emit editor->Form().line_name->editingFinished();
    EXPECT_EQ(bus->GetName(), QString::fromLatin1(c.busName));
    EXPECT_EQ(answers.Texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    EXPECT_EQ(hooks.suspended, 1);
    EXPECT_EQ(hooks.resumed, 1);
    if (!c.message) {
      EXPECT_EQ(busses.StepNames(), QStringList{QStringLiteral("Changing Properties")});
      busses.Log().Undo(true);
    } else {
      EXPECT_EQ(busses.Log().GetStepCount(), 0) << busses.StepNames().join(QLatin1Char(',')).toStdString();
    }
    EXPECT_EQ(busses.Xml(), before);
  }
}

// What makes the name or the value read-only holds after an edit of another row.
TEST(NameRows, ANameOrValueShownReadOnlyStaysSoAfterAnEditOfAnotherRow)
{
  cMessageAnswers answers;
  const struct {
    const char* name;
    std::function<std::unique_ptr<tInspectedDrawing>()> drawing;
    std::function<oAny*(tInspectedDrawing&)> object;
    int kind;
    std::function<void(tRowsPage&)> edit;
  } cases[] = {
      {"a net's name while the module's sheet is edited",
       [] {
         auto* schematic = new tModuleSchematic();
         schematic->drawing->SetCurrentObject(schematic->ModuleSheet());
         return std::unique_ptr<tInspectedDrawing>(schematic);
       },
       [](tInspectedDrawing& d) { return tModuleSchematic::NetWire(static_cast<tModuleSchematic&>(d).ModuleSheet(), "IN"); },
       pkName,
       [](tRowsPage& p) {
         auto* style = p.EditorOf<QComboBox>(pkStyle);
         ASSERT_NE(style, nullptr);
         style->setCurrentIndex(1);
         emit style->activated(1);
       }},
      {"an element's value under an assembly variant",
       [] {
         auto* board = new tInspectedBoard();
         board->drawing->GetSettings().currentVariant = QStringLiteral("LITE");
         return std::unique_ptr<tInspectedDrawing>(board);
       },
       [](tInspectedDrawing& d) { return static_cast<tInspectedBoard&>(d).Element("E1"); },
       pkValue,
       [](tRowsPage& p) {
         auto* locked = p.EditorOf<cCheckBox>(pkLocked);
         ASSERT_NE(locked, nullptr);
         locked->click();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<tInspectedDrawing> shown = c.drawing();
    oAny* object = c.object(*shown);
    ASSERT_NE(object, nullptr);
    tRowsPage page({object}, shown->drawing.get());
    tInspectorHooks hooks;
    hooks.Install(page);
    auto* edit = page.EditorOf<cStringEdit>(c.kind);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    c.edit(page);
    EXPECT_EQ(shown->StepNames(), QStringList{QStringLiteral("Changing Properties")});
    EXPECT_TRUE(edit->isReadOnly());
  }
}

// The Properties dialog checks a new name as the owner of the shown name wants it: a
// net reserves ":" as well, a module instance "&".
TEST(NameRows, TheDialogChecksTheNameWithTheModeOfItsOwner)
{
  const struct {
    const char* name;
    std::function<oAny*(tModuleSchematic&)> object;
    const char* typed;
    const char* message;
  } cases[] = {
      {"a net", [](tModuleSchematic& s) { return tModuleSchematic::NetWire(s.drawing->GetSchematic()->GetSheet(1), "SIG"); },
       "S:X", "Invalid or reserved character ':' in name: 'S:X'"},
      {"a module instance", [](tModuleSchematic& s) { return s.Instance("M1"); }, "M&1",
       "Invalid or reserved character '&' in name: 'M&1'"},
      {"a net's plain name", [](tModuleSchematic& s) { return tModuleSchematic::NetWire(s.drawing->GetSchematic()->GetSheet(1), "SIG"); },
       "SX", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cMessageAnswers answers;
    tModuleSchematic schematic;
    oAny* object = c.object(schematic);
    ASSERT_NE(object, nullptr);
    const QString before = schematic.Xml();
    tRowsPage page({object}, schematic.drawing.get(), true);
    auto* edit = page.EditorOf<cStringEdit>(pkName);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->validator(), cObjectNameValidator::Instance());
    // Past the validator, as a pasted text might come.
    edit->setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(page.Apply(), c.message == nullptr);
    EXPECT_EQ(answers.Texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    if (c.message) {
      EXPECT_EQ(schematic.Log().GetStepCount(), 0);
      EXPECT_EQ(schematic.Xml(), before);
    } else {
      EXPECT_EQ(schematic.StepNames(), QStringList{QStringLiteral("Change properties")});
      EXPECT_TRUE(schematic.Xml().contains(QStringLiteral("<net name=\"SX\"")));
    }
  }
}

// In the Properties dialog the bus editor's changes wait for the dialog.
TEST(NameRows, InTheDialogTheBusEditorAppliesNothingByItself)
{
  cMessageAnswers answers;
  tBusSchematic busses;
  const QString before = busses.Xml();
  tBusWirePage page(busses.BusWire("D[0..7]"), busses.drawing.get(), true);
  cCmdBusDialog* editor = page.BusEditor();
  ASSERT_NE(editor, nullptr);
  editor->Form().line_name->setText(QStringLiteral("D[0..7],X"));
  emit editor->Form().line_name->editingFinished();
  EXPECT_EQ(busses.Log().GetStepCount(), 0);
  EXPECT_EQ(busses.Xml(), before);
}

// Escape or Enter in the bus editor's fields leaves the editor in the panel.
TEST(NameRows, TheBusEditorStaysInThePanelOnEscapeAndEnter)
{
  cMessageAnswers answers;
  tBusSchematic busses;
  tBusWirePage page(busses.BusWire("D[0..7]"), busses.drawing.get());
  tInspectorHooks hooks;
  hooks.Install(page);
  page.show();
  cCmdBusDialog* editor = page.BusEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    QTest::keyClick(editor->Form().line_name, key);
    EXPECT_TRUE(editor->isVisible()) << key;
  }
  EXPECT_EQ(answers.Texts(), QStringList());
}

} // namespace namerows_test

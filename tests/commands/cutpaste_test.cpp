/*
 * Drives cGroupBuffer, the carrier of cut and copied drawings and of pasted pin lists, by way of
 * the application's clipboard. A selection is written out by one buffer and read back by another,
 * so that what the reader finds can only have come through the text. Where plain text is pasted,
 * the drawing handed to ReadClipboard decides whether it is considered as a pin list at all. The
 * helpers at the top fill the clipboard directly, which lets the error cases supply content that
 * no copy would produce. The clipboard is shared by the whole process, so a test has to fill it
 * before it reads.
 */
#include "commands/cutpaste.h"
#include "geometry/primitiv.h"
#include "library/ClipboardPinGenerator.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "model/o_module.h"
#include "model/o_schematicgroup.h"
#include "model/o_symbol.h"

#include "../model/board_file.h"
#include "../model/library_objects.h"
#include "../model/test_schematic.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>
#include <memory>

namespace CutPasteTest {

using namespace BoardFileTest;

// Offers the data under this one type and no other. The clipboard takes ownership of the
// QMimeData, so it must not be deleted or kept here.
void PutOnClipboard(const char* mimeType, const QByteArray& data)
{
  auto* mime = new QMimeData();
  mime->setData(QString::fromLatin1(mimeType), data);
  QGuiApplication::clipboard()->setMimeData(mime);
}

// The counterpart for plain text, as another program would offer it: there is no drawing format
// beside it.
void PutTextOnClipboard(const QString& text)
{
  auto* mime = new QMimeData();
  mime->setText(text);
  QGuiApplication::clipboard()->setMimeData(mime);
}

// Stands in for the empty libraries section of the board document. Package P has a single smd,
// which is why the copied element is later expected to have exactly one contact; the wire adds
// none.
const char* const kBoardWithElement =
    "<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P\">\n"
    "<smd name=\"1\" x=\"-1\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
    "<wire x1=\"0\" y1=\"-3\" x2=\"1\" y2=\"-3\" width=\"0.2\" layer=\"21\"/>\n"
    "</package>\n</packages>\n</library>\n</libraries>\n";

// A library drawing that edits a symbol with the pins given.
using tSymbolDrawing = LibraryObjects::tEditedSymbol;

// Looks the names up in symbol PINLIST, the one a pasted pin list arrives in. A null drawing or a
// missing library or symbol gives an empty list, so a failure shows as a difference in the
// comparison and not as a crash.
QStringList PinNamesOf(const oDrawing* drawing)
{
  QStringList names;
  const oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  const oSymbol* symbol = library ? library->FindSymbol(QStringLiteral("PINLIST")) : nullptr;
  if (symbol)
    for (const oPin* pin : symbol->GetPins())
      names << pin->GetName();
  return names;
}

} // namespace CutPasteTest

using namespace CutPasteTest;

TEST(GroupBuffer, TheReferenceIsTheBoxCentreTruncatedTowardZero)
{
  // Halves that are not whole go toward zero on both sides of it: -3 and 0 give -1.5 and so -1,
  // while -5 and -2 give -3.5 and so -3. Rounding down would give -2 and -4. In the last row the
  // extremes cancel out to 0.
  const struct {
    cBox box;
    int32_t x, y;
  } cases[] = {
      {cBox(-3, 0, 0, 5), -1, 2},
      {cBox(1, 1, 4, 4), 2, 2},
      {cBox(-5, -5, -2, -2), -3, -3},
      {cBox(-640000000, -640000000, 640000000, 640000000), 0, 0},
  };
  for (const auto& c : cases) {
    // Starting at 99, which no row expects, shows up a call that leaves its outputs untouched.
    int32_t x = 99, y = 99;
    cGroupBuffer::GetReferenceCentre(c.box, x, y);
    EXPECT_EQ(x, c.x) << c.box.left << " " << c.box.right;
    EXPECT_EQ(y, c.y) << c.box.bottom << " " << c.box.top;
  }
}

TEST(GroupBuffer, AMarkedElementTravelsThroughTheClipboardWithItsPackage)
{
  // Both replacements rely on the exact text of the empty sections, line breaks included. If the
  // document were laid out differently, nothing would be replaced and R1 would not be found.
  const tLoadedBoard loaded = LoadBoard(BoardDocument([](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<libraries>\n</libraries>\n"), QLatin1String(kBoardWithElement));
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n<element name=\"R1\" library=\"lib\" package=\"P\" x=\"2\" y=\"1\"/>\n"
                                "<element name=\"R2\" library=\"lib\" package=\"P\" x=\"9\" y=\"1\"/>\n</elements>\n"));
    return body;
  }));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  // R2 uses the same package but stays unselected, so its absence from the copy shows that the
  // selection is what counts.
  loaded.drawing->SelectTree(loaded.Board()->FindElement(QStringLiteral("R1")));

  cGroupBuffer buffer;
  // The reference goes in as internal units and is written in millimetres: 320000 becomes x="1"
  // and -640000 becomes y="-2". The last number is passed through as it is.
  buffer.PutOnClipboard(loaded.drawing.get(), 320000, -640000, 5);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->formats(), QStringList{QStringLiteral("application/kelvo-drawing")}) << "no plain text is offered";
  EXPECT_TRUE(data->data(QStringLiteral("application/kelvo-drawing"))
                  .startsWith("<reference x=\"1\" y=\"-2\" m=\"5\">\n<?xml"));

  // A second buffer does the reading, so its x, y and m can't be left over from the writing one.
  cGroupBuffer reader;
  std::unique_ptr<oDrawing> pasted(reader.ReadClipboard(nullptr));
  ASSERT_TRUE(pasted) << reader.readReport.toStdString();
  EXPECT_FALSE(reader.HasError());
  EXPECT_EQ(reader.x, 320000);
  EXPECT_EQ(reader.y, -640000);
  EXPECT_EQ(reader.m, 5);
  ASSERT_TRUE(pasted->GetBoard());
  const oElement* copy = pasted->GetBoard()->FindElement(QStringLiteral("R1"));
  ASSERT_TRUE(copy) << "the element comes with the library that binds it";
  EXPECT_EQ(copy->GetContacts().size(), 1u);
  EXPECT_FALSE(pasted->GetBoard()->FindElement(QStringLiteral("R2"))) << "only the group is copied";

  // Without a reference line the previous reference stays.
  QString text = QString::fromUtf8(data->data(QStringLiteral("application/kelvo-drawing")));
  // Cuts everything up to and including the first line break, which leaves the XML declaration as
  // the start of the data.
  text.remove(0, text.indexOf(QLatin1Char('\n')) + 1);
  PutOnClipboard("application/kelvo-drawing", text.toUtf8());
  reader.x = 7, reader.y = 8, reader.m = 9;
  std::unique_ptr<oDrawing> again(reader.ReadClipboard(nullptr));
  EXPECT_TRUE(again);
  EXPECT_EQ(reader.x, 7);
  EXPECT_EQ(reader.y, 8);
  EXPECT_EQ(reader.m, 9);
}

TEST(GroupBuffer, ACopiedSheetSelectionTakesItsGroupsMembersAndItsModuleAlong)
{
  // Sheet 2 holds R1's gate in group G1; module M has a sheet with one plain wire.
  struct tDesign : TestSchematic::tSchematicDrawing {
    oSchematicGroup* group = new oSchematicGroup;
    // Member initialisers run after the base class and in the order written. The module needs
    // Schematic(), the sheet needs the module and the wire needs the sheet, so these lines must
    // keep their order.
    oModule* module = new oModule(Schematic());
    oSheet* moduleSheet = new oSheet(module);
    oWire* moduleWire = new oWire(moduleSheet);
    tDesign() : tSchematicDrawing(2)
    {
      oDevice* device = AddDevice(QStringLiteral("R"));
      AddGate(device->GetDeviceSet(), QStringLiteral("G"), AddSymbol(device), 0);
      oInstance* gate = Place(AddPart(QStringLiteral("R1"), device), QStringLiteral("G"), 0, 0, cRotation(), 2);
      group->SetName(QStringLiteral("G1"));
      Step([&] { Schematic()->Add(group); });
      Step([&] { group->AddObject(gate); });
      module->SetName(QStringLiteral("M"));
      Schematic()->Insert(module);
      module->Insert(moduleSheet);
      moduleWire->Set(0, 0, 254000, 0, 48768, 94, 0);
      moduleSheet->Insert(moduleWire);
    }
  };
  const struct {
    const char* what;
    // Runs after the design is built: it sets the selection and returns the sheet that is made
    // current, which need not be the sheet holding the selected objects.
    std::function<oSheet*(tDesign&)> select; // answers the sheet being edited
    bool group;                              // G1, R1 and its gate come along
    bool module;
  } cases[] = {
      {"only a group selected",
       [](tDesign& d) {
         d.drawing.SelectObjects({d.group->GetSheetGroup()});
         return d.Sheet(2);
       },
       true, false},
      {"a stale selection on sheet 1",
       [](tDesign& d) {
         d.drawing.SelectObjects({d.group->GetSheetGroup()});
         // The net and its sheet are both flagged as holding a selection, while sheet 2 is the one
         // being edited. STALE must therefore not turn up in the copy.
         oNet* stale = d.AddNet(QStringLiteral("STALE"), 1);
         stale->SetFlagsRecursive(ofSelected, true);
         d.Sheet(1)->SetFlags(ofContainsSelected);
         return d.Sheet(2);
       },
       true, false},
      {"a wire on a module sheet",
       [](tDesign& d) {
         d.moduleWire->SetFlags(ofSelected);
         return d.moduleSheet;
       },
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new design for each case, because the selection flags set by one would otherwise reach the
    // next.
    tDesign d;
    ASSERT_TRUE(d.group->GetSheetGroup());
    d.drawing.SetCurrentObject(c.select(d));
    const QString text = cGroupBuffer::BuildClipboardText(&d.drawing, 0, 0, 0);
    cGroupBuffer reader;
    std::unique_ptr<oDrawing> copy(reader.ReadClipboardText(text));
    ASSERT_TRUE(copy) << reader.readReport.toStdString();
    const oSchematic* schematic = copy->GetSchematic();
    ASSERT_TRUE(schematic);
    EXPECT_EQ(schematic->FindGroup(QStringLiteral("G1")) != nullptr, c.group);
    EXPECT_EQ(schematic->FindPart(QStringLiteral("R1")) != nullptr, c.group);
    if (c.group) {
      // The source has two sheets, but only the edited one is copied, so sheet 2 arrives as sheet
      // 1.
      EXPECT_EQ(schematic->GetSheetCount(), 1);
      if (oSheet* sheet = schematic->GetSheet(1)) {
        EXPECT_EQ(sheet->GetInstances().Count(), 1);
        EXPECT_FALSE(sheet->FindNet(QStringLiteral("STALE")));
      }
    }
    const oModule* module = schematic->FindModule(QStringLiteral("M"));
    EXPECT_EQ(module != nullptr, c.module);
    if (module) {
      EXPECT_EQ(module->GetSheetCount(), 1);
      if (oSheet* sheet = module->GetSheet(1)) {
        EXPECT_EQ(sheet->GetChildren().Count(), 1);
      }
    }
  }
}

TEST(GroupBuffer, ReadingErrorsNameTheirCause)
{
  oDrawing board;
  board.InitNewDrawing(QStringLiteral("b"), emBoard);
  tSymbolDrawing symbol({});
  // The target matters as much as the data. With a board or no drawing at all, plain text counts
  // as an empty clipboard, error 1; with a symbol it is examined as a pin list, and prose gives
  // error 2. Data of the drawing format that can't be read gives error 3 in both forms tried.
  const struct {
    const char* what;
    std::function<void()> put;
    oDrawing* target;
    uint32_t error;
    const char* text;
  } cases[] = {
      {"nothing", [] { QGuiApplication::clipboard()->setMimeData(new QMimeData()); }, &board, 1,
       "Clipboard buffer is empty!"},
      {"text with a board", [] { PutTextOnClipboard(QStringLiteral("VCC\nGND\n")); }, &board, 1,
       "Clipboard buffer is empty!"},
      {"text without a drawing", [] { PutTextOnClipboard(QStringLiteral("VCC\n")); }, nullptr, 1,
       "Clipboard buffer is empty!"},
      {"prose with a symbol", [] { PutTextOnClipboard(QStringLiteral("this is a sentence\nand another one\n")); },
       &symbol.drawing, 2, "Clipboard does not contain pin list data!"},
      {"garbage", [] { PutOnClipboard("application/kelvo-drawing", "<reference x=\"0\" y=\"0\" m=\"0\">\nno xml"); },
       &board, 3, "Error converting clipboard data!"},
      {"a foreign document", [] { PutOnClipboard("application/kelvo-drawing", "<?xml version=\"1.0\"?><html/>"); },
       &board, 3, "Error converting clipboard data!"},
  };
  for (const auto& c : cases) {
    c.put();
    cGroupBuffer buffer;
    // The unique_ptr takes over the drawing, so one returned against expectation is still deleted.
    std::unique_ptr<oDrawing> drawing(buffer.ReadClipboard(c.target));
    EXPECT_FALSE(drawing) << c.what;
    EXPECT_EQ(buffer.error, c.error) << c.what;
    EXPECT_TRUE(buffer.HasError()) << c.what;
    EXPECT_EQ(buffer.GetErrorText().toStdString(), c.text) << c.what;
  }
  // Empty text while a symbol is edited: nothing to read, and no error of the buffer.
  PutTextOnClipboard(QString());
  cGroupBuffer buffer;
  EXPECT_FALSE(std::unique_ptr<oDrawing>(buffer.ReadClipboard(&symbol.drawing)));
  EXPECT_FALSE(buffer.HasError());
  EXPECT_EQ(buffer.GetErrorText(), QString());
  buffer.error = cGroupBuffer::geUnexpected;
  EXPECT_EQ(buffer.GetErrorText(), QStringLiteral("Unexpected paste from clipboard error!"));
}

TEST(GroupBuffer, APinListBecomesASymbolAndReportsItsRenames)
{
  tSymbolDrawing target({QStringLiteral("GND"), QStringLiteral("OUT")});
  // GND is already a pin of the target, so the three pasted ones become GND@2 to GND@4 and GND@1
  // stays free for the existing pin. The empty line gives no pin, "\r\n" ends a line as "\n" does,
  // and "in a" becomes IN_A.
  PutTextOnClipboard(QStringLiteral("GND\r\nin a\nGND\n\nGND\nreset\nVCC\n"));
  cGroupBuffer buffer;
  std::unique_ptr<oDrawing> drawing(buffer.ReadClipboard(&target.drawing));
  ASSERT_TRUE(drawing) << buffer.readReport.toStdString();
  EXPECT_TRUE(buffer.readReport.isEmpty()) << buffer.readReport.toStdString();
  EXPECT_EQ(buffer.x, 0);
  EXPECT_EQ(buffer.m, 0);
  EXPECT_EQ(PinNamesOf(drawing.get()),
            (QStringList{"GND@2", "IN_A", "GND@3", "GND@4", "RESET", "VCC"}));
  ASSERT_TRUE(buffer.GetExistingPinNames());
  // The existing pin is listed once for every pasted name that clashed with it, so three times
  // here.
  EXPECT_EQ(*buffer.GetExistingPinNames(), (QStringList{"GND", "GND", "GND"})) << "the existing pin PASTE must rename";

  const PinListPasteReport& report = buffer.GetReport();
  EXPECT_TRUE(report.HasChanges());
  EXPECT_EQ(report.GetSymbolName(), QStringLiteral("OPAMP"));
  // The three GND entries are expected with the last one first, unlike the order of the pins. VCC
  // kept its name and is not listed.
  EXPECT_EQ(report.FormatPastedChanges().toStdString(),
            "Pasted pin name changes: \n\nGND => GND@4\nGND => GND@3\nGND => GND@2\nin a => IN_A\nreset => RESET\n\n");
  EXPECT_EQ(report.FormatPreexistingChanges(), QString());

  // Copies share the report: what PASTE adds through one shows in the other.
  cGroupBuffer copy = buffer;
  copy.AddPreexistingPinChange(QStringLiteral("GND"), QStringLiteral("GND@1"));
  EXPECT_EQ(buffer.GetReport().FormatPreexistingChanges().toStdString(),
            "Pre-existing pin name changes: \n\nGND => GND@1\n\n");
  EXPECT_TRUE(buffer.GetReport().BuildText().contains(QLatin1String("Symbol: OPAMP")));
}

TEST(GroupBuffer, TheRenameMessageNeedsAPinListAndARename)
{
  // Only a pasted pin list together with at least one rename shows the message; each of the two
  // lacking the other stays silent.
  const struct {
    bool pinList;
    bool renamed;
    bool shown;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& c : cases) {
    cMessageAnswers answers;
    cGroupBuffer buffer;
    buffer.pinListPasted = c.pinList;
    if (c.renamed)
      buffer.AddPreexistingPinChange(QStringLiteral("A"), QStringLiteral("A@1"));
    buffer.ShowPinListReport();
    EXPECT_EQ(answers.Contains(QStringLiteral("Some pins have been renamed, please see report for details")), c.shown)
        << c.pinList << c.renamed;
  }
}

TEST(GroupBuffer, PlainListsOfNamesAreTakenAndProseIsNot)
{
  // What counts is the mean number of words a line: 4 words on 3 lines pass, 6 words on 3 lines do
  // not. Lines without any word give nothing to take. A refusal shows as empty XML.
  const struct {
    const char* text;
    bool taken;
  } cases[] = {
      {"A\nB\nC\n", true},
      {"A\nB C\nD\n", true},        // a mean of 1.33 words: still a list
      {"A B\nC D\nE F\n", false},   // two words a line
      {"\n\n", false},
  };
  for (const auto& c : cases) {
    QStringList existing;
    const ClipboardPinGenerator generator(QString::fromLatin1(c.text), nullptr, &existing, nullptr);
    EXPECT_EQ(!generator.BuildSymbolXml().isEmpty(), c.taken) << c.text;
  }
}

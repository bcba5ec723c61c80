/*
 * Checks net and bus labels against the schematic labels.sch or a small one built in memory:
 * loading and saving, the text shown, cross references to other sheets, the outline, the box,
 * property changes and dragging. A label takes its text from the net or bus it hangs on, and a
 * cross reference also depends on the other sheets and on a global format option. tLabelFile
 * therefore sets that option before it loads the file, and tests that need another format override
 * it for a limited scope.
 */
#include "model/o_label.h"

#include "file_contents.h"
#include "font/textlayout.h"
#include "kelvorc.h"
#include "model/o_bus.h"
#include "model/o_junction.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "optionvariables.h"
#include "UI/Inspector/PropertySet.h"

#include "primitive_sheet.h"
#include "recording_device.h"
#include "test_objects.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <vector>

using TestObjects::mm;
using TestObjects::tScopedValue;

namespace o_label_test {

// labels.sch: VCC on sheets 1 and 3, SIG on all three, GND on sheet 1 only, and the
// bus DATA:D[0..7] on sheet 1; every net is one wire from (0, 0) to (10.16 mm, 0).
struct tLabelFile {
  // The program's default format, whatever earlier tests left in the option.
  tScopedValue<QString> defaultFormat{OptionVariables.xrefLabelFormat.text, QString()};
  // Has to stand above drawing: the loader writes into it while drawing is being initialised, so
  // it must be constructed by then.
  QString report;
  std::unique_ptr<oDrawing> drawing =
    TestSchematic::LoadSchematicText(QString::fromUtf8(ReadFileBytes(TestSchematic::SchematicDataPath("labels.sch"))),
                                     &report);
  oSheet* Sheet(int number) const { return drawing->GetSchematic()->GetSheet(number); }
  // Gives the first segment of the net, which is enough as each net here is a single wire. A net
  // missing from the sheet gives null, but the Labels overload that takes a net name passes the
  // result straight on, so callers must name a net that is there.
  oSegment* Segment(int sheet, const char* net) const
  {
    const oNet* found = Sheet(sheet)->FindNet(QLatin1String(net));
    return found ? found->GetChildren().First()->ToSegment() : nullptr;
  }
  // The labels of the segment in list order.
  std::vector<oLabel*> Labels(const oSegment* segment) const
  {
    std::vector<oLabel*> labels;
    // The iterator wants a non-const list; the loop only reads it. List order matters, because the
    // tests pick labels by index.
    for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (oLabel* label = child->ToLabel())
        labels.push_back(label);
    return labels;
  }
  std::vector<oLabel*> Labels(int sheet, const char* net) const { return Labels(Segment(sheet, net)); }
  oLabel* BusLabel() const
  {
    return Labels(Sheet(1)->GetBusses().First()->ToBus()->GetChildren().First()->ToSegment())[0];
  }
  // Renames the net on every sheet, as the whole-schematic rename would.
  void RenameNet(const char* from, const QString& to) const
  {
    // Sheets without the net are passed over: VCC, for example, is not on sheet 2. The rename must
    // reach every sheet that has the net, since a cross reference finds its target by the shared
    // name.
    for (int sheet = 1; sheet <= 3; ++sheet)
      if (oNet* net = Sheet(sheet)->FindNet(QLatin1String(from)))
        net->SetName(to);
  }
};

// One label element in a net segment of a schematic file.
QString FileWithLabel(const QString& label)
{
  const QString fixture = QString::fromUtf8(ReadFileBytes(TestSchematic::SchematicDataPath("labels.sch")));
  QString text = fixture;
  // The replacement works on the exact text, attribute order included. If labels.sch spelled this
  // element differently, nothing would be replaced and the tests would load the plain fixture.
  const QString first = QStringLiteral("<label x=\"2.54\" y=\"0\" size=\"1.778\" layer=\"95\"/>");
  return text.replace(first, label);
}

} // namespace o_label_test

using namespace o_label_test;

TEST(LabelFile, LabelsAndJunctionsLoadAndSaveByteForByte)
{
  const QByteArray fixture = ReadFileBytes(TestSchematic::SchematicDataPath("labels.sch"));
  tLabelFile file;
  ASSERT_TRUE(file.drawing) << file.report.toStdString();
  EXPECT_EQ(file.report, QString());
  EXPECT_EQ(file.drawing->WriteString().toStdString(), fixture.toStdString());

  // This label differs from the values the next test shows as defaults: ratio 10 and not 8,
  // centred and not bottom left. The size of 1.778 mm is 568960 units.
  const oLabel* label = file.Labels(3, "VCC")[0];
  int32_t x = 0, y = 0;
  label->GetCenter(x, y);
  EXPECT_EQ(tPoint(x, y), tPoint(mm, 2 * mm));
  EXPECT_EQ(label->GetSize(), 568960);
  EXPECT_EQ(label->GetLayer(), 95);
  EXPECT_EQ(label->GetFont(), tfVector);
  EXPECT_EQ(label->GetRatio(), 10);
  EXPECT_EQ(label->GetRotation().word, 1024);
  EXPECT_EQ(label->GetAlignment(), alCenter);
  EXPECT_TRUE(label->IsXref());
  EXPECT_FALSE(file.Labels(1, "VCC")[0]->IsXref());

  // The older format leaves the alignment out and notes nothing.
  for (bool old : {false, true}) {
    QString text;
    cXmlWriter writer(&text);
    // With the attribute omitted the writer must not report it as used either; the two answers
    // move together.
    writer.SetOmit(xoLabelAlign, old);
    label->WriteXml(writer);
    writer.flush();
    EXPECT_EQ(text.contains(QLatin1String("align=")), !old);
    EXPECT_EQ(writer.WasUsed(xuLabelAlign), !old);
  }
}

TEST(LabelFile, BadValuesWarnAndKeepTheDefaultAndALabelWithoutLayerRefusesTheFile)
{
  // Ratio 31 is accepted and 32 is not, so the limit lies between them, and a refused ratio leaves
  // 8. The second row shows that a bad align doesn't spoil the ratio beside it, and the third that
  // an unknown attribute costs only a warning.
  const struct {
    const char* label;
    const char* warning;
    int ratio;
  } cases[] = {
    {"<label x=\"2.54\" y=\"0\" size=\"1.778\" layer=\"95\" ratio=\"32\"/>",
     "invalid value '32' for attribute 'ratio' in tag <label>", 8},
    {"<label x=\"2.54\" y=\"0\" size=\"1.778\" layer=\"95\" ratio=\"31\" align=\"middle\"/>",
     "invalid value 'middle' for attribute 'align' in tag <label>", 31},
    {"<label x=\"2.54\" y=\"0\" size=\"1.778\" layer=\"95\" colour=\"red\"/>",
     "unknown attribute 'colour' in tag <label>", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QString report;
    const auto drawing = TestSchematic::LoadSchematicText(FileWithLabel(QLatin1String(c.label)), &report);
    ASSERT_TRUE(drawing) << report.toStdString();
    EXPECT_TRUE(report.contains(QLatin1String(c.warning))) << report.toStdString();
    const oNet* net = drawing->GetSchematic()->GetSheet(1)->FindNet(QStringLiteral("VCC"));
    const oLabel* label = net->GetChildren().First()->ToSegment()->FindFirstLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetRatio(), c.ratio);
    EXPECT_EQ(label->GetAlignment(), alBottomLeft);
  }
  QString report;
  // Unlike the bad values above, a missing layer yields no drawing at all; only the report tells
  // why.
  EXPECT_FALSE(TestSchematic::LoadSchematicText(FileWithLabel(QStringLiteral("<label x=\"2.54\" y=\"0\" size=\"1.778\"/>")),
                                                &report));
  EXPECT_TRUE(report.contains(QLatin1String("invalid/missing attribute 'layer' in tag <label>"))) << report.toStdString();
}

TEST(Label, ShowsTheNameOfItsNetOrTheAliasOfItsBus)
{
  tLabelFile file;
  ASSERT_TRUE(file.drawing) << file.report.toStdString();
  oLabel* label = file.Labels(1, "VCC")[0];
  EXPECT_EQ(label->GetValue(), QStringLiteral("VCC"));
  // The label pointer was taken before the rename and shows the new name at once, because GetValue
  // asks the net on each call and the label keeps no copy.
  file.Sheet(1)->FindNet(QStringLiteral("VCC"))->ChangeName(QStringLiteral("VDD"));
  EXPECT_EQ(label->GetValue(), QStringLiteral("VDD"));
  EXPECT_EQ(label->GetText(), QString(""));
  // A bus label shows the alias; its cross-reference flag does nothing.
  EXPECT_EQ(file.BusLabel()->GetValue(), QStringLiteral("DATA"));
  // Without the part before the colon there is no alias, so the label falls back to the whole bus
  // name.
  file.Sheet(1)->GetBusses().First()->ToBus()->SetName(QStringLiteral("D[0..7]"));
  EXPECT_EQ(file.BusLabel()->GetValue(), QStringLiteral("D[0..7]"));
  // A label that belongs to no segment has nothing to name and answers with a null string.
  EXPECT_TRUE(oLabel().GetValue().isNull());
  // A simulation label shows its value and is never written.
  oLabel* simulated = file.Labels(1, "GND")[0];
  simulated->SetSimulationText(QStringLiteral("0V"));
  EXPECT_EQ(simulated->GetValue(), QStringLiteral("0V"));
  EXPECT_EQ(TestObjects::WrittenXml(*simulated), QString());
}

TEST(Label, CrossReferencesNameTheNearestSheetWhereTheNetGoesOn)
{
  // VCC is missing from sheet 2, so its label on sheet 1 points to sheet 3. SIG is on all three
  // sheets, and on sheet 2 the two labels choose opposite neighbours by their rotation. In a
  // format %N is the name, %S the sheet, and %C and %R the frame cell, each a question mark while
  // unknown; %F adds no text. Because the name goes in last, the %S inside the net name A%S
  // survives. !RESET leaves its overbar open and gets a closing mark, while !RES!ET is already
  // balanced.
  const struct {
    int sheet;
    const char* net;
    int label;
    const char* format;
    const char* rename;
    const char* shown;
  } cases[] = {
    // R0 looks forward, R180 and R90 backward first, then the other way.
    {1, "VCC", 1, "", nullptr, "VCC/3.??"},
    {3, "VCC", 0, "", nullptr, "VCC/1.??"},
    {2, "SIG", 0, "", nullptr, "SIG/3.??"},
    {2, "SIG", 1, "", nullptr, "SIG/1.??"},
    // A net on no other sheet shows its name.
    {1, "GND", 0, "", nullptr, "GND"},
    {1, "VCC", 1, "%N -> %S", nullptr, "VCC -> 3"},
    {1, "VCC", 1, "[%S.%C%R] %N %F", nullptr, "[3.??] VCC "},
    // The name goes in last; an overbar open at its end is closed.
    {1, "VCC", 1, "", "A%S", "A%S/3.??"},
    {1, "VCC", 1, "", "!RESET", "!RESET!/3.??"},
    {1, "VCC", 1, "", "!RES!ET", "!RES!ET/3.??"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // Loaded afresh for each row, since a rename alters the drawing.
    tLabelFile file;
    ASSERT_TRUE(file.drawing) << file.report.toStdString();
    // Must come after the file, whose own member sets the same option when it is built.
    // Destruction runs the other way round, so the two restore the option in the right order.
    tScopedValue<QString> format(OptionVariables.xrefLabelFormat.text, QLatin1String(c.format));
    if (c.rename)
      file.RenameNet(c.net, QLatin1String(c.rename));
    EXPECT_EQ(file.Labels(c.sheet, c.rename ? c.rename : c.net)[c.label]->GetValue(), QLatin1String(c.shown));
  }

  // With a frame cell known on sheet 3: column 2, row 3.
  tLabelFile file;
  cDrawingSettings& settings = file.drawing->GetSettings();
  settings.frameCellsValid[0] = settings.frameCellsValid[1] = true;
  // The key is the net object on sheet 3, the target of the reference, not the one the label
  // belongs to. In 0x0203 the high byte is column 2 and the low byte row 3, shown as the letter C.
  settings.frameCells[0].insert(file.Sheet(3)->FindNet(QStringLiteral("VCC")), uint16_t(0x0203));
  EXPECT_EQ(file.Labels(1, "VCC")[1]->GetValue(), QStringLiteral("VCC/3.2C"));
}

TEST(Label, DrawsTheCrossReferenceOutlineOnlyWhenTheFormatAsksForIt)
{
  tLabelFile file;
  ASSERT_TRUE(file.drawing) << file.report.toStdString();
  oLabel* label = file.Labels(1, "VCC")[1];
  const int32_t size = label->GetSize();
  int32_t h = 0, tip = 0, w = 0;
  label->GetXrefMetrics(h, tip, w);
  // With a size of 568960 this makes 284480 + 203200 = 487680 units for half the height of the
  // outline, and the tip is as long as that.
  EXPECT_EQ(h, size / 2 + 203200);
  EXPECT_EQ(tip, h);
  // "VCC/3.??" is measured as "VCC/3.9999".
  EXPECT_EQ(w, MeasureTextWidth(QStringLiteral("VCC/3.9999"), size, 8, label->GetEffectiveFont(true), false) + h / 2);

  // The label's origin, 10.16 mm along x, is the far end of the net's wire.
  const int32_t x = 10160 * 320, y = 0;
  const struct {
    const char* format;
    int outlineLines;
    int32_t textY;
  } cases[] = {
    {"", 5, y - size / 2},
    {"%N/%S", 0, y + 162560 - h},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    tScopedValue<QString> format(OptionVariables.xrefLabelFormat.text, QLatin1String(c.format));
    TestObjects::tRecordingDevice device;
    label->Draw(device, label->GetDrawingSettings(), IdentityTransformation);
    int outline = 0, crossLines = 0;
    for (const auto& line : device.Of(QStringLiteral("Line"))) {
      // The recorder keeps a line's width in its ratio field, so outline and origin cross are told
      // apart by 81280 against 0.
      outline += line.ratio == 81280 && line.layer == 95;
      crossLines += line.ratio == 0;
    }
    EXPECT_EQ(outline, c.outlineLines);
    // Only the label's own origin cross: the text shows none.
    EXPECT_EQ(crossLines, 2);
    const auto texts = device.Of(QStringLiteral("Text"));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, label->GetValue());
    EXPECT_EQ(tPoint(texts[0].x, texts[0].y), tPoint(x + tip, c.textY));
  }
  // The outline runs from the tip around the text: O-P1, P1-P2, O-P3, P3-P4, P2-P4.
  TestObjects::tRecordingDevice device;
  // The scoped format of the loop is gone by now, so this draw uses the fixture's default and has
  // the outline again. Its five lines are recorded ahead of the origin cross, which is why they
  // can be read by index.
  label->Draw(device, label->GetDrawingSettings(), IdentityTransformation);
  const auto lines = device.Of(QStringLiteral("Line"));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(tPoint(lines[0].x, lines[0].y), tPoint(x, y));
  EXPECT_EQ(tPoint(lines[0].a, lines[0].b), tPoint(x + tip, y + h));
  EXPECT_EQ(tPoint(lines[4].x, lines[4].y), tPoint(x + tip + w, y + h));
  EXPECT_EQ(tPoint(lines[4].a, lines[4].b), tPoint(x + tip + w, y - h));

  // The list form hands over the outline's wires, then the text.
  std::vector<std::unique_ptr<oAny>> output;
  // The vector takes ownership of what it is handed. The text sits at the same point as the one
  // drawn on the device.
  label->DrawXref(&output, device, label->GetDrawingSettings(), IdentityTransformation);
  ASSERT_EQ(output.size(), 6u);
  const oWire* first = output[0]->ToWire();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 81280);
  const oText* text = output[5]->ToText();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetText(), QStringLiteral("VCC/3.??"));
  int32_t tx = 0, ty = 0;
  text->GetCenter(tx, ty);
  EXPECT_EQ(tPoint(tx, ty), tPoint(x + tip, y - size / 2));

  // A hidden layer shows nothing.
  file.drawing->GetSettings().GetLayerInfo().flags[95] &= ~0x04;
  TestObjects::tRecordingDevice hidden;
  label->Draw(hidden, label->GetDrawingSettings(), IdentityTransformation);
  EXPECT_TRUE(hidden.calls.empty());
}

TEST(Label, TheCanvasLinksASelectedLabelToItsWiring)
{
  tLabelFile file;
  oLabel* label = file.Labels(1, "VCC")[0];
  label->SetOrigin(2 * mm, 3 * mm);
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    if (selected)
      label->SetFlags(ofSelected);
    TestObjects::tRecordingDevice device;
    device.SetDrawsSelectionLinks(true);
    label->Draw(device, label->GetDrawingSettings(), IdentityTransformation);
    bool linked = false;
    // The link starts at the point of the wire straight below the label, (2 mm, 0), and ends at
    // the label's origin. It needs both a device that asks for links and a selected label.
    for (const auto& line : device.Of(QStringLiteral("Line")))
      linked |= tPoint(line.x, line.y) == tPoint(2 * mm, 0) && tPoint(line.a, line.b) == tPoint(2 * mm, 3 * mm);
    EXPECT_EQ(linked, selected);
  }
}

TEST(Label, TheBoxCoversTheOutlineAndTheWiring)
{
  tLabelFile file;
  oLabel* label = file.Labels(1, "VCC")[1];
  int32_t h = 0, tip = 0, w = 0;
  label->GetXrefMetrics(h, tip, w);
  const int32_t x = 10160 * 320;
  EXPECT_EQ(label->GetLabelBox(), cBox(x - 162560, -h - 81280, x + tip + w + 81280, h + 81280));
  const cBox box = label->GetBoundingBox();
  const cBox wire = file.Segment(1, "VCC")->GetChildren().First()->GetBoundingBox();
  // The label's own box starts at 3251200 - 162560 = 3088640 units, far to the right of the wire's
  // start at 0. The box can reach that far left only by taking in the segment.
  EXPECT_LE(box.left, wire.left);
  EXPECT_EQ(box, label->GetLabelBox().United(file.Segment(1, "VCC")->GetBoundingBox()));
}

TEST(Label, OnlyNetLabelsChangeTheirCrossReferenceAndThatUnderUndo)
{
  TestSchematic::tSchematicDrawing s;
  oNet* net = s.AddNet(QStringLiteral("VCC"));
  oSegment* segment = net->GetChildren().First()->ToSegment();
  auto* label = new oLabel(segment);
  label->Set(0, 0, 568960, 8, tfProportional, cRotation(), 95, false);
  segment->Insert(label);
  EXPECT_TRUE(label->CanChangeProperty(pkXref));
  PrimitiveAttributeValues record;
  label->GetProperties(record);
  EXPECT_TRUE(record.Has(pkXref));
  EXPECT_FALSE(record.Has(pkValue));

  s.Step([&] {
    // A label's text comes from its net and its line distance stays at 50, so this call and the
    // next must change nothing. Only the cross-reference flag passes through.
    label->ChangeText(QStringLiteral("X"));
    label->ChangeLineDistance(80);
    PrimitiveAttributeValues change;
    change.xref = true;
    // The record carries a mark for each property it holds; the value is set and marked together,
    // as a caller of the paint roller has to do.
    change.Mark(pkXref);
    label->ApplyPaintRoller(change);
  });
  EXPECT_TRUE(label->IsXref());
  EXPECT_EQ(label->GetText(), QString(""));
  EXPECT_EQ(label->GetLineDistance(), 50);
  s.Log().Undo(false);
  EXPECT_FALSE(label->IsXref());

  oLabel loose;
  EXPECT_FALSE(loose.CanChangeProperty(pkXref));
  // Without a net the request is dropped silently, in line with CanChangeProperty, which refuses
  // it just above.
  loose.ChangeXref(true);
  EXPECT_FALSE(loose.IsXref());
  PrimitiveAttributeValues none;
  loose.GetProperties(none);
  EXPECT_FALSE(none.Has(pkXref));
}

TEST(Label, APickWeighsTheDistanceToTheOriginAndADragTakesTheWireEndAlong)
{
  tLabelFile file;
  oLabel* label = file.Labels(1, "VCC")[1];
  const int32_t x = 10160 * 320;
  // 0.4 mm is below half the 2.54 mm reference: half the distance.
  EXPECT_EQ(TestObjects::PickDistance(*label, x, 128000), 64000);

  const oWire* wire = file.Segment(1, "VCC")->GetChildren().First()->ToWire();
  uint8_t flag = 0;
  EXPECT_FALSE(label->MarkAtPoint(0, 0, cLayerSet(91), false, 0, flag));
  // The layer set holds 91 although the label is drawn on 95, and the label is found nevertheless.
  EXPECT_TRUE(label->MarkAtPoint(x, 0, cLayerSet(91), false, 0, flag));
  EXPECT_EQ(label->GetFlags() & 0x2F0, 0x2F0u);
  EXPECT_EQ(wire->GetFlags() & 0x220, 0u);
  // The marks of the previous call are still in place, so the same click now returns false.
  EXPECT_FALSE(label->MarkAtPoint(x, 0, cLayerSet(91), false, 0, flag));

  label->ClearFlags(0xFFFF);
  label->SetFlags(ofMarked);
  // The point is away from the label's origin, where an unmarked label was not found above. Now
  // that it moves, the label takes along the wire end it sits on.
  EXPECT_TRUE(label->MarkAtPoint(0, 0, cLayerSet(91), false, 0, flag));
  EXPECT_EQ(wire->GetFlags() & 0x220, 0x220u);
}

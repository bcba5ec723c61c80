/*
 * Checks how sheets number and name themselves, alone, among several sheets and inside modules,
 * and how a sheet identity is read, written and resolved to a sheet. Further tests cover the
 * bounding box, equality, drawing and thumbnail scheduling. Two small subclasses act as probes: a
 * schematic that records the variable queries passed on to it, and a text that records which sheet
 * the settings named while it was drawn. Sheet numbers start at 1, and 0 stands for a sheet that
 * its owner does not list.
 */
#include "model/o_sheet.h"

#include "editor/thumbnails.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_text.h"
#include "output/anyplotdevice.h"
#include "settings.h"

#include "test_objects.h"

#include <gtest/gtest.h>

#include <QString>

namespace o_sheet_test {

// A schematic whose own text variables record how they were asked.
class tAskedSchematic : public oSchematic
{
public:
  QString GetTextVariable(const QString& name, int* mode, bool option) const override
  {
    // A null mode is logged as -1 and the flag as 0 or 1, so asking for AUTHOR with mode 2 and
    // true leaves "AUTHOR 2 1".
    asked = QStringLiteral("%1 %2 %3").arg(name).arg(mode ? *mode : -1).arg(option);
    return QStringLiteral("owner");
  }
  // Mutable because the overridden query is const. Each forwarded query overwrites it, so it must
  // be read before the next one.
  mutable QString asked;
};

// A text that remembers the sheet being drawn when it is drawn.
class tSheetWitness : public oText
{
public:
  void Draw(AnyPlotDevice&, const cDrawingSettings* settings, const cTransformation&) override
  {
    // The value has to be caught during the call, since the settings name no sheet once drawing
    // has ended.
    seen = settings ? settings->drawnSheet : nullptr;
  }
  const oSheet* seen = nullptr;
};

} // namespace o_sheet_test

using namespace o_sheet_test;

TEST(Sheet, TextVariablesOfTheSecondOfThreeSheets)
{
  tAskedSchematic schematic;
  for (int i = 0; i < 3; ++i)
    schematic.Insert(new oSheet(&schematic));
  oSheet* second = schematic.GetSheet(2);
  // The first line holds only a blank once its tags are gone, so the headline comes from the
  // second line, with the entity turned into a plain ampersand.
  second->SetDescription(QStringLiteral("<b> </b>\n<p>Power &amp; ground</p>"));
  int mode = 2;
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
    {"SHEET", "2/3"},         {"SHEETNR", "2"},         {"SHEETS", "3"},
    {"SHEET_TOTAL", "2/3"},   {"SHEETNR_TOTAL", "2"},   {"SHEETS_TOTAL", "3"},
    {"SHEET_HEADLINE", "Power & ground"}, {"CONTACT_XREF", " "}, {"sheet", "owner"},
  };
  // Names are matched with case: "SHEET" is answered by the sheet, while "sheet" falls through to
  // the schematic and yields "owner".
  for (const auto& c : cases)
    EXPECT_EQ(second->GetTextVariable(QLatin1String(c.name), &mode, true), QLatin1String(c.value)) << c.name;
  const QString module = second->GetTextVariable(QStringLiteral("MODULE"), &mode, false);
  // A comparison with an empty string would also accept null, so the two properties are checked
  // one by one.
  EXPECT_FALSE(module.isNull());
  EXPECT_TRUE(module.isEmpty());
  EXPECT_EQ(second->GetTextVariable(QStringLiteral("AUTHOR"), &mode, true), QStringLiteral("owner"));
  EXPECT_EQ(schematic.asked, QStringLiteral("AUTHOR 2 1"));
  EXPECT_EQ(second->GetName(), QStringLiteral("2/3"));
  // Without an owner there is no position to report, and the name is empty instead of something
  // like "0/0".
  oSheet loose;
  EXPECT_EQ(loose.GetName(), QString(""));
}

TEST(Sheet, SheetsOfModulesCountAfterTheTopSchematicsSheets)
{
  oSchematic schematic;
  schematic.Insert(new oSheet(&schematic));
  for (const char* name : {"AMP", "PSU"}) {
    auto* module = new oModule(&schematic);
    module->SetName(QLatin1String(name));
    schematic.Insert(module);
    module->Insert(new oSheet(module));
    module->Insert(new oSheet(module));
  }
  // The first module is only a starting value. The loop picks PSU by name, so the test does not
  // depend on the order of the module list.
  oSchematicBase* psu = schematic.GetModules().First()->ToModule();
  oSheet* inner = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic.GetModules())); oAny* m = it.Current(); it.Next())
    if (m->GetName() == QLatin1String("PSU"))
      psu = m->ToModule(), inner = m->ToModule()->GetSheet(2);
  ASSERT_TRUE(inner);
  // One top sheet, two of AMP and two of PSU make five, and the second PSU sheet is number 1 + 2 +
  // 2 = 5. The plain SHEET variable below counts inside the module only and gives 2/2.
  EXPECT_EQ(inner->GetTextVariable(QStringLiteral("SHEET_TOTAL"), nullptr, false), QStringLiteral("5/5"));
  EXPECT_EQ(inner->GetTextVariable(QStringLiteral("MODULE"), nullptr, false), QStringLiteral("PSU"));
  EXPECT_EQ(inner->GetTextVariable(QStringLiteral("SHEET"), nullptr, false), QStringLiteral("2/2"));
  // The identity holds the number within the module, not the overall one, and the schematic must
  // lead it back to the same sheet.
  EXPECT_EQ(inner->GetSheetID(), cSheetID(2, QStringLiteral("PSU")));
  EXPECT_EQ(schematic.GetSheetByID(cSheetID(2, QStringLiteral("PSU"))), inner);
  EXPECT_EQ(psu->GetSheetNumber(inner), 2);

  // A sheet of a module outside the list counts as the sheet of the same identity.
  oModule copy(&schematic);
  copy.SetName(QStringLiteral("AMP"));
  auto* stray = new oSheet(&copy);
  copy.Insert(stray);
  // The stray sheet is number 1 of a module called AMP, so it gets the number of the listed AMP's
  // first sheet: one top sheet plus one.
  EXPECT_EQ(stray->GetTextVariable(QStringLiteral("SHEETNR_TOTAL"), nullptr, false), QStringLiteral("2"));
  // No listed module bears this name, so the sheet has no counterpart and its overall number is 0.
  copy.SetName(QStringLiteral("NONE"));
  EXPECT_EQ(stray->GetTextVariable(QStringLiteral("SHEETNR_TOTAL"), nullptr, false), QStringLiteral("0"));
}

TEST(Sheet, AnEmptySheetHasAPageSizedBox)
{
  oSheet sheet;
  EXPECT_EQ(sheet.GetBoundingBox(), cBox(-4064000, -4064000, 52832000, 32512000));
  EXPECT_TRUE(sheet.Empty());
  auto* net = new oNet(&sheet);
  net->SetNameAndClass(QStringLiteral("N"), 0);
  // The net has a name and class but nothing drawn in it, and still its presence makes the sheet
  // count as not empty.
  sheet.Insert(net);
  EXPECT_FALSE(sheet.Empty());
}

TEST(Sheet, EqualityLooksAtDescriptionsAndTheConnectedObjectsOnly)
{
  oSheet a, b;
  for (oSheet* sheet : {&a, &b}) {
    auto* net = new oNet(sheet);
    net->SetNameAndClass(QStringLiteral("VCC"), 0);
    sheet->Insert(net);
  }
  auto* text = new oText(&a);
  // Only the first sheet gets this text, so the equality that follows shows that free texts are
  // not compared.
  text->Set(0, 0, 100, 8, tfVector, cRotation(), 94, QStringLiteral("free"), 0);
  a.Insert(text);
  EXPECT_TRUE(a.Equals(&b));
  b.SetDescription(QStringLiteral("x"));
  EXPECT_FALSE(a.Equals(&b));
  // Takes back the previous difference, so that the changed net name is the only cause of the next
  // inequality.
  b.SetDescription(QString());
  b.GetNets().First()->SetName(QStringLiteral("GND"));
  EXPECT_FALSE(a.Equals(&b));
}

TEST(Sheet, DrawingTellsTheObjectsWhichSheetTheyAreOnAndChangesScheduleAThumbnail)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("s"), emSchematic);
  oSheet* sheet = drawing.GetSchematic()->GetSheet(1);
  auto* witness = new tSheetWitness;
  witness->SetOwner(sheet);
  sheet->Insert(witness);
  AnyPlotDevice device;
  sheet->Draw(device, &drawing.GetSettings(), IdentityTransformation);
  // Both checks are needed: the sheet must be set in the settings while its objects draw, and be
  // gone from them afterwards.
  EXPECT_EQ(witness->seen, sheet);
  EXPECT_EQ(drawing.GetSettings().drawnSheet, nullptr);

  sheet->NotifyChanged(nullptr);
  EXPECT_TRUE(cThumbnails::GetScheduledSheets().contains(sheet));
  drawing.InstallRootObject(new oSchematic);
  // Replacing the root must also drop its sheets from the schedule. The pointer serves only as a
  // lookup key here and is not followed.
  EXPECT_FALSE(cThumbnails::GetScheduledSheets().contains(sheet));
}

TEST(SheetID, ThePlainFormReadsBackAndFormatsFillNumberThenModule)
{
  // The last dot splits module from number: "a.b.m12" gives module A.B, number 12, with the module
  // upper-cased. A top sheet needs "s" and no module, a module sheet "m" and a module name. Number
  // 0, a missing number, a missing dot and a number too large for an int are refused.
  const struct {
    const char* text;
    bool valid;
    int number;
    const char* module;
  } reads[] = {
    {".s3", true, 3, ""},          {".S3", true, 3, ""},       {".s03", true, 3, ""},
    {"amp.m2", true, 2, "AMP"},    {"a.b.m12", true, 12, "A.B"}, {".m2", false, 0, ""},
    {"amp.s2", false, 0, ""},      {".s0", false, 0, ""},      {".s", false, 0, ""},
    {".x3", false, 0, ""},         {".s12345678901", false, 0, ""}, {"s3", false, 0, ""},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.text);
    // Starts from values that no row expects, so a refused text must actively reset the identity
    // to number 0 and a null module.
    cSheetID id(7, QStringLiteral("OLD"));
    EXPECT_EQ(id.FromString(QLatin1String(r.text)), r.valid);
    EXPECT_EQ(id, cSheetID(r.number, QLatin1String(r.module)));
    // Equality does not tell a null module from an empty one, so null is checked by itself.
    // Accepted texts are written back and compared without case; ".s03" returns as ".s3" because
    // the leading zero is lost.
    if (!r.valid)
      EXPECT_TRUE(id.module.isNull());
    else
      EXPECT_EQ(id.ToString().toUpper(), QString::fromLatin1(r.text).toUpper().replace(QLatin1String(".S03"), QLatin1String(".S3")));
  }

  const cSheetID top(3, QString());
  const cSheetID amp(2, QStringLiteral("AMP"));
  // A null format selects the plain form, while an empty one is a real format. For a top sheet an
  // unforced format is passed over and only the number is written: "%2:%1" gives "3", but ":3"
  // when forced. With a module the format is always filled, so an empty one gives an empty text.
  // Number 0 can be written as ".s0" although reading refuses it.
  const struct {
    cSheetID id;
    QString format;
    bool force;
    const char* text;
  } writes[] = {
    {top, QString(), false, ".s3"},
    {amp, QString(), false, "AMP.m2"},
    {cSheetID(0, QString()), QString(), false, ".s0"},
    {top, QStringLiteral("%2:%1"), false, "3"},
    {top, QStringLiteral("%2:%1"), true, ":3"},
    {amp, QStringLiteral("%2:%1"), false, "AMP:2"},
    {amp, QStringLiteral("%1@%2"), false, "2@AMP"},
    {top, QString(""), false, "3"},
    {top, QString(""), true, ""},
    {amp, QString(""), false, ""},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.text);
    EXPECT_EQ(w.id.ToString(w.format, w.force), QLatin1String(w.text));
  }
  EXPECT_EQ(cSheetID(1, QString()), cSheetID(1, QString("")));
  // Module names keep their case in comparisons, so "amp" and "AMP" are different identities
  // unless the text went through FromString.
  EXPECT_NE(amp, cSheetID(2, QStringLiteral("amp")));
}

TEST(SheetID, ResolvesByModuleNameAndPosition)
{
  oSchematic schematic;
  schematic.Insert(new oSheet(&schematic));
  schematic.Insert(new oSheet(&schematic));
  auto* module = new oModule(&schematic);
  module->SetName(QStringLiteral("AMP"));
  schematic.Insert(module);
  module->Insert(new oSheet(module));
  // Numbers below 1 fall back to the first sheet, in the schematic as in a module. A number past
  // the last sheet, an unknown module or a module name in other case finds nothing.
  const struct {
    cSheetID id;
    const oSheet* sheet;
  } cases[] = {
    {cSheetID(0, QString()), schematic.GetSheet(1)},
    {cSheetID(-4, QString()), schematic.GetSheet(1)},
    {cSheetID(2, QString()), schematic.GetSheet(2)},
    {cSheetID(3, QString()), nullptr},
    {cSheetID(1, QStringLiteral("AMP")), module->GetSheet(1)},
    {cSheetID(0, QStringLiteral("AMP")), module->GetSheet(1)},
    {cSheetID(1, QStringLiteral("amp")), nullptr},
    {cSheetID(1, QStringLiteral("PSU")), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.ToString().toStdString());
    EXPECT_EQ(schematic.GetSheetByID(c.id), c.sheet);
  }
  // A sheet its owner does not list is number 0.
  oSheet loose(&schematic);
  // Having the schematic as owner is not enough; the sheet was never inserted, so it has no
  // position.
  EXPECT_EQ(loose.GetSheetID(), cSheetID(0, QString()));
}

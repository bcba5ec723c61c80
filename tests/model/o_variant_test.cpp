/*
 * Checks how variants of parts and elements are read from XML, written back and applied, and how
 * changes to them are undone. ReadVariant feeds a fragment through a reader whose name table holds
 * the definitions, because an entry is bound to its definition through that table.
 * tVariantSchematic supplies a part with own values, and its AddEntry works in undo steps, so a
 * test can step back and forth over the entries while the part and the definitions stay. The
 * current variant is a name in the drawing settings, and it decides which entry overrides the own
 * values of the part.
 */
#include "model/o_variant.h"

#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_part.h"
#include "model/parsexml.h"
#include "settings.h"

#include "test_objects.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace o_variant_test {

using TestSchematic::tSchematicDrawing;

// A part of the schematic with its own value and technology, and the definitions
// PROTO and SERIES, built outside undo.
struct tVariantSchematic : tSchematicDrawing {
  oPart* part;
  oVariantDef* proto;
  oVariantDef* series;

  tVariantSchematic()
  {
    proto = AddDefinition(QStringLiteral("Proto"));
    series = AddDefinition(QStringLiteral("SERIES"));
    part = new oPart(Schematic());
    part->SetName(QStringLiteral("R1"));
    part->SetOwnValue(QStringLiteral("10k"));
    part->SetOwnTechnology(QStringLiteral("T1"));
    Schematic()->Insert(part);
  }
  oVariantDef* AddDefinition(const QString& name)
  {
    auto* definition = new oVariantDef(Schematic());
    definition->SetName(name);
    Schematic()->Insert(definition);
    return definition;
  }
  // An entry of the part added in an undo step.
  oVariant* AddEntry(oVariantDef* definition, bool populate, const QString& value, const QString& technology)
  {
    // The entry is filled while it has no owner, and AddObject then puts it under the part inside
    // one step, so a single Undo takes the whole entry away again.
    auto* entry = new oVariant(nullptr);
    entry->Init(definition, populate, value, technology);
    Step([&] { drawing.AddObject(entry, part, nullptr); });
    return entry;
  }
  // Stores the name and touches no part. It is called before AddEntry, and the entry whose
  // definition bears the name is then expected to be in effect.
  void SetCurrent(const QString& name) { drawing.GetSettings().currentVariant = name; }
};

// What reading one <variant> into the part left.
struct tVariantRead {
  QString error;
  QStringList warnings;
  // Stays null when no entry was added. The object belongs to the part, so the pointer must not be
  // used once the part is gone.
  oVariant* entry = nullptr;
};

// Reads the variants in xml into the part under the rules of the given file version. A null
// definition leaves the name table empty, so even a well-formed entry then finds nothing to bind
// to.
tVariantRead ReadVariant(oPart* part, oVariantDef* definition, const QString& xml, const char* version = "9.6.2")
{
  cXmlReadContext reader(QStringLiteral("<part>%1</part>").arg(xml));
  reader.CheckXmlFileVersion(QLatin1String(version));
  // Keys in the table are upper case: Proto is filed as PROTO, which is why name="proto" in a file
  // can find it.
  if (definition)
    reader.GetNameTable(xntVariants).insert(definition->GetName().toUpper(), definition);
  tVariantRead result;
  const int before = part->GetVariants().Count();
  // The first call lands on the enclosing part tag, which is passed over, and the next ones land
  // on its variants. After an error the call returns false, so the loop ends at a refused entry.
  while (reader.readNextStartElement()) {
    if (reader.name() == QLatin1String("variant"))
      ReadXmlVariant(reader, part);
  }
  result.error = reader.hasError() ? reader.errorString() : QString();
  result.warnings = reader.GetWarnings();
  // Later entries overwrite earlier ones, so with two entries the second is returned. Comparing
  // the count first keeps an entry the part had before from being taken for a new one. The cast is
  // there for the iterator, which wants a non-const list.
  if (part->GetVariants().Count() > before)
    for (cObjectListIterator it(const_cast<cObjectList&>(part->GetVariants())); oAny* entry = it.Current(); it.Next())
      result.entry = entry->ToVariant();
  return result;
}

} // namespace o_variant_test

using namespace o_variant_test;

TEST(VariantFile, DefinitionsSetTheCurrentVariantAndWriteItBackOnAnExactMatch)
{
  const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
                                      "<schematic>\n<variantdefs>\n%1</variantdefs>\n</schematic>\n</drawing>\n</kelvo>\n");
  QString report;
  // The unknown attribute and the unknown child tag do not stop the load: they end up in the
  // report and are gone from the XML written later.
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(
    QStringLiteral("v.sch"), text.arg(QStringLiteral("<variantdef name=\"Proto\" current=\"yes\"/>\n"
                                                     "<variantdef name=\"proto2\" size=\"1\"><x/></variantdef>\n")),
    &report));
  ASSERT_TRUE(drawing) << report.toStdString();
  EXPECT_EQ(drawing->GetSettings().currentVariant, QStringLiteral("Proto"));
  EXPECT_TRUE(report.contains(QLatin1String("unknown attribute 'size' in tag <variantdef>")));
  EXPECT_TRUE(report.contains(QLatin1String("skipped unexpected tag <x>")));
  EXPECT_TRUE(drawing->GetSchematic()->FindVariantDef(QStringLiteral("PROTO")));
  const QString written = drawing->WriteString();
  EXPECT_TRUE(written.contains(QLatin1String("<variantdefs>\n<variantdef name=\"Proto\" current=\"yes\"/>\n"
                                             "<variantdef name=\"proto2\"/>\n</variantdefs>\n")))
    << written.toStdString();
  // PROTO would find the definition through FindVariantDef, but the writer compares letter by
  // letter. It equals neither Proto nor proto2, so no definition gets the mark.
  drawing->GetSettings().currentVariant = QStringLiteral("PROTO");
  EXPECT_FALSE(drawing->WriteString().contains(QLatin1String("current=")));

  // Names that differ in case alone count as the same, so a after A is a redefinition. That and a
  // missing name make the loader return null instead of a drawing.
  for (const char* bad : {"<variantdef name=\"A\"/>\n<variantdef name=\"a\"/>\n", "<variantdef current=\"no\"/>\n"}) {
    drawing.reset(LoadDrawingFromXml(QStringLiteral("v.sch"), text.arg(QLatin1String(bad)), &report));
    EXPECT_FALSE(drawing) << bad;
    EXPECT_TRUE(report.contains(QLatin1String("redefinition of name 'a' in tag <variantdef>")) ||
                report.contains(QLatin1String("invalid/missing attribute 'name' in tag <variantdef>")))
      << report.toStdString();
  }
}

TEST(VariantFile, EntriesOfAPartAreBoundToTheirDefinitionInUpperCase)
{
  tVariantSchematic s;
  struct Case {
    const char* what;
    const char* xml;
    const char* version;
    bool defined;
    // An empty text means that the read must succeed. In the cases with an error the three fields
    // below are not looked at.
    const char* error;
    const char* value;
    const char* technology;
    bool populate;
  };
  // The device has only the unnamed technology.
  const Case cases[] = {
    {"own values are taken", "<variant name=\"PROTO\"/>", "9.6.2", true, "", "10k", "", true},
    {"given values", "<variant name=\"proto\" populate=\"no\" value=\"22k\" technology=\"\"/>", "9.6.2", true, "",
     "22k", "", false},
    {"an empty technology of 6.4.0 counts as absent", "<variant name=\"Proto\" technology=\"\"/>", "6.4.0", true, "",
     "10k", "", true},
    {"a technology the device lacks", "<variant name=\"Proto\" technology=\"t2\"/>", "9.6.2", true,
     "attribute 'technology' references undefined object 'T2' in tag <variant>", "", "", true},
    {"a variant before its definition", "<variant name=\"PROTO\"/>", "9.6.2", false,
     "attribute 'name' references undefined object 'PROTO' in tag <variant>", "", "", true},
    {"no name", "<variant value=\"1\"/>", "9.6.2", true, "invalid/missing attribute 'name' in tag <variant>", "", "",
     true},
    {"twice in one part", "<variant name=\"PROTO\"/><variant name=\"PROTO\"/>", "9.6.2", true,
     "redefinition of name 'PROTO' in tag <variant>", "", "", true},
  };
  oDevice* device = s.AddDevice(QStringLiteral("R"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh part for each case starts without entries; otherwise the second case would already
    // be a redefinition of PROTO.
    oPart part(s.Schematic());
    part.SetOwnValue(QStringLiteral("10k"));
    // The technologies of the device are what the attribute is checked against. The name is turned
    // to upper case first, so t2 is reported as T2.
    part.SetDevice(device);
    const tVariantRead read = ReadVariant(&part, c.defined ? s.proto : nullptr, QLatin1String(c.xml), c.version);
    EXPECT_EQ(read.error, QLatin1String(c.error));
    if (*c.error)
      continue;
    ASSERT_TRUE(read.entry);
    EXPECT_EQ(read.entry->GetDefinition(), s.proto);
    EXPECT_EQ(read.entry->GetValue(), QLatin1String(c.value));
    EXPECT_EQ(read.entry->GetTechnology(), QLatin1String(c.technology));
    EXPECT_EQ(read.entry->GetPopulate(), c.populate);
    EXPECT_EQ(part.FindVariant(QStringLiteral("PROTO")), read.entry);
  }
}

// The own values of the part, 10k and T1, are the baseline. An entry equal to them shrinks to its
// name, while 22k with T2 writes both attributes.
TEST(VariantFile, EntriesWriteOnlyWhatDiffersFromThePart)
{
  tVariantSchematic s;
  const struct {
    bool populate;
    const char* value;
    const char* technology; // null: not set
    const char* written;
  } cases[] = {
    {true, "10k", "T1", "<variant name=\"Proto\"/>\n"},
    {false, "10k", nullptr, "<variant name=\"Proto\" populate=\"no\"/>\n"},
    {true, "22k", "T2", "<variant name=\"Proto\" technology=\"T2\" value=\"22k\"/>\n"},
    {true, "", "", "<variant name=\"Proto\" technology=\"\" value=\"\"/>\n"},
  };
  for (const auto& c : cases) {
    oVariant entry(s.part);
    // The null QString and the one made from an empty text are different here: the first writes no
    // technology, the second writes technology="" because it differs from T1.
    entry.Init(s.proto, c.populate, QLatin1String(c.value),
               c.technology ? QString(QLatin1String(c.technology)) : QString());
    EXPECT_EQ(TestObjects::WrittenXml(entry).toStdString(), std::string(c.written));
  }
}

TEST(Variant, TheCurrentVariantsEntryGivesThePartsValuesInEffect)
{
  tVariantSchematic s;
  s.SetCurrent(QStringLiteral("Proto"));
  oVariant* entry = s.AddEntry(s.proto, false, QStringLiteral("22k"), QStringLiteral("T2"));
  s.AddEntry(s.series, true, QStringLiteral("47k"), QStringLiteral("T1"));
  EXPECT_EQ(s.part->GetValue(), QStringLiteral("22k"));
  EXPECT_EQ(s.part->GetTechnology(), QStringLiteral("T2"));
  EXPECT_FALSE(s.part->GetPopulate());
  // The entry overlays the part and does not overwrite it: the own getters still give 10k and T1.
  EXPECT_EQ(s.part->GetOwnValue(), QStringLiteral("10k"));
  EXPECT_EQ(s.part->GetOwnTechnology(), QStringLiteral("T1"));
  EXPECT_EQ(s.part->FindVariant(QStringLiteral("proto")), entry);
  // With an entry passed in, the value is that entry's, whichever variant is current: 47k although
  // Proto is in effect.
  EXPECT_EQ(s.part->GetValue(s.part->FindVariant(QStringLiteral("series"))), QStringLiteral("47k"));

  // Removing the entry gives the part its own values back; undo brings the entry back.
  s.Step([&] { s.drawing.RemoveObject(entry, true); });
  EXPECT_EQ(s.part->GetValue(), QStringLiteral("10k"));
  EXPECT_TRUE(s.part->GetPopulate());
  s.Log().Undo(false);
  EXPECT_EQ(s.part->GetValue(), QStringLiteral("22k"));
  EXPECT_EQ(s.part->GetTechnology(), QStringLiteral("T2"));
  // These two undo the AddEntry steps, last one first: SERIES goes, then Proto, and the part is
  // back to no entries.
  s.Log().Undo(false);
  s.Log().Undo(false);
  EXPECT_EQ(s.part->GetVariants().Count(), 0);
  EXPECT_EQ(s.part->GetValue(), QStringLiteral("10k"));
  EXPECT_EQ(s.part->GetTechnology(), QStringLiteral("T1"));
  s.Log().Redo(false);
  s.Log().Redo(false);
  EXPECT_EQ(s.part->GetValue(), QStringLiteral("22k"));

  // Switching without undo records nothing; another definition falls back to the own values.
  const int steps = s.Log().GetStepCount();
  // The call runs inside a step, so anything it recorded would raise the step count. A step in
  // which nothing is recorded is not counted.
  s.Step([&] { s.part->SetVariant(nullptr, false, false); });
  EXPECT_EQ(s.part->GetValue(), QStringLiteral("10k"));
  EXPECT_EQ(s.Log().GetStepCount(), steps);
  s.part->SetVariant(s.series, false, false);
  EXPECT_EQ(s.part->GetValue(), QStringLiteral("47k"));
}

TEST(Variant, AnUnchangedSetRecordsNothingAndAChangeIsUndone)
{
  tVariantSchematic s;
  oVariant* entry = s.AddEntry(s.proto, true, QStringLiteral("1k"), QStringLiteral("T1"));
  s.recorder.events.clear();
  const int steps = s.Log().GetStepCount();
  s.Step([&] { entry->Set(true, QStringLiteral("1k"), QStringLiteral("T1")); });
  EXPECT_EQ(s.Log().GetStepCount(), steps);
  EXPECT_TRUE(s.recorder.events.isEmpty());

  s.Step([&] { entry->Set(false, QStringLiteral("2k"), QStringLiteral("T2")); });
  // All three fields changed in one Set, yet one event is sent and one Undo brings all three back.
  EXPECT_EQ(s.recorder.events, QStringList{QStringLiteral("39 Variant ")});
  s.Log().Undo(false);
  EXPECT_TRUE(entry->GetPopulate());
  EXPECT_EQ(entry->GetValue(), QStringLiteral("1k"));
  EXPECT_EQ(entry->GetTechnology(), QStringLiteral("T1"));
  // The first argument is the value to look for: 9k does not match 1k and nothing changes, while
  // 1k is replaced by 3k in the next step.
  s.Step([&] { entry->ReplaceValue(QStringLiteral("9k"), QStringLiteral("3k")); });
  EXPECT_EQ(entry->GetValue(), QStringLiteral("1k"));
  s.Step([&] { entry->ReplaceValue(QStringLiteral("1k"), QStringLiteral("3k")); });
  EXPECT_EQ(entry->GetValue(), QStringLiteral("3k"));
}

TEST(Variant, RenamingADefinitionIsUndoneAndTellsTheProject)
{
  tVariantSchematic s;
  s.Step([&] { s.proto->ChangeName(QStringLiteral("Proto")); });
  EXPECT_TRUE(s.recorder.events.isEmpty());
  s.Step([&] { s.proto->ChangeName(QStringLiteral("Pilot")); });
  // The event carries the former name, Proto, not the new one.
  EXPECT_EQ(s.recorder.events, QStringList{QStringLiteral("42 VariantDef Proto")});
  s.Log().Undo(false);
  EXPECT_EQ(s.proto->GetName(), QStringLiteral("Proto"));
  EXPECT_TRUE(s.proto->Equals(s.series) == false);
}

TEST(VariantFile, OnlySchematicsRefuseASecondDefinitionOfOneName)
{
  tSchematicDrawing schematic;
  oDrawing boardDrawing;
  boardDrawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  const struct {
    const char* what;
    oAny* owner;
    const char* error;
  } cases[] = {
    {"schematic", schematic.Schematic(), "redefinition of name 'a' in tag <variantdef>"},
    {"board", boardDrawing.GetBoard(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cXmlReadContext reader(QStringLiteral("<variantdefs><variantdef name=\"A\"/><variantdef name=\"a\"/></variantdefs>"));
    reader.CheckXmlFileVersion(QStringLiteral("9.6.2"));
    reader.readNextStartElement();
    // The error is tested first, so that reading stops at the refused definition.
    while (!reader.hasError() && reader.readNextStartElement())
      ReadXmlVariantDef(reader, c.owner);
    EXPECT_EQ(reader.hasError() ? reader.errorString() : QString(""), QLatin1String(c.error));
  }
  EXPECT_EQ(schematic.Schematic()->GetVariantNames(false), QStringList{QStringLiteral("A")});
  EXPECT_EQ(boardDrawing.GetBoard()->GetVariantNames(), (QStringList{QStringLiteral("A"), QStringLiteral("a")}));
}

// For an element the entry is applied at once: its value and populate flag go into the element
// itself, and no entry object remains.
TEST(VariantFile, AnElementTakesTheCurrentVariantsEntryAndKeepsNone)
{
  const struct {
    const char* xml;
    const char* value;
    bool populate;
    int warnings;
  } cases[] = {
    {"<variant name=\"proto\" populate=\"no\" technology=\"LP\"/>", "10k", false, 1},
    {"<variant name=\"PROTO\" value=\"22k\" technology=\"\"/>", "22k", true, 0},
    {"<variant name=\"OTHER\" value=\"47k\" populate=\"no\"/>", "10k", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    oDrawing drawing;
    drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
    // This has to be set before reading, since the entry is compared with it at that moment. OTHER
    // is defined but not current, so its 47k is ignored and the element stays at 10k.
    drawing.GetSettings().currentVariant = QStringLiteral("Proto");
    oBoard* board = drawing.GetBoard();
    auto* element = new oElement(board);
    element->Set(0, 0, cRotation(), QStringLiteral("R1"), QStringLiteral("10k"), nullptr, nullptr);
    board->Insert(element);
    cXmlReadContext reader(QStringLiteral("<element>%1</element>").arg(QLatin1String(c.xml)));
    reader.CheckXmlFileVersion(QStringLiteral("9.6.2"));
    for (const char* name : {"PROTO", "OTHER"}) {
      auto* definition = new oVariantDef(board);
      definition->SetName(QLatin1String(name));
      board->Insert(definition);
      reader.GetNameTable(xntVariants).insert(QLatin1String(name), definition);
    }
    reader.readNextStartElement();
    while (reader.readNextStartElement())
      ReadXmlVariant(reader, element);
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(element->GetValue(), QLatin1String(c.value));
    EXPECT_EQ(element->GetPopulate(), c.populate);
    EXPECT_EQ(reader.GetWarnings().size(), c.warnings) << reader.GetWarnings().join(QLatin1Char('|')).toStdString();
    if (c.warnings) {
      EXPECT_TRUE(reader.GetWarnings().first().endsWith(QLatin1String("ignoring attribute  technology=\"LP\" in tag <variant>")))
          << reader.GetWarnings().first().toStdString();
    }
    EXPECT_TRUE(element->GetChildren().IsEmpty());
  }
}

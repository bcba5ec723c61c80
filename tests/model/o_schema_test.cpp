#include "model/o_schema.h"

#include "checks/designrules.h"
#include "checks/erc.h"
#include "checks/o_projec.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "file_contents.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "synchalcyn_ui/o_halcynteammodel.h"

#include "test_objects.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace o_schema_test {

// The shared helper, not a copy: in a unity batch with another test file that uses it
// a second definition would make every call ambiguous.
using TestSchematic::SchematicDataPath;

// A whole schematic file of the version around the body of <schematic>.
QString SchematicFile(const QString& body, const char* version = "9.6.2", const QString& attributes = QString())
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"%1\">\n<drawing>\n"
                        "<schematic%2>\n%3</schematic>\n</drawing>\n</kelvo>\n")
    .arg(QLatin1String(version), attributes, body);
}

struct tSchematicLoaded {
  std::unique_ptr<oDrawing> drawing;
  QString report;
  oSchematic* Schematic() const { return drawing ? drawing->GetSchematic() : nullptr; }
};

tSchematicLoaded LoadSchematicFile(const QString& text)
{
  tSchematicLoaded loaded;
  loaded.drawing.reset(LoadDrawingFromXml(QStringLiteral("t.sch"), text, &loaded.report));
  return loaded;
}

// The <schematic> element of the drawing as written.
QString WrittenSchematic(const oDrawing& drawing)
{
  const QString text = drawing.WriteString();
  const int start = text.indexOf(QLatin1String("<schematic"));
  const int end = text.indexOf(QLatin1String("</schematic>\n"));
  return start < 0 || end < 0 ? QString() : text.mid(start, end + 13 - start);
}

QString WrittenClasses(const oDrawing& drawing)
{
  QString text;
  QTextStream out(&text);
  drawing.GetDesignRules()->WriteXmlNetClasses(out);
  out.flush();
  return text;
}

using tUndoableSchematic = TestSchematic::tSchematicDrawing;

} // namespace o_schema_test

using namespace o_schema_test;

TEST(SchematicFile, AnEmptySchematicWritesItsListsAndNothingElse)
{
  const tSchematicLoaded loaded = LoadSchematicFile(SchematicFile(QString()));
  ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  EXPECT_EQ(loaded.Schematic()->GetSheetCount(), 0);
  const QString expected = QStringLiteral("<schematic>\n<libraries>\n</libraries>\n<attributes>\n</attributes>\n"
                                          "<variantdefs>\n</variantdefs>\n<classes>\n") +
                           WrittenClasses(*loaded.drawing) +
                           QStringLiteral("</classes>\n<parts>\n</parts>\n<sheets>\n</sheets>\n</schematic>\n");
  EXPECT_EQ(WrittenSchematic(*loaded.drawing).toStdString(), expected.toStdString());
  EXPECT_FALSE(loaded.drawing->WriteString().contains(QLatin1String("designrules")));

  // A new sheet writes its four lists, and only the lists that hold something beyond them.
  loaded.Schematic()->Insert(new oSheet(loaded.Schematic()));
  EXPECT_TRUE(WrittenSchematic(*loaded.drawing)
                .contains(QLatin1String("<sheets>\n<sheet>\n<plain>\n</plain>\n<instances>\n</instances>\n"
                                        "<busses>\n</busses>\n<nets>\n</nets>\n</sheet>\n</sheets>\n")));
}

TEST(SchematicFile, TwoSheetsWithPlainWiresAndNetsRoundTripByteForByte)
{
  const QByteArray fixture = ReadFileBytes(SchematicDataPath("two_sheets.sch"));
  const tSchematicLoaded loaded = LoadSchematicFile(QString::fromUtf8(fixture));
  ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  oSchematic* schematic = loaded.Schematic();
  ASSERT_EQ(schematic->GetSheetCount(), 2);
  EXPECT_EQ(schematic->GetSheet(2)->GetDescription(), QStringLiteral("Second <page>"));
  EXPECT_TRUE(schematic->GetSheet(1)->FindNet(QStringLiteral("VCC")));
  EXPECT_TRUE(schematic->GetSheet(2)->FindNet(QStringLiteral("D0")));
  EXPECT_EQ(loaded.drawing->WriteString().toUtf8(), fixture);
}

TEST(SchematicFile, ReadsItsAttributesDescriptionAndTeamModelAndWritesThemBack)
{
  const QString body =
    QStringLiteral("<description>A &amp; B</description>\n"
                   "<halcynteam huburn=\"h\" projecturn=\"p\" folderUrn=\"f\" urn=\"u\"  versionUrn=\"v\" camFileUrn=\"\" "
                   "camFileVersionUrn=\"\" lastpublishedchangeguid=\"g\"/>\n");
  const tSchematicLoaded loaded = LoadSchematicFile(SchematicFile(body, "9.6.2", QStringLiteral(" xreflabel=\"%F%N\" xrefpart=\"/%S\"")));
  ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
  oSchematic* schematic = loaded.Schematic();
  EXPECT_EQ(schematic->GetXrefLabelFormat(), QStringLiteral("%F%N"));
  EXPECT_EQ(schematic->GetXrefPartFormat(), QStringLiteral("/%S"));
  EXPECT_EQ(schematic->GetDescription(), QStringLiteral("A & B"));
  EXPECT_EQ(schematic->GetTeamModel()->urn, QStringLiteral("u"));
  EXPECT_TRUE(WrittenSchematic(*loaded.drawing)
                .startsWith(QStringLiteral("<schematic xreflabel=\"%F%N\" xrefpart=\"/%S\">\n") +
                            QStringLiteral("<description>A &amp; B</description>\n") + body.mid(body.indexOf("<halcyn")) +
                            QStringLiteral("<libraries>\n")));
}

TEST(SchematicFile, UnknownAttributesAndTagsAreWarningsThatLoad)
{
  const QString body = QStringLiteral("<sheets foo=\"1\">\n<sheet foo=\"2\">\n<page/>\n<nets bar=\"3\">\n<bus/>\n"
                                      "</nets>\n<plain>\n<net/>\n</plain>\n</sheet>\n<page/>\n</sheets>\n<page/>\n");
  const tSchematicLoaded loaded = LoadSchematicFile(SchematicFile(body, "9.6.2", QStringLiteral(" zoom=\"2\"")));
  ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.Schematic()->GetSheetCount(), 1);
  for (const char* warning :
       {"line 4: unknown attribute 'zoom' in tag <schematic>", "line 5: unknown attribute 'foo' in tag <sheets>",
        "line 6: unknown attribute 'foo' in tag <sheet>", "line 7: skipped unexpected tag <page>",
        "line 8: unknown attribute 'bar' in tag <nets>", "line 12: skipped unexpected tag <net>",
        "line 15: skipped unexpected tag <page>", "line 17: skipped unexpected tag <page>"})
    EXPECT_TRUE(loaded.report.contains(QLatin1String(warning))) << warning << "\n" << loaded.report.toStdString();
  EXPECT_TRUE(loaded.report.contains(QLatin1String("line 9: skipped unexpected tag <bus>")));
}

TEST(SchematicFile, AnItemWhoseModelCantBeReadYetRefusesTheFile)
{
  // Every item tag has its reader now: take the readers of modules and module instances
  // away for the test, as when their models were not there.
  const cXmlChildReader modules = oSchematic::ChildReaders().Register(QStringLiteral("module"), cXmlChildReader());
  const cXmlChildReader instances = oSheet::ChildReaders().Register(QStringLiteral("moduleinst"), cXmlChildReader());
  ASSERT_TRUE(modules && instances);
  for (const char* body : {"<modules>\n<module name=\"M\"/>\n</modules>\n",
                           "<sheets>\n<sheet>\n<moduleinsts>\n<moduleinst name=\"M1\" module=\"M\"/>\n"
                           "</moduleinsts>\n</sheet>\n</sheets>\n"}) {
    const tSchematicLoaded loaded = LoadSchematicFile(SchematicFile(QLatin1String(body)));
    EXPECT_FALSE(loaded.drawing) << body;
    EXPECT_TRUE(loaded.report.contains(QLatin1String("elements with this version"))) << loaded.report.toStdString();
  }
  oSchematic::ChildReaders().Register(QStringLiteral("module"), modules);
  oSheet::ChildReaders().Register(QStringLiteral("moduleinst"), instances);
}

TEST(SchematicFile, PartsThatNoSheetPlacesAreDroppedInTheOrderOfTheirLines)
{
  // A stand-in part reader that enters each part as unplaced, as the real one does.
  const cXmlChildReader previous = oSchematic::ChildReaders().Register(
    QStringLiteral("part"), [](cXmlReadContext& reader, oAny* owner) {
      auto* part = new oPart(owner);
      part->SetName(reader.attributes().value(QLatin1String("name")).toString());
      owner->Insert(part);
      reader.AddUnplacedPart(part, reader.lineNumber());
      if (part->GetName() == QLatin1String("PLACED"))
        reader.RemoveUnplacedPart(part);
      reader.SkipXmlElement();
    });
  const QString parts = QStringLiteral("<parts>\n<part name=\"R2\"/>\n<part name=\"PLACED\"/>\n<part name=\"R1\"/>\n"
                                       "</parts>\n");
  const tSchematicLoaded loaded = LoadSchematicFile(SchematicFile(parts));
  ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
  EXPECT_TRUE(loaded.report.contains(QLatin1String("line 6: ignoring unused part 'R2'\nline 8: ignoring unused part 'R1'")))
    << loaded.report.toStdString();
  EXPECT_FALSE(loaded.Schematic()->IsPartNameFree(QStringLiteral("PLACED")));
  EXPECT_TRUE(loaded.Schematic()->IsPartNameFree(QStringLiteral("R1")));

  // After an error of a child reader the unused parts stay, with the error reported.
  cXmlReadContext reader(SchematicFile(parts + QStringLiteral("<sheets>\n<sheet>\n<nets>\n<net/>\n</nets>\n</sheet>\n"
                                                              "</sheets>\n")));
  while (reader.readNextStartElement() && reader.name() != QLatin1String("schematic")) {
  }
  oDrawing drawing;
  ReadXmlSchematic(reader, &drawing);
  EXPECT_TRUE(reader.hasError());
  EXPECT_FALSE(drawing.GetSchematic()->IsPartNameFree(QStringLiteral("R1")));
  EXPECT_FALSE(reader.GetWarnings().join(QString()).contains(QLatin1String("ignoring")));
  oSchematic::ChildReaders().Register(QStringLiteral("part"), previous);
}

TEST(SchematicFile, ApprovedHashesAreEncodedAndReadBack)
{
  const QString text = QStringLiteral("a\tb,c\\d");
  EXPECT_EQ(EncodeApprovedErrorHash(text), QStringLiteral("a,b\\,c\\\\d"));
  EXPECT_EQ(DecodeApprovedErrorHash(EncodeApprovedErrorHash(text)), text);
  EXPECT_EQ(DecodeApprovedErrorHash(QStringLiteral("x\\")), QStringLiteral("x"));

  const tSchematicLoaded loaded =
    LoadSchematicFile(SchematicFile(QStringLiteral("<errors>\n<approved hash=\"a,b\\,c\\\\d\" foo=\"1\"><x/></approved>\n"
                                      "<approved hash=\"113,2\"/>\n</errors>\n")));
  ASSERT_TRUE(loaded.Schematic()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.Schematic()->GetApprovedErrors(), QStringList({text, QStringLiteral("113\t2")}));
  EXPECT_TRUE(loaded.report.contains(QLatin1String("unknown attribute 'foo' in tag <approved>")));
  EXPECT_TRUE(loaded.report.contains(QLatin1String("skipped unexpected tag <x>")));
  EXPECT_TRUE(WrittenSchematic(*loaded.drawing)
                .endsWith(QStringLiteral("</sheets>\n<errors>\n<approved hash=\"a,b\\,c\\\\d\"/>\n"
                                         "<approved hash=\"113,2\"/>\n</errors>\n</schematic>\n")));
}

namespace {

// The text form of a "no value" finding of the part at (1 1) on sheet 1.
QString NoValue(const char* part)
{
  return QStringLiteral("113\t1\t1\t1\t%1\t\t\t\t\t").arg(QLatin1String(part));
}

// The element <approved> that stores it in a file.
QString Approved(const char* part)
{
  return QStringLiteral("<approved hash=\"%1\"/>").arg(EncodeApprovedErrorHash(NoValue(part)));
}

QString ErrorsElement(const char* part)
{
  return QStringLiteral("<errors>\n%1\n</errors>\n").arg(Approved(part));
}

} // namespace

TEST(SchematicFile, TheErrorListReplacesTheApprovalsOnlyOfTheSchematicItWasHanded)
{
  cErcErrorHandler& errors = cErcErrorHandler::Instance();
  const tSchematicLoaded shown = LoadSchematicFile(SchematicFile(ErrorsElement("R1")));
  const tSchematicLoaded other = LoadSchematicFile(SchematicFile(ErrorsElement("R2")));
  ASSERT_TRUE(shown.Schematic() && other.Schematic());
  errors.SetApprovedErrors(shown.Schematic()->GetApprovedErrors(), shown.Schematic());
  errors.AddError(new cErcError(NoValue("R3")));
  // Saving another schematic loses nothing of its own.
  EXPECT_TRUE(WrittenSchematic(*other.drawing).contains(Approved("R2")));
  EXPECT_EQ(other.Schematic()->GetApprovedErrors(), QStringList{NoValue("R2")});
  // The shown schematic stores what the list approves now.
  const QString written = WrittenSchematic(*shown.drawing);
  EXPECT_TRUE(written.contains(Approved("R1") + QLatin1Char('\n') + Approved("R3"))) << written.toStdString();
  EXPECT_EQ(shown.Schematic()->GetApprovedErrors(), QStringList({NoValue("R1"), NoValue("R3")}));
  // A schematic that goes leaves the list to no one.
  oSchematic* gone = shown.Schematic();
  shown.drawing->InstallRootObject(new oSchematic);
  EXPECT_FALSE(errors.HoldsApprovalsOf(gone));
  errors.ClearErrors(true);
}

TEST(SchematicFile, UndoingAnApprovalChangeAppliesTheApprovalsToTheErrorList)
{
  tUndoableSchematic s;
  cErcErrorHandler& errors = cErcErrorHandler::Instance();
  s.Schematic()->SetApprovedErrors({NoValue("RA")});
  errors.SetApprovedErrors(s.Schematic()->GetApprovedErrors(), s.Schematic());
  errors.AddError(new cErcError(NoValue("RB")));
  errors.GetError(1)->SetState(cErcError::ERROR_STATE_ACTIVE);
  s.Step([&] {
    s.Log().AddApprovalChangeEvent(s.Schematic());
    s.Schematic()->SetApprovedErrors({NoValue("RA"), NoValue("RB")});
    errors.ApplyApprovedErrors(s.Schematic()->GetApprovedErrors());
  });
  EXPECT_TRUE(errors.GetError(1)->IsApproved());
  s.Log().Undo(false);
  EXPECT_EQ(s.Schematic()->GetApprovedErrors(), QStringList{NoValue("RA")});
  EXPECT_TRUE(errors.GetError(0)->IsApproved());
  EXPECT_FALSE(errors.GetError(1)->IsApproved());
  s.Log().Redo(false);
  EXPECT_TRUE(errors.GetError(1)->IsApproved());
  errors.ClearErrors(true);
}

TEST(SchematicFile, SheetsAreFoundByNumberAndIdentity)
{
  const tSchematicLoaded loaded = LoadSchematicFile(QString::fromUtf8(ReadFileBytes(SchematicDataPath("two_sheets.sch"))));
  oSchematic* schematic = loaded.Schematic();
  ASSERT_TRUE(schematic);
  oSheet* first = schematic->GetSheet(1);
  oSheet* second = schematic->GetSheet(2);
  EXPECT_EQ(schematic->GetSheet(0), first);
  EXPECT_EQ(schematic->GetSheet(-5), first);
  EXPECT_EQ(schematic->GetSheet(3), nullptr);
  EXPECT_EQ(schematic->GetSheetNumber(second), 2);
  oSheet stray(schematic);
  EXPECT_EQ(schematic->GetSheetNumber(&stray), 0);
  EXPECT_EQ(schematic->GetSheetByID(cSheetID(2, QString())), second);
  EXPECT_EQ(schematic->GetSheetByID(cSheetID(1, QStringLiteral("AMP"))), nullptr);
  EXPECT_EQ(schematic->GetGlobalSheetNumber(second), 2);
  EXPECT_EQ(schematic->GetTotalSheetCount(), 2);
}

TEST(SchematicUndo, DescriptionsAndAttributesOfTheSchematicAndItsSheetsAreUndone)
{
  tUndoableSchematic s;
  s.Step([&] { s.Sheet()->ChangeDescription(QStringLiteral("Power")); });
  EXPECT_EQ(s.Sheet()->GetDescription(), QStringLiteral("Power"));
  const int steps = s.Log().GetStepCount();
  s.Step([&] { s.Sheet()->ChangeDescription(QStringLiteral("Power")); });
  EXPECT_EQ(s.Log().GetStepCount(), steps);
  s.Log().Undo(false);
  EXPECT_EQ(s.Sheet()->GetDescription(), QString());
  s.Log().Redo(false);
  EXPECT_EQ(s.Sheet()->GetDescription(), QStringLiteral("Power"));

  // The schematic as a whole exchanges with its undo copy.
  s.Step([&] {
    ModifyObjectUndoable(s.Schematic(), [&] {
      s.Schematic()->GetGlobalAttributes().insert(QStringLiteral("AUTHOR"), QStringLiteral("me"));
      s.Schematic()->AssignXrefLabelFormat(QStringLiteral("%S"));
    });
  });
  s.Log().Undo(false);
  EXPECT_TRUE(s.Schematic()->GetGlobalAttributes().isEmpty());
  EXPECT_EQ(s.Schematic()->GetSheetCount(), 1);
  s.Log().Redo(false);
  EXPECT_EQ(s.Schematic()->GetGlobalAttributes().value(QStringLiteral("AUTHOR")), QStringLiteral("me"));
  EXPECT_EQ(s.Schematic()->GetXrefLabelFormat(), QStringLiteral("%S"));
  EXPECT_EQ(s.Schematic()->GetSheetCount(), 1);
}

TEST(SchematicProject, SuspendAndResumeEventsRaiseAndLowerTheCounter)
{
  oProject project;
  cProjectEvent suspend(peSuspendAnnotation);
  cProjectEvent resume(peResumeAnnotation);
  project.HandleEvent(suspend);
  project.HandleEvent(suspend);
  EXPECT_EQ(project.GetSuspendCount(), 2);
  cProjectEvent other(peNetRenamed);
  EXPECT_FALSE(project.HandleEvent(other)) << "an inactive project handles nothing, suspended or not";
  project.HandleEvent(resume);
  project.HandleEvent(resume);
  project.HandleEvent(resume);
  EXPECT_EQ(project.GetSuspendCount(), 0);
  EXPECT_FALSE(project.HandleEvent(other));
}

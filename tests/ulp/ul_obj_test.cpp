// Object references, members, roots, unit conversions and the group built-ins, on small
// designs read for the test: the CAM demonstration board and schematic with a few
// additions (a net class with clearances, an assembly variant, a route tag, a device
// technology attribute), and the module schematic of the model tests.
#include "ulp/ul_obj.h"

#include "checks/designrules.h"
#include "checks/erc.h"
#include "checks/o_projec.h"
#include "../model/drawing_pair.h"
#include "file_contents.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_hole.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_smd.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "process_runner.h"
#include "seeded_board.h"
#include "settings.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_libraryasset.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_error.h"
#include "model/o_frame.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/o_variant.h"
#include "scoped_setting.h"
#include "ulp/ul_main.h"
#include "ulp/ul_scan.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

#include <climits>
#include <cstdio>
#include <memory>

using namespace UlpTest;

namespace {

// Internal units in a millimetre; one unit is 3.125 nanometres. Expected coordinates come from it,
// for example 60 mm as 19200000. A 32-bit coordinate reaches about 6710 mm, so sums over many
// objects need a wider type.
constexpr int32_t kMm = 320000;

// Changes all occurrences of each search text, in the order of the list, and reports a search text
// that does not occur. Without that report a test would run on the unchanged design and fail far
// from the cause, or pass for the wrong reason. Where just one place is meant, the search text has
// to carry enough of its surroundings to be unique, as the callers below do.
QString Replaced(QString text, const QList<QPair<QString, QString>>& changes)
{
  for (const auto& change : changes) {
    EXPECT_TRUE(text.contains(change.first)) << change.first.toStdString();
    text.replace(change.first, change.second);
  }
  return text;
}

QString DataText(const char* path)
{
  return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(path)));
}

// The demonstration board with net class 2 (clearances 0.1, 0.2 and 0.3 mm to the
// classes 0 to 2) on SIG, the current variant NOPOP leaving C10 out, a route tag on
// R1's pad 2 and a shown NAME text of R1.
QString BoardText()
{
  // Several search texts reach over the end of one item into the next to hit a single place. The
  // NAME text of R1, for example, goes in before the closing tag that is followed by element C10,
  // and the mirrored text on layer 28 marks the end of C10. The additions depend on each other:
  // the variant entry of C10 names NOPOP, which the first change defines, and SIG refers to class
  // 2, which the second one adds. The clearances read back as 32000, 64000 and 96000 units.
  return Replaced(
      DataText("output/data/cam-demo.brd"),
      {{QStringLiteral("<variantdefs>\n</variantdefs>"),
        QStringLiteral("<variantdefs>\n<variantdef name=\"NOPOP\" current=\"yes\"/>\n</variantdefs>")},
       {QStringLiteral("</class>\n</classes>"),
        QStringLiteral("</class>\n<class number=\"2\" name=\"fine\" width=\"0.2\" drill=\"0.3\">\n"
                       "<clearance class=\"0\" value=\"0.1\"/>\n<clearance class=\"1\" value=\"0.2\"/>\n"
                       "<clearance class=\"2\" value=\"0.3\"/>\n</class>\n</classes>")},
       {QStringLiteral("<signal name=\"SIG\">\n<contactref element=\"R1\" pad=\"2\"/>"),
        QStringLiteral("<signal name=\"SIG\" class=\"2\">\n<contactref element=\"R1\" pad=\"2\" routetag=\"t\"/>")},
       {QStringLiteral("display=\"off\"/>\n</element>\n<element name=\"C10\""),
        QStringLiteral("display=\"off\"/>\n<attribute name=\"NAME\" x=\"20\" y=\"62\" size=\"1.27\" layer=\"25\"/>\n"
                       "</element>\n<element name=\"C10\"")},
       {QStringLiteral("layer=\"28\" display=\"off\" rot=\"MR0\"/>\n</element>"),
        QStringLiteral("layer=\"28\" display=\"off\" rot=\"MR0\"/>\n<variant name=\"NOPOP\" populate=\"no\"/>\n"
                       "</element>")}});
}

// The demonstration schematic with a technology attribute TOL on the resistor's device.
QString SchematicText()
{
  // The search text runs on to the start of the device set C, so that just the technology of the
  // set before it, R, gets the attribute. The attribute belongs to the technology with the empty
  // name; part R1 has no TOL of its own, which lets the tests see whether a part also looks into
  // its device.
  return Replaced(DataText("output/data/cam-demo.sch"),
                  {{QStringLiteral("<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n</connects>\n<technologies>\n"
                                   "<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n</deviceset>\n"
                                   "<deviceset name=\"C\""),
                    QStringLiteral("<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n</connects>\n<technologies>\n"
                                   "<technology name=\"\">\n<attribute name=\"TOL\" value=\"5%\"/>\n</technology>\n"
                                   "</technologies>\n</device>\n</devices>\n</deviceset>\n<deviceset name=\"C\"")}});
}

// The name passed in becomes the name that programs read back, such as objects.brd for B.name. On
// failure the reader's report is shown and null is returned, so callers have to test the result
// before they use it.
std::unique_ptr<oDrawing> Load(const QString& name, const QString& text)
{
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(name, text, &report));
  EXPECT_TRUE(drawing) << report.toStdString();
  return drawing;
}

// Looks through the direct children in all child lists and returns the first one with the name
// that the cast accepts. The cast is needed because objects of different kinds can share a name,
// such as a pad and a gate called 1. The result still belongs to its owner; null means that there
// is no such child.
oAny* Child(oAny* owner, const QString& name, oAny* (*cast)(oAny*))
{
  for (cObjectList* list : owner->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (cast(child) && child->GetName() == name)
        return child;
  return nullptr;
}

// Gives the member function ToContact the shape of a plain function, which is what Child takes as
// its filter.
oAny* AsContact(oAny* object)
{
  return object->ToContact();
}

// A signal has no contact references by name, so the reference is found by the names of both its
// element and its pad. Both pointers are tested before their names are read. The result is null
// when the signal does not reach that pad, and the callers check for it.
oContactRef* ContactRefOf(oSignal* signal, const QString& element, const QString& pad)
{
  for (cObjectList* list : signal->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oContactRef* reference = child->ToContactRef())
        if (reference->GetElement() && reference->GetElement()->GetName() == element && reference->GetContact() &&
            reference->GetContact()->GetName() == pad)
          return reference;
  return nullptr;
}

using tRecord = std::unique_ptr<cUlpObjectRef, void (*)(cUlpObjectRef*)>;

// Makes a record of the kind a program's object variable holds, for an object that stays the
// caller's. The blank record serves as the template and can be released at once, as the new one
// has its own data. The identity transformation means that coordinates read through the record are
// those of the object itself. The context is set afterwards; it tells members such as column or
// sheet through which owner the object was reached.
tRecord Record(oAny* object, oAny* context = nullptr)
{
  cUlpObjectRef* blank = MakeBlankObjectRef();
  blank->transformation = IdentityTransformation;
  cUlpObjectRef* record = MakeObjectRef(blank, object, false, false);
  ReleaseObjectRef(blank);
  record->context = context;
  return tRecord(record, ReleaseObjectRef);
}

// Gives the caller a record of its own, so that it outlives the node the original belongs to. A
// null record stays null, and a unique_ptr does not call its deleter for null.
tRecord Copy(const cUlpObjectRef* record)
{
  return tRecord(record ? MakeObjectRef(record, nullptr, false, false) : nullptr, ReleaseObjectRef);
}

// A run context for nodes built in C++, on a drawing; every read starts without the
// error of the one before.
struct tReader {
  // The run context needs a program file, so an empty one is written; the nodes under test are
  // built in C++ and not parsed from it. Without a drawing the reader serves the tests whose
  // objects stand alone, such as single wires.
  explicit tReader(oDrawing* drawing = nullptr) : run({folder.Write(QStringLiteral("p.ulp"), "")}, drawing) {}

  struct tResult {
    QString value;
    QString message;
    tRecord object{nullptr, ReleaseObjectRef};
  };

  // The member of the object that the record designates, as text: ints and reals as
  // numbers, strings as they are, objects as "ref" or "null".
  tResult Read(const cUlpObjectRef& record, int type, int member, std::unique_ptr<cUlpNode> index = nullptr)
  {
    // An error flag left over from an earlier read would make this one look failed, and an old
    // message would be taken for its own. Both are cleared first, so one reader can serve a whole
    // table of rows, error rows included.
    run.Context().ClearRunFlags(urError);
    answers.Clear();
    // The type given here decides how the object is read, not the class of the object. That is how
    // a signal is read as a net class: the record holds SIG, the type is UL_CLASS, and the member
    // number gives 2. The holder gets its own copy of the record, so the caller can use the same
    // record for more than one read.
    auto* holder = new cUlpNode(MakeUlpKind(static_cast<uint8_t>(type), ufVariable));
    holder->SetObjectRef(MakeObjectRef(&record, nullptr, false, false));
    cUlpObjectMember node(holder, member, index.release());
    tResult result;
    // A member access can be refused when it is built, before anything is read; the result then
    // has a message and an empty value. An error during execution takes the other way: the value
    // is still fetched below, which is why the row for clearance[3] expects both the message and a
    // 0.
    if (!answers.Messages().isEmpty()) {
      result.message = run.scope.context->GetLastError().text;
      return result;
    }
    node.Execute();
    if (!answers.Messages().isEmpty())
      result.message = run.scope.context->GetLastError().text;
    // The node knows the type of its member, so the caller does not have to name it. Reals are
    // written with up to 12 significant digits, enough to tell values apart while 0.635 still
    // reads as 0.635.
    switch (node.GetType()) {
    case utInt:
      result.value = QString::number(node.GetInt(false));
      break;
    case utReal:
      result.value = QString::number(node.GetReal(), 'g', 12);
      break;
    case utString:
      result.value = *node.GetStringValue();
      break;
    default:
      // An object comes back as a word for the comparison and as a copied record for further
      // reads. The copy is needed because the node, with its own record, ends together with this
      // function.
      result.value = node.GetObjectRef() ? QStringLiteral("ref") : QStringLiteral("null");
      result.object = Copy(node.GetObjectRef());
      break;
    }
    return result;
  }

  // The order of these three members matters. They are set up from top to bottom, and the run is
  // made from a file written through the folder, so the folder has to exist by then; the collector
  // for messages stands before the run as well. They are taken down in the opposite order, the run
  // first.
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run;
};

// An index is an expression node with a value already in it. Ownership goes along with the
// unique_ptr, and Read releases it into the member node.
std::unique_ptr<cUlpNode> IntIndex(int value)
{
  auto node = std::make_unique<cUlpNode>(MakeUlpKind(utInt, ufExpression));
  node->SetInt(value, false);
  return node;
}

// The text goes in through the pointer that the string node hands out. Used for members with a
// string index, such as an attribute's name or the text asked for with smashed.
std::unique_ptr<cUlpNode> TextIndex(const QString& text)
{
  auto node = std::make_unique<cUlpNode>(MakeUlpKind(utString, ufExpression));
  *node->GetStringValue() = text;
  return node;
}

// One program run on a drawing: its result, exit command and the error it showed.
struct tProgramResult {
  // A number given to exit arrives here, a string in the exit command with 0 as the result. A
  // program stopped by an error gives -1 and leaves the command empty. The rows therefore compare
  // all three values to tell these endings apart.
  int result = 0;
  QString command;
  QString message;
  int line = 0;
  bool groupChanged = false;
};

// Everything of interest is copied out of the run context before it is released, also whether the
// program changed a group. The drawing stays the caller's and keeps what the program did to it, so
// tests that change something load a drawing of their own.
tProgramResult RunProgram(const QByteArray& text, oDrawing* drawing)
{
  tProgramFolder folder;
  cMessageAnswers answers;
  const QString program = folder.Write(QStringLiteral("objects.ulp"), text);
  cUlpRunScope scope;
  CreateUlpRunContext(scope, {program}, drawing, nullptr);
  tProgramResult outcome;
  outcome.result = RunUlp(scope);
  outcome.command = GetUlpExitCommand(scope);
  outcome.groupChanged = scope.context->IsGroupChanged();
  if (!answers.Messages().isEmpty()) {
    outcome.message = scope.context->GetLastError().text;
    outcome.line = scope.context->GetLastError().line;
  }
  ReleaseUlpRunContext(scope);
  return outcome;
}

// ---- Demonstration designs ----

struct tBoard {
  // The initialiser loads a fresh board for each object of this type, so tests do not see each
  // other's changes. Board() gives null when loading failed. The two finders use it without a
  // test, which is why each test first checks Board() with ASSERT.
  std::unique_ptr<oDrawing> drawing = Load(QStringLiteral("objects.brd"), BoardText());
  oBoard* Board() const { return drawing ? drawing->GetBoard() : nullptr; }
  oElement* Element(const char* name) const { return Board()->FindElement(QLatin1String(name)); }
  oSignal* Signal(const char* name) const { return Board()->FindSignal(QLatin1String(name)); }
};

// Works like the board fixture: Schematic() has to be checked before Sheet() and Part() are used.
// The first sheet is not made the current object here; a test that runs programs which depend on
// the edited sheet sets it itself.
struct tSchematic {
  std::unique_ptr<oDrawing> drawing = Load(QStringLiteral("objects.sch"), SchematicText());
  oSchematic* Schematic() const { return drawing ? drawing->GetSchematic() : nullptr; }
  oSheet* Sheet() const { return Schematic()->GetSheets().First()->ToSheet(); }
  oPart* Part(const char* name) const { return Schematic()->FindPart(QLatin1String(name)); }
};

} // namespace

// ---------------------------------------------------------------------------------
// Checks when a member access or a built-in is built, and at run time

// The checks of programs that need no drawing are rows of the conformance table.

TEST(UlpObjectChecks, AnUnassignedVariableReadsZeroAndEndsTheProgram)
{
  // The holder gets no object, as a variable that was declared but not assigned. The 7 put into
  // the node beforehand makes it visible that the failed read does not write a value. Execute
  // still returns false, so the failure shows in the run flags and in the last error, not in the
  // return value.
  tReader reader;
  auto* holder = new cUlpNode(MakeUlpKind(UL_WIRE, ufVariable));
  cUlpObjectMember node(holder, umX1, nullptr);
  node.SetInt(7, false);
  EXPECT_FALSE(node.Execute());
  EXPECT_EQ(reader.run.scope.context->GetLastError().text, QStringLiteral("Reference to uninitialized object variable"));
  EXPECT_EQ(node.GetInt(false), 7) << "the value stays as it was";
  EXPECT_TRUE(reader.run.Context().GetRunFlags() & urError);
}

TEST(UlpObjectChecks, TheIndexRulesOfTheMembers)
{
  // The rule depends on the type as well as on the member. Dx of an smd can take a layer, dx of a
  // pad takes none; the diameter of a hole needs a layer, its shape does not have one. The last
  // two checks are about the kind of index: smashed takes a text, clearance a number.
  EXPECT_EQ(GetUlpIndexRule(UL_PAD, umDiameter), uiRequired);
  EXPECT_EQ(GetUlpIndexRule(UL_VIA, umShape), uiRequired);
  EXPECT_EQ(GetUlpIndexRule(UL_HOLE, umDiameter), uiRequired);
  EXPECT_EQ(GetUlpIndexRule(UL_HOLE, umShape), uiNone);
  EXPECT_EQ(GetUlpIndexRule(UL_PART, umAttribute), uiRequired);
  EXPECT_EQ(GetUlpIndexRule(UL_SMD, umDx), uiOptional);
  EXPECT_EQ(GetUlpIndexRule(UL_PAD, umDx), uiNone);
  EXPECT_EQ(GetUlpIndexRule(UL_INSTANCE, umSmashed), uiOptional);
  EXPECT_EQ(GetUlpIndexRule(UL_MODULEINST, umSmashed), uiNone);
  EXPECT_EQ(GetUlpIndexRule(UL_CLASS, umClearance), uiOptional);
  EXPECT_TRUE(IsUlpStringIndex(umSmashed));
  EXPECT_FALSE(IsUlpStringIndex(umClearance));
}

TEST(UlpObjectRecords, CopiesOfAPrivateObjectAreTheirOwn)
{
  oNet net;
  net.SetNameAndClass(QStringLiteral("N"), 3);
  // The last argument of MakeObjectRef asks for a private copy of the object, the one before it
  // for taking the source's object as context. A record that owns its object copies the object
  // again when it is copied itself, so no two records share one and each can release its own. The
  // name N read at the end, after the first owner is gone, proves that.
  cUlpObjectRef* source = MakeBlankObjectRef();
  cUlpObjectRef* owned = MakeObjectRef(source, &net, false, true);
  ASSERT_NE(owned->object, &net);
  EXPECT_TRUE(owned->owns);
  EXPECT_EQ(owned->object->GetName(), QStringLiteral("N"));
  owned->technology = QStringLiteral("T");
  cUlpObjectRef* copy = MakeObjectRef(owned, nullptr, false, false);
  EXPECT_TRUE(copy->owns);
  EXPECT_NE(copy->object, owned->object);
  EXPECT_EQ(copy->technology, QStringLiteral("T"));
  // This record refers to the local net without owning it, and its context points to the object
  // that the source record owns. The context is a borrowed pointer, so this record is released
  // before that source.
  cUlpObjectRef* adopted = MakeObjectRef(owned, &net, true, false);
  EXPECT_EQ(adopted->context, owned->object) << "the source's object becomes the context";
  EXPECT_FALSE(adopted->owns);
  SetRefContext(adopted, nullptr);
  EXPECT_EQ(adopted->context, nullptr);
  ReleaseObjectRef(adopted);
  ReleaseObjectRef(owned);
  EXPECT_EQ(copy->object->GetName(), QStringLiteral("N")) << "the copy outlives the record it was made from";
  ReleaseObjectRef(copy);
  ReleaseObjectRef(source);
}

// ---------------------------------------------------------------------------------
// Units

TEST(UlpUnits, ConversionsComputeAsTheTableSays)
{
  // One millimetre is 320000 units, one mil 8128, one inch 8128000 and one micron 320, so a single
  // unit is 1/320 = 0.003125 micron. The comparisons are exact on purpose. For millimetres the
  // product with 3.125e-6 is expected, as a division by 320000 could differ in the last bit and
  // show up in programs that print many digits.
  EXPECT_EQ(UlpUnitFromEU(kwU2mm, 320000), 1.0);
  EXPECT_EQ(UlpUnitFromEU(kwU2mil, 8128), 1.0);
  EXPECT_EQ(UlpUnitFromEU(kwU2mic, 1), 0.003125);
  EXPECT_EQ(UlpUnitFromEU(kwU2inch, 8128000), 1.0);
  EXPECT_EQ(UlpUnitFromEU(kwU2mm, 1), 1 * 3.125e-6) << "a multiplication, not a division";
  // The way back rounds to the nearest unit, with halves away from zero. 0.0000015 mm is 0.48
  // units and gives 0, 0.0000016 mm is 0.512 and gives 1, and 0.0015625 micron is exactly 0.5 and
  // gives 1, or -1 with the other sign. Values beyond 32 bits stop at the limit: 264216 mil would
  // be 2147547648 units and gives INT_MAX.
  const struct {
    int token;
    double value;
    int expected;
  } rows[] = {
      {kwMm2u, 0.0000015, 0},      {kwMm2u, 0.0000016, 1},       {kwMm2u, -0.0000016, -1},
      {kwMil2u, 1, 8128},          {kwInch2u, 1.5, 12192000},    {kwMic2u, 1, 320},
      {kwMic2u, 0.0015625, 1},     {kwMic2u, -0.0015625, -1},    {kwMm2u, 1e300, INT_MAX},
      {kwMm2u, -1e300, INT_MIN},   {kwMil2u, 264216.0, INT_MAX},
  };
  for (const auto& row : rows)
    EXPECT_EQ(UlpUnitToEU(row.token, row.value), row.expected) << row.token << " " << row.value;
}

// ---------------------------------------------------------------------------------
// Roots and context tests

TEST(UlpRoots, RootStatementsBindTheDrawingsObjectOrReportWhy)
{
  tBoard board;
  tSchematic schematic;
  ASSERT_TRUE(board.Board() && schematic.Schematic());
  // The sheet root and the sheet test look at the object being edited, so the first sheet is made
  // current. With it the row of tests in a schematic gives 0 * 10000 + 1 * 1000 + 1 * 100 + 0 + 0
  // = 1100: one digit for each root, so a wrong one can be told from the number.
  schematic.drawing->SetCurrentObject(schematic.Sheet());

  // A root statement either binds the object and runs its body or ends the program with -1 and a
  // message that names the kind of drawing it needed. A root test in an expression is different:
  // it gives 0 for a drawing of another kind and does not end the program, as the last rows show.
  const struct {
    const char* what;
    oDrawing* drawing;
    const char* program;
    int result;
    const char* command;
    const char* message;
  } rows[] = {
      {"a board", board.drawing.get(), "board(B) exit(B.name);", 0, "objects.brd", ""},
      {"the board itself with project", board.drawing.get(), "project.board(B) exit(B.name);", 0, "objects.brd", ""},
      {"board in a schematic", schematic.drawing.get(), "board(B) exit(B.name);", -1, "",
       "Current drawing is not a board"},
      {"no partner", schematic.drawing.get(), "project.board(B) exit(B.name);", -1, "",
       "Proper board is not available"},
      {"schematic in a board", board.drawing.get(), "schematic(S) exit(S.name);", -1, "",
       "Current drawing is not a schematic"},
      {"a sheet", schematic.drawing.get(), "sheet(S) exit(S.number);", 1, "", ""},
      {"a top-level sheet is no module", schematic.drawing.get(), "module(M) exit(1);", -1, "",
       "Current drawing is not a module"},
      {"library in a board", board.drawing.get(), "library(L) exit(1);", -1, "", "Current drawing is not a library"},
      {"device set in a board", board.drawing.get(), "deviceset(D) exit(1);", -1, "",
       "Current drawing is not a device"},
      {"package in a board", board.drawing.get(), "package(P) exit(1);", -1, "",
       "Current drawing is not a footprint"},
      {"footprint in a board", board.drawing.get(), "footprint(P) exit(1);", -1, "",
       "Current drawing is not a footprint"},
      {"symbol in a board", board.drawing.get(), "symbol(S) exit(1);", -1, "", "Current drawing is not a symbol"},
      {"sheet in a board", board.drawing.get(), "sheet(S) exit(1);", -1, "", "Current drawing is not a sheet"},
      {"tests in a schematic", schematic.drawing.get(),
       "exit(board * 10000 + schematic * 1000 + sheet * 100 + module * 10 + library);", 1100, "", ""},
      {"project test without partner", schematic.drawing.get(), "exit(project.board);", 0, "", ""},
      {"tests in a board", board.drawing.get(), "if (board) exit(schematic ? 2 : 3);", 3, "", ""},
  };
  for (const auto& row : rows) {
    const tProgramResult outcome = RunProgram(row.program, row.drawing);
    EXPECT_EQ(outcome.result, row.result) << row.what;
    EXPECT_EQ(outcome.command, QLatin1String(row.command)) << row.what;
    EXPECT_EQ(outcome.message, QLatin1String(row.message)) << row.what;
  }
}

TEST(UlpRoots, TheProjectPrefixReachesThePartner)
{
  // The demonstration board carries classes, a variant and a route tag of its own: the
  // pair is linked whatever the consistency check says of it.
  TestObjects::tConsistentProject project;
  tBoard board;
  tSchematic schematic;
  ASSERT_TRUE(board.Board() && schematic.Schematic());
  // The two drawings pass from the fixtures to the project, so the fixtures must let go of them
  // first; otherwise both sides would delete them. From here on the plain pointers are used, and
  // the fixtures' own accessors would give null.
  oDrawing* boardDrawing = board.drawing.release();
  oDrawing* schematicDrawing = schematic.drawing.release();
  project.SetSchematic(schematicDrawing);
  project.SetBoard(boardDrawing);
  ASSERT_EQ(schematicDrawing->GetPartner(), boardDrawing) << "the demonstration pair is linked";

  EXPECT_EQ(RunProgram("project.board(B) exit(B.name);", schematicDrawing).command, QStringLiteral("objects.brd"));
  EXPECT_EQ(RunProgram("project.schematic(S) exit(S.name);", boardDrawing).command, QStringLiteral("objects.sch"));
  // The same word is asked with and without the prefix in one expression. In the schematic the
  // partner board is there, which gives 1 * 10, and the drawing itself is no board, which adds 0.
  EXPECT_EQ(RunProgram("exit(project.board * 10 + board);", schematicDrawing).result, 10);
  const tProgramResult plain = RunProgram("board(B) exit(B.name);", schematicDrawing);
  EXPECT_EQ(plain.message, QStringLiteral("Current drawing is not a board"));
  // The statement's own flag is the one the last root keyword inside it left.
  const tProgramResult inner =
      RunProgram("project.board(B) {\n  int s = schematic;\n  exit(B.name);\n}\n", schematicDrawing);
  // Here the word schematic, without the prefix, stands in the body of the project statement and
  // switches the lookup back to the drawing itself, so the outer statement looks for a board in
  // the schematic. With project.schematic in the body, as in the next program, the flag stays set
  // and the board is found.
  EXPECT_EQ(inner.message, QStringLiteral("Current drawing is not a board"));
  EXPECT_EQ(RunProgram("project.board(B) {\n  int s = project.schematic;\n  exit(B.name);\n}\n", schematicDrawing)
                .command,
            QStringLiteral("objects.brd"));

  // Setting null takes a drawing out of the project and returns the one it held, which now has to
  // be deleted here.
  delete project.SetBoard(nullptr);
  delete project.SetSchematic(nullptr);
}

TEST(UlpRoots, TheLibraryEditorTestsWhatIsEdited)
{
  tSchematic schematic;
  ASSERT_TRUE(schematic.Schematic());
  // A library drawing whose edit object is a symbol taken from the demonstration
  // schematic's embedded library.
  oDrawing library;
  // A library drawing has no partner and no sheets, so the roots have to go by the object being
  // edited. The drawing is made empty and gets a single symbol, which is enough to tell the symbol
  // editor from the others.
  library.InitNewDrawing(QStringLiteral("objects"), 4);
  ASSERT_TRUE(library.GetLibrary());
  oLibrary* embedded = schematic.Schematic()->GetLibraries().First()->ToLibrary();
  ASSERT_TRUE(embedded);
  oSymbol* symbol = nullptr;
  for (cObjectList* list : embedded->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (!symbol && child->ToSymbol())
        symbol = child->ToSymbol();
  ASSERT_TRUE(symbol);
  // The symbol goes in as a copy, so the schematic's embedded library keeps its own and both
  // drawings can be deleted independently. Just the copy, which lives in this library, can be its
  // edited object.
  oAny* copy = library.GetLibrary()->InsertTreeCopy(symbol);
  ASSERT_TRUE(copy && copy->ToSymbol());
  library.SetCurrentObject(copy);

  // Symbol and library are both true here, package and deviceset are not: 1 * 1000 + 0 * 100 + 0 *
  // 10 + 1 = 1001.
  EXPECT_EQ(RunProgram("exit(symbol * 1000 + package * 100 + deviceset * 10 + library);", &library).result, 1001);
  EXPECT_EQ(RunProgram("symbol(S) exit(7);", &library).result, 7);
  EXPECT_EQ(RunProgram("package(P) exit(1);", &library).message, QStringLiteral("Current drawing is not a footprint"));
}

TEST(UlpRoots, ARootTestIsAConstantFixedWhenParsed)
{
  tBoard board;
  // The reader has to exist before the test node is built, because the node takes its answer from
  // the running program's drawing in its constructor. That is also why GetInt gives 1 without a
  // call of Execute. Being a constant, the node is refused as the target of an assignment, with
  // its keyword in the message.
  tReader reader(board.drawing.get());
  cUlpRootTest test(UL_BOARD);
  EXPECT_EQ(test.GetInt(false), 1);
  EXPECT_TRUE(test.IsConstant());
  EXPECT_EQ(test.GetName(), QStringLiteral("board"));
  EXPECT_FALSE(cUlpNode::CheckModifiable(&test));
  EXPECT_EQ(reader.run.scope.context->GetLastError().text, QStringLiteral("Can't modify constant 'board'"));
  cUlpRootTest other(UL_SCHEMATIC);
  EXPECT_EQ(other.GetInt(false), 0);
  EXPECT_FALSE(other.Execute());
}

// ---------------------------------------------------------------------------------
// Members of drawings, parts, nets and modules

TEST(UlpMembers, BoardsAndTheirElementsSignalsAndClasses)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  // Marks the board as checked by the design rule check, so that the row for checked reads 1 and
  // not the state of a freshly loaded board.
  board.Board()->SetDrcState(true);
  tReader reader(board.drawing.get());
  oElement* r1 = board.Element("R1");
  oElement* c10 = board.Element("C10");
  oElement* j1 = board.Element("J1");
  oSignal* sig = board.Signal("SIG");
  oSignal* gnd = board.Signal("GND");
  ASSERT_TRUE(r1 && c10 && j1 && sig && gnd);
  oContactRef* tagged = ContactRefOf(sig, QStringLiteral("R1"), QStringLiteral("2"));
  oContactRef* plain = ContactRefOf(gnd, QStringLiteral("R1"), QStringLiteral("1"));
  ASSERT_TRUE(tagged && plain);

  // The kind of index is kept apart from its value, since 0 and -1 are both indexes that the rows
  // really use and neither could stand for no index.
  enum { None, Int, Text };
  // The rows go from the board to its elements, signals, classes, contact references and grid. The
  // class rows pass the signal itself and read it as UL_CLASS, so they also check how the class is
  // reached: SIG has class 2, GND the default. Clearance without an index is the one of the class
  // to itself, 0.3 mm or 96000 units, the same as [2]. An index outside 0 to 2 gives the message
  // and the value 0.
  const struct {
    const char* what;
    oAny* object;
    int type;
    int member;
    int indexKind;
    int index;
    const char* indexText;
    const char* value;
    const char* message;
  } rows[] = {
      {"board name", board.Board(), UL_BOARD, umName, None, 0, "", "objects.brd", ""},
      {"board headline", board.Board(), UL_BOARD, umHeadline, None, 0, "",
       "CAM demonstration board: outline with a milled cut-out, parts on both sides, pours", ""},
      {"board checked", board.Board(), UL_BOARD, umChecked, None, 0, "", "1", ""},
      {"board vertical text", board.Board(), UL_BOARD, umVerticaltext, None, 0, "", "0", ""},
      {"board area", board.Board(), UL_BOARD, umArea, None, 0, "", "ref", ""},
      {"board grid", board.Board(), UL_BOARD, umGrid, None, 0, "", "ref", ""},
      {"element name", r1, UL_ELEMENT, umName, None, 0, "", "R1", ""},
      {"element value", r1, UL_ELEMENT, umValue, None, 0, "", "10k", ""},
      {"element x", r1, UL_ELEMENT, umX, None, 0, "", "6400000", ""},
      {"element y", r1, UL_ELEMENT, umY, None, 0, "", "19200000", ""},
      {"turned element angle", j1, UL_ELEMENT, umAngle, None, 0, "", "90", ""},
      {"mirrored element", c10, UL_ELEMENT, umMirror, None, 0, "", "1", ""},
      {"unmirrored element", j1, UL_ELEMENT, umMirror, None, 0, "", "0", ""},
      {"element spin", r1, UL_ELEMENT, umSpin, None, 0, "", "0", ""},
      {"element locked", r1, UL_ELEMENT, umLocked, None, 0, "", "0", ""},
      {"populated element", r1, UL_ELEMENT, umPopulate, None, 0, "", "1", ""},
      {"element the variant leaves out", c10, UL_ELEMENT, umPopulate, None, 0, "", "0", ""},
      {"element attribute", r1, UL_ELEMENT, umAttribute, Text, 0, "MPN", "RC0805-10K", ""},
      {"element attribute it lacks", r1, UL_ELEMENT, umAttribute, Text, 0, "NONE", "", ""},
      {"smashed without index", j1, UL_ELEMENT, umSmashed, None, 0, "", "1", ""},
      {"smashed name", r1, UL_ELEMENT, umSmashed, Text, 0, "NAME", "1", ""},
      {"smashed >name", r1, UL_ELEMENT, umSmashed, Text, 0, ">name", "1", ""},
      {"smashed hidden attribute", r1, UL_ELEMENT, umSmashed, Text, 0, "MPN", "0", ""},
      {"smashed missing text", c10, UL_ELEMENT, umSmashed, Text, 0, ">name", "0", ""},
      {"element column without frame", r1, UL_ELEMENT, umColumn, None, 0, "", "?", ""},
      {"element row without frame", r1, UL_ELEMENT, umRow, None, 0, "", "?", ""},
      {"element without 3D package", r1, UL_ELEMENT, umPackage3d, None, 0, "", "null", ""},
      {"signal name", sig, UL_SIGNAL, umName, None, 0, "", "SIG", ""},
      {"signal airwires", sig, UL_SIGNAL, umAirwireshidden, None, 0, "", "0", ""},
      {"signal class", sig, UL_SIGNAL, umClass, None, 0, "", "ref", ""},
      {"class number", sig, UL_CLASS, umNumber, None, 0, "", "2", ""},
      {"class name", sig, UL_CLASS, umName, None, 0, "", "fine", ""},
      {"class width", sig, UL_CLASS, umWidth, None, 0, "", "64000", ""},
      {"class drill", sig, UL_CLASS, umDrill, None, 0, "", "96000", ""},
      {"class clearance to itself", sig, UL_CLASS, umClearance, None, 0, "", "96000", ""},
      {"class clearance [0]", sig, UL_CLASS, umClearance, Int, 0, "", "32000", ""},
      {"class clearance [1]", sig, UL_CLASS, umClearance, Int, 1, "", "64000", ""},
      {"class clearance [2]", sig, UL_CLASS, umClearance, Int, 2, "", "96000", ""},
      {"class clearance [3]", sig, UL_CLASS, umClearance, Int, 3, "", "0",
       "Invalid net class access 'clearance[3]'.<br>Net class 2 contains only the clearances to net classes 0..2."},
      {"class clearance [-1]", sig, UL_CLASS, umClearance, Int, -1, "", "0",
       "Invalid net class access 'clearance[-1]'.<br>Net class 2 contains only the clearances to net classes 0..2."},
      {"default class name", gnd, UL_CLASS, umName, None, 0, "", "default", ""},
      {"tagged contact route", tagged, UL_CONTACTREF, umRoute, None, 0, "", "1", ""},
      {"tagged contact tag", tagged, UL_CONTACTREF, umRoutetag, None, 0, "", "t", ""},
      {"untagged contact route", plain, UL_CONTACTREF, umRoute, None, 0, "", "0", ""},
      {"contact element", plain, UL_CONTACTREF, umElement, None, 0, "", "ref", ""},
      {"grid distance", &board.drawing->GetGrid(), UL_GRID, umDistance, None, 0, "", "0.635", ""},
      {"grid unit", &board.drawing->GetGrid(), UL_GRID, umUnit, None, 0, "", "1", ""},
      {"grid unit of the distance", &board.drawing->GetGrid(), UL_GRID, umUnitdist, None, 0, "", "1", ""},
      {"grid multiple", &board.drawing->GetGrid(), UL_GRID, umMultiple, None, 0, "", "1", ""},
      {"grid shown", &board.drawing->GetGrid(), UL_GRID, umOn, None, 0, "", "1", ""},
      {"grid as lines", &board.drawing->GetGrid(), UL_GRID, umDots, None, 0, "", "0", ""},
  };
  for (const auto& row : rows) {
    std::unique_ptr<cUlpNode> index;
    if (row.indexKind == Int)
      index = IntIndex(row.index);
    else if (row.indexKind == Text)
      index = TextIndex(QLatin1String(row.indexText));
    // The record is a temporary that lives until the end of this statement, long enough because
    // Read copies it. The index is moved in, so a new one is made for each row.
    const tReader::tResult result = reader.Read(*Record(row.object), row.type, row.member, std::move(index));
    EXPECT_EQ(result.value, QLatin1String(row.value)) << row.what;
    EXPECT_EQ(result.message, QLatin1String(row.message)) << row.what;
  }
}

TEST(UlpMembers, PackagesAndContactsReadInBoardCoordinatesOnce)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  tReader reader(board.drawing.get());
  oElement* j1 = board.Element("J1");
  ASSERT_TRUE(j1);
  // The package read through an element is the library's own object; what makes it the package of
  // J1 is the transformation and the context in the record. Programs can therefore compare it with
  // the package of the library, and no copy has to be made for each element.
  const tReader::tResult package = reader.Read(*Record(j1), UL_ELEMENT, umPackage);
  ASSERT_TRUE(package.object);
  EXPECT_EQ(package.object->object, j1->GetPackage()) << "the library package, as footprint reads it too";
  EXPECT_EQ(package.object->context, j1);

  // The library pad placed by the reference's transformation lands where the board
  // has the pad: (60, 40) turned by 90 degrees puts pad 1 at (60, 37.46).
  oAny* libraryPad = Child(j1->GetPackage(), QStringLiteral("1"), AsContact);
  ASSERT_TRUE(libraryPad);
  int32_t x = 0, y = 0;
  libraryPad->GetCenter(x, y);
  package.object->transformation.TransformPoint(x, y);
  // Pad 1 lies 2.54 mm to the left of the package's origin. A turn by 90 degrees moves that to
  // 2.54 mm below it, so (60, 40) becomes (60, 37.46). The expected y is written with whole
  // numbers, 37 * 320000 + 320000 * 46 / 100 = 11987200, to avoid a rounding step in the test.
  EXPECT_EQ(x, 60 * kMm);
  EXPECT_EQ(y, 37 * kMm + kMm * 46 / 100);

  oContactRef* reference = ContactRefOf(board.Signal("GND"), QStringLiteral("J1"), QStringLiteral("1"));
  ASSERT_TRUE(reference);
  // A contact reference leads to the pad that is already in board coordinates. The transformation
  // in this record must then leave the point alone; applying the element's placement again would
  // turn and move the pad a second time. Both ways have to end at the same point, which the last
  // two checks compare.
  const tReader::tResult contact = reader.Read(*Record(reference), UL_CONTACTREF, umContact);
  ASSERT_TRUE(contact.object);
  EXPECT_EQ(contact.object->object, reference->GetContact()) << "the placed pad";
  EXPECT_EQ(contact.object->context, j1);
  int32_t placedX = 0, placedY = 0;
  contact.object->object->GetCenter(placedX, placedY);
  contact.object->transformation.TransformPoint(placedX, placedY);
  EXPECT_EQ(placedX, x) << "no second placement";
  EXPECT_EQ(placedY, y);
}

TEST(UlpMembers, TheDrawingsSettings)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  tReader reader(board.drawing.get());
  // Two switches are packed into one number: the drawing's own setting counts 1, the user's
  // setting counts 2. Both on gives 3, so a program can tell where the vector font comes from. The
  // user setting is changed for the length of one row.
  const struct {
    bool drawing;
    const char* setting;
    const char* value;
  } rows[] = {{false, "0", "0"}, {true, "0", "1"}, {false, "1", "2"}, {true, "1", "3"}};
  for (const auto& row : rows) {
    cScopedSetting setting("Interface.VectorFont", row.setting);
    board.drawing->AssignAlwaysVectorFont(row.drawing);
    EXPECT_EQ(reader.Read(*Record(board.Board()), UL_BOARD, umAlwaysvectorfont).value, QLatin1String(row.value))
        << row.drawing << " " << row.setting;
  }
}

TEST(UlpMembers, LayersHideTheOtherEditorsLayers)
{
  tBoard board;
  tSchematic schematic;
  ASSERT_TRUE(board.Board() && schematic.Schematic());
  // A board has no use for layer 91, so it is added here and switched on. Only then does a 0 for
  // its visibility come from the editor's rule and not from the layer's own flag. The top layer of
  // the schematic is switched on for the same reason.
  board.drawing->AddDefaultLayer(91, "Nets", true, 1, 2);
  oLayer* top = board.drawing->FindLayer(1);
  oLayer* nets = board.drawing->FindLayer(91);
  oLayer* sheetTop = schematic.drawing->FindLayer(1);
  oLayer* sheetNets = schematic.drawing->FindLayer(91);
  ASSERT_TRUE(top && nets && sheetTop && sheetNets);
  sheetTop->SetVisible(true);
  tReader reader(board.drawing.get());

  EXPECT_EQ(reader.Read(*Record(top), UL_LAYER, umName).value, QStringLiteral("Top"));
  EXPECT_EQ(reader.Read(*Record(top), UL_LAYER, umNumber).value, QStringLiteral("1"));
  EXPECT_EQ(reader.Read(*Record(top), UL_LAYER, umColor).value, QStringLiteral("4"));
  EXPECT_EQ(reader.Read(*Record(top), UL_LAYER, umFill).value, QStringLiteral("1"));
  EXPECT_EQ(reader.Read(*Record(top), UL_LAYER, umUsed).value, QStringLiteral("1"));
  EXPECT_EQ(reader.Read(*Record(nets), UL_LAYER, umUsed).value, QStringLiteral("0"));
  // Without an edit object every layer reads its own flag.
  board.drawing->SetCurrentObject(nullptr);
  EXPECT_EQ(reader.Read(*Record(nets), UL_LAYER, umVisible).value, QStringLiteral("1"));
  // What is being edited decides which layers count as hidden. With the board as current object
  // the net layer reads as invisible, though its flag is on, and the top layer keeps its own
  // value. In the schematic, with a sheet as current object, it is the other way round.
  board.drawing->SetCurrentObject(board.Board());
  EXPECT_EQ(reader.Read(*Record(nets), UL_LAYER, umVisible).value, QStringLiteral("0"));
  EXPECT_EQ(reader.Read(*Record(top), UL_LAYER, umVisible).value, QStringLiteral("1"));

  schematic.drawing->SetCurrentObject(schematic.Sheet());
  EXPECT_EQ(reader.Read(*Record(sheetTop), UL_LAYER, umVisible).value, QStringLiteral("0"));
  EXPECT_EQ(reader.Read(*Record(sheetNets), UL_LAYER, umVisible).value, QStringLiteral("1"));
}

TEST(UlpMembers, SchematicsPartsInstancesAndNets)
{
  tSchematic schematic;
  ASSERT_TRUE(schematic.Schematic());
  tReader reader(schematic.drawing.get());
  oSheet* sheet = schematic.Sheet();
  oPart* r1 = schematic.Part("R1");
  oPart* j1 = schematic.Part("J1");
  // C10 is found on the sheet and not in the schematic, because an instance belongs to a sheet.
  // The same instance is then read with the sheet, the schematic and nothing as its context, and
  // the rows show that the answer depends on it.
  oInstance* c10 = sheet->FindInstanceByPartName(QStringLiteral("C10"));
  oNet* gnd = sheet->FindNet(QStringLiteral("GND"));
  ASSERT_TRUE(r1 && j1 && c10 && gnd);

  enum { None, Text };
  // The context column is what the rows are mainly about. With the schematic as context an
  // instance has the sheet number 0, and asking for column or row stops with a message. With the
  // sheet as context the column is a question mark, as the sheet has no frame; a net gives two,
  // since it can reach from one column to another. TOL is no attribute of R1 itself but is found
  // in the technology of its device.
  const struct {
    const char* what;
    oAny* object;
    oAny* context;
    int type;
    int member;
    int indexKind;
    const char* indexText;
    const char* value;
    const char* message;
  } rows[] = {
      {"schematic name", schematic.Schematic(), nullptr, UL_SCHEMATIC, umName, None, "", "objects.sch", ""},
      {"schematic headline", schematic.Schematic(), nullptr, UL_SCHEMATIC, umHeadline, None, "",
       "CAM demonstration schematic", ""},
      {"xref label format", schematic.Schematic(), nullptr, UL_SCHEMATIC, umXreflabel, None, "", "%F%N/%S.%C%R", ""},
      {"xref part format", schematic.Schematic(), nullptr, UL_SCHEMATIC, umXrefpart, None, "", "/%S.%C%R", ""},
      {"sheet number", sheet, nullptr, UL_SHEET, umNumber, None, "", "1", ""},
      {"part name", r1, nullptr, UL_PART, umName, None, "", "R1", ""},
      {"part value", r1, nullptr, UL_PART, umValue, None, "", "10k", ""},
      {"part own attribute", r1, nullptr, UL_PART, umAttribute, Text, "MPN", "RC0805-10K", ""},
      {"technology attribute", r1, nullptr, UL_PART, umAttribute, Text, "TOL", "5%", ""},
      {"attribute of no kind", r1, nullptr, UL_PART, umAttribute, Text, "NONE", "", ""},
      {"part populate", r1, nullptr, UL_PART, umPopulate, None, "", "1", ""},
      {"top-level part module", r1, nullptr, UL_PART, umModule, None, "", "null", ""},
      {"module part without context", r1, nullptr, UL_PART, umModulepart, None, "", "null", ""},
      {"module path without context", r1, nullptr, UL_PART, umModulepath, None, "", "", ""},
      {"part device", j1, nullptr, UL_PART, umDevice, None, "", "ref", ""},
      {"instance name", c10, sheet, UL_INSTANCE, umName, None, "", "C10", ""},
      {"instance angle", c10, sheet, UL_INSTANCE, umAngle, None, "", "90", ""},
      {"instance x", c10, sheet, UL_INSTANCE, umX, None, "", "6502400", ""},
      {"instance smashed", c10, sheet, UL_INSTANCE, umSmashed, None, "", "1", ""},
      {"instance sheet", c10, sheet, UL_INSTANCE, umSheet, None, "", "1", ""},
      {"instance sheet in the schematic", c10, schematic.Schematic(), UL_INSTANCE, umSheet, None, "", "0", ""},
      {"instance column on its sheet", c10, sheet, UL_INSTANCE, umColumn, None, "", "?", ""},
      {"instance column without sheet", c10, nullptr, UL_INSTANCE, umColumn, None, "", "",
       "Can't access instance column without a sheet context"},
      {"instance row without sheet", c10, schematic.Schematic(), UL_INSTANCE, umRow, None, "", "",
       "Can't access instance row without a sheet context"},
      {"net name", gnd, sheet, UL_NET, umName, None, "", "GND", ""},
      {"net class", gnd, sheet, UL_NET, umClass, None, "", "ref", ""},
      {"net class number", gnd, sheet, UL_CLASS, umNumber, None, "", "0", ""},
      {"net column on its sheet", gnd, sheet, UL_NET, umColumn, None, "", "? ?", ""},
      {"net column without sheet", gnd, nullptr, UL_NET, umColumn, None, "", "",
       "Can't access net column without a sheet context"},
      {"net row without sheet", gnd, schematic.Schematic(), UL_NET, umRow, None, "", "",
       "Can't access net row without a sheet context"},
  };
  for (const auto& row : rows) {
    const tReader::tResult result = reader.Read(*Record(row.object, row.context), row.type, row.member,
                                                row.indexKind == Text ? TextIndex(QLatin1String(row.indexText)) : nullptr);
    EXPECT_EQ(result.value, QLatin1String(row.value)) << row.what;
    EXPECT_EQ(result.message, QLatin1String(row.message)) << row.what;
  }
}

TEST(UlpMembers, APartsDeviceReadsThePartsTechnology)
{
  tSchematic schematic;
  ASSERT_TRUE(schematic.Schematic());
  tReader reader(schematic.drawing.get());
  oPart* j1 = schematic.Part("J1");
  oPart* r1 = schematic.Part("R1");
  ASSERT_TRUE(j1 && r1);
  // A device reached through a part keeps the part as its context, and the answers change with it.
  // The name is then put together from the set and the device, R and 0805 giving R0805, and an
  // empty technology is written as two quotes so that it can be seen. Read directly from the
  // library, the same device gives its bare name and the plain technology list.
  const tReader::tResult device = reader.Read(*Record(j1), UL_PART, umDevice);
  ASSERT_TRUE(device.object);
  EXPECT_EQ(device.object->object, j1->GetDevice());
  EXPECT_EQ(device.object->context, j1);
  EXPECT_EQ(reader.Read(*device.object, UL_DEVICE, umTechnologies).value, QStringLiteral("''"));
  EXPECT_EQ(reader.Read(*device.object, UL_DEVICE, umName).value, QStringLiteral("HDR3"));
  EXPECT_EQ(reader.Read(*device.object, UL_DEVICE, umActivetechnology).value, QStringLiteral("''"));

  const tReader::tResult resistor = reader.Read(*Record(r1), UL_PART, umDevice);
  ASSERT_TRUE(resistor.object);
  EXPECT_EQ(reader.Read(*resistor.object, UL_DEVICE, umName).value, QStringLiteral("R0805"));
  const tReader::tResult set = reader.Read(*Record(r1), UL_PART, umDeviceset);
  ASSERT_TRUE(set.object);
  // The device set is shared by all parts that use it, so the record has to carry along which
  // device was meant. Gates and pins read further on need it to find the pads.
  EXPECT_EQ(set.object->deviceContext, r1->GetDevice());
  // Without a part the device gives its own name and its technologies.
  EXPECT_EQ(reader.Read(*Record(r1->GetDevice()), UL_DEVICE, umName).value, r1->GetDevice()->GetName());
  EXPECT_EQ(reader.Read(*Record(r1->GetDevice()), UL_DEVICE, umTechnologies).value, QString());
}

TEST(UlpMembers, InstancesAndPinReferencesPlaceTheirSymbols)
{
  tSchematic schematic;
  ASSERT_TRUE(schematic.Schematic());
  tReader reader(schematic.drawing.get());
  oInstance* c10 = schematic.Sheet()->FindInstanceByPartName(QStringLiteral("C10"));
  ASSERT_TRUE(c10);
  const tReader::tResult gate = reader.Read(*Record(c10, schematic.Sheet()), UL_INSTANCE, umGate);
  ASSERT_TRUE(gate.object);
  EXPECT_EQ(gate.object->object, c10->GetGate());
  EXPECT_EQ(gate.object->context, c10);
  EXPECT_EQ(gate.object->deviceContext, c10->GetPart()->GetDevice());
  // The check follows one point by hand. The symbol point (1 mm, 0) becomes (0, 1 mm) by the
  // quarter turn, and the instance's position (6502400, 4876800), which is (20.32, 15.24) mm, is
  // added. Zero for the rotated x would also hide a wrong sign, so the y value with its full
  // millimetre is the telling one.
  int32_t x = kMm, y = 0;
  gate.object->transformation.TransformPoint(x, y);
  EXPECT_EQ(x, 6502400) << "the symbol point (1 mm, 0) turned by 90 degrees about the instance";
  EXPECT_EQ(y, 4876800 + kMm);

  // Pin references hang below the segments of a net, not below the net, hence the walk over two
  // levels of child lists. The one that belongs to C10 is kept.
  oPinRef* pinRef = nullptr;
  for (cObjectList* list : schematic.Sheet()->FindNet(QStringLiteral("GND"))->GetChildLists())
    for (cObjectListIterator it(*list); oAny* segment = it.Current(); it.Next())
      for (cObjectList* inner : segment->GetChildLists())
        for (cObjectListIterator pit(*inner); oAny* child = pit.Current(); pit.Next())
          if (child->ToPinRef() && child->ToPinRef()->GetInstance() == c10)
            pinRef = child->ToPinRef();
  ASSERT_TRUE(pinRef);
  EXPECT_EQ(reader.Read(*Record(pinRef), UL_PINREF, umPart).object->object, c10->GetPart());
  EXPECT_EQ(reader.Read(*Record(pinRef), UL_PINREF, umInstance).object->object, c10);
  const tReader::tResult pin = reader.Read(*Record(pinRef), UL_PINREF, umPin);
  ASSERT_TRUE(pin.object);
  EXPECT_EQ(pin.object->object, pinRef->GetPin());
  // A pin belongs to the library's symbol, so the record has to say which placement it was reached
  // through. The instance serves as context, the part's device leads to the pads, and the rotation
  // is the instance's own, compared as its whole stored word.
  EXPECT_EQ(pin.object->context, c10);
  EXPECT_EQ(pin.object->deviceContext, c10->GetPart()->GetDevice());
  EXPECT_EQ(pin.object->transformation.rotation.word, c10->GetRotation().word);
}

TEST(UlpMembers, ModulesModuleInstancesAndPorts)
{
  std::unique_ptr<oDrawing> drawing = Load(QStringLiteral("modules.sch"), DataText("model/data/modules.sch"));
  ASSERT_TRUE(drawing && drawing->GetSchematic());
  tReader reader(drawing.get());
  oSheet* sheet = drawing->GetSchematic()->GetSheets().First()->ToSheet();
  oModInst* a1 = sheet->FindModInst(QStringLiteral("A1"));
  oModInst* a2 = sheet->FindModInst(QStringLiteral("A2"));
  ASSERT_TRUE(a1 && a2);
  oModule* amp = a1->GetModule();
  ASSERT_TRUE(amp);

  // The module is 30.48 by 20.32 mm, read as 9753600 and 6502400. The headline is the description
  // with its markup taken out, which turns Two <stages> into Two. The sheet number is again a
  // matter of context: 1 with the sheet, 0 without. Unlike the column of a part's instance, the
  // column of a module instance gives a question mark without a sheet and no error.
  const struct {
    const char* what;
    oAny* object;
    oAny* context;
    int type;
    int member;
    const char* value;
  } rows[] = {
      {"module name", amp, nullptr, UL_MODULE, umName, "AMP"},
      {"module description", amp, nullptr, UL_MODULE, umDescription, "Two <stages>"},
      {"module headline without markup", amp, nullptr, UL_MODULE, umHeadline, "Two"},
      {"module width", amp, nullptr, UL_MODULE, umDx, "9753600"},
      {"module height", amp, nullptr, UL_MODULE, umDy, "6502400"},
      {"module prefix", amp, nullptr, UL_MODULE, umPrefix, "A"},
      {"instance name", a2, sheet, UL_MODULEINST, umName, "A2"},
      {"instance x", a2, sheet, UL_MODULEINST, umX, "32512000"},
      {"instance angle", a2, sheet, UL_MODULEINST, umAngle, "90"},
      {"instance mirror", a2, sheet, UL_MODULEINST, umMirror, "0"},
      {"instance offset", a2, sheet, UL_MODULEINST, umOffset, "100"},
      {"instance variant", a2, sheet, UL_MODULEINST, umModulevariant, "LOW"},
      {"instance smashed", a2, sheet, UL_MODULEINST, umSmashed, "1"},
      {"instance sheet", a2, sheet, UL_MODULEINST, umSheet, "1"},
      {"instance sheet without sheet", a2, nullptr, UL_MODULEINST, umSheet, "0"},
      {"instance column", a2, nullptr, UL_MODULEINST, umColumn, "?"},
      {"instance module", a1, sheet, UL_MODULEINST, umModule, "ref"},
  };
  for (const auto& row : rows) {
    const tReader::tResult result = reader.Read(*Record(row.object, row.context), row.type, row.member);
    EXPECT_EQ(result.value, QLatin1String(row.value)) << row.what;
    EXPECT_EQ(result.message, QString()) << row.what;
  }

  // The port reached through A1's port reference sits on A1's frame and knows the net
  // that reaches it there.
  oPortRef* portRef = sheet->FindPortRef(a1, amp->FindPort(QStringLiteral("IN")));
  ASSERT_TRUE(portRef);
  EXPECT_EQ(reader.Read(*Record(portRef), UL_PORTREF, umModuleinst).object->object, a1);
  const tReader::tResult port = reader.Read(*Record(portRef), UL_PORTREF, umPort);
  ASSERT_TRUE(port.object);
  EXPECT_EQ(port.object->context, a1);
  EXPECT_EQ(reader.Read(*port.object, UL_PORT, umName).value, QStringLiteral("IN"));
  EXPECT_EQ(reader.Read(*port.object, UL_PORT, umNet).value, QStringLiteral("SIG"));
  EXPECT_EQ(reader.Read(*port.object, UL_PORT, umBus).value, QString());
  int side = 0;
  // The expected point is computed with the transformation from the record, so the test checks
  // that the members x and y use this placement. The side is an output of the call and is not
  // compared here.
  const tPoint expected = amp->FindPort(QStringLiteral("IN"))->GetConnection(port.object->transformation, side);
  EXPECT_EQ(reader.Read(*port.object, UL_PORT, umX).value, QString::number(expected.x));
  EXPECT_EQ(reader.Read(*port.object, UL_PORT, umY).value, QString::number(expected.y));
  EXPECT_LT(expected.x, a1->GetRight()) << "on the instance's frame, not the module's";
  // Reached from the module, the port has no instance and so no net.
  EXPECT_EQ(reader.Read(*Record(amp->FindPort(QStringLiteral("IN"))), UL_PORT, umNet).value, QString());
}

TEST(UlpMembers, VariantsQuoteTheirEmptyNames)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  tReader reader(board.drawing.get());
  // The variant without a name is the default one; a program reads it as two quotes, which it can
  // print or compare without mistaking it for nothing. The technology of a variant entry follows
  // the same rule, as its row with the empty text shows.
  oVariantDef defaultVariant;
  EXPECT_EQ(reader.Read(*Record(&defaultVariant), UL_VARIANTDEF, umName).value, QStringLiteral("''"));
  oVariantDef* nopop = board.Board()->FindVariantDef(QStringLiteral("NOPOP"));
  ASSERT_TRUE(nopop);
  EXPECT_EQ(reader.Read(*Record(nopop), UL_VARIANTDEF, umName).value, QStringLiteral("NOPOP"));
  oVariant entry;
  entry.Init(nopop, false, QStringLiteral("22k"), QString());
  EXPECT_EQ(reader.Read(*Record(&entry), UL_VARIANT, umPopulate).value, QStringLiteral("0"));
  EXPECT_EQ(reader.Read(*Record(&entry), UL_VARIANT, umValue).value, QStringLiteral("22k"));
  EXPECT_EQ(reader.Read(*Record(&entry), UL_VARIANT, umTechnology).value, QStringLiteral("''"));
  // The definition is reached through the entry, so the entry becomes its context while the object
  // is the definition that belongs to the board.
  const tReader::tResult definition = reader.Read(*Record(&entry), UL_VARIANT, umVariantdef);
  ASSERT_TRUE(definition.object);
  EXPECT_EQ(definition.object->object, nopop);
  EXPECT_EQ(definition.object->context, &entry);
}

TEST(UlpMembers, AnErrorsAreaReadsTheAreaAskedLast)
{
  // The findings are held in one place for the whole process. They are emptied before the test, so
  // that the first finding is the one added here, and again at the end, so that later tests do not
  // meet it.
  cErcErrorHandler& erc = cErcErrorHandler::Instance();
  erc.ClearErrors(true);
  tSchematic schematic;
  ASSERT_TRUE(schematic.Schematic());
  erc.AddError(new cErcError(113, cSheetID(1, QString()), 3251200, 1625600, 100, 200, 5000, 6000, 10, 20,
                             QStringLiteral("R1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a4"),
                             QStringLiteral("a5"), QStringLiteral("a6")));
  {
    // The reader and the error object live in a block of their own and are gone before the
    // findings are cleared. The error object is a cursor over the findings; Next moves it to the
    // first one.
    tReader reader(schematic.drawing.get());
    oError error(schematic.Schematic());
    ASSERT_TRUE(error.Next());
    int32_t first[4] = {}, second[4] = {};
    // The finding has more than one area, and a mode in the error object picks the one that
    // GetArea returns. The test reads both directly first and makes sure that they differ, as the
    // last check would prove nothing with equal ones.
    error.SetModeSwitch(0);
    ASSERT_TRUE(error.GetArea(first[0], first[1], first[2], first[3]));
    error.SetModeSwitch(2);
    ASSERT_TRUE(error.GetArea(second[0], second[1], second[2], second[3]));
    ASSERT_NE(first[0], second[0]) << "the finding has two different areas";

    EXPECT_EQ(reader.Read(*Record(&error), UL_ERROR, umCode).value, QStringLiteral("113"));
    EXPECT_EQ(reader.Read(*Record(&error), UL_ERROR, umSheet).value, QStringLiteral("1"));
    EXPECT_EQ(reader.Read(*Record(&error), UL_ERROR, umX).value, QStringLiteral("3251200"));
    EXPECT_EQ(reader.Read(*Record(&error), UL_ERROR, umS1).value, QStringLiteral("R1"));
    EXPECT_EQ(reader.Read(*Record(&error), UL_ERROR, umS6).value, QStringLiteral("a6"));
    EXPECT_EQ(reader.Read(*Record(&error), UL_ERROR, umModulename).value, QString());
    EXPECT_EQ(reader.Read(*Record(&error), UL_ERROR, umDescription).value, error.GetErrorDescription());

    // The area record does not hold the four numbers but leads back to the error object, and
    // reading area or area2 sets that object's mode. A program that keeps the first area and then
    // asks for the second gets the second one from both. The last check holds this behaviour fast,
    // so a program should copy the numbers it needs before it asks for the other area.
    const tReader::tResult area = reader.Read(*Record(&error), UL_ERROR, umArea);
    ASSERT_TRUE(area.object);
    EXPECT_EQ(reader.Read(*area.object, UL_AREA, umX1).value, QString::number(first[0]));
    EXPECT_EQ(reader.Read(*area.object, UL_AREA, umY2).value, QString::number(first[3]));
    ASSERT_TRUE(reader.Read(*Record(&error), UL_ERROR, umArea2).object);
    EXPECT_EQ(reader.Read(*area.object, UL_AREA, umX1).value, QString::number(second[0]))
        << "the earlier area reference reads the second area now";
  }
  erc.ClearErrors(true);
}

// ---------------------------------------------------------------------------------
// Groups

TEST(UlpGroups, SetAndClearTheGroupFlagsOfAnObjectAndItsChildren)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  oElement* r1 = board.Element("R1");
  ASSERT_TRUE(r1);
  oAny* attribute = r1->FindAttribute(QStringLiteral("MPN"), false);
  ASSERT_TRUE(attribute);
  // Without an object being edited there is nothing to form a group over. This is the starting
  // point for the first call below, which has to be refused and must not leave a group behind.
  board.drawing->SetCurrentObject(nullptr);
  tReader reader(board.drawing.get());
  // Builds a call of one of the group functions on R1 and returns its number, or -1 when a message
  // was shown. Errors of the call before are cleared first. The flags argument is optional in the
  // language, so withFlags tells a call without it from one that passes 0.
  auto call = [&](int token, bool withFlags, int flags) {
    reader.run.Context().ClearRunFlags(urError);
    reader.answers.Clear();
    auto* holder = new cUlpNode(MakeUlpKind(UL_ELEMENT, ufVariable));
    holder->SetObjectRef(MakeObjectRef(Record(r1).get(), nullptr, false, false));
    cUlpObjectAccess node(token, holder, withFlags ? IntIndex(flags).release() : nullptr);
    node.Execute();
    return reader.answers.Messages().isEmpty() ? node.GetInt(false) : -1;
  };

  EXPECT_EQ(call(kwSetgroup, false, 0), -1) << "no edit object to make a group over";
  EXPECT_EQ(reader.run.scope.context->GetLastError().text, QStringLiteral("No objects for group selection available."));
  EXPECT_FALSE(board.drawing->GetGroup());

  board.drawing->SetCurrentObject(board.Board());
  EXPECT_EQ(call(kwIngroup, false, 0), 0);
  EXPECT_EQ(call(kwSetgroup, false, 0), 0);
  EXPECT_TRUE(board.drawing->GetGroup());
  // Without an argument all four selection flags are set, 1 + 2 + 4 + 8 = 15. The attribute of R1
  // gets the same ones, since the call goes down to the children, and the board above is told that
  // it contains something selected.
  EXPECT_EQ(call(kwIngroup, false, 0), 15);
  EXPECT_EQ(attribute->GetFlags() & ofAllSelection, 15u) << "the children too";
  EXPECT_TRUE(board.Board()->HasFlags(ofContainsSelected));
  EXPECT_TRUE(reader.run.Context().IsGroupChanged());

  // A second call with 3 replaces the flags and does not add to them: adding to 15 would leave 15,
  // but 3 is read back. The children follow the new value as well.
  EXPECT_EQ(call(kwSetgroup, true, 3), 0);
  EXPECT_EQ(call(kwIngroup, false, 0), 3);
  EXPECT_EQ(attribute->GetFlags() & ofAllSelection, 3u);

  EXPECT_EQ(call(kwClrgroup, false, 0), 0);
  EXPECT_EQ(call(kwIngroup, false, 0), 0);
  EXPECT_EQ(attribute->GetFlags() & ofAllSelection, 0u);
  // The mark on the board has to go when the last grouped child is cleared, otherwise later code
  // would go on looking for selected objects below it.
  EXPECT_FALSE(board.Board()->HasFlags(ofContainsSelected)) << "no child of the board is grouped any more";
}

TEST(UlpGroups, AProgramGroupsTheBoardAndTheRunSaysSo)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  board.drawing->SetCurrentObject(board.Board());
  // Covers the same rule from a program: the board is grouped, the exit gives its flags as 15, and
  // the run reports the change. The group stays in the drawing after the run has ended.
  const tProgramResult outcome = RunProgram("board(B) { setgroup(B); exit(ingroup(B)); }", board.drawing.get());
  EXPECT_EQ(outcome.message, QString());
  EXPECT_EQ(outcome.result, 15);
  EXPECT_TRUE(outcome.groupChanged);
  EXPECT_TRUE(board.drawing->GetGroup());
}

// ---------------------------------------------------------------------------------
// Shared rules

TEST(UlpSharedRules, LibraryInformationOfLibraryObjects)
{
  tSchematic schematic;
  ASSERT_TRUE(schematic.Schematic());
  tReader reader(schematic.drawing.get());
  oDevice* device = schematic.Part("R1")->GetDevice();
  ASSERT_TRUE(device && device->GetDeviceSet());
  oDeviceSet* set = device->GetDeviceSet();
  EXPECT_EQ(reader.Read(*Record(set), UL_DEVICESET, umLibrary).value, QStringLiteral("camdemo"));
  // A device has no library link of its own that is read here; the answer comes from its set. The
  // checks with the URN further down rely on the same path, as they change the set and read the
  // device.
  EXPECT_EQ(reader.Read(*Record(device), UL_DEVICE, umLibrary).value, QStringLiteral("camdemo")) << "through its set";
  EXPECT_EQ(reader.Read(*Record(set), UL_DEVICESET, umLibraryversion).value, QStringLiteral("-1"));
  EXPECT_EQ(reader.Read(*Record(set), UL_DEVICESET, umUrn).value, QString());
  EXPECT_EQ(reader.Read(*Record(set), UL_DEVICESET, umLocallymodified).value, QStringLiteral("0"));

  // The flag alone is not enough. As long as the set has no URN the member reads 0, and the same
  // flag counts as soon as a URN is given below. The flag of the library is separate and has its
  // own member.
  set->SetLocallyModified(true);
  EXPECT_EQ(reader.Read(*Record(set), UL_DEVICESET, umLocallymodified).value, QStringLiteral("0"))
      << "without a URN nothing is locally modified";
  set->SetUrn(QStringLiteral("urn:kelvo:set:1"));
  set->SetLibraryVersion(4);
  set->SetLibraryLocallyModified(true);
  EXPECT_EQ(reader.Read(*Record(set), UL_DEVICESET, umLocallymodified).value, QStringLiteral("1"));
  EXPECT_EQ(reader.Read(*Record(device), UL_DEVICE, umUrn).value, QStringLiteral("urn:kelvo:set:1"));
  EXPECT_EQ(reader.Read(*Record(set), UL_DEVICESET, umLibraryversion).value, QStringLiteral("4"));
  EXPECT_EQ(reader.Read(*Record(set), UL_DEVICESET, umLibrarylocallymodified).value, QStringLiteral("1"));
}

TEST(UlpSharedRules, LayerIndexedSizes)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  tReader reader(board.drawing.get());
  const cDesignRules* rules = board.drawing->GetDesignRules();
  ASSERT_TRUE(rules);
  // A contact on the top side only, 1 mm in copper.
  auto topOnly = [](int layer, int* size) {
    *size = kMm;
    // Says that there is copper on the top side alone. The size is written for other layers too,
    // so the code under test has to go by the return value and not by the size.
    return layer == 1;
  };
  // A mask layer has a size just where the copper on its side has one. Layer 29 takes the size of
  // layer 1 and widens it by the stop mask rule, while layer 30 would need copper on the bottom
  // and is refused. The cream layer 31 depends on the flag as well: with it the size follows the
  // cream rule, without it the same layer is invalid.
  const struct {
    int layer;
    bool cream;
    int expected;
    const char* message;
  } rows[] = {
      {1, false, kMm, ""},
      {29, false, rules->GetStopMaskDiameter(kMm), ""},
      {30, false, 0, "Invalid layer while accessing 'dx[30]'"},
      {31, true, rules->GetCreamMaskSize(kMm), ""},
      {31, false, 0, "Invalid layer while accessing 'dx[31]'"},
      {2, false, 0, "Invalid layer while accessing 'dx[2]'"},
      {17, true, 0, "Invalid layer while accessing 'dx[17]'"},
  };
  for (const auto& row : rows) {
    reader.run.Context().ClearRunFlags(urError);
    reader.answers.Clear();
    // The shared function is called directly, with the read filled in by hand and no object behind
    // the member node. The presets 99 and -1 are values that no row expects, so the checks show
    // that the function writes 0 to both the node and the size when it refuses a layer.
    cUlpObjectMember node(nullptr, umDx, nullptr);
    const tRecord record = Record(board.Board());
    cUlpMemberRead read;
    read.node = &node;
    read.record = record.get();
    read.object = board.Board();
    read.member = umDx;
    read.hasIndex = true;
    read.index = row.layer;
    node.SetInt(99, false);
    int size = -1;
    EXPECT_EQ(ReadUlpLayerIndexedSize(read, topOnly, row.cream, &size), !*row.message) << row.layer;
    EXPECT_EQ(size, row.expected) << row.layer;
    EXPECT_EQ(node.GetInt(false), row.expected) << row.layer;
    EXPECT_EQ(reader.answers.Messages().isEmpty() ? QString() : reader.run.scope.context->GetLastError().text,
              QLatin1String(row.message))
        << row.layer;
  }
}

TEST(UlpSharedRules, GeometryIsReadFromACopyPlacedByTheReference)
{
  tReader reader;
  oCircle circle;
  circle.Set(kMm, 0, kMm / 2, 0, 21);
  tRecord record = Record(&circle);
  cUlpObjectMember node(nullptr, umX, nullptr);
  {
    // This read has a block of its own because the placed object is kept for the length of one
    // read. The record is turned afterwards, and a read that had already answered would still give
    // the old object.
    cUlpMemberRead read;
    read.node = &node;
    read.record = record.get();
    read.object = &circle;
    EXPECT_EQ(read.Placed(), &circle) << "the identity places nothing";
  }
  // A quarter turn takes the centre (1, 0) to (0, 1), and the shift by 10 mm in x brings it to
  // (10, 1). The placed circle is a copy: asking twice gives the same one, and the circle of the
  // design keeps its centre at 1 mm.
  record->transformation = cTransformation(cRotation(cRotation::QuarterTurn), 10 * kMm, 0);
  cUlpMemberRead read;
  read.node = &node;
  read.record = record.get();
  read.object = &circle;
  oAny* placed = read.Placed();
  ASSERT_TRUE(placed && placed != &circle);
  EXPECT_EQ(read.Placed(), placed) << "made once per read";
  ASSERT_TRUE(placed->ToCircle());
  EXPECT_EQ(placed->ToCircle()->GetX(), 10 * kMm);
  EXPECT_EQ(placed->ToCircle()->GetY(), kMm);
  EXPECT_EQ(circle.GetX(), kMm) << "the design object stays where it is";
}

// ---------------------------------------------------------------------------------
// Object loops

namespace {

// The demonstration board for the loops: the elements renamed R10, R2 and C1 (C1 left
// out of the current variant), a copper wire in C1's package, and an empty value on R2.
QString LoopBoardText()
{
  // The new names make the sorting visible: in natural order R2 comes before R10, in plain text
  // order after it. Each name is replaced with its quotes around it, so that R1 is not found in
  // R10, and in the contact references too, as the signals would otherwise point to elements that
  // do not exist. No new name is the old name of a later entry, so no element is renamed twice.
  QString text = BoardText();
  const QList<QPair<QString, QString>> names = {
      {QStringLiteral("R1"), QStringLiteral("R10")}, {QStringLiteral("J1"), QStringLiteral("R2")},
      {QStringLiteral("C10"), QStringLiteral("C1")}};
  for (const auto& name : names) {
    text.replace(QStringLiteral("name=\"%1\"").arg(name.first), QStringLiteral("name=\"%1\"").arg(name.second));
    text.replace(QStringLiteral("element=\"%1\"").arg(name.first),
                 QStringLiteral("element=\"%1\"").arg(name.second));
  }
  // The empty value gives a placeholder that resolves to nothing, for the row about left-out
  // texts. The added wire lies on layer 1 and the element C1 is mirrored, so a program sees it on
  // layer 16; the drawing on the other layers is dropped for an element that the variant leaves
  // out.
  return Replaced(text, {{QStringLiteral("value=\"HDR3\""), QStringLiteral("value=\"\"")},
                         {QStringLiteral("<wire x1=\"-0.381\" y1=\"0.66\" x2=\"0.381\" y2=\"0.66\" width=\"0.1016\" "
                                         "layer=\"21\"/>"),
                          QStringLiteral("<wire x1=\"-0.381\" y1=\"0.66\" x2=\"0.381\" y2=\"0.66\" width=\"0.1016\" "
                                         "layer=\"21\"/>\n<wire x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\" "
                                         "layer=\"1\"/>")}});
}

// The program's text: the whole program is the body of board(B) with a string s that
// the program's exit returns.
QByteArray OnBoard(const char* body)
{
  // Exit stands after the board statement, so the whole text built in the loops is returned at
  // once as the exit command.
  return QByteArray("string s;\nboard(B) {\n") + body + "\n}\nexit(s);\n";
}

} // namespace

TEST(UlpLoops, BoardLoopsYieldTheirObjects)
{
  std::unique_ptr<oDrawing> board = Load(QStringLiteral("loops.brd"), LoopBoardText());
  std::unique_ptr<oDrawing> plain = Load(QStringLiteral("plain.brd"), DataText("output/data/cam-demo.brd"));
  ASSERT_TRUE(board && plain);
  // Some results need to be read with care, because names run together. C11=GND is contact 1 of
  // element C1, and R101=GND is contact 1 of R10; an empty text after the equals sign is a contact
  // without a signal. Coordinates are in units: the last wire of SIG ends at 13612800, which is
  // 42.54 mm. The second drawing has no variants of its own and shows that the default one is
  // still there.
  const struct {
    const char* what;
    oDrawing* drawing;
    const char* body;
    const char* expected;
  } rows[] = {
      {"natural order", board.get(), "B.elements(E) s += E.name + \",\";", "C1,R2,R10,"},
      {"signals", board.get(), "B.signals(S) s += S.name + \",\";", "GND,SIG,"},
      {"break ends the inner loop only", board.get(),
       "B.signals(S) { B.elements(E) { s += S.name + E.name + \",\"; break; } }", "GNDC1,SIGC1,"},
      {"continue", board.get(), "B.elements(E) { if (E.name == \"R2\") continue; s += E.name; }", "C1R10"},
      {"sixteen classes, defined or not", board.get(), "B.classes(C) sprintf(s, \"%s%d \", s, C.number);",
       "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 "},
      {"class names", board.get(), "B.classes(C) if (C.number == 2) s = C.name;", "fine"},
      {"the default variant first", board.get(), "B.variantdefs(V) s += V.name + \",\";", "'',NOPOP,"},
      {"only the default variant", plain.get(), "B.variantdefs(V) s += V.name + \",\";", "'',"},
      {"no schematic layers", board.get(),
       "B.layers(L) if (L.number >= 88 && L.number <= 99) s += \"x\"; else s += \"\";", ""},
      {"the board's layers", board.get(), "int n; B.layers(L) if (L.number == 1 || L.number == 16) n++; "
                                          "sprintf(s, \"%d\", n);", "2"},
      {"unpopulated element: copper only", board.get(),
       "B.elements(E) { E.package.wires(W) sprintf(s, \"%s%s:%d \", s, E.name, W.layer); }",
       "C1:16 R2:21 R2:21 R10:21 R10:21 "},
      {"empty placeholder texts are left out", board.get(),
       "B.elements(E) if (E.name != \"C1\") E.package.texts(T) s += E.name + \"=\" + T.value + \",\";",
       "R2=R2,R10=R10,R10=10k,"},
      {"signal members", board.get(),
       "B.signals(S) if (S.name == \"GND\") { S.vias(V) sprintf(s, \"%s via %d %d;\", s, V.x, V.y); "
       "S.polygons(P) sprintf(s, \"%s poly %d %d;\", s, P.layer, P.pour); "
       "S.contactrefs(R) s += R.element.name + \".\" + R.contact.name + \" \"; }",
       " via 9600000 16000000; poly 1 0; poly 16 1;R10.1 R2.1 C1.1 "},
      {"wires of a signal", board.get(),
       "B.signals(S) if (S.name == \"SIG\") S.wires(W) sprintf(s, \"%s%d,%d-%d,%d \", s, W.x1, W.y1, W.x2, W.y2);",
       "6704000,19200000-19200000,19200000 19200000,19200000-19200000,13612800 "},
      {"contact signals", board.get(),
       "B.elements(E) E.package.contacts(C) s += E.name + C.name + \"=\" + C.signal + \" \";",
       "C11=GND C12= R21=GND R22= R23=SIG R101=GND R102=SIG "},
  };
  // The message is compared first, as a program stopped half-way returns no text and the second
  // check alone would not say why.
  for (const auto& row : rows) {
    const tProgramResult outcome = RunProgram(OnBoard(row.body), row.drawing);
    EXPECT_EQ(outcome.message.toStdString(), "") << row.what;
    EXPECT_EQ(outcome.command.toStdString(), row.expected) << row.what;
  }
}

TEST(UlpLoops, LoopsEndWithTheFunctionTheProgramOrAnError)
{
  std::unique_ptr<oDrawing> board = Load(QStringLiteral("plain.brd"), DataText("output/data/cam-demo.brd"));
  ASSERT_TRUE(board);
  // Two chains of loops are built, 30 and 31 deep, each loop with a variable of its own, V0 to
  // V30. The unchanged board has the default variant alone, so each loop runs its body once and
  // the innermost statement counts to 1, however deep the chain is.
  QByteArray nested30, nested31;
  for (int depth = 0; depth < 31; ++depth) {
    const QByteArray loop = "B.variantdefs(V" + QByteArray::number(depth) + ") ";
    if (depth < 30)
      nested30 += loop;
    nested31 += loop;
  }
  // The first rows leave a loop in different ways. With the elements in the order C10, J1, R1 the
  // function returns at the second one and gives 2. A variable that keeps an element still works
  // after the loop, since the element belongs to the board. The variants and classes are temporary
  // objects of the loop, so a kept one reads as uninitialised and not as freed memory.
  const struct {
    const char* what;
    QByteArray program;
    int result;
    const char* command;
    const char* message;
  } rows[] = {
      {"return ends the loop and the function",
       "int f() { int n; board(B) B.elements(E) { n++; if (E.name == \"J1\") return n; } return 0; }\n"
       "exit(f());",
       2, "", ""},
      {"exit ends every loop", "board(B) B.signals(S) B.elements(E) exit(S.name + E.name);", 0, "GNDC10", ""},
      {"thirty nested loops run", "int n; board(B) " + nested30 + "n++; exit(n);", 1, "", ""},
      {"the thirty-first is refused", "int n; board(B) " + nested31 + "n++; exit(n);", -1, "",
       "Too many nested loops."},
      {"the variable designates nothing after the loop",
       "UL_ELEMENT K; board(B) { B.elements(E) K = E; exit(K.name); }", 0, "R1", ""},
      {"a kept temporary object reads as uninitialised",
       "UL_VARIANTDEF K; board(B) { B.variantdefs(V) K = V; exit(K.name); }", -1, "",
       "Reference to uninitialized object variable"},
      {"a kept temporary class reads as uninitialised",
       "UL_CLASS K; board(B) { B.classes(C) K = C; exit(K.number); }", -1, "",
       "Reference to uninitialized object variable"},
  };
  for (const auto& row : rows) {
    const tProgramResult outcome = RunProgram(row.program, board.get());
    EXPECT_EQ(outcome.result, row.result) << row.what;
    EXPECT_EQ(outcome.command.toStdString(), row.command) << row.what;
    EXPECT_EQ(outcome.message.toStdString(), row.message) << row.what;
  }
  // The count belongs to the class and not to one run. A loop that ended by an error or by exit
  // without counting itself down would bring later programs closer to the limit of 30.
  EXPECT_EQ(cUlpObjectLoop::GetRunningCount(), 0) << "every way out counts the loop down";
}

TEST(UlpLoops, TheLoopsRestoreThePlacementContext)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  cDrawingSettings* settings = board.drawing->GetDrawingSettings();
  ASSERT_TRUE(settings);
  // Texts are read in the setting of the element they belong to, and the loops change the
  // drawing's current object for that time. The program walks the element's own texts and those of
  // its package, and afterwards the pointer has to be what it was, or the editor would go on with
  // another object.
  oAny* before = settings->currentObject;
  const tProgramResult outcome = RunProgram(
      "string s; board(B) B.elements(E) { E.texts(T) s += T.value; E.package.texts(T) s += T.value; } exit(s);",
      board.drawing.get());
  EXPECT_EQ(outcome.message.toStdString(), "");
  EXPECT_EQ(settings->currentObject, before);
}

TEST(UlpLoops, AContactReadsTheSameThroughItsElementAndItsSignal)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  // The two halves of the result come by different ways. Through the element, the library's pad is
  // placed by the element's position; through the signal, the pad is already on the board. Equal
  // numbers on both sides of the bar mean that neither way leaves the placement out or applies it
  // twice.
  const tProgramResult outcome = RunProgram(
      "string a, b;\n"
      "board(B) {\n"
      "  B.elements(E) if (E.name == \"J1\") E.package.contacts(C) if (C.name == \"3\")\n"
      "    sprintf(a, \"%d %d %s %s\", C.x, C.y, C.signal, C.pad.name);\n"
      "  B.signals(S) S.contactrefs(R) if (R.element.name == \"J1\" && R.contact.name == \"3\")\n"
      "    sprintf(b, \"%d %d %s %s\", R.contact.x, R.contact.y, R.contact.signal, R.contact.pad.name);\n"
      "}\n"
      "exit(a + \"|\" + b);",
      board.drawing.get());
  EXPECT_EQ(outcome.message.toStdString(), "");
  // J1 stands at (60, 40) turned R90: pad 3 at x 2.54 comes to (60, 42.54).
  EXPECT_EQ(outcome.command.toStdString(), "19200000 13612800 SIG 3|19200000 13612800 SIG 3");
}

TEST(UlpLoops, SchematicAndLibraryLoops)
{
  // Builds on the schematic with TOL. The pin gets the length middle and the function dotclk,
  // which together are drawn with several wires and a circle, and the resistor gets two more
  // technologies. They are written as LOW and then HIGH, so that the sorted order in the result
  // cannot come from the file.
  QString text = Replaced(
      SchematicText(),
      {{QStringLiteral("<pin name=\"1\" x=\"-2.54\" y=\"0\" visible=\"off\" length=\"point\" direction=\"pas\" "
                       "swaplevel=\"1\"/>"),
        QStringLiteral("<pin name=\"1\" x=\"0\" y=\"0\" visible=\"pin\" length=\"middle\" direction=\"pas\" "
                       "function=\"dotclk\" swaplevel=\"1\"/>")},
       {QStringLiteral("<attribute name=\"TOL\" value=\"5%\"/>\n</technology>"),
        QStringLiteral("<attribute name=\"TOL\" value=\"5%\"/>\n</technology>\n<technology name=\"LOW\"/>\n"
                       "<technology name=\"HIGH\"/>")}});
  std::unique_ptr<oDrawing> schematic = Load(QStringLiteral("loops.sch"), text);
  ASSERT_TRUE(schematic && schematic->GetSchematic());
  schematic->SetCurrentObject(schematic->GetSchematic()->GetSheets().First());
  // The technology is part of a device's name: the set R with the device 0805 gives R0805,
  // RHIGH0805 and RLOW0805. The joined list begins with a blank because its first entry is the
  // empty technology. The short pin starts at 5.08 mm and is 2.54 mm long, so its wire runs from
  // 1625600 to 812800. Attributes of a device exist once for each technology, hence the error when
  // the second argument is left out.
  const struct {
    const char* what;
    const char* body;
    const char* expected;
    const char* message;
  } rows[] = {
      {"parts in natural order", "S.parts(P) s += P.name + \",\";", "C10,J1,R1,", ""},
      {"the parts of a sheet", "S.sheets(SH) SH.parts(P) s += P.name + \",\";", "C10,J1,R1,", ""},
      {"no board layers", "S.layers(L) if (L.number <= 80) s += \"x\";", "", ""},
      {"device sets", "S.libraries(L) L.devicesets(D) s += D.name + \",\";", "C,HDR3,R,", ""},
      {"devices for every technology",
       "S.libraries(L) L.devices(D) s += D.name + \",\";", "C0805,HDR3,R0805,RHIGH0805,RLOW0805,", ""},
      {"packages", "S.libraries(L) L.packages(P) s += P.name + \",\";", "C0805,HDR3,R0805,", ""},
      {"technologies joined by blanks",
       "S.libraries(L) L.devicesets(DS) if (DS.name == \"R\") DS.devices(D) s = D.technologies;", " HIGH LOW",
       ""},
      {"the empty technology's attributes",
       "S.libraries(L) L.devicesets(DS) if (DS.name == \"R\") DS.devices(D) D.attributes(A, \"''\") "
       "s += A.name + \"=\" + A.value;",
       "TOL=5%", ""},
      {"a technology without attributes",
       "S.libraries(L) L.devicesets(DS) if (DS.name == \"R\") DS.devices(D) D.attributes(A, \"LOW\") s += A.name;",
       "", ""},
      {"attributes need the technology",
       "S.libraries(L) L.devicesets(DS) if (DS.name == \"R\") DS.devices(D) D.attributes(A) s += A.name;", "",
       "'attributes()' in a UL_DEVICE context requires a second argument defining the technology"},
      {"a dotclk middle pin's wires and circle",
       "S.libraries(L) L.symbols(SY) if (SY.name == \"C\") SY.pins(P) if (P.name == \"1\") {\n"
       "  P.wires(W) sprintf(s, \"%s%d,%d-%d,%d \", s, W.x1, W.y1, W.x2, W.y2);\n"
       "  P.circles(C) sprintf(s, \"%sc%d,%d,%d \", s, C.x, C.y, C.radius);\n"
       "  P.texts(T) s += T.value; }",
       "1625600,316992-2259584,0 1625600,-316992-2259584,0 0,0-991616,0 c1308608,0,316992 1", ""},
      {"a short pin placed by its symbol",
       "S.libraries(L) L.symbols(SY) if (SY.name == \"R\") SY.pins(P) if (P.name == \"2\") "
       "P.wires(W) sprintf(s, \"%d,%d-%d,%d\", W.x1, W.y1, W.x2, W.y2);",
       "1625600,0-812800,0", ""},
      {"a pin's contact through its gate instance",
       "S.sheets(SH) SH.instances(I) if (I.name == \"J1\") I.gate.symbol.pins(P) P.contacts(C) s += C.name;",
       "123", ""},
  };
  for (const auto& row : rows) {
    const tProgramResult outcome =
        RunProgram(QByteArray("string s;\nschematic(S) {\n") + row.body + "\n}\nexit(s);\n", schematic.get());
    EXPECT_EQ(outcome.message.toStdString(), row.message) << row.what;
    if (!*row.message) {
      EXPECT_EQ(outcome.command.toStdString(), row.expected) << row.what;
    }
  }
}

// ---------------------------------------------------------------------------------
// Members of drawing primitives

TEST(UlpPrimitiveMembers, WiresAndArcs)
{
  tReader reader;
  // The wires cover both directions of turning, a half circle and a straight line. The last
  // argument of SetWithCurve asks for round ends, which the rows for the cap read back as 1 and 0.
  oWire clockwise;
  clockwise.SetWithCurve(0, 0, 640000, 0, 32000, 1, 0, -90.0, true);
  oWire across;
  across.SetWithCurve(0, -320000, 0, 320000, 32000, 1, 0, 180.0, true);
  oWire quarter;
  quarter.SetWithCurve(0, 0, 320000, 320000, 32000, 16, 0, 90.0, false);
  oWire straight;
  straight.Set(1, 2, 3, 4, 5, 21, 15);
  // The same wire is read as UL_WIRE and as UL_ARC. The wire keeps its ends as they were given,
  // while an arc always runs counterclockwise, so the curve of -90 makes it start at 640000. For
  // the half circle from (0, -1) to (0, 1) mm the start angle is 270, and the end is given as 450
  // and not as 90, so that the second angle stays larger than the first.
  const struct {
    const char* what;
    oWire* wire;
    int type;
    int member;
    const char* value;
  } rows[] = {
      {"a wire's ends as stored", &clockwise, UL_WIRE, umX1, "0"},
      {"a wire's second end", &clockwise, UL_WIRE, umX2, "640000"},
      {"a negative curve", &clockwise, UL_WIRE, umCurve, "-90"},
      {"its arc runs counterclockwise", &clockwise, UL_ARC, umX1, "640000"},
      {"its arc's second end", &clockwise, UL_ARC, umX2, "0"},
      {"angle1 below", &across, UL_ARC, umAngle1, "270"},
      {"angle2 beyond a whole turn", &across, UL_ARC, umAngle2, "450"},
      {"the radius", &across, UL_ARC, umRadius, "320000"},
      {"the centre", &across, UL_ARC, umXc, "0"},
      {"ninety degrees", &quarter, UL_WIRE, umCurve, "90"},
      {"a flat cap", &quarter, UL_WIRE, umCap, "0"},
      {"a round cap", &clockwise, UL_WIRE, umCap, "1"},
      {"the dotted style reads continuous", &straight, UL_WIRE, umStyle, "0"},
      {"a straight wire has no arc", &straight, UL_WIRE, umArc, "null"},
      {"a curved one has", &quarter, UL_WIRE, umArc, "ref"},
      {"the layer", &straight, UL_WIRE, umLayer, "21"},
      {"the width", &straight, UL_WIRE, umWidth, "5"},
  };
  for (const auto& row : rows) {
    const tRecord record = Record(row.wire);
    const auto result = reader.Read(*record, row.type, row.member);
    EXPECT_EQ(result.message.toStdString(), "") << row.what;
    EXPECT_EQ(result.value.toStdString(), row.value) << row.what;
  }
  const tRecord record = Record(&clockwise);
  // The stored number is a whole one, and the rows above read it back in degrees. The sign tells
  // the direction and has to survive.
  EXPECT_EQ(clockwise.curve, -90000000) << "stored in millionths of a degree";
}

TEST(UlpPrimitiveMembers, LayerIndexesOfPadsSmdsViasAndHoles)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  tReader reader(board.drawing.get());
  // Pads, smds and vias are made with the board as their owner, because their mask sizes come from
  // the design rules of its drawing. They are not put into the board, so the drawing stays as it
  // was loaded.
  oPad pad(board.Board());
  pad.Set(0, 0, 600000, 300000, 1, cRotation(), QStringLiteral("1"), false, true, true);
  oSmd smd(board.Board());
  smd.Set(0, 0, 400000, 200000, 1, 0, cRotation(), QStringLiteral("2"), true, false, true);
  oVia via(board.Board());
  via.Set(0, 0, 500000, 200000, 1, 0xF0, false);
  oHole hole(board.Board());
  hole.Set(0, 0, 320000);
  oJunction junction;
  const QString invalid = QStringLiteral("Invalid layer while accessing '%1[%2]'");
  // An index of -1 stands for a member read without one, and an empty value for a size that
  // depends on the design rules and just has to be above zero. The flags are sums: 12 for the pad
  // is 4 + 8, 3 for the smd is 1 + 2. The layers 17 and 18 give the nominal diameter of a pad and
  // of a via, each refused for the other kind. The junction's 325120 units are 40 mil.
  const struct {
    const char* what;
    oAny* object;
    int type;
    int member;
    int index;
    const char* value;
    QString message;
  } rows[] = {
      {"a pad without stop flag has no stop mask", &pad, UL_PAD, umDiameter, 29, "0", {}},
      {"a pad's nominal diameter", &pad, UL_PAD, umDiameter, 17, "600000", {}},
      {"a pad's flags: first and thermals", &pad, UL_PAD, umFlags, -1, "12", {}},
      {"a pad on layer 5", &pad, UL_PAD, umShape, 5, "1", {}},
      {"a pad on layer 18", &pad, UL_PAD, umDiameter, 18, "0", invalid.arg(QStringLiteral("diameter")).arg(18)},
      {"an smd on its own layer", &smd, UL_SMD, umDx, 1, "400000", {}},
      {"an smd's stop layer", &smd, UL_SMD, umDx, 29, "", {}},
      {"an smd's cream layer", &smd, UL_SMD, umDx, 31, "", {}},
      {"an smd's other side", &smd, UL_SMD, umDx, 16, "0", invalid.arg(QStringLiteral("dx")).arg(16)},
      {"an smd's other stop layer", &smd, UL_SMD, umDx, 30, "0", invalid.arg(QStringLiteral("dx")).arg(30)},
      {"an smd on an inner layer", &smd, UL_SMD, umDx, 5, "0", invalid.arg(QStringLiteral("dx")).arg(5)},
      {"an smd's flags: cream and stop", &smd, UL_SMD, umFlags, -1, "3", {}},
      {"a via on the pads layer", &via, UL_VIA, umDiameter, 17, "0", invalid.arg(QStringLiteral("diameter")).arg(17)},
      {"a via's nominal diameter", &via, UL_VIA, umDiameter, 18, "500000", {}},
      {"a via's first layer", &via, UL_VIA, umStart, -1, "1", {}},
      {"a via's last layer", &via, UL_VIA, umEnd, -1, "16", {}},
      {"a hole on copper", &hole, UL_HOLE, umDiameter, 1, "0", invalid.arg(QStringLiteral("diameter")).arg(1)},
      {"a hole's drill", &hole, UL_HOLE, umDrill, -1, "320000", {}},
      {"a junction", &junction, UL_JUNCTION, umDiameter, -1, "325120", {}},
  };
  for (const auto& row : rows) {
    const tRecord record = Record(row.object);
    const auto result = reader.Read(*record, row.type, row.member, row.index >= 0 ? IntIndex(row.index) : nullptr);
    EXPECT_EQ(result.message.toStdString(), row.message.toStdString()) << row.what;
    if (*row.value) {
      EXPECT_EQ(result.value.toStdString(), row.value) << row.what;
    } else {
      EXPECT_GT(result.value.toInt(), 0) << row.what;
    }
  }
}

TEST(UlpPrimitiveMembers, TextsResolvePlaceholdersInElementsAndNotInLibraries)
{
  tBoard board;
  ASSERT_TRUE(board.Board());
  // The same package HDR3 is read twice in one program. Through J1 its placeholders give the
  // element's name and value; in the library there is no element to ask, so they come out as
  // written. Reading both in one run also shows that the element's setting does not stay on for
  // the library's texts.
  const tProgramResult outcome = RunProgram(
      "string s; board(B) { B.elements(E) if (E.name == \"J1\") E.package.texts(T) s += T.value + \",\";\n"
      "B.libraries(L) L.packages(P) if (P.name == \"HDR3\") P.texts(T) s += T.value + \",\"; }\nexit(s);",
      board.drawing.get());
  EXPECT_EQ(outcome.message.toStdString(), "");
  EXPECT_EQ(outcome.command.toStdString(), "J1,HDR3,>NAME,>VALUE,");
}

// ---------------------------------------------------------------------------------
// Speed record: a program that walks a whole seeded board against the same walk in C++.

namespace {

// Every coordinate the walk reads, summed as reals: elements, their contacts in board
// coordinates, signals with their wires, vias and polygon edges.
double WalkInCpp(oBoard* board, int& objects)
{
  // The sum is kept in double because the coordinates would soon leave the 32-bit range. All of
  // them are whole numbers, which double adds exactly up to 2 to the power of 53, so the order of
  // the additions does not matter and the result can be compared digit by digit with the
  // program's.
  double sum = 0;
  objects = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* item = it.Current(); it.Next()) {
    oElement* element = item->ToElement();
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    sum += double(x) + y;
    ++objects;
    cTransformation placement = IdentityTransformation;
    // Brings the contact centres into board coordinates, as the program reads them through
    // E.package. Without this step the two sums could not agree.
    ApplyUlpPlacement(element, placement);
    if (oPackage* package = element->GetPackage())
      for (cObjectListIterator c(const_cast<cObjectList&>(package->GetChildren())); oAny* child = c.Current();
           c.Next())
        if (const oContact* contact = child->ToContact()) {
          int32_t cx = 0, cy = 0;
          contact->GetCenter(cx, cy);
          placement.TransformPoint(cx, cy, cx, cy);
          sum += double(cx) + cy;
          ++objects;
        }
  }
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* item = it.Current(); it.Next()) {
    ++objects;
    for (cObjectList* list : item->GetChildLists())
      for (cObjectListIterator c(*list); oAny* child = c.Current(); c.Next()) {
        if (const oWire* wire = child->ToWire()) {
          // A spline also answers to ToWire, but the walk leaves it out of both the sum and the
          // count. The two walks have to count the same objects for the comparison to hold.
          if (wire->ToSpline())
            continue;
          sum += double(wire->x1) + wire->y1 + wire->x2 + wire->y2;
          ++objects;
        } else if (const oVia* via = child->ToVia()) {
          int32_t x = 0, y = 0;
          via->GetCenter(x, y);
          sum += double(x) + y;
          ++objects;
        } else if (oPolygon* polygon = child->ToPolygon()) {
          ++objects;
          for (cObjectListIterator w(const_cast<cObjectList&>(polygon->GetChildren())); oAny* edge = w.Current();
               w.Next())
            if (const oWire* wire = edge->ToWire()) {
              sum += double(wire->x1) + wire->y1 + wire->x2 + wire->y2;
              ++objects;
            }
        }
      }
  }
  return sum;
}

} // namespace

TEST(UlpLoopSpeed, DISABLED_AProgramWalksASeededBoard)
{
  // The name begins with DISABLED_, so gtest skips this test unless disabled tests are asked for.
  // The board is generated from a fixed seed and is therefore the same at each run, which keeps
  // the times comparable.
  std::unique_ptr<oDrawing> drawing = Load(QStringLiteral("seeded.brd"), MakeSeededBoardText(7, 2000, 4));
  ASSERT_TRUE(drawing && drawing->GetBoard());
  QElapsedTimer timer;
  timer.start();
  int objects = 0;
  const double expected = WalkInCpp(drawing->GetBoard(), objects);
  const qint64 cppTime = timer.nsecsElapsed();
  timer.restart();
  // The program repeats the walk above object by object and returns the count and the sum in one
  // text with a blank between them. Its time covers the whole of RunProgram: writing the file,
  // parsing and running, not the loops alone.
  const tProgramResult outcome = RunProgram(
      "real sum; int n;\n"
      "board(B) {\n"
      "  B.elements(E) { sum += E.x + E.y; n++; E.package.contacts(C) { sum += C.x + C.y; n++; } }\n"
      "  B.signals(S) { n++;\n"
      "    S.wires(W) { sum += W.x1 + W.y1 + W.x2 + W.y2; n++; }\n"
      "    S.vias(V) { sum += V.x + V.y; n++; }\n"
      "    S.polygons(P) { n++; P.wires(W) { sum += W.x1 + W.y1 + W.x2 + W.y2; n++; } }\n"
      "  }\n"
      "}\n"
      "string s; sprintf(s, \"%d %.0f\", n, sum); exit(s);",
      drawing.get());
  const qint64 programTime = timer.nsecsElapsed();
  ASSERT_EQ(outcome.message.toStdString(), "");
  const QStringList parts = outcome.command.split(QLatin1Char(' '));
  ASSERT_EQ(parts.size(), 2);
  std::printf("objects %d (program %s), sums %.0f (C++) %s (program), times %.3f ms (C++) %.3f ms (program), "
              "ratio %.1f\n",
              objects, qPrintable(parts[0]), expected, qPrintable(parts[1]), cppTime / 1e6, programTime / 1e6,
              cppTime > 0 ? double(programTime) / cppTime : 0.0);
  // The speed itself is printed and not checked, as it depends on the machine. What is checked is
  // that both sides did the same work: equal counts, and equal sums written without decimals.
  EXPECT_EQ(parts[0].toInt(), objects);
  EXPECT_EQ(parts[1], QString::number(expected, 'f', 0));
}

// ---------------------------------------------------------------------------------
// A whole board read by a program that the command line runs

TEST(UlpLoopProcess, AReportProgramReadsTheWholeBoardHeadless)
{
  // Board, program and report all lie in a temporary folder, so the separate process works on a
  // copy and the test data stay untouched.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString board = dir.filePath(QStringLiteral("demo.brd"));
  ASSERT_TRUE(WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd"))));
  const QString program = dir.filePath(QStringLiteral("report.ulp"));
  ASSERT_TRUE(WriteFileBytes(
      program,
      "output(argv[1], \"wt\") {\n"
      "  board(B) {\n"
      "    B.layers(L) if (L.used) printf(\"layer %d %s\\n\", L.number, L.name);\n"
      "    B.classes(C) if (C.name) printf(\"class %d %s %.2f\\n\", C.number, C.name, u2mm(C.width));\n"
      "    B.elements(E) {\n"
      "      printf(\"element %s %s %s %.2f %.2f %.1f %d\\n\", E.name, E.value, E.package.name, u2mm(E.x), "
      "u2mm(E.y), E.angle, E.mirror);\n"
      "      E.package.contacts(C) printf(\"  contact %s %.2f %.2f %s\\n\", C.name, u2mm(C.x), u2mm(C.y), "
      "C.signal);\n"
      "    }\n"
      "    B.signals(S) {\n"
      "      printf(\"signal %s\\n\", S.name);\n"
      "      S.wires(W) printf(\"  wire %.2f %.2f %.2f %.2f %d\\n\", u2mm(W.x1), u2mm(W.y1), u2mm(W.x2), "
      "u2mm(W.y2), W.layer);\n"
      "      S.vias(V) printf(\"  via %.2f %.2f %d-%d\\n\", u2mm(V.x), u2mm(V.y), V.start, V.end);\n"
      "    }\n"
      "  }\n"
      "}\n"));
  const QString out = dir.filePath(QStringLiteral("out.txt"));
  // The windows stay open until the commands have run.
  cProcessOptions options;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // The board is opened first, then the command line runs the program with the output path as its
  // argument and quits. The program finds that path in argv[1]. The exit code is checked with the
  // error output as the message, since the process shows its trouble there.
  const cProcessResult run =
      RunKelvo({QStringLiteral("-C"), QStringLiteral("RUN %1 %2; QUIT").arg(program, out), board}, options);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  // The numbers show the placement. C10 stands at 20 mm and is mirrored, so its pad 1 is at 20.95
  // and pad 2 at 19.05, the reverse of R1. J1 is turned, so its pads lie one above the other at x
  // 60. A contact without a signal leaves a blank at the end of its line. Of the sixteen classes
  // just the one with a name is written.
  EXPECT_EQ(QString::fromUtf8(ReadFileBytes(out)).toStdString(), 
            // Used layers, the defined classes, the elements in natural order with their
            // contacts in board coordinates (C10 mirrored, J1 turned R90), the signals with
            // their wires and vias.
            std::string(
                      "layer 1 Top\n"
                      "layer 16 Bottom\n"
                      "layer 20 Dimension\n"
                      "layer 21 tPlace\n"
                      "layer 22 bPlace\n"
                      "layer 25 tNames\n"
                      "layer 26 bNames\n"
                      "layer 27 tValues\n"
                      "layer 28 bValues\n"
                      "layer 29 tStop\n"
                      "layer 30 bStop\n"
                      "layer 46 Milling\n"
                      "class 0 default 0.00\n"
                      "element C10 100n C0805 20.00 20.00 0.0 1\n"
                      "  contact 1 20.95 20.00 GND\n"
                      "  contact 2 19.05 20.00 \n"
                      "element J1 HDR3 HDR3 60.00 40.00 90.0 0\n"
                      "  contact 1 60.00 37.46 GND\n"
                      "  contact 2 60.00 40.00 \n"
                      "  contact 3 60.00 42.54 SIG\n"
                      "element R1 10k R0805 20.00 60.00 0.0 0\n"
                      "  contact 1 19.05 60.00 GND\n"
                      "  contact 2 20.95 60.00 SIG\n"
                      "signal GND\n"
                      "  wire 19.05 60.00 19.05 50.00 1\n"
                      "  wire 19.05 50.00 30.00 50.00 1\n"
                      "  wire 30.00 50.00 30.00 44.00 16\n"
                      "  via 30.00 50.00 1-16\n"
                      "signal SIG\n"
                      "  wire 20.95 60.00 60.00 60.00 1\n"
                      "  wire 60.00 60.00 60.00 42.54 1\n"));
}

TEST(UlpLoopProcess, ASheetsAreaIsWhatTheSheetHoldsInEveryRun)
{
  // Group GA holds a wire of sheet 1 and group GB, whose text lies on sheet 2; which
  // sheet GA stands on must not follow where its objects happen to be put in memory.
  const QString source = QStringLiteral(KELVO_TEST_DATA_DIR "/UI/SchDesignManager/data/navigator.sch");
  // The drawing is loaded in the test process too, to work out what the program has to report. The
  // expected line for sheet 2 is the box around its frame, in the same format as the program
  // prints it.
  std::unique_ptr<oDrawing> drawing = Load(QStringLiteral("navigator.sch"), QString::fromUtf8(ReadFileBytes(source)));
  ASSERT_TRUE(drawing && drawing->GetSchematic());
  // Everything on sheet 2 lies within its frame.
  const oFrame* frame = nullptr;
  for (cObjectList* list : drawing->GetSchematic()->GetSheet(2)->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (child->ToFrame())
        frame = child->ToFrame();
  ASSERT_TRUE(frame);
  int32_t left = 0, bottom = 0, right = 0, top = 0;
  frame->GetBoundingBox().GetCorners(left, bottom, right, top);
  const QString framed = QStringLiteral("sheet 2 %1 %2 %3 %4").arg(left).arg(bottom).arg(right).arg(top);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString schematic = dir.filePath(QStringLiteral("navigator.sch"));
  ASSERT_TRUE(WriteFileBytes(schematic, ReadFileBytes(source)));
  const QString program = dir.filePath(QStringLiteral("areas.ulp"));
  ASSERT_TRUE(WriteFileBytes(program, "output(argv[1], \"wt\") {\n"
                                      "  schematic(S) S.sheets(SH)\n"
                                      "    printf(\"sheet %d %d %d %d %d\\n\", SH.number, SH.area.x1, SH.area.y1, "
                                      "SH.area.x2, SH.area.y2);\n"
                                      "}\n"));
  cProcessOptions options;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // Every run places the objects anew, so a choice that follows their addresses shows
  // as runs that disagree.
  QString firstRun;
  // Each turn starts a new process, because a second run in the same one would probably find the
  // objects at the same addresses. The twelve reports have to be alike, and the line of sheet 2
  // has to be the expected one in each of them.
  for (int run = 0; run < 12; ++run) {
    const QString out = dir.filePath(QStringLiteral("out%1.txt").arg(run));
    const cProcessResult result =
        RunKelvo({QStringLiteral("-C"), QStringLiteral("RUN %1 %2; QUIT").arg(program, out), schematic}, options);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.constData();
    const QString areas = QString::fromUtf8(ReadFileBytes(out));
    const QStringList lines = areas.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The schematic has five sheets with one line each. The number is checked with ASSERT because
    // the next line reads the second entry.
    ASSERT_EQ(lines.size(), 5) << areas.toStdString();
    EXPECT_EQ(lines[1].toStdString(), framed.toStdString()) << "run " << run;
    if (run == 0)
      firstRun = areas;
    EXPECT_EQ(areas.toStdString(), firstRun.toStdString()) << "run " << run;
  }
}

TEST(UlpLibraryMembers, AttributesPinsAndDevices)
{
  // Both pads now go to pin 1, written as one connect with two pad names, and pin 2 is left
  // without any. Every device with this pair of lines is changed, since all occurrences are
  // replaced.
  const QString text = Replaced(SchematicText(), {{QStringLiteral("<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n"
                                                                  "<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>"),
                                                   QStringLiteral("<connect gate=\"G$1\" pin=\"1\" pad=\"1 2\"/>")}});
  std::unique_ptr<oDrawing> schematic = Load(QStringLiteral("members.sch"), text);
  ASSERT_TRUE(schematic && schematic->GetSchematic());
  schematic->SetCurrentObject(schematic->GetSchematic()->GetSheets().First());
  // A pin has a single contact member and a contacts loop. With two pads the single one cannot
  // choose and stops with a message that points to the loop, which gives both as 12. A pin reached
  // from the library has no device and so no pads, and its contact reads as uninitialised. An
  // attribute of a part gives both its value and the default from the device, here 5% for each.
  const struct {
    const char* what;
    const char* body;
    const char* expected;
    const char* message;
  } rows[] = {
      {"a pin on two pads", "S.sheets(SH) SH.instances(I) if (I.name == \"R1\") I.gate.symbol.pins(P) "
                            "if (P.name == \"1\") s = P.contact.name;",
       "", "Multiple contacts on pin, use contacts() instead"},
      {"its contacts loop yields both", "S.sheets(SH) SH.instances(I) if (I.name == \"R1\") I.gate.symbol.pins(P) "
                                        "if (P.name == \"1\") P.contacts(C) s += C.name;",
       "12", ""},
      {"a pin read outside a gate has no contact", "S.libraries(L) L.symbols(SY) if (SY.name == \"CONN3\") "
                                                   "SY.pins(P) if (P.name == \"1\") s = P.contact.name;",
       "", "Reference to uninitialized object variable"},
      {"a part's attribute with its default", "S.parts(P) if (P.name == \"R1\") P.attributes(A) "
                                              "if (A.name == \"TOL\") s = A.value + \" \" + A.defaultvalue;",
       "5% 5%", ""},
      {"the device of a part", "S.parts(P) if (P.name == \"R1\") s = P.device.name + \" \" + P.device.technologies + "
                               "\" \" + P.device.package.name + \" \" + P.device.prefix;",
       "R0805 '' R0805 R", ""},
      {"a gate and its symbol", "S.parts(P) if (P.name == \"J1\") P.deviceset.gates(G) "
                                "s = G.name + \" \" + G.symbol.name;",
       "G$1 CONN3", ""},
  };
  for (const auto& row : rows) {
    const tProgramResult outcome =
        RunProgram(QByteArray("string s;\nschematic(S) {\n") + row.body + "\n}\nexit(s);\n", schematic.get());
    EXPECT_EQ(outcome.message.toStdString(), row.message) << row.what;
    if (!*row.message) {
      EXPECT_EQ(outcome.command.toStdString(), row.expected) << row.what;
    }
  }
}

namespace {

// A loop body that counts the wires the loop variable designates.
class tWireCounter : public cUlpNode {
public:
  // The body gets the loop's own variable node and looks at it in each turn, as a program's
  // statement would. The counter lies outside the node, because the node is handed to the loop and
  // the test reads the number afterwards. It has to be set before the loop runs: Execute writes
  // through the pointer without a test. Returning false lets the loop go on.
  explicit tWireCounter(cUlpNode* loopVariable) : cUlpNode(MakeUlpKind(utVoid, 0)), variable(loopVariable) {}
  bool Execute() override
  {
    const cUlpObjectRef* record = variable->GetObjectRef();
    if (record && record->object && record->object->ToWire())
      ++*count;
    return false;
  }
  cUlpNode* variable;
  int* count = nullptr;
};

} // namespace

TEST(UlpLoops, ACrossReferenceLabelYieldsItsOutline)
{
  std::unique_ptr<oDrawing> drawing = Load(QStringLiteral("labels.sch"), DataText("model/data/labels.sch"));
  ASSERT_TRUE(drawing && drawing->GetSchematic());
  oSheet* sheet = drawing->GetSchematic()->GetSheets().First()->ToSheet();
  drawing->SetCurrentObject(sheet);
  oLabel* xref = nullptr;
  oLabel* plain = nullptr;
  // Labels hang below the segments of the nets, so the walk goes from the sheet through nets and
  // segments. One label of each kind is kept, and the test stops if either is not found.
  for (cObjectList* list : sheet->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oNet* net = child->ToNet())
        for (cObjectList* segments : net->GetChildLists())
          for (cObjectListIterator s(*segments); oAny* segment = s.Current(); s.Next())
            for (cObjectList* items : segment->GetChildLists())
              for (cObjectListIterator l(*items); oAny* item = l.Current(); l.Next())
                if (oLabel* label = item->ToLabel())
                  (label->IsXref() ? xref : plain) = label;
  ASSERT_TRUE(xref && plain);
  tReader reader(drawing.get());
  for (oLabel* label : {xref, plain}) {
    auto* holder = new cUlpNode(MakeUlpKind(UL_LABEL, ufVariable));
    // The sheet is passed as the context of the label, as it would be in a program that came
    // through the sheet. For the plain label the loop must still run without trouble and just
    // yield nothing.
    tRecord record = Record(label, sheet);
    holder->SetObjectRef(MakeObjectRef(record.get(), nullptr, false, false));
    auto* variable = new cUlpVariableInit(*GetUlpSymbolTable(), QStringLiteral("W"), MakeUlpKind(UL_WIRE, ufVariable));
    auto* body = new tWireCounter(variable);
    int count = 0;
    body->count = &count;
    cUlpObjectLoop loop(holder, umWires, variable, nullptr, body);
    loop.Execute();
    EXPECT_EQ(count, label == xref ? 5 : 0) << "the outline of a cross-reference label, nothing for a plain one";
  }
}

TEST(UlpLoops, AnUnpopulatedInstanceAddsItsMarkToTheSymbolsWires)
{
  const char* program =
      "int n; schematic(S) S.sheets(SH) SH.instances(I) if (I.part.name == \"C10\") I.gate.symbol.wires(W) n++;\n"
      "exit(n);";
  tSchematic populated;
  ASSERT_TRUE(populated.Schematic());
  populated.drawing->SetCurrentObject(populated.Sheet());
  // The symbol's own wires are counted first on the populated schematic. The later check asks for
  // two more and so does not depend on how many wires the symbol has.
  const int own = RunProgram(program, populated.drawing.get()).result;
  std::unique_ptr<oDrawing> variant = Load(
      QStringLiteral("variant.sch"),
      Replaced(SchematicText(),
               {{QStringLiteral("<variantdefs>\n</variantdefs>"),
                 QStringLiteral("<variantdefs>\n<variantdef name=\"NOPOP\" current=\"yes\"/>\n</variantdefs>")},
                {QStringLiteral("<attribute name=\"MPN\" value=\"CC0805-100N\"/>\n</part>"),
                 QStringLiteral("<attribute name=\"MPN\" value=\"CC0805-100N\"/>\n<variant name=\"NOPOP\" "
                                "populate=\"no\"/>\n</part>")}}));
  ASSERT_TRUE(variant && variant->GetSchematic());
  variant->SetCurrentObject(variant->GetSchematic()->GetSheets().First());
  // The variant is marked as current in the file and is chosen here as well. The part C10 has an
  // entry for it that leaves the part out, and this is what adds the mark.
  variant->GetSchematic()->SetCurrentVariant(QStringLiteral("NOPOP"), false, true);
  const cScopedSetting scaling("Option.UnpopulatedMarkScaling", "1");
  EXPECT_EQ(RunProgram(program, variant.get()).result, own + 2) << "the two strokes of the cross follow";
}

TEST(UlpLibraryMembers, TheDeviceSetEditorsDeviceAndTechnology)
{
  // The set LM358*? of the devices D (technologies '' and LS), '' and NP.
  std::unique_ptr<oDrawing> library = Load(QStringLiteral("devices.lbr"), DataText("model/data/devices.lbr"));
  ASSERT_TRUE(library && library->GetLibrary());
  // The set's name contains placeholders: the question mark stands where the device name goes, so
  // the device D reads as LM358D in the full name. The technology does not show in it, not even
  // when LS is the one in the editor.
  oDeviceSet* set = library->GetLibrary()->FindDeviceSet(QStringLiteral("LM358*?"));
  ASSERT_TRUE(set);
  cDrawingSettings* settings = library->GetDrawingSettings();
  ASSERT_TRUE(settings);

  // The active device's full name as the library reads it, and each device's name (in
  // natural order) with the technology the editor shows for it.
  const QByteArray program =
      "string s; library(L) L.devicesets(D) { s = D.activedevice ? D.activedevice.name + \" \" : \"none \"; "
      "D.devices(E) s += E.name + \"=\" + E.activetechnology + \",\"; } exit(s);";
  // The device and technology shown by the editor are names kept in the drawing's settings, and
  // they count just while the set itself is being edited. An empty technology reads as two quotes
  // in that case. When no device has the shown name, or another object is edited, there is no
  // active device and the technology is wholly empty. In the results the first device has no name,
  // so its entry starts with the equals sign.
  const struct {
    const char* what;
    bool edited;
    const char* device;
    const char* technology;
    const char* expected;
  } rows[] = {
      {"the device of the shown name, the technology shown for every device", true, "D", "LS",
       "LM358D =LS,D=LS,NP=LS,"},
      {"no technology shown", true, "NP", "", "LM358NP ='',D='',NP='',"},
      {"the device without a name", true, "", "", "LM358 ='',D='',NP='',"},
      {"no device of that name", true, "X", "LS", "none =,D=,NP=,"},
      {"another object is edited", false, "D", "LS", "none =,D=,NP=,"},
  };
  for (const auto& row : rows) {
    // Sets what is edited before the names are put in; all rows share one library, so each row
    // sets all three values anew.
    library->SetCurrentObject(row.edited ? set : nullptr);
    settings->currentDeviceName = QLatin1String(row.device);
    settings->currentTechnology = QLatin1String(row.technology);
    const tProgramResult outcome = RunProgram(program, library.get());
    EXPECT_EQ(outcome.message.toStdString(), "") << row.what;
    EXPECT_EQ(outcome.command.toStdString(), row.expected) << row.what;
  }
  library->SetCurrentObject(nullptr);
}

TEST(UlpLoops, AnElementsPackageLeavesOutTheCopperOfItsContacts)
{
  // The resistor's package gets copper: a wire from pad 1 away, a polygon over pad 2 and a
  // wire that touches no pad.
  std::unique_ptr<oDrawing> board = Load(
      QStringLiteral("copper.brd"),
      Replaced(DataText("output/data/cam-demo.brd"),
               {{QStringLiteral("<wire x1=\"-0.41\" y1=\"0.635\" x2=\"0.41\" y2=\"0.635\" width=\"0.1524\" "
                                "layer=\"21\"/>"),
                 QStringLiteral("<wire x1=\"-0.41\" y1=\"0.635\" x2=\"0.41\" y2=\"0.635\" width=\"0.1524\" "
                                "layer=\"21\"/>\n"
                                "<wire x1=\"-0.95\" y1=\"0\" x2=\"-0.95\" y2=\"-2\" width=\"0.2\" layer=\"1\"/>\n"
                                "<wire x1=\"3\" y1=\"3\" x2=\"4\" y2=\"3\" width=\"0.2\" layer=\"1\"/>\n"
                                "<polygon width=\"0.1\" layer=\"1\">\n<vertex x=\"0.5\" y=\"-0.5\"/>\n"
                                "<vertex x=\"1.5\" y=\"-0.5\"/>\n<vertex x=\"1.5\" y=\"0.5\"/>\n"
                                "<vertex x=\"0.5\" y=\"0.5\"/>\n</polygon>")}}));
  ASSERT_TRUE(board);
  // The same package gives two answers. Through the element R1, which stands at x 20, just the
  // wire from x 3 is left, read as 23.00: the wire that starts at pad 1 and the polygon over pad 2
  // count as copper of the contacts. In the library nothing is taken out, and the coordinates are
  // the package's own, -0.95 and 3.00.
  const struct {
    const char* what;
    const char* body;
    const char* expected;
  } rows[] = {
      {"through the element: the loose wire only",
       "B.elements(E) if (E.name == \"R1\") { E.package.wires(W) if (W.layer == 1) "
       "sprintf(s, \"%s%.2f \", s, u2mm(W.x1)); E.package.polygons(P) s += \"polygon\"; }",
       "23.00 "},
      {"in the library: all of them",
       "B.libraries(L) L.packages(P) if (P.name == \"R0805\") { P.wires(W) if (W.layer == 1) "
       "sprintf(s, \"%s%.2f \", s, u2mm(W.x1)); P.polygons(G) s += \"polygon\"; }",
       "-0.95 3.00 polygon"},
  };
  for (const auto& row : rows) {
    const tProgramResult outcome = RunProgram(OnBoard(row.body), board.get());
    EXPECT_EQ(outcome.message.toStdString(), "") << row.what;
    EXPECT_EQ(outcome.command.toStdString(), row.expected) << row.what;
  }
}

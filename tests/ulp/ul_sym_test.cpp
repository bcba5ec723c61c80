/*
 * Checks the symbol table: its built-in names and values, the order in which a name is looked up,
 * and the nesting of scopes. Most tests build a tSymbols, which makes a run on an empty program
 * and refers to the table of that run. Because the program is empty, names beyond the built-in
 * ones come from the test itself. Lookups can change the table: an unknown name is entered as
 * undefined, and a member context is used up by one lookup.
 */
#include "ulp/ul_sym.h"

#include "ulp/ul_main.h"
#include "ulp/ul_nodes.h"
#include "ulp/ul_scan.h"

#include "message_answers.h"
#include "scoped_setting.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace UlpTest;

namespace {

// The numbers SetMemberContext() takes, the same that a type name carries as token value; UL_WIRE,
// for one, scans as 53.
enum : int { tWireType = 53, tCircleType = 11, tPadType = 34, tBoardType = 9, tElementType = 18 };

// A symbol table of its own, current with a context on an empty program.
struct tSymbols {
  // The order of the members is the order of their construction and must stay. The run writes its
  // program into the folder, and the table can be fetched once the run is current. Destruction
  // goes backwards, so the run ends before its folder.
  tProgramFolder folder;
  cMessageAnswers answers;
  tRun run{{folder.Write(QStringLiteral("p.ulp"), "")}};
  cUlpSymbolTable& table = *GetUlpSymbolTable();
};

} // namespace

// The hash takes 4 bits of shift per character and is reduced modulo 257. For "argc" it is 0x688D3
// = 428243, and 428243 - 1666 * 257 = 81. An empty name goes to bucket 0.
TEST(UlpSymbols, TheElfHashPicksTheBucket)
{
  const struct {
    const char* name;
    unsigned bucket;
  } cases[] = {{"", 0}, {"a", 97}, {"argc", 81}, {"dlgSelectionChanged", 246}, {"xmlattributes", 118}};
  for (const auto& c : cases)
    EXPECT_EQ(UlpHash(c.name), c.bucket) << c.name;
}

TEST(UlpSymbols, TheBuiltInTablesAreComplete)
{
  tSymbols s;
  EXPECT_EQ(s.table.CountEntries(usKeyword), 163);
  EXPECT_EQ(s.table.CountEntries(usObjectType), 49) << "48 types, UL_PACKAGE also as UL_FOOTPRINT";
  EXPECT_EQ(s.table.CountEntries(usMember), 195);
  EXPECT_EQ(s.table.CountEntries(usConstant), 176 + 4 + 6);
  const struct {
    int number;
    const char* name;
    // The type of the member's value. The bit 0x80 is added for members that stand for many
    // objects: "package" is 32, "packages" is 0x80 | 32.
    uint8_t type;
  } members[] = {{0, "activedevice", 15},  {1, "activetechnology", 4}, {2, "addlevel", 2},
                 {43, "dimensions", 0x80 | 17}, {100, "name", 4},     {107, "package", 32},
                 {109, "packages", 0x80 | 32}, {192, "yc", 2},         {8, "angle", 3}};
  for (const auto& m : members) {
    EXPECT_EQ(s.table.GetMemberName(m.number), QString::fromLatin1(m.name)) << m.number;
    EXPECT_EQ(cUlpSymbolTable::GetMemberType(m.number), m.type) << m.name;
  }
  // Members are numbered 0 to 192, so 193 is the first number without a name and yields an empty
  // text.
  EXPECT_EQ(s.table.GetMemberName(193), QString());
  EXPECT_EQ(s.table.GetKeywordName(kwDlgSelectionChanged), QStringLiteral("dlgSelectionChanged"));
  EXPECT_EQ(s.table.GetKeywordName(kwFootprint), QStringLiteral("footprint"));
  // A token that is not a keyword has no keyword name.
  EXPECT_EQ(s.table.GetKeywordName(utIntConst), QString());
  // The marker 193 stands at index 2 here, after two entries instead of 193, so the check must
  // refuse the array.
  const uint8_t good[] = {2, 2, 193};
  EXPECT_FALSE(CheckUlpMemberTypes(good, 3)) << "the marker must follow the last of 193 members";
}

// A member name counts as such only for a type that has it. Otherwise the lookup falls through to
// the other classes and still returns an entry, so the result can be used without a null check.
TEST(UlpSymbols, EachObjectTypeAcceptsItsOwnMembers)
{
  tSymbols s;
  const struct {
    int type;
    const char* member;
    bool accepted;
  } cases[] = {{tWireType, "x1", true},       {tCircleType, "x1", false},     {tCircleType, "radius", true},
               {tWireType, "pieces", true},   {tBoardType, "elements", true}, {tElementType, "package", true},
               {tElementType, "footprint", true}, {tPadType, "diameter", true}, {43, "name", false},
               {0, "name", false}};
  for (const auto& c : cases) {
    // Has to be set again for each row, since the lookup clears it whether or not the member was
    // accepted.
    s.table.SetMemberContext(c.type);
    const cUlpSymbol* entry = s.table.LookupOrDeclare(c.member);
    EXPECT_EQ(entry->GetClass() == usMember, c.accepted) << c.type << " " << c.member;
    EXPECT_EQ(s.table.GetMemberContext(), 0) << "one lookup only";
  }
}

// With a member context, a matching member comes before a variable of the same name: "x" is a
// member for a circle. A wire has no "x", so there the variable is found. The rows share one
// table, and names entered by one row remain for the next.
TEST(UlpSymbols, NamesAreLookedUpInOrder)
{
  tSymbols s;
  s.table.Define("x", MakeUlpKind(utInt, ufVariable));
  s.table.Define("main", MakeUlpKind(utInt, ufFunction));
  const struct {
    const char* name;
    int memberContext;
    uint8_t symbolClass;
    uint16_t kind;
  } cases[] = {
      {"x", tCircleType, usMember, 0},
      {"x", tWireType, usProgram, MakeUlpKind(utInt, ufVariable)},
      {"x", 0, usProgram, MakeUlpKind(utInt, ufVariable)},
      {"name", tWireType, usProgram, 0},
      {"if", 0, usKeyword, 0},
      {"UL_WIRE", 0, usObjectType, 0},
      {"INT_MAX", 0, usConstant, MakeUlpKind(utInt, usConstant | ufConstant)},
      {"main", 0, usProgram, MakeUlpKind(utInt, ufFunction)},
      {"argv", 0, usProgram, MakeUlpKind(utString, ufVariable | ufArray)},
      {"path_lbr", 0, usProgram, MakeUlpKind(utString, ufConstant | ufArray)},
      {"usage", 0, usProgram, MakeUlpKind(utString, ufConstant)},
      {"fresh", 0, usProgram, 0},
  };
  for (const auto& c : cases) {
    s.table.SetMemberContext(c.memberContext);
    const cUlpSymbol* entry = s.table.LookupOrDeclare(c.name);
    EXPECT_EQ(entry->GetClass(), c.symbolClass) << c.name;
    // A kind of 0 in the row means that it is not compared.
    if (c.kind) {
      EXPECT_EQ(entry->GetKind(), c.kind) << c.name;
    }
  }
  EXPECT_TRUE(s.table.LookupOrDeclare("fresh")->IsUndefined()) << "entered, undefined, into the innermost scope";
  EXPECT_NE(s.table.FindInScope("fresh"), nullptr);
  EXPECT_TRUE(s.answers.Messages().isEmpty());
}

TEST(UlpSymbols, ASecondDeclarationInOneScopeIsAnErrorAnInnerOneHides)
{
  tSymbols s;
  cUlpSymbol* outer = s.table.Define("x", MakeUlpKind(utInt, ufVariable));
  // The second definition reports an error but returns the entry that already exists, so a caller
  // always gets an entry to work with here, though not with the kind it asked for.
  EXPECT_EQ(s.table.Define("x", MakeUlpKind(utReal, ufVariable)), outer);
  EXPECT_EQ(outer->GetKind(), MakeUlpKind(utInt, ufVariable)) << "the first definition stays";
  ASSERT_EQ(s.answers.Messages().size(), 1);
  EXPECT_EQ(s.run.Context().GetLastError().text, QStringLiteral("Symbol 'x' is already defined"));

  s.run.Context().ClearRunFlags(urError);
  // Forgets the expected message, so that the empty list at the end speaks for the scope steps
  // alone.
  s.answers.Clear();
  // PushScope() keeps the value set here and PopScope() brings it back; the change to utReal in
  // between belongs to the inner scope.
  s.run.Context().declarationType = utString;
  ASSERT_TRUE(s.table.PushScope());
  s.run.Context().declarationType = utReal;
  cUlpSymbol* inner = s.table.Define("x", MakeUlpKind(utReal, ufVariable));
  EXPECT_NE(inner, outer);
  // The innermost scope is searched first, so the inner entry hides the outer one until its scope
  // closes.
  EXPECT_EQ(s.table.LookupOrDeclare("x"), inner);
  s.table.PopScope();
  EXPECT_EQ(s.table.LookupOrDeclare("x"), outer);
  EXPECT_EQ(s.run.Context().declarationType, utString) << "restored with the scope";
  EXPECT_TRUE(s.answers.Messages().isEmpty());
  // Unlike a second Define(), this replaces the kind of an existing entry without an error.
  cUlpSymbolTable::SetKind(outer, MakeUlpKind(utReal, ufConstant));
  EXPECT_EQ(outer->GetKind(), MakeUlpKind(utReal, ufConstant));
}

TEST(UlpSymbols, TheHundredthNestedScopeIsRefusedAndPairsStayPaired)
{
  tSymbols s;
  s.table.Define("g", MakeUlpKind(utInt, ufVariable));
  // The outermost scope is the first of the hundred, so 99 more can be opened and the depth,
  // counted from 0, reaches 99.
  for (int k = 1; k < 100; ++k)
    ASSERT_TRUE(s.table.PushScope()) << k;
  EXPECT_EQ(s.table.GetScopeDepth(), 99);
  // Refused scopes are counted. A caller may therefore close a scope for each attempt to open one:
  // the two pops below cancel the two refusals and leave the depth at 99. Both refusals together
  // give one message.
  EXPECT_FALSE(s.table.PushScope());
  EXPECT_FALSE(s.table.PushScope());
  ASSERT_EQ(s.answers.Messages().size(), 1);
  EXPECT_EQ(s.run.Context().GetLastError().text, QStringLiteral("Too many nested blocks"));
  EXPECT_TRUE(s.run.Context().GetRunFlags() & urError) << "the program does not run";
  s.table.PopScope();
  s.table.PopScope();
  EXPECT_EQ(s.table.GetScopeDepth(), 99) << "the refused scopes close first";
  for (int k = 1; k < 100; ++k)
    s.table.PopScope();
  EXPECT_EQ(s.table.GetScopeDepth(), 0);
  s.table.PopScope();
  EXPECT_EQ(s.table.GetScopeDepth(), 0) << "the outermost scope stays";
  EXPECT_EQ(s.table.LookupOrDeclare("g")->GetKind(), MakeUlpKind(utInt, ufVariable));
}

TEST(UlpSymbols, BuiltInConstantsHoldTheirValues)
{
  const struct {
    const char* name;
    int value;
  } ints[] = {{"EXIT_FAILURE", -1},  {"EXIT_SUCCESS", 0},  {"LAYER_TDOCU", 51},          {"LAYER_REFERENCE", 49},
              {"INT_MIN", INT_MIN},  {"INT_MAX", INT_MAX}, {"KELVO_VERSION", 9},         {"KELVO_RELEASE", 6},
              {"VIA_SHAPE_THERMAL", 6}, {"PALETTE_ENTRIES", 64}, {"WIRE_STYLE_DASHDOT", 3}, {"LAYER_USER", 100}};
  tSymbols s;
  for (const auto& c : ints) {
    const cUlpSymbol* entry = s.table.FindConstant(c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    // The code tells which kind of value the entry points to, so it is asserted before intValue is
    // read through.
    ASSERT_EQ(entry->code, utInt) << c.name;
    EXPECT_EQ(*entry->value.intValue, c.value) << c.name;
  }
  // No constant stands for layer 50.
  for (const char* name : {"LAYER_DOCU", "LAYER_TDOCUMENT", "LAYER_50"})
    EXPECT_EQ(s.table.FindConstant(name), nullptr) << name;
  // The limits are compared exactly, without a tolerance; 2 to the power of -52 is the distance
  // from 1.0 to the next double.
  EXPECT_EQ(*s.table.FindConstant("REAL_EPSILON")->value.realValue, std::ldexp(1.0, -52));
  EXPECT_EQ(*s.table.FindConstant("REAL_MAX")->value.realValue, DBL_MAX);
  EXPECT_EQ(*s.table.FindConstant("REAL_MIN")->value.realValue, DBL_MIN);
  EXPECT_EQ(*s.table.FindConstant("PI")->value.realValue, M_PI);
  // Ties this test to a Linux build.
  EXPECT_TRUE(s.table.FindConstant("OS_SIGNATURE")->value.stringValue->startsWith("Linux_"));
  EXPECT_TRUE(s.table.FindConstant("KELVO_SIGNATURE")->value.stringValue->startsWith("KELVO Version 9.6.2"));
}

TEST(UlpSymbols, TheProjectFileFollowsTheProjectFolderOfEachTable)
{
  const struct {
    const char* folder;
    const char* value;
  } cases[] = {{"/work/projects/a", "/work/projects/a/kelvo.epf"}, {nullptr, ""}};
  for (const auto& c : cases) {
    // The setting must be in place before the table is built, and a new table is made for each
    // row. With no project folder the constant is an empty text rather than a bare file name
    // behind a slash.
    cScopedSetting project{"Project.Dir", c.folder};
    tSymbols s;
    EXPECT_EQ(*s.table.FindConstant("kelvo_epf")->value.stringValue, QByteArray(c.value));
  }
}

/*
 * Tests the operations that delete, rename, switch, update and create the variants of a device
 * set, then the lookup of export kinds and the header of exported files. A variant test builds a
 * tEditor, constructs an operation on its drawing or device set, executes it, and compares the
 * result, the error text, the variant names and the drawing's settings. Run wraps Execute in one
 * undo step, so a single Undo takes the whole operation back; where nothing is undone later, some
 * tests call Execute directly. The export tests need no drawing.
 */
#include "model/variantsoperations.h"

#include "application/version.h"
#include "file_contents.h"
#include "library_objects.h"
#include "qt_print.h"
#include "settings.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;

namespace variantsoperations_test {

// A library whose device set DS is the one being edited. Its variants are named after
// the packages given; "" makes a variant without package.
struct tEditor {
  // The order matters: packages come first because the 3D packages and the variants look them up
  // by name, and the drawing takes over the finished library last, so none of this setup belongs
  // to an undo step.
  explicit tEditor(const QStringList& variants)
  {
    auto* library = new oLibrary;
    for (const char* name : {"SO8", "DIP8", "R0805.X"})
      AddSmd(*AddPackage(*library, QLatin1String(name)), QStringLiteral("1"), 0, 0);
    // MODEL has one footprint and TWO has two, so SO8 carries two 3D packages and DIP8 one. The
    // UpdateVariant table depends on these counts.
    model = AddPackage3d(*library, QStringLiteral("MODEL"), QStringLiteral("urn:adsk.eagle:package:1/1"),
                         {Package("SO8", library)});
    AddPackage3d(*library, QStringLiteral("TWO"), QStringLiteral("urn:adsk.eagle:package:2/1"),
                 {Package("SO8", library), Package("DIP8", library)});
    QList<oPackage*> packages;
    for (const QString& variant : variants)
      packages << (variant.isEmpty() ? nullptr : Package(variant, library));
    set = AddDeviceSet(*library, QStringLiteral("DS"), {}, packages);
    d = std::make_unique<tUndoableDrawing>(library);
    // Operations built from Editor() are given no device set, so the drawing's current object has
    // to be the set under test.
    d->drawing.SetCurrentObject(set);
    // The first variant starts as the current one; value(0) yields an empty name when the list is
    // empty.
    Settings().currentDeviceName = variants.value(0);
  }
  static oPackage* Package(const QString& name, oLibrary* library) { return library->FindPackage(name); }
  oPackage* Package(const char* name) const { return Package(QLatin1String(name), set->GetLibrary()); }
  oDrawing* Editor() const { return &d->drawing; }
  cDrawingSettings& Settings() const { return d->drawing.GetSettings(); }
  oDevice* Variant(const char* name) const { return set->FindDevice(QLatin1String(name)); }
  QStringList Variants() const
  {
    QStringList names;
    for (const oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices()))
      names << device->GetName();
    return names;
  }
  // Runs the operation in an undo step; its result.
  bool Run(iVariantStrategy& operation)
  {
    // Step ignores what the change returns, so the result leaves the lambda through a captured
    // reference.
    bool done = false;
    d->Step([&] { done = operation.Execute(); });
    return done;
  }

  // Held by pointer because tUndoableDrawing has no default constructor and needs the finished
  // library. The raw pointers below refer to objects of that library.
  std::unique_ptr<tUndoableDrawing> d;
  oDeviceSet* set = nullptr;
  oPackage3d* model = nullptr;
};

} // namespace variantsoperations_test

using namespace variantsoperations_test;

TEST(DeleteVariant, TheLastVariantMakesWayForOneWithoutNameOrPackage)
{
  tEditor e({"SO8"});
  DeleteVariant operation(e.Editor(), QStringLiteral("so8"), false);
  EXPECT_TRUE(e.Run(operation));
  // This is a list holding one empty name, not an empty list: the set still has a variant after
  // its last named one is deleted.
  EXPECT_EQ(e.Variants(), QStringList{""});
  EXPECT_EQ(e.Variant("")->GetPackage(), nullptr);
  EXPECT_EQ(e.Settings().currentDeviceName, QString());
  e.d->Undo();
  EXPECT_EQ(e.Variants(), QStringList{"SO8"});
  EXPECT_EQ(e.Variant("SO8")->GetPackage(), e.Package("SO8"));
}

TEST(DeleteVariant, TheCurrentVariantFollowsOnlyWhenOneIsLeft)
{
  // SO8 is current in both editors. Deleting it here leaves one variant, and the setting moves to
  // DIP8; below, two remain and the setting keeps the old name.
  tEditor two({"SO8", "DIP8"});
  DeleteVariant first(two.Editor(), QStringLiteral("SO8"), false);
  EXPECT_TRUE(two.Run(first));
  EXPECT_EQ(two.Variants(), QStringList{"DIP8"});
  EXPECT_EQ(two.Settings().currentDeviceName, QStringLiteral("DIP8"));

  tEditor three({"SO8", "DIP8", "R0805.X"});
  DeleteVariant current(three.Editor(), QStringLiteral("SO8"), false);
  EXPECT_TRUE(three.Run(current));
  EXPECT_EQ(three.Variants(), (QStringList{"DIP8", "R0805.X"}));
  EXPECT_EQ(three.Settings().currentDeviceName, QStringLiteral("SO8")) << "left as it was";
}

TEST(DeleteVariant, AListStopsAtTheFirstUnknownNameKeepingWhatWentBefore)
{
  tEditor e({"SO8", "DIP8", "R0805.X"});
  DeleteVariant operation(e.set, false);
  // "so8" is deleted, "x" matches nothing and ends the run, so DIP8 is never reached. The result
  // is false, yet the first deletion stays; the message shows the name in upper case.
  operation.SetNames({"so8", "x", "DIP8"});
  EXPECT_FALSE(e.Run(operation));
  EXPECT_EQ(operation.GetError(), QStringLiteral("Can't find package variant X"));
  EXPECT_EQ(e.Variants(), (QStringList{"DIP8", "R0805.X"}));
  // With no names set there is nothing to fail on, so the operation succeeds.
  DeleteVariant empty(e.set, false);
  EXPECT_TRUE(empty.Execute());
}

TEST(DeleteVariant, AConfirmationOtherThanYesChangesNothing)
{
  tEditor e({"SO8", "DIP8"});
  e.d->answers.Answer(mbNo);
  DeleteVariant refused(e.Editor(), QStringLiteral("SO8"), true);
  // A refusal counts as success: only the unchanged variant list tells it from a deletion.
  EXPECT_TRUE(e.Run(refused));
  EXPECT_EQ(e.Variants(), (QStringList{"SO8", "DIP8"}));
  EXPECT_EQ(e.d->answers.Texts(), QStringList{"Delete package variant SO8?"});
  e.d->answers.Answer(mbYes);
  DeleteVariant accepted(e.Editor(), QStringLiteral("SO8"), true);
  EXPECT_TRUE(e.Run(accepted));
  EXPECT_EQ(e.Variants(), QStringList{"DIP8"});
}

TEST(ModifyVariant, RenamesAVariantWithPackageAndMakesItCurrent)
{
  tEditor e({"SO8", "DIP8", ""});
  ModifyVariant rename(e.Editor(), QStringLiteral("dip8"), QStringLiteral("wide"));
  EXPECT_TRUE(e.Run(rename));
  EXPECT_EQ(e.Variants(), (QStringList{"SO8", "WIDE", ""}));
  EXPECT_EQ(e.Settings().currentDeviceName, QStringLiteral("WIDE"));
  e.d->Undo();
  EXPECT_EQ(e.Variants(), (QStringList{"SO8", "DIP8", ""}));

  // The set does have a variant named "", but it has no package and is refused like the unknown
  // "none". The expected message carries the upper-case name, for example NONE.
  for (const char* name : {"", "none"}) {
    ModifyVariant refused(e.Editor(), QLatin1String(name), QStringLiteral("X"));
    EXPECT_FALSE(refused.Execute()) << name;
    EXPECT_EQ(refused.GetError(), QStringLiteral("Package variant %1 does not exist!").arg(QString(name).toUpper()));
  }
  EXPECT_EQ(e.Variants(), (QStringList{"SO8", "DIP8", ""}));
}

TEST(SwitchVariant, MakesAKnownVariantCurrentAndDropsATechnologyItLacks)
{
  tEditor e({"SO8", "DIP8"});
  // Only DIP8 gets LS, so switching to it keeps the current technology, while switching to SO8
  // resets it to the empty one.
  e.Variant("DIP8")->SetTechnologies({"", "LS"});
  e.Settings().currentTechnology = QStringLiteral("LS");
  SwitchVariant keeps(e.Editor(), QStringLiteral("dip8"));
  EXPECT_TRUE(keeps.Execute());
  EXPECT_EQ(e.Settings().currentDeviceName, QStringLiteral("DIP8"));
  EXPECT_EQ(e.Settings().currentTechnology, QStringLiteral("LS"));
  SwitchVariant drops(e.Editor(), QStringLiteral("SO8"));
  EXPECT_TRUE(drops.Execute());
  EXPECT_EQ(e.Settings().currentDeviceName, QStringLiteral("SO8"));
  EXPECT_EQ(e.Settings().currentTechnology, QString());
  // An unknown name is no error here: Execute returns true, the error text stays empty and SO8
  // remains current.
  SwitchVariant unknown(e.Editor(), QStringLiteral("none"));
  EXPECT_TRUE(unknown.Execute());
  EXPECT_EQ(e.Settings().currentDeviceName, QStringLiteral("SO8"));
  EXPECT_EQ(unknown.GetError(), QString());
}

TEST(UpdateVariant, ThePackageTextNamesAFootprintA3dPackageOrAUrn)
{
  struct {
    const char* text;
    const char* package;  // null: the operation fails
    // Whether the variant ends up with MODEL as its only 3D package; otherwise its list must be
    // empty.
    bool withModel;
    const char* error;
  } const rows[] = {
    {"SO8.PAC", "SO8", false, ""},
    {"so8.pac", "SO8", false, ""},
    {"so8.fpt", "SO8", false, ""},
    {"model.P3D", "SO8", true, ""},
    {"urn:adsk.eagle:package:1/1", "SO8", true, ""},
    {"R0805.X", "R0805.X", false, ""},
    {"so8", "SO8", false, ""},  // two 3D packages are built on SO8
    {"urn:adsk.eagle:package:1/2", nullptr, false, "'urn:adsk.eagle:package:1/2' doesn't specify a valid package."},
    {"two.p3d", nullptr, false,
     "3D package 'TWO' has more than one footprint but a device variant can only contain one footprint."},
    {"none.pac", nullptr, false, "'NONE' doesn't specify a valid package."},
  };
  for (const auto& row : rows) {
    tEditor e({"DIP8"});
    // The variant starts with DIP8 and MODEL, so a row that names just a footprint shows the 3D
    // list being cleared, and a failing row shows both being kept. A new editor for each row keeps
    // the rows independent.
    e.Variant("DIP8")->SetPackages3d({e.model});
    UpdateVariant operation(e.Editor(), QStringLiteral("dip8"), QLatin1String(row.text));
    const bool done = e.Run(operation);
    EXPECT_EQ(done, row.package != nullptr) << row.text;
    EXPECT_EQ(operation.GetError(), QLatin1String(row.error)) << row.text;
    oDevice* variant = e.Variant("DIP8");
    if (!row.package) {
      EXPECT_EQ(variant->GetPackage(), e.Package("DIP8")) << row.text;
      EXPECT_EQ(variant->GetPackages3d(), QList<oPackage3d*>{e.model}) << row.text;
      continue;
    }
    EXPECT_EQ(variant->GetPackage(), e.Package(row.package)) << row.text;
    EXPECT_EQ(variant->GetPackages3d(), row.withModel ? QList<oPackage3d*>{e.model} : QList<oPackage3d*>{})
      << row.text;
    e.d->Undo();
    EXPECT_EQ(e.Variant("DIP8")->GetPackage(), e.Package("DIP8")) << row.text;
    EXPECT_EQ(e.Variant("DIP8")->GetPackages3d(), QList<oPackage3d*>{e.model}) << row.text;
  }
}

TEST(UpdateVariant, AVariantWithoutPackageDoesNotExist)
{
  tEditor e({""});
  UpdateVariant operation(e.Editor(), QString(), QStringLiteral("SO8"));
  EXPECT_FALSE(operation.Execute());
  // The two spaces surround the empty name that was put into the message.
  EXPECT_EQ(operation.GetError(), QStringLiteral("Package variant  does not exist!"));
  EXPECT_EQ(e.Variant("")->GetPackage(), nullptr);
}

TEST(CreateVariant, AddsAVariantOrGivesTheUnnamedOneItsPackage)
{
  tEditor e({""});
  // An empty name adds no variant but fills the existing unnamed one; the name "m" below adds a
  // variant M. These are two undo steps, taken back in reverse order.
  cCreateVariant unnamed(e.Editor(), QString(), QStringLiteral("so8"));
  EXPECT_TRUE(e.Run(unnamed));
  EXPECT_EQ(e.Variant("")->GetPackage(), e.Package("SO8"));
  cCreateVariant added(e.Editor(), QStringLiteral("m"), QStringLiteral("model.p3d"));
  EXPECT_TRUE(e.Run(added));
  EXPECT_EQ(e.Variants(), (QStringList{"", "M"}));
  EXPECT_EQ(e.Variant("M")->GetPackages3d(), QList<oPackage3d*>{e.model});
  EXPECT_EQ(e.Settings().currentDeviceName, QStringLiteral("M"));
  e.d->Undo();
  EXPECT_EQ(e.Variants(), QStringList{""});
  e.d->Undo();
  EXPECT_EQ(e.Variant("")->GetPackage(), nullptr);
  // This operation does nothing but fail with the text it was given.
  FailureStrategy failure(QStringLiteral("Can't find package variant X"));
  EXPECT_FALSE(failure.Execute());
  EXPECT_EQ(failure.GetError(), QStringLiteral("Can't find package variant X"));
}

TEST(ExportKinds, AreFoundByNameOrAbbreviationInAnyCase)
{
  const struct {
    const char* text;
    // Where several names fit, the lowest number wins: "s" gives 0 although SpiceNetList, kind 3,
    // also starts with it, and "sp" is needed to reach 3. Empty text fits the first kind, while
    // "netlists" fits none.
    int kind;  // -1: none
  } rows[] = {{"n", 2},     {"net", 2}, {"nets", 6},   {"s", 0}, {"sp", 3},        {"p", 4},
              {"pi", 5},    {"IMAGE", 7}, {"", 0},     {"netlists", -1}, {"x", -1}};
  for (const auto& row : rows) {
    // 8 lies outside the kinds 0 to 7, so finding it again after a failed lookup proves that the
    // argument was left untouched.
    int kind = 8;
    EXPECT_EQ(FindExportKind(QLatin1String(row.text), kind), row.kind >= 0) << row.text;
    EXPECT_EQ(kind, row.kind >= 0 ? row.kind : 8) << row.text;
  }
  EXPECT_STREQ(ExportKindNames[3], "SpiceNetList");
  // A null entry ends the table after its eight names.
  EXPECT_EQ(ExportKindNames[8], nullptr);
}

TEST(ExportHeader, SixLinesBehindTheCommentPrefix)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char* title;
    const char* prefix;
  } rows[] = {{"Netlist", ""}, {"SpiceNetList", "* "}};
  for (const auto& row : rows) {
    const QString path = dir.filePath(QStringLiteral("header.txt"));
    // Both rows use the same path; mode "w" empties the file, so the second row doesn't see the
    // first header.
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
    ASSERT_TRUE(file);
    WriteExportHeader(file, row.title, QStringLiteral("/designs/amp.sch"), row.prefix);
    // Closing flushes the buffered text, which must happen before the file is read back.
    std::fclose(file);
    const QStringList lines = QString::fromLocal8Bit(ReadFileBytes(path)).split(QLatin1Char('\n'));
    const QString prefix = QLatin1String(row.prefix);
    // Six lines that each end in a newline split into seven pieces, the last one empty. The
    // assertion also guards the indexing below.
    ASSERT_EQ(lines.size(), 7) << row.title;
    EXPECT_EQ(lines[0], prefix + QLatin1String(row.title));
    // Blank lines still carry the whole prefix, including the trailing space of "* ".
    for (int empty : {1, 3, 5})
      EXPECT_EQ(lines[empty], prefix) << row.title << " line " << empty + 1;
    EXPECT_TRUE(lines[2].startsWith(prefix + QStringLiteral("Exported from /designs/amp.sch at "))) << qPrintable(lines[2]);
    // Something must follow "at "; its content isn't compared.
    EXPECT_GT(lines[2].size(), (prefix + QStringLiteral("Exported from /designs/amp.sch at ")).size());
    EXPECT_EQ(lines[4], prefix + GetProgramBanner());
    EXPECT_EQ(lines[6], QString());
  }
}

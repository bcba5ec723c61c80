// kelvo -C "ERC; WRITE ...; QUIT" checks a schematic without a window and keeps in the
// written file the approvals of the findings that came back. Dropping an approval
// changes the drawing, so that a plain WRITE saves it; a check that drops nothing
// leaves the drawing unchanged.
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// U1 of device set M places gate A and leaves its MUST gate E out (210); R1 of device
// set R needs a value and has none (113). Their symbol is one wire centred on its
// origin, so that each finding is marked at its instance's position. Two approvals: the
// recurring 210 and a 113 of a part R9 that is not there.
const char* kSchematic =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
    "<kelvo version=\"9.6.2\">\n<drawing>\n<settings>\n<setting alwaysvectorfont=\"no\"/>\n</settings>\n"
    "<grid distance=\"0.1\" unitdist=\"inch\" unit=\"inch\" style=\"lines\" multiple=\"1\" display=\"no\" "
    "altdistance=\"0.01\" altunitdist=\"inch\" altunit=\"inch\"/>\n<layers>\n"
    "<layer number=\"91\" name=\"Nets\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"94\" name=\"Symbols\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "</layers>\n<schematic>\n<libraries>\n<library name=\"erc\">\n<packages>\n</packages>\n<symbols>\n"
    "<symbol name=\"BOX\">\n<wire x1=\"-2.54\" y1=\"-2.54\" x2=\"2.54\" y2=\"2.54\" width=\"0.254\" "
    "layer=\"94\"/>\n</symbol>\n</symbols>\n<devicesets>\n"
    "<deviceset name=\"M\" prefix=\"U\">\n<gates>\n<gate name=\"A\" symbol=\"BOX\" x=\"0\" y=\"0\"/>\n"
    "<gate name=\"E\" symbol=\"BOX\" x=\"10.16\" y=\"0\" addlevel=\"must\"/>\n</gates>\n<devices>\n"
    "<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n"
    "</deviceset>\n"
    "<deviceset name=\"R\" prefix=\"R\" uservalue=\"yes\">\n<gates>\n<gate name=\"G$1\" symbol=\"BOX\" x=\"0\" "
    "y=\"0\"/>\n</gates>\n<devices>\n<device name=\"\">\n<technologies>\n<technology name=\"\"/>\n"
    "</technologies>\n</device>\n</devices>\n</deviceset>\n"
    "</devicesets>\n</library>\n</libraries>\n<attributes>\n</attributes>\n<variantdefs>\n</variantdefs>\n"
    "<classes>\n<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n</classes>\n"
    "<parts>\n<part name=\"U1\" library=\"erc\" deviceset=\"M\" device=\"\"/>\n"
    "<part name=\"R1\" library=\"erc\" deviceset=\"R\" device=\"\"/>\n</parts>\n"
    "<sheets>\n<sheet>\n<plain>\n</plain>\n<instances>\n"
    "<instance part=\"U1\" gate=\"A\" x=\"10.16\" y=\"20.32\"/>\n"
    "<instance part=\"R1\" gate=\"G$1\" x=\"30.48\" y=\"20.32\"/>\n"
    "</instances>\n<busses>\n</busses>\n<nets>\n</nets>\n</sheet>\n</sheets>\n"
    "<errors>\n<approved hash=\"210,1,10.16,20.32,E,U1,M,,,\"/>\n"
    "<approved hash=\"113,1,50.8,20.32,R9,,,,,\"/>\n</errors>\n"
    "</schematic>\n</drawing>\n</kelvo>\n";

QStringList ApprovedHashes(const QByteArray& text)
{
  QStringList hashes;
  const QRegularExpression approved(QStringLiteral("<approved hash=\"([^\"]*)\"/>"));
  for (auto it = approved.globalMatch(QString::fromUtf8(text)); it.hasNext();)
    hashes << it.next().captured(1);
  return hashes;
}

} // namespace

TEST(ErcHeadless, OnlyTheApprovalsOfRecurringFindingsAreWritten)
{
  const QString recurring = QStringLiteral("210,1,10.16,20.32,E,U1,M,,,");
  const struct {
    const char* commands;
    // The file that holds the result: the schematic itself, or the one named.
    bool named;
    // A copy under a name leaves the schematic's own change unsaved, and QUIT can't
    // ask about it.
    int exitCode;
  } cases[] = {{"ERC; WRITE '%1'; QUIT", true, 1}, {"ERC; WRITE; QUIT", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    QTemporaryDir work;
    QTemporaryDir home;
    ASSERT_TRUE(work.isValid() && home.isValid());
    const QString copy = work.filePath(QStringLiteral("copy.sch"));
    ASSERT_TRUE(WriteFileBytes(copy, kSchematic));
    ASSERT_EQ(ApprovedHashes(ReadFileBytes(copy)).size(), 2);
    const QString written = work.filePath(QStringLiteral("written.sch"));
    const QString commands = QString::fromLatin1(c.commands);
    const cProcessResult run = commands_test::ExpectRunEnded(
        RunKelvo({QStringLiteral("-C"), c.named ? commands.arg(written) : commands, copy},
                 commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError.constData();
    EXPECT_EQ(ApprovedHashes(ReadFileBytes(c.named ? written : copy)), QStringList{recurring})
        << run.standardError.constData();
    if (c.named)
      EXPECT_EQ(ReadFileBytes(copy), QByteArray(kSchematic));
  }
}

// Every approval comes back: the drawing is not changed, QUIT asks nothing and the
// file stays as it was.
TEST(ErcHeadless, ACheckThatKeepsEveryApprovalChangesNothing)
{
  QTemporaryDir work;
  QTemporaryDir home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  QByteArray schematic(kSchematic);
  schematic.replace("<approved hash=\"113,1,50.8,20.32,R9,,,,,\"/>\n", "");
  ASSERT_EQ(ApprovedHashes(schematic).size(), 1);
  const QString copy = work.filePath(QStringLiteral("copy.sch"));
  ASSERT_TRUE(WriteFileBytes(copy, schematic));
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
      {QStringLiteral("-C"), QStringLiteral("ERC; QUIT"), copy}, commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_FALSE(run.standardError.contains("not saved")) << run.standardError.constData();
  EXPECT_EQ(ReadFileBytes(copy), schematic);
}

// A new module inserts a sheet of its own: the approvals of the top schematic's
// findings stay on their sheet.
TEST(ErcHeadless, ANewModuleLeavesTheApprovalsOnTheirSheets)
{
  QTemporaryDir work;
  QTemporaryDir home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  const QString copy = work.filePath(QStringLiteral("copy.sch"));
  ASSERT_TRUE(WriteFileBytes(copy, kSchematic));
  const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), QStringLiteral("ERC; MODULE NEWMOD; WRITE; QUIT"), copy},
               commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QByteArray text = ReadFileBytes(copy);
  EXPECT_TRUE(text.contains("<module name=\"NEWMOD\"")) << run.standardError.constData();
  const QStringList hashes = ApprovedHashes(text);
  EXPECT_EQ(hashes, QStringList{QStringLiteral("210,1,10.16,20.32,E,U1,M,,,")}) << run.standardError.constData();
  for (const QString& hash : hashes)
    EXPECT_EQ(hash.section(QLatin1Char(','), 1, 1), QStringLiteral("1")) << "the schematic has no sheet 2";
}

// PACKAGE creating package variants: from a package name, a 3D package (one variant a
// footprint, named base, base2, ...), a URN held or downloaded, and a package or 3D
// package of another library; the package-less variants it reuses and removes, and
// what it reports when nothing could be made.
#include "device_window.h"
#include "dialog_driver.h"
#include "library_service_fake.h"
#include "library_table.h"

#include "model/o_package3d.h"
#include "model/variantsoperations.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

using namespace DeviceCommandTest;

namespace CreateVariantTest {

// The tests rely on what this library holds: 74*00 has 14 pins and SIXTEEN has 16, and 74*00
// starts with a single unnamed variant without a package, which Variants shows as "''=".
QString VariantsFixture()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/packagevariants.lbr");
}

// The file is called rcl.lbr in each folder, so two folders give two libraries of one name, which
// the selection test needs.
QString SourceLibrary(const char* folder = "variantsource")
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/%1/rcl.lbr").arg(QLatin1String(folder));
}

// Returns the whole library as file text, so comparing two results catches any change that gets
// saved, not just changes to variants. Each call overwrites the same file in the window's own
// folder.
QString WrittenLibrary(tDeviceWindow& w)
{
  const QString written = w.folder.filePath(QStringLiteral("written.lbr"));
  QString error;
  EXPECT_TRUE(w.drawing()->Save(written, false, false, error, false, false)) << error.toStdString();
  return QString::fromUtf8(ReadFileBytes(written));
}

// "NAME=PACKAGE/3D" for each variant in order, "''" for the empty name.
QString Variants(tDeviceWindow& w)
{
  // A variant without a package ends at the equals sign, as in "X=", and each 3D package adds a
  // slash and its name, as in "T=TSSOP14/BODY".
  QStringList names;
  for (const oDevice* variant : LibraryLists::Of<oDevice>(w.deviceSet()->GetDevices())) {
    QString text = (variant->GetName().isEmpty() ? QStringLiteral("''") : variant->GetName()) + QLatin1Char('=') +
                   (variant->GetPackage() ? variant->GetPackage()->GetName() : QString());
    for (const oPackage3d* package3d : variant->GetPackages3d())
      text += QLatin1Char('/') + package3d->GetName();
    names << text;
  }
  return names.join(QLatin1Char(' '));
}

// The package libraries exported by the fake service: one 3D package of that URN made
// for a footprint of sixteen pads.
QByteArray ExportedPackage(const QString& urn)
{
  // Sixteen pads are enough for the 14 pins of 74*00, so a failing download case cannot be down to
  // the pads. They stand 1.27 apart, from x = 1.27 to 20.32.
  QByteArray smds;
  for (int i = 1; i <= 16; ++i)
    smds += QStringLiteral("<smd name=\"%1\" x=\"%2\" y=\"0\" dx=\"0.6\" dy=\"1.5\" layer=\"1\"/>\n")
                .arg(i)
                .arg(i * 1.27, 0, 'f', 2)
                .toUtf8();
  // The URN comes from the caller, so a test can serve a well-formed library that holds a
  // different package from the one asked for.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n<kelvo "
         "version=\"9.6.2\">\n<drawing>\n<layers>\n<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" "
         "visible=\"yes\" active=\"yes\"/>\n</layers>\n<library>\n<packages>\n<package name=\"WEB16\">\n" +
         smds + "</package>\n</packages>\n<packages3d>\n<package3d name=\"WEBBODY\" urn=\"" + urn.toUtf8() +
         "\" type=\"model\">\n<packageinstances>\n<packageinstance name=\"WEB16\"/>\n</packageinstances>\n"
         "</package3d>\n</packages3d>\n</library>\n</drawing>\n</kelvo>\n";
}

// Fits 74*00 alone, because the pin count and the device name are part of the text. The test with
// SIXTEEN spells out its own message.
const char* const PadError = "Footprint %1 doesn't have enough pads for\nall 14 pins of device 74*00";

QString Pads(const char* footprint)
{
  return QString::fromLatin1(PadError).arg(QLatin1String(footprint));
}

} // namespace CreateVariantTest

using namespace CreateVariantTest;

// Each row types one command into a new window and compares the variants, the current variant and
// the messages. A name that is taken is passed over: with A2 present, THREE gives A, A3 and A4. A
// footprint that fails still uses up its number, so MIX gives M and M3. The ending .fpt asks for
// the footprint alone, without its 3D package.
TEST(CreateVariant, ThePackageReferencesMakeTheirVariants)
{
  // The path goes into the command between quotes, together with the package name and the @.
  const QString source = SourceLibrary();
  const struct {
    const char* before;
    QString line;
    const char* variants;
    const char* current;
    QStringList messages;
  } rows[] = {
      // A package with one 3D package made for it alone gets that 3D package.
      {"", QStringLiteral("PACKAGE TSSOP14 t"), "T=TSSOP14/BODY", "T", {}},
      {"", QStringLiteral("PACKAGE TSSOP14.fpt t"), "T=TSSOP14", "T", {}},
      {"", QStringLiteral("PACKAGE THREE.p3d a"), "A=DIL14/THREE A2=SO14/THREE A3=QFN16/THREE", "A3", {}},
      {"PACKAGE DIL14 A2", QStringLiteral("PACKAGE THREE.p3d A"),
       "A2=DIL14 A=DIL14/THREE A3=SO14/THREE A4=QFN16/THREE", "A4", {}},
      // One footprint too small: the others still get their variants.
      {"", QStringLiteral("PACKAGE MIX.p3d M"), "M=DIL14/MIX M3=SO14/MIX", "M3", {Pads("SO8")}},
      {"", QStringLiteral("PACKAGE NONE.p3d N"), "''=", "", {}},
      {"", QStringLiteral("PACKAGE GONE.p3d N"), "''=", "", {"Can't find 3D package: GONE"}},
      {"", QStringLiteral("PACKAGE SO14.txt X"), "''=", "", {"Can't find package: SO14.TXT"}},
      {"", QStringLiteral("PACKAGE SO8 X"), "''=", "", {Pads("SO8")}},
      // A URN the library holds needs no download.
      {"", QStringLiteral("PACKAGE urn:velm.kelvo:package:13/1 U"), "U=TSSOP14/BODY", "U", {}},
      {"", QStringLiteral("PACKAGE DIL14@ N"), "''=", "", {"Missing name of library to copy from!"}},
      {"", QStringLiteral("PACKAGE '@rcl' N"), "''=", "", {"Missing name of package to copy!"}},
      {"", QStringLiteral("PACKAGE 'BIG16.fpt@%1' B").arg(source), "B=BIG16", "B", {}},
      {"", QStringLiteral("PACKAGE 'BIGBODY.p3d@%1' B").arg(source), "B=BIG16/BIGBODY", "B", {}},
      {"", QStringLiteral("PACKAGE 'urn:velm.kelvo:package:21/3@%1' B").arg(source), "B=BIG16/BIGBODY", "B", {}},
      {"", QStringLiteral("PACKAGE 'big16@%1' B").arg(source), "B=BIG16/BIGBODY", "B", {}},
      {"", QStringLiteral("PACKAGE 'TINY4.pac@%1' T").arg(source), "''=", "", {Pads("TINY4")}},
      {"", QStringLiteral("PACKAGE 'BIG16@nosuch' B"), "''=", "", {"Can't find library nosuch"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.before) + " / " + row.line.toStdString());
    // A new window for each row, so variants and messages of one row cannot show up in the next.
    tDeviceWindow w(QStringLiteral("74*00"), VariantsFixture());
    // Looks at the first character, so an empty string types nothing.
    if (*row.before)
      w.Type(QLatin1String(row.before));
    // Taken after the preparing command, so the undo below has to come back to the state with that
    // variant in it.
    const QString before = WrittenLibrary(w);
    const int steps = w.steps();
    w.Type(row.line);
    EXPECT_EQ(Variants(w), QLatin1String(row.variants));
    EXPECT_EQ(w.currentVariant(), QLatin1String(row.current));
    EXPECT_EQ(w.messages(), row.messages);
    // Rows that change nothing skip this part. Where the library did change, the whole command has
    // to be a single undo step, even when it made three variants.
    if (WrittenLibrary(w) != before) {
      ASSERT_EQ(w.steps(), steps + 1);
      w.undo().Undo(false);
      EXPECT_EQ(WrittenLibrary(w), before) << "one undo restores the library";
    }
  }
}

// Shows that the pads are measured against the pins of the device set being edited: SO14, which
// serves 74*00, is too small here.
TEST(CreateVariant, SixteenPinsDoNotFitFourteenPads)
{
  tDeviceWindow w(QStringLiteral("SIXTEEN"), VariantsFixture());
  const QString before = WrittenLibrary(w);
  w.Type(QStringLiteral("PACKAGE SO14 S"));
  EXPECT_EQ(w.messages(), QStringList{"Footprint SO14 doesn't have enough pads for\nall 16 pins of device SIXTEEN"});
  // Compares the saved text, so the refused command may not leave a half-made variant behind.
  EXPECT_EQ(WrittenLibrary(w), before);
  // The refused attempt left the variant without a package in place, and this command now takes it
  // over, so Q stands alone.
  w.Type(QStringLiteral("PACKAGE QFN16 Q"));
  EXPECT_EQ(Variants(w), QStringLiteral("Q=QFN16"));
}

TEST(CreateVariant, PackageLessVariantsAreReusedOnceAndTheRestRemoved)
{
  tDeviceWindow w(QStringLiteral("74*00"), VariantsFixture());
  // Together with the unnamed variant this makes three without a package: one to reuse and two to
  // remove.
  for (const char* name : {"X", "Y"}) {
    auto* extra = new oDevice;
    extra->SetName(QLatin1String(name));
    w.deviceSet()->Add(extra);
  }
  ASSERT_EQ(Variants(w), QStringLiteral("''= X= Y="));
  w.Type(QStringLiteral("PACKAGE SO14 N"));
  // A single variant is left: one of the three was renamed and given the package, and the others
  // went in the same step. The undo below therefore has to bring back all three, in their old
  // order.
  EXPECT_EQ(Variants(w), QStringLiteral("N=SO14"));
  EXPECT_EQ(w.messages(), QStringList());
  w.undo().Undo(false);
  EXPECT_EQ(Variants(w), QStringLiteral("''= X= Y="));
  // The unnamed one stays unnamed.
  w.Type(QStringLiteral("PACKAGE SO14"));
  // With no name typed, the new variant keeps the empty one, and X and Y are removed again.
  EXPECT_EQ(Variants(w), QStringLiteral("''=SO14"));
}

TEST(CreateVariant, ACopyBringsThePackageAndTheLayersOfTheOtherLibrary)
{
  tDeviceWindow w(QStringLiteral("74*00"), VariantsFixture());
  // Without this check, finding layer 51 at the end would not prove that the copy brought it.
  ASSERT_EQ(w.drawing()->FindLayer(51), nullptr);
  w.Type(QStringLiteral("PACKAGE 'BIG16.fpt@%1' B").arg(SourceLibrary()));
  // Has to come before the comparison below, which two null pointers would pass as well.
  ASSERT_NE(w.drawing()->GetLibrary()->FindPackage(QStringLiteral("BIG16")), nullptr);
  EXPECT_EQ(w.device(QStringLiteral("B"))->GetPackage(), w.drawing()->GetLibrary()->FindPackage(QStringLiteral("BIG16")))
      << "the variant uses the copy";
  EXPECT_NE(w.drawing()->FindLayer(51), nullptr);
}

TEST(CreateVariant, TwoLibrariesOfOneNameAreChosenBetween)
{
  tLibraryTableScope table;
  UseLibraryFile(true, SourceLibrary());
  UseLibraryFile(true, SourceLibrary("variantsource2"));
  // Cancelling comes first. Both rounds use the same library table but a window of their own.
  for (bool pick : {false, true}) {
    SCOPED_TRACE(pick);
    tDeviceWindow w(QStringLiteral("74*00"), VariantsFixture());
    cModalDriver driver;
    QString title;
    // Queued before the command is typed, because the dialog is modal: Type does not return until
    // something has closed it.
    driver.Queue([&](QWidget* dialog) {
      title = dialog->windowTitle();
      ClickButton(dialog, pick ? QStringLiteral("OK") : QStringLiteral("Cancel"));
    });
    // A bare library name, unlike the full paths used elsewhere, fits both files, and that is what
    // brings up the dialog.
    w.Type(QStringLiteral("PACKAGE BIG16.fpt@rcl B"));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(title, QStringLiteral("Select Library"));
    if (pick) {
      EXPECT_EQ(Variants(w), QStringLiteral("B=BIG16"));
      EXPECT_EQ(w.messages(), QStringList());
    } else {
      EXPECT_EQ(Variants(w), QStringLiteral("''="));
      // A cancelled choice is reported in the same words as a library that does not exist.
      EXPECT_EQ(w.messages(), QStringList{"Can't find library rcl"});
    }
  }
}

// The rows take the download through its outcomes: the right package, a library with another
// version of it, data that is no library, and a refusal by the server. Just the first may change
// the variants.
TEST(CreateVariant, AUrnTheLibraryLacksIsDownloaded)
{
  const QString urn = QStringLiteral("urn:velm.kelvo:package:31/2");
  const struct {
    const char* what;
    QByteArray body; // empty: the export fails
    const char* variants;
    QStringList messages;
  } rows[] = {
      {"served", ExportedPackage(urn), "W=WEB16/WEBBODY", {}},
      {"another URN", ExportedPackage(QStringLiteral("urn:velm.kelvo:package:31/1")), "''=",
       {"Can't find 3D package urn:velm.kelvo:package:31/2"}},
      {"no library", "this is no library", "''=", {}},
      {"refused", QByteArray(), "''=", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A new service for each row, so the request count below starts at zero.
    tLibraryServiceFake service;
    if (row.body.isEmpty())
      service.SetFailure(QStringLiteral("/content/packages/31/export"), 500);
    else
      service.SetExport(QStringLiteral("packages"), QStringLiteral("31"), row.body);
    tDeviceWindow w(QStringLiteral("74*00"), VariantsFixture());
    w.Type(QStringLiteral("PACKAGE %1 W").arg(urn));
    // One request in the failing rows too: a refusal is not tried again.
    EXPECT_EQ(service.CountRequests(QStringLiteral("/content/packages/31/export")), 1);
    EXPECT_EQ(Variants(w), QLatin1String(row.variants));
    // The two rows with error texts of their own are compared by the start of the message, so
    // their lists in the table stay empty. QByteArray makes == compare the characters and not the
    // pointers.
    if (QByteArray(row.what) == "no library") {
      ASSERT_EQ(w.messages().size(), 1);
      EXPECT_TRUE(w.messages().first().startsWith(QLatin1String("Error opening 3D package file. ")));
    } else if (QByteArray(row.what) == "refused") {
      // One message means that the failed download is not followed by a second one saying that the
      // 3D package can't be found.
      ASSERT_EQ(w.messages().size(), 1) << "the retrieval error alone";
      EXPECT_TRUE(w.messages().first().startsWith(QLatin1String("Error retrieving package '") + urn + "': "));
    } else {
      EXPECT_EQ(w.messages(), row.messages);
    }
    if (QByteArray(row.what) == "served")
      EXPECT_NE(w.drawing()->GetLibrary()->FindPackage3dByUrn(urn, true), nullptr);
  }
  // The one the library holds asks nothing.
  tLibraryServiceFake service;
  tDeviceWindow w(QStringLiteral("74*00"), VariantsFixture());
  w.Type(QStringLiteral("PACKAGE urn:velm.kelvo:package:13/1 U"));
  // The library is searched before the service is asked, so a URN it holds also works when the
  // service cannot be reached.
  EXPECT_EQ(service.Requests(), QStringList());
}

// Runs the operation directly instead of typing PACKAGE, because its return value and its error
// text are what is being checked.
TEST(CreateVariant, ACancelledDownloadIsNoSuccess)
{
  const QString urn = QStringLiteral("urn:velm.kelvo:package:31/2");
  tLibraryServiceFake service;
  // With the answer held back, the download cannot finish before the dialog is cancelled.
  service.HoldExports(true);
  tDeviceWindow w(QStringLiteral("74*00"), VariantsFixture());
  cModalDriver driver;
  QString shown;
  driver.Queue([&](QWidget* dialog) {
    shown = dialog->windowTitle();
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  cCreateVariant operation(w.drawing(), QStringLiteral("W"), urn, w.window.get());
  // The test opens and closes the undo step itself, as no typed command does it here.
  w.drawing()->BeginUndoStep(QStringLiteral("PACKAGE"));
  const bool done = operation.Execute();
  w.drawing()->EndUndoStep();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(shown, QStringLiteral("Loading..."));
  EXPECT_FALSE(done) << "nothing was made";
  // An empty error together with a false result tells the caller to stop without a message of its
  // own. Otherwise the user would see two for one cancelled download.
  EXPECT_EQ(operation.GetError(), QString()) << "the user was told already";
  ASSERT_EQ(w.messages().size(), 1);
  EXPECT_TRUE(w.messages().first().startsWith(QLatin1String("Error retrieving package '") + urn + "': "));
  // The variant without a package has to survive, so it may not be taken over or removed before
  // the download has succeeded.
  EXPECT_EQ(Variants(w), QStringLiteral("''="));
}

// The removal check of symbols, footprints and 3D packages: who uses them is listed and
// nothing goes; unused objects go after one question, in one undo step.
#include "editor/libraryremoval.h"
#include "library_window.h"
#include "message_answers.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace LibraryRemovalTest {

// Device sets U1 to Un, each with one device on the footprint, added outside the undo
// history.
void AddUsers(tLibraryWindow& lbr, const QString& footprint, int count)
{
  oLibrary* library = lbr.library();
  lbr.drawing()->BeginUndoStep(QString());
  oPackage* package = library->FindPackage(footprint);
  // FindPackage takes the bare name, here R0805, while the removal check is given file names such
  // as R0805.fpt.
  ASSERT_TRUE(package);
  // Numbering starts at 1, so a count of 15 makes U1 to U15 and a count of 0 adds nothing.
  for (int i = 1; i <= count; ++i) {
    auto* deviceSet = new oDeviceSet();
    deviceSet->SetName(QStringLiteral("U%1").arg(i));
    auto* device = new oDevice(deviceSet);
    device->AssignPackage(package);
    deviceSet->Add(device);
    library->Add(deviceSet);
  }
  lbr.drawing()->EndUndoStep();
  // Clearing the log here lets the later undoSteps() checks count from zero, so they see what the
  // removal did and not this set-up.
  lbr.window->GetDrawWindow()->GetUndoHandler().Clear(false);
}

// Takes the name with its extension, as the removal check does. The kind that the lookup hands
// back is not needed and is dropped.
bool Exists(oLibrary* library, const QString& name)
{
  QString kind;
  return library->FindAssetByFileName(name, kind) != nullptr;
}


TEST(LibraryRemoval, ObjectsInUseAreListedAndKept)
{
  struct tCase {
    const char* what;
    eRemovalKind kind;
    QStringList names;
    const char* kindWords;
    // The number of device sets AddUsers puts on R0805 before the check; with 0 that footprint
    // gains no user.
    int extraUsersOfR0805;
    QString message;
  };
  // Holds eleven names although the case has fifteen users: the message lists U1.dev to U11.dev
  // and counts the rest, 15 - 11 = 4.
  QStringList fifteen;
  for (int i = 1; i <= 11; ++i)
    fifteen << QStringLiteral("U%1.dev").arg(i);
  // One selected name is quoted in the message, several are replaced by the plural words. In the
  // symbols case X.sym has no user, yet it must stay too, because one used object stops the whole
  // removal.
  const tCase cases[] = {
    {"two device sets", eRemovalKind::Footprints, {"R0603.fpt"}, "packages", 0,
     "Footprint R0603.fpt is in use by the following parts and cannot be deleted:\n\nA.dev\nB.dev"},
    {"a device set and a 3D package", eRemovalKind::Footprints, {"SO8.fpt"}, "packages", 0,
     "Footprint SO8.fpt is in use by the following parts and cannot be deleted:\n\nB.dev\nP.p3d"},
    {"only a 3D package", eRemovalKind::Footprints, {"QFN.fpt"}, "packages", 0,
     "Footprint QFN.fpt is in use by the following parts and cannot be deleted:\n\nP.p3d"},
    {"fifteen device sets", eRemovalKind::Footprints, {"R0805.fpt"}, "packages", 15,
     "Footprint R0805.fpt is in use by the following parts and cannot be deleted:\n\n" + fifteen.join('\n') +
       "\n\nand 4 other devices"},
    {"two symbols, one in use", eRemovalKind::Symbols, {"X.sym", "A1.sym"}, "symbols", 0,
     "The selected symbols are in use by the following parts and cannot be deleted:\n\nA.dev"},
    // A URN has no extension to follow the name.
    {"a 3D package by its URN", eRemovalKind::Packages3d, {"urn:velm.kelvo:package:800/1"}, "packages 3D", 0,
     "3D Package P is in use by the following parts and cannot be deleted:\n\nB.dev"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh library for each case keeps the device sets added for R0805 out of the next one.
    tLibraryWindow lbr;
    AddUsers(lbr, QStringLiteral("R0805"), c.extraUsersOfR0805);
    cMessageAnswers answers;
    EXPECT_FALSE(CheckAndRemoveLibraryObjects(c.kind, lbr.window.get(), c.names, QString::fromLatin1(c.kindWords)));
    // Must be an ASSERT, since first() below may not be called on an empty list.
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(answers.Messages().first().text, c.message);
    // The error flag tells this refusal from the removal question, which carries the warning flag.
    EXPECT_NE(answers.Messages().first().flags & mkError, 0);
    // Exists looks up file names, so the URN is left out here; its package P is looked up by name
    // below, in every case.
    for (const QString& name : c.names)
      if (!name.startsWith(QLatin1String("urn:")))
        EXPECT_TRUE(Exists(lbr.library(), name)) << name.toStdString();
    EXPECT_TRUE(lbr.library()->FindPackage3d(QStringLiteral("P")));
    EXPECT_EQ(lbr.undoSteps(), 0);
  }
}

TEST(LibraryRemoval, UnusedObjectsGoAfterTheQuestion)
{
  struct tCase {
    const char* what;
    eRemovalKind kind;
    QStringList names;
    // The button given to the question. The case with unknown names alone also has Yes, so its
    // false result cannot come from a refusal.
    int answer;
    const char* question;  // empty: none is asked
    bool removed;
  };
  // Unknown names are dropped before the question is worded: NOPE.sym with X.sym asks about X.sym
  // by name, as if it had been selected alone.
  const tCase cases[] = {
    {"a symbol, No", eRemovalKind::Symbols, {"X.sym"}, mbNo, "Remove Symbol X.sym?", false},
    {"a symbol, Yes", eRemovalKind::Symbols, {"X.sym"}, mbYes, "Remove Symbol X.sym?", true},
    {"two unused footprints", eRemovalKind::Footprints, {"C08055.fpt", "R0805.fpt"}, mbYes,
     "Remove all the selected packages?", true},
    {"unknown names only", eRemovalKind::Symbols, {"NOPE.sym", "GONE.sym"}, mbYes, "", false},
    {"unknown names skipped", eRemovalKind::Symbols, {"NOPE.sym", "X.sym"}, mbYes, "Remove Symbol X.sym?", true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLibraryWindow lbr;
    cMessageAnswers answers;
    // The answer has to be in place before the call, which asks and acts on the reply before it
    // returns.
    answers.Answer(c.answer);
    const QString words = c.kind == eRemovalKind::Symbols ? QStringLiteral("symbols") : QStringLiteral("packages");
    const bool removed = CheckAndRemoveLibraryObjects(c.kind, lbr.window.get(), c.names, words);
    EXPECT_EQ(removed, c.removed);
    // An empty question means that no message may appear at all; the checks on its text and flags
    // would have nothing to look at.
    if (!*c.question) {
      EXPECT_TRUE(answers.Messages().isEmpty());
      continue;
    }
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(answers.Messages().first().text, QString::fromLatin1(c.question));
    EXPECT_NE(answers.Messages().first().flags & mkWarning, 0);
    // Names the library never had prove nothing either way. The others must be gone after Yes and
    // still there after No.
    for (const QString& name : c.names)
      if (!name.startsWith(QLatin1String("NOPE")) && !name.startsWith(QLatin1String("GONE")))
        EXPECT_EQ(Exists(lbr.library(), name), !c.removed) << name.toStdString();
    // A removal cannot be undone: the log is cleared with it.
    EXPECT_EQ(lbr.undoSteps(), 0);
    EXPECT_FALSE(lbr.window->GetDrawWindow()->GetUndoHandler().CanUndo());
  }
}

} // namespace LibraryRemovalTest

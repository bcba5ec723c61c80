/*
 * Exercises the document manager through its public calls: looking up and registering types,
 * counting handles, opening by path and flags, and linking a board with a schematic. The manager
 * is a single shared instance, so tests that check totals take the count first and compare with
 * that. MakeDocument wraps a drawing that sets a flag on deletion, which shows the exact release
 * that closes a document. The file tests run on a fixture with a temporary folder, simplified
 * readers for the two root elements and a collector for messages. The link tests start from a
 * schematic and a board document made together and follow their drawings as a link's project
 * adopts them and gives them back.
 */
#include "Document/Document.h"
#include "Document/DocumentLink.h"
#include "Document/DocumentManager.h"
#include "checks/o_projec.h"
#include "editor/windowfiles.h"
#include "filelocation.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/parsexml.h"
#include "scoped_setting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using Document::cDocument;
using Document::cDocumentLink;
using Document::cDocumentType;
using Document::cDocumentTypePtr;

namespace DocumentManagerTest {

// Returns the one shared instance, so a type or document that a test leaves behind is still there
// for the next test.
cDocumentManager& Manager()
{
  return cDocumentManager::Instance();
}

// A drawing that says when it is deleted.
class tDrawing : public oDrawing
{
public:
  // Inside the body the parameter hides the member, but both refer to the caller's variable, so
  // the reset reaches it either way.
  explicit tDrawing(bool& deleted) : deleted(deleted) { deleted = false; }
  // The destructor writes through the reference, so the caller's flag has to outlive the drawing.
  ~tDrawing() override { deleted = true; }
  bool& deleted;
};

// Hands the new drawing over with its document: the caller gets one counted handle, and releasing
// the last handle deletes the drawing and sets the flag.
ManagedRef MakeDocument(const char* type, bool& deleted)
{
  return Manager().CreateDocument(new tDrawing(deleted), Manager().FindTypeById(type));
}

// The board and schematic elements of the files below make an empty root each.
class tScopedRootReaders
{
public:
  // Registering returns the reader that was in place before, which is kept so that the destructor
  // can restore it.
  tScopedRootReaders()
  {
    board = RegisterDrawingElementReader(QStringLiteral("board"),
                                         [](cXmlReadContext& reader, oDrawing* drawing, const cFileLocation&) {
                                           drawing->InstallRootObject(new oBoard);
                                           // The element's content is passed over, so whatever it
                                           // holds has no effect on the empty root installed
                                           // above.
                                           reader.SkipXmlElement();
                                         });
    schematic = RegisterDrawingElementReader(QStringLiteral("schematic"),
                                             [](cXmlReadContext& reader, oDrawing* drawing, const cFileLocation&) {
                                               drawing->InstallRootObject(new oSchematic);
                                               reader.SkipXmlElement();
                                             });
  }
  ~tScopedRootReaders()
  {
    // The readers are registered for the whole program; without this step, later tests would load
    // empty roots as well.
    RegisterDrawingElementReader(QStringLiteral("board"), board);
    RegisterDrawingElementReader(QStringLiteral("schematic"), schematic);
  }

private:
  cDrawingElementReader board;
  cDrawingElementReader schematic;
};

// One drawing with a board and no schematic. The same bytes are also stored under a schematic
// extension to provoke a mismatch.
const char* const BoardFile = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                              "<kelvo version=\"9.6.2\">\n<drawing>\n<board>\n</board>\n</drawing>\n</kelvo>\n";

// Google Test builds a new fixture for each test, so each one starts with an empty folder and no
// collected messages. Members are destroyed in reverse order, so the folder goes last.
class DocumentManagerFiles : public ::testing::Test
{
protected:
  // Writes the bytes to a file in the temporary folder, replacing one of the same name, and
  // returns its full path. The QFile is closed on return, so the content is on disk before a test
  // opens the path.
  QString Put(const QString& name, const QByteArray& bytes)
  {
    const QString path = folder.filePath(name);
    QFile file(path);
    // An ASSERT macro returns without a value and so would not compile in a function that returns
    // a string.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  static std::string Std(const QString& path) { return path.toStdString(); }

  QTemporaryDir folder;
  tScopedRootReaders readers;
  cScopedSetting recentBoards{"Recent.Brd.1", nullptr};
  cScopedSetting recentDesigns{"Recent.Dsn.1", nullptr};
  cMessageAnswers answers;
};

} // namespace DocumentManagerTest

using namespace DocumentManagerTest;

TEST(DocumentTypes, BuiltInTypesInRegistrationOrder)
{
  struct Case {
    const char* id;
    const char* name;
    const char* extension;
    const char* description;
  } cases[] = {{"board", "Board", "brd", "Printed circuit board design."},
               {"schematic", "Schematic", "sch", "circuit schematic design."},
               {"library", "Library", "lbr", "Components library."}};
  // More types may be registered than the three built-in ones; just the first three positions are
  // fixed. The assertion stops the test before those indexes are used.
  ASSERT_GE(Manager().GetTypeCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const cDocumentTypePtr type = Manager().GetTypeAt(i);
    EXPECT_EQ(type->GetId(), cases[i].id);
    EXPECT_EQ(type->GetName(), cases[i].name);
    EXPECT_EQ(type->GetExtension(), cases[i].extension);
    EXPECT_EQ(type->GetDescription(), cases[i].description);
    // Compares the pointers, so the lookup has to give the same type object as the index does, not
    // an equal one.
    EXPECT_EQ(Manager().FindTypeById(cases[i].id), type);
  }
  // Valid indexes run from 0 to the count minus 1, so the count itself is the first one that
  // throws.
  EXPECT_THROW(Manager().GetTypeAt(Manager().GetTypeCount()), std::out_of_range);
  EXPECT_THROW(Manager().GetTypeAt(-1), std::out_of_range);
}

TEST(DocumentTypes, FindingByExtensionIgnoresCaseButIdsDoNot)
{
  struct Case {
    const char* extension;
    const char* id;  // null: no type
  } cases[] = {{"brd", "board"}, {"BRD", "board"}, {"Sch", "schematic"}, {"lbR", "library"},
               {"txt", nullptr}, {"", nullptr},     {".brd", nullptr},   {"brd ", nullptr}};
  // The lookup wants the bare extension. A leading dot or a trailing blank is not trimmed, so
  // ".brd" and "brd " find nothing, and neither does an empty string.
  for (const Case& c : cases) {
    const cDocumentTypePtr type = Manager().FindTypeByExtension(c.extension);
    if (c.id) {
      ASSERT_TRUE(type) << c.extension;
      EXPECT_EQ(type->GetId(), c.id) << c.extension;
    }
    else
      EXPECT_FALSE(type) << c.extension;
  }
  // Ids are compared exactly, and an extension does not stand in for an id.
  EXPECT_FALSE(Manager().FindTypeById("Board"));
  EXPECT_FALSE(Manager().FindTypeById("brd"));

  const cDocumentType type("x", "X", "ÄbC", "", QIcon());
  // The literal is split because a hex escape takes in all hex digits that follow it, and b and c
  // are hex digits. The two bytes of the umlaut stay as they are while "bC" becomes "bc".
  EXPECT_EQ(type.GetExtension(), "\xC3\x84" "bc") << "only ASCII letters are lowered, byte by byte";
  EXPECT_TRUE(type.HasExtension("\xC3\x84" "BC"));
}

TEST(DocumentTypes, RegisteringKeepsTheFirstOfAnIdAndOpensByItsExtension)
{
  const int count = Manager().GetTypeCount();
  int made = 0;
  // The extension is given in capitals but found for "a.nte" below, since letter case does not
  // count in that lookup.
  auto type = std::make_shared<const cDocumentType>("note", "Note", "NTE", "Notes.", QIcon());
  // The factory shares the type by value but counts in a local variable by reference, so it must
  // not be called after this test; unregistering the type at the end sees to that.
  Manager().RegisterType(type, [&made, type]() {
    ++made;
    return std::make_unique<cDocument>(new oDrawing, type);
  });
  auto rival = std::make_shared<const cDocumentType>("note", "Rival", "rvl", "", QIcon());
  // This factory returns null, so if the rival had replaced the first type, opening the file below
  // would give no document.
  Manager().RegisterType(rival, [type]() -> std::unique_ptr<cDocument> { return nullptr; });
  EXPECT_EQ(Manager().GetTypeCount(), count + 1);
  EXPECT_EQ(Manager().FindTypeById("note"), type);
  EXPECT_FALSE(Manager().FindTypeByExtension("rvl"));

  // The first factory stayed: a missing file of the type is created by it.
  QTemporaryDir folder;
  const std::string path = folder.filePath(QStringLiteral("a.nte")).toStdString();
  {
    // No file exists at the path. In editor mode the manager then creates a document, named after
    // the file without its extension. The inner block closes it before its type is unregistered.
    ManagedRef document = Manager().OpenDocumentByPath(path, odEditorMode);
    ASSERT_TRUE(document);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(document->GetType(), type);
    EXPECT_EQ(document->GetFileName(), path);
    EXPECT_EQ(document->GetDrawing()->GetName(), QStringLiteral("a"));
  }

  Manager().UnregisterType(rival);  // same id: the registered one goes
  EXPECT_EQ(Manager().GetTypeCount(), count);
  EXPECT_FALSE(Manager().FindTypeById("note"));
  // The same path and flags that worked above now fail, because no registered type has the
  // extension any more.
  EXPECT_FALSE(Manager().OpenDocumentByPath(path, odEditorMode));
  EXPECT_FALSE(Manager().CreateNewDocument(type)) << "no factory any more";
  // Still 1: neither of the two refused calls reached the factory.
  EXPECT_EQ(made, 1);
}

TEST(DocumentHandles, UseCountClosesAtTheLastRelease)
{
  const int documents = Manager().GetDocumentCount();
  bool deleted = false;
  ManagedRef first = MakeDocument("board", deleted);
  ASSERT_TRUE(first);
  const QUuid id = first->GetId();
  EXPECT_EQ(Manager().GetUseCount(id), 1);
  {
    // The count goes 1, 2 with this copy, 3 with the assignment to third, stays 3 through the
    // self-assignment and the move, drops to 2 with the reset and returns to 3 with Assign.
    ManagedRef second = first;
    EXPECT_EQ(Manager().GetUseCount(id), 2);
    ManagedRef third;
    third = second;
    EXPECT_EQ(Manager().GetUseCount(id), 3);
    third = third;
    EXPECT_EQ(Manager().GetUseCount(id), 3) << "self-assignment";
    ManagedRef moved(std::move(third));
    EXPECT_FALSE(third);
    EXPECT_EQ(Manager().GetUseCount(id), 3) << "a move passes the count on";
    moved.Reset();
    EXPECT_FALSE(moved);
    EXPECT_EQ(Manager().GetUseCount(id), 2);
    ManagedRef assigned;
    // Assign takes the plain pointer and adds a count of its own, just as copying a handle does.
    assigned.Assign(first.Get());
    EXPECT_EQ(Manager().GetUseCount(id), 3);
  }
  // The end of the block released second and assigned, 3 down to 1. The handles third and moved
  // were empty by then and had nothing to give back.
  EXPECT_EQ(Manager().GetUseCount(id), 1);
  EXPECT_FALSE(Manager().IsUnused(id));
  EXPECT_FALSE(deleted);
  // The temporary handle holds a count of its own until the end of the statement, which is why the
  // count is read again on the next line.
  EXPECT_EQ(Manager().GetDocument(id).Get(), first.Get());
  EXPECT_EQ(Manager().GetUseCount(id), 1) << "the handle of GetDocument is gone again";

  // Assigning an empty handle releases the document held before. That was the last count, so the
  // drawing is deleted and the id finds nothing from here on.
  first = ManagedRef();
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(Manager().GetDocument(id));
  EXPECT_EQ(Manager().GetDocumentCount(), documents);
}

TEST(DocumentHandles, AssertionsForUnknownDocumentsAndUncountedReleases)
{
  cMessageAnswers answers;
  const QUuid stranger = QUuid::createUuid();
  // An unknown id counts as unused with 0 uses, but each of the two queries raises a message,
  // hence 2 below.
  EXPECT_TRUE(Manager().IsUnused(stranger));
  EXPECT_EQ(Manager().GetUseCount(stranger), 0);
  ASSERT_EQ(answers.Messages().size(), 2);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("Document/DocumentManager.cpp")));

  bool deleted = false;
  ManagedRef document = MakeDocument("library", deleted);
  answers.Clear();
  // Releasing straight at the registry takes the handle's count away, 1 to 0, but does not close
  // the document; closing belongs to the handle.
  EXPECT_EQ(Manager().GetRegistry().Release(document.Get()), 0);
  EXPECT_TRUE(answers.Messages().isEmpty());
  EXPECT_EQ(Manager().GetRegistry().Release(document.Get()), -1) << "no count left to release";
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("Document/ManagedRef.cpp")));
  // The handle still releases once in its destructor, so the count taken from it above is given
  // back first.
  Manager().GetRegistry().Acquire(document.Get());
  EXPECT_FALSE(deleted);

  answers.Clear();
  // A document without a drawing raises one message on construction but still answers: it has no
  // linked documents and an empty file name.
  const cDocument orphan(nullptr, Manager().FindTypeById("board"));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("Document/Document.cpp")));
  EXPECT_TRUE(orphan.GetLinkedDocuments().empty());
  EXPECT_EQ(orphan.GetFileName(), "");
}

TEST(DocumentHandles, NewDocumentsOfTheBuiltInTypes)
{
  struct Case {
    const char* type;
    bool board, schematic, library;
  } cases[] = {{"board", true, false, false}, {"schematic", false, true, false}, {"library", false, false, true}};
  const int documents = Manager().GetDocumentCount();
  for (const Case& c : cases) {
    // The handle lives for one turn of the loop, so each document is closed before the next is
    // made and the count never exceeds the starting value by more than one.
    ManagedRef document = Manager().CreateNewDocument(Manager().FindTypeById(c.type));
    ASSERT_TRUE(document) << c.type;
    EXPECT_EQ(document->GetType()->GetId(), c.type);
    const oDrawing* drawing = document->GetDrawing();
    EXPECT_TRUE(drawing->GetName().isEmpty()) << c.type;
    EXPECT_TRUE(drawing->IsFileNameUnconfirmed()) << c.type;
    EXPECT_EQ(drawing->GetBoard() != nullptr, c.board) << c.type;
    EXPECT_EQ(drawing->GetSchematic() != nullptr, c.schematic) << c.type;
    EXPECT_EQ(drawing->GetLibrary() != nullptr, c.library) << c.type;
    EXPECT_EQ(Manager().GetDocumentCount(), documents + 1);
  }
  EXPECT_EQ(Manager().GetDocumentCount(), documents);
  // A null type gives an empty handle.
  EXPECT_FALSE(Manager().CreateNewDocument(nullptr));
}

TEST_F(DocumentManagerFiles, OpeningByFlags)
{
  const QString existing = Put(QStringLiteral("main.brd"), BoardFile);
  const QString missing = folder.filePath(QStringLiteral("new.brd"));
  // The rows show how the flags combine. Asking for a new document counts only together with
  // editor mode and then leaves an existing file unread. A missing file gets a document in editor
  // mode, otherwise only if creation is asked for. An extension without a type is refused whatever
  // the flags, and a file called just "brd" has no extension.
  struct Case {
    const char* what;
    QString path;
    int flags;
    bool opened;
    bool read;        // the file's content was loaded
    bool unconfirmed; // the drawing's file name still to be confirmed
    bool recent;
  } cases[] = {
    {"editor mode loads", existing, odEditorMode, true, true, false, true},
    {"editor mode, new document over a file", existing, odEditorMode | odNewDocument, true, false, true, false},
    {"editor mode, missing file", missing, odEditorMode, true, false, false, false},
    {"editor mode, new document for a missing file", missing, odEditorMode | odNewDocument, true, false, true, false},
    {"plain mode loads", existing, 0, true, true, false, false},
    {"plain mode, recent list asked for", existing, odAddToRecentFiles, true, true, false, true},
    {"plain mode, missing", missing, 0, false, false, false, false},
    {"plain mode, missing created", missing, odCreateMissing, true, false, true, false},
    {"0x200 alone asks for nothing", existing, odNewDocument, true, true, false, false},
    {"no type for the extension", folder.filePath(QStringLiteral("x.txt")), odEditorMode | odCreateMissing, false,
     false, false, false},
    {"no extension", folder.filePath(QStringLiteral("brd")), odEditorMode, false, false, false, false},
  };
  const int documents = Manager().GetDocumentCount();
  for (const Case& c : cases) {
    // Empties the first entry, so that a path added by an earlier row is not taken for one added
    // by this row.
    KelvoRc.Set(QStringLiteral("Recent.Brd.1"), QString());
    ManagedRef document = Manager().OpenDocumentByPath(Std(c.path), c.flags);
    ASSERT_EQ(bool(document), c.opened) << c.what;
    // Reading with value(0) gives an empty string when the list is empty, so rows that expect no
    // entry need no check of their own.
    EXPECT_EQ(ReadRecentFiles(QStringLiteral(".brd")).value(0) == c.path, c.recent) << c.what;
    if (!document)
      continue;
    oDrawing* drawing = document->GetDrawing();
    EXPECT_EQ(document->GetType()->GetId(), "board") << c.what;
    EXPECT_EQ(document->GetFileName(), Std(c.path)) << c.what;
    EXPECT_EQ(drawing->IsFileNameUnconfirmed(), c.unconfirmed) << c.what;
    EXPECT_TRUE(drawing->GetBoard()) << c.what;
    // Where nothing was read, the drawing is named after the file, so "new.brd" gives "new".
    if (!c.read) {
      EXPECT_EQ(drawing->GetName(), QFileInfo(c.path).completeBaseName()) << c.what;
    }
  }
  EXPECT_EQ(Manager().GetDocumentCount(), documents) << "every document closed with its handle";
  // Refusing a path is quiet as well: the rows that give no document raise no message.
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('\n').toStdString();
}

TEST_F(DocumentManagerFiles, AFileThatFailsToLoadGivesNothing)
{
  const QString empty = Put(QStringLiteral("empty.brd"), QByteArray());
  // The content is a well-formed board, but the extension asks for a schematic; the file has to
  // contain what its extension promises.
  const QString wrong = Put(QStringLiteral("wrong.sch"), BoardFile);
  const int documents = Manager().GetDocumentCount();
  for (const QString& path : {empty, wrong}) {
    // The recent list is asked for explicitly, so a missing entry below comes from the failed load
    // and not from the flags.
    EXPECT_FALSE(Manager().OpenDocumentByPath(Std(path), odEditorMode | odAddToRecentFiles)) << Std(path);
    EXPECT_TRUE(ReadRecentFiles(QStringLiteral(".brd")).isEmpty());
    // The fixture does not reset the schematic list, so it may hold entries from elsewhere; what
    // counts is that this path is not the first of them.
    EXPECT_TRUE(ReadRecentFiles(QStringLiteral(".sch")).isEmpty() ||
                ReadRecentFiles(QStringLiteral(".sch")).value(0) != path);
  }
  EXPECT_EQ(Manager().GetDocumentCount(), documents);
}

TEST_F(DocumentManagerFiles, OpeningAnOpenFileGivesTheSameDocument)
{
  const QString path = Put(QStringLiteral("twice.brd"), BoardFile);
  const int documents = Manager().GetDocumentCount();
  ManagedRef first = Manager().OpenDocumentByPath(Std(path), odEditorMode);
  ASSERT_TRUE(first);
  const QUuid id = first->GetId();
  // Other spellings of the same file find it too.
  const QString spellings[] = {path, QDir(folder.path()).filePath(QStringLiteral("./twice.brd")),
                               folder.path() + QStringLiteral("/sub/../twice.brd")};
  // The last spelling leads through this folder and back, so the folder has to exist for the path
  // to resolve.
  QDir(folder.path()).mkdir(QStringLiteral("sub"));
  std::vector<ManagedRef> again;
  for (const QString& spelling : spellings) {
    // No flags are needed to get a document that is already open.
    again.push_back(Manager().OpenDocumentByPath(Std(spelling), 0));
    ASSERT_TRUE(again.back()) << Std(spelling);
    EXPECT_EQ(again.back().Get(), first.Get()) << Std(spelling);
  }
  // One count from first and three from the vector. Moving or copying handles while the vector
  // grows changes nothing in the total.
  EXPECT_EQ(Manager().GetUseCount(id), 4);
  EXPECT_EQ(Manager().GetDocumentCount(), documents + 1);

  // A new document under the path is asked for explicitly and stands beside it.
  ManagedRef fresh = Manager().OpenDocumentByPath(Std(path), odEditorMode | odNewDocument);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh.Get(), first.Get());
  EXPECT_EQ(Manager().GetUseCount(id), 4);

  // Another file is another document.
  const QString other = Put(QStringLiteral("other.brd"), BoardFile);
  // The content equals that of the first file, so it is the path that tells documents apart.
  ManagedRef third = Manager().OpenDocumentByPath(Std(other), odEditorMode);
  ASSERT_TRUE(third);
  EXPECT_NE(third.Get(), first.Get());

  again.clear();
  EXPECT_EQ(Manager().GetUseCount(id), 1);
  first.Reset();
  EXPECT_FALSE(Manager().GetDocument(id));
}

namespace DocumentManagerTest {

// The flags are declared before the handles: they exist when the drawings first write to them, and
// they are still there when the handles, destroyed first, delete the drawings.
struct tPair
{
  bool schematicDeleted = false;
  bool boardDeleted = false;
  ManagedRef schematic = MakeDocument("schematic", schematicDeleted);
  ManagedRef board = MakeDocument("board", boardDeleted);
  // Empty roots: an empty board and an empty schematic are consistent.
  tPair()
  {
    // The two names differ on purpose, since linking does not ask for equal names.
    schematic->GetDrawing()->InitNewDrawing(QStringLiteral("s"), emSchematic);
    board->GetDrawing()->InitNewDrawing(QStringLiteral("b"), emBoard);
  }
};

} // namespace DocumentManagerTest

TEST(DocumentLinks, LinkingAdoptsBothDrawingsAsAPair)
{
  tPair pair;
  const int links = Manager().GetLinkCount();
  bool libraryDeleted = false;
  ManagedRef library = MakeDocument("library", libraryDeleted);
  const std::shared_ptr<cDocumentLink> link = Manager().LinkDocuments({library, pair.board, pair.schematic});
  ASSERT_TRUE(link);
  EXPECT_EQ(Manager().GetLinkCount(), links + 1);
  // A new link goes to the end of the list, so its index is the count from before.
  EXPECT_EQ(Manager().GetLinkAt(links), link);
  EXPECT_THROW(Manager().GetLinkAt(links + 1), std::out_of_range);
  // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
  // between the braces.
  EXPECT_EQ(link->GetDocumentIds(), (QSet<QUuid>{pair.schematic->GetId(), pair.board->GetId()}));
  EXPECT_FALSE(link->Contains(library->GetId())) << "a library is passed over";
  EXPECT_TRUE(link->IsActive()) << "any names make a pair";

  oDrawing* schematic = pair.schematic->GetDrawing();
  oDrawing* board = pair.board->GetDrawing();
  // The link's project becomes the parent of both drawings, and through it each one finds the
  // other.
  EXPECT_EQ(schematic->Parent(), link->GetProject());
  EXPECT_EQ(board->Parent(), link->GetProject());
  EXPECT_EQ(link->GetProject()->GetPartnerDrawing(schematic), board);
  EXPECT_EQ(link->GetProject()->GetPartnerDrawing(board), schematic);

  EXPECT_EQ(Manager().FindLink(pair.board), link);
  EXPECT_TRUE(Manager().IsLinked(pair.schematic->GetId()));
  EXPECT_FALSE(Manager().IsLinked(library));
  ASSERT_EQ(pair.board->GetLinkedDocuments().size(), 1u);
  EXPECT_EQ(pair.board->GetLinkedDocuments()[0].Get(), pair.schematic.Get());
  EXPECT_EQ(pair.schematic->GetLinkedDocuments()[0].Get(), pair.board.Get());
  EXPECT_EQ(Manager().GetUseCount(pair.board->GetId()), 1) << "the link keeps no handle";

  // Already linked: nothing changes.
  tPair second;
  // One document with a link is enough to refuse the whole list, and the existing link stays as it
  // was.
  EXPECT_FALSE(Manager().LinkDocuments({second.schematic, pair.board}));
  EXPECT_EQ(Manager().FindLink(pair.board), link);
  EXPECT_EQ(Manager().GetLinkCount(), links + 1);

  // Unlinking works once; the repeat finds the link gone from the manager. The link object itself
  // lives on through the pointer held here, but without a project.
  EXPECT_TRUE(Manager().UnlinkDocuments(link));
  EXPECT_FALSE(Manager().UnlinkDocuments(link));
  EXPECT_FALSE(link->HasProject());
  EXPECT_FALSE(link->IsActive());
  // The drawings outlive the project that owned them: they are detached from it, and the documents
  // still hold them.
  EXPECT_EQ(schematic->Parent(), nullptr);
  EXPECT_EQ(board->Parent(), nullptr);
  EXPECT_FALSE(Manager().FindLink(pair.schematic->GetId()));
  EXPECT_FALSE(Manager().FindLink(pair.board->GetId()));
  EXPECT_TRUE(pair.board->GetLinkedDocuments().empty());
  EXPECT_EQ(Manager().GetLinkCount(), links);
}

TEST(DocumentLinks, ListsThatMakeNoLink)
{
  tPair pair, other;
  cMessageAnswers answers;
  const int links = Manager().GetLinkCount();
  struct Case {
    const char* what;
    // The lists hold handles of their own, so the documents stay open for the whole table.
    std::vector<ManagedRef> documents;
    int assertions;  // raised by CreateDocumentLink; LinkDocuments refuses some lists itself
  } cases[] = {
    {"a board alone", {pair.board}, 1},
    {"two schematics and a board", {pair.schematic, other.schematic, pair.board}, 1},
    {"two boards", {pair.board, other.board, pair.schematic}, 1},
    {"an empty handle", {pair.schematic, ManagedRef(), pair.board}, 0},
    {"nothing", {}, 1},
  };
  for (const Case& c : cases) {
    answers.Clear();
    EXPECT_FALSE(Manager().LinkDocuments(c.documents)) << c.what;
    EXPECT_EQ(answers.Messages().size(), c.assertions) << c.what;
    EXPECT_EQ(Manager().GetLinkCount(), links) << c.what;
    // A refused list leaves nothing half done: no drawing has been adopted, even where the list
    // contained a usable pair.
    EXPECT_EQ(pair.board->GetDrawing()->Parent(), nullptr) << c.what;
    EXPECT_EQ(pair.schematic->GetDrawing()->Parent(), nullptr) << c.what;
  }

  // Straight to the link maker: an empty handle is reported and passed over.
  answers.Clear();
  std::shared_ptr<cDocumentLink> link = Document::CreateDocumentLink({pair.schematic, ManagedRef(), pair.board});
  ASSERT_TRUE(link);
  EXPECT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.contains(QStringLiteral("Document/DocumentLink.cpp")));

  // A drawing that has an owner already is not taken over.
  answers.Clear();
  // The board belongs to the project of the link above, so no second link is made, and the
  // schematic offered with it stays without a parent.
  EXPECT_FALSE(Document::CreateDocumentLink({other.schematic, pair.board}));
  EXPECT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(pair.board->GetDrawing()->Parent(), link->GetProject());
  EXPECT_EQ(other.schematic->GetDrawing()->Parent(), nullptr);
  // Dropping the link ends its project, which must detach the drawings and not delete them, since
  // the documents still own them.
  link.reset();
  EXPECT_EQ(pair.board->GetDrawing()->Parent(), nullptr) << "the link's project gave its drawings back";
}

TEST(DocumentLinks, LinkedDocumentsCloseTogetherWhenNeitherIsHeld)
{
  struct Case {
    const char* what;
    bool boardFirst;
    bool extraBoardHandle;
  } cases[] = {{"board released first", true, false},
               {"schematic released first", false, false},
               {"board held twice", true, true}};
  for (const Case& c : cases) {
    const int links = Manager().GetLinkCount();
    const int documents = Manager().GetDocumentCount();
    auto pair = std::make_unique<tPair>();
    const QUuid boardId = pair->board->GetId();
    const QUuid schematicId = pair->schematic->GetId();
    const std::shared_ptr<cDocumentLink> link = Manager().LinkDocuments({pair->schematic, pair->board});
    ASSERT_TRUE(link) << c.what;
    // With the extra handle the board has a count of 2, so resetting the pair's own handle leaves
    // it in use.
    ManagedRef extra = c.extraBoardHandle ? pair->board : ManagedRef();
    ManagedRef& first = c.boardFirst ? pair->board : pair->schematic;
    ManagedRef& second = c.boardFirst ? pair->schematic : pair->board;

    first.Reset();
    EXPECT_FALSE(pair->boardDeleted) << c.what;
    EXPECT_FALSE(pair->schematicDeleted) << c.what;
    // Unused means that the count is 0, not that the document is closed. The board goes from 1 to
    // 0 in the first row, but from 2 to 1 when it is held twice.
    EXPECT_EQ(Manager().IsUnused(c.boardFirst ? boardId : schematicId), !(c.boardFirst && c.extraBoardHandle))
      << c.what;
    // The temporary handle takes the count from 0 to 1 and back, and this release must not close
    // the document while its partner is held.
    EXPECT_TRUE(Manager().GetDocument(c.boardFirst ? boardId : schematicId)) << c.what << ": kept by its partner";

    second.Reset();
    // Both documents close with the last count on either of them. With the extra handle the
    // schematic is at 0 but stays open for the sake of the board.
    EXPECT_EQ(pair->boardDeleted, !c.extraBoardHandle) << c.what;
    EXPECT_EQ(pair->schematicDeleted, !c.extraBoardHandle) << c.what;
    extra.Reset();
    EXPECT_TRUE(pair->boardDeleted) << c.what;
    EXPECT_TRUE(pair->schematicDeleted) << c.what;

    // Nothing is left that reaches the deleted drawings.
    EXPECT_EQ(Manager().GetLinkCount(), links) << c.what;
    // The test still holds the link, so closing the documents has to empty it: no project and no
    // ids remain.
    EXPECT_FALSE(link->HasProject()) << c.what;
    EXPECT_TRUE(link->GetDocumentIds().isEmpty()) << c.what;
    EXPECT_FALSE(Manager().FindLink(boardId)) << c.what;
    EXPECT_EQ(Manager().GetDocumentCount(), documents) << c.what;
  }
}

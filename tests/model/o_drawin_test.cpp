/*
 * Tests the drawing object and its layers, from default set-up through XML to undo copies and
 * windows. A drawing keeps its layers in a list sorted by number, with a lookup by number beside
 * it, and the tests check both after a change because they could drift apart. An undo copy shares
 * the layers and rules of its source, while selection, lock file and group stay separate. The
 * helpers list the layers, record events sent to an owner, and read layer elements from a string.
 */
#include "Document/DocumentSelection.h"
#include "Document/Observer.h"
#include "checks/designrules.h"
#include "checks/o_projec.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/parsexml.h"
#include "recording_device.h"
#include "test_objects.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TestObjects;

namespace DrawingTest {

// The iterator wants a list that is not const, so the const is cast away; the list is only read.
// The pointers still belong to the drawing and are good only as long as their layers are.
std::vector<oLayer*> Layers(const oDrawing& drawing)
{
  std::vector<oLayer*> layers;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing.GetLayers())); oAny* object = it.Current(); it.Next())
    layers.push_back(object->ToLayer());
  return layers;
}

std::vector<int> LayerNumbers(const oDrawing& drawing)
{
  std::vector<int> numbers;
  for (const oLayer* layer : Layers(drawing))
    numbers.push_back(layer->GetLayer());
  return numbers;
}

// An owner that records the project events that reach it.
class tEventSink : public tItem
{
public:
  // The type and the object are stored at the same index of the two lists. An event without an
  // object is recorded as a null pointer, so the lists stay the same length.
  bool HandleEvent(cProjectEvent& event) override
  {
    types.push_back(event.type);
    objects.push_back(event.object);
    return true;
  }
  std::vector<int> types;
  std::vector<oAny*> objects;
};

// Reads the layer elements of a text into the drawing and answers the reader's report.
struct tLayerRead {
  QStringList warnings;
  QString error;
};

// The wrapper element lets a test pass several layers in one string, since XML allows a single
// root. Reading stops at the first hard error, and layers read before it stay in the drawing. The
// error text is empty when all went well.
tLayerRead ReadLayers(oDrawing& drawing, const QString& xml)
{
  cXmlReadContext reader(QStringLiteral("<layers>") + xml + QStringLiteral("</layers>"));
  // Steps onto the wrapper first; without this the loop would not start among its children.
  reader.readNextStartElement();
  while (!reader.hasError() && reader.ReadNextXmlChild())
    if (reader.isStartElement())
      oLayer::ReadXmlLayer(reader, &drawing);
  return {reader.GetWarnings(), reader.hasError() ? reader.errorString() : QString()};
}

} // namespace DrawingTest

using namespace DrawingTest;

// Layer 50 is left out of the defaults, so 1 to 52 makes 51 board layers. The schematic adds 88 to
// 98, which is 11, and a library has both sets, 62 in all. Each layer has to be reachable through
// the list and through the lookup by number.
TEST(DrawingLayers, NewDrawingsGetExactlyTheDefaultLayersOfTheirKind)
{
  struct Case {
    const char* kind;
    std::function<void(oDrawing&)> setUp;
    int count;
    int first, last;
  } cases[] = {
      {"board", [](oDrawing& d) { d.AddBoardLayers(); }, 51, 1, 52},
      {"schematic", [](oDrawing& d) { d.AddSchematicLayers(); }, 11, 88, 98},
      {"library",
       [](oDrawing& d) {
         d.AddBoardLayers();
         d.AddSchematicLayers();
       },
       62, 1, 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    oDrawing drawing;
    c.setUp(drawing);
    const std::vector<int> numbers = LayerNumbers(drawing);
    ASSERT_EQ(int(numbers.size()), c.count);
    EXPECT_EQ(numbers.front(), c.first);
    EXPECT_EQ(numbers.back(), c.last);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), 50), numbers.end());
    EXPECT_EQ(drawing.FindLayerByNumber(50), nullptr);
    QSet<QString> names;
    for (const oLayer* layer : Layers(drawing)) {
      EXPECT_TRUE(layer->IsActive()) << layer->GetLayer();
      EXPECT_EQ(layer->Parent(), &drawing);
      EXPECT_EQ(drawing.FindLayerByNumber(layer->GetLayer()), layer);
      names.insert(layer->GetName());
    }
    // A set drops duplicates, so a name used twice would make it smaller than the number of
    // layers.
    EXPECT_EQ(names.size(), c.count) << "names are unique";
    // Setting up again adds nothing.
    c.setUp(drawing);
    EXPECT_EQ(int(LayerNumbers(drawing).size()), c.count);
  }
}

// Samples the defaults in the order number, name, visible, fill, colour. Board and schematic
// layers are added to one drawing, as for a library, so that one table can cover both.
TEST(DrawingLayers, DefaultLayerAttributes)
{
  oDrawing drawing;
  drawing.AddBoardLayers();
  drawing.AddSchematicLayers();
  struct Row {
    int number;
    const char* name;
    bool visible;
    int fill, colour;
  } rows[] = {
      {1, "Top", true, 1, 4},          {2, "Route2", false, 1, 16},    {6, "Route6", false, 1, 25},
      {12, "Route12", false, 1, 20},   {15, "Route15", false, 1, 23},  {16, "Bottom", true, 1, 1},
      {17, "Pads", true, 1, 2},        {19, "Unrouted", true, 1, 6},   {20, "Dimension", true, 1, 24},
      {23, "tOrigins", true, 1, 15},   {29, "tStop", false, 3, 7},     {30, "bStop", false, 6, 7},
      {31, "tCream", false, 4, 7},     {32, "bCream", false, 5, 7},    {33, "tFinish", false, 3, 6},
      {36, "bGlue", false, 5, 7},      {39, "tKeepout", true, 11, 4},  {40, "bKeepout", true, 11, 1},
      {41, "tRestrict", true, 10, 4},  {43, "vRestrict", true, 10, 2}, {46, "Milling", false, 1, 3},
      {47, "Measures", false, 1, 7},   {49, "Reference", true, 1, 7},  {51, "tDocu", true, 1, 7},
      {52, "bDocu", true, 1, 7},       {88, "SimResults", true, 1, 9}, {90, "Modules", true, 1, 5},
      {92, "Busses", true, 1, 1},      {93, "Pins", false, 1, 2},      {94, "Symbols", true, 1, 4},
      {98, "Guide", true, 1, 6},
  };
  for (const Row& row : rows) {
    const oLayer* layer = drawing.FindLayerByNumber(row.number);
    ASSERT_NE(layer, nullptr) << row.number;
    EXPECT_EQ(layer->GetName(), QLatin1String(row.name)) << row.number;
    EXPECT_EQ(layer->IsLayerVisible(), row.visible) << row.number;
    EXPECT_EQ(layer->GetFill(), row.fill) << row.number;
    EXPECT_EQ(layer->GetColour(), row.colour) << row.number;
    EXPECT_EQ(drawing.GetLayerName(row.number), QLatin1String(row.name));
  }
  // A number without a layer has a null name, not an empty one.
  for (int number : {0, 50, 99, 255, -1, 300})
    EXPECT_TRUE(drawing.GetLayerName(number).isNull()) << number;
}

// Adding a layer has to find its place by number: in the middle, at the end, at the front and in
// an empty list. 40 goes between 39 and 41, for example. The lookup by number is checked as well,
// because it has to follow the insertion.
TEST(DrawingLayers, AddKeepsTheLayersSortedByNumber)
{
  struct Case {
    std::vector<int> present;
    int added;
    std::vector<int> expected;
  } cases[] = {
      {{1, 16, 39, 41}, 40, {1, 16, 39, 40, 41}},
      {{1, 16, 39, 41}, 255, {1, 16, 39, 41, 255}},
      {{16, 39}, 1, {1, 16, 39}},
      {{}, 100, {100}},
  };
  for (const Case& c : cases) {
    oDrawing drawing;
    for (int number : c.present)
      drawing.AddDefaultLayer(number, "L", true, 1, 7);
    auto* layer = new oLayer(&drawing);
    layer->Set(c.added, QStringLiteral("new"), lfActive, 1, 7);
    drawing.Add(layer);
    EXPECT_EQ(LayerNumbers(drawing), c.expected) << c.added;
    EXPECT_EQ(drawing.FindLayerByNumber(c.added), layer);
  }
}

// Removing a layer has to clear its entry in the lookup too, otherwise FindLayerByNumber would go
// on answering a layer that is no longer in the list. Ten of the eleven schematic layers remain.
TEST(DrawingLayers, TheLayerIndexFollowsRemovals)
{
  oDrawing drawing;
  drawing.AddSchematicLayers();
  oLayer* nets = drawing.FindLayerByNumber(91);
  ASSERT_NE(nets, nullptr);
  drawing.RemoveChild(nets, true);
  EXPECT_EQ(drawing.FindLayerByNumber(91), nullptr);
  EXPECT_TRUE(drawing.GetLayerName(91).isNull());
  EXPECT_EQ(LayerNumbers(drawing).size(), 10u);
}

// A drawing has one root object, and the casts answer null unless the root is of their kind.
// Without a library the location is empty and has the number -1.
TEST(Drawing, RootObjectAndItsCasts)
{
  oDrawing drawing;
  EXPECT_EQ(drawing.GetRootObject(), nullptr);
  EXPECT_EQ(drawing.GetBoard(), nullptr);
  EXPECT_EQ(drawing.GetSchematic(), nullptr);
  EXPECT_EQ(drawing.GetLibrary(), nullptr);
  EXPECT_FALSE(drawing.IsBoardContext());
  EXPECT_TRUE(drawing.GetLibraryLocation().IsEmpty());
  EXPECT_EQ(drawing.GetLibraryLocation().number, -1);

  int deaths = 0;
  auto* board = new oBoard;
  drawing.InstallRootObject(board);
  EXPECT_EQ(drawing.GetRootObject(), board);
  EXPECT_EQ(drawing.GetBoard(), board);
  EXPECT_EQ(board->Parent(), &drawing);
  EXPECT_TRUE(drawing.IsBoardContext());
  EXPECT_FALSE(drawing.Empty());

  // A new root replaces and deletes the old one.
  auto* library = new oLibrary;
  cFileLocation location;
  location.SetFileName(QStringLiteral("/libs/resistors.lbr"));
  library->SetFileLocation(location);
  // The item adds to `deaths` when it is destroyed. It hangs under the board, so the count shows
  // that replacing the root deletes the old one with its children. `board` must not be used after
  // that.
  auto* item = new tItem(QStringLiteral("x"), 0, nullptr, &deaths);
  board->Add(item);
  drawing.InstallRootObject(library);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(drawing.GetBoard(), nullptr);
  EXPECT_EQ(drawing.GetLibrary(), library);
  // The library takes its name from the base name of its file until a library reference is set;
  // from then on the name in the reference wins.
  EXPECT_EQ(library->GetName(), QStringLiteral("resistors"));
  EXPECT_EQ(drawing.GetLibraryLocation().GetBaseName(), QStringLiteral("resistors"));
  library->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
  EXPECT_EQ(library->GetName(), QStringLiteral("rcl"));

  auto* schematic = new oSchematic;
  drawing.InstallRootObject(schematic);
  auto* sheet = new oSheet;
  schematic->Add(sheet);
  // The current sheet comes from the current object and not from the root, so it has to be set
  // before the sheet can be asked for. The schematic base is the schematic itself, as the sheet is
  // not in a module.
  drawing.SetCurrentObject(sheet);
  EXPECT_EQ(drawing.GetSchematic(), schematic);
  EXPECT_EQ(drawing.GetCurrentSheet(), sheet);
  EXPECT_EQ(drawing.GetCurrentSchematicBase(), schematic);
  EXPECT_EQ(drawing.GetCurrentModule(), nullptr);
  EXPECT_EQ(drawing.GetCurrentPackage(), nullptr);
  EXPECT_FALSE(drawing.IsBoardContext());
}

// An action can name a subject. When the subject goes away its queued actions have to go too, or
// they would run on a deleted object. Actions without a subject have nothing to lose and stay.
TEST(Drawing, AnObjectDiscardedWhileReadingTakesItsQueuedActionsWithIt)
{
  oDrawing drawing;
  auto* board = new oBoard;
  drawing.InstallRootObject(board);
  auto* kept = new tItem(QStringLiteral("kept"));
  auto* dropped = new tItem(QStringLiteral("dropped"));
  board->Add(kept);
  board->Add(dropped);
  std::vector<std::string> ran;
  // An action may drop a later one; the run keeps its place.
  drawing.AddPostLoadAction([&] { drawing.DropPostLoadActions(dropped); });
  drawing.AddPostLoadAction([&] { ran.push_back("dropped"); }, dropped);
  drawing.AddPostLoadAction([&] { ran.push_back("kept"); }, kept);
  drawing.RunPostLoadActions();
  EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
  EXPECT_TRUE(drawing.GetPostLoadActions().empty());

  // A new root takes the actions of the old root's objects, and of the old root, with
  // the objects; those of the drawing stay.
  ran.clear();
  drawing.AddPostLoadAction([&] { ran.push_back("object"); }, kept);
  drawing.AddPostLoadAction([&] { ran.push_back("root"); }, board);
  drawing.AddPostLoadAction([&] { ran.push_back("no subject"); });
  drawing.AddPostLoadAction([&] { ran.push_back("drawing"); }, &drawing);
  // Deletes the board together with `kept`, so the first two of the four actions disappear. The
  // other two run in the order in which they were queued.
  drawing.InstallRootObject(new oLibrary);
  drawing.RunPostLoadActions();
  EXPECT_EQ(ran, (std::vector<std::string>{"no subject", "drawing"}));
}

// There are two separate flags, one for saving and one for the backup, and a change has to set
// both. The change is reported on a layer to show that it travels up to the drawing.
TEST(Drawing, ChangesMarkTheDrawingChanged)
{
  oDrawing drawing;
  EXPECT_FALSE(drawing.IsChangedSinceSave());
  EXPECT_FALSE(drawing.IsChangedSinceBackup());
  drawing.AddBoardLayers();
  EXPECT_TRUE(drawing.IsChangedSinceSave());
  // Both flags are cleared here, since adding the layers has already set them and the checks below
  // would otherwise prove nothing.
  drawing.SetChangedSinceBackup(false);
  drawing.SetChangedSinceSave(false);
  drawing.FindLayerByNumber(1)->NotifyChanged(nullptr);
  EXPECT_TRUE(drawing.IsChangedSinceSave());
  EXPECT_TRUE(drawing.IsChangedSinceBackup());
}

// A new drawing already has design rules, an observer manager and a selection, so callers need no
// null check for them. The rules know the drawing as their owner, and the observer manager starts
// disabled.
TEST(Drawing, NewDrawingDefaults)
{
  oDrawing drawing;
  EXPECT_TRUE(drawing.IsCurrentFormat());
  EXPECT_TRUE(drawing.IsFileNameUnconfirmed());
  EXPECT_FALSE(drawing.IsUndoCopy());
  ASSERT_NE(drawing.GetDesignRules(), nullptr);
  EXPECT_EQ(drawing.GetDesignRules()->GetName(), QStringLiteral("default"));
  EXPECT_EQ(drawing.GetDesignRules()->GetOwner(), &drawing);
  ASSERT_NE(drawing.GetObserverManager(), nullptr);
  EXPECT_FALSE(drawing.GetObserverManager()->enabled);
  ASSERT_NE(drawing.GetSelection(), nullptr);
  EXPECT_TRUE(drawing.GetSelection()->IsEmpty());
  EXPECT_EQ(drawing.GetTypeName(), QStringLiteral("Drawing"));
}

// The copper layers and the via spans to choose from are both derived from the set-up text in the
// design rules. New rules therefore have to be evaluated again in the drawing's settings, or a via
// could be given a span that the board no longer has.
TEST(Drawing, TheLayerStackOfTheRulesFillsTheViaSpansAndCopperLayers)
{
  cMessageAnswers answers;
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  cDrawingSettings& settings = drawing.GetSettings();
  // BSEND ends the list of layers and is not a layer itself. A new board has the two outer layers
  // only.
  EXPECT_EQ(settings.copperLayers, cLayerSet({1, 16, cLayerSet::BSEND}));
  EXPECT_TRUE(SetViaLayers(settings, QStringLiteral("1-16")));
  EXPECT_EQ(settings.viaLayers, ThroughViaSpan);

  cDesignRules rules;
  rules.SetLayerSetup(QStringLiteral("[2:(1+(2*3)+(14*15)+16):15]"));
  drawing.SetDesignRules(rules, true);
  EXPECT_EQ(settings.copperLayers, cLayerSet({1, 2, 3, 14, 15, 16, cLayerSet::BSEND}));
  // The span is accepted with its higher layer first. SetViaLayers answers false and has no span
  // to set when the stack does not offer the one asked for, as the last check shows.
  EXPECT_TRUE(SetViaLayers(settings, QStringLiteral("3-2")));
  EXPECT_EQ(settings.viaLayers, 0x21);
  EXPECT_TRUE(IsBlindViaSpan(settings.viaSpans, 0x10));

  // A copy evaluates the stack of the rules it shares.
  const oDrawing copy(drawing);
  EXPECT_EQ(copy.GetSettings().copperLayers, settings.copperLayers);

  // Rules whose set-up does not parse leave no via spans to choose from.
  rules.SetLayerSetup(QStringLiteral("(1*17)"));
  drawing.CopyDesignRules(rules);
  // With an empty stack even the span 1-16, which a new board accepts, is refused.
  EXPECT_TRUE(settings.copperLayers.IsEmpty());
  EXPECT_FALSE(SetViaLayers(settings, QStringLiteral("1-16")));
}

// The copy has the same observer manager, rules and layers as the live drawing, as pointers to the
// same objects. The selection must be its own and starts empty: layer 1 is selected in the live
// drawing but not in the copy.
TEST(Drawing, ACopySharesTheContentButHasItsOwnSelection)
{
  oDrawing live;
  live.SetName(QStringLiteral("board"));
  live.AddBoardLayers();
  live.GetSelection()->Add(live.FindLayerByNumber(1));
  std::unique_ptr<oDrawing> copy(static_cast<oDrawing*>(live.Duplicate()));
  EXPECT_TRUE(copy->IsUndoCopy());
  EXPECT_EQ(copy->GetName(), QStringLiteral("board"));
  EXPECT_EQ(copy->GetObserverManager(), live.GetObserverManager());
  EXPECT_EQ(copy->GetDesignRules(), live.GetDesignRules());
  EXPECT_NE(copy->GetSelection(), live.GetSelection());
  EXPECT_TRUE(copy->GetSelection()->IsEmpty());
  EXPECT_FALSE(copy->HasLockFile());
  // The index is rebuilt from the shared layers.
  EXPECT_EQ(copy->FindLayerByNumber(16), live.FindLayerByNumber(16));
  // A layer added to the source later is in the copy's list too.
  live.AddDefaultLayer(200, "User", true, 1, 7);
  oLayer* added = live.FindLayerByNumber(200);
  // The list itself is shared, so a later addition shows up on both sides without any update of
  // the copy.
  EXPECT_TRUE(copy->GetLayers().Contains(added));
}

// Exchange swaps state between a live drawing and its undo copy. Name and grid change sides, while
// the lock file and the undo-copy mark stay with the object they belong to. The folder is declared
// before the drawing, so it outlives it and any file the drawing has open there.
TEST(Drawing, ExchangeBringsBackTheOldStateButKeepsTheLockFile)
{
  QTemporaryDir folder;
  oDrawing live;
  live.SetName(QStringLiteral("old"));
  live.SetFilePath(folder.filePath(QStringLiteral("x.brd")));
  cLockFile* lock = live.GetLockFile();
  int deaths = 0;
  // The group belongs to the live drawing and is not duplicated. Exchange deletes it, which
  // `deaths` shows, because it would refer to a state that has just been swapped out.
  live.SetGroup(new tItem(QStringLiteral("group"), 0, nullptr, &deaths));
  std::unique_ptr<oDrawing> copy(static_cast<oDrawing*>(live.Duplicate()));
  EXPECT_EQ(copy->GetGroup(), nullptr);

  // These changes come after the copy was made, so the two sides differ when they are exchanged.
  // The grid started as gsLines, and that value has to come back.
  live.SetName(QStringLiteral("new"));
  live.GetGrid().SetStyle(gsDots);
  live.AddDefaultLayer(1, "Top", true, 1, 4);
  live.Exchange(copy.get());
  EXPECT_EQ(live.GetGrid().GetStyle(), gsLines);
  EXPECT_EQ(copy->GetGrid().GetStyle(), gsDots);
  EXPECT_EQ(live.GetName(), QStringLiteral("old"));
  EXPECT_EQ(copy->GetName(), QStringLiteral("new"));
  // The lists were shared, so both still see the layer; the indexes went along.
  EXPECT_NE(live.FindLayerByNumber(1), nullptr);
  EXPECT_EQ(live.GetLockFile(), lock);
  EXPECT_FALSE(copy->HasLockFile());
  EXPECT_EQ(deaths, 1) << "the live drawing's group was deleted";
  EXPECT_EQ(live.GetGroup(), nullptr);
  EXPECT_EQ(copy->GetGroup(), nullptr);
  EXPECT_FALSE(live.IsUndoCopy());
  EXPECT_TRUE(copy->IsUndoCopy());
  // Exchange with something that is no drawing changes nothing.
  tItem item;
  // Exchange takes any object, so it has to check the type before it swaps. The name is still
  // "old" afterwards.
  live.Exchange(&item);
  EXPECT_EQ(live.GetName(), QStringLiteral("old"));
}

// Live drawing and copy share their layers, so whichever is deleted first must leave them to the
// other. Only the live drawing tells its owner that it is gone; the death of an undo copy is no
// event for the project.
TEST(Drawing, DestroyingTheUndoCopyLeavesTheLiveDrawingAlone)
{
  struct Case {
    const char* what;
    bool copy;
    std::vector<int> events;
  } cases[] = {
      {"live drawing", false, {peDrawingDestroyed}},
      {"undo copy", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tEventSink owner;
    auto* live = new oDrawing(0, &owner);
    live->AddBoardLayers();
    auto* copy = static_cast<oDrawing*>(live->Duplicate());
    oDrawing* destroyed = c.copy ? copy : live;
    delete destroyed;
    EXPECT_EQ(owner.types, c.events);
    // Guards the front() below, which has no defined result on an empty list, as in the undo copy
    // row.
    if (!c.events.empty()) {
      EXPECT_EQ(owner.objects.front(), destroyed);
    }
    oDrawing* survivor = c.copy ? live : copy;
    // The survivor's content is intact.
    EXPECT_EQ(LayerNumbers(*survivor).size(), 51u);
    EXPECT_EQ(survivor->FindLayerByNumber(1)->GetName(), QStringLiteral("Top"));
    // Cleared because deleting the survivor may send an event of its own. The owner is declared
    // first in the loop and is still alive to receive it.
    owner.types.clear();
    delete survivor;
  }
  // Without an owner nobody is told.
  auto* loose = new oDrawing;
  delete loose;
}

// The event has the same type both times. With true it carries the drawing as its object, with
// false it carries null, so a receiver has to expect a null object.
TEST(Drawing, PostProjectEventGoesUpTheOwnerChain)
{
  tEventSink owner;
  oDrawing drawing(0, &owner);
  drawing.PostProjectEvent(true);
  drawing.PostProjectEvent(false);
  EXPECT_EQ(owner.types, (std::vector<int>{peReevaluateLink, peReevaluateLink}));
  EXPECT_EQ(owner.objects, (std::vector<oAny*>{&drawing, nullptr}));
}

// Adds and removes through the interface and checks on the manager, so the two have to work on the
// same list. The observer is a local variable and is removed before it goes out of scope.
TEST(Drawing, DocumentInterfacePassesObserversToTheManager)
{
  oDrawing drawing;
  cObserver observer(okRatsnest);
  IDesignDocument& document = drawing;
  document.AddObserver(&observer);
  EXPECT_TRUE(drawing.GetObserverManager()->HasObserver(&observer));
  EXPECT_EQ(drawing.GetObserverManager()->FindObserver(okRatsnest), &observer);
  document.RemoveObserver(&observer);
  EXPECT_FALSE(drawing.GetObserverManager()->HasObserver(&observer));
}

// Follows one board through two windows. A drawing has a window, a list of views and an output
// device, which mostly move together, but drawing without a window changes the device alone. The
// devices are declared before the board and the windows, so they outlive all that point to them.
TEST(Drawing, AWindowShowsTheDrawingThroughItsViewAndDisplayDevice)
{
  TestObjects::tRecordingDevice firstDevice, secondDevice, printer;
  oDrawing board;
  board.SetBoard(new oBoard);
  const auto viewsOf = [](const oDrawing& drawing) {
    std::vector<IDocumentView*> list;
    for (int i = 0; i < drawing.GetViewCount(); ++i)
      list.push_back(drawing.GetView(i));
    return list;
  };
  // The current board window is global state, cleared here so that an earlier test cannot
  // influence this one.
  SetCurrentBoardWindow(nullptr);
  {
    cDrawWindow first, second;
    first.SetDisplayDevice(&firstDevice);
    // Attaching does four things at once: it sets the window, lists the view, takes over the
    // display device and makes this the current board window.
    first.SetDrawing(&board);
    EXPECT_EQ(board.GetWindow(), &first);
    EXPECT_EQ(viewsOf(board), std::vector<IDocumentView*>{&first});
    EXPECT_EQ(first.GetDocument(), &board);
    EXPECT_EQ(board.GetOutputDevice(), &firstDevice);
    EXPECT_EQ(GetCurrentBoardWindow(), &first);

    // A device the canvas gets later is the output device from then on.
    first.SetDisplayDevice(&secondDevice);
    EXPECT_EQ(board.GetOutputDevice(), &secondDevice);
    EXPECT_EQ(viewsOf(board), std::vector<IDocumentView*>{&first}) << "the view is listed once";

    // Another window takes the drawing over: its view replaces the first one's.
    second.SetDisplayDevice(&firstDevice);
    second.SetDrawing(&board);
    EXPECT_EQ(viewsOf(board), std::vector<IDocumentView*>{&second});
    EXPECT_EQ(board.GetOutputDevice(), &firstDevice);
    EXPECT_EQ(GetCurrentBoardWindow(), &second);

    // A schematic's window is no board window.
    oDrawing schematic;
    schematic.SetSchematic(new oSchematic);
    cDrawWindow schematicWindow;
    schematicWindow.SetDrawing(&schematic);
    EXPECT_EQ(GetCurrentBoardWindow(), &second);
    EXPECT_EQ(viewsOf(schematic), std::vector<IDocumentView*>{&schematicWindow});

    // Drawing without a window leaves the views alone.
    board.SetWindowlessView(&printer);
    EXPECT_EQ(board.GetWindow(), nullptr);
    EXPECT_EQ(board.GetOutputDevice(), &printer);
    EXPECT_EQ(viewsOf(board), std::vector<IDocumentView*>{&second});
  }
  // The closed canvas is neither a view nor the current board window any more.
  EXPECT_EQ(board.GetWindow(), nullptr);
  EXPECT_TRUE(viewsOf(board).empty());
  EXPECT_EQ(board.GetOutputDevice(), &printer);
  EXPECT_EQ(GetCurrentBoardWindow(), nullptr);
  // Detaching a window takes its display device with it.
  {
    cDrawWindow window;
    window.SetDisplayDevice(&firstDevice);
    window.SetDrawing(&board);
    EXPECT_EQ(board.GetOutputDevice(), &firstDevice);
    // Here the device did come from the window, so it goes with it. Compare the block above, where
    // the printer outlasted the windows.
    window.SetDrawing(nullptr);
    EXPECT_EQ(board.GetOutputDevice(), nullptr);
    EXPECT_TRUE(viewsOf(board).empty());
    EXPECT_EQ(window.GetDocument(), nullptr);
  }
}

// The rows show how the byte is read: any of the four low bits makes a layer active, and 0x04
// makes it visible. 0x08 alone is therefore active but hidden, 0x10 alone is neither, and 0x16 is
// both because it contains 0x04.
TEST(Layers, SetDecodesTheFlagsByte)
{
  struct Case {
    uint8_t flags;
    bool active, visible;
  } cases[] = {
      {0x00, false, false}, {0x01, true, false}, {0x02, true, false}, {0x04, true, true},
      {0x08, true, false},  {0x0F, true, true},  {0x10, false, false}, {0x16, true, true},
  };
  for (const Case& c : cases) {
    oLayer layer;
    layer.Set(7, QStringLiteral("L7"), c.flags, 2, 3);
    EXPECT_EQ(layer.IsActive(), c.active) << int(c.flags);
    EXPECT_EQ(layer.IsLayerVisible(), c.visible) << int(c.flags);
    EXPECT_EQ(layer.GetLayer(), 7);
    EXPECT_EQ(layer.GetFill(), 2);
    EXPECT_EQ(layer.GetColour(), 3);
  }
}

// The display table keeps one flags byte for each layer. In these rows UpdateTable sets 0x02 for
// active and 0x0C for visible and leaves 0x01 and the upper four bits alone. For example, 0xF1
// with inactive and visible becomes 0xF1 + 0x0C = 0xFD. Reading back needs more than 0x0C for
// visible: 0x0E, which lacks 0x01, reads as hidden.
TEST(Layers, TheLayerTableMirrorsTheDisplayState)
{
  struct Case {
    uint8_t before;
    bool active, visible;
    uint8_t after;
    bool readActive, readVisible;
  } cases[] = {
      {0x01, true, true, 0x0F, true, true},
      {0x11, false, false, 0x11, false, false},
      {0x0F, true, false, 0x03, true, false},
      // Visible but not usable in this drawing reads back as hidden.
      {0x00, true, true, 0x0E, true, false},
      {0xF1, false, true, 0xFD, false, false},
  };
  for (const Case& c : cases) {
    oDrawing drawing;
    drawing.AddDefaultLayer(5, "Route5", true, 1, 19);
    oLayer* layer = drawing.FindLayerByNumber(5);
    cLayerInfo& table = drawing.GetSettings().GetLayerInfo();
    // Preset after the layer was added, so that the bits UpdateTable has to preserve hold known
    // values.
    table.flags[5] = c.before;
    layer->SetActive(c.active);
    layer->SetVisible(c.visible);
    layer->SetColour(12);
    layer->SetFill(9);
    layer->UpdateTable();
    EXPECT_EQ(int(table.flags[5]), int(c.after)) << int(c.before);
    EXPECT_EQ(table.colour[5], 12);
    EXPECT_EQ(table.fill[5], 9);
    // Both values are wiped first, so the 12 and 9 found afterwards can only have come from the
    // table.
    layer->SetColour(0);
    layer->SetFill(0);
    layer->UpdateFromTable();
    EXPECT_EQ(layer->IsActive(), c.readActive) << int(c.before);
    EXPECT_EQ(layer->IsLayerVisible(), c.readVisible) << int(c.before);
    EXPECT_EQ(layer->GetColour(), 12);
    EXPECT_EQ(layer->GetFill(), 9);
  }
}

// The steps run on one layer and build on each other, so their order matters. An empty or
// unchanged name is ignored and must not mark the drawing as changed. The flag is cleared only
// once at the start and stays false until the last step really renames the layer.
TEST(Layers, ANameCanNeverBecomeEmpty)
{
  oDrawing drawing;
  drawing.AddDefaultLayer(21, "tPlace", true, 1, 7);
  oLayer* layer = drawing.FindLayerByNumber(21);
  drawing.SetChangedSinceSave(false);
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* name;
    bool changed;
  } steps[] = {
      {"set empty", [layer] { layer->SetName(QString()); }, "tPlace", false},
      {"change to empty", [layer] { layer->ChangeName(QString()); }, "tPlace", false},
      {"change to the same", [layer] { layer->ChangeName(QStringLiteral("tPlace")); }, "tPlace", false},
      {"set with empty", [layer] { layer->Set(21, QString(), 0x0F, 1, 7); }, "tPlace", false},
      {"change", [layer] { layer->ChangeName(QStringLiteral("Silk")); }, "Silk", true},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(layer->GetName(), QLatin1String(s.name)) << s.what;
    EXPECT_EQ(drawing.IsChangedSinceSave(), s.changed) << s.what;
  }
}

// A layer has attributes and an index of the objects on it. Exchange swaps the attributes for
// undo, but each index has to stay with its own layer, because the objects are registered with
// that layer. A copy therefore starts with an empty index.
TEST(Layers, CopiesAndExchangeKeepEachIndexWithItsLayer)
{
  oDrawing drawing;
  drawing.AddDefaultLayer(1, "Top", true, 1, 4);
  drawing.AddDefaultLayer(16, "Bottom", true, 1, 1);
  oLayer* top = drawing.FindLayerByNumber(1);
  oLayer* bottom = drawing.FindLayerByNumber(16);
  tItem wire(QStringLiteral("w"), 1);
  wire.box = cBox(0, 0, 10, 10);
  top->AddObject(&wire);
  EXPECT_TRUE(wire.IsIndexed());

  std::unique_ptr<oLayer> copy(static_cast<oLayer*>(top->Duplicate()));
  EXPECT_EQ(copy->GetName(), QStringLiteral("Top"));
  EXPECT_EQ(copy->Parent(), &drawing);
  EXPECT_EQ(copy->GetObjectCount(), 0);
  EXPECT_FALSE(top->Equals(copy.get()));

  top->Exchange(bottom);
  EXPECT_EQ(top->GetName(), QStringLiteral("Bottom"));
  EXPECT_EQ(bottom->GetName(), QStringLiteral("Top"));
  // The wire is still counted in the same layer object, although that one is now called "Bottom".
  EXPECT_EQ(top->GetObjectCount(), 1);
  EXPECT_EQ(bottom->GetObjectCount(), 0);
  // A second exchange puts the names back, so undo followed by redo ends where it began.
  top->Exchange(bottom);
  EXPECT_EQ(top->GetName(), QStringLiteral("Top"));
}

// The index stores each object's box at the time of entry. A search answers the objects whose
// stored box meets the area, edges included: (10, 10) to (50, 50) only touches the corner of `a`
// and still finds it.
TEST(Layers, TheIndexFindsObjectsByTheirEnteredBoxes)
{
  oLayer layer;
  tItem a(QStringLiteral("a")), b(QStringLiteral("b"));
  a.box = cBox(0, 0, 10, 10);
  b.box = cBox(100, 100, 110, 110);
  layer.AddObject(&a);
  layer.AddObject(&b);
  struct Case {
    cBox area;
    std::vector<oAny*> found;
  } cases[] = {
      {cBox(5, 5, 6, 6), {&a}},
      {cBox(10, 10, 50, 50), {&a}},  // touching edges count
      {cBox(11, 11, 99, 99), {}},
      {cBox(-1000, -1000, 1000, 1000), {&a, &b}},
  };
  for (const Case& c : cases) {
    std::vector<oAny*> found;
    layer.FindObjects(c.area, found);
    // Both lists are sorted by pointer, since the order in which the index answers is not part of
    // what is tested.
    std::sort(found.begin(), found.end());
    std::vector<oAny*> expected = c.found;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << c.area.left << " " << c.area.bottom;
  }
  // The entered box counts, also after the object moved.
  a.box = cBox(500, 500, 510, 510);
  std::vector<oAny*> found;
  layer.FindObjects(0, 0, 10, 10, found);
  EXPECT_EQ(found, std::vector<oAny*>{&a});
  EXPECT_TRUE(layer.RemoveObject(&a));
  EXPECT_FALSE(a.IsIndexed());
  cMessageAnswers answers;
  // Removing an object that is not in the index answers false and reports exactly one message, so
  // the mistake does not pass in silence.
  EXPECT_FALSE(layer.RemoveObject(&a));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Contains(QStringLiteral("locator"))) << answers.Texts().join(QLatin1Char('\n')).toStdString();
  // Item `b` is still entered here. Clearing empties the index before the item, a local variable,
  // is destroyed.
  layer.ClearObjects();
  EXPECT_EQ(layer.GetObjectCount(), 0);
}

// Each line has to come back character by character, including the escaped ampersand and quotes in
// a name. The rows cover both ends of the number range, 1 and 255, and all three combinations of
// visible and active that occur in them.
TEST(LayerXml, ALayerElementRoundTripsAttributeForAttribute)
{
  const QString lines[] = {
      QStringLiteral("<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"),
      QStringLiteral("<layer number=\"29\" name=\"tStop\" color=\"7\" fill=\"3\" visible=\"no\" active=\"yes\"/>\n"),
      QStringLiteral("<layer number=\"255\" name=\"a &amp; &quot;b&quot;\" color=\"255\" fill=\"0\" visible=\"no\" "
                     "active=\"no\"/>\n"),
  };
  for (const QString& line : lines) {
    oDrawing drawing;
    const tLayerRead read = ReadLayers(drawing, line);
    EXPECT_TRUE(read.warnings.isEmpty()) << read.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    const std::vector<oLayer*> layers = Layers(drawing);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(TestObjects::WrittenXml(*layers.front()), line);
  }
  // Attribute order in the file does not matter; the writer has its own.
  oDrawing drawing;
  ReadLayers(drawing, QStringLiteral("<layer active=\"no\" visible=\"yes\" fill=\"2\" color=\"3\" name=\"N\" number=\"9\"/>"));
  ASSERT_NE(drawing.FindLayerByNumber(9), nullptr);
  EXPECT_EQ(TestObjects::WrittenXml(*drawing.FindLayerByNumber(9)),
            QStringLiteral("<layer number=\"9\" name=\"N\" color=\"3\" fill=\"2\" visible=\"yes\" active=\"no\"/>\n"));
}

// Number and name are required: without a usable one the reader reports an error and adds no
// layer. Faults in other attributes give a warning and the layer is kept. Numbers run from 1 to
// 255, so 0 and 256 are refused, with both a warning and an error. The name is examined before a
// missing number is noticed, as the row without either shows.
TEST(LayerXml, FaultyLayerElements)
{
  struct Case {
    const char* what;
    const char* xml;
    QStringList warnings;
    const char* error;
    std::vector<int> layers;
  } cases[] = {
      {"number 0", "<layer number=\"0\" name=\"A\"/>",
       {"line 1: invalid value '0' for attribute 'number' in tag <layer>"},
       "invalid/missing attribute 'number' in tag <layer>", {}},
      {"number 256", "<layer number=\"256\" name=\"A\"/>",
       {"line 1: invalid value '256' for attribute 'number' in tag <layer>"},
       "invalid/missing attribute 'number' in tag <layer>", {}},
      {"number x", "<layer number=\"x\" name=\"A\"/>",
       {"line 1: invalid value 'x' for attribute 'number' in tag <layer>"},
       "invalid/missing attribute 'number' in tag <layer>", {}},
      {"no name, no number", "<layer color=\"1\"/>", {}, "invalid/missing attribute 'name' in tag <layer>", {}},
      {"empty name", "<layer number=\"3\" name=\"\"/>", {}, "invalid/missing attribute 'name' in tag <layer>", {}},
      {"colour 300", "<layer number=\"3\" name=\"A\" color=\"300\"/>",
       {"line 1: invalid value '300' for attribute 'color' in tag <layer>"}, "", {3}},
      {"bad visible", "<layer number=\"3\" name=\"A\" visible=\"maybe\"/>",
       {"line 1: invalid value 'maybe' for attribute 'visible' in tag <layer>"}, "", {3}},
      {"unknown attribute", "<layer number=\"3\" name=\"A\" shade=\"1\"/>",
       {"line 1: unknown attribute 'shade' in tag <layer>"}, "", {3}},
      {"redefinition", "<layer number=\"3\" name=\"A\"/><layer number=\"3\" name=\"B\"/>",
       {"line 1: ignoring redefinition of  number=\"3\" in tag <layer>"}, "", {3}},
      {"control characters in the name", "<layer number=\"3\" name=\"a&#9;b&#10;c&#13;d\x7f\"/>",
       {"line 1: control characters in the name 'a<U+0009>b<U+000A>c<U+000D>d<U+007F>' of layer 3 have been "
        "replaced by blanks"},
       "", {3}},
      {"control characters in a redefinition", "<layer number=\"3\" name=\"A\"/><layer number=\"3\" name=\"&#9;\"/>",
       {"line 1: ignoring redefinition of  number=\"3\" in tag <layer>"}, "", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oDrawing drawing;
    const tLayerRead read = ReadLayers(drawing, QString::fromLatin1(c.xml));
    EXPECT_EQ(read.warnings, c.warnings);
    EXPECT_EQ(read.error, QLatin1String(c.error));
    EXPECT_EQ(LayerNumbers(drawing), c.layers);
  }
  {
    // Each control character becomes a blank, so that the name keeps its length.
    oDrawing drawing;
    // The third control character is U+0085, beyond the ASCII range, so the replacement has to
    // cover those as well. Six characters go in and six come out, with a blank at the end.
    ReadLayers(drawing, QStringLiteral("<layer number=\"3\" name=\"a&#9;b&#10;c\x85\"/>"));
    ASSERT_NE(drawing.FindLayerByNumber(3), nullptr);
    EXPECT_EQ(drawing.FindLayerByNumber(3)->GetName(), QStringLiteral("a b c "));
  }
  // The first definition wins; a refused colour leaves 0.
  oDrawing drawing;
  // One string tests two rules: the refused colour 300 falls back to 0, and the second layer 3 is
  // ignored without touching the first.
  ReadLayers(drawing, QStringLiteral("<layer number=\"3\" name=\"A\" color=\"300\"/><layer number=\"3\" name=\"B\"/>"));
  ASSERT_NE(drawing.FindLayerByNumber(3), nullptr);
  EXPECT_EQ(drawing.FindLayerByNumber(3)->GetName(), QStringLiteral("A"));
  EXPECT_EQ(drawing.FindLayerByNumber(3)->GetColour(), 0);
}

// The layer is kept and its children are skipped. Two children give a single warning, which names
// the first one, so a faulty file does not flood the report.
TEST(LayerXml, ChildElementsAreSkippedWithAWarning)
{
  oDrawing drawing;
  const tLayerRead read = ReadLayers(drawing, QStringLiteral("<layer number=\"4\" name=\"R4\"><x/><y/></layer>"));
  EXPECT_EQ(read.warnings, QStringList{QStringLiteral("line 1: skipped unexpected tag <x>")});
  EXPECT_EQ(LayerNumbers(drawing), std::vector<int>{4});
}

// FillDrawOptions copies three text settings to the device and works out a fourth from the kind of
// drawing: mirrored text is kept mirrored for a board, but not for a schematic or a library.
TEST(Drawing, HandsItsTextSettingsToAPlotDevice)
{
  const struct {
    int kind;
    bool alwaysVector, keepOld;
    int vertical;
    bool keepMirrored;
  } cases[] = {
      {emBoard, false, false, 0, true},
      {emBoard, true, true, 1, true},
      {emSchematic, false, true, 0, false},
      {emLibrary, true, false, 1, false},
  };
  for (const auto& c : cases) {
    oDrawing drawing;
    drawing.InitNewDrawing(QStringLiteral("d"), c.kind);
    drawing.AssignAlwaysVectorFont(c.alwaysVector);
    drawing.AssignKeepOldVectorFont(c.keepOld);
    drawing.AssignVerticalText(c.vertical);
    AnyPlotDevice device;
    // Preset to the opposite of the expected value, so the check fails if FillDrawOptions does not
    // set it at all.
    device.keepMirroredText = !c.keepMirrored;
    drawing.FillDrawOptions(device);
    EXPECT_EQ(device.drawingTextFlag, c.alwaysVector) << c.kind;
    EXPECT_EQ(device.altStrokeFont, c.keepOld) << c.kind;
    EXPECT_EQ(device.verticalTextMode, c.vertical) << c.kind;
    EXPECT_EQ(device.keepMirroredText, c.keepMirrored) << c.kind;
  }
}

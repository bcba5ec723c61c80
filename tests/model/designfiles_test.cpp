// The design files of the tests' data, written by hand: each loads without a word of
// report, saves to the same bytes and loads again to the same drawing.
#include "file_contents.h"
#include "filelocation.h"
#include "message_answers.h"
#include "peak_probe.h"
#include "process_runner.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_librar.h"
#include "model/o_multip.h"
#include "model/parsexml.h"
#include "model/layerset.h"
#include "settings.h"
#include "seeded_board.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

TEST(DesignFiles, HandWrittenFixturesSaveTheSameAndLoadEqual)
{
  cMessageAnswers answers;
  for (const char* name : {"design.brd", "design.sch", "design.lbr"}) {
    const QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + name));
    QString report;
    const std::unique_ptr<oDrawing> first(LoadDrawingFromXml(QString::fromLatin1(name), text, &report));
    ASSERT_TRUE(first) << name << report.toStdString();
    EXPECT_EQ(report, QString()) << name;
    const QString written = first->WriteString();
    EXPECT_EQ(written.toStdString(), text.toStdString()) << name;
    const std::unique_ptr<oDrawing> second(LoadDrawingFromXml(QString::fromLatin1(name), written, &report));
    ASSERT_TRUE(second) << name;
    EXPECT_EQ(second->WriteString().toStdString(), text.toStdString()) << name;
    // Two schematics are never equal, whatever they hold; the text says it for them.
    if (!first->GetSchematic()) {
      EXPECT_TRUE(second->GetRootObject()->Equals(first->GetRootObject())) << name;
    }
  }
  EXPECT_TRUE(answers.Messages().isEmpty());
}

TEST(DesignFiles, TheBoardFixtureHoldsWhatItShows)
{
  const QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  QString report;
  const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("design.brd"), text, &report));
  ASSERT_TRUE(drawing && drawing->GetBoard());
  const oBoard* board = drawing->GetBoard();
  EXPECT_EQ(board->GetElements().Count(), 2);
  EXPECT_EQ(board->GetSignals().Count(), 2);
  EXPECT_EQ(board->GetLibraries().Count(), 1);
  const oElement* q1 = board->FindElement(QStringLiteral("Q1"));
  ASSERT_NE(q1, nullptr);
  EXPECT_EQ(q1->GetValue(), QStringLiteral("BC547"));
}

// Files whose elements come in an order of their own, or whose texts hold what the
// writer changes, still write the same the second time as the first: written, read
// and written again, nothing moves.
TEST(DesignFiles, OrderAndTextsOfTheFileDoNotChangeTheSecondWrite)
{
  cMessageAnswers answers;
  const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\"><drawing>");
  const QString guide =
      QStringLiteral("<layers><layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>"
                     "<layer number=\"98\" name=\"Guide\" color=\"6\" fill=\"1\" visible=\"yes\" active=\"yes\"/></layers>");
  const struct {
    const char* what;
    QString text;
    // What the first write holds, and what it must not.
    const char* holds;
    const char* lacks;
  } cases[] = {
      {"a board before its layers: the schematic layer is hidden as when the layers come first",
       head + QStringLiteral("<board/>") + guide + QStringLiteral("</drawing></kelvo>"),
       "<layer number=\"98\" name=\"Guide\" color=\"6\" fill=\"1\" visible=\"no\" active=\"no\"/>",
       "name=\"Guide\" color=\"6\" fill=\"1\" visible=\"yes\""},
      {"the layers before the board, as written",
       head + guide + QStringLiteral("<board/></drawing></kelvo>"),
       "<layer number=\"98\" name=\"Guide\" color=\"6\" fill=\"1\" visible=\"no\" active=\"no\"/>",
       "name=\"Guide\" color=\"6\" fill=\"1\" visible=\"yes\""},
      {"a text whose only line break is a carriage return reference: the file says it has two lines",
       head + QStringLiteral("<board><plain><text x=\"0\" y=\"0\" size=\"1\" layer=\"25\">a&#13;b</text></plain>"
                             "</board></drawing></kelvo>"),
       "<note version=\"6.3\" minversion=\"6.2.2\" severity=\"warning\">", "&#13;"},
      {"a text on one line has no note",
       head + QStringLiteral("<board><plain><text x=\"0\" y=\"0\" size=\"1\" layer=\"25\">a b</text></plain>"
                             "</board></drawing></kelvo>"),
       "<text x=\"0\" y=\"0\" size=\"1\" layer=\"25\">a b</text>", "<compatibility>"},
  };
  for (const auto& c : cases) {
    QString report;
    const std::unique_ptr<oDrawing> first(LoadDrawingFromXml(QStringLiteral("t.brd"), c.text, &report));
    ASSERT_TRUE(first) << c.what << report.toStdString();
    const QString written = first->WriteString();
    EXPECT_TRUE(written.contains(QLatin1String(c.holds))) << c.what << "\n" << written.left(700).toStdString();
    EXPECT_FALSE(written.contains(QLatin1String(c.lacks))) << c.what;
    const std::unique_ptr<oDrawing> second(LoadDrawingFromXml(QStringLiteral("t.brd"), written, &report));
    ASSERT_TRUE(second) << c.what << report.toStdString();
    // What an XML reader makes of a carriage return in element text is a line feed.
    QString expected = written;
    expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString rewritten = second->WriteString();
    EXPECT_TRUE(rewritten == expected) << c.what << ": the second write differs from the first";
  }
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// A loaded board's index holds each element and each of its contacts under the box it has
// now, the boxes of pads with wires ending on them included, and finds the contacts there.
TEST(DesignFiles, ALoadedBoardIndexesElementsAndContactsUnderTheirPresentBoxes)
{
  cMessageAnswers answers;
  QString report;
  const std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(3, 40, 2), &report));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  cDrawingSettings* settings = drawing->GetBoard()->GetDrawingSettings();
  ASSERT_NE(settings, nullptr);
  int contacts = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetBoard()->GetElements())); oAny* object = it.Current();
       it.Next()) {
    oElement* element = object->ToElement();
    ASSERT_TRUE(element && element->IsIndexed()) << object->GetName().toStdString();
    // Worked out afresh, with no box kept from the load.
    ++BoxStamp;
    oAny* saved = settings->currentObject;
    settings->currentObject = element;
    const cBox box = element->GetBoundingBox();
    settings->currentObject = saved;
    EXPECT_TRUE(element->GetArea() == box) << element->GetName().toStdString();
    for (oAny* child : element->GetContacts()) {
      ++contacts;
      EXPECT_TRUE(child->IsIndexed());
      EXPECT_TRUE(child->GetArea() == child->GetBoundingBox())
          << element->GetName().toStdString() << " " << child->GetName().toStdString();
      cBox united = box;
      united.Unite(child->GetArea());
      EXPECT_TRUE(united == box) << "the element's box holds its contacts' " << element->GetName().toStdString();
      int32_t x, y;
      child->GetCenter(x, y);
      std::vector<oAny*> found;
      drawing->FindObjectsAtPoint(x, y, cLayerSet{child->GetLayer(), cLayerSet::BSEND}, found);
      EXPECT_NE(std::find(found.begin(), found.end(), child), found.end())
          << element->GetName().toStdString() << " " << child->GetName().toStdString();
    }
  }
  EXPECT_GT(contacts, 80);
}

// Each object of a loaded board sits in the index of the layer that takes its kind, and
// the kinds no index takes are in none: what the load's one pass over the kinds must
// answer as the rules for each kind do.
TEST(DesignFiles, ALoadedBoardIndexesEachKindOnItsLayer)
{
  cMessageAnswers answers;
  QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  // A text with nothing to show, an airwire, a mirrored element beside the fixture's, and
  // the layers of the bottom and of the elements' origins, without which no index takes them.
  text.replace(QLatin1String("<layer number=\"25\""),
               QLatin1String("<layer number=\"22\" name=\"bPlace\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"no\"/>\n"
                             "<layer number=\"23\" name=\"tOrigins\" color=\"15\" fill=\"1\" visible=\"yes\" active=\"no\"/>\n"
                             "<layer number=\"24\" name=\"bOrigins\" color=\"15\" fill=\"1\" visible=\"yes\" active=\"no\"/>\n"
                             "<layer number=\"25\""));
  text.replace(QLatin1String("</plain>"),
               QLatin1String("<text x=\"5\" y=\"5\" size=\"1\" layer=\"25\"></text>\n</plain>"));
  text.replace(QLatin1String("<wire x1=\"10.95\" y1=\"10\" x2=\"30\" y2=\"10\" width=\"0.254\" layer=\"1\"/>"),
               QLatin1String("<wire x1=\"10.95\" y1=\"10\" x2=\"30\" y2=\"10\" width=\"0.254\" layer=\"1\"/>\n"
                             "<wire x1=\"10.95\" y1=\"10\" x2=\"29\" y2=\"12\" width=\"0\" layer=\"19\"/>"));
  text.replace(QLatin1String("x=\"10\" y=\"10\" smashed=\"yes\"/>"),
               QLatin1String("x=\"10\" y=\"10\" smashed=\"yes\" rot=\"MR0\"/>"));
  QString report;
  const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("kinds.brd"), text, &report));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();

  // Every object below the board, with the polygon or placed package it lies in.
  struct tPlaced {
    oAny* object;
    bool inPackage;
  };
  std::vector<tPlaced> objects;
  std::function<void(oAny*, bool)> walk = [&](oAny* holder, bool inPackage) {
    for (cObjectList* list : holder->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
        objects.push_back({child, inPackage});
        if (!child->ToLibrary())
          walk(child, inPackage);
        if (const oElement* element = child->ToElement())
          if (oPackage* placed = element->GetPlacedPackage())
            walk(placed, true);
      }
  };
  walk(drawing->GetBoard(), false);

  const struct {
    const char* what;
    std::function<bool(const tPlaced&)> is;
    int layer;  // -1: in no index
  } cases[] = {
      {"an SMD of the mirrored element", [](const tPlaced& o) { return o.inPackage && o.object->ToSmd(); }, 16},
      {"a pad of a placed package", [](const tPlaced& o) { return o.inPackage && o.object->ToPad(); }, 17},
      {"a hole of a placed package", [](const tPlaced& o) { return o.inPackage && o.object->ToHole(); }, 20},
      {"a wire of a placed package", [](const tPlaced& o) { return o.inPackage && o.object->ToWire() && o.object->GetLayer() == 21; }, 21},
      {"a wire of the mirrored element's package",
       [](const tPlaced& o) { return o.inPackage && o.object->ToWire() && o.object->GetLayer() != 21; }, 22},
      {"the element as placed", [](const tPlaced& o) { return o.object->GetName() == QLatin1String("Q1") && o.object->ToElement(); }, 23},
      {"the mirrored element", [](const tPlaced& o) { return o.object->GetName() == QLatin1String("R1") && o.object->ToElement(); }, 24},
      {"a signal's track on the top",
       [](const tPlaced& o) { return o.object->ToWire() && o.object->Parent()->ToSignal() && o.object->GetLayer() == 1; }, 1},
      {"a signal's track on the bottom",
       [](const tPlaced& o) { return o.object->ToWire() && o.object->Parent()->ToSignal() && o.object->GetLayer() == 16; }, 16},
      {"an airwire", [](const tPlaced& o) { return o.object->ToWire() && o.object->GetLayer() == 19; }, -1},
      {"a via", [](const tPlaced& o) { return o.object->ToVia(); }, 18},
      {"a pour", [](const tPlaced& o) { return o.object->ToPolygon(); }, 16},
      {"an outline wire of a pour", [](const tPlaced& o) { return o.object->ToWire() && o.object->Parent()->ToPolygon(); }, -1},
      {"a contact reference", [](const tPlaced& o) { return o.object->ToContactRef(); }, -1},
      {"the signal itself", [](const tPlaced& o) { return o.object->ToSignal(); }, -1},
      {"a board wire", [](const tPlaced& o) { return o.object->ToWire() && o.object->GetLayer() == 20; }, 20},
      {"a board text", [](const tPlaced& o) { return !o.inPackage && o.object->ToText() && o.object->GetLayer() == 21; }, 21},
      {"a board text that shows nothing",
       [](const tPlaced& o) { return !o.inPackage && o.object->ToText() && o.object->GetLayer() == 25; }, -1},
      {"a board circle", [](const tPlaced& o) { return o.object->ToCircle(); }, 21},
      {"a board rectangle", [](const tPlaced& o) { return o.object->ToRectangle(); }, 21},
      {"a board hole", [](const tPlaced& o) { return !o.inPackage && o.object->ToHole(); }, 20},
  };
  for (const auto& c : cases) {
    int matched = 0;
    for (const tPlaced& entry : objects) {
      if (!c.is(entry))
        continue;
      ++matched;
      oAny* object = entry.object;
      EXPECT_EQ(object->IsIndexed(), c.layer >= 0) << c.what;
      std::vector<int> holders;
      for (int layer = 0; layer < 256; ++layer) {
        std::vector<oAny*> found;
        if (const oLayer* index = drawing->FindLayer(layer))
          index->FindObjects(cBox(-DrawingAreaLimit, -DrawingAreaLimit, DrawingAreaLimit, DrawingAreaLimit), found);
        if (std::find(found.begin(), found.end(), object) != found.end())
          holders.push_back(layer);
      }
      EXPECT_EQ(holders, c.layer >= 0 ? std::vector<int>{c.layer} : std::vector<int>()) << c.what;
    }
    EXPECT_GT(matched, 0) << c.what;
  }
  EXPECT_TRUE(answers.Messages().isEmpty());
}

namespace {

// What the locators of a drawing answer: for each layer, the objects a query over the
// whole area finds, in the order found, each with the box it was entered under.
using tLocatorAnswers = std::vector<std::tuple<int, const oAny*, int32_t, int32_t, int32_t, int32_t>>;

tLocatorAnswers LocatorAnswers(const oDrawing& drawing)
{
  tLocatorAnswers answers;
  for (int layer = 0; layer < 256; ++layer)
    if (const oLayer* index = drawing.FindLayer(layer)) {
      std::vector<oAny*> found;
      index->FindObjects(cBox(-DrawingAreaLimit, -DrawingAreaLimit, DrawingAreaLimit, DrawingAreaLimit), found);
      for (const oAny* object : found) {
        const cBox area = object->GetArea();
        answers.emplace_back(layer, object, area.left, area.bottom, area.right, area.top);
      }
      // Entries without extent are found by no query.
      answers.emplace_back(layer, nullptr, index->GetObjectCount(), 0, 0, 0);
    }
  return answers;
}

// Cuts the first text from begin up to and including end out of the text.
QString CutOut(QString& text, const QString& begin, const QString& end)
{
  const int from = text.indexOf(begin);
  const int to = from < 0 ? -1 : text.indexOf(end, from);
  if (to < 0)
    return QString();
  const QString piece = text.mid(from, to + end.size() - from);
  text.remove(from, piece.size());
  return piece;
}

} // namespace

// A loaded board's elements and signals enter the locators while they are read. Whatever
// the order of the file, what the locators answer after loading (the objects, their
// order and their boxes) is what a rebuild from the loaded board answers: files that put
// what changes boxes after the elements take the rebuild.
TEST(DesignFiles, TheLocatorsOfALoadedBoardAnswerAsARebuildDoes)
{
  cMessageAnswers answers;
  QString seeded = MakeSeededBoardText(7, 300, 4, true, true);
  // A text in the proportional font in each package, whose box the vector-font setting
  // changes.
  seeded.replace(QLatin1String("</package>\n"),
                 QLatin1String("<text x=\"-2\" y=\"-4.5\" size=\"1.2\" layer=\"21\">SEED</text>\n</package>\n"));
  const auto moved = [&seeded](const char* begin, const char* end, const char* after) {
    QString text = seeded;
    const QString piece = CutOut(text, QLatin1String(begin), QLatin1String(end));
    const int at = text.indexOf(QLatin1String(after));
    if (piece.isEmpty() || at < 0)
      return QString();
    text.insert(at + int(std::strlen(after)), piece);
    return text;
  };
  QString lateElement = seeded;
  lateElement.replace(QLatin1String("</signals>\n"),
                      QLatin1String("</signals>\n<elements>\n<element name=\"LATE\" library=\"seed\" "
                                    "package=\"SOIC8\" value=\"L\" x=\"30.5\" y=\"12.5\" rot=\"R90\"/>\n"
                                    "</elements>\n"));
  QString lateRules = moved("<designrules", "</designrules>\n", "</signals>\n");
  // Wider rings than the default rules give, so that the pads' and vias' boxes change.
  lateRules.replace(QRegularExpression(QStringLiteral("<param name=\"rlMinPadTop\" value=\"[^\"]*\"/>")),
                    QStringLiteral("<param name=\"rlMinPadTop\" value=\"0.6mm\"/>"));
  lateRules.replace(QRegularExpression(QStringLiteral("<param name=\"rlMinViaOuter\" value=\"[^\"]*\"/>")),
                    QStringLiteral("<param name=\"rlMinViaOuter\" value=\"0.5mm\"/>"));
  QString vectorFont = seeded;
  vectorFont.replace(QLatin1String("alwaysvectorfont=\"no\""), QLatin1String("alwaysvectorfont=\"yes\""));
  // Files before 8.3 keep the old vector font, which changes the boxes of its texts.
  QString oldVersion = seeded;
  oldVersion.replace(QRegularExpression(QStringLiteral("<kelvo version=\"[0-9.]*\">")),
                     QStringLiteral("<kelvo version=\"8.2\">"));
  oldVersion.replace(QLatin1String("layer=\"21\">SEED"), QLatin1String("layer=\"21\" font=\"vector\">SEED"));
  QString lateSettings = seeded;
  lateSettings.replace(QLatin1String("</board>\n"),
                       QLatin1String("</board>\n<settings>\n<setting alwaysvectorfont=\"yes\"/>\n</settings>\n"));

  const struct {
    const char* what;
    QString text;
  } cases[] = {
      {"the writer's order", seeded},
      {"an element after the signals", lateElement},
      {"design rules after the signals", lateRules},
      {"layers after the board", moved("<layers>", "</layers>\n", "</board>\n")},
      {"a vector-font setting after the board", lateSettings},
      {"a vector-font setting that the user's choice replaces", vectorFont},
      {"a file of version 8.2", oldVersion},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.text.isEmpty()) << c.what;
    QString report;
    const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("order.brd"), c.text, &report));
    ASSERT_TRUE(drawing && drawing->GetBoard()) << c.what << ": " << report.toStdString();
    EXPECT_GE(drawing->GetBoard()->GetElements().Count(), 300 + 6) << c.what;
    const tLocatorAnswers loaded = LocatorAnswers(*drawing);
    EXPECT_GT(loaded.size(), 2000u) << c.what;
    drawing->RebuildLocators();
    const tLocatorAnswers rebuilt = LocatorAnswers(*drawing);
    EXPECT_EQ(rebuilt.size(), loaded.size()) << c.what;
    const auto differ = std::mismatch(loaded.begin(), loaded.end(), rebuilt.begin(), rebuilt.end());
    EXPECT_TRUE(differ.first == loaded.end())
        << c.what << ": the answers differ from the " << differ.first - loaded.begin() << "th on, on layer "
        << std::get<0>(*differ.first);
  }
}

// The index of a loaded board holds each pad and SMD under the box it has, whatever its
// kind and turn: the rebuild works out the box once for contacts alike, which pads that
// differ in one field only, turns other than quarters and mirrored elements must not share.
TEST(DesignFiles, ALoadedBoardIndexesEveryKindOfContactUnderItsOwnBox)
{
  cMessageAnswers answers;
  QString text = MakeSeededBoardText(2, 3, 0);
  // Pairs that differ in one field each: drill, diameter, shape, first, stop mask, turn.
  const QString pads = QStringLiteral(
      "<pad name=\"1\" x=\"-5\" y=\"0\" drill=\"0.8\"/>\n"
      "<pad name=\"2\" x=\"-3\" y=\"0\" drill=\"1\"/>\n"
      "<pad name=\"3\" x=\"-1\" y=\"0\" drill=\"0.8\" diameter=\"2.2\"/>\n"
      "<pad name=\"4\" x=\"1\" y=\"0\" drill=\"0.8\" shape=\"long\"/>\n"
      "<pad name=\"5\" x=\"3\" y=\"0\" drill=\"0.8\" shape=\"offset\"/>\n"
      "<pad name=\"6\" x=\"5\" y=\"0\" drill=\"0.8\" shape=\"square\" first=\"yes\"/>\n"
      "<pad name=\"7\" x=\"-5\" y=\"3\" drill=\"0.8\" shape=\"square\"/>\n"
      "<pad name=\"8\" x=\"-3\" y=\"3\" drill=\"0.8\" stop=\"no\"/>\n"
      "<pad name=\"9\" x=\"-1\" y=\"3\" drill=\"0.8\" shape=\"long\" rot=\"R90\"/>\n"
      "<pad name=\"10\" x=\"1\" y=\"3\" drill=\"0.8\" shape=\"long\" rot=\"R45\"/>\n"
      "<pad name=\"11\" x=\"3\" y=\"3\" drill=\"0.8\" shape=\"offset\" rot=\"R270\"/>\n"
      "<smd name=\"12\" x=\"-5\" y=\"-3\" dx=\"1\" dy=\"2\" layer=\"1\"/>\n"
      "<smd name=\"13\" x=\"-3\" y=\"-3\" dx=\"2\" dy=\"1\" layer=\"1\"/>\n"
      "<smd name=\"14\" x=\"-1\" y=\"-3\" dx=\"1\" dy=\"2\" layer=\"1\" stop=\"no\"/>\n"
      "<smd name=\"15\" x=\"1\" y=\"-3\" dx=\"1\" dy=\"2\" layer=\"1\" rot=\"R90\"/>\n"
      "<smd name=\"16\" x=\"3\" y=\"-3\" dx=\"1\" dy=\"2\" layer=\"1\" rot=\"R30\"/>\n"
      "<smd name=\"17\" x=\"5\" y=\"-3\" dx=\"1.27\" dy=\"0.635\" layer=\"16\"/>\n");
  text.replace(QLatin1String("</packages>"),
               QStringLiteral("<package name=\"KINDS\">\n") + pads + QStringLiteral("</package>\n</packages>"));
  QString elements;
  const char* const turns[] = {"R0", "R90", "R180", "R270", "MR0", "MR90", "R45", "MR135", "R12.5"};
  int number = 0;
  for (const char* turn : turns)
    for (const char* at : {"x=\"20\" y=\"20\"", "x=\"-40.1\" y=\"7.3\""})
      elements += QStringLiteral("<element name=\"K%1\" library=\"seed\" package=\"KINDS\" value=\"K\" %2 rot=\"%3\"/>\n")
                      .arg(++number)
                      .arg(QLatin1String(at), QLatin1String(turn));
  text.replace(QLatin1String("</elements>"), elements + QStringLiteral("</elements>"));
  // Rings and mask frames that differ with the drill and the size, and long pads that reach.
  for (const auto& rule : {std::pair<const char*, const char*>{"rlMinPadTop", "0.3mm"}, {"rvPadTop", "0.4"},
                           {"mlMinStopFrame", "0.15mm"}, {"mvStopFrame", "0.2"}, {"psElongationLong", "120"}})
    text.replace(QRegularExpression(QStringLiteral("<param name=\"%1\" value=\"[^\"]*\"/>").arg(QLatin1String(rule.first))),
                 QStringLiteral("<param name=\"%1\" value=\"%2\"/>").arg(QLatin1String(rule.first), QLatin1String(rule.second)));
  QString report;
  const std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("kinds.brd"), text, &report));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  int checked = 0;
  std::vector<cBox> boxes;
  for (int turn = 0; turn < int(std::size(turns)); ++turn)
    for (int place = 0; place < 2; ++place) {
      const QString name = QStringLiteral("K%1").arg(turn * 2 + place + 1);
      oElement* element = drawing->GetBoard()->FindElement(name);
      ASSERT_TRUE(element && element->GetPlacedPackage()) << name.toStdString();
      for (oAny* contact : element->GetContacts()) {
        ASSERT_TRUE(contact->IsIndexed()) << name.toStdString() << " " << contact->GetName().toStdString();
        // Worked out afresh, outside the rebuild.
        const cBox box = contact->GetBoundingBox();
        EXPECT_TRUE(contact->GetArea() == box)
            << name.toStdString() << " (" << turns[turn] << ") contact " << contact->GetName().toStdString();
        boxes.push_back(box);
        ++checked;
      }
    }
  EXPECT_EQ(checked, int(std::size(turns)) * 2 * 17);
  // The kinds do give boxes of different sizes, or the table would show nothing.
  std::vector<std::pair<int32_t, int32_t>> sizes;
  for (const cBox& box : boxes)
    sizes.emplace_back(box.right - box.left, box.top - box.bottom);
  std::sort(sizes.begin(), sizes.end());
  EXPECT_GT(std::unique(sizes.begin(), sizes.end()) - sizes.begin(), 12);
}

namespace {

// What one load of a file adds to this process: its resident set's peak above the start,
// and at its end the growth of the anonymous memory (the heap and the like), of the pages
// of the program and its libraries that it ran for the first time, and of the blocks the
// heap has handed out. The anonymous growth depends on the room freed blocks left in the
// heap before; the blocks handed out are what the board holds, whatever room it found.
struct tLoadGrowth {
  long long added = 0, anonKb = 0, fileKb = 0, heapKb = 0;
};

long long HeapInUseKilobytes()
{
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>((info.uordblks + info.hblkhd) / 1024);
}

tLoadGrowth MeasureLoad(const QString& source, std::unique_ptr<oDrawing>& drawing)
{
  const long long anonStart = StatusKilobytes("RssAnon"), fileStart = StatusKilobytes("RssFile");
  const long long heapStart = HeapInUseKilobytes();
  const cPeakProbe probe;
  drawing.reset(LoadDrawingFile(source, cFileLocation(source), false, true));
  tLoadGrowth growth;
  growth.heapKb = HeapInUseKilobytes() - heapStart;
  growth.anonKb = StatusKilobytes("RssAnon") - anonStart;
  growth.fileKb = StatusKilobytes("RssFile") - fileStart;
  growth.added = probe.Added();
  return growth;
}

constexpr char kFirstLoadFile[] = "KELVO_BENCHMARK_FIRST_LOAD";

// The first load of the seeded board in a fresh process of this program, made as the load
// benchmark once counted it, after the board's text was made: with the program's code
// that load runs for the first time.
tLoadGrowth MeasureFirstLoadInAFreshProcess(int elementCount, int pourCount)
{
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QLatin1String(kFirstLoadFile), QStringLiteral("%1 %2").arg(elementCount).arg(pourCount));
  process.setProcessEnvironment(environment);
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DesignFiles.DISABLED_FirstLoadInAFreshProcess")});
  tLoadGrowth growth;
  if (!process.waitForFinished(120000))
    return growth;
  for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
    if (line.startsWith("first load:")) {
      const QList<QByteArray> words = line.mid(11).trimmed().split(' ');
      growth.added = words.value(0).toLongLong();
      growth.anonKb = words.value(1).toLongLong();
      growth.fileKb = words.value(2).toLongLong();
      growth.heapKb = words.value(3).toLongLong();
    }
  return growth;
}

// A speed record, not a check of speed: the time to load and to save a seeded board beside
// the time of a bare pass of the XML reader over the same file, so that what the model
// costs above plain parsing shows, and what each adds to the resident memory at its peak.
// The best of several rounds stands, since other work shares the machine. The hash of the
// saved text must stay the same when either is made faster.
//
// The first load in a process runs much of the reader's and the model's code for the first
// time, and those pages of the program count as resident from then on, a megabyte or more
// that no board holds. A small board is loaded and let go first, so that the measured loads
// add what the board holds; the first load of the measured file in a fresh process is
// measured too, in a process of its own, and printed on its own line.
void RunLoadSaveBenchmark(int elementCount, int pourCount, int rounds)
{
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString source = folder.filePath(QStringLiteral("seeded.brd"));
  const QString target = folder.filePath(QStringLiteral("saved.brd"));
  const QString warmUp = folder.filePath(QStringLiteral("warm-up.brd"));
  // The warm-up comes before the board's text is made, which takes and lets go of far more
  // than the small board held: the measured load then finds the heap as a first load after
  // making the text found it, and takes nothing the warm-up left.
  const QByteArray warmUpText = MakeSeededBoardText(2, 40, 2).toUtf8();
  ASSERT_TRUE(WriteFileBytes(warmUp, warmUpText));
  tLoadGrowth warm;
  {
    std::unique_ptr<oDrawing> drawing;
    warm = MeasureLoad(warmUp, drawing);
    ASSERT_TRUE(drawing);
  }
  const QByteArray text = MakeSeededBoardText(1, elementCount, pourCount).toUtf8();
  ASSERT_TRUE(WriteFileBytes(source, text));
  const tLoadGrowth fresh = MeasureFirstLoadInAFreshProcess(elementCount, pourCount);

  qint64 loadMs = -1, saveMs = -1, parseMs = -1;
  long long parseKb = 0, loadPeakKb = 0, parsePeakKb = 0;
  // Of the round that added most.
  tLoadGrowth load;
  int tokens = 0;
  QByteArray saved;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer timer;
    {
      std::unique_ptr<oDrawing> drawing;
      timer.start();
      const tLoadGrowth growth = MeasureLoad(source, drawing);
      const qint64 ms = timer.elapsed();
      if (growth.added > load.added || round == 0)
        load = growth;
      loadPeakKb = std::max(loadPeakKb, StatusKilobytes("VmHWM"));
      ASSERT_TRUE(drawing);
      loadMs = loadMs < 0 ? ms : std::min(loadMs, ms);
      timer.restart();
      QString error;
      ASSERT_TRUE(drawing->Save(target, false, false, error, false, false)) << error.toStdString();
      const qint64 saving = timer.elapsed();
      saveMs = saveMs < 0 ? saving : std::min(saveMs, saving);
    }
    saved = ReadFileBytes(target);

    const cPeakProbe probe;
    timer.restart();
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    tokens = 0;
    while (!reader.atEnd()) {
      reader.readNext();
      ++tokens;
    }
    const qint64 ms = timer.elapsed();
    parseKb = std::max(parseKb, probe.Added());
    parsePeakKb = std::max(parsePeakKb, probe.Peak());
    parseMs = parseMs < 0 ? ms : std::min(parseMs, ms);
    EXPECT_FALSE(reader.hasError());
  }
  if (saved != text) {
    const QList<QByteArray> a = saved.split('\n'), b = text.split('\n');
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) {
        ADD_FAILURE() << "the saved text differs from the text loaded at line " << i + 1 << ":\n"
                      << a[i].constData() << "\nloaded: " << b[i].constData();
        break;
      }
    EXPECT_EQ(a.size(), b.size());
  }

  const double bare = double(std::max<qint64>(parseMs, 1));
  const double fileKb = double(std::max(1, int(text.size()))) / 1024.0;
  std::printf("seeded board of %d elements, best of %d: load %lld ms, save %lld ms, bare XML pass %lld ms "
              "(%d tokens); load %.1fx, save %.1fx the bare pass; %d bytes, hash %016llx\n"
              "the board's memory, peak resident memory above the start of the load (after a warm-up load): "
              "%lld kB; the file is %d kB: the board %.1fx the file\n"
              "of it at the load's end: anonymous memory %lld kB (%.1fx the file), pages of the program and its "
              "libraries run for the first time %lld kB; heap blocks held %lld kB (%.1fx the file); bare XML "
              "pass %lld kB; the process's peak %lld kB\n"
              "the warm-up load before (a board of %d kB, the first load in this process): %lld kB, of it "
              "anonymous %lld kB, pages of the program and its libraries run for the first time %lld kB\n"
              "the whole process's figure of the first load of this board in a fresh process, as counted "
              "before (code pages included): %lld kB = %.1fx the file, of it anonymous %lld kB, pages of the program and its "
              "libraries run for the first time %lld kB, heap blocks held %lld kB\n",
              elementCount, rounds, static_cast<long long>(loadMs), static_cast<long long>(saveMs),
              static_cast<long long>(parseMs), tokens, double(loadMs) / bare, double(saveMs) / bare,
              int(saved.size()), static_cast<unsigned long long>(HashText(QString::fromUtf8(saved))), load.added,
              int(text.size() / 1024), double(load.added) / fileKb, load.anonKb, double(load.anonKb) / fileKb,
              load.fileKb, load.heapKb, double(load.heapKb) / fileKb, parseKb, std::max(loadPeakKb, parsePeakKb), int(warmUpText.size() / 1024), warm.added,
              warm.anonKb, warm.fileKb, fresh.added, double(fresh.added) / fileKb, fresh.anonKb, fresh.fileKb, fresh.heapKb);
  // The fresh process must have measured a load, or the line above reports nothing.
  EXPECT_GT(fresh.added, 0);
}

} // namespace

// The names and values a board keeps from its file are in blocks of their own size, read
// by either reader: the reading buffers grow ahead of the text, and a board of thousands
// of elements and signals would otherwise keep that room in every one of them.
TEST(DesignFiles, ALoadedBoardKeepsItsNamesAndValuesWithoutSpareRoom)
{
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString source = folder.filePath(QStringLiteral("seeded.brd"));
  ASSERT_TRUE(WriteFileBytes(source, MakeSeededBoardText(3, 300, 2).toUtf8()));
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "quick scan" : "stream reader");
    cXmlReadContext::SetQuickScanning(quick);
    std::unique_ptr<oDrawing> drawing(LoadDrawingFile(source, cFileLocation(source), false, true));
    cXmlReadContext::SetQuickScanning(true);
    ASSERT_TRUE(drawing && drawing->GetBoard());
    int elementCount = 0, signalCount = 0;
    ForEachObject(drawing->GetBoard()->GetElements(), [&](oAny* object) {
      ++elementCount;
      for (const QString& text : {object->GetName(), object->GetValue()})
        EXPECT_LE(text.capacity(), text.size() + 1) << object->GetName().toStdString() << " " << text.toStdString();
    });
    ForEachObject(drawing->GetBoard()->GetSignals(), [&](oAny* object) {
      ++signalCount;
      EXPECT_LE(object->GetName().capacity(), object->GetName().size() + 1) << object->GetName().toStdString();
    });
    EXPECT_EQ(elementCount, 300);
    EXPECT_EQ(signalCount, 300);
  }
}

// The step of the load benchmark that runs in a process of its own: the first load of the
// seeded board of the size it is given, made as the benchmark makes it, with the memory it
// adds printed for the benchmark to read.
TEST(DesignFiles, DISABLED_FirstLoadInAFreshProcess)
{
  const QStringList sizes = qEnvironmentVariable(kFirstLoadFile).split(QLatin1Char(' '));
  if (sizes.size() != 2)
    GTEST_SKIP() << "run by the load benchmark";
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString source = folder.filePath(QStringLiteral("seeded.brd"));
  ASSERT_TRUE(WriteFileBytes(source, MakeSeededBoardText(1, sizes[0].toInt(), sizes[1].toInt()).toUtf8()));
  std::unique_ptr<oDrawing> drawing;
  const tLoadGrowth growth = MeasureLoad(source, drawing);
  ASSERT_TRUE(drawing);
  std::printf("first load: %lld %lld %lld %lld\n", growth.added, growth.anonKb, growth.fileKb, growth.heapKb);
}

TEST(DesignFiles, DISABLED_LoadSaveBenchmark)
{
  RunLoadSaveBenchmark(2000, 8, 5);
}

// The same board ten times over, to show that loading grows in step with the board.
TEST(DesignFiles, DISABLED_LoadSaveBenchmarkLarge)
{
  RunLoadSaveBenchmark(20000, 80, 3);
}

namespace {

// A fixture of the tests' data with some of its names given a control character: each
// "~" of an edit's replacement stands for the character, written as a character
// reference, as the file writer writes a tab or a line break in an attribute, or with
// the raw flag as the character itself (in UTF-8).
QByteArray FixtureWithControlCharacter(const char* file, const std::vector<std::pair<const char*, const char*>>& edits,
                                       char16_t control, bool raw = false)
{
  QString text = QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") + file));
  const QString reference = raw ? QString(QChar(control)) : QStringLiteral("&#%1;").arg(int(control));
  for (const auto& edit : edits) {
    const QString from = QString::fromUtf8(edit.first);
    EXPECT_TRUE(text.contains(from)) << file << ": " << edit.first;
    text.replace(from, QString::fromUtf8(edit.second).replace(QLatin1Char('~'), reference));
  }
  return text.toUtf8();
}

// The attribute values of a written file that hold a control character, raw or as a
// character reference.
QStringList AttributesWithControlCharacters(const QString& text)
{
  static const QRegularExpression value(QStringLiteral("\\w+=\"[^\"]*(&#|[\\x{1}-\\x{1f}\\x{7f}-\\x{9f}])[^\"]*\""));
  QStringList found;
  for (auto it = value.globalMatch(text); it.hasNext();)
    found << it.next().captured(0);
  return found;
}

} // namespace

// A name that holds a tab, a line break or another control character can't be made by
// the editing commands, but files that hold one must still open: the file loads, each
// such name gets a new one without the characters (a layer's with blanks, any other
// with "_" and a counter where the name is taken), the load report names each, the
// references follow their objects, and what the drawing writes holds none and reads
// again as written. U+0001 and the other C0 characters but tab, line feed and carriage
// return are no characters of an XML file at all, refused by the XML reader itself:
// DEL and a C1 character stand for the control characters a file can hold, written as
// references and as themselves (a tab or a line break as itself is a blank in XML).
TEST(DesignFiles, NamesWithControlCharactersLoadUnderNewNamesThatWriteAndReadAgain)
{
  cMessageAnswers answers;
  struct Case {
    const char* kind;
    const char* file;
    std::vector<std::pair<const char*, const char*>> edits;
    // Each "~" stands for the character as the report shows it, "<U+0009>".
    const char* report;
    std::vector<const char*> written;
  } cases[] = {
      {"layer", "design.brd", {{"name=\"Top\"", "name=\"To~p\""}},
       "line 11: control characters in the name 'To~p' of layer 1 have been replaced by blanks\n",
       {"<layer number=\"1\" name=\"To p\" "}},
      {"element and its contact references",
       "design.brd",
       {{"element name=\"R1\"", "element name=\"R~1\""}, {"element=\"R1\"", "element=\"R~1\""}},
       "Following element names contained control characters that have been replaced by '_':\n\n 'R~1' -> 'R_1'\n",
       {"<element name=\"R_1\" ", "<contactref element=\"R_1\" pad=\"1\"/>", "<contactref element=\"R_1\" pad=\"2\"/>"}},
      {"element whose new name is taken",
       "design.brd",
       {{"element name=\"R1\"", "element name=\"R~1\""},
        {"element=\"R1\"", "element=\"R~1\""},
        {"element name=\"Q1\"", "element name=\"R_1\""},
        {"element=\"Q1\"", "element=\"R_1\""}},
       "Following element names contained control characters that have been replaced by '_':\n\n 'R~1' -> 'R_1@1'\n",
       {"<element name=\"R_1@1\" ", "<element name=\"R_1\" ", "<contactref element=\"R_1@1\" pad=\"1\"/>",
        "<contactref element=\"R_1\" pad=\"1\"/>"}},
      {"signal", "design.brd", {{"signal name=\"GND\"", "signal name=\"G~ND\""}},
       "Following signal names contained control characters that have been replaced by '_':\n\n 'G~ND' -> 'G_ND'\n",
       {"<signal name=\"G_ND\" "}},
      {"package", "design.brd", {{"name=\"R0805\"", "name=\"R08~05\""}, {"package=\"R0805\"", "package=\"R08~05\""}},
       "Following package names contained control characters that have been replaced by '_':\n\n 'R08~05' -> 'R08_05'\n",
       {"<package name=\"R08_05\">", "<element name=\"R1\" library=\"fix\" package=\"R08_05\" "}},
      {"pad and its contact reference",
       "design.brd",
       {{"<smd name=\"2\"", "<smd name=\"2~\""}, {"element=\"R1\" pad=\"2\"", "element=\"R1\" pad=\"2~\""}},
       "Following pad names contained control characters that have been replaced by '_':\n\n '2~' -> '2_'\n",
       {"<smd name=\"2_\" ", "<contactref element=\"R1\" pad=\"2_\"/>"}},
      {"part, its instance and its pin references",
       "design.sch",
       {{"part name=\"R1\"", "part name=\"R~1\""}, {"part=\"R1\"", "part=\"R~1\""}},
       "Following part names contained control characters that have been replaced by '_':\n\n 'R~1' -> 'R_1'\n",
       {"<part name=\"R_1\" ", "<instance part=\"R_1\" gate=\"G$1\" ", "<pinref part=\"R_1\" gate=\"G$1\" pin=\"2\"/>"}},
      {"net of two sheets", "two_sheets.sch", {{"net name=\"VCC\"", "net name=\"V~CC\""}},
       "Following net names contained control characters that have been replaced by '_':\n\n 'V~CC' -> 'V_CC'\n",
       {"<net name=\"V_CC\" "}},
      {"gate, the instances and pin references of it and its connects",
       "design.sch",
       {{"gate name=\"G$1\" symbol=\"NPN\"", "gate name=\"G~1\" symbol=\"NPN\""},
        {"connect gate=\"G$1\" pin=\"B\"", "connect gate=\"G~1\" pin=\"B\""},
        {"connect gate=\"G$1\" pin=\"C\"", "connect gate=\"G~1\" pin=\"C\""},
        {"connect gate=\"G$1\" pin=\"E\"", "connect gate=\"G~1\" pin=\"E\""},
        {"part=\"Q1\" gate=\"G$1\"", "part=\"Q1\" gate=\"G~1\""}},
       "Following gate names contained control characters that have been replaced by '_':\n\n 'G~1' -> 'G_1'\n",
       {"<gate name=\"G_1\" symbol=\"NPN\" ", "<connect gate=\"G_1\" pin=\"B\" pad=\"2\"/>",
        "<instance part=\"Q1\" gate=\"G_1\" ", "<pinref part=\"Q1\" gate=\"G_1\" pin=\"B\"/>"}},
      {"pin, its connect and its pin reference",
       "design.sch",
       {{"pin name=\"B\"", "pin name=\"B~\""}, {"pin=\"B\"", "pin=\"B~\""}},
       "Following pin names contained control characters that have been replaced by '_':\n\n 'B~' -> 'B_'\n",
       {"<pin name=\"B_\" ", "<connect gate=\"G$1\" pin=\"B_\" pad=\"2\"/>", "<pinref part=\"Q1\" gate=\"G$1\" pin=\"B_\"/>"}},
      {"symbol", "design.sch", {{"symbol name=\"NPN\"", "symbol name=\"N~PN\""}, {"symbol=\"NPN\"", "symbol=\"N~PN\""}},
       "Following symbol names contained control characters that have been replaced by '_':\n\n 'N~PN' -> 'N_PN'\n",
       {"<symbol name=\"N_PN\">", "<gate name=\"G$1\" symbol=\"N_PN\" "}},
      {"device set and device",
       "design.sch",
       {{"deviceset name=\"BC547\"", "deviceset name=\"BC~547\""},
        {"deviceset=\"BC547\"", "deviceset=\"BC~547\""},
        {"device name=\"0805\"", "device name=\"08~05\""},
        {"device=\"0805\"", "device=\"08~05\""}},
       "Following device set names contained control characters that have been replaced by '_':\n\n"
       " 'BC~547' -> 'BC_547'\n"
       "Following device names contained control characters that have been replaced by '_':\n\n"
       " '08~05' -> '08_05'\n",
       {"<deviceset name=\"BC_547\" ", "<device name=\"08_05\" ", "<part name=\"Q1\" library=\"fix\" deviceset=\"BC_547\" ",
        "<part name=\"R1\" library=\"fix\" deviceset=\"R\" device=\"08_05\" "}},
      {"bus", "design.sch", {{"bus name=\"B$1:", "bus name=\"B~1:"}},
       "Following bus names contained control characters that have been replaced by '_':\n\n 'B~1:N$1,GND' -> "
       "'B_1:N$1,GND'\n",
       {"<bus name=\"B_1:N$1,GND\">"}},
      {"port and the net of its name in the module",
       "modules.sch",
       {{"port name=\"IN\"", "port name=\"I~N\""}, {"port=\"IN\"", "port=\"I~N\""}, {"net name=\"IN\"", "net name=\"I~N\""}},
       "Following net names contained control characters that have been replaced by '_':\n\n 'I~N' -> 'I_N'\n"
       "Following port names contained control characters that have been replaced by '_':\n\n 'I~N' -> 'I_N'\n",
       {"<port name=\"I_N\" ", "<net name=\"I_N\" ", "<portref moduleinst=\"A1\" port=\"I_N\"/>"}},
      {"module and module instance",
       "modules.sch",
       {{"module name=\"AMP\"", "module name=\"A~MP\""},
        {"module=\"AMP\"", "module=\"A~MP\""},
        {"moduleinst name=\"A1\"", "moduleinst name=\"A~1\""},
        {"moduleinst=\"A1\"", "moduleinst=\"A~1\""}},
       "Following module names contained control characters that have been replaced by '_':\n\n 'A~MP' -> 'A_MP'\n"
       "Following module instance names contained control characters that have been replaced by '_':\n\n"
       " 'A~1' -> 'A_1'\n",
       {"<module name=\"A_MP\" ", "<moduleinst name=\"A_1\" module=\"A_MP\" ", "<portref moduleinst=\"A_1\" port=\"IN\"/>"}},
  };
  for (const bool quick : {true, false}) {
    cXmlReadContext::SetQuickScanning(quick);
    for (const Case& c : cases) {
      for (const auto& [control, raw] : {std::pair<char16_t, bool>{u'\t', false}, {u'\n', false}, {u'\r', false},
                                         {u'\x7f', false}, {u'\x85', false}, {u'\x7f', true}, {u'\x85', true}}) {
        const QString shown = QStringLiteral("<U+%1>").arg(int(control), 4, 16, QLatin1Char('0')).toUpper();
        SCOPED_TRACE(std::string(c.kind) + ", " + shown.toStdString() + (raw ? " as itself" : " as a reference") +
                     (quick ? ", quick scan" : ", stream reader"));
        const QByteArray bytes = FixtureWithControlCharacter(c.file, c.edits, control, raw);
        const QString name = QString::fromLatin1(c.file);
        QString report;
        const std::unique_ptr<oDrawing> loaded(LoadDrawingFromBytes(name, bytes, &report));
        EXPECT_TRUE(loaded) << report.toStdString();
        if (!loaded)
          continue;
        EXPECT_EQ(report.toStdString(),
                  (QStringLiteral("Loading %1 ...\n\nWarning(s):\n\n").arg(name) +
                   QString::fromUtf8(c.report).replace(QLatin1Char('~'), shown) + QLatin1Char('\n'))
                    .toStdString());
        const QString written = loaded->WriteString();
        EXPECT_EQ(AttributesWithControlCharacters(written), QStringList());
        for (const char* part : c.written)
          EXPECT_TRUE(written.contains(QString::fromUtf8(part))) << part;
        // Read by the program's own reader, the written file needs no fix any more.
        QString again;
        const std::unique_ptr<oDrawing> reread(LoadDrawingFromBytes(name, written.toUtf8(), &again));
        EXPECT_TRUE(reread) << again.toStdString();
        if (!reread)
          continue;
        EXPECT_EQ(again, QString());
        EXPECT_EQ(reread->WriteString().toStdString(), written.toStdString());
      }
    }
  }
  cXmlReadContext::SetQuickScanning(true);
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// The program opens such a board and writes it, as a user would run it.
TEST(DesignFiles, ABoardWithAControlCharacterInALayerNameOpensAndWritesInARunOfTheProgram)
{
  QTemporaryDir folder;
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("ly.brd")),
                             FixtureWithControlCharacter("design.brd",
                                                         {{"<layer number=\"1\" ",
                                                           "<layer number=\"200\" name=\"a~b\" color=\"1\" fill=\"1\" "
                                                           "visible=\"yes\" active=\"yes\"/>\n<layer number=\"1\" "}},
                                                         u'\t')));
  cProcessOptions options;
  options.workingDirectory = folder.path();
  options.timeoutMs = 30000;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("WRITE @o.brd; QUIT"), QStringLiteral("ly.brd")},
                                      options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.standardOutput.toStdString() << run.standardError.toStdString();
  // The load report goes where the messages of a run without a display go.
  const QByteArray said = run.standardOutput + run.standardError;
  EXPECT_TRUE(said.contains("control characters in the name 'a<U+0009>b' of layer 200 have been replaced by blanks"))
    << said.toStdString();
  const QByteArray written = ReadFileBytes(folder.filePath(QStringLiteral("o.brd")));
  ASSERT_FALSE(written.isEmpty());
  QString report;
  const std::unique_ptr<oDrawing> reread(LoadDrawingFromBytes(QStringLiteral("o.brd"), written, &report));
  ASSERT_TRUE(reread) << report.toStdString();
  EXPECT_EQ(report, QString());
  const oLayer* layer = reread->FindLayerByNumber(200);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetName(), QStringLiteral("a b"));
}

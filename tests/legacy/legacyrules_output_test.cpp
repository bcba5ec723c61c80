/*
 * Checks the texts for net classes, design rules and autorouter passes that are written for an
 * older board, by giving them to the readers of the current model. The fixture adds binary blocks
 * to a small board, writes the file and reads it into a DrawingObject, and WriteSettings() turns
 * the result into three texts. These must be read without warnings, and their lines must come back
 * in the same order when the current classes write them again. The autorouter passes are kept
 * outside the drawing, so the fixture clears them after each test.
 */
#include "legacy/autorouterpasses.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyreader.h"
#include "legacy/legacyrules.h"
#include "legacy/updatereport.h"
#include "legacyblocks.h"
#include "legacyfixtures.h"

#include "autorouter/arparams.h"
#include "checks/designrules.h"
#include "model/parsexml.h"

#include "message_answers.h"
#include "process_runner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

namespace Update60Functions {
namespace {

// What the writers give for the board of drawing: <classes>, <designrules> and
// <autorouter>, each as its own text.
struct tWrittenSettings {
  QString classes;
  QString rules;
  QString autorouter;
};

// Runs the three writers over what the last reading left. WriteAutorouter() takes no board but
// writes the shared pass list, so call this before another file is read. Without a board, the test
// is marked as failed and the texts stay empty.
tWrittenSettings WriteSettings(DrawingObject& drawing)
{
  tWrittenSettings written;
  BoardObject* board = drawing.GetBoard();
  EXPECT_NE(board, nullptr);
  if (!board)
    return written;
  QTextStream classes(&written.classes);
  WriteNetClasses(classes, *board);
  // Each stream is flushed before the function returns, because text still in its buffer would
  // reach the string too late for the caller.
  classes.flush();
  QTextStream rules(&written.rules);
  WriteDesignRules(rules, *board);
  rules.flush();
  QTextStream autorouter(&written.autorouter);
  WriteAutorouter(autorouter);
  autorouter.flush();
  return written;
}

// True when every line of part stands in whole, in the same order, among those of all.
bool LinesKeptInOrder(const QString& part, const QString& all)
{
  const QStringList wanted = part.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const QStringList lines = all.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // One index runs through all and never goes back. With a, b wanted, the lines a, x, b pass,
  // while b, a fail, since nothing is left to find b in after a has matched.
  int at = 0;
  for (const QString& line : wanted) {
    while (at < lines.size() && lines[at] != line)
      ++at;
    if (at == lines.size()) {
      ADD_FAILURE() << "missing or out of order: " << line.toStdString();
      return false;
    }
    // Steps past the match, so a line that occurs twice in part needs two lines in all.
    ++at;
  }
  return true;
}

// WriteXml() gives only what stands inside the element. The enclosing element with the name is
// added here, so that the text can go back into ReadCurrentRules().
QString CurrentRulesText(const cDesignRules& rules)
{
  QString text;
  QTextStream out(&text);
  out << "<designrules" << XmlStringAttribute("name", rules.GetName()) << ">\n";
  rules.WriteXml(out);
  out << "</designrules>\n";
  out.flush();
  return text;
}

// The current reader of design rules over text; its warnings.
QStringList ReadCurrentRules(cDesignRules& rules, const QString& text)
{
  cXmlReadContext reader(text);
  reader.readNextStartElement();
  rules.ReadXml(reader);
  QStringList warnings = reader.GetWarnings();
  // A parse error is no warning to the reader, so it is added to the list. An empty result then
  // means that the text had neither.
  if (reader.hasError())
    warnings << reader.errorString();
  return warnings;
}

// The current reader of net classes over a <classes> element; its warnings.
QStringList ReadCurrentClasses(cDesignRules& rules, const QString& text)
{
  // The classes go into the rules object passed in, next to whatever it already holds. An element
  // that is not a class goes to SkipUnexpectedXmlElement(), so that it can turn up among the
  // warnings the tests compare with an empty list.
  cXmlReadContext reader(text);
  reader.readNextStartElement();
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() == QLatin1String("class"))
      rules.ReadXmlNetClass(reader);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  QStringList warnings = reader.GetWarnings();
  if (reader.hasError())
    warnings << reader.errorString();
  return warnings;
}

// The current reader of autorouter passes over an <autorouter> element.
QStringList ReadCurrentPasses(cArParams& params, const QString& text)
{
  cXmlReadContext reader(text);
  // Sets the pass list up anew, so that params holds no passes from earlier use when the first
  // pass element is read.
  params.ClearPasses();
  params.InitPasses(true);
  // Goes through every token and not only the children of the root, so a pass element is found at
  // whatever depth it stands.
  while (!reader.atEnd() && !reader.hasError()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("pass"))
      params.ReadPassElement(reader, nullptr, params.Passes());
  }
  QStringList warnings = reader.GetWarnings();
  if (reader.hasError())
    warnings << reader.errorString();
  return warnings;
}

class LegacySettingsOutputTest : public ::testing::Test {
protected:
  // The pass list outlives the drawing; without this the passes of one test would be written by
  // the next.
  ~LegacySettingsOutputTest() override { ClearPassList(); }

  // Adds blocks to the fixture board, writes it and reads it back. The file has one fixed name, so
  // a second call in a test replaces the first file.
  bool Read(const std::function<void(cLegacyFileWriter&)>& blocks, DrawingObject& drawing)
  {
    cLegacyFileWriter writer = legacyfixtures::BoardFile();
    blocks(writer);
    const QString path = dir.filePath(QStringLiteral("old.brd"));
    return writer.Write(path) && ReadLegacyFile(drawing, path, false);
  }

  QTemporaryDir dir;
  cMessageAnswers messages;
  cUpdateReport report;
};

TEST_F(LegacySettingsOutputTest, WithoutBlocksEightEmptyClassesAreWritten)
{
  DrawingObject drawing;
  ASSERT_TRUE(Read([](cLegacyFileWriter&) {}, drawing));
  const QStringList lines = WriteSettings(drawing).classes.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Two lines for the outer element, a start and an end line for each of the eight classes, and 1
  // + 2 + ... + 8 = 36 clearances, since class n lists its clearances to classes 0 to n: 54 lines
  // in all.
  ASSERT_EQ(lines.size(), 2 + 8 * 2 + 36);
  EXPECT_EQ(lines.first(), QStringLiteral("<classes>"));
  EXPECT_EQ(lines[1], QStringLiteral("<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">"));
  EXPECT_EQ(lines[2], QStringLiteral("<clearance class=\"0\" value=\"0\"/>"));
  EXPECT_EQ(lines[3], QStringLiteral("</class>"));
  EXPECT_EQ(lines[4], QStringLiteral("<class number=\"1\" name=\"\" width=\"0\" drill=\"0\">"));
  const int seventh = lines.indexOf(QStringLiteral("<class number=\"7\" name=\"\" width=\"0\" drill=\"0\">"));
  ASSERT_GT(seventh, 0);
  for (int j = 0; j < 8; ++j)
    EXPECT_EQ(lines[seventh + 1 + j], QStringLiteral("<clearance class=\"%1\" value=\"0\"/>").arg(j));
  EXPECT_EQ(lines.last(), QStringLiteral("</classes>"));
}

TEST_F(LegacySettingsOutputTest, ClassesWriteTheirClearancesUpToTheirOwnNumber)
{
  using legacyblocks::NetClassBlock;
  DrawingObject drawing;
  ASSERT_TRUE(Read(
      [](cLegacyFileWriter& w) {
        // This is the short form with a single clearance, which belongs to the class's own number,
        // here 2; the other clearances stay 0. The unit is 0.0001 mm, so 2540 is written as 0.254
        // and 6000 as 0.6.
        w.AddBlock(NetClassBlockTag, NetClassBlock("a&b", 2, {NetClassStartMarker, 2540, 6000, 2540, NetClassEndMarker}));
      },
      drawing));
  const QString classes = WriteSettings(drawing).classes;
  EXPECT_TRUE(classes.contains(QStringLiteral("<class number=\"2\" name=\"a&amp;b\" width=\"0.254\" drill=\"0.6\">\n"
                                              "<clearance class=\"0\" value=\"0\"/>\n"
                                              "<clearance class=\"1\" value=\"0\"/>\n"
                                              "<clearance class=\"2\" value=\"0.254\"/>\n"
                                              "</class>\n")))
    << classes.toStdString();
}

TEST_F(LegacySettingsOutputTest, TheCurrentReadersTakeWhatTheConverterWrites)
{
  using legacyblocks::NetClassBlock;
  using legacyblocks::NetClassPayload;
  tDesignRules stored;
  stored.name = QStringLiteral("four layers");
  stored.description = QStringLiteral("<language en>Rules</language en><language de>Regeln & mehr</language de>");
  stored.layerSetup = QStringLiteral("(1*2*15*16)");
  stored.SetInt(tDesignRules::mdWireWire, 2540);
  stored.SetInt(tDesignRules::msDrill, 3500);
  stored.SetReal(tDesignRules::rvViaOuter, 0.3);
  // The thicknesses are four-byte integers in a row, so an offset of 4 means the second copper
  // layer.
  stored.SetInt(tDesignRules::mtCopper + 4, 700);
  stored.SetByte(tDesignRules::checkGrid, 1);
  // InitPassDefaults() fills one shared working record. Each pass is therefore copied out of
  // WorkingPass() before the next call overwrites it.
  ResetPassRecord();
  InitPassDefaults(3);
  tAutorouterPass route = WorkingPass();
  route.routingGrid = 6350;
  route.cfVia = 12;
  route.cfBase[1] = 3;
  route.prefDir[1] = 12;
  InitPassDefaults(1);
  tAutorouterPass followMe = WorkingPass();
  followMe.routingGrid = 6350;
  followMe.prefDir[1] = 12;
  InitPassDefaults(4);
  tAutorouterPass optimize = WorkingPass();
  optimize.active = 0;
  optimize.mnRipupTotal = 50;
  DrawingObject drawing;
  ASSERT_TRUE(Read(
      [&](cLegacyFileWriter& w) {
        w.AddBlock(DesignRulesBlockTag, legacyblocks::DesignRulesBlock(stored));
        w.AddBlock(NetClassBlockTag, NetClassBlock("power", 1, NetClassPayload(5080, 8000, {2540, 3810})));
        w.AddBlock(AutorouterBlockTag, legacyblocks::AutorouterBlock(followMe));
        w.AddBlock(AutorouterBlockTag, legacyblocks::AutorouterBlock(route));
        w.AddBlock(AutorouterBlockTag, legacyblocks::AutorouterBlock(optimize));
      },
      drawing));
  const tWrittenSettings written = WriteSettings(drawing);
  const QString path = dir.filePath(QStringLiteral("settings.xml"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The three texts are put into one root element, because an XML document can have only one.
    // The scope closes the file before it is checked.
    file.write(("<settings>\n" + written.classes + written.rules + written.autorouter + "</settings>\n").toUtf8());
  }
  EXPECT_EQ(XmlLintErrors(path), QString());

  // Design rules: read, written in the current form, which holds every line of the
  // converted text and reads back to itself.
  cDesignRules rules;
  EXPECT_EQ(ReadCurrentRules(rules, written.rules), QStringList());
  EXPECT_EQ(rules.GetName(), QStringLiteral("four layers"));
  const QString current = CurrentRulesText(rules);
  // The grid check is one the current rules no longer have.
  QString known = written.rules;
  known.remove(QStringLiteral("<param name=\"checkGrid\" value=\"1\"/>\n"));
  // Makes sure the line was really found and removed. If its spelling changed, the comparison
  // below would otherwise fail for a reason that is hard to see.
  EXPECT_NE(known, written.rules);
  EXPECT_TRUE(LinesKeptInOrder(known, current)) << current.toStdString();
  cDesignRules again;
  EXPECT_EQ(ReadCurrentRules(again, current), QStringList());
  EXPECT_EQ(CurrentRulesText(again), current);

  // Net classes: 32 internal units to the older unit.
  EXPECT_EQ(ReadCurrentClasses(rules, written.classes), QStringList());
  const cNetClass* power = rules.GetNetClass(1);
  ASSERT_NE(power, nullptr);
  EXPECT_EQ(power->GetName(), QStringLiteral("power"));
  // An older unit is 0.0001 mm, so a width of 5080 is 0.508 mm, or 162560 in the current unit.
  EXPECT_EQ(power->GetWidth(), 5080 * 32);
  EXPECT_EQ(power->GetDrill(), 8000 * 32);
  EXPECT_EQ(power->GetClearance(0), 2540 * 32);
  EXPECT_EQ(power->GetClearance(1), 3810 * 32);

  // Autorouter: the current reader's text holds every line of the converted one.
  cArParams params;
  EXPECT_EQ(ReadCurrentPasses(params, written.autorouter), QStringList());
  // XmlText() leaves out the enclosing element, whose two lines also occur in the converted text
  // and have to be found.
  const QString passes = QStringLiteral("<autorouter>\n") + params.XmlText() + QStringLiteral("</autorouter>\n");
  EXPECT_TRUE(LinesKeptInOrder(written.autorouter, passes)) << passes.toStdString();
  cArParams reread;
  EXPECT_EQ(ReadCurrentPasses(reread, passes), QStringList());
  EXPECT_EQ(reread.XmlText(), params.XmlText());
  // The pass stored with active = 0 must still be written, marked as not active, rather than
  // dropped.
  EXPECT_TRUE(written.autorouter.contains(QStringLiteral("<pass name=\"Optimize1\" refer=\"Default\" active=\"no\">")));
}

} // namespace
} // namespace Update60Functions

// What the file items of the control panel's tree read from their files: the summary
// column and the description of designs, CAM jobs, scripts, texts and SPICE models.
#include "controls/iconset.h"
#include "file_contents.h"
#include "files.h"
#include "scoped_setting.h"
#include "texttools.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test writes one file into a temporary folder, lists that folder through a tree entry and
// checks the item that appears. The expected texts therefore depend on the listing choosing the
// right kind of item for the name as well as on that item reading its file.
class PanelFileDescriptions : public ::testing::Test {
protected:
  static void SetUpTestSuite() { LoadSvgIcons(GetProgramFolder()); }
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  // The item the folder lists for the one file written into it.
  cPanelTreeBase* Item(const char* name, const QByteArray& bytes)
  {
    // Clearing the tree deletes the entry of the previous case with its children, so a pointer
    // from an earlier call is dead after this one. removeRecursively takes the folder itself away
    // too, which is why it is made again before the write.
    tree.clear();
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());
    if (!WriteFileBytes(folder.filePath(QLatin1String(name)), bytes))
      return nullptr;
    auto* entry = new cPanelTreeDir(&tree, QStringLiteral("Entry"), folder.path(), QString(), QStringLiteral("*"), 'Z',
                                    false);
    entry->setExpanded(true);
    // Null stands for no child, several children or a child of another type, so callers check it
    // before use.
    return entry->childCount() == 1 ? dynamic_cast<cPanelTreeBase*>(entry->child(0)) : nullptr;
  }

  QTemporaryDir folder;
  cScopedSetting header{"ControlPanel.Header1", nullptr};
  // Declared last and so destroyed first: header and the folder still exist while the tree goes.
  cPanelTree tree{nullptr};
};

TEST_F(PanelFileDescriptions, EachKindDescribesItselfFromItsFile)
{
  // The file holds 11 + 204800 bytes. The description keeps the first line and 131072 of the x
  // characters and ends in " ...", so the cut falls inside a line.
  const QByteArray big = "first line\n" + QByteArray(200 * 1024, 'x');
  const struct {
    const char* name;
    QByteArray bytes;
    // Null means the expected column is worked out from the description; an empty string means the
    // column stays empty even if there is a description, as for the two text files.
    const char* summary;
    QString description;
    bool dated;
  } cases[] = {
      {"job.cam", "not a job", "Unknown file format", QStringLiteral("Unknown file format"), false},
      // The summary is the description's first plain line, as for every item.
      {"run.scr", "#Makes a board\\nin two steps\n#and more\nGRID MM;\n#not this\n", nullptr,
       QStringLiteral("Makes a board<br>in two stepsand more"), false},
      {"plain.scr", "GRID MM;\n# too late\n", "", QString(), false},
      {"model.mdl", "*****\n* Diode model\n*  by someone\n*****\n* not this\n.model D1 D\n", "Diode model",
       QStringLiteral("Diode model\nby someone"), true},
      {"big.txt", big, "", QStringLiteral("first line\n") + QString(131072, QLatin1Char('x')) + QStringLiteral(" ..."),
       true},
      {"small.txt", "one\ntwo\n", "", QStringLiteral("one\ntwo\n"), true},
  };
  for (const auto& c : cases) {
    cPanelTreeBase* item = Item(c.name, c.bytes);
    ASSERT_TRUE(item) << c.name;
    EXPECT_EQ(item->text(2), c.summary ? QString::fromLatin1(c.summary) : GetFirstPlainTextLine(c.description))
        << c.name;
    EXPECT_EQ(item->GetDescription(), c.description) << c.name;
    EXPECT_EQ(!item->text(3).isEmpty(), c.dated) << c.name;
  }
}

TEST_F(PanelFileDescriptions, DesignsShowTheirStoredDescriptionOrTheirKind)
{
  const auto fixture = [](const char* name) {
    return ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/") + QLatin1String(name));
  };
  const struct {
    const char* name;
    QByteArray bytes;
    // The column shows the stored text without its tags. In the cases that fall back to the kind,
    // it stays empty and only the description names the kind.
    const char* summary;
    const char* description;
  } cases[] = {
      {"x.brd", fixture("model/data/design.brd"), "Fixture board", "Fixture <b>board</b>"},
      {"x.sch", fixture("model/data/design.sch"), "Fixture schematic", "Fixture <i>schematic</i>"},
      {"x.lbr", fixture("model/data/design.lbr"), "Parts for the fixtures", "Parts for the <b>fixtures</b>"},
      {"late.sch", fixture("model/data/late.sch"), "", "<b>Kelvo Schematic</b>"},
      {"plain.brd", "<?xml version=\"1.0\"?>\n<kelvo><drawing><board></board></drawing></kelvo>\n", "",
       "<b>Kelvo Board</b>"},
      {"broken.lbr", "not a library", "", "<b>Kelvo Library</b>"},
      {"block.dbl", fixture("commands/data/pastefile/block.dbl"), "A resistor to ground", "A resistor to ground"},
      {"broken.dbl", "<kelvo>", "", "<b>Kelvo Design Block</b>"},
  };
  for (const auto& c : cases) {
    // Stops on a fixture that came back empty. Otherwise late.sch could pass for the wrong reason,
    // as its expected text is the one that content without a description gets.
    ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
    cPanelTreeBase* item = Item(c.name, c.bytes);
    ASSERT_TRUE(item) << c.name;
    EXPECT_EQ(item->text(2), QString::fromUtf8(c.summary)) << c.name;
    EXPECT_EQ(item->GetDescription(), QString::fromUtf8(c.description)) << c.name;
    EXPECT_FALSE(item->text(3).isEmpty()) << c.name << ": designs show their date";
  }
}

}  // namespace

/*
 * Checks the five preview colours of a board, from the plain record up to the board file. Most
 * tests read the record into an array of fixed order, change the expected entry and compare the
 * whole array, so a change that lands on a wrong colour shows as well. The later tests splice a
 * hand-written colour element into an otherwise empty board, load it and compare both the colours
 * and the reader's report. The last one writes changed colours, reads them back and writes them
 * again. The array order is shared by all of them and matches the order in the file.
 */
#include "cam_ui/mfgpreviewcolors.h"

#include "../model/board_file.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QString>

#include <array>

namespace mfgpreviewcolors_test {

using Colours = std::array<QColor, 5>;

// The record's colours in their fixed order, read through the getters.
Colours Read(const cMfgPreviewColors& record)
{
  // The order is solder mask 0, silkscreen 1, background 2, copper 3, substrate 4. The position
  // numbers in the tables below index into it, so reordering it means renumbering them.
  return {record.GetSoldermaskColor(), record.GetSilkscreenColor(), record.GetBackgroundColor(),
          record.GetCopperColor(), record.GetSubstrateColor()};
}

// Four different bytes, alpha included, so swapped channels or a dropped alpha cannot go
// unnoticed; it also equals none of the defaults.
const QColor kPicked(0x12, 0x34, 0x56, 0x78);

} // namespace mfgpreviewcolors_test

using mfgpreviewcolors_test::Colours;
using mfgpreviewcolors_test::Read;
using mfgpreviewcolors_test::kPicked;

TEST(MfgPreviewColors, EachSetterChangesOnlyItsPosition)
{
  using Setter = void (cMfgPreviewColors::*)(const QColor&);
  // Pairs each setter with the array position it may touch. The setter for the mask is spelled
  // SetSolderMaskColor while its getter is GetSoldermaskColor.
  const struct {
    const char* what;
    Setter set;
    int position;
  } cases[] = {
    {"solder mask", &cMfgPreviewColors::SetSolderMaskColor, 0},
    {"silkscreen", &cMfgPreviewColors::SetSilkscreenColor, 1},
    {"background", &cMfgPreviewColors::SetBackgroundColor, 2},
    {"copper", &cMfgPreviewColors::SetCopperColor, 3},
    {"substrate", &cMfgPreviewColors::SetSubstrateColor, 4},
  };
  for (const auto& c : cases) {
    // A fresh record for each case, so a change left by an earlier setter cannot hide a wrong one
    // here.
    cMfgPreviewColors record;
    Colours expected = Read(record);
    expected[size_t(c.position)] = kPicked;
    (record.*c.set)(kPicked);
    EXPECT_EQ(Read(record), expected) << c.what;
    // The whole value is copied, alpha included.
    EXPECT_EQ(Read(record)[size_t(c.position)].alpha(), 0x78) << c.what;
  }
}

// The name is matched without regard to case but as a whole: "coppercolor" sets position 3, while
// "COPPER" and a name with a leading blank set nothing.
TEST(MfgPreviewColors, KeywordSetterPicksThePositionByItsUpperCasedName)
{
  const struct {
    const char* keyword;
    int position;  // -1: nothing changes
  } cases[] = {
    {"SOLDERMASKCOLOR", 0}, {"silkscreencolor", 1}, {"BackgroundColor", 2}, {"coppercolor", 3},
    {"SUBSTRATECOLOR", 4},  {"GOLD", -1},           {"", -1},                {"COPPER", -1},
    {" COPPERCOLOR", -1},
  };
  for (const auto& c : cases) {
    cMfgPreviewColors record;
    Colours expected = Read(record);
    // With position -1 the expected array stays at the defaults, so an unknown or empty keyword
    // must leave all five colours alone.
    if (c.position >= 0)
      expected[size_t(c.position)] = kPicked;
    record.SetColor(QLatin1String(c.keyword), kPicked);
    EXPECT_EQ(Read(record), expected) << c.keyword;
  }
}

// The record does not check what it is given: an invalid colour replaces the old one and is not
// turned into a default.
TEST(MfgPreviewColors, InvalidAndUnchangedColoursAreStoredAsTheyAre)
{
  cMfgPreviewColors record;
  record.SetCopperColor(QColor());
  EXPECT_FALSE(record.GetCopperColor().isValid());
  // The setter by keyword behaves the same way as the direct one, here with a name in mixed case.
  record.SetColor(QStringLiteral("SubstrateColor"), QColor());
  EXPECT_FALSE(record.GetSubstrateColor().isValid());

  cMfgPreviewColors other;
  const Colours before = Read(other);
  other.SetSilkscreenColor(other.GetSilkscreenColor());
  EXPECT_EQ(Read(other), before);
  // The getters answer copies: changing one leaves the record as it was.
  QColor copy = other.GetCopperColor();
  // Position 3 is copper, read before the copy was changed.
  copy.setRed(1);
  EXPECT_EQ(other.GetCopperColor(), before[3]);
}

namespace mfgpreviewcolors_test {

// A board file whose <mfgpreviewcolors> element is the one given.
QString BoardWithColours(const QString& element)
{
  // The callback receives the contents of an empty board and returns them with the colour element
  // exchanged. It relies on that element being there, as a new board writes it.
  return BoardFileTest::BoardDocument([&element](const QString& empty) {
    QString body = empty;
    const int start = body.indexOf(QLatin1String("<mfgpreviewcolors>"));
    const QString end = QStringLiteral("</mfgpreviewcolors>\n");
    // Points behind the closing tag and its newline, so the replacement has to end with a newline
    // of its own to keep the file's layout.
    const int stop = body.indexOf(end) + end.size();
    return body.left(start) + element + body.mid(stop);
  });
}

// The colour element as a new board writes it.
QString ColourElement(const QString& board)
{
  // Cuts from the opening tag up to and including the newline after the closing one; the expected
  // text in the next test therefore ends with a newline.
  const int start = board.indexOf(QLatin1String("<mfgpreviewcolors>"));
  const QString end = QStringLiteral("</mfgpreviewcolors>\n");
  return board.mid(start, board.indexOf(end) + end.size() - start);
}

} // namespace mfgpreviewcolors_test

using mfgpreviewcolors_test::BoardWithColours;
using mfgpreviewcolors_test::ColourElement;

TEST(MfgPreviewColors, ANewBoardWritesTheFiveDefaultsInTheirOrderAfterItsSignals)
{
  const cMfgPreviewColors defaults;
  // Compared with literal values first and with the static defaults after that, so changing a
  // default in one place only is noticed.
  EXPECT_EQ(Read(defaults), (Colours{QColor(0, 128, 0, 200), QColor(254, 254, 254), QColor(40, 40, 40),
                                     QColor(255, 191, 0), QColor(120, 110, 70)}));
  EXPECT_EQ(Read(defaults), (Colours{cMfgPreviewColors::DefaultSoldermaskColor(),
                                     cMfgPreviewColors::DefaultSilkscreenColor(),
                                     cMfgPreviewColors::DefaultBackgroundColor(),
                                     cMfgPreviewColors::DefaultCopperColor(),
                                     cMfgPreviewColors::DefaultSubstrateColor()}));
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  const QString text = drawing.WriteString();
  // Colours are written as alpha, red, green, blue in hexadecimal: the mask (0, 128, 0, 200)
  // becomes C8 00 80 00. Opaque colours start with FF.
  EXPECT_EQ(ColourElement(text).toStdString(),
            "<mfgpreviewcolors>\n"
            "<mfgpreviewcolor name=\"soldermaskcolor\" color=\"0xC8008000\"/>\n"
            "<mfgpreviewcolor name=\"silkscreencolor\" color=\"0xFFFEFEFE\"/>\n"
            "<mfgpreviewcolor name=\"backgroundcolor\" color=\"0xFF282828\"/>\n"
            "<mfgpreviewcolor name=\"coppercolor\" color=\"0xFFFFBF00\"/>\n"
            "<mfgpreviewcolor name=\"substratecolor\" color=\"0xFF786E46\"/>\n"
            "</mfgpreviewcolors>\n");
  // The newlines inside the two searched texts pin the place: directly after the signals and as
  // the last element of the board.
  EXPECT_TRUE(text.contains(QLatin1String("</signals>\n<mfgpreviewcolors>\n")));
  EXPECT_TRUE(text.contains(QLatin1String("</mfgpreviewcolors>\n</board>\n")));
}

// Each case loads a whole board, which must succeed even when a colour entry is odd. An entry
// without a usable name or without a colour is passed over silently, while an unknown attribute or
// tag is reported.
TEST(MfgPreviewColors, TheBoardReaderAppliesNamedColoursAndSkipsTheRest)
{
  const cMfgPreviewColors defaults;
  const Colours standard = Read(defaults);
  const QColor blue(0, 0, 255);
  // Gives the defaults with one position replaced, so each case states only what it changes.
  const auto with = [&standard](int position, const QColor& colour) {
    Colours changed = standard;
    changed[size_t(position)] = colour;
    return changed;
  };
  // A value that is present but not hexadecimal is not skipped: it reads as 0 and stores
  // transparent black. Six digits have no alpha part, so 0x00FF00 becomes green with alpha 0 and
  // not opaque green. Of two entries with the same name the later one wins.
  const struct {
    const char* what;
    const char* children;
    Colours expected;
    const char* warning;  // nullptr: the file reads without a report
  } cases[] = {
      {"a name in capitals", "<mfgpreviewcolor name=\"CopperColor\" color=\"0xFF0000FF\"/>\n", with(3, blue), nullptr},
      {"without 0x", "<mfgpreviewcolor name=\"coppercolor\" color=\"ff0000ff\"/>\n", with(3, blue), nullptr},
      {"without a colour", "<mfgpreviewcolor name=\"coppercolor\"/>\n", standard, nullptr},
      {"an empty name", "<mfgpreviewcolor name=\"\" color=\"0xFF0000FF\"/>\n", standard, nullptr},
      {"without a name", "<mfgpreviewcolor color=\"0xFF0000FF\"/>\n", standard, nullptr},
      {"an unknown name", "<mfgpreviewcolor name=\"goldcolor\" color=\"0xFF0000FF\"/>\n", standard, nullptr},
      {"an unknown attribute", "<mfgpreviewcolor name=\"coppercolor\" shade=\"1\" color=\"0xFF0000FF\"/>\n",
       with(3, blue), "unknown attribute 'shade' in tag <mfgpreviewcolor>"},
      {"not hexadecimal", "<mfgpreviewcolor name=\"substratecolor\" color=\"#2a7b2f\"/>\n",
       with(4, QColor::fromRgba(0)), nullptr},
      {"six digits", "<mfgpreviewcolor name=\"silkscreencolor\" color=\"0x00FF00\"/>\n",
       with(1, QColor::fromRgba(0x0000FF00u)), nullptr},
      {"content inside", "<mfgpreviewcolor name=\"coppercolor\" color=\"0xFF0000FF\"><x/></mfgpreviewcolor>\n",
       with(3, blue), "skipped unexpected tag <x>"},
      {"another element", "<colour name=\"coppercolor\" color=\"0xFF0000FF\"/>\n", standard,
       "skipped unexpected tag <colour>"},
      {"the later of two", "<mfgpreviewcolor name=\"coppercolor\" color=\"0xFF00FF00\"/>\n"
                           "<mfgpreviewcolor name=\"coppercolor\" color=\"0xFF0000FF\"/>\n", with(3, blue), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString element = QStringLiteral("<mfgpreviewcolors>\n") + QLatin1String(c.children) +
                            QStringLiteral("</mfgpreviewcolors>\n");
    const BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(BoardWithColours(element));
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    const Colours read = Read(*loaded.Board()->GetPreviewColors());
    EXPECT_EQ(read, c.expected);
    // Repeats the comparison on the 8-bit values so that a failure names the position that
    // differs.
    for (size_t i = 0; i < read.size(); ++i)
      EXPECT_EQ(read[i].rgba(), c.expected[i].rgba()) << "alpha of colour " << i;
    // Without an expected warning the report has to be empty, so an additional message fails the
    // case too.
    if (c.warning)
      EXPECT_TRUE(loaded.report.contains(QLatin1String(c.warning))) << loaded.report.toStdString();
    else
      EXPECT_EQ(loaded.report, QString());
  }
  // The element itself takes no attributes.
  const BoardFileTest::tLoadedBoard loaded =
      BoardFileTest::LoadBoard(BoardWithColours(QStringLiteral("<mfgpreviewcolors theme=\"dark\">\n</mfgpreviewcolors>\n")));
  ASSERT_TRUE(loaded.Board());
  EXPECT_TRUE(loaded.report.contains(QLatin1String("unknown attribute 'theme' in tag <mfgpreviewcolors>")))
      << loaded.report.toStdString();
  // The unknown attribute is only reported; the empty element leaves all five defaults in place.
  EXPECT_EQ(Read(*loaded.Board()->GetPreviewColors()), standard);
}

TEST(MfgPreviewColors, ChangedColoursSurviveWritingAndReading)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  cMfgPreviewColors* colours = drawing.GetBoard()->GetPreviewColors();
  // The alphas 4, 255, 0, 128 and 120 cover opaque, fully transparent and translucent colours,
  // among them the ones whose written form is shorter than eight digits.
  const Colours changed{QColor(1, 2, 3, 4), QColor(250, 0, 0), QColor(0, 0, 0, 0), QColor(9, 8, 7, 128),
                        QColor(0x12, 0x34, 0x56, 0x78)};
  colours->SetSolderMaskColor(changed[0]);
  colours->SetSilkscreenColor(changed[1]);
  colours->SetBackgroundColor(changed[2]);
  colours->SetCopperColor(changed[3]);
  colours->SetSubstrateColor(changed[4]);
  const QString text = drawing.WriteString();
  // At least six digits: a small alpha takes seven, none leaves six.
  EXPECT_TRUE(text.contains(QLatin1String("<mfgpreviewcolor name=\"soldermaskcolor\" color=\"0x4010203\"/>\n")))
      << ColourElement(text).toStdString();
  EXPECT_TRUE(text.contains(QLatin1String("<mfgpreviewcolor name=\"backgroundcolor\" color=\"0x000000\"/>\n")))
      << ColourElement(text).toStdString();
  // Reading has to cope with the short forms: 0x4010203 must give alpha 4 again, and 0x000000 must
  // give alpha 0.
  const BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  EXPECT_EQ(loaded.report, QString());
  const Colours read = Read(*loaded.Board()->GetPreviewColors());
  for (size_t i = 0; i < read.size(); ++i)
    EXPECT_EQ(read[i].rgba(), changed[i].rgba()) << i;
  // Writing the loaded board gives the same text again, so neither the colours nor the rest of the
  // file drift when a board is saved repeatedly.
  EXPECT_EQ(loaded.drawing->WriteString(), text);
}

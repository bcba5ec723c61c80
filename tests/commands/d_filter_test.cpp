// FILTER in a board editor window: a saved, global or typed filter makes its results
// the group and the selection, framed on the canvas; what cannot run is reported and
// leaves group and selection as they were.
#include "commands/d_filter.h"

#include "group_windows.h"
#include "Document/DocumentSelection.h"
#include "model/o_signal.h"
#include "UI/QueryFilter/o_queryfilter.h"
#include "scoped_setting.h"
#include "status_texts.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace FilterCommandTest {

using namespace PersistentGroups;

// Each table row types one FILTER line into a fresh board window where signal S1 is selected and
// the drawing holds a filter DEVICES. A line that runs must replace S1 in the selection, and a
// line that is refused must leave it there. SelectedNames makes the outcome comparable: it sorts
// the names, so the order of selection does not matter, and puts the type name in place of an
// empty name, which is why a nameless wire is expected as "Wire".
QStringList SelectedNames(tGroupWindow& w)
{
  QStringList names;
  for (oAny* object : w.drawing()->GetSelection()->GetObjects())
    names << (object->GetName().isEmpty() ? object->GetTypeName() : object->GetName());
  names.sort();
  return names;
}

// Adds the filter inside an undo step of its own. The filter is handed to the drawing as a raw
// pointer and is not deleted here.
void SaveFilter(tGroupWindow& w, const char* name, const char* expression)
{
  auto* filter = new oQueryFilter(w.drawing(), QLatin1String(expression));
  filter->SetName(QLatin1String(name));
  w.drawing()->BeginUndoStep(QStringLiteral("Filter"));
  w.drawing()->AddQueryFilter(filter);
  w.drawing()->EndUndoStep();
}

// %1 takes the name as it was typed, in its own letter case. For "FILTER;" it is empty, so the
// expected text has two blanks between "Filter" and "not found".
const char* const kNotFound =
  "Filter %1 not found, operation cancelled. Supported formats: \n  FILTER RUN [G] <filtername>\n  FILTER RUN "
  "'<expression>'";

TEST(FilterCommand, ResultsBecomeTheGroupAndTheSelection)
{
  // Stands outside the loop so that it is set for each window. The G rows find it as "wide" and as
  // "WIDE".
  cScopedSetting global("Brd.Filter.Wide", "(ObjectType = Wire) AND (Width > 0.2mm)");
  struct tCase {
    const char* line;
    QStringList selected;
    int results;
  } const cases[] = {
    {"FILTER '(ObjectType = Device)'", {"R1", "R2"}, 2},
    {"FILTER RUN '(ObjectType = Device) AND (Name = R2)'", {"R2"}, 1},
    {"filter run devices", {"R1", "R2"}, 2},
    {"FILTER RUN G wide", {"Wire"}, 1},
    {"FILTER RUN g WIDE", {"Wire"}, 1},
    // No results: the old group and selection are gone.
    {"FILTER '(Name = NOSUCH)'", {}, 0},
  };
  for (const tCase& c : cases) {
    tGroupWindow w("groups.brd", wkBoard);
    SaveFilter(w, "DEVICES", "(ObjectType = Device)");
    w.Select({w.board()->FindSignal(QStringLiteral("S1"))});
    cStatusTexts status;
    w.Type(QLatin1String(c.line));
    EXPECT_TRUE(w.answers.Messages().isEmpty()) << c.line << ": " << w.answers.Texts().join('|').toStdString();
    EXPECT_EQ(SelectedNames(w), c.selected) << c.line;
    EXPECT_TRUE(status.texts.contains(QStringLiteral("Filter run with %1 results").arg(c.results)))
      << c.line << ": " << status.texts.join('|').toStdString();
    // A group must exist even with 0 results. The assertion also guards the bounding box call
    // below, and a null group ends the whole test, not just this row.
    ASSERT_NE(w.drawing()->GetGroup(), nullptr) << c.line;
    EXPECT_EQ(w.canvas().GetPseudoObject(), w.drawing()->GetGroup()) << c.line;
    if (c.results) {
      const cBox frame = w.canvas().GetRubberBand();
      const cBox box = w.drawing()->GetGroup()->GetBoundingBox();
      EXPECT_EQ(QString::number(frame.left) + QLatin1Char(' ') + QString::number(frame.right),
                QString::number(box.left) + QLatin1Char(' ') + QString::number(box.right))
        << c.line << ": the canvas frames the results";
    }
  }
}

TEST(FilterCommand, WhatCannotRunIsReportedAndChangesNothing)
{
  struct tCase {
    const char* line;
    QString message;
  } const cases[] = {
    // DEVICES is only a filter of the drawing.
    {"FILTER RUN G devices", QString::fromLatin1(kNotFound).arg(QStringLiteral("devices"))},
    {"FILTER RUN NOSUCH", QString::fromLatin1(kNotFound).arg(QStringLiteral("NOSUCH"))},
    {"FILTER;", QString::fromLatin1(kNotFound).arg(QString())},
    {"FILTER RUN '(Foo = 1)'", QStringLiteral("Invalid Filter expression (Foo = 1)")},
    {"FILTER '(Width > 1) (Width < 3)'", QStringLiteral("Invalid Filter expression (Width > 1) (Width < 3)")},
    {"FILTER XYZ", QStringLiteral("Unknown argument XYZ to filter command")},
    {"FILTER RUN devices MORE", QStringLiteral("")},
  };
  for (const tCase& c : cases) {
    tGroupWindow w("groups.brd", wkBoard);
    SaveFilter(w, "DEVICES", "(ObjectType = Device)");
    w.Select({w.board()->FindSignal(QStringLiteral("S1"))});
    w.Type(QLatin1String(c.line));
    // An empty message marks a row that does run, so it is checked for R1 and R2 and skips the S1
    // check.
    if (c.message.isEmpty()) {
      // The command ends with its name: the word after it starts nothing of its own.
      EXPECT_EQ(SelectedNames(w), QStringList({"R1", "R2"})) << c.line;
      continue;
    }
    // Comparing whole lists also demands that exactly one message came up.
    EXPECT_EQ(w.answers.Texts(), QStringList(c.message)) << c.line;
    EXPECT_EQ(SelectedNames(w), QStringList("S1")) << c.line;
  }
}

} // namespace FilterCommandTest

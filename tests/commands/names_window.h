// The fixtures of the commands on names, descriptions and files: a library with the
// device sets R (prefix X, symbol RES, footprint P1) and C (symbol RES, no device), the
// unused symbol SPARE and footprint P2, and the 3D package BODY of P1 that no device
// uses; a schematic with three top sheets (nets S1 to
// S3, the instance AMP1 of AMP on sheet 1), the module AMP with three sheets (nets A1
// to A3) and the empty modules M1 and M2. Each window works on a copy of its file.
#pragma once

#include "commands/undo.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include "placing_window.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace NamesTest {

inline QString NamesFixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/names/") + QLatin1String(name);
}

class tNamesLibrary : public PlacingTest::tPlacingWindow
{
public:
  tNamesLibrary() : tPlacingWindow(wkLibrary, NamesFixture("names.lbr")) {}
  oLibrary* library() { return drawing()->GetLibrary(); }
};

class tNamesSchematic : public PlacingTest::tPlacingWindow
{
public:
  tNamesSchematic() : tPlacingWindow(wkSchematic, NamesFixture("hier.sch")) { Show(1, QString()); }
  void Show(int number, const QString& module) { window->EditSheet(cSheetID(number, module)); }
  oSchematic* schematic() { return drawing()->GetSchematic(); }
  cSheetID Shown() { return drawing()->GetCurrentSheet()->GetSheetID(); }
};

// The opening tag of the first written element of the tag whose name is given.
inline QString Tag(const QString& xml, const QString& tag, const QString& name)
{
  const QRegularExpression pattern(QStringLiteral("<%1 name=\"%2\"[^>]*>").arg(tag, QRegularExpression::escape(name)));
  return pattern.match(xml).captured(0);
}

// The names of the nets of each sheet, sheet by sheet ("S1 S2 S3"), of the top
// schematic or of a module.
inline QString SheetNets(oSchematicBase* container)
{
  QStringList sheets;
  for (int i = 1; i <= container->GetSheetCount(); ++i) {
    QStringList nets;
    for (cObjectListIterator it(container->GetSheet(i)->GetNets()); oAny* net = it.Current(); it.Next())
      nets << net->GetName();
    sheets << nets.join(QLatin1Char(','));
  }
  return sheets.join(QLatin1Char(' '));
}

// Runs the line and checks that it made exactly one undo step, which restores the
// written drawing.
inline void TypeAndUndoOnce(PlacingTest::tPlacingWindow& w, const QString& line)
{
  PlacingTest::TypeAndCheckUndo(w, line, 1);
}

// Runs a line that must be refused: nothing is written differently and no step made.
inline void TypeRefused(PlacingTest::tPlacingWindow& w, const QString& line)
{
  const QString before = w.Xml();
  const int position = w.undo().GetUndoPosition();
  w.Type(line);
  EXPECT_EQ(PlacingTest::FirstDifference(w.Xml(), before), "") << line.toStdString();
  EXPECT_EQ(w.undo().GetUndoPosition(), position) << line.toStdString();
}

} // namespace NamesTest

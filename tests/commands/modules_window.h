// A hierarchical schematic for the MODULE and PORT commands: module AMP (assembly
// variant FILTER, port CLK on its right side, nets CLK and IN and bus D[0..3]), an
// empty module AMP2, a module USER that places AMP as X1, and a top sheet with the
// instance AMP1 of AMP, the part U1 and the net SIG from (20.32 -48.26) to
// (30.48 -48.26); in millimetres, opened in a window that shows the top sheet.
#pragma once

#include "editor/editorwindow.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include "placing_window.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace ModulesTest {

using PlacingTest::Elements;
using PlacingTest::Mm;

inline QString ModulesFixture()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/modules.sch");
}

class tModulesWindow : public PlacingTest::tPlacingWindow
{
public:
  tModulesWindow() : tPlacingWindow(wkSchematic, ModulesFixture()) { ShowSheet(1, QString()); }
  // Sheet n of the top schematic (empty module name) or of the module.
  void ShowSheet(int number, const QString& module) { window->EditSheet(cSheetID(number, module)); }
  oSchematic* schematic() { return drawing()->GetSchematic(); }
  oSheet* sheet() { return drawing()->GetCurrentSheet(); }
  oModule* module(const QString& name) { return schematic()->FindModule(name); }
};

// The written element of the module, with its ports and sheets; empty when there is
// none.
inline QString ModuleXml(const QString& xml, const QString& name)
{
  for (const QString& module : Elements(xml, QStringLiteral("module")))
    if (module.startsWith(QStringLiteral("<module name=\"%1\"").arg(name)))
      return module;
  return QString();
}

// The opening tags of the written module instances of the top schematic, in order.
inline QStringList TopInstances(const QString& xml)
{
  QString top = xml;
  top.remove(QRegularExpression(QStringLiteral("<modules>.*</modules>"), QRegularExpression::DotMatchesEverythingOption));
  QStringList tags;
  const QRegularExpression pattern(QStringLiteral("<moduleinst [^>]*>"));
  for (auto it = pattern.globalMatch(top); it.hasNext();)
    tags << it.next().captured(0);
  return tags;
}

// The opening tags of the written module elements, each without its content.
inline QStringList ModuleTags(const QString& xml)
{
  QStringList tags;
  const QRegularExpression pattern(QStringLiteral("<module [^>]*>"));
  for (auto it = pattern.globalMatch(xml); it.hasNext();)
    tags << it.next().captured(0);
  return tags;
}

// The written ports of the module.
inline QStringList Ports(const QString& xml, const QString& module)
{
  return Elements(ModuleXml(xml, module), QStringLiteral("port"));
}

} // namespace ModulesTest

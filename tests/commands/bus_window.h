// A small schematic for the bus tests: the busses D[0..7] (0 20 to 40 20 mm) and
// DATA:D0,D1 (0 30 to 40 30), the nets A (50 0 to 50 10), B (60 0 to 60 10), C (0 60
// to 10 60), D0 (ending on D[0..7] at 5 20), D1 and D2 (at x 80 and 90) on its one sheet, opened in a window in millimetres; and a guard that
// gives each test an empty set of predefined busses and puts the user's back after it.
#pragma once

#include "editor/editorwindow.h"
#include "kelvorc.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include "placing_window.h"

#include <QString>
#include <QStringList>

#include <map>

namespace BusTest {

using PlacingTest::Mm;

inline QString BussesFixture()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/busses.sch");
}

// Clears the predefined busses for its scope. Made before a window, so that the
// window's command popup starts from the same empty store.
class tPredefinedBusses
{
public:
  tPredefinedBusses()
  {
    for (const QString& rest : KelvoRc.GetList(Prefix()))
      saved[Prefix() + rest] = KelvoRc.GetString(Prefix() + rest);
    KelvoRc.RemoveWithPrefix(Prefix());
  }
  ~tPredefinedBusses()
  {
    KelvoRc.RemoveWithPrefix(Prefix());
    for (const auto& entry : saved)
      KelvoRc.Set(entry.first, entry.second);
  }
  tPredefinedBusses(const tPredefinedBusses&) = delete;
  tPredefinedBusses& operator=(const tPredefinedBusses&) = delete;

  static QString Prefix() { return QStringLiteral("Sch.CommandPopup.Bus"); }
  // "n=value" for every stored entry, in the order of n.
  static QStringList Entries()
  {
    QStringList entries;
    for (int n = 1; n <= 100; ++n) {
      const QString key = Prefix() + QStringLiteral(".%1").arg(n);
      if (KelvoRc.Contains(key))
        entries << QStringLiteral("%1=%2").arg(n).arg(KelvoRc.GetString(key));
    }
    return entries;
  }
  static void Store(const QStringList& values)
  {
    KelvoRc.RemoveWithPrefix(Prefix());
    for (int i = 0; i < values.size(); ++i)
      KelvoRc.Set(Prefix() + QStringLiteral(".%1").arg(i + 1), values.at(i));
  }

private:
  std::map<QString, QString> saved;
};

class tBusWindow : public PlacingTest::tPlacingWindow
{
public:
  tBusWindow() : tPlacingWindow(wkSchematic, BussesFixture())
  {
    cObjectListIterator it(const_cast<cObjectList&>(drawing()->GetSchematic()->GetSheets()));
    if (oAny* sheet = it.Current())
      window->EditSheet(sheet->ToSheet()->GetSheetID());
    answers.Clear();
  }
  oSheet* sheet() { return drawing()->GetCurrentSheet(); }
  // The sheet's bus of that exact name, or null.
  oBus* Bus(const QString& name)
  {
    for (cObjectListIterator it(sheet()->GetBusses()); oAny* bus = it.Current(); it.Next())
      if (bus->GetName() == name)
        return bus->ToBus();
    return nullptr;
  }
  QStringList BusNames()
  {
    QStringList names;
    for (cObjectListIterator it(sheet()->GetBusses()); oAny* bus = it.Current(); it.Next())
      names << bus->GetName();
    return names;
  }
};

// The written element of the bus, with its segments; empty when there is none.
inline QString BusXml(const QString& xml, const QString& name)
{
  for (const QString& bus : PlacingTest::Elements(xml, QStringLiteral("bus")))
    if (bus.startsWith(QStringLiteral("<bus name=\"%1\"").arg(name.toHtmlEscaped())))
      return bus;
  return QString();
}

} // namespace BusTest

// The windows the array commands draw in: a footprint in a 1.27 mm grid for PADARRAY
// and SMDARRAY, and the symbol S in a 0.1 inch grid, typed in inches, for PINARRAY.
// Both store the group-default option off, so that the window does not fall back to
// GROUP between the commands, and list the contacts and what was drawn beside them.
#pragma once

#include "commands/d_label.h"
#include "commands/d_padarray.h"
#include "commands/d_pinarray.h"
#include "draw_window.h"
#include "geometry/nametable.h"
#include "model/o_symbol.h"
#include "scoped_setting.h"
#include "settings.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace ContactArrayTest {

using namespace DrawCommandTest;

class tContactArrayWindow : public tDrawWindow
{
public:
  explicit tContactArrayWindow(eEditor editor) : tDrawWindow(editor) {}
  virtual ~tContactArrayWindow() = default;

  // The contacts in their order, as the window's kind shows them.
  virtual QStringList Contacts() = 0;
  // The footprint or symbol being edited.
  virtual oStructured* Edited() = 0;
  cCmdContactArray* ArrayCommand() { return dynamic_cast<cCmdContactArray*>(command()); }

  // The wires as "layer: (x1 y1) (x2 y2)" and the texts as "layer: (x y) text".
  QStringList Drawn()
  {
    QStringList list;
    const QString xml = Xml();
    for (auto it = QRegularExpression(QStringLiteral("<wire ([^>]*)/>")).globalMatch(xml); it.hasNext();) {
      const QString a = it.next().captured(1);
      list << QStringLiteral("%1: (%2 %3) (%4 %5)")
                .arg(Attribute(a, "layer"), Coordinate(a, "x1"), Coordinate(a, "y1"), Coordinate(a, "x2"),
                     Coordinate(a, "y2"));
    }
    for (auto it = QRegularExpression(QStringLiteral("<text ([^>]*)>([^<]*)</text>")).globalMatch(xml); it.hasNext();) {
      const auto match = it.next();
      const QString a = match.captured(1);
      list << QStringLiteral("%1: (%2 %3) %4")
                .arg(Attribute(a, "layer"), Coordinate(a, "x"), Coordinate(a, "y"), match.captured(2));
    }
    return list;
  }
  static QString Attribute(const QString& attributes, const char* name)
  {
    const QRegularExpression pattern(QStringLiteral("(^| )%1=\"([^\"]*)\"").arg(QLatin1String(name)));
    return pattern.match(attributes).captured(2);
  }

  cScopedSetting groupDefault{"Option.GroupDefault", "0"};

protected:
  // A coordinate attribute as the window shows it.
  virtual QString Coordinate(const QString& attributes, const char* name) const = 0;
};

// A footprint window in a 1.27 mm grid; coordinates in millimetres.
class tFootprintWindow : public tContactArrayWindow
{
public:
  tFootprintWindow() : tContactArrayWindow(edPackage)
  {
    drawing()->GetGrid().Set(1.27, 1, unitMm, unitMm, 0.1, unitMm, unitMm);
    settings().GetGridSnap().Set(unitMm, unitMm, 1.27, unitMm, unitMm, 0.1);
    settings().SetCurrentLayer(21);
    EditAsFootprint(drawing());
  }
  oPackage* package() { return drawing()->GetCurrentPackage(); }
  oStructured* Edited() override { return package(); }
  cCmdPadArray* array() { return dynamic_cast<cCmdPadArray*>(command()); }
  // The pads and SMDs of the footprint in their order: kind, name, position, and the
  // rotation and layer where they are written.
  QStringList Contacts() override
  {
    QStringList list;
    const QRegularExpression element(QStringLiteral("<(pad|smd) ([^>]*)/>"));
    for (auto it = element.globalMatch(Xml()); it.hasNext();) {
      const auto match = it.next();
      const QString attributes = match.captured(2);
      QString text = QStringLiteral("%1 %2 (%3 %4)")
                       .arg(match.captured(1), Attribute(attributes, "name"), Attribute(attributes, "x"),
                            Attribute(attributes, "y"));
      for (const char* extra : {"rot", "layer"})
        if (!Attribute(attributes, extra).isEmpty())
          text += QLatin1Char(' ') + Attribute(attributes, extra);
      list << text;
    }
    return list;
  }

protected:
  QString Coordinate(const QString& attributes, const char* name) const override { return Attribute(attributes, name); }
};

// A library window editing the symbol S in a 0.1 inch grid; coordinates in grid steps.
class tSymbolWindow : public tContactArrayWindow
{
public:
  tSymbolWindow() : tContactArrayWindow(edPackage)
  {
    PinNameTable().Reset(true);
    oLibrary* library = drawing()->GetLibrary();
    symbol = new oSymbol(library);
    symbol->SetName(QStringLiteral("S"));
    library->Insert(symbol);
    drawing()->SetCurrentObject(symbol);
    drawing()->GetGrid().Set(0.1, 1, unitInch, unitInch, 0.01, unitInch, unitInch);
    settings().GetGridSnap().Set(unitInch, unitInch, 0.1, unitInch, unitInch, 0.01);
    settings().SetMode(emSymbol);
    if (cSelectionFilter* filter = settings().GetSelectionFilter().data())
      filter->SetTypes(settings().GetDefaultSelectionTypes());
    // Names narrower than a pitch: the body is as small as the counts make it.
    SetTextSize(settings(), QStringLiteral("0.001"));
    settings().SetCurrentLayer(95);
    settings().wireBend = 1;
  }
  oStructured* Edited() override { return symbol; }
  cCmdPinArray* array() { return dynamic_cast<cCmdPinArray*>(command()); }
  // The pins as "name (x y) rotation length", in grid steps.
  QStringList Pins()
  {
    QStringList list;
    for (auto it = QRegularExpression(QStringLiteral("<pin ([^>]*)/>")).globalMatch(Xml()); it.hasNext();) {
      const QString a = it.next().captured(1);
      const QString rot = Attribute(a, "rot");
      list << QStringLiteral("%1 (%2 %3) %4 %5")
                .arg(Attribute(a, "name"), Steps(a, "x"), Steps(a, "y"), rot.isEmpty() ? QStringLiteral("R0") : rot,
                     Attribute(a, "length"));
    }
    return list;
  }
  QStringList Contacts() override { return Pins(); }
  // A coordinate written in millimetres, in grid steps.
  static QString Steps(const QString& attributes, const char* name)
  {
    return QString::number(Attribute(attributes, name).toDouble() / 2.54, 'g', 6);
  }

  oSymbol* symbol = nullptr;

protected:
  QString Coordinate(const QString& attributes, const char* name) const override { return Steps(attributes, name); }
};

} // namespace ContactArrayTest

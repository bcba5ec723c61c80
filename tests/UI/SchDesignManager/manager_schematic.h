// The schematic of the schematic design manager tests. Library "fix": package P (two
// SMDs), symbol R (pins 1, 2); device set R with device "-T" on P; device set DUAL with
// gates A and B and one device without name or package. Module BETA holds RB on its one
// sheet, module ALPHA holds RA. Sheet 1 holds R1 (R-T, 10k), both gates of U1 (DUAL) and
// the module instances B1, B2 (BETA) and A1 (ALPHA), in that order; sheet 2 holds R2
// (R-T, 22k) and B3 (BETA), so BETA's sheet shows under two sheets; sheet 3, when there
// is one, is empty.
#pragma once

#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"

#include "message_answers.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <vector>

namespace ManagerSchematic {

// Copies the list's object pointers, in list order, into a vector that callers can use in a
// range-based for. The vector is a snapshot and owns nothing: objects inserted into the list later
// are not in it, and an entry dangles once its object is deleted. An empty list gives an empty
// vector.
inline std::vector<oAny*> Entries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  // The iterator is built from a non-const list, so the cast lets callers pass a const one; the
  // loop itself only reads. It ends at the first null that Current() returns.
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* entry = it.Current(); it.Next())
    entries.push_back(entry);
  return entries;
}

// Builds the drawing text from three pieces: everything up to the end of the second sheet, the
// optional empty sheet, and the closing tags. With thirdSheet false the middle piece is an empty
// string, so the text stays well formed with two sheets.
inline QString Text(bool thirdSheet = true)
{
  // Names used as references have to match across the text: a part names its library, deviceset
  // and device, an instance its part and gate, a moduleinst its module. Renaming gate "G$1", for
  // instance, also means changing the connects and the instances of R1, R2, RA and RB. No sheet
  // has a net, which is why the items test expects "--" as the net of each pin of U1A and U1B.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
             "<grid distance=\"0.1\" unitdist=\"inch\" unit=\"inch\" style=\"lines\" multiple=\"1\" display=\"no\" "
             "altdistance=\"0.01\" altunitdist=\"inch\" altunit=\"inch\"/>\n<layers>\n"
             "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "<layer number=\"90\" name=\"Modules\" color=\"5\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "<layer number=\"91\" name=\"Nets\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "<layer number=\"94\" name=\"Symbols\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "<layer number=\"95\" name=\"Names\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "<layer number=\"96\" name=\"Values\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "</layers>\n<schematic>\n<libraries>\n<library name=\"fix\">\n<packages>\n"
             "<package name=\"P\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"2\" layer=\"1\"/>\n"
             "<smd name=\"2\" x=\"0\" y=\"-3\" dx=\"1\" dy=\"2\" layer=\"1\"/>\n</package>\n</packages>\n"
             "<symbols>\n<symbol name=\"R\">\n<pin name=\"1\" x=\"-5.08\" y=\"0\"/>\n"
             "<pin name=\"2\" x=\"5.08\" y=\"0\"/>\n</symbol>\n</symbols>\n<devicesets>\n"
             "<deviceset name=\"R\" prefix=\"R\">\n<gates>\n<gate name=\"G$1\" symbol=\"R\" x=\"0\" y=\"0\"/>\n"
             "</gates>\n<devices>\n<device name=\"-T\" package=\"P\">\n<connects>\n"
             "<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n"
             "</connects>\n<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n"
             "</deviceset>\n"
             "<deviceset name=\"DUAL\" prefix=\"U\">\n<gates>\n<gate name=\"A\" symbol=\"R\" x=\"0\" y=\"0\"/>\n"
             "<gate name=\"B\" symbol=\"R\" x=\"0\" y=\"10.16\"/>\n</gates>\n<devices>\n<device name=\"\">\n"
             "<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n</deviceset>\n"
             "</devicesets>\n</library>\n</libraries>\n"
             "<modules>\n"
             "<module name=\"BETA\" prefix=\"B\" dx=\"30.48\" dy=\"20.32\">\n<parts>\n"
             "<part name=\"RB\" library=\"fix\" deviceset=\"R\" device=\"-T\" value=\"1k\"/>\n</parts>\n"
             "<sheets>\n<sheet>\n<instances>\n<instance part=\"RB\" gate=\"G$1\" x=\"0\" y=\"0\"/>\n"
             "</instances>\n</sheet>\n</sheets>\n</module>\n"
             "<module name=\"ALPHA\" prefix=\"A\" dx=\"30.48\" dy=\"20.32\">\n<parts>\n"
             "<part name=\"RA\" library=\"fix\" deviceset=\"R\" device=\"-T\" value=\"2k\"/>\n</parts>\n"
             "<sheets>\n<sheet>\n<instances>\n<instance part=\"RA\" gate=\"G$1\" x=\"0\" y=\"0\"/>\n"
             "</instances>\n</sheet>\n</sheets>\n</module>\n"
             "</modules>\n<parts>\n"
             "<part name=\"R1\" library=\"fix\" deviceset=\"R\" device=\"-T\" value=\"10k\"/>\n"
             "<part name=\"U1\" library=\"fix\" deviceset=\"DUAL\" device=\"\" value=\"LM\"/>\n"
             "<part name=\"R2\" library=\"fix\" deviceset=\"R\" device=\"-T\" value=\"22k\"/>\n"
             "</parts>\n<sheets>\n"
             "<sheet>\n<moduleinsts>\n"
             "<moduleinst name=\"B1\" module=\"BETA\" x=\"50.8\" y=\"50.8\"/>\n"
             "<moduleinst name=\"B2\" module=\"BETA\" x=\"101.6\" y=\"50.8\"/>\n"
             "<moduleinst name=\"A1\" module=\"ALPHA\" x=\"152.4\" y=\"50.8\"/>\n"
             "</moduleinsts>\n<instances>\n"
             "<instance part=\"R1\" gate=\"G$1\" x=\"0\" y=\"0\"/>\n"
             "<instance part=\"U1\" gate=\"A\" x=\"20.32\" y=\"0\"/>\n"
             "<instance part=\"U1\" gate=\"B\" x=\"40.64\" y=\"0\"/>\n"
             "</instances>\n</sheet>\n"
             "<sheet>\n<moduleinsts>\n<moduleinst name=\"B3\" module=\"BETA\" x=\"50.8\" y=\"50.8\"/>\n"
             "</moduleinsts>\n<instances>\n<instance part=\"R2\" gate=\"G$1\" x=\"0\" y=\"0\"/>\n"
             "</instances>\n</sheet>\n") +
         (thirdSheet ? QStringLiteral("<sheet>\n</sheet>\n") : QString()) +
         QStringLiteral("</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
}

// Owns the loaded drawing and finds objects in it by name. Members are destroyed in reverse order,
// so answers, declared first, exists before the drawing is loaded and outlives it.
struct tSchematic {
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> drawing;
  // Points into the drawing and is not owned; it is valid only as long as drawing holds the same
  // object.
  oSchematic* schematic = nullptr;

  explicit tSchematic(bool thirdSheet = true)
  {
    QString report;
    drawing.reset(LoadDrawingFromXml(QStringLiteral("manager.sch"), Text(thirdSheet), &report));
    // A failed load leaves drawing null; the test here keeps it from being dereferenced and passes
    // the failure on as a null schematic.
    schematic = drawing ? drawing->GetSchematic() : nullptr;
    // A gtest ASSERT cannot be used in a constructor, so a failed load is recorded with the
    // loader's report and the test body still runs. The lookups below need a non-null schematic.
    EXPECT_TRUE(schematic) << report.toStdString();
  }

  // Sheets count from 1; number 3 needs a fixture made with thirdSheet true.
  oSheet* Sheet(int number) const { return schematic->GetSheet(number); }
  // Compares the whole name, case included, and gives null when no module matches.
  oModule* Module(const char* name) const
  {
    for (oAny* entry : Entries(schematic->GetModules()))
      if (entry->GetName() == QLatin1String(name))
        return entry->ToModule();
    return nullptr;
  }
  // Gives the part, not its placed gates: U1 is one part with two instances on sheet 1. To collect
  // both gates, compare each instance's GetPart() with this result, as the items test does.
  oPart* Part(const char* name) const
  {
    for (oAny* entry : Entries(schematic->GetParts()))
      if (entry->GetName() == QLatin1String(name))
        return entry->ToPart();
    return nullptr;
  }
  // The first object of the sheet's instance or module instance list with that name.
  oAny* Placed(int sheet, const char* name) const
  {
    // Holds pointers to the sheet's own two lists, so neither list is copied. Instances come first
    // and would win over a module instance of the same name.
    for (const cObjectList* list : {&Sheet(sheet)->GetInstances(), &Sheet(sheet)->GetModInsts()})
      for (oAny* entry : Entries(*list))
        if (entry->GetName() == QLatin1String(name))
          return entry;
    // Only the given sheet is searched: Placed(2, "R1") ends here with null, because sheet 2 holds
    // just R2 and B3.
    return nullptr;
  }
};

}  // namespace ManagerSchematic

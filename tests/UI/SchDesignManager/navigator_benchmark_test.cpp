// Speed record of the navigator's Nets view on a generated schematic of 2,000 parts on
// four sheets, with a net between each pair of neighbours: the nets and the net items
// of every class of "All Sheets", beside a plain item model filled with the same texts
// in the same run. Disabled in normal runs.
#include "UI/SchDesignManager/schdesignmanagernetclassandbusmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetitemsmodel.h"
#include "UI/SchDesignManager/schdesignmanagernetsmodel.h"
#include "UI/SchDesignManager/schdesignmanagersheetsmodel.h"

#include "list_benchmark.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "navigator_schematic.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>

#include <memory>

namespace NavigatorBenchmark {

// Parts R1.. in a row on each sheet; net N<i> joins the second pin of part i to the
// first pin of part i + 1 with one wire, in class 0 or 1 by turns.
QString GeneratedSchematic(int sheets, int partsPerSheet)
{
  QString parts, body;
  int number = 0;
  for (int sheet = 0; sheet < sheets; ++sheet) {
    QString instances, nets;
    for (int i = 0; i < partsPerSheet; ++i) {
      ++number;
      const double x = i * 20.32;
      parts += QStringLiteral("<part name=\"R%1\" library=\"fix\" deviceset=\"R\" device=\"-T\" value=\"1k\"/>\n")
                   .arg(number);
      instances += QStringLiteral("<instance part=\"R%1\" gate=\"G$1\" x=\"%2\" y=\"0\"/>\n").arg(number).arg(x);
      if (i + 1 < partsPerSheet)
        nets += QStringLiteral("<net name=\"N%1\" class=\"%2\">\n<segment>\n"
                               "<wire x1=\"%3\" y1=\"0\" x2=\"%4\" y2=\"0\" width=\"0.1524\" layer=\"91\"/>\n"
                               "<pinref part=\"R%1\" gate=\"G$1\" pin=\"2\"/>\n"
                               "<pinref part=\"R%5\" gate=\"G$1\" pin=\"1\"/>\n</segment>\n</net>\n")
                    .arg(number)
                    .arg(number % 2)
                    .arg(x + 5.08)
                    .arg(x + 20.32 - 5.08)
                    .arg(number + 1);
    }
    body += QStringLiteral("<sheet>\n<instances>\n%1</instances>\n<nets>\n%2</nets>\n</sheet>\n").arg(instances, nets);
  }
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n"
             "<grid distance=\"0.1\" unitdist=\"inch\" unit=\"inch\" style=\"lines\" multiple=\"1\" display=\"no\" "
             "altdistance=\"0.01\" altunitdist=\"inch\" altunit=\"inch\"/>\n<layers>\n"
             "<layer number=\"91\" name=\"Nets\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "<layer number=\"94\" name=\"Symbols\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
             "</layers>\n<schematic>\n<libraries>\n<library name=\"fix\">\n<symbols>\n<symbol name=\"R\">\n"
             "<pin name=\"1\" x=\"-5.08\" y=\"0\"/>\n<pin name=\"2\" x=\"5.08\" y=\"0\"/>\n</symbol>\n</symbols>\n"
             "<devicesets>\n<deviceset name=\"R\" prefix=\"R\">\n<gates>\n"
             "<gate name=\"G$1\" symbol=\"R\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n<device name=\"-T\">\n"
             "<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n</deviceset>\n"
             "</devicesets>\n</library>\n</libraries>\n<classes>\n"
             "<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n"
             "<class number=\"1\" name=\"fast\" width=\"0\" drill=\"0\">\n</class>\n</classes>\n<parts>\n") +
         parts + QStringLiteral("</parts>\n<sheets>\n") + body +
         QStringLiteral("</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
}

}  // namespace NavigatorBenchmark

TEST(NavigatorSpeed, DISABLED_NetsAndNetItemsOfAllSheets)
{
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(
      QStringLiteral("generated.sch"), NavigatorBenchmark::GeneratedSchematic(4, 500), &report));
  ASSERT_TRUE(drawing && drawing->GetSchematic()) << report.toStdString();
  cSchDesignManagerSheetsModel sheets(drawing.get());
  cSchDesignManagerNetClassAndBusModel classes(drawing.get());
  cSchDesignManagerNetsModel nets(drawing.get());
  cSchDesignManagerNetItemsModel items(drawing.get());
  QItemSelectionModel sheetSelection(&sheets);
  NavigatorSchematic::SelectWhere(sheetSelection, NavigatorSchematic::TextIs(cSchDesignManagerSheetsModel::AllSheetsText()));
  classes.Populate(&sheetSelection);
  // Two classes on each of the four sheets.
  ASSERT_EQ(classes.rowCount(), 8);
  QItemSelectionModel classSelection(&classes);
  ListBenchmark::SelectAllRows(classSelection);
  ListBenchmark::Report("nets of every class", nets,
                        ListBenchmark::BestTime(3, [&] { nets.Populate(&classSelection); }));
  ASSERT_EQ(nets.rowCount(), 4 * 499);
  QItemSelectionModel netSelection(&nets);
  ListBenchmark::SelectAllRows(netSelection);
  ListBenchmark::Report("items of every net", items,
                        ListBenchmark::BestTime(3, [&] { items.Populate(&netSelection); }));
  EXPECT_EQ(items.rowCount(), 3 * 4 * 499);
}

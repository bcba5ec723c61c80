// The final netlist of a seeded schematic of 2,000 resistors with 50 digital probes
// beside the export it is built from, both in the same run.
#include "simulation_fixture.h"

#include <QElapsedTimer>
#include <QRadioButton>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace SimulationFixture;

class SimulationNetlistBenchmark : public cSimulationWindow {};

TEST_F(SimulationNetlistBenchmark, DISABLED_SeededSchematicOfTwoThousandParts)
{
  std::mt19937 random(2000);
  std::vector<QByteArray> names;
  // The diode's library model gives the netlist its models section, before which the
  // bridges go.
  std::vector<tSpicePart> parts{{"V1", "V", "PULSE(0 1 0 1n 1n 1 2)", ""}, {"D1", "DIODE", "", ""}, GroundPart()};
  std::vector<tSpiceNet> nets;
  // A ladder: each resistor from its node to the next, every node with one to ground
  // at a random place; 50 nodes carry a digital probe.
  const int count = 2000;
  names.reserve(size_t(count) * 3);
  std::vector<QByteArray> pins;
  pins.reserve(size_t(count) * 3);
  const char* probe = "<probe x=\"0\" y=\"0\" size=\"1.778\" layer=\"97\" probetype=\"3\"/>\n";
  for (int i = 1; i <= count; ++i) {
    names.push_back("R" + QByteArray::number(i));
    names.push_back(QByteArray::number(int(1 + random() % 100)) + "k");
    parts.push_back({names[names.size() - 2].constData(), "R", names.back().constData(), ""});
  }
  for (int i = 0; i < count; ++i) {
    names.push_back("N" + QByteArray::number(i));
    pins.push_back(i == 0 ? QByteArray("V1 +") : "R" + QByteArray::number(i) + " 2");
    pins.push_back("R" + QByteArray::number(i + 1) + " 1");
    std::vector<const char*> members{pins[pins.size() - 2].constData(), pins.back().constData()};
    if (i == 1)
      members.push_back("D1 A");
    nets.push_back({names.back().constData(), members, i % (count / 50) == 0 ? probe : ""});
  }
  pins.push_back("R" + QByteArray::number(count) + " 2");
  nets.push_back({"GND", {"V1 -", pins.back().constData(), "D1 C", "GND1 GND"}, ""});
  cSimulateDialog* dialog = OpenAndStart(SpiceSchematicXml(parts, nets));
  ASSERT_NE(dialog, nullptr);
  Ui_cSimulateDialog* form = dialog->GetForm();
  form->simTypeTRAN->setChecked(true);
  form->simTranStart->setText(QStringLiteral("0"));
  form->simTranEnd->setText(QStringLiteral("1m"));
  dialog->SaveSettings();
  ASSERT_EQ(SimulationResults.DigitalBridgeNodes.size(), 50)
      << answers.Texts().join('\n').toStdString() << Read(dialog->GetFinalNetlistPath()).right(3000).toStdString();
  const auto best = [](const std::function<void()>& run) {
    qint64 fastest = -1;
    for (int i = 0; i < 3; ++i) {
      QElapsedTimer timer;
      timer.start();
      run();
      const qint64 ns = timer.nsecsElapsed();
      fastest = fastest < 0 ? ns : std::min(fastest, ns);
    }
    return double(fastest) / 1e6;
  };
  const double exported = best([&] { dialog->ExportSpiceNetlist(); });
  const double built = best([&] { dialog->BuildFinalNetlist(); });
  ASSERT_EQ(SimulationResults.DigitalBridgeNodes.size(), 50);
  std::printf("final netlist with 50 bridges %.1f ms, export %.1f ms: ratio %.2f\n", built, exported,
              built / exported);
}

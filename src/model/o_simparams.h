// The one set of simulation parameters of the program (not one per schematic): the
// analysis and its values as the user typed them, the temperature, the sixteen solver
// settings and the analysis statement made of them; the check they must pass before
// they are saved or simulated; and the stores the results of the last run are read into.
#pragma once

#include <QMap>
#include <QString>
#include <QVector>

struct tSimulationParameters {
  static constexpr int SolverSettingCount = 16;
  // The settings-file keys of the solver settings, in their fixed order.
  static const char* const SolverSettingKeys[SolverSettingCount];
  enum eSolverSetting { NumPoints = 14, MaxLimit = 15 };

  // "OP", "DC", "AC" or "TRAN", compared with exact case.
  QString SimulationType = QStringLiteral("OP");
  // Degrees Celsius.
  float Temperature = 25.0f;
  QString DcSource;
  QString DcStartValue;
  QString DcEndValue;
  // "Lin" or "Dec".
  QString AcSweepType;
  QString AcStartValue;
  QString AcEndValue;
  QString TranStartValue;
  QString TranStopValue;
  // When empty, the check derives it from the span and the number of points.
  QString TranTmax;
  QString SolverSettings[SolverSettingCount];
  QString AnalysisStatement;

  // The setting of that key; null for a key that is none.
  QString* FindSolverSetting(const QString& key);
};

extern tSimulationParameters SimulationParameters;

// Runs the rules in their order and answers whether every one passed; each failure
// shows its message when asked to. An empty TranTmax is filled either way.
bool ValidateSimulationParameters(bool showMessages);

// Whether a text may stand as one value in a line of the deck: a single word of letters,
// digits, signs, underscores and points (a number with its scale and unit, TRAP, GEAR,
// ON, OFF), not a directive such as ".include": no blank, line break, quote or other
// character could end the value or the line.
bool IsSpiceValueWord(const QString& text);
// Whether a text may stand as an element name in the deck (the swept DC source): no
// blank, line break, control character or quote.
bool IsSpiceElementName(const QString& text);

struct tSimulationResults {
  // The swept variable of the last run: time, frequency or swept voltage.
  QVector<float> XAxis;
  QMap<QString, QVector<float>> NodeVoltages;
  // The vectors whose names begin with "i(".
  QMap<QString, QVector<float>> BranchCurrents;
  // Lower-case names of the bridges the deck builder inserted, for the probes.
  QMap<QString, QString> DigitalBridgeNodes;
  QString PlotType = QStringLiteral("OP");
};

extern tSimulationResults SimulationResults;

void ClearSimulationResults();
void ClearBridgeNameMap();

// CONNECT: define the pin/pad connections.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>

#include <vector>

class oContact;
class oDevice;
class oGate;
class oPackage;
class oPin;

class cCmdConnect : public cCommand {
public:
  cCmdConnect();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  // One contact of the package and the number of the pin it is connected to (1 for the
  // first entry of the pin table); 0 when it is free.
  struct tPadEntry {
    oContact* contact;
    int pin;
  };
  struct tPinEntry {
    oGate* gate;
    oPin* pin;
    // 0 "all" pads must be wired, 1 "any" of them.
    int route;
  };

  eCommandState NameParameter(const QString& text);
  void BuildTables();
  // The pin's number in the pin table, 0 for none.
  int FindGatePin(const QString& text) const;
  // The one gate that is not added on request only; null when there is none or more.
  oGate* FindSingleGate() const;
  // The index of the first pad entry of that name; -1 for none.
  int FindPad(const QString& name) const;
  void SetPadConnection(int pad, int pin);
  QString PinText(int pin) const;
  QStringList PadNamesOf(int pin) const;

  oDevice* m_device = nullptr;
  oPackage* m_package = nullptr;
  std::vector<tPadEntry> m_pads;
  std::vector<tPinEntry> m_pins;
  int m_currentPin = 0;
  int m_route = 0;
  bool m_changed = false;
  bool m_noNamesGiven = true;
};

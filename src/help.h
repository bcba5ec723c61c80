// The help system of the program; help is available while this object exists.
#pragma once

class cHelpSystem {
public:
  cHelpSystem() = default;
  virtual ~cHelpSystem() = default;
  cHelpSystem(const cHelpSystem&) = delete;
  cHelpSystem& operator=(const cHelpSystem&) = delete;
};

// What a Gerber layer file is for: copper layer, solder mask, drill span, profile and
// so on. Each kind answers the value of the file's ".FileFunction" attribute.
#pragma once

#include <QString>

class GerberX2FileFunctionType {
public:
  // The attribute value without its name and without the "%TF." and "*%" framing,
  // such as "Copper,L1,Top".
  virtual QString GetAttributeValue() const = 0;
  // The kinds are owned through this base.
  virtual ~GerberX2FileFunctionType() = default;
};

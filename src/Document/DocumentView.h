// Anything that shows a design document: the drawing canvas and the dock panels.
#pragma once

#include <string>

class IDocumentView
{
public:
  virtual ~IDocumentView() = default;
  // Panels answer their panel name.
  virtual std::string GetName() const = 0;
};

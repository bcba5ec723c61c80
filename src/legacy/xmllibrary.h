// The libraries of a converted drawing as XML: packages, symbols and device sets with
// their gates, devices, pin-to-pad connections and technologies.
#pragma once

class QTextStream;

namespace Update60Functions {

class AnyObject;

// A whole <library>: description, packages, symbols, device sets (each list only when
// the library has it).
void WriteLibrary(QTextStream& stream, AnyObject& library);
// A board's library: only its packages.
void WritePackageLibrary(QTextStream& stream, AnyObject& packageLibrary);
void WritePackages(QTextStream& stream, AnyObject& packageLibrary);
void WritePackage(QTextStream& stream, AnyObject& package);
void WriteSymbols(QTextStream& stream, AnyObject& symbolLibrary);
void WriteSymbol(QTextStream& stream, AnyObject& symbol);
void WriteDeviceSets(QTextStream& stream, AnyObject& deviceLibrary);
void WriteDeviceSet(QTextStream& stream, AnyObject& deviceSet);
// Nothing for a gate whose symbol is gone.
void WriteGate(QTextStream& stream, AnyObject& gate);
void WriteDevice(QTextStream& stream, AnyObject& device);

} // namespace Update60Functions

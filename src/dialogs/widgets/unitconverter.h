// Conversion of lengths between internal units and the unit a value is given or shown
// in (inches or millimetres).
#pragma once

#include <QString>
#include <memory>

class IUnitConverter {
public:
  virtual QString UnitSuffix() const = 0;
  // Identifies the unit: equal names, equal units.
  virtual QString Name() const = 0;
  // Rounded to the nearest internal unit, halves away from zero; a value beyond 32 bits
  // gives the largest length of its sign.
  virtual int FromUnits(double value) const = 0;
  virtual double ToUnits(int internal) const = 0;
  virtual ~IUnitConverter() = default;
};

class InchesConverter : public IUnitConverter {
public:
  QString UnitSuffix() const override;
  QString Name() const override;
  int FromUnits(double value) const override;
  double ToUnits(int internal) const override;
};

class MMConverter : public IUnitConverter {
public:
  QString UnitSuffix() const override;
  QString Name() const override;
  int FromUnits(double value) const override;
  double ToUnits(int internal) const override;
};

// Whether the value, in the converter's unit, is a finite length within the drawing
// area (2000 mm either way): an offset of that much, added to any coordinate of a
// drawing, still fits in 32 bits.
bool WithinDrawingArea(const IUnitConverter& converter, double value);

// The unit values are given in and the unit they are shown in.
class UnitConverterPair {
public:
  // Both take ownership and delete the converter they replace.
  void SetSourceConverter(IUnitConverter* converter) { source.reset(converter); }
  void SetDisplayConverter(IUnitConverter* converter) { display.reset(converter); }
  const IUnitConverter* GetSourceConverter() const { return source.get(); }
  const IUnitConverter* GetDisplayConverter() const { return display.get(); }

  // Through internal units, rounded there. While a converter is missing, values pass
  // unchanged and the suffixes are empty.
  double Convert(double value) const;
  double ToDisplay(int internal) const;
  QString DisplaySuffix() const;
  QString SourceSuffix() const;

private:
  std::unique_ptr<IUnitConverter> source;
  std::unique_ptr<IUnitConverter> display;
};

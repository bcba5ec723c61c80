// The tools of a drilling machine: the drill station's table, read from a rack file
// (".drl") or built while plotting, and its report of drills fitted within tolerance
// or missing.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct cDrill {
  int32_t diameter = 0; // internal units
  // Uses counted by the drill station; for report entries the number of occurrences.
  int32_t count = 0;
  // Report entries: the index of the tool that was used.
  int32_t used = 0;
  QString code; // at most 5 characters
  // 0 for tools; report entries carry 1 (drilled within tolerance) or 2 (missing).
  int32_t category = 0;
};

class cDrillRack {
public:
  static constexpr int MaxCodeLength = 5;
  // Longer lines of a rack file are refused as errors.
  static constexpr int MaxLineLength = 255;

  void Clear();
  void SetTolerances(double plus, double minus);

  // Report entries (category other than 0) count up an entry of the same diameter;
  // anything else is appended. -1 (shown) when memory runs out.
  int Add(const QString& code, int used, int diameter, int category);
  int FindExact(int diameter) const;
  // The tool that fits the diameter within the tolerances, the nearest first, or -1.
  int FindBestFit(int diameter) const;
  bool HasCategory(int category) const;
  // Natural order of the codes (T2 before T10); equal codes keep their order.
  void SortByCode();
  // Smallest first; equal diameters keep their order.
  void SortByDiameter();

  // The diameter in the plot's length format.
  static QString Describe(int diameter);

  // Replaces the tools by those of the rack file; false (shown) on an error.
  bool Read(const QString& fileName);

  int GetCount() const { return int(entries.size()); }
  const cDrill& operator[](int index) const { return entries[size_t(index)]; }
  cDrill& operator[](int index) { return entries[size_t(index)]; }

  double plus = 0;
  double minus = 0;

private:
  bool Append(const cDrill& entry);
  template <class Less> void Sort(Less less);

  std::vector<cDrill> entries;
};

// The file name placeholders of one CAM job ("%PREFIX/copper_top.gbr"): the value of
// every placeholder and the expansion of a file name format.
#pragma once

#include <QString>
#include <map>

class SymbolReplacer {
public:
  // A longer placeholder comes first, so that "%NAME" is replaced before "%N" and
  // "%DATEUTC" before "%DATE"; equal lengths by code units.
  struct cPlaceholderOrder {
    bool operator()(const QString& a, const QString& b) const
    {
      return a.size() != b.size() ? a.size() > b.size() : a < b;
    }
  };
  using cSymbolTable = std::map<QString, QString, cPlaceholderOrder>;

  SymbolReplacer();

  void Set(const QString& placeholder, const QString& value);
  void SetName(const QString& value) { Set(QStringLiteral("%NAME"), value); }
  void SetBoardName(const QString& value) { Set(QStringLiteral("%N"), value); }
  void SetExtension(const QString& value) { Set(QStringLiteral("%E"), value); }
  void SetPrefix(const QString& value) { Set(QStringLiteral("%PREFIX"), value); }
  void SetDrawingPrefix(const QString& value) { Set(QStringLiteral("%DRAWINGPREFIX"), value); }
  void SetDrillPrefix(const QString& value) { Set(QStringLiteral("%DRILLPREFIX"), value); }
  void SetFileFunction(const QString& value) { Set(QStringLiteral("%FF"), value); }
  void SetFrom(const QString& value) { Set(QStringLiteral("%FROM"), value); }
  void SetTo(const QString& value) { Set(QStringLiteral("%TO"), value); }

  // A placeholder that is not set any more stands for itself again (or, without a
  // default, stays as written).
  void Remove(const QString& placeholder);
  void RemoveFileFunction() { Remove(QStringLiteral("%FF")); }
  void RemoveFrom() { Remove(QStringLiteral("%FROM")); }
  void RemoveTo() { Remove(QStringLiteral("%TO")); }

  // The file name of a format: "%%" is a literal "%", the date and time are those of
  // this call, and a value may itself hold placeholders that come later in the order.
  QString Expand(const QString& format) const;

private:
  cSymbolTable defaults;
  cSymbolTable overrides;
};

// The base item model of the design managers' lists. Texts can be pinned to sort
// before or after all others.
#pragma once

#include <QStandardItemModel>
#include <QStringList>

class KelvoBaseModelClass : public QStandardItemModel {
  Q_OBJECT
public:
  explicit KelvoBaseModelClass(QObject* parent = nullptr) : QStandardItemModel(parent) {}

  // Exact, case-sensitive comparison.
  virtual bool IsSortedFirst(const QString& text) const { return sortedFirst.contains(text); }
  virtual bool IsSortedLast(const QString& text) const { return sortedLast.contains(text); }
  void AddPinnedText(const QString& text, bool last) { (last ? sortedLast : sortedFirst) << text; }

private:
  QStringList sortedFirst;
  QStringList sortedLast;
};

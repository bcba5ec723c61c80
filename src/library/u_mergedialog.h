// The pairing of the pads, pins or gates of a library object in a drawing with those of
// its new version: answered at once where the candidate mappings leave no doubt,
// otherwise chosen by the user row by row beside previews of both versions.
#pragma once

#include "dialogs/u_dialog.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QTableWidget;
class QWidget;
class oAny;
class oLibraryAsset;

class cMergeDialog : public cDialog
{
  Q_OBJECT
public:
  using tMapping = QHash<QString, QString>;

  // The two candidate mappings (current item name to new item name, a null text for
  // none) stay the caller's and must outlive the dialog. name is shown in the
  // information line; autoResolve lets Execute answer without a window when exactly
  // one candidate is complete.
  cMergeDialog(oLibraryAsset* current, oLibraryAsset* incoming, const tMapping* nameMapping,
               const tMapping* coordinateMapping, const QString& name, bool autoResolve);

  // True at once for an automatic answer; otherwise the dialog runs, true when accepted.
  bool Execute(const QPoint& position = QPoint(-1, -1)) override;
  // The result, read after Execute answered true.
  const tMapping* GetMapping() const { return &result; }
  // Hides the rows of these current items; their new items need no row.
  void HideItems(const QSet<QString>& names);
  void SetInfoText(const QString& text);

  // Reached by tests and by the buttons.
  void ApplyMapping(bool byName);
  QTableWidget* GetTable() const { return table; }
  const QList<QComboBox*>& GetCombos() const { return combos; }
  QWidget* GetStatusArea() const { return statusArea; }
  QLabel* GetStatusText() const { return statusText; }
  QWidget* GetPreviews() const { return previews; }
  bool AnswersAtOnce() const { return automatic; }

public slots:
  // Confirms rows left at NC before accepting.
  void Ok() override;

private:
  void OnMappingChanged(int row);
  void UpdateStatus(const QSet<QString>& leftover);
  void ShowWarning(const QString& text);
  QStringList CollectItemNames(const oAny* object) const;
  void CreateMappingCombos(const QStringList& newNames);
  void SetRowBold(int row, bool bold);
  void ConnectCombos(bool on);
  bool IsNc(int row) const;

  QWidget* statusArea = nullptr;
  QLabel* statusIcon = nullptr;
  QLabel* statusText = nullptr;
  QPushButton* nameButton = nullptr;
  QPushButton* coordinatesButton = nullptr;
  QTableWidget* table = nullptr;
  QWidget* previews = nullptr;
  QLabel* infoLine = nullptr;
  QString itemWord;
  QString objectWord;
  QList<QComboBox*> combos;
  QMap<QString, int> comboIndex;
  oLibraryAsset* current = nullptr;
  oLibraryAsset* incoming = nullptr;
  const tMapping* nameMapping = nullptr;
  const tMapping* coordinateMapping = nullptr;
  tMapping result;
  QSet<QString> hiddenNames;
  // Chosen by the constructor: the candidates answer by themselves, or the window runs.
  std::function<bool(const QPoint&)> executeStrategy;
  bool automatic = false;
  std::function<QList<oAny*>(const oAny*)> itemEnumerator;
  std::function<int(const oAny*)> itemCounter;
  std::function<bool(const oAny*)> itemFilter;
  QList<QMetaObject::Connection> connections;
};

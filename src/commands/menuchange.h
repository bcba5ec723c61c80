// The popup menu of CHANGE: the properties that fit the edited object, each with its
// values, or only the values of one property.
#pragma once

#include <QMenu>
#include <QString>
#include <QStringList>

class QAction;
class cDrawingSettings;
class cParameterList;
class cParameterPairList;
class oAny;
class oDrawing;

class cMenuChange : public QMenu
{
  Q_OBJECT
public:
  // kind: 116 for the full menu, a property kind for only that property's values.
  cMenuChange(cDrawingSettings& settings, int kind, oDrawing* drawing);

  // Shows the menu at the position; false when it was dismissed. A menu without
  // entries is not shown and counts as chosen with an empty value.
  bool Exec(const QPoint& position);
  const QString& GetValue() const { return m_value; }
  // The chosen entry's kind; after a dismissal the last hovered entry's, or the filter.
  int GetKind() const { return m_kind; }
  // The texts of the top menu's entries in their order.
  QStringList GetEntryTexts() const;

public slots:
  void SetChangeType(QAction* action);

private:
  void AddSubmenu(const QString& title, int kind);
  void AddEntry(const QString& title, int kind);
  void AddValueItem(const QString& text, bool marked, int code);
  void AddValueList(const cParameterList& list, int kind, bool nested);
  void AddSmdSizeList(const cParameterPairList& list);
  // Word-valued properties: the words in list order, the one at the current index marked.
  void AddWordList(const QString& title, int kind, const QStringList& words, int current);
  QAction* FindInsertPosition(const QString& title) const;
  void AddDlineMenu();
  void AddDunitMenu();
  void Build(oDrawing* drawing);

  QString m_value;
  cDrawingSettings* m_settings;
  int m_kind;
  oAny* m_editObject = nullptr;
  QMenu* m_submenu;
  int m_counter = 0;
};

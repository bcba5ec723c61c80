// A context menu built from a list of texts that reports the index of the entry chosen.
#pragma once

#include <QMenu>
#include <QString>

class QAction;

class cPopupMenu : public QMenu {
  Q_OBJECT
public:
  // The entries end with a null entry. With a title the menu starts with it, greyed,
  // and a separator. Each entry carries its index.
  explicit cPopupMenu(const char* const* entries, const char* title = nullptr);
  explicit cPopupMenu(const QString* entries, const QString& title = QString());

  // Shows the menu at the mouse cursor and waits; true when an entry was chosen.
  bool Execute();
  // -1 when none was chosen.
  int GetIndex() const;
  // Null when none was chosen.
  QString GetText() const;

private:
  void AddEntry(const QString& text, int index);

  QAction* chosen = nullptr;
};

// Enables or disables the entries of the menu that carry the index.
void SetMenuEntryEnabled(QMenu* menu, int index, bool enabled);

// The menu bar builder of an editor window, with the key assignments of its kind.
#pragma once

#include "u_ctrl/commandtextmenu.h"

#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QEvent;
class QIcon;
class cEditorWindow;
enum Events : int;

// A menu entry or a key that is bound without one. The text of an entry that came
// with its own shortcut ends with ShortcutMarker: such bindings belong to the menus and
// are never stored with the user's.
struct cPulldownMenuEntry {
  QString text;
  int key = 0;
  QAction* action = nullptr;
  int code = 0;
};

class cPulldownMenu : public QObject {
  Q_OBJECT
public:
  static constexpr QChar ShortcutMarker = QChar(0x0003);
  enum eMenuSlot { msFile, msEdit, msDraw, msView, msTools, msLibrary, msOptions, msCount };

  cPulldownMenu(cEditorWindow* window, int drawingType);
  ~cPulldownMenu() override;

  // ---- Building the menus
  void BeginMenu(const QString& title, eMenuSlot slot);
  void AddSeparator();
  QAction* AddEntry(const QString& label, const QString& text, const QKeySequence& shortcut,
                    const QString& statusTip, int code = 0, const char* windowSlot = nullptr,
                    const QIcon* icon = nullptr, Qt::ConnectionType type = Qt::AutoConnection);
  QAction* AddEntry(const QString& label, const QString& text, const QKeySequence& shortcut,
                    const QString& statusTip, const QIcon* icon);
  QAction* AddEntry(const QString& label, const QString& text, const QIcon* icon);
  QAction* AddCommandEntry(const QString& label, int commandCode, const QKeySequence& shortcut = QKeySequence());
  QAction* AddNamedCommandEntry(char mnemonic, int commandCode, const QKeySequence& shortcut = QKeySequence(),
                                const QString& statusTip = QString());
  void AddViewAction(QAction* action);
  QMenu* GetMenu(eMenuSlot slot) const { return menus[slot]; }
  QMenu* GetCurrentMenu() const { return currentMenu; }
  void SetCurrentMenu(QMenu* menu) { currentMenu = menu; }

  // ---- Keys
  // The key of the first entry whose text, marker removed, equals text ignoring case.
  int FindKeyOfCommand(const QString& text) const;
  // The long key text of that key; empty when there is none.
  QString GetKeyTextOfCommand(const QString& text) const;
  bool IsKeyAssigned(int key) const;
  // Long key text and stored text (marker included) of every entry with a key.
  QStringList ListAssignedKeys() const;
  // Binds key to text; an empty text only frees the key.
  void AssignKey(int key, const QString& text);
  // False when the key is taken by another text; true when bound or the text has a key.
  bool AssignKeyIfFree(int key, const QString& text);
  // Drops every user binding: menu entries lose the keys the user gave them, key-only
  // bindings go. The menus' own shortcuts stay.
  void RemoveUserKeys();

  int GetDrawingType() const { return builtType; }
  const std::vector<std::unique_ptr<cPulldownMenuEntry>>& GetEntries() const { return entries; }

  bool eventFilter(QObject* watched, QEvent* event) override;

signals:
  void Command(const QString& text);
  void DisableUpdateLibraryControls(bool Disable);

public slots:
  void ChangeDrawingType(int DrawingType);
  void ChangeIsManaged(bool IsManaged, bool IsLocallyModified, bool IsReadOnly);
  void ValidateDrawingType();
  void Send(QAction* Action);
  void SetEnabled(Events CommandCode, bool Enable);
  void SetAssignedKeys();

private:
  cPulldownMenuEntry* FindEntryOfKey(int key) const;
  void GiveKey(cPulldownMenuEntry* entry, int key);
  // The seven menus for the built type.
  void BuildMenus();

  cEditorWindow* window;
  int builtType = 0;
  int requestedType = 0;
  bool builtManaged = false;
  bool isManaged = false;
  bool isReadOnly = false;
  std::vector<std::unique_ptr<cPulldownMenuEntry>> entries;
  QMenu* menus[msCount] = {};
  QMenu* currentMenu = nullptr;
  QAction* viewSeparator = nullptr;
  quint16 entriesSinceSeparator = 0;
  QPointer<QMenu> descriptionMenu;
};

// The schematic's Description sub-menu: the schematic, its module when the edited
// sheet is one of a module, and the sheet; refilled each time it opens.
class cEditDescriptionMenu : public QMenu {
  Q_OBJECT
public:
  explicit cEditDescriptionMenu(cEditorWindow* window);

signals:
  void Command(const QString& s);

public slots:
  void SlotTriggered(QAction* Action);
  void SlotUpdate();

private:
  QHash<QAction*, QString> texts;
  cEditorWindow* window;
};

// The settings prefix of an editor's key assignments and menu texts: "Brd." for
// boards, "Sch." for schematics, "Lbr." for every library type.
QString EditorSettingsPrefix(int drawingType);

// Writes the key assignments into the settings store under prefix + "Key." and binds
// them in the menu. pairs holds key description and command text alternately. With add
// the pairs join the stored ones (the first time the menu's current bindings are stored
// with them); without, they replace every user binding.
void ApplyKeyAssignments(cPulldownMenu* menu, const QString& editorPrefix, const QStringList& pairs, bool add);

// The editor controls that commands use: the object context menu, the right-click menu
// of one design object, whose choice the command turns into queue entries; and the
// command text that opens a placed part's symbol, device or footprint in the library
// editor.
#pragma once

#include "model/layerset.h"

#include <QIcon>
#include <QMenu>
#include <QString>
#include <QVector>

struct cCommandTableEntry;
class QAction;
class cFileLocation;
class oAny;
class oDrawing;
class oLibrary;

// A submenu of the variants of one command, each its own entry: RIPUP's modes.
struct tHintMenu {
  struct tHint {
    int code;
    QIcon icon;
    QString label;
  };
  int code = 0;
  QString title;
  QString groupTitle;
  QIcon icon;
  int modifiers = 0;
  QVector<tHint> hints;
};

// RIPUP's four modes in the order of their mode numbers.
tHintMenu MakeRipupHints();

class cObjectContextMenu : public QMenu
{
  Q_OBJECT
public:
  // Result codes besides command codes.
  enum : int {
    rcNothing = 0,
    rcCommandText = 18,
    rcNextObject = 21,
    rcGroup = 64,
  };
  // The keyboard modifiers an entry's data may carry for the click it sends.
  static constexpr int ModifierMask = 0x0E000000;

  // running: the table record of the command that got the right click, or null.
  cObjectContextMenu(QWidget* parent, oAny* object, const cCommandTableEntry* running, bool groupNotEmpty,
                     bool severalCandidates, bool boardEditor);

  oAny* GetObject() const { return m_object; }
  int GetResultCode() const { return m_resultCode; }
  const QString& GetResultText() const { return m_resultText; }
  // The keyboard modifiers with which the click is to be delivered.
  int GetResultModifiers() const { return m_resultModifiers; }

  // Adds the command when the object offers it, with the command's icon or the one
  // given; null when not offered.
  QAction* AddCommandEntry(int code, const QString& label, int modifiers = 0);
  QAction* AddCommandEntry(int code, const QString& label, const QIcon& icon, int modifiers = 0);
  // As commands: a submenu of the hints that start the command in their mode. As group
  // entries: a submenu whose hints all give the running command the click.
  void AddHintMenu(const tHintMenu& menu, bool enabled, bool asCommand);

public slots:
  // Records the choice.
  void Action(QAction* action);

private:
  bool Offers(int code) const;
  void AddCommandEntries(bool boardEditor);
  void AddBusBreakout();
  void AddPinBreakout();
  void AddGroupMenus();
  void AddUserEntries();
  void AddObjectEntries();
  template <class Object>
  void Add3dEntries(const Object* object, bool custom);
  QAction* AddLibraryCopyEntry(const QString& label, const QString& command, const QString& name);

  oAny* m_object;
  cLayerSet m_offered;
  int m_resultCode = rcNothing;
  QString m_resultText;
  int m_resultModifiers = 0;
};

// The label and the command of a stored user entry "'label' = 'command'", each
// unquoted; false when the text is no entry.
bool SplitContextMenuEntry(const QString& value, QString& label, QString& command);

// The command text that opens the symbol ("_OpenLbrSym") or the device ("_OpenLbrDev")
// of a gate instance, or the footprint ("_OpenLbrPac") or device of an element, in
// its library. Failing, it leaves command alone, sets failed and has shown why unless
// the library file could not be read or there is no part.
void MakeOpenLibraryCommand(oAny* object, const QString& request, bool& failed, QString& command);

namespace ObjectMenuDetail {
// Where the library of a drawing's object lies: beside the drawing, in the library
// folders, or as the table of contents knows it by URN or name. False, with report
// set, when the library is nowhere.
bool LocateLibrary(const oLibrary& library, const oDrawing* drawing, cFileLocation& location, QString& report);
}

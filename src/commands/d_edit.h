// EDIT: switch what an editor works on (a board, a schematic, one of its sheets or
// modules, a design block, or a footprint, symbol or device set of the library),
// rearrange the sheets of a schematic, and, in the library editor, the dialog that
// lists the library's objects, names new ones and imports objects of other libraries.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class cEditorWindow;
class oDrawing;
class oLibrary;

class cCmdEdit : public cCommand
{
public:
  cCmdEdit();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  // The line ended: the file dialog of a board or schematic, the library's edit dialog,
  // or for a design block its dialog, after which the block is written.
  eCommandState AfterParameters() override;
  // Hands what was named to the control panel, which opens or shows it; the rest of
  // a script goes on in the window that shows a board, schematic, sheet or module.
  void Finish() override;

private:
  eCommandState MoveSheet(const QString& target);
  eCommandState RunDialog(bool addMode);
  void Open();
  void OpenBoardOrSchematic(bool board);
  void OpenLibraryObject();
  QString GetCurrentObjectExtension() const;

  QString m_name;
  // The kind of thing to edit, as a file extension with its dot.
  QString m_extension;
  // The name designates a module or a module sheet.
  bool m_module = false;
  // The name was typed in the dialog's field for a new object: no second question.
  bool m_namedNew = false;
};

// Runs EDIT in the drawing's editor window with the one word, as a typed "EDIT word"
// would: for ".s" or ".m" and a number beyond the last sheet a new sheet is added.
void RunEditCommand(oDrawing* drawing, const QString& word);

// Opens a drawing for a caller that names a file and a kind (wkBoard or wkSchematic):
// a new drawing under the name when fresh is asked or the file does not exist,
// otherwise the file as read, then noted among the recent files. Null when the file
// cannot be read (the loader says why).
oDrawing* OpenDrawingForEdit(const QString& fileName, int kind, bool fresh);

// What an import chose: each object by name with the library file it comes from and,
// for device sets, the package variants that were not chosen.
struct cLibraryImportChoice {
  QMap<QString, QString> objects;
  QMap<QString, QStringList> unselectedVariants;
};
// Asks which objects of the type (0 device sets, 1 footprints, 2 symbols) to import,
// under the title; false when cancelled or nothing was chosen. Tests answer in place of
// the user; an empty function puts the program's own chooser back. Answers the
// previous hook.
using cLibraryImportChooser = std::function<bool(QWidget* parent, int type, const QString& title,
                                                 cLibraryImportChoice& choice)>;
cLibraryImportChooser SetLibraryImportChooserHook(cLibraryImportChooser hook);
// The commands that import the choice of the type, in the order they are to run:
// for a device set a PACKAGE "-variant#" for each variant not chosen, then one COPY
// "name.ext@file" for each object (the type extension added unless present).
QList<QPair<int, QString>> BuildLibraryImportCommands(int type, const cLibraryImportChoice& choice);

class cMenuEditLibrary : public cDialog
{
  Q_OBJECT
public:
  // type: the first tab (0 device sets, 1 footprints, 2 symbols); initialName: the
  // object being edited, current in its list. The add form has only a name field.
  cMenuEditLibrary(cEditorWindow* window, oLibrary* library, int type, const QString& initialName, bool addMode);

  // The chosen name with the type's extension (7400 on the devices tab gives
  // 7400.dev); empty when nothing was chosen.
  QString GetResult() const;
  // The result is the name typed in the field for a new object, not one of the list.
  bool NamesNewObject() const;
  bool IsImported() const { return imported; }
  int GetType() const { return type; }
  // The type word ("Device", "Footprint", "Symbol") and extension of a type.
  static QString TypeWord(int type);
  static QString TypeExtension(int type);

public slots:
  void EditTabChanged(int index);
  // The chooser of other libraries' objects; what it chose is queued as commands in
  // the library window, and the dialog is accepted.
  void Import();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void Activated(QTreeWidgetItem* item);
  QTreeWidget* CurrentList() const;

  cEditorWindow* window;
  oLibrary* library;
  int type;
  QString initialName;
  bool addMode;
  QString chosenName;
  bool imported = false;
  QTabWidget* tabs = nullptr;
  QTreeWidget* lists[3] = {nullptr, nullptr, nullptr};
  QLineEdit* nameFields[3] = {nullptr, nullptr, nullptr};
};

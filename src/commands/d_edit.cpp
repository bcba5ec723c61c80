#include "commands/d_edit.h"

#include "commands/runword.h"
#include "commands/undo.h"
#include "cstools.h"
#include "dialogs/filedialog.h"
#include "dialogs/widgets/treewidgetitemalnum.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "library/preparedbldialog.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/namecheck.h"
#include "model/o_board.h"
#include "model/o_designblock.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "UI/ControlPanel/u_panel.h"
#include "texttools.h"
#include "urns.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace EditCommandDetail {

bool Same(const QString& a, const char* b)
{
  return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool IsSheetExtension(const QString& extension)
{
  return ParseSheetExtension(extension);
}

bool IsModuleSheetExtension(const QString& extension)
{
  bool module = false;
  return ParseSheetExtension(extension, &module) && module;
}

bool IsKnownExtension(const QString& extension)
{
  for (const char* known : {".brd", ".sch", ".mod", ".dbl", ".pac", ".fpt", ".sym", ".dev"})
    if (Same(extension, known))
      return true;
  return IsSheetExtension(extension);
}

bool IsFootprintExtension(const QString& extension)
{
  return Same(extension, ".pac") || Same(extension, ".fpt");
}

// The extension of a footprint, symbol or device set; empty for anything else.
QString LibraryObjectExtension(const oAny* object)
{
  if (!object)
    return QString();
  if (object->ToPackage())
    return QStringLiteral(".fpt");
  if (object->ToSymbol())
    return QStringLiteral(".sym");
  if (object->ToDeviceSet())
    return QStringLiteral(".dev");
  return QString();
}

// Footprint first, then device set, then symbol.
oAny* FindLibraryObjectByName(const oLibrary* library, const QString& name)
{
  if (!library)
    return nullptr;
  if (oAny* found = library->FindPackage(name))
    return found;
  if (oAny* found = library->FindDeviceSet(name))
    return found;
  return library->FindSymbol(name);
}

oAny* FindLibraryObjectByUrn(const oLibrary* library, const QString& urn)
{
  if (!library)
    return nullptr;
  if (oAny* found = library->FindPackageByUrn(urn, true))
    return found;
  if (oAny* found = library->FindDeviceSetByUrn(urn, true))
    return found;
  return library->FindSymbolByUrn(urn, true);
}

// The file name without its extension of an open board or schematic window.
QString OpenDrawingName(const char* extension)
{
  const auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QLatin1String(extension), false));
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  return drawing ? StripFileExtension(drawing->GetFilePath()) : QString();
}

cLibraryImportChooser& ImportChooserHook()
{
  static cLibraryImportChooser hook;
  return hook;
}

// The program's own chooser: the ADD dialog over the libraries in use, several objects
// of the type at a time; a device set is taken whole or by some of its variants, of
// which those left unselected are not imported.
bool ChooseObjectsToImport(QWidget* parent, int type, const QString& title, cLibraryImportChoice& choice)
{
  Q_UNUSED(parent);
  cDeviceDialog dialog(title, type == 0, type == 1, false, true, true);
  dialog.SetMultiSelection(true);
  if (type == 0)
    dialog.SetVariantsSelectable(true);
  if (!dialog.Exec())
    return false;
  const QHash<QString, QString> names = dialog.GetSelectedNames();
  for (auto it = names.cbegin(); it != names.cend(); ++it)
    choice.objects.insert(it.key(), it.value());
  const QHash<QString, QSet<QString>> variants = dialog.GetUnselectedVariants();
  for (auto it = variants.cbegin(); it != variants.cend(); ++it)
    if (!it.value().isEmpty())
      choice.unselectedVariants.insert(it.key(), SortNaturally(it.value().values()));
  return !choice.objects.isEmpty();
}

}  // namespace EditCommandDetail

using namespace EditCommandDetail;

// ---- The command ----

cCmdEdit::cCmdEdit() = default;

cCommand::eCommandState cCmdEdit::Start()
{
  m_module = false;
  return csContinue;
}

QString cCmdEdit::GetCurrentObjectExtension() const
{
  const oDrawing* drawing = GetDrawing();
  const oAny* object = drawing ? drawing->GetCurrentObject() : nullptr;
  if (!object)
    return QString();
  if (object->ToBoard())
    return QStringLiteral(".brd");
  if (object->ToSheet())
    return QStringLiteral(".sch");
  return LibraryObjectExtension(object);
}

cCommand::eCommandState cCmdEdit::MoveSheet(const QString& word)
{
  oDrawing* drawing = GetDrawing();
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  oSheet* shown = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!schematic || !shown || drawing->GetCurrentObject() != shown)
    return csFinished;
  QString target = word;
  const QString targetExtension = GetFileExtension(target);
  if (IsModuleSheetExtension(targetExtension) && target.size() == targetExtension.size())
    if (const oModule* module = drawing->GetCurrentModule())
      target.prepend(module->GetName());
  cSheetID from, to;
  if (!from.FromString(m_name) || !to.FromString(target))
    return csFinished;
  if (!to.module.isEmpty())
    if (oModule* module = schematic->FindModule(to.module))
      if (!module->CheckSheetMove(schematic->GetSheetByID(from)))
        return Error(QString());
  cEditorWindow* window = GetEditorWindow();
  drawing->BeginUndoStep(TR("Rearrange sheets"));
  if (cUndoHandler* undo = drawing->GetWindowUndoHandler())
    undo->AddShowSheetEvent(shown);
  const cSheetID moved = schematic->MoveSheet(from, to);
  // The moved sheet is shown inside the same step, so that one UNDO takes back the
  // move and shows the sheet that was shown before.
  if (window && moved.number)
    window->EditSheet(moved, true, false);
  drawing->EndUndoStep();
  m_name.clear();
  m_module = false;
  if (window)
    window->EmitSheetOrganisation(SheetMoved, from, to);
  return csFinished;
}

cCommand::eCommandState cCmdEdit::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  if (!m_name.isEmpty())
    return MoveSheet(text);
  const QString extension = GetFileExtension(text);
  const oAny* current = drawing->GetCurrentObject();
  if (Same(extension, ".mod") || IsModuleSheetExtension(extension)) {
    m_module = true;
    m_name = text;
    if (text.size() == extension.size())
      if (const oModule* module = drawing->GetCurrentModule())
        m_name.prepend(module->GetName());
    m_extension = extension;
    return csNotForMe;
  }
  if (Same(extension, ".dbl")) {
    m_extension = QStringLiteral(".dbl");
    QString chosen;
    AskFileName(chosen, TR("Open"), QStringLiteral("Directories.Dbl"), GetDesignBlockDirectories(), text,
                QStringLiteral(".dbl"), 0);
    m_name = chosen;
    return csContinue;
  }
  if (drawing->GetBoard() || (current && current->ToSheet())) {
    if (Same(text, ".brd") || Same(text, ".sch") || IsSheetExtension(text)) {
      m_name = text;
      return csNotForMe;
    }
    QString extensions;
    if (IsSheetExtension(extension))
      extensions = extension;
    else
      extensions = drawing->GetBoard() ? QStringLiteral(".brd.sch") : QStringLiteral(".sch.brd");
    QString chosen;
    AskFileName(chosen, TR("Open"), QStringLiteral("Project.Dir"), GetProjectDirectory(), text, extensions, 0);
    m_name = chosen;
    return csNotForMe;
  }
  if (!drawing->GetLibrary())
    return csError;
  m_name = text;
  bool addMode = false;
  for (const char* added : {"*.pac+", "*.fpt+", "*.sym+", "*.dev+"})
    if (Same(m_name, added)) {
      m_name.chop(1);
      addMode = true;
    }
  m_extension = IsKnownExtension(m_name) ? m_name : GetFileExtension(m_name);
  if (m_name.isEmpty() || m_name.startsWith(QLatin1String("*."))) {
    const eCommandState state = RunDialog(addMode);
    if (state != csContinue)
      return state;
  }
  if (!Same(m_extension, ".brd") && !Same(m_extension, ".sch")) {
    QString message;
    if (!IsValidObjectName(m_name, TR("library object name"), &message))
      return Error(message);
  }
  return csNotForMe;
}

cCommand::eCommandState cCmdEdit::RunDialog(bool addMode)
{
  oDrawing* drawing = GetDrawing();
  oLibrary* library = drawing->GetLibrary();
  const oAny* current = drawing->GetCurrentObject();
  int type = 0;
  if (IsFootprintExtension(m_extension))
    type = 1;
  else if (Same(m_extension, ".sym"))
    type = 2;
  else if (Same(m_extension, ".dev"))
    type = 0;
  else if (current)
    type = current->ToPackage() ? 1 : current->ToSymbol() ? 2 : 0;
  else if (library && library->GetDeviceSets().isEmpty())
    type = 1;
  cMenuEditLibrary dialog(GetEditorWindow(), library, type, current ? current->GetName() : QString(), addMode);
  if (!dialog.Execute())
    return Error(QString());
  // The imported objects' commands come next and end EDIT.
  if (dialog.IsImported())
    return csNotForMe;
  m_name = dialog.GetResult();
  m_extension = GetFileExtension(m_name);
  m_namedNew = dialog.NamesNewObject();
  return csContinue;
}

cCommand::eCommandState cCmdEdit::AfterParameters()
{
  if (m_extension != QLatin1String(".dbl"))
    return WordParameter(QString()) == csError ? csError : csFinished;
  oDesignblock* loaded = LoadDesignBlockFile(m_name, false);
  if (!loaded)
    return Error(QString());
  cPrepareDblDialog dialog(loaded, nullptr, 0);
  if (!dialog.Execute())
    return Error(QString());
  const std::unique_ptr<oDesignblock> block(dialog.TakeDesignBlock());
  const QString fileName = dialog.GetFileName();
  if (!block->WriteFile(fileName, false))
    return Error(QString());
  m_name = fileName;
  return csFinished;
}

void cCmdEdit::Finish()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  if (m_name.isEmpty()) {
    if (drawing->GetLibrary() && !drawing->GetBoard() && !drawing->GetSchematic())
      if (auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false)))
        window->ResetEditObject();
    return;
  }
  if (IsUrn(m_name)) {
    const oAny* found = FindLibraryObjectByUrn(drawing->GetLibrary(), m_name);
    // A URN that names nothing here is no name to create an object under.
    if (!found) {
      ShowError(TR("Don't know what to edit!"));
      return;
    }
    m_extension = LibraryObjectExtension(found);
    m_name = found->GetName();
  } else {
    m_extension = GetFileExtension(m_name);
    if (IsKnownExtension(m_extension) || !IsKnownExtension(m_name)) {
      m_name.chop(m_extension.size());
    } else {
      m_extension = m_name;
      m_name.clear();
    }
  }
  if (m_extension.isEmpty())
    m_extension = GetCurrentObjectExtension();
  if (m_extension.isEmpty())
    m_extension = LibraryObjectExtension(FindLibraryObjectByName(drawing->GetLibrary(), m_name));
  if (m_extension.isEmpty()) {
    ShowError(TR("Don't know what to edit!"));
    return;
  }
  if (!IsKnownExtension(m_extension)) {
    ShowError(TR("Unknown drawing type: ") + m_extension);
    return;
  }
  cBusyCursor busy;
  Open();
}

namespace {
// Where a drawing named without a folder goes: the project's folder, and without a
// project the folder File > New offers, never the program's working folder.
QString DrawingFolder()
{
  const QString project = GetProjectDirectory();
  return project.isEmpty() ? GetProjectsDirectories() : project;
}
}  // namespace

void cCmdEdit::OpenBoardOrSchematic(bool board)
{
  oDrawing* drawing = GetDrawing();
  QString name = m_name;
  if (name.isEmpty()) {
    if (board ? drawing->GetBoard() != nullptr : drawing->GetSchematic() != nullptr)
      return;
    if (drawing->GetBoard() || drawing->GetSchematic())
      name = StripFileExtension(drawing->GetFilePath());
    else if (!(name = OpenDrawingName(board ? ".brd" : ".sch")).isEmpty())
      ;
    else if (!(name = OpenDrawingName(board ? ".sch" : ".brd")).isEmpty())
      ;
    else
      name = QChar(1) + QStringLiteral("untitled");
  }
  name = MakeAbsolutePath(name, DrawingFolder()) + (board ? QStringLiteral(".brd") : QStringLiteral(".sch"));
  EndProgress();
  OpenFileWindow(cControlPanel::Instance(), name, 0, false, GetQueue());
}

void cCmdEdit::OpenLibraryObject()
{
  oDrawing* drawing = GetDrawing();
  const oAny* current = drawing->GetCurrentObject();
  QString name = m_name;
  if (name.isEmpty()) {
    const QString currentExtension = LibraryObjectExtension(current);
    if (!currentExtension.isEmpty() &&
        (currentExtension == m_extension.toLower() || (IsFootprintExtension(m_extension) && currentExtension == ".fpt")))
      return;
    if (!current) {
      ShowError(TR("Don't know what to edit!"));
      return;
    }
    name = current->GetName();
  }
  // ASCII letters only: names of library objects are stored that way.
  QString target = name + m_extension;
  for (QChar& c : target)
    if (c.unicode() < 128)
      c = c.toUpper();
  cEditorWindow* window = GetEditorWindow();
  if (m_namedNew && window)
    window->CreateNextObjectUnasked();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  OpenFileWindow(cControlPanel::Instance(), target);
  drawing->EndUndoStep();
  // Left unused when another window took the object.
  if (window)
    window->TakeCreateUnasked();
  if (cUndoHandler* undo = drawing->GetWindowUndoHandler())
    KELVO_ASSERT(!undo->IsRecording());
}

void cCmdEdit::Open()
{
  oDrawing* drawing = GetDrawing();
  if (Same(m_extension, ".brd")) {
    OpenBoardOrSchematic(true);
  } else if (IsFootprintExtension(m_extension) || Same(m_extension, ".sym") || Same(m_extension, ".dev")) {
    OpenLibraryObject();
  } else if (Same(m_extension, ".dbl")) {
    OpenFileWindow(cControlPanel::Instance(), m_name + QStringLiteral(".dbl"));
  } else if (Same(m_extension, ".sch")) {
    OpenBoardOrSchematic(false);
  } else if (m_module) {
    QString name = m_name;
    if (name.isEmpty()) {
      const oModule* module = drawing->GetCurrentModule();
      if (!module) {
        ShowError(TR("Don't know what to edit!"));
        return;
      }
      name = module->GetName();
    }
    drawing->BeginUndoStep(GetCommandLine(QString()));
    OpenFileWindow(cControlPanel::Instance(), (name + m_extension).toUpper(), 0, false, GetQueue());
    drawing->EndUndoStep();
  } else if (IsSheetExtension(m_extension)) {
    const QString name = m_name.isEmpty() ? ReplaceFileExtension(drawing->GetFilePath(), m_extension)
                                          : MakeAbsolutePath(m_name, DrawingFolder()) + m_extension;
    EndProgress();
    OpenFileWindow(cControlPanel::Instance(), name, 0, false, GetQueue());
  }
}

void RunEditCommand(oDrawing* drawing, const QString& word)
{
  cCmdEdit command;
  RunCommandWithWord(command, cmdEdit, drawing, word);
}

// ---- Opening a drawing by name and kind ----

oDrawing* OpenDrawingForEdit(const QString& fileName, int kind, bool fresh)
{
  if (fresh || !QFileInfo::exists(fileName))
    return CreateNewDrawing(fileName, kind == wkBoard ? dkBoard : dkSchematic, true);
  oDrawing* drawing = LoadDrawingFile(fileName, cFileLocation(fileName), false, false);
  if (drawing)
    AddRecentFile(GetFileExtension(fileName), fileName);
  return drawing;
}

// ---- Importing ----

cLibraryImportChooser SetLibraryImportChooserHook(cLibraryImportChooser hook)
{
  std::swap(ImportChooserHook(), hook);
  return hook;
}

QList<QPair<int, QString>> BuildLibraryImportCommands(int type, const cLibraryImportChoice& choice)
{
  const QString extension = cMenuEditLibrary::TypeExtension(type);
  QList<QPair<int, QString>> commands;
  for (auto it = choice.objects.constBegin(); it != choice.objects.constEnd(); ++it) {
    if (type == 0)
      for (const QString& variant : choice.unselectedVariants.value(it.key()))
        commands.append({cmdPackage, QLatin1Char('-') + variant + QLatin1Char('#')});
    QString name = it.key();
    if (!name.endsWith(extension, Qt::CaseInsensitive))
      name += extension;
    commands.append({cmdCopy, name + QLatin1Char('@') + it.value()});
  }
  return commands;
}

// ---- The library's edit dialog ----

QString cMenuEditLibrary::TypeWord(int type)
{
  switch (type) {
  case 1:
    return TR("Footprint");
  case 2:
    return TR("Symbol");
  default:
    return TR("Device");
  }
}

QString cMenuEditLibrary::TypeExtension(int type)
{
  switch (type) {
  case 1:
    return QStringLiteral(".fpt");
  case 2:
    return QStringLiteral(".sym");
  default:
    return QStringLiteral(".dev");
  }
}

cMenuEditLibrary::cMenuEditLibrary(cEditorWindow* window, oLibrary* library, int type, const QString& initialName,
                                   bool addMode)
  : cDialog(window, addMode ? TR("Add ") + TypeWord(type) : TR("Edit")),
    window(window),
    library(library),
    type(std::clamp(type, 0, 2)),
    initialName(initialName),
    addMode(addMode)
{
  QVBoxLayout* layout = GetContentLayout();
  const auto makeNameField = [this](int index, QWidget* parent, QVBoxLayout* into) {
    auto* label = new QLabel(TR("&New ") + TypeWord(index) + TR(" Name:"), parent);
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("name%1").arg(index));
    field->setValidator(cObjectNameValidator::Instance());
    label->setBuddy(field);
    into->addWidget(label);
    into->addWidget(field);
    nameFields[index] = field;
  };
  if (addMode) {
    makeNameField(this->type, this, layout);
    layout->addStretch(0);
  } else {
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("types"));
    const char* const tabTitles[3] = {QT_TR_NOOP("&Devices"), QT_TR_NOOP("&Footprints"), QT_TR_NOOP("&Symbols")};
    for (int index = 0; index < 3; ++index) {
      auto* page = new QWidget(tabs);
      auto* pageLayout = new QVBoxLayout(page);
      auto* list = new QTreeWidget(page);
      list->setObjectName(QStringLiteral("list%1").arg(index));
      list->setColumnCount(1);
      list->setHeaderLabels({TypeWord(index)});
      list->setRootIsDecorated(false);
      QStringList names;
      if (library) {
        if (index == 0)
          for (const oDeviceSet* set : library->GetDeviceSets())
            names << set->GetName();
        else if (index == 1)
          for (const oPackage* package : library->GetPackages())
            names << package->GetName();
        else
          for (const oSymbol* symbol : library->GetSymbols())
            names << symbol->GetName();
      }
      for (const QString& name : names)
        new cTreeWidgetItemAlnum(list, name);
      list->setSortingEnabled(true);
      list->sortByColumn(0, Qt::AscendingOrder);
      QTreeWidgetItem* current = nullptr;
      for (int row = 0; row < list->topLevelItemCount() && !current; ++row)
        if (list->topLevelItem(row)->text(0) == initialName)
          current = list->topLevelItem(row);
      if (!current && list->topLevelItemCount())
        current = list->topLevelItem(0);
      list->setCurrentItem(current);
      connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { Activated(item); });
      pageLayout->addWidget(list);
      makeNameField(index, page, pageLayout);
      lists[index] = list;
      tabs->addTab(page, TR(tabTitles[index]));
    }
    tabs->setCurrentIndex(this->type);
    connect(tabs, &QTabWidget::currentChanged, this, &cMenuEditLibrary::EditTabChanged);
    layout->addWidget(tabs);
  }
  QPushButton* import = AddButton(TR("Import..."), QDialogButtonBox::ActionRole);
  import->setObjectName(QStringLiteral("import"));
  connect(import, &QPushButton::clicked, this, &cMenuEditLibrary::Import);
  SetDialogName(addMode ? QStringLiteral("EditAdd") : QStringLiteral("Edit"), addMode ? QSize(360, 0) : QSize(380, 420));
  // The dialog is placed on the screen by the height it has before it shows: the name
  // field's form gets its polished height now, or the placing takes the dialog for a
  // strip and a cursor at the foot of the screen puts its buttons below the edge.
  if (addMode) {
    ensurePolished();
    setFixedHeight(sizeHint().height());
  }
}

QTreeWidget* cMenuEditLibrary::CurrentList() const
{
  return addMode ? nullptr : lists[type];
}

void cMenuEditLibrary::showEvent(QShowEvent* event)
{
  cDialog::showEvent(event);
  if (addMode) {
    // Only the name field: the dialog keeps its preferred height.
    setFixedHeight(sizeHint().height());
    nameFields[type]->setFocus();
  } else if (QTreeWidget* list = CurrentList()) {
    if (list->currentItem())
      list->scrollToItem(list->currentItem());
    list->setFocus();
  }
}

void cMenuEditLibrary::EditTabChanged(int index)
{
  type = std::clamp(index, 0, 2);
  if (QTreeWidget* list = CurrentList())
    list->setFocus();
}

void cMenuEditLibrary::Activated(QTreeWidgetItem* item)
{
  if (!item)
    return;
  chosenName = item->text(0);
  accept();
}

QString cMenuEditLibrary::GetResult() const
{
  QString result = chosenName;
  if (result.isEmpty() && nameFields[type])
    result = nameFields[type]->text();
  if (result.isEmpty())
    if (const QTreeWidget* list = CurrentList(); list && list->currentItem())
      result = list->currentItem()->text(0);
  if (result.isEmpty())
    return result;
  const QString extension = TypeExtension(type);
  if (result.endsWith(extension, Qt::CaseInsensitive))
    result.chop(extension.size());
  return result + extension;
}

bool cMenuEditLibrary::NamesNewObject() const
{
  return chosenName.isEmpty() && nameFields[type] && !nameFields[type]->text().isEmpty();
}

void cMenuEditLibrary::Import()
{
  static const char* const titles[3] = {QT_TR_NOOP("Import Device"), QT_TR_NOOP("Import Footprint"),
                                        QT_TR_NOOP("Import Symbol")};
  cLibraryImportChoice choice;
  const cLibraryImportChooser& chooser = ImportChooserHook();
  const bool chosen = chooser ? chooser(this, type, TR(titles[type]), choice)
                              : ChooseObjectsToImport(this, type, TR(titles[type]), choice);
  if (!chosen || choice.objects.isEmpty())
    return;
  auto* libraryWindow = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
  if (!libraryWindow)
    libraryWindow = window;
  if (libraryWindow) {
    // Each entry goes to the front, so the queue runs the list from its last entry;
    // with several objects an EDIT without parameters returns to the library view at
    // the end.
    if (choice.objects.size() > 1) {
      libraryWindow->QueueEventFirst(new cEvent(evEndOfCommand));
      libraryWindow->QueueEventFirst(new cEvent(cmdEdit));
    }
    for (const QPair<int, QString>& command : BuildLibraryImportCommands(type, choice)) {
      libraryWindow->QueueEventFirst(new cEvent(evEndOfLine));
      libraryWindow->QueueEventFirst(new cEvent(evWord, command.second));
      libraryWindow->QueueEventFirst(new cEvent(command.first));
    }
  }
  imported = true;
  accept();
}

/*
 * Places module instances on the current sheet, making the module first when it does not exist
 * yet. Words fill the state in a fixed order: sizes, module name, then offset, rotation, prefix or
 * instance name; without a module name, AfterParameters opens the chooser. SelectModule sets
 * m_module, which switches how later words are read, and StartPlacing hangs a preview instance on
 * the mouse. PlaceAttached then creates the real instance in one undo step, forgets what was meant
 * for that instance alone and starts the next one with the same module.
 */
#include "commands/d_module.h"
#include "kelvoassert.h"

#include "commands/d_net.h"
#include "commands/undo.h"
#include "dialogs/widgets/treewidget.h"
#include "dialogs/widgets/treewidgetitemalnum.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/geomutils.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "settings.h"
#include "texttools.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace ModuleCommand {

// No frame side may exceed 1000 mm.
constexpr int32_t LargestSize = 320000000;

QString PlacingPrompt(const oModule* module)
{
  return TR("Left-click to place instance of module '%1'").arg(module ? module->GetName() : QString());
}

} // namespace ModuleCommand

// ---------------------------------------------------------------------------------
// The chooser

QString& cMenuSelectModule::LastModule()
{
  // One value for the whole program run, shared by the choosers of all schematics; a name that the
  // present schematic lacks simply preselects nothing.
  static QString last;
  return last;
}

cMenuSelectModule::cMenuSelectModule(QWidget* parent, const oSchematic* schematic) : cSelect(parent, TR("Select"))
{
  cTreeWidget* tree = GetTree();
  tree->setHeaderLabels({TR("Module")});
  // Sorting is off while the rows go in, so that the tree is sorted once below and not again for
  // each row.
  tree->setSortingEnabled(false);
  QTreeWidgetItem* preselected = nullptr;
  if (schematic)
    for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* object = it.Current();
         it.Next()) {
      auto* item = new cTreeWidgetItemAlnum(tree, object->GetName());
      if (object->GetName() == LastModule())
        preselected = item;
    }
  tree->sortItems(0, Qt::AscendingOrder);
  tree->setSortingEnabled(true);
  // Without a remembered module the first row is chosen, after sorting, so that accepting at once
  // still gives a name.
  if (!preselected && tree->topLevelItemCount() > 0)
    preselected = tree->topLevelItem(0);
  if (preselected)
    tree->setCurrentItem(preselected);
  tree->setFocus();

  auto* grid = new QGridLayout;
  m_newEdit = new QLineEdit(this);
  m_newEdit->setValidator(cObjectNameValidator::Instance());
  auto* newLabel = new QLabel(TR("&New:"), this);
  newLabel->setBuddy(m_newEdit);
  m_prefixEdit = new QLineEdit(this);
  m_prefixEdit->setValidator(cObjectNameValidator::Instance());
  m_prefixLabel = new QLabel(TR("&Prefix:"), this);
  m_prefixLabel->setBuddy(m_prefixEdit);
  grid->addWidget(newLabel, 0, 0);
  grid->addWidget(m_newEdit, 0, 1, 1, 2);
  grid->addWidget(m_prefixLabel, 1, 1);
  grid->addWidget(m_prefixEdit, 1, 2);
  grid->setColumnStretch(2, 1);
  GetContentLayout()->addLayout(grid);
  connect(m_newEdit, &QLineEdit::textChanged, this, &cMenuSelectModule::AdjustMode);
  // The edit is still empty and has sent no textChanged, so the prefix field is disabled by this
  // call.
  AdjustMode();
  SetDialogName(QStringLiteral("SelectModule"), QSize(408, 408));
}

QString cMenuSelectModule::GetModuleName() const
{
  // Typed text wins over the row selected in the tree. It may also name an existing module, which
  // SelectModule then uses instead of making a new one.
  const QString typed = m_newEdit->text().trimmed();
  return typed.isEmpty() ? GetCurrentText() : typed;
}

QString cMenuSelectModule::GetPrefix() const
{
  // A prefix typed before the new name was cleared again is not handed out.
  return m_newEdit->text().trimmed().isEmpty() ? QString() : m_prefixEdit->text().trimmed();
}

void cMenuSelectModule::AdjustMode()
{
  // A prefix belongs to a new module only.
  const bool makingNew = !m_newEdit->text().isEmpty();
  m_prefixEdit->setEnabled(makingNew);
  m_prefixLabel->setEnabled(makingNew);
}

void cMenuSelectModule::done(int result)
{
  // Remembered only on acceptance, before the caller has checked whether the name can be used.
  if (result == Accepted && !GetModuleName().isEmpty())
    LastModule() = GetModuleName();
  cSelect::done(result);
}

// ---------------------------------------------------------------------------------
// The command

cCmdModule::cCmdModule() = default;

cCmdModule::~cCmdModule()
{
  // Detached before the delete, or the canvas would be left with a pointer to a preview that is
  // gone.
  if (attached)
    SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  delete m_preview;
}

oSchematicBase* cCmdModule::GetContainer() const
{
  const oDrawing* drawing = GetDrawing();
  // The sheet's parent is either the schematic itself or the module being edited. Instance names
  // and offsets are checked against it, so the result differs with the sheet shown.
  const oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  return sheet && sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
}

cCommand::eCommandState cCmdModule::Start()
{
  if (!CheckDefaultVariant(true))
    return csError;
  oDrawing* drawing = GetDrawing();
  // Each start begins unrotated, whatever angle an earlier command left in the settings.
  if (drawing)
    drawing->GetSettings().rotation = cRotation();
  if (!EditShownSheet(editorWindow, drawing))
    return Error(TR("The Module command can only be used in a schematic!"));
  mirrorOnMiddleClick = true;
  QueueEvent(evParameterChanged);
  return csContinue;
}

cCommand::eCommandState cCmdModule::SizeParameter(const QString& text)
{
  const cGridSnap& grid = GetDrawing()->GetSettings().GetGridSnap();
  const int value = ParseLengthWithUnit(text, grid.GetDisplayUnit());
  // The limit works out at 320000 units to the millimetre. Zero passes, and the message shows the
  // limit in the grid's display unit, the one that a number without a unit is read in.
  if (value == InvalidLength || value < 0 || value > ModuleCommand::LargestSize)
    return Error(TR("Invalid size: '%1'\n\n(valid range is 0..%2%3)")
                   .arg(text, grid.FormatUnitValue(ModuleCommand::LargestSize),
                        QString::fromLatin1(grid.GetUnitName())));
  // The first size is the width, the second the height; WordParameter sends no third one here.
  if (m_sizeCount == 0)
    m_width = value;
  else
    m_height = value;
  ++m_sizeCount;
  return csContinue;
}

cCommand::eCommandState cCmdModule::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return Error(QString());
  if (!m_module) {
    // Sizes count only before the module is known. After two of them a further number is taken as
    // the module's name.
    if (m_sizeCount < 2 && IsNumericText(text))
      return SizeParameter(text);
    return NameParameter(text);
  }
  if (text.startsWith(QLatin1Char('+')) && IsIntegerText(text)) {
    bool ok = false;
    const int offset = text.mid(1).toInt(&ok);
    // The text +100 gives the offset 100. A zero offset is not stored here and goes on to the
    // tests below.
    if (ok && offset != 0) {
      oSchematic* schematic = drawing->GetSchematic();
      if (!schematic || !schematic->CheckOffsetForNewInstance(GetContainer(), m_module, offset, true, true))
        return Error(QString());
      m_offset = offset;
      return csContinue;
    }
  }
  // Tried before the name, so an instance whose name reads like a rotation has to be given in
  // quotes.
  if (ParseOrthogonalRotation(drawing->GetSettings(), text)) {
    QueueEvent(evParameterChanged);
    return csContinue;
  }
  return NameParameter(text);
}

cCommand::eCommandState cCmdModule::QuotedParameter(const QString& text)
{
  // Quotes skip the tests for size, offset and rotation, so a quoted 100 is a name and not a
  // width.
  return NameParameter(text);
}

cCommand::eCommandState cCmdModule::NameParameter(const QString& typed)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return Error(QString());
  const QString name = ToUpperAscii(typed);
  // The first name chooses the module; the ones after it are a prefix or the instance name.
  if (!m_module)
    return SelectModule(name, QString()) ? csContinue : Error(QString());
  // Once an instance name is set, no further name is accepted, so a prefix with its star has to
  // come first.
  if (!m_instanceName.isEmpty())
    return Error(TR("Invalid parameter: %1").arg(typed));
  if (name.endsWith(QLatin1Char('*'))) {
    const QString prefix = name.left(name.size() - 1);
    if (!IsValidObjectName(prefix, TR("prefix"), nullptr, ncmNoAmpersand))
      return Error(QString());
    // AMP* sets the prefix AMP. This changes the module itself and so gets its own undo step,
    // unless the prefix is already the same.
    if (prefix != m_module->GetPrefix()) {
      drawing->BeginUndoStep(GetCommandLine(QString()));
      m_module->ChangePrefix(prefix);
      drawing->EndUndoStep();
    }
    return csContinue;
  }
  if (!IsValidObjectName(name, TR("module instance name"), nullptr, ncmNoAmpersand))
    return Error(QString());
  // The probe is not added to the sheet; it serves to ask whether an instance of that name would
  // be accepted there.
  oModInst probe(sheet);
  if (!sheet->AcceptsChild(&probe, name)) {
    // Only the name is dropped: the instance gets a generated one.
    Error(TR("Name '%1' already exists!").arg(name));
    StartPlacing();
    return csContinue;
  }
  m_instanceName = name;
  return csContinue;
}

bool cCmdModule::SelectModule(const QString& text, const QString& prefix)
{
  oDrawing* drawing = GetDrawing();
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!schematic)
    return false;
  // Cleared first, so that a variant from an earlier choice does not pass to another module.
  m_variant = nullptr;
  QString name = text;
  // LITE@AMP splits at index 4 into the variant LITE and the module AMP; @AMP means AMP without a
  // variant.
  const int at = text.indexOf(QLatin1Char('@'));
  if (at == 0) {
    name = text.mid(1);
  } else if (at > 0) {
    oModule* named = FindModuleForward(schematic, text.mid(at + 1));
    if (named) {
      const QString variant = text.left(at);
      m_variant = named->FindVariantDef(variant);
      if (!m_variant) {
        ShowError(TR("There is no assembly variant '%1' in module '%2'.").arg(variant, named->GetName()));
        return false;
      }
      name = named->GetName();
    }
    // A module that does not exist yet takes the whole text as its name.
  }
  if (!IsValidObjectName(name, TR("module name"), nullptr, ncmNoAmpersand)) {
    m_variant = nullptr;
    return false;
  }
  oModule* module = FindModuleForward(schematic, name);
  if (module) {
    const oSchematicBase* container = GetContainer();
    oModule* current = container ? const_cast<oSchematicBase*>(container)->ToModule() : nullptr;
    // Matters only inside a module: on a sheet of the schematic itself, current is null and no
    // cycle can arise. A newly made module needs no such test, as nothing refers to it yet.
    if (current && oModule::CollectDependentModules(current, true).contains(module)) {
      ShowError(TR("Can't create module instance of %1 in current module %2.\nThis would lead to a cyclic dependency!")
                  .arg(module->GetName(), current->GetName()));
      m_variant = nullptr;
      return false;
    }
  } else {
    // No variant has to be reset here, since one can be found only in a module that exists.
    if (!prefix.isEmpty() && !IsValidObjectName(prefix, TR("prefix"), nullptr, ncmNoAmpersand))
      return false;
    drawing->BeginUndoStep(GetCommandLine(QString()));
    // Built outside the drawing, so that adding it records the module with its sheet
    // as one change.
    module = new oModule(nullptr);
    module->SetName(name);
    if (!prefix.isEmpty())
      module->SetPrefix(prefix);
    if (m_sizeCount > 0) {
      module->SetDx(m_width);
      // A single typed size is the width, and the height takes the default.
      module->SetDy(m_sizeCount > 1 ? m_height : oModule::kDefaultDy);
    }
    auto* sheet = new oSheet(nullptr);
    module->Add(sheet);
    schematic->Add(module);
    // Recorded inside the same step as the module, so that undo covers the new sheet as well.
    if (cUndoHandler* undo = drawing->GetWindowUndoHandler())
      undo->AddSheetChangeEvent(nullptr, sheet);
    drawing->EndUndoStep();
    // The window hears of the new sheet after the step is closed and the module stands complete in
    // the schematic.
    if (editorWindow) {
      editorWindow->EmitSheetOrganisation(SheetInserted, cSheetID(), cSheetID(1, module->GetName()));
      editorWindow->EmitSheetOrganisation(SheetChanged, cSheetID(), cSheetID());
    }
  }
  // Set only after the checks, so a refused name leaves the command still waiting for a module.
  m_module = module;
  const int32_t height = m_sizeCount > 1 ? m_height : oModule::kDefaultDy;
  // A module just made already has these sizes and gets no second step. An existing one is resized
  // for all its instances, and with a width alone its height goes to the default, not to what it
  // had.
  if (m_sizeCount > 0 && (module->GetDx() != m_width || module->GetDy() != height)) {
    drawing->BeginUndoStep(GetCommandLine(QString()));
    module->SetSize(m_width, height);
    drawing->EndUndoStep();
  }
  return true;
}

void cCmdModule::StartPlacing()
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!m_module || !sheet)
    return;
  // One preview serves the whole command and is pointed at the current module; the instances
  // placed are separate objects.
  if (!m_preview)
    m_preview = new oModInst(sheet);
  m_preview->SetModule(m_module);
  SetCurrentObject(m_preview, 0, 0, drawing->GetSettings().rotation, false, 0, true);
  SetPrompt(ModuleCommand::PlacingPrompt(m_module));
}

cCommand::eCommandState cCmdModule::AfterParameters()
{
  if (!m_module) {
    oDrawing* drawing = GetDrawing();
    cMenuSelectModule chooser(editorWindow, drawing ? drawing->GetSchematic() : nullptr);
    // Closing the chooser without a choice ends the command and is not treated as an error.
    if (!chooser.Execute())
      return csFinished;
    const QString name = ToUpperAscii(chooser.GetModuleName());
    if (name.isEmpty())
      return Error(TR("Module name missing!"));
    if (!SelectModule(name, ToUpperAscii(chooser.GetPrefix())))
      return Error(QString());
  }
  StartPlacing();
  return csContinue;
}

cCommand::eCommandState cCmdModule::Click(int32_t x, int32_t y, uint32_t flags)
{
  // With a preview on the mouse, the placing is left to PlaceAttached.
  if (attached)
    return csContinue;
  // A point typed as coordinates is used exactly as given; one from the mouse goes to the grid.
  if (!typedPoint) {
    const tPoint snapped = SnapPoint(x, y, flags, snapGrid);
    x = snapped.x;
    y = snapped.y;
  }
  const eCommandState state = AfterParameters();
  if (state != csContinue)
    return state;
  // AfterParameters has just attached the preview, but the point is already known, so it comes off
  // again and the instance is placed straight away.
  SetCurrentObject(nullptr, 0, 0, DefaultRotation, false, 0, false);
  const oDrawing* drawing = GetDrawing();
  return PlaceAttached(x, y, flags, drawing ? drawing->GetSettings().rotation : DefaultRotation);
}

oModInst* cCmdModule::CreateInstance(int32_t x, int32_t y, cRotation placing)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  oSchematicBase* container = GetContainer();
  if (!m_module || !sheet || !container)
    return nullptr;
  auto* instance = new oModInst(sheet);
  // Without a prefix the module's own name is the base for the generated one.
  QString base = m_module->GetPrefix().isEmpty() ? m_module->GetName() : m_module->GetPrefix();
  // AMP2 numbers its instances AMP2-1, AMP2-2: the number must not run into the name.
  if (!base.isEmpty() && base.back().isDigit())
    base += QLatin1Char('-');
  // A typed name was tested against the current sheet alone; here it is made unique in the whole
  // schematic or module. The result is kept in m_instanceName, which is why PlaceAttached has to
  // clear it.
  m_instanceName = m_instanceName.isEmpty() ? container->GetNextFreeName(instance, QString(), base)
                                            : container->MakeUniqueName(instance, m_instanceName);
  instance->Set(x, y, placing, m_instanceName, m_module, m_variant);
  instance->SetOffset(m_offset);
  sheet->Add(instance);
  return instance;
}

cCommand::eCommandState cCmdModule::PlaceAttached(int32_t x, int32_t y, uint32_t, cRotation placing)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !m_module)
    return csError;
  drawing->BeginUndoStep(GetCommandLine(QString()));
  oModInst* instance = CreateInstance(x, y, placing);
  // A missing instance counts as joined, so that it takes the plain error return below and not the
  // undo meant for a refused one.
  const bool joined = !instance || drawing->GetCurrentSheet()->ApplyConnections(instance);
  drawing->EndUndoStep();
  if (!instance)
    return csError;
  if (!joined) {
    // The instance cannot stand where it was put: the step that placed it goes back.
    if (drawWindow)
      drawWindow->GetUndoHandler().Undo(false);
    // Cleared so that the next attempt does not build on the refused name; the offset and variant
    // stay for that attempt.
    m_instanceName.clear();
    return Error(QString());
  }
  instance->Redraw(IdentityTransformation, nullptr);
  // Name, offset and variant hold for one instance; the module stays, so the next click places
  // another of the same.
  m_instanceName.clear();
  m_offset = 0;
  m_variant = nullptr;
  StartPlacing();
  return csContinue;
}

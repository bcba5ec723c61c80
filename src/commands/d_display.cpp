/*
 * Shows and hides the layers of a drawing, driven by command words or by a dialog, and keeps named
 * layer sets in the KelvoRc settings. The command edits its own copy of the drawing's layer table,
 * and Finish writes that copy back, or stores an alias if a name was being defined. The dialog
 * works on the same copy but also applies intermediate edits to the drawing, so it keeps snapshots
 * from its opening for Cancel. Sets created or removed there go to KelvoRc at once, while the
 * command popup learns of them in Finish through two shared lists. Board and schematic settings
 * are kept apart by a key prefix.
 */
#include "commands/d_display.h"

#include "dialogs/u_dialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/writereq.h"
#include "model/o_list.h"
#include "texttools.h"
#include "controls/iconset.h"
#include "editor/displaydevice.h"
#include "editor/palettes.h"
#include "u_ctrl/commandpopup.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStringList>
#include <QStyle>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace DisplayCommandDetail {

// The definition of the layer set stored under the prefix with that name (any case);
// a null text when there is none.
QString FindStoredLayerSet(const QString& keyPrefix, const QString& name)
{
  // GetList yields the part of each key after the prefix, so prefix and rest together make the
  // full key. A value reads "name;definition": "Top;None 1 17" gives "None 1 17" for the name
  // "top". Values without a semicolon are passed over and the first match wins.
  for (const QString& rest : KelvoRc.GetList(keyPrefix)) {
    const QString value = KelvoRc.GetString(keyPrefix + rest);
    const int separator = value.indexOf(QLatin1Char(';'));
    if (separator >= 0 && value.left(separator).compare(name, Qt::CaseInsensitive) == 0)
      return value.mid(separator + 1);
  }
  return QString();
}

// Works through the words from left to right on one shared set, so later words override earlier
// ones: "1 17 -1" leaves layer 17. A word is tried as a number, then as "none", then as a layer
// name, and last as a stored set, so a layer hides a set of the same name.
void Resolve(const oDrawing* drawing, const QString& definition, cLayerSet& layers, const QString& keyPrefix,
             QStringList& resolving)
{
  for (const QString& word : definition.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool number = false;
    const int layer = word.toInt(&number, 10);
    if (number) {
      if (layer >= 0)
        layers.Insert(layer);
      else
        layers.Remove(-layer);
    } else if (word.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
      // This drops what earlier words collected, and inside a nested set also what the outer
      // definition had collected: "5 None 7" leaves just 7.
      layers = cLayerSet();
    } else if (const oLayer* named = drawing ? drawing->FindLayerByName(word, false) : nullptr) {
      layers.Insert(named->GetLayer());
    } else if (!resolving.contains(word.toLower())) {
      // A set that names itself, directly or through others, is read once.
      const QString stored = FindStoredLayerSet(keyPrefix, word);
      // A set with an empty definition still counts as found; a null text alone means that no set
      // has this name.
      if (!stored.isNull()) {
        // The list holds the lower-case names of the sets now being read, one per level of
        // recursion. Taking the name off again afterwards lets the same set appear twice side by
        // side, while a set inside itself is still stopped.
        resolving.append(word.toLower());
        Resolve(drawing, stored, layers, keyPrefix, resolving);
        resolving.removeLast();
      }
    }
  }
}

// Compares exactly the four arrays that CopyTable copies, so tables that differ in their save
// levels alone count as the same.
bool SameTable(const cLayerInfo& a, const cLayerInfo& b)
{
  return std::memcmp(a.flags, b.flags, sizeof a.flags) == 0 && std::memcmp(a.mirror, b.mirror, sizeof a.mirror) == 0 &&
         std::memcmp(a.colour, b.colour, sizeof a.colour) == 0 && std::memcmp(a.fill, b.fill, sizeof a.fill) == 0;
}

// The table's layer data, leaving the target's save levels alone.
void CopyTable(cLayerInfo& target, const cLayerInfo& source)
{
  std::memcpy(target.flags, source.flags, sizeof target.flags);
  std::memcpy(target.mirror, source.mirror, sizeof target.mirror);
  std::memcpy(target.colour, source.colour, sizeof target.colour);
  std::memcpy(target.fill, source.fill, sizeof target.fill);
}

// Both display bits change together and the layer's other flag bits stay as they are. The index is
// not checked here: callers must pass 0 to 255.
void SetShown(cLayerInfo& table, int layer, bool show)
{
  if (show)
    table.flags[layer] |= lfDisplay | lfDisplay2;
  else
    table.flags[layer] &= uint8_t(~(lfDisplay | lfDisplay2));
}

// Layers 1 to 16 must also be active in this editor; the others need only be usable.
bool IsLayerAvailable(const cLayerInfo& table, int layer)
{
  // The mask keeps the index inside the table, while the range test below uses the full number.
  // Flags of 0x01 are enough for layer 20 but not for layer 2, which needs 0x03.
  const uint8_t flags = table.flags[layer & 0xFF];
  return layer >= 1 && layer <= 16 ? (flags & 0x03) == 0x03 : (flags & 0x01) != 0;
}

}  // namespace DisplayCommandDetail

using namespace DisplayCommandDetail;

namespace DisplayLayers {

// First part of the settings keys for stored sets. It is shared by all commands, so
// SetEditorPrefix has to run before ShowName or DefineWord build a key from it.
QString EditorPrefix = QStringLiteral("Brd.");
// Names of sets removed in the dialog, waiting for Finish to take them out of the command popup.
// Cancelling the dialog empties the list.
QStringList DeferredRemovals;
// Definitions of sets created in the dialog, by lower-case name, waiting for Finish in the same
// way.
QMap<QString, QString> DeferredCreations;

// Builds a definition that gives the same view when it is run later: the leading "None" clears
// everything first, then the numbers show their layers, as in "None 1 17". Just the layers that
// the drawing has are listed, and without a drawing the text is plain "None".
QString ShownLayersText(const oDrawing* drawing, const cLayerInfo& table)
{
  QString text = QStringLiteral("None");
  if (!drawing)
    return text;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* object = it.Current();
       it.Next())
    if (const oLayer* layer = object->ToLayer())
      if (table.IsShown(layer->GetLayer()))
        text += QLatin1Char(' ') + QString::number(layer->GetLayer());
  return text;
}

// The reference is the table the caller last knew to be applied. If the new table equals it,
// nothing is touched and the result is false; the drawing's own table is not looked at for this
// test.
bool ApplyLayerTable(oDrawing* drawing, const cLayerInfo& table, const cLayerInfo& reference, bool boardSide)
{
  if (!drawing || SameTable(table, reference))
    return false;
  CopyTable(drawing->GetSettings().GetLayerInfo(), table);
  // The layers of the other kind of editor keep what their own editor gave them.
  const int ownFirst = boardSide ? 88 : 1;
  const int ownLast = boardSide ? 99 : 80;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* object = it.Current();
       it.Next())
    if (oLayer* layer = object->ToLayer()) {
      // On the board side layers 88 to 99 are passed over, on the other side layers 1 to 80. The
      // table bytes were copied for all layers above; the range limits just the update of the
      // layer objects.
      if (layer->GetLayer() >= ownFirst && layer->GetLayer() <= ownLast)
        continue;
      layer->UpdateFromTable();
      layer->UpdateTable();
    }
  // Visibility and colours alone need no new render.
  if (cDrawWindow* canvas = drawing->GetWindow())
    canvas->RecomposeLayers();
  return true;
}

// Picks a new current layer after the old one was removed. Callers must remove the layer first, or
// the search could return it again. Boards get 16 at once; otherwise 16 is preferred if present
// and available, then the first available layer in list order, and 16 again if there is none.
int FallbackCurrentLayer(const oDrawing* drawing)
{
  if (!drawing || drawing->GetBoard())
    return 16;
  const cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
  if (drawing->FindLayer(16) && IsLayerAvailable(table, 16))
    return 16;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* object = it.Current();
       it.Next())
    if (const oLayer* layer = object->ToLayer())
      if (IsLayerAvailable(table, layer->GetLayer()))
        return layer->GetLayer();
  return 16;
}

}  // namespace DisplayLayers

// Changes the caller's set in place. With startWithAll a definition made only of exclusions works:
// "-17" gives everything but layer 17, while "None 1 17" gives just those two. An empty definition
// then means all layers from 0 to 255.
void ResolveLayerSetDefinition(const oDrawing* drawing, const QString& definition, cLayerSet& layers,
                               const QString& keyPrefix, bool startWithAll)
{
  if (startWithAll)
    layers.InsertRange(0, 255);
  QStringList resolving;
  DisplayCommandDetail::Resolve(drawing, definition, layers, keyPrefix, resolving);
}

// ---------------------------------------------------------------------------------
// The command

const char* const cCmdDisplay::OptionKeywords[] = {"NONE", "ALL", nullptr};

cCmdDisplay::cCmdDisplay() = default;

// Called at the start of WordParameter and of Finish, because the prefix is global and may still
// hold the value set for another editor.
QString cCmdDisplay::SetEditorPrefix()
{
  DisplayLayers::EditorPrefix = IsBoardSide() ? QStringLiteral("Brd.") : QStringLiteral("Sch.");
  return DisplayLayers::EditorPrefix;
}

// A drawing with a current package counts as board side too. Without a drawing the answer is
// false, which leads to the "Sch." settings.
bool cCmdDisplay::IsBoardSide() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing && (drawing->GetBoard() || drawing->GetCurrentPackage());
}

// The result may be null: Finish and DefineWord check it before they use it.
cMenuCommandPopup* cCmdDisplay::GetPopup() const
{
  return FindCommandPopup(editorWindow, QStringLiteral("Display"), QStringLiteral("display %1"), OptionKeywords);
}

// Takes two copies of the drawing's table. m_layers is the one that words and dialog change;
// m_startLayers stays untouched so that Finish can tell what changed and can store the earlier
// view as "Last".
cCommand::eCommandState cCmdDisplay::Start()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return csError;
  CopyTable(m_layers, drawing->GetSettings().GetLayerInfo());
  CopyTable(m_startLayers, m_layers);
  m_apply = true;
  m_askOnError = false;
  m_ignoreErrors = false;
  m_defineMode = false;
  m_changed = false;
  return csContinue;
}

// The order of the tests matters. In define mode a word belongs to the alias, whatever it says.
// ALL and NONE come before aliases, and aliases before layers, so here a stored set wins over a
// layer with the same name. Numbers are tried before names.
cCommand::eCommandState cCmdDisplay::WordParameter(const QString& word)
{
  SetEditorPrefix();
  if (m_defineMode)
    return DefineWord(word);
  const bool all = word.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0;
  if (all || word.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0) {
    m_changed = true;
    // Unusable layers and layer 0 keep their bits, so ALL cannot show a layer that is not usable.
    for (int layer = 1; layer <= 255; ++layer)
      if (m_layers.flags[layer] & lfUsable)
        SetShown(m_layers, layer, all);
    return csNotForMe;
  }
  if (cMenuCommandPopup::ExecuteAlias(GetPopup(), word)) {
    // The set's words now wait ahead of the rest of the line.
    if (CheckAliasNesting())
      return csError;
    m_changed = true;
    return csNotForMe;
  }
  // From here on words no longer change the view: the next one is the alias name and those after
  // it form the definition.
  if (word == QLatin1String("=")) {
    m_defineMode = true;
    return csContinue;
  }
  if (word == QLatin1String("?")) {
    m_askOnError = true;
    return csNotForMe;
  }
  if (word == QLatin1String("??")) {
    m_ignoreErrors = true;
    return csNotForMe;
  }
  bool isNumber = false;
  // The sign is part of the number, so "-17" is handled by ShowNumber, whereas "-Top" fails to
  // convert and goes to ShowName.
  const int number = word.toInt(&isNumber, 10);
  if (isNumber)
    return ShowNumber(number);
  return ShowName(word);
}

// A positive number shows the layer and a negative one hides it: 17 shows layer 17, -17 hides it.
// Zero and numbers beyond 255 are ignored without a message. An existing layer that is not usable
// goes to BadLayer.
cCommand::eCommandState cCmdDisplay::ShowNumber(int number)
{
  // Set before the checks, so that even a word without effect makes Finish store the "Last" alias.
  m_changed = true;
  const int layer = std::abs(number);
  const oDrawing* drawing = GetDrawing();
  // Layers the drawing does not have change nothing and are no error.
  if (layer < 1 || layer > 255 || !drawing || !drawing->FindLayer(layer))
    return csNotForMe;
  if (!(m_layers.flags[layer] & lfUsable))
    return BadLayer(TR("Unavailable layer: %1").arg(layer));
  SetShown(m_layers, layer, number > 0);
  return csNotForMe;
}

// A leading minus sign hides instead of shows. A hidden name may stand for stored sets, for a
// layer, or for both, in which case all of them are hidden.
cCommand::eCommandState cCmdDisplay::ShowName(const QString& word)
{
  m_changed = true;
  QString name = word;
  const bool hide = name.startsWith(QLatin1Char('-'));
  bool setFound = false;
  if (hide) {
    name.remove(0, 1);
    // Hiding by name also hides what the stored sets of exactly that name list; those
    // sets are not run.
    const QString prefix = DisplayLayers::EditorPrefix + QStringLiteral("CommandPopup.Display");
    for (const QString& rest : KelvoRc.GetList(prefix)) {
      const QString value = KelvoRc.GetString(prefix + rest);
      const int separator = value.indexOf(QLatin1Char(';'));
      // This comparison respects case, unlike the one in FindStoredLayerSet.
      if (separator < 0 || value.left(separator) != name)
        continue;
      setFound = true;
      for (const QString& piece : value.mid(separator + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only plain positive numbers count: for "None 1 17" the word "None" converts to 0 and
        // falls outside the range, and layers 1 and 17 are hidden. Negative numbers and nested
        // names are skipped, and the range test also keeps the index inside the table.
        const int layer = piece.toInt(nullptr, 10);
        if (layer >= 1 && layer <= 255)
          SetShown(m_layers, layer, false);
      }
    }
  }
  const oDrawing* drawing = GetDrawing();
  // A lone "-" leaves an empty name, which is not looked up and ends as an unknown layer.
  const oLayer* layer = drawing && !name.isEmpty() ? drawing->FindLayerByName(name, true) : nullptr;
  if (layer) {
    const int number = layer->GetLayer();
    if (!(m_layers.flags[number] & lfUsable))
      return BadLayer(TR("Unavailable layer: %1").arg(name));
    SetShown(m_layers, number, !hide);
    return csNotForMe;
  }
  // A matching set is enough; it is no error that no layer has that name.
  if (setFound)
    return csNotForMe;
  return BadLayer(TR("Unknown layer: %1").arg(name));
}

cCommand::eCommandState cCmdDisplay::BadLayer(const QString& text)
{
  if (m_ignoreErrors)
    return csNotForMe;
  if (m_askOnError) {
    if (ShowMessage(mkWarning | mbOk | mbCancel, text) == mbOk)
      return csNotForMe;
    // The user has already seen the message, so the error carries no text.
    return Error(QString());
  }
  return Error(text);
}

// Collects an alias definition one word at a time. The first word is the name, or "?" to ask for
// one; the following words are appended. If none follow, the definition stays empty, which Finish
// takes as a request to remove the alias.
cCommand::eCommandState cCmdDisplay::DefineWord(const QString& word)
{
  if (m_aliasName.isEmpty()) {
    if (word == QLatin1String("?")) {
      cMenuCommandPopup* popup = GetPopup();
      QString name;
      // Asks again until the popup accepts the name or the user cancels. The last entry is offered
      // again for correction. Without a popup the first name is taken as it is.
      for (;;) {
        cStringDialog prompt(editorWindow, TR("New Layer Preset"), TR("Name for current layer selection:"),
                             name, -1, cAliasNameValidator::Instance());
        if (!prompt.Execute())
          return Error(QString());
        name = prompt.GetText();
        if (!popup || popup->IsValidAliasName(name))
          break;
      }
      m_aliasName = name.toLower();
      const QString prefix = DisplayLayers::EditorPrefix + QStringLiteral("CommandPopup.Display");
      const int count = KelvoRc.GetList(prefix).size();
      for (int number = 1; number <= count; ++number) {
        const QString value = KelvoRc.GetString(prefix + QStringLiteral(".%1").arg(number));
        if (value.section(QLatin1Char(';'), 0, 0).compare(m_aliasName, Qt::CaseInsensitive) == 0) {
          ShowError(TR("Layer preset name '%1' already exists!").arg(m_aliasName));
          break;
        }
      }
      // "@" is a placeholder for the layers shown now. Finish replaces it with a list of layer
      // numbers.
      m_aliasDefinition = QStringLiteral("@");
      return csFinished;
    }
    if (!CheckAliasName(word))
      return Error(QString());
    m_aliasName = word;
    return csContinue;
  }
  if (word == QLatin1String("@")) {
    // Replaces the words collected so far: "= Top 1 @" stores the layers now shown, not layer 1.
    m_aliasDefinition = QStringLiteral("@");
    return csFinished;
  }
  // Each word gets a blank in front, so "1" and "17" become " 1 17". A definition built this way
  // can therefore not be mistaken for the plain "@".
  m_aliasDefinition += QLatin1Char(' ') + word;
  return csContinue;
}

// Lets the user choose in the dialog, which edits m_layers directly through the pointer. m_apply
// stays false unless the dialog is accepted; while it is false, Finish reads the drawing's table
// instead of writing m_layers to it.
cCommand::eCommandState cCmdDisplay::AfterParameters()
{
  m_apply = false;
  cMenuDisplay dialog(editorWindow, &m_layers, IsBoardSide());
  if (!dialog.Execute())
    return Error(QString());
  m_apply = true;
  // The interrupted command may hold on to a layer that is gone or renamed.
  if (dialog.AreLayersChanged())
    DeleteOuterCommand(false);
  // In define mode the choice made in the dialog becomes the definition, in place of any words
  // given before.
  if (m_defineMode)
    m_aliasDefinition = QStringLiteral("@");
  return csFinished;
}

// Ends the command in one of two ways. A named definition changes just the popup and leaves the
// view alone. Otherwise the table is applied, compared with the one from Start, and the "Last"
// alias and the waiting set changes are passed to the popup.
void cCmdDisplay::Finish()
{
  SetEditorPrefix();
  oDrawing* drawing = GetDrawing();
  cMenuCommandPopup* popup = GetPopup();
  if (m_defineMode && !m_aliasName.isEmpty()) {
    if (!popup)
      return;
    // An alias name without a definition removes the alias.
    if (m_aliasDefinition.isEmpty()) {
      popup->RemoveEntry(m_aliasName);
    } else {
      if (m_aliasDefinition == QLatin1String("@"))
        m_aliasDefinition = DisplayLayers::ShownLayersText(drawing, m_layers);
      popup->AddAlias(m_aliasName, m_aliasDefinition);
    }
    return;
  }
  if (!drawing)
    return;
  // The drawing's own table serves as reference here, so an unchanged table causes no redraw. In
  // the other case the drawing is right, and its table is fetched for the comparison that follows.
  if (m_apply)
    DisplayLayers::ApplyLayerTable(drawing, m_layers, drawing->GetSettings().GetLayerInfo(), IsBoardSide());
  else
    CopyTable(m_layers, drawing->GetSettings().GetLayerInfo());
  if (!SameTable(m_layers, m_startLayers)) {
    // A change of colours or fill styles alone is announced to the editor window but does not mark
    // the drawing as unsaved; only a difference in the shown layers does that.
    bool shownChanged = false;
    for (int layer = 0; layer <= 255 && !shownChanged; ++layer)
      shownChanged = m_layers.IsShown(layer) != m_startLayers.IsShown(layer);
    if (shownChanged) {
      m_changed = true;
      // The file keeps the shown layers: a plain WRITE must save them.
      MarkUnsavedWithoutUndoStep(drawing);
    }
    if (editorWindow)
      emit editorWindow->LayerVisibilityChanged();
  }
  if (!popup)
    return;
  // "Last" gets the layers shown when the command started, not the new ones, so running it brings
  // the earlier view back.
  if (m_changed)
    popup->AddAlias(QStringLiteral("Last"), DisplayLayers::ShownLayersText(drawing, m_startLayers));
  // Removals go first: a set that was removed and then created again under the same name must
  // still exist at the end.
  for (const QString& name : DisplayLayers::DeferredRemovals)
    popup->RemoveEntry(name);
  for (auto it = DisplayLayers::DeferredCreations.cbegin(); it != DisplayLayers::DeferredCreations.cend(); ++it)
    popup->AddAlias(it.key(), it.value());
  // Both lists are global; entries left in them would be handed to the popup again by the next
  // command.
  DisplayLayers::DeferredRemovals.clear();
  DisplayLayers::DeferredCreations.clear();
}

// ---------------------------------------------------------------------------------
// The layer dialog

namespace DisplayDialogDetail {

// RemoveLayerSet refuses to delete sets with exactly these names, case included.
const char* const PresetNames[] = {"Preset_Top", "Preset_Bottom", "Preset_Standard"};

// Blanks squeezed and then dropped, for comparing preset names.
QString Squeezed(const QString& name)
{
  // simplified() first turns tabs and runs of white space into single blanks, so removing blanks
  // is then enough: "My", a tab and "Set" compare as "MySet".
  return name.simplified().remove(QLatin1Char(' '));
}

QIcon RowVisibilityIcon()
{
  return QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
}

// The stored presets under the prefix by key number, in number order.
QMap<int, QString> ReadStoredSets(const QString& prefix)
{
  // Keyed by number, entry 10 comes after 9, whereas sorting keys as text would put it before 2.
  // AddNewLayerSet needs this order for the highest number and RemoveLayerSet for moving entries
  // down. Keys without a positive number are left out.
  QMap<int, QString> sets;
  for (const QString& rest : KelvoRc.GetList(prefix + QLatin1Char('.'))) {
    bool isNumber = false;
    const int number = rest.toInt(&isNumber, 10);
    if (isNumber && number > 0)
      sets.insert(number, KelvoRc.GetString(prefix + QLatin1Char('.') + rest));
  }
  return sets;
}

// Layers 1 and 17 give " None 1 17". The blank in front makes the first piece empty when
// SetLayersByName splits the text, and that method skips the first piece.
QString NumberListDefinition(const cLayerSet& layers)
{
  QString definition = QStringLiteral(" None");
  for (int layer = 0; layer <= 255; ++layer)
    if (layers.Contains(layer))
      definition += QLatin1Char(' ') + QString::number(layer);
  return definition;
}

}  // namespace DisplayDialogDetail

using namespace DisplayDialogDetail;

// The table belongs to the caller, is changed in place and must outlive the dialog. The list
// covers layers 1 to 255, and boardSide selects both the settings prefix and the extra filter
// entry.
cMenuDisplay::cMenuDisplay(cEditorWindow* window, cLayerInfo* table, bool boardSide)
    : cLayerSelect(window, TR("Visible Layers"), QString(), table, cLayerSet({1, cLayerSet::BSR, 255, cLayerSet::BSEND}),
                   true, 0, window && window->GetDrawing() ? window->GetDrawing()->GetSettings().GetCurrentLayer() : -1,
                   true),
      m_prefix(boardSide ? QStringLiteral("Brd.") : QStringLiteral("Sch.")), m_boardSide(boardSide), m_table(table)
{
  if (window && window->GetDrawWindow()->GetDisplayDevice())
    m_palette = window->GetDrawWindow()->GetDisplayDevice()->GetPaletteType();
  SetPaletteIndex(m_palette);

  cLayerSelectList* list = GetList();
  if (QTreeWidgetItem* header = list->headerItem()) {
    if (!SvgIcons::VisIconHeader.isNull())
      header->setIcon(0, SvgIcons::VisIconHeader);
    if (!SvgIcons::DeleteLayer.isNull())
      header->setIcon(4, SvgIcons::DeleteLayer);
  }
  list->setMinimumHeight(250);
  list->setIconSize(QSize(16, 16));
  list->setAlternatingRowColors(true);

  auto* frame = new QFrame;
  auto* frameLayout = new QVBoxLayout(frame);
  if (QVBoxLayout* content = GetContentLayout()) {
    // The list is taken out of the content layout so that it can be placed inside the frame,
    // between the filter row and the buttons.
    content->removeWidget(list);
    content->addWidget(frame);
  }

  auto* filterRow = new QHBoxLayout;
  m_filterBox = new QComboBox;
  // The positions matter: ChangeLayerViewSelector and Ok know the entries by index, 0 for all, 1
  // for used, 2 for unused and 3 for routable layers. A new entry in between would shift them.
  m_filterBox->addItem(TR("All Layers"));
  m_filterBox->addItem(TR("Used Layers"));
  m_filterBox->addItem(TR("Unused Layers"));
  if (boardSide)
    m_filterBox->addItem(TR("Routable Layers"));
  filterRow->addWidget(new cBuddyLabel(TR("Filter: "), m_filterBox));
  filterRow->addWidget(m_filterBox);
  filterRow->addStretch();
  frameLayout->addLayout(filterRow);

  frameLayout->addWidget(list);

  auto* buttonRow = new QHBoxLayout;
  auto* newButton = new QPushButton(TR("&New Layer"));
  auto* showButton = new QPushButton(TR("Show Layers"));
  showButton->setToolTip(TR("Show selected layers<p>If no layers are selected, shows all layers</p>"));
  auto* hideButton = new QPushButton(TR("Hide Layers"));
  hideButton->setToolTip(TR("Hide selected layers<p>If no layers are selected, hides all layers</p>"));
  // Push buttons in a dialog are auto-default unless told otherwise, and pressing Enter could then
  // trigger one of them.
  for (QPushButton* button : {newButton, showButton, hideButton})
    button->setAutoDefault(false);
  buttonRow->addWidget(newButton);
  buttonRow->addStretch();
  buttonRow->addWidget(showButton);
  buttonRow->addWidget(hideButton);
  frameLayout->addLayout(buttonRow);

  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  frameLayout->addWidget(line);

  auto* setRow = new QHBoxLayout;
  m_setBox = new QComboBox;
  m_setBox->addItem(TR("Layer Sets"));
  // Entry 0 is a heading. Disabled, it can still be displayed as the current entry, but the user
  // cannot pick it. All loops over the sets therefore start at index 1.
  if (auto* model = qobject_cast<QStandardItemModel*>(m_setBox->model()))
    model->item(0)->setEnabled(false);
  auto* newSetButton = new QPushButton(TR("New Set"));
  newSetButton->setToolTip(TR("Create a new layer set from the currently selected layers"));
  m_removeSetButton = new QPushButton(TR("&Remove Set"));
  m_removeSetButton->setToolTip(TR("Delete the currently selected layer set from the list"));
  for (QPushButton* button : {newSetButton, m_removeSetButton})
    button->setAutoDefault(false);
  setRow->addWidget(m_setBox);
  setRow->addStretch();
  setRow->addWidget(newSetButton);
  setRow->addWidget(m_removeSetButton);
  frameLayout->addLayout(setRow);

  connect(m_filterBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &cMenuDisplay::ChangeLayerViewSelector);
  // textActivated comes only from a choice by the user, so moving the box from code does not apply
  // a layer set.
  connect(m_setBox, &QComboBox::textActivated, this, &cMenuDisplay::SetLayersByName);
  connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { ChangeItem(item); });
  connect(list, &QTreeWidget::itemClicked, this, &cMenuDisplay::HandleClick);
  connect(newButton, &QPushButton::clicked, this, &cMenuDisplay::New);
  connect(showButton, &QPushButton::clicked, this, &cMenuDisplay::All);
  connect(hideButton, &QPushButton::clicked, this, &cMenuDisplay::None);
  connect(newSetButton, &QPushButton::clicked, this, &cMenuDisplay::AddNewLayerSet);
  connect(m_removeSetButton, &QPushButton::clicked, this, &cMenuDisplay::RemoveLayerSet);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    // A right press has already shown the menu for this click.
    if (m_pressMenuShown) {
      m_pressMenuShown = false;
      return;
    }
    ShowContextMenu(position);
  });

  SetDialogName(boardSide ? QStringLiteral("Display.Brd") : QStringLiteral("Display.Sch"), QSize(408, 768));
  list->setFocus();
  // Lets eventFilter see the Space key before the list handles it.
  list->installEventFilter(this);

  RefreshList();
  LoadLayerSets();
  // These snapshots come last, once list and sets are loaded, and before the user can change
  // anything. m_applied follows each Apply, while m_pristine keeps the table from the opening for
  // Cancel.
  std::memcpy(m_savedColours, DisplayPalettes[m_palette], sizeof m_savedColours);
  CopyTable(m_applied, *m_table);
  CopyTable(m_pristine, *m_table);
  SaveOrigLayerState();
}

cMenuDisplay::~cMenuDisplay() = default;

// Keys are this text plus a dot and a number, such as "Brd.CommandPopup.Display.3". The command
// builds the same text from EditorPrefix, and the two must stay alike.
QString cMenuDisplay::SetsPrefix() const
{
  return m_prefix + QStringLiteral("CommandPopup.Display");
}

// Fills the box with the stored sets and remembers the opening state for RestoreLayerSets. Each
// definition is resolved to layer numbers, starting from all layers, so an entry with no
// definition at all stands for every layer.
void cMenuDisplay::LoadLayerSets()
{
  const QString prefix = SetsPrefix();
  const QMap<int, QString> stored = ReadStoredSets(prefix);
  // Key order, as the settings store holds them.
  for (const QString& rest : KelvoRc.GetList(prefix)) {
    const QString value = KelvoRc.GetString(prefix + rest);
    const int separator = value.indexOf(QLatin1Char(';'));
    const QString name = separator < 0 ? value : value.left(separator);
    cLayerSet layers;
    ResolveLayerSetDefinition(GetDrawing(), separator < 0 ? QString() : value.mid(separator + 1), layers, prefix,
                              true);
    // A set that resolves to no layers, such as one holding just "None", or one without a name is
    // not listed. It is still remembered as not loaded, so that Cancel can write it back.
    const bool loaded = !layers.IsEmpty() && !name.isEmpty();
    bool isNumber = false;
    // The rest of the key begins with a dot: ".12" gives 12.
    const int number = rest.mid(1).toInt(&isNumber, 10);
    if (rest.startsWith(QLatin1Char('.')) && isNumber && number > 0)
      m_storedAtOpening.append({number, value, loaded});
    if (!loaded)
      continue;
    m_sets.insert(name, layers);
    m_setsAtOpening.insert(name, layers);
    m_setBox->addItem(name);
    SortSetBox();
  }
}

// Rebuilds the box below its heading in alphabetical order, ignoring case, and keeps the current
// entry by its name, since its position may change.
void cMenuDisplay::SortSetBox()
{
  const QString current = m_setBox->currentIndex() > 0 ? m_setBox->currentText() : QString();
  QStringList names;
  for (int i = 1; i < m_setBox->count(); ++i)
    names << m_setBox->itemText(i);
  names.sort(Qt::CaseInsensitive);
  const QSignalBlocker blocker(m_setBox);
  while (m_setBox->count() > 1)
    m_setBox->removeItem(1);
  m_setBox->addItems(names);
  // Position 0 in names is entry 1 in the box, hence the added one. A name that is not found gives
  // -1 and so ends on the heading, entry 0.
  m_setBox->setCurrentIndex(current.isNull() ? 0 : std::max(0, names.indexOf(current) + 1));
}

// Called when layers are changed by hand, because the view then no longer has to match the set
// named in the box.
void cMenuDisplay::ShowHeading()
{
  const QSignalBlocker blocker(m_setBox);
  m_setBox->setCurrentIndex(0);
}

void cMenuDisplay::RefreshCanvas()
{
  if (oDrawing* drawing = GetDrawing())
    if (cDrawWindow* canvas = drawing->GetWindow())
      canvas->RecomposeLayers();
}

// The base class creates the rows; this adds the visibility marks, taken from the layer objects
// and not from the table. A row whose layer the drawing lacks is marked hidden.
void cMenuDisplay::RefreshList()
{
  cLayerSelect::RefreshList();
  const oDrawing* drawing = GetDrawing();
  cLayerSelectList* list = GetList();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    const int layer = cLayerSelectList::GetRowLayer(row);
    const oLayer* object = drawing ? drawing->FindLayer(layer) : nullptr;
    SetRowVisible(row, object && object->IsLayerVisible());
    // Just layers from 100 up can be deleted, so only their rows get the icon; HandleClick tests
    // the same limit.
    if (layer >= 100 && !SvgIcons::DeleteLayer.isNull())
      row->setIcon(4, SvgIcons::DeleteLayer);
  }
}

// The value stored in column 0 is the dialog's record of what is visible, and the icon only
// mirrors it. Neither the layer nor the table changes here: UpdateVisibleLayers carries the marks
// to the layers and VisibilityChanged to the table.
void cMenuDisplay::SetRowVisible(QTreeWidgetItem* row, bool visible)
{
  row->setData(0, Qt::UserRole + 1, visible);
  row->setIcon(0, visible ? RowVisibilityIcon() : QIcon());
}

// Returns null for a layer without a row, which includes layers that the current filter leaves
// out.
QTreeWidgetItem* cMenuDisplay::FindRow(int layer) const
{
  cLayerSelectList* list = GetList();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (cLayerSelectList::GetRowLayer(list->topLevelItem(i)) == layer)
      return list->topLevelItem(i);
  return nullptr;
}

bool cMenuDisplay::IsRowVisible(int layer) const
{
  const QTreeWidgetItem* row = FindRow(layer);
  return row && row->data(0, Qt::UserRole + 1).toBool();
}

// ---- Showing and hiding

void cMenuDisplay::ShowRows(bool show)
{
  cLayerSelectList* list = GetList();
  // Without a selection all listed rows are meant. Layers hidden by the filter have no row and so
  // are not affected. The table itself is left for VisibilityChanged to update on Ok or Apply.
  const bool anySelected = !list->selectedItems().isEmpty();
  oDrawing* drawing = GetDrawing();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (anySelected && !row->isSelected())
      continue;
    if (oLayer* layer = drawing ? drawing->FindLayer(cLayerSelectList::GetRowLayer(row)) : nullptr)
      layer->SetVisible(show);
    SetRowVisible(row, show);
  }
  ShowHeading();
  RefreshCanvas();
  list->setFocus();
}

void cMenuDisplay::All()
{
  ShowRows(true);
}

void cMenuDisplay::None()
{
  ShowRows(false);
}

// Column 0 toggles the visibility of the row and column 4 deletes a layer numbered 100 or higher.
// Clicks elsewhere only reset the set box.
void cMenuDisplay::HandleClick(QTreeWidgetItem* item, int column)
{
  if (item && column == 0) {
    SetRowVisible(item, !item->data(0, Qt::UserRole + 1).toBool());
    UpdateVisibleLayers();
    RefreshCanvas();
  } else if (item && column == 4 && cLayerSelectList::GetRowLayer(item) >= 100) {
    // Del may destroy the item, so it must not be used after this call.
    Del(item);
  }
  ShowHeading();
}

// Copies the marks of all listed rows to the layers. ChangeLayerViewSelector switches this off
// while it refills the list; otherwise rows whose marks are not set yet could hide their layers.
void cMenuDisplay::UpdateVisibleLayers()
{
  if (!m_listUpdates)
    return;
  oDrawing* drawing = GetDrawing();
  cLayerSelectList* list = GetList();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    if (oLayer* layer = drawing ? drawing->FindLayer(cLayerSelectList::GetRowLayer(row)) : nullptr)
      layer->SetVisible(row->data(0, Qt::UserRole + 1).toBool());
  }
}

bool cMenuDisplay::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == GetList() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && !GetList()->selectedItems().isEmpty()) {
    const QTreeWidgetItem* current = GetList()->currentItem();
    // The current row decides for the whole selection: if it is hidden, all selected rows are
    // shown, otherwise all are hidden. A mixed selection thus ends up uniform. The key press is
    // still passed on to the base class.
    const bool hidden = current && !current->data(0, Qt::UserRole + 1).toBool();
    ShowRows(hidden);
  }
  return cLayerSelect::eventFilter(watched, event);
}

// ---- Filter

void cMenuDisplay::ChangeLayerViewSelector(int index)
{
  const oDrawing* drawing = GetDrawing();
  // Collects the layers that pass the filter and lets the base class rebuild the list from them.
  // An index other than 1, 2 or 3 lists all layers.
  cLayerSet layers;
  for (int layer = 1; layer <= 255; ++layer) {
    bool listed = true;
    switch (index) {
    case 1:
      listed = drawing && drawing->LayerHoldsObjects(layer);
      break;
    case 2:
      // Inactive layers are left out here, even when they hold no objects.
      listed = drawing && !drawing->LayerHoldsObjects(layer) && (m_table->flags[layer] & lfActive);
      break;
    case 3:
      listed = layer <= 16;
      break;
    default:
      break;
    }
    if (listed)
      layers.Insert(layer);
  }
  m_listUpdates = false;
  SetLayers(layers);
  m_listUpdates = true;
  ShowHeading();
}

// ---- Layer sets

void cMenuDisplay::SetLayersByName(const QString& name)
{
  const QString wanted = Squeezed(name);
  const QString prefix = SetsPrefix();
  for (const QString& rest : KelvoRc.GetList(prefix)) {
    const QString value = KelvoRc.GetString(prefix + rest);
    const int separator = value.indexOf(QLatin1Char(';'));
    if (Squeezed(separator < 0 ? value : value.left(separator)) != wanted)
      continue;
    // The first piece is "None" or empty; words that are no number count as layer 0.
    const QStringList pieces = (separator < 0 ? QString() : value.mid(separator + 1)).split(QLatin1Char(' '));
    // Starts from nothing shown, so the result depends on the set alone and not on the earlier
    // view. Unusable layers keep their bits.
    for (int layer = 1; layer <= 255; ++layer)
      if (m_table->flags[layer] & lfUsable)
        SetShown(*m_table, layer, false);
    for (int k = 1; k < pieces.size(); ++k) {
      // For " None 1 17" the pieces after the empty first one give 0, 1 and 17.
      const int layer = pieces[k].toInt(nullptr, 10);
      if (layer >= 0 && layer <= 255 && (m_table->flags[layer] & lfUsable))
        SetShown(*m_table, layer, true);
    }
    cLayerSelectList* list = GetList();
    // The rows have to be updated before Apply runs: VisibilityChanged rebuilds the table from the
    // row marks and would otherwise bring the old view back.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      // All four low flag bits must be set: flags of 0x0D leave the row unselected and marked
      // hidden.
      const bool shown = (m_table->flags[cLayerSelectList::GetRowLayer(row)] & 0x0F) == 0x0F;
      row->setSelected(shown);
      SetRowVisible(row, shown);
    }
    list->setFocus();
    Apply();
  }
  RefreshCanvas();
}

void cMenuDisplay::AddNewLayerSet()
{
  cStringDialog prompt(this, TR("New Layer Preset"), TR("Name for new layer set"), QString(), -1,
                       cAliasNameValidator::Instance());
  if (!prompt.Execute())
    return;
  QString name = prompt.GetText();
  if (name.isEmpty() || !CheckAliasName(name))
    return;
  name = name.toLower();
  for (auto it = m_sets.cbegin(); it != m_sets.cend(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
      ShowError(TR("Alias name '%1' already exists!").arg(it.key()));
      return;
    }
  QString definition = QStringLiteral(" None");
  cLayerSet layers;
  // The set is made from the selected rows, not from the visible ones. With rows 1 and 17 selected
  // the definition becomes " None 1 17".
  for (int layer : GetSelectedLayers()) {
    definition += QLatin1Char(' ') + QString::number(layer);
    layers.Insert(layer);
  }
  m_sets.insert(name, layers);
  // After the highest stored number: presets that are not listed keep their keys.
  const QMap<int, QString> stored = ReadStoredSets(SetsPrefix());
  // With entries 1, 2 and 7 stored the new one gets number 8; gaps are not filled.
  const int number = stored.isEmpty() ? 1 : stored.lastKey() + 1;
  KelvoRc.Set(SetsPrefix() + QStringLiteral(".%1").arg(number), name + QLatin1Char(';') + definition);
  // The popup is not told yet. If the dialog is cancelled, RestoreLayerSets clears this entry and
  // rewrites the settings.
  DisplayLayers::DeferredCreations.insert(name, definition);
  m_setBox->addItem(name);
  m_setBox->setCurrentIndex(m_setBox->count() - 1);
  SortSetBox();
  GetList()->setFocus();
  // Reads the definition back from KelvoRc, so it can only work after the entry was set above.
  SetLayersByName(name);
  RefreshItems();
  UpdateActiveWindow(7);
}

// Removes the set from the settings, the box and m_sets, and leaves the popup entry to Finish.
// Nothing happens while the heading is selected, and the sets named in PresetNames are refused.
void cMenuDisplay::RemoveLayerSet()
{
  if (m_setBox->currentIndex() <= 0)
    return;
  const QString name = m_setBox->currentText();
  for (const char* preset : PresetNames)
    if (name == QLatin1String(preset)) {
      ShowError(TR("Please edit or remove preset layer groups in kelvo.scr"));
      return;
    }
  if (ShowMessage(mkWarning | mbYes | mbNo,
                  TR("Are you sure you want to remove layer set '%1' from all projects?").arg(name)) != mbYes)
    return;
  for (auto it = m_sets.begin(); it != m_sets.end();)
    it = it.key().compare(name, Qt::CaseInsensitive) == 0 ? m_sets.erase(it) : std::next(it);
  const QString prefix = SetsPrefix();
  const QMap<int, QString> stored = ReadStoredSets(prefix);
  int removed = 0;
  // Entries before the removed one stay in place. With 1, 2 and 3 stored and 2 removed, entry 3
  // becomes 2. Going upwards keeps this sound, because the number below has already been freed or
  // moved.
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
    if (!removed) {
      if (it.value().section(QLatin1Char(';'), 0, 0) == name) {
        removed = it.key();
        KelvoRc.Remove(prefix + QStringLiteral(".%1").arg(it.key()));
      }
      continue;
    }
    // The later entries move down one number.
    KelvoRc.Remove(prefix + QStringLiteral(".%1").arg(it.key()));
    KelvoRc.Set(prefix + QStringLiteral(".%1").arg(it.key() - 1), it.value());
  }
  KelvoRc.Save();
  m_setBox->removeItem(m_setBox->currentIndex());
  // The box now stands on another entry, and the set with that name is applied in place of the
  // removed one.
  SetLayersByName(m_setBox->currentText());
  DisplayLayers::DeferredRemovals.append(name);
  // A set both created and removed in this dialog must not be created by Finish after all.
  DisplayLayers::DeferredCreations.remove(name);
  UpdateActiveWindow(7);
}

// ---- Layers

void cMenuDisplay::New()
{
  // A negative number asks Edit for a new layer.
  Edit(-1);
}

void cMenuDisplay::Change()
{
  if (const QTreeWidgetItem* row = GetList()->currentItem())
    Edit(cLayerSelectList::GetRowLayer(row));
}

void cMenuDisplay::ChangeItem(QTreeWidgetItem* item)
{
  if (item)
    Edit(cLayerSelectList::GetRowLayer(item));
}

void cMenuDisplay::Edit(int layer)
{
  // The properties dialog writes name, colour and fill straight into the arrays passed here, so on
  // success the remaining work is to update the row and to apply the change.
  cMenuEditLayer dialog(this, m_table, GetLayerNames(), layer, m_palette);
  if (!dialog.Execute())
    return;
  const int number = dialog.GetNumber();
  QTreeWidgetItem* row = FindRow(number);
  if (dialog.IsNameChanged()) {
    if (row)
      row->setText(GetList()->NameColumn(), GetLayerName(number));
    // m_touched tells Ok which numbers to create, rename or remove; a name changed without this
    // mark would not reach the drawing.
    m_touched.Insert(number);
  }
  // A new number must become selectable before it is made the current one.
  if (layer < 0)
    InsertSelectable(number);
  SetCurrentLayer(number);
  if (number > 99 && !GetLayerName(number).isEmpty() && !row) {
    row = MakeRow(number);
    SetRowVisible(row, false);
    if (!SvgIcons::DeleteLayer.isNull())
      row->setIcon(4, SvgIcons::DeleteLayer);
    // In the order of the listed numbers.
    int position = 0;
    // Finds the first row with a number that is not lower: among 99, 100 and 105 a new layer 103
    // goes in front of 105.
    while (position < GetList()->topLevelItemCount() &&
           cLayerSelectList::GetRowLayer(GetList()->topLevelItem(position)) < number)
      ++position;
    GetList()->insertTopLevelItem(position, row);
  } else if (row) {
    row->setIcon(GetList()->SampleColumn(), QIcon(MakeLayerSwatch(16, m_table->colour[number], m_table->fill[number],
                                                                   m_palette)));
  }
  RefreshCanvas();
  Apply();
  GetList()->setFocus();
}

// Deletes a layer from the dialog, provided that it holds no objects. The method itself removes
// just the row and the name; the layer object goes when Apply reaches Ok. A null item is ignored,
// which DeleteLayers relies on for numbers without a row.
void cMenuDisplay::Del(QTreeWidgetItem* item)
{
  if (!item)
    return;
  const int number = cLayerSelectList::GetRowLayer(item);
  oDrawing* drawing = GetDrawing();
  const oLayer* layer = drawing ? drawing->FindLayer(number) : nullptr;
  if (layer && drawing->LayerHoldsObjects(number)) {
    ShowError(TR("Layer '%1 %2' is not empty.\nPlease clear the layer before deletion.")
                  .arg(QString::number(number), layer->GetName()));
    GetList()->setFocus();
    return;
  }
  m_touched.Insert(number);
  // An empty name together with the mark in m_touched is the sign for Ok to remove the layer.
  GetLayerNames()[number].clear();
  // Destroying the item also takes it out of the tree.
  delete item;
  RemoveSelectable(number);
  Apply();
  GetList()->setFocus();
}

void cMenuDisplay::DeleteLayers()
{
  // Layers below 100 are gathered and reported in one message at the end, while the others are
  // deleted on the way. With 1, 17 and 100 selected, 100 is deleted and the message names 1 and
  // 17.
  QStringList core;
  for (int layer : GetSelectedLayers()) {
    if (layer < 100)
      core << QString::number(layer);
    else
      Del(FindRow(layer));
  }
  if (core.size() == 1)
    ShowError(TR("Layer '%1' is a core Kelvo layer and cannot be deleted!").arg(core.first()));
  else if (core.size() > 1)
    ShowError(TR("Some layers (%1) are core Kelvo layers and cannot be deleted!").arg(core.join(QLatin1Char(' '))));
}

// ---- OK, Apply and Cancel

void cMenuDisplay::Apply()
{
  // Runs the whole of Ok, but with this flag set the base class is not called, so the dialog stays
  // open.
  m_applying = true;
  Ok();
  m_applying = false;
}

// Writes the marks of the listed rows into the table and redraws their colour samples. Layers left
// out by the filter have no row and keep the bits they had.
void cMenuDisplay::VisibilityChanged()
{
  cLayerSelectList* list = GetList();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    const int layer = cLayerSelectList::GetRowLayer(row);
    SetShown(*m_table, layer, row->data(0, Qt::UserRole + 1).toBool());
    row->setIcon(list->SampleColumn(),
                 QIcon(MakeLayerSwatch(16, m_table->colour[layer], m_table->fill[layer], m_palette)));
  }
}

// Carries the dialog's state to the drawing within one undo step: first the row marks into the
// table, then created, renamed and removed layers, and last the table itself.
void cMenuDisplay::Ok()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing) {
    if (!m_applying)
      cLayerSelect::Ok();
    return;
  }
  drawing->BeginUndoStep(QStringLiteral("Display"));
  VisibilityChanged();
  const QString* names = GetLayerNames();
  bool refill = false;
  for (int number = 0; number <= 255; ++number) {
    if (!m_touched.Contains(number))
      continue;
    m_layersChanged = true;
    oLayer* layer = drawing->FindLayer(number);
    // For a touched number the name decides: with a name the layer is renamed or created, without
    // one it is removed.
    if (!names[number].isEmpty()) {
      if (layer) {
        layer->ChangeName(names[number]);
        continue;
      }
      auto* created = new oLayer(drawing);
      // Created with fill 1 and colour 7, the defaults of the properties dialog. The values chosen
      // by the user stand in m_table and follow with ApplyLayerTable.
      created->Set(number, names[number], lfUsable | lfActive | lfDisplay | lfDisplay2, 1, 7);
      drawing->AddObject(created, drawing, nullptr);
      m_created.append(created);
      // A new layer holds no objects, so the filter for unused layers may still list it; only the
      // used and routable filters call for a refill.
      refill = refill || m_filterBox->currentIndex() == 1 || m_filterBox->currentIndex() == 3;
    } else if (layer) {
      // A layer made in this dialog and deleted again is simply forgotten. One that existed before
      // is noted with its name so that Cancel can create it again.
      if (m_created.contains(layer))
        m_created.removeAll(layer);
      else
        m_deleted.insert(number, layer->GetName());
      // This has to be read before the layer is removed, while the replacement is searched for
      // afterwards, so that the removed layer cannot be chosen.
      const bool wasCurrent = drawing->GetSettings().GetCurrentLayer() == number;
      drawing->RemoveObject(layer, true);
      if (wasCurrent)
        drawing->GetSettings().SetCurrentLayer(DisplayLayers::FallbackCurrentLayer(drawing));
    }
  }
  // Without this the next Apply would handle the same numbers a second time.
  m_touched.Clear();
  // On the final OK the table is not applied here: cCmdDisplay::Finish does it, after
  // AfterParameters has set m_apply again.
  if (m_applying) {
    DisplayLayers::ApplyLayerTable(drawing, *m_table, m_applied, m_boardSide);
    CopyTable(m_applied, *m_table);
  }
  // A new layer may not be among the used or routable ones; the rows are refilled
  // once the layers show what the table says.
  if (refill)
    m_filterBox->setCurrentIndex(0);
  UpdateActiveWindow(7);
  RefreshCanvas();
  drawing->EndUndoStep(0);
  if (!m_applying)
    cLayerSelect::Ok();
}

// Apply may already have changed the drawing, the settings and the layers, so cancelling has to
// take these changes back before the dialog closes.
void cMenuDisplay::reject()
{
  RestoreOriginalState();
  cLayerSelect::reject();
}

// Keeps names and visibility as the layer objects report them. The table alone is not enough for
// Cancel, as its bits do not carry the names and are rebuilt when a table is applied.
void cMenuDisplay::SaveOrigLayerState()
{
  m_visibleAtOpening.clear();
  m_namesAtOpening.clear();
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* object = it.Current();
       it.Next())
    if (const oLayer* layer = object->ToLayer()) {
      m_namesAtOpening.insert(layer->GetLayer(), layer->GetName());
      if (layer->IsLayerVisible())
        m_visibleAtOpening.insert(layer->GetLayer());
    }
}

// Puts back the state from the opening of the dialog. Created layers go first, which frees their
// numbers for the deleted ones; the table follows once the layers are complete, and visibility and
// names come after it. Sets and palette are restored even without a drawing.
void cMenuDisplay::RestoreOriginalState()
{
  oDrawing* drawing = GetDrawing();
  if (drawing) {
    drawing->BeginUndoStep(QStringLiteral("Display"));
    for (oLayer* created : m_created)
      if (drawing->FindLayer(created->GetLayer()) == created) {
        const bool wasCurrent = drawing->GetSettings().GetCurrentLayer() == created->GetLayer();
        drawing->RemoveObject(created, true);
        if (wasCurrent)
          drawing->GetSettings().SetCurrentLayer(DisplayLayers::FallbackCurrentLayer(drawing));
      }
    m_created.clear();
    for (auto it = m_deleted.cbegin(); it != m_deleted.cend(); ++it) {
      if (drawing->FindLayer(it.key()))
        continue;
      auto* layer = new oLayer(drawing);
      // The name comes from the moment of deletion, while flags, fill and colour come from the
      // table saved at the opening.
      layer->Set(it.key(), it.value(), m_pristine.flags[it.key()], m_pristine.fill[it.key()],
                 m_pristine.colour[it.key()]);
      drawing->AddObject(layer, drawing, nullptr);
    }
    m_deleted.clear();
    DisplayLayers::ApplyLayerTable(drawing, m_pristine, m_applied, m_boardSide);
    CopyTable(m_applied, m_pristine);
    // Applying rebuilds the visibility bits of inactive layers; the table and the
    // layers go back to exactly what they were.
    CopyTable(drawing->GetSettings().GetLayerInfo(), m_pristine);
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* object = it.Current();
         it.Next())
      if (oLayer* layer = object->ToLayer()) {
        layer->SetVisible(m_visibleAtOpening.contains(layer->GetLayer()));
        const QString name = m_namesAtOpening.value(layer->GetLayer());
        if (!name.isEmpty() && name != layer->GetName())
          layer->ChangeName(name);
      }
    drawing->EndUndoStep(0);
  }
  RestoreLayerSets();
  RestoreColorPalette(m_savedColours);
  SavePalettes();
  RefreshCanvas();
}

// Clears all numbered entries and writes them again, so the numbers may differ from before but
// have no gaps. Listed sets return in resolved form: one that named other sets or layers now holds
// plain layer numbers. The waiting popup changes are dropped first.
void cMenuDisplay::RestoreLayerSets()
{
  DisplayLayers::DeferredRemovals.clear();
  DisplayLayers::DeferredCreations.clear();
  const QString prefix = SetsPrefix();
  KelvoRc.RemoveWithPrefix(prefix + QLatin1Char('.'));
  int number = 0;
  // Sorted by name, as number lists.
  for (auto it = m_setsAtOpening.cbegin(); it != m_setsAtOpening.cend(); ++it)
    KelvoRc.Set(prefix + QStringLiteral(".%1").arg(++number), it.key() + QLatin1Char(';') + NumberListDefinition(it.value()));
  // The presets the dialog did not list stay as they were written.
  for (const cStoredSet& stored : m_storedAtOpening)
    if (!stored.loaded)
      KelvoRc.Set(prefix + QStringLiteral(".%1").arg(++number), stored.value);
  KelvoRc.Save();
}

// The argument must point to as many colours as m_savedColours holds, since that size decides how
// much is copied.
void cMenuDisplay::RestoreColorPalette(const QRgb* colours)
{
  std::memcpy(DisplayPalettes[m_palette], colours, sizeof m_savedColours);
}

// ---- Context menu

void cMenuDisplay::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::RightButton) {
    // The menu opens on the press; this mark makes the handler for the context menu request of the
    // same click do nothing.
    m_pressMenuShown = true;
    ShowContextMenu(event->pos());
    return;
  }
  cLayerSelect::mousePressEvent(event);
}

void cMenuDisplay::ShowContextMenu(const QPoint&)
{
  // The position passed in is not needed, since the menu opens at the mouse cursor.
  QMenu menu(this);
  menu.addAction(TR("Show Layers"), this, &cMenuDisplay::All);
  menu.addAction(TR("Hide Layers"), this, &cMenuDisplay::None);
  if (GetList()->selectedItems().size() == 1) {
    menu.addSeparator();
    menu.addAction(TR("Properties"), this, &cMenuDisplay::Change);
  }
  menu.addSeparator();
  menu.addAction(TR("Delete"), this, &cMenuDisplay::DeleteLayers);
  menu.exec(QCursor::pos());
}

// ---------------------------------------------------------------------------------
// The layer properties dialog

cMenuEditLayer::cMenuEditLayer(QWidget* parent, cLayerInfo* table, QString* names, int layer, int palette)
    : cDialog(parent, layer < 0 ? TR("New layer") : TR("Change layer properties")), m_table(table), m_names(names),
      m_layer(layer), m_colour(layer < 0 ? 7 : table->colour[layer & 0xFF]),
      m_fill(layer < 0 ? 1 : table->fill[layer & 0xFF]), m_highlight(quint8(m_colour + 64))
{
  m_numberBox = new QComboBox;
  // Makes the box open as a scrolling list, which suits up to 156 numbers.
  m_numberBox->setStyleSheet(QStringLiteral("combobox-popup:0;"));
  if (layer < 0) {
    // Offers the numbers from 100 to 255 that have no name yet. If all are taken the box stays
    // empty, and Ok then closes the dialog as cancelled.
    for (int number = 100; number <= 255; ++number)
      if (names[number].isEmpty())
        m_numberBox->addItem(QString::number(number));
  } else {
    m_numberBox->addItem(QString::number(layer));
    m_numberBox->setEnabled(false);
  }
  m_nameEdit = new QLineEdit(layer < 0 ? QString() : names[layer & 0xFF]);
  // White space cannot be typed, because layer names also appear in set definitions, where blanks
  // separate the words. An empty text passes the validator and is caught in Ok.
  m_nameEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("\\S*")), m_nameEdit));
  // The buttons receive the addresses of the members, which Ok later stores. The fill button has
  // to exist first, because the colour button is given a pointer to it.
  m_fillButton = new cColorButton(&m_colour, palette, &m_fill);
  m_colourButton = new cColorButton(&m_colour, palette, nullptr, m_fillButton);
  m_highlightButton = new cColorButton(&m_highlight, palette, nullptr, nullptr, true);
  m_highlightButton->setObjectName(QStringLiteral("HighlightSwatch"));
  m_highlightButton->setToolTip(TR("The color of selected objects on this layer. \nThe intensity of highlighted objects "
                                   "can be \nadjusted under 'Options > Set...'"));
  connect(m_colourButton, &cColorButton::updateIcons, this, &cMenuEditLayer::updateHighlightBtn);

  auto* grid = new QGridLayout;
  grid->addWidget(new cBuddyLabel(TR("N&umber"), m_numberBox), 0, 0);
  grid->addWidget(m_numberBox, 0, 1);
  grid->addWidget(new cBuddyLabel(TR("&Name"), m_nameEdit), 1, 0);
  grid->addWidget(m_nameEdit, 1, 1, 1, 2);
  grid->addWidget(new cBuddyLabel(TR("&Color"), m_colourButton), 2, 0);
  grid->addWidget(m_colourButton, 2, 1);
  grid->addWidget(new cBuddyLabel(TR("&Highlight"), m_highlightButton), 3, 0);
  grid->addWidget(m_highlightButton, 3, 1);
  grid->addWidget(new cBuddyLabel(TR("&Fillstyle"), m_fillButton), 4, 0);
  grid->addWidget(m_fillButton, 4, 1);
  if (QVBoxLayout* content = GetContentLayout())
    content->addLayout(grid);
  m_nameEdit->setFocus();
}

// The highlight colour is the entry 64 places after the layer colour, cut to eight bits: colour 7
// gives 71, and colour 200 gives 264 - 256 = 8.
void cMenuEditLayer::updateHighlightBtn()
{
  m_highlight = quint8(m_colour + 64);
  if (m_highlightButton)
    m_highlightButton->UpdateIcon();
}

// The members are set first, because the buttons draw their icons from them. Values are cut to
// eight bits.
void cMenuEditLayer::SetColour(int colour, int fill)
{
  m_colour = quint8(colour);
  m_fill = quint8(fill);
  m_fillButton->UpdateIcon();
  m_colourButton->UpdateIcon();
}

// Checks number and name before it writes anything, so a refused entry leaves the caller's arrays
// unchanged and the dialog open for correction.
void cMenuEditLayer::Ok()
{
  bool isNumber = false;
  const int number = m_numberBox->currentText().toInt(&isNumber, 10);
  // Every user layer number has a name: there is nothing to create.
  if (!isNumber || number < 0 || number > 255 || (m_layer < 0 && number < 100)) {
    reject();
    return;
  }
  const QString name = m_nameEdit->text();
  if (name.isEmpty()) {
    ShowError(TR("The layer has no name.\n\nPlease enter a name in the 'Name' field."));
    m_nameEdit->setFocus();
    return;
  }
  // An unchanged name is not checked again. The search ignores case, so "top" collides with a
  // "Top" on another layer, but skips the layer's own number, so the case of its own name may be
  // changed.
  if (m_layer < 0 || m_names[number].isEmpty() || name != m_names[number]) {
    for (int other = 0; other <= 255; ++other)
      if (other != number && !m_names[other].isEmpty() && m_names[other].compare(name, Qt::CaseInsensitive) == 0) {
        ShowError(TR("The name '%1' is already used for layer %2.").arg(name, QString::number(other)));
        m_nameEdit->setFocus();
        return;
      }
    m_nameChanged = true;
    m_newName = name;
  }
  m_names[number] = name;
  m_table->colour[number] = m_colour;
  m_table->fill[number] = m_fill;
  // Sets the four low flag bits, the same ones SetLayersByName requires for a row to count as
  // shown. An existing layer keeps its flags.
  if (m_layer < 0)
    m_table->flags[number] = 15;
  m_number = number;
  cDialog::Ok();
}

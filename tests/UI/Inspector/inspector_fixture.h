// The drawings and the page of the inspector tests. The board: package P with pad 1,
// E1 on top at (10, 10) mm, E2 mirrored at (20, 10) with attribute X = 1, E3 on top at
// (30, 10), signal S1 with one wire from (0, 20) to (10, 20) on layer 1 and a via, a text
// in the plain part. The schematic: part R1 of device set R, its gate placed at
// (10.16, 10.16), and part R2 placed beside it. Each drawing is shown in a window, so
// that edits are undo steps, and its observers hear of changes. Besides the drawings: a
// page with the panel's own rows, and the rows of a page's grid as the user sees them.
#pragma once

#include "UI/Inspector/anypropertiesinspector.h"
#include "commands/undo.h"
#include "dialogs/u_dialog.h"
#include "dialogs/widgets/foldwidget.h"
#include "editor/drawwindow.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "model/properties.h"
#include "settings.h"

#include "../../application/window_cleanup.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QStringList>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace InspectorFixture {

// Copies the list's entries into a vector, so that the finders below can use a range loop. The
// vector holds bare pointers and owns nothing.
inline std::vector<oAny*> InspectedEntries(const cObjectList& list)
{
  std::vector<oAny*> entries;
  // The cast only serves the iterator, which is built here from a non-const list; the loop just
  // reads. Declaring the entry in the condition ends the walk at the first null.
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* entry = it.Current(); it.Next())
    entries.push_back(entry);
  return entries;
}

// The finders of tInspectedBoard rely on this content: Signal() takes the first signal, Wire() and
// Via() look inside that one, and Text() takes the first text among the board's children. An
// object added ahead of these changes what the finders return.
inline QString BoardText()
{
  return QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n<kelvo "
      "version=\"9.6.2\">\n"
      "<drawing>\n<grid distance=\"1\" unitdist=\"mm\" unit=\"mm\" style=\"lines\" multiple=\"1\" "
      "display=\"no\" "
      "altdistance=\"0.1\" altunitdist=\"mm\" altunit=\"mm\"/>\n<layers>\n"
      "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"16\" name=\"Bottom\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"17\" name=\"Pads\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"18\" name=\"Vias\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"21\" name=\"tPlace\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"22\" name=\"bPlace\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"27\" name=\"tValues\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "<layer number=\"28\" name=\"bValues\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
      "</layers>\n<board>\n<plain>\n"
      "<text x=\"1\" y=\"2\" size=\"1.5\" layer=\"21\" font=\"proportional\">HELLO</text>\n"
      "</plain>\n<libraries>\n<library name=\"fix\">\n<packages>\n<package name=\"P\">\n"
      "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
      "</package>\n</packages>\n</library>\n</libraries>\n"
      "<designrules name=\"r\">\n<param name=\"layerSetup\" value=\"(1*16)\"/>\n</designrules>\n"
      "<elements>\n"
      "<element name=\"E1\" library=\"fix\" package=\"P\" value=\"10k\" x=\"10\" y=\"10\"/>\n"
      "<element name=\"E2\" library=\"fix\" package=\"P\" value=\"22k\" x=\"20\" y=\"10\" rot=\"MR0\">\n"
      "<attribute name=\"X\" value=\"1\" x=\"20\" y=\"10\" size=\"1.27\" layer=\"28\" rot=\"MR0\" "
      "display=\"off\"/>\n"
      "</element>\n"
      "<element name=\"E3\" library=\"fix\" package=\"P\" value=\"1n\" x=\"30\" y=\"10\"/>\n"
      "</elements>\n<signals>\n"
      "<signal name=\"S1\">\n<wire x1=\"0\" y1=\"20\" x2=\"10\" y2=\"20\" width=\"0.25\" layer=\"1\"/>\n"
      "<via x=\"40\" y=\"40\" extent=\"1-16\" drill=\"0.8\"/>\n</signal>\n"
      "</signals>\n</board>\n</drawing>\n</kelvo>\n");
}

// The coordinates are multiples of 2.54: the gates sit at 4 and 12 steps, the pins 2 steps to
// either side. R1's pins thus lie at x = 5.08 and 15.24, R2's at 25.4 and 35.56, so the two parts
// do not touch.
inline QString SchematicText()
{
  return QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n<schematic>\n"
      "<libraries>\n<library name=\"lib\">\n<packages>\n"
      "<package name=\"Q2\">\n<pad name=\"1\" x=\"-1\" y=\"0\" drill=\"0.6\"/>\n"
      "<pad name=\"2\" x=\"1\" y=\"0\" drill=\"0.6\"/>\n</package>\n</packages>\n<symbols>\n"
      "<symbol name=\"R\">\n<pin name=\"1\" x=\"-5.08\" y=\"0\"/>\n<pin name=\"2\" x=\"5.08\" y=\"0\"/>\n"
      "</symbol>\n</symbols>\n<devicesets>\n<deviceset name=\"R\" prefix=\"R\">\n<gates>\n"
      "<gate name=\"G$1\" symbol=\"R\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n"
      "<device name=\"-Q\" package=\"Q2\">\n<connects>\n<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n"
      "<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n</connects>\n"
      "<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n"
      "</deviceset>\n</devicesets>\n</library>\n</libraries>\n<parts>\n"
      "<part name=\"R1\" library=\"lib\" deviceset=\"R\" device=\"-Q\"/>\n"
      "<part name=\"R2\" library=\"lib\" deviceset=\"R\" device=\"-Q\"/>\n</parts>\n<sheets>\n<sheet>\n"
      "<instances>\n<instance part=\"R1\" gate=\"G$1\" x=\"10.16\" y=\"10.16\"/>\n"
      "<instance part=\"R2\" gate=\"G$1\" x=\"30.48\" y=\"10.16\"/>\n</instances>\n"
      "</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
}

// A loaded drawing in a window of its own.
struct tInspectedDrawing {
  // Declared before the window, so it is destroyed after it: the window holds a plain pointer to
  // this drawing and must be gone first.
  std::unique_ptr<oDrawing> drawing;
  cDrawWindow window;

  // A constructor cannot use the ASSERT macros, as they return from the function, so a failed load
  // is recorded with the loader's report and the body is left early. The drawing is then null, and
  // the accessors may not be called.
  tInspectedDrawing(const QString& fileName, const QString& text)
  {
    QString report;
    drawing.reset(LoadDrawingFromXml(fileName, text, &report));
    EXPECT_TRUE(drawing) << report.toStdString();
    if (!drawing)
      return;
    window.SetDrawing(drawing.get());
    drawing->GetObserverManager()->enabled = true;
  }
  // The undo steps belong to the window, not to the drawing, which is why the drawing has to be
  // set in a window before any edit.
  cUndoHandler& Log() { return window.GetUndoHandler(); }
  // The descriptions of the recorded steps, oldest first.
  QStringList StepNames()
  {
    QStringList names;
    // A step's text has fields parted by tabs, and fields count from 0, so this takes the second:
    // "a\tb\tc" gives "b". A text without a tab gives an empty name, so the list still has one
    // entry per step.
    for (int i = 0; i < Log().GetStepCount(); ++i)
      names << Log().GetStep(i)->text.section(QLatin1Char('\t'), 1, 1);
    return names;
  }
  // The whole drawing as text. Comparing two of these shows whether an edit, an undo or a redo
  // changed anything that is written out.
  QString Xml() const { return drawing->WriteString(); }
};

// The finders search the drawing anew at each call and return null when nothing fits. What they
// return belongs to the drawing, so it must not be deleted or used after this object is gone.
struct tInspectedBoard : tInspectedDrawing {
  explicit tInspectedBoard(const QString& text = BoardText()) : tInspectedDrawing(QStringLiteral("inspector.brd"), text)
  {
  }
  oBoard* Board() const { return drawing->GetBoard(); }
  // The name must match exactly, case included: "E2" finds the mirrored element, "e2" gives null.
  oElement* Element(const char* name) const
  {
    for (oAny* entry : InspectedEntries(Board()->GetElements()))
      if (entry->GetName() == QLatin1String(name))
        return entry->ToElement();
    return nullptr;
  }
  // The loop returns in its first pass, so this is the first signal, or null for a board with
  // none. Wire() and Via() use the result unchecked and need a board with a signal.
  oSignal* Signal() const
  {
    for (oAny* entry : InspectedEntries(Board()->GetSignals()))
      return entry->ToSignal();
    return nullptr;
  }
  // The signal keeps wires and vias in one list. ToWire() is null for an entry of another kind,
  // which passes over the via.
  oWire* Wire() const
  {
    for (oAny* entry : InspectedEntries(Signal()->GetChildren()))
      if (oWire* wire = entry->ToWire())
        return wire;
    return nullptr;
  }
  oAny* Via() const
  {
    for (oAny* entry : InspectedEntries(Signal()->GetChildren()))
      if (entry->ToVia())
        return entry;
    return nullptr;
  }
  oAny* Text() const
  {
    for (oAny* entry : InspectedEntries(Board()->GetChildren()))
      if (entry->ToText())
        return entry;
    return nullptr;
  }
};

struct tInspectedSchematic : tInspectedDrawing {
  explicit tInspectedSchematic(const QString& text = SchematicText())
      : tInspectedDrawing(QStringLiteral("inspector.sch"), text)
  {
  }
  // Instances are found by the name of their part. An instance without a part is skipped, and for
  // a part with several gates on the sheet the first one is returned.
  oInstance* Instance(const char* part) const
  {
    oSheet* sheet = drawing->GetSchematic()->GetSheet(1);
    for (oAny* entry : InspectedEntries(sheet->GetInstances()))
      if (oInstance* instance = entry->ToInstance())
        if (instance->GetPart() && instance->GetPart()->GetName() == QLatin1String(part))
          return instance;
    return nullptr;
  }
};

// A page over the objects given with one editor row per kind it knows: the points'
// coordinates, the rotation, name, value, width, font and ratio. It counts the
// rebuilds of its panel and the refreshes after design changes.
class tTestInspector : public cAnyPropertiesInspector {
public:
  // Loading and building happen in this body and not in the base constructor, because only here do
  // virtual calls reach the overrides below. The members, counters included, are already
  // initialised by then.
  tTestInspector(const QList<oAny*>& objects, oDrawing* drawing, bool dialogMode = false,
                 const cInspectorViewState& state = cInspectorViewState())
      : cAnyPropertiesInspector(nullptr, state, dialogMode), objects(objects), drawing(drawing)
  {
    ObserveDrawing(drawing);
    Reload(true);
    Rebuild();
  }

  oDrawing* GetDrawing() const override { return drawing; }
  // Also decides the rotation editor in MakeEditor: real angles in a board, whole ones in a
  // schematic.
  bool AllowsFreeAngles() const override { return IsInBoard(); }
  bool IsInBoard() const override { return drawing && drawing->GetBoard(); }
  QList<oAny*> GetObjects() const override { return objects; }
  // While the list of groups is empty the objects' own groups apply; a test fills it to choose the
  // groups itself.
  QList<cPropertyGroup> GetPropertyGroups() override
  {
    return groups.isEmpty() ? cAnyPropertiesInspector::GetPropertyGroups() : groups;
  }
  void AddLeadingSections(QVBoxLayout*) override { ++rebuilds; }
  void RefreshExtras() override { ++refreshes; }
  // The hook is optional, and calling an empty std::function would throw, hence the check.
  void CommitPendingEdits() override
  {
    if (commit)
      commit();
  }
  // The fold holds an empty widget. It lets a test see that the section was asked for, how often,
  // and where it was put, without real actions.
  cFoldWidget* AddQuickActions(QVBoxLayout* layout, const cLayerSet&) override
  {
    ++actionsBuilt;
    auto* fold = new cFoldWidget(QStringLiteral("<b>Quick Actions</b>"), new QWidget(), false, this);
    layout->addWidget(fold);
    return fold;
  }
  // The record of rows describes the panel being cleared, so it goes too; otherwise rows of an
  // earlier build would be counted again after the next one.
  void ClearPanel() override
  {
    cAnyPropertiesInspector::ClearPanel();
    rowObjects.clear();
  }

  // Rows come in the order of the kind numbers, whatever the order of the groups. The row counter
  // is the caller's and moves on by one per editor, so the next call continues below.
  void AddRows(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object) override
  {
    for (int kind = 0; kind <= pkSelf; ++kind) {
      if (!kinds.Contains(kind))
        continue;
      // A point's row edits its two coordinates.
      const std::vector<int> edited = kind == pkPosition    ? std::vector<int>{pkX, pkY}
                                      : kind == pkPosition2 ? std::vector<int>{pkX2, pkY2}
                                                            : std::vector<int>{kind};
      // With pkPosition this makes two rows, registered under pkX and pkY. EditorOf() must
      // therefore be asked for pkX or pkY, not for pkPosition.
      for (int part : edited) {
        cDialogItem* editor = MakeEditor(part);
        // A kind without an editor takes no grid row and leaves no entry in the registry.
        if (!editor)
          continue;
        grid->addWidget(new QLabel(QString::number(part), grid->parentWidget()), row, 0);
        // MakeEditor returns the dialog item side of the editor; the cast reaches its widget side,
        // which the grid needs.
        grid->addWidget(dynamic_cast<QWidget*>(editor), row, 1);
        ++row;
        // Noted under the group's kind, not the part, so a point notes its object twice, once for
        // each coordinate.
        rowObjects[kind].push_back(object);
        RegisterRowEditor(editor, part);
      }
    }
  }

  // The one editor of the kind, or null.
  template <class Editor> Editor* EditorOf(int kind) const
  {
    const auto found = GetRowRegistry().find(kind);
    if (found == GetRowRegistry().end() || found->second.empty())
      return nullptr;
    // Null too when the editor is of another class: for pkRotation in a board a cRealEdit is
    // found, while asking for a cIntEdit gives null.
    return dynamic_cast<Editor*>(found->second.front());
  }
  // Types the text into the kind's editor and lets it accept, as Enter does.
  void Type(int kind, const QString& text)
  {
    auto* line = EditorOf<cLineEdit>(kind);
    // A failure here leaves only this function; the calling test runs on unless it checks for
    // fatal failures itself.
    ASSERT_NE(line, nullptr) << kind;
    line->setText(text);
    line->Accept(nullptr, true);
  }
  void SetNameCheck(bool on, int mode)
  {
    nameNeedsCheck = on;
    nameCheckMode = mode;
  }
  // The live record and not a copy: the editors made below write into its fields.
  PrimitiveAttributeValues& Record() { return properties; }
  // Both angles are set because a board page edits the real one and a schematic page the whole
  // one. Different values in the two show which of them a result came from.
  void SetRotationFields(int whole, double real, bool withSpin, bool mirrored)
  {
    angleInt = whole;
    angleReal = real;
    spin = withSpin;
    mirror = mirrored;
  }
  QString RotationText() const { return GetRotationText(); }

  QList<oAny*> objects;
  oDrawing* drawing;
  QList<cPropertyGroup> groups;
  // Runs when the page is told to commit its pending edits; may stay empty.
  std::function<void()> commit;
  int actionsBuilt = 0;
  int rebuilds = 0;
  int refreshes = 0;
  // The objects whose rows were added since the panel was last cleared, by kind and in the order
  // of adding.
  std::map<int, std::vector<oAny*>> rowObjects;

private:
  // Each editor is bound to the address of a field of this page, so it may not outlive the page.
  // It is made without a parent and gets one when AddRows puts it into the grid. Null means that
  // the page has no editor for the kind.
  cDialogItem* MakeEditor(int kind)
  {
    // This is 640,000,000, which fits a 32-bit int with either sign.
    const int limit = 2000 * 320000;
    switch (kind) {
    case pkX:
      return new cUnitEdit(&properties.x1, -limit, limit);
    case pkY:
      return new cUnitEdit(&properties.y1, -limit, limit);
    case pkX2:
      return new cUnitEdit(&properties.x2, -limit, limit);
    case pkY2:
      return new cUnitEdit(&properties.y2, -limit, limit);
    // Unlike a coordinate, a width may not be negative, so its range starts at 0.
    case pkWidth:
      return new cUnitEdit(&properties.width, 0, limit);
    case pkRotation:
      if (AllowsFreeAngles())
        return new cRealEdit(&angleReal, -360, 360);
      return new cIntEdit(&angleInt, -360, 360);
    case pkName:
      return new cStringEdit(&properties.name);
    case pkValue:
      return new cStringEdit(&properties.value);
    case pkFont:
      return new cIntEdit(&properties.font, 0, 2);
    case pkRatio:
      return new cIntEdit(&properties.ratio, 0, 31);
    default:
      return nullptr;
    }
  }
};

// A page with the panel's own rows. With several objects a kind is mixed when the
// objects hold different values for it; the kinds in frozen may not change.
class tRowsPage : public cAnyPropertiesInspector {
public:
  // The frozen kinds are set in the initialiser list, ahead of the body, so that
  // AdjustChangeableKinds already knows them when the record is first loaded.
  tRowsPage(const QList<oAny*>& objects, oDrawing* drawing, bool dialogMode = false,
            const cLayerSet& frozen = cLayerSet())
      : cAnyPropertiesInspector(nullptr, cInspectorViewState(), dialogMode), objects(objects), drawing(drawing),
        frozen(frozen)
  {
    ObserveDrawing(drawing);
    Reload(true);
    Rebuild();
  }

  oDrawing* GetDrawing() const override { return drawing; }
  bool AllowsFreeAngles() const override { return IsInBoard(); }
  bool IsInBoard() const override { return drawing && drawing->GetBoard(); }
  QList<oAny*> GetObjects() const override { return objects; }
  // As the pages of one and of several objects answer.
  bool IsSingleObject() const override { return objects.size() == 1; }
  bool HasNoCurrentVariant() const override { return drawing && drawing->GetSettings().currentVariant.isEmpty(); }
  QList<cPropertyGroup> GetPropertyGroups() override
  {
    return groups.isEmpty() ? cAnyPropertiesInspector::GetPropertyGroups() : groups;
  }
  // The panel built again for the groups given, in place of the objects' own.
  void ShowGroups(const QList<cPropertyGroup>& shown)
  {
    // The groups must be stored before the reset, as GetPropertyGroups answers from them. An empty
    // list brings back the objects' own groups.
    groups = shown;
    ResetAfterStateChanged();
  }
  // Taking a kind out of the changeable ones is all that freezing does; the kind itself stays in
  // the record.
  void AdjustChangeableKinds(PrimitiveAttributeValues& record) override { record.changeable.RemoveAll(frozen); }
  // Comparing each object with the first is enough: if none differs from it, they all agree. With
  // E1, E2 and E3 the values are 10k, 22k and 1n, so pkValue is already found mixed at E2. The
  // list must not be empty; with a single object nothing is mixed.
  bool IsMixed(int kind) const override
  {
    PrimitiveAttributeValues first;
    objects.first()->GetProperties(first);
    for (const oAny* other : objects.mid(1)) {
      // A fresh copy for each object, so that the changed kinds tell of this pair alone and not of
      // the ones before.
      PrimitiveAttributeValues compared = first;
      PrimitiveAttributeValues next;
      other->GetProperties(next);
      compared.TakeChanges(next, true);
      if (compared.GetChangedKinds().Contains(kind))
        return true;
    }
    return false;
  }

  // The first editor registered for the kind, as the class asked for.
  template <class Editor> Editor* EditorOf(int kind) const
  {
    const auto found = GetRowRegistry().find(kind);
    if (found == GetRowRegistry().end() || found->second.empty())
      return nullptr;
    return dynamic_cast<Editor*>(found->second.front());
  }

  QList<oAny*> objects;
  oDrawing* drawing;
  cLayerSet frozen;
  QList<cPropertyGroup> groups;
};

// One row of the grid as the user sees it.
struct tShownRow {
  QString label;
  // The class name of the widget, which tells a list from a text field in the comparison.
  QString editor;
  bool enabled = false;
  QString value;
};

// Lets a failed comparison print rows in readable form, as (label, class, enabled, value). It has
// to stay in the namespace of tShownRow for GoogleTest to find it.
inline std::ostream& operator<<(std::ostream& out, const tShownRow& row)
{
  return out << '(' << row.label.toStdString() << ", " << row.editor.toStdString() << ", "
             << (row.enabled ? "enabled" : "disabled") << ", " << row.value.toStdString() << ')';
}

// Needed to compare single rows and whole vectors of them with EXPECT_EQ.
inline bool operator==(const tShownRow& a, const tShownRow& b)
{
  return a.label == b.label && a.editor == b.editor && a.enabled == b.enabled && a.value == b.value;
}

// The first widget of a grid cell, looking into a cell's layout.
inline QWidget* CellWidget(QLayoutItem* item)
{
  if (!item)
    return nullptr;
  if (item->widget())
    return item->widget();
  // Searches depth first, so a cell holding a field and a button gives whichever was added first.
  // A spacer has neither widget nor layout and gives null.
  if (QLayout* layout = item->layout())
    for (int i = 0; i < layout->count(); ++i)
      if (QWidget* widget = CellWidget(layout->itemAt(i)))
        return widget;
  return nullptr;
}

inline QString ShownValue(const QWidget* widget)
{
  // The partial state is asked for first, because isChecked() is true for it as well and would
  // report "on".
  if (const auto* box = qobject_cast<const QCheckBox*>(widget))
    return box->checkState() == Qt::PartiallyChecked ? QStringLiteral("partial")
                                                      : box->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
  if (const auto* combo = qobject_cast<const QComboBox*>(widget))
    return combo->currentText();
  // The suffix makes a read-only field differ from an editable one with the same text, which the
  // enabled flag does not show.
  if (const auto* line = qobject_cast<const QLineEdit*>(widget))
    return line->isReadOnly() ? line->text() + QStringLiteral(" (read-only)") : line->text();
  if (const auto* label = qobject_cast<const QLabel*>(widget))
    return label->text();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget))
    return text->toPlainText();
  if (const auto* spin = qobject_cast<const QSpinBox*>(widget))
    return spin->text();
  // A widget of any other class gives an empty value; a new kind of editor needs a case above
  // before its content can be compared.
  return QString();
}

// Every row of the page's properties grid, top to bottom; header rows spanning both
// columns are left out.
inline std::vector<tShownRow> ShownRows(const cAnyPropertiesInspector& page)
{
  std::vector<tShownRow> rows;
  QWidget* panel = page.GetPropertiesWidget();
  // Takes the first grid found anywhere below the panel. Without a panel or a grid the result is
  // empty.
  QGridLayout* grid = panel ? panel->findChild<QGridLayout*>() : nullptr;
  if (!grid)
    return rows;
  // The row count of a Qt grid includes rows with nothing in them; those have no editor and are
  // skipped below.
  for (int r = 0; r < grid->rowCount(); ++r) {
    QWidget* editor = CellWidget(grid->itemAtPosition(r, 1));
    QLayoutItem* labelItem = grid->itemAtPosition(r, 0);
    // An item spanning both columns is returned for either position, so equal pointers mark a
    // header. A row with an editor but no label is kept, with an empty label.
    if (!editor || (labelItem && labelItem == grid->itemAtPosition(r, 1)))
      continue;
    const auto* label = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
    // isEnabled() is also false when a parent widget is disabled, so the flag is what the user
    // meets and not just the editor's own setting.
    rows.push_back({label ? label->text() : QString(), QString::fromLatin1(editor->metaObject()->className()),
                    editor->isEnabled(), ShownValue(editor)});
  }
  return rows;
}

// The result points into the vector given and is valid only while that vector lives unchanged. Of
// rows with equal labels the first is returned.
inline const tShownRow* FindRow(const std::vector<tShownRow>& rows, const QString& label)
{
  for (const tShownRow& row : rows)
    if (row.label == label)
      return &row;
  return nullptr;
}
// Forbids a temporary, as in FindRow(ShownRows(page), label), whose rows would be gone by the time
// the result is used. Keep the rows in a variable first.
const tShownRow* FindRow(std::vector<tShownRow>&& rows, const QString& label) = delete;

// A consistent board and schematic, "design.brd" and "design.sch", with the library of
// their parts beside them, opened in editor windows; no assembly variant is current.
class tInspectedPair : public ::testing::Test {
public:
  // The files are all written before a window opens. A fatal failure in here skips the test body,
  // but TearDown still runs and closes what was opened.
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    for (const char* extension : {".brd", ".sch"}) {
      QByteArray text = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/data/consist-base") +
                                      QLatin1String(extension));
      // Clears the mark of the current variant and leaves the variant itself defined.
      text.replace("<variantdef name=\"LITE\" current=\"yes\"/>", "<variantdef name=\"LITE\"/>");
      ASSERT_TRUE(WriteFileBytes(Path((QStringLiteral("design") + QLatin1String(extension)).toLatin1()), text));
    }
    ASSERT_TRUE(WriteFileBytes(Path("fix.lbr"), ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr"))));
    board = OpenFileEditorWindow(Path("design.brd"));
    ASSERT_NE(board, nullptr);
    schematic = OpenFileEditorWindow(Path("design.sch"));
    ASSERT_NE(schematic, nullptr);
    // Checked only now, as both drawings have to be open to be partners. On failure the messages
    // collected so far are printed, since they may give the reason.
    ASSERT_NE(Drawing()->GetPartner(), nullptr) << answers.Texts().join(QLatin1Char('\n')).toStdString();
  }
  // Runs before the members are destroyed, so the windows are closed while the folder with their
  // files still exists.
  void TearDown() override { CloseEditorWindowsAndPanel(); }

  QString Path(const QByteArray& name) const { return folder.filePath(QString::fromLatin1(name)); }
  // The board's drawing; the schematic's is its partner.
  oDrawing* Drawing() const { return board->GetDrawing(); }
  oElement* Element(const char* name) const { return Drawing()->GetBoard()->FindElement(QLatin1String(name)); }

  cMessageAnswers answers;
  QTemporaryDir folder;
  // Not owned here, and not to be used after TearDown, which closes the windows.
  cEditorWindow* board = nullptr;
  cEditorWindow* schematic = nullptr;
};

// The page's callables as a dock would hand them in, counting their calls.
struct tInspectorHooks {
  int suspended = 0;
  int resumed = 0;
  // The page keeps callables that point to this object, so it must outlive the page's use of them
  // and may not be moved after this call. A copy would have counters that stay still.
  void Install(cInspector& page)
  {
    page.SetSuspendUpdates([this] { ++suspended; });
    page.SetResumeUpdates([this] { ++resumed; });
  }
};

// The lines of the second text that the first lacks, for failure messages.
inline std::string NewLines(const QString& before, const QString& after)
{
  // Compares by content, not by position: from "a, b" to "b, c" only "c" is new, and lines that
  // merely changed places give an empty text.
  const QStringList old = before.split(QLatin1Char('\n'));
  QStringList added;
  for (const QString& line : after.split(QLatin1Char('\n')))
    if (!old.contains(line))
      added << line;
  return added.join(QLatin1Char('\n')).toStdString();
}

// Undoes every step and redoes them, checking the drawing's text at each end.
inline void ExpectInspectedUndoAndRedo(tInspectedDrawing& shown, const QString& before, const QString& after)
{
  // The count is taken once, before undoing, so that both loops run equally often whatever the
  // handler reports in between. The drawing must be at its newest step, with the first text taken
  // before the first step.
  const int steps = shown.Log().GetStepCount();
  for (int i = 0; i < steps; ++i)
    shown.Log().Undo(true);
  EXPECT_EQ(shown.Xml(), before);
  for (int i = 0; i < steps; ++i)
    shown.Log().Redo(true);
  EXPECT_EQ(shown.Xml(), after);
}

// Picks the text in a row's list editor as a click in its list does.
inline void ChooseInRow(QComboBox* combo, const QString& text)
{
  ASSERT_NE(combo, nullptr);
  // The match is exact and case-sensitive; a missing text gives -1, which the next check reports
  // along with the text.
  const int index = combo->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  combo->setCurrentIndex(index);
  // setCurrentIndex() does not emit the activated signals, which Qt keeps for choices by the user,
  // so they are emitted by hand. The index is set first, so that a slot reading the current entry
  // finds the new one.
  emit combo->activated(index);
  emit combo->textActivated(text);
}

} // namespace InspectorFixture

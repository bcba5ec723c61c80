// The pages that show the properties of a drawing or of design objects, the choices
// of the user that one page hands on to the next, and the factories of the pages.
#pragma once

#include "model/layerset.h"

#include <QList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class oAny;

// Which form of page the panel shows.
enum eInspectorViewType {
  ivtProperties = 0,
  ivtTable = 1,
};

// What the user chose on one page and the next page opens with.
struct cInspectorViewState {
  // The folded flag of each foldable section.
  enum eSection {
    sectionProperties = 0,
    sectionShownTypes = 1,
    sectionSelectedObjects = 2,
    sectionQuickActions = 3,
    sectionBoardInformation = 7,
    sectionAttributes = 8,
    sectionCount = 9,
  };

  cInspectorViewState();

  bool IsFolded(int section) const { return section >= 0 && section < sectionCount && folded[size_t(section)]; }
  void SetFolded(int section, bool on)
  {
    if (section >= 0 && section < sectionCount)
      folded[size_t(section)] = on;
  }
  bool operator==(const cInspectorViewState& other) const
  {
    return shownTypes == other.shownTypes && folded == other.folded && sortColumn == other.sortColumn &&
           sortOrder == other.sortOrder;
  }
  bool operator!=(const cInspectorViewState& other) const { return !(*this == other); }

  // Object type codes the page of several objects lists.
  cLayerSet shownTypes;
  std::array<bool, sectionCount> folded{};
  // Sort column and order (a Qt::SortOrder) of the table of selected objects.
  int32_t sortColumn = 0;
  int32_t sortOrder = 0;
};

class cInspector : public QWidget
{
  Q_OBJECT
public:
  explicit cInspector(QWidget* parent = nullptr, const cInspectorViewState& state = cInspectorViewState())
    : QWidget(parent), viewState(state)
  {
  }

  // The page for one object: a drawing's page for a drawing, else the page of one
  // design object. Dialog mode embeds it in the Properties dialog.
  static cInspector* CreateForObject(oAny* object, const cInspectorViewState& state, bool dialogMode);
  // The page for several objects; it applies its edits at once whatever the flag says.
  static cInspector* CreateForObjects(const QList<oAny*>& objects, const cInspectorViewState& state,
                                      bool dialogMode);

  virtual cLayerSet GetKinds() const { return cLayerSet(); }
  // Applies the edited values and shows them afresh; whether the owner may close.
  virtual bool ApplyAndRebuild() { return false; }
  // Validates and applies the edited values; whether the owner may close.
  virtual bool Apply() { return false; }
  virtual void SaveState(cInspectorViewState& state) const { state = viewState; }
  // Takes the state and tells whoever follows it, the page itself among them.
  virtual void SetState(const cInspectorViewState& state)
  {
    viewState = state;
    emit StateChanged();
  }
  // The panel's calls around an applied change, which keep it from replacing the page
  // while the change runs.
  virtual void SetSuspendUpdates(std::function<void()> callable) { (void)callable; }
  virtual void SetResumeUpdates(std::function<void()> callable) { (void)callable; }
  // The page has left the panel and waits to be deleted: it no longer follows the
  // drawing, whose objects it lists may go before the page does.
  virtual void StopFollowingDrawing() {}

  const cInspectorViewState& GetViewState() const { return viewState; }

public slots:
  virtual void ResetAfterStateChanged() {}

signals:
  void ViewTypeChanged(eInspectorViewType NewType);
  void StateChanged();

protected:
  cInspectorViewState viewState;
};

// Hides a widget of a page that is going and schedules its deletion, its tables of
// objects emptied at once: the edit that replaced the page may have deleted the objects their
// rows show, and a widget waiting for deletion is still laid out again (by a change of
// style, for one), which reads every row.
void RetireInspectorWidget(QWidget* widget);

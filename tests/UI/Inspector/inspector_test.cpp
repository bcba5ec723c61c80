// The base of the inspector pages: the view state a page opens with and hands on, and
// which page the factories make for what.
#include "UI/Inspector/drawinginspector.h"
#include "UI/Inspector/inspector.h"
#include "UI/Inspector/multianypropertiesinspector.h"
#include "UI/Inspector/singleanypropertiesinspector.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"
#include "model/objecttypes.h"

#include "message_answers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

TEST(InspectorViewState, OpensWithTheListedTypesAndOnlyAttributesFolded)
{
  // A default-constructed state is what a page opens with when nothing was handed on. The loop
  // below counts every code from 0 to 63, so a type added to or dropped from the default set
  // changes the total of 28 even if neither list names it.
  const cInspectorViewState state;
  int count = 0;
  for (int type = 0; type < 64; ++type)
    count += state.shownTypes.Contains(type) ? 1 : 0;
  EXPECT_EQ(count, 28);
  for (int type : {37, 1, 10, 31, 36, 0, 26})
    EXPECT_TRUE(state.shownTypes.Contains(type)) << type;
  for (int type : {2, 7, 18, 19, 20, 22, 24, 25, 29, 30})
    EXPECT_FALSE(state.shownTypes.Contains(type)) << type;
  for (int section = 0; section < cInspectorViewState::sectionCount; ++section)
    EXPECT_EQ(state.IsFolded(section), section == cInspectorViewState::sectionAttributes) << section;
  // Section indexes just outside the range, -1 and sectionCount, answer "not folded", so a caller
  // may ask about them without checking first.
  EXPECT_FALSE(state.IsFolded(-1));
  EXPECT_FALSE(state.IsFolded(cInspectorViewState::sectionCount));
  EXPECT_EQ(state.sortColumn, 0);
  EXPECT_EQ(state.sortOrder, int(Qt::AscendingOrder));
}

TEST(Inspector, SetStateIsKeptAndTellsOnceSaveStateHandsItOn)
{
  cInspectorViewState state;
  // Each value set here differs from its default: attributes are the section that opens folded, 37
  // is a type shown at the start, and the sort is column 0, ascending.
  state.SetFolded(cInspectorViewState::sectionProperties, true);
  state.SetFolded(cInspectorViewState::sectionAttributes, false);
  state.shownTypes.Remove(37);
  state.sortColumn = 3;
  state.sortOrder = int(Qt::DescendingOrder);

  cInspector page;
  QSignalSpy changed(&page, &cInspector::StateChanged);
  page.SetState(state);
  // Five changes arrive in one SetState, and listeners are told once, not once per changed value.
  EXPECT_EQ(changed.count(), 1);

  cInspectorViewState saved;
  // Without this difference the equality after SaveState would hold even if SaveState wrote
  // nothing.
  ASSERT_NE(saved, state);
  page.SaveState(saved);
  EXPECT_EQ(saved, state);
  EXPECT_TRUE(saved.IsFolded(cInspectorViewState::sectionProperties));
  EXPECT_FALSE(saved.shownTypes.Contains(37));

  // The base page edits nothing, so its owner may never close on it.
  EXPECT_FALSE(page.Apply());
  EXPECT_FALSE(page.ApplyAndRebuild());
  EXPECT_TRUE(page.GetKinds().IsEmpty());
}

TEST(Inspector, FactoriesMakeThePageByObjectWithTheGivenState)
{
  cMessageAnswers answers;
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
  oWire wire;
  cInspectorViewState state;
  state.sortColumn = 2;

  const struct {
    const char* what;
    oAny* object;
    bool drawingPage;
  } cases[] = {
    {"a drawing", &drawing, true},
    {"a wire", &wire, false},
  };
  for (const auto& c : cases) {
    // The factory is given no parent and the page has none, so the unique_ptr is its sole owner
    // and deletes it at the end of each round.
    std::unique_ptr<cInspector> page(cInspector::CreateForObject(c.object, state, true));
    ASSERT_NE(page, nullptr) << c.what;
    EXPECT_EQ(page->parent(), nullptr) << c.what;
    EXPECT_EQ(dynamic_cast<cDrawingInspector*>(page.get()) != nullptr, c.drawingPage) << c.what;
    EXPECT_EQ(dynamic_cast<cSingleAnyPropertiesInspector*>(page.get()) != nullptr, !c.drawingPage) << c.what;
    EXPECT_EQ(page->GetViewState(), state) << c.what;
  }
  for (const bool dialogMode : {false, true}) {
    // The same wire twice still makes the page of several: the length of the list decides, not the
    // number of distinct objects. The dialog mode passed in is dropped for this page, so both
    // rounds expect false.
    std::unique_ptr<cInspector> several(cInspector::CreateForObjects({&wire, &wire}, state, dialogMode));
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(several->parent(), nullptr);
    auto* multi = dynamic_cast<cMultiAnyPropertiesInspector*>(several.get());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(several->GetViewState(), state);
    EXPECT_FALSE(multi->IsDialogMode()) << "several objects are never shown in the Properties dialog";
  }
}

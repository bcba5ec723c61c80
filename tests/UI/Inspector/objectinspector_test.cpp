// The widget of the inspector dock: which page it shows for a drawing, one object or
// several, the choices it carries from page to page, the dock's callables it hands to
// every page, and the outgoing page that the event loop deletes, not the replacement.
#include "UI/Inspector/drawinginspector.h"
#include "UI/Inspector/multianypropertiesinspector.h"
#include "UI/Inspector/objectinspector.h"
#include "UI/Inspector/singleanypropertiesinspector.h"
#include "dialogs/widgets/designmanagerbase.h"
#include "model/objecttypes.h"

#include "inspector_fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using InspectorFixture::tInspectedBoard;

// A page that counts how often it is told to read afresh what it shows and how often it
// is asked for its state; a click on its button runs what the test gives.
class tCountingPage : public cInspector {
public:
  explicit tCountingPage(const cInspectorViewState& state = cInspectorViewState()) : cInspector(nullptr, state)
  {
    button = new QPushButton(QStringLiteral("go"), this);
    QObject::connect(button, &QPushButton::clicked, [this] {
      if (onClick)
        onClick();
    });
  }
  void ResetAfterStateChanged() override { ++resets; }
  void SaveState(cInspectorViewState& state) const override
  {
    ++saves;
    cInspector::SaveState(state);
  }
  void SetSuspendUpdates(std::function<void()> callable) override { suspend = std::move(callable); }
  void SetResumeUpdates(std::function<void()> callable) override { resume = std::move(callable); }

  QPushButton* button = nullptr;
  std::function<void()> onClick;
  std::function<void()> suspend;
  std::function<void()> resume;
  int resets = 0;
  mutable int saves = 0;
};

// The panel with counting callables, as a dock would hand them in; the deleted pages
// go before the drawing.
struct tPanel {
  explicit tPanel(IDesignDocument* document)
      : panel(std::make_unique<cObjectInspector>(document, nullptr, [this] { ++suspended; }, [this] { ++resumed; }))
  {
  }
  ~tPanel()
  {
    panel.reset();
    FlushDeletions();
  }
  static void FlushDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  cObjectInspector* operator->() const { return panel.get(); }
  const char* ContentClass() const
  {
    return panel->GetContent() ? panel->GetContent()->metaObject()->className() : "none";
  }

  int suspended = 0;
  int resumed = 0;
  std::unique_ptr<cObjectInspector> panel;
};

} // namespace

TEST(ObjectInspector, TheScrollAreaHoldsThePageAndTheDocumentDecidesWhichPage)
{
  tInspectedBoard board;
  {
    tPanel shown(board.drawing.get());
    EXPECT_EQ(shown->GetDrawing(), board.drawing.get());
    EXPECT_STREQ(shown.ContentClass(), "cDrawingInspector") << "a panel with a document shows its drawing at once";
    ASSERT_NE(shown->GetScrollArea(), nullptr);
    EXPECT_EQ(shown->GetScrollArea()->widget(), shown->GetContent());
    EXPECT_EQ(shown->GetScrollArea()->styleSheet(),
              QStringLiteral("QScrollArea { padding: 0; margin: 0; border: none; }"));
    EXPECT_EQ(shown->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(shown->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);

    // Without a document no page of the old drawing stays.
    QPointer<QWidget> drawingPage = shown->GetContent();
    shown->SetDocument(nullptr);
    EXPECT_EQ(shown->GetDrawing(), nullptr);
    EXPECT_STREQ(shown.ContentClass(), "cInspector");
    EXPECT_EQ(shown->GetScrollArea()->widget(), shown->GetContent());
    tPanel::FlushDeletions();
    EXPECT_TRUE(drawingPage.isNull());
    shown->ShowDrawing();
    EXPECT_STREQ(shown.ContentClass(), "cInspector") << "nothing to show without a drawing";
  }
  tPanel empty(nullptr);
  EXPECT_STREQ(empty.ContentClass(), "cInspector") << "without a document the empty page";
  EXPECT_EQ(empty->GetScrollArea()->widget(), empty->GetContent());
  empty->SetDocument(board.drawing.get());
  EXPECT_STREQ(empty.ContentClass(), "cDrawingInspector");
}

TEST(ObjectInspector, EachSelectionGetsItsPageAndEveryPageTheDocksCallables)
{
  tInspectedBoard board;
  tPanel shown(board.drawing.get());
  const struct {
    const char* what;
    std::function<void(cObjectInspector&)> show;
    const char* page;
  } cases[] = {
      {"one element", [&](cObjectInspector& p) { p.ShowObject(board.Element("E1")); },
       "cSingleAnyPropertiesInspector"},
      {"the drawing as an object", [&](cObjectInspector& p) { p.ShowObject(board.drawing.get()); },
       "cDrawingInspector"},
      {"two elements", [&](cObjectInspector& p) { p.ShowObjects({board.Element("E1"), board.Element("E2")}); },
       "cMultiAnyPropertiesInspector"},
      {"a wire and a via", [&](cObjectInspector& p) { p.ShowObjects({board.Wire(), board.Via()}); },
       "cMultiAnyPropertiesInspector"},
      {"nothing", [](cObjectInspector& p) { p.ShowDrawing(); }, "cDrawingInspector"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QPointer<QWidget> before = shown->GetContent();
    c.show(*shown.panel);
    EXPECT_STREQ(shown.ContentClass(), c.page);
    EXPECT_NE(shown->GetContent(), before.data()) << "every call builds a page afresh";
    EXPECT_EQ(shown->GetScrollArea()->widget(), shown->GetContent());
    EXPECT_EQ(shown->GetContent()->parentWidget(), shown->GetScrollArea()->viewport());
  }

  // The page hands the callables on to its rows; what it holds are the dock's.
  auto* counting = new tCountingPage;
  shown->SetContent(counting);
  ASSERT_TRUE(counting->suspend && counting->resume);
  counting->suspend();
  counting->resume();
  counting->resume();
  EXPECT_EQ(shown.suspended, 1);
  EXPECT_EQ(shown.resumed, 2);
}

TEST(ObjectInspector, ChoicesOfOnePageGoOnToTheNextWhateverItsKind)
{
  tInspectedBoard board;
  tPanel shown(board.drawing.get());
  shown->ShowObjects({board.Wire(), board.Via(), board.Element("E1")});
  auto* first = qobject_cast<cMultiAnyPropertiesInspector*>(shown->GetContent());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->GetTypeBox(otVia), nullptr);
  first->GetTypeBox(otVia)->setChecked(false);

  // A page of one object in between takes the state and hands it on unchanged.
  shown->ShowObject(board.Element("E2"));
  EXPECT_FALSE(shown->GetViewState().shownTypes.Contains(otVia)) << "saved when the page went";
  shown->ShowObjects({board.Via(), board.Wire()});
  auto* next = qobject_cast<cMultiAnyPropertiesInspector*>(shown->GetContent());
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next->GetTypeBox(otVia), nullptr);
  EXPECT_FALSE(next->GetTypeBox(otVia)->isChecked()) << "the vias stay hidden";
  EXPECT_EQ(next->GetObjects(), QList<oAny*>{board.Wire()});

  // An empty area keeps the record as the last page left it.
  shown->SetContent(nullptr);
  EXPECT_EQ(shown->GetContent(), nullptr);
  EXPECT_EQ(shown->GetScrollArea()->widget(), nullptr);
  const cInspectorViewState kept = shown->GetViewState();
  shown->SaveInspectorState();
  EXPECT_EQ(shown->GetViewState(), kept);
  EXPECT_FALSE(kept.shownTypes.Contains(otVia));
}

TEST(ObjectInspector, ParameterChangesReachThePageOnlyWhileADrawingIsSet)
{
  tInspectedBoard board;
  for (const bool withDrawing : {true, false}) {
    SCOPED_TRACE(withDrawing ? "with a drawing" : "without");
    tPanel shown(withDrawing ? board.drawing.get() : nullptr);
    auto* page = new tCountingPage;
    shown->SetContent(page);
    shown->OnParameterChanged();
    EXPECT_EQ(page->resets, withDrawing ? 1 : 0);
  }
}

TEST(ObjectInspector, APageReplacedWhileItHandlesAClickIsDeletedByTheEventLoop)
{
  tInspectedBoard board;
  tPanel shown(board.drawing.get());
  auto* page = new tCountingPage;
  shown->SetContent(page);
  QPointer<tCountingPage> watched(page);
  bool aliveAfterReplacing = false;
  int savesSeen = 0;
  page->onClick = [&] {
    shown->ShowObject(board.Element("E1"));
    // Still inside the page's own handler: the page must still be there to return to.
    aliveAfterReplacing = !watched.isNull();
    if (watched)
      savesSeen = watched->saves;
  };
  page->button->click();
  EXPECT_TRUE(aliveAfterReplacing);
  EXPECT_EQ(savesSeen, 1) << "its state was saved before it went";
  EXPECT_STREQ(shown.ContentClass(), "cSingleAnyPropertiesInspector");
  ASSERT_FALSE(watched.isNull()) << "not before the event loop runs";
  EXPECT_FALSE(watched->isVisible());
  EXPECT_NE(shown->GetScrollArea()->widget(), watched.data());
  tPanel::FlushDeletions();
  EXPECT_TRUE(watched.isNull());
}

// The prefix panes of the drawing and assembly groups: the prefix shown without being
// written, any typed text stored at once, and which of the two loads on binding.
#include "../camwindow_fixture.h"

#include "cam_ui/UI/assemblycontainerwidget.h"
#include "cam_ui/UI/drawingheaderdetails.h"
#include "screenshot.h"

#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace GroupPrefixPaneTest {
using namespace CamWindowTest;

// Drives two similar panes through the same checks, one table row for each. A row holds what
// differs between them: the group type that shows the pane, its label, its size and whether
// binding a group fills the prefix field. The fixture finds the pane in the window and shows a
// group in it, and the tests then compare the field with the JSON of the group. The factory in
// each row builds a pane outside the window for the checks without a group.
struct tPaneKind {
  const char* name;
  int groupType;
  const char* label;
  const char* labelName;
  QSize size;
  bool loadsOnBinding;
  // Returns a new pane without a parent, which the caller has to own.
  CamGroupHeaderPane* (*make)();
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer of
// the row.
const tPaneKind paneKinds[] = {
    {"DrawingHeaderDetails", CamItemDrawingContainer, "Drawing prefix", "lblFilePrefix", QSize(510, 300), false,
     []() -> CamGroupHeaderPane* { return new DrawingHeaderDetails; }},
    {"AssemblyContainerWidget", CamItemAssemblyContainer, "Assembly Prefix", "label", QSize(400, 300), true,
     []() -> CamGroupHeaderPane* { return new AssemblyContainerWidget; }},
};

class GroupPrefixPane : public ::testing::Test {
protected:
  // Every group type other than the drawing one gives the assembly pane, so a row for a third pane
  // needs its own branch here.
  CamGroupHeaderPane* PaneOf(const tPaneKind& kind) const
  {
    if (kind.groupType == CamItemDrawingContainer)
      return window->GetDrawingHeaderPane();
    return window->GetAssemblyPane();
  }
  Job* Show(const tPaneKind& kind, const char* group) { return window.ShowGroup(kind.groupType, group); }
  QLineEdit* Prefix(const tPaneKind& kind) const { return FindIn<QLineEdit>(PaneOf(kind), "leFilePrefix"); }

  // New for each test, but shared by the rows a test loops over.
  cCamWindow window;
};

TEST_F(GroupPrefixPane, LoadingShowsThePrefixAndWritesNothing)
{
  struct tCase {
    const char* group;
    const char* shown;
  };
  // A missing prefix and one that is a number both show as empty text; the 12 must still be in the
  // group afterwards.
  const tCase cases[] = {
      {R"({"output_type": "x", "filename_prefix": "CAMOutputs/Drawings"})", "CAMOutputs/Drawings"},
      {R"({"output_type": "x"})", ""},
      {R"({"output_type": "x", "filename_prefix": 12})", ""},
  };
  for (const tPaneKind& kind : paneKinds) {
    QWidget* pane = PaneOf(kind);
    EXPECT_EQ(pane->objectName(), QLatin1String(kind.name));
    auto* label = pane->findChild<QLabel*>(QLatin1String(kind.labelName));
    ASSERT_NE(label, nullptr) << kind.name;
    EXPECT_EQ(label->text(), QLatin1String(kind.label));
    for (const tCase& c : cases) {
      Job* item = Show(kind, c.group);
      EXPECT_FALSE(pane->isHidden()) << kind.name;
      EXPECT_EQ(Prefix(kind)->text(), QLatin1String(c.shown)) << kind.name << " " << c.group;
      // The item writes an "outputs" array even when the group had none, so an empty one is added
      // before the comparison. Everything else must come back unchanged.
      QJsonObject expected = Json(c.group);
      expected.insert(QStringLiteral("outputs"), QJsonArray());
      EXPECT_EQ(Compact(item->GetJson()), Compact(expected)) << kind.name << " " << c.group;
    }
  }
}

TEST_F(GroupPrefixPane, AnyTypedTextIsStoredAndOnlyTheAssemblyPaneLoadsOnBinding)
{
  for (const tPaneKind& kind : paneKinds) {
    const Job* item = Show(kind, R"({"output_type": "x", "filename_prefix": "a"})");
    QLineEdit* prefix = Prefix(kind);
    // With no validator, the colon, backslash and percent sign typed next are all accepted: "a"
    // becomes "a:\%b".
    EXPECT_EQ(prefix->validator(), nullptr) << kind.name;
    TypeInto(prefix, QStringLiteral(":\\%b"));
    EXPECT_EQ(item->GetJson().value("filename_prefix").toString(), QStringLiteral("a:\\%b")) << kind.name;
    // setText does not send textEdited, so text set by the program shows in the field but is not
    // stored.
    prefix->setText(QStringLiteral("set by the program"));
    EXPECT_EQ(item->GetJson().value("filename_prefix").toString(), QStringLiteral("a:\\%b")) << kind.name;

    // The group bound again without the window's loading after it.
    Job* group = window->FindOrCreateContainer(kind.groupType);
    group->SetJson(Json(R"({"output_type": "x", "filename_prefix": "bound"})"));
    PaneOf(kind)->SetJob(group);
    // SetJob alone fills the assembly pane with "bound", while the drawing pane still shows the
    // text set above until it is told to load.
    EXPECT_EQ(prefix->text(), kind.loadsOnBinding ? QStringLiteral("bound") : QStringLiteral("set by the program"))
        << kind.name;
  }
}

TEST_F(GroupPrefixPane, WithoutAGroupNothingIsWrittenOrChanged)
{
  for (const tPaneKind& kind : paneKinds) {
    std::unique_ptr<CamGroupHeaderPane> pane(kind.make());
    EXPECT_EQ(pane->size(), kind.size) << kind.name;
    auto* prefix = pane->findChild<QLineEdit*>(QStringLiteral("leFilePrefix"));
    ASSERT_NE(prefix, nullptr);
    prefix->setText(QStringLiteral("kept"));
    // Loading without a group leaves the field alone instead of clearing it.
    pane->LoadFromJob();
    EXPECT_EQ(prefix->text(), QStringLiteral("kept")) << kind.name;
    // A group of another kind of item binds nothing.
    Job* output = window->AddDxfOutput(Json(R"({"name": "d", "type": "DXF", "filename_format": "d.dxf"})"));
    // A DXF output is a detail and not a group, so the pane refuses it and stays without a job.
    pane->SetJob(output);
    EXPECT_EQ(pane->GetJob(), nullptr);
    // The field itself still takes input, "kept" becoming "keptx", but no prefix may turn up in
    // the refused output.
    TypeInto(prefix, QStringLiteral("x"));
    EXPECT_EQ(prefix->text(), QStringLiteral("keptx"));
    EXPECT_FALSE(output->GetJson().contains(QStringLiteral("filename_prefix")));
  }
}

TEST_F(GroupPrefixPane, Screenshots)
{
  window.Load(Template(QStringLiteral("template_2_layer.cam")));
  for (const tPaneKind& kind : paneKinds) {
    Job* group = window.Group(kind.groupType);
    ASSERT_NE(group, nullptr) << kind.name;
    window->SelectJobItem(group);
    // Selecting a group must show its own pane and hide the others.
    EXPECT_EQ(window.VisiblePanes(), QStringList{QLatin1String(kind.name)});
    // The cast holds because both group types of the table are JSON containers.
    EXPECT_EQ(Prefix(kind)->text(), static_cast<JsonJobContainer*>(group)->GetFilenamePrefix());
    EXPECT_FALSE(SaveScreenshot(PaneOf(kind), QStringLiteral("cam_%1_pane").arg(QLatin1String(kind.name))).isNull());
  }
}

}  // namespace GroupPrefixPaneTest

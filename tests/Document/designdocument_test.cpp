#include "Document/DesignDocument.h"
#include "Document/DocumentView.h"
#include "Document/Observer.h"
#include "UI/Inspector/DocumentObjectInspectorView.h"
#include "UI/SchDesignManager/DocumentDesignManagerView.h"
#include "editor/basewindow.h"
#include "editor/editorwindow.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_schema.h"

#include <QDockWidget>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <memory>

namespace DesignDocumentTest {

class tView : public DocumentView
{
public:
  explicit tView(std::string name) : name(std::move(name)) {}
  std::string GetName() const override { return name; }
  std::string name;
};

class tObserver : public cObserver
{
public:
  tObserver() : cObserver(0) {}
};

// Stands in for the library objects that a library editor edits.
class tEditObject : public oAnyPseudo
{
public:
  enum Kind { Symbol, Package, DeviceSet };
  explicit tEditObject(Kind kind) : kind(kind) {}
  oSymbol* ToSymbol() override { return kind == Symbol ? reinterpret_cast<oSymbol*>(this) : nullptr; }
  const oSymbol* ToSymbol() const override { return kind == Symbol ? reinterpret_cast<const oSymbol*>(this) : nullptr; }
  oPackage* ToPackage() override { return kind == Package ? reinterpret_cast<oPackage*>(this) : nullptr; }
  const oPackage* ToPackage() const override
  {
    return kind == Package ? reinterpret_cast<const oPackage*>(this) : nullptr;
  }
  oDeviceSet* ToDeviceSet() override { return kind == DeviceSet ? reinterpret_cast<oDeviceSet*>(this) : nullptr; }
  QString GetTypeName() const override { return QStringLiteral("EditObject"); }
  Kind kind;
};

std::unique_ptr<oDrawing> MakeDrawing(oAny* root)
{
  auto drawing = std::make_unique<oDrawing>();
  if (root)
    drawing->InstallRootObject(root);
  return drawing;
}

std::vector<std::string> PanelNames(const IDesignDocument& document)
{
  std::vector<std::string> names;
  for (int i = 0; i < document.GetViewCount(); ++i)
    names.push_back(document.GetView(i)->GetName());
  return names;
}

} // namespace DesignDocumentTest

using namespace DesignDocumentTest;

TEST(DesignDocument, ViewsInTheOrderTheyWereAdded)
{
  DesignDocument document;
  tView inspector("Inspector"), filter("Selection Filter");
  document.AddView(&inspector);
  document.AddView(&filter);
  document.AddView(&inspector);
  EXPECT_EQ(document.GetViewCount(), 3);
  struct Case {
    int index;
    IDocumentView* view;
  } cases[] = {{-1, nullptr}, {0, &inspector}, {1, &filter}, {2, &inspector}, {3, nullptr}};
  for (const Case& c : cases)
    EXPECT_EQ(document.GetView(c.index), c.view) << c.index;

  EXPECT_EQ(document.FindView("Inspector"), &inspector);
  EXPECT_EQ(document.FindView("inspector"), nullptr) << "names are compared exactly";
  EXPECT_EQ(document.FindView("Design Manager"), nullptr);

  // A view added twice leaves one entry at a time.
  document.RemoveView(&inspector);
  EXPECT_EQ(document.GetViewCount(), 2);
  EXPECT_EQ(document.GetView(0), &filter);
  EXPECT_EQ(document.GetView(1), &inspector);
  tView stranger("Sheets");
  document.RemoveView(&stranger);
  EXPECT_EQ(document.GetViewCount(), 2);
  EXPECT_EQ(document.GetDocumentTitle(), "NOT IMPLEMENTED YET");
}

TEST(DesignDocument, ObserversThroughTheInterfaceReachTheDrawingsManager)
{
  oDrawing drawing;
  IDesignDocument& document = drawing;
  tObserver observer;
  document.AddObserver(&observer);
  EXPECT_TRUE(drawing.GetObserverManager()->HasObserver(&observer));
  document.RemoveObserver(&observer);
  EXPECT_FALSE(drawing.GetObserverManager()->HasObserver(&observer));

  DesignDocument plain;
  plain.AddObserver(&observer);  // a plain document has no manager to pass it to
  EXPECT_FALSE(drawing.GetObserverManager()->HasObserver(&observer));
}

TEST(DesignDocument, PanelsByWindowKind)
{
  struct Case {
    int kind;
    std::vector<std::string> panels;
    bool designManager;
  } cases[] = {
    {wkBoard, {"Design Manager", "Inspector", "Selection Filter"}, true},
    {wkLibrary, {"Inspector", "Selection Filter"}, false},
    {wkSchematic, {"Sheets", "Inspector", "Selection Filter", "Design Manager"}, true},
    {wkText, {}, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<oDrawing> drawing = MakeDrawing(new oBoard);
    {
      cEditorWindow window(c.kind);
      drawing->CreatePanelViews(&window);
      EXPECT_EQ(PanelNames(*drawing), c.panels) << c.kind;
      const QList<QDockWidget*> docks = window.findChildren<QDockWidget*>();
      ASSERT_EQ(docks.size(), int(c.panels.size())) << c.kind;
      for (int i = 0; i < drawing->GetViewCount(); ++i) {
        auto* panel = dynamic_cast<DocumentPanelView*>(drawing->GetView(i));
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->parent(), &window);
        EXPECT_EQ(window.dockWidgetArea(panel), Qt::LeftDockWidgetArea);
        EXPECT_EQ(panel->GetWindowKind(), c.kind);
        EXPECT_EQ(panel->GetDocument(), drawing.get());
        // Stacked as tabs on the first panel.
        if (i > 0) {
          auto* first = dynamic_cast<DocumentPanelView*>(drawing->GetView(0));
          EXPECT_TRUE(window.tabifiedDockWidgets(first).contains(panel));
        }
      }
      EXPECT_EQ(drawing->FindView("Inspector") != nullptr, !c.panels.empty());
      EXPECT_EQ(drawing->FindView("inspector"), nullptr);
      if (c.designManager) {
        auto* manager = dynamic_cast<DocumentDesignManagerView*>(drawing->FindView("Design Manager"));
        ASSERT_TRUE(manager);
        int repeated = 0;
        QObject::connect(manager, &DocumentDesignManagerView::ParameterChanged, [&repeated] { ++repeated; });
        emit window.ParameterChanged();
        EXPECT_EQ(repeated, 1) << c.kind;
      }
    }
    EXPECT_EQ(drawing->GetViewCount(), 0) << "the window's panels left the drawing with it";
  }

  // A main window that is none of the editors gets nothing.
  std::unique_ptr<oDrawing> drawing = MakeDrawing(new oBoard);
  QMainWindow other;
  drawing->CreatePanelViews(&other);
  EXPECT_EQ(drawing->GetViewCount(), 0);
}

TEST(DocumentView, DefaultViewAndItsSelectionModel)
{
  std::shared_ptr<cDocumentSelectionModel> model;
  {
    DocumentView view;
    EXPECT_EQ(view.GetName(), "Default View");
    EXPECT_TRUE(view.IsAvailable());
    EXPECT_EQ(view.GetDocument(), nullptr);
    model = view.GetSelectionModel();
    EXPECT_EQ(view.GetSelectionModel(), model);
    EXPECT_EQ(static_cast<const DocumentView&>(view).GetSelectionModel(), model);
    EXPECT_EQ(model.use_count(), 2) << "the view and this test";
    EXPECT_TRUE(model->HasObserver(&view));
    EXPECT_EQ(model->GetDocument(), nullptr);

    DesignDocument document;
    view.SetDocument(&document);
    EXPECT_EQ(view.GetDocument(), &document);
    EXPECT_EQ(model->GetDocument(), &document);
  }
  EXPECT_EQ(model->GetObserverCount(), 0) << "a destroyed view leaves its model";
  EXPECT_EQ(model.use_count(), 1);
}

TEST(DocumentView, PanelsStayHiddenWhileNotAvailable)
{
  QMainWindow window;
  auto* edit = new tEditObject(tEditObject::DeviceSet);
  std::unique_ptr<oDrawing> library = MakeDrawing(new oLibrary);
  library->SetCurrentObject(edit);

  auto* inspector = new cDocumentObjectInspectorView(library.get(), &window);
  EXPECT_EQ(inspector->GetName(), "Inspector");
  EXPECT_EQ(inspector->windowTitle(), QStringLiteral("Inspector"));
  EXPECT_EQ(inspector->GetDocument(), library.get());
  EXPECT_EQ(inspector->GetSelectionModel()->GetDocument(), library.get());
  window.addDockWidget(Qt::LeftDockWidgetArea, inspector);
  window.show();

  inspector->setVisible(true);
  EXPECT_FALSE(inspector->isVisible()) << "a device set has nothing to inspect";
  EXPECT_TRUE(inspector->IsVisibilityRequested());

  edit->kind = tEditObject::Symbol;
  EXPECT_FALSE(inspector->isVisible());
  inspector->ReapplyVisibility();
  EXPECT_TRUE(inspector->isVisible());

  inspector->setVisible(false);
  EXPECT_FALSE(inspector->isVisible());
  EXPECT_FALSE(inspector->IsVisibilityRequested());

  struct Case {
    const char* what;
    oAny* root;
    int editKind;  // -1: no edit object
    bool available;
  } cases[] = {
    {"board", new oBoard, -1, true},
    {"schematic", new oSchematic, -1, true},
    {"library with a package", new oLibrary, tEditObject::Package, true},
    {"library with a symbol", new oLibrary, tEditObject::Symbol, true},
    {"library with a device set", new oLibrary, tEditObject::DeviceSet, false},
    {"library without edit object", new oLibrary, -1, false},
    {"no root", nullptr, -1, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<oDrawing> drawing = MakeDrawing(c.root);
    std::unique_ptr<tEditObject> object;
    if (c.editKind >= 0) {
      object = std::make_unique<tEditObject>(tEditObject::Kind(c.editKind));
      drawing->SetCurrentObject(object.get());
    }
    inspector->SetDocument(drawing.get());
    EXPECT_EQ(inspector->IsAvailable(), c.available) << c.what;
    inspector->setVisible(true);
    EXPECT_EQ(inspector->isVisible(), c.available) << c.what;
    drawing->SetCurrentObject(nullptr);
  }
  inspector->SetDocument(nullptr);
  EXPECT_FALSE(inspector->IsAvailable()) << "without a document";
  library->SetCurrentObject(nullptr);
  delete edit;
}

#include "Document/DesignDocument.h"
#include "Document/DocumentView.h"

#include <gtest/gtest.h>

namespace DesignDocumentTest {

class tView : public IDocumentView
{
public:
  explicit tView(std::string name) : name(std::move(name)) {}
  std::string GetName() const override { return name; }
  std::string name;
};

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
}

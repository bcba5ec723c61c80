// The header view with its context menu, the fold widget and the design managers'
// panel widgets.
#include "dialogs/widgets/contextmenuheaderview.h"
#include "dialogs/widgets/designmanagerbase.h"
#include "dialogs/widgets/foldwidget.h"
#include "dialogs/widgets/userrole.h"
#include "qt_print.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace PanelWidgetsTest {
// Columns: "Name" always shown, "Value" hideable, "Note" hidden while uniform.
std::unique_ptr<QStandardItemModel> MakeModel(int rows)
{
  auto model = std::make_unique<QStandardItemModel>(rows, 3);
  const char* const titles[] = {"Name", "Value", "Note"};
  for (int column = 0; column < 3; ++column) {
    model->setHeaderData(column, Qt::Horizontal, titles[column]);
    // The column number doubles as the role's value: 0 for the column that stays shown, 1 for the
    // hideable one, 2 for the one hidden while uniform.
    model->setHeaderData(column, Qt::Horizontal, column, UserRole::HideableRole);
  }
  // The names differ by row and the values are all "10k". "Note" gets no data, so it is uniform
  // from the start, and a test makes it differ by filling a single cell.
  for (int row = 0; row < rows; ++row) {
    model->setData(model->index(row, 0), QStringLiteral("R%1").arg(row));
    model->setData(model->index(row, 1), QStringLiteral("10k"));
  }
  return model;
}

// Flattens the menu to texts, with "-" for a separator, so that entries, order and separators are
// compared in one step.
QStringList Entries(QMenu* menu)
{
  QStringList texts;
  for (QAction* action : menu->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}
}  // namespace PanelWidgetsTest

using namespace PanelWidgetsTest;

TEST(HeaderView, TheMenuOffersSizingAndTheVisibleColumns)
{
  ContextMenuHeaderView bare(Qt::Horizontal);
  // The caller owns the menu that is built. With -1 for no column and no model behind the header,
  // neither the single-column entry nor a column list appears.
  std::unique_ptr<QMenu> plain(bare.BuildContextMenu(-1));
  EXPECT_EQ(Entries(plain.get()), QStringList{"Size all columns to fit"});

  auto model = MakeModel(2);
  QTableView view;
  auto* header = new ContextMenuHeaderView(Qt::Horizontal, &view);
  view.setHorizontalHeader(header);
  view.setModel(model.get());
  // Lets work the header may have posted for the new model finish before its menu is built. "Note"
  // is then hidden as uniform, which is why the lists below lack it.
  QApplication::processEvents();
  std::unique_ptr<QMenu> outside(header->BuildContextMenu(-1));
  EXPECT_EQ(Entries(outside.get()), QStringList({"Size all columns to fit", "-", "Name", "Value"}));
  std::unique_ptr<QMenu> onColumn(header->BuildContextMenu(1));
  EXPECT_EQ(Entries(onColumn.get()), QStringList({"Size column to fit", "Size all columns to fit", "-", "Name", "Value"}));
  // Positions 0 and 1 are the sizing entries and 2 the separator, so the columns start at 3. The
  // index holds only for a menu built on a column.
  QAction* name = onColumn->actions()[3];
  QAction* value = onColumn->actions()[4];
  EXPECT_FALSE(name->isEnabled());
  EXPECT_TRUE(value->isEnabled());
  EXPECT_TRUE(value->isChecked());
  QList<QPair<int, bool>> told;
  QObject::connect(header, &ContextMenuHeaderView::VisibilityActionTriggered,
                   [&](int i, bool visible) { told.append({i, visible}); });
  // Triggering the checked entry unchecks it, which must both hide section 1 and report it once as
  // (1, false).
  value->trigger();
  EXPECT_TRUE(header->isSectionHidden(1));
  EXPECT_EQ(told, (QList<QPair<int, bool>>{{1, false}}));
}

TEST(HeaderView, UniformAutomaticColumnsHideAlsoThroughAProxy)
{
  for (bool throughProxy : {false, true}) {
    auto model = MakeModel(3);
    // Declared after the model and before the view, so destruction runs view, proxy, model and
    // nothing is left pointing at a destroyed source.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(model.get());
    QTableView view;
    auto* header = new ContextMenuHeaderView(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.setModel(throughProxy ? static_cast<QAbstractItemModel*>(&proxy) : model.get());
    QApplication::processEvents();
    EXPECT_TRUE(header->isSectionHidden(2)) << throughProxy;
    EXPECT_FALSE(header->isSectionHidden(1)) << throughProxy;  // uniform, but not automatic
    // The change is made in the source model even when the view sits on the proxy. One "check"
    // against two empty cells ends the uniformity, and the column has to appear at once, with no
    // events processed in between.
    model->setData(model->index(1, 2), "check");
    EXPECT_FALSE(header->isSectionHidden(2)) << throughProxy;
    // A column without rows counts as uniform, so the column that was just shown has to hide
    // again.
    model->removeRows(0, 3);
    QApplication::processEvents();
    EXPECT_TRUE(header->isSectionHidden(2)) << throughProxy;
  }
}

TEST(HeaderView, SizesFillTheViewportWithTheRemainderInTheFirstColumn)
{
  // Contents that need 100, 100 and 101 pixels.
  struct cFixedHeader : ContextMenuHeaderView {
    using ContextMenuHeaderView::ContextMenuHeaderView;
    // Fixed sizes replace those measured from the header texts, so the expected widths do not
    // depend on font or style.
    QSize sectionSizeFromContents(int section) const override { return QSize(section == 2 ? 101 : 100, 20); }
  };
  QStandardItemModel model(0, 3);
  QTableView view;
  auto* header = new cFixedHeader(Qt::Horizontal, &view);
  view.setHorizontalHeader(header);
  view.setModel(&model);
  // The scroll bar, the frame and the vertical header would each take width from the viewport;
  // without them a view of 500 has a viewport of exactly 500.
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setFrameShape(QFrame::NoFrame);
  view.verticalHeader()->hide();
  // Kept below the content widths, so the minimum does not replace them in either round.
  header->setMinimumSectionSize(10);
  view.resize(500, 200);
  view.show();
  QApplication::processEvents();
  ASSERT_EQ(view.viewport()->width(), 500);
  ASSERT_EQ(header->frameWidth(), 0);
  // The contents need 301 of 500 pixels, which leaves 199. Each column gets 66 and the remaining
  // pixel goes to the first: 100+66+1, 100+66 and 101+66, that is 167, 166 and 167, together 500.
  header->ResizeAllSectionsToContentsToViewport();
  EXPECT_EQ(QList<int>({header->sectionSize(0), header->sectionSize(1), header->sectionSize(2)}),
            QList<int>({167, 166, 167}));
  // Wider contents keep their sizes.
  view.resize(200, 200);
  QApplication::processEvents();
  header->ResizeAllSectionsToContentsToViewport();
  EXPECT_EQ(QList<int>({header->sectionSize(0), header->sectionSize(1), header->sectionSize(2)}),
            QList<int>({100, 100, 101}));
}

TEST(FoldWidget, FoldsAndUnfoldsItsContent)
{
  auto* content = new QLabel("content");
  int toggles = 0;
  cFoldWidget fold("Group", content, true);
  // The lambda holds a reference to the counter, which is declared before the fold widget and so
  // outlives the connection.
  QObject::connect(&fold, &cFoldWidget::Toggled, [&]() { ++toggles; });
  EXPECT_EQ(fold.objectName(), QStringLiteral("FoldWidget"));
  EXPECT_EQ(fold.GetButton()->objectName(), QStringLiteral("foldHideButton"));
  EXPECT_EQ(fold.GetTitleLabel()->text(), QStringLiteral("Group"));
  // The fold widget is not shown in this test, so isVisible would be false in both states;
  // isHidden tells whether the content itself was hidden.
  EXPECT_TRUE(content->isHidden());
  EXPECT_EQ(fold.GetButton()->arrowType(), Qt::RightArrow);
  fold.GetButton()->click();
  EXPECT_FALSE(content->isHidden());
  EXPECT_EQ(fold.GetButton()->arrowType(), Qt::DownArrow);
  EXPECT_EQ(toggles, 1);
  // Folding by code has to keep the button in step, so that the next click unfolds and does not
  // fold a second time.
  fold.SetFolded(true);
  EXPECT_TRUE(content->isHidden());
  fold.GetButton()->click();
  EXPECT_FALSE(content->isHidden());
  fold.SetTitle("Other");
  EXPECT_EQ(fold.GetTitleLabel()->text(), QStringLiteral("Other"));
  // The content it holds stays; a null content leaves later toggles harmless.
  fold.SetWidget(content);
  // Deferred deletions are delivered explicitly. Had setting the same content again scheduled it
  // for deletion, it would be gone here and not at some later, unrelated point.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(fold.GetWidget(), content);
  fold.Toggle();
  EXPECT_TRUE(content->isHidden());
  // From here on the test no longer touches the old content, since the fold widget may have
  // deleted it. The two toggles that follow run both directions without content.
  fold.SetWidget(nullptr);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  fold.Toggle();
  fold.Toggle();
  EXPECT_EQ(fold.GetWidget(), nullptr);
}

TEST(FoldWidget, ConstructedUnfoldedItsButtonIsChecked)
{
  // The content is handed over in the call and reached again only through GetWidget. The button's
  // checked state means unfolded, matching the down arrow.
  cFoldWidget fold("Title", new QLabel("x"), false);
  EXPECT_FALSE(fold.IsFolded());
  EXPECT_EQ(fold.GetButton()->arrowType(), Qt::DownArrow);
  EXPECT_TRUE(fold.GetButton()->isChecked());
  EXPECT_FALSE(fold.GetWidget()->isHidden());
}

TEST(PanelWidgets, ScrollAreaMarginsFollowTheScrollBar)
{
  cVerticalScrollArea area;
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  auto* tall = new QLabel("tall");
  // At 50 pixels the label fits the area's height of 200 and needs no scroll bar. At 800 it does
  // not, and going back to 50 checks that the margin is taken away again.
  tall->setMinimumSize(150, 50);
  layout->addWidget(tall);
  area.setWidget(content);
  area.UpdateMargins();
  area.resize(300, 200);
  area.show();
  QApplication::processEvents();
  EXPECT_EQ(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(layout->contentsMargins().right(), 0);
  tall->setMinimumSize(150, 800);
  // Two rounds, as the bar appearing and the margin following it may each need events of their
  // own.
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_TRUE(area.verticalScrollBar()->isVisible());
  EXPECT_EQ(layout->contentsMargins().right(), area.verticalScrollBar()->width());
  // With the horizontal bar switched off, content wider than the area could not be reached, so the
  // minimum width has to cover it.
  EXPECT_GE(area.minimumWidth(), content->minimumSizeHint().width());
  tall->setMinimumSize(150, 50);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(layout->contentsMargins().right(), 0);
}

TEST(PanelWidgets, TheBaseRestoresNothingAndTheToolBarIsCompact)
{
  struct cManager : BaseDesignManager {
    void SetDocument(IDesignDocument*) override {}
  } manager;
  // The reader would supply "x" for whatever is asked, so the false result comes from the base
  // class itself and not from missing values.
  EXPECT_FALSE(manager.RestoreState([](const QString&, const QVariant&) { return QVariant(QStringLiteral("x")); }));
  HToolBar bar;
  EXPECT_EQ(bar.iconSize(), QSize(16, 16));
}

TEST(PanelWidgets, TheCheckBoxDelegateFillsSelectedAndHoveredCells)
{
  QStandardItemModel model(1, 1);
  model.setData(model.index(0, 0), Qt::PartiallyChecked, Qt::CheckStateRole);
  cCenterAlignCheckboxDelegate delegate;
  // An invalid colour marks the row whose expected fill is the palette's highlight, looked up in
  // the loop. That row is selected and hovered at once, so it also checks that selection wins over
  // hovering.
  const struct {
    QStyle::State state;
    QColor corner;
  } cases[] = {{QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_Active, QColor()},
               {QStyle::State_MouseOver, QColor("#CDEAF8")},
               {QStyle::State_None, QColor(Qt::white)}};
  for (const auto& c : cases) {
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = c.state;
    option.palette = QApplication::palette();
    delegate.paint(&painter, option, model.index(0, 0));
    // Painting is finished before pixels are read. The pixel at (1, 1) lies well away from the
    // centred box and so shows the cell's fill alone.
    painter.end();
    const QColor expected =
      c.corner.isValid() ? c.corner : option.palette.brush(QPalette::Active, QPalette::Highlight).color();
    EXPECT_EQ(image.pixelColor(1, 1), expected) << int(c.state);
    // The box stands in the middle and differs from the background there.
    EXPECT_NE(image.pixelColor(30, 15), expected) << int(c.state);
  }
}

/*
 * Builds one section of the design manager, a search row with a menu button above a tree, and
 * gives its owner access to the tree and the menus. The Ui class creates the widgets on top of the
 * shared section head, and the constructor then sets the icons, attaches the form and creates the
 * menu. Entries are added to that menu or cleared from it first; UpdateMoreButton must follow,
 * because only it brings the button into line with the menu.
 */
#include "UI/SchDesignManager/schdesignmanagersectionview.h"

#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "controls/iconset.h"
#include "dialogs/widgets/searchwidget.h"
#include "kelvoassert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QToolButton>

namespace Ui {

class SchDesignManagerSectionView : public DesignManagerSectionHead {
public:
  QHBoxLayout* horizontalLayout_3;
  QPushButton* dmsvMoreButton;
  SchDesignManagerTreeView* DataView;

  // The base setup calls come first: filterWidget, widget and horizontalLayout_2 are used below
  // but not created here.
  void setupUi(QWidget* form)
  {
    SetupHead(form, QStringLiteral("SchDesignManagerSectionView"), 218);
    SetupSearchRow(0, QSizePolicy::Expanding, new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    filterWidget->setMinimumWidth(100);
    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setContentsMargins(0, -1, -1, -1);
    dmsvMoreButton = new QPushButton(widget);
    dmsvMoreButton->setObjectName(QStringLiteral("dmsvMoreButton"));
    dmsvMoreButton->setFixedSize(25, 25);
    // The button starts disabled because its menu has no entries yet; UpdateMoreButton enables it.
    dmsvMoreButton->setEnabled(false);
    horizontalLayout_3->addWidget(dmsvMoreButton);
    horizontalLayout_2->addLayout(horizontalLayout_3);
    DataView = new SchDesignManagerTreeView(widget);
    SetupTree(DataView, 50);
    retranslateUi(form);
  }

  void retranslateUi(QWidget* form)
  {
    RetranslateHead(form, "SchDesignManagerSectionView");
    dmsvMoreButton->setText(QString());
  }
};

}  // namespace Ui

SchDesignManagerSectionView::SchDesignManagerSectionView(QWidget* parent)
    : DesignManagerSectionBase(parent), form(new Ui::SchDesignManagerSectionView)
{
  form->setupUi(this);
  form->sectionActions->setIcon(SvgIcons::ColumnMenu);
  form->dmsvMoreButton->setIcon(SvgIcons::MoreMenu);
  AttachForm(form, form->DataView);
  // The button is the menu's parent and deletes it, so the destructor does not have to.
  moreMenu = new QMenu(form->dmsvMoreButton);
}

SchDesignManagerSectionView::~SchDesignManagerSectionView()
{
  // The tree goes with the widgets; it must not look at the proxies on its way.
  form->DataView->setModel(nullptr);
  // This frees the form object that holds the pointers. The tree has to be detached before it, as
  // it is reached through the form.
  delete form;
}

SchDesignManagerTreeView* SchDesignManagerSectionView::GetTreeView() const
{
  return form->DataView;
}

ContextMenuTreeView::Menu* SchDesignManagerSectionView::GetContextMenu() const
{
  return form->DataView->GetMenu();
}

void SchDesignManagerSectionView::NotifyCurrentChanged(QItemSelectionModel* selection)
{
  emit CurrentChanged(selection);
}

// The slot is given in the string form that the SLOT macro makes, so a wrong name shows up only at
// run time. The action is returned so that the caller can adjust it further.
QAction* SchDesignManagerSectionView::AddMoreAction(const QString& text, const QObject* receiver, const char* slot)
{
  return moreMenu->addAction(text, receiver, slot);
}

// addMenu does not take ownership, so the submenu still belongs to whoever created it.
void SchDesignManagerSectionView::AddMoreMenu(QMenu* menu)
{
  moreMenu->addMenu(menu);
}

// Clearing deletes the actions the menu owns, so pointers returned by AddMoreAction must not be
// used afterwards.
void SchDesignManagerSectionView::ClearMoreMenu()
{
  moreMenu->clear();
}

void SchDesignManagerSectionView::UpdateMoreButton()
{
  const bool any = !moreMenu->actions().isEmpty();
  form->dmsvMoreButton->setEnabled(any);
  // An empty menu is taken off the button but not deleted, since setMenu does not own it; it can
  // be attached again once it has entries.
  form->dmsvMoreButton->setMenu(any ? moreMenu : nullptr);
}

void SchDesignManagerSectionView::AddOptionsAction(const QString& text, const QObject* receiver, const char* slot)
{
  OptionsMenu()->addAction(text, receiver, slot);
}

void SchDesignManagerSectionView::AddExpandCollapseActions()
{
  OptionsMenu()->addAction(tr("Expand all"), form->DataView, &QTreeView::expandAll);
  OptionsMenu()->addAction(tr("Collapse all"), form->DataView, &QTreeView::collapseAll);
}

// The arguments do not come in the order of the text: 2 selected, 5 filtered and 12 in total give
// "5 of 12 shown (2 selected)".
QString SchDesignManagerSectionView::CountsMessage(int selected, int totalFiltered, int total) const
{
  return TR("%1 of %2 shown (%3 selected)")
      .arg(totalFiltered)
      .arg(total)
      .arg(selected);
}

void SchDesignManagerSectionView::SetStatusMessage(int Selected, int TotalFiltered, int Total)
{
  SetStatusMessage(CountsMessage(Selected, TotalFiltered, Total));
}

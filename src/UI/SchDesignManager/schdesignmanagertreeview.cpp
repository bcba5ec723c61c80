/*
 * Sets the tree up in its constructor, replacing the header before the sort indicator, which
 * belongs to the header.
 */
#include "UI/SchDesignManager/schdesignmanagertreeview.h"

#include "dialogs/widgets/contextmenuheaderview.h"

SchDesignManagerTreeView::SchDesignManagerTreeView(QWidget* parent) : ContextMenuTreeView(parent)
{
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setHeader(new ContextMenuHeaderView(Qt::Horizontal));
  header()->setSortIndicator(0, Qt::AscendingOrder);
}

#include "UI/SchDesignManager/DocumentDesignManagerView.h"

#include <QMainWindow>

DocumentDesignManagerView::DocumentDesignManagerView(IDesignDocument* document, QMainWindow* window)
  : DocumentPanelView(QStringLiteral("Design Manager"), document, window)
{
}

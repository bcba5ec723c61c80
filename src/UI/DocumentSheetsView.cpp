/*
 * Hosts the sheet miniatures in a dock panel and wires them to the editor window in both
 * directions. The strip is created once, in the constructor, and later document changes only give
 * it another drawing.
 */
#include "UI/DocumentSheetsView.h"

#include "editor/editorwindow.h"
#include "editor/thumbnails.h"
#include "model/o_drawin.h"

#include <QMainWindow>

cDocumentSheetsView::cDocumentSheetsView(IDesignDocument* document, QMainWindow* window)
  : DocumentPanelView(QStringLiteral("Sheets"), document, window)
{
  auto* editor = qobject_cast<cEditorWindow*>(window);
  // In any other kind of window the strip stays null, which is why the other methods test it.
  if (!editor)
    return;
  thumbnails = new cThumbnails(editor->GetDrawWindow());
  setWidget(thumbnails);
  connect(thumbnails, &cThumbnails::Command, editor, &cEditorWindow::slotCommand);
  connect(editor, &cEditorWindow::SheetOrganisation, thumbnails, &cThumbnails::slotSheetOrganisation);
  connect(editor, &cEditorWindow::PaletteTypeChanged, this, &cDocumentSheetsView::slotPaletteTypeChanged);
  thumbnails->SetDrawing(dynamic_cast<oDrawing*>(document), -1);
}

void cDocumentSheetsView::SetDocument(IDesignDocument* document)
{
  DocumentPanelView::SetDocument(document);
  // A document that is not a drawing reaches the strip as null.
  if (thumbnails)
    thumbnails->SetDrawing(dynamic_cast<oDrawing*>(document), -1);
}

void cDocumentSheetsView::slotPaletteTypeChanged()
{
  // A strip without a drawing is not restyled.
  if (thumbnails && thumbnails->GetDrawing())
    thumbnails->Restyle();
}

// The sheets panel of the schematic editor: the strip of sheet miniatures, which
// follows the panel's document and talks to the editor window.
#pragma once

#include "Document/DocumentView.h"

class QMainWindow;
class cThumbnails;

class cDocumentSheetsView : public DocumentPanelView
{
  Q_OBJECT
public:
  // An editor window's canvas gives the strip its palette; the strip's commands go to
  // the window, and the window's sheet changes come back to the strip.
  cDocumentSheetsView(IDesignDocument* document, QMainWindow* window);

  // The strip shows the document's sheets anew.
  void SetDocument(IDesignDocument* document) override;
  cThumbnails* GetThumbnails() const { return thumbnails; }

private slots:
  // The editor's palette changed.
  void slotPaletteTypeChanged();

private:
  cThumbnails* thumbnails = nullptr;
};

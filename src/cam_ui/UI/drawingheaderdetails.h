// The header pane of the drawing group: the prefix its file names use as
// %DRAWINGPREFIX. Binding only stores the group; the window loads the pane after.
#pragma once

#include "cam_ui/UI/detailpaneform.h"

class DrawingHeaderDetails : public CamPrefixHeaderPane {
  Q_OBJECT
public:
  explicit DrawingHeaderDetails(QWidget* parent = nullptr);
};

// The header pane of the drawing group: the prefix of its file names. For now it
// shows the prefix as it stands.
#pragma once

#include "cam_ui/UI/detailpaneform.h"

class DrawingHeaderDetails : public CamGroupHeaderPane {
  Q_OBJECT
public:
  explicit DrawingHeaderDetails(QWidget* parent = nullptr);
};

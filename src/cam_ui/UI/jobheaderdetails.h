// The header pane of the Gerber group: its file prefix, output type, Gerber job file
// and format. For now it shows the prefix as it stands.
#pragma once

#include "cam_ui/UI/detailpaneform.h"

class JobHeaderDetails : public CamGroupHeaderPane {
  Q_OBJECT
public:
  explicit JobHeaderDetails(QWidget* parent = nullptr);
};

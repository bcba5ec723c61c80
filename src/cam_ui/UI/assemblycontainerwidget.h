// The header pane of the assembly group: the prefix of its file names. For now it
// shows the prefix as it stands.
#pragma once

#include "cam_ui/UI/detailpaneform.h"

class AssemblyContainerWidget : public CamGroupHeaderPane {
  Q_OBJECT
public:
  explicit AssemblyContainerWidget(QWidget* parent = nullptr);
};

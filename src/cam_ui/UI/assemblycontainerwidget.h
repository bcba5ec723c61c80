// The header pane of the assembly group: the prefix its file names use as
// %ASSEMBLYPREFIX.
#pragma once

#include "cam_ui/UI/detailpaneform.h"

class AssemblyContainerWidget : public CamPrefixHeaderPane {
  Q_OBJECT
public:
  explicit AssemblyContainerWidget(QWidget* parent = nullptr);
};

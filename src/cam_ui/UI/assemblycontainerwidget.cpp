#include "cam_ui/UI/assemblycontainerwidget.h"

AssemblyContainerWidget::AssemblyContainerWidget(QWidget* parent)
    : CamGroupHeaderPane(parent, "AssemblyContainerWidget", "Assembly Prefix", true)
{
}

/*
 * Supplies the prefix pane's fixed texts and size, loading on binding.
 */
#include "cam_ui/UI/assemblycontainerwidget.h"

AssemblyContainerWidget::AssemblyContainerWidget(QWidget* parent)
    : CamPrefixHeaderPane(parent, "AssemblyContainerWidget", QSize(400, 300), "label", "Assembly Prefix", true)
{
}

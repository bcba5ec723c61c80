#include "cam_ui/UI/drawingheaderdetails.h"

DrawingHeaderDetails::DrawingHeaderDetails(QWidget* parent)
    : CamGroupHeaderPane(parent, "DrawingHeaderDetails", "Drawing prefix", false)
{
}

/*
 * Sets up the shared prefix pane with this form's name, size and label.
 */
#include "cam_ui/UI/drawingheaderdetails.h"

DrawingHeaderDetails::DrawingHeaderDetails(QWidget* parent)
    : CamPrefixHeaderPane(parent, "DrawingHeaderDetails", QSize(510, 300), "lblFilePrefix", "Drawing prefix", false)
{
}

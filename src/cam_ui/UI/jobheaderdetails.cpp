#include "cam_ui/UI/jobheaderdetails.h"

JobHeaderDetails::JobHeaderDetails(QWidget* parent)
    : CamGroupHeaderPane(parent, "JobHeaderDetails", "Gerber prefix:", true)
{
}

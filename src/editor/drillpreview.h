// What a drill output will hold, as a picture (the cImage constructor for boards in
// matrixpainter.h), and the built-in CAM job that fits a board's copper layers.
#pragma once

#include <QString>

#include <vector>

// The job the CAM processor starts from when nothing fits; never chosen by the layers.
extern const char* const EmptyCamJobTemplate;

// The built-in job for exactly these copper layers (ascending, without repeats); an
// empty text when none is made for them.
QString ChooseCamJobTemplate(const std::vector<int>& copperLayers);

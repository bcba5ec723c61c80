#include "UI/BrdDesignManager/boarddesignmanageroptions.h"

// A new board design manager clears both and its restored state sets them again.
bool BoardZoomToSelectionEnabled = false;
bool BoardSelectInDesignEnabled = false;

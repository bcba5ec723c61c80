// The board design manager's "Zoom" and "Select" options, shared by every board design
// manager of the program: whether rows chosen in its lists and in its filter tab are
// zoomed to and selected on the board.
#pragma once

extern bool BoardZoomToSelectionEnabled;
extern bool BoardSelectInDesignEnabled;

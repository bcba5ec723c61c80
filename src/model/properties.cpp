/*
 * Turns a property kind into its CHANGE keyword by using the kind as an index into one table.
 */
#include "model/properties.h"

// The order must follow the enum values 0 to 43: pkPopulate (43) picks the last name, and the
// closing null sits at 44.
const char* const PropertyKeywords[] = {
    "Layer",     "Width",      "Style",     "Cap",       "Diameter", "Drill",    "Shape",
    "Smd",       "Spacing",    "Isolate",   "Pour",      "Rank",     "Thermals", "Orphans",
    "Cream",     "Stop",       "First",     "Size",      "Ratio",    "Font",     "Text",
    "Align",     "Direction",  "Function",  "Length",    "Visible",  "SwapLevel", "AddLevel",
    "Roundness", "Class",      "Package",   "Package3d", "Technology", "Via",    "Display",
    "Columns",   "Rows",       "Border",    "Xref",      "Dtype",    "Dline",    "Dunit",
    "LineDistance", "Populate", nullptr};

const char* GetPropertyKeyword(int kind)
{
  if (kind < 0 || kind > pkLastKeyword)
    return nullptr;
  return PropertyKeywords[kind];
}

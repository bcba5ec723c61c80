// The fixed texts the output panes of the CAM window share: the tool tips of their
// file-name fields and list options, the default advanced options of a Gerber output
// and the polarity words. Made once, on first use, and never changed.
#pragma once

#include <QString>

namespace CamOutputPaneDefaults {

// The file-name tool tips: "Filename" in bold, the request and the placeholders the
// field accepts.
const QString& ExcellonGroupFilenameToolTip();
const QString& ExcellonFilenameToolTip();
const QString& DxfFilenameToolTip();
const QString& GerberFilenameToolTip();
const QString& BomFilenameToolTip();
const QString& PickAndPlaceFilenameToolTip();

// The list options of the BOM and pick-and-place panes.
const QString& BomPartsToolTip();
const QString& BomValuesToolTip();
const QString& BomAttributesToolTip();
const QString& CsvToolTip();
const QString& TabSeparatedToolTip();

// Inserted right after the opening brace of an output's JSON text.
const QString& DefaultAdvancedOptions();

const QString& PolarityKey();
const QString& PositivePolarity();
const QString& NegativePolarity();

}  // namespace CamOutputPaneDefaults

// Sections of device description files ("kelvo.def") that several test suites plot on.
#pragma once

// A photoplotter writing RS-274-X in inches with apertures of its own numbering, from D10.
constexpr char kGerberRs274xDevice[] =
    "[GERBER_RS274X]\n"
    "Type = PhotoPlotter\n"
    "Long = \"Gerber RS-274-X\"\n"
    "Init = \"G01*\\n%%MOIN*%%\\n%%FSLAX24Y24*%%\\n%%LPD*%%\\n\"\n"
    "Reset = \"M02*\\n\"\n"
    "ResX = 10000\n"
    "ResY = 10000\n"
    "Width = 20\n"
    "Height = 20\n"
    "Move = \"X%dY%dD02*\\n\"\n"
    "Draw = \"X%dY%dD01*\\n\"\n"
    "Flash = \"X%dY%dD03*\\n\"\n"
    "Aperture = \"%s*\\n\"\n"
    "AutoAperture = \"D%d\"\n"
    "FirstAperture = 10\n"
    "MaxApertureSize = 2.0\n"
    "Circle = \"%%AD%sC,%.4f*%%\\n\"\n"
    "Octagon = \"%%AD%sP,%.4fX8X22.5*%%\\n\"\n"
    "Rectangle = \"%%AD%sR,%.4fX%.4f*%%\\n\"\n"
    "Oval = \"%%AD%sO,%.4fX%.4f*%%\\n\"\n"
    "Units = Inch\n"
    "\n";

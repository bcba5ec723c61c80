// Libraries found by name in the library folders, and the choice among several of the
// same name.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The library files of the library folders (setting Directories.Lbr) whose name,
// without ".lbr", equals the name (letter case ignored), in folder order.
QStringList FindLibrariesByName(const QString& name);
// The name under which a library location is shown and opened.
QString GetLibraryDisplayName(const QString& location);
// None: false. One: taken. Several: the user picks one in a list titled with the title
// and explained by the text; false when cancelled.
bool ChooseLibrary(const QStringList& locations, QWidget* parent, const QString& title, const QString& text,
                   QString& chosen);

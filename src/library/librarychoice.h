// The choice among several library files of the same name.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// None: false. One: taken. Several: the user picks one in a list titled with the title
// and explained by the text; false when cancelled.
bool ChooseLibrary(const QStringList& locations, QWidget* parent, const QString& title, const QString& text,
                   QString& chosen);

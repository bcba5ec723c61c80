// The maker of the program's embedded pages; for now the built-in about page.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

class cWebAPIEngine {
public:
  // A read-only view of the built-in about page, titled "About KELVO"; owned by the
  // parent.
  QWidget* CreateAboutPage(QWidget* parent) const;
};

// The back end that the environment variable KELVODEVENVIRONMENT selects when it is
// one of the known names exactly; a null text (production) otherwise.
QString GetDevEnvironment();

// The value of the first pair whose pattern (a Perl-compatible expression, searched
// anywhere in the name, case-sensitive) matches the development environment of
// GetDevEnvironment; the default when none matches, when the matching value is empty
// or when the table is empty. A pattern that is not a valid expression matches nothing.
// The variable name takes no part in the choice: callers name the variable that may
// override the address they select.
QString SelectForDevEnvironment(const QString& variableName, const QString& defaultValue,
                                QList<QPair<QString, QString>> table);

// The technology dialog of TECHNOLOGY: every technology of the library as a check list,
// with a line for new names. It changes nothing; the command reads back what is checked.
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>
#include <QStringList>
#include <QValidator>

class QLineEdit;
class cTreeWidget;

// Technology names are printable ASCII; letters are upper-cased as they are typed. A
// blank separates names.
class cTechnologyValidator : public QValidator {
public:
  explicit cTechnologyValidator(QObject* parent = nullptr) : QValidator(parent) {}
  State validate(QString& text, int& position) const override;
};

class cMenuTechnology : public cDialog {
  Q_OBJECT
public:
  cMenuTechnology(QWidget* parent, const QString& title, const QStringList& names,
                  const QStringList& checked);

  // The checked names in the order the list shows them.
  QStringList GetCheckedNames() const;

  cTreeWidget* GetList() const { return list; }
  QLineEdit* GetNewEdit() const { return newEdit; }

public slots:
  // With typed names: checks them (adding those the list lacks) and stays open.
  void Ok() override;

private:
  void CheckName(const QString& name);

  cTreeWidget* list;
  QLineEdit* newEdit;
};

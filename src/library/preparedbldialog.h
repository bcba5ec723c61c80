// The design block dialog in its "Modify Design block" form: the description of an
// existing block, edited in place.
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>

class QPlainTextEdit;
class oDesignblock;

class cPrepareDblDialog : public cDialog
{
  Q_OBJECT
public:
  cPrepareDblDialog(oDesignblock* block, QWidget* parent = nullptr);

  oDesignblock* GetDesignBlock() const { return block; }
  // The file the block is written to.
  QString GetFileName() const;

public slots:
  void Ok() override;

private:
  oDesignblock* block;
  QPlainTextEdit* description = nullptr;
};

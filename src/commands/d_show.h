// SHOW: show objects.
#pragma once

#include "commands/commands.h"
#include "model/o_multip.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class cCmdShow : public cCommand
{
public:
  cCmdShow();
  // The highlight goes with the command.
  ~cCmdShow() override;
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

  // Looks the name up in the edited sheet, board or library object; a new line first
  // drops what the last one showed.
  eCommandState NameParameter(const QString& text);
  const oContainer& GetShown() const { return m_objects; }

private:
  void DisplayResult();
  void ResetShown();

  oAny* m_picked = nullptr;
  oContainer m_objects;
  QStringList m_names;
  // Each name after one blank.
  QString m_found;
  QString m_notFound;
  QString m_status;
  bool m_resultShown = false;
  bool m_zoom = false;
  std::vector<std::unique_ptr<oContainer>> m_groupContainers;
};

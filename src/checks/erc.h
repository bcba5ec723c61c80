// Findings of the electrical rule check and the program's list of them, which keeps
// the user's approvals from one check to the next and in the schematic file.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class oSchematic;

// One finding. It is known by its text form: two findings with the same text form are
// the same finding, which is how an approval outlives a run and the file.
class cErcError
{
public:
  enum eState : int { ERROR_STATE_ACTIVE = 0, ERROR_STATE_PROCESSED = 1, ERROR_STATE_APPROVED = 2 };

  // A finding rebuilt from its text form is approved.
  explicit cErcError(const QString& textForm) : m_textForm(textForm) {}
  virtual ~cErcError() = default;
  cErcError(const cErcError&) = delete;
  cErcError& operator=(const cErcError&) = delete;

  const QString& GetTextForm() const { return m_textForm; }
  int GetState() const { return m_state; }
  void SetState(int state) { m_state = state; }
  bool IsApproved() const { return m_state == ERROR_STATE_APPROVED; }

private:
  QString m_textForm;
  int m_state = ERROR_STATE_APPROVED;
};

// The findings of the schematic shown or checked last; it owns them.
class cErcErrorHandler
{
public:
  static cErcErrorHandler& Instance();

  cErcErrorHandler() = default;
  ~cErcErrorHandler();
  cErcErrorHandler(const cErcErrorHandler&) = delete;
  cErcErrorHandler& operator=(const cErcErrorHandler&) = delete;

  int GetErrorCount(bool notApprovedOnly) const;
  // Null for an index out of range.
  cErcError* GetError(int index) const;
  // Deletes every finding, except the approved ones unless all is set.
  void ClearErrors(bool all);
  // Takes the finding over.
  void AddError(cErcError* error);

  // The text forms of the approved findings, in list order.
  QStringList GetApprovedErrors() const;
  // The list then holds the approved findings of the schematic and nothing else.
  void SetApprovedErrors(const QStringList& texts, const oSchematic* schematic);
  // Every finding whose text form is one of the texts becomes approved, every other
  // one active.
  void ApplyApprovedErrors(const QStringList& texts);
  // Whether the list was last handed the approvals of this schematic: only then are
  // its approvals the schematic's, to be stored with it.
  bool HoldsApprovalsOf(const oSchematic* schematic) const { return schematic && schematic == m_schematic; }
  void ForgetSchematic(const oSchematic* schematic);

private:
  std::vector<cErcError*> m_errors;
  const oSchematic* m_schematic = nullptr;
  bool m_checked = false;
};

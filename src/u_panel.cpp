#include "u_panel.h"

#include "cstools.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace ControlPanelState {
QPointer<cControlPanel>& Panel()
{
  static QPointer<cControlPanel> panel;
  return panel;
}
}  // namespace ControlPanelState

cControlPanel* cControlPanel::Instance()
{
  if (!ControlPanelState::Panel())
    ControlPanelState::Panel() = new cControlPanel;
  return ControlPanelState::Panel();
}

cControlPanel* cControlPanel::Existing()
{
  return ControlPanelState::Panel();
}

namespace ControlPanelState {
// The manual's page about the control panel.
constexpr int helpTopic = 3;
}  // namespace ControlPanelState

cControlPanel::cControlPanel() : cBaseWindow(wkControlPanel, QIcon(), ControlPanelState::helpTopic)
{
  setObjectName(QStringLiteral("ControlPanel"));
  setWindowTitle(GetCaption());
  QMenu* file = AddMenu(TR("&File"));
  file->addAction(TR("E&xit"), this, &cBaseWindow::LeaveProgram, QKeySequence(Qt::ALT | Qt::Key_X));
  projectText = new QLabel;
  projectText->setAlignment(Qt::AlignCenter);
  projectText->setMargin(24);
  setCentralWidget(projectText);
  UpdateProjectText();
  resize(640, 420);
  RestoreLayout();
}

cControlPanel::~cControlPanel()
{
  SaveLayout();
}

QString cControlPanel::GetCaption() const
{
  return TR("Control Panel - KELVO");
}

QString cControlPanel::GetProjectFolder() const
{
  return KelvoRc.GetString(QStringLiteral("Project.Dir"));
}

bool cControlPanel::OpenProject(const QString& folder, bool force)
{
  Q_UNUSED(force);
  const bool isProject = !folder.isEmpty() && QFileInfo::exists(ExpandPathVariables(folder) + QStringLiteral("/kelvo.epf"));
  KelvoRc.Set(QStringLiteral("Project.Dir"), isProject ? folder : QString(QLatin1String("")));
  UpdateProjectText();
  return isProject;
}

void cControlPanel::UpdateProjectText()
{
  const QString folder = GetProjectFolder();
  projectText->setText(folder.isEmpty() ? TR("No project is open.")
                                        : TR("Project: %1").arg(QDir::toNativeSeparators(folder)));
}

QWidget* OpenFileWindow(cControlPanel* panel, const QString& fileName, int options, int a, const QStringList* names,
                        int b, const QString& text, const cFileLocation* location, int c)
{
  Q_UNUSED(panel);
  Q_UNUSED(options);
  Q_UNUSED(a);
  Q_UNUSED(names);
  Q_UNUSED(b);
  Q_UNUSED(text);
  Q_UNUSED(location);
  Q_UNUSED(c);
  // Editor windows arrive with the editors; until then a drawing cannot be shown.
  ShowError(TR("Can't open '%1': there is no editor window for this kind of file yet.")
                .arg(QDir::toNativeSeparators(fileName)));
  return nullptr;
}

bool ConfirmCloseFile(const QString& path)
{
  if (!IsGuiApplication())
    return true;
  auto* window = qobject_cast<cBaseWindow*>(FindWindowForFile(path, false));
  return !window || window->MayUseFile(path);
}

#include "UI/ControlPanel/u_panel_options.h"

#include "directories.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/Options/optionsdatacollection.h"
#include "UI/Options/optionsproxysettings.h"
#include "UI/textwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>

namespace PanelOptions {
QPointer<cFocusedLineEdit>& LastFocusedField()
{
  static QPointer<cFocusedLineEdit> field;
  return field;
}

cOptionsDirectories::tFolderChooser& FolderChooser()
{
  static cOptionsDirectories::tFolderChooser chooser;
  return chooser;
}

struct tDirectoryRow {
  const char* kind;
  const char* label;
  const char* displayName;
  QString (*lookup)(int flags);
};

// In the order of the dialog's rows and of the writes.
const tDirectoryRow Rows[] = {
    {"Lbr", QT_TRANSLATE_NOOP("u_panel_options", "&Libraries"), QT_TRANSLATE_NOOP("u_panel_options", "Libraries"),
     GetLibraryDirectories},
    {"Dbl", QT_TRANSLATE_NOOP("u_panel_options", "Design &Blocks"),
     QT_TRANSLATE_NOOP("u_panel_options", "Design Blocks"), GetDesignBlockDirectories},
    {"Dru", QT_TRANSLATE_NOOP("u_panel_options", "&Design Rules"),
     QT_TRANSLATE_NOOP("u_panel_options", "Design Rules"), GetDesignRulesDirectories},
    {"Ulp", QT_TRANSLATE_NOOP("u_panel_options", "&User Language Programs"),
     QT_TRANSLATE_NOOP("u_panel_options", "User Language Programs"), GetUlpDirectories},
    {"Scr", QT_TRANSLATE_NOOP("u_panel_options", "&Scripts"), QT_TRANSLATE_NOOP("u_panel_options", "Scripts"),
     GetScriptDirectories},
    {"Cam", QT_TRANSLATE_NOOP("u_panel_options", "&CAM Jobs"), QT_TRANSLATE_NOOP("u_panel_options", "CAM Jobs"),
     GetCamDirectories},
    {"Epf", QT_TRANSLATE_NOOP("u_panel_options", "&Projects"), QT_TRANSLATE_NOOP("u_panel_options", "Projects"),
     GetProjectsDirectories},
    {"Sim", QT_TRANSLATE_NOOP("u_panel_options", "Simulator Path"),
     QT_TRANSLATE_NOOP("u_panel_options", "Simulator Path"), GetSimulatorDirectory},
    {"SimModels", QT_TRANSLATE_NOOP("u_panel_options", "SPICE Models"),
     QT_TRANSLATE_NOOP("u_panel_options", "SPICE Models"), GetSimulationModelDirectories},
};

QString Tr(const char* text) { return Translate("u_panel_options", text); }

const tDirectoryRow* FindRow(const QString& kind)
{
  for (const tDirectoryRow& row : Rows)
    if (kind == QLatin1String(row.kind))
      return &row;
  return nullptr;
}

QString HomeFolder() { return ExpandPathVariables(QStringLiteral("$HOME")); }
}  // namespace PanelOptions

// ---------------------------------------------------------------------------
// cFocusedLineEdit

cFocusedLineEdit::cFocusedLineEdit(const QString& displayName, QWidget* parent)
    : QLineEdit(parent), displayName(displayName)
{
}

cFocusedLineEdit::~cFocusedLineEdit()
{
  if (PanelOptions::LastFocusedField() == this)
    PanelOptions::LastFocusedField() = nullptr;
}

QSize cFocusedLineEdit::sizeHint() const
{
  QSize size = QLineEdit::sizeHint();
  const int wanted = std::min(fontMetrics().horizontalAdvance(text()) + 50, 500);
  if (wanted > size.width())
    size.setWidth(wanted);
  return size;
}

cFocusedLineEdit* cFocusedLineEdit::LastFocused() { return PanelOptions::LastFocusedField().data(); }

void cFocusedLineEdit::focusInEvent(QFocusEvent* event)
{
  PanelOptions::LastFocusedField() = this;
  QLineEdit::focusInEvent(event);
}

// ---------------------------------------------------------------------------
// cOptionsDirectories

void cOptionsDirectories::SetFolderChooser(tFolderChooser chooser)
{
  PanelOptions::FolderChooser() = std::move(chooser);
}

cOptionsDirectories::cOptionsDirectories(QWidget* parent) : cDialog(parent, TR("Directories"))
{
  using namespace PanelOptions;
  setObjectName(QStringLiteral("OptionsDirectories"));
  includeExamples = KelvoRc.GetInt(QStringLiteral("Directories.UseSystemDirs"), 1, true) != 0;
  auto* grid = new QGridLayout;
  int line = 0;
  for (const tDirectoryRow& row : PanelOptions::Rows) {
    auto* edit = new cFocusedLineEdit(Tr(row.displayName));
    edit->setObjectName(QLatin1String(row.kind));
    edit->setText(QDir::toNativeSeparators(row.lookup(dsUnexpanded | dsWithoutSystem)));
    grid->addWidget(new cBuddyLabel(Tr(row.label), edit), line, 0);
    grid->addWidget(edit, line, 1);
    fields.append({QLatin1String(row.kind), edit});
    ++line;
  }
  GetContentLayout()->addLayout(grid);
  examplesBox = new cCheckBox(&includeExamples, TR("Include KELVO examples"));
  GetContentLayout()->addWidget(examplesBox);
  connect(AddButton(TR("&Browse..."), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
          &cOptionsDirectories::Browse);
  connect(AddButton(TR("&Set to defaults"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
          &cOptionsDirectories::Default);
  cFocusedLineEdit* libraries = fields.first().edit;
  libraries->setFocus();
  // The focus arrives only once the dialog is shown; Browse works from the start.
  LastFocusedField() = libraries;
}

cFocusedLineEdit* cOptionsDirectories::GetField(const QString& kind) const
{
  for (const tField& field : fields)
    if (field.kind == kind)
      return field.edit;
  return nullptr;
}

void cOptionsDirectories::Browse()
{
  using namespace PanelOptions;
  cFocusedLineEdit* field = cFocusedLineEdit::LastFocused();
  if (!field)
    return;
  const QString start = ExpandPathVariables(GetUserDataRoot());
  const QString caption = TR("Add directory for %1").arg(field->GetDisplayName());
  QString chosen;
  if (FolderChooser())
    chosen = FolderChooser()(this, caption, start);
  else
    chosen = QFileDialog::getExistingDirectory(this, caption, start, QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty())
    return;
  chosen = QDir::fromNativeSeparators(chosen);
  const QString home = HomeFolder();
  if (chosen.startsWith(home) && (chosen.size() == home.size() || chosen.at(home.size()) == QLatin1Char('/')))
    chosen = QStringLiteral("$HOME") + chosen.mid(home.size());
  const QString text = QDir::fromNativeSeparators(field->text());
  if (!text.isEmpty() && IsPathInList(text, chosen, false))
    return;
  const QString native = QDir::toNativeSeparators(chosen);
  if (field->objectName() == QLatin1String("Sim") || text.isEmpty())
    field->setText(native);
  else
    field->setText(field->text() + QLatin1Char(';') + native);
}

void cOptionsDirectories::Default()
{
  for (const tField& field : fields)
    field.edit->setText(QDir::toNativeSeparators(
        PanelOptions::FindRow(field.kind)->lookup(dsIgnoreSetting | dsUnexpanded | dsWithoutSystem)));
}

void cOptionsDirectories::accept()
{
  cDialog::accept();
  if (result() != QDialog::Accepted)
    return;
  for (const tField& field : fields)
    KelvoRc.Set(QStringLiteral("Directories.") + field.kind, QDir::fromNativeSeparators(field.edit->text()));
  // One folder of models: a list or a folder that is not there falls back to the user's own.
  const QString models = GetSimulationModelDirectories(dsWithoutSystem);
  if (models.isEmpty() || !QFileInfo(models).isDir()) {
    const QString fallback = GetUserDataRoot() + QStringLiteral("/spice");
    GetField(QStringLiteral("SimModels"))->setText(QDir::toNativeSeparators(fallback));
    KelvoRc.Set(QStringLiteral("Directories.SimModels"), fallback);
  }
  KelvoRc.Set(QStringLiteral("Directories.UseSystemDirs"), includeExamples ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---------------------------------------------------------------------------
// cBackupDialog

cBackupDialog::cBackupDialog(QWidget* parent, bool* autoSaveProject) : cDialog(parent, TR("Backup / Locking"))
{
  setObjectName(QStringLiteral("BackupDialog"));
  backupLevel = KelvoRc.GetInt(QStringLiteral("Option.MaxBackupLevel"), 9, true);
  interval = KelvoRc.GetInt(QStringLiteral("Option.AutoBackupInterval"), 5, true);
  openingInterval = interval;
  locking = KelvoRc.GetInt(QStringLiteral("Option.FileLocking"), 0, true) != 0;
  auto* grid = new QGridLayout;
  levelBox = new cSpinBox(&backupLevel, 0, 9, 1);
  intervalBox = new cSpinBox(&interval, 0, 60, 1);
  intervalBox->setSpecialValueText(QStringLiteral("off"));
  grid->addWidget(new cBuddyLabel(TR("&Maximum backup level"), levelBox), 0, 0);
  grid->addWidget(levelBox, 0, 1);
  grid->addWidget(new cBuddyLabel(TR("Auto &save interval (minutes)"), intervalBox), 1, 0);
  grid->addWidget(intervalBox, 1, 1);
  GetContentLayout()->addLayout(grid);
  projectBox = new cCheckBox(autoSaveProject, TR("&Automatically save project file"));
  lockingBox = new cCheckBox(&locking, TR("&Enable file locking"));
  GetContentLayout()->addWidget(projectBox);
  GetContentLayout()->addWidget(lockingBox);
}

void cBackupDialog::accept()
{
  if (!AcceptItems(true))
    return;
  cDialog::accept();
  if (result() != QDialog::Accepted)
    return;
  KelvoRc.Set(QStringLiteral("Option.MaxBackupLevel"), QString::number(backupLevel));
  KelvoRc.Set(QStringLiteral("Option.AutoBackupInterval"), QString::number(interval));
  cControlPanel* panel = cControlPanel::Existing();
  if (interval != openingInterval && panel)
    panel->SetAutoBackupInterval(interval);
  const QString lockingKey = QStringLiteral("Option.FileLocking");
  if (locking != (KelvoRc.GetInt(lockingKey, 0, true) != 0)) {
    KelvoRc.Set(lockingKey, locking ? QStringLiteral("1") : QStringLiteral("0"));
    // Every window but the panel applies it to its files, asking where one cannot be
    // locked.
    if (panel)
      panel->CheckFileLock(true);
  }
}

// ---------------------------------------------------------------------------
// The panel's slots

void cControlPanel::slotOptionsDirectories()
{
  bool accepted = false;
  {
    cOptionsDirectories dialog(this);
    accepted = dialog.Execute(QPoint(-1, -1));
  }
  if (accepted)
    NotifyFileChanged(this, QStringLiteral("*"), QString(), false, false, false);
}

void cControlPanel::slotOptionsBackup()
{
  cBackupDialog dialog(this, &autoSaveProject);
  dialog.Execute(QPoint(-1, -1));
}

void cControlPanel::slotOptionsProxySettings()
{
  cOptionsProxySettings dialog(this);
  dialog.Execute(QPoint(-1, -1));
}

void cControlPanel::slotOptionsDataCollection()
{
  OptionsDataCollection dialog(this);
  dialog.Execute(QPoint(-1, -1));
}

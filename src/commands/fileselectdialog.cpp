/*
 * Fills a list with the files of one folder that have the wanted extension, and remembers the path
 * of the current one as the choice. Execute and a change of folder both go through FillList, which
 * reads the descriptions through the subclass and stores text and path in the items;
 * DisplayItemInfo later takes them from there without reading the file again. A subclass must call
 * Build before Execute, as the constructor makes the widgets but does not lay them out.
 */
#include "commands/fileselectdialog.h"

#include "u_ctrl/textbrowser.h"
#include "dialogs/widgets/treewidget.h"
#include "kelvoassert.h"
#include "texttools.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace FileSelectDetail {
constexpr int DescriptionRole = Qt::UserRole + 1;
// The path of the listed file. The shown name is no way back to it: the extension is
// removed in lower case only, and wherever it occurs in the name.
constexpr int PathRole = Qt::UserRole + 2;
// Counts characters before the dots: a line of 100 is shown as 80 plus "...", a line of exactly 80
// unchanged.
constexpr int ShortDescriptionLength = 80;
} // namespace FileSelectDetail

// A text without ";" gives one entry, even when it is empty. With a ";" there are at least two
// parts, so index 1 is valid: "a;b;c" makes "b" current.
QStringList SplitFolderList(const QString& folders, int& current)
{
  if (!folders.contains(QLatin1Char(';'))) {
    current = 0;
    return QStringList{folders};
  }
  current = 1;
  return folders.split(QLatin1Char(';'));
}

cFileSelectDialog::cFileSelectDialog(const QString& title, const QString& extension, const QString& folders)
    : cDialog(nullptr, title), m_extension(extension)
{
  int current = 0;
  m_folderList = SplitFolderList(folders, current);
  m_folders = new QComboBox(this);
  m_folders->addItems(m_folderList);
  m_folders->setCurrentIndex(current);
  m_list = new cTreeWidget(this);
  m_list->setColumnCount(2);
  m_list->setHeaderLabels(QStringList{TR("Name"), TR("Description")});
  m_list->setMinimumWidth(500);
  m_list->setAlternatingRowColors(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setRootIsDecorated(false);
  m_list->setSortingEnabled(true);
  m_list->sortByColumn(0, Qt::AscendingOrder);
  m_list->setColumnWidth(0, 120);
  m_list->header()->setMinimumSectionSize(120);
  m_list->header()->setMaximumSectionSize(300);
  m_view = new cTextBrowser(this);
  m_view->setContextMenuPolicy(Qt::NoContextMenu);
  m_view->setOpenExternalLinks(true);
  m_browse = new QPushButton(TR("Browse..."), this);
  // Connected after the box is filled and its index set. Earlier, those calls would run FillList
  // inside the constructor, where the subclass's ReadDescription cannot be reached yet.
  connect(m_folders, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int index) { FillList(m_folders->itemText(index)); });
  connect(m_list, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item, QTreeWidgetItem*) { DisplayItemInfo(item); });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { Ok(); });
}

void cFileSelectDialog::Build(const QString& folderLabel, bool labelBeside, const QString& searchPlaceholder)
{
  QVBoxLayout* content = GetContentLayout();
  auto* label = new QLabel(folderLabel, this);
  if (labelBeside) {
    auto* row = new QHBoxLayout;
    row->addWidget(label, 1);
    row->addWidget(m_folders, 1);
    content->addLayout(row);
  } else {
    content->addWidget(label);
    content->addWidget(m_folders);
  }
  content->addWidget(m_list);
  m_search = new cTreeWidgetSearch(m_list, 0, searchPlaceholder);
  auto* row = new QHBoxLayout;
  row->setSpacing(5);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(m_browse);
  row->addWidget(m_search);
  content->addLayout(row);
  content->addWidget(m_view);
}

// Filling here rather than in the constructor lets ReadDescription reach the subclass, and a
// dialog run again lists the folder afresh.
bool cFileSelectDialog::Execute(const QPoint& position)
{
  FillList(m_folders->currentText());
  return cDialog::Execute(position);
}

void cFileSelectDialog::FillList(const QString& folder)
{
  m_list->clear();
  m_view->clear();
  // A choice from the previous folder must not survive the change.
  m_chosenFile.clear();
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    // The suffix is lowered but m_extension is not, so the extension must be given in lower case
    // with its dot; "A.SCR" then matches ".scr".
    if (QStringLiteral(".") + file.suffix().toLower() != m_extension)
      continue;
    QString description = ReadDescription(file.filePath());
    // Taken before the text is wrapped in HTML below.
    QString shortText = GetFirstPlainTextLine(description);
    if (shortText.size() > FileSelectDetail::ShortDescriptionLength)
      shortText = shortText.left(FileSelectDetail::ShortDescriptionLength) + QStringLiteral("...");
    // Text without an html tag has each written-out backslash and n, two characters, turned into a
    // line break; real line ends are left alone.
    if (!description.contains(QStringLiteral("<html")))
      description = QStringLiteral("<html>%1</html>").arg(description.replace(QStringLiteral("\\n"), QStringLiteral("<br>")));
    QString name = file.fileName();
    name.remove(m_extension);
    auto* item = new QTreeWidgetItem(QStringList{name, shortText});
    item->setData(0, FileSelectDetail::DescriptionRole, description);
    item->setData(0, FileSelectDetail::PathRole, QDir::cleanPath(file.filePath()));
    m_list->addTopLevelItem(item);
  }
}

void cFileSelectDialog::DisplayItemInfo(QTreeWidgetItem* item)
{
  // No current item: the view and the choice stay as they are, and FillList empties them itself.
  if (!item)
    return;
  m_view->setHtml(item->data(0, FileSelectDetail::DescriptionRole).toString());
  m_chosenFile = item->data(0, FileSelectDetail::PathRole).toString();
}

// Cancelling drops the choice, so GetChosenFile is empty then. It can be empty after accepting
// too, when no item was current. Other result codes are ignored and do not close the dialog.
void cFileSelectDialog::done(int result)
{
  if (result == QDialog::Accepted) {
    QDialog::done(result);
  } else if (result == QDialog::Rejected) {
    m_chosenFile.clear();
    QDialog::done(result);
  }
}

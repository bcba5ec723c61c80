/*
 * Splits the signals of a board or the nets of a schematic into members and non-members of one net
 * class and lets the user move them across. A move is recorded only as an entry in the pending
 * map; the objects keep their stored class, and the lists go by GetEffectiveNetClass, where a
 * pending entry wins. An action therefore changes the class list or the map first, then calls
 * Refresh to fill both member lists anew, then UpdateButtons, since a refilled list loses its
 * selection without a signal.
 */
#include "UI/NetClass/netclassmanager.h"

#include "checks/designrules.h"
#include "dialogs/widgets/searchwidget.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace NetClassManager {

QString FormText(const char* text)
{
  return Translate("NetClass", text, nullptr);
}

}  // namespace NetClassManager

// Empty without a drawing or root object, and for a root that is neither board nor schematic. A
// net drawn on three sheets is listed three times, and each entry is moved on its own.
std::vector<oAny*> GetNetClassCandidates(const oDrawing* drawing)
{
  std::vector<oAny*> candidates;
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (!root)
    return candidates;
  if (oBoard* board = root->ToBoard()) {
    ForEachObject(board->GetSignals(), [&](oAny* object) {
      if (object->ToSignal())
        candidates.push_back(object);
    });
  } else if (oSchematic* schematic = root->ToSchematic()) {
    // Only the schematic's own sheets; a net over several sheets is one object per sheet.
    ForEachObject(schematic->GetSheets(), [&](oAny* object) {
      if (oSheet* sheet = object->ToSheet())
        ForEachObject(sheet->GetNets(), [&](oAny* net) {
          if (net->ToNet())
            candidates.push_back(net);
        });
    });
  }
  return candidates;
}

// The map entry is tested for presence, not for its value, because 0 is a real target: an object
// stored in class 2 with a pending 0 counts as class 0. The const cast only serves the look-up. An
// object that is neither signal nor net counts as class 0 too.
int GetEffectiveNetClass(const oAny* object, const tPendingNetClasses& pending)
{
  const auto found = pending.constFind(const_cast<oAny*>(object));
  if (found != pending.constEnd())
    return found.value();
  if (const oSignal* signal = object->ToSignal())
    return signal->netClass;
  if (const oNet* net = object->ToNet())
    return net->GetNetClass();
  return 0;
}

// ---------------------------------------------------------------------------------
// cNetClassListModel

cNetClassListModel::cNetClassListModel(oDrawing* drawing, tNetClassList& classes, tPendingNetClasses& pending,
                                       QObject* parent)
    : QAbstractListModel(parent), drawing(drawing), classes(classes), pending(pending)
{
}

int cNetClassListModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : classes.size();
}

// The edit role gives the same text, so the in-place editor opens with the present name.
QVariant cNetClassListModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= classes.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
    return QVariant();
  return classes.at(index.row())->GetName();
}

Qt::ItemFlags cNetClassListModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // The first row is the default class, whose name cannot be changed in this list.
  if (index.row() != 0)
    result |= Qt::ItemIsEditable;
  return result;
}

// Takes any text, even an empty or duplicate name; names are checked when the dialog is accepted.
bool cNetClassListModel::setData(const QModelIndex& index, const QVariant& value, int)
{
  if (!index.isValid() || index.row() >= classes.size())
    return false;
  classes[index.row()]->SetName(value.toString());
  emit dataChanged(index, index);
  return true;
}

// Fills gaps first: with 0, 1 and 3 taken it returns 2. It knows no upper limit; the Add button,
// disabled at sixteen classes, keeps the result at 15 or below.
int cNetClassListModel::GetFreeNumber() const
{
  int number = 0;
  while (std::any_of(classes.begin(), classes.end(),
                     [number](const QSharedPointer<cNetClass>& netClass) { return netClass->GetNumber() == number; }))
    ++number;
  return number;
}

// Appends whatever the number is, so list order need not be number order: after 0, 1 and 3 a new
// class 2 lands in row 3. The caller has to pass a number that is not taken.
int cNetClassListModel::AddNetClass(int number)
{
  const int row = classes.size();
  beginInsertRows(QModelIndex(), row, row);
  classes.append(QSharedPointer<cNetClass>::create(number, QStringLiteral("New Class")));
  endInsertRows();
  return row;
}

int cNetClassListModel::RemoveNetClass(int number)
{
  // The members go to class 0 before the class itself goes. GetFreeNumber may hand the number out
  // again, and objects still pointing to it would then turn up in the new class. The effective
  // class is asked, so objects with a pending move into this class are sent to 0 as well.
  for (oAny* object : GetNetClassCandidates(drawing))
    if (GetEffectiveNetClass(object, pending) == number)
      pending.insert(object, 0);
  int row = 0;
  while (row < classes.size() && classes.at(row)->GetNumber() != number)
    ++row;
  if (row < classes.size()) {
    beginRemoveRows(QModelIndex(), row, row);
    classes.remove(row);
    endRemoveRows();
  }
  // Gives the row to select next. Removing row 1 of four gives 1, where the following class has
  // moved up; removing row 3 of four gives min(3, 2) = 2. A number not found gives the last row,
  // an empty list -1.
  return std::min(row, int(classes.size()) - 1);
}

// ---------------------------------------------------------------------------------
// cMemberListModel

int cMemberListModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(entries.size());
}

QVariant cMemberListModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= int(entries.size()) || role != Qt::DisplayRole)
    return QVariant();
  return entries[size_t(index.row())].name;
}

// Each call resets the model, which makes a proxy on top build its rows afresh and so apply its
// filter to the new entry, although the manager turns dynamic filtering off. Views on it lose
// their selection.
int cMemberListModel::Append(const QString& name, oAny* object)
{
  beginResetModel();
  entries.push_back({name, object});
  endResetModel();
  return int(entries.size()) - 1;
}

void cMemberListModel::Clear()
{
  beginResetModel();
  entries.clear();
  endResetModel();
}

// Expects an index of this model; one taken from a view over a proxy has to pass through
// mapToSource first. An invalid or out-of-range index gives null.
oAny* cMemberListModel::GetObject(const QModelIndex& index) const
{
  if (!index.isValid() || index.row() < 0 || index.row() >= int(entries.size()))
    return nullptr;
  return entries[size_t(index.row())].object;
}

// ---------------------------------------------------------------------------------
// cNetClassForm

void cNetClassForm::SetupUi(QWidget* form)
{
  // Creates the widgets behind the form's pointers, so SetupUi has to run before anything else
  // uses them. The columns from left to right are classes, objects outside the class, move buttons
  // and members.
  form->setObjectName(QStringLiteral("NetClass"));
  form->resize(805, 600);
  verticalLayout = new QVBoxLayout(form);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  int left, top, right, bottom;
  // Only the left margin is changed; the other three are read first and passed back as the layout
  // had them. The nested layouts below use the same pattern.
  verticalLayout->getContentsMargins(&left, &top, &right, &bottom);
  verticalLayout->setContentsMargins(9, top, right, bottom);
  horizontalLayout = new QHBoxLayout;
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(15);
  verticalLayout->addLayout(horizontalLayout);

  classesLayout = new QVBoxLayout;
  classesLayout->setObjectName(QStringLiteral("classesLayout"));
  classesLayout->setSpacing(15);
  classesLayout->getContentsMargins(&left, &top, &right, &bottom);
  classesLayout->setContentsMargins(left, top, 0, bottom);
  label = new QLabel(form);
  label->setObjectName(QStringLiteral("label"));
  classesLayout->addWidget(label);
  netClassListView = new QListView(form);
  netClassListView->setObjectName(QStringLiteral("netClassListView"));
  classesLayout->addWidget(netClassListView);
  classButtonsLayout = new QHBoxLayout;
  classButtonsLayout->setObjectName(QStringLiteral("classButtonsLayout"));
  classButtonsLayout->setSpacing(15);
  classButtonsLayout->getContentsMargins(&left, &top, &right, &bottom);
  classButtonsLayout->setContentsMargins(0, top, 0, bottom);
  addButton = new QPushButton(form);
  addButton->setObjectName(QStringLiteral("addButton"));
  classButtonsLayout->addWidget(addButton);
  removeButton = new QPushButton(form);
  removeButton->setObjectName(QStringLiteral("removeButton"));
  classButtonsLayout->addWidget(removeButton);
  classesLayout->addLayout(classButtonsLayout);
  horizontalLayout->addLayout(classesLayout);

  noMembersLayout = new QVBoxLayout;
  noMembersLayout->setObjectName(QStringLiteral("noMembersLayout"));
  noMembersLayout->setSpacing(15);
  label_2 = new QLabel(form);
  label_2->setObjectName(QStringLiteral("label_2"));
  noMembersLayout->addWidget(label_2);
  noMemberSearch = new SearchWidget(form);
  noMemberSearch->setObjectName(QStringLiteral("noMemberSearch"));
  noMembersLayout->addWidget(noMemberSearch);
  noMemberListView = new QListView(form);
  noMemberListView->setObjectName(QStringLiteral("noMemberListView"));
  noMembersLayout->addWidget(noMemberListView);
  horizontalLayout->addLayout(noMembersLayout);

  moveButtonsLayout = new QVBoxLayout;
  moveButtonsLayout->setObjectName(QStringLiteral("moveButtonsLayout"));
  // Expanding spacers above and below the four buttons keep them in the middle of the column.
  moveButtonsLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  const auto moveButton = [&](const char* name) {
    auto* button = new QPushButton(form);
    button->setObjectName(QString::fromLatin1(name));
    moveButtonsLayout->addWidget(button);
    return button;
  };
  addSelectionButton = moveButton("addSelectionButton");
  addAllButton = moveButton("addAllButton");
  removeSelectionButton = moveButton("removeSelectionButton");
  removeAllButton = moveButton("removeAllButton");
  moveButtonsLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  horizontalLayout->addLayout(moveButtonsLayout);

  membersLayout = new QVBoxLayout;
  membersLayout->setObjectName(QStringLiteral("membersLayout"));
  membersLayout->setSpacing(15);
  label_3 = new QLabel(form);
  label_3->setObjectName(QStringLiteral("label_3"));
  membersLayout->addWidget(label_3);
  memberSearch = new SearchWidget(form);
  memberSearch->setObjectName(QStringLiteral("memberSearch"));
  membersLayout->addWidget(memberSearch);
  memberListView = new QListView(form);
  memberListView->setObjectName(QStringLiteral("memberListView"));
  membersLayout->addWidget(memberListView);
  horizontalLayout->addLayout(membersLayout);

  for (QWidget* widget : std::initializer_list<QWidget*>{netClassListView, noMemberListView, memberListView, addButton,
                                                         removeButton, addSelectionButton, addAllButton,
                                                         removeSelectionButton, removeAllButton})
    widget->setFocusPolicy(Qt::NoFocus);
  noMemberListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  memberListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  RetranslateUi(form);
}

void cNetClassForm::RetranslateUi(QWidget*)
{
  using NetClassManager::FormText;
  label->setText(FormText("Net Classes"));
  addButton->setText(FormText("Add"));
  removeButton->setText(FormText("Remove"));
  label_2->setText(FormText("No Member"));
  addSelectionButton->setText(FormText(">"));
  addAllButton->setText(FormText(">>"));
  removeSelectionButton->setText(FormText("<"));
  removeAllButton->setText(FormText("<<"));
  label_3->setText(FormText("Member"));
}

// ---------------------------------------------------------------------------------
// cNetClassManager

cNetClassManager::cNetClassManager(cDrawWindow* drawWindow, tNetClassList& classes, tPendingNetClasses& pending,
                                   QWidget* parent)
    : QWidget(parent), drawWindow(drawWindow), classes(classes), pending(pending),
      form(std::make_unique<cNetClassForm>())
{
  form->SetupUi(this);
  setWindowTitle(QStringLiteral("Net Classes"));

  memberListModel = new cMemberListModel(this);
  memberProxy = new cMemberListSortFilterProxyModel(this);
  noMemberListModel = new cMemberListModel(this);
  noMemberProxy = new cMemberListSortFilterProxyModel(this);
  for (auto* proxy : {memberProxy, noMemberProxy}) {
    proxy->setDynamicSortFilter(false);
    proxy->setFilterKeyColumn(0);
  }
  memberProxy->setSourceModel(memberListModel);
  form->memberListView->setModel(memberProxy);
  form->memberListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  noMemberProxy->setSourceModel(noMemberListModel);
  form->noMemberListView->setModel(noMemberProxy);
  form->noMemberListView->setSelectionMode(QAbstractItemView::ExtendedSelection);

  netClassListModel = new cNetClassListModel(GetDrawing(), classes, pending, this);
  form->netClassListView->setModel(netClassListModel);
  // Refresh asks for the current class, so a row has to be current before it runs. With no classes
  // the index is invalid and the number falls back to 0.
  SetCurrentClassRow(0);

  Refresh();

  // The class view is followed through clicks only, so code that changes its row with
  // SetCurrentClassRow has to call Refresh and UpdateButtons itself. The selection models used
  // below are the ones setModel created, so these connections must come after it.
  connect(form->netClassListView, &QListView::clicked, this, &cNetClassManager::OnCurrentNetClassChanged);
  connect(form->memberListView, &QListView::clicked, this, &cNetClassManager::OnCurrentMemberChanged);
  connect(form->memberListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &cNetClassManager::OnCurrentMemberChanged);
  connect(form->noMemberListView, &QListView::clicked, this, &cNetClassManager::OnCurrentNoMemberChanged);
  connect(form->noMemberListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &cNetClassManager::OnCurrentNoMemberChanged);
  connect(form->addButton, &QPushButton::clicked, this, &cNetClassManager::AddNetClass);
  connect(form->removeButton, &QPushButton::clicked, this, &cNetClassManager::RemoveNetClass);
  connect(form->addSelectionButton, &QPushButton::clicked, this, &cNetClassManager::AddSelectionToCurrentNetClass);
  connect(form->removeSelectionButton, &QPushButton::clicked, this,
          &cNetClassManager::RemoveSelectionFromCurrentNetClass);
  connect(form->addAllButton, &QPushButton::clicked, this, &cNetClassManager::AddAllToCurrentNetClass);
  connect(form->removeAllButton, &QPushButton::clicked, this, &cNetClassManager::RemoveAllFromCurrentNetClass);
  connect(form->memberSearch, &SearchWidget::FilterChanged, this, &cNetClassManager::MemberFilterChanged);
  connect(form->noMemberSearch, &SearchWidget::FilterChanged, this, &cNetClassManager::NoMemberFilterChanged);

  UpdateButtons();
}

cNetClassManager::~cNetClassManager() = default;

oDrawing* cNetClassManager::GetDrawing() const
{
  return drawWindow ? drawWindow->GetDrawing() : nullptr;
}

// Null when no row is current. The class belongs to the list, so the pointer is not to be kept
// once its entry is removed.
cNetClass* cNetClassManager::GetCurrentNetClass() const
{
  const int row = form->netClassListView->currentIndex().row();
  if (row < 0 || row >= classes.size())
    return nullptr;
  return classes.at(row).data();
}

int cNetClassManager::GetCurrentNumber() const
{
  const cNetClass* current = GetCurrentNetClass();
  return current ? current->GetNumber() : 0;
}

void cNetClassManager::SetCurrentClassRow(int row)
{
  form->netClassListView->setCurrentIndex(netClassListModel->index(row, 0));
}

// Places each candidate in just one of the two lists by comparing its effective class with the
// current number. For class 2 and objects with classes 0, 2, 2 and 5, two go to each side. A root
// that is neither board nor schematic leaves both lists untouched.
void cNetClassManager::Refresh()
{
  const oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (!root || (!root->ToBoard() && !root->ToSchematic()))
    return;
  const int number = GetCurrentNumber();
  const std::vector<oAny*> candidates = GetNetClassCandidates(drawing);
  noMemberListModel->Clear();
  for (oAny* object : candidates)
    if (GetEffectiveNetClass(object, pending) != number)
      noMemberListModel->Append(object->GetName(), object);
  memberListModel->Clear();
  for (oAny* object : candidates)
    if (GetEffectiveNetClass(object, pending) == number)
      memberListModel->Append(object->GetName(), object);
}

void cNetClassManager::UpdateButtons()
{
  const int number = GetCurrentNumber();
  // Counted in the proxies, so rows hidden by a filter do not count.
  const int members = memberProxy->rowCount();
  const int noMembers = noMemberProxy->rowCount();
  form->addButton->setEnabled(classes.size() < 16);
  form->removeButton->setEnabled(number != 0);
  form->addSelectionButton->setEnabled(noMembers > 0 && form->noMemberListView->selectionModel()->hasSelection());
  form->addAllButton->setEnabled(noMembers > 0);
  // Taking members out means moving them to class 0, so for class 0 itself both remove buttons
  // stay disabled.
  form->removeSelectionButton->setEnabled(number != 0 && members > 0 &&
                                          form->memberListView->selectionModel()->hasSelection());
  form->removeAllButton->setEnabled(number != 0 && members > 0);
}

void cNetClassManager::OnCurrentNetClassChanged()
{
  Refresh();
  UpdateButtons();
}

void cNetClassManager::OnCurrentMemberChanged()
{
  UpdateButtons();
}

void cNetClassManager::OnCurrentNoMemberChanged()
{
  UpdateButtons();
}

// The new row is made current before Refresh, so that the member lists show the new class. The
// name editor opens last, on the name the model gave it.
void cNetClassManager::AddNetClass()
{
  const int row = netClassListModel->AddNetClass(netClassListModel->GetFreeNumber());
  SetCurrentClassRow(row);
  Refresh();
  UpdateButtons();
  form->netClassListView->edit(netClassListModel->index(row, 0));
}

void cNetClassManager::RemoveNetClass()
{
  const cNetClass* current = GetCurrentNetClass();
  if (!current)
    return;
  if (current == classes.first().data()) {
    ShowMessage(mkWarning | mbOk, TR("Cannot delete default net class."));
    return;
  }
  // The number is read before the removal; afterwards current may point to a class that no longer
  // exists.
  SetCurrentClassRow(netClassListModel->RemoveNetClass(current->GetNumber()));
  Refresh();
  UpdateButtons();
}

// Selected indexes count filtered rows, so each goes through mapToSource before its object is
// looked up. They hold only until Refresh refills the models, which is why the first row is noted
// and the moves are recorded before it.
void cNetClassManager::MoveSelection(QListView* view, cMemberListSortFilterProxyModel* proxy,
                                     cMemberListModel* model, int number)
{
  const QModelIndexList selected = view->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) {
    UpdateButtons();
    return;
  }
  const int firstRow = selected.first().row();
  // An insert replaces an earlier entry: an object sent to class 2 and then to class 5 ends up
  // with 5 alone.
  for (const QModelIndex& index : selected)
    if (oAny* object = model->GetObject(proxy->mapToSource(index)))
      pending.insert(object, number);
  Refresh();
  // Selects a row near the old place, so that the button can be pressed again. If rows 4 and 5 of
  // six were moved, four remain and min(4, 3) gives row 3. When no row is left the result is -1
  // and nothing is selected.
  const int row = std::min(firstRow, proxy->rowCount() - 1);
  if (row >= 0)
    view->setCurrentIndex(proxy->index(row, 0));
  UpdateButtons();
}

// Walks the proxy, so only rows that pass the search filter move: with three of ten shown, three
// entries are written. Writing to the map does not touch the models, so the row count holds until
// Refresh.
void cNetClassManager::MoveAll(cMemberListSortFilterProxyModel* proxy, cMemberListModel* model, int number)
{
  for (int row = 0; row < proxy->rowCount(); ++row)
    if (oAny* object = model->GetObject(proxy->mapToSource(proxy->index(row, 0))))
      pending.insert(object, number);
  Refresh();
  UpdateButtons();
}

void cNetClassManager::AddSelectionToCurrentNetClass()
{
  MoveSelection(form->noMemberListView, noMemberProxy, noMemberListModel, GetCurrentNumber());
}

void cNetClassManager::RemoveSelectionFromCurrentNetClass()
{
  MoveSelection(form->memberListView, memberProxy, memberListModel, 0);
}

void cNetClassManager::AddAllToCurrentNetClass()
{
  MoveAll(noMemberProxy, noMemberListModel, GetCurrentNumber());
}

void cNetClassManager::RemoveAllFromCurrentNetClass()
{
  MoveAll(memberProxy, memberListModel, 0);
}

// The expression changes which rows are shown, and with that what the button for all members
// moves; pending moves and the model behind the proxy stay as they are.
void cNetClassManager::MemberFilterChanged(const QRegExp& expression)
{
  memberProxy->setFilterRegExp(expression);
}

void cNetClassManager::NoMemberFilterChanged(const QRegExp& expression)
{
  noMemberProxy->setFilterRegExp(expression);
}

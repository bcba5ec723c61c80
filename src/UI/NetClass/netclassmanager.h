// The "Classes" page of the net class dialog: the net classes of the drawing's rules and,
// for the chosen one, the signals (board) or nets (schematic) in it and not in it. The
// page only edits what the dialog hands in, the working list of classes and the table of
// pending class assignments; the dialog applies both or drops them.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QModelIndex>
#include <QRegExp>
#include <QSharedPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <memory>
#include <vector>

class cDrawWindow;
class cNetClass;
class oAny;
class oDrawing;
class QHBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class SearchWidget;

using tNetClassList = QVector<QSharedPointer<cNetClass>>;
// A signal or net and the class number it is to receive.
using tPendingNetClasses = QHash<oAny*, int>;

// The signals of a board in list order, or the nets of every sheet of a schematic, sheet
// by sheet; nothing for any other drawing.
std::vector<oAny*> GetNetClassCandidates(const oDrawing* drawing);
// The pending class of the object, else the one it carries.
int GetEffectiveNetClass(const oAny* object, const tPendingNetClasses& pending);

class cNetClassListModel : public QAbstractListModel {
  Q_OBJECT
public:
  cNetClassListModel(oDrawing* drawing, tNetClassList& classes, tPendingNetClasses& pending,
                     QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // The default class keeps its name.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Names are taken as typed; the dialog checks them when it is accepted.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The smallest number no class of the list has.
  int GetFreeNumber() const;
  // Appends a class "New Class" with that number; its row.
  int AddNetClass(int number);
  // Sends the members of the first class with this number to class 0 and takes the class
  // out; the row to make current then.
  int RemoveNetClass(int number);

private:
  oDrawing* drawing;
  tNetClassList& classes;
  tPendingNetClasses& pending;
};

class cMemberListModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  int Append(const QString& name, oAny* object);
  void Clear();
  // Null for an invalid index or a row beyond the entries.
  oAny* GetObject(const QModelIndex& index) const;

private:
  struct cEntry {
    QString name;
    oAny* object;
  };
  std::vector<cEntry> entries;
};

class cMemberListSortFilterProxyModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
};

// The widgets of the page, built in code.
struct cNetClassForm {
  void SetupUi(QWidget* form);
  void RetranslateUi(QWidget* form);

  QVBoxLayout* verticalLayout = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QVBoxLayout* classesLayout = nullptr;
  QLabel* label = nullptr;
  QListView* netClassListView = nullptr;
  QHBoxLayout* classButtonsLayout = nullptr;
  QPushButton* addButton = nullptr;
  QPushButton* removeButton = nullptr;
  QVBoxLayout* noMembersLayout = nullptr;
  QLabel* label_2 = nullptr;
  SearchWidget* noMemberSearch = nullptr;
  QListView* noMemberListView = nullptr;
  QVBoxLayout* moveButtonsLayout = nullptr;
  QPushButton* addSelectionButton = nullptr;
  QPushButton* addAllButton = nullptr;
  QPushButton* removeSelectionButton = nullptr;
  QPushButton* removeAllButton = nullptr;
  QVBoxLayout* membersLayout = nullptr;
  QLabel* label_3 = nullptr;
  SearchWidget* memberSearch = nullptr;
  QListView* memberListView = nullptr;
};

class cNetClassManager : public QWidget {
  Q_OBJECT
public:
  cNetClassManager(cDrawWindow* drawWindow, tNetClassList& classes, tPendingNetClasses& pending,
                   QWidget* parent = nullptr);
  ~cNetClassManager() override;

  // Null while the list is empty.
  cNetClass* GetCurrentNetClass() const;
  const cNetClassForm& GetForm() const { return *form; }
  cNetClassListModel* GetNetClassListModel() const { return netClassListModel; }
  cMemberListModel* GetNoMemberListModel() const { return noMemberListModel; }
  cMemberListModel* GetMemberListModel() const { return memberListModel; }
  cMemberListSortFilterProxyModel* GetNoMemberProxy() const { return noMemberProxy; }
  cMemberListSortFilterProxyModel* GetMemberProxy() const { return memberProxy; }

  void Refresh();
  void UpdateButtons();

public slots:
  void OnCurrentNetClassChanged();
  void OnCurrentMemberChanged();
  void OnCurrentNoMemberChanged();
  void AddNetClass();
  void RemoveNetClass();
  void AddSelectionToCurrentNetClass();
  void RemoveSelectionFromCurrentNetClass();
  void AddAllToCurrentNetClass();
  void RemoveAllFromCurrentNetClass();
  void MemberFilterChanged(const QRegExp& expression);
  void NoMemberFilterChanged(const QRegExp& expression);

private:
  oDrawing* GetDrawing() const;
  int GetCurrentNumber() const;
  // Gives the selected rows' objects the class and makes the row of the first of them,
  // or the last row left, current.
  void MoveSelection(QListView* view, cMemberListSortFilterProxyModel* proxy, cMemberListModel* model,
                     int number);
  void MoveAll(cMemberListSortFilterProxyModel* proxy, cMemberListModel* model, int number);
  void SetCurrentClassRow(int row);

  cDrawWindow* drawWindow;
  tNetClassList& classes;
  tPendingNetClasses& pending;
  std::unique_ptr<cNetClassForm> form;
  cNetClassListModel* netClassListModel = nullptr;
  cMemberListModel* noMemberListModel = nullptr;
  cMemberListSortFilterProxyModel* noMemberProxy = nullptr;
  cMemberListModel* memberListModel = nullptr;
  cMemberListSortFilterProxyModel* memberProxy = nullptr;
};

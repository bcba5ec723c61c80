// How the board design manager remembers the way the user left it: through the dock's
// accessors into the program's settings store, under the window's dock prefix.
#include "panel_board.h"

#include "dialogs/widgets/searchwidget.h"
#include "kelvorc.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSplitter>
#include <QStackedWidget>
#include <QStringList>
#include <QTreeView>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace BrdViewStateTest {

using PanelBoard::tPanelBoard;

// A board window whose dock saves to and restores from the settings store as the
// window does, the dock's keys emptied before and after.
class tStatePanel : public tPanelBoard
{
public:
  // The base class is built first, so window and dock already exist when the prefix is made from
  // the dock's object name. Building a second panel while another lives empties the keys of both,
  // since they share one prefix.
  tStatePanel() : prefix(window->MakeDockSettingsKey(dock->objectName())) { KelvoRc.RemoveWithPrefix(prefix); }
  // Runs before the base class is torn down and also when a failed ASSERT leaves a test early, so
  // no key reaches the next test.
  ~tStatePanel() { KelvoRc.RemoveWithPrefix(prefix); }

  // The dock's getter hands the store's value; the store keeps a non-empty default.
  DocumentDesignManagerView::cStateGetter Getter() const
  {
    // The lambda captures a copy of the prefix instead of this, so the getter doesn't depend on
    // the panel object staying alive.
    const QString keys = prefix;
    return [keys](const QString& key, const QVariant& defaultValue) {
      // The default travels as text: a default of true becomes "true", and a mere lookup of Zoom
      // leaves "true" in the store.
      return QVariant(KelvoRc.GetString(keys + key, defaultValue.toString()));
    };
  }
  // Goes to the panel directly because the tests need the returned result.
  bool Restore() { return panel->RestoreState(Getter()); }
  void Save()
  {
    const QString keys = prefix;
    dock->SaveState([keys](const QString& key, const QString& value) { KelvoRc.Set(keys + key, value); });
  }
  // Writes the strings as given, so a test can plant values the dock would not save itself. Call
  // it after construction, which empties the keys, and before Restore().
  void Store(const std::map<QString, QString>& values)
  {
    for (const auto& entry : values)
      KelvoRc.Set(prefix + entry.first, entry.second);
  }
  // Asks without a default, so the check doesn't itself put the key into the store.
  bool Stored(const QString& key) const { return KelvoRc.Contains(prefix + key); }
  QString Value(const QString& key) const { return KelvoRc.GetString(prefix + key); }
  // Every key of the dock with its value.
  std::map<QString, QString> Keys() const
  {
    std::map<QString, QString> values;
    // GetList yields names relative to the prefix, which is why the prefix is put in front again
    // for the lookup.
    for (const QString& key : KelvoRc.GetList(prefix))
      values[key] = KelvoRc.GetString(prefix + key);
    return values;
  }

  const QString prefix;
};

TEST(BrdDesignManagerViewState, KeysLieUnderTheBoardDockPrefix)
{
  tStatePanel b;
  // The literal pins the full key path. A renamed dock would look under another prefix and no
  // longer find the state users have already stored.
  EXPECT_EQ(b.prefix, QStringLiteral("Window.Brd.Dock.DesignManagerView."));
  b.Save();
  const std::map<QString, QString> keys = b.Keys();
  for (const char* key : {"SplitterSizes", "Mode", "View", "Zoom", "Select", "ComponentMode.Object.Header",
                          "ComponentMode.Group.Header", "ComponentMode.Detail.HiddenTypes", "NetMode.Group.FilterOptions",
                          "NetMode.Object.Header", "GroupMode.Object.Header", "GroupMode.Detail.FilterOptions"})
    EXPECT_EQ(keys.count(QLatin1String(key)), 1u) << key;
  EXPECT_EQ(keys.at(QStringLiteral("Mode")), QStringLiteral("Browser"));
  EXPECT_EQ(keys.at(QStringLiteral("View")), QStringLiteral("PCBComponents"));
  // A panel that was never restored has both options off. They come on by default only through a
  // restore.
  EXPECT_EQ(keys.at(QStringLiteral("Zoom")), QStringLiteral("FALSE"));
  EXPECT_EQ(keys.at(QStringLiteral("Select")), QStringLiteral("FALSE"));
  // The groups have no class section.
  for (const auto& entry : keys)
    EXPECT_FALSE(entry.first.startsWith(QLatin1String("GroupMode.Group."))) << entry.first.toStdString();
}

TEST(BrdDesignManagerViewState, ARestoreWithoutStoredStateTurnsBothOptionsOnAndStoresThem)
{
  tStatePanel b;
  // Moves the panel off its defaults first, so that Browser and PCBComponents below prove a reset
  // and not just the initial state.
  b.panel->SetView(BrdDesignManager::PCBNets);
  b.panel->FilterAction()->trigger();
  // False because neither mode, view nor sizes are stored. This call already leaves "true" for
  // both options, so the dock's restore that follows reads them as stored values.
  EXPECT_FALSE(b.Restore());
  // As the window restores it: through the dock.
  b.dock->RestoreState(b.Getter());
  EXPECT_EQ(b.panel->GetMode(), BrdDesignManager::Mode::Browser);
  EXPECT_EQ(b.panel->GetView(), BrdDesignManager::PCBComponents);
  EXPECT_EQ(b.form().stackedWidget->currentWidget(), b.form().componentPage);
  EXPECT_TRUE(b.panel->ZoomAction()->isChecked());
  EXPECT_TRUE(b.panel->SelectAction()->isChecked());
  EXPECT_TRUE(BoardZoomToSelectionEnabled);
  EXPECT_TRUE(BoardSelectInDesignEnabled);
  // The store keeps the defaults it was asked with, lower case, and nothing else.
  EXPECT_EQ(b.Value(QStringLiteral("Zoom")), QStringLiteral("true"));
  EXPECT_EQ(b.Value(QStringLiteral("Select")), QStringLiteral("true"));
  // These must stay absent: if a restore wrote its fallbacks for them, the next one would take
  // them for the user's choice and report success.
  for (const char* key : {"Mode", "View", "SplitterSizes"})
    EXPECT_FALSE(b.Stored(QLatin1String(key))) << key;
}

// (stored keys) -> the restored panel and the restore's result.
TEST(BrdDesignManagerViewState, StoredKeysSetTheModeViewAndOptions)
{
  // The result tells whether a usable mode and view, or a sizes entry, was found. Options alone
  // don't count: with only Zoom and Select stored it is false, although Zoom did take effect.
  const struct {
    const char* what;
    // Keys left out take the panel's defaults: the first case stores neither option and expects
    // both on.
    std::map<QString, QString> stored;
    BrdDesignManager::Mode mode;
    BrdDesignManager::View view;
    bool zoom, select, result;
  } cases[] = {
      {"filter over the groups",
       {{"Mode", "Filter"}, {"View", "PCBGroups"}},
       BrdDesignManager::Mode::Filter,
       BrdDesignManager::PCBGroups,
       true,
       true,
       true},
      {"a no is not false",
       {{"Zoom", "FALSE"}, {"Select", "no"}},
       BrdDesignManager::Mode::Browser,
       BrdDesignManager::PCBComponents,
       false,
       true,
       false},
      {"false in any case, 0 and empty",
       {{"Zoom", "fAlSe"}, {"Select", "0"}},
       BrdDesignManager::Mode::Browser,
       BrdDesignManager::PCBComponents,
       false,
       false,
       false},
      {"a view of None is the devices",
       {{"Mode", "Browser"}, {"View", "None"}},
       BrdDesignManager::Mode::Browser,
       BrdDesignManager::PCBComponents,
       true,
       true,
       true},
      {"unknown names count as missing",
       {{"Mode", "Sideways"}, {"View", "PCBWires"}},
       BrdDesignManager::Mode::Browser,
       BrdDesignManager::PCBComponents,
       true,
       true,
       false},
      {"the signals",
       {{"Mode", "Browser"}, {"View", "PCBNets"}, {"Zoom", "TRUE"}, {"Select", "FALSE"}},
       BrdDesignManager::Mode::Browser,
       BrdDesignManager::PCBNets,
       true,
       false,
       true},
      {"undecodable sizes still report success",
       {{"SplitterSizes", "%%not base64%%"}},
       BrdDesignManager::Mode::Browser,
       BrdDesignManager::PCBComponents,
       true,
       true,
       true},
  };
  // Each case gets its own panel, whose construction and destruction empty the keys, so no case
  // sees values stored by the one before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tStatePanel b;
    b.Store(c.stored);
    EXPECT_EQ(b.Restore(), c.result);
    EXPECT_EQ(b.panel->GetMode(), c.mode);
    EXPECT_EQ(b.panel->GetView(), c.view);
    EXPECT_EQ(b.panel->ZoomAction()->isChecked(), c.zoom);
    // The flag outside the panel must follow the action; checking both catches a restore that sets
    // only one of them.
    EXPECT_EQ(BoardZoomToSelectionEnabled, c.zoom);
    EXPECT_EQ(b.panel->SelectAction()->isChecked(), c.select);
    EXPECT_EQ(BoardSelectInDesignEnabled, c.select);
    // Filter mode decides before the view does: the first case restores PCBGroups yet shows
    // filterPage. The last branch stands for the components only, so a case browsing the groups
    // would need a branch of its own.
    QWidget* page = c.mode == BrdDesignManager::Mode::Filter ? static_cast<QWidget*>(b.form().filterPage)
                    : c.view == BrdDesignManager::PCBNets   ? b.form().netPage
                                                            : b.form().componentPage;
    EXPECT_EQ(b.form().stackedWidget->currentWidget(), page);
  }
}

TEST(BrdDesignManagerViewState, AFilterRestoreOverTheGroupsShowsThemOnceBrowsing)
{
  tStatePanel b;
  b.Store({{"Mode", "Filter"}, {"View", "PCBGroups"}});
  ASSERT_TRUE(b.Restore());
  // isHidden() reports the widget's own state, so it works although the dock was never shown;
  // isVisible() would be false here in any mode.
  EXPECT_TRUE(b.form().viewOptionsDrop->isHidden());
  b.panel->BrowserAction()->trigger();
  EXPECT_EQ(b.form().stackedWidget->currentWidget(), b.form().groupsPage);
  EXPECT_EQ(b.form().viewOptionsDrop->currentText(), QStringLiteral("Groups"));
}

TEST(BrdDesignManagerViewState, TheGroupsViewStoresAnEmptyListThatChangesNoSplitter)
{
  tStatePanel b;
  // Splitters have meaningful sizes only once laid out, hence the resize, show and settle before
  // any are read.
  b.dock->resize(300, 900);
  b.dock->show();
  tPanelBoard::Settle();
  b.panel->SetView(BrdDesignManager::PCBGroups);
  b.Save();
  // A count of zero, big-endian, in Base64.
  EXPECT_EQ(QByteArray::fromBase64(b.Value(QStringLiteral("SplitterSizes")).toLatin1()), QByteArray(4, '\0'));
  // Both panels share the store's keys: the fresh one empties them first.
  const std::map<QString, QString> saved = b.Keys();
  tStatePanel fresh;
  fresh.dock->resize(300, 900);
  fresh.dock->show();
  tPanelBoard::Settle();
  fresh.form().splitterComponent->setSizes({100, 200, 300});
  // Read back instead of assumed: QSplitter spreads its real height over the parts, so 100, 200
  // and 300 are proportions rather than the final sizes.
  const QList<int> devices = fresh.form().splitterComponent->sizes();
  const QList<int> groups = fresh.form().splitterGroup->sizes();
  fresh.Store(saved);
  // An empty size list is no failure; the mode and view saved with it still restore.
  EXPECT_TRUE(fresh.Restore());
  EXPECT_EQ(fresh.panel->GetView(), BrdDesignManager::PCBGroups);
  EXPECT_EQ(fresh.form().splitterComponent->sizes(), devices);
  EXPECT_EQ(fresh.form().splitterGroup->sizes(), groups);
}

TEST(BrdDesignManagerViewState, SavingAndRestoringOnAFreshPanelGivesTheSamePanel)
{
  // Declared outside the block because the first panel's destructor empties the store; the second
  // panel gets its state from these copies.
  std::map<QString, QString> saved;
  QList<int> signalSizes;
  std::unordered_set<eObjectType> visible;
  {
    tStatePanel b;
    b.dock->resize(300, 900);
    b.dock->show();
    tPanelBoard::Settle();
    b.ChooseSignals({b.Signal("S1")});
    b.form().splitterNet->setSizes({300, 200, 100});
    signalSizes = b.form().splitterNet->sizes();
    // Turns Zoom on and leaves Select off. Different values expose a mix-up of the two, and Select
    // also differs from the restore default of on.
    b.panel->ZoomAction()->trigger();
    b.form().sectionNet->Search()->SetOptions(SearchWidget::OptionRegExp);
    // A hidden column is part of the header's layout.
    ASSERT_GT(b.form().sectionNet->TreeView()->header()->count(), 1);
    b.form().sectionNet->TreeView()->header()->setSectionHidden(1, true);
    DesignAspectHelper* helper = b.helper(BrdDesignManager::PCBNets);
    visible = b.form().sectionNetItem->VisibleTypes();
    // With two or more types, removing one leaves both a visible and a hidden type, so the stored
    // filter is neither empty nor complete.
    ASSERT_GE(visible.size(), 2u);
    visible.erase(visible.begin());
    // Set through the helper and checked later on the section as well, which covers both
    // directions between them.
    helper->SetVisibleTypes(visible);
    b.Save();
    saved = b.Keys();
  }
  EXPECT_EQ(saved[QStringLiteral("View")], QStringLiteral("PCBNets"));
  EXPECT_EQ(saved[QStringLiteral("Zoom")], QStringLiteral("TRUE"));
  EXPECT_EQ(saved[QStringLiteral("Select")], QStringLiteral("FALSE"));
  EXPECT_FALSE(saved[QStringLiteral("NetMode.Detail.HiddenTypes")].isEmpty());

  tStatePanel fresh;
  fresh.dock->resize(300, 900);
  fresh.dock->show();
  tPanelBoard::Settle();
  fresh.Store(saved);
  EXPECT_TRUE(fresh.Restore());
  EXPECT_TRUE(fresh.form().sectionNet->TreeView()->header()->isSectionHidden(1));
  EXPECT_FALSE(fresh.form().sectionNet->IsColumnSizingPending());
  // Saving at once writes what was restored.
  fresh.Save();
  for (const auto& entry : fresh.Keys())
    EXPECT_EQ(entry.second, saved[entry.first]) << entry.first.toStdString();
  // The loop above visits only the keys the fresh panel wrote; the count catches a key that was
  // lost.
  EXPECT_EQ(fresh.Keys().size(), saved.size());
  // Pending layout work must finish before the splitter sizes are compared.
  tPanelBoard::Settle();
  EXPECT_EQ(fresh.panel->GetMode(), BrdDesignManager::Mode::Browser);
  EXPECT_EQ(fresh.panel->GetView(), BrdDesignManager::PCBNets);
  EXPECT_EQ(fresh.form().stackedWidget->currentWidget(), fresh.form().netPage);
  EXPECT_EQ(fresh.form().splitterNet->sizes(), signalSizes);
  EXPECT_TRUE(fresh.panel->ZoomAction()->isChecked());
  EXPECT_FALSE(fresh.panel->SelectAction()->isChecked());
  EXPECT_EQ(fresh.form().sectionNet->Search()->GetOptions(), SearchWidget::Options(SearchWidget::OptionRegExp));
  EXPECT_EQ(fresh.form().sectionNetItem->VisibleTypes(), visible);
  // The Types menu of the signals' items follows the restored filter.
  EXPECT_EQ(fresh.helper(BrdDesignManager::PCBNets)->VisibleTypes(), visible);
}

}  // namespace BrdViewStateTest

namespace BrdViewStateTest {

// The window's layout restore (which a board editor window runs as it opens) hands its
// dock the stored state, so a board window comes back as the user left the last one.
TEST(BrdDesignManagerViewState, TheWindowsLayoutRestoreGivesTheDockItsStoredState)
{
  const QString prefix = QStringLiteral("Window.Brd.Dock.DesignManagerView.");
  // A plain tPanelBoard is used below, which does not empty the keys, so this test does so itself
  // at both ends.
  KelvoRc.RemoveWithPrefix(prefix);
  KelvoRc.Set(prefix + QStringLiteral("Mode"), QStringLiteral("Browser"));
  KelvoRc.Set(prefix + QStringLiteral("View"), QStringLiteral("PCBNets"));
  KelvoRc.Set(prefix + QStringLiteral("Select"), QStringLiteral("FALSE"));
  {
    // Built after the keys are stored, the order in which a user opens a new window. The block
    // ends its life before the final cleanup.
    tPanelBoard b;
    b.window->RestoreLayout();
    EXPECT_EQ(b.panel->GetView(), BrdDesignManager::PCBNets);
    EXPECT_EQ(b.form().stackedWidget->currentWidget(), b.form().netPage);
    // Off differs from the default of on, so this can only come from the stored value.
    EXPECT_FALSE(b.panel->SelectAction()->isChecked());
    EXPECT_FALSE(BoardSelectInDesignEnabled);
    // A key never stored takes the panel's own default.
    EXPECT_TRUE(b.panel->ZoomAction()->isChecked());
  }
  KelvoRc.RemoveWithPrefix(prefix);
}

}  // namespace BrdViewStateTest

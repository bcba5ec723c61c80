#include "cstools.h"
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(DialogBase, ButtonsFollowTheFlags)
{
  const struct {
    int flags;
    bool modal, ok, cancel;
  } cases[] = {
      {0, true, true, true},
      {cDialog::DialogNoCancel, true, true, false},
      {cDialog::DialogNoOk, true, false, true},
      {cDialog::DialogNoCancel | cDialog::DialogNoOk, true, false, false},
      {cDialog::DialogNoButtons, true, false, false},
      {cDialog::DialogModeless, false, false, false},
  };
  for (const auto& c : cases) {
    cDialog dialog(nullptr, QStringLiteral("Title"), c.flags, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Title"));
    EXPECT_EQ(dialog.isModal(), c.modal) << c.flags;
    EXPECT_EQ(dialog.GetOkButton() != nullptr, c.ok) << c.flags;
    EXPECT_EQ(dialog.GetCancelButton() != nullptr, c.cancel) << c.flags;
    EXPECT_EQ(dialog.GetButtonBox() != nullptr, c.ok || c.cancel) << c.flags;
    EXPECT_NE(dialog.GetContentLayout(), nullptr);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(dialog.objectName().isEmpty());
    if (c.ok) {
      EXPECT_TRUE(dialog.GetOkButton()->isDefault());
    }
  }
  cDialog bare(nullptr, QStringLiteral("Bare"), cDialog::DialogNoButtons, false);
  EXPECT_EQ(bare.GetContentLayout(), nullptr);
  EXPECT_EQ(bare.layout(), nullptr);
}

TEST(DialogBase, AddedButtonsJoinTheButtonBox)
{
  cDialog dialog(nullptr, QStringLiteral("Title"), cDialog::DialogNoButtons, true);
  EXPECT_EQ(dialog.GetButtonBox(), nullptr);
  QPushButton* extra = dialog.AddButton(QStringLiteral("&Extra"), QDialogButtonBox::ActionRole);
  ASSERT_NE(dialog.GetButtonBox(), nullptr);
  EXPECT_EQ(extra->text(), QStringLiteral("&Extra"));
  EXPECT_EQ(dialog.GetButtonBox()->buttonRole(extra), QDialogButtonBox::ActionRole);
  QPushButton* second = dialog.AddButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
  EXPECT_EQ(dialog.GetButtonBox()->buttons().size(), 2);
  EXPECT_EQ(dialog.GetButtonBox()->buttonRole(second), QDialogButtonBox::HelpRole);
}

TEST(DialogBase, ExecuteTellsAcceptedFromCancelled)
{
  const struct {
    const char* how;
    std::function<void(cDialog*)> close;
    bool accepted;
  } cases[] = {
      {"OK button", [](cDialog* d) { d->GetOkButton()->click(); }, true},
      {"Cancel button", [](cDialog* d) { d->GetCancelButton()->click(); }, false},
      {"window closed", [](cDialog* d) { d->close(); }, false},
      {"Ok slot", [](cDialog* d) { d->Ok(); }, true},
  };
  for (const auto& c : cases) {
    cDialog dialog(nullptr, QStringLiteral("Run"), 0, true);
    dialog.GetContentLayout()->addWidget(new QLabel(QStringLiteral("content"), &dialog));
    cModalDriver driver;
    bool sawDialog = false;
    driver.Queue([&](QWidget* modal) {
      sawDialog = modal == &dialog;
      c.close(&dialog);
    });
    EXPECT_EQ(dialog.Execute(), c.accepted) << c.how;
    EXPECT_TRUE(sawDialog) << c.how;
    EXPECT_EQ(driver.TimedOut(), 0);
  }
}

TEST(DialogBase, ExecuteAtAPositionAndWithoutTheBusyCursor)
{
  cDialog dialog(nullptr, QStringLiteral("Placed"), 0, true);
  cModalDriver driver;
  QPoint shownAt;
  bool overrideWhileOpen = true;
  driver.Queue([&](QWidget*) {
    shownAt = dialog.pos();
    overrideWhileOpen = QGuiApplication::overrideCursor() != nullptr;
    dialog.reject();
  });
  {
    cBusyCursor busy(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(dialog.Execute(QPoint(40, 50)));
    // The wait cursor comes back once the dialog is gone.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(shownAt, QPoint(40, 50));
  EXPECT_FALSE(overrideWhileOpen);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

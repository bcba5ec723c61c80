#include "autorouter/armain_run.h"

#include "autorouter/armain.h"
#include "autorouter/d_autodialogs.h"
#include "cstools.h"

#include <QEventLoop>

namespace {

tRunAutoDialogFactory& RunAutoDialogFactory()
{
  static tRunAutoDialogFactory factory;
  return factory;
}

// The program's routing variants dialog behind the run's interface.
class cRunAutoRoutersDialog : public cRunAutoVariants
{
public:
  cRunAutoRoutersDialog(cDrawWindow* window, QList<cAutoMain*>* jobs, bool started, bool autoFinish, bool bgaMode)
    : dialog(window, jobs, started, autoFinish, bgaMode), autoFinish(autoFinish)
  {
  }
  void SetCurrentRow(int row) override { dialog.SetCurrentRow(row); }
  // Queued: the jobs emit on pool threads.
  void ConnectJob(cAutoMain* job) override
  {
    QObject::connect(job, &cAutoMain::started, &dialog, &cRoutersDialog::UpdateList, Qt::QueuedConnection);
    QObject::connect(job, &cAutoMain::finished, &dialog, &cRoutersDialog::UpdateList, Qt::QueuedConnection);
    QObject::connect(job, &cAutoMain::UpdateList, &dialog, &cRoutersDialog::UpdateList, Qt::QueuedConnection);
  }
  bool Execute() override
  {
    if (!IsUnattendedRun() || !autoFinish)
      return dialog.Execute();
    // Nobody sees the dialog, but it closes itself with the best variant once every
    // variant is completed: its timer runs in a loop of its own, without a window.
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return dialog.result() == QDialog::Accepted;
  }
  uint32_t KeepJobFiles() const override { return dialog.keepJobFiles; }
  cAutoMain* CurrentJob() const override { return dialog.currentJob; }

private:
  cRoutersDialog dialog;
  bool autoFinish;
};

} // namespace

tRunAutoDialogFactory SetRunAutoDialogFactory(tRunAutoDialogFactory factory)
{
  tRunAutoDialogFactory previous = RunAutoDialogFactory();
  RunAutoDialogFactory() = std::move(factory);
  return previous;
}

std::unique_ptr<cRunAutoVariants> MakeRunAutoDialog(cDrawWindow* window, QList<cAutoMain*>* jobs, bool started,
                                                    bool autoFinish, bool bgaMode)
{
  if (RunAutoDialogFactory())
    return RunAutoDialogFactory()(window, jobs, started, autoFinish, bgaMode);
  return std::make_unique<cRunAutoRoutersDialog>(window, jobs, started, autoFinish, bgaMode);
}

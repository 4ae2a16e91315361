// The tasks page ("任务", settings group "task").

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QTreeWidget;

namespace wz3 {

// "任务": the tasks accepted and on offer, the two switches of the task
// driver, and "立即执行".
class CDlgTask final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kRunNowButtonId = 1106;

    explicit CDlgTask(const PageServices& services, QWidget* parent = nullptr);

    QTreeWidget* TaskList() const { return list_; }
    QCheckBox* AutoTrunk() const { return autoTrunk_; }
    QCheckBox* AutoBranch() const { return autoBranch_; }
    // "立即执行".
    void RunNow();

  protected:
    void FillPage() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    QTreeWidget* list_;
    QCheckBox* autoTrunk_;
    QCheckBox* autoBranch_;
};

}  // namespace wz3

// The other settings page ("其它", settings group "other"): reconnection and copying settings.

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QComboBox;

namespace wz3 {

// "其它": the reconnection switches of the shown account and the copy of all
// settings from one account to another.
class CDlgOther final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kSourceComboId = 1280;
    static constexpr int kTargetComboId = 1282;
    static constexpr int kCopyButtonId = 1257;

    explicit CDlgOther(const PageServices& services, QWidget* parent = nullptr);

    QCheckBox* ReConnect() const { return reConnect_; }
    QCheckBox* EnforceLogout() const { return enforceLogout_; }
    QComboBox* SourceCombo() const { return source_; }
    QComboBox* TargetCombo() const { return target_; }
    // "确认复制".
    void CopyAccountSettings();

  protected:
    void FillPage() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    QCheckBox* reConnect_;
    QCheckBox* enforceLogout_;
    QComboBox* source_;
    QComboBox* target_;
};

}  // namespace wz3

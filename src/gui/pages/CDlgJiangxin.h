// The general star and beast duel page ("将星/决战凶兽", settings group
// "jiangxin" and "other"."Jzss").

#pragma once

#include "gui/pages/CMyDialog.h"

class QComboBox;

namespace wz3 {

// "将星/决战凶兽": from which hour and on which map the account climbs the
// general star's floors and how, and from which hour it fights the day's
// beast duel.
class CDlgJiangxin final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kAutoId = 1078;
    static constexpr int kHourId = 1049;
    static constexpr int kMapId = 1201;
    static constexpr int kBoxFirstId = 1079;
    static constexpr int kResetId = 1080;
    static constexpr int kBeastId = 1222;
    static constexpr int kBeastHourId = 1048;
    static constexpr const char* kErrorTitle = "设置错误";
    static constexpr const char* kMaps[] = {"天覆阵", "地载阵", "风扬阵", "云垂阵", "龙飞阵"};

    explicit CDlgJiangxin(const PageServices& services, QWidget* parent = nullptr);

    QComboBox* Map() const { return map_; }

  protected:
    void FillPage() override;
    bool AcceptSettings() override;
    void ReadSettings(SettingsForm& form) override;

  private:
    QComboBox* map_;
};

}  // namespace wz3

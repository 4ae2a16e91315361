#include "gui/pages/CDlgTask.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "activities/common/TextFormat.h"
#include "activities/task/TaskKind.h"
#include "activities/task/Tasks.h"
#include "gamedata/GameConfig.h"
#include "gui/common/MessageBoxes.h"
#include "gui/pages/ListConventions.h"
#include "gui/pages/PageControls.h"
#include "protocol/Json.h"
#include "session/CMainWz3.h"
#include "session/PlayerState.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

// The progress of an accepted task: its state and, when its content counts
// something, how far it got ("COUNT" done of "TATOL").
std::string Progress(const Json::Value& task) {
    const Json::Value& state = FindPath(task, {"state", "name"});
    std::string text = TextOf(state) == "COMPLETE" ? "已完成" : "进行中";
    const Json::Value& content = FindPath(task, {"content"});
    if (content.isObject() && content.isMember("TATOL")) {
        text += Format("(%d/%d)", AsInt(content["COUNT"]), AsInt(content["TATOL"]));
    }
    return text;
}

// What the task asks for, as far as the game data tells: the dungeon of a
// dungeon task.
std::string Description(const GameConfig& config, const std::string& taskId) {
    const GameConfig::TaskNameAndType task = config.TaskNameAndEventType(taskId);
    if (task.eventType != "3" && task.eventType != "30") return {};
    const Json::Value row = config.TaskRow(taskId);
    const Json::Value& content = FindPath(row, {"content"});
    if (!content.isObject() || content.empty()) return {};
    const std::string battle = content.getMemberNames().front();
    return "通关副本:" + config.CampaignNameOfBattle(battle);
}

}  // namespace

CDlgTask::CDlgTask(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent),
      list_(new QTreeWidget(this)),
      autoTrunk_(new QCheckBox(QStringLiteral("自动执行主线任务"), this)),
      autoBranch_(new QCheckBox(QStringLiteral("自动执行支线任务"), this)) {
    SetListColumns(list_, "任务名,120;进度,90;类型,50;任务介绍,340");
    auto* runNow = new QPushButton(QStringLiteral("立即执行"), this);
    RegisterControl(kRunNowButtonId, runNow);
    connect(runNow, &QPushButton::clicked, this, [this] { RunNow(); });

    auto* page = new QVBoxLayout(this);
    page->addWidget(list_, 1);
    QHBoxLayout* row = ControlRow({autoTrunk_, autoBranch_, runNow});
    row->addWidget(MakeSaveButton());
    page->addLayout(row);
}

void CDlgTask::FillPage() {
    list_->clear();
    Json::Value tasks;
    WithDocument([&](Json::Value& document) {
        autoTrunk_->setChecked(SettingOn(document, "task", "autoTrunk"));
        autoBranch_->setChecked(SettingOn(document, "task", "autoBranch"));
        tasks = FindPath(document, {"data", "10_7", "content", "currentInfoVo"});
    });
    if (!Account() || !services_.config) return;
    const GameConfig& config = *services_.config;
    auto add = [&](const Json::Value& task, const std::string& progress) {
        const std::string id = IdOf(FindPath(task, {"taskId"}));
        AddListRow(list_,
                   config.TaskName(id) + "-|" + progress + "-|" + TaskKindName(id) + "-|" +
                       Description(config, id) + "-|",
                   task);
    };
    const Json::Value& currents = FindPath(tasks, {"currents"});
    if (currents.isArray()) {
        for (const Json::Value& task : currents) add(task, Progress(task));
    }
    const Json::Value& valids = FindPath(tasks, {"valids"});
    if (valids.isArray()) {
        for (const Json::Value& task : valids) add(task, "可接");
    }
    FitListColumns(list_);
}

void CDlgTask::ReadSettings(SettingsForm& form) {
    form.CheckBox("task", "autoTrunk", autoTrunk_->isChecked());
    form.CheckBox("task", "autoBranch", autoBranch_->isChecked());
}

void CDlgTask::RunNow() {
    Tasks* tasks = FindActivity<Tasks>();
    if (!tasks) return;
    bool ran = false;
    WithDocument([&](Json::Value&) { ran = tasks->RunTasksNow(); });
    if (!ran) services_.messages->Notice("请先登录");
}

}  // namespace wz3

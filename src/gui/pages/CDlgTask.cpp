/*
 * Shows the account's accepted and available tasks with readable names, progress, kind and a
 * description, and holds the two task-driver switches. FillPage copies the task block and the
 * switches out of the account document inside WithDocument, then builds the rows outside it,
 * turning each task id into text through GameConfig; each row keeps its task JSON. ReadSettings
 * writes the switches back under the same "task" keys FillPage read, and RunNow asks the Tasks
 * activity to run at once.
 */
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
#include "session/SettingValue.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsForm.h"

namespace wz3 {

namespace {

// The progress of an accepted task: its state and, when its content counts
// something, how far it got ("COUNT" done of "TATOL").
std::string Progress(const Json::Value& task) {
    // Example: state name "COMPLETE" with content {"COUNT":3,"TATOL":5} gives "已完成(3/5)"; any
    // other state gives "进行中", and without "TATOL" no count is appended.
    const Json::Value& state = FindPath(task, {"state", "name"});
    std::string text = TextOf(state) == "COMPLETE" ? "已完成" : "进行中";
    const Json::Value& content = FindPath(task, {"content"});
    if (content.isObject() && content.isMember("TATOL")) {
        text += Format("(%d/%d)", AsInt(content["COUNT"]), AsInt(content["TATOL"]));
    }
    return text;
}

// The task's name in the game data, or its id when the data has none.
std::string TaskTitle(const GameConfig& config, const std::string& taskId) {
    std::string name = config.TaskName(taskId);
    return name.empty() ? taskId : name;
}

// What the task asks for, as the game data describes it: by its event type,
// and with the dungeon, hero or count its content names.
std::string Description(const GameConfig& config, const std::string& taskId) {
    const Json::Value row = config.TaskRow(taskId);
    // The row must be an object whose "id" matches the asked id; otherwise, and when content is
    // not an object or is empty, the description stays empty.
    if (!row.isObject() || IdOf(MemberOf(row, "id")) != taskId) return {};
    const std::string eventType = TextOf(MemberOf(row, "eventType"));
    const Json::Value& content = MemberOf(row, "content");
    if (!content.isObject() || content.empty()) return {};
    // Member names come sorted, so firstKey is the alphabetically first key of content; the battle
    // case and the last fallback read it as the target.
    const std::string firstKey = content.getMemberNames().front();
    const int32_t target = AsInt(content["TATOL"]);
    // The event types are tested in order, and the generic count applies only when none of them
    // matches; e.g. type "10" with TATOL 3 gives "在酒馆对酒3次".
    if (eventType == "3" || eventType == "30") {
        const std::string campaign = config.CampaignNameOfBattle(firstKey);
        return "通关副本:" + (campaign.empty() ? firstKey : campaign);
    }
    if (eventType == "11" && content.isMember("HERO")) {
        const std::string hero = IdOf(content["HERO"]);
        const std::string name = config.HeroName(hero);
        return "招募武将:" + (name.empty() ? hero : name);
    }
    if (eventType == "10") return Format("在酒馆对酒%d次", target);
    if (eventType == "7") return Format("强化装备%d次", target);
    if (eventType == "1") return "上报进度即可完成";
    if (content.isMember("TATOL")) return Format("完成%d次", target);
    return "目标:" + firstKey;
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
        // The task block is copied out so the rows below are built from the copy, outside the
        // WithDocument call.
        tasks = FindPath(document, {"data", "10_7", "content", "currentInfoVo"});
    });
    // Without an account or game config the switches are still shown but the list stays empty.
    if (!Account() || !services_.config) return;
    const GameConfig& config = *services_.config;
    auto add = [&](const Json::Value& task, const std::string& progress) {
        const std::string id = IdOf(FindPath(task, {"taskId"}));
        // Each row is four "-|"-terminated cells matching the four columns, with the task JSON
        // attached.
        AddListRow(list_,
                   TaskTitle(config, id) + "-|" + progress + "-|" + TaskKindName(id) + "-|" +
                       Description(config, id) + "-|",
                   task);
    };
    // Accepted tasks come first with their progress, then the ones that can be taken, marked "可接".
    const Json::Value& currents = FindPath(tasks, {"currents"});
    if (currents.isArray()) {
        for (const Json::Value& task : currents) add(task, Progress(task));
    }
    const Json::Value& valids = FindPath(tasks, {"valids"});
    if (valids.isArray()) {
        for (const Json::Value& task : valids) add(task, "可接");
    }
    FitListColumns(list_);
    // The tasks are the game's; only their names and descriptions need the data.
    if (const GameDataState data = GameData();
        list_->topLevelItemCount() > 0 && data != GameDataState::Loaded)
        AddReasonRow(list_, GameDataReason(data, QStringLiteral("任务名和任务介绍")));
}

void CDlgTask::ReadSettings(SettingsForm& form) {
    form.CheckBox("task", "autoTrunk", autoTrunk_->isChecked());
    form.CheckBox("task", "autoBranch", autoBranch_->isChecked());
}

void CDlgTask::RunNow() {
    Tasks* tasks = FindActivity<Tasks>();
    if (!tasks) return;
    // ran starts false, so the log-in notice appears unless RunTasksNow is reached and returns
    // true.
    bool ran = false;
    WithDocument([&](Json::Value&) { ran = tasks->RunTasksNow(); });
    if (!ran) services_.messages->Notice("请先登录");
}

}  // namespace wz3

// wz3-screenshots: renders the main window and every feature page to PNG
// files without a display, with the accounts of the data folder (and those
// of --import-login) logged in and their automation running for a while, so
// that the look can be reviewed from the files.
//
//   wz3-screenshots --out DIR [--settle-seconds N] [wz3 options...]   (--help says more)

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "activities/chat/Chat.h"
#include "activities/chat/ChatLog.h"
#include "activities/corps/Corps.h"
#include "activities/ranking/Rankings.h"
#include "cli/CommandLine.h"
#include "gamedata/GameConfig.h"
#include "gui/common/MessageBoxes.h"
#include "gui/pages/CMyDialog.h"
#include "gui/pages/FeaturePages.h"
#include "gui/pages/PageRegistry.h"
#include "gui/window/Cwz3Dlg.h"
#include "gui/window/WindowApp.h"
#include "protocol/Clock.h"
#include "protocol/Json.h"
#include "session/CMainWz3.h"
#include "shell/app/AppController.h"

namespace {

using namespace wz3;

// No one answers a box here: notices are printed and questions answered yes
// (the exit at the end asks one).
class PrintedMessageBoxes final : public MessageBoxes {
  public:
    void Show(std::string_view text, std::string_view title) override {
        std::fprintf(stderr, "wz3-screenshots: box %.*s: %.*s\n", int(title.size()), title.data(),
                     int(text.size()), text.data());
    }
    bool Ask(std::string_view, std::string_view) override { return true; }
};

constexpr int64_t kLoginTimeoutMs = 90000;

struct ShotOptions {
    std::string out;
    int settleSeconds = 45;
    // Pages to render by their number; empty: the window and every page.
    std::vector<int> pages;
    // Settings given to every account before its automation starts, each
    // "group.key=value" with the value as JSON.
    std::vector<std::string> settings;
    std::vector<std::string> rest;  // for wz3
};

// Reads its own options; every other argument is left for wz3's. Gives the
// exit code when the program is to end at once (help, a refused line).
std::optional<int> ParseShotOptions(int argc, char** argv, ShotOptions& shot) {
    CLI::App app(
        "wz3-screenshots: renders the main window and every feature page to PNG files\n"
        "without a display, with the accounts of the data folder and of --import-login\n"
        "logged in and their automation running for a while.",
        "wz3-screenshots");
    app.add_option("--out", shot.out, "folder for the PNG files")->type_name("DIR")->required();
    app.add_option("--settle-seconds", shot.settleSeconds,
                   "how long the automation runs before the pictures (default 45)")
        ->type_name("N");
    app.add_option("--page", shot.pages,
                   "render only this page, by its number (0 to 25); may be given again")
        ->type_name("N");
    app.add_option("--set", shot.settings,
                   "a setting for every account, \"group.key=value\" with the value as JSON\n"
                   "(e.g. YFDG.auto=1); may be given again")
        ->type_name("SETTING");
    app.allow_extras();
    app.footer("Any other option is one of wz3's:\n\n" + AppUsage());
    if (const std::optional<int> code = ParseCommandLine(app, argc, argv)) return code;
    shot.rest = {argv[0]};
    for (const std::string& arg : app.remaining()) shot.rest.push_back(arg);
    return std::nullopt;
}

// The dungeon driver runs the first dungeon of the game, whatever the
// stamina, so that the pictures show runs, rewards and costs.
void RunFirstDungeon(CMainWz3& session, const GameConfig& config) {
    session.WithAccountDocument([&](Json::Value& document) {
        const Json::Value dungeons = config.CampaignList(1);
        if (dungeons.empty()) return;
        Json::Value& battle = document["set"]["battle"];
        battle["auto"] = 1;
        battle["count"] = 0;
        battle["count2"] = 2;
        battle["autoList"] = Json::Value(Json::arrayValue);
        battle["autoList"].append(dungeons[0]["id"]);
    });
}

// The corps duties run at once: the day's donation, and the beast summoned
// and fought, so that the corps page shows its cage live.
void RunCorpsDuties(CMainWz3& session) {
    session.WithAccountDocument([&](Json::Value& document) {
        Json::Value& set = document["set"];
        set["other"]["JX"] = 1;
        set["xsll"]["auto"] = 1;
        set["xsll"]["attime"] = 0;
        set["xsll"]["check2"] = 1;
    });
}

// The account leads a general-slaying room, announced on the world channel,
// and invites every friend online, so that the team page shows a room live.
void LeadTeamRoom(CMainWz3& session) {
    session.WithAccountDocument([&](Json::Value& document) {
        Json::Value& team = document["set"]["jzhzhy"];
        team["create2"] = 1;
        team["gonggao"] = 1;
        team["check_all"] = 1;
    });
}

// Once running, the account says hello on the world channel and summons
// its corps' beast as "立即召唤" does (the summon job waits for the dungeon).
void SayHelloAndSummon(CMainWz3& session) {
    session.WithAccountDocument([&](Json::Value&) {
        if (Chat* chat = session.FindActivity<Chat>())
            chat->SendChat(chat::kWorld, "大家好，挂机中，有事请私聊！");
        if (Corps* corps = session.FindActivity<Corps>()) corps->SummonBeast();
    });
}

// The ranking page shows what its buttons asked: the fight ranking of every
// account, asked once the accounts run.
void AskFightRanking(CMainWz3& session) {
    session.WithAccountDocument([&](Json::Value&) {
        if (Rankings* rankings = session.FindActivity<Rankings>())
            rankings->RequestRanking(RankingList::Fight, 0);
    });
}

// Writes the --set settings into the account's document; a setting that is
// not "group.key=JSON" is reported and left out.
void ApplySettings(CMainWz3& session, const std::vector<std::string>& settings) {
    session.WithAccountDocument([&](Json::Value& document) {
        for (const std::string& setting : settings) {
            const size_t dot = setting.find('.');
            const size_t equals = setting.find('=');
            const Json::Value value =
                equals == std::string::npos ? Json::Value() : ParseJson(setting.substr(equals + 1));
            if (dot == std::string::npos || equals < dot || value.isNull()) {
                std::fprintf(stderr, "wz3-screenshots: ignored setting \"%s\"\n", setting.c_str());
                continue;
            }
            document["set"][setting.substr(0, dot)][setting.substr(dot + 1, equals - dot - 1)] =
                value;
        }
    });
}

bool Save(QWidget& window, const QString& file) {
    QCoreApplication::processEvents();
    const bool saved = window.grab().save(file);
    std::fprintf(stderr, "wz3-screenshots: %s %s\n", saved ? "wrote" : "could not write",
                 file.toUtf8().constData());
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ShotOptions shot;
    if (const std::optional<int> code = ParseShotOptions(argc, argv, shot)) return *code;
    std::vector<const char*> wz3Argv;
    for (const std::string& arg : shot.rest) wz3Argv.push_back(arg.c_str());
    const ParsedAppOptions parsed = ParseAppOptions(int(wz3Argv.size()), wz3Argv.data());
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "wz3-screenshots: %s\n", parsed.error.c_str());
        return 2;
    }
    AppOptions options = parsed.options;
    options.debug = true;  // the debug page is rendered too
    // Every account logs in and starts its automation once logged in, as
    // "全部登录挂机" does.
    options.loginAll = true;
    const std::filesystem::path dataDir = DataDirOf(options);

    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QDir().mkpath(QString::fromStdString(shot.out));

    PrintedMessageBoxes boxes;
    WindowApp app(options, dataDir, int(wz3Argv.size()), wz3Argv.data(), &boxes);
    app.Start();
    Cwz3Dlg& window = app.Window();
    // The game data loads on a worker thread; the dungeon is chosen once it is there.
    bool dungeonChosen = false;
    std::set<const CMainWz3*> configured;
    window.resize(1440, 900);
    window.show();

    Clock& clock = SystemClock::Instance();
    const int64_t started = clock.TickMs();
    int64_t runningSince = 0;
    int code = 0;
    QTimer poll;
    auto shoot = [&] {
        poll.stop();
        const QString dir = QString::fromStdString(shot.out) + "/";
        FeaturePages* pages = window.Pages();
        pages->SelectPage(0);
        if (shot.pages.empty() && !Save(window, dir + "00-window.png")) code = 1;
        for (int i = 0; i < pages->PageCount(); ++i) {
            // The program's number of the page; the debug page comes last.
            const std::vector<PageRegistryRow>& rows = PageRegistry();
            const int number = size_t(i) < rows.size() ? rows[size_t(i)].row : DebugPageRow().row;
            if (!shot.pages.empty() &&
                std::find(shot.pages.begin(), shot.pages.end(), number) == shot.pages.end())
                continue;
            pages->SelectPage(i);
            const QString name = QStringLiteral("%1-%2.png")
                                     .arg(i + 1, 2, 10, QLatin1Char('0'))
                                     .arg(pages->Page(i)->objectName());
            if (!Save(window, dir + name)) code = 1;
        }
        window.ConfirmExit();
    };
    QObject::connect(&poll, &QTimer::timeout, [&] {
        AppController& controller = app.Controller();
        if (!dungeonChosen && controller.Config().Loaded()) {
            for (const auto& session : controller.Accounts()) {
                RunFirstDungeon(*session, controller.Config());
                RunCorpsDuties(*session);
                LeadTeamRoom(*session);
            }
            dungeonChosen = true;
        }
        for (const auto& session : controller.Accounts()) {
            if (configured.insert(session.get()).second) ApplySettings(*session, shot.settings);
        }
        bool running = false;
        for (const auto& session : controller.Accounts())
            running |= session->LoginState() == LoginState::Running;
        const int64_t now = clock.TickMs();
        if (!running) {
            if (now - started > kLoginTimeoutMs) {
                std::fputs("wz3-screenshots: no account runs its automation; rendering as it is\n",
                           stderr);
                code = 1;
                shoot();
            }
            return;
        }
        if (!runningSince) {
            runningSince = now;
            for (const auto& session : controller.Accounts()) SayHelloAndSummon(*session);
            for (const auto& session : controller.Accounts()) AskFightRanking(*session);
            return;
        }
        if (now - runningSince >= int64_t(shot.settleSeconds) * 1000) shoot();
    });
    poll.start(200);
    application.exec();
    return code;
}

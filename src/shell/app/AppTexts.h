#pragma once

#include <string_view>

namespace wz3 {

// Texts of the program's own message boxes, each defined once for the
// application, the window and the pages that show it.

// The caption of every notice ("提示").
inline constexpr std::string_view kNoticeCaption = "提示";
// The question the window asks before the program ends.
inline constexpr std::string_view kExitQuestion = "是否要退出软件？！";
inline constexpr std::string_view kNoAccountsForLoginAll =
    "助手中还没有保存有帐号信息，请按‘登录新帐号’来登录获取新的登录帐号";
// The login buttons refuse while no codec peer is connected.
inline constexpr std::string_view kCodecPeerNotConnected = "解码组件还没有连接，请稍后再试";
// The game data (local.o) did not load; the reason follows after a blank.
inline constexpr std::string_view kGameDataLoadFailed = "加载资源失败！";
// The login buttons refuse while a game resource update waits for its data.
inline constexpr std::string_view kResourceUpdatePendingNotice = "正在更新游戏资源，请稍后再试";
// "登录新帐号" found no page of the game with its login in it.
inline constexpr std::string_view kNoGamePageFound =
    "没有找到已登录的游戏页面。请先在浏览器里打开游戏并登录，再按‘登录新帐号’；"
    "浏览器要以 --remote-debugging-port=9222 启动，本软件才能读取它的页面。";
inline constexpr std::string_view kBridgeListenFailed =
    "载入资源出错！原因：端口被占用或者被防火墙拦截了。";

}  // namespace wz3

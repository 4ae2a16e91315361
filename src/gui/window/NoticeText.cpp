/*
 * Turns the program's own console lines into the notice box's words. Each line is matched against
 * the console patterns of the table, and the matching window pattern is refilled with the same
 * varying parts. Pieces splits a pattern at each "{}", Match checks a line against those pieces
 * and collects the text between them, and Fill interleaves the collected parts with the window
 * pattern's pieces.
 */
#include "gui/window/NoticeText.h"

#include <optional>
#include <vector>

namespace wz3 {

namespace {

// A console line with its parts that vary written "{}", and the notice box's
// line with the same parts in the same order. Where one line begins like
// another, the longer comes first.
struct NoticeWords {
    std::string_view console;
    std::string_view window;
};

// Fill puts the parts back by position: a window line with fewer holes than its console line drops
// the extra parts, and one with more leaves the remaining holes empty.
constexpr NoticeWords kNoticeWords[] = {
    {"bridge listening on 127.0.0.1:{}", "解码组件的连接端口已打开：127.0.0.1:{}"},
    {"the bridge cannot listen on 127.0.0.1 port {} nor {}: the port is taken or not allowed",
     "解码组件的连接端口{}和{}都打不开：端口被占用或被禁止"},
    {"the bridge cannot listen on 127.0.0.1 port {}: the port is taken or not allowed",
     "解码组件的连接端口{}打不开：端口被占用或被禁止"},
    {"accounts loaded: {}", "载入了{}个帐号"},
    {"accounts after the imports: {}", "导入登录信息后共有{}个帐号"},
    {"imported the new account {}", "导入了新帐号：{}"},
    {"updated the login of {}", "更新了帐号的登录信息：{}"},
    {"no login record imported: {}", "没有导入登录信息：{}"},
    {"captured the new account {}", "从游戏页面添加了新帐号：{}"},
    {"captured the login of {}", "从游戏页面更新了帐号的登录信息：{}"},
    {"login capture: no game page found", "没有找到已登录的游戏页面"},
    {"login capture: {}", "读取游戏页面：{}"},
    {"no game page read: {}", "没有读取游戏页面：{}"},
    {"waiting for an outside codec peer", "等待外部的解码组件连接"},
    {"codec peer started", "解码组件已启动"},
    {"codec peer restarted", "解码组件已重新启动"},
    {"codec peer connected", "解码组件已连接"},
    {"codec peer: {}", "解码组件无法启动：{}"},
    {"the codec peer command \"{}\" ended at once with status {} without connecting; no account "
     "can log in until a codec peer connects",
     "解码组件的命令“{}”一启动就结束了（状态{}），没有连接上；解码组件连接之前，帐号都不能登录"},
    {"game data loaded", "游戏数据已载入"},
    {"game data not loaded: {}", "游戏数据没有载入：{}"},
    {"game data: {}", "游戏数据没有更新：{}"},
    {"no game data yet (local.o): it comes with the resource check",
     "还没有游戏数据（local.o）：检查游戏资源时会下载"},
    {"no version page set (--version-page): the program looks for no update",
     "没有设置版本页面地址(--version-page)，不检查软件的更新"},
    {"the update key is not 64 hexadecimal digits: no downloaded program is trusted",
     "更新密钥不是64位十六进制数：下载的程序一律不被信任"},
    {"removed {}, left by a save that was cut short", "删除了上次保存中断时留下的文件：{}"},
    {"account store saved", "帐号信息已保存"},
    {"the account store was not saved at exit (see above); ending with status 1",
     "退出时帐号信息没有保存（原因见上）；程序以状态1结束"},
};

constexpr std::string_view kHole = "{}";

// A pattern with n holes gives n + 1 pieces, some possibly empty: "accounts loaded: {}" gives
// "accounts loaded: " and an empty last piece. A pattern with no hole gives itself alone.
std::vector<std::string_view> Pieces(std::string_view pattern) {
    std::vector<std::string_view> pieces;
    for (size_t hole; (hole = pattern.find(kHole)) != std::string_view::npos;) {
        pieces.push_back(pattern.substr(0, hole));
        pattern.remove_prefix(hole + kHole.size());
    }
    pieces.push_back(pattern);
    return pieces;
}

// The varying parts of `line` when it has the shape of `pattern`.
std::optional<std::vector<std::string_view>> Match(std::string_view pattern,
                                                   std::string_view line) {
    const std::vector<std::string_view> pieces = Pieces(pattern);
    // A pattern with no hole skips the loop below and matches only a line equal to it, through the
    // emptiness check at the end.
    if (!line.starts_with(pieces.front())) return std::nullopt;
    line.remove_prefix(pieces.front().size());
    std::vector<std::string_view> parts;
    for (size_t i = 1; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        // The last piece ends the line; the others end their part where they
        // first appear.
        const size_t at = last ? (line.ends_with(pieces[i]) ? line.size() - pieces[i].size()
                                                            : std::string_view::npos)
                               : line.find(pieces[i]);
        // An empty piece between two holes would be found at once and split nothing, so a pattern
        // with adjacent holes never matches.
        if (at == std::string_view::npos || (!last && pieces[i].empty())) return std::nullopt;
        parts.push_back(line.substr(0, at));
        line.remove_prefix(at + pieces[i].size());
    }
    if (!line.empty()) return std::nullopt;
    return parts;
}

// Appends a part after every piece but the last, so the parts from Match fill the window pattern's
// holes in order: "accounts loaded: 3" becomes "载入了3个帐号".
std::string Fill(std::string_view pattern, const std::vector<std::string_view>& parts) {
    std::string text;
    const std::vector<std::string_view> pieces = Pieces(pattern);
    for (size_t i = 0; i < pieces.size(); ++i) {
        text += pieces[i];
        if (i < parts.size()) text += parts[i];
    }
    return text;
}

}  // namespace

std::string NoticeText(std::string_view programLine) {
    // The first match wins. The one-port bridge pattern would also accept a two-port line, taking
    // "5000 nor 5001" as its one part. That is why the two-port pattern, whose " nor " piece a
    // one-port line lacks, is tried first.
    for (const NoticeWords& words : kNoticeWords) {
        if (const auto parts = Match(words.console, programLine)) return Fill(words.window, *parts);
    }
    // A line that no pattern fits, an empty one included, is returned unchanged.
    return std::string(programLine);
}

}  // namespace wz3

/*
 * Lists the feature pages in tab order, each with its number, caption, class name, dialog id and a
 * factory that builds the page from the shared services. The table is built once, on the first
 * call, and is then returned by reference. The debug page is kept apart so that it is added only
 * when it is asked for.
 */
#include "gui/pages/PageRegistry.h"

#include "gui/pages/CDlgBaoWu.h"
#include "gui/pages/CDlgBattle.h"
#include "gui/pages/CDlgChat.h"
#include "gui/pages/CDlgChuangGuan.h"
#include "gui/pages/CDlgCorpsWar.h"
#include "gui/pages/CDlgDuiJiu.h"
#include "gui/pages/CDlgDwqq.h"
#include "gui/pages/CDlgHchzhb.h"
#include "gui/pages/CDlgHelp.h"
#include "gui/pages/CDlgHorse.h"
#include "gui/pages/CDlgItems.h"
#include "gui/pages/CDlgJiangxin.h"
#include "gui/pages/CDlgJzhzhy.h"
#include "gui/pages/CDlgJzld.h"
#include "gui/pages/CDlgMoshen.h"
#include "gui/pages/CDlgNmrq.h"
#include "gui/pages/CDlgOther.h"
#include "gui/pages/CDlgQiangBin.h"
#include "gui/pages/CDlgQiangHua.h"
#include "gui/pages/CDlgRankingList.h"
#include "gui/pages/CDlgSgws.h"
#include "gui/pages/CDlgTask.h"
#include "gui/pages/CDlgTest.h"
#include "gui/pages/CDlgTotal.h"
#include "gui/pages/CDlgXsll.h"
#include "gui/pages/CDlgYfdg.h"
#include "gui/pages/CDlgZztx.h"

namespace wz3 {

namespace {

// The lambda captures nothing; its only link to the row is the Page type, so the stored create
// makes a Page from whatever services and parent it is given.
template <typename Page>
PageRegistryRow Row(int row, const char* caption, const char* className, int dialogId) {
    return {row, caption, className, dialogId,
            [](const PageServices& services, QWidget* parent) -> std::unique_ptr<CMyDialog> {
                return std::make_unique<Page>(services, parent);
            }};
}

}  // namespace

// Each entry's row number equals its index in the vector, 0 to 25, so a page's index in this list
// and its number agree; any added page has to keep that.
const std::vector<PageRegistryRow>& PageRegistry() {
    // The program numbers its pages 0 to 25 in this order; the pages of the
    // activities not built yet join at their numbers.
    static const std::vector<PageRegistryRow> rows = {
        Row<CDlgHelp>(0, "帮助", "CDlgHelp", 133),
        Row<CDlgChat>(1, "聊天", "CDlgChat", 171),
        Row<CDlgItems>(2, "背包", "CDlgItems", 136),
        Row<CDlgTask>(3, "任务", "CDlgTask", 137),
        Row<CDlgBattle>(4, "副本", "CDlgBattle", 139),
        Row<CDlgQiangHua>(5, "强化", "CDlgQiangHua", 147),
        Row<CDlgDuiJiu>(6, "对酒/布阵", "CDlgDuiJiu", 160),
        Row<CDlgQiangBin>(7, "强兵", "CDlgQiangBin", 164),
        Row<CDlgChuangGuan>(8, "闯关/跨服竞技", "CDlgChuangGuan", 162),
        Row<CDlgJiangxin>(9, "将星/决战凶兽", "CDlgJiangxin", 166),
        Row<CDlgHorse>(10, "坐骑/幸运满屋", "CDlgHorse", 173),
        Row<CDlgJzld>(11, "龙殿", "CDlgJzld", 158),
        Row<CDlgBaoWu>(12, "宝物", "CDlgBaoWu", 178),
        Row<CDlgXsll>(13, "军团", "CDlgXsll", 169),
        Row<CDlgOther>(14, "其它", "CDlgOther", 142),
        Row<CDlgNmrq>(15, "南蛮入侵", "CDlgNmrq", 140),
        Row<CDlgHchzhb>(16, "皇城争霸", "CDlgHchzhb", 141),
        Row<CDlgCorpsWar>(17, "军团城战", "CDlgCorpsWar", 143),
        Row<CDlgDwqq>(18, "东吴抢亲", "CDlgDwqq", 145),
        Row<CDlgJzhzhy>(19, "结义/斩将", "CDlgJzhzhy", 146),
        Row<CDlgSgws>(20, "三国无双", "CDlgSgws", 165),
        Row<CDlgMoshen>(21, "魔神入侵", "CDlgMoshen", 168),
        Row<CDlgYfdg>(22, "一夫当关", "CDlgYfdg", 170),
        Row<CDlgZztx>(23, "征战天下", "CDlgZztx", 172),
        Row<CDlgRankingList>(24, "排行榜", "CDlgRankingList", 175),
        Row<CDlgTotal>(25, "挂机统计", "CDlgTotal", 176),
    };
    return rows;
}

const PageRegistryRow& DebugPageRow() {
    // Number 26 follows the last feature page, and the dialog id is 0.
    static const PageRegistryRow row = Row<CDlgTest>(26, "调试", "CDlgTest", 0);
    return row;
}

}  // namespace wz3

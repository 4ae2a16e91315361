// The ranking page ("排行榜"): the game's public rankings, page by page.

#pragma once

#include <json/value.h>

#include "activities/ranking/Rankings.h"
#include "gui/pages/CMyDialog.h"

class QLabel;
class QSpinBox;
class QTreeWidget;

namespace wz3 {

// "排行榜": a button per ranking asks the shown account's session for the
// list's page; the page is drawn from the stored reply as it arrives, with
// "%d/%d" (the page and the number of pages, ten entries each) and the
// account's own place ("我的排名:%d", or "未上榜").
class CDlgRankingList final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kFirstPageId = 1053;
    static constexpr int kPreviousPageId = 1054;
    static constexpr int kNextPageId = 1245;
    static constexpr int kLastPageId = 1052;
    static constexpr int kPageNumberId = 1095;

    explicit CDlgRankingList(const PageServices& services, QWidget* parent = nullptr);

    // The button of a list, by its place in the button row.
    static int ButtonId(RankingList list);
    QTreeWidget* List() const { return list_; }
    QLabel* PageLine() const { return pages_; }
    QLabel* OwnPlaceLine() const { return ownPlace_; }
    RankingList Shown() const { return shown_; }
    int32_t PageIndex() const { return page_; }

  protected:
    void FillPage() override;
    void RefreshLive() override;

  private:
    void Ask(RankingList list, int32_t page);
    void GoTo(int32_t page);
    // Redraws when the stored reply of the shown list changed.
    void Redraw(bool always);

    QTreeWidget* list_;
    QLabel* pages_;
    QLabel* ownPlace_;
    QSpinBox* pageNumber_;
    RankingList shown_ = RankingList::Level;
    int32_t page_ = 0;
    int32_t pageCount_ = 0;
    Json::Value drawn_;
};

}  // namespace wz3

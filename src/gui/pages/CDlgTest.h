// The debug page ("调试", shown with --debug): typed requests, byte replay,
// message trace, and the list of the game messages that departed from what
// the program reads of them.

#pragma once

#include <cstdint>

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace wz3 {

// The debug page (shown with --debug): sends a request typed or pasted in the
// layout of a send-trace entry, replays captured game bytes from "hex.txt",
// and switches the message trace of all sessions ("保存消息"). Below, the
// protocol drift list of all accounts: each code and shape that had no
// handler, lacked a member its handler reads, or held a member of another
// kind, with how often and when it was first and last seen.
class CDlgTest final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kEditId = 1050;
    static constexpr int kSendButtonId = 1044;
    static constexpr int kReplayButtonId = 1045;
    static constexpr int kAutoClearId = 1076;
    static constexpr int kTraceId = 1177;
    static constexpr const char* kDriftHeading =
        "代码,70;情况,330;次数,60;首次,110;最近,110;首见帐号,120;";

    explicit CDlgTest(const PageServices& services, QWidget* parent = nullptr);

    QPlainTextEdit* Edit() const { return edit_; }
    QCheckBox* AutoClear() const { return autoClear_; }
    QCheckBox* Trace() const { return trace_; }
    QTreeWidget* DriftList() const { return driftList_; }
    // "发送".
    void SendTyped();
    // "测试".
    void ReplayHex();

  protected:
    void FillPage() override;
    void RefreshLive() override;

  private:
    // Refills the drift list when the list has changed since it was filled.
    void FillDriftList();

    QPlainTextEdit* edit_;
    QCheckBox* autoClear_;
    QCheckBox* trace_;
    QTreeWidget* driftList_;
    // The drift list's version the rows show; none yet.
    uint64_t driftShown_ = ~uint64_t(0);
};

}  // namespace wz3

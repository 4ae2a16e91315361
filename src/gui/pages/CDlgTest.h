// The debug page ("调试", shown with --debug): typed requests, byte replay, message trace.

#pragma once

#include "gui/pages/CMyDialog.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace wz3 {

// The debug page (shown with --debug): sends a request typed or pasted in the
// layout of a send-trace entry, replays captured game bytes from "hex.txt",
// and switches the message trace of all sessions ("保存消息").
class CDlgTest final : public CMyDialog {
    Q_OBJECT

  public:
    static constexpr int kEditId = 1050;
    static constexpr int kSendButtonId = 1044;
    static constexpr int kReplayButtonId = 1045;
    static constexpr int kAutoClearId = 1076;
    static constexpr int kTraceId = 1177;

    explicit CDlgTest(const PageServices& services, QWidget* parent = nullptr);

    QPlainTextEdit* Edit() const { return edit_; }
    QCheckBox* AutoClear() const { return autoClear_; }
    QCheckBox* Trace() const { return trace_; }
    // "发送".
    void SendTyped();
    // "测试".
    void ReplayHex();

  private:
    QPlainTextEdit* edit_;
    QCheckBox* autoClear_;
    QCheckBox* trace_;
};

}  // namespace wz3

#pragma once

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <vector>

#include <optional>
#include <string>

#include "session/login/CharacterNamePrompt.h"

class QLineEdit;
class QWidget;

namespace wz3 {

class MessageBoxes;

// "设置玩家昵称": asks a new character's name. "确定" with an empty or blank
// name says "请先输入昵称！" and keeps the dialog open; the name is trimmed.
class NameDialog final : public QDialog {
    Q_OBJECT

  public:
    NameDialog(MessageBoxes& messages, QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return edit_; }
    std::string Name() const;
    // "确定".
    void Confirm();

  private:
    MessageBoxes& messages_;
    QLineEdit* edit_;
};

// The window's answer to a session that asks for a character name (timer 0):
// the dialog shown on the window's thread while the session's pump waits.
class WindowNamePrompt final : public CharacterNamePrompt {
  public:
    WindowNamePrompt(QWidget* window, MessageBoxes& messages)
        : window_(window), messages_(messages) {}
    // The window goes away: an open dialog is cancelled and nobody is asked
    // again. On the window's thread.
    void Close();

    std::optional<std::string> AskCharacterName(uint32_t sessionId,
                                                const std::string& displayName) override;

  private:
    std::optional<std::string> Ask(const std::string& displayName);

    QWidget* window_;
    MessageBoxes& messages_;
    std::atomic<bool> closed_{false};
    // Dialogs open now (two accounts may ask at once).
    std::vector<QPointer<NameDialog>> open_;
};

}  // namespace wz3

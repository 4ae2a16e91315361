#pragma once

#include <string>
#include <string_view>

#include "shell/app/AppTexts.h"

class QWidget;

namespace wz3 {

// The program's message boxes: the window and the pages show every notice
// and ask every question through this, so that a test can read the texts
// instead of closing modal boxes.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // A notice with an OK button.
    virtual void Show(std::string_view text, std::string_view title) = 0;
    // A notice under the program's usual caption "提示".
    void Notice(std::string_view text) { Show(text, kNoticeCaption); }
    // A yes/no question; true for yes.
    virtual bool Ask(std::string_view text, std::string_view title) = 0;
};

// Modal boxes over `parent` (which may be null).
class QtMessageBoxes final : public MessageBoxes {
  public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Show(std::string_view text, std::string_view title) override;
    bool Ask(std::string_view text, std::string_view title) override;

  private:
    QWidget* parent_;
};

}  // namespace wz3

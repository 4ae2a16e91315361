#pragma once

#include "resources/download/DownloadDialog.h"
#include "shell/app/ConsoleLog.h"

namespace wz3 {

// Headless mode's download dialog: one line when a download starts, one per
// progress display (at most one a second), one per retry and one at the end.
class ConsoleDownloadView final : public DownloadView {
  public:
    explicit ConsoleDownloadView(ConsoleLog& console) : console_(console) {}

    void Opened(std::string_view title) override;
    void Progress(std::string_view title, const DownloadTexts& texts) override;
    void Retrying(std::string_view title, std::string_view text) override;
    void Closed(std::string_view title, bool ok) override;

  private:
    ConsoleLog& console_;
};

}  // namespace wz3

#pragma once

#include <QTabBar>

namespace wz3 {

// The account tabs: one per account, "%s(%s)"; a right click asks for the
// selected account to move to the front.
class AccountTabs final : public QTabBar {
    Q_OBJECT

  public:
    static constexpr int kTabHeight = 30;
    explicit AccountTabs(QWidget* parent = nullptr);

  signals:
    void rightClicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize tabSizeHint(int index) const override;
};

}  // namespace wz3

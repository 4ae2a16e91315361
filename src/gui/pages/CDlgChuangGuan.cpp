#include "gui/pages/CDlgChuangGuan.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/pages/ChuangGuanArena.h"

namespace wz3 {

namespace {
// The opponent list follows the contest every 500 ms (every fifth refresh).
constexpr int kListRefreshEvery = 5;
}  // namespace

CDlgChuangGuan::CDlgChuangGuan(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent), arena_(new ChuangGuanArena(this)) {
    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());
    auto* page = new QVBoxLayout(this);
    page->addWidget(arena_, 1);
    page->addLayout(save);
}

void CDlgChuangGuan::FillPage() {
    arena_->ShowSession(Account());
}

void CDlgChuangGuan::RefreshLive() {
    if (++refreshes_ % kListRefreshEvery == 0) arena_->Refresh();
}

void CDlgChuangGuan::ReadSettings(SettingsForm& form) {
    arena_->ReadSettings(form);
}

}  // namespace wz3

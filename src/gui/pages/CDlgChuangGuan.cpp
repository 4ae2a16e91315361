/*
 * Hosts the gates box and the arena box side by side with one save button, handing every fill,
 * refresh and save to both. FillPage shows the document to the gates box, or a null value when
 * WithDocument does not run, and gives the arena the account. RefreshLive redraws the gates board
 * on every refresh but the arena only on every fifth.
 */
#include "gui/pages/CDlgChuangGuan.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/pages/ChuangGuanArena.h"
#include "gui/pages/ChuangGuanGates.h"

namespace wz3 {

namespace {
// The opponent list follows the contest every 500 ms (every fifth refresh).
constexpr int kListRefreshEvery = 5;
}  // namespace

CDlgChuangGuan::CDlgChuangGuan(const PageServices& services, QWidget* parent)
    : CMyDialog(services, parent), gates_(new ChuangGuanGates(this)),
      arena_(new ChuangGuanArena(this)) {
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(gates_, 1);
    boxes->addWidget(arena_, 1);

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(MakeSaveButton());

    auto* page = new QVBoxLayout(this);
    page->addLayout(boxes, 1);
    page->addLayout(save);
}

void CDlgChuangGuan::FillPage() {
    Json::Value none;
    // A false return, with no document, still resets the gates box, passing the null value to both
    // calls.
    if (!WithDocument([&](Json::Value& document) {
            gates_->ShowSession(document);
            gates_->ShowBoard(document, services_.config);
        })) {
        gates_->ShowSession(none);
        gates_->ShowBoard(none, services_.config);
    }
    arena_->ShowSession(Account());
}

void CDlgChuangGuan::RefreshLive() {
    WithDocument([&](Json::Value& document) { gates_->ShowBoard(document, services_.config); });
    if (++refreshes_ % kListRefreshEvery == 0) arena_->Refresh();
}

void CDlgChuangGuan::ReadSettings(SettingsForm& form) {
    gates_->Save(form);
    arena_->ReadSettings(form);
}

}  // namespace wz3

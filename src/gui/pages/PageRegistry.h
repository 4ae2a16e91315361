#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "gui/pages/ShownAccount.h"

class QWidget;

namespace wz3 {

class CMyDialog;

// One feature page in the page tabs: its place among the program's pages
// (the numbering every part of the program uses for them), its caption, its
// class and dialog id, and how to make it.
struct PageRegistryRow {
    int row = 0;
    const char* caption = "";
    const char* className = "";
    int dialogId = 0;
    std::function<std::unique_ptr<CMyDialog>(const PageServices&, QWidget* parent)> create;
};

// The 26 feature pages, in tab order.
const std::vector<PageRegistryRow>& PageRegistry();
// The debug page, appended after the others when the program starts with
// --debug.
const PageRegistryRow& DebugPageRow();

}  // namespace wz3

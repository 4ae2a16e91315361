#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <vector>

namespace wz3 {

// The hide/show hot key Ctrl+F6 for the whole desktop: a key grab on the X
// display, so that it works while the window is hidden. Without an X display
// (Wayland, offscreen) Register fails and the window falls back to a shortcut
// of its own, which works while the program has the keyboard.
class GlobalHotKey final : public QAbstractNativeEventFilter {
  public:
    GlobalHotKey() = default;
    ~GlobalHotKey() override;
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Grabs Ctrl+F6 and calls `pressed` on the window's thread at each press.
    bool Register(std::function<void()> pressed);
    void Unregister();
    bool Registered() const { return keycode_ != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    std::function<void()> pressed_;
    uint8_t keycode_ = 0;
    uint32_t root_ = 0;
    std::vector<uint16_t> grabbedModifiers_;
};

}  // namespace wz3

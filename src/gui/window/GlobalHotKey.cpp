/*
 * Makes Ctrl+F6 a desktop-wide key through XCB and turns its presses into a callback. Register
 * finds the F6 keycode and grabs it on the root window with Ctrl plus each Lock/Num Lock
 * combination. It then installs this object as the application's native event filter, and
 * nativeEventFilter answers the matching presses. Unregister undoes every grab and removes the
 * filter. A nonzero keycode_ marks the registered state, and both the filter and Unregister do
 * nothing while it is zero.
 */
#include "gui/window/GlobalHotKey.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace wz3 {

namespace {

constexpr uint32_t kKeysymF6 = 0xffc3;
// Caps Lock and Num Lock are on or off as they happen to be: each
// combination is grabbed, so that Ctrl+F6 works in all of them.
constexpr uint16_t kLockModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                       XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The modifiers that must match exactly (Ctrl alone, not Ctrl+Alt).
constexpr uint16_t kSignificant =
    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

xcb_connection_t* X11Connection() {
    // Null when there is no QGuiApplication or when Qt does not run on X11, so Register fails
    // there.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Reads the whole keyboard mapping and scans each keycode's keysyms, which sit at code *
// perKeycode + i. Returns the first keycode that holds the keysym, or 0 when none does or the
// reply fails. The reply is malloc'd by XCB and freed here.
uint8_t KeycodeOf(xcb_connection_t* connection, uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - first + 1);
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
    if (!mapping) return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perKeycode = mapping->keysyms_per_keycode;
    uint8_t found = 0;
    for (int code = 0; code < count && !found; ++code) {
        for (int i = 0; i < perKeycode; ++i) {
            if (keysyms[code * perKeycode + i] == keysym) {
                found = uint8_t(first + code);
                break;
            }
        }
    }
    std::free(mapping);
    return found;
}

}  // namespace

GlobalHotKey::~GlobalHotKey() {
    Unregister();
}

bool GlobalHotKey::Register(std::function<void()> pressed) {
    // Registering twice first drops the earlier grabs and callback.
    Unregister();
    xcb_connection_t* connection = X11Connection();
    if (!connection) return false;
    const uint8_t keycode = KeycodeOf(connection, kKeysymF6);
    if (!keycode) return false;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (uint16_t lock : kLockModifiers) {
        const uint16_t modifiers = XCB_MOD_MASK_CONTROL | lock;
        // A checked grab followed by xcb_request_check waits for the server's answer, so a grab
        // that conflicts is seen here rather than later.
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, root_, modifiers, keycode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            // Another program holds the key: ours would never fire.
            std::free(error);
            // keycode_ is set only so that Unregister, which returns at once while it is zero,
            // releases the combinations already grabbed.
            keycode_ = keycode;
            Unregister();
            return false;
        }
        grabbedModifiers_.push_back(modifiers);
    }
    keycode_ = keycode;
    pressed_ = std::move(pressed);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void GlobalHotKey::Unregister() {
    if (!keycode_) return;
    if (xcb_connection_t* connection = X11Connection()) {
        for (uint16_t modifiers : grabbedModifiers_)
            xcb_ungrab_key(connection, keycode_, root_, modifiers);
        xcb_flush(connection);
    }
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    grabbedModifiers_.clear();
    keycode_ = 0;
    pressed_ = {};
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!keycode_ || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The mask clears the top bit, which marks events sent by another client through SendEvent.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Lock and Num Lock bits are ignored. For example, Control|Lock masks to Control and matches,
    // while Control|Shift stays Control|Shift and does not.
    if (key->detail != keycode_ || (key->state & kSignificant) != XCB_MOD_MASK_CONTROL)
        return false;
    if (pressed_) pressed_();
    // Returning true consumes the press so Qt does not deliver it anywhere else.
    return true;
}

}  // namespace wz3

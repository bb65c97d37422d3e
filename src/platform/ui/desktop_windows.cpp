/*
 * Reads and steers other programs' top-level windows over the X connection that Qt already holds.
 * Each public call that needs the server first asks X11Desktop for that connection and root
 * window, and gives an empty result or does nothing when the program isn't on X11. Requests go out
 * through small helpers that wait for the answer and drop any error, so a window that vanishes
 * midway simply reads as having no property. Atoms are interned once per connection and shared by
 * the calls through a static cache.
 */
#include "platform/ui/desktop_windows.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/runtime/text.h"

namespace ui::detail {

namespace {

// Bounds on what is read from other programs' properties, in 32-bit units.
constexpr uint32_t MaxClients = 4096;
// The property length is counted in 4-byte units even for text, so a title is read up to 256 * 4 =
// 1024 bytes.
constexpr uint32_t MaxTitleUnits = 256;

// The connection is borrowed from Qt and must not be disconnected here.
struct Desktop {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

struct Atoms {
    xcb_atom_t clientList, netWmName, utf8String, wmProtocols, wmDeleteWindow, netCloseWindow;
};

// xcb allocates replies with malloc, so they have to be released with free and not delete.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The errors of what we ask about other programs' windows (one may be gone by then) are ours
// to drop: left to the connection they would reach Qt's event queue as faults of its own.
template <typename Reply, typename Cookie>
ReplyPtr<Reply> Answer(Reply* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**), xcb_connection_t* connection,
                       Cookie cookie) {
    // On failure xcb returns a null reply and may fill in error, which is then ours to free;
    // callers see only a null answer.
    xcb_generic_error_t* error = nullptr;
    ReplyPtr<Reply> answer(reply(connection, cookie, &error), &std::free);
    std::free(error);
    return answer;
}

// The 0 (only_if_exists) makes the server create a missing atom, so XCB_ATOM_NONE comes back only
// when the request itself fails.
xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
    const auto reply = Answer(xcb_intern_atom_reply, connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Qt's own connection where the program runs on X11; the root of the display's screen.
std::optional<Desktop> X11Desktop() {
    if (qGuiApp == nullptr) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
    Desktop desktop{x11->connection(), 0};
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // Reads DISPLAY for the screen number: ":0.1" gives screen 1. The host string is allocated
    // only on success, hence the free in that branch alone.
    if (xcb_parse_display(nullptr, &host, &display, &screen) != 0) std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(desktop.connection));
    for (int i = 0; it.rem > 0 && i < screen; ++i) xcb_screen_next(&it);
    // A screen number past the last one runs the iterator out, and its data may not be read then;
    // start again at the first screen.
    if (it.rem == 0) it = xcb_setup_roots_iterator(xcb_get_setup(desktop.connection));
    desktop.root = it.data->root;
    return desktop;
}

// Interning costs a round trip per name, so the six atoms are kept until a different connection is
// passed. The reference points at the static cache, which such a change overwrites.
const Atoms& AtomsOf(xcb_connection_t* connection) {
    static xcb_connection_t* known = nullptr;
    static Atoms atoms{};
    if (known != connection) {
        atoms = {Intern(connection, "_NET_CLIENT_LIST"), Intern(connection, "_NET_WM_NAME"),
                 Intern(connection, "UTF8_STRING"),      Intern(connection, "WM_PROTOCOLS"),
                 Intern(connection, "WM_DELETE_WINDOW"), Intern(connection, "_NET_CLOSE_WINDOW")};
        known = connection;
    }
    return atoms;
}

// Reads from offset 0 and leaves the property in place (the first 0 is the delete flag).
ReplyPtr<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t type, uint32_t units) {
    return Answer(xcb_get_property_reply, connection,
                  xcb_get_property(connection, 0, window, property, type, 0, units));
}

// A property of 32-bit values of the given type; none when the window lacks it.
std::optional<std::vector<uint32_t>> Values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t type, uint32_t limit) {
    auto reply = Property(connection, window, property, type, limit);
    // On a type mismatch the server still replies, with the actual type and no data, so the type
    // must be checked too. A property that exists but is empty gives an empty vector, not nullopt.
    if (!reply || reply->type != type || reply->format != 32) return std::nullopt;
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make 3 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<uint32_t>(values, values + count);
}

// WM_NAME's STRING is Latin-1, which cp1252 shares but for the C1 controls.
std::string Latin1ToCp1252(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0) c = '?';
    }
    return text;
}

// Asks for any type and lets the type that comes back choose the decoding: UTF8_STRING is
// converted from UTF-8, anything else made of 8-bit units is taken as Latin-1.
std::optional<std::string> Title(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    auto reply = Property(connection, window, property, XCB_ATOM_ANY, MaxTitleUnits);
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) return std::nullopt;
    const std::string bytes(static_cast<const char*>(xcb_get_property_value(reply.get())),
                            static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    return reply->type == AtomsOf(connection).utf8String ? rt::Utf8ToCp1252(bytes) : Latin1ToCp1252(bytes);
}

// The checked send followed by xcb_request_check waits for the server's verdict, so an error for a
// window already gone is freed here and doesn't reach Qt's event queue.
void SendClientMessage(xcb_connection_t* connection, xcb_window_t destination, uint32_t mask, xcb_window_t window,
                       xcb_atom_t type, uint32_t first, uint32_t second) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    std::free(xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, destination, mask, reinterpret_cast<const char*>(&event))));
}

}  // namespace

// nullopt means there is no list to go by, while an empty vector means a list with no windows in
// it.
std::optional<std::vector<NativeWindow>> DesktopClientList() {
    const auto desktop = X11Desktop();
    if (!desktop) return std::nullopt;
    return Values(desktop->connection, desktop->root, AtomsOf(desktop->connection).clientList, XCB_ATOM_WINDOW,
                  MaxClients);
}

std::string DesktopWindowTitle(NativeWindow window) {
    const auto desktop = X11Desktop();
    if (!desktop) return "";
    // A _NET_WM_NAME that is present but empty counts as the title; WM_NAME is tried only when the
    // first property can't be read as text.
    if (auto title = Title(desktop->connection, window, AtomsOf(desktop->connection).netWmName)) return *title;
    return Title(desktop->connection, window, XCB_ATOM_WM_NAME).value_or("");
}

// Only asks: nothing here waits for the window to close or tells whether it did.
void AskDesktopWindowToClose(NativeWindow window) {
    const auto desktop = X11Desktop();
    if (!desktop) return;
    xcb_connection_t* connection = desktop->connection;
    const Atoms& atoms = AtomsOf(connection);
    const auto protocols = Values(connection, window, atoms.wmProtocols, XCB_ATOM_ATOM, 64);
    if (protocols && std::find(protocols->begin(), protocols->end(), atoms.wmDeleteWindow) != protocols->end()) {
        // With no event mask the server delivers the message to the client that created the
        // window, which is how WM_PROTOCOLS messages are meant to arrive.
        SendClientMessage(connection, window, XCB_EVENT_MASK_NO_EVENT, window, atoms.wmProtocols, atoms.wmDeleteWindow,
                          XCB_CURRENT_TIME);
        return;
    }
    // Source 2: a request on the user's behalf, as a pager makes it.
    SendClientMessage(connection, desktop->root,
                      XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, window,
                      atoms.netCloseWindow, XCB_CURRENT_TIME, 2);
}

// internalWinId gives 0 for a widget without a native window yet, where winId would create one as
// a side effect.
NativeWindow NativeWindowOf(const QWidget* widget) {
    return widget == nullptr ? 0 : static_cast<NativeWindow>(widget->internalWinId());
}

}  // namespace ui::detail

// Another X client on the test's display, standing in for a document viewer and the window
// manager beside it: it makes titled windows, keeps the window manager's client list on the
// root window, and hears the requests to close its windows.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orv_test {

class OtherXClient {
public:
    // Null when no X display can be reached.
    static std::unique_ptr<OtherXClient> Connect() {
        int screen = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::unique_ptr<OtherXClient>(new OtherXClient(connection, screen));
    }
    ~OtherXClient() {
        Unlist();
        xcb_disconnect(connection_);
    }

    // A mapped window with the title as _NET_WM_NAME (UTF-8) or as WM_NAME (Latin-1).
    xcb_window_t MakeWindow(const std::string& title, bool utf8Title, bool takesDeleteProtocol) {
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        SetProperty(window, utf8Title ? Atom("_NET_WM_NAME") : XCB_ATOM_WM_NAME,
                    utf8Title ? Atom("UTF8_STRING") : XCB_ATOM_STRING, 8, title.size(), title.data());
        if (takesDeleteProtocol) {
            const xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
            SetProperty(window, Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        }
        xcb_map_window(connection_, window);
        xcb_flush(connection_);
        return window;
    }

    // The window manager's client list, as a window manager keeps it.
    void List(const std::vector<xcb_window_t>& windows) {
        SetProperty(root_, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, windows.size(), windows.data());
        Sync();
    }
    void Unlist() {
        xcb_delete_property(connection_, root_, Atom("_NET_CLIENT_LIST"));
        Sync();
    }

    // A request to close a window: "WM_DELETE_WINDOW" (sent to the window) or
    // "_NET_CLOSE_WINDOW" (sent to the window manager); window 0 when none came.
    struct CloseRequest {
        xcb_window_t window = 0;
        std::string kind;
    };
    // The next request to close one of this client's windows, if one reaches it within five
    // seconds.
    CloseRequest NextCloseRequest() {
        const xcb_atom_t protocols = Atom("WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
        const xcb_atom_t closeWindow = Atom("_NET_CLOSE_WINDOW");
        for (int i = 0; i < 500; ++i) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                CloseRequest request;
                if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->type == protocols && message->data.data32[0] == deleteWindow)
                        request = {message->window, "WM_DELETE_WINDOW"};
                    if (message->type == closeWindow) request = {message->window, "_NET_CLOSE_WINDOW"};
                }
                std::free(event);
                if (request.window != 0) return request;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    // The request to close the window that reached this client, passing requests for other
    // windows; "" when none came within five seconds of the last.
    std::string CloseRequestFor(xcb_window_t window) {
        for (CloseRequest request = NextCloseRequest(); request.window != 0; request = NextCloseRequest()) {
            if (request.window == window) return request.kind;
        }
        return "";
    }

private:
    OtherXClient(xcb_connection_t* connection, int screen) : connection_(connection) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; it.rem > 0 && i < screen; ++i) xcb_screen_next(&it);
        root_ = it.data->root;
        // Requests to the window manager reach it as events on the root window.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        Sync();
    }

    xcb_atom_t Atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : XCB_ATOM_NONE;
    }
    void SetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format, size_t count,
                     const void* data) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, type, format,
                            static_cast<uint32_t>(count), data);
    }
    // Every request made so far has reached the server.
    void Sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

}  // namespace orv_test

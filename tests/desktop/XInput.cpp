/*
 * Drives another program's window through a separate Xlib connection. A caller opens a session,
 * polls for the window by title, and passes the id it gets to the icon query and the input
 * methods. Pointer input runs through one helper that builds the event and flushes it, while
 * `held_` carries the button's state from a press through the moves to the release. Key input
 * builds its own pair of events. The connection lasts as long as the session and closes with it.
 */
#include "XInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <thread>

namespace xinput {
namespace {

::Display* dpy(void* d) {
    // The header stores the display as void* to keep Xlib out of it; this restores the type.
    return static_cast<::Display*>(d);
}

}  // namespace

std::unique_ptr<Session> Session::open(const std::string& display) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<Session>(new Session(d));
}

Session::~Session() {
    XCloseDisplay(dpy(display_));
}

// Only direct children of the root are searched, where a top-level window sits unless a window
// manager has put it in a frame of its own. The loop tests the time at its end, so even a limit of
// 0 makes one full search, and the last 50 ms sleep can run past the limit.
unsigned long Session::findWindow(const std::string& title, std::chrono::milliseconds limit) {
    ::Display* d = dpy(display_);
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        ::Window found = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
            for (unsigned int i = 0; i < n && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes attrs;
                if (XFetchName(d, children[i], &name) && name) {
                    // The title must match in full, and the window must be viewable: one that
                    // exists but isn't mapped yet is passed over and found on a later round.
                    if (title == name && XGetWindowAttributes(d, children[i], &attrs) &&
                        attrs.map_state == IsViewable)
                        found = children[i];
                    XFree(name);
                }
            }
            // Xlib allocates a new child list for each query, so it is freed on each round.
            if (children) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return 0;
}

std::pair<long, long> Session::iconSize(unsigned long window) {
    ::Display* d = dpy(display_);
    const Atom icon = XInternAtom(d, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::pair<long, long> size{0, 0};
    // The property begins with width and height, followed by the pixels. Asking for two 32-bit
    // items from offset 0 fetches just those; a missing or shorter property fails the checks and
    // leaves 0 x 0.
    if (XGetWindowProperty(d, window, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 2) {
        const auto* v = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as longs
        size = {v[0], v[1]};
    }
    // Outside the check above, because Xlib can return a buffer even when the type, format or
    // count is not the one wanted.
    if (data) XFree(data);
    return size;
}

namespace {

void pointer(::Display* d, ::Window w, int type, int x, int y, bool held) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    ::Window child = 0;
    int rootX = 0, rootY = 0;
    // Events carry the position relative to the root as well as to the window, so the root pair is
    // worked out first.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    if (type == MotionNotify) {
        e.xmotion = {MotionNotify, 0, True, d,     w,     DefaultRootWindow(d),    0,
                     CurrentTime,  x, y,    rootX, rootY, held ? Button1Mask : 0u, NotifyNormal,
                     True};
        XSendEvent(d, w, True, PointerMotionMask, &e);
    } else {
        // An X event's state describes the buttons just before it: none for a press, button 1 for
        // a release. `held` therefore matters only to motion.
        e.xbutton = {type,
                     0,
                     True,
                     d,
                     w,
                     DefaultRootWindow(d),
                     0,
                     CurrentTime,
                     x,
                     y,
                     rootX,
                     rootY,
                     type == ButtonRelease ? Button1Mask : 0u,
                     Button1,
                     True};
        XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    // Xlib queues requests; without the flush the event could wait in this process while the test
    // waits for its effect.
    XFlush(d);
}

}  // namespace

void Session::move(unsigned long window, int x, int y) {
    pointer(dpy(display_), window, MotionNotify, x, y, held_);
}

void Session::press(unsigned long window, int x, int y) {
    // The pointer gets there first, as a real one would.
    move(window, x, y);
    pointer(dpy(display_), window, ButtonPress, x, y, false);
    // Set only after the move and the press, so the approaching motion shows no button down and
    // later moves count as drags.
    held_ = true;
}

void Session::release(unsigned long window, int x, int y) {
    // `held_` is still true here, so this last motion is part of the drag.
    move(window, x, y);
    pointer(dpy(display_), window, ButtonRelease, x, y, true);
    held_ = false;
}

void Session::key(unsigned long window, const char* name) {
    ::Display* d = dpy(display_);
    const KeySym sym = XStringToKeysym(name);
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xkey.display = d;
    e.xkey.window = window;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.time = CurrentTime;
    // The keycode comes from the server's own keyboard mapping. The state stays 0 from the memset,
    // so no modifier is reported.
    e.xkey.keycode = XKeysymToKeycode(d, sym);
    e.xkey.same_screen = True;
    e.xkey.send_event = True;
    // One event serves for both, press first; only the type changes, so the release names the same
    // key.
    for (const int type : {KeyPress, KeyRelease}) {
        e.xkey.type = type;
        XSendEvent(d, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(d);
}

}  // namespace xinput

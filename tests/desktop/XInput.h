#pragma once
// A test's own connection to the X server the player shows its window on:
// finds the window, reads what the window manager would (title, icon), and
// sends it pointer and key input the way the server delivers it. X's headers
// stay in XInput.cpp: their macros (None, Bool, Status) clash with others.
#include <chrono>
#include <memory>
#include <string>

namespace xinput {

class Session {
public:
    // Nothing when the display cannot be opened.
    static std::unique_ptr<Session> open(const std::string& display);
    ~Session();

    // The top-level window titled `title`, waiting up to `limit`; 0 when none.
    unsigned long findWindow(const std::string& title, std::chrono::milliseconds limit);
    // The width and height of the window's first icon (_NET_WM_ICON); 0 x 0 when none.
    std::pair<long, long> iconSize(unsigned long window);

    // Pointer input in window pixels; the left button.
    void move(unsigned long window, int x, int y);
    void press(unsigned long window, int x, int y);
    void release(unsigned long window, int x, int y);
    // A key by its X name ("Escape", "F12"), pressed and released.
    void key(unsigned long window, const char* name);

private:
    explicit Session(void* display) : display_(display) {}
    void* display_;
    bool held_ = false;
};

}  // namespace xinput

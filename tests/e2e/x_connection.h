// One connection to an X display for as long as a test's request needs it.
#pragma once

#include <X11/Xlib.h>
#include <string>

class XConnection {
  public:
    explicit XConnection(const std::string& name) : d_(XOpenDisplay(name.c_str())) {}
    ~XConnection() {
        if (d_) XCloseDisplay(d_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    Display* get() const { return d_; }

  private:
    Display* d_;
};

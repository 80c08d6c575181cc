/*
 * Acts as a client of an X server: looks up another process's top-level windows and fakes pointer,
 * button and key events through XTest. open must succeed first; until then m_display is null, the
 * lookups come back empty and no input is sent. window_titled searches the list from windows, and
 * type feeds its characters to press one by one. Each batch of faked input ends in XSync, so the
 * server has handled it on return.
 */
#include "XUser.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cstring>

namespace testutil {

namespace {

::Display* as_display(void* d) { return static_cast<::Display*>(d); }

// Another process's windows come and go between two requests about them: such a request fails
// with BadWindow, which must not end the test the way Xlib's default handler does.
int ignore_error(::Display*, XErrorEvent*) { return 0; }

std::string title_of(::Display* x, ::Window w)
{
  Atom net_name = XInternAtom(x, "_NET_WM_NAME", False), utf8 = XInternAtom(x, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  // The length of 1024 counts 32-bit units, so at most 4096 bytes come back. A property of another
  // type or format is ignored.
  if (XGetWindowProperty(x, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data && type == utf8 && format == 8)
    out.assign(reinterpret_cast<char*>(data), count);
  if (data)
    XFree(data);
  if (!out.empty())
    return out;
  char* name = nullptr;
  if (XFetchName(x, w, &name) && name) {
    out = name;
    XFree(name);
  }
  return out;
}

}  // namespace

XUser::~XUser() { close(); }

void XUser::close()
{
  if (m_display)
    XCloseDisplay(as_display(m_display));
  // Null again, so the destructor after an explicit close does not close twice.
  m_display = nullptr;
}

bool XUser::open(const std::string& display)
{
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x)
    return false;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(x, &event, &error, &major, &minor)) {
    XCloseDisplay(x);
    return false;
  }
  // The handler holds for the whole process, not just for this connection.
  XSetErrorHandler(ignore_error);
  m_display = x;
  return true;
}

std::string XUser::title(unsigned long window) { return m_display ? title_of(as_display(m_display), window) : ""; }

std::vector<unsigned long> XUser::windows()
{
  std::vector<unsigned long> out;
  ::Display* x = as_display(m_display);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!x || !XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
    return out;
  // XQueryTree lists the children from the bottom of the stack up; keeping that order is what lets
  // window_titled search from the top.
  for (unsigned i = 0; i < count; i++) {
    XWindowAttributes a;
    if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable)
      out.push_back(children[i]);
  }
  if (children)
    XFree(children);
  return out;
}

unsigned long XUser::window_titled(const std::string& utf8)
{
  // The topmost first: a title shown twice is the window above.
  std::vector<unsigned long> all = windows();
  // The test comes before the decrement, so the unsigned index still reaches 0 and an empty list
  // is skipped.
  for (size_t i = all.size(); i-- > 0;)
    if (title_of(as_display(m_display), all[i]) == utf8)
      return all[i];
  return 0;
}

bool XUser::placed(unsigned long window, Rect* out)
{
  ::Display* x = as_display(m_display);
  XWindowAttributes a;
  if (!x || !window || !XGetWindowAttributes(x, window, &a) || a.map_state != IsViewable)
    return false;
  ::Window child = 0;
  int rx = 0, ry = 0;
  // The attributes' own x and y are relative to the parent, which may be a window manager's frame,
  // so the window's origin is translated to the root.
  XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
  *out = {rx, ry, a.width, a.height};
  return true;
}

void XUser::move_pointer(int px, int py)
{
  ::Display* x = as_display(m_display);
  if (!x)
    return;
  XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
  XSync(x, False);
}

void XUser::click(int px, int py)
{
  ::Display* x = as_display(m_display);
  if (!x)
    return;
  XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XSync(x, False);
}

unsigned long XUser::focus()
{
  ::Display* x = as_display(m_display);
  ::Window w = 0;
  int revert = 0;
  if (x)
    XGetInputFocus(x, &w, &revert);
  return w;
}

bool XUser::press(const char* keysym)
{
  ::Display* x = as_display(m_display);
  KeySym sym = XStringToKeysym(keysym);
  // 0 stands for an unknown name or a keysym that no key carries. No Shift is pressed with the
  // key.
  KeyCode code = x && sym != NoSymbol ? XKeysymToKeycode(x, sym) : 0;
  if (!code)
    return false;
  XTestFakeKeyEvent(x, code, True, CurrentTime);
  XTestFakeKeyEvent(x, code, False, CurrentTime);
  XSync(x, False);
  return true;
}

bool XUser::type(const std::string& text)
{
  for (char c : text) {
    char name[2] = {c, 0};
    // A letter or digit is its own keysym name; a mark such as '.' is not ("period"), so press
    // refuses it.
    const char* keysym = c == '\n' ? "Return" : c == ' ' ? "space" : name;
    if (!press(keysym))
      return false;
  }
  return true;
}

}  // namespace testutil

/* The demo bench's probe: waits for the viewable window whose name holds
 * NAME, then for its first pixel that is not black, and prints the
 * milliseconds from T0 (nanoseconds of CLOCK_REALTIME, as `date +%s%N`) to
 * each: "WINDOW_MS FIRST_MS". Polls every millisecond; gives up after 20 s.
 *   first_frame_probe NAME T0 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void pause_ms(void) {
  struct timespec ts = {0, 1000000};
  nanosleep(&ts, NULL);
}

static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

/* The first viewable window under `w` whose name holds `name`. */
static Window find(Display* d, Window w, const char* name) {
  char* wn = NULL;
  XWindowAttributes a;
  if (XFetchName(d, w, &wn) && wn) {
    int match = strstr(wn, name) != NULL;
    XFree(wn);
    if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root, parent, *kids = NULL, found = 0;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) found = find(d, kids[i], name);
  if (kids) XFree(kids);
  return found;
}

static int any_lit(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.width <= 0 || a.height <= 0) return 0;
  XImage* img = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
  if (!img) return 0;
  int lit = 0;
  for (int y = 0; y < img->height && !lit; ++y)
    for (int x = 0; x < img->width && !lit; ++x) lit = (XGetPixel(img, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(img);
  return lit;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  long long t0 = atoll(argv[2]), limit = now_ns() + 20000000000LL;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XSetErrorHandler(ignore_errors);
  Window w = 0;
  while (!(w = find(d, DefaultRootWindow(d), argv[1]))) {
    if (now_ns() > limit) return 1;
    pause_ms();
  }
  long long shown = now_ns();
  while (!any_lit(d, w)) {
    if (now_ns() > limit) return 1;
    pause_ms();
  }
  long long first = now_ns();
  printf("%lld %lld\n", (shown - t0) / 1000000, (first - t0) / 1000000);
  return 0;
}

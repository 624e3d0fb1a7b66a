"""Xlib through ctypes: window pixels of a rectangle, and key presses by XTEST."""
import ctypes, ctypes.util

xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
xlib.XDestroyImage = None
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
xlib.XStringToKeysym.restype = ctypes.c_ulong
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xlib.XFree.argtypes = [ctypes.c_void_p]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


# Xlib's default error handler ends the process: a window that SDL replaced while it
# was read (BadWindow, BadMatch) is no error here, its pixels are just empty.
_handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _handler_type(lambda display, event: 0)
xlib.XSetErrorHandler.argtypes = [_handler_type]


class X:
    def __init__(self, display_name):
        xlib.XSetErrorHandler(_ignore_errors)
        self.dpy = xlib.XOpenDisplay(display_name.encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + display_name)

    def pixels(self, window, x, y, w, h):
        img = xlib.XGetImage(self.dpy, window, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not img:
            return b""
        im = ctypes.cast(img, ctypes.POINTER(XImage)).contents
        data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        # XDestroyImage is a macro: the image's own destroy function; free data and struct.
        xlib.XFree(im.data)
        xlib.XFree(img)
        return data

    def key(self, name, down):
        code = xlib.XKeysymToKeycode(self.dpy, xlib.XStringToKeysym(name.encode()))
        xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        xlib.XFlush(self.dpy)

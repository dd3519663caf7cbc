#error "tiff.h is a third-party header: include it only from portable code, never from Win32 code"

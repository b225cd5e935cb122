# zlib: its own configure script, the static library and its headers only.
cp -a "$SRC/." "$BUILD/"
CFLAGS="$WEB_CFLAGS" emconfigure ./configure --static --prefix="$WEB_PREFIX"
emmake make -j "$WEB_JOBS" libz.a
make install-libs
rm -rf "$WEB_PREFIX/share/man"
mkdir -p "$WEB_PREFIX/include"
install -m 644 zlib.h zconf.h "$WEB_PREFIX/include/"

# cairo: its autotools build, the static library with the image surface, PNG and FreeType
# fonts (cairo-ft without fontconfig: the game opens its font file itself); no X11, no
# vector back ends, no threads (cairo without a mutex), no tests, tools or documentation.
# Debian's patches change configure.ac and Makefile.am only for its own packaging; the
# generated build files are made newer than them so that make never reruns autotools.
# One patch of the project's: the callbacks of the right type (patches/cairo-*.patch).
cp -a "$SRC/." "$BUILD/"
for p in "$WEB_ROOT"/scripts/web/patches/cairo-*.patch; do
    patch -p1 --no-backup-if-mismatch < "$p"
done
find . -name aclocal.m4 -exec touch {} +
find . \( -name configure -o -name Makefile.in -o -name config.h.in \) -exec touch {} +
ax_cv_c_float_words_bigendian=no \
CFLAGS="$WEB_CFLAGS" CPPFLAGS="-I$WEB_PREFIX/include -DCAIRO_NO_MUTEX=1" LDFLAGS="-L$WEB_PREFIX/lib" \
emconfigure ./configure --prefix="$WEB_PREFIX" \
    --disable-shared --enable-static --disable-dependency-tracking --disable-gtk-doc \
    --disable-valgrind --disable-xlib --disable-xlib-xrender --disable-xcb --disable-xlib-xcb \
    --disable-xcb-shm --disable-qt --disable-quartz --disable-win32 --disable-os2 \
    --disable-beos --disable-drm --disable-gallium --disable-gl --disable-glesv2 \
    --disable-glesv3 --disable-cogl --disable-directfb --disable-vg --disable-egl \
    --disable-glx --disable-wgl --disable-script --disable-ps --disable-pdf --disable-svg \
    --disable-test-surfaces --disable-tee --disable-xml --disable-pthread --disable-gobject \
    --disable-trace --disable-interpreter --disable-symbol-lookup \
    --enable-png=yes --enable-ft=yes --enable-fc=no
emmake make -j "$WEB_JOBS" -C src libcairo.la
emmake make -C src install-libLTLIBRARIES install-cairoincludeHEADERS install-nodist_cairoincludeHEADERS install-pkgconfigDATA

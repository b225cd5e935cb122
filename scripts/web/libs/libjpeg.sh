# libjpeg-turbo: CMake, the static libjpeg (the libjpeg 6b interface) without SIMD, the
# TurboJPEG interface or the programs; the library, its headers and pkg-config file are
# installed by hand, since its install step wants every program built.
# Its own GNUInstallDirs takes a relative library folder as relative to where cmake runs.
"$WEB_ROOT/scripts/web/cmake-configure" "$SRC" "$BUILD" -DCMAKE_INSTALL_LIBDIR="$WEB_PREFIX/lib" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
cmake --build "$BUILD" -j "$WEB_JOBS" --target jpeg-static
mkdir -p "$WEB_PREFIX/include" "$WEB_PREFIX/lib/pkgconfig"
install -m 644 "$BUILD/libjpeg.a" "$WEB_PREFIX/lib/"
install -m 644 "$SRC/jpeglib.h" "$SRC/jerror.h" "$SRC/jmorecfg.h" "$BUILD/jconfig.h" "$WEB_PREFIX/include/"
install -m 644 "$BUILD/pkgscripts/libjpeg.pc" "$WEB_PREFIX/lib/pkgconfig/"

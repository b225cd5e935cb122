# libpng: CMake, the static library, its headers and pkg-config files; no programs, no tests,
# no processor-specific code.
"$WEB_ROOT/scripts/web/cmake-configure" "$SRC" "$BUILD" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF \
    -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXPORT=ON \
    -DZLIB_ROOT="$WEB_PREFIX"
cmake --build "$BUILD" -j "$WEB_JOBS"
cmake --install "$BUILD"
rm -rf "$WEB_PREFIX/share/man"

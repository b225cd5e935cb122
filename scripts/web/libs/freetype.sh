# FreeType: CMake, the static library with zlib and none of its other optional helpers
# (bzip2, libpng, HarfBuzz, Brotli).
"$WEB_ROOT/scripts/web/cmake-configure" "$SRC" "$BUILD" \
    -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DZLIB_ROOT="$WEB_PREFIX"
cmake --build "$BUILD" -j "$WEB_JOBS"
cmake --install "$BUILD"

# SDL2: CMake, the static library with its emscripten back ends; no threads, no test
# library or programs.
"$WEB_ROOT/scripts/web/cmake-configure" "$SRC" "$BUILD" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_PTHREADS=OFF
cmake --build "$BUILD" -j "$WEB_JOBS"
cmake --install "$BUILD"

# pugixml: CMake, the static library; no tests.
"$WEB_ROOT/scripts/web/cmake-configure" "$SRC" "$BUILD" -DPUGIXML_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$WEB_JOBS"
cmake --install "$BUILD"

# SDL2_mixer: CMake, the static library with WAV only (every other codec and the external
# player off), nothing vendored, no sample programs.
"$WEB_ROOT/scripts/web/cmake-configure" "$SRC" "$BUILD" \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2MIXER_GME=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2_DIR="$WEB_PREFIX/lib/cmake/SDL2"
cmake --build "$BUILD" -j "$WEB_JOBS"
cmake --install "$BUILD"
# Its CMake writes SDL2_mixer.pc only for a shared library: written here from its template,
# with nothing private (WAV needs no other library).
version=$(sed -n 's/^set(\(MAJOR\|MINOR\|MICRO\)_VERSION \([0-9]*\))$/\2/p' "$SRC/CMakeLists.txt" | paste -sd.)
sdl_version=$(sed -n 's/^set(SDL_REQUIRED_VERSION \([0-9.]*\))$/\1/p' "$SRC/CMakeLists.txt")
sed -e "s|@prefix@|$WEB_PREFIX|" -e 's|@exec_prefix@|${prefix}|' -e 's|@libdir@|${exec_prefix}/lib|' \
    -e 's|@includedir@|${prefix}/include|' -e "s|@VERSION@|$version|" -e "s|@SDL_VERSION@|$sdl_version|" \
    -e 's|@PC_REQUIRES@||' -e 's|@PC_LIBS@||' \
    "$SRC/SDL2_mixer.pc.in" > "$WEB_PREFIX/lib/pkgconfig/SDL2_mixer.pc"

# pixman: its autotools build (its Meson build adds -pthread to every object), the static
# library in plain C: none of the processor-specific code paths, no OpenMP, no demos or tests.
cp -a "$SRC/." "$BUILD/"
CFLAGS="$WEB_CFLAGS" emconfigure ./configure --prefix="$WEB_PREFIX" \
    --disable-shared --enable-static --disable-dependency-tracking \
    --disable-openmp --disable-loongson-mmi --disable-mmx --disable-sse2 --disable-ssse3 \
    --disable-vmx --disable-arm-simd --disable-arm-neon --disable-arm-a64-neon \
    --disable-arm-iwmmxt --disable-mips-dspr2 --disable-gtk --disable-libpng --disable-timers
emmake make -j "$WEB_JOBS" -C pixman
emmake make -C pixman install
make install-pkgconfigDATA

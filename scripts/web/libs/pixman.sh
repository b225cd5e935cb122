# pixman: its autotools build (its Meson build adds -pthread to every object), the static
# library in plain C but for its SSE2 code paths, which emscripten builds for WebAssembly's
# 128-bit SIMD (-msimd128: the intrinsics become its instructions); a patch of the project's
# (patches/pixman-*.patch) says the SIMD is there, as no processor can be asked. No other
# processor-specific code, no OpenMP, no demos or tests.
cp -a "$SRC/." "$BUILD/"
for p in "$WEB_ROOT"/scripts/web/patches/pixman-*.patch; do
    patch -p1 --no-backup-if-mismatch < "$p"
done
# configure's test of the SSE2 intrinsics includes the MMX header too, which emscripten has
# not (the SSE2 code never uses it): the test goes without it.
sed -i '/^#include <mmintrin.h>$/d' configure
CFLAGS="$WEB_CFLAGS -msimd128" SSE2_CFLAGS="-msse2" emconfigure ./configure --prefix="$WEB_PREFIX" \
    --disable-shared --enable-static --disable-dependency-tracking \
    --disable-openmp --disable-loongson-mmi --disable-mmx --enable-sse2 --disable-ssse3 \
    --disable-vmx --disable-arm-simd --disable-arm-neon --disable-arm-a64-neon \
    --disable-arm-iwmmxt --disable-mips-dspr2 --disable-gtk --disable-libpng --disable-timers
emmake make -j "$WEB_JOBS" -C pixman
emmake make -C pixman install
make install-pkgconfigDATA

// The floor of start-up and memory: a program that links every library the game links (SDL2,
// SDL2_mixer, libpng, libjpeg, cairo, FreeType, pugixml, libcurl) and does nothing.
int main() {
    return 0;
}

// The music loop, made in a worker of the page by the same code that writes the desktop's
// music.wav: the browser build ships no recording of it. The worker posts the WAV file's bytes.
#include <emscripten/emscripten.h>

#include "artgen/Art.h"

int main() {
    const std::vector<uint8_t> wav = art::musicWav();
    EM_ASM({ postMessage(HEAPU8.slice($0, $0 + $1)); }, wav.data(), wav.size());
    return 0;
}

// The music loop, made in a worker of the page by the same code that writes the desktop's
// music.wav: the browser build ships no recording of it. The worker posts the WAV file's bytes.
#include <emscripten/emscripten.h>

#include "artgen/Art.h"

EM_JS(void, post_wav, (const uint8_t* bytes, size_t size), { postMessage(HEAPU8.slice(bytes, bytes + size)); });

int main() {
    const std::vector<uint8_t> wav = art::musicWav();
    post_wav(wav.data(), wav.size());
    return 0;
}

#pragma once
// The stb decoders the browser backend uses: PNG images and TrueType fonts. Their bodies are
// compiled once, in StbLibraries.cpp.
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#include <stb/stb_truetype.h>

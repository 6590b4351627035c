// The single home of the stb decoders' code.
#define STB_IMAGE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include "platform/web/StbLibraries.h"

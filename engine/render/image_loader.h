#pragma once
// Decoding pictures (PNG, JPG) with SDL2_image into RGBA32 surfaces. Safe to call from a
// worker thread: it touches no renderer and no engine state, only the file and SDL_image.
#include <cstddef>
#include <string>

struct SDL_Surface;

namespace engine {

// Initialises SDL_image once (main thread; later calls are no-ops).
void initImageCodecs();

// The decoded picture in SDL_PIXELFORMAT_RGBA32, or null with the reason in *error.
SDL_Surface* decodeImageFile(const std::string& fullPath, std::string* error = nullptr);
SDL_Surface* decodeImageMemory(const void* data, size_t size, std::string* error = nullptr);

// The size of a PNG or JPEG picture read from its header alone, without decoding it (what a
// run without a window keeps of a picture). False for any other or a damaged header; the
// caller then decodes the file to find out.
bool readImageSize(const std::string& fullPath, int* width, int* height);

// Writes a surface as PNG; false with a log line on failure.
bool writePng(SDL_Surface* surface, const std::string& path);

}  // namespace engine

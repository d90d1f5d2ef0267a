// Window-system input pushed into SDL's queue, as a player's mouse and keys would cause it, for
// tests that run the desktop window (with SDL's dummy video driver).
#pragma once

#include <SDL.h>

namespace sdl_input {

// A left-button press or release at (x, y), or a move to it (SDL_MOUSEMOTION).
inline void pushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

// A key press (SDL_KEYDOWN) or release (SDL_KEYUP).
inline void pushKey(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

}  // namespace sdl_input

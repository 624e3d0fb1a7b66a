#pragma once
// The window's renderer: the first driver that fits, accelerated with vertical
// sync. An OpenGL that rasterizes on the CPU (Mesa's llvmpipe and the like, as
// on machines without a GPU driver) spends several times the CPU of SDL's own
// software renderer on this program's frames, so there the software renderer
// draws into the window's own pixels instead. SDL_RENDER_DRIVER, when set, is
// followed as it is.

#include <SDL.h>

#include <string_view>

#include "platform/error.h"

namespace orel {

result<SDL_Renderer*> createWindowRenderer(SDL_Window* window);

// Whether an OpenGL renderer string (GL_RENDERER) names a rasterizer that runs on the CPU.
bool rasterizesOnCpu(std::string_view glRenderer);

}  // namespace orel

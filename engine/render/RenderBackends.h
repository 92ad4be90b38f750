#pragma once
// The render side's back ends, chosen here and nowhere else; every other file sees only the
// interfaces (Renderer, FontBackend, ImageCodec).
//   Renderer: SDL2's window (SDL's default renderer, software as a fallback); SDL2's offscreen
//     software surface for --headless, tests and benchmarks (no display needed, the same pixels
//     every run); or the null renderer, which draws nothing, for runs that only need the logic.
//     The host asks for one kind and installs it in the Director.
//   Fonts: SDL2_ttf (FreeType), the default for every program: type needs no device or window.
//     The null back end (fixed metrics, no glyphs) is for a build or a test without a font library.
//   Pictures: SDL2_image, the default for every program for the same reason; the null codec
//     refuses every picture, for tests of the failure paths.

#include <memory>
#include <string>

#include "engine/render/Renderer.h"

struct SDL_Window;

namespace engine {

class FontBackend;
class ImageCodec;

enum class RendererKind {
    Window,     // a resizable window of width x height; the canvas is the largest allowed shape
                // inside it (CanvasFit::canvasFor)
    Offscreen,  // a canvas of width x height drawn into memory
    Null,       // a canvas of width x height that nothing is drawn into
};

// The renderer of that kind; nullptr, with a log line, when it cannot be made (no display, no
// memory, a size below 1). `title` names a window.
std::unique_ptr<Renderer> createRenderer(RendererKind kind, int width, int height,
                                         const std::string& title = std::string());

// The SDL window a renderer shows its frames in: for a host that handles the window's own events.
// nullptr for a renderer without one (offscreen, null).
SDL_Window* sdlWindowOf(Renderer* renderer);

// The defaults that FontBackend::get() and ImageCodec::get() install when nothing else was.
std::unique_ptr<FontBackend> createFontBackend();
std::unique_ptr<ImageCodec> createImageCodec();

}  // namespace engine

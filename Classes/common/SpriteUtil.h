#pragma once
// Texture replacement on a sprite.

#include <string>

#include "engine/base/Types.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

// Shows `rect` of the picture file on `sprite`. rect is in picture pixels measured from the
// picture's bottom-left corner (y up, as the window it was captured from); a rect with no width or
// no height shows the whole picture. A file that cannot be read or decoded leaves the sprite as it
// was.
void spriteUpdateTextureWithRect(engine::Sprite* sprite, const std::string& picturePath,
                                 const engine::Rect& rect);

// The same with a texture already made (a picture decoded on a worker): `rect` as above, measured
// in the texture's pixels. A null texture leaves the sprite as it was.
void spriteSetTextureWithRect(engine::Sprite* sprite, engine::Texture2D* texture, const engine::Rect& rect);

#pragma once
// Fetching the picture a list item shows, through the per-run cache.

#include <string>

#include "Classes/common/MCHttpRequest.h"
#include "engine/base/Ref.h"
#include "engine/render/LimitedTextureCache.h"

// The decoded pictures of the app center's lists, all of them together under this ceiling (see
// LimitedTextureCache): a list of any length keeps the app's memory bounded.
constexpr size_t kDownloadedPicturesBytes = size_t(96) << 20;
engine::LimitedTextureCache& downloadedPictures();

// Cancels the request `slot` holds, then starts a new one in `slot` for `url` that tells
// `delegate` (pictures up to MCHttpRequest::kPictureMaxBytes). An answer from the cache arrives
// during the call. True when the answer is still to come: the request is still the slot's (the
// delegate may have started another) and was not answered from the cache.
bool requestPicture(MCHttpRequestDelegate* delegate, engine::RefPtr<MCHttpRequest>& slot,
                    const std::string& url);

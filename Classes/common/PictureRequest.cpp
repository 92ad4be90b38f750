/*
 * Replaces the request held in a slot with a new picture request and reports whether its answer is
 * still pending.
 */
#include "Classes/common/PictureRequest.h"

using namespace engine;

bool requestPicture(MCHttpRequestDelegate* delegate, RefPtr<MCHttpRequest>& slot, const std::string& url) {
    if (slot) {
        // Dropping the reference alone would not silence it: a running transfer keeps its request
        // alive and would still call the delegate.
        slot->cancel();
        slot = nullptr;
    }
    MCHttpRequest* request = MCHttpRequest::create();
    request->setDelegate(delegate);
    request->setMaxBodyBytes(MCHttpRequest::kPictureMaxBytes);
    // Stored before the start, because a cached answer reaches the delegate inside getUrlRequest,
    // where it may look at the slot or replace it.
    slot = request;
    request->getUrlRequest(url);
    return slot.get() == request && !request->getIsReadFromCache();
}

#pragma once
// Receiver of an MCHttpRequest's result. Both operations do nothing unless overridden.

class MCHttpRequest;

class MCHttpRequestDelegate {
public:
    virtual ~MCHttpRequestDelegate() = default;
    // `data` holds `length` body bytes followed by one zero byte (not counted). It is valid only
    // during the call: a delegate that keeps the body copies it.
    virtual void mcRequestFinish(MCHttpRequest* /*request*/, char* /*data*/, long /*length*/) {}
    virtual void mcRequestFailed(MCHttpRequest* /*request*/) {}
};

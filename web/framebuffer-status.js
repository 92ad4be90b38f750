// glCheckFramebufferStatus without a wait for the browser's GPU process.
//
// SDL's GLES2 renderer asks for the framebuffer's status every time it switches to a render target
// (every frame for the writing pad's canvas). In the browser that question is a synchronous round
// trip to the GPU process and was most of a lesson frame's time. A framebuffer's status can only
// change when what is attached to it changes, so a framebuffer found complete with one colour
// texture and nothing else attached is answered from memory while that is still what is attached
// (the attachments are known to the page without asking the GPU process). Anything else, and every
// status other than complete, is asked of the browser as before.
(function() {
  function checkFramebufferStatus(target) {
    var gl = GLctx;
    if (target != 0x8D40 /* FRAMEBUFFER */) return gl.checkFramebufferStatus(target);
    var fb = gl.getParameter(0x8CA6 /* FRAMEBUFFER_BINDING */);
    if (!fb) return gl.checkFramebufferStatus(target);
    // Only the attachment's type is asked of empty attachment points (its name would be an error).
    function kind(point) {
      return gl.getFramebufferAttachmentParameter(target, point, 0x8CD0 /* ..._OBJECT_TYPE */);
    }
    var colour = kind(0x8CE0 /* COLOR_ATTACHMENT0 */) == 0x1702 /* TEXTURE */
        ? gl.getFramebufferAttachmentParameter(target, 0x8CE0, 0x8CD1 /* ..._OBJECT_NAME */)
        : null;
    var alone = !!colour && !kind(0x8D00 /* DEPTH_ATTACHMENT */) && !kind(0x8D20 /* STENCIL_ATTACHMENT */) &&
                !kind(0x821A /* DEPTH_STENCIL_ATTACHMENT */);
    if (alone && fb.lianziCompleteWith === colour) return 0x8CD5 /* FRAMEBUFFER_COMPLETE */;
    var status = gl.checkFramebufferStatus(target);
    fb.lianziCompleteWith = (alone && status == 0x8CD5) ? colour : null;
    return status;
  }
  mergeInto(LibraryManager.library, {
    glCheckFramebufferStatus__sig: 'ii',
    glCheckFramebufferStatus: checkFramebufferStatus,
    emscripten_glCheckFramebufferStatus__sig: 'ii',
    emscripten_glCheckFramebufferStatus: checkFramebufferStatus,
  });
})();

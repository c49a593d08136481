#pragma once

#include <cstdint>
#include <string>

#include "engine/Renderer.h"

namespace eng {

// A renderer that stands in front of another for a frame's draws (to sum them up, to route them into
// a kept canvas): the pictures and texts it is asked for are loaded, rendered and released by the one
// behind it, so whatever is made while a frame is walked through it is ready for the real frame.
class ForwardingRenderer : public Renderer {
 public:
  bool loadImage(const std::string& path, ImageInfo& out) override { return inner_.loadImage(path, out); }
  void releaseImage(uint32_t id) override { inner_.releaseImage(id); }
  Rect opaqueArea(uint32_t id) const override { return inner_.opaqueArea(id); }
  Size measureText(const TextRequest& request) override { return inner_.measureText(request); }
  TextBlock renderText(const TextRequest& request) override { return inner_.renderText(request); }
  void releaseText(uint32_t id) override { inner_.releaseText(id); }
  // Labels rasterise at the output's scale: asked here too, they keep the raster the real frame uses.
  float outputScale() const override { return inner_.outputScale(); }

 protected:
  explicit ForwardingRenderer(Renderer& inner) : inner_(inner) {}

  Renderer& inner_;  // the renderer behind: the output, or the one the output draws through
};

}  // namespace eng

/*
 * Turns laid-out elements into screen quads, appended in the order they are to be drawn.
 * BuildUiDrawList walks the elements and hands each enabled component to its helper, so within one
 * object the gradient lies lowest, then the image, the text and the particles. The helpers take
 * their corners or transform from the element's rectangle, which the layout must have placed
 * beforehand. Text goes through the given cache, or is laid out afresh without one.
 */
#include "platform/ui/UiDraw.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Picture.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Font.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiGradient.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiParticles.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace platform {

namespace {

void AddImage(const UiElement& e, UiImage& img, UiDrawList& out) {
  UiQuad q;
  e.rect->ScreenCorners(q.pos);
  q.uv[0] = {0, 1};
  q.uv[1] = {1, 1};
  q.uv[2] = {1, 0};
  q.uv[3] = {0, 0};
  q.color = img.Tint;
  if (e.dimmed) {
    // The button's target image already shows the disabled colour.
    auto* b = e.object->GetComponent<UiButton>();
    if (!(b && b->TargetImage.Get() == &img)) q.color.a *= kDimmedAlpha;
  }
  // A fully transparent image adds no quad.
  if (q.color.a <= 0) return;
  q.picture = img.Image;
  out.quads.push_back(std::move(q));
}

void AddGradient(const UiElement& e, const UiGradient& g, UiDrawList& out) {
  UiQuad q;
  e.rect->ScreenCorners(q.pos);
  q.color = g.Top;
  q.bottomColor = g.Bottom;
  q.gradient = true;
  if (e.dimmed) {
    q.color.a *= kDimmedAlpha;
    q.bottomColor.a *= kDimmedAlpha;
  }
  // Both ends must be invisible to skip it: a fade from clear to opaque still shows.
  if (q.color.a <= 0 && q.bottomColor.a <= 0) return;
  out.quads.push_back(std::move(q));
}

void AddText(const UiElement& e, UiText& text, Font& font, UiDrawList& out, TextLayoutCache* cache) {
  const UiTransform& m = e.rect->ScreenTransform();
  float scale = m.ScaleX();
  // Written as a negation so that NaN is refused too; the division by scale below needs a positive
  // value.
  if (!(scale > 0)) return;
  // Authored sizes are outside input: NaN, negative or huge sizes must not reach lround.
  float size = text.FontSize * scale;
  // From 0.5 upwards lround gives at least 1, so px ends up between 1 and 512.
  if (!(size >= 0.5f) || text.Text.empty()) return;
  int px = static_cast<int>(std::lround(std::min(size, 512.0f)));
  Color base = text.Tint;
  if (e.dimmed) base.a *= kDimmedAlpha;
  // Lay out in pixels of the element's own space, then map each glyph to the screen.
  Vec2 boxMin = e.rect->LocalMin() * scale, boxMax = e.rect->LocalMax() * scale;
  std::vector<PlacedGlyph> fresh;
  const std::vector<PlacedGlyph>* laid = &fresh;
  if (cache) {
    laid = &cache->Layout(text, font, base, px, boxMin, boxMax);
  } else {
    std::vector<TextRun> runs;
    if (text.RichText) runs = ParseRichText(text.Text, base);
    else runs.push_back({text.Text, base});
    LayoutText(font, runs, px, boxMin, boxMax, text.Alignment, fresh);
  }
  const std::vector<PlacedGlyph>& glyphs = *laid;
  // Only an unturned, unmirrored element with the same scale on both axes can keep its glyphs on
  // the pixel grid.
  bool snap = m.IsAxisAligned() && std::fabs(m.a - m.d) < 1e-4f && m.a > 0;
  const float inv = 1.0f / scale, page = static_cast<float>(Font::kPageSize);
  for (const PlacedGlyph& g : glyphs) {
    UiQuad q;
    if (snap) {
      // Hinted glyphs stay crisp only on whole pixels.
      Vec2 o = m.Apply(g.min * inv);
      o = {std::round(o.x), std::round(o.y)};
      // Only the corner is rounded and the size is kept, so the glyph is not stretched: a left
      // edge at 10.4 with width 7 covers 10 to 17.
      Vec2 size = g.max - g.min;
      q.pos[0] = o;
      q.pos[1] = {o.x + size.x, o.y};
      q.pos[2] = o + size;
      q.pos[3] = {o.x, o.y + size.y};
    } else {
      q.pos[0] = m.Apply(g.min * inv);
      q.pos[1] = m.Apply(Vec2{g.max.x, g.min.y} * inv);
      q.pos[2] = m.Apply(g.max * inv);
      q.pos[3] = m.Apply(Vec2{g.min.x, g.max.y} * inv);
    }
    float u0 = static_cast<float>(g.u0) / page, u1 = static_cast<float>(g.u1) / page;
    float v0 = static_cast<float>(g.v0) / page, v1 = static_cast<float>(g.v1) / page;
    // Corners run lower left, lower right, upper right, upper left. Atlas rows count downwards
    // while y points up, so the lower corners take v1.
    q.uv[0] = {u0, v1};
    q.uv[1] = {u1, v1};
    q.uv[2] = {u1, v0};
    q.uv[3] = {u0, v0};
    q.color = g.color;
    q.glyphPage = g.page;
    out.quads.push_back(std::move(q));
  }
}

}  // namespace

void BuildUiDrawList(const std::vector<UiElement>& order, Font* font, UiDrawList& out, TextLayoutCache* cache) {
  out.font = font;
  for (const UiElement& e : order) {
    if (!e.rect || !e.object->ActiveInHierarchy()) continue;
    if (auto* g = e.object->GetComponent<UiGradient>(); g && g->Enabled()) AddGradient(e, *g, out);
    if (auto* img = e.object->GetComponent<UiImage>(); img && img->Enabled()) AddImage(e, *img, out);
    if (auto* text = e.object->GetComponent<UiText>(); text && text->Enabled()) {
      ++out.textElements;
      if (font) AddText(e, *text, *font, out, cache);
      else ++out.skippedTexts;
    }
    // A plain group carries its parent's rectangle, so particles are drawn only for an object with
    // its own.
    if (auto* sparks = e.object->GetComponent<UiParticles>(); sparks && sparks->Enabled() && e.ownRect)
      sparks->AppendQuads(e.rect->ScreenTransform(), out);
  }
  // A label that was hidden or too small in this pass loses its kept layout here and is laid out
  // anew when it returns.
  if (cache) cache->EndFrame();
}

}  // namespace platform

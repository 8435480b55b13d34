#pragma once
// What the game may change of the display it is shown on, while it runs: fullscreen and the
// window's UI scale. A window implements it; a headless run has none (Engine::Display() is
// null), so settings that ask for these change nothing there.
namespace platform {

class DisplayControl {
 public:
  virtual ~DisplayControl() = default;
  virtual bool Fullscreen() const = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  // 0: the display's own (its DPI over 96); else 0.5 to 4. $POISE_UI_SCALE, when set, wins.
  virtual void SetUiScale(float scale) = 0;
};

}  // namespace platform

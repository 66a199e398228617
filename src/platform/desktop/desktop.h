// desktop/: the window (SDL2 with an OpenGL 3.3 core context), its renderer, and the SDL backends
// for input, audio and opening addresses. Linked by the executable only; nothing else includes it.
//
// A Desktop plays an engine in a window. The game runs in logic steps, each the engine's fixed
// frame (1/60 s) as headless: the window's events (keys into the engine's Input, clicks and
// touches on buttons, the game controller), the played vehicle driven from them, the engine's
// frame. Frames are drawn between steps, as often as the machine manages (draw_blend.h), so the
// same inputs at the same steps play the same game in a window and headless at any frame rate.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vd {

class Engine;

class Desktop {
 public:
  virtual ~Desktop() = default;

  // `count` steps (scripts and --frames) on the wall clock, a frame drawn whenever the steps have
  // caught up with it: one a step on a quick machine, one after several on a slow one.
  virtual void RunFixedFrames(int count) = 0;
  // The same until the game quits, the window is closed or the process is asked to stop.
  virtual void RunUntilQuit() = 0;
  // Draws the current state and writes it as a PNG; false (with an error line) when it cannot.
  virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;

  // A virtual game controller for playtest scripts, opened through the same path as a plugged-in
  // one. False, with the reason in `why`, when SDL cannot make one or a controller is in use.
  virtual bool AttachVirtualController(std::string& why) = 0;
  // Moves an axis of that controller (leftx, lefty, rightx, righty: -1..1; lefttrigger,
  // righttrigger: 0..1) or holds/releases a button (a, b, x, y, back, start, dpup, dpdown, ...).
  // The game sees the change at the next frame's events.
  virtual bool SetVirtualAxis(std::string_view axis, float value, std::string& why) = 0;
  virtual bool SetVirtualButton(std::string_view button, bool down, std::string& why) = 0;
  // A finger of a virtual touch screen goes down at (x, y) in window units from the top-left, or
  // lifts where it last was; the game reads it as a real touch at the next frame's events.
  virtual bool FingerDown(int finger, float x, float y, std::string& why) = 0;
  virtual bool FingerUp(int finger, std::string& why) = 0;

  // What the player's F9 does (the executable saves the drive so far as a recording).
  virtual void OnRecordKey(std::function<void()> action) = 0;
};

// Opens the resizable window and installs the OpenAL audio backend and the address opener. Null,
// with the reason in `why`, when there is no display or no OpenGL 3.3 core context.
// `player_tag` names the played vehicle's tag.
//
// The window and its libraries are a module loaded beside the executable (kDesktopModule) only
// here, so a headless run never loads them; the module takes the engine's code from the
// executable, which exports it.
std::unique_ptr<Desktop> OpenDesktop(Engine& engine, const std::filesystem::path& content_dir,
                                     const std::string& player_tag, std::string& why);

inline constexpr std::string_view kDesktopModule = "vorlan-drive-desktop.so";
// The module's one entry: what OpenDesktop calls. The caller owns the window it returns.
using OpenDesktopEntry = Desktop* (*)(Engine& engine, const std::filesystem::path& content_dir,
                                      const std::string& player_tag, std::string& why);
inline constexpr const char* kOpenDesktopEntry = "VdOpenDesktop";

}  // namespace vd

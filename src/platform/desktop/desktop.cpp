#include "platform/desktop/desktop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include <stb_image_write.h>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/desktop/controls.h"
#include "platform/desktop/draw_blend.h"
#include "platform/desktop/gl.h"
#include "platform/desktop/opener.h"
#include "platform/desktop/renderer.h"
#include "platform/desktop/openal_audio.h"
#include "platform/physics/vehicle.h"
#include "platform/services/app_services.h"
#include "platform/services/settings_store.h"
#include "platform/ui/input.h"
#include "platform/ui/input_routing.h"
#include "platform/ui/player_input.h"
#include "platform/ui/touch.h"

namespace vd {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

}  // namespace

class SdlDesktop final : public Desktop {
 public:
  struct State;
  static std::unique_ptr<SdlDesktop> Open(Engine& engine, const std::filesystem::path& content_dir,
                                          std::string player_tag, std::string& why);
  explicit SdlDesktop(std::unique_ptr<State> state);
  ~SdlDesktop() override;
  SdlDesktop(const SdlDesktop&) = delete;
  SdlDesktop& operator=(const SdlDesktop&) = delete;

  void RunFixedFrames(int count) override;
  void RunUntilQuit() override;
  bool SaveScreenshot(const std::filesystem::path& file) override;
  bool AttachVirtualController(std::string& why) override;
  bool SetVirtualAxis(std::string_view axis, float value, std::string& why) override;
  bool SetVirtualButton(std::string_view button, bool down, std::string& why) override;
  bool FingerDown(int finger, float x, float y, std::string& why) override;
  bool FingerUp(int finger, std::string& why) override;
  void OnRecordKey(std::function<void()> action) override;

 private:
  void LogicStep();
  void DrawFrame();
  // Logic steps of the engine's fixed frame on the wall clock, `steps` of them or, without, until
  // the game quits; a frame is drawn after the steps that were due, once they caught up.
  void Run(std::optional<int> steps);

  std::unique_ptr<State> state_;
};

// The player's settings that turn the view's cost down (settings.json in the data folder):
// "shadows" 3 (a 2048-texel map, four filtered lookups a pixel: the softest edges), 2 (the
// default: 1024 texels, one filtered lookup), 1 (512 texels) or 0 (none); "multisampling" the
// samples a pixel (2, 4 or 8), 0 or 1 for none. Without that key, 4 on a GPU and none on a
// software rasteriser, where each sample costs the CPU as much as a pixel.
struct ViewSettings {
  ViewQuality quality;
  int samples = 4;
  bool samples_chosen = false;  // the player's own
};

ViewSettings ReadViewSettings(Engine& engine) {
  const SettingsStore& store = engine.Service<SettingsStore>();
  ViewSettings out;
  const int shadows = std::clamp(store.GetInt("shadows", 2), 0, 3);
  constexpr int kSizes[] = {0, 512, 1024, 2048};
  out.quality.shadow_size = kSizes[shadows];
  out.quality.shadow_taps = shadows == 3 ? 4 : 1;
  out.samples_chosen = store.HasKey("multisampling");
  out.samples = std::clamp(store.GetInt("multisampling", 4), 0, 8);
  return out;
}

bool SoftwareRenderer() {
  const auto* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  const std::string renderer = name != nullptr ? name : "";
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"}) {
    if (renderer.find(software) != std::string::npos)
      return true;
  }
  return false;
}

bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

struct SdlDesktop::State {
  Engine& engine;
  std::string player_tag;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool ttf = false;
  std::unique_ptr<Renderer> renderer;
  std::shared_ptr<OpenAlAudioBackend> audio;
  SDL_GameController* controller = nullptr;
  bool controller_virtual = false;  // `controller` is the one AttachVirtualController made

  std::set<Key> held;  // as the window saw them, for driving
  UiInputRouter ui;     // the pointer's and the controller's buttons
  TouchRouter touch;    // fingers on the touch controls
  std::set<Key> touch_keys;  // the keys its Key controls hold now
  // The finger that acts as the pointer on buttons (one at a time), if any.
  std::optional<SDL_FingerID> pointer_finger;
  // Where each finger of the virtual touch screen last went down (normalized).
  std::map<int, glm::vec2> virtual_fingers;
  DriveInput applied;
  Ref<SceneObject> applied_to;  // the vehicle that last took `applied`
  DrawBlend blend;              // what a drawn frame shows between the last two steps
  // A test's stand-in for a slow machine (VD_DRAW_DELAY_MS): each drawn frame takes this long
  // more, so fewer frames are drawn and more steps run between them.
  std::chrono::milliseconds draw_delay{0};
  // The wall clock the steps keep to, across runs: when it was last read, and the time since
  // then not yet run as steps.
  std::chrono::steady_clock::time_point last_tick = std::chrono::steady_clock::now();
  double owed = 0.0;
  std::function<void()> record_key;
  std::int64_t steps_run = 0;
  std::int64_t frames_drawn = 0;

  explicit State(Engine& e) : engine(e) {}
  ~State() {
    renderer.reset();
    if (audio) {
      SetAudioBackend(nullptr);
      audio.reset();
    }
    if (controller != nullptr)
      SDL_GameControllerClose(controller);
    if (context != nullptr)
      SDL_GL_DeleteContext(context);
    if (window != nullptr)
      SDL_DestroyWindow(window);
    if (ttf)
      TTF_Quit();
    SDL_Quit();
  }

  void PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
      Handle(event);
  }

  SDL_Joystick* VirtualJoystick(std::string& why) const {
    if (controller == nullptr || !controller_virtual) {
      why = "no virtual controller (pad attach first)";
      return nullptr;
    }
    return SDL_GameControllerGetJoystick(controller);
  }

  void Size(int& w, int& h) const { SDL_GL_GetDrawableSize(window, &w, &h); }

  glm::vec2 CanvasPoint(int x, int y) const {
    int w = 0, h = 0, ww = 0, wh = 0;
    Size(w, h);
    SDL_GetWindowSize(window, &ww, &wh);
    return PointerOnCanvas({static_cast<float>(x), static_cast<float>(y)}, {ww, wh}, {w, h});
  }

  // A finger's place (normalized to the window, as SDL reports it) on the canvas.
  glm::vec2 FingerPoint(const SDL_TouchFingerEvent& finger) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    return CanvasPoint(static_cast<int>(std::lround(finger.x * static_cast<float>(ww))),
                       static_cast<int>(std::lround(finger.y * static_cast<float>(wh))));
  }

  // Several fingers at once: each on a touch control holds it; one elsewhere is the pointer on
  // the buttons, as the mouse is.
  void HandleFinger(const SDL_TouchFingerEvent& finger, Uint32 type) {
    const glm::vec2 point = FingerPoint(finger);
    switch (type) {
      case SDL_FINGERDOWN:
        if (!engine.Service<Input>().touch_seen())
          engine.Service<PlayerInput>().SeeTouch();
        if (!touch.FingerDown(engine, finger.fingerId, point) && !pointer_finger) {
          pointer_finger = finger.fingerId;
          ui.PointerMoved(engine, point);
          ui.PointerDown(engine, point);
        }
        break;
      case SDL_FINGERMOTION:
        if (!touch.FingerMoved(engine, finger.fingerId, point) &&
            pointer_finger == finger.fingerId)
          ui.PointerMoved(engine, point);
        break;
      default:  // SDL_FINGERUP
        if (!touch.FingerUp(finger.fingerId) && pointer_finger == finger.fingerId) {
          ui.PointerUp(engine, point);
          pointer_finger.reset();
        }
        break;
    }
  }

  void SetKey(Key key, bool down) {
    if (down)
      held.insert(key);
    else
      held.erase(key);
    engine.Service<PlayerInput>().SetKey(key, down);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        engine.Quit(0);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (event.key.repeat != 0)
          break;
        if (event.key.keysym.scancode == SDL_SCANCODE_F9) {
          if (event.type == SDL_KEYDOWN && record_key)
            record_key();
          break;
        }
        if (const auto key = KeyOf(event.key.keysym.scancode))
          SetKey(*key, event.type == SDL_KEYDOWN);
        break;
      }
      // SDL also reports a touch as mouse events (which == SDL_TOUCH_MOUSEID); those are left to
      // the finger events, so a tap presses once.
      case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
          ui.PointerMoved(engine, CanvasPoint(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
          ui.PointerDown(engine, CanvasPoint(event.button.x, event.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
          ui.PointerUp(engine, CanvasPoint(event.button.x, event.button.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        HandleFinger(event.tfinger, event.type);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (controller == nullptr) {
          controller = SDL_GameControllerOpen(event.cdevice.which);
          if (controller != nullptr)
            Log::Info(std::string("Game controller: ") + SDL_GameControllerName(controller));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (controller != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                         controller)) == event.cdevice.which) {
          SDL_GameControllerClose(controller);
          controller = nullptr;
          controller_virtual = false;
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        switch (event.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_DPAD_UP:
          case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            ui.MoveFocus(engine, -1);
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            ui.MoveFocus(engine, 1);
            break;
          case SDL_CONTROLLER_BUTTON_A:
            ui.PressFocused(engine);
            break;
          case SDL_CONTROLLER_BUTTON_B:
          case SDL_CONTROLLER_BUTTON_BACK:
            SetKey(Key::Escape, true);
            break;
          case SDL_CONTROLLER_BUTTON_START:
            SetKey(Key::P, true);
            break;
          case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            SetKey(Key::N, true);
            break;
          case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            SetKey(Key::C, true);
            break;
          case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            SetKey(Key::F, true);
            break;
          default:
            break;
        }
        break;
      case SDL_CONTROLLERBUTTONUP:
        switch (event.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_B:
          case SDL_CONTROLLER_BUTTON_BACK:
            SetKey(Key::Escape, false);
            break;
          case SDL_CONTROLLER_BUTTON_START:
            SetKey(Key::P, false);
            break;
          case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            SetKey(Key::N, false);
            break;
          case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            SetKey(Key::C, false);
            break;
          case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            SetKey(Key::F, false);
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }

  SceneObject* Vehicle() const {
    for (const auto& root : engine.roots()) {
      if (root->shown() && root->tag() == player_tag)
        return root.get();
    }
    return engine.FindByTag(player_tag);
  }

  // Keys, the controller and the touch controls drive the played vehicle. Only a change is passed
  // on, so a script's `drive` holds until the player touches a control.
  void Drive() {
    DriveInput want = DriveInputOf(held, controller);
    const TouchDrive fingers = touch.Drive(engine);
    for (const Key key : fingers.keys) {
      if (!touch_keys.contains(key))
        SetKey(key, true);
    }
    for (const Key key : touch_keys) {
      if (!fingers.keys.contains(key))
        SetKey(key, false);
    }
    touch_keys = fingers.keys;
    want.throttle = std::clamp(want.throttle + fingers.throttle, -1.0f, 1.0f);
    want.steer = std::clamp(want.steer + fingers.steer, -1.0f, 1.0f);
    want.brake = std::max(want.brake, fingers.brake);
    SceneObject* vehicle = Vehicle();
    // A control held while the next vehicle appears (a new level) drives that one too.
    const bool new_vehicle =
        vehicle != nullptr && vehicle != applied_to.get() && want != DriveInput{};
    if (want == applied && !new_vehicle)
      return;
    applied = want;
    if (vehicle == nullptr)
      return;
    applied_to = vehicle->ref();
    if (auto* controller_component = vehicle->GetInChildren<VehicleController>()) {
      controller_component->SetInput(want.throttle, want.steer, want.brake);
      controller_component->SetHandbrake(want.handbrake);
    }
  }

  void Draw() {
    int w = 0, h = 0;
    Size(w, h);
    renderer->Draw(engine, blend, w, h, ui.look());
  }
};

SdlDesktop::SdlDesktop(std::unique_ptr<State> state) : state_(std::move(state)) {}
SdlDesktop::~SdlDesktop() {
  if (state_->steps_run > 0) {
    Log::Info("Window: " + std::to_string(state_->steps_run) + " steps, " +
              std::to_string(state_->frames_drawn) + " frames drawn");
  }
}

std::unique_ptr<SdlDesktop> SdlDesktop::Open(Engine& engine,
                                             const std::filesystem::path& content_dir,
                                             std::string player_tag, std::string& why) {
  if (!DisplayAvailable()) {
    why = "no display";
    return nullptr;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    why = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  // A machine without game controller support still plays with the keyboard and mouse.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Info(std::string("No game controllers: ") + SDL_GetError());
  auto state = std::make_unique<State>(engine);
  state->player_tag = std::move(player_tag);
  const ViewSettings settings = ReadViewSettings(engine);
  // Multisampled where the driver offers it; without, when it does not, or when it is a software
  // rasteriser and the player chose nothing. Which driver it is shows only in a context, so then
  // the first one is single-sampled and a multisampled one replaces it on a GPU: a software
  // rasteriser never sets aside the multisampled buffers.
  const auto open = [&](int samples) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    state->window = SDL_CreateWindow(
        engine.options().window_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (state->window == nullptr) {
      why = SDL_GetError();
      return false;
    }
    state->context = SDL_GL_CreateContext(state->window);
    if (state->context == nullptr) {
      why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
      SDL_DestroyWindow(state->window);
      state->window = nullptr;
      return false;
    }
    return true;
  };
  const auto close = [&] {
    SDL_GL_DeleteContext(state->context);
    state->context = nullptr;
    SDL_DestroyWindow(state->window);
    state->window = nullptr;
  };
  const char* missing = nullptr;
  const bool multisampled = settings.samples > 1;
  if (multisampled && !settings.samples_chosen) {
    if (!open(0))
      return nullptr;
    if (!gl::Load(missing)) {
      why = std::string("OpenGL lacks ") + missing;
      return nullptr;
    }
    if (!SoftwareRenderer()) {
      close();
      if (!open(settings.samples) && !open(0))
        return nullptr;
    }
  } else if (!open(settings.samples) && !(multisampled && open(0))) {
    return nullptr;
  }
  if (!gl::Load(missing)) {
    why = std::string("OpenGL lacks ") + missing;
    return nullptr;
  }
  int samples = 0;
  SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
  // Frames are paced by the loop itself, so scripted runs are not held to the display's rate.
  SDL_GL_SetSwapInterval(0);
  if (TTF_Init() != 0) {
    why = std::string("no text: ") + TTF_GetError();
    return nullptr;
  }
  state->ttf = true;
  state->renderer = std::make_unique<Renderer>(content_dir, settings.quality);
  if (!state->renderer->ok()) {
    why = "the renderer could not start";
    return nullptr;
  }
  Log::Info(std::string("Window: ") + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
            " with " + reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)));
  Log::Info("Window: shadows " +
            (settings.quality.shadow_size > 0
                 ? std::to_string(settings.quality.shadow_size) + " texels, " +
                       std::to_string(settings.quality.shadow_taps) + " taps"
                 : std::string("off")) +
            ", multisampling " + (samples > 1 ? std::to_string(samples) + "x" : "off"));

  if (const char* delay = std::getenv("VD_DRAW_DELAY_MS")) {
    const int ms = std::atoi(delay);
    if (ms > 0) {
      state->draw_delay = std::chrono::milliseconds(std::min(ms, 1000));
      Log::Info("Window: each drawn frame slowed by " + std::to_string(state->draw_delay.count()) +
                " ms (VD_DRAW_DELAY_MS)");
    }
  }
  state->audio = std::make_shared<OpenAlAudioBackend>(content_dir);
  SetAudioBackend(state->audio);
  engine.Service<AppServices>().SetAddressOpener([](std::string_view address) {
    Log::Info("Opening address " + std::string(address));
    OpenWithDesktop(address);
  });
  return std::make_unique<SdlDesktop>(std::move(state));
}

void SdlDesktop::LogicStep() {
  State& s = *state_;
  s.PumpEvents();
  s.audio->SetPaused(s.engine.audio_paused());
  s.Drive();
  s.engine.Frame();
  ++s.steps_run;
}

void SdlDesktop::DrawFrame() {
  State& s = *state_;
  s.Draw();
  SDL_GL_SwapWindow(s.window);
  ++s.frames_drawn;
  if (s.draw_delay.count() > 0)
    std::this_thread::sleep_for(s.draw_delay);
}

void SdlDesktop::Run(std::optional<int> steps) {
  State& s = *state_;
  using clock = std::chrono::steady_clock;
  const double step = s.engine.clock().frame_duration();
  int done = 0;
  while (!s.engine.quit_requested() && (!steps || done < *steps)) {
    const auto now = clock::now();
    // A stall (a dragged window, a slow first frame, a script's screenshot) counts as at most a
    // quarter second: the game falls behind the wall clock rather than racing to catch up.
    s.owed += std::min(std::chrono::duration<double>(now - s.last_tick).count(), 0.25);
    s.last_tick = now;
    int due = static_cast<int>((s.owed + 1e-9) / step);
    if (steps)
      due = std::min(due, *steps - done);
    for (int i = 0; i < due && !s.engine.quit_requested(); ++i) {
      if (i == due - 1)
        s.blend.Capture(s.engine);
      LogicStep();
      ++done;
    }
    s.owed = std::max(s.owed - due * step, 0.0);
    const bool behind = s.owed + 1e-9 >= step;
    // Drawn once caught up with the wall clock: a slow machine draws less often, never less game.
    if (due > 0 && !behind) {
      s.blend.SetAmount(static_cast<float>(s.owed / step));
      DrawFrame();
    }
    if (!behind && (!steps || done < *steps)) {
      std::this_thread::sleep_until(
          s.last_tick + std::chrono::duration_cast<clock::duration>(
                            std::chrono::duration<double>(step - s.owed)));
    }
  }
}

void SdlDesktop::RunFixedFrames(int count) {
  if (count > 0)
    Run(count);
}

void SdlDesktop::RunUntilQuit() {
  Run(std::nullopt);
}

bool SdlDesktop::SaveScreenshot(const std::filesystem::path& file) {
  State& s = *state_;
  // The last step exactly, whatever the wall clock: a screenshot is the game's state.
  s.blend.SetAmount(1.0f);
  s.Draw();
  int w = 0, h = 0;
  s.Size(w, h);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadBuffer(GL_BACK);
  gl::ReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  SDL_GL_SwapWindow(s.window);
  // GL's rows run bottom-up; a PNG's top-down.
  const int stride = w * 3;
  stbi_flip_vertically_on_write(1);
  // Unfiltered rows: quick to write, and simple for a test to read back.
  stbi_write_force_png_filter = 0;
  if (stbi_write_png(file.string().c_str(), w, h, 3, pixels.data(), stride) == 0) {
    Log::Error("Cannot write the screenshot " + file.string());
    return false;
  }
  Log::Info("Screenshot " + file.string());
  return true;
}

void SdlDesktop::OnRecordKey(std::function<void()> action) {
  state_->record_key = std::move(action);
}

bool SdlDesktop::AttachVirtualController(std::string& why) {
  State& s = *state_;
  if (s.controller != nullptr) {
    why = s.controller_virtual ? "the virtual controller is already attached"
                               : "a game controller is already connected";
    return false;
  }
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
    why = "no game controller support";
    return false;
  }
  // Every axis and button of the standard layout, in SDL's order, so that SDL maps it as a game
  // controller and its axis and button numbers are the layout's own.
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
  desc.name = "Virtual controller";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    why = SDL_GetError();
    return false;
  }
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  // It arrives as a plugged-in controller does, and is opened by the same event.
  s.PumpEvents();
  if (s.controller == nullptr ||
      SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s.controller)) != id) {
    why = "SDL did not open it as a game controller";
    SDL_JoystickDetachVirtual(index);
    return false;
  }
  s.controller_virtual = true;
  return true;
}

namespace {

// The virtual touch screen's device id: any id no real device reports.
constexpr SDL_TouchID kVirtualTouch = 0x7654;

SDL_Event FingerEvent(Uint32 type, int finger, glm::vec2 at) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.timestamp = SDL_GetTicks();
  event.tfinger.touchId = kVirtualTouch;
  event.tfinger.fingerId = finger;
  event.tfinger.x = at.x;
  event.tfinger.y = at.y;
  event.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
  return event;
}

}  // namespace

bool SdlDesktop::FingerDown(int finger, float x, float y, std::string& why) {
  State& s = *state_;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(s.window, &ww, &wh);
  if (ww <= 0 || wh <= 0 || x >= static_cast<float>(ww) || y >= static_cast<float>(wh)) {
    why = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
          std::to_string(ww) + "x" + std::to_string(wh) + " window";
    return false;
  }
  const glm::vec2 at{x / static_cast<float>(ww), y / static_cast<float>(wh)};
  // A finger already down slides to the new place, as a real one would.
  const bool moving = s.virtual_fingers.contains(finger);
  s.virtual_fingers[finger] = at;
  SDL_Event event = FingerEvent(moving ? SDL_FINGERMOTION : SDL_FINGERDOWN, finger, at);
  if (SDL_PushEvent(&event) < 0) {
    why = SDL_GetError();
    return false;
  }
  return true;
}

bool SdlDesktop::FingerUp(int finger, std::string& why) {
  State& s = *state_;
  const auto at = s.virtual_fingers.find(finger);
  if (at == s.virtual_fingers.end()) {
    why = "finger " + std::to_string(finger) + " is not down";
    return false;
  }
  SDL_Event event = FingerEvent(SDL_FINGERUP, finger, at->second);
  s.virtual_fingers.erase(at);
  if (SDL_PushEvent(&event) < 0) {
    why = SDL_GetError();
    return false;
  }
  return true;
}

bool SdlDesktop::SetVirtualAxis(std::string_view axis, float value, std::string& why) {
  const SDL_GameControllerAxis number =
      SDL_GameControllerGetAxisFromString(std::string(axis).c_str());
  if (number == SDL_CONTROLLER_AXIS_INVALID) {
    why = "no axis " + std::string(axis);
    return false;
  }
  const bool trigger =
      number == SDL_CONTROLLER_AXIS_TRIGGERLEFT || number == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  if (!(value >= (trigger ? 0.0f : -1.0f) && value <= 1.0f)) {
    why = std::string(axis) + (trigger ? " takes 0..1" : " takes -1..1");
    return false;
  }
  SDL_Joystick* joystick = state_->VirtualJoystick(why);
  if (joystick == nullptr)
    return false;
  // A trigger's raw travel spans the whole axis, at rest at its minimum.
  const float raw = trigger ? -32768.0f + value * 65535.0f : value * 32767.0f;
  if (SDL_JoystickSetVirtualAxis(joystick, number, static_cast<Sint16>(std::lround(raw))) != 0) {
    why = SDL_GetError();
    return false;
  }
  return true;
}

bool SdlDesktop::SetVirtualButton(std::string_view button, bool down, std::string& why) {
  const SDL_GameControllerButton number =
      SDL_GameControllerGetButtonFromString(std::string(button).c_str());
  if (number == SDL_CONTROLLER_BUTTON_INVALID) {
    why = "no button " + std::string(button);
    return false;
  }
  SDL_Joystick* joystick = state_->VirtualJoystick(why);
  if (joystick == nullptr)
    return false;
  if (SDL_JoystickSetVirtualButton(joystick, number, down ? SDL_PRESSED : SDL_RELEASED) != 0) {
    why = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace vd

// The module's entry, found by name when the executable loads it.
extern "C" [[gnu::visibility("default")]] vd::Desktop* VdOpenDesktop(
    vd::Engine& engine, const std::filesystem::path& content_dir, const std::string& player_tag,
    std::string& why) {
  static_assert(std::is_same_v<decltype(&VdOpenDesktop), vd::OpenDesktopEntry>);
  return vd::SdlDesktop::Open(engine, content_dir, player_tag, why).release();
}

// The gameplay controller's screen around the level: its buttons, sounds, message panel and
// arrow.
#include "gameplay/Vorlan_GameController.h"

#include "economy/Vorlan_AdsManager.h"
#include "gameplay/ArrowPointer.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/saturating.h"

namespace vorlan {
namespace {

using vd::SetShown;

}  // namespace

// OnLevelCheck calls this before it plays the win or loss clip, so the music objects are already
// hidden when that clip is asked for.
void Vorlan_GameController::DisableAudio() {
  for (const auto& music : SFX_Elements.BGMusicLoops)
    SetShown(music, false);
}

// OnLevelStatus gets here only after its last delay, and only if no revive came in the meantime.
void Vorlan_GameController::ShowAd() {
  Vorlan_AdsManager::ShowInterstitial("Game Play - Level : " + std::to_string(setup.level()));
}

void Vorlan_GameController::ShowAlertObject(int index) {
  // The index counts from 0: with three modes, 0 to 2 pass, while -1 and 3 return without a log
  // line.
  if (index < 0 || static_cast<std::size_t>(index) >= gameModes.size())
    return;
  SetShown(gameModes[static_cast<std::size_t>(index)].alertObject, true);
}

void Vorlan_GameController::PauseGame() {
  // Time and sound are halted separately, so ResumeGame has to undo both.
  engine().clock().SetTimeScale(kPausedTimeScale);
  engine().SetAudioPaused(true);
}

void Vorlan_GameController::ResumeGame() {
  engine().clock().SetTimeScale(kNormalTimeScale);
  engine().SetAudioPaused(false);
}

void Vorlan_GameController::RetryLevel() {
  engine().clock().SetTimeScale(kNormalTimeScale);
  SetShown(Game_Elements.LoadingScreen, true);
  // CurrentLevel stays as it is, so the same screen is loaded for the same level.
  engine().LoadScreen(engine().screen_position());
}

void Vorlan_GameController::NextLevel() {
  engine().clock().SetTimeScale(kNormalTimeScale);
  // This returns before CurrentLevel is raised, so the session never moves past PlayableLevels
  // from here. Without a FinalComplete panel nothing changes on screen; OnLevelStatus hides the
  // Next button in that case.
  if (LevelOutcome::IsLastLevel(setup.level(), PlayableLevels)) {
    // After the mode's last level the win panel gives way to the mode's closing panel.
    if (Game_Elements.FinalComplete) {
      SetShown(Game_Elements.LevelComplete, false);
      SetShown(Game_Elements.FinalComplete, true);
    }
    return;
  }
  GameManager& session = GameManager::Instance();
  // Raised before the load is requested, e.g. from 4 to 5; at the type's maximum it stays put
  // instead of overflowing. The unlock is separate: UpdateLevel did it at the win.
  session.CurrentLevel = vd::SaturatingAdd(session.CurrentLevel, 1);
  SetShown(Game_Elements.LoadingScreen, true);
  LoadScene(NextScene);
}

void Vorlan_GameController::MainMenu() {
  engine().clock().SetTimeScale(kNormalTimeScale);
  SetShown(Game_Elements.LoadingScreen, true);
  LoadScene(PreviousScene);
}

void Vorlan_GameController::playGemAudio() {
  PlayEffect(SFX_Elements.GemCollected);
}

void Vorlan_GameController::playCoinAudio() {
  PlayEffect(SFX_Elements.CoinCollected);
}

void Vorlan_GameController::playHealthAudio() {
  PlayEffect(SFX_Elements.HealthCollected);
}

void Vorlan_GameController::playObjAudio() {
  PlayEffect(SFX_Elements.OBJ);
}

void Vorlan_GameController::ShowMessage(std::string value) {
  vd::TextLabel* label = MessageObj.get();
  if (label == nullptr)
    return;
  // The text is set before the panel is shown, so the panel doesn't open with the previous
  // message.
  label->SetText(std::move(value));
  if (vd::SceneObject* panel = label->object().parent())
    panel->SetShown(true);
}

// ActivateFinishPoint calls this for each finish point it shows, so the target moves on with the
// objectives.
void Vorlan_GameController::PointArrowAt(vd::SceneObject& finishPoint) {
  // Hidden outside mode Default, or none in the screen: nothing to point.
  if (ArrowPointer* arrow = engine().FindFirst<ArrowPointer>())
    arrow->Target = finishPoint.ref();
}

void Vorlan_GameController::PlayEffect(const vd::AssetPath& clip) {
  vd::SceneObject* fx = FX_AudioSource.get();
  if (fx == nullptr)
    return;
  if (auto* source = fx->Get<vd::AudioSource>())
    source->PlayOnce(clip.file);
}

}  // namespace vorlan

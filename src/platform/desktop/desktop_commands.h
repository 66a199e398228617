// The window's playtest commands: screenshot, the virtual game controller's pad commands and
// the virtual touch screen's finger commands.
// Built into the executable, not the window module, so that every run parses them; they run on
// the Desktop the runner is given (ScriptRunner::Provide), and without one they are not available.
#pragma once

namespace vd {

class ScriptCommands;

//   screenshot FILE            Desktop::SaveScreenshot; an error when it cannot be written.
//   pad attach                 Desktop::AttachVirtualController.
//   pad axis AXIS VALUE        Desktop::SetVirtualAxis.
//   pad button BUTTON down|up  Desktop::SetVirtualButton.
//   finger down X Y [ID]       Desktop::FingerDown.
//   finger up [ID]             Desktop::FingerUp.
// A refusal of the window is an error line with its reason.
void RegisterDesktopScriptCommands(ScriptCommands& commands);

}  // namespace vd

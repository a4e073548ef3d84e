/*
 * Puts the delegate's window on the X display through an X11WindowHost, and manages one alert
 * about missing audio output. openEditorWindow returns nothing, with a reason, when the delegate
 * has no window or the host cannot open. Otherwise it shows the alert when output is not running,
 * then installs the close handler. tellAudioOutputRuns later dismisses that alert, recognising it
 * by the title both functions share.
 */
#include "app/CorvaneWindow.h"

#include "app/Lumora_AppDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/x11/X11WindowHost.h"

namespace AppShell {

namespace {

// The title doubles as the alert's tag: tellAudioOutputRuns dismisses a presented alert only when
// its title equals this.
constexpr char const* kNoAudioOutput = "No Audio Output";

void tellNoAudioOutput(Platform::Window& window)
{
    Platform::ViewController* root = window.rootViewController();
    if (!root)
        return;
    auto alert = Platform::AlertController::alertControllerWithTitle(
        kNoAudioOutput,
        "Corvane could not reach a sound server; the editor works, and Corvane plays as soon as a JACK server runs.",
        Platform::AlertController::Style::Alert);
    alert->addAction(Platform::AlertAction::actionWithTitle("OK", Platform::AlertAction::Style::Default, {}));
    root->presentViewController(alert, false);
}

} // namespace

std::unique_ptr<Platform::X11WindowHost> openEditorWindow(Lumora_AppDelegate& delegate, bool audioOutputRunning,
                                                          std::function<void()> onClose, std::string& error)
{
    std::shared_ptr<Platform::Window> window = delegate.window();
    if (!window) {
        error = "the app has no window";
        return nullptr;
    }
    Platform::X11WindowHost::Options options;
    options.minimumSize = smallestEditorWindow;
    auto host = std::make_unique<Platform::X11WindowHost>(window, options, Platform::RunLoop::main());
    // The host is built even without a display; isOpen tells, and the host's error becomes the
    // caller's reason.
    if (!host->isOpen()) {
        error = host->error();
        return nullptr;
    }
    if (!audioOutputRunning)
        tellNoAudioOutput(*window);
    host->setCloseHandler(std::move(onClose));
    return host;
}

void tellAudioOutputRuns(Lumora_AppDelegate& delegate)
{
    std::shared_ptr<Platform::Window> window = delegate.window();
    Platform::ViewController* root = window ? window->rootViewController() : nullptr;
    auto* alert = root ? dynamic_cast<Platform::AlertController*>(root->presentedViewController()) : nullptr;
    if (alert && alert->title() == kNoAudioOutput)
        root->dismissViewControllerAnimated(false);
}

} // namespace AppShell

/*
 * Wires the app's own screens into the shared screens code once per process. The shared settings
 * panels are registered first, and then the app's About panel, sync method names, sync selector
 * factory and transport panel factory are set over them. attachToApplication gives
 * ABLNotificationView weak ways to reach the key window and the app's active state, so that view
 * never keeps either alive and sees null or inactive once they are gone.
 */
#include "app/screens/AppScreens.h"

#include "app/Application.h"
#include "app/screens/About_ViewController_App.h"
#include "app/screens/Lumora_InterAppAudioTransportView.h"
#include "app/screens/SyncMethodSelector_VwCtrlr_App.h"
#include "linkkit/views/ABLNotificationView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "screens/settings/base/Lumora_SettingPanelRegistry.h"
#include "screens/settings/nib/SettingsPanelVwsNib.h"
#include "screens/settings/screen/Lumora_SettingsVwCtrlr.h"
#include "screens/settings/sync/SyncMethodNames.h"
#include "screens/settings/sync/SyncMidiPanelsNib.h"

#include <mutex>

namespace {

using Platform::Rect;
using namespace SettingsPanelVwsNib;

// The About panel of the shared file, with its button aimed at the app's About screen.
std::shared_ptr<Lumora_SettingPanelView> appAboutPanel()
{
    // The button sits at the row's right edge, centred vertically: with height 29 its top is
    // (rowHeight - 29) / 2. Pinning it Right keeps it there as the panel widens.
    auto panel = makePanel<About_SettingPanelView_App>(rowHeight, "About", 180);
    double const width = 80;
    double const height = 29;
    auto button = std::make_shared<Platform::Button>(
        Rect(fileWidth - margin - width, (rowHeight - height) / 2, width, height), Platform::Button::Type::System);
    button->setTitle("Show", Platform::ControlState::Normal);
    panel->addPart(button, Lumora_PinnedPartsView::Pin::Right);
    button->addTarget(panel.get(), &About_SettingPanelView_App::actionShowAppAbout, Platform::ControlEvents::TouchUpInside);
    return panel;
}

} // namespace

namespace AppScreens {

void registerAppScreens()
{
    static std::once_flag once;
    // call_once makes repeat calls harmless, and any concurrent caller waits until every
    // registration is done.
    std::call_once(once, [] {
        // The shared panels first, so that the app's variants replace them.
        registerSettingsNibs();
        registerSyncAndMidiPanels();
        // The host the app follows (stored as method 2) is JACK's transport here.
        SyncMethodNames::setNames({"Internal", "MIDI", "JACK Transport", "Ableton Link"});
        SyncMethodSelector_VwCtrlr::setFactory([](std::shared_ptr<Lumora_Core> const& core) -> std::shared_ptr<SyncMethodSelector_VwCtrlr> {
            return SyncMethodSelector_VwCtrlr_App::create(core);
        });
        // This is keyed by the shared About class, so a request for that class gets appAboutPanel
        // instead of the plain panel.
        Lumora_SettingPanelRegistry::registerPanel(Lumora_SettingPanelClass::of<About_SettingPanelView>(), appAboutPanel);
        Lumora_InterAppAudioTransportView::registerFactory();
    });
}

void attachToApplication(std::weak_ptr<AppShell::Application> application, std::weak_ptr<Platform::Window> window)
{
    ABLNotificationView::setKeyWindowSource([window] { return window.lock(); });
    // An expired application counts as inactive.
    ABLNotificationView::setApplicationActiveSource([application] {
        auto app = application.lock();
        return app && app->applicationState() == AppShell::Application::State::Active;
    });
}

} // namespace AppScreens

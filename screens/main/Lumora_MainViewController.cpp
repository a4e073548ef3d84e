/*
 * Shared main-screen behaviour. A single arpeggiator editor factory is held in a function-local
 * static. Sub-screens are presented either modally or as popovers, depending on the core's
 * subViewControllerStyle, and the last one is recorded. The sound preset browser, the MIDI-mapping
 * browser and the settings screen are each created, titled, sized from their own loaded view and
 * then handed to presentSubScreen.
 */
#include "screens/main/Lumora_MainViewController.h"

#include "engine/audio/iAudioEngine.h"
#include "engine/documents/PresetDocFileManager.h"
#include "model/core/Lumora_Core.h"
#include "platform/ui/NavigationController.h"
#include "screens/browser/Lumora_PrstDocFileBrwsVwCtrlr.h"

namespace {

Lumora_MainViewController::ArpeggiatorEditorFactory& arpFactory()
{
    // The function-local static is built on first use, so setting it never depends on static
    // initialisation order; one factory serves every screen.
    static Lumora_MainViewController::ArpeggiatorEditorFactory factory;
    return factory;
}

} // namespace

void Lumora_MainViewController::setArpeggiatorEditorFactory(ArpeggiatorEditorFactory factory)
{
    // Replaces any earlier factory; an empty function leaves the arpeggiator button with nothing
    // to open.
    arpFactory() = std::move(factory);
}

Lumora_MainViewController::ArpeggiatorEditorFactory const& Lumora_MainViewController::arpeggiatorEditorFactory()
{
    return arpFactory();
}

std::shared_ptr<Lumora_Core> Lumora_MainViewController::sharedCore() const
{
    // Obtains a shared_ptr through shared_from_this, so it shares ownership with the core's
    // existing owner rather than creating a second one. The result is null when there is no core.
    return core() ? std::static_pointer_cast<Lumora_Core>(core()->shared_from_this()) : nullptr;
}

void Lumora_MainViewController::presentSubScreen(std::shared_ptr<Platform::ViewController> controller,
                                                 Platform::Size contentSize, Platform::View* source,
                                                 std::vector<Platform::View*> passthroughViews, unsigned arrows,
                                                 std::optional<Platform::Color> backgroundColor,
                                                 std::optional<double> contentScale)
{
    // A null controller is ignored and lastPresented_ keeps its previous value.
    if (!controller)
        return;
    lastPresented_ = controller;
    // Style 1 presents modally; any other style, or no core at all, presents as a popover.
    if (core() && core()->subViewControllerStyle() == 1)
        modalViewController(std::move(controller));
    else
        popoverViewController(std::move(controller), contentSize, source, std::move(passthroughViews), arrows,
                              backgroundColor, contentScale);
}

void Lumora_MainViewController::showSoundPresetFileBrowserInView(Platform::View* view,
                                                                 std::vector<Platform::View*> passthroughViews,
                                                                 std::optional<Platform::Color> backgroundColor)
{
    // With no engine nothing happens. A null manager is rejected later, in showPresetFileBrowser.
    if (auto* engine = audioEngine())
        showPresetFileBrowser(engine->soundPresetFileManager(), view, std::move(passthroughViews), backgroundColor);
}

void Lumora_MainViewController::showMidiMappingPresetFileBrowserInView(Platform::View* view,
                                                                       std::vector<Platform::View*> passthroughViews,
                                                                       std::optional<Platform::Color> backgroundColor)
{
    if (auto* engine = audioEngine())
        showPresetFileBrowser(engine->midiMappingFileManager(), view, std::move(passthroughViews), backgroundColor);
}

void Lumora_MainViewController::showPresetFileBrowser(Lumora::PresetDocFileManager* manager, Platform::View* view,
                                                      std::vector<Platform::View*> passthroughViews,
                                                      std::optional<Platform::Color> backgroundColor)
{
    if (!manager || !core())
        return;
    auto browser = Lumora_PrstDocFileBrwsVwCtrlr::create(manager, core()->isPlugin(), true);
    if (!browser)
        return;
    browser->setTitle(manager->name());
    // The popover takes the browser view's own frame size, or a zero size when it has no view.
    Platform::Size const size = browser->view() ? browser->view()->frame().size : Platform::Size{};
    presentSubScreen(browser, size, view, std::move(passthroughViews), 15, backgroundColor);
}

void Lumora_MainViewController::showSettingsInView(Platform::View* view, std::vector<Platform::View*> passthroughViews,
                                                   std::optional<Platform::Color> backgroundColor,
                                                   std::optional<PanelClasses> panelClasses, PanelViewBlock panelBlock)
{
    // A failed creation presents nothing and leaves lastPresented_ unchanged.
    auto settings = Lumora_SettingsVwCtrlr::create(sharedCore(), std::move(panelClasses), std::move(panelBlock));
    if (!settings)
        return;
    auto const bundle = Platform::Bundle::main();
    // The title is localised through the main bundle, with the plain key as fallback when there is
    // no bundle.
    settings->setTitle(bundle ? bundle->localizedStringForKey("Settings", "") : std::string("Settings"));
    Platform::Size const size = settings->view() ? settings->view()->frame().size : Platform::Size{};
    // The navigation controller is what gets presented and recorded, while the content size comes
    // from the settings view inside it.
    auto navigation = Platform::NavigationController::withRootViewController(settings);
    presentSubScreen(navigation, size, view, std::move(passthroughViews), 8, backgroundColor);
}

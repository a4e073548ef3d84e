/*
 * Keeps one process-wide panel factory behind a mutex, so screens code can register it at start
 * and the app delegate can make a panel without knowing its type. make copies the factory under
 * the lock and calls it outside, so a factory that itself calls setFactory cannot deadlock.
 * placeIn docks the panel in MainFrameView's row-end room when the root view is one and is loaded,
 * else on the window.
 */
#include "app/TransportPanel.h"

#include <mutex>

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/main/nibs/MainFrameView.h"

namespace AppShell {

namespace {

std::mutex factoryLock;

TransportPanel::Factory& registeredFactory() {
    static TransportPanel::Factory factory;
    return factory;
}

} // namespace

void TransportPanel::setFactory(Factory factory) {
    std::lock_guard guard(factoryLock);
    registeredFactory() = std::move(factory);
}

std::shared_ptr<TransportPanel> TransportPanel::make(Platform::OutputUnit* audioUnit,
                                                     std::shared_ptr<Platform::Audiobus::Controller> const& audiobus) {
    Factory factory;
    {
        std::lock_guard guard(factoryLock);
        factory = registeredFactory();
    }
    return factory ? factory(audioUnit, audiobus) : nullptr;
}

void TransportPanel::placeIn(Platform::Window& window) {
    Platform::ViewController* root = window.rootViewController();
    // An unloaded root view is not cast, so asking for the panel's place never forces the main
    // view to load.
    auto* main = root && root->isViewLoaded() ? dynamic_cast<MainFrameView*>(root->view()) : nullptr;
    Platform::View& place = main ? main->rowEndDock() : window;
    place.addSubview(self<TransportPanel>());
    relayoutPlace();
}

void TransportPanel::relayoutPlace() {
    // Every ancestor is marked, not only the superview, since the view keeping room for the panel
    // may lie further up.
    for (Platform::View* v = superview(); v; v = v->superview())
        v->setNeedsLayout();
}

bool TransportPanel::hasMyself(Platform::Window const* window) const {
    return window != nullptr && isDescendantOfView(window);
}

} // namespace AppShell

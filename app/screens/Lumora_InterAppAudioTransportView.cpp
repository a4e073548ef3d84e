/*
 * Builds and runs the inter-app audio transport panel. build wires the output unit's property
 * listeners, three notification observers and the subviews. Changes funnel into isHostConnected
 * and updateHostState, which refresh connected_, playing_, recording_ and playTime_, and
 * updateTransportControls turns those into button styles, the icon and visibility. When the
 * program's own transport stands in for an inter-app host, a 0.1 s timer polls it and button
 * presses go to it instead of the unit. Each callback holds the panel weakly, so none keeps it
 * alive.
 */
#include "app/screens/Lumora_InterAppAudioTransportView.h"

#include "app/Application.h"
#include "app/screens/TransportButton.h"
#include "platform/audio/AudioUnitServices.h"
#include "platform/audiobus/AudiobusController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cstdio>
#include <mutex>

namespace {

using Platform::Rect;
namespace IAA = Platform::InterAppAudio;
using Property = Platform::OutputUnit::Property;

// Guards urlOpener, which setURLOpener may replace from any thread while gotoHost reads it.
std::mutex openerLock;
std::function<void(std::string const&)>& urlOpener()
{
    // As a function-local static it is built on first use, independent of the order in which
    // static objects are initialised.
    static std::function<void(std::string const&)> opener;
    return opener;
}

// The device orientation last reported; none reported yet means the screen's shape decides.
int reportedOrientation = Lumora_InterAppAudioTransportView::Unknown;

void logError(Platform::AudioStatus status, char const* call)
{
    // The status is printed as a plain int, and snprintf cuts an overlong call text to fit rather
    // than overrun the buffer.
    char line[512];
    std::snprintf(line, sizeof line, "error %d from %s", static_cast<int>(status), call);
    Platform::log(line);
}

// The host's icon at the icon view's size: this platform's hosts have no pictures of their own,
// so a connected host shows the generic app tile, drawn once (copies of an image share pixels).
Platform::Image drawGenericHostIcon(Platform::Size size)
{
    Platform::BitmapContext bitmap(size, false, 2);
    Platform::GraphicsContext& gc = bitmap.context();
    gc.setFillColor(Platform::Color(0.2, 0.45, 0.85, 1));
    // The corner radius is 22% of the width: at buttonSize 30 x 30 that is 6.6 points.
    gc.fillPath(Platform::BezierPath::withRoundedRect(Rect(0, 0, size.width, size.height), size.width * 0.22));
    gc.setFillColor(Platform::Color::whiteColor());
    // Each shape is placed in fractions of the size, so the drawing scales with buttonSize.
    gc.fillEllipseInRect(Rect(size.width * 0.22, size.height * 0.52, size.width * 0.26, size.height * 0.22));
    gc.fillRect(Rect(size.width * 0.42, size.height * 0.2, size.width * 0.06, size.height * 0.44));
    gc.fillRect(Rect(size.width * 0.42, size.height * 0.2, size.width * 0.3, size.height * 0.08));
    return bitmap.makeImage();
}

Platform::Image const& genericHostIcon()
{
    // Drawn once, on the first call, at buttonSize; C++ makes this static's initialisation
    // thread-safe.
    static Platform::Image const icon = drawGenericHostIcon(Lumora_InterAppAudioTransportView::buttonSize);
    return icon;
}

} // namespace

void Lumora_InterAppAudioTransportView::registerFactory()
{
    // The lambda only converts the concrete pointer to the base type; each call makes a new panel.
    AppShell::TransportPanel::setFactory(
        [](Platform::OutputUnit* unit, std::shared_ptr<Platform::Audiobus::Controller> const& audiobus)
            -> std::shared_ptr<AppShell::TransportPanel> { return initWithAudioUnit(unit, audiobus); });
}

void Lumora_InterAppAudioTransportView::setURLOpener(std::function<void(std::string const&)> opener)
{
    std::lock_guard guard(openerLock);
    urlOpener() = std::move(opener);
}

std::shared_ptr<Lumora_InterAppAudioTransportView> Lumora_InterAppAudioTransportView::initWithAudioUnit(
    Platform::OutputUnit* audioUnit, std::shared_ptr<Platform::Audiobus::Controller> audiobus)
{
    // build runs only after make_shared, since it takes weak pointers to the panel through
    // self<...>().
    auto panel = std::make_shared<Lumora_InterAppAudioTransportView>();
    panel->build(audioUnit, std::move(audiobus));
    return panel;
}

Lumora_InterAppAudioTransportView::Lumora_InterAppAudioTransportView()
    : TransportPanel()
{
}

Lumora_InterAppAudioTransportView::~Lumora_InterAppAudioTransportView()
{
    // Unregisters the three observers and stops the poll timer so their closures do not stay
    // registered after the panel; their weak pointers could no longer lock anyway.
    auto& center = Platform::NotificationCenter::defaultCenter();
    center.removeObserver(orientationObservation_);
    center.removeObserver(foregroundObservation_);
    center.removeObserver(hostTransportObservation_);
    if (hostTransportWatch_)
        hostTransportWatch_->invalidate();
    disconnectHost();
}

void Lumora_InterAppAudioTransportView::build(Platform::OutputUnit* audioUnit,
                                              std::shared_ptr<Platform::Audiobus::Controller> audiobus)
{
    unit_ = audioUnit;
    audiobus_ = std::move(audiobus);
    // The second argument is only text for the error log, naming the call that failed.
    listen(Property::IsInterAppConnected,
           "AudioUnitAddPropertyListener( audioUnit, kAudioUnitProperty_IsInterAppConnected, "
           "audioUnitPropertyChangedListener_, (__bridge void*)self)");
    listen(Property::HostTransportState,
           "AudioUnitAddPropertyListener( audioUnit, kAudioOutputUnitProperty_HostTransportState, "
           "audioUnitPropertyChangedListener_, (__bridge void*)self)");

    // A weak pointer lets the notification centre never keep the panel alive; a notification after
    // release does nothing.
    std::weak_ptr<Lumora_InterAppAudioTransportView> weak = self<Lumora_InterAppAudioTransportView>();
    auto& center = Platform::NotificationCenter::defaultCenter();
    orientationObservation_ = center.addObserver(orientationDidChangeNotification, nullptr,
        [weak](Platform::Notification const& n) { if (auto s = weak.lock()) s->didChangedOrientation(n); });
    foregroundObservation_ = center.addObserver(willEnterForegroundNotification, nullptr,
        [weak](Platform::Notification const&) { if (auto s = weak.lock()) s->appWillEnterForeground(); });
    hostTransportObservation_ = center.addObserver(AppShell::HostTransport::didChangeNotification, nullptr,
        [weak](Platform::Notification const&) { if (auto s = weak.lock()) s->hostTransportChanged(); });

    // Starts hidden; show reveals it only when asked while no Audiobus session is connected.
    setHidden(true);
    setBackgroundColor(Platform::Color(0.8, 0.8, 0.8, 1));
    setAlpha(0.8);
    layer().cornerRadius = 5;
    // Together with the corner radius, this clips the subviews to the rounded corners too.
    layer().masksToBounds = true;
    setClipsToBounds(true);
    auto pan = std::make_shared<Platform::PanGestureRecognizer>();
    pan->addTarget(this, &Lumora_InterAppAudioTransportView::dragView);
    addGestureRecognizer(pan);

    hostIconView_ = std::make_shared<Platform::ImageView>(Rect({0, 0}, buttonSize));
    hostIconView_->setBackgroundColor(Platform::Color::grayColor());
    hostIconView_->setUserInteractionEnabled(true);
    auto tap = std::make_shared<Platform::TapGestureRecognizer>();
    // The tap leaves touches to the icon view instead of cancelling them once it recognises.
    tap->setCancelsTouchesInView(false);
    tap->addTarget(this, &Lumora_InterAppAudioTransportView::hostIconPushed);
    hostIconView_->addGestureRecognizer(tap);
    addSubview(hostIconView_);

    // Each Spec names the member to fill, the drawing style, the colour and the action fired on
    // TouchUpInside, so the loop builds the three buttons alike.
    struct Spec {
        std::shared_ptr<TransportButton>* button;
        int style;
        Platform::Color color;
        void (Lumora_InterAppAudioTransportView::*action)(Platform::Control*);
    };
    for (Spec const& spec : {Spec{&rewindButton_, TransportButton::Rewind, Platform::Color::darkGrayColor(),
                                  &Lumora_InterAppAudioTransportView::rewindButtonPushed},
                             Spec{&playButton_, TransportButton::Play, Platform::Color::darkGrayColor(),
                                  &Lumora_InterAppAudioTransportView::playButtonPushed},
                             Spec{&recordButton_, TransportButton::Record, Platform::Color::redColor(),
                                  &Lumora_InterAppAudioTransportView::recordButtonPushed}}) {
        auto button = std::make_shared<TransportButton>(Rect({0, 0}, buttonSize));
        button->setFillColor(spec.color);
        button->setDrawingStyle(spec.style);
        button->addTarget(this, spec.action, Platform::ControlEvents::TouchUpInside);
        addSubview(button);
        *spec.button = std::move(button);
    }
    // columnSize by default: 5 + 30 + 5 = 40 wide, 30 + 30 + 3 * (30 + 10) + 30 = 210 tall.
    setFrame(Rect({0, 0}, columnSize));
    // A desktop window changes size at will: the panel keeps to the right edge and to its height
    // in the window, as the window's own parts follow it.
    setAutoresizingMask(Platform::Autoresizing::FlexibleLeftMargin | Platform::Autoresizing::FlexibleTopMargin |
                        Platform::Autoresizing::FlexibleBottomMargin);
    // Lays out now so the parts stand in their column places before the panel is first shown.
    layoutIfNeeded();
    // The program may have been playing through its transport before the panel was made.
    if (AppShell::HostTransport::current())
        hostTransportChanged();
}

// The listener outlives nothing it does not own: it holds the panel weakly and only posts.
void Lumora_InterAppAudioTransportView::listen(Property property, char const* call)
{
    // Without a unit no listener is added and nothing is logged.
    if (!unit_)
        return;
    std::weak_ptr<Lumora_InterAppAudioTransportView> weak = self<Lumora_InterAppAudioTransportView>();
    Platform::AudioStatus const status = Platform::AudioUnitServices::addPropertyListener(
        unit_, property, [weak](Property changed) {
            // The listener may fire on the platform's audio thread, so it only posts;
            // propertyChanged runs later on the main queue, and only if the panel still exists.
            Platform::RunLoop::main().post([weak, changed] {
                if (auto panel = weak.lock())
                    panel->propertyChanged(changed);
            });
        });
    if (status != Platform::AudioErr::None)
        logError(status, call);
}

void Lumora_InterAppAudioTransportView::propertyChanged(Property property)
{
    // Any other property is ignored and causes no redraw.
    if (property == Property::HostTransportState)
        updateHostState();
    else if (property == Property::IsInterAppConnected)
        isHostConnected();
    else
        return;
    updateTransportControls();
}

bool Lumora_InterAppAudioTransportView::audiobusConnected() const { return audiobus_ && audiobus_->connected(); }

void Lumora_InterAppAudioTransportView::show(bool visible)
{
    // Hidden unless asked to show, and visible=true still hides while Audiobus is connected.
    bool const hidden = !(visible && !audiobusConnected());
    // An unchanged visibility returns early, so repeated updateTransportControls calls do not
    // re-lay out the ancestors each time.
    if (hidden == isHidden())
        return;
    setHidden(hidden);
    relayoutPlace();
}

Platform::Size Lumora_InterAppAudioTransportView::sizeThatFits(Platform::Size room) const
{
    // For example, a room 200 tall gets gridSize, 2*5 + 2*30 + 6 = 76 wide by 2*3 + 2*30 + 6 = 72
    // tall; a room 210 or taller gets the 40 x 210 column.
    return room.height >= columnSize.height ? columnSize : gridSize;
}

void Lumora_InterAppAudioTransportView::layoutSubviews()
{
    TransportPanel::layoutSubviews();
    Platform::View* const parts[] = {hostIconView_.get(), rewindButton_.get(), playButton_.get(), recordButton_.get()};
    // The arrangement follows the bounds actually given, with the same 210-point threshold as
    // sizeThatFits.
    bool const column = bounds().height() >= columnSize.height;
    for (int i = 0; i < 4; ++i) {
        if (!parts[i])
            continue;
        // In the column, part i stands at x 5, y 30 + i*40, so the record button (i = 3) is at y
        // 150. In the grid, i%2 picks the column and i/2 the row, 36 points apart, and the
        // 72-point grid is centred vertically in the bounds.
        Platform::Point const at =
            column ? Platform::Point{margine.width, margine.height + i * (buttonSize.height + buttonSpacer)}
                   : Platform::Point{margine.width + (i % 2) * (buttonSize.width + gridSpacer),
                                     (bounds().height() - gridSize.height) / 2 + gridMargin +
                                         (i / 2) * (buttonSize.height + gridSpacer)};
        parts[i]->setFrame(Rect(at, buttonSize));
    }
}

// ---- the host

bool Lumora_InterAppAudioTransportView::interAppConnected() const
{
    // A failed query counts as not connected; with no unit the query is not made and the answer is
    // false.
    std::uint32_t connected = 0;
    if (unit_ && IAA::isInterAppConnected(unit_, &connected) != Platform::AudioErr::None)
        connected = 0;
    return connected != 0;
}

std::shared_ptr<AppShell::HostTransport> Lumora_InterAppAudioTransportView::servedHost() const
{
    // An inter-app host wins; the program's transport stands in only while none is connected, and
    // only while it reports itself available.
    if (interAppConnected())
        return nullptr;
    auto host = AppShell::HostTransport::current();
    return host && host->available() ? host : nullptr;
}

void Lumora_InterAppAudioTransportView::hostTransportChanged()
{
    // isHostConnected runs first so the controls draw fresh state; watchServedHost then starts or
    // stops polling to match whether a program transport exists.
    isHostConnected();
    updateTransportControls();
    watchServedHost();
}

// The program's transport tells nobody when another program moves it: while there is one, the
// panel looks at it ten times a second and redraws only what changed.
void Lumora_InterAppAudioTransportView::watchServedHost()
{
    // Without a program transport, polling stops and the timer is dropped.
    if (!AppShell::HostTransport::current()) {
        if (hostTransportWatch_)
            hostTransportWatch_->invalidate();
        hostTransportWatch_.reset();
        return;
    }
    // At most one timer exists; a running one is kept.
    if (hostTransportWatch_)
        return;
    constexpr double kWatchInterval = 0.1;
    std::weak_ptr<Lumora_InterAppAudioTransportView> weak = self<Lumora_InterAppAudioTransportView>();
    // Repeats every 0.1 s on the main run loop and holds the panel weakly, so the timer never
    // keeps the panel alive.
    hostTransportWatch_ = Platform::RunLoop::main().scheduledTimer(kWatchInterval, true, [weak](Platform::Timer&) {
        auto panel = weak.lock();
        if (!panel)
            return;
        bool const wasConnected = panel->connected_;
        bool const wasPlaying = panel->playing_;
        bool const wasRecording = panel->recording_;
        // Early out: nothing was connected and nothing is, so there is no state to refresh.
        if (!wasConnected && !panel->interAppConnected() && !panel->servedHost())
            return;
        panel->isHostConnected();
        // Only a change in connection, play or record state redraws; a change in playTime_ alone
        // does not.
        if (panel->connected_ != wasConnected || panel->playing_ != wasPlaying || panel->recording_ != wasRecording)
            panel->updateTransportControls();
    });
}

void Lumora_InterAppAudioTransportView::isHostConnected()
{
    // Either source counts: an inter-app host, or the program's transport while no such host is
    // connected.
    connected_ = interAppConnected() || servedHost() != nullptr;
    if (connected_)
        updateHostState();
    else
        disconnectHost();
}

void Lumora_InterAppAudioTransportView::updateHostState()
{
    // Without a unit nothing is read, even from the program's transport.
    if (!connected_ || !unit_)
        return;
    // The program's transport is read directly, and its sample time becomes playTime_.
    if (auto host = servedHost()) {
        AppShell::HostTransport::State const state = host->state();
        playing_ = state.playing;
        recording_ = state.recording;
        playTime_ = state.sampleTime;
        return;
    }
    // Host callbacks are fetched once and cached; disconnectHost drops the cache, so the next
    // connection fetches them afresh.
    if (!callBackInfo_) {
        callBackInfo_ = std::make_unique<IAA::HostCallbackInfo>();
        // A nonzero status is a failure: the cache is dropped so the next update tries again, and
        // the state reads as stopped at 0.
        if (Platform::AudioStatus const status = IAA::getHostCallbacks(unit_, callBackInfo_.get())) {
            char line[128];
            std::snprintf(line, sizeof line, "Error occured fetching kAudioUnitProperty_HostCallbacks : %d", static_cast<int>(status));
            Platform::log(line);
            callBackInfo_.reset();
            playing_ = false;
            recording_ = false;
            playTime_ = 0;
            return;
        }
    }
    // A host without this callback leaves the last state as it was.
    if (!callBackInfo_->transportStateProc2)
        return;
    // Seeded with the current values so outputs the callback leaves unwritten keep them; the null
    // arguments skip values the panel does not use.
    bool playing = playing_;
    bool recording = recording_;
    double sample = 0;
    Platform::AudioStatus const status = callBackInfo_->transportStateProc2(
        callBackInfo_->hostUserData, &playing, &recording, nullptr, &sample, nullptr, nullptr, nullptr);
    // On error the previous state stays; it is only logged.
    if (status != Platform::AudioErr::None) {
        char line[128];
        std::snprintf(line, sizeof line, "Error occured fetching callBackInfo->transportStateProc2 : %d", static_cast<int>(status));
        Platform::log(line);
        return;
    }
    playing_ = playing;
    recording_ = recording;
    playTime_ = sample;
}

void Lumora_InterAppAudioTransportView::updateTransportControls()
{
    // Styles and record enabling change only while connected; a disconnected panel is hidden by
    // show(false) anyway.
    if (connected_) {
        recordButton_->setDrawingStyle(recording_ ? TransportButton::Recording : TransportButton::Record);
        playButton_->setDrawingStyle(playing_ ? TransportButton::Pause : TransportButton::Play);
        recordButton_->setEnabled(canRecord());
    }
    setHostIcon();
    show(connected_);
    setNeedsDisplay();
}

void Lumora_InterAppAudioTransportView::setHostIcon()
{
    // Cleared first, so a panel without a unit or host holds no icon.
    hostIcon_ = {};
    if (!unit_ || !connected_)
        return;
    // Every host gets the same generic tile.
    hostIcon_ = genericHostIcon();
    hostIconView_->setBackgroundColor(Platform::Color::clearColor());
    hostIconView_->setImage(hostIcon_);
}

void Lumora_InterAppAudioTransportView::disconnectHost()
{
    callBackInfo_.reset();
    if (hostIconView_) {
        hostIconView_->setBackgroundColor(Platform::Color::grayColor());
        hostIconView_->setImage({});
    }
}

void Lumora_InterAppAudioTransportView::gotoHost()
{
    // Without a unit or a connected host there is nothing to switch to, and a failed address query
    // also does nothing.
    if (!unit_ || !connected_)
        return;
    std::string url;
    if (IAA::getPeerURL(unit_, &url) != Platform::AudioErr::None)
        return;
    std::function<void(std::string const&)> opener;
    {
        std::lock_guard guard(openerLock);
        opener = urlOpener();
    }
    if (opener)
        opener(url);
}

void Lumora_InterAppAudioTransportView::sendStateToRemoteHost(std::uint32_t event)
{
    if (!unit_ || !connected_)
        return;
    // The program's transport answers as a host does: the buttons follow once it has moved.
    if (auto host = servedHost()) {
        // The program's transport gets the same event codes the unit would send to a host.
        host->handleRemoteControlEvent(event);
        return;
    }
    // A nonzero status is logged with the name of the call.
    if (Platform::AudioStatus const status = IAA::sendRemoteControlToHost(unit_, event))
        logError(status, "AudioUnitSetProperty( au_, kAudioOutputUnitProperty_RemoteControlToHost, "
                         "kAudioUnitScope_Global, 0, &controlEvent, dataSize )");
}

bool Lumora_InterAppAudioTransportView::canRecord() const
{
    // Recording cannot be toggled while playing or without a unit; with no program transport the
    // inter-app host decides, so the button is enabled.
    if (unit_ == nullptr || playing_)
        return false;
    auto host = servedHost();
    return !host || host->canRecord();
}

void Lumora_InterAppAudioTransportView::rewindButtonPushed(Platform::Control*) { sendStateToRemoteHost(IAA::Rewind); }
// Play and record toggle, so the styles come from the host's reported state, not from the press.
void Lumora_InterAppAudioTransportView::playButtonPushed(Platform::Control*) { sendStateToRemoteHost(IAA::TogglePlayPause); }
void Lumora_InterAppAudioTransportView::recordButtonPushed(Platform::Control*) { sendStateToRemoteHost(IAA::ToggleRecord); }
void Lumora_InterAppAudioTransportView::hostIconPushed(Platform::TapGestureRecognizer*) { gotoHost(); }

// ---- placement

int Lumora_InterAppAudioTransportView::currentOrientation()
{
    // A device report wins; until one arrives the screen's shape decides: 1024 x 768 reads as
    // LandscapeLeft, and 768 x 1024 or a square reads as Portrait.
    if (reportedOrientation != Unknown)
        return reportedOrientation;
    Rect const screen = AppShell::Application::mainScreenBounds();
    return screen.width() > screen.height() ? LandscapeLeft : Portrait;
}

void Lumora_InterAppAudioTransportView::adaptOrientation(int orientation)
{
    // Portrait only records the orientation; landscape moves the panel to the right edge,
    // vertically centred, once per change. Other values, Unknown included, change nothing.
    switch (orientation) {
    case Portrait:
    case PortraitUpsideDown:
        orientation_ = orientation;
        break;
    case LandscapeLeft:
    case LandscapeRight: {
        if (orientation == orientation_)
            break;
        // The screen is the window the panel lies in (a desktop window is the app's screen).
        Rect const screen = superview() ? superview()->bounds() : AppShell::Application::mainScreenBounds();
        Rect const f = frame();
        double const rightInset = superview() ? superview()->safeAreaInsets().right : 0;
        // For example, in a 1024 x 768 parent with no right inset, a 40 x 210 panel lands at x
        // 984, y 279.
        setFrame(Rect(screen.width() - f.width() - rightInset, (screen.height() - f.height()) * 0.5, f.width(), f.height()));
        orientation_ = orientation;
        break;
    }
    default:
        break;
    }
}

void Lumora_InterAppAudioTransportView::didChangedOrientation(Platform::Notification const& notification)
{
    auto const it = notification.userInfo.find("orientation");
    // A notification without the key reads as Unknown, which adaptOrientation ignores but which
    // also makes currentOrientation fall back to the screen's shape.
    int const orientation = it == notification.userInfo.end() ? Unknown : static_cast<int>(it->second.integerValue());
    reportedOrientation = orientation;
    adaptOrientation(orientation);
}

// Coming back to the foreground redraws from the cached state.
void Lumora_InterAppAudioTransportView::appWillEnterForeground() { updateTransportControls(); }

void Lumora_InterAppAudioTransportView::willMoveToSuperview(Platform::View* newSuperview)
{
    TransportPanel::willMoveToSuperview(newSuperview);
    // Refreshed before joining a view, so the panel arrives with its visibility and buttons set;
    // removal (null) does nothing here.
    if (newSuperview)
        updateTransportControls();
}

void Lumora_InterAppAudioTransportView::didMoveToSuperview()
{
    TransportPanel::didMoveToSuperview();
    // Placement waits until after joining, when superview() supplies the bounds adaptOrientation
    // uses.
    if (superview())
        adaptOrientation(currentOrientation());
}

// Only vertical movement counts, and never past the superview's edges.
void Lumora_InterAppAudioTransportView::dragView(Platform::PanGestureRecognizer* gesture)
{
    Platform::View* parent = superview();
    if (!gesture || !parent)
        return;
    Platform::Point const translation = gesture->translationInView(parent);
    // Dragging works only once an orientation has been adopted; with orientation_ still Unknown
    // the pan only resets its translation.
    if (orientation_ >= Portrait && orientation_ <= LandscapeRight) {
        Platform::Point const old = center();
        setCenter(Platform::Point{old.x, old.y + translation.y});
        Rect const f = frame();
        Rect const b = parent->bounds();
        // A move that would put any edge outside the parent is undone whole, not clamped.
        if (f.minX() < 0 || f.minY() < 0 || f.minX() > b.width() - f.width() || f.minY() > b.height() - f.height())
            setCenter(old);
    }
    // Resetting each call makes every call move by the change since the last one, not by the total
    // since the pan began.
    gesture->setTranslation(Platform::Point{0, 0}, parent);
}

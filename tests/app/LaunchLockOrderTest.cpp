// The locks a launch takes, in one order. Opening the audio I/O makes a Link object, which
// registers the Link settings in the app's defaults; that change reaches the model, which applies
// it under the engine's audio I/O lock. The model then replays the settings under that lock, and
// the sync method and buffer size take the audio I/O's control lock. Opening used to hold the
// control lock while the Link object was made: the two locks were taken in both orders, a
// deadlock waiting for a settings change on another thread (ThreadSanitizer reports the order).
// scripts/tsan.sh runs this test.
#include <gtest/gtest.h>

#include "app/AudioIO_for_iOS_App.h"
#include "app/support/AppShellTestSupport.h"
#include "engine/audio/SyncInformation.h"
#include "linkkit/ABLLinkKeys.h"
#include "model/settings/Lumora_Settings.h"

using namespace AppShellTest;

namespace {

class LaunchLockOrder : public AppShellFixture {};

} // namespace

// A first launch (no Link settings yet) with Link as the sync method and a buffer size of its own:
// every setting that takes the control lock is replayed after the Link settings were registered.
TEST_F(LaunchLockOrder, AFirstLaunchWithLinkSyncTakesTheEngineAndControlLocksInOneOrder) {
    for (char const* key : {kABLLinkEnabledKey, kABLStartStopSyncEnabledKey, kABLNotificationEnabledKey})
        appDefaults()->removeObjectForKey(key);
    auto const shared = sharedDefaults();
    shared->setInteger("syncMethod", static_cast<int>(Lumora::SyncMethod::Link));
    shared->setInteger("audioBufferSize", 256);

    LaunchedApp& app = activeApp();
    ASSERT_TRUE(app.launched);
    Lumora::AudioIO_for_iOS_App& io = *app.delegate->audioIO();
    EXPECT_TRUE(appDefaults()->objectForKey(kABLLinkEnabledKey).has_value());
    EXPECT_EQ(io.syncMethod(), Lumora::SyncMethod::Link);
    EXPECT_EQ(io.bufferSize(), 256u);
    EXPECT_NE(io.link(), nullptr);
    quit();
}
